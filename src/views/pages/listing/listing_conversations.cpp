/*
 * Gathers the conversations that a listing shows and builds what a click on a row runs. The
 * gathered rows are pointers into the vectors passed in, so those vectors must outlive the rows
 * and must not be resized while the rows are in use. With or without archived conversations,
 * gathering ends in the same sort by last activity.
 */
#include "views/pages/listing/listing_conversations.hpp"

#include "views/pages/listing/listing_page.hpp"

#include <algorithm>
#include <string_view>

#include "records/record_walks.hpp"
#include "state/page_prefs.hpp"
#include "views/dialogs_of_records.hpp"
#include "views/pages/agents_kanban/agents_kanban.hpp"
#include "views/model/conversation_history/conversation_history.hpp"

namespace views::pages::listing {

RowOpen open_row_in_list_view(std::filesystem::path overview_file, RowOpen open) {
  return [overview_file = std::move(overview_file), open = std::move(open)](ui::Window& window, ui::App& app) {
    // A file that stores no view reads as the first view, the list: written back, the overview
    // opens on it. A view that is stored stays as it was.
    const auto prefs = agents_kanban::load_agents_view_prefs(overview_file);
    agents_kanban::save_agents_view_prefs(prefs, overview_file);
    // The preferences are written before this call, so whatever `open` shows can already read
    // them. An empty `open` is accepted and leaves the click with just the write.
    if (open) open(window, app);
  };
}

void open_archived_conversation(const dialogs::ArchivedConversation& note, ui::Window& window) {
  dialogs::open_archived_conversation_dialog(note, window);
}

namespace {

void order_by_last_activity(std::vector<const records::ConversationSummary*>& list) {
  // The sort has to be stable: rows with equal activity keep the order they were gathered in,
  // which is what puts live before archived.
  std::ranges::stable_sort(list, [](const records::ConversationSummary* a, const records::ConversationSummary* b) {
    return records::ConversationSummary::is_more_recently_active(*a, *b);
  });
}

}  // namespace

std::vector<const records::ConversationSummary*> collect_conversations_with_archived(
    const std::vector<records::ConversationSummary>& current, const std::vector<records::ConversationSummary>& archived,
    const std::unordered_set<std::string>& space_ids) {
  std::vector<const records::ConversationSummary*> out;
  records::ConversationSummary::merge_in_scope(current, archived, space_ids, out);
  order_by_last_activity(out);
  return out;
}

std::vector<const records::ConversationSummary*> ListingPage::collect_conversation_rows(
    const std::vector<records::ConversationSummary>& live, const std::vector<records::ConversationSummary>* history,
    const std::unordered_set<std::string>& space_ids) {
  // A null `history` means live rows alone; their space is then checked here instead of in the
  // merge.
  if (history) return collect_conversations_with_archived(live, *history, space_ids);
  std::vector<const records::ConversationSummary*> out;
  for (const auto& c : live)
    if (space_ids.contains(c.space_id)) out.push_back(&c);
  order_by_last_activity(out);
  return out;
}

}  // namespace views::pages::listing
