#pragma once

// The helpers the listing page's parts share (listing_kinds.cpp, listing_frame.cpp, listing_processes.cpp,
// conversation_document_lists.cpp).
#include <string>
#include <unordered_set>
#include <vector>

#include "records/workspaces.hpp"
#include "views/pages/listing/listing_page.hpp"

namespace views::pages::listing {

// The filter record a listing keeps: the conversations and documents listings search with the
// processes record's text, as they have no filters of their own.
ListingKind filter_kind(ListingKind kind);

// The ids of a space and of every space under it.

// The space of `id` among `spaces` and their children, or none.
const records::SpaceSummary* find_space_in(const std::vector<records::SpaceSummary>& spaces, const std::string& id);

}  // namespace views::pages::listing
