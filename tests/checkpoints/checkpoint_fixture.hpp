// A world that plays the checkpoint scenes (scenes/tests/checkpoints.scene.json,
// with one checkpoint "Test" under test followed by "Next" and "Last", and the
// chain level scenes/tests/chain.scene.json) through the scene manager, with
// the real physics, animation, input and user-interface event system, the ad
// service and the screen settings, and an in-memory preference store.
#pragma once

#include "engine/anim/animator.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics.hpp"
#include "engine/platform/third_person.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/ui/ui.hpp"
#include "game/checkpoints/checkpoint_system.hpp"
#include "game/level/game_manager.hpp"
#include "game/level/hud_popup_manager.hpp"
#include "game/level/level_manager.hpp"
#include "game/player/joystick.hpp"
#include "game/registry.hpp"
#include "tests/support/fixture.hpp"
#include "tests/support/physics_helpers.hpp"

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace test {

inline std::filesystem::path checkpoint_scene_dir() {
  return std::filesystem::path(MISSION_SOURCE_DIR) / "scenes" / "tests";
}

class CheckpointFixture : public WorldFixture {
 protected:
  CheckpointFixture() {
    game::register_all_classes();
    input = &world.add_service<eng::Input>(world);
    physics = &physics_of(world);
    world.add_service<eng::AnimationSystem>(world);
    es = &eng::ui::event_system(world);
    {
      eng::LocalAdSettings settings;
      settings.display_seconds = 0.0f;  // a shown advertisement closes at the next frame
      settings.require_load = false;
      settings.rewarded_available = false;
      auto provider = std::make_unique<eng::LocalAds>(settings);
      local_ads = provider.get();
      ads = &world.add_service<eng::Ads>(world, std::move(provider));
    }
    screen = &world.add_service<eng::Screen>(world);
    eng::BuildList list;
    list.add("checkpoints", checkpoint_scene_dir() / "checkpoints.scene.json");
    list.add("chain", checkpoint_scene_dir() / "chain.scene.json");
    for (const char* name : {"Menu", "levelselecion", "characterselection", "select_map"})
      list.add(name, checkpoint_scene_dir() / "stub.scene.json");
    scenes = &world.add_service<eng::SceneManager>(world, std::move(list));
    // Level 4 is selected and is the highest level unlocked.
    prefs.prefs().set_int("openlevel", 4);
    prefs.prefs().set_int("key", 4);
  }

  // Loads a scene; `before_start` may change designer values before any
  // behaviour starts (the first frame).
  void load(const std::string& scene, const std::function<void()>& before_start = {}) {
    eng::SceneReport report;
    ASSERT_TRUE(scenes->load_scene_now(scene, &report)) << report.to_string();
    lm = obj("LevelManager")->get_component<game::LevelManager>();
    hud = obj("GameManager")->get_component<game::HUD_PopupManager>();
    player = obj("Player");
    ASSERT_TRUE(lm && hud && player);
    if (before_start) before_start();
  }

  // Loads the scene, plays the level up to the start button and presses it.
  void start_level(const std::string& scene, const std::function<void()>& before_start = {}) {
    load(scene, before_start);
    if (HasFatalFailure()) return;
    play_until([&] { return active("StartOKButton"); });
    press("StartOKButton");
    world.step();
  }

  // The checkpoint scene with "Test" set up by `setup` before the level starts.
  void start_with(const std::function<void(game::CheckPointSystem&)>& setup) {
    start_level("checkpoints", [&] { setup(*cp("Test")); });
  }

  // Plays frames until `done` holds (at most `limit` game seconds); returns
  // the game seconds it took.
  double play_until(const std::function<bool()>& done, float limit = 30.0f) {
    const double from = world.time().time;
    const double real_from = world.time().unscaled_time;
    while (!done() && world.time().unscaled_time - real_from < limit) world.step();
    EXPECT_TRUE(done()) << "still waiting after " << limit << " s";
    return world.time().time - from;
  }

  // Taps the centre of a button's rect through the event system.
  void press(const std::string& name) {
    eng::GameObject* o = obj(name);
    ASSERT_NE(o, nullptr) << name;
    auto* rt = o->get_component<eng::ui::RectTransform>();
    ASSERT_NE(rt, nullptr) << name;
    const eng::Vec2 at = rt->screen_rect().center();
    ASSERT_EQ(es->raycast(at), o) << name << " is not the topmost element under the pointer";
    es->tap(at);
  }

  // The player (or another object) walks into / out of a checkpoint's volume
  // through the physics step: placed inside, off its centre (or well above
  // it), then
  // frames until the physics reports the pair touching (or apart), or until
  // the checkpoint is gone (one that acts at once hands over on entry).
  void enter(const std::string& checkpoint, const std::string& who = "Player") { cross(checkpoint, who, true); }
  void leave(const std::string& checkpoint, const std::string& who = "Player") { cross(checkpoint, who, false); }

  void cross(const std::string& checkpoint, const std::string& who, bool into) {
    eng::GameObject* visitor = obj(who);
    eng::GameObject* volume = obj(checkpoint);
    ASSERT_TRUE(visitor && volume) << who << " / " << checkpoint;
    eng::Collider& v = visitor_collider(*visitor);
    eng::Ref<eng::Collider> t = &make_trigger_volume(*volume);
    physics->sync_transforms();
    const eng::Bounds b = t->bounds();
    if (into) {
      // Inside, off the volume's centre (alignments to the checkpoint show).
      const eng::Vec3 off(0.4f * b.extents.x, 0.0f, -0.3f * b.extents.z);
      visitor->transform().set_position(b.center + off - (v.bounds().center - visitor->transform().position()));
    } else {
      visitor->transform().set_position(b.center + eng::Vec3(0.0f, b.extents.y + v.bounds().size().y + 1.0f, 0.0f));
    }
    for (int frame = 0; frame < 10; ++frame) {
      world.step();
      if (!t || physics->touching(v, *t) == into) return;
    }
    FAIL() << who << (into ? " did not enter " : " did not leave ") << checkpoint;
  }

  // Any live object of the world by name (active or not).
  eng::GameObject* obj(const std::string& name) const {
    for (eng::GameObject* o : world.objects())
      if (o->name == name && !o->destroying()) return o;
    return nullptr;
  }
  game::CheckPointSystem* cp(const std::string& name) const {
    eng::GameObject* o = obj(name);
    return o ? o->get_component<game::CheckPointSystem>() : nullptr;
  }
  bool active(const std::string& name) const {
    eng::GameObject* o = obj(name);
    return o && o->active_in_hierarchy();
  }
  bool gone(const std::string& name) const { return obj(name) == nullptr; }
  bool canvas_on(const std::string& name) const { return obj(name)->get_component<eng::ui::Canvas>()->enabled(); }
  std::string text_of(const std::string& name) const { return obj(name)->get_component<eng::ui::Text>()->text; }
  bool button_offered() const { return active("ActionButton"); }
  // The on-foot controls as the HUD shows them: pause button and control layer.
  bool controls_shown() const { return active("PauseButton") && canvas_on("PlayerControls"); }
  eng::Animator& animator() const { return *player->get_component<eng::Animator>(); }
  game::Joystick& stick() const { return *obj("Joystick")->get_component<game::Joystick>(); }
  std::size_t click_actions() const {
    return obj("ActionButton")->get_component<eng::ui::Button>()->onClick.listener_count();
  }
  double now() const { return world.time().time; }

  static bool near(const eng::Vec3& a, const eng::Vec3& b, float eps = 1e-3f) { return glm::length(a - b) < eps; }
  static bool near(const eng::Quat& a, const eng::Quat& b, float eps = 1e-3f) {
    return std::abs(std::abs(glm::dot(a, b)) - 1.0f) < eps;
  }

  eng::Input* input = nullptr;
  eng::PhysicsWorld* physics = nullptr;
  eng::ui::EventSystem* es = nullptr;
  eng::Ads* ads = nullptr;
  eng::LocalAds* local_ads = nullptr;
  eng::Screen* screen = nullptr;
  eng::SceneManager* scenes = nullptr;
  game::LevelManager* lm = nullptr;
  game::HUD_PopupManager* hud = nullptr;
  eng::GameObject* player = nullptr;
};

// Records, frame by frame, the game time at which each condition first held,
// relative to a start time.
class Timeline {
 public:
  Timeline(eng::World& world, double start) : world_(world), start_(start) {}
  Timeline& probe(std::string name, std::function<bool()> holds) {
    probes_.emplace_back(std::move(name), std::move(holds));
    return *this;
  }
  // Samples now, then after each frame for `seconds` of game time.
  void run(float seconds) {
    sample();
    while (world_.time().time - start_ < seconds) {
      world_.step();
      sample();
    }
  }
  // Seconds from the start at which `name` first held; -1 when it never did.
  double at(const std::string& name) const {
    auto it = first_.find(name);
    return it == first_.end() ? -1.0 : it->second;
  }

 private:
  void sample() {
    for (auto& [name, holds] : probes_)
      if (!first_.count(name) && holds()) first_[name] = world_.time().time - start_;
  }
  eng::World& world_;
  double start_;
  std::vector<std::pair<std::string, std::function<bool()>>> probes_;
  std::map<std::string, double> first_;
};

// The walk, run and sprint speeds of the move behaviour on `player`; false
// when it has none.
inline bool move_speeds(const eng::GameObject& player, float& walk, float& run, float& sprint) {
  const auto* move = player.get_component<eng::ThirdPersonMove>();
  if (!move) return false;
  walk = move->walkSpeed;
  run = move->runSpeed;
  sprint = move->sprintSpeed;
  return true;
}

// One headless frame: the tolerance of a time read at frame boundaries.
inline constexpr double kFrame = 1.0 / 60.0 + 1e-4;

}  // namespace test
