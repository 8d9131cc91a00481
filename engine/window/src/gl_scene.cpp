#include "engine/window/src/gl_scene.hpp"

#include "engine/core/log.hpp"
#include "engine/nav/nav.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render.hpp"
#include "engine/render/renderer.hpp"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <stb_image.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace eng {

namespace {

constexpr float kPi = 3.14159265358979f;

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 pos;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 uv;
uniform mat4 mvp;
uniform mat4 model;
uniform vec4 uvst;
out vec3 v_normal;
out vec2 v_uv;
void main() {
  gl_Position = mvp * vec4(pos, 1.0);
  v_normal = mat3(transpose(inverse(model))) * normal;
  v_uv = uv * uvst.xy + uvst.zw;
})";

const char* kFragment = R"(#version 330 core
in vec3 v_normal;
in vec2 v_uv;
uniform vec4 color;
uniform vec3 light_dir;
uniform vec3 ambient;
uniform int use_tex;
uniform int lit;
uniform sampler2D tex;
out vec4 frag;
void main() {
  vec4 c = color;
  if (use_tex != 0) c *= texture(tex, v_uv);
  if (lit != 0) {
    float d = abs(dot(normalize(v_normal), -light_dir));
    c.rgb *= ambient + vec3(0.8) * d;
  }
  frag = c;
})";

unsigned compile(GLenum kind, const char* src) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    Log::error("window: shader does not compile: {}", log);
  }
  return s;
}

struct Vertex {
  float p[3], n[3], uv[2];
};

void push(std::vector<Vertex>& v, Vec3 p, Vec3 n, Vec2 uv) { v.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}, {uv.x, uv.y}}); }

void quad(std::vector<Vertex>& v, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
  push(v, a, n, {0, 0}); push(v, b, n, {1, 0}); push(v, c, n, {1, 1});
  push(v, a, n, {0, 0}); push(v, c, n, {1, 1}); push(v, d, n, {0, 1});
}

std::vector<Vertex> box() {
  std::vector<Vertex> v;
  const float h = 0.5f;
  for (int axis = 0; axis < 3; ++axis)
    for (float s : {-1.0f, 1.0f}) {
      Vec3 n(0.0f); n[axis] = s;
      Vec3 u(0.0f); u[(axis + 1) % 3] = h;
      Vec3 w(0.0f); w[(axis + 2) % 3] = h;
      const Vec3 c = n * h;
      quad(v, c - u - w, c + u - w, c + u + w, c - u + w, n);
    }
  return v;
}

// A surface of revolution around y: radius r(t) and height y(t) for t in 0..1.
template <typename R, typename Y>
std::vector<Vertex> lathe(int rings, int segments, R radius, Y height) {
  std::vector<Vertex> v;
  auto point = [&](int i, int j) {
    const float t = static_cast<float>(i) / rings, a = 2.0f * kPi * static_cast<float>(j) / segments;
    return Vec3(std::cos(a) * radius(t), height(t), std::sin(a) * radius(t));
  };
  auto normal = [&](int i, int j, float cy) {
    const Vec3 p = point(i, j);
    const Vec3 n = p - Vec3(0.0f, cy, 0.0f);
    return glm::length(n) > 1e-6f ? glm::normalize(n) : Vec3(0, p.y > 0 ? 1 : -1, 0);
  };
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < segments; ++j) {
      const Vec3 a = point(i, j), b = point(i + 1, j), c = point(i + 1, j + 1), d = point(i, j + 1);
      // Normals: from the nearest centre on the axis (spheres and capsule caps), else sideways.
      auto n = [&](int ii, int jj, const Vec3& p) {
        const float cy = std::clamp(p.y, -0.5f, 0.5f) * (std::fabs(height(1.0f)) > 0.6f ? 1.0f : 0.0f);
        return normal(ii, jj, cy);
      };
      const Vec2 uv0(static_cast<float>(j) / segments, static_cast<float>(i) / rings);
      const Vec2 uv1(static_cast<float>(j + 1) / segments, static_cast<float>(i + 1) / rings);
      push(v, a, n(i, j, a), uv0); push(v, b, n(i + 1, j, b), {uv0.x, uv1.y}); push(v, c, n(i + 1, j + 1, c), uv1);
      push(v, a, n(i, j, a), uv0); push(v, c, n(i + 1, j + 1, c), uv1); push(v, d, n(i, j + 1, d), {uv1.x, uv0.y});
    }
  return v;
}

std::vector<Vertex> sphere() {
  return lathe(16, 24, [](float t) { return 0.5f * std::sin(kPi * t); }, [](float t) { return -0.5f * std::cos(kPi * t); });
}

std::vector<Vertex> capsule() {
  // Radius 0.5, height 2: a hemisphere, a cylinder of height 1, a hemisphere.
  auto r = [](float t) {
    if (t < 0.25f) return 0.5f * std::sin(kPi * 2.0f * t);
    if (t > 0.75f) return 0.5f * std::sin(kPi * 2.0f * (1.0f - t));
    return 0.5f;
  };
  auto y = [](float t) {
    if (t < 0.25f) return -0.5f - 0.5f * std::cos(kPi * 2.0f * t);
    if (t > 0.75f) return 0.5f + 0.5f * std::cos(kPi * 2.0f * (1.0f - t));
    return -0.5f + (t - 0.25f) * 2.0f;
  };
  return lathe(24, 24, r, y);
}

std::vector<Vertex> cylinder() {
  std::vector<Vertex> v;
  const int n = 24;
  for (int j = 0; j < n; ++j) {
    const float a0 = 2.0f * kPi * j / n, a1 = 2.0f * kPi * (j + 1) / n;
    const Vec3 p0(std::cos(a0) * 0.5f, 0, std::sin(a0) * 0.5f), p1(std::cos(a1) * 0.5f, 0, std::sin(a1) * 0.5f);
    const Vec3 up(0, 1, 0);
    quad(v, p0 - up, p1 - up, p1 + up, p0 + up, glm::normalize(p0 + p1));
    push(v, up, up, {0.5f, 0.5f}); push(v, p0 + up, up, {0, 0}); push(v, p1 + up, up, {1, 0});
    push(v, -up, -up, {0.5f, 0.5f}); push(v, p1 - up, -up, {1, 0}); push(v, p0 - up, -up, {0, 0});
  }
  return v;
}

std::vector<Vertex> plane() {
  std::vector<Vertex> v;
  quad(v, {-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}, {0, 1, 0});
  return v;
}

Color mul(const Color& a, const Color& b) { return Color(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a); }

}  // namespace

GlScene::GlScene(std::filesystem::path assets_dir) : assets_dir_(std::move(assets_dir)) {
  program_ = glCreateProgram();
  const unsigned vs = compile(GL_VERTEX_SHADER, kVertex), fs = compile(GL_FRAGMENT_SHADER, kFragment);
  glAttachShader(program_, vs);
  glAttachShader(program_, fs);
  glLinkProgram(program_);
  glDeleteShader(vs);
  glDeleteShader(fs);
  u_mvp_ = glGetUniformLocation(program_, "mvp");
  u_model_ = glGetUniformLocation(program_, "model");
  u_color_ = glGetUniformLocation(program_, "color");
  u_light_ = glGetUniformLocation(program_, "light_dir");
  u_ambient_ = glGetUniformLocation(program_, "ambient");
  u_use_tex_ = glGetUniformLocation(program_, "use_tex");
  u_lit_ = glGetUniformLocation(program_, "lit");
  u_uv_ = glGetUniformLocation(program_, "uvst");
  build_meshes();
  renderers_.reserve(256);
  colliders_.reserve(256);
  markers_.reserve(64);
}

GlScene::~GlScene() {
  for (Mesh* m : {&meshes_[0], &meshes_[1], &meshes_[2], &meshes_[3], &meshes_[4], &debug_mesh_}) {
    glDeleteBuffers(1, &m->vbo);
    glDeleteVertexArrays(1, &m->vao);
  }
  for (auto& [file, id] : textures_) glDeleteTextures(1, &id);
  glDeleteProgram(program_);
}

void GlScene::build_meshes() {
  const std::vector<Vertex> data[6] = {box(), sphere(), capsule(), cylinder(), plane(), {}};
  for (int i = 0; i < 6; ++i) {
    Mesh& m = i < 5 ? meshes_[i] : debug_mesh_;
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data[i].size() * sizeof(Vertex)), data[i].data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, p)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, n)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
    m.count = static_cast<int>(data[i].size());
  }
  glBindVertexArray(0);
}

unsigned GlScene::texture(const Texture* t) {
  if (!t || t->file.empty()) return 0;
  const std::string file = (assets_dir_ / t->file).string();
  if (auto it = textures_.find(file); it != textures_.end()) return it->second;
  unsigned id = 0;
  int w = 0, h = 0, n = 0;
  if (unsigned char* pixels = stbi_load(file.c_str(), &w, &h, &n, 4)) {
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    stbi_image_free(pixels);
  } else {
    Log::warning("window: texture \"{}\": cannot read {} ({}); its colour is used", t->name, file, stbi_failure_reason());
  }
  textures_.emplace(file, id);
  return id;
}

void GlScene::draw_mesh(const Mesh& m, const Mat4& model, const Mat4& view_proj, const Color& c, unsigned tex, bool lit,
                        unsigned mode) {
  const Mat4 mvp = view_proj * model;
  glUniformMatrix4fv(u_mvp_, 1, GL_FALSE, glm::value_ptr(mvp));
  glUniformMatrix4fv(u_model_, 1, GL_FALSE, glm::value_ptr(model));
  glUniform4f(u_color_, c.r, c.g, c.b, c.a);
  glUniform1i(u_use_tex_, tex ? 1 : 0);
  glUniform1i(u_lit_, lit ? 1 : 0);
  if (tex) glBindTexture(GL_TEXTURE_2D, tex);
  glBindVertexArray(m.vao);
  glDrawArrays(mode, 0, m.count);
}

void GlScene::upload_debug(const std::vector<Vec3>& points) {
  debug_verts_.clear();
  for (const Vec3& p : points) debug_verts_.insert(debug_verts_.end(), {p.x, p.y, p.z, 0, 1, 0, 0, 0});
  glBindBuffer(GL_ARRAY_BUFFER, debug_mesh_.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(debug_verts_.size() * sizeof(float)), debug_verts_.data(),
               GL_STREAM_DRAW);
  debug_mesh_.count = static_cast<int>(points.size());
}

void GlScene::draw_navigation(NavMeshSystem& nav, const Mat4& view_proj) {
  nav_points_.clear();
  nav.debug_triangles(nav_points_);
  upload_debug(nav_points_);
  draw_mesh(debug_mesh_, Mat4(1.0f), view_proj, Color(0.2f, 0.5f, 1.0f, 0.35f), 0, false);
  nav_points_.clear();
  Vec3 corners[8];
  for (const NavMeshAgent* a : nav.agents()) {
    const std::size_t n = a->path_corners(corners, 8);
    for (std::size_t i = 1; i < n; ++i) nav_points_.insert(nav_points_.end(), {corners[i - 1], corners[i]});
  }
  for (Vec3& p : nav_points_) p.y += 0.05f;  // over the mesh
  upload_debug(nav_points_);
  draw_mesh(debug_mesh_, Mat4(1.0f), view_proj, Color(1.0f, 0.55f, 0.1f, 1.0f), 0, false, GL_LINES);
}

void GlScene::draw(const World& world, int width, int height, bool debug) {
  Camera* cam = Camera::main(world);
  if (!cam) cam = Camera::current(world);
  Color bg(0.0f, 0.0f, 0.0f, 1.0f);
  if (cam) {
    bg = cam->backgroundColor;
    if (cam->clearFlags == CameraClearFlags::Skybox)
      if (auto* rs = world.service<RenderSettings>(); rs && rs->skybox) bg = rs->sky_color();
  }
  glViewport(0, 0, width, height);
  glDisable(GL_SCISSOR_TEST);
  glClearColor(bg.r, bg.g, bg.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!cam) return;

  const ViewRect& r = cam->rect;
  glViewport(static_cast<int>(r.x * width), static_cast<int>(r.y * height), static_cast<int>(r.width * width),
             static_cast<int>(r.height * height));
  const Mat4 view_proj = cam->projection_matrix() * cam->world_to_camera_matrix();
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);  // the camera's frame flips the winding; primitives are closed anyway
  glDisable(GL_BLEND);
  glUseProgram(program_);
  Color ambient(0.35f, 0.35f, 0.35f, 1.0f);
  if (auto* rs = world.service<RenderSettings>()) ambient = rs->ambient_light;
  const Vec3 light = glm::normalize(Vec3(-0.4f, -1.0f, 0.6f));
  glUniform3f(u_light_, light.x, light.y, light.z);
  glUniform3f(u_ambient_, std::max(ambient.r, 0.25f), std::max(ambient.g, 0.25f), std::max(ambient.b, 0.25f));
  glActiveTexture(GL_TEXTURE0);

  renderers_.clear();
  world.find_objects_of_type(renderers_);
  for (int pass = 0; pass < 2; ++pass) {  // opaque, then translucent
    for (Renderer* rend : renderers_) {
      if (!rend->is_visible()) continue;
      Color c(1, 1, 1, 1);
      unsigned tex = 0;
      Vec4 uvst(1, 1, 0, 0);
      // The instance copy when there is one, else the shared material.
      const Material* m = rend->has_instance_material() ? rend->material() : rend->shared_material();
      if (m) {
        c = m->color;
        if (const Texture* t = m->mainTexture.get()) {
          tex = texture(t);
          if (!tex) c = mul(c, t->color);
        }
        uvst = Vec4(m->mainTextureScale, m->mainTextureOffset);
      }
      if (auto* sr = dynamic_cast<SpriteRenderer*>(rend)) c = mul(c, sr->color);
      const bool translucent = c.a < 0.999f;
      if ((pass == 1) != translucent) continue;
      if (pass == 1) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      }
      glUniform4f(u_uv_, uvst.x, uvst.y, uvst.z, uvst.w);
      draw_mesh(meshes_[static_cast<int>(rend->shape)], rend->transform().local_to_world(), view_proj, c, tex, true);
    }
  }
  glUniform4f(u_uv_, 1, 1, 0, 0);

  if (debug) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    colliders_.clear();
    world.find_objects_of_type(colliders_);
    for (Collider* col : colliders_) {
      if (!col->is_trigger || !col->is_active_and_enabled()) continue;
      Mat4 model = glm::translate(col->transform().local_to_world(), col->center.get());
      int mesh = 0;
      if (auto* b = dynamic_cast<BoxCollider*>(col)) {
        model = glm::scale(model, b->size.get());
      } else if (auto* s = dynamic_cast<SphereCollider*>(col)) {
        model = glm::scale(model, Vec3(s->radius * 2.0f));
        mesh = 1;
      } else if (auto* k = dynamic_cast<CapsuleCollider*>(col)) {
        model = glm::scale(model, Vec3(k->radius * 2.0f, k->height * 0.5f, k->radius * 2.0f));
        mesh = 2;
      }
      draw_mesh(meshes_[mesh], model, view_proj, Color(0.1f, 1.0f, 0.2f, 0.9f), 0, false);
    }
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    if (auto* nav = world.service<NavMeshSystem>()) draw_navigation(*nav, view_proj);
    markers_.clear();
    world.find_all_with_tag(cp_tag_, markers_);
    for (GameObject* o : markers_) {
      Mat4 model = glm::translate(Mat4(1.0f), o->transform().position());
      model = glm::scale(model, Vec3(1.5f, 0.05f, 1.5f));
      draw_mesh(meshes_[3], model, view_proj, Color(1.0f, 0.85f, 0.1f, 0.6f), 0, false);
    }
  }
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glBindVertexArray(0);
  glUseProgram(0);
  glViewport(0, 0, width, height);
}

}  // namespace eng
