#include "views/pages/studio_conversation/studio_tasks.hpp"

#include <algorithm>

#include "views/model/workbench/arrangement.hpp"

namespace views::tasks::studio {

bool apply_pages(StudioPageState& page, core::Result<std::vector<records::ConversationPage>> answer) {
  if (!answer || *answer == page.pages) return false;
  page.pages = std::move(*answer);
  return true;
}

void apply_saved_dashboard(StudioPageState& page, const core::Result<records::Dashboard>& answer) {
  page.saving_dashboard = false;
  if (!answer) return;
  page.dashboards.push_back(*answer);
  page.saved_dashboard = *answer;
  state::changes::bump(state::changes::ChangeTopic::dashboards);
}

bool set_dashboards(StudioPageState& page, std::vector<records::Dashboard> dashboards) {
  if (page.saved_dashboard) {
    const std::string& id = page.saved_dashboard->id;
    if (std::any_of(dashboards.begin(), dashboards.end(), [&](const records::Dashboard& d) { return d.id == id; }))
      page.saved_dashboard.reset();
    else
      dashboards.push_back(*page.saved_dashboard);
  }
  if (dashboards == page.dashboards) return false;
  page.dashboards = std::move(dashboards);
  return true;
}

bool set_conversation(StudioPageState& page, std::optional<records::ConversationSummary> conversation) {
  if (!page.summary && !conversation) return false;
  const bool same_mode = page.summary && conversation && page.summary->mode == conversation->mode;
  if (conversation) page.summary_seen = true;
  page.summary = std::move(conversation);
  return !same_mode;
}

std::optional<ConfirmRequest> restart_question(const records::ConversationSummary& conversation) {
  // The same question the workbench asks before a busy agent's mode switch restarts it.
  auto asked = workbench::restart_warning(conversation.activity);
  if (!asked) return std::nullopt;
  return ConfirmRequest::with_detail(std::move(asked->title), std::move(asked->message), std::move(asked->confirm_label));
}

}  // namespace views::tasks::studio
