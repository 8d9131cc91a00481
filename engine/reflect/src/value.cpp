/*
 * Converts reflected values to and from JSON, steered by a tree of TypeInfo. read_value and
 * write_value handle enums, references, arrays and records themselves, recursing into elements and
 * fields, and leave plain kinds to the function pointers that make_scalar stores. A bad value is
 * reported through ReadContext::fault with the path where it sits, and reading then goes on with
 * the next element or field, so one pass can collect several faults. Calls are read by a scalar
 * reader but written by write_value, because writing them needs the WriteContext for object ids.
 */
#include "engine/reflect/reflect.hpp"

#include "engine/reflect/names.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace eng {

namespace {

// "path[i]" without the formatting library's overhead: scenes read thousands
// of array elements, and short paths stay within the string's own buffer.
std::string element_path(const std::string& path, std::size_t i) {
  // The largest 64-bit index has 20 digits, so with two brackets and the terminator at most 23
  // characters are needed.
  char digits[24];
  int n = std::snprintf(digits, sizeof digits, "[%zu]", i);
  std::string out;
  out.reserve(path.size() + static_cast<std::size_t>(n));
  out.append(path).append(digits, static_cast<std::size_t>(n));
  return out;
}

// Candidates for did_you_mean. The views point into info.ops, so the result must not outlive it.
// "enabled" is added by hand because it lives in the registry's behaviour operations and not in
// the class.
std::vector<std::string_view> op_names(const ClassInfo& info) {
  std::vector<std::string_view> out;
  for (const OpInfo& o : info.ops) out.push_back(o.name);
  if (info.is_behaviour) out.push_back("enabled");
  return out;
}

std::vector<std::string_view> field_names(const std::vector<FieldInfo>& fields) {
  std::vector<std::string_view> out;
  for (const FieldInfo& f : fields) out.push_back(f.name);
  return out;
}

// Returns void so that a reader can report and leave in one statement, as in "return wrong(...)".
void wrong(ReadContext& ctx, const std::string& path, const char* expected, const Json& j) {
  ctx.fault(path, fmt::format("expected {}, got {}", expected, json_kind(j)));
}

// The object a {"path": "/A/B"} names; null (and a fault) when there is none.
GameObject* object_at(const Json& named, const std::string& path, ReadContext& ctx) {
  // Unknown keys are faulted without stopping, so the path itself still gets checked. "index" is
  // let through because a component reference reads it on its own.
  for (auto it = named.begin(); it != named.end(); ++it)
    if (it.key() != "path" && it.key() != "index")
      ctx.fault(path + "." + it.key(), fmt::format("unknown key \"{}\" in an object path (known: path, index)", it.key()));
  // The caller must have made sure with is_path that the key exists, since operator[] on a const
  // object may not be used with a missing key.
  const Json& p = named["path"];
  // The empty test has to come before the look at the first character.
  if (!p.is_string() || p.get_ref<const std::string&>().empty() || p.get_ref<const std::string&>()[0] != '/') {
    ctx.fault(path + ".path", fmt::format("expected a path of object names from the scene's roots (\"/HUD/Button\"), got {}",
                                          p.is_string() ? p.dump() : json_kind(p)));
    return nullptr;
  }
  std::string problem;
  GameObject* o = ctx.object_by_path(p.get_ref<const std::string&>(), problem);
  if (!o) ctx.fault(path + ".path", fmt::format("dangling reference: {}", problem));
  return o;
}

bool is_path(const Json& j) { return j.is_object() && j.contains("path"); }

// A JSON number read as a 32-bit int. A whole number out of range is never
// cast (a float beyond range is undefined behaviour; an unsigned beyond the
// signed range would read as a negative): it is faulted, as is a fraction.
enum class WholeInt { Ok, NotWhole, OutOfRange };
WholeInt whole_int(const Json& j, int& out) {
  // is_number_integer is also true for unsigned numbers, so these are dealt with first; otherwise
  // a huge one would be read as int64 and could turn negative.
  if (j.is_number_unsigned()) {
    const auto u = j.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(INT32_MAX)) return WholeInt::OutOfRange;
    out = static_cast<int>(u);
    return WholeInt::Ok;
  }
  if (j.is_number_integer()) {
    const auto x = j.get<std::int64_t>();
    if (x < INT32_MIN || x > INT32_MAX) return WholeInt::OutOfRange;
    out = static_cast<int>(x);
    return WholeInt::Ok;
  }
  if (!j.is_number_float()) return WholeInt::NotWhole;
  const double d = j.get<double>();
  // 2.0 is accepted as 2, while 2.5 and infinities are not whole. A string or other kind has
  // already left as NotWhole above.
  if (!std::isfinite(d) || d != std::floor(d)) return WholeInt::NotWhole;
  // Both limits are exact in a double, so the comparison decides correctly right up to the edge
  // and the cast below stays defined. 3e9 ends here as OutOfRange.
  if (d < INT32_MIN || d > INT32_MAX) return WholeInt::OutOfRange;
  out = static_cast<int>(d);
  return WholeInt::Ok;
}

// Reads `j` into `out` as an int, or faults `path` (false).
bool read_int(ReadContext& ctx, const std::string& path, const Json& j, int& out) {
  switch (whole_int(j, out)) {
    case WholeInt::Ok: return true;
    case WholeInt::OutOfRange: ctx.fault(path, fmt::format("integer {} out of 32-bit range", j.dump())); return false;
    // Leaves the switch for the shared message below, which also serves values that are not
    // numbers.
    case WholeInt::NotWhole: break;
  }
  wrong(ctx, path, "an integer", j);
  return false;
}


// Accepts between min_n and max_n numbers, and out must have room for max_n. Entries past the
// array's length keep what the caller put there, which is how a colour gets its default alpha. On
// failure the first entries may already be overwritten, so callers read into a local array and
// copy on success.
bool read_floats(const Json& j, float* out, std::size_t min_n, std::size_t max_n, const std::string& path,
                 ReadContext& ctx, const char* expected) {
  if (!j.is_array() || j.size() < min_n || j.size() > max_n) {
    wrong(ctx, path, expected, j);
    return false;
  }
  for (std::size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) {
      wrong(ctx, element_path(path, i), "a number", j[i]);
      return false;
    }
    out[i] = j[i].get<float>();
  }
  return true;
}

Json float_json(float f) {
  // Keep integers tidy in files.
  if (std::isfinite(f) && f == std::floor(f) && std::fabs(f) < 1e7f) return Json(static_cast<std::int64_t>(f));
  return Json(f);
}

// Plain function pointers are enough because the readers and writers capture nothing. write may be
// null for a kind that write_value handles before it gets to write_scalar.
TypeInfo make_scalar(TypeKind kind, const char* name,
                     void (*read)(void*, const Json&, const std::string&, ReadContext&), Json (*write)(const void*)) {
  TypeInfo t{kind, name};
  t.read_scalar = read;
  t.write_scalar = write;
  return t;
}

// Returns -1 for anything that is not a hex digit, so callers can test the sign.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Wording for the "got ..." half of a fault. Signed and unsigned numbers share a name, since the
// difference is a detail of the JSON library.
std::string json_kind(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "an integer";
    case Json::value_t::number_float: return "a number";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    default: return "a value";
  }
}

namespace detail {

// The static is built on the first call and later calls return the same address. The other builtin
// types work this way too. A value of the wrong kind is faulted and the target keeps what it had.
const TypeInfo* builtin_bool() {
  static const TypeInfo t = make_scalar(
      TypeKind::Bool, "bool",
      [](void* v, const Json& j, const std::string& path, ReadContext& ctx) {
        if (!j.is_boolean()) return wrong(ctx, path, "a boolean", j);
        *static_cast<bool*>(v) = j.get<bool>();
      },
      [](const void* v) { return Json(*static_cast<const bool*>(v)); });
  return &t;
}

const TypeInfo* builtin_int() {
  static const TypeInfo t = make_scalar(
      TypeKind::Int, "int",
      [](void* v, const Json& j, const std::string& path, ReadContext& ctx) {
        int x = 0;
        // Goes through a local, so the field changes once the number has passed the range check.
        if (read_int(ctx, path, j, x)) *static_cast<int*>(v) = x;
      },
      [](const void* v) { return Json(*static_cast<const int*>(v)); });
  return &t;
}

const TypeInfo* builtin_float() {
  static const TypeInfo t = make_scalar(
      TypeKind::Float, "float",
      [](void* v, const Json& j, const std::string& path, ReadContext& ctx) {
        // Whole JSON numbers are fine here as well; the library converts them to float.
        if (!j.is_number()) return wrong(ctx, path, "a number", j);
        *static_cast<float*>(v) = j.get<float>();
      },
      [](const void* v) { return float_json(*static_cast<const float*>(v)); });
  return &t;
}

const TypeInfo* builtin_string() {
  static const TypeInfo t = make_scalar(
      TypeKind::String, "string",
      [](void* v, const Json& j, const std::string& path, ReadContext& ctx) {
        if (!j.is_string()) return wrong(ctx, path, "a string", j);
        *static_cast<std::string*>(v) = j.get<std::string>();
      },
      [](const void* v) { return Json(*static_cast<const std::string*>(v)); });
  return &t;
}

const TypeInfo* builtin_vec2() {
  static const TypeInfo t = make_scalar(
      TypeKind::Vec2, "Vec2",
      [](void* v, const Json& j, const std::string& path, ReadContext& ctx) {
        float f[2];
        // Exactly two numbers are required. The vector is assigned as a whole after both have been
        // read, so a bad second element does not leave a half-changed value.
        if (read_floats(j, f, 2, 2, path, ctx, "[x, y]")) *static_cast<Vec2*>(v) = {f[0], f[1]};
      },
      [](const void* v) {
        auto& a = *static_cast<const Vec2*>(v);
        return Json::array({float_json(a.x), float_json(a.y)});
      });
  return &t;
}

const TypeInfo* builtin_vec3() {
  static const TypeInfo t = make_scalar(
      TypeKind::Vec3, "Vec3",
      [](void* v, const Json& j, const std::string& path, ReadContext& ctx) {
        float f[3];
        if (read_floats(j, f, 3, 3, path, ctx, "[x, y, z]")) *static_cast<Vec3*>(v) = {f[0], f[1], f[2]};
      },
      [](const void* v) {
        auto& a = *static_cast<const Vec3*>(v);
        return Json::array({float_json(a.x), float_json(a.y), float_json(a.z)});
      });
  return &t;
}

const TypeInfo* builtin_quat() {
  // Euler angles in degrees [x, y, z], or a quaternion [x, y, z, w].
  static const TypeInfo t = make_scalar(
      TypeKind::Quat, "Rotation",
      [](void* v, const Json& j, const std::string& path, ReadContext& ctx) {
        float f[4];
        if (!read_floats(j, f, 3, 4, path, ctx, "Euler angles [x, y, z] or a quaternion [x, y, z, w]")) return;
        // The length decides the meaning: three numbers are angles and four are a quaternion.
        if (j.size() == 3) {
          *static_cast<Quat*>(v) = math::euler(f[0], f[1], f[2]);
        } else {
          // The file has w last but the constructor takes it first, hence f[3] in front.
          Quat q(f[3], f[0], f[1], f[2]);
          // normalize divides by the length, so a quaternion close to zero has to be turned away
          // before it. Other lengths are fine: [0, 0, 0, 2] becomes w = 1.
          if (glm::length(q) < 1e-6f) return ctx.fault(path, "zero quaternion");
          *static_cast<Quat*>(v) = glm::normalize(q);
        }
      },
      [](const void* v) {
        // Rotations are written as Euler angles even if they were read as quaternions.
        Vec3 e = math::euler_angles(*static_cast<const Quat*>(v));
        // Rounding to four decimals removes the noise of the conversion, so an angle of 89.99999
        // is written as 90.
        auto round = [](float x) { return std::round(x * 1e4f) / 1e4f; };
        return Json::array({float_json(round(e.x)), float_json(round(e.y)), float_json(round(e.z))});
      });
  return &t;
}

const TypeInfo* builtin_color() {
  // [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
  static const TypeInfo t = make_scalar(
      TypeKind::Color, "Color",
      [](void* v, const Json& j, const std::string& path, ReadContext& ctx) {
        auto& c = *static_cast<Color*>(v);
        if (j.is_string()) {
          std::string s = j.get<std::string>();
          if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
            return ctx.fault(path, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
          // Alpha starts at 1 and keeps that value for the seven-character form.
          float ch[4] = {1, 1, 1, 1};
          // With 7 characters i runs from 0 to 2 and with 9 from 0 to 3, so neither ch nor the
          // second digit's index goes out of bounds.
          for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
            int hi = hex_digit(s[1 + i * 2]), lo = hex_digit(s[2 + i * 2]);
            if (hi < 0 || lo < 0) return ctx.fault(path, "bad hex digit in colour");
            // Two digits make one channel: "80" is 8 * 16 + 0 = 128, and 128 / 255 is about 0.502.
            // Results collect in ch, so a bad digit later on leaves the colour untouched.
            ch[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
          }
          c = {ch[0], ch[1], ch[2], ch[3]};
          return;
        }
        float f[4] = {1, 1, 1, 1};
        if (read_floats(j, f, 3, 4, path, ctx, "[r, g, b] or [r, g, b, a]")) c = {f[0], f[1], f[2], f[3]};
      },
      [](const void* v) {
        auto& c = *static_cast<const Color*>(v);
        return Json::array({float_json(c.r), float_json(c.g), float_json(c.b), float_json(c.a)});
      });
  return &t;
}

namespace {

// Fills one call in stages: the target object, then the operation and the component it acts on,
// then the argument. call.op is set after the target and operation have been accepted, so a call
// faulted before that keeps a null op and BoundCall::call_with does nothing with it. The caller
// passes a fresh BoundCall.
void read_call(BoundCall& call, const Json& j, const std::string& path, ReadContext& ctx) {
  if (!j.is_object()) return wrong(ctx, path, "a call {\"target\": id, \"component\": class, \"op\": name}", j);
  // Unknown keys are reported but do not stop the reading.
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    if (k != "target" && k != "component" && k != "index" && k != "op" && k != "arg")
      ctx.fault(path + "." + k, fmt::format("unknown key \"{}\" in a call{}", k,
                                           did_you_mean(k, {"target", "component", "index", "op", "arg"})));
  }
  if (!j.contains("op") || !j["op"].is_string()) return ctx.fault(path + ".op", "a call needs an operation name");
  std::string op_name = j["op"].get<std::string>();
  GameObject* target = nullptr;
  if (j.contains("target") && !j["target"].is_null()) {
    const Json& t = j["target"];
    if (is_path(t)) {
      target = object_at(t, path + ".target", ctx);
      if (!target) return;
    } else if (!t.is_number_integer()) {
      return wrong(ctx, path + ".target", "an object id, {\"path\": \"/A/B\"} or null", t);
    } else if (t.get<std::int64_t>() != 0) {
      target = ctx.object_by_id(t.get<std::uint64_t>());
      if (!target) return ctx.fault(path + ".target", fmt::format("dangling reference: no object with id {}", t.dump()));
    }
  }
  const Registry& reg = Registry::global();
  const OpInfo* op = nullptr;
  // Without a component the operation is one of the object's own; with one, it is looked up in
  // that class.
  if (!j.contains("component") || j["component"].is_null()) {
    op = reg.object_op(op_name);
    if (!op) return ctx.fault(path + ".op", fmt::format("unknown operation \"{}\" on an object (objects have: SetActive){}",
                                                  op_name, did_you_mean(op_name, {"SetActive"})));
    call.object = target;
  } else {
    if (!j["component"].is_string()) return wrong(ctx, path + ".component", "a class name", j["component"]);
    std::string cls = j["component"].get<std::string>();
    const ClassInfo* info = reg.find(cls);
    if (!info)
      return ctx.fault(path + ".component", fmt::format("unknown class \"{}\"{}", cls, did_you_mean(cls, reg.class_names())));
    op = info->op(op_name);
    // The same order as find_op: the class first, then what behaviours share.
    if (!op && info->is_behaviour) op = reg.behaviour_op(op_name);
    if (!op)
      return ctx.fault(path + ".op",
                       fmt::format("unknown operation \"{}\" of {}{}", op_name, cls, did_you_mean(op_name, op_names(*info))));
    // Kept even when there is no target, so that write_call can still name the class.
    call.target_class = info;
    if (target) {
      int index = 0;
      if (j.contains("index")) {
        if (!j["index"].is_number_integer()) return wrong(ctx, path + ".index", "an integer", j["index"]);
        if (!read_int(ctx, path + ".index", j["index"], index)) return;
      }
      Component* found = nullptr;
      // index counts down on matching components alone, because the right side of && runs after
      // is_instance has held. With index 1 the first match lowers it to 0 and the second is taken.
      // A negative index finds nothing and is faulted below.
      for (Component* c : target->components())
        if (info->is_instance(c) && index-- == 0) {
          found = c;
          break;
        }
      if (!found)
        return ctx.fault(path + ".target", fmt::format("object '{}' has no {} component", target->name, cls));
      call.component = found;
    }
  }
  call.op = op;
  call.arg = OpArg{};
  // Leaving "arg" out keeps the default argument, and CallList::invoke then passes the event's own
  // value to an operation that takes one.
  if (!j.contains("arg")) return;
  const Json& a = j["arg"];
  std::string apath = path + ".arg";
  switch (op->arg) {
    case ArgKind::None: return ctx.fault(apath, fmt::format("operation \"{}\" takes no argument", op_name));
    case ArgKind::Bool:
      if (!a.is_boolean()) return wrong(ctx, apath, "a boolean", a);
      call.arg.kind = ArgKind::Bool;
      call.arg.b = a.get<bool>();
      return;
    case ArgKind::Int:
      if (!a.is_number_integer()) return wrong(ctx, apath, "an integer", a);
      // The kind is set after the number has been accepted, so a number out of range leaves the
      // argument unset.
      if (!read_int(ctx, apath, a, call.arg.i)) return;
      call.arg.kind = ArgKind::Int;
      return;
    case ArgKind::Float:
      if (!a.is_number()) return wrong(ctx, apath, "a number", a);
      call.arg.kind = ArgKind::Float;
      call.arg.f = a.get<float>();
      return;
    case ArgKind::String:
      if (!a.is_string()) return wrong(ctx, apath, "a string", a);
      call.arg.kind = ArgKind::String;
      call.arg.s = a.get<std::string>();
      return;
    case ArgKind::Object: {
      // The kind is set even for null. That makes an explicit null object differ from a missing
      // argument, which would be replaced by the event's value.
      call.arg.kind = ArgKind::Object;
      if (a.is_null()) return;
      if (is_path(a)) {
        call.arg.object = object_at(a, apath, ctx);
        return;
      }
      if (!a.is_number_integer()) return wrong(ctx, apath, "an object id, {\"path\": \"/A/B\"} or null", a);
      GameObject* o = ctx.object_by_id(a.get<std::uint64_t>());
      if (!o) return ctx.fault(apath, fmt::format("dangling reference: no object with id {}", a.dump()));
      call.arg.object = o;
      return;
    }
  }
}

// The counterpart of read_call, using the same keys. Without a context, objects are written with
// their file_id.
Json write_call(const BoundCall& c, WriteContext* ctx) {
  Json j = Json::object();
  auto id = [&](const GameObject& o) { return ctx ? ctx->id_of(o) : o.file_id; };
  // A bound component comes first and supplies its own game object as the target; the object
  // reference is used when there is no component.
  Component* comp = c.component.get();
  if (comp) {
    j["target"] = id(comp->game_object());
  } else if (GameObject* o = c.object.get()) {
    j["target"] = id(*o);
  } else {
    j["target"] = nullptr;
  }
  // Compares addresses and not names, so a class operation that happens to be called SetActive
  // still gets its component written.
  bool object_op = c.op && c.op == Registry::global().object_op(c.op->name);
  if (!object_op && c.op) {
    // The class named when the call was read comes first, because the index is counted among
    // components of that class. The component's actual class and the operation's owner are
    // fallbacks.
    const ClassInfo* cls = c.target_class ? c.target_class : (comp ? Registry::global().of(*comp) : c.op->owner);
    if (cls) {
      j["component"] = cls->name;
    } else if (comp) {
      j["component"] = comp->class_name();
    }
    if (comp && cls) {
      // Which of the object's components of that class.
      int index = 0;
      for (Component* other : comp->game_object().components()) {
        if (other == comp) break;
        if (cls->is_instance(other)) ++index;
      }
      if (index > 0) j["index"] = index;
    }
  }
  j["op"] = c.op ? c.op->name : "";
  switch (c.arg.kind) {
    case ArgKind::None: break;
    case ArgKind::Bool: j["arg"] = c.arg.b; break;
    case ArgKind::Int: j["arg"] = c.arg.i; break;
    case ArgKind::Float: j["arg"] = c.arg.f; break;
    case ArgKind::String: j["arg"] = c.arg.s; break;
    case ArgKind::Object:
      j["arg"] = c.arg.object ? Json(id(*c.arg.object.get())) : Json(nullptr);
      break;
  }
  return j;
}

}  // namespace

const TypeInfo* builtin_calls() {
  static const TypeInfo t = make_scalar(
      TypeKind::Calls, "Calls",
      [](void* v, const Json& j, const std::string& path, ReadContext& ctx) {
        auto& list = *static_cast<CallList*>(v);
        if (!j.is_array()) return wrong(ctx, path, "an array of calls", j);
        // Replaces the bound calls; listeners added by code are not touched.
        list.calls.clear();
        // Sizing first gives each entry a default call to fill, and a faulted entry keeps its
        // place, so positions match the paths in the reports.
        list.calls.resize(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) read_call(list.calls[i], j[i], element_path(path, i), ctx);
      },
      nullptr);
  return &t;
}

}  // namespace detail

// value must point to storage of the type described by type. Array elements and record fields are
// read by calling this again with a longer path, such as "waves[2].count".
void read_value(const TypeInfo& type, void* value, const Json& j, const std::string& path, ReadContext& ctx) {
  switch (type.kind) {
    case TypeKind::Enum: {
      int& out = *static_cast<int*>(value);  // enums are stored as 32-bit integers
      if (j.is_string()) {
        std::string s = j.get<std::string>();
        for (const EnumValue& e : type.enum_values)
          if (e.name == s) {
            out = e.value;
            return;
          }
        std::string names;
        std::vector<std::string_view> known;
        for (const EnumValue& e : type.enum_values) {
          names += (names.empty() ? "" : ", ") + e.name;
          known.push_back(e.name);
        }
        return ctx.fault(path, fmt::format("unknown {} value \"{}\" (one of: {}){}", type.name, s, names, did_you_mean(s, known)));
      }
      if (j.is_number_integer()) {
        int x = 0;
        // A number outside 32 bits is reported as having no such enumerator. Cutting it down
        // instead could hit a real one: 4294967297 would become 1.
        if (whole_int(j, x) != WholeInt::Ok) return ctx.fault(path, fmt::format("{} has no value {}", type.name, j.dump()));
        for (const EnumValue& e : type.enum_values)
          if (e.value == x) {
            out = x;
            return;
          }
        return ctx.fault(path, fmt::format("{} has no value {}", type.name, x));
      }
      return wrong(ctx, path, "an enumeration name or value", j);
    }
    case TypeKind::ObjectRef:
    case TypeKind::ComponentRef: {
      // Null and 0 both clear the reference.
      if (j.is_null() || (j.is_number_integer() && j.get<std::int64_t>() == 0)) {
        type.set_ref(value, nullptr);
        return;
      }
      std::uint64_t id = 0;
      int index = 0;
      // Three spellings are accepted for a target: a plain id, {"object": id} and {"path": ...}.
      // The two object forms may add an index that picks one of several components of the same
      // type.
      const bool by_path = is_path(j);
      if (j.is_number_integer() && j.get<std::int64_t>() > 0) {
        id = j.get<std::uint64_t>();
      } else if (by_path || (j.is_object() && j.contains("object") && j["object"].is_number_integer())) {
        if (!by_path) id = j["object"].get<std::uint64_t>();
        if (j.contains("index")) {
          if (!j["index"].is_number_integer()) return wrong(ctx, path + ".index", "an integer", j["index"]);
          if (!read_int(ctx, path + ".index", j["index"], index)) return;
        }
      } else {
        return wrong(ctx, path, "an object id (or {\"object\": id, \"index\": n}) or null", j);
      }
      GameObject* obj = by_path ? object_at(j, path, ctx) : ctx.object_by_id(id);
      if (!obj) {
        // object_at has already reported the problem, and a second fault would repeat it.
        if (by_path) return;
        return ctx.fault(path, fmt::format("dangling reference: no object with id {}", id));
      }
      if (type.kind == TypeKind::ObjectRef) {
        type.set_ref(value, obj);
        return;
      }
      // The reference is to a component but the file names its object, so the component is looked
      // up there, the first one if no index was given.
      Component* c = type.component_on(*obj, index);
      if (!c) {
        const ClassInfo* target = type.target_class ? type.target_class() : nullptr;
        const std::string which = by_path ? fmt::format("'{}'", j["path"].get_ref<const std::string&>())
                                          : fmt::format("{} ('{}')", id, obj->name);
        return ctx.fault(path, fmt::format("object {} has no {} component{}", which, target ? target->name : type.name,
                                           index ? fmt::format(" at index {}", index) : ""));
      }
      type.set_ref(value, c);
      return;
    }
    case TypeKind::AssetRef: {
      // An empty name clears the reference just as null does.
      if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
        type.set_ref(value, nullptr);
        return;
      }
      if (!j.is_string()) return wrong(ctx, path, "an asset name or null", j);
      std::string name = j.get<std::string>();
      Asset* a = ctx.asset_by_name(name, type);
      if (!a) {
        // names has to stay alive during did_you_mean, which receives views into these strings.
        std::vector<std::string> names = ctx.asset_names(type);
        return ctx.fault(path, fmt::format("unknown {} asset \"{}\"{}", type.name, name,
                                           did_you_mean(name, {names.begin(), names.end()})));
      }
      // set_ref can refuse an asset, which is reported as a mismatch of type.
      if (!type.set_ref(value, a)) return ctx.fault(path, fmt::format("asset \"{}\" is not a {}", name, type.name));
      return;
    }
    case TypeKind::Array: {
      if (!j.is_array()) return wrong(ctx, path, "an array", j);
      // The resize comes before any element address is taken, since growing the array could move
      // its elements.
      type.array_resize(value, j.size());
      // std::vector<bool> packs its bits and has no bool to point at, so such arrays are set by
      // position and value. A bad element is reported and the rest are still read.
      if (type.set_bool_at) {
        for (std::size_t i = 0; i < j.size(); ++i) {
          if (!j[i].is_boolean()) {
            wrong(ctx, element_path(path, i), "a boolean", j[i]);
            continue;
          }
          type.set_bool_at(value, i, j[i].get<bool>());
        }
        return;
      }
      for (std::size_t i = 0; i < j.size(); ++i)
        read_value(*type.element, type.array_at(value, i), j[i], element_path(path, i), ctx);
      return;
    }
    case TypeKind::Record: {
      if (!j.is_object()) return wrong(ctx, path, "an object", j);
      // Goes by the keys in the file, so a field the file leaves out keeps its current value. An
      // unknown key is faulted with a suggestion and the others are still read.
      for (auto it = j.begin(); it != j.end(); ++it) {
        const FieldInfo* f = nullptr;
        for (const FieldInfo& cand : type.fields)
          if (cand.name == it.key()) f = &cand;
        if (!f) {
          ctx.fault(path + "." + it.key(), fmt::format("unknown field \"{}\" of {}{}", it.key(), type.name,
                                                     did_you_mean(it.key(), field_names(type.fields))));
          continue;
        }
        read_value(*f->type, f->address(value), it.value(), path + "." + it.key(), ctx);
      }
      return;
    }
    // The remaining kinds, the list of calls among them, carry their own reader.
    default:
      type.read_scalar(value, j, path, ctx);
  }
}

// Mirrors read_value. ctx may be null, in which case objects are identified by file_id.
Json write_value(const TypeInfo& type, const void* value, WriteContext* ctx) {
  switch (type.kind) {
    case TypeKind::Enum: {
      int v = *static_cast<const int*>(value);
      for (const EnumValue& e : type.enum_values)
        if (e.value == v) return Json(e.name);
      // A value that matches no enumerator is written as its number.
      return Json(v);
    }
    case TypeKind::ObjectRef:
    case TypeKind::ComponentRef: {
      Object* o = type.get_ref(value);
      if (!o) return Json(nullptr);
      // type.kind decides the cast, so get_ref has to return an object of the matching kind.
      GameObject* obj = type.kind == TypeKind::ObjectRef ? static_cast<GameObject*>(o)
                                                          : &static_cast<Component*>(o)->game_object();
      std::uint64_t id = ctx ? ctx->id_of(*obj) : obj->file_id;
      if (type.kind == TypeKind::ComponentRef) {
        // index goes up each time the walk meets the component that component_on gives for the
        // current index. For a reference to the second match, the first raises it to 1, components
        // of other types leave it alone, and the walk stops at the target.
        int index = 0;
        for (Component* c : obj->components()) {
          if (c == o) break;
          if (type.component_on(*obj, index) == c) ++index;
        }
        if (index > 0) return Json{{"object", id}, {"index", index}};
      }
      // The plain id is enough for an object or a first match, because read_value takes a missing
      // index as 0.
      return Json(id);
    }
    case TypeKind::AssetRef: {
      Object* o = type.get_ref(value);
      // Assets are written by name, which is what read_value hands to asset_by_name.
      return o ? Json(static_cast<Asset*>(o)->name) : Json(nullptr);
    }
    case TypeKind::Array: {
      Json arr = Json::array();
      // array_at takes a mutable pointer; the elements are just read here.
      auto* v = const_cast<void*>(value);
      if (type.bool_at) {
        for (std::size_t i = 0, n = type.array_size(value); i < n; ++i) arr.push_back(type.bool_at(value, i));
        return arr;
      }
      for (std::size_t i = 0, n = type.array_size(value); i < n; ++i)
        arr.push_back(write_value(*type.element, type.array_at(v, i), ctx));
      return arr;
    }
    case TypeKind::Record: {
      Json obj = Json::object();
      // Fields are written whether or not they differ from a default.
      for (const FieldInfo& f : type.fields) obj[f.name] = write_value(*f.type, f.address(const_cast<void*>(value)), ctx);
      return obj;
    }
    // Handled here because builtin_calls has no write function; falling through to write_scalar
    // would call a null pointer.
    case TypeKind::Calls: {
      Json arr = Json::array();
      for (const BoundCall& c : static_cast<const CallList*>(value)->calls) arr.push_back(detail::write_call(c, ctx));
      return arr;
    }
    default:
      return type.write_scalar(value);
  }
}

// Gives short text for display. A reference is shown as set or null without an id or name; other
// kinds are shown as their JSON, where nested references appear with file_id because no context is
// passed.
std::string describe_value(const TypeInfo& type, const void* value) {
  switch (type.kind) {
    case TypeKind::ObjectRef:
    case TypeKind::ComponentRef:
    case TypeKind::AssetRef: return type.get_ref(value) ? "(set)" : "null";
    default: return write_value(type, value, nullptr).dump();
  }
}

}  // namespace eng
