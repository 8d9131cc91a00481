// Everyday errands played through buttons: cash from the ATM, three purchases
// at the shop counter with the player's money ("MoneyAmount"), the fuel pump
// filled by holding its button, the oven, the bath items in their order and
// the panel that makes the pets perform.
#pragma once

#include "engine/anim/animator.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/physics.hpp"
#include "engine/reflect/reflect.hpp"
#include "engine/ui/events.hpp"
#include "engine/ui/ui.hpp"

#include <string>
#include <vector>

namespace game {

// The ATM: one button draws the cash and closes the screen 2 s later.
class atmdraw : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> atm;       // animator trigger "money"
  eng::Ref<eng::GameObject> canatm;    // the ATM screen
  eng::Ref<eng::GameObject> dollar;    // hidden with the screen
  eng::Ref<eng::GameObject> dummy;     // the figure at the ATM: animator trigger "pick"
  eng::Ref<eng::GameObject> money;     // the cash
  eng::Ref<eng::GameObject> controls;  // not read
  // Money the first draw adds to the player's "MoneyAmount" (the shop spends
  // it). 0: the ATM only shows the cash.
  int drawAmount = 0;

  void btnmoney();
  eng::Routine close_screen();
  static void reflect(eng::Reflector<atmdraw>& r);

 private:
  bool paid_ = false;
};

// The shop counter: a buy popup on entry; three purchases of 20 money
// complete `ObjectiveName`.
class shopping : public eng::Behaviour {
 public:
  static constexpr int kPrice = 20;
  static constexpr int kPurchases = 3;

  int a = 0;  // purchases made
  eng::Ref<eng::GameObject> buypopup;
  eng::Ref<eng::GameObject> p1;
  eng::Ref<eng::GameObject> p2;
  eng::Ref<eng::GameObject> bag;  // shown with the third purchase
  std::string ObjectiveName;

  void yesbtn();
  void nobtn();

  void update() override;
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<shopping>& r);

 private:
  void close_popup();
  bool completed_ = false;
};

// The fuel pump's button: held for longer than `requiredHoldTime` seconds in
// one go it fires `onHold`; letting go early empties the fill.
class TouchHold : public eng::Behaviour, public eng::ui::PointerDownHandler, public eng::ui::PointerUpHandler {
 public:
  bool pointerDown = false;
  float pointerHoldTimer = 0.0f;
  eng::Ref<eng::ui::Image> fillImage;
  eng::CallList onHold;
  eng::Ref<eng::Animator> dogAnim;  // bools "petrolstart" and "petrolfinish"
  eng::Ref<eng::GameObject> gamemanager;  // carries the HUD manager
  int requiredHoldTime = 0;

  void on_pointer_down(eng::ui::PointerEventData& e) override;
  void on_pointer_up(eng::ui::PointerEventData& e) override;
  void update() override;
  static void reflect(eng::Reflector<TouchHold>& r);

 private:
  void Reset();
  bool has_hold_event() const { return !onHold.calls.empty() || onHold.listener_count() > 0; }
};

// The oven's button plays the player's "ex".
class oven : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> player;

  void btnoven();
  static void reflect(eng::Reflector<oven>& r);
};

// Marks the bath in the scene; no behaviour of its own.
class bath : public eng::Behaviour {
 public:
  static void reflect(eng::Reflector<bath>&) {}
};

// The bath item picker: shampoo, then soap, then towel, each from the menu
// panel. Only the soap button is locked by the step.
class OnclickBoutton : public eng::Behaviour {
 public:
  static eng::Ref<OnclickBoutton> InstanceClick;
  eng::Ref<eng::GameObject> Soap;
  eng::Ref<eng::GameObject> Shampo;
  eng::Ref<eng::GameObject> Towel;
  eng::Ref<eng::GameObject> BtnMenuPanel;
  eng::Ref<eng::GameObject> SoapBtn;
  eng::Ref<eng::GameObject> ShampoBtn;  // not read
  eng::Ref<eng::GameObject> TowelBtn;
  float checker = 0.0f;  // the step: 0 shampoo next, 1 soap next, 2 towel next
  eng::Ref<eng::GameObject> chek;                  // not read
  std::vector<eng::Ref<eng::GameObject>> chek2;    // not read

  void PickShmpo();
  void PickSoap();
  void PickTowel();
  void Onclick1();

  void start() override;
  void update() override;
  static void reflect(eng::Reflector<OnclickBoutton>& r);

 private:
  eng::Ref<eng::ui::Button> soap_button_, towel_button_;  // found when it starts
};

// The pet panel: each button plays one state on the four pets at once.
class ButtonClick : public eng::Behaviour {
 public:
  eng::Ref<eng::Animator> anim;
  eng::Ref<eng::Animator> anim2;
  eng::Ref<eng::Animator> anim3;
  eng::Ref<eng::Animator> anim4;

  void Run();
  void Idle();
  void Sit();
  void Walk();
  void Eat();
  void Sleep();
  void Barking();
  void Play();
  void Jump();
  static void reflect(eng::Reflector<ButtonClick>& r);

 private:
  void play_all(int state, float normalized_time);
};

}  // namespace game
