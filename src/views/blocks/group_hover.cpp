/*
 * Passes an element through and attaches one style that applies while its named group is hovered;
 * the `_by_text` forms copy the name into an owned string and forward. As a later call replaces
 * the earlier hover style, chaining two of these keeps only the last one's effect.
 */
#include "views/blocks/group_hover.hpp"
#include "views/blocks/ui/framework_names.hpp"

#include <utility>

#include "views/blocks/look.hpp"

namespace views::ui {

ui::Div reveal_on_group_hover(ui::Div element, std::string group) {
  return std::move(element).set_group_hover(std::move(group), ui::HoverStyle{}.opacity(1));
}

ui::Div reveal_on_group_hover_by_text(ui::Div element, std::string_view group) {
  return reveal_on_group_hover(std::move(element), std::string(group));
}

ui::Div show_on_group_hover(ui::Div element, std::string group) {
  return std::move(element).set_group_hover(std::move(group), ui::HoverStyle{}.visibility(ui::Visibility::Visible));
}

ui::Div show_on_group_hover_by_text(ui::Div element, std::string_view group) {
  return show_on_group_hover(std::move(element), std::string(group));
}

// The padding replaces the element's own right padding and is not added to it: with 8 of its own
// and a `width` of 48, the row ends up with 48, not 56.
ui::Div pad_on_group_hover(ui::App& app, ui::Div element, std::string group, float width) {
  return std::move(element).set_group_hover(std::move(group), ui::HoverStyle{}.pr(Look(app).px(width)));
}

}  // namespace views::ui
