// Patrolling watchers: a character that walks a route on the navigation mesh,
// pausing 4 s at each point; the teacher who chases and catches a player who
// turns their back on it (the level is lost), and the watcher whose reach
// follows the chosen difficulty and who sends a caught player back to a
// respawn point.
#pragma once

#include "engine/anim/animator.hpp"
#include "engine/nav/nav.hpp"
#include "engine/reflect/reflect.hpp"
#include "game/frontend/progress.hpp"

#include <vector>

namespace game {

namespace action_detail {

// A saved whole number read every frame: the store is asked again only when
// something in it changed.
class SavedInt {
 public:
  SavedInt(const char* key, int fallback) : key_(key), fallback_(fallback) {}
  int get();

 private:
  const char* key_;
  int fallback_;
  std::uint64_t seen_ = ~std::uint64_t{0};
  int value_ = 0;
};

}  // namespace action_detail

// The route shared by the three watchers: a shared base only (scenes place the
// watchers, never the bare route), so it cannot be made on its own.
class PatrolRoute : public eng::Behaviour {
 public:
  std::vector<eng::Ref<eng::Transform>> points;
  std::int32_t destPoint = 0;  // the next point in route order
  eng::Ref<eng::NavMeshAgent> agent;  // this object's, taken when it starts
  bool MoveToStart = false;  // advance destPoint after each leg
  bool isRandom = false;     // any point at random instead
  eng::Ref<eng::Animator> anim;  // this object's, taken when it starts
  bool go = false;  // a wait-and-go leg is in progress

  void start() override;
  static void reflect(eng::Reflector<PatrolRoute>& r);

 protected:
  PatrolRoute() = default;
  // Standing at its point with no leg under way: wait 4 s, then the next leg.
  void patrol_step();
  // The walk blend from the agent's velocity.
  void feed_animator();
  // Turns towards `target` by at most 15 radians per second.
  void turn_towards(const eng::Vec3& target);

 private:
  eng::Routine GotoNextPoint();
};

// The plain patrol.
class NM_Patrol : public PatrolRoute {
 public:
  using reflect_base = PatrolRoute;
  void update() override { patrol_step(); }
};

// The teacher: chases a player close by who has it almost straight behind
// them, and catches them at 2 units, which loses the level.
class teachercaught : public PatrolRoute {
 public:
  using reflect_base = PatrolRoute;
  eng::Ref<eng::GameObject> teacher, playe;  // not read
  eng::Ref<eng::Transform> mplayer;
  eng::Ref<eng::GameObject> fAILSOUND;  // switched off at the catch
  eng::Ref<eng::GameObject> Sound1;     // the calm patrol sound
  eng::Ref<eng::GameObject> sound2;     // the chase sound
  bool a = false;                       // the player has been caught
  std::int32_t level = 0;               // the selected level, read every frame
  std::int32_t x = 0;                   // the chase range in whole units

  void update() override;
  static void reflect(eng::Reflector<teachercaught>& r);

 private:
  eng::Routine StopTime();
  action_detail::SavedInt selected_level_{keys::key, 0};
};

// The watcher whose catch range follows the chosen difficulty; a caught
// player is put back at the respawn point and may resume from the fail popup.
class teachercaught11 : public PatrolRoute {
 public:
  using reflect_base = PatrolRoute;
  static eng::Ref<teachercaught11> instacce;
  eng::Ref<eng::GameObject> teacher;  // not read
  eng::Ref<eng::Transform> mplayer;
  eng::Ref<eng::GameObject> fAILSOUND;  // switched off at the catch and on resuming
  eng::Ref<eng::GameObject> failcam;    // shown at the catch
  bool a = false;
  std::int32_t level = 0;  // not read
  std::int32_t x = 0;      // the catch range
  eng::Ref<eng::Transform> playerrespwanposition;
  eng::Ref<eng::GameObject> failpopup;  // hidden on resuming

  // The fail popup's button: back to the respawn point with the HUD.
  void onfailresume();

  void start() override;
  void update() override;
  static void reflect(eng::Reflector<teachercaught11>& r);

 private:
  action_detail::SavedInt difficulty_{keys::clowns, 0};
};

}  // namespace game
