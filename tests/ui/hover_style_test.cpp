// Hover refinements that show what is hidden and pad a row while its group is under the pointer:
// laid out, painted and hit as the user sees them.
#include <gtest/gtest.h>

#include <string>

#include "ui/testing.hpp"
#include "ui/ui.hpp"

namespace {

using namespace ui;

constexpr float kRowWidth = 200, kRowHeight = 28, kReserve = 40;

// Two rows, each its own hover group: a label that takes the free room, then a red control that
// shows only while the row is hovered; the row gives up `kReserve` at its right end meanwhile.
// Below them a statically hidden box with a click handler, then a marker right after it.
struct Rows {
  int hidden_clicks = 0;

  AnyElement render(Window&, Context<Rows>& cx) {
    auto root = div().id("root").size_full().flex_col().bg(white()).text_size(px(13)).text_color(black());
    for (const std::string key : {"a", "b"}) {
      const std::string group = "row-" + key;
      root = std::move(root).child(
          div()
              .id(group)
              .group(group)
              .flex_none()
              .flex_row()
              .items_center()
              .w(px(kRowWidth))
              .h(px(kRowHeight))
              .group_hover(group, HoverStyle().pr(px(kReserve)))
              .child(div().id("label-" + key).flex_1().min_w(px(0)).child(text("Label " + key).truncate()))
              .child(div()
                         .id("control-" + key)
                         .flex_none()
                         .size(px(20))
                         .bg(rgb(0xff0000))
                         .invisible()
                         .group_hover(group, HoverStyle().visibility(Visibility::Visible))));
    }
    return std::move(root).child(
        div()
            .flex_row()
            .child(div()
                       .id("hidden")
                       .size(px(30))
                       .bg(rgb(0xff0000))
                       .invisible()
                       .on_click(cx.listener([](Rows& r, const ClickEvent&, Window&, Context<Rows>& cx) {
                         ++r.hidden_clicks;
                         cx.notify();
                       })))
            .child(div().id("after-hidden").size(px(10))));
  }
};

struct Screen {
  harness::TestApp t;
  std::pair<harness::TestWindow, View<Rows>> opened = t.open<Rows>({240, 120}, [](Context<Rows>&) { return Rows{}; });
  harness::TestWindow& w = opened.first;
  View<Rows>& view = opened.second;
  Screen() {
    w.mouse_move({230, 110});  // over nothing
    settle();
  }

  // Draws the frames that hover asked for; a layout that never settles fails here.
  void settle() {
    for (int i = 0; i < 4 && w.draw_if_dirty(); ++i) {
    }
    EXPECT_FALSE(w.draw_if_dirty()) << "the layout keeps asking for frames";
  }
  float width(const std::string& id) const { return w.bounds(id)->size.width; }
  bool red_at(const std::string& id) const {
    const Point c = w.bounds(id)->center();
    const Rgba p = w.pixels().at(static_cast<int>(c.x), static_cast<int>(c.y));
    return p.r > 0.9f && p.g < 0.1f && p.b < 0.1f;
  }
};

TEST(HoverStyle, AGroupShowsAndPadsOnlyItsOwnRowWhileHovered) {
  Screen s;
  const float label = s.width("label-a");
  EXPECT_EQ(label, kRowWidth - 20);
  EXPECT_FALSE(s.red_at("control-a"));
  EXPECT_FALSE(s.red_at("control-b"));

  s.w.mouse_move(s.w.bounds("label-a")->center());
  s.settle();
  EXPECT_EQ(s.width("label-a"), label - kReserve);
  EXPECT_EQ(s.w.bounds("control-a")->right(), kRowWidth - kReserve);
  EXPECT_TRUE(s.red_at("control-a"));
  EXPECT_EQ(s.width("label-b"), label);
  EXPECT_FALSE(s.red_at("control-b"));

  // From one row to the next: the first gives its room back as the second takes it.
  s.w.mouse_move(s.w.bounds("label-b")->center());
  s.settle();
  EXPECT_EQ(s.width("label-a"), label);
  EXPECT_FALSE(s.red_at("control-a"));
  EXPECT_EQ(s.width("label-b"), label - kReserve);
  EXPECT_TRUE(s.red_at("control-b"));

  s.w.mouse_move({230, 110});
  s.settle();
  EXPECT_EQ(s.width("label-b"), label);
  EXPECT_FALSE(s.red_at("control-b"));
}

TEST(HoverStyle, AHiddenElementKeepsItsRoomAndTakesNoPointer) {
  Screen s;
  const Bounds hidden = *s.w.bounds("hidden");
  EXPECT_EQ(hidden.size.width, 30);
  EXPECT_EQ(s.w.bounds("after-hidden")->left(), hidden.right());
  EXPECT_FALSE(s.red_at("hidden"));
  s.w.click(hidden.center());
  s.settle();
  EXPECT_EQ(s.view.read(s.t.app()).hidden_clicks, 0);
  EXPECT_FALSE(s.red_at("hidden"));
}

// A hover look's text decorations and text background reach the texts inside while the pointer
// is over it (a link underlines), and go again when it leaves.
struct Link {
  AnyElement render(Window&, Context<Link>&) {
    HoverStyle over;
    over.text.edit().underline = Decoration{};
    over.text.edit().strikethrough = Decoration{};
    over.text.edit().background = rgb(0xffff00);
    return div().size_full().flex_col().text_size(px(13)).child(
        div().id("link").w(px(120)).h(px(24)).hover(std::move(over)).child(text("Open the file")));
  }
};

TEST(HoverStyle, TextDecorationsOfAHoverLookShowOnlyWhileHovered) {
  harness::TestApp t;
  auto [w, view] = t.open<Link>({200, 80}, [](Context<Link>&) { return Link{}; });
  struct Shown {
    bool underline, strikethrough, background;
  };
  auto shown = [&w] {
    const auto found = w.find_text("Open the file");
    EXPECT_TRUE(found);
    const auto& layout = static_cast<const Text*>(found->element)->text_layout();
    EXPECT_TRUE(layout && !layout->runs.empty());
    const TextRun& run = layout->runs.front();
    return Shown{run.underline.has_value(), run.strikethrough.has_value(), run.background.has_value()};
  };
  const struct {
    Point pointer;
    bool over;
  } steps[] = {{{190, 70}, false}, {{60, 12}, true}, {{190, 70}, false}, {{60, 12}, true}};
  for (const auto& step : steps) {
    w.mouse_move(step.pointer);
    w.draw();
    const Shown s = shown();
    EXPECT_EQ(s.underline, step.over) << step.pointer.x;
    EXPECT_EQ(s.strikethrough, step.over) << step.pointer.x;
    EXPECT_EQ(s.background, step.over) << step.pointer.x;
  }
}

}  // namespace
