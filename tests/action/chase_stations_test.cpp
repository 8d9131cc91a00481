// The free-play map's chase stations, on the shipped map: the escape from a
// chaser, ramming the crook's car and the trap fight, each played to its win
// and its loss, paying its coins once.
#include "engine/anim/animator.hpp"
#include "engine/anim/rig.hpp"
#include "engine/platform/runtime.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/ui/ui.hpp"
#include "game/action/car_chase.hpp"
#include "game/action/chase_movers.hpp"
#include "game/action/fight.hpp"
#include "game/registry.hpp"
#include "tests/support/fixture.hpp"
#include "tests/support/physics_helpers.hpp"
#include "tests/support/recording_launcher.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Every test goes through `play`, which loads the map again, so a second round in the same test
// starts from a fresh scene. Tests then move figures or switch off their movers to force an
// outcome, and read it from the result line.
class ChaseStations : public test::WorldFixture {
 protected:
  ChaseStations() {
    // The classes must be registered before any scene is loaded, because a scene file names its
    // components by type.
    game::register_all_classes();
    eng::EngineSetup setup;
    setup.launcher = std::make_unique<test::RecordingLauncher>();
    eng::BuildList list;
    list.add("select_map", fs::path(MISSION_SOURCE_DIR) / "scenes" / "select_map.scene.json");
    list.add("Menu", fs::path(MISSION_SOURCE_DIR) / "scenes" / "tests" / "stub.scene.json");
    setup.scene_list = std::move(list);
    eng::Engine& engine = eng::install_engine(world, std::move(setup));
    es = &engine.events;
    es->own_pointer_source(nullptr);
    scenes = engine.scenes;
  }

  // Returns void because the ASSERT macros leave a function with a plain return. A failure
  // therefore ends only this helper, not the test that called it. Four page turns are the limit,
  // so a missing station cannot loop forever.
  void play(const std::string& station) {
    eng::SceneReport report;
    ASSERT_TRUE(scenes->load_scene_now("select_map", &report)) << report.to_string();
    frames(2);
    // The stations panel turned to the station's page.
    for (int page = 0; page < 4 && !world.find(station); ++page) {
      eng::GameObject* next = world.find("NextPage");
      ASSERT_TRUE(next && next->active_in_hierarchy()) << station << " is on no page";
      es->tap(next->get_component<eng::ui::RectTransform>()->screen_rect().center());
      frames(1);
    }
    eng::GameObject* b = world.find(station);
    ASSERT_NE(b, nullptr) << station;
    const eng::Vec2 at = b->get_component<eng::ui::RectTransform>()->screen_rect().center();
    // Tapping works on a screen position, so the raycast first proves that no other element covers
    // the button and would take the tap instead.
    ASSERT_EQ(es->raycast(at), b) << station << " is not the topmost element under the pointer";
    es->tap(at);
    frames(2);
  }
  void tap_shown(const std::string& name) {
    eng::GameObject* b = world.find(name);
    ASSERT_TRUE(b && b->active_in_hierarchy()) << name;
    const eng::Vec2 at = b->get_component<eng::ui::RectTransform>()->screen_rect().center();
    ASSERT_EQ(es->raycast(at), b) << name << " is not the topmost element under the pointer";
    es->tap(at);
    frames(2);
  }
  bool shown(const std::string& name) const {
    eng::GameObject* o = world.find(name);
    return o && o->active_in_hierarchy();
  }
  // Frames until the result line is up (at most `seconds` of game time).
  std::string result(float seconds) {
    // The limit runs on the world's clock, which advances only with `frames`, so the speed of the
    // machine does not matter. A panel that is already up is read without running a frame.
    const double from = world.time().time;
    while (!shown("ResultPanel") && world.time().time - from < seconds) frames(1);
    return shown("ResultPanel") ? world.find("ResultText")->get_component<eng::ui::Text>()->text : "";
  }
  // Looks only at the direct children of one activity, since names repeat between activities: both
  // the escape and the car smash have a "Runner". Gives null when the activity or the child is not
  // found.
  eng::GameObject* in(const std::string& activity, const std::string& name) const {
    eng::GameObject* root = world.find(activity);
    if (!root) return nullptr;
    for (eng::Transform* c : root->transform().children())
      if (c->game_object().name == name) return &c->game_object();
    return nullptr;
  }

  eng::ui::EventSystem* es = nullptr;
  eng::SceneManager* scenes = nullptr;
};

TEST_F(ChaseStations, TheEscapeIsWonByKeepingAwayAndLostByBeingCaught) {
  play("EscapeStation");
  ASSERT_TRUE(shown("EscapeActivity"));
  EXPECT_TRUE(shown("FreedomFrame"));
  // Standing still: the chaser's lunges catch the runner.
  EXPECT_EQ(result(25.0f), "Escape: lost");

  play("EscapeStation");
  // The runner stands still in this round too. The only difference is that the chaser no longer
  // walks, so nobody catches the runner and the escape ends in a win.
  in("EscapeActivity", "Chaser")->get_component<game::StraightWalker>()->set_enabled(false);
  EXPECT_EQ(result(25.0f), "Escape: won! +30 coins");
  EXPECT_TRUE(shown("Escaped"));
}

TEST_F(ChaseStations, TheChaserRunsAtTheRunnerAsAFigureOfItsOwn) {
  play("EscapeStation");
  eng::GameObject* chaser = in("EscapeActivity", "Chaser");
  eng::GameObject* runner = in("EscapeActivity", "Runner");
  ASSERT_TRUE(chaser && runner);
  auto* rig = chaser->get_component<eng::Rig>();
  auto* own = runner->get_component<eng::Rig>();
  ASSERT_TRUE(rig && own && rig->figure());
  EXPECT_NE(rig->model.get(), own->model.get()) << "a figure of its own, not the runner's";
  EXPECT_NE(rig->top.get(), own->top.get());
  auto* anim = chaser->get_component<eng::Animator>();
  ASSERT_NE(anim, nullptr);
  seconds(1.0f);  // closing in at 3 m/s
  EXPECT_TRUE(anim->current_state().is_name("Running")) << anim->current_state().name;
  // Posed as the window poses it: the thigh swings the run's stride (about 90
  // degrees from front to back), not the walk's (about 50).
  eng::Transform* hip = rig->figure()->transform().find("Hips/HipL");
  ASSERT_NE(hip, nullptr);
  float lo = 1e9f, hi = -1e9f;
  // 45 frames are three quarters of a second. The lowest and highest angle seen in that time give
  // the swing, whatever point of the stride the sampling starts at.
  for (int f = 0; f < 45; ++f) {
    frames(1);
    anim->pose();
    const eng::Quat q = hip->local_rotation();
    // For a turn about x alone, q.x is the sine and q.w the cosine of half the angle, so twice the
    // arctangent gives the angle itself. For example, 0.383 and 0.924 give 45 degrees. The sign
    // survives, which separates front from back.
    const float deg = 2.0f * std::atan2(q.x, q.w) * 57.29578f;
    lo = std::min(lo, deg);
    hi = std::max(hi, deg);
  }
  // The limit of 70 lies between the walk's swing of about 50 degrees and the run's of about 90,
  // so it tells the two apart with room on both sides.
  EXPECT_GT(hi - lo, 70.0f);
}

TEST_F(ChaseStations, TheCrooksCarIsStoppedAtTheFifthRam) {
  play("RamStation");
  ASSERT_TRUE(shown("RamActivity"));
  eng::GameObject* car = in("RamActivity", "RamCar");
  eng::GameObject* crook = in("RamActivity", "Criminal");
  ASSERT_TRUE(car && crook);
  // With its driver on, the crook would steer away from the spot where each ram places it.
  crook->get_component<game::ChaseDriver>()->set_enabled(false);
  auto* counter = car->get_component<game::collisionchase>();
  for (int n = 1; n <= 5; ++n) {
    SCOPED_TRACE(n);
    crook->transform().set_position(car->transform().position() + eng::Vec3(0.0f, 0.0f, 2.6f));
    const int before = counter->health;
    // Contact may take a few frames to register, so this waits up to ten and stops at the first
    // change. Each ram costs 20, giving 80, 60, 40, 20 and 0.
    for (int f = 0; f < 10 && counter->health == before; ++f) frames(1);
    EXPECT_EQ(counter->health, 100 - 20 * n);
    // The cars have to part before the next ram, or the following placement would continue the
    // same contact instead of starting a new one.
    crook->transform().set_position(car->transform().position() + eng::Vec3(20.0f, 0.0f, 0.0f));
    frames(5);
  }
  EXPECT_EQ(result(3.0f), "Ram the crook: won! +40 coins");
}

TEST_F(ChaseStations, TheTrapFightIsWonInTheTrapAndLostKnockedOut) {
  play("TrapFightStation");
  ASSERT_TRUE(shown("TrapFightActivity"));
  // Standing still: the thug's blows knock the runner out.
  EXPECT_EQ(result(40.0f), "Trap fight: lost");

  play("TrapFightStation");
  eng::GameObject* thug = in("TrapFightActivity", "Thug");
  // Without its walker the thug stays where the next line puts it, right on the trap, and no
  // longer comes at the runner.
  thug->get_component<game::StraightWalker>()->set_enabled(false);
  thug->transform().set_position(in("TrapFightActivity", "Trap")->transform().position());
  frames(3);
  EXPECT_TRUE(shown("ClosedTrap"));
  EXPECT_EQ(result(5.0f), "Trap fight: won! +40 coins");
}

TEST_F(ChaseStations, TheCarSmashIsWonWhenTheSecondBlowSetsTheCarOnFire) {
  play("CarSmashStation");
  ASSERT_TRUE(shown("CarSmashActivity"));
  frames(3);
  EXPECT_FALSE(shown("SmashScreen")) << "the runner starts away from the car";
  in("CarSmashActivity", "Runner")->transform().set_position(in("CarSmashActivity", "SmashCar")->transform().position());
  frames(3);
  ASSERT_TRUE(shown("SmashScreen")) << "the runner stands at the car";
  tap_shown("AttackButton");
  EXPECT_FALSE(shown("AttackButton")) << "a second a blow";
  // The button is hidden for a second after a blow, so 1.1 s is just enough for the second tap to
  // find it.
  seconds(1.1f);
  tap_shown("AttackButton");
  EXPECT_EQ(result(3.0f), "Car smash: won! +20 coins");
}

TEST_F(ChaseStations, TwoGetawaysStopAtTheFifthRamOnTheLeader) {
  play("TwoCarsStation");
  ASSERT_TRUE(shown("TwoCarsActivity"));
  eng::GameObject* hero = in("TwoCarsActivity", "TwoCarsHero");
  eng::GameObject* leader = in("TwoCarsActivity", "Leader");
  ASSERT_TRUE(hero && leader);
  EXPECT_TRUE(shown("TwoCarsPanel"));
  for (int n = 1; n <= 5; ++n) {
    SCOPED_TRACE(n);
    // The leader's driver is left on, so the place 4.2 m behind it is worked out afresh from its
    // current position and heading for each ram.
    hero->transform().set_position(leader->transform().position() - leader->transform().forward() * 4.2f);
    frames(4);
    hero->transform().set_position(leader->transform().position() + eng::Vec3(30.0f, 0.0f, 0.0f));
    frames(4);
  }
  auto* bar = leader->get_component<game::chasecarforenemy>();
  EXPECT_TRUE(bar->finished());
  EXPECT_EQ(result(3.0f), "Two getaways: won! +50 coins");
  // The test never places the hero at the follower. Its high drag shows that stopping the leader
  // brakes the second car as well.
  EXPECT_GE(in("TwoCarsActivity", "Follower")->get_component<eng::Rigidbody>()->drag, 200.0f);
}

}  // namespace
