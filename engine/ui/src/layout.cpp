/*
 * Computes rectangles from anchors, pivot and size relative to the parent, and fits root canvases
 * to the screen. The transform's local position is the live state and anchored positions are
 * worked out from it, so a change of size, pivot or anchors goes through change_rect, which saves
 * the anchored positions below and puts them back. A screen-space root canvas drives its own rect:
 * size, pivot, scale and position follow from the screen. group_state and canvas_of answer
 * questions about an object by walking up its parents.
 */
#include "engine/ui/layout.hpp"

#include "engine/ui/events.hpp"
#include "engine/ui/src/lookup.hpp"

#include <cmath>

namespace eng::ui {

// --- RectTransform ---------------------------------------------------------------

RectTransform* RectTransform::parent_rect() const {
  const Transform* p = transform().parent();
  if (!p) return nullptr;
  // The cache serves only the parent it was filled for, and only while the reference still
  // resolves; after a reparent the lookup runs again.
  if (p == parent_key_) {
    if (RectTransform* cached = parent_rect_.get()) return cached;
  }
  RectTransform* found = find_exact<RectTransform>(p->game_object());
  // Only a hit is cached: a parent may get its rect transform later.
  parent_key_ = found ? p : nullptr;
  parent_rect_ = found;
  return found;
}

Vec2 RectTransform::size() const {
  if (driven_) return driven_size_;
  Vec2 s = size_delta_;
  // The anchors claim a share of the parent and size_delta_ is added: parent width 800, anchors
  // 0.25 to 0.75 and delta -20 give 400 - 20 = 380.
  if (const RectTransform* p = parent_rect()) s += (anchor_max_ - anchor_min_) * p->size();
  return s;
}

Rect RectTransform::rect() const {
  Vec2 s = size();
  // Local coordinates start at the pivot: a 100 x 40 rect with pivot (0.5, 0.5) has its min at
  // (-50, -20).
  return Rect{-pivot_ * s, s};
}

Vec2 RectTransform::anchor_reference() const {
  const RectTransform* p = parent_rect();
  if (!p) return {0.0f, 0.0f};
  Rect pr = p->rect();
  // The pivot picks a point between the anchors: with anchors 0.25 to 0.75 and pivot 0.5, a is
  // 0.5, the middle of the parent's rect.
  Vec2 a = anchor_min_ + (anchor_max_ - anchor_min_) * pivot_;
  return pr.min + a * pr.size;
}

Vec2 RectTransform::anchored_position() const {
  // Once placed, the transform is the source, so a move made directly on it shows up here.
  if (driven_ || !placed_) return anchored_position_;
  const Vec3& lp = transform().local_position();
  return Vec2(lp.x, lp.y) - anchor_reference();
}

void RectTransform::place(Vec2 anchored) {
  anchored_position_ = anchored;
  placed_ = true;
  if (driven_) return;
  Vec3 lp = transform().local_position();
  Vec2 at = anchor_reference() + anchored;
  // z is kept, and an unchanged position is not written again.
  if (lp.x != at.x || lp.y != at.y) transform().set_local_position(Vec3(at.x, at.y, lp.z));
}

namespace {
void collect_rects(const Transform& t, std::vector<std::pair<Ref<RectTransform>, Vec2>>& out) {
  for (const Transform* child : t.children()) {
    if (RectTransform* rt = find_exact<RectTransform>(child->game_object())) out.emplace_back(rt, rt->anchored_position());
    collect_rects(*child, out);
  }
}
}  // namespace

template <typename F>
void RectTransform::change_rect(F&& mutate) {
  // Read before mutate(), since the anchor reference it is measured from depends on the fields
  // about to change.
  Vec2 own = anchored_position();
  if (transform().child_count() == 0) {
    mutate();
    place(own);
    return;
  }
  // Sizes of descendants can hang on this rect, so their anchored positions are saved while the
  // old geometry still holds and then turned into new local positions.
  std::vector<std::pair<Ref<RectTransform>, Vec2>> saved;
  collect_rects(transform(), saved);
  mutate();
  place(own);
  for (auto& [ref, anchored] : saved)
    if (RectTransform* rt = ref.get()) rt->place(anchored);
}

void RectTransform::set_anchor_min(Vec2 v) { change_rect([&] { anchor_min_ = v; }); }
void RectTransform::set_anchor_max(Vec2 v) { change_rect([&] { anchor_max_ = v; }); }
void RectTransform::set_anchors(Vec2 min, Vec2 max) {
  change_rect([&] {
    anchor_min_ = min;
    anchor_max_ = max;
  });
}
void RectTransform::set_pivot(Vec2 v) { change_rect([&] { pivot_ = v; }); }
void RectTransform::set_size_delta(Vec2 v) { change_rect([&] { size_delta_ = v; }); }
void RectTransform::set_anchored_position(Vec2 v) { place(v); }

void RectTransform::set_layout(Vec2 amin, Vec2 amax, Vec2 pivot, Vec2 anchored, Vec2 size_delta) {
  change_rect([&] {
    anchor_min_ = amin;
    anchor_max_ = amax;
    pivot_ = pivot;
    size_delta_ = size_delta;
  });
  // change_rect has put the old anchored position back, so the new one goes in last.
  place(anchored);
}

void RectTransform::screen_corners(Vec2 out[4]) const {
  Rect r = rect();
  const Mat4& m = transform().local_to_world();
  const Vec2 local[4] = {r.min, {r.min.x, r.max().y}, r.max(), {r.max().x, r.min.y}};
  for (int i = 0; i < 4; ++i) {
    Vec4 w = m * Vec4(local[i].x, local[i].y, 0.0f, 1.0f);
    out[i] = Vec2(w.x, w.y);
  }
}

Rect RectTransform::screen_rect() const {
  Vec2 c[4];
  screen_corners(c);
  // A rotated rect gets its axis-aligned bounding box.
  Vec2 lo = c[0], hi = c[0];
  for (int i = 1; i < 4; ++i) {
    lo = glm::min(lo, c[i]);
    hi = glm::max(hi, c[i]);
  }
  return Rect{lo, hi - lo};
}

Vec2 RectTransform::screen_to_local(Vec2 screen) const {
  Vec4 l = transform().world_to_local() * Vec4(screen.x, screen.y, 0.0f, 1.0f);
  return Vec2(l.x, l.y);
}

bool RectTransform::contains_screen_point(Vec2 screen) const {
  const Vec3 s = transform().lossy_scale();
  if (s.x == 0.0f || s.y == 0.0f) return false;  // collapsed: nothing to hit
  return rect().contains(screen_to_local(screen));
}

void RectTransform::awake() {
  // The stored anchored position reaches the transform here; a driven rect is placed by its
  // canvas.
  if (!driven_) place(anchored_position_);
}

void RectTransform::reflect(Reflector<RectTransform>& r) {
  r.field<&RectTransform::anchor_min_>("anchorMin")
      .field<&RectTransform::anchor_max_>("anchorMax")
      .field<&RectTransform::pivot_>("pivot")
      .field<&RectTransform::anchored_position_>("anchoredPosition")
      .field<&RectTransform::size_delta_>("sizeDelta");
}

// --- Canvas -----------------------------------------------------------------------

std::vector<std::pair<const char*, RenderMode>> describe_enum(RenderMode) {
  return {{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
          {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
          {"WorldSpace", RenderMode::WorldSpace}};
}
std::vector<std::pair<const char*, ScaleMode>> describe_enum(ScaleMode) {
  return {{"ConstantPixelSize", ScaleMode::ConstantPixelSize}, {"ScaleWithScreenSize", ScaleMode::ScaleWithScreenSize}};
}

bool Canvas::is_root() const {
  // Canvases above count even when disabled.
  for (const Transform* t = transform().parent(); t; t = t->parent())
    if (find_exact<Canvas>(t->game_object())) return false;
  return true;
}

Canvas* Canvas::root_canvas() {
  Canvas* root = this;
  for (const Transform* t = transform().parent(); t; t = t->parent())
    if (Canvas* c = find_exact<Canvas>(t->game_object())) root = c;
  return root;
}

void Canvas::apply_screen() {
  RectTransform* rt = get_component<RectTransform>();
  if (!rt) rt = game_object().add_component<RectTransform>();
  if (!is_root() || renderMode == RenderMode::WorldSpace) {
    // Going through change_rect gives the rect and its descendants their anchored positions back
    // under the undriven size.
    if (rt->driven_) rt->change_rect([&] { rt->driven_ = false; });
    return;
  }
  EventSystem& es = event_system(world());
  const Vec2 screen(static_cast<float>(es.screen_width()), static_cast<float>(es.screen_height()));
  float s = 1.0f;
  if (uiScaleMode == ScaleMode::ScaleWithScreenSize && referenceResolution.x > 0 && referenceResolution.y > 0 &&
      screen.x > 0 && screen.y > 0) {
    // Blends the two ratios in log space, so that doubling and halving weigh the same: reference
    // 800 x 600 on a 1600 x 4800 screen at match 0.5 gives logs 1 and 3, blended 2, scale 4 and
    // size 400 x 1200.
    float lw = std::log2(screen.x / referenceResolution.x);
    float lh = std::log2(screen.y / referenceResolution.y);
    s = std::exp2(lw + (lh - lw) * math::clamp01(matchWidthOrHeight));
  } else if (uiScaleMode == ScaleMode::ConstantPixelSize && scaleFactor > 0) {
    s = scaleFactor;
  }
  scale_ = s;
  size_ = screen / s;
  rt->change_rect([&] {
    rt->driven_ = true;
    rt->driven_size_ = size_;
    rt->pivot_ = {0.5f, 0.5f};
  });
  Transform& t = transform();
  t.set_rotation(math::kIdentity);
  t.set_local_scale(Vec3(s, s, 1.0f));
  // The pivot is the centre, so it goes to the middle of the screen; scaled by s, the rect then
  // covers the screen.
  t.set_position(Vec3(screen.x * 0.5f, screen.y * 0.5f, 0.0f));
}

void Canvas::awake() { apply_screen(); }

void Canvas::on_enable() {
  apply_screen();
  event_system(world()).add_canvas(*this);
}

void Canvas::on_disable() {
  // The service is looked up and checked, so disabling also works in a world without an event
  // system.
  if (EventSystem* es = world().service<EventSystem>()) es->remove_canvas(*this);
}

void Canvas::reflect(Reflector<Canvas>& r) {
  r.field<&Canvas::renderMode>("renderMode")
      .field<&Canvas::sortingOrder>("sortingOrder")
      .field<&Canvas::uiScaleMode>("uiScaleMode")
      .field<&Canvas::referenceResolution>("referenceResolution")
      .field<&Canvas::matchWidthOrHeight>("matchWidthOrHeight")
      .field<&Canvas::scaleFactor>("scaleFactor");
}

// --- CanvasGroup ---------------------------------------------------------------------

void CanvasGroup::set_alpha(float a) { alpha_ = std::isnan(a) ? 0.0f : math::clamp01(a); }

void CanvasGroup::reflect(Reflector<CanvasGroup>& r) {
  r.field<&CanvasGroup::alpha_>("alpha")
      .field<&CanvasGroup::interactable>("interactable")
      .field<&CanvasGroup::blocksRaycasts>("blocksRaycasts")
      .field<&CanvasGroup::ignoreParentGroups>("ignoreParentGroups")
      .op_fn("alpha", ArgKind::Float, [](Component& c, const OpArg& a) { static_cast<CanvasGroup&>(c).set_alpha(a.f); })
      .op_fn("interactable", ArgKind::Bool,
             [](Component& c, const OpArg& a) { static_cast<CanvasGroup&>(c).interactable = a.b; })
      .op_fn("blocksRaycasts", ArgKind::Bool,
             [](Component& c, const OpArg& a) { static_cast<CanvasGroup&>(c).blocksRaycasts = a.b; });
}

GroupState group_state(const GameObject& object) {
  GroupState st;
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    const CanvasGroup* g = find_exact<CanvasGroup>(t->game_object());
    // A disabled group has no effect, its ignoreParentGroups included. Alphas multiply: 0.5 under
    // 0.5 leaves 0.25.
    if (!g || !g->enabled()) continue;
    st.blocks_raycasts = st.blocks_raycasts && g->blocksRaycasts;
    st.interactable = st.interactable && g->interactable;
    st.alpha *= g->alpha();
    if (g->ignoreParentGroups) break;
  }
  return st;
}

Canvas* canvas_of(const GameObject& object) {
  for (const Transform* t = &object.transform(); t; t = t->parent())
    if (Canvas* c = find_exact<Canvas>(t->game_object())) return c;
  return nullptr;
}

}  // namespace eng::ui
