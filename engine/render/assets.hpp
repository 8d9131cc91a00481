// Visual assets: textures, sprites and materials. They are placeholders by
// name for the headless game; the window front end draws them.
#pragma once

#include "engine/core/asset.hpp"
#include "engine/core/math.hpp"
#include "engine/reflect/reflect.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace eng {

class Texture : public Asset {
 public:
  int width = 64;
  int height = 64;
  Color color{1, 1, 1, 1};  // placeholder tint when there is no image file
  std::string file;         // optional image path under the assets folder
  std::string pattern;      // else one of the project's made textures (engine/render/patterns.hpp): "grass", "brick", ...
  static void reflect(RecordReflector<Texture>& r) {
    r.field<&Texture::width>("width").field<&Texture::height>("height").field<&Texture::color>("color").field<&Texture::file>("file")
     .field<&Texture::pattern>("pattern");
  }
};

class Sprite : public Asset {
 public:
  Ref<Texture> texture;
  Color color{1, 1, 1, 1};  // placeholder colour when there is no texture
  static void reflect(RecordReflector<Sprite>& r) {
    r.field<&Sprite::texture>("texture").field<&Sprite::color>("color");
  }
};

struct MaterialFloat {
  std::string name;
  float value = 0.0f;
  static void reflect(RecordReflector<MaterialFloat>& r) {
    r.field<&MaterialFloat::name>("name").field<&MaterialFloat::value>("value");
  }
};

struct MaterialColor {
  std::string name;
  Color value{1, 1, 1, 1};
  static void reflect(RecordReflector<MaterialColor>& r) {
    r.field<&MaterialColor::name>("name").field<&MaterialColor::value>("value");
  }
};

class Material : public Asset {
 public:
  Ref<Texture> mainTexture;
  Color color{1, 1, 1, 1};
  std::vector<MaterialFloat> floats;  // named float properties
  std::vector<MaterialColor> colors;  // named colour properties
  Vec2 mainTextureOffset{0.0f, 0.0f};
  Vec2 mainTextureScale{1.0f, 1.0f};
  Color emission{0, 0, 0, 1};  // light of its own, added after the lighting (lamps, screens, signs)

  // Copies every property of `other` (the name too); for per-renderer instances.
  void copy_from(const Material& other) {
    name = other.name;
    mainTexture = other.mainTexture;
    color = other.color;
    floats = other.floats;
    colors = other.colors;
    mainTextureOffset = other.mainTextureOffset;
    mainTextureScale = other.mainTextureScale;
    emission = other.emission;
  }

  float get_float(std::string_view property) const {
    for (const auto& f : floats)
      if (f.name == property) return f.value;
    return 0.0f;
  }
  void set_float(std::string_view property, float value) {
    for (auto& f : floats)
      if (f.name == property) {
        f.value = value;
        return;
      }
    floats.push_back({std::string(property), value});
  }
  bool has_property(std::string_view property) const {
    for (const auto& f : floats)
      if (f.name == property) return true;
    return false;
  }
  // The index of a float property (added at 0 when missing), for writing it
  // every frame without looking the name up; it stays valid as long as
  // properties are only added.
  std::size_t property_index(std::string_view property) {
    for (std::size_t i = 0; i < floats.size(); ++i)
      if (floats[i].name == property) return i;
    floats.push_back({std::string(property), 0.0f});
    return floats.size() - 1;
  }
  void set_float_at(std::size_t index, float value) { floats[index].value = value; }

  const Color* find_color(std::string_view property) const {
    for (const auto& c : colors)
      if (c.name == property) return &c.value;
    return nullptr;
  }
  void set_color(std::string_view property, const Color& value) {
    for (auto& c : colors)
      if (c.name == property) {
        c.value = value;
        return;
      }
    colors.push_back({std::string(property), value});
  }
  static void reflect(RecordReflector<Material>& r) {
    r.field<&Material::mainTexture>("mainTexture").field<&Material::color>("color").field<&Material::floats>("floats").field<&Material::colors>("colors")
     .field<&Material::mainTextureOffset>("mainTextureOffset").field<&Material::mainTextureScale>("mainTextureScale")
     .field<&Material::emission>("emission");
  }
};

}  // namespace eng
