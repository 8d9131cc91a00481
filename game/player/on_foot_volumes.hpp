// Trigger volumes around the on-foot player: switching the controller's
// behaviour manager on and off, crouch and swim animator triggers, and
// teleports (one of which swaps the character model). Unless said otherwise a
// volume reacts to the object tagged "Player" only.
#pragma once

#include "engine/anim/animator.hpp"
#include "engine/physics/physics.hpp"
#include "engine/reflect/reflect.hpp"

namespace game {

namespace player_detail {

// Enables or disables the third-person behaviour manager of the entering player.
class ControllerSwitchVolume : public eng::Behaviour {
 public:
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<ControllerSwitchVolume>&) {}

 protected:
  explicit ControllerSwitchVolume(bool enable) : enable_(enable) {}

 private:
  bool enable_;
};

// Sets one animator trigger on `player` when the on-foot player enters.
class CrouchVolume : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> player;  // carries the animator
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<CrouchVolume>& r);

 protected:
  explicit CrouchVolume(const char* trigger);

 private:
  eng::AnimParam trigger_;
};

// Sets one animator trigger on `player` and hides the swim controls when
// anything enters.
class SwimVolume : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> player;
  eng::Ref<eng::GameObject> swimcontrols;
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<SwimVolume>& r);

 protected:
  explicit SwimVolume(const char* trigger);

 private:
  eng::AnimParam trigger_;
};

}  // namespace player_detail

// The player can move again.
class playerStart final : public player_detail::ControllerSwitchVolume {
 public:
  using reflect_base = player_detail::ControllerSwitchVolume;
  playerStart() : ControllerSwitchVolume(true) {}
};

// The player stands still (the HUD is not changed).
class playerStop final : public player_detail::ControllerSwitchVolume {
 public:
  using reflect_base = player_detail::ControllerSwitchVolume;
  playerStop() : ControllerSwitchVolume(false) {}
};

class crouch final : public player_detail::CrouchVolume {
 public:
  using reflect_base = player_detail::CrouchVolume;
  crouch() : CrouchVolume("crouch") {}
};

class uncrouch final : public player_detail::CrouchVolume {
 public:
  using reflect_base = player_detail::CrouchVolume;
  uncrouch() : CrouchVolume("nocrouch") {}
};

class swimming final : public player_detail::SwimVolume {
 public:
  using reflect_base = player_detail::SwimVolume;
  swimming() : SwimVolume("swim") {}
};

// Leaving the water hides the swim controls too; nothing here shows them.
class swimoffcnt final : public player_detail::SwimVolume {
 public:
  using reflect_base = player_detail::SwimVolume;
  swimoffcnt() : SwimVolume("swimoff") {}
};

// Moves the entering player to SpawnPoint (its rotation is kept).
class spawnpoint : public eng::Behaviour {
 public:
  eng::Ref<eng::Transform> SpawnPoint;
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<spawnpoint>& r);
};

// Gives `player` the position and rotation of `newposition`.
class changeposition : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> player;
  eng::Ref<eng::Transform> newposition;
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<changeposition>& r);
};

// Teleports `player` and lets it go on as another character model.
class Playerposition : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> player;
  eng::Ref<eng::Transform> newposition;
  eng::Ref<eng::GameObject> character1;        // hidden
  eng::Ref<eng::GameObject> switchcaharacter;  // shown
  eng::Ref<eng::Avatar> switchcaharacteravatar;
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<Playerposition>& r);
};

}  // namespace game
