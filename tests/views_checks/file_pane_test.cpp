#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder
#include "records/conversations.hpp"
#include "ui/kit/root.hpp"
#include "views/file_view/file_view.hpp"
#include "views/workbench/detail/file_panes.hpp"
#include "views/workbench/workbench.hpp"

namespace {

namespace wb = views::workbench;
using views::workbench::Workbench;

records::PaneSummary pane(std::string id, std::optional<std::string> path) {
  records::PaneSummary p;
  p.id = std::move(id);
  if (path) p.file = records::PaneFileRef{*path, "x"};
  return p;
}

records::ConversationSummary conversation(std::string id, std::vector<std::string> written, std::vector<std::string> writing) {
  records::ConversationSummary c;
  c.id = std::move(id);
  c.seat = "claude:work";
  c.title = "Raise the timeout";
  c.activity = records::AgentActivity::Working;
  c.written_paths = std::move(written);
  c.writing = std::move(writing);
  return c;
}

TEST(FilePaneLists, KeysOfTheShownFilesAndSignaturesOfTheirWriters) {
  records::TabSummary tab;
  tab.panes = {pane("p1", "/w/a.rs"), pane("p2", std::nullopt), pane("p3", "/w/a.rs")};
  // Panes without a file have no key; two panes of one file have two.
  EXPECT_EQ(wb::file_view_keys(&tab, false), (std::vector<std::string>{"p1:/w/a.rs:light", "p3:/w/a.rs:light"}));
  EXPECT_EQ(wb::file_view_keys(&tab, true), (std::vector<std::string>{"p1:/w/a.rs:dark", "p3:/w/a.rs:dark"}));
  EXPECT_TRUE(wb::file_view_keys(nullptr, true).empty());
  const auto paths = wb::shown_file_paths(&tab);
  EXPECT_EQ(paths, (std::vector<std::string>{"/w/a.rs", "/w/a.rs"}));

  auto wrote = conversation("c1", {"/w/a.rs", "/w/b.rs", "/w/c.rs"}, {});
  auto writes = conversation("c2", {}, {"/w/b.rs", "/w/a.rs"});
  writes.last_action = "Edit a.rs";
  writes.activity = records::AgentActivity::Blocked;
  auto elsewhere = conversation("c3", {"/w/z.rs"}, {"/w/y.rs"});
  const std::vector<records::ConversationSummary> all = {wrote, elsewhere, writes};
  struct Case {
    std::vector<records::ConversationSummary> conversations;
    std::string want;
  };
  const std::vector<Case> cases = {
      // No last action: an empty third part; nothing being written: an empty last part.
      {{wrote}, "c1:Working::3:"},
      {{writes}, "c2:Blocked:Edit a.rs:0:/w/b.rs,/w/a.rs"},
      {all, "c1:Working::3:|c2:Blocked:Edit a.rs:0:/w/b.rs,/w/a.rs"},
      {{elsewhere}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(wb::file_writer_signature(c.conversations, paths), c.want) << c.want;
  EXPECT_EQ(wb::file_writer_signature(all, {}), "");

  // The writer is the first agent writing the file now, not one that wrote it before.
  EXPECT_FALSE(wb::file_writer_for({wrote, elsewhere}, "/w/a.rs").has_value());
  const auto writer = wb::file_writer_for(all, "/w/a.rs");
  ASSERT_TRUE(writer.has_value());
  EXPECT_EQ(writer->tool, "claude");
  EXPECT_EQ(writer->name, "Claude Code");
  EXPECT_EQ(writer->detail, "Raise the timeout");
  auto untitled = writes;
  untitled.title.clear();
  EXPECT_EQ(wb::file_writer_for({untitled}, "/w/a.rs")->detail, "New conversation") << "a conversation without a title";
  // An agent whose tab was named or numbered goes by that label, as its tab shows it.
  auto named = writes;
  named.tab = records::ConversationTab{"t1", 3, "Timeout fix", records::LabelSource::Name, 1};
  EXPECT_EQ(wb::file_writer_for({named}, "/w/a.rs")->detail, "Timeout fix");
  named.tab->label_source = records::LabelSource::Number;
  named.tab->pane = 1;
  EXPECT_EQ(wb::file_writer_for({named}, "/w/a.rs")->detail, "Tab 3 \u203a 2");
}

// Space s1 (folder /home/dana/src/webapp): a tab t5 showing a file of the space (a preview tab,
// unless the file is `editable`, which gives its source too), and a tab t6 with one shell.
std::string webapp_seed(bool editable = false) {
  return std::string(R"({"tabs": {"s1": [
    {"id": "t5", "spaceId": "s1", "number": 1, "label": "limits.rs")") +
         (editable ? "" : R"(, "preview": true)") + R"(,
     "panes": [{"id": "p5", "number": 1, "label": "1",
                "file": {"path": "/home/dana/src/webapp/src/limits.rs", "name": "limits.rs"}}],
     "layout": {"kind": "pane", "paneId": "p5"}},
    {"id": "t6", "spaceId": "s1", "number": 2, "label": "2", "panes": [{"id": "p6", "number": 1, "label": "1"}],
     "layout": {"kind": "pane", "paneId": "p6"}}]},
  "pane-files": {"p5": {"preview": {"path": "/home/dana/src/webapp/src/limits.rs", "name": "limits.rs", "kind": "code",
      "foreground": "#e6edf3", "highlighted": true, "mtimeMs": 1000, "size": 20, "text": "pub const T: u64 = 30;",
      "lines": [[{"text": "pub const T: u64 = 30;", "color": "#e6edf3"}]]})" +
         (editable ? R"(,
    "source": {"path": "/home/dana/src/webapp/src/limits.rs", "editable": true, "text": "pub const T: u64 = 30;",
               "mtimeMs": 1000, "size": 20})" : "") +
         "}}}";
}

// The workbench of space s1 with tab t5 shown.
auto open_webapp(views_test::ViewHarness& h, const std::string& seed = webapp_seed()) {
  EXPECT_TRUE(h.host.seed(seed));
  return h.open<Workbench>(
      [&](views::workbench::WorkbenchContext& cx) {
        records::SpaceSummary space;
        space.id = "s1";
        space.name = "webapp";
        space.path = "/home/dana/src/webapp";
        Workbench::Start start{space, {}, std::string("t5"), {}, {}};
        return Workbench(views::host_api(h.app()), std::move(start), cx);
      },
      ui::Size{1000, 640});
}

bool drawn_until(views_test::ViewHarness& h, ui::harness::TestWindow& w, const std::function<bool()>& done) {
  return h.run_until([&] {
    w.draw();
    return done();
  });
}

TEST(FilePaneInWorkbench, ShowsThePathInTheSpaceTheWritingAgentAndKeepsThePreviewTab) {
  views_test::ViewHarness h;
  auto [w, v] = open_webapp(h);
  auto root = ui::kit::make_root(w.window(), h.app(), ui::AnyView(v));
  const auto drawn = [&](const std::function<bool()>& done) { return drawn_until(h, w, done); };
  ASSERT_TRUE(drawn([&] { return w.find("file-lines").has_value(); }));
  // The tab opened with the focus asked for: the keyboard is in the file view.
  const auto file_focus = w.window().focus_handle_for("file-view");
  ASSERT_TRUE(file_focus.has_value());
  EXPECT_TRUE(drawn([&] { return file_focus->is_focused(w.window()); }));
  // The chip shows the path inside the space's folder; a preview tab offers "Keep open".
  EXPECT_TRUE(w.find_text("src/").has_value());
  EXPECT_TRUE(w.find_text("limits.rs").has_value());
  EXPECT_FALSE(w.find_text("/home/dana/src/webapp/src/").has_value());
  EXPECT_TRUE(w.find("file-keep-open").has_value());
  EXPECT_FALSE(w.find("file-writer").has_value());
  ASSERT_TRUE(w.click("file-view-options"));
  EXPECT_TRUE(drawn([&] { return w.find_text("Copy relative path").has_value(); }));
  EXPECT_FALSE(w.find_text("Outside the space").has_value());
  // A copy says so in place of its label, then the menu goes by itself.
  ASSERT_TRUE(w.click("menu-row-Copy relative path"));
  EXPECT_TRUE(drawn([&] { return w.find_text("Copied").has_value(); }));
  EXPECT_EQ(h.app().clipboard().read_text(), "src/limits.rs");
  EXPECT_TRUE(w.find_text("Copy path").has_value()) << "still open while it says so";
  EXPECT_TRUE(drawn([&] { return !w.find_text("Copy path").has_value(); }));

  // An agent starts writing the file: the strip names it and the file is read again. The list
  // comes as the sidebar keeps it, every space's agents in it.
  const auto loads = h.requests_to("GET /api/panes/p5/file?");
  auto writing = conversation("c1", {}, {"/home/dana/src/webapp/src/limits.rs"});
  writing.space_id = "s1";
  auto elsewhere = conversation("c9", {}, {});
  elsewhere.space_id = "s2";
  v.update(h.app(), [&](Workbench& wbench, views::workbench::WorkbenchContext& cx) {
    wbench.apply_space_state(std::nullopt, {elsewhere, writing}, {}, {}, cx);
  });
  ASSERT_TRUE(drawn([&] { return w.find("file-writer").has_value(); }));
  EXPECT_TRUE(w.find_text("Claude Code is editing this file").has_value());
  EXPECT_TRUE(w.find_text("Read-only until it is done").has_value());
  EXPECT_TRUE(drawn([&] { return h.requests_to("GET /api/panes/p5/file?") > loads; }));
  // The file read again is shown as before.
  EXPECT_TRUE(drawn([&] { return w.find("file-lines").has_value() && w.find("file-edit").has_value(); }));
  h.save_both_themes(w, std::string(VASDEL_BINARY_DIR) + "/views-checks-file-writer");
  // In a narrow pane the agent's task gives way; the strip's own words stay whole. (Each theme
  // made the pane a view of its own, which reads the file again.)
  w.resize({560, 640});
  ASSERT_TRUE(drawn([&] {
    return w.find("file-lines").has_value() && w.bounds("file-writer") && w.bounds("file-writer")->size.width < 560;
  }));
  const auto strip = *w.bounds("file-writer");
  const auto tail = w.find_text("Read-only until it is done");
  ASSERT_TRUE(tail.has_value());
  EXPECT_LE(tail->bounds.right(), strip.right());
  (void)w.save_png(std::string(VASDEL_BINARY_DIR) + "/views-checks-file-writer-narrow.png");
  w.resize({1000, 640});

  // The agent is done: the strip goes.
  writing.writing.clear();
  writing.written_paths = {"/home/dana/src/webapp/src/limits.rs"};
  v.update(h.app(), [&](Workbench& wbench, views::workbench::WorkbenchContext& cx) {
    wbench.apply_space_state(std::nullopt, {writing}, {}, {}, cx);
  });
  ASSERT_TRUE(drawn([&] { return !w.find("file-writer").has_value(); }));

  // "Keep open" pins the tab on the host; the kept tab offers it no more.
  ASSERT_TRUE(w.click("file-keep-open"));
  ASSERT_TRUE(drawn([&] { return h.requests_to("POST /api/tabs/t5/pin") == 1; }));
  EXPECT_TRUE(drawn([&] { return !w.find("file-keep-open").has_value(); }));
}

// Back on a tab whose file is being edited, the keyboard is in the text again: ctrl-s saves it
// without a click into it first.
TEST(FilePaneInWorkbench, AnEditedFileTakesTheKeysAgainWhenItsTabIsShownAgain) {
  views_test::ViewHarness h;
  auto [w, v] = open_webapp(h, webapp_seed(true));
  auto root = ui::kit::make_root(w.window(), h.app(), ui::AnyView(v));
  const auto drawn = [&](const std::function<bool()>& done) { return drawn_until(h, w, done); };
  ASSERT_TRUE(drawn([&] { return w.find("file-edit").has_value(); }));
  ASSERT_TRUE(w.click("file-edit"));
  ASSERT_TRUE(drawn([&] { return w.find("file-editor").has_value(); }));
  w.type("// longer ");
  ASSERT_TRUE(drawn([&] { return w.find_text("Edited, not saved").has_value(); }));
  const auto shown = [&](const char* tab) { return h.app().read(v).active_tab() == std::optional<std::string>(tab); };
  v.update(h.app(), [](Workbench& wb, views::workbench::WorkbenchContext& cx) { wb.select_tab_by_offset(1, cx); });
  ASSERT_TRUE(drawn([&] { return shown("t6") && !w.find("file-editor").has_value(); }));
  v.update(h.app(), [](Workbench& wb, views::workbench::WorkbenchContext& cx) { wb.select_tab_by_offset(-1, cx); });
  ASSERT_TRUE(drawn([&] { return shown("t5") && w.find_text("Edited, not saved").has_value(); }));
  w.key("ctrl-s");
  ASSERT_TRUE(drawn([&] { return h.requests_to("PUT /api/panes/p5/file") == 1; }));
  const auto stored = h.host.records_text("pane-files");
  ASSERT_TRUE(stored);
  EXPECT_NE(stored->find("// longer pub const T"), std::string::npos) << *stored;
}

// A tab's files and the agents around them change in one hand-over (an agent wrote the shown
// file and opened another beside it): the shown file is read again, as the other one is new.
TEST(FilePaneInWorkbench, ReadsTheShownFileAgainWhenItsAgentsChangeAsTheTabGainsAFile) {
  views_test::ViewHarness h;
  auto [w, v] = open_webapp(h);
  auto root = ui::kit::make_root(w.window(), h.app(), ui::AnyView(v));
  const auto drawn = [&](const std::function<bool()>& done) { return drawn_until(h, w, done); };
  ASSERT_TRUE(drawn([&] { return w.find("file-lines").has_value(); }));
  ASSERT_TRUE(drawn([&] { return h.requests_to("GET /api/panes/p5/file?") >= 1; }));
  const auto loads = h.requests_to("GET /api/panes/p5/file?");

  // The host's tab list says the same, whenever the workbench reads it again.
  ASSERT_TRUE(h.host.seed(R"({"tabs": {"s1": [
    {"id": "t5", "spaceId": "s1", "number": 1, "label": "limits.rs", "preview": true,
     "panes": [{"id": "p5", "number": 1, "label": "1",
                "file": {"path": "/home/dana/src/webapp/src/limits.rs", "name": "limits.rs"}},
               {"id": "p8", "number": 2, "label": "2",
                "file": {"path": "/home/dana/src/webapp/src/main.rs", "name": "main.rs"}}],
     "layout": {"kind": "pane", "paneId": "p5"}}]}})"));
  auto wrote = conversation("c1", {"/home/dana/src/webapp/src/limits.rs"}, {});
  wrote.space_id = "s1";
  v.update(h.app(), [&](Workbench& wbench, views::workbench::WorkbenchContext& cx) {
    records::TabSummary tab = *std::ranges::find_if(wbench.tabs(), [](const auto& t) { return t.id == "t5"; });
    auto added = pane("p8", "/home/dana/src/webapp/src/main.rs");
    added.number = 2;
    tab.panes.push_back(std::move(added));
    wbench.upsert_tab(std::move(tab));
    wbench.apply_space_state(std::nullopt, {wrote}, {}, {}, cx);
  });
  EXPECT_TRUE(drawn([&] { return h.requests_to("GET /api/panes/p5/file?") > loads; }));
}

// An agent of the space that begins writing the shown file, and then has written it, has the kept
// views read their files again each time.
TEST(FilePaneInWorkbench, ReadsTheShownFileAgainWhenAnAgentBeginsAndEndsWritingIt) {
  views_test::ViewHarness h;
  auto [w, v] = open_webapp(h);
  auto root = ui::kit::make_root(w.window(), h.app(), ui::AnyView(v));
  const auto drawn = [&](const std::function<bool()>& done) { return drawn_until(h, w, done); };
  ASSERT_TRUE(drawn([&] { return w.find("file-lines").has_value(); }));
  ASSERT_TRUE(drawn([&] { return h.requests_to("GET /api/panes/p5/file?") >= 1; }));

  const std::string shown = "/home/dana/src/webapp/src/limits.rs";
  auto starts = conversation("c2", {}, {shown});
  auto ends = conversation("c2", {shown}, {});
  for (auto* state : {&starts, &ends}) {
    state->space_id = "s1";
    const auto loads = h.requests_to("GET /api/panes/p5/file?");
    v.update(h.app(), [&](Workbench& wbench, views::workbench::WorkbenchContext& cx) {
      wbench.apply_space_state(std::nullopt, {*state}, {}, {}, cx);
    });
    EXPECT_TRUE(drawn([&] { return h.requests_to("GET /api/panes/p5/file?") > loads; })) << state->written_paths.size();
  }
}

}  // namespace
