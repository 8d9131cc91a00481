// Skateboarding: the start volume swaps the walking player for the skater,
// who rolls forward by itself; held turn buttons (or a held drag pad, read
// through the touch-controls layer) steer it. Ramps make the skater's model
// jump, a fail volume stops the skaters and loses the level, and the
// collecting run is won at the tenth item picked up.
#pragma once

#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics.hpp"
#include "engine/reflect/reflect.hpp"
#include "engine/ui/events.hpp"
#include "engine/ui/widgets.hpp"
#include "game/activities/outcome.hpp"

namespace game {

const eng::Tag& skater_tag();   // the skaters' colliders
const eng::Tag& collect_tag();  // the items of the collecting run

// The start volume: anything entering it starts skating.
class skatecontrollsactivator : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> player;         // the walking player
  eng::Ref<eng::GameObject> gm;             // carries the HUD manager
  eng::Ref<eng::GameObject> plskate;        // the skater, off until the start
  eng::Ref<eng::GameObject> skatecontrols;  // the skate HUD
  eng::Ref<eng::GameObject> sprint;         // the on-foot sprint button
  eng::Ref<eng::GameObject> pausbtn;        // the HUD's pause button (its image)

  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<skatecontrollsactivator>& r);
};

// Rolls the skater along its own x axis.
class skatecontrols : public eng::Behaviour {
 public:
  float moveSpeed = 1.0f;

  void update() override;
  static void reflect(eng::Reflector<skatecontrols>& r);
};

// A held turn button: while pressed, turns `player` about its own vertical
// axis by speed x 90 degrees a second, to one side. One implementation for
// the left and the right button.
class SkateTurnButton : public eng::Behaviour, public eng::ui::PointerDownHandler, public eng::ui::PointerUpHandler {
 public:
  bool pressed = false;
  eng::Ref<eng::GameObject> player;  // the skater
  int speed = 0;                     // turn rate factor

  void on_pointer_down(eng::ui::PointerEventData&) override { pressed = true; }
  void on_pointer_up(eng::ui::PointerEventData&) override { pressed = false; }
  void update() override;

 protected:
  explicit SkateTurnButton(float side) : side_(side) {}

 private:
  float side_;  // -1 left, 1 right
};

class skateleft : public SkateTurnButton {
 public:
  skateleft() : SkateTurnButton(-1.0f) {}
  static void reflect(eng::Reflector<skateleft>& r);
};

class skateright : public SkateTurnButton {
 public:
  skateright() : SkateTurnButton(1.0f) {}
  static void reflect(eng::Reflector<skateright>& r);
};

// A drag pad: while held, moves and turns the skater by the axes
// "Horizantal" and "Vertical" (the pad's stick writes them).
class skatemove : public eng::Behaviour, public eng::ui::PointerDownHandler, public eng::ui::PointerUpHandler {
 public:
  float speed = 0.0f;
  bool pressed = false;
  eng::Ref<eng::GameObject> player;  // what the pad moves; the pad's own object when unset
  float rotationspeed = 0.0f;        // degrees per second

  void on_pointer_down(eng::ui::PointerEventData&) override { pressed = true; }
  void on_pointer_up(eng::ui::PointerEventData&) override { pressed = false; }
  void start() override;
  void update() override;
  static void reflect(eng::Reflector<skatemove>& r);

 private:
  eng::ControlId horizontal_, vertical_;
};

// A ramp: a skater entering it sets "jmp" on the model's animator.
class skatejump : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> dummy;  // the skater's model

  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<skatejump>& r);
};

// A fail volume: a skater entering it stops both skaters and loses the level.
class skatefail : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> gm;  // carries the game manager
  eng::Ref<eng::GameObject> dummy, dummy2;  // the skaters' models ("done")
  eng::Ref<eng::Rigidbody> rb, rb2;         // not used
  eng::Ref<eng::GameObject> skatplayer, skatplayer2;        // the skaters
  eng::Ref<eng::GameObject> skatecontrols, skatecontrols2;  // their skate HUDs

  // Both skaters stop rolling.
  void stop();

  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<skatefail>& r);

 private:
  Outcome failed_;  // the level is lost once
};

// On the skater: counts the items picked up and wins the collecting run at ten.
class collectibles : public eng::Behaviour {
 public:
  int count = 0;
  eng::Ref<eng::ui::Text> score;  // shows count
  eng::Ref<eng::GameObject> gm;   // carries the game manager
  eng::Ref<eng::GameObject> skatecontrols;  // the skate HUD
  eng::Ref<eng::GameObject> skatplayer;     // the skater
  eng::Ref<eng::Rigidbody> rb;              // not used
  int tempcoins = 0;                        // not used
  eng::Ref<eng::GameObject> dummy;          // not used

  void start() override;
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<collectibles>& r);
};

}  // namespace game
