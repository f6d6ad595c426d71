// The host's events and the registry commands the root view runs.
#include "core/overloaded.hpp"
#include "state/changes/changes.hpp"
#include "state/layout.hpp"
#include "theme/theme.hpp"
#include "ui/kit/root.hpp"
#include "api/client_close_tab.hpp"
#include "api/host_events.hpp"
#include "ui/channel.hpp"
#include "views/pairing_links.hpp"
#include "views/root/vasdel_app.hpp"
#include "views/tasks/task_frame.hpp"
#include "views/workbench/workbench.hpp"
#include "views/root/navigation/sidebar_space.hpp"

namespace views {

namespace app {

void handle_host_event(std::string_view line, const HostEventSenders& senders) {
  namespace he = api::host_events;
  // A line that is not one JSON value, and an event asking nothing of the client, are left
  // without a word: the stream carries events of newer hosts too.
  const auto data = json::parse(line);
  if (!data) return;
  const auto bumped = state::changes::bump_topic_counter(*data);
  const auto event = he::read_host_event(*data, line);
  if (!event) return;
  std::visit(core::Overloaded{
                 [&](const he::PullRequests&) {
                   (void)senders.pull_requests.send({});
                   (void)senders.sidebar_refresh.send({});
                 },
                 [&](const he::CanvasLinkRequest& message) { (void)senders.messages.send(message); },
                 [&](const he::Git&) { (void)senders.sidebar_refresh.send({}); },
                 [&](const he::ConversationSeen&) { (void)senders.sidebar_refresh.send({}); },
                 [&](const he::Changed&) {
                   using state::changes::ChangeTopic;
                   if (!bumped) return;
                   switch (*bumped) {
                     case ChangeTopic::workspaces:
                     case ChangeTopic::spaces:
                     case ChangeTopic::tabs:
                     case ChangeTopic::conversations:
                     case ChangeTopic::shell_agents:
                       (void)senders.sidebar_refresh.send({});
                       break;
                     default:
                       break;
                   }
                 },
                 [&](const he::Codebase& codebase) { (void)senders.codebase.send(codebase.space_ids); },
             },
             *event);
}

}  // namespace app

void VasdelApp::zoom(ZoomStep step, ui::Window& window, ui::Context<VasdelApp>& cx) {
  auto nearest_ten = [](int p) { return std::max(50, ((p + 5) / 10) * 10); };
  const int c = nearest_ten(theme::ui_zoom_percent(cx.app()));
  int n = 100;
  if (step == ZoomStep::In) n = std::min(c, 140) + 10;
  if (step == ZoomStep::Out) n = std::max(50, std::min(c, 150) - 10);
  n = std::clamp(nearest_ten(n), 50, 150);
  if (theme::set_ui_zoom_percent(cx.app(), n) == n) return;
  layout_.zoom_percent = n == 100 ? std::nullopt : std::optional<std::uint32_t>(static_cast<std::uint32_t>(n));
  (void)layout_.save(layout_path_);
  theme::apply_ui_zoom(cx.app());
  ui::kit::Notification note;
  note.message = "Zoom " + std::to_string(n) + "%";
  note.identity = "ui-zoom";
  ui::kit::push_notification(window, std::move(note));
}

}  // namespace views

namespace views {

void VasdelApp::start_host_events(ui::Context<VasdelApp>& cx) {
  // In this order: the closed entries, the host's event thread with its four channels, then the
  // listeners of the codebase changes, the messages, the pull requests, the sidebar wake-ups
  // and the pairing links.

  // Host tabs and terminals closed anywhere in the program, kept for reopening.
  closed_listener_task_ = tasks::spawn_view_task(cx, [rx = api::client::closed_entry_receiver()](
                                                     tasks::ViewTask<VasdelApp> task) -> ui::Task<> {
    while (auto entry = co_await ui::recv(*rx)) {
      const bool kept = task.update([&](VasdelApp& root, ui::Context<VasdelApp>& rcx) {
        root.record_closed_entry(std::move(*entry), rcx);
      });
      if (!kept) co_return;
    }
  });

  auto [a_tx, a_rx] = core::channel<std::monostate>();
  auto [b_tx, b_rx] = core::channel<CanvasLinkRequest>();
  auto [c_tx, c_rx] = core::channel<std::monostate>();
  auto [d_tx, d_rx] = core::channel<std::vector<std::string>>();
  HostEventSenders senders{a_tx, b_tx, c_tx, d_tx};

  // The thread ends once nobody listens: the root view's listeners of A and B below are gone.
  api::host_events::start_event_thread(
      api_,
      [senders](std::string_view line) { app::handle_host_event(line, senders); },
      a_tx, b_tx);

  // D: the code of some spaces changed; a space overview showing one of them reads its graph again.
  channel_tasks_.push_back(tasks::spawn_view_task(cx, [rx = std::move(d_rx)](tasks::ViewTask<VasdelApp> task) mutable -> ui::Task<> {
    while (auto spaces = co_await ui::recv(rx)) {
      const bool kept = task.update([&](VasdelApp& root, ui::Context<VasdelApp>& rcx) {
        (void)reload_changed_codebase(root.page_.view, *spaces, rcx.app());
      });
      if (!kept) co_return;
    }
  }));
  // B: two agents messaged each other; the canvas shown draws a curve between their cards.
  auto messages = [](auto rx) {
    return [rx = std::move(rx)](tasks::ViewTask<VasdelApp> task) mutable -> ui::Task<> {
      while (auto message = co_await ui::recv(rx)) {
        const bool kept = task.update([&](VasdelApp& root, ui::Context<VasdelApp>& rcx) {
          const canvas::LinkEnd& from = message->from;
          const canvas::LinkEnd& to = message->to;
          if (start_overview_link_curve(root.page_.view, from, to, rcx.app())) return;
          if (start_listing_link_curve(root.page_.view, from, to, rcx.app())) return;
          // A workbench showing its space's canvas instead of the tab's panes.
          if (auto wb = root.page_.kind == ActivePage::Workbench ? root.page_.view.downcast<workbench::Workbench>() : std::nullopt)
            if (const auto& canvas = wb->read(rcx.app()).canvas())
              canvas::AgentCanvas::apply_link_curve(*canvas, from, to, rcx.app());
        });
        if (!kept) co_return;
      }
    };
  };
  channel_tasks_.push_back(tasks::spawn_view_task(cx, messages(std::move(b_rx))));
  // C: the sidebar's pull requests fetch again, once per event (a refresh the user did not ask for).
  channel_tasks_.push_back(tasks::spawn_view_task(cx, [rx = std::move(c_rx)](tasks::ViewTask<VasdelApp> task) mutable -> ui::Task<> {
    while (co_await ui::recv(rx)) {
      const bool woke = task.update([](VasdelApp& root, ui::Context<VasdelApp>& rcx) {
        root.sidebar_.update(rcx.app(), [](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>& scx) { s.refresh_pull_requests(scx); });
      });
      if (!woke) co_return;
    }
  }));
  // A: each wake-up goes on to the sidebar's own wake-up channel; its loop makes one pass for a
  // burst of them.
  event_task_ = tasks::spawn_view_task(cx, [rx = std::move(a_rx)](tasks::ViewTask<VasdelApp> task) mutable -> ui::Task<> {
    while (co_await ui::recv(rx)) {
      const bool woke = task.update([](VasdelApp& root, ui::Context<VasdelApp>& rcx) {
        root.sidebar_.update(rcx.app(), [](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>& scx) { s.refresh(scx); });
      });
      if (!woke) co_return;
    }
  });
  // Pairing links given to the program: the sidebar's "Add host" prompt opens with each one.
  if (auto links = pairing_links::receiver()) {
    pairing_task_ = tasks::spawn_view_task(cx, window_, [links](tasks::ViewTask<VasdelApp> task) -> ui::Task<> {
      while (auto link = co_await ui::recv(*links)) {
        const bool alive = task.update_in_window([&](VasdelApp& root, ui::Window& w, ui::Context<VasdelApp>& rcx) {
          root.open_add_host_prompt_with(std::move(*link), w, rcx);
        });
        if (!alive) co_return;
      }
    });
  }
}

void VasdelApp::open_add_host_prompt_with(std::string link, ui::Window& window, ui::Context<VasdelApp>& cx) {
  cx.app().update_in(sidebar_, &window, [&](sidebar::Sidebar& sb, ui::Context<sidebar::Sidebar>& scx) {
    sb.open_add_host_prompt(std::move(link), window, scx);
  });
}

}  // namespace views
