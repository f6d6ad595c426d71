/*
 * Holds what a client needs to list conversations without loading their transcripts: identity,
 * progress, attention, the tab that shows them and how they ended. ConversationSummary is the root
 * and holds the smaller records by value or as optionals, beside types from the included space and
 * tab headers. The json::description specialisations at the end pair each member with its JSON
 * key. Display code takes the summary text through the summary_paragraphs function, which chooses
 * between two members.
 */
#pragma once

// The host's summary of one agent conversation, with the small records it holds.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/records/enums_common.hpp"
#include "api/records/spaces.hpp"
#include "api/records/tabs.hpp"
#include "json/json.hpp"

namespace api::records {

struct ConversationStep {
  std::string text;
  bool done = false;
  // Independent of done, and nothing here limits a list to one current step.
  bool current = false;
  bool operator==(const ConversationStep&) const = default;
};

struct ConversationEnded {
  std::int64_t at = 0;
  // None means no exit code was given, which differs from an exit code of 0.
  std::optional<std::int64_t> exit_code;
  bool operator==(const ConversationEnded&) const = default;
};

// The tab and pane that show a conversation.
struct ConversationTab {
  std::string id;
  std::uint32_t number = 0;
  std::string label;
  LabelSource label_source = LabelSource::Number;
  // The pane's number within the record, separate from number, which belongs to the tab.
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
  // The default also applies to JSON without "mode", which therefore reads as a terminal
  // conversation.
  ConversationMode mode = ConversationMode::Terminal;
  std::optional<std::string> permission_mode;
  std::string space_id;
  std::string title;
  std::optional<std::string> summary;
  // May be empty while summary holds text, so display code calls the free function of the same
  // name instead of reading this directly. With paragraphs {"a","b"} and summary "c" it gives
  // {"a","b"}; with no paragraphs and summary "c" it gives {"c"}.
  std::vector<std::string> summary_paragraphs;
  AgentActivity activity = AgentActivity::Idle;
  // Empty when nothing calls for attention; waiting and pending_request are separate optionals, so
  // test the one you need.
  std::optional<AttentionKind> attention;
  std::vector<ConversationStep> steps;
  std::optional<std::string> last_action;
  std::optional<std::string> last_command;
  std::vector<std::string> written_paths;
  std::vector<std::string> writing;
  // None means unknown and should not be drawn as 0 percent.
  std::optional<double> context_percent;
  std::vector<OpenedPullRequest> pull_requests;
  bool terminal_open = false;
  // Empty when the conversation has no tab, so check it before reading the tab's id or pane.
  std::optional<ConversationTab> tab;
  std::int64_t last_activity_at = 0;
  bool seen = false;
  // This, lost_at and finished_at are three separate optionals. The type does not stop several
  // from being set together, so code that shows one state must choose an order among them.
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

// These specialisations name json::description in full and stand after api::records is closed,
// because a template can be specialised only in its own namespace or one that encloses it.
template <>
inline constexpr auto json::description<api::records::ConversationStep> = json::record(
    "ConversationStep",
    json::defaulted("text", &api::records::ConversationStep::text),
    json::required("done", &api::records::ConversationStep::done),
    json::defaulted("current", &api::records::ConversationStep::current));

// An "ended" object must carry "at", while "exitCode" may be missing.
template <>
inline constexpr auto json::description<api::records::ConversationEnded> = json::record(
    "ConversationEnded",
    json::required("at", &api::records::ConversationEnded::at),
    json::defaulted("exitCode", &api::records::ConversationEnded::exit_code));

template <>
inline constexpr auto json::description<api::records::ConversationTab> = json::record(
    "ConversationTab",
    json::required("id", &api::records::ConversationTab::id),
    json::required("number", &api::records::ConversationTab::number),
    json::required("label", &api::records::ConversationTab::label),
    json::required("labelSource", &api::records::ConversationTab::label_source),
    json::required("pane", &api::records::ConversationTab::pane));

template <>
inline constexpr auto json::description<api::records::PendingRequest> = json::record(
    "PendingRequest",
    json::required("id", &api::records::PendingRequest::id),
    json::required("kind", &api::records::PendingRequest::kind),
    json::required("summary", &api::records::PendingRequest::summary));

// Keys marked required must be in every element of the list, so moving a key from defaulted to
// required would make answers without it fail to read. A missing defaulted key leaves the member's
// initial value: no "archived" gives false, no "writtenPaths" an empty list. "lastAction" is the
// one key here declared with json::optional, while the other std::optional members use
// json::defaulted; keep that difference when editing the list.
template <>
inline constexpr auto json::description<api::records::ConversationSummary> = json::record(
    "ConversationSummary",
    json::required("id", &api::records::ConversationSummary::id),
    json::required("seat", &api::records::ConversationSummary::seat),
    json::required("agentSessionId", &api::records::ConversationSummary::agent_session_id),
    json::defaulted("mode", &api::records::ConversationSummary::mode),
    json::defaulted("permissionMode", &api::records::ConversationSummary::permission_mode),
    json::required("spaceId", &api::records::ConversationSummary::space_id),
    json::required("title", &api::records::ConversationSummary::title),
    json::defaulted("summary", &api::records::ConversationSummary::summary),
    json::defaulted("summaryParagraphs", &api::records::ConversationSummary::summary_paragraphs),
    json::required("activity", &api::records::ConversationSummary::activity),
    json::defaulted("attention", &api::records::ConversationSummary::attention),
    json::required("steps", &api::records::ConversationSummary::steps),
    json::optional("lastAction", &api::records::ConversationSummary::last_action),
    json::defaulted("lastCommand", &api::records::ConversationSummary::last_command),
    json::defaulted("writtenPaths", &api::records::ConversationSummary::written_paths),
    json::defaulted("writing", &api::records::ConversationSummary::writing),
    json::defaulted("contextPercent", &api::records::ConversationSummary::context_percent),
    json::defaulted("pullRequests", &api::records::ConversationSummary::pull_requests),
    json::required("terminalOpen", &api::records::ConversationSummary::terminal_open),
    json::defaulted("tab", &api::records::ConversationSummary::tab),
    json::required("lastActivityAt", &api::records::ConversationSummary::last_activity_at),
    json::defaulted("seen", &api::records::ConversationSummary::seen),
    json::defaulted("ended", &api::records::ConversationSummary::ended),
    json::defaulted("lostAt", &api::records::ConversationSummary::lost_at),
    json::defaulted("finishedAt", &api::records::ConversationSummary::finished_at),
    json::defaulted("archived", &api::records::ConversationSummary::archived),
    json::defaulted("waiting", &api::records::ConversationSummary::waiting),
    json::defaulted("pendingRequest", &api::records::ConversationSummary::pending_request));
