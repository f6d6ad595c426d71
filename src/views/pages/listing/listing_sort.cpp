/*
 * Keeps the sorts of all listings in one record that is loaded and saved whole, with `of` picking
 * the field for a kind.
 */
#include "views/pages/listing/listing_sort.hpp"

#include "state/paths.hpp"
#include "state/store.hpp"

namespace views::pages::listing {

// Returns a reference into the record, so callers assign through it; a value outside the enum
// lands on the agents' sort.
StoredSort& ListingSorts::of(ListingKind kind) {
  switch (kind) {
    case ListingKind::agents: return agents;
    case ListingKind::conversations: return conversations;
    case ListingKind::pulls: return pulls;
    case ListingKind::documents: return documents;
    case ListingKind::processes: return processes;
  }
  return agents;
}

std::filesystem::path resolve_sort_path() { return state::app_state_file("listing-sort.json"); }

ListingSorts load_listing_sorts(const std::filesystem::path& path) {
  auto sorts = state::store::load_or_default<ListingSorts>(path);
  // A direction the page does not know reads as no sort.
  for (auto kind : {ListingKind::agents, ListingKind::conversations, ListingKind::pulls, ListingKind::documents,
                    ListingKind::processes})
    if (sorts.of(kind).direction > 2) sorts.of(kind) = {};
  return sorts;
}

void save_listing_sort(const std::filesystem::path& path, ListingKind kind, StoredSort sort) {
  // Loading first keeps the other listings' sorts. A stored direction of 7 comes back as column 0,
  // direction 2, and is written so.
  auto sorts = load_listing_sorts(path);
  sorts.of(kind) = sort;
  (void)state::store::save_record(path, sorts);
}

}  // namespace views::pages::listing
