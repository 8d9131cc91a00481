#include "game/checkpoints/move_speeds.hpp"

#include "engine/platform/third_person.hpp"

namespace game {

void set_player_move_speeds(eng::GameObject& player, float walk, float run, float sprint) {
  // A player without the move behaviour is a missing reference: the step ends.
  eng::ThirdPersonMove& move = eng::require<eng::ThirdPersonMove>(player);
  move.walkSpeed = walk;
  move.runSpeed = run;
  move.sprintSpeed = sprint;
}

}  // namespace game
