// The physics service: Bullet world, collider slots, the step, pair tracking
// and event delivery.
#include "engine/physics/src/internal.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace eng {

using namespace physics_detail;

namespace physics_detail {

std::uint64_t shape_writes = 0;

bool Dispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
  if (mode == kTriggerTest) return true;
  if (!a->hasContactResponse() || !b->hasContactResponse()) return false;
  if (mode == kController) return true;
  if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) return false;
  return btCollisionDispatcher::needsCollision(a, b);
}

btPersistentManifold* Dispatcher::getNewManifold(const btCollisionObject* a, const btCollisionObject* b) {
  if (mode == kTriggerTest) return &trigger_manifold;
  return btCollisionDispatcher::getNewManifold(a, b);
}

void Dispatcher::releaseManifold(btPersistentManifold* manifold) {
  if (manifold == &trigger_manifold) return;
  btCollisionDispatcher::releaseManifold(manifold);
}

int PairCache::acquire() {
  if (!free_.empty()) {
    const int id = free_.back();
    free_.pop_back();
    return id;
  }
  partners_.emplace_back();
  trigger_refs_.emplace_back();
  return static_cast<int>(partners_.size() - 1);
}

void PairCache::release(int id) {
  partners_[static_cast<std::size_t>(id)].clear();
  trigger_refs_[static_cast<std::size_t>(id)].clear();
  free_.push_back(id);
}

std::uint32_t PairCache::find_trigger_pair(const btBroadphaseProxy* a, const btBroadphaseProxy* b) const {
  // Through the shorter of the two objects' lists (the ground meets many).
  const std::vector<std::uint32_t>& la = trigger_refs_[static_cast<std::size_t>(id_of(a))];
  const std::vector<std::uint32_t>& lb = trigger_refs_[static_cast<std::size_t>(id_of(b))];
  const std::vector<std::uint32_t>& list = la.size() <= lb.size() ? la : lb;
  const btBroadphaseProxy* other = la.size() <= lb.size() ? b : a;
  for (std::uint32_t ref : list) {
    const TriggerPair& p = ref & kMoving ? moving_[ref & ~kMoving] : fixed_[ref];
    if (p.proxy[0] == other || p.proxy[1] == other) return ref;
  }
  return kGone;
}

void PairCache::queue_pair(std::uint32_t index) {
  TriggerPair& p = fixed_[index];
  if (p.queued != TriggerPair::kNotQueued) return;
  p.queued = static_cast<std::uint32_t>(queue_.size());
  queue_.push_back(index);
}

void PairCache::queue_pairs_of(const btCollisionObject& o) {
  const int id = o.getUserIndex2();
  if (id < 0) return;
  for (std::uint32_t ref : trigger_refs_[static_cast<std::size_t>(id)]) {
    if (ref & kMoving) continue;
    fixed_[ref].tested = 0;  // tested again whatever the epochs say
    queue_pair(ref);
  }
}

btBroadphasePair* PairCache::addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) {
  if (has_trigger(a, b) && id_of(a) >= 0 && id_of(b) >= 0) {
    if (!needsBroadphaseCollision(a, b) || find_trigger_pair(a, b) != kGone) return nullptr;
    auto fixed = [](const btBroadphaseProxy* p) {
      return static_cast<const btCollisionObject*>(p->m_clientObject)->getWorldArrayIndex() < 0;
    };
    std::uint32_t ref;
    TriggerPair pair;
    pair.proxy[0] = a;
    pair.proxy[1] = b;
    if (fixed(a) && fixed(b)) {
      ref = static_cast<std::uint32_t>(fixed_.size());
      fixed_.push_back(pair);
      queue_pair(ref);  // its first test
    } else {
      ref = static_cast<std::uint32_t>(moving_.size()) | kMoving;
      moving_.push_back(pair);
    }
    trigger_refs_[static_cast<std::size_t>(id_of(a))].push_back(ref);
    trigger_refs_[static_cast<std::size_t>(id_of(b))].push_back(ref);
    return nullptr;
  }
  const int before = getNumOverlappingPairs();
  btBroadphasePair* pair = btHashedOverlappingPairCache::addOverlappingPair(a, b);
  if (pair && getNumOverlappingPairs() != before) {
    if (const int ia = id_of(a); ia >= 0) partners_[static_cast<std::size_t>(ia)].push_back(b);
    if (const int ib = id_of(b); ib >= 0) partners_[static_cast<std::size_t>(ib)].push_back(a);
  }
  return pair;
}

void PairCache::remove_trigger_pair(std::uint32_t ref, btDispatcher* dispatcher) {
  const bool moving = (ref & kMoving) != 0;
  std::vector<TriggerPair>& list = moving ? moving_ : fixed_;
  const std::uint32_t index = ref & ~kMoving;
  TriggerPair& p = list[index];
  if (p.touched) touching_removed_ = true;
  if (p.algorithm) {
    p.algorithm->~btCollisionAlgorithm();
    dispatcher->freeCollisionAlgorithm(p.algorithm);
  }
  if (p.queued != TriggerPair::kNotQueued) queue_[p.queued] = kGone;
  auto replace = [&](const btBroadphaseProxy* of, std::uint32_t from, std::uint32_t to) {
    std::vector<std::uint32_t>& refs = trigger_refs_[static_cast<std::size_t>(id_of(of))];
    auto it = std::find(refs.begin(), refs.end(), from);
    if (it == refs.end()) return;
    if (to == kGone) {
      *it = refs.back();
      refs.pop_back();
    } else {
      *it = to;
    }
  };
  replace(p.proxy[0], ref, kGone);
  replace(p.proxy[1], ref, kGone);
  const std::uint32_t last = static_cast<std::uint32_t>(list.size() - 1);
  if (index != last) {
    // The last pair takes its place.
    const std::uint32_t last_ref = last | (moving ? kMoving : 0u);
    p = list[last];
    replace(p.proxy[0], last_ref, ref);
    replace(p.proxy[1], last_ref, ref);
    if (p.queued != TriggerPair::kNotQueued) queue_[p.queued] = index;
  }
  list.pop_back();
}

void PairCache::forget(btBroadphaseProxy* of, btBroadphaseProxy* other) {
  const int id = id_of(of);
  if (id < 0) return;
  std::vector<btBroadphaseProxy*>& list = partners_[static_cast<std::size_t>(id)];
  auto it = std::find(list.begin(), list.end(), other);
  if (it == list.end()) return;
  *it = list.back();
  list.pop_back();
}

void* PairCache::removeOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b, btDispatcher* dispatcher) {
  if (has_trigger(a, b) && id_of(a) >= 0 && id_of(b) >= 0) {
    if (const std::uint32_t ref = find_trigger_pair(a, b); ref != kGone) remove_trigger_pair(ref, dispatcher);
    return nullptr;
  }
  forget(a, b);
  forget(b, a);
  return btHashedOverlappingPairCache::removeOverlappingPair(a, b, dispatcher);
}

void PairCache::removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
  const int id = id_of(proxy);
  if (id < 0) {
    btHashedOverlappingPairCache::removeOverlappingPairsContainingProxy(proxy, dispatcher);
    return;
  }
  std::vector<std::uint32_t>& refs = trigger_refs_[static_cast<std::size_t>(id)];
  if (bulk && !refs.empty()) {
    refs.clear();  // the sweep drops its pairs
    unswept_ = true;
  }
  while (!refs.empty()) remove_trigger_pair(refs.back(), dispatcher);
  // Its own list goes whole; each partner forgets it.
  std::vector<btBroadphaseProxy*>& own = partners_[static_cast<std::size_t>(id)];
  scratch_.assign(own.begin(), own.end());
  own.clear();
  for (btBroadphaseProxy* other : scratch_) {
    forget(other, proxy);
    btHashedOverlappingPairCache::removeOverlappingPair(proxy, other, dispatcher);
  }
}

void PairCache::cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
  const int id = id_of(proxy);
  if (id < 0) {
    btHashedOverlappingPairCache::cleanProxyFromPairs(proxy, dispatcher);
    return;
  }
  // In a bulk pass the trigger pairs are left for the sweep, which frees their algorithms.
  if (!bulk) for (std::uint32_t ref : trigger_refs_[static_cast<std::size_t>(id)]) {
    TriggerPair& p = at(ref);
    if (p.algorithm) {
      p.algorithm->~btCollisionAlgorithm();
      dispatcher->freeCollisionAlgorithm(p.algorithm);
      p.algorithm = nullptr;
    }
    p.tested = 0;
  }
  for (btBroadphaseProxy* other : partners_[static_cast<std::size_t>(id)])
    if (btBroadphasePair* pair = findPair(proxy, other)) cleanOverlappingPair(*pair, dispatcher);
}

void PairCache::sweep(btDispatcher* dispatcher, bool (*gone)(const btBroadphaseProxy*)) {
  if (!unswept_) return;
  unswept_ = false;
  auto drop = [&](TriggerPair& p) {
    if (p.touched) touching_removed_ = true;
    if (p.algorithm) {
      p.algorithm->~btCollisionAlgorithm();
      dispatcher->freeCollisionAlgorithm(p.algorithm);
    }
  };
  if (free_.size() == partners_.size()) {
    // Everything went: no list to put right, no box to look at.
    for (TriggerPair& p : fixed_) drop(p);
    for (TriggerPair& p : moving_) drop(p);
    fixed_.clear();
    moving_.clear();
    queue_.clear();
    return;
  }
  // Each list keeps its order; the lists of the objects left are made again.
  for (std::vector<std::uint32_t>& refs : trigger_refs_) refs.clear();
  for (const bool moving : {false, true}) {
    std::vector<TriggerPair>& list = moving ? moving_ : fixed_;
    const std::uint32_t tag = moving ? kMoving : 0u;
    remap_.assign(list.size(), kGone);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
      TriggerPair& p = list[i];
      if (gone(p.proxy[0]) || gone(p.proxy[1])) {
        drop(p);
        continue;
      }
      remap_[i] = static_cast<std::uint32_t>(kept);
      if (kept != i) list[kept] = p;
      const std::uint32_t ref = static_cast<std::uint32_t>(kept) | tag;
      trigger_refs_[static_cast<std::size_t>(id_of(list[kept].proxy[0]))].push_back(ref);
      trigger_refs_[static_cast<std::size_t>(id_of(list[kept].proxy[1]))].push_back(ref);
      ++kept;
    }
    list.resize(kept);
    if (!moving)
      for (std::uint32_t& index : queue_)
        if (index != kGone) index = remap_[index];
  }
}

namespace {

// Records whether two shapes overlap (within the tolerance), and which
// compound children touched.
struct TriggerProbe final : btManifoldResult {
  TriggerProbe(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b) : btManifoldResult(a, b) {}
  void addContactPoint(const btVector3&, const btVector3&, btScalar depth) override {
    if (depth > kTriggerTolerance) return;
    touched = true;
    for (int i = 0; i < count; ++i)
      if (hits[i][0] == m_index0 && hits[i][1] == m_index1) return;
    if (count < kMax) {
      hits[count][0] = m_index0;
      hits[count][1] = m_index1;
      ++count;
    }
  }
  static constexpr int kMax = 8;
  bool touched = false;
  int count = 0;
  int hits[kMax][2] = {};
};

std::uint64_t pair_key(std::uint32_t a, std::uint32_t b) {
  return a < b ? (std::uint64_t(a) << 32) | b : (std::uint64_t(b) << 32) | a;
}

Vec3 abs_scale(const Transform& t) {
  Vec3 s = t.lossy_scale();
  return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

bool near_equal(const Vec3& a, const Vec3& b) {
  return std::fabs(a.x - b.x) <= 1e-6f && std::fabs(a.y - b.y) <= 1e-6f && std::fabs(a.z - b.z) <= 1e-6f;
}

}  // namespace

// ============================================================================
// Setup

Impl::Impl(PhysicsWorld& o) : owner(o), world(o.world()) {
  broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghost_pairs);
  dynamics.setGravity(bt(owner.gravity()));
  // Static colliders and triggers have their boxes updated when they move;
  // only awake bodies are refreshed by the library each step.
  dynamics.setForceUpdateAllAabbs(false);
  recs.reserve(64);
  trigger_pairs.reserve(64);
  collision_pairs.reserve(64);
  trigger_keys.reserve(64);
  several_keys.reserve(64);
  last_several_keys.reserve(64);
  current.reserve(64);
  found_triggers.reserve(64);
  merged.reserve(64);
  events.reserve(64);
}

Impl::~Impl() {
  for (ColliderRec& r : recs) {
    if (!r.live) continue;
    if (r.own) {
      remove_own_object(*r.own);
      r.own.reset();
    }
    if (HandleTable::get(r.handle) == r.collider) {
      r.collider->slot_ = kNoSlot;
      r.collider->physics_ = nullptr;
      r.object->transform().set_watch(Transform::kUnwatched);
    }
  }
  for (auto& b : bodies) {
    if (b->in_world) dynamics.removeRigidBody(b->body.get());
    if (HandleTable::get(b->rb->handle()) == b->rb) b->rb->rec_ = nullptr;
  }
  bodies.clear();
}

// ============================================================================
// Colliders

std::uint32_t Impl::slot_of(const btCollisionObject* o, int child) const {
  int idx = o->getUserIndex();
  if (idx >= 0) return static_cast<std::uint32_t>(idx);
  auto* b = static_cast<const BodyRec*>(o->getUserPointer());
  if (!b || b->children.empty()) return kNoSlot;
  if (child >= 0 && static_cast<std::size_t>(child) < b->children.size()) return b->children[child];
  return b->children.front();
}

std::uint32_t Impl::moved_of(const btCollisionObject* o) const {
  int idx = o->getUserIndex();
  if (idx >= 0) return recs[idx].moved;
  return static_cast<const BodyRec*>(o->getUserPointer())->moved;
}

Kind Impl::kind_of(const btCollisionObject* o) const {
  int idx = o->getUserIndex();
  if (idx >= 0) return recs[idx].kind;
  return static_cast<const BodyRec*>(o->getUserPointer())->kinematic ? Kind::Kinematic : Kind::Dynamic;
}

BodyRec* Impl::body_for(const GameObject& object, bool own_object_only) const {
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    auto* rb = t->game_object().get_component<Rigidbody>();
    if (rb && rb->rec_) return rb->rec_;
    if (own_object_only) break;
  }
  return nullptr;
}

void Impl::ensure_shape(Collider& c, const Vec3& scale) {
  c.shape_.reset();
  c.shape_ = c.build_shape(scale);
  c.shape_key(c.key_);
  c.built_scale_ = scale;
  c.built_center_ = c.center;
}

bool Impl::shape_changed(const Collider& c, const Vec3& scale) const {
  if (!c.shape_) return true;
  float key[8] = {};
  c.shape_key(key);
  for (int i = 0; i < 8; ++i)
    if (key[i] != c.key_[i]) return true;
  return !near_equal(scale, c.built_scale_) || c.center.get() != c.built_center_;
}

void Impl::unride(std::uint32_t slot) {
  ColliderRec& r = recs[slot];
  if (!r.rider_of) return;
  std::vector<std::uint32_t>& riders = r.rider_of->riders;
  auto it = std::find(riders.begin(), riders.end(), slot);
  if (it != riders.end()) {
    *it = riders.back();
    riders.pop_back();
  }
  r.rider_of = nullptr;
}

void Impl::refresh_attachment(std::uint32_t slot) {
  ++attach_epoch;  // pairs read their targets again
  unride(slot);
  ColliderRec& r = recs[slot];
  if (r.compound) {
    r.attached = r.compound;
    r.body_object = nullptr;
    return;
  }
  r.attached = body_for(*r.object, false);
  r.body_object = r.attached && r.attached->object != r.object ? r.attached->object : nullptr;
  if (r.attached) {
    r.attached->riders.push_back(slot);
    r.rider_of = r.attached;
  }
}

void Impl::watch(std::uint32_t slot) {
  Transform& t = recs[slot].object->transform();
  std::uint32_t w = t.watch();
  if (w == Transform::kUnwatched) {
    if (!free_watches.empty()) {
      w = free_watches.back();
      free_watches.pop_back();
    } else {
      w = static_cast<std::uint32_t>(watches.size());
      watches.emplace_back();
    }
    watches[w].transform = &t;
    watches[w].slots.clear();
    t.set_watch(w);
  }
  watches[w].slots.push_back(slot);
}

void Impl::unwatch(std::uint32_t slot) {
  Transform& t = recs[slot].object->transform();
  const std::uint32_t w = t.watch();
  if (w == Transform::kUnwatched) return;
  std::vector<std::uint32_t>& slots = watches[w].slots;
  slots.erase(std::find(slots.begin(), slots.end(), slot));
  if (!slots.empty()) return;
  t.set_watch(Transform::kUnwatched);
  watches[w].transform = nullptr;
  free_watches.push_back(w);
}

void Impl::partner(std::uint32_t a, std::uint32_t b) {
  recs[a].partners.push_back(b);
  recs[b].partners.push_back(a);
}

void Impl::forget_partner(std::uint32_t of, std::uint32_t other) {
  std::vector<std::uint32_t>& v = recs[of].partners;
  auto it = std::find(v.begin(), v.end(), other);
  if (it == v.end()) return;
  *it = v.back();
  v.pop_back();
}

void Impl::unpartner(std::uint32_t a, std::uint32_t b) {
  forget_partner(a, b);
  forget_partner(b, a);
}

void Impl::place_own(std::uint32_t slot) {
  ColliderRec& r = recs[slot];
  const Transform& t = r.object->transform();
  Vec3 offset = r.collider->center.get() * r.collider->built_scale_;
  btTransform tr;
  if (r.controller) {
    tr = btTransform(btQuaternion::getIdentity(), bt(t.position() + offset));  // always upright
  } else {
    Quat q = t.rotation();
    tr = btTransform(bt(q), bt(t.position() + q * offset));
  }
  r.own->setWorldTransform(tr);
  r.own->setInterpolationWorldTransform(tr);
  if (r.kind == Kind::Static || r.kind == Kind::Trigger) ++static_stamp;
  if (!r.own->getBroadphaseHandle()) return;
  dynamics.updateSingleAabb(r.own.get());
  // Pairs of two objects outside the library's world are tested only when
  // one of them is placed anew.
  if (r.kind == Kind::Static || r.kind == Kind::Trigger) pair_cache.queue_pairs_of(*r.own);
}

void Impl::make_own(std::uint32_t slot) {
  ColliderRec& r = recs[slot];
  Collider& c = *r.collider;
  if (r.controller) r.kind = Kind::Kinematic;
  else if (r.trigger) r.kind = Kind::Trigger;
  else if (r.attached) r.kind = Kind::Kinematic;
  else r.kind = Kind::Static;

  r.own = r.controller ? std::make_unique<btPairCachingGhostObject>() : std::make_unique<btCollisionObject>();
  r.at_rest = false;
  btCollisionObject* o = r.own.get();
  o->setUserIndex2(pair_cache.acquire());
  o->setCollisionShape(c.shape_.get());
  o->setUserIndex(static_cast<int>(slot));
  o->setFriction(c.friction);
  o->setRestitution(c.bounciness);
  int group = kGroupStatic, mask = kMaskStatic;
  switch (r.kind) {
    case Kind::Static:
      o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
      break;
    case Kind::Trigger:
      o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
      group = kGroupTrigger;
      mask = kMaskTrigger;
      break;
    case Kind::Kinematic:
    case Kind::Dynamic:
      o->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                           (r.controller ? btCollisionObject::CF_CHARACTER_OBJECT : 0));
      group = kGroupKinematic;
      mask = kMaskKinematic;
      break;
  }
  place_own(slot);
  if (r.kind == Kind::Static || r.kind == Kind::Trigger) {
    // Static objects go to the broad phase only: the library's own passes over
    // its objects (boxes, islands, activation) never visit them, so a prop
    // that never moves costs the step nothing.
    btVector3 lo, hi;
    o->getCollisionShape()->getAabb(o->getWorldTransform(), lo, hi);
    o->setBroadphaseHandle(broadphase.createProxy(lo, hi, o->getCollisionShape()->getShapeType(), o, group, mask,
                                                  &dispatcher));
    o->setCompanionId(-2);  // what the library gives its static objects
  } else {
    dynamics.addCollisionObject(o, group, mask);
  }
  ++tree_inserts;
  keep_tree_balanced(false);
  // Static objects and triggers sleep: the library never refreshes them, the
  // sync does when they move. Kinematic ones stay awake to wake what they touch.
  o->forceActivationState(r.kind == Kind::Kinematic ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  if (r.attached && !r.trigger) {
    // A collider riding on a body never pushes that body.
    o->setIgnoreCollisionCheck(r.attached->body.get(), true);
    r.attached->body->setIgnoreCollisionCheck(o, true);
  }
}

void Impl::drop_own(std::uint32_t slot) {
  ColliderRec& r = recs[slot];
  if (!r.own) return;
  if (r.attached && r.attached->body) r.attached->body->setIgnoreCollisionCheck(r.own.get(), false);
  remove_own_object(*r.own);
  pair_cache.release(r.own->getUserIndex2());
  r.own.reset();
}

void Impl::remove_own_object(btCollisionObject& o) {
  ++static_stamp;
  if (o.getWorldArrayIndex() >= 0) {
    dynamics.removeCollisionObject(&o);
    return;
  }
  if (btBroadphaseProxy* proxy = o.getBroadphaseHandle()) {
    pair_cache.cleanProxyFromPairs(proxy, &dispatcher);
    broadphase.destroyProxy(proxy, &dispatcher);
    o.setBroadphaseHandle(nullptr);
  }
}

void Impl::add_collider(Collider& c) {
  if (c.slot_ != kNoSlot) return;
  ++attach_epoch;
  std::uint32_t slot;
  if (!free_slots.empty()) {
    slot = free_slots.back();
    free_slots.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(recs.size());
    recs.emplace_back();
  }
  ColliderRec& r = recs[slot];
  std::uint32_t gen = r.generation + 1;
  r = ColliderRec{};
  r.generation = gen;
  r.collider = &c;
  r.handle = c.handle();
  r.object = &c.game_object();
  r.live = true;
  r.controller = dynamic_cast<CharacterController*>(&c) != nullptr;
  r.trigger = !r.controller && c.is_trigger;
  c.slot_ = slot;
  c.physics_ = &owner;
  const Transform& t = r.object->transform();
  r.version = t.version();
  r.moved = epoch;
  ensure_shape(c, abs_scale(t));
  ++live_colliders;
  watch(slot);
  fresh.push_back(slot);

  BodyRec* own_body = body_for(*r.object, true);
  if (own_body && !r.trigger && !r.controller && c.can_be_dynamic()) {
    r.compound = own_body;
    r.attached = own_body;
    own_body->children.push_back(slot);
    rebuild_body(*own_body);
  } else {
    refresh_attachment(slot);
    make_own(slot);
  }
}

void Impl::remove_collider(Collider& c) {
  std::uint32_t slot = c.slot_;
  if (slot == kNoSlot) return;
  ColliderRec& r = recs[slot];
  ++attach_epoch;
  r.live = false;
  c.slot_ = kNoSlot;
  --live_colliders;
  ++removals;
  unwatch(slot);
  unride(slot);
  if (r.compound) {
    BodyRec* b = r.compound;
    b->children.erase(std::find(b->children.begin(), b->children.end(), slot));
    rebuild_body(*b);
  } else {
    drop_own(slot);
  }
  // The pairs it was in end now: their exits go out before anything else happens.
  ++dispatch_depth;
  end_pairs_of(slot);
  --dispatch_depth;
  pending_free.push_back(slot);
  free_pending();
}

void Impl::free_pending() {
  // Ended pairs stay in the lists, marked dead, until the next step's merge.
  if (dispatch_depth > 0) return;
  free_listener_sets.insert(free_listener_sets.end(), pending_listener_sets.begin(), pending_listener_sets.end());
  pending_listener_sets.clear();
  for (std::uint32_t slot : pending_free) {
    ColliderRec& r = recs[slot];
    std::uint32_t gen = r.generation;
    r = ColliderRec{};
    r.generation = gen;
    free_slots.push_back(slot);
  }
  pending_free.clear();
}

// ============================================================================
// Bodies

void Impl::add_body(Rigidbody& rb) {
  if (rb.rec_) return;
  auto owned = std::make_unique<BodyRec>();
  BodyRec& b = *owned;
  b.index = bodies.size();
  bodies.push_back(std::move(owned));
  b.rb = &rb;
  b.object = &rb.game_object();
  b.placeholder = std::make_unique<btSphereShape>(0.05f);
  rb.rec_ = &b;
  rb.physics_ = &owner;
  Transform& t = b.object->transform();
  btTransform tr(bt(t.rotation()), bt(t.position()));
  b.version = t.version();
  b.moved = epoch;
  btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, b.placeholder.get(), btVector3(0, 0, 0));
  info.m_startWorldTransform = tr;
  info.m_linearDamping = 0.0f;
  info.m_angularDamping = 0.0f;
  info.m_linearSleepingThreshold = 0.05f;
  info.m_angularSleepingThreshold = 0.05f;
  b.body = std::make_unique<btRigidBody>(info);
  b.body->setUserIndex(-1);
  b.body->setUserIndex2(pair_cache.acquire());
  b.body->setUserPointer(&b);

  // The non-trigger colliders of its own object become its shape; the
  // others on it and below it now ride on it.
  slot_scratch.clear();
  moved.clear();  // as a stack of the subtree's transforms
  moved.push_back(&t);
  while (!moved.empty()) {
    Transform* at = moved.back();
    moved.pop_back();
    if (at->watch() != Transform::kUnwatched) {
      const std::vector<std::uint32_t>& slots = watches[at->watch()].slots;
      slot_scratch.insert(slot_scratch.end(), slots.begin(), slots.end());
    }
    moved.insert(moved.end(), at->children().begin(), at->children().end());
  }
  for (std::uint32_t slot : slot_scratch) {
    ColliderRec& r = recs[slot];
    if (!r.live || r.compound) continue;
    bool own_object = r.object == b.object;
    if (own_object && !r.trigger && !r.controller && r.collider->can_be_dynamic()) {
      drop_own(slot);
      unride(slot);
      ++attach_epoch;  // pairs read their targets again
      r.compound = &b;
      r.attached = &b;
      r.body_object = nullptr;  // it no longer rides on an ancestor's body
      r.moved = epoch;
      b.children.push_back(slot);
      continue;
    }
    drop_own(slot);
    refresh_attachment(slot);
    make_own(slot);
    r.moved = epoch;
  }
  rebuild_body(b);
  b.body->setLinearVelocity(bt(rb.pending_velocity_));
  b.body->setAngularVelocity(bt(rb.pending_angular_));
}

void Impl::remove_body(Rigidbody& rb) {
  BodyRec* bp = rb.rec_;
  if (!bp) return;
  BodyRec& b = *bp;
  ++removals;
  rb.pending_velocity_ = to_vec(b.body->getLinearVelocity());
  rb.pending_angular_ = to_vec(b.body->getAngularVelocity());
  if (b.in_world) dynamics.removeRigidBody(b.body.get());
  b.in_world = false;
  pair_cache.release(b.body->getUserIndex2());
  rb.rec_ = nullptr;
  for (std::uint32_t slot : b.children) {
    ColliderRec& r = recs[slot];
    r.compound = nullptr;
    r.attached = nullptr;
    refresh_attachment(slot);
    make_own(slot);
    recs[slot].moved = epoch;
  }
  slot_scratch.assign(b.riders.begin(), b.riders.end());
  for (std::uint32_t slot : slot_scratch) {
    drop_own(slot);
    refresh_attachment(slot);
    make_own(slot);
    recs[slot].moved = epoch;
  }
  const std::size_t at = b.index;
  std::swap(bodies[at], bodies.back());
  bodies[at]->index = at;
  bodies.pop_back();
}

void Impl::rebuild_body(BodyRec& b) {
  bool was_in = b.in_world;
  if (was_in) dynamics.removeRigidBody(b.body.get());
  b.in_world = false;
  std::unique_ptr<btCompoundShape> old = std::move(b.compound);
  Vec3 scale = abs_scale(b.object->transform());
  btCollisionShape* shape = b.placeholder.get();
  if (!b.children.empty()) {
    b.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.children.size()));
    for (std::uint32_t slot : b.children) {
      Collider& c = *recs[slot].collider;
      if (shape_changed(c, scale)) ensure_shape(c, scale);
      btTransform child(btQuaternion::getIdentity(), bt(c.center.get() * scale));
      b.compound->addChildShape(child, c.shape_.get());
    }
    shape = b.compound.get();
    Collider& first = *recs[b.children.front()].collider;
    b.body->setFriction(first.friction);
    b.body->setRestitution(first.bounciness);
  }
  b.body->setCollisionShape(shape);
  old.reset();
  b.shape_dirty = false;
  b.moved = epoch;
  apply_body_settings(b, true);
}

void Impl::apply_body_settings(BodyRec& b, bool force) {
  Rigidbody& rb = *b.rb;
  bool changed = force || rb.is_kinematic != b.kinematic || rb.mass != b.mass || rb.use_gravity != b.gravity ||
                 rb.constraints != b.constraints;
  if (!changed) return;
  btRigidBody& body = *b.body;
  if (b.in_world) dynamics.removeRigidBody(&body);
  b.in_world = false;
  b.kinematic = rb.is_kinematic;
  b.mass = rb.mass;
  b.gravity = rb.use_gravity;
  b.constraints = rb.constraints;
  int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (b.kinematic) {
    body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    body.setMassProps(0.0f, btVector3(0, 0, 0));
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
  } else {
    body.setCollisionFlags(flags);
    float mass = std::max(rb.mass, 1e-4f);
    btVector3 inertia(0, 0, 0);
    body.getCollisionShape()->calculateLocalInertia(mass, inertia);
    body.setMassProps(mass, inertia);
  }
  body.updateInertiaTensor();
  int c = rb.constraints;
  body.setLinearFactor(btVector3((c & constraints::kFreezePositionX) ? 0 : 1, (c & constraints::kFreezePositionY) ? 0 : 1,
                                 (c & constraints::kFreezePositionZ) ? 0 : 1));
  body.setAngularFactor(btVector3((c & constraints::kFreezeRotationX) ? 0 : 1, (c & constraints::kFreezeRotationY) ? 0 : 1,
                                  (c & constraints::kFreezeRotationZ) ? 0 : 1));
  // Frozen axes stop at once.
  body.setLinearVelocity(body.getLinearVelocity() * body.getLinearFactor());
  body.setAngularVelocity(body.getAngularVelocity() * body.getAngularFactor());
  body_to_world(b, true);
  if (b.gravity && !b.kinematic) {
    body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(bt(owner.gravity()));
  } else {
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(btVector3(0, 0, 0));
  }
}

void Impl::body_to_world(BodyRec& b, bool add) {
  if (!add || b.in_world) return;
  int group = b.kinematic ? kGroupKinematic : kGroupDynamic;
  int mask = b.children.empty() ? 0 : (b.kinematic ? kMaskKinematic : kMaskDynamic);
  dynamics.addRigidBody(b.body.get(), group, mask);
  ++tree_inserts;
  keep_tree_balanced(false);
  b.body->forceActivationState(b.kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
  b.body->activate(true);
  b.in_world = true;
}

void Impl::teleport_body(BodyRec& b) {
  Transform& t = b.object->transform();
  btTransform tr(bt(t.rotation()), bt(t.position()));
  b.body->setWorldTransform(tr);
  if (!b.kinematic) {
    b.body->setInterpolationWorldTransform(tr);
    b.body->activate(true);
  }
  if (b.in_world) dynamics.updateSingleAabb(b.body.get());
  b.version = t.version();
  b.moved = epoch;
}

// ============================================================================
// The step

void Impl::sync_fields(std::uint32_t slot) {
  ColliderRec& r = recs[slot];
  Collider& c = *r.collider;
  if (!r.controller && c.is_trigger != r.trigger) {
    // Becoming a trigger (or a solid) ends its pairs; it starts afresh.
    remove_collider(c);
    add_collider(c);
    return;
  }
  if (!shape_changed(c, c.built_scale_)) return;
  if (r.compound) {
    r.compound->shape_dirty = true;
    return;
  }
  const Transform& t = r.object->transform();
  drop_own(slot);
  ensure_shape(c, abs_scale(t));
  make_own(slot);
  ColliderRec& after = recs[slot];
  after.version = t.version();
  after.moved = epoch;
}

void Impl::sync_pose(std::uint32_t slot) {
  ColliderRec& r = recs[slot];
  Collider& c = *r.collider;
  const Transform& t = r.object->transform();
  const std::uint32_t v = t.version();
  if (v == r.version) return;
  const Vec3 scale = abs_scale(t);
  if (r.compound) {
    if (shape_changed(c, scale)) r.compound->shape_dirty = true;
    r.version = v;
    return;
  }
  if (shape_changed(c, scale)) {
    drop_own(slot);
    ensure_shape(c, scale);
    make_own(slot);
  } else {
    place_own(slot);
  }
  ColliderRec& after = recs[slot];
  after.version = v;
  after.moved = epoch;
}

void Impl::sync_fresh() {
  for (std::size_t i = 0; i < fresh.size(); ++i)
    if (recs[fresh[i]].live) sync_fields(fresh[i]);
}

void Impl::sync_statics() {
  // What a static query meets: colliders that came or moved. The bodies
  // (and their settings) wait for the next full sync.
  sync_fresh();
  sync_moved();
}

void Impl::sync_moved() {
  // Only the watched transforms that changed: a collider that never moves
  // costs nothing here.
  world.take_moved_transforms(moved);
  for (Transform* t : moved) {
    if (!t || t->watch() == Transform::kUnwatched) continue;
    const std::vector<std::uint32_t>& slots = watches[t->watch()].slots;
    for (std::size_t i = 0; i < slots.size(); ++i) sync_pose(slots[i]);
  }
  moved.clear();
}

void Impl::sync(bool at_step) {
  // Shaping fields: at a step on every collider when any was written since
  // the last look, otherwise (and between steps) on those added since the
  // last step, whose fields are often set just after adding them.
  if (at_step && seen_shape_writes != shape_writes) {
    seen_shape_writes = shape_writes;
    for (std::uint32_t slot = 0; slot < recs.size(); ++slot)
      if (recs[slot].live) sync_fields(slot);
    fresh.clear();
  } else {
    sync_fresh();
    if (at_step) fresh.clear();
  }
  sync_moved();
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    BodyRec& b = *bodies[i];
    apply_body_settings(b, false);
    if (b.shape_dirty) rebuild_body(b);
    if (b.object->transform().version() != b.version) teleport_body(b);
  }
}

void Impl::step() {
  const float dt = world.time().fixed_delta_time;
  settle_broadphase(true);
  sync(true);
  // Engine drag: the velocity the step integrates is scaled by 1 / (1 + drag dt).
  for (auto& bp : bodies) {
    BodyRec& b = *bp;
    btRigidBody& body = *b.body;
    b.pre_velocity = body.getLinearVelocity();
    if (b.kinematic || !b.in_world || !body.isActive()) continue;
    float lin = 1.0f / (1.0f + std::max(0.0f, b.rb->drag) * dt);
    float ang = 1.0f / (1.0f + std::max(0.0f, b.rb->angular_drag) * dt);
    body.setLinearVelocity(body.getLinearVelocity() * lin);
    body.setAngularVelocity(body.getAngularVelocity() * ang);
  }
  dynamics.stepSimulation(dt, 0);
  // The new poses go back to the objects.
  for (auto& bp : bodies) {
    BodyRec& b = *bp;
    if (b.kinematic || !b.in_world || !b.body->isActive()) continue;
    btRigidBody& body = *b.body;
    const btTransform& tr = body.getWorldTransform();
    Transform& t = b.object->transform();
    t.set_position_and_rotation(to_vec(tr.getOrigin()), to_quat(tr.getRotation()));
    (void)t.position();  // settle the world matrix so later changes bump the version again
    b.version = t.version();
    b.moved = epoch;
  }
  sync_moved();  // what rides on the bodies follows them
  keep_tree_balanced(true);  // after new leaves, and the library moves objects at rest into its other tree
  find_pairs();
  deliver_step_events();
  ++steps;
}

void Impl::settle_broadphase(bool all) {
  if (all && pair_cache.unswept())
    pair_cache.sweep(&dispatcher, [](const btBroadphaseProxy* p) { return Broadphase::is_gone(p); });
  if (all ? broadphase.settled() : !broadphase.has_made()) return;
  const Broadphase::Settled s = all ? broadphase.settle() : broadphase.settle_made_only();
  tree_inserts += s.inserts;
  for (int i = 0; i < 2; ++i)
    if (s.balanced[i]) balanced_leaves[i] = broadphase.m_sets[i].m_leaves;
  keep_tree_balanced(false);
}

void Impl::keep_tree_balanced(bool at_step) {
  // The library's two bounding-volume trees take each new leaf where it fits
  // best and rebalance only a few nodes a step: leaves added in order (a
  // level's rows of props, a grid of triggers) make a tree some hundreds of
  // levels deep, and every insert, removal and query walks that depth. A tree
  // is rebuilt while a level loads whenever it has doubled (so the load's
  // own inserts stay cheap), and at a step when an eighth of it came since
  // the last rebuild: O(log n) per leaf, and shallow trees for the steps.
  constexpr int kSmall = 64;  // below this a walk is short whatever the shape
  // Split down to groups this small, then paired bottom-up. The library's
  // default of 128 pairs each group in cubic time (some 5,000 box merges
  // per leaf); small groups cost a few dozen and make as good a tree.
  constexpr int kBottomUp = 8;
  for (int i = 0; i < 2; ++i) {
    btDbvt& tree = broadphase.m_sets[i];
    const int leaves = tree.m_leaves;
    if (leaves * 2 < balanced_leaves[i]) balanced_leaves[i] = leaves;  // shrank: count from here
    if (leaves < kSmall) continue;
    // Our inserts go to the first tree; the second grows by the library
    // moving leaves at rest into it.
    const int added = i == 0 ? tree_inserts : leaves - balanced_leaves[i];
    const bool rebuild = at_step ? added * 8 >= leaves : leaves >= 2 * balanced_leaves[i];
    if (!rebuild) continue;
    tree.optimizeTopDown(kBottomUp);
    balanced_leaves[i] = leaves;
    if (i == 0) tree_inserts = 0;
  }
}

bool Impl::test_trigger_pair(TriggerPair& pair) {
  auto* o0 = static_cast<btCollisionObject*>(pair.proxy[0]->m_clientObject);
  auto* o1 = static_cast<btCollisionObject*>(pair.proxy[1]->m_clientObject);
  auto single = [](const btCollisionObject* o) {
    return o->getUserIndex() >= 0 || static_cast<const BodyRec*>(o->getUserPointer())->children.size() <= 1;
  };
  auto found = [&](bool touched) {
    if (touched != pair.touched) trigger_flips = true;
    pair.touched = touched;
  };
  std::uint32_t s0 = slot_of(o0, -1), s1 = slot_of(o1, -1);
  if (s0 == kNoSlot || s1 == kNoSlot || (recs[s0].attached && recs[s0].attached == recs[s1].attached)) {
    // A body without colliders, or parts of one body.
    found(false);
    pair.tested = 0;
    return true;
  }
  const bool cacheable = single(o0) && single(o1);
  if (cacheable && pair.tested != 0 && moved_of(o0) < pair.tested && moved_of(o1) < pair.tested) return true;
  // The same test the broad phase makes before it drops a pair.
  if (!Intersect(static_cast<btDbvtProxy*>(pair.proxy[0])->leaf->volume,
                 static_cast<btDbvtProxy*>(pair.proxy[1])->leaf->volume))
    return false;
  ++trigger_tests;
  btCollisionObjectWrapper w0(nullptr, o0->getCollisionShape(), o0, o0->getWorldTransform(), -1, -1);
  btCollisionObjectWrapper w1(nullptr, o1->getCollisionShape(), o1, o1->getWorldTransform(), -1, -1);
  TriggerProbe probe(&w0, &w1);
  // The pair keeps its algorithm (freed with the pair). The shared manifold
  // gets the reach the library would give a manifold of these two (worked
  // out with the algorithm: the shapes stay while the pair lasts).
  btPersistentManifold& lent = dispatcher.trigger_manifold;
  if (!pair.algorithm) {
    pair.breaking = std::min(o0->getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold),
                             o1->getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold));
    pair.processing = std::min(o0->getContactProcessingThreshold(), o1->getContactProcessingThreshold());
  }
  lent.setBodies(o0, o1);
  lent.setContactBreakingThreshold(pair.breaking);
  lent.setContactProcessingThreshold(pair.processing);
  dispatcher.mode = Dispatcher::kTriggerTest;
  if (!pair.algorithm)
    pair.algorithm = dispatcher.findAlgorithm(&w0, &w1, &lent, BT_CONTACT_POINT_ALGORITHMS);
  if (pair.algorithm) pair.algorithm->processCollision(&w0, &w1, dynamics.getDispatchInfo(), &probe);
  dispatcher.mode = Dispatcher::kNormal;
  pair.tested = epoch;
  found(probe.touched);
  if (probe.touched && !cacheable) {
    for (int i = 0; i < probe.count; ++i) {
      std::uint32_t a = slot_of(o0, probe.hits[i][0]), b = slot_of(o1, probe.hits[i][1]);
      if (a != kNoSlot && b != kNoSlot) several_keys.push_back(pair_key(a, b));
    }
  }
  return true;
}

void Impl::find_pairs() {
  current.clear();
  trigger_tests = 0;
  ++epoch;  // tests of this step are newer than every move before them
  // Pairs of fixed objects: only those queued (new, or a side was placed anew).
  std::vector<std::uint32_t>& queue = pair_cache.queue();
  std::vector<TriggerPair>& fixed = pair_cache.fixed_pairs();
  for (std::size_t k = 0; k < queue.size(); ++k) {
    const std::uint32_t index = queue[k];
    if (index == PairCache::kGone) continue;
    fixed[index].queued = TriggerPair::kNotQueued;
    if (!test_trigger_pair(fixed[index])) pair_cache.remove_trigger_pair(index, &dispatcher);
  }
  queue.clear();
  // Pairs with a side in the library's world: every step, each reusing its
  // result while neither side moved.
  std::vector<TriggerPair>& moving = pair_cache.moving_pairs();
  several_keys.clear();
  for (std::size_t i = 0; i < moving.size();) {
    if (test_trigger_pair(moving[i])) ++i;
    else pair_cache.remove_trigger_pair(static_cast<std::uint32_t>(i) | PairCache::kMoving, &dispatcher);
  }
  if (pair_cache.take_touching_removed()) trigger_flips = true;
  if (several_keys != last_several_keys) {
    trigger_flips = true;
    last_several_keys.swap(several_keys);
  }
  ++epoch;  // and every move from here on is newer than them

  const int m = dispatcher.getNumManifolds();
  for (int i = 0; i < m; ++i) {
    const btPersistentManifold* man = dispatcher.getManifoldByIndexInternal(i);
    const int points = man->getNumContacts();
    if (points == 0) continue;
    const btCollisionObject* b0 = man->getBody0();
    const btCollisionObject* b1 = man->getBody1();
    if (!b0->hasContactResponse() || !b1->hasContactResponse()) continue;
    if (kind_of(b0) != Kind::Dynamic && kind_of(b1) != Kind::Dynamic) continue;
    // Two single shapes: every point names the same pair, and only the
    // deepest one is kept (as the sort below would keep it).
    auto single = [](const btCollisionObject* o) {
      const auto* body = static_cast<const BodyRec*>(o->getUserPointer());
      return o->getUserIndex() >= 0 || !body || body->children.size() <= 1;
    };
    const bool one_pair = single(b0) && single(b1);
    int deepest = -1;
    if (one_pair) {
      for (int j = 0; j < points; ++j) {
        const float d = man->getContactPoint(j).getDistance();
        if (d <= kContactTolerance && (deepest < 0 || d < man->getContactPoint(deepest).getDistance())) deepest = j;
      }
      if (deepest < 0) continue;
    }
    for (int j = one_pair ? deepest : 0; j < (one_pair ? deepest + 1 : points); ++j) {
      const btManifoldPoint& pt = man->getContactPoint(j);
      if (pt.getDistance() > kContactTolerance) continue;
      std::uint32_t s0 = slot_of(b0, pt.m_index0), s1 = slot_of(b1, pt.m_index1);
      if (s0 == kNoSlot || s1 == kNoSlot || s0 == s1) continue;
      if (recs[s0].attached && recs[s0].attached == recs[s1].attached) continue;
      // Written in place: a record built aside and copied in is read back
      // in other widths than it was written, and every point waited on that.
      PairRec& p = current.emplace_back();
      p.key = pair_key(s0, s1);
      p.a = std::min(s0, s1);
      p.b = std::max(s0, s1);
      p.separation = pt.getDistance();
      p.point = to_vec((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
      const Vec3 n0 = to_vec(pt.m_normalWorldOnB);  // from body 1 towards body 0
      p.normal = p.a == s0 ? n0 : -n0;
    }
  }
  std::sort(current.begin(), current.end(), [](const PairRec& x, const PairRec& y) {
    return x.key != y.key ? x.key < y.key : x.separation < y.separation;
  });
  current.erase(std::unique(current.begin(), current.end(), [](const PairRec& x, const PairRec& y) { return x.key == y.key; }),
                current.end());
}

void Impl::deliver_step_events() {
  ++dispatch_depth;
  // The touching trigger pairs are those of the last step unless a test
  // found otherwise or a pair went: then every one stays.
  const bool same = !triggers_changed && !trigger_flips;
  triggers_changed = false;
  trigger_flips = false;
  if (same) {
    deliver_stays();
  } else {
    stay_calls_current = false;
    trigger_keys.clear();
    auto touching = [&](const std::vector<TriggerPair>& list) {
      for (const TriggerPair& p : list) {
        if (!p.touched) continue;
        auto* o0 = static_cast<const btCollisionObject*>(p.proxy[0]->m_clientObject);
        auto* o1 = static_cast<const btCollisionObject*>(p.proxy[1]->m_clientObject);
        auto several = [](const btCollisionObject* o) {
          return o->getUserIndex() < 0 && static_cast<const BodyRec*>(o->getUserPointer())->children.size() > 1;
        };
        if (several(o0) || several(o1)) continue;  // their keys are in last_several_keys
        trigger_keys.push_back(pair_key(slot_of(o0, -1), slot_of(o1, -1)));
      }
    };
    touching(pair_cache.fixed_pairs());
    touching(pair_cache.moving_pairs());
    trigger_keys.insert(trigger_keys.end(), last_several_keys.begin(), last_several_keys.end());
    std::sort(trigger_keys.begin(), trigger_keys.end());
    trigger_keys.erase(std::unique(trigger_keys.begin(), trigger_keys.end()), trigger_keys.end());
    found_triggers.clear();
    for (std::uint64_t key : trigger_keys) {
      PairRec p;
      p.key = key;
      p.a = static_cast<std::uint32_t>(key >> 32);
      p.b = static_cast<std::uint32_t>(key);
      p.trigger = true;
      found_triggers.push_back(p);
    }
    merge_and_deliver(trigger_pairs, found_triggers);
  }
  merge_and_deliver(collision_pairs, current);
  --dispatch_depth;
  free_pending();
}

void Impl::prefetch_listeners(std::size_t k) {
  // A step's stays walk the pairs in order, each reading its listeners, then
  // the objects and behaviours they name: what pairs a little further on
  // will read is asked for now, so those reads overlap instead of waiting
  // one after another.
  constexpr std::size_t kLines = 16, kObjects = 8;
  const std::size_t n = trigger_pairs.size();
  if (k + kLines < n) {
    if (const std::uint32_t l = trigger_pairs[k + kLines].listeners; l != kNoSlot) {
      const char* at = reinterpret_cast<const char*>(&listener_sets[l]);
      __builtin_prefetch(at);
      __builtin_prefetch(at + 64);
    }
  }
  if (k + kObjects < n) {
    if (const std::uint32_t l = trigger_pairs[k + kObjects].listeners; l != kNoSlot) {
      const PairListeners& set = listener_sets[l];
      for (int side : {0, 2}) {
        if (const GameObject* t = set.target[side]) __builtin_prefetch(t);
        const PairSide& s = set.side[PairListeners::kStorage[side]];
        if (s.count > 0) __builtin_prefetch(s.behaviour[0]);
      }
    }
  }
}

void Impl::merge_and_deliver(std::vector<PairRec>& live, std::vector<PairRec>& found) {
  events.clear();
  exits.clear();
  merged.clear();
  std::size_t i = 0, j = 0;
  const std::size_t np = live.size(), nc = found.size();
  while (i < np || j < nc) {
    if (i < np && live[i].dead) {
      ++i;
      continue;
    }
    if (j >= nc || (i < np && live[i].key < found[j].key)) {
      exits.push_back(live[i++]);
      unpartner(exits.back().a, exits.back().b);
      events.push_back({EventType::Exit, static_cast<std::uint32_t>(exits.size() - 1)});
    } else if (j < nc && (!recs[found[j].a].live || !recs[found[j].b].live)) {
      // Found before a callback of this step took a side out (a collider
      // disabled in a trigger enter): that pair has ended already.
      if (i < np && live[i].key == found[j].key) ++i;
      ++j;
    } else if (i >= np || found[j].key < live[i].key) {
      PairRec p = found[j++];
      p.entered = false;
      partner(p.a, p.b);
      merged.push_back(p);
      events.push_back({EventType::Enter, static_cast<std::uint32_t>(merged.size() - 1)});
    } else {
      PairRec p = found[j++];
      p.entered = live[i].entered;
      p.listeners = live[i++].listeners;
      merged.push_back(p);
      // Collisions have enter and exit only: a touching pair that entered
      // has nothing to say this step.
      if (!p.entered || p.trigger)
        events.push_back({p.entered ? EventType::Stay : EventType::Enter, static_cast<std::uint32_t>(merged.size() - 1)});
    }
  }
  live.swap(merged);

  for (std::size_t k = 0; k < events.size(); ++k) {
    const Event e = events[k];
    if (e.type == EventType::Exit) {
      PairRec& p = exits[e.index];
      const ColliderRec& a = recs[p.a];
      const ColliderRec& b = recs[p.b];
      if (HandleTable::get(a.handle) == a.collider && HandleTable::get(b.handle) == b.collider)
        deliver(EventType::Exit, p);
      release_listeners(p.listeners);
      continue;
    }
    PairRec& p = live[e.index];
    if (p.dead) continue;  // a collider of it left during this delivery
    if (e.type == EventType::Enter) p.entered = true;
    deliver(e.type, p);
  }
}

void Impl::end_pairs_of(std::uint32_t slot) {
  // Its pairs, found through its partners, in list and key order.
  partner_scratch.assign(recs[slot].partners.begin(), recs[slot].partners.end());
  std::sort(partner_scratch.begin(), partner_scratch.end());
  partner_scratch.erase(std::unique(partner_scratch.begin(), partner_scratch.end()), partner_scratch.end());
  // Its own list goes whole, each partner forgets it (a ground with thousands
  // of partners is not searched once per pair).
  recs[slot].partners.clear();
  // Exits may end other colliders' pairs in their callbacks: each call works
  // on its own range at the end of the scratch list.
  const std::size_t base = pair_scratch.size();
  std::vector<PairRec>* lists[2] = {&trigger_pairs, &collision_pairs};
  for (std::uint32_t other : partner_scratch) {
    const std::uint64_t key = pair_key(slot, other);
    for (std::uint8_t l = 0; l < 2; ++l) {
      std::vector<PairRec>& list = *lists[l];
      auto it = std::lower_bound(list.begin(), list.end(), key, [](const PairRec& p, std::uint64_t k) { return p.key < k; });
      for (; it != list.end() && it->key == key; ++it)
        if (!it->dead) pair_scratch.push_back({l, static_cast<std::uint32_t>(it - list.begin())});
    }
  }
  const std::size_t end = pair_scratch.size();
  std::sort(pair_scratch.begin() + static_cast<std::ptrdiff_t>(base), pair_scratch.end());
  for (std::size_t k = base; k < end; ++k) {
    // The lists keep their places while callbacks run (only flags change).
    PairRec& p = (*lists[pair_scratch[k].list])[pair_scratch[k].index];
    if (p.dead) continue;  // ended by a callback of an earlier exit
    p.dead = true;
    forget_partner(p.a == slot ? p.b : p.a, slot);
    if (p.trigger) {
      triggers_changed = true;
      stay_calls_current = false;
    }
    PairRec copy = p;  // keeps its listeners: a delivery of it may be running
    const ColliderRec& a = recs[copy.a];
    const ColliderRec& b = recs[copy.b];
    if (copy.entered && HandleTable::get(a.handle) == a.collider && HandleTable::get(b.handle) == b.collider)
      deliver(EventType::Exit, copy);
    release_listeners(copy.listeners);
  }
  pair_scratch.resize(base);
}

Vec3 Impl::velocity_of(const ColliderRec& r) const {
  if (r.controller) return static_cast<const CharacterController*>(r.collider)->velocity();
  if (r.attached && r.attached->body) return to_vec(r.attached->pre_velocity);
  return Vec3(0.0f);
}

void Impl::release_listeners(std::uint32_t& set) {
  // Reused only once delivery ends: the pair may be mid-delivery now.
  if (set == kNoSlot) return;
  pending_listener_sets.push_back(set);
  set = kNoSlot;
}

void Impl::stays_from(std::size_t k) {
  for (; k < trigger_pairs.size(); ++k) {
    prefetch_listeners(k);
    PairRec& p = trigger_pairs[k];
    if (p.dead) continue;
    if (!p.entered) {
      p.entered = true;
      deliver(EventType::Enter, p);
    } else {
      deliver_stay(p);
    }
  }
}

void Impl::refresh_targets(PairListeners& l, const PairRec& p) {
  const ColliderRec& a = recs[p.a];
  const ColliderRec& b = recs[p.b];
  GameObject* const now[4] = {a.object, a.body_object, b.object, b.body_object};
  for (int s = 0; s < 4; ++s) {
    if (l.target[s] == now[s]) continue;
    l.target[s] = now[s];
    l.side[PairListeners::kStorage[s]].epoch = 0;
  }
  l.collider[0] = a.collider;
  l.collider[1] = b.collider;
  l.attached = attach_epoch;
  stay_calls_current = false;
}

void Impl::refresh_side(PairSide& l, GameObject& target, const Collider* self) {
  const std::vector<Component*>& comps = target.components();
  l.epoch = component_epoch;
  l.components = static_cast<std::uint32_t>(comps.size());
  l.count = 0;
  l.overflow = false;
  for (std::size_t i = 0; i < comps.size(); ++i) {
    Component* c = comps[i];
    if (c == self || !c->is_behaviour()) continue;
    auto* b = static_cast<Behaviour*>(c);
    if (!b->handles(static_cast<EventHook>(kTriggerEnter | kTriggerStay | kTriggerExit))) continue;
    if (l.count == PairSide::kListeners || i > 0xffffu) {
      l.overflow = true;
      break;
    }
    l.behaviour[l.count] = b;
    l.index[l.count++] = static_cast<std::uint16_t>(i);
  }
  stay_calls_current = false;
}

bool Impl::build_stay_calls() {
  // Made only when nothing was taken out since delivery last looked (the
  // pair-by-pair way checks what is still there then).
  stay_calls.clear();
  stay_calls_current = false;
  if (removals != delivered_removals) return false;
  for (std::size_t i = 0; i < trigger_pairs.size(); ++i) {
    const PairRec& p = trigger_pairs[i];
    if (p.dead) continue;
    if (!p.entered || p.listeners == kNoSlot) return false;  // its enter goes first
    PairListeners& l = listener_sets[p.listeners];
    if (l.attached != attach_epoch) refresh_targets(l, p);
    for (int side = 0; side < 4; ++side) {
      GameObject* const target = l.target[side];
      if (!target) continue;
      const bool self_is_a = side < 2;
      PairSide& s = l.side[PairListeners::kStorage[side]];
      if (s.epoch != component_epoch || s.components != target->components().size())
        refresh_side(s, *target, l.collider[self_is_a ? 0 : 1]);
      StayCall call;
      call.target = target;
      call.other = l.collider[self_is_a ? 1 : 0];
      call.pair = static_cast<std::uint32_t>(i);
      call.side = static_cast<std::uint8_t>(side);
      if (s.overflow) {
        stay_calls.push_back(call);
        continue;
      }
      for (int k = 0; k < s.count; ++k) {
        if (!s.behaviour[k]->handles(kTriggerStay)) continue;
        call.behaviour = s.behaviour[k];
        call.listener = static_cast<std::uint8_t>(k);
        stay_calls.push_back(call);
      }
    }
  }
  stay_attach = attach_epoch;
  stay_components = component_epoch;
  stay_made = HandleTable::acquired();
  stay_calls_current = true;
  return true;
}

void Impl::deliver_stays() {
  if (!stay_calls_current || stay_attach != attach_epoch || stay_components != component_epoch ||
      stay_made != HandleTable::acquired()) {
    if (!build_stay_calls()) {
      stays_from(0);
      return;
    }
  }
  // The calls are read in order; the behaviours and objects of those a few
  // lines on are asked for ahead, so their reads overlap.
  constexpr std::size_t kAhead = 16;
  const std::uint64_t made = stay_made;
  const std::size_t n = stay_calls.size();
  for (std::size_t e = 0; e < n; ++e) {
    if (e + kAhead < n) {
      const StayCall& next = stay_calls[e + kAhead];
      __builtin_prefetch(next.behaviour);
      __builtin_prefetch(next.target);
    }
    const StayCall c = stay_calls[e];
    GameObject* const target = c.target;
    Behaviour* const b = c.behaviour;
    const Handle target_handle = target->handle();
    if (b) {
      // The behaviour's object is the side's object.
      if (!b->enabled() || !target->active_in_hierarchy()) continue;
      world.guarded(b, "on_trigger_stay", [&] { b->on_trigger_stay(*c.other); });
    } else {
      PairRec& p = trigger_pairs[c.pair];
      const bool self_is_a = c.side < 2;
      send_to(EventType::Stay, target, self_is_a ? p.a : p.b, self_is_a ? p.b : p.a, p, self_is_a, c.side);
    }
    if (removals == delivered_removals && HandleTable::acquired() == made && stay_calls_current &&
        attach_epoch == stay_attach && component_epoch == stay_components)
      continue;
    // The callback changed something: the rest goes pair by pair, from the
    // next listener on.
    PairRec& p = trigger_pairs[c.pair];
    if (b && after_stay(p, c.side, c.listener, target, target_handle, c.other, made))
      stay_listeners(p, c.side, c.listener + 1, made);
    deliver_stay(p, c.side + 1);
    stays_from(c.pair + 1u);
    return;
  }
}

bool Impl::after_stay(PairRec& p, int side, int k, GameObject* target, Handle target_handle, Collider* other,
                      std::uint64_t made) {
  const std::uint32_t other_slot = side < 2 ? p.b : p.a;
  if (removals != delivered_removals) {
    // Something left: this side ends unless both are still there.
    if (HandleTable::get(target_handle) != target || HandleTable::get(recs[other_slot].handle) != other) return false;
    delivered_removals = removals;
  }
  PairSide& after = listener_sets[p.listeners].side[PairListeners::kStorage[side]];
  if (HandleTable::acquired() == made || target->components().size() == after.components) return true;
  // The callback added a component: it is called too, past this one.
  after.epoch = 0;
  stay_calls_current = false;
  const Collider* const self = listener_sets[p.listeners].collider[side < 2 ? 0 : 1];
  const std::vector<Component*>& comps = target->components();
  for (std::size_t i = after.index[k] + 1u; i < comps.size(); ++i) {
    Component* c = comps[i];
    if (c == self || !c->is_behaviour()) continue;
    auto* next = static_cast<Behaviour*>(c);
    if (!next->handles(kTriggerStay) || !next->is_active_and_enabled()) continue;
    world.guarded(next, "on_trigger_stay", [&] { next->on_trigger_stay(*other); });
    if (removals != delivered_removals) {
      if (HandleTable::get(target_handle) != target || HandleTable::get(recs[other_slot].handle) != other) break;
      delivered_removals = removals;
    }
  }
  return false;
}

void Impl::stay_listeners(PairRec& p, int side, int from, std::uint64_t made) {
  const std::uint32_t set = p.listeners;
  const int place = PairListeners::kStorage[side];
  GameObject* const target = listener_sets[set].target[side];
  Collider* const other = listener_sets[set].collider[side < 2 ? 1 : 0];
  const Handle target_handle = target->handle();
  const int count = listener_sets[set].side[place].count;
  for (int k = from; k < count; ++k) {
    // Read through the index: a callback may have grown the table.
    Behaviour* const b = listener_sets[set].side[place].behaviour[k];
    if (!b->handles(kTriggerStay) || !b->is_active_and_enabled()) continue;
    world.guarded(b, "on_trigger_stay", [&] { b->on_trigger_stay(*other); });
    if (!after_stay(p, side, k, target, target_handle, other, made)) return;
  }
}

void Impl::deliver_stay(PairRec& p, int first_side) {
  // The usual case, straight from the pair's lists: its listeners up to date,
  // its targets read since the last attachment change and nothing taken out
  // since the last check. Anything else goes the careful way. While no
  // component was made anywhere since the sides' counts last matched, the
  // targets' component lists are not read at all.
  const std::uint64_t made = HandleTable::acquired();
  const bool counted = p.listeners != kNoSlot && listener_sets[p.listeners].checked == made;
  bool all_current = first_side == 0;
  for (int side = first_side; side < 4; ++side) {
    if (p.dead) return;  // a callback of an earlier side ended it: its exit went out
    const std::uint32_t set = p.listeners;
    if (set == kNoSlot || listener_sets[set].attached != attach_epoch || removals != delivered_removals) {
      deliver(EventType::Stay, p, side);
      return;
    }
    const PairListeners& l = listener_sets[set];
    GameObject* const target = l.target[side];
    if (!target) continue;
    const bool self_is_a = side < 2;
    const std::uint32_t other_slot = self_is_a ? p.b : p.a;
    const PairSide& s = l.side[PairListeners::kStorage[side]];
    if (s.overflow || s.epoch != component_epoch || (!counted && s.components != target->components().size())) {
      all_current = false;
      send_to(EventType::Stay, target, self_is_a ? p.a : p.b, other_slot, p, self_is_a, side);
      continue;
    }
    if (!target->active_in_hierarchy()) continue;
    stay_listeners(p, side, 0, made);
  }
  // Every side's count matched when `made` was read (components made by the
  // callbacks since have moved the count on).
  if (all_current && p.listeners != kNoSlot) listener_sets[p.listeners].checked = made;
}

void Impl::deliver(EventType type, PairRec& p, int first_side) {
  // A callback of an earlier side may end the pair (its exit goes out
  // then): the sides after it hear no stay of it after that exit.
  auto ended = [&] { return type == EventType::Stay && p.dead; };
  if (!p.trigger) {
    // The body objects are read before each side's delivery: a callback of
    // the first side may have taken a body away.
    send_to(type, recs[p.a].object, p.a, p.b, p, true, 0);
    if (GameObject* o = recs[p.a].body_object; o && !ended()) send_to(type, o, p.a, p.b, p, true, 1);
    if (!ended()) send_to(type, recs[p.b].object, p.b, p.a, p, false, 2);
    if (GameObject* o = recs[p.b].body_object; o && !ended()) send_to(type, o, p.b, p.a, p, false, 3);
    return;
  }
  if (p.listeners == kNoSlot) {
    stay_calls_current = false;
    if (!free_listener_sets.empty()) {
      p.listeners = free_listener_sets.back();
      free_listener_sets.pop_back();
    } else {
      p.listeners = static_cast<std::uint32_t>(listener_sets.size());
      listener_sets.emplace_back();
    }
    listener_sets[p.listeners] = PairListeners{};
  }
  // The targets are checked before each side's delivery: a callback of the
  // first side may have taken a body away.
  for (int side = first_side; side < 4; ++side) {
    if (ended()) return;
    PairListeners& l = listener_sets[p.listeners];
    if (l.attached != attach_epoch) refresh_targets(l, p);
    if (GameObject* target = l.target[side])
      send_to(type, target, side < 2 ? p.a : p.b, side < 2 ? p.b : p.a, p, side < 2, side);
  }
}

void Impl::send_to(EventType type, GameObject* target, std::uint32_t self_slot, std::uint32_t other_slot,
                   const PairRec& p, bool self_is_a, int side) {
  // Trigger pairs name their colliders in their listeners (the records are
  // read only when something left); read afresh otherwise: an earlier
  // callback may have added colliders (the table grows) or taken something out.
  Collider* const self = p.trigger ? listener_sets[p.listeners].collider[self_is_a ? 0 : 1] : recs[self_slot].collider;
  Collider* const other = p.trigger ? listener_sets[p.listeners].collider[self_is_a ? 1 : 0] : recs[other_slot].collider;
  const std::uint64_t seen = removals;
  if (seen != delivered_removals) {
    // Something left since the last check: make sure both sides still exist
    // (the target is this side's object or an ancestor of it, so it does too).
    if (HandleTable::get(recs[self_slot].handle) != self || HandleTable::get(recs[other_slot].handle) != other) return;
    delivered_removals = seen;
  }
  if (!target->active_in_hierarchy()) return;
  const Handle target_handle = target->handle();
  const std::vector<Component*>& comps = target->components();
  // Whether the callback left the target and the other side in place.
  auto still_there = [&] {
    if (removals == delivered_removals) return true;
    if (HandleTable::get(target_handle) != target || HandleTable::get(recs[other_slot].handle) != other) return false;
    delivered_removals = removals;
    return true;
  };
  std::size_t walk_from = 0;
  if (p.trigger) {
    // The pair's own list of listeners for this side, rebuilt when the
    // target's components changed since it was made.
    const EventHook hook = type == EventType::Enter ? kTriggerEnter
                           : type == EventType::Stay ? kTriggerStay
                                                     : kTriggerExit;
    const int place = PairListeners::kStorage[side];
    PairSide& l = listener_sets[p.listeners].side[place];
    if (l.epoch != component_epoch || l.components != comps.size()) refresh_side(l, *target, self);
    if (!l.overflow) {
      for (int k = 0; k < listener_sets[p.listeners].side[place].count; ++k) {
        // Read through the index: a callback may have grown the table.
        Behaviour* b = listener_sets[p.listeners].side[place].behaviour[k];
        if (!b->handles(hook) || !b->is_active_and_enabled()) continue;
        switch (type) {
          case EventType::Enter: world.guarded(b, "on_trigger_enter", [&] { b->on_trigger_enter(*other); }); break;
          case EventType::Stay: world.guarded(b, "on_trigger_stay", [&] { b->on_trigger_stay(*other); }); break;
          case EventType::Exit: world.guarded(b, "on_trigger_exit", [&] { b->on_trigger_exit(*other); }); break;
        }
        if (!still_there()) return;
        PairSide& after = listener_sets[p.listeners].side[place];
        if (comps.size() != after.components) {
          // The callback added a component: it is called too, past this one.
          walk_from = after.index[k] + 1u;
          after.epoch = 0;
          stay_calls_current = false;
          break;
        }
      }
      if (walk_from == 0) return;
    }
  }
  Collision col;
  if (!p.trigger) {
    const ColliderRec& o = recs[other_slot];
    col.collider = other;
    col.game_object = o.object;
    col.rigidbody = o.attached ? o.attached->rb : nullptr;
    col.this_collider = self;
    if (type != EventType::Exit) {
      col.point = p.point;
      col.normal = self_is_a ? p.normal : -p.normal;
      col.separation = p.separation;
    }
    col.relative_velocity = velocity_of(recs[self_slot]) - velocity_of(o);
  }
  // Components are only ever removed at the end of a frame, so indexes stay
  // valid while callbacks run; one added by a callback is called too.
  const EventHook hook = p.trigger ? (type == EventType::Enter  ? kTriggerEnter
                                      : type == EventType::Stay ? kTriggerStay
                                                                : kTriggerExit)
                                   : (type == EventType::Enter ? kCollisionEnter : kCollisionExit);
  if (!p.trigger && type == EventType::Stay) return;  // collisions have enter and exit only
  for (std::size_t i = walk_from; i < comps.size(); ++i) {
    Component* c = comps[i];
    if (c == self || !c->is_behaviour()) continue;
    auto* b = static_cast<Behaviour*>(c);
    if (!b->handles(hook) || !b->is_active_and_enabled()) continue;
    if (p.trigger) {
      switch (type) {
        case EventType::Enter: world.guarded(b, "on_trigger_enter", [&] { b->on_trigger_enter(*other); }); break;
        case EventType::Stay: world.guarded(b, "on_trigger_stay", [&] { b->on_trigger_stay(*other); }); break;
        case EventType::Exit: world.guarded(b, "on_trigger_exit", [&] { b->on_trigger_exit(*other); }); break;
      }
    } else {
      switch (type) {
        case EventType::Enter: world.guarded(b, "on_collision_enter", [&] { b->on_collision_enter(col); }); break;
        case EventType::Stay: break;  // collisions have enter and exit only
        case EventType::Exit: world.guarded(b, "on_collision_exit", [&] { b->on_collision_exit(col); }); break;
      }
    }
    if (!still_there()) return;
  }
}

}  // namespace physics_detail

// ============================================================================
// PhysicsWorld

PhysicsWorld::PhysicsWorld(World& world) : world_(world), impl_(std::make_unique<Impl>(*this)) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::set_gravity(const Vec3& g) {
  gravity_ = g;
  impl_->dynamics.setGravity(bt(g));
  for (auto& b : impl_->bodies)
    if (b->gravity && !b->kinematic) b->body->setGravity(bt(g));
}

void PhysicsWorld::fixed_step() { impl_->step(); }

void PhysicsWorld::begin_bulk() {
  ++impl_->broadphase.bulk;
  impl_->pair_cache.bulk = true;
}

void PhysicsWorld::end_bulk() {
  if (impl_->broadphase.bulk == 0 || --impl_->broadphase.bulk > 0) return;
  impl_->pair_cache.bulk = false;
  impl_->settle_broadphase(true);
}

void PhysicsWorld::sync_transforms() { impl_->sync(false); }

void PhysicsWorld::on_component_destroyed(Component& c) {
  if (++impl_->component_epoch == 0) impl_->component_epoch = 1;  // the pairs' lists of listeners may name it
  if (auto* col = dynamic_cast<Collider*>(&c)) {
    if (col->physics_ == this) impl_->remove_collider(*col);
  } else if (auto* rb = dynamic_cast<Rigidbody*>(&c)) {
    if (rb->physics_ == this) impl_->remove_body(*rb);
  }
}

PhysicsStats PhysicsWorld::stats() const {
  PhysicsStats s;
  s.colliders = impl_->live_colliders;
  s.bodies = impl_->bodies.size();
  for (const PairRec& p : impl_->trigger_pairs) s.trigger_pairs += !p.dead;
  for (const PairRec& p : impl_->collision_pairs) s.collision_pairs += !p.dead;
  s.trigger_tests = impl_->trigger_tests;
  s.steps = impl_->steps;
  return s;
}

bool PhysicsWorld::touching(const Collider& a, const Collider& b) const {
  if (!a.registered() || !b.registered() || a.physics_ != this || b.physics_ != this) return false;
  const std::uint64_t key = pair_key(a.slot_, b.slot_);
  for (const std::vector<PairRec>* list : {&impl_->trigger_pairs, &impl_->collision_pairs}) {
    auto it = std::lower_bound(list->begin(), list->end(), key, [](const PairRec& p, std::uint64_t k) { return p.key < k; });
    for (; it != list->end() && it->key == key; ++it)
      if (!it->dead) return true;
  }
  return false;
}

// --- Ray casts ------------------------------------------------------------------

namespace {

struct RayCallback final : btCollisionWorld::RayResultCallback {
  RayCallback(const Impl& impl, std::uint32_t mask, bool triggers, const btVector3& from, const btVector3& to,
              float length, std::vector<RaycastHit>* all)
      : impl(impl), mask(mask), triggers(triggers), from(from), to(to), length(length), all(all) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!triggers && !o->hasContactResponse()) return false;
    // (The library marks kinematic bodies static too.)
    if (statics_only && (!o->isStaticObject() || o->isKinematicObject())) return false;
    std::uint32_t slot = impl.slot_of(o, -1);
    if (slot == kNoSlot) return false;
    return (layer_bit(impl.recs[slot].object->layer) & mask) != 0;
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
    int child = -1;
    if (r.m_localShapeInfo && r.m_collisionObject->getUserIndex() < 0) child = r.m_localShapeInfo->m_triangleIndex;
    std::uint32_t slot = impl.slot_of(r.m_collisionObject, child);
    if (slot == kNoSlot) return m_closestHitFraction;
    RaycastHit h;
    h.point = to_vec(from.lerp(to, r.m_hitFraction));
    btVector3 n = normal_in_world ? r.m_hitNormalLocal
                                  : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    h.normal = math::normalized(to_vec(n));
    h.distance = r.m_hitFraction * length;
    h.collider = impl.recs[slot].collider;
    m_collisionObject = r.m_collisionObject;
    if (all) {
      all->push_back(h);
      return m_closestHitFraction;
    }
    if (r.m_hitFraction <= m_closestHitFraction) {
      best = h;
      m_closestHitFraction = r.m_hitFraction;
    }
    return m_closestHitFraction;
  }

  const Impl& impl;
  std::uint32_t mask;
  bool triggers;
  btVector3 from, to;
  float length;
  std::vector<RaycastHit>* all;
  RaycastHit best;
  bool statics_only = false;
};

constexpr float kMaxRayLength = 1e5f;

// Whether the segment from `from` to `to` meets the box from `lo` to `hi`, its
// boundary (and a hair around it) included: a line along a face is left to the
// shape's own test.
bool segment_meets_box(const btVector3& from, const btVector3& to, const btVector3& lo, const btVector3& hi) {
  constexpr float kPad = 1e-4f;
  float t0 = 0.0f, t1 = 1.0f;
  for (int i = 0; i < 3; ++i) {
    const float low = lo[i] - kPad, high = hi[i] + kPad, d = to[i] - from[i];
    if (std::fabs(d) < 1e-12f) {
      if (from[i] < low || from[i] > high) return false;
      continue;
    }
    float a = (low - from[i]) / d, b = (high - from[i]) / d;
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    if (t0 > t1) return false;
  }
  return true;
}

}  // namespace

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float max_distance, std::uint32_t layer_mask,
                           RaycastHit& hit, QueryTriggers triggers) {
  Vec3 dir = math::normalized(direction);
  if (dir == Vec3(0.0f) || !(max_distance > 0.0f)) return false;
  float length = std::min(max_distance, kMaxRayLength);
  impl_->sync(false);
  impl_->settle_broadphase(false);
  btVector3 from = bt(origin), to = bt(origin + dir * length);
  RayCallback cb(*impl_, layer_mask, triggers == QueryTriggers::Collide, from, to, length, nullptr);
  impl_->dynamics.rayTest(from, to, cb);
  if (!cb.hasHit() || !cb.best.collider) return false;
  hit = cb.best;
  return true;
}

namespace {
// Every hit along a ray, nearest first; `statics_only` leaves out anything
// with a body (and triggers).
std::size_t ray_hits(Impl& impl, const Vec3& origin, const Vec3& direction, float max_distance,
                     std::uint32_t layer_mask, std::vector<RaycastHit>& hits, bool triggers, bool statics_only) {
  hits.clear();
  Vec3 dir = math::normalized(direction);
  if (dir == Vec3(0.0f) || !(max_distance > 0.0f)) return 0;
  float length = std::min(max_distance, kMaxRayLength);
  impl.sync(false);
  impl.settle_broadphase(false);
  btVector3 from = bt(origin), to = bt(origin + dir * length);
  RayCallback cb(impl, layer_mask, triggers, from, to, length, &hits);
  cb.statics_only = statics_only;
  impl.dynamics.rayTest(from, to, cb);
  std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return hits.size();
}
}  // namespace

std::size_t PhysicsWorld::raycast_all(const Vec3& origin, const Vec3& direction, float max_distance,
                                      std::uint32_t layer_mask, std::vector<RaycastHit>& hits, QueryTriggers triggers) {
  return ray_hits(*impl_, origin, direction, max_distance, layer_mask, hits, triggers == QueryTriggers::Collide, false);
}

std::size_t PhysicsWorld::raycast_all_static(const Vec3& origin, const Vec3& direction, float max_distance,
                                             std::uint32_t layer_mask, std::vector<RaycastHit>& hits) {
  return ray_hits(*impl_, origin, direction, max_distance, layer_mask, hits, false, true);
}

void PhysicsWorld::gather_statics(const Vec3& lo, const Vec3& hi, std::uint32_t layer_mask, NearStatics& near) {
  impl_->sync_statics();
  impl_->settle_broadphase(false);  // boxes of a bulk pass into the trees walked below
  near.objects_.clear();
  near.layer_mask_ = layer_mask;
  near.lo_ = lo;
  near.hi_ = hi;
  near.stamp_ = impl_->static_stamp;
  const btDbvtVolume box = btDbvtVolume::FromMM(bt(lo), bt(hi));
  const btVector3 none(0, 0, 0);
  RayCallback filter(*impl_, layer_mask, false, none, none, 0.0f, nullptr);
  filter.statics_only = true;
  std::vector<const btDbvtNode*>& stack = impl_->node_stack;
  // Both of the broad phase's trees: static colliders placed lately are
  // still in the first.
  for (btDbvt& tree : impl_->broadphase.m_sets) {
    if (!tree.m_root) continue;
    stack.clear();
    stack.push_back(tree.m_root);
    while (!stack.empty()) {
      const btDbvtNode* n = stack.back();
      stack.pop_back();
      if (!Intersect(n->volume, box)) continue;
      if (n->isinternal()) {
        stack.push_back(n->childs[0]);
        stack.push_back(n->childs[1]);
        continue;
      }
      auto* proxy = static_cast<btBroadphaseProxy*>(n->data);
      if (filter.needsCollision(proxy)) near.objects_.push_back(proxy->m_clientObject);
    }
  }
}

std::size_t PhysicsWorld::raycast_all_static(const NearStatics& near, const Vec3& origin, const Vec3& direction,
                                             float max_distance, std::vector<RaycastHit>& hits) {
  Vec3 dir = math::normalized(direction);
  if (dir == Vec3(0.0f) || !(max_distance > 0.0f)) {
    hits.clear();
    return 0;
  }
  const float length = std::min(max_distance, kMaxRayLength);
  impl_->sync_statics();
  const Vec3 end = origin + dir * length;
  auto inside = [&](const Vec3& p) {
    return p.x >= near.lo_.x && p.y >= near.lo_.y && p.z >= near.lo_.z && p.x <= near.hi_.x && p.y <= near.hi_.y &&
           p.z <= near.hi_.z;
  };
  if (near.stamp_ != impl_->static_stamp || !inside(origin) || !inside(end))
    return raycast_all_static(origin, direction, max_distance, near.layer_mask_, hits);
  hits.clear();
  if (near.objects_.empty()) return 0;  // a clear view, the usual case
  const btVector3 from = bt(origin), to = bt(end);
  RayCallback cb(*impl_, near.layer_mask_, false, from, to, length, &hits);
  cb.statics_only = true;
  const btTransform from_at(btQuaternion::getIdentity(), from), to_at(btQuaternion::getIdentity(), to);
  for (const void* p : near.objects_) {
    auto* o = static_cast<btCollisionObject*>(const_cast<void*>(p));
    btBroadphaseProxy* proxy = o->getBroadphaseHandle();
    // The line against the box the broad phase keeps for it, then its shape.
    if (!segment_meets_box(from, to, proxy->m_aabbMin, proxy->m_aabbMax) || !cb.needsCollision(proxy)) continue;
    btCollisionWorld::rayTestSingle(from_at, to_at, o, o->getCollisionShape(), o->getWorldTransform(), cb);
  }
  std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return hits.size();
}

Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attached_rigidbody() : nullptr; }

Transform* RaycastHit::transform() const {
  if (!collider) return nullptr;
  if (Rigidbody* rb = collider->attached_rigidbody()) return &rb->transform();
  return &collider->transform();
}

bool Bounds::contains(const Vec3& p) const {
  Vec3 lo = min(), hi = max();
  return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
}

bool Bounds::intersects(const Bounds& o) const {
  Vec3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
  return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
}

}  // namespace eng
