// The training camp: the weight hold's four exercises once each and then the
// hold, which is sat out; the drill's exercise once, then once more each
// time the score goes up (an exercise waits for the next lit target).
#include "apps/mission/autoplay_activity.hpp"

namespace mission {

std::unique_ptr<ActivityPlayer> make_camp_player() {
  std::vector<ActivityButton> table = {
      {"gyn", "gym1", TapWhen::Once}, {"gyn", "gym2", TapWhen::Once}, {"gyn", "gym3", TapWhen::Once},
      {"gyn", "gym4", TapWhen::Once}, {"gyn", "gym5", TapWhen::Once},
      {"forcePT", "situpss", TapWhen::ScoreMoved},
  };
  return std::make_unique<ActivityPlayer>(std::move(table), "score");
}

}  // namespace mission
