// Shared test fixture: a world with a fixed frame duration, a captured log and
// an in-memory preference store.
#pragma once

#include "engine/core/world.hpp"
#include "engine/prefs/prefs.hpp"

#include <gtest/gtest.h>

#include <string>

namespace test {

class WorldFixture : public ::testing::Test {
 protected:
  WorldFixture() : sink_(log) {}

  // A new active object, optionally under a parent.
  eng::GameObject* make(const std::string& name = "obj", eng::GameObject* parent = nullptr) {
    return world.create_object(name, parent ? &parent->transform() : nullptr);
  }
  template <typename T>
  T* make_with(const std::string& name = "obj") {
    return make(name)->add_component<T>();
  }
  void frames(int n) { world.step_frames(n); }
  void seconds(float s) { world.step_seconds(s); }

  eng::CaptureSink log;
  eng::ScopedPrefs prefs;  // an empty in-memory store for each test

 private:
  eng::ScopedLogSink sink_;

 protected:
  eng::World world;
};

}  // namespace test
