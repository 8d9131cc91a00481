// People standing together look apart: in every level and station file, two
// jointed figures within a few metres of each other differ in their figure,
// skin, hair or top. The player's own figures (in the outfit materials) are
// left out; a person kept twice for two moments (one copy switched off, the
// other on, the level swapping them) is one person.
#include "engine/reflect/reflect.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr float kTogether = 6.0f;  // metres

// One person in two moments the level switches on in turn.
const std::vector<std::pair<std::string, std::string>> kSamePerson = {
    {"Passenger", "PassengerBoarding"},  // at the passport desk, then at the gate
};

bool same_person(const std::string& a, const std::string& b) {
  for (const auto& [x, y] : kSamePerson)
    if ((a == x && b == y) || (a == y && b == x)) return true;
  return false;
}

struct Person {
  std::string name, look;
  bool on = true;  // its own switch
  float x = 0, y = 0, z = 0;
};

std::vector<fs::path> people_files() {
  std::vector<fs::path> files;
  for (const char* dir : {"scenes/levels", "scenes/freeplay"})
    for (const auto& e : fs::directory_iterator(fs::path(MISSION_SOURCE_DIR) / dir))
      if (e.path().string().ends_with(".scene.json")) files.push_back(e.path());
  files.push_back(fs::path(MISSION_SOURCE_DIR) / "scenes" / "select_map.scene.json");
  return files;
}

std::vector<Person> people_in(const eng::Json& scene) {
  std::map<long, const eng::Json*> by_id;
  for (const eng::Json& o : scene.at("objects")) by_id[o.at("id").get<long>()] = &o;
  auto parent_of = [&](const eng::Json& o) -> const eng::Json* {
    if (!o.contains("parent") || !o.at("parent").is_number()) return nullptr;
    const auto it = by_id.find(o.at("parent").get<long>());
    return it == by_id.end() ? nullptr : it->second;
  };
  std::vector<Person> people;
  for (const eng::Json& o : scene.at("objects")) {
    if (!o.contains("components")) continue;
    const eng::Json* rig = nullptr;
    for (const eng::Json& c : o.at("components"))
      if (c.at("type") == "Rig") rig = &c;
    if (!rig) continue;
    const eng::Json f = rig->value("fields", eng::Json::object());
    if (f.value("skin", "") == "SkinMaterial") continue;  // the player's figure
    if (!f.contains("skin")) continue;  // no person: flames, the airport's dressing
    Person p;
    p.name = o.at("name").get<std::string>();
    p.look = f.value("model", "") + " " + f.value("skin", "") + " " + f.value("hair", "") + " " + f.value("top", "");
    p.on = o.value("active", true);
    for (const eng::Json* at = &o; at; at = parent_of(*at)) {
      const eng::Json pos = at->value("position", eng::Json::array({0, 0, 0}));
      p.x += pos[0].get<float>();
      p.y += pos[1].get<float>();
      p.z += pos[2].get<float>();
    }
    people.push_back(p);
  }
  return people;
}

TEST(PeopleLooks, PeopleStandingTogetherLookApart) {
  int compared = 0;
  for (const fs::path& file : people_files()) {
    SCOPED_TRACE(file.filename().string());
    std::ifstream in(file);
    const std::vector<Person> people = people_in(eng::Json::parse(in));
    for (std::size_t i = 0; i < people.size(); ++i)
      for (std::size_t j = i + 1; j < people.size(); ++j) {
        const Person &a = people[i], &b = people[j];
        const float d = std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
        if (d > kTogether || a.on != b.on || same_person(a.name, b.name)) continue;
        ++compared;
        EXPECT_NE(a.look, b.look) << a.name << " and " << b.name << ", " << d << " m apart, look the same";
      }
  }
  EXPECT_GT(compared, 10) << "the levels have people side by side";
}

}  // namespace
