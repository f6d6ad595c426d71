#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "ui/ui.hpp"
#include "views/blocks/entity_icon.hpp"
#include "views/blocks/look.hpp"
#include "views/menu/entries.hpp"
#include "views/sidebar/sidebar.hpp"

// The rows the sidebar's lists share: the plus button of a row, a titled section's drop mark
// (the section itself is `Sidebar::render_section`), a workspace's header in the lists of every
// workspace, the navigation rows, and the row of an empty list.
namespace views::sidebar {

using CreateEntries = std::function<std::vector<menu::MenuEntry>(Sidebar&, ui::Context<Sidebar>&)>;
// What a plus button's click opens: a menu under `button`, where the button was last drawn.
using CreateOpener = std::function<void(Sidebar&, const ui::Bounds& button, ui::Window&, ui::Context<Sidebar>&)>;

// The round plus button of a row: it shows while the pointer is over the row of the hover group
// `group`, and a click runs `open` (not the row's own click).
ui::Div render_create_button(std::string id, std::string group, CreateOpener open, ui::Context<Sidebar>& cx);
// The same, the click going on to the elements under the button unless `stop_click`.
ui::Div render_create_button(std::string id, std::string group, CreateOpener open, ui::Context<Sidebar>& cx,
                             bool stop_click);

// The mark of where a dragged row would land on `row`, when the sidebar's drop target is `key`:
// an accent bar a pixel above the row (before) or below it (after), or the row tinted with the
// accent (into).
ui::Div with_drop_mark(const ui::Look& look, ui::Div row, const std::optional<DropHover>& hover,
                       std::string_view key);

// A workspace's header row in the lists of every workspace: its icon, its name (cut to fit) and
// its fold caret, which folds `key` on a click, then the plus that runs `open_create`. Ids: the
// bar is `key`, the row "row-" + key (the plus's hover group "bar-" + key), the plus "create-" + key.
// The icon is drawn as given: an identity without a name draws the default badge.
ui::Div render_workspace_row(const std::string& key, const std::string& name, entity_icon::IconIdentity icon, bool open,
                             CreateOpener open_create, ui::Context<Sidebar>& cx);

// A navigation row of the sidebar's top list ("Home", "Issues", "Documents", "Graph"): 28 high,
// rounded, weight 500 in fg-subtle, the hover background; the caller adds its icon and label.
ui::Div build_nav_row(const ui::Look& look, std::string id);

// The button at the end of an empty section's row that makes the section's first item.
struct EmptyRowAction {
  std::string id;
  ui::Handler<ui::ClickEvent> on_click;
};
// The quiet one-line row a list shows in place of rows it does not have ("No documents yet."),
// with the id a test or the driver looks for when given, and a "plus" button when the section
// can make its first item.
ui::AnyElement render_empty_row(const ui::Look& look, std::string text, std::optional<std::string> id = std::nullopt,
                                std::optional<EmptyRowAction> create = std::nullopt);
// A "Retry" button on a row of its own, at the rows' indent, whose click calls `retry`.
ui::AnyElement render_retry_row(std::string id, std::function<void(Sidebar&, ui::Context<Sidebar>&)> retry,
                                ui::Context<Sidebar>& cx);
// What a list shows in place of its rows when it could not be loaded: the sentence saying what
// and why ("Could not load documents: the host's answer could not be read."), in the danger
// colour and wrapping, over a "Retry" button (`id` + "-retry") whose click calls `retry`.
std::vector<ui::AnyElement> render_failed_rows(std::string id, std::string text,
                                               std::function<void(Sidebar&, ui::Context<Sidebar>&)> retry,
                                               ui::Context<Sidebar>& cx);
// While no workspace is known (its list still coming, or refused) a list of what lives in one has
// no "nothing here" to say: the rows it shows instead, skeleton rows (`id` + "-loading") or the
// host's reason with a Retry that asks for the workspaces again (`id` + "-error"). For a known
// workspace the same (`id` + "-spaces-error") while its spaces could not be listed, else empty;
// empty too once the host has answered that it has no workspace.
std::vector<ui::AnyElement> render_without_workspace(const Sidebar& s, const std::string& id, ui::Context<Sidebar>& cx);

}  // namespace views::sidebar

namespace views::ui {

// Rows with a dot and a bar of each width given (a share of the row), while a list loads.
ui::AnyElement render_skeleton_rows(const ui::Look& look, std::string id, std::initializer_list<float> widths);

}  // namespace views::ui
