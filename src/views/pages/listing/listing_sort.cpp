#include "views/pages/listing/listing_sort.hpp"

#include "state/paths.hpp"
#include "state/store.hpp"

namespace views::pages::listing {

StoredSort& ListingSorts::of(ListKind kind) {
  switch (kind) {
    case ListKind::agents: return agents;
    case ListKind::conversations: return conversations;
    case ListKind::pulls: return pulls;
    case ListKind::documents: return documents;
    case ListKind::processes: return processes;
  }
  return agents;
}

std::filesystem::path resolve_sort_path() { return state::app_state_file("listing-sort.json"); }

ListingSorts load_listing_sorts(const std::filesystem::path& path) {
  auto sorts = state::store::load_or_default<ListingSorts>(path);
  // A direction the page does not know reads as no sort.
  for (auto kind : {ListKind::agents, ListKind::conversations, ListKind::pulls, ListKind::documents,
                    ListKind::processes})
    if (sorts.of(kind).direction > 2) sorts.of(kind) = {};
  return sorts;
}

void save_listing_sort(const std::filesystem::path& path, ListKind kind, StoredSort sort) {
  auto sorts = load_listing_sorts(path);
  sorts.of(kind) = sort;
  (void)state::store::save_record(path, sorts);
}

}  // namespace views::pages::listing
