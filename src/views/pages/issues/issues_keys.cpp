/*
 * Adds the four list actions to the registry and gives them their keys.
 */
#include "views/pages/issues/issues_keys.hpp"

namespace views::pages::issues {

void register_actions(ui::ActionRegistry& r) {
  r.add<NextIssue>();
  r.add<PreviousIssue>();
  r.add<OpenIssue>();
  r.add<FocusSearch>();
}

void bind_issue_list_keys(ui::App& app) {
  // The context shuts out inputs, dialogs and popup menus, so a j or / typed there does not move
  // the list.
  add_fixed_bindings(app, "IssueList && !Input && !Dialog && !PopupMenu",
                     {{"j", act<NextIssue>()},
                      {"down", act<NextIssue>()},
                      {"k", act<PreviousIssue>()},
                      {"up", act<PreviousIssue>()},
                      {"enter", act<OpenIssue>()},
                      {"/", act<FocusSearch>()}});
}

}  // namespace views::pages::issues
