/*
 * Checks how the world turns frame durations into game time and fixed steps. A behaviour counts
 * its fixed updates while the world is stepped at set frame rates and time scales, and the count
 * per frame is compared with a table. Two further tests cover frozen time and the cap on long
 * frames.
 */
#include "tests/support/fixture.hpp"

#include <vector>

namespace {

class StepCounter : public eng::Behaviour {
 public:
  int fixed = 0;
  float fixed_delta_seen = 0.0f;
  void fixed_update() override {
    ++fixed;
    fixed_delta_seen = delta_time();
  }
};

struct FixedCase {
  int fps;
  float time_scale;
  int frames;
  int expected_steps;
  std::vector<int> first_frames;  // steps in each of the first frames
};

// "At30FpsTime100Percent", ...: in test names, listings and failures.
std::string name_of(const FixedCase& c) {
  return "At" + std::to_string(c.fps) + "FpsTime" + std::to_string(static_cast<int>(c.time_scale * 100)) + "Percent";
}
// GoogleTest finds this through the argument's namespace, so it has to stay beside FixedCase;
// without it a failing case would be printed as raw bytes.
inline void PrintTo(const FixedCase& c, std::ostream* os) { *os << name_of(c); }

class FixedStepTest : public test::WorldFixture, public ::testing::WithParamInterface<FixedCase> {};

TEST_P(FixedStepTest, StepsPerFrame) {
  const FixedCase& c = GetParam();
  world.set_frame_duration(1.0f / static_cast<float>(c.fps));
  world.time().time_scale = c.time_scale;
  auto* counter = make_with<StepCounter>();
  std::vector<int> per_frame;
  int total = 0;
  for (int i = 0; i < c.frames; ++i) {
    int before = counter->fixed;
    world.step();
    per_frame.push_back(counter->fixed - before);
    total += per_frame.back();
  }
  EXPECT_EQ(total, c.expected_steps);
  // Cuts the record to the frames the case lists; the total above has already covered the whole
  // run.
  per_frame.resize(c.first_frames.size());
  EXPECT_EQ(per_frame, c.first_frames);
}

// With a step of 0.02 s, frames of 1/30 s end at 0.033, 0.067 and 0.1 s, by which 1, 3 and 5 steps
// are due: 1, 2, 2 per frame.
INSTANTIATE_TEST_SUITE_P(
    Rates, FixedStepTest,
    ::testing::Values(FixedCase{30, 1.0f, 30, 50, {1, 2, 2, 1, 2, 2}},   // 1 s at 30 fps
                      FixedCase{60, 1.0f, 60, 50, {0, 1, 1, 1, 1, 1, 0}},  // 1 s at 60 fps
                      FixedCase{300, 1.0f, 300, 50, {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}},
                      FixedCase{60, 0.5f, 120, 50, {0, 0, 1, 0, 1, 0, 0, 1}},  // 2 real s at half speed
                      FixedCase{60, 0.0f, 120, 0, {0, 0, 0}}),
    [](const auto& info) { return name_of(info.param); });

using TimeTest = test::WorldFixture;

TEST_F(TimeTest, TimeScaleScalesDeltaAndFreezesGameTime) {
  world.step();
  EXPECT_FLOAT_EQ(world.time().delta_time, 1.0f / 60.0f);
  world.time().time_scale = 0.0f;
  // Exact equality is meant below: a frame at scale 0 adds nothing to game time.
  double t = world.time().time;
  frames(10);
  EXPECT_EQ(world.time().delta_time, 0.0f);
  EXPECT_EQ(world.time().time, t);
  EXPECT_NEAR(world.time().unscaled_time, 11.0 / 60.0, 1e-6);
  EXPECT_FLOAT_EQ(world.time().unscaled_delta_time, 1.0f / 60.0f);
  EXPECT_EQ(world.time().frame_count, 11u);
}

TEST_F(TimeTest, LongFramesAreCappedByTheMaximumDelta) {
  auto* counter = make_with<StepCounter>();
  world.step(2.0f);  // a two-second hitch
  EXPECT_FLOAT_EQ(world.time().delta_time, world.time().maximum_delta_time);
  // A third of a second holds 16.67 steps of 0.02 s, and only whole steps run.
  EXPECT_EQ(counter->fixed, 16) << "one third of a second of fixed steps";
  EXPECT_FLOAT_EQ(counter->fixed_delta_seen, 0.02f) << "delta inside a fixed update is the fixed step";
}

}  // namespace
