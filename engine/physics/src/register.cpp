// Designer fields of the physics components.
#include "engine/physics/physics.hpp"

namespace eng {

// Ties the names designers' data uses to the members of the physics components, then puts those
// classes in the global registry. Each reflect function passes its reflector pairs of a member
// pointer and a string, and the two spellings can differ, as with is_trigger and "isTrigger". The
// box, sphere, capsule and mesh functions bind just their own shape's members, while the fields
// common to colliders are bound once, on Collider. Renaming a member therefore leaves its string
// alone, whereas changing a string changes the name the reflector sees.
void Collider::reflect(Reflector<Collider>& r) {
  r.field<&Collider::is_trigger>("isTrigger")
      .field<&Collider::center>("center")
      .field<&Collider::friction>("friction")
      .field<&Collider::bounciness>("bounciness");
}

void BoxCollider::reflect(Reflector<BoxCollider>& r) { r.field<&BoxCollider::size>("size"); }

void SphereCollider::reflect(Reflector<SphereCollider>& r) { r.field<&SphereCollider::radius>("radius"); }

void CapsuleCollider::reflect(Reflector<CapsuleCollider>& r) {
  r.field<&CapsuleCollider::radius>("radius")
      .field<&CapsuleCollider::height>("height")
      .field<&CapsuleCollider::direction>("direction");
}

void MeshCollider::reflect(Reflector<MeshCollider>& r) {
  r.field<&MeshCollider::source>("source")
      .field<&MeshCollider::vertices>("vertices")
      .field<&MeshCollider::indices>("indices")
      .field<&MeshCollider::size>("size");
}

void Rigidbody::reflect(Reflector<Rigidbody>& r) {
  r.field<&Rigidbody::mass>("mass")
      .field<&Rigidbody::drag>("drag")
      .field<&Rigidbody::angular_drag>("angularDrag")
      .field<&Rigidbody::use_gravity>("useGravity")
      .field<&Rigidbody::is_kinematic>("isKinematic")
      .field<&Rigidbody::constraints>("constraints");
}

void CharacterController::reflect(Reflector<CharacterController>& r) {
  r.field<&CharacterController::height>("height")
      .field<&CharacterController::radius>("radius")
      .field<&CharacterController::slope_limit>("slopeLimit")
      .field<&CharacterController::step_offset>("stepOffset")
      .field<&CharacterController::skin_width>("skinWidth")
      .field<&CharacterController::min_move_distance>("minMoveDistance");
}

// Writing a reflect function does not register its class; the add call here does, so a new
// component needs both.
void register_physics_classes() {
  Registry& r = Registry::global();
  r.add<Collider>();
  r.add<BoxCollider>();
  r.add<SphereCollider>();
  r.add<CapsuleCollider>();
  r.add<MeshCollider>();
  r.add<Rigidbody>();
  r.add<CharacterController>();
}

}  // namespace eng
