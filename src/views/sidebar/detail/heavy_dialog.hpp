#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "records/conversations.hpp"
#include "records/running.hpp"
#include "records/workspaces.hpp"
#include "ui/kit/root.hpp"
#include "views/model/heavy_queue/heavy_queue.hpp"
#include "ui/ui.hpp"
#include "views/blocks/lazy_list.hpp"

// The heavy queue dialog: the commands agents run through the host's heavy queue, running and
// waiting, one row per command; a row opens to the whole command and its details, opens the
// agent's tab, and stops the command or takes it out of the queue. The dialog keeps no copy of
// the queue: each render reads the sidebar's.
namespace views::sidebar {

class Sidebar;

// What one row of the dialog shows of a heavy command.
struct HeavyCommandRow {
  records::HeavyCommand command;
  bool waiting = false;
  std::uint32_t position = 0;  // a waiting row's place in line, from 1
  // "Started by hand", "Unknown agent", or the agent's display title (its tab's label, else its
  // title).
  std::string started_by;
  bool label_from_conversation = false;  // the command's conversation is one the sidebar lists
  std::optional<std::string> space_name;
  std::optional<std::string> tool_name;  // the display name of the agent's tool ("Codex")
  std::optional<std::string> tool_id;    // the same tool's id, for its logo
  // cwd relative to the agent's space folder (none when it is that folder), else "~/..." under
  // the home folder, else cwd as it is.
  std::optional<std::string> cwd_text;
  std::string cwd_plain;  // cwd with "/" separators
  std::string folder;     // cwd with "/" separators, "~" for the home folder
  std::optional<std::string> conversation_id;  // the agent's conversation, when listed
  bool opens_tab = false;                      // that conversation shows in a tab
  bool operator==(const HeavyCommandRow&) const = default;
};

// What the rows read of the sidebar: its conversations and spaces by id, and the home folder.
using FindSpace = std::function<std::optional<records::SpaceSummary>(std::string_view id)>;
using FindConversation = std::function<const records::ConversationSummary*(std::string_view id)>;
struct HeavyRowSources {
  FindConversation find_conversation;
  FindSpace find_space;
  std::optional<std::string_view> home;
};

// The running rows, then the waiting rows numbered from 1, each in queue order; none for an
// absent or empty queue.
struct HeavyDialogRows {
  std::vector<HeavyCommandRow> running;
  std::vector<HeavyCommandRow> waiting;
};
std::optional<HeavyDialogRows> build_heavy_dialog_rows(const std::optional<records::HeavyQueue>& queue,
                                                       const HeavyRowSources& sources);

// "Could not load the heavy commands: <why>.", what the footer and the dialog say of a queue the
// host did not give.
std::string heavy_queue_failure_text(std::string_view reason);
// What the footer and the dialog say of a queue still on its way.
inline constexpr std::string_view kHeavyQueueLoading = "Loading the heavy commands\u2026";

// "1 of 1 slot", "0 of 2 slots".
std::string running_count_text(std::size_t running, std::uint32_t slots);
// A moment as local "%H:%M:%S", or "—" outside the representable dates.
std::string local_clock_time(std::int64_t ms);
// The name of the listed space whose folder holds a working folder, if any.
using SpaceNameForFolder = std::function<std::optional<std::string>(std::string_view folder)>;
// The footer indicator's tooltip lines: per running command its line, placed among the spaces the
// sidebar lists (`Sidebar::space_for_folder`; "Nothing running yet" when none runs); then
// "<n> waiting" or "Nothing waiting".
std::vector<std::string> heavy_queue_lines(const state::heavy_queue::QueueSplit& split, const Sidebar& sidebar,
                                           std::int64_t now_ms);

class HeavyQueueDialog {
 public:
  static constexpr std::string_view kTypeName = "HeavyQueueDialog";

  HeavyQueueDialog(ui::WeakView<Sidebar> sidebar, ui::Context<HeavyQueueDialog>& cx);
  ui::AnyElement render(ui::Window& window, ui::Context<HeavyQueueDialog>& cx);

  // One command's row: who started it, in which space, with which tool, and where it runs; a
  // waiting command has its place in line (from 1), a running one none.
  static HeavyCommandRow make_command_row(const HeavyRowSources& sources, const records::HeavyCommand& command,
                                          bool waiting, std::uint32_t position);

  // Opens a closed row or closes an open one (by command id).
  void toggle_expanded(const std::string& id, ui::Context<HeavyQueueDialog>& cx);
  const std::set<std::string>& expanded() const { return expanded_; }

 private:
  ui::AnyElement render_command_row(const sidebar::HeavyCommandRow& row, std::int64_t now_ms,
                                    ui::Context<HeavyQueueDialog>& cx);
  // The dialog's clock: renders it again every second while it lives, and ends with it.
  static ui::Task<> run_clock(ui::Context<HeavyQueueDialog>& cx);

  // Renders the dialog once a second, so that its elapsed times move; it goes with the dialog.
  ui::Task<> ticker_;
  ui::WeakView<Sidebar> sidebar_;
  std::set<std::string> expanded_;
  // A long queue builds only the rows near what its list shows.
  ui::ScrollHandle scroll_;
  std::shared_ptr<ui::LazyList> lazy_ = std::make_shared<ui::LazyList>();
};

namespace heavy {
// One row per running command, in the split's order, none with a place.
std::vector<HeavyCommandRow> make_running_rows(const std::vector<records::HeavyCommand>& running,
                                               const HeavyRowSources& sources);
// One row per waiting command, in the split's order; the i-th (from 0) is at base + i + 1.
std::vector<HeavyCommandRow> make_waiting_rows(const std::vector<records::HeavyCommand>& waiting, std::uint32_t base,
                                               const HeavyRowSources& sources);
// The frame of the queue's dialog, each time the dialog layer draws it: 600 pixels wide (zoomed),
// titled "Heavy commands", the queue view as its body.
void build_heavy_commands_dialog(const ui::View<HeavyQueueDialog>& queue, ui::kit::Dialog& dialog, ui::Window& window,
                                 ui::App& app);
}  // namespace heavy

}  // namespace views::sidebar
