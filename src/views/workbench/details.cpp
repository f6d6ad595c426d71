// The agent details column beside the body: the window's details panel, handed over by the root
// view, shown while it has an agent to show, and sized or hidden by the user.

#include "theme/theme.hpp"
#include "views/context/window_panels.hpp"
#include "views/workbench/workbench.hpp"

namespace views::workbench {

void Workbench::set_details_panel(std::optional<ui::View<views::context::ContextPanel>> panel, float width,
                                  bool shown, WorkbenchContext& cx) {
  details_panel_ = std::move(panel);
  details_width_ = width;
  details_open_ = shown;
  cx.notify();
}

// False without a panel, without a subject, or when the subject has no conversation.
bool Workbench::details_have_agent(const ui::App& app) const {
  if (!details_panel_) return false;
  const auto& subject = details_panel_->read(app).subject();
  return subject && subject->conversation_id;
}

void Workbench::set_details_room(float room, WorkbenchContext& cx) {
  // An unchanged room asks for no new draw, so this can be called with the same value repeatedly
  // without causing redraws.
  if (room == details_room_) return;
  details_room_ = room;
  cx.notify();
}

bool Workbench::details_panel_visible(const ui::App& app) const {
  if (!details_panel_ || !details_open_ || canvas_ || !details_have_room()) return false;
  // The active id may name a tab that is no longer in the list, so it is looked up as well.
  if (!active_tab_ || !find_tab(tabs_, *active_tab_)) return false;
  return details_have_agent(app);
}

void Workbench::toggle_details(WorkbenchContext& cx) {
  details_open_ = !details_open_;
  cx.emit(WorkbenchEvent{workbench_event::DetailsToggled{details_open_}});
  cx.notify();
}

void resize_side_panel(Workbench& wb, const ui::Bounds& area, float pointer_x, WorkbenchContext& cx) {
  // The column lies at the right, so its width runs from the pointer to the area's right edge,
  // with zoom divided out. With the edge at 1200, the pointer at 900 and a zoom of 1.5 it asks for
  // 200, which is not below the hiding limit and so shows the column at its minimum of 264.
  const float asked = (area.right() - pointer_x) / theme::ui_zoom_factor(cx.app());
  const DetailsColumn now{wb.details_width_, wb.details_open_};
  const DetailsColumn next = next_details_column(now, asked);
  if (next == now) return;
  // The toggle event goes out only when the drag crosses between shown and hidden; a change of
  // width alone just redraws.
  if (next.shown != now.shown) cx.emit(WorkbenchEvent{workbench_event::DetailsToggled{next.shown}});
  wb.details_width_ = next.width;
  wb.details_open_ = next.shown;
  cx.notify();
}

void Workbench::on_details_resize_click(const ui::ClickEvent& event, ui::Window&, WorkbenchContext& cx) {
  // Only a double click of the pointer resets the width.
  if (event.keyboard || event.click_count() != 2) return;
  details_width_ = kDetailsDefaultWidth;
  // The event carries no width rather than the default number.
  cx.emit(WorkbenchEvent{workbench_event::DetailsResized{std::nullopt}});
  cx.notify();
}

}  // namespace views::workbench
