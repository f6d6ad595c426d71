#include "views/pages/listing/listing_conversations.hpp"

#include "state/page_prefs.hpp"
#include "views/model/agents/conversation_history.hpp"

namespace views::pages::listing {

RowOpen open_row_in_list_view(std::filesystem::path overview_file, RowOpen open) {
  return [overview_file = std::move(overview_file), open = std::move(open)](ui::Window& window, ui::App& app) {
    auto prefs = state::page_prefs::load_overview_prefs(overview_file);
    if (prefs.view == records::OverviewView::Canvas) prefs.view = records::OverviewView::List;
    (void)state::page_prefs::save_overview_prefs(prefs, overview_file);
    if (open) open(window, app);
  };
}

std::vector<records::ConversationSummary> collect_conversations_with_archived(
    const std::vector<records::ConversationSummary>& current, const std::vector<records::ConversationSummary>& archived,
    const std::unordered_set<std::string>& space_ids) {
  std::unordered_set<std::string> current_ids;
  for (const auto& c : current) current_ids.insert(c.id);
  std::vector<records::ConversationSummary> out;
  for (const auto& c : current)
    if (space_ids.contains(c.space_id)) out.push_back(c);
  for (const auto& c : archived)
    if (!current_ids.contains(c.id) && space_ids.contains(c.space_id)) out.push_back(c);
  state::conversation_history::sort_by_last_activity(out);
  return out;
}

}  // namespace views::pages::listing
