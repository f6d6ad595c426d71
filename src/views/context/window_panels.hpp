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

// The two context panels of a main window, which the root view builds and holds: the context
// panel (library and codebase) drawn in the window's right-hand column, and its mirror, which the
// workbench's agent details column shows and the window never draws. Both are pointed at the
// focused pane on every frame; the mirror's events are the context panel's own.
namespace views::context {

struct LayoutHooks {
  // Every event of the panels: the files they ask to open, the pages a clicked library item names
  // (an issue, a document, a pull request, a space), and the context panel's view and scope
  // chosen (the mirror's stay its own).
  std::function<void(const ContextPanelEvent&, ui::App&)> event = {};
};

// The context panel, with the remembered view and library scope of `layout`.
ui::View<ContextPanel> new_context_panel(ui::App& app, const records::ClientLayout& layout, LayoutHooks hooks);

// The mirror of `context_panel`: closed, on the library view and the agent's own scope, whatever
// the layout says; what it asks is told as the context panel's own event.
ui::View<ContextPanel> new_mirror_context_panel(ui::App& app, const ui::View<ContextPanel>& context_panel);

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
  WorkbenchSubject subject;
};

// Hands both panels the workbench's focused agent context (none without a workbench or a focused
// pane), with the space's picture from `space_picture`; a panel whose subject is unchanged is left
// alone.
void sync_panels(const ui::View<ContextPanel>& context_panel, const ui::View<ContextPanel>& mirror_context_panel,
                 std::optional<FocusedAgentContext> subject, ui::App& app, const SpacePictureLookup& space_picture = {});

// Tells each panel whether it is shown (the context panel in the window's column, the mirror in
// the workbench's details column); a hidden panel fetches nothing.
void set_panels_open(const ui::View<ContextPanel>& context_panel, const ui::View<ContextPanel>& mirror_context_panel,
                     bool context_open, bool mirror_open, ui::App& app);

// The column right of the page: the context panel, which shows the library and codebase views,
// or the page's own details (a document's, an issue's) in their place. The agent's details are
// the workbench's own column.
ui::AnyElement render_panels_column(const ui::View<ContextPanel>& context_panel, float width_px, ui::AnyElement resize_handle,
                                    ui::Window& window, ui::App& app);

// The subject of the workbench's focused pane: the pane the workbench holds as its subject, else
// the active pane of the active tab.
std::optional<FocusedAgentContext> workbench_subject(const WorkbenchFocus& workbench,
                                                const std::vector<records::ConversationSummary>& conversations);

}  // namespace views::context
