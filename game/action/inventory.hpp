// The horror level's inventory: the torch and its battery, the inventory and
// hint panels (both stop the game until something is taken from them), and
// the chain of items: each is picked up in the world, which completes an
// objective, then taken into the hand from the panel, which reveals the next
// one. The last item, the bowl of blood, is set down at the drop place and
// plays the level's cutscene.
#pragma once

#include "engine/core/routine.hpp"
#include "engine/core/world.hpp"
#include "engine/reflect/reflect.hpp"
#include "engine/ui/ui.hpp"

#include <cstdint>

namespace game {

namespace action_detail {

// Hides the controls and the player's camera, shows `cutscene` for `seconds`
// (scaled), then gives both back.
eng::Routine cutscene(eng::Ref<eng::GameObject> cutscene, std::int32_t seconds);

}  // namespace action_detail

class inventory : public eng::Behaviour {
 public:
  static eng::Ref<inventory> instamce;  // the level's inventory, once it has started

  // The torch.
  eng::Ref<eng::GameObject> tourchon, tourchoff;  // the torch-on and torch-off buttons
  eng::Ref<eng::GameObject> tourch;               // the torch light
  eng::Ref<eng::GameObject> batry;                // the battery bar's panel
  eng::Ref<eng::GameObject> maintorch;            // the torch in the hand
  eng::Ref<eng::ui::Image> Mask;                  // the battery bar (fill 0 to 1)
  bool lighton = false;
  eng::Ref<eng::GameObject> batrypickbtn;  // a battery lying about
  eng::Ref<eng::GameObject> battry;        // not read

  // The panels.
  eng::Ref<eng::GameObject> inventrypanel, hintpanel, hint1, hint3, hint4, hint6, hint7;

  // The items in the world, in chain order, and the bowl at its drop place.
  eng::Ref<eng::GameObject> key1, spear, axe, firsaidbox, fuse, bloodbowl, blodbownatdropplace;
  eng::Ref<eng::GameObject> arow;  // points at the drop place

  // Their pick buttons in the world.
  eng::Ref<eng::GameObject> pickkey1btn, spearpickbtn, axepickbutn, firstaidpickbtnn, fusepickbtn, bloodbowlpikbtn,
      blooddropbtn;

  // The items in the hand.
  eng::Ref<eng::GameObject> keyinhand, spearinhand, axeinhand, firstaidinhandd, fuseinhand, bloodbowlinhand;

  // The panel buttons: interactable while the item is owned.
  eng::Ref<eng::ui::Button> Key1btn, spearpanelbtn, axepanelbtn, firstaidpanelbtn, fusepanelbtn,
      bloodbowlpanelinhand;

  // The story.
  eng::Ref<eng::GameObject> grandmother, lady;  // leave as the story goes on
  eng::Ref<eng::GameObject> radio;              // carries an audio source
  eng::Ref<eng::GameObject> bro;                // shown at the drop

  // The drop's cutscene.
  eng::Ref<eng::GameObject> ingamecutscene;
  std::int32_t waittime = 0;  // seconds

  // The torch.
  void torchon();
  void torchoff();
  void batryrecharge();
  void maintourch();  // takes the torch into the hand (and out of the panel)

  // The panels.
  void inventorybtn();
  void hintbtn();
  void batryhint();
  void keyhint();
  void spearhint();
  void axehint();
  void firstaidhint();
  void fusehint();
  void bloodbowlhint();

  // Picking up in the world.
  void key1pick();
  void spearpicking();
  void axepicking();
  void firstaidpicking();
  void fusepicking();
  void bloodbowlpiicking();

  // Taking into the hand from the panel.
  void keybtn1();
  void speackpickbtn();
  void axepickbtn();
  void firstaidpickbtn();
  void fuseplacebtn();
  void bloodbowlpanelebtn();

  // Setting the bowl down at the drop place.
  void bloodbowldrop();

  void start() override;
  void update() override;
  static void reflect(eng::Reflector<inventory>& r);

 private:
  void open_panel(eng::GameObject& panel);
  void picked(eng::GameObject& item, eng::GameObject& button, eng::ui::Button& panel_button, const char* objective);
  void resume();
};

}  // namespace game
