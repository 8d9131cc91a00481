/*
 * Drives a chain of item puzzles together with a battery-powered torch and panels that stop time.
 * Picking up an item makes its panel button interactable, and that flag is the record of ownership
 * which the in-hand operations test. Putting the spear, axe, first aid or fuse in the hand also
 * brings the next item into the world, until the blood bowl is dropped and a cutscene plays.
 * Progress goes to LevelManager as objective strings, so LevelManager::instance must be set before
 * any pickup or drop. The panels share the world's time scale: opening one sets it to 0, and
 * choosing an owned item or the torch sets it back to 1.
 */
#include "game/action/inventory.hpp"

#include "engine/audio/audio.hpp"
#include "game/level/game_manager.hpp"
#include "game/level/hud_popup_manager.hpp"
#include "game/level/level_manager.hpp"

namespace game {

namespace action_detail {

namespace {
// Follows the links afresh on each call, so the cutscene holds no reference to the HUD across its
// wait.
HUD_PopupManager& level_hud() { return *LevelManager::instance->gameManager->hudPopupManager; }
}  // namespace

// Both parameters are taken by value, so they live in the coroutine's own frame and stay valid
// through the wait after the caller has returned.
eng::Routine cutscene(eng::Ref<eng::GameObject> cutscene, std::int32_t seconds) {
  level_hud().onhideControl();
  cutscene->set_active(true);
  LevelManager::instance->PlayerCamera->set_active(false);
  co_await eng::wait_seconds(static_cast<float>(seconds));
  // From here the steps before the wait are undone, with the controls given back last, once the
  // player's camera is on again.
  cutscene->set_active(false);
  LevelManager::instance->PlayerCamera->set_active(true);
  level_hud().onshowcontrol();
}

}  // namespace action_detail

eng::Ref<inventory> inventory::instamce;

namespace {

void report(const char* objective) { LevelManager::instance->TaskCompleted(objective); }

}  // namespace

void inventory::start() {
  // Publishes this object as the shared instance; if a second inventory starts, it replaces the
  // first.
  instamce = this;
  lighton = false;
  // Only the key lies in the world at first; the others come as the chain goes on.
  firsaidbox->set_active(false);
  spear->set_active(false);
  axe->set_active(false);
  arow->set_active(false);
  blodbownatdropplace->set_active(false);
  bloodbowl->set_active(false);
  fuse->set_active(false);
}

// --- The torch -------------------------------------------------------------------------------------

void inventory::torchon() {
  // lighton is what lets update drain the battery, so the drain starts here and not when maintorch
  // is shown.
  lighton = true;
  batry->set_active(true);
  tourchon->set_active(false);
  tourchoff->set_active(true);
  tourch->set_active(true);
}

void inventory::torchoff() {
  lighton = false;
  batry->set_active(false);
  tourchon->set_active(true);
  tourchoff->set_active(false);
  tourch->set_active(false);
}

void inventory::update() {
  if (!lighton) return;
  // From full, about 97 s at 60 frames a second.
  eng::ui::Image& bar = *Mask;
  // The first term follows elapsed time and the second is a fixed amount per frame, so a higher
  // frame rate empties the bar a little sooner: about 98.5 s at 30 frames a second and about 94 s
  // at 120.
  bar.set_fill_amount(bar.fill_amount() - (delta_time() / 100.0f + 0.000005f));
  // As lighton stays true, this branch runs again on each update while the bar is empty. If
  // maintourch shows the torch before a recharge, the next update hides it again.
  if (bar.fill_amount() <= 0.0f) {
    // The torch goes out; the switch stays on.
    maintorch->set_active(false);
    tourchon->set_active(true);
    tourchoff->set_active(false);
  }
}

// Only the bar is refilled; lighton is left alone. If the torch ran out while switched on, the
// drain resumes with the next update, but maintorch stays hidden until maintourch shows it.
void inventory::batryrecharge() {
  Mask->set_fill_amount(1.0f);
  batrypickbtn->set_active(false);
}

// Puts the torch in the hand in place of all six items. The drain is not affected, since it
// depends on lighton alone.
void inventory::maintourch() {
  resume();
  maintorch->set_active(true);
  keyinhand->set_active(false);
  spearinhand->set_active(false);
  axeinhand->set_active(false);
  firstaidinhandd->set_active(false);
  fuseinhand->set_active(false);
  bloodbowlinhand->set_active(false);
  inventrypanel->set_active(false);
}

// --- The panels ------------------------------------------------------------------------------------

void inventory::open_panel(eng::GameObject& panel) {
  panel.set_active(true);
  world().time().time_scale = 0.0f;  // the game stands still while a panel is open
}

// The scale is set to exactly 1, not to a remembered value, so any other time scale in use before
// the panel opened is lost.
void inventory::resume() { world().time().time_scale = 1.0f; }

void inventory::inventorybtn() { open_panel(*inventrypanel); }
void inventory::hintbtn() { open_panel(*hintpanel); }
// The hint operations only show an object and leave the time scale as it is.
void inventory::batryhint() { hint1->set_active(true); }
void inventory::keyhint() { hint1->set_active(true); }
void inventory::spearhint() { hint3->set_active(true); }
void inventory::axehint() { hint4->set_active(true); }
void inventory::firstaidhint() { hint1->set_active(true); }
void inventory::fusehint() { hint6->set_active(true); }
void inventory::bloodbowlhint() { hint7->set_active(true); }

// --- Picking up ------------------------------------------------------------------------------------

void inventory::picked(eng::GameObject& item, eng::GameObject& button, eng::ui::Button& panel_button,
                       const char* objective) {
  // The item leaves the world and its button goes before the objective is reported, so
  // TaskCompleted runs with the item already owned. For the key, key1 and pickkey1btn are hidden,
  // Key1btn becomes interactable and "1" is reported.
  item.set_active(false);
  button.set_active(false);
  panel_button.set_interactable(true);
  report(objective);
}

void inventory::key1pick() { picked(*key1, *pickkey1btn, *Key1btn, "1"); }
void inventory::spearpicking() { picked(*spear, *spearpickbtn, *spearpanelbtn, "3"); }

void inventory::axepicking() {
  axe->set_active(false);
  axepickbutn->set_active(false);
  axepanelbtn->set_interactable(true);
  // This line is why picked is not used here: grandmother has to be gone before "5" is reported.
  grandmother->set_active(false);
  report("5");
}

void inventory::firstaidpicking() { picked(*firsaidbox, *firstaidpickbtnn, *firstaidpanelbtn, "7"); }

void inventory::fusepicking() {
  fuse->set_active(false);
  fusepickbtn->set_active(false);
  fusepanelbtn->set_interactable(true);
  // As with the axe, one more object is hidden between gaining the item and reporting it.
  lady->set_active(false);
  report("9");
}

void inventory::bloodbowlpiicking() {
  bloodbowl->set_active(false);
  bloodbowlpikbtn->set_active(false);
  bloodbowlpanelinhand->set_interactable(true);
  report("11");
  // arow appears only after the report and stays until bloodbowldrop hides it.
  arow->set_active(true);
}

// --- Into the hand ---------------------------------------------------------------------------------
// A panel button that is not interactable stands for an item not yet owned:
// its operation does nothing.

void inventory::keybtn1() {
  // Returning here skips resume too, so a refused choice leaves the panel open and the game
  // standing still.
  if (!Key1btn->interactable) return;
  inventrypanel->set_active(false);
  keyinhand->set_active(true);
  maintorch->set_active(false);
  resume();  // the key resumes last
}

void inventory::speackpickbtn() {
  if (!spearpanelbtn->interactable) return;
  resume();
  inventrypanel->set_active(false);
  // Taking the spear in hand is what brings the axe into the world, where start had hidden it.
  axe->set_active(true);
  spearinhand->set_active(true);
  maintorch->set_active(false);
  keyinhand->set_active(false);
}

void inventory::axepickbtn() {
  if (!axepanelbtn->interactable) return;
  resume();
  inventrypanel->set_active(false);
  // The next link of the chain: the first aid box appears once the axe is in hand. The torch and
  // the items that come before the axe are put away below.
  firsaidbox->set_active(true);
  axeinhand->set_active(true);
  maintorch->set_active(false);
  spearinhand->set_active(false);
  keyinhand->set_active(false);
}

void inventory::firstaidpickbtn() {
  if (!firstaidpanelbtn->interactable) return;
  resume();
  inventrypanel->set_active(false);
  // The fuse can be picked up only after this, so the first aid has to be taken in hand first.
  fuse->set_active(true);
  firstaidinhandd->set_active(true);
  axeinhand->set_active(false);
  maintorch->set_active(false);
  spearinhand->set_active(false);
  keyinhand->set_active(false);
}

void inventory::fuseplacebtn() {
  if (!fusepanelbtn->interactable) return;
  resume();
  inventrypanel->set_active(false);
  // Brings out the bowl that bloodbowlpiicking collects.
  bloodbowl->set_active(true);
  fuseinhand->set_active(true);
  firstaidinhandd->set_active(false);
  axeinhand->set_active(false);
  maintorch->set_active(false);
  spearinhand->set_active(false);
  keyinhand->set_active(false);
}

void inventory::bloodbowlpanelebtn() {
  // bloodbowlpanelinhand is the panel button, whereas bloodbowlinhand is the object shown in the
  // hand.
  if (!bloodbowlpanelinhand->interactable) return;
  resume();
  inventrypanel->set_active(false);
  bloodbowlinhand->set_active(true);
  fuseinhand->set_active(false);
  firstaidinhandd->set_active(false);
  axeinhand->set_active(false);
  maintorch->set_active(false);
  spearinhand->set_active(false);
  keyinhand->set_active(false);
}

// --- The drop --------------------------------------------------------------------------------------

void inventory::bloodbowldrop() {
  // The bowl must be in the hand, judged by the object's own active flag. The drop hides it below,
  // so a second call does nothing unless the bowl has been taken in hand again.
  if (!bloodbowlinhand->active_self()) return;
  bro->set_active(true);
  report("12");
  blodbownatdropplace->set_active(true);
  bloodbowlinhand->set_active(false);
  fusepanelbtn->set_interactable(false);
  // waittime is in whole seconds. The rest of the drop does not wait for the cutscene to end.
  start_routine(action_detail::cutscene(ingamecutscene, waittime));
  arow->set_active(false);
  blooddropbtn->set_active(false);
  // Only the audio source is disabled; the radio object itself stays in the scene. radio must
  // carry that component.
  eng::require<eng::AudioSource>(radio).set_enabled(false);
}

// The string names are the ones by which fields and operations are reached, and several differ by
// a letter or two, such as the field axepickbutn and the operation axepickbtn, so they must be
// kept exactly. The helpers open_panel, resume and picked are not registered. lighton is, but
// start sets it to false whatever value it was given before.
void inventory::reflect(eng::Reflector<inventory>& r) {
  r.field<&inventory::tourchon>("tourchon")
      .field<&inventory::tourchoff>("tourchoff")
      .field<&inventory::tourch>("tourch")
      .field<&inventory::batry>("batry")
      .field<&inventory::maintorch>("maintorch")
      .field<&inventory::Mask>("Mask")
      .field<&inventory::lighton>("lighton")
      .field<&inventory::batrypickbtn>("batrypickbtn")
      .field<&inventory::battry>("battry")
      .field<&inventory::inventrypanel>("inventrypanel")
      .field<&inventory::hintpanel>("hintpanel")
      .field<&inventory::hint1>("hint1")
      .field<&inventory::hint3>("hint3")
      .field<&inventory::hint4>("hint4")
      .field<&inventory::hint6>("hint6")
      .field<&inventory::hint7>("hint7")
      .field<&inventory::key1>("key1")
      .field<&inventory::spear>("spear")
      .field<&inventory::axe>("axe")
      .field<&inventory::firsaidbox>("firsaidbox")
      .field<&inventory::fuse>("fuse")
      .field<&inventory::bloodbowl>("bloodbowl")
      .field<&inventory::blodbownatdropplace>("blodbownatdropplace")
      .field<&inventory::arow>("arow")
      .field<&inventory::pickkey1btn>("pickkey1btn")
      .field<&inventory::spearpickbtn>("spearpickbtn")
      .field<&inventory::axepickbutn>("axepickbutn")
      .field<&inventory::firstaidpickbtnn>("firstaidpickbtnn")
      .field<&inventory::fusepickbtn>("fusepickbtn")
      .field<&inventory::bloodbowlpikbtn>("bloodbowlpikbtn")
      .field<&inventory::blooddropbtn>("blooddropbtn")
      .field<&inventory::keyinhand>("keyinhand")
      .field<&inventory::spearinhand>("spearinhand")
      .field<&inventory::axeinhand>("axeinhand")
      .field<&inventory::firstaidinhandd>("firstaidinhandd")
      .field<&inventory::fuseinhand>("fuseinhand")
      .field<&inventory::bloodbowlinhand>("bloodbowlinhand")
      .field<&inventory::Key1btn>("Key1btn")
      .field<&inventory::spearpanelbtn>("spearpanelbtn")
      .field<&inventory::axepanelbtn>("axepanelbtn")
      .field<&inventory::firstaidpanelbtn>("firstaidpanelbtn")
      .field<&inventory::fusepanelbtn>("fusepanelbtn")
      .field<&inventory::bloodbowlpanelinhand>("bloodbowlpanelinhand")
      .field<&inventory::grandmother>("grandmother")
      .field<&inventory::lady>("lady")
      .field<&inventory::radio>("radio")
      .field<&inventory::bro>("bro")
      .field<&inventory::ingamecutscene>("ingamecutscene")
      .field<&inventory::waittime>("waittime")
      .op<&inventory::torchon>("torchon")
      .op<&inventory::torchoff>("torchoff")
      .op<&inventory::batryrecharge>("batryrecharge")
      .op<&inventory::maintourch>("maintourch")
      .op<&inventory::inventorybtn>("inventorybtn")
      .op<&inventory::hintbtn>("hintbtn")
      .op<&inventory::batryhint>("batryhint")
      .op<&inventory::keyhint>("keyhint")
      .op<&inventory::spearhint>("spearhint")
      .op<&inventory::axehint>("axehint")
      .op<&inventory::firstaidhint>("firstaidhint")
      .op<&inventory::fusehint>("fusehint")
      .op<&inventory::bloodbowlhint>("bloodbowlhint")
      .op<&inventory::key1pick>("key1pick")
      .op<&inventory::spearpicking>("spearpicking")
      .op<&inventory::axepicking>("axepicking")
      .op<&inventory::firstaidpicking>("firstaidpicking")
      .op<&inventory::fusepicking>("fusepicking")
      .op<&inventory::bloodbowlpiicking>("bloodbowlpiicking")
      .op<&inventory::keybtn1>("keybtn1")
      .op<&inventory::speackpickbtn>("speackpickbtn")
      .op<&inventory::axepickbtn>("axepickbtn")
      .op<&inventory::firstaidpickbtn>("firstaidpickbtn")
      .op<&inventory::fuseplacebtn>("fuseplacebtn")
      .op<&inventory::bloodbowlpanelebtn>("bloodbowlpanelebtn")
      .op<&inventory::bloodbowldrop>("bloodbowldrop");
}

}  // namespace game
