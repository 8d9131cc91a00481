// The labelling screens (scenes/tests/labelling.scene.json), one leading to
// the next: the sky labelled, the fruit described aloud, the numbers put in
// order, played with the pointer through the event system.
#include "tests/activities/activities_fixture.hpp"

#include <filesystem>
#include <ostream>

namespace test {
namespace {

class Labelling : public ActivitiesFixture {
 protected:
  void SetUp() override { load("labelling"); }

  // The start button of `screen` and its label, shown or not.
  eng::GameObject& start_of(const std::string& screen) const {
    // Looked up inside the screen, because each screen has a start button of this same name.
    eng::Transform* t = obj(screen)->transform().find("TapToStart");
    EXPECT_NE(t, nullptr) << screen;
    return t->game_object();
  }
  eng::ui::Button& start_button(const std::string& screen) const {
    return *start_of(screen).get_component<eng::ui::Button>();
  }
  const std::string& label(const std::string& screen) const {
    return start_of(screen).transform().child(0)->game_object().get_component<eng::ui::Text>()->text;
  }
  // Waits out the instruction and taps the start button of `screen`.
  void begin(const std::string& screen) {
    // Just past the eight seconds during which the button takes no taps.
    seconds(8.1f);
    tap_start(screen);
  }
  void tap_start(const std::string& screen) {
    // Goes through the event system rather than calling the button, so a button that is not
    // interactable ignores it as it would for a player.
    es->tap(start_of(screen).get_component<eng::ui::RectTransform>()->screen_rect().center());
    world.step();
  }
  // Shows `screen` straight away, as the screen before it would.
  void open(const std::string& screen, const std::string& language = {}) {
    obj("LabelScreen")->set_active(false);
    // The language must be set before the screen is activated, since the screen stores it in the
    // preferences when it starts. Only a screen with a LabelImagewithVideo can be given one, in
    // practice DescribeScreen.
    if (!language.empty()) component<game::LabelImagewithVideo>(screen).Language = language;
    obj(screen)->set_active(true);
    world.step();
  }
};

TEST_F(Labelling, StartButtonIsUnusableDuringTheEightSecondInstruction) {
  world.step();
  EXPECT_EQ(label("LabelScreen"), "Drag each picture onto its name");
  EXPECT_FALSE(start_button("LabelScreen").is_interactable());
  // Sampled at 7.8 and then 8.1 seconds, on either side of the instruction's end.
  seconds(7.8f);
  tap_start("LabelScreen");
  EXPECT_TRUE(start_of("LabelScreen").active_self());  // the tap did nothing
  seconds(0.3f);
  EXPECT_EQ(label("LabelScreen"), "Tap to Start");
  EXPECT_TRUE(start_button("LabelScreen").is_interactable());
  tap_start("LabelScreen");
  EXPECT_FALSE(start_of("LabelScreen").active_self());
}

TEST_F(Labelling, ScreenWritesItsLanguageAndReadsItBack) {
  // A different value is stored before the reload, so that reading English afterwards proves the
  // screen overwrote it.
  eng::PlayerPrefs::current().set_string("Language", "Arabic");
  load("labelling");
  world.step();
  EXPECT_EQ(eng::PlayerPrefs::current().get_string("Language"), "English");
  EXPECT_EQ(component<game::LabeImage>("LabelScreen").Language, "English");
}

TEST_F(Labelling, ThreeRightDropsShowTheNextScreenWrongOnesChangeNothingVisible) {
  begin("LabelScreen");
  auto& screen = component<game::LabeImage>("LabelScreen");
  drag_onto("Sun", "SunSlot");
  drag_onto("Moon", "SunSlot");  // taken: wrong
  // The moon is dragged from wherever the previous wrong drop left it, as drag_to() reads the
  // picture's position each time. Both misses count as wrong without undoing the sun's place.
  drag_onto("Moon", "StarSlot");
  EXPECT_EQ(screen.RightDecisions, 1);
  EXPECT_EQ(screen.WrongDecisions, 2);
  EXPECT_FALSE(active("DescribeScreen"));
  drag_onto("Moon", "MoonSlot");
  EXPECT_FALSE(active("DescribeScreen"));
  drag_onto("Star", "StarSlot");
  EXPECT_EQ(screen.RightDecisions, 3);
  EXPECT_TRUE(active("DescribeScreen"));
  EXPECT_TRUE(log.contains("Star slotted"));
  EXPECT_TRUE(log.contains("LabelScreen is completed"));
}

// --- Spoken descriptions ----------------------------------------------------------------------

struct LanguageCase {
  const char* language;
  const char* clip;  // for the banana; null: none
};
// GoogleTest finds this by argument type and prints the language in its messages instead of the
// struct's raw bytes.
inline void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.language; }
class Descriptions : public Labelling, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(Descriptions, LanguagePicksTheClipAndTheDescriptionLastsItsLength) {
  const LanguageCase c = GetParam();
  open("DescribeScreen", c.language);
  EXPECT_EQ(eng::PlayerPrefs::current().get_string("Language"), c.language);
  begin("DescribeScreen");
  auto& screen = component<game::LabelImagewithVideo>("DescribeScreen");
  drag_onto("Banana", "BananaBasket");
  EXPECT_EQ(screen.RightDecisions, 1);
  // Counts plays of any clip, so together with the count by name below it shows that the right
  // clip was the only one played.
  EXPECT_EQ(audio->count(eng::AudioEvent::Play), c.clip ? 1u : 0u);
  EXPECT_EQ(screen.DescriptionImage->sprite->name, "BananaCard");
  if (!c.clip) {
    EXPECT_FALSE(active("Description"));  // shown and hidden at once
    return;
  }
  EXPECT_EQ(audio->count(eng::AudioEvent::Play, c.clip), 1u);
  EXPECT_TRUE(active("Description"));
  // The clip's length is the spoken file's (the scene's 2.5 s without one).
  const auto wav = eng::read_wav_format(std::filesystem::path(MISSION_CLIP_DIR) / (std::string(c.clip) + ".wav"));
  const float length = wav ? wav->length : 2.5f;
  // Index 1 is the banana in both lists, as the clips stand in the order of the pictures.
  const auto& clips = std::string(c.language) == "Arabic" ? screen.DescriptionArabicAudio : screen.DescriptionEnglishAudio;
  EXPECT_FLOAT_EQ(clips[1]->length, length);
  // The description is checked 0.1 s before and 0.1 s after the clip's end: at 2.4 and 2.6 s for a
  // clip of 2.5 s.
  seconds(length - 0.1f);
  EXPECT_TRUE(active("Description"));
  seconds(0.2f);
  EXPECT_FALSE(active("Description"));
  // Only one of the three fruits is placed, so the end of a description alone must not lead on to
  // the next screen.
  EXPECT_FALSE(active("OrderScreen"));
}

INSTANTIATE_TEST_SUITE_P(Languages, Descriptions,
                         ::testing::Values(LanguageCase{"English", "desc_banana_en"},
                                           LanguageCase{"Arabic", "desc_banana_ar"},
                                           LanguageCase{"French", nullptr}),
                         [](const auto& info) { return std::string(info.param.language); });

TEST_F(Labelling, EachArabicDescriptionIsSpokenAndTheLastCompletesTheScreen) {
  open("DescribeScreen");  // the scene's language: Arabic
  begin("DescribeScreen");
  for (const char* fruit : {"Apple", "Banana", "Orange"}) {
    drag_onto(fruit, std::string(fruit) + "Basket");
    // Builds the clip's name from the fruit's by lowering the first letter and appending the rest:
    // Apple gives desc_apple_ar.
    const std::string clip = std::string("desc_") + static_cast<char>(std::tolower(fruit[0])) + (fruit + 1) + "_ar";
    EXPECT_EQ(audio->count(eng::AudioEvent::Play, clip), 1u) << clip;
    // Holds after the third drop too: the next screen waits until the last description has been
    // spoken.
    EXPECT_FALSE(active("OrderScreen"));
    play_until([&] { return !active("Description"); }, 10.0f);
  }
  EXPECT_TRUE(active("OrderScreen"));
  EXPECT_TRUE(log.contains("DescribeScreen is completed"));
}

TEST_F(Labelling, ARightDropOfAPictureNotAmongThePicturesCountsButDescribesNothing) {
  open("DescribeScreen");
  auto& screen = component<game::LabelImagewithVideo>("DescribeScreen");
  // The slot handler shares the dropped object through this static member, and Slotted() reads it.
  // Setting it by hand stands in for a drop that the pointer cannot make here, since the sun
  // belongs to the hidden first screen.
  game::SlotHandler::SlottedObject = obj("Sun");
  screen.Slotted();
  EXPECT_EQ(screen.RightDecisions, 1);
  EXPECT_EQ(audio->count(eng::AudioEvent::Play), 0u);
  EXPECT_FALSE(active("Description"));
}

TEST_F(Labelling, WithoutSoundFilesTheClipsKeepTheSceneLengthWithOneWarning) {
  const auto empty = std::filesystem::temp_directory_path() / "mission-no-clips";
  std::filesystem::create_directories(empty);
  // Replaces the folder set by the fixture's constructor, and has to happen before the screen
  // opens and plays its clips.
  world.service<eng::Audio>()->set_clip_dir(empty);
  open("DescribeScreen");
  begin("DescribeScreen");
  drag_onto("Apple", "AppleBasket");
  drag_onto("Banana", "BananaBasket");
  // Two clips without a file were played, yet the warning is given once.
  EXPECT_EQ(log.count_containing("no sound file"), 1u);
  seconds(2.4f);
  EXPECT_TRUE(active("Description"));
  seconds(0.2f);
  EXPECT_FALSE(active("Description"));
}

// --- Place in order -----------------------------------------------------------------------------

TEST_F(Labelling, TwoGroupsOfThreeFollowEachOtherThenTheScreenCompletes) {
  open("OrderScreen");
  auto& screen = component<game::PlaceInOrder>("OrderScreen");
  // Tapped without waiting, as this screen has no eight-second instruction; the first group
  // follows half a second later.
  tap_start("OrderScreen");
  EXPECT_FALSE(active("Group1"));
  seconds(0.55f);
  EXPECT_TRUE(active("Group1"));
  drag_onto("One", "OnePlace");
  drag_onto("Three", "TwoPlace");  // wrong
  drag_onto("Two", "TwoPlace");
  drag_onto("Three", "ThreePlace");
  EXPECT_EQ(screen.WrongDecision, 1);
  // The third right drop moves on to the next group and restarts the position at once, while the
  // finished group stays visible for another half second.
  EXPECT_EQ(screen.OrderIndex, 1);
  EXPECT_EQ(screen.currentIndex, 0);
  EXPECT_TRUE(active("Group1"));
  seconds(0.55f);
  EXPECT_FALSE(active("Group1"));
  EXPECT_TRUE(active("Group2"));
  for (const char* n : {"Four", "Five", "Six"}) drag_onto(n, std::string(n) + "Place");
  // The count runs on across both groups, three and three, whereas currentIndex starts again with
  // each. The last group ends the screen without the half-second wait.
  EXPECT_EQ(screen.RightDecisions, 6);
  EXPECT_TRUE(active("LessonsDone"));
  EXPECT_TRUE(log.contains("OrderScreen is completed"));
}

}  // namespace
}  // namespace test
