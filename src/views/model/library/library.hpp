#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/library.hpp"
#include "views/model/library/open_target.hpp"
#include "views/model/wording/wording.hpp"

// The library's rules that need no view: the request number a link names, the words that name
// its requests, the items a typed query keeps, and an item's one-line subtitle.
namespace state::library {

// The digits after "/pull/" (else after "/-/merge_requests/"), ending the link or followed by
// "/", "?" or "#", as an unsigned 32-bit number.
std::optional<std::uint32_t> request_number_from_url(std::string_view url);
// By the item's kind: an issue (its detail, else its key), a document (its key), a commit's pull
// request when that names its space, a branch's space (else as a commit), a pull request whose
// address gives its number and which names its space; none for any other kind or missing fields.
std::optional<OpenTarget> item_open_target(const records::LibraryItem& item);
// The address handed on with a click: the item's, else its pull request's.
std::optional<std::string> item_address(const records::LibraryItem& item);

// "/-/merge_requests/" in it, or "gitlab" in its lower-cased host part.
bool is_gitlab_url(std::string_view url);
// Merge-request words for a GitLab link, else pull-request words (the studio's in studio mode).
views::wording::RequestWording request_words_for_url(std::string_view url);
// The items whose title, detail, address, path and kind (joined with spaces, lower-cased) hold
// every word (already lower-cased), in the items' order; with no words every item.
std::vector<const records::LibraryItem*> select_matching_items(std::span<const records::LibraryItem> items,
                                                               std::span<const std::string> words);
// The query split at white space and lower-cased, then the items that match every word.
std::vector<const records::LibraryItem*> filter_items(const std::vector<records::LibraryItem>& items,
                                                      std::string_view query);
// The `path` of every item that has one, in order.
std::vector<std::string> item_paths(std::span<const records::LibraryItem* const> items);
// The item's reference ("#12", "!7", a commit's short key) and the extra text, joined with " · ".
std::string item_subtitle(const records::LibraryItem& item, const std::optional<std::string>& extra);

}  // namespace state::library
