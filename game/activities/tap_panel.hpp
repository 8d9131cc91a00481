// A tap panel: the "TapPanel" template of scenes/activities.assets.json, an
// inactive root holding the activity's camera ("Camera"), and on its canvas
// the progress bar ("Canvas/Bar", a filled image at 0) and the tap button
// ("Canvas/TapButton"). An activity with a `Ref<eng::Template>` field set to
// "TapPanel" copies it once and listens to the button:
//
//   void awake() override {
//     panel_ = make_tap_panel(world(), *panel, &transform());
//     panel_.button->onClick.add_listener(*this, [this] { Tap(); }, "tap button");
//   }
//
// docs/ACTIVITIES.md shows the few scene lines a level adds.
#pragma once

#include "engine/render/camera.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/widgets.hpp"

namespace eng {
class Template;
}  // namespace eng

namespace game {

struct TapPanel {
  eng::Ref<eng::GameObject> root;  // inactive until the activity shows it
  eng::Ref<eng::Camera> camera;
  eng::Ref<eng::ui::Image> bar;
  eng::Ref<eng::ui::Button> button;
};

// Copies `panel` under `parent` and finds its parts. A template that lacks one
// ends the step with an error line naming the part.
TapPanel make_tap_panel(eng::World& world, const eng::Template& panel, eng::Transform* parent);

}  // namespace game
