#include "game/action/watchers.hpp"
#include "game/frontend/menu.hpp"
#include "tests/support/nav_level.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using eng::Vec3;

namespace {

class Watchers : public test::NavLevelFixture {
 protected:
  // Starts the level (time runs), lays the floor and a watcher at the origin
  // whose route is one point where it stands.
  template <typename W>
  W* watcher() {
    start_level();
    floor();
    eng::GameObject* o = walker("Teacher", {0, 0, 0});
    W* w = o->add_component<W>();
    w->points = {point("Desk", {0, 0, 0})};
    return w;
  }
  // The player at `at`, facing along `facing`.
  eng::Transform* kid(const Vec3& at, const Vec3& facing) {
    eng::Transform& t = obj("Player")->transform();
    t.set_position(at);
    t.set_rotation(eng::math::look_rotation(facing));
    return &t;
  }
  eng::GameObject* sound(const std::string& name, bool on) {
    eng::GameObject* o = make(name);
    o->set_active(on);
    return o;
  }
  bool failed() const { return active("LevelFailPopup"); }
};

struct Teacher : Watchers {
  game::teachercaught* teacher = nullptr;
  eng::GameObject *calm = nullptr, *chase = nullptr, *fail = nullptr;
  void set_up(int level, const Vec3& kid_at, const Vec3& facing) {
    prefs.prefs().set_int("key", level);
    teacher = watcher<game::teachercaught>();
    teacher->mplayer = kid(kid_at, facing);
    calm = sound("Calm", true);
    chase = sound("Chase", false);
    fail = sound("FailSound", true);
    teacher->Sound1 = calm;
    teacher->sound2 = chase;
    teacher->fAILSOUND = fail;
  }
};

TEST_F(Teacher, OnLevelFourChasesFromSevenUnitsAndCatches) {
  // The player 6.5 units ahead with the teacher straight behind.
  set_up(4, {0, 0, 6.5f}, {0, 0, 1});
  frames(2);
  EXPECT_EQ(teacher->x, 7);
  EXPECT_TRUE(chase->active_self());
  EXPECT_FALSE(calm->active_self());
  const float took = static_cast<float>(play_until([&] { return teacher->a; }, 10.0f));
  EXPECT_NEAR(took, 4.5f, 0.2f);  // 1 unit a second, from 6.5 to 2
  EXPECT_LT(distance(&teacher->game_object(), {0, 0, 6.5f}), 2.0f);
  EXPECT_FALSE(teacher->agent->enabled());
  EXPECT_FALSE(fail->active_self());
  EXPECT_TRUE(calm->active_self());
  EXPECT_FALSE(chase->active_self());
  frames(2);
  EXPECT_TRUE(failed());
  // Once only: the player stays in reach, time runs again, no second loss.
  obj("LevelFailPopup")->set_active(false);
  world.time().time_scale = 1.0f;
  seconds(2.0f);
  EXPECT_FALSE(failed());
  // The 4 s routine stops time once more after the catch.
  seconds(2.5f);
  EXPECT_EQ(world.time().time_scale, 0.0f);
}

TEST_F(Teacher, ElsewhereTheChaseStartsAtFiveUnits) {
  for (const auto& [at, chases] : {std::pair{5.5f, false}, std::pair{4.5f, true}}) {
    SCOPED_TRACE(at);
    set_up(2, {0, 0, at}, {0, 0, 1});
    frames(2);
    EXPECT_EQ(teacher->x, 5);
    EXPECT_EQ(chase->active_self(), chases);
    seconds(1.0f);
    EXPECT_EQ(distance(&teacher->game_object(), {0, 0, 0}) > 0.5f, chases);
    world.clear_objects();
  }
}

TEST_F(Teacher, APlayerFacingTheTeacherIsNeitherChasedNorCaught) {
  set_up(4, {0, 0, 1.5f}, {0, 0, -1});
  seconds(3.0f);
  EXPECT_FALSE(teacher->a);
  EXPECT_FALSE(failed());
  EXPECT_TRUE(calm->active_self());
  EXPECT_LT(distance(&teacher->game_object(), {0, 0, 0}), 0.1f);
}

TEST_F(Watchers, ThePatrolWalksBackToTheSamePointPausingFourSeconds) {
  auto* patrol = watcher<game::NM_Patrol>();
  patrol->points = {point("Corner", {6, 0, 0})};  // MoveToStart and isRandom clear
  // The first leg starts at once (there is nothing to walk yet) and sets off after 4 s.
  seconds(3.9f);
  EXPECT_LT(distance(&patrol->game_object(), {0, 0, 0}), 0.05f);
  play_until([&] { return distance(&patrol->game_object(), {6, 0, 0}) < 0.1f; }, 10.0f);
  EXPECT_EQ(patrol->destPoint, 0);
  // Standing there, it starts a leg to the same point every 4 s.
  int legs = 0;
  bool was = patrol->go;
  for (float t = 0.0f; t < 12.0f; t += world.frame_duration()) {
    frames(1);
    legs += patrol->go && !was;
    was = patrol->go;
  }
  EXPECT_EQ(legs, 3);
  // Pushed away, it is back at the same point within a pause and the walk.
  patrol->transform().set_position({-3, 0, 0});
  const float back = static_cast<float>(
      play_until([&] { return distance(&patrol->game_object(), {6, 0, 0}) < 0.1f; }, 12.0f));
  EXPECT_LT(back, 4.0f + 9.0f / patrol->agent->speed + 1.0f);
}

TEST_F(Watchers, MoveToStartWalksTheRouteInOrder) {
  auto* patrol = watcher<game::NM_Patrol>();
  patrol->points = {point("A", {4, 0, 0}), point("B", {4, 0, 4}), point("C", {0, 0, 4})};
  patrol->MoveToStart = true;
  for (const Vec3& p : {Vec3(4, 0, 0), Vec3(4, 0, 4), Vec3(0, 0, 4), Vec3(4, 0, 0)})
    play_until([&] { return distance(&patrol->game_object(), p) < 0.1f; }, 12.0f);
  EXPECT_EQ(patrol->destPoint, 1);
}

TEST_F(Watchers, ARandomRouteHeadsForItsOwnPointsInAnyOrder) {
  auto* patrol = watcher<game::NM_Patrol>();
  const std::vector<Vec3> spots = {{4, 0, 0}, {-4, 0, 0}, {0, 0, 4}};
  patrol->points.clear();
  for (const Vec3& p : spots) patrol->points.push_back(point("Spot", p));
  patrol->isRandom = true;
  std::vector<int> legs;
  Vec3 last = patrol->agent ? patrol->agent->destination() : Vec3(0.0f);
  for (float t = 0.0f; t < 90.0f; t += world.frame_duration()) {
    frames(1);
    const Vec3 d = patrol->agent->destination();
    if (eng::math::distance(d, last) < 1e-3f) continue;
    last = d;
    int which = -1;
    for (std::size_t i = 0; i < spots.size(); ++i)
      if (eng::math::distance(d, spots[i]) < 1e-3f) which = static_cast<int>(i);
    EXPECT_GE(which, 0) << "a destination that is none of the points";
    legs.push_back(which);
  }
  EXPECT_GE(legs.size(), 6u);
  EXPECT_GT(std::count(legs.begin(), legs.end(), legs.front()), 0);
  EXPECT_NE(std::count(legs.begin(), legs.end(), legs.front()), static_cast<long>(legs.size()))
      << "always the same point";
  EXPECT_EQ(patrol->destPoint, 0);  // route order untouched
}

TEST_F(Watchers, TheDifficultySetsTheCatchRangeOfTheRespawningWatcher) {
  struct Case {
    int clowns;
    int range;
  };
  for (const Case c : {Case{2, 2}, Case{3, 4}, Case{4, 5}, Case{0, 2}}) {
    SCOPED_TRACE(c.clowns);
    prefs.prefs().set_int("clowns", c.clowns);
    auto* w = watcher<game::teachercaught11>();
    eng::Transform* respawn = point("Respawn", {15, 0, 15});
    w->playerrespwanposition = respawn;
    w->failcam = sound("FailCam", false);
    w->fAILSOUND = sound("FailSound", true);
    // Just outside the range, whichever way the player faces, the watcher
    // follows; just inside, it catches.
    w->mplayer = kid({0, 0, static_cast<float>(c.range) + 0.3f}, {0, 0, -1});
    frames(1);
    world.time().time_scale = 1.0f;  // it stops time when it starts; the start button runs it again
    frames(1);
    EXPECT_EQ(w->x, c.range);
    EXPECT_FALSE(failed());
    seconds(0.6f);
    EXPECT_TRUE(failed());
    EXPECT_TRUE(w->failcam->active_self());
    EXPECT_FALSE(w->fAILSOUND->active_self());
    EXPECT_EQ(w->mplayer->position(), respawn->position());
    world.clear_objects();
  }
}

TEST_F(Watchers, TheRespawningWatcherFollowsBetweenTwoAndSevenUnitsAndResumes) {
  prefs.prefs().set_int("clowns", 2);
  auto* w = watcher<game::teachercaught11>();
  w->playerrespwanposition = point("Respawn", {15, 0, 15});
  w->failcam = sound("FailCam", false);
  w->fAILSOUND = sound("FailSound", true);
  w->failpopup = sound("Popup", true);
  w->mplayer = kid({0, 0, 6}, {0, 0, -1});  // facing it: it follows all the same
  frames(1);
  world.time().time_scale = 1.0f;
  seconds(1.0f);
  EXPECT_NEAR(w->transform().position().z, 1.0f, 0.1f);
  EXPECT_GT(log.count_containing("follow"), 0u);
  kid({0, 0, 9}, {0, 0, 1});  // beyond 7: back to its route
  seconds(1.0f);
  EXPECT_LT(w->transform().position().z, 1.1f);
  // Caught (within 2 on easy), then the fail popup's resume.
  kid({0, 0, w->transform().position().z + 1.5f}, {0, 0, 1});
  frames(2);
  ASSERT_TRUE(failed());
  w->onfailresume();
  EXPECT_FALSE(failed());
  EXPECT_FALSE(w->failcam->active_self());
  EXPECT_FALSE(w->failpopup->active_self());
  EXPECT_FALSE(canvas_on("PopCanvas"));
  EXPECT_EQ(w->mplayer->position(), Vec3(15, 0, 15));
}

TEST_F(Watchers, TheRespawningWatcherStopsTimeWhenItStartsAndTellsTheSelector) {
  prefs.prefs().set_int("clowns", 4);
  auto* w = watcher<game::teachercaught11>();
  w->mplayer = kid({0, 0, 30}, {0, 0, 1});
  eng::GameObject* front = make("Selector");
  auto* selector = front->add_component<game::selectmode>();
  frames(1);
  EXPECT_EQ(world.time().time_scale, 0.0f);
  EXPECT_EQ(game::teachercaught11::instacce.get(), w);
  world.time().time_scale = 1.0f;
  prefs.prefs().set_int("clowns", 3);
  frames(1);
  EXPECT_EQ(selector->speed, 3);
  EXPECT_EQ(w->x, 4);
  // Without a selector (the usual case in a level) it carries on.
  world.destroy(front);
  frames(2);
  EXPECT_EQ(world.errors_reported(), 0u);
}

}  // namespace
