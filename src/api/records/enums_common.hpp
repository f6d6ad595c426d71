/*
 * Pairs each enumeration with its JSON words by position: the first enumerator goes with the first
 * word, the second with the second, and so on. The enumerators have no explicit values, so they
 * count from 0 and each fits one byte. Sets that end in `.fallback_to` take an unlisted word as
 * the named enumerator; for the others it is an error. Changing a set means editing two places,
 * the enumerator list and the word list, in the same order.
 */
#pragma once

// The small closed word sets that host records and the client's own files carry. Each value
// travels as one exact lower-case word; the order of the enumerators is the order of the words,
// which the unknown-variant message lists and which a variant index follows.

#include <cstdint>

#include "json/describe.hpp"

namespace api::records {

// The position gives the value: `Idle` is 0, `Working` 1 and `Blocked` 2, matching "idle",
// "working" and "blocked" in the description below.
enum class AgentActivity : std::uint8_t { Idle, Working, Blocked };
enum class AlertSound : std::uint8_t { Chime, Pluck, Drop, Knock, Custom };
enum class AttentionKind : std::uint8_t { Permission, Question };
enum class ChatRole : std::uint8_t { User, Assistant, System };
enum class CheckLogLineKind : std::uint8_t { Plain, Group, Command, Error, Warning, Notice, Debug };
enum class CheckState : std::uint8_t { Passed, Failed, Cancelled, Running, Queued, Skipped };
// Has the same three names as `PipelineChecksState`, yet the two are separate types; scoped
// enumerations do not convert into each other, so code that handles both needs an explicit
// mapping.
enum class ChecksState : std::uint8_t { Passing, Failing, Pending };
enum class ConversationMode : std::uint8_t { Terminal, Chat };
enum class DiffLineKind : std::uint8_t { Context, Addition, Deletion };
enum class DiffSide : std::uint8_t { Old, New };
// `Curated` is first and so has value 0, which is also what `DiscoveryConfig` starts with.
enum class DiscoveryMode : std::uint8_t { Curated, Both, All };
enum class DocumentKind : std::uint8_t { Document, Folder };
enum class DocumentLinkKind : std::uint8_t { Group, Space };
enum class FileChangeStatus : std::uint8_t { Added, Deleted, Modified, Renamed, Copied };
enum class FilePreviewKind : std::uint8_t { Code, Markdown, Image, Binary, TooLarge, Missing };
enum class Forge : std::uint8_t { Github, Gitlab };
// Any other word is `Unknown`, which has no word of its own.
enum class GraphEdgeKind : std::uint8_t { Link, Wiki, Contains, Unknown };
// `Unknown` stays last because it has no word: the five words take values 0 to 4 and `Unknown` is
// 5. A new kind belongs before it, with its word at the same place in the list.
enum class GraphNodeKind : std::uint8_t { Document, Folder, Group, Space, Issue, Unknown };
enum class IconFill : std::uint8_t { Icon, Background };
// Any word but the first three is `Default`.
enum class IconSource : std::uint8_t { Custom, Detected, Inherited, Default };
// `None` comes first, so sorting by value puts issues without a priority (0) ahead of `Urgent` (1)
// and `Low` (4) at the end. A view that wants them last has to treat 0 apart.
enum class IssuePriority : std::uint8_t { None, Urgent, High, Medium, Low };
enum class IssueStatus : std::uint8_t { Backlog, Todo, InProgress, InReview, Done, Canceled };
// Shares `Agent` and `Number` with `TabNaming`, but at other values: `Number` is 2 here and 1
// there, so a cast between the two would change the meaning.
enum class LabelSource : std::uint8_t { Name, Agent, Number };
enum class NotifyWhen : std::uint8_t { Always, Unfocused, NotOnScreen };
enum class PipelineChecksState : std::uint8_t { Passing, Failing, Pending };
enum class PipelineStage : std::uint8_t { Working, Ready, Batch, Main, Released, Unknown };
enum class PullRequestStatus : std::uint8_t { Open, Draft, Merged, Closed };
// Agrees with `ReviewVerdict` in the first two values only; value 2 is `ReviewRequired` here and
// `Commented` there.
enum class ReviewDecision : std::uint8_t { Approved, ChangesRequested, ReviewRequired };
enum class ReviewVerdict : std::uint8_t { Approved, ChangesRequested, Commented };
// Seven states have a word and `Unknown`, the eighth, has none. It is the fallback, so it must
// stay behind the others for the words to keep their positions.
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
enum class TabNaming : std::uint8_t { Agent, Number, Both };
// Any word but the first two is `Other`.
enum class WaitingKind : std::uint8_t { Queued, Background, Other };
enum class WritingBilling : std::uint8_t { Api, Subscription, Local };
enum class WritingProvider : std::uint8_t { Agent, Anthropic, Openai, Ollama };

}  // namespace api::records

namespace json {

// Without a fallback, a word such as "paused" is an error, and the message names the three words
// in this order.
template <>
inline constexpr auto description<api::records::AgentActivity> =
    enumeration<api::records::AgentActivity>("idle", "working", "blocked");
template <>
inline constexpr auto description<api::records::AlertSound> =
    enumeration<api::records::AlertSound>("chime", "pluck", "drop", "knock", "custom");
template <>
inline constexpr auto description<api::records::AttentionKind> =
    enumeration<api::records::AttentionKind>("permission", "question");
template <>
inline constexpr auto description<api::records::ChatRole> = enumeration<api::records::ChatRole>("user",
                                                                                                "assistant",
                                                                                                "system");
template <>
inline constexpr auto description<api::records::CheckLogLineKind> =
    enumeration<api::records::CheckLogLineKind>("plain", "group", "command", "error", "warning", "notice",
                                                "debug");
// "cancelled" has two l's here, while `IssueStatus` uses "canceled" with one. Words are matched
// exactly, so the spellings cannot be exchanged.
template <>
inline constexpr auto description<api::records::CheckState> =
    enumeration<api::records::CheckState>("passed", "failed", "cancelled", "running", "queued", "skipped");
template <>
inline constexpr auto description<api::records::ChecksState> =
    enumeration<api::records::ChecksState>("passing", "failing", "pending");
template <>
inline constexpr auto description<api::records::ConversationMode> =
    enumeration<api::records::ConversationMode>("terminal", "chat");
template <>
inline constexpr auto description<api::records::DiffLineKind> =
    enumeration<api::records::DiffLineKind>("context", "addition", "deletion");
template <>
inline constexpr auto description<api::records::DiffSide> = enumeration<api::records::DiffSide>("old", "new");
template <>
inline constexpr auto description<api::records::DiscoveryMode> =
    enumeration<api::records::DiscoveryMode>("curated", "both", "all");
template <>
inline constexpr auto description<api::records::DocumentKind> =
    enumeration<api::records::DocumentKind>("document", "folder");
template <>
inline constexpr auto description<api::records::DocumentLinkKind> =
    enumeration<api::records::DocumentLinkKind>("group", "space");
template <>
inline constexpr auto description<api::records::FileChangeStatus> =
    enumeration<api::records::FileChangeStatus>("added", "deleted", "modified", "renamed", "copied");
// `TooLarge` travels as "too-large" with a hyphen. Other sets here use an underscore, so the
// separator has to be looked up for each set.
template <>
inline constexpr auto description<api::records::FilePreviewKind> =
    enumeration<api::records::FilePreviewKind>("code", "markdown", "image", "binary", "too-large", "missing");
template <>
inline constexpr auto description<api::records::Forge> = enumeration<api::records::Forge>("github", "gitlab");
// Three words for four enumerators: "link", "wiki" and "contains" are values 0 to 2, and any other
// word becomes `Unknown`. An edge of a new kind thus stays in the graph and does not fail the
// whole answer.
template <>
inline constexpr auto description<api::records::GraphEdgeKind> =
    enumeration<api::records::GraphEdgeKind>("link", "wiki", "contains")
        .fallback_to(api::records::GraphEdgeKind::Unknown);
template <>
inline constexpr auto description<api::records::GraphNodeKind> =
    enumeration<api::records::GraphNodeKind>("document", "folder", "group", "space", "issue")
        .fallback_to(api::records::GraphNodeKind::Unknown);
template <>
inline constexpr auto description<api::records::IconFill> = enumeration<api::records::IconFill>("icon",
                                                                                                "background");
// `Default` is reached in two ways, by its own word "default" and as the fallback. After a read
// the two cannot be told apart, so the original word is lost.
template <>
inline constexpr auto description<api::records::IconSource> =
    enumeration<api::records::IconSource>("custom", "detected", "inherited", "default")
        .fallback_to(api::records::IconSource::Default);
template <>
inline constexpr auto description<api::records::IssuePriority> =
    enumeration<api::records::IssuePriority>("none", "urgent", "high", "medium", "low");
// The two-word states use underscores, "in_progress" and "in_review"; a hyphen would make them
// unlisted words, and this set has no fallback.
template <>
inline constexpr auto description<api::records::IssueStatus> =
    enumeration<api::records::IssueStatus>("backlog", "todo", "in_progress", "in_review", "done", "canceled");
template <>
inline constexpr auto description<api::records::LabelSource> =
    enumeration<api::records::LabelSource>("name", "agent", "number");
// `NotOnScreen` is "not_on_screen", with underscores as in `IssueStatus`.
template <>
inline constexpr auto description<api::records::NotifyWhen> =
    enumeration<api::records::NotifyWhen>("always", "unfocused", "not_on_screen");
template <>
inline constexpr auto description<api::records::PipelineChecksState> =
    enumeration<api::records::PipelineChecksState>("passing", "failing", "pending");
// A stage that is not listed reads as `Unknown`, which is value 5 after the five words at 0 to 4.
template <>
inline constexpr auto description<api::records::PipelineStage> =
    enumeration<api::records::PipelineStage>("working", "ready", "batch", "main", "released")
        .fallback_to(api::records::PipelineStage::Unknown);
template <>
inline constexpr auto description<api::records::PullRequestStatus> =
    enumeration<api::records::PullRequestStatus>("open", "draft", "merged", "closed");
// Hyphenated words, the same style as in `ReviewVerdict`: "changes-requested" is value 1 in both
// sets.
template <>
inline constexpr auto description<api::records::ReviewDecision> =
    enumeration<api::records::ReviewDecision>("approved", "changes-requested", "review-required");
template <>
inline constexpr auto description<api::records::ReviewVerdict> =
    enumeration<api::records::ReviewVerdict>("approved", "changes-requested", "commented");
// "awaiting-token" is the only two-word state and takes a hyphen. It stands fourth, matching
// `AwaitingToken` at value 3; swapping two words here would still compile and silently swap the
// states.
template <>
inline constexpr auto description<api::records::RunnerState> =
    enumeration<api::records::RunnerState>("busy", "idle", "connecting", "awaiting-token", "stopped",
                                           "failed", "offline")
        .fallback_to(api::records::RunnerState::Unknown);
template <>
inline constexpr auto description<api::records::SpaceKind> = enumeration<api::records::SpaceKind>("brain",
                                                                                                  "folder",
                                                                                                  "worktree");
template <>
inline constexpr auto description<api::records::SplitDirection> =
    enumeration<api::records::SplitDirection>("right", "down");
template <>
inline constexpr auto description<api::records::TabNaming> = enumeration<api::records::TabNaming>("agent",
                                                                                                  "number",
                                                                                                  "both");
// "other" is listed and is also the fallback, so an explicit "other" and an unlisted word give the
// same value.
template <>
inline constexpr auto description<api::records::WaitingKind> =
    enumeration<api::records::WaitingKind>("queued", "background", "other")
        .fallback_to(api::records::WaitingKind::Other);
template <>
inline constexpr auto description<api::records::WritingBilling> =
    enumeration<api::records::WritingBilling>("api", "subscription", "local");
// A closed set: a provider needs an enumerator and a word here before a record that names it can
// be read.
template <>
inline constexpr auto description<api::records::WritingProvider> =
    enumeration<api::records::WritingProvider>("agent", "anthropic", "openai", "ollama");

}  // namespace json
