/*
 * Drives two kinds of pursuer, one through its controls and one directly. ChaseDriver leaves its
 * car's transform alone: it measures how far the next waypoint lies off the nose and writes
 * throttle and steering axes, which it registers under the drive's own axis names. StraightWalker
 * turns its own object and moves it, through a navigation agent if there is one and by setting the
 * position if not. Both look up what they need in start(), and their update() does nothing while a
 * needed piece is absent.
 */
#include "game/action/chase_movers.hpp"

#include "engine/core/math.hpp"
#include "game/action/fight.hpp"
#include "game/player/player_common.hpp"
#include "game/player/vehicle.hpp"
#include "game/tags.hpp"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

const eng::AnimParam kWalkX("x");
const eng::AnimParam kWalkY("y");
const eng::AnimParam kFlinch("flinch");

// Signed angle in degrees from `from` to `to` about +y, on the ground plane
// (positive: `to` lies to the right, as a positive steering axis turns).
float heading_to(const eng::Vec3& from, const eng::Vec3& to) {
  // With x first, atan2 measures from +z towards +x, which makes right positive. From (0,0,1) to
  // (1,0,0) gives 90. Headings of 170 and -170 differ by -340, which the loops below wrap to 20,
  // the short way round.
  const float a = std::atan2(from.x, from.z);
  const float b = std::atan2(to.x, to.z);
  float d = (b - a) * 57.29578f;
  while (d > 180.0f) d -= 360.0f;
  while (d < -180.0f) d += 360.0f;
  return d;
}

}  // namespace

// --- ChaseDriver -------------------------------------------------------------------------------

void ChaseDriver::start() {
  drive_ = vehicle.get() ? vehicle.get() : game_object().get_component<VehicleController>();
  eng::Input* input = world().service<eng::Input>();
  // Leaving here keeps the axis ids unregistered; update() checks for that before it writes.
  if (!drive_ || !input) return;
  eng::TouchControls& tc = input->controls();
  throttle_ = tc.register_axis(drive_->throttleAxis);
  steer_ = tc.register_axis(drive_->steerAxis);
  // Nobody presses its brake; registered, it reads as released without a warning.
  if (!tc.button_registered(drive_->brakeButton)) tc.register_button(drive_->brakeButton);
}

void ChaseDriver::update() {
  eng::Input* input = world().service<eng::Input>();
  if (!drive_ || !input || waypoints.empty() || !throttle_.valid()) return;
  const eng::Vec3 here = transform().position();
  const int count = static_cast<int>(waypoints.size());
  eng::Transform* goal = waypoints[static_cast<std::size_t>(next_ % count)].get();
  if (!goal) return;
  eng::Vec3 to = goal->position() - here;
  to.y = 0.0f;
  // Arrival is judged on the ground plane, since height was dropped above. This update writes no
  // axes; steering for the new waypoint begins with the next one.
  if (glm::length(to) < reach) {
    next_ = (next_ + 1) % count;
    return;
  }
  const float off = heading_to(transform().forward(), to);
  eng::TouchControls& tc = input->controls();
  tc.set_axis(throttle_, throttle);
  // Steering grows in proportion to the error: at a fullLockAngle of 30, 15 degrees off gives half
  // lock, and 90 degrees gives 3, clamped to 1.
  tc.set_axis(steer_, std::clamp(off / fullLockAngle, -1.0f, 1.0f));
}

void ChaseDriver::reflect(eng::Reflector<ChaseDriver>& r) {
  r.field<&ChaseDriver::vehicle>("vehicle")
      .field<&ChaseDriver::waypoints>("waypoints")
      .field<&ChaseDriver::throttle>("throttle")
      .field<&ChaseDriver::reach>("reach")
      .field<&ChaseDriver::fullLockAngle>("fullLockAngle");
}

// --- StraightWalker ----------------------------------------------------------------------------

void StraightWalker::start() {
  agent_ = get_component<eng::NavMeshAgent>();
  anim_ = get_component<eng::Animator>();
  // The agent gets its speed once, here. A later change to `speed` reaches only the movement
  // without an agent.
  if (eng::NavMeshAgent* a = agent_.get()) a->speed = speed;
  if (target.get()) return;
  if (eng::GameObject* p = world().find_with_tag(player_tag())) target = &p->transform();
}

void StraightWalker::update() {
  eng::Transform* goal = target.get();
  if (!goal) return;
  eng::Transform& t = transform();
  const eng::Vec3 here = t.position();
  eng::Vec3 to = goal->position() - here;
  to.y = 0.0f;
  const float distance = glm::length(to);
  eng::NavMeshAgent* agent = agent_.get();
  // The lower limit guards the division by `distance` below. Dropping the path stops the agent
  // from walking on to its last destination.
  if (distance > sight || distance < 1e-4f) {
    if (agent && agent->has_path()) agent->reset_path();
    walk_blend(agent ? agent->velocity() : eng::Vec3(0.0f));
    return;
  }
  const eng::Vec3 dir = to / distance;
  t.set_rotation(eng::math::euler(0.0f, std::atan2(dir.x, dir.z) * 57.29578f, 0.0f));
  // In to `reach`, back out to `reach + recoil`, and in again (a hundredth of
  // a metre's slack so that the turn comes however the steps fall).
  const float out = reach + recoil;
  // Between the two limits `backing_` keeps its value, which is what makes the walker swing. With
  // reach 1 and recoil 1 it turns back at 1.01 m and comes in again at 1.99 m.
  if (!backing_ && distance <= reach + 0.01f) backing_ = true;
  else if (backing_ && distance >= out - 0.01f) backing_ = false;
  if (agent) {
    // The agent walks there itself: to arm's length, or back out.
    agent->set_destination(goal->position() - dir * (backing_ ? out + 0.05f : reach - 0.05f));
    walk_blend(agent->velocity());
    return;
  }
  const float dt = delta_time();
  // The step is cut to the distance left before the turn, so a long frame cannot overshoot: 1.02 m
  // away with reach 1, it moves at most 0.02 m.
  const float step = std::min(speed * dt, backing_ ? out - distance : distance - reach);
  if (step <= 0.0f || dt <= 0.0f) {
    walk_blend(eng::Vec3(0.0f));
    return;
  }
  t.set_position(here + dir * (backing_ ? -step : step));
  // The blend gets the speed really moved, after the cut, pointing away from the target while
  // backing. The test above keeps `dt` from being zero here.
  walk_blend(dir * ((backing_ ? -step : step) / dt));
}

void StraightWalker::on_trigger_enter(eng::Collider& other) {
  eng::Animator* a = anim_.get();
  if (a && fight::is_blow(other.game_object())) a->set_trigger(kFlinch);
}

void StraightWalker::walk_blend(const eng::Vec3& velocity) {
  if (eng::Animator* a = anim_.get()) player_detail::feed_walk_blend(*a, transform(), velocity, kWalkX, kWalkY);
}

void StraightWalker::reflect(eng::Reflector<StraightWalker>& r) {
  r.field<&StraightWalker::target>("target")
      .field<&StraightWalker::speed>("speed")
      .field<&StraightWalker::reach>("reach")
      .field<&StraightWalker::recoil>("recoil")
      .field<&StraightWalker::sight>("sight");
}

}  // namespace game
