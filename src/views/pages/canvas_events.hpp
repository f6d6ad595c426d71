#pragma once

#include "ui/ui.hpp"
#include "views/canvas/agent_canvas.hpp"
#include "views/page_event.hpp"

namespace views::pages {

// A canvas's request as the page holding it passes it on: a refresh as the data-less tabs event;
// an open as the page's open event for the space, at the card's tab, pane and conversation, and a
// card naming only its space (a group card) as that space's page.
PageEvent page_event_of(const canvas::CanvasEvent& event);

// The canvas handler of the space overview and the listing page.
template <typename Page>
void forward_canvas_event(Page&, const canvas::CanvasEvent& event, ui::Context<Page>& cx) {
  cx.emit(page_event_of(event));
}

}  // namespace views::pages
