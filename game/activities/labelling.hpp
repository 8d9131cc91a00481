// The picture-labelling screens: the player drags pictures (DraggableImage)
// onto the slots that name them (SlotHandler), whose "Slotted" and
// "NotSlotted" messages these controllers count. When all is placed a screen
// shows its `NextObject`. None of them reports a level outcome.
#pragma once

#include "engine/audio/audio.hpp"
#include "engine/core/world.hpp"
#include "engine/reflect/reflect.hpp"
#include "engine/render/assets.hpp"
#include "engine/ui/ui.hpp"

#include <string>
#include <vector>

namespace game {

// What the two labelling screens share: the language, the pictures, the start
// button with its instruction, and the count of right and wrong drops.
class LabellingScreen : public eng::Behaviour {
 public:
  static constexpr float kInstructionSeconds = 8.0f;

  std::string Language = "English";  // stored under the saved key "Language" when the screen starts
  std::vector<eng::Ref<eng::GameObject>> Draggables;  // their count is the goal
  eng::Ref<eng::ui::Button> TaptoStart;  // its first child carries the label
  eng::Ref<eng::GameObject> NextObject;  // shown when the screen is complete
  std::string Instruction;
  int RightDecisions = 0;
  int WrongDecisions = 0;  // counted, not used

  void TaptooStart();
  void NotSlotted();
  void ActivityCompleted();

  void start() override;

 protected:
  bool all_placed() const { return RightDecisions == static_cast<int>(Draggables.size()); }
  // The fields before and after the ones a screen adds between `Draggables`
  // and `TaptoStart`.
  template <typename T>
  static void reflect_head(eng::Reflector<T>& r);
  template <typename T>
  static void reflect_tail(eng::Reflector<T>& r);

 private:
  eng::Routine show_instruction();
};

// Labels the pictures: complete when every picture is in its slot.
class LabeImage : public LabellingScreen {
 public:
  void Slotted();
  static void reflect(eng::Reflector<LabeImage>& r);
};

// The same, and each right drop shows the picture's description image and
// speaks its description in the screen's language on the object's audio source.
class LabelImagewithVideo : public LabellingScreen {
 public:
  std::vector<eng::Ref<eng::AudioClip>> DescriptionEnglishAudio;  // by the index of Draggables
  std::vector<eng::Ref<eng::AudioClip>> DescriptionArabicAudio;
  eng::Ref<eng::ui::Image> DescriptionImage;
  std::vector<eng::Ref<eng::Sprite>> DescriptionSprites;

  void Slotted();
  static void reflect(eng::Reflector<LabelImagewithVideo>& r);

 private:
  eng::Routine describe(std::size_t picture);
};

// Groups of pictures shown one after another; a group is done when
// `OrderSlotLength` pictures are placed.
class PlaceInOrder : public eng::Behaviour {
 public:
  std::vector<eng::Ref<eng::GameObject>> Order;  // the groups
  int OrderSlotLength = 0;
  eng::Ref<eng::ui::Button> TaptoStart;
  eng::Ref<eng::GameObject> NextObject;
  int RightDecisions = 0;
  int WrongDecision = 0;
  int currentIndex = 0;  // right drops in the current group
  int OrderIndex = 0;    // the group shown

  void TaptooStart();
  void Slotted();
  void NotSlotted();
  void ActivityCompleted();

  void start() override;
  static void reflect(eng::Reflector<PlaceInOrder>& r);

 private:
  eng::Routine show_group();
};

}  // namespace game
