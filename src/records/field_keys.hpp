#pragma once

// Which member of a host record a key names. The keys come from the record's description, so
// the matcher, the reader and the writer can never disagree: a key is compared whole, byte for
// byte; a key that names no member gives the record's ignore index, its number of members.

#include <array>
#include <cstddef>
#include <string_view>

#include "json/describe.hpp"

namespace records {

// The keys of T's members in declaration order (a flattened member has no key of its own).
template <typename T>
constexpr auto field_keys() {
  constexpr auto& description = json::description<T>;
  return description.fields.apply(
      [](const auto&... field) {
        return std::array<std::string_view, sizeof...(field)>{[&] {
          if constexpr (requires { field.key; }) {
            return std::string_view(field.key);
          } else {
            return std::string_view();
          }
        }()...};
      });
}

template <typename T>
constexpr std::size_t match_key(std::string_view key) {
  constexpr auto keys = field_keys<T>();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (!keys[i].empty() && keys[i] == key) return i;
  }
  return keys.size();
}

}  // namespace records
