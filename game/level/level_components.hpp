// Small components of a level scene.
#pragma once

#include "game/frontend/progress.hpp"
#include "game/level/engine_links.hpp"

#include <vector>

namespace game {

class GameManager;
class HUD_PopupManager;

// Wins the level when it starts (its object switched on by a checkpoint).
class levelcomp : public eng::Behaviour {
 public:
  void start() override;
  static void reflect(eng::Reflector<levelcomp>&) {}
};

// Holds its animator off until something enters its trigger volume.
class LightActivator : public eng::Behaviour {
 public:
  eng::Ref<Animator> toActivate;
  void start() override;
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<LightActivator>& r);
};

// Switches its lights on when it starts.
class DynamicLightsActivator : public eng::Behaviour {
 public:
  std::vector<eng::Ref<eng::GameObject>> lights;
  void start() override;
  static void reflect(eng::Reflector<DynamicLightsActivator>& r);
};

// Placeholders the level manager references.
class CutSceneManager : public eng::Behaviour {
 public:
  static void reflect(eng::Reflector<CutSceneManager>&) {}
};
class DialogueManager : public eng::Behaviour {
 public:
  static void reflect(eng::Reflector<DialogueManager>&) {}
};

// Looks up the managers on the object tagged "GameManager" when it starts.
class Level1 : public eng::Behaviour {
 public:
  eng::Ref<GameManager> GM;
  eng::Ref<levelmanager> LM;
  eng::Ref<HUD_PopupManager> hudM;
  void start() override;
  static void reflect(eng::Reflector<Level1>& r);
};

}  // namespace game
