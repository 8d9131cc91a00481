// The dance party switches the on-foot stick off on the dance floor: its pad
// goes with it, and comes back with it.
#include "tests/levels/shipped_levels.hpp"

#include "engine/ui/ui.hpp"
#include "game/player/joystick.hpp"

#include <vector>

namespace {

using namespace runner_test;

// Plays one level to its win and, after each frame, compares the draw list with the state of the
// stick. The frame hook looks up the stick afresh, tallies it as on or off, and checks the pad
// against that. The tallies are judged once the run has ended.
class StickPad : public ShippedLevelRun {};

TEST_F(StickPad, ThePadIsDrawnOnlyWhileTheStickIsOnThroughTheDanceParty) {
  mission::RunOptions o = autoplayed(7, 60);
  int on = 0, off = 0;
  std::vector<eng::ui::DrawItem> items;
  o.after_frame = [&](eng::World& world) {
    auto* es = world.service<eng::ui::EventSystem>();
    if (!es) return;
    es->collect_draw_list(items);
    const game::Joystick* stick = nullptr;
    bool pad_drawn = false;
    for (eng::GameObject* obj : world.objects())
      if (obj->name == "Joystick" && !obj->destroying()) stick = obj->get_component<game::Joystick>();
    // Frames without a stick count as neither on nor off.
    if (!stick) return;
    for (const eng::ui::DrawItem& item : items)
      if (&item.graphic->game_object() == stick->pad.get() && item.alpha > 0.0f) pad_drawn = true;
    const bool stick_on = stick->is_active_and_enabled();
    ++(stick_on ? on : off);
    if (!stick_on) {
      EXPECT_FALSE(pad_drawn) << "the pad is drawn without its stick at " << world.time().time << " s";
    }
    // A stick that is on and drawn shows its pad.
    bool knob_drawn = false;
    for (const eng::ui::DrawItem& item : items)
      if (&item.graphic->game_object() == &stick->game_object()) knob_drawn = true;
    // A stick can be on while its own graphic is not in the draw list; nothing is asked of the pad
    // then.
    if (stick_on && knob_drawn) {
      EXPECT_TRUE(pad_drawn) << "the stick is drawn without its pad at " << world.time().time << " s";
    }
  };
  const mission::RunResult r = mission::run_game(o, nullptr);
  EXPECT_EQ(r.status, mission::kExitWon) << r.timeline.to_string() << r.error;
  // Without these minimums the run could pass with the per-frame checks hardly reached.
  EXPECT_GT(on, 60) << "the stick was seen on";
  EXPECT_GT(off, 60) << "the stick was seen off, on the dance floor";
}

}  // namespace
