#pragma once

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace json {

class Value;
struct Member;

// The members of a JSON object in the order in which their keys first appeared (or were
// inserted). Each key is held once: inserting a key that is there replaces its value in place.
class Object {
 public:
  Object() = default;

  std::size_t size() const;
  bool empty() const;
  std::vector<Member>::iterator begin();
  std::vector<Member>::iterator end();
  std::vector<Member>::const_iterator begin() const;
  std::vector<Member>::const_iterator end() const;

  Value* find(std::string_view key);
  const Value* find(std::string_view key) const;
  bool contains(std::string_view key) const { return find(key) != nullptr; }
  // Appends the member, or gives an existing key its new value where it stands.
  Value& insert(std::string key, Value value);

  // The stored members. Appending here bypasses the one-key rule; the reader uses it for the
  // members of a record that is read later and must see a repeated key.
  std::vector<Member>& members() { return members_; }
  const std::vector<Member>& members() const { return members_; }

  bool operator==(const Object& other) const;

 private:
  std::vector<Member> members_;
};

using Array = std::vector<Value>;

// A parsed JSON value. Numbers keep their kind as read: a non-negative integer that fits 64
// bits is unsigned, a negative one that fits is signed, every other number is a float.
//
// A value is 32 bytes and holds its text, array or object in place: a text of up to fifteen
// bytes, an empty array and an empty object allocate nothing. A text is the standard string
// itself, whose first word is the address of its characters; every other kind writes its code
// in that word (a code below 8, which no address is) and its content after it. A moved-from
// value is null.
class Value {
 public:
  enum class Kind : std::uint8_t { Null, Bool, Unsigned, Signed, Float, String, Array, Object };

  Value() noexcept { set_scalar(Kind::Null, 0); }
  Value(std::nullptr_t) noexcept : Value() {}  // NOLINT
  Value(bool b) noexcept { set_scalar(Kind::Bool, b ? 1 : 0); }  // NOLINT
  template <std::integral I>
    requires(!std::same_as<I, bool>)
  Value(I i) noexcept;  // NOLINT
  Value(double d) noexcept { set_scalar(Kind::Float, std::bit_cast<std::uint64_t>(d)); }  // NOLINT
  Value(float f) noexcept : Value(static_cast<double>(f)) {}  // NOLINT
  Value(std::string s) noexcept { new (raw_) std::string(std::move(s)); }  // NOLINT
  Value(std::string_view s) { new (raw_) std::string(s); }  // NOLINT
  Value(const char* s) { new (raw_) std::string(s); }       // NOLINT
  Value(Array a) noexcept {                                  // NOLINT
    set_code(Kind::Array);
    new (raw_ + 8) Array(std::move(a));
  }
  Value(Object o) noexcept;  // NOLINT

  Value(const Value& other);
  Value(Value&& other) noexcept { take(other); }
  Value& operator=(const Value& other);
  Value& operator=(Value&& other) noexcept;
  ~Value() {
    if (word() >= kCodeString) release();
  }

  Kind kind() const {
    const std::uint64_t w = word();
    return w < 8 ? static_cast<Kind>(w) : Kind::String;
  }
  bool is_null() const { return kind() == Kind::Null; }
  bool is_bool() const { return kind() == Kind::Bool; }
  bool is_number() const {
    return kind() == Kind::Unsigned || kind() == Kind::Signed || kind() == Kind::Float;
  }
  bool is_string() const { return kind() == Kind::String; }
  bool is_array() const { return kind() == Kind::Array; }
  bool is_object() const { return kind() == Kind::Object; }

  // Accessors for the value's own kind; calling one for another kind is a programming error
  // (std::bad_variant_access).
  bool as_bool() const { return check(Kind::Bool), scalar() != 0; }
  std::uint64_t as_unsigned() const { return check(Kind::Unsigned), scalar(); }
  std::int64_t as_signed() const { return check(Kind::Signed), static_cast<std::int64_t>(scalar()); }
  double as_float() const { return check(Kind::Float), std::bit_cast<double>(scalar()); }
  const std::string& as_string() const { return check(Kind::String), *at<std::string>(0); }
  std::string& as_string() { return check(Kind::String), *at<std::string>(0); }
  const Array& as_array() const { return check(Kind::Array), *at<Array>(8); }
  Array& as_array() { return check(Kind::Array), *at<Array>(8); }
  const Object& as_object() const { return check(Kind::Object), *at<Object>(8); }
  Object& as_object() { return check(Kind::Object), *at<Object>(8); }

  // The member `key` of an object; nothing for a missing key or a value that is no object.
  const Value* find(std::string_view key) const;

  bool operator==(const Value& other) const;

 private:
  // A text's first word is an address, never below 8: codes from 5 up mean "owns something".
  static constexpr std::uint64_t kCodeString = 5;

  std::uint64_t word() const {
    std::uint64_t w;
    std::memcpy(&w, raw_, 8);
    return w;
  }
  void set_code(Kind kind) {
    const auto w = static_cast<std::uint64_t>(kind);
    std::memcpy(raw_, &w, 8);
  }
  void set_scalar(Kind kind, std::uint64_t bits) {
    set_code(kind);
    std::memcpy(raw_ + 8, &bits, 8);
  }
  std::uint64_t scalar() const {
    std::uint64_t bits;
    std::memcpy(&bits, raw_ + 8, 8);
    return bits;
  }
  template <typename T>
  T* at(std::size_t offset) const {
    return std::launder(reinterpret_cast<T*>(const_cast<unsigned char*>(raw_) + offset));
  }
  void check(Kind kind) const {
    if (this->kind() != kind) [[unlikely]]
      wrong_kind();
  }
  [[noreturn]] static void wrong_kind();
  // Moves `other` into this (uninitialised) value and leaves `other` null.
  void take(Value& other) noexcept;
  // Ends the text, array or object held and leaves the value null.
  void release() noexcept;

  alignas(8) unsigned char raw_[32];
};

static_assert(sizeof(std::string) == 32 && sizeof(Array) == 24 && sizeof(Object) == 24,
              "a value keeps a text, an array or an object in place");

struct Member {
  std::string key;
  Value value;
  bool operator==(const Member&) const = default;
};

inline std::size_t Object::size() const { return members_.size(); }
inline bool Object::empty() const { return members_.empty(); }
inline std::vector<Member>::iterator Object::begin() { return members_.begin(); }
inline std::vector<Member>::iterator Object::end() { return members_.end(); }
inline std::vector<Member>::const_iterator Object::begin() const { return members_.begin(); }
inline std::vector<Member>::const_iterator Object::end() const { return members_.end(); }
inline bool Object::operator==(const Object& other) const { return members_ == other.members_; }

template <std::integral I>
  requires(!std::same_as<I, bool>)
inline Value::Value(I i) noexcept {
  if constexpr (std::is_signed_v<I>) {
    if (i < 0) {
      set_scalar(Kind::Signed, static_cast<std::uint64_t>(static_cast<std::int64_t>(i)));
      return;
    }
  }
  set_scalar(Kind::Unsigned, static_cast<std::uint64_t>(i));
}

inline Value::Value(Object o) noexcept {
  set_code(Kind::Object);
  new (raw_ + 8) Object(std::move(o));
}

inline Value& Value::operator=(Value&& other) noexcept {
  if (this != &other) {
    // Taken first: `other` may live inside what this value is about to free.
    Value taken(std::move(other));
    if (word() >= kCodeString) release();
    take(taken);
  }
  return *this;
}

inline void Value::take(Value& other) noexcept {
  const std::uint64_t w = other.word();
  if (w < kCodeString) {
    std::memcpy(raw_, other.raw_, 16);
    return;
  }
  if (w >= 8) {
    new (raw_) std::string(std::move(*other.at<std::string>(0)));
    other.at<std::string>(0)->~basic_string();
  } else if (w == static_cast<std::uint64_t>(Kind::Array)) {
    set_code(Kind::Array);
    new (raw_ + 8) Array(std::move(*other.at<Array>(8)));
    other.at<Array>(8)->~Array();
  } else {
    set_code(Kind::Object);
    new (raw_ + 8) Object(std::move(*other.at<Object>(8)));
    other.at<Object>(8)->~Object();
  }
  other.set_code(Kind::Null);
}

inline const Value* Value::find(std::string_view key) const {
  return is_object() ? at<Object>(8)->find(key) : nullptr;
}

}  // namespace json
