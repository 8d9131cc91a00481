// Instantiating: a deep copy of an object (with its children and components)
// or of a template. The copy gets fresh file ids, and references inside it
// point into the copy; references to objects outside stay as they are. The
// copy's behaviours get awake and enable together before the call returns
// (for an active copy), and start before their first update.
#pragma once

#include "engine/scene/assets.hpp"

namespace eng {

// At a world position and rotation, optionally under a parent.
GameObject* instantiate(World& world, const Template& original, const Vec3& position, const Quat& rotation,
                        Transform* parent = nullptr);
// Where the template's root says, under `parent` (local placement) or at the root.
GameObject* instantiate(World& world, const Template& original, Transform* parent = nullptr);

GameObject* instantiate(GameObject& original, const Vec3& position, const Quat& rotation, Transform* parent = nullptr);
// Without a parent the copy takes the original's world placement; under a
// parent it keeps the original's local placement.
GameObject* instantiate(GameObject& original, Transform* parent = nullptr);

// Copies the component's object; returns the copy's matching component.
Component* instantiate_component(Component& original, const Vec3* position, const Quat* rotation, Transform* parent);
template <typename T>
T* instantiate(T& original, const Vec3& position, const Quat& rotation, Transform* parent = nullptr)
  requires std::is_base_of_v<Component, T>
{
  return static_cast<T*>(instantiate_component(original, &position, &rotation, parent));
}
template <typename T>
T* instantiate(T& original, Transform* parent = nullptr)
  requires std::is_base_of_v<Component, T>
{
  return static_cast<T*>(instantiate_component(original, nullptr, nullptr, parent));
}

// The next unused file id of the world's objects.
std::uint64_t next_file_id(const World& world);

}  // namespace eng
