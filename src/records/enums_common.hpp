/*
 * Pairs each word set, a one-byte enumeration or a small struct around one, with a
 * json::description specialisation that lists its words. The JSON reader finds the description by
 * type, so records that hold these types need no word tables of their own. Words and enumerators
 * are tied by position alone, so adding, removing or moving one means changing both places
 * together. A description with fallback_to gives unlisted words the enumerator it names; without
 * one, an unlisted word is an error. A specialisation must be visible before code first uses the
 * description of its type.
 */
#pragma once

// The small closed word sets that host records and the client's own files carry. Each value
// travels as one exact lower-case word; the order of the enumerators is the order of the words,
// which the unknown-variant message lists and which a variant index follows.

#include <cstdint>
#include <optional>
#include <string_view>

#include "json/describe.hpp"
#include "json/value.hpp"

namespace records {

// The underlying type is fixed, so a value takes one byte and a value-initialised one is the first
// enumerator, here Idle.
enum class AgentActivity : std::uint8_t { Idle, Working, Blocked };
// Custom is an ordinary member with a word of its own, not a fallback, so an unlisted sound name
// is not read as Custom.
enum class AlertSound : std::uint8_t { Chime, Pluck, Drop, Knock, Custom };
enum class AttentionKind : std::uint8_t { Permission, Question };
enum class ChatRole : std::uint8_t { User, Assistant, System };
enum class CheckLogLineKind : std::uint8_t { Plain, Group, Command, Error, Warning, Notice, Debug };
// One letter apart from ChecksState, which has other words: "passed" belongs here, "passing"
// there.
enum class CheckState : std::uint8_t { Passed, Failed, Cancelled, Running, Queued, Skipped };
enum class ChecksState : std::uint8_t { Passing, Failing, Pending };
enum class ConversationMode : std::uint8_t { Terminal, Chat };
enum class DiffLineKind : std::uint8_t { Context, Addition, Deletion };
enum class DiffSide : std::uint8_t { Old, New };
enum class DiscoveryMode : std::uint8_t { Curated, Both, All };
enum class DocumentKind : std::uint8_t { Document, Folder };
// Group and Space also occur in GraphNodeKind, at other positions: Group is 0 here and 2 there, so
// a cast between the two types gives the wrong kind.
enum class DocumentLinkKind : std::uint8_t { Group, Space };
enum class FileChangeStatus : std::uint8_t { Added, Deleted, Modified, Renamed, Copied };
enum class FilePreviewKind : std::uint8_t { Code, Markdown, Image, Binary, TooLarge, Missing };
enum class Forge : std::uint8_t { Github, Gitlab };
// Any other word is `Other`, which has no word of its own.
enum class GraphEdgeKind : std::uint8_t { Link, Wiki, Contains, Other };
// Unknown is also the kind a WorkspaceGraphNode starts with, so a node built without a kind looks
// the same as one whose word was not recognised.
enum class GraphNodeKind : std::uint8_t { Document, Folder, Group, Space, Issue, Unknown };
enum class IconFill : std::uint8_t { Icon, Background };
// Any word but the first three is `Default`.
enum class IconSource : std::uint8_t { Custom, Detected, Inherited, Default };
// One byte named like an enumeration (`IssuePriority::High`), with its writer beside the values.
struct IssuePriority {
  // An unscoped enumeration inside the struct allows the spelling IssuePriority::High while
  // keeping names such as None out of the namespace.
  enum Value : std::uint8_t { None, Urgent, High, Medium, Low };
  // Left implicit so that a plain enumerator can be assigned, passed or returned where an
  // IssuePriority is expected. A default-built priority is None.
  constexpr IssuePriority(Value v = None) noexcept : value(v) {}
  // A priority by its place in declaration order.
  constexpr explicit IssuePriority(std::uint8_t index) noexcept : value(static_cast<Value>(index)) {}
  // Lets a priority be used in a switch and compared with == without operators of its own; both
  // sides become Value. The conversion also goes on to integers, so a priority can serve as an
  // array index, with High giving 2.
  constexpr operator Value() const noexcept { return value; }
  // The JSON string of the priority's word ("none", "urgent", "high", "medium", "low").
  json::Value to_json_value() const;
  // The whole state of the struct. The index constructor casts without a range check, so its
  // argument has to be 0 to 4; a larger number is stored as it is and matches no enumerator.
  Value value;
};
// One byte named like an enumeration (`IssueStatus::Done`), with the lookup of a status by its
// word and its writer beside the values.
struct IssueStatus {
  // The declaration order is also the order in which parse_word tries the statuses, and the order
  // of the words in the description below.
  enum Value : std::uint8_t { Backlog, Todo, InProgress, InReview, Done, Canceled };
  // A default-built status is Backlog, so code that must tell "no status" from Backlog needs an
  // optional, as parse_word returns.
  constexpr IssueStatus(Value v = Backlog) noexcept : value(v) {}
  // Comparisons and switches work on the enumerator through this conversion. Relational operators
  // compare positions, so Done is less than Canceled.
  constexpr operator Value() const noexcept { return value; }
  // The status whose JSON word is exactly `word`, trying the statuses in declaration order;
  // nothing for any other text (case and white space matter).
  static std::optional<IssueStatus> parse_word(std::string_view word);
  // The JSON string of the status's word ("backlog", …, "in_progress", "in_review", "canceled").
  json::Value to_json_value() const;
  // Holds one of the six enumerators when built from one; unlike IssuePriority, there is no
  // constructor from a number.
  Value value;
};
enum class LabelSource : std::uint8_t { Name, Agent, Number };
enum class NotifyWhen : std::uint8_t { Always, Unfocused, NotOnScreen };
// Same enumerators and words as ChecksState but a separate type, so a value of one does not
// convert to the other without a cast.
enum class PipelineChecksState : std::uint8_t { Passing, Failing, Pending };
// Other has no word and stands for stages the list does not name; it has to stay behind the five
// named stages.
enum class PipelineStage : std::uint8_t { Working, Ready, Batch, Main, Released, Other };
enum class PullRequestStatus : std::uint8_t { Open, Draft, Merged, Closed };
// Shares its first two words with ReviewVerdict; only the third differs, "review-required" here
// and "commented" there, so the two are easy to mix up.
enum class ReviewDecision : std::uint8_t { Approved, ChangesRequested, ReviewRequired };
enum class ReviewVerdict : std::uint8_t { Approved, ChangesRequested, Commented };
// Unknown has to stay last: the seven words of the description pair with Busy to Offline by
// position, and a new state goes before Unknown in both lists.
enum class RunnerState : std::uint8_t {
  Busy,
  Idle,
  Connecting,
  AwaitingToken,
  Stopped,
  Failed,
  Offline,
  Unknown
};
enum class SpaceKind : std::uint8_t { Brain, Folder, Worktree };
enum class SplitDirection : std::uint8_t { Right, Down };
// Agent and Number are 0 and 1 here but 1 and 2 in LabelSource, so the two types cannot be
// exchanged by number even though the words agree.
enum class TabNaming : std::uint8_t { Agent, Number, Both };
// Any word but the first two is `Other`.
enum class WaitingKind : std::uint8_t { Queued, Background, Other };
enum class WritingBilling : std::uint8_t { Api, Subscription, Local };
// One byte named like an enumeration (`WritingProvider::Openai`), with its writer beside the values.
struct WritingProvider {
  // Unscoped inside the struct for the same reason as in IssuePriority: the enumerators are
  // reached through the struct's name and do not spill into the namespace.
  enum Value : std::uint8_t { Agent, Anthropic, Openai, Ollama };
  // A default-built provider is Agent, the first in the list.
  constexpr WritingProvider(Value v = Agent) noexcept : value(v) {}
  // Gives switch and == on providers, as in the two structs above.
  constexpr operator Value() const noexcept { return value; }
  // The JSON string of the provider's name ("agent", "anthropic", "openai", "ollama"): what the
  // writing settings send when the user picks a provider.
  json::Value to_json_value() const;
  // Public, so it can be assigned directly; assigning an enumerator to the struct itself has the
  // same effect.
  Value value;
};

}  // namespace records

namespace json {

// `inline` allows this header to be included in many source files while the program keeps one
// definition of each description.
template <>
inline constexpr auto description<records::AgentActivity> =
    enumeration<records::AgentActivity>("idle", "working", "blocked");
JSON_COMPILED_ONCE(records::AgentActivity);
template <>
inline constexpr auto description<records::AlertSound> =
    enumeration<records::AlertSound>("chime", "pluck", "drop", "knock", "custom");
JSON_COMPILED_ONCE(records::AlertSound);
template <>
inline constexpr auto description<records::AttentionKind> =
    enumeration<records::AttentionKind>("permission", "question");
JSON_COMPILED_ONCE(records::AttentionKind);
template <>
inline constexpr auto description<records::ChatRole> = enumeration<records::ChatRole>("user",
                                                                                                "assistant",
                                                                                                "system");
JSON_COMPILED_ONCE(records::ChatRole);
template <>
inline constexpr auto description<records::CheckLogLineKind> =
    enumeration<records::CheckLogLineKind>("plain", "group", "command", "error", "warning", "notice",
                                                "debug");
JSON_COMPILED_ONCE(records::CheckLogLineKind);
// Spelled "cancelled" with two l's, while the issue status is "canceled" with one; neither type
// reads the other's spelling.
template <>
inline constexpr auto description<records::CheckState> =
    enumeration<records::CheckState>("passed", "failed", "cancelled", "running", "queued", "skipped");
JSON_COMPILED_ONCE(records::CheckState);
template <>
inline constexpr auto description<records::ChecksState> =
    enumeration<records::ChecksState>("passing", "failing", "pending");
JSON_COMPILED_ONCE(records::ChecksState);
template <>
inline constexpr auto description<records::ConversationMode> =
    enumeration<records::ConversationMode>("terminal", "chat");
JSON_COMPILED_ONCE(records::ConversationMode);
template <>
inline constexpr auto description<records::DiffLineKind> =
    enumeration<records::DiffLineKind>("context", "addition", "deletion");
JSON_COMPILED_ONCE(records::DiffLineKind);
template <>
inline constexpr auto description<records::DiffSide> = enumeration<records::DiffSide>("old", "new");
JSON_COMPILED_ONCE(records::DiffSide);
template <>
inline constexpr auto description<records::DiscoveryMode> =
    enumeration<records::DiscoveryMode>("curated", "both", "all");
JSON_COMPILED_ONCE(records::DiscoveryMode);
template <>
inline constexpr auto description<records::DocumentKind> =
    enumeration<records::DocumentKind>("document", "folder");
JSON_COMPILED_ONCE(records::DocumentKind);
template <>
inline constexpr auto description<records::DocumentLinkKind> =
    enumeration<records::DocumentLinkKind>("group", "space");
JSON_COMPILED_ONCE(records::DocumentLinkKind);
template <>
inline constexpr auto description<records::FileChangeStatus> =
    enumeration<records::FileChangeStatus>("added", "deleted", "modified", "renamed", "copied");
JSON_COMPILED_ONCE(records::FileChangeStatus);
// The separator is part of the word: "too-large" has a hyphen, whereas the words in NotifyWhen and
// IssueStatus use underscores.
template <>
inline constexpr auto description<records::FilePreviewKind> =
    enumeration<records::FilePreviewKind>("code", "markdown", "image", "binary", "too-large", "missing");
JSON_COMPILED_ONCE(records::FilePreviewKind);
template <>
inline constexpr auto description<records::Forge> = enumeration<records::Forge>("github", "gitlab");
JSON_COMPILED_ONCE(records::Forge);
// Three words for four enumerators: "link", "wiki" and "contains" pair with positions 0 to 2.
// Other has to stay last, or a word would pair with it and shift the rest.
template <>
inline constexpr auto description<records::GraphEdgeKind> =
    enumeration<records::GraphEdgeKind>("link", "wiki", "contains")
        .fallback_to(records::GraphEdgeKind::Other);
JSON_COMPILED_ONCE(records::GraphEdgeKind);
// The five words cover Document to Issue. An unlisted word such as "label" still yields a node,
// with kind Unknown, instead of failing the whole graph.
template <>
inline constexpr auto description<records::GraphNodeKind> =
    enumeration<records::GraphNodeKind>("document", "folder", "group", "space", "issue")
        .fallback_to(records::GraphNodeKind::Unknown);
JSON_COMPILED_ONCE(records::GraphNodeKind);
template <>
inline constexpr auto description<records::IconFill> = enumeration<records::IconFill>("icon",
                                                                                                "background");
JSON_COMPILED_ONCE(records::IconFill);
// Unlike the graph kinds, the fallback has a word here, so "default" and an unlisted word both
// read as Default and cannot be told apart afterwards.
template <>
inline constexpr auto description<records::IconSource> =
    enumeration<records::IconSource>("custom", "detected", "inherited", "default")
        .fallback_to(records::IconSource::Default);
JSON_COMPILED_ONCE(records::IconSource);
// The words follow IssuePriority::Value, so "high" is at position 2, the same number the index
// constructor takes for High.
template <>
inline constexpr auto description<records::IssuePriority> =
    enumeration<records::IssuePriority>("none", "urgent", "high", "medium", "low");
JSON_COMPILED_ONCE(records::IssuePriority);
// Must agree with the order of IssueStatus::Value: "in_review" is the fourth word and InReview has
// the value 3.
template <>
inline constexpr auto description<records::IssueStatus> =
    enumeration<records::IssueStatus>("backlog", "todo", "in_progress", "in_review", "done", "canceled");
JSON_COMPILED_ONCE(records::IssueStatus);
template <>
inline constexpr auto description<records::LabelSource> =
    enumeration<records::LabelSource>("name", "agent", "number");
JSON_COMPILED_ONCE(records::LabelSource);
// Underscores belong to the word, so "not-on-screen" is not accepted for NotOnScreen.
template <>
inline constexpr auto description<records::NotifyWhen> =
    enumeration<records::NotifyWhen>("always", "unfocused", "not_on_screen");
JSON_COMPILED_ONCE(records::NotifyWhen);
template <>
inline constexpr auto description<records::PipelineChecksState> =
    enumeration<records::PipelineChecksState>("passing", "failing", "pending");
JSON_COMPILED_ONCE(records::PipelineChecksState);
// "released" is the last listed word, at position 4; a word beyond the five gives Other, so a new
// stage on the host does not make the record unreadable.
template <>
inline constexpr auto description<records::PipelineStage> =
    enumeration<records::PipelineStage>("working", "ready", "batch", "main", "released")
        .fallback_to(records::PipelineStage::Other);
JSON_COMPILED_ONCE(records::PipelineStage);
template <>
inline constexpr auto description<records::PullRequestStatus> =
    enumeration<records::PullRequestStatus>("open", "draft", "merged", "closed");
JSON_COMPILED_ONCE(records::PullRequestStatus);
template <>
inline constexpr auto description<records::ReviewDecision> =
    enumeration<records::ReviewDecision>("approved", "changes-requested", "review-required");
JSON_COMPILED_ONCE(records::ReviewDecision);
template <>
inline constexpr auto description<records::ReviewVerdict> =
    enumeration<records::ReviewVerdict>("approved", "changes-requested", "commented");
JSON_COMPILED_ONCE(records::ReviewVerdict);
// Seven words for eight enumerators; "awaiting-token" pairs with position 3, AwaitingToken. A
// state the client does not know becomes Unknown and the rest of the record is still read.
template <>
inline constexpr auto description<records::RunnerState> =
    enumeration<records::RunnerState>("busy", "idle", "connecting", "awaiting-token", "stopped",
                                           "failed", "offline")
        .fallback_to(records::RunnerState::Unknown);
JSON_COMPILED_ONCE(records::RunnerState);
template <>
inline constexpr auto description<records::SpaceKind> = enumeration<records::SpaceKind>("brain",
                                                                                                  "folder",
                                                                                                  "worktree");
JSON_COMPILED_ONCE(records::SpaceKind);
template <>
inline constexpr auto description<records::SplitDirection> =
    enumeration<records::SplitDirection>("right", "down");
JSON_COMPILED_ONCE(records::SplitDirection);
template <>
inline constexpr auto description<records::TabNaming> = enumeration<records::TabNaming>("agent",
                                                                                                  "number",
                                                                                                  "both");
JSON_COMPILED_ONCE(records::TabNaming);
// "other" is both a listed word and the fallback, so it reads the same as an unlisted word.
template <>
inline constexpr auto description<records::WaitingKind> =
    enumeration<records::WaitingKind>("queued", "background", "other")
        .fallback_to(records::WaitingKind::Other);
JSON_COMPILED_ONCE(records::WaitingKind);
template <>
inline constexpr auto description<records::WritingBilling> =
    enumeration<records::WritingBilling>("api", "subscription", "local");
JSON_COMPILED_ONCE(records::WritingBilling);
// The order must match WritingProvider::Value, where Agent is 0 and Ollama is 3. There is no
// fallback, so a provider outside the four is an error rather than Agent.
template <>
inline constexpr auto description<records::WritingProvider> =
    enumeration<records::WritingProvider>("agent", "anthropic", "openai", "ollama");
JSON_COMPILED_ONCE(records::WritingProvider);

}  // namespace json
