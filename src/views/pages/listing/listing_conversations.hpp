#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "records/conversations.hpp"

namespace ui {
class App;
class Window;
}  // namespace ui

namespace views::dialogs {
struct ArchivedConversation;
}  // namespace views::dialogs

namespace views::pages::listing {

using RowOpen = std::function<void(ui::Window&, ui::App&)>;

// A conversation row's click: the agents view preferences in `overview_file` are written back with
// the first view (the list) where none is stored, a stored view kept (the file written at every
// click; a failed write is not reported), then `open` opens the row.
RowOpen open_row_in_list_view(std::filesystem::path overview_file, RowOpen open);

// The click of an archived conversation's row: the archived-conversation dialog with the row's
// copy of the conversation.
void open_archived_conversation(const dialogs::ArchivedConversation& note, ui::Window& window);

// The live conversations of the listed spaces, then the archived ones of those spaces that are
// not live; most recent activity first, live before archived at equal times. The records are
// pointed to where they are, not copied: a long host lists tens of thousands.
std::vector<const records::ConversationSummary*> collect_conversations_with_archived(
    const std::vector<records::ConversationSummary>& current, const std::vector<records::ConversationSummary>& archived,
    const std::unordered_set<std::string>& space_ids);

}  // namespace views::pages::listing
