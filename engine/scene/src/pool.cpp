/*
 * Keeps copies of a template alive so that they can be handed out again. A take prefers a copy
 * that is switched off and instantiates a new one only when there is none; putting a copy back
 * switches it off, at once or through a delayed call. Each slot remembers the local pose its copy
 * was made with, which reuse restores before the copy goes out again.
 */
#include "engine/scene/pool.hpp"

#include "engine/scene/instantiate.hpp"

namespace eng {

TemplatePool::Slot* TemplatePool::make(World& world, const Template& original, const Vec3* position,
                                       const Quat* rotation) {
  GameObject* copy = position ? instantiate(world, original, *position, *rotation) : instantiate(world, original);
  if (!copy) return nullptr;
  Slot* slot = nullptr;
  // Runs to the end, so the last empty slot wins. Slots are held by pointer and keep their address
  // while the vector grows, which the delayed call in put_back relies on.
  for (auto& s : slots_)
    if (!s->copy) slot = s.get();  // one whose copy was destroyed
  if (!slot) slot = slots_.emplace_back(std::make_unique<Slot>()).get();
  const Transform& t = copy->transform();
  slot->copy = copy;
  slot->position = t.local_position();
  slot->rotation = t.local_rotation();
  slot->scale = t.local_scale();
  return slot;
}

// The copy comes back still switched off; both takes activate it themselves.
TemplatePool::Slot* TemplatePool::reuse(World& world) {
  for (auto& s : slots_) {
    GameObject* copy = s->copy.get();
    if (!copy || copy->active_self() || copy->destroying()) continue;
    Transform& t = copy->transform();
    // Detached first, so that the recorded local pose is not read relative to a leftover parent.
    if (t.parent()) t.set_parent(nullptr, false);
    t.set_local_position(s->position);
    t.set_local_rotation(s->rotation);
    t.set_local_scale(s->scale);
    world.start_again(*copy);
    return s.get();
  }
  return nullptr;
}

// The count includes copies in use: with 3 alive and a count of 5, two are made.
void TemplatePool::reserve(World& world, const Template& original, std::size_t count) {
  while (size() < count) {
    Slot* slot = make(world, original, nullptr, nullptr);
    // Without this return a failing template would loop forever, as size() would not grow.
    if (!slot) return;
    slot->copy->set_active(false);
  }
}

GameObject* TemplatePool::take(World& world, const Template& original, const Vec3& position, const Quat& rotation) {
  if (Slot* s = reuse(world)) {
    GameObject* copy = s->copy.get();
    // Placed before it is activated, so that enable callbacks see the final pose.
    copy->transform().set_position_and_rotation(position, rotation);
    copy->set_active(true);
    return copy;
  }
  Slot* slot = make(world, original, &position, &rotation);
  return slot ? slot->copy.get() : nullptr;
}

GameObject* TemplatePool::take(World& world, const Template& original) {
  if (Slot* s = reuse(world)) {
    GameObject* copy = s->copy.get();
    copy->set_active(true);
    return copy;
  }
  Slot* slot = make(world, original, nullptr, nullptr);
  return slot ? slot->copy.get() : nullptr;
}

namespace {
// Off, and out of wherever it was put (as a destroyed copy would be).
void switch_off(GameObject& copy) {
  copy.set_active(false);
  if (copy.transform().parent()) copy.transform().set_parent(nullptr);
}
}  // namespace

// Runs after the delay, when the copy may already be destroyed; the slot then yields null and
// nothing happens.
void TemplatePool::put_away(Behaviour&, const void* slot) {
  if (GameObject* copy = static_cast<const Slot*>(slot)->copy.get()) switch_off(*copy);
}

// False means that no slot holds this copy, and it is left untouched.
bool TemplatePool::put_back(Behaviour& owner, GameObject& copy, float delay) {
  for (auto& s : slots_) {
    if (s->copy.get() != &copy) continue;
    if (delay > 0.0f) owner.invoke(&TemplatePool::put_away, s.get(), delay);
    else switch_off(copy);
    return true;
  }
  return false;
}

std::size_t TemplatePool::size() const {
  std::size_t n = 0;
  for (const auto& s : slots_) n += s->copy ? 1 : 0;
  return n;
}

}  // namespace eng
