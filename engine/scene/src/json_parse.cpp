// A JSON reader for scene data. Scene files are large (a level holds
// thousands of objects) and are read at every scene load, so this reads
// straight into the document type without the general library's per-character
// input layer. It also refuses duplicate keys, which the general reader keeps
// silently, and gives the line and column of each fault.
#include "engine/scene/document.hpp"
#include "engine/scene/fault.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>

namespace eng {

namespace {

// Thrown by Reader::fail and caught in parse_json and parse_document, which turn `at` into a line
// and column. `at` points into the text being read, so it has to be used while that text is alive.
struct SyntaxError {
  const char* at;
  std::string message;
};

// Makes the values of the general library's documents.
class JsonSink {
 public:
  using Value = Json;
  Json null() { return Json(nullptr); }
  Json boolean(bool b) { return Json(b); }
  Json integer(std::int64_t v) { return Json(v); }
  Json unsigned_integer(std::uint64_t v) { return Json(v); }
  Json floating(double v) { return Json(v); }
  Json string(std::string_view s) { return Json(std::string(s)); }
  // The object is filled through its vector base, which appends without the key lookup the object
  // type's own insertion does. That relies on Reader::object having refused duplicates. The
  // moved-from pairs stay in `gathered` for the caller to clear.
  Json object(std::vector<std::pair<std::string, Json>>& gathered) {
    Json obj(Json::value_t::object);
    auto& out = static_cast<std::vector<std::pair<const std::string, Json>>&>(obj.get_ref<Json::object_t&>());
    out.reserve(gathered.size());
    for (auto& m : gathered) out.emplace_back(std::move(m.first), std::move(m.second));
    return obj;
  }
  Json array(std::vector<Json>& gathered) {
    Json arr(Json::value_t::array);
    auto& out = arr.get_ref<Json::array_t&>();
    out.reserve(gathered.size());
    for (Json& j : gathered) out.push_back(std::move(j));
    return arr;
  }
};

}  // namespace

// Makes the values of a scene document in its arena.
class DocumentBuilder {
 public:
  using Value = DocNode;
  // Nothing is allocated until the first value needs storage. A 1,000-byte text gets the 4 KiB
  // minimum as its first block, a 10,000-byte text 30,000 bytes.
  DocumentBuilder(Document& doc, std::size_t text_size) : doc_(doc) {
    // A document takes about three times its text; the first block holds most of it.
    next_block_ = std::max<std::size_t>(std::size_t{4} << 10, text_size * 3);
  }
  DocNode null() { return {}; }
  DocNode boolean(bool b) {
    DocNode n;
    n.kind_ = DocNode::Kind::Boolean;
    n.value_.b = b;
    return n;
  }
  DocNode integer(std::int64_t v) {
    DocNode n;
    n.kind_ = DocNode::Kind::Integer;
    n.value_.i = v;
    return n;
  }
  DocNode unsigned_integer(std::uint64_t v) {
    DocNode n;
    n.kind_ = DocNode::Kind::Unsigned;
    n.value_.u = v;
    return n;
  }
  DocNode floating(double v) {
    DocNode n;
    n.kind_ = DocNode::Kind::Float;
    n.value_.d = v;
    return n;
  }
  // The bytes are copied into the arena because `s` may view the reader's scratch buffer, which
  // the next string overwrites. The length is kept in 32 bits beside the pointer.
  DocNode string(std::string_view s) {
    DocNode n;
    n.kind_ = DocNode::Kind::String;
    n.size_ = static_cast<std::uint32_t>(s.size());
    n.value_.s = copy(s);
    return n;
  }
  // Children are built before their container, so copying a child node copies only its kind, size
  // and value or pointer; what it points to already lies in the arena. Keys are copied here, since
  // the gathered strings are cleared afterwards.
  DocNode object(std::vector<std::pair<std::string, DocNode>>& gathered) {
    DocNode n;
    n.kind_ = DocNode::Kind::Object;
    n.size_ = static_cast<std::uint32_t>(gathered.size());
    auto* out = static_cast<DocMember*>(allocate(sizeof(DocMember) * gathered.size(), alignof(DocMember)));
    // The arena hands out raw bytes, so each member is constructed in place. The blocks are
    // released as plain bytes, without running destructors for what was placed in them.
    for (std::size_t i = 0; i < gathered.size(); ++i)
      new (out + i) DocMember{std::string_view(copy(gathered[i].first), gathered[i].first.size()), gathered[i].second};
    n.value_.members = out;
    return n;
  }
  DocNode array(std::vector<DocNode>& gathered) {
    DocNode n;
    n.kind_ = DocNode::Kind::Array;
    n.size_ = static_cast<std::uint32_t>(gathered.size());
    auto* out = static_cast<DocNode*>(allocate(sizeof(DocNode) * gathered.size(), alignof(DocNode)));
    for (std::size_t i = 0; i < gathered.size(); ++i) new (out + i) DocNode(gathered[i]);
    n.value_.items = out;
    return n;
  }
  void set_root(const DocNode& root) { doc_.root_ = root; }

 private:
  // The copy has no terminating zero, so it is readable only together with its length. An empty
  // string takes no arena space.
  const char* copy(std::string_view s) {
    if (s.empty()) return "";
    char* out = static_cast<char*>(allocate(s.size(), 1));
    std::memcpy(out, s.data(), s.size());
    return out;
  }
  // Bump allocation: the pointer moves forward through the current block and single pieces are
  // never given back. `pad` rounds up to the alignment: at an address 5 past a multiple of 8,
  // align 8 gives (8 - 5) % 8 = 3, and an aligned address gives 0.
  void* allocate(std::size_t bytes, std::size_t align) {
    std::size_t pad = (align - reinterpret_cast<std::uintptr_t>(next_) % align) % align;
    if (!next_ || pad + bytes > left_) {
      // Padding is at most align - 1, so bytes + align fits the request wherever the new block
      // starts. What was left of the old block goes unused; older blocks stay where they are, so
      // nodes pointing into them remain valid.
      const std::size_t size = std::max(next_block_, bytes + align);
      doc_.blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(size));
      next_ = doc_.blocks_.back().get();
      left_ = size;
      // The 16 MiB cap holds for the follow-up blocks, not for the first one or a single larger
      // request. A first block of 30 MiB is followed by one of 16 MiB, not 60.
      next_block_ = std::min<std::size_t>(next_block_ * 2, std::size_t{16} << 20);
      // The first padding was worked out for the old block's address, so it is computed again for
      // the new one.
      pad = (align - reinterpret_cast<std::uintptr_t>(next_) % align) % align;
    }
    std::byte* out = next_ + pad;
    next_ = out + bytes;
    left_ -= pad + bytes;
    return out;
  }

  // Blocks and root are written straight into this document, which must outlive the builder.
  Document& doc_;
  std::byte* next_ = nullptr;
  // Bytes from next_ to the end of the current block.
  std::size_t left_ = 0;
  std::size_t next_block_;
};

namespace {

// A recursive descent over the text in one pass: p_ is the cursor, each method starts at its own
// first character and leaves p_ just past what it read. The sink decides what a value is made of,
// so the same grammar serves both Json and DocNode. The text needs no terminating zero, as reads
// are checked against end_. A reader is for one document, since a fault leaves half-gathered lists
// behind.
template <class Sink>
class Reader {
 public:
  using V = typename Sink::Value;
  Reader(const char* begin, const char* end, Sink& sink) : p_(begin), end_(end), sink_(sink) {}

  // The text must hold exactly one value with nothing but white space around it. An empty text
  // fails inside value().
  V document() {
    skip_space();
    V v = value(0);
    skip_space();
    if (p_ != end_) fail(fmt::format("unexpected {} after the end of the document", describe()));
    return v;
  }

 private:
  // Bounds the recursion, and so the stack used. The outermost container has depth 0, so 256
  // nested containers are accepted and the 257th is refused.
  static constexpr int kMaxDepth = 256;

  // The fault is placed at p_, so a caller that wants it shown elsewhere moves p_ before calling.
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

  // Expects white space to be skipped already and picks the rule from the first character alone.
  // `depth` is the depth this value has if it is a container; scalars ignore it.
  V value(int depth) {
    if (p_ >= end_) fail("unexpected end of input; expected a value");
    switch (*p_) {
      case '{': return object(depth);
      case '[': return array(depth);
      // The sink copies the view at once, before another string can reuse the buffer behind it.
      case '"': return sink_.string(string());
      case 't': literal("true"); return sink_.boolean(true);
      case 'f': literal("false"); return sink_.boolean(false);
      case 'n': literal("null"); return sink_.null();
      default:
        if (*p_ == '-' || (*p_ >= '0' && *p_ <= '9')) return number();
        fail(fmt::format("unexpected {}; expected a value", describe()));
    }
  }

  // Only the word itself is compared. In "truex" the word is accepted and the caller then refuses
  // the x, since it is no comma, closing bracket or end.
  void literal(const char* word) {
    std::size_t n = std::strlen(word);
    if (static_cast<std::size_t>(end_ - p_) < n || std::memcmp(p_, word, n) != 0) fail(fmt::format("unexpected {}; expected a value", describe()));
    p_ += n;
  }

  // Members and items are gathered on per-depth scratch lists and moved into
  // their container once its size is known: one allocation per container.
  V object(int depth) {
    if (depth >= kMaxDepth) fail("nested too deeply");
    ++p_;  // '{'
    // Growing the outer list can move the inner ones, and value() below may grow it for deeper
    // levels. So the list is looked up by members_[depth] each time, and no reference to it is
    // held across that call.
    if (members_.size() <= static_cast<std::size_t>(depth)) members_.resize(depth + 1);
    skip_space();
    if (p_ < end_ && *p_ == '}') {
      ++p_;
      // The list is empty here because a finished object clears it before returning.
      return sink_.object(members_[depth]);
    }
    for (;;) {
      skip_space();
      if (p_ >= end_ || *p_ != '"') fail(fmt::format("unexpected {}; expected a key string", describe()));
      const char* key_at = p_;
      // An owned copy, because the member's value may contain strings that overwrite the buffer
      // the view points to.
      std::string key{string()};
      for (const auto& m : members_[depth])
        if (m.first == key) {
          // Moves the fault back to the opening quote of the second key.
          p_ = key_at;
          fail(fmt::format("duplicate key \"{}\"", key));
        }
      skip_space();
      if (p_ >= end_ || *p_ != ':') fail(fmt::format("unexpected {}; expected ':' after a key", describe()));
      ++p_;
      skip_space();
      V v = value(depth + 1);
      members_[depth].emplace_back(std::move(key), std::move(v));
      skip_space();
      // After a comma the loop demands another key, so a trailing comma as in {"a":1,} is refused
      // at the closing brace.
      if (p_ < end_ && *p_ == ',') {
        ++p_;
        continue;
      }
      if (p_ < end_ && *p_ == '}') {
        ++p_;
        V obj = sink_.object(members_[depth]);
        // Without this the next object at the same depth would start with these moved-from
        // members. Clearing keeps the capacity, so sibling objects reuse the storage.
        members_[depth].clear();
        return obj;
      }
      fail(fmt::format("unexpected {}; expected ',' or '}}'", describe()));
    }
  }

  // Works as object() does, with a list per depth in items_. A trailing comma is refused because
  // value() then meets the closing bracket.
  V array(int depth) {
    if (depth >= kMaxDepth) fail("nested too deeply");
    ++p_;  // '['
    if (items_.size() <= static_cast<std::size_t>(depth)) items_.resize(depth + 1);
    skip_space();
    if (p_ < end_ && *p_ == ']') {
      ++p_;
      return sink_.array(items_[depth]);
    }
    for (;;) {
      skip_space();
      V v = value(depth + 1);
      items_[depth].push_back(std::move(v));
      skip_space();
      if (p_ < end_ && *p_ == ',') {
        ++p_;
        continue;
      }
      if (p_ < end_ && *p_ == ']') {
        ++p_;
        V arr = sink_.array(items_[depth]);
        items_[depth].clear();
        return arr;
      }
      fail(fmt::format("unexpected {}; expected ',' or ']'", describe()));
    }
  }

  // Encodes one code point in one to four bytes; the caller has already ruled out lone surrogates.
  // U+20AC takes the three-byte branch: 0x20AC >> 12 = 2 gives E2, the middle six bits give 82 and
  // the last six give AC.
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
    // The first byte fixes the length, and four of them also narrow the second byte: E0 and F0
    // raise its minimum against overlong forms, ED lowers its maximum against surrogates, F4
    // against code points past U+10FFFF. Bytes matching no branch, such as 80 to C1 or F5 and up,
    // leave n at 0.
    if (u[0] >= 0xC2 && u[0] <= 0xDF) n = 2;
    else if (u[0] == 0xE0) n = 3, lo = 0xA0;
    else if (u[0] == 0xED) n = 3, hi = 0x9F;
    else if (u[0] >= 0xE1 && u[0] <= 0xEF) n = 3;
    else if (u[0] == 0xF0) n = 4, lo = 0x90;
    else if (u[0] == 0xF4) n = 4, hi = 0x8F;
    else if (u[0] >= 0xF1 && u[0] <= 0xF3) n = 4;
    // The length test must come before u[1] is read, as the sequence may be cut off by the end of
    // the text.
    bool ok = n != 0 && left >= n && u[1] >= lo && u[1] <= hi;
    for (std::size_t i = 2; ok && i < n; ++i) ok = u[i] >= 0x80 && u[i] <= 0xBF;
    if (!ok) fail(fmt::format("invalid UTF-8 byte 0x{:02X} in a string (scene files are UTF-8 text)", u[0]));
    return n;
  }

  // The string at p_ (its opening quote), unescaped: a view of the text when
  // it holds no escapes, else of a buffer that the next string reuses.
  std::string_view string() {
    ++p_;  // opening quote
    const char* start = p_;
    // Fast path: plain ASCII, no escapes.
    while (p_ < end_ && *p_ != '"' && *p_ != '\\' && static_cast<unsigned char>(*p_) >= 0x20 &&
           static_cast<unsigned char>(*p_) < 0x80)
      ++p_;
    if (p_ < end_ && *p_ == '"') {
      ++p_;
      return std::string_view(start, static_cast<std::size_t>(p_ - 1 - start));
    }
    std::string& out = scratch_;
    // Reached at an escape, a non-ASCII byte, a control character or the end of the text. What the
    // fast path has scanned is kept, and the loop goes on from p_.
    out.assign(start, p_);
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
      // A backslash as the last character falls through to the fault for an unfinished string.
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
            // Each half of the pair carries ten bits above 0x10000. D83D DE00 gives 0x10000 +
            // (0x3D << 10) + 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
          } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            fail("a low surrogate without a high one");
          }
          put_utf8(out, cp);
          break;
        }
        default:
          // p_ is already past the escape letter; stepping back places the fault on it.
          --p_;
          fail(fmt::format("bad escape '\\{}' in a string", e));
      }
    }
    fail("unexpected end of input inside a string");
  }

  // Checks the JSON grammar first and converts afterwards, because from_chars is laxer, for
  // example about leading zeros. The sink call depends on the form: 5 is unsigned, -5 signed, and
  // 5.0 or 5e0 floating.
  V number() {
    const char* start = p_;
    bool negative = *p_ == '-';
    if (negative) ++p_;
    if (p_ >= end_ || !(*p_ >= '0' && *p_ <= '9')) fail("expected a digit in a number");
    // A leading zero stands alone. In "01" the number ends after the 0 and the caller refuses the
    // 1.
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
        // A failed conversion drops through to the floating-point path below. 18446744073709551615
        // still fits as unsigned; one more becomes a double and loses precision.
        if (r.ec == std::errc() && r.ptr == p_) return sink_.integer(v);
      } else {
        std::uint64_t v = 0;
        auto r = std::from_chars(start, p_, v);
        if (r.ec == std::errc() && r.ptr == p_) return sink_.unsigned_integer(v);
      }
      // Too large for 64 bits: keep it as a floating-point number.
    }
    double d = 0.0;
    auto r = std::from_chars(start, p_, d);
    // A value beyond a double, such as 1e400, is refused rather than turned into infinity. p_ goes
    // back so the fault shows at the number's first character.
    if (r.ec != std::errc() || r.ptr != p_) {
      p_ = start;
      fail("number out of range");
    }
    return sink_.floating(d);
  }

  const char* p_;
  const char* end_;
  Sink& sink_;
  // Holds the last string that did not fit the fast path; a view returned by string() may point
  // here and lasts until the next call.
  std::string scratch_;
  // Indexed by nesting depth, so an outer object's members wait undisturbed while an inner one is
  // gathered.
  std::vector<std::vector<std::pair<std::string, V>>> members_;
  std::vector<std::vector<V>> items_;
};

// The line and column (1-based, in bytes) of a place in a text.
std::pair<int, int> line_and_column_of(const char* begin, const char* at) {
  int line = 1, column = 1;
  for (const char* c = begin; c < at; ++c) {
    if (*c == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return {line, column};
}

}  // namespace

namespace scene_detail {
// Empties the tree from the leaves up, so a container holds only empty containers and scalars when
// it is cleared. The value keeps its type and ends as an empty array or object; scalars are left
// alone. Recursion goes as deep as the nesting.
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

  // An object_id of 0 and an empty name mean that no enclosing object definition was identified.
  struct Place {
    std::size_t offset = 0;
    std::uint64_t object_id = 0;
    std::string object_name;
  };

  // Follows the path one key or index at a time. `p` is the value to descend into, while
  // place.offset is the spot to show. When a step is not found the walk stops and the deepest
  // place reached so far is returned, so a fault about a missing member points at its parent.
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
        // Only an element reached directly through a key "objects" names the object. Clearing
        // last_key afterwards keeps the second index of "objects[1][2]" from doing so.
        if (last_key == "objects") name_object(p, place);
        last_key = {};
      } else {
        // `end` is npos for the last key of the path, and substr then takes all that remains.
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
    // An escape is skipped as two characters, so an escaped quote does not end the string. That
    // step can pass the end of the text, hence the clamping below.
    std::size_t start = ++p;
    while (p < text_.size() && text_[p] != '"') p += text_[p] == '\\' ? 2 : 1;
    if (raw) *raw = text_.substr(start, std::min(p, text_.size()) - start);
    return std::min(p + 1, text_.size());
  }

  // Both bracket kinds share one counter, which suffices because the text has already parsed. For
  // [1,{"a":2}],3 the depth goes 1, 2, 1, 0 and the offset after the ] is returned. Strings are
  // skipped whole, so brackets inside them are not counted.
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
        // A closing bracket at depth 0 belongs to the surrounding container and ends a scalar; it
        // is left for the caller.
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
    // A path that expects an object where the text has something else ends the walk in locate().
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
    // Stops at the closing bracket, so an index past the last element gives nullopt.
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
    // With nested definitions the innermost one counts; resetting keeps it from inheriting the id
    // or name of an outer one.
    place.object_id = 0;
    place.object_name.clear();
    if (auto id = member(p, "id", &key_at)) {
      std::uint64_t v = 0;
      // The range runs to the end of the text because from_chars stops at the first non-digit. An
      // id that does not start with a digit leaves 0.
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

// Adds line, column and enclosing object to faults that so far carry only a path. Faults that
// already have a line, as syntax faults do, are left as they are. Texts handed in by file name
// take precedence over the disk.
void locate_faults(SceneReport& report, const std::map<std::string, std::string_view>& texts) {
  std::map<std::string, std::string> read;  // files read from disk
  for (SceneFault& f : report.faults) {
    if (f.line > 0 || f.path.empty()) continue;
    std::string_view text;
    if (auto it = texts.find(f.file); it != texts.end()) {
      text = it->second;
    } else {
      // Each file is read once, however many faults it has. A failed read is cached too, as an
      // empty text, and its faults then stay without a line.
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

// Reading stops at the first syntax fault, so at most one is added to the report. It has an empty
// path and its line is set here, which makes locate_faults pass over it.
std::optional<Json> parse_json(std::string_view text, const std::string& file, SceneReport& report) {
  const char* begin = text.data();
  try {
    JsonSink sink;
    Reader<JsonSink> r(begin, begin + text.size(), sink);
    return r.document();
  } catch (const SyntaxError& e) {
    auto [line, column] = line_and_column_of(begin, e.at);
    report.faults.push_back({file, {}, "malformed JSON: " + e.message, line, column});
    return std::nullopt;
  }
}

std::optional<Document> parse_document(std::string_view text, const std::string& file, SceneReport& report) {
  const char* begin = text.data();
  try {
    Document doc;
    DocumentBuilder builder(doc, text.size());
    Reader<DocumentBuilder> r(begin, begin + text.size(), builder);
    // The root is set only once the whole text has been read. If the reader throws, the half-built
    // document is dropped together with its blocks.
    builder.set_root(r.document());
    return doc;
  } catch (const SyntaxError& e) {
    auto [line, column] = line_and_column_of(begin, e.at);
    report.faults.push_back({file, {}, "malformed JSON: " + e.message, line, column});
    return std::nullopt;
  }
}

Json to_json(const DocNode& node) {
  switch (node.kind()) {
    case DocNode::Kind::Null: return Json(nullptr);
    case DocNode::Kind::Boolean: return Json(node.boolean());
    case DocNode::Kind::Integer: return Json(node.integer());
    case DocNode::Kind::Unsigned: return Json(node.unsigned_integer());
    case DocNode::Kind::Float: return Json(node.number());
    case DocNode::Kind::String: return Json(std::string(node.string()));
    case DocNode::Kind::Array: {
      Json arr(Json::value_t::array);
      auto& out = arr.get_ref<Json::array_t&>();
      out.reserve(node.size());
      for (const DocNode& item : node.items()) out.push_back(to_json(item));
      return arr;
    }
    case DocNode::Kind::Object: {
      Json obj(Json::value_t::object);
      // Appends through the vector base without a lookup, as JsonSink::object does; the keys of a
      // parsed object are already unique.
      auto& out = static_cast<std::vector<std::pair<const std::string, Json>>&>(obj.get_ref<Json::object_t&>());
      out.reserve(node.size());
      for (const DocMember& m : node.members()) out.emplace_back(std::string(m.key), to_json(m.value));
      return obj;
    }
  }
  return Json(nullptr);
}

namespace {
// Children are copied first and gathered in a local list, since the arena array needs the final
// count. Signed and unsigned integers keep their separate kinds.
DocNode copy_json(const Json& j, DocumentBuilder& b) {
  switch (j.type()) {
    case Json::value_t::boolean: return b.boolean(j.get<bool>());
    case Json::value_t::number_integer: return b.integer(j.get<std::int64_t>());
    case Json::value_t::number_unsigned: return b.unsigned_integer(j.get<std::uint64_t>());
    case Json::value_t::number_float: return b.floating(j.get<double>());
    case Json::value_t::string: return b.string(j.get_ref<const std::string&>());
    case Json::value_t::array: {
      std::vector<DocNode> items;
      items.reserve(j.size());
      for (const Json& item : j) items.push_back(copy_json(item, b));
      return b.array(items);
    }
    case Json::value_t::object: {
      std::vector<std::pair<std::string, DocNode>> members;
      members.reserve(j.size());
      for (auto it = j.begin(); it != j.end(); ++it) members.emplace_back(it.key(), copy_json(it.value(), b));
      return b.object(members);
    }
    default: return b.null();
  }
}
}  // namespace

// Strings and keys are copied into the arena, so the result does not depend on `j` afterwards. The
// size hint of 256 gives the 4 KiB minimum as the first block.
Document to_document(const Json& j) {
  Document doc;
  DocumentBuilder builder(doc, 256);
  builder.set_root(copy_json(j, builder));
  return doc;
}

// The words carry their article, ready to be put into a sentence. Signed and unsigned integers
// read the same.
std::string json_kind(const DocNode& node) {
  switch (node.kind()) {
    case DocNode::Kind::Null: return "null";
    case DocNode::Kind::Boolean: return "a boolean";
    case DocNode::Kind::Integer:
    case DocNode::Kind::Unsigned: return "an integer";
    case DocNode::Kind::Float: return "a number";
    case DocNode::Kind::String: return "a string";
    case DocNode::Kind::Array: return "an array";
    case DocNode::Kind::Object: return "an object";
  }
  return "a value";
}

// Builds a complete Json copy of the node first, so the cost grows with the whole subtree. The
// text comes out on one line, without indentation.
std::string dump(const DocNode& node) { return to_json(node).dump(); }

}  // namespace eng
