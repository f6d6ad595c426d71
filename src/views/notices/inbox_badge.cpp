/*
 * Keeps a per-thread copy of the host's held inbox messages, draws the badge that shows some are
 * waiting, and opens a dialog to read, deliver or discard one. A refresh loop fetches entries and
 * the tabs they refer to on a background task, then swaps them into the shared state that the
 * lookups, badge and dialog read. Deliver and discard requests do not edit that state: they call
 * the host, then wake the loop so the next fetch shows the result. The state must be installed
 * before these requests, because without a connection they do nothing.
 */
#include "views/notices/inbox_badge.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>

#include "api/client_agents.hpp"
#include "api/client_tabs.hpp"
#include "state/changes.hpp"
#include "views/model/text/relative_time.hpp"
#include "ui/kit/button.hpp"
#include "ui/kit/root.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"

namespace views::inbox_badge {

using namespace std::chrono_literals;

// Because the state is thread_local, installing, replacing and looking up must all happen on the
// same thread; another thread would get its own empty copy.
InboxState& inbox_state() {
  static thread_local InboxState state;
  return state;
}

void install_inbox_state(api::client::Client connection, core::Sender<std::monostate> wake) {
  auto& s = inbox_state();
  // Entries and targets from an earlier connection are dropped, so nothing stale shows before the
  // first fetch over the new one.
  s.entries.clear();
  s.targets.clear();
  s.connection = std::move(connection);
  s.wake = std::move(wake);
}

// Returns whether anything differs, so a caller can skip work on an identical fetch. The
// comparison has to come before the moves, which empty the result.
bool replace_inbox_data(FetchResult result) {
  auto& s = inbox_state();
  const bool changed = s.entries != result.entries || s.targets != result.targets;
  s.entries = std::move(result.entries);
  s.targets = std::move(result.targets);
  return changed;
}

// Returns a copy, which stays valid when a later refresh replaces the entries.
std::optional<InboxEntry> find_inbox_entry_by_id(const std::string& id) {
  for (const auto& e : inbox_state().entries)
    if (e.id == id) return e;
  return std::nullopt;
}

std::optional<InboxEntry> find_inbox_entry(const std::optional<std::string>& conversation_id,
                                           const std::optional<std::string>& pane_id) {
  for (const auto& e : inbox_state().entries) {
    // A conversation id, once given, decides alone: the pane id is not tried as a fallback. With
    // conversation "c1" and pane "p1", an entry of kind "pane" for "p1" is still passed over
    // unless its own conversation is "c1".
    if (conversation_id) {
      if (e.conversation_id == conversation_id) return e;
    } else if (pane_id && e.kind == "pane" && e.pane_id == pane_id) {
      return e;
    }
  }
  return std::nullopt;
}

namespace {

// An empty string counts as absent, so the search moves on to the next candidate. Pointers keep
// the list from copying each optional; only the winner is copied.
std::optional<std::string> first_present(std::initializer_list<const std::optional<std::string>*> keys) {
  for (const auto* k : keys)
    if (*k && !(*k)->empty()) return **k;
  return std::nullopt;
}

}  // namespace

// The order is the preference: pane first, then conversation, then tab. An entry with none of them
// yields no key and so no target lookup.
std::optional<std::string> entry_key(const InboxEntry& e) { return first_present({&e.pane_id, &e.conversation_id, &e.tab_id}); }
// Identifies the sender's side, with the same pane-before-conversation order as entries but no tab
// to fall back on.
std::optional<std::string> message_key(const InboxMessage& m) {
  return first_present({&m.from.pane_id, &m.from.conversation_id});
}

std::vector<std::string> reference_keys(const std::vector<InboxEntry>& entries) {
  std::vector<std::string> keys;
  for (const auto& e : entries) {
    if (auto k = entry_key(e)) keys.push_back(std::move(*k));
    for (const auto& m : e.messages)
      if (auto k = message_key(m)) keys.push_back(std::move(*k));
  }
  // std::unique removes only adjacent duplicates, so the sort must come first: "p2", "p1", "p2"
  // becomes "p1", "p2", and each tab is requested once.
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return keys;
}

// Makes one list request and then one tab request per distinct key, all in sequence on the calling
// thread, which is why the refresh loop hands it to the background.
core::Result<FetchResult> fetch_inbox(const api::client::Client& connection) {
  auto entries = api::client::list_inbox(connection);
  if (!entries) return std::unexpected(std::move(entries.error()));
  FetchResult out;
  out.entries = std::move(*entries);
  for (const auto& key : reference_keys(out.entries)) {
    // A failed tab lookup only leaves that key out of the targets; the entries are still returned.
    // Failing to list the inbox, by contrast, fails the whole fetch.
    auto target = api::client::get_tab(connection, key);
    if (target) out.targets.emplace(key, std::move(*target));
  }
  return out;
}

// Runs until the app is gone or on_pass returns false. Each pass fetches, stores, reports, then
// waits for a reason to fetch again.
ui::Task<> run_inbox_refresh(ui::AsyncApp app, api::client::Client connection, core::Receiver<std::monostate> wake,
                             std::function<bool(ui::App&, bool)> on_pass) {
  using state::changes::Topic;
  for (;;) {
    // Named before the co_await: GCC 12 can destroy a capturing temporary there twice.
    auto fetch = [connection] { return fetch_inbox(connection); };
    auto fetched = co_await app.background(std::move(fetch));
    // The app may have closed during any suspension, so it is checked after each co_await, before
    // app.app() is used or the state is touched.
    if (!app.is_alive()) co_return;
    // A failed fetch keeps the previous entries and counts as unchanged; on_pass still runs, with
    // false.
    const bool changed = fetched && replace_inbox_data(std::move(*fetched));
    if (!on_pass(app.app(), changed)) co_return;
    // Adding the two counters lets one comparison watch both topics: with inbox at 4 and tabs at 7
    // the sum is 11, and a bump of either makes it differ.
    const auto topics = [] { return state::changes::counter(Topic::inbox) + state::changes::counter(Topic::tabs); };
    const std::uint64_t seen = topics();
    const auto started = std::chrono::steady_clock::now();
    for (;;) {
      co_await app.timer(250ms);
      if (!app.is_alive()) co_return;
      if (wake.try_recv()) {
        // Drains the remaining wakes, so several requests finishing within one 250 ms tick cause a
        // single fetch.
        while (wake.try_recv()) {
        }
        break;
      }
      // Without a wake or a topic change, the inbox is still fetched again after about a minute.
      // The steady clock keeps that interval independent of changes to the system time.
      if (topics() != seen || std::chrono::steady_clock::now() - started >= 60s) break;
    }
  }
}

namespace {

// Copies the connection and wake sender out of the state on the calling thread, since the
// background closure would see a different thread_local copy.
template <typename F>
void spawn_inbox_call(F call) {
  auto& s = inbox_state();
  if (!s.connection) return;
  // Nothing waits for the answer: the inbox loop shows what the host now holds.
  ui::background([connection = *s.connection, wake = s.wake, call = std::move(call)]() mutable {
    (void)call(connection);
    // The wake is sent whether the call succeeded or failed, as its result is dropped.
    if (wake) (void)wake->send({});
    // The inbox changed on the host: every watcher of the topic fetches again.
    state::changes::bump_topic(state::changes::Topic::inbox);
  }).detach();
}

}  // namespace

void spawn_deliver(std::string entry_id) {
  spawn_inbox_call([id = std::move(entry_id)](const api::client::Client& c) { return api::client::deliver_inbox_entry(c, id); });
}
// Passes no message id, where spawn_discard_message names a single one.
void spawn_discard_entry(std::string entry_id) {
  spawn_inbox_call(
      [id = std::move(entry_id)](const api::client::Client& c) { return api::client::delete_inbox_entry(c, id, std::nullopt); });
}
void spawn_discard_message(std::string entry_id, std::string message_id) {
  spawn_inbox_call([id = std::move(entry_id), m = std::move(message_id)](const api::client::Client& c) {
    return api::client::delete_inbox_entry(c, id, m);
  });
}

// The id text becomes part of the element id, so callers should pass something distinct per badge.
ui::AnyElement render_inbox_badge(ui::App& app, const InboxEntry& entry, const std::string& id_text, bool show_count,
                                  std::function<void(ui::Point, ui::Window&, ui::App&)> on_click) {
  const blocks::Look look(app);
  const auto waiting = blocks::hsla(look.c().warning());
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
                   .child(blocks::make_icon("status-queued", look.zoomed(10), waiting));
  if (show_count) badge = std::move(badge).child(ui::text(std::to_string(entry.messages.size())));
  // Both the press and the click stop here, so a row underneath does not also react to them.
  badge = std::move(badge)
              .on_mouse_down(ui::MouseButton::Left, [](const ui::MouseDownEvent&, ui::Window& w, ui::App&) { w.stop_propagation(); })
              .on_click([on_click = std::move(on_click), z = look.z](const ui::ClickEvent& e, ui::Window& w, ui::App& a) {
                w.stop_propagation();
                // The callback gets a point 12 zoomed units left of and below the release: at zoom
                // 1.5, a release at (100, 40) gives (82, 58).
                on_click({e.up.position.x - 12 * z, e.up.position.y + 12 * z}, w, a);
              });
  // The kit's text tooltip squeezes into a box as narrow as the badge, so the badge shows none
  // until it can stand wider.
  return ui::AnyElement(std::move(badge));
}

// Shows one badge per tab, for the first pane whose entry has messages; its count covers that
// entry alone. With no such pane it returns an empty div.
ui::AnyElement render_tab_inbox_badge(ui::App& app, const records::TabSummary& tab) {
  for (const auto& p : tab.panes) {
    auto entry = find_inbox_entry(p.conversation_id, p.id);
    if (!entry || entry->messages.empty()) continue;
    return render_inbox_badge(app, *entry, "tab-" + tab.id, true, [id = entry->id](ui::Point, ui::Window& w, ui::App&) {
      // Only the id is captured, and the entry is looked up again on click, because a refresh may
      // have replaced it since drawing. If it is gone or empty, the click does nothing.
      auto live = find_inbox_entry_by_id(id);
      if (live && !live->messages.empty()) open_waiting_message_dialog(*live, live->messages.front(), w);
    });
  }
  return ui::div();
}

namespace {

std::string clock_time(double created_at_ms) {
  // Milliseconds become whole seconds, as time_t needs.
  const std::time_t t = static_cast<std::time_t>(created_at_ms / 1000);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  // The dash in %-I, a glibc extension, drops the leading zero: "9:05 AM", not "09:05 AM".
  std::strftime(buf, sizeof buf, "%-I:%M %p", &tm);
  return buf;
}

std::string waiting_explanation(const std::string& delivery, bool draft) {
  // A draft takes precedence over the delivery value, so a "limit" entry with a draft still gets
  // the draft wording.
  if (draft) return "Waits for your next prompt, where you have a draft";
  if (delivery == "limit") return "Waits until the agent's usage limit resets";
  return "Waits until the agent is free to take it";
}

}  // namespace

void open_waiting_message_dialog(const InboxEntry& entry, const InboxMessage& message, ui::Window& window) {
  // The builder captures copies, so the dialog does not depend on the caller's references or on
  // the entry staying in the inbox.
  ui::kit::open_dialog(window, [entry, message](ui::kit::Dialog& d, ui::Window&, ui::App& app) {
    const blocks::Look look(app);
    const auto& c = look.c();
    d.width = look.zoomed(620);
    const std::string sender = message.from.name.value_or("an agent");
    const std::string recipient = entry.name.empty() ? "an agent" : entry.name;
    // Queue position comes from the current inbox, while the names and text come from the captured
    // copies.
    auto live = find_inbox_entry_by_id(entry.id);
    std::optional<std::string> queue;
    if (live && live->messages.size() >= 2) {
      // Position counts from 1, and 0 means the message is no longer held. The second of three
      // messages reads "2 of 3 in the queue"; a lone or missing message gets no queue text.
      std::size_t pos = 0;
      for (std::size_t i = 0; i < live->messages.size(); ++i)
        if (live->messages[i].id == message.id) pos = i + 1;
      if (pos) queue = fmt::format("{} of {} in the queue", pos, live->messages.size());
    }
    const auto now_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    const std::string ago = state::relative_time::format_ago(static_cast<std::int64_t>(message.created_at), now_ms);
    // A date ("Mar 5") reads "Queued Mar 5"; a span ("5m") "Queued 5m ago".
    const bool span = !ago.empty() && std::isdigit(static_cast<unsigned char>(ago.front()));
    const std::string queued = ago == "now" ? "Queued just now" : "Queued " + ago + (span ? " ago" : "");
    auto meta = ui::div()
                    .flex_row()
                    .items_center()
                    .gap(look.px(6))
                    .text_size(look.px(12))
                    .font_weight(400)
                    .text_color(blocks::hsla(c.fg_subtle()));
    if (queue)
      meta = std::move(meta).child(ui::text(*queue)).child(ui::div().text_color(blocks::hsla(c.fg_faint())).child(ui::text("\u00b7")));
    // The clock time is added only when there is no queue text, which keeps the line short.
    meta = std::move(meta)
               .child(blocks::make_icon("history", look.zoomed(12), blocks::hsla(c.fg_faint())))
               .child(ui::text(queue ? queued : queued + " \u00b7 " + clock_time(message.created_at)));
    // A zero minimum width lets the title shrink below its text, so a long sender name is
    // truncated instead of pushing the queue details out.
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
                             .text_color(blocks::hsla(c.fg()))
                             .child(ui::text("Message from " + sender)))
                  .child(std::move(meta));
    auto route = ui::div()
                     .flex_row()
                     .items_center()
                     .gap(look.px(4))
                     .text_size(look.px(12))
                     .child(ui::div().id("sender").child(ui::text(sender)))
                     .child(blocks::make_icon("chevron", look.zoomed(12), blocks::hsla(c.fg_faint())))
                     .child(ui::div().id("recipient").child(ui::text(recipient)));
    // The box grows with the text up to 320 units and then scrolls, so a long message cannot push
    // the footer away.
    auto box = ui::div()
                   .id("waiting-message-" + message.id)
                   .overflow_y_scroll()
                   .max_h(look.px(320))
                   .border_1()
                   .border_color(blocks::hsla(c.line()))
                   .rounded(look.px(8))
                   .bg(blocks::hsla(c.panel()))
                   .py(look.px(8))
                   .px(look.px(12))
                   .child(ui::div().id("waiting-text-" + message.id).child(ui::text(message.text)));
    d.content.push_back(ui::div().flex_col().gap(look.px(12)).child(std::move(route)).child(std::move(box)));
    // Delivery is requested for the whole entry, not just the message shown, whereas Discard below
    // names this one message. Both close the dialog without waiting for the host.
    auto deliver = ui::kit::button("waiting-deliver", "Deliver now").primary().on_click(
        [id = entry.id](const ui::ClickEvent&, ui::Window& w, ui::App&) {
          spawn_deliver(id);
          ui::kit::close_dialog(w);
        });
    if (entry.draft) deliver = std::move(deliver).tooltip("Types it into your draft");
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
                              .text_color(blocks::hsla(c.fg_subtle()))
                              .child(blocks::make_icon("status-queued", look.zoomed(14), blocks::hsla(c.warning())))
                              .child(ui::text(waiting_explanation(entry.delivery, entry.draft))))
                   .child(ui::kit::button("waiting-discard", "Discard").ghost().on_click(
                       [id = entry.id, m = message.id](const ui::ClickEvent&, ui::Window& w, ui::App&) {
                         spawn_discard_message(id, m);
                         ui::kit::close_dialog(w);
                       }))
                   .child(ui::kit::button("waiting-close", "Close").ghost().on_click(
                       [](const ui::ClickEvent&, ui::Window& w, ui::App&) { ui::kit::close_dialog(w); }))
                   .child(std::move(deliver));
  });
}

}  // namespace views::inbox_badge
