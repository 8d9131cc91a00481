/*
 * Passes front-end requests on to the platform services found in the world. Each function looks
 * its service up anew on every call and keeps no state. Where the service is absent the request is
 * dropped silently, so callers need no check of their own; quit is the exception and falls back to
 * the world.
 */
#include "game/frontend/platform_bridge.hpp"

#include "engine/platform/ads.hpp"
#include "engine/platform/screen.hpp"
#include "engine/platform/share.hpp"

namespace game::frontend_platform {

void load_interstitial(eng::World& world) {
  if (auto* ads = world.service<eng::Ads>()) ads->load_interstitial();
}

void show_interstitial(eng::World& world) {
  if (auto* ads = world.service<eng::Ads>()) ads->show_interstitial();
}

void open_store_page(eng::World& world) {
  // The opener takes http and https addresses only.
  if (auto* opener = world.service<eng::UrlOpener>()) opener->open_url(eng::store_page_url());
}

// The intent is built only when there is an activity to start it.
void share_game(eng::World& world) {
  auto* activity = world.service<eng::Activity>();
  if (!activity) return;
  eng::Intent intent;
  intent.set_action(eng::Intent::ACTION_SEND).set_type("text/plain");
  intent.put_extra(eng::Intent::EXTRA_SUBJECT, "Hi Guys Download This Game At");
  intent.put_extra(eng::Intent::EXTRA_TEXT, eng::store_page_url());
  activity->start_activity(intent);
}

void set_landscape_left(eng::World& world) {
  if (auto* screen = world.service<eng::Screen>()) screen->set_orientation(eng::ScreenOrientation::LandscapeLeft);
}

void toggle_full_screen(eng::World& world) {
  auto* screen = world.service<eng::Screen>();
  if (!screen) return;
  if (screen->full_screen()) {
    // Leaving full screen gives this fixed size, not the size the window had before.
    screen->set_resolution(1280, 720, false);
  } else {
    // Read at the moment of switching, so the display in use then sets the size.
    const eng::Resolution display = screen->current_resolution();
    screen->set_resolution(display.width, display.height, true);
  }
}

void quit(eng::World& world) {
  if (auto* screen = world.service<eng::Screen>()) screen->quit();
  else world.request_quit();
}

}  // namespace game::frontend_platform
