// The airport scanners: the scan bar filled by taps, the decision buttons it
// offers, the two passenger scanners' answers and the vehicle scanner's win.
#include "game/activities/scanning.hpp"
#include "tests/stations/stations_fixture.hpp"

namespace test {
namespace {

// Builds either passenger scanner or leaves a test to build the vehicle one; open() and tap()
// serve both kinds.
class Scanner : public StationFixture {
 protected:
  // A passenger scanner with every part made, started.
  template <typename T>
  T& passenger_scanner() {
    T& s = activity<T>("Scanner");
    s.dummy = figure("Officer");
    s.Mask = bar("ScanBar");
    // Parts begin in the opposite state to the one the scanner's start should give them: the
    // camera and the passenger hidden, the officer and the queue shown. A start that did nothing
    // would therefore be noticed.
    s.scancam = part("ScanCam", false);
    s.scansystem = part("ScanPanel", false);
    s.scanobj = part("ScanProp");
    s.btnscan = part("ScanButton");
    s.btnclear = part("ClearButton", false);
    s.btnreject = part("RejectButton", false);
    s.gm = gm;
    s.nav = part("Queue");
    // Only humanscan has the two passenger fields; if constexpr drops this branch for the other
    // type, which would not compile with it.
    if constexpr (std::is_same_v<T, game::humanscan>) {
      s.aidummy = part("Passenger", false);
      s.aidummy2 = part("PassengerGoing", false);
    }
    // The scanner starts in this step, so its fields have to be filled before it.
    world.step();
    return s;
  }
  void open(eng::Behaviour& scanner) {
    eng::GameObject* visitor = obj("Player");
    // A failed ASSERT here ends only this helper; the calling test is marked failed but runs on.
    ASSERT_GT(enter_trigger(world, *visitor, scanner.game_object()), 0);
  }
  void tap(game::ScannerDesk& s, int times) {
    for (int i = 0; i < times; ++i) {
      // Each tap gets a frame of its own, so the scanner can act on a bar that has just filled
      // before the next tap.
      s.scan();
      world.step();
    }
  }
};

TEST_F(Scanner, APassengerScannerStartsReadyAndOpensForAnyCollider) {
  auto& s = passenger_scanner<game::humanscan>();
  EXPECT_FLOAT_EQ(s.Mask->fill_amount(), 0.01f);
  EXPECT_TRUE(s.scancam->active_self());
  EXPECT_FALSE(s.dummy->active_self());
  EXPECT_TRUE(s.aidummy->active_self());
  EXPECT_FALSE(s.nav->active_self());
  ASSERT_TRUE(controls_shown());

  // A crate rolling in opens it as the officer would: no tag is asked for.
  eng::Ref<eng::GameObject> crate = part("Crate");
  ASSERT_GT(enter_trigger(world, *crate, s.game_object()), 0);
  EXPECT_TRUE(s.scansystem->active_self());
  EXPECT_FALSE(controls_shown());
}

TEST_F(Scanner, TheBarFillsOnTheSeventhTapAndTapsOnAFullBarChangeNothing) {
  auto& s = passenger_scanner<game::scancontrols2>();
  open(s);
  log.clear();
  // Taps while the game is paused add nothing.
  world.time().time_scale = 0.0f;
  // The bar must still be at its starting 0.01 after these, so the seven taps counted below begin
  // from a fresh bar.
  tap(s, 3);
  EXPECT_FLOAT_EQ(s.Mask->fill_amount(), 0.01f);
  world.time().time_scale = 1.0f;
  tap(s, 6);
  EXPECT_FALSE(s.full());
  EXPECT_FALSE(s.btnclear->active_self());
  tap(s, 1);
  EXPECT_FLOAT_EQ(s.Mask->fill_amount(), 1.0f);
  EXPECT_FALSE(s.btnscan->active_self());
  EXPECT_TRUE(s.btnclear->active_self());
  EXPECT_TRUE(s.btnreject->active_self());
  // The message is logged when the bar fills, so its count tells how often that step ran; it must
  // stay at one through the extra taps below.
  EXPECT_EQ(log.count_containing("asdasd"), 1u);

  tap(s, 5);
  EXPECT_FLOAT_EQ(s.Mask->fill_amount(), 1.0f);
  EXPECT_FALSE(s.btnscan->active_self());
  EXPECT_TRUE(s.btnclear->active_self() && s.btnreject->active_self());
  EXPECT_EQ(log.count_containing("asdasd"), 1u);
  // A full bar only offers the buttons; without a decision no outcome may follow, however long the
  // wait.
  play(3.0f);
  EXPECT_FALSE(won() || lost());
}

// GoesOn means that neither popup appears and the player gets the controls back.
struct DecisionCase {
  bool person;  // humanscan, else scancontrols2
  bool clear;   // the clear button, else reject
  enum { GoesOn, Wins, Fails } outcome;
};
// "PersonClear", "ControlsReject", ...: in test names and failures.
inline void PrintTo(const DecisionCase& c, std::ostream* os) {
  *os << (c.person ? "Person" : "Controls") << (c.clear ? "Clear" : "Reject");
}

class ScannerDecision : public Scanner, public ::testing::WithParamInterface<DecisionCase> {};

TEST_P(ScannerDecision, TheAnswerDecidesTheLevelOnceAndClosesTheScanner) {
  const DecisionCase c = GetParam();
  game::PassengerScanner* s = nullptr;
  // The answers are called on the concrete scanner through this function, while s reaches the
  // parts both types share. Capturing h by reference binds the component itself, so the call stays
  // valid after the branch ends.
  std::function<void(bool)> decide;
  if (c.person) {
    auto& h = passenger_scanner<game::humanscan>();
    decide = [&h](bool clear) { clear ? h.clear() : h.reject(); };
    s = &h;
  } else {
    auto& h = passenger_scanner<game::scancontrols2>();
    decide = [&h](bool clear) { clear ? h.clear() : h.reject(); };
    s = &h;
  }
  open(*s);
  // Seven taps fill the bar, as an answer is only offered then.
  tap(*s, 7);
  decide(c.clear);
  EXPECT_TRUE(s->dummy->get_component<eng::Animator>()->get_bool("scan"));
  EXPECT_FALSE(s->scansystem->active_self());
  EXPECT_FALSE(s->scanobj->active_self());
  EXPECT_FALSE(s->scancam->active_self());
  EXPECT_TRUE(s->nav->active_self());
  if (c.person && c.clear) {
    // The cast holds because c.person made a humanscan above.
    auto* h = static_cast<game::humanscan*>(s);
    EXPECT_FALSE(h->aidummy->active_self());
    EXPECT_TRUE(h->aidummy2->active_self());
  }
  // The other answer, and walking in again, change nothing now.
  decide(!c.clear);
  // The entry is still delivered; it is the decided scanner that must ignore it.
  open(*s);
  EXPECT_FALSE(s->scansystem->active_self());
  play(3.0f);
  EXPECT_EQ(won(), c.outcome == DecisionCase::Wins);
  EXPECT_EQ(lost(), c.outcome == DecisionCase::Fails);
  if (c.outcome == DecisionCase::GoesOn) {
    EXPECT_TRUE(controls_shown());
    EXPECT_EQ(lm->ObjectiveCompleted, 0);  // nothing reported: the chain goes on
  }
}

// The two scanners want opposite answers: clearing the person goes on and rejecting fails, while
// the other scanner wins on reject and fails on clear.
INSTANTIATE_TEST_SUITE_P(Answers, ScannerDecision,
                         ::testing::Values(DecisionCase{true, true, DecisionCase::GoesOn},
                                           DecisionCase{true, false, DecisionCase::Fails},
                                           DecisionCase{false, false, DecisionCase::Wins},
                                           DecisionCase{false, true, DecisionCase::Fails}));

TEST_F(Scanner, APassengerScannersSequenceOffersClearASecondAfterItIsBound) {
  auto& s = passenger_scanner<game::humanscan>();
  eng::BoundCall call;
  call.component = &s;
  // The sequence is looked up by name and run through a bound call; a name that is not registered
  // gives null and stops the test here.
  call.op = eng::find_op(s, "scancomp");
  ASSERT_NE(call.op, nullptr);
  call.call();
  play(0.9f);
  EXPECT_FALSE(s.btnclear->active_self());
  // Together with the 0.9 s above this makes 1.1 s, so the two checks lie on either side of the
  // one-second delay.
  play(0.2f);
  EXPECT_TRUE(s.btnclear->active_self());
  EXPECT_FALSE(s.btnscan->active_self());
  EXPECT_FALSE(s.btnreject->active_self()) << "the sequence offers clear only";
}

TEST_F(Scanner, AVehicleScanWinsThreeSecondsAfterTheBarIsFullOnce) {
  auto& s = activity<game::scancontrols>("VehicleScanner");
  s.Mask = bar("ScanBar");
  s.scancam = part("ScanCam", false);
  s.scansystem = part("ScanPanel", false);
  s.btnscan = part("ScanButton");
  s.dumpl = part("Driver");
  s.dumcar = part("ScannedCar", false);
  s.plcar = part("PlayerCar");
  s.gm = gm;
  s.nav = part("Queue");
  world.step();
  open(s);
  EXPECT_TRUE(s.dumcar->active_self());
  EXPECT_FALSE(s.plcar->active_self());
  EXPECT_FALSE(s.dumpl->active_self());
  EXPECT_TRUE(s.scansystem->active_self());
  log.clear();
  tap(s, 7);
  // Taken right after the seventh tap's frame; the three extra taps below also use frames, and
  // those count towards the four seconds.
  const double full_at = world.time().time;
  EXPECT_FALSE(s.btnscan->active_self());
  tap(s, 3);
  EXPECT_EQ(log.count_containing("asdasd"), 1u);
  while (!won() && world.time().time - full_at < 6.0) world.step();
  // 3 s of the scan sequence, then the success flow's 1 s.
  EXPECT_NEAR(world.time().time - full_at, 4.0, 0.1);
  // Still one after the win: the extra taps did not start a second scan sequence, which would log
  // again.
  EXPECT_EQ(log.count_containing("asdasd"), 1u);
}

}  // namespace
}  // namespace test
