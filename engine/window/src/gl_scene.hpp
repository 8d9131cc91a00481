// The 3D part of the window: lit primitives through the active camera.
#pragma once

#include "engine/core/world.hpp"

#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class Camera;
class Collider;
class NavMeshSystem;
class Renderer;
class Texture;

class GlScene {
 public:
  explicit GlScene(std::filesystem::path assets_dir);
  ~GlScene();
  GlScene(const GlScene&) = delete;
  GlScene& operator=(const GlScene&) = delete;

  // Clears to the camera's background and draws every visible renderer;
  // with `debug`, trigger volumes and checkpoint markers over them.
  void draw(const World& world, int width, int height, bool debug);
  // A GL texture for an image file (loaded once), or 0.
  unsigned texture(const Texture* t);

 private:
  struct Mesh {
    unsigned vao = 0, vbo = 0;
    int count = 0;
  };
  void build_meshes();
  void draw_mesh(const Mesh& m, const Mat4& model, const Mat4& view_proj, const Color& c, unsigned tex, bool lit,
                 unsigned mode = 0x0004 /* GL_TRIANGLES */);
  // The navigation meshes (translucent blue) and the agents' ways ahead (orange).
  void draw_navigation(NavMeshSystem& nav, const Mat4& view_proj);
  void upload_debug(const std::vector<Vec3>& points);

  std::filesystem::path assets_dir_;
  unsigned program_ = 0;
  int u_mvp_ = -1, u_model_ = -1, u_color_ = -1, u_light_ = -1, u_ambient_ = -1, u_use_tex_ = -1, u_lit_ = -1,
      u_uv_ = -1;
  Mesh meshes_[5];
  std::unordered_map<std::string, unsigned> textures_;  // by file
  std::vector<Renderer*> renderers_;
  std::vector<Collider*> colliders_;
  std::vector<GameObject*> markers_;
  Mesh debug_mesh_;                 // points rewritten by each debug draw
  std::vector<float> debug_verts_;  // in the vertex layout of the meshes
  std::vector<Vec3> nav_points_;
  Tag cp_tag_{"CP"};
};

}  // namespace eng
