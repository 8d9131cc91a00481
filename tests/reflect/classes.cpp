/*
 * Gives the test classes the names that scene data and lookups use: each reflect() ties a string
 * to a member, and register_test_classes() puts the classes into the global registry. The string
 * is what counts, so set_scale is reached as "setScale". Members left out, such as use_marker,
 * stay invisible to lookups by name.
 */
#include "tests/reflect/classes.hpp"

namespace rt {

void Target::reflect(eng::Reflector<Target>& r) {
  r.field<&Target::hits>("hits").field<&Target::scale>("scale").field<&Target::needed>("needed")
   .op<&Target::hit>("hit").op<&Target::add>("add").op<&Target::set_scale>("setScale").op<&Target::say>("say")
   .op<&Target::set_flag>("setFlag").op<&Target::take>("take").op<&Target::set_mood>("setMood").op<&Target::use>("use");
}

void Derived::reflect(eng::Reflector<Derived>& r) { r.field<&Derived::extra>("extra").op<&Derived::boost>("boost"); }

void Hearer::reflect(eng::Reflector<Hearer>& r) { r.op<&Hearer::ping>("ping").op<&Hearer::tell>("tell"); }

void FakeAnimator::reflect(eng::Reflector<FakeAnimator>& r) {
  // The function gets the base type, so the cast holds only while the operation is invoked on a
  // FakeAnimator.
  r.op_fn("SetTrigger", eng::ArgKind::String, [](eng::Component& c, const eng::OpArg& a) {
    static_cast<FakeAnimator&>(c).triggers.push_back(a.s);
  });
}

void Everything::update() {
  // Negative means off. An index past the end makes at() throw, and an empty marker faults on the
  // dereference, which ends this update.
  if (use_marker >= 0) {
    eng::GameObject& m = *stops.at(static_cast<std::size_t>(use_marker)).marker;
    m.name += "!";
  }
}

void Everything::reflect(eng::Reflector<Everything>& r) {
  // The order here is the order of ClassInfo::fields, which the registry test compares entry by
  // entry.
  r.field<&Everything::b>("b").field<&Everything::i>("i").field<&Everything::f>("f").field<&Everything::s>("s")
   .field<&Everything::mood>("mood").field<&Everything::v2>("v2").field<&Everything::v3>("v3")
   .field<&Everything::q>("q").field<&Everything::c>("c").field<&Everything::obj>("obj")
   .field<&Everything::xform>("xform").field<&Everything::target>("target").field<&Everything::sticker>("sticker")
   .field<&Everything::floats>("floats").field<&Everything::bools>("bools").field<&Everything::moods>("moods")
   .field<&Everything::objs>("objs").field<&Everything::stops>("stops").field<&Everything::stop>("stop")
   .field<&Everything::on_click>("onClick");
}

void register_test_classes() {
  eng::Registry& r = eng::Registry::global();
  r.add<Target>();
  r.add<Derived>();
  r.add<Hearer>();
  r.add<Deaf>();
  r.add<FakeAnimator>();
  r.add<Everything>();
  r.add_asset<Sticker>();
}

}  // namespace rt
