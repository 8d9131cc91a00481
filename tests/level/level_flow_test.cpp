// The course of a level through the real scene file and the real start
// button: start-up, the description panel, the objectives, the timer and the
// intro cutscene.
#include "tests/level/level_fixture.hpp"

#include "game/level/feedback.hpp"
#include "game/level/level_cameras.hpp"

#include <functional>

namespace {

using test::LevelFlowFixture;
using game::PlayerState;

class LevelFlowTest : public LevelFlowFixture {
 protected:
  // The level's feedback with its four bursts: objective, coin, win, loss.
  game::LevelFeedback* add_feedback(eng::ParticleSystem* (&bursts)[4]) {
    eng::GameObject* root = world.create_object("Feedback");
    auto* fb = root->add_component<game::LevelFeedback>();
    for (auto*& b : bursts) {
      b = world.create_object("Burst", &root->transform())->add_component<eng::ParticleSystem>();
      b->playOnAwake = false;
      b->loop = false;
      b->duration = 0.25f;
      b->startLifetime = 0.5f;
      b->stop_and_clear();  // it played on being added, before its fields were set
    }
    fb->objectiveBurst = bursts[0];
    fb->coinBurst = bursts[1];
    fb->winBurst = bursts[2];
    fb->loseBurst = bursts[3];
    return fb;
  }
};

TEST_F(LevelFlowTest, StartUpReadsTheLevelFillsTheObjectiveListAndPlacesThePlayer) {
  load_level();
  frames(1);
  EXPECT_EQ(game::LevelManager::instance.get(), lm);
  EXPECT_EQ(game::LevelManager::Instance.get(), lm);
  EXPECT_EQ(game::GameManager::Instance.get(), gm);
  EXPECT_EQ(game::HUD_PopupManager::Instance.get(), hud);
  EXPECT_EQ(game::AudioManager::instance.get(), obj("Sound")->get_component<game::AudioManager>());
  EXPECT_EQ(lm->LevelName, "levelflow");
  EXPECT_EQ(lm->LevelNumber, 4);
  EXPECT_EQ(gm->levelManager.get(), lm);
  EXPECT_EQ(lm->ObjectiveCount, 3);
  EXPECT_EQ(lm->CurrentObjectiveCount, 1);
  EXPECT_EQ(lm->ObjectiveCompleted, 0);
  EXPECT_EQ(lm->ObjectiveName, "ReachGym");
  EXPECT_FLOAT_EQ(lm->ObjectiveTimer, 125.4f);
  // The objective list shows the descriptions, the first one selected.
  const auto& options = objective_list().options;
  ASSERT_EQ(options.size(), 3u);
  EXPECT_EQ(options[0].text, "Walk to the gym");
  EXPECT_EQ(options[2].text, "Go back home");
  EXPECT_EQ(objective_list().value(), 0);
  EXPECT_EQ(lm->des, (std::vector<std::string>{"Walk to the gym", "Lift the weights", "Go back home"}));
  // The start text of the timer has no leading zeros.
  EXPECT_EQ(text_of("TimeText"), "2 : 5");
  // The player stands at the start transform; the minimap follows the player camera.
  EXPECT_TRUE(eng::math::approximately(obj("Player")->transform().position(), eng::Vec3(5, 0, 10)));
  EXPECT_NEAR(obj("Player")->transform().euler_angles().y, 90.0f, 1e-3f);
  auto* minimap = obj("Minimap")->get_component<game::MinimapNavigation>();
  EXPECT_EQ(minimap->PlayerCamera.get(), obj("Camera")->get_component<game::Camera>());
  EXPECT_EQ(minimap->PlayerTransform.get(), &obj("PlayerCamera")->transform());
  EXPECT_EQ(lm->PlayerAnimator.get(), obj("Player")->get_component<game::Animator>());
  // The level begins with the HUD and the controls hidden, unpaused, landscape.
  EXPECT_FALSE(canvas_on("HUD"));
  EXPECT_FALSE(canvas_on("PlayerControls"));
  EXPECT_EQ(time_scale(), 1.0f);
  EXPECT_EQ(screen->orientation(), eng::ScreenOrientation::LandscapeLeft);
  EXPECT_FALSE(obj("CableStart")->get_component<game::MeshRenderer>()->enabled());
  EXPECT_EQ(local_ads->counts().interstitial_loads, 1);
  EXPECT_EQ(local_ads->counts().rewarded_loads, 1);
  EXPECT_EQ(world.time().target_frame_rate, 300);
}

TEST_F(LevelFlowTest, DescriptionPanelTypesTheTextThenTheStartButtonHandsTheLevelOver) {
  load_level();
  // 1 s, the fade-out, 0.01 s: the panel opens.
  double opened = play_until([&] { return active("LD"); });
  EXPECT_NEAR(opened, 1.01, 2.0 / 60);
  EXPECT_TRUE(active("LevelDescptionT"));
  EXPECT_TRUE(canvas_on("PopCanvas"));
  EXPECT_FALSE(active("StartOKButton"));
  // 1.5 s later the text starts: "" and then one more character every 0.05 s.
  const std::string full = "Find the keys";
  std::vector<std::string> shown;
  const double panel_at = world.time().time;
  double first_letter_at = -1;
  while (text_of("LevelDescptionT") != full && world.time().time - panel_at < 3.0) {
    frames(1);
    const std::string t = text_of("LevelDescptionT");
    if (shown.empty() || shown.back() != t) {
      shown.push_back(t);
      if (t.size() == 1) first_letter_at = world.time().time - panel_at;
    }
  }
  ASSERT_EQ(shown.size(), full.size() + 1);
  for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], full.substr(0, i));
  EXPECT_NEAR(first_letter_at, 1.55, 2.0 / 60);
  EXPECT_EQ(lm->currentText, full);
  // LDTime (3 s) after it opened, the panel closes and the start button shows.
  double to_button = play_until([&] { return active("StartOKButton"); });
  EXPECT_NEAR(world.time().time - panel_at, 3.0, 2.0 / 60);
  (void)to_button;
  EXPECT_FALSE(active("LD"));
  EXPECT_FALSE(active("LevelDescptionT"));
  EXPECT_FALSE(canvas_on("HUD"));
  EXPECT_FALSE(lm->UseTimer);

  const int interstitials = local_ads->counts().interstitials_shown;
  press("StartOKButton");
  EXPECT_EQ(local_ads->counts().interstitials_shown, interstitials + 1);  // the ad moment
  EXPECT_FALSE(active("StartOKButton"));
  EXPECT_FALSE(canvas_on("PopCanvas"));
  EXPECT_TRUE(canvas_on("HUD"));
  EXPECT_TRUE(canvas_on("PlayerControls"));
  EXPECT_TRUE(lm->UseTimer);
  EXPECT_TRUE(active("TimerPanel"));
  EXPECT_EQ(played("Click"), 1);
  frames(1);
  EXPECT_EQ(text_of("TimeText"), " 02 : 05");
}

TEST_F(LevelFlowTest, ObjectivesAdvanceByExactNameOnlyAndTheLastWinsOnce) {
  start_level();
  frames(1);
  // Out of order, misspelt or differently cased: ignored, with one warning
  // each that names both.
  const std::size_t warnings = log.count(eng::LogLevel::Warning);
  for (const char* wrong : {"LiftWeights", "reachgym", "ReachGym ", ""}) lm->TaskCompleted(wrong);
  EXPECT_EQ(log.count(eng::LogLevel::Warning), warnings + 4);
  EXPECT_TRUE(log.contains("TaskCompleted(\"reachgym\") ignored: the current objective is \"ReachGym\""));
  EXPECT_EQ(lm->ObjectiveCompleted, 0);
  EXPECT_EQ(lm->ObjectiveName, "ReachGym");
  EXPECT_EQ(objective_list().value(), 0);
  EXPECT_EQ(played("TaskSound"), 0);

  seconds(10.0f);
  lm->TaskCompleted("ReachGym");
  EXPECT_EQ(lm->ObjectiveCompleted, 1);
  EXPECT_EQ(lm->CurrentObjectiveCount, 2);
  EXPECT_EQ(lm->ObjectiveName, "LiftWeights");
  EXPECT_FLOAT_EQ(lm->ObjectiveTimer, 71.0f);  // the full time of the next objective
  EXPECT_TRUE(lm->UseTimer);
  EXPECT_EQ(objective_list().value(), 1);
  EXPECT_EQ(played("TaskSound"), 1);
  frames(1);
  EXPECT_EQ(text_of("TimeText"), " 01 : 10");

  lm->TaskCompleted("LiftWeights");
  EXPECT_EQ(objective_list().value(), 2);
  EXPECT_EQ(lm->ObjectiveName, "GoHome");
  EXPECT_EQ(played("TaskSound"), 2);
  EXPECT_EQ(played("Win"), 0);

  const int ads_before = local_ads->counts().interstitials_shown;
  lm->TaskCompleted("GoHome");
  EXPECT_EQ(lm->ObjectiveCompleted, 3);
  EXPECT_FALSE(lm->UseTimer);
  EXPECT_TRUE(active("EventCamera"));
  EXPECT_FALSE(active("PlayerCamera"));
  EXPECT_FALSE(active("VehiclesCamera"));
  EXPECT_EQ(played("Win"), 1);
  EXPECT_EQ(played("TaskSound"), 2);
  EXPECT_EQ(local_ads->counts().interstitials_shown, ads_before + 1);  // onSuccess ran, once
  EXPECT_EQ(objective_list().value(), 2);               // the last one does not move the list
  // Reports after the win count for nothing.
  lm->TaskCompleted("GoHome");
  EXPECT_EQ(lm->ObjectiveCompleted, 3);
  EXPECT_EQ(local_ads->counts().interstitials_shown, ads_before + 1);
  EXPECT_EQ(played("Win"), 1);
  seconds(1.1f);
  EXPECT_TRUE(active("LevelUpPopup"));
}

// The level's feedback: a burst at the player for each objective done, each
// coin gain (with the coin's sound) and the win, or the loss; once each.
TEST_F(LevelFlowTest, FeedbackBurstsAtThePlayerForObjectivesCoinsAndTheOutcome) {
  for (bool win : {true, false}) {
    SCOPED_TRACE(win ? "won" : "lost");
    start_level();
    ASSERT_FALSE(HasFatalFailure());
    eng::ParticleSystem* bursts[4];
    game::LevelFeedback* fb = add_feedback(bursts);
    frames(2);
    EXPECT_EQ(fb->played(), 0) << "nothing at the start";
    lm->TaskCompleted("ReachGym");
    frames(1);
    EXPECT_EQ(fb->played(), 1);
    EXPECT_TRUE(bursts[0]->is_alive());
    const eng::Vec3 feet = world.find_with_tag("Player")->transform().position();
    EXPECT_NEAR(bursts[0]->transform().position().y, feet.y + fb->height, 1e-4f);
    const int corrects = played("correct");
    gm->CoinsAddition(5);
    gm->CoinsAddition(0);  // no gain, no burst
    frames(3);
    EXPECT_EQ(fb->played(), 2);
    EXPECT_TRUE(bursts[1]->is_alive());
    EXPECT_EQ(played("correct"), corrects + 1);
    if (win) {
      lm->TaskCompleted("LiftWeights");
      lm->TaskCompleted("GoHome");
    } else {
      lm->Failed();
    }
    seconds(1.5f);
    frames(3);
    // Won: the last two objectives in one frame make one burst, then the win's.
    const int expected = win ? 4 : 3;
    EXPECT_EQ(fb->played(), expected);
    EXPECT_EQ(bursts[2]->is_alive(), win);
    EXPECT_EQ(bursts[3]->is_alive(), !win);
    frames(30);
    EXPECT_EQ(fb->played(), expected) << "once each";
  }
}

// Every way a level is lost ends in the loss's burst and one Lose clip:
// played by the way there (Failed, a barrel that plays it) or else by the
// feedback. Every way it is won ends in the win's burst and one Win clip.
TEST_F(LevelFlowTest, EveryWayToAnOutcomeGivesItsBurstAndItsClipOnce) {
  struct Flow {
    game::LevelManager& lm;
    game::GameManager& gm;
    game::HUD_PopupManager& hud;
  };
  struct Case {
    const char* way;
    std::function<void(const Flow&)> end;
    bool win;
  };
  const Case cases[] = {
      {"the clock runs out", [](const Flow& f) { f.lm.ObjectiveTimer = 0.01f; }, false},
      {"Failed()", [](const Flow& f) { f.lm.Failed(); }, false},
      {"an activity's onFail", [](const Flow& f) { f.gm.onFail(); }, false},
      {"the barrel popup", [](const Flow& f) { f.gm.onbarrelFail(); }, false},
      {"a barrel that plays Lose itself",
       [](const Flow& f) {
         game::AudioManager& am = *game::AudioManager::instance;
         am.PlaySound(am.Lose);
         f.gm.onbarrelFail();
       },
       false},
      {"the fail popup shown directly",
       [](const Flow& f) {
         f.hud.onHideHUD();
         f.hud.LevelFailPopup->set_active(true);
         f.hud.PopCanvas->set_enabled(true);
       },
       false},
      {"the last objective",
       [](const Flow& f) {
         for (const char* name : {"ReachGym", "LiftWeights", "GoHome"}) f.lm.TaskCompleted(name);
       },
       true},
      {"an activity's onSuccess", [](const Flow& f) { f.gm.onSuccess(); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.way);
    start_level();
    ASSERT_FALSE(HasFatalFailure());
    eng::ParticleSystem* bursts[4];
    game::LevelFeedback* fb = add_feedback(bursts);
    frames(2);
    const int lose = played("Lose"), win = played("Win");
    const int before = fb->played();
    c.end(Flow{*lm, *gm, *hud});
    const bool last_objective = lm->ObjectiveCompleted > 0;  // its own burst first
    play_until([&] { return active("LevelUpPopup") || active("LevelFailPopup") || active("LevelBarrelFail"); });
    frames(2);
    EXPECT_EQ(active("LevelUpPopup"), c.win);
    EXPECT_EQ(fb->played() - before, last_objective ? 2 : 1);
    EXPECT_EQ(bursts[2]->is_alive(), c.win);
    EXPECT_EQ(bursts[3]->is_alive(), !c.win);
    EXPECT_EQ(played("Lose") - lose, c.win ? 0 : 1);
    EXPECT_EQ(played("Win") - win, c.win ? 1 : 0);
    frames(30);
    EXPECT_EQ(fb->played() - before, last_objective ? 2 : 1) << "once";
    EXPECT_EQ(played("Lose") - lose, c.win ? 0 : 1);
  }
}

TEST_F(LevelFlowTest, TimerTextFormats) {
  start_level();
  struct Case {
    float left;  // seconds left after the frame
    const char* shown;
  };
  const Case cases[] = {
      {125.4f, " 02 : 05"}, {71.5f, " 01 : 11"}, {59.99f, " 00 : 59"}, {9.5f, " 00 : 09"},
      {600.5f, " 010 : 00"}, {3725.5f, " 02 : 05"},  // the minutes wrap at an hour
  };
  for (const Case& c : cases) {
    lm->ObjectiveTimer = c.left + 1.0f / 60.0f;
    frames(1);
    EXPECT_EQ(text_of("TimeText"), c.shown) << c.left;
    EXPECT_TRUE(lm->UseTimer);
  }
}

TEST_F(LevelFlowTest, TimeRunningOutFailsTheLevelInThatFrameWithoutASound) {
  start_level();
  world.time().maximum_delta_time = 1.0f;
  lm->ObjectiveTimer = 0.4f;
  const int loses = played("Lose");
  const int ads_before = local_ads->counts().interstitials_shown;
  world.step(0.5f);
  EXPECT_EQ(text_of("TimeText"), " 00 : 00");
  EXPECT_EQ(lm->minute, 0);
  EXPECT_EQ(lm->Seconds, 0);
  EXPECT_FALSE(lm->UseTimer);
  EXPECT_EQ(local_ads->counts().interstitials_shown, ads_before + 1);  // the fail sequence began this frame
  EXPECT_FALSE(canvas_on("HUD"));
  EXPECT_EQ(lm->CurrentObjectiveCount, 0);
  EXPECT_FALSE(active("LevelFailPopup"));  // one frame later
  world.step(0.5f);
  EXPECT_TRUE(active("LevelFailPopup"));
  EXPECT_TRUE(canvas_on("PopCanvas"));
  EXPECT_EQ(time_scale(), 0.0f);
  EXPECT_EQ(played("Lose"), loses);
  // Stopped: nothing else happens however long the popup stays up.
  seconds(2.0f);
  EXPECT_EQ(local_ads->counts().interstitials_shown, ads_before + 1);
}

TEST_F(LevelFlowTest, AnObjectiveWithoutTimeFailsATimedLevelInTheFirstFrame) {
  start_level([&] { lm->objectiveManager->objectives[0].ObjectiveTime = 0.0f; });
  EXPECT_TRUE(log.contains("No Objective Found"));
  EXPECT_TRUE(lm->UseTimer);
  frames(1);
  EXPECT_FALSE(lm->UseTimer);
  frames(1);
  EXPECT_TRUE(active("LevelFailPopup"));
}

TEST_F(LevelFlowTest, FailedStopsTheTimerFailsAndPlaysLose) {
  start_level();
  frames(5);
  lm->TaskCompleted("ReachGym");
  lm->Failed();
  EXPECT_FALSE(lm->UseTimer);
  EXPECT_EQ(lm->CurrentObjectiveCount, 1);  // the failed objective's index
  EXPECT_EQ(played("Lose"), 1);
  frames(1);
  EXPECT_TRUE(active("LevelFailPopup"));
  EXPECT_EQ(time_scale(), 0.0f);
}

TEST_F(LevelFlowTest, UntimedLevelHidesTheTimerPanelAndNeverRunsTheTimer) {
  start_level([&] { lm->isTimeTrial = false; });
  EXPECT_FALSE(active("TimerPanel"));
  EXPECT_FALSE(lm->UseTimer);
  seconds(2.0f);
  EXPECT_FLOAT_EQ(lm->ObjectiveTimer, 125.4f);
  press("PauseButton");
  frames(3);
  press("ResumeButton");
  EXPECT_FALSE(lm->UseTimer);
  seconds(1.0f);
  EXPECT_FLOAT_EQ(lm->ObjectiveTimer, 125.4f);
}

TEST_F(LevelFlowTest, RidingStartLeavesThePlayerAndTheMinimapAlone) {
  load_level([&] {
    lm->PlayerStartState = PlayerState::onRide;
    lm->PlayerCurrentState = PlayerState::onRide;
  });
  frames(1);
  EXPECT_TRUE(eng::math::approximately(obj("Player")->transform().position(), eng::Vec3(0, 0, 0)));
  EXPECT_EQ(obj("Minimap")->get_component<game::MinimapNavigation>()->PlayerCamera.get(), nullptr);
  EXPECT_EQ(lm->PlayerCurrentState, PlayerState::onRide);
}

class IntroTest : public LevelFlowFixture {
 protected:
  void load_with_intro(bool skippable) {
    load_level([&, skippable] {
      lm->UseLevelStartCutscene = true;
      obj("IntroCamera")->get_component<game::LevelStartCutscene>()->IsSkipAble = skippable;
    });
    frames(1);
  }
};

TEST_F(IntroTest, IntroHidesThePlayerAndRunsItsTimeThenHandsOver) {
  load_with_intro(false);
  EXPECT_TRUE(log.contains("inCutscene"));
  EXPECT_TRUE(active("IntroCamera"));
  EXPECT_FALSE(active("Player"));
  EXPECT_FALSE(active("PlayerCamera"));
  EXPECT_FALSE(active("CutSceneSkip"));
  EXPECT_FALSE(canvas_on("HUD"));
  // LevelStartCutSceneTime (2 s) + 0.5 s: the player is back, the intro camera off.
  double took = play_until([&] { return active("Player"); });
  EXPECT_NEAR(took, 2.5, 2.0 / 60);
  EXPECT_TRUE(active("PlayerCamera"));
  EXPECT_FALSE(active("IntroCamera"));
  EXPECT_EQ(played("Click"), 1);
  // Then the description panel, 1.01 s later.
  double to_panel = play_until([&] { return active("LD"); });
  EXPECT_NEAR(to_panel, 1.01, 2.0 / 60);
}

TEST_F(IntroTest, SkipEndsTheIntroAtOnceAndOnlyOnce) {
  load_with_intro(true);
  ASSERT_TRUE(active("CutSceneSkip"));
  // Pressed at once, while the level's fader still covers the screen.
  ASSERT_GT(hud->fader->alpha(), 0.5f);
  press("CutSceneSkip");
  EXPECT_TRUE(active("Player"));
  EXPECT_TRUE(active("PlayerCamera"));
  EXPECT_FALSE(active("IntroCamera"));
  EXPECT_EQ(played("Click"), 1);
  // The button stays (scene wiring); pressing it again starts nothing.
  press("CutSceneSkip");
  EXPECT_EQ(played("Click"), 1);
  double to_panel = play_until([&] { return active("LD"); });
  EXPECT_NEAR(to_panel, 1.01, 2.0 / 60);
  // The intro's own remaining steps never run: no second hand-over at 2.5 s.
  play_until([&] { return active("StartOKButton"); });
  EXPECT_EQ(played("Click"), 1);
  EXPECT_FALSE(active("IntroCamera"));
  press("StartOKButton");
  EXPECT_TRUE(canvas_on("HUD"));
}

TEST_F(IntroTest, RidingPlayerGetsTheVehicleCameraBack) {
  load_level([&] {
    lm->UseLevelStartCutscene = true;
    lm->PlayerStartState = PlayerState::onRide;
    lm->PlayerCurrentState = PlayerState::onRide;
  });
  play_until([&] { return !active("IntroCamera") && world.time().time > 1.0; });
  EXPECT_TRUE(active("VehiclesCamera"));
  EXPECT_FALSE(active("Player"));
}

}  // namespace
