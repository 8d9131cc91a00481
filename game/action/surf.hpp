// The surfing run: the surfer rides a closed path over the water (the path
// follower moves it at the speed of the on-screen slider) through a sequence
// of rings of which only the next one shows, picks up coins, must keep clear
// of explosive barrels and smashes breakable obstacles. The ring finish wins
// when every ring was passed; the coin-run finish wins on arrival.
//
// The ring, finish, coin, barrel and obstacle volumes react only to a
// collider whose object is tagged "Surfer" (the surfer's board).
#pragma once

#include "engine/core/world.hpp"
#include "engine/physics/physics.hpp"
#include "engine/reflect/reflect.hpp"
#include "engine/render/renderer.hpp"
#include "engine/input/input.hpp"
#include "game/activities/outcome.hpp"
#include "game/level/audio_manager.hpp"

#include <vector>

namespace game {

const eng::Tag& surfer_tag();  // the surfer's board collider
const eng::Tag& water_tag();   // the riding surface

// Stops a rider where it is: disables the path follower on `rider` (a
// missing follower ends the caller's step).
void stop_rider(eng::GameObject& rider);

// A ring: its pass counts on the ring list (tagged "CP") and shows the next ring.
class CheckPointsTriggerd : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> CheckPoints;  // the ring list, found by its tag when the ring starts
  eng::Ref<game::AudioManager> audioManager;

  void start() override;
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<CheckPointsTriggerd>& r);
};

// What the two finishes share: the cameras, the surfer, the game manager and
// the ring list, looked up by their tags when the finish starts.
class RunFinishBase : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> Camera;          // tag "MainCamera": the camera following the surfer
  eng::Ref<eng::GameObject> RotatingCamera;  // tag "CR": the end-scene camera, off until the end
  eng::Ref<eng::GameObject> Player;          // tag "Player": the surfer
  eng::Ref<eng::GameObject> Gm;              // tag "GameManager"
  eng::Ref<eng::GameObject> CheckPoints;     // tag "CP": the ring list
  eng::Ref<game::AudioManager> audioManager;  // plays Win and Lose

 protected:
  // Finds the tagged objects (the ring list only when `with_rings`).
  void find_all(bool with_rings);
  // Stops the surfer and swaps to the end-scene camera.
  void end_run();
  // Plays the clip, waits 2 s, reports the outcome; then the finish goes when asked.
  eng::Routine report(bool won, bool destroy_after);
  Outcome ended_;  // the run ends once
};

// The finish of a ring run: won with every ring passed, lost otherwise.
class finishpoint : public RunFinishBase {
 public:
  void start() override;
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<finishpoint>& r);
};

// The finish of a coin run: won on arrival. It stays where it is.
class coinslevelfinifh : public RunFinishBase {
 public:
  void start() override;
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<coinslevelfinifh>& r);
};

// A coin: pays `value` into the coin balance once and disappears.
class CoinScript : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> GM;  // tag "GameManager", found when the coin starts
  int value = 0;
  eng::Ref<game::AudioManager> audioManager;

  void start() override;
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<CoinScript>& r);

 private:
  bool paid_ = false;  // until the coin goes at the end of the frame
};

// An explosive barrel: the run ends at once, the surfer sinks and the barrel
// popup follows the lose clip by a second.
class BarrelScript : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> Explosion;  // the effect, off until the hit
  eng::Ref<eng::GameObject> gm;         // tag "GameManager"
  eng::Ref<eng::GameObject> Camera;     // tag "MainCamera"
  eng::Ref<eng::GameObject> RotatingCamera;
  eng::Ref<eng::GameObject> Player;  // tag "Player"
  eng::Ref<eng::GameObject> water;   // tag "Water"
  eng::Ref<game::AudioManager> audioManager;  // explosion and Lose

  void start() override;
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<BarrelScript>& r);

 private:
  eng::Routine fail_routine();
  Outcome hit_;  // the run ends once
};

// A breakable obstacle: bursts into its chunks when the surfer rides through
// it, when its self-break comes, or on a tap while BreakByClick is set.
class destruction : public eng::Behaviour {
 public:
  std::vector<eng::Ref<eng::GameObject>> Chunks;      // each with a rigid body, hidden until the break
  std::vector<eng::Ref<eng::GameObject>> HidingObjs;  // shown while intact
  int Health = 100;                // not used
  float ExplosionForce = 200.0f;   // push given to each piece
  float ChunksRotation = 20.0f;    // spin given to each piece
  float strength = 5.0f;           // not used
  bool BreakByClick = false;
  bool DestroyAftertime = true;
  float time = 15.0f;  // seconds from the break to the obstacle's removal
  eng::Ref<eng::GameObject> FX;
  bool AutoDestroy = true;
  float AutoDestTime = 2.0f;  // seconds from the start to the self-break

  // The break (also the target of the self-break).
  void Destruct();

  void start() override;
  void on_trigger_enter(eng::Collider& other) override;
  void update() override;  // the tap, while BreakByClick is set
  static void reflect(eng::Reflector<destruction>& r);

 private:
  bool broken_ = false;
};

// A surfer steered by the player: the axes move it over the water, the Jump
// button lifts it off while it is on the surface, gravity brings it back.
class SurferMovement : public eng::Behaviour {
 public:
  eng::Ref<eng::CharacterController> controller;  // on this object, fetched when it starts
  eng::Vec3 playerVelocity{0.0f};                 // the vertical speed kept between frames
  bool groundedPlayer = false;
  float playerSpeed = 2.0f;
  float jumpHeight = 1.0f;
  float gravityValue = -9.81f;

  void start() override;
  void update() override;
  static void reflect(eng::Reflector<SurferMovement>& r);

 private:
  eng::ControlId horizontal_, vertical_, jump_;
};

}  // namespace game
