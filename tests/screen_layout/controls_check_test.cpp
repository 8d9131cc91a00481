// The screen check on small screens of its own: what it reports, and what it
// leaves alone (a button's own label and icon, what a popup's shade hides, a
// pair on the allowed list).
#include "tests/screen_layout/controls_check.hpp"
#include "tests/ui/ui_fixture.hpp"

#include <gtest/gtest.h>

namespace {

class ControlsCheckTest : public test::UiFixture {
 protected:
  ControlsCheckTest() {
    hud = canvas("HUD", 0);
    controls = canvas("PlayerControls", 1);
    popups = canvas("PopCanvas", 10);
  }
  // The faults of one look at the screen as it is.
  std::vector<screen_test::Fault> look(std::vector<screen_test::AllowedOverlap> allowed = {}) {
    screen_test::ControlsCheck check(std::move(allowed));
    check.look(es, "here", 1.5);
    return check.faults();
  }
  eng::ui::Text* label(eng::GameObject* on, const std::string& text, eng::Vec2 offset, eng::Vec2 size) {
    eng::GameObject* o = element(on, on->name + "Label", center_of(*on) + offset, size);
    auto* t = o->add_component<eng::ui::Text>();
    t->text = text;
    t->fontSize = 20;
    t->alignment = eng::ui::TextAnchor::MiddleCenter;
    t->raycastTarget = false;
    return t;
  }
  eng::GameObject *hud, *controls, *popups;
};

TEST_F(ControlsCheckTest, TwoOverlappingButtonsAreReportedWithBothPathsAndRects) {
  button(hud, "Open", {1130, 560}, {200, 70});
  button(hud, "Fight", {900, 560}, {200, 70});
  button(hud, "Jump", {1000, 540}, {100, 60});  // across both
  const auto faults = look();
  ASSERT_EQ(faults.size(), 2u) << screen_test::ControlsCheck::report(faults);
  const std::string all = screen_test::ControlsCheck::report(faults);
  EXPECT_NE(all.find("here at 1.50 s"), std::string::npos) << all;
  EXPECT_NE(all.find("/HUD/Open (1030, 525, 200 x 70) overlaps /HUD/Jump (950, 510, 100 x 60)"), std::string::npos) << all;
  EXPECT_NE(all.find("/HUD/Fight (800, 525, 200 x 70) overlaps /HUD/Jump"), std::string::npos) << all;
  // Edges that only touch are no overlap; an allowed pair is not reported.
  EXPECT_EQ(look({{"/HUD/Open", "/HUD/Jump", "meant"}, {"/Jump", "/Fight", "meant"}}).size(), 0u);
}

TEST_F(ControlsCheckTest, AControlOverTheHudsFixedPlacesIsReportedButNotThePlaceItself) {
  image(hud, "Minimap", {1080, 560}, {160, 160})->raycastTarget = false;
  image(hud, "CoinIcon", {1150, 690}, {30, 30})->raycastTarget = false;
  eng::ui::Button* pause = button(controls, "PauseButton", {1230, 600}, {70, 70});
  image(&pause->game_object(), "PauseIcon", {1230, 600}, {40, 40})->raycastTarget = false;
  image(controls, "JoystickRing", {170, 170}, {250, 250})->raycastTarget = false;
  eng::GameObject* open = &button(hud, "Open", {1130, 560}, {200, 70})->game_object();
  button(hud, "Coins", {1150, 660}, {40, 40});
  button(hud, "Left", {300, 200}, {60, 60});
  auto text_of = [](const std::vector<screen_test::Fault>& f) { return screen_test::ControlsCheck::report(f); };
  auto faults = look();
  const std::string all = text_of(faults);
  EXPECT_EQ(faults.size(), 4u) << all;
  EXPECT_NE(all.find("/HUD/Open (1030, 525, 200 x 70) lies over the minimap of /HUD/Minimap (1000, 480, 160 x 160)"),
            std::string::npos) << all;
  EXPECT_NE(all.find("/HUD/Open (1030, 525, 200 x 70) lies over the pause button of /PlayerControls/PauseButton"),
            std::string::npos) << all;
  EXPECT_NE(all.find("/HUD/Coins (1130, 640, 40 x 40) lies over the coin counter of /HUD/CoinIcon"), std::string::npos) << all;
  EXPECT_NE(all.find("/HUD/Left (270, 170, 60 x 60) lies over the stick's area of /PlayerControls/JoystickRing"),
            std::string::npos) << all;
  // The pause button and its icon are one control, and it is no fault of its own.
  open->set_active(false);
  EXPECT_EQ(look().size(), 2u) << text_of(look());
}

TEST_F(ControlsCheckTest, APopupsShadeHidesTheControlsBehindItButNotWhatIsOnIt) {
  button(hud, "Open", {1130, 560}, {200, 70});
  button(controls, "PauseButton", {1230, 600}, {70, 70});
  eng::GameObject* shade = &image(popups, "PausePopup", {640, 360}, {1280, 720})->game_object();
  button(shade, "Resume", {1130, 560}, {200, 70});
  EXPECT_TRUE(look().empty()) << screen_test::ControlsCheck::report(look());
  shade->set_active(false);
  EXPECT_EQ(look().size(), 1u) << "the two behind it overlap";
}

TEST_F(ControlsCheckTest, AControlPressedThroughAPanelDrawnOverItIsReported) {
  button(hud, "Tasks", {370, 680}, {80, 40});
  eng::GameObject* screens = canvas("Screens", 6);
  eng::ui::Image* panel = image(screens, "LabelScreen", {640, 360}, {1280, 720});
  panel->raycastTarget = false;
  const auto faults = look();
  ASSERT_EQ(faults.size(), 1u) << screen_test::ControlsCheck::report(faults);
  EXPECT_NE(faults[0].text.find("/HUD/Tasks (330, 660, 80 x 40) is pressed through /Screens/LabelScreen (0, 0, 1280 x 720)"),
            std::string::npos) << faults[0].text;
  // A panel that takes the taps on its backing hides the control; so does a
  // half-covering one at the control's middle, but a faint one does not cover.
  panel->raycastTarget = true;
  EXPECT_TRUE(look().empty()) << screen_test::ControlsCheck::report(look());
  panel->raycastTarget = false;
  panel->color.a = 0.3f;
  EXPECT_TRUE(look().empty()) << screen_test::ControlsCheck::report(look());
  // The screen fader's cover passes taps on purpose, however dark.
  panel->color.a = 1.0f;
  auto* fader = screens->add_component<eng::ui::ScreenFader>();
  fader->image = panel;
  fader->fade_in(0.0f);  // the screen black at once
  ASSERT_TRUE(panel->enabled());
  EXPECT_TRUE(look().empty()) << screen_test::ControlsCheck::report(look());
}

TEST_F(ControlsCheckTest, ATextDrawnOverAButtonMustLieInsideIt) {
  eng::GameObject* go = &button(hud, "Go", {640, 360}, {120, 50})->game_object();
  eng::ui::Text* own = label(go, "Go", {0, 0}, {120, 50});
  // The label's rect may be larger than the button: its shown lines count.
  own->rect_transform().set_size_delta({300, 50});
  EXPECT_TRUE(look().empty()) << screen_test::ControlsCheck::report(look());
  own->text = "Go to the shops";
  const auto faults = look();
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].text.find("/HUD/Go/GoLabel"), std::string::npos) << faults[0].text;
  EXPECT_NE(faults[0].text.find("(\"Go to the shops\") leaves /HUD/Go (580, 335, 120 x 50)"), std::string::npos)
      << faults[0].text;
  // A caption of another canvas drawn half over the button.
  own->text = "Go";
  eng::GameObject* note = element(controls, "Note", {760, 360}, {200, 40});
  auto* t = note->add_component<eng::ui::Text>();
  t->text = "Hello there";
  t->fontSize = 20;
  t->raycastTarget = false;
  EXPECT_EQ(look().size(), 1u);
}

}  // namespace
