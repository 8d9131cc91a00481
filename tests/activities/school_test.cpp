// The school level (scenes/tests/school.scene.json): the timed classroom
// components, the kids' wall, the quiz, and the classification game played
// by dragging its pictures with the pointer.
#include "engine/scene/check.hpp"
#include "tests/activities/activities_fixture.hpp"

#include <algorithm>
#include <numeric>
#include <ostream>

namespace test {
namespace {

using game::ClassificationActivity;

// Plays the school level from a started scene: a test switches an object on, enters a volume,
// presses a button or drags a picture, lets simulated time run, and reads back what is active,
// played or counted. Waits are set just short of a delay and then just past it, so both an early
// and a late reaction fail. In the classification tests, start_classifying has to come before any
// drop, since it brings up the first picture. The drop helpers then ask the game which picture is
// shown, so no test relies on the presentation order.
class School : public ActivitiesFixture {
 protected:
  void SetUp() override { start_school(); }

  // An untagged kinematic ball, away from every volume.
  eng::GameObject& ball() {
    // Without gravity and kinematic, the ball stays where it is put while the world steps. Having
    // no tag is what sets it apart from the player in the trigger tests.
    eng::GameObject* b = world.create_object("Ball");
    b->transform().set_position(eng::Vec3(0, 0, -30));
    b->add_component<eng::SphereCollider>();
    auto* body = b->add_component<eng::Rigidbody>();
    body->is_kinematic = true;
    body->use_gravity = false;
    return *b;
  }
  ClassificationActivity& game() const { return component<ClassificationActivity>("Classification"); }
  // The picture the classification game shows now (the last shown while two are up).
  std::string shown_picture() const {
    const ClassificationActivity& g = game();
    // currentIndex can stand one past the end once the last picture has been placed, so it is
    // clamped to the last entry: with nine pictures, 9 becomes 8.
    const int k = std::min<int>(g.currentIndex, static_cast<int>(g.list.size()) - 1);
    // The numbers in list count from 1 and Draggables from 0, hence the subtraction: an entry of 4
    // names Draggables[3].
    return g.Draggables[static_cast<std::size_t>(g.list[static_cast<std::size_t>(k)] - 1)]->name;
  }
  // Taps the start button and waits until the first picture is up.
  void start_classifying() {
    press("ClassifyStart");
    seconds(1.1f);
    // A failed ASSERT leaves only this helper, not the test that called it; the test then runs on
    // and fails at its later checks too.
    ASSERT_TRUE(active(shown_picture()));
  }
  // Drops the shown picture on its own slot and waits for the next one.
  void place_right() {
    // Slots are found by name, the picture's own name followed by "Slot", so a picture renamed in
    // the scene needs its slot renamed with it.
    const std::string p = shown_picture();
    drag_onto(p, p + "Slot");
    seconds(1.1f);
  }
  // Drops the shown picture on another picture's slot.
  void place_wrong() {
    const std::string p = shown_picture();
    // AppleSlot is wrong for every picture but Apple, which therefore gets CarrotSlot. Only one
    // step follows, so the caller can still see the feedback that a longer wait would take away.
    drag_onto(p, p == "Apple" ? "CarrotSlot" : "AppleSlot");
    world.step();
  }
};

// --- Timed classroom components ---------------------------------------------------------------

TEST_F(School, TeacherSetsItsTriggerFiveSecondsAfterItStarts) {
  obj("Teacher")->set_active(true);
  // The two waits bracket the delay: nothing yet at 4.9 s, set by 5.1 s.
  seconds(4.9f);
  EXPECT_FALSE(component<eng::Animator>("Teacher").get_bool("a"));
  seconds(0.2f);
  EXPECT_TRUE(component<eng::Animator>("Teacher").get_bool("a"));
  EXPECT_EQ(component<game::teacheranim>("Teacher").anim.get(), &component<eng::Animator>("Teacher"));
}

TEST_F(School, AssignmentClosesAfterFourSecondsAndGivesTheControlsBack) {
  // The controls are hidden by hand first, so that their return at the end can only come from the
  // assignment closing.
  hud->onhideControl();
  obj("AssignmentPanel")->set_active(true);
  obj("AssignmentEnd")->set_active(true);
  seconds(3.9f);
  EXPECT_TRUE(active("AssignmentPanel"));
  EXPECT_FALSE(controls_shown());
  seconds(0.2f);
  EXPECT_FALSE(active("AssignmentPanel"));
  EXPECT_TRUE(controls_shown());
}

TEST_F(School, ReportShowsForThreeSecondsFromTheFirstEntryAndKeepsTheControlsHidden) {
  ASSERT_GT(enter_trigger(world, *obj("Player"), *obj("ReportVolume")), 0);
  EXPECT_TRUE(active("ReportPanel"));
  EXPECT_FALSE(controls_shown());
  seconds(1.0f);
  // A second entry within the 3 s, by anything at all (no tag is tested).
  ASSERT_GT(enter_trigger(world, ball(), *obj("ReportVolume")), 0);
  // This brings the time since the first entry to 2.6 s, and the next wait to 3.1 s. A sequence
  // counted from the second entry would run until 4 s, so a panel closed by 3.1 s was closed by
  // the first.
  seconds(3.0f - 1.0f - 0.4f);
  EXPECT_TRUE(active("ReportPanel"));
  seconds(0.5f);
  EXPECT_FALSE(active("ReportPanel"));   // the first sequence ended
  EXPECT_FALSE(active("ReportVolume"));  // and took the trigger with it
  EXPECT_FALSE(controls_shown());        // the next step of the level gives them back
}

TEST_F(School, KidsWallSecondChoiceWithinASecondKeepsTheSecondDecoration) {
  // Shown explicitly first, so that the HUD found off below was switched off by the wall.
  hud->onShowHUD();
  ASSERT_GT(enter_trigger(world, *obj("Player"), *obj("KidsWall")), 0);
  EXPECT_TRUE(active("DecorationChoice"));
  EXPECT_TRUE(active("DesignCamera"));
  EXPECT_FALSE(canvas_on("HUD"));

  press("Design2Button");
  EXPECT_TRUE(active("Decoration2"));
  EXPECT_FALSE(active("Decoration1"));
  EXPECT_FALSE(active("Decoration3"));
  seconds(0.5f);
  press("Design3Button");
  EXPECT_TRUE(active("Decoration3"));
  EXPECT_FALSE(active("Decoration2"));

  // 1.1 s after the first choice but only 0.6 s after the second: the first choice's sequence
  // closes the wall, and the decoration chosen last remains.
  seconds(0.6f);  // one second after the first choice
  EXPECT_FALSE(active("DecorationChoice"));
  EXPECT_FALSE(active("DesignCamera"));
  EXPECT_FALSE(active("WallSystem"));
  EXPECT_TRUE(canvas_on("HUD"));
  EXPECT_TRUE(active("Decoration3"));

  // The HUD is hidden again by hand at 1.1 s. The second choice's sequence is due at 1.5 s, so
  // finding the HUD on at 1.6 s shows that this sequence ran as well, even though the wall was
  // already closed.
  hud->onHideHUD();
  seconds(0.5f);  // the second closing sequence repeats the closing steps
  EXPECT_TRUE(canvas_on("HUD"));
}

TEST_F(School, KidsWallIgnoresAnythingButThePlayer) {
  // Asserting that the entry took place keeps the test from passing merely because the ball missed
  // the volume.
  ASSERT_GT(enter_trigger(world, ball(), *obj("KidsWall")), 0);
  EXPECT_FALSE(active("DecorationChoice"));
}

TEST_F(School, KeptControlsComeBackWithinATenthOfASecondUnlessTimeStands) {
  obj("KeepControls")->set_active(true);
  world.step();
  EXPECT_FALSE(active("MobileButtons"));  // hidden when it starts
  seconds(0.12f);
  EXPECT_TRUE(active("MobileButtons"));

  // Hidden a second time, to show that the check repeats and is not a single delayed step after
  // the start.
  obj("MobileButtons")->set_active(false);
  seconds(0.12f);
  EXPECT_TRUE(active("MobileButtons"));

  world.time().time_scale = 0.0f;
  obj("MobileButtons")->set_active(false);
  // At sixty frames a second this would be half a second, five times the wait that is enough when
  // time runs.
  frames(30);
  EXPECT_FALSE(active("MobileButtons"));
  world.time().time_scale = 1.0f;
  seconds(0.12f);
  EXPECT_TRUE(active("MobileButtons"));

  // Once the keeper is switched off nothing brings the buttons back, so the repeating check ends
  // with its object.
  obj("KeepControls")->set_active(false);
  obj("MobileButtons")->set_active(false);
  seconds(0.5f);
  EXPECT_FALSE(active("MobileButtons"));
}

TEST_F(School, SliderCheckHidesTheMovementControlsWhenItStarts) {
  // Without this precondition the test would also pass on a level whose controls were hidden from
  // the start.
  ASSERT_TRUE(controls_shown());
  obj("SliderCheck")->set_active(true);
  world.step();
  EXPECT_FALSE(controls_shown());
  EXPECT_FALSE(active("PauseButton"));
}

// --- The quiz ---------------------------------------------------------------------------------------

struct QuizCase {
  // Serves both as the name of the button to press and as the suffix of the test's name, so it may
  // hold only letters, digits and underscores.
  const char* answer;
  bool passes;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// QuizCase. Without it a failure would print the raw bytes of the struct, pointer included.
inline void PrintTo(const QuizCase& c, std::ostream* os) { *os << c.answer; }
// School is already a test fixture, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class Quiz : public School, public ::testing::WithParamInterface<QuizCase> {};

TEST_P(Quiz, RightAnswerCompletesTheObjectiveWrongAnswerFailsTheLevel) {
  const QuizCase c = GetParam();
  // Starting from hidden controls lets one check serve both cases: a right answer gives them back,
  // a wrong one leaves them hidden.
  hud->onhideControl();
  obj("Quiz")->set_active(true);
  press(c.answer);
  seconds(0.5f);
  EXPECT_EQ(lm->ObjectiveCompleted, c.passes ? 1 : 0);
  // A wrong answer leaves the quiz open beneath the fail popup; only a right one closes it.
  EXPECT_EQ(active("Quiz"), !c.passes);
  EXPECT_EQ(active("LevelFailPopup"), !c.passes);
  EXPECT_EQ(controls_shown(), c.passes);
}

INSTANTIATE_TEST_SUITE_P(Answers, Quiz,
                         ::testing::Values(QuizCase{"RightAnswer", true}, QuizCase{"WrongAnswer", false}),
                         [](const auto& info) { return std::string(info.param.answer); });

// --- Drag and drop ---------------------------------------------------------------------------------

TEST_F(School, PresentationOrderIsAPermutationOfThePictures) {
  // Sorted in a copy, so the game's own order is left alone. Equality with 1 to 9 then rules out a
  // missing, repeated or out-of-range number at once.
  std::vector<int> order = game().list;
  std::sort(order.begin(), order.end());
  std::vector<int> expected(9);
  std::iota(expected.begin(), expected.end(), 1);
  EXPECT_EQ(order, expected);
  EXPECT_TRUE(active("ClassifyStart"));
  for (int i = 0; i < 9; ++i) EXPECT_FALSE(obj(game().Draggables[static_cast<std::size_t>(i)]->name)->active_self());
}

TEST_F(School, ADropOutsideEverySlotReturnsThePictureAndDecidesNothing) {
  start_classifying();
  const std::string p = shown_picture();
  eng::GameObject* picture = obj(p);
  // Parent and position are noted before the drag, as both have to be restored after a drop on no
  // slot.
  eng::Transform* tray = picture->transform().parent();
  const eng::Vec3 from = picture->transform().position();
  drag_to(p, {100.0f, 400.0f});  // on no slot
  EXPECT_EQ(picture->transform().parent(), tray);
  EXPECT_EQ(picture->transform().position(), from);
  EXPECT_EQ(game().RightDecisions, 0);
  EXPECT_EQ(game().WrongDecision, 0);
  EXPECT_EQ(game::DraggableImage::DraggedItem.get(), nullptr);  // the drag's end lets it go
  ASSERT_NE(picture->get_component<game::DraggableImage>(), nullptr);
  // With raycasts left off, the pointer would pass through the picture and the second drag below
  // could not pick it up.
  EXPECT_TRUE(picture->get_component<eng::ui::CanvasGroup>()->blocksRaycasts);

  drag_onto(p, p + "Slot");  // still draggable
  EXPECT_EQ(&picture->transform().parent()->game_object(), obj(p + "Slot"));
  EXPECT_EQ(game().RightDecisions, 1);
}

TEST_F(School, ADragOfSomethingElseEndingOnASlotPlacesNothing) {
  start_classifying();
  const std::string p = shown_picture();
  // This earlier drag would expose a picture still remembered as dragged: the slot would then
  // place it when the slider is let go there.
  drag_to(p, {100.0f, 400.0f});  // the picture dropped on no slot first
  // A slider under the classification canvas, dragged onto the picture's own slot.
  eng::GameObject* volume = world.create_object("Volume", &obj("Classification")->transform());
  // The slider is placed at (300, 80), the point where the drag below begins, so the pointer takes
  // hold of the slider and not of a picture.
  volume->add_component<eng::ui::RectTransform>()->set_layout({0, 0}, {0, 0}, {0.5f, 0.5f}, {300, 80}, {200, 40});
  volume->add_component<eng::ui::Image>();
  volume->add_component<eng::ui::Slider>();
  world.step();
  es->drag({300, 80}, centre(p + "Slot"), 6);
  world.step();
  EXPECT_EQ(game().RightDecisions, 0);
  EXPECT_EQ(game().WrongDecision, 0);
  EXPECT_EQ(obj(p)->transform().parent(), &obj("Tray")->transform());
}

TEST_F(School, AWrongSlotSendsNotSlottedAndTheSamePictureStays) {
  start_classifying();
  const std::string p = shown_picture();
  const eng::Vec3 from = obj(p)->transform().position();
  place_wrong();
  EXPECT_EQ(game().WrongDecision, 1);
  EXPECT_EQ(obj(p)->transform().position(), from);
  EXPECT_TRUE(active("WrongFeedback"));
  EXPECT_EQ(played("wrong"), 1u);
  // The slot remembers the last picture dropped on it even when it turned it down, whereas the
  // dragged item is cleared when the drag ends.
  EXPECT_EQ(game::SlotHandler::SlottedObject.get(), obj(p));
  EXPECT_EQ(game::DraggableImage::DraggedItem.get(), nullptr);
  seconds(1.1f);
  EXPECT_FALSE(active("WrongFeedback"));
  EXPECT_EQ(shown_picture(), p);
  EXPECT_TRUE(active(p));
}

TEST_F(School, ARightSlotTakesThePictureForGoodAndShowsTheNextOne) {
  start_classifying();
  const std::string first = shown_picture();
  drag_onto(first, first + "Slot");
  eng::GameObject* picture = obj(first);
  EXPECT_EQ(&picture->transform().parent()->game_object(), obj(first + "Slot"));
  EXPECT_EQ(picture->transform().position(), obj(first + "Slot")->transform().position());
  // The drag component itself is removed, which is what makes the placement final.
  EXPECT_EQ(picture->get_component<game::DraggableImage>(), nullptr);  // no longer draggable
  EXPECT_TRUE(active("RightFeedback"));
  EXPECT_EQ(played("correct"), 1u);
  EXPECT_EQ(component<game::SlotHandler>(first + "Slot").Item(), picture);
  EXPECT_TRUE(log.contains("has child"));

  seconds(1.1f);
  EXPECT_FALSE(active("RightFeedback"));
  const std::string second = shown_picture();
  EXPECT_NE(second, first);
  EXPECT_TRUE(active(second));
  EXPECT_FALSE(active(first));  // the previous picture goes with the next one up
}

TEST_F(School, ASlotWithItsItemSetRejectsEveryPicture) {
  start_classifying();
  const std::string p = shown_picture();
  // Any object set as the item will do. The slot then refuses even its own picture, and the
  // refusal counts as a wrong decision.
  component<game::SlotHandler>(p + "Slot").item = obj("Tray");
  drag_onto(p, p + "Slot");
  EXPECT_EQ(game().RightDecisions, 0);
  EXPECT_EQ(game().WrongDecision, 1);
  EXPECT_EQ(obj(p)->transform().parent(), &obj("Tray")->transform());
}

// --- Classification outcomes ------------------------------------------------------------------

TEST_F(School, EightRightDropsOfNineWinWhileTheNinthPictureIsShown) {
  start_classifying();
  // Eight right drops are enough whatever the number of pictures. Each call also waits for the
  // next picture, so the ninth is up when the checks run.
  for (int i = 0; i < 8; ++i) place_right();
  EXPECT_EQ(game().RightDecisions, 8);
  EXPECT_TRUE(active("Classification"));
  EXPECT_TRUE(active(shown_picture()));  // the ninth
  EXPECT_EQ(played("Win"), 1u);
  EXPECT_TRUE(game().e);
  EXPECT_TRUE(active("LevelUpPopup"));
  EXPECT_FALSE(active("LevelFailPopup"));
  EXPECT_EQ(eng::PlayerPrefs::current().get_int("openlevel"), 5);
}

TEST_F(School, WithExactlyEightPicturesTheLastRightDropWinsAndCloses) {
  // SetUp has already started the level with nine pictures. It is loaded afresh so that one can be
  // removed before the order is drawn up from those left.
  load_school();
  game().Draggables.pop_back();  // before the game starts
  // Bounded, so that a button which never appears ends in a failed test and not in an endless
  // loop.
  for (int i = 0; i < 600 && !active("StartOKButton"); ++i) world.step();
  press("StartOKButton");
  world.step();
  ASSERT_EQ(game().list.size(), 8u);
  start_classifying();
  // Here the winning drop is also the last in the list, so the game closes as well as wins.
  for (int i = 0; i < 8; ++i) place_right();
  EXPECT_FALSE(active("Classification"));
  EXPECT_TRUE(log.contains("Classification is completed"));
  EXPECT_EQ(played("Win"), 1u);
  EXPECT_TRUE(active("LevelUpPopup"));
}

TEST_F(School, TheSecondWrongDropLosesAndAThirdChangesNothing) {
  start_classifying();
  place_right();
  place_wrong();
  // Long enough for a loss to show, had the first wrong drop been enough for one.
  seconds(0.5f);
  EXPECT_FALSE(active("LevelFailPopup"));
  place_wrong();
  seconds(0.2f);
  EXPECT_TRUE(active("LevelFailPopup"));
  EXPECT_EQ(played("Lose"), 1u);
  EXPECT_TRUE(game().d);
  EXPECT_EQ(world.time().time_scale, 0.0f);

  // The fail popup covers the pictures; a third wrong drop reported all the same.
  game().NotSlotted();
  frames(5);
  // The counter goes on past the losing number, yet the clip is played only once.
  EXPECT_EQ(game().WrongDecision, 3);
  EXPECT_EQ(played("Lose"), 1u);
  EXPECT_FALSE(active("LevelUpPopup"));
}

TEST_F(School, AGameThatIsLostIsNotWonAfterwards) {
  start_classifying();
  place_wrong();
  place_wrong();
  seconds(0.2f);
  ASSERT_TRUE(active("LevelFailPopup"));
  // The loss left the time scale at 0, and waits on game time run only once it is back at 1.
  world.time().time_scale = 1.0f;  // as if resumed
  for (int i = 0; i < 8; ++i) place_right();
  EXPECT_EQ(played("Win"), 0u);
  EXPECT_FALSE(active("LevelUpPopup"));
}

TEST(SchoolScenes, PassTheSceneCheck) {
  // No fixture sets anything up for this test, so the classes are registered here, before the
  // scenes that use them are checked.
  game::register_all_classes();
  eng::CheckResult r = eng::check_scene_paths(
      {test_scene_dir() / "school.scene.json", test_scene_dir() / "labelling.scene.json"});
  // Compared as text, so that a failure prints the problems found.
  EXPECT_EQ(r.report.to_string(), "");
  // An empty report would also result if no file had been read; the count rules that out.
  EXPECT_EQ(r.files, 2u);
}

}  // namespace
}  // namespace test
