#pragma once

#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/conversations.hpp"
#include "ui/ui.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/ui/framework_names.hpp"

// The rows of detail panels: a link that opens what it names, and a property's label beside its
// value. The callers give the ids, texts and click handlers.
namespace views::ui {

// A 28 × zoom row with the icon (when given) and the label, cut to the room it has.
ui::Div render_link_row(const Look& look, std::string id, std::optional<ui::AnyElement> icon, std::string label);

// The label in a cell of 80 × zoom, and the value in the rest of the row.
ui::Div render_property_row(const Look& look, std::string label, ui::AnyElement value);

// A section of a details panel, 1.5 rem below what is above it: a 28 × zoom header (`id`) with the
// label, and the count when above 0, then the hint when the count is 0, then the children.
ui::Div render_details_section(const Look& look, std::string id, std::string label, std::size_t count,
                             std::optional<std::string> hint, std::vector<ui::AnyElement> children);


// One row of a details list: the label in a fixed 88 × zoom cell (faint), the value in the rest
// of the row, so a long value never squeezes its label. The list sets the text size.
ui::Div render_detail_row(const Look& look, std::string_view label, std::string_view value);

// One step of an agent's checklist: a 14 × 18 (× zoom) box holding the accent "issue-done" or the
// faint "issue-todo" icon, then the text, struck through with a 1-pixel line once done. The
// step's current flag changes nothing here.
ui::Div render_step_row(const Look& look, const records::ConversationStep& step);

// Appends one `render_detail_row` per (label, value) pair to a container's children, in list order.
template <typename Children, typename Pairs>
void extend_children_with_detail_rows(Children& children, const Pairs& pairs, const Look& look) {
  children.reserve(children.size() + std::size(pairs));
  for (const auto& pair : pairs) children.push_back(ui::AnyElement(render_detail_row(look, pair.label, pair.value)));
}

// Appends one `render_step_row` per step to a container's children, in list order.
template <typename Children>
void extend_children_with_step_rows(Children& children, const std::vector<records::ConversationStep>& steps,
                                    const Look& look) {
  children.reserve(children.size() + steps.size());
  for (const auto& step : steps) children.push_back(ui::AnyElement(render_step_row(look, step)));
}

}  // namespace views::ui
