// Copies of one template made once and used again, for what a level puts out
// over and over (a sweep's dust, footprints): `take` switches on a copy that
// is not in use, placed where it is asked, and makes a new one only while
// every copy is in use; `put_back` switches it off again, at once or after a
// delay (scheduled on the owning behaviour, so it allocates nothing once the
// pool is warm). A copy comes back as it was made: at the root, the
// template's scale, its behaviours enabled again (on_enable runs anew).
#pragma once

#include "engine/core/world.hpp"
#include "engine/scene/assets.hpp"

#include <memory>
#include <vector>

namespace eng {

class TemplatePool {
 public:
  TemplatePool() = default;
  TemplatePool(const TemplatePool&) = delete;
  TemplatePool& operator=(const TemplatePool&) = delete;

  // Makes copies (switched off) until the pool holds `count`.
  void reserve(World& world, const Template& original, std::size_t count);
  // A copy at `position` and `rotation`, switched on; null when the template
  // makes nothing.
  GameObject* take(World& world, const Template& original, const Vec3& position, const Quat& rotation);
  // Switches `copy` off after `delay` seconds of scaled time (0: now); the
  // delay runs on `owner`, so it ends with the owner. Put a copy back once
  // per take.
  void put_back(Behaviour& owner, GameObject& copy, float delay = 0.0f);

  // Copies made so far (in use or not; those destroyed since not counted).
  std::size_t size() const;

 private:
  struct Slot {
    Ref<GameObject> copy;
    Vec3 scale{1.0f};  // the root's local scale as made
  };
  Slot* make(World& world, const Template& original, const Vec3* position, const Quat* rotation);
  static void put_away(Behaviour&, const void* slot);
  std::vector<std::unique_ptr<Slot>> slots_;  // stable addresses: a delayed put back names its slot
};

}  // namespace eng
