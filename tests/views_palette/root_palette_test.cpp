// The root view opens the palette from its command, runs what it chose and closes it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "ui/kit/keys.hpp"
#include "view_harness.hpp"
#include "views/root/app.hpp"
#include "views/app_keys.hpp"
#include "views/workbench/workbench.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kHost = R"({
  "workspaces": [{"id": "w1", "name": "Acme", "spaceCount": 2}],
  "spaces": {"w1": {"groups": [], "ungrouped": [
      {"id": "api", "kind": "folder", "name": "api-server", "path": "/src/api", "tabCount": 0, "customIcon": false,
       "children": [], "agents": {"working": 0, "idle": 1, "blocked": 0}},
      {"id": "web", "kind": "folder", "name": "web", "path": "/src/web", "tabCount": 0, "customIcon": false,
       "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0}}], "order": []}}
})";

TEST(RootPalette, OpensByItsCommandAndRunsTheChosenEntry) {
  views_test::ViewHarness h;
  ASSERT_TRUE(h.host.seed(kHost));
  const fs::path dir = fs::temp_directory_path() / ("vasdel-root-palette-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  views::VasdelApp::Paths paths{dir / "app-host-x.json", dir / "app.layout.json", dir / "app.json"};
  ui::kit::init(h.app());
  ui::View<views::VasdelApp> view;
  auto window = h.t.open_any({1200, 800}, [&](ui::Window& w, ui::App& app) {
    view = app.new_view<views::VasdelApp>(
        [&](ui::Context<views::VasdelApp>& cx) { return views::VasdelApp(views::host_api(app), {}, paths, w, cx); });
    return ui::AnyView(view);
  });
  ASSERT_TRUE(h.run_until([&] { return window.find("row.api").has_value(); }));

  auto run = [&](const char* id) {
    EXPECT_TRUE(window.window().dispatch_action(views::app::RunCommand{id}));
    h.t.run_for(100ms);
    window.draw();
  };
  run("app.palette");
  ASSERT_TRUE(window.find("palette"));
  run("app.palette");  // the same command closes it
  EXPECT_FALSE(window.find("palette"));
  run("app.palette");
  ASSERT_TRUE(window.find("palette"));
  window.type("api-ser");
  h.t.run_for(50ms);
  window.draw();
  EXPECT_TRUE(window.key("enter"));
  h.t.run_for(150ms);
  window.draw();
  EXPECT_FALSE(window.find("palette"));
  EXPECT_EQ(view.read(h.app()).page().kind, views::PageKind::Workbench);
  auto page = view.read(h.app()).page().view.downcast<views::workbench::Workbench>();
  ASSERT_TRUE(page);
  EXPECT_TRUE(h.run_until([&] { return page->read(h.app()).space().name == "api-server"; }));

  // Escape closes it and the window keeps working.
  run("app.palette");
  ASSERT_TRUE(window.find("palette"));
  EXPECT_TRUE(window.key("escape"));
  h.t.run_for(50ms);
  window.draw();
  EXPECT_FALSE(window.find("palette"));
  views::VasdelApp::wait_for_session_writes();
  fs::remove_all(dir);
}

}  // namespace
