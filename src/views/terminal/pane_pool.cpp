/*
 * Finds or makes the view behind a pane's content key, with one pool for each window handle. The
 * key list decides recency and eviction while the map owns the views, so both have to change
 * together. When the shown keys change, `keep_only` releases ended terminals, evicts beyond the
 * bound and then updates visibility, in that order.
 */
#include "views/terminal/pane_pool.hpp"

#include "core/switch_trace.hpp"

#include <algorithm>

#include "views/host_session.hpp"

namespace views::terminal {

namespace {
bool contains(const std::vector<std::string>& list, const std::string& key) {
  return std::find(list.begin(), list.end(), key) != list.end();
}
}  // namespace

// The key leaves both lists as well as the map; left in `order`, it would still count towards the
// limit with no view behind it.
void TerminalPool::remove_terminal(const std::string& key) {
  std::erase(keys_.order, key);
  std::erase(keys_.wanted, key);
  views_.erase(key);
}

ui::View<TerminalView> TerminalPool::terminal(const std::string& key,
                                              const std::function<ui::View<TerminalView>()>& make) {
  // An entry of the other kind under this key does not count as found: control goes on to `make`,
  // and `insert` replaces that entry.
  if (auto it = views_.find(key); it != views_.end())
    if (auto* t = it->second.terminal()) return *t;
  auto view = make();
  insert(key, PooledView{PooledView::Terminal{view}});
  return view;
}

void TerminalPool::insert(const std::string& key, PooledView view) {
  touch(key);
  views_.insert_or_assign(key, std::move(view));
}

const PooledView* TerminalPool::find(const std::string& key) const {
  auto it = views_.find(key);
  return it == views_.end() ? nullptr : &it->second;
}


namespace {
struct WindowPools {
  std::map<ui::WindowHandle, std::shared_ptr<TerminalPool>> pools;
};
}  // namespace

std::shared_ptr<TerminalPool> pool_for(ui::Window& window, ui::App& app) {
  // The slot is a reference into the map, null for a window seen for the first time, so filling it
  // below also stores the new pool.
  auto& slot = app.global<WindowPools>().pools[window.handle()];
  if (!slot) slot = TerminalPool::new_shared();
  return slot;
}

std::optional<ui::View<TerminalView>> pane_terminal(const std::string& key, ui::Window& window, ui::App& app) {
  const bool shell = key.starts_with("shell:");
  if (!shell && !key.starts_with("agent:")) return std::nullopt;
  // Both prefixes are six characters long, so "agent:42" gives "42".
  const std::string id = key.substr(6);
  auto pool = pool_for(window, app);
  return pool->terminal(key, [&] {
    switch_trace::log_terminal_view_new(key);
    return app.new_view<TerminalView>([&](ui::Context<TerminalView>& cx) {
      auto client = views::host_api(cx.app());
      // The path maker captures its values by copy, so it depends on no local of this call; it is
      // given the size each time it runs.
      return TerminalView(
          [client, id, shell](std::uint16_t cols, std::uint16_t rows) {
            return shell ? api::client::pane_shell_attach_path(client, id, cols, rows)
                         : api::client::terminal_attach_path(client, id, cols, rows);
          },
          cx);
    });
  });
}

}  // namespace views::terminal

namespace state::terminal_pool {

bool is_releasable(const std::vector<std::string>& wanted, ui::App& app, const std::string& id,
                   const views::terminal::PooledView& pooled) {
  // The null test comes first because `read` needs a terminal; a chat entry therefore never
  // qualifies.
  const auto* t = pooled.terminal();
  return t && !views::terminal::contains(wanted, id) && pooled.hold == 0 && app.read(*t).ended();
}

std::vector<std::string> collect_releasable(const std::unordered_map<std::string, views::terminal::PooledView>& pool,
                                            const std::vector<std::string>& wanted, ui::App& app) {
  // Keys are gathered first and erased by the caller, since erasing inside this loop would
  // invalidate its iterator.
  std::vector<std::string> out;
  for (const auto& [key, pooled] : pool)
    if (is_releasable(wanted, app, key, pooled)) out.push_back(key);
  return out;
}

void keep_only(views::terminal::TerminalPool& pool, const std::vector<std::string>& keys, ui::App& app) {
  auto& views = pool.views_;
  // Against the terminals shown until now: one that ended while shown stays for this call.
  for (const auto& key : collect_releasable(views, pool.keys_.wanted, app)) pool.remove_terminal(key);
  // This replaces `wanted`, so it must follow the release above. With A shown before and B now, an
  // ended A outlasts the release in this call, and the next call tests it against B.
  for (const auto& key : pool.set_wanted(keys)) views.erase(key);
  for (auto& [key, pooled] : views) {
    const auto* t = pooled.terminal();
    if (!t) continue;
    const bool shown = views::terminal::contains(pool.keys_.wanted, key);
    // Only a change of visibility reaches the view; one already in the right state is left alone.
    if (app.read(*t).visible() == shown) continue;
    app.update(*t, [&](views::terminal::TerminalView& v, ui::Context<views::terminal::TerminalView>& cx) {
      v.set_shown(shown, cx);
    });
  }
}

}  // namespace state::terminal_pool
