/*
 * Works the stations of a level by looking at what is drawn and answering with one finger move per
 * call. At load it turns each known station component into a record of kind, panel, objects and
 * texts; look() then goes through the records in order and returns the first move that is not
 * None. The position of an object in its record is a contract between scene_loaded(), which fills
 * the list, and the handler for that kind, which indexes it. The door code is shared by all
 * keypads and kept until the next load.
 */
#include "apps/mission/autoplay_stations.hpp"

#include "apps/mission/autoplay_screen.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/widgets.hpp"
#include "game/activities/errands.hpp"
#include "game/activities/keypad.hpp"
#include "game/activities/passport.hpp"
#include "game/activities/scanning.hpp"
#include "game/action/story.hpp"
#include "game/frontend/selection.hpp"

#include <charconv>
#include <string_view>

namespace mission {

namespace {

using screen::drawn;
using screen::label_of;
using screen::pressable;

// The walk starts at the object itself, so an object counts as under itself. A null ancestor
// matches nothing.
bool under(const eng::GameObject& o, const eng::GameObject* ancestor) {
  for (const eng::Transform* t = &o.transform(); t; t = t->parent())
    if (&t->game_object() == ancestor) return true;
  return false;
}

// Does not check that the object can be pressed; callers test pressable() first.
StationMove tap(const eng::GameObject& o) {
  const auto* rect = o.get_component<eng::ui::RectTransform>();
  return {StationMove::Tap, rect ? rect->screen_rect().center() : eng::Vec2(0.0f)};
}

// Unlike None, Wait ends the search in look(), so a station that is up holds back those after it.
constexpr StationMove kWait{StationMove::Wait, {}};
// The button beside a keypad that goes on once the code is right.
constexpr std::string_view kWayOn = "Go in";

// Findings the officer rejects: the scanners' X-ray and the desk's application.
bool says_reject(std::string_view shown) {
  // Case-sensitive, and matches anywhere in the text.
  return shown.find("THREAT") != std::string_view::npos || shown.find("FORGED") != std::string_view::npos;
}

}  // namespace

// Everything from the previous level is dropped first, the code included; a leftover code would
// stop look() from reading the new one.
void StationPlayer::scene_loaded(eng::World& world) {
  stations_.clear();
  texts_.clear();
  money_ = nullptr;
  code_.clear();
  wants_code_ = false;
  // Gathers texts whether or not they are drawn, because a panel may still be closed at load; the
  // handlers test that when they read them.
  const auto texts_under = [&world](const eng::GameObject* panel) {
    std::vector<eng::Ref<eng::ui::Text>> out;
    if (!panel) return out;
    for (eng::GameObject* o : world.objects())
      if (auto* t = o->get_component<eng::ui::Text>(); t && under(*o, panel)) out.emplace_back(t);
    return out;
  };
  const auto buttons_under = [&world](const eng::GameObject* panel) {
    std::vector<eng::Ref<eng::GameObject>> out;
    for (eng::GameObject* o : world.objects())
      if (o->get_component<eng::ui::Button>() && panel && under(*o, panel)) out.emplace_back(o);
    return out;
  };
  // Creation order, the same every run.
  for (eng::GameObject* o : world.objects()) {
    if (o->destroying()) continue;
    if (auto* t = o->get_component<eng::ui::Text>()) texts_.emplace_back(t);
    if (auto* w = o->get_component<game::playertexturechange>()) money_ = w->moneyAmountText;
    for (eng::Component* c : o->components()) {
      // The object order set in these branches is what the handlers index: for a scanner 0 is
      // scan, 1 clear, 2 reject.
      Station s{Kind::Scanner, {}, {}, {}};
      if (auto* h = dynamic_cast<game::PassengerScanner*>(c)) {
        s = {Kind::Scanner, h->scansystem, {h->btnscan, h->btnclear, h->btnreject}, texts_under(h->scansystem.get())};
      } else if (auto* f = dynamic_cast<game::story_detail::ScanStation*>(c)) {
        // The story's scan-and-decide stations read the same way.
        s = {Kind::Scanner, f->scansystem, {f->btnscan, f->btnclear, f->btnreject}, texts_under(f->scansystem.get())};
      } else if (auto* v = dynamic_cast<game::scancontrols*>(c)) {
        // One button is enough here, as scanner() returns for this kind before it reaches indices
        // 1 and 2.
        s = {Kind::VehicleScanner, v->scansystem, {v->btnscan}, {}};
      } else if (auto* d = dynamic_cast<game::passportapplication*>(c)) {
        s = {Kind::Desk, d->passsystem, {d->button1, d->button2}, texts_under(d->passsystem.get())};
      } else if (auto* k = dynamic_cast<game::digitaldisplay*>(c)) {
        // The keys on the panel, then the way on beside it once the code opened it.
        s = {Kind::Keypad, &k->game_object(), buttons_under(&k->game_object()), {}};
        // The way on lies outside the keypad, so it is sought under the keypad's parent, leaving
        // out the keypad's own keys. Its label is compared at load.
        if (const eng::Transform* beside = k->transform().parent())
          for (const eng::Ref<eng::GameObject>& b : buttons_under(&beside->game_object()))
            if (!under(*b, &k->game_object()) && label_of(*b) == kWayOn) s.objects.push_back(b);
        wants_code_ = true;
      } else if (auto* a = dynamic_cast<game::atmdraw*>(c)) {
        // With no button found an empty reference takes slot 0, which keeps the cash at index 1;
        // the station then just waits.
        auto draw = buttons_under(a->canatm.get());
        s = {Kind::Atm, a->canatm, {draw.empty() ? eng::Ref<eng::GameObject>() : draw.front(), a->money}, {}};
      } else if (auto* p = dynamic_cast<game::shopping*>(c)) {
        s = {Kind::Shop, p->buypopup, buttons_under(p->buypopup.get()), {}};
      } else if (auto* h = dynamic_cast<game::TouchHold*>(c)) {
        s = {Kind::Pump, &h->game_object(), {&h->game_object()}, {}};
      } else if (auto* b = dynamic_cast<game::OnclickBoutton*>(c)) {
        eng::GameObject* menu = b->BtnMenuPanel.get();
        // The panel is the menu's parent, since the opener has to be reachable while the menu
        // itself is closed. Without a menu the panel is null and the station is not kept.
        eng::GameObject* panel = menu && menu->transform().parent() ? &menu->transform().parent()->game_object() : nullptr;
        eng::Ref<eng::GameObject> opener;
        for (const eng::Ref<eng::GameObject>& btn : buttons_under(panel))
          if (!under(*btn, menu)) opener = btn;
        // Must stay in the order of the enum in bath().
        s = {Kind::Bath, panel, {b->BtnMenuPanel, b->ShampoBtn, b->SoapBtn, b->TowelBtn, b->Shampo, b->Soap, opener}, {}};
      } else if (auto* cook = dynamic_cast<game::oven*>(c)) {
        s = {Kind::Oven, &cook->game_object(), buttons_under(&cook->game_object()), {}};
      } else if (auto* pets = dynamic_cast<game::ButtonClick*>(c)) {
        s = {Kind::Pets, &pets->game_object(), {}, {}};
        for (const eng::Ref<eng::GameObject>& btn : buttons_under(&pets->game_object()))
          if (label_of(*btn) == "Play") s.objects.push_back(btn);
      } else {
        continue;
      }
      // A station without a panel could not be seen to open, so it is left out.
      if (s.panel) stations_.push_back(std::move(s));
    }
  }
}

StationMove StationPlayer::look() {
  // The code is read when the level shows it, long before the keypad.
  if (code_.empty() && wants_code_) read_code();
  for (Station& s : stations_)
    if (const StationMove m = at_station(s); m.kind != StationMove::None) return m;
  return {};
}

StationMove StationPlayer::at_station(Station& s) {
  // This also holds before the keypad has first come up; the way on is then not pressable and None
  // lets other stations have their turn.
  if (s.kind == Kind::Keypad && !code_.empty() && !drawn(s.panel.get())) {
    // The code opened the way: "Go in" where the keypad was.
    for (const eng::Ref<eng::GameObject>& b : s.objects)
      if (pressable(b.get()) && label_of(*b) == kWayOn) return tap(*b);
    return {};
  }
  if (!drawn(s.panel.get())) return {};
  switch (s.kind) {
    case Kind::Scanner:
    case Kind::VehicleScanner: return scanner(s);
    case Kind::Desk: return desk(s);
    case Kind::Keypad: return keypad(s);
    case Kind::Atm:
      // One draw: the cash on the counter says it is done.
      if (drawn(s.objects[1].get()) || !pressable(s.objects[0].get())) return kWait;
      return tap(*s.objects[0]);
    case Kind::Shop: return shop(s);
    case Kind::Pump: return pump(s);
    case Kind::Bath: return bath(s);
    case Kind::Oven:
      for (const eng::Ref<eng::GameObject>& b : s.objects)
        if (pressable(b.get())) return tap(*b);
      return kWait;
    case Kind::Pets:
      if (!s.objects.empty() && pressable(s.objects[0].get())) return tap(*s.objects[0]);
      return kWait;
  }
  return {};
}

// Tap Scan while it is there; then clear, unless the X-ray shows a threat.
StationMove StationPlayer::scanner(Station& s) {
  // Scan comes before any verdict: the texts are read only once its button can no longer be
  // pressed.
  if (pressable(s.objects[0].get())) return tap(*s.objects[0]);
  if (s.kind == Kind::VehicleScanner) return kWait;
  bool reject = false;
  for (const eng::Ref<eng::ui::Text>& t : s.texts)
    if (t && drawn(&t->game_object())) {
      t->shown_text(shown_);
      reject = reject || says_reject(shown_);
    }
  // If the chosen button is not ready it waits, and does not fall back on the other one.
  eng::GameObject* answer = (reject ? s.objects[2] : s.objects[1]).get();
  return pressable(answer) ? tap(*answer) : kWait;
}

// Approve an application in order; reject a forged one.
StationMove StationPlayer::desk(Station& s) {
  bool reject = false;
  for (const eng::Ref<eng::ui::Text>& t : s.texts)
    if (t && drawn(&t->game_object())) {
      t->shown_text(shown_);
      reject = reject || says_reject(shown_);
    }
  // With reject set only the button labelled "Reject" matches; otherwise the first pressable
  // button with any other label does. The order of the two buttons therefore does not matter.
  for (const eng::Ref<eng::GameObject>& b : s.objects)
    if (pressable(b.get()) && (label_of(*b) == "Reject") == reject) return tap(*b);
  return kWait;
}

// Types the code read off the screen: the digits the display shows so far say
// how far it got, then "#".
StationMove StationPlayer::keypad(Station& s) {
  if (code_.empty()) return kWait;
  const auto* display = s.panel->get_component<game::digitaldisplay>();
  // Progress is counted afresh from the display on each call, so a tap that did not register is
  // simply made again.
  std::size_t entered = 0;
  // Entry 10 of the digit sprites is the empty cell; with a shorter list, a cell without a sprite
  // counts as empty.
  const eng::Sprite* blank = display->digits.size() > 10 ? display->digits[10].get() : nullptr;
  for (const auto& cell : display->characters)
    if (cell && cell->sprite.get() != blank) ++entered;
  // With code "1234" and two cells filled, entered is 2 and the key wanted is "3"; with four
  // filled it is "#".
  const std::string_view want = entered < code_.size() ? std::string_view(code_).substr(entered, 1) : "#";
  for (const eng::Ref<eng::GameObject>& key : s.objects)
    if (pressable(key.get()) && label_of(*key) == want) return tap(*key);
  return kWait;
}

// The door code as the level shows it: "... code is 1234 ...".
void StationPlayer::read_code() {
  constexpr std::string_view kSays = "code is ";
  for (const eng::Ref<eng::ui::Text>& t : texts_) {
    if (!t || !drawn(&t->game_object())) continue;
    const std::string_view text = t->text;
    const std::size_t at = text.find(kSays);
    if (at == std::string_view::npos) continue;
    // From "The code is 4071." the match is at 4, the rest is "4071." and the four leading digits
    // are kept. A text with no digit right after the phrase is passed over.
    std::string_view digits = text.substr(at + kSays.size());
    std::size_t n = 0;
    while (n < digits.size() && digits[n] >= '0' && digits[n] <= '9') ++n;
    if (n == 0) continue;
    // Copied, because the view points into the text object's own string.
    code_.assign(digits.substr(0, n));
    eng::Log::info("autoplay: reads the door code off the screen");
    return;
  }
}

// Buy while the money shown pays for one more, then leave.
StationMove StationPlayer::shop(Station& s) {
  // Stays 0 when there is no money text or it does not start with a number; "120 left" reads as
  // 120.
  int money = 0;
  if (money_) {
    const std::string& shown = money_->text;
    std::from_chars(shown.data(), shown.data() + shown.size(), money);
  }
  const std::string_view want = money >= game::shopping::kPrice ? "Yes" : "No";
  for (const eng::Ref<eng::GameObject>& b : s.objects)
    if (pressable(b.get()) && label_of(*b) == want) return tap(*b);
  return kWait;
}

StationMove StationPlayer::pump(Station& s) {
  if (!pressable(s.objects[0].get())) return kWait;
  // Same point as a tap, but the finger stays down.
  StationMove m = tap(*s.objects[0]);
  m.kind = StationMove::Hold;
  return m;
}

// Shampoo, soap, towel: the item in hand says which comes next; the items
// button opens the menu when it is closed.
StationMove StationPlayer::bath(Station& s) {
  enum { Menu, ShampooButton, SoapButton, TowelButton, Shampoo, Soap, Opener };
  if (!drawn(s.objects[Menu].get())) {
    eng::GameObject* opener = s.objects[Opener].get();
    return pressable(opener) ? tap(*opener) : kWait;
  }
  // Tested from the last item back, so soap in hand leads to the towel even if the shampoo is
  // still drawn.
  const int next = drawn(s.objects[Soap].get()) ? TowelButton : drawn(s.objects[Shampoo].get()) ? SoapButton : ShampooButton;
  eng::GameObject* item = s.objects[static_cast<std::size_t>(next)].get();
  return pressable(item) ? tap(*item) : kWait;
}

}  // namespace mission
