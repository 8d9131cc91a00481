// The errands: the ATM's cash, the shop's three purchases from "MoneyAmount",
// the fuel pump's hold, the oven and the bath items' order.
#include "game/activities/errands.hpp"
#include "game/frontend/selection.hpp"
#include "tests/stations/stations_fixture.hpp"

namespace test {
namespace {

// Drives the errand activities through the calls their buttons and triggers make, then reads back
// the stored money, the objects' visibility, the animator flags and the objective count. The tests
// that deal in cash call wallet() first, because the money passes between activities through the
// "MoneyAmount" preference. The pump and bath fixtures derive from this one and build their
// activity in SetUp, after the base has made the world. Checks placed directly after a button call
// see what the call itself did; those after a step, frames() or play() see what the activity's own
// frames added.
class Errands : public StationFixture {
 protected:
  // The money display of the level, showing `money`.
  void wallet(int money) {
    // Stored before the display is created, so whatever it reads as it starts is this amount.
    prefs.prefs().set_int("MoneyAmount", money);
    auto& w = activity<game::playertexturechange>("MoneyDisplay");
    w.moneyAmountText = part("Money")->add_component<eng::ui::Text>();
    w.moneyAmountText1 = part("Money1")->add_component<eng::ui::Text>();
    world.step();
  }
  game::shopping& shop() {
    auto& s = activity<game::shopping>("Shop");
    // The goods start shown and the popup and bag hidden, so a later check of either state proves
    // a change.
    s.buypopup = part("BuyPopup", false);
    s.p1 = part("Goods1");
    s.p2 = part("Goods2");
    s.bag = part("Bag", false);
    s.ObjectiveName = "ReachGym";  // the level's first objective
    world.step();
    return s;
  }
  int money() { return prefs.prefs().get_int("MoneyAmount"); }
};

TEST_F(Errands, TheAtmShowsTheCashClosesItsScreenAndPaysOnce) {
  wallet(0);
  auto& atm = activity<game::atmdraw>("Atm");
  atm.atm = figure("Machine");
  atm.canatm = part("AtmScreen");
  atm.dollar = part("Dollar");
  atm.dummy = figure("Customer");
  atm.money = part("Cash", false);
  atm.drawAmount = 60;
  world.step();
  atm.btnmoney();
  EXPECT_TRUE(atm.atm->get_component<eng::Animator>()->get_bool("money"));
  EXPECT_TRUE(atm.dummy->get_component<eng::Animator>()->get_bool("pick"));
  EXPECT_TRUE(atm.money->active_self());
  play(1.0f);
  atm.btnmoney();  // a second press: a second closing sequence, no more cash
  // 60 and not 120: the second press adds nothing, in the store or in the running display.
  EXPECT_EQ(money(), 60);
  EXPECT_EQ(game::playertexturechange::instance->moneyAmount, 60);
  // The first press is 1.9 s old here and 2.1 s old after the next play, so the screen and the
  // dollar go about 2 s after a press.
  play(0.9f);
  EXPECT_TRUE(atm.canatm->active_self());
  play(0.2f);
  EXPECT_FALSE(atm.canatm->active_self());
  EXPECT_FALSE(atm.dollar->active_self());
  play(1.5f);  // the second sequence hides the same objects again
  EXPECT_FALSE(atm.canatm->active_self());
  EXPECT_EQ(log.count(eng::LogLevel::Error), 0u);
}

TEST_F(Errands, TheShopOpensForThePlayerOnly) {
  wallet(0);
  auto& s = shop();
  eng::Ref<eng::GameObject> crate = part("Crate");
  // The result must be above zero, or the closed popup below would prove nothing about the crate.
  ASSERT_GT(enter_trigger(world, *crate, s.game_object()), 0);
  EXPECT_FALSE(s.buypopup->active_self());
  ASSERT_GT(enter_trigger(world, *obj("Player"), s.game_object()), 0);
  EXPECT_TRUE(s.buypopup->active_self());
  s.nobtn();
  EXPECT_FALSE(s.buypopup->active_self());
  // Declining hides both goods as well as the popup.
  EXPECT_FALSE(s.p1->active_self() || s.p2->active_self());
}

// A purchase costs 20 and a balance equal to the price is enough: 20 - 20 leaves 0, and the next
// try is refused with the count `a` still 1.
TEST_F(Errands, ExactlyTwentyMoneyBuysOnceAndLeavesNothing) {
  wallet(20);
  auto& s = shop();
  s.buypopup->set_active(true);
  s.yesbtn();
  EXPECT_EQ(s.a, 1);
  EXPECT_EQ(money(), 0);
  EXPECT_FALSE(s.buypopup->active_self());
  EXPECT_FALSE(s.p1->active_self() || s.p2->active_self());
  s.buypopup->set_active(true);
  s.yesbtn();  // refused: the popup stays
  EXPECT_EQ(s.a, 1);
  EXPECT_EQ(money(), 0);
  EXPECT_TRUE(s.buypopup->active_self());
}

TEST_F(Errands, TheThirdPurchaseShowsTheBagAndCompletesTheObjectiveOnce) {
  // Four purchases' worth: three leave 20, and the fourth takes that to 0.
  wallet(80);
  auto& s = shop();
  for (int i = 0; i < 3; ++i) s.yesbtn();
  // The button only counts; the bag and the objective follow in the next frame.
  EXPECT_FALSE(s.bag->active_self());
  world.step();
  EXPECT_TRUE(s.bag->active_self());
  EXPECT_EQ(lm->ObjectiveCompleted, 1);
  frames(5);
  EXPECT_EQ(lm->ObjectiveCompleted, 1);
  s.yesbtn();  // a fourth purchase costs money and does nothing else
  frames(2);
  EXPECT_EQ(money(), 0);
  EXPECT_EQ(lm->ObjectiveCompleted, 1);
}

class FuelPump : public Errands {
 protected:
  void SetUp() override {
    Errands::SetUp();
    // A fatal failure in the base SetUp returns from that function only, so without this check the
    // pump would be built on a half-made fixture.
    if (HasFatalFailure()) return;
    world.set_frame_duration(0.25f);  // exact in binary: a hold of 1 s is four frames
    pump = &activity<game::TouchHold>("PumpButton");
    pump->fillImage = bar("PumpFill");
    pump->dogAnim = figure("Pump")->get_component<eng::Animator>();
    pump->gamemanager = gm;
    pump->requiredHoldTime = 1;
    pump->onHold.add_listener([this] { ++filled; });
    // Hidden first, so that a HUD seen later was brought back by the completed hold.
    obj("GameManager")->get_component<game::HUD_PopupManager>()->onHideHUD();
    world.step();
  }
  void press() { pump->on_pointer_down(event); }
  void release() { pump->on_pointer_up(event); }
  bool hud_shown() const { return canvas_on("HUD"); }

  game::TouchHold* pump = nullptr;
  eng::ui::PointerEventData event;
  int filled = 0;
};

// The limit is strict: four frames of 0.25 s make 1.0, which is not above 1, and the fifth makes
// 1.25 and fires. Firing clears the timer and the fill, but the animator's finish flag waits for
// the release.
TEST_F(FuelPump, AHoldOfExactlyTheRequiredTimeDoesNotFireTheNextFrameDoes) {
  ASSERT_FALSE(hud_shown());
  press();
  frames(4);
  EXPECT_FLOAT_EQ(pump->pointerHoldTimer, 1.0f);
  EXPECT_EQ(filled, 0);
  EXPECT_FLOAT_EQ(pump->fillImage->fill_amount(), 1.0f);
  EXPECT_TRUE(pump->dogAnim->get_bool("petrolstart"));
  EXPECT_FALSE(pump->dogAnim->get_bool("petrolfinish"));
  frames(1);
  EXPECT_EQ(filled, 1);
  EXPECT_TRUE(hud_shown());
  EXPECT_FALSE(pump->pointerDown);
  EXPECT_FLOAT_EQ(pump->pointerHoldTimer, 0.0f);
  EXPECT_FLOAT_EQ(pump->fillImage->fill_amount(), 0.0f);
  frames(8);  // still held, but the hold is over until the next press
  EXPECT_EQ(filled, 1);
  EXPECT_TRUE(pump->dogAnim->get_bool("petrolstart"));
  release();
  EXPECT_TRUE(pump->dogAnim->get_bool("petrolfinish"));
  EXPECT_FALSE(pump->dogAnim->get_bool("petrolstart"));
}

TEST_F(FuelPump, LettingGoEarlyEmptiesTheFill) {
  press();
  frames(3);
  EXPECT_FLOAT_EQ(pump->fillImage->fill_amount(), 0.75f);
  release();
  EXPECT_FLOAT_EQ(pump->fillImage->fill_amount(), 0.0f);
  // The second press counts from zero. Had the 0.75 s been kept, the hold would fire in its second
  // frame, not its fifth.
  press();
  frames(4);
  EXPECT_EQ(filled, 0);
  frames(1);
  EXPECT_EQ(filled, 1);
}

// With no listener the hold never completes: twelve frames add up to 3.0 s, the fill stops at 1,
// and the HUD stays hidden.
TEST_F(FuelPump, WithoutAHoldEventTheFillKeepsRising) {
  pump->onHold.remove_all_listeners();
  press();
  frames(12);
  EXPECT_FLOAT_EQ(pump->pointerHoldTimer, 3.0f);
  EXPECT_FLOAT_EQ(pump->fillImage->fill_amount(), 1.0f);
  EXPECT_FALSE(hud_shown());
}

TEST_F(Errands, TheOvenButtonPlaysThePlayersEx) {
  auto& o = activity<game::oven>("Oven");
  o.player = figure("Cook");
  o.btnoven();
  EXPECT_TRUE(o.player->get_component<eng::Animator>()->get_bool("ex"));
}

class BathItems : public Errands {
 protected:
  void SetUp() override {
    Errands::SetUp();
    if (HasFatalFailure()) return;
    picker = &activity<game::OnclickBoutton>("BathPicker");
    picker->Soap = part("Soap", false);
    picker->Shampo = part("Shampoo", false);
    picker->Towel = part("Towel", false);
    picker->BtnMenuPanel = part("ItemMenu");
    picker->SoapBtn = part("SoapButton");
    picker->SoapBtn->add_component<eng::ui::Button>();
    // No Button is added here, so usable() is meant for the soap and towel buttons only.
    picker->ShampoBtn = part("ShampooButton");
    picker->TowelBtn = part("TowelButton");
    picker->TowelBtn->add_component<eng::ui::Button>()->set_interactable(false);
    world.step();
  }
  bool usable(const eng::Ref<eng::GameObject>& b) const { return b->get_component<eng::ui::Button>()->interactable; }
  game::OnclickBoutton* picker = nullptr;
};

// One handler serves all three picks and `checker` selects the item, going 0, 1, 2 and back to 0.
// The locks are read after a step, and the soap is already locked by the step in SetUp.
TEST_F(BathItems, ShampooThenSoapThenTowelAndTheSoapIsLockedAgain) {
  EXPECT_EQ(game::OnclickBoutton::InstanceClick.get(), picker);
  EXPECT_FALSE(usable(picker->SoapBtn));
  // Cleared so that the "pick" line found below comes from this press.
  log.clear();
  picker->Onclick1();
  world.step();
  EXPECT_TRUE(log.contains("pick"));
  EXPECT_TRUE(picker->Shampo->active_self());
  EXPECT_FALSE(picker->BtnMenuPanel->active_self());
  EXPECT_FLOAT_EQ(picker->checker, 1.0f);
  EXPECT_TRUE(usable(picker->SoapBtn));
  EXPECT_FALSE(usable(picker->TowelBtn));

  // The pick before closed the menu, so it is opened again as for a new choice.
  picker->BtnMenuPanel->set_active(true);
  picker->Onclick1();
  world.step();
  EXPECT_FALSE(picker->Shampo->active_self());
  EXPECT_TRUE(picker->Soap->active_self());
  EXPECT_FLOAT_EQ(picker->checker, 2.0f);
  EXPECT_TRUE(usable(picker->TowelBtn));

  picker->Onclick1();
  world.step();
  EXPECT_TRUE(picker->Towel->active_self());
  EXPECT_FLOAT_EQ(picker->checker, 0.0f);
  EXPECT_FALSE(usable(picker->SoapBtn));
  EXPECT_TRUE(usable(picker->TowelBtn));  // nothing locks the towel again
}

}  // namespace
}  // namespace test
