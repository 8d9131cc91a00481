// Deployment settings of the front end: the access code of the in-level
// logins and the address of the game's store page. The defaults below are
// what a build ships with; a deployment overrides them through the
// environment (MISSION_ACCESS_CODE, MISSION_STORE_PAGE) or in code.
#pragma once

#include <string>
#include <string_view>

namespace game {

struct FrontendSettings {
  static constexpr std::string_view kDefaultAccessCode = "850461";
  static constexpr std::string_view kDefaultStorePage = "https://store.example.com/apps/mission-game";
  static constexpr const char* kAccessCodeVar = "MISSION_ACCESS_CODE";
  static constexpr const char* kStorePageVar = "MISSION_STORE_PAGE";

  // The code both login screens accept: six decimal digits, compared exactly.
  std::string access_code{kDefaultAccessCode};
  // Opened by the rate button and put into the share text.
  std::string store_page{kDefaultStorePage};

  // The defaults with the environment's overrides (an empty variable is ignored).
  static FrontendSettings from_environment();
  // The settings in use: from_environment() on first use, or what set() put there.
  static const FrontendSettings& current();
  static void set(FrontendSettings settings);
};

// Restores the settings in use when it goes (tests).
class ScopedFrontendSettings {
 public:
  explicit ScopedFrontendSettings(FrontendSettings s) : previous_(FrontendSettings::current()) {
    FrontendSettings::set(std::move(s));
  }
  ~ScopedFrontendSettings() { FrontendSettings::set(std::move(previous_)); }
  ScopedFrontendSettings(const ScopedFrontendSettings&) = delete;
  ScopedFrontendSettings& operator=(const ScopedFrontendSettings&) = delete;

 private:
  FrontendSettings previous_;
};

}  // namespace game
