/*
 * Implements tags, the transform hierarchy and the plain parts of game objects. Tag names are
 * interned in one shared table. A transform stores local values and computes its world matrix
 * lazily: a setter marks it and its descendants dirty, and the next world read recomputes it from
 * the parent down. Changes that concern more than the object itself, such as a new parent, tag or
 * active state, are passed to the world.
 */
#include "engine/core/object.hpp"

#include "engine/core/component.hpp"
#include "engine/core/world.hpp"

#include <algorithm>
#include <unordered_map>

namespace eng {

// --- Tags ---------------------------------------------------------------------

namespace {
// An id is the index of its name in names, and ids maps the name back; entries are not removed, so
// ids stay valid.
struct TagTable {
  std::vector<std::string> names{"Untagged"};
  std::unordered_map<std::string, std::uint16_t> ids{{"Untagged", 0}};
};
TagTable& tags() {
  static TagTable t;
  return t;
}
}  // namespace

Tag::Tag(std::string_view name) {
  auto& t = tags();
  std::string key(name);
  auto it = t.ids.find(key);
  if (it != t.ids.end()) {
    id_ = it->second;
    return;
  }
  // A new name gets the next index, so equal names share one id.
  id_ = static_cast<std::uint16_t>(t.names.size());
  t.names.push_back(key);
  t.ids.emplace(std::move(key), id_);
}

// The reference may dangle once a new tag is created, because names can reallocate.
const std::string& Tag::name() const { return tags().names[id_]; }

bool Tag::exists(std::string_view name) { return tags().ids.count(std::string(name)) > 0; }

// --- Transform -----------------------------------------------------------------

void Transform::mark_dirty() {
  // Counted and reported before the early return, so that a second move is noticed even if no one
  // has read the matrix since the first.
  ++version_;
  // Noted only while it has no place in the moved list, so several moves in a row give one entry.
  if (watch_ != kUnwatched && moved_index_ == kUnwatched) owner_->world().note_moved(*this);
  // Descendants of a dirty transform are already dirty, because update_world cleans a parent
  // before its child. The walk can therefore stop here.
  if (dirty_) return;
  dirty_ = true;
  for (Transform* c : children_) c->mark_dirty();
}

void Transform::set_watch(std::uint32_t number) {
  watch_ = number;
  // Drops a move still waiting to be reported, as nobody watches this transform any more.
  if (number == kUnwatched && moved_index_ != kUnwatched) owner_->world().forget_moved(*this);
}

void Transform::update_world() const {
  if (!dirty_) return;
  // Applied to a point from right to left: scale, then rotation, then translation.
  Mat4 local = glm::translate(Mat4(1), local_position_) * glm::mat4_cast(local_rotation_) *
               glm::scale(Mat4(1), local_scale_);
  if (parent_) {
    parent_->update_world();
    world_ = parent_->world_ * local;
    // Rotation is kept apart from the matrix, which also carries scale; normalizing stops rounding
    // errors from building up down the hierarchy.
    world_rotation_ = glm::normalize(parent_->world_rotation_ * local_rotation_);
  } else {
    world_ = local;
    world_rotation_ = local_rotation_;
  }
  dirty_ = false;
}

const Mat4& Transform::local_to_world() const {
  update_world();
  return world_;
}

Mat4 Transform::world_to_local() const { return glm::inverse(local_to_world()); }

void Transform::set_local_position(const Vec3& p) {
  local_position_ = p;
  mark_dirty();
}
void Transform::set_local_rotation(const Quat& q) {
  local_rotation_ = glm::normalize(q);
  mark_dirty();
}
void Transform::set_local_scale(const Vec3& s) {
  local_scale_ = s;
  mark_dirty();
}

Vec3 Transform::position() const { return Vec3(local_to_world()[3]); }

Quat Transform::rotation() const {
  update_world();
  return world_rotation_;
}

// Multiplies the scales axis by axis and ignores rotation, so it is only approximate for a rotated
// child of an unevenly scaled parent.
Vec3 Transform::lossy_scale() const {
  Vec3 s = local_scale_;
  for (const Transform* p = parent_; p; p = p->parent_) s *= p->local_scale_;
  return s;
}

void Transform::set_position(const Vec3& p) {
  if (parent_) {
    // Brings the world point into the parent's space, which needs a parent matrix that can be
    // inverted.
    local_position_ = Vec3(glm::inverse(parent_->local_to_world()) * Vec4(p, 1.0f));
  } else {
    local_position_ = p;
  }
  mark_dirty();
}

void Transform::set_rotation(const Quat& q) {
  // World rotation is parent * local, so local is the inverse of the parent's rotation times q.
  local_rotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : glm::normalize(q);
  mark_dirty();
}

void Transform::set_position_and_rotation(const Vec3& p, const Quat& q) {
  set_position(p);
  set_rotation(q);
}

void Transform::translate(const Vec3& delta, Space space) {
  // In Self space the delta is rotated but not scaled, so its length stays in world units.
  set_position(position() + (space == Space::Self ? rotation() * delta : delta));
}

void Transform::rotate(const Vec3& euler_degrees, Space space) {
  Quat q = math::euler(euler_degrees);
  if (space == Space::Self) {
    // Multiplying on the right turns about the object's own axes; on the left, as below, about the
    // world's.
    set_local_rotation(local_rotation_ * q);
  } else {
    set_rotation(q * rotation());
  }
}

void Transform::rotate(const Vec3& axis, float degrees, Space space) {
  Quat q = math::angle_axis(degrees, axis);
  if (space == Space::Self) {
    set_local_rotation(local_rotation_ * q);
  } else {
    set_rotation(q * rotation());
  }
}

void Transform::rotate_around(const Vec3& point, const Vec3& axis, float degrees) {
  Quat q = math::angle_axis(degrees, axis);
  Vec3 p = position();
  // Rotates the offset from the point: 90 degrees about up takes (1, 0, 0) around the origin to
  // (0, 0, -1).
  set_position(point + q * (p - point));
  set_rotation(q * rotation());
}

void Transform::look_at(const Vec3& world_point, const Vec3& world_up) {
  Vec3 dir = world_point - position();
  if (glm::length(dir) < math::kEpsilon) return;
  set_rotation(math::look_rotation(dir, world_up));
}

// A w of 1 applies the translation; the vector versions below use 0, so only rotation and scale
// affect them.
Vec3 Transform::transform_point(const Vec3& p) const { return Vec3(local_to_world() * Vec4(p, 1.0f)); }
Vec3 Transform::inverse_transform_point(const Vec3& p) const { return Vec3(world_to_local() * Vec4(p, 1.0f)); }
Vec3 Transform::transform_vector(const Vec3& v) const { return Vec3(local_to_world() * Vec4(v, 0.0f)); }
Vec3 Transform::inverse_transform_vector(const Vec3& v) const { return Vec3(world_to_local() * Vec4(v, 0.0f)); }

// Only unlinks: the local values stay as they are and nothing is marked dirty.
void Transform::detach_from_parent() {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::find(sib.begin(), sib.end(), this));
  parent_ = nullptr;
}

void Transform::set_parent(Transform* parent, bool world_position_stays) {
  owner_->world().set_parent(*this, parent, world_position_stays);
}

int Transform::sibling_index() const {
  if (!parent_) return 0;
  auto& sib = parent_->children_;
  return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::set_sibling_index(int index) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::find(sib.begin(), sib.end(), this));
  // Clamped after the removal, so the size counts the other siblings. Moving A in A, B, C to index
  // 5 clamps to 2 and gives B, C, A.
  index = std::clamp(index, 0, static_cast<int>(sib.size()));
  sib.insert(sib.begin() + index, this);
}

// Walks one name per step through direct children and takes the first match without going back: of
// two children named "Arm" only the first is searched for "Arm/Hand". An empty path returns this
// transform.
Transform* Transform::find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : t->children_)
      if (c->owner_->name == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    t = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(t);
}

// The walk starts at the transform itself, so it counts as its own child.
bool Transform::is_child_of(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

// --- GameObject ----------------------------------------------------------------

GameObject::GameObject(World* world, std::string n) : name(std::move(n)), world_(world) {}
GameObject::~GameObject() = default;

// Compares the text, so an unknown name is not added to the tag table.
bool GameObject::compare_tag(std::string_view t) const { return tag_.name() == t; }

void GameObject::set_tag(Tag t) { world_->retag(*this, t); }

void GameObject::set_active(bool active) { world_->set_active(*this, active); }

std::string GameObject::path() const {
  std::string p = name;
  // Puts each ancestor's name in front, giving for example "Body/Arm/Hand".
  for (const Transform* t = transform_.parent(); t; t = t->parent()) p = t->game_object().name + "/" + p;
  return p;
}

}  // namespace eng
