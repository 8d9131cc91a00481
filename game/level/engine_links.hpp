// The engine pieces the level flow uses, by the names the game code uses.
#pragma once

#include "engine/anim/animator.hpp"
#include "engine/audio/audio.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/minimap.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/ui.hpp"
#include "engine/platform/ads.hpp"
#include "engine/platform/screen.hpp"

namespace eng {
class Template;  // engine/scene/assets.hpp, where a template is instantiated
}  // namespace eng

namespace game {

using AudioClip = eng::AudioClip;
using AudioSource = eng::AudioSource;
using Animator = eng::Animator;
using Camera = eng::Camera;
using MeshRenderer = eng::MeshRenderer;
using MinimapNavigation = eng::MinimapNavigation;
using Screen = eng::Screen;
using ScreenOrientation = eng::ScreenOrientation;
using Ads = eng::Ads;

}  // namespace game
