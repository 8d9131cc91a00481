/*
 * Tints a portrait layer and picks its sprite each time it is enabled; an object without an image
 * is left alone.
 */
#include "game/checkpoints/portrait.hpp"

#include "engine/prefs/prefs.hpp"
#include "engine/ui/ui.hpp"
#include "game/frontend/progress.hpp"

namespace game {

void PortraitLayer::on_enable() {
  eng::ui::Image* image = get_component<eng::ui::Image>();
  if (!image) return;
  if (const eng::Material* m = material.get()) {
    eng::Color c = m->color;
    // Multiplied channel by channel: a material red of 0.8 with a texture red of 0.5 gives 0.4.
    if (const eng::Texture* t = m->mainTexture.get()) c = eng::Color(c.r * t->color.r, c.g * t->color.g, c.b * t->color.b, c.a);
    // Alpha stays the image's own, so a layer keeps its transparency.
    image->color = eng::Color(c.r, c.g, c.b, image->color.a);
  }
  if (girlSprite.get()) {
    // The image's own sprite is saved once, before the first swap; saving it on a later enable
    // could store girlSprite instead.
    if (!kept_) {
      own_ = image->sprite;
      kept_ = true;
    }
    const bool girl = eng::PlayerPrefs::current().get_int(keys::character) == 1;
    image->sprite = girl ? girlSprite : own_;
  }
}

void PortraitLayer::reflect(eng::Reflector<PortraitLayer>& r) {
  r.field<&PortraitLayer::material>("material").field<&PortraitLayer::girlSprite>("girlSprite");
}

}  // namespace game
