/*
 * Checks that ScreenFader ramps its alpha over game time, queues requests made while a fade is
 * running, and covers the screen without taking pointer input. The tests make requests, let the
 * fixture step frames, then read the alpha, the queue length and the image. Mid-fade values get a
 * tolerance because frames land near a given moment, not on it, while the last fade in a queue
 * must end on exactly 0 or 1.
 */
#include "tests/ui/ui_fixture.hpp"

namespace {

using namespace eng::ui;

class FaderTest : public test::UiFixture {
 protected:
  // googletest builds a new fixture for each test, and the base class with its world is built
  // before this member, so world is ready here.
  ScreenFader* fader = ScreenFader::create(world);
  // The fader's alpha after `s` more seconds of frames.
  float after(float s) {
    seconds(s);
    return fader->alpha();
  }
};

TEST_F(FaderTest, FadeInCoversTheScreenAndFadeOutClearsItOverTheirDurations) {
  EXPECT_EQ(fader->alpha(), 0.0f);
  EXPECT_FALSE(fader->image->enabled());  // clear: nothing drawn, nothing blocked
  fader->fade_in(1.0f);
  EXPECT_NEAR(after(0.5f), 0.5f, 0.02f);
  EXPECT_TRUE(fader->image->enabled());
  EXPECT_NEAR(fader->image->color.a, 0.5f, 0.02f);
  EXPECT_EQ(after(0.5f), 1.0f);
  EXPECT_FALSE(fader->fading());
  fader->fade_out(2.0f);
  EXPECT_NEAR(after(1.0f), 0.5f, 0.02f);
  EXPECT_EQ(after(1.0f), 0.0f);
  EXPECT_FALSE(fader->image->enabled());
}

TEST_F(FaderTest, TheCoverDrawsOverButtonsButLetsThePointerThrough) {
  eng::ui::Button* skip = button(canvas("Buttons", 20), "Skip", {1180, 80}, {160, 60});
  int clicks = 0;
  skip->onClick.add_listener([&] { ++clicks; });
  fader->fade_in(0.0f);
  fader->fade_out(1.0f);
  // One frame into a one-second clear the cover is still enabled and nearly opaque, so a disabled
  // image cannot explain the hit below.
  frames(1);
  ASSERT_GT(fader->alpha(), 0.9f);
  ASSERT_TRUE(fader->image->enabled());
  EXPECT_EQ(es.raycast(center_of(skip->game_object())), &skip->game_object());
  es.tap(center_of(skip->game_object()));
  EXPECT_EQ(clicks, 1);
}

TEST_F(FaderTest, RequestsQueueAndRunOneAfterAnother) {
  // In, then out at once: the out waits for the in to end.
  fader->fade_in(1.0f);
  fader->fade_out(1.0f);
  fader->fade_in(0.5f);
  // The running fade is not counted: one runs, two wait.
  EXPECT_EQ(fader->queued(), 2u);
  EXPECT_NEAR(after(0.5f), 0.5f, 0.02f);
  EXPECT_NEAR(after(0.5f), 1.0f, 0.02f);
  EXPECT_EQ(fader->queued(), 1u);
  EXPECT_NEAR(after(0.5f), 0.5f, 0.02f);
  EXPECT_NEAR(after(0.5f), 0.0f, 0.02f);
  // The last fade takes 0.5 s, so a quarter second is half of it.
  EXPECT_NEAR(after(0.25f), 0.5f, 0.02f);
  EXPECT_EQ(after(0.5f), 1.0f);
  EXPECT_EQ(fader->queued(), 0u);
  EXPECT_FALSE(fader->fading());
}

TEST_F(FaderTest, ARequestMadeMidFadeStartsFromWhereTheRunningOneEnds) {
  fader->fade_in(1.0f);
  seconds(0.5f);
  fader->fade_out(0.5f);  // a fade-in and a wait of 1 s from a routine, say
  // The fade-in had 0.5 s left, so the fade-out has only now begun, from 1.
  EXPECT_NEAR(after(0.5f), 1.0f, 0.02f);
  EXPECT_NEAR(after(0.25f), 0.5f, 0.02f);
  EXPECT_EQ(after(0.3f), 0.0f);
}

TEST_F(FaderTest, FadesRunInScaledGameTime) {
  fader->fade_in(1.0f);
  seconds(0.5f);
  world.time().time_scale = 0.0f;
  EXPECT_NEAR(after(2.0f), 0.5f, 0.02f);
  world.time().time_scale = 2.0f;
  // At scale 2, 0.25 s of frames count as 0.5 s, the half of the fade still missing.
  EXPECT_EQ(after(0.25f), 1.0f);
}

TEST_F(FaderTest, ZeroDurationsApplyAtOnceAndQueueLikeTheRest) {
  fader->fade_in(0.0f);
  // No frame has run since the request: an idle fader applies it within the call.
  EXPECT_EQ(fader->alpha(), 1.0f);
  fader->fade_out(0.5f);
  fader->fade_in(0.0f);
  EXPECT_NEAR(after(0.25f), 0.5f, 0.02f);
  EXPECT_EQ(after(0.3f), 1.0f);  // the instant fade-in ran when the fade-out ended
}

TEST_F(FaderTest, FoundInTheSceneDrawnOnTopAndCalledByName) {
  eng::GameObject* hud = canvas("hud", 0);
  image(hud, "button", {640, 360});
  EXPECT_EQ(world.find_object_of_type<ScreenFader>(), fader);
  fader->fade_in(0.0f);
  // Covering the screen, the fader draws on top; the pointer goes through to the button.
  EXPECT_EQ(es.raycast({640, 360})->name, "button");
  std::vector<DrawItem> items;
  es.collect_draw_list(items);
  ASSERT_FALSE(items.empty());
  // The list is in drawing order, so its last item ends up on top.
  EXPECT_EQ(items.back().graphic, fader->image.get());

  const eng::ClassInfo* info = eng::Registry::global().find("ScreenFader");
  ASSERT_NE(info, nullptr);
  eng::BoundCall call;
  call.component = fader;
  call.op = info->op("FadeOut");
  call.arg.kind = eng::ArgKind::Float;
  call.arg.f = 1.0f;
  EXPECT_TRUE(call.call());
  EXPECT_NEAR(after(0.5f), 0.5f, 0.02f);
}

}  // namespace
