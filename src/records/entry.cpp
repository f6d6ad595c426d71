#include "records/entry.hpp"

#include <cmath>

namespace records {

json::Value copy_value(const json::Value& value) {
  switch (value.kind()) {
    case json::Value::Kind::Float:
      return std::isfinite(value.as_float()) ? json::Value(value.as_float()) : json::Value();
    case json::Value::Kind::Array: {
      json::Array copy;
      copy.reserve(value.as_array().size());
      for (const auto& element : value.as_array()) copy.push_back(copy_value(element));
      return copy;
    }
    case json::Value::Kind::Object: {
      json::Object copy;
      for (const auto& member : value.as_object()) {
        copy.members().push_back({member.key, copy_value(member.value)});
      }
      return copy;
    }
    default:
      return value;
  }
}

}  // namespace records
