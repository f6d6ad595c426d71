#pragma once

// The host's summary of one agent conversation, with the small records it holds.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/records/enums_common.hpp"
#include "api/records/spaces.hpp"
#include "api/records/tabs.hpp"

namespace api::records {

struct ConversationStep {
  std::string text;
  bool done = false;
  bool current = false;
  bool operator==(const ConversationStep&) const = default;
};

struct ConversationEnded {
  std::int64_t at = 0;
  std::optional<std::int64_t> exit_code;
  bool operator==(const ConversationEnded&) const = default;
};

// The tab and pane that show a conversation.
struct ConversationTab {
  std::string id;
  std::uint32_t number = 0;
  std::string label;
  LabelSource label_source = LabelSource::Number;
  std::uint32_t pane = 0;
  bool operator==(const ConversationTab&) const = default;
};

// A request of the agent that waits for the user.
struct PendingRequest {
  std::string id;
  std::string kind;  // the host's text
  std::string summary;
  bool operator==(const PendingRequest&) const = default;
};

// One element of GET "/api/conversations".
struct ConversationSummary {
  std::string id;
  std::string seat;  // its text before the first ":" names the agent tool
  std::string agent_session_id;
  ConversationMode mode = ConversationMode::Terminal;
  std::optional<std::string> permission_mode;
  std::string space_id;
  std::string title;
  std::optional<std::string> summary;
  std::vector<std::string> summary_paragraphs;
  AgentActivity activity = AgentActivity::Idle;
  std::optional<AttentionKind> attention;
  std::vector<ConversationStep> steps;
  std::optional<std::string> last_action;
  std::optional<std::string> last_command;
  std::vector<std::string> written_paths;
  std::vector<std::string> writing;
  std::optional<double> context_percent;
  std::vector<OpenedPullRequest> pull_requests;
  bool terminal_open = false;
  std::optional<ConversationTab> tab;
  std::int64_t last_activity_at = 0;
  bool seen = false;
  std::optional<ConversationEnded> ended;
  std::optional<std::int64_t> lost_at;
  std::optional<std::int64_t> finished_at;
  bool archived = false;
  std::optional<AgentWaiting> waiting;
  std::optional<PendingRequest> pending_request;
  bool operator==(const ConversationSummary&) const = default;
};

// A conversation's summary as paragraphs: "summaryParagraphs" when not empty, else "summary" as
// one paragraph (an empty text too), else none.
std::vector<std::string> summary_paragraphs(const ConversationSummary& conversation);

}  // namespace api::records
