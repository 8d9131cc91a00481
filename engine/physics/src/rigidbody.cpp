// Rigid bodies: velocities, forces and sleeping on top of the service's records.
#include "engine/physics/src/internal.hpp"

namespace eng {

using namespace physics_detail;

// Drives a Bullet body through the record the physics service keeps for it, and stands in for that
// body while there is no record. Without one, velocities live in the pending members and position
// and rotation come from the transform. Velocity, force and torque calls first settle the
// component's settings into the record, then return early if the body is kinematic.
std::vector<std::pair<const char*, ForceMode>> describe_enum(ForceMode) {
  return {{"Force", ForceMode::Force},
          {"Acceleration", ForceMode::Acceleration},
          {"Impulse", ForceMode::Impulse},
          {"VelocityChange", ForceMode::VelocityChange}};
}

Rigidbody::~Rigidbody() = default;

void Rigidbody::on_enable() {
  if (PhysicsWorld* pw = world().service<PhysicsWorld>()) pw->impl_->add_body(*this);
}

void Rigidbody::on_disable() {
  // A component that never got a record has nothing to remove.
  if (physics_ && rec_) physics_->impl_->remove_body(*this);
}

Vec3 Rigidbody::velocity() const { return rec_ ? to_vec(rec_->body->getLinearVelocity()) : pending_velocity_; }

void Rigidbody::set_velocity(const Vec3& v) {
  settle();
  if (!rec_) {
    pending_velocity_ = v;
    return;
  }
  if (rec_->kinematic) return;
  // The factor scales each axis: with (1, 0, 1), a velocity of (2, 5, 3) becomes (2, 0, 3).
  rec_->body->setLinearVelocity(bt(v) * rec_->body->getLinearFactor());
  // Bullet does not move a sleeping body, so a real velocity must wake it; a zero one lets it
  // sleep on.
  if (v != Vec3(0.0f)) rec_->body->activate(true);
}

Vec3 Rigidbody::angular_velocity() const {
  return rec_ ? to_vec(rec_->body->getAngularVelocity()) : pending_angular_;
}

void Rigidbody::set_angular_velocity(const Vec3& w) {
  settle();
  if (!rec_) {
    pending_angular_ = w;
    return;
  }
  if (rec_->kinematic) return;
  rec_->body->setAngularVelocity(bt(w) * rec_->body->getAngularFactor());
  if (w != Vec3(0.0f)) rec_->body->activate(true);
}

Vec3 Rigidbody::position() const {
  return rec_ ? to_vec(rec_->body->getWorldTransform().getOrigin()) : transform().position();
}

Quat Rigidbody::rotation() const {
  return rec_ ? to_quat(rec_->body->getWorldTransform().getRotation()) : transform().rotation();
}

void Rigidbody::add_force(const Vec3& force, ForceMode mode) {
  settle();
  if (!rec_) {
    // A mass of zero or less counts as 1 here. An impulse of 10 on mass 2 adds 5 to the pending
    // velocity; Force and Acceleration are dropped, having no step to act over.
    float m = mass > 0.0f ? mass : 1.0f;
    if (mode == ForceMode::Impulse) pending_velocity_ += force / m;
    if (mode == ForceMode::VelocityChange) pending_velocity_ += force;
    return;
  }
  if (rec_->kinematic) return;
  btRigidBody& b = *rec_->body;
  b.activate(true);
  btVector3 f = bt(force);
  switch (mode) {
    case ForceMode::Force: b.applyCentralForce(f); break;
    // Bullet multiplies by the inverse mass again when it steps, so mass 2 (inverse 0.5) turns an
    // acceleration of 3 into a force of 6.
    case ForceMode::Acceleration: b.applyCentralForce(f / b.getInvMass()); break;
    case ForceMode::Impulse: b.applyCentralImpulse(f); break;
    case ForceMode::VelocityChange: b.setLinearVelocity(b.getLinearVelocity() + f * b.getLinearFactor()); break;
  }
}

void Rigidbody::add_relative_force(const Vec3& force, ForceMode mode) { add_force(rotation() * force, mode); }

void Rigidbody::add_torque(const Vec3& torque, ForceMode mode) {
  settle();
  if (!rec_) {
    if (mode == ForceMode::VelocityChange) pending_angular_ += torque;
    return;
  }
  if (rec_->kinematic) return;
  btRigidBody& b = *rec_->body;
  b.activate(true);
  btVector3 t = bt(torque);
  switch (mode) {
    case ForceMode::Force: b.applyTorque(t); break;
    case ForceMode::Acceleration: {
      // Torque that gives this angular acceleration: I * a (world inertia).
      btMatrix3x3 inv = b.getInvInertiaTensorWorld();
      // A singular matrix has no inverse, so in that case no torque is applied.
      if (inv.determinant() != 0) b.applyTorque(inv.inverse() * t);
      break;
    }
    case ForceMode::Impulse: b.applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange: b.setAngularVelocity(b.getAngularVelocity() + t * b.getAngularFactor()); break;
  }
}

void Rigidbody::add_relative_torque(const Vec3& torque, ForceMode mode) { add_torque(rotation() * torque, mode); }

void Rigidbody::move_position(const Vec3& p) {
  // Writes the transform, not the Bullet body, which position() reads once there is a record.
  transform().set_position(p);
  wake_up();
}

void Rigidbody::move_rotation(const Quat& q) {
  transform().set_rotation(q);
  wake_up();
}

bool Rigidbody::is_sleeping() const { return rec_ && !rec_->kinematic && !rec_->body->isActive(); }

void Rigidbody::sleep() {
  if (!rec_ || rec_->kinematic) return;
  // Cleared first, so a later wake-up does not resume the old motion.
  rec_->body->setLinearVelocity(btVector3(0, 0, 0));
  rec_->body->setAngularVelocity(btVector3(0, 0, 0));
  rec_->body->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::wake_up() {
  if (rec_ && !rec_->kinematic) rec_->body->activate(true);
}

void Rigidbody::settle() {
  if (rec_ && physics_) physics_->impl_->apply_body_settings(*rec_, false);
}

}  // namespace eng
