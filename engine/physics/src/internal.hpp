// Bullet-side records of the physics service (not part of the public API).
#pragma once

#include "engine/physics/physics.hpp"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace eng::physics_detail {

// Collision groups (one bit each) and who meets whom in the broad phase.
enum Group : int {
  kGroupStatic = 1 << 6,
  kGroupDynamic = 1 << 7,
  kGroupKinematic = 1 << 8,  // kinematic bodies, colliders that follow a body, controllers
  kGroupTrigger = 1 << 9,
};
inline constexpr int kMaskStatic = kGroupDynamic | kGroupKinematic | kGroupTrigger;
inline constexpr int kMaskDynamic = kGroupStatic | kGroupDynamic | kGroupKinematic | kGroupTrigger;
inline constexpr int kMaskKinematic = kGroupStatic | kGroupDynamic | kGroupKinematic | kGroupTrigger;
inline constexpr int kMaskTrigger = kGroupStatic | kGroupDynamic | kGroupKinematic;

// Gap (metres) up to which a trigger counts as overlapped, and a contact as touching.
inline constexpr float kTriggerTolerance = 1e-3f;
inline constexpr float kContactTolerance = 5e-3f;

inline btVector3 bt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 to_vec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion bt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat to_quat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

enum class Kind : std::uint8_t { Static, Trigger, Kinematic, Dynamic };

struct BodyRec;

// One registered collider. Its slot number names it in pair keys.
struct ColliderRec {
  Collider* collider = nullptr;
  Handle handle;                      // to check the collider is still alive
  GameObject* object = nullptr;       // the collider's object
  GameObject* body_object = nullptr;  // the attached body's object when it is another one
  BodyRec* attached = nullptr;        // the body it moves with (own object's or an ancestor's)
  BodyRec* compound = nullptr;        // set when it is part of its body's shape
  BodyRec* rider_of = nullptr;        // the body whose riders list holds it
  std::unique_ptr<btCollisionObject> own;  // its own collision object otherwise
  std::vector<std::uint32_t> partners;    // the other slot of each pair it is in
  Kind kind = Kind::Static;           // of the own object
  std::uint32_t version = 0;          // transform version last synced
  std::uint32_t moved = 0;            // epoch of the last pose change
  std::uint32_t generation = 0;
  bool live = false;
  bool trigger = false;
  bool controller = false;
  // Controllers: the last move found nothing to push out of, and ended here
  // at this epoch; the next one needs no recovery unless something moved.
  bool at_rest = false;
  std::uint32_t rest_epoch = 0;
  Vec3 rest_position{0.0f};
};

// A transform the service watches: the colliders on its object.
struct WatchRec {
  Transform* transform = nullptr;
  std::vector<std::uint32_t> slots;
};

struct BodyRec {
  Rigidbody* rb = nullptr;
  GameObject* object = nullptr;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btSphereShape> placeholder;  // shape of a body without colliders
  std::vector<std::uint32_t> children;         // collider slots, in compound order
  std::vector<std::uint32_t> riders;           // collider slots that ride on it
  std::size_t index = 0;                       // in Impl::bodies
  std::uint32_t version = 0;
  std::uint32_t moved = 0;
  btVector3 pre_velocity{0, 0, 0};  // before the last step (what collision events report)
  float mass = 0.0f;
  int constraints = -1;
  bool kinematic = false;
  bool gravity = true;
  bool in_world = false;
  bool shape_dirty = true;
};

// The dispatcher decides which pairs the library's own narrow phase runs:
// never pairs with a trigger (their overlap is tested separately, once per
// step), never two static or kinematic objects.
class Dispatcher final : public btCollisionDispatcher {
 public:
  enum Mode : std::uint8_t { kNormal, kTriggerTest, kController };
  using btCollisionDispatcher::btCollisionDispatcher;
  Mode mode = kNormal;
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;
  // Trigger tests keep no contacts: their algorithms all share one manifold
  // that is not among the library's (its islands and our contact pass never
  // see them).
  btPersistentManifold* getNewManifold(const btCollisionObject* a, const btCollisionObject* b) override;
  void releaseManifold(btPersistentManifold* manifold) override;
  btPersistentManifold trigger_manifold;
};

// A broad-phase pair with a trigger in it. The library never sees these (its
// dispatch, islands and clean-up walk only contact pairs); the service tests
// them itself, and a pair of two objects that never move is tested again only
// when one of them does.
struct TriggerPair {
  static constexpr std::uint32_t kNotQueued = ~std::uint32_t{0};
  btBroadphaseProxy* proxy[2] = {nullptr, nullptr};
  btCollisionAlgorithm* algorithm = nullptr;
  std::uint32_t tested = 0;  // epoch of the last test (0: none yet)
  std::uint32_t queued = kNotQueued;  // its place in the test queue (pairs of fixed objects)
  float breaking = 0.0f;     // the reach the library would give a manifold of these two
  float processing = 0.0f;
  bool touched = false;      // what the last test found
};

// The library's pair cache, knowing each object's partners: taking an object
// out visits its own pairs instead of every pair in the world. Objects are
// known by their user index 2 (from acquire); others fall back to the walk.
// Pairs with a trigger are kept apart, densely: those of two objects outside
// the library's world (static colliders and triggers, which move only when
// the service places them) and those with a side in it.
class PairCache final : public btHashedOverlappingPairCache {
 public:
  // A reference to a trigger pair: its index, bit 31 set for a moving pair.
  static constexpr std::uint32_t kMoving = 1u << 31;
  static constexpr std::uint32_t kGone = ~std::uint32_t{0};

  int acquire();
  void release(int id);
  btBroadphasePair* addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) override;
  void* removeOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b, btDispatcher* dispatcher) override;
  void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
  void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;

  // Trigger pairs.
  std::vector<TriggerPair>& fixed_pairs() { return fixed_; }
  std::vector<TriggerPair>& moving_pairs() { return moving_; }
  // Fixed pairs to test at the next step (kGone: removed since), in order.
  std::vector<std::uint32_t>& queue() { return queue_; }
  // Queues the fixed pairs of an object placed anew.
  void queue_pairs_of(const btCollisionObject& o);
  void remove_trigger_pair(std::uint32_t ref, btDispatcher* dispatcher);
  // Whether a pair that touched at its last test went since the last call.
  bool take_touching_removed() {
    const bool r = touching_removed_;
    touching_removed_ = false;
    return r;
  }
  std::size_t trigger_pair_count() const { return fixed_.size() + moving_.size(); }

  // While a bulk pass is open, the trigger pairs of an object taken out are
  // left in the lists (its own list of them is emptied) for sweep() to drop
  // in one pass over the lists: the other side's list and the pairs' places
  // are put right there, not at each removal. `gone` tells a taken-out box.
  bool bulk = false;
  void sweep(btDispatcher* dispatcher, bool (*gone)(const btBroadphaseProxy*));
  bool unswept() const { return unswept_; }

 private:
  static int id_of(const btBroadphaseProxy* p) {
    return static_cast<const btCollisionObject*>(p->m_clientObject)->getUserIndex2();
  }
  static bool has_trigger(const btBroadphaseProxy* a, const btBroadphaseProxy* b) {
    return !static_cast<const btCollisionObject*>(a->m_clientObject)->hasContactResponse() ||
           !static_cast<const btCollisionObject*>(b->m_clientObject)->hasContactResponse();
  }
  TriggerPair& at(std::uint32_t ref) { return ref & kMoving ? moving_[ref & ~kMoving] : fixed_[ref]; }
  std::uint32_t find_trigger_pair(const btBroadphaseProxy* a, const btBroadphaseProxy* b) const;
  void queue_pair(std::uint32_t index);
  void forget(btBroadphaseProxy* of, btBroadphaseProxy* other);
  std::vector<std::vector<btBroadphaseProxy*>> partners_;
  std::vector<std::vector<std::uint32_t>> trigger_refs_;  // per object id
  std::vector<TriggerPair> fixed_;
  std::vector<TriggerPair> moving_;
  std::vector<std::uint32_t> queue_;
  bool touching_removed_ = false;
  bool unswept_ = false;
  std::vector<std::uint32_t> remap_;  // scratch of sweep
  std::vector<int> free_;
  std::vector<btBroadphaseProxy*> scratch_;
  std::vector<std::uint32_t> ref_scratch_;
};

// The library's broad phase, able to take many boxes in or out at once.
// While a bulk pass is open (a scene built or cleared) a new box waits
// outside the trees and a removed one stays in its tree as a leaf nobody
// meets (its pairs end at once, as before); settle() then builds one tree of
// the new boxes, finds their pairs in one pass, and rebuilds a tree from what
// is left when much of it went. Queries and steps settle first.
class Broadphase final : public btDbvtBroadphase {
 public:
  explicit Broadphase(btOverlappingPairCache* cache);
  ~Broadphase() override;
  btBroadphaseProxy* createProxy(const btVector3& lo, const btVector3& hi, int shape_type, void* user, int group,
                                 int mask, btDispatcher* dispatcher) override;
  void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
  void setAabb(btBroadphaseProxy* proxy, const btVector3& lo, const btVector3& hi, btDispatcher* dispatcher) override;
  void rayTest(const btVector3& from, const btVector3& to, btBroadphaseRayCallback& callback,
               const btVector3& lo = btVector3(0, 0, 0), const btVector3& hi = btVector3(0, 0, 0)) override;
  void aabbTest(const btVector3& lo, const btVector3& hi, btBroadphaseAabbCallback& callback) override;
  void calculateOverlappingPairs(btDispatcher* dispatcher) override;

  int bulk = 0;  // open bulk passes
  struct Settled {
    int inserts = 0;                  // boxes put into the first tree one by one
    bool balanced[2] = {false, false};  // trees built afresh
  };
  // Brings the trees up to date.
  Settled settle();
  // Only the new boxes (what a query needs).
  Settled settle_made_only() {
    Settled s;
    if (!made_.empty()) s.inserts = settle_made(&s);
    return s;
  }
  bool settled() const { return made_.empty() && gone_[0].empty() && gone_[1].empty(); }
  // Whether the box was destroyed in the open pass (it names nobody, until the pass settles).
  static bool is_gone(const btBroadphaseProxy* p) {
    return p->m_collisionFilterGroup == 0 && p->m_collisionFilterMask == 0;
  }
  bool has_made() const { return !made_.empty(); }

 private:
  struct Item {
    btDbvtVolume box;
    btDbvtNode* leaf;     // an existing leaf, or null for a new box's
    btDbvtProxy* proxy;
    float centre[3];
  };
  int settle_made(Settled* s = nullptr);
  void settle_gone(Settled& s);
  btDbvtNode* build(Item* items, int n, btDbvtNode* parent);
  std::vector<btDbvtProxy*> made_;  // outside the trees
  // Boxes destroyed, per tree: their leaves are still in it, and they name nobody.
  std::vector<btDbvtProxy*> gone_[2];
  std::vector<Item> items_;
  std::vector<btDbvtNode*> queue_;
  btCollisionObject nobody_;  // what a gone leaf names: in no group, meeting nobody
  btBroadphaseProxy nobody_proxy_;
};

// The library's world, taking a body out without searching its list of
// moving bodies for it (each body keeps its place there in its user index 3):
// clearing a scene of many bodies is then linear.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  using btDiscreteDynamicsWorld::addRigidBody;
  void addRigidBody(btRigidBody* body, int group, int mask) override;
  void removeRigidBody(btRigidBody* body) override;
};

enum class EventType : std::uint8_t { Enter, Stay, Exit };

struct PairRec {
  std::uint64_t key = 0;  // (lower slot << 32) | higher slot
  std::uint32_t a = 0, b = 0;
  bool trigger = false;
  bool entered = false;  // its enter has been delivered
  std::uint32_t listeners = kNoSlot;  // trigger pairs: who hears them, once delivered
  bool dead = false;     // ended by a collider leaving while events were being delivered
  float separation = 0.0f;
  Vec3 point{0.0f};
  Vec3 normal{0.0f};  // from b towards a
};

// Who hears a trigger pair: per side (a's object, the body object it rides
// on, then b's two), its behaviours that take trigger events, in component
// order, with their component index. Built when the pair is first delivered
// and again for a side whose object's components came or went.
struct PairSide {
  static constexpr int kListeners = 2;  // more: that side walks its components
  std::uint32_t epoch = 0;              // Impl::component_epoch when built (0: never)
  std::uint32_t components = 0;         // the target's component count then
  std::uint8_t count = 0;
  bool overflow = false;
  std::uint16_t index[kListeners] = {};
  Behaviour* behaviour[kListeners] = {};
};
static_assert(sizeof(PairSide) == 32);

// A trigger pair's listeners, with the pair's colliders and the four targets
// read from the collider records (again whenever an attachment changed): a
// step's delivery to the two objects reads these two lines and the objects.
struct alignas(64) PairListeners {
  static constexpr int kStorage[4] = {0, 2, 1, 3};  // side -> its place: both objects in the second line
  std::uint64_t attached = 0;  // Impl::attach_epoch when read (0: never)
  GameObject* target[4] = {};  // by side; null: no body object on that side
  Collider* collider[2] = {};  // a's and b's
  std::uint64_t checked = 0;   // HandleTable::acquired() when every side's component count last matched
  PairSide side[4];  // by place
};
static_assert(sizeof(PairListeners) == 192);

// One stay of a step, in delivery order: a listener that takes stays, with
// its side's object and the other side's collider. While the touching pairs,
// their listeners and what the colliders ride on stay as they are, a step's
// stays stream these lines in order instead of each pair's records.
struct StayCall {
  Behaviour* behaviour = nullptr;  // null: a side with too many listeners for its list (walked)
  GameObject* target = nullptr;
  Collider* other = nullptr;
  std::uint32_t pair = 0;     // in Impl::trigger_pairs
  std::uint8_t side = 0;
  std::uint8_t listener = 0;  // its place in the side's list
};
static_assert(sizeof(StayCall) == 32);

struct Event {
  EventType type;
  std::uint32_t index;  // into pairs (enter, stay) or exits (exit)
};

struct Impl {
  explicit Impl(PhysicsWorld& owner);
  ~Impl();

  PhysicsWorld& owner;
  World& world;
  btDefaultCollisionConfiguration config;
  Dispatcher dispatcher{&config};
  PairCache pair_cache;
  Broadphase broadphase{&pair_cache};
  btGhostPairCallback ghost_pairs;
  btSequentialImpulseConstraintSolver solver;
  DynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};

  std::vector<ColliderRec> recs;
  std::vector<std::uint32_t> free_slots;
  std::vector<std::uint32_t> pending_free;  // freed once event delivery ends
  std::vector<std::unique_ptr<BodyRec>> bodies;
  std::size_t live_colliders = 0;
  std::vector<WatchRec> watches;  // by Transform::watch()
  std::vector<std::uint32_t> free_watches;
  std::vector<Transform*> moved;        // taken from the world at each sync
  std::vector<std::uint32_t> fresh;     // slots added since the last step
  std::uint64_t seen_shape_writes = ~std::uint64_t{0};
  std::vector<std::uint32_t> partner_scratch;
  struct PairAt {
    std::uint8_t list;  // 0 trigger_pairs, 1 collision_pairs
    std::uint32_t index;
    bool operator<(const PairAt& o) const { return list != o.list ? list < o.list : index < o.index; }
    bool operator==(const PairAt& o) const = default;
  };
  std::vector<PairAt> pair_scratch;
  std::vector<PairListeners> listener_sets;
  std::vector<std::uint32_t> free_listener_sets;
  std::vector<std::uint32_t> pending_listener_sets;  // freed once delivery ends
  // The step's stays while nothing changed (see StayCall), and what they
  // were made against.
  std::vector<StayCall> stay_calls;
  bool stay_calls_current = false;  // cleared whenever a trigger pair or its listeners change
  std::uint64_t stay_attach = 0;
  std::uint32_t stay_components = 0;
  std::uint64_t stay_made = 0;
  std::uint32_t component_epoch = 1;  // bumped by every component destroyed in the world (never 0)
  std::uint64_t attach_epoch = 1;     // bumped whenever colliders come, go or change what they ride on
  // Bumped whenever a collision object of a static collider or trigger is
  // placed, or any leaves the broad phase (gathered statics go stale).
  std::uint64_t static_stamp = 1;
  std::vector<const btDbvtNode*> node_stack;  // scratch of walks of the broad phase's trees

  // Pairs overlapping (triggers) or touching (collisions) now, each sorted by key.
  std::vector<PairRec> trigger_pairs;
  std::vector<PairRec> collision_pairs;
  // Trigger pair keys touching now (scratch, when they changed), those of
  // pairs with a several-part body (tested each step) this step and the last,
  // and whether a test found something else than before.
  std::vector<std::uint64_t> trigger_keys;
  std::vector<std::uint64_t> several_keys;
  std::vector<std::uint64_t> last_several_keys;
  bool trigger_flips = false;
  std::vector<PairRec> current;         // collision contacts found by this step
  std::vector<PairRec> found_triggers;  // trigger pairs of this step, sorted (when they changed)
  std::vector<PairRec> merged;          // scratch of merge_and_deliver
  bool triggers_changed = true;  // a pair ended outside the step since the last one
  std::vector<PairRec> exits;
  std::vector<Event> events;
  std::uint64_t removals = 0;  // colliders and bodies taken out so far (callbacks may do it)
  std::uint64_t delivered_removals = 0;  // the count when delivery last checked what is alive
  std::vector<std::uint32_t> slot_scratch;
  btManifoldArray manifolds;
  int dispatch_depth = 0;
  std::uint32_t epoch = 1;
  std::size_t trigger_tests = 0;
  std::uint64_t steps = 0;
  int balanced_leaves[2] = {0, 0};  // leaves in each of the broad phase's trees when last rebuilt
  int tree_inserts = 0;             // leaves we added to the first tree since
  void keep_tree_balanced(bool at_step);
  // Boxes made or taken out in a bulk pass into the trees (all: those taken
  // out too, which queries can leave for later).
  void settle_broadphase(bool all);

  // --- Colliders ---
  void add_collider(Collider& c);
  void remove_collider(Collider& c);
  void ensure_shape(Collider& c, const Vec3& scale);
  bool shape_changed(const Collider& c, const Vec3& scale) const;
  void make_own(std::uint32_t slot);
  void drop_own(std::uint32_t slot);
  void remove_own_object(btCollisionObject& o);
  void place_own(std::uint32_t slot);
  void refresh_attachment(std::uint32_t slot);
  void unride(std::uint32_t slot);
  void watch(std::uint32_t slot);
  void unwatch(std::uint32_t slot);
  void partner(std::uint32_t a, std::uint32_t b);
  void unpartner(std::uint32_t a, std::uint32_t b);
  void forget_partner(std::uint32_t of, std::uint32_t other);
  BodyRec* body_for(const GameObject& object, bool own_object_only) const;
  std::uint32_t slot_of(const btCollisionObject* o, int child) const;
  std::uint32_t moved_of(const btCollisionObject* o) const;
  Kind kind_of(const btCollisionObject* o) const;

  // --- Bodies ---
  void add_body(Rigidbody& rb);
  void remove_body(Rigidbody& rb);
  void rebuild_body(BodyRec& b);
  void apply_body_settings(BodyRec& b, bool force);
  void body_to_world(BodyRec& b, bool add);
  void teleport_body(BodyRec& b);

  // --- Step ---
  // Brings the simulation to the objects: what moved since the last sync, the
  // shape fields of new colliders, and (at a step) of every collider.
  void sync(bool step);
  void sync_moved();
  void sync_fresh();
  void sync_statics();  // what static queries need: colliders that came or moved
  void sync_fields(std::uint32_t slot);
  void sync_pose(std::uint32_t slot);
  void step();
  void find_pairs();
  // Tests a trigger pair unless neither side moved since its last test;
  // false when the pair's boxes no longer meet (the caller removes it).
  bool test_trigger_pair(TriggerPair& pair);
  void deliver_step_events();
  void prefetch_listeners(std::size_t k);  // for the stays of trigger_pairs[k] onwards
  // Turns what this step found into enter, stay and exit events against `live`.
  void merge_and_deliver(std::vector<PairRec>& live, std::vector<PairRec>& found);
  void end_pairs_of(std::uint32_t slot);
  // From the given side on (a's object, its body's, b's, its body's).
  void deliver(EventType type, PairRec& p, int first_side = 0);
  void deliver_stay(PairRec& p, int first_side = 0);  // a trigger pair's stay
  // A step's stays when the touching pairs are those of the last step.
  void deliver_stays();
  void stays_from(std::size_t k);  // pair by pair, from trigger_pairs[k] on
  // Makes stay_calls (no callbacks run); false when a pair asks for the
  // pair-by-pair way this step.
  bool build_stay_calls();
  void refresh_targets(PairListeners& l, const PairRec& p);
  void refresh_side(PairSide& s, GameObject& target, const Collider* self);
  // The stays of one side from its current list, from listener `from` on.
  void stay_listeners(PairRec& p, int side, int from, std::uint64_t made);
  // After listener k of a side heard its stay: whether the rest of the list
  // goes on (a component added by the callback is called from here instead).
  bool after_stay(PairRec& p, int side, int k, GameObject* target, Handle target_handle, Collider* other,
                  std::uint64_t made);
  void release_listeners(std::uint32_t& set);
  // The events of one side: to its collider's object, or (to_body) to the
  // object of the body it rides on.
  void send_to(EventType type, GameObject* target, std::uint32_t self_slot, std::uint32_t other_slot,
               const PairRec& p, bool self_is_a, int side);
  void free_pending();
  Vec3 velocity_of(const ColliderRec& r) const;

  // --- Controller ---
  int controller_move(CharacterController& cc, const Vec3& motion);
  bool needs_recovery(std::uint32_t slot, btPairCachingGhostObject& ghost, const btVector3& pos) const;
  // Pushes out of what overlaps; whether there was anything to push out of.
  bool recover(btPairCachingGhostObject& ghost, btVector3& pos);
  // Drops the contact points kept with everything the controller overlaps.
  void forget_contacts(btPairCachingGhostObject& ghost);
  float sweep(btPairCachingGhostObject& ghost, const btVector3& from, const btVector3& to, btVector3& normal,
              bool& hit);
};

// Flat ground (a rectangle at y = 0 of its object, facing +y): whether
// `shape` is one, and its half extents.
bool flat_ground_extent(const btCollisionShape* shape, float& half_x, float& half_z);

}  // namespace eng::physics_detail
