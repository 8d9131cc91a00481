// The engine's services for one world, added in the order the frame needs
// them: input first (every later service and behaviour sees this frame's
// input), then pointer events, physics, navigation (agents move after the
// updates and routines, before the animators), animation, audio, render and
// screen settings, platform services, and the scene manager last (its loads
// run after the frame's destruction).
//
//   eng::World world;
//   eng::EngineSetup setup;
//   setup.build_list = "scenes/build_list.json";
//   eng::Engine& engine = eng::install_engine(world, std::move(setup));
#pragma once

#include "engine/anim/animator.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/nav/nav.hpp"
#include "engine/physics/physics.hpp"
#include "engine/platform/ads.hpp"
#include "engine/platform/camera_effects.hpp"
#include "engine/platform/screen.hpp"
#include "engine/platform/share.hpp"
#include "engine/render/render.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/ui/events.hpp"

#include <filesystem>
#include <memory>
#include <optional>

namespace eng {

struct EngineSetup {
  // The scene build list; empty: no scene manager, unless `scene_list` is set.
  std::filesystem::path build_list;
  // A build list made in code (tests), used when `build_list` is empty.
  std::optional<BuildList> scene_list;
  InputConfig input;
  std::unique_ptr<AudioBackend> audio;        // null: headless (records what plays)
  std::unique_ptr<AdProvider> ads;            // null: the local placeholder ads
  std::unique_ptr<ProcessLauncher> launcher;  // null: the system URL opener
};

// The services of one world (all owned by the world).
struct Engine {
  Input& input;
  ui::EventSystem& events;
  PhysicsWorld& physics;
  NavMeshSystem& nav;
  AnimationSystem& animation;
  Audio& audio;
  RenderSettings& render;
  Screen& screen;
  CameraEffects& camera_effects;
  Ads& ads;
  UrlOpener& urls;
  Activity& activity;
  SceneManager* scenes;  // null without a build list or scene list
};

// Adds every engine service to `world` (once per world) and returns them.
Engine& install_engine(World& world, EngineSetup setup = {});
// The services installed on `world`, or null.
Engine* engine_of(World& world);

// Registers every engine class with the class registry (idempotent).
void register_engine_classes();

}  // namespace eng
