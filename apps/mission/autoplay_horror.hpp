// The autoplay in the night at the morgue: it walks to each thing it sees
// lying about in turn, taps the pick button that comes up beside it, opens
// the bag and takes what it picked into the hand, and presses the door,
// first-aid, fuse-box, altar and home buttons as they come up. It keeps to
// the near side of the hall, out of the watchman's way. Like the rest of the
// autoplay it only looks at what is drawn and answers with a tap or the stick;
// docs/RUNNER.md, "Autoplay".
#pragma once

#include "engine/core/world.hpp"

#include <cstdint>
#include <vector>

namespace mission {

// What the finger should do for the item chain this frame.
struct HorrorMove {
  enum Kind { None, Wait, Tap, Walk };
  Kind kind = None;  // None: not this level
  eng::Vec2 at{0.0f};    // Tap: where on the screen
  eng::Vec3 to{0.0f};    // Walk: where in the world
};

class HorrorPlayer {
 public:
  // Finds the bag, its buttons and the places of the chain, once per load.
  void scene_loaded(eng::World& world);
  // Looks at the screen after a frame; `me` is where the player stands,
  // `free` whether the finger is off the screen (a tap waits for it).
  HorrorMove look(const eng::Vec3& me, bool free);

 private:
  // One step of the chain: where to go, the button that comes up there, and
  // the bag's button to take into the hand afterwards (none: nothing).
  struct Step {
    eng::Ref<eng::GameObject> place;
    eng::Ref<eng::GameObject> button;
    eng::Ref<eng::GameObject> take;
    bool take_first = false;  // the button comes up only with `take` in the hand
  };

  HorrorMove tap(const eng::GameObject& button, std::uint64_t frame);

  bool active_ = false;
  eng::Ref<eng::GameObject> bag_, panel_, torch_;
  std::vector<Step> steps_;
  std::size_t at_ = 0;
  eng::Ref<eng::GameObject> wanted_;  // the bag's button to take next
  std::uint64_t looks_ = 0;           // frames looked at
  std::uint64_t tapped_ = 0;          // the look of the last tap
  bool stepping_out_ = false;         // leaving the place to come in again
};

}  // namespace mission
