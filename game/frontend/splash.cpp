/*
 * Runs a routine from `start` that waits `duration` seconds of real time, whatever the time scale,
 * and then loads `nextScene`.
 */
#include "game/frontend/splash.hpp"

#include "game/frontend/detail.hpp"

namespace game {

void SplashScreen::start() { start_routine(show()); }

eng::Routine SplashScreen::show() {
  co_await eng::wait_realtime(duration);
  frontend_detail::load_scene(world(), nextScene);
}

void SplashScreen::reflect(eng::Reflector<SplashScreen>& r) {
  r.field<&SplashScreen::nextScene>("nextScene").field<&SplashScreen::duration>("duration");
}

}  // namespace game
