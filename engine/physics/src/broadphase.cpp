// The broad phase's bulk passes: boxes made while a scene is built go into
// the trees together, boxes taken out while one is cleared leave together.
#include "engine/physics/src/internal.hpp"

#include <algorithm>
#include <new>

namespace eng::physics_detail {

namespace {

// The library's stage lists (links[0] the previous proxy, links[1] the next).
void list_append(btDbvtProxy* item, btDbvtProxy*& list) {
  item->links[0] = nullptr;
  item->links[1] = list;
  if (list) list->links[0] = item;
  list = item;
}

void list_remove(btDbvtProxy* item, btDbvtProxy*& list) {
  if (item->links[0]) item->links[0]->links[1] = item->links[1];
  else list = item->links[1];
  if (item->links[1]) item->links[1]->links[0] = item->links[0];
}

btDbvtNode* new_node() { return new (btAlignedAlloc(sizeof(btDbvtNode), 16)) btDbvtNode(); }

void set_centre(float (&centre)[3], const btDbvtVolume& box) {
  const btVector3 c = box.Center();
  centre[0] = c.x();
  centre[1] = c.y();
  centre[2] = c.z();
}

// Hands each pair of overlapping leaves to the pair cache, as the library's
// own tree walks do (lower id first; the cache applies the groups).
struct PairFinder final : btDbvt::ICollide {
  explicit PairFinder(btDbvtBroadphase& bp) : bp(bp) {}
  void Process(const btDbvtNode* a, const btDbvtNode* b) override {
    if (a == b) return;
    auto* pa = static_cast<btDbvtProxy*>(a->data);
    auto* pb = static_cast<btDbvtProxy*>(b->data);
    if (pa->m_uniqueId > pb->m_uniqueId) std::swap(pa, pb);
    bp.m_paircache->addOverlappingPair(pa, pb);
    ++bp.m_newpairs;
  }
  void Process(const btDbvtNode* n) override { Process(n, proxy->leaf); }
  btDbvtBroadphase& bp;
  btDbvtProxy* proxy = nullptr;
};

// Fewer new boxes than this go into the first tree one by one, as outside a
// bulk pass; more are built into a tree of their own.
constexpr std::size_t kOneByOne = 64;
// A tree this small loses its leaves one by one however many go.
constexpr int kSmallTree = 64;

}  // namespace

Broadphase::Broadphase(btOverlappingPairCache* cache)
    : btDbvtBroadphase(cache), nobody_proxy_(btVector3(0, 0, 0), btVector3(0, 0, 0), &nobody_, 0, 0) {
  nobody_.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  nobody_.setUserIndex(-1);
  nobody_.setUserIndex2(-1);
  nobody_.setUserPointer(nullptr);
  nobody_.setBroadphaseHandle(&nobody_proxy_);
  nobody_proxy_.m_uniqueId = 0;
  made_.reserve(64);
  gone_[0].reserve(64);
  gone_[1].reserve(64);
}

Broadphase::~Broadphase() {
  for (btDbvtProxy* p : made_) btAlignedFree(p);
  for (std::vector<btDbvtProxy*>& gone : gone_)
    for (btDbvtProxy* p : gone) btAlignedFree(p);  // their leaves go with the trees
  nobody_.setBroadphaseHandle(nullptr);
}

btBroadphaseProxy* Broadphase::createProxy(const btVector3& lo, const btVector3& hi, int shape_type, void* user,
                                           int group, int mask, btDispatcher* dispatcher) {
  if (bulk == 0) return btDbvtBroadphase::createProxy(lo, hi, shape_type, user, group, mask, dispatcher);
  auto* proxy = new (btAlignedAlloc(sizeof(btDbvtProxy), 16)) btDbvtProxy(lo, hi, user, group, mask);
  proxy->stage = m_stageCurrent;
  proxy->m_uniqueId = ++m_gid;
  proxy->leaf = nullptr;
  made_.push_back(proxy);
  return proxy;
}

void Broadphase::destroyProxy(btBroadphaseProxy* abs, btDispatcher* dispatcher) {
  auto* proxy = static_cast<btDbvtProxy*>(abs);
  if (!proxy->leaf) {
    // Made in this pass (most often just now: searched from the end).
    auto it = std::find(made_.rbegin(), made_.rend(), proxy);
    if (it != made_.rend()) {
      *it = made_.back();
      made_.pop_back();
    }
    m_paircache->removeOverlappingPairsContainingProxy(proxy, dispatcher);
    btAlignedFree(proxy);
    return;
  }
  if (bulk == 0) {
    btDbvtBroadphase::destroyProxy(abs, dispatcher);
    return;
  }
  // Its pairs end now; its leaf stays, naming nobody, until the pass ends.
  list_remove(proxy, m_stageRoots[proxy->stage]);
  m_paircache->removeOverlappingPairsContainingProxy(proxy, dispatcher);
  proxy->m_clientObject = &nobody_;
  proxy->m_collisionFilterGroup = 0;
  proxy->m_collisionFilterMask = 0;
  gone_[proxy->stage == STAGECOUNT ? 1 : 0].push_back(proxy);
  m_needcleanup = true;
}

void Broadphase::setAabb(btBroadphaseProxy* abs, const btVector3& lo, const btVector3& hi, btDispatcher* dispatcher) {
  auto* proxy = static_cast<btDbvtProxy*>(abs);
  if (!proxy->leaf) {
    proxy->m_aabbMin = lo;
    proxy->m_aabbMax = hi;
    return;
  }
  btDbvtBroadphase::setAabb(abs, lo, hi, dispatcher);
}

void Broadphase::rayTest(const btVector3& from, const btVector3& to, btBroadphaseRayCallback& callback,
                         const btVector3& lo, const btVector3& hi) {
  // Leaves of boxes gone meet nobody: only the new boxes need to be in.
  if (!made_.empty()) settle_made();
  btDbvtBroadphase::rayTest(from, to, callback, lo, hi);
}

void Broadphase::aabbTest(const btVector3& lo, const btVector3& hi, btBroadphaseAabbCallback& callback) {
  if (!made_.empty()) settle_made();
  btDbvtBroadphase::aabbTest(lo, hi, callback);
}

void Broadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
  settle();
  btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
}

Broadphase::Settled Broadphase::settle() {
  Settled s;
  if (!gone_[0].empty() || !gone_[1].empty()) settle_gone(s);
  if (!made_.empty()) s.inserts = settle_made(&s);
  return s;
}

btDbvtNode* Broadphase::build(Item* items, int n, btDbvtNode* parent) {
  if (n == 1) {
    Item& it = items[0];
    btDbvtNode* leaf = it.leaf;
    if (!leaf) {
      // Made here, in the tree's order, so neighbours in space sit together.
      leaf = new_node();
      leaf->childs[1] = nullptr;
      leaf->data = it.proxy;
      leaf->volume = it.box;
      it.proxy->leaf = leaf;
    }
    leaf->parent = parent;
    return leaf;
  }
  // Halves by count along the axis the centres spread most on.
  float lo[3] = {items[0].centre[0], items[0].centre[1], items[0].centre[2]};
  float hi[3] = {lo[0], lo[1], lo[2]};
  for (int i = 1; i < n; ++i)
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], items[i].centre[k]);
      hi[k] = std::max(hi[k], items[i].centre[k]);
    }
  int axis = 0;
  for (int k = 1; k < 3; ++k)
    if (hi[k] - lo[k] > hi[axis] - lo[axis]) axis = k;
  const int half = n / 2;
  std::nth_element(items, items + half, items + n,
                   [axis](const Item& a, const Item& b) { return a.centre[axis] < b.centre[axis]; });
  btDbvtNode* node = new_node();
  node->parent = parent;
  btDbvtNode* first = build(items, half, node);
  btDbvtNode* second = build(items + half, n - half, node);
  node->childs[0] = first;
  node->childs[1] = second;
  Merge(first->volume, second->volume, node->volume);
  return node;
}

void Broadphase::settle_gone(Settled& s) {
  for (int i = 0; i < 2; ++i) {
    std::vector<btDbvtProxy*>& gone = gone_[i];
    if (gone.empty()) continue;
    btDbvt& tree = m_sets[i];
    const int count = static_cast<int>(gone.size());
    if (count * 4 < tree.m_leaves || tree.m_leaves < kSmallTree) {
      // A few: each leaf out on its own.
      for (btDbvtProxy* p : gone) {
        tree.remove(p->leaf);
        btAlignedFree(p);
      }
      gone.clear();
      continue;
    }
    // Much of the tree went: one walk frees it, and what is left is built
    // again (when all of it went, its leaves are not even looked at). The
    // walk takes the first child first, the order build() made the nodes in,
    // so it mostly reads memory in order.
    const bool all = count == tree.m_leaves;
    items_.clear();
    queue_.clear();
    if (tree.m_root) queue_.push_back(tree.m_root);
    while (!queue_.empty()) {
      btDbvtNode* n = queue_.back();
      queue_.pop_back();
      if (n->isinternal()) {
        queue_.push_back(n->childs[1]);
        queue_.push_back(n->childs[0]);
        btAlignedFree(n);
        continue;
      }
      auto* p = static_cast<btDbvtProxy*>(n->data);
      if (all || p->m_clientObject == &nobody_) {
        btAlignedFree(n);
        continue;
      }
      items_.push_back({n->volume, n, p, {}});
      set_centre(items_.back().centre, n->volume);
    }
    tree.m_root = items_.empty() ? nullptr : build(items_.data(), static_cast<int>(items_.size()), nullptr);
    tree.m_leaves = static_cast<int>(items_.size());
    s.balanced[i] = true;
    for (btDbvtProxy* p : gone) btAlignedFree(p);
    gone.clear();
  }
}

int Broadphase::settle_made(Settled* s) {
  PairFinder finder(*this);
  if (made_.size() < kOneByOne) {
    // What the library does for each new box outside a pass.
    for (btDbvtProxy* p : made_) {
      const btDbvtVolume box = btDbvtVolume::FromMM(p->m_aabbMin, p->m_aabbMax);
      p->stage = m_stageCurrent;
      p->leaf = m_sets[0].insert(box, p);
      list_append(p, m_stageRoots[m_stageCurrent]);
      finder.proxy = p;
      m_sets[0].collideTV(m_sets[0].m_root, box, finder);
      m_sets[1].collideTV(m_sets[1].m_root, box, finder);
    }
    const int n = static_cast<int>(made_.size());
    made_.clear();
    return n;
  }
  // One tree of the new boxes of each set, their pairs found within and
  // against both trees, then hung beside that tree's root. Boxes of objects
  // the library moves (in its world) go to the first tree, as one by one;
  // those only the service places to the fixed tree, where the library would
  // move them after a few steps at rest (one that moves comes back).
  btDbvtNode* sub[2] = {nullptr, nullptr};
  int count[2] = {0, 0};
  for (int set = 0; set < 2; ++set) {
    items_.clear();
    for (btDbvtProxy* p : made_) {
      const bool moved_by_library = static_cast<btCollisionObject*>(p->m_clientObject)->getWorldArrayIndex() >= 0;
      if (moved_by_library != (set == 0)) continue;
      items_.push_back({btDbvtVolume::FromMM(p->m_aabbMin, p->m_aabbMax), nullptr, p, {}});
      set_centre(items_.back().centre, items_.back().box);
      p->stage = set == 0 ? m_stageCurrent : STAGECOUNT;
      list_append(p, m_stageRoots[p->stage]);
    }
    count[set] = static_cast<int>(items_.size());
    if (count[set] > 0) sub[set] = build(items_.data(), count[set], nullptr);
  }
  for (int set = 0; set < 2; ++set) {
    if (!sub[set]) continue;
    m_sets[set].collideTT(sub[set], sub[set], finder);
    m_sets[set].collideTT(sub[set], m_sets[0].m_root, finder);
    m_sets[set].collideTT(sub[set], m_sets[1].m_root, finder);
  }
  if (sub[0] && sub[1]) m_sets[0].collideTT(sub[0], sub[1], finder);
  int first_tree = 0;
  for (int set = 0; set < 2; ++set) {
    if (!sub[set]) continue;
    btDbvt& tree = m_sets[set];
    if (!tree.m_root) {
      tree.m_root = sub[set];
      if (s) s->balanced[set] = true;
    } else {
      btDbvtNode* root = new_node();
      root->parent = nullptr;
      root->childs[0] = tree.m_root;
      root->childs[1] = sub[set];
      Merge(tree.m_root->volume, sub[set]->volume, root->volume);
      tree.m_root->parent = root;
      sub[set]->parent = root;
      tree.m_root = root;
      if (set == 0) first_tree = count[0];  // counts as inserts there
    }
    tree.m_leaves += count[set];
  }
  made_.clear();
  return first_tree;
}

void DynamicsWorld::addRigidBody(btRigidBody* body, int group, int mask) {
  const int before = m_nonStaticRigidBodies.size();
  btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
  if (m_nonStaticRigidBodies.size() != before) body->setUserIndex3(before);
}

void DynamicsWorld::removeRigidBody(btRigidBody* body) {
  // As the library does (the last body takes its place), without the search.
  btAlignedObjectArray<btRigidBody*>& list = m_nonStaticRigidBodies;
  const int i = body->getUserIndex3();
  if (i >= 0 && i < list.size() && list[i] == body) {
    list.swap(i, list.size() - 1);
    list.pop_back();
    if (i < list.size()) list[i]->setUserIndex3(i);
  } else {
    list.remove(body);
  }
  body->setUserIndex3(-1);
  btCollisionWorld::removeCollisionObject(body);
}

}  // namespace eng::physics_detail
