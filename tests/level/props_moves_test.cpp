// The animals, props and machines of the shipped levels move when the game
// drives their animators: each row plays a state (or sets the parameter the
// game sets) on the real level's object and watches the part its clips key.
// And every scene's clips find the transforms they key, or the check says
// where they do not.
#include "engine/anim/animation.hpp"
#include "engine/anim/animator.hpp"
#include "engine/anim/curve_targets.hpp"
#include "engine/scene/check.hpp"
#include "tests/support/level_scene.hpp"

#include <fmt/format.h>

#include <cmath>
#include <fstream>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

enum class Drive { Nothing, Trigger, Bool, Int, Play, Enable, Activate, Legacy };

struct Move {
  int level;
  const char* object;
  Drive drive;
  const char* name;   // the trigger, bool, integer or state; unused otherwise
  const char* part;   // the transform the clips move ("" the object itself)
  bool holds = false;  // it stays where the move took it (a door stays open, the cannon on its heading)
};

const Move kMoves[] = {
    // Level 1: the gym's lights switch on and swing; the park keeper's broom sweeps.
    {1, "GymLights", Drive::Enable, "", "LampAGlow"},
    {1, "GymLights", Drive::Enable, "", "LampC"},
    {1, "KeeperBroom", Drive::Nothing, "", ""},
    {1, "BagInHand", Drive::Activate, "", ""},  // what the player carries rocks in the hands
    // Level 2: the headlights flash as they come on (a legacy clip); the car door opens for the player, the garage door rolls up, the school gates open.
    {2, "Headlights", Drive::Legacy, "", ""},
    {2, "CarDoor", Drive::Trigger, "carin", "", true},
    {2, "GarageDoor", Drive::Int, "door", "", true},
    {2, "SchoolGateLeft", Drive::Trigger, "khulja", "", true},
    {2, "SchoolGateRight", Drive::Trigger, "khulja", "", true},
    // Level 3: the garden gnome nods (a legacy clip), the wave's banner drops in; the grandson pushes the ball while he is at it.
    {3, "GardenGnome", Drive::Legacy, "", ""},
    {3, "WaveBanner", Drive::Enable, "", "", true},
    {3, "Grandson", Drive::Bool, "pushball", "ShoulderL"},
    // Level 7: the birthday prank's blast, the gift opened, the selfie.
    {7, "BirthdayGirl", Drive::Trigger, "blast", "Spine"},
    {7, "GiftHost", Drive::Trigger, "open", "ShoulderL"},
    {7, "SelfieFriend", Drive::Trigger, "texton", "ShoulderR", true},
    // Level 8: the pets' nine actions, the ATM, the fuel pump, the bedroom door, the front door.
    {8, "Dog1", Drive::Play, "Idle", "Tail"},
    {8, "Dog1", Drive::Play, "Walk", "LegFL"},
    {8, "Dog2", Drive::Play, "Run", "LegBR"},
    {8, "Dog3", Drive::Play, "Sit", "Torso"},
    {8, "Dog4", Drive::Play, "Eat", "Jaw"},
    {8, "Dog1", Drive::Play, "Sleep", "Torso"},
    {8, "Dog2", Drive::Play, "Barking", "Jaw"},
    {8, "Dog3", Drive::Play, "Play", "Tail"},
    {8, "Dog4", Drive::Play, "Jump", "Torso"},
    {8, "AtmMachine", Drive::Trigger, "money", "AtmCash"},
    {8, "FuelPump", Drive::Bool, "petrolstart", "PumpDrum"},
    {8, "BedroomDoor", Drive::Trigger, "close", "", true},
    {8, "FrontDoor", Drive::Trigger, "free", "", true},  // the keypad's right code
    // Level 9: the cell door opens, the prisoner pushes it.
    {9, "CellDoor", Drive::Trigger, "free", "", true},
    {9, "Prisoner", Drive::Trigger, "openjail", "ElbowL"},
    // Level 10: the surf run's coins turn.
    {10, "Coin1Face", Drive::Nothing, "", ""},
    // Level 11: the cannon turns each way; the jet shoots out when it is switched on and the barrel
    // kicks back.
    {11, "Cannon", Drive::Trigger, "left", "", true},
    {11, "Cannon", Drive::Trigger, "right", "", true},
    {11, "Jet", Drive::Activate, "", "JetStream"},
    {11, "Jet", Drive::Activate, "", "BarrelSleeve"},
    // ... and the fires' tongues of flame flicker (the bakery's two, the station's bin).
    {11, "Fire", Drive::Nothing, "", "TongueBack"},
    {11, "Fire1", Drive::Nothing, "", "TongueCore"},
    {11, "BinFlames", Drive::Nothing, "", "TongueLeft"},
    // Level 12: the items hover where they lie (the later ones once the chain shows them); the
    // cat takes fright.
    {12, "Key", Drive::Nothing, "", "KeyModel"},
    {12, "Spear", Drive::Activate, "", "SpearModel"},
    {12, "Axe", Drive::Activate, "", "AxeModel"},
    {12, "FirstAidBox", Drive::Activate, "", "FirstAidBoxModel"},
    {12, "Fuse", Drive::Activate, "", "FuseModel"},
    {12, "BloodBowl", Drive::Activate, "", "BloodBowlModel"},
    {12, "Battery", Drive::Nothing, "", "BatteryModel"},
    {12, "Key", Drive::Trigger, "close", "KeyModel"},
    {12, "WardCat", Drive::Trigger, "scare", "Tail"},
};

eng::Transform* named_below(eng::Transform& root, const std::string& name) {
  for (eng::Transform* c : root.children()) {
    if (c->game_object().name == name) return c;
    if (eng::Transform* t = named_below(*c, name)) return t;
  }
  return nullptr;
}

// What a picture of the world would show: a jointed figure's pose may wait
// for whatever draws (a world that defers it has prepare_draw).
template <typename W>
void as_drawn(W& world) {
  if constexpr (requires { world.prepare_draw(); }) world.prepare_draw();
}

struct Pose {
  eng::Vec3 position, scale;
  eng::Quat rotation;
};

Pose pose_of(const eng::Transform& t) { return {t.local_position(), t.local_scale(), t.local_rotation()}; }

// How far two poses are apart: metres, scale units and radians added up.
float apart(const Pose& a, const Pose& b) {
  const float turn = 2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(a.rotation, b.rotation))));
  return eng::math::length(a.position - b.position) + eng::math::length(a.scale - b.scale) + turn;
}

class PropMoves : public test::LevelSceneFixture {
 protected:
  PropMoves() : LevelSceneFixture({{"Main_Scene", "../Main_Scene.scene.json"}}) {}

  // Drives the row's animator as the game does and reports how far its part
  // strays from where it stood, over the next second and a half.
  void check(const Move& m) {
    const std::string what = fmt::format("level {} {} {}", m.level, m.object, m.name);
    eng::GameObject* o = obj(m.object);
    ASSERT_NE(o, nullptr) << what;
    eng::Animator* a = o->get_component<eng::Animator>();
    eng::Animation* legacy = o->get_component<eng::Animation>();
    if (m.drive == Drive::Legacy) {
      ASSERT_NE(legacy, nullptr) << what;
      EXPECT_TRUE(eng::missing_curve_targets(*legacy).empty()) << what;
    } else {
      ASSERT_NE(a, nullptr) << what;
      ASSERT_TRUE(a->has_controller()) << what;
      EXPECT_TRUE(eng::missing_curve_targets(*a).empty()) << what;
    }
    eng::Transform* part = *m.part ? named_below(o->transform(), m.part) : &o->transform();
    ASSERT_NE(part, nullptr) << what << ": no part " << m.part;
    if (m.drive == Drive::Activate || m.drive == Drive::Legacy) {
      o->set_active(false);  // shown afresh, as the game shows it
      frames(1);
      o->set_active(true);
    }
    if (m.drive == Drive::Enable) a->set_enabled(true);
    frames(1);
    as_drawn(world);
    const Pose start = pose_of(*part);
    switch (m.drive) {
      case Drive::Trigger: a->set_trigger(m.name); break;
      case Drive::Bool: a->set_bool(m.name, true); break;
      case Drive::Int: a->set_integer(m.name, 1); break;
      case Drive::Play: a->play(m.name, -1, 3.0f); break;  // as the pet panel plays them
      case Drive::Legacy: legacy->play(); break;
      default: break;
    }
    float most = 0.0f;
    for (int i = 0; i < 18; ++i) {
      frames(5);
      as_drawn(world);
      most = std::max(most, apart(start, pose_of(*part)));
    }
    EXPECT_GT(most, 0.02f) << what << ": " << (*m.part ? m.part : m.object) << " stood still";
    if (m.holds) {
      as_drawn(world);
      EXPECT_GT(apart(start, pose_of(*part)), 0.02f) << what << ": went back to where it stood";
    }
    if (a) {
      EXPECT_GT(a->bound_channel_count(), 0) << what;
    }
  }
};

TEST_F(PropMoves, EveryAnimatedPropAnimalAndMachineMovesTheWayTheGameDrivesIt) {
  int level = 0;
  for (const Move& m : kMoves) {
    if (m.level != level) {
      level = m.level;
      start_level(level);
      ASSERT_FALSE(HasFatalFailure());
    }
    check(m);
  }
}

// A fire's flames are a figure: headless nobody draws, so nobody moves them.
TEST_F(PropMoves, TheFiresFlickerOnlyWhereTheyAreDrawn) {
  start_level(11);
  ASSERT_FALSE(HasFatalFailure());
  for (const char* name : {"Fire", "Fire1", "BinFlames"}) {
    SCOPED_TRACE(name);
    eng::GameObject* o = obj(name);
    ASSERT_NE(o, nullptr);
    eng::Animator* a = o->get_component<eng::Animator>();
    ASSERT_NE(a, nullptr);
    frames(2);
    EXPECT_TRUE(a->poses_only_when_drawn());
    eng::Transform* tongue = named_below(o->transform(), "TongueMidL");
    ASSERT_NE(tongue, nullptr);
    const Pose before = pose_of(*tongue);
    frames(20);
    EXPECT_FLOAT_EQ(apart(before, pose_of(*tongue)), 0.0f) << "moved without a window";
  }
}

// --- The curve targets -------------------------------------------------------------------------

TEST(CurveTargets, EveryShippedSceneFindsTheTransformsItsClipsKey) {
  game::register_all_classes();
  eng::register_anim_checks();
  eng::CheckResult r = eng::check_scene_paths({std::filesystem::path(MISSION_SOURCE_DIR) / "scenes"});
  std::string faults;
  for (const eng::SceneFault& f : r.report.faults)
    if (f.to_string().find("curve target") != std::string::npos) faults += f.to_string() + "\n";
  EXPECT_EQ(faults, "");
}

TEST(CurveTargets, AClipKeyingATransformThatIsNotThereIsFaultedAtTheAnimator) {
  game::register_all_classes();
  eng::register_anim_checks();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / fmt::format("curve-targets-{}", ::getpid());
  std::filesystem::create_directories(dir);
  const std::filesystem::path scene = dir / "Gate.scene.json";
  std::ofstream(scene) << R"({"assets": [
  {"type": "AnimationClip", "name": "Lift", "fields": {"length": 1, "curves": [
    {"path": "Beam", "property": "position", "keys": [{"t": 0, "v": [0, 0, 0]}, {"t": 1, "v": [0, 2, 0]}]},
    {"path": "Arm/Tip", "property": "rotation", "keys": [{"t": 0, "v": [0, 0, 0]}]},
    {"path": "Sign", "property": "scale", "keys": [{"t": 0, "v": [1, 1, 1]}]}]}},
  {"type": "AnimatorController", "name": "Barrier", "fields": {"layers": [{"states": [{"name": "Up", "clip": "Lift"}]}]}}],
 "objects": [
  {"id": 1, "name": "Gate", "components": [{"type": "Animator", "fields": {"controller": "Barrier"}}]},
  {"id": 2, "name": "Beam", "parent": 1},
  {"id": 3, "name": "Arm", "parent": 1},
  {"id": 4, "name": "Tip", "parent": 3, "active": false}]}
)";
  eng::CheckResult r = eng::check_scene_paths({scene});
  std::filesystem::remove_all(dir);
  // "Beam" and the inactive "Arm/Tip" are there; "Sign" is not.
  EXPECT_EQ(r.report.to_string(),
            scene.string() + ":8:76: objects[0].components[0].fields.controller (object 1 \"Gate\"): curve target \"Sign\" (clip \"Lift\" of "
                             "controller \"Barrier\") is not below \"Gate\"\n");
}

}  // namespace
