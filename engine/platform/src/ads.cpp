/*
 * Passes load, ready and show requests on to an ad provider, LocalAds when none was given, and
 * brings the results back as events to subscribed listeners. A successful show on the local
 * provider only marks a placeholder as up; the poll made from begin_frame decides later when it
 * closes and raises the events. Listeners therefore run inside the world's frame, not inside the
 * call that showed the ad. After each poll the world's time is held or released to match.
 */
#include "engine/platform/ads.hpp"

namespace eng {

const char* to_string(AdEvent e) {
  switch (e) {
    case AdEvent::InterstitialShown: return "interstitial shown";
    case AdEvent::RewardedVideoShown: return "rewarded video shown";
    case AdEvent::RewardedVideoCompleted: return "rewarded video completed";
  }
  return "?";
}

// --- LocalAds ----------------------------------------------------------------------

void LocalAds::load(AdKind kind, const std::string&) {
  // Each request is counted even when that kind is unavailable; only the loaded flag depends on
  // availability.
  if (kind == AdKind::Interstitial) {
    ++counts_.interstitial_loads;
    if (settings_.interstitial_available) interstitial_loaded_ = true;
  } else if (kind == AdKind::RewardedVideo) {
    ++counts_.rewarded_loads;
    if (settings_.rewarded_available) rewarded_loaded_ = true;
  }
}

bool LocalAds::ready(AdKind kind, const std::string&) const {
  // With require_load off, availability alone is enough. With it on, an earlier successful load is
  // needed as well, and show() uses that load up.
  if (kind == AdKind::Interstitial)
    return settings_.interstitial_available && (interstitial_loaded_ || !settings_.require_load);
  if (kind == AdKind::RewardedVideo)
    return settings_.rewarded_available && (rewarded_loaded_ || !settings_.require_load);
  return false;
}

bool LocalAds::show(AdKind kind, const std::string& placement) {
  // One placeholder at a time: a second show while one is up counts as refused and leaves the
  // first untouched.
  if (showing_ != AdKind::None || !ready(kind, placement)) {
    ++counts_.refused;
    return false;
  }
  if (kind == AdKind::Interstitial) {
    interstitial_loaded_ = false;
    ++counts_.interstitials_shown;
  } else {
    rewarded_loaded_ = false;
    ++counts_.rewarded_shown;
  }
  showing_ = kind;
  // There is no clock here, so the first poll after this sets the closing time.
  started_ = false;
  close_requested_ = false;
  close_offered_ = false;
  return true;
}

void LocalAds::poll(double real_time, Ads& ads) {
  if (showing_ == AdKind::None) return;
  if (!started_) {
    // The placeholder counts from the first frame it is up.
    started_ = true;
    closes_at_ = real_time + settings_.display_seconds;
  }
  // The small tolerance absorbs rounding in the sum: with 5 display seconds and a first poll at
  // 12.0, a poll at 16.9999999995 already counts as 17.0.
  if (real_time + 1e-9 >= closes_at_) close_offered_ = true;
  // A close request ends the placeholder at once. Otherwise time ends it, unless wait_for_close is
  // set, when running out of time only offers the close.
  if (!close_requested_ && (!close_offered_ || settings_.wait_for_close)) return;
  // The state is cleared before any event is raised, so a listener may show the next ad from its
  // callback; clearing afterwards would wipe that new ad out. The kind is copied first because
  // showing_ is about to be reset.
  const AdKind kind = showing_;
  showing_ = AdKind::None;
  close_requested_ = false;
  close_offered_ = false;
  if (kind == AdKind::Interstitial) {
    ads.raise(AdEvent::InterstitialShown);
  } else {
    ads.raise(AdEvent::RewardedVideoShown);
    ads.raise(AdEvent::RewardedVideoCompleted);
  }
}

// --- Ads -------------------------------------------------------------------------------

Ads::Ads(World& world, std::unique_ptr<AdProvider> provider)
    : world_(world), provider_(provider ? std::move(provider) : std::make_unique<LocalAds>()) {}

void Ads::load_interstitial(const std::string& placement) { provider_->load(AdKind::Interstitial, placement); }
void Ads::load_rewarded_video(const std::string& placement) { provider_->load(AdKind::RewardedVideo, placement); }

void Ads::show_interstitial(const std::string& placement) {
  // A refusal is only logged and raises no event here, so a caller that waits for one has to look
  // at the result of the ready check first.
  if (!provider_->show(AdKind::Interstitial, placement)) Log::info("ads: no interstitial to show at {}", placement);
}

void Ads::show_rewarded_video(const std::string& placement) {
  if (!provider_->show(AdKind::RewardedVideo, placement)) Log::info("ads: no rewarded video to show at {}", placement);
}

bool Ads::is_interstitial_ready(const std::string& placement) const {
  return provider_->ready(AdKind::Interstitial, placement);
}

bool Ads::is_rewarded_video_available(const std::string& placement) const {
  return provider_->ready(AdKind::RewardedVideo, placement);
}

int Ads::subscribe(AdEvent event, Listener fn) {
  // One counter serves all events, so an id is not shared between two of them, but unsubscribe()
  // must be given the event it was made for.
  const int id = next_id_++;
  listeners_[static_cast<int>(event)].emplace_back(id, std::move(fn));
  return id;
}

void Ads::unsubscribe(AdEvent event, int id) {
  auto& list = listeners_[static_cast<int>(event)];
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->first == id) {
      list.erase(it);
      return;
    }
}

void Ads::raise(AdEvent event) {
  // A copy: listeners may subscribe or unsubscribe while the event runs; one
  // removed before its turn is not called.
  const auto copy = listeners_[static_cast<int>(event)];
  // A reference, not a second copy, so removals made by earlier listeners show up in the check
  // below. A listener added during the run is missing from the copy and waits for the next raise.
  const auto& live = listeners_[static_cast<int>(event)];
  for (const auto& [id, fn] : copy) {
    bool still = false;
    for (const auto& l : live) still = still || l.first == id;
    if (!still || !fn) continue;
    // An exception is reported under the event's name and the remaining listeners still run.
    try {
      fn();
    } catch (...) {
      world_.report(nullptr, std::current_exception(), to_string(event));
    }
  }
}

void Ads::begin_frame() {
  // The hold follows the frames the placeholder is up: from the frame after
  // the one that showed it (a placeholder that closes at once holds nothing).
  provider_->poll(world_.time().unscaled_time, *this);
  hold_game();
}

void Ads::hold_game() {
  // Only the local placeholder can hold the game; with another provider the cast gives null and no
  // hold is set.
  const LocalAds* l = dynamic_cast<const LocalAds*>(provider_.get());
  const bool on = showing() && l && l->settings().hold_game;
  if (on == holding_) return;
  holding_ = on;
  world_.set_time_held(on);
}

}  // namespace eng
