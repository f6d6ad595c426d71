#include "views/pages/listing/listing_conversations.hpp"

#include "views/pages/listing/listing_page.hpp"

#include <algorithm>
#include <string_view>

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

std::vector<const records::ConversationSummary*> ListingPage::collect_conversations_with_archived(
    const std::vector<records::ConversationSummary>& live, const std::vector<records::ConversationSummary>* history,
    const std::unordered_set<std::string>& space_ids) {
  std::vector<const records::ConversationSummary*> out;
  std::unordered_set<std::string_view> live_ids;
  if (history && !history->empty())
    for (const auto& c : live) live_ids.insert(c.id);
  // Without the history a live conversation the host already flags archived stays out too.
  for (const auto& c : live)
    if (space_ids.contains(c.space_id) && (history || !c.archived)) out.push_back(&c);
  if (history)
    for (const auto& c : *history)
      if (!live_ids.contains(c.id) && space_ids.contains(c.space_id)) out.push_back(&c);
  std::ranges::stable_sort(out, [](const records::ConversationSummary* a, const records::ConversationSummary* b) {
    return records::ConversationSummary::is_more_recently_active(*a, *b);
  });
  return out;
}

}  // namespace views::pages::listing
