// The window's commands: a registry id (from its key binding) becomes an `AppCommand`, and every
// command, whether from a key or picked in the palette, runs here.
#include <map>

#include "state/page_prefs.hpp"
#include "views/root/vasdel_app.hpp"
#include "views/workbench/workbench.hpp"

namespace views {

namespace {

// What the studio has no room for: the graph, and making spaces, groups and free terminals.
bool hidden_in_studio(std::string_view id) {
  return id == "nav.graph" || id == "space.new" || id == "group.new" || id == "terminal.new" ||
         id == "space.from-folder";
}

}  // namespace

std::optional<AppCommand> VasdelApp::command_for_id(std::string_view id) {
  using K = AppCommand::Kind;
  static const std::map<std::string_view, std::pair<K, ZoomStep>> table = {
      {"conversation.new", {K::NewConversation, ZoomStep::In}},
      {"nav.home", {K::GoHome, ZoomStep::In}},
      {"nav.graph", {K::OpenGraph, ZoomStep::In}},
      {"space.new", {K::NewSpace, ZoomStep::In}},
      {"space.from-folder", {K::NewSpaceFromFolder, ZoomStep::In}},
      {"terminal.new", {K::NewTerminal, ZoomStep::In}},
      {"group.new", {K::NewGroup, ZoomStep::In}},
      {"document.new", {K::NewDocument, ZoomStep::In}},
      {"issue.new", {K::NewIssue, ZoomStep::In}},
      {"nav.issues", {K::GoToIssues, ZoomStep::In}},
      {"settings.open", {K::OpenSettings, ZoomStep::In}},
      {"help.shortcuts", {K::ShowShortcuts, ZoomStep::In}},
      {"view.zoom-in", {K::Zoom, ZoomStep::In}},
      {"view.zoom-out", {K::Zoom, ZoomStep::Out}},
      {"view.zoom-reset", {K::Zoom, ZoomStep::Reset}},
      {"tab.reopen-closed", {K::ReopenClosedTab, ZoomStep::In}},
      {"app-tab.close", {K::CloseAppTab, ZoomStep::In}},
      {"app-tab.next", {K::NextAppTab, ZoomStep::In}},
      {"app-tab.previous", {K::PreviousAppTab, ZoomStep::In}},
      {"app-tab.new", {K::NewAppTab, ZoomStep::In}},
  };
  auto it = table.find(id);
  if (it == table.end()) return std::nullopt;
  AppCommand c;
  c.kind = it->second.first;
  c.zoom = it->second.second;
  c.registry_id = std::string(id);
  return c;
}

void VasdelApp::run_command_id(std::string_view id, ui::Window& window, ui::Context<VasdelApp>& cx) {
  if (id == "app.palette") return toggle_palette(PaletteMode::Search, window, cx);
  // While the palette is open its keys are its own; while the onboarding shows only the palette
  // opens.
  if (palette_ || onboarding_) return;
  auto command = command_for_id(id);
  if (!command) return;
  if (state::page_prefs::app_mode() == records::AppMode::Studio && hidden_in_studio(id)) return;
  run_command(std::move(*command), window, cx);
}

void VasdelApp::run_command(AppCommand command, ui::Window& window, ui::Context<VasdelApp>& cx) {
  using K = AppCommand::Kind;
  auto with_sidebar = [&](auto f) { sidebar_.update(cx.app(), [&](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>& scx) { f(s, scx); }); };
  const bool studio = state::page_prefs::app_mode() == records::AppMode::Studio;
  switch (command.kind) {
    case K::NewConversation:
      if (studio) return with_sidebar([&](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>& scx) { s.start_new_tab_by_mode(window, scx); });
      return start_agent_in_space(command.space_id, window, cx);
    case K::GoHome: return open_page_location(page_location::Home{}, window, cx);
    case K::OpenGraph: return open_page_location(page_location::Graph{}, window, cx);
    case K::NewSpace:
      return with_sidebar([&](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>& scx) { s.start_draft_space(std::nullopt, std::nullopt, window, scx); });
    case K::NewSpaceFromFolder:
      return with_sidebar([&](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>& scx) { s.prompt_new_space(std::nullopt, s.current_workspace(), window, scx); });
    case K::NewTerminal:
      return with_sidebar([&](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>& scx) { s.create_free_terminal(window, scx); });
    case K::NewGroup:
      return with_sidebar([&](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>& scx) { s.prompt_new_group(s.current_workspace(), window, scx); });
    case K::OpenConversation:
      // Only a space the sidebar lists: a conversation of another workspace is left alone.
      if (!command.conversation) return;
      if (auto space = find_space_in_sidebar(command.conversation->space_id, cx.app())) {
        const std::string id = command.conversation->id;
        return with_sidebar([&](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>& scx) {
          s.click_space_row(*space, std::nullopt, std::nullopt, id, scx);
        });
      }
      return;
    case K::OpenDocument: return open_page_location(page_location::Document{command.id}, window, cx);
    case K::NewDocument:
      return with_sidebar([&](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>& scx) {
        if (auto ws = s.current_workspace()) {
          hold_keys_for_new_document(cx);
          s.create_document_or_folder(*ws, std::nullopt, false, window, scx);
        }
      });
    case K::NewIssue: return open_new_issue_form(std::nullopt, kNoIssuePreset, std::nullopt, window, cx);
    case K::GoToIssues: return open_page_location(page_location::Issues{"active"}, window, cx);
    case K::OpenIssue: return open_page_location(page_location::Issue{command.id}, window, cx);
    case K::OpenSettings:
      return open_page_location(page_location::AppSettings{AppSettingsSection::general}, window, cx);
    case K::ShowShortcuts:
      return open_page_location(page_location::AppSettings{AppSettingsSection::shortcuts}, window, cx);
    case K::Zoom: return zoom(command.zoom, window, cx);
    case K::ReopenClosedTab: return reopen_closed(window, cx);
    // The last app tab stays, and the command leaves the workbench's tabs alone: closing one of
    // those is the close-tab action's.
    case K::CloseAppTab:
      if (session_.app_tabs.tabs.size() >= 2) close_current_tab(window, cx);
      return;
    case K::NextAppTab:
    case K::PreviousAppTab:
      return step_app_tab(command.kind == K::NextAppTab ? 1 : -1, window, cx);
    case K::NewAppTab: return open_palette(PaletteMode::NewTab, window, cx);
    case K::OpenInNewTab:
      if (!command.page) return;
      open_in_new_tab(std::move(*command.page), std::nullopt, true, cx);
      return show_current_app_tab(window, cx);
  }
}

void VasdelApp::reopen_closed(ui::Window& window, ui::Context<VasdelApp>& cx) {
  // The latest close decides what comes back: an app tab (0) or a closed entry (1).
  std::optional<std::uint8_t> last;
  if (!close_order_.empty()) {
    last = close_order_.back();
    close_order_.pop_back();
  }
  if (last == 1 || (!last && !closed_entries_.empty())) {
    (void)reopen_last_closed_entry(window, cx);
    return;
  }
  if (session_.app_tabs.reopen_last_closed()) {
    save_session();
    show_current_app_tab(window, cx);
    cx.notify();
    return;
  }
  (void)reopen_last_closed_entry(window, cx);
}

}  // namespace views
