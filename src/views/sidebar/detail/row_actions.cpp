/*
 * Carries out what the user does on the sidebar's rows: starting, moving and closing tabs,
 * creating spaces, stopping heavy commands, dropping sections and showing the hover card. Work for
 * the host follows one path: a member packs what the request needs into a callable, run_host_call
 * runs it in the background, and a finishing step on the sidebar reports the failure or brings the
 * lists up to date. The rules for names, drop places, questions and the hover card's phases work
 * on plain values, without the view. Menus and dialogs hold a weak view and copies of their
 * records, since the sidebar or its lists may be replaced before the user answers.
 */
#include "views/sidebar/detail/row_actions.hpp"
#include "views/sidebar/detail/render_parts.hpp"

#include <algorithm>
#include <cctype>
#include <thread>

#include <fmt/format.h>

#include "api/client_chat.hpp"
#include "api/failure.hpp"
#include "api/client_code.hpp"
#include "api/client_preferences.hpp"
#include "api/client_spaces.hpp"
#include "api/client_tabs.hpp"
#include "core/text.hpp"
#include "state/changes/changes.hpp"
#include "ui/kit/root.hpp"
#include "views/model/heavy_queue/heavy_queue.hpp"
#include "views/model/labels/conversation_labels.hpp"
#include "views/common/tab_close.hpp"
#include "views/file_view/file_drafts.hpp"
#include "views/dialogs.hpp"
#include "views/sidebar/detail/sidebar_order.hpp"
#include "views/sidebar/sidebar.hpp"
#include "views/sidebar/detail/documents_rules.hpp"
#include "views/sidebar/detail/host_requests.hpp"
#include "views/sidebar/detail/section_drag.hpp"
#include "views/model/workbench/arrangement.hpp"
#include "views/tasks/task_frame.hpp"
#include "views/menu/copy_entry.hpp"

namespace views::sidebar {

namespace {

std::string trim(std::string_view s) { return std::string(core::trim(s)); }

}  // namespace

// The name is what follows the last slash: "/tmp/a.png" is paired with "a.png", and a path without
// a slash is its own name. The paths keep their order.
std::vector<api::client::AttachedFile> Sidebar::pair_paths_with_names(const std::vector<std::string>& paths) {
  std::vector<api::client::AttachedFile> out;
  out.reserve(paths.size());
  for (const auto& path : paths) {
    const auto at = path.rfind('/');
    out.push_back({path, at == std::string::npos ? path : path.substr(at + 1)});
  }
  return out;
}

// Stands in for the message when images come without text, so the count passed is at least 1.
std::string generated_prompt_text(std::size_t images) {
  return images == 1 ? "Look at the attached image." : "Look at the attached images.";
}

// True only for an object whose "mode" is the string "chat". An absent launch, another JSON type,
// a missing key and a mode that is no string all count as not a chat, and each test has to pass
// before the next one may read the value.
bool launches_chat(const std::optional<json::Value>& launch) {
  if (!launch || !launch->is_object()) return false;
  const json::Value* mode = launch->find("mode");
  return mode && mode->is_string() && mode->as_string() == "chat";
}

// Blocks through several requests and pauses, so it belongs on a background thread. The tab is
// made first, then the prompt is delivered either as one chat message with its files or as typed
// input. A failure while delivering returns that error although the tab already exists on the
// host.
core::Result<records::TabSummary> Sidebar::post_tab_with_prompt(const api::client::Client& api, const std::string& space_id,
                                                       const std::optional<json::Value>& launch, bool chat,
                                                       const std::optional<TabStartPrompt>& prompt,
                                                       const std::function<void()>& pause) {
  auto tab = api::client::create_tab_with_agent_options(api, space_id, launch);
  // Covers two endings at once: a failed creation goes back with its error, and a start without a
  // prompt is complete as soon as the tab exists.
  if (!tab || !prompt) return tab;
  std::optional<std::string> conversation;
  // A tab without panes, or whose first pane has no conversation, leaves this empty, and then even
  // a chat launch takes the typed route below.
  if (!tab->panes.empty()) conversation = tab->panes.front().conversation_id;

  // Text of blanks alone counts as none: with two images it becomes "Look at the attached
  // images.", without images it stays empty and nothing is sent.
  std::string text = trim(prompt->text);
  if (text.empty() && !prompt->images.empty()) text = generated_prompt_text(prompt->images.size());

  if (chat && conversation) {
    const auto files = Sidebar::pair_paths_with_names(prompt->images);
    // Images without text were given a text above, so this holds only when the prompt was empty
    // altogether.
    if (text.empty() && files.empty()) return tab;
    if (auto sent = api::client::send_chat_message(api, *conversation, text, files); !sent)
      return std::unexpected(std::move(sent.error()));
    return tab;
  }
  // The paths are typed one by one without submitting; only the text after them submits. The pause
  // follows every path, the last one too, so it also parts the images from the text.
  for (const auto& path : prompt->images) {
    if (auto typed = api::client::send_tab_input(api, tab->id, path, false); !typed)
      return std::unexpected(std::move(typed.error()));
    pause();
  }
  // With images the text is never empty here, so typed paths are not left unsubmitted by this
  // return.
  if (text.empty()) return tab;
  if (auto submitted = api::client::send_tab_input(api, tab->id, text, true); !submitted)
    return std::unexpected(std::move(submitted.error()));
  return tab;
}

// The last real part of the path: "/home/me/app/" gives "app" and "C:\work\." gives "work". Where
// no part can serve as a name, the folder is returned as given: "C:\", "/", a path ending in "..",
// or a bare "\\server\share".
std::string space_display_name(std::string_view folder) {
  std::string_view rest = folder;
  // A drive ("C:") or UNC ("\\server\share") prefix is no name of its own.
  if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) rest.remove_prefix(2);
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // Runs one past the last character so that the final part is closed without a separator after
  // it; the size is tested first, so that index is never read.
  for (std::size_t i = 0; i <= rest.size(); ++i) {
    if (i == rest.size() || rest[i] == '/' || rest[i] == '\\') {
      auto part = rest.substr(start, i - start);
      // Leading, doubled and trailing separators give empty parts, which are skipped like ".";
      // ".." is kept, so that the check below can see that the path ends in one.
      if (!part.empty() && part != ".") parts.push_back(part);
      start = i + 1;
    }
  }
  // The first two parts of such a path are the server and the share, so only a third can be a
  // name: "\\server\share\docs" gives "docs".
  const bool unc = folder.starts_with("\\\\") || folder.starts_with("//");
  if (parts.empty() || parts.back() == ".." || (unc && parts.size() <= 2)) return std::string(folder);
  return std::string(parts.back());
}

// Two requests in a row, blocking: the space is made in the workspace, then moved into the group.
// Without a group the first answer is final. When the move fails its error is returned, though the
// space has been made.
core::Result<records::Created> Sidebar::create_space_in_group(const api::client::Client& api, const std::string& folder,
                                                              const std::optional<std::string>& workspace,
                                                              const std::optional<std::string>& group) {
  auto created = api::client::add_space(api, folder, workspace, false);
  if (!created || !group) return created;
  const api::client::SpaceGroupTarget target{api::client::SpaceGroupTarget::Group{group}};
  if (auto moved = api::client::move_space_to_group(api, created->id, target); !moved)
    return std::unexpected(std::move(moved.error()));
  return created;
}

// Only the exact state "running" asks about stopping; every other state asks about removal. The
// kind goes along with the words, so that a later failure is titled to match the question that was
// asked.
HeavyStopQuestion heavy_stop_question(const records::HeavyCommand& command) {
  const std::string shown = state::heavy_queue::split_command_chain(command.command);
  if (command.state == "running")
    return {"Stop this heavy command?",
            fmt::format("This sends SIGTERM to {} and every process it started; the agent sees it fail. Start it "
                        "again from its terminal.",
                        shown),
            "Stop command", HeavyStopKind::Stop};
  return {"Take it out of the queue?",
          fmt::format("{} never runs; the agent sees it fail. Queue it again from its terminal.", shown),
          "Remove from queue", HeavyStopKind::Remove};
}

std::string_view heavy_stop_failure_title(HeavyStopKind kind) {
  return kind == HeavyStopKind::Stop ? "Could not stop the command" : "Could not take it out of the queue";
}

// Takes the command off the list at once, ahead of the next fetch of the queue. It matches by pid,
// while the request to the host goes by id; a pid no longer listed changes nothing.
void drop_stopped_command(std::optional<records::HeavyQueue>& queue, std::uint32_t pid) {
  if (!queue) return;
  std::erase_if(queue->commands, [&](const records::HeavyCommand& c) { return c.pid == pid; });
}

// No owner when the command names no conversation or names one that is not in the list. Otherwise
// the label is the conversation's tab label, or its title when it has no tab. The space's name is
// looked up through the caller's function and may be missing on its own.
std::optional<HeavyCommandOwner> describe_heavy_command_owner(
    const records::HeavyCommand& command, const std::vector<records::ConversationSummary>& conversations,
    const std::function<std::optional<std::string>(std::string_view space_id)>& space_name) {
  if (!command.conversation_id) return std::nullopt;
  const auto it = std::find_if(conversations.begin(), conversations.end(),
                               [&](const auto& c) { return c.id == *command.conversation_id; });
  if (it == conversations.end()) return std::nullopt;
  return HeavyCommandOwner{it->tab ? it->tab->label : it->title, space_name(it->space_id)};
}

// The index counts in the list without the dragged tab. With tabs a, b, c and a dragged onto c,
// the others are b, c: side 1 gives 2, after c, and any other side gives 1, before it. A target
// that is not among the others gives the end.
std::uint64_t tab_drop_index(const std::vector<std::string>& tab_ids, const std::string& dragged,
                             const std::string& target, std::uint8_t side) {
  const auto others = Sidebar::collect_ids_except(tab_ids, dragged);
  const auto at = std::ranges::find_if(others, [&](const std::string* id) { return *id == target; });
  if (at == others.end()) return others.size();
  return static_cast<std::uint64_t>(at - others.begin()) + (side == 1 ? 1 : 0);
}

// ---- Hover preview ----

std::optional<std::string> HoverCardState::shown() const {
  // A closing card is still on screen until its delay has passed, so it counts as shown; a pending
  // one is not there yet.
  if (phase_ == Phase::Open || phase_ == Phase::Closing) return row_id_;
  return std::nullopt;
}

// Compares the card shown before an event with the one shown now. None to A, or A to B, asks for a
// redraw; A to none also clears the content; the same row, or none both times, asks for nothing.
HoverCardState::Step HoverCardState::change_since(const std::optional<std::string>& before) const {
  const auto now = shown();
  Step step;
  if (!before && !now) return step;
  if (before && !now) {
    step.clear_content = true;
    step.redraw = true;
  } else if (!before || *before != *now) {
    step.redraw = true;
  }
  return step;
}

// From an open or closing card the pointer switches rows at once. With no card on screen the row
// has to wait out the open delay, unless a card went away within the quick-reopen time. Entering
// the row that is already open or pending changes nothing and, above all, does not start its delay
// again.
HoverCardState::Step HoverCardState::enter(const std::string& key, std::uint64_t now_ms) {
  const auto before = shown();
  // Unset starts no timer, false starts the open delay and true the close delay.
  std::optional<bool> delay;
  if (phase_ == Phase::Open && row_id_ == key) {
  } else if (phase_ == Phase::Open || phase_ == Phase::Closing) {
    // Also the way back to a row whose card is closing. The hide timer still running then finds
    // the phase is no longer Closing and does nothing.
    phase_ = Phase::Open, row_id_ = key;
  } else if (phase_ == Phase::Pending && row_id_ == key) {
  } else {
    // A time before the recorded closing counts as 0 passed: the unsigned difference would wrap to
    // a huge number and make a fresh closing look old.
    const bool recent = recently_closed_ && (now_ms >= closed_at_ms_ ? now_ms - closed_at_ms_ : 0) <
                                                static_cast<std::uint64_t>(kQuickReopen.count());
    row_id_ = key;
    if (recent) {
      phase_ = Phase::Open;
    } else {
      phase_ = Phase::Pending;
      delay = false;
    }
  }
  Step step = change_since(before);
  step.start_delay = delay;
  return step;
}

// Only the row the card belongs to can put it away. When the pointer moves from A to B and B's
// enter comes first, A's late leave no longer matches and B's card stays.
HoverCardState::Step HoverCardState::leave(const std::string& key) {
  const auto before = shown();
  std::optional<bool> delay;
  if (phase_ == Phase::Open && row_id_ == key) {
    phase_ = Phase::Closing;
    delay = true;
  } else if (phase_ == Phase::Pending && row_id_ == key) {
    // No card was on screen yet, so there is nothing to fade out: no delay starts and no closing
    // time is recorded. The open timer still running finds nothing pending.
    phase_ = Phase::Idle;
    row_id_.clear();
  }
  Step step = change_since(before);
  step.start_delay = delay;
  return step;
}

// Acts only while this very row is still closing, since the pointer may have come back or moved on
// during the delay. The time kept here is what lets the next row open without waiting.
void HoverCardState::finish_hide(const std::string& key, std::uint64_t now_ms) {
  if (phase_ == Phase::Closing && row_id_ == key) {
    phase_ = Phase::Idle;
    row_id_.clear();
    recently_closed_ = true;
    closed_at_ms_ = now_ms;
  }
}

// A row left or swapped for another before its delay ended no longer matches, so a late timer
// cannot open it.
void HoverCardState::finish_show(const std::string& key) {
  if (phase_ == Phase::Pending && row_id_ == key) phase_ = Phase::Open;
}

// Skips the close delay, from every phase but Idle. When Idle it returns early, so that repeated
// calls do not push the recorded closing time forward and stretch the quick-reopen time.
HoverCardState::Step HoverCardState::dismiss(std::uint64_t now_ms) {
  if (phase_ == Phase::Idle) return {};
  const auto before = shown();
  phase_ = Phase::Idle;
  row_id_.clear();
  recently_closed_ = true;
  closed_at_ms_ = now_ms;
  return change_since(before);
}

}  // namespace views::sidebar

// ---- The sidebar's row operations ----

namespace views::sidebar {

using namespace std::chrono_literals;

namespace {

// Runs `call` (-> core::Result<T>) in the background with a copy of the connection, then `done`
// on the sidebar in the window that shows it; a sidebar or window gone by then drops the outcome.
template <typename Call, typename Done>
void run_action(const api::client::Client& api, ui::Window& window, ui::Context<Sidebar>& cx, Call call, Done done) {
  views::run_host_call(api, std::move(call), std::move(done), window, cx);
}

// The hover card's times: milliseconds since the process started, on the monotonic clock, so that
// the computer's clock being set does not open a card early or keep one from opening.
std::uint64_t hover_millis_now() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(core::now() - core::process_started()).count();
  // A negative count would turn into a huge unsigned time, so it is read as 0.
  return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

// A space the sidebar lists (every workspace's in all-workspaces mode, else the current one's),
// child spaces included. The listings fetched only for app tabs of other workspaces are not the
// sidebar's rows: a row opens nothing there.
std::optional<records::SpaceSummary> listed_space(const Sidebar& s, std::string_view id) {
  // The visitor fills in a record of its own, so the result stays good when a refresh replaces the
  // listings.
  std::optional<records::SpaceSummary> found;
  s.visit_spaces(Sidebar::find_space_visitor(std::string(id), found));
  return found;
}

}  // namespace

// An id that is no longer listed becomes no space at all, which start_tab_in_space then answers
// with the workspace's default space.
void Sidebar::start_tab_in_space_by_id(std::optional<std::string> space_id, std::optional<json::Value> launch,
                                       std::optional<sidebar::TabStartPrompt> prompt, bool open, ui::Window& window,
                                       ui::Context<Sidebar>& cx, std::function<void(bool, ui::App&)> answered) {
  std::optional<records::SpaceSummary> space;
  if (space_id) space = listed_space(*this, *space_id);
  start_tab_in_space(std::move(space), std::move(launch), std::move(prompt), open, window, cx, std::move(answered));
}

namespace {
// The first Brain space at the top level; groups and child spaces are not searched. The pointer
// leads into the listing, so it is good only until that listing is replaced.
const records::SpaceSummary* default_space_of(const std::optional<records::SpaceListing>& listing) {
  if (listing)
    for (const auto& s : listing->ungrouped)
      if (s.kind == records::SpaceKind::Brain) return &s;
  return nullptr;
}
}  // namespace

// Uses the same lookup that start_tab_in_space falls back on, so true means that a start naming no
// space has somewhere to go.
bool Sidebar::has_default_space() const { return default_space_of(current_listing_) != nullptr; }

void Sidebar::start_tab_in_space(std::optional<records::SpaceSummary> space, std::optional<json::Value> launch,
                                 std::optional<sidebar::TabStartPrompt> prompt, bool open, ui::Window& window,
                                 ui::Context<Sidebar>& cx, std::function<void(bool, ui::App&)> answered) {
  // No space named, or one no longer listed: the workspace's own space takes the tab.
  if (!space)
    if (const auto* own = default_space_of(current_listing_)) space = *own;
  // Nothing can take the tab, so nothing is sent and the caller hears false at once, before this
  // call returns. On the other path the callback comes after the finishing step.
  if (!space) {
    if (answered) answered(false, cx.app());
    return;
  }
  // Has to be read before the launch options are moved into the call below.
  const bool chat = sidebar::launches_chat(launch);
  // The id is copied, as the whole record moves into the answer's handler further down.
  auto call = [id = space->id, launch = std::move(launch), chat, prompt = std::move(prompt)](const api::client::Client& api) {
    // The 400 ms sleep after each typed image path holds up the background thread alone, not the
    // window.
    return Sidebar::post_tab_with_prompt(api, id, launch, chat, prompt, [] { std::this_thread::sleep_for(400ms); });
  };
  run_action(api_, window, cx, std::move(call),
             [space = std::move(*space), open, answered = std::move(answered)](
                 Sidebar& s, core::Result<records::TabSummary> outcome, ui::Window& w, ui::Context<Sidebar>& scx) {
               // Noted before the outcome is moved into the finishing step, which leaves nothing
               // reliable to test afterwards.
               const bool started = outcome.has_value();
               s.finish_start_tab_in_space(std::move(outcome), space, open, w, scx);
               if (answered) answered(started, scx.app());
             });
}

void Sidebar::finish_start_tab_in_space(core::Result<records::TabSummary> outcome, const records::SpaceSummary& space,
                                  bool open, ui::Window& window, ui::Context<Sidebar>& cx) {
  // The failing request's own words, whichever of the start's requests it was: the tab the host
  // already made shows up with the next refresh.
  if (!outcome) return tasks::notify_text(window, api::shown_error_text(outcome.error()));
  // The refresh loops' table has no row watching this topic, so the sidebar asks for its own
  // refresh besides announcing the change.
  state::changes::bump(state::changes::ChangeTopic::workspaces);
  refresh(cx);
  // Without it the tab starts in the background: it appears in the list while the user's selection
  // stays where it is.
  if (!open) return;
  std::optional<std::string> conversation;
  if (!outcome->panes.empty()) conversation = outcome->panes.front().conversation_id;
  click_space_row(space, outcome->id, std::nullopt, std::move(conversation), cx);
}

void Sidebar::create_space_from_folder(std::string folder, std::optional<std::string> workspace,
                                       std::optional<std::string> group, ui::Window& window, ui::Context<Sidebar>& cx) {
  // Settled before the request goes out, so switching workspaces while it is on its way does not
  // change where the space lands.
  if (!workspace) workspace = current_workspace_;
  auto call = [folder = std::move(folder), workspace = std::move(workspace), group = std::move(group)](
                  const api::client::Client& api) { return Sidebar::create_space_in_group(api, folder, workspace, group); };
  run_action(api_, window, cx, std::move(call),
             [](Sidebar& s, core::Result<records::Created> outcome, ui::Window& w, ui::Context<Sidebar>& scx) {
               // A failure leaves the lists as they are: no change is announced and no refresh
               // asked for.
               if (!outcome) {
                 dialogs::alert(api::shown_error_text(outcome.error()), w);
                 return;
               }
               state::changes::bump(state::changes::ChangeTopic::workspaces);
               s.refresh(scx);
               scx.emit(SidebarEvent{sidebar::event::TabsChanged{}});
             });
}

// The preferences are fetched for every copy, because the command's form depends on the launcher
// set there. The clipboard is therefore written only when the answer arrives.
void Sidebar::copy_resume_command(records::ConversationSummary conversation, ui::Window& window,
                                  ui::Context<Sidebar>& cx) {
  views::run_host_call(
      api_, &Sidebar::fetch_launcher_preferences,
      [conversation = std::move(conversation)](Sidebar& s, core::Result<records::Preferences> prefs,
                                               ui::Window&, ui::Context<Sidebar>& scx) {
        s.finish_copy_resume_command(conversation, prefs, scx);
      },
      window, cx);
}

core::Result<records::Preferences> Sidebar::fetch_launcher_preferences(const api::client::Client& api) {
  return api::client::fetch_preferences(api);
}

void Sidebar::finish_copy_resume_command(const records::ConversationSummary& conversation,
                                         const core::Result<records::Preferences>& prefs, ui::Context<Sidebar>& cx) {
  // A failed fetch counts as not direct: the command is copied all the same, in its other form,
  // and no error is shown.
  const bool direct = prefs && prefs->agent_launcher == "direct";
  cx.app().clipboard().write_text(records::ConversationSummary::resume_command(conversation, direct));
}

void Sidebar::ask_heavy_command(records::HeavyCommand command, ui::Window& window, ui::Context<Sidebar>& cx) {
  confirm_heavy_command_stop(std::move(command), window, cx);
}

// The dialog keeps the id, pid and kind as they were when the question was put, so the answer
// applies to that command even after the queue has been fetched anew. Once the sidebar has gone,
// confirming does nothing.
void Sidebar::confirm_heavy_command_stop(records::HeavyCommand command, ui::Window& window, ui::Context<Sidebar>& cx) {
  auto question = sidebar::heavy_stop_question(command);
  const auto kind = question.kind;
  dialogs::open_confirm({question.title, question.detail, question.confirm_label},
                            [weak = cx.weak_view(), id = command.id, pid = command.pid, kind](ui::Window& w, ui::App& app) {
                              (void)weak.update_in(app, w, [&](Sidebar& s, ui::Context<Sidebar>& scx) {
                                s.stop_heavy_command(id, pid, kind, w, scx);
                              });
                            }, window);
}

// Only the id travels to the host; the pid and the kind stay behind for the finishing step, to
// drop the row or to title the failure.
void Sidebar::stop_heavy_command(std::string id, std::uint32_t pid, sidebar::HeavyStopKind kind, ui::Window& window,
                                 ui::Context<Sidebar>& cx) {
  auto call = [id = std::move(id)](const api::client::Client& api) { return stop_heavy_command_in_background(api, id); };
  views::run_host_call(
      api_, std::move(call),
      [pid, kind](Sidebar& s, core::Result<void> outcome, ui::Window& w, ui::Context<Sidebar>& scx) {
        s.finish_heavy_command_stop(outcome, pid, kind, w, scx);
      },
      window, cx);
}

core::Result<void> Sidebar::stop_heavy_command_in_background(const api::client::Client& api, const std::string& id) {
  return api::client::stop_heavy_command(api, id);
}

void Sidebar::finish_heavy_command_stop(const core::Result<void>& outcome, std::uint32_t pid,
                                        sidebar::HeavyStopKind kind, ui::Window& window, ui::Context<Sidebar>& cx) {
  if (!outcome) {
    // The command stays listed; the alert says why it could not be stopped.
    dialogs::alert(format_failure_text(sidebar::heavy_stop_failure_title(kind), outcome.error()), window);
  } else {
    sidebar::drop_stopped_command(heavy_queue, pid);
    // Stored after the command is dropped, so that it no longer counts the one just stopped.
    store_heavy_split(*this);
  }
  cx.notify();
}

std::optional<sidebar::HeavyCommandOwner> Sidebar::describe_heavy_command_owner(const records::HeavyCommand& command) const {
  return sidebar::describe_heavy_command_owner(command, conversations(), [this](std::string_view space_id) {
    // Only the spaces the sidebar lists: a space kept for an app tab of another workspace names
    // no owner here.
    std::optional<records::SpaceSummary> space;
    visit_spaces(find_space_visitor(std::string(space_id), space));
    return space ? std::optional(space->name) : std::nullopt;
  });
}

// Moves the tab in the sidebar's own listings first and asks the host afterwards, so the row stays
// where it was dropped instead of jumping back until the answer comes. Both use the same index.
void Sidebar::drop_tab_on_tab_row(const std::vector<std::string>& tab_ids, const std::string& target_tab,
                                  const std::string& space_id, const std::string& dragged, std::uint8_t side,
                                  ui::Window& window, ui::Context<Sidebar>& cx) {
  const auto index = sidebar::tab_drop_index(tab_ids, dragged, target_tab, side);
  auto move_in = [&](records::SpaceListing& listing) {
    // A std::function, because the walk calls itself for child spaces. True means the space was
    // found and ends the search through the rest of this listing.
    std::function<bool(std::vector<records::SpaceSummary>&)> walk = [&](std::vector<records::SpaceSummary>& spaces) {
      for (auto& s : spaces) {
        if (s.id == space_id) {
          s.move_tab_to(dragged, index);
          return true;
        }
        if (walk(s.children)) return true;
      }
      return false;
    };
    // The top-level spaces are walked only when no group held the space.
    for (auto& g : listing.groups)
      if (walk(g.spaces)) return;
    walk(listing.ungrouped);
  };
  if (current_listing_) move_in(*current_listing_);
  // The same space may sit in the current listing and in a kept one, so the search does not stop
  // at the first; a listing without it is left alone.
  for (auto& [id, listing] : workspace_listings_) move_in(listing);
  // What was made from the listings points at their tabs, which moved.
  ++listings_replaced_;
  cx.notify();
  move_tab(dragged, index, window, cx);
}

void Sidebar::keep_tab_open(std::string tab_id, ui::Window& window, ui::Context<Sidebar>& cx) {
  spawn_host_call([tab_id = std::move(tab_id)](
                    const api::client::Client& api) { return sidebar::send_keep_tab_open(api, tab_id); },
                window, cx);
}

// Drafts are not dropped here: the clearing is handed to the dialog as a callback, and stays empty
// when no pane has unsaved text. It holds the pane ids by value, so it does not depend on the
// tab's record.
void Sidebar::close_tab_with_confirm(const records::TabSummary& tab, ui::Window& window, ui::Context<Sidebar>& cx) {
  std::function<void(ui::App&)> drop_unsaved;
  if (state::file_drafts::FileDrafts::any_pane_dirty(cx.app(), tab.panes))
    drop_unsaved = [panes = workbench::pane_ids(tab)](ui::App& app) { state::file_drafts::FileDrafts::clear_panes(app, panes); };
  ui::close_tab_with_dialog(*this, tab, window, cx, &Sidebar::close_tab_on_host, std::move(drop_unsaved));
}

void Sidebar::close_tab_from_menu(const records::TabSummary& tab, ui::Window& window, ui::Context<Sidebar>& cx) {
  close_tab_with_confirm(tab, window, cx);
}

void Sidebar::close_pane_with_confirm(const std::string& tab_id, const records::PaneSummary& pane, ui::Window& window,
                                      ui::Context<Sidebar>& cx) {
  // Unsaved text in the pane's file is asked about first, then its busy agent. The text is dropped
  // only once both are confirmed, before the host is asked, so a refused close does not bring it
  // back.
  const bool unsaved = state::file_drafts::FileDrafts::is_dirty(cx.app(), pane.id);
  std::vector<workbench::Confirmation> questions;
  if (unsaved) questions.push_back(workbench::confirm_discard_unsaved("pane", pane.label));
  if (auto warning = pane.close_pane_warning()) questions.push_back(std::move(*warning));
  // Nothing unsaved and no warning from the pane: it closes without a dialog.
  if (questions.empty()) {
    close_pane_on_host(tab_id, pane.id, window, cx);
    return;
  }
  ui::confirm_in_turn(std::move(questions),
                          [weak = cx.weak_view(), tab_id, pane_id = pane.id, unsaved](ui::Window& w, ui::App& app) {
                            // Clears the draft only when its question was among those asked, so
                            // text first typed while the dialog was open is not dropped unasked.
                            // It needs only the app, and so runs even when the sidebar has gone.
                            if (unsaved) state::file_drafts::FileDrafts::clear_pane(app, pane_id);
                            (void)weak.update_in(app, w, [&](Sidebar& s, ui::Context<Sidebar>& scx) { s.close_pane_on_host(tab_id, pane_id, w, scx); });
                          },
                          window);
}

// The handler owns its copy of the record and holds the sidebar weakly: it survives a refresh of
// the list it came from and does not keep a closed sidebar alive.
std::function<void(ui::Window&, ui::App&)> Sidebar::open_record_space(ui::WeakView<Sidebar> weak,
                                                                      records::ConversationSummary conversation) {
  return [weak = std::move(weak), conversation = std::move(conversation)](ui::Window& w, ui::App& app) {
    (void)weak.update_in(app, w, [&](Sidebar& sb, ui::Context<Sidebar>& scx) { sb.open_space_of_record(conversation, scx); });
  };
}

void Sidebar::open_space_of_record(const records::ConversationSummary& conversation, ui::Context<Sidebar>& cx) {
  auto space = listed_space(*this, conversation.space_id);
  // A record whose space is not among the sidebar's rows opens nothing.
  if (!space) return;
  // No tab: the workbench brings up whichever pane shows the conversation, also after it moved.
  click_space_row(*space, std::nullopt, std::nullopt, conversation.id, cx);
}

// An id that is not in the list returns without a redraw.
void Sidebar::open_record_by_id(std::string_view id, ui::Context<Sidebar>& cx) {
  const auto& listed = conversations();
  const auto it = std::ranges::find_if(listed, [&](const records::ConversationSummary& c) { return c.id == id; });
  if (it == listed.end()) return;
  // A copy: opening the space may replace the list the record came from.
  const records::ConversationSummary record = *it;
  open_space_of_record(record, cx);
  cx.notify();
}

void Sidebar::set_section_order(std::vector<std::string> order, ui::Context<Sidebar>& cx) {
  // An unchanged order, such as a section dropped back in its place, costs no redraw.
  if (order == section_order_) return;
  section_order_ = std::move(order);
  cx.notify();
}

// What is dragged decides, not the section alone: a section is placed before or after this one, a
// group follows the tree rows' own rule, and a document is moved with no target document, whatever
// the position. Any other kind of item is ignored.
void Sidebar::drop_on_section(const std::string& key, const SidebarDrag& item, DropPosition position,
                              ui::Window& window, ui::Context<Sidebar>& cx) {
  if (const auto* section = std::get_if<sidebar::drag::Section>(&item.item))
    return set_section_order(sidebar::move_section(section_order_, section->key, key, position), cx);
  if (std::holds_alternative<sidebar::drag::Group>(item.item)) return drop_group_on_tree_row(item, window, cx);
  if (const auto* document = std::get_if<sidebar::drag::Document>(&item.item))
    move_document(document->id, std::nullopt, sidebar::documents::DocumentDropPosition::Inside, window, cx);
}

// Keeps one drop target for the whole sidebar. A position claims it for this row, and no position
// gives it up.
void Sidebar::track_drop_hover(const std::string& key, std::optional<DropPosition> position, const ui::Bounds& bounds,
                               ui::Context<Sidebar>& cx) {
  if (position) {
    // The place follows the row as the list scrolls; only another target or position redraws.
    if (drop_target_ && drop_target_->key == key) drop_hover_bounds_ = bounds;
    DropHover next{key, *position};
    if (drop_target_ == next) return;
    drop_target_ = std::move(next);
    drop_hover_bounds_ = bounds;
  } else {
    // Only the row that holds the mark may clear it. When the pointer passes from A to B and B
    // reports first, A's report of no position must not wipe out B's mark.
    if (!drop_target_ || drop_target_->key != key) return;
    drop_target_.reset();
  }
  cx.notify();
}

void Sidebar::track_section_drag(const std::vector<std::string>& order, const std::string& key,
                                 const SidebarDrag* drag, const ui::Bounds& bounds, ui::Point pointer,
                                 ui::Context<Sidebar>& cx) {
  std::optional<DropPosition> position;
  // The last flag says whether the pointer is in the upper half: for a row from 100 with a height
  // of 40, y = 119 is upper and y = 120 is lower. With no drag the position stays empty, which
  // clears this section's mark if it had one.
  if (drag)
    position = sidebar::section_drop_position(order, key, *drag, bounds.contains(pointer),
                                              pointer.y < bounds.top() + bounds.size.height / 2);
  track_drop_hover(sidebar::section_drop_key(key), position, bounds, cx);
}

// With a pane, its id and conversation are passed on; without one, the tab alone is named. A tab
// whose space the sidebar does not list opens nothing.
void Sidebar::open_space_by_id(const records::TabSummary& tab, const records::PaneSummary* pane, ui::Context<Sidebar>& cx) {
  const auto space = listed_space(*this, tab.space_id);
  if (!space) return;
  click_space_row(*space, tab.id, pane ? std::optional(pane->id) : std::nullopt,
                  pane ? pane->conversation_id : std::nullopt, cx);
}

void Sidebar::open_space_by_id(const std::string& space_id, ui::Context<Sidebar>& cx) {
  if (const auto space = listed_space(*this, space_id)) click_space_row(*space, std::nullopt, std::nullopt, std::nullopt, cx);
}

// The entries hold a copy of the tab and a weak sidebar, as the menu can stay open across a
// refresh. Closing goes through the confirming path, so unsaved text and busy agents are still
// asked about.
std::vector<menu::MenuEntry> Sidebar::build_tab_row_menu(const records::TabSummary& tab, ui::WeakView<Sidebar> weak) {
  std::vector<menu::MenuEntry> entries;
  // A sidebar already gone has nothing to run them: the row keeps only its target's entries.
  if (!weak.upgrade()) return entries;
  entries.push_back(menu::MenuEntry::item("Open").with_icon(menu::MenuIcon::named("open")).on_select(
      [weak, tab](ui::Window& w, ui::App& app) {
        (void)weak.update_in(app, w, [&](Sidebar& s, ui::Context<Sidebar>& cx) { s.open_space_by_id(tab, nullptr, cx); });
      }));
  entries.push_back(views::ui::make_copy_entry("Copy ID", tab.id));
  entries.push_back(menu::MenuEntry::separator());
  entries.push_back(menu::MenuEntry::item("Close tab").with_icon(menu::MenuIcon::named("close")).on_select(
      [weak, tab](ui::Window& w, ui::App& app) {
        (void)weak.update_in(app, w, [&](Sidebar& s, ui::Context<Sidebar>& cx) { s.close_tab_with_confirm(tab, w, cx); });
      }));
  return entries;
}

std::vector<menu::MenuEntry> Sidebar::add_close_pane_entry(std::vector<menu::MenuEntry> entries,
                                                           const records::TabSummary& tab,
                                                           const records::PaneSummary& pane, ui::WeakView<Sidebar> weak) {
  // A tab with a single pane gets no such entry, since closing the tab already does that; the
  // entries come back unchanged.
  if (tab.panes.size() <= 1 || !weak.upgrade()) return entries;
  entries.push_back(menu::MenuEntry::separator());
  entries.push_back(menu::MenuEntry::item("Close pane").with_icon(menu::MenuIcon::named("close")).on_select(
      [weak, tab_id = tab.id, pane](ui::Window& w, ui::App& app) {
        (void)weak.update_in(app, w, [&](Sidebar& s, ui::Context<Sidebar>& cx) { s.close_pane_with_confirm(tab_id, pane, w, cx); });
      }));
  return entries;
}

// What was shown has to be read before the state changes, or the comparison at the end would find
// no difference and never redraw. When no delay is asked for, an earlier timer keeps running and
// is turned away by its phase and row checks.
void Sidebar::set_hovered_row(const std::string& key, bool entered, ui::Context<Sidebar>& cx) {
  const auto before = hover_card_.shown();
  const auto step = entered ? hover_card_.enter(key, hover_millis_now()) : hover_card_.leave(key);
  if (step.start_delay) start_hover_card_timer(key, *step.start_delay, cx);
  sync_hover_card_target(before, cx);
}

void Sidebar::finish_hover_card_timer(bool hide, const std::string& key, ui::Context<Sidebar>& cx) {
  const auto before = hover_card_.shown();
  // A timer whose state moved on (the pointer went elsewhere) changes nothing.
  if (hide) hover_card_.finish_hide(key, hover_millis_now());
  else hover_card_.finish_show(key);
  sync_hover_card_target(before, cx);
}

// A timer still under way is not stopped here; it finds the card idle when it ends and changes
// nothing.
void Sidebar::dismiss_hover_card(ui::Context<Sidebar>& cx) {
  const auto before = hover_card_.shown();
  (void)hover_card_.dismiss(hover_millis_now());
  sync_hover_card_target(before, cx);
}

// There is one slot for the timer, so a new delay takes the place of the one before. The row's key
// goes along, for the finishing step to tell whether the delay still concerns the row at hand.
void Sidebar::start_hover_card_timer(const std::string& key, bool closing, ui::Context<Sidebar>& cx) {
  hover_card_task_ = tasks::spawn_view_task(cx, [key, closing](tasks::ViewTask<Sidebar> task) -> ui::Task<> {
    co_await task.app().background_timer(closing ? sidebar::HoverCardState::kCloseDelay
                                                 : sidebar::HoverCardState::kOpenDelay);
    (void)task.update(
        [&](Sidebar& s, ui::Context<Sidebar>& scx) { s.finish_hover_card_timer(closing, key, scx); });
  });
}

// Shared by the three ways a card can change: each reads what was shown, changes the state and
// ends here, so redraws and clearing follow from the difference alone.
void Sidebar::sync_hover_card_target(const std::optional<std::string>& before, ui::Context<Sidebar>& cx) {
  const auto step = hover_card_.change_since(before);
  // A card put away forgets its row and how far its steps were scrolled: the next card, of this
  // row or another, starts at the top (the room the window leaves stays as measured).
  if (step.clear_content && hover_card_target_) {
    hover_card_target_->row_key.reset();
    hover_card_target_->steps.offset = 0;
    hover_card_target_->steps.content_height = 0;
  }
  if (step.redraw) cx.notify();
}

}  // namespace views::sidebar
