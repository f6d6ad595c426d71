#include "views/sidebar/workspace_loop.hpp"

#include <algorithm>
#include <functional>
#include <map>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "api/client_documents.hpp"
#include "api/client_spaces.hpp"
#include "api/failure.hpp"
#include "api/record_requests.hpp"
#include "records/unreadable.hpp"
#include "views/sidebar/spaces_error.hpp"
#include "views/sidebar/detail/refresh_loops.hpp"
#include "state/changes/changes.hpp"
#include "views/model/agent_status/agent_status.hpp"
#include "views/model/spaces/space_lists.hpp"
#include "views/model/spaces/space_records.hpp"
#include "views/model/space_tree/space_tree.hpp"
#include "views/model/strings/text_lists.hpp"
#include "ui/channel.hpp"
#include "ui/task.hpp"
#include "views/blocks/tips.hpp"
#include "views/sidebar/sidebar.hpp"
#include "views/tasks/task_frame.hpp"

namespace views::sidebar {

std::optional<sidebar::WorkspaceListing> Sidebar::fetch_workspace_listing(const api::client::Client& api,
                                                                         const std::string& workspace_id) {
  auto listing = api::client::list_spaces(api, workspace_id);
  if (!listing) return std::nullopt;
  return sidebar::WorkspaceListing{workspace_id, std::move(*listing)};
}

std::optional<sidebar::WorkspaceDocuments> Sidebar::fetch_workspace_documents(const api::client::Client& api,
                                                                             const std::string& workspace_id) {
  auto documents = api::client::list_documents(api, workspace_id);
  if (!documents) return std::nullopt;
  return sidebar::WorkspaceDocuments{workspace_id, std::move(*documents)};
}

std::vector<sidebar::WorkspaceListing> Sidebar::fetch_spaces_by_workspace(const api::client::Client& api,
                                                                          std::span<const std::string> workspace_ids) {
  std::vector<sidebar::WorkspaceListing> out;
  for (const auto& id : workspace_ids)
    if (auto answered = fetch_workspace_listing(api, id)) out.push_back(std::move(*answered));
  return out;
}

std::vector<sidebar::WorkspaceDocuments> Sidebar::fetch_documents_by_workspace(
    const api::client::Client& api, std::span<const std::string> workspace_ids) {
  std::vector<sidebar::WorkspaceDocuments> out;
  for (const auto& id : workspace_ids)
    if (auto answered = fetch_workspace_documents(api, id)) out.push_back(std::move(*answered));
  return out;
}

}  // namespace views::sidebar

namespace views::sidebar {

WorkspaceFetchResult Sidebar::fetch_workspace_state(WorkspaceFetchInput input, bool check_workspaces) {
  WorkspaceFetchResult out;
  out.asked_for = input.current;
  out.pass = input.pass;
  out.resolved = input.current;
  std::optional<core::AppError> list_failure;
  out.workspaces_asked = check_workspaces;
  if (check_workspaces) {
    if (auto listed = api::client::list_workspaces(input.api)) {
      const bool still_listed =
          input.current && std::any_of(listed->begin(), listed->end(), [&](const auto& w) { return w.id == *input.current; });
      if (!still_listed) out.resolved = listed->empty() ? std::nullopt : std::optional(listed->front().id);
      if (input.workspaces_early) (void)input.workspaces_early->send(*listed);
      out.workspaces = std::move(*listed);
    } else {
      list_failure = listed.error();
      out.workspaces_failed = true;
      out.workspaces_unreadable = records::is_unreadable_answer(listed.error());
    }
  }
  // In all-workspaces mode every workspace's listing below covers the current one's.
  if (!input.pairs) {
    if (out.resolved)
      out.spaces = api::client::list_spaces(input.api, *out.resolved);
    else if (list_failure)
      // No workspace to list the spaces of: what failed is the list of workspaces, said as what
      // it was (a host that answered with an error is not one out of reach).
      out.spaces = core::fail(*list_failure);
    else if (out.workspaces && out.workspaces->empty())
      // The host answered that it has no workspace yet: nothing failed, and there are no spaces.
      out.spaces = records::SpaceListing{};
  }
  if (input.pairs) {
    std::vector<std::string> ids;
    if (out.workspaces)
      for (const auto& w : *out.workspaces) ids.push_back(w.id);
    else
      ids = ::strings::collect_leading_texts(*input.pairs);
    // No workspace known and none listed: nothing to fetch. When the list was refused, the pass
    // failed with its error (else the lists would wait for a first answer that is not coming).
    if (ids.empty() && !out.workspaces) {
      if (list_failure) out.spaces = core::fail(*list_failure);
      return out;
    }
    out.per_workspace = Sidebar::fetch_spaces_by_workspace(input.api, ids);
  }
  if (!input.pairs) {
    std::vector<std::string> others;
    for (const auto& id : input.tab_workspaces)
      if (id != out.resolved) others.push_back(id);
    out.tab_listings = Sidebar::fetch_spaces_by_workspace(input.api, others);
  }
  return out;
}

std::string spaces_error_text(const core::AppError& error, bool workspaces) {
  // A host that answered with an error, with a list it cannot have sent whole, or took the
  // request and kept it, is there: calling it unreachable while it answers every other list would
  // send the user to look at the connection. A parser's words are for the log.
  if (!api::is_unreached(error)) return api::load_failure_sentence(workspaces ? "the workspaces" : "the spaces", error);
  return "Server unreachable (" + error.message() + ").";
}

std::string_view spaces_error_row(const std::string& error_text) {
  if (error_text.starts_with(kCouldNotLoad)) return error_text;
  return "Server unreachable.";
}

namespace {

bool done_unseen_with_terminal(const records::ConversationSummary& c) {
  return c.terminal_open && state::agent_status::is_done_unseen(c);
}

// Hands every space of `spaces` to `visit`, each before its children.
void visit_each_space(const std::vector<records::SpaceSummary>& spaces, const Sidebar::SpaceVisitor& visit) {
  for (const auto& s : spaces) {
    visit(s);
    visit_each_space(s.children, visit);
  }
}

}  // namespace

bool fold_done_counts(const std::vector<records::SpaceListing*>& listings,
                      const std::vector<records::ConversationSummary>& conversations) {
  if (listings.empty()) return false;
  state::space_tree::UnseenDoneCounts done;
  for (const auto& c : conversations)
    if (done_unseen_with_terminal(c)) ++done[c.space_id];
  bool changed = false;
  for (auto* listing : listings) {
    for (auto& g : listing->groups) changed = records::SpaceSummary::apply_unseen_done_counts(g.spaces, done) || changed;
    changed = records::SpaceSummary::apply_unseen_done_counts(listing->ungrouped, done) || changed;
  }
  return changed;
}

std::vector<std::uint8_t> done_unseen_marks(const std::vector<records::ConversationSummary>& conversations) {
  std::vector<std::uint8_t> marks(conversations.size());
  for (std::size_t i = 0; i < conversations.size(); ++i) marks[i] = done_unseen_with_terminal(conversations[i]) ? 1 : 0;
  return marks;
}

std::optional<state::space_tree::UnseenDoneCounts> changed_done_counts(
    const std::vector<records::ConversationSummary>& before, const std::vector<records::ConversationSummary>& after) {
  return changed_done_counts(before, done_unseen_marks(before), after, done_unseen_marks(after));
}

PreparedConversations prepare_conversations(std::vector<records::ConversationSummary> listed, ConversationsBase base) {
  PreparedConversations out;
  out.same_as_base = base.list && listed == *base.list;
  auto marks = done_unseen_marks(listed);
  if (base.list && base.marks && !out.same_as_base) {
    out.changed_done = changed_done_counts(*base.list, *base.marks, listed, marks);
    out.done_compared = true;
  }
  if (base.list && !out.same_as_base && base.list->size() == listed.size())
    out.same_agents_as_base = std::ranges::equal(*base.list, listed, [](const auto& a, const auto& b) {
      return a.id == b.id && a.space_id == b.space_id && a.terminal_open == b.terminal_open &&
             static_cast<bool>(a.tab) == static_cast<bool>(b.tab) && (!a.tab || a.tab->id == b.tab->id);
    });
  out.marks = std::make_shared<const std::vector<std::uint8_t>>(std::move(marks));
  out.base = std::move(base.list);
  out.list = std::make_shared<const std::vector<records::ConversationSummary>>(std::move(listed));
  // Picked from the list at its final place: the sidebar keeps these pointers into it.
  if (base.shown_spaces && !out.same_as_base) {
    for (const auto& c : *out.list)
      if (c.terminal_open && base.shown_spaces->contains(c.space_id)) out.shown.push_back(&c);
    out.shown_for = std::move(base.shown_spaces);
  }
  if (!out.same_as_base) out.blocked = Sidebar::collect_blocked_agent_rows(*out.list, {});
  out.table = ui::ConversationTable(out.list);
  return out;
}

std::optional<state::space_tree::UnseenDoneCounts> changed_done_counts(
    const std::vector<records::ConversationSummary>& before, std::span<const std::uint8_t> before_marks,
    const std::vector<records::ConversationSummary>& after, std::span<const std::uint8_t> after_marks) {
  if (before_marks.size() != before.size() || after_marks.size() != after.size()) return std::nullopt;
  // The conversations are paired by place: all of them in lists of one length; else those the
  // lists open with and those they end with, of the same ids, and those between (the ones that
  // came or went) each count where they are.
  const std::size_t nb = before.size(), na = after.size();
  std::size_t head = nb, tail = 0;
  if (nb != na) {
    const std::size_t shorter = std::min(nb, na);
    head = 0;
    while (head < shorter && before[head].id == after[head].id) ++head;
    while (tail < shorter - head && before[nb - 1 - tail].id == after[na - 1 - tail].id) ++tail;
  }
  // The marks say which conversations count: a record is read again only for its space.
  state::space_tree::UnseenDoneCounts changed;
  const auto pair = [&](std::size_t i, std::size_t j) {
    const bool was = before_marks[i] != 0;
    const bool is = after_marks[j] != 0;
    if (was == is && (!was || before[i].space_id == after[j].space_id)) return;
    if (was) changed.try_emplace(before[i].space_id, 0);
    if (is) changed.try_emplace(after[j].space_id, 0);
  };
  for (std::size_t i = 0; i < head; ++i) pair(i, i);
  for (std::size_t k = 0; k < tail; ++k) pair(nb - 1 - k, na - 1 - k);
  for (std::size_t i = head; i < nb - tail; ++i)
    if (before_marks[i]) changed.try_emplace(before[i].space_id, 0);
  for (std::size_t j = head; j < na - tail; ++j)
    if (after_marks[j]) changed.try_emplace(after[j].space_id, 0);
  if (changed.empty()) return changed;
  for (std::size_t i = 0; i < after.size(); ++i)
    if (after_marks[i])
      if (const auto it = changed.find(after[i].space_id); it != changed.end()) ++it->second;
  return changed;
}

bool refold_done_counts(const std::vector<records::SpaceListing*>& listings,
                        const state::space_tree::UnseenDoneCounts& changed) {
  bool refolded = false;
  for (auto* listing : listings) {
    for (auto& g : listing->groups)
      refolded = records::SpaceSummary::apply_unseen_done_counts(g.spaces, changed, true) || refolded;
    refolded = records::SpaceSummary::apply_unseen_done_counts(listing->ungrouped, changed, true) || refolded;
  }
  return refolded;
}

std::vector<std::string> take_closed_drafts(const records::SpaceListing& listing,
                                            std::unordered_map<std::string, std::string>& draft_space_paths,
                                            std::set<std::string>& known_space_ids) {
  // Every space's id, and the folder of each space that carries a draft.
  std::set<std::string> listed;
  std::vector<records::SpaceSummary> draft_spaces;
  const Sidebar::SpaceVisitor collect = Sidebar::collect_ids_and_drafts(listed, draft_spaces);
  for (const auto& g : listing.groups) visit_each_space(g.spaces, collect);
  visit_each_space(listing.ungrouped, collect);
  std::unordered_map<std::string, std::string> drafts;
  records::SpaceSummary::index_draft_paths(draft_spaces, drafts);
  std::vector<std::string> closed = Sidebar::collect_closed_drafts(draft_space_paths, listed, known_space_ids);
  std::sort(closed.begin(), closed.end());
  std::erase_if(known_space_ids, [&](const std::string& id) { return !listed.contains(id); });
  draft_space_paths = std::move(drafts);
  return closed;
}

std::string draft_closed_text(std::string_view path) {
  // The folder's own name, as the sidebar showed it: a trailing separator does not end the name,
  // and a root ("/", "C:\\") or a step up ("..") has none, so the whole path is shown.
  std::string_view trimmed = path;
  while (trimmed.size() > 1 && (trimmed.back() == '/' || trimmed.back() == '\\')) trimmed.remove_suffix(1);
  const auto cut = trimmed.find_last_of("/\\");
  std::string_view name = cut == std::string_view::npos ? trimmed : trimmed.substr(cut + 1);
  if (name.empty() || name == "." || name == ".." || name.back() == ':') name = path;
  return "Draft space closed (" + std::string(name) + ")";
}

// The first pass's calls, sent while the sidebar is built. The loop itself starts on a later turn
// of the event loop, after the window's first frame has been laid out and beside the other lists'
// loops, whose calls the host would be answering by then: the listing the first frame with data
// shows would wait behind them. The window's first frame may take their answer instead
// (`Sidebar::take_first_listing`).
struct FirstCalls {
  WorkspaceFetchInput input;
  ui::BackgroundTask<WorkspaceFetchResult> pass_job;
  // The workspace list of those calls, as soon as it comes.
  std::optional<core::Receiver<std::vector<records::WorkspaceSummary>>> workspaces_early;
  // The first frame took and applied the answer: the loop's first pass asks nothing.
  bool taken = false;
  // A refresh was asked after the calls went: their answer may be older than what is wanted.
  bool refresh_asked = false;
  // The "workspaces" counter as they went.
  std::uint64_t workspaces_counter = 0;
};

namespace {

// What a pass about to begin asks for: the current workspace, the all-workspaces pairs, the app
// tabs' other workspaces and a handle of the connection; not numbered yet.
WorkspaceFetchInput unnumbered_fetch_input(const Sidebar& s) {
  WorkspaceFetchInput input;
  input.current = s.current_workspace();
  input.pairs = s.collect_workspace_scope().workspaces;
  input.tab_workspaces = s.strip_ids();
  input.api = s.connection();
  return input;
}

// With no workspace known the list of them is all a pass can ask that could mend the sidebar: a
// pass without it would only say the last one's failure again, and a Retry would ask nothing.
bool knows_no_workspace(const WorkspaceFetchInput& input) {
  return !input.current && (!input.pairs || input.pairs->empty());
}

// Whether two passes ask the host the same calls.
bool same_calls(const WorkspaceFetchInput& a, const WorkspaceFetchInput& b) {
  return a.current == b.current && a.pairs == b.pairs && a.tab_workspaces == b.tab_workspaces && a.api == b.api;
}

}  // namespace

namespace {

// How long a pass waits for its calls before the loop goes on without them.
constexpr std::chrono::seconds kPassDeadline{10};

// The end of a job shared with later waits. It takes nothing: the winner of a race takes the
// answer (`take`), and a wait that lost keeps the job's answer for the next one. (A wait that took
// the answer as it woke and then lost to a timer or a list that came in the same turn dropped it,
// and the pass applied an emptied answer: a sidebar left showing its spaces coming, for good.)
template <typename R>
ui::Task<> end_of(std::shared_ptr<ui::BackgroundTask<R>> job) {
  auto awaiter = job->finished();
  co_await awaiter;
}

}  // namespace

ui::Task<> Sidebar::run_workspace_refresh_loop(tasks::ViewTask<Sidebar> task, core::Receiver<std::monostate> signals,
                                               std::shared_ptr<FirstCalls> first) {
  using namespace std::chrono_literals;
  WorkspacePassClock clock;
  // The calls of a pass that outlived its deadline, its number, and their answer once it came
  // while the loop waited.
  std::shared_ptr<ui::BackgroundTask<WorkspaceFetchResult>> held_calls;
  std::uint64_t held_pass = 0;
  std::optional<WorkspaceFetchResult> held_answer;
  // Where those calls hand the workspace list over ahead of the rest.
  std::optional<core::Receiver<std::vector<records::WorkspaceSummary>>> held_workspaces;
  // The "workspaces" counter as the answered calls went out.
  std::uint64_t held_counter = 0;
  for (;;) {
    std::vector<IconImageJob> icon_jobs;
    if (first && first->taken) {
      // The window's first frame showed this pass's answer: what is left of the pass follows.
      const std::vector<std::string> asked_for_tabs = std::move(first->input.tab_workspaces);
      held_counter = first->workspaces_counter;
      first.reset();
      const bool held = task.update([&](Sidebar& s, ui::Context<Sidebar>& cx) {
        s.release_first_calls();
        // The app tabs name the workspaces they need as that frame draws them, after it took the
        // answer, and naming them asks nothing: a pass for those the calls left out follows at once.
        const auto& needed = s.strip_ids();
        if (std::any_of(needed.begin(), needed.end(), [&](const std::string& id) {
              return std::find(asked_for_tabs.begin(), asked_for_tabs.end(), id) == asked_for_tabs.end();
            }))
          s.refresh(cx);
        icon_jobs = s.take_icon_jobs();
      });
      if (!held) co_return;
    } else {
      WorkspaceFetchInput input;
      const bool snapshot = task.update([&](Sidebar& s, ui::Context<Sidebar>&) {
        input = s.snapshot_workspace_fetch_input();
        s.release_first_calls();
      });
      if (!snapshot) co_return;
      const bool check = clock.check_workspaces() || knows_no_workspace(input);
      // The calls sent early answer this pass when it asks the same and nobody asked for a refresh
      // since they went (a space made meanwhile, a workspace switched to); otherwise they are
      // dropped unread and the pass asks anew.
      const bool early = first && check && !signals.is_ready() && same_calls(first->input, input);
      // The early calls' conversations went with them; any other pass asks for them again beside
      // its own calls (unless the last ask still hangs).
      if (!early && !task.update([](Sidebar& s, ui::Context<Sidebar>& cx) { s.ask_conversations(cx); })) co_return;
      const std::uint64_t pass = input.pass;
      // A pass whose calls outlived their deadline is still waited for by the next one, which asks
      // nothing anew until they answer: a host that hangs gets no pile of the same calls.
      if (!held_calls) {
        if (early) {
          held_calls = std::make_shared<ui::BackgroundTask<WorkspaceFetchResult>>(std::move(first->pass_job));
          held_workspaces = std::move(first->workspaces_early);
          held_counter = first->workspaces_counter;
        } else {
          held_counter = state::changes::current_count(state::changes::ChangeTopic::workspaces);
          auto [tx, rx] = core::channel<std::vector<records::WorkspaceSummary>>();
          input.workspaces_early = std::make_shared<core::Sender<std::vector<records::WorkspaceSummary>>>(std::move(tx));
          held_workspaces = std::move(rx);
          held_calls = std::make_shared<ui::BackgroundTask<WorkspaceFetchResult>>(ui::background(
              [input = std::move(input), check]() mutable { return Sidebar::fetch_workspace_state(std::move(input), check); }));
        }
        held_pass = pass;
      }
      first.reset();
      std::optional<WorkspaceFetchResult> answered = std::exchange(held_answer, std::nullopt);
      if (!answered) {
        const auto waited_from = std::chrono::steady_clock::now();
        for (;;) {
          const auto left = kPassDeadline - std::chrono::duration_cast<std::chrono::milliseconds>(
                                                std::chrono::steady_clock::now() - waited_from);
          if (left <= std::chrono::milliseconds(0)) break;
          auto answer = end_of(held_calls);
          auto deadline = ui::as_task(task.app().background_timer(left));
          if (!held_workspaces) {
            auto came = co_await ui::race(std::move(answer), std::move(deadline));
            if (came.index() == 0) answered.emplace(held_calls->take());
            break;
          }
          // The workspace list may come before the rest of the pass: it is shown at once, and the
          // wait goes on for the rest until the same deadline.
          auto listed = ui::as_task(ui::recv(*held_workspaces));
          auto came = co_await ui::race(std::move(answer), ui::race(std::move(deadline), std::move(listed)));
          if (came.index() == 0) {
            answered.emplace(held_calls->take());
            break;
          }
          auto other = std::get<1>(std::move(came));
          if (other.index() == 0) break;
          std::optional<std::vector<records::WorkspaceSummary>> workspaces = std::get<1>(std::move(other));
          if (!workspaces) {
            // The calls ended without a list to hand over: their answer is all there is.
            held_workspaces.reset();
            continue;
          }
          if (!task.update([&](Sidebar& s, ui::Context<Sidebar>& cx) { s.apply_early_workspaces(std::move(*workspaces), cx); }))
            co_return;
        }
      }
      if (answered) {
        held_calls.reset();
        held_workspaces.reset();
        answered->pass = held_pass;
        const bool applied = task.update([&](Sidebar& s, ui::Context<Sidebar>& cx) {
          s.apply_workspace_state(std::move(*answered), cx);
          s.refresh_status_snapshot();
          icon_jobs = s.take_icon_jobs();
        });
        if (!applied) co_return;
      }
    }
    // The pictures not cached yet, one after the other; a failed one comes back next pass.
    for (auto& icon : icon_jobs) {
      Client icon_api;
      if (!task.update([&](Sidebar& s, ui::Context<Sidebar>&) { icon_api = s.clone_connection(); })) co_return;
      auto fetch = task.background([api = std::move(icon_api), url = icon.url] { return Sidebar::fetch_icon_image(api, url); });
      core::Result<IconImage> image = co_await fetch;
      if (!image) continue;
      const bool stored = task.update(
          [&](Sidebar& s, ui::Context<Sidebar>& cx) { s.store_custom_icon_image(icon, std::move(*image), cx); });
      if (!stored) co_return;
    }
    clock.after_pass(held_counter);

    auto timer = ui::as_task(task.app().background_timer(60s));
    auto signal = ui::as_task(ui::recv(signals));
    bool signalled = false;
    if (held_calls) {
      // Calls past their deadline may still answer: their answer starts the next pass.
      auto answer = end_of(held_calls);
      auto woke = co_await ui::race(std::move(answer), ui::race(std::move(timer), std::move(signal)));
      if (woke.index() == 0)
        held_answer.emplace(held_calls->take());
      else
        signalled = std::get<1>(woke).index() == 1;
    } else {
      auto woke = co_await ui::race(std::move(timer), std::move(signal));
      signalled = woke.index() == 1;
    }
    while (signals.try_recv()) {
    }
    clock.after_wait(signalled, state::changes::current_count(state::changes::ChangeTopic::workspaces));
  }
}

namespace {

using ConversationsAnswer = core::Result<PreparedConversations>;

// The host's conversations, made ready beside the list the sidebar holds.
ConversationsAnswer list_and_prepare_conversations(const Client& api, ConversationsBase base) {
  auto listed = api::client::list_conversations(api);
  if (!listed) return std::unexpected(std::move(listed.error()));
  return prepare_conversations(std::move(*listed), std::move(base));
}

// The conversations' call, beside the workspace passes: a host that lists them late or never
// holds back neither the workspace nor its spaces. One call at a time; an ask while it runs is
// answered by one more call once it is in.
ui::Task<> run_conversations_call(tasks::ViewTask<Sidebar> task, std::shared_ptr<ui::BackgroundTask<ConversationsAnswer>> job) {
  for (;;) {
    ConversationsAnswer listed;
    auto answer = end_of(job);
    auto slow = ui::as_task(task.app().background_timer(kPassDeadline));
    auto came = co_await ui::race(std::move(answer), std::move(slow));
    if (came.index() != 0) {
      // Still out: the Agents tab says so rather than showing only the agents of the panes.
      if (!task.update([](Sidebar& s, ui::Context<Sidebar>& cx) { s.note_conversations_slow(cx); })) co_return;
      auto rest = end_of(job);
      co_await rest;
    }
    listed = job->take();
    bool again = false;
    Client api;
    ConversationsBase base;
    const bool applied = task.update([&](Sidebar& s, ui::Context<Sidebar>& cx) {
      s.apply_conversations(std::move(listed), cx);
      again = s.end_conversations_call();
      api = s.connection();
      base = s.conversations_base();
    });
    if (!applied || !again) co_return;
    job = std::make_shared<ui::BackgroundTask<ConversationsAnswer>>(
        ui::background([api, base = std::move(base)] { return list_and_prepare_conversations(api, base); }));
  }
}

}  // namespace

}  // namespace views::sidebar

namespace views::sidebar {

void Sidebar::ask_conversations(ui::Context<Sidebar>& cx) {
  if (conversations_asked_) {
    conversations_again_ = true;
    return;
  }
  conversations_asked_ = true;
  // Sent now, not when the task first runs: the sidebar's first calls all go as it is built.
  auto job = std::make_shared<ui::BackgroundTask<sidebar::ConversationsAnswer>>(ui::background(
      [api = connection(), base = conversations_base()] { return sidebar::list_and_prepare_conversations(api, base); }));
  conversations_call_ = tasks::spawn_view_task(cx, [job = std::move(job)](tasks::ViewTask<Sidebar> task) mutable {
    return sidebar::run_conversations_call(std::move(task), std::move(job));
  });
}

bool Sidebar::end_conversations_call() {
  if (std::exchange(conversations_again_, false)) return true;
  conversations_asked_ = false;
  return false;
}

void Sidebar::apply_conversations(core::Result<std::vector<records::ConversationSummary>> listed,
                                  ui::Context<Sidebar>& cx) {
  if (!listed) return apply_conversations(core::Result<sidebar::PreparedConversations>(std::unexpected(listed.error())), cx);
  apply_conversations(sidebar::prepare_conversations(std::move(*listed), {}), cx);
}

void Sidebar::apply_conversations(core::Result<sidebar::PreparedConversations> prepared, ui::Context<Sidebar>& cx) {
  const bool first_answer = !std::exchange(conversations_listed_, true);
  const bool was_slow = std::exchange(conversations_slow_, false);
  conversations_retrying_ = false;
  // A failed list keeps the last one, and says it could not be refreshed.
  if (!prepared) {
    conversations_error_ = api::load_failure_reason(prepared.error());
    cx.notify();
    return;
  }
  if (std::exchange(conversations_error_, std::nullopt) || was_slow) cx.notify();
  auto& answer = *prepared;
  // The same list again leaves the one in place: what was made from it (the table by id, the done
  // counts folded into the listings, the statuses seen, the agents shown with their order and
  // groups) still holds, so a host of thousands of conversations polled with nothing new costs
  // none of it again. Only the blocked agents are looked at anew, with the terminal agents.
  const bool same = !first_answer && (answer.base == conversations_ ? answer.same_as_base : *answer.list == *conversations_);
  if (same) {
    rebuild_blocked_agents();
    // The answer that changed nothing is as large as the list kept: freeing it here would cost
    // the frame about what comparing it did.
    ui::release_in_background(std::move(answer));
    return;
  }
  // The listings hold the done counts of the list in place: a list of the same conversations
  // counts again only the spaces where an unseen finished agent came or went.
  // Counted on the background pool when the answer was made beside the list in place.
  const bool from_base = answer.base == conversations_;
  const auto changed_done = first_answer ? std::nullopt
                            : from_base && answer.done_compared
                                ? std::move(answer.changed_done)
                                : sidebar::changed_done_counts(*conversations_, *done_marks_, *answer.list, *answer.marks);
  done_marks_ = std::move(answer.marks);
  same_agents_as_ = from_base && answer.same_agents_as_base ? conversations_ : nullptr;
  conversations_ = std::move(answer.list);
  // The open conversations of the spaces shown, picked there too when those spaces are still the
  // ones shown.
  if (answer.shown_for && answer.shown_for == shown_space_ids()) {
    shown_conversations_.assign(answer.shown.begin(), answer.shown.end());
    shown_picked_from_ = conversations_;
  }
  // Rows elsewhere (the palette, the pane grid, held messages) describe a conversation by id from
  // the table, so it follows every list the sidebar takes in.
  ui::publish_conversations(cx.app(), std::move(answer.table));
  ui::release_in_background(std::move(answer.base));
  blocked_conversations_ = std::move(answer.blocked);
  rebuild_blocked_agents();
  if (!changed_done || !changed_done->empty()) {
    std::vector<records::SpaceListing*> listings;
    if (current_listing_) listings.push_back(&*current_listing_);
    for (auto& [id, l] : workspace_listings_) listings.push_back(&l);
    const bool refolded = changed_done ? sidebar::refold_done_counts(listings, *changed_done)
                                       : sidebar::fold_done_counts(listings, *conversations_);
    // What was made from the listings shows the old counts.
    if (refolded) ++listings_replaced_;
  }
  refresh_status_snapshot();
  cx.notify();
}

void Sidebar::note_conversations_slow(ui::Context<Sidebar>& cx) {
  conversations_slow_ = true;
  cx.notify();
}

void Sidebar::retry_conversations(ui::Context<Sidebar>& cx) {
  // The failure is no longer what is known of the list: it is on its way again, and says so.
  if (conversations_error_) conversations_retrying_ = true;
  conversations_error_.reset();
  cx.notify();
  ask_conversations(cx);
}

void Sidebar::retry_spaces(ui::Context<Sidebar>& cx) {
  spaces_retry_pass_ = passes_begun_;
  cx.notify();
  refresh(cx);
}

void Sidebar::retry_shell_agents() { state::changes::bump(state::changes::ChangeTopic::shell_agents); }

void Sidebar::start_workspace_loop(ui::Context<Sidebar>& cx) {
  auto [tx, rx] = core::channel<std::monostate>();
  refresh_wake_ = std::move(tx);
  // The first pass (which always lists the workspaces) asks at once; its number is given when the
  // loop takes it.
  sidebar::WorkspaceFetchInput input = sidebar::unnumbered_fetch_input(*this);
  const std::uint64_t counter = state::changes::current_count(state::changes::ChangeTopic::workspaces);
  auto [early_tx, early_rx] = core::channel<std::vector<records::WorkspaceSummary>>();
  auto job = ui::background([input, tx = std::make_shared<core::Sender<std::vector<records::WorkspaceSummary>>>(
                                        std::move(early_tx))]() mutable {
    input.workspaces_early = std::move(tx);
    return Sidebar::fetch_workspace_state(std::move(input), true);
  });
  first_calls_ = std::make_shared<sidebar::FirstCalls>(
      sidebar::FirstCalls{std::move(input), std::move(job), std::move(early_rx), false, false, counter});
  ask_conversations(cx);
  main_loop_task_ = tasks::spawn_view_task(cx, [rx = std::move(rx), first = first_calls_](tasks::ViewTask<Sidebar> task) mutable {
    return Sidebar::run_workspace_refresh_loop(std::move(task), std::move(rx), std::move(first));
  });
}

void Sidebar::refresh(ui::Context<Sidebar>&) {
  if (first_calls_) first_calls_->refresh_asked = true;
  (void)refresh_wake_.send({});
}

bool wait_for_first_calls(FirstCalls& calls, std::chrono::milliseconds limit) {
  return !calls.taken && !calls.refresh_asked && calls.pass_job.wait_for(limit);
}

void Sidebar::take_first_listing(ui::Context<Sidebar>& cx) {
  const std::shared_ptr<sidebar::FirstCalls> first = first_calls_;
  if (!first || first->taken || first->refresh_asked) return;
  // Only for the calls the loop's first pass would ask now.
  if (!sidebar::same_calls(first->input, sidebar::unnumbered_fetch_input(*this))) return;
  if (!first->pass_job.wait_for(std::chrono::milliseconds(0))) return;
  sidebar::WorkspaceFetchResult result = first->pass_job.take();
  result.pass = begin_workspace_pass();
  first->taken = true;
  apply_workspace_state(std::move(result), cx);
  refresh_status_snapshot();
}

void Sidebar::apply_early_workspaces(std::vector<records::WorkspaceSummary> workspaces, ui::Context<Sidebar>& cx) {
  // The same list the pass's own answer brings later: shown now, the rest of the pass unchanged.
  // With no workspace chosen yet (a first start), the pass settles on the first one listed: taken
  // now, its name and the lists of it need not wait for its spaces, which may be slow to come.
  const bool choose = !all_workspaces_ && !current_workspace_ && !workspaces.empty();
  if (workspaces == workspaces_ && !choose) return;
  workspaces_ = std::move(workspaces);
  workspace_ids_ = state::collect_ids(workspaces_);
  if (choose) {
    current_workspace_ = workspaces_.front().id;
    cx.emit(SidebarEvent{sidebar::event::WorkspaceChanged{current_workspace_}});
  }
  cx.notify();
}

sidebar::WorkspaceFetchInput Sidebar::snapshot_workspace_fetch_input() {
  sidebar::WorkspaceFetchInput input = sidebar::unnumbered_fetch_input(*this);
  input.pass = begin_workspace_pass();
  return input;
}

void Sidebar::apply_workspace_state(sidebar::WorkspaceFetchResult result, ui::Context<Sidebar>& cx) {
  // What the sidebar shows before the pass: a host that answers the same again costs no frame.
  // The lists a pass replaces are moved aside and compared with what took their place, not
  // copied first: a long host's lists are most of what the client holds.
  const auto before = std::tuple{workspaces_, current_workspace_, load_error_};
  // A pass begun after the spaces' Retry ends its wait, whatever it brings; one begun before it
  // does not (the Retry's own pass is still out).
  const bool retry_answered = spaces_retry_pass_ && result.pass > *spaces_retry_pass_;
  if (retry_answered) spaces_retry_pass_.reset();
  std::optional<std::optional<records::SpaceListing>> old_listing;
  std::optional<std::vector<sidebar::WorkspaceListing>> old_workspace_listings;
  // What was made from the listings is made again from those in place when next asked: once as
  // this pass starts replacing them, and once when the last of them is in place.
  ++listings_replaced_;
  if (result.workspaces) {
    workspaces_ = std::move(*result.workspaces);
    workspace_ids_ = state::collect_ids(workspaces_);
  }
  const bool was_unreadable = workspaces_unreadable_;
  if (result.workspaces_asked) workspaces_unreadable_ = !result.workspaces && result.workspaces_unreadable;
  // A pass that began before the user switched workspace (or mode) keeps only the workspace list
  // and the conversations: a slow answer for a workspace left never lands in the new one, and the
  // switch's own signal brings the next pass.
  // A workspace taken from the list the pass handed over early is the one it settled on: not a switch.
  const bool switched = current_workspace_ != result.asked_for && current_workspace_ != result.resolved;
  if (!all_workspaces_) {
    if (!workspace_listings_.empty()) old_workspace_listings = std::exchange(workspace_listings_, {});
    if (!switched) {
      if (result.resolved && result.resolved != current_workspace_) {
        current_workspace_ = result.resolved;
        cx.emit(SidebarEvent{sidebar::event::WorkspaceChanged{current_workspace_}});
      }
      if (!result.spaces) {
        // Until the workspace list is asked again, a list that could not be read stays named.
        const bool same_workspaces = !result.workspaces_asked && !result.resolved && load_error_ &&
                                     load_error_->starts_with(sidebar::kWorkspacesNotLoaded) && spaces_failure_ &&
                                     records::is_unreadable_answer(*spaces_failure_);
        // Nor does a pass that did not ask again learn anything of a host that said it has no
        // workspace: it has nothing to list, not a failure.
        const bool still_none = !result.workspaces_asked && !result.resolved && !load_error_ && workspaces_.empty();
        if (!same_workspaces && !still_none) {
          load_error_ = sidebar::spaces_error_text(result.spaces.error(), result.workspaces_failed && !result.resolved);
          spaces_failure_ = result.spaces.error();
        }
      } else {
        // The host is back: the changes it reported while unreachable were missed, so every
        // list that watches a topic fetches again now rather than at its period.
        if (load_error_) state::changes::bump_all();
        load_error_.reset();
        spaces_failure_.reset();
        old_listing = std::exchange(current_listing_, std::optional<records::SpaceListing>(std::move(*result.spaces)));
        for (auto& path : sidebar::take_closed_drafts(*current_listing_, draft_paths_, known_space_ids_))
          cx.emit(SidebarEvent{sidebar::event::DraftSpaceClosed{std::move(path)}});
      }
    }
  } else if (result.per_workspace) {
    old_workspace_listings = std::exchange(workspace_listings_, std::move(*result.per_workspace));
    // Every workspace's listings are in: the one workspace shown before is left.
    current_workspace_.reset();
    if (current_listing_) old_listing = std::exchange(current_listing_, std::nullopt);
    if (load_error_) state::changes::bump_all();
    load_error_.reset();
    spaces_failure_.reset();
  } else if (result.workspaces_asked && !result.workspaces && workspace_listings_.empty()) {
    // With no workspace to list the spaces of, it is the workspaces' list that failed.
    load_error_ = sidebar::spaces_error_text(result.spaces.error(), true);
    spaces_failure_ = result.spaces.error();
  }
  // A pass asked for the tabs' workspaces it knew then; one the tabs no longer need is dropped.
  std::erase_if(result.tab_listings, [&](const sidebar::WorkspaceListing& l) {
    return std::find(tracked_workspace_ids_.begin(), tracked_workspace_ids_.end(), l.first) == tracked_workspace_ids_.end();
  });
  // Each workspace fetched renews its own entry; the others keep their last known listing (those
  // shown before a switch, those the tabs named before).
  bool cache_changed = false;
  if (!switched || all_workspaces_)
    for (auto& entry : result.tab_listings)
      cache_changed = sidebar::store_by_workspace(listing_cache_, std::move(entry)) || cache_changed;
  ++listings_replaced_;
  // Each pass renews what the sidebar knows of the agents waiting for the user.
  rebuild_blocked_agents();

  // A listing the pass kept changes only where the conversations' done counts fold into it anew.
  std::vector<records::SpaceListing*> replaced, kept;
  if (current_listing_) (old_listing ? replaced : kept).push_back(&*current_listing_);
  for (auto& [id, l] : workspace_listings_) (old_workspace_listings ? replaced : kept).push_back(&l);
  sidebar::fold_done_counts(replaced, *conversations_);
  const bool refolded = sidebar::fold_done_counts(kept, *conversations_);
  publish_space_icons(cx.app());

  if (pending_open_) {
    auto request = std::move(*pending_open_);
    pending_open_.reset();
    // A listing without the space drops the request, unless its pass began before the request
    // was made: a space made just now is in the next one.
    if (auto space = find_space(request.space)) {
      click_space_row(*space, request.tab, request.pane, std::nullopt, cx);
    } else if (!current_listing_ || result.pass <= request.passes_before) {
      pending_open_ = std::move(request);
    }
  }
  const bool changed = std::tie(workspaces_, current_workspace_, load_error_) != before || refolded || retry_answered ||
                       was_unreadable != workspaces_unreadable_ ||
                       (old_listing && *old_listing != current_listing_) ||
                       (old_workspace_listings && *old_workspace_listings != workspace_listings_) ||
                       cache_changed;
  // The lists it replaced leave their room free in the heap as they go; a pass that brings what
  // the sidebar had (or the same failure) is no activity, and does not put off the window's quiet.
  if (changed) {
    cx.notify();
    cx.app().trim_heap_when_quiet();
  }
  // A long workspace's listings take milliseconds to free: not on the UI thread, between frames.
  ui::release_in_background(std::move(old_listing));
  ui::release_in_background(std::move(old_workspace_listings));
}

void Sidebar::open_space_or_defer(std::string space_id, std::optional<std::string> tab, std::optional<std::string> pane,
                                  ui::Context<Sidebar>& cx) {
  // Only a space in the listings shown opens at once: one known only from a cached listing of
  // another scope waits for a listing of its own.
  std::optional<records::SpaceSummary> space;
  visit_spaces(find_space_visitor(space_id, space));
  if (space && current_listing_) {
    click_space_row(*space, std::move(tab), std::move(pane), std::nullopt, cx);
    return;
  }
  pending_open_ = sidebar::PendingSpaceOpen{std::move(space_id), std::move(tab), std::move(pane), passes_begun_};
  refresh(cx);
}

std::vector<std::string> Sidebar::collect_vanished_keys(const std::unordered_map<std::string, std::string>& previous,
                                                        const std::set<std::string>& listed,
                                                        const std::set<std::string>& leave_out) {
  std::vector<std::string> ids;
  for (const auto& entry : previous)
    if (is_vanished_draft(listed, leave_out, entry)) ids.push_back(entry.first);
  return ids;
}

std::vector<std::string> Sidebar::collect_closed_drafts(const std::unordered_map<std::string, std::string>& previous,
                                                        const std::set<std::string>& listed,
                                                        const std::set<std::string>& leave_out) {
  std::vector<std::string> paths;
  for (const auto& id : collect_vanished_keys(previous, listed, leave_out)) paths.push_back(previous.at(id));
  return paths;
}

bool Sidebar::is_vanished_draft(const std::set<std::string>& listed, const std::set<std::string>& leave_out,
                                const std::pair<const std::string, std::string>& draft) {
  return !draft.second.empty() && !listed.contains(draft.first) && !leave_out.contains(draft.first);
}

}  // namespace views::sidebar
