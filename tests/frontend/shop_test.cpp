// The outfit shop: opening, browsing, buying and selecting with coins.
#include "frontend_fixture.hpp"

#include "game/frontend/shop.hpp"

namespace {

using game::keys::Coins;
using game::keys::Set;

// Checks the outfit shop from opening to buying and selecting. There are six sets: set 0 is free
// and sets 1 to 5 are bought with coins. The store holds the balance, the chosen set and a sold
// mark for each set, and must be filled before open_shop(), whose one frame makes the shop read
// it. Browsing moves a counter that decides which textures the four materials wear and whether a
// buy or a select button is offered. Buying only marks a set as sold; selecting stores it and
// leaves the shop.
class ShopTest : public test::FrontendFixture {
 protected:
  ShopTest() {
    // The four parts have separate textures, but those of one set share a name. This lets worn()
    // tell by name alone whether all four materials belong to the same set.
    for (auto* part : {&hair, &skin, &shorts, &board})
      for (int s = 0; s < 6; ++s) {
        part->push_back(std::make_unique<eng::Texture>());
        part->back()->name = "set" + std::to_string(s);
      }
    for (auto* m : {&hairm, &skinm, &shortsm, &boardm}) m->name = "material";
  }

  // The shop with its scene: arrows as the scene has them (`arrows_shown`),
  // buy buttons not interactable.
  game::TextureSelection* open_shop(bool arrows_shown = false) {
    shop = make_with<game::TextureSelection>("Shop");
    auto fill = [](std::vector<eng::Ref<eng::Texture>>& to, std::vector<std::unique_ptr<eng::Texture>>& from) {
      for (auto& t : from) to.emplace_back(t.get());
    };
    fill(shop->hair, hair);
    fill(shop->skin, skin);
    fill(shop->shorts, shorts);
    fill(shop->board, board);
    shop->hairmaterial = &hairm;
    shop->skinmaterial = &skinm;
    shop->shortsmaterial = &shortsm;
    shop->baordmaterial = &boardm;
    shop->coins = make("Coins")->add_component<eng::ui::Text>();
    shop->purchasevalue = make("Price")->add_component<eng::ui::Text>();
    // There are five buy buttons for six sets, since set 0 needs none. The button for set i
    // therefore sits at index i - 1, while the select buttons below use the set number itself as
    // index.
    for (int i = 1; i <= 5; ++i) {
      eng::GameObject* b = make("Buy" + std::to_string(i));
      b->add_component<eng::ui::Image>();
      // The buttons start disabled, so one found enabled must have been enabled by the shop.
      b->add_component<eng::ui::Button>()->interactable = false;
      shop->BuyButton.emplace_back(b);
    }
    shop->ok = objects(6, false, "ok");
    shop->NextButton = make("Next");
    shop->PreviousButton = make("Previous");
    shop->NextButton->set_active(arrows_shown);
    shop->PreviousButton->set_active(arrows_shown);
    frames(1);
    return shop;
  }
  // The set must be between 1 and 5. Set 0 has no buy button, and subtracting 1 from it would give
  // an index far outside the list.
  bool buy_interactable(int set) const {
    return shop->BuyButton[static_cast<std::size_t>(set - 1)]->get_component<eng::ui::Button>()->interactable;
  }
  std::vector<bool> buy_shown() const { return shown(shop->BuyButton); }
  // The set whose textures the four materials wear ("mixed" when they differ).
  std::string worn() const {
    // A material without a texture counts as none, so four bare materials agree with each other
    // and are not reported as mixed.
    std::string h = hairm.mainTexture ? hairm.mainTexture->name : "none";
    for (const eng::Material* m : {&skinm, &shortsm, &boardm})
      if ((m->mainTexture ? m->mainTexture->name : "none") != h) return "mixed";
    return h;
  }

  std::vector<std::unique_ptr<eng::Texture>> hair, skin, shorts, board;
  eng::Material hairm, skinm, shortsm, boardm;
  game::TextureSelection* shop = nullptr;
};

TEST_F(ShopTest, OpeningShowsTheChosenSetWithItsOwnSelectButton) {
  store().set_int(Set, 5);
  store().set_int(game::keys::isset5sold, 1);
  store().set_int(Coins, 70);
  open_shop(/*arrows_shown=*/true);
  EXPECT_EQ(shop->setcount, 5);
  EXPECT_EQ(worn(), "set5");
  EXPECT_TRUE(shop->PreviousButton->active_self());
  EXPECT_TRUE(shop->NextButton->active_self()) << "the next arrow is left as the scene has it";
  EXPECT_EQ(buy_shown(), std::vector<bool>(5, false));
  EXPECT_EQ(shop->coins->text, "70");
  EXPECT_EQ(shop->purchasevalue->text, "0");
}

// The select button offered on opening is the worn set's: with set 3 chosen
// the screen once offered set 0's, so a press took the chosen set off.
TEST_F(ShopTest, OpeningOffersTheSelectButtonOfTheSetWorn) {
  struct Case {
    int set;
    bool bought;
    std::vector<bool> ok, buy;
    const char* price;
  };
  const Case cases[] = {
      {0, false, {true, false, false, false, false, false}, {false, false, false, false, false}, "0"},
      {3, true, {false, false, false, true, false, false}, {false, false, false, false, false}, "0"},
      {5, true, {false, false, false, false, false, true}, {false, false, false, false, false}, "0"},
      // A store naming a set never bought: its buy button, at its price.
      {4, false, {false, false, false, false, false, false}, {false, false, false, true, false}, "800"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    store().set_int(Set, c.set);
    // This builds the sold key from the set number, for example isset3sold. Marks from earlier
    // cases stay in the store, but each case depends only on the mark of its own set.
    if (c.bought) store().set_int(std::string("isset") + std::to_string(c.set) + "sold", 1);
    store().set_int(Coins, 900);
    open_shop();
    EXPECT_EQ(worn(), "set" + std::to_string(c.set));
    EXPECT_EQ(shown(shop->ok), c.ok);
    EXPECT_EQ(buy_shown(), c.buy);
    EXPECT_EQ(shop->purchasevalue->text, c.price);
  }
  // Selecting from there keeps the set worn.
  with_empty_scenes();
  store().set_int(Set, 3);
  store().set_int(game::keys::isset3sold, 1);
  open_shop();
  // This presses whichever select button is on offer, as a player would, with its index as the set
  // number. If another set's button were shown, the stored set would change from 3.
  for (std::size_t i = 0; i < shop->ok.size(); ++i)
    if (shop->ok[i]->active_self()) shop->SetTexture(static_cast<int>(i));
  EXPECT_EQ(store().get_int(Set), 3);
}

TEST_F(ShopTest, OpeningWithSetFiveLeavesAHiddenNextArrowHidden) {
  store().set_int(Set, 5);
  open_shop(/*arrows_shown=*/false);
  EXPECT_TRUE(shop->PreviousButton->active_self());
  EXPECT_FALSE(shop->NextButton->active_self());
}

TEST_F(ShopTest, BuyButtonEnablesFromThePriceOn) {
  // The price of set 1 is 200, so 199 and 200 test both sides of the limit: a balance equal to the
  // price is enough. Every case opens a new shop, because the balance is set beforehand.
  const std::pair<int, bool> cases[] = {{150, false}, {199, false}, {200, true}, {1000, true}};
  for (auto [coins, interactable] : cases) {
    SCOPED_TRACE(coins);
    store().set_int(Coins, coins);
    open_shop();
    shop->next();
    EXPECT_EQ(shop->purchasevalue->text, "200");
    EXPECT_EQ(buy_shown(), (std::vector<bool>{true, false, false, false, false}));
    EXPECT_EQ(buy_interactable(1), interactable);
    EXPECT_EQ(worn(), "set1") << "an unowned set is shown on the model";
    EXPECT_EQ(shown(shop->ok), std::vector<bool>(6, false));
    EXPECT_TRUE(shop->PreviousButton->active_self());
  }
}

TEST_F(ShopTest, BuyingSetTwoWithAThousandCoins) {
  store().set_int(Coins, 1000);
  open_shop();
  // Two steps lead from the free set to set 2, whose price is 400. Buying it takes the balance
  // from 1000 to 600, swaps the buy button for the select button and sets the shown price to 0.
  shop->next();
  shop->next();
  EXPECT_EQ(shop->purchasevalue->text, "400");
  shop->PurchasedSet(2);
  EXPECT_EQ(store().get_int(Coins), 600);
  EXPECT_EQ(store().get_int(game::keys::isset2sold), 1);
  EXPECT_EQ(shop->coins->text, "600");
  EXPECT_EQ(shop->purchasevalue->text, "0");
  EXPECT_EQ(shown(shop->ok), (std::vector<bool>{false, false, true, false, false, false}));
  EXPECT_EQ(buy_shown(), std::vector<bool>(5, false));
  EXPECT_FALSE(store().has_key(Set)) << "buying does not select";

  with_empty_scenes();
  // Selecting is the separate step that stores the set and moves on to the level selection.
  shop->SetTexture(2);
  EXPECT_EQ(store().get_int(Set), 2);
  EXPECT_EQ(scene_after_frame(), "levelselecion");
}

TEST_F(ShopTest, PurchaseNeverTakesTheBalanceBelowZero) {
  // The buy button was made interactable while the balance covered the
  // price; the balance dropped since. The purchase is refused.
  store().set_int(Coins, 250);
  open_shop();
  shop->next();
  ASSERT_TRUE(buy_interactable(1));
  store().set_int(Coins, 120);
  // The balance is now 120 and the price 200. The refusal shows that the purchase reads the stored
  // balance again and does not rely on the button's earlier state.
  shop->PurchasedSet(1);
  EXPECT_EQ(store().get_int(Coins), 120);
  EXPECT_FALSE(game::TextureSelection::owned(1));
  EXPECT_EQ(buy_shown(), (std::vector<bool>{true, false, false, false, false}));
}

TEST_F(ShopTest, OwnedSetsAreNeverChargedTwiceAndBadIndicesAreRefused) {
  store().set_int(Coins, 1000);
  open_shop();
  shop->PurchasedSet(1);
  // The first purchase leaves 800. A second charge would bring the balance to 600, so the
  // unchanged 800 proves that the repeat is free.
  shop->PurchasedSet(1);
  EXPECT_EQ(store().get_int(Coins), 800);
  // Set 0 is free and 6 is one past the last set, so neither may cost anything. Selecting a set
  // that does not exist must not write the key either.
  shop->PurchasedSet(0);
  shop->PurchasedSet(6);
  EXPECT_EQ(store().get_int(Coins), 800);
  shop->SetTexture(9);
  EXPECT_FALSE(store().has_key(Set));
}

TEST_F(ShopTest, BrowsingAnOwnedSetOffersItsSelectButton) {
  store().set_int(game::keys::isset1sold, 1);
  open_shop();
  shop->next();
  EXPECT_EQ(worn(), "set1");
  EXPECT_EQ(shop->purchasevalue->text, "0");
  EXPECT_EQ(buy_shown(), std::vector<bool>(5, false));
  EXPECT_EQ(shown(shop->ok), (std::vector<bool>{false, true, false, false, false, false}));
  shop->previous();  // back to the free set
  EXPECT_EQ(worn(), "set0");
  EXPECT_EQ(shown(shop->ok), (std::vector<bool>{true, false, false, false, false, false}));
  // Set 0 is the first set, so the shop hides the arrow that would lead below it.
  EXPECT_FALSE(shop->PreviousButton->active_self());
  EXPECT_TRUE(shop->NextButton->active_self());
}

TEST_F(ShopTest, ArrowsAtTheEnds) {
  store().set_int(Set, 4);
  open_shop(true);
  shop->next();
  EXPECT_EQ(shop->setcount, 5);
  EXPECT_FALSE(shop->NextButton->active_self());
  shop->next();  // past the last set: only the count moves
  // The counter runs on to 6 while the materials keep the last set, so the next step back only
  // returns it to 5.
  EXPECT_EQ(shop->setcount, 6);
  EXPECT_EQ(worn(), "set5");
  shop->previous();
  EXPECT_EQ(shop->setcount, 5);
  EXPECT_TRUE(shop->NextButton->active_self());
}

TEST_F(ShopTest, StoredSetOutsideTheSetsLeavesTheTextures) {
  store().set_int(Set, 9);
  // One material gets a known texture beforehand, so that an unchanged name proves the shop did
  // not touch it. The stored 9 is outside the six entries, and the log must name the field and
  // that index.
  hairm.mainTexture = hair[0].get();
  open_shop();
  EXPECT_EQ(hairm.mainTexture->name, "set0");
  EXPECT_TRUE(log.contains("field 'hair' has no entry 9"));
}

TEST_F(ShopTest, BackKeyGoesToTheMenu) {
  with_empty_scenes();
  open_shop();
  key_down(eng::Key::Escape);
  EXPECT_EQ(scene_after_frame(), "Menu");
}

TEST_F(ShopTest, BackHeldSinceBeforeTheShopOpenedGoesToTheMenuToo) {
  with_empty_scenes();
  // Escape goes down and a frame passes before the shop exists, so the shop can only see it as
  // held. It still leaves for the menu, whereas SceneExit in the handler tests ignores such a key.
  key_down(eng::Key::Escape);
  frames(1);
  open_shop();
  EXPECT_EQ(scene_after_frame(), "Menu");
}

}  // namespace
