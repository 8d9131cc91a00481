// Ad mediation. Game code talks to the world's Ads service: load and show
// interstitial and rewarded-video advertisements at the default placement, ask
// whether a rewarded video is available, and subscribe to the events
// "interstitial shown", "rewarded video shown" and "rewarded video completed".
// An AdProvider does the work behind it.
//
// LocalAds is the default provider, local and offline: a shown advertisement
// is a full-screen placeholder that closes itself after a few seconds of real
// time and then raises its events (a rewarded video: shown, then completed).
// With `hold_game` (the window turns it on, where the placeholder is drawn)
// the game under a showing one is held as a phone holds an app under an
// advertisement (World::set_time_held: scaled time stops, the time scale is
// left alone); the front end keeps taps from the game. Headless runs keep the
// game running, so scripted runs replay with the same game times. After its
// time the placeholder offers a close button; with `wait_for_close` it stays
// until that is pressed (close_now), else it closes by itself.
//
//   auto& ads = world.add_service<eng::Ads>(world);    // LocalAds
#pragma once

#include "engine/core/world.hpp"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace eng {

enum class AdEvent { InterstitialShown = 0, RewardedVideoShown = 1, RewardedVideoCompleted = 2 };
const char* to_string(AdEvent e);

enum class AdKind { None, Interstitial, RewardedVideo };

class Ads;

class AdProvider {
 public:
  virtual ~AdProvider() = default;
  virtual void load(AdKind kind, const std::string& placement) = 0;
  virtual bool ready(AdKind kind, const std::string& placement) const = 0;
  // Starts showing; false when there is nothing to show.
  virtual bool show(AdKind kind, const std::string& placement) = 0;
  // Once per frame: raise finished advertisements' events through `ads`.
  virtual void poll(double real_time, Ads& ads) = 0;
  virtual AdKind showing() const = 0;
};

struct LocalAdSettings {
  float display_seconds = 3.0f;        // real seconds a placeholder stays up
  bool interstitial_available = true;  // whether loads succeed
  bool rewarded_available = true;
  bool require_load = true;            // a show needs a load first, as the SDKs do
  bool hold_game = false;              // hold the game's scaled time while up
  bool wait_for_close = false;         // after its time, stay up until closed
};

class LocalAds final : public AdProvider {
 public:
  explicit LocalAds(LocalAdSettings settings = {}) : settings_(settings) {}
  void load(AdKind kind, const std::string& placement) override;
  bool ready(AdKind kind, const std::string& placement) const override;
  bool show(AdKind kind, const std::string& placement) override;
  void poll(double real_time, Ads& ads) override;
  AdKind showing() const override { return showing_; }

  LocalAdSettings& settings() { return settings_; }
  const LocalAdSettings& settings() const { return settings_; }
  // Closes the placeholder at the next poll (the front end's close button);
  // before its time is up the button is not there and nothing happens.
  void close_now() {
    if (close_offered_) close_requested_ = true;
  }
  // The placeholder's time is up: its close button shows.
  bool close_offered() const { return close_offered_; }

  struct Counts {
    int interstitial_loads = 0, rewarded_loads = 0;
    int interstitials_shown = 0, rewarded_shown = 0;
    int refused = 0;  // shows with nothing loaded or another advertisement up
  };
  const Counts& counts() const { return counts_; }

 private:
  LocalAdSettings settings_;
  bool interstitial_loaded_ = false;
  bool rewarded_loaded_ = false;
  AdKind showing_ = AdKind::None;
  bool started_ = false;  // the show's start time is taken at the next poll
  bool close_requested_ = false;
  bool close_offered_ = false;
  double closes_at_ = 0.0;
  Counts counts_;
};

class Ads final : public Service {
 public:
  using Listener = std::function<void()>;
  inline static const std::string kDefaultPlacement = "DefaultPlacement";

  explicit Ads(World& world, std::unique_ptr<AdProvider> provider = nullptr);

  void load_interstitial(const std::string& placement = kDefaultPlacement);
  void show_interstitial(const std::string& placement = kDefaultPlacement);
  void load_rewarded_video(const std::string& placement = kDefaultPlacement);
  void show_rewarded_video(const std::string& placement = kDefaultPlacement);
  bool is_interstitial_ready(const std::string& placement = kDefaultPlacement) const;
  bool is_rewarded_video_available(const std::string& placement = kDefaultPlacement) const;

  // Returns an id for unsubscribe. Listeners run in the order they
  // subscribed; one may unsubscribe itself or others while the event runs.
  int subscribe(AdEvent event, Listener fn);
  void unsubscribe(AdEvent event, int id);
  std::size_t listener_count(AdEvent event) const { return listeners_[static_cast<int>(event)].size(); }

  // An advertisement on screen.
  bool showing() const { return provider_->showing() != AdKind::None; }
  AdKind showing_kind() const { return provider_->showing(); }
  AdProvider& provider() { return *provider_; }
  // The local provider, or null when another one is in use.
  LocalAds* local() { return dynamic_cast<LocalAds*>(provider_.get()); }

  // Providers report events through here; listeners run at once.
  void raise(AdEvent event);

  void begin_frame() override;

 private:
  void hold_game();  // the world's time held exactly while something shows
  World& world_;
  bool holding_ = false;
  std::unique_ptr<AdProvider> provider_;
  std::vector<std::pair<int, Listener>> listeners_[3];
  int next_id_ = 1;
};

}  // namespace eng
