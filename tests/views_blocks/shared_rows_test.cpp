// The small row builders other views share: the file path pill, detail and step rows, empty-state
// lines, the requests card rows, and the state badge a tab's layout miniature draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "probe.hpp"
#include "state/code_view_prefs.hpp"
#include "views/blocks/buttons.hpp"
#include "views/blocks/code_view.hpp"
#include "views/blocks/detail_rows.hpp"
#include "views/blocks/rows.hpp"
#include "views/blocks/tree_row.hpp"
#include "views/blocks/ui/tooltips.hpp"
#include "views/common/pr_cards.hpp"
#include "views/pages/settings/sections.hpp"
#include "views/dialogs_of_records.hpp"
#include "views/sidebar/detail/tabs_layout_preview.hpp"

namespace {

using blocks_test::Fixture;

TEST(PathChip, SplitsTheShownPathAtItsLastSeparator) {
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"src/views/file.cpp", "src/views/", "file.cpp"},
      {"src/views/", "src/views/", ""},  // a final separator is the last one too
      {"README.md", "", "README.md"},
      {"C:\\code\\main.rs", "C:\\code\\", "main.rs"},
      {"a/b\\c.txt", "a/b\\", "c.txt"},  // whichever separator comes last
      {"a\\b/c.txt", "a\\b/", "c.txt"},
      {"/", "/", ""},
      {"/etc", "/", "etc"},
      {"", "", ""},
  };
  for (const auto& [shown, folder, name] : cases) {
    const auto [f, n] = state::code_view::split_file_name(shown);
    EXPECT_EQ(f, folder) << shown;
    EXPECT_EQ(n, name) << shown;
  }
}

TEST(PathChip, TheFolderGivesWayBeforeTheNameAndCopiedShowsTheCheck) {
  for (bool copied : {false, true}) {
    Fixture f;
    f.zoom(150);
    const std::string name = "main_view.cpp";
    auto [w, v] = f.open([&](ui::App& app) {
      return ui::div().id("room").w(ui::px(260)).child(views::code_view::render_path_chip(
          app, "file-path", "/work/repo/src/views/deeply/nested/" + name, "src/views/deeply/nested/" + name, copied));
    });
    const auto chip = w.find("file-path");
    ASSERT_TRUE(chip);
    EXPECT_FLOAT_EQ(chip->bounds.size.height, 36.0f);  // 24 × 1.5
    EXPECT_LE(chip->bounds.right(), w.bounds("room")->right() + 0.5f);
    // The name is laid out whole; the folder part is what is cut.
    const auto shown_name = w.find_text(name);
    ASSERT_TRUE(shown_name);
    EXPECT_LE(shown_name->bounds.right(), chip->bounds.right());
    const auto folder = w.find_text("src/views/deeply/nested/");
    ASSERT_TRUE(folder);
    EXPECT_LT(folder->bounds.size.width + shown_name->bounds.size.width, chip->bounds.size.width);
    // Exactly one icon, 14 × zoom, tinted the done colour only while copied.
    std::vector<ui::draw::Svg> icons;
    for (const auto& op : w.window().scene().ops())
      if (const auto* s = std::get_if<ui::draw::Svg>(&op)) icons.push_back(*s);
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_FLOAT_EQ(icons[0].bounds.size.width, 21.0f);
    const auto done = theme::to_ui(theme::get_or_build_current(f.app())->done());
    EXPECT_EQ(icons[0].tint == std::optional(done), copied);
    // The tooltip: the full path, or "Copied".
    w.mouse_move(chip->bounds.center());
    const std::string tip = copied ? "Copied" : "/work/repo/src/views/deeply/nested/" + name;
    EXPECT_TRUE(f.run_until([&] { return w.find_text(tip).has_value(); })) << tip;
  }
}

// Room for less than the name: the folder is gone and the name is cut with an ellipsis inside the
// chip, never drawn past its end (where the buttons beside it sit); with room to spare it is whole.
TEST(PathChip, ANameWiderThanTheRoomIsCutWithAnEllipsisInsideTheChip) {
  const struct {
    float room;
    bool cut;
  } cases[] = {{80, true}, {120, true}, {400, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.room);
    Fixture f;
    auto [w, v] = f.open([&](ui::App& app) {
      return ui::div().id("room").w(ui::px(c.room)).flex_row().child(
          views::code_view::render_path_chip(app, "file-path", "/r/src/http/timeout.test.ts", "src/http/timeout.test.ts", false));
    });
    const auto chip = w.find("file-path");
    ASSERT_TRUE(chip);
    EXPECT_LE(chip->bounds.right(), w.bounds("room")->right() + 0.5f);
    // The texts as painted, clipped to where each is shown.
    std::vector<std::pair<std::string, ui::Bounds>> texts;
    std::vector<ui::Bounds> clips{ui::Bounds{{-1e6f, -1e6f}, {2e6f, 2e6f}}};
    for (const auto& op : w.window().scene().ops()) {
      if (const auto* p = std::get_if<ui::draw::PushClip>(&op)) clips.push_back(clips.back().intersect(p->bounds));
      if (std::holds_alternative<ui::draw::PopClip>(op) && clips.size() > 1) clips.pop_back();
      if (const auto* t = std::get_if<ui::draw::Text>(&op))
        texts.emplace_back(t->layout->text, ui::Bounds{t->origin, t->layout->size()}.intersect(clips.back()));
    }
    bool found = false;
    for (const auto& [text, at] : texts) {
      if (!text.starts_with("time")) continue;
      found = true;
      EXPECT_EQ(text.ends_with("\u2026"), c.cut) << text;
      EXPECT_LE(at.right(), chip->bounds.right() - 10 + 0.5f) << text << " ends inside the padding";
      for (const auto& [other, other_at] : texts) {
        if (other != text && other_at.size.width > 0.5f) {
          EXPECT_LE(other_at.right(), at.left() + 0.5f) << other << " is drawn over the name";
        }
      }
    }
    EXPECT_TRUE(found) << "the name is drawn";
  }
}

// A title's trailing detail gives its room to the name first; once it has none left it shows
// nothing, never a lone "…" beside the cut name, and nothing is drawn past the line's room.
TEST(TitleParts, ATrailingDetailWithNoRoomLeftShowsNothing) {
  const std::string name = "Fix the login timeout on slow networks";
  for (const float room : {40.f, 70.f, 120.f, 260.f, 600.f}) {
    SCOPED_TRACE(room);
    Fixture f;
    auto [w, v] = f.open([&](ui::App& app) {
      return ui::div().id("room").w(ui::px(room)).flex_row().child(
          views::ui::render_title_parts(app, std::nullopt, name, std::string("fix/login-timeout")));
    });
    const auto line = w.bounds("room");
    ASSERT_TRUE(line);
    std::vector<ui::Bounds> clips{ui::Bounds{{-1e6f, -1e6f}, {2e6f, 2e6f}}};
    bool name_drawn = false;
    for (const auto& op : w.window().scene().ops()) {
      if (const auto* p = std::get_if<ui::draw::PushClip>(&op)) clips.push_back(clips.back().intersect(p->bounds));
      if (std::holds_alternative<ui::draw::PopClip>(op) && clips.size() > 1) clips.pop_back();
      const auto* t = std::get_if<ui::draw::Text>(&op);
      if (!t) continue;
      const ui::Bounds at = ui::Bounds{t->origin, t->layout->size()}.intersect(clips.back());
      if (at.size.width <= 0.5f) continue;
      EXPECT_NE(t->layout->text, "\u2026") << "a detail with no room left shows a lone ellipsis";
      EXPECT_LE(at.right(), line->right() + 0.5f) << t->layout->text;
      if (t->layout->text.starts_with("Fix")) name_drawn = true;
    }
    EXPECT_TRUE(name_drawn);
  }
}

TEST(PathChip, AShownPathWithoutAFolderHasNoFolderBox) {
  Fixture f;
  auto [w, v] = f.open([](ui::App& app) {
    return ui::div().w(ui::px(300)).child(views::code_view::render_path_chip(app, "file-path", "/r/Makefile", "Makefile", false));
  });
  const auto chip = w.find("file-path");
  ASSERT_TRUE(chip);
  // The name follows the icon at the chip's gap: no (empty) folder box stands between them.
  const auto name = w.find_text("Makefile");
  ASSERT_TRUE(name);
  float icon_right = 0;
  for (const auto& op : w.window().scene().ops())
    if (const auto* s = std::get_if<ui::draw::Svg>(&op)) icon_right = s->bounds.right();
  EXPECT_NEAR(name->bounds.origin.x - icon_right, 6.0f, 0.5f);

}

TEST(DetailRows, TheLabelKeepsItsWidthAndADoneStepTakesTheAccentIcon) {
  Fixture f;
  f.zoom(125);
  const std::string long_value = "a value long enough to wrap over several lines of this narrow details list, " +
                                 std::string("and then some more words so that it surely does");
  records::ConversationStep done{"Write the tests", true, false};
  records::ConversationStep todo{"Ship it", false, true};
  records::ConversationStep empty{"", false, false};
  auto [w, v] = f.open([&](ui::App& app) {
    const views::ui::Look look(app);
    return ui::div()
        .w(ui::px(360))
        .flex_col()
        .child(ui::div().id("short").flex_col().child(views::ui::render_detail_row(look, "Branch", "main")))
        .child(ui::div().id("long").flex_col().child(views::ui::render_detail_row(look, "Branch", long_value)))
        .child(ui::div().id("done").flex_col().child(views::ui::render_step_row(look, done)))
        .child(ui::div().id("todo").flex_col().child(views::ui::render_step_row(look, todo)))
        .child(ui::div().id("empty").flex_col().child(views::ui::render_step_row(look, empty)));
  });
  // The value starts at the same place whatever its length: the label's cell never gives way.
  const auto short_value = w.find_text("main");
  const auto wrapped = w.find_text(long_value);
  ASSERT_TRUE(short_value && wrapped);
  EXPECT_FLOAT_EQ(short_value->bounds.origin.x, wrapped->bounds.origin.x);
  EXPECT_GE(short_value->bounds.origin.x - w.bounds("short")->origin.x, 88.0f * 1.25f);
  EXPECT_GT(wrapped->bounds.size.height, w.bounds("short")->size.height);
  EXPECT_LE(w.bounds("long")->right(), w.bounds("short")->right() + 0.5f);
  // Done: the accent icon; not done (current or not): the faint one; 14 × zoom each.
  const auto colors = theme::get_or_build_current(f.app());
  std::vector<ui::draw::Svg> icons;
  for (const auto& op : w.window().scene().ops())
    if (const auto* s = std::get_if<ui::draw::Svg>(&op)) icons.push_back(*s);
  ASSERT_EQ(icons.size(), 3u);
  EXPECT_EQ(icons[0].tint, std::optional(theme::to_ui(colors->accent())));
  EXPECT_EQ(icons[1].tint, std::optional(theme::to_ui(colors->fg_faint())));
  EXPECT_FLOAT_EQ(icons[0].bounds.size.width, 17.5f);
  // An empty step keeps the icon box's 18 × zoom height.
  EXPECT_NEAR(w.bounds("empty")->size.height, 22.5f, 0.01f);
}

// A card's foot caption stays one line at most 360 × zoom wide, cut with "…", under the card's
// rule; a hint's body text under the same rule wraps instead.
TEST(DividerCaption, OneLineUnderARuleWhereAHintBodyWraps) {
  Fixture f;
  f.zoom(125);
  const std::string long_text = "a caption long enough to need far more than one line of a popup card's width, " +
                                std::string("and then some more words so that it surely does");
  auto column = [](const char* id, std::vector<ui::AnyElement> parts) {
    auto card = ui::div().id(id).w(ui::px(600)).flex_col().px(ui::px(8));
    for (auto& part : parts) card = std::move(card).child(std::move(part));
    return card;
  };
  auto [w, v] = f.open([&](ui::App& app) {
    return ui::div()
        .flex_col()
        .child(column("short", views::ui::render_divider_caption(app, "Fix")))
        .child(column("caption", views::ui::render_divider_caption(app, long_text)))
        .child(column("body", views::sidebar::render_hint_body(app, long_text)));
  }, {700, 400});
  const auto short_card = w.bounds("short"), caption = w.bounds("caption"), body = w.bounds("body");
  ASSERT_TRUE(short_card && caption && body);
  EXPECT_FLOAT_EQ(caption->size.height, short_card->size.height);
  EXPECT_GT(body->size.height, caption->size.height);
  bool seen = false;
  for (const auto& text : w.find_all_text(long_text)) {
    if (!caption->contains(text.bounds.center())) continue;
    seen = true;
    EXPECT_LE(text.bounds.size.width, 360 * 1.25f + 0.5f);
  }
  EXPECT_TRUE(seen);
  // The rule above the caption grows with the zoom like the rest of the card.
  const auto rule = views::ui::hsla(views::ui::Look(f.app()).c().menu_line());
  EXPECT_TRUE(std::ranges::any_of(w.all(), [&](const ui::harness::FoundElement& e) {
    return caption->contains(e.bounds.center()) && e.style && e.style->background &&
           e.style->background->color == rule && std::abs(e.bounds.size.height - 1.25f) < 0.01f;
  }));
}

// A tree child's connector: every child gets the elbow, and all but the last also the line down
// to the next sibling, as wide as the zoom makes one pixel.
TEST(TreeConnector, OnlyAChildBeforeAnotherGetsTheLineDown) {
  Fixture f;
  f.zoom(125);
  auto [w, v] = f.open([](ui::App& app) {
    return ui::div()
        .flex_col()
        .pl(ui::px(40))
        .child(views::ui::wrap_tree_branch(app, ui::div().id("first").h(ui::px(20)).w(ui::px(100)), false))
        .child(views::ui::wrap_tree_branch(app, ui::div().id("last").h(ui::px(20)).w(ui::px(100)), true));
  });
  const auto first = w.bounds("first"), last = w.bounds("last");
  ASSERT_TRUE(first && last);
  const auto guide = views::ui::hsla(views::ui::Look(f.app()).c().tree_guide());
  std::vector<ui::Bounds> lines;
  for (const auto& e : w.all()) {
    if (e.style && e.style->background && e.style->background->color == guide) lines.push_back(e.bounds);
  }
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NEAR(lines[0].size.width, 1.25f, 0.01f);
  EXPECT_NEAR(lines[0].left(), first->left() - 12 * 1.25f, 0.01f);
  EXPECT_NEAR(lines[0].top(), first->top(), 0.01f);
  EXPECT_NEAR(lines[0].bottom(), first->bottom() + 1.25f, 0.01f);
}

TEST(EmptyState, EachDescriptionLineIsItsOwnRowInOrder) {
  Fixture f;
  auto [w, v] = f.open([](ui::App& app) {
    return views::ui::render_empty_state(app, "document", "Nothing here", {"One.", "Two."}, {});
  });
  const auto one = w.find_text("One.");
  const auto two = w.find_text("Two.");
  ASSERT_TRUE(one && two);
  EXPECT_GE(two->bounds.origin.y, one->bounds.bottom() - 0.5f);
}

// A tree row starts its icon 12 × (depth + 1) in and ends with the caret only when its kind has
// one: a folder always, a named icon unless it asks for none, a file never.
TEST(TreeRow, TheDepthIndentsAndOnlyAFolderOrANamedIconWithACaretEndsInOne) {
  struct Case {
    const char* name;
    views::ui::TreeRowIcon icon;
    std::uint64_t depth;
    std::size_t children;
  };
  const ui::Hsla red{0.0f, 0.8f, 0.5f, 1.0f};
  const Case cases[] = {
      {"folder", views::ui::FolderMark{true}, 0, 3},
      {"file", views::ui::FileMark{"src/main.cpp"}, 3, 2},
      {"named-none", views::ui::NamedMark{"check", red, views::ui::CaretState::None}, 1, 2},
      {"named-open", views::ui::NamedMark{"check", red, views::ui::CaretState::Open}, 2, 3},
  };
  for (const auto& c : cases) {
    Fixture f;
    auto [w, v] = f.open([&](ui::App& app) {
      return ui::AnyElement(views::ui::render_tree_row(app, "row", ui::AnyElement(ui::div().id("label").w(ui::px(40)).h(ui::px(10))),
                                                       c.depth, c.icon));
    });
    const auto row = w.find("row");
    const auto label = w.bounds("label");
    ASSERT_TRUE(row && label) << c.name;
    EXPECT_EQ(blocks_test::children_of(*row).size(), c.children) << c.name;
    // The icon is 14 wide and 6 apart from the label.
    EXPECT_NEAR(label->origin.x - row->bounds.origin.x, 12.0f * static_cast<float>(c.depth + 1) + 14 + 6, 0.5f) << c.name;
  }
}

// A tile's badge shows the state its code names; a code outside the known ones is the one that
// asks for the user, never a quiet "idle".
TEST(LayoutPreview, ABadgeCodeShowsItsStateAndAnUnknownOneAsks) {
  using views::sidebar::tabs::LayoutPreviewPane;
  Fixture f;
  const auto colors = theme::get_or_build_current(f.app());
  struct Case {
    std::uint8_t code;
    theme::Color color;
  };
  const Case cases[] = {{0, colors->status_blocked()},     {1, colors->status_in_progress()},
                        {4, colors->done()},               {5, colors->status_backlog()},
                        {6, colors->status_blocked()},     {200, colors->status_blocked()}};
  for (const Case& c : cases) {
    LayoutPreviewPane pane;
    pane.name = "agent";
    pane.agent_tool = "claude";
    pane.width = pane.height = 1;
    pane.badge_state = c.code;
    auto [w, v] = f.open([&](ui::App& app) {
      return ui::div().relative().w(ui::px(200)).h(ui::px(120)).child(views::sidebar::tabs::render_layout_pane_tile(app, pane));
    });
    std::vector<std::optional<ui::Hsla>> tints;
    for (const auto& op : w.window().scene().ops())
      if (const auto* svg = std::get_if<ui::draw::Svg>(&op)) tints.push_back(svg->tint);
    EXPECT_NE(std::ranges::find(tints, std::optional(theme::to_ui(c.color))), tints.end()) << int(c.code);
  }
}

// The app settings' choice rows draw the same pill as every other settings choice: the chosen one
// raised by its two small shadows, the others flat; each pill hands its value with a disabled
// mark, set on the chosen one only.
TEST(ChoicePills, TheAppSettingsRowsShareThePillLook) {
  Fixture f;
  std::vector<std::string> picked;
  auto [w, v] = f.open([&](ui::App& app) {
    return ui::AnyElement(views::ui::render_segmented_choice(
        app, "theme-base", {{"dark", "Dark"}, {"light", "Light"}}, 0,
        [&](bool disabled, const std::string& value, ui::Window&, ui::App&) {
          picked.push_back((disabled ? "disabled " : "") + value);
        }));
  });
  const auto chosen = w.find("theme-base-Dark");
  const auto other = w.find("theme-base-Light");
  ASSERT_TRUE(chosen && other && chosen->style && other->style);
  EXPECT_EQ(chosen->style->box_shadows.size(), 2u);
  EXPECT_EQ(other->style->box_shadows.size(), 0u);
  EXPECT_FLOAT_EQ(chosen->bounds.size.height, 26.0f);
  ASSERT_TRUE(w.click("theme-base-Dark"));
  ASSERT_TRUE(w.click("theme-base-Light"));
  EXPECT_EQ(picked, (std::vector<std::string>{"disabled dark", "light"}));
}

}  // namespace
