// The animation module: animators, controllers, avatars, legacy animation.
#pragma once

#include "engine/anim/animation.hpp"
#include "engine/anim/animator.hpp"
#include "engine/anim/controller.hpp"
#include "engine/anim/rig.hpp"

namespace eng {

// Registers Animator, Animation, Rig and the assets AnimatorController, Avatar,
// AnimationClip. Idempotent.
void register_anim_classes();

}  // namespace eng
