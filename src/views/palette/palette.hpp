#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "records/conversations.hpp"
#include "records/documents.hpp"
#include "records/issues.hpp"
#include "records/saved_page.hpp"
#include "records/workspaces.hpp"
#include "state/keymap/commands.hpp"
#include "state/palette_ranking.hpp"
#include "ui/kit/text_input.hpp"
#include "ui/ui.hpp"

namespace views {

// Which way a zoom command moves the UI zoom.
enum class ZoomStep : std::uint8_t { In = 0, Out = 1, Reset = 2 };

// The ordinary palette, or the palette of a new app tab (what is picked opens in a new tab).
enum class PaletteMode : std::uint8_t { Search = 0, NewTab = 1 };

// What the root view runs for a palette entry (and for the registry's commands).
struct AppCommand {
  enum class Kind : std::uint8_t {
    NewConversation,
    GoHome,
    OpenGraph,
    NewSpace,
    NewSpaceFromFolder,
    NewTerminal,
    NewGroup,
    OpenConversation,
    OpenDocument,
    NewDocument,
    NewIssue,
    GoToIssues,
    OpenIssue,
    OpenSettings,
    ShowShortcuts,
    Zoom,
    ReopenClosedTab,
    CloseAppTab,
    NextAppTab,
    PreviousAppTab,
    NewAppTab,
    OpenInNewTab,
  };
  Kind kind = Kind::GoHome;
  std::optional<std::string> space_id;                      // NewConversation
  std::shared_ptr<const records::ConversationSummary> conversation;  // OpenConversation
  std::string id;                                           // OpenDocument, OpenIssue
  ZoomStep zoom = ZoomStep::In;                             // Zoom
  std::optional<records::SavedPage> page;                   // OpenInNewTab
  // The registry command it stands for, when there is one ("nav.home" for GoHome).
  std::optional<std::string> registry_id;
};

}  // namespace views

// The command palette: one query over the registry's commands, the spaces, conversations, issues
// and documents, ranked as the user types; Enter runs the chosen entry.
namespace views::palette {

using state::palette_ranking::ConversationState;
using state::palette_ranking::EntryKind;
using state::palette_ranking::PaletteKey;
using state::palette_ranking::PaletteRow;

struct EntryIcon {
  enum class Kind : std::uint8_t { Glyph, AgentStatus, IssueStatus } kind = Kind::Glyph;
  std::string glyph;
  std::optional<records::WaitingKind> waiting;  // queued or background
  records::AgentActivity activity = records::AgentActivity::Idle;
  bool done_unseen = false;
  records::IssueStatus issue_status = records::IssueStatus::Backlog;
};

struct PaletteEntry {
  AppCommand command;
  PaletteKey key;
  std::optional<std::string> meta;
  std::optional<std::string> detail;
  EntryIcon icon;
};

struct DocumentRow {
  std::string id;
  std::string title;
  std::string folder;
  std::int64_t updated_at = 0;
};

// What the root view hands over when it opens the palette.
struct PaletteInputs {
  std::vector<records::SpaceSummary> spaces;  // each before its children
  std::set<std::string> shown_space_ids;
  std::vector<records::ConversationSummary> conversations;
  std::vector<records::IssueEntry> issues;
  std::vector<DocumentRow> documents;
  std::int64_t now = 0;
  bool all_workspaces_shown = false;
  // The kinds whose list could not be loaded, each with the sentence that says why: a query over
  // them is not answered "No results" as though they had none.
  std::vector<std::pair<EntryKind, std::string>> unavailable;
  // The root view's mapping of a registry id to the command it runs; the registry's commands
  // without one ("app.palette") are not offered.
  std::optional<AppCommand> (*command_for_id)(std::string_view id) = nullptr;
};

// What the entries are built with besides the inputs.
struct EntryContext {
  bool new_tab = false;
  bool studio = false;
  std::vector<state::CommandSpec> commands;  // the registry's desktop commands
  // The first key binding's text of a command id, none without one.
  std::function<std::optional<std::string>(const state::CommandSpec&)> binding_text;
  // As `PaletteInputs::command_for_id`; without it no command is offered.
  std::optional<AppCommand> (*command_for_id)(std::string_view id) = nullptr;
};

// Pages (new-tab mode), commands (normal mode), spaces, conversations, issues, documents.
// In studio mode, the page entries but "page:agents", "page:pull-requests" and "page:graph", in
// their order; every entry otherwise.
std::vector<PaletteEntry> hide_studio_pages(std::vector<PaletteEntry> entries, bool studio);
std::vector<PaletteEntry> build_entries(const PaletteInputs& inputs, const EntryContext& context);
std::vector<PaletteEntry> build_issue_entries(const std::vector<records::IssueEntry>& issues, bool new_tab);
std::vector<PaletteEntry> build_document_entries(const std::vector<DocumentRow>& documents, bool new_tab);

struct PaletteEvent {
  enum class Kind : std::uint8_t { Dismiss, Run } kind = Kind::Dismiss;
  std::optional<AppCommand> command;
};

class Palette {
 public:
  static constexpr std::string_view kTypeName = "Palette";
  static constexpr const char* kPrefixLine = "> commands   @ conversations   # issues   / documents   : spaces";

  Palette(PaletteInputs inputs, bool new_tab, ui::Window& window, ui::Context<Palette>& cx);
  ui::AnyElement render(ui::Window& window, ui::Context<Palette>& cx);

  void refresh_matches(ui::Context<Palette>& cx);
  void on_query_changed(std::string text, ui::Context<Palette>& cx);
  // True when the key was taken.
  bool handle_key(std::string_view key, ui::Window& window, ui::Context<Palette>& cx);
  void choose(std::size_t row, ui::Context<Palette>& cx);
  // A click on a row: chosen as Enter chooses the selected one.
  void choose_row(std::size_t row, ui::Context<Palette>& cx) { choose(row, cx); }
  void select_hovered_row(std::size_t row, ui::Context<Palette>& cx);
  void toggle_scope(ui::Context<Palette>& cx);
  void dismiss(ui::Context<Palette>& cx);
  // Entries that arrive after opening (the host's issues and documents); ranks again.
  void add_entries(std::vector<PaletteEntry> more, ui::Context<Palette>& cx);
  // A kind whose list could not be loaded after opening, and the sentence that says why.
  void mark_unavailable(EntryKind kind, std::string sentence, ui::Context<Palette>& cx);
  // The sentences of the unavailable kinds the query covers: the one its prefix names, or all.
  std::vector<std::string> unavailable_notes() const;

  // Run as the palette is destroyed: a palette that was not opened for a new tab leaves its
  // query and scope in `LAST_QUERY` for the next one.
  void remember_query();
  // The search input takes the query the last palette left, when one was recalled.
  void restore_query_input(const std::string& query, ui::App& app);

  // The ranking keys of `entries`, one copy per entry in entry order: a key's position is its
  // entry's. Appends them to `out` and returns its new length.
  static std::size_t copy_rank_keys(const std::vector<PaletteEntry>& entries, std::vector<PaletteKey>& out);

  const std::vector<PaletteEntry>& entries() const { return entries_; }
  const std::vector<PaletteRow>& rows() const { return rows_; }
  const std::string& query() const { return query_; }
  std::size_t selected() const { return selected_; }
  bool all_workspaces() const { return all_workspaces_; }
  bool new_tab() const { return new_tab_; }
  const ui::FocusHandle& focus_handle() const { return focus_; }
  const ui::View<ui::kit::InputState>& input() const { return input_; }

 private:
  std::vector<PaletteEntry> entries_;
  std::vector<PaletteKey> keys_;
  std::vector<PaletteRow> rows_;
  std::vector<std::pair<EntryKind, std::string>> unavailable_;
  std::string query_;
  ui::FocusHandle focus_;
  ui::View<ui::kit::InputState> input_;
  ui::ScrollHandle scroll_;
  std::int64_t now_ = 0;
  std::size_t selected_ = 0;
  ui::Subscription input_subscription_;
  bool all_workspaces_ = false;
  bool scope_locked_ = false;
  bool new_tab_ = false;
  bool studio_ = false;
};

// What the last palette closed left: its query and scope, and when it closed.
struct RememberedQuery {
  std::string query;
  bool every_workspace = false;
  std::int64_t stored_at = 0;  // the monotonic clock, in milliseconds
};
// The one slot the palettes share, behind its own lock: empty at start, then what the last
// palette closed (`Palette::remember_query`) left; reads copy it and never empty it.
struct PaletteMemory {
  std::mutex lock;
  std::optional<RememberedQuery> value;
};
extern PaletteMemory LAST_QUERY;
// What the slot holds when it was stored less than 20 seconds before `now_monotonic_ms`.
std::optional<RememberedQuery> recall_query(std::int64_t now_monotonic_ms);
void forget_query();

}  // namespace views::palette
