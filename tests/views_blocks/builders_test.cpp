// Harness renders of the builders: sizes at each zoom, ids, children, hover and clicks.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "probe.hpp"
#include "views/blocks/board_header.hpp"
#include "views/blocks/canvas_choices.hpp"
#include "views/blocks/chips.hpp"
#include "views/blocks/chrome.hpp"
#include "views/blocks/hints.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/document_rows.hpp"
#include "views/blocks/ui/framework_names.hpp"
#include "views/blocks/ui/input_text.hpp"
#include "views/blocks/ui/logos.hpp"
#include "views/blocks/runs.hpp"
#include "views/blocks/segments.hpp"
#include "views/blocks/polyline.hpp"
#include "views/blocks/scroll_fades.hpp"
#include "views/blocks/status.hpp"
#include "views/blocks/theme_cards.hpp"
#include "views/blocks/tips.hpp"
#include "views/blocks/code_view.hpp"
#include "views/blocks/detail_rows.hpp"
#include "views/blocks/entity_icon.hpp"
#include "views/blocks/group_hover.hpp"
#include "views/common/page_header.hpp"
#include "views/pages/agents_kanban/agents_kanban.hpp"

namespace {

using namespace views::ui;
using blocks_test::children_of;
using blocks_test::size_of;
using blocks_test::Fixture;

TEST(Icons, CaretsFollowTheZoomAndTurnWhenClosed) {
  for (int zoom : {100, 150}) {
    Fixture f;
    f.zoom(zoom);
    auto [w, v] = f.open([](ui::App& app) {
      return ui::div()
          .flex_row()
          .items_start()
          .child(ui::div().id("open").child(make_caret_icon(app, true)))
          .child(ui::div().id("closed").child(make_caret_icon(app, false)))
          .child(ui::div().id("plain").child(make_icon("search", 12, ui::black())));
    });
    const float side = 10.0f * static_cast<float>(zoom) / 100.0f;
    EXPECT_EQ(size_of(w, "open"), (ui::Size{side, side}));
    EXPECT_EQ(size_of(w, "plain"), (ui::Size{12, 12}));
    // The closed caret is painted turned a quarter to the left; the open one as drawn.
    std::vector<float> rotations;
    for (const auto& op : w.window().scene().ops())
      if (auto* s = std::get_if<ui::draw::Svg>(&op)) rotations.push_back(s->rotation);
    ASSERT_EQ(rotations.size(), 3u);
    EXPECT_EQ(rotations[0], 0.0f);
    EXPECT_NEAR(rotations[1], -M_PI / 2, 1e-6);
  }
}

TEST(Icons, BadgeSticksOutOfTheIconBox) {
  for (float scale : {1.0f, 2.0f}) {
    Fixture f;
    auto [w, v] = f.open([scale](ui::App& app) {
      return ui::div().id("holder").child(make_icon_with_badge(app, ui::div().id("icon").size(ui::px(8)),
                                                               ui::div().id("badge-content"), ui::rgb(0xff0000),
                                                               std::nullopt, scale));
    });
    auto box = w.find("holder");
    ASSERT_TRUE(box);
    auto inner = children_of(*box);
    ASSERT_EQ(inner.size(), 1u);
    const auto icon_box = w.bounds("icon");
    const auto badge = w.bounds("badge-content");
    ASSERT_TRUE(icon_box && badge);
    const auto outer = box->bounds;
    EXPECT_EQ(outer.size.height, 14 * scale);
    EXPECT_EQ(outer.size.width, 17 * scale);  // the box and its right margin
    // The badge is 11 × scale and reaches 4 × scale past the box's right edge and 3 × scale below.
    const float box_right = outer.left() + 14 * scale;
    EXPECT_NEAR(badge->center().x, box_right + 4 * scale - 5.5f * scale, 0.01);
    EXPECT_NEAR(badge->center().y, outer.bottom() + 3 * scale - 5.5f * scale, 0.01);
  }
}

// The initial badge takes the sizes its caller gives at every zoom: a 20 square with corners of
// 5 and the letter at the asked text size, in on-accent over accent.
TEST(Icons, InitialBadgeKeepsTheCallersSizes) {
  for (int zoom : {100, 150}) {
    Fixture f;
    f.zoom(zoom);
    auto [w, v] = f.open([](ui::App& app) {
      return ui::div().flex_row().items_start().child(
          ui::div().id("badge").child(views::entity_icon::render_icon_or_initial(app, "  docs ", std::nullopt, 20, 9)));
    });
    const auto box = w.find("badge");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->bounds.size, (ui::Size{20, 20})) << zoom;
    const auto square = children_of(*box);
    ASSERT_EQ(square.size(), 1u);
    const ui::Style* style = square[0]->own_style();
    ASSERT_TRUE(style);
    const auto colours = theme::get_or_build_current(f.app());
    EXPECT_EQ(style->corner_radii.top_left, ui::px(5));
    EXPECT_EQ(style->background->color, theme::to_ui(colours->accent()));
    ASSERT_TRUE(style->text && style->text->font_size);
    EXPECT_EQ(*style->text->font_size, ui::px(9)) << zoom;
    EXPECT_TRUE(w.find_text("D"));
  }
}

// Link and field rows at each zoom: their sizes follow it, the rem gaps do not, and a long label
// or a wide value keeps to the room the row is given.
TEST(DetailRows, LinkAndFieldRowsFollowTheZoomAndKeepToTheirRoom) {
  struct Case {
    int zoom;
    float link_height, radius, text, label_width, label_height, row_height;
  };
  for (const Case c : {Case{50, 14, 3, 6.5f, 40, 14, 16}, Case{100, 28, 6, 13, 80, 28, 32}, Case{150, 42, 9, 19.5f, 120, 42, 48}}) {
    SCOPED_TRACE(c.zoom);
    Fixture f;
    f.zoom(c.zoom);
    auto [w, v] = f.open([&](ui::App& app) {
      const Look look(app);
      return ui::div()
          .w(ui::px(200))
          .flex_col()
          .child(render_link_row(look, "plain-link", std::nullopt, std::string(200, 'x')))
          .child(render_link_row(look, "icon-link", ui::AnyElement(ui::div().size(ui::px(10))), "Backlink"))
          .child(ui::div().id("field").child(
              render_property_row(look, "Status", ui::AnyElement(ui::div().id("wide-value").w(ui::px(900)).h(ui::px(4))))));
    });
    const auto link = w.find("plain-link");
    ASSERT_TRUE(link);
    EXPECT_FLOAT_EQ(link->bounds.size.height, c.link_height);
    EXPECT_FLOAT_EQ(link->bounds.size.width, 200) << "a long label does not widen the row";
    EXPECT_EQ(link->style->corner_radii.top_left, ui::px(c.radius));
    ASSERT_TRUE(link->style->text && link->style->text->font_size);
    EXPECT_EQ(*link->style->text->font_size, ui::px(c.text));
    EXPECT_EQ(link->style->gap_x, ui::rems(0.5f));
    EXPECT_EQ(children_of(*link).size(), 1u) << "without an icon the label is the only child";
    EXPECT_EQ(children_of(*w.find("icon-link")).size(), 2u);

    const auto field = w.find("field");
    const auto label = w.find_text("Status");
    const auto value = w.bounds("wide-value");
    ASSERT_TRUE(field && label && value);
    EXPECT_FLOAT_EQ(field->bounds.size.height, c.row_height);
    EXPECT_FLOAT_EQ(field->bounds.size.width, 200) << "a wide value does not widen the row";
    EXPECT_NEAR(label->bounds.center().y, field->bounds.top() + c.label_height / 2, 0.5);
    EXPECT_NEAR(value->left(), field->bounds.left() + c.label_width + 8, 0.01) << "the label cell, then a 0.5 rem gap";
  }
}

TEST(StatusMarks, MarkerShowsThreeDiscsAndTheRest) {
  Fixture f;
  auto [w, v] = f.open([](ui::App& app) {
    auto col = ui::div().flex_col().gap(ui::px(4));
    for (AgentCounts c : {AgentCounts{1, 1, 1, 1}, AgentCounts{3, 0, 0, 0}, AgentCounts{4, 0, 0, 0}, AgentCounts{}})
      if (auto m = render_agent_marker(app, c)) col = std::move(col).child(std::move(*m));
    return col;
  });
  EXPECT_TRUE(w.find("agent-marker-1 needs you \u00b7 1 working \u00b7 1 idle \u00b7 1 done"));
  EXPECT_TRUE(w.find_text("+1"));
  EXPECT_TRUE(w.find("agent-marker-3 working"));
  EXPECT_TRUE(w.find("agent-marker-4 working"));
  EXPECT_EQ(w.find_all_text("+1").size(), 2u);  // 1 of 4 kinds, and the fourth working agent
  EXPECT_FALSE(w.find_text("+0"));

  // Three discs of 16, each from the second on over the one before by 6.
  const auto three = w.find("agent-marker-3 working");
  ASSERT_TRUE(three);
  const auto discs = children_of(*three);
  ASSERT_EQ(discs.size(), 3u);
  for (std::size_t i = 0; i < discs.size(); ++i) {
    const auto& style = static_cast<ui::Div*>(discs[i])->style();
    EXPECT_FLOAT_EQ(style.width.value, 16) << i;
    EXPECT_FLOAT_EQ(style.rare.or_default().margin.left.value, i == 0 ? 0.0f : -6.0f) << i;
  }
}

TEST(StatusMarks, ProgressRingStrokesTrackThenArc) {
  struct Case {
    std::uint64_t done, total;
    std::vector<std::size_t> points;  // per stroke
    bool full;
  };
  const Case cases[] = {{0, 0, {49}, false}, {5, 4, {49}, true}, {1, 3, {49, 17}, false}};
  for (const auto& c : cases) {
    Fixture f;
    auto [w, v] = f.open([&](ui::App& app) { return make_progress_ring(app, c.done, c.total, 20); });
    std::vector<std::size_t> points;
    std::vector<ui::Hsla> colors;
    for (const auto& op : w.window().scene().ops())
      if (auto* l = std::get_if<ui::draw::PathLine>(&op)) {
        points.push_back(l->path.verbs().size());
        colors.push_back(l->color);
      }
    EXPECT_EQ(points, c.points) << c.done << "/" << c.total;
    const auto colours = theme::get_or_build_current(f.app());
    EXPECT_EQ(colors.front(), theme::to_ui(c.full ? colours->accent() : colours->line()));
  }
}

// The ring's stroke is a pixel and a half at every zoom, and stays inside the ring's square.
TEST(StatusMarks, ZoomedRingStaysInsideItsSquare) {
  for (const int zoom : {100, 150, 200, 300}) {
    Fixture f;
    theme::set_ui_zoom_percent(f.app(), zoom);
    auto [w, v] = f.open([&](ui::App& app) { return make_progress_ring(app, 1, 3, 20); });
    bool any = false;
    for (const auto& op : w.window().scene().ops())
      if (auto* l = std::get_if<ui::draw::PathLine>(&op)) {
        any = true;
        EXPECT_FLOAT_EQ(l->stroke.width, 1.5f) << zoom;
        const float half = l->stroke.width / 2;
        // The probe's 10 of padding, then the 20-pixel square.
        for (const auto& verb : l->path.verbs()) {
          const ui::Point p = verb.p[0];
          EXPECT_GE(p.x - half, 10 - 1e-3f) << zoom;
          EXPECT_LE(p.x + half, 30 + 1e-3f) << zoom;
          EXPECT_GE(p.y - half, 10 - 1e-3f) << zoom;
          EXPECT_LE(p.y + half, 30 + 1e-3f) << zoom;
        }
      }
    EXPECT_TRUE(any) << zoom;
    theme::set_ui_zoom_percent(f.app(), 100);
  }
}

// The scaled painter's width follows the UI zoom and the other's does not; both stroke an open
// path through the points with a miter limit of 4 and a tolerance of 0.1, and one point paints
// nothing.
TEST(StatusMarks, PolylinePaintersWidthAndStroke) {
  using Painter = void (*)(float, std::vector<ui::Point>, ui::Hsla, ui::Window&);
  struct Case {
    Painter paint;
    std::size_t points;
    std::optional<float> width;  // none: nothing painted
  };
  const Case cases[] = {{&paint_polyline_scaled, 3, 2.25f}, {&paint_polyline, 3, 1.5f}, {&paint_polyline_scaled, 1, {}},
                        {&paint_polyline, 1, {}}};
  for (const auto& c : cases) {
    Fixture f;
    theme::set_ui_zoom_percent(f.app(), 150);
    const std::vector<ui::Point> all = {{1, 1}, {5, 1}, {5, 5}};
    const std::vector<ui::Point> points(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(c.points));
    const ui::Hsla colour{0.3f, 0.5f, 0.5f, 1};
    auto [w, v] = f.open([&](ui::App&) {
      return ui::AnyElement(
          ui::canvas([&](ui::Bounds, ui::Window& win, ui::App&) { c.paint(1.5f, points, colour, win); }).w(ui::px(8)).h(ui::px(8)));
    });
    std::vector<const ui::draw::PathLine*> lines;
    for (const auto& op : w.window().scene().ops())
      if (auto* l = std::get_if<ui::draw::PathLine>(&op)) lines.push_back(l);
    SCOPED_TRACE(c.points);
    if (!c.width) {
      EXPECT_TRUE(lines.empty());
    } else {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_FLOAT_EQ(lines[0]->stroke.width, *c.width);
      EXPECT_FLOAT_EQ(lines[0]->stroke.miter_limit, 4);
      EXPECT_FLOAT_EQ(lines[0]->stroke.tolerance, 0.1f);
      EXPECT_EQ(lines[0]->color, colour);
      const auto& verbs = lines[0]->path.verbs();
      ASSERT_EQ(verbs.size(), 3u);
      EXPECT_EQ(verbs[0].kind, ui::Path::Verb::Kind::Move);
      EXPECT_EQ(verbs[2].kind, ui::Path::Verb::Kind::Line) << "the path stays open";
    }
    theme::set_ui_zoom_percent(f.app(), 100);
  }
}

// The checks ring draws its track whatever the fraction, so a finished ring is the track alone;
// both rings sit in the square at the top-left of a wider box.
TEST(StatusMarks, TrackFirstRingAndTheRingsSquare) {
  struct Case {
    float fraction;
    std::vector<std::size_t> points;  // per stroke
  };
  const Case cases[] = {{0, {33}}, {0.25f, {33, 9}}, {1, {33}}, {1.5f, {33}}};
  const ui::Hsla track{0.1f, 0.5f, 0.5f, 1}, fill{0.6f, 0.5f, 0.5f, 1};
  for (const auto& c : cases) {
    Fixture f;
    auto [w, v] = f.open([&](ui::App&) {
      return ui::AnyElement(ui::canvas([&](ui::Bounds b, ui::Window& win, ui::App&) {
                              paint_progress_ring_track_first({track, fill, c.fraction}, b, win);
                            })
                                .w(ui::px(40))
                                .h(ui::px(20)));
    });
    std::vector<std::size_t> points;
    std::vector<ui::Hsla> colors;
    const ui::draw::PathLine* first = nullptr;
    for (const auto& op : w.window().scene().ops())
      if (auto* l = std::get_if<ui::draw::PathLine>(&op)) {
        if (!first) first = l;
        points.push_back(l->path.verbs().size());
        colors.push_back(l->color);
      }
    EXPECT_EQ(points, c.points) << c.fraction;
    ASSERT_TRUE(first);
    EXPECT_EQ(colors.front(), track);
    if (colors.size() > 1) {
      EXPECT_EQ(colors[1], fill);
    }
    // e = 20: the centre 10 in from the box's corner, the radius 9.25, starting at 12 o'clock.
    const ui::Point top = first->path.verbs().front().p[0];
    EXPECT_NEAR(top.x, 10 + 10, 1e-4) << "the probe's 10 of padding, then half of e";
    EXPECT_NEAR(top.y, 10 + 10 - 9.25f, 1e-4);
    EXPECT_FLOAT_EQ(first->stroke.width, 1.5f);
  }
}

// A list drawn by hand with its probes and fades: the probes measure in the frame that paints
// the fades, which show only where more than half a pixel lies beyond the edge, 20 × zoom high
// or the visible height when that is smaller.
TEST(ScrollFades, FadesFollowTheOffsetAndTheHeightsMeasuredInTheSameFrame) {
  struct Case {
    const char* name;
    int zoom;
    float offset, content, visible;
    bool top, bottom;
    float fade;  // height of the fades painted
  };
  const Case cases[] = {
      {"at the top, more below", 100, 0, 300, 100, false, true, 20},
      {"scrolled by 0.4: no top fade yet", 100, 0.4f, 300, 100, false, true, 20},
      {"scrolled by 0.6", 100, 0.6f, 300, 100, true, true, 20},
      {"at the end", 100, 200, 300, 100, true, false, 20},
      {"0.4 short of the end", 100, 199.6f, 300, 100, true, false, 20},
      {"0.6 short of the end", 100, 199.4f, 300, 100, true, true, 20},
      {"content shorter than the list", 100, 0, 80, 100, false, false, 20},
      {"zoomed, visible 12 z", 150, 5, 300, 18, true, true, 18},
      {"zoomed, room for 20 z", 150, 5, 300, 100, true, true, 30},
  };
  const ui::Hsla top_fill{0.1f, 0.5f, 0.5f, 1}, bottom_fill{0.6f, 0.5f, 0.5f, 1};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.zoom(c.zoom);
    auto cell = std::make_shared<ScrollMetrics>();
    cell->offset = c.offset;
    auto [w, v] = f.open([&](ui::App&) {
      return ui::AnyElement(ui::div()
                                .id("list")
                                .relative()
                                .w(ui::px(120))
                                .h(ui::px(c.visible))
                                .overflow_hidden()
                                .child(ui::div()
                                           .relative()
                                           .flex_none()
                                           .top(ui::px(-c.offset))
                                           .h(ui::px(c.content))
                                           .child(content_height_probe(cell)))
                                .child(second_height_probe(cell))
                                .child(render_scroll_fades({top_fill, bottom_fill, cell})));
    });
    const auto list = w.bounds("list");
    ASSERT_TRUE(list);
    EXPECT_FLOAT_EQ(cell->content_height, c.content);
    EXPECT_FLOAT_EQ(cell->second_height, c.visible);
    bool top = false, bottom = false;
    for (const auto& op : w.window().scene().ops())
      if (const auto* q = std::get_if<ui::draw::Quad>(&op)) {
        if (q->background == ui::Fill(top_fill)) {
          top = true;
          EXPECT_EQ(q->bounds, (ui::Bounds{list->origin, {120, c.fade}}));
        } else if (q->background == ui::Fill(bottom_fill)) {
          bottom = true;
          EXPECT_EQ(q->bounds, (ui::Bounds{{list->left(), list->bottom() - c.fade}, {120, c.fade}}));
        }
      }
    EXPECT_EQ(top, c.top);
    EXPECT_EQ(bottom, c.bottom);
  }
}

// The one-shot filler puts its text in once: a second run leaves what the user typed since.
TEST(Inputs, ADeferredFillPutsItsTextInOnce) {
  Fixture f;
  auto input = f.app().new_view<ui::kit::InputState>([](auto&) { return ui::kit::InputState(); });
  auto fill = views::ui::deferred_set_input_text("from the step");
  fill(f.app(), input, nullptr);
  EXPECT_EQ(f.app().read(input).text(), "from the step");
  views::ui::set_input_text(f.app(), input, "typed since");
  fill(f.app(), input, nullptr);
  EXPECT_EQ(f.app().read(input).text(), "typed since");
}

// Filling a one-line input with the text it holds leaves its caret; a text area's whole text is
// replaced whatever it held, the caret at the end.
TEST(Inputs, AOneLineFillKeepsAnEqualTextAndAWholeReplacementMovesTheCaret) {
  Fixture f;
  auto input = f.app().new_view<ui::kit::InputState>([](auto&) { return ui::kit::InputState(); });
  const auto caret_at_start = [&] {
    f.app().update(input, [](ui::kit::InputState& s, ui::Context<ui::kit::InputState>& cx) { s.select({0, 0}, false, cx); });
  };
  views::ui::set_input_text(f.app(), input, "draft");
  caret_at_start();
  views::ui::set_input_text(f.app(), input, "draft");
  EXPECT_EQ(f.app().read(input).cursor(), 0u) << "an equal text changes nothing";
  views::ui::replace_input_text(f.app(), input, "draft");
  EXPECT_EQ(f.app().read(input).text(), "draft");
  EXPECT_EQ(f.app().read(input).cursor(), 5u) << "the whole text replaced, the caret at its end";
}

TEST(Chrome, PageHeaderAndSearchFieldAtZoom) {
  Fixture f;
  f.zoom(150);
  auto input = f.app().new_view<ui::kit::InputState>([](auto&) { return ui::kit::InputState(); });
  auto [w, v] = f.open(
      [&](ui::App& app) {
        return ui::div()
            .w(ui::px(700))
            .flex_col()
            .child(views::ui::render_page_header(app, {{"Issues", {}}, {"ENG-12 Fix the login", {}}}, {}, {}).id("header"))
            .child(ui::div().id("field").child(render_card(app, [] {
              std::vector<ui::AnyElement> rows;
              for (const char* t : {"one", "two", "three"}) rows.emplace_back(ui::text(t));
              return rows;
            }())));
      },
      {900, 400});
  auto header = w.find("header");
  ASSERT_TRUE(header);
  EXPECT_FLOAT_EQ(header->bounds.size.height, 67.5f);
  EXPECT_FLOAT_EQ(w.bounds("crumb-0-Issues")->left() - header->bounds.left(), 72.0f);
  EXPECT_EQ(children_of(*header).size(), 1u);  // no middle, no actions: the left group alone
  EXPECT_TRUE(w.find("crumb-1-ENG-12 Fix the login"));
  // A card of three children has two rules between them.
  auto card = w.find("field");
  ASSERT_TRUE(card);
  auto card_el = children_of(*card);
  ASSERT_EQ(card_el.size(), 1u);
  std::size_t n = 0;
  card_el[0]->for_each_child([&](ui::AnyElement&) { ++n; });
  EXPECT_EQ(n, 5u);

  Fixture g;
  g.zoom(50);
  auto input2 = g.app().new_view<ui::kit::InputState>([](auto&) { return ui::kit::InputState(); });
  auto [w2, v2] = g.open([&](ui::App& app) { return ui::div().id("search").child(render_search_field_240(app, input2)); });
  EXPECT_EQ(size_of(w2, "search"), (ui::Size{120, 14}));
}

// A host may name a workspace with a megabyte: the crumbs before the last clip inside the trail
// and the header's actions stay in the window.
TEST(Chrome, PageHeaderKeepsItsActionsBesideAHugeCrumb) {
  const std::string huge(1 << 20, 'w');
  auto actions_right = [](const std::string& name) {
    Fixture f;
    auto [w, v] = f.open(
        [&](ui::App& app) {
          return ui::div().w(ui::px(700)).flex_col().child(
              views::ui::render_page_header(app, {{name, [](ui::Window&, ui::App&) {}}, {"ENG-12", {}}}, {},
                                 ui::div().id("actions").w(ui::px(60)).h(ui::px(20)))
                  .id("header"));
        },
        {700, 200});
    const auto actions = w.bounds("actions");
    const auto first = w.bounds("crumb-0-" + name.substr(0, 512));
    const auto last = w.bounds("crumb-1-ENG-12");
    EXPECT_TRUE(actions && first && last);
    if (!actions || !first || !last) return 0.0f;
    EXPECT_LE(first->size.width, 320.0f * 1.5f);  // the fixture draws at 150 %
    EXPECT_GT(last->size.width, 30.0f);
    EXPECT_LE(last->right(), actions->left());
    return actions->right();
  };
  EXPECT_FLOAT_EQ(actions_right(huge), actions_right("acme"));
}

// The first and the last crumb of a page header `width` wide beside 60 px of actions.
struct HeaderCrumbs {
  ui::Bounds first, last;
};
std::optional<HeaderCrumbs> header_crumbs(float width, const std::vector<std::string>& labels) {
  Fixture f;
  auto [w, v] = f.open(
      [&](ui::App& app) {
        std::vector<views::ui::BreadcrumbItem> crumbs;
        for (const auto& label : labels) crumbs.push_back({label, {}});
        return ui::div().w(ui::px(width)).flex_col().child(
            views::ui::render_page_header(app, std::move(crumbs), {},
                                              ui::div().id("actions").w(ui::px(60)).h(ui::px(20)))
                .id("header"));
      },
      {1000, 200});
  const auto first = w.bounds("crumb-0-" + labels.front());
  const auto last = w.bounds("crumb-" + std::to_string(labels.size() - 1) + "-" + labels.back());
  EXPECT_TRUE(first && last) << width;
  if (!first || !last) return std::nullopt;
  return HeaderCrumbs{*first, *last};
}

// Short of room the crumbs before the last give way first, their chevron with them: the page's
// own name keeps its whole width as long as the header has it, and then is cut itself.
TEST(Chrome, PageHeaderCutsTheCrumbsBeforeTheLastFirst) {
  const std::vector<std::string> labels = {"Home", "Pull requests", "Agents"};
  const auto wide = header_crumbs(900, labels), narrow = header_crumbs(330, labels), narrowest = header_crumbs(150, labels);
  ASSERT_TRUE(wide && narrow && narrowest);
  EXPECT_GT(wide->last.left(), wide->first.left() + 100) << "all crumbs in a row";
  EXPECT_NEAR(narrow->last.size.width, wide->last.size.width, 0.5f) << "the last crumb keeps its width";
  EXPECT_LT(narrow->last.left(), wide->last.left()) << "the crumbs before it gave way";
  EXPECT_LT(narrowest->last.size.width, wide->last.size.width) << "with no room left it is cut itself";
  EXPECT_NEAR(narrowest->last.left(), wide->first.left(), 0.5f) << "no chevron or gap is left before it";
}

// A short crumb before the last keeps its name whole when the header is short of room: the page's
// own name is cut instead, rather than the header reading "Ho… > Agents".
TEST(Chrome, PageHeaderKeepsAShortCrumbWhole) {
  const std::vector<std::string> labels = {"Home", "Agents"};
  const auto wide = header_crumbs(900, labels), narrow = header_crumbs(220, labels);
  ASSERT_TRUE(wide && narrow);
  EXPECT_LT(narrow->last.size.width, wide->last.size.width) << "the header is short of room";
  EXPECT_NEAR(narrow->first.size.width, wide->first.size.width, 0.5f) << "the short crumb keeps its name whole";
  EXPECT_GT(narrow->last.size.width, 0.0f) << "some of the page's own name stays";
}

TEST(Chrome, IconButtonStates) {
  Fixture f;
  auto [w, v] = f.open([](ui::App& app) {
    return ui::div()
        .flex_row()
        .child(render_icon_button(app, "both", "sidebar", true, false, "Show sidebar"))
        .child(render_icon_button(app, "plain", "sidebar", false, true, "Hide sidebar"));
  });
  auto both = w.find("both");
  ASSERT_TRUE(both);
  const auto colours = theme::get_or_build_current(f.app());
  EXPECT_EQ(both->style->rare.or_default().opacity, 0.4f);
  EXPECT_EQ(both->style->background->color, theme::to_ui(colours->control_active()));
  EXPECT_EQ(size_of(w, "plain"), (ui::Size{28, 28}));
  EXPECT_FALSE(w.find("plain")->style->rare.or_default().opacity);
}

// What each group-hover builder does while its group is hovered, at 150 % zoom: a red box shows
// (or not) and the row's label gives up (or keeps) its right end.
TEST(GroupHover, BuildersShowRevealPadAndReplaceTheHoverBefore) {
  Fixture f;
  f.zoom(150);
  auto red = [](std::string id) { return ui::div().id(std::move(id)).flex_none().size(ui::px(12)).bg(ui::rgb(0xff0000)); };
  auto [w, v] = f.open(
      [&](ui::App& app) {
        auto row = ui::div()
                       .id("row")
                       .group("row")
                       .flex_row()
                       .w(ui::px(240))
                       .h(ui::px(28))
                       .child(ui::div().id("label").flex_1().min_w(ui::px(0)))
                       .child(show_on_group_hover(red("shown").invisible(), "row"))
                       .child(reveal_on_group_hover_by_text(red("revealed").opacity(0), "row"))
                       // Given for the row, then for another group: only the second holds.
                       .child(show_on_group_hover_by_text(show_on_group_hover(red("replaced").invisible(), "row"), "elsewhere"));
        return pad_on_group_hover(app, std::move(row), "row", 20);
      },
      {400, 100});
  auto is_red = [&](const std::string& id) {
    const ui::Point c = w.bounds(id)->center();
    const ui::Rgba p = w.pixels().at(static_cast<int>(c.x), static_cast<int>(c.y));
    return p.r > 0.9f && p.g < 0.1f;
  };
  const float label = w.bounds("label")->size.width;
  EXPECT_EQ(label, 240 - 3 * 12);
  for (const char* id : {"shown", "revealed", "replaced"}) EXPECT_FALSE(is_red(id)) << id;

  w.mouse_move(w.bounds("label")->center());
  f.t.run_until_idle();
  EXPECT_EQ(w.bounds("label")->size.width, label - 20 * 1.5f);
  EXPECT_TRUE(is_red("shown"));
  EXPECT_TRUE(is_red("revealed"));
  EXPECT_FALSE(is_red("replaced"));
}

// Two views may draw an element under one key (a record shown in both): each view's tooltip keeps a
// state of its own, so resting on one opens its own text beside it and never the other's.
TEST(TipDiv, TwoViewsWithOneKeyKeepTheirOwnTooltips) {
  Fixture f;
  auto half = [&](std::string id, std::string tip) {
    return f.app().new_view<blocks_test::Probe>([id, tip](ui::Context<blocks_test::Probe>&) {
      return blocks_test::Probe{[id, tip](ui::App&) {
        return ui::AnyElement(set_text_tooltip(ui::div().id(id).w(ui::px(120)).h(ui::px(28)), "tab.t1", tip));
      }};
    });
  };
  auto left = half("left-tab", "Left tab");
  auto right = half("right-tab", "Right tab");
  auto [w, v] = f.open([&](ui::App&) {
    return ui::AnyElement(ui::div().flex_row().gap(ui::px(200)).child(ui::AnyElement(left)).child(ui::AnyElement(right)));
  });
  const auto r = w.bounds("right-tab");
  ASSERT_TRUE(r);
  w.mouse_move(r->center());
  ASSERT_TRUE(f.run_until([&] { return w.find_text("Right tab").has_value(); }));
  EXPECT_FALSE(w.find_text("Left tab"));
  EXPECT_GE(w.find_text("Right tab")->bounds.left(), r->left() - 1);
  // Moving off both closes it, and it does not come back on the other's state.
  w.mouse_move({2, 380});
  f.t.run_until_idle();
  w.draw();
  EXPECT_FALSE(w.find_text("Right tab"));
  EXPECT_FALSE(w.find_text("Left tab"));
}

// Rows with tooltips in a scrolled list (the sidebar's tab rows): the wheel over the row whose
// tooltip is up closes it, so that it does not stay over the rows that scroll in, and the list
// still scrolls.
TEST(TipDiv, TheWheelClosesItAndTheListStillScrolls) {
  Fixture f;
  auto [w, v] = f.open([&](ui::App&) {
    auto list = ui::div().id("rows").w(ui::px(200)).h(ui::px(120)).flex_col().overflow_y_scroll();
    for (int i = 0; i < 12; ++i) {
      const std::string n = std::to_string(i);
      list = std::move(list).child(ui::AnyElement(
          set_text_tooltip(ui::div().id("row" + n).flex_none().w(ui::px(200)).h(ui::px(30)), "row" + n, "Row " + n)));
    }
    return ui::AnyElement(std::move(list));
  });
  const auto row = w.bounds("row1");
  ASSERT_TRUE(row);
  w.mouse_move(row->center());
  ASSERT_TRUE(f.run_until([&] { return w.find_text("Row 1").has_value(); }));
  w.window().dispatch_input(ui::ScrollWheelEvent{row->center(), {ui::ScrollDelta::Unit::Pixels, {0, -60}}, {}, ui::TouchPhase::Moved});
  w.draw();
  EXPECT_FALSE(w.find_text("Row 1")) << "left over the rows that scrolled in";
  ASSERT_TRUE(w.bounds("row1"));
  EXPECT_LT(w.bounds("row1")->top(), row->top()) << "the list still scrolls";
}

// A tab dragged along the tab row passes over its neighbours and comes to rest on one: none of
// their tooltips opens then, nor after the drop, until the pointer leaves and comes back.
TEST(TipDiv, NoneOpensWhileDraggingNorOnTheElementADropEndsOn) {
  struct Payload {
    int id = 0;
  };
  Fixture f;
  auto [w, v] = f.open([&](ui::App&) {
    return ui::AnyElement(ui::div().p(ui::px(20)).flex_row().gap(ui::px(20))
        .child(ui::div().id("dragged").w(ui::px(80)).h(ui::px(24)).on_drag<Payload>(
            Payload{1}, [](const Payload&, ui::Point, ui::Window&, ui::App&) { return ui::AnyView(); }))
        .child(ui::AnyElement(set_text_tooltip(ui::div().id("target").w(ui::px(80)).h(ui::px(24)), "tab.t2", "Neighbour"))));
  });
  const auto from = w.bounds("dragged")->center();
  const auto target = *w.bounds("target");
  // Until nothing is left to run: a tooltip's delay is a timer, so one that would open has.
  const auto settle = [&] {
    f.t.run_until_idle();
    w.draw();
  };
  w.mouse_move(from);
  w.mouse_down(from);
  w.mouse_move(from + ui::Point{30, 0}, ui::MouseButton::Left);
  w.mouse_move(target.center(), ui::MouseButton::Left);
  ASSERT_TRUE(w.window().has_active_drag());
  settle();
  EXPECT_FALSE(w.find_text("Neighbour")) << "while dragging over it";
  w.mouse_up(target.center());
  settle();
  EXPECT_FALSE(w.find_text("Neighbour")) << "resting on it after the drop";
  w.mouse_move({2, 380});
  w.mouse_move(target.center());
  EXPECT_TRUE(f.run_until([&] { return w.find_text("Neighbour").has_value(); })) << "once the pointer has left and come back";
}

// The table that rows elsewhere read conversations from follows each list the sidebar takes in:
// new ones arrive, changed ones change, those no longer listed leave, an id listed twice keeps
// its last entry.
TEST(ConversationTable, FollowsEachListTakenIn) {
  Fixture f;
  auto conv = [](std::string id, std::string title) {
    records::ConversationSummary c;
    c.id = std::move(id);
    c.title = std::move(title);
    return c;
  };
  struct Step {
    std::vector<records::ConversationSummary> list;
    std::map<std::string, std::string> titles;
  };
  const Step steps[] = {
      {{conv("a", "Fix the login"), conv("b", "Tidy docs")}, {{"a", "Fix the login"}, {"b", "Tidy docs"}}},
      {{conv("a", "Fix the login"), conv("b", "Tidy the docs")}, {{"a", "Fix the login"}, {"b", "Tidy the docs"}}},
      {{conv("b", "Tidy the docs"), conv("c", "Ship it")}, {{"b", "Tidy the docs"}, {"c", "Ship it"}}},
      {{conv("c", "Ship it"), conv("c", "Ship it today")}, {{"c", "Ship it today"}}},
      {{}, {}},
  };
  for (const auto& step : steps) {
    publish_conversations(f.app(), step.list);
    std::map<std::string, std::string> titles;
    for (const auto& [id, c] : conversation_table(f.app())) {
      EXPECT_EQ(id, c.id);
      titles.emplace(id, c.title);
    }
    EXPECT_EQ(titles, step.titles) << step.list.size();
    for (const auto& [id, title] : step.titles) {
      const auto* found = find_conversation(f.app(), id);
      ASSERT_TRUE(found) << id;
      EXPECT_EQ(found->title, title);
    }
    // An id the list no longer holds has no status from the table at once.
    for (const std::string id : {"a", "b", "c"})
      EXPECT_EQ(describe_conversation_by_id(f.app(), id, 0).has_value(), step.titles.contains(id)) << id;
  }
}

TEST(Segments, SelectionClicksAndMenus) {
  Fixture f;
  std::vector<std::size_t> chosen;
  std::vector<std::string> menus;
  auto menu = std::make_shared<const SegmentMenu>([&](ui::Point, std::optional<ui::Point>, ui::Window&, ui::App&) { menus.push_back("menu"); });
  std::size_t selected = 1;
  auto [w, v] = f.open([&](ui::App& app) {
    std::vector<SegmentItem> items;
    items.push_back({3, "By state", "status-working", nullptr, false});
    items.push_back({0, "Recent", std::nullopt, menu, true});
    items.push_back({std::nullopt, "Name", std::nullopt, menu, false});
    return render_segmented_control(app, "agents-sort", std::move(items), selected, false,
                                     [&](std::size_t i, ui::Window&, ui::App&) { chosen.push_back(i); });
  });
  EXPECT_TRUE(w.find("agents-sort-by-state"));
  EXPECT_TRUE(w.find_text("0"));
  EXPECT_TRUE(w.find("agents-sort-more-1"));
  EXPECT_FALSE(w.find("agents-sort-more-2"));  // a menu, but not selected
  // The selected segment's click reaches the step as well: the step decides what changes.
  w.click(std::string("agents-sort-recent"));
  EXPECT_EQ(chosen, std::vector<std::size_t>{1});
  w.click(std::string("agents-sort-name"));
  EXPECT_EQ(chosen, (std::vector<std::size_t>{1, 2}));
  w.click(w.bounds("agents-sort-name")->center(), ui::MouseButton::Right);
  EXPECT_EQ(menus.size(), 1u);
  w.click(std::string("agents-sort-more-1"));
  EXPECT_EQ(menus.size(), 2u);
  EXPECT_EQ(chosen.size(), 2u) << "the more button's click stays with it";
}

TEST(ThemeCards, GridRowsAndFillers) {
  struct Case {
    std::size_t entries, columns;
    std::vector<std::size_t> row_sizes;
  };
  const Case cases[] = {{7, 3, {3, 3, 3}}, {3, 0, {1, 1, 1}}, {1, 3, {3}}, {0, 3, {}}};
  for (const auto& c : cases) {
    Fixture f;
    auto [w, v] = f.open(
        [&](ui::App& app) {
          std::vector<ThemeCardEntry> entries;
          for (std::size_t i = 0; i < c.entries; ++i)
            entries.push_back({records::ThemeMode::of_gallery(i), "Theme " + std::to_string(i), "A theme"});
          return ui::div().id("grid").w(ui::px(600)).child(
              views::ui::render_theme_card_grid(app, records::ThemeMode::of_gallery(0), entries, c.columns, nullptr));
        },
        {700, 900});
    auto grid = w.find("grid");
    ASSERT_TRUE(grid);
    auto outer = children_of(*grid);
    ASSERT_EQ(outer.size(), 1u);
    std::vector<std::size_t> rows;
    outer[0]->for_each_child([&](ui::AnyElement& row) {
      std::size_t n = 0;
      row.get()->for_each_child([&](ui::AnyElement&) { ++n; });
      rows.push_back(n);
    });
    EXPECT_EQ(rows, c.row_sizes) << c.entries << " in " << c.columns;
  }
}

// A card a third of a settings page wide tells its whole description, on as many lines as its
// width takes: two beside a wide page, three or more in a narrow window.
TEST(ThemeCards, ADescriptionIsToldWholeHoweverNarrowTheCard) {
  const std::string text = "Follows your computer's light or dark mode";
  for (const float width : {540.f, 380.f, 300.f}) {
    SCOPED_TRACE(width);
    Fixture f;
    auto [w, v] = f.open(
        [&](ui::App& app) {
          using records::ThemeMode;
          const std::vector<ThemeCardEntry> entries = {{ThemeMode{ThemeMode::Kind::System, 0}, "System", text},
                                                       {ThemeMode{ThemeMode::Kind::Dark, 0}, "Dark", "Always dark"},
                                                       {ThemeMode{ThemeMode::Kind::Light, 0}, "Light", "Always light"}};
          return ui::div().w(ui::px(width)).child(
              views::ui::render_theme_card_grid(app, ThemeMode{ThemeMode::Kind::Dark, 0}, entries, 3, nullptr));
        },
        {700, 900});
    const auto whole = w.find_text(text);
    const auto short_one = w.find_text("Always dark");
    const auto card = w.bounds("theme-card-system");
    ASSERT_TRUE(whole && short_one && card);
    EXPECT_GT(whole->bounds.size.height, 1.5f * short_one->bounds.size.height) << "on one line";
    // The same words wrapped in a box as wide as the card's text (the card less its 2 px sides),
    // with nothing to cut them: as tall.
    Fixture g;
    auto [free, fv] = g.open(
        [&](ui::App& app) {
          const Look look(app);
          return ui::div().flex_col().w(ui::px(card->size.width - 4)).child(
              ui::div().text_size(look.px(12)).line_height(look.px(15)).child(ui::text(text)));
        },
        {700, 900});
    const auto wrapped = free.find_text(text);
    ASSERT_TRUE(wrapped);
    EXPECT_NEAR(whole->bounds.size.height, wrapped->bounds.size.height, 0.5f) << "the description is cut";
  }
}

// A last row squared off with fillers keeps the columns of a full row: its cells are as wide as
// those above them.
TEST(Runs, GridFillersKeepTheColumnsWidth) {
  Fixture f;
  auto [w, v] = f.open([](ui::App&) {
    auto cell = [](std::string id) { return ui::div().id(std::move(id)).flex_1().min_w(ui::px(0)).h(ui::px(10)); };
    return ui::div()
        .w(ui::px(300))
        .flex_col()
        .child(ui::div().flex_row().child(cell("full-0")).child(cell("full-1")).child(cell("full-2")))
        .child(ui::div().flex_row().child(cell("last-0")).child(render_grid_filler()).child(render_grid_filler()));
  });
  EXPECT_FLOAT_EQ(size_of(w, "full-0").width, 100.0f);
  EXPECT_FLOAT_EQ(size_of(w, "last-0").width, size_of(w, "full-0").width);
}

TEST(PageRows, ColumnHeaderAtZoomAndCounts) {
  Fixture f;
  f.zoom(150);
  auto [w, v] = f.open(
      [](ui::App& app) {
        return ui::div()
            .flex_row()
            .child(ui::div().id("h2").child(render_column_header(app, 2, 5, Flash{3, 1})))
            .child(ui::div().id("h5").child(render_column_header(app, 5, 1204, std::nullopt)));
      },
      {900, 200});
  EXPECT_EQ(size_of(w, "h2"), (ui::Size{384, 42}));
  EXPECT_TRUE(w.find("flash-column:needs-you-3"));
  EXPECT_TRUE(w.find_text("1204"));
  EXPECT_TRUE(w.find_text("Needs you"));
}

// The board's header counts both lists of its column (none while the agents are not known), and only the "Needs you" header takes the
// page's flash, whichever header it is handed to.
TEST(PageRows, BoardHeaderCountsBothListsOfItsColumn) {
  namespace ab = state::agent_board;
  using views::pages::agents_kanban::AgentsKanban;
  std::vector<ab::BoardColumn> columns(ab::kColumnCount);
  columns[3].cards.resize(3);
  columns[3].idle_cards.resize(2);
  columns[2].idle_cards.resize(1);
  Fixture f;
  auto [w, v] = f.open(
      [&](ui::App& app) {
        return ui::div()
            .flex_col()
            .child(ui::div().id("working").child(AgentsKanban::render_column_header(app, ab::ColumnKind::Working, columns, Flash{4, 1})))
            .child(ui::div().id("needs").child(AgentsKanban::render_column_header(app, ab::ColumnKind::NeedsYou, columns, Flash{7, 1})))
            .child(ui::div().id("done").child(AgentsKanban::render_column_header(app, ab::ColumnKind::Done, columns, std::nullopt)))
            // With the agents not known, a column they stand in gives no count: none known is not 0.
            .child(ui::div().id("unknown").child(
                AgentsKanban::render_column_header(app, ab::ColumnKind::Working, columns, std::nullopt, true, false)));
      },
      {600, 260});
  // Whether the header under `id` shows `text`.
  const auto shows = [&](const char* id, const std::string& text) {
    const auto box = w.bounds(id);
    if (!box) return false;
    for (const auto& t : w.find_all_text(text))
      if (box->contains(ui::Point{t.bounds.origin.x + t.bounds.size.width / 2, t.bounds.origin.y + t.bounds.size.height / 2}))
        return true;
    return false;
  };
  const std::tuple<const char*, const char*, const char*, const char*> cases[] = {
      {"working", "Working", "5", "3"}, {"needs", "Needs you", "1", "0"}, {"done", "Done", "0", "1"},
      {"unknown", "Working", "Working", "5"}};
  for (const auto& [id, title, count, not_count] : cases) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(shows(id, title));
    EXPECT_TRUE(shows(id, count));
    EXPECT_FALSE(shows(id, not_count));
  }
  EXPECT_FALSE(w.find("flash-column:needs-you-4"));
  EXPECT_TRUE(w.find("flash-column:needs-you-7"));
}

TEST(PageRows, CanvasChoicesOnlyPickOthers) {
  Fixture f;
  f.zoom(150);
  std::vector<int> picked;
  auto [w, v] = f.open([&](ui::App& app) {
    auto pick = [&](CanvasLayoutKind l, ui::Window&, ui::App&) { picked.push_back(static_cast<int>(l)); };
    return ui::div()
        .flex_row()
        .child(render_layout_choice(app, CanvasLayoutKind::Grid, CanvasLayoutKind::Grid, pick))
        .child(render_layout_choice(app, CanvasLayoutKind::Grid, CanvasLayoutKind::Tree, pick))
        .child(render_tool_button(app, CanvasTool::Grab, "hand", CanvasTool::Grab, "Grab (H)", {}));
  });
  EXPECT_EQ(size_of(w, "canvas-layout-tree").height, 24.0f);  // fixed pixels at any zoom
  EXPECT_EQ(size_of(w, "canvas-grab"), (ui::Size{28, 28}));
  w.click(std::string("canvas-layout-grid"));
  w.click(std::string("canvas-layout-tree"));
  EXPECT_EQ(picked, std::vector<int>{1});
}

// Hint cards and texts wrap inside their widths at every zoom; a card without a title has its two
// lines only, an empty one included.
TEST(HintContents, CardsAndTextsWrapInsideTheirZoomedWidths) {
  std::string long_text;
  for (int i = 0; i < 80; ++i) long_text += "lorem ";
  for (int zoom : {100, 150}) {
    SCOPED_TRACE(zoom);
    Fixture f;
    f.zoom(zoom);
    auto [w, v] = f.open(
        [&](ui::App& app) {
          return ui::div()
              .flex_col()
              .items_start()
              .child(render_hint_card(app, HintCard{long_text, "", std::nullopt}).id("card"))
              .child(render_hint_card(app, HintCard{"p", "s", std::string("t")}).id("titled"))
              .child(render_hint_text_wide(app, HintText{long_text}).id("wide"))
              .child(render_hint_text_narrow(app, HintText{long_text}).id("narrow"));
        },
        {1200, 900});
    const float z = static_cast<float>(zoom) / 100.0f;
    const auto card = w.find("card");
    ASSERT_TRUE(card);
    EXPECT_LE(card->bounds.size.width, 320 * z);
    EXPECT_EQ(children_of(*card).size(), 2u);
    EXPECT_EQ(children_of(*w.find("titled")).size(), 3u);
    EXPECT_LE(size_of(w, "wide").width, 416 * z);
    EXPECT_GT(size_of(w, "wide").width, 288 * z);
    EXPECT_LE(size_of(w, "narrow").width, 288 * z);
  }
}

TEST(PageRows, StepBarsAndListingRows) {
  Fixture f;
  std::vector<std::string> opened;
  auto [w, v] = f.open([&](ui::App& app) {
    Children bars;
    views::onboarding::render_step_bars(app, bars, 1, 7, 1);
    records::VaultEntry folder = records::VaultEntry::Folder{"docs/plans", "plans", {}};
    std::get<records::VaultEntry::Folder>(folder).children.resize(12, records::VaultEntry::File{"x", "x"});
    return ui::div()
        .flex_col()
        .w(ui::px(300))
        .child(ui::div().id("bars").flex_row().gap(ui::px(6)).children(std::move(bars)))
        .child(render_listing_row(app, ListingEntry::of(folder), [&](const std::string& p, ui::Window&, ui::App&) { opened.push_back(p); }))
        .child(render_listing_row(app, {"docs/notes.md", "notes.md", std::nullopt},
                                  [&](const std::string& p, ui::Window&, ui::App&) { opened.push_back(p); }));
  });
  auto bars = w.find("bars");
  ASSERT_TRUE(bars);
  std::vector<float> widths;
  bars->element->for_each_child([&](ui::AnyElement& b) { widths.push_back(b.bounds().size.width); });
  EXPECT_EQ(widths, (std::vector<float>{34, 18, 18, 18, 18, 18, 18}));
  EXPECT_TRUE(w.find_text("12"));
  EXPECT_TRUE(w.find_text("notes"));
  w.click(std::string("listing-docs/plans"));
  w.click(std::string("listing-docs/notes.md"));
  EXPECT_EQ(opened, (std::vector<std::string>{"docs/plans", "docs/notes.md"}));
}

TEST(PageRows, FileTypeIconColourFollowsTheTheme) {
  Fixture f;
  auto tint = [&] {
    auto [w, v] = f.open([](ui::App& app) { return views::code_view::make_file_type_icon(app, "main.rs", 16); });
    for (const auto& op : w.window().scene().ops())
      if (auto* s = std::get_if<ui::draw::Svg>(&op)) return s->tint;
    return std::optional<ui::Hsla>();
  };
  EXPECT_EQ(tint(), ui::rgb(0xffa359));
  f.light();
  EXPECT_EQ(tint(), ui::rgb(0xd47628));
}

}  // namespace
