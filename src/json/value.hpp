#pragma once

#include <atomic>
#include <bit>
#include <compare>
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

namespace detail {
class KeyShare;
class TextIn;

// The `n` bytes at `p` (at most eight) as the low bytes of a word, the rest zero, read without
// touching a byte past them. Built in a register: a short text copied into a word through memory
// (a copy of a varying length, then a load of the whole word) makes the load wait for the bytes
// to be written, which is most of the cost of reading a short text or key.
inline std::uint64_t low_bytes(const char* p, std::size_t n) noexcept {
  const auto byte = [p](std::size_t i) {
    return static_cast<std::uint64_t>(static_cast<unsigned char>(p[i]));
  };
  if (n >= 4) {
    std::uint32_t head;
    std::uint32_t tail;
    std::memcpy(&head, p, 4);
    std::memcpy(&tail, p + n - 4, 4);
    // The two may overlap; where they do they hold the same bytes.
    return head | (static_cast<std::uint64_t>(tail) << (8 * (n - 4)));
  }
  if (n == 0) return 0;
  return byte(0) | byte(n / 2) << (8 * (n / 2)) | byte(n - 1) << (8 * (n - 1));
}
}  // namespace detail

class Value;
class Key;
struct Member;

// The members of a JSON object in the order in which their keys first appeared (or were
// inserted). Each key is held once: inserting a key that is there replaces its value in place.
class Object {
 public:
  Object() = default;
  // Out of line: destroying or copying the members is the same code everywhere, compiled once
  // rather than in every unit that builds an object.
  Object(const Object& other);
  Object(Object&& other) noexcept;
  Object& operator=(const Object& other);
  Object& operator=(Object&& other) noexcept;
  ~Object();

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
  Value& insert(std::string_view key, Value value);

  // The stored members. Appending here bypasses the one-key rule; the reader uses it for the
  // members of a record that is read later and must see a repeated key.
  std::vector<Member>& members() { return members_; }
  const std::vector<Member>& members() const { return members_; }

  bool operator==(const Object& other) const;

 private:
  std::vector<Member> members_;
};

using Array = std::vector<Value>;

// A read-only view of a value's text. It reads like the text it views and makes a standard
// string wherever one is asked for; like any view it lives no longer than the value.
class Text : public std::string_view {
 public:
  constexpr explicit Text(std::string_view s) noexcept : std::string_view(s) {}
  // So that a choice between a value's text and a literal is a text.
  constexpr Text(const char* s) noexcept : std::string_view(s) {}  // NOLINT
  operator std::string() const { return std::string(data(), size()); }  // NOLINT
  std::string substr(size_type pos = 0, size_type n = npos) const {
    return std::string(std::string_view::substr(pos, n));
  }
  friend std::string operator+(Text a, std::string_view b) { return join(a, b); }
  friend std::string operator+(std::string_view a, Text b) { return join(a, b); }
  friend std::string operator+(Text a, Text b) { return join(a, b); }
  friend std::string operator+(Text a, const char* b) { return join(a, b); }
  friend std::string operator+(const char* a, Text b) { return join(a, b); }
  friend std::string operator+(Text a, char b) { return join(a, std::string_view(&b, 1)); }
  friend std::string operator+(char a, Text b) { return join(std::string_view(&a, 1), b); }

 private:
  static std::string join(std::string_view a, std::string_view b) {
    std::string out;
    out.reserve(a.size() + b.size());
    out.append(a).append(b);
    return out;
  }
};

// A parsed JSON value. Numbers keep their kind as read: a non-negative integer that fits 64
// bits is unsigned, a negative one that fits is signed, every other number is a float.
//
// A value is 16 bytes (half what a standard string takes), and holds its number, boolean or
// a text of up to fifteen bytes in place; a longer text, an array or an object is one heap
// block it points at (an empty array or object holds none). The last byte says what the
// value is: 0 to 15 is a text held in place whose length is fifteen less that byte (so a
// fifteen-byte text ends in its own zero), every other kind is its code from kTagBase up. A
// moved-from value is null.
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
  Value(std::string_view s) { set_text(s); }  // NOLINT
  Value(const std::string& s) : Value(std::string_view(s)) {}  // NOLINT
  Value(const char* s) : Value(std::string_view(s)) {}  // NOLINT
  Value(Text s) : Value(static_cast<std::string_view>(s)) {}  // NOLINT
  Value(const Key& k);  // NOLINT
  Value(Array a);   // NOLINT
  Value(Object o);  // NOLINT

  Value(const Value& other);
  Value(Value&& other) noexcept {
    std::memcpy(raw_, other.raw_, 16);
    other.set_scalar(Kind::Null, 0);
  }
  Value& operator=(const Value& other);
  Value& operator=(Value&& other) noexcept;
  ~Value() {
    if (tag() >= kTagOwning) release();
  }

  Kind kind() const {
    const std::uint8_t t = tag();
    return t < kTagBase ? Kind::String : static_cast<Kind>(t & 7);
  }
  bool is_null() const { return tag() == tag_of(Kind::Null); }
  bool is_bool() const { return tag() == tag_of(Kind::Bool); }
  bool is_number() const {
    const std::uint8_t t = tag();
    return t >= tag_of(Kind::Unsigned) && t <= tag_of(Kind::Float);
  }
  bool is_string() const { return kind() == Kind::String; }
  bool is_array() const { return tag() == tag_of(Kind::Array); }
  bool is_object() const { return tag() == tag_of(Kind::Object); }

  // Accessors for the value's own kind; calling one for another kind is a programming error
  // (std::bad_variant_access). A text is changed by giving the value a new one (set_string).
  bool as_bool() const { return check(Kind::Bool), scalar() != 0; }
  std::uint64_t as_unsigned() const { return check(Kind::Unsigned), scalar(); }
  std::int64_t as_signed() const { return check(Kind::Signed), static_cast<std::int64_t>(scalar()); }
  double as_float() const { return check(Kind::Float), std::bit_cast<double>(scalar()); }
  Text as_string() const {
    if (!is_string()) [[unlikely]]
      wrong_kind();
    return Text(text());
  }
  const Array& as_array() const;
  Array& as_array();
  const Object& as_object() const;
  Object& as_object();

  // Makes the value the text `s`, in the room its own text has where that is enough.
  void set_string(std::string_view s);

  // The member `key` of an object; nothing for a missing key or a value that is no object.
  const Value* find(std::string_view key) const;

  bool operator==(const Value& other) const;

 private:
  static constexpr std::uint8_t kInline = 15;     // the longest text held in place
  static constexpr std::uint8_t kTagBase = 0x20;  // tags below are texts held in place
  static constexpr std::uint8_t kTagLongText = kTagBase | 5;
  static constexpr std::uint8_t kTagOwning = kTagLongText;  // from here on a heap block is held

  static constexpr std::uint8_t tag_of(Kind kind) {
    return static_cast<std::uint8_t>(kTagBase | static_cast<std::uint8_t>(kind));
  }
  std::uint8_t tag() const { return raw_[15]; }
  void set_tag(std::uint8_t t) { raw_[15] = t; }
  void set_scalar(Kind kind, std::uint64_t bits) {
    std::memcpy(raw_, &bits, 8);
    const std::uint64_t high = static_cast<std::uint64_t>(tag_of(kind)) << 56;
    std::memcpy(raw_ + 8, &high, 8);
  }
  std::uint64_t scalar() const {
    std::uint64_t bits;
    std::memcpy(&bits, raw_, 8);
    return bits;
  }
  void* pointer() const {
    void* p;
    std::memcpy(&p, raw_, sizeof p);
    return p;
  }
  void set_pointer(std::uint8_t t, void* p, std::uint64_t length = 0) {
    std::memcpy(raw_, &p, sizeof p);
    const std::uint64_t high = length | (static_cast<std::uint64_t>(t) << 56);
    std::memcpy(raw_ + 8, &high, 8);
  }
  std::size_t long_length() const {
    std::uint64_t high;
    std::memcpy(&high, raw_ + 8, 8);
    return static_cast<std::size_t>(high & ((std::uint64_t{1} << 56) - 1));
  }
  std::string_view text() const {
    const std::uint8_t t = tag();
    if (t < kTagBase) return {reinterpret_cast<const char*>(raw_), std::size_t{kInline} - t};
    return {static_cast<const char*>(pointer()), long_length()};
  }
  // Gives an uninitialised value (or one that owns nothing) the text `s`, which may view the
  // value's own bytes.
  void set_text(std::string_view s);
  // Gives the value the text `s` where it owns a block (which `s` may view).
  void replace_text(std::string_view s);
  Array& make_items();
  Object& make_members();
  // Makes the value (which owns nothing) the object `members`, which it takes: the reader
  // builds an object where it will stay rather than moving it in twice.
  friend class detail::TextIn;
  void adopt(Object* members) { set_pointer(tag_of(Kind::Object), members); }
  void check(Kind kind) const {
    if (tag() != tag_of(kind)) [[unlikely]]
      wrong_kind();
  }
  [[noreturn]] static void wrong_kind();
  // Ends the text, array or object held (the value is left to be overwritten).
  void release() noexcept;

  alignas(8) unsigned char raw_[16];
};

static_assert(sizeof(Value) == 16, "a value is two words");

// The key of an object's member, in one word: a text of up to seven bytes is held in place,
// a longer one in a block that copies of the key share, so the records of a document, which
// repeat their keys, can hold each long key once (the reader hands out one block per key).
// It reads like the text it holds and makes a standard string wherever one is asked for. A
// moved-from key is empty.
//
// The last byte says which: 0 to 7 is a text in place whose length is seven less that byte,
// kShared is a block whose address is in the other seven bytes (no address needs more).
class Key {
 public:
  // The longest text held in place.
  static constexpr std::size_t kInPlace = 7;

  Key() noexcept { set_inline({}); }
  Key(std::string_view s) { set_new(s); }                  // NOLINT
  Key(const std::string& s) : Key(std::string_view(s)) {}  // NOLINT
  Key(const char* s) : Key(std::string_view(s)) {}         // NOLINT
  Key(Text s) : Key(static_cast<std::string_view>(s)) {}   // NOLINT
  Key(const Key& other) noexcept : word_(other.word_) {
    if (shared()) block()->refs.fetch_add(1, std::memory_order_relaxed);
  }
  Key(Key&& other) noexcept : word_(other.word_) { other.set_inline({}); }
  Key& operator=(const Key& other) noexcept {
    Key copy(other);
    std::swap(word_, copy.word_);
    return *this;
  }
  Key& operator=(Key&& other) noexcept {
    if (this != &other) {
      Key taken(std::move(other));
      std::swap(word_, taken.word_);
    }
    return *this;
  }
  ~Key() {
    if (shared()) release();
  }
  Key& operator=(std::string_view s) {
    // `s` may view this key's own text.
    Key fresh(s);
    std::swap(word_, fresh.word_);
    return *this;
  }
  Key& operator=(const std::string& s) { return *this = std::string_view(s); }
  Key& operator=(const char* s) { return *this = std::string_view(s); }
  Key& operator+=(std::string_view s) {
    std::string joined;
    joined.reserve(size() + s.size());
    joined.append(view()).append(s);
    return *this = std::string_view(joined);
  }

  std::string_view view() const noexcept {
    const std::uint8_t t = tag();
    if (t <= kInline) return {reinterpret_cast<const char*>(&word_), std::size_t{kInline} - t};
    const Block* b = block();
    return {reinterpret_cast<const char*>(b + 1), b->size};
  }
  operator std::string_view() const noexcept { return view(); }  // NOLINT
  operator std::string() const { return std::string(view()); }   // NOLINT
  const char* data() const noexcept { return view().data(); }
  std::size_t size() const noexcept { return view().size(); }
  bool empty() const noexcept { return view().empty(); }

  friend bool operator==(const Key& a, std::string_view b) noexcept { return a.view() == b; }
  friend bool operator==(const Key& a, const char* b) noexcept { return a.view() == b; }
  friend std::strong_ordering operator<=>(const Key& a, std::string_view b) noexcept {
    return a.view() <=> b;
  }
  friend std::strong_ordering operator<=>(const Key& a, const char* b) noexcept {
    return a.view() <=> std::string_view(b);
  }
  friend std::string operator+(const Key& a, std::string_view b) { return Text(a.view()) + b; }
  friend std::string operator+(std::string_view a, const Key& b) { return a + Text(b.view()); }
  friend std::string operator+(const Key& a, const char* b) { return Text(a.view()) + b; }
  friend std::string operator+(const char* a, const Key& b) { return a + Text(b.view()); }
  template <class Os>
    requires requires(Os& os, std::string_view s) { os << s; }
  friend Os& operator<<(Os& os, const Key& k) {
    os << k.view();
    return os;
  }

  // Whether the two hold the same text: mostly one word's comparison, as a text short enough
  // to be held in place always is, and the keys of one read share a block per long text.
  bool same_text(const Key& other) const noexcept {
    if (word_ == other.word_) return true;
    return shared() && other.shared() && view() == other.view();
  }

 private:
  friend class detail::KeyShare;

  // A long key's text, after a count of the keys that hold it.
  struct Block {
    std::atomic<std::uint32_t> refs;
    std::uint32_t size;
  };
  static constexpr std::uint8_t kInline = kInPlace;
  static constexpr std::uint8_t kShared = 0x80;

  std::uint8_t tag() const noexcept { return static_cast<std::uint8_t>(word_ >> 56); }
  bool shared() const noexcept { return tag() == kShared; }
  Block* block() const noexcept {
    return reinterpret_cast<Block*>(static_cast<std::uintptr_t>(word_ & ((std::uint64_t{1} << 56) - 1)));
  }
  void set_inline(std::string_view s) noexcept {
    word_ = detail::low_bytes(s.data(), s.size()) |
            static_cast<std::uint64_t>(kInline - s.size()) << 56;
  }
  void set_new(std::string_view s) {
    if (s.size() <= kInline) {
      set_inline(s);
      return;
    }
    set_block(s);
  }
  void set_block(std::string_view s);
  void release() noexcept;

  std::uint64_t word_;
};

static_assert(sizeof(Key) == 8, "a key is one word");
static_assert(std::endian::native == std::endian::little,
              "a value's and a key's last byte is the high byte of their last word");

inline Value::Value(const Key& k) : Value(k.view()) {}

struct Member {
  Key key;
  Value value;
  // Keys compare as their texts: a key converts to a text and a text to a key, so the
  // defaulted comparison would have two equally good ways to compare two keys.
  bool operator==(const Member& other) const {
    return key.view() == other.key.view() && value == other.value;
  }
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

inline Value& Value::operator=(Value&& other) noexcept {
  if (this != &other) {
    // Taken first: `other` may live inside what this value is about to free.
    Value taken(std::move(other));
    if (tag() >= kTagOwning) release();
    std::memcpy(raw_, taken.raw_, 16);
    taken.set_scalar(Kind::Null, 0);
  }
  return *this;
}

inline void Value::set_text(std::string_view s) {
  const std::size_t n = s.size();
  if (n <= kInline) {
    // Both words in registers (see detail::low_bytes); the text's own zero byte, for a text of
    // fifteen, is the length byte.
    std::uint64_t low;
    std::uint64_t high;
    if (n > 8) {
      std::memcpy(&low, s.data(), 8);
      high = detail::low_bytes(s.data() + 8, n - 8);
    } else {
      low = detail::low_bytes(s.data(), n);
      high = 0;
    }
    high |= static_cast<std::uint64_t>(kInline - n) << 56;
    std::memcpy(raw_, &low, 8);
    std::memcpy(raw_ + 8, &high, 8);
    return;
  }
  void* p = ::operator new(n);
  std::memcpy(p, s.data(), n);
  set_pointer(kTagLongText, p, n);
}

inline void Value::set_string(std::string_view s) {
  if (tag() < kTagOwning) {
    set_text(s);
    return;
  }
  replace_text(s);
}

namespace detail {
// What an empty array or object that holds no block reads as.
inline constinit const Array kNoItems;
inline constinit const Object kNoMembers;
}  // namespace detail

inline const Array& Value::as_array() const {
  check(Kind::Array);
  const auto* items = static_cast<const Array*>(pointer());
  return items != nullptr ? *items : detail::kNoItems;
}

inline Array& Value::as_array() {
  check(Kind::Array);
  auto* items = static_cast<Array*>(pointer());
  return items != nullptr ? *items : make_items();
}

inline const Object& Value::as_object() const {
  check(Kind::Object);
  const auto* members = static_cast<const Object*>(pointer());
  return members != nullptr ? *members : detail::kNoMembers;
}

inline Object& Value::as_object() {
  check(Kind::Object);
  auto* members = static_cast<Object*>(pointer());
  return members != nullptr ? *members : make_members();
}

inline const Value* Value::find(std::string_view key) const {
  return is_object() ? as_object().find(key) : nullptr;
}

// What a tagged or flattened record keeps of its members until its variant is read: the same
// tree, except that an object built by `json_reader::buffer_value` keeps a repeated key twice
// and a tag may be an index.
using BufferedValue = Value;

}  // namespace json

// A key compares with the standard texts as their common view, so that the range algorithms
// take a key wherever they take a text.
template <template <class> class KQual, template <class> class SQual>
struct std::basic_common_reference<json::Key, std::string, KQual, SQual> {
  using type = std::string_view;
};
template <template <class> class SQual, template <class> class KQual>
struct std::basic_common_reference<std::string, json::Key, SQual, KQual> {
  using type = std::string_view;
};
template <template <class> class KQual, template <class> class SQual>
struct std::basic_common_reference<json::Key, std::string_view, KQual, SQual> {
  using type = std::string_view;
};
template <template <class> class SQual, template <class> class KQual>
struct std::basic_common_reference<std::string_view, json::Key, SQual, KQual> {
  using type = std::string_view;
};
