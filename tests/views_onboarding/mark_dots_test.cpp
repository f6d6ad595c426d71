// The onboarding's brand mark as a field of dots: sampled from the mark's drawing, painted frame
// by frame as it gathers and disperses.
#include <gtest/gtest.h>

#include <vector>

#include "view_harness.hpp"
#include "views/blocks/look.hpp"
#include "views/onboarding/detail/builders.hpp"
#include "views/onboarding/detail/mark_dots.hpp"

namespace mark_dots_test {

namespace {

namespace ob = views::onboarding;

TEST(MarkDots, TheMarkIsSampledOnItsGridLightWhereItIsWhite) {
  // Left half white, right half the accent, the lower quarter left empty.
  const char* svg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 125 125" width="125" height="125">
    <rect x="0" y="0" width="62.5" height="93.75" fill="#ffffff"/>
    <rect x="62.5" y="0" width="62.5" height="93.75" fill="#db2777"/></svg>)";
  const auto dots = ob::sample_mark_dots(svg);
  // 37 columns (1.7, 5.1, ... 124.1); rows down to 93.75: 28 of them (1.7 ... 93.5).
  ASSERT_EQ(dots.size(), 37u * 28u);
  EXPECT_FLOAT_EQ(dots.front().x, 1.7f);
  EXPECT_FLOAT_EQ(dots.front().y, 1.7f);
  EXPECT_TRUE(dots.front().light);
  EXPECT_FALSE(dots[36].light);  // the last of the first row, on the accent
  EXPECT_GT(dots[1].x, dots[0].x);  // row by row, left to right
  EXPECT_TRUE(ob::sample_mark_dots("not markup").empty());

  // Grid points that fall on a pixel's edge take that pixel: 25.5 units is column and row 102,
  // the first of a half-unit cross that covers pixels 102 and 103 alone.
  const char* cross = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 125 125" width="125" height="125">
    <rect x="25.5" y="0" width="0.5" height="125" fill="#ffffff"/>
    <rect x="0" y="25.5" width="125" height="0.5" fill="#ffffff"/></svg>)";
  const auto on_edge = ob::sample_mark_dots(cross);
  ASSERT_EQ(on_edge.size(), 37u + 36u);
  for (const auto& d : on_edge) EXPECT_TRUE(d.x == 25.5f || d.y == 25.5f) << d.x << ", " << d.y;

  views_test::ViewHarness h;
  EXPECT_GT(ob::mark_dots(h.app()).size(), 100u);
}

TEST(MarkDots, EachFrameMovesSizesAndFadesTheEvenDots) {
  std::vector<ob::MarkDot> dots;
  for (int i = 0; i < 24; ++i) dots.push_back({10.f + static_cast<float>(i), 20.f, i % 3 == 0});
  const ui::Bounds bounds{{100, 50}, {250, 250}};  // scale 2
  const ui::Hsla light{0, 0, 1, 1}, dark{0.9f, 0.7f, 0.5f, 0.8f};
  auto frame = [&](float t, float e) {
    std::vector<ui::draw::Quad> out;
    ob::paint_mark_dots(dots, bounds, light, dark, t, e, [&](const ui::draw::Quad& q) { out.push_back(q); });
    return out;
  };
  EXPECT_TRUE(frame(0, 0).empty());  // everything still scattered is transparent
  EXPECT_TRUE(frame(1, 1).empty());  // gone
  // At rest: every even dot on its place, 1.3 × scale across its radius, at its colour's alpha.
  const auto rest = frame(0, 1);
  ASSERT_EQ(rest.size(), 12u);
  for (std::size_t n = 0; n < rest.size(); ++n) {
    const auto& d = dots[n * 2];
    const auto& q = rest[n];
    EXPECT_NEAR(q.bounds.size.width, 2 * 1.3f * 2, 1e-4f) << n;
    EXPECT_NEAR(q.bounds.origin.x + q.bounds.size.width / 2, 100 + d.x * 2, 1e-3f) << n;
    EXPECT_NEAR(q.bounds.origin.y + q.bounds.size.height / 2, 50 + d.y * 2, 1e-3f) << n;
    EXPECT_NEAR(q.radii.top_left, q.bounds.size.width / 2, 1e-4f);
    EXPECT_FLOAT_EQ(q.background.color.a, d.light ? 1.f : 0.8f) << n;
  }
  // Half dispersed: three quarters of the settled size, half the alpha, pushed away from the
  // mark's centre (62.5, 72), so these dots (left of and above it) move left and up.
  const auto half = frame(0.5f, 1);
  ASSERT_EQ(half.size(), 12u);
  for (std::size_t n = 0; n < half.size(); ++n) {
    EXPECT_NEAR(half[n].bounds.size.width, rest[n].bounds.size.width * 0.75f, 1e-4f);
    EXPECT_NEAR(half[n].background.color.a, rest[n].background.color.a * 0.5f, 1e-4f);
    EXPECT_LT(half[n].bounds.origin.x + half[n].bounds.size.width / 2, rest[n].bounds.origin.x + rest[n].bounds.size.width / 2);
    EXPECT_LT(half[n].bounds.origin.y + half[n].bounds.size.height / 2, rest[n].bounds.origin.y + rest[n].bounds.size.height / 2);
  }
  // Dot 22 gathers from the start like dot 0; dot 10 last (delay 10 / 11 × 0.3).
  const auto early = frame(0, 0.26f);
  ASSERT_EQ(early.size(), 11u);  // every even dot but 10 has begun
  EXPECT_FLOAT_EQ(early.front().bounds.size.width, early.back().bounds.size.width);  // dots 0 and 22
  EXPECT_GT(early.front().bounds.size.width, early[4].bounds.size.width);           // dot 8, later
}

// The welcome's field of dots in a window shows what the painter paints from the program's mark,
// on every frame of the animation: before the dots gather (when the mark is not sampled yet),
// while they gather, at rest, dispersing and gone.
struct Field {
  float t = 0, e = 0;
  ui::AnyElement render(ui::Window&, ui::Context<Field>& cx) {
    // In the middle of a window wide enough to show every scattered dot.
    return ui::div().size_full().p(ui::px(375)).child(ui::div().size(ui::px(250)).child(ob::new_particles_canvas(cx.app(), e, t)));
  }
};

TEST(MarkDots, TheWelcomesFieldShowsWhatThePainterPaintsOnEveryFrame) {
  views_test::ViewHarness h;
  struct Case {
    float t, e;
  };
  const Case cases[] = {{0, 0}, {0.4f, 0}, {0, 0.26f}, {0, 1}, {0.5f, 1}, {0.99f, 0.8f}, {1, 1}};
  for (const Case& c : cases) {
    auto [window, view] = h.open<Field>([&](auto&) { return Field{c.t, c.e}; }, {1000, 1000});
    h.run_until_idle();
    window.draw();
    std::vector<ui::draw::Quad> shown;
    for (const auto& op : window.window().scene().ops())
      if (const auto* q = std::get_if<ui::draw::Quad>(&op)) shown.push_back(*q);
    std::vector<ui::draw::Quad> painted;
    ob::paint_mark_dots(ob::mark_dots(h.app()), {{375, 375}, {250, 250}}, ui::Hsla{0, 0, 1, 1},
                        views::ui::hsla(views::ui::Look(h.app()).c().accent()), c.t, c.e,
                        [&](const ui::draw::Quad& q) { painted.push_back(q); });
    ASSERT_EQ(shown.size(), painted.size()) << c.t << ", " << c.e;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      EXPECT_EQ(shown[i].bounds, painted[i].bounds) << c.t << ", " << c.e << " dot " << i;
      EXPECT_EQ(shown[i].background.color, painted[i].background.color) << c.t << ", " << c.e << " dot " << i;
    }
    window.window().close();
  }
}

// The pairing code's dark modules only, each a black square a little wider than its module so
// that neighbours overlap; a byte other than 1 is a light module.
TEST(QrPainter, DarkModulesAreOverlappingBlackSquaresFromTheOrigin) {
  ob::QrModules qr;
  qr.width = 25;
  qr.modules.assign(25 * 25, 0);
  std::vector<ui::draw::Quad> quads;
  const auto collect = [&](const ui::draw::Quad& q) { quads.push_back(q); };
  const ui::Bounds bounds{{10, 20}, {168, 168}};
  ob::paint_qr_modules(qr, 168, bounds, 1, collect);
  EXPECT_TRUE(quads.empty());

  qr.modules[0] = 1;
  qr.modules[26] = 1;  // row 1, column 1
  qr.modules[3] = 2;   // not dark
  ob::paint_qr_modules(qr, 168, bounds, 1.5f, collect);
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_FLOAT_EQ(quads[0].bounds.origin.x, 10);
  EXPECT_FLOAT_EQ(quads[0].bounds.origin.y, 20);
  EXPECT_FLOAT_EQ(quads[0].bounds.size.width, (168.f / 25 + 0.3f) * 1.5f);
  EXPECT_FLOAT_EQ(quads[1].bounds.origin.x, 10 + 168.f / 25 * 1.5f);
  EXPECT_FLOAT_EQ(quads[1].bounds.origin.y, 20 + 168.f / 25 * 1.5f);
  EXPECT_EQ(quads[0].background, (ui::Hsla{0, 0, 0, 1}));
}

}  // namespace

}  // namespace mark_dots_test
