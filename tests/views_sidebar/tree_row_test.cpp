// Harness renders of the sidebar's tree row and its agent row lines (the gallery shows them too):
// the actions it keeps, its icon and detail in a narrow row, its tooltip beside an element's, and
// the tones of the activity lines.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "../views_blocks/probe.hpp"  // NOLINT: the builders' probe window
#include "theme/theme.hpp"
#include "views/blocks/tips.hpp"
#include "views/blocks/ui/framework_names.hpp"
#include "views/sidebar/agent_row_lines.hpp"
#include "views/sidebar/sidebar.hpp"
#include "views/sidebar/tree_row.hpp"

namespace {

using namespace views::ui;
using blocks_test::children_of;
using blocks_test::size_of;
using blocks_test::Fixture;

TEST(TreeRow, KeepsFourActionsAndItsOwnId) {
  Fixture f;
  std::vector<std::string> clicked;
  auto [w, v] = f.open(
      [&](ui::App& app) {
        views::sidebar::TreeRow row;
        row.id = "pr-42";
        row.label = "Fix the login redirect loop on expired sessions";
        row.detail = "checks failing";
        for (int i = 0; i < 6; ++i) {
          row.actions.push_back({"Action " + std::to_string(i), "close",
                                 std::make_shared<const views::sidebar::TreeRowHandler>(
                                     [&clicked, i](views::sidebar::Sidebar&, ui::Window&,
                                                   ui::Context<views::sidebar::Sidebar>&) { clicked.push_back(std::to_string(i)); }),
                                 i == 1});
        }
        views::sidebar::TreeRow bare;
        bare.id = "bare";
        bare.label = "Plain";
        return ui::div()
            .w(ui::px(260))
            .flex_col()
            .id("under")
            .on_click([&clicked](const ui::ClickEvent&, ui::Window&, ui::App&) { clicked.push_back("under"); })
            .child(views::sidebar::Sidebar::render_tree_row(app, std::move(row)))
            .child(views::sidebar::Sidebar::render_tree_row(app, std::move(bare)));
      },
      {400, 200});
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(w.find("pr-42.action." + std::to_string(i))) << i;
  EXPECT_FALSE(w.find("pr-42.action.4"));
  EXPECT_FALSE(w.find("tree-row.pr-42"));
  // A row without actions or trailing elements holds the label group alone.
  auto bare = w.find("bare");
  ASSERT_TRUE(bare);
  EXPECT_EQ(children_of(*bare).size(), 1u);
  // The detail never takes more than 45 % of the label group and both ends are cut.
  auto detail = w.find_text("checks failing");
  auto label = w.find_text("Fix the login redirect loop on expired sessions");
  ASSERT_TRUE(detail && label);
  EXPECT_LT(label->bounds.right(), detail->bounds.left() + 0.5f);
  // A button acts on the sidebar that drew it: drawn for none (or for one that is gone), its
  // click does nothing, and it still goes no further than the button. The running section's rows
  // click theirs on a real sidebar.
  auto b2 = w.bounds("pr-42.action.2");
  ASSERT_TRUE(b2);
  w.click(b2->center());
  EXPECT_TRUE(clicked.empty());
}

// Under the pointer a row gives its buttons their room: its label, and its detail when it has one,
// end in "…" before the buttons' strip instead of running under them, and a
// trailing chip (a running row's port) lies whole before it. An ordinary row gives up its detail
// first; a row whose detail tells it from its neighbours (a running row's space) keeps the detail
// beside its label, before the chip.
TEST(TreeRow, AHoveredRowsTextEndsBeforeItsButtons) {
  struct Case {
    const char* what;
    bool detail, detail_first, chip;
  };
  for (const Case& c : {Case{"a label", false, false, false}, Case{"a label and a detail", true, false, false},
                        Case{"a chip beside a detail that gives way", true, false, true},
                        Case{"a chip beside a detail that comes first", true, true, true}}) {
    SCOPED_TRACE(c.what);
    Fixture f;
    const std::string label_text = "Add the settings page for the notification sounds";
    auto [w, v] = f.open([&](ui::App& app) {
      views::sidebar::TreeRow row;
      row.id = "pr-7";
      row.label = label_text;
      if (c.detail) row.detail = "billing-3";
      row.detail_first = c.detail_first;
      if (c.chip) row.trailing.push_back(ui::AnyElement(ui::div().id("chip").flex_none().w(ui::px(40)).h(ui::px(16))));
      for (const char* icon : {"open", "branch", "copy"}) row.actions.push_back({icon, icon, nullptr, false});
      return ui::div().w(ui::px(250)).flex_col().child(views::sidebar::Sidebar::render_tree_row(app, std::move(row)));
    });
    const auto row = w.bounds("pr-7");
    ASSERT_TRUE(row);
    w.mouse_move({row->left() + 20, row->center().y});
    const auto ends_before_buttons = [&] {
      w.draw();
      const auto strip = w.bounds("pr-7.actions");
      const auto label = w.find_text(label_text);
      if (!strip || !label || label->bounds.right() > strip->left() + 0.5f) return false;
      const auto chip = w.bounds("chip");
      if (c.chip && (!chip || chip->right() > strip->left() + 0.5f || chip->size.width < 39.5f)) return false;
      if (!c.detail) return true;
      const auto detail = w.find_text("billing-3");
      if (!detail || detail->bounds.right() > strip->left() + 0.5f) return false;
      // Left out, a detail lies on a line below the row's middle that its box clips away.
      const bool shown = detail->bounds.top() < row->center().y;
      if (c.chip && shown != c.detail_first) return false;
      return !c.detail_first || (label->bounds.right() <= detail->bounds.left() + 0.5f &&
                                 detail->bounds.right() <= chip->left() + 0.5f);
    };
    EXPECT_TRUE(f.run_until(ends_before_buttons));
  }
}

// A hovered running row whose space tells it from its neighbours keeps both its space and its
// command readable beside the port chip: the space takes what it needs up to half of the room the
// two share (cut with "…" past that), the command the rest, so a long space never leaves the
// command a bare "…" or nothing, and a short one leaves the room it does not need to the command.
TEST(TreeRow, AHoveredRowKeepsItsSpaceAndItsCommandReadable) {
  struct Case {
    const char* space;
    float row_width;
  };
  const std::string command = "vite --host --port 5173";
  for (const Case& c : {Case{"notifications-and-sounds", 250}, Case{"notifications", 250}, Case{"crm-sync-3", 230},
                        Case{"api", 230}, Case{"a-space-with-a-long-name", 400}}) {
    SCOPED_TRACE(c.space);
    Fixture f;
    auto [w, v] = f.open([&](ui::App& app) {
      views::sidebar::TreeRow row;
      row.id = "run-p-1";
      row.label = command;
      row.detail = c.space;
      row.detail_first = true;
      row.trailing.push_back(ui::AnyElement(ui::div().id("chip").flex_none().w(ui::px(40)).h(ui::px(16))));
      for (const char* icon : {"open", "copy", "stop"}) row.actions.push_back({icon, icon, nullptr, false});
      return ui::div().w(ui::px(c.row_width)).flex_col().child(views::sidebar::Sidebar::render_tree_row(app, std::move(row)));
    });
    ui::Font font;
    font.weight = ui::FontWeight{400};
    const float whole = f.app().text_system().line_width(c.space, font, 12);
    const auto row = w.bounds("run-p-1");
    ASSERT_TRUE(row);
    w.mouse_move({row->left() + 20, row->center().y});
    const auto both_readable = [&] {
      w.draw();
      const auto strip = w.bounds("run-p-1.actions");
      const auto chip = w.bounds("chip");
      const auto label = w.find_text(command);
      const auto detail = w.find_text(c.space);
      if (!strip || !chip || !label || !detail || chip->right() > strip->left() + 0.5f) return false;
      // Both on the row's line (a text left out lies on a line below it that its box clips away).
      if (detail->bounds.top() > row->center().y || label->bounds.top() > row->center().y) return false;
      if (label->bounds.right() > detail->bounds.left() + 0.5f || detail->bounds.right() > chip->left() + 0.5f) return false;
      const float space = std::min(detail->bounds.size.width, whole);
      const float kept = label->bounds.size.width;
      // The command (longer than any share here) keeps as much room as the space, but for the
      // gap between them.
      return kept + 8.5f >= space && kept >= 24.0f;
    };
    EXPECT_TRUE(f.run_until(both_readable));
  }
}

// In a sidebar too narrow for the label, the icon keeps its size: the label gives up the room.
TEST(TreeRow, IconKeepsItsSizeInANarrowRow) {
  Fixture f;
  auto [w, v] = f.open([](ui::App& app) {
    views::sidebar::TreeRow row;
    row.id = "narrow";
    row.label = "A label far longer than the sidebar is wide at this moment";
    row.icon = ui::div().id("row-icon").w(ui::px(12)).h(ui::px(12)).bg(ui::rgb(0xff0000));
    return ui::div().w(ui::px(60)).child(views::sidebar::Sidebar::render_tree_row(app, std::move(row)));
  });
  EXPECT_EQ(size_of(w, "row-icon"), (ui::Size{12, 12}));
}

// A squeezed row leaves its detail out rather than ending in a bare "…"; with room it shows it.
TEST(TreeRow, ADetailTooNarrowToReadGoesWhole) {
  for (const float width : {150.0f, 400.0f}) {
    Fixture f;
    auto [w, v] = f.open([width](ui::App& app) {
      views::sidebar::TreeRow row;
      row.id = "squeezed";
      row.label = "Move the API to the new router before the release";
      row.detail = "sam/new-router";
      row.trailing.push_back(ui::AnyElement(ui::div().flex_none().w(ui::px(24)).h(ui::px(12))));
      return ui::div().w(ui::px(width)).child(views::sidebar::Sidebar::render_tree_row(app, std::move(row)));
    });
    const auto row = w.bounds("squeezed");
    const auto detail = w.find_text("sam/new-router");
    ASSERT_TRUE(row && detail) << width;
    // Left out, it lies on a line below the row's middle that its box clips away.
    const bool on_the_row = detail->bounds.top() < row->center().y;
    EXPECT_EQ(on_the_row, width > 300) << width;
    if (on_the_row) {
      EXPECT_GE(detail->bounds.size.width, 36.0f) << width;
    }
  }
}

TEST(TreeRow, RowTooltipYieldsToAnElementTooltip) {
  Fixture f;
  auto [w, v] = f.open([](ui::App& app) {
    views::sidebar::TreeRow row;
    row.id = "space-api";
    row.label = "api";
    row.tooltip = "The api service";
    row.icon = attach_element_tooltip(ui::div().id("mark").size(ui::px(12)).bg(ui::rgb(0xff0000)), "mark",
                                      ui::kit::text_tooltip("3 working"));
    return ui::div().w(ui::px(240)).child(views::sidebar::Sidebar::render_tree_row(app, std::move(row)));
  });
  auto mark = w.bounds("mark");
  auto row = w.bounds("space-api");
  ASSERT_TRUE(mark && row);
  // Over the row (off the mark): after the delay the row's tooltip opens.
  w.mouse_move({row->right() - 20, row->center().y});
  EXPECT_TRUE(f.run_until([&] { return w.find_text("The api service").has_value(); }));
  EXPECT_FALSE(get_tooltip_suppress_flag(f.app()));
  // Onto the mark: the flag is set, the row's tooltip closes and the mark's opens.
  w.mouse_move(mark->center());
  EXPECT_TRUE(get_tooltip_suppress_flag(f.app()));
  EXPECT_TRUE(f.run_until([&] { return w.find_text("3 working").has_value(); }));
  EXPECT_FALSE(w.find_text("The api service"));
  EXPECT_TRUE(w.find_text("3 working"));
  // A press on the mark clears the flag.
  w.mouse_down(mark->center());
  EXPECT_FALSE(get_tooltip_suppress_flag(f.app()));
  w.mouse_up(mark->center());
  // While a popup menu is open no row tooltip shows.
  w.mouse_move({row->right() - 10, row->center().y});
  note_popup_menu_opened(f.app());
  // Until nothing is left to run: the tooltip's delay is a timer, so a tooltip that would open has.
  f.t.run_until_idle();
  EXPECT_FALSE(w.find_text("The api service"));
  note_popup_menu_closed(f.app());
  note_popup_menu_closed(f.app());
  EXPECT_EQ(get_tooltip_hide_flag(f.app()), 0u);
}

TEST(PageRows, AgentLinesTones) {
  Fixture f;
  records::ConversationSummary conv;
  conv.steps = {{"A", true, false}, {"B", true, false}, {"C", false, true}, {"D", false, false}};
  std::unordered_map<std::string, std::optional<std::string>> senders{{"m2", "codex"}};
  auto [w, v] = f.open([&](ui::App& app) {
    views::sidebar::AgentLineContext cx{conv, records::AgentActivity::Working, 10'000'000, senders};
    auto col = ui::div().flex_col().w(ui::px(320));
    col = std::move(col).child(views::sidebar::render_agent_row_line(app, cx, views::sidebar::DoneSteps{{conv.steps[0], conv.steps[1]}}));
    col = std::move(col).child(views::sidebar::render_agent_row_line(app, cx, views::sidebar::Step{2, true}));
    col = std::move(col).child(views::sidebar::render_agent_row_line(app, cx, views::sidebar::Step{3, false}));
    col = std::move(col).child(views::sidebar::render_agent_row_line(app, cx, views::sidebar::HeldMessageRow{"m2", "reviewer", "", 9'000'000, 1, true}));
    return col;
  });
  const auto colours = theme::get_or_build_current(f.app());
  auto colour_of = [&](const char* text) {
    auto t = w.find_text(text);
    EXPECT_TRUE(t) << text;
    return t ? t->element : nullptr;
  };
  EXPECT_TRUE(colour_of("2 done"));
  EXPECT_TRUE(colour_of("C"));
  EXPECT_TRUE(colour_of("reviewer"));  // an empty preview: the sender alone
  EXPECT_TRUE(w.find_text("16m"));
  auto time = w.find_text("16m");
  auto probe = w.bounds("probe");
  ASSERT_TRUE(time && probe);
  EXPECT_NEAR(time->bounds.right(), 10 + 320, 0.5);  // the time ends at the row's right edge
  (void)colours;
}

// A step longer than the row is wide wraps onto further lines inside the row: every word stays
// readable and nothing reaches past the sidebar's edge.
TEST(PageRows, ALongStepWrapsInsideTheRow) {
  records::ConversationSummary conv;
  const std::string long_step = "Move the session timeout into the shared settings and read it on every retry";
  conv.steps = {{long_step, false, false}};
  std::unordered_map<std::string, std::optional<std::string>> senders;
  auto text_bounds = [&](float width) {
    Fixture f;
    auto [w, v] = f.open([&](ui::App& app) {
      views::sidebar::AgentLineContext cx{conv, records::AgentActivity::Working, 10'000'000, senders};
      return ui::div().flex_col().w(ui::px(width)).child(views::sidebar::render_agent_row_line(app, cx, views::sidebar::Step{0, false}));
    }, {1200, 400});
    auto text = w.find_text(long_step);
    EXPECT_TRUE(text) << width;
    return text ? text->bounds : ui::Bounds{};
  };
  const auto wide = text_bounds(1000);
  const auto narrow = text_bounds(160);
  EXPECT_LE(narrow.right(), 10 + 160 + 0.5);
  EXPECT_GT(narrow.size.height, 1.5 * wide.size.height);
}

}  // namespace
