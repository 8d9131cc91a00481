// The places along the horror level's item chain: the drop place of the bowl,
// the patient given first aid, the fuse box, the last step with its cutscene
// and the win, the locked morgue door (key and spear, then a dialogue), the
// morgue doors opened with the action button, and door volumes that open a
// door while something stands in them.
#pragma once

#include "engine/anim/animator.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/physics.hpp"
#include "engine/reflect/reflect.hpp"
#include "engine/ui/ui.hpp"
#include "game/checkpoints/dialogue.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace game {

// The torch's beam on the screen (an image over the dark): its alpha follows
// the battery's charge, so the light dims as the battery runs down.
class TorchBeam : public eng::Behaviour {
 public:
  eng::Ref<eng::ui::Image> battery;  // the battery bar, filled 0 to 1
  float fullAlpha = 0.22f;           // the beam on a full battery
  float emptyAlpha = 0.03f;          // and just before it goes out

  void start() override;
  void update() override;
  static void reflect(eng::Reflector<TorchBeam>& r);

 private:
  eng::Ref<eng::ui::Image> beam_;
};

// Shows the drop button while the bowl of blood is in the hand.
class bloodbowldrop : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> btn;

  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<bloodbowldrop>& r);
};

// Gives first aid to a patient when the player comes with the box in hand.
class firstaidgive : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> firdaidinhand;
  eng::Ref<eng::GameObject> firstaidaction;  // the action button
  eng::Ref<eng::GameObject> patient1, patient2;
  eng::Ref<eng::GameObject> bloodparticle;
  eng::Ref<eng::ui::Button> firstaidbtninpanel;

  void firstaidactionbtnfun();

  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<firstaidgive>& r);
};

// The fuse box: the fuse in hand goes in and the light comes on.
class fuseplce : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> btn;
  eng::Ref<eng::GameObject> lightt;
  std::string ObjectiveName;
  eng::Ref<eng::GameObject> fuse;  // the fuse in hand

  void lightfnn();

  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<fuseplce>& r);
};

// The last step: the first aid taken up once more, the cutscene, the win.
class lastmission : public eng::Behaviour {
 public:
  static eng::Ref<lastmission> instance;
  eng::Ref<eng::GameObject> lastbtn;
  eng::Ref<eng::GameObject> bro1, bro2, bro3;
  eng::Ref<eng::GameObject> ingamecutscene;
  std::int32_t waittime = 0;  // seconds

  void lastbtnn();

  void start() override;
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<lastmission>& r);

 private:
  bool won_ = false;
};

// The locked morgue door: opens with the key in hand once the spear is owned;
// the bed rolls out, the objective is done and a dialogue follows.
class morguelockeddoor : public eng::Behaviour {
 public:
  using Dilouges = game::Dilouges;  // one line of the dialogue after the door

  std::vector<Dilouges> dilogues;
  eng::Ref<eng::ui::Text> diolugeopos;
  eng::Ref<eng::GameObject> dialougeposimage;
  eng::Ref<eng::GameObject> Tasskbarr;
  eng::Ref<eng::GameObject> doorToOpen, morguebed;
  eng::Ref<eng::GameObject> hand;  // the action button
  eng::Ref<eng::ui::Button> spearpanelbutton;
  eng::Ref<eng::GameObject> dooropensound;
  eng::Ref<eng::GameObject> key1, axe, grany, grany1;
  std::string ObjectiveName;
  bool usetimer = false;  // not read

  void actionbtndoor();

  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<morguelockeddoor>& r);

 private:
  eng::Routine door();
  eng::Routine fade();
  eng::Routine dialogue();
};

// A morgue door opened with the action button; the bed behind it rolls out.
class morduedoor : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> doorToOpen, morguebed;
  eng::Ref<eng::GameObject> hand;
  eng::Ref<eng::GameObject> dooropensound;

  void actionbtndoor();

  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<morduedoor>& r);

 private:
  eng::Routine open();
};

// Sets the animator integer "MainDoor" to `value` while something is inside,
// back to 0 three seconds after it left.
class MainDoor : public eng::Behaviour {
 public:
  eng::Ref<eng::Animator> MainDoorAnim;  // on this object or its parents, found when it starts
  std::int32_t value = 0;

  void start() override;
  void on_trigger_enter(eng::Collider& other) override;
  void on_trigger_exit(eng::Collider& other) override;
  static void reflect(eng::Reflector<MainDoor>& r);

 private:
  eng::Routine close_later();
};

}  // namespace game
