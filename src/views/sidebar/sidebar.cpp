#include "views/sidebar/sidebar.hpp"

#include "api/client_spaces.hpp"
#include "theme/kit.hpp"
#include "theme/theme.hpp"
#include "views/change_counters.hpp"

namespace views {

using namespace std::chrono_literals;
using change_counters::Topic;

namespace {

// Outside the coroutine: GCC 12 miscompiles a braced list inside a co_await expression.
const std::vector<Topic> kWatched = {Topic::workspaces, Topic::spaces, Topic::tabs};

void visit_tree(const records::SpaceSummary& space, const std::function<bool(const records::SpaceSummary&)>& visit,
                bool& go_on) {
  if (!go_on) return;
  go_on = visit(space);
  for (const auto& child : space.children) visit_tree(child, visit, go_on);
}

}  // namespace

Sidebar::Sidebar(api::client::Client api, std::optional<std::string> workspace, bool all_workspaces,
                 ui::Context<Sidebar>& cx)
    : api_(std::move(api)), workspace_(std::move(workspace)), all_workspaces_(all_workspaces) {
  refresh(cx);
}

void Sidebar::refresh(ui::Context<Sidebar>& cx) {
  refresh_ = cx.spawn([api = api_](ui::WeakView<Sidebar> view, ui::AsyncApp app) -> ui::Task<> {
    for (;;) {
      auto workspaces = co_await app.background([&] { return api::client::list_workspaces(api); });
      if (!view.update(app.app(), [&](Sidebar& s, ui::Context<Sidebar>& scx) {
            s.apply_workspaces(std::move(workspaces), scx);
          }))
        co_return;
      // The workspace is read after the list: the first answer may have picked one.
      std::optional<std::string> workspace;
      (void)view.update(app.app(), [&](Sidebar& s, ui::Context<Sidebar>&) { workspace = s.workspace_; });
      if (workspace) {
        auto listing = co_await app.background([&] { return api::client::list_spaces(api, *workspace); });
        if (!view.update(app.app(), [&](Sidebar& s, ui::Context<Sidebar>& scx) {
              s.apply_listing(workspace, std::move(listing), scx);
            }))
          co_return;
      }
      co_await change_counters::wait_for_change_or_timeout(kWatched, 60s);
    }
  });
}

void Sidebar::apply_workspaces(core::Result<std::vector<records::WorkspaceSummary>> workspaces,
                               ui::Context<Sidebar>& cx) {
  if (!workspaces) {
    error_ = workspaces.error().message();
    cx.notify();
    return;
  }
  error_.reset();
  workspaces_ = std::move(*workspaces);
  if (!workspace_ && !all_workspaces_ && !workspaces_.empty()) {
    workspace_ = workspaces_.front().id;
    cx.emit(SidebarEvent{sidebar_event::WorkspaceChanged{workspace_}});
  }
  cx.notify();
}

void Sidebar::apply_listing(std::optional<std::string> workspace, core::Result<records::SpaceListing> listing,
                            ui::Context<Sidebar>& cx) {
  // A slow answer for a workspace the user has left since never lands in the new one.
  if (workspace != workspace_) return;
  if (!listing) {
    error_ = listing.error().message();
  } else {
    error_.reset();
    listing_ = std::move(*listing);
  }
  cx.notify();
}

void Sidebar::visit_spaces(const std::function<bool(const records::SpaceSummary&)>& visit) const {
  if (!listing_) return;
  bool go_on = true;
  for (const auto& group : listing_->groups)
    for (const auto& space : group.spaces) visit_tree(space, visit, go_on);
  for (const auto& space : listing_->ungrouped) visit_tree(space, visit, go_on);
}

std::optional<records::SpaceSummary> Sidebar::find_space(std::string_view id) const {
  std::optional<records::SpaceSummary> found;
  visit_spaces([&](const records::SpaceSummary& s) {
    if (s.id != id) return true;
    found = s;
    return false;
  });
  return found;
}

void Sidebar::click_space_row(const records::SpaceSummary& space, std::optional<std::string> tab,
                              std::optional<std::string> pane, std::optional<std::string> conversation,
                              ui::Context<Sidebar>& cx) {
  cx.emit(SidebarEvent{sidebar_event::OpenSpace{space.id, std::move(tab), std::move(pane), std::move(conversation)}});
}

void Sidebar::switch_workspace(std::string workspace, ui::Context<Sidebar>& cx) {
  if (workspace_ == workspace && !all_workspaces_) return;
  workspace_ = std::move(workspace);
  all_workspaces_ = false;
  listing_.reset();
  cx.emit(SidebarEvent{sidebar_event::WorkspaceChanged{workspace_}});
  refresh(cx);
  cx.notify();
}

void Sidebar::show_all_workspaces(ui::Context<Sidebar>& cx) {
  if (all_workspaces_) return;
  all_workspaces_ = true;
  workspace_.reset();
  listing_.reset();
  cx.emit(SidebarEvent{sidebar_event::WorkspaceChanged{std::nullopt}});
  refresh(cx);
  cx.notify();
}

void Sidebar::set_shown_location(std::optional<PageLocation> location, ui::Context<Sidebar>& cx) {
  if (shown_ == location) return;
  shown_ = std::move(location);
  cx.notify();
}

ui::AnyElement Sidebar::render(ui::Window&, ui::Context<Sidebar>& cx) {
  const auto colors = theme::get_or_build_current(cx.app());
  const float z = theme::ui_zoom_factor(cx.app());
  const auto fg = theme::to_ui(colors->fg());
  const auto subtle = theme::to_ui(colors->fg_subtle());

  auto row = [&](std::string id, std::string label, bool selected, auto on_click) {
    return ui::div()
        .id(std::move(id))
        .flex_row()
        .items_center()
        .h(ui::px(28 * z))
        .px(ui::px(8 * z))
        .rounded(ui::px(6 * z))
        .cursor_pointer()
        .text_color(selected ? fg : theme::to_ui(colors->fg_muted()))
        .bg(selected ? theme::to_ui(colors->control_active()) : ui::transparent_black())
        .hover(ui::HoverStyle().bg(theme::to_ui(colors->hover())))
        .on_click(std::move(on_click))
        .child(ui::text(std::move(label)).truncate());
  };
  auto page_row = [&](std::string id, std::string label, PageLocation location) {
    const bool selected = shown_ == location;
    return row(std::move(id), std::move(label), selected,
               cx.listener([location](Sidebar&, const ui::ClickEvent&, ui::Window&, ui::Context<Sidebar>& scx) {
                 scx.emit(SidebarEvent{sidebar_event::OpenPage{location}});
               }));
  };
  auto heading = [&](std::string text) {
    return ui::div().pt(ui::px(12 * z)).pb(ui::px(4 * z)).px(ui::px(8 * z)).text_size(ui::px(11 * z)).text_color(subtle).child(
        ui::text(std::move(text)));
  };

  std::string workspace_name = all_workspaces_ ? "All workspaces" : "";
  if (workspace_)
    for (const auto& w : workspaces_)
      if (w.id == *workspace_) workspace_name = w.name;

  auto body = ui::div()
                  .id("sidebar-body")
                  .flex_col()
                  .flex_grow(1)
                  .min_h(ui::px(0))
                  .overflow_y_scroll()
                  .px(ui::px(8 * z))
                  .child(page_row("sidebar-home", "Home", page_location::Home{}))
                  .child(page_row("sidebar-issues", "Issues", page_location::Issues{"active"}))
                  .child(page_row("sidebar-pipeline", "Pipeline", page_location::Pipeline{}))
                  .child(page_row("sidebar-agents", "Agents", page_location::List{ListingKind::agents}))
                  .child(page_row("sidebar-graph", "Graph", page_location::Graph{}));
  if (error_) {
    body = std::move(body).child(ui::div().id("sidebar-error").px(ui::px(8 * z)).pt(ui::px(12 * z)).text_color(subtle).child(
        ui::text(*error_)));
  }
  if (listing_) {
    auto space_row = [&](const records::SpaceSummary& space) {
      const bool selected = shown_ && std::holds_alternative<page_location::Space>(*shown_) &&
                            std::get<page_location::Space>(*shown_).space == space.id;
      return row("space-" + space.id, space.name, selected,
                 cx.listener([space](Sidebar& s, const ui::ClickEvent&, ui::Window&, ui::Context<Sidebar>& scx) {
                   s.click_space_row(space, std::nullopt, std::nullopt, std::nullopt, scx);
                 }));
    };
    for (const auto& group : listing_->groups) {
      body = std::move(body).child(heading(group.name));
      for (const auto& space : group.spaces) body = std::move(body).child(space_row(space));
    }
    if (!listing_->ungrouped.empty()) {
      body = std::move(body).child(heading("Spaces"));
      for (const auto& space : listing_->ungrouped) body = std::move(body).child(space_row(space));
    }
  }

  return ui::div()
      .id("sidebar")
      .size_full()
      .flex_col()
      .pt(ui::px(44 * z))
      .text_size(ui::px(13 * z))
      .text_color(fg)
      .child(ui::div()
                 .id("sidebar-workspace")
                 .px(ui::px(16 * z))
                 .pb(ui::px(8 * z))
                 .font_semibold()
                 .child(ui::text(workspace_name).truncate()))
      .child(std::move(body));
}

}  // namespace views
