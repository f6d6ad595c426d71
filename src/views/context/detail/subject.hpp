#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/conversations.hpp"
#include "records/library.hpp"
#include "records/spaces.hpp"
#include "records/tabs.hpp"
#include "records/workspaces.hpp"
#include "views/model/codebase_tree/codebase_tree.hpp"

namespace ui {
struct RenderImage;
}

// What the context panel shows of the focused pane, and the pure steps that turn it into rows:
// the subject itself (built from the workbench's records and the host's conversations), the
// views it offers, the agent's plan split into groups, the written files split by the agent's
// worktree, the library grouped by kind and the space's file tree.
namespace views::context {

struct AgentStep {
  std::string text;
  bool done = false;
  bool in_progress = false;
  bool operator==(const AgentStep&) const = default;
};

// One entry of a workbench's subject list, its id and name: the thing the context stands for in
// place of the space.
using SubjectEntry = std::pair<std::string, std::string>;

// What the workbench says of its subject, handed on to the panel as it stands.
struct WorkbenchSubject {
  std::uint8_t kind = 0;
  const std::vector<SubjectEntry>* list = nullptr;
  bool further_held = false;  // the workbench holds its further optional record
};

struct FocusedAgentContext {
  // The pane it describes by its title, else its name, else its label.
  std::string pane_name;
  // The space's name and id, or those of the workbench's subject override (kind 2, first entry).
  std::string subject_name;
  std::string subject_id;
  std::string space_id;
  std::string icon_key;
  std::optional<std::string> conversation_id;
  std::optional<records::AgentActivity> pane_state;  // none when the host reports none: read as idle
  bool ended = false;
  // What the conversation waits for (its command, place in line, since when and kind), held only
  // while the pane is idle.
  std::optional<records::AgentWaiting> queue_state;
  std::string space_label;
  records::SpaceKind space_kind = records::SpaceKind::Brain;  // a brain space has no folder: no space
  std::shared_ptr<const ui::RenderImage> space_picture;     // the picture that stands for it (its own, else its nearest enclosing space's), once fetched
  std::optional<std::string> branch;
  std::vector<records::PullRequestBadge> pull_requests;
  std::vector<AgentStep> steps;
  std::vector<std::string> summary;
  std::optional<std::string> last_action;
  std::optional<std::string> command;
  std::optional<std::string> seat;
  std::optional<std::string> tool;
  std::vector<std::string> files_written;
  // The folder under which written files form a tree, and the name the lists head it with.
  std::string written_root;
  std::string place_name;
  bool codebase_flag = false;
  bool codebase_veto = false;
  // Handed on for the panel: the workbench's subject kind; 1 while the override is in use, else
  // that kind; whether the workbench holds its further optional record.
  std::uint8_t subject_kind = 0;
  std::uint8_t shown_subject_kind = 0;
  bool further_subject_held = false;
  bool operator==(const FocusedAgentContext&) const = default;
};

// The subject of `pane` in `tab` of `space`: its agent's conversation (found by id among
// `conversations`) fills the agent's fields; a pane without an agent leaves them empty.
// The pane whose agent a focused pane stands for. A terminal or chat pane stands for itself; a file
// pane for the agent that wrote the file: the remembered agent pane (`remembered`, a pane id) when
// its conversation wrote it, else the first pane over all tabs whose conversation did, else the
// remembered pane whatever it wrote, else the file pane itself. Gives the tab holding the pane.
struct ContextPane {
  const records::TabSummary* tab = nullptr;
  const records::PaneSummary* pane = nullptr;
};
// The first pane of the tabs, tab by tab and in pane order, whose id is `id` and that shows no
// file; none when no pane is.
ContextPane find_pane_by_id(const std::vector<records::TabSummary>& tabs, std::string_view id);
// The first pane, in the same order, whose conversation (one of `conversations`, by id) lists
// `path` exactly among the paths it wrote; none when no pane's does.
ContextPane find_pane_that_wrote(const std::vector<records::TabSummary>& tabs, std::string_view path,
                                 const std::vector<records::ConversationSummary>& conversations);
ContextPane pick_context_pane(const std::vector<records::TabSummary>& tabs, const records::TabSummary& tab,
                              const records::PaneSummary& pane, const std::optional<std::string>& remembered,
                              const std::vector<records::ConversationSummary>& conversations);

// The conversation's pull requests are the workbench's entries kept for it in `pull_requests`,
// none when it keeps none. `subject` gives the subject override and the values handed on.
FocusedAgentContext build_focused_subject(const records::SpaceSummary& space, const records::TabSummary& tab,
                                     const records::PaneSummary& pane,
                                     const std::vector<records::ConversationSummary>& conversations,
                                     const records::PullRequestsByConversation* pull_requests = nullptr,
                                     const WorkbenchSubject& subject = {});

// ---- Views of the context mode ----

enum class ContextView : std::uint8_t { Library = 0, Codebase = 1, None = 2 };
// The remembered view when offered, else the first offered, else none.
ContextView shown_view(const std::vector<ContextView>& available, ContextView remembered);
// Alt+n (n from 1) selects the n-th offered view; anything else none.
std::optional<ContextView> view_for_alt_digit(const std::vector<ContextView>& available, std::string_view key,
                                              bool alt, bool control, bool shift, bool platform);

// ---- The agent's plan ----

struct StepGroups {
  std::optional<AgentStep> in_progress;
  std::vector<AgentStep> todo;
  std::vector<AgentStep> done;
};
// The current step is the first unfinished step marked in progress, only while the agent works
// or waits (pane state 1 or 2); it is left out of To do.
StepGroups split_steps(const std::vector<AgentStep>& steps, std::optional<records::AgentActivity> pane_state);
// The plan's groups, in the order they are shown.
enum class StepGroup : std::uint8_t { in_progress = 0, todo = 1, done = 2 };
using StepGroupSteps = std::pair<StepGroup, std::vector<AgentStep>>;
std::size_t done_count(const std::vector<AgentStep>& steps);
// "Status" chip text: "Ended", "Queued", "Running in background", "Idle", "Working", "Blocked".
std::string status_text(const FocusedAgentContext& subject);
// The label of the pull request row: "PR"/"PRs", "MR"/"MRs", "PR/MR"/"PRs/MRs", or in the
// studio mode "Update"/"Updates".
std::string pull_request_label(const std::vector<records::PullRequestBadge>& badges, bool studio);

// ---- Written files ----

// ---- File trees (the written files' tree and the space's codebase) ----

struct FileRow {
  bool folder = false;
  std::string name;
  std::string path;  // relative to the tree's root
  std::size_t depth = 0;
  bool open = false;  // folders
  bool operator==(const FileRow&) const = default;
};
// A folder tree of relative, "/"-separated paths, built once per listing.
using FileTree = state::codebase_tree::FolderMap;
FileTree build_file_tree(const std::vector<std::string>& paths);
// The rows of the tree: folders before files, each in file-name order; a folder's children
// follow it when it is in `open`.
std::vector<FileRow> tree_rows(const FileTree& tree, const state::codebase_tree::OpenSet& open);

// ---- The library ----

struct LibrarySection {
  std::string kind;
  std::string label;
  std::vector<const records::LibraryItem*> items;
};
// "This agent", "This worktree", "This space", "This workspace"; and the request words.
std::string_view scope_label(std::uint8_t scope);
std::string_view scope_word(std::uint8_t scope);
std::optional<std::uint8_t> scope_number(std::string_view word);
// The plural title of review requests in the app mode ("Updates to review", "Pull & merge requests").
std::string_view requests_title(bool studio);

// The text trimmed of white space at both ends is empty.
bool is_blank(std::string_view text);

}  // namespace views::context

// The positions of a plan's steps in [begin, end), in order, that the plan's lists show.
namespace state::step_rows {

// The steps not done, leaving out the current one.
std::vector<std::size_t> todo_step_positions(const std::vector<views::context::AgentStep>& steps, std::size_t begin,
                                             std::size_t end, std::optional<std::size_t> current);
// The steps done.
std::vector<std::size_t> done_step_positions(const std::vector<views::context::AgentStep>& steps, std::size_t begin,
                                             std::size_t end);

}  // namespace state::step_rows
