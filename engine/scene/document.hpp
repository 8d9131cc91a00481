// Scene documents: the JSON of a scene file read into one arena. A level of
// thousands of objects is a few big blocks instead of hundreds of thousands
// of small allocations, lies in memory in file order (each pass over it reads
// it front to back) and is freed at once.
#pragma once

#include "engine/reflect/reflect.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct DocMember;

// One value of a document. Strings and children live in the document's arena.
class DocNode {
 public:
  enum class Kind : std::uint8_t { Null, Boolean, Integer, Unsigned, Float, String, Array, Object };

  DocNode() = default;
  Kind kind() const { return kind_; }
  bool is_null() const { return kind_ == Kind::Null; }
  bool is_boolean() const { return kind_ == Kind::Boolean; }
  // Whole numbers; non-negative ones are read as unsigned.
  bool is_number_integer() const { return kind_ == Kind::Integer || kind_ == Kind::Unsigned; }
  bool is_number_unsigned() const { return kind_ == Kind::Unsigned; }
  bool is_number_float() const { return kind_ == Kind::Float; }
  bool is_number() const { return is_number_integer() || is_number_float(); }
  bool is_string() const { return kind_ == Kind::String; }
  bool is_array() const { return kind_ == Kind::Array; }
  bool is_object() const { return kind_ == Kind::Object; }

  bool boolean() const { return value_.b; }
  // A whole number as a signed one (an unsigned beyond its range wraps, as a cast does).
  std::int64_t integer() const {
    return kind_ == Kind::Unsigned ? static_cast<std::int64_t>(value_.u) : value_.i;
  }
  std::uint64_t unsigned_integer() const {
    return kind_ == Kind::Integer ? static_cast<std::uint64_t>(value_.i) : value_.u;
  }
  std::string_view string() const { return {value_.s, size_}; }

  // Items of an array or members of an object (0 for anything else).
  std::size_t size() const { return is_array() || is_object() ? size_ : 0; }
  std::span<const DocNode> items() const {
    return is_array() ? std::span<const DocNode>(value_.items, size_) : std::span<const DocNode>();
  }
  const DocNode& operator[](std::size_t i) const { return value_.items[i]; }
  std::span<const DocMember> members() const;
  // The value of member `key` of an object; null when there is none (or this is no object).
  const DocNode* find(std::string_view key) const;

 private:
  friend class DocumentBuilder;
  Kind kind_ = Kind::Null;
  std::uint32_t size_ = 0;
  union Value {
    std::uint64_t u = 0;
    std::int64_t i;
    double d;
    bool b;
    const char* s;
    const DocNode* items;
    const DocMember* members;
  } value_;

 public:
  double number() const {
    switch (kind_) {
      case Kind::Integer: return static_cast<double>(value_.i);
      case Kind::Unsigned: return static_cast<double>(value_.u);
      case Kind::Float: return value_.d;
      default: return 0.0;
    }
  }
};

struct DocMember {
  std::string_view key;
  DocNode value;
};

inline std::span<const DocMember> DocNode::members() const {
  return is_object() ? std::span<const DocMember>(value_.members, size_) : std::span<const DocMember>();
}

inline const DocNode* DocNode::find(std::string_view key) const {
  for (const DocMember& m : members())
    if (m.key == key) return &m.value;
  return nullptr;
}

// A document: its root and the arena that holds everything under it. Moving
// it keeps every node where it is.
class Document {
 public:
  Document() = default;
  Document(Document&&) noexcept = default;
  Document& operator=(Document&&) noexcept = default;
  const DocNode& root() const { return root_; }

 private:
  friend class DocumentBuilder;
  std::vector<std::unique_ptr<std::byte[]>> blocks_;
  DocNode root_;
};

// The same value as the general library's document (reflected values are read
// from those).
Json to_json(const DocNode& node);
// A document holding the same value as `j`.
Document to_document(const Json& j);
// "an integer", "a string", ... as json_kind() says them for the general documents.
std::string json_kind(const DocNode& node);
// The value as JSON text, written as the general library writes it.
std::string dump(const DocNode& node);

}  // namespace eng
