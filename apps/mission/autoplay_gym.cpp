// The gym stations and the tap-to-fill bars, yoga and the run: the exercise
// buttons once as they show, the tap buttons at a person's pace.
#include "apps/mission/autoplay_activity.hpp"

namespace mission {

std::unique_ptr<ActivityPlayer> make_gym_player() {
  std::vector<ActivityButton> table;
  for (const char* gym : {"gymcontrols", "gymcontrols2", "gymcontrols3", "gymcontrols4"}) {
    table.push_back({gym, "btex", TapWhen::Once});
    table.push_back({gym, "btpreex", TapWhen::Once});
    table.push_back({gym, "btn1", TapWhen::Repeat});
  }
  table.push_back({"gymcontrolsnew", "btn", TapWhen::Repeat});
  table.push_back({"tap", "btn1", TapWhen::Repeat});
  table.push_back({"tapcontrols", "btn1", TapWhen::Repeat});
  table.push_back({"yogamoves", "btn", TapWhen::Once});
  table.push_back({"yogamoves", "btn1", TapWhen::Once});
  table.push_back({"joging", "btn", TapWhen::Repeat});
  return std::make_unique<ActivityPlayer>(std::move(table));
}

}  // namespace mission
