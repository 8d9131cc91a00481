// The autoplay's frames allocate nothing once the level is resolved: it
// checks flags and positions of what it looked up at the scene load. The one
// exception is a frame in which it writes a line to the log (a tap, a new
// checkpoint). A binary of its own: the allocation counter replaces the
// global operator new.
#include "runner_support.hpp"

#include "apps/mission/autoplay.hpp"
#include "engine/input/script.hpp"
#include "engine/platform/runtime.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/widgets.hpp"
#include "game/frontend/progress.hpp"
#include "game/level/hud_popup_manager.hpp"
#include "game/registry.hpp"
#include "tests/support/alloc_counter.hpp"
#include "tests/support/fixture.hpp"

namespace {

using namespace runner_test;

class AutoplayFrames : public test::WorldFixture {
 protected:
  struct Played {
    int frames = 0;
    int allocating = 0;  // frames in which the autoplay allocated without writing a log line
  };
  // Steps the world until the autoplay is done (or 90 s went by), counting
  // the allocations of its look after each frame.
  Played play_to_the_end(eng::World& w, mission::Autoplay& autoplay) {
    Played p;
    while (!autoplay.finished() && w.time().unscaled_time < 90.0) {
      w.step();
      const std::size_t lines = log.lines().size();
      long allocations = 0;
      {
        test::AllocationCounter counter;
        autoplay.after_frame(w);
        allocations = counter.count();
      }
      if (allocations > 0 && log.lines().size() == lines) ++p.allocating;
      ++p.frames;
    }
    return p;
  }
};

TEST_F(AutoplayFrames, AllocateNothingOutsideItsLogLines) {
  for (const char* level : {"tests/vehicle.scene.json", "tests/chain.scene.json"}) {
    SCOPED_TRACE(level);
    TempDir dir;
    game::register_all_classes();
    eng::World w;
    w.set_frame_duration(1.0f / 60.0f);
    eng::EngineSetup setup;
    setup.build_list = write_build_list(dir.path(), level);
    eng::Engine& engine = eng::install_engine(w, std::move(setup));
    prefs.prefs().set_int(game::keys::key, 1);
    ASSERT_TRUE(engine.scenes->load_scene_now("Main_Scene"));
    mission::Autoplay autoplay(engine.input);
    autoplay.scene_loaded(w);

    const Played played = play_to_the_end(w, autoplay);
    ASSERT_TRUE(autoplay.finished()) << "the level ended";
    game::HUD_PopupManager* hud = game::HUD_PopupManager::Instance.get();
    ASSERT_NE(hud, nullptr);
    EXPECT_TRUE(hud->LevelUpPopup->active_self()) << "and was won";
    EXPECT_GT(played.frames, 600);
    EXPECT_EQ(played.allocating, 0) << "frames of " << played.frames << " that allocated without logging";
  }
}

// The free-play map: its rides, a walk and the chases, played to their wins.
TEST_F(AutoplayFrames, AllocateNothingOnTheFreePlayRidesWalksAndChases) {
  struct Case {
    const char* station;
    int frames_at_least;  // a whole run, not a glance
  };
  for (const Case c : {Case{"Surf coins", 300}, Case{"Skate ramps", 300}, Case{"Skate collect", 300},
                       Case{"Roller rink", 200}, Case{"Escape", 1000}, Case{"Ram the crook", 1000}}) {
    const char* station = c.station;
    SCOPED_TRACE(station);
    game::register_all_classes();
    eng::World w;
    w.set_frame_duration(1.0f / 60.0f);
    eng::EngineSetup setup;
    setup.build_list = fs::path(MISSION_SOURCE_DIR) / "scenes" / "build_list.json";
    eng::Engine& engine = eng::install_engine(w, std::move(setup));
    ASSERT_TRUE(engine.scenes->load_scene_now("select_map"));
    mission::Autoplay autoplay(engine.input);
    autoplay.scene_loaded(w);
    w.step();
    // The station's button, by its label, the panel turned to its page.
    auto find_button = [&w, station]() -> eng::GameObject* {
      for (eng::GameObject* o : w.objects())
        if (const auto* text = o->get_component<eng::ui::Text>(); text && text->text == station && o->transform().parent())
          return &o->transform().parent()->game_object();
      return nullptr;
    };
    auto tap = [&](const eng::GameObject& o) {
      const eng::Vec2 at = o.get_component<eng::ui::RectTransform>()->screen_rect().center();
      eng::InputScript script;
      script.frame(w.time().frame_count).tap(at.x, at.y);
      engine.input.add_source<eng::ScriptedInputSource>(std::move(script));
    };
    eng::GameObject* button = find_button();
    ASSERT_NE(button, nullptr);
    if (!button->active_in_hierarchy()) {
      const eng::GameObject* next = w.find("NextPage");
      ASSERT_NE(next, nullptr);
      tap(*next);
      for (int i = 0; i < 3; ++i) w.step();
      ASSERT_TRUE(button->active_in_hierarchy()) << "on the next page";
    }
    tap(*button);

    const Played played = play_to_the_end(w, autoplay);
    ASSERT_TRUE(autoplay.finished()) << "the station ended";
    const eng::GameObject* result = w.find("ResultText");
    ASSERT_NE(result, nullptr);
    EXPECT_NE(result->get_component<eng::ui::Text>()->text.find(": won!"), std::string::npos)
        << result->get_component<eng::ui::Text>()->text;
    EXPECT_GT(played.frames, c.frames_at_least);
    EXPECT_EQ(played.allocating, 0) << "frames of " << played.frames << " that allocated without logging";
  }
}

}  // namespace
