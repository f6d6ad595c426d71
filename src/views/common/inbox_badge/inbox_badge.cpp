/*
 * Keeps a per-thread copy of the host's held messages and draws badges, menus and a dialog from
 * it. A coroutine fetches the entries and the tabs they refer to in the background, stores them,
 * reports through on_pass and waits for a reason to fetch again. A badge's menu leads to the
 * dialog, and both can deliver or discard. Those requests run on copies of the connection and wake
 * sender, and their end prompts a new fetch instead of editing the stored entries.
 * start_inbox_refresh has to come first, since without a stored connection a request does nothing.
 */
#include "views/common/inbox_badge/inbox_badge.hpp"
#include "views/blocks/ui/toolkit_button.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <compare>
#include <chrono>
#include <ctime>

#include "api/client_agents.hpp"
#include "api/failure.hpp"
#include "core/clock.hpp"
#include "api/client_tabs.hpp"
#include "state/changes/changes.hpp"
#include "views/model/held_messages/held_messages.hpp"
#include "views/model/lists/record_lists.hpp"
#include "views/model/relative_time/relative_time.hpp"
#include "ui/kit/button.hpp"
#include "ui/long_job.hpp"
#include "ui/kit/root.hpp"
#include "views/blocks/chips.hpp"
#include "views/common/forge_text/forge_text.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/ui/logos.hpp"
#include "views/blocks/look.hpp"
#include "views/menu/popup.hpp"
#include "views/blocks/tips.hpp"
#include "views/blocks/ui/tooltips.hpp"
#include "views/model/agent_status/agent_status.hpp"
#include "views/tasks/app_task.hpp"
#include "views/common/inbox_badge/held_message_menu.hpp"

namespace views::inbox_badge {

using namespace std::chrono_literals;

// The state is one per thread, created on first use. A worker thread that called this would get an
// empty state of its own, so background work is handed copies of what it needs and its results are
// stored after the return to the UI.
InboxSnapshot& inbox_state() {
  static thread_local InboxSnapshot state;
  return state;
}

// Clears what an earlier connection left, so its entries, tabs and failure do not show under the
// new one. The stored connection is what lets deliver and discard requests start.
void reset_inbox(api::client::Client connection, core::Sender<std::monostate> wake) {
  auto& s = inbox_state();
  s.entries.clear();
  s.tabs.clear();
  s.failure.reset();
  s.connection = std::move(connection);
  s.wake = std::move(wake);
}

bool replace_inbox_snapshot(FetchResult result) {
  auto& s = inbox_state();
  // Compared before the moves below, which take the contents out of result. A change in the tabs
  // alone counts too, as labels drawn from them may differ while the messages are the same.
  const bool changed = s.entries != result.entries || s.tabs != result.tabs;
  s.entries = std::move(result.entries);
  s.tabs = std::move(result.tabs);
  return changed;
}

// True means that the window should hear of this pass: either the stored data changed or a run of
// failures has just begun. With three failed fetches in a row the first gives true and the next
// two give false, though each replaces the stored reason.
bool apply_inbox_fetch(core::Result<FetchResult> fetched) {
  auto& s = inbox_state();
  if (fetched) {
    s.failure.reset();
    return replace_inbox_snapshot(std::move(*fetched));
  }
  // An unreadable answer must not read as "nothing waiting": the last copy the host gave stays,
  // and the window is told once, when the failures begin, rather than at every retry.
  const bool begins = !s.failure;
  s.failure = api::failure_with_detail(fetched.error());
  return begins;
}

// The text exists only while the last fetch stands as failed; a successful one resets the failure
// and with it this notice.
std::optional<std::string> inbox_failure_notice() {
  const auto& failure = inbox_state().failure;
  if (!failure) return std::nullopt;
  return "Held messages could not be loaded: " + *failure + ".";
}

// Gives a copy, so the caller's entry stays valid when the next fetch replaces the stored list.
std::optional<InboxEntry> find_inbox_entry_by_id(const std::string& id) {
  for (const auto& e : inbox_state().entries)
    if (e.id == id) return e;
  return std::nullopt;
}

// A conversation id, when given, decides alone: if no entry has it the answer is none, even where
// the pane id would have matched. The pane id is used only without a conversation, and then only
// on entries of kind "pane".
std::optional<InboxEntry> find_inbox_entry(const std::optional<std::string>& conversation_id,
                                           const std::optional<std::string>& pane_id) {
  for (const auto& e : inbox_state().entries) {
    if (conversation_id) {
      if (e.conversation_id == conversation_id) return e;
    } else if (pane_id && e.kind == "pane" && (e.id == *pane_id || e.pane_id == pane_id)) {
      // The host may id a pane's entry by an inbox key of its own ("inbox-3") and name the pane in
      // "paneId": matched by the id alone, such a pane would never show its held messages.
      return e;
    }
  }
  return std::nullopt;
}

namespace {

// Takes pointers so that the candidates are not copied, and treats an empty string like an absent
// one. With {none, "", "c2"} the result is "c2".
std::optional<std::string> first_present(std::initializer_list<const std::optional<std::string>*> keys) {
  for (const auto* k : keys)
    if (*k && !(*k)->empty()) return **k;
  return std::nullopt;
}

}  // namespace

// The order pane, conversation, tab has to match the key lists given to describe_party and
// first_inbox_target. Those look up just their first non-empty key, and this is the one that gets
// fetched for an entry.
std::optional<std::string> entry_key(const InboxEntry& e) { return first_present({&e.pane_id, &e.conversation_id, &e.tab_id}); }
std::optional<std::string> message_key(const InboxMessage& m) {
  return first_present({&m.from.pane_id, &m.from.conversation_id});
}

// Collects the ids whose tabs the badge's texts need, one at most for each entry and each message.
// Sorting puts repeats side by side for unique to drop, so p1, c2, p1 becomes c2, p1 and costs two
// requests instead of three.
std::vector<std::string> reference_keys(const std::vector<InboxEntry>& entries) {
  std::vector<std::string> keys;
  for (const auto& e : entries) {
    if (auto k = entry_key(e)) keys.push_back(std::move(*k));
    for (const auto& m : e.messages)
      if (auto k = message_key(m)) keys.push_back(std::move(*k));
  }
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return keys;
}

// An id that was not fetched and one whose lookup gave no tab both come back as none. The result
// is a duplicate, independent of later refreshes of the table.
std::optional<records::TabTarget> lookup_inbox_tab(const std::string& id) {
  const auto& targets = inbox_state().tabs;
  const auto it = targets.find(id);
  if (it == targets.end() || !it->second) return std::nullopt;
  return it->second->duplicate();
}

// Asks the host once per id, one after the other, so it belongs in the background. A failed lookup
// is kept as an empty value under its key and does not fail the whole fetch; the party is then
// shown by its fallback name.
std::map<std::string, std::optional<records::TabTarget>> fetch_inbox_tabs(const api::client::Client& connection,
                                                                          const std::vector<std::string>& ids) {
  std::map<std::string, std::optional<records::TabTarget>> tabs;
  for (const auto& id : ids) {
    auto target = api::client::get_tab(connection, id);
    if (target) tabs.insert_or_assign(id, std::move(*target));
    else tabs.insert_or_assign(id, std::nullopt);
  }
  return tabs;
}

// Only a failure to list the entries fails the fetch. The tabs come second because their ids are
// read out of the entries.
core::Result<FetchResult> fetch_inbox(const api::client::Client& connection) {
  auto entries = api::client::list_inbox(connection);
  if (!entries) return std::unexpected(std::move(entries.error()));
  FetchResult out;
  out.entries = std::move(*entries);
  out.tabs = fetch_inbox_tabs(connection, reference_keys(out.entries));
  return out;
}

// All parameters are taken by value so that the coroutine's frame owns them across its
// suspensions. The loop ends when the app is gone, checked after each co_await before anything of
// the app is touched, or when on_pass returns false.
ui::Task<> run_inbox_refresh(ui::AsyncApp app, api::client::Client connection, core::Receiver<std::monostate> wake,
                             std::function<bool(ui::App&, bool)> on_pass) {
  using state::changes::ChangeTopic;
  for (;;) {
    // Named before the co_await: GCC 12 can destroy a capturing temporary there twice.
    auto fetch = [connection] { return fetch_inbox(connection); };
    auto fetched = co_await app.background(std::move(fetch));
    if (!app.is_alive()) co_return;
    // Back from the background here, so the stored state is changed by the coroutine itself and
    // not by the worker that fetched.
    const bool changed = apply_inbox_fetch(std::move(fetched));
    if (!on_pass(app.app(), changed)) co_return;
    // Two counts are added up, so that a bump of either topic makes the sum differ from the one
    // seen after this pass.
    const auto topics = [] { return state::changes::current_count(ChangeTopic::inbox) + state::changes::current_count(ChangeTopic::tabs); };
    const std::uint64_t seen = topics();
    const auto started = std::chrono::steady_clock::now();
    // Waits in steps of 250 ms until a wake arrives, a topic count moves or 60 seconds have gone
    // by, whichever is noticed first. Without any event the host is thus asked about once a
    // minute, also after a failed fetch.
    for (;;) {
      co_await app.timer(250ms);
      if (!app.is_alive()) co_return;
      if (wake.try_recv()) {
        // Takes the remaining wakes out as well, so that several jobs ending close together cause
        // one fetch and not one each.
        while (wake.try_recv()) {
        }
        break;
      }
      if (topics() != seen || std::chrono::steady_clock::now() - started >= 60s) break;
    }
  }
}

ui::Task<> start_inbox_refresh(api::client::Client connection, ui::App& app, std::function<bool(ui::App&, bool)> on_pass) {
  auto [wake_tx, wake_rx] = core::channel<std::monostate>();
  // The state gets a copy of the connection here, before the original is moved into the
  // coroutine's starter below. The sender goes into the state and the receiver into the loop,
  // which ties the jobs' wakes to this loop.
  reset_inbox(connection, std::move(wake_tx));
  return app.spawn([connection = std::move(connection), rx = std::move(wake_rx),
                    on_pass = std::move(on_pass)](ui::AsyncApp async) mutable {
    return run_inbox_refresh(async, std::move(connection), std::move(rx), std::move(on_pass));
  });
}

namespace {

// A job's end: one wake for the badge's loop when there is room for it; the sender goes with
// the job, and the last one closes the channel, which wakes the loop too.
void wake_badge(std::optional<core::Sender<std::monostate>> wake) {
  // The result is dropped on purpose: a wake that cannot be queued is no error, as the loop also
  // looks again by itself after a while.
  if (wake) (void)wake->send({});
}

// One operating-system thread per request, never joined: it holds only its own copies of the ids,
// the connection and the wake sender, so it may outlive the view that asked. A thread the system
// will not create ends the program, as any other thread start does.
template <typename Job>
void spawn_inbox_job(Job job) {
  // The connection and the sender are read on the calling thread, because inbox_state is per
  // thread and the job's own thread would find it empty.
  auto& s = inbox_state();
  if (!s.connection) return;
  // Nothing waits for the answer: the inbox loop shows what the host now holds.
  ui::start_long_job([job = std::move(job), connection = *s.connection, wake = s.wake]() mutable {
    (void)job(connection, std::move(wake));
  });
}

}  // namespace

// The wake is sent whether or not the host accepted, so the list is read again in both cases, and
// the outcome is kept for the caller to report.
core::Result<void> deliver_job(std::string entry_id, api::client::Client connection,
                               std::optional<core::Sender<std::monostate>> wake) {
  auto outcome = api::client::deliver_inbox_entry(connection, entry_id);
  wake_badge(std::move(wake));
  return outcome;
}

// No message id is passed, which makes the request one for the whole entry. The answer is ignored;
// the fetch that the wake prompts shows what the host still holds.
std::monostate dismiss_job(std::string entry_id, api::client::Client connection,
                           std::optional<core::Sender<std::monostate>> wake) {
  (void)api::client::delete_inbox_entry(connection, entry_id, std::nullopt);
  wake_badge(std::move(wake));
  return {};
}

// Differs from dismiss_job in naming one message, so the entry's other messages are not part of
// the request.
std::monostate delete_message_job(std::string entry_id, std::string message_id, api::client::Client connection,
                                  std::optional<core::Sender<std::monostate>> wake) {
  (void)api::client::delete_inbox_entry(connection, entry_id, message_id);
  wake_badge(std::move(wake));
  return {};
}

// Unlike the discards this goes through a window task, because its outcome has to come back to the
// window that asked.
void spawn_deliver(ui::Window& window, ui::App& app, std::string entry_id) {
  auto& s = inbox_state();
  if (!s.connection) return;
  // The messages stay waiting when the host refuses; the user is told why in the window that asked.
  tasks::start_window_task(
      app, window.handle(),
      [id = std::move(entry_id), connection = *s.connection, wake = s.wake]() mutable {
        return deliver_job(id, connection, std::move(wake));
      },
      [](core::Result<void> outcome, ui::Window& w, ui::App&) {
        // Bumped before the outcome is looked at, so a refusal also makes the refresh loop read
        // the list again.
        state::changes::bump(state::changes::ChangeTopic::inbox);
        if (!outcome)
          tasks::notify_text(w, "Could not deliver the messages: " + api::failure_with_detail(outcome.error()) + ".");
      });
}
// Runs dismiss_job for the entry without reporting back; the caller may close its view at once, as
// the job owns the id.
void spawn_discard_entry(std::string entry_id) {
  spawn_inbox_job([id = std::move(entry_id)](const api::client::Client& c, auto wake) {
    return dismiss_job(id, c, std::move(wake));
  });
}
// Both ids are moved into the job, so neither the entry nor the message it was started from needs
// to outlive this call.
void spawn_discard_message(std::string entry_id, std::string message_id) {
  spawn_inbox_job([id = std::move(entry_id), m = std::move(message_id)](const api::client::Client& c, auto wake) {
    return delete_message_job(id, m, c, std::move(wake));
  });
}

// id_text has to differ between badges on screen, as it becomes part of the element id and of the
// tooltip's key. The number can be hidden with show_count, but the tooltip gives it either way, as
// in "1 message waiting" or "3 messages waiting".
ui::AnyElement render_inbox_badge(ui::App& app, const InboxEntry& entry, const std::string& id_text, bool show_count,
                                  std::function<void(ui::Point, std::optional<ui::Point>, ui::Window&, ui::App&)> on_click) {
  const ui::Look look(app);
  const auto waiting = ui::hsla(look.c().status_waiting());
  auto badge = ui::div()
                   .id("inbox-indicator-" + id_text)
                   .flex_none()
                   .flex_row()
                   .items_center()
                   .h(look.px(16))
                   .px(look.px(4))
                   .gap(look.px(2))
                   .rounded(look.px(4))
                   .bg(waiting.alpha(0.12f))
                   .text_size(look.px(11))
                   .font_weight(500)
                   .text_color(waiting)
                   .cursor(ui::Cursor::PointingHand)
                   .child(ui::make_icon("status-waiting", look.zoomed(10), waiting));
  if (show_count) badge = std::move(badge).child(ui::text(std::to_string(entry.messages.size())));
  // Both the press and the click are stopped here, so that what lies under the badge, such as a
  // tab, does not react to them as well.
  badge = std::move(badge)
              .on_mouse_down(ui::MouseButton::Left, [](const ui::MouseDownEvent&, ui::Window& w, ui::App&) { w.stop_propagation(); })
              .on_click([on_click = std::move(on_click), z = look.z](const ui::ClickEvent& e, ui::Window& w, ui::App& a) {
                w.stop_propagation();
                // The menu's place is 12 zoomed units left of and below the release point: at zoom
                // 1 a click at (100, 50) gives (88, 62). The press goes along separately.
                on_click({e.up.position.x - 12 * z, e.up.position.y + 12 * z}, menu::click_press(e), w, a);
              });
  const std::size_t n = entry.messages.size();
  return ui::AnyElement(ui::set_text_tooltip(std::move(badge), "inbox-indicator-" + id_text,
                                                  fmt::format("{} {} waiting", n, n == 1 ? "message" : "messages")));
}

namespace {
std::map<std::string, ui::Bounds>& badge_anchors() {
  static thread_local std::map<std::string, ui::Bounds> anchors;
  return anchors;
}
}  // namespace

// A later call with the same id replaces the earlier bounds, so readers get the latest place
// recorded for a badge.
void record_anchor_bounds(std::string element_id, ui::Bounds bounds) {
  badge_anchors().insert_or_assign(std::move(element_id), bounds);
}

std::optional<ui::Bounds> anchor_bounds(const std::string& element_id) {
  const auto& anchors = badge_anchors();
  if (auto it = anchors.find(element_id); it != anchors.end()) return it->second;
  return std::nullopt;
}

// Places a popover at the badge's right edge, 4 zoomed units below its bottom. Bounds at (10, 20)
// of size 30 by 16 at zoom 2 give (40, 44). The fallback is for an element whose bounds were not
// recorded.
ui::Point anchored_popover_origin(const std::string& element_id, ui::Point fallback, float zoom) {
  const auto b = anchor_bounds(element_id);
  if (!b) return fallback;
  return {b->origin.x + b->size.width, b->origin.y + b->size.height + 4 * zoom};
}

// The menu's entries are built at the click and not with each drawing of the badge; without an
// opener nothing is built at all.
void open_held_menu_at_click(const InboxEntry& entry, ui::Point at, std::optional<ui::Point> press,
                             const MenuOpener& open_menu, ui::Window& window, ui::App& app) {
  if (open_menu) open_menu(at, press, held_menu_entries(app, entry), window, app);
}

// Shows the first pane of the tab that has waiting messages, and its count alone: panes holding 0,
// 2 and 5 messages give a badge with 2. A tab with none gets an empty element, so the caller can
// add the result without a check.
ui::AnyElement render_tab_inbox_badge(ui::App& app, const records::TabSummary& tab, MenuOpener open_menu) {
  for (const auto& p : tab.panes) {
    auto entry = find_inbox_entry(p.conversation_id, p.id);
    if (!entry || entry->messages.empty()) continue;
    // The handler keeps its own copy of the entry, because the click comes after this call has
    // returned. Moving open_menu inside the loop is fine since the function returns right here.
    return render_inbox_badge(app, *entry, "tab-" + tab.id, true,
                              [entry = *entry, open_menu = std::move(open_menu)](ui::Point at, std::optional<ui::Point> press,
                                                                                 ui::Window& w, ui::App& a) {
                                open_held_menu_at_click(entry, at, press, open_menu, w, a);
                              });
  }
  return ui::div();
}

// The keys are in order of preference, but only the first non-empty one is looked up; if that
// finds no tab, the fallback name is used and later keys are not tried. A tool set on the tab's
// own pane wins over the one passed in.
PartyDescription describe_party(const std::vector<std::optional<std::string>>& keys,
                                const std::optional<std::string>& fallback_name, const std::optional<std::string>& tool) {
  PartyDescription out;
  // A copy, so a refresh of the table while the description is in use changes nothing here.
  std::optional<records::TabTarget> target;
  for (const auto& k : keys) {
    if (!k || k->empty()) continue;
    target = lookup_inbox_tab(*k);
    break;
  }
  if (target) {
    const auto& t = *target;
    for (const auto& p : t.tab.panes)
      if (p.id == t.pane_id && p.tool) out.tool = p.tool;
    // The tab's title parts: its label, and its number beside it only where the label does not
    // already say it.
    auto parts = records::TabSummary::make_title_parts(t.tab);
    out.number = std::move(parts.number);
    out.label = std::move(parts.label);
    // True only where the label comes from the tab's number. Callers then write "tab " in front,
    // since a bare "3" would not read as a name.
    out.tab = t.tab.label_source == records::LabelSource::Number;
  } else {
    out.label = fallback_name ? *fallback_name : "an agent";
  }
  if (!out.tool) out.tool = tool;
  return out;
}

namespace {

// Draws a numbered square between two connector lines, which join up with the markers of the rows
// above and below. Without a height the lines grow to fill the row.
ui::AnyElement position_marker(float z, ui::Hsla waiting, std::size_t number, bool first, bool last,
                               std::optional<float> height) {
  auto connector = [&](bool hidden) {
    // A hidden line is made transparent instead of being left out, so it still takes its space and
    // the square of the first or last row stays centred.
    auto line = ui::div().w(ui::px(z)).bg(hidden ? waiting.alpha(0) : waiting.scale_alpha(0.35f));
    return height ? std::move(line).h(ui::px(*height)) : std::move(line).flex_grow(1);
  };
  return ui::div()
      .flex_col()
      .flex_none()
      .items_center()
      .w(ui::px(16 * z))
      .self_stretch()
      .child(connector(first))
      .child(ui::div()
                 .flex_none()
                 .size(ui::px(16 * z))
                 .rounded(ui::px(4 * z))
                 .bg(waiting.scale_alpha(0.12f))
                 .flex_row()
                 .items_center()
                 .justify_center()
                 .text_size(ui::px(10 * z))
                 .line_height(ui::px(10 * z))
                 .font_weight(600)
                 .text_color(waiting)
                 .child(ui::text(std::to_string(number))))
      .child(connector(last));
}

std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// The public form of position_marker, with the zoom and the waiting colour taken from the current
// theme.
ui::AnyElement render_position_marker(ui::App& app, std::size_t number, bool first, bool last,
                                      std::optional<float> height) {
  const ui::Look look(app);
  return position_marker(look.z, ui::hsla(look.c().status_waiting()), number, first, last, height);
}

// Builds a heading, one row per message and the two actions on the whole entry. The action
// handlers keep only the entry's id, while a message row copies the entry and the message for the
// dialog it opens.
std::vector<menu::MenuEntry> held_menu_entries(ui::App& app, const InboxEntry& entry) {
  using menu::MenuEntry;
  std::vector<MenuEntry> out;
  out.push_back(MenuEntry::heading_item(entry.draft ? "Held: the prompt has your draft" : "Delivered when the agent can take it"));
  std::vector<HeldMessageRow> rows;
  sidebar::collect_held_message_rows(entry.messages, rows);
  // Oldest first, the order the agent gets them; each message's row is the one at its own place.
  const auto queue = state::held_messages::sort_by_created(entry.messages);
  const auto now = now_ms();
  for (std::size_t i = 0; i < queue.size(); ++i) {
    // The queue refers to the elements of entry.messages, so the distance from the start of that
    // vector is the message's index and also its row's. For creation times 300, 100, 200 the first
    // in the queue is message 1 and takes rows[1]. A sort that copied the messages would break
    // this subtraction.
    const InboxMessage* message = &queue[i].get();
    const auto& row = rows[static_cast<std::size_t>(message - entry.messages.data())];
    const bool first = i == 0, last = i + 1 == queue.size();
    out.push_back(MenuEntry::item(state::held_messages::one_line_preview(row.text))
                      .with_description("from " + row.sender)
                      .with_detail(state::relative_time::format_ago(state::relative_time::whole_millis(row.created_at), now))
                      .with_leading([&app, n = i + 1, first, last] {
                        return render_position_marker(app, n, first, last, std::nullopt);
                      })
                      .on_select([entry, m = *message](ui::Window& w, ui::App&) { open_waiting_message_dialog(entry, m, w); }));
  }
  out.push_back(MenuEntry::separator());
  out.push_back(MenuEntry::item(entry.draft ? "Deliver now (types into your draft)" : "Deliver now")
                    .on_select([id = entry.id](ui::Window& w, ui::App& app) { spawn_deliver(w, app, id); }));
  out.push_back(MenuEntry::item(entry.messages.size() == 1 ? "Discard" : "Discard all")
                    .as_danger()
                    .on_select([id = entry.id](ui::Window&, ui::App&) { spawn_discard_entry(id); }));
  return out;
}

// Compares just what names a tab and its tools: label, number, label source, naming and the
// collected tools. Other differences in a target, such as its pane id, do not count.
bool targets_differ(const std::map<std::string, std::optional<records::TabTarget>>& a,
                    const std::map<std::string, std::optional<records::TabTarget>>& b) {
  if (a.size() != b.size()) return true;
  for (const auto& [key, ta] : a) {
    auto it = b.find(key);
    // With equal sizes, finding each key of a in b proves that the key sets are the same, so b
    // needs no loop of its own. A missing key differs from a key with an empty value.
    if (it == b.end()) return true;
    const auto& tb = it->second;
    if (ta.has_value() != tb.has_value()) return true;
    if (!ta) continue;
    const auto& x = ta->tab;
    const auto& y = tb->tab;
    if (x.label != y.label || x.number != y.number || x.label_source != y.label_source || x.naming != y.naming ||
        records::PaneSummary::collect_tools(x.panes) != records::PaneSummary::collect_tools(y.panes))
      return true;
  }
  return false;
}

// Follows the same rule as describe_party: the first non-empty key decides and a failed lookup
// ends the search. The chip's text and its click therefore speak of the same tab.
std::optional<ChipTarget> first_inbox_target(const std::vector<std::optional<std::string>>& keys) {
  for (const auto& k : keys) {
    if (!k || k->empty()) continue;
    const auto found = lookup_inbox_tab(*k);
    if (!found) return std::nullopt;
    const records::TabTarget& t = *found;
    // An empty pane id becomes no pane, so the handler can tell a target that is just a tab from
    // one inside it.
    return ChipTarget{t.tab.id, t.tab.space_id, t.pane_id.empty() ? std::nullopt : std::optional(t.pane_id)};
  }
  return std::nullopt;
}

namespace {
// Held through a shared pointer so that a running handler stays alive when set_open_entry_handler
// puts another in its place.
std::shared_ptr<const OpenEntryHandler>& open_entry_slot() {
  static thread_local std::shared_ptr<const OpenEntryHandler> slot;
  return slot;
}
}  // namespace

void set_open_entry_handler(OpenEntryHandler callback) {
  open_entry_slot() = std::make_shared<const OpenEntryHandler>(std::move(callback));
}

// The dialog is closed before the handler runs, and is closed even when no handler is installed.
void open_chip_target(const ChipTarget& target, ui::Window& window, ui::App& app) {
  ui::kit::close_dialog(window);
  // A copy: the callback may install another one while it runs.
  if (auto callback = open_entry_slot(); callback && *callback) (*callback)(target, window, app);
}

// The id has to be unique among the chips shown together ("sender" and "recipient" in the dialog),
// because the chip's id and the glyph's tooltip key are built from it. Without a target the chip
// is plain: no hover colour, no tooltip and no click.
ui::AnyElement render_party_chip(ui::App& app, const std::string& id, const std::optional<std::string>& tool,
                                 const PartyDescription& party, std::optional<ChipTarget> target,
                                 const std::optional<std::string>& conversation_id) {
  const ui::Look look(app);
  const auto& c = look.c();
  ui::AnyElement glyph = tool ? ui::make_agent_tool_logo(app, *tool, look.zoomed(16)) : ui::AnyElement(ui::div());
  // The tooltip on the glyph appears only for a conversation the app can describe; otherwise the
  // logo stays as it is.
  if (conversation_id)
    if (auto status = ui::describe_conversation_by_id(app, *conversation_id, core::unix_millis(core::wall_now()))) {
      const std::string key = "inbox-glyph-" + id;
      glyph = ui::attach_element_tooltip(
          ui::AnyElement(ui::div().id(key).flex_row().items_center().child(std::move(glyph))), key,
          ui::PlaceHint::build_tooltip(std::move(status->name), std::move(status->phrase)));
    }
  // The zero minimum width lets the row and the label shrink below their text's width, so a long
  // label is cut off while the number beside it keeps its size.
  auto text = ui::div().flex_row().items_center().gap(look.px(4)).min_w(ui::px(0)).flex_shrink(1);
  if (party.number)
    text = std::move(text).child(
        ui::div().flex_none().font_weight(400).text_color(ui::hsla(c.fg_faint())).child(ui::text(*party.number)));
  text = std::move(text).child(ui::div().min_w(ui::px(0)).child(ui::text(party.label).truncate()));
  const std::string chip_id = "waiting-agent-" + id;
  auto chip = ui::render_glyph_pill(app, chip_id, std::move(glyph), ui::AnyElement(std::move(text)), false)
                  .text_size(look.px(13));
  if (!target) return ui::AnyElement(std::move(chip));
  chip = std::move(chip).cursor_pointer().hover(ui::HoverStyle().bg(ui::hsla(c.hover())));
  return ui::AnyElement(ui::set_text_tooltip(std::move(chip), chip_id, "Go to tab")
                            .on_click([target = *target](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
                              open_chip_target(target, w, a);
                            }));
}

namespace {

// A held message's creation time as the inbox shows it; nothing for a time no clock can show.
std::string clock_time(double created_at_ms) {
  // Casting a double outside the 64-bit range is undefined, and that range ends near 9.22e18, so
  // the bounds stay within it. Written as a negation, the test also turns away NaN, for which both
  // comparisons are false.
  if (!(created_at_ms > -9.0e18 && created_at_ms < 9.0e18)) return {};
  return state::relative_time::format_clock_time(static_cast<std::int64_t>(created_at_ms));
}

// An empty clock, which clock_time gives for an unusable time, leaves the separator out too.
std::string with_clock(const std::string& ago, const std::string& clock) {
  return clock.empty() ? ago : ago + " \u00b7 " + clock;
}

}  // namespace

void open_waiting_message_dialog(const InboxEntry& entry, const InboxMessage& message, ui::Window& window) {
  // The dialog draws from its own copies: a later refresh of the inbox leaves it as it opened.
  ui::kit::open_dialog(window, [waiting = WaitingMessage{entry, message}](ui::kit::Dialog& d, ui::Window& w, ui::App& app) {
    render_waiting_message_dialog(waiting, d, w, app);
  });
}

// Discards this one message and closes without waiting for the host. The ids are copied into the
// job, so closing the dialog does not disturb it.
void discard_waiting_message(const WaitingMessage& waiting, ui::Window& window, ui::App&) {
  spawn_discard_message(waiting.entry.id, waiting.message.id);
  ui::kit::close_dialog(window);
}

// Delivers all messages of the entry, not just the one shown. A failure is told in the window,
// since the dialog is gone by the time the answer comes.
void deliver_waiting_entry(const WaitingMessage& waiting, ui::Window& window, ui::App& app) {
  spawn_deliver(window, app, waiting.entry.id);
  ui::kit::close_dialog(window);
}

void render_waiting_message_dialog(const WaitingMessage& waiting, ui::kit::Dialog& d, ui::Window& window, ui::App& app) {
  {
    const InboxEntry& entry = waiting.entry;
    const InboxMessage& message = waiting.message;
    const ui::Look look(app);
    const auto& c = look.c();
    d.width = look.zoomed(620);
    // The keys keep the order of message_key, and for the recipient that of entry_key, so the
    // lookups hit the ids that were fetched.
    const auto sender_party =
        describe_party({message.from.pane_id, message.from.conversation_id}, message.from.name, message.from.tool);
    const auto recipient_party = describe_party({entry.pane_id, entry.conversation_id, entry.tab_id}, entry.name, entry.tool);
    auto shown = [](const PartyDescription& p) { return p.tab ? "tab " + p.label : p.label; };
    const std::string sender = shown(sender_party);
    // The place in the queue is the one part read from the stored inbox, as it shifts while the
    // dialog is open. If the entry has gone, has fewer than two messages or no longer holds this
    // one, no place is shown.
    auto live = find_inbox_entry_by_id(entry.id);
    std::optional<std::string> queue;
    std::size_t position = 0;
    if (live && live->messages.size() >= 2) {
      if (auto at = state::held_messages::position_of(live->messages, message.id)) {
        // For the second of three messages the marker shows 2 and the text says "2 of 3 in the
        // queue".
        position = at->first;
        queue = fmt::format("{} of {} in the queue", at->first, at->second);
      }
    }
    const auto now_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    const std::string ago = state::relative_time::format_ago(state::relative_time::whole_millis(message.created_at), now_ms);
    // A span reads "Queued 5m ago"; a date reads "Queued Mar 5" ("Queued Mar 5 ago" would say
    // something else; Notices.AHeldMessagesDialogSaysHowLongItWaitedAndADateWithoutAgo).
    const bool span = !ago.empty() && std::isdigit(static_cast<unsigned char>(ago.front()));
    // "now" is handled apart because it starts with no digit and would otherwise be written as
    // "Queued now".
    const std::string queued = ago == "now" ? "Queued just now" : "Queued " + ago + (span ? " ago" : "");
    auto meta = ui::div()
                    .flex_row()
                    .items_center()
                    .gap(look.px(6))
                    .text_size(look.px(12))
                    .font_weight(400)
                    .text_color(ui::hsla(c.fg_subtle()));
    if (queue)
      meta = std::move(meta)
                 .child(render_position_marker(app, position, true, true, look.zoomed(0)))
                 .child(ui::text(*queue))
                 .child(ui::div().text_color(ui::hsla(c.fg_faint())).child(ui::text("\u00b7")));
    // The clock time is added only when there is no queue text, which keeps the title's right side
    // short.
    meta = std::move(meta)
               .child(ui::make_icon("clock", look.zoomed(12), ui::hsla(c.fg_faint())))
               .child(ui::text(queue ? queued : with_clock(queued, clock_time(message.created_at))));
    d.title = ui::div()
                  .w_full()
                  .flex_row()
                  .items_center()
                  .gap(look.px(12))
                  .pr(look.px(28))
                  .child(ui::div()
                             .flex_grow(1)
                             .flex_shrink(1)
                             .min_w(ui::px(0))
                             .truncate()
                             .text_size(look.px(13))
                             .font_weight(500)
                             .text_color(ui::hsla(c.fg()))
                             .child(ui::text("Message from " + sender)))
                  .child(std::move(meta));
    auto route = ui::div()
                     .flex_row()
                     .items_center()
                     .gap(look.px(4))
                     .text_size(look.px(12))
                     .child(render_party_chip(app, "sender", sender_party.tool, sender_party,
                                              first_inbox_target({message.from.pane_id, message.from.conversation_id}),
                                              message.from.conversation_id))
                     .child(ui::make_icon("chevron", look.zoomed(12), ui::hsla(c.fg_faint())))
                     .child(render_party_chip(app, "recipient", recipient_party.tool, recipient_party,
                                              first_inbox_target({entry.pane_id, entry.conversation_id, entry.tab_id}),
                                              entry.conversation_id));
    // Kept by the window under its own key, so the box keeps its place across frames.
    const auto& scroll = window.element_state<ui::ScrollHandle>("waiting-message-scroll-" + message.id);
    // The text inside does not shrink, so anything taller than 320 zoomed units scrolls within the
    // box instead of being squeezed.
    auto box = ui::div()
                   .id("waiting-message-" + message.id)
                   .overflow_y_scroll()
                   .track_scroll(scroll)
                   .max_h(look.px(320))
                   .border_1()
                   .border_color(ui::hsla(c.line()))
                   .rounded(look.px(8))
                   .bg(ui::hsla(c.panel()))
                   .py(look.px(8))
                   .px(look.px(12))
                   .flex_col()
                   .child(ui::div().flex_none().child(forge_text::render_forge_text(app, "waiting-text-" + message.id, message.text)));
    d.content.push_back(ui::div().flex_col().gap(look.px(12)).child(std::move(route)).child(std::move(box)));
    // The button's handler holds a copy of the waiting message, as it runs after this drawing
    // function has returned.
    auto deliver = views::ui::new_toolkit_button_static_id("waiting-deliver").label("Deliver now").primary().on_click(
        [waiting](const ui::ClickEvent&, ui::Window& w, ui::App& a) { deliver_waiting_entry(waiting, w, a); });
    if (entry.draft) deliver = std::move(deliver).tooltip("Types it into your draft");
    // The delivery text is given the current time in seconds, so the milliseconds are divided as a
    // double: 1500 becomes 1.5.
    d.footer = ui::div()
                   .w_full()
                   .flex_row()
                   .items_center()
                   .gap(ui::rems(0.5f))
                   .child(ui::div()
                              .flex_grow(1)
                              .min_w(ui::px(0))
                              .flex_row()
                              .items_center()
                              .gap(look.px(6))
                              .text_size(look.px(12))
                              .text_color(ui::hsla(c.fg_subtle()))
                              .child(ui::make_icon("status-waiting", look.zoomed(14), ui::hsla(c.status_waiting())))
                              .child(ui::text(state::held_messages::describe_delivery(
                                  entry.delivery, entry.resets_at, static_cast<double>(now_ms) / 1000.0))))
                   .child(views::ui::new_toolkit_button_static_id("waiting-discard").label("Discard").ghost().on_click(
                       [waiting](const ui::ClickEvent&, ui::Window& w, ui::App& a) { discard_waiting_message(waiting, w, a); }))
                   .child(views::ui::new_toolkit_button_static_id("waiting-close").label("Close").ghost().on_click(
                       [](const ui::ClickEvent&, ui::Window& w, ui::App&) { ui::kit::close_dialog(w); }))
                   .child(std::move(deliver));
  }
}

}  // namespace views::inbox_badge
