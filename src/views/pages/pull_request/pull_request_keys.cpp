/*
 * Registers the pull request page's actions and ties each one to a single fixed key, so an action
 * added here needs a line in both functions.
 */
#include "views/pages/pull_request/pull_request_keys.hpp"

namespace views::pages::pull_request {

void register_actions(ui::ActionRegistry& r) {
  r.add<NextFile>();
  r.add<PreviousFile>();
  r.add<NextThread>();
  r.add<PreviousThread>();
  r.add<ToggleViewed>();
  r.add<LeaveChecks>();
}

void bind_page_keys(ui::App& app) {
  // The keys are bare letters: without `!Input`, typing "n" in a text field could jump threads.
  add_fixed_bindings(app, "PullRequestPage && !Input && !Dialog && !PopupMenu",
                     {{"j", act<NextFile>()},
                      {"k", act<PreviousFile>()},
                      {"n", act<NextThread>()},
                      {"p", act<PreviousThread>()},
                      {"v", act<ToggleViewed>()},
                      {"escape", act<LeaveChecks>()}});
}

}  // namespace views::pages::pull_request
