#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "records/pulls.hpp"
#include "records/running.hpp"
#include "records/workspaces.hpp"
#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"
#include "views/menu/entries.hpp"
#include "views/model/agent_tree/agent_tree.hpp"
#include "views/model/run_tree/run_tree.hpp"
#include "views/page_location.hpp"
#include "views/blocks/look.hpp"
#include "views/model/wording/wording.hpp"
#include "views/sidebar/pull_tree/pull_links.hpp"
#include "views/sidebar/detail/running_texts.hpp"
#include "views/sidebar/sidebar.hpp"

// The pieces of the sidebar's pull requests and Run tabs: the page row above a tab's list, the
// groups that fold, the request rows with their detail rows, and the rows of what runs with
// their menus and the actions those send.
namespace views::sidebar {

namespace pulls {
// The request row's menu: "Open" its checkout and its agent, "Open in browser", then the copies.
std::vector<menu::MenuEntry> build_pull_request_menu(const records::PullRequestSummary& pr,
                                                     const std::optional<records::ConversationSummary>& linked,
                                                     ui::WeakView<Sidebar> weak);

// A group of the pulls tab that folds: its header row, then its rows while open.
struct PullGroup {
  std::string key;
  bool open_by_default = true;
  ui::AnyElement leading;
  std::string title;
  std::optional<std::string> hint;
  std::uint64_t count = 0;         // shown open or folded; 0 shows none
  std::uint64_t folded_count = 0;  // shown only while folded, when `count` is 0
  std::vector<ui::AnyElement> children;
};
ui::AnyElement render_pull_group(Sidebar& s, PullGroup g, ui::Context<Sidebar>& cx);
// "{space}: could not refresh {requests} ({why})" for a group the host could not refresh; no
// space, no prefix.
ui::AnyElement render_group_refresh_error(const ui::Look& look, const records::SpaceSummary* space,
                                          const records::PullRequestGroup& group, const std::string& error);
}  // namespace pulls

struct RunPullsParts {
  // ---- Shared ----
  // A line of text in a tab's list (an error, an empty list), 12 px in `color`; `wraps` lets a long
  // text take more lines.
  static ui::AnyElement section_line(const ui::Look& look, std::string id, std::string text,
                                     ui::Hsla color, bool wraps);

  // ---- What runs ----
  static std::vector<ui::AnyElement> render_running_section(Sidebar& s, ui::Context<Sidebar>& cx);
  // `icon`: a glyph's name, or (for a space) none, which draws the space's own icon.
  static std::pair<ui::AnyElement, bool> run_group_header(Sidebar& s, const std::string& key, std::string_view icon,
                                                          std::string title, std::optional<std::string> hint,
                                                          std::optional<std::string> count, ui::Context<Sidebar>& cx,
                                                          const records::SpaceSummary* space = nullptr);
  // Each row's whole menu, from the record as the sidebar holds it when the menu opens.
  static std::vector<menu::MenuEntry> process_menu(ui::App& app, const Sidebar& s, ui::WeakView<Sidebar> weak,
                                                   const records::RunningProcess& p, const records::SpaceSummary& space);
  static std::vector<menu::MenuEntry> container_menu(const Sidebar& s, ui::WeakView<Sidebar> weak,
                                                     const records::RunningContainer& c,
                                                     const records::SpaceSummary& space);
  static std::vector<menu::MenuEntry> build_menu(ui::App& app, const Sidebar& s, ui::WeakView<Sidebar> weak, const records::RunningBuild& b,
                                                 const records::SpaceSummary& space);
  static std::string describe_current_host_name(const Sidebar& s);

  // ---- Pull requests ----
  static ui::Hsla pull_color(const ui::Look& look, records::PullRequestStatus status);
};

// The address "host:port" of each port, in order: what the row's copy actions hold.
std::vector<std::string> format_port_addresses(std::string_view host, const std::vector<std::uint16_t>& ports);

namespace running {
// The first port as a pill (":3000"), then "+n" in faint text for the n others; none without ports.
std::optional<ui::AnyElement> make_port_chip(const ui::Look& look, const std::vector<std::uint16_t>& ports);
// One copy entry per (label, text), in order: the "copy" icon, and a click puts the text on the
// clipboard.
std::vector<menu::MenuEntry> make_copy_entries(std::vector<std::pair<std::string, std::string>> pairs);
// A process or build row's "Stop process" / "Stop build" entry, appended to `entries` when the
// row has something to stop; choosing it hands the target to the sidebar's stop action.
void stop_process_entry(const std::optional<RunningAction>& target, ui::WeakView<Sidebar> weak,
                        std::vector<menu::MenuEntry>& entries);
void stop_build_entry(const std::optional<RunningAction>& target, ui::WeakView<Sidebar> weak,
                      std::vector<menu::MenuEntry>& entries);
}  // namespace running

}  // namespace views::sidebar

namespace views::ui {

// A 14 × 14 box with an 8 × 8 disc of `color` in its middle.
AnyElement make_status_dot(const Look& look, Hsla color);
// A small text (11) in the faint colour.
AnyElement make_faint_label(const Look& look, std::string text);

// A row menu entry with an icon whose choice hands `action` to the sidebar's confirm step (which
// asks first for a stop); nothing once the sidebar is gone.
menu::MenuEntry make_icon_menu_entry(std::string label, std::string_view icon, sidebar::running::RunningAction action,
                                     WeakView<sidebar::Sidebar> weak);

}  // namespace views::ui
