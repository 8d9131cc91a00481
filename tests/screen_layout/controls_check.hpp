// A look at the controls on the screen at one moment, as a finger meets them.
//
// A control is an element that takes a press: a raycast-target graphic whose
// nearest handler (itself or a parent with a pointer down, up, click or drag
// behaviour) is interactable. A button's own graphics (its label, its icon)
// are part of it. What is shown is what the event system draws: active, under
// enabled canvases. An element wholly under a later graphic (not a text, not
// a part of its own control) is hidden and not looked at when that graphic
// hides it: opaque (at least half), or a popup's shade (a tap-taking graphic
// that presses nothing), or a control over the whole screen ("tap to start").
//
// Faults at one moment:
// - two shown controls overlap (a finger on one hits the other, or the wrong one);
// - a control overlaps the minimap, a pause button, a stick's area or the coin
//   counter (other than that pause button or stick itself);
// - a text drawn over a control leaves it (its shown lines, not its rect);
// - a control whose middle a later-drawn graphic covers (opaque, not a text,
//   not a part of it, not the screen fader's passing cover) is still pressed
//   by a tap there: the finger meets a panel and presses what is under it.
// A stick's area is its ring when one is drawn, else its pad, at its rest
// place: a knob (and what it carries) follows the finger, and so does
// whatever the finger drags, which is not looked at while it is dragged.
#pragma once

#include "engine/ui/text_layout.hpp"
#include "engine/ui/ui.hpp"
#include "game/player/joystick.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace screen_test {

using eng::ui::Rect;

// A pair that overlaps on purpose, with the reason. `a` and `b` are ends of
// the two paths (either order).
struct AllowedOverlap {
  const char* a;
  const char* b;
  const char* why;
};

struct Fault {
  std::string where;           // "level 9 1280x720"
  double first = 0, last = 0;  // game seconds
  int frames = 0;
  std::string text;  // what overlaps what, with the rects at the first sight
};

inline std::string rect_text(const Rect& r) {
  return fmt::format("({:.0f}, {:.0f}, {:.0f} x {:.0f})", r.min.x, r.min.y, r.size.x, r.size.y);
}

inline bool overlap(const Rect& a, const Rect& b, float slack = 0.5f) {
  return a.min.x + slack < b.max().x && b.min.x + slack < a.max().x && a.min.y + slack < b.max().y &&
         b.min.y + slack < a.max().y;
}

inline bool inside(const Rect& inner, const Rect& outer, float slack = 0.5f) {
  return inner.min.x >= outer.min.x - slack && inner.min.y >= outer.min.y - slack &&
         inner.max().x <= outer.max().x + slack && inner.max().y <= outer.max().y + slack;
}

class ControlsCheck {
 public:
  explicit ControlsCheck(std::vector<AllowedOverlap> allowed = {}) : allowed_(std::move(allowed)) {}

  // Looks at what `es` shows now; `where` names the run and screen size.
  // The sticks' rest places are read on the run's own screen (`native`) and
  // kept for looks at other sizes in between.
  void look(const eng::ui::EventSystem& es, const std::string& where, double time, bool native = true) {
    ++looks_;
    es.collect_draw_list(items_);
    const eng::ui::PointerEventData& pointer = es.pointer();
    dragged_ = pointer.dragging ? pointer.pointer_drag.get() : nullptr;
    collect_pieces(es, native);
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
      const Piece& a = pieces_[i];
      if (a.hidden) continue;
      // Against the other controls (a pause button or a stick: against the places below).
      if (a.control && a.owner != a.control) {
        for (std::size_t j = i + 1; j < pieces_.size(); ++j) {
          const Piece& b = pieces_[j];
          if (b.hidden || !b.control || b.control == a.control || b.owner == b.control) continue;
          if (!overlap(a.rect, b.rect) || nested(*a.control, *b.control)) continue;
          add(where, time, *a.control, a.rect, *b.control, b.rect, "overlaps");
        }
      }
      // The HUD's fixed places against every control but their own.
      if (!a.reserved) continue;
      for (const Piece& b : pieces_) {
        if (b.hidden || !b.control || b.control == a.control || b.control == a.owner) continue;
        if (overlap(a.rect, b.rect)) add(where, time, *b.control, b.rect, *a.object, a.rect, fmt::format("lies over {} of", a.reserved));
      }
    }
    check_texts(where, time);
    check_reach(es, where, time);
  }

  std::vector<Fault> faults() const {
    std::vector<Fault> out;
    for (const auto& [key, f] : faults_) out.push_back(f);
    std::sort(out.begin(), out.end(), [](const Fault& a, const Fault& b) { return a.first < b.first; });
    return out;
  }
  int looks() const { return looks_; }
  // The most controls seen shown at once (a check that saw none checked nothing).
  std::size_t most_controls() const { return most_controls_; }

  static std::string report(const std::vector<Fault>& faults) {
    std::string out;
    for (const Fault& f : faults)
      out += fmt::format("{} at {:.2f} s (to {:.2f} s, {} frames): {}\n", f.where, f.first, f.last, f.frames, f.text);
    return out;
  }

 private:
  struct Piece {
    const eng::GameObject* object = nullptr;   // the graphic's object
    const eng::GameObject* control = nullptr;  // its handler, when it takes presses
    const eng::GameObject* owner = nullptr;    // a fixed place's own control (a ring's stick, a pause button)
    const char* reserved = nullptr;            // which fixed place of the HUD it is
    Rect rect;
    Rect at;  // where it is drawn now (a stick's rect is kept at its rest place)
    float alpha = 0.0f;
    bool taps = false;  // a raycast target
    bool hidden = false;
  };

  static Rect rect_of(const eng::Vec2 (&c)[4]) {
    eng::Vec2 lo = c[0], hi = c[0];
    for (const eng::Vec2& p : c) {
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    return Rect{lo, hi - lo};
  }

  template <typename H>
  static bool has(const eng::GameObject& o) {
    for (eng::Component* c : o.components())
      if (c->is_behaviour() && static_cast<eng::Behaviour*>(c)->enabled() && dynamic_cast<H*>(c)) return true;
    return false;
  }
  static bool presses(const eng::GameObject& o) {
    return has<eng::ui::PointerDownHandler>(o) || has<eng::ui::PointerUpHandler>(o) ||
           has<eng::ui::PointerClickHandler>(o) || has<eng::ui::BeginDragHandler>(o) || has<eng::ui::DragHandler>(o) ||
           has<eng::ui::InitializePotentialDragHandler>(o);
  }
  // The control a press on the graphic reaches: the nearest object up from it
  // with a press handler, when interactable (a drop target alone takes none).
  static const eng::GameObject* handler_of(const eng::GameObject& o) {
    for (const eng::Transform* t = &o.transform(); t; t = t->parent()) {
      const eng::GameObject& g = t->game_object();
      if (!presses(g)) continue;
      if (const auto* s = g.get_component<eng::ui::Selectable>(); s && !s->is_interactable()) return nullptr;
      return &g;
    }
    return nullptr;
  }
  static bool blocks_raycasts(const eng::GameObject& o) {
    for (const eng::Transform* t = &o.transform(); t; t = t->parent()) {
      const auto* cg = t->game_object().get_component<eng::ui::CanvasGroup>();
      if (cg && cg->enabled()) {
        if (!cg->blocksRaycasts) return false;
        if (cg->ignoreParentGroups) break;
      }
    }
    return true;
  }
  static bool under(const eng::GameObject& o, const eng::GameObject* root) {
    for (const eng::Transform* t = &o.transform(); root && t; t = t->parent())
      if (&t->game_object() == root) return true;
    return false;
  }
  static bool nested(const eng::GameObject& a, const eng::GameObject& b) { return under(a, &b) || under(b, &a); }
  static const eng::GameObject* parent_of(const eng::GameObject& o) {
    const eng::Transform* p = o.transform().parent();
    return p ? &p->game_object() : nullptr;
  }
  // The HUD's fixed places: the minimap, the pause buttons, the sticks' rings
  // (or pads), the coin counter, by their names under their canvases.
  static const char* reserved_place(const eng::GameObject& o) {
    const eng::GameObject* parent = parent_of(o);
    const std::string& up = parent ? parent->name : o.name;
    if (o.name == "Minimap" && up == "HUD") return "the minimap";
    if ((o.name == "CoinIcon" || o.name == "CoinsText") && up == "HUD") return "the coin counter";
    if ((o.name == "PauseButton" && up == "PlayerControls") || (o.name == "VehiclePause" && up == "VehicleControls"))
      return "the pause button";
    if (o.name.ends_with("Ring") && (up == "PlayerControls" || up == "VehicleControls")) return "the stick's area";
    if (o.get_component<game::Joystick>()) return "the stick's area";
    return nullptr;
  }
  // The screen scale of a graphic's canvas (screen pixels per canvas unit).
  static float screen_scale(const eng::ui::Graphic& g) {
    const eng::ui::RectTransform& rt = g.rect_transform();
    const float w = rt.size().x;
    return w > 0 ? std::max(rt.screen_rect().size.x / w, 1e-3f) : 1.0f;
  }
  // How far the stick carrying `o` (or `o` itself) is from its rest place, in screen pixels.
  eng::Vec2 knob_offset(const eng::GameObject& o, float scale) const {
    for (const auto& [knob, offset] : knob_offsets_)
      if (under(o, knob)) return offset * scale;
    return {0.0f, 0.0f};
  }

  void collect_pieces(const eng::ui::EventSystem& es, bool native) {
    pieces_.clear();
    if (native) {
      knob_offsets_.clear();
      for (const eng::ui::DrawItem& item : items_) {
        const auto* stick = item.graphic->game_object().get_component<game::Joystick>();
        if (!stick || stick->m_StartPos == eng::Vec3(0.0f)) continue;
        const eng::Vec3 at = item.graphic->transform().position();
        knob_offsets_.emplace_back(&item.graphic->game_object(),
                                   eng::Vec2(at.x - stick->m_StartPos.x, at.y - stick->m_StartPos.y) /
                                       screen_scale(*item.graphic));
      }
    }
    const Rect screen{{0.0f, 0.0f}, {static_cast<float>(es.screen_width()), static_cast<float>(es.screen_height())}};
    for (const eng::ui::DrawItem& item : items_) {
      const eng::ui::Graphic& g = *item.graphic;
      const eng::GameObject& o = g.game_object();
      Piece p;
      p.object = &o;
      p.rect = p.at = rect_of(item.corners);
      p.rect.min = p.rect.min - knob_offset(o, screen_scale(g));
      p.alpha = item.alpha;
      p.taps = g.raycastTarget && blocks_raycasts(o);
      p.control = p.taps ? handler_of(o) : nullptr;
      p.reserved = item.alpha > 0.0f ? reserved_place(o) : nullptr;
      if (p.reserved && p.control == &o) {
        p.owner = &o;  // a pause button, a stick's knob or pad
      } else if (p.reserved && o.name.ends_with("Ring")) {
        // A ring is the area of the stick of its name under the same canvas.
        const std::string stick = o.name.substr(0, o.name.size() - 4);
        for (const eng::Transform* c : parent_of(o)->transform().children())
          if (c->game_object().name == stick) p.owner = &c->game_object();
      }
      if (dragged_ && under(o, dragged_)) p.control = nullptr, p.reserved = nullptr;
      // A control over the whole screen is a backdrop ("tap to start"): it
      // hides what is under it, and what is drawn on it is its popup's.
      if (p.control && inside(screen, p.rect)) p.control = nullptr;
      pieces_.push_back(p);
    }
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
      Piece& p = pieces_[i];
      if (!p.control && !p.reserved) continue;
      for (std::size_t j = i + 1; j < pieces_.size() && !p.hidden; ++j) {
        const Piece& cover = pieces_[j];
        if (cover.alpha <= 0.0f || !inside(p.rect, cover.rect, 0.0f)) continue;
        // A text covers only its letters; a control's own graphics are part of it.
        if (dynamic_cast<const eng::ui::Text*>(items_[j].graphic) || under(*cover.object, p.control)) continue;
        p.hidden = cover.alpha >= 0.5f || (cover.taps && !cover.control);  // opaque, or a shade or backdrop
      }
    }
    seen_.clear();
    for (const Piece& p : pieces_)
      if (p.control && !p.hidden && std::find(seen_.begin(), seen_.end(), p.control) == seen_.end())
        seen_.push_back(p.control);
    most_controls_ = std::max(most_controls_, seen_.size());
  }

  static bool fader_cover(const eng::GameObject& o) {
    for (const eng::Transform* t = &o.transform(); t; t = t->parent())
      if (t->game_object().get_component<eng::ui::ScreenFader>()) return true;
    return false;
  }

  // A tap at the middle of a control that a later graphic covers must not
  // reach the control.
  void check_reach(const eng::ui::EventSystem& es, const std::string& where, double time) {
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
      const Piece& p = pieces_[i];
      if (!p.control) continue;
      const eng::Vec2 mid = p.at.center();
      const Rect point{mid, {0.0f, 0.0f}};
      const Piece* cover = nullptr;
      for (std::size_t j = pieces_.size(); j-- > i + 1 && !cover;) {
        const Piece& c = pieces_[j];
        if (c.alpha < 0.5f || !inside(point, c.at, 0.0f) || under(*c.object, p.control)) continue;
        if (dynamic_cast<const eng::ui::Text*>(items_[j].graphic) || fader_cover(*c.object)) continue;
        cover = &c;
      }
      if (!cover) continue;
      const eng::GameObject* hit = es.raycast(mid);
      if (hit && handler_of(*hit) == p.control)
        add(where, time, *p.control, p.at, *cover->object, cover->at, "is pressed through");
    }
  }

  // Texts drawn over a control must lie inside it.
  void check_texts(const std::string& where, double time) {
    for (std::size_t i = 0; i < items_.size(); ++i) {
      const auto* text = dynamic_cast<const eng::ui::Text*>(items_[i].graphic);
      if (!text || items_[i].alpha <= 0.0f || (dragged_ && under(text->game_object(), dragged_))) continue;
      const Rect box = pieces_[i].rect;
      bool near = false;
      for (std::size_t j = 0; j < i && !near; ++j)
        near = pieces_[j].control && !pieces_[j].hidden && overlap(box, pieces_[j].rect);
      if (!near) continue;
      text->shown_text(shown_);
      if (shown_.empty()) continue;
      const eng::ui::RectTransform& rt = text->rect_transform();
      eng::ui::layout_text(eng::ui::game_font(), shown_, rt.size(), eng::ui::style_of(*text), layout_);
      if (layout_.lines.empty()) continue;
      const float s = screen_scale(*text);
      eng::Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
      for (const eng::ui::TextLine& l : layout_.lines) {
        const float x0 = box.min.x + l.x * s, top = box.max().y - l.y * s;
        lo = {std::min(lo.x, x0), std::min(lo.y, top - layout_.size * s)};
        hi = {std::max(hi.x, x0 + l.width * s), std::max(hi.y, top)};
      }
      const Rect lines{lo, hi - lo};
      for (std::size_t j = 0; j < i; ++j) {
        const Piece& p = pieces_[j];
        if (!p.control || p.hidden || !overlap(lines, p.rect) || inside(lines, p.rect)) continue;
        add(where, time, text->game_object(), lines, *p.control, p.rect, fmt::format("(\"{}\") leaves", shown_.substr(0, 30)));
      }
    }
  }

  bool allowed(const std::string& a, const std::string& b) const {
    for (const AllowedOverlap& x : allowed_)
      if ((a.ends_with(x.a) && b.ends_with(x.b)) || (a.ends_with(x.b) && b.ends_with(x.a))) return true;
    return false;
  }

  void add(const std::string& where, double time, const eng::GameObject& a, const Rect& ra, const eng::GameObject& b,
           const Rect& rb, const std::string& how) {
    const std::string pa = "/" + a.path(), pb = "/" + b.path();
    if (allowed(pa, pb)) return;
    auto [it, fresh] = faults_.try_emplace(std::make_tuple(where, pa, how.substr(0, 6), pb));
    Fault& f = it->second;
    if (fresh) {
      f.where = where;
      f.first = time;
      f.text = fmt::format("{} {} {} {} {}", pa, rect_text(ra), how, pb, rect_text(rb));
    }
    if (fresh || f.last != time) ++f.frames;
    f.last = time;
  }

  std::vector<AllowedOverlap> allowed_;
  std::vector<eng::ui::DrawItem> items_;
  std::vector<Piece> pieces_;
  std::vector<const eng::GameObject*> seen_;
  std::vector<std::pair<const eng::GameObject*, eng::Vec2>> knob_offsets_;  // from the rest place, canvas units
  const eng::GameObject* dragged_ = nullptr;
  std::map<std::tuple<std::string, std::string, std::string, std::string>, Fault> faults_;
  std::string shown_;
  eng::ui::TextLayout layout_;
  int looks_ = 0;
  std::size_t most_controls_ = 0;
};

}  // namespace screen_test
