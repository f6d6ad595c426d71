/*
 * Builds one segment of a switch as a styled element: its look depends on whether its value equals
 * the current one, and its mouse handlers are attached last. A click goes through a stored handler
 * into the graph view, where the given setter runs with the segment's value. The segment holds no
 * selection of its own, so a change shows only once it is built again with another current value.
 */
#include "views/codebase_graph/choice_segment.hpp"

#include <string>
#include <vector>

#include "views/blocks/segments.hpp"
#include "views/codebase_graph/graph_paint.hpp"
#include "views/codebase_graph/graph_view.hpp"

namespace views::codebase_graph {

ui::AnyElement render_choice_segment(const GraphChoice& choice, std::size_t position, std::string_view id_prefix,
                                     std::uint8_t current, const theme::ThemeColors& colours,
                                     ui::WeakView<CodebaseGraphView> view, ChoiceSetter setter) {
  // The prefix keeps the ids of two switches apart: position 1 under "mode" becomes "mode-1".
  auto seg = ui::div()
                 .id(std::string(id_prefix) + "-" + std::to_string(position))
                 .h(ui::px(24))
                 .px(ui::rems(0.5f))
                 .flex_row()
                 .items_center()
                 .rounded(ui::px(6))
                 .cursor_pointer()
                 .font_weight(500);
  // The style calls consume the element, so each branch moves it out and assigns the result back.
  if (choice.value == current) {
    const ui::Hsla shade{0, 0, 0, 0.1f};
    seg = std::move(seg)
              .bg(theme_colour(colours, 5))
              .text_color(theme_colour(colours, 9))
              .shadow(std::vector<ui::BoxShadow>{ui::BoxShadow{{0, 1}, 3, 0, shade}, ui::BoxShadow{{0, 1}, 2, -1, shade}});
  } else {
    seg = std::move(seg).text_color(theme_colour(colours, 11)).hover(ui::HoverStyle().text_color(theme_colour(colours, 10)));
  }
  return ui::AnyElement(
      std::move(seg)
          .on_mouse_down(ui::MouseButton::Left, [](const ui::MouseDownEvent&, ui::Window& w, ui::App&) { w.stop_propagation(); })
          .on_click([stored = views::ui::StoredClick([view = std::move(view), setter, value = choice.value](
                                                        const ui::ClickEvent&, ui::Window&, ui::App& app) {
                       // A null setter makes the click do nothing. The view is held weakly, so a
                       // segment does not keep it alive.
                       if (!setter) return;
                       (void)view.update(app, [&](CodebaseGraphView& v, ui::Context<CodebaseGraphView>& cx) { setter(v, value, cx); });
                     })](const ui::ClickEvent& e, ui::Window& w, ui::App& a) { views::ui::forward_click(stored, e, w, a); })
          .child(ui::text(std::string(choice.label))));
}

}  // namespace views::codebase_graph
