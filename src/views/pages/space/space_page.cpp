/*
 * Turns a request located at a space into a workbench view, and gives none for any other location
 * before anything is built.
 */
#include "views/pages/space/space_page.hpp"

#include "views/host_session.hpp"
#include "views/workbench/workbench.hpp"

namespace views::pages::space {

std::optional<ui::AnyView> build_workbench_page(const PageRequest& request, ui::App& app) {
  const auto* space = std::get_if<page_location::Space>(&request.location);
  if (!space) return std::nullopt;
  workbench::Workbench::Start start;
  // The request's summary is used only when its id matches the location's; otherwise the start
  // carries the id alone, so another space's details never end up under this one.
  if (request.space && request.space->id == space->space) start.space = *request.space;
  else start.space.id = space->space;
  start.ancestors = request.ancestors;
  start.active_tab = request.tab;
  start.active_pane = request.pane;
  start.reveal_conversation = request.conversation;
  auto view = app.new_view<workbench::Workbench>([&](workbench::WorkbenchContext& cx) {
    return workbench::Workbench(views::host_api(app), std::move(start), cx);
  });
  return ui::AnyView(view);
}

}  // namespace views::pages::space
