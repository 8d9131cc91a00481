// The dance game: the button drawn lit, once each time it lights.
#include "apps/mission/autoplay_activity.hpp"

namespace mission {

std::unique_ptr<ActivityPlayer> make_dance_player() {
  std::vector<ActivityButton> table = {
      {"Lvl7scr", "dance0", TapWhen::Lit},
      {"Lvl7scr", "dance1", TapWhen::Lit},
      {"Lvl7scr", "dance2", TapWhen::Lit},
      {"Lvl7scr", "dance3", TapWhen::Lit},
  };
  return std::make_unique<ActivityPlayer>(std::move(table));
}

}  // namespace mission
