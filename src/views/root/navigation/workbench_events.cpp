// The root view's side of the workbench: what the workbench shown asks for, and the agent details
// column it shows with the window's details panel.
#include <utility>

#include "state/changes/changes.hpp"
#include "state/layout.hpp"
#include "views/context/window_panels.hpp"
#include "views/root/vasdel_app.hpp"
#include "views/workbench/workbench.hpp"

namespace views {

void VasdelApp::on_workbench_event(const workbench::WorkbenchEvent& event, ui::Window& window,
                                   ui::Context<VasdelApp>& cx) {
  namespace we = workbench::workbench_event;
  // A host operation of the workbench changed its tabs: the sidebar's tab rows follow at once.
  if (std::holds_alternative<we::Changed>(event.event)) {
    state::changes::bump(state::changes::ChangeTopic::tabs);
    sidebar_.update(cx.app(), [](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>& scx) { s.refresh(scx); });
    return;
  }
  if (const auto* e = std::get_if<we::OpenDocument>(&event.event))
    return open_page_location(page_location::Document{e->document_id}, window, cx);
  if (const auto* e = std::get_if<we::OpenSpace>(&event.event))
    return open_page_location(page_location::Space{e->space_id}, window, cx);
  if (const auto* e = std::get_if<we::DetailsToggled>(&event.event)) {
    layout_.details_open = e->open;
    (void)layout_.save(layout_path_);
    return;
  }
  if (const auto* e = std::get_if<we::DetailsResized>(&event.event)) {
    // The default width is kept as no choice, so that a later default applies.
    layout_.details_width = e->width;
    (void)layout_.save(layout_path_);
  }
}

bool VasdelApp::hand_details_panel(float room, ui::Context<VasdelApp>& cx) {
  auto wb = page_.kind == ActivePage::Workbench ? page_.view.downcast<workbench::Workbench>() : std::nullopt;
  if (!wb) return false;
  if (std::exchange(details_from_layout_, false) || wb->read(cx.app()).details_panel() != mirror_context_panel_) {
    // Open unless the user closed it; a stored width outside what the column allows is held to it.
    const float width = workbench::details_width_from_layout(layout_.details_width);
    const bool shown = layout_.details_open.value_or(true);
    wb->update(cx.app(), [&](workbench::Workbench& w, workbench::WorkbenchContext& wcx) {
      w.set_details_panel(mirror_context_panel_, width, shown, wcx);
    });
  }
  if (wb->read(cx.app()).details_room() != room)
    wb->update(cx.app(), [&](workbench::Workbench& w, workbench::WorkbenchContext& wcx) { w.set_details_room(room, wcx); });
  return wb->read(cx.app()).details_panel_visible(cx.app());
}

}  // namespace views
