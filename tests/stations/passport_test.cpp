// The passport desk: controls away from the start, the application on any
// entry, one decision and its outcome a second later.
#include "game/activities/passport.hpp"
#include "tests/stations/stations_fixture.hpp"

namespace test {
namespace {

class PassportDesk : public StationFixture {
 protected:
  game::passportapplication& desk() {
    auto& d = activity<game::passportapplication>("Desk");
    d.passsystem = part("Application", false);
    d.curpass = part("UnderReview");
    d.passcam = part("DeskCam", false);
    d.accept = part("Approved", false);
    d.reject = part("Rejected", false);
    d.gm = gm;
    d.button1 = part("Approve");
    d.button2 = part("Reject");
    d.passaccept = part("ApprovedPassport", false);
    d.passreject = part("RejectedForm", false);
    world.step();
    return d;
  }
};

TEST_F(PassportDesk, TheControlsGoWhenTheDeskStartsAndAnyEntryShowsTheApplication) {
  ASSERT_TRUE(controls_shown());
  auto& d = desk();
  EXPECT_TRUE(d.passcam->active_self());
  EXPECT_FALSE(controls_shown());
  EXPECT_FALSE(d.passsystem->active_self());
  eng::Ref<eng::GameObject> crate = part("Crate");
  ASSERT_GT(enter_trigger(world, *crate, d.game_object()), 0);
  EXPECT_TRUE(d.passsystem->active_self());
}

struct DeskCase {
  bool approve;
  const char* picture;
  const char* passport;
};
// Named by the decision in test names and failures.
inline void PrintTo(const DeskCase& c, std::ostream* os) { *os << (c.approve ? "Approve" : "Reject"); }

class PassportDecision : public PassportDesk, public ::testing::WithParamInterface<DeskCase> {};

TEST_P(PassportDecision, OneDecisionItsPicturesAtOnceAndItsOutcomeASecondLater) {
  const DeskCase c = GetParam();
  auto& d = desk();
  d.passsystem->set_active(true);
  c.approve ? d.pass() : d.failed();
  EXPECT_FALSE(d.button1->active_self());
  EXPECT_FALSE(d.button2->active_self());
  EXPECT_FALSE(d.curpass->active_self());
  EXPECT_TRUE(obj(c.picture)->active_self());
  EXPECT_TRUE(obj(c.passport)->active_self());
  // The other answer cannot follow: its pictures stay hidden and the outcome is the first's.
  c.approve ? d.failed() : d.pass();
  EXPECT_FALSE(obj(c.approve ? "Rejected" : "Approved")->active_self());
  play(0.9f);
  EXPECT_TRUE(d.passsystem->active_self());
  EXPECT_FALSE(won() || lost());
  play(2.5f);
  EXPECT_FALSE(d.passsystem->active_self());
  EXPECT_EQ(won(), c.approve);
  EXPECT_EQ(lost(), !c.approve);
}

INSTANTIATE_TEST_SUITE_P(Answers, PassportDecision,
                         ::testing::Values(DeskCase{true, "Approved", "ApprovedPassport"},
                                           DeskCase{false, "Rejected", "RejectedForm"}));

}  // namespace
}  // namespace test
