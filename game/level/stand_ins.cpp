/*
 * Registers the AudioClip asset type and the AudioSource class globally.
 */
#include "game/level/stand_ins.hpp"

namespace game::stand_in {

void register_stand_in_classes() {
  eng::Registry& r = eng::Registry::global();
  r.add_asset<AudioClip>();
  r.add<AudioSource>();
}

}  // namespace game::stand_in
