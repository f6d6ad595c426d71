// What pages ask of the root view (their one event type), and the roads that bring the user to a
// space or an agent that is not on screen yet.
#include "core/overloaded.hpp"
#include "api/client_agents.hpp"
#include "api/client_spaces.hpp"
#include "state/changes/changes.hpp"
#include "views/change_counters.hpp"
#include "views/root/vasdel_app.hpp"
#include "views/root/app/app_walks.hpp"
#include "views/issues/issue_forms.hpp"
#include "views/host_call.hpp"
#include "views/root/navigation/space_wait.hpp"
#include "views/tasks/task_frame.hpp"
#include "views/workbench/workbench.hpp"

namespace views {

// The visitor covers the event's whole variant, so an alternative added to it without a handler
// here does not compile. Handlers act in one of two ways: they ask the sidebar for the work
// through `with_sidebar`, or they move the user with open_page_location or open_space_by_id. Those
// two may have to ask the host first, so the new page is not certain to be shown when this method
// returns.
void VasdelApp::on_page_event(const PageEvent& event, ui::Window& window, ui::Context<VasdelApp>& cx) {
  namespace pe = page_event;
  // The handlers' lambdas capture the event and the window by reference, so this relies on the
  // sidebar's update running them before it returns. Work that has to outlive the event needs its
  // own copies.
  auto with_sidebar = [&](auto f) { sidebar_.update(cx.app(), [&](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>& scx) { f(s, scx); }); };
  std::visit(
      core::Overloaded{
          [&](const pe::Open& e) { open_page_location(e.location, window, cx); },
          [&](const pe::StartTab& e) {
            // Files alone are enough to make a prompt, and so is text alone. With both empty the
            // tab starts with no prompt at all, rather than with a blank one.
            std::optional<sidebar::TabStartPrompt> prompt;
            if (!e.prompt.empty() || !e.files.empty()) prompt = sidebar::TabStartPrompt{e.prompt, e.files};
            with_sidebar([&](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>& scx) {
              s.start_tab_in_space_by_id(e.space, e.launch_options, std::move(prompt), e.kind == pe::StartKind::Foreground,
                                   window, scx, e.answered);
            });
          },
          [&](const pe::TabsChanged&) {
            // What a page changed on the host (a tab, a host, a setting) may move the workspaces'
            // listing as well as the tabs: the views watching either fetch again.
            state::changes::bump(state::changes::ChangeTopic::tabs);
            state::changes::bump(state::changes::ChangeTopic::workspaces);
            with_sidebar([](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>& scx) { s.refresh(scx); });
          },
          [&](const pe::SwitchWorkspace& e) {
            // Home names nothing the host has to locate, so open_page_location builds it within
            // this same call, straight after the sidebar has switched.
            with_sidebar([&](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>& scx) { s.switch_workspace(e.workspace, scx); });
            open_page_location(page_location::Home{}, window, cx);
          },
          [&](const pe::NewDocument&) {
            with_sidebar([&](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>& scx) {
              // With no current workspace there is nowhere to put the document: nothing is
              // created, and no keys are held either.
              if (auto ws = s.current_workspace()) {
                // Holding starts before the document is asked for, so what the user types while it
                // is being made is kept. It ends with TitleTakesKeys, with Escape or when the
                // patience runs out.
                hold_keys_for_new_document(cx);
                s.create_document_or_folder(*ws, std::nullopt, false, window, scx);
              }
            });
          },
          [&](const pe::TitleTakesKeys&) { give_held_keys(window, cx); },
          [&](const pe::DocumentChanged& e) {
            with_sidebar([&](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>& scx) { s.replace_document(e.entry, scx); });
          },
          [&](const pe::OpenSpace& e) { open_space_by_id(e.space, e.tab, e.pane, e.conversation, window, cx); },
          [&](const pe::IssueChanged& e) {
            with_sidebar([&](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>& scx) { s.upsert_issue(e.entry, scx); });
          },
          [&](const pe::IssueViewsChanged& e) {
            // A page may report views that are already kept; returning here spares a write of the
            // session.
            if (session_.issue_views_of(e.key) == e.views) return;
            session_.set_issue_views(e.key, e.views);
            save_session();
          },
          [&](const pe::OpenConversation& e) {
            // The space comes from the sidebar's own list, so a conversation it does not list
            // opens nothing. The ids are copied into by-value parameters and the loop is left at
            // once, so it never goes on over a list that opening the space may have changed.
            for (const auto& c : sidebar_.read(cx.app()).conversations()) {
              if (c.id != e.conversation) continue;
              return open_space_by_id(c.space_id, std::nullopt, std::nullopt, c.id, window, cx);
            }
          },
          [&](const pe::ResumeAgent& e) { resume_agent(e.agent, window, cx); },
          [&](const pe::PullRequestsChanged&) {
            // A page asks for its requests only when the user did: the forge is asked again.
            with_sidebar([](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>& scx) { s.refresh_pull_requests(scx, true); });
          },
          [&](const pe::ConversationsChanged&) {
            with_sidebar([](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>& scx) {
              s.retry_conversations(scx);
              // The agents are listed under their spaces: a list of them that failed with the
              // spaces (or the workspaces) comes back only with those.
              if (s.spaces_error()) s.retry_spaces(scx);
            });
          },
          [&](const pe::RetryWorkspaces&) {
            // Only a listing that failed is fetched again; when there is no error the request does
            // nothing.
            with_sidebar([](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>& scx) {
              if (s.spaces_error()) s.retry_spaces(scx);
            });
          },
          [&](const pe::StopRunning& e) {
            with_sidebar([&](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>& scx) { s.confirm_stop_running_item(e.item, window, scx); });
          },
          [&](const pe::ShowOnboarding&) { show_onboarding(window, cx); },
          [&](const pe::AddHost&) {
            with_sidebar([&](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>& scx) { s.open_add_host_prompt(std::nullopt, window, scx); });
          },
          [&](const pe::NewIssue& e) { open_new_issue_form(e.workspace, e.status, e.parent, window, cx); },
          [&](const pe::StartAgent& e) { open_start_form(e.issue, e.seats, e.seat, window, cx); },
          [&](const pe::AddFile& e) { add_file_to_space(e.space, std::nullopt, e.path, window, cx); },
      },
      event.event);
}

// Keeps the root view's record in step with the terminal page, and hands the two actions on a
// terminal to the sidebar, which owns their prompts and their outcome.
void VasdelApp::on_free_terminal_event(const free_terminal::FreeTerminalEvent& event, ui::Window& window,
                                       ui::Context<VasdelApp>& cx) {
  using E = free_terminal::FreeTerminalEvent;
  std::visit(core::Overloaded{
                 [&](const E::Showing& e) {
                   // With no terminal left to show, the page gives way to home.
                   if (!e.terminal_id) return open_page_location(page_location::Home{}, window, cx);
                   // The event comes from the page that already shows this terminal, so no view is
                   // built or re-pointed: only the stored location and the sidebar's mark move.
                   page_.location = page_location::FreeTerminal{*e.terminal_id};
                   sidebar_.update(cx.app(), [&](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>& scx) {
                     s.set_shown_location(page_.location, scx);
                   });
                 },
                 [&](const E::SpaceAction& e) {
                   sidebar_.update(cx.app(), [&](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>& scx) {
                     s.make_space_from_free_terminal(e.terminal_id, window, scx);
                   });
                 },
                 [&](const E::Close& e) {
                   sidebar_.update(cx.app(), [&](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>& scx) {
                     s.close_free_terminal_with_confirm(e.terminal, window, scx);
                   });
                 },
             },
             event.event);
}

// Takes one of two roads. A space the sidebar lists is opened by clicking its row at once; for any
// other the host is asked which workspace holds it, and apply_located_space goes on from the
// answer.
void VasdelApp::open_space_by_id(std::string space, std::optional<std::string> tab, std::optional<std::string> pane,
                                 std::optional<std::string> conversation, ui::Window& window,
                                 ui::Context<VasdelApp>& cx) {
  const sidebar::Sidebar& s = sidebar_.read(cx.app());
  if (auto found = find_space_in_sidebar(space, cx.app())) {
    sidebar_.update(cx.app(), [&](sidebar::Sidebar& sb, ui::Context<sidebar::Sidebar>& scx) {
      // The arguments are moved from only on this branch, which returns; the road below still
      // needs them whole.
      sb.click_space_row(*found, std::move(tab), std::move(pane), std::move(conversation), scx);
    });
    return;
  }
  // Both values are taken before the host call, so the answer is compared with the workspace the
  // request was made in, not with one the user has switched to meanwhile.
  const auto remembered = s.current_workspace();
  const bool all = s.all_workspaces();
  // No pending-page token on this road: a late answer still moves to the space's workspace.
  run_host_call(
      api_,
      [space](const api::client::Client& api) -> std::optional<std::string> {
        // A failed call and an item the host does not know both become an empty answer. No
        // workspace is switched then, but the wait for the space to be listed still runs.
        auto answer = api::client::locate_item(api, "space", space);
        if (!answer || !*answer) return std::nullopt;
        return (*answer)->workspace_id;
      },
      [space, tab, pane, conversation, remembered, all](VasdelApp& root, std::optional<std::string> located,
                                                        ui::Window& w, ui::Context<VasdelApp>& rcx) {
        root.apply_located_space(located, !all, remembered, space, tab, pane, conversation, w, rcx);
      },
      window, cx);
}

// Switches workspace when it must, then waits for the space in either case. For a request made in
// workspace "a", an answer of "b" switches to "b" first, while "a" or no answer goes straight to
// the wait. When the sidebar shows all workspaces, `scoped` is false and no switch is needed.
void VasdelApp::apply_located_space(std::optional<std::string> located, bool scoped,
                                    std::optional<std::string> scope_workspace, std::string space,
                                    std::optional<std::string> tab, std::optional<std::string> pane,
                                    std::optional<std::string> conversation, ui::Window& window,
                                    ui::Context<VasdelApp>& cx) {
  // If no workspace was current, `scope_workspace` is empty and differs from any workspace
  // located, so the switch is made.
  if (located && scoped && located != scope_workspace)
    open_page_in_workspace(*located, records::saved_page::Space{space, tab, pane}, cx);
  // The page stored for the switch holds the space, tab and pane but not the conversation, so this
  // wait is what carries the conversation through.
  open_space_when_listed(std::move(space), std::move(tab), std::move(pane), std::move(conversation), window, cx);
}

// Starts a detached task that waits until the sidebar lists the space, then clicks its row. The
// caller gets no result: if the space is not listed in time, the page on screen stays.
void VasdelApp::open_space_when_listed(std::string space, std::optional<std::string> tab,
                                       std::optional<std::string> pane, std::optional<std::string> conversation,
                                       ui::Window& window, ui::Context<VasdelApp>& cx) {
  // The first refresh is asked for here; the wait asks for further ones through its first
  // callback.
  wake_sidebar_refresh(cx.app());
  tasks::spawn_view_task(
      cx, window.handle(),
      [space = std::move(space), tab = std::move(tab), pane = std::move(pane),
       conversation = std::move(conversation)](tasks::ViewTask<VasdelApp> task) -> ui::Task<> {
        // The callbacks are, in order: ask for a refresh, test whether the space is listed, open
        // it, and give up.
        auto wait = wait_for_space(
            task.view(), task.app(), kOpenWhenListed,
            [](VasdelApp& root, ui::Context<VasdelApp>& rcx) { root.wake_sidebar_refresh(rcx.app()); },
            [&](VasdelApp& root) { return root.find_space_in_sidebar(space, task.app().app()).has_value(); },
            [&](VasdelApp& root, ui::Context<VasdelApp>& rcx) {
              // The row is looked up again because the test only reports that it exists. It is
              // dereferenced unchecked, which relies on this callback running only once the test
              // has held.
              auto found = root.find_space_in_sidebar(space, rcx.app());
              root.sidebar_.update(rcx.app(), [&](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>& scx) {
                s.click_space_row(*found, tab, pane, conversation, scx);
              });
            },
            // Never listed: the space went, or lives where this host does not show it.
            [](VasdelApp&, ui::Context<VasdelApp>&) {});
        co_await wait;
      })
      .detach();
}

// The agent is resumed through a host call, and apply_resumed_agent handles success and failure
// alike once the answer is in.
void VasdelApp::resume_agent(std::string agent, ui::Window& window, ui::Context<VasdelApp>& cx) {
  run_host_call(
      api_,
      [agent = std::move(agent)](const api::client::Client& api) {
        return api::client::resume_agent(api, agent);
      },
      [](VasdelApp& root, core::Result<records::AgentResumed> resumed, ui::Window& w,
         ui::Context<VasdelApp>& rcx) { root.apply_resumed_agent(std::move(resumed), w, rcx); },
      window, cx);
}

// A failure is told to the user and leaves the page as it is. A success goes straight to the wait:
// unlike open_space_by_id, it neither asks for the space's workspace nor switches to it.
void VasdelApp::apply_resumed_agent(core::Result<records::AgentResumed> resumed, ui::Window& window,
                                    ui::Context<VasdelApp>& cx) {
  if (!resumed) return notify_failure(window, "Could not resume this agent", resumed.error());
  // Views watching any topic are told to fetch again before the wait for the space begins.
  change_counters::bump_all_topics();
  open_space_when_listed(resumed->space_id, resumed->tab_id, std::nullopt, resumed->conversation_id, window, cx);
}

void VasdelApp::hold_keys_for_new_document(ui::Context<VasdelApp>& cx) {
  // An empty list and no list mean different things: with a list, even an empty one, hold_key
  // keeps what is typed; without one, keys pass through. Starting again while keys are held drops
  // the earlier ones.
  held_keys_.emplace();
  // A document the host does not make (or a page that never loads) gives the keyboard back.
  held_keys_patience_ = tasks::start_load_patience(cx, [](VasdelApp& a, ui::Context<VasdelApp>&) { a.stop_holding_keys(); });
}

// The keys held so far are dropped, not replayed; give_held_keys is the road that delivers them.
void VasdelApp::stop_holding_keys() { held_keys_.reset(); }

// True means the key was kept and must go no further; false lets it be handled as usual. Shift is
// not among the modifiers tested, so capitals are held like other text.
bool VasdelApp::hold_key(const core::Keystroke& keystroke) {
  if (!held_keys_) return false;
  // Commands (held with control, alt or the system key) go on as ever; Escape lets the keys go.
  if (keystroke.modifiers.control || keystroke.modifiers.alt || keystroke.modifiers.platform) return false;
  // Escape ends the holding and discards what was typed, but is not swallowed itself: whatever
  // else listens for it still gets it.
  if (keystroke.key == "escape") {
    stop_holding_keys();
    return false;
  }
  held_keys_->push_back(keystroke);
  return true;
}

void VasdelApp::give_held_keys(ui::Window& window, ui::Context<VasdelApp>& cx) {
  if (!held_keys_) return;
  // The title takes text once it has been drawn with the keyboard: the keys go after that frame,
  // and those typed meanwhile are still held and go with them.
  window.on_next_frame([weak = cx.weak_view()](ui::Window& w, ui::App& app) {
    // The keys are moved out and the holding is ended before any is dispatched; otherwise hold_key
    // would take them straight back.
    std::vector<core::Keystroke> keys;
    (void)weak.update(app, [&](VasdelApp& a, ui::Context<VasdelApp>&) {
      // Checked again because Escape or the patience may have ended the holding since the frame
      // was asked for; then there is nothing to dispatch.
      if (a.held_keys_) keys = std::move(*a.held_keys_);
      a.held_keys_.reset();
      a.held_keys_patience_ = {};
    });
    for (const auto& k : keys) (void)w.dispatch_keystroke(k);
  });
  // The callback above waits for a frame, so one is asked for even if nothing else needs drawing.
  window.refresh();
}

// Opening a page only navigates. Every other request counts as a change to the workspaces:
// watching views are told, the sidebar refreshes, and a switch also ends on home.
void VasdelApp::on_settings_nav_request(const pages::settings::NavRequest& request, ui::Window& window,
                                        ui::Context<VasdelApp>& cx) {
  namespace nav = pages::settings::nav_request;
  if (const auto* open = std::get_if<nav::OpenPage>(&request.request)) return open_page_location(open->location, window, cx);
  state::changes::bump(state::changes::ChangeTopic::workspaces);
  const auto* other = std::get_if<nav::SwitchWorkspace>(&request.request);
  sidebar_.update(cx.app(), [&](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>& scx) {
    // The switch goes before the refresh, so the refresh already runs for the new workspace.
    if (other) s.switch_workspace(other->workspace_id, scx);
    s.refresh(scx);
  });
  if (other) open_page_location(page_location::Home{}, window, cx);
}

}  // namespace views
