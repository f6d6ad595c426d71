/*
 * Holds the out-of-line half of the JSON value: copying, freeing and comparing the tagged 16-byte
 * words, plus the shared blocks of long keys. Copy assignment goes through a temporary and the
 * inline move assignment, and both that and the destructor call `release` only for tags that own a
 * block. Objects search their members in order, so lookup cost grows with the member count.
 */
#include "json/value.hpp"

#include <stdexcept>
#include <variant>

#include "json/string_items.hpp"

namespace json {

Object::Object(const Object& other) = default;
Object::Object(Object&& other) noexcept = default;
Object& Object::operator=(const Object& other) = default;
Object& Object::operator=(Object&& other) noexcept = default;
Object::~Object() = default;

Value* Object::find(std::string_view key) {
  for (auto& m : members_) {
    if (m.key == key) return &m.value;
  }
  return nullptr;
}

const Value* Object::find(std::string_view key) const {
  for (const auto& m : members_) {
    if (m.key == key) return &m.value;
  }
  return nullptr;
}

Value& Object::insert(std::string_view key, Value value) {
  // The returned reference, like a pointer from `find`, lasts only until a later append makes the
  // vector reallocate.
  if (Value* existing = find(key)) {
    *existing = std::move(value);
    return *existing;
  }
  members_.push_back(Member{Key(key), std::move(value)});
  return members_.back().value;
}

Value::Value(Array a) {
  // Tests capacity, not size: an empty array with reserved room still gets a block, so the
  // reservation survives.
  if (a.capacity() == 0) {
    set_pointer(tag_of(Kind::Array), nullptr);
    return;
  }
  set_pointer(tag_of(Kind::Array), new Array(std::move(a)));
}

Value::Value(Object o) {
  if (o.members().capacity() == 0) {
    set_pointer(tag_of(Kind::Object), nullptr);
    return;
  }
  set_pointer(tag_of(Kind::Object), new Object(std::move(o)));
}

Array& Value::make_items() {
  auto* items = new Array();
  set_pointer(tag_of(Kind::Array), items);
  return *items;
}

Object& Value::make_members() {
  auto* members = new Object();
  adopt(members);
  return *members;
}

void Value::replace_text(std::string_view s) {
  // A long text keeps its block for a text no longer than itself (a block is at least as long
  // as the text it holds).
  if (tag() == kTagLongText && s.size() > kInline && s.size() <= long_length()) {
    char* p = static_cast<char*>(pointer());
    // `s` may overlap this block, hence memmove. Only the new length is recorded: after 40 bytes
    // shrink to 20, a 30-byte text takes a new block.
    std::memmove(p, s.data(), s.size());
    set_pointer(kTagLongText, p, s.size());
    return;
  }
  // `s` may view this value's own text.
  Value fresh(s);
  release();
  std::memcpy(raw_, fresh.raw_, 16);
  // The block now belongs to this value; without this, the destructor of `fresh` would free it.
  fresh.set_scalar(Kind::Null, 0);
}

Value::Value(const Value& other) {
  switch (other.tag()) {
    case kTagLongText:
      set_text(other.text());
      break;
    case tag_of(Kind::Array):
      // The by-value parameter makes the deep copy, and the constructor then moves it into its own
      // block.
      new (this) Value(other.as_array());
      break;
    case tag_of(Kind::Object):
      new (this) Value(other.as_object());
      break;
    default:
      std::memcpy(raw_, other.raw_, 16);
      break;
  }
}

Value& Value::operator=(const Value& other) {
  // The copy is complete before anything is freed, so a throwing copy leaves this value unchanged
  // and `other` may sit inside it.
  if (this != &other) *this = Value(other);
  return *this;
}

void Value::release() noexcept {
  switch (tag()) {
    case kTagLongText:
      ::operator delete(pointer());
      break;
    case tag_of(Kind::Array):
      delete static_cast<Array*>(pointer());
      break;
    case tag_of(Kind::Object):
      delete static_cast<Object*>(pointer());
      break;
    default:
      break;
  }
  set_scalar(Kind::Null, 0);
}

void Key::set_block(std::string_view s) {
  // The block stores its length in 32 bits.
  if (s.size() > UINT32_MAX) throw std::length_error("json::Key");
  void* p = ::operator new(sizeof(Block) + s.size());
  auto* b = new (p) Block{1, static_cast<std::uint32_t>(s.size())};
  std::memcpy(static_cast<void*>(b + 1), s.data(), s.size());
  word_ = reinterpret_cast<std::uintptr_t>(b) | (std::uint64_t{kShared} << 56);
}

void Key::release() noexcept {
  Block* b = block();
  // The only holder needs no atomic step: no other can copy it meanwhile.
  if (b->refs.load(std::memory_order_acquire) == 1 ||
      b->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    // The block came from raw `operator new` with the text behind it, so it is destroyed and freed
    // in two steps.
    b->~Block();
    ::operator delete(b);
  }
}

void Value::wrong_kind() { throw std::bad_variant_access(); }

bool Value::operator==(const Value& other) const {
  const Kind k = kind();
  // Kinds must match first: unsigned 1 differs from float 1.0.
  if (k != other.kind()) return false;
  switch (k) {
    case Kind::Null:
      return true;
    case Kind::Bool:
    case Kind::Unsigned:
    case Kind::Signed:
      return scalar() == other.scalar();
    case Kind::Float:
      return as_float() == other.as_float();
    case Kind::String:
      return text() == other.text();
    case Kind::Array:
      return as_array() == other.as_array();
    case Kind::Object:
      // Members compare in order, so the same pairs in another order are unequal.
      return as_object() == other.as_object();
  }
  return false;
}

}  // namespace json

namespace json_value {

std::vector<std::string> collect_string_items(const json::Array& items) {
  std::vector<std::string> out;
  // Items of other kinds are skipped, so positions in the result may not match those in `items`.
  for (const auto& item : items)
    if (item.is_string()) out.push_back(item.as_string());
  return out;
}

}  // namespace json_value
