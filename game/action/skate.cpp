/*
 * Runs the skateboarding sections from the start volume to a win or a loss. Once the skater is
 * switched on, skatecontrols rolls it forward every frame, while the buttons and the pad only
 * record that they are held and do their steering in update(). Ramps and fail volumes react to the
 * "skater" tag; the collecting run reacts to "collect". Both endings hide the skate HUD and
 * disable the rolling component before telling GameManager. The name skatecontrols means the
 * component as a class but the HUD object as a field, hence the game:: prefix in places.
 */
#include "game/action/skate.hpp"

#include "engine/anim/animator.hpp"
#include "engine/core/log.hpp"
#include "engine/ui/graphic.hpp"
#include "game/level/game_manager.hpp"
#include "game/level/hud_popup_manager.hpp"

#include <fmt/format.h>

namespace game {

// A function-local static is built on the first call, so the tag does not depend on the order in
// which other files' globals are initialised.
const eng::Tag& skater_tag() {
  static const eng::Tag t("skater");
  return t;
}
const eng::Tag& collect_tag() {
  static const eng::Tag t("collect");
  return t;
}

namespace {
const eng::AnimParam kJmp("jmp");
const eng::AnimParam kDone("done");
bool is_skater(const eng::Collider& other) { return other.game_object().compare_tag(skater_tag()); }
}  // namespace

// --- Start volume ----------------------------------------------------------------------

void skatecontrollsactivator::on_trigger_enter(eng::Collider&) {
  player->set_active(false);
  eng::require<HUD_PopupManager>(gm).onhideControl();
  plskate->set_active(true);
  skatecontrols->set_active(true);
  sprint->set_active(false);
  // Only the image is disabled; the pause button's object stays active.
  eng::require<eng::ui::Image>(pausbtn).set_enabled(false);
}

void skatecontrollsactivator::reflect(eng::Reflector<skatecontrollsactivator>& r) {
  using S = skatecontrollsactivator;
  r.field<&S::player>("player")
      .field<&S::gm>("gm")
      .field<&S::plskate>("plskate")
      .field<&S::skatecontrols>("skatecontrols")
      .field<&S::sprint>("sprint")
      .field<&S::pausbtn>("pausbtn");
}

// --- Rolling and steering ----------------------------------------------------------------

void skatecontrols::update() {
  // The factor 0.5 means a moveSpeed of 1 rolls half a unit per second. Moving in the skater's own
  // space lets the turn buttons change its course.
  transform().translate(eng::Vec3(moveSpeed * 0.5f * delta_time(), 0.0f, 0.0f), eng::Space::Self);
}

void skatecontrols::reflect(eng::Reflector<skatecontrols>& r) { r.field<&skatecontrols::moveSpeed>("moveSpeed"); }

void SkateTurnButton::update() {
  if (!pressed) return;
  // For the left button with speed 2 and a frame of 0.02 s this is 0.02 * (2 * -1 * 90) = -3.6
  // degrees. The default speed of 0 does not turn at all.
  const float degrees = delta_time() * (static_cast<float>(speed) * side_ * 90.0f);
  player->transform().rotate(eng::math::kUp, degrees, eng::Space::Self);
}

namespace {
// Shared by both buttons. side_ is left out because the constructors fix it.
template <typename B>
void reflect_turn(eng::Reflector<B>& r) {
  r.template field<&B::pressed>("pressed").template field<&B::player>("player").template field<&B::speed>("speed");
}
}  // namespace

void skateleft::reflect(eng::Reflector<skateleft>& r) { reflect_turn(r); }
void skateright::reflect(eng::Reflector<skateright>& r) { reflect_turn(r); }

void skatemove::start() {
  if (eng::Input* input = world().service<eng::Input>()) {
    // The ids are looked up once, so update() need not search by name each frame. The spelling has
    // to match the control's name exactly.
    horizontal_ = input->controls().id("Horizantal");
    vertical_ = input->controls().id("Vertical");
  }
}

void skatemove::update() {
  if (!pressed) return;
  eng::Input* input = world().service<eng::Input>();
  if (!input) return;
  const eng::TouchControls& controls = input->controls();
  eng::Vec3 dir(controls.axis(horizontal_), 0.0f, controls.axis(vertical_));
  const float length = glm::length(dir);
  // Only the direction of the push counts, not its strength: axes (0.3, 0.4) have length 0.5 and
  // become (0.6, 0.8). A centred stick gives zero instead of a division by almost nothing.
  dir = length > 1e-5f ? dir / length : eng::Vec3(0.0f);
  eng::Transform& moved = player ? player->transform() : transform();
  const float dt = delta_time();
  moved.translate(dir * speed * dt, eng::Space::World);
  // A zero direction has no facing, so the skater keeps its rotation when the stick is centred.
  if (dir != eng::Vec3(0.0f)) {
    const eng::Quat facing = eng::math::look_rotation(dir, eng::math::kUp);
    // Limits the turn per frame: at 180 degrees per second and 0.02 s it moves at most 3.6 degrees
    // towards the facing.
    moved.set_rotation(eng::math::rotate_towards(moved.rotation(), facing, rotationspeed * dt));
  }
}

void skatemove::reflect(eng::Reflector<skatemove>& r) {
  r.field<&skatemove::speed>("speed")
      .field<&skatemove::pressed>("pressed")
      .field<&skatemove::player>("player")
      .field<&skatemove::rotationspeed>("rotationspeed");
}

// --- Ramps and fail volumes ------------------------------------------------------------------

void skatejump::on_trigger_enter(eng::Collider& other) {
  if (!is_skater(other)) return;
  eng::require<eng::Animator>(dummy).set_trigger(kJmp);
}

void skatejump::reflect(eng::Reflector<skatejump>& r) { r.field<&skatejump::dummy>("dummy"); }

// Disabling the component ends its update() calls, while the skater objects themselves stay
// active.
void skatefail::stop() {
  eng::require<game::skatecontrols>(skatplayer).set_enabled(false);
  eng::require<game::skatecontrols>(skatplayer2).set_enabled(false);
}

// The tag is tested before failed_, so other colliders passing through do not use up the single
// loss.
void skatefail::on_trigger_enter(eng::Collider& other) {
  // The level is lost once, whichever skater (or collider of one) comes first.
  if (!is_skater(other) || !failed_.first(true)) return;
  skatecontrols->set_active(false);
  skatecontrols2->set_active(false);
  eng::Log::info("okruk");
  stop();
  eng::require<eng::Animator>(dummy).set_trigger(kDone);
  eng::require<eng::Animator>(dummy2).set_trigger(kDone);
  eng::require<GameManager>(gm).onFail();
}

void skatefail::reflect(eng::Reflector<skatefail>& r) {
  r.field<&skatefail::gm>("gm")
      .field<&skatefail::dummy>("dummy")
      .field<&skatefail::dummy2>("dummy2")
      .field<&skatefail::rb>("rb")
      .field<&skatefail::rb2>("rb2")
      .field<&skatefail::skatplayer>("skatplayer")
      .field<&skatefail::skatplayer2>("skatplayer2")
      .field<&skatefail::skatecontrols>("skatecontrols")
      .field<&skatefail::skatecontrols2>("skatecontrols2")
      .op<&skatefail::stop>("stop");
}

// --- The collecting run ------------------------------------------------------------------------

void collectibles::start() {
  // Discards any count set beforehand; each run starts from zero.
  count = 0;
  eng::Log::info("{}", count);
  score->text = fmt::format("{}", count);
}

void collectibles::on_trigger_enter(eng::Collider& other) {
  eng::GameObject& item = other.game_object();
  if (!item.compare_tag(collect_tag())) return;
  eng::Log::info("collide");
  ++count;
  // Switched off at once so that the same item is not counted twice.
  item.set_active(false);
  score->text = fmt::format("{}", count);
  // Equality makes the win happen once: the step from 9 to 10 goes on, and an eleventh item
  // returns here.
  if (count != 10) return;
  skatecontrols->set_active(false);
  eng::require<game::skatecontrols>(skatplayer).set_enabled(false);
  eng::require<GameManager>(gm).onSuccess();
}

void collectibles::reflect(eng::Reflector<collectibles>& r) {
  r.field<&collectibles::count>("count")
      .field<&collectibles::score>("score")
      .field<&collectibles::gm>("gm")
      .field<&collectibles::skatecontrols>("skatecontrols")
      .field<&collectibles::skatplayer>("skatplayer")
      .field<&collectibles::rb>("rb")
      .field<&collectibles::tempcoins>("tempcoins")
      .field<&collectibles::dummy>("dummy");
}

}  // namespace game
