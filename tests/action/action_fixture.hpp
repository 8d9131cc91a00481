// A bare world for the surf and skate behaviours: physics, input, headless
// audio and the UI event system, with a game manager and a HUD manager that
// record the outcomes they are told instead of running the level's popups.
#pragma once

#include "engine/anim/animator.hpp"
#include "engine/audio/audio.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics.hpp"
#include "engine/ui/ui.hpp"
#include "game/level/audio_manager.hpp"
#include "game/level/game_manager.hpp"
#include "game/level/hud_popup_manager.hpp"
#include "game/player/joystick.hpp"
#include "game/registry.hpp"
#include "tests/support/fixture.hpp"
#include "tests/support/physics_helpers.hpp"

#include <memory>
#include <string>
#include <vector>

namespace test {

// Counts the outcomes; the coin count goes to the HUD text as in a level.
class RecordingGameManager : public game::GameManager {
 public:
  int won = 0, lost = 0, barrel = 0;
  std::vector<double> at;  // game time of each outcome
  void start() override {}
  void update() override {}
  void onSuccess() override { record(won); }
  void onFail() override { record(lost); }
  void onbarrelFail() override { record(barrel); }

 private:
  void record(int& n) {
    ++n;
    at.push_back(world().time().time);
  }
};

class QuietHud : public game::HUD_PopupManager {
 public:
  void start() override {}
};

class ActionFixture : public WorldFixture {
 protected:
  ActionFixture() {
    game::register_all_classes();
    input = &world.add_service<eng::Input>(world);
    physics = &physics_of(world);
    audio = &world.add_service<eng::Audio>(world);
    physics->set_gravity(eng::Vec3(0.0f));
    es = &eng::ui::event_system(world);

    // The manager object: game manager, HUD manager with its coin text,
    // pause button and on-foot controls.
    manager = make("GameManager");
    manager->set_tag(eng::Tag("GameManager"));
    gm = manager->add_component<RecordingGameManager>();
    hud = manager->add_component<QuietHud>();
    gm->hudPopupManager = hud;
    eng::GameObject* canvas = make("HUD");
    canvas->add_component<eng::ui::RectTransform>();
    hud->HUD = canvas->add_component<eng::ui::Canvas>();
    eng::GameObject* coins = make("CoinsText", canvas);
    coins->add_component<eng::ui::RectTransform>();
    hud->CoinsText = coins->add_component<eng::ui::Text>();
    eng::GameObject* controls = make("PlayerControls");
    controls->add_component<eng::ui::RectTransform>();
    hud->PlayerControls = controls->add_component<eng::ui::Canvas>();
    eng::GameObject* stick = make("Joystick", controls);
    stick->add_component<eng::ui::RectTransform>();
    stick->add_component<game::Joystick>();
    hud->controlss = stick;
    eng::GameObject* pause = make("PauseButton", controls);
    pause->add_component<eng::ui::RectTransform>();
    pause->add_component<eng::ui::Image>();
    hud->PauseButton = pause->add_component<eng::ui::Button>();

    // The sound player with the clips the runs play.
    eng::GameObject* sound = make("Sound");
    am = sound->add_component<game::AudioManager>();
    am->SoundManagerGameObject = sound->add_component<eng::AudioSource>();
    for (const char* name : {"Win", "Lose", "correct", "wrong", "explosion"}) {
      clips.push_back(std::make_unique<eng::AudioClip>());
      clips.back()->name = name;
    }
    am->Win = clips[0].get();
    am->Lose = clips[1].get();
    am->correct = clips[2].get();
    am->wrong = clips[3].get();
    am->explosion = clips[4].get();
  }

  // A live object by name (not on its way out), active or not.
  eng::GameObject* obj_named(const std::string& name) const {
    for (eng::GameObject* o : world.objects())
      if (o->name == name && !o->destroying()) return o;
    return nullptr;
  }

  std::size_t played(const char* clip) const { return audio->headless()->count(eng::AudioEvent::OneShot, clip); }

  // A trigger box at `at` carrying T.
  template <typename T>
  T& volume(const std::string& name, const eng::Vec3& at, const eng::Vec3& size = eng::Vec3(2.0f)) {
    eng::GameObject* o = make(name);
    o->transform().set_position(at);
    make_trigger_volume(*o, size);
    return *o->add_component<T>();
  }

  // An object with a small box collider and `tag`, far from everything.
  eng::GameObject* visitor(const std::string& name, const char* tag, const eng::Vec3& at = eng::Vec3(0, 100, 0)) {
    eng::GameObject* o = make(name);
    o->set_tag(eng::Tag(tag));
    o->transform().set_position(at);
    auto* box = o->add_component<eng::BoxCollider>();
    box->size = eng::Vec3(0.5f);
    return o;
  }

  // Puts `who` in the middle of `where` and plays a few frames: for volumes
  // that switch themselves off (or their collider) when entered.
  void ride_into(eng::GameObject& who, eng::GameObject& where) {
    physics->sync_transforms();
    who.transform().set_position(where.transform().position());
    frames(3);
  }

  // A button of `size` at `at` (screen pixels) on a screen-space canvas.
  eng::GameObject* screen_button(const std::string& name, eng::Vec2 at, eng::Vec2 size = eng::Vec2(100.0f)) {
    if (!ui_canvas) {
      ui_canvas = make("Controls");
      ui_canvas->add_component<eng::ui::RectTransform>();
      ui_canvas->add_component<eng::ui::Canvas>();
    }
    eng::GameObject* b = make(name, ui_canvas);
    auto* rt = b->add_component<eng::ui::RectTransform>();
    rt->set_anchors(eng::Vec2(0.0f), eng::Vec2(0.0f));
    rt->set_anchored_position(at);
    rt->set_size_delta(size);
    b->add_component<eng::ui::Image>();
    return b;
  }

  eng::Input* input = nullptr;
  eng::PhysicsWorld* physics = nullptr;
  eng::Audio* audio = nullptr;
  eng::ui::EventSystem* es = nullptr;
  eng::GameObject* manager = nullptr;
  RecordingGameManager* gm = nullptr;
  QuietHud* hud = nullptr;
  game::AudioManager* am = nullptr;
  eng::GameObject* ui_canvas = nullptr;
  std::vector<std::unique_ptr<eng::AudioClip>> clips;
};

}  // namespace test
