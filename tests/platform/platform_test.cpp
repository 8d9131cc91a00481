// Screen settings, minimap, camera effects and the splash screen.
#include "engine/input/input.hpp"
#include "engine/platform/platform.hpp"
#include "engine/render/render.hpp"
#include "tests/support/fixture.hpp"

#include <string>
#include <vector>

namespace {

class PlatformTest : public test::WorldFixture {
 protected:
  // Puts the platform classes in the registry, which the minimap test searches by class name.
  PlatformTest() { eng::register_platform_classes(); }
};

// Screen keeps little to itself: each setting is checked where it lands, in the render settings,
// the input service or the world's clock and quit flag.
TEST_F(PlatformTest, ScreenSettingsAndWhereTheyGo) {
  auto& render = world.add_service<eng::RenderSettings>();
  auto& input = world.add_service<eng::Input>(world);
  auto& screen = world.add_service<eng::Screen>(world, eng::Resolution{1920, 1080}, eng::Resolution{1280, 720});
  EXPECT_TRUE(screen.full_screen());
  EXPECT_EQ(render.screen_width(), 1920);

  screen.set_orientation(eng::ScreenOrientation::LandscapeLeft);
  EXPECT_EQ(screen.orientation(), eng::ScreenOrientation::LandscapeLeft);

  // F5 in the settings screen: a 1280 x 720 window, then full screen again.
  screen.set_resolution(1280, 720, false);
  EXPECT_FALSE(screen.full_screen());
  EXPECT_EQ(render.screen_height(), 720);
  // Going full screen takes the display's resolution, but the 1280 x 720 window size must survive
  // it, as the switch back shows.
  screen.set_full_screen(true);
  EXPECT_EQ(screen.width(), screen.current_resolution().width);
  screen.set_full_screen(false);
  EXPECT_EQ(screen.width(), 1280) << "the window keeps its last size";
  // A zero width is refused with one warning. The count covers the whole test, so none of the
  // calls above may have warned either.
  screen.set_resolution(0, 720, true);
  EXPECT_EQ(log.count(eng::LogLevel::Warning), 1u);

  screen.set_target_frame_rate(300);
  EXPECT_EQ(world.time().target_frame_rate, 300);

  screen.set_cursor_visible(false);
  screen.set_cursor_locked(true);
  EXPECT_FALSE(input.cursor_visible());
  EXPECT_EQ(input.cursor_lock(), eng::CursorLock::Locked);

  EXPECT_FALSE(world.quit_requested());
  screen.quit();
  EXPECT_TRUE(world.quit_requested());
}

TEST_F(PlatformTest, MinimapFollowsThePlayerWithARadarRadius) {
  auto* hud = make("Minimap")->add_component<eng::MinimapNavigation>();
  auto* cam = make("PlayerCamera")->add_component<eng::Camera>();
  auto* player = make("Player");
  hud->set_player(cam, &player->transform());
  hud->set_radar_radius(20.0f);  // indoors
  // Distance is measured on the ground plane: the point is 50 up but only 19 away, inside the
  // radius of 20. The next one is about 21.2 away (15 and 15 across), so it falls outside although
  // each axis alone is within 20.
  EXPECT_TRUE(hud->on_radar({0, 50, 19}));
  EXPECT_FALSE(hud->on_radar({15, 0, 15}));
  hud->set_radar_radius(150.0f);  // outdoors
  // About 141.4 away, within 150.
  EXPECT_TRUE(hud->on_radar({100, 0, 100}));
  const eng::ClassInfo* info = eng::Registry::global().find("MinimapNavigation");
  ASSERT_NE(info, nullptr);
  // Fields are looked up by their exact registered names, so renaming one in the registration
  // fails here.
  for (const char* f : {"PlayerCamera", "PlayerTransform", "radarRadius"}) EXPECT_NE(info->field(f), nullptr) << f;
}

TEST_F(PlatformTest, DrunkViewSwitchesOnAndOff) {
  auto& fx = world.add_service<eng::CameraEffects>(world);
  EXPECT_FALSE(fx.drunk());
  EXPECT_FLOAT_EQ(fx.wobble_roll(), 0.0f);
  fx.drunk_on();
  // The wobble varies with time, so it is given half a second to move away from zero before the
  // check.
  seconds(0.5f);
  EXPECT_TRUE(fx.drunk());
  EXPECT_NE(fx.wobble_roll(), 0.0f);
  // Switching off clears roll and sway at once, with no frame in between.
  fx.drunk_off();
  EXPECT_FLOAT_EQ(fx.wobble_roll(), 0.0f);
  EXPECT_FLOAT_EQ(fx.wobble_sway(), 0.0f);
}

TEST_F(PlatformTest, SplashLoadsTheNextSceneAfterItsRealTime) {
  std::vector<std::string> loads;
  // Stands in for the real loader: it records the requested name and reports success, so no scene
  // is needed.
  world.add_service<eng::SceneLoader>([&](std::string_view name) {
    loads.emplace_back(name);
    return true;
  });
  auto* o = make("splash");
  // The object stays inactive while the fields are set, so the splash starts with these values and
  // not its defaults.
  o->set_active(false);
  auto* splash = o->add_component<eng::SplashScreen>();
  splash->nextScene = "Menu";
  splash->duration = 1.0f;
  o->set_active(true);
  world.time().time_scale = 0.0f;  // real time: a paused clock does not hold it
  seconds(0.9f);
  EXPECT_TRUE(loads.empty());
  seconds(0.2f);
  EXPECT_EQ(loads, std::vector<std::string>{"Menu"});
  EXPECT_TRUE(splash->loaded());
  // Once loaded, the splash must not ask again, however long it stays in the scene.
  seconds(2.0f);
  EXPECT_EQ(loads.size(), 1u);
}

TEST_F(PlatformTest, SplashWithoutALoaderWarns) {
  // No SceneLoader service is added here, and `nextScene` keeps its default, which is the "Menu"
  // in the warning.
  auto* splash = make("splash")->add_component<eng::SplashScreen>();
  splash->duration = 0.1f;
  seconds(0.3f);
  EXPECT_FALSE(splash->loaded());
  EXPECT_TRUE(log.contains("cannot load scene \"Menu\""));
}

}  // namespace
