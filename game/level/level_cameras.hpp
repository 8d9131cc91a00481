// The level's camera shots: the intro camera and the camera that circles
// the scene when the level is won.
#pragma once

#include "game/level/engine_links.hpp"

#include <utility>
#include <vector>

namespace game {

enum class CutSceneType : int { none = 0, lerpFwd = 1, lerpBwd = 2, slerp = 3, rotateAround = 4, Animated = 5 };
std::vector<std::pair<const char*, CutSceneType>> describe_enum(CutSceneType);

// The intro camera; moves by its type every frame while its object is active.
class LevelStartCutscene : public eng::Behaviour {
 public:
  CutSceneType cutSceneType = CutSceneType::none;
  eng::Ref<eng::Transform> Target;
  float Speed = 1.0f;
  float StopDistance = 0.0f;
  bool UsePlayerTarget = false;
  bool UseLookAt = false;
  bool IsSkipAble = false;
  eng::Vec3 offset{0.0f};

  void start() override;
  void update() override;
  static void reflect(eng::Reflector<LevelStartCutscene>& r);
};

// Circles `Target` (plus `Offset`) by a fixed angle per frame, looking at it.
class EventCamera : public eng::Behaviour {
 public:
  eng::Ref<eng::Transform> StartPoint;
  eng::Ref<eng::Transform> Target;
  eng::Vec3 Offset{0.0f};
  float RotateSpeed = 0.0f;  // degrees per frame at time scale 1

  void start() override;
  void update() override;
  static void reflect(eng::Reflector<EventCamera>& r);
};

}  // namespace game
