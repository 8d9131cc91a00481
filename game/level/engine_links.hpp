// The engine pieces the level flow uses, by the names the game code uses.
// Where the engine has no such piece yet, a stand-in from stand_ins.hpp
// takes its place; replacing it means changing the alias here.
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
#include "game/level/stand_ins.hpp"

namespace game {

using AudioClip = eng::AudioClip;
using AudioSource = eng::AudioSource;
using Animator = eng::Animator;
using Camera = eng::Camera;
using MeshRenderer = eng::MeshRenderer;
using MinimapNavigation = eng::MinimapNavigation;
using Screen = stand_in::Screen;
using ScreenOrientation = stand_in::ScreenOrientation;
using Ads = stand_in::Ads;

}  // namespace game
