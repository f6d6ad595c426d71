#include "json/value.hpp"

#include <variant>

namespace json {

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

Value& Object::insert(std::string key, Value value) {
  if (Value* existing = find(key)) {
    *existing = std::move(value);
    return *existing;
  }
  members_.push_back(Member{std::move(key), std::move(value)});
  return members_.back().value;
}

Value::Value(const Value& other) {
  switch (other.kind()) {
    case Kind::String:
      new (raw_) std::string(*other.at<std::string>(0));
      break;
    case Kind::Array:
      set_code(Kind::Array);
      new (raw_ + 8) Array(*other.at<Array>(8));
      break;
    case Kind::Object:
      set_code(Kind::Object);
      new (raw_ + 8) Object(*other.at<Object>(8));
      break;
    default:
      std::memcpy(raw_, other.raw_, 16);
      break;
  }
}

Value& Value::operator=(const Value& other) {
  if (this != &other) *this = Value(other);
  return *this;
}

void Value::release() noexcept {
  switch (kind()) {
    case Kind::String:
      at<std::string>(0)->~basic_string();
      break;
    case Kind::Array:
      at<Array>(8)->~Array();
      break;
    case Kind::Object:
      at<Object>(8)->~Object();
      break;
    default:
      break;
  }
  set_code(Kind::Null);
}

void Value::wrong_kind() { throw std::bad_variant_access(); }

bool Value::operator==(const Value& other) const {
  const Kind k = kind();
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
      return *at<std::string>(0) == *other.at<std::string>(0);
    case Kind::Array:
      return *at<Array>(8) == *other.at<Array>(8);
    case Kind::Object:
      return *at<Object>(8) == *other.at<Object>(8);
  }
  return false;
}

}  // namespace json
