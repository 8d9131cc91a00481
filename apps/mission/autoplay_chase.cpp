// The autoplay's play of the chase levels: the fight button while the thug is
// close, the car steered at the fleeing car as drawn and backed off after each
// ram so that the next one counts, the yard door hit until it gives, and the
// fire engine's cannon worked through its buttons (into cannon mode, a turn
// either way, aim, fire).
#include "apps/mission/autoplay.hpp"
#include "apps/mission/autoplay_screen.hpp"

#include "engine/core/log.hpp"
#include "engine/ui/layout.hpp"

#include <cmath>

namespace mission {

namespace {

// Within this distance of the thug (metres on the ground) the fight button is
// pressed, every few frames.
constexpr float kFightWithin = 3.0f;
constexpr std::uint64_t kFightEvery = 20;
constexpr std::uint64_t kHitEvery = 6;
// Ramming: closer than this the cars touch (centre to centre); backing off
// lasts until the fleeing car is this far again, or this long.
constexpr float kRammed = 5.2f;
constexpr float kCharge = 11.0f;
constexpr double kBackOffSeconds = 2.5;
constexpr float kReach = 100.0f;  // the stick's full deflection, pixels
constexpr float kFullLock = 35.0f * eng::math::kDeg2Rad;
// The cannon button is pressed once the car has been braking this long.
constexpr double kSettleSeconds = 2.0;

using screen::flat;
using screen::visible;

}  // namespace

void Autoplay::chase_loaded(eng::World& world) {
  chase_ = {};
  struct Named {
    const char* name;
    Control Chase::*control;
  };
  const Named named[] = {{"FightButton", &Chase::fight}, {"YardHitButton", &Chase::hit}, {"CannonButton", &Chase::cannon}, {"LeftButton", &Chase::left},
                         {"RightButton", &Chase::right}, {"AimButton", &Chase::aim},       {"FireButton", &Chase::fire},
                         {"ChaseBarPanel", &Chase::bar}};
  for (eng::GameObject* o : world.objects()) {
    if (o->destroying()) continue;
    for (const Named& n : named) {
      Control& c = chase_.*n.control;
      if (!c.object && o->name == n.name) resolve(c, *o);
    }
    if (!chase_.thug && o->name == "Thug") chase_.thug = o;
    if (!chase_.getaway && o->name == "GetawayCar") chase_.getaway = o;
  }
}

Autoplay::Control* Autoplay::chase_button(eng::World& world) {
  const std::uint64_t frame = world.time().frame_count;
  const double now = world.time().time;
  auto due = [&](Control& c, std::uint64_t every, int most) -> Control* {
    if (!tappable(c)) return nullptr;
    if (c.taps >= most) return nullptr;
    if (c.taps > 0 && frame - c.last_tap < every) return nullptr;
    if (!hits(c, c.rect->screen_rect().center())) return nullptr;
    return &c;
  };
  for (Control* c : {&chase_.fight, &chase_.hit, &chase_.cannon, &chase_.left, &chase_.right, &chase_.aim, &chase_.fire})
    if (!shown(*c)) c->taps = 0;

  // The fight: punch while the thug is at arm's length.
  if (const eng::GameObject* me = player(); me && visible(chase_.thug.get())) {
    const float d = eng::math::length(flat(chase_.thug->transform().position() - me->transform().position()));
    if (d < kFightWithin)
      if (Control* c = due(chase_.fight, kFightEvery, 1 << 30)) return c;
  }

  // The stuck yard door: hit it every few frames until it gives.
  if (Control* c = due(chase_.hit, kHitEvery, 1 << 30)) return c;

  // The cannon: into cannon mode once the engine stands, a turn left and one
  // right, aim, fire once.
  if (shown(chase_.cannon)) {
    if (chase_.cannon_since < 0.0) chase_.cannon_since = now;
    if (now - chase_.cannon_since >= kSettleSeconds)
      if (Control* c = due(chase_.cannon, 30, 3)) return c;
  } else {
    chase_.cannon_since = -1.0;
  }
  if (Control* c = due(chase_.left, 30, 1)) return c;
  if (chase_.left.taps > 0)
    if (Control* c = due(chase_.right, 30, 1)) return c;
  if (chase_.right.taps > 0)
    if (Control* c = due(chase_.aim, 30, 1)) return c;
  if (Control* c = due(chase_.fire, 30, 1)) return c;
  return nullptr;
}

bool Autoplay::chase_drive(eng::World& world, eng::GameObject& car, Move& move) {
  const eng::GameObject* target = chase_.getaway.get();
  if (!shown(chase_.bar) || !visible(target)) {
    chase_.backing = false;
    return false;
  }
  const double now = world.time().time;
  const eng::Vec3 at = car.transform().position();
  const eng::Vec3 to = flat(target->transform().position() - at);
  const float distance = eng::math::length(to);
  if (!chase_.backing && distance < kRammed) {
    chase_.backing = true;
    chase_.backing_since = now;
  } else if (chase_.backing && (distance > kCharge || now - chase_.backing_since > kBackOffSeconds)) {
    chase_.backing = false;
  }
  if (chase_.backing) {
    move = {Hold::Pedal, BrakePedal, {}};
    return true;
  }
  eng::Vec3 forward = flat(car.transform().forward());
  forward = eng::math::length(forward) > 1e-4f ? forward / eng::math::length(forward) : eng::math::kForward;
  const eng::Vec3 right = eng::math::cross(eng::math::kUp, forward);
  const float angle = std::atan2(eng::math::dot(to, right), eng::math::dot(to, forward));
  const float steer = eng::math::clamp(angle / kFullLock, -1.0f, 1.0f);
  move = {Hold::Stick, VehicleStick, eng::Vec2(std::round(steer * kReach), kReach)};
  return true;
}

}  // namespace mission
