#include "engine/anim/controller.hpp"

#include "compiled.hpp"

#include <algorithm>

namespace eng {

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
      .field<&AnimatorStateData::events>("events");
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

bool is_any(const std::string& from) { return from.empty() || from == "Any" || from == "Any State"; }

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

std::shared_ptr<AnimatorController::Compiled> compile(const AnimatorController& src) {
  using C = AnimatorController::Compiled;
  auto out = std::make_shared<C>();
  auto fault = [&](std::string where, std::string what) { out->faults.push_back(where + ": " + what); };

  for (std::size_t i = 0; i < src.parameters.size(); ++i) {
    const AnimatorParameter& p = src.parameters[i];
    const std::string where = fmt::format("parameters[{}]", i);
    if (p.name.empty()) {
      fault(where, "a parameter needs a name");
      continue;
    }
    const int id = animator_hash(p.name);
    if (out->find_param(id) >= 0) {
      fault(where, fmt::format("parameter \"{}\" is defined twice", p.name));
      continue;
    }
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
    layer.weight = li == 0 ? 1.0f : ld.weight;
    for (std::size_t si = 0; si < ld.states.size(); ++si) {
      const AnimatorStateData& sd = ld.states[si];
      const std::string swhere = fmt::format("{}.states[{}]", lwhere, si);
      if (sd.name.empty()) {
        fault(swhere, "a state needs a name");
        continue;
      }
      if (layer.find(animator_hash(sd.name)) >= 0) {
        fault(swhere, fmt::format("state \"{}\" is defined twice in layer \"{}\"", sd.name, ld.name));
        continue;
      }
      C::State st;
      st.hash = animator_hash(sd.name);
      st.full_hash = animator_hash(ld.name + "." + sd.name);
      st.name = sd.name;
      st.length = sd.length;
      if (!(sd.length > 0.0f)) {
        fault(swhere, fmt::format("state \"{}\" has length {}; a clip needs a length above 0 (1 is used)", sd.name, sd.length));
        st.length = 1.0f;
      }
      st.speed = sd.speed;
      st.loop = sd.loop;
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
      std::stable_sort(st.events.begin(), st.events.end(),
                       [](const C::Event& a, const C::Event& b) { return a.time < b.time; });
      layer.states.push_back(std::move(st));
    }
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
      if (!is_any(td.from) && t.from < 0) {
        fault(twhere + ".from", fmt::format("no state \"{}\" in layer \"{}\"", td.from, ld.name));
        continue;
      }
      t.to = layer.find(animator_hash(td.to));
      if (t.to < 0) {
        fault(twhere + ".to", fmt::format("no state \"{}\" in layer \"{}\"", td.to, ld.name));
        continue;
      }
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
      if (t.conditions.empty() && !td.hasExitTime) {
        fault(twhere, "a transition without conditions needs hasExitTime");
        continue;
      }
      t.duration = std::max(0.0f, td.duration);
      t.fixed = td.fixedDuration;
      t.exit = td.hasExitTime;
      t.exit_time = td.exitTime;
      t.offset = td.offset;
      const int index = static_cast<int>(layer.transitions.size());
      if (t.from < 0) layer.any_state.push_back(index);
      else layer.states[static_cast<std::size_t>(t.from)].transitions.push_back(index);
      layer.transitions.push_back(std::move(t));
    }
    out->layers.push_back(std::move(layer));
  }
  return out;
}

}  // namespace

std::shared_ptr<const AnimatorController::Compiled> AnimatorController::compiled_shared() const {
  if (!compiled_) {
    auto c = compile(*this);
    for (const std::string& f : c->faults) Log::warning("Animator controller \"{}\": {}", name, f);
    compiled_ = std::move(c);
  }
  return compiled_;
}

std::vector<std::string> AnimatorController::check() const { return compile(*this)->faults; }

}  // namespace eng
