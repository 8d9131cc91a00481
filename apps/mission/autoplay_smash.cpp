// The car smash: its attack button each time it comes back (it hides for a
// moment after every blow).
#include "apps/mission/autoplay_activity.hpp"

namespace mission {

std::unique_ptr<ActivityPlayer> make_smash_player() {
  std::vector<ActivityButton> table = {
      {"carchasehealth", "smash", TapWhen::Once},
  };
  return std::make_unique<ActivityPlayer>(std::move(table));
}

}  // namespace mission
