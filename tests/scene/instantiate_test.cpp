// Instantiating templates and live objects: deep copies with fresh ids whose
// internal references point into the copy, placed where asked, with the
// lifecycle of new objects.
#include "engine/scene/instantiate.hpp"
#include "engine/scene/pool.hpp"
#include "engine/scene/scene.hpp"
#include "tests/scene/classes.hpp"

#include <algorithm>

namespace {

using eng::Json;
using st::Recorder;

// Wheel is written before its parent Car, and the two name each other by the ids 1 and 2, so the
// load has to resolve ids that come later in the text. Wheel's position (1, 0, 0) is local to Car.
// Car's own (5, 5, 5) is used only when a copy is made without a pose.
const char* kAssets = R"([
  {"type": "Picture", "name": "coin"},
  {"type": "Template", "name": "Car", "objects": [
    {"id": 2, "name": "Wheel", "parent": 1, "position": [1, 0, 0],
     "components": [{"type": "Recorder", "fields": {"value": 7, "partner": 1}}]},
    {"id": 1, "name": "Car", "position": [5, 5, 5],
     "components": [{"type": "Recorder", "fields": {"other": 2, "partner": 2, "picture": "coin", "list": [1, 2],
                                                   "onClick": [{"target": 2, "component": "Recorder", "op": "bump"}]}}]}
  ]}
])";

class InstantiateTest : public test::WorldFixture {
 protected:
  // The classes are registered before the load because the asset text names its types by string.
  // The event list outlives a single test, so it is emptied here and each test starts from none.
  InstantiateTest() {
    st::register_test_classes();
    st::events().clear();
    eng::SceneReport report;
    EXPECT_TRUE(assets.load(Json::parse(kAssets), "test.assets.json", "assets", report)) << report.to_string();
    car = assets.get<eng::Template>("Car");
  }
  eng::AssetLibrary assets;
  // Borrowed from the library above and set once the load has run.
  const eng::Template* car = nullptr;
};

// Checks one copy of Car from its root. The click at the end raises the wheel's bump count and
// expects exactly 1, so a second call on the same copy fails unless that count is set back first.
void expect_internal_refs(eng::GameObject* root) {
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->transform().child_count(), 1u);
  eng::GameObject* wheel = &root->transform().child(0)->game_object();
  auto* r = root->get_component<Recorder>();
  auto* w = wheel->get_component<Recorder>();
  ASSERT_TRUE(r && w);
  EXPECT_EQ(r->other.get(), wheel);
  // The file gives partner as an object id, 2, but the field holds a component, so it must resolve
  // to the Recorder on that object.
  EXPECT_EQ(r->partner.get(), w);
  EXPECT_EQ(w->partner.get(), r);
  ASSERT_EQ(r->list.size(), 2u);
  EXPECT_EQ(r->list[0].get(), root);
  EXPECT_EQ(r->list[1].get(), wheel);
  // The bound call must reach this copy's wheel. A call still aimed at another copy would leave
  // the count here at 0.
  r->on_click.invoke();
  EXPECT_EQ(w->bumps, 1);
}

TEST_F(InstantiateTest, TemplateCopiesPointIntoThemselves) {
  eng::GameObject* a = eng::instantiate(world, *car, eng::Vec3(10, 0, 0), eng::math::euler(0, 90, 0));
  // A second copy is made before either is checked, so references that leaked from one copy to the
  // other would show.
  eng::GameObject* b = eng::instantiate(world, *car, eng::Vec3(-10, 0, 0), eng::math::kIdentity);
  expect_internal_refs(a);
  expect_internal_refs(b);
  EXPECT_NE(a, b);
  // Assets are shared and not copied: the picture is the very object the library hands out.
  EXPECT_EQ(a->get_component<Recorder>()->picture.get(), assets.get<st::Picture>("coin"));
  EXPECT_EQ(a->transform().child(0)->game_object().get_component<Recorder>()->value, 7);
  // Fresh, unique file ids.
  std::set<std::uint64_t> ids;
  // Two copies make four objects from a template that has only ids 1 and 2, so ids carried over
  // from it would collide and the insert would report false.
  for (eng::GameObject* o : world.objects()) EXPECT_TRUE(ids.insert(o->file_id).second) << o->name;
  EXPECT_EQ(ids.count(0), 0u);
}

TEST_F(InstantiateTest, TemplateCopiesArePlacedAtTheGivenPoseOrUnderAParent) {
  eng::GameObject* a = eng::instantiate(world, *car, eng::Vec3(10, 0, 0), eng::math::euler(0, 90, 0));
  // The given pose replaces the template's own (5, 5, 5) and is not added to it.
  EXPECT_TRUE(eng::math::approximately(a->transform().position(), eng::Vec3(10, 0, 0)));
  // The child keeps its local placement: (1, 0, 0) turned 90 degrees about y.
  EXPECT_TRUE(eng::math::approximately(a->transform().child(0)->position(), eng::Vec3(10, 0, -1)))
      << a->transform().child(0)->position().z;

  eng::GameObject* holder = make("holder");
  holder->transform().set_position({0, 100, 0});
  // With a parent and no pose, the template's position counts as local to the parent: (0, 100, 0)
  // plus (5, 5, 5) gives (5, 105, 5).
  eng::GameObject* b = eng::instantiate(world, *car, &holder->transform());
  EXPECT_EQ(b->transform().parent(), &holder->transform());
  EXPECT_TRUE(eng::math::approximately(b->transform().position(), eng::Vec3(5, 105, 5)));

  // With both a pose and a parent, the pose is in world space. The copy stands at (1, 2, 3), not
  // at (1, 102, 3).
  eng::GameObject* c = eng::instantiate(world, *car, eng::Vec3(1, 2, 3), eng::math::kIdentity, &holder->transform());
  EXPECT_EQ(c->transform().parent(), &holder->transform());
  EXPECT_TRUE(eng::math::approximately(c->transform().position(), eng::Vec3(1, 2, 3)));
}

TEST_F(InstantiateTest, CopiesAwakeAndEnableTogetherBeforeTheCallReturnsAndStartBeforeTheirFirstUpdate) {
  eng::GameObject* a = eng::instantiate(world, *car, eng::Vec3(0), eng::math::kIdentity);
  // Parents are made first; both see each other's fields in awake.
  EXPECT_EQ(st::events(), (std::vector<std::string>{"Car.awake", "Car.enable", "Wheel.awake", "Wheel.enable"}));
  // Car awakes before Wheel and still reads Wheel's 7, so fields and references must be filled in
  // for the whole copy before the first awake runs.
  EXPECT_EQ(a->get_component<Recorder>()->partner_value_at_awake, 7);
  st::events().clear();
  frames(1);
  // Both starts come before either update; the order is by phase first, then by object.
  EXPECT_EQ(st::events(), (std::vector<std::string>{"Car.start", "Wheel.start", "Car.update", "Wheel.update"}));

  // Under an inactive parent nothing runs until it is activated.
  st::events().clear();
  eng::GameObject* off = make("off");
  off->set_active(false);
  eng::instantiate(world, *car, &off->transform());
  EXPECT_TRUE(st::events().empty());
  off->set_active(true);
  // Four events, as many as the active copy gave at once above; activating the parent reaches the
  // whole copy.
  EXPECT_EQ(st::events().size(), 4u);
}

TEST_F(InstantiateTest, LiveObjectCopiesRemapInternalReferencesAndKeepOutsideOnes) {
  eng::GameObject* outside = make("outside");
  eng::GameObject* root = make("root");
  eng::GameObject* child = make("child", root);
  auto* r = root->add_component<Recorder>();
  auto* c = child->add_component<Recorder>();
  r->value = 40;
  r->note = "copied";
  r->partner = c;
  r->other = outside;
  // One list mixes an inside child, an outside object and the root itself, so each entry has to be
  // judged on its own and keep its place.
  r->list = {child, outside, root};
  c->partner = r;
  // Builds by hand the kind of call that the template text describes under onClick. The op is
  // looked up in the class info of the target.
  eng::BoundCall call;
  call.component = c;
  call.target_class = eng::Registry::info_of<Recorder>();
  call.op = call.target_class->op("add");
  call.arg.kind = eng::ArgKind::Int;
  call.arg.i = 1;
  r->on_click.calls.push_back(call);
  root->transform().set_position({1, 2, 3});
  root->set_tag("Player");

  // No world or pose is passed: the copy joins on its own and keeps the position of the original.
  eng::GameObject* copy = eng::instantiate(*root);
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy, root);
  EXPECT_EQ(copy->name, "root");
  EXPECT_TRUE(copy->compare_tag("Player"));
  EXPECT_TRUE(eng::math::approximately(copy->transform().position(), eng::Vec3(1, 2, 3)));
  ASSERT_EQ(copy->transform().child_count(), 1u);
  eng::GameObject* copy_child = &copy->transform().child(0)->game_object();
  auto* rc = copy->get_component<Recorder>();
  auto* cc = copy_child->get_component<Recorder>();
  EXPECT_EQ(rc->value, 40);
  EXPECT_EQ(rc->note, "copied");
  EXPECT_EQ(rc->partner.get(), cc);
  EXPECT_EQ(cc->partner.get(), rc);
  EXPECT_EQ(rc->other.get(), outside);
  ASSERT_EQ(rc->list.size(), 3u);
  EXPECT_EQ(rc->list[0].get(), copy_child);
  EXPECT_EQ(rc->list[1].get(), outside);
  EXPECT_EQ(rc->list[2].get(), copy);
  // The copied child starts at 1, as the original does, and the call adds 1 to make 2. Had the
  // call kept its old target, c would hold the 2 instead.
  rc->on_click.invoke();
  EXPECT_EQ(cc->value, 2);
  EXPECT_EQ(c->value, 1);  // the original is untouched
  EXPECT_NE(copy->file_id, root->file_id);
}

TEST_F(InstantiateTest, CopyingAComponentReturnsTheCopysMatchingComponent) {
  eng::GameObject* o = make("o");
  o->add_component<Recorder>()->value = 1;
  // With two Recorders on one object, a lookup by type alone could return the first, whose value
  // is 1. The copy must match the second by its place.
  auto* second = o->add_component<Recorder>();
  second->value = 2;
  Recorder* copy = eng::instantiate(*second, eng::Vec3(0, 0, 9), eng::math::kIdentity);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, second);
  EXPECT_EQ(copy->value, 2);
  EXPECT_TRUE(eng::math::approximately(copy->transform().position(), eng::Vec3(0, 0, 9)));
}

TEST_F(InstantiateTest, ATemplateFromASceneCanSpawnItselfAgain) {
  eng::SceneReport report;
  auto data = eng::read_scene_text(R"({"assets": [
      {"type": "Template", "name": "Seed", "objects": [{"id": 1, "name": "Seed", "components": [{"type": "Spawner", "fields": {"prefab": "Seed"}}]}]}
    ], "objects": [{"id": 1, "name": "Field", "components": [{"type": "Spawner", "fields": {"prefab": "Seed"}}]}]})",
                                   "s.scene.json", assets, report);
  ASSERT_TRUE(data) << report.to_string();
  eng::build_scene(world, *data);
  auto* field = world.find("Field")->get_component<st::Spawner>();
  ASSERT_TRUE(field->prefab);
  eng::GameObject* seed = eng::instantiate(world, *field->prefab, eng::Vec3(0), eng::math::kIdentity);
  auto* again = seed->get_component<st::Spawner>();
  // The template names itself, and the copy's field must still point at that same template, not at
  // the spawned object; otherwise it could not spawn again.
  EXPECT_EQ(again->prefab.get(), field->prefab.get());
  EXPECT_NE(eng::instantiate(world, *again->prefab, eng::Vec3(1), eng::math::kIdentity), nullptr);
  EXPECT_EQ(log.count(eng::LogLevel::Error), 0u);
}

}  // namespace

namespace {

// A pool makes a copy only while every copy is out, and hands a copy back
// as it was made: at the root, at the asked place, at the template's scale,
// switched on again (its behaviours enabled anew, not awoken twice).
TEST_F(InstantiateTest, APoolUsesItsCopiesAgainAsTheyWereMade) {
  eng::TemplatePool pool;
  auto* owner = make("owner")->add_component<Recorder>();
  eng::GameObject* a = pool.take(world, *car, eng::Vec3(10, 0, 0), eng::math::euler(0, 90, 0));
  ASSERT_NE(a, nullptr);
  // The size counts copies that are out as well as those kept, so it is 1 while the only copy is
  // in use.
  EXPECT_EQ(pool.size(), 1u);
  expect_internal_refs(a);
  // While out it is moved, scaled, put under something.
  eng::GameObject* holder = make("holder");
  holder->transform().set_position({0, 50, 0});
  a->transform().set_parent(&holder->transform());
  a->transform().set_local_scale({3, 3, 3});
  st::events().clear();
  pool.put_back(*owner, *a);
  EXPECT_FALSE(a->active_self());
  // Sorted, so the checks do not depend on whether Car or Wheel is switched first.
  auto seen = [] {
    std::vector<std::string> e = st::events();
    std::sort(e.begin(), e.end());
    return e;
  };
  EXPECT_EQ(seen(), (std::vector<std::string>{"Car.disable", "Wheel.disable"}));

  st::events().clear();
  eng::GameObject* b = pool.take(world, *car, eng::Vec3(-3, 0, 1), eng::math::kIdentity);
  EXPECT_EQ(b, a) << "the copy put back is used again";
  EXPECT_EQ(pool.size(), 1u);
  EXPECT_TRUE(b->active_in_hierarchy());
  EXPECT_EQ(b->transform().parent(), nullptr);
  EXPECT_TRUE(eng::math::approximately(b->transform().position(), eng::Vec3(-3, 0, 1)));
  EXPECT_TRUE(eng::math::approximately(b->transform().local_scale(), eng::Vec3(1, 1, 1)));
  // The wheel shows that the scale was reset: -3 + 1 gives -2, while a leftover scale of 3 would
  // put it at x = 0.
  EXPECT_TRUE(eng::math::approximately(b->transform().child(0)->position(), eng::Vec3(-2, 0, 1)));
  EXPECT_EQ(seen(), (std::vector<std::string>{"Car.enable", "Wheel.enable"}));
  // The first reference check left the count at 1, and the next one clicks again and expects 1.
  b->transform().child(0)->game_object().get_component<Recorder>()->bumps = 0;  // a behaviour's own doing
  expect_internal_refs(b);
  frames(1);  // started again, as a fresh copy is
  EXPECT_EQ(std::count(st::events().begin(), st::events().end(), "Car.start"), 1);
  // The events were last cleared before the second take, so this covers both the take and the
  // frame after it.
  EXPECT_EQ(std::count(st::events().begin(), st::events().end(), "Car.awake"), 0);

  // One out: the next take makes a second; put back after a delay, it stays out till then.
  eng::GameObject* c = pool.take(world, *car, eng::Vec3(0, 0, 0), eng::math::kIdentity);
  EXPECT_NE(c, b);
  EXPECT_EQ(pool.size(), 2u);
  // The delay is 0.5 s: after 0.4 s the copy is still on, after 0.6 s in all it is off.
  pool.put_back(*owner, *c, 0.5f);
  seconds(0.4f);
  EXPECT_TRUE(c->active_self());
  seconds(0.2f);
  EXPECT_FALSE(c->active_self());
  // b is still out, so the only copy free to be handed out is c.
  EXPECT_EQ(pool.take(world, *car, eng::Vec3(0, 0, 0), eng::math::kIdentity), c);
  // A copy destroyed by the level is replaced by a fresh one.
  world.destroy(c);
  frames(1);
  // Only b is left; the pool must drop its entry for the destroyed copy.
  EXPECT_EQ(pool.size(), 1u);
  pool.put_back(*owner, *b);
  // Reserve fills up to a total and does not add that many: b is already back, so two more are
  // made to reach 3.
  pool.reserve(world, *car, 3);
  EXPECT_EQ(pool.size(), 3u);
  std::size_t on = 0;
  // Only the roots are named Car, so wheels are not counted. The copy put back just before is
  // included.
  for (eng::GameObject* o : world.objects()) on += o->name == "Car" && o->active_self() ? 1 : 0;
  EXPECT_EQ(on, 0u) << "copies kept in reserve are off";
}

}  // namespace
