/*
 * Gives scene props their reactions to the vehicle, the player or the passing of time. `reflect`
 * binds the object references by name, and the other methods use them without searching the scene.
 * Trigger entries drive the one-way switches: two accept the vehicle alone, the scenery swap also
 * accepts the player, and the lights accept any collider. The heading indicator and the lift work
 * frame by frame instead, and the burst tyre is posed once at start.
 */
#include "game/player/vehicle_props.hpp"

#include "engine/core/log.hpp"
#include "engine/ui/graphic.hpp"
#include "game/action/car_chase.hpp"
#include "game/player/player_common.hpp"

namespace game {

using player_detail::is_player;
using player_detail::is_vehicle;

void lifeactivator::on_trigger_enter(eng::Collider& other) {
  if (!is_vehicle(other)) return;
  eng::require<carchasesystem3>(carenemy).set_enabled(true);
  tgpoint->set_active(false);
}

void lifeactivator::reflect(eng::Reflector<lifeactivator>& r) {
  r.field<&lifeactivator::carenemy>("carenemy").field<&lifeactivator::tgpoint>("tgpoint");
}

void doorbtnoff::on_trigger_enter(eng::Collider& other) {
  if (!is_vehicle(other)) return;
  eng::require<eng::ui::Image>(door).set_enabled(false);
}

void doorbtnoff::reflect(eng::Reflector<doorbtnoff>& r) { r.field<&doorbtnoff::door>("door"); }

eng::Routine changeenv::swap() {
  // The wait suspends only this routine. Each accepted entry starts its own, so a second entry
  // repeats the same two switches.
  co_await eng::wait_seconds(0.5f);
  env1->set_active(false);
  if (eng::GameObject* second = env2.get()) second->set_active(true);
}

void changeenv::on_trigger_enter(eng::Collider& other) {
  if (is_player(other) || is_vehicle(other)) start_routine(swap());
}

void changeenv::reflect(eng::Reflector<changeenv>& r) {
  r.field<&changeenv::tagname>("tagname").field<&changeenv::env1>("env1").field<&changeenv::env2>("env2");
}

void WheelRotation::update() {
  const float yaw = target->euler_angles().y;
  // A target yaw of 90 gives a local z of -90; the local x and y angles are reset to zero every
  // frame.
  transform().set_local_rotation(eng::math::euler(0.0f, 0.0f, -yaw));
}

void WheelRotation::reflect(eng::Reflector<WheelRotation>& r) { r.field<&WheelRotation::target>("target"); }

void CarLights::start() {
  // Overwrites whatever the reflected `anim` field held, so the trigger plays the animation found
  // on the light itself.
  anim = lightToActivate->get_component<eng::Animation>();
  lightToActivate->set_active(false);
}

void CarLights::on_trigger_enter(eng::Collider&) {
  lightToActivate->set_active(true);
  anim->play();
}

void CarLights::reflect(eng::Reflector<CarLights>& r) {
  r.field<&CarLights::lightToActivate>("lightToActivate").field<&CarLights::anim>("anim");
}

void tyrebrust::start() { transform().set_rotation(eng::math::euler(1.791f, 179.191f, -5.095f)); }

void tyrebrust::reflect(eng::Reflector<tyrebrust>& r) { r.field<&tyrebrust::car>("car"); }

void elevator::start() { uppos->set_position(eng::Vec3(-12.0f, -12.28f, 8.0f)); }

void elevator::update() {
  // Scaling by the frame time keeps the speed independent of the frame rate: at 60 frames a second
  // a step is about 0.033 units.
  transform().set_position(eng::math::move_towards(transform().position(), uppos->position(), 2.0f * delta_time()));
}

void elevator::reflect(eng::Reflector<elevator>& r) {
  r.field<&elevator::uppos>("uppos").field<&elevator::downpos>("downpos");
}

}  // namespace game
