// The workbench's menus: the pane menu and the tab menu on a right click, and the new-tab menu of
// the "+" button. Each entry keeps copies of the records it was built from and a weak handle of
// the workbench, so a choice made later acts on them as they were and does nothing once the
// workbench is gone.

#include <array>
#include <algorithm>

#include "records/running.hpp"
#include "theme/theme.hpp"
#include "ui/kit/root.hpp"
#include "views/menu/popup.hpp"
#include "views/workbench/workbench.hpp"
#include "views/menu/copy_entry.hpp"
#include "views/menu/document_entries.hpp"
#include "views/menu/tab_menu.hpp"

namespace views::ui {
namespace {
// Closes the menu a workbench's slot holds, if any, and leaves the slot empty.
void close_menu_slot_twin(std::optional<menu::OpenMenu>& slot) {
  close_menu_slot(slot);
  slot.reset();
}
}  // namespace
}  // namespace views::ui

namespace views::workbench {

using records::PaneSummary;
using records::TabSummary;
using views::menu::MenuEntry;
using views::menu::MenuIcon;

namespace {

std::function<void(ui::Window&, ui::App&)> on_workbench(ui::WeakView<Workbench> weak, WorkbenchAction action) {
  return [weak = std::move(weak), action = std::move(action)](ui::Window& w, ui::App& app) {
    (void)weak.update_in(app, w, [&](Workbench& wb, WorkbenchContext& cx) { action(wb, w, cx); });
  };
}

// A menu of the tab body opens a little below its control's bottom-left corner, the gap zoomed
// like the menu itself.
ui::Point below_control(const ui::Bounds& control, ui::App& app) {
  return {control.left(), control.bottom() + 4 * theme::ui_zoom_factor(app)};
}

MenuEntry entry(std::string label, std::string icon, ui::WeakView<Workbench> weak, WorkbenchAction action) {
  return MenuEntry::item(std::move(label))
      .with_icon(MenuIcon::named(std::move(icon)))
      .on_select(on_workbench(std::move(weak), std::move(action)));
}

MenuEntry split_entry(std::string label, std::string icon, const TabSummary& tab, const PaneSummary& pane,
                      records::SplitDirection direction, PaneLaunch launch, const ui::WeakView<Workbench>& weak) {
  return entry(std::move(label), std::move(icon), weak,
               [tab, pane, direction, launch](Workbench& wb, ui::Window& w, WorkbenchContext& cx) {
                 wb.split_pane(tab, pane, direction, launch, w, cx);
               });
}

}  // namespace

// The new-tab menu's entries, in the order it lists them.
struct OpenTabMenuEntry {
  std::string_view label;
  std::string_view icon;
  PaneLaunch launch;
};
constexpr std::array<OpenTabMenuEntry, 3> kOpenTabMenuEntries{{
    {"New terminal", "terminal", PaneLaunch::Shell},
    {"New agent", "plus", PaneLaunch::Agent},
    {"New chat", "comment", PaneLaunch::ChatAgent},
}};

std::vector<MenuEntry> Workbench::pane_menu_entries(const TabSummary& tab, const PaneSummary& pane,
                                                    const ui::WeakView<Workbench>& weak) const {
  using records::SplitDirection;
  std::vector<MenuEntry> entries;
  if (!tab.preview) {
    entries.push_back(split_entry("Split right", "split-right", tab, pane, SplitDirection::Right, PaneLaunch::Shell, weak));
    entries.push_back(split_entry("Split down", "split-down", tab, pane, SplitDirection::Down, PaneLaunch::Shell, weak));
    entries.push_back(
        split_entry("New agent on the right", "plus", tab, pane, SplitDirection::Right, PaneLaunch::Agent, weak));
    if (default_tool_chat_)
      entries.push_back(split_entry("New chat on the right", "comment", tab, pane, SplitDirection::Right,
                                    PaneLaunch::ChatAgent, weak));
    entries.push_back(MenuEntry::separator());
  }
  if (pane.conversation_id) {
    const bool chat = pane.mode == records::ConversationMode::Chat;
    entries.push_back(entry(chat ? "Open as terminal" : "Open as chat", chat ? "terminal" : "comment", weak,
                            [conversation = *pane.conversation_id,
                             to = chat ? records::ConversationMode::Terminal : records::ConversationMode::Chat](
                                Workbench& wb, ui::Window& w, WorkbenchContext& cx) {
                              wb.set_conversation_mode_with_confirm(conversation, to, w, cx);
                            }));
  }
  entries.push_back(entry("Rename\u2026", "pencil", weak, [tab, pane](Workbench& wb, ui::Window& w, WorkbenchContext& cx) {
    wb.prompt_rename_pane(tab, pane, w, cx);
  }));
  entries.push_back(views::ui::make_copy_entry("Copy ID", pane.id, "Copied"));
  if (!pane.conversation_id && !pane.file)
    entries.push_back(entry("Make this folder a space", "space", weak,
                            [tab_id = tab.id, pane_id = pane.id](Workbench& wb, ui::Window& w, WorkbenchContext& cx) {
                              wb.make_pane_folder_space(tab_id, pane_id, w, cx);
                            }));
  entries.push_back(MenuEntry::separator());
  entries.push_back(entry("Close pane", "close", weak, [tab, pane](Workbench& wb, ui::Window& w, WorkbenchContext& cx) {
    wb.close_pane_with_confirm(tab, pane, w, cx);
  }));
  return entries;
}

std::function<void(std::uint8_t, ui::Window&, ui::App&)> split_from_tab_menu(ui::WeakView<Workbench> weak,
                                                                            TabSummary tab, PaneSummary pane) {
  return [weak = std::move(weak), tab = std::move(tab), pane = std::move(pane)](
             std::uint8_t direction, ui::Window& w, ui::App& app) {
    const auto d = direction == menu::kSplitDown ? records::SplitDirection::Down : records::SplitDirection::Right;
    (void)weak.update_in(app, w, [&](Workbench& wb, WorkbenchContext& cx) {
      wb.split_pane(tab, pane, d, PaneLaunch::Shell, w, cx);
    });
  };
}

std::vector<MenuEntry> Workbench::tab_menu_entries(const TabSummary& tab, const ui::WeakView<Workbench>& weak) const {
  using records::SplitDirection;
  std::optional<PaneSummary> split_target;
  if (active_tab_ == tab.id && active_pane_)
    if (const auto* p = find_pane(tab, *active_pane_)) split_target = *p;
  if (!split_target && !tab.panes.empty()) split_target = tab.panes.front();
  // The short wording: the strip names the tab already.
  menu::TabMenuHandlers handlers;
  handlers.keep_open = menu::tab_menu_action(
      on_workbench(weak, [tab](Workbench& wb, ui::Window& w, WorkbenchContext& cx) { wb.on_pin_click(tab, w, cx); }));
  handlers.rename = menu::tab_menu_action(
      on_workbench(weak, [tab](Workbench& wb, ui::Window& w, WorkbenchContext& cx) { wb.prompt_rename_tab(wb.api_, tab, w, cx); }));
  handlers.close = menu::tab_menu_action(on_workbench(
      weak, [tab](Workbench& wb, ui::Window& w, WorkbenchContext& cx) { wb.close_tab_with_confirm(tab, w, cx); }));
  if (split_target) handlers.split = menu::tab_split_action(split_from_tab_menu(weak, tab, *split_target));
  return menu::build_tab_context_menu(tab, false, handlers);
}

void Workbench::clear_open_menu(Workbench& wb) {
  wb.open_menu_.reset();
  wb.pane_focus_after_menu_ = true;
}

void Workbench::pane_focus_after_menu(ui::Window& window, WorkbenchContext& cx) {
  // Later: a menu closed to make room for another is followed by that one in the slot, and an
  // entry that opened a dialog (a name prompt, a confirmation) has given it the keyboard, which
  // the pane must not take back while the dialog is up.
  cx.app().defer([weak = cx.weak_view(), wh = window.handle()](ui::App& a) {
    bool dialog_up = false;
    (void)a.update_window(wh, [&](ui::Window& w, ui::App&) {
      if (auto root = ui::kit::root_of(w)) dialog_up = root->read(a).dialog_count() > 0;
    });
    if (dialog_up) return;
    (void)weak.update(a, [](Workbench& wb, WorkbenchContext& c) {
      if (!wb.open_menu_.has_value()) wb.request_pane_focus(c);
    });
  });
}

void Workbench::show_menu(views::menu::OpenMenu opened, WorkbenchContext& cx) {
  views::ui::close_menu_slot_twin(open_menu_);
  open_menu_ = std::move(opened);
  cx.notify();
}

void Workbench::close_open_menu(WorkbenchContext& cx) {
  views::ui::close_menu_slot_twin(open_menu_);
  request_pane_focus(cx);
}

void Workbench::open_context_menu_at(ui::Point at, std::vector<MenuEntry> entries, ui::Window& window, WorkbenchContext& cx) {
  if (views::menu::consume_recent_dismissal(cx.app(), at)) return;
  show_menu(views::menu::open_popup_menu(at, 300 * theme::ui_zoom_factor(cx.app()), std::move(entries),
                                         window, cx, &Workbench::clear_open_menu),
            cx);
}

void Workbench::open_pane_menu(const std::string& tab_id, const std::string& pane_id, ui::Point at, ui::Window& window,
                               WorkbenchContext& cx) {
  const TabSummary* tab = find_tab(tabs_, tab_id);
  const PaneSummary* pane = tab ? find_pane(*tab, pane_id) : nullptr;
  if (!pane) return;
  auto entries = pane_menu_entries(*tab, *pane, cx.weak_view());
  open_context_menu_at(at, std::move(entries), window, cx);
}

void Workbench::toggle_new_tab_menu(ui::Window& window, WorkbenchContext& cx) {
  if (open_menu_.has_value()) {
    close_open_menu(cx);
    return;
  }
  // Under the tab strip's left end, not under the button: the menu reads as the strip's own.
  const ui::Point at = below_control(*tab_strip_origin_, cx.app());
  if (views::menu::consume_recent_dismissal(cx.app(), at)) {
    cx.notify();
    return;
  }
  auto weak = cx.weak_view();
  std::vector<MenuEntry> entries;
  for (const OpenTabMenuEntry& e : kOpenTabMenuEntries) {
    // A chat is offered only when some agent the host has can hold one.
    if (e.launch == PaneLaunch::ChatAgent && !any_chat_) continue;
    entries.push_back(entry(std::string(e.label), std::string(e.icon), weak,
                            [launch = e.launch](Workbench& wb, ui::Window& w, WorkbenchContext& c) {
                              wb.start_agent_maybe_asking(launch, w, c);
                            }));
  }
  show_menu(views::menu::open_popup_menu(at, std::nullopt, std::move(entries), window, cx,
                                         &Workbench::clear_open_menu),
            cx);
}

}  // namespace views::workbench

namespace views::workbench {

namespace {

// One agent tool offered for a new tab; the host's default tool is listed first.
struct AgentStartChoice {
  std::string tool;
  std::string name;
  bool is_default = false;
};

std::vector<AgentStartChoice> agent_choices(const records::AgentOptionsCatalog& catalog, PaneLaunch launch) {
  std::vector<AgentStartChoice> defaults;
  std::vector<AgentStartChoice> others;
  for (const auto& provider : catalog.providers) {
    // A chat runs only on a tool that offers chat.
    if (!provider.available || (launch == PaneLaunch::ChatAgent && !provider.chat)) continue;
    const bool is_default = provider.tool == catalog.default_tool;
    (is_default ? defaults : others).push_back({provider.tool, provider.name, is_default});
  }
  defaults.insert(defaults.end(), others.begin(), others.end());
  return defaults;
}

}  // namespace

void Workbench::offer_agent_choice(PaneLaunch launch, bool ask, const records::AgentOptionsCatalog& catalog,
                                   ui::Window& window, WorkbenchContext& cx) {
  const auto choices = agent_choices(catalog, launch);
  if (launch == PaneLaunch::ChatAgent) {
    // With a default that chats (or nothing that does) the host picks the tool itself.
    const bool host_picks = choices.empty() || choices.front().is_default;
    spawn_create_tab(launch, host_picks ? std::nullopt : std::optional(choices.front().tool), window, cx);
    return;
  }
  if (!ask || choices.size() < 2) {
    spawn_create_tab(launch, std::nullopt, window, cx);
    return;
  }
  auto weak = cx.weak_view();
  std::vector<MenuEntry> entries;
  entries.push_back(MenuEntry::heading_item("Start an agent with"));
  for (const auto& choice : choices) {
    auto item = MenuEntry::item(choice.name).with_icon(MenuIcon::tool_logo(choice.tool));
    if (choice.is_default) item = std::move(item).with_detail("Default");
    const auto tool = choice.is_default ? std::nullopt : std::optional(choice.tool);
    entries.push_back(std::move(item).on_select(
        on_workbench(weak, [launch, tool](Workbench& wb, ui::Window& w, WorkbenchContext& c) {
          wb.spawn_create_tab(launch, tool, w, c);
        })));
  }
  const ui::Point at = below_control(*plus_anchor_, cx.app());
  show_menu(views::menu::open_popup_menu(at, 240.0f * theme::ui_zoom_factor(cx.app()), std::move(entries),
                                         window, cx, &Workbench::clear_open_menu),
            cx);
}

}  // namespace views::workbench

namespace views::workbench {

std::vector<menu::MenuEntry> Workbench::make_document_entries(
    const std::vector<std::pair<std::string, std::string>>& documents, const ui::WeakView<Workbench>& weak) {
  std::vector<MenuEntry> entries;
  entries.reserve(documents.size());
  for (const auto& [id, title] : documents)
    entries.push_back(MenuEntry::item(title).with_icon(MenuIcon::named("document")).on_select(
        [id = id, weak](ui::Window& w, ui::App& app) {
          (void)weak.update_in(app, w, [&](Workbench&, WorkbenchContext& c) {
            c.emit(WorkbenchEvent{workbench_event::OpenDocument{id}});
          });
        }));
  return entries;
}

void Workbench::toggle_linked_docs_menu(ui::Window& window, WorkbenchContext& cx) {
  const ui::Point at = below_control(*linked_docs_anchor_, cx.app());
  // A click on the chip that has just closed its menu leaves it closed.
  if (views::menu::consume_recent_dismissal(cx.app(), at)) return;
  auto entries = make_document_entries(linked_docs_, cx.weak_view());
  show_menu(views::menu::open_popup_menu(at, std::nullopt, std::move(entries), window, cx,
                                         &Workbench::clear_open_menu),
            cx);
}

void Workbench::open_crumb(const Crumb& crumb, WorkbenchContext& cx) {
  switch (crumb.kind) {
    case Crumb::Kind::Ancestor: cx.emit(WorkbenchEvent{workbench_event::OpenSpace{crumb.id}}); return;
    case Crumb::Kind::Space: set_canvas_mode(true, cx); return;
    case Crumb::Kind::Tab: open_tab(crumb.id, std::nullopt, cx); return;
    case Crumb::Kind::Pane:
      set_canvas_mode(false, cx);
      active_tab_ = crumb.id;
      active_pane_ = crumb.pane_id;
      cx.notify();
      return;
  }
}

}  // namespace views::workbench
