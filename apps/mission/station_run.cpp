#include "apps/mission/station_run.hpp"

#include "engine/input/script.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/widgets.hpp"
#include "game/frontend/freeplay.hpp"

#include <fmt/format.h>

namespace mission {

namespace {

using Kind = TimelineEntry::Kind;

// Frames the map is up before the tap, and before tapping again when the
// first tap started nothing.
constexpr std::uint64_t kSettleFrames = 2;
constexpr std::uint64_t kRetapFrames = 120;
// Frames after a tap on the panel's next page before looking at the page.
constexpr std::uint64_t kPageFrames = 3;
// The panel's button on to the next page of stations.
constexpr const char* kNextPage = "NextPage";

bool shown(const eng::GameObject& o) {
  if (o.destroying() || !o.active_in_hierarchy()) return false;
  for (const eng::Transform* t = &o.transform(); t; t = t->parent())
    if (const eng::ui::Canvas* c = t->game_object().get_component<eng::ui::Canvas>(); c && !c->enabled()) return false;
  return true;
}

// The text drawn on a button: its first child's.
const eng::ui::Text* label(const eng::GameObject& o) {
  const eng::Transform& t = o.transform();
  if (t.child_count() == 0) return nullptr;
  return t.child(0)->game_object().get_component<eng::ui::Text>();
}

}  // namespace

void StationRun::scene_loaded(eng::World& world) {
  map_ = world.find_object_of_type<game::FreePlayMap>();
  next_try_ = kSettleFrames;
  playing_ = false;
  reported_ = false;
}

eng::GameObject* StationRun::button(eng::World& world) const {
  for (eng::GameObject* o : world.objects()) {
    if (!o->get_component<eng::ui::Button>() || !o->get_component<eng::ui::RectTransform>() || !shown(*o)) continue;
    if (const eng::ui::Text* text = label(*o); text && text->text == title_) return o;
  }
  return nullptr;
}

eng::GameObject* StationRun::next_page(eng::World& world) const {
  for (eng::GameObject* o : world.objects())
    if (o->name == kNextPage && o->get_component<eng::ui::Button>() && o->get_component<eng::ui::RectTransform>() && shown(*o))
      return o;
  return nullptr;
}

bool StationRun::after_frame(eng::World& world, eng::Input* input, std::uint64_t frames_in_scene, Timeline& timeline,
                             std::string& error) {
  fresh_ = Outcome::None;
  game::FreePlayMap* map = map_.get();
  if (!map) return true;
  const double t = world.time().time;
  if (!playing_ && map->playing()) {
    playing_ = true;
    timeline.add(t, Kind::Note, fmt::format("station: {}", map->playing()->title));
  }
  if (playing_ && !reported_) {
    const eng::GameObject* panel = map->resultPanel.get();
    const eng::ui::Text* line = map->resultText.get();
    if (panel && line && panel->active_in_hierarchy() && !line->text.empty()) {
      reported_ = true;
      const bool won = line->text.find(": won") != std::string::npos;
      fresh_ = won ? Outcome::Won : Outcome::Lost;
      timeline.add(t, Kind::Outcome, fmt::format("outcome: {} ({})", won ? "won" : "lost", line->text));
    }
  }
  // The tap: once the map has settled, again while nothing plays. A station
  // on another page of the panel is looked for page by page, as a person
  // turns them with the panel's next button.
  if (!input || playing_ || frames_in_scene < next_try_) return true;
  eng::GameObject* target = button(world);
  next_try_ = frames_in_scene + kRetapFrames;
  if (!target) {
    target = next_page(world);
    next_try_ = frames_in_scene + kPageFrames;
  }
  if (!target) {
    std::string titles;
    for (eng::GameObject* o : world.objects())
      if (const auto* station = o->get_component<game::FreePlayStation>(); station && !o->destroying())
        titles += fmt::format("{}\"{}\"", titles.empty() ? "" : ", ", station->title);
    error = fmt::format("--station \"{}\": the map shows no station of that name (the stations: {})", title_, titles);
    return false;
  }
  const eng::Vec2 at = target->get_component<eng::ui::RectTransform>()->screen_rect().center();
  eng::InputScript tap;
  tap.frame(world.time().frame_count).tap(at.x, at.y);
  input->add_source<eng::ScriptedInputSource>(std::move(tap));
  return true;
}

}  // namespace mission
