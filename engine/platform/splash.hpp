// The splash screen: the first scene, which shows for a while and then loads
// the next scene by name.
//
// Scenes are loaded through a SceneLoader service when the world has one;
// otherwise through the scene manager when the engine has one.
#pragma once

#include "engine/core/world.hpp"
#include "engine/reflect/reflect.hpp"

#include <functional>
#include <string>
#include <string_view>

namespace eng {

// A world service that loads scenes by name (the runner installs one, tests
// install their own).
class SceneLoader : public Service {
 public:
  explicit SceneLoader(std::function<bool(std::string_view)> load = nullptr) : load_(std::move(load)) {}
  virtual bool load_scene(std::string_view name) { return load_ ? load_(name) : false; }

 private:
  std::function<bool(std::string_view)> load_;
};

// Loads `name` through the world's SceneLoader, else its scene manager;
// false (one warning) when neither exists or the load is refused.
bool load_scene_by_name(World& world, std::string_view name);

class SplashScreen final : public Behaviour {
 public:
  std::string nextScene = "Menu";
  float duration = 2.0f;  // real seconds on screen
  bool loaded() const { return loaded_; }

  void start() override;
  static void reflect(Reflector<SplashScreen>& r);

 private:
  Routine show();
  bool loaded_ = false;
};

}  // namespace eng
