/*
 * Answers lookups into a level's ordered objective list by index and overwrites single records in
 * it. The getters and the setter all go through the has() range check first, so an index of -1 or
 * one equal to the list's size never reaches the vector. A failed call logs and carries on rather
 * than throwing, so the caller sees only an empty result.
 */
#include "game/level/objectives.hpp"

namespace game {

// The parameter is unnamed because its value is not used; its type alone picks this overload.
std::vector<std::pair<const char*, PlayerState>> describe_enum(PlayerState) {
  return {{"onFoot", PlayerState::onFoot}, {"onRide", PlayerState::onRide}};
}

void Objectives::reflect(eng::RecordReflector<Objectives>& r) {
  r.field<&Objectives::ObjectiveName>("ObjectiveName")
      .field<&Objectives::ObjectiveDescription>("ObjectiveDescription")
      .field<&Objectives::ObjectiveTime>("ObjectiveTime")
      .field<&Objectives::ObjectiveStatus>("ObjectiveStatus");
}

namespace {
void not_found() { eng::Log::info("No Objective Found"); }
}  // namespace

std::string ObjectiveManager::getObjectiveName(int ObjectiveValue) const {
  // has() must stay on the left: && stops there for a bad index, before the element is read.
  if (has(ObjectiveValue) && !objectives[ObjectiveValue].ObjectiveName.empty())
    return objectives[ObjectiveValue].ObjectiveName;
  not_found();
  return {};
}

std::string ObjectiveManager::getObjectiveDescription(int ObjectiveValue) const {
  if (has(ObjectiveValue) && !objectives[ObjectiveValue].ObjectiveDescription.empty())
    return objectives[ObjectiveValue].ObjectiveDescription;
  not_found();
  return {};
}

float ObjectiveManager::getObjectiveTime(int ObjectiveValue) const {
  if (has(ObjectiveValue) && objectives[ObjectiveValue].ObjectiveTime > 0.0f)
    return objectives[ObjectiveValue].ObjectiveTime;
  not_found();
  return 0.0f;
}

void ObjectiveManager::setObjective(int ObjectiveValue, std::string Name, std::string Descrition, float time) {
  if (!has(ObjectiveValue)) {
    // Writing past the list would corrupt memory; say so and keep the list.
    not_found();
    return;
  }
  Objectives& o = objectives[ObjectiveValue];
  o.ObjectiveName = std::move(Name);
  o.ObjectiveDescription = std::move(Descrition);
  o.ObjectiveTime = time;
}

void ObjectiveManager::reflect(eng::Reflector<ObjectiveManager>& r) {
  r.field<&ObjectiveManager::objectives>("objectives");
}

}  // namespace game
