#include <gtest/gtest.h>

#include "ui/kit/controls.hpp"
#include "ui/kit/keys.hpp"
#include "ui/kit/menu.hpp"
#include "ui/kit/root.hpp"
#include "ui/testing.hpp"
#include "ui/ui.hpp"
#include "kit_screen.hpp"

namespace {

using namespace ui;
namespace kit = ui::kit;

struct Screen : kit_test::KitScreen {
  using KitScreen::KitScreen;
};

TEST(KitSlider, ValuesFollowScaleAndStep) {
  struct Case {
    float fraction, min, max, step;
    kit::SliderScale scale;
    float expected;
  };
  const Case cases[] = {
      {0.5f, 0, 100, 0, kit::SliderScale::Linear, 50},
      {0.333f, 0, 100, 10, kit::SliderScale::Linear, 30},
      {1.7f, 0, 100, 0, kit::SliderScale::Linear, 100},
      {-1, 10, 20, 0, kit::SliderScale::Linear, 10},
      {0.5f, 1, 10000, 0, kit::SliderScale::Logarithmic, 100},
      {0.25f, 1, 10000, 1, kit::SliderScale::Logarithmic, 10},
      {1, 0.5f, 2, 0.25f, kit::SliderScale::Linear, 2},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(kit::slider_value(c.fraction, c.min, c.max, c.step, c.scale), c.expected, 0.01f) << c.fraction;
    if (c.fraction >= 0 && c.fraction <= 1 && c.step == 0) {
      EXPECT_NEAR(kit::slider_fraction(c.expected, c.min, c.max, c.scale), c.fraction, 0.001f);
    }
  }
}

TEST(KitSlider, PressDragAndReleaseOutside) {
  float value = 0, released = -1;
  int moves = 0;
  Screen s([&](Window&, App&) {
    return AnyElement(div().p(px(20)).w(px(240)).child(kit::slider("vol").range(0, 100).step(1).value(value)
        .on_move([&](float v, Window& w, App&) { value = v; ++moves; w.refresh(); })
        .on_release([&](float v, Window&, App&) { released = v; })));
  });
  auto b = *s.w->bounds("vol");
  s.w->drag(Point{b.left() + 8, b.center().y}, Point{b.right() + 50, b.center().y + 60});
  EXPECT_GT(moves, 2);
  EXPECT_EQ(value, 100) << "moves beyond the track clamp to the maximum";
  EXPECT_EQ(released, 100);
  s.w->click(Point{b.center().x, b.center().y});
  EXPECT_NEAR(value, 50, 1);
}

TEST(KitSegmented, ClickChoosesASegment) {
  std::size_t chosen = 0;
  Screen s([&](Window&, App&) {
    return AnyElement(div().p(px(20)).child(kit::SegmentedChoice("mode", {"List", "Board", "Graph"}, chosen)
        .on_select([&](std::size_t i, Window& w, App&) { chosen = i; w.refresh(); })));
  });
  ASSERT_TRUE(s.w->click("mode-2"));
  EXPECT_EQ(chosen, 2u);
  ASSERT_TRUE(s.w->click("mode-0"));
  EXPECT_EQ(chosen, 0u);
}

TEST(KitScrollbar, ThumbFollowsTheHandleAndDragsIt) {
  ScrollHandle handle;
  Screen s([&](Window&, App&) {
    auto rows = div().flex_col();
    for (int i = 0; i < 40; ++i) rows = std::move(rows).child(div().h(px(25)).flex_none().child("Row " + std::to_string(i)));
    return AnyElement(div().h(px(200)).w(px(300)).child(kit::scroll_area("list", handle, std::move(rows))));
  });
  s.w->draw();
  EXPECT_NEAR(handle.max_offset().y, 1000 - 200, 1);
  auto bar = *s.w->bounds("list-scrollbar");
  EXPECT_NEAR(bar.right(), 300, 1);
  // Dragging the thumb to the bottom scrolls to the end.
  s.w->drag(Point{bar.center().x, bar.top() + 5}, Point{bar.center().x, bar.bottom() + 40});
  EXPECT_NEAR(handle.offset().y, -800, 1);
  // The wheel moves the content and the bar follows it: a press on the track top goes back.
  s.w->scroll_pixels(Point{100, 100}, Point{0, 300});
  EXPECT_NEAR(handle.offset().y, -500, 1);
  s.w->click(Point{bar.center().x, bar.top() + 1});
  EXPECT_NEAR(handle.offset().y, 0, 1);
  // Let go past the window's edge, the thumb is let go all the same: a later press on the content
  // leaves the place alone.
  s.w->mouse_down(Point{bar.center().x, bar.top() + 5});
  s.w->mouse_move(Point{bar.center().x, bar.bottom() + 40});
  s.w->mouse_up(Point{bar.center().x, bar.bottom() + 5000});
  EXPECT_NEAR(handle.offset().y, -800, 1);
  s.w->click(Point{100, 20});
  s.w->draw();
  EXPECT_NEAR(handle.offset().y, -800, 1) << "the bar still followed the pointer";
  // Pulled out past the window's side and on below its foot, the button held, the thumb follows
  // to the end, not to where the pointer left the window.
  s.w->click(Point{bar.center().x, bar.top() + 1});
  ASSERT_NEAR(handle.offset().y, 0, 1);
  s.w->mouse_down(Point{bar.center().x, bar.top() + 5});
  s.w->draw();
  s.w->mouse_move(Point{bar.center().x, bar.top() + 30}, MouseButton::Left);
  s.w->mouse_move(Point{-60, bar.top() + 40}, MouseButton::Left);
  s.w->mouse_move(Point{-60, 300 + 400}, MouseButton::Left);
  s.w->mouse_up(Point{-60, 300 + 400});
  EXPECT_NEAR(handle.offset().y, -800, 1);
}

// Scrollbars bound to the framework's virtual lists read and move their positions.
TEST(KitScrollbar, FollowsAndMovesUniformAndVariableLists) {
  UniformListScrollHandle uniform;
  ListState variable(100);
  Screen s([&](Window&, App&) {
    auto u = uniform_list("rows", 100, [](ItemRange r, Window&, App&) {
      std::vector<AnyElement> out;
      for (auto i = r.start; i < r.end; ++i) out.push_back(div().h(px(20)).child("Row " + std::to_string(i)));
      return out;
    }).track_scroll(uniform);
    auto v = list(variable, [](std::size_t i, Window&, App&) {
      return AnyElement(div().h(px(i % 2 ? 30.0f : 10.0f)).child("Item " + std::to_string(i)));
    });
    return AnyElement(div().flex_row().h(px(200)).w(px(400))
        .child(div().flex_1().flex_row().child(std::move(u).flex_1()).child(kit::Scrollbar("u-bar", kit::ScrollSource::uniform_list(uniform))))
        .child(div().flex_1().flex_row().child(std::move(v).flex_1()).child(kit::Scrollbar("v-bar", kit::ScrollSource::list(variable)))));
  });
  s.w->draw();
  s.w->draw();
  EXPECT_NEAR(uniform.max_offset().y, 2000 - 200, 1);
  auto ub = *s.w->bounds("u-bar");
  s.w->click(Point{ub.center().x, ub.bottom() - 1});
  s.w->draw();
  EXPECT_NEAR(uniform.offset().y, -1800, 1);
  EXPECT_TRUE(s.w->find_text("Row 99"));
  // The variable list: a press on the middle of the track goes about half way; the wheel moves
  // the list and the thumb with it.
  auto vb = *s.w->bounds("v-bar");
  s.w->click(vb.center());
  s.w->draw();
  const float max = variable.max_offset();
  EXPECT_GT(max, 1000);
  EXPECT_NEAR(variable.scroll_top_px(), max / 2, max * 0.1f);
  EXPECT_GT(variable.logical_scroll_top().item_ix, 30u);
  s.w->scroll_pixels(Point{vb.left() - 50, vb.center().y}, Point{0, 100000});
  s.w->draw();
  EXPECT_NEAR(variable.scroll_top_px(), 0, 0.5f);
  s.w->drag(Point{vb.center().x, vb.top() + 2}, Point{vb.center().x, vb.bottom() + 50});
  s.w->draw();
  EXPECT_TRUE(variable.is_at_end());
  EXPECT_TRUE(s.w->find_text("Item 99"));
}

// A panel shown as a cached view (kept between frames until something re-renders it), counting
// its renders.
struct CachedPanel {
  std::function<AnyElement(Window&, App&)> fn;
  int renders = 0;
  AnyElement render(Window& w, Context<CachedPanel>&) {
    ++renders;
    return fn(w, w.app());
  }
};
struct CachedShell {
  View<CachedPanel> panel;
  AnyElement render(Window&, Context<CachedShell>&) { return div().size_full().child(cached(panel)); }
};
struct CachedScreen {
  harness::TestApp t;
  std::optional<harness::TestWindow> w;
  View<CachedPanel> panel;
  explicit CachedScreen(std::function<AnyElement(Window&, App&)> content) {
    kit::init(t.app());
    w.emplace(t.open_any({400, 300}, [&](Window& win, App& app) {
      panel = app.new_view<CachedPanel>([&](Context<CachedPanel>&) { return CachedPanel{content}; });
      auto shell = app.new_view<CachedShell>([&](Context<CachedShell>&) { return CachedShell{panel}; });
      return AnyView(kit::make_root(win, app, AnyView(shell)));
    }));
  }
  int renders() { return panel.read(t.app()).renders; }
};

// Moving a dragged thumb only redraws: the content scrolls with each move, and the view around
// the bar renders again only where the drag starts and ends.
TEST(KitScrollbar, DragInsideACachedViewMovesWithoutRenderingIt) {
  ScrollHandle handle;
  CachedScreen s([handle](Window&, App&) {
    auto rows = div().flex_col();
    for (int i = 0; i < 40; ++i) rows = std::move(rows).child(div().h(px(25)).flex_none().child("Row " + std::to_string(i)));
    return AnyElement(div().h(px(200)).w(px(300)).child(kit::scroll_area("list", handle, std::move(rows))));
  });
  s.w->draw();
  const auto bar = *s.w->bounds("list-scrollbar");
  const int before = s.renders();
  std::vector<float> offsets;
  s.w->mouse_move({bar.center().x, bar.top() + 5});
  s.w->mouse_down({bar.center().x, bar.top() + 5});
  for (int i = 1; i <= 6; ++i) {
    s.w->mouse_move({bar.center().x + 30, bar.top() + 5 + 20.0f * static_cast<float>(i)}, MouseButton::Left);
    offsets.push_back(handle.offset().y);
  }
  s.w->mouse_up({bar.center().x + 30, bar.top() + 125});
  for (std::size_t i = 1; i < offsets.size(); ++i) EXPECT_LT(offsets[i], offsets[i - 1]);
  EXPECT_LT(offsets.back(), -300);
  // What is shown moved with it.
  const int k = static_cast<int>(-handle.offset().y / 25) + 1;
  EXPECT_NEAR(s.w->find_text("Row " + std::to_string(k))->bounds.top(), s.w->bounds("list")->top() + handle.offset().y + 25.0f * k, 1);
  EXPECT_LE(s.renders() - before, 2);
  // The drag is over: moves no longer scroll.
  const float end = handle.offset().y;
  s.w->mouse_move({bar.center().x, bar.top() + 5});
  EXPECT_EQ(handle.offset().y, end);
}

// Opening and closing a menu changes what the element builds, so the view around it renders.
TEST(KitMenu, ContextMenuInsideACachedViewOpensAndCloses) {
  int picked = 0;
  CachedScreen s([&picked](Window&, App&) {
    return AnyElement(div().size_full().child(kit::context_menu(
        "row", div().w(px(200)).h(px(40)).child("Row"),
        [&picked](kit::PopupMenu& m, Window&, Context<kit::PopupMenu>&) { m.entry("Rename", [&picked](Window&, App&) { ++picked; }); })));
  });
  s.w->click({50, 20}, MouseButton::Right);
  ASSERT_TRUE(s.w->find("popup-menu"));
  ASSERT_TRUE(s.w->click("menu-item-0"));
  EXPECT_EQ(picked, 1);
  EXPECT_FALSE(s.w->find("popup-menu"));
  s.w->click({50, 20}, MouseButton::Right);
  ASSERT_TRUE(s.w->find("popup-menu"));
  s.w->click(Point{350, 250});
  EXPECT_FALSE(s.w->find("popup-menu"));
}

TEST(KitColor, HexFormsAndPickerEvents) {
  EXPECT_EQ(kit::to_hex(rgb(0x3366cc)), "#3366CC");
  EXPECT_EQ(kit::to_hex(rgba(0x3366cc80)), "#3366CC80");
  ASSERT_TRUE(kit::from_hex("#3366CC"));
  EXPECT_EQ(kit::to_hex(*kit::from_hex("3366cc")), "#3366CC");
  EXPECT_FALSE(kit::from_hex("#33G6CC"));
  EXPECT_FALSE(kit::from_hex("#123"));

  harness::TestApp t;
  kit::init(t.app());
  View<kit::ColorPicker> picker;
  std::vector<Hsla> changes;
  auto w = t.open_any({300, 300}, [&](Window&, App& app) {
    picker = app.new_view<kit::ColorPicker>([](Context<kit::ColorPicker>&) { return kit::ColorPicker(hsla(0.5f, 0.5f, 0.5f, 1)); });
    return AnyView(picker);
  });
  auto sub = t.app().add_subscriber(picker.id(), typeid(kit::ColorChangeEvent), [&](const void* e, App&) {
    changes.push_back(static_cast<const kit::ColorChangeEvent*>(e)->color);
  });
  auto field = *w.bounds("color-field");
  w.click(Point{field.left() + 1, field.top() + 1});
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_NEAR(changes[0].s, 0, 0.02f);
  EXPECT_NEAR(changes[0].l, 1, 0.02f);
  EXPECT_NEAR(changes[0].h, 0.5f, 0.001f) << "the hue stays";
  auto alpha = *w.bounds("color-alpha");
  w.click(alpha.center());
  EXPECT_NEAR(t.app().read(picker).color().a, 0.5f, 0.02f);
  t.app().update(picker, [](kit::ColorPicker& p, Context<kit::ColorPicker>& cx) { p.set_rgb(Rgba{1, 0, 0, 1}, cx); });
  w.draw();
  ASSERT_TRUE(w.find("color-hex"));
  ASSERT_TRUE(t.app().read(picker).hex_input());
  EXPECT_EQ(t.app().read(*t.app().read(picker).hex_input()).text(), "#FF0000");
}

// The hex form is a field: a colour typed there (the old text selected and typed over) is taken on
// Enter or when the field is left; a text that is no colour stays as typed, changes nothing and
// is said to be wrong until a colour is taken.
TEST(KitColor, ATypedHexColourIsTakenAndABadOneIsKeptAndSaid) {
  struct Case {
    const char* name;
    const char* typed;
    const char* finish;           // "enter", or "leave": a click outside the field
    std::optional<Rgba> taken;    // the colour the picker reports, none for no change
    const char* shown;            // the field's text afterwards
  };
  const Case cases[] = {
      {"a colour, Enter", "#402040", "enter", Rgba{0x40 / 255.0f, 0x20 / 255.0f, 0x40 / 255.0f, 1}, "#402040"},
      {"lower case without # and blanks round it", " 3366cc ", "enter", Rgba{0.2f, 0.4f, 0.8f, 1}, "#3366CC"},
      {"a colour, the field left", "#00FF00", "leave", Rgba{0, 1, 0, 1}, "#00FF00"},
      {"no colour", "#40204", "enter", std::nullopt, "#40204"},
      {"not hex", "purple", "leave", std::nullopt, "purple"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    harness::TestApp t;
    kit::init(t.app());
    View<kit::ColorPicker> picker;
    std::vector<Hsla> changes;
    auto w = t.open_any({300, 300}, [&](Window&, App& app) {
      picker = app.new_view<kit::ColorPicker>([](Context<kit::ColorPicker>&) { return kit::ColorPicker(to_hsla(Rgba{1, 0, 0, 1})); });
      return AnyView(picker);
    });
    auto sub = t.app().add_subscriber(picker.id(), typeid(kit::ColorChangeEvent), [&](const void* e, App&) {
      changes.push_back(static_cast<const kit::ColorChangeEvent*>(e)->color);
    });
    const auto field_text = [&] { return t.app().read(*t.app().read(picker).hex_input()).text(); };
    ASSERT_TRUE(w.click("color-hex"));
    ASSERT_EQ(field_text(), "#FF0000");
    w.key("ctrl-a");
    w.type(c.typed);
    EXPECT_EQ(field_text(), c.typed);
    if (std::string_view(c.finish) == "enter") w.key("enter");
    else w.click(Point{295, 295});
    w.draw();
    if (c.taken) {
      ASSERT_FALSE(changes.empty());
      const Rgba got = to_rgba(t.app().read(picker).color());
      EXPECT_EQ(kit::to_hex(to_hsla(got)), kit::to_hex(to_hsla(*c.taken)));
      EXPECT_EQ(field_text(), c.shown);
      EXPECT_FALSE(w.find("color-hex-error"));
    } else {
      EXPECT_TRUE(changes.empty());
      EXPECT_EQ(field_text(), c.shown) << "what was typed is kept";
      EXPECT_TRUE(t.app().read(picker).hex_invalid());
      ASSERT_TRUE(w.find("color-hex-error"));
      // Mended and taken, the form says nothing more.
      ASSERT_TRUE(w.click("color-hex"));
      w.key("ctrl-a");
      w.type("#402040");
      w.key("enter");
      w.draw();
      EXPECT_EQ(kit::to_hex(t.app().read(picker).color()), "#402040");
      EXPECT_FALSE(w.find("color-hex-error"));
    }
  }
}

}  // namespace
