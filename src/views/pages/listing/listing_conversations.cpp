#include "views/pages/listing/listing_conversations.hpp"

#include "records/record_walks.hpp"
#include "state/page_prefs.hpp"
#include "views/model/conversation_history/conversation_history.hpp"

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
  auto out = records::merge_in_scope(current, archived, space_ids);
  state::conversation_history::sort_by_last_activity(out);
  return out;
}

}  // namespace views::pages::listing
