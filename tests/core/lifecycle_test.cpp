/*
 * Checks the order in which the engine calls behaviours and what happens when objects are enabled,
 * destroyed or moved in the middle of a frame. Recorders append "name.event" to the vector behind
 * g_events, and take() hands over and empties it, so each comparison covers only what happened
 * since the last one. Larger tests use Tally and Marcher to change a class's update list during
 * its own pass. Their lambdas reach test locals through file-level pointers, which must be set
 * before the frame that uses them. The rest covers missing references, lookups, log sinks, watched
 * transforms and handle reuse.
 */
#include "tests/support/fixture.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Events = std::vector<std::string>;
Events* g_events = nullptr;  // where Recorders write, set before they are created

// Records every lifecycle call as "name.event".
class Recorder : public eng::Behaviour {
 public:
  void awake() override { rec("awake"); }
  void on_enable() override { rec("enable"); }
  void start() override { rec("start"); }
  // Records first and acts second, so whatever on_update sets off appears after this object's own
  // "update" entry.
  void update() override {
    rec("update");
    if (on_update) on_update(*this);
  }
  void fixed_update() override { rec("fixed"); }
  void late_update() override { rec("late"); }
  void on_disable() override { rec("disable"); }
  void on_destroy() override { rec("destroy"); }
  // A plain function pointer takes only lambdas without captures, so the target object is passed
  // through `other`.
  void (*on_update)(Recorder&) = nullptr;
  // Not owned. The lambdas set it to null after use, so they act once and do not touch an object
  // that has since been destroyed.
  eng::GameObject* other = nullptr;

 private:
  void rec(const char* what) {
    if (g_events) g_events->push_back(game_object().name + "." + what);
  }
};

class LifecycleTest : public test::WorldFixture {
 protected:
  Recorder* recorder(const std::string& name, eng::GameObject* parent = nullptr, bool active = true) {
    eng::GameObject* o = make(name, parent);
    // Must come before add_component: on an active object the component would run awake and enable
    // at once.
    if (!active) o->set_active(false);
    return o->add_component<Recorder>();
  }
  LifecycleTest() {
    g_events = &events;
    world.time().fixed_delta_time = 1000.0f;  // no fixed steps unless a test asks
  }
  // Runs before the vector and the base fixture go away, so a disable or destroy call during
  // teardown finds a null pointer instead of a dead vector.
  ~LifecycleTest() override { g_events = nullptr; }
  // Returns the events so far and leaves the list empty in one step.
  Events take() { return std::exchange(events, {}); }
  Events events;
};

TEST_F(LifecycleTest, FirstFramesRunInEngineOrder) {
  world.time().fixed_delta_time = 1.0f / 60.0f;  // one fixed step per frame
  recorder("a");
  // awake and enable happen inside add_component, before any frame. start waits for the first
  // frame, where it runs ahead of the fixed step.
  EXPECT_EQ(take(), (Events{"a.awake", "a.enable"}));
  frames(1);
  EXPECT_EQ(take(), (Events{"a.start", "a.fixed", "a.update", "a.late"}));
  frames(1);
  EXPECT_EQ(take(), (Events{"a.fixed", "a.update", "a.late"}));
}

TEST_F(LifecycleTest, InactiveObjectAwakesOnFirstActivationOnly) {
  Recorder* r = recorder("a", nullptr, false);
  frames(2);
  EXPECT_TRUE(take().empty());
  // Activation runs awake and enable at once, with no frame stepped. The later off and on gives
  // disable and enable but no second awake.
  r->game_object().set_active(true);
  EXPECT_EQ(take(), (Events{"a.awake", "a.enable"}));
  r->game_object().set_active(false);
  r->game_object().set_active(true);
  EXPECT_EQ(take(), (Events{"a.disable", "a.enable"}));
}

TEST_F(LifecycleTest, ObjectActivatedMidFrameStartsNextFrame) {
  Recorder* a = recorder("a");
  Recorder* b = recorder("b", nullptr, false);
  a->other = &b->game_object();
  // b wakes inside a's update, so its awake and enable land between "a.update" and "a.late". It
  // gets no late call in this frame, and in the next its start comes before every update.
  a->on_update = [](Recorder& self) {
    if (self.other) self.other->set_active(true);
    self.other = nullptr;
  };
  frames(1);
  EXPECT_EQ(take(), (Events{"a.awake", "a.enable", "a.start", "a.update", "b.awake", "b.enable", "a.late"}));
  frames(1);
  EXPECT_EQ(take(), (Events{"b.start", "a.update", "b.update", "a.late", "b.late"}));
}

TEST_F(LifecycleTest, ObjectDestroyedMidFrameGoesAtTheEndOfTheFrame) {
  Recorder* a = recorder("a");
  Recorder* b = recorder("b");
  recorder("child", &b->game_object());
  frames(1);
  take();
  // The raw pointer b dangles once the frame ends, while the Ref turns null and can still be
  // asked.
  eng::Ref<Recorder> b_ref(b);
  a->other = &b->game_object();
  // The order to expect is disable for b and its child first, then destroy for both, after every
  // late call of the frame.
  a->on_update = [](Recorder& self) {
    if (self.other) self.world().destroy(self.other);
    self.other = nullptr;
  };
  frames(1);
  // b still runs this frame, then is disabled and destroyed with its child.
  EXPECT_EQ(take(), (Events{"a.update", "b.update", "child.update", "a.late", "b.late", "child.late", "b.disable",
                            "child.disable", "b.destroy", "child.destroy"}));
  EXPECT_FALSE(b_ref);
  EXPECT_EQ(world.find("child"), nullptr);
  frames(1);
  EXPECT_EQ(take(), (Events{"a.update", "a.late"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredAndCanBeDelayed) {
  eng::GameObject* o = make("bomb");
  eng::Ref<eng::GameObject> ref(o);
  // At 60 frames a second 0.5 s is 30 frames: after 29 the object is still there, and the 30th
  // removes it.
  world.destroy(o, 0.5f);
  frames(29);  // 0.483 s
  EXPECT_TRUE(ref);
  frames(1);   // 0.5 s
  EXPECT_FALSE(ref);

  eng::GameObject* p = make("now");
  eng::Ref<eng::GameObject> pref(p);
  // Without a delay the object still lives until the frame ends, but it is already marked and name
  // lookups skip it.
  world.destroy(p);
  EXPECT_TRUE(pref) << "destruction waits for the end of the frame";
  EXPECT_TRUE(p->destroying());
  EXPECT_EQ(world.find("now"), nullptr) << "an object being destroyed is not found any more";
  frames(1);
  EXPECT_FALSE(pref);
}

TEST_F(LifecycleTest, DisabledBehaviourStopsUpdatingAndResumesWithoutNewStart) {
  Recorder* a = recorder("a");
  frames(1);
  take();
  // disable is delivered at once and the two frames add nothing. After re-enabling, update resumes
  // without a second start.
  a->set_enabled(false);
  frames(2);
  EXPECT_EQ(take(), (Events{"a.disable"}));
  a->set_enabled(true);
  frames(1);
  EXPECT_EQ(take(), (Events{"a.enable", "a.update", "a.late"}));
}

// Many behaviours of one class, so that one pass changes its own list while it
// walks it: those disabled ahead are skipped, those enabled join next frame.
class Tally final : public eng::Behaviour {
 public:
  // Counts passes that reached this object, which shows both a skipped and a doubled update.
  int updates = 0;
  void (*on_update)(Tally&) = nullptr;
  void update() override {
    ++updates;
    if (on_update) on_update(*this);
  }
};
// Point at vectors local to the test, because the lambda cannot capture them. They are set back to
// null before those vectors go.
std::vector<Tally*>* g_live = nullptr;
std::vector<Tally*>* g_sleepers = nullptr;

TEST_F(LifecycleTest, AnUpdateChangingItsOwnClassListKeepsThePassTrue) {
  std::vector<Tally*> live, sleepers;
  for (int i = 0; i < 120; ++i) live.push_back(make_with<Tally>("live"));
  // Two waves that were never in the list together: enabling both at once
  // outgrows any room the list kept.
  for (int wave = 0; wave < 2; ++wave) {
    // Start of this wave, so that only its own 300 are disabled below. The list then holds at most
    // 120 + 300 entries, while enabling both waves later makes 720.
    const std::size_t from = sleepers.size();
    for (int i = 0; i < 300; ++i) sleepers.push_back(make_with<Tally>("sleeper"));
    frames(1);
    for (std::size_t i = from; i < sleepers.size(); ++i) sleepers[i]->set_enabled(false);
    frames(1);
  }
  g_live = &live;
  g_sleepers = &sleepers;
  // live[0] was created first and so runs first, with the rest of the pass still ahead of it. It
  // clears its own hook to make the changes only once.
  live[0]->on_update = [](Tally& self) {
    self.on_update = nullptr;
    for (Tally* t : *g_sleepers) t->set_enabled(true);  // the list grows (and moves) mid-pass
    for (std::size_t i = 100; i < g_live->size(); ++i) (*g_live)[i]->set_enabled(false);
  };
  frames(1);
  // Four frames ran before this one, so live objects below 100 are at 5. Those from 100 to 119
  // were disabled before their turn and stay at 4.
  for (std::size_t i = 0; i < live.size(); ++i) EXPECT_EQ(live[i]->updates, i < 100 ? 5 : 4) << i;
  // Each sleeper ran once in its own wave. Being enabled during the pass must not add an update to
  // the same frame.
  for (Tally* t : sleepers) EXPECT_EQ(t->updates, 1);
  frames(1);
  for (std::size_t i = 0; i < live.size(); ++i) EXPECT_EQ(live[i]->updates, i < 100 ? 6 : 4) << i;
  // The sleepers now take part from the start of the frame, which makes their second update.
  for (Tally* t : sleepers) EXPECT_EQ(t->updates, 2);
  g_live = g_sleepers = nullptr;
}

// A class with many behaviours, each as large as a designer's script, and a
// small class used before it: the pass goes class by class, each in enable order.
std::vector<int>* g_order = nullptr;
class Marcher final : public eng::Behaviour {
 public:
  int id = 0;
  char fields[240] = {};
  void (*on_update)(Marcher&) = nullptr;
  void update() override {
    // Writes without a null check, so g_order has to be set before the first frame with a Marcher
    // or Herald in the world.
    g_order->push_back(id);
    if (on_update) on_update(*this);
  }
};
class Herald final : public eng::Behaviour {
 public:
  int id = 0;
  void update() override { g_order->push_back(id); }
};
std::vector<Marcher*>* g_marchers = nullptr;

TEST_F(LifecycleTest, APassOverManyBehavioursKeepsClassThenEnableOrder) {
  constexpr int kMarchers = 3000;  // more than the first chunks of the class's pool hold
  std::vector<Marcher*> marchers;
  std::vector<int> order;
  g_order = &order;
  g_marchers = &marchers;
  for (int i = 0; i < kMarchers; ++i) {
    // Heralds get the ids -1, -2 and -3 at i = 0, 1000 and 2000. They are created between the
    // marchers but must all run before them, because order goes by class first.
    if (i % 1000 == 0) make_with<Herald>("herald")->id = -1 - i / 1000;  // its class is used first
    marchers.push_back(make_with<Marcher>("marcher"));
    marchers.back()->id = i;
  }
  // Disabled before its first frame, so it is out of the list until number 10 enables it during
  // the later pass.
  marchers[40]->set_enabled(false);
  frames(1);
  // Re-enabled between frames: it goes behind every other of its class.
  marchers[5]->set_enabled(false);
  // Off and on again moves number 5 from its old place to the end of the class's order.
  marchers[5]->set_enabled(true);
  // During the pass: one destroyed (it works on until the end of the frame),
  // one disabled ahead (skipped from then on), one enabled (joins next frame).
  marchers[10]->on_update = [](Marcher& self) {
    self.on_update = nullptr;
    Marcher& doomed = *(*g_marchers)[20];
    doomed.world().destroy(&doomed.game_object());
    (*g_marchers)[30]->set_enabled(false);
    (*g_marchers)[40]->set_enabled(true);
  };
  // Drops the first frame, which only settles the list.
  order.clear();
  frames(1);
  // Builds the expected ids: the three heralds, then all marchers in creation order except the
  // skipped ones, then those that were enabled later.
  auto expected = [&](std::initializer_list<int> skipped, std::initializer_list<int> behind) {
    std::vector<int> e = {-1, -2, -3};
    for (int i = 0; i < kMarchers; ++i)
      if (std::find(skipped.begin(), skipped.end(), i) == skipped.end()) e.push_back(i);
    e.insert(e.end(), behind.begin(), behind.end());
    return e;
  };
  // Number 20 is already marked for destruction but still runs. 30 is skipped from the moment it
  // is disabled, and 40 has to wait for the next frame.
  EXPECT_EQ(order, expected({5, 30, 40}, {5}));
  order.clear();
  frames(1);
  // Now 20 is gone and 40 has joined behind 5. Both frames have 3001 entries, so only comparing
  // the ids tells them apart.
  EXPECT_EQ(order, expected({5, 20, 30, 40}, {5, 40}));
  g_order = nullptr;
  g_marchers = nullptr;
}

TEST_F(LifecycleTest, StartWaitsForTheBehaviourToBeEnabled) {
  Recorder* a = recorder("a");
  a->set_enabled(false);
  frames(2);
  // awake and enable ran when the component was added. start is still owed after two frames,
  // because the behaviour was disabled before its first one.
  EXPECT_EQ(take(), (Events{"a.awake", "a.enable", "a.disable"}));
  a->set_enabled(true);
  frames(1);
  EXPECT_EQ(take(), (Events{"a.enable", "a.start", "a.update", "a.late"}));
}

TEST_F(LifecycleTest, DeactivatingAParentDisablesItsChildren) {
  Recorder* p = recorder("p");
  recorder("c", &p->game_object());
  frames(1);
  take();
  // The child's own active flag is untouched, yet it gets its disable call at once, after its
  // parent's, and can no longer be found by name.
  p->game_object().set_active(false);
  EXPECT_EQ(take(), (Events{"p.disable", "c.disable"}));
  EXPECT_FALSE(world.find("c"));
  frames(1);
  EXPECT_TRUE(take().empty());
}

TEST_F(LifecycleTest, ReparentingUnderAnInactiveParentDeactivates) {
  eng::GameObject* parent = make("parent");
  parent->set_active(false);
  Recorder* c = recorder("c");
  frames(1);
  take();
  // The new parent is inactive, so the move itself disables c without a frame passing. Moving it
  // back to the root enables it again, with no second awake.
  c->transform().set_parent(&parent->transform());
  EXPECT_FALSE(c->game_object().active_in_hierarchy());
  EXPECT_EQ(take(), (Events{"c.disable"}));
  c->transform().set_parent(nullptr);
  EXPECT_TRUE(c->game_object().active_in_hierarchy());
  EXPECT_EQ(take(), (Events{"c.enable"}));
}

TEST_F(LifecycleTest, BatchDefersAwakeUntilEveryObjectExists) {
  {
    // While the batch lives, created objects stay silent. Closing the scope wakes them one by one
    // in creation order, each with awake and then enable.
    eng::World::Batch batch(world);
    recorder("a");
    recorder("b");
    EXPECT_TRUE(events.empty());
  }
  EXPECT_EQ(take(), (Events{"a.awake", "a.enable", "b.awake", "b.enable"}));
}

// A behaviour whose reference is left empty.
class Careless : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> target;
  int steps = 0;
  int routine_steps = 0;
  void update() override {
    // Counted on both sides of the bad access, so a step that wrongly went on would show 2 after
    // one frame instead of 1.
    ++steps;
    (void)target->name;  // throws: nothing is assigned
    ++steps;             // never reached
  }
  // The first pass gets through. The second sets the count to 2, waits a frame and then reads the
  // empty reference, which ends the routine.
  eng::Routine loop() {
    for (;;) {
      ++routine_steps;
      co_await eng::next_frame();
      if (routine_steps == 2) (void)target->name;
    }
  }
};

// Does nothing but count, so it can show that the frame went on. The lookup test uses it as a
// component to search for.
class Counter : public eng::Behaviour {
 public:
  int updates = 0;
  void update() override { ++updates; }
};

TEST_F(LifecycleTest, MissingReferenceEndsOneStepAndTheFrameGoesOn) {
  auto* careless = make_with<Careless>("careless");
  auto* counter = make_with<Counter>("counter");
  frames(1);
  EXPECT_EQ(careless->steps, 1) << "the step ended at the missing reference";
  EXPECT_EQ(counter->updates, 1) << "the rest of the frame ran";
  // Exactly one error line for one broken step. It has to name the kind of error, the class and
  // method, and the object.
  ASSERT_EQ(log.count(eng::LogLevel::Error), 1u);
  const std::string& line = log.lines().back().text;
  EXPECT_NE(line.find("MissingReference"), std::string::npos) << line;
  EXPECT_NE(line.find("Careless.update on 'careless'"), std::string::npos) << line;
  frames(1);
  EXPECT_EQ(careless->steps, 2) << "the next frame runs the step again";
  EXPECT_EQ(counter->updates, 2);
}

TEST_F(LifecycleTest, MissingReferenceEndsTheRoutine) {
  auto* careless = make("careless")->add_component<Careless>();
  // Disabling stops update() but not routines, so any error logged here comes from loop().
  careless->set_enabled(false);  // only the routine runs
  eng::RoutineHandle h = careless->start_routine(careless->loop());
  frames(3);
  EXPECT_EQ(careless->routine_steps, 2);
  EXPECT_FALSE(careless->routine_running(h));
  EXPECT_EQ(log.count_containing("Careless.routine on 'careless'"), 1u);
  // Three more frames must change neither the count nor the number of errors: an ended routine is
  // not resumed, unlike update(), which is tried again every frame.
  frames(3);
  EXPECT_EQ(careless->routine_steps, 2);
  EXPECT_EQ(log.count(eng::LogLevel::Error), 1u);
}

TEST_F(LifecycleTest, FindsObjectsByNamePathAndTag) {
  eng::GameObject* root = make("root");
  eng::GameObject* child = make("child", root);
  child->set_tag("Player");
  // Shares name and tag with the first child but has no parent. A plain name or tag lookup must
  // prefer the one created first, while the path picks by parent.
  eng::GameObject* other = make("child");
  other->set_tag("Player");
  EXPECT_EQ(world.find("child"), child) << "creation order";
  EXPECT_EQ(world.find("root/child"), child);
  EXPECT_EQ(world.find_with_tag("Player"), child);
  std::vector<eng::GameObject*> all;
  world.find_all_with_tag(eng::Tag("Player"), all);
  EXPECT_EQ(all.size(), 2u);
  // With the first child inactive, the tag lookup moves on to the second and the path finds
  // nothing.
  child->set_active(false);
  EXPECT_EQ(world.find("root/child"), nullptr) << "inactive objects are not found";
  EXPECT_EQ(world.find_with_tag("Player"), other);
  EXPECT_EQ(root->transform().find("child"), &child->transform()) << "transform lookups see inactive children";
}

TEST_F(LifecycleTest, ComponentLookupOnObjectChildrenAndParents) {
  eng::GameObject* root = make("root");
  eng::GameObject* child = make("child", root);
  auto* counter = child->add_component<Counter>();
  EXPECT_EQ(root->get_component<Counter>(), nullptr);
  EXPECT_EQ(root->get_component_in_children<Counter>(), counter);
  // The search upwards begins at the component's own object, so it finds itself.
  EXPECT_EQ(counter->get_component_in_parent<Counter>(), counter);
  EXPECT_EQ(world.find_object_of_type<Counter>(), counter);
  child->set_active(false);
  EXPECT_EQ(root->get_component_in_children<Counter>(), nullptr);
  // The argument true includes inactive children, which the default leaves out.
  EXPECT_EQ(root->get_component_in_children<Counter>(true), counter);
}

}  // namespace

namespace {

// Counts how often the log formats it.
struct Formatted {
  // A pointer, because the formatter receives the struct as const and still has to raise the
  // test's counter.
  int* count;
};

}  // namespace

// A specialization of fmt's template cannot be placed in the unnamed namespace, so that namespace
// is closed before this and opened again after it.
template <> struct fmt::formatter<Formatted> : fmt::formatter<int> {
  auto format(const Formatted& f, fmt::format_context& ctx) const {
    // Raises the counter and prints the new value, so the text also tells which formatting it came
    // from: the second one reads "frame 2".
    return fmt::formatter<int>::format(++*f.count, ctx);
  }
};

namespace {

class WarningsOnly final : public eng::LogSink {
 public:
  void write(eng::LogLevel, std::string_view) override { ++lines; }
  // The log asks this before building a line. Refusing Info is what lets it skip the formatting.
  bool reads(eng::LogLevel level) const override { return level != eng::LogLevel::Info; }
  int lines = 0;
};

TEST(Log, InfoLinesAreNotBuiltWhenNoSinkReadsThem) {
  int formats = 0;
  WarningsOnly quiet;
  {
    // Declared after the sink it registers, so it is destroyed first and the log does not keep a
    // reference to a dead sink.
    eng::ScopedLogSink guard(quiet);
    eng::Log::info("frame {}", Formatted{&formats});
    EXPECT_EQ(formats, 0);
    eng::Log::warning("frame {}", Formatted{&formats});
    EXPECT_EQ(formats, 1);
    EXPECT_EQ(quiet.lines, 1);
    eng::CaptureSink capture;
    eng::ScopedLogSink both(capture);
    // The capture sink reads Info, so the line is now built. The count goes from 1 to 2 while
    // quiet still receives nothing.
    eng::Log::info("frame {}", Formatted{&formats});
    EXPECT_EQ(formats, 2);
    EXPECT_EQ(quiet.lines, 1) << "a sink gets only the levels it reads";
    EXPECT_TRUE(capture.contains("frame 2"));
  }
}

TEST(WatchedTransforms, ReportEachChangeOnceUntilTakenAndForgetTheUnwatched) {
  eng::World world;
  eng::GameObject* parent = world.create_object("parent");
  eng::GameObject* child = world.create_object("child", &parent->transform());
  eng::GameObject* other = world.create_object("other");
  // Only child and other are watched. The parent is not, so its own moves must not be listed.
  child->transform().set_watch(7);
  other->transform().set_watch(8);
  std::vector<eng::Transform*> moved;
  world.take_moved_transforms(moved);
  EXPECT_TRUE(moved.empty());

  parent->transform().set_position({1, 0, 0});  // the child moves with it
  child->transform().set_local_position({0, 1, 0});
  (void)child->transform().position();
  // The child has now changed three times: through its parent, by its own local position and
  // through its parent again. One entry is expected for all of them.
  parent->transform().set_position({2, 0, 0});
  world.take_moved_transforms(moved);
  ASSERT_EQ(moved.size(), 1u) << "once until taken";
  EXPECT_EQ(moved[0], &child->transform());

  other->transform().set_position({0, 0, 1});
  child->transform().set_position({0, 0, 2});
  // The move was already noted when the watch ends. Its entry stays in place as null, so whoever
  // reads the list has to skip nulls.
  other->transform().set_watch(eng::Transform::kUnwatched);
  world.take_moved_transforms(moved);
  ASSERT_EQ(moved.size(), 2u);
  EXPECT_EQ(moved[0], nullptr) << "no longer watched";
  EXPECT_EQ(moved[1], &child->transform());

  child->transform().set_position({0, 0, 3});
  world.destroy(child);
  // The destruction takes effect at the end of this frame, with the child's last move not yet
  // taken.
  world.step();
  world.take_moved_transforms(moved);
  // An empty list passes as well as one with null entries. Only a pointer to the dead transform
  // would be wrong.
  for (eng::Transform* t : moved) EXPECT_EQ(t, nullptr) << "a destroyed transform is never handed out";
}

}  // namespace

namespace {

// Handles of destroyed objects read null for good, though their slots are
// given out again (lowest first) to whatever is made next, and those made
// next each get a slot of their own.
TEST_F(LifecycleTest, ReferencesToDestroyedObjectsStayNullWhenTheirSlotsAreReused) {
  std::vector<eng::GameObject*> made;
  std::vector<eng::Ref<eng::GameObject>> refs;
  for (int i = 0; i < 300; ++i) {
    made.push_back(make("o" + std::to_string(i)));
    made.back()->add_component<Recorder>();
    refs.emplace_back(made.back());
  }
  // Freed out of order: every third, then from the back.
  for (int i = 0; i < 300; i += 3) world.destroy(made[static_cast<std::size_t>(i)]);
  // Finishes the first 100 destructions before the rest begin, so the slots are freed in two
  // separate, scattered lots.
  world.step();
  // Takes the remaining 200 from the back. Multiples of 3 are skipped because their pointers in
  // `made` are already dead.
  for (int i = 299; i >= 0; --i)
    if (i % 3) world.destroy(made[static_cast<std::size_t>(i)]);
  world.step();
  for (const auto& r : refs) EXPECT_EQ(r.get(), nullptr);

  std::vector<eng::Ref<eng::GameObject>> again;
  std::vector<eng::Handle> handles;
  // 400 new objects against 300 destroyed ones, so the freed slots are used up and further ones
  // are needed too.
  for (int i = 0; i < 400; ++i) {
    eng::GameObject* o = make("n" + std::to_string(i));
    again.emplace_back(o);
    handles.push_back(o->handle());
    handles.push_back(o->transform().handle());
  }
  // The slots are occupied again, yet the old references must not resolve to the new tenants.
  for (const auto& r : refs) EXPECT_EQ(r.get(), nullptr);
  for (int i = 0; i < 400; ++i) EXPECT_EQ(again[static_cast<std::size_t>(i)]->name, "n" + std::to_string(i));
  // Sorting by index puts equal indices side by side, so a single adjacent_find over all 800
  // object and transform handles shows whether a slot was given out twice.
  std::sort(handles.begin(), handles.end(), [](eng::Handle a, eng::Handle b) { return a.index < b.index; });
  EXPECT_EQ(std::adjacent_find(handles.begin(), handles.end(),
                               [](eng::Handle a, eng::Handle b) { return a.index == b.index; }),
            handles.end());
}

}  // namespace
