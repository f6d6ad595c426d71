/*
 * Finds a chat view in the pool by its key, or builds one and puts it in.
 */
#include "views/chat/chat_pool.hpp"

namespace views::terminal {

ui::View<chat::ChatView> TerminalPool::get_or_create_chat_view(const std::string& key, const api::client::Client& host,
                                                               const std::string& conversation_id,
                                                               const std::optional<std::string>& tool, ui::App& app) {
  // A hit ignores host, conversation_id and tool, which shape only a new view, so one key must
  // stand for one conversation.
  if (const auto* pooled = find(key))
    if (const auto* any = pooled->chat())
      if (auto chat = any->downcast<chat::ChatView>()) {
        touch(key);
        return *chat;
      }
  auto chat = app.new_view<chat::ChatView>(
      [&](ui::Context<chat::ChatView>& cx) { return chat::ChatView(host, conversation_id, tool, cx); });
  insert(key, PooledView{PooledView::Chat{ui::AnyView(chat)}});
  return chat;
}

}  // namespace views::terminal
