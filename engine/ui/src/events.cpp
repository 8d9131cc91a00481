/*
 * Tracks the registered graphics and canvases and uses them to hit test screen points, build the
 * back-to-front draw list and turn pointer input into handler calls. At the start of a frame
 * begin_frame samples the pointer source and replays its difference from data_ as a down, move or
 * up. That one data_ record carries a press from pointer_down through pointer_move to pointer_up.
 * Hit testing and drawing rank canvases and hierarchy alike, so the pointer reaches what the
 * player sees on top.
 */
#include "engine/ui/events.hpp"

#include "engine/ui/graphic.hpp"
#include "engine/ui/keyboard.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/src/lookup.hpp"

#include <algorithm>
#include <cmath>

namespace eng::ui {

// The sizes are starting capacities, not limits. chain_a_, chain_b_ and sorted_roots_ are scratch
// buffers that const queries overwrite, so two threads must not query the same event system at
// once.
EventSystem::EventSystem(World& world) : world_(world) {
  graphics_.reserve(256);
  canvases_.reserve(16);
  chain_a_.reserve(32);
  chain_b_.reserve(32);
  sorted_roots_.reserve(16);
}

EventSystem::~EventSystem() = default;

// Creates the service on first use, so callers need not care who asks first.
EventSystem& event_system(World& world) {
  if (EventSystem* es = world.service<EventSystem>()) return *es;
  return world.add_service<EventSystem>(world);
}

// --- Registration ------------------------------------------------------------------

void EventSystem::add_graphic(Graphic& g) {
  // index_ doubles as the registered flag: UINT32_MAX means not in the list, which makes a
  // repeated add harmless.
  if (g.index_ != UINT32_MAX) return;
  g.index_ = static_cast<std::uint32_t>(graphics_.size());
  graphics_.push_back(&g);
}

void EventSystem::remove_graphic(Graphic& g) {
  // The slot must really hold this graphic; otherwise a stale index would remove somebody else's
  // entry.
  if (g.index_ == UINT32_MAX || g.index_ >= graphics_.size() || graphics_[g.index_] != &g) return;
  // Swap removal: taking index 1 out of [A, B, C, D] gives [A, D, C] and D gets index 1. List
  // order may change because raycast_graphic ranks hits with draws_above. When g is itself the
  // last entry, the index written to it here is overwritten by the reset at the end, so that reset
  // must stay last.
  Graphic* last = graphics_.back();
  graphics_[g.index_] = last;
  last->index_ = g.index_;
  graphics_.pop_back();
  g.index_ = UINT32_MAX;
}

void EventSystem::add_canvas(Canvas& c) {
  if (c.index_ != UINT32_MAX) return;
  // A canvas that is removed and added again gets a higher number, so it comes out above the
  // others with the same sorting order.
  c.sequence_ = next_canvas_sequence_++;
  c.index_ = static_cast<std::uint32_t>(canvases_.size());
  canvases_.push_back(&c);
}

void EventSystem::remove_canvas(Canvas& c) {
  if (c.index_ == UINT32_MAX || c.index_ >= canvases_.size() || canvases_[c.index_] != &c) return;
  // Keep the enable order: the draw list sorts on it anyway, but a stable list reads better.
  canvases_.erase(canvases_.begin() + c.index_);
  // Everything behind the erased slot has moved down by one. c.index_ is the start of this loop,
  // so it is cleared only afterwards.
  for (std::size_t i = c.index_; i < canvases_.size(); ++i) canvases_[i]->index_ = static_cast<std::uint32_t>(i);
  c.index_ = UINT32_MAX;
}

void EventSystem::set_screen_size(int width, int height) {
  // An empty size is dropped and the last valid one stays in force. An unchanged size returns too,
  // so canvases are laid out again only on a real change.
  if (width <= 0 || height <= 0) return;
  if (width == screen_w_ && height == screen_h_) return;
  screen_w_ = width;
  screen_h_ = height;
  for (Canvas* c : canvases_) c->apply_screen();
}

// --- Hit testing ----------------------------------------------------------------------

// Walks up from the graphic: every canvas on the way must be enabled, the
// canvas groups must block raycasts, and the topmost canvas is the root.
bool EventSystem::hit_allowed(const Graphic& g, const Canvas*& root) const {
  root = nullptr;
  bool groups = true;
  for (const Transform* t = &g.transform(); t; t = t->parent()) {
    const GameObject& o = t->game_object();
    if (const Canvas* c = find_exact<Canvas>(o)) {
      if (!c->enabled()) return false;
      // Each canvas further up overwrites the last, which leaves the topmost one at the end. After
      // a false return root may hold a nested canvas, so callers must not use it.
      root = c;
    }
    if (groups) {
      if (const CanvasGroup* cg = find_exact<CanvasGroup>(o); cg && cg->enabled()) {
        if (!cg->blocksRaycasts) return false;
        // Ends only the group checks. The walk goes on, since a disabled canvas higher up must
        // still reject the hit.
        if (cg->ignoreParentGroups) groups = false;
      }
    }
  }
  // A graphic with no canvas above it cannot be hit, nor can one under a world-space root.
  return root && root->renderMode != RenderMode::WorldSpace;
}

namespace {
// Root first, so that index i is the same depth in two chains and the first mismatch is where the
// branches part.
void chain_of(const Transform* t, std::vector<const Transform*>& out) {
  out.clear();
  for (; t; t = t->parent()) out.push_back(t);
  std::reverse(out.begin(), out.end());
}

// A strict order: a canvas is not above itself, which the sort in collect_draw_list relies on.
bool canvas_above(const Canvas* a, const Canvas* b) {
  if (a->sortingOrder != b->sortingOrder) return a->sortingOrder > b->sortingOrder;
  return a->sequence() > b->sequence();
}
}  // namespace

// Under one root, the first differing ancestors decide. For Canvas/Panel/A and Canvas/Panel/B the
// chains differ at index 2, and the higher sibling index wins, however deep either branch
// continues.
bool EventSystem::draws_above(const Graphic& a, const Canvas* ra, const Graphic& b, const Canvas* rb) const {
  if (ra != rb) return canvas_above(ra, rb);
  chain_of(&a.transform(), chain_a_);
  chain_of(&b.transform(), chain_b_);
  const std::size_t n = std::min(chain_a_.size(), chain_b_.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (chain_a_[i] == chain_b_[i]) continue;
    if (i == 0) return false;  // different roots cannot happen under one canvas
    return chain_a_[i]->sibling_index() > chain_b_[i]->sibling_index();
  }
  // One is an ancestor of the other: the descendant draws over it.
  return chain_a_.size() > chain_b_.size();
}

// Keeps the best hit so far in a single pass instead of sorting. The flag and rect tests come
// first, so the walk up the parents in hit_allowed runs only for graphics under the point.
Graphic* EventSystem::raycast_graphic(Vec2 screen) const {
  Graphic* best = nullptr;
  const Canvas* best_root = nullptr;
  for (Graphic* g : graphics_) {
    if (!g->raycastTarget || !g->is_active_and_enabled()) continue;
    if (!g->rect_transform().contains_screen_point(screen)) continue;
    const Canvas* root = nullptr;
    if (!hit_allowed(*g, root)) continue;
    if (!best || draws_above(*g, root, *best, best_root)) {
      best = g;
      best_root = root;
    }
  }
  return best;
}

GameObject* EventSystem::raycast(Vec2 screen) const {
  Graphic* g = raycast_graphic(screen);
  return g ? &g->game_object() : nullptr;
}

// --- Draw list ----------------------------------------------------------------------------

void EventSystem::collect(const Transform& t, const Canvas* root, float alpha, std::vector<DrawItem>& out) const {
  const GameObject& o = t.game_object();
  if (!o.active_in_hierarchy()) return;
  if (const Canvas* c = find_exact<Canvas>(o); c && !c->enabled()) return;
  if (const CanvasGroup* cg = find_exact<CanvasGroup>(o); cg && cg->enabled())
    alpha = cg->ignoreParentGroups ? cg->alpha() : alpha * cg->alpha();
  for (Component* comp : o.components()) {
    auto* g = dynamic_cast<const Graphic*>(comp);
    if (!g || !g->enabled()) continue;
    DrawItem item;
    item.graphic = g;
    item.canvas = root;
    g->rect_transform().screen_corners(item.corners);
    item.alpha = g->own_alpha() * alpha;
    out.push_back(item);
  }
  for (const Transform* child : t.children()) collect(*child, root, alpha, out);
}

void EventSystem::collect_draw_list(std::vector<DrawItem>& out) const {
  out.clear();
  sorted_roots_.clear();
  // Nested canvases are left out here because collect reaches them through their root; adding them
  // would draw them twice.
  for (const Canvas* c : canvases_)
    if (c->is_root() && c->renderMode != RenderMode::WorldSpace && c->game_object().active_in_hierarchy())
      sorted_roots_.push_back(c);
  // The arguments are swapped to put the lowest canvas first: sorting order 0 is drawn before
  // 1000, which ends up on top.
  std::stable_sort(sorted_roots_.begin(), sorted_roots_.end(),
                   [](const Canvas* a, const Canvas* b) { return canvas_above(b, a); });
  for (const Canvas* root : sorted_roots_) {
    // Groups above the canvas object still count.
    float alpha = 1.0f;
    if (const Transform* p = root->transform().parent()) alpha = group_state(p->game_object()).alpha;
    collect(root->transform(), root, alpha, out);
  }
}

// The WCAG contrast formula: channels are made linear, weighted into a luminance and compared,
// with the lighter on top so argument order is irrelevant. Equal colours give 1; white on black
// gives 1.05 / 0.05 = 21. Alpha is ignored.
float contrast_ratio(const Color& a, const Color& b) {
  const auto lin = [](float v) { return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
  const auto lum = [&](const Color& c) { return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b); };
  const float la = lum(a), lb = lum(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// Expects items in draw order, as collect_draw_list leaves them, because whatever lies under a
// text is searched for at lower indices.
void mark_outlined_texts(std::vector<DrawItem>& items, float opaque, float min_contrast) {
  const auto bounds = [](const DrawItem& it, Vec2& lo, Vec2& hi) {
    lo = hi = it.corners[0];
    for (const Vec2& c : it.corners) {
      lo = Vec2(std::min(lo.x, c.x), std::min(lo.y, c.y));
      hi = Vec2(std::max(hi.x, c.x), std::max(hi.y, c.y));
    }
  };
  for (std::size_t i = 0; i < items.size(); ++i) {
    DrawItem& text = items[i];
    text.outline = false;
    if (!dynamic_cast<const Text*>(text.graphic)) continue;
    Vec2 lo, hi;
    bounds(text, lo, hi);
    const Vec2 mid((lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f);
    const Image* backing = nullptr;
    // Runs from i - 1 down to 0 and stops at the nearest sufficiently opaque image whose bounds
    // hold the text's centre. The decrement inside the test keeps the unsigned index from wrapping
    // within the body.
    for (std::size_t j = i; j-- > 0 && !backing;) {
      const DrawItem& under = items[j];
      const auto* img = dynamic_cast<const Image*>(under.graphic);
      if (!img || under.alpha < opaque) continue;
      Vec2 ulo, uhi;
      bounds(under, ulo, uhi);
      if (mid.x >= ulo.x && mid.x <= uhi.x && mid.y >= ulo.y && mid.y <= uhi.y) backing = img;
    }
    // With no image behind it the background is unknown, so the text is outlined whatever its
    // colour.
    if (!backing) {
      text.outline = true;
      continue;
    }
    Color shown = backing->color;
    if (const Sprite* s = backing->sprite.get())
      shown = Color(shown.r * s->color.r, shown.g * s->color.g, shown.b * s->color.b, shown.a);
    text.outline = contrast_ratio(text.graphic->color, shown) < min_contrast;
  }
}

// --- Event delivery ---------------------------------------------------------------------------

namespace {

template <typename H>
bool has_handler(const GameObject& o) {
  if (!o.active_in_hierarchy()) return false;
  for (Component* c : o.components()) {
    // The is_behaviour test must come before the static_cast. The handler interface is then found
    // by dynamic_cast, so implementing it is enough and nothing has to be registered.
    if (!c->is_behaviour() || !static_cast<Behaviour*>(c)->enabled()) continue;
    if (dynamic_cast<H*>(c)) return true;
  }
  return false;
}

// The nearest object from `o` up its parents with a handler for H.
template <typename H>
GameObject* handler_object(GameObject* o) {
  for (Transform* t = o ? &o->transform() : nullptr; t; t = t->parent())
    if (has_handler<H>(t->game_object())) return &t->game_object();
  return nullptr;
}

// Calls fn on every active and enabled behaviour of `o` implementing H.
template <typename H, typename Fn>
bool execute(World& world, GameObject* o, const char* step, Fn&& fn) {
  if (!o) return false;
  Ref<GameObject> self(o);
  bool any = false;
  // Handlers may destroy the object or change its components, so the loop tests self, rereads the
  // size and indexes afresh instead of holding iterators. The active check is repeated too: a
  // handler that deactivates the object stops the remaining ones.
  for (std::size_t i = 0; self && i < o->components().size(); ++i) {
    Component* c = o->components()[i];
    if (!c->is_behaviour() || !o->active_in_hierarchy()) continue;
    auto* b = static_cast<Behaviour*>(c);
    if (!b->enabled()) continue;
    H* h = dynamic_cast<H*>(c);
    if (!h) continue;
    any = true;
    world.guarded(b, step, [&] { fn(*h); });
  }
  return any;
}

// Only the nearest object with a handler gets the event; it does not travel on to parents further
// up.
template <typename H, typename Fn>
GameObject* execute_hierarchy(World& world, GameObject* from, const char* step, Fn&& fn) {
  GameObject* target = handler_object<H>(from);
  if (target) execute<H>(world, target, step, fn);
  return target;
}

}  // namespace

void EventSystem::pointer_down(Vec2 position, int button) {
  if (data_.pressed) return;  // one press at a time
  PointerEventData& e = data_;
  e.delta = Vec2(0.0f, 0.0f);
  e.position = position;
  e.press_position = position;
  e.button = button;
  e.pressed = true;
  e.dragging = false;
  e.eligible_for_click = true;
  e.use_drag_threshold = true;
  GameObject* over = raycast(position);
  e.pointer_current = over;
  e.raw_pointer_press = over;
  e.pointer_press = nullptr;
  // The drag target is looked up separately from the press target, so a button inside a draggable
  // list can take the press while the list takes the drag.
  e.pointer_drag = handler_object<DragHandler>(over);
  GameObject* pressed = execute_hierarchy<PointerDownHandler>(world_, over, "pointer down",
                                                              [&](PointerDownHandler& h) { h.on_pointer_down(e); });
  // An object that handles clicks but not presses still becomes the press target; without this the
  // release would have nothing to match.
  if (!pressed) pressed = handler_object<PointerClickHandler>(over);
  e.pointer_press = pressed;
  if (GameObject* drag = e.pointer_drag.get())
    execute<InitializePotentialDragHandler>(world_, drag, "initialize potential drag",
                                            [&](InitializePotentialDragHandler& h) { h.on_initialize_potential_drag(e); });
}

void EventSystem::pointer_move(Vec2 position) {
  PointerEventData& e = data_;
  e.delta = position - e.position;
  e.position = position;
  // Without a press only the position and delta are kept up to date; no handler is called.
  if (!e.pressed) return;
  if (e.delta.x == 0.0f && e.delta.y == 0.0f) return;
  e.pointer_current = raycast(position);
  GameObject* drag = e.pointer_drag.get();
  if (!drag) return;
  if (!e.dragging) {
    const Vec2 moved = position - e.press_position;
    const float t = drag_threshold;
    // Squared lengths avoid a root. Distance counts from the press position, so slow movement adds
    // up: with a threshold of 10, (6, 7) gives 85 < 100 and waits, while (8, 7) gives 113 and
    // starts the drag.
    if (e.use_drag_threshold && glm::dot(moved, moved) < t * t) return;
    e.dragging = true;
    execute<BeginDragHandler>(world_, drag, "begin drag", [&](BeginDragHandler& h) { h.on_begin_drag(e); });
  }
  // Once a drag runs, a different press target gets its pointer up early and loses the click. If
  // one object is both, the press stays and can still end in a click.
  if (GameObject* press = e.pointer_press.get(); press != drag) {
    if (press) execute<PointerUpHandler>(world_, press, "pointer up", [&](PointerUpHandler& h) { h.on_pointer_up(e); });
    e.eligible_for_click = false;
    e.pointer_press = nullptr;
    e.raw_pointer_press = nullptr;
  }
  // Fetched again because the handlers just called may have destroyed the drag target.
  if ((drag = e.pointer_drag.get()))
    execute<DragHandler>(world_, drag, "drag", [&](DragHandler& h) { h.on_drag(e); });
}

void EventSystem::pointer_up(Vec2 position, int button) {
  PointerEventData& e = data_;
  if (!e.pressed) return;
  // A release at a new place counts as a move first, so a drag can still begin or advance before
  // it ends.
  if (position != e.position) pointer_move(position);
  e.button = button;
  GameObject* over = raycast(position);
  e.pointer_current = over;
  if (GameObject* press = e.pointer_press.get())
    execute<PointerUpHandler>(world_, press, "pointer up", [&](PointerUpHandler& h) { h.on_pointer_up(e); });
  // A click needs the release to resolve to the same object as the press. Letting go elsewhere
  // sends pointer up but no click.
  GameObject* click = handler_object<PointerClickHandler>(e.pointer_current.get());
  if (GameObject* press = e.pointer_press.get(); press && press == click && e.eligible_for_click)
    execute<PointerClickHandler>(world_, press, "pointer click", [&](PointerClickHandler& h) { h.on_pointer_click(e); });
  // Drop comes before end drag, so the receiver is told while the drag is still in progress.
  if (e.pointer_drag && e.dragging)
    execute_hierarchy<DropHandler>(world_, e.pointer_current.get(), "drop", [&](DropHandler& h) { h.on_drop(e); });
  if (GameObject* drag = e.pointer_drag.get(); drag && e.dragging)
    execute<EndDragHandler>(world_, drag, "end drag", [&](EndDragHandler& h) { h.on_end_drag(e); });
  // Cleared only after the handlers have run: they still see the full press, and a pointer_down
  // made from inside one is ignored.
  e.pressed = false;
  e.dragging = false;
  e.eligible_for_click = false;
  e.pointer_press = nullptr;
  e.raw_pointer_press = nullptr;
  e.pointer_drag = nullptr;
}

// Moves in equal steps and lands exactly on `to`: from 0 to 100 in 4 steps visits 25, 50, 75 and
// 100. A count below 1 becomes 1.
void EventSystem::drag(Vec2 from, Vec2 to, int steps) {
  pointer_down(from);
  if (steps < 1) steps = 1;
  for (int i = 1; i <= steps; ++i) pointer_move(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
  pointer_up(to);
}

// Replaces and destroys the source owned before. A null source turns sampling off, as begin_frame
// then returns at once.
void EventSystem::own_pointer_source(std::unique_ptr<PointerSource> source) {
  owned_source_ = std::move(source);
  source_ = owned_source_.get();
}

void EventSystem::begin_frame() {
  if (!source_) return;
  PointerSample s;
  // Prefilled with the current state, so a source that leaves these fields alone reports no
  // change.
  s.position = data_.position;
  s.held = data_.pressed;
  source_->sample(s);
  // Applied before the pointer events, so that they are hit tested against the new layout.
  if (s.screen_width > 0 && s.screen_height > 0) set_screen_size(s.screen_width, s.screen_height);
  if (s.held && !data_.pressed) {
    // Records the position ahead of the press. At most one press or release is delivered per
    // frame, so a tap that falls entirely between two samples goes unnoticed.
    if (s.position != data_.position) pointer_move(s.position);
    pointer_down(s.position);
  } else if (!s.held && data_.pressed) {
    pointer_up(s.position);
  } else if (s.position != data_.position) {
    pointer_move(s.position);
  }
}

// --- Keyboard -----------------------------------------------------------------------------------

Ref<TouchScreenKeyboard> EventSystem::open_keyboard(std::string text) {
  // At most one keyboard is visible, so the previous one is cancelled first. It stays in
  // keyboards_, and its opener can still read the status and text through the handle.
  if (TouchScreenKeyboard* k = keyboard(); k && k->active()) k->cancel();
  keyboards_.push_back(std::make_unique<TouchScreenKeyboard>(std::move(text)));
  return keyboards_.back().get();
}

TouchScreenKeyboard* EventSystem::keyboard() const { return keyboards_.empty() ? nullptr : keyboards_.back().get(); }

// False after submit as well as after cancel; the opener has to ask the handle which of the two it
// was.
bool EventSystem::keyboard_visible() const {
  TouchScreenKeyboard* k = keyboard();
  return k && k->active();
}

}  // namespace eng::ui
