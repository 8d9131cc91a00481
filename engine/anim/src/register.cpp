/*
 * Adds the animation asset and component types to the global Registry.
 */
#include "engine/anim/anim.hpp"

namespace eng {

void register_anim_classes() {
  Registry& reg = Registry::global();
  reg.add_asset<AnimatorController>();
  reg.add_asset<Avatar>();
  reg.add_asset<AnimationClip>();
  reg.add<Animator>();
  reg.add<Animation>();
  reg.add<Rig>();
}

}  // namespace eng
