/*
 * Translates a canvas event into the page event that the header's forwarding template emits.
 */
#include "views/pages/canvas_events.hpp"

#include <variant>

namespace views::pages {

PageEvent page_event_of(const canvas::CanvasEvent& event) {
  if (std::holds_alternative<canvas::CanvasEvent::Refresh>(event.form)) return PageEvent{page_event::TabsChanged{}};
  // With Refresh handled above, std::get throws if the form is not an Open.
  const auto& open = std::get<canvas::CanvasEvent::Open>(event.form);
  if (!open.tab_id && !open.conversation_id) return PageEvent{page_event::Open{page_location::Space{open.space_id}}};
  return PageEvent{page_event::OpenSpace{open.space_id, open.tab_id, open.conversation_id, open.pane_id}};
}

}  // namespace views::pages
