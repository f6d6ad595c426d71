// The small boxes many views share: badge, rounded box, loading bar, tag, disclosure buttons and
// the segmented switch, at each zoom, with their colours, cuts and clicks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "probe.hpp"
#include "views/blocks/boxes.hpp"
#include "views/blocks/drag_chip.hpp"
#include "views/blocks/ui/drop_mark.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/ui/framework_names.hpp"

namespace {

using namespace views::ui;
using blocks_test::Fixture;

std::optional<ui::Fill> background(const ui::harness::TestWindow& w, const std::string& id) {
  const auto found = w.find(id);
  if (!found || !found->style) return std::nullopt;
  return found->style->background;
}

TEST(Boxes, BadgeSizesFollowTheZoomAndItsColoursTheFill) {
  for (const int zoom : {100, 150}) {
    SCOPED_TRACE(zoom);
    Fixture f;
    f.zoom(zoom);
    auto [w, v] = f.open([](ui::App& app) {
      return ui::div()
          .flex_row()
          .items_start()
          .gap(ui::px(8))
          .child(render_badge(app, "3", false).id("plain"))
          .child(render_badge(app, "Enter", true).id("on-accent"))
          .child(render_badge(app, "", false).id("empty"));
    });
    const float z = static_cast<float>(zoom) / 100.0f;
    const auto plain = w.find("plain");
    ASSERT_TRUE(plain);
    EXPECT_FLOAT_EQ(plain->bounds.size.height, 18 * z);
    EXPECT_FLOAT_EQ(w.bounds("empty")->size.width, 18 * z);  // never narrower than high
    EXPECT_GE(plain->bounds.size.width, 18 * z);
    EXPECT_GT(w.bounds("on-accent")->size.width, 18 * z);
    const auto& style = *plain->style;
    EXPECT_FLOAT_EQ(style.padding.left.value, 5 * z);
    EXPECT_FLOAT_EQ(style.text->font_size->value, 10.5f * z);
    const Look look(f.app());
    EXPECT_EQ(background(w, "plain"), std::optional<ui::Fill>(hsla(look.c().control())));
    const ui::Hsla white{0, 0, 1, 1};
    EXPECT_EQ(background(w, "on-accent"), std::optional<ui::Fill>(white.scale_alpha(0.18f)));
    EXPECT_EQ(w.find("on-accent")->style->border_color, white.scale_alpha(0.28f));
    EXPECT_EQ(w.find("on-accent")->style->text->color, white.scale_alpha(0.9f));
  }
}

// The line where a dragged tab lands: thin, rounded, in the accent colour, spanning the tab's
// height just outside its left or right edge (tabs stand side by side) and short of its top and
// bottom, every length following the zoom.
TEST(Boxes, TheDropLineSitsOutsideItsTargetAtTheZoomsLengths) {
  for (const int zoom : {100, 150}) {
    SCOPED_TRACE(zoom);
    Fixture f;
    f.zoom(zoom);
    auto [w, v] = f.open([](ui::App& app) {
      auto target = [&](const char* id) { return ui::div().id(id).relative().w(ui::px(120)).h(ui::px(30)); };
      return ui::div()
          .flex_row()
          .p(ui::px(20))
          .gap(ui::px(40))
          .child(views::ui::mark_drop_target(app, target("before"), views::ui::DropMark::Before))
          .child(views::ui::mark_drop_target(app, target("after"), views::ui::DropMark::After))
          .child(views::ui::mark_drop_target(app, target("inside"), views::ui::DropMark::Inside))
          .child(views::ui::mark_drop_target(app, target("plain"), static_cast<views::ui::DropMark>(7)));
    });
    const float z = static_cast<float>(zoom) / 100.0f;
    const Look look(f.app());
    // The lines are the only accent-filled elements, in tree order.
    std::vector<ui::Bounds> lines;
    for (const auto& e : w.all())
      if (e.style && e.style->background == std::optional<ui::Fill>(hsla(look.c().accent()))) lines.push_back(e.bounds);
    ASSERT_EQ(lines.size(), 2u);
    const auto before = *w.bounds("before"), after = *w.bounds("after");
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const auto& l = lines[i];
      const auto& t = i == 0 ? before : after;
      EXPECT_FLOAT_EQ(l.size.width, 2 * z);
      EXPECT_FLOAT_EQ(l.top(), t.top() + 4 * z);
      EXPECT_FLOAT_EQ(l.bottom(), t.bottom() - 4 * z);
    }
    EXPECT_FLOAT_EQ(lines[0].left(), before.left() - 3 * z);
    EXPECT_FLOAT_EQ(lines[1].right(), after.right() + 3 * z);
    // A drop into a target tints it instead; a mode that is none of the three leaves it bare.
    EXPECT_EQ(w.find("inside")->style->background, std::optional<ui::Fill>(hsla(look.c().accent()).scale_alpha(0.18f)));
    EXPECT_EQ(w.find("plain")->style->background, std::nullopt);
  }
}

TEST(Boxes, APlaceholderBarsWidthIsTheCallersAndItsHeightFollowsTheZoom) {
  Fixture f;
  f.zoom(150);
  auto [w, v] = f.open([](ui::App& app) {
    return ui::div()
        .w(ui::px(400))
        .flex_col()
        .items_start()
        .child(make_placeholder_bar(app, 68, 20).id("bar"))
        .child(make_rounded_frame(app, ui::relative(0.5f), 10).id("half"));
  });
  EXPECT_EQ(w.bounds("bar")->size, (ui::Size{68, 30}));
  EXPECT_EQ(w.bounds("half")->size, (ui::Size{200, 15}));
  EXPECT_EQ(background(w, "bar"), std::optional<ui::Fill>(hsla(Look(f.app()).c().control())));
}

TEST(Boxes, ATagTooLongForItsParentIsCutAndKeepsItsLeadingElement) {
  Fixture f;
  auto [w, v] = f.open([](ui::App& app) {
    return ui::div().id("parent").w(ui::px(120)).flex_row().child(
        render_tag(app, ui::AnyElement(ui::div().id("lead").size(ui::px(12))), "runner-with-a-very-long-name-indeed").id("tag"));
  });
  const auto tag = w.bounds("tag");
  ASSERT_TRUE(tag);
  EXPECT_LE(tag->size.width, 120.f);
  EXPECT_FLOAT_EQ(tag->size.height, 24.f);
  EXPECT_EQ(w.bounds("lead")->size, (ui::Size{12, 12}));
  bool cut = false;
  for (const auto& op : w.window().scene().ops())
    if (const auto* t = std::get_if<ui::draw::Text>(&op); t && t->layout)
      for (const auto& line : t->layout->lines) cut = cut || line.ellipsis;
  EXPECT_TRUE(cut);
}

TEST(Boxes, DisclosureButtonsShowTheirFoldAndTheSwitchSelectsBySegment) {
  Fixture f;
  std::vector<std::size_t> picked;
  auto [w, v] = f.open([&picked](ui::App& app) {
    std::vector<SwitchSegment> segments;
    segments.push_back({ui::text("Spaces"), 0, "switch-spaces"});
    segments.push_back({ui::text("Pulls"), 12, "switch-pulls"});
    return ui::div()
        .flex_col()
        .items_start()
        .gap(ui::px(8))
        .child(render_disclosure_button(app, "group-open", {}, "Design", true))
        .child(render_named_disclosure_button(app, "group-closed", {}, ui::text("Archive"), false))
        .child(render_segmented_switch(app, "switch", std::move(segments), 0,
                                       [&picked](std::size_t i, ui::Window&, ui::App&) { picked.push_back(i); })
                   .w(ui::px(240)));
  });
  EXPECT_FLOAT_EQ(w.bounds("group-open")->size.height, 24.f);
  std::vector<float> rotations;
  for (const auto& op : w.window().scene().ops())
    if (const auto* s = std::get_if<ui::draw::Svg>(&op)) rotations.push_back(s->rotation);
  ASSERT_EQ(rotations.size(), 2u);  // the two carets: open as drawn, closed turned
  EXPECT_EQ(rotations[0], 0.0f);
  EXPECT_NE(rotations[1], 0.0f);
  // The switch: 28 high segments inside 2 of trough; a count only where it is not 0.
  EXPECT_FLOAT_EQ(w.bounds("switch")->size.height, 32.f);
  EXPECT_TRUE(w.find_text("12"));
  EXPECT_FALSE(w.find_text("0"));
  // The segments share the switch's width equally.
  const auto spaces = w.find_text("Spaces");
  ASSERT_TRUE(spaces);
  EXPECT_NEAR(spaces->bounds.center().x, 10 + 2 + (240 - 4 - 4) / 4.f, 1.5f);
  const auto pulls = w.find_text("Pulls");
  ASSERT_TRUE(pulls);
  w.click(pulls->bounds.center());
  EXPECT_EQ(picked, (std::vector<std::size_t>{1}));
  (void)w.save_png(VASDEL_BINARY_DIR "/views-blocks-boxes.png");
}

// A switch or a group header with a look of its own draws through the same builders: the style
// sets its sizes, trough, widths, count colour and where the caret stands.
TEST(Boxes, StylesGiveTheSwitchAndTheDisclosureTheirOwnLook) {
  Fixture f;
  auto [w, v] = f.open([](ui::App& app) {
    SwitchStyle framed;
    framed.segment_height = 24;
    framed.trough = theme::Entry::app;
    framed.trough_border = theme::Entry::line;
    framed.trough_padding = 1;
    framed.share_width = false;
    framed.count_color = theme::Entry::fg_faint;
    framed.count_gap = 2;
    std::vector<SwitchSegment> segments;
    segments.push_back({ui::text("By state"), 0, "framed-by-state"});
    segments.push_back({ui::text("Run"), 7, "framed-run"});
    DisclosureStyle head;
    head.height = 28;
    head.caret = CaretPlace::First;
    return ui::div()
        .flex_col()
        .items_start()
        .gap(ui::px(8))
        .child(render_segmented_switch(app, "framed", std::move(segments), 1, {}, framed).w(ui::px(240)))
        .child(render_disclosure_button(app, "head", {}, "Working", false, head));
  });
  // 24 high segments, 1 inside a 1-pixel border; each as wide as its words, whatever the width.
  EXPECT_FLOAT_EQ(w.bounds("framed")->size.height, 28.f);
  const auto by_state = w.bounds("framed-by-state");
  const auto run = w.bounds("framed-run");
  ASSERT_TRUE(by_state && run);
  EXPECT_FLOAT_EQ(run->size.height, 24.f);
  EXPECT_GT(by_state->size.width, run->size.width);
  EXPECT_LT(by_state->size.width + run->size.width, 200.f);
  const auto count = w.find_text("7");
  const auto label = w.find_text("Run");
  ASSERT_TRUE(count && label);
  EXPECT_GE(count->bounds.left(), label->bounds.right() + 2);
  // The header: 28 high, the caret before its label.
  EXPECT_FLOAT_EQ(w.bounds("head")->size.height, 28.f);
  const auto working = w.find_text("Working");
  ASSERT_TRUE(working);
  std::optional<float> caret_x;
  for (const auto& op : w.window().scene().ops())
    if (const auto* svg = std::get_if<ui::draw::Svg>(&op)) caret_x = svg->bounds.left();
  ASSERT_TRUE(caret_x);
  EXPECT_LT(*caret_x, working->bounds.left());
  (void)w.save_png(VASDEL_BINARY_DIR "/views-blocks-boxes-styled.png");
}

}  // namespace
