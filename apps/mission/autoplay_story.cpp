// The story stations' one-button moments: the web's "Poke it" once it shows.
#include "apps/mission/autoplay_activity.hpp"

namespace mission {

std::unique_ptr<ActivityPlayer> make_story_player() {
  std::vector<ActivityButton> table = {
      {"spider", "vlast", TapWhen::Once},
  };
  return std::make_unique<ActivityPlayer>(std::move(table));
}

}  // namespace mission
