// What must be there: eng::require for a component on a designer object,
// eng::entry for a designer array's entry, and listeners added in code that
// run through their owner's error boundary. Each fault writes one line naming
// the class, the step, the field and the object, and ends only that step.
#include "tests/reflect/classes.hpp"
#include "tests/support/fixture.hpp"

#include <gmock/gmock.h>

namespace {

// Reaches its designer fields in the way `mode` says, every frame.
class Needy : public eng::Behaviour {
 public:
  enum Mode { Idle, Target, TargetBelow, ViaComponent, Entry };
  eng::Ref<eng::GameObject> obj;
  eng::Ref<rt::Hearer> hearer;
  std::vector<eng::Ref<eng::GameObject>> objs;
  int index = 0;
  Mode mode = Idle;
  int reached = 0;  // steps that got past the access
  rt::Target* found = nullptr;

  void update() override {
    switch (mode) {
      case Idle: return;
      case Target: found = &eng::require<rt::Target>(obj); break;
      case TargetBelow: found = &eng::require_in_children<rt::Target>(obj); break;
      case ViaComponent: found = &eng::require<rt::Target>(hearer); break;
      case Entry: eng::entry(objs, index)->name += "!"; break;
    }
    ++reached;
  }
  static void reflect(eng::Reflector<Needy>& r) {
    r.field<&Needy::obj>("obj").field<&Needy::hearer>("hearer").field<&Needy::objs>("objs").field<&Needy::index>("index");
  }
};

class RequireTest : public test::WorldFixture {
 protected:
  RequireTest() {
    rt::register_test_classes();
    eng::Registry::global().add<Needy>();
    needy = make_with<Needy>("holder");
  }
  // The one error line of the last frame.
  std::string error_line() {
    std::string line;
    for (const auto& l : log.lines())
      if (l.level == eng::LogLevel::Error) line = l.text;
    return line;
  }
  Needy* needy = nullptr;
};

TEST_F(RequireTest, AnEmptyFieldOrAnObjectWithoutTheComponentEndsTheStepWithOneLine) {
  struct Case {
    Needy::Mode mode;
    bool set_object;
    std::string line;
  };
  const Case cases[] = {
      {Needy::Target, false, "MissingReference: field 'obj' (GameObject) is not set, in Needy.update on 'holder'"},
      {Needy::Target, true, "MissingReference: field 'obj' names 'door', which has no Target, in Needy.update on 'holder'"},
      {Needy::TargetBelow, true,
       "MissingReference: field 'obj' names 'door', which has no Target, in Needy.update on 'holder'"},
      {Needy::ViaComponent, false, "MissingReference: field 'hearer' (Hearer) is not set, in Needy.update on 'holder'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    eng::GameObject* door = make("door");
    needy->obj = c.set_object ? door : nullptr;
    needy->mode = c.mode;
    needy->reached = 0;
    log.clear();
    frames(1);
    EXPECT_EQ(error_line(), c.line);
    EXPECT_EQ(log.count_containing("MissingReference"), 1u);
    EXPECT_EQ(needy->reached, 0);
    world.destroy(door);
  }
}

TEST_F(RequireTest, TheComponentIsFoundOnTheObjectBelowItOrBesideAnotherComponent) {
  eng::GameObject* door = make("door");
  eng::GameObject* wing = make("wing", door);
  auto* below = wing->add_component<rt::Target>();
  wing->set_active(false);  // inactive children count too
  needy->obj = door;
  needy->mode = Needy::TargetBelow;
  frames(1);
  EXPECT_EQ(needy->found, below);

  auto* beside = door->add_component<rt::Target>();
  needy->hearer = door->add_component<rt::Hearer>();
  needy->mode = Needy::ViaComponent;
  frames(1);
  EXPECT_EQ(needy->found, beside);
  needy->mode = Needy::Target;
  frames(1);
  EXPECT_EQ(needy->found, beside);
  EXPECT_EQ(needy->reached, 3);
  EXPECT_EQ(log.count_containing("MissingReference"), 0u);
}

TEST_F(RequireTest, AnObjectAtHandWithoutTheComponentIsNamedByItsPath) {
  eng::GameObject* root = make("root");
  eng::GameObject* child = make("child", root);
  world.guarded(needy, "start", [&] { eng::require<rt::Target>(*child); });
  EXPECT_EQ(error_line(), "MissingReference: 'root/child' has no Target, in Needy.start on 'holder'");
}

TEST_F(RequireTest, AnIndexOutsideADesignerArrayNamesTheFieldAndTheIndexAndEndsTheStep) {
  needy->objs = {make("a"), make("b")};
  needy->mode = Needy::Entry;
  for (int index : {2, -1}) {
    needy->index = index;
    log.clear();
    frames(1);
    EXPECT_EQ(error_line(), fmt::format("IndexOutOfRange: field 'objs' has no entry {} (it has 2), in Needy.update on 'holder'", index));
  }
  EXPECT_EQ(needy->reached, 0);
  needy->index = 1;
  frames(1);
  EXPECT_EQ(needy->objs[1]->name, "b!");
  EXPECT_EQ(needy->reached, 1);
}

TEST_F(RequireTest, AListenerAddedInCodeRunsThroughItsOwnersErrorBoundary) {
  rt::Everything* button = make_with<rt::Everything>("button");
  std::vector<std::string> heard;
  // The first listener faults on its owner's empty field; the next ones still run.
  button->on_click.add_listener(*needy, [&] { heard.push_back(eng::require<rt::Target>(needy->obj).said); }, "action button");
  button->on_click.add_listener(*needy, [&] { heard.push_back("second"); }, "action button");
  button->on_click.invoke();
  EXPECT_THAT(heard, testing::ElementsAre("second"));
  EXPECT_EQ(error_line(), "MissingReference: field 'obj' (GameObject) is not set, in Needy.action button on 'holder'");

  // Once the owner is gone its listeners are skipped.
  world.destroy(&needy->game_object());
  frames(1);
  heard.clear();
  button->on_click.invoke();
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(log.count_containing("MissingReference"), 1u);
}

TEST_F(RequireTest, AListenerMayRemoveItselfWhileItRuns) {
  rt::Everything* button = make_with<rt::Everything>("button");
  int id = 0;
  int runs = 0;
  id = button->on_click.add_listener(*needy, [&] {
    button->on_click.remove_listener(id);
    ++runs;  // still running after its own removal
  });
  button->on_click.invoke();
  button->on_click.invoke();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(button->on_click.listener_count(), 0u);
}

}  // namespace
