/*
 * Counts right and wrong drops on the picture-labelling screens and activates the next object once
 * enough right drops are in. LabeImage tests for completion inside Slotted; LabelImagewithVideo
 * runs the describe coroutine first and tests at its end; PlaceInOrder steps through groups with
 * two counters. The first two share LabellingScreen's start, which resets the counts and runs the
 * instruction, while PlaceInOrder has its own start and shows its first group after TaptooStart.
 */
#include "game/activities/labelling.hpp"

#include "engine/prefs/prefs.hpp"
#include "game/activities/school.hpp"
#include "game/frontend/progress.hpp"

namespace game {

namespace {

// A screen is complete: the log line, then the next object of the scene.
void complete(const eng::Behaviour& screen, const eng::Ref<eng::GameObject>& next) {
  eng::Log::info("{} is completed", screen.game_object().name);
  next->set_active(true);
}

// The label on the button's first child (none: the button's own object is
// named in the missing-reference line).
eng::ui::Text& label_of(const eng::ui::Button& button) {
  eng::Transform* first = button.transform().child(0);
  return eng::require<eng::ui::Text>(first ? first->game_object() : button.game_object());
}

}  // namespace

// --- LabellingScreen --------------------------------------------------------------------------

void LabellingScreen::start() {
  // The screen's own Language is written first, so it replaces any value saved earlier; reading it
  // back leaves the field equal to the stored one.
  eng::PlayerPrefs& prefs = eng::PlayerPrefs::current();
  prefs.set_string(keys::Language, Language);
  Language = prefs.get_string(keys::Language);
  RightDecisions = 0;
  WrongDecisions = 0;
  TaptoStart->game_object().set_active(true);
  start_routine(show_instruction());
}

// Shows Instruction as the button's label for 8 s, then swaps in the start text and enables the
// button. Nothing here disables it, so it ignores taps during the instruction only if it starts
// out non-interactable.
eng::Routine LabellingScreen::show_instruction() {
  label_of(*TaptoStart).text = Instruction;
  co_await eng::wait_seconds(kInstructionSeconds);
  label_of(*TaptoStart).text = "Tap to Start";
  TaptoStart->set_interactable(true);
}

void LabellingScreen::TaptooStart() { TaptoStart->game_object().set_active(false); }
void LabellingScreen::NotSlotted() { WrongDecisions += 1; }
void LabellingScreen::ActivityCompleted() { complete(*this, NextObject); }

// T is the concrete screen. The word template before each field call is required because the type
// of r depends on T; without it the angle bracket would parse as less-than.
template <typename T>
void LabellingScreen::reflect_head(eng::Reflector<T>& r) {
  r.template field<&T::Language>("Language").template field<&T::Draggables>("Draggables");
}

template <typename T>
void LabellingScreen::reflect_tail(eng::Reflector<T>& r) {
  r.template field<&T::TaptoStart>("TaptoStart")
      .template field<&T::NextObject>("NextObject")
      .template field<&T::Instruction>("Instruction")
      .template field<&T::RightDecisions>("RightDecisions")
      .template field<&T::WrongDecisions>("WrongDecisions")
      .template op<&T::TaptooStart>("TaptooStart")
      .template op<&T::Slotted>("Slotted")
      .template op<&T::NotSlotted>("NotSlotted")
      .template op<&T::ActivityCompleted>("ActivityCompleted");
}

// --- LabeImage ---------------------------------------------------------------------------------

void LabeImage::Slotted() {
  RightDecisions += 1;
  eng::GameObject* dropped = SlotHandler::SlottedObject.get();
  eng::Log::info("{} slotted", dropped ? dropped->name : std::string("(none)"));
  // An equality test: with 4 Draggables the 4th right drop completes the screen. A drop counts
  // even when SlottedObject is empty; only the log line differs.
  if (all_placed()) ActivityCompleted();
}

void LabeImage::reflect(eng::Reflector<LabeImage>& r) {
  reflect_head(r);
  reflect_tail(r);
}

// --- LabelImagewithVideo -------------------------------------------------------------------------

void LabelImagewithVideo::Slotted() {
  RightDecisions += 1;
  eng::GameObject* dropped = SlotHandler::SlottedObject.get();
  if (!dropped) return;
  // Pictures are matched by name and the first match wins, so the names in Draggables must be
  // unique for the right description to play.
  for (std::size_t i = 0; i < Draggables.size(); ++i) {
    const eng::GameObject* picture = Draggables[i].get();
    if (picture && picture->name == dropped->name) {
      eng::Log::info("IN iF");
      // Completion is left to describe, so the last picture's description ends before the next
      // object appears.
      start_routine(describe(i));
      return;
    }
  }
}

namespace {
eng::AudioClip& clip_at(std::vector<eng::Ref<eng::AudioClip>>& clips, std::size_t i) {
  if (i >= clips.size()) throw eng::MissingReference(&clips, "AudioClip");
  return *clips[i];
}
}  // namespace

eng::Routine LabelImagewithVideo::describe(std::size_t picture) {
  eng::Log::info("IN PLayDescritption");
  if (picture >= DescriptionSprites.size()) throw eng::MissingReference(&DescriptionSprites, "Sprite");
  DescriptionImage->sprite = DescriptionSprites[picture];
  DescriptionImage->game_object().set_active(true);
  // Stays null for a language other than the two below, which skips both the voice and the wait.
  eng::AudioClip* clip = nullptr;
  if (Language == "English")
    clip = &clip_at(DescriptionEnglishAudio, picture);
  else if (Language == "Arabic")
    clip = &clip_at(DescriptionArabicAudio, picture);
  if (clip) {
    eng::AudioSource& voice = eng::require<eng::AudioSource>(game_object());
    voice.clip = clip;
    voice.play();  // the clip's length is known once it plays
    co_await eng::wait_seconds(clip->length);
  }
  DescriptionImage->game_object().set_active(false);
  if (all_placed()) ActivityCompleted();
}

void LabelImagewithVideo::reflect(eng::Reflector<LabelImagewithVideo>& r) {
  using L = LabelImagewithVideo;
  reflect_head(r);
  r.field<&L::DescriptionEnglishAudio>("DescriptionEnglishAudio")
      .field<&L::DescriptionArabicAudio>("DescriptionArabicAudio")
      .field<&L::DescriptionImage>("DescriptionImage")
      .field<&L::DescriptionSprites>("DescriptionSprites");
  reflect_tail(r);
}

// --- PlaceInOrder ----------------------------------------------------------------------------------

void PlaceInOrder::start() {
  RightDecisions = 0;
  WrongDecision = 0;
  currentIndex = 0;
  OrderIndex = 0;
}

void PlaceInOrder::TaptooStart() {
  start_routine(show_group());
  TaptoStart->game_object().set_active(false);
}

// Waits half a second, then shows group OrderIndex and hides the one before it. The index is read
// after the wait, and group 0 has no predecessor to hide.
eng::Routine PlaceInOrder::show_group() {
  co_await eng::wait_seconds(0.5f);
  const auto k = static_cast<std::size_t>(OrderIndex);
  if (k >= Order.size()) throw eng::MissingReference(&Order, "GameObject");
  Order[k]->set_active(true);
  if (k > 0) Order[k - 1]->set_active(false);
}

// With OrderSlotLength 3 and two groups, drops 1 and 2 return early; the 3rd resets currentIndex
// and moves OrderIndex to 1, showing the second group; the 6th makes OrderIndex 2, the size of
// Order, and completes the activity.
void PlaceInOrder::Slotted() {
  RightDecisions += 1;
  currentIndex += 1;
  if (currentIndex < OrderSlotLength) return;
  currentIndex = 0;
  OrderIndex += 1;
  if (OrderIndex < static_cast<int>(Order.size()))
    start_routine(show_group());
  else
    ActivityCompleted();
}

void PlaceInOrder::NotSlotted() { WrongDecision += 1; }
void PlaceInOrder::ActivityCompleted() { complete(*this, NextObject); }

void PlaceInOrder::reflect(eng::Reflector<PlaceInOrder>& r) {
  using P = PlaceInOrder;
  r.field<&P::Order>("Order")
      .field<&P::OrderSlotLength>("OrderSlotLength")
      .field<&P::TaptoStart>("TaptoStart")
      .field<&P::NextObject>("NextObject")
      .field<&P::RightDecisions>("RightDecisions")
      .field<&P::WrongDecision>("WrongDecision")
      .field<&P::currentIndex>("currentIndex")
      .field<&P::OrderIndex>("OrderIndex")
      .op<&P::TaptooStart>("TaptooStart")
      .op<&P::Slotted>("Slotted")
      .op<&P::NotSlotted>("NotSlotted")
      .op<&P::ActivityCompleted>("ActivityCompleted");
}

}  // namespace game
