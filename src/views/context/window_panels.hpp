#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "records/conversations.hpp"
#include "records/layout_keys.hpp"
#include "records/spaces.hpp"
#include "records/tabs.hpp"
#include "ui/ui.hpp"
#include "views/context/detail/panel.hpp"
#include "views/page_location.hpp"

// The two context panels of a main window, kept per window for as long as the app runs: the
// context-mode panel (library and codebase) and the details-mode panel (the focused agent). The
// window's layout builds them once, hands them the focused pane on every frame and shows them in
// its right-hand column.
namespace views::context {

struct WindowPanels {
  ui::View<ContextPanel> context;
  ui::View<ContextPanel> details;
};

struct LayoutHooks {
  // Every event of the panels: the files they ask to open, the pages a clicked library item names
  // (an issue, a document, a pull request, a space), and the context panel's view and scope
  // chosen (the details panel's stay its own).
  std::function<void(const ContextPanelEvent&, ui::App&)> event = {};
};

// The window's panels, built on first use with the remembered view and library scope of `layout`.
WindowPanels& panels_for(ui::Window& window, ui::App& app, const records::ClientLayout& layout, LayoutHooks hooks);

// The window's panels when they were built already, else none.
WindowPanels* existing_panels(ui::WindowHandle window, ui::App& app);

// The uploaded picture of a space that the root view's sidebar has fetched, or none.
using SpacePictureLookup = std::function<std::shared_ptr<const ui::RenderImage>(const std::string& space_id)>;

// What the workbench shows and has in focus, as the panels take their subject from it: its space
// and tabs (the workbench's own, read while the root view hands them over), the active tab and
// pane, and the pane it holds as the panels' subject.
struct WorkbenchFocus {
  const records::SpaceSummary* space = nullptr;
  const std::vector<records::TabSummary>* tabs = nullptr;
  std::optional<std::string> active_tab;
  std::optional<std::string> active_pane;
  std::optional<std::string> subject_pane;
  const records::PullRequestsByConversation* pull_requests = nullptr;
};

// Hands both panels the workbench's focused agent context (none without a workbench or a focused
// pane), with the space's picture from `space_picture`; a panel whose subject is unchanged is left
// alone.
void sync_panels(WindowPanels& panels, std::optional<FocusedAgentContext> subject, ui::App& app,
                 const SpacePictureLookup& space_picture = {});

// Tells each panel whether the window shows it (the context panel in the window's column, the
// details panel in the workbench's); a hidden panel fetches nothing.
void set_panels_open(WindowPanels& panels, bool context_open, bool details_open, ui::App& app);

// The column right of the page: the library and codebase views, or the page's own details (a
// document's) in their place. The agent's details are the workbench's own column.
ui::AnyElement render_panels_column(const WindowPanels& panels, float width_px, ui::AnyElement resize_handle,
                                    ui::Window& window, ui::App& app,
                                    std::optional<ui::AnyView> page_details = std::nullopt);

// The subject of the workbench's focused pane: the pane the workbench holds as its subject, else
// the active pane of the active tab.
std::optional<FocusedAgentContext> workbench_subject(const WorkbenchFocus& workbench,
                                                const std::vector<records::ConversationSummary>& conversations);

}  // namespace views::context
