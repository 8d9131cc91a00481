// The checkpoint actions and their timing, on the checkpoint test scene: the
// player walks into "Test" through the physics step and presses the HUD's
// action button; "Next" is the checkpoint after it.
#include "checkpoint_fixture.hpp"

namespace {

using game::CheckPoint;
using game::CheckPointSystem;
using game::ObjectiveTaskType;

// Base of the checkpoint action tests. Most of them configure "Test" in the callback given to
// fire(), which starts the level, brings the player in and presses the button, and then compare
// the times of the effects with the game time fire() returned. Tests that need another actor or
// their own level setup do these steps themselves and don't get the poses that fire() records.
class ActionTest : public test::CheckpointFixture {
 protected:
  // Starts the level with "Test" set up, walks the player in and presses the
  // action button; returns the game time of the press.
  double fire(const std::function<void(CheckPointSystem&)>& setup) {
    start_with(setup);
    // A failed ASSERT leaves only the function it stands in, so a failure during the setup has to
    // be looked up here. The 0.0 is then no press time.
    if (HasFatalFailure()) return 0.0;
    enter("Test");
    EXPECT_TRUE(button_offered());
    // Both poses are copied before the press, because an action without waits hands over during
    // the press and "Test" is then destroyed.
    test_at_ = obj("Test")->transform().position();
    test_facing_ = obj("Test")->transform().rotation();
    player_before_ = player->transform().position();
    // Read before the press, so a delay counted from this time includes the first frame after it.
    const double at = now();
    press("ActionButton");
    return at;
  }
  // Where "Test" stood when it fired (once it hands over it is on its way out).
  eng::Vec3 test_position() const { return test_at_; }
  // The facing "Test" had just before the press, kept for the same reason as its position.
  eng::Quat test_rotation() const { return test_facing_; }
  // Where the player stood when it pressed.
  eng::Vec3 player_before_press() const { return player_before_; }

 private:
  eng::Vec3 player_before_{0.0f};
  eng::Vec3 test_at_{0.0f};
  eng::Quat test_facing_{1, 0, 0, 0};
};

// --- ObjectiveTask -------------------------------------------------------------------------

struct PickCase {
  // Also the suffix of the test's name, so it must be unique in its list and made of letters and
  // digits.
  const char* name;
  // Seconds from the press to the report, which is also the hand-over.
  float completion_delay;
  double turn_at;    // by the routine, or by the hand-over when it comes first
  double switch_at;  // < 0: the objects never switch
};
// Shown by its name in test listings and failures (not as its bytes).
inline void PrintTo(const PickCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds only the parameter; the test base class already comes in through
// ActionTest.
class PickORPlaceTiming : public ActionTest, public ::testing::WithParamInterface<PickCase> {};

// The press starts two things that race: the routine that turns, animates and swaps the boxes, and
// the report after ObjectiveCompletionDelay. The report hands over and removes "Test", which ends
// the routine wherever it has got to.
TEST_P(PickORPlaceTiming, MovesTurnsAnimatesSwitchesAndReports) {
  const PickCase c = GetParam();
  const double t0 = fire([&](CheckPointSystem& t) {
    t.checkPointType = CheckPoint::ObjectiveTask;
    t.objectiveTaskType = ObjectiveTaskType::PickORPlace;
    t.PostionToCheckpoint = true;
    t.RotationToCheckpoint = true;
    t.ActionDelay = 1.0f;
    t.ObjectiveCompletionDelay = c.completion_delay;
    t.ActionParticle = nullptr;
    // A yaw other than zero, so that the rotation check below can tell the checkpoint's facing
    // from no rotation at all.
    t.transform().set_local_euler_angles({0, 90, 0});
  });
  const eng::Vec3 at = test_position();
  const eng::Quat facing = test_rotation();
  // If the player already stood on the centre, the "moved" probe would hold without any move.
  ASSERT_FALSE(near(player_before_press(), at)) << "the player stood off the checkpoint's centre";
  // The player was turned once already when it entered (a checkpoint that
  // turns the player does so when it triggers); the turn is the next one.
  EXPECT_TRUE(near(player->transform().rotation(), facing));
  // The player faces the right way already, so the next turn can't be seen in its rotation. It is
  // recognised by a further "rotated" line in the log.
  const std::size_t turns = log.count_containing("rotated");
  // Times are counted from the press, and a probe that never held reads as -1.0.
  test::Timeline tl(world, t0);
  tl.probe("moved", [&] { return near(player->transform().position(), at); })
      .probe("turned", [&] { return log.count_containing("rotated") > turns; })
      .probe("animated", [&] { return animator().current_state(5).is_name("Pick"); })
      .probe("switched", [&] { return active("BoxPlaced"); })
      .probe("box gone", [&] { return !active("Box"); })
      .probe("reported", [&] { return lm->ObjectiveCompleted == 1; })
      .probe("next", [&] { return active("Next"); })
      .probe("controls", [&] { return controls_shown(); })
      .probe("marker gone", [&] { return gone("TestMarker"); });
  tl.run(3.0f);

  EXPECT_NEAR(tl.at("moved"), 0.0, 1e-9) << "moved in the frame of the press";
  EXPECT_NEAR(tl.at("marker gone"), 0.0, test::kFrame);
  EXPECT_NEAR(tl.at("reported"), c.completion_delay, test::kFrame);
  // The report, the next checkpoint and the controls belong to one frame, so their times must be
  // equal and get no tolerance.
  EXPECT_DOUBLE_EQ(tl.at("next"), tl.at("reported"));
  EXPECT_DOUBLE_EQ(tl.at("controls"), tl.at("reported"));
  EXPECT_EQ(lm->ObjectiveName, "Place");
  EXPECT_TRUE(gone("Test"));
  EXPECT_NEAR(tl.at("turned"), c.turn_at, test::kFrame);
  // The animation is due 0.7 s after the press and is reached only if the hand-over comes later
  // than that.
  if (c.completion_delay > 0.7f) {
    EXPECT_NEAR(tl.at("animated"), 0.7, test::kFrame);
  } else {
    EXPECT_EQ(tl.at("animated"), -1.0);
  }
  if (c.switch_at < 0) {
    EXPECT_EQ(tl.at("switched"), -1.0) << "the hand-over ends the routine before the swap";
    EXPECT_EQ(tl.at("box gone"), -1.0);
  } else {
    // Placing the new box and hiding the old one happen in the same frame, so no frame shows both
    // or neither.
    EXPECT_NEAR(tl.at("switched"), c.switch_at, test::kFrame);
    EXPECT_DOUBLE_EQ(tl.at("box gone"), tl.at("switched"));
  }
}

INSTANTIATE_TEST_SUITE_P(Delays, PickORPlaceTiming,
                         ::testing::Values(PickCase{"ReportAfterTheSwap", 2.0f, 0.35, 1.7},
                                           PickCase{"ReportBeforeTheSwap", 0.5f, 0.35, -1.0},
                                           PickCase{"ReportBeforeTheTurn", 0.2f, 0.2, -1.0},
                                           PickCase{"ReportWhenTheSwapIsDue", 1.7f, 0.35, -1.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActionTest, PickORPlaceSpawnsTheEffectAtTheSwapAndRemovesItAfterItsDuration) {
  const double t0 = fire([&](CheckPointSystem& t) {
    t.checkPointType = CheckPoint::ObjectiveTask;
    t.objectiveTaskType = ObjectiveTaskType::PickORPlace;
    t.ActionDelay = 0.5f;
    t.ObjectiveCompletionDelay = 3.0f;
    t.ActionParticle = scenes->scene_assets()->get<eng::Template>("Sparkle");
    // This leaves only the lambda; fire() then finds the failure and neither walks nor presses.
    ASSERT_TRUE(t.ActionParticle);
  });
  // Both poses are read before the swap at 0.5 s, as the expected values for the effect.
  const eng::Vec3 placed = obj("BoxPlaced")->transform().position();
  const eng::Quat turned = obj("Box")->transform().rotation();
  test::Timeline tl(world, t0);
  // The second probe also asks for the effect to have been seen, because "Sparkle" is missing
  // before the swap just as it is after its removal.
  tl.probe("effect", [&] {
      eng::GameObject* e = obj("Sparkle");
      if (!e) return false;
      // The pose is checked while probing, since the effect no longer exists when the run is over.
      EXPECT_TRUE(near(e->transform().position(), placed)) << "at the placed object";
      EXPECT_TRUE(near(e->transform().rotation(), turned)) << "turned like the picked-up one";
      return true;
    }).probe("effect gone", [&] { return tl.at("effect") >= 0 && obj("Sparkle") == nullptr; });
  tl.run(1.5f);
  EXPECT_NEAR(tl.at("effect"), 0.5, test::kFrame) << "no alignment waits: the swap comes after ActionDelay";
  // 0.5 s of ActionDelay and 0.5 s of effect make 1.0 s, with one frame of tolerance for each of
  // the two waits.
  EXPECT_NEAR(tl.at("effect gone"), 1.0, 2 * test::kFrame) << "the effect's duration is 0.5 s";
}

// Unlike PickORPlace, this kind has no pauses between moving, turning and animating. That is why
// the first checks come before any frame has been run, and only the report and the hand-over are
// timed.
TEST_F(ActionTest, OnlyAnimationAlignsAndAnimatesInOneFrameAndReportsAfterTheDelay) {
  const double t0 = fire([](CheckPointSystem& t) {
    t.checkPointType = CheckPoint::ObjectiveTask;
    t.objectiveTaskType = ObjectiveTaskType::OnlyAnimation;
    t.PostionToCheckpoint = true;
    t.RotationToCheckpoint = true;
    t.ObjectiveCompletionDelay = 1.5f;
    t.transform().set_local_euler_angles({0, -90, 0});
  });
  // Between two frames: the press did all of it at once.
  EXPECT_TRUE(near(player->transform().position(), test_position()));
  EXPECT_TRUE(near(player->transform().rotation(), test_rotation()));
  EXPECT_TRUE(animator().current_state(5).is_name("Pick"));
  // The report is the part that waits for ObjectiveCompletionDelay, so nothing may be counted yet.
  EXPECT_EQ(lm->ObjectiveCompleted, 0);
  test::Timeline tl(world, t0);
  tl.probe("reported", [&] { return lm->ObjectiveCompleted == 1; }).probe("next", [&] { return active("Next"); });
  tl.run(2.0f);
  EXPECT_NEAR(tl.at("reported"), 1.5, test::kFrame);
  EXPECT_DOUBLE_EQ(tl.at("next"), tl.at("reported"));
  EXPECT_FALSE(active("BoxPlaced")) << "OnlyAnimation switches no objects";
}

TEST_F(ActionTest, NoneReportsAndHandsOverInTheFrameOfThePress) {
  fire([](CheckPointSystem& t) {
    t.checkPointType = CheckPoint::ObjectiveTask;
    t.objectiveTaskType = ObjectiveTaskType::None;
  });
  // No frame has run since the press.
  EXPECT_EQ(lm->ObjectiveCompleted, 1);
  EXPECT_EQ(lm->ObjectiveName, "Place");
  EXPECT_TRUE(obj("Next")->active_self());
  EXPECT_TRUE(controls_shown());
  // "Test" is looked for only after a frame, when its destruction has gone through and the next
  // checkpoint has had the chance to start and become the current instance.
  world.step();
  EXPECT_TRUE(gone("Test"));
  EXPECT_TRUE(active("Next"));
  EXPECT_EQ(game::CheckPointSystem::instance.get(), cp("Next")) << "the next checkpoint started";
  EXPECT_TRUE(obj("Next")->compare_tag("CP"));
}

TEST_F(ActionTest, CallAFunctionHandsOverWithoutReportingAndLeavesTheControlsHidden) {
  fire([](CheckPointSystem& t) {
    t.checkPointType = CheckPoint::ObjectiveTask;
    t.objectiveTaskType = ObjectiveTaskType::CallAFunction;
  });
  // This kind has no wait to run out, so a single frame has to be enough for the whole hand-over.
  world.step();
  EXPECT_EQ(lm->ObjectiveCompleted, 0);
  EXPECT_TRUE(active("Next"));
  EXPECT_TRUE(gone("Test"));
  // The None kind shows the controls again at this point; here they are left to whatever the
  // called function or a later step does.
  EXPECT_FALSE(controls_shown());
  EXPECT_TRUE(log.contains("its function"));
  EXPECT_TRUE(log.contains("it's my function"));
}

TEST_F(ActionTest, AnObjectiveForAnotherObjectiveStillHandsOver) {
  fire([](CheckPointSystem& t) {
    t.checkPointType = CheckPoint::ObjectiveTask;
    t.objectiveTaskType = ObjectiveTaskType::None;
    t.ObjectiveName = "Place";  // objective 1 while objective 0 is current
  });
  world.step();
  // With the name of the current objective the same setup counts one and moves on to "Place". Here
  // the report is ignored, yet the chain goes on.
  EXPECT_EQ(lm->ObjectiveCompleted, 0);
  EXPECT_EQ(lm->ObjectiveName, "Pick");
  EXPECT_TRUE(active("Next"));
}

TEST_F(ActionTest, APickORPlaceFiredByTheVehicleRemovesTheMarkerAndStopsTheChain) {
  // fire() would bring in the player, so entering and pressing are done by hand with the vehicle.
  start_with([](CheckPointSystem& t) {
    t.trigger = game::Trigger::Vehicle;
    t.checkPointType = CheckPoint::ObjectiveTask;
    t.objectiveTaskType = ObjectiveTaskType::PickORPlace;
    t.PostionToCheckpoint = true;
    t.ActionDelay = 0.1f;
    // Short delays, so that the 3 s below show that the report never comes and not merely that it
    // is late.
    t.ObjectiveCompletionDelay = 0.5f;
  });
  enter("Test", "Vehicle");
  ASSERT_TRUE(button_offered());
  press("ActionButton");
  seconds(3.0f);
  EXPECT_TRUE(gone("TestMarker"));
  EXPECT_FALSE(gone("Test")) << "the chain stays at this checkpoint";
  EXPECT_FALSE(active("Next"));
  EXPECT_EQ(lm->ObjectiveCompleted, 0);
  EXPECT_FALSE(active("BoxPlaced"));
  EXPECT_FALSE(near(obj("Vehicle")->transform().position(), test_position())) << "the vehicle is not aligned";
}

TEST_F(ActionTest, APausedGameHoldsTheScheduledReport) {
  const double t0 = fire([](CheckPointSystem& t) {
    t.checkPointType = CheckPoint::ObjectiveTask;
    t.objectiveTaskType = ObjectiveTaskType::PickORPlace;
    t.ObjectiveCompletionDelay = 1.0f;
  });
  seconds(0.5f);
  world.time().time_scale = 0.0f;
  // Half a second of the delay is left when the pause begins. A timer that ignored the pause would
  // report during these 2 s.
  seconds(2.0f);
  EXPECT_EQ(lm->ObjectiveCompleted, 0);
  world.time().time_scale = 1.0f;
  test::Timeline tl(world, t0);
  tl.probe("reported", [&] { return lm->ObjectiveCompleted == 1; });
  tl.run(1.0f);
  // The time from the press reads 1.0 and not 3.0, because the clock behind it stood still as
  // well.
  EXPECT_NEAR(tl.at("reported"), 1.0, test::kFrame) << "game time, which the pause held";
}

// --- Dialogue ------------------------------------------------------------------------------

TEST_F(ActionTest, ADialogueShowsEachSpeakerDuringItsLineAndHandsOverAfterTheSumOfItsTimes) {
  const char* speakers[] = {"SpeakerA", "SpeakerB", "SpeakerC"};
  const char* lines[] = {"Hello.", "Can you carry this?", "Thanks."};
  // Start and end of each line are running sums of the durations 2, 3 and 1: 0 to 2, 2 to 5 and 5
  // to 6 seconds.
  const double from[] = {0.0, 2.0, 5.0};
  const double to[] = {2.0, 5.0, 6.0};
  const double t0 = fire([&](CheckPointSystem& t) {
    t.checkPointType = CheckPoint::Dialogue;
    // With this set, the end of the dialogue does not switch the level's timer on.
    t.usetimer = true;
    t.dilogues = {{lines[0], 2.0f, obj(speakers[0])}, {lines[1], 3.0f, obj(speakers[1])}, {lines[2], 1.0f, obj(speakers[2])}};
  });
  int frames_checked = 0;
  double handed_over = -1.0;
  // Stepped by hand because the whole screen is compared in each frame. The last second lies after
  // the hand-over at 6.0 s and shows that the speakers stay away.
  while (now() - t0 < 7.0) {
    const double t = now() - t0;
    // Keeps only the first time "Next" is seen active.
    if (handed_over < 0 && active("Next")) handed_over = t;
    for (int i = 0; i < 3; ++i) {
      // Skip the frames that straddle a change.
      if (std::abs(t - from[i]) < test::kFrame || std::abs(t - to[i]) < test::kFrame) continue;
      const bool up = t > from[i] && t < to[i];
      EXPECT_EQ(active(speakers[i]), up) << speakers[i] << " at " << t << " s";
      if (up) {
        EXPECT_EQ(text_of("DialogueText"), lines[i]) << "at " << t << " s";
        EXPECT_TRUE(active("DialogueBox"));
        EXPECT_FALSE(active("TaskBar"));
        EXPECT_FALSE(controls_shown());
      }
      ++frames_checked;
    }
    world.step();
  }
  // Guards against a loop that skipped nearly everything: the count must average more than 300
  // frames for each of the three speakers.
  EXPECT_GT(frames_checked, 3 * 300);
  EXPECT_NEAR(handed_over, 6.0, test::kFrame);
  EXPECT_FALSE(active("DialogueBox"));
  EXPECT_EQ(text_of("DialogueText"), "");
  EXPECT_TRUE(active("TaskBar"));
  EXPECT_TRUE(controls_shown());
}

TEST_F(ActionTest, TheEndOfADialogueSwitchesTheTimerOnUnlessItsCheckpointUsesTheTimer) {
  for (bool usetimer : {false, true}) {
    SCOPED_TRACE(usetimer ? "usetimer set" : "usetimer clear");
    // Each pass starts the level again, so the timer switched on in the first pass doesn't carry
    // over into the second.
    fire([&](CheckPointSystem& t) {
      t.checkPointType = CheckPoint::Dialogue;
      t.usetimer = usetimer;
      t.dilogues = {{"Go.", 0.5f, obj("SpeakerA")}};
    });
    // The test means nothing in a time trial, so this is required before the timer is looked at.
    ASSERT_FALSE(lm->isTimeTrial);
    EXPECT_FALSE(lm->UseTimer);
    // The line lasts 0.5 s, which leaves another half second for the timer to run.
    seconds(1.0f);
    EXPECT_EQ(lm->UseTimer, !usetimer);
    if (!usetimer) {
      EXPECT_LT(lm->ObjectiveTimer, 120.0f) << "and the timer runs";
    }
  }
}

// --- SetActive -------------------------------------------------------------------------------

TEST_F(ActionTest, SetActiveLeavesAnObjectListedTwiceInTheStateOfItsLastEntry) {
  fire([&](CheckPointSystem& t) {
    t.checkPointType = CheckPoint::SetActive;
    // Entries are applied in order. "SpeakerA" goes on and then off, "Cutscene" off and then on,
    // so a rule by which "on" or "off" always won would fail one of them. "SpeakerB" is the plain
    // case with one entry.
    t.Objects = {{obj("SpeakerA"), true}, {obj("SpeakerB"), true}, {obj("SpeakerA"), false},
                 {obj("Cutscene"), false}, {obj("Cutscene"), true}};
  });
  // At once, in the frame of the press.
  EXPECT_FALSE(obj("SpeakerA")->active_self());
  EXPECT_TRUE(obj("SpeakerB")->active_self());
  EXPECT_TRUE(obj("Cutscene")->active_self());
  EXPECT_TRUE(obj("Next")->active_self());
  EXPECT_TRUE(controls_shown());
}

// --- The last checkpoint -------------------------------------------------------------------

TEST_F(ActionTest, TheLastCheckpointRunsItsActionButNeitherMovesThePlayerNorDestroysItself) {
  // The second pass is the counterpart: the same action with a successor does move the player and
  // does remove "Test".
  for (bool last : {true, false}) {
    SCOPED_TRACE(last ? "last checkpoint" : "a checkpoint with one after it");
    fire([&](CheckPointSystem& t) {
      t.checkPointType = CheckPoint::SetActive;
      t.PostionToCheckpoint = true;
      t.Objects = {{obj("SpeakerA"), true}};
      if (last) {
        // Removing both later checkpoints leaves "Test" as the last one of the chain.
        world.destroy(obj("Next"));
        world.destroy(obj("Last"));
      }
    });
    world.step();
    EXPECT_TRUE(active("SpeakerA")) << "the action ran";
    EXPECT_EQ(gone("Test"), !last);
    // Aligning the player is tied to there being a next checkpoint, although PostionToCheckpoint
    // is set in both passes.
    EXPECT_EQ(near(player->transform().position(), test_position()), !last);
    if (last) {
      // Gives a delayed destruction time to show itself before the chain is counted again.
      seconds(1.0f);
      EXPECT_TRUE(active("Test"));
      EXPECT_EQ(obj("Checkpoints")->transform().child_count(), 1u);
    }
  }
}

TEST_F(ActionTest, TheLastObjectiveCheckpointWinsTheLevelAndStays) {
  start_level("checkpoints", [&] {
    world.destroy(obj("Next"));
    world.destroy(obj("Last"));
    game::CheckPointSystem& t = *cp("Test");
    t.checkPointType = CheckPoint::ObjectiveTask;
    t.objectiveTaskType = ObjectiveTaskType::PickORPlace;
    t.ActionDelay = 0.5f;
    // The report at 0.25 s comes before the swap at 0.5 s. With a successor this order would
    // cancel the swap; here "Test" survives its report and its routine runs to the end.
    t.ObjectiveCompletionDelay = 0.25f;
    t.ActionParticle = nullptr;
    t.ObjectiveName = "Home";
    // Cut down to a single objective with the checkpoint's own name, so that one report completes
    // the level.
    obj("LevelManager")->get_component<game::ObjectiveManager>()->objectives.resize(1);
    obj("LevelManager")->get_component<game::ObjectiveManager>()->objectives[0].ObjectiveName = "Home";
  });
  enter("Test");
  press("ActionButton");
  play_until([&] { return active("LevelUpPopup"); }, 5.0f);
  EXPECT_TRUE(active("Test")) << "the last checkpoint is not destroyed";
  EXPECT_TRUE(active("BoxPlaced")) << "and the rest of its routine ran after the report";
}

// --- Each kind's hand-over ------------------------------------------------------------------------

struct HandOverCase {
  const char* name;
  std::function<void(CheckPointSystem&)> setup;
  // Seconds from the press to the activation of "Next".
  double hand_over_at;
  bool controls_after;  // the on-foot controls shown once it handed over
};
// Shown by its name in test listings and failures (not as its bytes).
inline void PrintTo(const HandOverCase& c, std::ostream* os) { *os << c.name; }

class HandOverTiming : public ActionTest, public ::testing::WithParamInterface<HandOverCase> {};

TEST_P(HandOverTiming, HandsOverAfterItsWaits) {
  const HandOverCase& c = GetParam();
  const double t0 = fire(c.setup);
  test::Timeline tl(world, t0);
  tl.probe("next", [&] { return active("Next"); });
  // Runs half a second longer than expected, so that a late hand-over fails with its actual time
  // and not as one that never came.
  tl.run(static_cast<float>(c.hand_over_at) + 0.5f);
  EXPECT_NEAR(tl.at("next"), c.hand_over_at, test::kFrame);
  EXPECT_TRUE(gone("Test"));
  EXPECT_EQ(controls_shown(), c.controls_after);
}

// The expected times follow from the fields set here, except for two fixed ones: aligning costs
// 0.2 s, and the fade takes 1.0 s. Of these kinds only the animation brings the on-foot controls
// back.
INSTANTIATE_TEST_SUITE_P(
    Kinds, HandOverTiming,
    ::testing::Values(
        HandOverCase{"SimpleAligned",
                     [](CheckPointSystem& t) {
                       t.PostionToCheckpoint = true;
                       t.RotationToCheckpoint = true;
                     },
                     0.2, false},
        HandOverCase{"SimpleUnaligned", [](CheckPointSystem&) {}, 0.0, false},
        HandOverCase{"Cutscene",
                     [](CheckPointSystem& t) {
                       t.checkPointType = CheckPoint::Cutscene;
                       t.waittime = 1.5f;
                     },
                     1.5, false},
        HandOverCase{"Animation",
                     [](CheckPointSystem& t) {
                       t.checkPointType = CheckPoint::animation;
                       // The two waits add up, 1 + 2 = 3 s.
                       t.timebeforeanim = 1;
                       t.timeafteranim = 2;
                       t.animationname = "Wave";
                       t.layerno = 2;
                     },
                     3.0, true},
        HandOverCase{"Fader", [](CheckPointSystem& t) { t.checkPointType = CheckPoint::fader; }, 1.0, false},
        HandOverCase{"Waiting",
                     [](CheckPointSystem& t) {
                       t.checkPointType = CheckPoint::waiting;
                       t.waittimeval = 2.5f;
                     },
                     2.5, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActionTest, ACutsceneHidesTheHudAndThePlayerAndBringsBackTheHudOnly) {
  const double t0 = fire([](CheckPointSystem& t) {
    t.checkPointType = CheckPoint::Cutscene;
    t.waittime = 1.0f;
  });
  // No frame has run since the press, so the cutscene must have switched all of this during it.
  EXPECT_FALSE(canvas_on("HUD"));
  EXPECT_TRUE(active("Cutscene"));
  EXPECT_FALSE(player->active_self());
  EXPECT_FALSE(active("PlayerCamera"));
  while (now() - t0 < 1.0 + test::kFrame) world.step();
  EXPECT_TRUE(canvas_on("HUD"));
  EXPECT_FALSE(active("Cutscene"));
  EXPECT_FALSE(player->active_self()) << "a later step brings the player back";
  EXPECT_TRUE(active("Next"));
}

TEST_F(ActionTest, AnAnimationSetsItsFlagAndPlaysItsStateAfterTheFirstWait) {
  const double t0 = fire([](CheckPointSystem& t) {
    t.checkPointType = CheckPoint::animation;
    t.timebeforeanim = 1;
    t.timeafteranim = 1;
    t.animationname = "Wave";
    t.layerno = 2;
    t.paraname = "Waving";
    t.val = true;
  });
  test::Timeline tl(world, t0);
  // Both depend on timebeforeanim alone; timeafteranim only puts off the hand-over, here to 1 + 1
  // = 2 s.
  tl.probe("flag", [&] { return animator().get_bool("Waving"); })
      .probe("state", [&] { return animator().current_state(2).is_name("Wave"); });
  tl.run(2.5f);
  EXPECT_NEAR(tl.at("flag"), 1.0, test::kFrame);
  EXPECT_NEAR(tl.at("state"), 1.0, test::kFrame);
}

TEST_F(ActionTest, AFadeFreezesTheStickAndCoversTheScreenForOneSecond) {
  const double t0 = fire([](CheckPointSystem& t) { t.checkPointType = CheckPoint::fader; });
  eng::ui::ScreenFader& fader = *hud->fader;
  // domove is true while the stick is frozen and false once it is released, so the checks read the
  // other way round.
  EXPECT_TRUE(stick().domove);
  while (now() - t0 < 1.0 - test::kFrame) world.step();
  // Taken one frame before the fade has finished, so the screen is nearly covered but need not be
  // fully so.
  EXPECT_GT(fader.alpha(), 0.9f);
  EXPECT_TRUE(stick().domove);
  while (now() - t0 < 1.0 + test::kFrame) world.step();
  EXPECT_FALSE(stick().domove) << "the stick is released at the hand-over";
  seconds(1.1f);
  EXPECT_LT(fader.alpha(), 0.01f) << "the fade-out clears it over the next second";
}

TEST_F(ActionTest, AWaitHidesTheHudAndShowsItAgain) {
  const double t0 = fire([](CheckPointSystem& t) {
    t.checkPointType = CheckPoint::waiting;
    t.waittimeval = 1.0f;
  });
  EXPECT_FALSE(canvas_on("HUD"));
  while (now() - t0 < 1.0 + test::kFrame) world.step();
  // Canvases and the pause button are switched separately: the canvases come back with the end of
  // the wait, the button's object stays inactive.
  EXPECT_TRUE(canvas_on("HUD"));
  EXPECT_TRUE(canvas_on("PlayerControls")) << "on foot, the control layer comes back with the HUD";
  EXPECT_FALSE(active("PauseButton")) << "the pause button stays hidden until a later step shows the controls";
}

// --- Button operations ---------------------------------------------------------------------------------

TEST_F(ActionTest, ChangesceneTurnsThePhoneUprightAndLoadsTheMap) {
  // changescene() is called directly and not through the action button, so the checkpoint needs no
  // setup and nobody walks in.
  start_with([](CheckPointSystem&) {});
  cp("Test")->changescene();
  // The new scene and the orientation are checked one frame after the call.
  world.step();
  EXPECT_EQ(screen->orientation(), eng::ScreenOrientation::Portrait);
  EXPECT_EQ(scenes->active_scene_name(), "select_map");
}

}  // namespace
