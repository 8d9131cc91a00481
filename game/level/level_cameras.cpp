/*
 * Moves cameras by changing their transforms each frame. `LevelStartCutscene` runs the one motion
 * chosen by `cutSceneType`, or leaves the movement to an `Animator`; `EventCamera` starts from an
 * optional pose and then circles its target while facing it. Target positions are read anew each
 * frame, so a moving target is followed, and the motions that use a target need one set.
 */
#include "game/level/level_cameras.hpp"

#include "game/tags.hpp"

namespace game {

std::vector<std::pair<const char*, CutSceneType>> describe_enum(CutSceneType) {
  return {{"none", CutSceneType::none},       {"lerpFwd", CutSceneType::lerpFwd},
          {"lerpBwd", CutSceneType::lerpBwd}, {"slerp", CutSceneType::slerp},
          {"rotateAround", CutSceneType::rotateAround}, {"Animated", CutSceneType::Animated}};
}

namespace {

// Spherical interpolation of two points taken as vectors from the origin:
// direction turns along the great circle, length goes linearly.
eng::Vec3 slerp_vectors(const eng::Vec3& a, const eng::Vec3& b, float t) {
  t = eng::math::clamp01(t);
  const float la = eng::math::length(a), lb = eng::math::length(b);
  // A vector of almost no length has no direction to turn, so the points are blended in a straight
  // line.
  if (la < eng::math::kEpsilon || lb < eng::math::kEpsilon) return eng::math::lerp(a, b, t);
  const eng::Vec3 da = a / la, db = b / lb;
  // Rounding can push the dot product just past 1, where `acos` gives no number.
  const float cosine = eng::math::clamp(eng::math::dot(da, db), -1.0f, 1.0f);
  const float angle = std::acos(cosine);
  eng::Vec3 dir;
  // Nearly parallel vectors have a cross product too short to give an axis, and a straight blend
  // is close enough.
  if (angle < 1e-4f) {
    dir = eng::math::normalized(eng::math::lerp(da, db, t));
  } else {
    // Opposite vectors have no single plane; any perpendicular serves.
    eng::Vec3 axis = eng::math::cross(da, db);
    if (eng::math::length(axis) < 1e-6f) {
      axis = eng::math::cross(da, eng::math::kUp);
      // Crossing with up fails as well when `da` is vertical; right is then perpendicular to it.
      if (eng::math::length(axis) < 1e-6f) axis = eng::math::cross(da, eng::math::kRight);
    }
    dir = eng::math::angle_axis(angle * t * eng::math::kRad2Deg, eng::math::normalized(axis)) * da;
  }
  // With lengths 2 and 4 at a right angle and `t` 0.5, the direction has turned 45 degrees and the
  // length is 3.
  return dir * (la + (lb - la) * t);
}
}  // namespace

void LevelStartCutscene::start() {
  if (UsePlayerTarget) {
    // A player found by tag replaces a `Target` set before; if none is found, that one stays.
    if (eng::GameObject* p = world().find_with_tag(player_tag())) Target = &p->transform();
  }
  if (cutSceneType == CutSceneType::Animated) eng::require<Animator>(game_object()).set_enabled(true);
}

void LevelStartCutscene::update() {
  const float dt = delta_time();
  // The share of the remaining way covered in this frame: `Speed` 5 with a frame of 0.02 seconds
  // gives 0.01, so an approach slows down as it gets closer.
  const float t = Speed * 0.1f * dt;
  eng::Transform& me = transform();
  switch (cutSceneType) {
    case CutSceneType::none:
    case CutSceneType::Animated:
      break;
    case CutSceneType::lerpFwd: {
      const eng::Vec3 target = Target->position();
      if (eng::math::distance(me.position(), target) > StopDistance) me.set_position(eng::math::lerp(me.position(), target, t));
      break;
    }
    case CutSceneType::lerpBwd: {
      eng::Transform* child = me.child(0);
      if (!child) break;  // nothing to drift towards
      // The child is carried along by the move, so the gap does not close and the drift goes on.
      me.set_position(eng::math::lerp(me.position(), child->position(), t));
      break;
    }
    case CutSceneType::slerp: {
      const eng::Vec3 target = Target->position();
      if (eng::math::distance(me.position(), target) > StopDistance) me.set_position(slerp_vectors(me.position(), target, t));
      break;
    }
    case CutSceneType::rotateAround:
      me.rotate_around(Target->position(), eng::math::kUp, Speed * 10.0f * dt);
      break;
  }
}

void LevelStartCutscene::reflect(eng::Reflector<LevelStartCutscene>& r) {
  using C = LevelStartCutscene;
  r.field<&C::cutSceneType>("cutSceneType")
      .field<&C::Target>("Target")
      .field<&C::Speed>("Speed")
      .field<&C::StopDistance>("StopDistance")
      .field<&C::UsePlayerTarget>("UsePlayerTarget")
      .field<&C::UseLookAt>("UseLookAt")
      .field<&C::IsSkipAble>("IsSkipAble")
      .field<&C::offset>("offset");
}

void EventCamera::start() {
  if (const eng::Transform* from = StartPoint.get())
    transform().set_position_and_rotation(from->position(), from->rotation());
}

void EventCamera::update() {
  const eng::Vec3 centre = Target->position() + Offset;
  eng::Transform& me = transform();
  // The step is per update: `RotateSpeed` 2 turns by 2 at time scale 1, and at 0 the camera stands
  // still.
  me.rotate_around(centre, eng::math::kUp, RotateSpeed * world().time().time_scale);
  // Aimed after the move, so the view is centred from the new position.
  me.look_at(centre);
}

void EventCamera::reflect(eng::Reflector<EventCamera>& r) {
  r.field<&EventCamera::StartPoint>("StartPoint")
      .field<&EventCamera::Target>("Target")
      .field<&EventCamera::Offset>("Offset")
      .field<&EventCamera::RotateSpeed>("RotateSpeed");
}

}  // namespace game
