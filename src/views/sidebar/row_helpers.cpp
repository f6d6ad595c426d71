/*
 * Supplies the text behind the sidebar's space rows: id and label pairs for the search, and a path
 * with its branch shortened to fit one line.
 */
#include "views/sidebar/row_helpers.hpp"
#include "views/sidebar/sidebar.hpp"

#include <algorithm>

#include "core/text.hpp"
#include "state/written_files.hpp"
#include "views/model/pr_card/pr_card.hpp"
#include "views/sidebar/detail/sidebar_order.hpp"

namespace views::sidebar {

// Nested rows count too, as collect_rows may add several per space.
std::vector<SpaceCandidate> Sidebar::collect_space_search_candidates(const std::vector<records::SpaceSummary>& spaces) {
  std::vector<records::SpaceRow> rows;
  for (const auto& s : spaces) records::SpaceSummary::collect_rows(s, rows);
  std::vector<SpaceCandidate> out;
  out.reserve(rows.size());
  for (auto& row : rows) out.push_back({std::move(row.id), std::move(row.label)});
  return out;
}

std::string format_space_location(std::string_view path, const std::optional<std::string>& second,
                                  const std::optional<std::string>& home) {
  const std::string shown = state::written_files::display_path(path, home);
  if (!second) return state::pr_card::truncate_middle(shown, 46);
  const std::string tail = state::pr_card::truncate_middle(*second, 22);
  // The separator takes 3 of the 46 characters, leaving 43: a tail of 10 gives the path 33.
  const std::size_t room = std::max<std::size_t>(20, 43 - core::utf8_char_count(tail));
  return state::pr_card::truncate_middle(shown, room) + " \u00B7 " + tail;
}

}  // namespace views::sidebar
