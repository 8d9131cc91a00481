// The station activities on the shipped free-play map: each station is tapped
// on the map, played through its buttons to its win or its loss, pays its
// coins on a win only and brings the map back.
#include "tests/frontend/map_fixture.hpp"

#include "engine/anim/animator.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/activities/keypad.hpp"
#include "game/frontend/freeplay.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class FreePlayStations : public test::MapFixture {
 protected:
  FreePlayStations() : test::MapFixture(fs::path(MISSION_SOURCE_DIR) / "scenes" / "select_map.scene.json") {}

  // A tap, then the frame that handles it.
  void tap(const std::string& name) {
    test::MapFixture::tap(name);
    frames(1);
  }

  // Starts a station from the map: its activity comes up in the next frames.
  void play_station(const std::string& station) {
    store().set_int(game::keys::Coins, 100);
    open_map();
    tap(station);
    EXPECT_FALSE(shown("Town"));
    frames(2);  // the activity starts and its trigger is entered
  }

  // The result line, then the map again, with `coins` in the store.
  void ends_with(const std::string& result, int coins) {
    ASSERT_TRUE(shown("ResultPanel"));
    EXPECT_EQ(text_of("ResultText"), result);
    frames(200);  // the result's seconds, in real time
    EXPECT_EQ(world.active_scene().name, "select_map");
    EXPECT_TRUE(shown("Town"));
    EXPECT_EQ(store().get_int(game::keys::Coins), coins);
    EXPECT_FALSE(store().has_key(game::keys::openlevel));
    EXPECT_FALSE(store().has_key(game::keys::key));
  }

  // Nothing of the station under `names` is pressed by a finger put down on
  // it: the result covers the screen.
  void covered_by_the_result(std::initializer_list<const char*> names) {
    ASSERT_TRUE(shown("ResultPanel"));
    for (const char* name : names) {
      const eng::Vec2 at = world.find(name)->get_component<eng::ui::RectTransform>()->screen_rect().center();
      const eng::GameObject* hit = es->raycast(at);
      const eng::GameObject* result = world.find("ResultPanel");
      EXPECT_TRUE(hit == result || (hit && hit->transform().parent() == &result->transform())) << name;
      es->pointer_down(at);
      EXPECT_EQ(es->pointer().pointer_press.get(), nullptr) << name << " is pressed under the result";
      es->pointer_up(at);
    }
  }

  void scan_until_full() {
    for (int i = 0; i < 7; ++i) tap("ScanButton");
    EXPECT_FALSE(shown("ScanButton")) << "seven taps fill the bar";
  }
};

TEST_F(FreePlayStations, TheSecurityLaneIsWonByRejectingTheThreatAndLostByClearingIt) {
  for (const char* answer : {"RejectButton", "ClearButton"}) {
    SCOPED_TRACE(answer);
    play_station("SecurityLaneStation");
    ASSERT_TRUE(shown("ScanPanel")) << "the traveller in the scanner opens it";
    EXPECT_TRUE(shown("LaneCamera"));
    EXPECT_FALSE(shown("QueueSign")) << "hidden while the lane is in use";
    scan_until_full();
    ASSERT_TRUE(shown("ClearButton") && shown("RejectButton"));
    tap(answer);
    EXPECT_FALSE(shown("ScanPanel"));
    const bool won = std::string(answer) == "RejectButton";
    ends_with(won ? "Security lane: won! +40 coins" : "Security lane: lost", won ? 140 : 100);
  }
}

TEST_F(FreePlayStations, TheTruckScannerWinsThreeSecondsAfterTheBarIsFull) {
  play_station("VehicleScannerStation");
  ASSERT_TRUE(shown("ScanPanel")) << "the truck in the gate opens it";
  EXPECT_TRUE(shown("TruckInScanner"));
  EXPECT_FALSE(shown("DeliveryTruck"));
  EXPECT_FALSE(shown("Driver"));
  scan_until_full();
  seconds(2.8f);
  EXPECT_FALSE(shown("ResultPanel")) << "the win comes 3 s after the bar is full";
  seconds(0.4f);
  ends_with("Truck scanner: won! +30 coins", 130);
}

TEST_F(FreePlayStations, TheGardenGateOpensOnTheNotesCodeAndAWrongCodeLoses) {
  // The code is on the note beside the gate.
  play_station("GardenGateStation");
  EXPECT_NE(text_of("NoteText").find("code is 2946"), std::string::npos);
  // The intercom's keys carry no listener: they change nothing.
  tap("Flat1_intercom");
  tap("Flat2_intercom");
  const auto& display = *world.find("Keypad")->get_component<game::digitaldisplay>();
  EXPECT_EQ(display.codesequence, "");
  for (const char* key : {"Two_key", "Nine_key", "Four_key", "Six_key", "Hash_key"}) tap(key);
  EXPECT_FALSE(shown("Keypad")) << "the right code closes the keypad";
  EXPECT_FALSE(shown("ResultPanel")) << "the code lock itself reports nothing";
  {
    // The code lock's trigger swings the gate open.
    const eng::Animator& gate = *world.find("Gate")->get_component<eng::Animator>();
    EXPECT_TRUE(gate.current_state().is_name("Open") || gate.next_state().is_name("Open"));
  }
  tap("GoInButton");
  ends_with("Garden gate: won! +30 coins", 130);

  play_station("GardenGateStation");
  for (const char* key : {"Two_key", "Nine_key", "Six_key", "Four_key", "Hash_key"}) tap(key);
  EXPECT_TRUE(log.contains("wrong"));
  ends_with("Garden gate: lost", 100);
  for (const eng::LogLine& line : log.lines()) EXPECT_EQ(line.text.find("2946"), std::string::npos) << line.text;
}

// The result covers the station from the frame it shows: the buttons that
// ended it, and the others, take no more taps.
TEST_F(FreePlayStations, TheResultTakesEveryTapFromTheFrameItShows) {
  play_station("GardenGateStation");
  for (const char* key : {"Two_key", "Nine_key", "Four_key", "Six_key"}) tap(key);
  test::MapFixture::tap("Hash_key");  // no frame in between
  test::MapFixture::tap("GoInButton");
  covered_by_the_result({"GoInButton", "Flat1_intercom"});
  frames(1);
  covered_by_the_result({"GoInButton", "Flat1_intercom"});
  ends_with("Garden gate: won! +30 coins", 130);

  store().set_int(game::keys::Coins, 100);
  open_map();
  tap("NextPage");
  tap("PopQuizStation");
  for (int i = 0; i < 1200 && !shown("QuizBanana"); ++i) frames(1);  // a 12 s lesson first
  ASSERT_TRUE(shown("QuizBanana")) << "the teacher asks";
  test::MapFixture::tap("QuizBanana");
  covered_by_the_result({"QuizBanana", "QuizPencil"});
  ends_with("Pop quiz: won! +20 coins", 120);
}

}  // namespace
