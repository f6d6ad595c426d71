/*
 * Models a workspace's release pipeline as two parallel lists, items and batches, and pairs the
 * records with JSON keys. An item carries its issue, its stage and possibly a pull request; it
 * names a batch by id string instead of holding it, so a reader has to look that id up among the
 * batches. Stage is an enum, whereas the batch and pull request states stay as the host's words.
 * The batch helpers work from such a word: "awaiting_test" gives the label "Awaiting your test"
 * and a place in the "In batch" column.
 */
#pragma once

// How a workspace's issues travel from work to release: items by stage and integration batches.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/records/pulls.hpp"

#include "api/records/enums_common.hpp"
#include "json/describe.hpp"

namespace api::records {

// The id and the identifier are separate strings, so a lookup must use the same one on both sides.
struct PipelineIssue {
  std::string id;
  std::string identifier;
  std::string title;
  bool operator==(const PipelineIssue&) const = default;
};

struct PipelinePullRequest {
  std::uint32_t number = 0;
  std::string url;
  // The host's own word; the client compares none of them.
  std::string state;
  bool is_draft = false;
  // Unset is the case that checks_text() words as "no checks".
  std::optional<ChecksState> checks;

  // "checks ok", "checks failing", "checks running" or "no checks".
  std::string_view checks_text() const;
  bool operator==(const PipelinePullRequest&) const = default;
};

struct PipelineItem {
  PipelineIssue issue;
  // A default-constructed item starts at Unknown rather than at a real stage, though the key
  // itself is marked required.
  PipelineStage stage = PipelineStage::Unknown;
  std::optional<std::string> waiting;
  std::optional<std::string> branch;
  // An item can exist without a pull request, so test this before reading the number or the
  // checks.
  std::optional<PipelinePullRequest> pull_request;
  std::optional<std::string> conversation_id;
  // Unset for an item in no batch. Nothing here guarantees that a given id is found in
  // PipelineView::batches, so handle a failed lookup.
  std::optional<std::string> batch_id;
  bool operator==(const PipelineItem&) const = default;
};

struct IntegrationBatch {
  std::string id;
  std::string space_id;
  std::string version;
  std::string branch;
  // The numbers of the collected requests. They compare in order, so {4, 7} and {7, 4} make
  // unequal batches.
  std::vector<std::uint32_t> pr_numbers;
  std::optional<std::string> agent_conversation_id;
  // A single number, separate from the pr_numbers list, and unset when the batch has no request of
  // its own.
  std::optional<std::uint32_t> batch_pr;
  // A plain word ("integrating", "awaiting_test", ...), kept as the host sent it.
  std::string state;

  // The label of the batch's state: "Integrating", "Awaiting your test", ..., "Unknown".
  std::string_view state_label() const;
  // Batches that are integrating, awaiting a test or merging are listed in the "In batch" column.
  bool in_batch_column() const;
  bool operator==(const IntegrationBatch&) const = default;
};

// Owns both lists by value. The links between them are strings, so reordering or copying either
// list breaks none of them.
struct PipelineView {
  std::vector<PipelineItem> items;
  std::vector<IntegrationBatch> batches;
  bool operator==(const PipelineView&) const = default;
};

}  // namespace api::records

template <>
inline constexpr auto json::description<api::records::PipelineIssue> = json::record(
    "PipelineIssue",
    json::required("id", &api::records::PipelineIssue::id),
    json::required("identifier", &api::records::PipelineIssue::identifier),
    json::required("title", &api::records::PipelineIssue::title));

// Here number, url and state are marked required, while isDraft and checks are defaulted to a
// non-draft request with no check state.
template <>
inline constexpr auto json::description<api::records::PipelinePullRequest> = json::record(
    "PipelinePullRequest",
    json::required("number", &api::records::PipelinePullRequest::number),
    json::required("url", &api::records::PipelinePullRequest::url),
    json::required("state", &api::records::PipelinePullRequest::state),
    json::defaulted("isDraft", &api::records::PipelinePullRequest::is_draft),
    json::defaulted("checks", &api::records::PipelinePullRequest::checks));

template <>
inline constexpr auto json::description<api::records::PipelineItem> = json::record(
    "PipelineItem",
    json::required("issue", &api::records::PipelineItem::issue),
    json::required("stage", &api::records::PipelineItem::stage),
    json::defaulted("waiting", &api::records::PipelineItem::waiting),
    json::defaulted("branch", &api::records::PipelineItem::branch),
    json::defaulted("pullRequest", &api::records::PipelineItem::pull_request),
    json::defaulted("conversationId", &api::records::PipelineItem::conversation_id),
    json::defaulted("batchId", &api::records::PipelineItem::batch_id));

// The keys spaceId and prNumbers are defaulted although their members are not optional: an empty
// space id or an empty list can mean that nothing was sent.
template <>
inline constexpr auto json::description<api::records::IntegrationBatch> = json::record(
    "IntegrationBatch",
    json::required("id", &api::records::IntegrationBatch::id),
    json::defaulted("spaceId", &api::records::IntegrationBatch::space_id),
    json::required("version", &api::records::IntegrationBatch::version),
    json::required("branch", &api::records::IntegrationBatch::branch),
    json::defaulted("prNumbers", &api::records::IntegrationBatch::pr_numbers),
    json::defaulted("agentConversationId", &api::records::IntegrationBatch::agent_conversation_id),
    json::defaulted("batchPr", &api::records::IntegrationBatch::batch_pr),
    json::required("state", &api::records::IntegrationBatch::state));

template <>
inline constexpr auto json::description<api::records::PipelineView> = json::record(
    "PipelineView",
    json::defaulted("items", &api::records::PipelineView::items),
    json::defaulted("batches", &api::records::PipelineView::batches));
