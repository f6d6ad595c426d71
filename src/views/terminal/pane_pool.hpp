#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "views/terminal/detail/terminal_pool.hpp"
#include "ui/ui.hpp"
#include "views/terminal/terminal_view.hpp"

// The window's pool of pane content views: terminals (and chats) stay alive while not shown,
// within a bound of recently used keys, so that coming back to a pane keeps its screen,
// scroll-back and connection. Keys: "agent:<conversation>", "shell:<pane>", "chat:<conversation>".
namespace views::terminal {

// A pooled view holds a strong handle: the view lives while its entry does. The chat view is
// held type-erased, since the chat module builds on this one and not the other way round.
struct PooledView {
  struct Terminal {
    ui::View<TerminalView> view;
  };
  struct Chat {
    ui::AnyView view;
  };
  std::variant<Terminal, Chat> value;
  // Non-zero while something holds the entry: a held entry is never released, ended or not.
  std::uintptr_t hold = 0;

  const ui::View<TerminalView>* terminal() const {
    const auto* t = std::get_if<Terminal>(&value);
    return t ? &t->view : nullptr;
  }
  const ui::AnyView* chat() const {
    const auto* c = std::get_if<Chat>(&value);
    return c ? &c->view : nullptr;
  }
};

}  // namespace views::terminal

namespace state::terminal_pool {
// One pooled entry may go: its id is not wanted, nothing holds it and it is a terminal that has
// ended. A running terminal stays pooled.
bool is_releasable(const std::vector<std::string>& wanted, ui::App& app, const std::string& id,
                   const views::terminal::PooledView& pooled);
// The pooled terminals that may go, in the map's order.
std::vector<std::string> collect_releasable(const std::unordered_map<std::string, views::terminal::PooledView>& pool,
                                            const std::vector<std::string>& wanted, ui::App& app);
}  // namespace state::terminal_pool

namespace views::terminal {
class TerminalPool;
}

namespace views::chat {
class ChatView;
}

namespace state::terminal_pool {
// The keys shown now: releases ended terminals not shown before, evicts beyond the bound and
// marks each pooled terminal shown or not (a terminal shown again redraws at its size).
void keep_only(views::terminal::TerminalPool& pool, const std::vector<std::string>& keys, ui::App& app);
}  // namespace state::terminal_pool

namespace views::terminal {

class TerminalPool {
 public:
  static std::shared_ptr<TerminalPool> new_shared() { return std::make_shared<TerminalPool>(); }

  void touch(const std::string& key) { keys_.touch(key); }
  // The eviction step: the given keys become the most recent, then the least recently used
  // unwanted keys leave until at most max(limit, wanted) remain; gives the evicted keys.
  std::vector<std::string> set_wanted(const std::vector<std::string>& keys) { return keys_.set_wanted(keys); }
  void remove_terminal(const std::string& key);

  // The terminal under `key`, made by `make` (and pooled) when there is none of that kind.
  ui::View<TerminalView> terminal(const std::string& key, const std::function<ui::View<TerminalView>()>& make);
  void insert(const std::string& key, PooledView view);
  const PooledView* find(const std::string& key) const;
  // The chat view under `key` ("chat:<conversation>"), made with `host` for the conversation (and
  // pooled) when there is none of that kind, so a pane and the studio page share it. The chat
  // module defines it (`views/chat/chat_pool.hpp`), since that module builds on this one.
  ui::View<views::chat::ChatView> get_or_create_chat_view(const std::string& key, const api::client::Client& host,
                                                          const std::string& conversation_id,
                                                          const std::optional<std::string>& tool, ui::App& app);

  const std::vector<std::string>& order() const { return keys_.order; }
  const std::vector<std::string>& wanted() const { return keys_.wanted; }
  std::size_t size() const { return views_.size(); }
  void set_limit(std::size_t limit) { keys_.limit = limit; }

 private:
  friend void state::terminal_pool::keep_only(TerminalPool&, const std::vector<std::string>&, ui::App&);
  ::TerminalPool keys_;
  std::unordered_map<std::string, PooledView> views_;
};

// The pool of a window, made on first use.
std::shared_ptr<TerminalPool> pool_for(ui::Window& window, ui::App& app);

// The terminal view of a pane's content key ("shell:<pane>" or "agent:<conversation>") from the
// window's pool, made and pooled when absent; none for other keys.
std::optional<ui::View<TerminalView>> pane_terminal(const std::string& content_key, ui::Window& window, ui::App& app);

}  // namespace views::terminal
