#pragma once

// The small closed word sets that host records and the client's own files carry. Each value
// travels as one exact lower-case word; the order of the enumerators is the order of the words,
// which the unknown-variant message lists and which a variant index follows.

#include <cstdint>

namespace api::records {

enum class AgentActivity : std::uint8_t { Idle, Working, Blocked };
enum class AlertSound : std::uint8_t { Chime, Pluck, Drop, Knock, Custom };
enum class AttentionKind : std::uint8_t { Permission, Question };
enum class ChatRole : std::uint8_t { User, Assistant, System };
enum class CheckLogLineKind : std::uint8_t { Plain, Group, Command, Error, Warning, Notice, Debug };
enum class CheckState : std::uint8_t { Passed, Failed, Cancelled, Running, Queued, Skipped };
enum class ChecksState : std::uint8_t { Passing, Failing, Pending };
enum class ConversationMode : std::uint8_t { Terminal, Chat };
enum class DiffLineKind : std::uint8_t { Context, Addition, Deletion };
enum class DiffSide : std::uint8_t { Old, New };
enum class DiscoveryMode : std::uint8_t { Curated, Both, All };
enum class DocumentKind : std::uint8_t { Document, Folder };
enum class DocumentLinkKind : std::uint8_t { Group, Space };
enum class FileChangeStatus : std::uint8_t { Added, Deleted, Modified, Renamed, Copied };
enum class FilePreviewKind : std::uint8_t { Code, Markdown, Image, Binary, TooLarge, Missing };
enum class Forge : std::uint8_t { Github, Gitlab };
// Any other word is `Unknown`, which has no word of its own.
enum class GraphEdgeKind : std::uint8_t { Link, Wiki, Contains, Unknown };
enum class GraphNodeKind : std::uint8_t { Document, Folder, Group, Space, Issue, Unknown };
enum class IconFill : std::uint8_t { Icon, Background };
// Any word but the first three is `Default`.
enum class IconSource : std::uint8_t { Custom, Detected, Inherited, Default };
enum class IssuePriority : std::uint8_t { None, Urgent, High, Medium, Low };
enum class IssueStatus : std::uint8_t { Backlog, Todo, InProgress, InReview, Done, Canceled };
enum class LabelSource : std::uint8_t { Name, Agent, Number };
enum class NotifyWhen : std::uint8_t { Always, Unfocused, NotOnScreen };
enum class PipelineChecksState : std::uint8_t { Passing, Failing, Pending };
enum class PipelineStage : std::uint8_t { Working, Ready, Batch, Main, Released, Unknown };
enum class PullRequestStatus : std::uint8_t { Open, Draft, Merged, Closed };
enum class ReviewDecision : std::uint8_t { Approved, ChangesRequested, ReviewRequired };
enum class ReviewVerdict : std::uint8_t { Approved, ChangesRequested, Commented };
enum class RunnerState : std::uint8_t {
  Busy, Idle, Connecting, AwaitingToken, Stopped, Failed, Offline, Unknown
};
enum class SpaceKind : std::uint8_t { Brain, Folder, Worktree };
enum class SplitDirection : std::uint8_t { Right, Down };
enum class TabNaming : std::uint8_t { Agent, Number, Both };
// Any word but the first two is `Other`.
enum class WaitingKind : std::uint8_t { Queued, Background, Other };
enum class WritingBilling : std::uint8_t { Api, Subscription, Local };
enum class WritingProvider : std::uint8_t { Agent, Anthropic, Openai, Ollama };

}  // namespace api::records
