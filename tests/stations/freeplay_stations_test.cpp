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

}  // namespace
