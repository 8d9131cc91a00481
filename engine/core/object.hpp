// Game objects and their transforms.
#pragma once

#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class World;
class GameObject;
class Component;
struct Scene;

// Interned tag. Comparing two tags is an integer compare; resolve the name once.
class Tag {
 public:
  Tag() = default;  // "Untagged"
  explicit Tag(std::string_view name);
  const std::string& name() const;
  std::uint16_t id() const { return id_; }
  bool operator==(const Tag&) const = default;
  // The tag with this name, if any object or behaviour has ever used it.
  static bool exists(std::string_view name);

 private:
  std::uint16_t id_ = 0;
};

enum class Space { Self, World };

class Transform final : public Object {
 public:
  GameObject& game_object() const { return *owner_; }

  // Hierarchy.
  Transform* parent() const { return parent_; }
  // Re-parents; keeps the world placement unless `world_position_stays` is false.
  void set_parent(Transform* parent, bool world_position_stays = true);
  std::size_t child_count() const { return children_.size(); }
  Transform* child(std::size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
  const std::vector<Transform*>& children() const { return children_; }
  int sibling_index() const;
  void set_sibling_index(int index);
  void set_as_first_sibling() { set_sibling_index(0); }
  void set_as_last_sibling() { set_sibling_index(static_cast<int>(parent_ ? parent_->children_.size() : 0)); }
  Transform* find(std::string_view path) const;  // "a/b/c" below this transform
  bool is_child_of(const Transform& other) const;
  Transform& root();

  // Local placement.
  const Vec3& local_position() const { return local_position_; }
  const Quat& local_rotation() const { return local_rotation_; }
  const Vec3& local_scale() const { return local_scale_; }
  void set_local_position(const Vec3& p);
  void set_local_rotation(const Quat& q);
  void set_local_scale(const Vec3& s);
  Vec3 local_euler_angles() const { return math::euler_angles(local_rotation_); }
  void set_local_euler_angles(const Vec3& e) { set_local_rotation(math::euler(e)); }

  // World placement.
  Vec3 position() const;
  Quat rotation() const;
  Vec3 lossy_scale() const;
  void set_position(const Vec3& p);
  void set_rotation(const Quat& q);
  Vec3 euler_angles() const { return math::euler_angles(rotation()); }
  void set_euler_angles(const Vec3& e) { set_rotation(math::euler(e)); }
  void set_position_and_rotation(const Vec3& p, const Quat& q);
  const Mat4& local_to_world() const;
  Mat4 world_to_local() const;

  Vec3 forward() const { return rotation() * math::kForward; }
  Vec3 right() const { return rotation() * math::kRight; }
  Vec3 up() const { return rotation() * math::kUp; }
  void set_forward(const Vec3& f) { set_rotation(math::look_rotation(f)); }

  void translate(const Vec3& delta, Space space = Space::Self);
  void rotate(const Vec3& euler_degrees, Space space = Space::Self);
  void rotate(const Vec3& axis, float degrees, Space space = Space::Self);
  void rotate_around(const Vec3& point, const Vec3& axis, float degrees);
  void look_at(const Vec3& world_point, const Vec3& world_up = math::kUp);
  void look_at(const Transform& target, const Vec3& world_up = math::kUp) { look_at(target.position(), world_up); }

  Vec3 transform_point(const Vec3& p) const;
  Vec3 inverse_transform_point(const Vec3& p) const;
  Vec3 transform_direction(const Vec3& d) const { return rotation() * d; }
  Vec3 inverse_transform_direction(const Vec3& d) const { return glm::inverse(rotation()) * d; }
  Vec3 transform_vector(const Vec3& v) const;
  Vec3 inverse_transform_vector(const Vec3& v) const;

  // Bumped on every change of this transform or an ancestor (physics syncs on it).
  std::uint32_t version() const { return version_; }

  // A watched transform (the physics watches those with colliders) is put on
  // its world's moved list when it or an ancestor changes, once until the
  // list is taken (World::take_moved_transforms), so the watcher visits only
  // what moved. The watch number is the watcher's own index for it.
  static constexpr std::uint32_t kUnwatched = 0xffffffffu;
  void set_watch(std::uint32_t number);
  std::uint32_t watch() const { return watch_; }

 private:
  friend class GameObject;
  friend class World;
  explicit Transform(GameObject* owner) : owner_(owner) {}
  void mark_dirty();
  void update_world() const;
  void detach_from_parent();

  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 local_position_{0};
  Quat local_rotation_{1, 0, 0, 0};
  Vec3 local_scale_{1};
  mutable Mat4 world_{1};
  mutable Quat world_rotation_{1, 0, 0, 0};
  mutable bool dirty_ = false;
  std::uint32_t version_ = 0;
  std::uint32_t watch_ = kUnwatched;
  std::uint32_t moved_index_ = kUnwatched;  // on the world's moved list there
};

class GameObject final : public Object {
  // Read by every delivery and every finding: beside the handle, in the
  // object's first cache line.
  bool active_self_ = true;
  bool active_in_hierarchy_ = false;
  bool destroying_ = false;
  bool awoken_ = false;

 public:
  World& world() const { return *world_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  std::string name;
  int layer = 0;
  // Stable id from the scene file (0 for objects made at run time).
  std::uint64_t file_id = 0;

  const Tag& tag() const { return tag_; }
  void set_tag(std::string_view t) { set_tag(Tag(t)); }
  void set_tag(Tag t);
  bool compare_tag(std::string_view t) const;
  bool compare_tag(const Tag& t) const { return tag_ == t; }

  bool active_self() const { return active_self_; }
  bool active_in_hierarchy() const { return active_in_hierarchy_; }
  void set_active(bool active);

  // Marked for destruction at the end of the frame.
  bool destroying() const { return destroying_; }
  Scene* scene() const { return scene_; }
  // "Root/Child/Name"
  std::string path() const;

  // Components.
  const std::vector<Component*>& components() const { return components_; }
  template <typename T> T* get_component() const;
  template <typename T> T* get_component_in_children(bool include_inactive = false) const;
  template <typename T> T* get_component_in_parent() const;
  template <typename T> void get_components(std::vector<T*>& out) const;
  template <typename T> void get_components_in_children(std::vector<T*>& out, bool include_inactive = false) const;
  template <typename T, typename... Args> T* add_component(Args&&... args);

 private:
  friend class World;
  friend class Transform;
  GameObject(World* world, std::string name);
  ~GameObject();

  World* world_;
  Transform transform_{this};
  Tag tag_;
  Scene* scene_ = nullptr;
  std::uint32_t world_index_ = 0;  // position in World::objects_
  std::uint32_t tag_index_ = 0;    // position in the world's list of objects with its tag (tagged ones only)
  std::vector<Component*> components_;
};

}  // namespace eng
