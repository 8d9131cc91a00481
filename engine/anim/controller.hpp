// Animation assets: animator controllers, avatars and legacy clips, all scene
// data. The format is described in docs/ENGINE_SERVICES.md.
#pragma once

#include "engine/core/asset.hpp"
#include "engine/core/math.hpp"
#include "engine/reflect/reflect.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class AnimatorParameterType { Float = 1, Int = 3, Bool = 4, Trigger = 9 };
std::vector<std::pair<const char*, AnimatorParameterType>> describe_enum(AnimatorParameterType);

// How a transition condition tests its parameter: If / IfNot for bools and
// triggers, Greater / Less for floats and integers, Equals / NotEqual for integers.
enum class ConditionMode { If = 1, IfNot = 2, Greater = 3, Less = 4, Equals = 6, NotEqual = 7 };
std::vector<std::pair<const char*, ConditionMode>> describe_enum(ConditionMode);

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Float;
  float defaultFloat = 0.0f;
  int defaultInt = 0;
  bool defaultBool = false;
  static void reflect(RecordReflector<AnimatorParameter>& r);
};

struct TransitionCondition {
  std::string parameter;
  ConditionMode mode = ConditionMode::If;
  float threshold = 0.0f;
  static void reflect(RecordReflector<TransitionCondition>& r);
};

// An event at `time` seconds into a state's clip: calls the operation `op` on
// every behaviour of the animator's object that has it. An operation with an
// argument gets the one of its kind (bool and int: intArg, float: floatArg,
// string: stringArg).
struct ClipEvent {
  float time = 0.0f;
  std::string op;
  int intArg = 0;
  float floatArg = 0.0f;
  std::string stringArg;
  static void reflect(RecordReflector<ClipEvent>& r);
};

class AnimationClip;

// One motion of a blend: a clip placed at (x, y) in the space of the state's
// blend parameters (a 1-D blend uses x only).
struct BlendMotion {
  Ref<AnimationClip> clip;
  float x = 0.0f;
  float y = 0.0f;
  static void reflect(RecordReflector<BlendMotion>& r);
};

// A state plays its `clip`, or a blend of `motions` weighted by the float
// parameters `blendX` (and `blendY` for a 2-D blend). With a clip or motions
// the state's length is the clip's (the first motion's).
struct AnimatorStateData {
  std::string name;
  float length = 1.0f;  // seconds of the state's clip
  float speed = 1.0f;
  bool loop = false;
  std::vector<ClipEvent> events;
  Ref<AnimationClip> clip;
  std::vector<BlendMotion> motions;
  std::string blendX, blendY;
  static void reflect(RecordReflector<AnimatorStateData>& r);
};

// "from" names a state of the layer, or "Any" (or empty) for any state.
// "duration" is a fraction of the source state's length, or seconds with
// fixedDuration. A transition with hasExitTime waits until the source state's
// normalised time reaches exitTime; one without needs at least one condition.
struct AnimatorTransition {
  std::string from;
  std::string to;
  std::vector<TransitionCondition> conditions;
  float duration = 0.0f;
  bool fixedDuration = false;
  bool hasExitTime = false;
  float exitTime = 1.0f;
  float offset = 0.0f;  // normalised start time in the destination
  static void reflect(RecordReflector<AnimatorTransition>& r);
};

// A layer's motion replaces what the layers below it made, by its weight,
// on the transforms its clips move ("Override"), or adds to it ("Additive":
// keys are offsets from the pose below, which on the first layer is where
// the object stood when the animator first ran: a door's swing serves every
// door whatever way it faces).
enum class LayerBlending { Override = 0, Additive = 1 };
std::vector<std::pair<const char*, LayerBlending>> describe_enum(LayerBlending);

struct AnimatorLayerData {
  std::string name = "Base Layer";
  float weight = 1.0f;
  LayerBlending blending = LayerBlending::Override;
  std::string defaultState;  // empty: the first state
  std::vector<AnimatorStateData> states;
  std::vector<AnimatorTransition> transitions;
  static void reflect(RecordReflector<AnimatorLayerData>& r);
};

// Name hash used for parameter and state ids (32-bit FNV-1a).
constexpr int animator_hash(std::string_view s) {
  std::uint32_t h = 2166136261u;
  for (char c : s) {
    h ^= static_cast<std::uint8_t>(c);
    h *= 16777619u;
  }
  return static_cast<int>(h);
}

class AnimatorController final : public Asset {
 public:
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorLayerData> layers;
  static void reflect(RecordReflector<AnimatorController>& r);

  // The resolved form animators run on; built on first use. Faults (a
  // transition to a state that does not exist, a condition on an unknown
  // parameter...) are logged once as warnings naming the controller, and the
  // faulty item is left out.
  struct Compiled;
  const Compiled& compiled() const { return *compiled_shared(); }
  std::shared_ptr<const Compiled> compiled_shared() const;
  const Compiled* compiled_if_built() const { return compiled_.get(); }
  // Faults of the data, each "layers[0].transitions[2]: ..." (empty when sound).
  std::vector<std::string> check() const;
  // Call after changing the data in code once animators have used it.
  void invalidate() { compiled_.reset(); }

  AnimatorController();
  ~AnimatorController() override;

 private:
  mutable std::shared_ptr<const Compiled> compiled_;
};

// A character rig an animator drives; swapping the avatar swaps the model's rig.
class Avatar final : public Asset {
 public:
  bool isHuman = true;
  std::string rig;  // the model the rig belongs to (for the window front end)
  static void reflect(RecordReflector<Avatar>& r) {
    r.field<&Avatar::isHuman>("isHuman").field<&Avatar::rig>("rig");
  }
};

enum class WrapMode { Once = 1, Loop = 2, PingPong = 4, ClampForever = 8 };
std::vector<std::pair<const char*, WrapMode>> describe_enum(WrapMode);

// A key of a curve: at `t` seconds the value `v` (a position, Euler degrees
// or a scale; a float property uses v[0]).
struct Keyframe {
  float t = 0.0f;
  Vec3 v{0.0f, 0.0f, 0.0f};
  static void reflect(RecordReflector<Keyframe>& r);
};

// A keyed curve on one transform below the animated object: `path` names it
// ("" the object itself, "Hips/LegL" a path, "LegL" the first object of that
// name below), `property` is "position", "rotation" (local Euler degrees) or
// "scale". Values between keys are interpolated (rotations along the
// shortest arc); before the first key and after the last the end keys hold.
struct AnimationCurve {
  std::string path;
  std::string property = "rotation";
  std::vector<Keyframe> keys;
  static void reflect(RecordReflector<AnimationCurve>& r);
};

enum class CurveProperty { Position = 0, Rotation = 1, Scale = 2 };

// A clip: its length, how the legacy player wraps it, and its curves.
class AnimationClip final : public Asset {
 public:
  float length = 1.0f;  // seconds
  WrapMode wrapMode = WrapMode::Once;
  std::vector<AnimationCurve> curves;
  static void reflect(RecordReflector<AnimationClip>& r);

  // The resolved curves (rotations as quaternions); built on first use, the
  // faults logged once naming the clip and the place, the faulty curve left out.
  struct Sampled {
    struct Key {
      float t;
      Vec4 v;  // xyz, or a quaternion's xyzw
      bool near_next = false;  // a rotation within 45 degrees of the next key's
    };
    struct Curve {
      std::string path;
      CurveProperty property;
      std::vector<Key> keys;  // by time
    };
    std::vector<Curve> curves;
    std::vector<std::string> faults;
  };
  const Sampled& sampled() const;
  std::shared_ptr<const Sampled> sampled_shared() const;
  std::vector<std::string> check() const;
  void invalidate() { sampled_.reset(); }

 private:
  mutable std::shared_ptr<const Sampled> sampled_;
};

// The value of a sampled curve at `t` seconds.
Vec4 sample_curve(const AnimationClip::Sampled::Curve& curve, float t);

}  // namespace eng
