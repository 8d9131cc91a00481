// The game manager of one stage of a level: an activity played in the middle
// of a level reports its outcome here, as it would to the level's game
// manager. A win completes the stage's objective (the chain goes on) and
// hands the level back: the stage's objects go and the controls come back.
// A loss is the level's loss. The hand-back comes a frame after the win,
// once the activity's own last steps are done. The first outcome counts.
//
//   {"type": "StageGameManager", "fields": {"ObjectiveName": "LiftWeights",
//     "hideOnWin": [40, {"path": "/EventCamera"}]}}
#pragma once

#include "game/activities/outcome.hpp"
#include "game/level/game_manager.hpp"

#include <string>
#include <vector>

namespace game {

class StageGameManager : public GameManager {
 public:
  using reflect_base = GameManager;
  std::string ObjectiveName;                          // completed by the stage's win
  std::vector<eng::Ref<eng::GameObject>> hideOnWin;   // the stage's panels, cameras and props

  void start() override {}
  void update() override {}
  void onSuccess() override;
  void onFail() override;
  void onbarrelFail() override;
  static void reflect(eng::Reflector<StageGameManager>& r);

 private:
  eng::Routine hand_back();
  Outcome ended_;
};

}  // namespace game
