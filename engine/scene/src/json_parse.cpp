// A JSON reader for scene data. Scene files are large (a level holds
// thousands of objects) and are read at every scene load, so this reads
// straight into the document type without the general library's per-character
// input layer. It also refuses duplicate keys, which the general reader keeps
// silently, and gives the line and column of each fault.
#include "engine/scene/fault.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>

namespace eng {

namespace {

struct SyntaxError {
  const char* at;
  std::string message;
};

class Reader {
 public:
  Reader(const char* begin, const char* end) : p_(begin), end_(end) {}

  Json document() {
    skip_space();
    Json v = value(0);
    skip_space();
    if (p_ != end_) fail(fmt::format("unexpected {} after the end of the document", describe()));
    return v;
  }

 private:
  static constexpr int kMaxDepth = 256;

  [[noreturn]] void fail(std::string message) const { throw SyntaxError{p_, std::move(message)}; }

  std::string describe() const {
    if (p_ >= end_) return "end of input";
    unsigned char c = static_cast<unsigned char>(*p_);
    if (c < 0x20) return fmt::format("control character 0x{:02x}", c);
    return fmt::format("'{}'", *p_);
  }

  void skip_space() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  Json value(int depth) {
    if (p_ >= end_) fail("unexpected end of input; expected a value");
    switch (*p_) {
      case '{': return object(depth);
      case '[': return array(depth);
      case '"': return Json(string());
      case 't': literal("true"); return Json(true);
      case 'f': literal("false"); return Json(false);
      case 'n': literal("null"); return Json(nullptr);
      default:
        if (*p_ == '-' || (*p_ >= '0' && *p_ <= '9')) return number();
        fail(fmt::format("unexpected {}; expected a value", describe()));
    }
  }

  void literal(const char* word) {
    std::size_t n = std::strlen(word);
    if (static_cast<std::size_t>(end_ - p_) < n || std::memcmp(p_, word, n) != 0) fail(fmt::format("unexpected {}; expected a value", describe()));
    p_ += n;
  }

  // Members and items are gathered on per-depth scratch lists and moved into
  // their container once its size is known: one allocation per container.
  Json object(int depth) {
    if (depth >= kMaxDepth) fail("nested too deeply");
    ++p_;  // '{'
    if (members_.size() <= static_cast<std::size_t>(depth)) members_.resize(depth + 1);
    skip_space();
    Json obj(Json::value_t::object);
    if (p_ < end_ && *p_ == '}') {
      ++p_;
      return obj;
    }
    for (;;) {
      skip_space();
      if (p_ >= end_ || *p_ != '"') fail(fmt::format("unexpected {}; expected a key string", describe()));
      const char* key_at = p_;
      std::string key = string();
      for (const auto& m : members_[depth])
        if (m.first == key) {
          p_ = key_at;
          fail(fmt::format("duplicate key \"{}\"", key));
        }
      skip_space();
      if (p_ >= end_ || *p_ != ':') fail(fmt::format("unexpected {}; expected ':' after a key", describe()));
      ++p_;
      skip_space();
      Json v = value(depth + 1);
      members_[depth].emplace_back(std::move(key), std::move(v));
      skip_space();
      if (p_ < end_ && *p_ == ',') {
        ++p_;
        continue;
      }
      if (p_ < end_ && *p_ == '}') {
        ++p_;
        auto& gathered = members_[depth];
        auto& out = static_cast<std::vector<std::pair<const std::string, Json>>&>(obj.get_ref<Json::object_t&>());
        out.reserve(gathered.size());
        for (auto& m : gathered) out.emplace_back(std::move(m.first), std::move(m.second));
        gathered.clear();
        return obj;
      }
      fail(fmt::format("unexpected {}; expected ',' or '}}'", describe()));
    }
  }

  Json array(int depth) {
    if (depth >= kMaxDepth) fail("nested too deeply");
    ++p_;  // '['
    if (items_.size() <= static_cast<std::size_t>(depth)) items_.resize(depth + 1);
    skip_space();
    Json arr(Json::value_t::array);
    if (p_ < end_ && *p_ == ']') {
      ++p_;
      return arr;
    }
    for (;;) {
      skip_space();
      Json v = value(depth + 1);
      items_[depth].push_back(std::move(v));
      skip_space();
      if (p_ < end_ && *p_ == ',') {
        ++p_;
        continue;
      }
      if (p_ < end_ && *p_ == ']') {
        ++p_;
        auto& gathered = items_[depth];
        auto& out = arr.get_ref<Json::array_t&>();
        out.reserve(gathered.size());
        for (Json& j : gathered) out.push_back(std::move(j));
        gathered.clear();
        return arr;
      }
      fail(fmt::format("unexpected {}; expected ',' or ']'", describe()));
    }
  }

  static void put_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  std::uint32_t hex4() {
    if (end_ - p_ < 4) fail("unexpected end of input in a \\u escape");
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i, ++p_) {
      char c = *p_;
      v <<= 4;
      if (c >= '0' && c <= '9') v |= static_cast<std::uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f') v |= static_cast<std::uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') v |= static_cast<std::uint32_t>(c - 'A' + 10);
      else fail("bad hex digit in a \\u escape");
    }
    return v;
  }

  // The length of the well-formed UTF-8 sequence at p_ (a byte of 0x80 or
  // more). Text is UTF-8: anything else (a stray byte, a cut sequence, an
  // overlong form, a surrogate, beyond U+10FFFF) is refused here rather than
  // kept in a string that no later step could print.
  std::size_t utf8_length() const {
    const auto* u = reinterpret_cast<const unsigned char*>(p_);
    const std::size_t left = static_cast<std::size_t>(end_ - p_);
    std::size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // the second byte's range
    if (u[0] >= 0xC2 && u[0] <= 0xDF) n = 2;
    else if (u[0] == 0xE0) n = 3, lo = 0xA0;
    else if (u[0] == 0xED) n = 3, hi = 0x9F;
    else if (u[0] >= 0xE1 && u[0] <= 0xEF) n = 3;
    else if (u[0] == 0xF0) n = 4, lo = 0x90;
    else if (u[0] == 0xF4) n = 4, hi = 0x8F;
    else if (u[0] >= 0xF1 && u[0] <= 0xF3) n = 4;
    bool ok = n != 0 && left >= n && u[1] >= lo && u[1] <= hi;
    for (std::size_t i = 2; ok && i < n; ++i) ok = u[i] >= 0x80 && u[i] <= 0xBF;
    if (!ok) fail(fmt::format("invalid UTF-8 byte 0x{:02X} in a string (scene files are UTF-8 text)", u[0]));
    return n;
  }

  std::string string() {
    ++p_;  // opening quote
    const char* start = p_;
    // Fast path: plain ASCII, no escapes.
    while (p_ < end_ && *p_ != '"' && *p_ != '\\' && static_cast<unsigned char>(*p_) >= 0x20 &&
           static_cast<unsigned char>(*p_) < 0x80)
      ++p_;
    std::string out(start, p_);
    while (p_ < end_) {
      char c = *p_;
      if (c == '"') {
        ++p_;
        return out;
      }
      if (static_cast<unsigned char>(c) < 0x20) fail(fmt::format("{} inside a string (write it as an escape)", describe()));
      if (static_cast<unsigned char>(c) >= 0x80) {
        const std::size_t n = utf8_length();
        out.append(p_, n);
        p_ += n;
        continue;
      }
      if (c != '\\') {
        out += c;
        ++p_;
        continue;
      }
      ++p_;
      if (p_ >= end_) break;
      char e = *p_++;
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          std::uint32_t cp = hex4();
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') fail("a high surrogate must be followed by a low one");
            p_ += 2;
            std::uint32_t lo = hex4();
            if (lo < 0xDC00 || lo > 0xDFFF) fail("a high surrogate must be followed by a low one");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
          } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            fail("a low surrogate without a high one");
          }
          put_utf8(out, cp);
          break;
        }
        default:
          --p_;
          fail(fmt::format("bad escape '\\{}' in a string", e));
      }
    }
    fail("unexpected end of input inside a string");
  }

  Json number() {
    const char* start = p_;
    bool negative = *p_ == '-';
    if (negative) ++p_;
    if (p_ >= end_ || !(*p_ >= '0' && *p_ <= '9')) fail("expected a digit in a number");
    if (*p_ == '0') {
      ++p_;
    } else {
      while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    }
    bool is_float = false;
    if (p_ < end_ && *p_ == '.') {
      is_float = true;
      ++p_;
      if (p_ >= end_ || !(*p_ >= '0' && *p_ <= '9')) fail("expected a digit after the decimal point");
      while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
      is_float = true;
      ++p_;
      if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ >= end_ || !(*p_ >= '0' && *p_ <= '9')) fail("expected a digit in the exponent");
      while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    }
    if (!is_float) {
      // As the general reader does: non-negative integers are unsigned.
      if (negative) {
        std::int64_t v = 0;
        auto r = std::from_chars(start, p_, v);
        if (r.ec == std::errc() && r.ptr == p_) return Json(v);
      } else {
        std::uint64_t v = 0;
        auto r = std::from_chars(start, p_, v);
        if (r.ec == std::errc() && r.ptr == p_) return Json(v);
      }
      // Too large for 64 bits: keep it as a floating-point number.
    }
    double d = 0.0;
    auto r = std::from_chars(start, p_, d);
    if (r.ec != std::errc() || r.ptr != p_) {
      p_ = start;
      fail("number out of range");
    }
    return Json(d);
  }

  const char* p_;
  const char* end_;
  std::vector<std::vector<std::pair<std::string, Json>>> members_;
  std::vector<std::vector<Json>> items_;
};

}  // namespace

namespace scene_detail {
void release_json(Json& j) {
  if (j.is_array()) {
    for (Json& item : j.get_ref<Json::array_t&>()) release_json(item);
    j.get_ref<Json::array_t&>().clear();
  } else if (j.is_object()) {
    for (auto& member : j.get_ref<Json::object_t&>()) release_json(member.second);
    j.get_ref<Json::object_t&>().clear();
  }
}
}  // namespace scene_detail

namespace {

// Finds the place of a JSON path ("objects[3].components[0].fields.speed") in
// a text that parsed: walks the text to it, skipping what lies before without
// building anything. Faults are rare; this runs only for them.
class PathLocator {
 public:
  explicit PathLocator(std::string_view text) : text_(text) {}

  struct Place {
    std::size_t offset = 0;
    std::uint64_t object_id = 0;
    std::string object_name;
  };

  Place locate(std::string_view path) {
    Place place;
    std::size_t p = skip_space(0);
    place.offset = p;
    std::string_view last_key;
    while (!path.empty()) {
      if (path.front() == '.') path.remove_prefix(1);
      if (path.empty()) break;
      if (path.front() == '[') {
        std::size_t close = path.find(']');
        if (close == std::string_view::npos) break;
        std::size_t index = 0;
        std::from_chars(path.data() + 1, path.data() + close, index);
        path.remove_prefix(close + 1);
        std::optional<std::size_t> at = element(p, index);
        if (!at) break;
        p = *at;
        place.offset = p;
        if (last_key == "objects") name_object(p, place);
        last_key = {};
      } else {
        std::size_t end = path.find_first_of(".[");
        std::string_view key = path.substr(0, end);
        path.remove_prefix(end == std::string_view::npos ? path.size() : end);
        std::size_t key_at = 0;
        std::optional<std::size_t> at = member(p, key, &key_at);
        if (!at) break;
        p = *at;
        place.offset = key_at;  // a member is shown at its key
        last_key = key;
      }
    }
    return place;
  }

  // 1-based line and column (in bytes, as the reader counts them) of an offset.
  std::pair<int, int> line_and_column(std::size_t offset) const {
    int line = 1, column = 1;
    for (std::size_t i = 0; i < offset && i < text_.size(); ++i) {
      if (text_[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    return {line, column};
  }

 private:
  std::size_t skip_space(std::size_t p) const {
    while (p < text_.size() && (text_[p] == ' ' || text_[p] == '\n' || text_[p] == '\r' || text_[p] == '\t')) ++p;
    return p;
  }

  // Past the string starting at p (its opening quote); the raw text between
  // the quotes goes to `raw`.
  std::size_t skip_string(std::size_t p, std::string_view* raw = nullptr) const {
    std::size_t start = ++p;
    while (p < text_.size() && text_[p] != '"') p += text_[p] == '\\' ? 2 : 1;
    if (raw) *raw = text_.substr(start, std::min(p, text_.size()) - start);
    return std::min(p + 1, text_.size());
  }

  std::size_t skip_value(std::size_t p) const {
    int depth = 0;
    while (p < text_.size()) {
      char c = text_[p];
      if (c == '"') {
        p = skip_string(p);
        if (depth == 0) return p;
        continue;
      }
      if (c == '{' || c == '[') {
        ++depth;
      } else if (c == '}' || c == ']') {
        if (depth == 0) return p;
        if (--depth == 0) return p + 1;
      } else if (depth == 0 && (c == ',' || c == ' ' || c == '\n' || c == '\r' || c == '\t')) {
        return p;
      }
      ++p;
    }
    return p;
  }

  // The value of member `key` of the object at p.
  std::optional<std::size_t> member(std::size_t p, std::string_view key, std::size_t* key_at) const {
    if (p >= text_.size() || text_[p] != '{') return std::nullopt;
    p = skip_space(p + 1);
    while (p < text_.size() && text_[p] == '"') {
      std::size_t at = p;
      std::string_view raw;
      p = skip_space(skip_string(p, &raw));
      if (p >= text_.size() || text_[p] != ':') return std::nullopt;
      p = skip_space(p + 1);
      if (raw == key) {
        *key_at = at;
        return p;
      }
      p = skip_space(skip_value(p));
      if (p < text_.size() && text_[p] == ',') p = skip_space(p + 1);
    }
    return std::nullopt;
  }

  // Element `index` of the array at p.
  std::optional<std::size_t> element(std::size_t p, std::size_t index) const {
    if (p >= text_.size() || text_[p] != '[') return std::nullopt;
    p = skip_space(p + 1);
    for (std::size_t i = 0; p < text_.size() && text_[p] != ']'; ++i) {
      if (i == index) return p;
      p = skip_space(skip_value(p));
      if (p < text_.size() && text_[p] == ',') p = skip_space(p + 1);
    }
    return std::nullopt;
  }

  // The id and name of the object definition at p.
  void name_object(std::size_t p, Place& place) const {
    std::size_t key_at = 0;
    place.object_id = 0;
    place.object_name.clear();
    if (auto id = member(p, "id", &key_at)) {
      std::uint64_t v = 0;
      auto r = std::from_chars(text_.data() + *id, text_.data() + text_.size(), v);
      if (r.ec == std::errc()) place.object_id = v;
    }
    if (auto name = member(p, "name", &key_at); name && text_[*name] == '"') {
      std::string_view raw;
      skip_string(*name, &raw);
      place.object_name = raw;
    }
  }

  std::string_view text_;
};

}  // namespace

void locate_faults(SceneReport& report, const std::map<std::string, std::string_view>& texts) {
  std::map<std::string, std::string> read;  // files read from disk
  for (SceneFault& f : report.faults) {
    if (f.line > 0 || f.path.empty()) continue;
    std::string_view text;
    if (auto it = texts.find(f.file); it != texts.end()) {
      text = it->second;
    } else {
      auto [it2, fresh] = read.try_emplace(f.file);
      if (fresh) {
        std::ifstream in(f.file, std::ios::binary);
        std::ostringstream buf;
        if (in) buf << in.rdbuf();
        it2->second = buf.str();
      }
      text = it2->second;
    }
    if (text.empty()) continue;
    PathLocator locator(text);
    PathLocator::Place place = locator.locate(f.path);
    std::tie(f.line, f.column) = locator.line_and_column(place.offset);
    f.object_id = place.object_id;
    f.object_name = std::move(place.object_name);
  }
}

std::optional<Json> parse_json(std::string_view text, const std::string& file, SceneReport& report) {
  const char* begin = text.data();
  try {
    Reader r(begin, begin + text.size());
    return r.document();
  } catch (const SyntaxError& e) {
    int line = 1, column = 1;
    for (const char* c = begin; c < e.at; ++c) {
      if (*c == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    report.faults.push_back({file, {}, "malformed JSON: " + e.message, line, column});
    return std::nullopt;
  }
}

}  // namespace eng
