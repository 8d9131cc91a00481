#include "apps/mission/autoplay_freeplay.hpp"

#include "apps/mission/autoplay_screen.hpp"
#include "engine/core/log.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/events.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/widgets.hpp"
#include "game/action/car_chase.hpp"
#include "game/action/fight.hpp"
#include "game/checkpoints/companions.hpp"
#include "game/frontend/freeplay.hpp"
#include "game/player/on_foot.hpp"
#include "game/player/vehicle.hpp"

#include <algorithm>
#include <cmath>

namespace mission {

namespace {

using screen::drawn;
using screen::flat;
using screen::label_of;
using screen::pressable;
using screen::visible;

constexpr float kReach = 100.0f;  // the stick's full deflection, pixels
constexpr float kFullLock = 35.0f * eng::math::kDeg2Rad;
// The escape: rings of this radius round the middle of the yard.
constexpr float kRing = 14.0f;
// The trap fight: where to stand, metres beyond the trap on the thug's line,
// and close enough to that spot.
constexpr float kBeyondTrap = 3.5f;
constexpr float kStandWithin = 0.6f;
// Ramming: after a ram that moved the bar, or this long closer than this
// (centre to centre) without one, the car backs off until the car to stop
// is this far again, or this long; the brake is held for the first part of
// it, then the car reverses.
constexpr float kRammed = 5.2f;
constexpr double kCloseSeconds = 1.5;
constexpr float kCharge = 10.0f;
constexpr double kBackOffSeconds = 2.5;
constexpr double kBrakeSeconds = 0.6;

eng::Vec3 unit(eng::Vec3 v) {
  const float len = eng::math::length(v);
  return len > 1e-4f ? v / len : eng::Vec3(0.0f);
}

// The on-screen controls of an activity, in creation order.
template <typename T>
std::vector<eng::GameObject*> under(eng::World& world, const eng::GameObject& root) {
  std::vector<eng::GameObject*> out;
  for (eng::GameObject* o : world.objects()) {
    if (o->destroying() || !o->get_component<T>()) continue;
    for (const eng::Transform* t = &o->transform(); t; t = t->parent())
      if (&t->game_object() == &root) {
        out.push_back(o);
        break;
      }
  }
  return out;
}

eng::GameObject* parent_of(const eng::GameObject& o) {
  return o.transform().parent() ? &o.transform().parent()->game_object() : nullptr;
}

}  // namespace

void FreePlayPlayer::scene_loaded(eng::World& world) {
  stations_.clear();
  cameras_.clear();
  stick_ = nullptr;
  stick_seen_ = false;
  events_ = world.service<eng::ui::EventSystem>();
  // Only the free-play map's stations: a level's chases and walkers have their own ways.
  if (!world.find_object_of_type<game::FreePlayMap>()) return;
  const eng::Tag player_tag("Player");
  const eng::Tag vehicle_tag("PlayerVehicle");
  const eng::Tag criminal_tag("criminal");
  // The figure or car tagged `tag` in the activity.
  auto tagged = [&world](const eng::GameObject& root, const eng::Tag& tag) -> eng::GameObject* {
    for (eng::GameObject* o : world.objects())
      if (!o->destroying() && o->compare_tag(tag) && parent_of(*o) == &root) return o;
    return nullptr;
  };
  auto start_buttons = [&world](Station& s) {
    for (eng::GameObject* b : under<eng::ui::Button>(world, *s.root)) s.buttons.emplace_back(b);
  };
  // Creation order, the same every run.
  for (eng::GameObject* o : world.objects()) {
    if (o->destroying()) continue;
    if (auto* cam = o->get_component<eng::Camera>()) cameras_.emplace_back(cam);
    if (!stick_ && o->name == "Joystick") stick_ = o;
    eng::GameObject* root = parent_of(*o);
    if (!root) continue;
    auto station = [root](Kind kind, eng::GameObject* me, eng::GameObject* goal, eng::GameObject* other) {
      Station made;
      made.kind = kind;
      made.root = root;
      made.me = me;
      made.goal = goal;
      made.other = other;
      return made;
    };
    Station s = station(Kind::Walker, o, nullptr, nullptr);
    if (o->get_component<game::RollerBladeScript>()) s.kind = Kind::Skater;
    else if (o->get_component<game::Player>()) s.kind = Kind::Walker;
    else if (o->get_component<game::CharacterMove>()) s.kind = Kind::SideStepper;
    else if (o->get_component<game::CharacterSimpleMove>()) s.kind = Kind::KeyWalker;
    else if (o->get_component<game::catchplayer>()) {
      s = station(Kind::Escape, tagged(*root, player_tag), o, nullptr);
    } else if (auto* k = o->get_component<game::kneehurt>()) {
      s = station(Kind::Trap, tagged(*root, player_tag), k->trap.get(), k->aiplayer.get());
    } else if (auto* h = o->get_component<game::carchasehealth>()) {
      s = station(Kind::Smash, tagged(*root, player_tag), o, h->attackbtn.get());
    } else if (auto* c = o->get_component<game::collisionchase>()) {
      s = station(Kind::Ram, o, tagged(*root, criminal_tag), c->slid ? &c->slid->game_object() : nullptr);
      s.slider = c->slid;
    } else if (auto* bar = o->get_component<game::chasecarforenemy>()) {
      s = station(Kind::Ram, tagged(*root, vehicle_tag), o, bar->chasecarsystem.get());
      s.fill = bar->Mask;
    } else {
      continue;
    }
    if (!s.me) continue;
    start_buttons(s);
    if (s.kind <= Kind::KeyWalker) {
      for (eng::GameObject* g : under<game::goalcompl>(world, *root)) s.goal = g;
      if (!s.goal || s.goal.get() == o) continue;
      for (eng::GameObject* arrow : under<eng::ui::EventTrigger>(world, *root)) {
        if (label_of(*arrow) == ">") s.right = arrow;
        if (label_of(*arrow) == "<") s.left = arrow;
      }
    } else if (s.kind == Kind::Ram) {
      for (eng::GameObject* p : under<game::VehiclePedal>(world, *root)) s.pedal = p;
    }
    if (!s.goal) continue;
    stations_.push_back(std::move(s));
  }
}

const FreePlayPlayer::Station* FreePlayPlayer::on_screen() const {
  return const_cast<FreePlayPlayer*>(this)->on_screen();
}

FreePlayPlayer::Station* FreePlayPlayer::on_screen() {
  for (Station& s : stations_)
    if (visible(s.root.get()) && visible(s.me.get())) return &s;
  return nullptr;
}

bool FreePlayPlayer::playing() const { return on_screen() != nullptr; }

// The view on screen: the camera drawn last.
const eng::Camera* FreePlayPlayer::camera() const {
  return screen::drawn_camera(cameras_);
}

bool FreePlayPlayer::on_top(const eng::GameObject& o) const {
  if (!events_) return true;
  const auto* rect = o.get_component<eng::ui::RectTransform>();
  if (!rect) return false;
  const eng::GameObject* hit = events_->raycast(rect->screen_rect().center());
  for (const eng::Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
    if (&t->game_object() == &o) return true;
  return false;
}

// The stick's rest centre, taken before the finger first moved its knob.
eng::Vec2 FreePlayPlayer::stick_centre() {
  if (!stick_seen_) {
    stick_rest_ = stick_->get_component<eng::ui::RectTransform>()->screen_rect().center();
    stick_seen_ = true;
  }
  return stick_rest_;
}

FingerPlan FreePlayPlayer::tap(const eng::GameObject& o) const {
  return {FingerPlan::Kind::Tap, o.get_component<eng::ui::RectTransform>()->screen_rect().center(), {}};
}

// The stick pushed fully towards `to`, as the view shows it: up is the
// camera's forward on the ground, right its right.
FingerPlan FreePlayPlayer::stick_towards(const eng::Vec3& from, const eng::Vec3& to) {
  if (!pressable(stick_.get())) return {};
  const eng::Camera* cam = camera();
  eng::Vec3 forward = unit(flat(cam ? cam->transform().forward() : eng::math::kForward));
  if (eng::math::length(forward) < 0.5f) forward = eng::math::kForward;
  const eng::Vec3 right = eng::math::cross(eng::math::kUp, forward);
  const eng::Vec3 way = flat(to - from);
  eng::Vec2 push{eng::math::dot(way, right), eng::math::dot(way, forward)};
  const float len = std::sqrt(push.x * push.x + push.y * push.y);
  if (len < 1e-4f) return {};
  push = push / len * kReach;
  const eng::Vec2 centre = stick_centre();
  return {FingerPlan::Kind::Hold, centre, eng::Vec2(std::round(push.x), std::round(push.y))};
}

FreePlayPlan FreePlayPlayer::plan(eng::World& world) {
  Station* shown = on_screen();
  if (!shown) return {};
  Station& s = *shown;
  // The intro's start button first.
  for (const eng::Ref<eng::GameObject>& b : s.buttons)
    if (pressable(b.get()) && on_top(*b)) return {tap(*b), eng::Key::None};
  const eng::Vec3 me = s.me->transform().position();
  switch (s.kind) {
    case Kind::Skater:
    case Kind::Walker:
    case Kind::SideStepper: return {walker(s), eng::Key::None};
    case Kind::KeyWalker:
      // The garden walker goes by the arrow keys, as its intro says.
      if (!visible(s.goal.get()) || std::any_of(s.buttons.begin(), s.buttons.end(), [](const auto& b) { return drawn(b.get()); }))
        return {};
      return {{}, eng::Key::Up};
    case Kind::Escape: return {escape(s), eng::Key::None};
    case Kind::Trap: {
      const eng::GameObject* thug = s.other.get();
      if (!visible(thug) || !visible(s.goal.get())) return {};
      const eng::Vec3 trap = s.goal->transform().position();
      const eng::Vec3 spot = trap + unit(flat(trap - thug->transform().position())) * kBeyondTrap;
      if (eng::math::length(flat(spot - me)) < kStandWithin) return {};
      return {stick_towards(me, spot), eng::Key::None};
    }
    case Kind::Smash: {
      if (!s.other) return {};
      if (pressable(s.other.get())) return {on_top(*s.other) ? tap(*s.other) : FingerPlan{}, eng::Key::None};
      if (drawn(parent_of(*s.other))) return {};  // the smash is under way: the button comes back
      return {stick_towards(me, s.goal->transform().position()), eng::Key::None};
    }
    case Kind::Ram: return {ram(world, s), eng::Key::None};
  }
  return {};
}

// Skaters and walkers: the stick up, turned towards the flag; the
// side-stepper holds the arrow on the flag's side.
FingerPlan FreePlayPlayer::walker(Station& s) {
  const eng::Vec3 me = s.me->transform().position();
  const eng::Vec3 flag = s.goal->transform().position();
  if (s.kind == Kind::SideStepper) {
    const float across = eng::math::dot(flat(flag - me), s.me->transform().right());
    eng::GameObject* arrow = (across >= 0.0f ? s.right : s.left).get();
    if (!pressable(arrow)) return {};
    return {FingerPlan::Kind::Hold, arrow->get_component<eng::ui::RectTransform>()->screen_rect().center(), {}};
  }
  if (!pressable(stick_.get())) return {};
  const eng::Vec2 centre = stick_centre();
  const eng::Vec3 way = flat(flag - me);
  if (s.kind == Kind::Skater) {
    // The skater rolls along its own forward and turns with the stick's x.
    const eng::Vec3 forward = unit(flat(s.me->transform().forward()));
    const eng::Vec3 right = eng::math::cross(eng::math::kUp, forward);
    const float angle = std::atan2(eng::math::dot(way, right), eng::math::dot(way, forward));
    const float steer = eng::math::clamp(angle / kFullLock, -1.0f, 1.0f);
    return {FingerPlan::Kind::Hold, centre, eng::Vec2(std::round(steer * kReach * 0.3f), kReach)};
  }
  // The yard walker goes along the world's axes: up is ahead, sideways only while going ahead.
  const float side = eng::math::clamp(way.x, -1.0f, 1.0f);
  return {FingerPlan::Kind::Hold, centre, eng::Vec2(std::round(side * kReach), kReach)};
}

// Rings round the middle of the yard, the way that leads away from the chaser.
FingerPlan FreePlayPlayer::escape(Station& s) {
  const eng::GameObject* chaser = s.goal.get();
  if (!visible(chaser)) return {};
  const eng::Vec3 me = s.me->transform().position();
  const eng::Vec3 middle = s.root->transform().position();
  const eng::Vec3 out = flat(me - middle);
  const float radius = eng::math::length(out);
  const eng::Vec3 away = unit(flat(me - chaser->transform().position()));
  eng::Vec3 along = radius > 0.5f ? eng::math::cross(eng::math::kUp, out / radius) : away;
  if (eng::math::dot(along, away) < 0.0f) along = along * -1.0f;
  const eng::Vec3 inward = radius > 0.5f ? out / radius * -1.0f : eng::Vec3(0.0f);
  const eng::Vec3 way = along + away * 0.6f + inward * eng::math::clamp((radius - kRing) / 4.0f, -1.0f, 1.0f);
  return stick_towards(me, me + way);
}

// At the car to stop, and off again after each ram so that the next one counts.
FingerPlan FreePlayPlayer::ram(eng::World& world, Station& s) {
  const eng::GameObject* target = s.goal.get();
  if (!visible(target) || (s.other && !drawn(s.other.get()))) return {};
  const double now = world.time().time;
  const eng::GameObject& car = *s.me;
  const eng::Vec3 to = flat(target->transform().position() - car.transform().position());
  const float distance = eng::math::length(to);
  // A ram that counted moves the bar on screen: then back off for the next one.
  // Close for a while with the bar standing still, back off too.
  const float bar = s.slider ? s.slider->value() : s.fill ? s.fill->fill_amount() : 0.0f;
  const bool counted = bar != s.bar_seen;
  s.bar_seen = bar;
  if (s.backing || distance >= kRammed) s.close_since = -1.0;
  else if (s.close_since < 0.0) s.close_since = now;
  if (!s.backing && (counted || (s.close_since >= 0.0 && now - s.close_since > kCloseSeconds))) {
    s.backing = true;
    s.backing_since = now;
  } else if (s.backing && (distance > kCharge || now - s.backing_since > kBackOffSeconds)) {
    s.backing = false;
  }
  if (!pressable(stick_.get())) return {};
  const eng::Vec2 centre = stick_centre();
  if (s.backing) {
    if (now - s.backing_since < kBrakeSeconds && pressable(s.pedal.get()))
      return {FingerPlan::Kind::Hold, s.pedal->get_component<eng::ui::RectTransform>()->screen_rect().center(), {}};
    return {FingerPlan::Kind::Hold, centre, eng::Vec2(0.0f, -kReach)};
  }
  const eng::Vec3 forward = unit(flat(car.transform().forward()));
  const eng::Vec3 right = eng::math::cross(eng::math::kUp, forward);
  const float angle = std::atan2(eng::math::dot(to, right), eng::math::dot(to, forward));
  const float steer = eng::math::clamp(angle / kFullLock, -1.0f, 1.0f);
  // Less throttle the further round the car must turn (a slower car turns
  // tighter), down to a third side on and beyond.
  const float throttle = eng::math::clamp(std::cos(angle) * 1.5f - 0.3f, 0.35f, 1.0f);
  return {FingerPlan::Kind::Hold, centre, eng::Vec2(std::round(steer * kReach), std::round(throttle * kReach))};
}

}  // namespace mission
