/*
 * Runs a level's scripted moments: a trigger volume, a button or the scene start sets off changes
 * to props, cameras, sounds and the HUD, and several of these end in a win or a loss. Handlers
 * filter colliders by tag where it matters. One-time moments then claim an Outcome, and either act
 * at once or start a coroutine that waits between steps. Results go to the game manager, the level
 * manager or the HUD, reached through an assigned object or a static instance. Prompts hide the
 * player's controls, so a sequence that hides them has to account for who shows them again.
 */
#include "game/action/story.hpp"

#include "engine/core/log.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/instantiate.hpp"
#include "engine/ui/fader.hpp"
#include "game/level/game_manager.hpp"
#include "game/activities/progress_bar.hpp"
#include "game/level/hud_popup_manager.hpp"
#include "game/level/level_cameras.hpp"
#include "game/level/level_manager.hpp"
#include "game/player/path_followers.hpp"
#include "game/tags.hpp"

namespace game {

namespace {

const eng::AnimParam kBlast("blast");
const eng::AnimParam kScare("scare");
const eng::AnimParam kTextOn("texton");
const eng::AnimParam kTextOff("textoff");
const eng::AnimParam kOpen("open");
const eng::AnimParam kOpenJail("openjail");
const eng::AnimParam kFree("free");
const eng::AnimParam kBana("bana");
const eng::AnimParam kPushBall("pushball");
// Goes to Animator::play by id in stop_kids, so it names a state to play. The others are set as
// triggers, apart from kPushBall, which is a bool.
const eng::AnimParam kHumanoidIdle("HumanoidIdle");

// The tags the story triggers compare, each resolved once.
#define STORY_TAG(fn, text)             \
  const eng::Tag& fn() {                \
    static const eng::Tag t(text);      \
    return t;                           \
  }
// Each line makes a function whose tag is built on its first call, not while the program loads, so
// nothing here depends on the order of static initialisation between source files.
STORY_TAG(wife_tag, "wife")
STORY_TAG(rival_tag, "Rival")
STORY_TAG(crate_tag, "crate")
STORY_TAG(banana_tag, "banana")
STORY_TAG(ped_tag, "ped")
STORY_TAG(boy_tag, "b")
STORY_TAG(girl_tag, "g")
STORY_TAG(box_tag, "boxx")
#undef STORY_TAG

bool tagged(const eng::Collider& other, const eng::Tag& t) { return other.game_object().compare_tag(t); }
bool is_player(const eng::Collider& other) { return tagged(other, player_tag()); }

// These two find the component on an object assigned to the behaviour. The static pair below goes
// through the global instance, for behaviours without such a field; it dereferences the pointer
// unchecked, so the instance must exist by then.
GameManager& game_manager(const eng::Ref<eng::GameObject>& holder) { return eng::require<GameManager>(holder); }
HUD_PopupManager& hud(const eng::Ref<eng::GameObject>& holder) { return eng::require<HUD_PopupManager>(holder); }
GameManager& static_game_manager() { return *GameManager::Instance; }
HUD_PopupManager& static_hud() { return *HUD_PopupManager::Instance; }

// Every entry must carry a Renderer of its own, as children are not searched here. An empty list
// does nothing.
void put_material(std::vector<eng::Ref<eng::GameObject>>& objects, const eng::Ref<eng::Material>& material) {
  for (auto& o : objects) eng::require<eng::Renderer>(o).set_shared_material(material.get());
}

// Gives null both when no object has the tag and when the tagged object has no LevelManager, so a
// caller can try another tag without telling the two cases apart.
LevelManager* level_manager_on(const eng::Behaviour& b, const eng::Tag& t) {
  eng::GameObject* holder = b.world().find_with_tag(t);
  return holder ? holder->get_component<LevelManager>() : nullptr;
}

}  // namespace

// ---- Button sequences -------------------------------------------------------

void story_detail::Prank::on_trigger_enter(eng::Collider&) {
  if (pressed_.reported()) return;  // played: not offered again
  hud(gm).onhideControl();
  birthcanvas->set_active(true);
  bircam->set_active(true);
}

// The Outcome is claimed before anything else, so a second press during the coroutine's waits
// stops here. press() does the immediate part in the same call, and play() carries the delayed
// part through to the win.
void story_detail::Prank::vlast() {
  if (!pressed_.first(true)) return;
  press();
  start_routine(play());
}

void story_detail::Prank::reflect(eng::Reflector<Prank>& r) {
  r.field<&Prank::playerai>("playerai")
      .field<&Prank::gm>("gm")
      .field<&Prank::birthcanvas>("birthcanvas")
      .field<&Prank::bircam>("bircam")
      .field<&Prank::btn>("btn")
      .op<&Prank::vlast>("vlast");
}

void birthdayblast::press() {
  playerai->set_trigger(kBlast);
  fire->set_active(true);
  btn->set_active(false);
}

// Counted from the button press, the blast and the material change come at 1 s, when the fire lit
// by press() goes out again, and the win comes at 1 + 2 = 3 s.
eng::Routine birthdayblast::play() {
  co_await eng::wait_seconds(kBlastAfter);
  blast->set_active(true);
  put_material(PlayerMaterial, ChanegMaterial);
  fire->set_active(false);
  co_await eng::wait_seconds(kWinAfter);
  game_manager(gm).onSuccess();
}

void birthdayblast::reflect(eng::Reflector<birthdayblast>& r) {
  r.field<&birthdayblast::fire>("fire")
      .field<&birthdayblast::blast>("blast")
      .field<&birthdayblast::ChanegMaterial>("ChanegMaterial")
      .field<&birthdayblast::PlayerMaterial>("PlayerMaterial");
}

// Swaps the prank's own camera, switched on when the volume was entered, for the second one. The
// win in play() is timed from this same moment.
void spider::press() {
  playerai->set_trigger(kScare);
  btn->set_active(false);
  bircam->set_active(false);
  bircam2->set_active(true);
  audioclip->play();
}

eng::Routine spider::play() {
  co_await eng::wait_seconds(kWinAfter);
  game_manager(gm).onSuccess();
}

void spider::reflect(eng::Reflector<spider>& r) {
  r.field<&spider::bircam2>("bircam2").field<&spider::audioclip>("audioclip");
}

void giftopeninmg::on_trigger_enter(eng::Collider&) {
  if (opened_.reported()) return;  // an opened gift is not offered again
  system->set_active(true);
  hud(gm).onhideControl();
}

// Does its whole job in one call with no routine. Hiding trigobj along with the panel takes the
// prompt away, while opened_ covers a trigger or press that still arrives.
void giftopeninmg::giftopen() {
  if (!opened_.first(true)) return;
  eng::Log::info("asdsd");
  dummy->set_trigger(kOpen);
  dummy2->set_trigger(kOpen);
  dummy3->set_active(true);
  system->set_active(false);
  trigobj->set_active(false);
}

void giftopeninmg::reflect(eng::Reflector<giftopeninmg>& r) {
  r.field<&giftopeninmg::dummy>("dummy")
      .field<&giftopeninmg::dummy2>("dummy2")
      .field<&giftopeninmg::dummy3>("dummy3")
      .field<&giftopeninmg::system>("system")
      .field<&giftopeninmg::trigobj>("trigobj")
      .field<&giftopeninmg::gm>("gm")
      .op<&giftopeninmg::giftopen>("giftopen");
}

// Any collider brings the button up, and it may do so repeatedly until jai() has claimed opened_.
// Walking out does not hide it; only the press does.
void jailbrak::on_trigger_enter(eng::Collider&) {
  if (!opened_.reported()) jbtn->set_active(true);
}

void jailbrak::jai() {
  if (!opened_.first(true)) return;
  player->set_trigger(kOpenJail);
  jdor->set_trigger(kFree);
  jbtn->set_active(false);
  jdorobj->set_active(false);
}

void jailbrak::reflect(eng::Reflector<jailbrak>& r) {
  r.field<&jailbrak::jdor>("jdor")
      .field<&jailbrak::jbtn>("jbtn")
      .field<&jailbrak::jdorobj>("jdorobj")
      .field<&jailbrak::player>("player")
      .op<&jailbrak::jai>("jai");
}

// The canvas follows entry and exit alone and does not look at started_, so it can show again
// after the water was turned on. A further press is then dropped in fireoff().
void steal::on_trigger_enter(eng::Collider&) { firecanvas->set_active(true); }
void steal::on_trigger_exit(eng::Collider&) { firecanvas->set_active(false); }

void steal::fireoff() {
  if (!started_.first(true)) return;
  water->set_active(true);
  start_routine(put_out());
}

// The waits add up: fire and water go off 3 s after the press, and the object itself goes at 3 + 7
// = 10 s.
eng::Routine steal::put_out() {
  co_await eng::wait_seconds(kFireOutAfter);
  fire->set_active(false);
  water->set_active(false);
  co_await eng::wait_seconds(kGoneAfter);
  fireobj->set_active(false);
}

void steal::reflect(eng::Reflector<steal>& r) {
  r.field<&steal::firecanvas>("firecanvas")
      .field<&steal::fireobj>("fireobj")
      .field<&steal::fire>("fire")
      .field<&steal::water>("water")
      .op<&steal::fireoff>("fireoff");
}

// ---- Timed cutaways ---------------------------------------------------------

void help::on_trigger_enter(eng::Collider& other) {
  // The tag is tested before first(), and the order matters: the other way round, any passer-by
  // would use up the single run and the right visitor would find it spent. The other tag-filtered
  // handlers here follow the same order.
  if (tagged(other, wife_tag()) && started_.first(true)) start_routine(cutaway());
}

// The second half mirrors the first. Anything switched off before the wait needs its partner after
// it, or it stays off once the cutaway ends.
eng::Routine help::cutaway() {
  dummy->set_trigger(kScare);
  cutcam->set_active(true);
  mbcontrols->set_active(false);
  vcontrols->set_active(false);
  others->set_active(false);
  co_await eng::wait_seconds(kCutaway);
  cutcam->set_active(false);
  mbcontrols->set_active(true);
  vcontrols->set_active(true);
  others->set_active(true);
}

void help::reflect(eng::Reflector<help>& r) {
  r.field<&help::dummy>("dummy")
      .field<&help::cutcam>("cutcam")
      .field<&help::vcontrols>("vcontrols")
      .field<&help::mbcontrols>("mbcontrols")
      .field<&help::others>("others");
}

void selfie::on_trigger_enter(eng::Collider&) {
  if (started_.first(true)) start_routine(take());
}

// The trigger object is switched off last, after the caption, controls and canvas are restored, so
// no step is left to do once it is gone.
eng::Routine selfie::take() {
  camclick->play();
  player->set_trigger(kTextOn);
  hud(gm).onhideControl();
  selfiecanvas->set_active(true);
  co_await eng::wait_seconds(kShown);
  player->set_trigger(kTextOff);
  hud(gm).onshowcontrol();
  selfiecanvas->set_active(false);
  selfietrig->set_active(false);
}

void selfie::reflect(eng::Reflector<selfie>& r) {
  r.field<&selfie::gm>("gm")
      .field<&selfie::selfietrig>("selfietrig")
      .field<&selfie::selfiecanvas>("selfiecanvas")
      .field<&selfie::player>("player")
      .field<&selfie::camclick>("camclick");
}

void homecoming::on_trigger_enter(eng::Collider& other) {
  if (is_player(other) && started_.first(true)) start_routine(greet());
}

// The second wait counts from the moment clip1 is started, not from its end, because play() is not
// awaited. A first clip longer than 2 s is still running when clip2 begins.
eng::Routine homecoming::greet() {
  co_await eng::wait_seconds(1.2f);
  clip1->play();
  co_await eng::wait_seconds(2.0f);
  clip2->play();
}

void homecoming::reflect(eng::Reflector<homecoming>& r) {
  r.field<&homecoming::clip1>("clip1").field<&homecoming::clip2>("clip2");
}

void Lvl3scr::start() { start_routine(lesson()); }

// Only the teacher's Animator is disabled, so the figure stays visible. The cutscene component
// must already sit on cam, since it is enabled here and not added.
eng::Routine Lvl3scr::lesson() {
  co_await eng::wait_seconds(kLesson);
  eng::require<eng::Animator>(teacher).set_enabled(false);
  quizgame->set_active(true);
  eng::require<LevelStartCutscene>(cam).set_enabled(true);
}

void Lvl3scr::reflect(eng::Reflector<Lvl3scr>& r) {
  r.field<&Lvl3scr::quizgame>("quizgame").field<&Lvl3scr::teacher>("teacher").field<&Lvl3scr::cam>("cam");
}

void trap::start() { start_routine(spring()); }

eng::Routine trap::spring() {
  co_await eng::wait_seconds(kSpringsAfter);
  mtrap->set_active(true);
  audioclip->play();
}

void trap::reflect(eng::Reflector<trap>& r) { r.field<&trap::mtrap>("mtrap").field<&trap::audioclip>("audioclip"); }

// flaganimator refers to the object, not the component, so the Animator is fetched from it. It is
// enabled before the routine starts, so the 12 s run alongside the animation.
void Lvl4scr::start() {
  eng::require<eng::Animator>(flaganimator).set_enabled(true);
  start_routine(ceremony());
}

eng::Routine Lvl4scr::ceremony() {
  co_await eng::wait_seconds(kCeremony);
  game_manager(gamemanager).onSuccess();
}

void Lvl4scr::reflect(eng::Reflector<Lvl4scr>& r) {
  r.field<&Lvl4scr::gamemanager>("gamemanager").field<&Lvl4scr::flaganimator>("flaganimator");
}

void Transponder::start() {
  // The level manager sits on its own object, not with the game manager:
  // without one there, the level's own (tagged "LevelManager") is used.
  LevelManager* lm = level_manager_on(*this, game_manager_tag());
  if (!lm) lm = level_manager_on(*this, level_manager_tag());
  LM = lm;
}

void Transponder::on_trigger_enter(eng::Collider& other) {
  // The visitor is passed on as its Transform, because the routine needs it again after its first
  // wait, when this call and its collider argument are long over.
  if (is_player(other) && started_.first(true)) start_routine(pass(&other.game_object().transform()));
}

// Uses the level manager found in start(), so LM and its HUD's fader must be set before the player
// arrives. The move and the swap happen 0.5 s after entry, and the fade-out begins at 1 s.
eng::Routine Transponder::pass(eng::Ref<eng::Transform> who) {
  eng::ui::ScreenFader& fader = *LM->hudPopupManager->fader;
  fader.fade_in(1.0f);
  co_await eng::wait_seconds(0.5f);
  const eng::Transform& to = *TargetLocation;
  who->set_position_and_rotation(to.position(), to.rotation());
  eng::GameObject& fresh = *NewEnv;
  eng::GameObject& old = *OldEnv;
  // Works as a toggle: whichever environment is on goes off and the other comes on, so the same
  // pair serves a passage in either direction. If both are on or both are off, neither branch runs
  // and they stay as they are.
  if (!fresh.active_self() && old.active_self()) {
    fresh.set_active(true);
    old.set_active(false);
  } else if (fresh.active_self() && !old.active_self()) {
    fresh.set_active(false);
    old.set_active(true);
  }
  co_await eng::wait_seconds(0.5f);
  eng::Transform* parent = transform().parent();
  // Children count from zero, so child(1) is the second and needs at least two. Without a parent
  // or a second child this passage stays in place, but started_ is spent and it will not carry
  // anyone again.
  const bool hand_over = parent && parent->child_count() >= 2;
  if (hand_over) parent->child(1)->game_object().set_active(true);
  fader.fade_out(1.0f);
  // Comes last because the routine belongs to the object being destroyed. The next passage is
  // already active and the fade-out already requested by then.
  if (hand_over) world().destroy(&game_object());
}

void Transponder::reflect(eng::Reflector<Transponder>& r) {
  r.field<&Transponder::TargetLocation>("TargetLocation")
      .field<&Transponder::LM>("LM")
      .field<&Transponder::OldEnv>("OldEnv")
      .field<&Transponder::NewEnv>("NewEnv");
}

void HorroaudioTimer::start() { StartTime = static_cast<float>(world().time().time); }

// Polls until the delay has passed. With StartTime 2.0 and timer 4.5, the sound starts on the
// first update at or after 6.5. If the source is already playing, the check is put off until it
// stops, and enterd then blocks any repeat.
void HorroaudioTimer::update() {
  if (enterd || AudioFile->is_playing()) return;
  if (world().time().time - StartTime < timer) return;
  enterd = true;
  AudioFile->play();
}

void HorroaudioTimer::reflect(eng::Reflector<HorroaudioTimer>& r) {
  r.field<&HorroaudioTimer::AudioFile>("AudioFile")
      .field<&HorroaudioTimer::timer>("timer")
      .field<&HorroaudioTimer::StartTime>("StartTime")
      .field<&HorroaudioTimer::enterd>("enterd");
}

// ---- Instant outcomes -------------------------------------------------------

void story_detail::LostOnEntry::on_trigger_enter(eng::Collider& other) {
  // alertcap passes true and lvfaburn false through the constructor. With false the tag is not
  // looked at, so any collider counts.
  if (player_only_ && !is_player(other)) return;
  if (lost_.first(true)) game_manager(gm).onFail();
}

void story_detail::LostOnEntry::reflect(eng::Reflector<LostOnEntry>& r) { r.field<&LostOnEntry::gm>("gm"); }

// Looks under the level manager's tag only, without the fallback Transponder has. LM must have
// been found before a rival arrives, as Failed() is called on it directly.
void RaceDestination::start() { LM = level_manager_on(*this, level_manager_tag()); }

void RaceDestination::on_trigger_enter(eng::Collider& other) {
  eng::Log::info("{}", other.game_object().name);
  if (tagged(other, rival_tag()) && lost_.first(true)) LM->Failed();
}

void RaceDestination::reflect(eng::Reflector<RaceDestination>& r) { r.field<&RaceDestination::LM>("LM"); }

void thiefdetector::on_trigger_enter(eng::Collider& other) {
  if (!is_player(other) || !caught_.first(true)) return;
  alert->play();
  hud(gm).onhideControl();
  game_manager(gm).onFail();
}

void thiefdetector::reflect(eng::Reflector<thiefdetector>& r) {
  r.field<&thiefdetector::gm>("gm").field<&thiefdetector::alert>("alert");
}

// go is read at the moment of entry, so it can change until the player arrives. After that
// decided_ holds the result, and changing go has no effect.
void Lvl6scr::on_trigger_enter(eng::Collider& other) {
  if (!is_player(other) || !decided_.first(true)) return;
  if (go)
    game_manager(gamemanager).onSuccess();
  else
    game_manager(gamemanager).onFail();
}

void Lvl6scr::reflect(eng::Reflector<Lvl6scr>& r) {
  r.field<&Lvl6scr::gamemanager>("gamemanager").field<&Lvl6scr::go>("go");
}

// Shows the fail popup on the HUD itself instead of calling onFail(). The HUD is hidden first,
// then the popup is activated and its canvas enabled. The drag slows the truck's body but does not
// freeze it.
void truckload::on_trigger_enter(eng::Collider& other) {
  if (!tagged(other, crate_tag()) || !lost_.first(true)) return;
  HUD_PopupManager& h = static_hud();
  h.onHideHUD();
  h.LevelFailPopup->set_active(true);
  h.PopCanvas->set_enabled(true);
  eng::require<eng::Rigidbody>(car).drag = kHeldDrag;
}

void truckload::reflect(eng::Reflector<truckload>& r) { r.field<&truckload::car>("car"); }

// The level timer is switched off before the win is reported. ballroll, otherwise much the same,
// leaves the timer alone and shows an extra object instead.
void ballcol::on_trigger_enter(eng::Collider& other) {
  if (!tagged(other, banana_tag()) || !won_.first(true)) return;
  ped->set_trigger(kBana);
  LevelManager::instance->UseTimer = false;
  static_game_manager().onSuccess();
}

void ballcol::reflect(eng::Reflector<ballcol>& r) { r.field<&ballcol::ped>("ped"); }

void ballroll::on_trigger_enter(eng::Collider& other) {
  if (!tagged(other, banana_tag()) || !won_.first(true)) return;
  ped->set_trigger(kBana);
  laugh->set_active(true);
  static_game_manager().onSuccess();
}

void ballroll::reflect(eng::Reflector<ballroll>& r) {
  r.field<&ballroll::ped>("ped").field<&ballroll::moral>("moral").field<&ballroll::laugh>("laugh");
}

// Guards itself with the reflected flag a where its neighbours use a private Outcome, so the flag
// is visible by name from outside, and a true value there keeps the trigger from firing.
void bannafall::on_trigger_enter(eng::Collider& other) {
  if (a || !tagged(other, banana_tag())) return;
  a = true;  // set first: a missing reference below must not let it fire again
  myPlayer->set_trigger(kBana);
  evcam->set_active(true);
  static_game_manager().onSuccess();
  sucesssound->set_active(true);
}

void bannafall::reflect(eng::Reflector<bannafall>& r) {
  r.field<&bannafall::myPlayer>("myPlayer")
      .field<&bannafall::sucesssound>("sucesssound")
      .field<&bannafall::a>("a")
      .field<&bannafall::evcam>("evcam");
}

// ---- Prop switches ----------------------------------------------------------

void keypick::on_trigger_enter(eng::Collider& other) {
  if (is_player(other)) pickkey1->set_active(true);
}
void keypick::reflect(eng::Reflector<keypick>& r) { r.field<&keypick::pickkey1>("pickkey1"); }

void DeActivator::on_trigger_enter(eng::Collider&) { obj->set_active(false); }
void DeActivator::reflect(eng::Reflector<DeActivator>& r) { r.field<&DeActivator::obj>("obj"); }

void aioff::aioofcah() { aichar->set_active(false); }
void aioff::aionfcah() { aichar->set_active(true); }
void aioff::reflect(eng::Reflector<aioff>& r) {
  r.field<&aioff::aichar>("aichar").op<&aioff::aioofcah>("aioofcah").op<&aioff::aionfcah>("aionfcah");
}

// The tag only selects which case applies. For the boy and girl it is the assigned object that is
// hidden, not the collider that came in; for the box it is this trigger's own object, which ends
// its work.
void setoff::on_trigger_enter(eng::Collider& other) {
  if (tagged(other, boy_tag())) boy->set_active(false);
  if (tagged(other, girl_tag())) girl->set_active(false);
  if (tagged(other, box_tag())) game_object().set_active(false);
}
void setoff::reflect(eng::Reflector<setoff>& r) { r.field<&setoff::boy>("boy").field<&setoff::girl>("girl"); }

void slip::on_trigger_enter(eng::Collider& other) {
  if (!tagged(other, boy_tag())) return;
  walkingplayer->set_active(false);
  sliperplayer->set_active(true);
}
void slip::reflect(eng::Reflector<slip>& r) {
  r.field<&slip::sliperplayer>("sliperplayer").field<&slip::walkingplayer>("walkingplayer");
}

// Acts on the visitor itself, so NM_MoveToDes and the Animator must sit on the same object as the
// collider. The mover is disabled as well as the pose changed, since the idle state alone would
// not stop it walking.
void stop_kids::on_trigger_enter(eng::Collider& other) {
  if (!tagged(other, ped_tag())) return;
  eng::GameObject& child = other.game_object();
  eng::require<NM_MoveToDes>(child).set_enabled(false);
  eng::require<eng::Animator>(child).play(kHumanoidIdle.id());
}

void ballmove::on_trigger_enter(eng::Collider& other) {
  if (is_player(other)) myplayer->set_bool(kPushBall, true);
}
void ballmove::on_trigger_exit(eng::Collider& other) {
  if (is_player(other)) myplayer->set_bool(kPushBall, false);
}
void ballmove::reflect(eng::Reflector<ballmove>& r) { r.field<&ballmove::myplayer>("myplayer"); }

// Needs no once-only guard: entering again just assigns the same material to the same renderers.
void Kap::on_trigger_enter(eng::Collider& other) {
  if (is_player(other)) put_material(PlayerMaterial, ChanegMaterial);
}
void Kap::reflect(eng::Reflector<Kap>& r) {
  r.field<&Kap::ChanegMaterial>("ChanegMaterial").field<&Kap::PlayerMaterial>("PlayerMaterial");
}

void firealarm::on_trigger_enter(eng::Collider& other) {
  if (is_player(other)) alrmfire->play();
}
void firealarm::reflect(eng::Reflector<firealarm>& r) { r.field<&firealarm::alrmfire>("alrmfire"); }

void scream::on_trigger_enter(eng::Collider& other) {
  if (is_player(other)) audio->play();
}
void scream::reflect(eng::Reflector<scream>& r) { r.field<&scream::audio>("audio"); }

void policealarm::enter() { alarm->play(); }
void policealarm::exit() { alarm->pause(); }
void policealarm::reflect(eng::Reflector<policealarm>& r) {
  r.field<&policealarm::alarm>("alarm").op<&policealarm::enter>("enter").op<&policealarm::exit>("exit");
}

void footstepsinitiate::start() {
  // A print is out for kLasts seconds and a new one comes every kEvery.
  constexpr auto kOut = static_cast<std::size_t>(kLasts / kEvery) + 1;
  // Room for every print that can be out together: 10 / 3 cuts to 3, plus 1 gives 4. Prints laid
  // at 0, 3, 6 and 9 s overlap, and the first is due back at 10 s, before the one at 12 s needs
  // it. Changing kLasts or kEvery changes the count with them.
  if (const eng::Template* t = footprint.get()) prints_.reserve(world(), *t, kOut);
  start_routine(walk());
}

// Loops without an end of its own and pays no attention to playerin. Position and rotation are
// read afresh for each print, from two separate transforms, so the trail follows them as they
// move.
eng::Routine footstepsinitiate::walk() {
  co_await eng::wait_seconds(kFirstAfter);
  for (;;) {
    eng::GameObject* print = prints_.take(world(), *footprint, feetposition->position(), feetrot->rotation());
    // The return is booked as soon as the print is laid, with kLasts as its delay. When take()
    // gives nothing, that print is skipped and the rhythm goes on.
    if (print) prints_.put_back(*this, *print, kLasts);
    co_await eng::wait_seconds(kEvery);
  }
}

void footstepsinitiate::on_trigger_enter(eng::Collider& other) {
  if (is_player(other)) playerin = true;
}

void footstepsinitiate::on_trigger_exit(eng::Collider& other) {
  if (!is_player(other)) return;
  playerin = false;
  eng::Log::info("player is Exit");
}

void footstepsinitiate::reflect(eng::Reflector<footstepsinitiate>& r) {
  r.field<&footstepsinitiate::footprint>("footprint")
      .field<&footstepsinitiate::feetposition>("feetposition")
      .field<&footstepsinitiate::feetrot>("feetrot")
      .field<&footstepsinitiate::playerin>("playerin");
}

// ---- Tap-to-fill chore ------------------------------------------------------

void levelthingsworking::starttask() {
  // Once the value is full, or when a is false, a press adds nothing. Controls are hidden again on
  // each filling press, not just the first.
  if (a && currentValue != 1.0f) {
    currentValue += kStep;
    static_hud().onhideControl();
    slide->set_value(currentValue);
  }
  // Tested outside the block above, so the press that fills the bar also finishes the chore: it
  // hides the controls and then shows them, in that order, leaving them usable. Using >= also
  // accepts a sum of steps that lands slightly over 1.
  if (currentValue >= 1.0f) {
    static_hud().onshowcontrol();
    playtask->game_object().set_active(false);
    slide->game_object().set_active(false);
    workinganim->set_active(false);
  }
  eng::Log::info("{} {}", currentValue, slide->value());
}

void levelthingsworking::reflect(eng::Reflector<levelthingsworking>& r) {
  r.field<&levelthingsworking::workinganim>("workinganim")
      .field<&levelthingsworking::playtask>("playtask")
      .field<&levelthingsworking::slide>("slide")
      .field<&levelthingsworking::currentValue>("currentValue")
      .field<&levelthingsworking::a>("a")
      .op<&levelthingsworking::starttask>("starttask");
}

// ---- Scan-and-decide stations -----------------------------------------------

using story_detail::ScanStation;
using story_detail::Verdict;

// Takes over the view as soon as the station starts, before anyone walks in: its camera goes on
// and nav off. decide() undoes both.
void ScanStation::start() {
  Mask->set_fill_amount(kStartFill);
  scancam->set_active(true);
  nav->set_active(false);
}

void ScanStation::on_trigger_enter(eng::Collider&) {
  if (decided_.reported()) return;  // a closed station stays closed
  hud(gm).onhideControl();
  scansystem->set_active(true);
}

// The bar starts at 0.01, so six steps of 0.15 reach 0.91, still under 0.95, and the seventh
// passes it. Changing the start, the step or the threshold changes how many presses are needed.
void ScanStation::scan() {
  ProgressBar::add(*Mask, *this, {kScanStep});
}

// Watches the bar itself instead of counting presses, so the reveal comes when the fill is
// actually past the threshold. The buttons are set again on every later update; revealed_ only
// keeps the log line to one.
void ScanStation::update() {
  if (Mask->fill_amount() <= kRevealAbove) return;
  if (!revealed_) eng::Log::info("asdasd");
  revealed_ = true;
  btnscan->set_active(false);
  btnclear->set_active(true);
  btnreject->set_active(true);
}

// Neither button knows whether it is the right one. Each passes on the verdict its station was
// built with: for ff and ff1 clear opens the next station and reject loses, while for fw clear
// loses and reject wins.
void ScanStation::clear() { decide(answers_.clear); }
void ScanStation::reject() { decide(answers_.reject); }

// Both buttons end here and share decided_, so only the first of them counts. The panel, scan
// object and camera are put away whatever the verdict.
void ScanStation::decide(Verdict v) {
  if (!decided_.first(true)) return;
  if (v == Verdict::NextStation) nxtscan->set_active(true);
  scansystem->set_active(false);
  scanobj->set_active(false);
  scancam->set_active(false);
  nav->set_active(true);
  // The controls come back before the outcome: the outcome's popup hides the
  // HUD, and controls shown after it would sit live under the popup.
  hud(gm).onshowcontrol();
  // NextStation matches neither test, so passing a middle station reports nothing to the game
  // manager and the level simply goes on.
  if (v == Verdict::Won) game_manager(gm).onSuccess();
  if (v == Verdict::Lost) game_manager(gm).onFail();
}

void ScanStation::reflect(eng::Reflector<ScanStation>& r) {
  r.field<&ScanStation::dummy>("dummy")
      .field<&ScanStation::scancam>("scancam")
      .field<&ScanStation::Mask>("Mask")
      .field<&ScanStation::scansystem>("scansystem")
      .field<&ScanStation::scanobj>("scanobj")
      .field<&ScanStation::btnscan>("btnscan")
      .field<&ScanStation::btnreject>("btnreject")
      .field<&ScanStation::btnclear>("btnclear")
      .field<&ScanStation::gm>("gm")
      .field<&ScanStation::nav>("nav")
      .op<&ScanStation::scan>("scan")
      .op<&ScanStation::clear>("clear")
      .op<&ScanStation::reject>("reject");
}

// nxtscan is declared in the base but registered only by the two stations whose answers can lead
// to NextStation. A new station with that verdict has to register it too, because decide()
// dereferences it.
void ff::reflect(eng::Reflector<ff>& r) { r.field<&ff::nxtscan>("nxtscan"); }
void ff1::reflect(eng::Reflector<ff1>& r) { r.field<&ff1::nxtscan>("nxtscan"); }

}  // namespace game
