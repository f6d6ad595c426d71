#pragma once

#include <optional>
#include <string>

#include "ui/ui.hpp"
#include "views/chat/chat_view.hpp"

namespace views::chat {

// The chat view of a conversation from the window's pool ("chat:<conversation>"), made with the
// host session's connection and pooled when there is none, so a pane and the studio page share it.
ui::View<ChatView> pooled_chat(const std::string& conversation_id, const std::optional<std::string>& tool,
                               ui::Window& window, ui::App& app);

}  // namespace views::chat
