#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "state/paths.hpp"

namespace test_support {

// An environment of exactly these variables, for the rules that read one through a lookup.
inline state::EnvLookup env_of(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](const char* name) -> std::optional<std::string> {
    auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

}  // namespace test_support
