// Deployment settings of the front end: the access code of the in-level
// logins. The default below is what a build ships with; a deployment
// overrides it through the environment (MISSION_ACCESS_CODE) or in code.
// (The store page's address is the platform module's setting,
// eng::store_page_url().)
#pragma once

#include <string>
#include <string_view>

namespace game {

struct FrontendSettings {
  static constexpr std::string_view kDefaultAccessCode = "850461";
  static constexpr const char* kAccessCodeVar = "MISSION_ACCESS_CODE";

  // The code both login screens accept: six decimal digits, compared exactly.
  std::string access_code{kDefaultAccessCode};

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
