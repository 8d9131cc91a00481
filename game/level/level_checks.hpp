// The level-logic checks that `mission check` runs over every scene that
// holds a level manager (docs/LEVELS.md, "What the check catches"): the
// objective names that the level's checkpoints, doors and bound calls report,
// the objectives nothing reports, and checkpoint chains that cannot go on.
#pragma once

#include "engine/core/component.hpp"

#include <string>
#include <vector>

namespace eng {
struct ClassInfo;
class BuiltScene;
}  // namespace eng

namespace game {

// One objective name that a component reports to LevelManager::TaskCompleted,
// and the field (path under the component's fields) that holds it.
struct ObjectiveReport {
  std::string name;
  std::string field;
};

// What a component of one class reports. By default, the values of its string
// fields marked `.names("objective")` in its reflect() (empty ones left out);
// a class whose report depends on its other fields registers its own.
using ObjectiveReports = std::vector<ObjectiveReport> (*)(const eng::Component& component);
void set_objective_reports(const eng::ClassInfo& cls, ObjectiveReports reports);
std::vector<ObjectiveReport> objective_reports_of(const eng::Component& component);

// The level checks over one built scene (the scene check added below).
void check_levels(eng::BuiltScene& scene);

// Adds check_levels to the scene checks (once; calling again changes nothing).
void register_level_checks();

}  // namespace game
