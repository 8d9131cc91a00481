#include "apps/mission/autoplay.hpp"

#include "apps/mission/autoplay_activity.hpp"
#include "apps/mission/autoplay_screen.hpp"

#include "engine/physics/physics.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/events.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/widgets.hpp"
#include "game/checkpoints/checkpoint_system.hpp"
#include "game/level/level_manager.hpp"
#include "game/player/vehicle.hpp"

#include <algorithm>
#include <cmath>

namespace mission {

namespace {

// The HUD names every level scene uses, in the order of `Autoplay::Name`.
constexpr std::array<const char*, 17> kNames = {
    "StartOKButton", "CutSceneSkip", "LevelUpPopup", "LevelFailPopup", "LevelBarrelFail",
    "ActionButton",  "ContinueButton", "ExitButton", "DoorButton", "KeyPickButton", "HitButton",
    "SitInCar",      "GetOutOfCar",  "Joystick",     "VehicleStick", "BrakePedal",
    "ResultPanel",
};

constexpr int kFinger = 0;
// Frames before a button still shown is tapped again; the crowbar door's
// smash button is tapped every few frames until it goes.
constexpr std::uint64_t kRetapFrames = 30;
constexpr std::uint64_t kHitFrames = 6;
// Taps of a button that stays shown before giving up on it until it goes
// and comes back (a skip button with nothing to skip); the smash button is
// tapped for as long as it is there.
constexpr int kMaxTaps = 3;
// The full deflection of a stick, pixels from its centre (the HUD sticks'
// movement range).
constexpr float kStickReach = 100.0f;
// Walking: close enough to a solid target (the car), or to one without a volume.
constexpr float kNearSolid = 1.0f;
constexpr float kNearPoint = 0.5f;
// Seconds stood in a checkpoint with nothing happening before it counts as
// done (the last checkpoint of a chain stays up after its action).
constexpr double kSpentAfter = 1.0;
// Driving: the car's speed is measured over this long; the deceleration the
// approach plans with (less than the brake does, so it stops short rather
// than past), metres short of the target's centre to aim at, a speed that
// counts as standing, the distance from which the throttle eases off and
// the least throttle, the steering angle of a full lock, and how far back
// a target may be reversed to.
constexpr double kSpeedSeconds = 0.4;
constexpr float kPlanDeceleration = 8.0f;
constexpr float kBrakeMargin = 0.5f;
constexpr float kStopped = 0.3f;
constexpr float kEaseWithin = 15.0f;
constexpr float kCreep = 0.25f;
constexpr float kFullLock = 35.0f * eng::math::kDeg2Rad;
constexpr float kReverseWithin = 8.0f;

using screen::flat;
using screen::visible;

eng::Vec3 box_centre(const eng::Transform& t, const eng::BoxCollider* box) {
  return box ? t.transform_point(box->center) : t.position();
}

// How far `p` is from the box on the ground (0 inside), in metres.
float ground_distance(const eng::Transform& t, const eng::BoxCollider* box, const eng::Vec3& p) {
  if (!box) return eng::math::length(flat(p - t.position()));
  const eng::Vec3 local = t.inverse_transform_point(p) - box->center.get();
  const eng::Vec3 half = box->size.get() * 0.5f;
  const eng::Vec3 out{std::max(0.0f, std::abs(local.x) - half.x), 0.0f, std::max(0.0f, std::abs(local.z) - half.z)};
  return eng::math::length(t.transform_vector(out));
}

}  // namespace

// --- The finger's input source ---------------------------------------------------------------

void AutoplayInput::write(const eng::InputEvent& event) {
  if (count_ < pending_.size()) pending_[count_++] = event;
}

void AutoplayInput::poll(const eng::InputFrame&, eng::InputSink& out) {
  for (std::size_t i = 0; i < count_; ++i) out.push(pending_[i]);
  count_ = 0;
}

// --- Setup -----------------------------------------------------------------------------------------

Autoplay::Autoplay(eng::Input& input) : input_(input), checkpoint_tag_("CP") {
  source_ = &input_.add_source<AutoplayInput>();
  activities_ = {make_gym_player(), make_camp_player(), make_dance_player(), make_story_player(), make_smash_player()};
}

Autoplay::~Autoplay() { input_.remove_source(*source_); }

void Autoplay::scene_loaded(eng::World& world) {
  static_assert(kNames.size() == kNameCount, "one name for each control");
  // The finger of the previous scene is gone with it; a new scene starts untouched.
  if (hold_ != Hold::None) lift();
  hold_key(eng::Key::None);
  resolved_ = false;
  finished_ = false;
  controls_ = {};
  checkpoints_.clear();
  bays_.clear();
  cameras_.clear();
  players_.clear();
  vehicles_.clear();
  inside_ = nullptr;
  spent_ = nullptr;
  heading_ = nullptr;
  car_seen_ = nullptr;
  car_speed_ = 0.0f;
  events_ = world.service<eng::ui::EventSystem>();
  for (auto& activity : activities_) activity->scene_loaded(world);

  const eng::Tag player_tag("Player");
  const eng::Tag vehicle_tag("PlayerVehicle");
  // Creation order, the same every run.
  for (eng::GameObject* o : world.objects()) {
    if (o->destroying()) continue;
    for (std::size_t n = 0; n < kNames.size(); ++n) {
      Control& c = controls_[n];
      if (!c.object && o->name == kNames[n]) resolve(c, *o);
    }
    if (o->compare_tag(player_tag) && o->get_component<eng::Collider>())
      players_.push_back({o, o->get_component<eng::BoxCollider>()});
    if (o->compare_tag(vehicle_tag)) vehicles_.push_back({o, o->get_component<eng::BoxCollider>()});
    if (auto* cp = o->get_component<game::CheckPointSystem>())
      checkpoints_.push_back({cp, o->get_component<eng::BoxCollider>()});
    if (auto* b = o->get_component<game::parkingsystem>()) bays_.push_back({b, o->get_component<eng::BoxCollider>()});
    if (auto* cam = o->get_component<eng::Camera>()) cameras_.emplace_back(cam);
  }
  chase_loaded(world);
  // A level scene has its stick and its outcome popups, the free-play map its
  // stick and its result line; anything else is left alone.
  resolved_ = controls_[Stick].object && (controls_[LevelUp].object || controls_[Result].object);
  stations_.scene_loaded(world);
  school_.scene_loaded(world);
  surf_.scene_loaded(world);
  horror_.scene_loaded(world);
  start_seen_ = false;
  skate_.scene_loaded(world);
  freeplay_.scene_loaded(world);
}

void Autoplay::resolve(Control& c, eng::GameObject& o) {
  c.object = &o;
  c.rect = o.get_component<eng::ui::RectTransform>();
  c.selectable = o.get_component<eng::ui::Selectable>();
  std::size_t k = 0;
  for (eng::Transform* t = &o.transform(); t && k < c.canvases.size(); t = t->parent())
    if (auto* canvas = t->game_object().get_component<eng::ui::Canvas>()) c.canvases[k++] = canvas;
}

// --- Looking ---------------------------------------------------------------------------------------

bool Autoplay::shown(const Control& c) const {
  if (!visible(c.object.get())) return false;
  for (const eng::Ref<eng::ui::Canvas>& canvas : c.canvases)
    if (eng::ui::Canvas* cv = canvas.get(); cv && !cv->enabled()) return false;
  return true;
}

bool Autoplay::tappable(const Control& c) const {
  if (!shown(c) || !c.rect) return false;
  const eng::ui::Selectable* s = c.selectable.get();
  return !s || s->is_interactable();
}

// Whether a finger at `at` lands on the control (nothing drawn over it).
bool Autoplay::hits(const Control& c, eng::Vec2 at) const {
  if (!events_) return true;
  const eng::GameObject* hit = events_->raycast(at);
  for (const eng::Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
    if (&t->game_object() == c.object.get()) return true;
  return false;
}

eng::GameObject* Autoplay::player() const {
  for (const Volume& v : players_)
    if (visible(v.object.get())) return v.object.get();
  return nullptr;
}

eng::GameObject* Autoplay::vehicle() const {
  for (const Volume& v : vehicles_)
    if (visible(v.object.get())) return v.object.get();
  return nullptr;
}

// The chain's current checkpoint: the one active checkpoint wearing its tag.
const Autoplay::Spot<game::CheckPointSystem>* Autoplay::checkpoint() const {
  for (const Spot<game::CheckPointSystem>& spot : checkpoints_) {
    const game::CheckPointSystem* cp = spot.behaviour.get();
    if (cp && visible(&cp->game_object()) && cp->game_object().compare_tag(checkpoint_tag_)) return &spot;
  }
  return nullptr;
}

const Autoplay::Spot<game::parkingsystem>* Autoplay::bay() const {
  for (const Spot<game::parkingsystem>& spot : bays_)
    if (const game::parkingsystem* b = spot.behaviour.get();
        b && b->is_active_and_enabled() && !b->game_object().destroying())
      return &spot;
  return nullptr;
}

// The view on screen: the camera drawn last, as the renderer picks it.
const eng::Camera* Autoplay::camera() const {
  return screen::drawn_camera(cameras_);
}

// Notes how long the mover has been inside the current checkpoint; one stood
// in for a while that is still there has done what it does.
void Autoplay::track_checkpoint(eng::World& world, const Spot<game::CheckPointSystem>* spot, const eng::Vec3& at) {
  const double now = world.time().time;
  game::CheckPointSystem* cp = spot ? spot->behaviour.get() : nullptr;
  if (!cp || cp == spent_.get()) {
    inside_ = nullptr;
    return;
  }
  const bool in = ground_distance(cp->transform(), spot->box.get(), at) <= 0.0f;
  if (!in) {
    inside_ = nullptr;
    return;
  }
  if (inside_.get() != cp) {
    inside_ = cp;
    inside_since_ = now;
  } else if (now - inside_since_ >= kSpentAfter && !shown(Action)) {
    spent_ = cp;
    inside_ = nullptr;
    eng::Log::info("autoplay: checkpoint \"{}\" is done with, nothing more happens there", cp->game_object().name);
  }
}

// --- The finger ------------------------------------------------------------------------------------

void Autoplay::begin(eng::Vec2 at, Hold hold) {
  source_->write(eng::InputEvent::touch_begin(kFinger, at.x, at.y));
  hold_ = hold;
  at_ = at;
}

void Autoplay::move_to(eng::Vec2 at) {
  if (at == at_) return;
  source_->write(eng::InputEvent::touch_move(kFinger, at.x, at.y));
  at_ = at;
}

void Autoplay::hold_key(eng::Key key) {
  if (key == key_) return;
  if (key_ != eng::Key::None) source_->write(eng::InputEvent::key_up(key_));
  if (key != eng::Key::None) source_->write(eng::InputEvent::key_down(key));
  key_ = key;
}

void Autoplay::lift() {
  source_->write(eng::InputEvent::touch_end(kFinger));
  hold_ = Hold::None;
}

void Autoplay::follow(const FingerPlan& plan) {
  switch (plan.kind) {
    case FingerPlan::Kind::None:
      if (hold_ != Hold::None) lift();
      return;
    case FingerPlan::Kind::Tap:
      if (hold_ != Hold::None) lift();
      else begin(plan.at, Hold::Tap);
      return;
    case FingerPlan::Kind::Hold:
      if (hold_ == Hold::Stick && rest_ == plan.at) {
        move_to(plan.at + plan.offset);
      } else if (hold_ != Hold::None) {
        lift();
      } else {
        rest_ = plan.at;
        begin(plan.at, Hold::Stick);
      }
      return;
  }
}

// --- Deciding --------------------------------------------------------------------------------------

// The offered button to tap now, if any: the first in the order below that
// is shown, can be pressed and was not tapped just before.
Autoplay::Control* Autoplay::due_button(eng::World& world) {
  const std::uint64_t frame = world.time().frame_count;
  game::LevelManager* lm = game::LevelManager::instance.get();
  const bool riding = lm && lm->getPlayerState() == game::PlayerState::onRide;
  const Spot<game::CheckPointSystem>* spot = checkpoint();
  const game::CheckPointSystem* cp = spot ? spot->behaviour.get() : nullptr;
  if (cp == spent_.get()) cp = nullptr;
  const bool wants_vehicle = cp ? cp->trigger == game::Trigger::Vehicle : bay() != nullptr;
  const bool wants_foot = cp && cp->trigger == game::Trigger::Player;

  constexpr std::array<Name, 10> kOffered = {StartOK, CutSceneSkip, Action, Continue, Exit,
                                              Door,    KeyPick,      Hit,    SitIn,    GetOut};
  for (Name n : kOffered) {
    Control& c = controls_[n];
    if (!shown(n)) {
      c.taps = 0;
      continue;
    }
    if (n == Exit && shown(Continue)) continue;
    if (n == SitIn && (riding || !wants_vehicle)) continue;
    if (n == GetOut && (!riding || !wants_foot)) continue;
    if (!tappable(n)) continue;
    if (n != Hit && c.taps >= kMaxTaps) continue;
    const std::uint64_t every = n == Hit ? kHitFrames : kRetapFrames;
    if (c.taps > 0 && frame - c.last_tap < every) continue;
    if (!hits(n, c.rect->screen_rect().center())) continue;
    return &c;
  }
  return nullptr;
}

// The on-foot stick pushed towards `target`, relative to the camera: up is
// the view's forward on the ground, right its right.
Autoplay::Move Autoplay::walk(const eng::Vec3& from, Place target, bool solid) const {
  const eng::BoxCollider* box = target.box;
  const eng::Transform& t = target.object->transform();
  const float near = box ? (solid ? kNearSolid : 0.0f) : kNearPoint;
  if (ground_distance(t, box, from) <= near) return {};
  return steer(from, box_centre(t, box));
}

// The on-foot stick pushed fully towards the point `at`.
Autoplay::Move Autoplay::steer(const eng::Vec3& from, const eng::Vec3& at) const {
  const eng::Vec3 to = flat(at - from);
  const eng::Camera* cam = camera();
  eng::Vec3 forward = flat(cam ? cam->transform().forward() : eng::math::kForward);
  forward = eng::math::length(forward) > 1e-4f ? forward / eng::math::length(forward) : eng::math::kForward;
  const eng::Vec3 right = eng::math::cross(eng::math::kUp, forward);
  eng::Vec2 stick{eng::math::dot(to, right), eng::math::dot(to, forward)};
  const float len = std::sqrt(stick.x * stick.x + stick.y * stick.y);
  if (len < 1e-4f) return {};
  stick = stick / len * kStickReach;
  return {Hold::Stick, Stick, eng::Vec2(std::round(stick.x), std::round(stick.y))};
}

// The vehicle stick steering towards `target` with the throttle planned to
// stop in it, or the brake pedal when going too fast for what is left, and
// the pedal held once inside.
Autoplay::Move Autoplay::drive(eng::World& world, eng::GameObject& car, Place target) {
  const eng::Vec3 at = car.transform().position();
  const double now = world.time().time;
  if (car_seen_.get() != &car) {
    car_seen_ = &car;
    car_samples_ = 0;
    car_speed_ = 0.0f;
    braking_ = false;
  }
  if (car_samples_ == 0 || now > car_time_[(car_samples_ - 1) % kSpeedWindow]) {
    // The speed over the newest sample at least kSpeedSeconds old (or the oldest kept).
    const std::size_t kept = std::min(car_samples_, kSpeedWindow);
    for (std::size_t back = 1; back <= kept; ++back) {
      const std::size_t i = (car_samples_ - back) % kSpeedWindow;
      if (now - car_time_[i] < kSpeedSeconds && back < kept) continue;
      car_speed_ = eng::math::dot(flat(at - car_at_[i]), flat(car.transform().forward())) /
                   static_cast<float>(now - car_time_[i]);
      break;
    }
    car_at_[car_samples_ % kSpeedWindow] = at;
    car_time_[car_samples_ % kSpeedWindow] = now;
    ++car_samples_;
  }

  const eng::BoxCollider* box = target.box;
  const eng::Transform& t = target.object->transform();
  if (ground_distance(t, box, at) <= 0.0f) return {Hold::Pedal, BrakePedal, {}};
  eng::Vec3 forward = flat(car.transform().forward());
  forward = eng::math::length(forward) > 1e-4f ? forward / eng::math::length(forward) : eng::math::kForward;
  const eng::Vec3 right = eng::math::cross(eng::math::kUp, forward);
  const eng::Vec3 to = flat(box_centre(t, box) - at);
  const float distance = eng::math::length(to);
  const float angle = std::atan2(eng::math::dot(to, right), eng::math::dot(to, forward));

  if (std::abs(angle) > eng::math::kPi * 0.5f && distance < kReverseWithin) {
    // Overshot: stop, then back up straight.
    if (car_speed_ > 0.3f) return {Hold::Pedal, BrakePedal, {}};
    return {Hold::Stick, VehicleStick, eng::Vec2(0.0f, -std::round(kStickReach * 0.5f))};
  }
  // Full speed on the way, the throttle eased near the target; the pedal from
  // where the car would stop at the target, held until it stands. Stopped
  // short, it creeps on and brakes again.
  if (braking_ && car_speed_ < kStopped) braking_ = false;
  if (!braking_ && car_speed_ > kStopped &&
      car_speed_ * car_speed_ / (2.0f * kPlanDeceleration) >= distance - kBrakeMargin)
    braking_ = true;
  if (braking_) return {Hold::Pedal, BrakePedal, {}};
  const float steer = eng::math::clamp(angle / kFullLock, -1.0f, 1.0f);
  const float throttle = eng::math::clamp(distance / kEaseWithin, kCreep, 1.0f);
  return {Hold::Stick, VehicleStick, eng::Vec2(std::round(steer * kStickReach), std::round(throttle * kStickReach))};
}

void Autoplay::after_frame(eng::World& world) {
  if (!resolved_ || finished_) return;
  surf_.look();
  if (shown(StartOK)) start_seen_ = true;
  if (shown(LevelUp) || shown(LevelFail) || shown(BarrelFail) || shown(Result)) {
    if (hold_ != Hold::None) lift();
    hold_key(eng::Key::None);
    finished_ = true;
    return;
  }
  // One change of the finger a frame: a tap's finger comes up the frame after it landed.
  if (hold_ == Hold::Tap) {
    lift();
    return;
  }
  // An activity on screen is played through its own buttons.
  for (auto& activity : activities_) {
    const eng::ui::RectTransform* tap = nullptr;
    if (!activity->play(world, events_, hold_ == Hold::None, tap)) continue;
    if (hold_ != Hold::None) lift();
    else if (tap) begin(tap->screen_rect().center(), Hold::Tap);
    return;
  }
  Control* button = due_button(world);
  if (!button) button = chase_button(world);
  if (button) {
    if (hold_ != Hold::None) {
      lift();
      return;
    }
    begin(button->rect->screen_rect().center(), Hold::Tap);
    if (button->taps == 0 || button != &controls_[Hit]) eng::Log::info("autoplay: taps \"{}\"", button->object->name);
    button->last_tap = world.time().frame_count;
    ++button->taps;
    return;
  }

  // A station on screen takes the finger: its buttons, or standing still.
  if (const StationMove at = stations_.look(); at.kind != StationMove::None) {
    if (hold_ != Hold::None && (at.kind != StationMove::Hold || hold_ != Hold::Station)) lift();
    else if (at.kind == StationMove::Tap) begin(at.at, Hold::Tap);
    else if (at.kind == StationMove::Hold && hold_ == Hold::None) begin(at.at, Hold::Station);
    return;
  }
  if (hold_ == Hold::Station) {
    lift();
    return;
  }
  // A school screen takes the finger: its buttons, its pictures dragged to
  // their slots, the quiz.
  if (const SchoolMove at = school_.look(world, hold_ == Hold::None || hold_ == Hold::School);
      at.kind != SchoolMove::None) {
    if (hold_ != Hold::None && hold_ != Hold::School) {
      lift();
      return;
    }
    if (at.kind == SchoolMove::Tap) begin(at.at, Hold::Tap);
    else if (at.kind == SchoolMove::Down) begin(at.at, Hold::School);
    else if (at.kind == SchoolMove::Move) move_to(at.at);
    else if (at.kind == SchoolMove::Up) lift();
    return;
  }
  // A surfing run has its own player.
  if (surf_.playing()) {
    follow(surf_.plan(world));
    return;
  }
  if (skate_.playing()) {
    follow(skate_.plan());
    return;
  }
  // The map's stations that are played by getting about.
  if (freeplay_.playing()) {
    const FreePlayPlan p = freeplay_.plan(world);
    hold_key(p.key);
    follow(p.finger);
    return;
  }
  hold_key(eng::Key::None);

  // Where to go, and how.
  Move move;
  game::LevelManager* lm = game::LevelManager::instance.get();
  const bool riding = lm && lm->getPlayerState() == game::PlayerState::onRide;
  eng::GameObject* car = vehicle();
  const eng::BoxCollider* car_box = nullptr;
  for (const Volume& v : vehicles_)
    if (v.object.get() == car) car_box = v.box.get();
  eng::GameObject* me = riding ? car : player();
  const Spot<game::CheckPointSystem>* spot = checkpoint();
  if (me) track_checkpoint(world, spot, me->transform().position());
  game::CheckPointSystem* cp = spot ? spot->behaviour.get() : nullptr;
  if (cp == spent_.get()) cp = nullptr;
  const Place cp_place{cp ? &cp->game_object() : nullptr, cp ? spot->box.get() : nullptr};
  if (cp != heading_.get()) {
    heading_ = cp;
    if (cp) eng::Log::info("autoplay: heads for checkpoint \"{}\"", cp->game_object().name);
  }
  if (riding && car && chase_drive(world, *car, move)) {
    // the chase's own driving
  } else if (riding && car) {
    if (cp && cp->trigger != game::Trigger::Player) move = drive(world, *car, cp_place);
    else if (const Spot<game::parkingsystem>* b = !cp ? bay() : nullptr)
      move = drive(world, *car, {&b->behaviour->game_object(), b->box.get()});
    else move = {Hold::Pedal, BrakePedal, {}};
  } else if (!riding && me && cp) {
    if (cp->trigger == game::Trigger::Vehicle && car) move = walk(me->transform().position(), {car, car_box}, true);
    else if (cp->trigger == game::Trigger::Player) {
      move = walk(me->transform().position(), cp_place, false);
      // Past a watcher: round it, or wait for it to move on.
      eng::Vec3 via;
      if (move.hold != Hold::None) {
        const Detour d = school_.detour(world, me->transform().position(),
                                        box_centre(cp->transform(), spot->box.get()), via);
        if (d == Detour::Via) move = steer(me->transform().position(), via);
        else if (d == Detour::Hold) move = {};
      }
    }
  }
  // The morgue's item chain: the bag, the picks and the doors take the
  // finger; between them it walks to the next thing in the chain.
  if (!riding && me && start_seen_ && !shown(StartOK)) {
    if (const HorrorMove h = horror_.look(me->transform().position(), hold_ == Hold::None); h.kind != HorrorMove::None) {
      if (h.kind == HorrorMove::Tap) {
        begin(h.at, Hold::Tap);
        return;
      }
      move = h.kind == HorrorMove::Walk ? steer(me->transform().position(), h.to) : Move{};
    }
  }
  if (move.hold != Hold::None && !tappable(move.on)) move = {};

  if (move.hold == Hold::None) {
    if (hold_ != Hold::None) lift();
    return;
  }
  if (hold_ == move.hold && held_ == move.on) {
    if (hold_ == Hold::Stick) move_to(rest_ + move.offset);
    return;
  }
  if (hold_ != Hold::None) {
    lift();
    return;
  }
  const eng::Vec2 centre = controls_[move.on].rect->screen_rect().center();
  if (!hits(move.on, centre)) return;
  held_ = move.on;
  rest_ = centre;
  begin(centre, move.hold);
}

}  // namespace mission
