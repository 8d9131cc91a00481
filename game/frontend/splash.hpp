// The first scene's splash screen: shows for a moment, then loads the scene
// named in it. Stands in for the splash-screen package, which the engine's
// platform layer does not have yet.
#pragma once

#include "engine/core/world.hpp"
#include "engine/reflect/reflect.hpp"

#include <string>

namespace game {

class SplashScreen : public eng::Behaviour {
 public:
  std::string nextScene = "Menu";  // loaded when the splash is over
  float duration = 1.5f;           // seconds of real time

  void start() override;

  static void reflect(eng::Reflector<SplashScreen>& r);

 private:
  eng::Routine show();
};

}  // namespace game
