#pragma once

#include <memory>
#include <string>

#include "records/issues.hpp"
#include "ui/kit/root.hpp"
#include "ui/ui.hpp"

// The question the agents board asks when an agent's work is over while its issue is still open:
// was the work merged? "Cancel" leaves the issue as it is; the two others close it as canceled or
// as done, both final.
namespace views::pages::agents_kanban {

class AgentsKanban;

struct IssueCloseRequest {
  records::IssueEntry issue;
  std::string title;
  std::string description;
  // The board that asked: a closing button moves the issue through it, and once the board is gone
  // the choice is dropped.
  ui::WeakView<AgentsKanban> board;
};

// Lays the dialog out each time the dialog layer draws it: 520 pixels wide (zoomed), the title,
// the description and the note that the two final statuses are final, then "Cancel", "Close
// without merging" and "Merged, mark done".
void build_issue_close_dialog(const std::shared_ptr<const IssueCloseRequest>& request, ui::kit::Dialog& dialog,
                              ui::Window& window, ui::App& app);

// Opens the dialog over the window (which carries the kit's root container). The dialog closes
// before the move is asked for, so a failing move never leaves it open.
void open_issue_close_dialog(IssueCloseRequest request, ui::Window& window);

}  // namespace views::pages::agents_kanban
