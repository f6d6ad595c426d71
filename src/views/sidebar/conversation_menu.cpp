// The right-click menu of a conversation row (in a space's tabs and in the agents list), the
// agent's restart behind it, and the muted-agents copy that decides "Mute" or "Unmute".
#include "views/model/agent_status/agent_status.hpp"
#include "views/model/dialogs/confirm_request.hpp"
#include "views/model/spaces/conversation_pane.hpp"
#include "views/model/workbench/arrangement.hpp"
#include "views/dialogs.hpp"
#include "views/common/notifications.hpp"
#include "views/sidebar/sidebar.hpp"
#include "views/sidebar/detail/tab_section.hpp"
#include "views/menu/copy_entry.hpp"

namespace views::sidebar {

namespace {

using menu::MenuEntry;
using menu::MenuIcon;

// The conversation's tab and pane among the tabs of every listed space.
std::optional<std::pair<records::TabSummary, records::PaneSummary>> pane_of(const Sidebar& s,
                                                                          const records::ConversationSummary& conversation) {
  std::vector<records::TabSummary> listed;
  s.visit_spaces(Sidebar::copy_space_tabs(listed));
  // Pointers are taken only once `listed` is complete, because a growing vector may move its
  // elements. The result holds the tab and pane by value, so it can outlive both vectors.
  std::vector<const records::TabSummary*> tabs;
  tabs.reserve(listed.size());
  for (const auto& tab : listed) tabs.push_back(&tab);
  return views::sidebar::find_conversation_tab_and_pane(tabs, conversation);
}

}  // namespace

void Sidebar::set_muted_agents(std::set<std::string> muted, ui::Context<Sidebar>& cx) {
  // An unchanged set returns before the notify, so repeated syncs with the same agents cause no
  // redraw.
  if (muted == muted_conversations_) return;
  muted_conversations_ = std::move(muted);
  cx.notify();
}

// Builds the entries that need no tab or pane; the overloads below look up the mute state and the
// tab, then add to this list. The callbacks own copies of the record or its id and hold the
// sidebar weakly, so an open menu depends on neither the row it came from nor the sidebar staying
// alive.
std::vector<MenuEntry> Sidebar::build_conversation_menu(const records::ConversationSummary& conversation, bool muted,
                                                        ui::WeakView<Sidebar> weak) {
  std::vector<MenuEntry> entries;
  entries.push_back(
      MenuEntry::item("Open").with_icon(MenuIcon::named("open")).on_select(Sidebar::open_record_space(weak, conversation)));
  // Without an open terminal there is no restart entry at all; with one, `ended` changes only the
  // label, and both wordings run the same confirmed restart.
  if (conversation.terminal_open)
    entries.push_back(MenuEntry::item(conversation.ended ? "Resume agent" : "Restart agent")
                          .with_icon(MenuIcon::named("restart"))
                          .on_select([weak, conversation](ui::Window& w, ui::App& app) {
                            (void)weak.update_in(app, w, [&](Sidebar& s, ui::Context<Sidebar>& cx) {
                              s.restart_conversation_with_confirm(conversation, w, cx);
                            });
                          }));
  entries.push_back(MenuEntry::separator());
  // The notices and sounds read the app-wide set; the root view keeps the session and this
  // sidebar's copy in step with it.
  entries.push_back(MenuEntry::item(muted ? "Unmute notifications" : "Mute notifications")
                        .with_icon(MenuIcon::named("volume-off"))
                        .on_select([id = conversation.id, muted](ui::Window&, ui::App& app) {
                          // The new state is fixed when the menu is built, not toggled on click.
                          // An entry reading "Mute notifications" thus always mutes, even if the
                          // agent was muted elsewhere while the menu stood open.
                          notifications::Notifications::set_agent_muted(app, id, !muted);
                        }));
  entries.push_back(MenuEntry::item("Copy resume command").with_icon(MenuIcon::named("terminal")).on_select(
      [weak, conversation](ui::Window& w, ui::App& app) {
        (void)weak.update_in(app, w, [&](Sidebar& s, ui::Context<Sidebar>& cx) { s.copy_resume_command(conversation, w, cx); });
      }));
  entries.push_back(views::ui::make_copy_entry("Copy conversation ID", conversation.id));
  entries.push_back(MenuEntry::item("Archive")
                        .with_icon(MenuIcon::named("archive"))
                        .as_danger()
                        .on_select([weak, id = conversation.id](ui::Window& w, ui::App& app) {
                          (void)weak.update_in(app, w, [&](Sidebar& s, ui::Context<Sidebar>& cx) {
                            s.archive_conversation(id, w, cx);
                          });
                        }));
  return entries;
}

// For callers that already know the tab and pane. An empty `at` still gives the conversation's own
// entries, whereas a sidebar that is gone gives an empty menu.
std::vector<MenuEntry> Sidebar::build_conversation_menu(
    const records::ConversationSummary& conversation,
    const std::optional<std::pair<records::TabSummary, records::PaneSummary>>& at, ui::WeakView<Sidebar> weak,
    ui::App& app) {
  auto view = weak.upgrade();
  if (!view) return {};
  // The reference is good only while `view` holds the sidebar, so `view` has to stay in scope
  // until the menu is built.
  const Sidebar& s = view->read(app);
  // `weak` is copied into both calls: arguments are evaluated in no fixed order, so moving it into
  // the outer call could leave the inner one with an emptied handle.
  return add_tab_pane_menu_entries(build_conversation_menu(conversation, s.muted_agents().contains(conversation.id), weak),
                                   s, at, weak);
}

// For callers with only the conversation: it searches the listed spaces for the tab and pane, then
// hands over to the overload above.
std::vector<MenuEntry> Sidebar::build_conversation_menu(const records::ConversationSummary& conversation,
                                                        ui::WeakView<Sidebar> weak, ui::App& app) {
  auto view = weak.upgrade();
  if (!view) return {};
  return build_conversation_menu(conversation, pane_of(view->read(app), conversation), std::move(weak), app);
}

std::vector<MenuEntry> Sidebar::add_tab_pane_menu_entries(
    std::vector<MenuEntry> menu, const Sidebar& sidebar,
    const std::optional<std::pair<records::TabSummary, records::PaneSummary>>& at, ui::WeakView<Sidebar> weak) {
  if (!at) return menu;
  const auto& [tab, pane] = *at;
  // A tab whose space can't be found still gets its entries, with an empty space name.
  const auto space = sidebar.find_space(tab.space_id);
  return build_tab_section_menu(tab, pane, space ? space->name : std::string(), std::move(menu), std::move(weak));
}

// Sends the restart without asking. The id is moved into the call's closure, so the request
// doesn't rely on the caller's record.
void Sidebar::restart_conversation(std::string conversation_id, ui::Window& window, ui::Context<Sidebar>& cx) {
  spawn_host_call([id = std::move(conversation_id)](const api::client::Client& api) { return sidebar::send_restart_agent(api, id); },
                  window, cx);
}

void Sidebar::restart_conversation_with_confirm(const records::ConversationSummary& conversation, ui::Window& window,
                                                ui::Context<Sidebar>& cx) {
  // Takes the sidebar as a parameter instead of capturing `this`, so the same closure serves both
  // the immediate restart and the one run later from the dialog, where the sidebar is reached
  // through its weak view.
  auto restart = [id = conversation.id](Sidebar& s, ui::Window& w, ui::Context<Sidebar>& scx) {
    s.restart_conversation(id, w, scx);
  };
  // The activity in the record passed in decides whether to ask. With no warning the restart runs
  // at once; otherwise it runs only from the dialog's callback, and this method returns before the
  // answer is known.
  auto asked = workbench::restart_warning(conversation.activity);
  if (!asked) return restart(*this, window, cx);
  dialogs::open_confirm(::ConfirmRequest::with_detail(asked->title, std::move(asked->message), asked->confirm_label),
                   [weak = cx.weak_view(), restart](ui::Window& w, ui::App& app) {
                     (void)weak.update_in(app, w, [&](Sidebar& s, ui::Context<Sidebar>& scx) { restart(s, w, scx); });
                   },
                   window);
}

}  // namespace views::sidebar
