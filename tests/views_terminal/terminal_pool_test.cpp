#include <gtest/gtest.h>

#include "views/terminal/pane_pool.hpp"
#include "views/host_session.hpp"
#include "views/view_harness.hpp"

namespace {

using views::terminal::TerminalPool;
using views::terminal::TerminalView;

struct TerminalPoolTest : ::testing::Test {
  views_test::ViewHarness h;
  TerminalPool pool;

  ui::View<TerminalView> add(const std::string& key) {
    return pool.terminal(key, [&] {
      return h.app().new_view<TerminalView>([&](ui::Context<TerminalView>& cx) {
        auto client = views::host_api(cx.app());
        return TerminalView([client](std::uint16_t c, std::uint16_t r) { return api::client::pane_shell_attach_path(client, "p", c, r); },
                            cx);
      });
    });
  }
  bool visible(const std::string& key) { return h.app().read(*pool.find(key)->terminal()).visible(); }
  void end(const ui::View<TerminalView>& v) {
    h.app().update(v, [](TerminalView& t, ui::Context<TerminalView>& cx) {
      std::vector<api::shell_socket::ShellEvent> events;
      events.push_back({api::shell_socket::ShellEvent::Ended{"the shell ended", true}});
      t.handle_socket_events(std::move(events), cx);
    });
  }
  std::vector<std::string> keys(int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i < to; ++i) out.push_back("shell:p" + std::to_string(i));
    return out;
  }
};

TEST_F(TerminalPoolTest, KeepsRecentViewsWithinTheBoundAndMarksWhatIsShown) {
  for (const auto& k : keys(0, 10)) add(k);
  state::terminal_pool::keep_only(pool, keys(9, 10), h.app());
  // Ten pooled, one shown: the two least recently used go.
  EXPECT_EQ(pool.size(), 8u);
  EXPECT_EQ(pool.find("shell:p0"), nullptr);
  EXPECT_EQ(pool.find("shell:p1"), nullptr);
  EXPECT_TRUE(visible("shell:p9"));
  EXPECT_FALSE(visible("shell:p2"));

  // Reusing a key gives the same view back.
  const auto again = add("shell:p5");
  EXPECT_EQ(again.id(), pool.find("shell:p5")->terminal()->id());

  // A page other than the workbench: nothing shown, every terminal hidden.
  state::terminal_pool::keep_only(pool, {}, h.app());
  EXPECT_LE(pool.order().size(), 8u);
  for (const auto& k : pool.order()) EXPECT_FALSE(visible(k)) << k;

  // More wanted keys than the bound: none of them is evicted.
  for (const auto& k : keys(20, 32)) add(k);
  state::terminal_pool::keep_only(pool, keys(20, 32), h.app());
  EXPECT_EQ(pool.order(), keys(20, 32));
  EXPECT_EQ(pool.size(), 12u);
}

TEST_F(TerminalPoolTest, EndedTerminalsGoOnceNoLongerShown) {
  const auto a = add("agent:c1");
  add("shell:p2");
  state::terminal_pool::keep_only(pool, {"agent:c1"}, h.app());
  end(a);
  EXPECT_TRUE(h.app().read(a).ended());
  // Still wanted: stays with its last output.
  state::terminal_pool::keep_only(pool, {"agent:c1"}, h.app());
  ASSERT_NE(pool.find("agent:c1"), nullptr);
  // Not named any more, but shown in the previous call: survives this call...
  state::terminal_pool::keep_only(pool, {"shell:p2"}, h.app());
  ASSERT_NE(pool.find("agent:c1"), nullptr);
  // ...and goes at the next.
  state::terminal_pool::keep_only(pool, {"shell:p2"}, h.app());
  EXPECT_EQ(pool.find("agent:c1"), nullptr);

  // Removing drops the key from the wanted list too; an unknown key changes nothing.
  pool.remove_terminal("shell:p2");
  pool.remove_terminal("chat:zz");
  EXPECT_TRUE(pool.wanted().empty());
  EXPECT_EQ(pool.size(), 0u);
}

TEST_F(TerminalPoolTest, OnlyEndedUnwantedTerminalsThatNothingHoldsAreReleasable) {
  const auto ended = add("shell:p1");
  const auto held = add("shell:p2");
  const auto wanted = add("shell:p3");
  const auto running = add("shell:p4");
  for (const auto& v : {ended, held, wanted}) end(v);
  std::unordered_map<std::string, views::terminal::PooledView> entries;
  for (const auto& [key, view] : {std::pair{"shell:p1", ended}, {"shell:p2", held}, {"shell:p3", wanted}, {"shell:p4", running}})
    entries[key] = views::terminal::PooledView{views::terminal::PooledView::Terminal{view}};
  entries["shell:p2"].hold = 1;
  EXPECT_EQ(state::terminal_pool::collect_releasable(entries, {"shell:p3"}, h.app()), std::vector<std::string>{"shell:p1"});
  entries["shell:p2"].hold = 0;
  auto releasable = state::terminal_pool::collect_releasable(entries, {"shell:p3"}, h.app());
  std::ranges::sort(releasable);
  EXPECT_EQ(releasable, (std::vector<std::string>{"shell:p1", "shell:p2"}));
}

}  // namespace
