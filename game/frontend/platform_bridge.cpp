#include "game/frontend/platform_bridge.hpp"

#include "game/frontend/device.hpp"
#include "game/frontend/settings.hpp"
#include "game/level/engine_links.hpp"

#include <cctype>

namespace game {

bool is_web_address(std::string_view url) {
  auto starts = [&](std::string_view scheme) {
    if (url.size() <= scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return true;
  };
  return starts("http://") || starts("https://");
}

bool Device::open_url(std::string_view url) {
  if (!is_web_address(url)) {
    eng::Log::warning("Refused to open '{}': only http and https addresses are opened", url);
    return false;
  }
  opened_urls.emplace_back(url);
  return true;
}

namespace frontend_platform {

namespace {
Device* device(eng::World& world) { return world.service<Device>(); }
}  // namespace

void load_interstitial(eng::World& world) {
  if (auto* ads = world.service<Ads>()) ads->load_interstitial();
}

void show_interstitial(eng::World& world) {
  if (auto* ads = world.service<Ads>()) ads->show_interstitial();
}

void open_store_page(eng::World& world) {
  if (auto* d = device(world)) d->open_url(FrontendSettings::current().store_page);
}

void share_game(eng::World& world) {
  if (auto* d = device(world))
    d->share({"text/plain", "Hi Guys Download This Game At", FrontendSettings::current().store_page});
}

void set_landscape_left(eng::World& world) {
  if (auto* screen = world.service<Screen>()) screen->orientation = ScreenOrientation::LandscapeLeft;
}

void toggle_full_screen(eng::World& world) {
  auto* d = device(world);
  if (!d) return;
  if (d->full_screen) d->set_resolution(1280, 720, false);
  else d->set_resolution(d->display_width, d->display_height, true);
}

void quit(eng::World& world) { world.request_quit(); }

}  // namespace frontend_platform
}  // namespace game
