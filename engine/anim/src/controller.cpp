/*
 * Turns clips and controllers described by names and strings into checked, indexed forms, and
 * reports what is wrong with the data. sample_clip converts curves to keys ready for sample_curve;
 * compile resolves parameter, state and blend names to indices and takes in each clip through
 * sampled_shared. Both collect problems as strings and carry on without the faulty piece or with a
 * fallback. sampled_shared and compiled_shared build once, log the faults and keep the result,
 * while the check methods build afresh and return the faults. The reflect and describe_enum
 * functions list field and enum names for reflection.
 */
#include "engine/anim/controller.hpp"

#include "compiled.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

// The argument's value is never read; its type alone selects this table among the overloads.
std::vector<std::pair<const char*, AnimatorParameterType>> describe_enum(AnimatorParameterType) {
  return {{"Float", AnimatorParameterType::Float},
          {"Int", AnimatorParameterType::Int},
          {"Bool", AnimatorParameterType::Bool},
          {"Trigger", AnimatorParameterType::Trigger}};
}

std::vector<std::pair<const char*, ConditionMode>> describe_enum(ConditionMode) {
  return {{"If", ConditionMode::If},           {"IfNot", ConditionMode::IfNot},
          {"Greater", ConditionMode::Greater}, {"Less", ConditionMode::Less},
          {"Equals", ConditionMode::Equals},   {"NotEqual", ConditionMode::NotEqual}};
}

std::vector<std::pair<const char*, WrapMode>> describe_enum(WrapMode) {
  return {{"Once", WrapMode::Once},
          {"Loop", WrapMode::Loop},
          {"PingPong", WrapMode::PingPong},
          {"ClampForever", WrapMode::ClampForever}};
}

std::vector<std::pair<const char*, LayerBlending>> describe_enum(LayerBlending) {
  return {{"Override", LayerBlending::Override}, {"Additive", LayerBlending::Additive}};
}

void BlendMotion::reflect(RecordReflector<BlendMotion>& r) {
  r.field<&BlendMotion::clip>("clip").field<&BlendMotion::x>("x").field<&BlendMotion::y>("y");
}

void Keyframe::reflect(RecordReflector<Keyframe>& r) { r.field<&Keyframe::t>("t").field<&Keyframe::v>("v"); }

void AnimationCurve::reflect(RecordReflector<AnimationCurve>& r) {
  r.field<&AnimationCurve::path>("path").field<&AnimationCurve::property>("property").field<&AnimationCurve::keys>("keys");
}

// The name that appears in log messages and the cached sampled_ are not among the registered
// fields.
void AnimationClip::reflect(RecordReflector<AnimationClip>& r) {
  r.field<&AnimationClip::length>("length")
      .field<&AnimationClip::wrapMode>("wrapMode")
      .field<&AnimationClip::curves>("curves");
}

namespace {

// Output curves can be fewer than the clip's, since a faulty curve is left out whole. Fault texts
// therefore use the source index ci, and an index into out->curves need not match clip.curves.
std::shared_ptr<AnimationClip::Sampled> sample_clip(const AnimationClip& clip) {
  using S = AnimationClip::Sampled;
  auto out = std::make_shared<S>();
  for (std::size_t ci = 0; ci < clip.curves.size(); ++ci) {
    const AnimationCurve& c = clip.curves[ci];
    const std::string where = fmt::format("curves[{}]", ci);
    S::Curve sc;
    sc.path = c.path;
    if (c.property == "position") sc.property = CurveProperty::Position;
    else if (c.property == "rotation") sc.property = CurveProperty::Rotation;
    else if (c.property == "scale") sc.property = CurveProperty::Scale;
    else {
      out->faults.push_back(fmt::format("{}.property: unknown property \"{}\" (position, rotation or scale)", where, c.property));
      continue;
    }
    // sample_curve reads the front and back key without a check, so an empty curve must not get
    // through.
    if (c.keys.empty()) {
      out->faults.push_back(where + ".keys: a curve needs at least one key");
      continue;
    }
    bool ordered = true;
    for (std::size_t k = 0; k < c.keys.size(); ++k) {
      const Keyframe& key = c.keys[k];
      // Written as a negation so that a NaN time fails along with an equal or earlier one.
      // Strictly rising times keep the divisor b.t - a.t in sample_curve above zero.
      if (k > 0 && !(key.t > c.keys[k - 1].t)) {
        out->faults.push_back(fmt::format("{}.keys[{}].t: key at {} s does not follow the one at {} s", where, k, key.t,
                                          c.keys[k - 1].t));
        ordered = false;
        break;
      }
      // The small margin admits rounding at the end: with a length of 1 s, a key at 1.00005 passes
      // and one at 1.001 is a fault.
      if (key.t < 0.0f || key.t > clip.length + 1e-4f) {
        out->faults.push_back(
            fmt::format("{}.keys[{}].t: key at {} s is outside the clip (0 to {} s)", where, k, key.t, clip.length));
        ordered = false;
        break;
      }
      // Position and scale leave w at 0; a rotation replaces the whole vector with its quaternion
      // in x, y, z, w order.
      Vec4 v(key.v, 0.0f);
      if (sc.property == CurveProperty::Rotation) {
        Quat q = math::euler(key.v);
        // Neighbouring keys on one hemisphere: interpolation takes the short way.
        if (!sc.keys.empty()) {
          // The comparison is with the stored key, which may itself have been negated, so the sign
          // carries along the curve. q and -q are the same rotation: after (0, 0, 0, 1), a key
          // (0.087, 0, 0, -0.996) has dot product -0.996 and is stored as (-0.087, 0, 0, 0.996).
          const Vec4& p = sc.keys.back().v;
          if (p.x * q.x + p.y * q.y + p.z * q.z + p.w * q.w < 0.0f) q = -q;
        }
        v = Vec4(q.x, q.y, q.z, q.w);
      }
      sc.keys.push_back({key.t, v, false});
    }
    // One bad key drops the whole curve, not just that key; the clip's other curves are still
    // sampled.
    if (!ordered) continue;
    // Needs the finished key list, because the flag looks one key ahead. The dot product is the
    // cosine of half the angle between two rotations, so the limit means under 45 degrees apart:
    // 40 degrees gives cos(20) = 0.94 and is near, 60 gives cos(30) = 0.87 and is not. The last
    // key has no successor and stays false.
    if (sc.property == CurveProperty::Rotation)
      for (std::size_t k = 0; k + 1 < sc.keys.size(); ++k)
        sc.keys[k].near_next = glm::dot(sc.keys[k].v, sc.keys[k + 1].v) > 0.9239f;  // cos(22.5)
    out->curves.push_back(std::move(sc));
  }
  return out;
}

}  // namespace

// Samples on the first call and logs the faults then, once. Later calls return the same object
// while sampled_ is set, so curves edited in between do not show in it.
std::shared_ptr<const AnimationClip::Sampled> AnimationClip::sampled_shared() const {
  if (!sampled_) {
    auto s = sample_clip(*this);
    for (const std::string& f : s->faults) Log::warning("Animation clip \"{}\": {}", name, f);
    sampled_ = std::move(s);
  }
  return sampled_;
}

// The reference borrows from the cached object; code that must keep the data beyond the clip's
// life should hold the pointer from sampled_shared instead.
const AnimationClip::Sampled& AnimationClip::sampled() const { return *sampled_shared(); }

// Samples anew, so it sees the current curves, and neither logs nor touches the cache.
std::vector<std::string> AnimationClip::check() const { return sample_clip(*this)->faults; }

// Requires at least one key and rising times, as sample_clip ensures. Times outside the keys hold
// the first or last value, which also settles a curve with a single key.
Vec4 sample_curve(const AnimationClip::Sampled::Curve& curve, float t) {
  const auto& keys = curve.keys;
  if (t <= keys.front().t) return keys.front().v;
  if (t >= keys.back().t) return keys.back().v;
  // Binary search for the neighbouring pair; a time equal to an inner key ends with lo on that key
  // and f = 0. With keys at 0, 1, 2 and 4 s and t = 2.5, lo moves 0, 1, 2 while hi stays 3, giving
  // f = 0.5 / 2 = 0.25.
  std::size_t lo = 0, hi = keys.size() - 1;  // keys[lo].t < t < keys[hi].t
  while (hi - lo > 1) {
    const std::size_t mid = (lo + hi) / 2;
    (keys[mid].t <= t ? lo : hi) = mid;
  }
  const auto& a = keys[lo];
  const auto& b = keys[hi];
  const float f = (t - a.t) / (b.t - a.t);
  if (curve.property != CurveProperty::Rotation) return a.v + (b.v - a.v) * f;
  if (a.near_next) {
    // Close keys: a normalised blend stays within half a degree of the arc, at a
    // fraction of its cost.
    const Vec4 v = a.v + (b.v - a.v) * f;
    return v / std::sqrt(glm::dot(v, v));
  }
  // The Quat constructor takes w first while the keys store it last, hence the reordering here and
  // on return.
  const Quat q = glm::slerp(Quat(a.v.w, a.v.x, a.v.y, a.v.z), Quat(b.v.w, b.v.x, b.v.y, b.v.z), f);
  return Vec4(q.x, q.y, q.z, q.w);
}

void AnimatorParameter::reflect(RecordReflector<AnimatorParameter>& r) {
  r.field<&AnimatorParameter::name>("name")
      .field<&AnimatorParameter::type>("type")
      .field<&AnimatorParameter::defaultFloat>("defaultFloat")
      .field<&AnimatorParameter::defaultInt>("defaultInt")
      .field<&AnimatorParameter::defaultBool>("defaultBool");
}

void TransitionCondition::reflect(RecordReflector<TransitionCondition>& r) {
  r.field<&TransitionCondition::parameter>("parameter")
      .field<&TransitionCondition::mode>("mode")
      .field<&TransitionCondition::threshold>("threshold");
}

void ClipEvent::reflect(RecordReflector<ClipEvent>& r) {
  r.field<&ClipEvent::time>("time")
      .field<&ClipEvent::op>("op")
      .field<&ClipEvent::intArg>("intArg")
      .field<&ClipEvent::floatArg>("floatArg")
      .field<&ClipEvent::stringArg>("stringArg");
}

void AnimatorStateData::reflect(RecordReflector<AnimatorStateData>& r) {
  r.field<&AnimatorStateData::name>("name")
      .field<&AnimatorStateData::length>("length")
      .field<&AnimatorStateData::speed>("speed")
      .field<&AnimatorStateData::loop>("loop")
      .field<&AnimatorStateData::events>("events")
      .field<&AnimatorStateData::clip>("clip")
      .field<&AnimatorStateData::motions>("motions")
      .field<&AnimatorStateData::blendX>("blendX")
      .field<&AnimatorStateData::blendY>("blendY");
}

void AnimatorTransition::reflect(RecordReflector<AnimatorTransition>& r) {
  r.field<&AnimatorTransition::from>("from")
      .field<&AnimatorTransition::to>("to")
      .field<&AnimatorTransition::conditions>("conditions")
      .field<&AnimatorTransition::duration>("duration")
      .field<&AnimatorTransition::fixedDuration>("fixedDuration")
      .field<&AnimatorTransition::hasExitTime>("hasExitTime")
      .field<&AnimatorTransition::exitTime>("exitTime")
      .field<&AnimatorTransition::offset>("offset");
}

void AnimatorLayerData::reflect(RecordReflector<AnimatorLayerData>& r) {
  r.field<&AnimatorLayerData::name>("name")
      .field<&AnimatorLayerData::weight>("weight")
      .field<&AnimatorLayerData::blending>("blending")
      .field<&AnimatorLayerData::defaultState>("defaultState")
      .field<&AnimatorLayerData::states>("states")
      .field<&AnimatorLayerData::transitions>("transitions");
}

void AnimatorController::reflect(RecordReflector<AnimatorController>& r) {
  r.field<&AnimatorController::parameters>("parameters").field<&AnimatorController::layers>("layers");
}

AnimatorController::AnimatorController() = default;
AnimatorController::~AnimatorController() = default;

namespace {

// These spellings are tested before any state lookup, so a transition cannot start from a state
// that is itself named "Any" or "Any State".
bool is_any(const std::string& from) { return from.empty() || from == "Any" || from == "Any State"; }

// If and IfNot need an on/off parameter, ordering modes a number, and equality modes an Int; a
// Float cannot be tested for equality.
bool mode_fits(ConditionMode m, AnimatorParameterType t) {
  switch (m) {
    case ConditionMode::If:
    case ConditionMode::IfNot: return t == AnimatorParameterType::Bool || t == AnimatorParameterType::Trigger;
    case ConditionMode::Greater:
    case ConditionMode::Less: return t == AnimatorParameterType::Float || t == AnimatorParameterType::Int;
    case ConditionMode::Equals:
    case ConditionMode::NotEqual: return t == AnimatorParameterType::Int;
  }
  return false;
}

// The order matters: parameters come first, then per layer the states, the default state and the
// transitions, each looking up names in what is already built. Skipped entries leave no gap, so
// indices refer to the compiled lists: of states "A", "" and "B", B gets index 1.
std::shared_ptr<AnimatorController::Compiled> compile(const AnimatorController& src) {
  using C = AnimatorController::Compiled;
  auto out = std::make_shared<C>();
  // The location is a path into the source data, such as layers[0].transitions[2].to, so it counts
  // skipped entries too.
  auto fault = [&](std::string where, std::string what) { out->faults.push_back(where + ": " + what); };

  for (std::size_t i = 0; i < src.parameters.size(); ++i) {
    const AnimatorParameter& p = src.parameters[i];
    const std::string where = fmt::format("parameters[{}]", i);
    if (p.name.empty()) {
      fault(where, "a parameter needs a name");
      continue;
    }
    const int id = animator_hash(p.name);
    // Parameters are compared by hash alone, so two different names with the same hash would also
    // be reported as a duplicate.
    if (out->find_param(id) >= 0) {
      fault(where, fmt::format("parameter \"{}\" is defined twice", p.name));
      continue;
    }
    // Bool values live in i as 0 or 1, next to Int values. A Trigger keeps i at 0 whatever
    // defaults the data gives.
    C::Param cp{id, p.type, p.defaultFloat, 0, p.name};
    if (p.type == AnimatorParameterType::Int) cp.i = p.defaultInt;
    if (p.type == AnimatorParameterType::Bool) cp.i = p.defaultBool ? 1 : 0;
    out->params.push_back(std::move(cp));
  }

  for (std::size_t li = 0; li < src.layers.size(); ++li) {
    const AnimatorLayerData& ld = src.layers[li];
    const std::string lwhere = fmt::format("layers[{}]", li);
    C::Layer layer;
    layer.name = ld.name;
    // The first layer has full weight; a weight given for it in the data is ignored.
    layer.weight = li == 0 ? 1.0f : ld.weight;
    layer.blending = ld.blending;
    for (std::size_t si = 0; si < ld.states.size(); ++si) {
      const AnimatorStateData& sd = ld.states[si];
      const std::string swhere = fmt::format("{}.states[{}]", lwhere, si);
      if (sd.name.empty()) {
        fault(swhere, "a state needs a name");
        continue;
      }
      // find matches the short and the layer-qualified hash, so in layer "Base" a state "Base.Run"
      // after "Run" also counts as a duplicate.
      if (layer.find(animator_hash(sd.name)) >= 0) {
        fault(swhere, fmt::format("state \"{}\" is defined twice in layer \"{}\"", sd.name, ld.name));
        continue;
      }
      C::State st;
      st.hash = animator_hash(sd.name);
      st.full_hash = animator_hash(ld.name + "." + sd.name);
      st.name = sd.name;
      st.length = sd.length;
      // The negated test catches NaN as well as zero and negative lengths. The fallback lasts only
      // for a state without motions, as a motion's length replaces it further down.
      if (!(sd.length > 0.0f)) {
        fault(swhere, fmt::format("state \"{}\" has length {}; a clip needs a length above 0 (1 is used)", sd.name, sd.length));
        st.length = 1.0f;
      }
      st.speed = sd.speed;
      st.loop = sd.loop;
      // Appends one motion to st, or reports a fault and appends nothing when the clip is null.
      // The motion shares ownership of the sampled data, so the curves live as long as the
      // compiled controller.
      auto add_motion = [&](const AnimationClip* clip, float x, float y, const std::string& mwhere) {
        if (!clip) {
          fault(mwhere, "no clip (a motion needs one)");
          return;
        }
        C::Motion m;
        m.clip = clip->sampled_shared();
        m.length = clip->length > 0.0f ? clip->length : 1.0f;
        m.x = x;
        m.y = y;
        for (const AnimationClip::Sampled::Curve& c : m.clip->curves) {
          int ch = -1;
          // Channels are shared by the whole controller, across states and layers. If two clips
          // move the position of "Arm", both curves get the same index; a rotation curve for "Arm"
          // gets another.
          for (std::size_t k = 0; k < out->channels.size(); ++k)
            if (out->channels[k].property == c.property && out->channels[k].path == c.path) ch = static_cast<int>(k);
          if (ch < 0) {
            ch = static_cast<int>(out->channels.size());
            out->channels.push_back({c.path, c.property});
          }
          // Pushed once per curve and in the same order, so channel[n] belongs to clip->curves[n].
          m.channel.push_back(ch);
        }
        st.motions.push_back(std::move(m));
      };
      // The single clip has to go in before the motions, because the cut to one entry below keeps
      // the front.
      if (sd.clip.get()) add_motion(sd.clip.get(), 0.0f, 0.0f, swhere + ".clip");
      for (std::size_t mi = 0; mi < sd.motions.size(); ++mi)
        add_motion(sd.motions[mi].clip.get(), sd.motions[mi].x, sd.motions[mi].y,
                   fmt::format("{}.motions[{}].clip", swhere, mi));
      // An empty name means no blending on that axis and is no fault. An unknown or non-Float
      // parameter is reported and then treated the same way, as -1.
      auto blend_param = [&](const std::string& pname, const char* key) {
        if (pname.empty()) return -1;
        const int p = out->find_param(animator_hash(pname));
        if (p < 0 || out->params[static_cast<std::size_t>(p)].type != AnimatorParameterType::Float) {
          fault(fmt::format("{}.{}", swhere, key), fmt::format("no float parameter \"{}\"", pname));
          return -1;
        }
        return p;
      };
      st.blend_x = blend_param(sd.blendX, "blendX");
      st.blend_y = blend_param(sd.blendY, "blendY");
      if (sd.clip.get() && !sd.motions.empty()) fault(swhere, "a state has a clip or motions, not both (the clip plays)");
      // Cuts the list back to the clip: a clip with three motions goes from four entries to one.
      // This comes before the blend check and max_motions, so neither counts the motions that were
      // dropped.
      if (sd.clip.get() && !sd.motions.empty()) st.motions.resize(1);
      if (st.motions.size() > 1 && st.blend_x < 0) fault(swhere + ".blendX", "a blend of motions needs a float parameter");
      // The first motion sets the state's length, overriding the one in the data: a state given as
      // 3 s with a 2 s clip lasts 2 s.
      if (!st.motions.empty()) st.length = st.motions.front().length;
      out->max_motions = std::max(out->max_motions, st.motions.size());
      for (std::size_t ei = 0; ei < sd.events.size(); ++ei) {
        const ClipEvent& e = sd.events[ei];
        if (e.op.empty()) {
          fault(fmt::format("{}.events[{}]", swhere, ei), "an event needs an operation name (\"op\")");
          continue;
        }
        if (e.time < 0.0f) {
          fault(fmt::format("{}.events[{}]", swhere, ei), fmt::format("event time {} is before the clip's start", e.time));
          continue;
        }
        C::Event ev;
        ev.time = e.time;
        ev.op = e.op;
        // Fills a slot for each of four kinds, so the argument can be picked by the kind an
        // operation takes. Bool and Int share one source: intArg 2 becomes true in one slot and 2
        // in the other.
        ev.args[static_cast<int>(ArgKind::Bool)].kind = ArgKind::Bool;
        ev.args[static_cast<int>(ArgKind::Bool)].b = e.intArg != 0;
        ev.args[static_cast<int>(ArgKind::Int)].kind = ArgKind::Int;
        ev.args[static_cast<int>(ArgKind::Int)].i = e.intArg;
        ev.args[static_cast<int>(ArgKind::Float)].kind = ArgKind::Float;
        ev.args[static_cast<int>(ArgKind::Float)].f = e.floatArg;
        ev.args[static_cast<int>(ArgKind::String)].kind = ArgKind::String;
        ev.args[static_cast<int>(ArgKind::String)].s = e.stringArg;
        st.events.push_back(std::move(ev));
      }
      // Stable, so events at the same time keep their order in the data.
      std::stable_sort(st.events.begin(), st.events.end(),
                       [](const C::Event& a, const C::Event& b) { return a.time < b.time; });
      layer.states.push_back(std::move(st));
    }
    // An unnamed or unknown default falls back to the first compiled state; -1 is left for a layer
    // without states.
    if (ld.defaultState.empty()) {
      layer.default_state = layer.states.empty() ? -1 : 0;
    } else {
      layer.default_state = layer.find(animator_hash(ld.defaultState));
      if (layer.default_state < 0) {
        fault(lwhere + ".defaultState", fmt::format("no state \"{}\" in layer \"{}\"", ld.defaultState, ld.name));
        layer.default_state = layer.states.empty() ? -1 : 0;
      }
    }
    for (std::size_t ti = 0; ti < ld.transitions.size(); ++ti) {
      const AnimatorTransition& td = ld.transitions[ti];
      const std::string twhere = fmt::format("{}.transitions[{}]", lwhere, ti);
      C::Transition t;
      t.from = is_any(td.from) ? -1 : layer.find(animator_hash(td.from));
      // -1 stands both for any state and for a failed lookup, so is_any is asked again to tell
      // them apart.
      if (!is_any(td.from) && t.from < 0) {
        fault(twhere + ".from", fmt::format("no state \"{}\" in layer \"{}\"", td.from, ld.name));
        continue;
      }
      t.to = layer.find(animator_hash(td.to));
      if (t.to < 0) {
        fault(twhere + ".to", fmt::format("no state \"{}\" in layer \"{}\"", td.to, ld.name));
        continue;
      }
      // Checking goes on after a bad condition so that all of them are reported. The transition is
      // then dropped whole rather than kept with fewer conditions than the data asks for.
      bool ok = true;
      for (std::size_t ci = 0; ci < td.conditions.size(); ++ci) {
        const TransitionCondition& cd = td.conditions[ci];
        const std::string cwhere = fmt::format("{}.conditions[{}]", twhere, ci);
        const int p = out->find_param(animator_hash(cd.parameter));
        if (p < 0) {
          fault(cwhere, fmt::format("no parameter \"{}\"", cd.parameter));
          ok = false;
          continue;
        }
        if (!mode_fits(cd.mode, out->params[static_cast<std::size_t>(p)].type)) {
          fault(cwhere, fmt::format("condition mode does not fit the type of parameter \"{}\"", cd.parameter));
          ok = false;
          continue;
        }
        t.conditions.push_back({p, cd.mode, cd.threshold});
      }
      if (!ok) continue;
      // With neither conditions nor an exit time, nothing would say when the transition is due.
      if (t.conditions.empty() && !td.hasExitTime) {
        fault(twhere, "a transition without conditions needs hasExitTime");
        continue;
      }
      // A negative duration becomes 0, and so does NaN, because std::max returns its first
      // argument when the comparison is false.
      t.duration = std::max(0.0f, td.duration);
      t.fixed = td.fixedDuration;
      t.exit = td.hasExitTime;
      t.exit_time = td.exitTime;
      t.offset = td.offset;
      // Taken before the push, so it is the position t is about to get. The exit lists repeat the
      // same index for transitions with an exit time; they are subsets, not separate transitions.
      const int index = static_cast<int>(layer.transitions.size());
      if (t.from < 0) {
        layer.any_state.push_back(index);
        if (t.exit) layer.any_state_exit.push_back(index);
      } else {
        layer.states[static_cast<std::size_t>(t.from)].transitions.push_back(index);
        if (t.exit) layer.states[static_cast<std::size_t>(t.from)].exit_transitions.push_back(index);
      }
      layer.transitions.push_back(std::move(t));
    }
    out->layers.push_back(std::move(layer));
  }
  return out;
}

}  // namespace

// Compiles on the first call and logs the faults once; changes to parameters or layers are not
// seen while compiled_ is set. Compiling also samples the clips in use, which log their own faults
// under the clip's name.
std::shared_ptr<const AnimatorController::Compiled> AnimatorController::compiled_shared() const {
  if (!compiled_) {
    auto c = compile(*this);
    for (const std::string& f : c->faults) Log::warning("Animator controller \"{}\": {}", name, f);
    compiled_ = std::move(c);
  }
  return compiled_;
}

// Compiles afresh and leaves compiled_ alone. Faults inside a clip's curves are not in this list;
// AnimationClip::check returns those.
std::vector<std::string> AnimatorController::check() const { return compile(*this)->faults; }

}  // namespace eng
