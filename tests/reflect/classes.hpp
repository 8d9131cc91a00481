// Small classes for the registry tests: every kind of designer field and
// operation, a derived class, message receivers and a test asset.
#pragma once

#include "engine/reflect/reflect.hpp"

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace rt {

enum class Mood { Calm = 0, Angry = 3, Sleepy = 7 };
inline std::array<std::pair<const char*, Mood>, 3> describe_enum(Mood) {
  return {{{"Calm", Mood::Calm}, {"Angry", Mood::Angry}, {"Sleepy", Mood::Sleepy}}};
}

class Sticker : public eng::Asset {
 public:
  int size = 1;
  eng::Ref<Sticker> next;
  static void reflect(eng::RecordReflector<Sticker>& r) { r.field<&Sticker::size>("size").field<&Sticker::next>("next"); }
};

struct Stop {
  std::string label;
  float wait = 1.0f;
  Mood mood = Mood::Calm;
  eng::Ref<eng::GameObject> marker;
  std::vector<int> codes;
  static void reflect(eng::RecordReflector<Stop>& r) {
    r.field<&Stop::label>("label").field<&Stop::wait>("wait").field<&Stop::mood>("mood")
     .field<&Stop::marker>("marker").field<&Stop::codes>("codes");
  }
};

// Operations of every argument kind; counts what it was called with.
class Target : public eng::Behaviour {
 public:
  int hits = 0;
  int total = 0;
  float scale = 1.0f;
  std::string said;
  bool flag = false;
  eng::GameObject* taken = nullptr;
  Mood mood = Mood::Calm;

  void hit() { ++hits; }
  void add(int n) { total += n; }
  void set_scale(float s) { scale = s; }
  void say(std::string s) { said = std::move(s); }
  void set_flag(bool b) { flag = b; }
  void take(eng::GameObject* o) { taken = o; }
  void set_mood(Mood m) { mood = m; }
  // Needs `needed` set.
  eng::Ref<eng::GameObject> needed;
  void use() { needed->name += "+"; }
  static void reflect(eng::Reflector<Target>& r);
};

class Derived : public Target {
 public:
  using reflect_base = Target;
  int extra = 5;
  void boost() { hits += 10; }
  static void reflect(eng::Reflector<Derived>& r);
};

// Has "ping" (no argument) and "tell" (int); Deaf has neither.
class Hearer : public eng::Behaviour {
 public:
  int pings = 0;
  int told = 0;
  void ping() { ++pings; }
  void tell(int n) { told += n; }
  static void reflect(eng::Reflector<Hearer>& r);
};
class Deaf : public eng::Behaviour {
 public:
  int pings = 0;
  static void reflect(eng::Reflector<Deaf>&) {}
};

// Stands in for an engine component whose operation is written as a function
// (an animator's trigger): bound from scene data like any other.
class FakeAnimator : public eng::Behaviour {
 public:
  std::vector<std::string> triggers;
  static void reflect(eng::Reflector<FakeAnimator>& r);
};

// Every kind of designer field.
class Everything : public eng::Behaviour {
 public:
  bool b = true;
  int i = 7;
  float f = 0.5f;
  std::string s = "hello";
  Mood mood = Mood::Angry;
  eng::Vec2 v2{1, 2};
  eng::Vec3 v3{1, 2, 3};
  eng::Quat q{1, 0, 0, 0};
  eng::Color c{1, 0, 0, 1};
  eng::Ref<eng::GameObject> obj;
  eng::Ref<eng::Transform> xform;
  eng::Ref<Target> target;
  eng::Ref<Sticker> sticker;
  std::vector<float> floats{1.5f};
  std::vector<bool> bools;
  std::vector<Mood> moods;
  std::vector<eng::Ref<eng::GameObject>> objs;
  std::vector<Stop> stops;
  Stop stop;
  eng::CallList on_click;

  // Dereferences the marker of stop `index` (a missing-reference report names the field).
  int use_marker = -1;
  void update() override;
  static void reflect(eng::Reflector<Everything>& r);
};

void register_test_classes();

inline eng::OpArg int_arg(int i) {
  eng::OpArg a;
  a.kind = eng::ArgKind::Int;
  a.i = i;
  return a;
}
inline eng::OpArg bool_arg(bool b) {
  eng::OpArg a;
  a.kind = eng::ArgKind::Bool;
  a.b = b;
  return a;
}

}  // namespace rt
