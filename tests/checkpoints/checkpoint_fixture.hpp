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
#include "tests/support/level_scene.hpp"
#include "tests/support/physics_helpers.hpp"

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace test {

class CheckpointFixture : public LevelSceneFixture {
 protected:
  CheckpointFixture()
      : LevelSceneFixture({{"checkpoints", "checkpoints.scene.json"}, {"chain", "chain.scene.json"}}) {}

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

  game::CheckPointSystem* cp(const std::string& name) const {
    eng::GameObject* o = obj(name);
    return o ? o->get_component<game::CheckPointSystem>() : nullptr;
  }
  bool gone(const std::string& name) const { return obj(name) == nullptr; }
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
