// Calls bound in scene data (button clicks and listeners): reading them,
// calling them, the engine's own operations, and their faults.
#include "tests/reflect/classes.hpp"
#include "tests/support/fixture.hpp"

#include <nlohmann/json.hpp>

#include <map>

namespace {

using eng::Json;

// Resolves the object ids of bound calls from a map the fixture fills. An id that isn't in the map
// gives null, which the reader reports as a dangling reference, as with 9 and 77 below.
class ById final : public eng::ReadContext {
 public:
  eng::GameObject* object_by_id(std::uint64_t id) override {
    auto it = objects.find(id);
    return it == objects.end() ? nullptr : it->second;
  }
  eng::Asset* asset_by_name(std::string_view, const eng::TypeInfo&) override { return nullptr; }
  std::map<std::uint64_t, eng::GameObject*> objects;
};

// Writes an object as its file_id, the same number ById is keyed by, so text written here can be
// read back through ctx.
class ByFileId final : public eng::WriteContext {
 public:
  std::uint64_t id_of(const eng::GameObject& o) override { return o.file_id; }
};

class CallsTest : public test::WorldFixture {
 protected:
  // Both Targets sit on one object, and the order they are added in matters: a binding with no
  // "index" reaches `target`, and "index": 1 reaches `second`. The file_id values must match the
  // keys of ctx.objects.
  CallsTest() {
    rt::register_test_classes();
    button = make_with<rt::Everything>("button");
    target_obj = make("target");
    target_obj->file_id = 5;
    target = target_obj->add_component<rt::Target>();
    second = target_obj->add_component<rt::Target>();
    animator = target_obj->add_component<rt::FakeAnimator>();
    panel = make("panel");
    panel->file_id = 6;
    ctx.objects = {{5, target_obj}, {6, panel}};
  }
  // Reads `text` into the button's call list. The name "onClick" is the root of each fault's path,
  // and faults pile up in ctx until faults() takes them.
  void bind(const std::string& text) {
    const eng::TypeInfo& calls = *eng::detail::type_of<eng::CallList>();
    eng::read_value(calls, &button->on_click, Json::parse(text), "onClick", ctx);
  }
  // Empties the context as it reports, so each caller sees only what was added since the last
  // call. An empty string means the reading raised no fault.
  std::string faults() {
    std::string out;
    for (const eng::Fault& f : ctx.faults) out += f.path + ": " + f.message + "\n";
    ctx.faults.clear();
    return out;
  }

  rt::Everything* button = nullptr;
  eng::GameObject* target_obj = nullptr;
  rt::Target* target = nullptr;
  rt::Target* second = nullptr;
  rt::FakeAnimator* animator = nullptr;
  eng::GameObject* panel = nullptr;
  ById ctx;
};

TEST_F(CallsTest, BoundCallsRunInOrderWithTheirArguments) {
  // A call without "component" addresses the object itself. The 6 given to take is an object id
  // resolved through ctx, while the 7 given to setMood is the value of Mood::Sleepy.
  // Target::reflect lists no "enabled"; that operation comes from the engine.
  bind(R"([
    {"target": 5, "component": "Target", "op": "hit"},
    {"target": 5, "component": "Target", "op": "add", "arg": 3},
    {"target": 5, "component": "Target", "index": 1, "op": "say", "arg": "second"},
    {"target": 5, "component": "Target", "op": "take", "arg": 6},
    {"target": 5, "component": "Target", "op": "setMood", "arg": 7},
    {"target": 6, "op": "SetActive", "arg": false},
    {"target": 5, "component": "FakeAnimator", "op": "SetTrigger", "arg": "Open"},
    {"target": 5, "component": "Target", "index": 1, "op": "enabled", "arg": false}
  ])");
  ASSERT_EQ(faults(), "");
  button->on_click.invoke();
  EXPECT_EQ(target->hits, 1);
  EXPECT_EQ(target->total, 3);
  EXPECT_EQ(second->said, "second");
  EXPECT_EQ(target->said, "");
  EXPECT_EQ(target->taken, panel);
  EXPECT_EQ(target->mood, rt::Mood::Sleepy);
  EXPECT_FALSE(panel->active_self());
  EXPECT_EQ(animator->triggers, std::vector<std::string>{"Open"});
  EXPECT_FALSE(second->enabled());
  EXPECT_TRUE(target->enabled());
}

TEST_F(CallsTest, CallsWithoutAFixedArgumentTakeTheEventsValue) {
  // setScale needs a float but has no "arg" here, which is no fault: the value comes from
  // invoke(). hit takes nothing and still runs when the event carries a value.
  bind(R"([{"target": 5, "component": "Target", "op": "setScale"}, {"target": 5, "component": "Target", "op": "hit"}])");
  ASSERT_EQ(faults(), "");
  eng::OpArg value;
  value.kind = eng::ArgKind::Float;
  value.f = 0.75f;
  button->on_click.invoke(&value);
  EXPECT_EQ(target->scale, 0.75f);
  EXPECT_EQ(target->hits, 1);
}

TEST_F(CallsTest, DestroyedTargetsAreSkippedAndListenersStillRun) {
  bind(R"([{"target": 5, "component": "Target", "op": "hit"}, {"target": 6, "op": "SetActive", "arg": false}])");
  int heard = 0;
  int id = button->on_click.add_listener([&] { ++heard; });
  // The first call now has no living target; the second, on the panel, and the listener must still
  // run, with nothing reported as an error.
  world.destroy(target_obj);
  frames(1);
  button->on_click.invoke();
  EXPECT_EQ(heard, 1);
  EXPECT_FALSE(panel->active_self());
  button->on_click.remove_listener(id);
  button->on_click.invoke();
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(world.errors_reported(), 0u);
}

TEST_F(CallsTest, AThrowingHandlerEndsOnlyItsOwnCall) {
  // use() dereferences `needed`, which is left unset, so the first call throws. The step name
  // handed to invoke() turns up in the log line, after the class name.
  bind(R"([{"target": 5, "component": "Target", "op": "use"}, {"target": 5, "component": "Target", "op": "hit"}])");
  ASSERT_EQ(faults(), "");
  button->on_click.invoke(nullptr, "button click");
  EXPECT_EQ(target->hits, 1);
  EXPECT_EQ(log.count(eng::LogLevel::Error), 1u);
  EXPECT_TRUE(log.contains("field 'needed' (GameObject) is not set, in Target.button click on 'target'")) << log.lines()[0].text;
}

TEST_F(CallsTest, BindingFaultsNameTheCallAndWhatIsWrong) {
  struct Case {
    const char* text;
    const char* fault;
  };
  // A missing component is laid to "target", since the class is known and it is the object that
  // lacks it. A value that isn't an array has no entry to point at, so its path stops at
  // "onClick".
  const Case cases[] = {
      {R"([{"target": 5, "component": "Target", "op": "fly"}])", "onClick[0].op: unknown operation \"fly\" of Target"},
      {R"([{"target": 5, "op": "Explode"}])", "onClick[0].op: unknown operation \"Explode\" on an object (objects have: SetActive)"},
      {R"([{"target": 5, "component": "Ghost", "op": "hit"}])", "onClick[0].component: unknown class \"Ghost\""},
      {R"([{"target": 9, "component": "Target", "op": "hit"}])", "onClick[0].target: dangling reference: no object with id 9"},
      {R"([{"target": 6, "component": "Target", "op": "hit"}])", "onClick[0].target: object 'panel' has no Target component"},
      {R"([{"target": 5, "component": "Target", "op": "hit", "arg": 1}])", "onClick[0].arg: operation \"hit\" takes no argument"},
      {R"([{"target": 5, "component": "Target", "op": "add", "arg": "one"}])", "onClick[0].arg: expected an integer, got a string"},
      {R"([{"target": 5, "component": "Target", "op": "take", "arg": 77}])", "onClick[0].arg: dangling reference: no object with id 77"},
      {R"([{"target": 5, "component": "Target"}])", "onClick[0].op: a call needs an operation name"},
      {R"([{"target": 5, "component": "Target", "op": "hit", "when": 1}])", "onClick[0].when: unknown key \"when\" in a call"},
      {R"({"target": 5})", "onClick: expected an array of calls, got an object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    bind(c.text);
    EXPECT_EQ(faults(), std::string(c.fault) + "\n");
  }
}

TEST_F(CallsTest, BindingsWriteBackAsRead) {
  // The first call has no "index", so the writer has to leave it out for the first component of a
  // class.
  const char* text = R"([
    {"target":5,"component":"Target","op":"add","arg":3},
    {"target":5,"component":"Target","index":1,"op":"say","arg":"x"},
    {"target":6,"op":"SetActive","arg":true},
    {"target":null,"component":"Target","op":"enabled","arg":false},
    {"target":5,"component":"FakeAnimator","op":"SetTrigger","arg":"Go"}
  ])";
  bind(text);
  ASSERT_EQ(faults(), "");
  ByFileId ids;
  Json written = eng::write_value(*eng::detail::type_of<eng::CallList>(), &button->on_click, &ids);
  // A second component of the same class keeps its index, and an empty
  // target keeps the class it names.
  EXPECT_EQ(written.dump(), Json::parse(text).dump());
  // Read back, the second call still reaches the second component.
  bind(written.dump());
  ASSERT_EQ(faults(), "");
  button->on_click.invoke();
  EXPECT_EQ(second->said, "x");
}

TEST(CallListListeners, ChangesDuringAnInvokeTakeEffectAfterIt) {
  eng::CallList list;
  std::vector<int> seen;
  // Captured by reference because the id exists only after the later add_listener; the first
  // listener doesn't read it until invoke().
  int second = 0;
  list.add_listener([&] {
    seen.push_back(1);
    list.remove_listener(second);                      // skipped from now on
    list.add_listener([&] { seen.push_back(3); });    // waits for the next invoke
  });
  second = list.add_listener([&] { seen.push_back(2); });
  // Listener 1 removes 2 before its turn and adds 3, so this round records {1} and leaves two
  // listeners, 1 and 3. The next round records {1, 3}; the further listener added then waits
  // again.
  list.invoke();
  EXPECT_EQ(seen, (std::vector<int>{1}));
  EXPECT_EQ(list.listener_count(), 2u);
  seen.clear();
  list.invoke();
  EXPECT_EQ(seen, (std::vector<int>{1, 3}));
}

}  // namespace
