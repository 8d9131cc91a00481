/*
 * Drives the advertisement service through its local placeholder and checks what the game sees:
 * the events raised, the hold on game time and what is ready to show. The fixture adds the service
 * to a test world and subscribes to three events before each test, appending their names to one
 * list in arrival order. A test loads an advertisement, shows it, then steps the world, since the
 * events come only once the placeholder has closed. Most tests therefore check just before and
 * just after a closing time of about three seconds.
 */
#include "engine/platform/ads.hpp"
#include "tests/support/fixture.hpp"

#include <string>
#include <vector>

namespace {

using eng::AdEvent;

// The subscriptions capture `this` and write to `events`, so the list belongs to the fixture and
// starts empty for each test.
class AdsTest : public test::WorldFixture {
 protected:
  AdsTest() : ads(world.add_service<eng::Ads>(world)) {
    // The order of this list fixes the indexes in `ids`: 0 is the interstitial, 1 the video shown,
    // 2 the video completed. A test below unsubscribes by index, so a new event belongs at the
    // end.
    for (AdEvent e : {AdEvent::InterstitialShown, AdEvent::RewardedVideoShown, AdEvent::RewardedVideoCompleted})
      ids.push_back(ads.subscribe(e, [this, e] { events.push_back(eng::to_string(e)); }));
  }
  eng::Ads& ads;
  std::vector<std::string> events;
  std::vector<int> ids;
};

TEST_F(AdsTest, RewardedVideoRaisesShownThenCompletedAfterThePlaceholderCloses) {
  ads.load_rewarded_video();
  ASSERT_TRUE(ads.is_rewarded_video_available());
  ads.show_rewarded_video();
  EXPECT_TRUE(ads.showing());
  EXPECT_EQ(ads.showing_kind(), eng::AdKind::RewardedVideo);
  EXPECT_TRUE(events.empty()) << "showing never blocks: the events come later";
  // 2.9 s and then 0.2 s more bracket the closing time: nothing may arrive by 2.9 s, and both
  // events must be there by 3.1 s.
  seconds(2.9f);
  EXPECT_TRUE(events.empty());
  seconds(0.2f);
  EXPECT_EQ(events, (std::vector<std::string>{"rewarded video shown", "rewarded video completed"}));
  EXPECT_FALSE(ads.showing());
  EXPECT_FALSE(ads.is_rewarded_video_available()) << "a shown video is used up until the next load";
}

TEST_F(AdsTest, ThePlaceholderCountsRealTimeAndHoldsTheGameUnderItWithoutTouchingTheTimeScale) {
  struct Case {
    const char* what;
    float time_scale;
  };
  for (Case c : {Case{"running", 1.0f}, Case{"stopped by the outcome popup", 0.0f}}) {
    SCOPED_TRACE(c.what);
    // Both cases run in one world with the same service, so the first case's event would otherwise
    // still be in the list.
    events.clear();
    ads.local()->settings().hold_game = true;
    world.time().time_scale = c.time_scale;
    ads.load_interstitial();
    ads.show_interstitial();
    frames(1);  // the placeholder goes up
    EXPECT_TRUE(world.time_held());
    frames(1);
    // Sampled only after the hold is confirmed, so time that passed while the placeholder went up
    // does not count against the exact comparisons below.
    const double game = world.time().time, fixed = world.time().fixed_time;
    seconds(2.0f);
    while (ads.showing()) frames(1);
    EXPECT_EQ(events, std::vector<std::string>{"interstitial shown"});
    EXPECT_EQ(world.time().time, game) << "no scaled time passed under the advertisement";
    EXPECT_EQ(world.time().fixed_time, fixed) << "nor any physics step";
    EXPECT_FLOAT_EQ(world.time().time_scale, c.time_scale) << "the ad does not touch the time scale";
    EXPECT_FALSE(world.time_held());
    seconds(1.0f);
    // The case's own scale gives the expected advance: 1.0 s for the running game and 0 for the
    // stopped one, so closing must not restart a game that the popup had stopped.
    EXPECT_NEAR(world.time().time - game, c.time_scale * 1.0, 0.02) << "the game goes on once it closed";
  }
}

TEST_F(AdsTest, WithoutTheHoldTheGameRunsUnderThePlaceholder) {
  ads.load_interstitial();
  ads.show_interstitial();
  // `hold_game` is left at its default here, which the check on `time_held` shows to be off.
  const double game = world.time().time;
  seconds(1.0f);
  EXPECT_TRUE(ads.showing());
  EXPECT_FALSE(world.time_held());
  EXPECT_NEAR(world.time().time - game, 1.0, 0.02);
}

// A phone's advertisement offers its close button after its time; a
// placeholder that waits for it stays up (and the game held) until pressed.
TEST_F(AdsTest, TheCloseButtonComesAfterItsTimeAndAWaitingPlaceholderStaysUntilPressed) {
  eng::LocalAds* local = ads.local();
  ASSERT_NE(local, nullptr);
  local->settings().wait_for_close = true;
  local->settings().hold_game = true;
  ads.load_interstitial();
  ads.show_interstitial();
  seconds(1.0f);
  EXPECT_FALSE(local->close_offered());
  local->close_now();  // no button yet: nothing happens
  seconds(1.0f);
  EXPECT_TRUE(ads.showing());
  // The steps add up to 3.1 s, just past the time at which the button is offered. The early press
  // at 1.0 s must not have been remembered, or the placeholder would close by itself now.
  seconds(1.1f);
  EXPECT_TRUE(local->close_offered());
  seconds(5.0f);
  EXPECT_TRUE(ads.showing()) << "stays up until closed";
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(world.time_held());
  // The same call that did nothing earlier now closes the placeholder; one frame is allowed for
  // the event and the release of the hold.
  local->close_now();
  frames(1);
  EXPECT_FALSE(ads.showing());
  EXPECT_FALSE(local->close_offered());
  EXPECT_FALSE(world.time_held());
  EXPECT_EQ(events, std::vector<std::string>{"interstitial shown"});
}

TEST_F(AdsTest, EventsInOrderOverSeveralAdvertisements) {
  // The game reloads on each "shown" event, as the game manager does.
  ads.subscribe(AdEvent::InterstitialShown, [this] { ads.load_interstitial(); });
  // Loading from inside a listener must work, because the video has been used up by the time its
  // event is raised. Without these two reloads the later shows would find nothing to show.
  ads.subscribe(AdEvent::RewardedVideoShown, [this] { ads.load_rewarded_video(); });
  ads.load_interstitial();
  ads.load_rewarded_video();
  ads.show_interstitial();
  ads.show_rewarded_video();  // refused: an advertisement is up
  seconds(3.1f);
  ads.show_rewarded_video();
  seconds(3.1f);
  ads.show_interstitial();
  seconds(3.1f);
  EXPECT_EQ(events, (std::vector<std::string>{"interstitial shown", "rewarded video shown",
                                              "rewarded video completed", "interstitial shown"}));
  // Only the video requested while the interstitial was up counts as refused; the later
  // three-second steps leave room for each advertisement to close first.
  EXPECT_EQ(ads.local()->counts().refused, 1);
  EXPECT_TRUE(ads.is_interstitial_ready());
  EXPECT_TRUE(ads.is_rewarded_video_available());
}

TEST_F(AdsTest, AvailabilityIsConfigurable) {
  // With availability off, a load leaves nothing ready, and the show that follows raises no event
  // and only logs.
  ads.local()->settings().rewarded_available = false;
  ads.load_rewarded_video();
  EXPECT_FALSE(ads.is_rewarded_video_available());
  ads.show_rewarded_video();
  seconds(4.0f);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(log.contains("no rewarded video"));
  ads.show_interstitial();  // never loaded
  EXPECT_FALSE(ads.showing());
  // The same call that was just turned down now succeeds, so the missing load was the sole
  // obstacle.
  ads.local()->settings().require_load = false;
  ads.show_interstitial();
  EXPECT_TRUE(ads.showing());
}

TEST_F(AdsTest, UnsubscribedListenersHearNothing) {
  ads.unsubscribe(AdEvent::RewardedVideoCompleted, ids[2]);
  // One listener removes a later one before its turn, and itself.
  int victim_calls = 0, remover_calls = 0;
  // Declared before the lambdas, which capture them by reference: the remover reads both ids when
  // the event fires, after they have been assigned.
  int victim = 0, remover = 0;
  remover = ads.subscribe(AdEvent::RewardedVideoShown, [&] {
    ++remover_calls;
    ads.unsubscribe(AdEvent::RewardedVideoShown, victim);
    ads.unsubscribe(AdEvent::RewardedVideoShown, remover);
  });
  victim = ads.subscribe(AdEvent::RewardedVideoShown, [&] { ++victim_calls; });
  // The fixture's own listener, the remover and the victim make three. After the event only the
  // fixture's is left.
  EXPECT_EQ(ads.listener_count(AdEvent::RewardedVideoShown), 3u);
  ads.load_rewarded_video();
  ads.show_rewarded_video();
  seconds(3.1f);
  EXPECT_EQ(events, std::vector<std::string>{"rewarded video shown"}) << "completion was unsubscribed";
  EXPECT_EQ(remover_calls, 1);
  // A removal made during the event takes effect within that same event, not from the next one.
  EXPECT_EQ(victim_calls, 0);
  EXPECT_EQ(ads.listener_count(AdEvent::RewardedVideoShown), 1u);
}

TEST_F(AdsTest, AFailingListenerIsLoggedAndTheOthersStillRun) {
  // Using an empty reference makes this listener fail. It is subscribed before the counting one,
  // so `after` reaches 1 only if the failure does not end the round.
  ads.subscribe(AdEvent::InterstitialShown, [] {
    eng::Ref<eng::GameObject> none;
    none->set_active(true);
  });
  int after = 0;
  ads.subscribe(AdEvent::InterstitialShown, [&] { ++after; });
  ads.load_interstitial();
  ads.show_interstitial();
  seconds(3.1f);
  EXPECT_EQ(after, 1);
  EXPECT_EQ(log.count(eng::LogLevel::Error), 1u);
}

}  // namespace
