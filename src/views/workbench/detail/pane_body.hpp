#pragma once

// The body of one pane, under its header: the terminal or chat of its agent, its shell, or its
// file. The pane grid calls this once per pane on every frame; what it returns fills the pane's
// content box (grow 1, minimum size 0), so a view kept across frames (by `content_key`) should be
// returned as a child view rather than built anew.

#include <functional>
#include <string>

#include "records/answers.hpp"
#include "records/tabs.hpp"
#include "ui/ui.hpp"
#include "views/file_view/file_view.hpp"

namespace views::workbench {

struct PaneBodyRequest {
  const records::TabSummary& tab;
  const records::PaneSummary& pane;
  // "shell:<pane>", "agent:<conversation>" or "chat:<conversation>"; empty for a file pane.
  std::string content_key;
  // The pane has the focus, and the keyboard focus is to move into it on this frame.
  bool active = false;
  bool take_focus = false;
  // Where a file path that the host confirms in the pane's terminal opens.
  std::function<void(const records::TerminalPathHit& hit, bool edit, ui::Window&, ui::App&)> open_path;
  // A file pane's view, kept by the workbench.
  std::optional<ui::View<views::file_view::FileView>> file_view;
};

ui::AnyElement build_pane_body(const PaneBodyRequest& request, ui::Window& window, ui::App& app);

}  // namespace views::workbench
