// Copies of one template made once and used again, for what a level puts out
// over and over (a sweep's dust, footprints): `take` switches on a copy that
// is not in use, placed where it is asked, and makes a new one only while
// every copy is in use; `put_back` switches it off again, at once or after a
// delay (scheduled on the owning behaviour, so it allocates nothing once the
// pool is warm). A copy comes back as it was made: at the root, at the
// template's placement (or the asked one), its behaviours enabled and
// started again (on_enable and start run anew, awake does not).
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
  // A copy where the template's root says (a pool taken from this way only:
  // a copy comes back where it was first made).
  GameObject* take(World& world, const Template& original);
  // Switches `copy` off and takes it out to the root after `delay` seconds
  // of scaled time (0: now); the
  // delay runs on `owner`, so it ends with the owner. Put a copy back once
  // per take. False (and nothing done) when `copy` is not one of this pool's.
  bool put_back(Behaviour& owner, GameObject& copy, float delay = 0.0f);

  // Copies made so far (in use or not; those destroyed since not counted).
  std::size_t size() const;

 private:
  struct Slot {
    Ref<GameObject> copy;
    // The root's placement when it was made (the template's, or the first asked one).
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 scale{1.0f};
  };
  Slot* make(World& world, const Template& original, const Vec3* position, const Quat* rotation);
  // A copy not in use, switched on again with its placement as made; null when all are out.
  Slot* reuse(World& world);
  static void put_away(Behaviour&, const void* slot);
  std::vector<std::unique_ptr<Slot>> slots_;  // stable addresses: a delayed put back names its slot
};

}  // namespace eng
