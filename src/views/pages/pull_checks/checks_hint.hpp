#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/pulls.hpp"
#include "ui/kit/tooltip.hpp"
#include "ui/ui.hpp"

// A pull request's checks at a glance: the header's indicator (one icon and count per kind of
// result) and, when the pointer rests on it, the list of checks worst first.
namespace views::pages::pull_checks {

// The list shown on hover: the checks by state (failed, cancelled, running, queued, passed,
// skipped; the host's order among equals), at most 24 lines and then "and N more".
class ChecksHint {
 public:
  static constexpr std::string_view kTypeName = "vasdel_desktop::views::pages::pull_checks::ChecksHint";
  static constexpr std::size_t kShown = 24;

  explicit ChecksHint(std::vector<records::PullRequestCheck> checks) : checks_(std::move(checks)) {}
  ui::AnyElement render(ui::Window& window, ui::Context<ChecksHint>& cx);
  // A hint holding its own copy of `checks`: the indicator's tooltip, made when the pointer rests
  // on it.
  static ui::AnyView build_tooltip(const std::vector<records::PullRequestCheck>& checks, ui::App& app);

 private:
  std::vector<records::PullRequestCheck> checks_;
};

// The checks in the order the hint lists them (a stable sort by state, worst first).
std::vector<records::PullRequestCheck> order_checks(std::vector<records::PullRequestCheck> checks);
// "CI / build" for a check with a workflow, else its name.
std::string check_label(const records::PullRequestCheck& check);
// The state's word in the hint ("failed", "cancelled", "running", "queued", "passed", "skipped").
std::string_view check_state_word(records::CheckState state);

}  // namespace views::pages::pull_checks

namespace views::pages::pull_request {

// "pr-checks-indicator": failed, running, passed and skipped counts, those that are not 0, in that
// order; its hover shows the `ChecksHint` and a click runs `on_click`. None when every count is 0.
// `active`: the checks are what the page shows now.
std::optional<ui::AnyElement> render_checks_indicator(ui::App& app, const records::PullRequestView& request, bool active,
                                                      std::function<void(ui::Window&, ui::App&)> on_click);

}  // namespace views::pages::pull_request
