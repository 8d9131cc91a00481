// The speaker's picture in the dialogue box: a head-and-shoulders portrait of
// layered images (tools/portraits.py draws them white where the person's
// colour goes), each coloured by a material of the person it shows.
#pragma once

#include "engine/core/world.hpp"
#include "engine/reflect/reflect.hpp"
#include "engine/render/assets.hpp"

namespace game {

// One layer of a portrait (the clothes, the skin, the hair): each time the
// picture is shown its image takes the colour of `material` (times the
// colour of the material's texture, as the figure shows it), so the player's
// picture wears the outfit set of the moment. With `girlSprite` set, that
// picture is shown while the girl is played (her hair), the image's own
// otherwise.
class PortraitLayer : public eng::Behaviour {
 public:
  eng::Ref<eng::Material> material;
  eng::Ref<eng::Sprite> girlSprite;

  void on_enable() override;
  static void reflect(eng::Reflector<PortraitLayer>& r);

 private:
  eng::Ref<eng::Sprite> own_;
  bool kept_ = false;
};

}  // namespace game
