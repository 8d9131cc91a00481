/*
 * Runs a fight from button presses and clip events on one side, and from trigger volumes and a
 * sensor ray on the other. Presses raise combostep, the clips' combo event reads it to pick the
 * next move, and comboreset returns it to 0, so the clips must send both events for a combo to
 * continue and end. Blows on the player drain Mask, which playerhealth polls in update to report
 * the loss through GameManager. The enemy's side works by setting animator triggers, and the trap
 * leads through a timed wait to the win.
 */
#include "game/action/fight.hpp"

#include "engine/core/log.hpp"
#include "engine/scene/instantiate.hpp"
#include "game/activities/progress_bar.hpp"
#include "game/level/game_manager.hpp"
#include "game/level/hud_popup_manager.hpp"
#include "game/tags.hpp"

namespace game {

namespace {

// The fight clips and triggers of the player's and the enemy's animators.
const eng::AnimParam kDoubleHooks("KB_p_DoubleHooks");
const eng::AnimParam kElbowRound("KB_m_ElbowRound_L");
const eng::AnimParam kBackKick("KB_m_BackKick_R");
const eng::AnimParam kKnockOut("KB_KO_Head");
// These three are set as triggers; the four names above are played directly by id.
const eng::AnimParam kDamage("damage");
const eng::AnimParam kHamla("hamla");
const eng::AnimParam kHurt("hurt");

// The tag is built on the first call, not during static initialization, and every later call
// returns the same object.
const eng::Tag& enemy_hit_tag() {
  static const eng::Tag t("ehit");
  return t;
}
const eng::Tag& enemy_tag() {
  static const eng::Tag t("enemy");
  return t;
}

}  // namespace

// --- fight -------------------------------------------------------------------------------------

void fight::start() {
  eng::Animator* a = playeranim.get();
  if (a && &a->game_object() != &game_object()) a->add_event_receiver(*this);
}

void fight::on_destroy() {
  // Undoes the registration made in start, so that the animator does not keep a receiver that is
  // gone.
  if (eng::Animator* a = playeranim.get()) a->remove_event_receiver(*this);
}

// Each move starts from its beginning, also when the same clip is still
// running out (a new combo right after the last).
void fight::fightbtn() {
  if (combostep == 0) {
    playeranim->play(kDoubleHooks.id(), -1, 0.0f);
    combostep = 1;
    return;
  }
  // A press during a move starts nothing itself. Three quick presses bring combostep to 3 before
  // the combo event comes, so that event goes straight to the back kick.
  combopossible = false;
  ++combostep;
}

// At a count of 1 no further press came, so no clip is chained and the combo waits for comboreset.
// Counts above 3 start no clip either.
void fight::combo() {
  if (combostep == 2) playeranim->play(kElbowRound.id(), -1, 0.0f);
  else if (combostep == 3) playeranim->play(kBackKick.id(), -1, 0.0f);
}

// fightbtn plays the hook only at a count of 0, so a new combo can't begin until this has run.
void fight::comboreset() {
  combostep = 0;
  combopossible = false;
}

void fight::set_attack_volumes(bool on) {
  attackcube->set_active(on);
  attackcube2->set_active(on);
  attackcube3->set_active(on);
  attackcube4->set_active(on);
}

// Climbs from the volume's parent, so a fight on the volume itself is not considered. A fight
// whose four cubes don't match doesn't end the search; the climb goes on to the root. Cubes are
// compared by identity, so the volume must be the very object that is linked.
bool fight::is_blow(const eng::GameObject& volume) {
  for (const eng::Transform* t = volume.transform().parent(); t; t = t->parent())
    if (const fight* f = t->game_object().get_component<fight>())
      for (const eng::Ref<eng::GameObject>* cube : {&f->attackcube, &f->attackcube2, &f->attackcube3, &f->attackcube4})
        if (cube->get() == &volume) return true;
  return false;
}

void fight::efect() {
  const eng::Transform& at = *pos;
  // The effect is kept in the scene switched off; its copies are shown.
  if (eng::GameObject* copy = eng::instantiate(*effects, at.position(), at.rotation())) copy->set_active(true);
}

void fight::reflect(eng::Reflector<fight>& r) {
  r.field<&fight::playeranim>("playeranim")
      .field<&fight::attackcube>("attackcube")
      .field<&fight::attackcube2>("attackcube2")
      .field<&fight::attackcube3>("attackcube3")
      .field<&fight::attackcube4>("attackcube4")
      .field<&fight::combopossible>("combopossible")
      .field<&fight::pos>("pos")
      .field<&fight::effects>("effects")
      .field<&fight::combostep>("combostep")
      .op<&fight::fightbtn>("fightbtn")
      .op<&fight::ComboPossible>("ComboPossible")
      .op<&fight::combo>("combo")
      .op<&fight::comboreset>("comboreset")
      .op<&fight::attacktrig>("attacktrig")
      .op<&fight::attacktrigoff>("attacktrigoff")
      .op<&fight::efect>("efect");
}

// --- playerhealth ------------------------------------------------------------------------------

void playerhealth::on_trigger_enter(eng::Collider& other) {
  if (!other.game_object().compare_tag(enemy_hit_tag())) return;
  eng::require<eng::Animator>(player).set_trigger(kDamage);
  // With a bar that starts at 1, 49 blows leave about 0.02 and the fiftieth takes it below the
  // knock-out limit.
  ProgressBar::drain(*Mask, *this, {0.02f});
}

void playerhealth::update() {
  // The test reads the bar itself, not the blows, so anything else that empties Mask also counts
  // as a knock-out.
  if (!knocked_out_.first(Mask->fill_amount() <= 0.01f)) return;
  eng::Log::info("asdasd");
  eng::require<eng::Animator>(player).play(kKnockOut.id());
  eng::require<GameManager>(gm).onFail();
}

void playerhealth::reflect(eng::Reflector<playerhealth>& r) {
  r.field<&playerhealth::player>("player").field<&playerhealth::gm>("gm").field<&playerhealth::Mask>("Mask");
}

// --- enemyattack -------------------------------------------------------------------------------

void enemyattack::on_trigger_enter(eng::Collider& other) {
  if (!other.game_object().compare_tag(player_tag())) return;
  // Nothing in this class switches the guards back on. Each new entry of the player sets the
  // trigger again.
  clipcaam->set_enabled(false);
  clipcaam2->set_enabled(false);
  eng::require<eng::Animator>(enemy).set_trigger(kHamla);
}

void enemyattack::reflect(eng::Reflector<enemyattack>& r) {
  r.field<&enemyattack::enemy>("enemy").field<&enemyattack::clipcaam>("clipcaam").field<&enemyattack::clipcaam2>("clipcaam2");
}

// --- raytest -----------------------------------------------------------------------------------

void raytest::update() {
  eng::PhysicsWorld* physics = world().service<eng::PhysicsWorld>();
  if (!physics) return;
  const eng::Transform& t = transform();
  eng::RaycastHit hit;
  // The default layerMask of -1 becomes 0xFFFFFFFF in the cast, so every layer bit is set.
  if (!physics->raycast(t.position(), -t.forward(), 50.0f, static_cast<std::uint32_t>(layerMask), hit)) return;
  // Set anew on every update in which the ray hits, not just on the first.
  eng::require<eng::Animator>(enemy).set_trigger(kHamla);
  eng::Log::info("Hit");
}

void raytest::reflect(eng::Reflector<raytest>& r) {
  r.field<&raytest::enemy>("enemy").field<&raytest::layerMask>("layerMask");
}

// --- kneehurt ----------------------------------------------------------------------------------

void kneehurt::on_trigger_enter(eng::Collider& other) {
  // The trap springs once: an enemy stepping in again wins nothing more.
  if (!sprung_.first(other.game_object().compare_tag(enemy_tag()))) return;
  eng::require<eng::Animator>(aiplayer).set_trigger(kHurt);
  // gm must carry a HUD_PopupManager for this call as well as the GameManager that win asks for.
  eng::require<HUD_PopupManager>(gm).onhideControl();
  audioclip->play();
  trap->set_active(false);
  trap2->set_active(true);
  hurtcam->set_active(true);
  start_routine(win());
}

eng::Routine kneehurt::win() {
  co_await eng::wait_seconds(3.0f);
  eng::require<GameManager>(gm).onSuccess();
}

void kneehurt::reflect(eng::Reflector<kneehurt>& r) {
  r.field<&kneehurt::aiplayer>("aiplayer")
      .field<&kneehurt::trap>("trap")
      .field<&kneehurt::trap2>("trap2")
      .field<&kneehurt::hurtcam>("hurtcam")
      .field<&kneehurt::gm>("gm")
      .field<&kneehurt::audioclip>("audioclip");
}

}  // namespace game
