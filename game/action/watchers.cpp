/*
 * Drives watchers that patrol a list of points and react when the player comes near. PatrolRoute
 * supplies the walking, turning and animation, and both watcher classes call its steps from their
 * own update() whenever they are not chasing or catching. teachercaught needs the player's back
 * turned to it, while teachercaught11 goes by distance alone and sends the player to a respawn
 * point. Both take their reach from a saved setting and report a catch to GameManager.
 */
#include "game/action/watchers.hpp"

#include "engine/prefs/prefs.hpp"
#include "game/frontend/menu.hpp"
#include "game/level/game_manager.hpp"
#include "game/level/hud_popup_manager.hpp"
#include "game/player/player_common.hpp"

namespace game {

namespace {
constexpr float kLegPause = 4.0f;       // seconds at each point
constexpr float kTurnRate = 15.0f;      // radians per second
constexpr float kChaseSpeed = 1.0f;     // units per second, straight at the player
constexpr float kArrived = 0.5f;        // remaining distance of a finished leg
constexpr float kBehind = 0.8f;         // facing away from the watcher above this
constexpr float kTeacherCatch = 2.0f;   // units
constexpr float kFollowFrom = 2.0f;     // teachercaught11 chases between these
constexpr float kFollowUpTo = 7.0f;

const eng::AnimParam kWalkX("x");
const eng::AnimParam kWalkY("y");
const eng::AnimParam kTalk("talk");

void set_active(eng::Ref<eng::GameObject>& o, bool on) { o->set_active(on); }
}  // namespace

// The preference is read again only when the global change counter has moved, which makes this
// cheap enough to call every frame while still picking up a new setting.
int action_detail::SavedInt::get() {
  if (const std::uint64_t now = eng::PlayerPrefs::changes(); now != seen_) {
    value_ = eng::PlayerPrefs::current().get_int(key_, fallback_);
    seen_ = now;
  }
  return value_;
}

// --- The route ---------------------------------------------------------------------------

void PatrolRoute::start() {
  agent = get_component<eng::NavMeshAgent>();
  anim = get_component<eng::Animator>();
}

// Makes one leg of the route: pause, choose a point, send the agent. With 3 points and MoveToStart
// set, destPoint runs 0, 1, 2, 0; with it clear, destPoint stays put. The list must not be empty,
// since the wrap divides by its size.
eng::Routine PatrolRoute::GotoNextPoint() {
  co_await eng::wait_seconds(kLegPause);
  const int n = static_cast<int>(points.size());
  const int pick = isRandom ? world().random().range(0, n) : destPoint;
  agent->set_destination(eng::entry(points, pick)->position());
  if (MoveToStart) destPoint = (destPoint + 1) % n;
  // Cleared only after the new destination is set. Clearing it before the pause would let
  // patrol_step() start another routine on each frame spent waiting at the old point.
  go = false;
}

void PatrolRoute::patrol_step() {
  eng::NavMeshAgent& a = *agent;
  // The remaining distance means little while a path is still being computed, so that case is
  // excluded. The go flag marks a leg change already under way.
  if (!a.path_pending() && a.remaining_distance() < kArrived && !go) {
    go = true;
    start_routine(GotoNextPoint());
  }
}

void PatrolRoute::feed_animator() {
  player_detail::feed_walk_blend(*anim, transform(), agent->velocity(), kWalkX, kWalkY);
}

void PatrolRoute::turn_towards(const eng::Vec3& target) {
  eng::Transform& t = transform();
  const eng::Vec3 way = target - t.position();
  // A watcher standing exactly on the target has no direction to turn to and keeps its rotation.
  if (eng::math::length(way) == 0.0f) return;
  // At 15 radians per second, a frame of 0.02 s turns by at most 0.3 radians, about 17 degrees.
  const eng::Vec3 f = eng::math::rotate_towards(t.forward(), way, kTurnRate * delta_time(), 0.0f);
  t.set_rotation(eng::math::look_rotation(f));
}

// --- teachercaught ---------------------------------------------------------------------------

void teachercaught::update() {
  level = selected_level_.get();
  x = level == 4 ? 7 : 5;
  eng::Transform& player = *mplayer;
  const eng::Vec3 me = transform().position(), them = player.position();
  const float d = eng::math::distance(me, them);
  // The dot product is 1 when the player looks straight away from the watcher and -1 when facing
  // it. Above 0.8 means within about 37 degrees of straight away.
  const float c = eng::math::dot(eng::math::normalized(them - me), player.forward());
  // A catch needs the player's back turned and less than 2 units between them. The flag a keeps
  // the failure from being reported again on later frames.
  if (c > kBehind && d < kTeacherCatch && !a) {
    anim->set_trigger(kTalk);
    turn_towards(them);
    GameManager::Instance->onFail();
    set_active(fAILSOUND, false);
    start_routine(StopTime());
    set_active(Sound1, true);
    set_active(sound2, false);
    agent->set_enabled(false);
    a = true;
    return;
  }
  // The chase band runs from 2 units to x, so to 7 at level 4 and to 5 otherwise. The two heights
  // are summed: 1.0 and 1.5 pass, 2.0 and 2.0 do not.
  if (d < static_cast<float>(x) && d > kTeacherCatch && c > kBehind && me.y + them.y < 3.0f) {
    // The chase moves the transform directly in a straight line, not along an agent path.
    transform().set_position(eng::math::move_towards(me, them, kChaseSpeed * delta_time()));
    turn_towards(them);
    if (!a) {
      set_active(Sound1, false);
      set_active(sound2, true);
    }
  } else {
    set_active(Sound1, true);
    set_active(sound2, false);
    patrol_step();
  }
  feed_animator();
}

// Freezes the game four seconds after the catch, so the talk animation has time to play first.
eng::Routine teachercaught::StopTime() {
  co_await eng::wait_seconds(kLegPause);
  world().time().time_scale = 0.0f;
}

// --- teachercaught11 ---------------------------------------------------------------------------

eng::Ref<teachercaught11> teachercaught11::instacce;

void teachercaught11::start() {
  // Game time stands still from here until time_scale is raised again.
  world().time().time_scale = 0.0f;
  instacce = this;
  eng::Log::info("{}", x);
  a = false;
  PatrolRoute::start();
}

void teachercaught11::update() {
  const int chosen = difficulty_.get();
  // The selector lives on the front end; in a level there is none to tell.
  if (selectmode* selector = selectmode::instance.get()) selector->speed = chosen;
  // Settings 2, 3 and 4 give a catch distance of 2, 4 and 5 units; any other value falls back to
  // 2.
  x = chosen == 2 ? 2 : chosen == 3 ? 4 : chosen == 4 ? 5 : 2;
  eng::Transform& player = *mplayer;
  const eng::Vec3 them = player.position();
  const float d = eng::math::distance(transform().position(), them);
  if (d < static_cast<float>(x)) {
    turn_towards(them);
    set_active(failcam, true);
    GameManager::Instance->onFail();
    // This catch has no flag to stop repeats. Moving the player to the respawn point takes them
    // out of reach, so that point must lie farther than x from the watcher.
    player.set_position(playerrespwanposition->position());
    set_active(fAILSOUND, false);
    return;
  }
  // The catch test above has already returned for shorter distances, so with x at 4 the chase
  // really covers 4 to 7 units. Beyond 7 the watcher goes back to its route.
  if (d > kFollowFrom && d < kFollowUpTo) {
    eng::Log::info("follow");
    transform().set_position(eng::math::move_towards(transform().position(), them, kChaseSpeed * delta_time()));
    turn_towards(them);
  } else {
    patrol_step();
  }
  feed_animator();
}

// Undoes the fail screen: the fail camera, sound and popups go off, the HUD returns and the player
// is put at the respawn point again. It is registered as an operation, so it can be called by
// name.
void teachercaught11::onfailresume() {
  set_active(failcam, false);
  set_active(fAILSOUND, false);
  HUD_PopupManager& hud = *HUD_PopupManager::Instance;
  hud.LevelFailPopup->set_active(false);
  hud.PopCanvas->set_enabled(false);
  hud.onShowHUD();
  mplayer->set_position(playerrespwanposition->position());
  set_active(failpopup, false);
}

// --- Fields ---------------------------------------------------------------------------------------

void PatrolRoute::reflect(eng::Reflector<PatrolRoute>& r) {
  r.field<&PatrolRoute::points>("points")
      .field<&PatrolRoute::destPoint>("destPoint")
      .field<&PatrolRoute::agent>("agent")
      .field<&PatrolRoute::MoveToStart>("MoveToStart")
      .field<&PatrolRoute::isRandom>("isRandom")
      .field<&PatrolRoute::anim>("anim")
      .field<&PatrolRoute::go>("go");
}

void teachercaught::reflect(eng::Reflector<teachercaught>& r) {
  r.field<&teachercaught::teacher>("teacher")
      .field<&teachercaught::playe>("playe")
      .field<&teachercaught::mplayer>("mplayer")
      .field<&teachercaught::fAILSOUND>("fAILSOUND")
      .field<&teachercaught::Sound1>("Sound1")
      .field<&teachercaught::sound2>("sound2")
      .field<&teachercaught::a>("a")
      .field<&teachercaught::level>("level")
      .field<&teachercaught::x>("x");
}

void teachercaught11::reflect(eng::Reflector<teachercaught11>& r) {
  r.field<&teachercaught11::teacher>("teacher")
      .field<&teachercaught11::mplayer>("mplayer")
      .field<&teachercaught11::fAILSOUND>("fAILSOUND")
      .field<&teachercaught11::failcam>("failcam")
      .field<&teachercaught11::a>("a")
      .field<&teachercaught11::level>("level")
      .field<&teachercaught11::x>("x")
      .field<&teachercaught11::playerrespwanposition>("playerrespwanposition")
      .field<&teachercaught11::failpopup>("failpopup")
      .op<&teachercaught11::onfailresume>("onfailresume");
}

}  // namespace game
