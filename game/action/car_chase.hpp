// The chase and ram sequences: ram bars on a fleeing car (one car or two),
// the smash of a car and of a door with a button, a bare ram bar, the escape
// from a chaser against the clock, a ram counter on a slider and the launch
// of a chase.
//
// A bar is an image whose fill amount (0..1) moves by a fixed step plus a
// hundredth of the frame's duration at each ram, touch or press
// (game/activities/progress_bar.hpp); crossing 0.95 finishes the sequence
// once, above 0.7 the prop burns.
#pragma once

#include "engine/physics/physics.hpp"
#include "engine/reflect/reflect.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/widgets.hpp"
#include "game/activities/outcome.hpp"
#include "game/activities/progress_bar.hpp"
#include "game/level/engine_links.hpp"

namespace game {

class AudioManager;

namespace action_detail {

// A ram bar on a fleeing car: each entry of the player's vehicle into the
// car's volume adds `ram_step()`; above 0.7 the car burns; past 0.95 the
// cars are stopped (drag 200), the chase's objects go and, 2 s later, the
// level is won.
class RamBar : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> gm;      // carries the game manager and the HUD
  eng::Ref<eng::GameObject> player;  // not read
  eng::Ref<eng::GameObject> fire;    // flames on the fleeing car, off at first
  eng::Ref<eng::GameObject> chasecarsystem;
  eng::Ref<eng::Rigidbody> rb;       // the fleeing car's body
  eng::Ref<eng::ui::Image> Mask;     // the damage bar

  // Brings the fleeing car (and the second one, where there is one) to a halt.
  virtual void stop();

  // Whether the chase has been finished (the cars stopped).
  bool finished() const { return bar_.done(); }

  void start() override;
  void update() override;
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<RamBar>& r);

 protected:
  explicit RamBar(float step) : step_(step) {}

 private:
  eng::Routine capture();
  float step_;
  ProgressBar bar_{0.95f};
};

}  // namespace action_detail

// The player's vehicle rams a fleeing car: seven rams end the chase.
class carchasesystem3 : public action_detail::RamBar {
 public:
  using reflect_base = action_detail::RamBar;
  carchasesystem3() : RamBar(0.15f) {}
};

// The same with two cars to stop: five rams end it.
class chasecarforenemy : public action_detail::RamBar {
 public:
  using reflect_base = action_detail::RamBar;
  eng::Ref<eng::Rigidbody> rb2;  // the second car's body
  chasecarforenemy() : RamBar(0.2f) {}
  void stop() override;
  static void reflect(eng::Reflector<chasecarforenemy>& r);
};

// The player on foot smashes a car with the attack button: two presses, at
// most one a second, set it on fire and give the controls back.
class carchasehealth : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> gm;      // carries the HUD
  eng::Ref<eng::GameObject> player;  // carries the on-foot player's animator
  eng::Ref<eng::GameObject> fire;
  eng::Ref<eng::GameObject> chasecarsystem;  // the smash's objects
  eng::Ref<eng::GameObject> sysobj;          // switched off at the end
  eng::Ref<eng::GameObject> attackbtn;       // the attack button's object
  eng::Ref<eng::ui::Image> Mask;

  void smash();
  bool finished() const { return bar_.done(); }

  void start() override;
  void update() override;
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<carchasehealth>& r);

 private:
  eng::Routine button_back();
  ProgressBar bar_{0.95f};
};

// The player on foot breaks a door open with the hit button: seven presses.
class carhealthcom : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> gm;            // carries the HUD
  eng::Ref<eng::GameObject> doorbreakobj;  // the door-break prompt
  eng::Ref<eng::GameObject> player;        // carries the player's animator
  eng::Ref<eng::GameObject> doorbreaksystem;
  eng::Ref<eng::ui::Image> Mask;
  eng::Ref<eng::GameObject> dummdoor;  // the door, with the trigger "open"

  void smashdoor();
  bool finished() const { return bar_.done(); }

  void start() override;
  void update() override;
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<carhealthcom>& r);

 private:
  ProgressBar bar_{0.95f};
};

// A bare ram bar: each entry of the on-foot player adds 0.15; past 0.95 it
// only writes to the log. `stop` (drag 20) is for designers to bind.
class carchase : public eng::Behaviour {
 public:
  eng::Ref<eng::Rigidbody> rb;
  eng::Ref<eng::GameObject> dummy;    // not read
  eng::Ref<eng::GameObject> scancam;  // not read
  eng::Ref<eng::ui::Image> Mask;

  void stop();
  void update() override;
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<carchase>& r);

 private:
  ProgressBar bar_{0.95f};
};

// Keep away from the chaser until the clock runs out: each touch takes 0.2
// off the bar; an empty bar loses, surviving `timeRemaining` wins.
class catchplayer : public eng::Behaviour {
 public:
  bool timerIsRunning = false;
  float timeRemaining = 60.0f;
  eng::Ref<eng::ui::Text> timeText;
  eng::Ref<eng::ui::Image> Mask;
  eng::Ref<AudioManager> AM;
  eng::Ref<eng::GameObject> progresBarr;
  eng::Ref<eng::GameObject> moral;      // shown when the player has escaped
  eng::Ref<eng::GameObject> timeeText;  // the timer text's object
  bool d = false;                       // the win clip has been played

  // Whether the escape has been won or lost.
  bool ended() const { return ended_.reported(); }

  void start() override;
  void update() override;
  void on_trigger_enter(eng::Collider& other) override;
  void on_collision_enter(const eng::Collision& collision) override;
  static void reflect(eng::Reflector<catchplayer>& r);

 private:
  void touched(const eng::GameObject& other);
  Outcome ended_;  // the first of the loss and the win ends the escape
};

// Ram a criminal five times: each entry of an object tagged "criminal" takes
// 20 off `health`; reaching exactly 0 wins.
class collisionchase : public eng::Behaviour {
 public:
  int health = 100;
  eng::Ref<eng::ui::Slider> slid;
  eng::Ref<eng::GameObject> levelupp;  // carries the game manager

  void start() override;
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<collisionchase>& r);
};

// Launches a chase: anything entering shows the launch camera for 2 s, then
// the driving chase car replaces the parked one.
class CHARCHASEactive : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> plocam;
  eng::Ref<eng::GameObject> plosys;
  eng::Ref<eng::GameObject> aicar;
  eng::Ref<eng::GameObject> dumaicar;

  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<CHARCHASEactive>& r);

 private:
  eng::Routine launch();
};

}  // namespace game
