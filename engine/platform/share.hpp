// Sharing and opening addresses.
//
// Share: an intent (action, type, extras such as the subject and the text)
// started on the current activity. On a phone the system share sheet takes
// it; on the desktop the Activity service records it and writes it to the
// engine log.
//
// Open URL: the UrlOpener service opens http and https addresses with the
// system opener (xdg-open), started with an argument list, never through a
// shell; anything else is refused with a warning and starts nothing. The
// process launcher is injectable so tests can see whether it was called.
//
// The store page of the game is a deployment setting: store_page_url()
// reads MISSION_STORE_URL, else the default below.
#pragma once

#include "engine/core/world.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

class Intent {
 public:
  inline static const std::string ACTION_SEND = "android.intent.action.SEND";
  inline static const std::string ACTION_VIEW = "android.intent.action.VIEW";
  inline static const std::string EXTRA_SUBJECT = "android.intent.extra.SUBJECT";
  inline static const std::string EXTRA_TEXT = "android.intent.extra.TEXT";

  Intent& set_action(std::string action) {
    action_ = std::move(action);
    return *this;
  }
  Intent& set_type(std::string type) {
    type_ = std::move(type);
    return *this;
  }
  // Replaces an extra of the same key.
  Intent& put_extra(const std::string& key, std::string value);
  const std::string& action() const { return action_; }
  const std::string& type() const { return type_; }
  // The extra's value, or empty.
  const std::string& extra(std::string_view key) const;
  bool has_extra(std::string_view key) const;
  const std::vector<std::pair<std::string, std::string>>& extras() const { return extras_; }

 private:
  std::string action_, type_;
  std::vector<std::pair<std::string, std::string>> extras_;
};

// The application's current activity: starts intents.
class Activity final : public Service {
 public:
  // Headless and on the desktop: recorded, and one info line in the log.
  void start_activity(const Intent& intent);
  const std::vector<Intent>& started() const { return started_; }

 private:
  std::vector<Intent> started_;
};

// Starts a program with an argument list (argv[0] is the program, looked up
// on PATH). Returns whether it started.
class ProcessLauncher {
 public:
  virtual ~ProcessLauncher() = default;
  virtual bool launch(const std::vector<std::string>& argv) = 0;
};

// posix_spawnp; children are reaped without blocking the game.
class SpawnLauncher final : public ProcessLauncher {
 public:
  ~SpawnLauncher() override;
  bool launch(const std::vector<std::string>& argv) override;

 private:
  void reap();
  std::vector<int> children_;
};

// Whether `url` is an http or https address that may be handed to the system
// opener: the scheme (any case), a host, and no spaces or control characters.
// On false, `why` says what is wrong.
bool is_web_address(std::string_view url, std::string* why = nullptr);

class UrlOpener final : public Service {
 public:
  // Null: the system launcher (SpawnLauncher).
  explicit UrlOpener(std::unique_ptr<ProcessLauncher> launcher = nullptr);
  // Opens `url` with `xdg-open url`; false (one warning, nothing started)
  // for anything but an http or https address, or when the launch fails.
  bool open_url(std::string_view url);
  const std::string& opener() const { return opener_; }
  void set_opener(std::string program) { opener_ = std::move(program); }
  ProcessLauncher& launcher() { return *launcher_; }

 private:
  std::unique_ptr<ProcessLauncher> launcher_;
  std::string opener_ = "xdg-open";
};

inline constexpr const char* kDefaultStorePageUrl = "https://store.example.com/apps/details?id=com.example.mission";

// The game's store page: $MISSION_STORE_URL, else the default.
std::string store_page_url();
// The application's store identifier: $MISSION_STORE_ID, else "com.example.mission".
std::string store_id();

}  // namespace eng
