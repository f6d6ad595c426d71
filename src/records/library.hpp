/*
 * Holds plain values filled from the host's JSON: a view carries its items, an item may carry one
 * pull request, and a conversation page stands apart. Each record is paired with a description
 * that ties a camelCase JSON key to a member, so renaming a member leaves the JSON alone while
 * changing a key breaks the match with the host.
 */
#pragma once

// What the host gathered for one agent conversation (its library) and the pages of a
// conversation.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>
#include "json/describe.hpp"

namespace records {

struct BranchPullRequest {
  std::uint32_t number = 0;
  std::string url;
  std::string status;
  std::optional<std::string> space_id;
  bool operator==(const BranchPullRequest&) const = default;
};

// Items picked by select_of_kind are reached by pointer, so the originals must outlive that
// result; clone_all_referenced gives independent values instead. Equality covers every member, so
// a different last_at alone makes two items differ.
struct LibraryItem {
  std::string kind;
  std::string key;
  std::string title;
  // An empty optional means the value is absent, which compares unequal to an empty string; kind,
  // key, title and tool have no such distinction.
  std::optional<std::string> detail;
  std::optional<std::string> url;
  std::optional<std::string> path;
  std::optional<std::string> status;
  // None is distinct from false.
  std::optional<bool> changed;
  std::optional<BranchPullRequest> pull_request;
  std::optional<std::string> space_id;
  std::optional<std::string> conversation_id;
  std::string tool;
  // With 0 as the starting value, a time that was never given looks the same as a real 0.
  double first_at = 0;
  double last_at = 0;
  bool operator==(const LibraryItem&) const = default;
  // Full copies of the referenced items, in order. Defined with the record lists (views/model/lists).
  static std::vector<LibraryItem> clone_all_referenced(const std::vector<const LibraryItem*>& items);
  // The items whose kind is exactly `kind` (byte for byte), in order.
  static std::vector<const LibraryItem*> select_of_kind(std::span<const LibraryItem* const> items, std::string_view kind);
};

struct LibraryView {
  std::vector<std::string> scopes;
  std::string scope;
  std::vector<LibraryItem> items;
  // Being unordered, this map has no iteration order to rely on, and equality ignores order; for
  // scopes and items a different order makes two views unequal.
  std::unordered_map<std::string, std::string> places;
  bool operator==(const LibraryView&) const = default;
};

struct ConversationPage {
  std::string path;
  std::string name;
  double last_at = 0;
  double mtime_ms = 0;
  bool operator==(const ConversationPage&) const = default;
};

}  // namespace records

// Stands before LibraryItem's description, which nests this record: a specialization must be
// declared before anything instantiates the template for its type.
template <>
inline constexpr auto json::description<records::BranchPullRequest> = json::record(
    "BranchPullRequest",
    json::defaulted("number", &records::BranchPullRequest::number),
    json::defaulted("url", &records::BranchPullRequest::url),
    json::defaulted("status", &records::BranchPullRequest::status),
    json::defaulted("spaceId", &records::BranchPullRequest::space_id));
JSON_COMPILED_ONCE(records::BranchPullRequest);

template <>
inline constexpr auto json::description<records::LibraryItem> = json::record(
    "LibraryItem",
    json::defaulted("kind", &records::LibraryItem::kind),
    json::defaulted("key", &records::LibraryItem::key),
    json::defaulted("title", &records::LibraryItem::title),
    json::defaulted("detail", &records::LibraryItem::detail),
    json::defaulted("url", &records::LibraryItem::url),
    json::defaulted("path", &records::LibraryItem::path),
    json::defaulted("status", &records::LibraryItem::status),
    json::defaulted("changed", &records::LibraryItem::changed),
    json::defaulted("pullRequest", &records::LibraryItem::pull_request),
    json::defaulted("spaceId", &records::LibraryItem::space_id),
    json::defaulted("conversationId", &records::LibraryItem::conversation_id),
    json::defaulted("tool", &records::LibraryItem::tool),
    json::defaulted("firstAt", &records::LibraryItem::first_at),
    json::defaulted("lastAt", &records::LibraryItem::last_at));
JSON_COMPILED_ONCE(records::LibraryItem);

template <>
inline constexpr auto json::description<records::LibraryView> = json::record(
    "LibraryView",
    json::defaulted("scopes", &records::LibraryView::scopes),
    json::defaulted("scope", &records::LibraryView::scope),
    json::defaulted("items", &records::LibraryView::items),
    json::defaulted("places", &records::LibraryView::places));
JSON_COMPILED_ONCE(records::LibraryView);

// A page needs its path and name, while both times are defaulted; the library records above mark
// no member as required.
template <>
inline constexpr auto json::description<records::ConversationPage> = json::record(
    "ConversationPage",
    json::required("path", &records::ConversationPage::path),
    json::required("name", &records::ConversationPage::name),
    json::defaulted("lastAt", &records::ConversationPage::last_at),
    json::defaulted("mtimeMs", &records::ConversationPage::mtime_ms));
JSON_COMPILED_ONCE(records::ConversationPage);
