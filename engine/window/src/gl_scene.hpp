// The 3D part of the window: the world's renderers through the active camera,
// lit by the sun (with its shadow map) and the sky, fogged towards the
// horizon, under a gradient sky; identical primitives go out as one
// instanced draw. The flat look is the plain drawing of before (one draw per
// renderer, one light, no shadows, sky or fog), kept to measure against.
#pragma once

#include "engine/core/world.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class Camera;
class Collider;
class Light;
class NavMeshSystem;
class Renderer;
class Texture;
class WaterWaves;

// What the last frame cost the 3D drawing.
struct SceneFrameStats {
  int draw_calls = 0;     // scene draws (shadow pass included), debug overlay excluded
  int instances = 0;      // renderers drawn
  double list_ms = 0.0;   // building the draw list (reading the world), CPU only
};

class GlScene {
 public:
  explicit GlScene(std::filesystem::path assets_dir);
  ~GlScene();
  GlScene(const GlScene&) = delete;
  GlScene& operator=(const GlScene&) = delete;

  // Clears to the camera's background (or draws the sky) and draws every
  // visible renderer; with `debug`, trigger volumes and checkpoint markers over them.
  void draw(const World& world, int width, int height, bool debug);
  // A GL texture for an image file or a made pattern (made once), or 0.
  unsigned texture(const Texture* t);

  void set_flat(bool flat) { flat_ = flat; }
  bool flat() const { return flat_; }
  const SceneFrameStats& stats() const { return stats_; }

  // The colours the sky is drawn with for a base colour: at the horizon (also
  // the fog's colour) and straight up.
  static Color sky_horizon(const Color& base);
  static Color sky_zenith(const Color& base);

 private:
  struct Mesh {
    unsigned vao = 0, vbo = 0;
    int count = 0;
  };
  // One renderer's part of an instanced draw (the vertex layout of the instance buffer).
  struct Instance {
    float model[16];
    float color[4];
    float uvst[4];
    float emission[4];  // rgb, a: receives shadows
  };
  struct Item {
    std::uint64_t key;  // translucent | no-cast | shape | texture: the batch order
    unsigned tex;
    int mesh;
    Instance inst;
  };
  struct Batch {
    std::uint64_t key;
    unsigned tex;
    int mesh;
    int first, count;
    bool translucent, casts;
  };
  struct Water {
    const WaterWaves* waves;
    Instance inst;
    unsigned tex;
    bool translucent;
  };

  void build_meshes();
  void draw_mesh(const Mesh& m, const Mat4& model, const Mat4& view_proj, const Color& c, unsigned tex, bool lit,
                 unsigned mode = 0x0004 /* GL_TRIANGLES */);
  // The navigation meshes (translucent blue) and the agents' ways ahead (orange).
  void draw_navigation(NavMeshSystem& nav, const Mat4& view_proj);
  void upload_debug(const std::vector<Vec3>& points);

  // The rich look: the draw list, the shadow pass, the sky, the lit pass.
  void collect(const World& world);
  void draw_rich(const World& world, const Camera& cam, const Mat4& view_proj, const Color& sky, bool draw_sky);
  void draw_flat(const World& world, const Mat4& view_proj);
  void bind_instances(const Mesh& m, int first);
  void draw_sky(const Mat4& view_proj, const Color& base);

  std::filesystem::path assets_dir_;
  bool flat_ = false;
  int viewport_[4] = {0, 0, 0, 0};  // the camera's, in pixels
  SceneFrameStats stats_;

  // The plain program (flat look, debug overlay).
  unsigned program_ = 0;
  int u_mvp_ = -1, u_model_ = -1, u_color_ = -1, u_light_ = -1, u_ambient_ = -1, u_use_tex_ = -1, u_lit_ = -1,
      u_uv_ = -1;
  // The lit, instanced program.
  unsigned lit_program_ = 0;
  struct {
    int view_proj = -1, light_vp = -1, wave = -1, sun_dir = -1, sun_color = -1, sky_amb = -1, ground_amb = -1,
        use_tex = -1, tex = -1, shadow_map = -1, shadows = -1, shadow_strength = -1, fog_color = -1, fog_range = -1,
        eye = -1, texel = -1;
  } lu_;
  // The shadow map's depth-only program.
  unsigned depth_program_ = 0;
  int du_light_vp_ = -1, du_wave_ = -1;
  // The sky's program (a full-screen triangle).
  unsigned sky_program_ = 0;
  int su_inv_ = -1, su_horizon_ = -1, su_zenith_ = -1, su_base_ = -1;
  unsigned sky_vao_ = 0;

  unsigned shadow_fbo_ = 0, shadow_tex_ = 0;
  int shadow_size_ = 1024;
  unsigned instance_vbo_ = 0;
  std::size_t instance_capacity_ = 0;

  Mesh meshes_[5];
  Mesh water_mesh_;  // a finely cut plane that the vertex shader moves
  struct CachedTexture {
    std::string file, pattern;
    unsigned id = 0;
  };
  std::unordered_map<const Texture*, CachedTexture> by_texture_;
  std::unordered_map<std::string, unsigned> textures_;  // by file, or "pattern:" + name
  std::vector<Renderer*> renderers_;
  std::vector<Item> items_;
  std::vector<Batch> batches_;
  std::vector<Instance> instances_;
  std::vector<Water> waters_;
  std::vector<Collider*> colliders_;
  std::vector<GameObject*> markers_;
  Mesh debug_mesh_;                 // points rewritten by each debug draw
  std::vector<float> debug_verts_;  // in the vertex layout of the meshes
  std::vector<Vec3> nav_points_;
  Tag cp_tag_{"CP"};
};

}  // namespace eng
