// Saved progress: the level progress operations of levelmanager, and the
// objective list's look-ups.
#include "engine/scene/scene_manager.hpp"
#include "game/frontend/progress.hpp"
#include "game/level/objectives.hpp"
#include "game/registry.hpp"
#include "tests/level/level_fixture.hpp"

namespace {

using game::levelmanager;

// Installs an engine on the fixture's world whose scene list holds one entry, a stub under the
// name "characterselection", so setLevel has a real destination to load without the shipped
// scenes. Tests arrange and inspect saved keys through store().
class ProgressTest : public test::WorldFixture {
 protected:
  ProgressTest() {
    game::register_all_classes();
    eng::EngineSetup setup;
    setup.launcher = std::make_unique<test::RecordingLauncher>();
    // The list is optional in the setup, so it has to be created before an entry can be added.
    setup.scene_list.emplace();
    setup.scene_list->add("characterselection", test::test_scene_dir() / "stub.scene.json");
    scenes = eng::install_engine(world, std::move(setup)).scenes;
  }
  eng::PlayerPrefs& store() { return prefs.prefs(); }
  eng::SceneManager* scenes = nullptr;
};

TEST_F(ProgressTest, GetLevelReadsTheSelectedLevelAndAMissingKeyIsNotRepaired) {
  // Only "openlevel" is set here, so the 0 below shows that GetLevel reads "key" and does not fall
  // back to the highest unlocked level.
  store().set_int("openlevel", 3);
  EXPECT_EQ(levelmanager::GetLevel(), 0);
  EXPECT_FALSE(store().has_key("key"));
  store().set_int("key", 2);
  EXPECT_EQ(levelmanager::GetLevel(), 2);
}

TEST_F(ProgressTest, UpdateLevelOnlyEverRaisesTheHighestUnlockedLevel) {
  struct Case {
    int stored;  // -1: key absent
    int asked;
    int expected;
  };
  const Case cases[] = {
      {4, 5, 5},    // winning level 4 unlocks 5
      {5, 5, 5},    // equal: unchanged
      {7, 5, 7},    // replaying an earlier level never lowers it
      {-1, 2, 2},   // absent reads 0
      {3, 100, 100},  // no upper bound
  };
  for (const Case& c : cases) {
    // Each case starts from an empty store; otherwise the previous level would remain for the
    // absent case, and the size check below would count old keys.
    store().delete_all();
    if (c.stored >= 0) store().set_int("openlevel", c.stored);
    levelmanager::UpdateLevel(c.asked);
    EXPECT_EQ(store().get_int("openlevel"), c.expected) << "stored " << c.stored << ", asked " << c.asked;
    // With nothing to raise, as in stored 7 and asked 5, "openlevel" must still be the sole entry:
    // the call may not add another key.
    if (c.stored >= c.asked) {
      EXPECT_EQ(store().size(), 1u);
    }
  }
}

TEST_F(ProgressTest, SetLevelOnALockedLevelChangesNothingAndLoadsNothing) {
  store().set_int("openlevel", 3);
  store().set_int("key", 2);
  levelmanager::setLevel(world, 4);
  EXPECT_EQ(store().get_int("key"), 2);
  // Checked before the frame runs, to catch a load already requested; the name check after the
  // frame catches one that completes during it.
  EXPECT_FALSE(scenes->busy());
  frames(1);
  EXPECT_EQ(world.active_scene().name, "");
}

TEST_F(ProgressTest, SetLevelOnAnUnlockedLevelSelectsItAndGoesToCharacterSelection) {
  store().set_int("openlevel", 3);
  store().set_int("key", 1);
  levelmanager::setLevel(world, 3);
  EXPECT_EQ(store().get_int("key"), 3);
  // The selection is saved at once, but the scene change is looked for only after a frame has run.
  frames(1);
  EXPECT_EQ(world.active_scene().name, "characterselection");
}

class ObjectiveListTest : public test::WorldFixture {
 protected:
  ObjectiveListTest() {
    om = make_with<game::ObjectiveManager>("objectives");
    // Fields run name, description, time, status. Each gap is deliberate: record 1 lacks a name,
    // record 2 lacks a description and has zero time.
    om->objectives = {{"A", "Go to A", 10.0f, false}, {"", "Nameless", 5.0f, false}, {"C", "", 0.0f, true}};
  }
  game::ObjectiveManager* om = nullptr;
};

TEST_F(ObjectiveListTest, LookUpsFallBackToEmptyOrZeroWithOneLogLine) {
  struct Case {
    int index;
    std::string name, description;
    float time;
    // An empty or zero field logs like a bad index: index 2 finds "C" but logs for its description
    // and its time, giving 2.
    int not_found;  // log lines expected from the three look-ups
  };
  const Case cases[] = {
      {0, "A", "Go to A", 10.0f, 0},
      {1, "", "Nameless", 5.0f, 1},  // no name
      {2, "C", "", 0.0f, 2},         // no description, no time
      {3, "", "", 0.0f, 3},          // past the end
      {-1, "", "", 0.0f, 3},         // before the start
  };
  for (const Case& c : cases) {
    // Counts are per row, so lines from earlier rows must go first.
    log.clear();
    EXPECT_EQ(om->getObjectiveName(c.index), c.name) << c.index;
    EXPECT_EQ(om->getObjectiveDescription(c.index), c.description) << c.index;
    EXPECT_EQ(om->getObjectiveTime(c.index), c.time) << c.index;
    EXPECT_EQ(log.count_containing("No Objective Found"), static_cast<std::size_t>(c.not_found)) << c.index;
  }
  EXPECT_EQ(om->getObjectivesCount(), 3);
}

TEST_F(ObjectiveListTest, SetObjectiveOverwritesOneRecordAndKeepsItsStatus) {
  // Record 2 is the one whose status starts true, so a reset to false would show.
  om->setObjective(2, "Z", "Go to Z", 30.0f);
  EXPECT_EQ(om->objectives[2].ObjectiveName, "Z");
  EXPECT_EQ(om->objectives[2].ObjectiveDescription, "Go to Z");
  EXPECT_EQ(om->objectives[2].ObjectiveTime, 30.0f);
  EXPECT_TRUE(om->objectives[2].ObjectiveStatus);
  // Outside the list nothing is written (and nothing else changes).
  om->setObjective(3, "X", "X", 1.0f);
  // Index 3 equals the count, so this also rules out appending.
  EXPECT_EQ(om->getObjectivesCount(), 3);
  EXPECT_TRUE(log.contains("No Objective Found"));
}

}  // namespace
