#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"
#include "views/model/strings/text_lists.hpp"

// The shared list row of the sidebar and nearby views, its truncated text, and the connectors of
// tree columns.
namespace views::ui {

// A 28 × zoom row: id, rounded 6 × zoom, 0.5 rem side padding, 0.5 rem gap, weight 500 in
// `fg-subtle`, pointer cursor; `hover` background and `fg-muted` text under the pointer.
ui::Div build_list_row(ui::App& app, std::string id);
// The same row for an id that is a fixed text.
ui::Div build_list_row_static_id(ui::App& app, std::string_view id);

// One line of text that may shrink to nothing, ending in "…" when cut.
ui::Text make_truncated_text(std::string text);
// The same label for a fixed text.
ui::Text build_truncated_label(std::string_view text);
// A name from the host as any single-line place shows it: at most as many characters as the
// widest row can show (a host may send names of any length). Line breaks and directional
// controls are made harmless by the text element itself.
std::string shown_name(std::string name);


// The built elements of the slots that hold one, moved out in slot order (a row's badges, some of
// which a record may not call for).
template <std::size_t N>
std::vector<ui::AnyElement> collect_present_elements(std::array<std::optional<ui::AnyElement>, N>&& slots) {
  return ::strings::collect_present(std::move(slots));
}

}  // namespace views::ui

namespace views::ui {

// The children as a tree column (15 × zoom in, 12 × zoom padding, 1 × zoom between rows), each
// wrapped with its connector; the last one marked as last.
ui::Div wrap_children(ui::App& app, std::vector<ui::AnyElement> children);
// Appends the children to `column` in order, each wrapped with its connector, the one numbered
// as many as there are children marked as last.
void number_tree_children(ui::App& app, std::vector<ui::AnyElement> children, ui::Div& column);

// A one-line label of up to three parts, 6 apart, that takes the width it is given and may give
// all of it up: the leading text (12, faint) when given, the main text cut with "…", and the
// trailing text (12, faint), which gives way too, when given.
Div render_title_parts(App& app, std::optional<std::string> leading, std::string main,
                       std::optional<std::string> trailing);

// A child of a tree column with its connector: an elbow into the child, and for all but the last
// child a line that runs on to the next sibling.
::ui::Div wrap_tree_branch(::ui::App& app, ::ui::AnyElement child, bool last);

}  // namespace views::ui
