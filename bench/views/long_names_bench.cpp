// Names a host may send at any length: the sidebar over the stress host and the home page, once
// with the names they usually have and once with twelve of them 30 KB words with no break in
// them. Each frame drops the shaped texts first, so the names are laid out again as when they
// first arrive. Goal: the frame with the long names within 2× of the one with short names (read
// the two runs of each benchmark side by side: /0 short names, /1 long). The sidebar's /2 names
// four spaces with words of 1 MB, 100 KB, 30 KB and 10 KB: the same goal holds.
#include <benchmark/benchmark.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <chrono>
#include <string>

#include "core/strings.hpp"
#include "core/text.hpp"
#include "remote/connection.hpp"
#include "support/fake_host.hpp"
#include "support/fake_host_stress.hpp"
#include "theme/theme.hpp"
#include "ui/platform/qt_paint.hpp"
#include "ui/testing.hpp"
#include "ui/ui.hpp"
#include "views/blocks/assets.hpp"
#include "views/host_session.hpp"
#include "views/pages/home/home_page.hpp"
#include "views/sidebar/sidebar.hpp"
#include "fake_host_session.hpp"

namespace {

using namespace ui;
namespace home = views::pages::home;
constexpr std::size_t kLongNames = 12;

std::string long_name(std::size_t i, std::size_t bytes = 30 * 1024) { return std::string(bytes, 'W') + std::to_string(i); }
constexpr std::size_t kMixedSizes[] = {1024 * 1024, 100 * 1024, 30 * 1024, 10 * 1024};

void use_host(harness::TestApp& t, test_support::FakeHost& host) {
  views::ui::install_assets(t.app());
  (void)theme::get_or_build_current(t.app());
  bench_views::connect_to_host(t.app(), host);
}

void paint(QImage& image, Window& window) {
  image.fill(Qt::black);
  QPainter p(&image);
  platform::paint_scene(p, window.scene(), 1.0f);
}

// The frame after a change, with every text shaped anew.
template <typename V>
void draw_fresh(harness::TestApp& t, harness::TestWindow& w, View<V>& view, QImage& image) {
  t.app().text_system().end_frame();
  t.app().text_system().end_frame();
  (void)view.update(t.app(), [](V&, Context<V>& cx) { cx.notify(); });
  w.draw();
  paint(image, w.window());
}

struct SidebarShell {
  View<views::sidebar::Sidebar> sidebar;
  AnyElement render(Window&, Context<SidebarShell>&) { return div().size_full().flex_col().child(cached(sidebar)); }
};

void BM_LongNamesSidebar(benchmark::State& state) {
  const bool long_names = state.range(0) >= 1;
  const bool mixed = state.range(0) == 2;
  const std::size_t wanted = mixed ? std::size(kMixedSizes) : kLongNames;
  std::string seed = test_support::make_stress_seed();
  std::size_t replaced = 0;
  // The first spaces of the first workspace (dealt round three workspaces).
  for (std::size_t s = 0; long_names && replaced < wanted && s < 300; s += 3) {
    for (const char* form : {"\"name\":\"project-{}\"", "\"name\": \"project-{}\""}) {
      std::string from = form;
      from.replace(from.find("{}"), 2, std::to_string(s));
      if (seed.find(from) == std::string::npos) continue;
      std::string to = from.substr(0, from.find("project-")) +
                       (mixed ? long_name(s, kMixedSizes[replaced]) : long_name(s)) + "\"";
      seed = ::strings::replace_text(seed, from, to);
      ++replaced;
      break;
    }
  }
  test_support::FakeHost host;
  host.seed(seed);
  harness::TestApp t;
  use_host(t, host);
  auto [w, shell] = t.open<SidebarShell>({320, 900}, [&](Context<SidebarShell>& cx) {
    return SidebarShell{cx.app().new_view<views::sidebar::Sidebar>([&](Context<views::sidebar::Sidebar>& scx) {
      return views::sidebar::Sidebar(views::host_api(t.app()), std::string("w0"), false, scx);
    })};
  });
  auto sidebar = t.app().read(shell).sidebar;
  const auto deadline = core::now() + std::chrono::seconds(30);
  while (core::now() < deadline && !(sidebar.read(t.app()).has_space_listing() && !sidebar.read(t.app()).conversations().empty()))
    t.run_for(std::chrono::milliseconds(10));
  QImage image(320, 900, QImage::Format_ARGB32_Premultiplied);
  draw_fresh(t, w, sidebar, image);
  for (auto _ : state) {
    draw_fresh(t, w, sidebar, image);
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["long_names"] = static_cast<double>(replaced);
  state.counters["loaded"] = sidebar.read(t.app()).has_space_listing() ? 1 : 0;
}
BENCHMARK(BM_LongNamesSidebar)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A click while such names are shown: folding and unfolding the first workspace's section, from
// the press to the painted frame. Goal: under 100 ms with the 1 MB to 10 KB names (/2), read
// beside the short names (/0).
void BM_LongNamesSidebarClick(benchmark::State& state) {
  const bool mixed = state.range(0) == 2;
  std::string seed = test_support::make_stress_seed();
  std::size_t replaced = 0;
  for (std::size_t s = 0; mixed && replaced < std::size(kMixedSizes) && s < 300; s += 3) {
    for (const char* form : {"\"name\":\"project-{}\"", "\"name\": \"project-{}\""}) {
      std::string from = form;
      from.replace(from.find("{}"), 2, std::to_string(s));
      if (seed.find(from) == std::string::npos) continue;
      seed = ::strings::replace_text(seed, from, from.substr(0, from.find("project-")) + long_name(s, kMixedSizes[replaced]) + "\"");
      ++replaced;
      break;
    }
  }
  test_support::FakeHost host;
  host.seed(seed);
  harness::TestApp t;
  use_host(t, host);
  auto [w, shell] = t.open<SidebarShell>({320, 900}, [&](Context<SidebarShell>& cx) {
    return SidebarShell{cx.app().new_view<views::sidebar::Sidebar>([&](Context<views::sidebar::Sidebar>& scx) {
      return views::sidebar::Sidebar(views::host_api(t.app()), std::string("w0"), true, scx);
    })};
  });
  auto sidebar = t.app().read(shell).sidebar;
  const auto deadline = core::now() + std::chrono::seconds(30);
  while (core::now() < deadline && !(sidebar.read(t.app()).has_space_listing() && !sidebar.read(t.app()).conversations().empty()))
    t.run_for(std::chrono::milliseconds(10));
  QImage image(320, 900, QImage::Format_ARGB32_Premultiplied);
  w.draw();
  const std::string header = "section.workspace.w0";
  for (auto _ : state) {
    if (!w.click(header)) {
      state.SkipWithError("no section header to click");
      break;
    }
    w.draw();
    paint(image, w.window());
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["long_names"] = static_cast<double>(replaced);
}
BENCHMARK(BM_LongNamesSidebarClick)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

struct HomeShell {
  View<home::HomePage> page;
  AnyElement render(Window&, Context<HomeShell>&) { return div().size_full().flex_row().child(cached(page)); }
};

home::HomeLists home_lists(bool long_names) {
  home::HomeLists lists;
  home::SpacePickerGroup group{"Product", {}};
  for (std::size_t s = 0; s < 12; ++s) {
    records::SpaceSummary space;
    space.id = "space-" + std::to_string(s);
    space.name = long_names && s < kLongNames / 2 ? long_name(s) : "service-" + std::to_string(s);
    space.path = "/src/service-" + std::to_string(s);
    lists.spaces.push_back(space);
    group.rows.push_back({space.id, space.name, 0, records::SpaceKind::Folder});
  }
  lists.space_groups.push_back(group);
  for (std::size_t i = 0; i < 40; ++i) {
    records::ConversationSummary c;
    c.id = "conv-" + std::to_string(i);
    c.space_id = "space-" + std::to_string(i % 12);
    c.title = long_names && i < kLongNames / 2 ? long_name(100 + i) : "Fix the flaky checkout test " + std::to_string(i);
    c.activity = records::AgentActivity::Idle;
    c.last_activity_at = 1765929600000 - static_cast<std::int64_t>(i) * 60'000;
    lists.conversations.edit().push_back(c);
  }
  return lists;
}

void BM_LongNamesHome(benchmark::State& state) {
  test_support::FakeHost host;
  host.seed(R"({"agent-options": {"providers": [], "seats": []}})");
  harness::TestApp t;
  use_host(t, host);
  auto [w, shell] = t.open<HomeShell>({1440, 900}, [](Context<HomeShell>& cx) {
    return HomeShell{cx.new_view<home::HomePage>([](auto& pcx) { return home::HomePage(views::host_api(pcx.app()), {}, pcx); })};
  });
  auto page = t.app().read(shell).page;
  page.update(t.app(), [&](home::HomePage& p, auto& cx) { p.apply_home_data(home_lists(state.range(0) == 1), true, cx); });
  t.run_for(std::chrono::milliseconds(50));
  QImage image(1440, 900, QImage::Format_ARGB32_Premultiplied);
  draw_fresh(t, w, page, image);
  for (auto _ : state) {
    draw_fresh(t, w, page, image);
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_LongNamesHome)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
