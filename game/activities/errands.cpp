#include "game/activities/errands.hpp"

#include "engine/prefs/prefs.hpp"
#include "game/activities/activity_links.hpp"
#include "game/frontend/progress.hpp"
#include "game/frontend/selection.hpp"
#include "game/level/level_manager.hpp"
#include "game/tags.hpp"

namespace game {

using activity::show;

namespace {

struct ErrandParams {
  int money = eng::Animator::parameter_id("money");
  int pick = eng::Animator::parameter_id("pick");
  int ex = eng::Animator::parameter_id("ex");
  int petrolstart = eng::Animator::parameter_id("petrolstart");
  int petrolfinish = eng::Animator::parameter_id("petrolfinish");
};
const ErrandParams& params() {
  static const ErrandParams p;
  return p;
}

// The player's money: the money display's, kept in "MoneyAmount".
void store_money(playertexturechange& wallet, int amount) {
  wallet.moneyAmount = amount;
  eng::PlayerPrefs::current().set_int(keys::MoneyAmount, amount);
}

}  // namespace

// --- atmdraw ---------------------------------------------------------------------------------

void atmdraw::btnmoney() {
  activity::animator_of(atm).set_trigger(params().money);
  activity::animator_of(dummy).set_trigger(params().pick);
  show(money, true);
  // The cash comes out once; pressing again only replays the machine.
  if (drawAmount > 0 && !paid_) {
    paid_ = true;
    eng::PlayerPrefs& store = eng::PlayerPrefs::current();
    const int now = store.get_int(keys::MoneyAmount) + drawAmount;
    if (playertexturechange* wallet = playertexturechange::instance.get()) store_money(*wallet, now);
    else store.set_int(keys::MoneyAmount, now);
  }
  start_routine(close_screen());
}

eng::Routine atmdraw::close_screen() {
  co_await eng::wait_seconds(2.0f);
  show(canatm, false);
  show(dollar, false);
}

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

void shopping::yesbtn() {
  playertexturechange& wallet = *playertexturechange::instance;
  if (wallet.moneyAmount < kPrice) return;  // refused: the popup stays
  ++a;
  store_money(wallet, wallet.moneyAmount - kPrice);
  close_popup();
}

void shopping::nobtn() { close_popup(); }

void shopping::close_popup() {
  show(buypopup, false);
  show(p1, false);
  show(p2, false);
}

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
      .op<&shopping::yesbtn>("yesbtn")
      .op<&shopping::nobtn>("nobtn");
}

// --- TouchHold -------------------------------------------------------------------------------

void TouchHold::on_pointer_down(eng::ui::PointerEventData&) { pointerDown = true; }

void TouchHold::on_pointer_up(eng::ui::PointerEventData&) {
  Reset();
  dogAnim->set_bool(params().petrolfinish, true);
  dogAnim->set_bool(params().petrolstart, false);
}

void TouchHold::Reset() {
  pointerHoldTimer = 0.0f;
  pointerDown = false;
  fillImage->set_fill_amount(0.0f);
}

void TouchHold::update() {
  if (!pointerDown) return;
  pointerHoldTimer += delta_time();
  // Strictly longer than the required time.
  if (pointerHoldTimer > static_cast<float>(requiredHoldTime) && has_hold_event()) {
    onHold.invoke(nullptr, "onHold");
    activity::hud_on(gamemanager).onShowHUD();
    Reset();
  }
  fillImage->set_fill_amount(pointerHoldTimer / static_cast<float>(requiredHoldTime));
  dogAnim->set_bool(params().petrolstart, true);
  dogAnim->set_bool(params().petrolfinish, false);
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

void oven::btnoven() { activity::animator_of(player).set_trigger(params().ex); }

void oven::reflect(eng::Reflector<oven>& r) { r.field<&oven::player>("player").op<&oven::btnoven>("btnoven"); }

// --- OnclickBoutton --------------------------------------------------------------------------

eng::Ref<OnclickBoutton> OnclickBoutton::InstanceClick;

void OnclickBoutton::start() {
  InstanceClick = this;
  soap_button_ = SoapBtn->get_component<eng::ui::Button>();
  towel_button_ = TowelBtn->get_component<eng::ui::Button>();
}

void OnclickBoutton::update() {
  // Only the soap button follows the step; the towel button, once usable,
  // stays usable, and the shampoo button is never switched.
  if (checker == 0.0f) soap_button_->set_interactable(false);
  else if (checker == 1.0f) soap_button_->set_interactable(true);
  else if (checker == 2.0f) towel_button_->set_interactable(true);
}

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

void OnclickBoutton::PickTowel() {
  show(Towel, true);
  show(BtnMenuPanel, false);
  checker = 0.0f;
}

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
      .field<&OnclickBoutton::ShampBtn>("ShampBtn")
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
struct PetStates {
  int run = eng::Animator::state_id("Run");
  int idle = eng::Animator::state_id("Idle");
  int sit = eng::Animator::state_id("Sit");
  int walk = eng::Animator::state_id("Walk");
  int eat = eng::Animator::state_id("Eat");
  int sleep = eng::Animator::state_id("Sleep");
  int barking = eng::Animator::state_id("Barking");
  int play = eng::Animator::state_id("Play");
  int jump = eng::Animator::state_id("Jump");
};
const PetStates& pets() {
  static const PetStates s;
  return s;
}
constexpr float kActionFrom = 3.0f;  // normalised time the actions start from
}  // namespace

void ButtonClick::play_all(int state, float normalized_time) {
  for (eng::Ref<eng::Animator>* a : {&anim, &anim2, &anim3, &anim4}) (*a)->play(state, -1, normalized_time);
}

void ButtonClick::Run() { play_all(pets().run, kActionFrom); }
void ButtonClick::Idle() { play_all(pets().idle, 0.0f); }
void ButtonClick::Sit() { play_all(pets().sit, kActionFrom); }
void ButtonClick::Walk() { play_all(pets().walk, kActionFrom); }
void ButtonClick::Eat() { play_all(pets().eat, kActionFrom); }
void ButtonClick::Sleep() { play_all(pets().sleep, kActionFrom); }
void ButtonClick::Barking() { play_all(pets().barking, kActionFrom); }
void ButtonClick::Play() { play_all(pets().play, kActionFrom); }
void ButtonClick::Jump() { play_all(pets().jump, kActionFrom); }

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
