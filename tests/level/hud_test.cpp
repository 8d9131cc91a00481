// The HUD's show and hide operations, the message line, the objective list,
// the sound player, the fader, the objective popup and the on-screen stick.
#include "tests/level/level_fixture.hpp"

#include "game/player/joystick.hpp"

namespace {

using game::PlayerState;

class HudTest : public test::LevelFlowFixture {
 protected:
  bool pause_shown() const { return active("PauseButton"); }
  game::Joystick& stick() const { return *obj("Joystick")->get_component<game::Joystick>(); }
  // The stick's rest position as a screen point. Pressing here makes the later pointer offsets
  // equal to the stick's own offsets from rest.
  eng::Vec2 stick_rest() const {
    const eng::Vec3 p = stick().m_StartPos;
    return {p.x, p.y};
  }
  float axis(const char* name) const { return input->controls().axis(input->controls().find(name)); }
};

TEST_F(HudTest, ShowingTheControlsInAVehicleChangesNothingUntilThePlayerIsOnFootAgain) {
  start_level();
  hud->onhideControl();
  EXPECT_FALSE(pause_shown());
  // The flag reads the other way round from its name: true means the stick is frozen and ignores
  // drags.
  EXPECT_TRUE(stick().domove);
  // The state changes while the controls are hidden, so the onshowcontrol below is the call that
  // has to notice the vehicle and leave everything as it is.
  lm->SetPlayerState(PlayerState::onRide);
  hud->onshowcontrol();
  EXPECT_FALSE(pause_shown());
  EXPECT_TRUE(stick().domove);
  EXPECT_FALSE(canvas_on("PlayerControls"));
  // Showing the HUD in a vehicle brings the HUD back but not the on-foot layer.
  hud->onHideHUD();
  // The two layers are separate canvases, so the HUD can return while the on-foot controls stay
  // off.
  hud->onShowHUD();
  EXPECT_TRUE(canvas_on("HUD"));
  EXPECT_FALSE(canvas_on("PlayerControls"));
  // On foot again, the next onshowcontrol brings everything back.
  lm->SetPlayerState(PlayerState::onFoot);
  EXPECT_EQ(lm->getPlayerState(), PlayerState::onFoot);
  hud->onshowcontrol();
  EXPECT_TRUE(pause_shown());
  EXPECT_FALSE(stick().domove);
  EXPECT_TRUE(canvas_on("PlayerControls"));
  // Checked apart from the canvas: the object has to be active as well as its canvas switched on.
  EXPECT_TRUE(active("PlayerControls"));
}

TEST_F(HudTest, HidingTheControlsLeavesTheHudAndFreezesAndCentresTheStick) {
  start_level();
  // Switched off first, so that finding it on at the end shows that onhideControl turns it back
  // on.
  input->controls().set_simulate_mouse_with_touches(false);
  const eng::Vec2 rest = stick_rest();
  es->pointer_down(rest);
  es->pointer_move(rest + eng::Vec2(30, 0));
  es->pointer_move(rest + eng::Vec2(60, -40));
  // The stick's range is 100 pixels: offsets of 60 and -40 from rest read as 0.6 and -0.4.
  EXPECT_NEAR(axis("Horizontal"), 0.6f, 1e-5f);
  EXPECT_NEAR(axis("Vertical"), -0.4f, 1e-5f);
  hud->onhideControl();
  EXPECT_TRUE(canvas_on("HUD"));  // timer, coins and objective list stay
  EXPECT_FALSE(canvas_on("PlayerControls"));
  EXPECT_FALSE(pause_shown());
  // The pointer is still down here, so the zeros come from hiding the controls and not from a
  // release.
  EXPECT_EQ(axis("Horizontal"), 0.0f);
  EXPECT_EQ(axis("Vertical"), 0.0f);
  EXPECT_TRUE(eng::math::approximately(stick().transform().position(), stick().m_StartPos));
  EXPECT_TRUE(input->controls().simulate_mouse_with_touches());
  es->pointer_up(rest);
}

TEST_F(HudTest, EachMessageSchedulesItsOwnHideAndTheFirstHideEndsTheSecondMessage) {
  start_level();
  const double t0 = world.time().time;
  hud->ShowMessage("Wrong vehicle", 2.0f);
  EXPECT_TRUE(active("SpecialMessage"));
  EXPECT_EQ(text_of("SpecialMessage"), "Wrong vehicle");
  play_until([&] { return world.time().time - t0 >= 1.0; });
  hud->ShowMessage("Get out first", 2.0f);
  EXPECT_EQ(text_of("SpecialMessage"), "Get out first");
  // One second had passed before the second message, so adding it gives the time since t0. The
  // first message's hide falls due at 2 s and the second's at 3 s; ending at 2 shows that the
  // earlier hide is not cancelled.
  const double hidden_at = play_until([&] { return !active("SpecialMessage"); }) + 1.0;
  EXPECT_NEAR(hidden_at, 2.0, 2.0 / 60);
  // The text stays; only the line is hidden.
  EXPECT_EQ(text_of("SpecialMessage"), "Get out first");
  // The one-argument form changes the text and nothing else.
  hud->ShowMessage("Quiet");
  EXPECT_FALSE(active("SpecialMessage"));
  EXPECT_EQ(text_of("SpecialMessage"), "Quiet");
  // Runs well past the time at which the second message's own hide was due, to show that the line
  // also stays off afterwards.
  seconds(3.0f);
  EXPECT_FALSE(active("SpecialMessage"));
}

TEST_F(HudTest, MessagesWaitWhileTheGameIsPaused) {
  start_level();
  hud->ShowMessage("Hint", 1.0f);
  press("PauseButton");
  // Three times the message's duration passes in frames, but the hide waits on game time, which
  // stands still during the pause.
  seconds(3.0f);
  EXPECT_TRUE(active("SpecialMessage"));
  press("ResumeButton");
  // Almost the whole second is still to run after the resume; the limit leaves half a second of
  // slack.
  play_until([&] { return !active("SpecialMessage"); }, 1.5f);
}

TEST_F(HudTest, SetObjectiveListReplacesTheOptionsAndSelects) {
  load_level();
  frames(1);
  int notified = 0;
  objective_list().onValueChanged.add_listener([&] { ++notified; });
  hud->setObjectiveList({"one", "two", "three"}, 2);
  EXPECT_EQ(objective_list().options.size(), 3u);
  EXPECT_EQ(objective_list().value(), 2);
  // Replacing the options and selecting an entry count as one change, so a listener hears of it
  // once.
  EXPECT_EQ(notified, 1);
  hud->setObjectiveList({"a", "b"}, 7);  // clamped to the options
  EXPECT_EQ(objective_list().value(), 1);
  // With no options there is no last entry to clamp to, and the value falls back to 0.
  hud->setObjectiveList({}, 0);
  EXPECT_TRUE(objective_list().options.empty());
  EXPECT_EQ(objective_list().value(), 0);
}

TEST_F(HudTest, PlaySoundPlaysASetClipOnceAndIgnoresAnUnsetOne) {
  load_level();
  frames(1);
  game::AudioManager& am = *game::AudioManager::instance;
  // Drops what was recorded while the level loaded and started, so the count below covers just the
  // four calls.
  audio->clear();
  const std::size_t lines = log.lines().size();
  am.PlaySound(am.explosion);
  am.PlaySound(am.explosion);  // overlapping: both play
  am.PlaySound(nullptr);
  eng::Ref<game::AudioClip> unset;
  am.PlaySound(unset);
  // Four calls give two records: the null clip and the unset reference play nothing, and the log
  // check at the end shows that they are skipped silently.
  ASSERT_EQ(audio->records().size(), 2u);
  for (const auto& r : audio->records()) {
    EXPECT_EQ(r.event, eng::AudioEvent::OneShot);
    EXPECT_EQ(r.clip, "explosion");
    EXPECT_EQ(r.source, "Sound");
  }
  EXPECT_TRUE(sound->is_playing());
  EXPECT_EQ(log.lines().size(), lines);
}

TEST_F(HudTest, TheLevelFaderComesFromTheTemplateAndClearsInOneSecond) {
  load_level();
  frames(1);
  eng::ui::ScreenFader* fader = hud->fader.get();
  ASSERT_NE(fader, nullptr);
  EXPECT_EQ(fader->game_object().name, "LevelFader");
  // Not exactly 1, because the starting frame may already have begun the fade.
  EXPECT_GT(fader->alpha(), 0.9f);
  seconds(0.5f);
  EXPECT_NEAR(fader->alpha(), 0.5f, 0.05f);
  // Brings the total to 1.05 s, three frames past the end of the fade, where alpha has to be
  // exactly 0 and not merely close.
  seconds(0.55f);
  EXPECT_EQ(fader->alpha(), 0.0f);
}

TEST_F(HudTest, AFaderInTheSceneIsUsedInsteadOfTheTemplate) {
  // Created before the first frame, so the fader is already in the scene when the HUD starts and
  // looks for one.
  load_level([&] { eng::ui::ScreenFader::create(world); });
  frames(1);
  std::vector<eng::ui::ScreenFader*> faders;
  world.find_objects_of_type(faders, true);
  EXPECT_EQ(faders.size(), 1u);
  EXPECT_EQ(hud->fader.get(), faders.front());
}

TEST_F(HudTest, ObjectivePopupKeepsTheListOpenUntilClosed) {
  load_level();
  eng::Sprite background;
  background.name = "ItemBackground";
  eng::GameObject* popup = world.create_object("ObjectivePopup");
  auto* co = popup->add_component<game::ControlObjectives>();
  co->ObjectiveList = &objective_list();
  co->sp = &background;
  frames(1);
  EXPECT_EQ(obj("Item Background")->get_component<eng::ui::Image>()->sprite.get(), &background);
  EXPECT_TRUE(objective_list().is_expanded());
  // The popup opens the list again on the next frame, so hiding it has no lasting effect while the
  // popup is on.
  objective_list().hide();
  frames(1);
  EXPECT_TRUE(objective_list().is_expanded());
  co->closeObjectivePopUp();
  EXPECT_FALSE(popup->active_self());
  // The same call now sticks, because the closed popup is inactive and no longer reopens the list.
  objective_list().hide();
  frames(1);
  EXPECT_FALSE(objective_list().is_expanded());
}

// --- The on-screen stick -------------------------------------------------------------------

TEST_F(HudTest, StickSaturatesAtItsRangeAndReturnsToRestOnRelease) {
  start_level();
  const eng::Vec2 rest = stick_rest();
  struct Case {
    eng::Vec2 to;
    float h, v;
  };
  // Each axis is clamped on its own: a drag to (-300, -300) gives -1 on both, not the 0.7 of a
  // round limit. Fractions are cut, not rounded: 25.7 becomes 25 pixels and reads 0.25, where
  // rounding would give 0.26.
  const Case cases[] = {
      {{500, 0}, 1.0f, 0.0f}, {{-500, 0}, -1.0f, 0.0f}, {{0, 400}, 0.0f, 1.0f},
      {{-300, -300}, -1.0f, -1.0f}, {{25.7f, 50.2f}, 0.25f, 0.5f},  // offsets are whole pixels
  };
  for (const Case& c : cases) {
    // A complete press, move and release, after which the axes must be back at zero.
    es->drag(rest, rest + c.to, 1);
    // The release put it back; drag again without releasing to read it.
    EXPECT_EQ(axis("Horizontal"), 0.0f);
    es->pointer_down(rest);
    es->pointer_move(rest + c.to);
    EXPECT_NEAR(axis("Horizontal"), c.h, 1e-5f) << c.to.x << "," << c.to.y;
    EXPECT_NEAR(axis("Vertical"), c.v, 1e-5f) << c.to.x << "," << c.to.y;
    es->pointer_up(rest + c.to);
    EXPECT_EQ(axis("Horizontal"), 0.0f);
    EXPECT_EQ(axis("Vertical"), 0.0f);
  }
}

TEST_F(HudTest, FrozenStickIgnoresDragsButStillRecentres) {
  start_level();
  const eng::Vec2 rest = stick_rest();
  es->pointer_down(rest);
  es->pointer_move(rest + eng::Vec2(50, 0));
  // Frozen in the middle of a drag: the move to (90, 90) is dropped and the axes keep their last
  // values, 0.5 and 0.
  stick().domove = true;
  es->pointer_move(rest + eng::Vec2(90, 90));
  EXPECT_NEAR(axis("Horizontal"), 0.5f, 1e-5f);
  EXPECT_EQ(axis("Vertical"), 0.0f);
  // Returns the stick to rest and zeroes its axes even while frozen and with the pointer still
  // down.
  stick().abc();
  EXPECT_EQ(axis("Horizontal"), 0.0f);
  EXPECT_TRUE(eng::math::approximately(stick().transform().position(), stick().m_StartPos));
  es->pointer_up(rest);
}

TEST_F(HudTest, StickDrivesOnlyTheAxesItUsesAndRemovesThemWhenDisabled) {
  load_level([&] {
    // The stick registers its axes when it is enabled, so a new choice or name takes effect after
    // the off and on below.
    stick().axesToUse = game::AxisOption::OnlyVertical;
    stick().verticalAxisName = "Verticall";
    stick().set_enabled(false);  // re-enabled below: the axes follow the new choice
    stick().set_enabled(true);
  });
  play_until([&] { return active("StartOKButton"); });
  press("StartOKButton");
  eng::TouchControls& tc = input->controls();
  EXPECT_TRUE(tc.axis_registered("Verticall"));
  EXPECT_FALSE(tc.axis_registered("Horizontal"));
  const eng::Vec2 rest = stick_rest();
  es->pointer_down(rest);
  // The 80 pixels sideways are dropped for both the axis and the stick's position; the 40 upwards
  // read as 0.4.
  es->pointer_move(rest + eng::Vec2(80, 40));
  EXPECT_NEAR(tc.axis(tc.find("Verticall")), 0.4f, 1e-5f);
  EXPECT_TRUE(eng::math::approximately(stick().transform().position(), stick().m_StartPos + eng::Vec3(0, 40, 0)));
  es->pointer_up(rest);
  stick().set_enabled(false);
  EXPECT_FALSE(tc.axis_registered("Verticall"));
}

// The pad goes with the stick, whatever switches the stick off: the
// component, its object, or the scene that made it off.
TEST_F(HudTest, TheStickTakesItsPadWithItWhenItIsOff) {
  start_level();
  eng::GameObject& pad = *world.create_object("Pad");
  stick().pad = &pad;
  stick().set_enabled(false);
  EXPECT_FALSE(pad.active_self());
  stick().set_enabled(true);
  EXPECT_TRUE(pad.active_self());
  // The component itself stays enabled here; switching its object off has to hide the pad too.
  stick().game_object().set_active(false);
  EXPECT_FALSE(pad.active_self());
  stick().game_object().set_active(true);
  EXPECT_TRUE(pad.active_self());

  // Built as a scene builds its objects: awake once the batch is closed.
  eng::GameObject* other_pad = nullptr;
  {
    // The batch holds back waking, so the stick is already disabled when it wakes. It has had no
    // switch from on to off that could hide the pad, and must do so from its initial state.
    eng::World::Batch batch(world);
    auto& other = *world.create_object("OffStick")->add_component<game::Joystick>();
    other_pad = world.create_object("OtherPad");
    other.pad = other_pad;
    other.set_enabled(false);
  }
  EXPECT_FALSE(other_pad->active_self()) << "a stick made off hides its pad from the start";
}

}  // namespace
