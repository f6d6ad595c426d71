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

// What the space search offers: every space and, depth first, its children (a space before
// them), each with its branch name when it has one, else its name.
struct SpaceCandidate {
  std::string id;
  std::string label;
  bool operator==(const SpaceCandidate&) const = default;
};
std::vector<SpaceCandidate> collect_space_search_candidates(const std::vector<records::SpaceSummary>& spaces);

// A space's place in a line of at most 46 characters: its path with "/" separators and "~" for
// the home folder, and, when given, " · " and the second text (its branch). The second text keeps
// up to 22 characters and the path what is left, at least 20; each is cut in its middle.
std::string format_space_location(std::string_view path, const std::optional<std::string>& second,
                                  const std::optional<std::string>& home);

}  // namespace views::sidebar
