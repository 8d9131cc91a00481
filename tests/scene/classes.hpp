// Classes for the scene tests: a behaviour that records its lifecycle and
// holds references of every kind, a spawner of templates, and a test asset.
#pragma once

#include "engine/scene/assets.hpp"
#include "tests/support/fixture.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace st {

// Lifecycle calls as "object.event", in order; tests clear it.
std::vector<std::string>& events();

class Picture : public eng::Asset {
 public:
  int width = 8;
  eng::Ref<Picture> base;
  static void reflect(eng::RecordReflector<Picture>& r) { r.field<&Picture::width>("width").field<&Picture::base>("base"); }
};

class Recorder : public eng::Behaviour {
 public:
  int value = 1;
  std::string note;
  eng::Ref<eng::GameObject> other;
  eng::Ref<Recorder> partner;
  eng::Ref<Picture> picture;
  std::vector<eng::Ref<eng::GameObject>> list;
  eng::CallList on_click;
  // Seen in awake: the partner's value (behaviours of one load see each other's fields).
  int partner_value_at_awake = -1;
  int bumps = 0;
  void bump() { ++bumps; }
  void add(int n) { value += n; }
  void point(eng::GameObject* at) { other = at; }

  void awake() override;
  void on_enable() override { rec("enable"); }
  void start() override { rec("start"); }
  void update() override;
  void on_disable() override { rec("disable"); }
  void on_destroy() override { rec("destroy"); }
  static void reflect(eng::Reflector<Recorder>& r);

 private:
  bool updated_ = false;
  void rec(const char* what) { events().push_back(game_object().name + "." + what); }
};

// Not a behaviour: a plain component with a field.
class Marker : public eng::Component {
 public:
  std::string label;
  static void reflect(eng::Reflector<Marker>& r) { r.field<&Marker::label>("label"); }
};

class Spawner : public eng::Behaviour {
 public:
  eng::Ref<eng::Template> prefab;
  static void reflect(eng::Reflector<Spawner>& r) { r.field<&Spawner::prefab>("prefab"); }
};

// Abstract: registered, but cannot be created from scene data.
class Shape : public eng::Behaviour {
 public:
  virtual float area() const = 0;
  static void reflect(eng::Reflector<Shape>&) {}
};

// A static reference as game managers keep them ("instance").
struct Statics {
  static eng::Ref<Recorder> instance;
};

void register_test_classes();

// A fresh folder under the system temp folder, removed at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path write(const std::string& name, const std::string& text) const;

 private:
  std::filesystem::path path_;
};

// A scene text with these objects (a JSON array) and assets.
std::string scene_text(const std::string& objects, const std::string& assets = "[]");

}  // namespace st
