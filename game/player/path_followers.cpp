/*
 * Moves objects along waypoints or across a navigation mesh. followpath steers its own transform;
 * the others give a NavMeshAgent a destination and leave the walking to it, some of them feeding
 * the agent's velocity to the animator's walk blend each frame. They differ mainly in when the
 * destination is set: once at the start, on a click, every frame, or at random once the last
 * target is near. startNavmesh moves nothing itself but enables walkers when the HUD's start
 * button is clicked.
 */
#include "game/player/path_followers.hpp"

#include "engine/physics/physics.hpp"
#include "engine/render/camera.hpp"
#include "game/action/watchers.hpp"
#include "game/level/game_manager.hpp"
#include "game/level/hud_popup_manager.hpp"
#include "game/player/player_common.hpp"
#include "game/tags.hpp"

namespace game {

using player_detail::input_of;

namespace {
const eng::Tag& waypoint_tag() {
  static const eng::Tag t("Waypoint");
  return t;
}
const eng::AnimParam kWalkX("x");
const eng::AnimParam kWalkY("y");
}  // namespace

// --- followpath --------------------------------------------------------------------------

void followpath::start() { waypointcontainer = world().find_with_tag(waypoint_tag()); }

void followpath::update() {
  speed = boatspeed->value();
  // The component lookup is kept together with the handle it was made from, so pointing
  // waypointcontainer at another object brings a new lookup on the next frame.
  if (!loop_ || loop_from_ != waypointcontainer.handle()) {
    loop_ = &eng::require<waypoincontainer>(waypointcontainer);
    loop_from_ = waypointcontainer.handle();
  }
  waypoincontainer& loop = *loop_;
  const eng::Vec3 w = eng::entry(loop.waypoints, current)->position();
  eng::Transform& t = transform();
  const eng::Vec3 at = t.position();
  // Reaching a point uses up the frame: only the index moves on, wrapping to the first point after
  // the last, so with 4 points 3 is followed by 0.
  if (eng::math::approximately(at, w)) {
    current = (current + 1) % static_cast<int>(loop.waypoints.size());
    return;
  }
  const float dt = delta_time();
  // The step stops at the point rather than passing it, which lets the test above succeed. The
  // turn covers a share of the remaining angle: with rotationspeed 2 and a frame of 0.02 s, 4% of
  // it.
  const eng::Vec3 p = eng::math::move_towards(at, w, speed * dt);
  // Standing on the point already, there is no way to look along.
  if (eng::math::length(w - p) > 0.0f)
    t.set_position_and_rotation(p, eng::math::slerp(t.rotation(), eng::math::look_rotation(w - p), rotationspeed * dt));
  else
    t.set_position(p);
}

// --- NM_MoveToDes ------------------------------------------------------------------------

void NM_MoveToDes::start() {
  agent = get_component<eng::NavMeshAgent>();
  anim = get_component<eng::Animator>();
  // Read once, so a goal that moves later is not followed.
  agent->set_destination(goal->position());
}

void NM_MoveToDes::update() {
  player_detail::feed_walk_blend(*anim, transform(), agent->velocity(), kWalkX, kWalkY);
}

// --- startNavmesh ------------------------------------------------------------------------

void startNavmesh::start() {
  eng::GameObject* managers = world().find_with_tag(game_manager_tag());
  if (!managers) throw eng::MissingReference(&GM, "GameManager");
  GM = &eng::require<GameManager>(*managers);
  // The walkers are expected to be disabled in the scene until this click; startNM() only ever
  // switches them on.
  GM->hudPopupManager->StartOKButton->onClick.add_listener(*this, [this] { startNM(); }, "start button");
}

// Either component may be absent, and if both are there both are enabled.
void startNavmesh::startNM() {
  if (auto* patrol = get_component<NM_Patrol>()) patrol->set_enabled(true);
  if (auto* walker = get_component<NM_MoveToDes>()) walker->set_enabled(true);
}

// --- navmesh ----------------------------------------------------------------------------------

void navmesh::start() {
  _navMeshAgent = get_component<eng::NavMeshAgent>();
  // Copied once; changing speed after the start does not reach the agent.
  _navMeshAgent->speed = speed;
  anim_ = get_component<eng::Animator>();
  SetDestination();
}

void navmesh::update() {
  eng::Animator* a = anim_.get();
  eng::NavMeshAgent* agent = _navMeshAgent.get();
  if (a && agent) player_detail::feed_walk_blend(*a, transform(), agent->velocity(), kWalkX, kWalkY);
}

void navmesh::SetDestination() {
  // Without a desti the agent keeps whatever destination it has.
  if (eng::Transform* d = desti.get()) _navMeshAgent->set_destination(d->position());
}

// --- NavigateToTarget --------------------------------------------------------------------------

eng::Random NavigateToTarget::random;

void NavigateToTarget::awake() {
  agent_ = get_component<eng::NavMeshAgent>();
  // Only the first entry is checked. Switching off here keeps an empty list from reaching the
  // random pick in UpdateDestination().
  if (targets.empty() || !targets[0].get()) set_enabled(false);
}

void NavigateToTarget::start() {
  UpdateDestination();
  // Targets stay where they are when the wanderer's parent moves.
  for (auto& target : targets) target->set_parent(nullptr);
}

void NavigateToTarget::UpdateDestination() {
  // Drawn before the distance test, so a call that returns early still advances the generator,
  // which all wanderers share.
  const int a = random.range(0, static_cast<int>(targets.size()));
  eng::NavMeshAgent& agent = *agent_;
  // Still a unit or more to go: the present target is kept, which makes it harmless to call this
  // every frame.
  if (agent.remaining_distance() >= 1.0f) return;
  eng::Transform& target = *eng::entry(targets, a);
  agent.set_destination(target.position());
  // Faces the target, then adds a quarter turn about the vertical. The agent's own turning is
  // switched off so that it does not undo this.
  if (rotationFix) {
    transform().look_at(target);
    transform().rotate(eng::math::kUp, 90.0f, eng::Space::World);
    agent.updateRotation = false;
  }
}

// Once the first testInterval has passed, the interval is 0. Without a pause, UpdateDestination()
// then runs every frame; with a pause of 2 it runs about every 2 seconds, whether or not the
// target has been reached. The pause only delays the next choice and does not stop the agent.
void NavigateToTarget::update() {
  if (elapsedInterval > testInterval) {
    if (pauseAtDestinationDuration != 0.0f) {
      isPaused = true;
    } else {
      UpdateDestination();
    }
    elapsedInterval = 0.0f;
    testInterval = static_cast<float>(random.range(0, 1));  // always 0
  }
  if (isPaused) {
    pauseElapsed += delta_time();
    if (pauseElapsed > pauseAtDestinationDuration) {
      isPaused = false;
      pauseElapsed = 0.0f;
      UpdateDestination();
    }
  } else {
    elapsedInterval += delta_time();
  }
}

// --- NavMeshCharacter -----------------------------------------------------------------------------

void NavMeshCharacter::awake() {
  _navMeshAgent = get_component<eng::NavMeshAgent>();
  anim_ = get_component<eng::Animator>();
}

void NavMeshCharacter::update() {
  eng::Animator* a = anim_.get();
  eng::NavMeshAgent* agent = _navMeshAgent.get();
  if (a && agent) player_detail::feed_walk_blend(*a, transform(), agent->velocity(), kWalkX, kWalkY);
  eng::Input& input = input_of(*this);
  // The blend above has to run every frame, so this early return comes after it.
  if (!input.pointer_button_down(0)) return;
  eng::Camera* camera = eng::Camera::main(world());
  eng::PhysicsWorld* physics = world().service<eng::PhysicsWorld>();
  if (!camera || !physics) return;
  const eng::Ray ray = camera->screen_point_to_ray(input.pointer_position());
  eng::RaycastHit hit;
  // A ray that hits nothing leaves the agent on its present way.
  if (physics->raycast(ray.origin, ray.direction, hit)) _navMeshAgent->set_destination(hit.point);
}

// --- SampleNavMesh ----------------------------------------------------------------------------------

void SampleNavMesh::start() { Agent = get_component<eng::NavMeshAgent>(); }

// Set anew each frame, so the agent follows a Target that moves, unlike NM_MoveToDes.
void SampleNavMesh::update() { Agent->set_destination(Target->position()); }

// --- Fields ---------------------------------------------------------------------------------------------

void waypoincontainer::reflect(eng::Reflector<waypoincontainer>& r) {
  r.field<&waypoincontainer::waypoints>("waypoints");
}

// speed is registered, but update() overwrites it from the boatspeed slider each frame.
void followpath::reflect(eng::Reflector<followpath>& r) {
  r.field<&followpath::speed>("speed")
      .field<&followpath::rotationspeed>("rotationspeed")
      .field<&followpath::current>("current")
      .field<&followpath::waypointcontainer>("waypointcontainer")
      .field<&followpath::boatspeed>("boatspeed");
}

void NM_MoveToDes::reflect(eng::Reflector<NM_MoveToDes>& r) {
  r.field<&NM_MoveToDes::goal>("goal").field<&NM_MoveToDes::agent>("agent").field<&NM_MoveToDes::anim>("anim");
}

void startNavmesh::reflect(eng::Reflector<startNavmesh>& r) {
  r.field<&startNavmesh::GM>("GM").op<&startNavmesh::startNM>("startNM");
}

void navmesh::reflect(eng::Reflector<navmesh>& r) {
  r.field<&navmesh::desti>("desti")
      .field<&navmesh::_navMeshAgent>("_navMeshAgent")
      .field<&navmesh::speed>("speed")
      .op<&navmesh::SetDestination>("SetDestination");
}

void NavigateToTarget::reflect(eng::Reflector<NavigateToTarget>& r) {
  r.field<&NavigateToTarget::targets>("targets")
      .field<&NavigateToTarget::testInterval>("testInterval")
      .field<&NavigateToTarget::elapsedInterval>("elapsedInterval")
      .field<&NavigateToTarget::rotationFix>("rotationFix")
      .field<&NavigateToTarget::pauseAtDestinationDuration>("pauseAtDestinationDuration")
      .field<&NavigateToTarget::isPaused>("isPaused")
      .field<&NavigateToTarget::pauseElapsed>("pauseElapsed");
}

void NavMeshCharacter::reflect(eng::Reflector<NavMeshCharacter>& r) {
  r.field<&NavMeshCharacter::_navMeshAgent>("_navMeshAgent");
}

void SampleNavMesh::reflect(eng::Reflector<SampleNavMesh>& r) {
  r.field<&SampleNavMesh::Target>("Target").field<&SampleNavMesh::Agent>("Agent");
}

}  // namespace game
