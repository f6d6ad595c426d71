// The shortcuts section of the app settings: the first frame of the list of every desktop command
// with its keys, beside the first frame of the same 21 rows drawn from fixed texts (no key
// parsing, resolving or clash check); and one recorded key to the painted frame: a chord (saved
// to keys.json and bound in the window) and a plain first key (waiting for the second), beside a
// key press the page leaves alone.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "core/fs.hpp"
#include "state/keymap/commands.hpp"
#include "ui/testing.hpp"
#include "views/common/app/app_keys.hpp"
#include "views/blocks/assets.hpp"
#include "views/pages/settings/row_cards.hpp"
#include "views/pages/shortcuts_settings/shortcuts_settings.hpp"

namespace {

namespace fs = std::filesystem;
using views::pages::shortcuts_settings::ShortcutsSettings;

// The app settings page's part: it makes the section's view when it first draws it.
struct Holder {
  std::optional<ui::AnyView> child;
  ui::AnyElement render(ui::Window&, ui::Context<Holder>&) {
    auto root = ui::div().id("holder").size_full().flex_col();
    if (child) root = std::move(root).child(ui::AnyElement(*child));
    return ui::AnyElement(std::move(root));
  }
};

// The same rows from fixed texts.
struct PlainRows {
  std::vector<state::CommandSpec> commands = state::vasdel_command::keep_desktop_commands(state::vasdel_command::read_registry());
  ui::AnyElement render(ui::Window&, ui::Context<PlainRows>& cx) {
    std::vector<ui::AnyElement> rows;
    for (std::size_t i = 0; i < commands.size(); ++i)
      rows.push_back(ui::AnyElement(views::pages::settings::render_setting_row(
          cx.app(), commands[i].title, std::nullopt,
          ui::AnyElement(ui::div().id("chip-" + commands[i].id).child(ui::text("Ctrl+Alt+N"))), i + 1 == commands.size())));
    return ui::AnyElement(ui::div().flex_col().child(views::ui::render_settings_card(cx.app(), std::move(rows))));
  }
};

struct Env {
  ui::harness::TestApp t;
  fs::path dir = fs::temp_directory_path() / ("vasdel-shortcuts-bench-" + std::to_string(::getpid()));
  Env() {
    fs::create_directories(dir);
    (void)core::write_atomic(dir / "keys.json", "{}");
    views::ui::install_assets(t.app());
    state::keymap::load_key_overrides(state::keymap::key_override_store(), dir / "keys.json");
    views::app::bind_app_keys(t.app());
  }
  ~Env() { fs::remove_all(dir); }
};

template <typename Page, typename Make>
void first_frame(benchmark::State& state, Make make) {
  Env env;
  auto [window, holder] = env.t.open<Holder>({900, 2400}, [](ui::Context<Holder>&) { return Holder{}; });
  for (auto _ : state) {
    env.t.app().update(holder, [&](Holder& h, ui::Context<Holder>& cx) {
      h.child = ui::AnyView(cx.app().template new_view<Page>(make));
      cx.notify();
    });
    window.draw();
  }
}

void BM_ShortcutsFirstFrame(benchmark::State& state) {
  first_frame<ShortcutsSettings>(state, [](ui::Context<ShortcutsSettings>& cx) { return ShortcutsSettings(cx); });
}
BENCHMARK(BM_ShortcutsFirstFrame)->Unit(benchmark::kMillisecond);

void BM_SameRowsFromFixedTextsFirstFrame(benchmark::State& state) {
  first_frame<PlainRows>(state, [](ui::Context<PlainRows>&) { return PlainRows{}; });
}
BENCHMARK(BM_SameRowsFromFixedTextsFirstFrame)->Unit(benchmark::kMillisecond);

// range(0): 0 a chord, 1 a plain first key, 2 a key while nothing records.
void BM_RecordedKeyToPaintedFrame(benchmark::State& state) {
  Env env;
  auto [window, view] = env.t.open<ShortcutsSettings>({900, 2400}, [](ui::Context<ShortcutsSettings>& cx) { return ShortcutsSettings(cx); });
  const auto mode = state.range(0);
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (mode != 2) {
      env.t.app().update_window(window.handle(), [&](ui::Window& w, ui::App& app) {
        app.update(view, [&](ShortcutsSettings& s, ui::Context<ShortcutsSettings>& cx) {
          if (s.recording()) s.toggle_recording("terminal.new", w, cx);
          s.toggle_recording("terminal.new", w, cx);
        });
      });
      window.draw();
    }
    core::Keystroke k;
    k.key = std::string(1, static_cast<char>('a' + n++ % 26));
    k.key_char = k.key;
    if (mode == 0) k.modifiers = {.control = true, .alt = true, .platform = true};
    state.ResumeTiming();
    window.window().dispatch_input(ui::KeyDownEvent{k, false, false});
    window.draw();
  }
}
BENCHMARK(BM_RecordedKeyToPaintedFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
