// The class registry: fields and operations by name, inheritance, messages,
// operations scheduled by name, and missing-reference reports.
#include "tests/reflect/classes.hpp"
#include "tests/support/fixture.hpp"

#include <gmock/gmock.h>

namespace {

using eng::ArgKind;
using eng::Registry;
using eng::TypeKind;
using rt::Derived;
using rt::Everything;
using rt::Hearer;
using rt::Target;

// The registry is global, so its classes outlive a single test. Registering again for each test is
// harmless, because adding a known class returns the info it already has.
class RegistryTest : public test::WorldFixture {
 protected:
  RegistryTest() { rt::register_test_classes(); }
};

TEST_F(RegistryTest, ClassesAreFoundByBareNameAndId) {
  const eng::ClassInfo* info = Registry::global().find("Target");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->name, "Target");  // the namespace is not part of the name
  EXPECT_EQ(Registry::info_of<Target>(), info);
  EXPECT_TRUE(info->is_behaviour);
  Target* t = make_with<Target>();
  // Looking up a live object by its own type gives the same ClassInfo pointer as the lookups by
  // name and by C++ type, so infos can be compared by address.
  EXPECT_EQ(Registry::global().of(*t), info);
  EXPECT_EQ(Registry::global().find("rt::Target"), nullptr);
  EXPECT_EQ(Registry::global().find("Nobody"), nullptr);
  // Registering twice changes nothing.
  EXPECT_EQ(&Registry::global().add<Target>(), info);
}

TEST_F(RegistryTest, FieldTypesAreDescribedByKindAndName) {
  const eng::ClassInfo* info = Registry::global().find("Everything");
  ASSERT_NE(info, nullptr);
  struct Case {
    const char* field;
    TypeKind kind;
    const char* type;
  };
  // Rows must follow Everything::reflect, since row k is checked against fields[k]. Some names and
  // kinds are easy to get wrong: a Quat is called "Rotation", a Ref<Transform> counts as an object
  // reference rather than a component one, and an asset reference carries the bare class name.
  const Case cases[] = {
      {"b", TypeKind::Bool, "bool"},
      {"i", TypeKind::Int, "int"},
      {"f", TypeKind::Float, "float"},
      {"s", TypeKind::String, "string"},
      {"mood", TypeKind::Enum, "Mood"},
      {"v2", TypeKind::Vec2, "Vec2"},
      {"v3", TypeKind::Vec3, "Vec3"},
      {"q", TypeKind::Quat, "Rotation"},
      {"c", TypeKind::Color, "Color"},
      {"obj", TypeKind::ObjectRef, "Ref<GameObject>"},
      {"xform", TypeKind::ObjectRef, "Ref<Transform>"},
      {"target", TypeKind::ComponentRef, "Ref<Target>"},
      {"sticker", TypeKind::AssetRef, "Sticker"},
      {"floats", TypeKind::Array, "float[]"},
      {"bools", TypeKind::Array, "bool[]"},
      {"moods", TypeKind::Array, "Mood[]"},
      {"objs", TypeKind::Array, "Ref<GameObject>[]"},
      {"stops", TypeKind::Array, "Stop[]"},
      {"stop", TypeKind::Record, "Stop"},
      {"onClick", TypeKind::Calls, "Calls"},
  };
  // Asserted first because the loop indexes fields by the table's length.
  ASSERT_EQ(info->fields.size(), std::size(cases));
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(cases[k].field);
    EXPECT_EQ(info->fields[k].name, cases[k].field);  // declaration order
    const eng::FieldInfo* f = info->field(cases[k].field);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->type->kind, cases[k].kind);
    EXPECT_EQ(f->type->name, cases[k].type);
  }
  // The record and the element type of the array share one TypeInfo, so the last comparison is by
  // address. Stop lists label, wait, mood, marker, codes, which puts marker at 3.
  const eng::TypeInfo& stop = *info->field("stop")->type;
  ASSERT_EQ(stop.fields.size(), 5u);
  EXPECT_EQ(stop.fields[3].name, "marker");
  EXPECT_EQ(stop.fields[3].type->kind, TypeKind::ObjectRef);
  EXPECT_EQ(info->field("stops")->type->element, &stop);
  EXPECT_EQ(info->field("nope"), nullptr);
}

TEST_F(RegistryTest, FieldAddressesReachTheLiveMembers) {
  Everything* e = make_with<Everything>();
  // address() gives an untyped pointer into the live object, so the caller must cast it to the
  // field's exact type. Writing 42 through it changes e->i directly.
  const eng::ClassInfo& info = *Registry::info_of<Everything>();
  *static_cast<int*>(info.field("i")->address(e)) = 42;
  EXPECT_EQ(e->i, 42);
  EXPECT_EQ(eng::describe_value(*info.field("f")->type, info.field("f")->address(e)), "0.5");
  EXPECT_EQ(eng::describe_value(*info.field("mood")->type, info.field("mood")->address(e)), "\"Angry\"");
  EXPECT_EQ(eng::describe_value(*info.field("obj")->type, info.field("obj")->address(e)), "null");
}

TEST_F(RegistryTest, OperationsAreCalledByNameWithTheirArgument) {
  Target* t = make_with<Target>();
  const eng::ClassInfo& info = *Registry::info_of<Target>();
  struct Case {
    const char* op;
    ArgKind kind;
    const char* arg_type;
  };
  // An enum argument travels as an Int; only arg_type still says "Mood". That is why setMood is
  // called below with the plain number 3, which is Mood::Angry.
  const Case cases[] = {{"hit", ArgKind::None, ""},         {"add", ArgKind::Int, "int"},
                        {"setScale", ArgKind::Float, "float"}, {"say", ArgKind::String, "string"},
                        {"setFlag", ArgKind::Bool, "bool"},    {"take", ArgKind::Object, "GameObject"},
                        {"setMood", ArgKind::Int, "Mood"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    const eng::OpInfo* op = info.op(c.op);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->arg, c.kind);
    EXPECT_EQ(op->arg_type, c.arg_type);
    EXPECT_EQ(op->owner, &info);
  }
  eng::GameObject* other = make("other");
  eng::OpArg a;
  info.op("hit")->invoke(*t, a);
  a.kind = ArgKind::Int;
  a.i = 4;
  info.op("add")->invoke(*t, a);
  info.op("setMood")->invoke(*t, rt::int_arg(3));
  a = {};
  a.kind = ArgKind::Float;
  a.f = 2.5f;
  info.op("setScale")->invoke(*t, a);
  // The same OpArg is reused from here on, with the float and later the string still in it. Each
  // operation must read only the member of its own kind, so `kind` has to change along with the
  // value.
  a.kind = ArgKind::String;
  a.s = "hi";
  info.op("say")->invoke(*t, a);
  a.kind = ArgKind::Bool;
  a.b = true;
  info.op("setFlag")->invoke(*t, a);
  a.kind = ArgKind::Object;
  a.object = other;
  info.op("take")->invoke(*t, a);
  EXPECT_EQ(t->hits, 1);
  EXPECT_EQ(t->total, 4);
  EXPECT_EQ(t->mood, rt::Mood::Angry);
  EXPECT_EQ(t->scale, 2.5f);
  EXPECT_EQ(t->said, "hi");
  EXPECT_TRUE(t->flag);
  EXPECT_EQ(t->taken, other);
}

TEST_F(RegistryTest, DerivedClassesInheritFieldsAndOperations) {
  const eng::ClassInfo& base = *Registry::info_of<Target>();
  const eng::ClassInfo& derived = *Registry::info_of<Derived>();
  EXPECT_EQ(derived.base, &base);
  EXPECT_TRUE(derived.derives_from(base));
  EXPECT_FALSE(base.derives_from(derived));
  ASSERT_NE(derived.field("hits"), nullptr);
  ASSERT_NE(derived.field("extra"), nullptr);
  EXPECT_EQ(base.field("extra"), nullptr);
  Derived* d = make_with<Derived>();
  // An inherited operation is found through the derived info and acts on the Derived object: hit
  // adds 1 and boost adds 10 to the same counter, giving 11.
  derived.op("hit")->invoke(*d, {});
  derived.op("boost")->invoke(*d, {});
  EXPECT_EQ(d->hits, 11);
  // A component reference of the base type accepts the derived class.
  Everything* e = make_with<Everything>("holder");
  const eng::TypeInfo& ref = *Registry::info_of<Everything>()->field("target")->type;
  EXPECT_EQ(ref.component_on(d->game_object(), 0), d);
  EXPECT_TRUE(ref.set_ref(&e->target, d));
  EXPECT_EQ(e->target.get(), d);
}

TEST_F(RegistryTest, BehaviourAndObjectOperationsOfTheEngine) {
  Target* t = make_with<Target>();
  // Target::reflect doesn't list "enabled", yet find_op gives it for a behaviour. Operations on a
  // whole object are kept apart, under object_op, and "Destroy" is not among them.
  const eng::OpInfo* enabled = eng::find_op(*t, "enabled");
  ASSERT_NE(enabled, nullptr);
  EXPECT_EQ(enabled->arg, ArgKind::Bool);
  enabled->invoke(*t, rt::bool_arg(false));
  EXPECT_FALSE(t->enabled());
  ASSERT_NE(Registry::global().object_op("SetActive"), nullptr);
  EXPECT_EQ(Registry::global().object_op("Destroy"), nullptr);
}

// --- Messages -------------------------------------------------------------------------------

TEST_F(RegistryTest, MessagesReachOnlyBehavioursThatHaveTheOperation) {
  eng::GameObject* o = make("o");
  Hearer* h1 = o->add_component<Hearer>();
  // Deaf has a `pings` member too but reflects no operation, so the message passes it by. send()
  // returns how many behaviours were called, here the two Hearers.
  rt::Deaf* deaf = o->add_component<rt::Deaf>();
  Hearer* h2 = o->add_component<Hearer>();
  eng::Message ping("ping");
  EXPECT_EQ(ping.send(*o), 2);
  EXPECT_EQ(h1->pings, 1);
  EXPECT_EQ(h2->pings, 1);
  EXPECT_EQ(deaf->pings, 0);
  // An argument goes to operations that take one of its kind.
  eng::Message tell("tell");
  EXPECT_EQ(tell.send(*o, rt::int_arg(3)), 2);
  EXPECT_EQ(h1->told, 3);
  // tell takes an int, so a String argument matches no receiver and the count is 0.
  EXPECT_EQ(tell.send(*o, [] { eng::OpArg a; a.kind = ArgKind::String; return a; }()), 0);
  // Nobody has it: nothing happens, and nothing is logged.
  eng::GameObject* quiet = make("quiet");
  quiet->add_component<rt::Deaf>();
  EXPECT_EQ(ping.send(*quiet), 0);
  EXPECT_EQ(eng::Message("nobodyHasThis").send(*o), 0);
  EXPECT_EQ(log.lines().size(), 0u);
}

// --- Operations scheduled by name -----------------------------------------------------------

TEST_F(RegistryTest, InvokeByNameRunsAfterTheDelayInScaledTime) {
  // The delay counts scaled time: 0.4 s is short of 0.5, the second at scale 0 adds nothing, and
  // 0.2 s more makes 0.6 and fires it. With no repeat interval given, it runs once and is then no
  // longer pending.
  Target* t = make_with<Target>();
  ASSERT_TRUE(eng::invoke_by_name(*t, "hit", 0.5f));
  EXPECT_TRUE(eng::is_invoking_by_name(*t, "hit"));
  seconds(0.4f);
  EXPECT_EQ(t->hits, 0);
  world.time().time_scale = 0.0f;
  seconds(1.0f);
  EXPECT_EQ(t->hits, 0);  // paused time holds it
  world.time().time_scale = 1.0f;
  seconds(0.2f);
  EXPECT_EQ(t->hits, 1);
  seconds(1.0f);
  EXPECT_EQ(t->hits, 1);
  EXPECT_FALSE(eng::is_invoking_by_name(*t, "hit"));
}

TEST_F(RegistryTest, InvokeByNameRepeatsUntilCancelled) {
  Target* t = make_with<Target>();
  // The last argument is the repeat interval. Without the cancel, the 2 s waited below would bring
  // further hits, from 1.75 on.
  ASSERT_TRUE(eng::invoke_by_name(*t, "hit", 0.25f, 0.5f));
  seconds(1.3f);  // at 0.25, 0.75, 1.25
  EXPECT_EQ(t->hits, 3);
  eng::cancel_invoke_by_name(*t, "hit");
  EXPECT_FALSE(eng::is_invoking_by_name(*t, "hit"));
  seconds(2.0f);
  EXPECT_EQ(t->hits, 3);
}

TEST_F(RegistryTest, CancelByNameLeavesOtherOperationsScheduled) {
  // Both operations add to `hits`, so the total tells them apart: exactly 10 means boost ran once
  // and the cancelled hit added nothing.
  Derived* d = make_with<Derived>();
  eng::invoke_by_name(*d, "hit", 0.1f, 0.1f);
  eng::invoke_by_name(*d, "boost", 0.5f);
  eng::cancel_invoke_by_name(*d, "hit");
  seconds(0.6f);
  EXPECT_EQ(d->hits, 10);
}

TEST_F(RegistryTest, InvokeByNameRefusesUnknownOperationsAndOnesWithArguments) {
  // A refusal returns false and logs why at once, rather than when the delay runs out. An
  // operation with an argument is refused because this call has no value to give it.
  Target* t = make_with<Target>();
  EXPECT_FALSE(eng::invoke_by_name(*t, "nothing", 0.1f));
  EXPECT_TRUE(log.contains("Target.nothing couldn't be called"));
  EXPECT_FALSE(eng::invoke_by_name(*t, "add", 0.1f));
  EXPECT_TRUE(log.contains("Target.add couldn't be called: it takes an argument (int)"));
  seconds(0.5f);
  EXPECT_EQ(t->total, 0);
}

TEST_F(RegistryTest, ScheduledOperationsEndWithTheirObject) {
  Target* t = make_with<Target>();
  eng::invoke_by_name(*t, "hit", 0.1f, 0.1f);
  // Due at 0.1 and 0.2, so two hits fall within 0.25 s.
  seconds(0.25f);
  EXPECT_EQ(t->hits, 2);
  // Taken before the destroy, because `t` must not be read afterwards; the Ref turns null once the
  // object is gone. No reported errors shows that the repeating call ended with its object.
  eng::Ref<Target> ref = t;
  world.destroy(&t->game_object());
  seconds(1.0f);
  EXPECT_EQ(ref.get(), nullptr);
  EXPECT_EQ(world.errors_reported(), 0u);
}

// --- Missing references ------------------------------------------------------------------------

TEST_F(RegistryTest, FieldNameAtFindsFieldsInsideRecordsAndArrays) {
  Everything* e = make_with<Everything>();
  // Sized before any address is taken, since growing a vector moves its elements. Those elements
  // live outside the Everything object itself, so the lookup has to search the arrays' own storage
  // to turn an address into a path like stops[2].marker.
  e->stops.resize(3);
  e->stop.codes = {1, 2};
  EXPECT_EQ(eng::field_name_at(*e, &e->obj), "obj");
  EXPECT_EQ(eng::field_name_at(*e, &e->stops[2].marker), "stops[2].marker");
  EXPECT_EQ(eng::field_name_at(*e, &e->stop.codes[1]), "stop.codes[1]");
  EXPECT_EQ(eng::field_name_at(*e, &e->use_marker), "");  // not a designer field
}

TEST_F(RegistryTest, MissingReferenceLogNamesTheFieldAndEndsOnlyThatStep) {
  Everything* e = make_with<Everything>("holder");
  e->stops.resize(2);
  e->stops[0].marker = make("marker");
  // Entry 1 has no marker, so update() faults in each of the two frames and leaves two log lines:
  // a fault ends that step but doesn't stop the behaviour from updating in the next frame.
  e->use_marker = 1;
  frames(2);
  EXPECT_EQ(log.count_containing("field 'stops[1].marker'"), 2u);
  EXPECT_TRUE(log.contains("Everything.update on 'holder'"));
  // Entry 0 has a marker, so the same behaviour now completes its update and renames the object
  // from "marker" to "marker!".
  e->use_marker = 0;
  frames(1);
  EXPECT_EQ(world.find("marker!"), e->stops[0].marker.get());
}

}  // namespace
