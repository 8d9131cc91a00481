#include "apps/mission/autoplay_surf.hpp"
#include "apps/mission/autoplay_screen.hpp"

#include "engine/core/log.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/ui.hpp"
#include "engine/ui/widgets.hpp"
#include "game/action/skate.hpp"
#include "game/action/surf.hpp"
#include "game/checkpoints/companions.hpp"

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
    if (o->get_component<game::CoinScript>()) coins_.emplace_back(o);
  }
}

bool SurfAutoplay::playing() const {
  if (!slider_ || !pad_ || !screen::visible(board_.get()) || !screen::visible(&slider_->game_object())) return false;
  // The run starts with the start button's press: until then the slider stays where it is.
  // A run without one (a free-play station) is under way as soon as it shows.
  if (start_button_ && (!start_seen_ || screen::visible(start_button_.get()))) return false;
  const eng::ui::Canvas* popups = popups_.get();
  return !popups || !popups->enabled();
}

void SurfAutoplay::look() {
  if (screen::visible(start_button_.get())) start_seen_ = true;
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
    if (screen::visible(r.get())) {
      ring = r.get();
      break;
    }
  float target = at.x;
  float ahead_to = at.z + kWatchAhead;
  bool for_coin = false;
  if (ring) {
    target = ring->transform().position().x;
    ahead_to = std::min(ahead_to, ring->transform().position().z);
  } else {
    // A run without rings (the coin run): the nearest coin on show ahead,
    // watching for barrels up to it.
    float nearest = kWatchAhead;
    for (const auto& c : coins_) {
      const eng::GameObject* coin = c.get();
      if (!screen::visible(coin)) continue;
      const float ahead = coin->transform().position().z - at.z;
      if (ahead < 0.0f || ahead >= nearest) continue;
      nearest = ahead;
      target = coin->transform().position().x;
      ahead_to = coin->transform().position().z;
      for_coin = true;
    }
  }
  for (const auto& b : barrels_) {
    const eng::GameObject* barrel = b.get();
    if (!screen::visible(barrel)) continue;
    const auto* look = barrel->get_component<eng::MeshRenderer>();
    if (look && !look->enabled()) continue;
    const eng::Vec3 bp = barrel->transform().position();
    if (bp.z < at.z - 1.0f || bp.z > ahead_to) continue;
    if (std::abs(target - bp.x) >= kBerth) continue;
    // Round it on the board's side; going for a coin beside it, on the coin's.
    const float side = for_coin && target != bp.x ? (target > bp.x ? 1.0f : -1.0f) : (at.x >= bp.x ? 1.0f : -1.0f);
    target = bp.x + side * kBerth;
  }
  const float gap = target - at.x;
  const float push = std::abs(gap) < kOnLine ? 0.0f : std::clamp(gap / kEaseWithin, -1.0f, 1.0f);
  p.kind = FingerPlan::Kind::Hold;
  p.at = pad_->screen_rect().center();
  p.offset = eng::Vec2(push * kPadReach, 0.0f);
  return p;
}

// --- The skater ----------------------------------------------------------------------------------

namespace {
// Degrees off the way to go before a turn button is held; a board counts as
// flat when it is this thin for its width.
constexpr float kTurnSlack = 2.0f;
constexpr float kFlat = 0.05f;

// Whether `o` hangs somewhere under `root`.
bool inside(const eng::GameObject& o, const eng::Transform* root) {
  for (const eng::Transform* t = o.transform().parent(); t; t = t->parent())
    if (t == root) return true;
  return false;
}
}  // namespace

void SkateAutoplay::scene_loaded(eng::World& world) {
  runs_.clear();
  for (eng::GameObject* o : world.objects())
    if (!o->destroying() && o->get_component<game::skatecontrols>()) runs_.push_back({o, {}, {}, {}, {}, {}});
  for (Run& run : runs_) {
    // The run's buttons, items, goal and lane; the lane is the flat boxes drawn beside the skater.
    const eng::Transform* root = run.skater->transform().parent();
    for (eng::GameObject* o : world.objects()) {
      if (o->destroying() || !inside(*o, root)) continue;
      if (o->get_component<game::skateleft>()) run.left = o->get_component<eng::ui::RectTransform>();
      if (o->get_component<game::skateright>()) run.right = o->get_component<eng::ui::RectTransform>();
      if (o->transform().parent() != root) continue;
      if (o->compare_tag(game::collect_tag())) run.items.emplace_back(o);
      if (o->get_component<game::goalcompl>()) run.goal = o;
      const auto* look = o->get_component<eng::MeshRenderer>();
      if (!look || look->shape != eng::PrimitiveShape::Box) continue;
      const eng::Vec3 a = o->transform().transform_point(eng::Vec3(-0.5f, 0.0f, -0.5f));
      const eng::Vec3 b = o->transform().transform_point(eng::Vec3(0.5f, 0.0f, 0.5f));
      const eng::Vec3 size = o->transform().lossy_scale();
      if (size.y > kFlat * std::min(size.x, size.z)) continue;
      run.boards.push_back({o, eng::Vec3(std::min(a.x, b.x), 0.0f, std::min(a.z, b.z)),
                            eng::Vec3(std::max(a.x, b.x), 0.0f, std::max(a.z, b.z))});
    }
  }
}

// The run on screen: its skater rolling and its turn buttons shown.
const SkateAutoplay::Run* SkateAutoplay::on_show() const {
  for (const Run& run : runs_)
    if (screen::visible(run.skater.get()) && run.left && run.right && screen::visible(&run.left->game_object()) &&
        screen::visible(&run.right->game_object()))
      return &run;
  return nullptr;
}

const SkateAutoplay::Board* SkateAutoplay::board_under(const Run& run, const eng::Vec3& at) {
  for (const Board& b : run.boards)
    if (screen::visible(b.object.get()) && at.x >= b.min.x && at.x <= b.max.x && at.z >= b.min.z && at.z <= b.max.z)
      return &b;
  return nullptr;
}

FingerPlan SkateAutoplay::plan() {
  FingerPlan p;
  const Run* run = on_show();
  if (!run) return p;
  const eng::Vec3 at = run->skater->transform().position();
  // The nearest item on show, else the goal.
  const eng::GameObject* target = nullptr;
  float best = 0.0f;
  for (const auto& item : run->items) {
    const eng::GameObject* o = item.get();
    if (!screen::visible(o)) continue;
    const eng::Vec3 d = o->transform().position() - at;
    const float far = d.x * d.x + d.z * d.z;
    if (!target || far < best) {
      target = o;
      best = far;
    }
  }
  if (!target && screen::visible(run->goal.get())) target = run->goal.get();
  if (!target) return p;
  eng::Vec3 to = target->transform().position();
  // Round the lane's bend: the target on another board is reached through where the two meet.
  const Board* theirs = board_under(*run, to);
  const Board* mine = board_under(*run, at);
  const bool there = theirs && at.x >= theirs->min.x && at.x <= theirs->max.x && at.z >= theirs->min.z &&
                     at.z <= theirs->max.z;
  if (mine && theirs && !there) {
    const eng::Vec3 lo(std::max(mine->min.x, theirs->min.x), 0.0f, std::max(mine->min.z, theirs->min.z));
    const eng::Vec3 hi(std::min(mine->max.x, theirs->max.x), 0.0f, std::min(mine->max.z, theirs->max.z));
    if (lo.x <= hi.x && lo.z <= hi.z) to = (lo + hi) * 0.5f;
  }
  eng::Vec3 want = to - at;
  want.y = 0.0f;
  if (eng::math::length(want) < 1e-3f) return p;
  want = want / eng::math::length(want);
  eng::Vec3 rolling = run->skater->transform().right();  // it rolls along its own x axis
  rolling.y = 0.0f;
  if (eng::math::length(rolling) < 1e-3f) return p;
  rolling = rolling / eng::math::length(rolling);
  // Seen from above, a turn to the right takes +z towards +x.
  const float side = eng::math::cross(rolling, want).y;
  const float off = std::atan2(side, eng::math::dot(rolling, want)) * eng::math::kRad2Deg;
  if (std::abs(off) <= kTurnSlack) return p;
  p.kind = FingerPlan::Kind::Hold;
  p.at = (off > 0.0f ? run->right : run->left)->screen_rect().center();
  return p;
}

}  // namespace mission
