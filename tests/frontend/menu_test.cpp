// The main menu, the difficulty buttons, the loading screen and the small
// screen components.
#include "frontend_fixture.hpp"

#include "engine/scene/scene_manager.hpp"
#include "game/frontend/menu.hpp"
#include "game/frontend/settings.hpp"

namespace {

// Checks the main menu, the difficulty buttons, the loading screen and a few small screen
// components. The tests call the button methods directly and then compare what holds at once with
// what holds a frame later, since scene changes and some panel changes wait for the next frame.
// Adverts and launched commands are read from the fixture's records, and the difficulty is
// followed from button to stored value and back.
class MenuTest : public test::FrontendFixture {
 protected:
  game::menu* menu_screen() {
    auto* m = make_with<game::menu>("MenuManager");
    m->exitpopup = make("ExitPopup");
    m->exitpopup->set_active(false);
    return m;
  }
};

// The time scale is set to 0 first, as a frozen level would leave it, so that the 1 afterwards
// must come from the menu's start.
TEST_F(MenuTest, StartResumesTimeTurnsLandscapeAndLoadsAnAdvert) {
  world.time().time_scale = 0.0f;
  menu_screen();
  frames(1);
  EXPECT_EQ(world.time().time_scale, 1.0f);
  EXPECT_EQ(screen->orientation(), eng::ScreenOrientation::LandscapeLeft);
  EXPECT_EQ(local_ads->counts().interstitial_loads, 1);
}

TEST_F(MenuTest, PlayShowsAnAdvertAndGoesOnAtOnce) {
  with_empty_scenes();
  auto* m = menu_screen();
  frames(1);
  m->play();
  // The advert is counted before any frame has run, and the scene changes on the next one, so
  // play() does not wait for the advert to be closed.
  EXPECT_EQ(local_ads->counts().interstitials_shown, 1);
  EXPECT_EQ(scene_after_frame(), "PlayerSelection");
}

TEST_F(MenuTest, ExitAsksAndNoClosesOnTheNextFrame) {
  auto* m = menu_screen();
  frames(1);
  m->exit();
  EXPECT_TRUE(m->exitpopup->active_self());
  EXPECT_EQ(local_ads->counts().interstitials_shown, 1);
  // Pressing no leaves the popup open until the next frame closes it, which is why it is checked
  // on both sides of the frame. Pressing yes asks to quit within the call.
  m->exitno();
  EXPECT_TRUE(m->exitpopup->active_self());
  frames(1);
  EXPECT_FALSE(m->exitpopup->active_self());
  EXPECT_FALSE(world.quit_requested());
  m->exityes();
  EXPECT_TRUE(world.quit_requested());
}

TEST_F(MenuTest, RateOpensTheStorePage) {
  auto* m = menu_screen();
  m->rateus();
  ASSERT_EQ(launched->size(), 1u);
  EXPECT_EQ(launched->at(0), (std::vector<std::string>{"xdg-open", eng::store_page_url()}));

  // A deployment whose store setting is not a web address opens nothing.
  ::setenv("MISSION_STORE_URL", "file:///etc/passwd", 1);
  m->rateus();
  ::unsetenv("MISSION_STORE_URL");
  EXPECT_EQ(launched->size(), 1u);
}

TEST_F(MenuTest, DifficultyButtonsStoreAndLoad) {
  struct Case {
    void (game::selectmode::*button)();
    int difficulty;
  };
  const Case cases[] = {{&game::selectmode::easy, 2}, {&game::selectmode::medium, 3}, {&game::selectmode::difficult, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.difficulty);
    // Each button gets its own world and its own store, so neither the shared instance nor a
    // stored difficulty from the previous case can make the next one pass.
    eng::World w;
    eng::ScopedPrefs fresh;
    auto& sm = w.add_service<eng::SceneManager>(w, test::empty_scenes());
    auto* mode = w.create_object("Difficulty")->add_component<game::selectmode>();
    w.step();
    EXPECT_EQ(game::selectmode::instance.get(), mode);
    (mode->*c.button)();
    EXPECT_EQ(mode->speed, c.difficulty);
    EXPECT_EQ(eng::PlayerPrefs::current().get_int(game::keys::clowns), c.difficulty);
    w.step();
    EXPECT_EQ(sm.active_scene_name(), "Loading");
  }
  // The log is kept over all three cases, so a count of 1 means that just one of the three buttons
  // writes this line.
  EXPECT_EQ(log.count_containing("clicked"), 1u);
}

TEST_F(MenuTest, DifficultyScreenReadsTheStoredOne) {
  store().set_int(game::keys::clowns, 4);
  auto* mode = make_with<game::selectmode>();
  frames(1);
  EXPECT_EQ(mode->speed, 4);
}

TEST_F(MenuTest, LoadingBarFillsWhileTheLevelLoads) {
  eng::BuildList list;
  list.add("Loading", "tests/frontend/data/empty.scene.json");
  list.add("Main_Scene", "scenes/Main_Scene.scene.json");
  auto& sm = world.add_service<eng::SceneManager>(world, std::move(list));
  sm.set_async_budget(4);  // a few objects a frame, so the load takes frames
  auto* loader = make_with<game::LoadingBarScript>("Loader");
  eng::GameObject* bar = make("Bar");
  auto* image = bar->add_component<eng::ui::Image>();
  image->set_fill_amount(0.0f);
  loader->loadingbar = image;
  std::vector<float> fills;
  int partly = 0, full = 0;
  // The limit of 2000 frames makes a load that never ends fail at the check below instead of
  // hanging the test.
  for (int i = 0; i < 2000 && sm.active_scene_name() != "Main_Scene"; ++i) {
    // The bar shows the progress the load had when the frame began (the load
    // goes on at the end of the frame).
    const eng::AsyncSceneLoad* load = loader->loading();
    // A value of -1 marks a frame that began without a running load. Such a frame still adds to
    // the fills but skips the comparison with the progress.
    const float progress = load && !load->is_done() ? load->progress() : -1.0f;
    frames(1);
    if (sm.active_scene_name() == "Main_Scene") break;
    fills.push_back(image->fill_amount());
    if (progress < 0.0f) continue;
    // Three times the load's progress: full from a third of the load on.
    EXPECT_FLOAT_EQ(image->fill_amount(), std::min(1.0f, progress * 3.0f)) << "progress " << progress;
    // With a progress of 0.2 the bar must stand at 0.6 and counts as partly filled; with 0.5 the
    // product is 1.5, is cut to 1 and counts as full. Both kinds must occur, or the run has not
    // tested the formula on both sides of the cut.
    partly += progress > 0.0f && progress < 1.0f / 3.0f;
    full += progress > 1.0f / 3.0f;
  }
  ASSERT_EQ(sm.active_scene_name(), "Main_Scene");
  ASSERT_GE(fills.size(), 3u);
  EXPECT_TRUE(std::is_sorted(fills.begin(), fills.end()));
  EXPECT_GT(fills.back(), 0.0f);
  EXPECT_GT(partly, 0) << "frames with the bar on its way";
  EXPECT_GT(full, 0) << "frames with the bar full before the load is done";
  EXPECT_TRUE(log.contains("Pro :0"));
}

TEST_F(MenuTest, ProgressBarStartsAtThirtyPercentAndDrains) {
  auto* p = make_with<game::progresbar>();
  auto* mask = make("Mask")->add_component<eng::ui::Image>();
  p->mask = mask;
  frames(1);
  const float after_one = mask->fill_amount();
  // One frame takes off a hundredth of its time plus 0.001, so 0.3 becomes about 0.29883. At 60
  // frames a second that is about 0.07 a second, which empties the bar after roughly 4.3 seconds.
  // The twelve seconds run in all are well past that, and the bar must stop at exactly 0.
  EXPECT_NEAR(after_one, 0.3f - (1.0f / 60.0f / 100.0f + 0.001f), 1e-5f);
  seconds(2.0f);
  EXPECT_LT(mask->fill_amount(), after_one);
  seconds(10.0f);
  EXPECT_EQ(mask->fill_amount(), 0.0f);
}

TEST_F(MenuTest, PanelClosersAndTheDeveloperKey) {
  with_empty_scenes();
  auto* skip = make_with<game::skipbutton>();
  skip->dialogskip = make("Skip");
  skip->btnskip();
  EXPECT_FALSE(skip->dialogskip->active_self());
  auto* err = make_with<game::errorshow>();
  err->error = make("Error");
  err->erroroff();
  EXPECT_FALSE(err->error->active_self());

  make_with<game::BuildManager>();
  frames(1);
  key_down(eng::Key::F1);
  EXPECT_EQ(scene_after_frame(), "Splash");  // build index 0
}

}  // namespace
