// The library item row: its leading mark by kind, commit key, detail line, time, and the forge
// button that takes the time's place under the pointer.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "probe.hpp"
#include "view_harness.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/library/item_row.hpp"
#include "views/model/issues/issue_texts.hpp"

namespace library_row_test {

namespace {

using namespace views::library;
using blocks_test::Fixture;

// The tests pass this fixed clock, in milliseconds, as the current time, so the ages the rows show
// don't depend on when the tests run.
constexpr std::int64_t kNow = 1'700'000'000'000;

// Builds an item with the fields the row tests share; a test sets url, status, detail or last_at
// itself where it needs them. The item is dated 5 * 60 * 1000 = 300,000 ms before kNow, which is
// why the layout test looks for "5m".
records::LibraryItem item(std::string kind, std::string key = "k", std::string title = "Title") {
  records::LibraryItem i;
  i.kind = std::move(kind);
  i.key = std::move(key);
  i.title = std::move(title);
  i.last_at = static_cast<double>(kNow - 5 * 60 * 1000);
  return i;
}


TEST(LibraryRow, DetailLineAndNumbers) {
  // Takes the detail as an optional because a request without one gives no number, even when its
  // address holds one (see "address without detail").
  auto pr = [](std::string url, std::optional<std::string> detail) {
    auto i = item("pull-request");
    i.url = std::move(url);
    i.detail = std::move(detail);
    return i;
  };
  // Here the number comes with the branch's request record, and the item has no url or detail of
  // its own. The request's address is the forge-specific input behind the sign, # or !.
  auto branch = [](std::string url, std::uint32_t number) {
    auto i = item("branch");
    i.pull_request = records::BranchPullRequest{number, std::move(url), "open", std::nullopt};
    return i;
  };
  auto commit = item("commit");
  commit.detail = "Fix the login";
  auto commit_without_text = item("commit");
  // An empty string is a detail that is set but has nothing to show, which is not the same as none
  // at all. It must be dropped along with its separator, leaving "main" and not " · main".
  commit_without_text.detail = "";
  struct Case {
    const char* name;
    records::LibraryItem item;
    std::optional<std::string> place;
    std::string detail;
  };
  // The line has up to two parts, the number or commit text and then the place, joined by a middle
  // dot only when both are there. A number counts only if its digits run to the end of the address
  // or to a "/" or "#": pull/42/files gives #42 and merge_requests/7#note gives !7, but pull/42x
  // gives nothing.
  const std::vector<Case> cases = {
      {"request number", pr("https://github.com/o/r/pull/42", "x"), std::nullopt, "#42"},
      {"number and place", pr("https://github.com/o/r/pull/42/files", "x"), "Ada in api", "#42 \u00b7 Ada in api"},
      {"gitlab request", pr("https://gitlab.com/o/r/-/merge_requests/7#note", "x"), std::nullopt, "!7"},
      {"no number in the address", pr("https://github.com/o/r/pull/42x", "x"), "Ada", "Ada"},
      {"address without detail", pr("https://github.com/o/r/pull/42", std::nullopt), std::nullopt, ""},
      {"branch with its request", branch("https://github.com/o/r/pull/9", 9), std::nullopt, "#9"},
      {"branch with a merge request", branch("https://gitlab.example/o/r/-/merge_requests/3", 3), "here", "!3 \u00b7 here"},
      {"commit detail", commit, std::nullopt, "Fix the login"},
      {"empty commit detail is no part", commit_without_text, "main", "main"},
      {"other kinds: place only", item("document"), "Ada", "Ada"},
      {"nothing at all", item("link"), std::nullopt, ""},
      {"empty place is no part", item("link"), "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(detail_line(c.item, c.place), c.detail) << c.name;
}

TEST(LibraryRow, CommitKeysTimesAndForgeLabels) {
  EXPECT_EQ(short_commit_key("0123456789abcdef0123456789abcdef01234567"), "0123456");
  EXPECT_EQ(short_commit_key("abc1234"), "abc1234");
  // The key is nine bytes long, and a cut after seven would leave 0xc3 without its second byte,
  // which is invalid UTF-8. The key is then returned whole.
  EXPECT_EQ(short_commit_key("abcdef\xc3\xa9z"), "abcdef\xc3\xa9z") << "the 8th byte continues a character";
  EXPECT_EQ(state::issues::forge_link_label("https://github.com/o/r/pull/1"), "Open on GitHub");
  // The host is matched whatever its case, and a subdomain counts. The next case shows that the
  // match must start at a dot: notgithub.com merely ends in the same letters.
  EXPECT_EQ(state::issues::forge_link_label("https://api.GitHub.com/o/r/pull/1"), "Open on GitHub");
  EXPECT_EQ(state::issues::forge_link_label("https://notgithub.com/o/r/pull/1"), "Open on the forge");
  EXPECT_EQ(state::issues::forge_link_label("https://gitlab.example.org/o/r/-/merge_requests/1"), "Open on GitLab");
  EXPECT_EQ(state::issues::forge_link_label("https://example.org/review/1"), "Open on the forge");
}

TEST(LibraryRow, LeadingMarkByKind) {
  // The two requests each lack one thing: this one has a status but an address of no known forge,
  // the other a known forge but no status. Both must fall back to the plain request icon.
  auto with_request = item("pull-request");
  with_request.url = "https://example.org/o/r/pull/3";
  with_request.status = "merged";
  auto no_status = item("pull-request");
  no_status.url = "https://github.com/o/r/pull/3";
  struct Case {
    const char* name;
    records::LibraryItem item;
    std::string icon;
  };
  // Kinds are compared exactly, so "Pull-Request" and the empty kind both end at the document
  // icon, the fallback.
  const std::vector<Case> cases = {
      {"branch", item("branch"), "icons/branch.svg"},
      {"commit", item("commit"), "icons/commit.svg"},
      {"artifact", item("artifact"), "icons/sparkles.svg"},
      {"image", item("image"), "icons/image.svg"},
      {"issue", item("issue"), "icons/issues.svg"},
      {"link", item("link"), "icons/link.svg"},
      {"file", item("file"), "icons/document.svg"},
      {"empty kind", item(""), "icons/document.svg"},
      {"case differs", item("Pull-Request"), "icons/document.svg"},
      {"request without forge logo", with_request, "icons/pull-request.svg"},
      {"request without status", no_status, "icons/pull-request.svg"},
  };
  for (const auto& c : cases) {
    Fixture f;
    auto [w, v] = f.open([&](ui::App& app) {
      return ui::div().w(ui::px(400)).child(render_item_row(app, "row", c.item, std::nullopt, kNow, false, ui::black()));
    });
    const auto icons = views_test::painted_icons(w);
    // Stops the test before front() is called on an empty vector, which would be undefined. Icons
    // painted after the first are not checked.
    ASSERT_FALSE(icons.empty()) << c.name;
    EXPECT_EQ(icons.front(), c.icon) << c.name;
  }
}

TEST(LibraryRow, LayoutDetailCellAndTime) {
  for (int zoom : {100, 150}) {
    Fixture f;
    f.zoom(zoom);
    auto commit = item("commit", "0123456789abcdef", "Fix the login form");
    auto [w, v] = f.open([&](ui::App& app) {
      return ui::div()
          .w(ui::px(500))
          .flex_col()
          .child(render_item_row(app, "with", commit, std::string("Ada in api"), kNow, false, ui::black()))
          .child(render_item_row(app, "without", item("link", "l", "Docs"), std::nullopt, kNow, true, ui::black()));
    });
    const float z = zoom / 100.0f;
    // The height follows the zoom, 28 px at 100 and 42 px at 150, while the width stays at the 500
    // px given by the container.
    EXPECT_EQ(w.bounds("with")->size.height, 28 * z);
    EXPECT_EQ(w.bounds("with")->size.width, 500);
    EXPECT_TRUE(w.find_text("0123456"));
    EXPECT_FALSE(w.find_text("0123456789abcdef"));
    EXPECT_TRUE(w.find_text("Ada in api"));
    // Both rows are dated five minutes before kNow, so the text must appear once in each.
    EXPECT_EQ(w.find_all_text("5m").size(), 2u);
    // An item without a time shows none (not a date in 1970).
    auto timeless = item("link", "t", "Timeless");
    timeless.last_at = 0;
    auto [w2, v2] = f.open([&](ui::App& app) {
      return ui::div().w(ui::px(400)).child(render_item_row(app, "timeless", timeless, std::nullopt, kNow, false, ui::black()));
    });
    // The two children are the icon and the title. A time of zero drops the time cell entirely
    // instead of leaving it empty.
    EXPECT_EQ(blocks_test::children_of(*w2.find("timeless")).size(), 2u);
    EXPECT_FALSE(w2.find_text("Jan 1, 1970"));
    // A row with no detail part has no detail cell: title and time only after the icon.
    auto without = w.find("without");
    ASSERT_TRUE(without);
    EXPECT_EQ(blocks_test::children_of(*without).size(), 3u);
    // The selected row has the hover background.
    const auto colors = theme::get_or_build_current(f.app());
    ASSERT_TRUE(without->style->background);
    // This row was rendered with the selected argument true, the other with false. The expected
    // colour is read from the current theme, so a change of palette doesn't break the test.
    EXPECT_EQ(without->style->background->color, theme::to_ui(colors->hover()));
    (void)w.save_png(std::string(VASDEL_BINARY_DIR "/library_row_") + std::to_string(zoom) + ".png");
  }
}

TEST(LibraryRow, ForgeButtonShowsUnderThePointerAndOpensTheAddress) {
  Fixture f;
  auto pr = item("pull-request", "k", "Add the login form");
  pr.url = "https://github.com/o/r/pull/42";
  pr.status = "open";
  pr.detail = "x";
  int row_clicks = 0;
  auto [w, v] = f.open([&](ui::App& app) {
    return ui::div().w(ui::px(420)).child(
        render_item_row(app, "lib", pr, std::nullopt, kNow, false, ui::black()).on_click([&](const ui::ClickEvent&, ui::Window&, ui::App&) {
          ++row_clicks;
        }));
  });
  // The ids of the parts are made from the row's own id, here "lib", so rows with different ids
  // can share a window.
  ASSERT_TRUE(w.find("lib-mark"));
  auto button = w.bounds("lib-forge");
  auto row = w.bounds("lib");
  ASSERT_TRUE(button && row);
  EXPECT_EQ(button->size, (ui::Size{20, 20}));
  EXPECT_EQ(button->right(), row->right() - 4);
  // The button is laid out even while the pointer is elsewhere and is only transparent, which is
  // why its bounds could be checked above.
  EXPECT_EQ(w.find("lib-forge")->style->rare.or_default().opacity, 0.0f);
  (void)w.save_png(VASDEL_BINARY_DIR "/library_row_request.png");
  ASSERT_TRUE(w.click("lib-forge"));
  EXPECT_EQ(row_clicks, 0) << "the button's click stays off the row";
  // A click on the row itself must count, which shows that the zero above came from the button
  // keeping its click and not from a handler that never runs.
  ASSERT_TRUE(w.click("lib"));
  EXPECT_EQ(row_clicks, 1);
}

// Across a workspace the detail names the agent by its whole title and its place: however long,
// it takes at most 45 % of the row, and a short title beside it stays whole.
TEST(LibraryRow, ALongDetailLeavesTheTitleReadable) {
  const std::string title = "Auth flow";
  const std::string place = "Fix the login timeout on the settings page in login-fix";
  auto doc = item("document", "d", title);
  struct Case {
    float width;
    bool title_whole;
  };
  // At 200 px even the detail's share leaves too little; the title is then cut, not gone.
  for (const auto& c : {Case{260, true}, Case{320, true}, Case{420, true}, Case{200, false}}) {
    Fixture f;
    // At 2000 px nothing needs cutting, so this first window gives the title's natural width to
    // compare the narrow rows with.
    auto [wide, wv] = f.open([&](ui::App& app) {
      return ui::div().w(ui::px(2000)).child(render_item_row(app, "row", doc, place, kNow, false, ui::black()));
    });
    const float natural = wide.find_text(title)->bounds.size.width;
    auto [w, v] = f.open([&](ui::App& app) {
      return ui::div().w(ui::px(c.width)).child(render_item_row(app, "row", doc, place, kNow, false, ui::black()));
    });
    const auto shown_title = w.find_text(title);
    const auto shown_detail = w.find_text(place);
    ASSERT_TRUE(shown_title && shown_detail) << c.width;
    // At 260 px the detail may take 117 px; the half pixel allows for rounding in the layout.
    EXPECT_LE(shown_detail->bounds.size.width, 0.45f * c.width + 0.5f) << c.width;
    // At 200 px the detail may still take 90 px, and the icon, the title and the time share the
    // rest. The title may be cut there but must keep more than a third of its natural width.
    if (c.title_whole)
      EXPECT_GE(shown_title->bounds.size.width, natural - 0.5f) << c.width;
    else
      EXPECT_GT(shown_title->bounds.size.width, natural / 3) << c.width;
    (void)w.save_png(std::string(VASDEL_BINARY_DIR "/library_row_squeezed_") + std::to_string(int(c.width)) + ".png");
  }
}

}  // namespace

}  // namespace library_row_test

