/*
 * Decides what a library item opens, which address and subtitle it shows, and whether a typed
 * query keeps it. `request_number_from_url` serves both the open target and the subtitle, so the
 * two read the same number from a link. `filter_items` prepares the query's words and leaves the
 * matching to `select_matching_items`. Nothing is stored between calls, and the selections are
 * pointers into the caller's items, in their order.
 */
#include "views/model/library/library.hpp"

#include <algorithm>
#include <charconv>

#include "views/model/forge/forge.hpp"
#include "views/model/strings/text_lists.hpp"
#include "views/model/strings/name_order.hpp"

namespace state::library {

std::optional<std::uint32_t> request_number_from_url(std::string_view url) {
  std::size_t at = url.find("/pull/");
  // The length of the text just searched for, 6 or 18 characters. It must change together with
  // that text, or the digits would be read from the wrong place.
  std::size_t marker = 6;
  if (at == std::string_view::npos) {
    at = url.find("/-/merge_requests/");
    marker = 18;
  }
  if (at == std::string_view::npos) return std::nullopt;
  const std::string_view rest = url.substr(at + marker);
  std::size_t digits = 0;
  while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
  if (digits == 0) return std::nullopt;
  // The digits must be a whole path part: "/pull/12/files" gives 12, "/pull/12abc" gives none.
  if (digits < rest.size() && rest[digits] != '/' && rest[digits] != '?' && rest[digits] != '#') return std::nullopt;
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(rest.data(), rest.data() + digits, value);
  // A number too large for 32 bits, such as 4294967296, is reported as an error here and gives
  // none instead of wrapping.
  if (ec != std::errc{} || end != rest.data() + digits) return std::nullopt;
  return value;
}

std::optional<OpenTarget> item_open_target(const records::LibraryItem& item) {
  // Shared by commits and branches. The space comes from the pull request's own record, not from
  // the item's `space_id`.
  auto request_of_commit = [&]() -> std::optional<OpenTarget> {
    if (item.pull_request && item.pull_request->space_id)
      return open_target::PullRequest{*item.pull_request->space_id, item.pull_request->number};
    return std::nullopt;
  };
  if (item.kind == "issue") return open_target::Issue{item.detail.value_or(item.key)};
  if (item.kind == "document") return open_target::Document{item.key};
  if (item.kind == "commit") return request_of_commit();
  if (item.kind == "branch") {
    if (item.space_id) return open_target::Space{*item.space_id};
    return request_of_commit();
  }
  if (item.kind == "pull-request") {
    if (!item.url || !item.space_id) return std::nullopt;
    // An address without a readable number falls through to the final none.
    if (const auto number = request_number_from_url(*item.url)) return open_target::PullRequest{*item.space_id, *number};
  }
  return std::nullopt;
}

std::optional<std::string> item_address(const records::LibraryItem& item) {
  if (item.url) return item.url;
  if (item.pull_request) return item.pull_request->url;
  return std::nullopt;
}

// The `state::` prefix reaches the shared function. Without it the name would find this one and
// call itself without end.
bool is_gitlab_url(std::string_view url) { return state::is_gitlab_url(url); }

views::wording::RequestWording request_words_for_url(std::string_view url) {
  // Exactly one of the two flags passed on is true, so the wording is for a single forge.
  const bool gitlab = is_gitlab_url(url);
  return views::wording::request_wording_of_forges(!gitlab, gitlab);
}

// The result points into `items`, which must outlive it and not be reallocated meanwhile.
std::vector<const records::LibraryItem*> select_matching_items(std::span<const records::LibraryItem> items,
                                                               std::span<const std::string> words) {
  std::vector<const records::LibraryItem*> out;
  for (const auto& item : items) {
    // Every item would pass the test below with no words anyway; this skips building its text.
    if (words.empty()) {
      out.push_back(&item);
      continue;
    }
    // Lower-cased as a whole, so that a word's last capital sigma takes the final form the
    // query's words get.
    const std::string text = ::strings::lower_full(item.title + " " + item.detail.value_or("") + " " +
                                                    item.url.value_or("") + " " + item.path.value_or("") + " " + item.kind);
    // Words match as parts of the text, in any order: "doc" finds every item of kind "document".
    if (std::ranges::all_of(words, [&](const std::string& w) { return text.find(w) != std::string::npos; }))
      out.push_back(&item);
  }
  return out;
}

std::vector<const records::LibraryItem*> filter_items(const std::vector<records::LibraryItem>& items,
                                                      std::string_view query) {
  // The split words are needed only during the call, as the result points into `items` and not
  // into them.
  return select_matching_items(items, strings::split_words_lowercase(query));
}

std::string item_subtitle(const records::LibraryItem& item, const std::optional<std::string>& extra) {
  std::optional<std::string> label;
  if (item.kind == "pull-request" && item.detail && item.url) {
    if (const auto n = request_number_from_url(*item.url))
      label = std::string(request_words_for_url(*item.url).number_sign) + std::to_string(*n);
  } else if (item.kind == "branch" && item.pull_request) {
    label = std::string(request_words_for_url(item.pull_request->url).number_sign) +
            std::to_string(item.pull_request->number);
  } else if (item.kind == "commit" && item.detail && !item.detail->empty()) {
    label = *item.detail;
  }
  // The dot appears only between two present parts: "#12" and "draft" give "#12 · draft", and
  // either one alone stands without it.
  if (label && extra) return *label + " \u00b7 " + *extra;
  if (label) return *label;
  return extra.value_or("");
}

std::vector<std::string> item_paths(std::span<const records::LibraryItem* const> items) {
  std::vector<std::string> out;
  // Each pointer is followed unchecked, so the span must hold no null.
  for (const auto* item : items)
    if (item->path) out.push_back(*item->path);
  return out;
}

}  // namespace state::library
