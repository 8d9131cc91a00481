#include "apps/mission/autoplay_surf.hpp"

#include "engine/core/log.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/ui.hpp"
#include "engine/ui/widgets.hpp"
#include "game/action/surf.hpp"

#include <algorithm>
#include <cmath>

namespace mission {

namespace {
// The speed the slider is set to (a share of its range), how far ahead a
// barrel is watched, how wide a berth it gets, and the pad's reach and the
// distance over which it eases off.
constexpr float kSpeedShare = 0.65f;
constexpr float kWatchAhead = 30.0f;
constexpr float kBerth = 2.5f;
constexpr float kPadReach = 100.0f;
constexpr float kEaseWithin = 1.0f;
constexpr float kOnLine = 0.1f;
constexpr std::uint64_t kRetapFrames = 20;
}  // namespace

void SurfAutoplay::scene_loaded(eng::World& world) {
  *this = SurfAutoplay();
  for (eng::GameObject* o : world.objects()) {
    if (o->destroying()) continue;
    if (o->name == "SpeedSlider") {
      slider_ = o->get_component<eng::ui::Slider>();
      slider_rect_ = o->get_component<eng::ui::RectTransform>();
    } else if (o->name == "SteerPad") {
      pad_ = o->get_component<eng::ui::RectTransform>();
    } else if (o->name == "StartOKButton") {
      start_button_ = o;
    } else if (o->name == "PopCanvas") {
      popups_ = o->get_component<eng::ui::Canvas>();
    }
    if (o->compare_tag(game::surfer_tag())) board_ = o;
    if (o->get_component<game::CheckPointsTriggerd>()) rings_.emplace_back(o);
    if (o->get_component<game::BarrelScript>()) barrels_.emplace_back(o);
  }
}

bool SurfAutoplay::shown(const eng::GameObject* o) const { return o && !o->destroying() && o->active_in_hierarchy(); }

bool SurfAutoplay::playing() const {
  if (!slider_ || !pad_ || !shown(board_.get()) || !shown(&slider_->game_object())) return false;
  // The run starts with the start button's press: until then the slider stays where it is.
  if (!start_seen_ || shown(start_button_.get())) return false;
  const eng::ui::Canvas* popups = popups_.get();
  return !popups || !popups->enabled();
}

void SurfAutoplay::look() {
  if (shown(start_button_.get())) start_seen_ = true;
}

FingerPlan SurfAutoplay::plan(eng::World& world) {
  FingerPlan p;
  if (!playing()) return p;

  // The speed first: a tap at that height of the slider.
  eng::ui::Slider& slider = *slider_;
  const float want = slider.min_value() + kSpeedShare * (slider.max_value() - slider.min_value());
  if (std::abs(slider.value() - want) > 0.5f) {
    const std::uint64_t frame = world.time().frame_count;
    if (speed_taps_ > 0 && frame - last_tap_ < kRetapFrames) return p;
    const eng::ui::Rect r = slider_rect_->screen_rect();
    p.kind = FingerPlan::Kind::Tap;
    p.at = eng::Vec2(r.center().x, r.min.y + r.size.y * kSpeedShare);
    if (speed_taps_++ == 0) eng::Log::info("autoplay: sets the speed");
    last_tap_ = frame;
    return p;
  }

  // Then the pad: towards the ring on show, round a barrel on the way there.
  const eng::Vec3 at = board_->transform().position();
  const eng::GameObject* ring = nullptr;
  for (const auto& r : rings_)
    if (shown(r.get())) {
      ring = r.get();
      break;
    }
  float target = at.x;
  float ahead_to = at.z + kWatchAhead;
  if (ring) {
    target = ring->transform().position().x;
    ahead_to = std::min(ahead_to, ring->transform().position().z);
  }
  for (const auto& b : barrels_) {
    const eng::GameObject* barrel = b.get();
    if (!shown(barrel)) continue;
    const auto* look = barrel->get_component<eng::MeshRenderer>();
    if (look && !look->enabled()) continue;
    const eng::Vec3 bp = barrel->transform().position();
    if (bp.z < at.z - 1.0f || bp.z > ahead_to) continue;
    if (std::abs(target - bp.x) >= kBerth) continue;
    const float side = at.x >= bp.x ? 1.0f : -1.0f;
    target = bp.x + side * kBerth;
  }
  const float gap = target - at.x;
  const float push = std::abs(gap) < kOnLine ? 0.0f : std::clamp(gap / kEaseWithin, -1.0f, 1.0f);
  p.kind = FingerPlan::Kind::Hold;
  p.at = pad_->screen_rect().center();
  p.offset = eng::Vec2(push * kPadReach, 0.0f);
  return p;
}

}  // namespace mission
