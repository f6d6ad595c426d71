// The sidebar's Run tab: what the host runs in the spaces shown (processes with their workers and
// ports, Docker containers, builds), by space or by kind; each row with its buttons and its menu,
// and the stops, starts and restarts that those send.
#include <algorithm>
#include <iterator>
#include <unordered_map>

#include <fmt/format.h>

#include "api/client.hpp"
#include "api/failure.hpp"
#include "remote/connection.hpp"
#include "remote/process_log.hpp"
#include "ui/kit/root.hpp"
#include "views/blocks/boxes.hpp"
#include "views/blocks/entity_icon.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/lazy_list.hpp"
#include "views/blocks/measure.hpp"
#include "views/blocks/tips.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/rows.hpp"
#include "views/blocks/segments.hpp"
#include "views/blocks/ui/framework_names.hpp"
#include "views/sidebar/sidebar.hpp"
#include "views/sidebar/tree_row.hpp"
#include "views/dialogs.hpp"
#include "views/dialogs_of_records.hpp"
#include "views/host_call.hpp"
#include "views/menu/popup.hpp"
#include "views/model/agent_status/agent_status.hpp"
#include "views/model/agent_tree/agent_tree.hpp"
#include "views/model/relative_time/relative_time.hpp"
#include "views/sidebar/detail/collapsible_section.hpp"
#include "views/sidebar/detail/host_requests.hpp"
#include "views/sidebar/detail/icon_images.hpp"
#include "views/sidebar/detail/list_tabs.hpp"
#include "views/sidebar/detail/render_parts.hpp"
#include "views/sidebar/detail/row_lists.hpp"
#include "views/sidebar/detail/run_order.hpp"
#include "views/sidebar/detail/run_pulls_parts.hpp"
#include "views/sidebar/detail/sidebar_order.hpp"
#include "views/sidebar/detail/spaces_list.hpp"
#include "views/sidebar/detail/section_header.hpp"
#include "views/tasks/task_frame.hpp"
#include "views/menu/copy_entry.hpp"
#include "views/common/open_outside.hpp"

namespace views::ui {

// The dot measures 8 inside a fixed box of 14, the size at which the group headers draw their
// icons, so labels after a dot start as far in as labels after an icon. Both sizes go through
// `look.px`.
ui::AnyElement make_status_dot(const Look& look, ui::Hsla color) {
  return ui::AnyElement(ui::div().flex_none().size(look.px(14)).flex_row().items_center().justify_center().child(
      ui::div().size(look.px(8)).rounded_full().bg(color)));
}

// The label neither shrinks nor wraps, so in a narrow row it keeps its full width and other
// content has to give way. That is why callers test the room for usage texts before they add one.
ui::AnyElement make_faint_label(const Look& look, std::string text) {
  return ui::AnyElement(
      ui::div().flex_none().whitespace_nowrap().text_size(look.px(11)).text_color(hsla(look.c().fg_faint())).child(ui::text(std::move(text))));
}

}  // namespace views::ui

namespace views::sidebar::running {

// Shows the first port and how many more there are: no ports give nullopt and thus no chip, {3000}
// gives ":3000", and {3000, 3001, 9229} gives ":3000" followed by a faint "+2". The order of
// `ports` therefore decides which port is seen.
std::optional<ui::AnyElement> make_port_chip(const ui::Look& look, const std::vector<std::uint16_t>& ports) {
  if (ports.empty()) return std::nullopt;
  const auto& c = look.c();
  auto chip = ui::div()
                  .flex_none()
                  .h(look.px(16))
                  .px(look.px(4))
                  .rounded_full()
                  .flex_row()
                  .items_center()
                  .bg(ui::hsla(c.line()))
                  .text_size(look.px(11))
                  .text_color(ui::hsla(c.fg_subtle()))
                  .child(ui::text(":" + std::to_string(ports.front())));
  // From here on there are at least two ports, as the empty list returned earlier, so the `size()
  // - 1` below is 1 or more and cannot wrap around.
  if (ports.size() == 1) return ui::AnyElement(std::move(chip));
  return ui::AnyElement(ui::div().flex_none().flex_row().items_center().gap(ui::rems(0.25f)).child(std::move(chip)).child(
      ui::make_faint_label(look, "+" + std::to_string(ports.size() - 1))));
}

// Adds nothing when `target` is unset. The list then stays empty, and `build_running_row_menu`
// leaves out the separator that would otherwise stand before it.
void stop_process_entry(const std::optional<RunningAction>& target, ui::WeakView<Sidebar> weak,
                        std::vector<menu::MenuEntry>& entries) {
  if (target) entries.push_back(ui::make_icon_menu_entry("Stop process", "stop", *target, std::move(weak)));
}

// The counterpart for builds: an unset `target` means a build that cannot be stopped, and
// `entries` is left as it was.
void stop_build_entry(const std::optional<RunningAction>& target, ui::WeakView<Sidebar> weak,
                      std::vector<menu::MenuEntry>& entries) {
  if (target) entries.push_back(ui::make_icon_menu_entry("Stop build", "stop", *target, std::move(weak)));
}

}  // namespace views::sidebar::running

namespace views::sidebar {

using ui::hsla;
using ui::Look;
namespace run = sidebar::running;
namespace rt = state::run_tree;

namespace {

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// tone added later. Faint leaves the switch and takes the final return, as would a value outside
// the enumerators.
ui::Hsla tone_color(const Look& look, run::Tone tone) {
  const auto& c = look.c();
  switch (tone) {
    case run::Tone::Danger: return hsla(c.danger());
    case run::Tone::Working: return hsla(c.status_in_progress());
    case run::Tone::Done: return hsla(c.done());
    case run::Tone::Faint: break;
  }
  return hsla(c.fg_faint());
}

// The handler is kept behind a shared pointer to const, so copies of the action share one handler.
// As it is const when called, a handler must not change what it captured; those below copy their
// captured action on each click.
sidebar::TreeRowAction row_action(std::string label, std::string_view icon, sidebar::TreeRowHandler f,
                                  bool danger = false) {
  return sidebar::TreeRowAction{std::move(label), icon, std::make_shared<const sidebar::TreeRowHandler>(std::move(f)),
                                danger};
}

// A button that touches nothing of the sidebar (a copy, a browser).
sidebar::TreeRowAction outside_action(std::string label, std::string_view icon,
                                      std::function<void(ui::Window&, ui::App&)> f) {
  // Adapts a function of window and app to the row handler's signature by dropping the sidebar
  // argument and taking the app from the context.
  return row_action(std::move(label), icon,
                    [f = std::move(f)](Sidebar&, ui::Window& w, ui::Context<Sidebar>& cx) { f(w, cx.app()); });
}

// A click goes to `confirm_running_action`, so an action that has a question to ask puts it to the
// user before anything is sent to the host.
sidebar::TreeRowAction running_action(std::string label, std::string_view icon, run::RunningAction action,
                                      bool danger = false) {
  return row_action(
      std::move(label), icon,
      [action = std::move(action)](Sidebar& s, ui::Window& w, ui::Context<Sidebar>& cx) {
        Sidebar::confirm_running_action(s, action, w, cx);
      },
      danger);
}

// A row's stop button: a copy of the row's item goes to the sidebar's stop handler.
sidebar::TreeRowAction stop_action(std::string label, run::RunningAction item) {
  // Takes the same road as `running_action`, by way of `on_stop_click`, but with the "stop" icon
  // and the danger mark fixed, so that the stop buttons of processes, containers and builds look
  // alike.
  return row_action(
      std::move(label), "stop",
      [item = std::move(item)](Sidebar& s, ui::Window& w, ui::Context<Sidebar>& cx) { Sidebar::on_stop_click(s, item, w, cx); },
      true);
}

// The menu's form of `running_action`: a menu entry is handed no sidebar, so it carries a weak
// handle and reaches the sidebar through `update_in`. The result is dropped on purpose, because a
// sidebar that is gone has nothing left to act on.
std::function<void(ui::Window&, ui::App&)> run_on_sidebar(ui::WeakView<Sidebar> weak, run::RunningAction action) {
  return [weak = std::move(weak), action = std::move(action)](ui::Window& w, ui::App& app) {
    (void)weak.update_in(app, w, [&](Sidebar& s, ui::Context<Sidebar>& scx) {
      Sidebar::confirm_running_action(s, action, w, scx);
    });
  };
}

// "Open agent": the row's space, at the agent that runs it.
sidebar::TreeRowAction open_agent_action(std::string agent, std::string space_id) {
  return row_action("Open agent", "bot",
                    [agent = std::move(agent), space_id = std::move(space_id)](Sidebar& sb, ui::Window&,
                                                                                 ui::Context<Sidebar>& scx) {
                      // The space is looked up at the click, not when the row is built, so a space
                      // that has left since then makes the button do nothing. The agent goes in as
                      // the last argument, which `open_running_space` leaves empty.
                      if (auto sp = sb.find_space(space_id)) sb.click_space_row(*sp, std::nullopt, std::nullopt, agent, scx);
                    });
}

using MenuMaker = Sidebar::RunningMenuMaker;

// The host name of the ports, taken once per render of the section.
thread_local const std::string* tl_host_name = nullptr;
// The shown spaces by id, for the rows built in a render of the section.
using SpacesById = std::unordered_map<std::string_view, const records::SpaceSummary*>;
// Null except while `render_running_section` runs, which points it at a map on its own stack. The
// map's keys are views of the ids inside the space records, so neither the map nor a pointer taken
// from it may be kept after the render.
thread_local const SpacesById* tl_spaces = nullptr;

// Gives null in three cases: outside a render of the section, for a record without a space id, and
// for a space that is not among those shown. `render_run_rows` leaves such a record out.
const records::SpaceSummary* space_of(const RunThingRecord& r) {
  if (!tl_spaces || !r.space_id) return nullptr;
  const auto it = tl_spaces->find(*r.space_id);
  return it == tl_spaces->end() ? nullptr : it->second;
}

// Searches one kind of item through all spaces of the held listing. The member pointer picks the
// kind, for example `&records::SpaceRunning::processes`, and the first match wins. The result
// points into the sidebar's own listing, so use it at once and don't store it across an update.
// Null means that no listing is held or that the item has left it.
template <typename T, typename Match>
const T* find_record(const Sidebar& s, std::vector<T> records::SpaceRunning::*list, Match match) {
  const auto* listing = s.running.value();
  if (!listing) return nullptr;
  for (const auto& space : listing->spaces)
    for (const auto& item : space.*list)
      if (match(item)) return &item;
  return nullptr;
}

std::int64_t now_millis() { return state::relative_time::now_millis(); }

}  // namespace

ui::AnyElement Sidebar::finish_running_row(ui::App& app, sidebar::TreeRow row, ui::WeakView<Sidebar> weak,
                                           RunningMenuMaker make) {
  // Rows of one command ("vite --host" in each space) are told apart by their space: it keeps up to
  // half of the room it shares with the command.
  row.detail_first = true;
  // The id is copied out first because the call below moves `row` away, and the order in which a
  // call's arguments are evaluated is not fixed: reading `row.id` there could find an emptied
  // string.
  std::string id = row.id;
  return menu::with_context_menu(std::move(id), Sidebar::render_tree_row(app, std::move(row), weak),
                                 [weak, make = std::move(make)](ui::Window&, ui::App& a) {
                                   // This runs when the menu opens, which may be long after the
                                   // row was drawn. `make` gets the sidebar as it is then, so the
                                   // entries follow the current listing; a sidebar that is gone
                                   // gives an empty menu.
                                   auto view = weak.upgrade();
                                   if (!view) return std::vector<menu::MenuEntry>{};
                                   return make(a, view->read(a), weak);
                                 });
}

std::string RunPullsParts::describe_current_host_name(const Sidebar& s) {
  // During a render of the section the name is already worked out, so each row reuses it. Menus
  // open outside the render, where the pointer is null, and work it out from the client; without a
  // client the name is "localhost".
  if (tl_host_name) return *tl_host_name;
  if (!s.api_) return "localhost";
  return run::describe_host_name(remote::connection::current_host(*s.api_));
}

menu::MenuEntry Sidebar::make_open_agent_entry(ui::App& app, std::string agent_id, std::string space_id,
                                               ui::WeakView<Sidebar> weak) {
  // The entry's detail is the agent's name and status phrase, joined by a middle dot. When no
  // conversation is found for the id, the entry stays usable and just has no detail.
  auto entry = menu::MenuEntry::item("Open agent").with_icon(menu::MenuIcon::named("bot"));
  if (auto status = ui::describe_conversation_by_id(app, agent_id, now_millis()))
    entry = ui::set_menu_entry_detail(std::move(entry), status->name + " \u00b7 " + status->phrase);
  return std::move(entry).on_select([weak = std::move(weak), agent_id = std::move(agent_id),
                                     space_id = std::move(space_id)](ui::Window& w, ui::App& a) {
    (void)weak.update_in(a, w, [&](Sidebar& sb, ui::Context<Sidebar>& scx) {
      // The visitor fills `space` with a copy of the record, and the click comes after the visit
      // has ended. `click_space_row` thus works on a value of its own while it changes the
      // sidebar, not on a record inside the lists being walked.
      std::optional<records::SpaceSummary> space;
      sb.visit_spaces(Sidebar::find_space_visitor(space_id, space));
      // A space removed since the menu opened has no row to click.
      if (space) sb.click_space_row(*space, std::nullopt, std::nullopt, agent_id, scx);
    });
  });
}

// Each pair is a label and the text that its entry copies. The pairs are taken by value so that
// both strings can be moved into the entries, which keep the order of the pairs.
std::vector<menu::MenuEntry> running::make_copy_entries(std::vector<std::pair<std::string, std::string>> pairs) {
  std::vector<menu::MenuEntry> out;
  out.reserve(pairs.size());
  for (auto& [label, text] : pairs) out.push_back(views::ui::make_copy_entry(std::move(label), std::move(text)));
  return out;
}

// Host "localhost" with ports {3000, 5173} gives "localhost:3000" and "localhost:5173". The result
// has one address per port, in the same order; `make_port_menu_entries` relies on this when it
// uses one index for both lists.
std::vector<std::string> format_port_addresses(std::string_view host, const std::vector<std::uint16_t>& ports) {
  std::vector<std::string> out;
  out.reserve(ports.size());
  for (const auto port : ports) out.push_back(std::string(host) + ":" + std::to_string(port));
  return out;
}

// Gives at most one action, for the first port, the one that the chip shows in full. The other
// ports are reached through the row's menu, which has an entry for each. The list is empty when
// there are no ports.
std::vector<sidebar::TreeRowAction> Sidebar::make_open_port_entries(const Sidebar& s,
                                                                     const std::vector<std::uint16_t>& ports) {
  std::vector<sidebar::TreeRowAction> out;
  if (ports.empty()) return out;
  const std::string host = RunPullsParts::describe_current_host_name(s);
  // The address is built with the row and captured as text, so a click opens the address as it was
  // at the render and needs nothing from the sidebar.
  const std::string url = port_url(s, ports.front());
  out.push_back(outside_action("Open " + host + ":" + std::to_string(ports.front()) + " in browser", "open",
                               [url](ui::Window&, ui::App& app) { ui::open_in_browser(app, url); }));
  return out;
}

std::string Sidebar::port_url(const Sidebar& s, std::uint16_t port) {
  return fmt::format("http://{}:{}", RunPullsParts::describe_current_host_name(s), port);
}

// Gives exactly one entry per port, in the order of `ports`. `process_menu` counts on that number
// to find where its own entry goes, so an entry added or left out here shifts that place.
std::vector<menu::MenuEntry> Sidebar::make_port_menu_entries(const Sidebar& s, const std::vector<std::uint16_t>& ports) {
  const std::string host = RunPullsParts::describe_current_host_name(s);
  std::vector<menu::MenuEntry> out;
  out.reserve(ports.size());
  const auto addresses = format_port_addresses(host, ports);
  for (std::size_t i = 0; i < ports.size(); ++i)
    out.push_back(menu::MenuEntry::item("Open " + addresses[i] + " in browser")
                      .with_icon(menu::MenuIcon::named("open"))
                      .on_select([url = port_url(s, ports[i])](ui::Window&, ui::App& app) { ui::open_in_browser(app, url); }));
  return out;
}

// The common body of the process, container and build menus. The port entries come first, then the
// log, the copies, the details and the space, and last the caller's `extra` after a separator. The
// handlers capture strings and details by value, so an open menu does not depend on the listing it
// was made from.
std::vector<menu::MenuEntry> Sidebar::build_running_row_menu(
    const std::vector<std::uint16_t>& ports, const std::string& space_id, const std::string& title,
    const std::string& log_key, const std::vector<std::pair<std::string, std::string>>& copies,
    const run::Details& details, std::vector<menu::MenuEntry> extra, ui::WeakView<Sidebar> weak) const {
  const Sidebar& s = *this;
  std::vector<menu::MenuEntry> out = make_port_menu_entries(s, ports);
  // One more entry at the front when there is a port, so the port part is `ports.size() + 1` long,
  // or 0 long without ports. `process_menu` repeats this sum; change both together.
  if (!ports.empty()) out.push_back(views::ui::make_copy_entry("Copy address", port_url(s, ports.front())));
  // The log entry needs both a client and an address for this key. If either is missing, the entry
  // is left out rather than shown without effect.
  if (s.api_)
    if (auto link = remote::connection::process_log_url(*s.api_, log_key))
      out.push_back(menu::MenuEntry::item("Show log in browser")
                        .with_icon(menu::MenuIcon::named("document"))
                        .on_select([link = *link](ui::Window&, ui::App& app) { Sidebar::open_address_in_browser(app, link); }));
  for (auto& entry : run::make_copy_entries(copies)) out.push_back(std::move(entry));
  // The copied text comes from the same formatter, with the same title and details, as the text
  // that `show_running_details` hands to its dialog, so copying from either place gives the same
  // result.
  out.push_back(views::ui::make_copy_entry("Copy details", run::format_copied_details(title, details)));
  out.push_back(menu::MenuEntry::item("Show details")
                    .with_icon(menu::MenuIcon::named("document"))
                    .on_select([title, details](ui::Window& w, ui::App&) { Sidebar::show_running_details(title, details, w); }));
  out.push_back(menu::MenuEntry::item("Open space")
                    .with_icon(menu::MenuIcon::named("space"))
                    .on_select([weak, space_id](ui::Window& w, ui::App& app) {
                      (void)weak.update_in(app, w, [&](Sidebar& sb, ui::Context<Sidebar>& scx) {
                        Sidebar::open_running_space(sb, space_id, scx);
                      });
                    }));
  // The separator goes in only when something follows it, so a menu without actions does not end
  // in a bare line.
  if (!extra.empty()) {
    out.push_back(menu::MenuEntry::separator());
    for (auto& e : extra) out.push_back(std::move(e));
  }
  return out;
}

// ---- Actions ----

Sidebar::RunningSpaces Sidebar::collect_running_spaces(const Sidebar& s) {
  // The spaces must be filled in before the label lists, which are made from them. Which listings
  // count depends on whether the sidebar shows all workspaces or the current one.
  RunningSpaces out;
  out.spaces =
      Sidebar::collect_listing_spaces(sidebar::shown_listings(s.current_listing_, s.workspace_listings_, s.all_workspaces_));
  out.label_lists = Sidebar::collect_space_label_lists(out.spaces);
  return out;
}

void Sidebar::open_address_in_browser(ui::App& app, const std::string& address) {
  ui::open_in_browser(app, address);
}

void Sidebar::show_running_details(const std::string& title, const run::Details& details, ui::Window& window) {
  views::ui::show_details(title, details, run::format_copied_details(title, details), window);
}

// Does nothing when the space is no longer found. Unlike `open_agent_action` it names no agent, so
// the click is one on the space itself.
void Sidebar::open_running_space(Sidebar& s, const std::string& space_id, ui::Context<Sidebar>& cx) {
  if (auto space = s.find_space(space_id)) s.click_space_row(*space, std::nullopt, std::nullopt, std::nullopt, cx);
}

// Adds no step of its own, so a row's stop button and the stop entry in its menu ask the same
// question and send the same request.
void Sidebar::on_stop_click(Sidebar& s, run::RunningAction item, ui::Window& window, ui::Context<Sidebar>& cx) {
  confirm_running_action(s, std::move(item), window, cx);
}

// The one gate before an action is sent: row buttons and menu entries both come here. The action
// itself decides whether there is a question. Without one the request starts at once; with one it
// starts from the dialog's callback, so closing the dialog unconfirmed sends nothing.
void Sidebar::confirm_running_action(Sidebar& s, run::RunningAction action, ui::Window& window,
                                     ui::Context<Sidebar>& cx) {
  auto question = action.confirmation();
  if (!question) return Sidebar::start_running_action(s, std::move(action), window, cx);
  // The dialog can outlive the sidebar, so its callback holds a weak handle and its own copy of
  // the action. The callback uses the window it is given, not the `window` reference of this call,
  // which may not be kept.
  dialogs::open_confirm(std::move(*question),
                        [weak = cx.weak_view(), action = std::move(action)](ui::Window& w, ui::App& app) {
                          (void)weak.update_in(app, w, [&](Sidebar& sb, ui::Context<Sidebar>& scx) {
                            Sidebar::start_running_action(sb, action, w, scx);
                          });
                        },
                        window);
}

void Sidebar::start_running_action(Sidebar& s, run::RunningAction action, ui::Window& window,
                                   ui::Context<Sidebar>& cx) {
  // The request captures a copy of the action, because the original is moved into the completion
  // handler just below. It is given nothing but the client, so the sidebar's state is touched only
  // when the outcome comes back.
  auto request = [action](const api::client::Client& api) { return action.send(api); };
  views::run_host_call(
      s.api_, std::move(request),
      [action = std::move(action)](Sidebar& sb, core::Result<void> outcome, ui::Window& w,
                                   ui::Context<Sidebar>& scx) {
        Sidebar::await_running_action(sb, action, outcome, w, scx);
      },
      window, cx);
}

// Reached only through the call's weak handle of the sidebar and its window: a sidebar or window
// gone by the time the host answers never gets here, and the outcome is dropped.
void Sidebar::await_running_action(Sidebar& s, const run::RunningAction& action, const core::Result<void>& outcome,
                                   ui::Window& window, ui::Context<Sidebar>& cx) {
  // Starts and restarts pass through here as well as stops, whatever the name of the function
  // called: each action that `start_running_action` sends ends in it.
  finish_stop_running_item(s, action, outcome, window, cx);
}

void Sidebar::finish_stop_running_item(Sidebar& s, const run::RunningAction& action, const core::Result<void>& outcome,
                                       ui::Window& window, ui::Context<Sidebar>& cx) {
  // On a failure the user gets the reason as an error notification and the listing stays as it
  // was, so the row goes on showing the state last reported and the action can be tried again.
  if (!outcome) {
    ui::kit::Notification n;
    n.message = api::failure_sentence(outcome.error());
    n.kind = ui::kit::NotificationKind::Error;
    ui::kit::push_notification(window, std::move(n));
    return;
  }
  // On success the outcome is written into the held listing, so the row changes without waiting
  // for the next listing. The redraw is asked for only when `apply_action_outcome` reports a
  // change; an item that has already left the listing needs none.
  if (auto* listing = s.running.edit())
    if (run::apply_action_outcome(*listing, action)) cx.notify();
}

// ---- Row menus (built when they open) ----

std::vector<menu::MenuEntry> RunPullsParts::process_menu(ui::App& app, const Sidebar& s, ui::WeakView<Sidebar> weak,
                                                         const records::RunningProcess& p, const records::SpaceSummary& space) {
  const std::string name = run::process_display_name(p);
  std::vector<menu::MenuEntry> extra;
  std::optional<run::RunningAction> stop;
  // Vasdel's own processes never get a stop entry, even when the host says they can be stopped.
  // `render_process_row` applies the same rule to its stop button, and the two must stay in step.
  if (!p.vasdel && p.can_stop) stop = run::RunningAction{run::RunningAction::Process{name, p.pid}};
  run::stop_process_entry(stop, weak, extra);
  auto entries = s.build_running_row_menu(p.ports, space.id, name, "process:" + std::to_string(p.pid),
                                        {{"Copy command", p.command}}, run::process_details(p, space.name, now_millis()),
                                        std::move(extra), weak);
  if (p.agent_id) {
    // Puts "Open agent" right after the port part of the menu. With ports {3000, 3001} that part
    // is two "Open" entries and "Copy address", so the place is 3; without ports it is 0, the very
    // front.
    const std::size_t at = p.ports.empty() ? 0 : p.ports.size() + 1;
    entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(at), Sidebar::make_open_agent_entry(app, *p.agent_id, space.id, weak));
  }
  return entries;
}

std::vector<menu::MenuEntry> RunPullsParts::container_menu(const Sidebar& s, ui::WeakView<Sidebar> weak,
                                                           const records::RunningContainer& ctr,
                                                           const records::SpaceSummary& space) {
  // The three verbs differ only in the string sent with the container's id and name, so this
  // helper keeps the rest the same for all of them.
  const auto action = [&](const char* verb) { return run::RunningAction{run::RunningAction::Container{ctr.id, ctr.name, verb}}; };
  std::vector<menu::MenuEntry> extra;
  // A running-like container can be restarted or stopped, any other one only started. Restart is
  // offered in this menu alone; the row's buttons have just stop or start.
  if (run::is_running_like(ctr)) {
    extra.push_back(ui::make_icon_menu_entry("Restart container", "restart", action("restart"), weak));
    extra.push_back(ui::make_icon_menu_entry("Stop container", "stop", action("stop"), weak));
  } else {
    extra.push_back(ui::make_icon_menu_entry("Start container", "play", action("start"), weak));
  }
  const std::string host = describe_current_host_name(s);
  // A stopped container's ports lead nowhere: only a running-like one lists them.
  auto ports = run::is_running_like(ctr) ? ctr.collect_tcp_host_ports() : std::vector<std::uint16_t>{};
  // The title is the Compose service when there is one and the container's own name otherwise, as
  // on the row. "Copy container name" still copies the real name, since the title may not be it.
  return s.build_running_row_menu(std::move(ports), space.id, ctr.compose_service.value_or(ctr.name),
                                "container:" + ctr.id, {{"Copy container name", ctr.name}},
                                run::container_details(ctr, host, space.name, now_millis()), std::move(extra), weak);
}

std::vector<menu::MenuEntry> RunPullsParts::build_menu(ui::App& app, const Sidebar& s, ui::WeakView<Sidebar> weak,
                                                       const records::RunningBuild& b, const records::SpaceSummary& space) {
  const std::string name = run::build_display_name(b);
  std::vector<menu::MenuEntry> extra;
  std::optional<run::RunningAction> stop;
  // The action carries the pid, the build's processes and whether it is queued, all taken from the
  // record found as the menu opened. A build that cannot be stopped leaves `stop` empty, and no
  // entry is added for it.
  if (b.can_stop) stop = run::RunningAction{run::RunningAction::Build{name, b.pid, b.processes, b.is_queued()}};
  run::stop_build_entry(stop, weak, extra);
  auto entries = s.build_running_row_menu({}, space.id, name, run::build_log_key(b), {{"Copy command", b.command}},
                                        run::build_details(b, space.name, now_millis()), std::move(extra), weak);
  // No ports were passed for a build, so its menu has no port part and "Open agent" can go
  // straight to the front, without the sum that `process_menu` needs.
  if (b.agent_id) entries.insert(entries.begin(), Sidebar::make_open_agent_entry(app, *b.agent_id, space.id, weak));
  return entries;
}

// ---- Rows ----

ui::AnyElement Sidebar::render_process_row(Sidebar& s, const records::RunningProcess& p,
                                          const records::SpaceSummary& space, std::size_t depth,
                                          std::optional<std::string> secondary, ui::Context<Sidebar>& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  const std::string name = run::process_display_name(p);
  const std::string row_id = "run-p-" + std::to_string(p.pid);
  // The fold is kept by space and name, not by pid, so workers stay unfolded when the process
  // comes back under a new pid. In turn, two processes of the same name in one space fold and
  // unfold together.
  const std::string workers_key = "run.workers." + space.id + "." + name;
  const bool own = p.vasdel.has_value();
  const bool stoppable = !own && p.can_stop;
  const auto usage = run::format_usage(p.cpu_percent, p.memory_bytes);
  const run::RunningAction stop{run::RunningAction::Process{name, p.pid}};
  // The menu captures the pid and the space's id, not references: by the time it opens, a newer
  // listing may have replaced `p` and `space`. Both are looked up again then, and if either is
  // gone the menu comes out empty.
  MenuMaker menu_of = [pid = p.pid, space_id = space.id](ui::App& app, const Sidebar& sb, ui::WeakView<Sidebar> weak) {
    const auto* found = find_record(sb, &records::SpaceRunning::processes, [&](const auto& x) { return x.pid == pid; });
    const auto place = sb.find_space(space_id);
    if (!found || !place) return std::vector<menu::MenuEntry>{};
    return RunPullsParts::process_menu(app, sb, weak, *found, *place);
  };

  sidebar::TreeRow row;
  row.id = "tree-row." + row_id;
  row.label = name;
  if (!p.ports.empty())
    for (auto& open : Sidebar::make_open_port_entries(s, p.ports)) row.actions.push_back(std::move(open));
  if (p.agent_id)
    row.actions.push_back(open_agent_action(*p.agent_id, space.id));
  row.actions.push_back(outside_action("Copy command", "copy",
                                   views::ui::copy_entry_text(p.command)));
  if (stoppable) row.actions.push_back(stop_action("Stop process", stop));

  const bool has_workers = !p.children.empty();
  // Here a key in `collapsed_` means unfolded, the reverse of the group headers, for which it
  // means folded. Workers are therefore hidden until the caret is clicked, while groups start
  // open.
  const bool unfolded = has_workers && s.collapsed_.contains(workers_key);
  auto icon = ui::div().flex_none().flex_row().items_center().gap(look.px(2));
  if (has_workers)
    icon = std::move(icon).child(Sidebar::expand_caret(workers_key, unfolded, cx));
  icon = std::move(icon).child(ui::make_status_dot(look, own ? hsla(c.fg_subtle()) : hsla(c.done())));
  row.icon = ui::AnyElement(std::move(icon));
  if (secondary) row.detail = std::move(secondary);
  std::vector<ui::AnyElement> trailing;
  if (auto chip = run::make_port_chip(look, p.ports)) trailing.push_back(std::move(*chip));
  // The usage label is added only if the row has room at this depth and zoom, judged by the
  // section's last measured width. When it is left out, the tooltip below still has it.
  if (usage && run::room_for_details(*s.running_width_, depth, look.z)) trailing.push_back(ui::make_faint_label(look, *usage));
  row = std::move(row).set_trailing(std::move(trailing));
  // A process whose command is not known shows its name instead, so that the tooltip is not blank
  // or just a usage figure.
  std::string tip = p.command.empty() ? p.name : p.command;
  if (usage) tip += " \u00b7 " + *usage;
  row.tooltip = std::move(tip);

  auto element = Sidebar::finish_running_row(cx.app(), std::move(row), cx.weak_view(), std::move(menu_of));
  if (!unfolded) return element;
  std::vector<ui::AnyElement> column;
  column.push_back(std::move(element));
  for (const auto& worker : p.children) column.push_back(render_worker_row(s, worker, depth + 1, cx));
  // The process and its unfolded workers come back as a single element, so for the lazy list they
  // are one entry under the process's key, measured and skipped together.
  return ui::AnyElement(ui::wrap_children(cx.app(), std::move(column)));
}

ui::AnyElement Sidebar::render_worker_row(Sidebar& s, const records::RunningWorker& worker, std::size_t depth,
                                   ui::Context<Sidebar>& cx) {
  const Look look(cx.app());
  const auto usage = run::format_usage(worker.cpu_percent, worker.memory_bytes);
  sidebar::TreeRow row;
  row.id = "tree-row.run-w-" + std::to_string(worker.pid);
  // Hosts seldom label a worker; a row of just a dot would say nothing, so an unlabelled worker is
  // named as an unlabelled process is.
  row.label = worker.label;
  if (row.label.empty()) row.label = run::compact_command(worker.command);
  // The last resort after the host's label and the shortened command. Each step runs only while
  // the label is still empty, so the order of the three is their priority.
  if (row.label.empty()) row.label = worker.name;
  row.icon = ui::make_status_dot(look, hsla(look.c().done()));
  std::vector<ui::AnyElement> trailing;
  if (usage && run::room_for_details(*s.running_width_, depth, look.z)) trailing.push_back(ui::make_faint_label(look, *usage));
  row = std::move(row).set_trailing(std::move(trailing));
  std::string tip = worker.command.empty() ? worker.name : worker.command;
  if (usage) tip += " \u00b7 " + *usage;
  row.tooltip = std::move(tip);
  row.actions.push_back(outside_action("Copy command", "copy",
                                   views::ui::copy_entry_text(worker.command)));
  // This menu is made from captured values and looks nothing up, so it keeps working after the
  // worker has left the listing. It has no stop entry: a worker is stopped through its process.
  auto element = Sidebar::finish_running_row(cx.app(), std::move(row), cx.weak_view(),
                                    [command = worker.command, pid = worker.pid](ui::App&, const Sidebar&, ui::WeakView<Sidebar>) {
                                      std::vector<menu::MenuEntry> entries;
                                      entries.push_back(views::ui::make_copy_entry("Copy command", command));
                                      entries.push_back(views::ui::make_copy_entry("Copy PID", std::to_string(pid)));
                                      return entries;
                                    });
  // The worker rows sit inside their process's element, which the caller has already indented, so
  // just one further step is added here. `depth` itself does no indenting; it serves the room test
  // alone.
  return ui::AnyElement(ui::div().pl(look.px(14)).child(std::move(element)));
}

ui::AnyElement Sidebar::render_container_row(Sidebar& s, const records::RunningContainer& ctr,
                                            const records::SpaceSummary& space, std::optional<std::string> secondary,
                                            ui::Context<Sidebar>& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  const bool live = run::is_running_like(ctr);
  // A container that is not live gets an empty list here, which removes both the port chip and the
  // open button below without a further check. `container_menu` applies the same rule.
  const auto ports = live ? ctr.collect_tcp_host_ports() : std::vector<std::uint16_t>{};
  const std::string name = ctr.compose_service.value_or(ctr.name);
  const auto action = [&](const char* verb) { return run::RunningAction{run::RunningAction::Container{ctr.id, ctr.name, verb}}; };
  // The container is found again by its id when the menu opens, so a container that stopped after
  // this row was drawn offers "Start container" as soon as the held listing says so.
  MenuMaker menu_of = [id = ctr.id, space_id = space.id](ui::App&, const Sidebar& sb, ui::WeakView<Sidebar> weak) {
    const auto* found = find_record(sb, &records::SpaceRunning::containers, [&](const auto& x) { return x.id == id; });
    const auto place = sb.find_space(space_id);
    if (!found || !place) return std::vector<menu::MenuEntry>{};
    return RunPullsParts::container_menu(sb, weak, *found, *place);
  };

  sidebar::TreeRow row;
  row.id = "tree-row.run-c-" + ctr.id;
  row.label = name;
  row.dim = !live;
  row.icon = ui::make_status_dot(look, tone_color(look, run::container_state_color(ctr)));
  if (secondary) row.detail = std::move(secondary);
  row.tooltip = ctr.name + " \u00b7 " + ctr.image + " \u00b7 " + run::container_state_text(ctr);
  std::vector<ui::AnyElement> trailing;
  if (auto chip = run::make_port_chip(look, ports)) trailing.push_back(std::move(*chip));
  if (auto badge = run::container_badge(ctr))
    trailing.push_back(ui::AnyElement(ui::div().flex_none().text_size(look.px(11)).text_color(
        hsla(badge->danger ? c.danger() : c.fg_faint())).child(ui::text(badge->text))));
  row = std::move(row).set_trailing(std::move(trailing));
  for (auto& open : Sidebar::make_open_port_entries(s, ports)) row.actions.push_back(std::move(open));
  row.actions.push_back(outside_action("Copy container name", "copy",
                                   views::ui::copy_entry_text(ctr.name)));
  // Exactly one of stop and start is on the row, by the same test that dims it. Stop carries the
  // danger mark; start uses the plain `running_action`.
  if (live) row.actions.push_back(stop_action("Stop container", action("stop")));
  else row.actions.push_back(running_action("Start container", "play", action("start")));
  return Sidebar::finish_running_row(cx.app(), std::move(row), cx.weak_view(), std::move(menu_of));
}

ui::AnyElement Sidebar::render_build_row(Sidebar& s, const records::RunningBuild& b, const records::SpaceSummary& space,
                                        std::optional<std::string> secondary, std::size_t depth, ui::Context<Sidebar>& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  const bool queued = b.is_queued();
  const std::string name = run::build_display_name(b);
  const std::string state = run::build_state_text(b);
  const auto usage = run::format_usage(b.cpu_percent, b.memory_bytes);
  const bool room = run::room_for_details(*s.running_width_, depth, look.z);
  const run::RunningAction stop{run::RunningAction::Build{name, b.pid, b.processes, queued}};
  // The record is looked up by the build's id, the same id the row is named by, while the stop
  // action goes by pid. The menu thus takes the pid from the record held when it opens.
  MenuMaker menu_of = [id = b.id, space_id = space.id](ui::App& app, const Sidebar& sb, ui::WeakView<Sidebar> weak) {
    const auto* found = find_record(sb, &records::SpaceRunning::builds, [&](const auto& x) { return x.id == id; });
    const auto place = sb.find_space(space_id);
    if (!found || !place) return std::vector<menu::MenuEntry>{};
    return RunPullsParts::build_menu(app, sb, weak, *found, *place);
  };

  sidebar::TreeRow row;
  row.id = "tree-row.run-b-" + b.id;
  row.label = name;
  row.dim = queued;
  row.icon = ui::make_status_dot(look, queued ? hsla(c.fg_faint()) : hsla(c.status_in_progress()));
  if (secondary) row.detail = std::move(secondary);
  std::vector<ui::AnyElement> trailing;
  // A queued build shows its state in words if there is room and its place text if there is not,
  // so it is never without a label. A running build shows its usage or, in a tight row, nothing,
  // as the tooltip holds the figure.
  if (queued) trailing.push_back(ui::make_faint_label(look, room ? state : run::build_place_text(b)));
  else if (room && usage) trailing.push_back(ui::make_faint_label(look, *usage));
  row = std::move(row).set_trailing(std::move(trailing));
  if (queued) row.tooltip = b.command + " \u00b7 " + state;
  else row.tooltip = usage ? b.command + " \u00b7 " + *usage : b.command;
  if (b.agent_id)
    row.actions.push_back(open_agent_action(*b.agent_id, space.id));
  row.actions.push_back(outside_action("Copy command", "copy",
                                   views::ui::copy_entry_text(b.command)));
  if (b.can_stop) row.actions.push_back(stop_action("Stop build", stop));
  return Sidebar::finish_running_row(cx.app(), std::move(row), cx.weak_view(), std::move(menu_of));
}

// ---- The section ----

// The header of a group that folds ("run.…" keys, open unless the key is among the folds): its
// element and whether it is open.
std::pair<ui::AnyElement, bool> RunPullsParts::run_group_header(Sidebar& s, const std::string& key, std::string_view icon,
                                                                std::string title, std::optional<std::string> hint,
                                                                std::optional<std::string> count, ui::Context<Sidebar>& cx,
                                                                const records::SpaceSummary* space) {
  const Look look(cx.app());
  const auto& c = look.c();
  // Groups are open by default: only folded ones have their key in `collapsed_`. The key also
  // names the header element and its tooltip, so it must be unique within the section.
  const bool open = !s.collapsed_.contains(key);
  std::vector<ui::AnyElement> leading;
  leading.push_back(space ? ui::AnyElement(s.render_space_icon(*space, cx.app()))
                          : ui::AnyElement(ui::make_icon(icon, look.zoomed(14), hsla(c.fg_subtle()))));
  // The title may shrink and be cut short, and the stretching box after it takes up the spare
  // width, which pushes the count to the right edge.
  auto head = sidebar::build_group_head(cx.app(), key, std::move(leading),
                                        ui::div().min_w(ui::px(0)).child(ui::make_truncated_text(std::move(title))),
                                        open, false)
                  .child(ui::div().flex_1());
  if (count)
    head = std::move(head).child(ui::div().flex_none().text_size(look.px(12)).text_color(hsla(c.fg_faint())).child(
        ui::text(std::move(*count))));
  head = std::move(head).on_click(SidebarClickListener(cx, [key](Sidebar& sb, const ui::ClickEvent&, ui::Window&, ui::Context<Sidebar>& scx) {
    sb.toggle_section_from_header(key, scx);
  }));
  if (hint) return {ui::AnyElement(ui::set_text_tooltip(std::move(head), key, *hint)), open};
  return {ui::AnyElement(std::move(head)), open};
}

// Walks the tree of rows depth first and hands each header and leaf to `emit` as a key, a depth
// and a function that builds it. `emit` may decline to build, and it must call the function before
// it returns, since the functions capture this loop's variables by reference.
void Sidebar::render_run_rows(Sidebar& s, const std::vector<rt::RunRow>& rows, const std::vector<const void*>& records,
                                  std::size_t depth, const RunEmit& emit, ui::Context<Sidebar>& cx) {
  for (const auto& row : rows) {
    if (row.kind == rt::RunRow::Kind::Leaf) {
      // `row.item` is an index into `records`, which hold untyped pointers. The rows and the
      // records must therefore come from the same `RunOrder`; a list from another one would give
      // the wrong item or run past the end.
      const auto& r = *static_cast<const RunThingRecord*>(records[row.item]);
      // The rows of a listing shown until a newer one's are in may name a space that left.
      const records::SpaceSummary* space = space_of(r);
      if (!space) continue;
      // The key passed to `emit` has the same kind and id as the row's element id, such as
      // "run-p-4120" for pid 4120. It stays the same from render to render, which lets the lazy
      // list find the height it last measured for the row.
      if (r.process)
        emit("run-p-" + std::to_string(r.process->pid), depth,
             [&] { return Sidebar::render_process_row(s, *r.process, *space, depth, row.label, cx); });
      else if (r.container)
        emit("run-c-" + r.container->id, depth, [&] { return Sidebar::render_container_row(s, *r.container, *space, row.label, cx); });
      else if (r.build)
        emit("run-b-" + r.build->id, depth, [&] { return Sidebar::render_build_row(s, *r.build, *space, row.label, depth, cx); });
      continue;
    }
    std::string key, title;
    std::optional<std::string> hint;
    std::string_view icon;
    switch (row.kind) {
      case rt::RunRow::Kind::Compose:
        // The space's id is part of the key, so a project of the same name in two spaces folds
        // separately in each.
        key = "run.compose." + row.space_id + "." + row.compose_project;
        title = row.compose_project;
        hint = "Compose project " + row.compose_project;
        icon = "container";
        break;
      case rt::RunRow::Kind::ChildSpace:
        key = "run.branch." + row.space_id;
        title = row.label.value_or("");
        // The checkout's folder, when the sidebar still lists its space.
        s.visit_spaces([&](const records::SpaceSummary& space) {
          // Returning true goes on to the next space and false ends the visit once the space is
          // found. If none matches, `hint` stays empty and the header has no tooltip.
          if (space.id != row.space_id) return true;
          hint = space.path;
          return false;
        });
        icon = "branch";
        break;
      default:
        key = "run.builds." + row.space_id;
        title = "Builds";
        icon = "build";
        break;
    }
    // Worked out here and not taken from the header's result, because `emit` may skip building the
    // header when it is out of sight, and the rows below still need to know whether the group is
    // open.
    const bool open = !s.collapsed_.contains(key);
    emit(key, depth, [&] {
      // A builds group counts what it lists; the others count what is live below them.
      std::size_t n = row.children.size();
      if (row.kind != rt::RunRow::Kind::Builds) {
        // Counts through all levels below the group by way of its leaves, so a nested group adds
        // its live items rather than 1 for itself.
        n = sidebar::running::count_running_in_rows(records, state::process_rows::collect_leaf_rows(row.children));
      }
      return RunPullsParts::run_group_header(s, key, icon, title, hint, std::to_string(n), cx).first;
    });
    if (open) render_run_rows(s, row.children, records, depth + 1, emit, cx);
  }
}

namespace {

void index_spaces(const records::SpaceSummary& space,
                  std::unordered_map<std::string_view, const records::SpaceSummary*>& by_id) {
  // `try_emplace` keeps the first record when an id turns up twice. The key is a view of the
  // record's own id, so the map holds only as long as the records stay where they are.
  by_id.try_emplace(space.id, &space);
  for (const auto& child : space.children) index_spaces(child, by_id);
}

}  // namespace

const sidebar::RunOrder* Sidebar::order_running(sidebar::RunOrderKey key, ui::Context<Sidebar>& cx) {
  // The shared pointer keeps this listing alive while its rows are being made, even if the sidebar
  // takes a newer one in the meantime. Null means there is no listing yet, and the caller shows
  // placeholders.
  auto source = running.shared();
  if (!source) return nullptr;
  // Rows of an older listing stand in only for the same spaces and grouping: another workspace's,
  // or the other grouping, would show what the new rows will not.
  const sidebar::RunOrder* stand_in = run_order_ && run_order_->key == key ? run_order_.get() : nullptr;
  // The listings are compared as objects, not by content: rows made from this very listing are up
  // to date and are reused, so a render that changes nothing costs no sorting.
  if (stand_in && run_order_->source == source) return stand_in;
  if (run_order_task_.valid() && !run_order_task_.is_ready() && run_order_asked_ == source.get() &&
      run_order_asked_key_ == key)
    return stand_in;
  if (sidebar::count_run_things(*source) <= sidebar::kRunThingsOrderedAtOnce) {
    // A task still under way for an earlier listing or key is let go before the new rows are put
    // in place, and the note of what was asked is cleared with it.
    run_order_task_ = ui::Task<>{};
    run_order_asked_ = nullptr;
    // The exchange puts the new rows in place and hands the old ones over to be freed in the
    // background. From here on `stand_in` may point to freed rows, so the return reads
    // `run_order_` afresh.
    ui::release_in_background(std::exchange(run_order_, sidebar::make_run_order(std::move(source), std::move(key))));
    return run_order_.get();
  }
  // Tens of thousands of things take longer than a frame to sort into rows: the pool makes them
  // from the listing held, and the last rows made stay shown until these are in.
  run_order_asked_ = source.get();
  // The asked listing and key are noted before both are moved into the task below; after the move,
  // `source` is null and `key` is left without its content. They exist to recognise a repeated
  // request.
  run_order_asked_key_ = key;
  run_order_task_ = tasks::start_view_task(
      cx,
      [source = std::move(source), key = std::move(key)]() mutable {
        return sidebar::make_run_order(std::move(source), std::move(key));
      },
      [](Sidebar& s, std::shared_ptr<const sidebar::RunOrder> made, ui::Context<Sidebar>& scx) {
        s.run_order_asked_ = nullptr;
        // What the last rows held (the listing they were of among it) is freed aside.
        ui::release_in_background(std::exchange(s.run_order_, std::move(made)));
        scx.notify();
      });
  // Null when there are no earlier rows for this key, in which case the section shows its
  // placeholders. Otherwise the caller gets rows of an older listing and must read their records
  // from that same order.
  return stand_in;
}

Sidebar::RunningSnapshot Sidebar::running_snapshot() const {
  // A held listing is preferred and copied into the snapshot. The failure is given only without
  // one, and the empty state stands for neither a listing nor a failure.
  if (const auto* listing = running.value()) return *listing;
  // The failure's own text: the running lists put it after "Could not load what is running: ".
  if (const auto* failed = running.error()) return failed->message();
  return std::monostate{};
}

std::size_t Sidebar::count_running_items() const {
  const auto* listing = running.value();
  if (!listing) return 0;
  std::vector<const records::SpaceSummary*> spaces;
  visit_spaces([&](const records::SpaceSummary& space) {
    spaces.push_back(&space);
    return true;
  });
  // Each test adds 0 or 1, so the sum counts what is live and the user's own. Three processes of
  // which one is vasdel's, two containers of which one is stopped, and two builds of which one is
  // queued give 2 + 1 + 1 = 4.
  std::size_t n = 0;
  for (const auto& [space, running] : join_spaces_with_running(spaces, listing->spaces)) {
    for (const auto& p : running->processes) n += !p.vasdel.has_value();
    for (const auto& ctr : running->containers) n += run::is_running_like(ctr);
    for (const auto& b : running->builds) n += !b.is_queued();
  }
  return n;
}

std::vector<ui::AnyElement> Sidebar::render_running_section(ui::Context<Sidebar>& cx) {
  Sidebar& s = *this;
  return RunPullsParts::render_running_section(s, cx);
}

std::vector<ui::AnyElement> RunPullsParts::render_running_section(Sidebar& s, ui::Context<Sidebar>& cx) {
  const std::string host_name = describe_current_host_name(s);
  // Lends the host name to the rows for the length of this call. The destructor takes it back on
  // each of the returns below, and `host_name` is declared earlier so that it outlives the
  // pointer. It resets to null, not to a former value, so these renders must not be nested.
  struct HostScope {
    explicit HostScope(const std::string* h) { tl_host_name = h; }
    ~HostScope() { tl_host_name = nullptr; }
  } host_scope(&host_name);
  const Look look(cx.app());
  const auto& c = look.c();
  std::vector<ui::AnyElement> out;

  // Index 0 is "By space" and 1 is "By kind". The order of the labels, the selected index and what
  // `choose_running_grouping` makes of the index must agree.
  auto chooser = ui::render_segmented_control(
      cx.app(), "running-sort", Sidebar::make_sort_options({"By space", "By kind"}), s.run_by_kind_ ? 1 : 0, false,
      [weak = cx.weak_view()](std::size_t index, ui::Window&, ui::App& app) {
        (void)weak.update(app, [&](Sidebar& sb, ui::Context<Sidebar>& scx) { sb.choose_running_grouping(index, scx); });
      });
  // The page row and the chooser are added before any of the early returns, so the user can still
  // change tab or grouping while the list is loading or has failed.
  out.push_back(s.render_tab_page_row(ListingKind::processes, "container", "Processes", s.count_running_items(), cx));
  out.push_back(ui::AnyElement(ui::div().flex_row().items_center().mr(ui::rems(0.25f)).child(std::move(chooser))));

  if (const auto* failed = s.running.error()) {
    for (auto& row : sidebar::render_failed_rows("running-error", "Could not load what is running: " + failed->message(),
                                                 [](Sidebar& sb, ui::Context<Sidebar>& scx) { sb.reload_running(scx); }, cx))
      out.push_back(std::move(row));
    return out;
  }
  // Draws three grey rows in the shape of real ones, a dot and a bar of 64, 52 or 70 percent of
  // the width. It serves two waits: for the first listing, and for the first rows ordered from it.
  const auto loading = [&] {
    auto col = ui::div().id("running-loading").flex_col();
    for (const float w : {0.64f, 0.52f, 0.70f})
      col = std::move(col).child(ui::div()
                                     .h(look.px(28))
                                     .flex_row()
                                     .items_center()
                                     .gap(look.px(8))
                                     .px(ui::rems(0.5f))
                                     .child(ui::div().size(look.px(14)).flex_none().flex_row().items_center().justify_center().child(
                                         ui::div().size(look.px(8)).rounded_full().bg(hsla(c.control_active()))))
                                     .child(ui::div().flex_1().child(ui::div().h(look.px(12)).w(ui::relative(w)).rounded(look.px(4)).bg(
                                         hsla(c.control_active())))));
    out.push_back(ui::AnyElement(std::move(col)));
  };
  const auto* listing = s.running.value();
  if (!listing) {
    loading();
    return out;
  }
  // Each source can fail alone: its error becomes a line at the top, and whatever the listing has
  // from the other sources is still shown below.
  if (listing->process_error)
    out.push_back(section_line(look, "running-process-error", "Processes: " + *listing->process_error,
                               hsla(c.danger()), true));
  if (listing->container_error)
    out.push_back(section_line(look, "running-container-error", "Docker: " + *listing->container_error,
                               hsla(c.danger()), true));
  if (listing->build_error)
    out.push_back(section_line(look, "running-build-error", "Builds: " + *listing->build_error,
                               hsla(c.danger()), true));

  // The shown spaces with their families (the space, then its child spaces depth first).
  Sidebar::RunningSpaces running_spaces = Sidebar::collect_running_spaces(s);
  const auto& shown = running_spaces.spaces;
  // Filled from the spaces and all their children before any row is built, because `space_of`
  // finds nothing for a space that is missing here, and its rows would be left out.
  SpacesById by_id;
  for (const auto* sp : shown) index_spaces(*sp, by_id);
  // The same loan as for the host name: the map is lent to `space_of` until this function returns,
  // and it is declared first so that it lives longer than the pointer to it.
  struct SpacesScope {
    explicit SpacesScope(const SpacesById* m) { tl_spaces = m; }
    ~SpacesScope() { tl_spaces = nullptr; }
  } spaces_scope(&by_id);

  // The things in listing order with their rows, made once per listing and grouping; a long
  // listing's on the background pool, the last rows made standing until they are in.
  sidebar::RunOrderKey key{s.run_show_vasdel_, s.run_by_kind_, std::move(running_spaces.label_lists), {}};
  // The names of the top spaces go into the key for the by-kind grouping alone. The loop is bound
  // by the shorter of the two lists, so `shown[f]` stays in range.
  if (s.run_by_kind_)
    for (std::size_t f = 0; f < std::min(key.families.size(), shown.size()); ++f) key.top_names.push_back(shown[f]->name);
  const sidebar::RunOrder* run_order = s.order_running(std::move(key), cx);
  if (!run_order) {
    loading();
    return out;
  }
  const auto& record_ptrs = run_order->record_ptrs;
  const std::size_t own = run_order->own;

  // One column of groups, each its header and its rows. A long listing builds only the rows near
  // sight (the others stand in as boxes of their last heights), and a folded group none.
  std::vector<ui::AnyElement> column;
  bool any_group = false;
  float header_top = 0;  // where the next group's header is estimated to lie
  // Puts an entry into `into` when the lazy pass builds it: after the stand-in for the entries
  // before it that were not built, indented by its depth.
  const auto lazy_emit = [&look](ui::LazyPass& lazy, std::vector<ui::AnyElement>& into) -> Sidebar::RunEmit {
    return [&look, &lazy, &into](const std::string& key, std::size_t indent, const std::function<ui::AnyElement()>& build) {
      if (!lazy.build(key)) return;
      if (auto stand_in = lazy.take_stand_in()) into.push_back(std::move(*stand_in));
      ui::AnyElement entry = build();
      if (indent > 0)
        entry = ui::AnyElement(ui::div().flex_col().pl(look.px(10.0f * static_cast<float>(indent))).child(std::move(entry)));
      into.push_back(lazy.measured(key, std::move(entry)));
    };
  };
  const auto group_rows = [&](const std::string& fold, const std::vector<rt::RunRow>& rows) {
    std::vector<ui::AnyElement> built;
    // A folded group gets no lazy pass and leaves `header_top` as it was. An open one starts from
    // `header_top` and passes on where it ends, so the groups have to be built from top to bottom.
    if (!s.is_key_collapsed(fold)) {
      ui::LazyPass lazy(s.lazy_group(fold), s.spaces_scroll_, look.zoomed(1), cx.entity_id());
      lazy.start_below_header(header_top);
      Sidebar::render_run_rows(s, rows, record_ptrs, 1, lazy_emit(lazy, built), cx);
      // Takes the place of the rows after the last one built. Without it the group would end
      // there, and the scroll area would shrink as rows go out of sight.
      if (auto stand_in = lazy.take_stand_in()) built.push_back(std::move(*stand_in));
      header_top = lazy.next_top();
    }
    // The rows keep their own indent by depth (which their room for details is measured by): the
    // container only holds them, one pixel apart.
    return ui::AnyElement(ui::div().flex_col().gap(look.px(1)).children(std::move(built)));
  };
  if (!run_order->key.by_kind) {
    // A listing may run things in thousands of spaces: every space's header and rows are the
    // entries of one list, so only the headers and rows near sight get built, and the rest stand
    // in as boxes of their last heights. A header built for every space would make each render of
    // the sidebar as slow as the number of spaces.
    ui::LazyPass lazy(s.running_lazy_, s.spaces_scroll_, look.zoomed(1), cx.entity_id());
    const Sidebar::RunEmit emit = lazy_emit(lazy, column);
    for (std::size_t g = 0; g < run_order->by_space.size(); ++g) {
      const auto& family_rows = run_order->by_space[g];
      // The family's space, when the rows shown are of families the sidebar no longer shows.
      if (family_rows.family >= run_order->key.families.size()) continue;
      // The space is looked up by the id in the order's own key. If it is no longer shown, the
      // whole family is passed over, header and rows, and does not count as a group.
      const auto found = by_id.find(run_order->key.families[family_rows.family].id);
      if (found == by_id.end()) continue;
      const records::SpaceSummary& space = *found->second;
      any_group = true;
      const std::string fold = "run.group." + space.id;
      // The group's rows are entries of their own, after its header, one pixel apart.
      emit(fold, 0, [&] {
        std::optional<ui::AnyElement> count;
        // A space whose rows are all inactive, such as one with nothing but a stopped container,
        // gets a header without a number instead of a 0.
        if (const std::size_t active = run_order->counts[g]; active > 0)
          count = ui::AnyElement(ui::div().flex_none().text_size(look.px(11)).text_color(hsla(c.fg_faint())).child(
              ui::text(std::to_string(active))));
        return s.render_space_group("run", space, std::move(count), {}, cx);
      });
      if (!s.is_key_collapsed(fold)) Sidebar::render_run_rows(s, family_rows.rows, record_ptrs, 1, emit, cx);
    }
    if (auto stand_in = lazy.take_stand_in()) column.push_back(std::move(*stand_in));
  } else {
    for (std::size_t g = 0; g < run_order->by_kind.size(); ++g) {
      const auto& group = run_order->by_kind[g];
      const auto& kind = *group.kind;
      const std::string key = "run.kind." + std::string(kind.key);
      any_group = true;
      // The headers of the kinds are all built at each render; only the rows inside a group are
      // lazy here, through `group_rows`, which returns an empty box for a folded kind.
      column.push_back(sidebar::render_collapsible_section(
          s, key, ui::AnyElement(ui::make_icon(kind.icon, look.zoomed(14), hsla(c.fg_subtle()))), std::string(kind.heading),
          std::nullopt, sidebar::render_section_count(run_order->counts[g], cx.app()), group_rows(key, group.rows), cx));
    }
  }

  // With no group to show there are two cases: the sidebar has no workspace, which has rows of its
  // own to say so, or the workspace has nothing running, which gets the hint.
  if (auto rows = sidebar::render_without_workspace(s, "running", cx); !any_group && !rows.empty())
    std::ranges::move(rows, std::back_inserter(out));
  else if (!any_group)
    out.push_back(sidebar::render_empty_row(look,
                                            "Nothing running in this workspace's spaces. Dev servers, builds and Docker "
                                            "containers of a space's folder show here.",
                                            "running-empty"));
  // The probe keeps the section's width for the rows' room test of the next frame; a width that
  // changed asks for that frame.
  auto probe = views::ui::make_width_probe(s.running_width_, cx.entity_id());
  out.push_back(ui::AnyElement(
      ui::div().id("running-groups").relative().flex_col().gap(look.px(1)).child(std::move(probe)).children(std::move(column))));

  // `own` has to count vasdel's processes even while they are hidden, since the line offers to
  // show them with their number. It stands outside the groups, so it appears even when nothing
  // else is running.
  if (own > 0)
    out.push_back(ui::AnyElement(
        ui::div()
            .id("running-show-vasdel")
            .px(ui::rems(0.5f))
            .text_size(look.px(12))
            .text_color(hsla(c.fg_faint()))
            .cursor_pointer()
            .hover(ui::HoverStyle().text_color(hsla(c.fg_subtle())))
            .child(ui::text(s.run_show_vasdel_ ? std::string("Hide vasdel's processes")
                                            : "Show vasdel's processes (" + std::to_string(own) + ")"))
            .on_click(SidebarClickListener(cx, [](Sidebar& sb, const ui::ClickEvent&, ui::Window&, ui::Context<Sidebar>& scx) {
              sb.toggle_own_processes(scx);
            }))));
  return out;
}

}  // namespace views::sidebar

namespace views::ui {

// Stands at the end of the file because it needs `run_on_sidebar`, which is local to this file and
// defined above. The icon's name is copied into the entry, so the view passed in need not outlive
// the call. Choosing the entry asks the action's question first, as the row buttons do.
menu::MenuEntry make_icon_menu_entry(std::string label, std::string_view icon, sidebar::running::RunningAction action,
                                     WeakView<sidebar::Sidebar> weak) {
  return menu::MenuEntry::item(std::move(label))
      .with_icon(menu::MenuIcon::named(std::string(icon)))
      .on_select(sidebar::run_on_sidebar(std::move(weak), std::move(action)));
}

}  // namespace views::ui
