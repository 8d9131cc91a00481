// The outfit shop: six outfit sets (set 0 free), browsed with two arrows,
// bought with coins and selected for the levels. A set is four textures put
// on the four shared outfit materials, so every model wearing them changes.
#pragma once

#include "engine/core/world.hpp"
#include "engine/reflect/reflect.hpp"
#include "engine/render/assets.hpp"
#include "engine/ui/graphic.hpp"

#include <array>
#include <vector>

namespace game {

class TextureSelection : public eng::Behaviour {
 public:
  static constexpr int kSets = 6;
  // Prices in coins by set; set 0 is free.
  static constexpr std::array<int, kSets> kPrices{0, 200, 400, 600, 800, 1000};

  std::vector<eng::Ref<eng::Texture>> hair, skin, shorts, board;  // one per set, index 0..5
  eng::Ref<eng::Material> hairmaterial, skinmaterial, shortsmaterial, baordmaterial;
  int setcount = 0;                            // the set shown
  eng::Ref<eng::ui::Text> coins;               // the coin balance
  eng::Ref<eng::ui::Text> purchasevalue;       // price of the set shown; 0 when free or owned
  std::vector<eng::Ref<eng::GameObject>> BuyButton;  // buy button of set 1..5 at index 0..4
  std::vector<eng::Ref<eng::GameObject>> ok;         // select button of set 0..5
  eng::Ref<eng::GameObject> NextButton, PreviousButton;

  void start() override;
  void update() override;
  void next();
  void previous();
  // Buys set `index` (1..5) when the balance covers its price and it is not owned yet.
  void PurchasedSet(int index);
  // Selects set `index` (0..5) for the levels and goes on to level selection.
  void SetTexture(int index);

  // Whether set `index` (1..5) was bought.
  static bool owned(int index);

  static void reflect(eng::Reflector<TextureSelection>& r);

 private:
  void show_set(int s);
  void apply_textures(int s);
  void hide_all(std::vector<eng::Ref<eng::GameObject>>& buttons);
  void show_price(int price);
};

}  // namespace game
