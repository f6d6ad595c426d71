#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/pulls.hpp"
#include "records/conversations.hpp"
#include "records/spaces.hpp"
#include "records/workspaces.hpp"

// Small decisions of the sidebar's rows: what the space search offers.
namespace views::sidebar {

// One space the space search offers (`Sidebar::collect_space_search_candidates`).
struct SpaceCandidate {
  std::string id;
  std::string label;
  bool operator==(const SpaceCandidate&) const = default;
};

// A space's place in a line of at most 46 characters: its path with "/" separators and "~" for
// the home folder, and, when given, " · " and the second text (its branch). The second text keeps
// up to 22 characters and the path what is left, at least 20; each is cut in its middle.
std::string format_space_location(std::string_view path, const std::optional<std::string>& second,
                                  const std::optional<std::string>& home);

}  // namespace views::sidebar
