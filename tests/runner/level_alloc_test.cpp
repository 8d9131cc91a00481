// Every shipped level, once its start is behind it (the intro, the
// description waiting for its start button, nobody playing), runs its frames
// without a heap allocation: ours and the physics library's, counted frame by
// frame from frame 1200 to 3600. A binary of its own: the counter replaces
// operator new.
#include "engine/core/log.hpp"
#include "engine/platform/runtime.hpp"
#include "engine/prefs/prefs.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/frontend/progress.hpp"
#include "game/registry.hpp"
#include "tests/support/alloc_counter.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Info lines are not read (so never built); warnings and errors are counted.
class CountingSink final : public eng::LogSink {
 public:
  void write(eng::LogLevel, std::string_view) override { ++lines; }
  bool reads(eng::LogLevel level) const override { return level != eng::LogLevel::Info; }
  int lines = 0;
};

TEST(LevelFrames, AllocateNothingOnceTheLevelHasStarted) {
  ASSERT_TRUE(test::bullet_allocations_counted());
  for (int level = 1; level <= 12; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    CountingSink sink;
    eng::ScopedLogSink guard(sink);
    eng::ScopedPrefs prefs;
    prefs.prefs().set_int(game::keys::key, level);
    game::register_all_classes();
    eng::World world;
    eng::EngineSetup setup;
    setup.build_list = std::filesystem::path(MISSION_SOURCE_DIR) / "scenes" / "build_list.json";
    eng::Engine& engine = eng::install_engine(world, std::move(setup));
    ASSERT_TRUE(engine.scenes->load_scene_now("Main_Scene"));
    // 20 s in: the opening behind it (the intro, the description, the first
    // round of whoever walks the level, whose first meetings still fill the
    // lists and stores that are kept from then on); then 40 s of frames.
    constexpr int from = 1200, to = 3600;
    world.step_frames(from);
    int allocating = 0;
    long allocations = 0;
    std::uint64_t first = 0;
    for (int frame = from; frame < to; ++frame) {
      long n = 0;
      {
        test::AllocationCounter counter;
        world.step();
        n = counter.count();
      }
      if (n > 0 && allocating++ == 0) first = world.time().frame_count;
      allocations += n;
    }
    EXPECT_EQ(allocating, 0) << allocations << " allocations in " << allocating << " frames, the first in frame "
                             << first;
    EXPECT_EQ(sink.lines, 0) << "the level ran without a warning";
  }
}

}  // namespace
