// The engine pieces the level flow uses, by the names the game code uses.
#pragma once

#include "engine/anim/animator.hpp"
#include "engine/audio/audio.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/minimap.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/assets.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/ui/ui.hpp"
#include "engine/platform/ads.hpp"
#include "engine/platform/screen.hpp"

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
