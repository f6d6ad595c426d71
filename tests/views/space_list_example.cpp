/*
 * Keeps one workspace's spaces on screen with a single long-lived task. Construction starts the
 * task through reload; it fetches in the background, hands the result to apply, then sleeps until
 * the watched topic changes or the wait ends. Apply stores the result and asks for a redraw, and
 * render picks its state from that stored value alone.
 */
#include "space_list_example.hpp"

#include "api/client_spaces.hpp"
#include "theme/kit.hpp"
#include "theme/theme.hpp"
#include "views/change_counters.hpp"
#include "views/host_session.hpp"
#include "views/tasks/task_frame.hpp"

namespace views_test {

using namespace std::chrono_literals;
using views::change_counters::ChangeTopic;

namespace {
// Outside the coroutine: GCC 12 miscompiles a braced list inside a co_await expression.
const std::vector<ChangeTopic> kWatched = {ChangeTopic::spaces};
}  // namespace

SpaceList::SpaceList(std::string workspace_id, ui::Context<SpaceList>& cx) : workspace_id_(std::move(workspace_id)) {
  reload(cx);
}

// The last listing is left in place, so its rows or error stay on screen until the new answer
// comes; the loading text belongs to the first fetch only.
void SpaceList::reload(ui::Context<SpaceList>& cx) {
  // The loop holds its own copies: the connection and the workspace id outlive any one pass.
  refresh_ = views::tasks::spawn_view_task(
      cx,
      [api = views::host_api(cx.app()),
       workspace = workspace_id_](views::tasks::ViewTask<SpaceList> task) -> ui::Task<> {
        // A failed fetch does not end the loop: the error is applied like a listing and the next
        // pass tries again.
        for (;;) {
          // The job takes copies, because it runs away from the view and must not reach into it.
          auto job = task.background([api, workspace] { return api::client::list_spaces(api, workspace); });
          auto listing = co_await job;
          const bool applied = task.update(
              [&](SpaceList& list, ui::Context<SpaceList>& vcx) { list.apply(std::move(listing), vcx); });
          if (!applied) co_return;  // the view is gone
          // What ended the wait is not looked at, so a pass that ends by the time limit fetches
          // again just as a change does.
          co_await state::changes::wait_for_change(60s, kWatched);
        }
      });
}

// Success and failure are stored alike; without the notify the new value would not be drawn until
// something else caused a redraw.
void SpaceList::apply(core::Result<records::SpaceListing> listing, ui::Context<SpaceList>& cx) {
  listing_ = std::move(listing);
  cx.notify();
}

ui::AnyElement SpaceList::render(ui::Window&, ui::Context<SpaceList>& cx) {
  const auto colors = theme::get_or_build_current(cx.app());
  // Every length below is multiplied by the zoom: at 1.5 a row is 42 px high instead of 28.
  const float z = theme::ui_zoom_factor(cx.app());
  auto list = ui::div()
                  .id("space-list")
                  .key_context("SpaceList")
                  .size_full()
                  .flex_col()
                  .gap(ui::px(4 * z))
                  .p(ui::px(12 * z))
                  .bg(theme::to_ui(colors->panel()))
                  .text_color(theme::to_ui(colors->fg()))
                  .text_size(ui::px(13 * z))
                  .on_action<Reload>(cx.listener([](SpaceList& l, const Reload&, ui::Window&, ui::Context<SpaceList>& lcx) {
                    l.reload(lcx);
                  }));
  if (!listing_) {
    return std::move(list).child(ui::div().id("loading").text_color(theme::to_ui(colors->fg_subtle())).child(ui::text("Loading spaces\u2026")));
  }
  // The outer optional says whether an answer has come, the inner result whether it succeeded, so
  // this order of tests matters: the result may be read only once the optional is set.
  if (!*listing_) {
    return std::move(list).child(
        ui::div().id("error").text_color(theme::to_ui(colors->danger())).child(ui::text(listing_->error().message())));
  }
  auto row = [&](const records::SpaceSummary& space) {
    return ui::div()
        .id("space-" + space.id)
        .flex_row()
        .items_center()
        .h(ui::px(28 * z))
        .px(ui::px(8 * z))
        .rounded(ui::px(6 * z))
        .hover(ui::HoverStyle().bg(theme::to_ui(colors->hover())))
        .child(ui::text(space.name));
  };
  // Grouped spaces come first, without a heading for their group, then the ungrouped ones; the
  // rows follow the order of these two lists.
  for (const auto& group : (*listing_)->groups)
    for (const auto& space : group.spaces) list = std::move(list).child(row(space));
  for (const auto& space : (*listing_)->ungrouped) list = std::move(list).child(row(space));
  return list;
}

}  // namespace views_test
