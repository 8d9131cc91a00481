// The level-logic checks. A level is a LevelManager with the subtree it sits
// in: the object holding it is a child of the level's root (Levels/Level1),
// or, in a scene with one level manager, the whole scene is the level.
// Objects outside every level (the player, the HUD) are shared by all levels.
//
// The checks stay sound: where the scene leaves a way open (an object some
// field or bound call names may be switched on or fired by it; a level whose
// objectives nothing in the scene reports is driven from code), they say
// nothing.
#include "game/level/level_checks.hpp"

#include "engine/physics/physics.hpp"
#include "engine/reflect/names.hpp"
#include "engine/scene/check.hpp"
#include "engine/scene/scene.hpp"
#include "game/checkpoints/checkpoint_system.hpp"
#include "game/checkpoints/companions.hpp"
#include "game/level/level_manager.hpp"
#include "game/tags.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace game {

namespace {

// The mark that objective_reports_of looks for: a string field whose `names` text equals this
// counts as a report. The two texts must match exactly, or the field is passed over in silence.
constexpr const char* kObjective = "objective";

// The map is a function-local static, so it is built at the first call, whichever file registers
// first. set_objective_reports writes to it and objective_reports_of reads it.
std::unordered_map<eng::ClassId, ObjectiveReports>& report_hooks() {
  static std::unordered_map<eng::ClassId, ObjectiveReports> hooks;
  return hooks;
}

// A checkpoint reports its objective when its action is an objective task
// that ends in TaskOK: with its marker (without, the action stops at once),
// not CallAFunction, and not a pick-up or animation fired by the vehicle (that
// one only removes the marker).
bool reports_through_task_ok(const CheckPointSystem& cp) {
  if (cp.checkPointType != CheckPoint::ObjectiveTask || cp.transform().child_count() == 0) return false;
  switch (cp.objectiveTaskType) {
    case ObjectiveTaskType::None: return true;
    case ObjectiveTaskType::CallAFunction: return false;
    case ObjectiveTaskType::PickORPlace:
    case ObjectiveTaskType::OnlyAnimation: return cp.trigger == Trigger::Player;
  }
  // Reached only by a value outside the cases above; it counts as not reporting.
  return false;
}

// The hook for CheckPointSystem. The cast is unchecked, so it may only be registered under that
// class's id. An empty ObjectiveName is passed on, unlike in the default of objective_reports_of,
// so that reported() can fault it.
std::vector<ObjectiveReport> checkpoint_reports(const eng::Component& c) {
  const auto& cp = static_cast<const CheckPointSystem&>(c);
  if (!reports_through_task_ok(cp)) return {};
  return {{cp.ObjectiveName, "ObjectiveName"}};
}

// --- What the scene holds ---------------------------------------------------------------

struct BoundCallAt {
  // Points into the scene's own components and call lists, so an entry holds only as long as those
  // lists stay unchanged.
  const eng::Component* owner;
  std::string field;  // "onClick[2]"
  const eng::BoundCall* call;
};

// Built once by index_scene and only read afterwards. Everything in `called` is also in
// `referenced`; an object that is merely a call's argument goes into `referenced` alone, because
// it may be switched on but the call does not run on it.
struct SceneIndex {
  std::vector<const eng::GameObject*> objects;                // parents before children
  std::unordered_set<const eng::GameObject*> members;         // the same, to look up
  std::unordered_set<const eng::GameObject*> referenced;      // named by some field or call
  std::unordered_set<const eng::GameObject*> called;          // the target of some bound call
  std::vector<BoundCallAt> calls;
};

// Adds the object before its children. place_objects depends on this order, since it reads a
// parent's level while placing the child.
void add_tree(const eng::GameObject& o, SceneIndex& index) {
  index.objects.push_back(&o);
  index.members.insert(&o);
  for (const eng::Transform* child : o.transform().children()) add_tree(child->game_object(), index);
}

// The object behind a reference value, or null when the type has no get_ref or the reference is
// empty. For a component reference it is the object holding the component. The casts rely on the
// kind, so callers pass only ObjectRef and ComponentRef types.
const eng::GameObject* object_of(const eng::TypeInfo& type, const void* value) {
  eng::Object* o = type.get_ref ? type.get_ref(value) : nullptr;
  if (!o) return nullptr;
  if (type.kind == eng::TypeKind::ComponentRef) return &static_cast<eng::Component*>(o)->game_object();
  return static_cast<eng::GameObject*>(o);
}

// Walks one field value down to the references and bound calls in it and records them in the
// index. `path` grows on the way and ends up in messages: element 1 of the array `doors` is
// "doors[1]", and a field `target` of that record is "doors[1].target". The const_casts serve the
// accessors' signatures; nothing is written here.
void visit(const eng::TypeInfo& type, const void* value, const std::string& path, const eng::Component& owner,
           SceneIndex& index) {
  switch (type.kind) {
    case eng::TypeKind::ObjectRef:
    case eng::TypeKind::ComponentRef:
      if (const eng::GameObject* o = object_of(type, value)) index.referenced.insert(o);
      return;
    case eng::TypeKind::Array:
      // Arrays with bool_at are left before the loop, so array_at is not asked for the address of
      // such an element.
      if (type.bool_at) return;
      for (std::size_t i = 0; i < type.array_size(value); ++i)
        visit(*type.element, type.array_at(const_cast<void*>(value), i), fmt::format("{}[{}]", path, i), owner, index);
      return;
    case eng::TypeKind::Record:
      for (const eng::FieldInfo& f : type.fields)
        visit(*f.type, f.address(const_cast<void*>(value)), path + "." + f.name, owner, index);
      return;
    case eng::TypeKind::Calls: {
      const auto& list = *static_cast<const eng::CallList*>(value);
      for (std::size_t i = 0; i < list.calls.size(); ++i) {
        const eng::BoundCall& call = list.calls[i];
        // A call may name a component, an object or both; each one present counts as referenced
        // and as called, and nulls are skipped.
        for (const eng::GameObject* o : {call.component ? &call.component->game_object() : nullptr, call.object.get()})
          if (o) {
            index.referenced.insert(o);
            index.called.insert(o);
          }
        if (call.arg.object) index.referenced.insert(call.arg.object.get());
        index.calls.push_back({&owner, fmt::format("{}[{}]", path, i), &call});
      }
      return;
    }
    default: return;
  }
}

// Collects the objects of all roots first, then the references from the fields of each component.
// A component whose class the registry does not know adds no references, but its object is still
// in the index.
SceneIndex index_scene(const eng::BuiltScene& scene) {
  SceneIndex index;
  for (const eng::GameObject* root : scene.roots()) add_tree(*root, index);
  const eng::Registry& reg = eng::Registry::global();
  for (const eng::GameObject* o : index.objects)
    for (const eng::Component* c : o->components())
      if (const eng::ClassInfo* info = reg.of(*c))
        for (const eng::FieldInfo& f : info->fields)
          visit(*f.type, f.address(const_cast<eng::Component*>(c)), f.name, *c, index);
  return index;
}

// Whether a template that the scene can instantiate has an object with this tag.
bool template_has_tag(const eng::BuiltScene& scene, std::string_view tag) {
  // Searches the scene's asset library and then each parent library in turn. Template objects are
  // still JSON here, not built objects, so the raw "tag" text is compared; an entry without a tag,
  // or with one that is not a string, is passed over.
  for (const eng::AssetLibrary* lib = scene.data().assets.get(); lib; lib = lib->parent())
    for (const auto& asset : lib->assets())
      if (const auto* t = dynamic_cast<const eng::Template*>(asset.get()))
        for (const eng::Json& o : t->objects)
          if (auto it = o.find("tag"); it != o.end() && it->is_string() && it->get_ref<const std::string&>() == tag)
            return true;
  return false;
}

// --- Levels ------------------------------------------------------------------------------

struct Level {
  // One objective-running manager with its list. `names` and `reported` run in parallel:
  // reported[i] says whether something in the scene reports names[i].
  const LevelManager* manager = nullptr;
  const eng::GameObject* root = nullptr;  // null: the whole scene
  const ObjectiveManager* objectives = nullptr;
  std::string label;                      // "'Level1'" in messages
  std::vector<std::string> names;         // the objective list
  std::vector<bool> reported;
  bool has_reports = false;               // something in the scene reports to it
  std::string list_text() const {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
  }
  // Index of the first objective with this name, or -1. The match is exact, case included.
  int find(std::string_view name) const {
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return static_cast<int>(i);
    return -1;
  }
};

class LevelChecks {
 public:
  // One instance serves one run over one scene: the index is taken here, so the scene's objects
  // must not change until run() is done.
  explicit LevelChecks(eng::BuiltScene& scene) : scene_(scene), index_(index_scene(scene)) {}

  // The order matters. find_levels sets the roots that place_objects needs, place_objects sets the
  // levels that check_reports asks for, and check_reports fills the marks that check_unreported
  // reads. A scene without an objective-running manager gets no checks at all.
  void run() {
    find_levels();
    if (levels_.empty()) return;
    place_objects();
    check_reports();
    for (const eng::GameObject* o : index_.objects)
      if (const auto* cp = o->get_component<CheckPointSystem>()) {
        check_firing(*cp);
        check_ending(*cp);
      }
    check_chains();
    check_unreported();
    check_reading_time();
  }

 private:
  // Gathers the managers first and builds the levels after, because a level's root depends on how
  // many managers there are.
  void find_levels() {
    std::vector<const LevelManager*> managers;
    for (const eng::GameObject* o : index_.objects)
      for (const eng::Component* c : o->components())
        if (const auto* lm = dynamic_cast<const LevelManager*>(c); lm && lm->runsObjectives())
          managers.push_back(lm);
    for (const LevelManager* lm : managers) {
      Level level;
      level.manager = lm;
      const eng::Transform* parent = lm->game_object().transform().parent();
      // A single manager leaves the root null, which stands for the whole scene. With several, the
      // root is the parent of the manager's object, or that object itself when it sits at the top
      // of the scene.
      if (managers.size() > 1) level.root = parent ? &parent->game_object() : &lm->game_object();
      level.label = level.root ? fmt::format("'{}'", level.root->name) : std::string("the level");
      level.objectives = lm->objectiveManager.get();
      if (!level.objectives) {
        // The level is kept even so, with an empty list; reported() and check_unreported test for
        // the missing ObjectiveManager and add no follow-up faults.
        scene_.fault(*lm, "objectiveManager", "a level manager needs its ObjectiveManager: the level cannot start");
      } else {
        for (const Objectives& o : level.objectives->objectives) level.names.push_back(o.ObjectiveName);
      }
      level.reported.assign(level.names.size(), false);
      levels_.push_back(std::move(level));
    }
  }

  // The level each object belongs to; -1 for the shared parts. Parents come
  // before their children in the index, so a child takes its parent's.
  void place_objects() {
    // Tries three answers in turn: the only level, a level whose root is this very object, then
    // the parent's level. For Levels/Level1/Door with two levels, Levels gets -1, Level1 gets 0
    // and Door takes 0 from Level1. A root inside another level keeps its own index, since the
    // root test comes before the parent's.
    for (const eng::GameObject* o : index_.objects) {
      int at = levels_.size() == 1 && !levels_[0].root ? 0 : -1;
      for (std::size_t i = 0; i < levels_.size() && at < 0; ++i)
        if (levels_[i].root == o) at = static_cast<int>(i);
      if (const eng::Transform* p = o->transform().parent(); at < 0 && p && index_.members.count(&p->game_object()))
        at = level_of(p->game_object());
      level_[o] = at;
    }
  }
  // An object that was not placed counts as shared.
  int level_of(const eng::GameObject& o) const {
    auto it = level_.find(&o);
    return it == level_.end() ? -1 : it->second;
  }

  // Whether some field or call names the object. Such an object may be switched on at run time, so
  // being off at the start is not held against it.
  bool referenced(const eng::GameObject& o) const { return index_.referenced.count(&o) != 0; }

  // A name reported to level `at` (-1: shared, whichever level is on).
  void reported(const eng::Component& by, const std::string& field, const std::string& name, int at) {
    // Returns before has_reports is set, so an empty name alone does not make check_unreported
    // treat the level as driven by the scene.
    if (name.empty()) {
      scene_.fault(by, field, "reports an empty objective name to the level manager");
      return;
    }
    // A shared reporter may act in whichever level is on, so it is tried against every level. It
    // is enough that one list knows the name, and each list that has it gets its mark.
    std::vector<int> candidates;
    if (at >= 0) {
      candidates.push_back(at);
    } else {
      for (std::size_t i = 0; i < levels_.size(); ++i) candidates.push_back(static_cast<int>(i));
    }
    bool known = false;
    for (int l : candidates) {
      Level& level = levels_[static_cast<std::size_t>(l)];
      // Set even when the name turns out unknown: the scene does try to report here, so the level
      // is not one driven purely from code.
      level.has_reports = true;
      if (int i = level.find(name); i >= 0) {
        level.reported[static_cast<std::size_t>(i)] = true;
        known = true;
      }
    }
    // A level without an ObjectiveManager was faulted in find_levels; its empty list would make
    // every name look unknown.
    if (known || (at >= 0 && !levels_[static_cast<std::size_t>(at)].objectives)) return;
    // The views in `all` point into the levels' own name lists, which stay in place during the
    // call. `lists` reads like "'Level1' (A, B); 'Level2' (C)".
    std::vector<std::string_view> all;
    std::string lists;
    for (int l : candidates) {
      const Level& level = levels_[static_cast<std::size_t>(l)];
      for (const std::string& n : level.names) all.push_back(n);
      lists += fmt::format("{}{} ({})", lists.empty() ? "" : "; ", level.label, level.list_text());
    }
    scene_.fault(by, field,
                 fmt::format("reports objective \"{}\", which is not in the objective list of {}{}", name, lists,
                             eng::did_you_mean(name, all)));
  }

  // Takes reports from two sources: what each component says through objective_reports_of, and
  // bound calls of TaskCompleted with a string argument. The first count for the level the
  // component sits in.
  void check_reports() {
    for (const eng::GameObject* o : index_.objects)
      for (const eng::Component* c : o->components())
        for (const ObjectiveReport& r : objective_reports_of(*c)) reported(*c, r.field, r.name, level_of(*o));
    for (const BoundCallAt& at : index_.calls) {
      const eng::BoundCall& call = *at.call;
      if (!call.op || call.op->name != "TaskCompleted" || call.arg.kind != eng::ArgKind::String) continue;
      const auto* lm = dynamic_cast<const LevelManager*>(call.component.get());
      if (!lm) continue;
      // A bound call names its manager, so the report goes to that manager's level, wherever the
      // caller sits: a button on the shared HUD reports to one level only.
      for (std::size_t l = 0; l < levels_.size(); ++l)
        if (levels_[l].manager == lm) reported(*at.owner, at.field + ".arg", call.arg.s, static_cast<int>(l));
    }
  }

  // Whether anything can fire the checkpoint: a trigger collider on its
  // object, and the right kind of player somewhere it can come from.
  void check_firing(const CheckPointSystem& cp) {
    const eng::GameObject& o = cp.game_object();
    if (index_.called.count(&o)) return;  // a bound call may run it
    bool trigger_volume = false;
    for (const eng::Component* c : o.components())
      if (const auto* collider = dynamic_cast<const eng::Collider*>(c)) trigger_volume |= collider->is_trigger;
    // No return after this fault: the tag test below is independent, so one checkpoint can get
    // both messages.
    if (!trigger_volume)
      scene_.fault(o, "a checkpoint without a trigger collider (isTrigger) on its object: nothing can fire it");
    const bool vehicle = cp.trigger == Trigger::Vehicle;
    const eng::Tag& tag = vehicle ? vehicle_tag() : player_tag();
    // A checkpoint in a level can be fired from the same level or from the shared parts, not from
    // another level. A shared checkpoint accepts a player anywhere in the scene.
    const int level = level_of(o);
    for (const eng::GameObject* other : index_.objects)
      if (other->compare_tag(tag) && (level < 0 || level_of(*other) == level || level_of(*other) < 0)) return;
    // The player may also be spawned from a template, so a matching tag there is enough to stay
    // silent.
    if (template_has_tag(scene_, tag.name())) return;
    scene_.fault(cp, "trigger",
                 fmt::format("fires for {} (trigger {}), and nothing {} is tagged \"{}\": nothing can fire it",
                             vehicle ? "the player's vehicle" : "the player on foot", vehicle ? "Vehicle" : "Player",
                             level < 0 ? "in the scene" : "in " + levels_[static_cast<std::size_t>(level)].label,
                             tag.name()));
  }

  // An objective task that cannot end: without its marker it stops at once; a
  // pick-up or animation fired by the vehicle only removes the marker.
  static bool never_ends(const CheckPointSystem& cp) {
    // Not the plain opposite of reports_through_task_ok: a CallAFunction checkpoint with its
    // marker reports nothing, yet it is not counted here, so check_chain follows the chain past
    // it.
    if (cp.checkPointType != CheckPoint::ObjectiveTask) return false;
    return cp.transform().child_count() == 0 ||
           (cp.trigger == Trigger::Vehicle && (cp.objectiveTaskType == ObjectiveTaskType::PickORPlace ||
                                               cp.objectiveTaskType == ObjectiveTaskType::OnlyAnimation));
  }

  // Tests the missing marker first, so a checkpoint to which both conditions apply gets a single
  // message.
  void check_ending(const CheckPointSystem& cp) {
    if (!never_ends(cp)) return;
    if (cp.transform().child_count() == 0) {
      scene_.fault(cp.game_object(), "an ObjectiveTask checkpoint without its marker (child 0): its action stops there "
                                     "and the chain never goes on");
    } else {
      scene_.fault(cp, "objectiveTaskType",
                   "fired by the vehicle, a PickORPlace or OnlyAnimation checkpoint only removes its marker: it "
                   "reports nothing and the chain stays there");
    }
  }

  // Manual checkpoints take their turn in a chain like the others, though only CheckPointSystem
  // steps have their objective names compared.
  static bool chain_step(const eng::GameObject& o) {
    return o.get_component<CheckPointSystem>() || o.get_component<ManualCheckpointBase>();
  }

  // Each parent of at least one CheckPointSystem is checked once, in scene order. A checkpoint at
  // the top of the scene has no parent and so forms no chain.
  void check_chains() {
    std::vector<const eng::Transform*> chains;
    for (const eng::GameObject* o : index_.objects)
      if (o->get_component<CheckPointSystem>())
        if (const eng::Transform* p = o->transform().parent();
            p && std::find(chains.begin(), chains.end(), p) == chains.end())
          chains.push_back(p);
    for (const eng::Transform* chain : chains) check_chain(*chain);
  }

  void check_chain(const eng::Transform& chain) {
    const eng::GameObject& holder = chain.game_object();
    const std::vector<eng::Transform*>& kids = chain.children();
    // Children of a checkpoint are not a chain, so each misplaced one is faulted and the sequence
    // tests below are skipped.
    if (holder.get_component<CheckPointSystem>()) {
      for (const eng::Transform* k : kids)
        if (k->game_object().get_component<CheckPointSystem>())
          scene_.fault(k->game_object(),
                       fmt::format("a checkpoint under the checkpoint '{}', not in a chain: the checkpoints of a chain "
                                   "are siblings, and child 0 of a checkpoint is its marker",
                                   holder.name));
      return;
    }
    // Finds the range of steps among the children; objects before the first step and after the
    // last are ignored. `first` starts past the end so that min() works, and is always valid
    // afterwards, because check_chains only passes parents with a checkpoint child.
    std::size_t first = kids.size(), last = 0;
    for (std::size_t i = 0; i < kids.size(); ++i)
      if (chain_step(kids[i]->game_object())) {
        first = std::min(first, i);
        last = i;
      }
    // Switched on: the chain's holder and what it sits in, and its first step.
    for (const eng::Transform* t = &chain; t && index_.members.count(&t->game_object()); t = t->parent()) {
      // Climbs from the holder to the top, as one inactive ancestor is enough to keep the chain
      // off. It stops at the first such object that nothing references, so a chain gets one
      // message even if several ancestors are off.
      const eng::GameObject& o = t->game_object();
      if (!o.active_self() && !referenced(o)) {
        scene_.fault(o, fmt::format("is off and nothing switches it on: the checkpoint chain under '{}' can never fire",
                                    holder.name));
        return;
      }
    }
    const eng::GameObject& head = kids[first]->game_object();
    if (!head.active_self() && !referenced(head))
      scene_.fault(head, "the first checkpoint of its chain is off, and nothing switches it on: no checkpoint of the "
                         "chain can fire");

    // For a shared chain `level` stays null and the objective order is not compared, as there is
    // no single list to compare it with.
    const int at = level_of(holder);
    const Level* level = at >= 0 ? &levels_[static_cast<std::size_t>(at)] : nullptr;
    const eng::GameObject* previous = nullptr;
    const CheckPointSystem* last_report = nullptr;
    int last_index = -1;
    const CheckPointSystem* won = nullptr;
    for (std::size_t i = first; i <= last; ++i) {
      const eng::GameObject& step = kids[i]->game_object();
      // kids[first] and kids[last] are both steps, so an object that fails this test lies strictly
      // between them. That is why `previous` is already set here and why the search for the next
      // step cannot run off the end.
      if (!chain_step(step)) {
        // The step before hands over to it; the chain stops there unless
        // something else switches the next checkpoint on.
        std::size_t next = i + 1;
        while (!chain_step(kids[next]->game_object())) ++next;
        if (!referenced(kids[next]->game_object()))
          scene_.fault(step, fmt::format("sits in the checkpoint chain under '{}' but is not a checkpoint: '{}' hands "
                                         "over to it and the chain stops there",
                                         holder.name, previous->name));
        return;
      }
      if (i > first && step.active_self())
        scene_.fault(step, "is on at the start but is not the first checkpoint of its chain: it can fire out of turn "
                           "(only the first one is on; each hands over to the next)");
      if (won) {
        scene_.fault(step, fmt::format("comes after '{}', which reports the last objective \"{}\" and wins the level: "
                                       "the chain cannot go on past it",
                                       won->game_object().name, won->ObjectiveName));
        return;
      }
      previous = &step;
      const CheckPointSystem* cp = step.get_component<CheckPointSystem>();
      if (!cp) continue;
      // The chain stops at this step, so nothing can be said about the order of those behind it.
      if (never_ends(*cp)) return;  // said by check_ending
      if (!level || !reports_through_task_ok(*cp)) continue;
      const int index = level->find(cp->ObjectiveName);
      if (index < 0) continue;  // reported as unknown already
      // Indices must rise strictly along the chain. With the list A, B, C, a step reporting B (1)
      // followed by one reporting A (0) is faulted, and so is B reported twice. Gaps are allowed
      // here, since something outside the chain may report the objective between.
      if (index <= last_index)
        scene_.fault(*cp, "ObjectiveName",
                     fmt::format("reports \"{}\" after '{}' reports \"{}\", which is not before it in the objective "
                                 "list: only the current objective counts, so one of the two reports is lost",
                                 cp->ObjectiveName, last_report->game_object().name, last_report->ObjectiveName));
      last_report = cp;
      // Keeps the highest index seen, so after B (1) and a faulted A (0) the next step is still
      // compared with 1.
      last_index = std::max(last_index, index);
      // In a list of three, index 2 is the last objective; any step found after this one is
      // faulted at the test of `won` above.
      if (index + 1 == static_cast<int>(level->names.size())) won = cp;
    }
  }

  void check_unreported() {
    for (const Level& level : levels_) {
      // Nothing in the scene reports: the level is driven from code (a test bench).
      if (!level.has_reports || !level.objectives) continue;
      // Writing i + 1 < size leaves out the last objective and also copes with an empty list,
      // where size() - 1 would wrap around. With three objectives, only 0 and 1 are tested.
      for (std::size_t i = 0; i + 1 < level.names.size(); ++i)
        if (!level.reported[i])
          scene_.fault(*level.objectives, fmt::format("objectives[{}].ObjectiveName", i),
                       fmt::format("nothing in {} reports objective \"{}\" (a checkpoint, a door, a bound call): the "
                                   "level cannot get past it (only the last objective may be left to an activity "
                                   "that ends the level)",
                                   level.label, level.names[i]));
    }
  }

  // The description panel stays up until its text is typed out.
  void check_reading_time() {
    for (const Level& level : levels_) {
      const LevelManager& lm = *level.manager;
      if (lm.LevelDescription.empty()) continue;  // nothing to read
      // The time comes from LevelManager itself, so the check follows its typing constants. A sum
      // of 5.00003 s becomes 4.99993 and rounds up to 5, not 6, while 5.2 s needs 6.
      const float typing = LevelManager::typing_seconds(lm.LevelDescription);
      // Whole seconds against a sum of float steps: a hair over a whole second is that second.
      const int needed = static_cast<int>(std::ceil(typing - 1e-4f));
      if (lm.LDTime >= needed) continue;
      scene_.fault(lm, "LDTime",
                   fmt::format("the description panel closes after {} s, before its text is typed out ({:g} s: {:g} s, "
                               "then {:g} s a character for {} characters); LDTime needs at least {}",
                               lm.LDTime, typing, LevelManager::kTypingDelay, LevelManager::kTypingStep,
                               LevelManager::characters(lm.LevelDescription), needed));
    }
  }

  // Not const, because faults are recorded on the scene. The index and the keys of level_ are
  // pointers into it, so it must outlive this object.
  eng::BuiltScene& scene_;
  SceneIndex index_;
  std::vector<Level> levels_;
  std::unordered_map<const eng::GameObject*, int> level_;
};

}  // namespace

// A second registration for the same class replaces the first.
void set_objective_reports(const eng::ClassInfo& cls, ObjectiveReports reports) { report_hooks()[cls.id] = reports; }

// A registered hook replaces the default completely, so marks on the fields of that class then
// have no effect. A class unknown to the registry reports nothing.
std::vector<ObjectiveReport> objective_reports_of(const eng::Component& component) {
  const eng::ClassInfo* info = eng::Registry::global().of(component);
  if (!info) return {};
  if (auto it = report_hooks().find(info->id); it != report_hooks().end()) return it->second(component);
  std::vector<ObjectiveReport> out;
  // `names` is tested for null first, because a string_view must not be built from a null pointer.
  // Only the component's own string fields are looked at; marked strings inside records or arrays
  // are not.
  for (const eng::FieldInfo& f : info->fields)
    if (f.names && std::string_view(f.names) == kObjective && f.type->kind == eng::TypeKind::String) {
      const auto& name = *static_cast<const std::string*>(f.address(const_cast<eng::Component*>(&component)));
      if (!name.empty()) out.push_back({name, f.name});
    }
  return out;
}

void check_levels(eng::BuiltScene& scene) { LevelChecks(scene).run(); }

void register_level_checks() {
  // Guards the scene check, which would otherwise be added again by each call and run repeatedly.
  static bool added = false;
  if (added) return;
  added = true;
  // add() supplies the ClassInfo whose id is the key of the hook, so the checkpoint's own rule is
  // in place before any scene is checked.
  set_objective_reports(eng::Registry::global().add<CheckPointSystem>(), &checkpoint_reports);
  eng::add_scene_check(&check_levels);
}

}  // namespace game
