/*
 * Keeps the front end's settings in one process-wide slot, filled from the environment on first
 * read unless set() came earlier.
 */
#include "game/frontend/settings.hpp"

#include <cstdlib>
#include <optional>

namespace game {

namespace {
std::optional<FrontendSettings>& slot() {
  static std::optional<FrontendSettings> s;
  return s;
}
}  // namespace

FrontendSettings FrontendSettings::from_environment() {
  FrontendSettings s;
  if (const char* v = std::getenv(kAccessCodeVar); v && *v) s.access_code = v;
  return s;
}

// The reference is to the slot's own value, so a later set() changes what its holder sees.
const FrontendSettings& FrontendSettings::current() {
  auto& s = slot();
  if (!s) s = from_environment();
  return *s;
}

void FrontendSettings::set(FrontendSettings settings) { slot() = std::move(settings); }

}  // namespace game
