/*
 * Runs the game in an SDL window: each frame turns desktop events into engine input, steps the
 * world by the time that passed, draws the 3D scene with the interface over it, and sleeps until
 * the next frame is due. Opening builds the SDL window, GL context, Dear ImGui and scene in that
 * order, and closing takes them down in reverse, because the later ones need the earlier. Engine
 * positions have y pointing up while SDL and ImGui have it pointing down, so the input and drawing
 * code flips y at its edges. The interface is painted through ImGui draw lists only, from the
 * items the engine's event system collects. The exported function at the end hands the loader a
 * table with the functions that open all this.
 */
#include "engine/window/window.hpp"

#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/ads.hpp"
#include "engine/platform/minimap.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/particles.hpp"
#include "engine/render/renderer.hpp"
#include "engine/platform/runtime.hpp"
#include "engine/platform/screen.hpp"
#include "engine/ui/text_layout.hpp"
#include "engine/ui/ui.hpp"
#include "engine/window/sdl_audio.hpp"
#include "engine/window/src/gl_scene.hpp"
#include "engine/window/src/module.hpp"

#include <SDL.h>
// Must come before gl.h, which otherwise leaves out the prototypes of newer functions such as
// glGenerateMipmap.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <chrono>
#include <cstdlib>
#include <cmath>
#include <thread>

namespace eng {

namespace {

// Starts SDL's video part briefly to see which driver it picks. An off-screen driver chosen by SDL
// itself gives false; the same driver with SDL_VIDEODRIVER set gives true.
bool display_answers() {
  // The front end asks only with a desktop's address set (display_available).
  const bool asked = std::getenv("SDL_VIDEODRIVER") != nullptr;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  // Without a desktop SDL may still start on the console (KMS/DRM) or an
  // off-screen driver; that counts as a display only when asked for by name.
  const char* driver = SDL_GetCurrentVideoDriver();
  // Read before the quit below, as SDL reports no driver once the video part is down.
  const std::string name = driver ? driver : "";
  const bool desktop = name == "x11" || name == "wayland" || name == "windows" || name == "cocoa";
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return desktop || asked;
}

}  // namespace

// The state of one open window. The constructor only stores its arguments; open must succeed
// before the other methods are used, since they rely on window, live, engine and scene being set.
struct WindowFrontEnd::Impl final : window_module::Window {
  World& world;
  // The HUD minimap: the level from above around the player, with the player
  // and the active checkpoint ("CP") marked; drawn into its image's rect.
  std::vector<Renderer*> map_renderers;
  const Tag map_player{"Player"}, map_vehicle{"PlayerVehicle"}, map_checkpoint{"CP"};
  void draw_minimap(ImDrawList* dl, const MinimapNavigation& map, ImVec2 min, ImVec2 max, float alpha);
  // Particle systems as bursts of round sparks over the 3D scene (a spray
  // worked out from the system's clock alone: nothing is kept per particle).
  std::vector<ParticleSystem*> particle_systems;
  void draw_particles(ImDrawList* dl);
  WindowSettings settings;
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  ImGuiContext* imgui = nullptr;
  // The game's font baked at a few sizes; a text is drawn from the smallest
  // one at least as large as it (scaled down), so it stays sharp.
  const ui::Font* game_font = nullptr;
  // Pixel size and font, in ascending order of size; font_for depends on that order.
  std::vector<std::pair<float, ImFont*>> fonts;
  ui::TextLayout layout;
  // The HUD's icons (textures whose file is under "icons/"), read once per
  // file from the folder the build draws them into.
  struct IconTexture {
    std::string file;
    unsigned id;
  };
  // An id of 0 is kept for a file that could not be read, so it is tried and warned about once.
  std::vector<IconTexture> icons;
  // The source that the engine's input was given in open; platform events are fed to the game
  // through it.
  LiveInputSource* live = nullptr;
  Engine* engine = nullptr;
  std::unique_ptr<GlScene> scene;
  ControlId sprint;
  // The drawable's size in pixels, which on a high-density screen is larger than the window size
  // SDL reports mouse positions in.
  int w = 0, h = 0;
  bool debug = false;
  bool closed = false;
  bool full_screen = false;
  // Set only when a press was passed on to the game, so that a press taken by a drop-down or an
  // advertisement brings no release.
  bool mouse_held = false;
  // Whether SDL text input is switched on; pump keeps it in step with the on-screen keyboard.
  bool typing = false;
  std::vector<ui::DrawItem> items;
  // The last captured picture as RGBA bytes, bottom row first.
  std::vector<unsigned char> pixels;
  std::string text;
  std::string notice;
  std::chrono::steady_clock::time_point notice_until;
  std::chrono::steady_clock::time_point last;
  std::chrono::steady_clock::time_point next_deadline;
  double work_seconds = 0.0;
  // Counts from the opening of the window. Both the limit in run and mean_frame_ms use it, and
  // resetting the look's figures leaves it alone.
  long frame_count = 0;
  // The look's figures (frame_stats), summed since the last reset.
  WindowFrameStats sums;

  Impl(World& w_, WindowSettings s) : world(w_), settings(std::move(s)) {}
  void open();
  void pump();
  void pointer(float x, float y, int kind);
  // The advertisement placeholder's close button, in window pixels from the
  // top left (x0, y0, x1, y1), and whether a point (same space) is on it.
  ImVec4 ad_close_rect() const {
    // Sizes follow the window height. At 1280 x 720 the side is 64 and the margin 25.6, so the
    // button spans x 1190.4 to 1254.4 and y 25.6 to 89.6.
    const float s = 64.0f * static_cast<float>(h) / 720.0f, m = s * 0.4f;
    return ImVec4(static_cast<float>(w) - m - s, m, static_cast<float>(w) - m, m + s);
  }
  bool ad_close_hit(float x, float y) const {
    const ImVec4 r = ad_close_rect();
    return x >= r.x && x <= r.z && y >= r.y && y <= r.w;
  }
  void resized();
  void draw_ui();
  void draw_dropdown(ImDrawList* dl, const ui::Dropdown& d, ImVec2 min, ImVec2 max, float scale);
  bool dropdown_click(float x, float y);
  void present(bool capture);
  void load_fonts();
  // The GL texture of an image's texture: an icon, an image file, or 0.
  unsigned ui_texture(const Texture* t);
  ImFont* font_for(float size) const;
  // Draws `s` laid out in the rect [min, max] (window pixels) at `scale`
  // pixels per unit of the style.
  void draw_text(ImDrawList* dl, std::string_view s, ImVec2 min, ImVec2 max, float scale, const ui::TextStyle& style, ImU32 col);
  void draw_text_outline(ImDrawList* dl, std::string_view s, ImVec2 min, ImVec2 max, float scale,
                         const ui::TextStyle& style, const Color& color, float alpha);

  // What WindowFrontEnd asks of it.
  void close() override;
  bool frame() override;
  int run(const RunLimits& limits) override;
  bool save_screenshot(const std::filesystem::path& file) override;
  void show_notice(std::string text, double seconds) override;
  void set_flat_look(bool on) override;
  WindowFrameStats frame_stats() const override;
  void reset_frame_stats() override;
  void set_debug_overlay(bool on) override;
  bool debug_overlay() const override;
  void toggle_full_screen() override;
  LiveInputSource& live_input() override;
  int drawable_width() const override;
  int drawable_height() const override;
  double mean_frame_ms() const override;
  long frames() const override;
};

// Needs the ImGui context, and has to run before the first frame, when the GL backend turns the
// atlas into a texture.
void WindowFrontEnd::Impl::load_fonts() {
  static_assert(sizeof(ImWchar) == sizeof(std::uint16_t), "the font's drawn ranges are 16-bit code points");
  const auto* ranges = reinterpret_cast<const ImWchar*>(ui::Font::drawn_ranges());
  ImGuiIO& io = ImGui::GetIO();
  // ImGui takes a non-const pointer. The cast goes with the ownership flag below, which keeps the
  // atlas from freeing these bytes.
  auto& data = const_cast<std::vector<unsigned char>&>(game_font->data());
  for (const float px : {16.0f, 26.0f, 40.0f, 64.0f, 100.0f}) {
    ImFontConfig cfg;
    cfg.FontDataOwnedByAtlas = false;  // the font keeps its bytes
    // Small letters gain most from finer horizontal sampling; leaving it out at 40 pixels and
    // above keeps the atlas smaller.
    cfg.OversampleH = px < 30.0f ? 2 : 1;
    cfg.OversampleV = 1;
    ImFont* f = io.Fonts->AddFontFromMemoryTTF(data.data(), static_cast<int>(data.size()), px, &cfg, ranges);
    if (!f) throw WindowError("window: cannot bake the font " + game_font->file().string());
    fonts.emplace_back(px, f);
  }
}

// Icons are loaded and owned here and deleted in close; any other texture comes from the scene's
// own cache.
unsigned WindowFrontEnd::Impl::ui_texture(const Texture* t) {
  if (!t->file.starts_with("icons/")) return scene->texture(t);
  for (const IconTexture& i : icons)
    if (i.file == t->file) return i.id;
  unsigned id = 0;
  // Drops the 6 characters of "icons/", so "icons/coin.png" is looked for as "coin.png" in the
  // icon folder.
  const std::string file = (std::filesystem::path(MISSION_ICON_DIR) / t->file.substr(6)).string();
  int iw = 0, ih = 0, n = 0;
  // The last argument asks for four channels whatever the file holds, which matches the GL_RGBA
  // upload.
  if (unsigned char* px = stbi_load(file.c_str(), &iw, &ih, &n, 4)) {
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, iw, ih, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    // The minifying filter set next reads mipmaps; without them the texture would be incomplete
    // and would not sample properly.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Clamped so that filtering at an icon's border does not bring in the opposite edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    stbi_image_free(px);
  } else {
    Log::warning("window: icon \"{}\": cannot read {}; its colour is used", t->name, file);
  }
  icons.push_back(IconTexture{t->file, id});
  return id;
}

// A size of 30 takes the 40 pixel font. Above 100 the largest font is stretched, so the list must
// not be empty.
ImFont* WindowFrontEnd::Impl::font_for(float size) const {
  for (const auto& [px, f] : fonts)
    if (px >= size) return f;
  return fonts.back().second;
}

// The rect is divided by the scale for the layout, and the result multiplied back: 200 pixels at
// scale 2 are laid out as 100 units. The lines hold offsets into s, and layout is shared scratch
// that the next text overwrites.
void WindowFrontEnd::Impl::draw_text(ImDrawList* dl, std::string_view s, ImVec2 min, ImVec2 max, float scale,
                                     const ui::TextStyle& style, ImU32 col) {
  // A canvas scaled to nothing would otherwise divide by zero.
  if (scale <= 0.0f) return;
  ui::layout_text(*game_font, s, Vec2((max.x - min.x) / scale, (max.y - min.y) / scale), style, layout);
  const float size = layout.size * scale;
  ImFont* f = font_for(size);
  for (const ui::TextLine& l : layout.lines)
    dl->AddText(f, size, ImVec2(min.x + l.x * scale, min.y + l.y * scale), col, s.data() + l.begin, s.data() + l.end);
}

// A text over the 3D view or on a backing of its own brightness: a soft outline of the
// opposite brightness under its letters and a drop shadow below them, as a phone game's HUD
// reads over sky and ground and on any button colour.
void WindowFrontEnd::Impl::draw_text_outline(ImDrawList* dl, std::string_view s, ImVec2 min, ImVec2 max, float scale,
                                             const ui::TextStyle& style, const Color& color, float alpha) {
  if (scale <= 0.0f) return;
  ui::layout_text(*game_font, s, Vec2((max.x - min.x) / scale, (max.y - min.y) / scale), style, layout);
  const float size = layout.size * scale;
  ImFont* f = font_for(size);
  // The usual weighted brightness, in which green counts most. White gives 1 and gets a black
  // outline; a dark blue of (0, 0, 0.5) gives 0.057 and gets a white one.
  const float luma = 0.299f * color.r + 0.587f * color.g + 0.114f * color.b;
  const int shade = luma > 0.45f ? 0 : 255;
  // Scales the text's own alpha, so the outline fades with it: at alpha 1 the edge is 204 and the
  // drop shadow 115.
  const auto a8 = [&](float k) { return static_cast<int>(std::lround(std::clamp(alpha * k, 0.0f, 1.0f) * 255.0f)); };
  const ImU32 edge = IM_COL32(shade, shade, shade, a8(0.8f));
  const ImU32 drop = IM_COL32(shade, shade, shade, a8(0.45f));
  // Grows with the letters, 3 pixels at size 50, but does not go under one pixel, where it would
  // hardly show.
  const float r = std::max(1.0f, size * 0.06f);
  // Eight directions of about unit length; a copy of the text shifted along each makes up the
  // outline.
  static constexpr float kRing[8][2] = {{1, 0}, {0.707f, 0.707f}, {0, 1}, {-0.707f, 0.707f},
                                        {-1, 0}, {-0.707f, -0.707f}, {0, -1}, {0.707f, -0.707f}};
  for (const ui::TextLine& l : layout.lines) {
    const ImVec2 at(min.x + l.x * scale, min.y + l.y * scale);
    const char* b = s.data() + l.begin;
    const char* e = s.data() + l.end;
    // Drawn before the ring so that it lies underneath. The letters themselves are not drawn here:
    // the caller puts them on top with draw_text.
    dl->AddText(f, size, ImVec2(at.x + r, at.y + 2.0f * r), drop, b, e);
    for (const auto& d : kRing) dl->AddText(f, size, ImVec2(at.x + d[0] * r, at.y + d[1] * r), edge, b, e);
  }
}

// Sets everything up or throws WindowError. The engine and the font are checked first, before SDL
// is started and there is anything to undo.
void WindowFrontEnd::Impl::open() {
  engine = engine_of(world);
  if (!engine) throw WindowError("window: the world has no engine services (install_engine first)");
  try {
    game_font = &ui::game_font();
  } catch (const ui::FontError& e) {
    throw WindowError(std::string("window: ") + e.what());
  }
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) throw WindowError(std::string("window: no display: ") + SDL_GetError());
  // SDL reads these attributes when it creates the window and the context, so they have to be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings.hidden) flags |= SDL_WINDOW_HIDDEN;
  if (settings.full_screen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  full_screen = settings.full_screen;
  window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, settings.width,
                            settings.height, flags);
  if (!window) {
    // The message is copied first because the clean-up calls can change SDL's error text.
    const std::string e = SDL_GetError();
    SDL_Quit();
    throw WindowError("window: cannot open a window: " + e);
  }
  gl = SDL_GL_CreateContext(window);
  if (!gl) {
    const std::string e = SDL_GetError();
    SDL_DestroyWindow(window);
    SDL_Quit();
    throw WindowError("window: no OpenGL 3.3 core context: " + e);
  }
  SDL_GL_MakeCurrent(window, gl);
  // Swaps do not wait for the screen; otherwise that wait would add to the sleep in frame.
  SDL_GL_SetSwapInterval(0);  // paced by the frame loop

  IMGUI_CHECKVERSION();
  imgui = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  // Keeps ImGui from writing its settings file into the working directory.
  io.IniFilename = nullptr;
  load_fonts();
  ImGui_ImplSDL2_InitForOpenGL(window, gl);
  ImGui_ImplOpenGL3_Init("#version 330 core");
  // Built only now because its GL calls need the context made current above.
  scene = std::make_unique<GlScene>(settings.assets_dir);
  scene->set_flat(settings.flat_look);

  Input& input = engine->input;
  live = &input.add_source<LiveInputSource>();
  sprint = input.controls().id("Sprint");
  // A rate that the game has already set wins over the one in the settings.
  if (world.time().target_frame_rate <= 0 && settings.target_frame_rate > 0)
    world.time().target_frame_rate = settings.target_frame_rate;
  // Reports the first size to the engine; it uses both live and engine, so it comes after they are
  // set.
  resized();
  last = std::chrono::steady_clock::now();
  next_deadline = last;
}

// The null window marks the closed state, so a second call does nothing.
void WindowFrontEnd::Impl::close() {
  if (!window) return;
  if (typing) SDL_StopTextInput();
  // The scene and the icons hold GL objects, which must be deleted while the context still exists.
  scene.reset();
  for (const IconTexture& i : icons)
    if (i.id) glDeleteTextures(1, &i.id);
  icons.clear();
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext(imgui);
  SDL_GL_DeleteContext(gl);
  SDL_DestroyWindow(window);
  window = nullptr;
  // Shuts down only the parts that open started, so that sound, which starts its own part of SDL,
  // can play on.
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER);
}

// Passes the drawable size to the three places that keep their own: input, screen and interface
// events.
void WindowFrontEnd::Impl::resized() {
  SDL_GL_GetDrawableSize(window, &w, &h);
  live->screen_size(w, h);
  engine->screen.set_resolution(w, h, full_screen);
  engine->events.set_screen_size(w, h);
}

// kind: 0 move, 1 down, 2 up. SDL's y points down; the engine's up.
void WindowFrontEnd::Impl::pointer(float x, float y, int kind) {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window, &ww, &wh);
  // Mouse positions arrive in window units. With a 640 x 360 window on a 1280 x 720 drawable both
  // factors are 2, so the point (100, 50) becomes (200, 620) with y up.
  const float sx = ww > 0 ? static_cast<float>(w) / ww : 1.0f, sy = wh > 0 ? static_cast<float>(h) / wh : 1.0f;
  const float px = x * sx, py = static_cast<float>(h) - y * sy;
  if (kind == 0) live->pointer_move(px, py);
  if (kind == 1) {
    if (engine->ads.showing()) {  // the placeholder covers the game: only its close button answers
      LocalAds* local = engine->ads.local();
      // The button's rect has y down, so py is flipped back for the test.
      if (local && local->close_offered() && ad_close_hit(px, static_cast<float>(h) - py)) local->close_now();
      return;
    }
    // The open list lies over the game, so a press on one of its rows must not reach what is
    // underneath.
    if (dropdown_click(px, py)) return;
    mouse_held = true;
    // Moves the pointer first, so the press does not start from an old position.
    live->pointer_move(px, py);
    live->pointer_down(0, px, py);
  }
  if (kind == 2 && mouse_held) {
    mouse_held = false;
    live->pointer_up(0, px, py);
  }
}

// Drains SDL's queue once per frame, before the world steps, so that the step sees the input of
// this frame.
void WindowFrontEnd::Impl::pump() {
  ui::EventSystem& events = engine->events;
  // Text input follows the on-screen keyboard and is switched only on a change, not every frame.
  const bool want_text = events.keyboard_visible();
  if (want_text != typing) {
    typing = want_text;
    typing ? SDL_StartTextInput() : SDL_StopTextInput();
  }
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: closed = true; break;
      case SDL_WINDOWEVENT:
        // SDL sends this for changes made by the program as well as by the user, so a switch to
        // full screen also arrives here.
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) resized();
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) closed = true;
        break;
      case SDL_MOUSEMOTION: pointer(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), 0); break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT) pointer(static_cast<float>(e.button.x), static_cast<float>(e.button.y), 1);
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT) pointer(static_cast<float>(e.button.x), static_cast<float>(e.button.y), 2);
        break;
      case SDL_MOUSEWHEEL: live->scroll(static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)); break;
      case SDL_TEXTINPUT:
        if (typing) {
          if (auto* kb = events.keyboard()) kb->type(e.text.text);
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const bool down = e.type == SDL_KEYDOWN;
        // Repeats from a held key are dropped, so the game sees one press; only erasing in a text
        // field makes use of them.
        if (down && e.key.repeat) {
          if (typing && e.key.keysym.scancode == SDL_SCANCODE_BACKSPACE)
            if (auto* kb = events.keyboard()) kb->backspace();
          break;
        }
        const int sc = e.key.keysym.scancode;
        if (down && sc == SDL_SCANCODE_F5) {
          full_screen = !full_screen;
          SDL_SetWindowFullscreen(window, full_screen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
          break;
        }
        if (down && sc == SDL_SCANCODE_F3) {
          debug = !debug;
          break;
        }
        // Only presses are held back. Releases go on to the game, so a key that was down when
        // typing began does not stay down.
        if (typing && down) {  // the on-screen keyboard takes the keys
          auto* kb = events.keyboard();
          if (kb && sc == SDL_SCANCODE_BACKSPACE) kb->backspace();
          if (kb && (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER)) kb->submit();
          if (kb && sc == SDL_SCANCODE_ESCAPE) kb->cancel();
          break;
        }
        const Key k = key_from_scancode(sc);
        if (k == Key::None) break;
        down ? live->key_down(k) : live->key_up(k);
        // Either shift key also works the "Sprint" control, in addition to being reported as a
        // key.
        if (k == Key::LeftShift || k == Key::RightShift)
          live->write(down ? InputEvent::button_press(sprint) : InputEvent::button_release(sprint));
        break;
      }
      default: break;
    }
  }
}

bool WindowFrontEnd::Impl::dropdown_click(float x, float y) {
  // The open list of a drop-down is drawn by the window under its caption:
  // a press on one of its rows picks that option.
  std::vector<ui::Dropdown*> found;  // rare: only while a list is open
  world.find_objects_of_type(found);
  for (ui::Dropdown* d : found) {
    if (!d->is_expanded()) continue;
    const auto* rt = d->game_object().get_component<ui::RectTransform>();
    if (!rt) continue;
    Vec2 corners[4];
    rt->screen_corners(corners);
    // Each row is as tall as the caption. Corner 0 is the bottom left and corner 1 the top left.
    const float row = corners[1].y - corners[0].y;
    for (std::size_t i = 0; i < d->options.size(); ++i) {
      // Rows go downwards from the caption with y up. For a caption from y 100 to 140, option 0
      // covers 100 down to 60 and option 1 covers 60 down to 20.
      const float top = corners[0].y - row * static_cast<float>(i), bottom = top - row;
      // Both edges count, so a press exactly between two rows picks the upper one, which is tested
      // first.
      if (x >= corners[0].x && x <= corners[2].x && y <= top && y >= bottom) {
        d->select_item(static_cast<int>(i));
        return true;
      }
    }
  }
  return false;
}

// Draws the rows in the places that dropdown_click tests, here with y down. The two must change
// together.
void WindowFrontEnd::Impl::draw_dropdown(ImDrawList* dl, const ui::Dropdown& d, ImVec2 min, ImVec2 max, float scale) {
  const float row = max.y - min.y;
  for (std::size_t i = 0; i < d.options.size(); ++i) {
    const ImVec2 a(min.x, max.y + row * static_cast<float>(i)), b(max.x, max.y + row * static_cast<float>(i + 1));
    const bool selected = static_cast<int>(i) == d.value();
    dl->AddRectFilled(a, b, selected ? IM_COL32(200, 215, 240, 255) : IM_COL32(245, 245, 245, 255));
    dl->AddRect(a, b, IM_COL32(90, 90, 90, 255));
    ui::TextStyle style;
    style.size = 20.0f;
    style.alignment = ui::TextAnchor::MiddleLeft;
    style.horizontal = ui::HorizontalWrapMode::Overflow;
    style.vertical = ui::VerticalWrapMode::Overflow;
    // The text starts 8 style units in from the left edge, turned into pixels by the canvas scale.
    draw_text(dl, d.options[i].text, ImVec2(a.x + 8.0f * scale, a.y), b, scale, style, IM_COL32(20, 20, 20, 255));
  }
}

namespace {

// The alpha comes from the argument and c.a is ignored, so callers multiply the colour's own alpha
// in beforehand. Channels are clamped and rounded: 0.5 gives 128 and 1.2 gives 255.
ImU32 to_u32(Color c, float alpha) {
  auto b = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return IM_COL32(b(c.r), b(c.g), b(c.b), b(alpha));
}

}  // namespace

void WindowFrontEnd::Impl::draw_minimap(ImDrawList* dl, const MinimapNavigation& map, ImVec2 min, ImVec2 max, float alpha) {
  // Centred on the player on foot, else the player's vehicle, else the
  // transform the level pointed the minimap at; north (+z) up.
  const Transform* centre = nullptr;
  if (const GameObject* p = world.find_with_tag(map_player)) centre = &p->transform();
  else if (const GameObject* v = world.find_with_tag(map_vehicle)) centre = &v->transform();
  else centre = map.PlayerTransform.get();
  if (!centre) return;
  const Vec3 at = centre->position();
  // World units from the centre to the edge of the map. A radius of 50 at zoom 2 shows 25; the
  // lower bounds prevent a division by zero.
  const float range = std::max(1.0f, map.radarRadius / std::max(0.01f, map.minimapZoom));
  const ImVec2 mid((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f);
  // Pixels per world unit along the shorter side: a half size of 100 pixels over a range of 25
  // gives 4.
  const float half = std::min(max.x - min.x, max.y - min.y) * 0.5f, k = half / range;
  // Subtracts z because window y points down while north goes up.
  auto to_map = [&](float x, float z) { return ImVec2(mid.x + (x - at.x) * k, mid.y - (z - at.z) * k); };
  // Shapes that reach past the map are cut off here; the matching pop is at the end.
  dl->PushClipRect(min, max, true);
  // Scenery from above: tall things light, the ground's boxes faint.
  map_renderers.clear();
  world.find_objects_of_type(map_renderers);
  for (const Renderer* r : map_renderers) {
    if (!r->is_visible() || r->shape == PrimitiveShape::Sphere || r->shape == PrimitiveShape::Capsule) continue;
    const Transform& t = r->transform();
    const Vec3 p = t.position();
    // Tested by centre only, with twice the range, so a long box centred outside the map can still
    // reach into it.
    if (std::abs(p.x - at.x) > range * 2.0f || std::abs(p.z - at.z) > range * 2.0f) continue;
    const float e = r->shape == PrimitiveShape::Plane ? 5.0f : 0.5f;
    // A cylinder primitive is two units tall at scale 1, the other shapes one.
    const float tall = t.lossy_scale().y * (r->shape == PrimitiveShape::Cylinder ? 2.0f : 1.0f);
    if (r->shape == PrimitiveShape::Plane || tall < 0.1f) continue;  // floors and paint stay off the map
    ImVec2 q[4];
    const Vec3 corners[4] = {{-e, 0, -e}, {e, 0, -e}, {e, 0, e}, {-e, 0, e}};
    for (int i = 0; i < 4; ++i) {
      // Each corner goes through the full transform, so turned and stretched boxes keep their
      // outline on the map.
      const Vec3 w = t.transform_point(corners[i]);
      q[i] = to_map(w.x, w.z);
    }
    const ImU32 col = tall >= 1.0f ? to_u32(Color(0.85f, 0.85f, 0.8f, 1), alpha * 0.9f) : to_u32(Color(0.55f, 0.6f, 0.55f, 1), alpha * 0.7f);
    dl->AddQuadFilled(q[0], q[1], q[2], q[3], col);
  }
  // The active checkpoint: a yellow dot, held at the edge when out of range.
  if (const GameObject* cp = world.find_with_tag(map_checkpoint)) {
    const Vec3 c = cp->transform().position();
    ImVec2 d((c.x - at.x) * k, -(c.z - at.z) * k);
    // Scaling by the longer axis keeps the direction and leaves room for the dot's radius of 6.
    // With a half size of 100 the limit is 94, so an offset of (188, 47) becomes (94, 23.5).
    const float lim = half - 6.0f, far = std::max(std::abs(d.x), std::abs(d.y));
    if (far > lim && far > 0.0f) d = ImVec2(d.x * lim / far, d.y * lim / far);
    dl->AddCircleFilled(ImVec2(mid.x + d.x, mid.y + d.y), 6.0f, to_u32(Color(1.0f, 0.85f, 0.1f, 1), alpha), 16);
  }
  // The player: a white arrowhead along its heading.
  Vec3 f = centre->forward();
  f.y = 0.0f;
  // Looking straight up or down leaves no heading to normalize, so the arrow then points north.
  if (glm::length(f) < 1e-4f) f = Vec3(0, 0, 1);
  f = glm::normalize(f);
  // The heading in window axes, with z negated as in to_map, and the direction at right angles to
  // it.
  const ImVec2 fw(f.x, -f.z), side(-fw.y, fw.x);
  const float s = 8.0f;
  // The tip is 8 pixels ahead of the centre and the two rear corners 4.8 behind and 4.8 to the
  // side.
  dl->AddTriangleFilled(ImVec2(mid.x + fw.x * s, mid.y + fw.y * s),
                        ImVec2(mid.x - fw.x * s * 0.6f + side.x * s * 0.6f, mid.y - fw.y * s * 0.6f + side.y * s * 0.6f),
                        ImVec2(mid.x - fw.x * s * 0.6f - side.x * s * 0.6f, mid.y - fw.y * s * 0.6f - side.y * s * 0.6f),
                        to_u32(Color(1, 1, 1, 1), alpha));
  dl->PopClipRect();
}

// Each spark's place and fade follow from its index and the system's time, so the same moment
// gives the same picture and a paused system holds still.
void WindowFrontEnd::Impl::draw_particles(ImDrawList* dl) {
  const Camera* cam = Camera::main(world);
  if (!cam) cam = Camera::current(world);
  if (!cam) return;
  particle_systems.clear();
  world.find_objects_of_type(particle_systems);
  const float fh = static_cast<float>(h);
  for (const ParticleSystem* ps : particle_systems) {
    if (!ps->is_active_and_enabled() || !ps->is_alive(false)) continue;
    const float t = ps->time();
    // The lower bounds keep fmod and the fade from dividing by zero.
    const float life = std::max(0.05f, ps->startLifetime), cycle = std::max(0.05f, ps->duration);
    // At most 32 sparks are drawn per system, however many it allows.
    const int n = std::clamp(ps->maxParticles, 1, 32);
    const Vec3 origin = ps->transform().position();
    for (int i = 0; i < n; ++i) {
      // Born evenly over a cycle; a looping system's births repeat.
      const float born = cycle * static_cast<float>(i) / static_cast<float>(n);
      float age = t - born;
      // With a cycle of 2 s and a life of 1 s, the spark born at 1 s has age 4.5 at time 5.5; the
      // wrap makes that 0.5, so it is alive in its third round.
      if (ps->loop && age >= life) age = std::fmod(age, cycle);
      // Not born yet, or burnt out until its next round.
      if (age < 0.0f || age >= life) continue;
      // A fixed direction per particle: an even spread over the upper sphere.
      const float a = static_cast<float>(i) * 2.39996323f, up = 0.25f + 0.75f * std::fmod(static_cast<float>(i) * 0.618034f, 1.0f);
      // The horizontal part that makes the direction unit length, so startSpeed is the true speed.
      const float r = std::sqrt(std::max(0.0f, 1.0f - up * up));
      const Vec3 dir(std::cos(a) * r, up, std::sin(a) * r);
      const Vec3 p = origin + dir * (ps->startSpeed * age);
      const Vec3 sp = cam->world_to_screen_point(p);
      // At or behind the camera, where the projected point would be meaningless.
      if (sp.z <= 0.05f) continue;
      // Projects a second point half a spark's size to the camera's right; the distance on screen
      // is the radius, so sparks shrink with distance.
      const Vec3 edge = cam->world_to_screen_point(p + cam->transform().right() * (ps->startSize * 0.5f));
      const float half = std::clamp(std::abs(edge.x - sp.x), 1.5f, 80.0f);
      const float fade = 1.0f - age / life;
      const ImVec2 c(sp.x, fh - sp.y);
      // A round spark: a soft halo round a full core.
      const float a0 = ps->startColor.a * fade;
      dl->AddCircleFilled(c, half, to_u32(ps->startColor, a0 * 0.4f), 20);
      dl->AddCircleFilled(c, half * 0.6f, to_u32(ps->startColor, a0), 16);
    }
  }
}

// Paints the particles, then the interface items in the order collected, so later ones cover
// earlier ones. The notice and the advertisement go to the foreground list, which ImGui draws over
// the background list.
void WindowFrontEnd::Impl::draw_ui() {
  ImDrawList* dl = ImGui::GetBackgroundDrawList();
  draw_particles(dl);
  items.clear();
  ui::EventSystem& events = engine->events;
  events.collect_draw_list(items);
  ui::mark_outlined_texts(items);
  const ui::PointerEventData& ptr = events.pointer();
  const float fh = static_cast<float>(h);
  for (const ui::DrawItem& it : items) {
    // Screen corners (y up) to window pixels (y down).
    float x0 = it.corners[0].x, x1 = it.corners[0].x, y0 = it.corners[0].y, y1 = it.corners[0].y;
    // Takes the upright box round the four corners, so a turned element is drawn unturned within
    // its bounds.
    for (const Vec2& c : it.corners) {
      x0 = std::min(x0, c.x); x1 = std::max(x1, c.x);
      y0 = std::min(y0, c.y); y1 = std::max(y1, c.y);
    }
    // The upper edge y1 becomes the smaller window y: at a height of 720, y from 100 to 140 turns
    // into 580 to 620.
    ImVec2 min(x0, fh - y1), max(x1, fh - y0);
    const float scale = it.canvas ? it.canvas->scale() : 1.0f;
    const GameObject& obj = it.graphic->game_object();
    // Copies, so that the tints below last for this frame only.
    Color color = it.graphic->color;
    float alpha = it.alpha;

    // Buttons and other selectables tint their target graphic: pressed darker,
    // disabled darker and half transparent.
    if (const auto* sel = obj.get_component<ui::Selectable>()) {
      // A selectable may tint another object's graphic; this one is tinted only if it is the
      // target or no target is named.
      if (!sel->targetGraphic || sel->targetGraphic.get() == it.graphic) {
        if (!sel->is_interactable()) {
          color = Color(color.r * 0.78f, color.g * 0.78f, color.b * 0.78f, color.a);
          alpha *= 0.5f;
        } else if (ptr.pressed && ptr.pointer_press.get() == &obj) {
          color = Color(color.r * 0.75f, color.g * 0.75f, color.b * 0.75f, color.a);
        }
      }
    }

    if (const auto* img = dynamic_cast<const ui::Image*>(it.graphic)) {
      unsigned tex = 0;
      if (const Sprite* s = img->sprite.get()) {
        Color sc = s->color;
        if (const Texture* t = s->texture.get()) {
          tex = ui_texture(t);
          if (!tex) sc = Color(sc.r * t->color.r, sc.g * t->color.g, sc.b * t->color.b, sc.a * t->color.a);
        }
        color = Color(color.r * sc.r, color.g * sc.g, color.b * sc.b, color.a);
        alpha *= sc.a;
      }
      const ImU32 col = to_u32(color, alpha);
      // A full fill takes the ordinary path below; a partial one is drawn as a plain coloured
      // shape.
      if (img->type == ui::ImageType::Filled && img->fill_amount() < 1.0f) {
        const float f = img->fill_amount();
        switch (img->fillMethod) {
          case ui::FillMethod::Horizontal:
            // Origin 0 keeps the left edge: a width of 200 at fill 0.25 leaves the left 50 pixels.
            // Any other origin keeps the right edge.
            if (img->fillOrigin == 0) max.x = min.x + (max.x - min.x) * f;
            else min.x = max.x - (max.x - min.x) * f;
            dl->AddRectFilled(min, max, col);
            break;
          case ui::FillMethod::Vertical:
            // Origin 0 fills from the bottom, which is max.y in window pixels, so the top edge
            // moves down.
            if (img->fillOrigin == 0) min.y = max.y - (max.y - min.y) * f;
            else max.y = min.y + (max.y - min.y) * f;
            dl->AddRectFilled(min, max, col);
            break;
          default: {  // radial: a pie from the top, clipped to the rect
            if (f <= 0.0f) break;
            const ImVec2 c((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f);
            // Half the diagonal, so that the pie reaches the corners; the clip rect cuts off the
            // rest.
            const float r = std::hypot(max.x - min.x, max.y - min.y) * 0.5f;
            // Starts at the top, a quarter turn back from the right. As y points down, a positive
            // sweep runs clockwise: a fill of 0.25 ends pointing right.
            const float start = -1.5707963f, sweep = 6.2831853f * f * (img->fillClockwise ? 1.0f : -1.0f);
            dl->PushClipRect(min, max, true);
            dl->PathLineTo(c);
            dl->PathArcTo(c, r, start, start + sweep, 48);
            dl->PathFillConvex(col);
            dl->PopClipRect();
            break;
          }
        }
      } else if (tex) {
        dl->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex)), min, max, ImVec2(0, 0), ImVec2(1, 1), col);
      } else {
        dl->AddRectFilled(min, max, col);
      }
      if (const auto* dd = obj.get_component<ui::Dropdown>(); dd && dd->is_expanded()) draw_dropdown(dl, *dd, min, max, scale);
      if (const auto* map = obj.get_component<MinimapNavigation>(); map && map->is_active_and_enabled())
        draw_minimap(dl, *map, min, max, alpha);
    } else if (const auto* txt = dynamic_cast<const ui::Text*>(it.graphic)) {
      txt->shown_text(text);
      // A focused field shows a caret at the end of its text, which also makes an empty field
      // visible.
      if (const auto* field = obj.get_component_in_parent<ui::InputField>(); field && field->is_focused())
        text.push_back('|');
      if (text.empty()) continue;
      if (it.outline) draw_text_outline(dl, text, min, max, scale, ui::style_of(*txt), color, alpha);
      draw_text(dl, text, min, max, scale, ui::style_of(*txt), to_u32(color, alpha));
    }
  }
  // A notice for the person at the screen, over the game, under the ad cover.
  if (!notice.empty() && std::chrono::steady_clock::now() < notice_until) {
    ImDrawList* fg = ImGui::GetForegroundDrawList();
    // 22 pixels at a window height of 720, and in proportion at others.
    const float size = 22.0f * static_cast<float>(h) / 720.0f;
    const float wrap = static_cast<float>(w) * 0.8f;
    ui::TextStyle style;
    style.size = size;
    style.vertical = ui::VerticalWrapMode::Overflow;
    // Laid out first just to measure the wrapped lines; draw_text lays it out again in the final
    // box.
    ui::layout_text(*game_font, notice, Vec2(wrap, 0.0f), style, layout);
    float tw = 0.0f;
    for (const ui::TextLine& l : layout.lines) tw = std::max(tw, l.width);
    const float th = static_cast<float>(layout.lines.size()) * size;
    const float pad = size * 0.6f;
    const ImVec2 at((static_cast<float>(w) - tw) * 0.5f, pad * 2.0f);
    fg->AddRectFilled(ImVec2(at.x - pad, at.y - pad), ImVec2(at.x + tw + pad, at.y + th + pad), IM_COL32(20, 20, 28, 235),
                      pad * 0.5f);
    // Set after the measuring, so that short lines are centred within the widest one.
    style.alignment = ui::TextAnchor::UpperCenter;
    draw_text(fg, notice, at, ImVec2(at.x + tw, at.y + th), 1.0f, style, IM_COL32(255, 214, 90, 255));
  }
  // The local advertisement placeholder covers everything while it shows.
  if (engine->ads.showing()) {
    ImDrawList* fg = ImGui::GetForegroundDrawList();
    fg->AddRectFilled(ImVec2(0, 0), ImVec2(static_cast<float>(w), fh), IM_COL32(15, 15, 20, 250));
    const char* label = engine->ads.showing_kind() == AdKind::RewardedVideo ? "Rewarded video" : "Advertisement";
    const float size = 48.0f * static_cast<float>(h) / 720.0f;
    ui::TextStyle style;
    style.size = size;
    style.alignment = ui::TextAnchor::MiddleCenter;
    style.horizontal = ui::HorizontalWrapMode::Overflow;
    style.vertical = ui::VerticalWrapMode::Overflow;
    draw_text(fg, label, ImVec2(0, 0), ImVec2(static_cast<float>(w), fh), 1.0f, style, IM_COL32(255, 255, 255, 255));
    // After its time, the close button in the top right corner.
    if (const LocalAds* local = engine->ads.local(); local && local->close_offered()) {
      // The same rect that pointer tests, so the button answers where it is drawn.
      const ImVec4 r = ad_close_rect();
      fg->AddRectFilled(ImVec2(r.x, r.y), ImVec2(r.z, r.w), IM_COL32(235, 235, 240, 255), (r.w - r.y) * 0.2f);
      style.size = (r.w - r.y) * 0.6f;
      draw_text(fg, "X", ImVec2(r.x, r.y), ImVec2(r.z, r.w), 1.0f, style, IM_COL32(20, 20, 28, 255));
    }
  }
}

// Draws one picture of the world as it stands, without stepping it. The interface is built after
// the scene has been drawn and rendered on top of it.
void WindowFrontEnd::Impl::present(bool capture) {
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  world.prepare_draw();  // the figures' joints posed for this picture
  scene->draw(world, w, h, debug);
  draw_ui();
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  // Read before the swap, since the back buffer's contents are undefined afterwards.
  if (capture) {
    pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    // Rows are packed without padding, matching the size reserved above and the stride used for
    // the PNG.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  }
  SDL_GL_SwapWindow(window);
}

// The module's way in for windows. If open throws, the error passes on to the caller and no window
// is returned.
std::unique_ptr<window_module::Window> open_window(World& world, WindowSettings settings) {
  auto window = std::make_unique<WindowFrontEnd::Impl>(world, std::move(settings));
  window->open();
  // Where the placeholder is drawn, the game under it is held as on a phone.
  if (window->engine)
    if (LocalAds* local = window->engine->ads.local()) local->settings().hold_game = true;
  return window;
}

// Returns false once the window is closed or the world asks to quit. A close seen in pump ends the
// frame before anything is stepped or drawn.
bool WindowFrontEnd::Impl::frame() {
  Impl& m = *this;
  const auto start = std::chrono::steady_clock::now();
  m.pump();
  if (m.closed) return false;
  double dt = std::chrono::duration<double>(start - m.last).count();
  const int fps = m.world.time().target_frame_rate > 0 ? m.world.time().target_frame_rate : m.settings.target_frame_rate;
  // The first frame has no earlier one to measure from, so it steps by one nominal period, for
  // example 1/60 s at a rate of 60.
  if (m.frame_count == 0) dt = fps > 0 ? 1.0 / fps : 1.0 / 60.0;
  m.last = start;
  const auto step_start = std::chrono::steady_clock::now();
  // After a stall of 2 s the world moves on by 0.25 s only, which spares it one huge step.
  m.world.step(static_cast<float>(std::min(dt, 0.25)));
  const auto stepped = std::chrono::steady_clock::now();
  m.present(false);
  const auto done = std::chrono::steady_clock::now();
  // Taken before the sleep, so the mean shows the work of a frame and not its pacing.
  m.work_seconds += std::chrono::duration<double>(done - start).count();
  ++m.frame_count;
  {  // the look's figures
    const SceneFrameStats& s = m.scene->stats();
    ++m.sums.frames;
    m.sums.work_ms += std::chrono::duration<double, std::milli>(done - start).count();
    m.sums.step_ms += std::chrono::duration<double, std::milli>(stepped - step_start).count();
    m.sums.list_ms += s.list_ms;
    m.sums.draw_calls += s.draw_calls;
    m.sums.instances += s.instances;
  }
  if (fps > 0) {  // frame pacing: sleep to the next frame's deadline
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(1.0 / fps));
    // Advances from the previous deadline rather than from now, so small oversleeps do not add up.
    m.next_deadline += period;
    if (m.next_deadline < done - period) m.next_deadline = done;  // fell behind: do not catch up
    std::this_thread::sleep_until(m.next_deadline);
  }
  return !m.world.quit_requested();
}

int WindowFrontEnd::Impl::run(const RunLimits& limits) {
  Impl& m = *this;
  while (true) {
    // A negative limit means none. The count runs from the opening of the window, not from this
    // call.
    if (limits.max_frames >= 0 && m.frame_count >= limits.max_frames) break;
    if (m.world.time().time >= limits.until_time) break;
    // An ended window counts as success and takes no screenshot.
    if (!frame()) return 0;
  }
  if (limits.screenshot) return save_screenshot(*limits.screenshot) ? 0 : 1;
  return 0;
}

bool WindowFrontEnd::Impl::save_screenshot(const std::filesystem::path& file) {
  Impl& m = *this;
  m.present(true);  // the world as it is now (drawn again, not stepped)
  // Writing starts at the last row in memory and steps backwards. At 1280 x 720 a row is 5120
  // bytes, so it begins at byte 719 * 5120 = 3681280.
  const int stride = m.w * 4;
  // GL rows run bottom-up; PNG rows top-down.
  if (!stbi_write_png(file.c_str(), m.w, m.h, 4, m.pixels.data() + static_cast<std::ptrdiff_t>(m.h - 1) * stride, -stride)) {
    Log::error("window: cannot write the screenshot {}", file.string());
    return false;
  }
  Log::info("window: screenshot {} ({} x {})", file.string(), m.w, m.h);
  return true;
}

// Replaces any notice still showing. The time is real time, so it runs on while the game is
// paused.
void WindowFrontEnd::Impl::show_notice(std::string text, double seconds) {
  notice = std::move(text);
  notice_until = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
}

void WindowFrontEnd::Impl::set_flat_look(bool on) { scene->set_flat(on); }
// Turns a copy of the sums into means per frame, leaving the sums to go on growing. With no frames
// since the reset it returns them undivided.
WindowFrameStats WindowFrontEnd::Impl::frame_stats() const {
  WindowFrameStats m = sums;
  if (m.frames > 0) {
    const double n = static_cast<double>(m.frames);
    m.work_ms /= n;
    m.step_ms /= n;
    m.list_ms /= n;
    m.draw_calls /= n;
    m.instances /= n;
  }
  return m;
}
void WindowFrontEnd::Impl::reset_frame_stats() { sums = WindowFrameStats{}; }

void WindowFrontEnd::Impl::set_debug_overlay(bool on) { debug = on; }
bool WindowFrontEnd::Impl::debug_overlay() const { return debug; }
void WindowFrontEnd::Impl::toggle_full_screen() {
  full_screen = !full_screen;
  // The new size is not read here; it arrives as a window event in the next pump.
  SDL_SetWindowFullscreen(window, full_screen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}
LiveInputSource& WindowFrontEnd::Impl::live_input() { return *live; }
int WindowFrontEnd::Impl::drawable_width() const { return w; }
int WindowFrontEnd::Impl::drawable_height() const { return h; }
double WindowFrontEnd::Impl::mean_frame_ms() const {
  // Seconds to milliseconds per frame, and 0 before the first frame.
  return frame_count ? work_seconds * 1000.0 / static_cast<double>(frame_count) : 0.0;
}
long WindowFrontEnd::Impl::frames() const { return frame_count; }

}  // namespace eng

// C linkage and default visibility keep the name plain and exported, so the loader can find it as
// kEntryPoint.
extern "C" __attribute__((visibility("default"))) const eng::window_module::Entry* mission_window_module() {
  // Filled in the order of Entry's fields. It is static because the caller gets a pointer to it.
  static const eng::window_module::Entry entry{sizeof(eng::window_module::Entry), 1, &eng::display_answers,
                                               &eng::open_window, &eng::window_module::open_sdl_audio};
  return &entry;
}
