/*
 * Finds an activity's buttons by what their clicks call and decides which one to tap next. At
 * scene load a table of activities and operations is matched against the scene's buttons, and the
 * matches are kept in table order. Each frame the caller asks for a tap and lands the finger
 * itself; a tapped flag and last seen score per match, plus one shared tap time, decide when the
 * next is due.
 */
#include "apps/mission/autoplay_activity.hpp"

#include "engine/reflect/reflect.hpp"

namespace mission {

namespace {

// A person's pace: at most about 8 taps a second (real time).
constexpr double kTapGap = 0.125;

bool shown(const eng::GameObject& o) {
  if (o.destroying() || !o.active_in_hierarchy()) return false;
  for (const eng::Transform* t = &o.transform(); t; t = t->parent())
    if (const eng::ui::Canvas* c = t->game_object().get_component<eng::ui::Canvas>(); c && !c->enabled()) return false;
  return true;
}

}  // namespace

ActivityPlayer::ActivityPlayer(std::vector<ActivityButton> table, const char* score_field)
    : table_(std::move(table)), score_field_(score_field) {}

void ActivityPlayer::scene_loaded(eng::World& world) {
  found_.clear();
  // Far enough in the past that the first tap passes the gap check even at time zero.
  last_tap_ = -1e9;
  const eng::Registry& registry = eng::Registry::global();
  const eng::ClassInfo* text_class = registry.find("Text");
  // In table order, then the scene's creation order: the same every run.
  for (const ActivityButton& entry : table_) {
    const eng::ClassInfo* cls = registry.find(entry.activity);
    if (!cls) continue;
    for (eng::GameObject* o : world.objects()) {
      if (o->destroying()) continue;
      eng::ui::Button* b = o->get_component<eng::ui::Button>();
      if (!b) continue;
      for (const eng::BoundCall& call : b->onClick.calls) {
        eng::Component* target = call.component.get();
        if (!target || !call.op || call.op->name != entry.op || !cls->is_instance(target)) continue;
        Found f;
        f.button = b;
        f.rect = o->get_component<eng::ui::RectTransform>();
        f.image = o->get_component<eng::ui::Image>();
        f.when = entry.when;
        // The cast below relies on the field's declared target being exactly Text; otherwise the
        // score stays null and the button gets one tap per showing.
        if (entry.when == TapWhen::ScoreMoved && score_field_)
          if (const eng::FieldInfo* field = cls->field(score_field_);
              field && field->type->get_ref && field->type->target_class && field->type->target_class() == text_class)
            f.score = static_cast<eng::ui::Text*>(field->type->get_ref(field->address(target)));
        found_.push_back(std::move(f));
        break;
      }
    }
  }
}

bool ActivityPlayer::tappable(const Found& f, const eng::ui::EventSystem* events) const {
  const eng::ui::Button* b = f.button.get();
  if (!b || !f.rect || !shown(b->game_object()) || !b->is_interactable()) return false;
  if (!events) return true;
  const eng::GameObject* hit = events->raycast(f.rect->screen_rect().center());
  // The ray may hit a child such as a label, so its parents are searched for the button.
  for (const eng::Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
    if (&t->game_object() == &b->game_object()) return true;
  return false;
}

bool ActivityPlayer::play(eng::World& world, const eng::ui::EventSystem* events, bool finger_free,
                          const eng::ui::RectTransform*& tap) {
  tap = nullptr;
  bool on_screen = false;
  const double now = world.time().unscaled_time;
  Found* due = nullptr;
  for (Found& f : found_) {
    // A covered button is not tapped but still counts as on screen, so the activity keeps the
    // finger.
    const bool can = tappable(f, events);
    if (!f.button || !shown(f.button->game_object())) {
      f.tapped = false;  // gone: a Once button counts again when it comes back
      continue;
    }
    on_screen = true;
    const bool lit = f.image && f.image->color.a >= 0.999f;
    if (f.when == TapWhen::Lit && !lit) f.tapped = false;
    // The first due match wins, yet the loop runs on so that later matches still get their flags
    // cleared.
    if (due || !can) continue;
    switch (f.when) {
      case TapWhen::Once:
      case TapWhen::Lit:
        if (!f.tapped && (f.when == TapWhen::Once || lit)) due = &f;
        break;
      case TapWhen::Repeat:
        due = &f;
        break;
      case TapWhen::ScoreMoved:
        if (!f.tapped || (f.score && f.score->text != f.score_seen)) due = &f;
        break;
    }
  }
  if (!on_screen) return false;
  // State changes only when a tap is handed out: after one at 10.0 s, a frame at 10.1 leaves the
  // button due, and 10.125 taps it.
  if (due && finger_free && now - last_tap_ >= kTapGap) {
    due->tapped = true;
    if (due->score) due->score_seen = due->score->text;
    last_tap_ = now;
    tap = due->rect.get();
  }
  return true;
}

}  // namespace mission
