// Stand-in for the phone services the front end needs that the engine's
// platform layer does not offer yet: opening a web address, the system share
// sheet and the window mode. A world service that records what was asked of
// it (the window front end, later the platform module, carries it out).
// Reached only through platform_bridge.cpp, so that the engine's own service
// replaces it in one place.
#pragma once

#include "engine/core/world.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace game {

class Device final : public eng::Service {
 public:
  struct ShareRequest {
    std::string type;     // "text/plain"
    std::string subject;  // EXTRA_SUBJECT
    std::string text;     // EXTRA_TEXT
  };

  // Opens `url` in the system browser. Only http and https addresses are
  // opened; anything else is refused with a warning (false).
  bool open_url(std::string_view url);
  void share(ShareRequest request) { shares.push_back(std::move(request)); }

  // Window mode.
  bool full_screen = true;
  int width = 1280, height = 720;                    // current resolution
  int display_width = 1920, display_height = 1080;  // the display's own resolution
  void set_resolution(int w, int h, bool full) {
    width = w;
    height = h;
    full_screen = full;
  }

  // What was asked, in order.
  std::vector<std::string> opened_urls;
  std::vector<ShareRequest> shares;
};

// Whether `url` is an http or https address (the scheme in any letter case).
bool is_web_address(std::string_view url);

}  // namespace game
