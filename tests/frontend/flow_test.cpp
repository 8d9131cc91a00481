// The front end played through its real scene files with scripted input:
// taps on the on-screen buttons, from the splash screen to the level scene.
#include "frontend_fixture.hpp"

#include "engine/anim/rig.hpp"
#include "engine/input/script.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/scene/check.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/frontend/selection.hpp"

#include <cmath>
#include <set>

namespace {

class FlowTest : public test::FrontendFixture {
 protected:
  FlowTest() { scenes = &world.add_service<eng::SceneManager>(world, "scenes/build_list.json"); }

  const std::string& active() const { return world.active_scene().name; }

  // Steps until `scene` is active; false after `max_frames`.
  bool run_until(const std::string& scene, int max_frames = 400) {
    for (int i = 0; i < max_frames && active() != scene; ++i) frames(1);
    return active() == scene;
  }

  // A tap on the middle of the active on-screen object `name`, played as
  // scripted input from the next frame on; then two frames (press, release).
  void tap_on(const std::string& name) {
    eng::GameObject* o = world.find(name);
    ASSERT_NE(o, nullptr) << name << " is not on screen in " << active();
    auto* rt = o->get_component<eng::ui::RectTransform>();
    ASSERT_NE(rt, nullptr) << name;
    const eng::Vec2 at = rt->screen_rect().center();
    eng::InputScript script;
    script.frame(world.time().frame_count).tap(at.x, at.y);
    input->add_source<eng::ScriptedInputSource>(std::move(script));
    frames(2);
  }

  // Splash to the level selection as the boy.
  void to_level_selection() {
    ASSERT_TRUE(scenes->load_scene_now("Splash"));
    EXPECT_EQ(active(), "Splash");
    ASSERT_TRUE(run_until("Menu")) << "the splash screen goes on to the menu";
    frames(1);
    tap_on("Play");
    ASSERT_TRUE(run_until("PlayerSelection", 3));
    EXPECT_EQ(local_ads->counts().interstitials_shown, 1);
    frames(1);
    tap_on("SelectBoy");
    ASSERT_TRUE(run_until("levelselecion", 3));
    EXPECT_EQ(store().get_int(game::keys::character), 0);
    frames(1);
  }

  // From the difficulty screen through the loading screen; returns the bar's fills.
  std::vector<float> through_loading(const std::string& difficulty) {
    scenes->set_async_budget(3);  // a few objects a frame: the load takes several frames
    tap_on(difficulty);
    EXPECT_TRUE(run_until("Loading", 3));
    std::vector<float> fills;
    // However many frames the load takes at this budget (it grows with the levels).
    for (int i = 0; i < 100000 && active() == "Loading"; ++i) {
      if (eng::GameObject* bar = world.find("Bar")) fills.push_back(bar->get_component<eng::ui::Image>()->fill_amount());
      frames(1);
    }
    return fills;
  }
};

TEST_F(FlowTest, FromTheSplashToTheFirstLevel) {
  to_level_selection();
  EXPECT_EQ(store().get_int(game::keys::openlevel), 1);

  // A locked icon does nothing.
  eng::GameObject* locked = world.find("Level2");
  ASSERT_NE(locked, nullptr);
  EXPECT_EQ(locked->get_component<eng::ui::Image>()->sprite->name, "LevelLocked2");
  EXPECT_FALSE(locked->transform().child(0)->game_object().active_self());
  tap_on("Level2");
  frames(10);
  EXPECT_EQ(active(), "levelselecion");
  EXPECT_EQ(store().get_int(game::keys::key), 1);

  tap_on("Level1");
  ASSERT_TRUE(run_until("characterselection", 3));
  frames(1);
  std::vector<float> fills = through_loading("Medium");
  EXPECT_EQ(store().get_int(game::keys::clowns), 3);
  ASSERT_TRUE(run_until("Main_Scene", 1));
  ASSERT_GE(fills.size(), 3u) << "the loading screen was up for a few frames";
  EXPECT_TRUE(std::is_sorted(fills.begin(), fills.end()));
  EXPECT_GT(fills.back(), 0.0f);

  frames(1);
  EXPECT_EQ(store().get_int(game::keys::key), 1);
  EXPECT_EQ(game::levelmanager::GetLevel(), 1);
  ASSERT_NE(world.find("LevelContent/Levels/Level1"), nullptr) << "the first level's root is shown";
  EXPECT_EQ(world.find("LevelContent/Levels/Level2"), nullptr);
  EXPECT_NE(world.find("LevelContent/Houses/House1"), nullptr);
  EXPECT_EQ(world.errors_reported(), 0u) << log.lines().back().text;
}

TEST_F(FlowTest, AnUnlockedLaterLevel) {
  store().set_int(game::keys::openlevel, 4);
  store().set_int(game::keys::key, 1);
  to_level_selection();
  EXPECT_EQ(world.find("Level4")->get_component<eng::ui::Image>()->sprite->name, "LevelIcon4");
  EXPECT_EQ(world.find("Level5")->get_component<eng::ui::Image>()->sprite->name, "LevelLocked5");
  tap_on("Level3");
  ASSERT_TRUE(run_until("characterselection", 3));
  frames(1);
  through_loading("Difficult");
  ASSERT_TRUE(run_until("Main_Scene", 1));
  frames(1);
  EXPECT_EQ(store().get_int(game::keys::key), 3);
  EXPECT_EQ(store().get_int(game::keys::clowns), 4);
  EXPECT_NE(world.find("LevelContent/Levels/Level3"), nullptr);
  EXPECT_EQ(world.find("LevelContent/Levels/Level1"), nullptr);
  EXPECT_NE(world.find("LevelContent/Houses/House1"), nullptr);
  EXPECT_EQ(world.errors_reported(), 0u) << log.lines().back().text;
}

TEST_F(FlowTest, QuickPlayTurnsTheCarouselAndItsPagesGoStraightToLoading) {
  to_level_selection();
  tap_on("QuickPlay");
  ASSERT_NE(world.find("Page1"), nullptr) << "the carousel opens on the selected level";
  frames(1);
  EXPECT_EQ(world.find("PreviousPage"), nullptr);
  tap_on("NextPage");
  frames(1);
  EXPECT_EQ(world.find("Page1"), nullptr);
  ASSERT_NE(world.find("PreviousPage"), nullptr);
  tap_on("Page2");  // locked: nothing
  frames(40);
  EXPECT_EQ(active(), "levelselecion");
  EXPECT_EQ(store().get_int(game::keys::key), 1);
  tap_on("PreviousPage");
  // The two-page list: down, and back up through the scene's wiring.
  tap_on("Down");
  EXPECT_EQ(world.find("ListLevel1"), nullptr);
  ASSERT_NE(world.find("ListLevel10"), nullptr);
  tap_on("Up");
  EXPECT_NE(world.find("ListLevel5"), nullptr);
  EXPECT_EQ(world.find("ListLevel6"), nullptr);
  ASSERT_NE(world.find("Down"), nullptr);
  // Level 1's page skips the difficulty screen: "Loading" half a second later.
  tap_on("Page1");
  frames(25);
  EXPECT_EQ(active(), "levelselecion");
  ASSERT_TRUE(run_until("Loading", 10));
  ASSERT_TRUE(run_until("Main_Scene"));
  frames(1);
  EXPECT_NE(world.find("LevelContent/Levels/Level1"), nullptr);
  // The developer key F1 goes back to the first scene of the build list.
  key_down(eng::Key::F1);
  ASSERT_TRUE(run_until("Splash", 3));
}

TEST_F(FlowTest, NameEntryAndTheBackWays) {
  ASSERT_TRUE(scenes->load_scene_now("Menu"));
  frames(1);
  tap_on("EnterName");
  ASSERT_NE(world.find("NamePanel"), nullptr);
  tap_on("Close");
  EXPECT_EQ(world.find("NamePanel"), nullptr);
  tap_on("EnterName");
  tap_on("Type");
  ASSERT_NE(es->keyboard(), nullptr);
  es->keyboard()->type("Ava");
  es->keyboard()->submit();
  frames(1);
  tap_on("Save");
  ASSERT_TRUE(run_until("characterSelection", 3));
  EXPECT_EQ(store().get_string(game::keys::Name), "NameAva");
  frames(1);
  tap_on("Girl");
  ASSERT_TRUE(run_until("levelselecion", 3));
  EXPECT_EQ(store().get_int(game::keys::character), 1);
  frames(1);
  key_down(eng::Key::Escape);
  ASSERT_TRUE(run_until("Menu", 3));
  key_up(eng::Key::Escape);
  frames(2);
  tap_on("Exit");
  ASSERT_NE(world.find("ExitPopup"), nullptr);
  tap_on("No");
  frames(1);
  EXPECT_EQ(world.find("ExitPopup"), nullptr);
  tap_on("Exit");
  tap_on("Yes");
  EXPECT_TRUE(world.quit_requested());
}

TEST_F(FlowTest, OutfitShopInItsScene) {
  store().set_int(game::keys::Coins, 450);
  ASSERT_TRUE(scenes->load_scene_now("PlayerSelection"));
  frames(1);
  tap_on("Next");
  tap_on("Next");
  tap_on("Buy2");
  EXPECT_EQ(store().get_int(game::keys::Coins), 50);
  EXPECT_EQ(store().get_int(game::keys::isset2sold), 1);
  tap_on("Select2");
  ASSERT_TRUE(run_until("levelselecion", 3));
  EXPECT_EQ(store().get_int(game::keys::Set), 2);
}

// The character screen's figures: jointed, wearing the set the shop shows
// (the chosen one on opening, each browsed one after), and in sight beside
// the shop's panel and clear of the buttons on a 16:9 screen and on a
// 19.5:9 phone, for the boy and for the girl.
TEST_F(FlowTest, TheCharacterScreenShowsTheFigureWearingTheSetBesideTheShop) {
  store().set_int(game::keys::Set, 3);
  store().set_int(game::keys::isset3sold, 1);
  store().set_int(game::keys::Coins, 900);
  ASSERT_TRUE(scenes->load_scene_now("PlayerSelection"));
  frames(2);
  auto worn = [&](const char* dummy) {
    const eng::Rig* rig = world.find(dummy)->get_component<eng::Rig>();
    std::set<std::string> names;
    if (!rig || !rig->figure()) return names;
    std::vector<eng::Renderer*> parts;
    rig->figure()->get_components_in_children(parts, true);
    for (eng::Renderer* r : parts)
      if (const eng::Texture* t = r->shared_material()->mainTexture.get()) names.insert(t->name);
    return names;
  };
  EXPECT_EQ(worn("BoyDummy"), (std::set<std::string>{"Hair3", "Skin3", "Shorts3"}));
  EXPECT_EQ(worn("GirlDummy"), (std::set<std::string>{"Hair3", "Skin3", "Shorts3"}));
  EXPECT_TRUE(world.find("Select3")->active_self()) << "the set worn is the one its button selects";
  tap_on("Next");
  EXPECT_EQ(worn("BoyDummy"), (std::set<std::string>{"Hair4", "Skin4", "Shorts4"})) << "a browsed set is tried on";

  struct Screen {
    int width, height;
  };
  for (const char* who : {"Boy", "Girl"}) {
    if (std::string(who) == "Girl") tap_on("ShowGirl");
    const std::string dummy = std::string(who) + "Dummy";
    eng::GameObject* figure = world.find(dummy)->get_component<eng::Rig>()->figure();
    ASSERT_NE(figure, nullptr);
    for (const Screen sc : {Screen{1280, 720}, Screen{2340, 1080}}) {
      SCOPED_TRACE(std::string(who) + " at " + std::to_string(sc.width) + "x" + std::to_string(sc.height));
      // The window reports its size as input; the screen settings take it too.
      screen->set_resolution(sc.width, sc.height, false);
      eng::InputScript resize;
      resize.frame(world.time().frame_count).screen(sc.width, sc.height);
      input->add_source<eng::ScriptedInputSource>(std::move(resize));
      frames(2);
      eng::Camera* cam = eng::Camera::current(world);
      ASSERT_NE(cam, nullptr);
      EXPECT_EQ(cam->game_object().name, std::string(who) + "Cam");
      // The panels and buttons on screen now.
      std::vector<std::pair<std::string, eng::ui::Rect>> panels;
      for (eng::GameObject* o : world.objects())
        if (o->active_in_hierarchy() && o->get_component<eng::ui::Image>() && o->get_component<eng::ui::RectTransform>())
          panels.emplace_back(o->name, o->get_component<eng::ui::RectTransform>()->screen_rect());
      ASSERT_FALSE(panels.empty());
      for (const char* joint : {"Head", "Hair", "HandL", "HandR", "FootL", "FootR", "Chest"}) {
        const eng::Transform* j = nullptr;
        for (eng::GameObject* o : world.objects())
          for (const eng::Transform* up = &o->transform(); up && !j && o->name == joint; up = up->parent())
            if (up == &figure->transform()) j = &o->transform();
        ASSERT_NE(j, nullptr) << joint;
        const eng::Vec3 p = cam->world_to_screen_point(j->position());
        EXPECT_GT(p.z, 0.0f) << joint;
        EXPECT_TRUE(p.x > 0 && p.x < sc.width && p.y > 0 && p.y < sc.height) << joint << " at " << p.x << ", " << p.y;
        for (const auto& [name, r] : panels)
          EXPECT_FALSE(r.contains(eng::Vec2(p.x, p.y))) << joint << " at " << p.x << ", " << p.y << " is under " << name << " " << r.min.x << "," << r.min.y << " size " << r.size.x << "x" << r.size.y;
      }
    }
  }
}

TEST_F(FlowTest, TheLevelsPlayerIsTheChosenCharacterWearingTheChosenSet) {
  struct Case {
    int character, set;
    const char *model, *other, *companion, *avatar;
  };
  for (const Case& c : {Case{1, 2, "GirlModel", "BoyModel", "BoyCompanion", "GirlAvatar"},
                        Case{0, 4, "BoyModel", "GirlModel", "GirlCompanion", "BoyAvatar"}}) {
    SCOPED_TRACE(c.model);
    store().set_int(game::keys::character, c.character);
    store().set_int(game::keys::Set, c.set);
    store().set_int(game::keys::key, 1);
    // The shop puts the chosen set on the shared outfit materials when it opens.
    ASSERT_TRUE(scenes->load_scene_now("PlayerSelection"));
    frames(1);
    ASSERT_TRUE(scenes->load_scene_now("Main_Scene"));
    frames(1);
    // The level's intro hides the player for a while: its parts are looked at inactive too.
    const auto& figures = world.find("CharacterChoice")->get_component<game::characterselection>()->players;
    ASSERT_EQ(figures.size(), 4u);
    eng::GameObject* model = figures[static_cast<std::size_t>(c.character)].get();
    EXPECT_EQ(model->name, c.model);
    EXPECT_TRUE(model->active_self()) << "the chosen character is shown";
    EXPECT_FALSE(figures[static_cast<std::size_t>(1 - c.character)]->active_self()) << c.other;
    EXPECT_EQ(model->transform().parent()->game_object().name, "Player");
    EXPECT_EQ(model->transform().parent()->game_object().get_component<eng::Animator>()->get_avatar()->name, c.avatar);
    // The companion figure of the other character, under the companion a level switches on.
    for (std::size_t i = 2; i < 4; ++i) {
      EXPECT_EQ(figures[i]->active_self(), figures[i]->name == c.companion) << figures[i]->name;
    }
    // What the model wears: the set's textures on the shared materials, on the parts of its figure.
    const eng::Rig* rig = model->get_component<eng::Rig>();
    ASSERT_TRUE(rig && rig->figure()) << "the chosen character is a jointed figure";
    std::vector<eng::Renderer*> parts;
    rig->figure()->get_components_in_children(parts, true);
    std::set<std::string> worn;
    for (eng::Renderer* r : parts)
      if (const eng::Texture* t = r->shared_material()->mainTexture.get()) worn.insert(t->name);
    const std::string n = std::to_string(c.set);
    EXPECT_EQ(worn, (std::set<std::string>{"Shorts" + n, "Skin" + n, "Hair" + n}));
    EXPECT_EQ(world.errors_reported(), 0u) << log.lines().back().text;
  }
}

TEST_F(FlowTest, TheGuideArrowTheCompassAndTheObjectivePopupOfTheLevelsHud) {
  store().set_int(game::keys::key, 1);
  ASSERT_TRUE(scenes->load_scene_now("Main_Scene"));
  frames(1);
  for (int i = 0; i < 600 && !world.find("Player/GuideArrow"); ++i) frames(1);  // after the intro
  eng::GameObject* arrow = world.find("Player/GuideArrow");
  ASSERT_NE(arrow, nullptr);
  frames(1);
  eng::GameObject* cp = world.find_with_tag(eng::Tag("CP"));
  ASSERT_NE(cp, nullptr);
  eng::Vec3 to = cp->transform().position() - arrow->transform().position();
  EXPECT_GT(eng::math::dot(arrow->transform().forward(), to) / eng::math::length(to), 0.99f);
  // The HUD's Tasks button opens the objective popup, which keeps the list open.
  eng::ui::Dropdown& list = *world.find("HUD/ObjectiveList")->get_component<eng::ui::Dropdown>();
  world.find("HUD")->get_component<eng::ui::Canvas>()->set_enabled(true);
  tap_on("TasksButton");
  ASSERT_NE(world.find("HUD/ObjectivesPopup"), nullptr);
  list.hide();
  frames(1);
  EXPECT_TRUE(list.is_expanded());
  tap_on("CloseObjectives");
  EXPECT_EQ(world.find("HUD/ObjectivesPopup"), nullptr);
  // The minimap's compass needle turns against the player camera's heading.
  world.find("PlayerCamera")->transform().set_rotation(eng::math::euler(0.0f, 90.0f, 0.0f));
  frames(1);
  const float z = world.find("HUD/Minimap/CompassNeedle")->transform().local_euler_angles().z;
  EXPECT_NEAR(std::remainder(z + 90.0f, 360.0f), 0.0f, 0.5f) << z;
}

TEST_F(FlowTest, TheMenuOpensTheFreePlayMapAndItsButtonGoesBack) {
  ASSERT_TRUE(scenes->load_scene_now("Menu"));
  frames(1);
  tap_on("FreePlay");
  ASSERT_TRUE(run_until("select_map", 3));
  frames(1);
  ASSERT_NE(world.find("Town"), nullptr);
  EXPECT_EQ(world.errors_reported(), 0u) << log.lines().back().text;
  // Pressed at once, under the map's fading cover.
  tap_on("Home");
  ASSERT_TRUE(run_until("Menu", 3));
}

TEST_F(FlowTest, EveryFrontEndSceneChecks) {
  std::vector<std::filesystem::path> files = {"scenes/build_list.json", "scenes/frontend.assets.json"};
  for (const char* name : {"Splash", "Menu", "PlayerSelection", "levelselecion", "characterselection",
                           "characterSelection-after-name", "Loading", "Main_Scene", "SchoolSceneMenu", "select_map"})
    files.emplace_back(std::string("scenes/") + name + ".scene.json");
  eng::CheckResult r = eng::check_scene_paths(files);
  EXPECT_TRUE(r.report.ok()) << r.report.to_string();
  EXPECT_EQ(r.files, files.size() + 1);  // and Sample, which the build list names too
}

}  // namespace
