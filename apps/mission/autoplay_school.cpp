#include "apps/mission/autoplay_school.hpp"
#include "apps/mission/autoplay_screen.hpp"

#include "engine/ui/events.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/widgets.hpp"
#include "game/activities/labelling.hpp"
#include "game/activities/school.hpp"
#include "game/action/story.hpp"

#if __has_include("engine/nav/nav.hpp")
#include "engine/nav/nav.hpp"
#include "game/action/watchers.hpp"
#define MISSION_AUTOPLAY_NAV 1
#endif

#include <algorithm>
#include <cmath>
#include <array>
#include <string_view>
#include <utility>

namespace mission {

namespace {

// The labels of the buttons a player presses on the school's screens as they
// come up: a board's start, the end of the labelling, the first decoration.
constexpr std::array<std::string_view, 4> kPress = {"Tap to Start", "Start", "Done", "Stars"};

// What a pupil knows: the teacher's questions and their answers.
constexpr std::array<std::pair<std::string_view, std::string_view>, 1> kAnswers = {{
    {"Which of these is a fruit?", "A banana"},
}};

// Watchers: nearer than this ahead they are gone round; a way round passes
// them at least this far off, or the walker waits for them to move on.
constexpr float kWatchWithin = 10.0f;
constexpr float kPassClear = 5.0f;
// How far a point beside a watcher may be moved to lie on the mesh, and how
// much longer than the straight line a way round may be (more: a wall is in between).
constexpr float kOnMesh = 1.5f;
constexpr float kDetourStretch = 1.5f;

using screen::flat;

// Frames before a button still shown is tapped again (a panel that closes a
// moment after its button is pressed is not pressed twice).
constexpr std::uint64_t kRetapFrames = 300;
// A drag: frames of moving from the picture to its slot, and frames held on
// the slot before the finger comes up.
constexpr int kDragSteps = 8;
constexpr int kHoldSteps = 2;

// The text on an object's first child, as labels on buttons and pictures sit.
eng::ui::Text* first_label(const eng::GameObject& o) {
  for (std::size_t i = 0; i < o.transform().child_count(); ++i)
    if (auto* t = o.transform().child(i)->game_object().get_component<eng::ui::Text>()) return t;
  return nullptr;
}

// The school's screens are the subtrees of the level roots (or scene roots)
// that hold one of its activities.
bool under(const eng::GameObject& o, const std::vector<const eng::GameObject*>& roots) {
  for (const eng::Transform* t = &o.transform(); t; t = t->parent())
    if (std::find(roots.begin(), roots.end(), &t->game_object()) != roots.end()) return true;
  return false;
}

const eng::GameObject* root_of(const eng::GameObject& o) {
  const eng::Transform* t = &o.transform();
  while (t->parent() && t->parent()->game_object().name != "Levels") t = t->parent();
  return &t->game_object();
}

}  // namespace

void SchoolPlayer::scene_loaded(eng::World& world) {
  events_ = world.service<eng::ui::EventSystem>();
  buttons_.clear();
  pictures_.clear();
  slots_.clear();
  quizzes_.clear();
  watchers_.clear();
  last_detour_ = Detour::None;
  dragging_ = false;
#ifdef MISSION_AUTOPLAY_NAV
  for (eng::GameObject* o : world.objects())
    if (!o->destroying() && (o->get_component<game::teachercaught>() || o->get_component<game::teachercaught11>()))
      watchers_.emplace_back(o);
#endif

  std::vector<const eng::GameObject*> roots;
  for (eng::GameObject* o : world.objects()) {
    if (o->destroying()) continue;
    if (o->get_component<game::kidswallcontrols>() || o->get_component<game::LabellingScreen>() ||
        o->get_component<game::PlaceInOrder>() || o->get_component<game::ClassificationActivity>() ||
        o->get_component<game::quizcontrols>()) {
      const eng::GameObject* r = root_of(*o);
      if (std::find(roots.begin(), roots.end(), r) == roots.end()) roots.push_back(r);
    }
  }
  auto item = [](eng::GameObject& o) {
    Item it;
    it.object = &o;
    it.rect = o.get_component<eng::ui::RectTransform>();
    it.selectable = o.get_component<eng::ui::Selectable>();
    it.label = first_label(o);
    return it;
  };
  // A quiz panel: its answers, and its first text outside them (the question).
  auto quiz = [&item](eng::GameObject& panel) {
    Quiz q;
    q.panel = &panel;
    std::vector<eng::ui::Text*> texts;
    std::vector<eng::ui::Button*> answers;
    panel.get_components_in_children(texts, true);
    panel.get_components_in_children(answers, true);
    for (eng::ui::Button* b : answers) q.answers.push_back(item(b->game_object()));
    for (eng::ui::Text* t : texts)
      if (!t->game_object().get_component_in_parent<eng::ui::Button>()) {
        q.question = t;
        break;
      }
    return q;
  };
  // The lesson's quiz, put up by the teacher after the lesson.
  for (eng::GameObject* o : world.objects())
    if (auto* lesson = o->get_component<game::Lvl3scr>(); lesson && !o->destroying() && lesson->quizgame)
      quizzes_.push_back(quiz(*lesson->quizgame));
  if (roots.empty()) return;

  // Creation order, the same every run.
  for (eng::GameObject* o : world.objects()) {
    if (o->destroying() || !under(*o, roots)) continue;
    if (o->get_component<game::DraggableImage>()) pictures_.push_back(item(*o));
    else if (o->get_component<game::SlotHandler>()) slots_.push_back(item(*o));
    else if (o->get_component<eng::ui::Button>()) buttons_.push_back(item(*o));
    if (o->get_component<game::quizcontrols>()) quizzes_.push_back(quiz(*o));
  }
}

// Drawn: on, and every canvas above it enabled.
bool SchoolPlayer::visible(const Item& item) const {
  const eng::GameObject* o = item.object.get();
  if (!screen::visible(o) || !item.rect) return false;
  for (const eng::Transform* t = &o->transform(); t; t = t->parent())
    if (auto* canvas = t->game_object().get_component<eng::ui::Canvas>(); canvas && !canvas->enabled()) return false;
  return true;
}

// Nothing drawn over its centre: a finger there lands on it.
bool SchoolPlayer::on_top(const Item& item) const {
  if (!events_) return true;
  const eng::GameObject* hit = events_->raycast(item.rect->screen_rect().center());
  for (const eng::Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
    if (&t->game_object() == item.object.get()) return true;
  return false;
}

SchoolMove SchoolPlayer::drag_step() {
  ++step_;
  if (step_ <= kDragSteps) {
    const float f = static_cast<float>(step_) / kDragSteps;
    return {SchoolMove::Move, from_ + (to_ - from_) * f};
  }
  if (step_ <= kDragSteps + kHoldSteps) return {SchoolMove::Wait, to_};
  dragging_ = false;
  return {SchoolMove::Up, to_};
}

SchoolMove SchoolPlayer::look(eng::World& world, bool free) {
  if (dragging_) return drag_step();
  const std::uint64_t frame = world.time().frame_count;
  bool up = false;  // a school screen is on

  auto tap = [&](Item& b) -> bool {
    if (!visible(b)) {
      b.last_tap = 0;
      return false;
    }
    up = true;
    if (!free) return false;
    if (b.selectable && !b.selectable->is_interactable()) return false;
    if (b.last_tap != 0 && frame - b.last_tap < kRetapFrames) return false;
    if (!on_top(b)) return false;
    b.last_tap = frame;
    return true;
  };

  for (Item& b : buttons_) {
    const eng::ui::Text* label = b.label.get();
    if (!label || std::find(kPress.begin(), kPress.end(), std::string_view(label->text)) == kPress.end()) continue;
    if (tap(b)) {
      eng::Log::info("autoplay: taps \"{}\"", label->text);
      return {SchoolMove::Tap, b.rect->screen_rect().center()};
    }
  }

  for (Quiz& q : quizzes_) {
    if (!screen::visible(q.panel.get())) continue;
    up = true;
    const eng::ui::Text* question = q.question.get();
    if (!question) continue;
    for (const auto& [asked, answer] : kAnswers) {
      if (question->text != asked) continue;
      for (Item& a : q.answers)
        if (a.label && a.label->text == answer && tap(a)) {
          eng::Log::info("autoplay: answers \"{}\"", a.label->text);
          return {SchoolMove::Tap, a.rect->screen_rect().center()};
        }
    }
  }

  // A picture not yet in a slot, and the slot with its name.
  for (Item& p : pictures_) {
    if (!visible(p)) continue;
    up = true;
    const eng::GameObject* parent = p.object->transform().parent() ? &p.object->transform().parent()->game_object() : nullptr;
    if (parent && parent->get_component<game::SlotHandler>()) continue;  // placed
    if (!free || !p.label || !on_top(p)) continue;
    for (Item& s : slots_) {
      if (!visible(s) || !s.label || s.label->text != p.label->text) continue;
      eng::Log::info("autoplay: drags \"{}\" to its name", p.label->text);
      dragging_ = true;
      step_ = 0;
      from_ = p.rect->screen_rect().center();
      to_ = s.rect->screen_rect().center();
      return {SchoolMove::Down, from_};
    }
  }
  for (const Item& s : slots_)
    if (visible(s)) up = true;
  return {up ? SchoolMove::Wait : SchoolMove::None, {}};
}

Detour SchoolPlayer::detour(eng::World& world, const eng::Vec3& from, const eng::Vec3& to, eng::Vec3& via) {
  const Detour d = plan_detour(world, from, to, via);
  if (d != last_detour_) {
    if (d == Detour::Via) eng::Log::info("autoplay: goes round the watcher");
    else if (d == Detour::Hold) eng::Log::info("autoplay: waits for the watcher to move on");
    else eng::Log::info("autoplay: the way ahead is clear");
    last_detour_ = d;
  }
  return d;
}

Detour SchoolPlayer::plan_detour(eng::World& world, const eng::Vec3& from, const eng::Vec3& to, eng::Vec3& via) {
#ifdef MISSION_AUTOPLAY_NAV
  eng::NavMeshSystem* nav = world.service<eng::NavMeshSystem>();
  if (!nav) return Detour::None;
  const eng::Vec3 ahead = flat(to - from);
  const float length = eng::math::length(ahead);
  if (length < 1e-3f) return Detour::None;
  const eng::Vec3 dir = ahead / length;
  const eng::Vec3 side = eng::math::cross(eng::math::kUp, dir);
  for (const eng::Ref<eng::GameObject>& w : watchers_) {
    const eng::GameObject* watcher = w.get();
    if (!screen::visible(watcher)) continue;
    const eng::Vec3 at = flat(watcher->transform().position() - from);
    const float along = eng::math::dot(at, dir);
    const float across = eng::math::dot(at, side);
    // Behind, beyond the goal, far off, or well clear of the line: no matter.
    if (along <= 0.0f || along > length + kPassClear || eng::math::length(at) > kWatchWithin) continue;
    if (std::abs(across) >= kPassClear) continue;
    // Round it on the side away from it, or on the other side if that one is walled.
    const float away = across > 0.0f ? -1.0f : 1.0f;
    for (float s : {away, -away}) {
      const eng::Vec3 beside = watcher->transform().position() + side * (s * kPassClear);
      eng::Vec3 hit;
      if (!nav->sample_position(beside, kOnMesh, hit)) continue;
      if (eng::math::length(flat(hit - watcher->transform().position())) < kPassClear * 0.9f) continue;
      eng::NavMeshPath path;
      if (!nav->calculate_path(from, hit, path) || path.status != eng::NavPathStatus::Complete) continue;
      float walked = 0.0f;
      for (std::size_t i = 1; i < path.corners.size(); ++i)
        walked += eng::math::length(flat(path.corners[i] - path.corners[i - 1]));
      if (walked > kDetourStretch * eng::math::length(flat(hit - from)) + 0.5f) continue;
      via = hit;
      return Detour::Via;
    }
    return Detour::Hold;
  }
#else
  (void)world, (void)from, (void)to, (void)via;
#endif
  return Detour::None;
}

}  // namespace mission
