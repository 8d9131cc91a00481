/*
 * Drives the screens between the main menu and a level: the menu buttons, the level carousel and
 * list, the difficulty choice and the loading bar. Choices travel between scenes through the
 * preference store: the carousel opens at the stored level, and a difficulty button stores its
 * number before asking for the loading scene. That scene's script then loads the main scene in the
 * background while a routine updates the bar frame by frame. The small components at the end close
 * panels, drain a bar or answer a developer key, and work on their own.
 */
#include "game/frontend/menu.hpp"

#include "engine/input/input.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/activities/progress_bar.hpp"
#include "game/frontend/detail.hpp"
#include "game/frontend/platform_bridge.hpp"
#include "game/frontend/progress.hpp"
#include "game/frontend/scene_names.hpp"

namespace game {

using frontend_detail::load_scene;
using frontend_detail::prefs;

// --- menu ---------------------------------------------------------------------------

void menu::start() {
  frontend_detail::set_time_scale(world(), 1.0f);  // un-pauses anything left paused
  frontend_platform::set_landscape_left(world());
  // Requested when the menu opens, ahead of play and exit, which only show an advertisement and
  // never load one.
  frontend_platform::load_interstitial(world());
}

void menu::play() {
  // The advertisement does not hold the menu up: the scene load follows at once.
  frontend_platform::show_interstitial(world());
  load_scene(world(), scenes::PlayerSelection);
}

void menu::rateus() { frontend_platform::open_store_page(world()); }

// Leaving takes two steps: this only opens the confirmation panel, then exityes quits or exitno
// hides the panel again.
void menu::exit() {
  frontend_platform::show_interstitial(world());
  exitpopup->set_active(true);
}

void menu::exityes() { frontend_platform::quit(world()); }

// The panel is still active when this returns; the routine hides it after its wait.
void menu::exitno() { start_routine(hide_exit_popup()); }

void menu::freeplay() { load_scene(world(), scenes::select_map); }

eng::Routine menu::hide_exit_popup() {
  co_await eng::wait_seconds(0.0f);  // the next frame
  exitpopup->set_active(false);
}

void menu::reflect(eng::Reflector<menu>& r) {
  r.field<&menu::exitpopup>("exitpopup")
      .op<&menu::play>("play")
      .op<&menu::rateus>("rateus")
      .op<&menu::exit>("exit")
      .op<&menu::exityes>("exityes")
      .op<&menu::exitno>("exitno")
      .op<&menu::freeplay>("freeplay");
}

// --- leveliconShow -----------------------------------------------------------------

namespace {
// A page index, not a count: pages 0 to 9 make ten.
constexpr int kLastCarouselPage = 9;
}

void leveliconShow::start() {
  const int key = prefs().get_int(keys::key);
  eng::Log::info("{}", key - 1);
  // Level 11 opens on the last page.
  const int page = key == 11 ? kLastCarouselPage : key - 1;
  // Only this page's button is switched on and no other is switched off, so the rest have to be
  // inactive in the scene beforehand.
  eng::entry(playbutton, page)->set_active(true);
  count = page;
}

// Both arrows are worked out from count on every frame, so next and previous need not touch them.
// Page 0 hides the previous arrow and page 9 hides the next one.
void leveliconShow::update() {
  previousbutton->set_active(count != 0);
  nextbutton->set_active(count != kLastCarouselPage);
}

void leveliconShow::next() {
  if (count == kLastCarouselPage + 1) return;
  // Past the last page there is nothing to turn to; the page shown stays.
  if (count + 1 < 0 || static_cast<std::size_t>(count + 1) >= playbutton.size()) return;
  // From page 4, count becomes 5, button 5 is shown and button 4 is hidden. The bounds test above
  // comes first, so a refused turn leaves both count and the buttons as they were.
  count += 1;
  playbutton[static_cast<std::size_t>(count)]->set_active(true);
  eng::entry(playbutton, count - 1)->set_active(false);
}

void leveliconShow::previous() {
  if (count == 0) return;
  // With count at least 1 and inside the list, count and count - 1 are both valid indexes for the
  // lines below.
  if (count < 1 || static_cast<std::size_t>(count) >= playbutton.size()) return;
  playbutton[static_cast<std::size_t>(count)]->set_active(false);
  playbutton[static_cast<std::size_t>(count - 1)]->set_active(true);
  // Lowered last, because both lines above index from the old page: from 3, button 3 is hidden,
  // button 2 is shown and count becomes 2.
  count -= 1;
}

void leveliconShow::reflect(eng::Reflector<leveliconShow>& r) {
  r.field<&leveliconShow::nextbutton>("nextbutton")
      .field<&leveliconShow::previousbutton>("previousbutton")
      .field<&leveliconShow::playbutton>("playbutton")
      .field<&leveliconShow::count>("count")
      .op<&leveliconShow::next>("next")
      .op<&leveliconShow::previous>("previous");
}

// --- levelgenerator ------------------------------------------------------------------

void levelgenerator::down() {
  // The loops go over pointers to the members, so the list holds no copies of the references. Each
  // of the ten buttons has to be set in the scene, as none is tested for null.
  for (auto* b : {&lv1, &lv2, &lv3, &lv4, &lv5}) (*b)->set_active(false);
  for (auto* b : {&lv6, &lv7, &lv8, &lv9, &lv10}) (*b)->set_active(true);
  btnup->set_active(true);
  btndwn->set_active(false);
}

void levelgenerator::reflect(eng::Reflector<levelgenerator>& r) {
  r.field<&levelgenerator::btnup>("btnup")
      .field<&levelgenerator::btndwn>("btndwn")
      .field<&levelgenerator::lv1>("lv1")
      .field<&levelgenerator::lv2>("lv2")
      .field<&levelgenerator::lv3>("lv3")
      .field<&levelgenerator::lv4>("lv4")
      .field<&levelgenerator::lv5>("lv5")
      .field<&levelgenerator::lv6>("lv6")
      .field<&levelgenerator::lv7>("lv7")
      .field<&levelgenerator::lv8>("lv8")
      .field<&levelgenerator::lv9>("lv9")
      .field<&levelgenerator::lv10>("lv10")
      .op<&levelgenerator::down>("down");
}

// --- selectmode -------------------------------------------------------------------------

eng::Ref<selectmode> selectmode::instance;

void selectmode::start() {
  instance = this;
  // Reads 0 until a difficulty has been chosen once.
  speed = prefs().get_int(keys::clowns);
}

// Shared by the three buttons. The number is stored before the scene load is requested, so it is
// in the preferences by the time another scene reads it; medium, for example, stores 3 under
// clowns.
void selectmode::choose(int difficulty) {
  prefs().set_int(keys::clowns, difficulty);
  speed = difficulty;
  load_scene(world(), scenes::Loading);
}

void selectmode::easy() {
  eng::Log::info("clicked");
  choose(2);
}
void selectmode::medium() { choose(3); }
void selectmode::difficult() { choose(4); }

void selectmode::reflect(eng::Reflector<selectmode>& r) {
  r.field<&selectmode::speed>("speed")
      .op<&selectmode::easy>("easy")
      .op<&selectmode::medium>("medium")
      .op<&selectmode::difficult>("difficult");
}

// --- LoadingBarScript ---------------------------------------------------------------------

void LoadingBarScript::start() { start_routine(load_level()); }

void LoadingBarScript::LoadButton() { start_routine(load_level()); }

eng::Routine LoadingBarScript::load_level() {
  // Gives up one frame before the load is requested, so loading() still returns null during that
  // time.
  co_await eng::next_frame();
  auto* manager = world().service<eng::SceneManager>();
  if (!manager) {
    eng::Log::warning("LoadingBarScript: no scene manager, '{}' cannot be loaded", scenes::Main_Scene);
    // Ends the routine with load_ and the bar unchanged; the warning is the only sign.
    co_return;
  }
  // Kept in a member and not a local, so that loading() can hand it out while the routine is
  // suspended.
  load_ = manager->load_scene_async(scenes::Main_Scene);
  // Lets the new scene take over as soon as it is ready, with no further step from this script.
  load_->allow_scene_activation = true;
  eng::Log::info("Pro :{}", load_->progress());
  while (!load_->is_done()) {
    // Full from a third of the load on.
    loadingbar->set_fill_amount(load_->progress() * 3.0f);
    // Waiting here gives one bar update per frame; without it the loop would hold the thread and
    // the screen would not redraw.
    co_await eng::next_frame();
  }
}

void LoadingBarScript::reflect(eng::Reflector<LoadingBarScript>& r) {
  r.field<&LoadingBarScript::loadingbar>("loadingbar")
      .field<&LoadingBarScript::m_Text>("m_Text")
      .op<&LoadingBarScript::LoadButton>("LoadButton");
}

// --- small screen components -----------------------------------------------------------------

void skipbutton::btnskip() { dialogskip->set_active(false); }
void skipbutton::reflect(eng::Reflector<skipbutton>& r) {
  r.field<&skipbutton::dialogskip>("dialogskip").op<&skipbutton::btnskip>("btnskip");
}

void errorshow::erroroff() { error->set_active(false); }
void errorshow::reflect(eng::Reflector<errorshow>& r) {
  r.field<&errorshow::error>("error").op<&errorshow::erroroff>("erroroff");
}

// Sets the starting fill by hand; neither max nor current takes part in it.
void progresbar::start() { mask->set_fill_amount(0.3f); }

void progresbar::update() {
  // The image clamps the fill, so an empty bar stays at 0; a pause holds it.
  ProgressBar::drain(*mask, *this, {0.001f});
}

void progresbar::GetCurrentFill() {}

void progresbar::reflect(eng::Reflector<progresbar>& r) {
  r.field<&progresbar::max>("max")
      .field<&progresbar::current>("current")
      .field<&progresbar::mask>("mask")
      .op<&progresbar::GetCurrentFill>("GetCurrentFill");
}

void BuildManager::update() {
  auto* input = world().service<eng::Input>();
  // This load takes a build index, where the other loads in these screens take a scene name.
  if (input && input->key_down(eng::Key::F1)) load_scene(world(), 0);
}

void BuildManager::reflect(eng::Reflector<BuildManager>& r) {
  r.field<&BuildManager::panel1>("panel1").field<&BuildManager::panel2>("panel2");
}

}  // namespace game
