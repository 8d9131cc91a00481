// Minimal stand-ins for the screen settings and the ad service, which the
// level flow and the front end use while they move to the platform module's
// (engine/platform). They carry only what the level flow calls, record what
// was asked of them (tests read it back) and are reached through the aliases
// in engine_links.hpp, so that the engine's own versions replace them in one
// place.
#pragma once

#include "engine/core/world.hpp"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace game::stand_in {

enum class ScreenOrientation : int { Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 3, LandscapeRight = 4 };

// Screen settings of the phone (a world service).
class Screen final : public eng::Service {
 public:
  ScreenOrientation orientation = ScreenOrientation::Portrait;
};

// The ad service: interstitials and rewarded videos at the default placement.
// Showing never blocks the game: the request is recorded and the events come
// later, when the service (or a test) says the advertisement was shown or the
// video watched to the end.
class Ads final : public eng::Service {
 public:
  using Listener = std::function<void()>;
  enum Event { InterstitialShown = 0, RewardedVideoShown = 1, RewardedVideoCompleted = 2 };

  bool rewarded_video_available = false;
  int interstitial_loads = 0, rewarded_video_loads = 0;
  int interstitials_shown = 0, rewarded_videos_shown = 0;

  void load_interstitial() { ++interstitial_loads; }
  void load_rewarded_video() { ++rewarded_video_loads; }
  bool is_rewarded_video_available() const { return rewarded_video_available; }
  void show_interstitial() { ++interstitials_shown; }
  void show_rewarded_video() { ++rewarded_videos_shown; }

  // Listeners; add returns an id for remove.
  int add_listener(Event e, Listener fn) {
    int id = next_id_++;
    listeners_[e].emplace_back(id, std::move(fn));
    return id;
  }
  void remove_listener(Event e, int id) {
    auto& l = listeners_[e];
    for (std::size_t i = 0; i < l.size(); ++i)
      if (l[i].first == id) {
        l.erase(l.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
  }
  std::size_t listener_count(Event e) const { return listeners_[e].size(); }
  // The SDK reports an event (tests and the front end call this).
  void raise(Event e) {
    auto copy = listeners_[e];  // a listener may remove itself
    for (auto& [id, fn] : copy) fn();
  }

 private:
  std::vector<std::pair<int, Listener>> listeners_[3];
  int next_id_ = 1;
};

}  // namespace game::stand_in
