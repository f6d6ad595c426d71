// Long lists build only what is near sight: the Run tab with hundreds of processes and the heavy
// queue dialog with dozens of commands show their first rows, stand in for the far ones, and
// build those as they are scrolled to.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder
#include "ui/kit/root.hpp"
#include "views/sidebar/sidebar.hpp"
#include "views_sidebar/sidebar_listener.hpp"

namespace {

using views::sidebar::Sidebar;

std::string seed(int processes, int commands) {
  std::string procs, queue;
  for (int i = 0; i < processes; ++i)
    procs += (i ? "," : "") + std::string(R"({"pid": )") + std::to_string(1000 + i) +
             R"(, "name": "node", "command": "node job-)" + std::to_string(i) + R"(.js", "ports": [], "canStop": true})";
  for (int i = 0; i < commands; ++i)
    queue += (i ? "," : "") + std::string(R"({"id": "h-)") + std::to_string(i) + R"(", "pid": )" +
             std::to_string(5000 + i) + R"(, "command": "make part-)" + std::to_string(i) +
             R"(", "cwd": "/src/api", "queuedAt": )" + std::to_string(1000 + i) + R"(, "state": ")" +
             (i == 0 ? "running" : "queued") + "\"}";
  return R"({
  "workspaces": [{"id": "w1", "name": "Main", "spaceCount": 1}],
  "spaces": {"w1": {"groups": [], "order": [], "ungrouped": [
    {"id": "s1", "kind": "folder", "name": "api", "path": "/src/api", "tabCount": 0, "customIcon": false, "children": [],
     "agents": {"working": 0, "idle": 0, "blocked": 0}}]}},
  "running": {"w1": {"spaces": [{"spaceId": "s1", "processes": [)" + procs + R"(], "containers": [], "builds": []}]}},
  "heavy": {"slots": 1, "commands": [)" + queue + R"(]}
})";
}

class LongLists : public views_test::SidebarTest {
 protected:
  void open(int processes, int commands) {
    ASSERT_TRUE(h.host.seed(seed(processes, commands)));
    open_sidebar({720, 700});
    ASSERT_TRUE(h.run_until([&] {
      window->draw();
      return view.read(h.app()).running.loaded() && view.read(h.app()).heavy_queue;
    }));
  }
  // Scrolls the area under `at` down until `id` shows (or a limit of steps).
  bool scroll_to(ui::Point at, const std::string& id) {
    for (int i = 0; i < 400 && !shows(id); ++i) {
      window->scroll_pixels(at, {0, -120});
      h.t.run_until([&] { return !window->draw_if_dirty(); }, std::chrono::milliseconds(200));
    }
    return shows(id);
  }
};

TEST_F(LongLists, TheRunTabBuildsItsFarRowsWhenScrolledTo) {
  open(300, 1);
  ASSERT_TRUE(window->click("tab-Run"));
  ASSERT_TRUE(h.run_until([&] { return shows("tree-row.run-p-1000"); }));
  // Laid out once, the rows far below stand in as one box.
  ASSERT_TRUE(h.run_until([&] { return !shows("tree-row.run-p-1299"); }));
  const auto first = window->bounds("tree-row.run-p-1000");
  ASSERT_TRUE(first);
  EXPECT_TRUE(scroll_to(first->center(), "tree-row.run-p-1299"));
}

TEST_F(LongLists, TheHeavyQueueBuildsItsFarRowsWhenScrolledTo) {
  open(1, 60);
  h.app().update_window(window->handle(), [&](ui::Window& win, ui::App& app) {
    app.update_in(view, &win, [&](Sidebar& s, ui::Context<Sidebar>& cx) { s.open_heavy_queue_dialog(win, cx); });
  });
  ASSERT_TRUE(h.run_until([&] { return shows("heavy-toggle-h-0") && shows("heavy-toggle-h-1"); }));
  ASSERT_TRUE(h.run_until([&] { return !shows("heavy-toggle-h-59"); }));
  const auto list = window->bounds("heavy-queue-list");
  ASSERT_TRUE(list);
  EXPECT_TRUE(scroll_to(list->center(), "heavy-toggle-h-59"));
  // The last waiting command is 59th in line.
  EXPECT_TRUE(window->find_text("59").has_value());
}

}  // namespace
