/*
 * Runs small errands driven by buttons, triggers and held pointers, each in a behaviour that works
 * apart from the others. The cash machine and the shop meet only in the player's money: one adds
 * to it, the other takes from it, and both write it through store_money so that the display and
 * the saved value agree. Button methods change state at once, while update() polls that state for
 * the shop's goal, the held pump button and the bath step. The bath picker and the pump depend on
 * order, since each step or frame reads what the last one left. The reflect functions register the
 * fields and button methods under fixed names.
 */
#include "game/activities/errands.hpp"

#include "engine/prefs/prefs.hpp"
#include "game/activities/activity_links.hpp"
#include "game/level/hud_popup_manager.hpp"
#include "game/frontend/progress.hpp"
#include "game/frontend/selection.hpp"
#include "game/level/level_manager.hpp"
#include "game/tags.hpp"

namespace game {

using activity::show;

namespace {

const eng::AnimParam kMoney("money");
const eng::AnimParam kPick("pick");
const eng::AnimParam kEx("ex");
const eng::AnimParam kPetrolStart("petrolstart");
const eng::AnimParam kPetrolFinish("petrolfinish");

// The player's money: the money display's, kept in "MoneyAmount".
void store_money(playertexturechange& wallet, int amount) {
  // Both copies must change together: shopping tests the display's amount before a sale, while
  // atmdraw adds to the saved one. Writing only one would let the next errand work from an old
  // sum.
  wallet.moneyAmount = amount;
  eng::PlayerPrefs::current().set_int(keys::MoneyAmount, amount);
}

}  // namespace

// --- atmdraw ---------------------------------------------------------------------------------

void atmdraw::btnmoney() {
  eng::require<eng::Animator>(atm).set_trigger(kMoney);
  eng::require<eng::Animator>(dummy).set_trigger(kPick);
  show(money, true);
  // The cash comes out once; pressing again only replays the machine.
  if (drawAmount > 0 && !paid_) {
    paid_ = true;
    eng::PlayerPrefs& store = eng::PlayerPrefs::current();
    // The sum starts from the saved amount, not the displayed one. With 50 saved and drawAmount
    // 100, store and display both end at 150.
    const int now = store.get_int(keys::MoneyAmount) + drawAmount;
    // A scene without a money display still gets paid, through the store alone.
    if (playertexturechange* wallet = playertexturechange::instance.get()) store_money(*wallet, now);
    else store.set_int(keys::MoneyAmount, now);
  }
  // Started on every press, paid or not, so a replay also hides the screen again after its wait.
  start_routine(close_screen());
}

// Suspends without blocking the frame. Only the screen and the dollar object are hidden; the cash
// shown by btnmoney() stays visible.
eng::Routine atmdraw::close_screen() {
  co_await eng::wait_seconds(2.0f);
  show(canatm, false);
  show(dollar, false);
}

// paid_ is not registered, so it begins false in each new atmdraw.
void atmdraw::reflect(eng::Reflector<atmdraw>& r) {
  r.field<&atmdraw::atm>("atm")
      .field<&atmdraw::canatm>("canatm")
      .field<&atmdraw::dollar>("dollar")
      .field<&atmdraw::dummy>("dummy")
      .field<&atmdraw::money>("money")
      .field<&atmdraw::controls>("controls")
      .field<&atmdraw::drawAmount>("drawAmount")
      .op<&atmdraw::btnmoney>("btnmoney");
}

// --- shopping --------------------------------------------------------------------------------

void shopping::on_trigger_enter(eng::Collider& other) {
  if (other.game_object().compare_tag(player_tag())) show(buypopup, true);
}

// Needs a live playertexturechange, because the instance is dereferenced without a fallback to the
// store.
void shopping::yesbtn() {
  playertexturechange& wallet = *playertexturechange::instance;
  // The exact price is enough: 20 buys and leaves 0, while 19 is refused. The check comes before
  // any change, so a refusal costs nothing and is not counted.
  if (wallet.moneyAmount < kPrice) return;  // refused: the popup stays
  ++a;
  store_money(wallet, wallet.moneyAmount - kPrice);
  close_popup();
}

void shopping::nobtn() { close_popup(); }

// Shared by both answers, so p1 and p2 disappear with the popup whether the player buys or
// declines.
void shopping::close_popup() {
  show(buypopup, false);
  show(p1, false);
  show(p2, false);
}

// Watches the counter that yesbtn() raises. completed_ is set before the report, so the objective
// is reported once although a stays at 3 on later frames.
void shopping::update() {
  if (completed_ || a != kPurchases) return;
  completed_ = true;
  show(bag, true);
  LevelManager::instance->TaskCompleted(ObjectiveName);
}

void shopping::reflect(eng::Reflector<shopping>& r) {
  r.field<&shopping::a>("a")
      .field<&shopping::buypopup>("buypopup")
      .field<&shopping::p1>("p1")
      .field<&shopping::p2>("p2")
      .field<&shopping::bag>("bag")
      .field<&shopping::ObjectiveName>("ObjectiveName")
      .names("objective")
      .op<&shopping::yesbtn>("yesbtn")
      .op<&shopping::nobtn>("nobtn");
}

// --- TouchHold -------------------------------------------------------------------------------

void TouchHold::on_pointer_down(eng::ui::PointerEventData&) { pointerDown = true; }

// Letting go flips both pump bools, also after a completed hold: the frame that fires onHold still
// sets petrolstart, and only this release raises petrolfinish.
void TouchHold::on_pointer_up(eng::ui::PointerEventData&) {
  Reset();
  dogAnim->set_bool(kPetrolFinish, true);
  dogAnim->set_bool(kPetrolStart, false);
}

// Clearing pointerDown is what stops update(), so a hold that has fired cannot fire again until
// the next press.
void TouchHold::Reset() {
  pointerHoldTimer = 0.0f;
  pointerDown = false;
  fillImage->set_fill_amount(0.0f);
}

void TouchHold::update() {
  if (!pointerDown) return;
  // Counts frame time, so the hold is measured in seconds at any frame rate. With nothing attached
  // to onHold the timer simply runs on until release.
  pointerHoldTimer += delta_time();
  // Strictly longer than the required time.
  if (pointerHoldTimer > static_cast<float>(requiredHoldTime) && has_hold_event()) {
    onHold.invoke(nullptr, "onHold");
    eng::require<HUD_PopupManager>(gamemanager).onShowHUD();
    Reset();
  }
  // With 4 s required and 1 s held the fill is 0.25. In the frame that fired, Reset() has already
  // zeroed the timer, so this writes 0.
  fillImage->set_fill_amount(pointerHoldTimer / static_cast<float>(requiredHoldTime));
  dogAnim->set_bool(kPetrolStart, true);
  dogAnim->set_bool(kPetrolFinish, false);
}

void TouchHold::reflect(eng::Reflector<TouchHold>& r) {
  r.field<&TouchHold::pointerDown>("pointerDown")
      .field<&TouchHold::pointerHoldTimer>("pointerHoldTimer")
      .field<&TouchHold::fillImage>("fillImage")
      .field<&TouchHold::onHold>("onHold")
      .field<&TouchHold::dogAnim>("dogAnim")
      .field<&TouchHold::gamemanager>("gamemanager")
      .field<&TouchHold::requiredHoldTime>("requiredHoldTime");
}

// --- oven ------------------------------------------------------------------------------------

void oven::btnoven() { eng::require<eng::Animator>(player).set_trigger(kEx); }

void oven::reflect(eng::Reflector<oven>& r) { r.field<&oven::player>("player").op<&oven::btnoven>("btnoven"); }

// --- OnclickBoutton --------------------------------------------------------------------------

eng::Ref<OnclickBoutton> OnclickBoutton::InstanceClick;

// The most recently started picker becomes the shared instance. The buttons are looked up here
// because update() uses them every frame.
void OnclickBoutton::start() {
  InstanceClick = this;
  soap_button_ = &eng::require<eng::ui::Button>(SoapBtn);
  towel_button_ = &eng::require<eng::ui::Button>(TowelBtn);
}

// Exact comparison of the float works because the picks assign only 0, 1 and 2. Soap stays usable
// during step 2 and is locked again when the step returns to 0.
void OnclickBoutton::update() {
  // Only the soap button follows the step; the towel button, once usable,
  // stays usable, and the shampoo button is never switched.
  if (checker == 0.0f) soap_button_->set_interactable(false);
  else if (checker == 1.0f) soap_button_->set_interactable(true);
  else if (checker == 2.0f) towel_button_->set_interactable(true);
}

// Moving to step 1 is what unlocks soap, on the next update().
void OnclickBoutton::PickShmpo() {
  eng::Log::info("pick");
  show(Shampo, true);
  show(BtnMenuPanel, false);
  checker = 1.0f;
}

void OnclickBoutton::PickSoap() {
  show(Shampo, false);
  show(Soap, true);
  show(BtnMenuPanel, false);
  checker = 2.0f;
}

// Closes the cycle: step 0 makes shampoo the next item again and locks soap.
void OnclickBoutton::PickTowel() {
  show(Towel, true);
  show(BtnMenuPanel, false);
  checker = 0.0f;
}

// The else chain matters because each pick changes checker. With three separate ifs, one press at
// step 0 would run through shampoo, soap and towel at once.
void OnclickBoutton::Onclick1() {
  if (checker == 0.0f) PickShmpo();
  else if (checker == 1.0f) PickSoap();
  else if (checker == 2.0f) PickTowel();
}

void OnclickBoutton::reflect(eng::Reflector<OnclickBoutton>& r) {
  r.field<&OnclickBoutton::Soap>("Soap")
      .field<&OnclickBoutton::Shampo>("Shampo")
      .field<&OnclickBoutton::Towel>("Towel")
      .field<&OnclickBoutton::BtnMenuPanel>("BtnMenuPanel")
      .field<&OnclickBoutton::SoapBtn>("SoapBtn")
      .field<&OnclickBoutton::ShampoBtn>("ShampoBtn")
      .field<&OnclickBoutton::TowelBtn>("TowelBtn")
      .field<&OnclickBoutton::checker>("checker")
      .field<&OnclickBoutton::chek>("chek")
      .field<&OnclickBoutton::chek2>("chek2")
      .op<&OnclickBoutton::PickShmpo>("PickShmpo")
      .op<&OnclickBoutton::PickSoap>("PickSoap")
      .op<&OnclickBoutton::PickTowel>("PickTowel")
      .op<&OnclickBoutton::Onclick1>("Onclick1");
}

// --- ButtonClick -----------------------------------------------------------------------------

namespace {
// Local to this source file, so kIdle here ("Idle") does not clash with the gym's kIdle ("idle").
// The spelling differs in case and must be kept.
const eng::AnimParam kRun("Run");
const eng::AnimParam kIdle("Idle");
const eng::AnimParam kSit("Sit");
const eng::AnimParam kWalk("Walk");
const eng::AnimParam kEat("Eat");
const eng::AnimParam kSleep("Sleep");
const eng::AnimParam kBarking("Barking");
const eng::AnimParam kPlay("Play");
const eng::AnimParam kJump("Jump");
constexpr float kActionFrom = 3.0f;  // normalised time the actions start from
}  // namespace

// Loops over pointers to the four references, so none is copied. Each one is dereferenced, so all
// four must be assigned.
void ButtonClick::play_all(int state, float normalized_time) {
  for (eng::Ref<eng::Animator>* a : {&anim, &anim2, &anim3, &anim4}) (*a)->play(state, -1, normalized_time);
}

void ButtonClick::Run() { play_all(kRun, kActionFrom); }
// The one button that starts its state from the beginning instead of kActionFrom.
void ButtonClick::Idle() { play_all(kIdle, 0.0f); }
void ButtonClick::Sit() { play_all(kSit, kActionFrom); }
void ButtonClick::Walk() { play_all(kWalk, kActionFrom); }
void ButtonClick::Eat() { play_all(kEat, kActionFrom); }
void ButtonClick::Sleep() { play_all(kSleep, kActionFrom); }
void ButtonClick::Barking() { play_all(kBarking, kActionFrom); }
void ButtonClick::Play() { play_all(kPlay, kActionFrom); }
void ButtonClick::Jump() { play_all(kJump, kActionFrom); }

void ButtonClick::reflect(eng::Reflector<ButtonClick>& r) {
  r.field<&ButtonClick::anim>("anim")
      .field<&ButtonClick::anim2>("anim2")
      .field<&ButtonClick::anim3>("anim3")
      .field<&ButtonClick::anim4>("anim4")
      .op<&ButtonClick::Run>("Run")
      .op<&ButtonClick::Idle>("Idle")
      .op<&ButtonClick::Sit>("Sit")
      .op<&ButtonClick::Walk>("Walk")
      .op<&ButtonClick::Eat>("Eat")
      .op<&ButtonClick::Sleep>("Sleep")
      .op<&ButtonClick::Barking>("Barking")
      .op<&ButtonClick::Play>("Play")
      .op<&ButtonClick::Jump>("Jump");
}

}  // namespace game
