#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/library.hpp"
#include "views/model/wording/wording.hpp"

// The library's rules that need no view: the request number a link names, the words that name
// its requests, the items a typed query keeps, and an item's one-line subtitle.
namespace state::library {

// The digits after "/pull/" (else after "/-/merge_requests/"), ending the link or followed by
// "/", "?" or "#", as an unsigned 32-bit number.
std::optional<std::uint32_t> request_number_from_url(std::string_view url);
// "/-/merge_requests/" in it, or "gitlab" in its lower-cased host part.
bool is_gitlab_url(std::string_view url);
// Merge-request words for a GitLab link, else pull-request words (the studio's in studio mode).
views::RequestWording request_words_for_url(std::string_view url);
// The items whose title, detail, address, path and kind hold every word of the query (any case),
// in the items' order; an empty query keeps them all.
std::vector<const records::LibraryItem*> filter_items(const std::vector<records::LibraryItem>& items,
                                                      std::string_view query);
// The item's reference ("#12", "!7", a commit's short key) and the extra text, joined with " · ".
std::string item_subtitle(const records::LibraryItem& item, const std::optional<std::string>& extra);

}  // namespace state::library
