#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/client.hpp"
#include "records/diffs.hpp"
#include "records/tabs.hpp"
#include "views/blocks/code_view.hpp"
#include "views/dialogs.hpp"
#include "views/model/last_action/last_action.hpp"
#include "ui/ui.hpp"

// An agent's last action drawn as a command block: monospaced, a shell command highlighted by the
// host as a script, and cut to two lines with a fade when it is taller, the whole of it one click
// away ("View more"). The host is asked once per code and colour scheme for as long as the app
// runs, and whether a block is tall is known only once it has been painted; both facts are kept
// here, per app (the UI thread), and never saved.
namespace ui::kit {
struct Dialog;
}

namespace views::last_action {

// What a highlight is kept under: 1 for a dark theme, 0 for a light one, and the exact code.
struct HighlightKey {
  std::uint8_t scheme = 0;
  std::string code;
  auto operator<=>(const HighlightKey&) const = default;
};

using SharedCode = std::shared_ptr<const records::HighlightedCode>;

// The connection highlight requests go through (the context panel installs the host's).
void set_highlight_connection(ui::App& app, api::client::Client connection);
// Marks the key as asked for and gives the connection to ask with; none, changing nothing, when
// it was asked for before (answered or not) or there is no connection yet.
std::optional<api::client::Client> begin_highlight_request(ui::App& app, const HighlightKey& key);
void store_highlighted_code(ui::App& app, const HighlightKey& key, records::HighlightedCode code);
// The host's answer for the code in the current theme's scheme; none while absent or asked for.
SharedCode cached_highlighted_code(ui::App& app, std::string_view code);
// Asks the host for the code in the current scheme once: on the background executor, then the
// answer is stored and the windows drawn again. A failure is dropped and the key stays asked
// for, so that code shows plain from then on rather than being asked for on every frame.
void request_highlight(ui::App& app, std::string code, std::string file_name);
// An element of no size and no paint whose layout asks for the text's highlight (nothing without
// a file name): a block asks only once it is laid out, not for every text a view builds.
ui::AnyElement make_highlight_trigger(std::string shown_text, std::string file_name);
// The request's two steps: the host's answer, on the background executor; then, on the UI
// thread, the answer stored and every window drawn again (a failure stores nothing).
core::Result<records::HighlightedCode> fetch_highlight(const api::client::Client& connection, const HighlightKey& key,
                                                      const std::string& file_name);
void store_highlight(ui::App& app, const HighlightKey& key, core::Result<records::HighlightedCode> answer);

// The tallest a block may be drawn whole, in logical pixels.
inline constexpr float kTallAbove = 36.5f;
// A block painted `height` device-independent pixels high at `zoom` (1 for 100 %) is tall.
bool measured_tall(float height, float zoom);
// Stores the flag of a block and gives the one it replaced.
std::optional<bool> record_block_tall(ui::App& app, const std::string& block_key, bool tall);
// The measuring step of a clamped block, at paint: stores whether it is tall and has the window
// drawn again when that changed.
void record_overflow(ui::App& app, ui::Window& window, const std::string& block_key, ui::Bounds bounds);
// False for a block never measured.
bool is_block_tall(ui::App& app, const std::string& block_key);

// One coloured byte range of the shown text.
struct HighlightRun {
  std::size_t start = 0;
  std::size_t end = 0;
  ui::Hsla color;
  bool operator==(const HighlightRun&) const = default;
};
// Appends one run per coloured token of a line shown from byte `offset`, in order: the token's
// byte range moved by `offset`, its colour as hue, saturation and lightness. The tokens are the
// line's as `code_view::join_colored_spans` lays them out (tabs as four spaces, colours read).
void make_code_runs(const std::vector<code_view::ColorRun>& tokens, std::size_t offset, std::vector<HighlightRun>& out);
// The whole answer as one text (lines joined by "\n") and its runs; a foreground that is no
// colour gives 0x888888.
std::pair<std::string, std::vector<HighlightRun>> highlighted_text(const records::HighlightedCode& code);
// What the block shows of it: the first three lines, each cut to 400 bytes at a character
// boundary, and the runs over what is left of them.
std::pair<std::string, std::vector<HighlightRun>> shown_highlighted_text(const records::HighlightedCode& code);
// Start order for drawing (a stable sort keeps runs that start together in their order).
bool run_sorts_before(const HighlightRun& a, const HighlightRun& b);
// The runs in that order, in place.
void sort_highlight_runs(std::vector<HighlightRun>& runs);
// Marks byte ranges over the highlighting, in order: each range drops the runs that overlap it
// (those that only touch it stay) and becomes a run of `color`; then the runs are put in start
// order for drawing.
void mark_cli_invocations(std::vector<HighlightRun>& runs, const std::vector<std::pair<std::size_t, std::size_t>>& ranges,
                    ui::Hsla color);

// What the block shows of a last action: the tool's name (none without one), the code (the shell
// command for a command, else the detail), whether it is a shell command and the file name the
// host highlights it as.
struct BlockContent {
  std::optional<std::string> tool;
  std::string code;
  bool shell = false;
  std::string file_name;
  bool operator==(const BlockContent&) const = default;
};
BlockContent block_content(std::string_view last_action, const std::optional<std::string>& command);
// The key a block is measured under.
std::string block_key(std::string_view last_action, const std::optional<std::string>& command);

// The text a block or the dialog shows of a last action, with its colours: the host's highlighting
// of the text under `file_name` once it has answered (tabs as four spaces), else a file's path in
// `fg`; and, for a shell command, the byte ranges of the calls of the program's own tool, which
// `mark_cli_invocations` then draws in the accent over the colours.
struct PreparedActionText {
  std::string text;
  std::vector<HighlightRun> runs;
  std::vector<std::pair<std::size_t, std::size_t>> marks;
  bool operator==(const PreparedActionText&) const = default;
};
PreparedActionText prepare_action_text(ui::App& app, std::string_view shown_text, state::last_action::LastActionKind kind,
                                       std::optional<std::string_view> file_name);
// The file name a shown text is highlighted as: "command.sh" for a shell command, none otherwise.
std::optional<std::string_view> highlight_file_name(state::last_action::LastActionKind kind);

// How many spaces of the monospace code leave room for a chip laid over its first line: the chip
// (its label `label_width` wide plus its padding, at most 128 pixels) and a gap of 8, in characters
// `advance` wide; an advance unknown (0) counts as 7.2. Pixels are at `zoom`.
std::size_t inline_chip_indent(float label_width, float advance, float zoom);
// The code with the tool's chip laid over its first line, the code indented to clear it.
ui::AnyElement render_command_with_inline_chip(const state::last_action::LastAction& parsed, std::string_view shown_text,
                                               ui::App& app);

// What the last-action dialog shows and copies: the whole command line for a shell command that
// has one, else the action's detail (all of it when it names no tool).
std::string dialog_shown_text(std::string_view last_action, const std::optional<std::string>& full_command);
// "Last action": the shown text in one scrolling tile ("last-action-full") under its tool's chip,
// "last-action-copy" (the dialog stays open) and "last-action-close". It keeps its own copies.
void open_last_action_dialog(ui::Window& window, std::string last_action, std::optional<std::string> full_command);

// What an open last-action dialog shows, fixed while it is open: the action as the host sent it and
// the whole command line when the opener has one.
struct LastActionDialog {
  std::string action;
  std::optional<std::string> full_command;
};
// Draws the dialog at every frame, 760 wide with the kit's close control.
void render_last_action_dialog(const LastActionDialog& content, ui::kit::Dialog& dialog, ui::Window& window, ui::App& app);

// A last action framed whole, never cut: the tool's chip beside its code in the monospace tile
// ("last-action-frame"). Not compact, a shell command shows the whole command line when given;
// compact (a hover hint), it keeps to the action's own detail and a tighter padding.
ui::AnyElement render_last_action(ui::App& app, std::string_view last_action, const std::optional<std::string>& command,
                                  bool compact);

// The block: "last-action-block", its code in "last-action-code" (a shell command highlighted once
// the host answers), no taller than 36 logical pixels with an 18-pixel fade over its foot when it
// is tall.
ui::AnyElement render_clamped_last_action(const std::string& last_action, const std::optional<std::string>& command,
                                        ui::Window& window, ui::App& app);
// The click of a "View more" (or "Show command") control: the full last-action dialog with its own
// copies of the texts, so the same control can open it again.
void show_full_last_action(const std::string& last_action, const std::optional<std::string>& command,
                           ui::Window& window, ui::App& app);
// "View more" ("last-action-more"), opening the last-action dialog; none unless the block of this
// last action was last painted tall.
std::optional<ui::AnyElement> render_view_more_link(const std::string& last_action, const std::optional<std::string>& command,
                                               ui::App& app);

// The chip that heads a last action: the tool's short name ("create_issue" for
// "mcp__github__create_issue") in the colour of its kind (shell, edit, read, search, web, agent,
// other) over a tint of it.
ui::AnyElement render_tool_chip(ui::App& app, std::string_view tool);
// A last action as one line for rows and cards, at `text_size` (already zoomed) in `colour`: the
// tool chip, then the detail cut with an ellipsis; a shell command's line breaks read as spaces and
// its calls of the program's own tool are marked in the accent colour.
ui::AnyElement render_last_action_line(ui::App& app, std::string_view last_action, float text_size, ui::Hsla colour);

}  // namespace views::last_action
