/*
 * Checks the animator's state machine by building small controllers in code, stepping the world by
 * frames or seconds, and reading back the current state, its normalised time and the parameters.
 * Values set on an animator are mostly seen at the next frame, when transitions are tested, while
 * play() and set_controller() show their result at once. Times are chosen a little before and
 * after a boundary, so the tests lean on the fixture's fixed step of 60 frames a second. Tests of
 * wrong input also count warnings in the shared log, so an extra warning from anywhere in the
 * world makes them fail. The last tests read a controller from JSON and call operations by name,
 * as scene data does.
 */
#include "anim_fixture.hpp"

#include <nlohmann/json.hpp>

#include <cmath>

namespace {

using eng::AnimatorParameterType;
using eng::ConditionMode;
using test::ControllerBuilder;
using test::when;

class AnimatorTest : public test::AnimFixture {};

// Idle -> Attack on the trigger "attack"; Attack -> Idle at its end.
std::unique_ptr<eng::AnimatorController> attack_controller() {
  // Shared by many tests, which rely on its details: Run has no way out on "attack", there are
  // exactly two parameters, and transitions without a duration are complete within the frame that
  // fires them.
  return ControllerBuilder()
      .trigger("attack")
      .boolean("run")
      .state("Idle", 1.0f, true)
      .state("Attack", 0.5f)
      .state("Run", 0.8f, true)
      .transition("Idle", "Attack", {when("attack")})
      .transition("Attack", "Idle", {}, 0, true, 1.0f)
      .transition("Idle", "Run", {when("run")})
      .transition("Run", "Idle", {when("run", ConditionMode::IfNot)})
      .build();
}

TEST_F(AnimatorTest, StartsInTheDefaultStateOfEachLayer) {
  auto c = ControllerBuilder().state("A", 1).state("B", 1).layer("Upper", 0.5f).state("U1", 1).state("U2", 1).build();
  // Layer 0 names no default and starts in its first state, while layer 1 shows that a named
  // default wins over the order of states.
  c->layers[1].defaultState = "U2";
  auto* a = animated(std::move(c));
  ASSERT_EQ(a->layer_count(), 2);
  EXPECT_EQ(current(*a, 0), "A");
  EXPECT_EQ(current(*a, 1), "U2");
  EXPECT_EQ(a->layer_name(1), "Upper");
  EXPECT_EQ(a->layer_index("Upper"), 1);
  EXPECT_FLOAT_EQ(a->layer_weight(1), 0.5f);
  // Index 2 is one past the last layer: the query answers with an invalid state instead of
  // failing.
  EXPECT_FALSE(a->current_state(2).valid);
}

TEST_F(AnimatorTest, TriggerIsConsumedByTheTransitionItFires) {
  auto* a = animated(attack_controller());
  a->set_trigger("attack");
  // A trigger can be read like a bool for as long as it waits to be consumed.
  EXPECT_TRUE(a->get_bool("attack"));
  frames(1);
  EXPECT_EQ(current(*a), "Attack");
  EXPECT_FALSE(a->get_bool("attack")) << "the firing transition consumes its trigger";
  // Attack runs its 0.5 s, then returns by exit time; the trigger is not re-fired.
  seconds(0.55f);
  EXPECT_EQ(current(*a), "Idle");
  // A trigger that had stayed set would fire again from Idle within these frames.
  frames(5);
  EXPECT_EQ(current(*a), "Idle");
}

TEST_F(AnimatorTest, TriggerWaitsUntilAStateUsesIt) {
  auto* a = animated(attack_controller());
  a->set_bool("run", true);
  frames(1);
  ASSERT_EQ(current(*a), "Run");
  // Run has no transition on "attack": the trigger stays set.
  a->set_trigger("attack");
  frames(10);
  EXPECT_EQ(current(*a), "Run");
  EXPECT_TRUE(a->get_bool("attack"));
  // Leaving Run and starting the attack take a frame each: the first frame ends in Idle although
  // "attack" is already waiting, and the second one fires it.
  a->set_bool("run", false);
  frames(1);
  ASSERT_EQ(current(*a), "Idle");
  frames(1);
  EXPECT_EQ(current(*a), "Attack") << "the waiting trigger fires once Idle can use it";
  EXPECT_FALSE(a->get_bool("attack"));
}

TEST_F(AnimatorTest, ResetTriggerClearsAWaitingTrigger) {
  auto* a = animated(attack_controller());
  a->set_trigger("attack");
  // Both calls come before any frame, so the transition never sees the trigger set.
  a->reset_trigger("attack");
  frames(3);
  EXPECT_EQ(current(*a), "Idle");
}

TEST_F(AnimatorTest, OnlyTheFiringTransitionConsumesTriggers) {
  // Two triggers; the transition fires on "a" and leaves "b" set.
  auto* an = animated(ControllerBuilder()
                          .trigger("a")
                          .trigger("b")
                          .state("S", 1, true)
                          .state("T", 1, true)
                          .transition("S", "T", {when("a")})
                          .transition("S", "T", {when("b")})
                          .build());
  // Both transitions could fire. The one listed first wins, and only the triggers in its own
  // conditions are cleared.
  an->set_trigger("a");
  an->set_trigger("b");
  frames(1);
  EXPECT_EQ(current(*an), "T");
  EXPECT_FALSE(an->get_bool("a"));
  EXPECT_TRUE(an->get_bool("b"));
}

TEST_F(AnimatorTest, ConditionModesOnNumbers) {
  // One row of the table: a parameter type, a condition against a threshold, the value set and
  // whether the transition should fire.
  struct Case {
    AnimatorParameterType type;
    ConditionMode mode;
    float threshold;
    float value;
    bool fires;
  };
  // Greater and Less are strict: a value equal to the threshold, such as 0.5 against 0.5, fires
  // neither.
  const Case cases[] = {
      {AnimatorParameterType::Float, ConditionMode::Greater, 0.5f, 0.6f, true},
      {AnimatorParameterType::Float, ConditionMode::Greater, 0.5f, 0.5f, false},
      {AnimatorParameterType::Float, ConditionMode::Less, 0.5f, 0.4f, true},
      {AnimatorParameterType::Float, ConditionMode::Less, 0.5f, 0.5f, false},
      {AnimatorParameterType::Int, ConditionMode::Equals, 1, 1, true},
      {AnimatorParameterType::Int, ConditionMode::Equals, 1, 0, false},
      {AnimatorParameterType::Int, ConditionMode::NotEqual, 1, 2, true},
      {AnimatorParameterType::Int, ConditionMode::NotEqual, 1, 1, false},
      {AnimatorParameterType::Int, ConditionMode::Greater, 1, 2, true},
      {AnimatorParameterType::Int, ConditionMode::Less, 1, 1, false},
  };
  int n = 0;
  for (const Case& k : cases) {
    // Puts the row's index, from 0, into failure messages, since all rows share the same
    // expectation line.
    SCOPED_TRACE(n++);
    auto* a = animated(ControllerBuilder()
                           .param("p", k.type)
                           .state("From", 1, true)
                           .state("To", 1, true)
                           .transition("From", "To", {when("p", k.mode, k.threshold)})
                           .build());
    // The setter has to match the declared type; a wrong one would warn and leave the value at its
    // default.
    if (k.type == AnimatorParameterType::Float) a->set_float("p", k.value);
    else a->set_integer("p", static_cast<int>(k.value));
    frames(1);
    EXPECT_EQ(current(*a), k.fires ? "To" : "From");
  }
  // Shows that each row was set up validly, so a "From" result comes from the condition and not
  // from a rejected call.
  EXPECT_EQ(log.count(eng::LogLevel::Warning), 0u);
}

TEST_F(AnimatorTest, AnyStateTransitionsComeFirstAndNotToThemselves) {
  auto* a = animated(ControllerBuilder()
                         .trigger("die")
                         .boolean("go")
                         .state("Idle", 1, true)
                         .state("Walk", 1, true)
                         .state("Dead", 1, true)
                         .transition("Idle", "Walk", {when("go")})
                         .transition("Any", "Dead", {when("die")})
                         .build());
  // Both transitions are ready in the same frame. "Any" is listed last in the builder and still
  // goes first, so Idle never reaches Walk.
  a->set_bool("go", true);
  a->set_trigger("die");
  frames(1);
  EXPECT_EQ(current(*a), "Dead");
  // Set again while already in Dead: nothing uses it, so it keeps waiting.
  a->set_trigger("die");
  frames(2);
  EXPECT_EQ(current(*a), "Dead");
  EXPECT_TRUE(a->get_bool("die")) << "an any-state transition does not fire into the state it is in";
}

TEST_F(AnimatorTest, NormalisedTimeAdvancesByDeltaOverLengthTimesSpeed) {
  auto* a = animated(ControllerBuilder().state("Slow", 2.0f, true, 0.5f).state("Other", 1).build());
  frames(60);  // one second at 60 fps: 1 s / 2 s * 0.5
  EXPECT_NEAR(a->current_state().normalized_time, 0.25f, 1e-4f);
  // The animator's speed multiplies the state's: 1 s / 2 s * 0.5 * 2 adds 0.5 to the 0.25 already
  // there.
  a->speed = 2.0f;
  frames(60);
  EXPECT_NEAR(a->current_state().normalized_time, 0.75f, 1e-4f);
}

// Objects switched off and on again, in every order, animate on: the one
// that was last in the system's list once stayed out of it for good.
TEST_F(AnimatorTest, AnimatorsSwitchedOffAndOnAgainKeepAdvancing) {
  // Runs once switching off from the last to the first, once from the first to the last. The
  // animators are always switched on again from the first.
  for (const bool last_first : {true, false}) {
    SCOPED_TRACE(last_first ? "the last one off first" : "the first one off first");
    std::vector<eng::Animator*> all;
    for (int i = 0; i < 3; ++i)
      all.push_back(animated(ControllerBuilder().state("S", 10, true).build(), "a" + std::to_string(i)));
    frames(1);
    for (int i = 0; i < 3; ++i) all[static_cast<std::size_t>(last_first ? 2 - i : i)]->game_object().set_active(false);
    for (eng::Animator* a : all) a->game_object().set_active(true);
    // Taken after switching on, because that restarts an animator from its default state and would
    // spoil an earlier reading.
    std::vector<float> before;
    for (eng::Animator* a : all) before.push_back(a->current_state().normalized_time);
    // Half a second of a 10 s state adds 0.05, so the limit of 0.04 leaves some margin but fails
    // for an animator that stands still.
    frames(30);
    for (std::size_t i = 0; i < all.size(); ++i)
      EXPECT_GT(all[i]->current_state().normalized_time, before[i] + 0.04f) << all[i]->game_object().name;
    // Switches this round's three off so that they do not take part in the next one.
    for (eng::Animator* a : all) a->game_object().set_active(false);
  }
}

TEST_F(AnimatorTest, TimeScaleZeroHoldsNormalAnimatorsButNotUnscaledOnes) {
  auto* held = animated(ControllerBuilder().state("S", 1, true).build(), "held");
  auto* free = animated(ControllerBuilder().state("S", 1, true).build(), "free");
  // Counts real time, so its half second over a 1 s state gives 0.5 while the other one stays at
  // 0.
  free->updateMode = eng::AnimatorUpdateMode::UnscaledTime;
  world.time().time_scale = 0.0f;
  frames(30);
  EXPECT_FLOAT_EQ(held->current_state().normalized_time, 0.0f);
  EXPECT_NEAR(free->current_state().normalized_time, 0.5f, 1e-4f);
}

TEST_F(AnimatorTest, PlayJumpsToAStateOnItsLayerOrTheFirstLayerThatHasIt) {
  auto* a = animated(ControllerBuilder().state("Idle", 1, true).layer("Arms").state("Wave", 1).state("Rest", 1).build());
  // Without a layer the search starts at layer 0, which has no "Wave", and finds it on layer 1.
  // Layer 0 is left as it was.
  a->play("Wave");
  EXPECT_EQ(current(*a, 1), "Wave");
  EXPECT_EQ(current(*a, 0), "Idle");
  a->play("Rest", 1, 0.25f);
  EXPECT_EQ(current(*a, 1), "Rest");
  EXPECT_FLOAT_EQ(a->current_state(1).normalized_time, 0.25f);
  // Normalised time beyond 1 is kept (a clip played "from time 3" has ended).
  a->play("Idle", 0, 3.0f);
  EXPECT_FLOAT_EQ(a->current_state(0).normalized_time, 3.0f);
}

TEST_F(AnimatorTest, PlayingTheCurrentStateWithoutATimeKeepsItsTime) {
  auto* a = animated(ControllerBuilder().state("Idle", 1, true).state("Walk", 1, true).build());
  frames(30);
  // About 0.5 after 30 frames, so a restart at 0 would be noticed.
  const float t = a->current_state().normalized_time;
  a->play("Idle");
  EXPECT_FLOAT_EQ(a->current_state().normalized_time, t);
  // Layer -1 asks for the same search as leaving the layer out. The explicit 0 is what restarts
  // the state.
  a->play("Idle", -1, 0.0f);
  EXPECT_FLOAT_EQ(a->current_state().normalized_time, 0.0f);
  // A change to another state starts it at 0 even though no time is given.
  a->play("Walk");
  EXPECT_FLOAT_EQ(a->current_state().normalized_time, 0.0f);
}

TEST_F(AnimatorTest, CrossFadesLastTheirNormalisedOrFixedDuration) {
  auto* a = animated(ControllerBuilder().state("Idle", 2.0f, true).state("Walk", 1.0f, true).build());
  // 0.1 of Idle's 2 s = 0.2 s.
  a->cross_fade("Walk", 0.1f);
  EXPECT_EQ(current(*a), "Idle");
  EXPECT_TRUE(a->is_in_transition());
  EXPECT_EQ(a->next_state().name, "Walk");
  // 0.15 s lies inside the 0.2 s fade, and the 0.1 s that follows passes its end.
  seconds(0.15f);
  EXPECT_TRUE(a->is_in_transition());
  seconds(0.1f);
  EXPECT_FALSE(a->is_in_transition());
  EXPECT_EQ(current(*a), "Walk");

  // The offset is in seconds too and is turned into normalised time by the target's length: 0.5 s
  // / 2 s = 0.25.
  a->cross_fade_in_fixed_time("Idle", 0.5f, 0, 0.5f);  // offset 0.5 s of Idle's 2 s
  EXPECT_NEAR(a->next_state().normalized_time, 0.25f, 1e-6f);
  // 0.45 s is still within the fixed 0.5 s; the next 0.1 s completes it. A share of Walk's 1 s
  // would give the same 0.5 s, so the fixed kind shows here only in the offset.
  seconds(0.45f);
  EXPECT_TRUE(a->is_in_transition());
  seconds(0.1f);
  EXPECT_EQ(current(*a), "Idle");
}

TEST_F(AnimatorTest, PlayDuringATransitionCancelsIt) {
  auto* a = animated(ControllerBuilder().state("A", 1, true).state("B", 1, true).state("C", 1, true).build());
  a->cross_fade_in_fixed_time("B", 1.0f);
  frames(5);
  a->play("C");
  EXPECT_FALSE(a->is_in_transition());
  // 80 frames are more than 1.3 s, longer than the 1 s fade, so a fade that had only been hidden
  // would have ended in B by now.
  frames(80);
  EXPECT_EQ(current(*a), "C");
}

TEST_F(AnimatorTest, ExitTimeOnALoopWaitsForTheCrossing) {
  auto* a = animated(ControllerBuilder()
                         .boolean("stop")
                         .state("Loop", 1.0f, true)
                         .state("End", 1.0f)
                         .transition("Loop", "End", {when("stop")}, 0, true, 0.5f)
                         .build());
  // 40 frames of a 1 s loop give a normalised time of about 0.67.
  frames(40);  // past 0.5 of the first cycle with "stop" unset
  a->set_bool("stop", true);
  frames(1);
  EXPECT_EQ(current(*a), "Loop") << "conditions are tested when the exit time is crossed";
  // About 0.68 s have passed, so this ends near 1.58 s, just beyond the crossing at 1.5 s.
  seconds(0.9f);  // the next cycle's 0.5 comes at 1.5 s
  EXPECT_EQ(current(*a), "End");
}

TEST_F(AnimatorTest, DisabledAnimatorsHoldAndRestartFromTheDefaultState) {
  auto* a = animated(attack_controller());
  a->set_bool("run", true);
  frames(10);
  ASSERT_EQ(current(*a), "Run");
  // A disabled animator can still be asked for its state; the reading has to stay exactly here.
  const float t = a->current_state().normalized_time;
  a->set_enabled(false);
  frames(10);
  EXPECT_FLOAT_EQ(a->current_state().normalized_time, t);
  // The restart happens within this call, with no frame in between, and also puts "run" back to
  // its default of false.
  a->set_enabled(true);
  EXPECT_EQ(current(*a), "Idle");
  EXPECT_FALSE(a->get_bool("run"));

  auto* kept = animated(attack_controller(), "kept");
  // With this flag, the state and "run" survive being switched off. Here the whole object is
  // switched off, not just the component.
  kept->keepAnimatorStateOnDisable = true;
  kept->set_bool("run", true);
  frames(2);
  kept->game_object().set_active(false);
  kept->game_object().set_active(true);
  EXPECT_EQ(current(*kept), "Run");
}

// --- Unknown names ------------------------------------------------------------------

TEST_F(AnimatorTest, UnknownParameterWritesOneWarningAndChangesNothing) {
  // The lambdas in the table capture nothing, which is what lets them convert to this plain
  // function pointer.
  struct Case {
    const char* what;
    void (*call)(eng::Animator&);
  };
  const Case cases[] = {
      {"SetTrigger", [](eng::Animator& a) { a.set_trigger("jump"); }},
      {"ResetTrigger", [](eng::Animator& a) { a.reset_trigger("jump"); }},
      {"SetBool", [](eng::Animator& a) { a.set_bool("jump", true); }},
      {"SetFloat", [](eng::Animator& a) { a.set_float("jump", 2.0f); }},
      {"SetInteger", [](eng::Animator& a) { a.set_integer("jump", 3); }},
      {"by id", [](eng::Animator& a) { a.set_trigger(eng::Animator::parameter_id("jump")); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The fixture's log is shared by all rows and each row expects exactly one warning, so it
    // starts empty every time. A new animator and controller also make the fault a new one.
    log.clear();
    auto* a = animated(attack_controller());
    k.call(*a);
    k.call(*a);  // the same fault again: still one line
    frames(2);
    EXPECT_EQ(log.count(eng::LogLevel::Warning), 1u);
    EXPECT_TRUE(log.contains("\"jump\"")) << "the warning names the parameter";
    EXPECT_TRUE(log.contains("figure")) << "and the object";
    EXPECT_FALSE(a->has_parameter("jump"));
    // Still just "attack" and "run": with a controller, an unknown name is not added as a
    // parameter.
    EXPECT_EQ(a->parameter_count(), 2);
    EXPECT_EQ(current(*a), "Idle");
    EXPECT_FALSE(a->get_bool("attack"));
  }
}

TEST_F(AnimatorTest, WrongParameterTypeWarnsAndKeepsTheValue) {
  auto* a = animated(ControllerBuilder().real("speed", 1.5f).state("S", 1).build());
  // Two wrong setters on the same parameter give one warning between them, and the default of 1.5
  // stays.
  a->set_bool("speed", true);
  a->set_integer("speed", 4);
  EXPECT_FLOAT_EQ(a->get_float("speed"), 1.5f);
  EXPECT_EQ(log.count(eng::LogLevel::Warning), 1u);
  EXPECT_TRUE(log.contains("is a float"));
}

TEST_F(AnimatorTest, UnknownStateOrLayerWritesOneWarningAndChangesNothing) {
  auto* a = animated(ControllerBuilder().state("Idle", 1, true).state("Walk", 1, true).build());
  frames(6);
  const float t = a->current_state().normalized_time;
  // play() twice and cross_fade() once name the same missing state, and they share a single
  // warning.
  a->play("Fly");
  a->play("Fly");
  a->cross_fade("Fly", 0.2f);
  EXPECT_EQ(log.count(eng::LogLevel::Warning), 1u);
  EXPECT_TRUE(log.contains("\"Fly\""));
  // "Walk" exists, but the layer does not. This is a different fault, so it adds a second warning.
  a->play("Walk", 5);  // the checkpoints play on layer 5 of the player's animator
  EXPECT_EQ(log.count(eng::LogLevel::Warning), 2u);
  EXPECT_TRUE(log.contains("layer 5"));
  EXPECT_EQ(current(*a), "Idle");
  // No frame has run since t was read, so the time may differ only if one of the failed calls
  // touched it.
  EXPECT_FLOAT_EQ(a->current_state().normalized_time, t);
  EXPECT_FALSE(a->is_in_transition());
}

TEST_F(AnimatorTest, WithoutAControllerParametersAndStatesAreRecorded) {
  // With no controller to check against, a setter creates the parameter it names and play()
  // accepts any state on any layer, all without a warning.
  auto* a = animated(nullptr);
  a->set_trigger("open");
  a->set_bool("run", true);
  a->set_float("inputH", 0.5f);
  a->set_integer("door", 1);
  a->play("KB_p_DoubleHooks");
  a->play("Wave", 2, 0.5f);
  frames(3);
  EXPECT_TRUE(a->get_bool("open"));
  EXPECT_TRUE(a->get_bool("run"));
  EXPECT_FLOAT_EQ(a->get_float("inputH"), 0.5f);
  EXPECT_EQ(a->get_integer("door"), 1);
  // Counts "open", "run", "inputH" and "door"; playing a state adds none.
  EXPECT_EQ(a->parameter_count(), 4);
  EXPECT_TRUE(a->current_state(0).is_name("KB_p_DoubleHooks"));
  EXPECT_EQ(current(*a, 0), "KB_p_DoubleHooks");
  EXPECT_EQ(current(*a, 2), "Wave");
  // Still 0.5 after three frames: a recorded state does not advance.
  EXPECT_FLOAT_EQ(a->current_state(2).normalized_time, 0.5f);
  a->reset_trigger("open");
  EXPECT_FALSE(a->get_bool("open"));
  EXPECT_EQ(log.count(eng::LogLevel::Warning), 0u);
}

TEST_F(AnimatorTest, IdsAndNamesReachTheSameParameter) {
  auto* a = animated(attack_controller());
  // The id depends on the name and not on an animator, so it can be worked out once and kept in a
  // static.
  static const int run = eng::Animator::parameter_id("run");
  a->set_bool(run, true);
  EXPECT_TRUE(a->get_bool("run"));
  EXPECT_TRUE(a->has_state(0, eng::Animator::state_id("Attack")));
}

TEST_F(AnimatorTest, SwappingControllersRebindsParametersAndStates) {
  auto* a = animated(attack_controller());
  a->set_bool("run", true);
  auto other = ControllerBuilder("Other").real("x").state("Walk", 1, true).build();
  // Takes effect at once: old parameters are gone and the new default state is current before any
  // frame runs.
  a->set_controller(other.get());
  EXPECT_EQ(current(*a), "Walk");
  EXPECT_FALSE(a->has_parameter("run"));
  EXPECT_TRUE(a->has_parameter("x"));
  a->set_avatar(nullptr);
  // Handed to the fixture because the animator still points to it when this test body ends.
  controllers.push_back(std::move(other));
}

TEST_F(AnimatorTest, ControllerFaultsAreReportedOnceAndLeftOut) {
  auto c = ControllerBuilder("Broken")
               .trigger("go")
               .state("A", 1)
               .state("B", 0)  // no length
               .transition("A", "Nowhere", {when("go")})
               .transition("A", "B", {when("missing")})
               .transition("A", "B", {when("go", ConditionMode::Greater)})
               .transition("A", "B")  // neither condition nor exit time
               .build();
  // Faults come in a fixed order, a layer's states before its transitions, and the indices in
  // their paths count from 0. The checks by position below depend on that.
  const auto faults = c->check();
  ASSERT_EQ(faults.size(), 5u);
  EXPECT_NE(faults[0].find("layers[0].states[1]"), std::string::npos);
  EXPECT_NE(faults[1].find("layers[0].transitions[0].to: no state \"Nowhere\""), std::string::npos);
  EXPECT_NE(faults[2].find("no parameter \"missing\""), std::string::npos);
  // Greater asks for a number and "go" is a trigger, so mode and type do not match.
  EXPECT_NE(faults[3].find("does not fit"), std::string::npos);
  EXPECT_NE(faults[4].find("needs hasExitTime"), std::string::npos);
  auto* a1 = animated(std::move(c), "one");
  // Made by hand and not with animated(), since it shares the controller that the fixture already
  // owns through the first animator.
  auto* a2 = make("two")->add_component<eng::Animator>();
  a2->set_controller(a1->controller.get());
  EXPECT_EQ(log.count(eng::LogLevel::Warning), 5u) << "logged once per controller, not per animator";
  EXPECT_TRUE(log.contains("\"Broken\""));
  a1->set_trigger("go");
  frames(2);
  // Each of the four transitions out of A has a fault and is left out, so "go" has nothing to
  // fire.
  EXPECT_EQ(current(*a1), "A");
}

// Reading a controller as scene data uses the field names of the format.
struct NoRefs : eng::ReadContext {
  eng::GameObject* object_by_id(std::uint64_t) override { return nullptr; }
  eng::Asset* asset_by_name(std::string_view, const eng::TypeInfo&) override { return nullptr; }
};

TEST_F(AnimatorTest, ControllerReadsFromSceneData) {
  // Fields left out, such as "speed" on Idle or "duration" on the first transition, keep the
  // defaults of their structs.
  const auto j = eng::Json::parse(R"({
    "parameters": [{"name": "attack", "type": "Trigger"}, {"name": "speed", "type": "Float", "defaultFloat": 2}],
    "layers": [{"name": "Base Layer", "defaultState": "Idle",
      "states": [{"name": "Idle", "length": 1, "loop": true},
                 {"name": "Hook", "length": 0.8, "speed": 1.25,
                  "events": [{"time": 0.4, "op": "combo"}, {"time": 0.7, "op": "hit", "intArg": 2}]}],
      "transitions": [{"from": "Idle", "to": "Hook", "conditions": [{"parameter": "attack", "mode": "If"}]},
                      {"from": "Hook", "to": "Idle", "hasExitTime": true, "exitTime": 1, "duration": 0.1}]}]
  })");
  // The class is found by its name and filled through its field table, so the test takes the same
  // path as data whose type is known only as text.
  const eng::AssetClassInfo* cls = eng::Registry::global().find_asset("AnimatorController");
  ASSERT_NE(cls, nullptr);
  auto asset = cls->create();
  NoRefs ctx;
  eng::read_value(*cls->fields, cls->record(asset.get()), j, "assets[0].fields", ctx);
  // The message is evaluated only when the assertion fails, so faults[0] is not read while the
  // list is empty.
  ASSERT_TRUE(ctx.faults.empty()) << ctx.faults[0].path << ": " << ctx.faults[0].message;
  auto* c = static_cast<eng::AnimatorController*>(asset.get());
  EXPECT_TRUE(c->check().empty());
  ASSERT_EQ(c->layers.at(0).states.at(1).events.size(), 2u);
  EXPECT_EQ(c->layers[0].states[1].events[1].intArg, 2);
  auto* a = make()->add_component<eng::Animator>();
  a->set_controller(c);
  // The value comes from "defaultFloat" as soon as the controller is set, before any frame.
  EXPECT_FLOAT_EQ(a->get_float("speed"), 2.0f);
  a->set_trigger("attack");
  frames(1);
  EXPECT_EQ(current(*a), "Hook");

  // A context of its own, so the count below holds only the faults of the second read.
  NoRefs bad;
  // "sates" is misspelt on purpose: an unknown field has to be reported with its full path,
  // including the layer's index.
  eng::read_value(*cls->fields, cls->record(asset.get()), eng::Json::parse(R"({"layers": [{"sates": []}]})"),
                  "assets[0].fields", bad);
  ASSERT_EQ(bad.faults.size(), 1u);
  EXPECT_EQ(bad.faults[0].path, "assets[0].fields.layers[0].sates");
}

TEST_F(AnimatorTest, RegisteredWithTheFieldsAndOperationsScenesUse) {
  const eng::ClassInfo* info = eng::Registry::global().find("Animator");
  ASSERT_NE(info, nullptr);
  // Scene data names these fields and the operations below as text, so renaming one breaks
  // existing scenes without a compile error.
  for (const char* f : {"controller", "avatar", "speed", "updateMode"}) EXPECT_NE(info->field(f), nullptr) << f;
  for (const char* op : {"SetTrigger", "ResetTrigger", "Play"}) {
    ASSERT_NE(info->op(op), nullptr) << op;
    EXPECT_EQ(info->op(op)->arg, eng::ArgKind::String);
  }
  auto* a = animated(attack_controller());
  eng::OpArg arg;
  arg.kind = eng::ArgKind::String;
  arg.s = "attack";
  // Calls through the table with a generic argument, and the result must equal a direct
  // set_trigger("attack").
  info->op("SetTrigger")->invoke(*a, arg);
  EXPECT_TRUE(a->get_bool("attack"));
  arg.s = "Run";
  // The state changes at once, with no frame run, and the "attack" trigger set before does not get
  // in the way.
  info->op("Play")->invoke(*a, arg);
  EXPECT_EQ(current(*a), "Run");
}

}  // namespace
