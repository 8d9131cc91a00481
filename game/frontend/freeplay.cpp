/*
 * Takes a station from its button to its result. Play() hands the station to the map, which hides
 * the town and starts the activity; the activity's end comes back through the game manager's
 * handlers into outcome(), which pays, shows the result and starts the routine that reloads the
 * scene. That reload is what clears playing_, as nothing here resets it. FreePlayGameManager and
 * FreePlayMap must sit on the same object, since end_station() finds the map with get_component.
 * StationPages works apart from this flow and only turns pages.
 */
#include "game/frontend/freeplay.hpp"

#include "engine/input/input.hpp"
#include "engine/scene/instantiate.hpp"
#include "game/frontend/detail.hpp"
#include "game/frontend/progress.hpp"
#include "game/level/hud_popup_manager.hpp"
#include "game/tags.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace game {

using frontend_detail::load_scene;
using frontend_detail::prefs;

// --- stations ------------------------------------------------------------------------------

void FreePlayStation::Play() {
  FreePlayMap* map = world().find_object_of_type<FreePlayMap>();
  if (!map) {
    eng::Log::error("FreePlayStation '{}': no free-play map in the scene", game_object().path());
    return;
  }
  map->play(*this);
}

void FreePlayStation::reflect(eng::Reflector<FreePlayStation>& r) {
  r.field<&FreePlayStation::title>("title")
      .field<&FreePlayStation::activity>("activity")
      .field<&FreePlayStation::activityTemplate>("activityTemplate")
      .field<&FreePlayStation::coins>("coins")
      .field<&FreePlayStation::usesStick>("usesStick")
      .op<&FreePlayStation::Play>("Play");
}

// --- the map -------------------------------------------------------------------------------

void FreePlayMap::start() {
  show_coins();
  if (eng::GameObject* s = stick.get()) s->set_active(false);
}

void FreePlayMap::update() {
  // playing_ stays set while the result is showing, so Escape is ignored until the map has been
  // reloaded.
  if (playing_) return;
  eng::Input* input = world().service<eng::Input>();
  if (input && input->key_down(eng::Key::Escape)) home();
}

void FreePlayMap::home() { load_scene(world(), scenes::Menu); }

void FreePlayMap::show_coins() {
  if (eng::ui::Text* text = coinsText.get()) text->text = fmt::format("{}", prefs().get_int(keys::Coins));
}

void FreePlayMap::play(FreePlayStation& station) {
  if (playing_) return;
  eng::GameObject* subtree = station.activity.get();
  eng::Template* built = station.activityTemplate.get();
  // Checked before any state changes, so a station without an activity leaves the map on screen
  // and ready for another choice.
  if (!subtree && !built) {
    eng::Log::error("FreePlayStation '{}' names no activity (activity or activityTemplate)", station.game_object().path());
    return;
  }
  // Set before the activity is switched on or built, so an outcome reported during that step
  // already finds its station.
  playing_ = &station;
  reported_ = false;
  eng::Log::info("Station {}", station.title);
  town->set_active(false);
  if (eng::GameObject* s = stick.get()) s->set_active(station.usesStick);
  // When a station names both, the subtree is used and the template is ignored.
  if (subtree) subtree->set_active(true);
  else eng::instantiate(world(), *built, activityRoot.get());
}

void FreePlayMap::outcome(bool won) {
  FreePlayStation* station = playing_.get();
  if (!station || reported_) return;  // on the map, or the outcome was already taken
  // Set before the payment, so a second report, such as onFail() after onSuccess(), returns above
  // and the coins are paid once.
  reported_ = true;
  if (won && station->coins != 0) {
    GameManager& gm = *eng::Ref<GameManager>(get_component<GameManager>());
    gm.CoinsAddition(station->coins);
  }
  // Comes after the payment because show_coins() reads the balance afresh from the preferences.
  show_coins();
  // A station titled Darts with 50 coins gives "Darts: won! +50 coins". With 0 coins the line
  // still says "+0 coins", although nothing was added.
  resultText->text = won ? fmt::format("{}: won! +{} coins", station->title, station->coins)
                         : fmt::format("{}: lost", station->title);
  resultPanel->set_active(true);
  start_routine(back_to_map());
}

eng::Routine FreePlayMap::back_to_map() {
  // Real time: the activity may have stopped the clock on its way out.
  co_await eng::wait_realtime(returnTime);
  // Loading the map afresh puts every station back as it was.
  load_scene(world(), world().active_scene().name);
}

void FreePlayMap::reflect(eng::Reflector<FreePlayMap>& r) {
  r.field<&FreePlayMap::town>("town")
      .field<&FreePlayMap::activityRoot>("activityRoot")
      .field<&FreePlayMap::resultPanel>("resultPanel")
      .field<&FreePlayMap::resultText>("resultText")
      .field<&FreePlayMap::coinsText>("coinsText")
      .field<&FreePlayMap::returnTime>("returnTime")
      .field<&FreePlayMap::stick>("stick")
      .op<&FreePlayMap::home>("home");
}

// --- the stations panel ------------------------------------------------------------------------

void StationPages::start() { show(page); }

// May ask for page -1, just as Next() may ask for one past the end; show() brings both back into
// range.
void StationPages::Previous() { show(page - 1); }

void StationPages::Next() { show(page + 1); }

void StationPages::show(int index) {
  const int count = static_cast<int>(pages.size());
  if (count == 0) return;
  // With 3 pages, Next() on the last asks for 3 and gets 2, so the page stays. The return for an
  // empty list must come first, because the upper bound would be -1, below the lower one, which
  // std::clamp does not allow.
  page = std::clamp(index, 0, count - 1);
  for (int i = 0; i < count; ++i)
    if (eng::GameObject* p = pages[static_cast<std::size_t>(i)].get()) p->set_active(i == page);
  // With a single page both buttons are hidden, since 0 > 0 and 0 < 0 are both false.
  if (eng::GameObject* b = previous.get()) b->set_active(page > 0);
  if (eng::GameObject* b = next.get()) b->set_active(page < count - 1);
  if (eng::ui::Text* text = pageText.get()) text->text = fmt::format("Page {} / {}", page + 1, count);
}

void StationPages::reflect(eng::Reflector<StationPages>& r) {
  r.field<&StationPages::pages>("pages")
      .field<&StationPages::previous>("previous")
      .field<&StationPages::next>("next")
      .field<&StationPages::pageText>("pageText")
      .field<&StationPages::page>("page")
      .op<&StationPages::Previous>("Previous")
      .op<&StationPages::Next>("Next");
}

// --- the map's managers ------------------------------------------------------------------------

void FreePlayGameManager::start() {
  // This override does not call GameManager::start(), so whatever the map needs from the start has
  // to be set here.
  Instance = this;
  // An activity may have stopped the clock before the map was reloaded, so normal speed is put
  // back.
  world().time().time_scale = 1.0f;
  if (Screen* screen = world().service<Screen>()) screen->set_orientation(ScreenOrientation::LandscapeLeft);
  player = world().find_with_tag(player_tag());
  if (HUD_PopupManager* hud = hudPopupManager.get(); hud && hud->CoinsText)
    hud->CoinsText->text = fmt::format("{}", prefs().get_int(keys::Coins));
}

// The success and fail handlers all end here, and a barrel fail counts as an ordinary loss.
void FreePlayGameManager::end_station(bool won) {
  eng::Ref<FreePlayMap>(get_component<FreePlayMap>())->outcome(won);
}

void FreePlayGameManager::onSuccess() { end_station(true); }
void FreePlayGameManager::onFail() { end_station(false); }
void FreePlayGameManager::onbarrelFail() { end_station(false); }
// No level to go on to and none to skip: both bring the map back.
void FreePlayGameManager::onNextLevel() { load_scene(world(), world().active_scene().name); }
void FreePlayGameManager::onVideoSkip() { onNextLevel(); }

void FreePlayLevelManager::start() {
  // Two separate static pointers, differing only in case. Both are set, as callers may use either;
  // lockeddoor, for one, goes through the lower-case one.
  instance = this;
  Instance = this;
  LevelName = world().active_scene().name;
  LevelNumber = 0;  // no level: nothing is selected or unlocked from here
  isTimeTrial = false;
  UseTimer = false;
  ObjectiveCount = 0;
  // Links the game manager back to this object, if one is assigned.
  if (GameManager* gm = gameManager.get()) gm->levelManager = this;
}

}  // namespace game
