/*
 * Lets the player page through outfit sets 0 to 5, buy the ones that are sold and pick one to
 * wear. start() opens on the stored set, and next() and previous() move setcount; all three hand
 * over to show_set(), which puts the set's textures on the materials and offers either its select
 * or its buy button. PurchasedSet() takes the coins and marks the set as owned, and SetTexture()
 * stores the set worn and leaves for level selection. Coins, ownership and the set worn live in
 * prefs, while setcount is the set on view.
 */
#include "game/frontend/shop.hpp"

#include "engine/input/input.hpp"
#include "engine/ui/widgets.hpp"
#include "game/frontend/detail.hpp"
#include "game/frontend/progress.hpp"

#include <string>

namespace game {

using frontend_detail::prefs;

namespace {
// Indexed by set number. Set 0 is free and has no key, so code using this table must rule out
// index 0 first.
constexpr const char* kOwnedKeys[TextureSelection::kSets] = {nullptr,          keys::isset1sold, keys::isset2sold,
                                                             keys::isset3sold, keys::isset4sold, keys::isset5sold};
constexpr int kLastSet = TextureSelection::kSets - 1;
}  // namespace

// The range is tested before the table is read, so the null entry never reaches prefs. Set 0
// therefore counts as not owned, which is why show_set() deals with it before asking.
bool TextureSelection::owned(int index) {
  return index >= 1 && index <= kLastSet && prefs().get_int(kOwnedKeys[index]) == 1;
}

void TextureSelection::start() {
  setcount = prefs().get_int(keys::Set);
  // Arrows are only shown here; the scene decides what starts hidden.
  if (setcount != 0) PreviousButton->set_active(true);
  if (setcount != kLastSet) NextButton->set_active(true);
  coins->text = std::to_string(prefs().get_int(keys::Coins));
  // A stored set outside 0..5 ends the start here, with the error in the log.
  apply_textures(prefs().get_int(keys::Set));
  show_price(0);
  hide_all(BuyButton);
  hide_all(ok);
  // The buttons offered are those of the set worn: its own select button
  // (the free set's would put set 0 back on a press), or its buy button
  // when the store names a set that was never bought.
  show_set(setcount);
}

void TextureSelection::update() {
  auto* input = world().service<eng::Input>();
  if (input && input->key(eng::Key::Escape)) frontend_detail::load_scene(world(), scenes::Menu);
}

// Stepping from 4 to 5 shows set 5 and hides the Next arrow, taking away the press that would move
// setcount past the last set. previous() does the same at 0.
void TextureSelection::next() {
  setcount += 1;
  const int s = setcount;
  if (s < 1 || s > kLastSet) return;
  show_set(s);
  PreviousButton->set_active(true);
  if (s == kLastSet) NextButton->set_active(false);
}

void TextureSelection::previous() {
  setcount -= 1;
  const int s = setcount;
  if (s < 0 || s > kLastSet) return;
  show_set(s);
  NextButton->set_active(true);
  if (s == 0) PreviousButton->set_active(false);
}

void TextureSelection::show_set(int s) {
  if (s == 0) {
    show_price(0);
    apply_textures(0);
    hide_all(BuyButton);
    hide_all(ok);
    eng::entry(ok, 0)->set_active(true);
    return;
  }
  // An owned set shows price 0 and its select button. One not yet owned is still put on the
  // materials further down, as a preview.
  if (owned(s)) {
    apply_textures(s);
    hide_all(BuyButton);
    hide_all(ok);
    eng::entry(ok, s)->set_active(true);
    show_price(0);
    return;
  }
  const int price = kPrices[static_cast<std::size_t>(s)];
  show_price(price);
  hide_all(BuyButton);
  // The free set has no buy button, so this list is one entry behind: set 1 uses entry 0 and set 5
  // entry 4. The ok list does include it and is indexed by the set itself.
  eng::GameObject& buy = *eng::entry(BuyButton, s - 1);
  buy.set_active(true);
  // Only ever switched on here; PurchasedSet checks the balance itself.
  if (prefs().get_int(keys::Coins) > price - 1)
    eng::require<eng::ui::Button>(buy).interactable = true;
  hide_all(ok);
  apply_textures(s);
}

// The range check comes first because the index goes straight into the price and key tables.
// Buying does not change the set worn; that takes SetTexture().
void TextureSelection::PurchasedSet(int index) {
  if (index < 1 || index > kLastSet) {
    eng::Log::warning("TextureSelection: there is no outfit set {} to buy (sets 1 to {} are sold)", index, kLastSet);
    return;
  }
  const int price = kPrices[static_cast<std::size_t>(index)];
  const int balance = prefs().get_int(keys::Coins);
  if (owned(index)) return;        // never charged twice
  if (balance < price) return;     // the balance never goes below 0
  prefs().set_int(kOwnedKeys[index], 1);
  // A balance of 500 and a price of 300 leave 200, and a balance equal to the price leaves 0.
  prefs().set_int(keys::Coins, balance - price);
  coins->text = std::to_string(balance - price);
  show_price(0);
  hide_all(BuyButton);
  hide_all(ok);
  eng::entry(ok, index)->set_active(true);
}

void TextureSelection::SetTexture(int index) {
  if (index < 0 || index > kLastSet) {
    eng::Log::warning("TextureSelection: there is no outfit set {} to select (sets 0 to {})", index, kLastSet);
    return;
  }
  // Stored before the scene changes, so the next start() opens on this set.
  prefs().set_int(keys::Set, index);
  frontend_detail::load_scene(world(), scenes::levelselecion);
}

// The four lists run in parallel by set number, so each needs an entry for all six sets. An index
// outside hair stops at the first line, before any material has changed.
void TextureSelection::apply_textures(int s) {
  hairmaterial->mainTexture = eng::entry(hair, s);
  skinmaterial->mainTexture = eng::entry(skin, s);
  shortsmaterial->mainTexture = eng::entry(shorts, s);
  baordmaterial->mainTexture = eng::entry(board, s);
}

void TextureSelection::hide_all(std::vector<eng::Ref<eng::GameObject>>& buttons) {
  for (auto& b : buttons) b->set_active(false);
}

void TextureSelection::show_price(int price) { purchasevalue->text = std::to_string(price); }

void TextureSelection::reflect(eng::Reflector<TextureSelection>& r) {
  r.field<&TextureSelection::hair>("hair")
      .field<&TextureSelection::skin>("skin")
      .field<&TextureSelection::shorts>("shorts")
      .field<&TextureSelection::board>("board")
      .field<&TextureSelection::hairmaterial>("hairmaterial")
      .field<&TextureSelection::skinmaterial>("skinmaterial")
      .field<&TextureSelection::shortsmaterial>("shortsmaterial")
      .field<&TextureSelection::baordmaterial>("baordmaterial")
      .field<&TextureSelection::setcount>("setcount")
      .field<&TextureSelection::coins>("coins")
      .field<&TextureSelection::purchasevalue>("purchasevalue")
      .field<&TextureSelection::BuyButton>("BuyButton")
      .field<&TextureSelection::ok>("ok")
      .field<&TextureSelection::NextButton>("NextButton")
      .field<&TextureSelection::PreviousButton>("PreviousButton")
      .op<&TextureSelection::next>("next")
      .op<&TextureSelection::previous>("previous")
      .op<&TextureSelection::PurchasedSet>("PurchasedSet")
      .op<&TextureSelection::SetTexture>("SetTexture");
}

}  // namespace game
