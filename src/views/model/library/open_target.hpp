#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace state::library {

// What a library item that is not a file opens when clicked (files the panel opens itself).
namespace open_target {
struct Issue {
  std::string id;
  bool operator==(const Issue&) const = default;
};
struct Document {
  std::string key;
  bool operator==(const Document&) const = default;
};
struct PullRequest {
  std::string space_id;
  std::uint32_t number = 0;
  bool operator==(const PullRequest&) const = default;
};
struct Space {
  std::string id;
  bool operator==(const Space&) const = default;
};
}  // namespace open_target
using OpenTarget = std::variant<open_target::Issue, open_target::Document, open_target::PullRequest, open_target::Space>;

}  // namespace state::library
