// Whether the transforms an animator's clips key are there: an object below
// the animator's object, or a joint of a figure that a Rig at or below it
// builds when it wakes. A curve whose target is missing moves nothing at run
// time; the check finds it while the scene is only data.
#pragma once

#include <string>
#include <vector>

namespace eng {

class Animation;
class Animator;

struct MissingCurveTarget {
  std::string path;  // the curve's path
  std::string clip;  // the first clip of the controller that keys it
};

// The curve targets of `animator`'s controller that nothing at or below its
// object provides, each once, in the controller's order (empty without a
// controller). Inactive objects count: a level shows them later.
std::vector<MissingCurveTarget> missing_curve_targets(const Animator& animator);
// Likewise for the clips of a legacy animation component (its default clip and its list).
std::vector<MissingCurveTarget> missing_curve_targets(const Animation& animation);

// Adds the scene check that faults every animator with a missing curve
// target, at its "controller" field, and every legacy animation component at
// its "clip" field (once; calling again changes nothing).
void register_anim_checks();

}  // namespace eng
