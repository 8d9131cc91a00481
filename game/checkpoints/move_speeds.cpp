#include "game/checkpoints/move_speeds.hpp"

namespace game {

void set_player_move_speeds(eng::GameObject& player, float walk, float run, float sprint) {
  (void)player; (void)walk; (void)run; (void)sprint;
}

}  // namespace game
