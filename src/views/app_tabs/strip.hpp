#pragma once

// The row of app tabs above the page: one chip per tab (icon, title, close control), the "+"
// button, the tab's menu, and dragging a chip along the row to reorder. The root view owns the
// tabs and hands the strip what to draw and what to do; the strip keeps nothing itself.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/kit/text_input.hpp"
#include "ui/ui.hpp"
#include "views/blocks/ui/drop_mark.hpp"
#include "views/blocks/entity_icon.hpp"
#include "views/menu/entries.hpp"
#include "views/menu/page_link.hpp"
#include "views/pages/issues/issues_page.hpp"
#include "views/sidebar/drag_payload.hpp"
#include "views/workbench/workbench.hpp"

namespace views::app_tabs {

// The payload of a dragged tab chip.
struct AppTabDrag {
  std::string id;
  std::string title;
};

// What follows the pointer while a tab is dragged: its title in a chip.
class TabGhost {
 public:
  std::string title;
  ui::AnyElement render(ui::Window& window, ui::Context<TabGhost>& cx);
};

struct StripTab {
  std::string id;
  std::string title;
  std::string icon;  // an icon name
  bool pinned = false;
  bool current = false;
  bool named = false;  // the user gave it a name
  // A space's page: the space's own icon, drawn in place of `icon`.
  std::optional<entity_icon::IconIdentity> entity{};
  // Under the title in the chip's tooltip: where the page lives ("web · Acme").
  std::string subtitle{};
  // Before the page's icon while the tabs span several workspaces: the tab's workspace, the
  // "general" mark for a tab of every workspace.
  bool general_mark = false;
  // The agent behind the page waits for the user: a dot over the page icon's corner.
  bool blocked = false;
  std::optional<entity_icon::IconIdentity> workspace_icon{};
};

struct StripInputs {
  std::vector<StripTab> tabs;
  std::optional<std::size_t> drop_index;  // where a dragged tab would land, while dragging
  // The strip lines up with the page card below it: a left margin only while the sidebar is
  // hidden, no right margin while the context panel stands beside it.
  bool sidebar_hidden = false;
  bool context_shown = false;
  // Empty slots after the tabs, as wide as unpinned chips: after closes with the mouse they keep
  // the chips where they were, so the next close button lands under the pointer.
  std::size_t held_slots = 0;
  // A line after the list with the strip's drag and freeze state, for chasing layout faults.
  struct Debug {
    bool dragging = false;
    bool kept = false;  // the room kept after closes still holds
  };
  std::optional<Debug> debug;
  // The tab being named in place and its input, shown instead of that tab's title.
  std::optional<std::string> renaming;
  std::optional<ui::View<ui::kit::InputState>> rename_input;
  ui::ScrollHandle scroll;                   // the tab list's: its children are the chips
  std::shared_ptr<ui::Bounds> plus_box = std::make_shared<ui::Bounds>();
  std::function<void(const std::string& id, ui::Window&, ui::App&)> on_select;
  // The close button and the middle button.
  std::function<void(const std::string& id, ui::Window&, ui::App&)> on_close;
  // The tab's menu, built each time it opens from what the chip showed when it was drawn: the
  // tab's id, whether it was pinned, whether it carries a name of its own.
  std::function<std::vector<menu::MenuEntry>(const std::string& id, bool pinned, bool named, ui::Window&, ui::App&)>
      tab_menu;
  // The pointer left the tab list or scrolled over it: the held slots may go.
  std::function<void(ui::Window&, ui::App&)> on_release_held;
  // A double click names the tab at once.
  std::function<void(const std::string& id, ui::Window&, ui::App&)> on_start_rename;
  std::function<void(const std::string& id, ui::Window&, ui::App&)> on_cancel_rename;
  std::function<void(ui::Window&, ui::App&)> on_new;
  // Every pointer move while a tab is dragged, wherever the pointer is: the pointer while it is
  // inside the strip's box, none outside it.
  std::function<void(const AppTabDrag&, std::optional<ui::Point>, ui::Window&, ui::App&)> on_drag_move;
  std::function<void(const AppTabDrag&, ui::Window&, ui::App&)> on_drop;
  // A page dragged from elsewhere in the window (a page link, an issue row, a workbench tab, a
  // sidebar row that names a page): every pointer move of the drag, as for a tab, and its drop on
  // the strip.
  std::function<void(const records::SavedPage&, std::optional<ui::Point>, ui::Window&, ui::App&)> on_page_drag_move;
  std::function<void(const records::SavedPage&, ui::Window&, ui::App&)> on_page_drop;
  // Shown with a single tab too: a page is being dragged and may be dropped on the strip.
  bool show_single = false;
};

// The page a dragged thing other than an app tab opens, for the payloads the strip takes.
std::optional<records::SavedPage> dragged_page(const menu::PageDrag& drag);
std::optional<records::SavedPage> dragged_page(const pages::issues::IssueDrag& drag);
std::optional<records::SavedPage> dragged_page(const workbench::TabDrag& drag);
std::optional<records::SavedPage> dragged_page(const sidebar::SidebarDrag& drag);
std::optional<records::SavedPage> dragged_page(const sidebar::TabPaneRef& drag);

// Whether the strip reports its layout: `VASDEL_DEBUG_APP_TABS` is set (read once).
bool app_tabs_debug_enabled();
// The strip's state as the report starts it ("dragging=… tabs=… unpinned=… kept=… held=…").
std::string debug_line(const StripInputs& inputs);
// The report of one layout: the state, then how many chips were measured, where the list, its
// scroll and the "+" lie and the gap between the last chip and the "+", in whole pixels.
std::string probe_line(std::string_view summary, const std::vector<ui::Bounds>& chips, ui::Bounds list, float scroll,
                       float max_scroll, ui::Bounds plus);

// The strip, or none with fewer than two tabs.
std::optional<ui::AnyElement> render_tab_strip(ui::App& app, StripInputs inputs);
// One tab of the strip, with the drop line the pointer puts before or after it; its handlers call
// the strip's (`shared`).
ui::AnyElement render_app_tab(const StripTab& tab, std::optional<ui::DropMark> drop,
                              const std::shared_ptr<StripInputs>& shared, ui::App& app);

// Where a dragged tab lands for the pointer at `x`: the index before which it goes (the count of
// tabs for the end), kept among the pinned tabs for a pinned one and after them otherwise; none
// when that is its own place. `boxes` are the chips' boxes in order; `plus` the "+" box when drawn.
std::optional<std::size_t> tab_drop_index(const std::vector<bool>& pinned, std::size_t dragged,
                                          const std::vector<ui::Bounds>& boxes, std::optional<ui::Bounds> plus, float x);
// Where a dragged page lands for the pointer at `x`: as for a tab, after the pinned tabs, and
// always somewhere.
std::size_t page_drop_index(const std::vector<bool>& pinned, const std::vector<ui::Bounds>& boxes,
                            std::optional<ui::Bounds> plus, float x);
// The index a tab dropped at slot `drop` moves to, once it has left its place `from`.
inline std::size_t move_target(std::size_t from, std::size_t drop) { return from < drop ? drop - 1 : drop; }

}  // namespace views::app_tabs

// The root view's debug lines: the one last written is kept for the UI thread, so a line the
// strip reports on every frame reaches the error stream only when it changed.
namespace views::app {

// Writes the line and a line break to the standard error stream unless it is the one this thread
// wrote last this way; remembers it.
void print_changed_debug_line(const std::string& line);
// What the strip's layout report reads when it is painted: the state line, the tab list's scroll
// handle (its bounds, offset and largest offset, and each chip's box), the "+" box and how many
// tabs there are.
struct AppTabsProbe {
  std::string summary;
  ui::ScrollHandle list;
  std::shared_ptr<ui::Bounds> plus;
  std::size_t count = 0;
};
// The report's paint step: the line of this layout, printed when it changed.
void print_app_tabs_probe(const AppTabsProbe& probe, ui::Bounds bounds, ui::Window& window);

}  // namespace views::app
