/*
 * Defines the plain data passed for a conversation's library and for its pages, with the JSON keys
 * of each record. A LibraryView owns its items by value, and an item may own one
 * BranchPullRequest, so copying a view copies the whole tree. Spaces and conversations are
 * referred to by id strings, which nothing here checks. Members are snake_case while keys are
 * camelCase, so the descriptions are where the two spellings meet.
 */
#pragma once

// What the host gathered for one agent conversation (its library) and the pages of a
// conversation.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>
#include "json/describe.hpp"

namespace api::records {

struct BranchPullRequest {
  // Not optional, so a default-constructed record holds 0 and cannot tell that apart from a number
  // of 0 that was sent.
  std::uint32_t number = 0;
  std::string url;
  std::string status;
  std::optional<std::string> space_id;
  bool operator==(const BranchPullRequest&) const = default;
};

// One flat shape serves every kind of item: kind is free text, and the optional fields are filled
// or left unset independently of it. Test each optional before use instead of inferring it from
// kind.
struct LibraryItem {
  std::string kind;
  std::string key;
  std::string title;
  std::optional<std::string> detail;
  std::optional<std::string> url;
  std::optional<std::string> path;
  std::optional<std::string> status;
  // None is distinct from false.
  std::optional<bool> changed;
  // Held by value, which needs the complete type, so BranchPullRequest has to stay declared above.
  std::optional<BranchPullRequest> pull_request;
  std::optional<std::string> space_id;
  std::optional<std::string> conversation_id;
  std::string tool;
  // A double with 0 as its starting value; a record without a time therefore looks like one
  // stamped 0.
  double first_at = 0;
  double last_at = 0;
  bool operator==(const LibraryItem&) const = default;
};

struct LibraryView {
  std::vector<std::string> scopes;
  std::string scope;
  std::vector<LibraryItem> items;
  // Iteration order is unspecified, so sort the entries before showing them. Equality ignores that
  // order, whereas scopes and items compare position by position.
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

}  // namespace api::records

template <>
inline constexpr auto json::description<api::records::BranchPullRequest> = json::record(
    "BranchPullRequest",
    json::defaulted("number", &api::records::BranchPullRequest::number),
    json::defaulted("url", &api::records::BranchPullRequest::url),
    json::defaulted("status", &api::records::BranchPullRequest::status),
    json::defaulted("spaceId", &api::records::BranchPullRequest::space_id));

template <>
inline constexpr auto json::description<api::records::LibraryItem> = json::record(
    "LibraryItem",
    json::defaulted("kind", &api::records::LibraryItem::kind),
    json::defaulted("key", &api::records::LibraryItem::key),
    json::defaulted("title", &api::records::LibraryItem::title),
    json::defaulted("detail", &api::records::LibraryItem::detail),
    json::defaulted("url", &api::records::LibraryItem::url),
    json::defaulted("path", &api::records::LibraryItem::path),
    json::defaulted("status", &api::records::LibraryItem::status),
    json::defaulted("changed", &api::records::LibraryItem::changed),
    json::defaulted("pullRequest", &api::records::LibraryItem::pull_request),
    json::defaulted("spaceId", &api::records::LibraryItem::space_id),
    json::defaulted("conversationId", &api::records::LibraryItem::conversation_id),
    json::defaulted("tool", &api::records::LibraryItem::tool),
    json::defaulted("firstAt", &api::records::LibraryItem::first_at),
    json::defaulted("lastAt", &api::records::LibraryItem::last_at));

template <>
inline constexpr auto json::description<api::records::LibraryView> = json::record(
    "LibraryView",
    json::defaulted("scopes", &api::records::LibraryView::scopes),
    json::defaulted("scope", &api::records::LibraryView::scope),
    json::defaulted("items", &api::records::LibraryView::items),
    json::defaulted("places", &api::records::LibraryView::places));

// Here path and name are marked required, unlike the other descriptions in this header, which mark
// every key defaulted.
template <>
inline constexpr auto json::description<api::records::ConversationPage> = json::record(
    "ConversationPage",
    json::required("path", &api::records::ConversationPage::path),
    json::required("name", &api::records::ConversationPage::name),
    json::defaulted("lastAt", &api::records::ConversationPage::last_at),
    json::defaulted("mtimeMs", &api::records::ConversationPage::mtime_ms));
