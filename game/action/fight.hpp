// Hand-to-hand fighting: the player's fight button and three-move combo, the
// player's health bar and knock-out, the enemy's attack when the player comes
// close or is seen behind it, and the trap that wins a fight.
#pragma once

#include "engine/anim/animator.hpp"
#include "engine/physics/physics.hpp"
#include "engine/reflect/reflect.hpp"
#include "engine/ui/graphic.hpp"
#include "game/activities/outcome.hpp"
#include "game/level/engine_links.hpp"

#include <cstdint>

namespace game {

// The fight button and its combo: the first press plays the double hook;
// presses during a move only count on, and the clip's `combo` event chains
// the next move (elbow at two presses, back kick at three); `comboreset`
// ends the combo. The clips' events switch the blows' hit volumes and show
// the hit effect.
class fight : public eng::Behaviour {
 public:
  eng::Ref<eng::Animator> playeranim;
  eng::Ref<eng::GameObject> attackcube, attackcube2, attackcube3, attackcube4;  // off except during a blow
  bool combopossible = false;  // set by the clip's event; read by nothing
  eng::Ref<eng::Transform> pos;       // where the hit effect is shown
  eng::Ref<eng::GameObject> effects;  // the hit effect that is copied
  int combostep = 0;  // presses in the current combo: 0 none, 1 the hook, 2 and 3 the chained moves

  // The player's animator may sit on another object (the player's figure):
  // its clips' events reach this fight too.
  void start() override;
  void on_destroy() override;

  void fightbtn();
  // Animation events of the fight clips.
  void ComboPossible() { combopossible = true; }
  void combo();
  void comboreset();
  void attacktrig() { set_attack_volumes(true); }
  void attacktrigoff() { set_attack_volumes(false); }
  void efect();

  // Whether `volume` is one of the hit volumes of a fight on an object above it.
  static bool is_blow(const eng::GameObject& volume);

  static void reflect(eng::Reflector<fight>& r);

 private:
  void set_attack_volumes(bool on);
};

// The player's health bar: each enemy blow (a volume tagged "ehit" entering)
// takes 0.02 off; at 0.01 or below the player is knocked out and the level
// is lost, once.
class playerhealth : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> player;  // carries the player's animator
  eng::Ref<eng::GameObject> gm;      // carries the game manager
  eng::Ref<eng::ui::Image> Mask;     // the health bar

  bool knocked_out() const { return knocked_out_.reported(); }

  void update() override;
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<playerhealth>& r);

 private:
  Outcome knocked_out_;
};

// The enemy attacks when the player comes into the volume near it; the two
// cameras' wall-clip guards are switched off for the fight.
class enemyattack : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> enemy;  // carries the enemy's animator
  eng::Ref<eng::Behaviour> clipcaam, clipcaam2;  // the cameras' wall-clip guards

  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<enemyattack>& r);
};

// A sensor ray 50 units out of the object's back: while it sees anything on
// `layerMask`, the enemy attacks.
class raytest : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> enemy;  // carries the enemy's animator
  int layerMask = -1;               // the physics layers the ray sees

  void update() override;
  static void reflect(eng::Reflector<raytest>& r);
};

// The trap: the enemy steps in, is hurt, and 3 s later the fight is won.
class kneehurt : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> aiplayer;  // the enemy, with its animator
  eng::Ref<eng::GameObject> trap;      // the open trap
  eng::Ref<eng::GameObject> trap2;     // the closed trap
  eng::Ref<eng::GameObject> hurtcam;
  eng::Ref<eng::GameObject> gm;        // carries the game manager and the HUD
  eng::Ref<AudioSource> audioclip;     // the trap's sound

  bool sprung() const { return sprung_.reported(); }

  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<kneehurt>& r);

 private:
  eng::Routine win();
  Outcome sprung_;
};

}  // namespace game
