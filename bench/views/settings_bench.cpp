// The app settings page over the sample host: "switch" moves the shown page to the next of its
// sections drawn in place (Basics, Agents, Providers, Vasdel, Optimization, Appearance, Updates)
// and draws and paints that frame, beside "redraw", the same frame drawn again on one section;
// "gallery_first_frame" builds the page on the Themes section (every gallery theme as a thumbnail
// and the Custom card) and draws and paints its first frame, beside the Appearance section's
// (three cards) as its baseline.
#include <benchmark/benchmark.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "remote/connection.hpp"
#include "state/page_prefs.hpp"
#include "support/fake_host.hpp"
#include "support/fake_host_api.hpp"
#include "theme/theme.hpp"
#include "ui/platform/qt_paint.hpp"
#include "ui/testing.hpp"
#include "ui/ui.hpp"
#include "views/blocks/assets.hpp"
#include "views/host_session.hpp"
#include "views/pages/app_settings/app_settings_page.hpp"

namespace {

using namespace ui;
using views::AppSettingsSection;
using views::pages::app_settings::AppSettingsPage;

struct Fixture {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("vasdel-bench-settings-" + std::to_string(::getpid()));
  test_support::FakeHost host;
  harness::TestApp t;
  QImage image{1440, 900, QImage::Format_ARGB32_Premultiplied};

  Fixture() {
    std::filesystem::create_directories(dir);
    ::setenv("XDG_DATA_HOME", dir.c_str(), 1);
    (void)test_support::seed_sample_host(host);
    views::ui::install_assets(t.app());
    (void)theme::get_or_build_current(t.app());
    records::Host h;
    h.id = host.options().id;
    h.urls = {host.url()};
    views::set_host_session(t.app(), views::HostSession{h, remote::connection::build_api_client({}, h)});
  }
  ~Fixture() { std::filesystem::remove_all(dir); }
  std::pair<harness::TestWindow, View<AppSettingsPage>> open(AppSettingsSection section) {
    return t.open<AppSettingsPage>({1440, 900}, [&](Context<AppSettingsPage>& cx) {
      return AppSettingsPage(views::host_api(cx.app()), section, state::page_prefs::resolve_agent_ask_path(), cx);
    });
  }
  void paint(Window& window) {
    image.fill(Qt::black);
    QPainter p(&image);
    platform::paint_scene(p, window.scene(), 1.0f);
  }
};

constexpr AppSettingsSection kDrawn[] = {AppSettingsSection::general,      AppSettingsSection::agents,    AppSettingsSection::providers,
                                      AppSettingsSection::vasdel,       AppSettingsSection::optimization, AppSettingsSection::appearance,
                                      AppSettingsSection::updates};

void BM_SettingsSwitch(benchmark::State& state) {
  Fixture f;
  auto [win, page] = f.open(AppSettingsSection::general);
  (void)f.t.run_until([&] { return page.read(f.t.app()).app_settings().preferences.has_value(); });
  f.t.run_until_idle();
  std::size_t next = 0;
  for (auto _ : state) {
    next = (next + 1) % std::size(kDrawn);
    page.update(f.t.app(), [&](AppSettingsPage& p, auto& cx) { p.open_section(kDrawn[next], cx); });
    win.draw();
    f.paint(win.window());
    benchmark::DoNotOptimize(f.image.constBits());
  }
  state.counters["ops"] = static_cast<double>(win.window().scene().size());
}

void BM_SettingsRedraw(benchmark::State& state) {
  Fixture f;
  auto [win, page] = f.open(kDrawn[state.range(0)]);
  (void)f.t.run_until([&] { return page.read(f.t.app()).app_settings().preferences.has_value(); });
  f.t.run_until_idle();
  for (auto _ : state) {
    page.update(f.t.app(), [&](AppSettingsPage&, auto& cx) { cx.notify(); });
    win.draw();
    f.paint(win.window());
    benchmark::DoNotOptimize(f.image.constBits());
  }
  state.counters["ops"] = static_cast<double>(win.window().scene().size());
}

// A new page each time: its construction, the first render of the section, layout and paint.
void first_frame(benchmark::State& state, AppSettingsSection section) {
  Fixture f;
  for (auto _ : state) {
    auto [win, page] = f.open(section);  // opening draws the first frame
    f.paint(win.window());
    benchmark::DoNotOptimize(f.image.constBits());
    state.PauseTiming();
    state.counters["ops"] = static_cast<double>(win.window().scene().size());
    f.t.app().close_window(win.handle());
    f.t.run_until_idle();
    state.ResumeTiming();
  }
}
void BM_GalleryFirstFrame(benchmark::State& state) { first_frame(state, AppSettingsSection::appearance_themes); }
void BM_AppearanceFirstFrame(benchmark::State& state) { first_frame(state, AppSettingsSection::appearance); }

BENCHMARK(BM_SettingsSwitch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SettingsRedraw)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GalleryFirstFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppearanceFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace
