#pragma once

// The host's summary of one agent conversation, with the small records it holds.

#include <cstdint>
#include <optional>
#include <string>
#include <span>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "records/enums_common.hpp"
#include "records/spaces.hpp"
#include "records/tabs.hpp"
#include "json/json.hpp"

namespace views::sidebar {
class Sidebar;
}  // namespace views::sidebar

namespace records {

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

}  // namespace records

namespace state::agent_status {
struct AgentStatusLabel;
}

namespace records {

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
  std::vector<std::string> paragraphs;  // "summaryParagraphs"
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
  // The rarely set parts below are held on the heap: a long host lists tens of thousands of
  // conversations.
  json::OptionalBox<ConversationTab> tab;
  std::int64_t last_activity_at = 0;
  bool seen = false;
  std::optional<ConversationEnded> ended;
  std::optional<std::int64_t> lost_at;
  std::optional<std::int64_t> finished_at;
  bool archived = false;
  json::OptionalBox<AgentWaiting> waiting;
  json::OptionalBox<PendingRequest> pending_request;
  bool operator==(const ConversationSummary&) const = default;
  // A copy of its own: every text, list, optional part, time and flag.
  ConversationSummary clone_record_twin() const { return *this; }
  // Copies of the conversations of one space (its id compared byte for byte), in list order.
  static std::vector<ConversationSummary> collect_for_space(const std::vector<ConversationSummary>& conversations,
                                                            std::string_view space_id);
  // Copies of the conversations whose space is one of `space_ids`, in order.
  static std::vector<ConversationSummary> select_in_scope(std::span<const ConversationSummary> conversations,
                                                          const std::unordered_set<std::string>& space_ids);
  // How many files the conversations in those spaces have written, all together.
  static std::uint64_t count_written_paths(std::span<const ConversationSummary> conversations,
                                           const std::unordered_set<std::string>& space_ids);
  // Copies of the conversations in scope whose terminal is open, in order.
  static std::vector<ConversationSummary> select_open_terminals(std::span<const ConversationSummary> conversations,
                                                                const std::unordered_set<std::string>& space_ids);
  // The conversations the studio lists: chat ones, not archived, in a space the sidebar lists
  // (`Sidebar::visit_spaces`), in list order. Defined with the sidebar
  // (views/sidebar/detail/studio.cpp).
  static std::vector<ConversationSummary> select_listed_chats(const std::vector<ConversationSummary>& conversations,
                                                              const views::sidebar::Sidebar& sidebar);
  // Copies of the conversations whose label the fuzzy matcher finds the query in (its score is not
  // used), in order; every conversation for an empty query. Defined with the conversation history
  // (views/model/conversation_history), beside the matcher it uses.
  static std::vector<ConversationSummary> select_by_label_query(std::span<const ConversationSummary> conversations,
                                                                std::string_view query);
  // The ids of the tab's conversations that finished since last asked (idle, not waiting on
  // anything but other work, every step done, not seen yet), marked seen as they are given.
  // Defined with the attention entries (views/model/attention).
  static std::vector<std::string> take_newly_finished_ids(std::vector<ConversationSummary>& conversations,
                                                          const std::vector<std::string>& pane_conversation_ids);
  // Copies (`clone_record_twin`) of the conversations whose id is one of `ids`, in their order;
  // an id listed twice still gives the conversation once.
  static std::vector<ConversationSummary> collect_by_ids(std::span<const ConversationSummary> conversations,
                                                         std::span<const std::string> ids);
  // The conversations of `first` in scope, then those of `second` in scope whose id no
  // conversation of `first` has: a conversation in both lists comes once, as `first` has it.
  static std::vector<ConversationSummary> merge_in_scope(std::span<const ConversationSummary> first,
                                                         std::span<const ConversationSummary> second,
                                                         const std::unordered_set<std::string>& space_ids);
  // The same merge appending pointers to the records where they are, for a caller that keeps the
  // lists: a long host lists tens of thousands of conversations.
  static void merge_in_scope(std::span<const ConversationSummary> first, std::span<const ConversationSummary> second,
                             const std::unordered_set<std::string>& space_ids,
                             std::vector<const ConversationSummary*>& out);
  // The seat's text before its first ":", the agent tool's id; the whole seat without one.
  static std::string_view take_seat_prefix(const ConversationSummary& conversation) {
    return std::string_view(conversation.seat).substr(0, conversation.seat.find(':'));
  }
  // The status tooltip's words for the conversation now: named after its seat (the caller's tool
  // only when there is no seat), its phrase from what the host last said of it. Worded with the
  // other status texts (views/model/agent_status).
  static state::agent_status::AgentStatusLabel describe_status(const ConversationSummary& conversation,
                                                               std::optional<std::string_view> tool);
  // The same at `now_ms`, for a caller that tells many agents at one time.
  static state::agent_status::AgentStatusLabel describe_status(const ConversationSummary& conversation,
                                                               std::optional<std::string_view> tool,
                                                               std::int64_t now_ms);
  // By tab number, then pane number; a conversation without a tab after every one with a tab.
  // Defined with the sidebar's orders (views/sidebar).
  static bool is_before_by_tab(const ConversationSummary& a, const ConversationSummary& b);
  // The conversation active last comes first.
  static bool is_more_recently_active(const ConversationSummary& a, const ConversationSummary& b) {
    return a.last_activity_at > b.last_activity_at;
  }
  // Larger last activity first; equal times keep their order.
  static void sort_by_last_activity(std::vector<ConversationSummary>& conversations);
  // The same order over references, sorted in place.
  static void sort_refs_by_last_activity(std::vector<const ConversationSummary*>& refs);
  // Conversations in the order of the tabs and panes they live in, those without a tab last in
  // the order they came; sorted in place, stable.
  static void sort_refs_by_tab_position(std::vector<const ConversationSummary*>& refs);
  // The label of a conversation, possibly empty: its tab's by the tab's label source, else its
  // title.
  static std::string format_label(const ConversationSummary& conversation);
  // The summary as paragraphs: "summaryParagraphs" when not empty, else "summary" as one
  // paragraph (an empty text too), else none.
  static std::vector<std::string> summary_paragraphs(const ConversationSummary& conversation);
  // The label, or "New conversation" when it is empty.
  static std::string display_label(const ConversationSummary& conversation);
  // The command line that resumes a conversation in a terminal: "{tool} --resume {session}" in
  // the plain form, else through "seats run" with the whole seat.
  static std::string resume_command(const ConversationSummary& conversation, bool plain);
  // Made, copied, moved and destroyed out of line (records/record_members.cpp): the host's lists
  // hold many, and every unit copying one would compile its member-by-member copy again. As the
  // constructor is out of line, `T{}` no longer zeroes a member: every member keeps an initialiser.
  ConversationSummary();
  ConversationSummary(const ConversationSummary&);
  ConversationSummary(ConversationSummary&&) noexcept;
  ConversationSummary& operator=(const ConversationSummary&);
  ConversationSummary& operator=(ConversationSummary&&) noexcept;
  ~ConversationSummary();
};

}  // namespace records

template <>
inline constexpr auto json::description<records::ConversationStep> = json::record(
    "ConversationStep",
    json::defaulted("text", &records::ConversationStep::text),
    json::required("done", &records::ConversationStep::done),
    json::defaulted("current", &records::ConversationStep::current));
JSON_COMPILED_ONCE(records::ConversationStep);

template <>
inline constexpr auto json::description<records::ConversationEnded> = json::record(
    "ConversationEnded",
    json::required("at", &records::ConversationEnded::at),
    json::defaulted("exitCode", &records::ConversationEnded::exit_code));
JSON_COMPILED_ONCE(records::ConversationEnded);

template <>
inline constexpr auto json::description<records::ConversationTab> = json::record(
    "ConversationTab",
    json::required("id", &records::ConversationTab::id),
    json::required("number", &records::ConversationTab::number),
    json::required("label", &records::ConversationTab::label),
    json::required("labelSource", &records::ConversationTab::label_source),
    json::required("pane", &records::ConversationTab::pane));
JSON_COMPILED_ONCE(records::ConversationTab);

template <>
inline constexpr auto json::description<records::PendingRequest> = json::record(
    "PendingRequest",
    json::required("id", &records::PendingRequest::id),
    json::required("kind", &records::PendingRequest::kind),
    json::required("summary", &records::PendingRequest::summary));
JSON_COMPILED_ONCE(records::PendingRequest);

template <>
inline constexpr auto json::description<records::ConversationSummary> = json::record(
    "ConversationSummary",
    json::required("id", &records::ConversationSummary::id),
    json::required("seat", &records::ConversationSummary::seat),
    json::required("agentSessionId", &records::ConversationSummary::agent_session_id),
    json::defaulted("mode", &records::ConversationSummary::mode),
    json::defaulted("permissionMode", &records::ConversationSummary::permission_mode),
    json::required("spaceId", &records::ConversationSummary::space_id),
    json::required("title", &records::ConversationSummary::title),
    json::defaulted("summary", &records::ConversationSummary::summary),
    json::defaulted("summaryParagraphs", &records::ConversationSummary::paragraphs),
    json::required("activity", &records::ConversationSummary::activity),
    json::defaulted("attention", &records::ConversationSummary::attention),
    json::required("steps", &records::ConversationSummary::steps),
    json::optional("lastAction", &records::ConversationSummary::last_action),
    json::defaulted("lastCommand", &records::ConversationSummary::last_command),
    json::defaulted("writtenPaths", &records::ConversationSummary::written_paths),
    json::defaulted("writing", &records::ConversationSummary::writing),
    json::defaulted("contextPercent", &records::ConversationSummary::context_percent),
    json::defaulted("pullRequests", &records::ConversationSummary::pull_requests),
    json::required("terminalOpen", &records::ConversationSummary::terminal_open),
    json::defaulted("tab", &records::ConversationSummary::tab),
    json::required("lastActivityAt", &records::ConversationSummary::last_activity_at),
    json::defaulted("seen", &records::ConversationSummary::seen),
    json::defaulted("ended", &records::ConversationSummary::ended),
    json::defaulted("lostAt", &records::ConversationSummary::lost_at),
    json::defaulted("finishedAt", &records::ConversationSummary::finished_at),
    json::defaulted("archived", &records::ConversationSummary::archived),
    json::defaulted("waiting", &records::ConversationSummary::waiting),
    json::defaulted("pendingRequest", &records::ConversationSummary::pending_request));
JSON_COMPILED_ONCE(records::ConversationSummary);
