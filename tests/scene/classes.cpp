/*
 * Backs the scene tests with a shared event log, classes to load and scratch folders on disk.
 * Lifecycle calls append "object.event" strings to one vector that lives as long as the process,
 * so a test that asserts on it must clear it first. The test classes have to be registered before
 * a scene text that names them is read.
 */
#include "tests/scene/classes.hpp"

#include <atomic>
#include <fstream>
#include <random>

namespace st {

std::vector<std::string>& events() {
  static std::vector<std::string> e;
  return e;
}

eng::Ref<Recorder> Statics::instance;

void Recorder::awake() {
  rec("awake");
  // With no partner the field keeps its -1, so an empty reference can be told from a partner's
  // value.
  if (Recorder* p = partner.get()) partner_value_at_awake = p->value;
}

void Recorder::update() {
  // Logged once per object, so the event list does not depend on how many frames a test runs.
  if (!updated_) rec("update");
  updated_ = true;
}

void Recorder::reflect(eng::Reflector<Recorder>& r) {
  r.field<&Recorder::value>("value").field<&Recorder::note>("note").field<&Recorder::other>("other")
   .field<&Recorder::partner>("partner").field<&Recorder::picture>("picture").field<&Recorder::list>("list")
   .field<&Recorder::on_click>("onClick")
   .op<&Recorder::bump>("bump").op<&Recorder::add>("add").op<&Recorder::point>("point");
}

void register_test_classes() {
  eng::register_scene_classes();
  eng::Registry& r = eng::Registry::global();
  r.add<Recorder>();
  r.add<Marker>();
  r.add<Spawner>();
  r.add<Shape>();
  r.add_asset<Picture>();
}

TempDir::TempDir() {
  static std::atomic<int> n{0};
  std::random_device rd;
  // The random number keeps processes apart, the counter keeps folders of one process apart.
  path_ = std::filesystem::temp_directory_path() /
          ("scene_test_" + std::to_string(rd()) + "_" + std::to_string(n++));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload is used so that a failed removal does not throw out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::write(const std::string& name, const std::string& text) const {
  std::filesystem::path p = path_ / name;
  // A name may hold folders: "levels/one.scene.json" creates "levels" first.
  std::filesystem::create_directories(p.parent_path());
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // path is returned.
  std::ofstream(p) << text;
  return p;
}

std::string scene_text(const std::string& objects, const std::string& assets) {
  return "{\"assets\": " + assets + ", \"objects\": " + objects + "}";
}

}  // namespace st
