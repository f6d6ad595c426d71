#include "views/chat/chat_pool.hpp"

#include "views/host_session.hpp"
#include "views/terminal/pane_pool.hpp"

namespace views::chat {

ui::View<ChatView> pooled_chat(const std::string& conversation_id, const std::optional<std::string>& tool,
                               ui::Window& window, ui::App& app) {
  auto pool = views::terminal::pool_for(window, app);
  const std::string key = "chat:" + conversation_id;
  if (const auto* pooled = pool->find(key))
    if (const auto* any = pooled->chat())
      if (auto chat = any->downcast<ChatView>()) {
        pool->touch(key);
        return *chat;
      }
  auto chat = app.new_view<ChatView>([&](ui::Context<ChatView>& cx) {
    return ChatView(views::host_api(app), conversation_id, tool, cx);
  });
  pool->insert(key, views::terminal::PooledView{views::terminal::PooledView::Chat{ui::AnyView(chat)}});
  return chat;
}

}  // namespace views::chat
