/*
 * Draws a World through its camera with OpenGL 3.3, either in a lit look (sun, shadow map, sky,
 * fog, moving water) or in a plain flat one. draw() picks the camera, clears the window and hands
 * over to draw_rich() or draw_flat(), then adds the debug shapes when asked. For the lit look
 * collect() turns the visible renderers into sorted batches and water planes, whose instances sit
 * in one buffer read by both the shadow pass and the camera pass. Programs and meshes are made in
 * the constructor and textures on first use, so the GL context must be current from construction
 * to destruction. The passes share GL state: each relies on the depth, blend and program settings
 * the one before it leaves.
 */
#include "engine/window/src/gl_scene.hpp"

#include "engine/core/log.hpp"
#include "engine/nav/nav.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/patterns.hpp"
#include "engine/render/render.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/water.hpp"

// Must come before the GL headers: glext.h declares the functions for shaders, buffers and
// framebuffers only when this is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <stb_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace eng {

namespace {

constexpr float kPi = 3.14159265358979f;

// The flat look's vertex stage, fed one object at a time through uniforms. The inverse transpose
// keeps normals square to their surface under uneven scaling. Locations 0 to 2 are the ones
// build_meshes() sets up.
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

// abs() lights both sides of a face alike, so a normal pointing inwards does no harm. With an
// ambient of 0.35 a face square to the light gets 0.35 + 0.8 = 1.15 times its colour, and one
// edge-on gets 0.35. Alpha is left as it is.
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

// The lit look. Per instance: the model matrix, colour, texture scale and
// offset, emission (alpha: 1 when it receives shadows, + 2 when its texture is
// a made pattern, laid in world metres, one repeat every 4 m at scale 1). Water planes move their
// vertices by `wave` (amplitude, 2 pi / wavelength, speed, time; in the
// plane's own units, crests along its z axis); everything else has amplitude 0.
const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 pos;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 uv;
layout(location = 3) in mat4 model;
layout(location = 7) in vec4 icolor;
layout(location = 8) in vec4 iuvst;
layout(location = 9) in vec4 iemission;
uniform mat4 view_proj;
uniform mat4 light_vp;
uniform vec4 wave;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_uvst;
out vec4 v_color;
out vec4 v_emission;
out vec3 v_world;
out vec4 v_light;
void main() {
  vec3 p = pos;
  vec3 n = normal;
  if (wave.x != 0.0) {
    float phase = wave.y * (p.z - wave.z * wave.w);
    p.y += wave.x * sin(phase);
    n = normalize(vec3(0.0, 1.0, -wave.x * wave.y * cos(phase)));
  }
  vec4 w = model * vec4(p, 1.0);
  vec3 s2 = vec3(dot(model[0].xyz, model[0].xyz), dot(model[1].xyz, model[1].xyz), dot(model[2].xyz, model[2].xyz));
  v_normal = mat3(model) * (n / max(s2, vec3(1e-10)));
  v_uv = uv * iuvst.xy + iuvst.zw;
  v_uvst = iuvst;
  v_color = icolor;
  v_emission = iemission;
  v_world = w.xyz;
  v_light = light_vp * w;
  gl_Position = view_proj * w;
})";

// v_emission.a carries two flags: mod 2 tells whether shadows are received, 2 or more marks a made
// pattern, so 3 means both. The shadow lookup runs only for faces turned to the sun, and its depth
// bias grows from one texel when facing it to three at a grazing angle, against self-shadowing.
// Points outside the map count as lit. Fog is squared to start gently: halfway through the range
// it covers a quarter of the colour.
const char* kLitFragment = R"(#version 330 core
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_uvst;
in vec4 v_color;
in vec4 v_emission;
in vec3 v_world;
in vec4 v_light;
uniform vec3 sun_dir;
uniform vec3 sun_color;
uniform vec3 sky_amb;
uniform vec3 ground_amb;
uniform int use_tex;
uniform sampler2D tex;
uniform sampler2DShadow shadow_map;
uniform int shadows;
uniform float shadow_strength;
uniform vec3 fog_color;
uniform vec2 fog_range;
uniform vec3 eye;
uniform float texel;
out vec4 frag;
float sunlit(float facing) {
  if (shadows == 0 || mod(v_emission.a, 2.0) < 0.5) return 1.0;
  vec3 lp = v_light.xyz / v_light.w * 0.5 + 0.5;
  if (lp.x <= 0.0 || lp.x >= 1.0 || lp.y <= 0.0 || lp.y >= 1.0 || lp.z >= 1.0) return 1.0;
  // One lookup: the map's linear filter compares the four nearest texels.
  return texture(shadow_map, vec3(lp.xy, lp.z - texel * (1.0 + 2.0 * (1.0 - facing))));
}
void main() {
  vec4 c = v_color;
  vec3 n = normalize(v_normal);
  if (use_tex != 0) {
    vec2 uv = v_uv;
    if (v_emission.a >= 2.0) {  // a made pattern: laid in metres on the face's main plane
      vec3 a = abs(n);
      vec2 w = a.y >= a.x && a.y >= a.z ? v_world.xz : a.x >= a.z ? v_world.zy : v_world.xy;
      uv = w * v_uvst.xy * 0.25 + v_uvst.zw;
    }
    c *= texture(tex, uv);
  }
  float facing = dot(n, -sun_dir);
  float d = max(facing, 0.0);
  float lit = d > 0.0 ? sunlit(d) : 1.0;
  vec3 amb = mix(ground_amb, sky_amb, n.y * 0.5 + 0.5);
  c.rgb = c.rgb * (amb + sun_color * d * (1.0 - shadow_strength * (1.0 - lit))) + v_emission.rgb;
  if (fog_range.y > fog_range.x) {
    float f = clamp((length(v_world - eye) - fog_range.x) / (fog_range.y - fog_range.x), 0.0, 1.0);
    c.rgb = mix(c.rgb, fog_color, f * f);
  }
  frag = c;
})";

// Places casters exactly as kLitVertex does but from the sun's side. It reads the model matrix
// from the same locations, 3 to 6, so the meshes' vertex arrays serve both programs; a change of
// one layout must be made in the other.
const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 pos;
layout(location = 3) in mat4 model;
uniform mat4 light_vp;
uniform vec4 wave;
void main() {
  vec3 p = pos;
  if (wave.x != 0.0) p.y += wave.x * sin(wave.y * (p.z - wave.z * wave.w));
  gl_Position = light_vp * model * vec4(p, 1.0);
})";

// Empty because the depth is written without help from the shader and the shadow framebuffer has
// no colour attachment.
const char* kDepthFragment = R"(#version 330 core
void main() {})";

// The sky: a full-screen triangle at the far plane, coloured by how far up
// the view ray through each pixel points; drawn after the opaque world, so
// the depth test leaves it only the pixels nothing covers.
const char* kSkyVertex = R"(#version 330 core
out vec2 v_ndc;
void main() {
  vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
  v_ndc = p;
  gl_Position = vec4(p, 1.0, 1.0);  // on the far plane: behind everything drawn
})";

// Takes the pixel back to the near and the far plane; the difference of the two points is the view
// ray. Upwards the colour leaves the horizon quickly: at dir.y 0.5 the mix is already 0.5^0.6,
// about 0.66, of the zenith. Downwards it reaches the darkened base at dir.y -0.25.
const char* kSkyFragment = R"(#version 330 core
in vec2 v_ndc;
uniform mat4 inv_view_proj;
uniform vec3 horizon;
uniform vec3 zenith;
uniform vec3 base;
out vec4 frag;
void main() {
  vec4 a = inv_view_proj * vec4(v_ndc, -1.0, 1.0);
  vec4 b = inv_view_proj * vec4(v_ndc, 1.0, 1.0);
  vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
  vec3 c = dir.y >= 0.0 ? mix(horizon, zenith, pow(clamp(dir.y, 0.0, 1.0), 0.6))
                        : mix(horizon, base * 0.8, clamp(-dir.y * 4.0, 0.0, 1.0));
  frag = vec4(c, 1.0);
})";

// Compiles one shader stage. An error is logged, not thrown, and the shader's name is returned all
// the same, so link() then logs a failure of its own.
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

// Eight floats without gaps: position, normal, texture coordinates. upload_debug() writes the same
// order as bare floats for attribute pointers built from this struct, so a change here must be
// made there too.
struct Vertex {
  float p[3], n[3], uv[2];
};

void push(std::vector<Vertex>& v, Vec3 p, Vec3 n, Vec2 uv) { v.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}, {uv.x, uv.y}}); }

// Two triangles, a b c and a c d, so the corners must be given in order around the edge. All six
// vertices share one normal, which keeps the face flat.
void quad(std::vector<Vertex>& v, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
  push(v, a, n, {0, 0}); push(v, b, n, {1, 0}); push(v, c, n, {1, 1});
  push(v, a, n, {0, 0}); push(v, c, n, {1, 1}); push(v, d, n, {0, 1});
}

// A unit cube around the origin, 6 faces of 6 vertices. For axis 0 and s = 1 the face centre is
// (0.5, 0, 0), with u along y and w along z. The opposite face uses the same u and w and so winds
// the other way round, which is why it needs face culling off, as draw() sets it.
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
  // Walks a grid of rings and segments and writes two triangles per cell. Where the radius is 0,
  // at a pole, one of the two has no area and draws nothing.
  std::vector<Vertex> v;
  auto point = [&](int i, int j) {
    // j = segments lands on the first column again, but as vertices of its own whose u is 1
    // instead of 0; sharing them would squeeze the whole texture backwards into the last column.
    const float t = static_cast<float>(i) / rings, a = 2.0f * kPi * static_cast<float>(j) / segments;
    return Vec3(std::cos(a) * radius(t), height(t), std::sin(a) * radius(t));
  };
  // Points away from (0, cy, 0) on the axis. A point lying on that centre has no direction to
  // normalise, so it gets straight up or down.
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
        // Tells the shapes apart by their top height. The sphere ends at 0.5, so the factor is 0
        // and its normals come from the origin. The capsule ends at 1: its centre follows p.y
        // within -0.5 to 0.5, so the straight part gets level normals and each cap gets normals
        // from its own centre.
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

// Radius 0.5, from the lower pole at t = 0 to the upper at t = 1; at t = 0.5 the radius is 0.5 and
// the height 0.
std::vector<Vertex> sphere() {
  return lathe(16, 24, [](float t) { return 0.5f * std::sin(kPi * t); }, [](float t) { return -0.5f * std::cos(kPi * t); });
}

std::vector<Vertex> capsule() {
  // Radius 0.5, height 2: a hemisphere, a cylinder of height 1, a hemisphere.
  auto r = [](float t) {
    // Each cap takes a quarter of t. At t = 0.125 the angle is 45 degrees: radius about 0.354, and
    // height -0.5 - 0.354 = -0.854 below. With 24 rings the joints at 0.25 and 0.75 fall exactly
    // on rings 6 and 18, so the profile is not cut across a joint.
    if (t < 0.25f) return 0.5f * std::sin(kPi * 2.0f * t);
    if (t > 0.75f) return 0.5f * std::sin(kPi * 2.0f * (1.0f - t));
    return 0.5f;
  };
  auto y = [](float t) {
    if (t < 0.25f) return -0.5f - 0.5f * std::cos(kPi * 2.0f * t);
    if (t > 0.75f) return 0.5f + 0.5f * std::cos(kPi * 2.0f * (1.0f - t));
    // The straight part: t from 0.25 to 0.75 climbs from -0.5 to 0.5, meeting the caps' heights at
    // both ends.
    return -0.5f + (t - 0.25f) * 2.0f;
  };
  return lathe(24, 24, r, y);
}

// Radius 0.5, height 2 (y from -1 to 1), in 24 slices. Each slice is a side quad and one triangle
// for each lid, 12 vertices together.
std::vector<Vertex> cylinder() {
  std::vector<Vertex> v;
  const int n = 24;
  for (int j = 0; j < n; ++j) {
    const float a0 = 2.0f * kPi * j / n, a1 = 2.0f * kPi * (j + 1) / n;
    const Vec3 p0(std::cos(a0) * 0.5f, 0, std::sin(a0) * 0.5f), p1(std::cos(a1) * 0.5f, 0, std::sin(a1) * 0.5f);
    const Vec3 up(0, 1, 0);
    // p0 + p1 points to the middle of the slice, so each side face has a single normal and is
    // shaded flat.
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

// A plane 10 x 10 like plane(), cut into strips along z fine enough for swells.
std::vector<Vertex> water_plane() {
  // The wave is applied to vertices, so the step along z limits how short a swell can be: 160
  // strips over 10 units are 0.0625 each, 16 steps for a wavelength of 1. Across x the height does
  // not change, so 16 strips are plenty.
  std::vector<Vertex> v;
  const int nx = 16, nz = 160;
  for (int i = 0; i < nx; ++i)
    for (int j = 0; j < nz; ++j) {
      const float x0 = -5.0f + 10.0f * i / nx, x1 = -5.0f + 10.0f * (i + 1) / nx;
      const float z0 = -5.0f + 10.0f * j / nz, z1 = -5.0f + 10.0f * (j + 1) / nz;
      const Vec3 up(0, 1, 0);
      // Maps -5..5 to 0..1 over the whole sheet, as plane() does, so a material's texture scale
      // looks the same on both.
      auto uv = [](float x, float z) { return Vec2((x + 5.0f) * 0.1f, (z + 5.0f) * 0.1f); };
      push(v, {x0, 0, z0}, up, uv(x0, z0)); push(v, {x1, 0, z0}, up, uv(x1, z0)); push(v, {x1, 0, z1}, up, uv(x1, z1));
      push(v, {x0, 0, z0}, up, uv(x0, z0)); push(v, {x1, 0, z1}, up, uv(x1, z1)); push(v, {x0, 0, z1}, up, uv(x0, z1));
    }
  return v;
}

// Builds a program from two sources. Errors are logged and the program's name is returned anyway.
// The shaders can be deleted at once: GL keeps an attached shader until its program goes.
unsigned link(const char* vs_src, const char* fs_src) {
  const unsigned p = glCreateProgram();
  const unsigned vs = compile(GL_VERTEX_SHADER, vs_src), fs = compile(GL_FRAGMENT_SHADER, fs_src);
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024];
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    Log::error("window: shader program does not link: {}", log);
  }
  glDeleteShader(vs);
  glDeleteShader(fs);
  return p;
}

void store(float* out, const Color& c) {
  out[0] = c.r; out[1] = c.g; out[2] = c.b; out[3] = c.a;
}

// The fog: from this far on the world fades into the horizon, gone at the end.
constexpr float kFogStart = 70.0f, kFogEnd = 340.0f;
// The direction in which the light travels, so y is negative. It is not of unit length; both looks
// normalise it before use.
constexpr Vec3 kDefaultSun(-0.4f, -1.0f, 0.6f);

Color mul(const Color& a, const Color& b) { return Color(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a); }

}  // namespace

// Moves each channel 35% of the way to white: 0.2 becomes 0.2 + 0.8 * 0.35 = 0.48. draw_rich()
// uses the same colour for its fog, so distant things melt into the sky's edge.
Color GlScene::sky_horizon(const Color& base) {
  return Color(base.r + (1.0f - base.r) * 0.35f, base.g + (1.0f - base.g) * 0.35f, base.b + (1.0f - base.b) * 0.35f, 1.0f);
}
// Darkens red most and blue least, so the sky turns bluer overhead: a grey of 0.5 gives 0.39,
// 0.43, 0.49.
Color GlScene::sky_zenith(const Color& base) { return Color(base.r * 0.78f, base.g * 0.86f, base.b * 0.98f, 1.0f); }

GlScene::GlScene(std::filesystem::path assets_dir) : assets_dir_(std::move(assets_dir)) {
  program_ = link(kVertex, kFragment);
  // A uniform the linker dropped gives location -1, and GL ignores writes to -1, so these need no
  // checks.
  u_mvp_ = glGetUniformLocation(program_, "mvp");
  u_model_ = glGetUniformLocation(program_, "model");
  u_color_ = glGetUniformLocation(program_, "color");
  u_light_ = glGetUniformLocation(program_, "light_dir");
  u_ambient_ = glGetUniformLocation(program_, "ambient");
  u_use_tex_ = glGetUniformLocation(program_, "use_tex");
  u_lit_ = glGetUniformLocation(program_, "lit");
  u_uv_ = glGetUniformLocation(program_, "uvst");

  lit_program_ = link(kLitVertex, kLitFragment);
  auto lu = [this](const char* name) { return glGetUniformLocation(lit_program_, name); };
  lu_.view_proj = lu("view_proj");
  lu_.light_vp = lu("light_vp");
  lu_.wave = lu("wave");
  lu_.sun_dir = lu("sun_dir");
  lu_.sun_color = lu("sun_color");
  lu_.sky_amb = lu("sky_amb");
  lu_.ground_amb = lu("ground_amb");
  lu_.use_tex = lu("use_tex");
  lu_.tex = lu("tex");
  lu_.shadow_map = lu("shadow_map");
  lu_.shadows = lu("shadows");
  lu_.shadow_strength = lu("shadow_strength");
  lu_.fog_color = lu("fog_color");
  lu_.fog_range = lu("fog_range");
  lu_.eye = lu("eye");
  lu_.texel = lu("texel");
  // glUniform writes to the program in use, hence the bind. The values stay with the program, so
  // setting them once is enough: unit 0 is the surface texture, unit 1 the shadow map.
  glUseProgram(lit_program_);
  glUniform1i(lu_.tex, 0);
  glUniform1i(lu_.shadow_map, 1);
  glUseProgram(0);

  depth_program_ = link(kDepthVertex, kDepthFragment);
  du_light_vp_ = glGetUniformLocation(depth_program_, "light_vp");
  du_wave_ = glGetUniformLocation(depth_program_, "wave");

  sky_program_ = link(kSkyVertex, kSkyFragment);
  su_inv_ = glGetUniformLocation(sky_program_, "inv_view_proj");
  su_horizon_ = glGetUniformLocation(sky_program_, "horizon");
  su_zenith_ = glGetUniformLocation(sky_program_, "zenith");
  su_base_ = glGetUniformLocation(sky_program_, "base");
  // Holds no attributes, since the sky's corners come from gl_VertexID, but a core profile refuses
  // to draw without a vertex array bound.
  glGenVertexArrays(1, &sky_vao_);

  // The sun's shadow map: depth compared in the lookup, outside it all lit.
  glGenTextures(1, &shadow_tex_);
  glBindTexture(GL_TEXTURE_2D, shadow_tex_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadow_size_, shadow_size_, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Needed for the shader's sampler2DShadow: the lookup returns the result of the comparison, 1
  // where the point is no farther from the sun than the stored depth. With linear filtering it
  // averages four such results, which softens the edges.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadow_fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_tex_, 0);
  // With only a depth attachment there is no colour to write or read; leaving the default buffers
  // selected could make the framebuffer incomplete.
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) Log::warning("window: no shadow map framebuffer");
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glBindTexture(GL_TEXTURE_2D, 0);

  // Must exist before build_meshes(), which records this buffer in the instance attributes of the
  // meshes' vertex arrays.
  glGenBuffers(1, &instance_vbo_);
  instance_capacity_ = 1024;
  glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instance_capacity_ * sizeof(Instance)), nullptr, GL_STREAM_DRAW);
  build_meshes();
  renderers_.reserve(1024);
  items_.reserve(1024);
  batches_.reserve(128);
  instances_.reserve(1024);
  waters_.reserve(8);
  colliders_.reserve(256);
  markers_.reserve(64);
}

GlScene::~GlScene() {
  for (Mesh* m : {&meshes_[0], &meshes_[1], &meshes_[2], &meshes_[3], &meshes_[4], &water_mesh_, &debug_mesh_}) {
    glDeleteBuffers(1, &m->vbo);
    glDeleteVertexArrays(1, &m->vao);
  }
  // textures_ holds each GL texture once; by_texture_ only repeats the ids and must not be freed
  // as well. Files that could not be read are stored as 0, which glDeleteTextures ignores.
  for (auto& [file, id] : textures_) glDeleteTextures(1, &id);
  glDeleteBuffers(1, &instance_vbo_);
  glDeleteFramebuffers(1, &shadow_fbo_);
  glDeleteTextures(1, &shadow_tex_);
  glDeleteVertexArrays(1, &sky_vao_);
  for (unsigned p : {program_, lit_program_, depth_program_, sky_program_}) glDeleteProgram(p);
}

void GlScene::build_meshes() {
  // The first five are indexed by the value of a renderer's PrimitiveShape, and draw() uses 0 to 3
  // by number for its debug shapes, so the order must not change. The last is empty;
  // upload_debug() fills it.
  const std::vector<Vertex> data[7] = {box(), sphere(), capsule(), cylinder(), plane(), water_plane(), {}};
  for (int i = 0; i < 7; ++i) {
    Mesh& m = i < 5 ? meshes_[i] : i == 5 ? water_mesh_ : debug_mesh_;
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data[i].size() * sizeof(Vertex)), data[i].data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // An attribute pointer remembers the buffer bound at the time of this call. That is why
    // binding the instance buffer further down does not disturb attributes 0 to 2.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, p)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, n)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
    m.count = static_cast<int>(data[i].size());
    // The debug mesh gets none: it is drawn by draw_mesh() with the flat program, which reads only
    // attributes 0 to 2.
    if (i < 6) {  // the instance attributes, pointed at each batch's first instance when it draws
      glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
      for (int a = 3; a <= 9; ++a) {
        glEnableVertexAttribArray(static_cast<GLuint>(a));
        // Advances the attribute once per instance instead of once per vertex.
        glVertexAttribDivisor(static_cast<GLuint>(a), 1);
      }
      bind_instances(m, 0);
    }
  }
  glBindVertexArray(0);
}

// Points attributes 3 to 9 at instance `first`. The batch's start has to go into the pointers
// because a GL 3.3 instanced draw has no argument for a first instance. The mesh's vertex array is
// left bound for the draw that follows.
void GlScene::bind_instances(const Mesh& m, int first) {
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
  const std::size_t base = static_cast<std::size_t>(first) * sizeof(Instance);
  // A mat4 attribute takes four locations, one per column: 3 to 6.
  for (int col = 0; col < 4; ++col)
    glVertexAttribPointer(static_cast<GLuint>(3 + col), 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(base + offsetof(Instance, model) + sizeof(float) * 4 * static_cast<std::size_t>(col)));
  glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(base + offsetof(Instance, color)));
  glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(base + offsetof(Instance, uvst)));
  glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(base + offsetof(Instance, emission)));
}

// The GL texture for an asset, or 0 when it names nothing or could not be made; callers then draw
// with colour alone. A file wins over a pattern when both are named. There are two caches: one by
// the asset's address, which a change of its file or pattern makes stale, and one by what it
// names, so that assets naming the same image share one texture.
unsigned GlScene::texture(const Texture* t) {
  if (!t || (t->file.empty() && t->pattern.empty())) return 0;
  // By the asset first (no string built per frame), checked against what it names.
  if (auto it = by_texture_.find(t); it != by_texture_.end() && it->second.file == t->file && it->second.pattern == t->pattern)
    return it->second.id;
  // The prefix keeps pattern names apart from file paths in the one map.
  const std::string key = t->file.empty() ? "pattern:" + t->pattern : (assets_dir_ / t->file).string();
  unsigned id = 0;
  if (auto it = textures_.find(key); it != textures_.end()) {
    id = it->second;
  } else {
    int w = 0, h = 0;
    std::vector<unsigned char> made;
    unsigned char* pixels = nullptr;
    if (!t->file.empty()) {
      int n = 0;
      // The last argument asks for four channels whatever the file holds, matching the GL_RGBA
      // upload below; rows are then a multiple of four bytes, as GL's default unpacking expects.
      // `n` receives the file's own count and is not used.
      pixels = stbi_load(key.c_str(), &w, &h, &n, 4);
      if (!pixels)
        Log::warning("window: texture \"{}\": cannot read {} ({}); its colour is used", t->name, key, stbi_failure_reason());
    } else if (make_pattern(t->pattern, 256, made)) {
      w = h = 256;
    } else {
      Log::warning("window: texture \"{}\": no made texture is called \"{}\"; its colour is used", t->name, t->pattern);
    }
    const unsigned char* data = pixels ? pixels : made.empty() ? nullptr : made.data();
    if (data) {
      glGenTextures(1, &id);
      glBindTexture(GL_TEXTURE_2D, id);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
      // The minifying filter below reads mip levels; without them the texture would be incomplete
      // and would not show its image.
      glGenerateMipmap(GL_TEXTURE_2D);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);  // one mip level a lookup
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    if (pixels) stbi_image_free(pixels);
    // Stores 0 too, so an unreadable file is tried and warned about once and not on each frame.
    textures_.emplace(key, id);
  }
  // Overwrites an outdated entry. The texture it pointed to stays in textures_ until the
  // destructor, as other assets may use it.
  by_texture_[t] = CachedTexture{t->file, t->pattern, id};
  return id;
}

// One object, one draw call, for the flat look and the debug shapes. The caller must have program_
// in use and its uvst set, as neither is touched here.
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
  ++stats_.draw_calls;
}

void GlScene::upload_debug(const std::vector<Vec3>& points) {
  debug_verts_.clear();
  // One Vertex per point: the position, a normal pointing up, and zero texture coordinates.
  for (const Vec3& p : points) debug_verts_.insert(debug_verts_.end(), {p.x, p.y, p.z, 0, 1, 0, 0, 0});
  glBindBuffer(GL_ARRAY_BUFFER, debug_mesh_.vbo);
  // Gives the buffer a new store on each call, so a second upload in the same frame does not
  // disturb a draw already issued from the first.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(debug_verts_.size() * sizeof(float)), debug_verts_.data(),
               GL_STREAM_DRAW);
  debug_mesh_.count = static_cast<int>(points.size());
}

// Shows the walkable triangles as a see-through sheet and the agents' paths as lines. Both go
// through the one debug mesh, so each upload must be drawn before the next replaces it.
void GlScene::draw_navigation(NavMeshSystem& nav, const Mat4& view_proj) {
  nav_points_.clear();
  nav.debug_triangles(nav_points_);
  upload_debug(nav_points_);
  draw_mesh(debug_mesh_, Mat4(1.0f), view_proj, Color(0.2f, 0.5f, 1.0f, 0.35f), 0, false);
  nav_points_.clear();
  Vec3 corners[8];
  for (const NavMeshAgent* a : nav.agents()) {
    const std::size_t n = a->path_corners(corners, 8);
    // Joins neighbouring corners into separate segments: 4 corners give 3 lines, 6 points.
    // Starting at 1 means that no corner or a single one adds nothing.
    for (std::size_t i = 1; i < n; ++i) nav_points_.insert(nav_points_.end(), {corners[i - 1], corners[i]});
  }
  for (Vec3& p : nav_points_) p.y += 0.05f;  // over the mesh
  upload_debug(nav_points_);
  draw_mesh(debug_mesh_, Mat4(1.0f), view_proj, Color(1.0f, 0.55f, 0.1f, 1.0f), 0, false, GL_LINES);
}

// The draw list: every visible renderer as an instance, ordered into batches
// of one shape and texture (opaque first), water planes apart.
void GlScene::collect(const World& world) {
  const auto start = std::chrono::steady_clock::now();
  renderers_.clear();
  items_.clear();
  waters_.clear();
  world.find_objects_of_type(renderers_);
  for (Renderer* rend : renderers_) {
    if (!rend->is_visible()) continue;
    Color c(1, 1, 1, 1), emission(0, 0, 0, 1);
    unsigned tex = 0;
    bool pattern = false;
    Vec4 uvst(1, 1, 0, 0);
    const Material* m = rend->has_instance_material() ? rend->material() : rend->shared_material();
    if (m) {
      c = m->color;
      emission = m->emission;
      if (const Texture* t = m->mainTexture.get()) {
        tex = texture(t);
        pattern = tex && t->file.empty();
        // Without a GL texture the texture asset's colour stands in for the image. An image read
        // from a file is not tinted by it.
        if (!tex || pattern) c = mul(c, t->color);  // a made pattern takes the texture's tint too
      }
      uvst = Vec4(m->mainTextureScale, m->mainTextureOffset);
    }
    if (auto* sr = dynamic_cast<SpriteRenderer*>(rend)) c = mul(c, sr->color);
    // A little under 1, so rounding in the colour products does not send an opaque object to the
    // blended pass.
    const bool translucent = c.a < 0.999f;
    Instance inst;
    // Sixteen floats, column after column, the order in which bind_instances() hands them to the
    // shader.
    std::memcpy(inst.model, glm::value_ptr(rend->transform().local_to_world()), sizeof inst.model);
    store(inst.color, c);
    inst.uvst[0] = uvst.x; inst.uvst[1] = uvst.y; inst.uvst[2] = uvst.z; inst.uvst[3] = uvst.w;
    store(inst.emission, emission);
    // Replaces the material's emission alpha by the two flags that kLitFragment unpacks: 0 none, 1
    // receives shadows, 2 made pattern, 3 both.
    inst.emission[3] = (rend->receiveShadows ? 1.0f : 0.0f) + (pattern ? 2.0f : 0.0f);
    const int shape = static_cast<int>(rend->shape);
    if (rend->shape == PrimitiveShape::Plane)
      if (const auto* waves = rend->get_component<WaterWaves>()) {
        // Kept out of the batches because each water plane needs its own wave uniform. Skipping
        // the rest also means that it casts no shadow.
        waters_.push_back({waves, inst, tex, translucent});
        continue;
      }
    // Ground planes catch shadows; casting them would only cost fill.
    const bool casts = rend->castShadows && !translucent && rend->shape != PrimitiveShape::Plane;
    // The sort key, from the heaviest bit: translucent (40), does not cast (39), shape (from 32),
    // texture (low 32). An opaque caster of shape 1 with texture 7 gets (1 << 32) | 7. Sorting
    // thus puts opaque casters first and translucent items last, with equal shape and texture side
    // by side. The shape must stay below 128 or it would run into bit 39.
    const std::uint64_t key = (static_cast<std::uint64_t>(translucent) << 40) | (static_cast<std::uint64_t>(!casts) << 39) |
                              (static_cast<std::uint64_t>(shape) << 32) | tex;
    items_.push_back({key, tex, shape, inst});
  }
  // Stable, so items with equal keys keep the order in which the world listed them.
  std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) { return a.key < b.key; });
  batches_.clear();
  instances_.clear();
  for (const Item& it : items_) {
    // A change of key opens a batch that starts at the current end of instances_. Keys A, A, B
    // give batches (first 0, count 2) and (first 2, count 1); flags are read back from the key's
    // bits 40 and 39.
    if (batches_.empty() || batches_.back().key != it.key)
      batches_.push_back({it.key, it.tex, it.mesh, static_cast<int>(instances_.size()), 0, ((it.key >> 40) & 1) != 0,
                          ((it.key >> 39) & 1) == 0});
    ++batches_.back().count;
    instances_.push_back(it.inst);
  }
  // draw_rich() finds water k at instances_.size() - waters_.size() + k, so these must stay last
  // and in the order of waters_.
  for (const Water& w : waters_) instances_.push_back(w.inst);  // after the batches, one each
  stats_.instances = static_cast<int>(instances_.size());
  stats_.list_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void GlScene::draw_sky(const Mat4& view_proj, const Color& base) {
  const Color hz = sky_horizon(base), ze = sky_zenith(base);
  // The sky lies at depth 1, the very value the buffer was cleared to; GL_LESS would reject it
  // everywhere. It writes no depth itself, and both settings are put back below.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glUseProgram(sky_program_);
  const Mat4 inv = glm::inverse(view_proj);
  glUniformMatrix4fv(su_inv_, 1, GL_FALSE, glm::value_ptr(inv));
  glUniform3f(su_horizon_, hz.r, hz.g, hz.b);
  glUniform3f(su_zenith_, ze.r, ze.g, ze.b);
  glUniform3f(su_base_, base.r, base.g, base.b);
  glBindVertexArray(sky_vao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats_.draw_calls;
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
}

void GlScene::draw_rich(const World& world, const Camera& cam, const Mat4& view_proj, const Color& sky, bool sky_drawn) {
  collect(world);
  // The instances, uploaded once for every pass.
  glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
  while (instance_capacity_ < instances_.size()) instance_capacity_ *= 2;
  // A fresh store each frame (the driver need not wait for last frame's draws), then the data.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instance_capacity_ * sizeof(Instance)), nullptr, GL_STREAM_DRAW);
  // The store only grows, by doubling: 1500 instances take 2048 places. The buffer keeps its name,
  // so pointers recorded in the vertex arrays remain usable.
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance)), instances_.data());

  // The sun.
  const Light* sun = Light::sun(world);
  // These values stand when the world has no sun; a Light found there replaces them.
  Vec3 dir = glm::normalize(kDefaultSun);
  Color sun_color(1.0f, 0.96f, 0.88f, 1.0f);
  float intensity = 1.0f, strength = 0.65f, distance = 40.0f;
  bool shadows = true;
  if (sun) {
    dir = glm::normalize(sun->direction());
    sun_color = sun->color;
    intensity = sun->intensity;
    strength = std::clamp(sun->shadowStrength, 0.0f, 1.0f);
    // At least 1, because the map's extent and texel size derive from it and the texel size is a
    // divisor below.
    distance = std::max(sun->shadowDistance, 1.0f);
    shadows = sun->shadows;
  }
  // The shadowed square around what the camera looks at, moved in whole texels
  // so that the edges of shadows stand still while the camera moves.
  const Vec3 eye = cam.transform().position();
  // With a distance of 40 the square is 40 wide and centred 16 ahead of the eye, so most of it
  // covers what lies in front of the camera and a little is left for what is behind.
  const Vec3 focus = eye + cam.transform().forward() * (distance * 0.4f);
  const float half = distance * 0.5f;
  // lookAt breaks down when the view direction runs along `up`, so an almost vertical sun uses z
  // instead.
  const Vec3 up = std::fabs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  // Looks from the origin, not from the focus: the view only rotates, so the texel grid stays
  // fixed in the world and only the projection's window moves over it. Snapping would not work
  // otherwise.
  Mat4 light_view = glm::lookAt(Vec3(0.0f), dir, up);
  Vec3 f = Vec3(light_view * Vec4(focus, 1.0f));
  const float texel_world = 2.0f * half / static_cast<float>(shadow_size_);
  // Rounds down to whole texels: with texels of 0.02, 1.234 becomes 1.22.
  f.x = std::floor(f.x / texel_world) * texel_world;
  f.y = std::floor(f.y / texel_world) * texel_world;
  // The light looks along its negative z, so the focus lies at depth -f.z. The range of 150 units
  // either way takes in casters far outside the square's own size, such as tall things towards the
  // sun.
  const Mat4 light_proj = glm::ortho(f.x - half, f.x + half, f.y - half, f.y + half, -f.z - 150.0f, -f.z + 150.0f);
  const Mat4 light_vp = light_proj * light_view;

  bool any_caster = false;
  for (const Batch& b : batches_) any_caster |= b.casts;
  // Without casters the pass is skipped, and the same flag keeps the shader from reading a map
  // that still holds an earlier frame.
  shadows = shadows && any_caster;
  if (shadows) {
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
    glViewport(0, 0, shadow_size_, shadow_size_);
    // Clearing depth works only while depth writes are on, so code that turns them off must turn
    // them on again, as draw_sky() and the translucent pass do.
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depths slightly away from the sun, more on slanted faces, so that surfaces
    // do not shade themselves. It adds to the shader's own bias.
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(depth_program_);
    glUniformMatrix4fv(du_light_vp_, 1, GL_FALSE, glm::value_ptr(light_vp));
    glUniform4f(du_wave_, 0, 0, 0, 0);
    for (const Batch& b : batches_) {
      if (!b.casts) continue;
      bind_instances(meshes_[b.mesh], b.first);
      glDrawArraysInstanced(GL_TRIANGLES, 0, meshes_[b.mesh].count, b.count);
      ++stats_.draw_calls;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  // The camera's pass: the sky, then opaque batches, water, translucent batches.
  glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
  // Distance fades into what is behind it: the sky's horizon when a sky is drawn, else the clear
  // colour.
  const Color fog = sky_drawn ? sky_horizon(sky) : sky;
  Color ambient(0.35f, 0.35f, 0.35f, 1.0f);
  // Each channel is raised to at least 0.25 below, so a scene with a black ambient still shows its
  // unlit sides.
  if (auto* rs = world.service<RenderSettings>()) ambient = rs->ambient_light;
  // Sky light: from above the sky's own colour, from below the ground's bounce.
  const Vec3 a(std::max(ambient.r, 0.25f), std::max(ambient.g, 0.25f), std::max(ambient.b, 0.25f));
  // A sky channel of 0.5 leaves the ambient as it is (0.75 + 0.25), 0 dims it to 0.75 and 1 lifts
  // it to 1.25.
  const Vec3 sky_amb = a * (Vec3(0.75f) + 0.5f * Vec3(sky.r, sky.g, sky.b));
  const Vec3 ground_amb = a * Vec3(0.75f, 0.7f, 0.62f);
  glUseProgram(lit_program_);
  glUniformMatrix4fv(lu_.view_proj, 1, GL_FALSE, glm::value_ptr(view_proj));
  glUniformMatrix4fv(lu_.light_vp, 1, GL_FALSE, glm::value_ptr(light_vp));
  glUniform4f(lu_.wave, 0, 0, 0, 0);
  glUniform3f(lu_.sun_dir, dir.x, dir.y, dir.z);
  glUniform3f(lu_.sun_color, sun_color.r * intensity * 0.85f, sun_color.g * intensity * 0.85f, sun_color.b * intensity * 0.85f);
  glUniform3f(lu_.sky_amb, sky_amb.x, sky_amb.y, sky_amb.z);
  glUniform3f(lu_.ground_amb, ground_amb.x, ground_amb.y, ground_amb.z);
  glUniform1i(lu_.shadows, shadows ? 1 : 0);
  glUniform1f(lu_.shadow_strength, strength);
  glUniform1f(lu_.texel, 1.0f / static_cast<float>(shadow_size_));
  glUniform3f(lu_.fog_color, fog.r, fog.g, fog.b);
  // An empty range turns fog off, since the shader asks for an end beyond the start. For the same
  // reason a far plane at 70 or nearer also gives no fog.
  if (cam.orthographic) glUniform2f(lu_.fog_range, 0, 0);
  else glUniform2f(lu_.fog_range, kFogStart, std::min(kFogEnd, cam.farClipPlane));
  glUniform3f(lu_.eye, eye.x, eye.y, eye.z);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadow_tex_);
  // Back to unit 0, because the binds in draw_batch() go to whichever unit is active.
  glActiveTexture(GL_TEXTURE0);
  auto draw_batch = [&](const Batch& b) {
    glUniform1i(lu_.use_tex, b.tex ? 1 : 0);
    if (b.tex) glBindTexture(GL_TEXTURE_2D, b.tex);
    bind_instances(meshes_[b.mesh], b.first);
    glDrawArraysInstanced(GL_TRIANGLES, 0, meshes_[b.mesh].count, b.count);
    ++stats_.draw_calls;
  };
  std::size_t i = 0;
  // The sort put translucent batches last, so this stops at the first of them; `i` is kept and the
  // loop after the sky goes on from there.
  for (; i < batches_.size() && !batches_[i].translucent; ++i) draw_batch(batches_[i]);
  const float t = static_cast<float>(world.time().time);
  const int water_first = static_cast<int>(instances_.size() - waters_.size());
  for (int pass = 0; pass < 2; ++pass)
    for (std::size_t k = 0; k < waters_.size(); ++k) {
      const Water& w = waters_[k];
      // Opaque water goes in pass 0 and translucent water in pass 1, each plane in exactly one.
      if (w.translucent != (pass == 1)) continue;
      if (pass == 1) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      }
      // Radians per unit along z: a wavelength of 4 gives about 1.57. A wavelength of 0 or less
      // sets the amplitude to 0, which makes the shader leave the plane flat.
      const float k_wave = w.waves->wavelength > 0.0f ? 2.0f * kPi / w.waves->wavelength : 0.0f;
      glUniform4f(lu_.wave, k_wave > 0.0f ? w.waves->amplitude : 0.0f, k_wave, w.waves->speed, t);
      glUniform1i(lu_.use_tex, w.tex ? 1 : 0);
      if (w.tex) glBindTexture(GL_TEXTURE_2D, w.tex);
      bind_instances(water_mesh_, water_first + static_cast<int>(k));
      glDrawArraysInstanced(GL_TRIANGLES, 0, water_mesh_.count, 1);
      ++stats_.draw_calls;
      if (pass == 0) glUniform4f(lu_.wave, 0, 0, 0, 0);
    }
  // Otherwise the translucent batches, drawn with the same program, would ripple with the last
  // plane's wave.
  glUniform4f(lu_.wave, 0, 0, 0, 0);
  // The sky after the opaque world, at the far plane: only where nothing was drawn is it shaded.
  if (sky_drawn) {
    // Blending may still be on after translucent water; the sky writes alpha 1, so it replaces the
    // pixel either way. draw_sky() leaves its own program in use, hence the switch back.
    draw_sky(view_proj, sky);
    glUseProgram(lit_program_);
  }
  if (i < batches_.size()) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Translucent things are hidden by nearer opaque ones but do not hide each other, whatever
    // order they come in. Writes go on again afterwards, or the next frame's depth clear would do
    // nothing.
    glDepthMask(GL_FALSE);
    for (; i < batches_.size(); ++i) draw_batch(batches_[i]);
    glDepthMask(GL_TRUE);
  }
  glDisable(GL_BLEND);
}

// The plain look: one draw call for each renderer, a fixed light direction, no shadows, sky or
// fog. Planes with water waves are drawn here as ordinary still planes.
void GlScene::draw_flat(const World& world, const Mat4& view_proj) {
  glUseProgram(program_);
  Color ambient(0.35f, 0.35f, 0.35f, 1.0f);
  if (auto* rs = world.service<RenderSettings>()) ambient = rs->ambient_light;
  const Vec3 light = glm::normalize(kDefaultSun);
  glUniform3f(u_light_, light.x, light.y, light.z);
  glUniform3f(u_ambient_, std::max(ambient.r, 0.25f), std::max(ambient.g, 0.25f), std::max(ambient.b, 0.25f));
  glActiveTexture(GL_TEXTURE0);
  const auto start = std::chrono::steady_clock::now();
  renderers_.clear();
  world.find_objects_of_type(renderers_);
  stats_.instances = 0;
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
          if (!tex || t->file.empty()) c = mul(c, t->color);
        }
        uvst = Vec4(m->mainTextureScale, m->mainTextureOffset);
      }
      if (auto* sr = dynamic_cast<SpriteRenderer*>(rend)) c = mul(c, sr->color);
      const bool translucent = c.a < 0.999f;
      // The list is walked twice and each renderer is drawn in just one of the walks, so blended
      // objects come after all opaque ones.
      if ((pass == 1) != translucent) continue;
      if (pass == 1) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      }
      glUniform4f(u_uv_, uvst.x, uvst.y, uvst.z, uvst.w);
      draw_mesh(meshes_[static_cast<int>(rend->shape)], rend->transform().local_to_world(), view_proj, c, tex, true);
      ++stats_.instances;
    }
  }
  glUniform4f(u_uv_, 1, 1, 0, 0);
  // Here the time includes issuing the draws, while collect() measures only the making of the
  // list.
  stats_.list_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Draws one frame into the bound window. Without any camera it only clears to black. On leaving,
// blending, depth test, vertex array and program are reset and the viewport covers the window
// again, so whatever draws next starts from a known state.
void GlScene::draw(const World& world, int width, int height, bool debug) {
  stats_.draw_calls = 0;
  Camera* cam = Camera::main(world);
  if (!cam) cam = Camera::current(world);
  Color bg(0.0f, 0.0f, 0.0f, 1.0f);
  bool sky = false;
  if (cam) {
    bg = cam->backgroundColor;
    if (cam->clearFlags == CameraClearFlags::Skybox) {
      // The flat look shows a skybox camera's sky only as the clear colour. That colour comes from
      // RenderSettings when its skybox is set, else from the camera.
      sky = !flat_;
      if (auto* rs = world.service<RenderSettings>(); rs && rs->skybox) bg = rs->sky_color();
    }
  }
  bg.a = 1.0f;
  glViewport(0, 0, width, height);
  // glClear obeys the scissor box, so one left on would clear only part of the window.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(bg.r, bg.g, bg.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!cam) return;

  const ViewRect& r = cam->rect;
  // The camera's rect is in fractions of the window: x 0.5 and width 0.5 in an 800 wide window
  // give 400 and 400. The result is stored because draw_rich() must return to it after the shadow
  // pass.
  viewport_[0] = static_cast<int>(r.x * width);
  viewport_[1] = static_cast<int>(r.y * height);
  viewport_[2] = static_cast<int>(r.width * width);
  viewport_[3] = static_cast<int>(r.height * height);
  glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
  const Mat4 view_proj = cam->projection_matrix() * cam->world_to_camera_matrix();
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);  // the camera's frame flips the winding; primitives are closed anyway
  glDisable(GL_BLEND);
  if (flat_) draw_flat(world, view_proj);
  else draw_rich(world, *cam, view_proj, bg, sky);

  if (debug) {
    // Put back at the end, so the debug shapes do not count in the scene's figures.
    const int scene_calls = stats_.draw_calls;
    glUseProgram(program_);
    glUniform4f(u_uv_, 1, 1, 0, 0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Outlines only; it must return to filled before the navigation mesh and the markers are
    // drawn.
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    colliders_.clear();
    world.find_objects_of_type(colliders_);
    for (Collider* col : colliders_) {
      if (!col->is_trigger || !col->is_active_and_enabled()) continue;
      Mat4 model = glm::translate(col->transform().local_to_world(), col->center.get());
      // A collider of none of the types below is outlined as a unit box.
      int mesh = 0;
      if (auto* b = dynamic_cast<BoxCollider*>(col)) {
        // The meshes' own sizes decide the factors: the box has side 1, so its size is used
        // directly; the sphere has diameter 1, so it takes twice the radius; the capsule is 2
        // high, so it takes half the height. Radius 0.5 and height 3 give (1, 1.5, 1).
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
      // Uses the position alone, so an object's rotation and scale do not distort its marker: a
      // disc 1.5 across and 0.1 thick, as the cylinder is 2 high.
      Mat4 model = glm::translate(Mat4(1.0f), o->transform().position());
      model = glm::scale(model, Vec3(1.5f, 0.05f, 1.5f));
      draw_mesh(meshes_[3], model, view_proj, Color(1.0f, 0.85f, 0.1f, 0.6f), 0, false);
    }
    stats_.draw_calls = scene_calls;
  }
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glBindVertexArray(0);
  glUseProgram(0);
  glViewport(0, 0, width, height);
}

}  // namespace eng
