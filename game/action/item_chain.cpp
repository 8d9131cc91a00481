/*
 * Plays out the steps where carried items are used up in the horror level, and the doors around
 * them. A typical step has two halves: a trigger volume checks what is in the hand and shows a
 * button, then a method reflected as an operation uses the item up, changes the scene and reports
 * an objective. The steps share state with the inventory through active flags of in-hand objects
 * and interactable flags of panel buttons. Longer sequences run as routines that wait between
 * changes. The inventory, level manager and HUD instances must be set before a volume or button
 * uses them.
 */
#include "game/action/item_chain.hpp"

#include "engine/audio/audio.hpp"
#include "engine/core/component.hpp"
#include "game/action/inventory.hpp"
#include "game/checkpoints/dialogue.hpp"
#include "game/level/game_manager.hpp"
#include "game/level/hud_popup_manager.hpp"
#include "game/level/level_manager.hpp"
#include "game/player/joystick.hpp"
#include "game/tags.hpp"

namespace game {

// --- The torch's beam --------------------------------------------------------------------------------

void TorchBeam::start() { beam_ = &eng::require<eng::ui::Image>(game_object()); }

void TorchBeam::update() {
  eng::ui::Image* beam = beam_.get();
  const eng::ui::Image* bar = battery.get();
  if (!beam || !bar) return;
  // Blends linearly between the two alphas: with the defaults, a half-full bar gives 0.03 + (0.22
  // - 0.03) * 0.5 = 0.125. An empty bar still leaves emptyAlpha, so this line alone does not hide
  // the beam.
  beam->color.a = emptyAlpha + (fullAlpha - emptyAlpha) * bar->fill_amount();
}

void TorchBeam::reflect(eng::Reflector<TorchBeam>& r) {
  r.field<&TorchBeam::battery>("battery").field<&TorchBeam::fullAlpha>("fullAlpha").field<&TorchBeam::emptyAlpha>(
      "emptyAlpha");
}

namespace {

// In spite of its name this trigger is fired when a door is opened, and fired again on the bed's
// animator to set the bed moving.
const eng::AnimParam kClose("close");
const eng::AnimParam kMainDoor("MainDoor");

bool is_player(const eng::Collider& c) { return c.game_object().compare_tag(player_tag()); }

void report(const std::string& objective) { LevelManager::instance->TaskCompleted(objective); }

HUD_PopupManager& level_hud() { return *LevelManager::instance->gameManager->hudPopupManager; }

}  // namespace

// --- bloodbowldrop ---------------------------------------------------------------------------------

void bloodbowldrop::on_trigger_enter(eng::Collider&) {
  // The test is made on entry only, so the bowl has to be in the hand before the volume is
  // entered.
  if (inventory::instamce->bloodbowlinhand->active_self()) btn->set_active(true);
}

void bloodbowldrop::reflect(eng::Reflector<bloodbowldrop>& r) { r.field<&bloodbowldrop::btn>("btn"); }

// --- firstaidgive ----------------------------------------------------------------------------------

void firstaidgive::on_trigger_enter(eng::Collider& other) {
  if (is_player(other) && firdaidinhand->active_self()) firstaidaction->set_active(true);
}

// Uses the box up by clearing both its in-hand object and its panel button, and swaps patient1 for
// patient2. The final step does not depend on this button staying usable: lastmission turns the
// inventory's first aid button on again.
void firstaidgive::firstaidactionbtnfun() {
  // This literal has to agree with first_aid_reports in register.cpp, which declares "8" for the
  // same button.
  report("8");
  firdaidinhand->set_active(false);
  firstaidbtninpanel->set_interactable(false);
  patient2->set_active(true);
  bloodparticle->set_active(false);
  firstaidaction->set_active(false);
  patient1->set_active(false);
}

void firstaidgive::reflect(eng::Reflector<firstaidgive>& r) {
  r.field<&firstaidgive::firdaidinhand>("firdaidinhand")
      .field<&firstaidgive::firstaidaction>("firstaidaction")
      .field<&firstaidgive::patient1>("patient1")
      .field<&firstaidgive::patient2>("patient2")
      .field<&firstaidgive::bloodparticle>("bloodparticle")
      .field<&firstaidgive::firstaidbtninpanel>("firstaidbtninpanel")
      .op<&firstaidgive::firstaidactionbtnfun>("firstaidactionbtnfun");
}

// --- fuseplce --------------------------------------------------------------------------------------

void fuseplce::on_trigger_enter(eng::Collider&) {
  if (fuse->active_self()) btn->set_active(true);
}

void fuseplce::lightfnn() {
  // Checked again here because the button stays up after entry, and the fuse may have left the
  // hand before the press.
  if (!fuse->active_self()) return;
  lightt->set_active(true);
  report(ObjectiveName);
  btn->set_active(false);
  // With its own object off, the volume cannot show the button again, so the step is not offered
  // twice.
  game_object().set_active(false);
}

void fuseplce::reflect(eng::Reflector<fuseplce>& r) {
  r.field<&fuseplce::btn>("btn")
      .field<&fuseplce::lightt>("lightt")
      .field<&fuseplce::ObjectiveName>("ObjectiveName").names("objective")
      .field<&fuseplce::fuse>("fuse")
      .op<&fuseplce::lightfnn>("lightfnn");
}

// --- lastmission -----------------------------------------------------------------------------------

eng::Ref<lastmission> lastmission::instance;

void lastmission::start() { instance = this; }

// Can take two visits. The first entry makes the first aid button in the panel usable again; the
// player takes the box into the hand and enters once more, and only then does lastbtn appear.
void lastmission::on_trigger_enter(eng::Collider& other) {
  if (!is_player(other)) return;
  inventory& inv = *inventory::instamce;
  inv.firstaidpanelbtn->set_interactable(true);
  if (inv.firstaidinhandd->active_self()) lastbtn->set_active(true);
}

void lastmission::lastbtnn() {
  // The level is won once: a second press finds nothing left to do.
  if (won_) return;
  // Set before the rest runs, so that nothing started below can come back in and repeat the
  // ending.
  won_ = true;
  inventory::instamce->firstaidinhandd->set_active(false);
  bro1->set_active(false);
  bro2->set_active(true);
  bro3->set_active(true);
  // Started but not awaited: the win and the report below go ahead without waiting for the
  // cutscene to end.
  start_routine(action_detail::cutscene(ingamecutscene, waittime));
  LevelManager& lm = *LevelManager::instance;
  lm.EventCamera->set_active(true);
  // When "13" is the level's last objective its report wins the level by
  // itself; winning here as well would pay the level out twice.
  const bool objective_wins = lm.ObjectiveName == "13" && lm.ObjectiveCompleted + 1 == lm.ObjectiveCount;
  // The choice is made before report("13"), since the report may change the counters it reads.
  // With "13" current, 12 completed and a count of 13, 12 + 1 == 13 and the win is left to the
  // report; with 11 completed it is called here.
  if (!objective_wins) lm.gameManager->onSuccess();
  report("13");
}

void lastmission::reflect(eng::Reflector<lastmission>& r) {
  r.field<&lastmission::lastbtn>("lastbtn")
      .field<&lastmission::bro1>("bro1")
      .field<&lastmission::bro2>("bro2")
      .field<&lastmission::bro3>("bro3")
      .field<&lastmission::ingamecutscene>("ingamecutscene")
      .field<&lastmission::waittime>("waittime")
      .op<&lastmission::lastbtnn>("lastbtnn");
}

// --- morguelockeddoor ------------------------------------------------------------------------------

void morguelockeddoor::on_trigger_enter(eng::Collider& other) {
  if (!is_player(other)) return;
  // Owning the spear is read from its panel button, so only the key has to be in the hand.
  if (key1->active_self() && spearpanelbutton->interactable) hand->set_active(true);
}

// Takes the key and the spear away at once, while the objective is reported only after the waits
// in door(). Clearing them also makes the entry test fail, so the action button does not come back
// during the sequence.
void morguelockeddoor::actionbtndoor() {
  eng::require<eng::Animator>(doorToOpen).set_trigger(kClose);
  hand->set_active(false);
  start_routine(door());
  spearpanelbutton->set_interactable(false);
  key1->set_active(false);
  eng::require<eng::AudioSource>(doorToOpen).set_enabled(false);
}

// Timeline from the press: the sound plays for 3 seconds, the bed moves at 3, and the objective,
// the axe and the dialogue come at 3 + 6 = 9 seconds.
eng::Routine morguelockeddoor::door() {
  dooropensound->set_active(true);
  co_await eng::wait_seconds(3.0f);
  dooropensound->set_active(false);
  eng::require<eng::Animator>(morguebed).set_trigger(kClose);
  co_await eng::wait_seconds(6.0f);
  report(ObjectiveName);
  // Started rather than awaited, so the fade overlaps the scene changes below and the dialogue.
  start_routine(fade());
  axe->set_active(true);
  grany1->set_active(false);
  // Already cleared at the press; this also puts the key away if it was taken up again during the
  // nine seconds.
  key1->set_active(false);
  start_routine(dialogue());
}

// Brings grany in between the two fades. The wait equals the fade-in time, so she is switched on
// as the fade-in ends; the two values should change together. The stick's domove is true only for
// that wait.
eng::Routine morguelockeddoor::fade() {
  Joystick& stick = eng::require<Joystick>(HUD_PopupManager::Instance->controlss);
  stick.domove = true;
  stick.abc();
  level_hud().fader->fade_in(1.0f);
  co_await eng::wait_seconds(1.0f);
  grany->set_active(true);
  level_hud().fader->fade_out(1.0f);
  // Found again: the stick may have gone during the wait.
  eng::require<Joystick>(HUD_PopupManager::Instance->controlss).domove = false;
}

// Hides the controls and the task bar, shows the lines in list order, each for its own
// dialoguetime, then brings both back. Lines of 2 and 3 seconds keep them hidden for 5; an empty
// list restores them without waiting.
eng::Routine morguelockeddoor::dialogue() {
  level_hud().onhideControl();
  Tasskbarr->set_active(false);
  for (std::size_t i = 0; i < dilogues.size(); ++i) {
    show_dialogue_line(dilogues[i], *diolugeopos, *dialougeposimage);
    co_await eng::wait_seconds(dilogues[i].dialoguetime);
    // Every line uses the same text and image, so one is hidden before the next is shown.
    hide_dialogue_line(dilogues[i], *diolugeopos, *dialougeposimage);
  }
  level_hud().onshowcontrol();
  Tasskbarr->set_active(true);
}

void morguelockeddoor::reflect(eng::Reflector<morguelockeddoor>& r) {
  r.field<&morguelockeddoor::dilogues>("dilogues")
      .field<&morguelockeddoor::diolugeopos>("diolugeopos")
      .field<&morguelockeddoor::dialougeposimage>("dialougeposimage")
      .field<&morguelockeddoor::Tasskbarr>("Tasskbarr")
      .field<&morguelockeddoor::doorToOpen>("doorToOpen")
      .field<&morguelockeddoor::morguebed>("morguebed")
      .field<&morguelockeddoor::hand>("hand")
      .field<&morguelockeddoor::spearpanelbutton>("spearpanelbutton")
      .field<&morguelockeddoor::dooropensound>("dooropensound")
      .field<&morguelockeddoor::key1>("key1")
      .field<&morguelockeddoor::axe>("axe")
      .field<&morguelockeddoor::grany>("grany")
      .field<&morguelockeddoor::grany1>("grany1")
      .field<&morguelockeddoor::ObjectiveName>("ObjectiveName").names("objective")
      .field<&morguelockeddoor::usetimer>("usetimer")
      .op<&morguelockeddoor::actionbtndoor>("actionbtndoor");
}

// --- morduedoor ------------------------------------------------------------------------------------

void morduedoor::on_trigger_enter(eng::Collider& other) { hand->set_active(is_player(other)); }

void morduedoor::actionbtndoor() { start_routine(open()); }

// The simpler counterpart of morguelockeddoor::door(): no item is needed and no objective is
// reported. The button goes first, so it cannot be pressed again while the door opens, and the bed
// follows when the sound stops after 5 seconds.
eng::Routine morduedoor::open() {
  hand->set_active(false);
  eng::require<eng::Animator>(doorToOpen).set_trigger(kClose);
  dooropensound->set_active(true);
  co_await eng::wait_seconds(5.0f);
  dooropensound->set_active(false);
  eng::require<eng::Animator>(morguebed).set_trigger(kClose);
}

void morduedoor::reflect(eng::Reflector<morduedoor>& r) {
  r.field<&morduedoor::doorToOpen>("doorToOpen")
      .field<&morduedoor::morguebed>("morguebed")
      .field<&morduedoor::hand>("hand")
      .field<&morduedoor::dooropensound>("dooropensound")
      .op<&morduedoor::actionbtndoor>("actionbtndoor");
}

// --- MainDoor --------------------------------------------------------------------------------------

void MainDoor::start() { MainDoorAnim = game_object().get_component_in_parent<eng::Animator>(); }

// Any collider counts, not only the player's. A door needs a nonzero value: with the default 0,
// entering writes the same number as close_later() and nothing changes.
void MainDoor::on_trigger_enter(eng::Collider&) { MainDoorAnim->set_integer(kMainDoor, value); }

void MainDoor::on_trigger_exit(eng::Collider&) { start_routine(close_later()); }

eng::Routine MainDoor::close_later() {
  co_await eng::wait_seconds(3.0f);
  MainDoorAnim->set_integer(kMainDoor, 0);
}

// A MainDoorAnim set before start() is replaced by whatever the search through the parents finds.
void MainDoor::reflect(eng::Reflector<MainDoor>& r) {
  r.field<&MainDoor::MainDoorAnim>("MainDoorAnim").field<&MainDoor::value>("value");
}

}  // namespace game
