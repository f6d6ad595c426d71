// Dashboards: "prepare" checks, wraps and writes a 1 MiB agent page (a table of 4,000 rows and a
// script) as the browser opener does before the system browser sees it; "first_frame" hands the
// dashboard page its record and draws the first frame (render, layout, paint into 1440 × 900).
#include <benchmark/benchmark.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <filesystem>
#include <string>

#include "views/model/dashboards/dashboards.hpp"
#include "support/fake_host.hpp"
#include "theme/theme.hpp"
#include "ui/platform/qt_paint.hpp"
#include "ui/testing.hpp"
#include "ui/ui.hpp"
#include "views/blocks/assets.hpp"
#include "views/host_session.hpp"
#include "remote/connection.hpp"
#include "views/pages/dashboard/dashboard_page.hpp"

namespace {

using namespace ui;
namespace dash = views::pages::dashboard;

// The size is tested before each row, so the page passes 1 MiB by less than one row, plus the
// closing tags and script. The row number also sets the seconds cell modulo 97: row 100 reads "3
// s".
std::string agent_page() {
  std::string html = "<!doctype html><html><head><meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\"><title>Build health</title><style>td{padding:4px}</style></head><body>"
                     "<h1>Build health</h1><table>";
  for (int i = 0; html.size() < (1u << 20); ++i)
    html += "<tr><td>job-" + std::to_string(i) + "</td><td class=\"ok\">passed &amp; cached</td><td>" +
            std::to_string(i % 97) + " s</td><td>\"main\" &lt;" + std::to_string(i) + "&gt;</td></tr>";
  html += "</table><script>document.title = 'Build health ' + Date.now();</script></body></html>";
  return html;
}

// The page is built once, ahead of the loop, so its string building is not in the measured time.
void BM_DashboardPrepare(benchmark::State& state) {
  const std::string html = agent_page();
  // The process id in the name keeps two runs at the same time out of each other's directory,
  // which remove_all deletes at the end.
  const auto root = std::filesystem::temp_directory_path() / ("vasdel-bench-dashboards-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root);
  for (auto _ : state) {
    // The written file is removed within the same iteration, so the time includes that delete and
    // the pages do not pile up on disk.
    auto path = state::dashboards::prepare_page_in(root, "Build health", html);
    if (!path) state.SkipWithError(path.error().message().c_str());
    else std::filesystem::remove(*path);
  }
  std::filesystem::remove_all(root);
  // Throughput is counted in bytes of the agent's page, not of the file written from it.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(html.size()));
}

// Members are destroyed in reverse order, so the app goes before the host its session points to.
struct Fixture {
  test_support::FakeHost host;
  harness::TestApp t;
  QImage image{1440, 900, QImage::Format_ARGB32_Premultiplied};

  Fixture() {
    views::ui::install_assets(t.app());
    (void)theme::get_or_build_current(t.app());
    records::Host h;
    h.id = host.options().id;
    h.urls = {host.url()};
    views::set_host_session(t.app(), views::HostSession{h, remote::connection::build_api_client({}, h)});
  }
  // The image is reused, so the fill clears the last frame. The painter ends on return, before the
  // caller reads the pixels.
  void paint(Window& window) {
    image.fill(Qt::black);
    QPainter p(&image);
    platform::paint_scene(p, window.scene(), 1.0f);
  }
};

// The record arrives (one of two, in turn, so that each frame shows a change) and the frame with it
// is drawn and painted.
void BM_DashboardFirstFrame(benchmark::State& state) {
  Fixture f;
  // Seeded before the page opens, under the id that the page and both records below use.
  f.host.seed(R"({"dashboards": {"w1": [{"id": "dash-1", "workspaceId": "w1", "title": "Build health",
                 "conversationId": "conv-1", "createdAt": 1765929600000, "updatedAt": 1765929600000}]}})");
  auto [win, page] = f.t.open<dash::DashboardPage>({1440, 900}, [](Context<dash::DashboardPage>& cx) {
    return dash::DashboardPage("dash-1", views::host_api(cx.app()), cx);
  });
  // The records differ in title and update time: the second is 60,000 ms later, 1765929660000.
  records::Dashboard d[2];
  for (int i = 0; i < 2; ++i) {
    d[i].id = "dash-1";
    d[i].workspace_id = "w1";
    d[i].title = i == 0 ? "Build health of the checkout services" : "Build health";
    d[i].icon = "chart";
    d[i].conversation_id = "conv-1";
    d[i].created_at = 1765929600000;
    d[i].updated_at = 1765929600000 + i * 60'000;
  }
  int turn = 0;
  // The window stays open across iterations; turn runs 0, 1, 0, so no record is applied twice in a
  // row.
  for (auto _ : state) {
    page.update(f.t.app(), [&](dash::DashboardPage& p, auto& cx) { p.apply_fetched_dashboard(d[turn], cx); });
    win.draw();
    f.paint(win.window());
    benchmark::DoNotOptimize(f.image.constBits());
    turn = 1 - turn;
  }
  // Read once after the loop, from the last scene drawn.
  state.counters["ops"] = static_cast<double>(win.window().scene().size());
}

BENCHMARK(BM_DashboardPrepare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DashboardFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace
