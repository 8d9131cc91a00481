// The window front end under a private X server: screens rendered to PNG and
// checked by pixel, a real pointer click through the X server, closing; the
// key map and the sound mixer without a display.
#include "engine/anim/anim.hpp"
#include "engine/input/input.hpp"
#include "engine/nav/nav.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/renderer.hpp"
#include "engine/platform/minimap.hpp"
#include "engine/platform/runtime.hpp"
#include "engine/prefs/prefs.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/particles.hpp"
#include "engine/render/render.hpp"
#include "engine/render/water.hpp"
#include "engine/ui/ui.hpp"
#include "engine/window/sdl_audio.hpp"
#include "engine/window/window.hpp"
#include "game/player/joystick.hpp"
#include "game/registry.hpp"
#include "tests/window/screenshot.hpp"
#include "tests/window/xvfb.hpp"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stb_image.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

namespace {

// --- Key map -------------------------------------------------------------------

TEST(WindowKeys, ScancodesMapToTheKeysTheGameReads) {
  struct Case { SDL_Scancode sc; eng::Key key; };
  const Case cases[] = {
      {SDL_SCANCODE_W, eng::Key::W},          {SDL_SCANCODE_A, eng::Key::A},
      {SDL_SCANCODE_S, eng::Key::S},          {SDL_SCANCODE_D, eng::Key::D},
      {SDL_SCANCODE_Z, eng::Key::Z},          {SDL_SCANCODE_UP, eng::Key::Up},
      {SDL_SCANCODE_DOWN, eng::Key::Down},    {SDL_SCANCODE_LEFT, eng::Key::Left},
      {SDL_SCANCODE_RIGHT, eng::Key::Right},  {SDL_SCANCODE_SPACE, eng::Key::Space},
      {SDL_SCANCODE_LSHIFT, eng::Key::LeftShift}, {SDL_SCANCODE_RSHIFT, eng::Key::RightShift},
      {SDL_SCANCODE_ESCAPE, eng::Key::Escape}, {SDL_SCANCODE_RETURN, eng::Key::Return},
      {SDL_SCANCODE_0, eng::Key::Alpha0},     {SDL_SCANCODE_1, eng::Key::Alpha1},
      {SDL_SCANCODE_9, eng::Key::Alpha9},     {SDL_SCANCODE_KP_0, eng::Key::Keypad0},
      {SDL_SCANCODE_KP_9, eng::Key::Keypad9}, {SDL_SCANCODE_F1, eng::Key::F1},
      {SDL_SCANCODE_F12, eng::Key::F12},      {SDL_SCANCODE_GRAVE, eng::Key::BackQuote},
      {SDL_SCANCODE_UNKNOWN, eng::Key::None}, {SDL_SCANCODE_APPLICATION, eng::Key::None},
  };
  for (const Case& c : cases)
    EXPECT_EQ(eng::key_name(eng::key_from_scancode(c.sc)), eng::key_name(c.key)) << SDL_GetScancodeName(c.sc);
}

// --- Mixer -----------------------------------------------------------------------

class WindowAudio : public ::testing::Test {
 protected:
  eng::SdlAudio mixer{"assets", MISSION_CLIP_DIR, false};
  eng::AudioClip clip;
  WindowAudio() { clip.name = "Click"; }

  // Frames mixed until the voices fall silent (capped), and the peak.
  std::pair<int, float> play_out(int cap = 200000) {
    std::vector<float> buf(2 * 512);
    int frames = 0;
    float peak = 0.0f;
    while (mixer.playing() > 0 && frames < cap) {
      std::fill(buf.begin(), buf.end(), 0.0f);
      mixer.mix(buf.data(), 512);
      for (float v : buf) peak = std::max(peak, std::fabs(v));
      frames += 512;
    }
    return {frames, peak};
  }
};

TEST_F(WindowAudio, TheBuildMakesEveryClipTheLevelFlowNames) {
  for (const char* name : {"Click", "Win", "Lose", "popUpSound", "TaskSound", "correct", "wrong", "explosion"}) {
    const auto file = std::filesystem::path(MISSION_CLIP_DIR) / (std::string(name) + ".wav");
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    eng::AudioClip c;
    c.name = name;
    const auto* s = mixer.samples(c);
    ASSERT_NE(s, nullptr) << name;
    EXPECT_GT(s->size(), 2000u) << name;
  }
}

TEST_F(WindowAudio, VoicesMixAtTheirVolumeAndPitchAndStop) {
  eng::VoiceDesc v;
  v.clip = &clip;
  mixer.start(v);
  const auto [frames, peak] = play_out();
  EXPECT_GT(peak, 0.3f);
  EXPECT_NEAR(frames, 0.04 * eng::SdlAudio::kRate, 512);  // the clip's length, then silence

  v.pitch = 2.0f;
  mixer.start(v);
  EXPECT_LT(play_out().first, frames * 0.75);  // twice as fast ends sooner

  v.pitch = 1.0f;
  v.volume = 0.0f;
  mixer.start(v);
  EXPECT_EQ(play_out().second, 0.0f);  // muted

  v.volume = 1.0f;
  v.loop = true;
  const eng::VoiceId id = mixer.start(v);
  EXPECT_EQ(play_out(20000).first, 20480);  // a loop plays on
  mixer.stop(id);
  EXPECT_EQ(mixer.playing(), 0u);
}

TEST_F(WindowAudio, AClipWithoutASoundFileKeepsItsTimingSilently) {
  eng::AudioClip missing;
  missing.name = "NoSuchClip";
  eng::VoiceDesc v;
  v.clip = &missing;
  EXPECT_NE(mixer.start(v), 0u);
  EXPECT_EQ(mixer.playing(), 0u);
}

// --- Sound output ----------------------------------------------------------------

// Sets or unsets an environment variable for the guard's life.
class EnvGuard {
 public:
  EnvGuard(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~EnvGuard() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(WindowSound, ASoundOutputIsADriverAskedForASoundServerOrASoundDevice) {
  const auto dir = std::filesystem::temp_directory_path() / ("window_sound_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir / "run");
  std::filesystem::create_directories(dir / "snd");
  EnvGuard driver("SDL_AUDIODRIVER", nullptr), pulse("PULSE_SERVER", nullptr), run("XDG_RUNTIME_DIR", (dir / "run").c_str());
  EXPECT_FALSE(eng::sound_output_present(dir / "snd"));  // an empty device folder
  EXPECT_FALSE(eng::sound_output_present(dir / "none"));
  std::ofstream(dir / "snd" / "pcmC0D0p").put('x');
  EXPECT_TRUE(eng::sound_output_present(dir / "snd"));
  for (const char* socket : {"pulse/native", "pipewire-0"}) {
    std::filesystem::create_directories((dir / "run" / socket).parent_path());
    std::ofstream(dir / "run" / socket).put('x');
    EXPECT_TRUE(eng::sound_output_present(dir / "none")) << socket;
    std::filesystem::remove(dir / "run" / socket);
  }
  {
    EnvGuard asked("SDL_AUDIODRIVER", "dummy");
    EXPECT_TRUE(eng::sound_output_present(dir / "none"));
  }
  std::filesystem::remove_all(dir);
}

TEST(WindowSound, WithoutASoundOutputOneLineSaysSoAndTheSoundLibrariesStayQuiet) {
  if (eng::sound_output_present()) GTEST_SKIP() << "this machine has a sound output";
  eng::CaptureSink log;
  eng::ScopedLogSink guard(log);
  // The terminal (stderr) into a file while the mixer opens its device.
  const auto file = std::filesystem::temp_directory_path() / ("window_sound_err_" + std::to_string(getpid()));
  std::fflush(stderr);
  const int saved = dup(2);
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  dup2(fd, 2);
  { eng::SdlAudio mixer("assets", MISSION_CLIP_DIR); }
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  close(fd);
  std::ifstream in(file);
  const std::string printed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(file);
  EXPECT_EQ(printed.find("ALSA"), std::string::npos) << printed;
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.count_containing("audio: no sound device"), 1u);
}

// --- Screens under Xvfb ------------------------------------------------------------

class WindowScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (window_test::display(&why).empty()) GTEST_SKIP() << "no X display for the window tests: " << why;
    game::register_all_classes();
    eng::EngineSetup setup;
    setup.build_list = "scenes/build_list.json";
    engine = &eng::install_engine(world, std::move(setup));
  }

  void load(const char* scene) { ASSERT_TRUE(engine->scenes->load_scene_now(scene)); }

  // Renders the scene until `at` game seconds and reads the PNG back.
  void shoot(double at) {
    const auto file = std::filesystem::temp_directory_path() / ("window_test_" + std::to_string(getpid()) + ".png");
    {
      eng::WindowFrontEnd window(world);
      eng::RunLimits limits;
      limits.until_time = at;
      limits.screenshot = file;
      ASSERT_EQ(window.run(limits), 0);
    }
    read_png(file);
  }

  // Reads a screenshot into `pixels` and removes its file.
  void read_png(const std::filesystem::path& file) {
    if (const char* keep = std::getenv("WINDOW_TEST_KEEP"); keep && std::filesystem::exists(file))  // a folder to keep the screenshots in
      std::filesystem::copy_file(file, std::filesystem::path(keep) / file.filename(), std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(window_test::read_screenshot(file, w, h, pixels)) << file;
  }

  // The pixel at a screen point (origin bottom-left, as the engine has it).
  std::array<int, 3> at(eng::Vec2 p) const {
    const int x = static_cast<int>(p.x), y = h - 1 - static_cast<int>(p.y);
    const auto* px = &pixels[(static_cast<std::size_t>(y) * w + x) * 3];
    return {px[0], px[1], px[2]};
  }
  static void expect_colour(std::array<int, 3> got, eng::Color want, const char* what) {
    EXPECT_NEAR(got[0], want.r * 255.0f, 3) << what;
    EXPECT_NEAR(got[1], want.g * 255.0f, 3) << what;
    EXPECT_NEAR(got[2], want.b * 255.0f, 3) << what;
  }
  // The sky drawn from `base`: near it at the top of the screen, blue leading;
  // with `horizon`, lighter at the middle row (the camera looking level).
  void expect_sky(eng::Color base, const char* what, bool horizon = false) {
    const auto top = at({640, 710}), middle = at({640, 362});
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(top[c], (&base.r)[c] * 255.0f, 40) << what << " channel " << c;
      if (horizon) {
        EXPECT_GE(middle[c] + 2, top[c]) << what << " channel " << c;
      }
    }
    if (horizon) {
      EXPECT_GT(middle[0] + middle[1] + middle[2], top[0] + top[1] + top[2] + 30) << what;
    }
    if (base.b > base.r) {
      EXPECT_GT(top[2], top[0]) << what;
    }
  }
  static int brightness(std::array<int, 3> p) { return p[0] + p[1] + p[2]; }

  eng::Vec2 centre_of(const char* path) {
    eng::GameObject* o = world.find(path);
    EXPECT_NE(o, nullptr) << path;
    if (!o) return {0, 0};
    eng::Vec2 c[4];
    o->get_component<eng::ui::RectTransform>()->screen_corners(c);
    return (c[0] + c[2]) * 0.5f;
  }

  // Starts `mission ARGS` as its own process on the test display, waits for
  // its window (titled `title`) and, when `menu_line` is given, for that line
  // in its output (the menu is up), then clicks the menu's Play button
  // through the X server, a second apart, until the game has printed
  // "scene: PlayerSelection" or exited (at most 20 clicks). Each step waits
  // on what the game shows, never on a guessed time, so a slow machine only
  // makes it slower. Its output, then "rc=STATUS".
  std::string click_play(const std::string& args, const std::string& title, const std::string& menu_line = "") {
    load("Menu");
    const eng::Vec2 play = centre_of("Canvas/Play");
    const int x = static_cast<int>(play.x), y = 720 - static_cast<int>(play.y);
    const std::string wait_for_menu =
        menu_line.empty() ? std::string()
                          : "for t in $(seq 1 600); do grep -q '" + menu_line + "' $out && break; kill -0 $pid 2>/dev/null || break; sleep 0.1; done; ";
    // Each click lands a pixel further: xdotool's synchronous move waits for a
    // pointer that actually moves.
    const std::string cmd = "export DISPLAY=" + window_test::display() + "; out=$(mktemp); ASAN_OPTIONS=detect_leaks=0 timeout 60 " +
                            MISSION_EXE + " " + args + " > $out 2>/dev/null & pid=$!; "
                            "wid=$(timeout 30 xdotool search --sync --onlyvisible --name '" + title + "' | head -1); " +
                            wait_for_menu +
                            "for i in $(seq 1 20); do kill -0 $pid 2>/dev/null || break; grep -q 'scene: PlayerSelection' $out && break; "
                            "eval $(xdotool getwindowgeometry --shell $wid); "
                            "xdotool mousemove --sync $((X + " + std::to_string(x) + " + i)) $((Y + " + std::to_string(y) +
                            ")) click 1; sleep 1; done; wait $pid; echo rc=$? >> $out; cat $out; rm -f $out";
    std::string out;
    window_test::run(cmd, &out);
    return out;
  }

  eng::World world;
  eng::Engine* engine = nullptr;
  int w = 0, h = 0;
  std::vector<unsigned char> pixels;
};

TEST_F(WindowScreens, MenuDrawsItsButtonsBackgroundAndTitleWhereTheLayoutPutsThem) {
  load("Menu");
  shoot(0.5);
  ASSERT_EQ(w, 1280);
  ASSERT_EQ(h, 720);
  for (const char* b : {"Canvas/Play", "Canvas/RateUs", "Canvas/Share", "Canvas/Exit", "Canvas/EnterName"}) {
    // The button's colour a little off its centre (the label sits there).
    const eng::Vec2 c = centre_of(b) + eng::Vec2(-90, 30);
    expect_colour(at(c), eng::Color(0.3f, 0.5f, 0.9f, 1), b);
  }
  expect_colour(at({60, 60}), eng::Color(0.1f, 0.1f, 0.15f, 1), "background");
  // The title is white text over the background: some pixels of its rect are white.
  const eng::Vec2 t = centre_of("Canvas/Title");
  int white = 0;
  for (int dx = -150; dx <= 150; dx += 2)
    for (int dy = -30; dy <= 30; dy += 2) {
      const auto p = at(t + eng::Vec2(dx, dy));
      white += p[0] > 230 && p[1] > 230 && p[2] > 230;
    }
  EXPECT_GT(white, 50);
  // The hidden exit popup draws nothing: its centre is the Play area's background gap.
  expect_colour(at(centre_of("Canvas/Play") + eng::Vec2(200, 0)), eng::Color(0.1f, 0.1f, 0.15f, 1), "no popup");
}

TEST_F(WindowScreens, PlayerSelectionDrawsTheChosenFigureBesideTheShop) {
  eng::ScopedPrefs prefs;
  prefs.prefs().set_int("Set", 3);
  prefs.prefs().set_int("isset3sold", 1);
  load("PlayerSelection");
  shoot(0.5);
  eng::Camera* cam = eng::Camera::current(world);
  ASSERT_NE(cam, nullptr);
  eng::GameObject* chest = world.find("BoyDummy/BoyFigure/Hips/Spine/Chest");
  ASSERT_NE(chest, nullptr) << "the boy is a jointed figure";
  const eng::Vec3 p = cam->world_to_screen_point(chest->transform().position());
  ASSERT_GT(p.z, 0.0f);
  // The chest wears set 3's clothes colour, lit, in the open beside the shop's panel.
  const eng::Texture* worn = chest->get_component<eng::Renderer>()->shared_material()->mainTexture.get();
  ASSERT_TRUE(worn);
  EXPECT_EQ(worn->name, "Shorts3");
  const eng::Color cloth = worn->color;
  const auto c = at({p.x, p.y});
  EXPECT_GT(brightness(c), 60) << "the chest at " << p.x << ", " << p.y;
  for (int k = 0; k < 3; ++k) {
    const float want = (&cloth.r)[k], lead = std::max({cloth.r, cloth.g, cloth.b});
    if (want == lead) {
      EXPECT_GE(c[k] + 4, std::max({c[0], c[1], c[2]})) << "the clothes' leading channel " << k;
    }
  }
  const eng::Vec2 shop = centre_of("Canvas/OutfitShop");
  EXPECT_LT(p.x + 80, shop.x - 220) << "the figure stands left of the panel";
  // The panel itself: its dark shade.
  const auto panel = at(shop + eng::Vec2(0, 120));
  EXPECT_LT(brightness(panel), 120);
  const eng::Color bg = cam->backgroundColor;
  expect_sky(bg, "camera background", true);
}

TEST_F(WindowScreens, ALevelDrawsItsWorldThroughThePlayerCameraUnderItsStartButton) {
  // The school run: the player at the start, the car in its garage ahead,
  // the start button over the world once the description is through.
  eng::ScopedPrefs prefs;
  prefs.prefs().set_int("key", 2);
  load("Main_Scene");
  shoot(12.0);
  eng::Camera* cam = eng::Camera::current(world);
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->game_object().name, "Camera") << "the player's camera";
  auto screen = [&](eng::Vec3 p) {
    const eng::Vec3 s = cam->world_to_screen_point(p);
    EXPECT_GT(s.z, 0.0f);
    return eng::Vec2(s.x, s.y);
  };
  // The car body: lit red, dark green and blue channels.
  const auto car = at(screen(world.find("CarBody")->transform().position()));
  EXPECT_GT(car[0], 90);
  EXPECT_LT(car[1], 60);
  EXPECT_LT(car[2], 60);
  // The grass under the player's feet between them and the car: green leads.
  const auto grass = at(screen({-2.0f, 0.0f, 4.0f}));
  EXPECT_GT(grass[1], grass[0]);
  EXPECT_GT(grass[1], grass[2]);
  // The sky above it all is the morning sky the level swapped in.
  auto* rs = world.service<eng::RenderSettings>();
  ASSERT_TRUE(rs && rs->skybox);
  expect_sky(rs->sky_color(), "morning sky");
  // The start button where its rect is, left of its label.
  ASSERT_TRUE(world.find("StartOKButton"));
  expect_colour(at(centre_of("StartOKButton") - eng::Vec2(90, 0)), eng::Color(0.25f, 0.7f, 0.35f, 1), "start button");
}

// The dialogue's speaker pictures: a face, hair and clothes over a backdrop
// (not one flat colour), the face in the speaker's own skin: Grandpa's
// figure's, and the player's in the outfit set worn. Each on a fresh level
// (a second level load in one world starts under the first one's fade).
class SpeakerPictures : public WindowScreens {
 protected:
  // Shows `portrait` (below the HUD) as level 3's dialogue does and checks it
  // against the skin of `figure`, wearing the skin texture `texture` if given.
  void check(const char* portrait, const char* figure, const char* texture) {
    eng::ScopedPrefs prefs;
    prefs.prefs().set_int("key", 3);
    load("Main_Scene");
    for (int f = 0; f < 3; ++f) world.step();  // the level under way
    eng::GameObject* hud = world.find("HUD");
    ASSERT_NE(hud, nullptr);
    eng::Transform* shown = hud->transform().find(portrait);  // hidden until its line is said
    ASSERT_NE(shown, nullptr);
    eng::GameObject* picture = &shown->game_object();
    eng::GameObject* person = world.find(figure);
    ASSERT_TRUE(person && person->get_component<eng::Rig>());
    eng::Material* skin = person->get_component<eng::Rig>()->skin.get();
    ASSERT_NE(skin, nullptr);
    // The outfit shop puts the set's skin on the shared material: wear that one.
    const eng::Ref<eng::Texture> before = skin->mainTexture;
    if (texture) {
      eng::Texture* worn = engine->scenes->shared_assets().get<eng::Texture>(texture);
      if (!worn && engine->scenes->scene_assets()) worn = engine->scenes->scene_assets()->get<eng::Texture>(texture);
      ASSERT_NE(worn, nullptr) << texture;
      skin->mainTexture = worn;
    }
    eng::Color want = skin->color;
    if (const eng::Texture* t = skin->mainTexture.get()) want = eng::Color(want.r * t->color.r, want.g * t->color.g, want.b * t->color.b, 1);
    // As the dialogue shows its speaker: the HUD up (the level started), the
    // controls away, the picture shown.
    hud->get_component<eng::ui::Canvas>()->set_enabled(true);
    for (const char* controls : {"PlayerControls", "VehicleControls"})
      if (eng::GameObject* o = world.find(controls)) o->set_active(false);
    picture->set_active(true);
    shoot(1.0);
    skin->mainTexture = before;
    eng::Vec2 corners[4];
    picture->get_component<eng::ui::RectTransform>()->screen_corners(corners);
    const eng::Vec2 lo = corners[0], hi = corners[2];
    // Colours across the picture, away from its rounded corners.
    std::vector<int> seen;
    int darkest = 765, brightest = 0;
    for (float y = lo.y + 8; y < hi.y - 8; y += 2)
      for (float x = lo.x + 8; x < hi.x - 8; x += 2) {
        const auto p = at({x, y});
        const int key = (p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4);
        if (std::find(seen.begin(), seen.end(), key) == seen.end()) seen.push_back(key);
        darkest = std::min(darkest, brightness(p));
        brightest = std::max(brightest, brightness(p));
      }
    EXPECT_GE(seen.size(), 12u) << "a picture, not a flat square";
    EXPECT_GT(brightest - darkest, 200) << "eyes and highlights";
    // The cheek, left of the left eye: the skin itself.
    expect_colour(at({lo.x + (hi.x - lo.x) * 0.33f, (lo.y + hi.y) * 0.5f}), want, "the cheek");
  }
};

TEST_F(SpeakerPictures, GrandpasPictureIsAFaceInHisFiguresSkin) { check("GrandpaPortrait", "Grandpa", nullptr); }

TEST_F(SpeakerPictures, ThePlayersPictureWearsTheOutfitSetsSkin) { check("PlayerPortrait", "BoyModel", "Skin2"); }

TEST_F(WindowScreens, ThePlayerCastsTheSunsShadowOnTheGround) {
  // Level 2 under its start button: the player stands on the grass before
  // the garage, seen through the player's camera. Where the body's shadow falls the ground is darker than with
  // the sun's shadows off; the sunlit ground beside it is the same in both.
  eng::ScopedPrefs prefs;
  prefs.prefs().set_int("key", 2);
  load("Main_Scene");
  eng::Light* sun = eng::Light::sun(world);
  ASSERT_NE(sun, nullptr);
  eng::GameObject* player = world.find("Player");
  ASSERT_NE(player, nullptr);
  shoot(12.0);
  const std::vector<unsigned char> with_shadows = pixels;
  eng::Camera* cam = eng::Camera::current(world);
  ASSERT_NE(cam, nullptr);
  const eng::Vec3 feet = player->transform().position() * eng::Vec3(1, 0, 1);  // on the ground at y 0
  const eng::Vec3 dir = sun->direction();
  ASSERT_LT(dir.y, -0.3f);
  auto screen = [&](eng::Vec3 p) {
    const eng::Vec3 s = cam->world_to_screen_point(p);
    EXPECT_GT(s.z, 0.0f);
    return eng::Vec2(s.x, s.y);
  };
  // The ground along the sun's way past the player, from the feet outwards,
  // and a line beside it where nothing stands between the ground and the sun.
  const eng::Vec3 along = glm::normalize(eng::Vec3(dir.x, 0, dir.z)), side(-along.z, 0, along.x);
  std::vector<eng::Vec2> shade, lit;
  for (float k = 0.4f; k <= 3.6f; k += 0.1f) {  // close steps: a jointed figure's shadow is slim
    shade.push_back(screen(feet + along * k));
    lit.push_back(screen(feet + along * k + side * 2.5f));
  }
  sun->shadows = false;
  {
    eng::WindowFrontEnd window(world);
    const auto file = std::filesystem::temp_directory_path() / ("window_unshadowed_" + std::to_string(getpid()) + ".png");
    ASSERT_TRUE(window.save_screenshot(file));  // the same moment, drawn again
    read_png(file);
  }
  const std::vector<unsigned char> without = pixels;
  auto px = [&](const std::vector<unsigned char>& img, eng::Vec2 p) {
    pixels = img;
    return at(p);
  };
  // Points at least a fifth darker with the shadows on.
  auto darker = [&](const std::vector<eng::Vec2>& line) {
    int n = 0;
    for (eng::Vec2 p : line) n += brightness(px(with_shadows, p)) * 5 < brightness(px(without, p)) * 4;
    return n;
  };
  EXPECT_GE(darker(shade), 3) << "no shadow on the ground behind the player from " << shade[0].x << ", " << shade[0].y;
  EXPECT_EQ(darker(lit), 0) << "shade where the sun reaches the ground";
  const auto grass = px(with_shadows, lit[0]);
  EXPECT_GT(grass[1], grass[2]) << "grass";
}

TEST_F(WindowScreens, MadeTexturesEmissionAndMovingWaterShowOnHandMadeSurfaces) {
  eng::GameObject* cam = world.create_object("Camera");
  cam->set_tag("MainCamera");
  auto* camera = cam->add_component<eng::Camera>();
  camera->clearFlags = eng::CameraClearFlags::SolidColor;
  camera->backgroundColor = eng::Color(0, 0, 0, 1);
  eng::Texture brick;
  brick.pattern = "brick";
  eng::Material wall, plain, lamp, sea;
  wall.color = plain.color = eng::Color(0.8f, 0.5f, 0.4f, 1);
  wall.mainTexture = &brick;
  lamp.color = eng::Color(0, 0, 0, 1);
  lamp.emission = eng::Color(0.0f, 0.8f, 0.0f, 1);
  sea.color = eng::Color(0.2f, 0.4f, 0.9f, 1);
  auto box = [&](const char* name, eng::Vec3 at, eng::Vec3 size, eng::Material* m) {
    eng::GameObject* o = world.create_object(name);
    o->transform().set_position(at);
    o->transform().set_local_scale(size);
    o->add_component<eng::MeshRenderer>()->set_shared_material(m);
    return o;
  };
  box("Wall", {-2.5f, 1.5f, 10}, {4, 3, 0.2f}, &wall);
  box("Plain", {2.5f, 1.5f, 10}, {4, 3, 0.2f}, &plain);
  box("Lamp", {0, 3.5f, 10}, {0.8f, 0.8f, 0.8f}, &lamp);
  eng::GameObject* water = box("Water", {0, -1.5f, 9}, {0.4f, 1, 0.4f}, &sea);
  water->get_component<eng::MeshRenderer>()->shape = eng::PrimitiveShape::Plane;
  auto* waves = water->add_component<eng::WaterWaves>();
  waves->amplitude = 0.5f;
  waves->wavelength = 2.0f;
  waves->speed = 1.0f;
  auto screen = [&](eng::Vec3 p) {
    const eng::Vec3 s = camera->world_to_screen_point(p);
    return eng::Vec2(s.x, s.y);
  };
  eng::WindowFrontEnd window(world);
  const auto file = std::filesystem::temp_directory_path() / ("window_surfaces_" + std::to_string(getpid()) + ".png");
  auto frame_at = [&](double t) {
    while (world.time().time < t) ASSERT_TRUE(window.frame());
    ASSERT_TRUE(window.save_screenshot(file));
    read_png(file);
  };
  frame_at(0.1);
  // The brick wall's rows of mortar and bricks: its pixels spread where the plain one's do not.
  auto spread = [&](eng::Vec3 centre) {
    const eng::Vec2 c = screen(centre);
    int lo = 1000, hi = 0;
    for (int dy = -40; dy <= 40; dy += 2) {
      const int b = brightness(at(c + eng::Vec2(0, static_cast<float>(dy))));
      lo = std::min(lo, b);
      hi = std::max(hi, b);
    }
    return hi - lo;
  };
  EXPECT_GT(spread({-2.5f, 1.5f, 9.9f}), 60) << "brick pattern";
  EXPECT_LT(spread({2.5f, 1.5f, 9.9f}), 12) << "plain wall";
  // The black lamp glows its own green, unlit.
  const auto glow = at(screen({0, 3.5f, 9.6f}));
  EXPECT_GT(glow[1], 180);
  EXPECT_LT(glow[0], 10);
  // The water's swells run: a column of pixels across it changes between two moments.
  std::vector<std::array<int, 3>> before;
  const eng::Vec2 near = screen({0, -1.5f, 7.5f}), far = screen({0, -1.5f, 10.5f});
  for (float y = near.y; y <= far.y; y += 1.0f) before.push_back(at({near.x, y}));
  frame_at(world.time().time + 0.6);
  int changed = 0, k = 0;
  for (float y = near.y; y <= far.y; y += 1.0f, ++k) changed += at({near.x, y}) != before[static_cast<std::size_t>(k)];
  EXPECT_GT(changed, 5) << "the water stands still";
  // Its collider side stays flat: the surface object itself never moves.
  EXPECT_FLOAT_EQ(water->transform().position().y, -1.5f);
}

TEST_F(WindowScreens, PrimitivesTakeTheirMaterialColourAndTheDebugToggleShowsTriggersAndCheckpoints) {
  eng::GameObject* cam = world.create_object("Camera");
  cam->set_tag("MainCamera");
  cam->add_component<eng::Camera>()->clearFlags = eng::CameraClearFlags::SolidColor;
  cam->get_component<eng::Camera>()->backgroundColor = eng::Color(0, 0, 0, 1);
  eng::Material red;
  red.color = eng::Color(1, 0, 0, 1);
  struct Case { eng::PrimitiveShape shape; float x; };
  const Case cases[] = {{eng::PrimitiveShape::Box, -3.0f}, {eng::PrimitiveShape::Sphere, -1.0f},
                        {eng::PrimitiveShape::Capsule, 1.0f}, {eng::PrimitiveShape::Cylinder, 3.0f}};
  for (const Case& c : cases) {
    eng::GameObject* o = world.create_object("Shape");
    o->transform().set_position({c.x, 0, 8});
    o->add_component<eng::MeshRenderer>()->set_shared_material(&red);
    o->get_component<eng::MeshRenderer>()->shape = c.shape;
  }
  eng::GameObject* trigger = world.create_object("Trigger");
  trigger->transform().set_position({0, 2.5f, 8});
  auto* box = trigger->add_component<eng::BoxCollider>();
  box->is_trigger = true;
  box->size = eng::Vec3(2.0f);
  eng::GameObject* cp = world.create_object("Checkpoint");
  cp->set_tag("CP");
  cp->transform().set_position({0, -2.5f, 8});

  auto* camera = cam->get_component<eng::Camera>();
  auto screen = [&](eng::Vec3 p) {
    const eng::Vec3 s = camera->world_to_screen_point(p);
    return eng::Vec2(s.x, s.y);
  };
  shoot(0.1);
  for (const Case& c : cases) {
    const auto px = at(screen({c.x, 0, 8}));
    EXPECT_GT(px[0], 60) << static_cast<int>(c.shape);  // lit red
    EXPECT_LT(px[1], 10);
    EXPECT_LT(px[2], 10);
  }
  expect_colour(at(screen({-2.0f, 0, 8})), eng::Color(0, 0, 0, 1), "between the box and the sphere");
  // Without the debug toggle the trigger's edge and the marker are not drawn.
  const eng::Vec2 edge = screen({-1.0f, 2.5f, 7.0f}), marker = screen({0, -2.5f, 8});
  expect_colour(at(edge), eng::Color(0, 0, 0, 1), "trigger hidden");
  expect_colour(at(marker), eng::Color(0, 0, 0, 1), "marker hidden");

  {
    eng::WindowFrontEnd window(world);
    window.set_debug_overlay(true);
    const auto file = std::filesystem::temp_directory_path() / ("window_debug_" + std::to_string(getpid()) + ".png");
    ASSERT_TRUE(window.frame());
    ASSERT_TRUE(window.save_screenshot(file));
    ASSERT_NO_FATAL_FAILURE(read_png(file));
  }
  // The trigger's outline: some green pixels around its front edge.
  int green = 0;
  for (int dy = -3; dy <= 3; ++dy)
    for (int dx = -3; dx <= 3; ++dx) {
      const auto p = at(edge + eng::Vec2(dx, dy));
      green += p[1] > 150 && p[0] < 100;
    }
  EXPECT_GT(green, 0) << "trigger outline at " << edge.x << ", " << edge.y;
  const auto m = at(marker);
  EXPECT_GT(m[0], 100);  // the yellow checkpoint disc
  EXPECT_GT(m[1], 80);
}

TEST_F(WindowScreens, TheDebugToggleShowsTheNavigationMesh) {
  eng::GameObject* cam = world.create_object("Camera");
  cam->set_tag("MainCamera");
  auto* camera = cam->add_component<eng::Camera>();
  camera->clearFlags = eng::CameraClearFlags::SolidColor;
  camera->backgroundColor = eng::Color(0, 0, 0, 1);
  eng::GameObject* ground = world.create_object("Ground");  // a collider only: nothing draws it
  ground->transform().set_position({0, -2, 10});
  auto* plane = ground->add_component<eng::MeshCollider>();
  plane->source = eng::MeshSource::Plane;
  plane->size = {10, 0, 10};
  world.create_object("Level")->add_component<eng::NavMeshSurface>();
  shoot(0.1);
  const eng::Vec3 s = camera->world_to_screen_point({0, -2, 10});  // at the window's size
  const eng::Vec2 floor(s.x, s.y);
  expect_colour(at(floor), eng::Color(0, 0, 0, 1), "no mesh without the toggle");
  {
    eng::WindowFrontEnd window(world);
    window.set_debug_overlay(true);
    const auto file = std::filesystem::temp_directory_path() / ("window_nav_" + std::to_string(getpid()) + ".png");
    ASSERT_TRUE(window.frame());
    ASSERT_TRUE(window.save_screenshot(file));
    read_png(file);
  }
  const auto px = at(floor);
  EXPECT_GT(px[2], 60);  // translucent blue over the black background
  EXPECT_GT(px[2], px[0] + 30);
}

TEST_F(WindowScreens, KeysAndTheMouseReachTheInputAsTheGameReadsThem) {
  eng::WindowFrontEnd window(world);
  eng::Input& input = engine->input;
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(window.frame());  // the X server's own pointer events first
  auto key = [](Uint32 type, SDL_Scancode sc) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = sc;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
  };
  key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT);
  key(SDL_KEYDOWN, SDL_SCANCODE_W);
  key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
  key(SDL_KEYDOWN, SDL_SCANCODE_F3);
  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.button = SDL_BUTTON_LEFT;
  down.button.state = SDL_PRESSED;
  down.button.x = 100;
  down.button.y = 20;  // SDL counts from the top
  SDL_PushEvent(&down);
  ASSERT_TRUE(window.frame());  // events written now, seen from the next frame
  ASSERT_TRUE(window.frame());
  EXPECT_TRUE(input.key(eng::Key::LeftShift));
  EXPECT_TRUE(input.controls().button("Sprint"));
  EXPECT_TRUE(input.key(eng::Key::W));
  EXPECT_GT(input.axis_raw("Vertical"), 0.5f);
  EXPECT_TRUE(input.key(eng::Key::Escape));  // the back key
  EXPECT_FALSE(input.key(eng::Key::F3));     // the window's own toggle
  EXPECT_TRUE(window.debug_overlay());
  EXPECT_TRUE(input.pointer_button(0));
  EXPECT_EQ(input.pointer_position(), eng::Vec2(100, window.drawable_height() - 20));
  key(SDL_KEYUP, SDL_SCANCODE_LSHIFT);
  ASSERT_TRUE(window.frame());
  ASSERT_TRUE(window.frame());
  EXPECT_FALSE(input.controls().button("Sprint"));
}

// A canvas with one drop-down (caption 300 x 60 at the screen centre) and
// a disabled button, made in code.
TEST_F(WindowScreens, AnOpenDropDownIsDrawnAsRowsAndAPressOnARowPicksIt) {
  eng::GameObject* canvas = world.create_object("Canvas");
  canvas->add_component<eng::ui::Canvas>();
  eng::GameObject* list = world.create_object("List", &canvas->transform());
  list->add_component<eng::ui::RectTransform>()->set_size_delta({300, 60});
  list->add_component<eng::ui::Image>()->color = eng::Color(0.2f, 0.2f, 0.2f, 1);
  auto* dd = list->add_component<eng::ui::Dropdown>();
  dd->add_options({"First", "Second", "Third"});
  eng::GameObject* off = world.create_object("Off", &canvas->transform());
  auto* off_rt = off->add_component<eng::ui::RectTransform>();
  off_rt->set_size_delta({100, 60});
  off_rt->set_anchored_position({-400, 0});
  off->add_component<eng::ui::Image>()->color = eng::Color(1, 1, 1, 1);
  off->add_component<eng::ui::Button>()->interactable = false;
  dd->show();
  ASSERT_TRUE(dd->is_expanded());

  eng::WindowFrontEnd window(world);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(window.frame());
  const auto file = std::filesystem::temp_directory_path() / ("window_dd_" + std::to_string(getpid()) + ".png");
  ASSERT_TRUE(window.save_screenshot(file));
  read_png(file);
  // Rows of 60 px under the caption (centre 640, 360): the selected one tinted.
  const auto selected = at({520, 300 - 30 + 25}), other = at({520, 300 - 90 + 25});
  EXPECT_GT(other[0], 230);
  EXPECT_LT(selected[0], other[0]);
  // The disabled button: white darkened and half transparent over the black clear colour.
  const auto dim = at({240, 360});
  EXPECT_NEAR(dim[0], 255 * 0.78 * 0.5, 6);

  // A press on the third row picks it and closes the list.
  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.button = SDL_BUTTON_LEFT;
  down.button.state = SDL_PRESSED;
  down.button.x = 600;
  down.button.y = 720 - (300 - 150 + 25);
  SDL_PushEvent(&down);
  ASSERT_TRUE(window.frame());
  EXPECT_EQ(dd->value(), 2);
  EXPECT_FALSE(dd->is_expanded());
}

TEST_F(WindowScreens, TheAdPlaceholderCoversTheScreenWhileAnAdShows) {
  load("Menu");
  eng::WindowFrontEnd window(world);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(window.frame());
  engine->ads.load_interstitial();
  engine->ads.show_interstitial();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(window.frame());
  ASSERT_TRUE(engine->ads.showing());
  const auto file = std::filesystem::temp_directory_path() / ("window_ad_" + std::to_string(getpid()) + ".png");
  ASSERT_TRUE(window.save_screenshot(file));
  read_png(file);
  // Where the Play button was, the placeholder's dark cover.
  const auto p = at(centre_of("Canvas/Play") + eng::Vec2(-90, 30));
  EXPECT_LT(p[2], 40);
}

// The on-screen stick as the HUD has it: a faint ring with the knob in front.
// A press on the knob and a drag: the knob is drawn under the finger, the
// ring shows where the knob was; dragged past its range it stops at the range.
TEST_F(WindowScreens, TheStickKnobIsDrawnUnderTheFingerWithinItsRing) {
  eng::GameObject* canvas = world.create_object("Canvas");
  canvas->add_component<eng::ui::Canvas>();
  auto element = [&](const char* name, eng::Vec2 size, eng::Color colour) {
    eng::GameObject* o = world.create_object(name, &canvas->transform());
    auto* rt = o->add_component<eng::ui::RectTransform>();
    rt->set_size_delta(size);
    rt->set_anchored_position({-300, -100});  // (340, 260) on the screen
    o->add_component<eng::ui::Image>()->color = colour;
    return o;
  };
  const eng::Color ring(0.2f, 0.3f, 0.9f, 1), knob(0.95f, 0.9f, 0.2f, 1);
  element("Ring", {250, 250}, ring)->get_component<eng::ui::Image>()->raycastTarget = false;
  auto* stick = element("Knob", {110, 110}, knob)->add_component<game::Joystick>();
  stick->set_enabled(false);  // its axes are registered when it is enabled
  stick->MovementRange = 100;
  stick->horizontalAxisName = "Horizontal";
  stick->verticalAxisName = "Vertical";
  stick->set_enabled(true);
  eng::WindowFrontEnd window(world);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(window.frame());
  auto mouse = [](Uint32 type, int x, int y) {  // engine coordinates in, SDL's (y down) out
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = 720 - y;
      e.motion.state = SDL_BUTTON_LMASK;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.x = x;
      e.button.y = 720 - y;
    }
    SDL_PushEvent(&e);
  };
  auto shot = [&](const char* tag) {
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(window.frame());
    const auto file = std::filesystem::temp_directory_path() / ("window_knob_" + std::string(tag) + std::to_string(getpid()) + ".png");
    ASSERT_TRUE(window.save_screenshot(file));
    read_png(file);
  };
  mouse(SDL_MOUSEBUTTONDOWN, 340, 260);
  ASSERT_TRUE(window.frame());
  for (int i = 1; i <= 6; ++i) {
    mouse(SDL_MOUSEMOTION, 340 + 12 * i, 260 + 8 * i);
    ASSERT_TRUE(window.frame());
  }
  shot("drag");
  expect_colour(at({412, 308}), knob, "the knob under the finger");
  expect_colour(at({300, 220}), ring, "the ring where the knob was");
  EXPECT_NEAR(engine->input.controls().axis("Horizontal"), 0.72f, 0.02f);
  // Far past the range: the knob stops 100 px out on each axis.
  for (int i = 1; i <= 6; ++i) {
    mouse(SDL_MOUSEMOTION, 412 + 60 * i, 308 + 30 * i);
    ASSERT_TRUE(window.frame());
  }
  shot("far");
  expect_colour(at({440, 360}), knob, "the knob at the end of its range");
  expect_colour(at({580, 440}), eng::Color(0, 0, 0, 1), "nothing under the finger beyond it");
  mouse(SDL_MOUSEBUTTONUP, 772, 488);
  shot("up");
  expect_colour(at({340, 260}), knob, "back at rest");
  expect_colour(at({440, 360}), ring, "the ring again");
}

// The minimap (160 px across, 20 m of radar each way: 4 px a metre), north
// up, centred on the player: a wall 10 m south of them, the active checkpoint
// 10 m east, one far to the north held at the map's edge.
TEST_F(WindowScreens, TheMinimapDrawsTheLevelFromAboveWithThePlayerAndTheCheckpoint) {
  eng::GameObject* canvas = world.create_object("Canvas");
  canvas->add_component<eng::ui::Canvas>();
  eng::GameObject* map = world.create_object("Minimap", &canvas->transform());
  map->add_component<eng::ui::RectTransform>()->set_size_delta({160, 160});  // at the screen centre
  map->add_component<eng::ui::Image>()->color = eng::Color(0.1f, 0.3f, 0.15f, 1);
  map->add_component<eng::MinimapNavigation>()->radarRadius = 20.0f;
  eng::GameObject* player = world.create_object("Player");
  player->set_tag("Player");
  eng::GameObject* wall = world.create_object("Wall");
  wall->transform().set_position({0, 1, -10});
  wall->transform().set_local_scale({8, 2, 1});
  wall->add_component<eng::MeshRenderer>();
  eng::GameObject* cp = world.create_object("Checkpoint");
  cp->set_tag("CP");
  cp->transform().set_position({10, 0, 0});
  eng::WindowFrontEnd window(world);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(window.frame());
  const auto file = std::filesystem::temp_directory_path() / ("window_map_" + std::to_string(getpid()) + ".png");
  ASSERT_TRUE(window.save_screenshot(file));
  read_png(file);
  const eng::Vec2 mid(640, 360);
  const auto dot = at(mid + eng::Vec2(40, 0));
  EXPECT_GT(dot[0], 230) << "the checkpoint's yellow";
  EXPECT_LT(dot[2], 60);
  const auto wall_px = at(mid + eng::Vec2(10, -40));
  EXPECT_GT(wall_px[0], 150) << "the wall, light from above";
  EXPECT_GT(wall_px[2], 150);
  const auto me = at(mid + eng::Vec2(0, 2));
  EXPECT_GT(me[0], 240) << "the player's white marker";
  EXPECT_GT(me[2], 240);
  expect_colour(at(mid + eng::Vec2(-40, 30)), eng::Color(0.1f, 0.3f, 0.15f, 1), "open ground");
  // Far away to the north: on the top edge of the map, straight above.
  cp->transform().set_position({0, 0, 300});
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(window.frame());
  ASSERT_TRUE(window.save_screenshot(file));
  read_png(file);
  const auto edge = at(mid + eng::Vec2(0, 74));
  EXPECT_GT(edge[0], 230);
  EXPECT_LT(edge[2], 60);
}

// A playing particle system is drawn where it is (its newest particles at
// its origin); a stopped one, once its particles have died, is not.
TEST_F(WindowScreens, AParticleSystemIsDrawnWhileItIsAlive) {
  eng::GameObject* cam = world.create_object("Main Camera");
  cam->set_tag("MainCamera");
  cam->add_component<eng::Camera>()->backgroundColor = eng::Color(0, 0, 0, 1);
  eng::GameObject* fx = world.create_object("Burst");
  fx->transform().set_position({0, 0, 5});
  auto* ps = fx->add_component<eng::ParticleSystem>();
  ps->duration = 1.0f;
  ps->startLifetime = 1.0f;
  ps->startSpeed = 0.5f;
  ps->startSize = 0.6f;
  ps->startColor = eng::Color(1, 0, 1, 1);
  ps->play();
  eng::WindowFrontEnd window(world);
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(window.frame());
  const auto file = std::filesystem::temp_directory_path() / ("window_fx_" + std::to_string(getpid()) + ".png");
  ASSERT_TRUE(window.save_screenshot(file));
  read_png(file);
  const eng::Vec3 sp = cam->get_component<eng::Camera>()->world_to_screen_point({0, 0, 5});
  const auto px = at({sp.x, sp.y});
  EXPECT_GT(px[0], 150);
  EXPECT_LT(px[1], 60);
  EXPECT_GT(px[2], 150);
  ps->stop();
  for (int i = 0; i < 90; ++i) ASSERT_TRUE(window.frame());  // past the last particle's lifetime
  ASSERT_FALSE(ps->is_alive());
  ASSERT_TRUE(window.save_screenshot(file));
  read_png(file);
  // The sky at the same height beside it: the same colour, nothing left.
  const auto sky = at({sp.x - 300, sp.y}), here = at({sp.x, sp.y});
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(here[c], sky[c], 3) << "nothing left";
}

TEST_F(WindowScreens, TheAdPlaceholderOffersItsCloseButtonAfterItsTimeAndTapsDoNotReachTheGame) {
  load("Menu");
  eng::WindowFrontEnd window(world);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(window.frame());
  eng::LocalAds* local = engine->ads.local();
  ASSERT_NE(local, nullptr);
  local->settings().wait_for_close = true;
  local->settings().display_seconds = 0.2f;
  engine->ads.load_interstitial();
  engine->ads.show_interstitial();
  ASSERT_TRUE(window.frame());  // the placeholder goes up
  const double game = world.time().time;
  auto click = [&](int x, int y_down) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = x;
    e.button.y = y_down;
    SDL_PushEvent(&e);
    e.type = SDL_MOUSEBUTTONUP;
    e.button.state = SDL_RELEASED;
    SDL_PushEvent(&e);
  };
  // A tap on the Play button under the placeholder does nothing.
  const eng::Vec2 play = centre_of("Canvas/Play");
  click(static_cast<int>(play.x), 720 - static_cast<int>(play.y));
  while (!local->close_offered()) ASSERT_TRUE(window.frame());
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(window.frame());
  EXPECT_FALSE(engine->input.pointer_button(0));
  EXPECT_EQ(world.time().time, game) << "the game under the advertisement is held";
  EXPECT_TRUE(engine->ads.showing());
  const auto file = std::filesystem::temp_directory_path() / ("window_adclose_" + std::to_string(getpid()) + ".png");
  ASSERT_TRUE(window.save_screenshot(file));
  read_png(file);
  // The close button: light, top right (64 px, 25.6 px in from the corner).
  const auto button = at({1194, 662});
  EXPECT_GT(button[0], 200);
  EXPECT_LT(at({200, 700})[2], 40) << "the dark cover elsewhere";
  click(1222, 57);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(window.frame());
  EXPECT_FALSE(engine->ads.showing());
  EXPECT_EQ(world.active_scene().name, "Menu") << "the taps never reached the menu";
}

TEST_F(WindowScreens, WithoutADesktopThereIsNoDisplayEvenWhenSdlFindsAnotherDriver) {
  const std::string display = getenv("DISPLAY");
  unsetenv("DISPLAY");
  EXPECT_FALSE(eng::display_available());  // not the console or an off-screen driver
  setenv("DISPLAY", display.c_str(), 1);
}

TEST_F(WindowScreens, ClosingTheWindowEndsTheLoopAndFreesEverything) {
  load("Menu");
  for (int round = 0; round < 2; ++round) {  // a second window opens after the first closed
    eng::WindowFrontEnd window(world);
    EXPECT_TRUE(window.frame());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(window.frame());
  }
}

TEST_F(WindowScreens, AClickThroughTheXServerOnPlayChangesTheScene) {
  if (window_test::run("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed (tools/deps.sh installs it)";
  // The game shows the menu from its first frame and ends when it leaves
  // it, printing the scene it ended on.
  const std::string out = click_play("view Menu --window --exit-on-scene-change --seconds 40", "Mission - Menu");
  EXPECT_NE(out.find("scene: PlayerSelection"), std::string::npos) << out;
  EXPECT_NE(out.find("rc=0"), std::string::npos) << out;
}

TEST_F(WindowScreens, TheRunCommandOpensTheWindowForAPersonWhoClicksThroughTheMenu) {
  if (window_test::run("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed (tools/deps.sh installs it)";
  const auto store = std::filesystem::temp_directory_path() / ("window_test_run_" + std::to_string(getpid()) + ".sqlite3");
  // `mission run` with a display and no flags: the window, played by the
  // person at the mouse, who clicks Play once the menu is up. The run lasts
  // long enough after the menu for several clicks.
  const std::string out = click_play("run --max-seconds 10 --prefs '" + store.string() + "'", "Mission", "scene: Menu");
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(store.string() + suffix);
  EXPECT_NE(out.find("played by you, in the window"), std::string::npos) << out;
  EXPECT_NE(out.find("scene: Menu"), std::string::npos) << out;
  EXPECT_NE(out.find("scene: PlayerSelection"), std::string::npos) << out;
  EXPECT_NE(out.find("mean frame time"), std::string::npos) << out;
  EXPECT_NE(out.find("rc=4"), std::string::npos) << "no outcome within --max-seconds: " << out;
}


// Holds the stick forward and notes how the player's legs stand each frame.
struct LegWatcher : eng::Behaviour {
  std::vector<float> left, right;  // hip swing, degrees forward of hanging straight
  void update() override {
    world().service<eng::Input>()->controls().set_axis("Vertical", 1.0f);
    // The player's figure (hidden for a while by the level's intro): its hips.
    eng::GameObject *l = nullptr, *r = nullptr;
    for (eng::GameObject* o : world().objects()) {
      const eng::Transform* up = o->transform().parent();
      if (!up || up->game_object().name != "Hips" || !o->active_in_hierarchy()) continue;
      const eng::Transform* model = up->parent() ? up->parent()->parent() : nullptr;
      if (!model || model->game_object().name != "BoyModel") continue;
      if (o->name == "HipL") l = o;
      if (o->name == "HipR") r = o;
    }
    if (!l || !r) return;
    auto swing = [](const eng::GameObject& hip) {
      const eng::Vec3 down = hip.transform().local_rotation() * eng::Vec3(0, -1, 0);
      return std::atan2(down.z, -down.y) * eng::math::kRad2Deg;
    };
    left.push_back(swing(*l));
    right.push_back(swing(*r));
  }
  static void reflect(eng::Reflector<LegWatcher>&) {}
};

TEST_F(WindowScreens, ThePlayersWalkSwingsItsLegsInTurnFrameByFrame) {
  eng::ScopedPrefs prefs;
  prefs.prefs().set_int("key", 1);
  load("Main_Scene");
  eng::Registry::global().add<LegWatcher>();
  auto* watcher = world.create_object("LegWatcher")->add_component<LegWatcher>();
  // A busy machine draws few frames a second: game time then moves by at
  // most a thirtieth of a second a frame, so the walk is sampled finely
  // enough however slowly the frames come.
  world.time().maximum_delta_time = 1.0f / 30.0f;
  eng::WindowFrontEnd window(world);
  eng::RunLimits limits;
  limits.until_time = world.time().time + 8.0;
  ASSERT_EQ(window.run(limits), 0);
  ASSERT_GT(watcher->left.size(), 30u) << "the figure's hips are in the level";
  const auto [lo, hi] = std::minmax_element(watcher->left.begin(), watcher->left.end());
  EXPECT_GT(*hi - *lo, 30.0f) << "the left leg swings back and forth";
  // The legs swing in turn: while one is ahead the other is behind.
  int opposite = 0, counted = 0;
  for (std::size_t i = 0; i < watcher->left.size(); ++i) {
    if (std::abs(watcher->left[i]) < 10.0f) continue;
    ++counted;
    opposite += (watcher->left[i] > 0) != (watcher->right[i] > 0) ? 1 : 0;
  }
  ASSERT_GT(counted, 10);
  EXPECT_GT(opposite, counted * 9 / 10);
}

}  // namespace
