#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "api/client.hpp"
#include "core/channel.hpp"
#include "records/inbox.hpp"
#include "records/tabs.hpp"
#include "ui/ui.hpp"
#include "views/menu/entries.hpp"

namespace ui::kit {
struct Dialog;
}

// The messages the host holds for an agent until it can take them: the UI thread's copy of the
// host's inbox with the tab of every pane, conversation or tab it names, the loop that keeps it
// current, the badge a row shows for its agent's waiting messages, the held-message dialog, and
// the deliver and discard requests (each wakes the loop when it ends).
namespace views::inbox_badge {

using records::InboxEntry;
using records::InboxMessage;

struct FetchResult {
  std::vector<InboxEntry> entries;
  std::map<std::string, std::optional<records::TabTarget>> tabs;
  bool operator==(const FetchResult&) const = default;
};

struct InboxSnapshot {
  std::vector<InboxEntry> entries;
  std::map<std::string, std::optional<records::TabTarget>> tabs;
  std::optional<api::client::Client> connection;
  std::optional<core::Sender<std::monostate>> wake;
  // Why the last fetch failed, in plain words; none after a fetch that worked.
  std::optional<std::string> failure;
};

// The UI thread's copy.
InboxSnapshot& inbox_state();
// Empties the copy and keeps the connection and the wake sender.
void reset_inbox(api::client::Client connection, core::Sender<std::monostate> wake);
// Stores a fetch; true when its entries or its tab targets differ from what was stored.
bool replace_inbox_snapshot(FetchResult result);
// Takes one fetch's outcome: a result replaces the copy (`replace_inbox_snapshot`) and clears the
// failure; a failure keeps the copy and records why. True when the copy changed or a failure
// begins, as the window then has something new to show.
bool apply_inbox_fetch(core::Result<FetchResult> fetched);
// What the window says when the fetches start failing: "Held messages could not be loaded: ...".
std::optional<std::string> inbox_failure_notice();
std::optional<InboxEntry> find_inbox_entry_by_id(const std::string& id);
// The entry of the conversation, or without one the "pane" entry of the pane.
std::optional<InboxEntry> find_inbox_entry(const std::optional<std::string>& conversation_id,
                                           const std::optional<std::string>& pane_id);

// A copy of the tab held under `id`; none when the id was never fetched or its fetch failed.
std::optional<records::TabTarget> lookup_inbox_tab(const std::string& id);

// The first non-empty of pane, conversation and tab id.
std::optional<std::string> entry_key(const InboxEntry& entry);
std::optional<std::string> message_key(const InboxMessage& message);
// The sorted distinct keys of the entries and their messages.
std::vector<std::string> reference_keys(const std::vector<InboxEntry>& entries);

// One tab lookup per id, in order, each under its id; a failed lookup holds the id as
// unavailable.
std::map<std::string, std::optional<records::TabTarget>> fetch_inbox_tabs(const api::client::Client& connection,
                                                                          const std::vector<std::string>& ids);
// GET "/api/inbox", then the tabs of its distinct keys (`fetch_inbox_tabs`).
core::Result<FetchResult> fetch_inbox(const api::client::Client& connection);

// The loop: fetch, store (`apply_inbox_fetch`), tell `on_pass` whether the copy changed (it answers false once its
// owner is gone, which ends the loop); then wait for the "inbox" or "tabs" topic (60 s at most)
// or a wake-up (a burst of them makes one fetch), and again.
ui::Task<> run_inbox_refresh(ui::AsyncApp app, api::client::Client connection, core::Receiver<std::monostate> wake,
                             std::function<bool(ui::App&, bool)> on_pass);
// Creates the wake-up channel, installs `connection` and the channel's sender in the copy and
// starts the loop above on the UI executor; the caller keeps the task for as long as the loop
// should run.
ui::Task<> start_inbox_refresh(api::client::Client connection, ui::App& app, std::function<bool(ui::App&, bool)> on_pass);

// The host calls behind the badge's menu, each run off the UI thread (a failure leaves the entry
// listed at the next fetch; a refused delivery is also told), then one wake of the badge's loop.
// Nothing without a connection; the refetch shows the host's real state.
// POST /api/inbox/{id}/deliver; DELETE /api/inbox/{id}; DELETE /api/inbox/{id}/messages/{message}.
core::Result<void> deliver_job(std::string entry_id, api::client::Client connection,
                               std::optional<core::Sender<std::monostate>> wake);
std::monostate dismiss_job(std::string entry_id, api::client::Client connection,
                           std::optional<core::Sender<std::monostate>> wake);
std::monostate delete_message_job(std::string entry_id, std::string message_id, api::client::Client connection,
                                  std::optional<core::Sender<std::monostate>> wake);
// Each starts its job when the badge holds a connection; without one nothing is sent. A discard
// runs on a detached thread of its own; a delivery is an app task, so that a refused one can be
// told in `window` ("Could not deliver the messages: ...").
void spawn_deliver(ui::Window& window, ui::App& app, std::string entry_id);
void spawn_discard_entry(std::string entry_id);
void spawn_discard_message(std::string entry_id, std::string message_id);

// The badge: the waiting glyph and, when asked, the number of the entry's messages, in
// "inbox-indicator-<id_text>"; a click runs `on_click` with the menu's position (12 left of and 12
// below where it was released) and the click's press (none from the keyboard), and stops there.
ui::AnyElement render_inbox_badge(ui::App& app, const InboxEntry& entry, const std::string& id_text, bool show_count,
                                  std::function<void(ui::Point, std::optional<ui::Point>, ui::Window&, ui::App&)> on_click);

// Opens a popup menu of the given entries at a window point (the calling view's own menu slot);
// the press that asked lets it tell the press that has just closed a menu.
using MenuOpener =
    std::function<void(ui::Point, std::optional<ui::Point>, std::vector<menu::MenuEntry>, ui::Window&, ui::App&)>;
// The badge's click: the held-message menu of `entry` handed to `open_menu` at the badge's menu
// position.
void open_held_menu_at_click(const InboxEntry& entry, ui::Point at, std::optional<ui::Point> press,
                             const MenuOpener& open_menu, ui::Window& window, ui::App& app);

// Where badges were last painted, by a key of the painting view (an element id, or the pane id of
// a pane's badge): the view that paints a badge records it from a
// canvas behind it, and a popover that belongs to the badge opens next to it. Kept for the life of
// the UI thread (a badge painted again replaces its bounds).
void record_anchor_bounds(std::string element_id, ui::Bounds bounds);
std::optional<ui::Bounds> anchor_bounds(const std::string& element_id);
// The origin of a popover anchored on the badge `element_id`: its bottom-right corner as last
// painted, 4 × `zoom` lower; `fallback` for a badge never painted.
ui::Point anchored_popover_origin(const std::string& element_id, ui::Point fallback, float zoom);

// The badge of a sidebar tab row: the entry of the first of its panes that has one, whose click
// opens the held-message menu of that entry through `open_menu`; an empty element without one.
ui::AnyElement render_tab_inbox_badge(ui::App& app, const records::TabSummary& tab, MenuOpener open_menu);

// Who sent or will receive a message: the tab it lives in when the inbox knows it, else the given
// name ("an agent" without one).
struct PartyDescription {
  std::string label;
  std::optional<std::string> number;
  bool tab = false;  // the label is the tab's number
  std::optional<std::string> tool;
  bool operator==(const PartyDescription&) const = default;
};
// Only the first present, non-empty key is looked up.
PartyDescription describe_party(const std::vector<std::optional<std::string>>& keys,
                                const std::optional<std::string>& fallback_name, const std::optional<std::string>& tool);

// The held-message menu: why the messages wait, one row per message oldest first (its preview,
// "from" its sender, its age, its place in the queue) opening its dialog, then deliver and discard.
std::vector<menu::MenuEntry> held_menu_entries(ui::App& app, const InboxEntry& entry);

// The numbered place of a message in the queue, with the line that joins it to its neighbours
// (none above the first, none below the last).
ui::AnyElement render_position_marker(ui::App& app, std::size_t number, bool first, bool last,
                                      std::optional<float> height = std::nullopt);

// Whether two target tables differ in what the labels show: the tabs' labels, numbers, label
// sources, namings and their panes' tools.
bool targets_differ(const std::map<std::string, std::optional<records::TabTarget>>& a,
                    const std::map<std::string, std::optional<records::TabTarget>>& b);

// Where a party's chip leads: the tab that holds it (with the tab's space) and its pane there.
struct ChipTarget {
  std::string tab_id;
  std::string space_id;
  std::optional<std::string> pane_id;  // none for an empty pane id
  bool operator==(const ChipTarget&) const = default;
};
// The target of the first present, non-empty key; a key without a target gives none (the later
// keys are not tried).
std::optional<ChipTarget> first_inbox_target(const std::vector<std::optional<std::string>>& keys);

// What opens a chip's target: the root view installs it (one per UI thread, replacing the one
// before); without it a chip only closes its dialog.
using OpenEntryHandler = std::function<void(const ChipTarget&, ui::Window&, ui::App&)>;
void set_open_entry_handler(OpenEntryHandler callback);
// Closes the dialog, then opens the target through the installed callback.
void open_chip_target(const ChipTarget& target, ui::Window& window, ui::App& app);

// "waiting-agent-<id>": the party's tool logo and its number and label in the shared chip look;
// with a target it reads "Go to tab" on hover and opens it on a click. With a conversation the
// inbox's conversation table knows, the logo tells the agent's status on hover.
ui::AnyElement render_party_chip(ui::App& app, const std::string& id, const std::optional<std::string>& tool,
                                 const PartyDescription& party, std::optional<ChipTarget> target,
                                 const std::optional<std::string>& conversation_id);

// A copy of a held message and of the entry that holds it, as its dialog shows them.
struct WaitingMessage {
  InboxEntry entry;
  InboxMessage message;
};
// The dialog of one held message (its entry's id and the message's), with Discard, Close and
// Deliver now.
void open_waiting_message_dialog(const InboxEntry& entry, const InboxMessage& message, ui::Window& window);
// What the dialog shows at every frame: the snapshot, with its place in the queue, the parties and
// the waiting explanation worked out again from the live inbox copy and the clock.
void render_waiting_message_dialog(const WaitingMessage& waiting, ui::kit::Dialog& dialog, ui::Window& window,
                                   ui::App& app);
// The two buttons that ask the host: each closes the dialog at once; the request runs meanwhile.
void discard_waiting_message(const WaitingMessage& waiting, ui::Window& window, ui::App& app);
void deliver_waiting_entry(const WaitingMessage& waiting, ui::Window& window, ui::App& app);

}  // namespace views::inbox_badge

namespace views::notices {

// Who sent a held message, as the rows and the menu name it: the tab it lives in when the inbox
// knows its pane or conversation, else its own name ("an agent" without one), and its tool.
inline inbox_badge::PartyDescription resolve_message_sender(const records::InboxSender& from) {
  return inbox_badge::describe_party({from.pane_id, from.conversation_id}, from.name, from.tool);
}

}  // namespace views::notices
