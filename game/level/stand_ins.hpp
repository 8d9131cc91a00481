// Minimal stand-ins for engine pieces the level flow needs that the engine
// layer does not have yet: audio clips and sources, the screen settings and
// the ad service. They carry only what
// the level flow calls, record what was asked of them (tests read it back)
// and are reached through the aliases in engine_links.hpp, so that the
// engine's own versions replace them in one place. Class names are the ones
// scenes use.
#pragma once

#include "engine/core/asset.hpp"
#include "engine/core/world.hpp"
#include "engine/reflect/reflect.hpp"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace game::stand_in {

// A sound clip (scene data; the headless game plays nothing).
class AudioClip : public eng::Asset {
 public:
  float length = 0.0f;
  static void reflect(eng::RecordReflector<AudioClip>& r) { r.field<&AudioClip::length>("length"); }
};

// A sound source: plays clips once, overlapping.
class AudioSource : public eng::Behaviour {
 public:
  eng::Ref<AudioClip> clip;
  float volume = 1.0f;
  bool loop = false;

  void PlayOneShot(const AudioClip& c) { played_.push_back(c.name); }
  // What was played, by clip name, in order (tests).
  const std::vector<std::string>& played() const { return played_; }
  int count(const std::string& clip_name) const {
    int n = 0;
    for (const auto& p : played_) n += p == clip_name;
    return n;
  }
  void clear_played() { played_.clear(); }

  static void reflect(eng::Reflector<AudioSource>& r) {
    r.field<&AudioSource::clip>("clip").field<&AudioSource::volume>("volume").field<&AudioSource::loop>("loop");
  }

 private:
  std::vector<std::string> played_;
};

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

// Registers the stand-in classes (the ones the engine has no class for yet).
void register_stand_in_classes();

}  // namespace game::stand_in
