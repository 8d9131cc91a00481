// The school day started late: the start button held back a number of frames
// after it shows (a slow load, a player who waits), so everything after it
// falls on other frames. The autoplay still wins it each time.
#include "tests/levels/shipped_levels.hpp"

#include <string>

namespace {

using namespace runner_test;

class LateStart : public ShippedLevelRun {};

TEST_F(LateStart, TheSchoolDayIsWonWhateverFrameItStartsOn) {
  for (int fps : {144, 60}) {
    for (int late = 0; late < 24; ++late) {
      SCOPED_TRACE("started " + std::to_string(late) + " frames late at " + std::to_string(fps) + " fps");
      mission::RunOptions o = autoplayed(4, fps);
      int held = -1;  // frames the button has been held back; -1: not shown yet
      eng::Vec3 at(0.0f);  // where the player last stood
      o.after_frame = [&](eng::World& world) {
        for (eng::GameObject* obj : world.objects())
          if (obj->name == "Player" && !obj->destroying()) at = obj->transform().position();
        if (held >= late) return;
        for (eng::GameObject* obj : world.objects()) {
          if (obj->name != "StartOKButton" || obj->destroying()) continue;
          if (held < 0 && !obj->active_in_hierarchy()) return;
          ++held;
          obj->set_active(held >= late);
          return;
        }
      };
      const mission::RunResult r = mission::run_game(o, nullptr);
      SCOPED_TRACE(testing::Message() << "the player last stood at " << at.x << ", " << at.z);
      expect_won(r, 4, {"GoToClass", "DecorateWall", "LabelPictures", "AnswerQuiz"});
    }
  }
}

}  // namespace
