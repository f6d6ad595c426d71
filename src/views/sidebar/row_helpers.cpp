#include "views/sidebar/row_helpers.hpp"

#include <algorithm>

#include "core/text.hpp"
#include "state/written_files.hpp"
#include "views/model/pr_card/pr_card.hpp"
#include "views/sidebar/detail/sidebar_order.hpp"

namespace views::sidebar {

namespace {
void collect(const records::SpaceSummary& space, std::vector<SpaceCandidate>& out) {
  const bool branch = space.git && space.git->branch;
  out.push_back({space.id, branch ? *space.git->branch : space.name});
  for (const auto& child : space.children) collect(child, out);
}
}  // namespace

std::vector<SpaceCandidate> collect_space_search_candidates(const std::vector<records::SpaceSummary>& spaces) {
  std::vector<SpaceCandidate> out;
  for (const auto& s : spaces) collect(s, out);
  return out;
}

std::string format_space_location(std::string_view path, const std::optional<std::string>& second,
                                  const std::optional<std::string>& home) {
  const std::string shown = state::written_files::display_path(path, home);
  if (!second) return state::pr_card::truncate_middle(shown, 46);
  const std::string tail = state::pr_card::truncate_middle(*second, 22);
  const std::size_t room = std::max<std::size_t>(20, 43 - core::utf8_char_count(tail));
  return state::pr_card::truncate_middle(shown, room) + " \u00B7 " + tail;
}

}  // namespace views::sidebar
