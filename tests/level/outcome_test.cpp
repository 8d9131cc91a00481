// The outcome flow: pause and resume, the success and fail sequences, the
// popups' buttons, coins, the rewarded-video skip and the ad moments.
#include "tests/level/level_fixture.hpp"

#include "game/level/level_components.hpp"

namespace {

class OutcomeTest : public test::LevelFlowFixture {
 protected:
  eng::PlayerPrefs& store() { return prefs.prefs(); }
  // Wins the level by completing its three objectives.
  void win() {
    for (const char* name : {"ReachGym", "LiftWeights", "GoHome"}) lm->TaskCompleted(name);
  }
};

TEST_F(OutcomeTest, PauseStopsTimeAndTheTimerAndResumeGoesOnFromWhereItStopped) {
  start_level();
  seconds(1.0f);
  const int popups = played("popUpSound");
  press("PauseButton");
  EXPECT_EQ(time_scale(), 0.0f);
  EXPECT_FALSE(lm->UseTimer);
  EXPECT_TRUE(active("PausePopup"));
  EXPECT_TRUE(canvas_on("PopCanvas"));
  EXPECT_FALSE(canvas_on("HUD"));
  EXPECT_FALSE(canvas_on("PlayerControls"));
  EXPECT_EQ(played("popUpSound"), popups + 1);
  const float left = lm->ObjectiveTimer;
  const std::string shown = text_of("TimeText");
  seconds(5.0f);
  EXPECT_EQ(lm->ObjectiveTimer, left);
  EXPECT_EQ(text_of("TimeText"), shown);

  press("ResumeButton");
  EXPECT_EQ(time_scale(), 1.0f);
  EXPECT_TRUE(lm->UseTimer);
  EXPECT_FALSE(active("PausePopup"));
  EXPECT_FALSE(canvas_on("PopCanvas"));
  EXPECT_TRUE(canvas_on("HUD"));
  EXPECT_TRUE(canvas_on("PlayerControls"));
  seconds(1.0f);
  EXPECT_NEAR(lm->ObjectiveTimer, left - 1.0f, 1.5f / 60);
}

// In a level that is not a time trial the clock runs only once something
// switched it on (a dialogue's end); a pause stops it, and resuming lets it
// run on from there: it neither stays off for good nor starts by itself.
TEST_F(OutcomeTest, ResumeInALevelThatIsNoTimeTrialRunsTheClockOnlyIfItRanBefore) {
  for (bool running : {false, true}) {
    SCOPED_TRACE(running ? "the clock switched on" : "no clock");
    start_level([&] { lm->isTimeTrial = false; });
    EXPECT_FALSE(lm->UseTimer);
    lm->UseTimer = running;
    seconds(1.0f);
    press("PauseButton");
    EXPECT_FALSE(lm->UseTimer);
    const float left = lm->ObjectiveTimer;
    seconds(2.0f);
    press("ResumeButton");
    EXPECT_EQ(lm->UseTimer, running);
    seconds(1.0f);
    EXPECT_NEAR(lm->ObjectiveTimer, running ? left - 1.0f : left, 1.5f / 60);
  }
}

TEST_F(OutcomeTest, SuccessUnlocksTheNextLevelThenShowsThePopupAfterOneSecondAndStopsTime) {
  start_level();
  frames(2);
  win();
  // The HUD goes and level 5 is unlocked at once; the popup waits 1 s.
  EXPECT_FALSE(canvas_on("HUD"));
  EXPECT_EQ(store().get_int("openlevel"), 5);
  EXPECT_FALSE(active("LevelUpPopup"));
  EXPECT_EQ(time_scale(), 1.0f);
  const double took = play_until([&] { return active("LevelUpPopup"); });
  EXPECT_NEAR(took, 1.0, 1.5 / 60);
  EXPECT_TRUE(canvas_on("PopCanvas"));
  EXPECT_EQ(time_scale(), 0.0f);
  EXPECT_EQ(store().get_int("Coins"), 0);  // no coins are paid for a win
}

TEST_F(OutcomeTest, SuccessOnAnEarlierLevelNeverLowersTheUnlockedLevel) {
  store().set_int("openlevel", 9);
  start_level();
  win();
  EXPECT_EQ(store().get_int("openlevel"), 9);
}

TEST_F(OutcomeTest, AWinReportedWithTheTimerRunningCannotAlsoFailDuringTheWait) {
  start_level();
  lm->ObjectiveTimer = 0.5f;  // runs out inside the success sequence's 1 s wait
  gm->onSuccess();            // an activity reports the win directly
  seconds(1.2f);
  EXPECT_TRUE(active("LevelUpPopup"));
  EXPECT_FALSE(active("LevelFailPopup"));
}

TEST_F(OutcomeTest, FailAndBarrelFailShowTheirOwnPopupOneFrameLater) {
  struct Case {
    bool barrel;
    const char* popup;
    const char* other;
  };
  const Case cases[] = {{false, "LevelFailPopup", "LevelBarrelFail"}, {true, "LevelBarrelFail", "LevelFailPopup"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.popup);
    start_level();
    frames(2);
    if (c.barrel) gm->onbarrelFail();
    else gm->onFail();
    EXPECT_FALSE(canvas_on("HUD"));
    EXPECT_FALSE(active(c.popup));
    EXPECT_TRUE(lm->UseTimer);  // as it was: only the timer and Failed() stop it
    frames(1);
    EXPECT_TRUE(active(c.popup));
    EXPECT_FALSE(active(c.other));
    EXPECT_TRUE(canvas_on("PopCanvas"));
    EXPECT_EQ(time_scale(), 0.0f);
    EXPECT_EQ(store().get_int("openlevel"), 4);
  }
}

TEST_F(OutcomeTest, ReloadAndHomeLoadTheirScenesAndTheNextSceneRunsAgain) {
  start_level();
  gm->onFail();
  frames(1);
  press("ReloadButton");
  EXPECT_EQ(played("Click"), 2);  // start, reload
  frames(1);
  EXPECT_EQ(world.active_scene().name, "levelflow");
  // The reloaded level runs at normal speed again.
  frames(1);
  EXPECT_EQ(time_scale(), 1.0f);
  load_level();
  frames(1);
  gm->onHome();
  frames(1);
  EXPECT_EQ(world.active_scene().name, "Menu");
}

TEST_F(OutcomeTest, NextLevelAfterAWinSelectsItAndEndsOnLevelSelection) {
  start_level();
  win();
  play_until([&] { return active("LevelUpPopup"); });
  press("NextButton");
  EXPECT_EQ(store().get_int("key"), 5);
  frames(1);
  EXPECT_EQ(world.active_scene().name, "levelselecion");  // the later of the two loads stays
}

TEST_F(OutcomeTest, NextAfterTheLastLevelSelectsNoLevelBeyondItAndGoesToLevelSelection) {
  store().set_int("openlevel", 12);
  store().set_int("key", 12);
  start_level();
  win();
  play_until([&] { return active("LevelUpPopup"); });
  EXPECT_EQ(store().get_int("openlevel"), 13) << "the game is done";
  press("NextButton");
  EXPECT_EQ(store().get_int("key"), 12);
  frames(1);
  EXPECT_EQ(world.active_scene().name, "levelselecion");
}

TEST_F(OutcomeTest, NextLevelOnALockedLevelSelectsNothingAndGoesToLevelSelection) {
  start_level();
  gm->onNextLevel();  // level 5 is still locked
  EXPECT_EQ(store().get_int("key"), 4);
  EXPECT_EQ(store().get_int("openlevel"), 4);
  frames(1);
  EXPECT_EQ(world.active_scene().name, "levelselecion");
}

TEST_F(OutcomeTest, CoinsAdditionAddsToTheSavedBalanceAndShowsIt) {
  struct Case {
    int saved;  // -1: no balance saved yet
    int value;
    int expected;
  };
  for (const Case& c : {Case{250, 10, 260}, Case{-1, 10, 10}, Case{5, 0, 5}}) {
    store().delete_key("Coins");
    if (c.saved >= 0) store().set_int("Coins", c.saved);
    load_level();
    frames(1);
    EXPECT_EQ(text_of("CoinsText"), c.saved >= 0 ? std::to_string(c.saved) : "0");
    gm->CoinsAddition(c.value);
    EXPECT_EQ(text_of("CoinsText"), std::to_string(c.expected));
    EXPECT_EQ(store().get_int("Coins"), c.expected);
  }
}

TEST_F(OutcomeTest, SkipByVideoUnlocksOneLevelPerCompletedVideoHoweverOftenItIsPressed) {
  local_ads->settings().rewarded_available = true;
  start_level();
  gm->onFail();
  frames(1);
  local_ads->settings().display_seconds = 30.0f;  // the video stays up until the test reports it
  const int shown = local_ads->counts().rewarded_shown;
  press("SkipButton");
  press("SkipButton");  // before the video completes
  EXPECT_EQ(local_ads->counts().rewarded_shown, shown + 1) << "the video already on screen is not shown again";
  EXPECT_EQ(ads->listener_count(eng::AdEvent::RewardedVideoCompleted), 1u);
  EXPECT_EQ(store().get_int("openlevel"), 4);  // nothing until the video is watched
  ads->raise(eng::AdEvent::RewardedVideoCompleted);
  EXPECT_EQ(store().get_int("openlevel"), 5);
  ads->raise(eng::AdEvent::RewardedVideoCompleted);  // a second report of the same video
  EXPECT_EQ(store().get_int("openlevel"), 5);
  frames(1);
  EXPECT_EQ(world.active_scene().name, "levelselecion");
  // The level scene is gone and so are its handlers.
  EXPECT_EQ(ads->listener_count(eng::AdEvent::RewardedVideoCompleted), 0u);
  EXPECT_EQ(ads->listener_count(eng::AdEvent::InterstitialShown), 0u);
  EXPECT_EQ(ads->listener_count(eng::AdEvent::RewardedVideoShown), 0u);
}

TEST_F(OutcomeTest, TwoSkipsInTwoVisitsUnlockTwoLevels) {
  for (int visit = 0; visit < 2; ++visit) {
    load_level();
    frames(1);
    gm->onVideoSkip();
    ads->raise(eng::AdEvent::RewardedVideoCompleted);
    frames(1);
  }
  EXPECT_EQ(store().get_int("openlevel"), 6);
}

TEST_F(OutcomeTest, AdMomentsPreferARewardedVideoAndNeverWait) {
  start_level();
  struct Case {
    bool rewarded_available;
    int interstitials, rewarded;
  };
  for (const Case& c : {Case{false, 1, 0}, Case{true, 0, 1}}) {
    local_ads->settings().rewarded_available = c.rewarded_available;
    frames(1);  // the advertisement of the last moment closes
    const int i0 = local_ads->counts().interstitials_shown, r0 = local_ads->counts().rewarded_shown;
    press("PauseButton");
    // The popup is up in the same call: nothing waited for the advertisement.
    EXPECT_TRUE(active("PausePopup"));
    EXPECT_EQ(local_ads->counts().interstitials_shown - i0, c.interstitials);
    EXPECT_EQ(local_ads->counts().rewarded_shown - r0, c.rewarded);
    frames(1);  // the placeholder closes
    press("ResumeButton");
    frames(1);
  }
  // The shown events load the next advertisement.
  const int loads = local_ads->counts().interstitial_loads;
  ads->raise(eng::AdEvent::InterstitialShown);
  EXPECT_EQ(local_ads->counts().interstitial_loads, loads + 1);
  const int video_loads = local_ads->counts().rewarded_loads;
  ads->raise(eng::AdEvent::RewardedVideoShown);
  EXPECT_EQ(local_ads->counts().rewarded_loads, video_loads + 1);
}

TEST_F(OutcomeTest, DeveloperKeysFailOrWinTheLevel) {
  struct Case {
    eng::Key key;
    const char* popup;
  };
  for (const Case& c : {Case{eng::Key::Alpha0, "LevelFailPopup"}, Case{eng::Key::Alpha1, "LevelUpPopup"}}) {
    SCOPED_TRACE(c.popup);
    load_level();
    frames(1);
    input->push(eng::InputEvent::key_down(c.key));
    frames(1);
    EXPECT_FALSE(canvas_on("PopCanvas")) << "acts on release, not on press";
    input->push(eng::InputEvent::key_up(c.key));
    play_until([&] { return active(c.popup); }, 3.0f);
  }
}

TEST_F(OutcomeTest, ALevelcompSwitchedOnWinsTheLevel) {
  start_level();
  obj("WinTrigger")->set_active(true);
  frames(1);
  EXPECT_EQ(store().get_int("openlevel"), 5);
  play_until([&] { return active("LevelUpPopup"); });
}

TEST_F(OutcomeTest, ALevelcompActiveFromTheStartWinsAtOnce) {
  load_level([&] { obj("WinTrigger")->set_active(true); });
  const double took = play_until([&] { return active("LevelUpPopup"); });
  EXPECT_NEAR(took, 1.0 + 1.0 / 60, 1.5 / 60);
  EXPECT_EQ(store().get_int("openlevel"), 5);
}

TEST_F(OutcomeTest, HideObjectiveClosesTheListAndThePopupLayer) {
  start_level();
  objective_list().show();
  obj("PopCanvas")->get_component<eng::ui::Canvas>()->set_enabled(true);
  gm->onHideObjective();
  EXPECT_FALSE(objective_list().is_expanded());
  EXPECT_FALSE(canvas_on("PopCanvas"));
}

}  // namespace
