#pragma once

// How a workspace's issues travel from work to release: items by stage and integration batches.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/pulls.hpp"

#include "records/enums_common.hpp"
#include "json/describe.hpp"

namespace records {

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
  std::optional<ChecksState> checks;

  // "checks ok", "checks failing", "checks running" or "no checks".
  std::string_view checks_text() const;
  bool operator==(const PipelinePullRequest&) const = default;
};

struct PipelineItem {
  PipelineIssue issue;
  PipelineStage stage = PipelineStage::Other;
  std::optional<std::string> waiting;
  std::optional<std::string> branch;
  std::optional<PipelinePullRequest> pull_request;
  std::optional<std::string> conversation_id;
  std::optional<std::string> batch_id;
  bool operator==(const PipelineItem&) const = default;
  // One flag per item that carries a request, in item order: whether the request lives on
  // GitLab. Defined with the forge rules of the views (views/model/pulls), which tell the forges
  // apart.
  static std::vector<bool> collect_gitlab_flags(std::span<const PipelineItem> items);
};

struct IntegrationBatch {
  std::string id;
  std::string space_id;
  std::string version;
  std::string branch;
  std::vector<std::uint32_t> pr_numbers;
  std::optional<std::string> agent_conversation_id;
  std::optional<std::uint32_t> batch_pr;
  // A plain word ("integrating", "awaiting_test", ...), kept as the host sent it.
  std::string state;

  // The label of the batch's state: "Integrating", "Awaiting your test", ..., "Unknown".
  std::string_view state_label() const;
  // Batches that are integrating, awaiting a test or merging are listed in the "In batch" column.
  bool in_batch_column() const;
  bool operator==(const IntegrationBatch&) const = default;
};

struct PipelineView {
  std::vector<PipelineItem> items;
  std::vector<IntegrationBatch> batches;
  bool operator==(const PipelineView&) const = default;
};

}  // namespace records

template <>
inline constexpr auto json::description<records::PipelineIssue> = json::record(
    "PipelineIssue",
    json::required("id", &records::PipelineIssue::id),
    json::required("identifier", &records::PipelineIssue::identifier),
    json::required("title", &records::PipelineIssue::title));
JSON_COMPILED_ONCE(records::PipelineIssue);

template <>
inline constexpr auto json::description<records::PipelinePullRequest> = json::record(
    "PipelinePullRequest",
    json::required("number", &records::PipelinePullRequest::number),
    json::required("url", &records::PipelinePullRequest::url),
    json::required("state", &records::PipelinePullRequest::state),
    json::defaulted("isDraft", &records::PipelinePullRequest::is_draft),
    json::defaulted("checks", &records::PipelinePullRequest::checks));
JSON_COMPILED_ONCE(records::PipelinePullRequest);

template <>
inline constexpr auto json::description<records::PipelineItem> = json::record(
    "PipelineItem",
    json::required("issue", &records::PipelineItem::issue),
    json::required("stage", &records::PipelineItem::stage),
    json::defaulted("waiting", &records::PipelineItem::waiting),
    json::defaulted("branch", &records::PipelineItem::branch),
    json::defaulted("pullRequest", &records::PipelineItem::pull_request),
    json::defaulted("conversationId", &records::PipelineItem::conversation_id),
    json::defaulted("batchId", &records::PipelineItem::batch_id));
JSON_COMPILED_ONCE(records::PipelineItem);

template <>
inline constexpr auto json::description<records::IntegrationBatch> = json::record(
    "IntegrationBatch",
    json::required("id", &records::IntegrationBatch::id),
    json::defaulted("spaceId", &records::IntegrationBatch::space_id),
    json::required("version", &records::IntegrationBatch::version),
    json::required("branch", &records::IntegrationBatch::branch),
    json::defaulted("prNumbers", &records::IntegrationBatch::pr_numbers),
    json::defaulted("agentConversationId", &records::IntegrationBatch::agent_conversation_id),
    json::defaulted("batchPr", &records::IntegrationBatch::batch_pr),
    json::required("state", &records::IntegrationBatch::state));
JSON_COMPILED_ONCE(records::IntegrationBatch);

template <>
inline constexpr auto json::description<records::PipelineView> = json::record(
    "PipelineView",
    json::defaulted("items", &records::PipelineView::items),
    json::defaulted("batches", &records::PipelineView::batches));
JSON_COMPILED_ONCE(records::PipelineView);
