/*
 * Reacts to colliders entering a volume by changing the player's components, its place or what is
 * shown. The base classes in player_detail do the work, and the small final classes in the header
 * only choose a flag or an animator trigger name. Some volumes act on the object that entered and
 * others on the `player` reference set on the volume, so the two must be told apart when one is
 * changed.
 */
#include "game/player/on_foot_volumes.hpp"

#include "engine/platform/third_person.hpp"
#include "game/player/player_common.hpp"

namespace game {

using player_detail::is_player;

namespace player_detail {

void ControllerSwitchVolume::on_trigger_enter(eng::Collider& other) {
  if (!is_player(other)) return;
  // An entering object without the behaviour manager is left alone.
  if (auto* manager = other.game_object().get_component<eng::ThirdPersonBehaviourManager>())
    manager->set_enabled(enable_);
}

CrouchVolume::CrouchVolume(const char* trigger) : trigger_(trigger) {}

void CrouchVolume::on_trigger_enter(eng::Collider& other) {
  // The entering collider only decides whether to react; the animator is the one on the `player`
  // reference.
  if (!is_player(other)) return;
  eng::require<eng::Animator>(player).set_trigger(trigger_);
}

// trigger_ is not registered, because the concrete class fixes it in its constructor: crouch
// passes "crouch", uncrouch "nocrouch".
void CrouchVolume::reflect(eng::Reflector<CrouchVolume>& r) { r.field<&CrouchVolume::player>("player"); }

SwimVolume::SwimVolume(const char* trigger) : trigger_(trigger) {}

void SwimVolume::on_trigger_enter(eng::Collider&) {
  eng::require<eng::Animator>(player).set_trigger(trigger_);
  swimcontrols->set_active(false);
}

void SwimVolume::reflect(eng::Reflector<SwimVolume>& r) {
  r.field<&SwimVolume::player>("player").field<&SwimVolume::swimcontrols>("swimcontrols");
}

}  // namespace player_detail

void spawnpoint::on_trigger_enter(eng::Collider& other) {
  if (!is_player(other)) return;
  // Moves the object that carries the entering collider, where changeposition moves its `player`
  // reference.
  other.game_object().transform().set_position(SpawnPoint->position());
}

void spawnpoint::reflect(eng::Reflector<spawnpoint>& r) { r.field<&spawnpoint::SpawnPoint>("SpawnPoint"); }

void changeposition::on_trigger_enter(eng::Collider& other) {
  if (!is_player(other)) return;
  player->transform().set_position_and_rotation(newposition->position(), newposition->rotation());
}

void changeposition::reflect(eng::Reflector<changeposition>& r) {
  r.field<&changeposition::player>("player").field<&changeposition::newposition>("newposition");
}

void Playerposition::on_trigger_enter(eng::Collider& other) {
  if (!is_player(other)) return;
  player->transform().set_position_and_rotation(newposition->position(), newposition->rotation());
  // The animator stays on `player` and only its avatar is exchanged, before the new model is shown
  // and the old one hidden.
  eng::require<eng::Animator>(player).set_avatar(switchcaharacteravatar.get());
  switchcaharacter->set_active(true);
  character1->set_active(false);
}

void Playerposition::reflect(eng::Reflector<Playerposition>& r) {
  r.field<&Playerposition::player>("player")
      .field<&Playerposition::newposition>("newposition")
      .field<&Playerposition::character1>("character1")
      .field<&Playerposition::switchcaharacter>("switchcaharacter")
      .field<&Playerposition::switchcaharacteravatar>("switchcaharacteravatar");
}

}  // namespace game
