// The objective list of a level and the player's state.
#pragma once

#include "engine/core/world.hpp"
#include "engine/reflect/reflect.hpp"

#include <string>
#include <utility>
#include <vector>

namespace game {

// How the player moves through the level now: on foot or riding a vehicle.
enum class PlayerState : int { onFoot = 0, onRide = 1 };
std::vector<std::pair<const char*, PlayerState>> describe_enum(PlayerState);

// One objective: its key name, the text shown for it, its time limit.
struct Objectives {
  std::string ObjectiveName;         // a checkpoint completes it by passing this exact name
  std::string ObjectiveDescription;  // shown in the HUD's objective list
  float ObjectiveTime = 0.0f;        // seconds
  bool ObjectiveStatus = false;      // designer flag; the level flow does not read it
  static void reflect(eng::RecordReflector<Objectives>& r);
};

// The level's objectives, in the order they are to be done.
class ObjectiveManager : public eng::Behaviour {
 public:
  std::vector<Objectives> objectives;

  // Name, description and time of objective `ObjectiveValue` (from 0). An
  // index outside the list, an empty name or description, or a time of 0 or
  // less logs "No Objective Found" and gives "" or 0.
  std::string getObjectiveName(int ObjectiveValue) const;
  std::string getObjectiveDescription(int ObjectiveValue) const;
  float getObjectiveTime(int ObjectiveValue) const;
  // Overwrites name, description and time of one record (status untouched).
  void setObjective(int ObjectiveValue, std::string Name, std::string Descrition, float time);
  int getObjectivesCount() const { return static_cast<int>(objectives.size()); }

  static void reflect(eng::Reflector<ObjectiveManager>& r);

 private:
  bool has(int index) const { return index >= 0 && index < getObjectivesCount(); }
};

}  // namespace game
