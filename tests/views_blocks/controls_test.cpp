// Harness renders of the shared controls and placeholders: their sizes at each zoom, looks,
// anchors and clicks, and the edges of the segmented control and the group header.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "probe.hpp"
#include "views/blocks/group_header.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/segments.hpp"
#include "views/blocks/assets.hpp"
#include "views/blocks/controls.hpp"
#include "views/blocks/buttons.hpp"
#include "views/blocks/framed_toggle.hpp"
#include "views/blocks/load_failed.hpp"
#include "views/blocks/ui/framework_names.hpp"

namespace {

using namespace views::ui;
using blocks_test::children_of;
using blocks_test::Fixture;

// The brand mark's two layers are prepared from the mark when the program starts; here they are
// two plain pictures over the embedded assets.
struct WithMarkLayers final : ui::AssetSource {
  // Answers each path other than the two mark layers, so the icons on the page still come from the
  // embedded set.
  std::shared_ptr<ui::AssetSource> inner = embedded_assets();
  core::Result<std::optional<std::string>> load(const std::string& path) override {
    // This test comes before the call to the inner source, so the square below is used for both
    // layers whatever the embedded assets hold under those paths.
    if (path == "brand/mark-shape.svg" || path == "brand/mark-face.svg")
      return std::optional<std::string>(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect width="10" height="10"/></svg>)");
    return inner->load(path);
  }
  core::Result<std::vector<std::string>> list(const std::string& prefix) override { return inner->list(prefix); }
};

// Gives the default colour when the element has no style or no background, instead of reading
// through an empty optional. It therefore cannot tell a missing background from one in that
// colour, and checks that want no background look at style->background themselves.
ui::Hsla bg_of(const ui::harness::FoundElement& e) {
  return e.style && e.style->background ? e.style->background->color : ui::Hsla{};
}

TEST(SmallPieces, PlaceholdersLabelledRowsAndColumnFollowTheZoom) {
  for (int zoom : {100, 150}) {
    Fixture f;
    f.zoom(zoom);
    // The factor for lengths that follow the zoom: 1 at 100 % and 1.5 at 150 %. Expectations below
    // written without it are lengths that must stay the same at both zooms.
    const float z = static_cast<float>(zoom) / 100.0f;
    auto [w, v] = f.open([](ui::App& app) {
      std::vector<ui::AnyElement> rows;
      // The value cell brings its own fixed size and id, so its left edge can be measured apart
      // from the label cell that the row puts before it.
      rows.push_back(render_labelled_row(app, "Space", ui::div().id("value").w(ui::px(40)).h(ui::px(12))).id("row-a"));
      rows.push_back(render_labelled_row(app, "Branch", ui::div().w(ui::px(40)).h(ui::px(12))).id("row-b"));
      return ui::div()
          .flex_col()
          .items_start()
          .child(render_placeholder_bar(app, 120).id("bar"))
          .child(render_placeholder_block(app, 120).id("block"))
          .child(render_gap_column(app, std::move(rows)).id("column"));
    });
    const auto colors = theme::get_or_build_current(f.app());
    const auto bar = w.find("bar");
    const auto block = w.find("block");
    // The find results are dereferenced from here on, so a missing element has to stop the test at
    // this point.
    ASSERT_TRUE(bar && block);
    // The bar's width was measured by its caller; the block's is a length at 100 %.
    EXPECT_EQ(bar->bounds.size, (ui::Size{120, 10 * z}));
    // At 150 % the bar is 120 by 15 and the block 180 by 15: the same argument is taken as given
    // by one and scaled by the other.
    EXPECT_EQ(block->bounds.size, (ui::Size{120 * z, 10 * z}));
    EXPECT_EQ(bar->style->corner_radii.top_left, ui::px(2 * z));
    EXPECT_EQ(block->style->corner_radii.top_left, ui::px(4 * z));
    EXPECT_EQ(bg_of(*bar), theme::to_ui(colors->control()));
    EXPECT_EQ(bg_of(*block), theme::to_ui(colors->control()));

    const auto a = w.bounds("row-a");
    const auto b = w.bounds("row-b");
    const auto value = w.bounds("value");
    ASSERT_TRUE(a && b && value);
    // The space is measured from the bottom edge of the first row to the top of the second, 15 px
    // at 150 %, so the height of the rows does not enter into it.
    EXPECT_NEAR(b->origin.y - (a->origin.y + a->size.height), 10 * z, 0.01f);
    // The values line up past the label cell and the gap, whatever the label's length.
    EXPECT_NEAR(value->origin.x - a->origin.x, (52 + 16) * z, 0.01f);
    const auto cells = children_of(*w.find("row-a"));
    // The row holds the label cell and then the value. The count is asserted first because the
    // font size check indexes into the list.
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(*cells[0]->own_style()->text->font_size, ui::px(12 * z));
  }
}

// The switcher is drawn at 150 % with its second tab selected. The selected index is a constant in
// the builder, so clicks are reported to the callback but never move the selection.
TEST(SmallPieces, TabSwitcherSharesItsWidthAndCallsBackWithTheIndex) {
  Fixture f;
  f.zoom(150);
  std::vector<std::size_t> chosen;
  auto [w, v] = f.open([&](ui::App& app) {
    std::vector<SwitcherTab> tabs;
    // The first tab has a count and the second has none, which lets one strip show both forms. The
    // two colours differ from each other so that the count's colour can be traced to its own tab.
    tabs.push_back({"tab-library", "Library", 12, ui::rgb(0xff0000)});
    tabs.push_back({"tab-codebase", "Codebase files", std::nullopt, ui::rgb(0x00ff00)});
    return ui::div().w(ui::px(300)).flex_row().child(
        render_tab_switcher(app, "agent-panel-tabs", std::move(tabs), 1, 24,
                            [&](std::size_t i, ui::Window&, ui::App&) { chosen.push_back(i); })
            .w(ui::px(300)));
  });
  const auto colors = theme::get_or_build_current(f.app());
  const auto lib = w.find("tab-library");
  const auto code = w.find("tab-codebase");
  ASSERT_TRUE(lib && code);
  // The labels differ in length, so equal widths show that the tabs split the strip evenly and are
  // not sized by their text.
  EXPECT_NEAR(lib->bounds.size.width, code->bounds.size.width, 0.01f);
  // The height passed in is a length at 100 %: 24 * 1.5 = 36.
  EXPECT_EQ(lib->bounds.size.height, 36);
  EXPECT_EQ(bg_of(*code), theme::to_ui(colors->control_active()));
  EXPECT_FALSE(lib->style->background);
  const auto parts = children_of(*lib);
  // The label and the count are separate children, in that order, and so parts[1] is the count
  // with its red text.
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_TRUE(w.find_text("12"));
  EXPECT_EQ(parts[1]->own_style()->text->color, ui::rgb(0xff0000));
  // The second tab's count is nullopt, and an absent count must not be written as a zero.
  EXPECT_FALSE(w.find_text("0"));
  w.click(std::string("tab-library"));
  w.click(std::string("tab-codebase"));
  // The second click lands on the tab that is already selected and is reported too, so the
  // callback must cope with being handed the current index.
  EXPECT_EQ(chosen, (std::vector<std::size_t>{0, 1}));
}

TEST(SmallPieces, TriggersWriteTheirAnchorsAndShowTheirMenuState) {
  Fixture f;
  // The bounds are shared between the test and the trigger: drawing writes the trigger's place
  // into them, and the test reads them afterwards. A trigger may also be given a null anchor, as
  // the closed one below is.
  auto select_anchor = std::make_shared<ui::Bounds>();
  auto property_anchor = std::make_shared<ui::Bounds>();
  auto [w, v] = f.open([&](ui::App& app) {
    return ui::div()
        .flex_col()
        .items_start()
        .gap(ui::px(20))
        .child(render_select_trigger(app, "sound-choice", make_icon("volume", 14, ui::black()),
                                     "A very long sound name that the trigger cuts", true, select_anchor)
                   .w(ui::px(160)))
        .child(render_select_trigger(app, "sound-closed", make_icon("volume", 14, ui::black()), "Chime", false, nullptr))
        .child(render_property_trigger(app, "issue-prop-status", property_anchor).child(ui::text("In progress")));
  });
  const auto colors = theme::get_or_build_current(f.app());
  // The pointer is parked away from the triggers and the window drawn again, so that a hover
  // background found below can come from the open state alone.
  w.mouse_move({600, 390});
  w.draw();
  (void)w.save_png(std::string(VASDEL_BINARY_DIR) + "/small-pieces-triggers.png");
  // The anchor has to equal the trigger's own bounds exactly, since it stands for the place where
  // the trigger was drawn.
  EXPECT_EQ(*select_anchor, *w.bounds("sound-choice"));
  EXPECT_EQ(*property_anchor, *w.bounds("issue-prop-status"));
  // Open keeps its hover look with the pointer away; closed has none.
  EXPECT_EQ(bg_of(*w.find("sound-choice")), theme::to_ui(colors->hover()));
  EXPECT_FALSE(w.find("sound-closed")->style->background);
  EXPECT_EQ(w.bounds("sound-choice")->size.height, 28);
  // Only the start of the text is tested against the box. The label is longer than the 160 px
  // trigger, so its far end is no measure of where it was placed.
  EXPECT_TRUE(w.find("sound-choice")->bounds.contains(w.find_text("A very long sound name that the trigger cuts")->bounds.origin));
  const auto prop = w.find("issue-prop-status");
  // For this trigger 28 px is a lower bound, not an exact height, because its content is a child
  // supplied by the caller.
  EXPECT_GE(prop->bounds.size.height, 28);
  EXPECT_EQ(prop->style->text->color, theme::to_ui(colors->fg_muted()));
}

TEST(SmallPieces, RoundButtonBrandMarkTileAndFillingText) {
  for (int zoom : {100, 150}) {
    Fixture f;
    // The source is replaced before the window opens, so the first drawing already finds both
    // layers of the mark.
    f.app().set_asset_source(std::make_shared<WithMarkLayers>());
    f.zoom(zoom);
    const float z = static_cast<float>(zoom) / 100.0f;
    auto [w, v] = f.open([](ui::App& app) {
      return ui::div()
          .flex_col()
          .items_start()
          .child(render_round_icon_button(app, "issue-start", make_icon("play", 14, ui::black()), "Start agent"))
          .child(render_brand_mark_label(app, 16, "vasdel issues list").id("mark"))
          .child(apply_tile_style(app, ui::div().id("tile").child(ui::text("Ran tests"))))
          .child(ui::div().id("file-row").w(ui::px(90)).flex_row().child(ui::div().id("lead").size(ui::px(10)))
                     .child(make_filling_text("a-file-name-that-is-far-too-long.txt").id("fill")));
    });
    const auto colors = theme::get_or_build_current(f.app());
    (void)w.save_png(std::string(VASDEL_BINARY_DIR) + "/small-pieces-" + std::to_string(zoom) + ".png");
    const auto button = w.find("issue-start");
    ASSERT_TRUE(button);
    // The side is 28 px at 100 % and 42 px at 150 %.
    EXPECT_EQ(button->bounds.size, (ui::Size{28 * z, 28 * z}));
    // The radius is the same at both zooms. It is far more than half of either side, which is what
    // makes the button round.
    EXPECT_EQ(button->style->corner_radii.top_left, ui::px(9999));

    // The mark's two layers fill one 16 px box (not zoomed), the text a quarter of it away.
    const auto mark = w.find("mark");
    ASSERT_TRUE(mark);
    const auto parts = children_of(*mark);
    ASSERT_EQ(parts.size(), 2u);
    std::vector<ui::Hsla> tints;
    // The layers are looked for among the drawing operations because their tint and painting order
    // show there. The size filter passes over the play icon, which is asked for at 14.
    for (const auto& op : w.window().scene().ops())
      if (auto* s = std::get_if<ui::draw::Svg>(&op)) {
        // A layer without a tint is still recorded, as the default colour, so it shows up as a
        // wrong entry in the comparison and not as a missing one.
        if (s->bounds.size == (ui::Size{16, 16})) tints.push_back(s->tint.value_or(ui::Hsla{}));
      }
    // Comparing whole lists checks the number and the order as well as the colours: the accent
    // layer is painted first and the panel-coloured one over it.
    EXPECT_EQ(tints, (std::vector<ui::Hsla>{theme::to_ui(colors->accent()), theme::to_ui(colors->panel())}));
    EXPECT_EQ(mark->style->gap_x, ui::px(4));

    const auto tile = w.find("tile");
    EXPECT_EQ(bg_of(*tile), theme::to_ui(colors->control()));
    EXPECT_EQ(tile->style->corner_radii.top_left, ui::px(6 * z));
    // This padding is given in rems, so the expected value carries no zoom factor of its own,
    // unlike the corner radius above.
    EXPECT_EQ(tile->style->padding.left, ui::rems(0.75f));

    const auto row = w.bounds("file-row");
    const auto fill = w.bounds("fill");
    ASSERT_TRUE(row && fill);
    // The row is 90 px wide and the leading box takes 10, which leaves 80 for the text. A text
    // sized by its content would run past the row instead.
    EXPECT_NEAR(fill->size.width, 80, 0.01f);
    EXPECT_TRUE(w.find("fill")->style->text->truncate.value_or(false));
  }
}

// Covers the inputs at the limits: a control with no segments, a selected index past the end, a
// control squeezed below its natural width, and a group whose count is zero.
TEST(SmallPieces, SegmentedControlAndGroupHeaderEdges) {
  Fixture f;
  f.zoom(150);
  auto [w, v] = f.open([](ui::App& app) {
    std::vector<SegmentItem> two;
    two.push_back({std::nullopt, "List", "list", nullptr, false});
    two.push_back({std::nullopt, "Board", "board", nullptr, false});
    auto noop = ui::Handler<ui::ClickEvent>([](const ui::ClickEvent&, ui::Window&, ui::App&) {});
    // Makes a fresh list for the control that gets too little room. Both segments have a count as
    // well as a label, so there is more to fit into the 90 px box.
    auto squeezed = [] {
      std::vector<SegmentItem> v;
      v.push_back({8, "Active", std::nullopt, nullptr, false});
      v.push_back({4, "Backlog", std::nullopt, nullptr, false});
      return v;
    };
    return ui::div()
        .flex_col()
        .items_start()
        .child(render_segmented_control(app, "none", {}, 0, false, {}).id("empty"))
        .child(ui::div().id("beyond").child(render_segmented_control(app, "issues-layout", std::move(two), 5, false, {})))
        .child(ui::div().w(ui::px(90)).overflow_hidden().flex_row().child(
            render_segmented_control(app, "squeezed", squeezed(), 0, false, {})))
        .child(ui::div().w(ui::px(400)).child(
            views::ui::render_group_header(app, "issues-group-status:todo", ui::div().size(ui::px(8)), "Todo", 0, true,
                                ui::AnyElement(), noop)
                .w(ui::px(400))));
  });
  const auto colors = theme::get_or_build_current(f.app());
  const auto empty = w.find("empty");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(children_of(*empty).empty());
  // Without segments the control still draws its frame. The radius is the zoomed value, while the
  // border stays 1 px at 150 %.
  EXPECT_EQ(empty->style->corner_radii.top_left, ui::px(12));
  EXPECT_EQ(empty->style->border_widths.top, 1);
  // A segment's id is the control's id, a dash and the segment's own key: "issues-layout" and
  // "list" give "issues-layout-list".
  for (const char* id : {"issues-layout-list", "issues-layout-board"}) {
    const auto seg = w.find(id);
    ASSERT_TRUE(seg) << id;
    // Index 5 matches neither of the two segments, so both must have the unselected look: no
    // background and the subtle text colour.
    EXPECT_FALSE(seg->style->background) << id;
    EXPECT_EQ(seg->style->text->color, theme::to_ui(colors->fg_subtle())) << id;
  }
  // The zero is the group header's count, since no segment on this page has a count of 0. The
  // header writes out an empty group's count and does not hide it.
  EXPECT_TRUE(w.find_text("0"));
  // Squeezed into a box too narrow for it, every segment keeps its label on one line.
  for (const char* label : {"Active", "Backlog"}) {
    const auto text = w.find_text(label);
    ASSERT_TRUE(text) << label;
    // The limit works out at 36 px, the height of two lines of 18 px each.
    EXPECT_LT(text->bounds.size.height, 12 * 1.5f * 2) << label << " takes more than one line";
  }
  const auto header = w.find("issues-group-status:todo");
  ASSERT_TRUE(header);
  // The count of four holds with an empty element passed as the header's extra content.
  EXPECT_EQ(children_of(*header).size(), 4u);
}

}  // namespace

namespace {

using namespace views::ui;
using blocks_test::Fixture;

// The lengths below are those at 100 % times 1.5: height 28 to 42, side padding 10 to 15, gap 6 to
// 9 and text 12 to 18.
TEST(Buttons, PillFollowsTheZoomAndEachStyleKeepsItsColours) {
  Fixture f;
  f.zoom(150);
  auto [w, v] = f.open([](ui::App& app) {
    return ui::AnyElement(ui::div()
                              .flex_col()
                              .items_start()
                              .child(render_button(app, "with-icon", "open", "Open", ButtonStyle::Accent))
                              .child(render_button(app, "plain", std::nullopt, "Open", ButtonStyle::Accent))
                              .child(render_button(app, "bordered", std::nullopt, "Open", ButtonStyle::ControlBordered))
                              .child(render_button(app, "ghost", std::nullopt, "Docs", ButtonStyle::Ghost)));
  });
  const auto c = theme::get_or_build_current(f.app());
  const auto with_icon = w.find("with-icon");
  const auto plain = w.find("plain");
  const auto ghost = w.find("ghost");
  ASSERT_TRUE(with_icon && plain && ghost);
  EXPECT_NEAR(plain->bounds.size.height, 42.0f, 0.01f);
  EXPECT_EQ(plain->style->padding.left, ui::px(15));
  EXPECT_EQ(plain->style->padding.right, ui::px(15));
  EXPECT_EQ(plain->style->gap_x, ui::px(9));
  EXPECT_EQ(plain->style->text->font_size, ui::px(18));
  const auto bordered = w.find("bordered");
  ASSERT_TRUE(bordered);
  // The border is 1 px at 150 % too, so it does not grow with the zoom.
  EXPECT_EQ(bordered->style->border_widths.top, 1);
  // Without an icon the label is the sole child. An empty icon slot would bring in the gap and
  // make the button wider.
  EXPECT_EQ(blocks_test::children_of(*plain).size(), 1u);
  // The 21-wide icon and one 9-wide gap are all that the icon adds to the same label.
  EXPECT_NEAR(with_icon->bounds.size.width - plain->bounds.size.width, 21.0f + 9.0f, 0.01f);
  EXPECT_EQ(with_icon->style->border_widths.top, 0);
  ASSERT_TRUE(with_icon->style->background);
  EXPECT_EQ(with_icon->style->background->color, theme::to_ui(c->accent()));
  EXPECT_EQ(with_icon->style->text->color, theme::to_ui(c->on_accent()));
  EXPECT_FALSE(ghost->style->background);
  EXPECT_EQ(ghost->style->text->color, theme::to_ui(c->fg_subtle()));
}

TEST(Buttons, FramedToggleAsksForTheOtherStateAndLoadFailedOffersRetry) {
  for (bool selected : {true, false}) {
    Fixture f;
    // The records are shared pointers captured by value, so the handlers on the page own them
    // together with the test.
    auto asked = std::make_shared<std::vector<bool>>();
    auto retried = std::make_shared<int>(0);
    auto [w, v] = f.open([selected, asked, retried](ui::App& app) {
      return ui::AnyElement(
          ui::div()
              .flex_col()
              .items_start()
              .child(render_framed_toggle(app, "agents-history", "History", "history", selected,
                                          [asked](bool on, ui::Window&, ui::App&) { asked->push_back(on); }))
              .child(render_load_failed(app, "this document", "the server did not answer",
                                        [retried](const ui::ClickEvent&, ui::Window&, ui::App&) { ++*retried; })));
    });
    ASSERT_TRUE(w.click(std::string("agents-history")));
    // The toggle passes the state it wants, not the one it has: a selected toggle reports false,
    // an unselected one true. It leaves the change itself to its owner.
    EXPECT_EQ(*asked, std::vector<bool>{!selected});
    // The sentence is put together from the two arguments, so callers pass the subject and the
    // reason without a capital or a full stop.
    EXPECT_TRUE(w.find_text("Could not load this document: the server did not answer."));
    // The retry button's id is set by the block itself, so two of these blocks on one page would
    // share it.
    ASSERT_TRUE(w.click(std::string("load-failed-retry")));
    EXPECT_EQ(*retried, 1);
  }
}

}  // namespace
