/*
 * Checks the listing page's lookups, the shared text, icon and easing helpers, and finally a table
 * laid out in a window. The early tests compare returned values with fixed tables of expectations.
 * The last one opens the Table view, whose render method builds rows from the same cell and row
 * builders the listing uses. That test finds elements through the ids render gives them, so the
 * two must change together. Clicks come back through counters held in the view, while page links
 * come back through an opener registered on the window.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <string>
#include <vector>

#include "theme/kit.hpp"
#include "theme/theme.hpp"
#include "views/view_harness.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/anim.hpp"
#include "views/pages/listing/listing_page.hpp"
#include "views/pages/listing/listing_table.hpp"
#include "views/common/texts.hpp"

namespace {

namespace listing = views::pages::listing;

TEST(ListingTable, ColumnIconsMatchWholeTitlesExactly) {
  // A null icon means the lookup must return nothing. Matching is by exact case and full length:
  // "Status" has an icon but "status" has none, and neither "Started" nor "Name " may match its
  // longer or shorter neighbour.
  const std::pair<const char*, const char*> cases[] = {
      {"Name", "text"},        {"Title", "text"},          {"Kind", "container"},   {"Space", "space"},
      {"Steps", "check"},      {"Ports", "open"},          {"Status", "pull-request"}, {"Branch", "branch"},
      {"Author", "user"},      {"Folder", "folder"},       {"Uptime", "clock"},     {"Updated", "clock"},
      {"Created", "clock"},    {"Workspace", "general"},   {"Repository", "repo"},  {"Started by", "bot"},
      {"Last action", "terminal"},
      {"status", nullptr},     {"Started", nullptr},       {"", nullptr},           {"Name ", nullptr},
      {"CPU", nullptr},
  };
  for (const auto& [title, icon] : cases) {
    SCOPED_TRACE(title);
    const auto got = listing::ListingPage::column_icon(title);
    if (icon) {
      // An assert, not an expect: it leaves the test before the next line could dereference an
      // empty optional.
      ASSERT_TRUE(got.has_value());
      EXPECT_EQ(*got, icon);
    } else {
      EXPECT_FALSE(got.has_value());
    }
  }
  // Unlike the column lookup, this one has a fallback. An empty kind or a wrongly cased "Servers"
  // yields "container", while "other" is a real entry with its own icon.
  const std::pair<const char*, const char*> kinds[] = {
      {"servers", "terminal"}, {"builds", "build"}, {"other", "host"},
      {"containers", "container"}, {"", "container"}, {"Servers", "container"},
  };
  for (const auto& [kind, icon] : kinds) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(listing::ListingPage::process_kind_icon(kind), icon);
  }
}

TEST(ListingTable, ThePullRequestTableNamesItsWorkspaceOnlyWhenAskedTo) {
  // Comparing whole title lists pins order and count together, so an extra or moved column fails
  // too.
  auto titles = [](const std::vector<listing::ListingColumn>& columns) {
    std::vector<std::string> out;
    for (const auto& c : columns) out.emplace_back(c.title);
    return out;
  };
  const auto one = listing::ListingPage::table_columns(false);
  const auto all = listing::ListingPage::table_columns(true);
  EXPECT_EQ(titles(one), (std::vector<std::string>{"Status", "Title", "Repository", "Branch", "Author", "Updated"}));
  EXPECT_EQ(titles(all),
            (std::vector<std::string>{"Status", "Title", "Workspace", "Repository", "Branch", "Author", "Updated"}));
  for (const auto& c : all) {
    SCOPED_TRACE(std::string(c.title));
    EXPECT_TRUE(c.sortable);
    EXPECT_FALSE(c.max_width.has_value());
    EXPECT_FALSE(c.icon.has_value());
    EXPECT_EQ(c.align_end, c.title == "Updated");
    // Title is the one column without a width, which lets it absorb the space the others leave.
    EXPECT_EQ(c.width.has_value(), c.title != "Title");
  }
  // Index 2 is the workspace column only in the longer list. An empty optional compares unequal to
  // a number, so a missing width fails here without being dereferenced.
  EXPECT_EQ(all[2].width, 140.f);
  EXPECT_EQ(one.back().width, 80.f);
}

TEST(ListingTable, HeadingSizesAndThePulseCurve) {
  // Levels 0, 6 and 255 all give the base size of 14. The second argument is a plain multiplier:
  // level 1 at 1.5 gives 45.
  const std::pair<int, float> levels[] = {{0, 14}, {1, 30}, {2, 20}, {3, 18}, {4, 16}, {5, 15}, {6, 14}, {255, 14}};
  for (const auto& [level, size] : levels) {
    SCOPED_TRACE(level);
    EXPECT_FLOAT_EQ(views::ui::heading_size_for_level(static_cast<std::uint8_t>(level), 1.f), size);
    EXPECT_FLOAT_EQ(views::ui::heading_size_for_level(static_cast<std::uint8_t>(level), 1.5f), size * 1.5f);
  }
  // The pulse climbs to 1 at the midpoint and falls back to 0. The value at 0.125 tells it from a
  // straight ramp, which would give 0.25 there.
  const std::pair<float, float> points[] = {{0, 0}, {0.125f, 0.125f}, {0.25f, 0.5f}, {0.5f, 1}, {0.75f, 0.5f}, {1, 0}};
  for (const auto& [t, v] : points) {
    SCOPED_TRACE(t);
    EXPECT_NEAR(views::ui::ease_pulse(t), v, 1e-6);
  }
  // The settling curve of moved rows: 1 − (1 − t)^5.
  const std::pair<float, float> settling[] = {{0, 0}, {0.5f, 0.96875f}, {1, 1}};
  // At the midpoint this is 1 − 0.5^5 = 1 − 0.03125 = 0.96875.
  for (const auto& [t, v] : settling) EXPECT_NEAR(views::ui::ease_out_quint(t), v, 1e-6) << t;
  // Adding 0.01f repeatedly gathers rounding error, so the bound has a little slack to let in the
  // sample near 1.
  for (float t = 0; t <= 1.0001f; t += 0.01f) {
    EXPECT_NEAR(views::ui::ease_pulse(t), views::ui::ease_pulse(1 - t), 1e-5) << t;
    EXPECT_GE(views::ui::ease_pulse(t), 0);
    EXPECT_LE(views::ui::ease_pulse(t), 1);
  }
  // No jump where the pieces meet.
  for (float t : {0.25f, 0.5f, 0.75f})
    EXPECT_NEAR(views::ui::ease_pulse(t - 1e-4f), views::ui::ease_pulse(t + 1e-4f), 1e-3) << t;
}

TEST(ListingTable, TheTrimmedInputTextDropsWhiteSpaceAtBothEnds) {
  views_test::ViewHarness h;
  // The no-break space and the ideographic space take several bytes in UTF-8, so trimming only
  // ASCII blanks would fail the fourth case. Inner spaces stay.
  const std::pair<const char*, const char*> cases[] = {
      {"   ", ""}, {"", ""}, {"  owner/repo \t", "owner/repo"}, {"\u00A0runner one\u3000", "runner one"}, {"a b", "a b"},
  };
  for (const auto& [typed, trimmed] : cases) {
    SCOPED_TRACE(typed);
    // The state is built inside the view's factory because set_text needs that view's context.
    // Each case gets a new one, so no text carries over.
    auto input = h.app().new_view<ui::kit::InputState>([&](auto& cx) {
      ui::kit::InputState s;
      s.set_text(typed, cx);
      return s;
    });
    EXPECT_EQ(views::ui::read_trimmed_input_text(input.read(h.app())), trimmed);
  }
}

// Every header and process-kind icon, to see that each draws.
ui::AnyElement icons(ui::App& app) {
  auto row = ui::div().id("header-icons").flex_row().gap(ui::px(12)).p(ui::px(12));
  const auto color = theme::to_ui(theme::get_or_build_current(app)->fg_subtle());
  // Each title here must have an icon, since the lookup result is dereferenced unchecked. Titles
  // left out, such as "Updated", share an icon with one listed.
  for (const char* title : {"Name", "Kind", "Space", "Steps", "Ports", "Status", "Branch", "Author", "Folder", "Uptime",
                            "Workspace", "Repository", "Started by", "Last action"})
    row = std::move(row).child(views::ui::make_icon(*listing::ListingPage::column_icon(title), 16, color));
  for (const char* kind : {"servers", "builds", "other", "containers"})
    row = std::move(row).child(views::ui::make_icon(listing::ListingPage::process_kind_icon(kind), 16, color));
  return row;
}

// A pull-request table: a fixed status column, a title that takes the rest, an align-end time.
struct Table {
  bool linked_second = false;
  // Raised by the row click handlers and read back by the test.
  int clicks_first = 0, clicks_second = 0;
  ui::AnyElement render(ui::Window&, ui::Context<Table>& cx) {
    auto& app = cx.app();
    // At zoom 100 in a 640 wide window, the fixed columns take 96 + 80, leaving 464 for the title
    // column, padding included.
    const std::vector<listing::ListingColumn> columns = {
        {96.f, std::nullopt, "Status", std::nullopt, false, true},
        {std::nullopt, std::nullopt, "Title", std::nullopt, false, true},
        {80.f, std::nullopt, "Updated", std::nullopt, true, true},
    };
    // Click handlers run after render has returned, so they hold this weak handle by value instead
    // of references to locals.
    auto weak = cx.weak_view();
    // The member pointer picks which counter a row raises, so one lambda serves both rows. The id
    // suffixes are what the test looks up.
    auto row = [&](std::string id, std::string status, std::string title, std::string updated, bool linked, int Table::*counter) {
      std::vector<ui::AnyElement> cells;
      cells.push_back(listing::build_table_cell(app, columns[0], ui::text(status).id(id + "-status")));
      cells.push_back(listing::build_table_cell(
          app, columns[1], views::ui::build_sized_text(title, 13 * theme::ui_zoom_factor(app), theme::to_ui(theme::get_or_build_current(app)->fg())).id(id + "-title")));
      cells.push_back(listing::build_table_cell(app, columns[2], ui::text(updated).id(id + "-updated")));
      std::optional<listing::RowLink> link;
      if (linked) {
        link = listing::RowLink{records::saved_page::Home{}, title};
      }
      return listing::build_table_row(
          app, id, std::move(cells),
          [weak, counter](ui::Window&, ui::App& a) { (void)weak.update(a, [&](Table& t, auto&) { ++(t.*counter); }); },
          std::move(link));
    };
    const auto colors = theme::get_or_build_current(app);
    // The first title is long enough to need cutting short, and the row without cells or handler
    // shows that the minimum height does not depend on content.
    return ui::div()
        .size_full()
        .flex_col()
        .bg(theme::to_ui(colors->panel()))
        .text_color(theme::to_ui(colors->fg_muted()))
        .text_size(ui::px(13 * theme::ui_zoom_factor(app)))
        .child(row("pr-1", "Open", "Fix the login redirect after an expired session in the web client and its tests",
                   "2h", true, &Table::clicks_first))
        .child(row("pr-2", "Merged", "Bump the build image", "3d", linked_second, &Table::clicks_second))
        .child(listing::build_table_row(app, "pr-empty", {}, nullptr, std::nullopt))
        .child(views::ui::build_centered_message(app, "No pull requests match these filters"))
        .child(icons(app));
  }
};

void install(ui::App& app, bool dark) {
  theme::ThemeSetting s;
  // The mode and the flag passed below always agree, so the outcome does not hinge on which one
  // takes precedence.
  s.mode.kind = dark ? records::ThemeMode::Kind::Dark : records::ThemeMode::Kind::Light;
  theme::install_setting(app, s, dark);
}

TEST(ListingTable, CellsTakeTheirColumnsWidthsAndRowsAnswerClicks) {
  for (const int zoom : {100, 150}) {
    for (const bool dark : {true, false}) {
      SCOPED_TRACE(fmt::format("zoom {} {}", zoom, dark ? "dark" : "light"));
      // A new harness for each combination starts the counters at zero. Theme and zoom are set
      // before the window opens, so the view is first built with them.
      views_test::ViewHarness h;
      install(h.app(), dark);
      theme::set_ui_zoom_percent(h.app(), zoom);
      const float z = zoom / 100.f;
      auto [window, view] = h.open<Table>([](auto&) { return Table{}; }, {640, 320});
      // A linked row opens its page through the window's page opener.
      std::vector<records::SavedPage> opened;
      views::page_link::register_page_opener(window.window(), [&](records::SavedPage page, ui::Window&, ui::App&) {
        opened.push_back(std::move(page));
      });
      const auto row = *window.bounds("pr-1");
      EXPECT_NEAR(row.size.width, 640, 0.5);
      EXPECT_GE(row.size.height, 40 * z - 0.5);
      EXPECT_GE(window.bounds("pr-empty")->size.height, 40 * z - 0.5);

      // The fixed columns keep their widths; the title takes the rest and cuts its text short.
      const auto status = *window.bounds("pr-1-status");
      const auto title = *window.bounds("pr-1-title");
      const auto updated = *window.bounds("pr-1-updated");
      // The 12 pixel inset, 0.75 × 16, does not grow with zoom, while column widths do. At zoom
      // 150 the title starts at 96 × 1.5 + 12 = 156.
      const float rem = 16;
      EXPECT_NEAR(status.origin.x, 0.75f * rem, 1);
      EXPECT_NEAR(title.origin.x, 96 * z + 0.75f * rem, 1);
      // At zoom 150 the limit is 640 − 120 − 12 = 508, plus half a pixel for rounding.
      EXPECT_LE(title.origin.x + title.size.width, 640 - 80 * z - 0.75f * rem + 0.5f);
      // An align-end cell keeps its content at its right edge.
      EXPECT_NEAR(updated.origin.x + updated.size.width, 640 - 0.75f * rem, 1);
      // The second row's short title starts where the first's does: columns line up.
      EXPECT_NEAR(window.bounds("pr-2-title")->origin.x, title.origin.x, 0.5);

      ASSERT_TRUE(window.click("pr-2"));
      // Clicking a cell rather than the row shows that the click reaches the row's handler.
      ASSERT_TRUE(window.click("pr-1-updated"));
      h.run_until_idle();
      EXPECT_EQ(view.read(h.app()).clicks_first, 1);
      EXPECT_EQ(view.read(h.app()).clicks_second, 1);

      // Only a linked row carries the page link (drag, middle click, "Open in new tab").
      EXPECT_TRUE(window.find("pr-1-page").has_value());
      EXPECT_FALSE(window.find("pr-2-page").has_value());
      window.click(row.center(), ui::MouseButton::Middle);
      h.run_until_idle();
      ASSERT_EQ(opened.size(), 1u);
      EXPECT_TRUE(std::holds_alternative<records::saved_page::Home>(opened[0]));
      // The middle click went to the page opener alone, so the row's own counter must not have
      // moved.
      EXPECT_EQ(view.read(h.app()).clicks_first, 1);

      EXPECT_TRUE(window.find_text("No pull requests match these filters").has_value());
      // Theme and zoom are part of the file name, so the four runs do not overwrite each other's
      // picture.
      ASSERT_TRUE(window.save_png(
          fmt::format("{}/views-tasks-listing-table-{}-{}.png", VASDEL_BINARY_DIR, dark ? "dark" : "light", zoom)));
    }
  }
}

}  // namespace
