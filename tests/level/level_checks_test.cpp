// The level-logic checks that `mission check` runs (game/level/level_checks):
// each mistake on a small scene under tests/level/data, and the shipped
// scenes sound.
#include "engine/scene/check.hpp"
#include "game/level/level_checks.hpp"
#include "game/registry.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Paths are built from the source tree, so the tests find their scenes whatever folder they are
// run from.
const std::filesystem::path kSource = MISSION_SOURCE_DIR;

// The checks run through the general scene check, so a test sees the level faults together with
// any others that a scene has.
class LevelChecksTest : public ::testing::Test {
 protected:
  LevelChecksTest() {
    // The fixture is built anew for each test, so both registrations run several times in one
    // process and have to tolerate being repeated.
    game::register_all_classes();
    game::register_level_checks();
  }
  // The faults of one fixture, one per line, without the fixtures' folder.
  static std::string faults_of(const std::string& file) {
    const std::filesystem::path data = kSource / "tests" / "level" / "data";
    // The scene is read from its file, which is what gives the faults their line and column.
    eng::CheckResult r = eng::check_scene_paths({data / file});
    std::string out;
    // Faults keep the order of the report, so the expected texts below depend on that order as
    // well as on the wording.
    for (const eng::SceneFault& f : r.report.faults) {
      std::string line = f.to_string();
      // A fault starts with the full path of its file. Cutting the folder leaves
      // "no_marker.scene.json:7:3: ...", the same on every machine, and keeps subfolders such as
      // "included/". Text without this prefix is left as it is.
      const std::string folder = data.string() + "/";
      if (line.rfind(folder, 0) == 0) line.erase(0, folder.size());
      out += line + "\n";
    }
    return out;
  }
};

// Shared by the cases in which the one report of "Fetch" is lost, whatever the cause. "Fetch" is
// objectives[1] because the list Meet, Fetch, Deliver counts from 0. File and position are left
// out, since each case puts its own in front.
const std::string kUnreportedFetch =
    "objects[0].components[1].fields.objectives[1].ObjectiveName (object 1 \"LevelManager\"): nothing in the level "
    "reports objective \"Fetch\" (a checkpoint, a door, a bound call): the level cannot get past it (only the last "
    "objective may be left to an activity that ends the level)\n";

// The whole text is compared, so a scene has to give exactly the listed faults: a missing one, an
// extra one or a changed word fails. Lines and columns are part of it, so editing a scene file can
// move the expected positions.
TEST_F(LevelChecksTest, EachMistakeIsFoundAtItsPlace) {
  struct Case {
    const char* file;
    // Empty for a scene that must pass. Otherwise there is one line for each fault, ending in a
    // line break as faults_of writes it.
    std::string faults;
  };
  const Case cases[] = {
      {"sound.scene.json", ""},
      // Names reported to the level manager: checkpoints, doors, bound calls.
      {"misspelt_objective.scene.json",
       "misspelt_objective.scene.json:7:264: objects[5].components[1].fields.ObjectiveName (object 13 \"Bench\"): "
       "reports objective \"Fecth\", which is not in the objective list of the level (Meet, Fetch, Deliver); did you "
       "mean \"Fetch\"?\n"
       "misspelt_objective.scene.json:2:272: " + kUnreportedFetch},
      {"bound_call_misspelt.scene.json",
       "bound_call_misspelt.scene.json:11:187: objects[9].components[1].fields.onClick[0].arg (object 20 "
       "\"FetchButton\"): reports objective \"Fetchh\", which is not in the objective list of the level (Meet, Fetch, "
       "Deliver); did you mean \"Fetch\"?\n"
       "bound_call_misspelt.scene.json:2:272: " + kUnreportedFetch},
      {"unreported_objective.scene.json", "unreported_objective.scene.json:2:272: " + kUnreportedFetch},
      {"reported_by_a_door.scene.json", ""},  // a field marked as naming an objective
      {"out_of_order.scene.json",
       "out_of_order.scene.json:7:264: objects[5].components[1].fields.ObjectiveName (object 13 \"Bench\"): reports "
       "\"Meet\" after 'Talk' reports \"Fetch\", which is not before it in the objective list: only the current "
       "objective counts, so one of the two reports is lost\n"},
      {"no_objective_manager.scene.json",
       "no_objective_manager.scene.json:2:111: objects[0].components[0].fields.objectiveManager (object 1 "
       "\"LevelManager\"): a level manager needs its ObjectiveManager: the level cannot start\n"},
      // The chain: its members, their markers, what is on.
      {"no_marker.scene.json",
       "no_marker.scene.json:7:3: objects[5] (object 13 \"Bench\"): an ObjectiveTask checkpoint without its marker "
       "(child 0): its action stops there and the chain never goes on\n"
       "no_marker.scene.json:2:272: " + kUnreportedFetch},
      {"not_a_checkpoint_in_chain.scene.json",
       "not_a_checkpoint_in_chain.scene.json:9:3: objects[7] (object 17 \"Signpost\"): sits in the checkpoint chain "
       "under 'Checkpoints' but is not a checkpoint: 'Bench' hands over to it and the chain stops there\n"},
      {"checkpoint_under_checkpoint.scene.json",
       "checkpoint_under_checkpoint.scene.json:9:3: objects[7] (object 15 \"Rack\"): a checkpoint under the checkpoint "
       "'Bench', not in a chain: the checkpoints of a chain are siblings, and child 0 of a checkpoint is its marker\n"},
      {"chain_off.scene.json",
       "chain_off.scene.json:4:3: objects[2] (object 10 \"Checkpoints\"): is off and nothing switches it on: the "
       "checkpoint chain under 'Checkpoints' can never fire\n"},
      {"first_checkpoint_off.scene.json",
       "first_checkpoint_off.scene.json:5:3: objects[3] (object 11 \"Talk\"): the first checkpoint of its chain is "
       "off, and nothing switches it on: no checkpoint of the chain can fire\n"},
      {"later_checkpoint_on.scene.json",
       "later_checkpoint_on.scene.json:9:3: objects[7] (object 15 \"Rack\"): is on at the start but is not the first "
       "checkpoint of its chain: it can fire out of turn (only the first one is on; each hands over to the next)\n"},
      // Steps that cannot be reached.
      {"no_trigger_collider.scene.json",
       "no_trigger_collider.scene.json:5:3: objects[3] (object 11 \"Talk\"): a checkpoint without a trigger collider "
       "(isTrigger) on its object: nothing can fire it\n"},
      {"vehicle_checkpoint_without_vehicle.scene.json",
       "vehicle_checkpoint_without_vehicle.scene.json:9:284: objects[7].components[1].fields.trigger (object 15 "
       "\"Rack\"): fires for the player's vehicle (trigger Vehicle), and nothing in the level is tagged "
       "\"PlayerVehicle\": nothing can fire it\n"},
      {"vehicle_pick_up.scene.json",
       "vehicle_pick_up.scene.json:8:228: objects[6].components[1].fields.objectiveTaskType (object 13 \"Bench\"): "
       "fired by the vehicle, a PickORPlace or OnlyAnimation checkpoint only removes its marker: it reports nothing "
       "and the chain stays there\n"
       "vehicle_pick_up.scene.json:2:272: " + kUnreportedFetch},
      {"checkpoint_after_the_win.scene.json",
       "checkpoint_after_the_win.scene.json:11:3: objects[9] (object 18 \"Extra\"): comes after 'Rack', which reports "
       "the last objective \"Deliver\" and wins the level: the chain cannot go on past it\n"},
      // The description panel closes before its text is typed out.
      {"short_description.scene.json",
       "short_description.scene.json:2:209: objects[0].components[0].fields.LDTime (object 1 \"LevelManager\"): the "
       "description panel closes after 3 s, before its text is typed out (4.05 s: 1.5 s, then 0.05 s a character for "
       "51 characters); LDTime needs at least 5\n"},
      // Each level of a scene reports to its own list.
      {"two_levels.scene.json",
       "two_levels.scene.json:14:241: objects[12].components[1].fields.ObjectiveName (object 211 \"Door\"): reports "
       "objective \"Leave\", which is not in the objective list of 'LevelB' (Arrive)\n"},
      // The same with each level in a file of its own: the faults name the
      // included file, its lines and its own ids.
      {"included/main.scene.json",
       "included/levels/level-b.scene.json:5:240: objects[3].components[1].fields.ObjectiveName (object 11 \"Step1\"): "
       "reports objective \"Arive\", which is not in the objective list of 'LevelB' (Arrive, Park); did you mean "
       "\"Arrive\"?\n"
       "included/levels/level-b.scene.json:3:205: objects[1].components[1].fields.objectives[0].ObjectiveName (object 2 "
       "\"LevelManager\"): nothing in 'LevelB' reports objective \"Arrive\" (a checkpoint, a door, a bound call): the "
       "level cannot get past it (only the last objective may be left to an activity that ends the level)\n"},
  };
  // EXPECT and not ASSERT, so one failing scene does not hide the results of those after it; the
  // file name tells them apart.
  for (const Case& c : cases) EXPECT_EQ(faults_of(c.file), c.faults) << c.file;
}

TEST_F(LevelChecksTest, TheShippedScenesAreSound) {
  // Takes the folder and not a list of files, so a scene added there is checked without a change
  // to this test.
  eng::CheckResult r = eng::check_scene_paths({kSource / "scenes"});
  EXPECT_EQ(r.report.to_string(), "");
  // Guards against an empty pass: a wrong or empty folder would also report no faults. A lower
  // bound lets scenes be added freely.
  EXPECT_GT(r.files, 10u);
}

TEST_F(LevelChecksTest, AFieldMarkedAsNamingAnObjectiveIsWhatAClassReports) {
  const eng::ClassInfo* door = eng::Registry::global().find("lockeddoor");
  // Stops here if the class is not registered, because the next lines go through the pointer.
  ASSERT_TRUE(door);
  // A field without a mark has a null here, which has to be ruled out before the text is compared.
  ASSERT_TRUE(door->field("ObjectiveName")->names);
  // This mark is how the checks know that a door's field reports an objective. Without it, the
  // door in reported_by_a_door.scene.json would not count and its objective would be listed as
  // unreported. STREQ compares the characters, not the addresses.
  EXPECT_STREQ(door->field("ObjectiveName")->names, "objective");
}

}  // namespace
