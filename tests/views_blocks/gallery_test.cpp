// The gallery: every builder on one page, light and dark, at 100 % and 150 %, saved as PNGs under
// the build folder; every icon it names is drawn, no text runs out of its box and every character
// has a glyph in the program's fonts.
#include <gtest/gtest.h>

#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <QtGui/QRawFont>
#include <fmt/format.h>

#include "core/unicode_case.hpp"
#include "gallery.hpp"
#include "probe.hpp"

namespace {

using blocks_test::Fixture;
using blocks_test::Gallery;

struct Walked {
  ui::Element* element;
  ui::Bounds bounds;
  ui::Element* parent;
  ui::Bounds parent_bounds;
  bool clipped;  // inside an element that hides its overflow
};

void walk(ui::AnyElement& e, ui::Element* parent, ui::Bounds parent_bounds, bool clipped, std::vector<Walked>& out) {
  if (!e || e.culled()) return;
  out.push_back({e.get(), e.bounds(), parent, parent_bounds, clipped});
  const ui::Style* s = e.get()->own_style();
  const bool clips = clipped || (s && (s->overflow_x != ui::Overflow::Visible));
  e.get()->for_each_child([&](ui::AnyElement& c) { walk(c, e.get(), e.bounds(), clips, out); });
}

// Characters of `text` that neither of the program's text faces has a glyph for.
std::vector<char32_t> missing_glyphs(const std::string& text) {
  static const QFont inter("Inter");
  static const QFontMetricsF metrics(inter);
  std::vector<char32_t> out;
  for (char32_t c : core::utf8_to_u32(text))
    if (c != '\n' && !metrics.inFontUcs4(c)) out.push_back(c);
  return out;
}

void check_page(Fixture& f, const std::string& name) {
  auto [w, gallery] = f.t.open<Gallery>({1620, 2150}, [](ui::Context<Gallery>& cx) { return Gallery(cx); });
  // Hover one tree row so its buttons show.
  if (auto row = w.bounds("g-row-1")) w.mouse_move(row->center());
  f.t.run_until_idle();
  w.draw();
  ASSERT_TRUE(w.save_png(fmt::format("{}/views-blocks-gallery-{}.png", VASDEL_BINARY_DIR, name)));

  std::vector<Walked> all;
  walk(w.window().root_element(), nullptr, {}, false, all);
  std::size_t svgs = 0, texts = 0;
  for (const auto& e : all) {
    if (dynamic_cast<ui::Svg*>(e.element)) ++svgs;
    auto* t = e.element->shown_text();
    if (!t) continue;
    ++texts;
    EXPECT_TRUE(missing_glyphs(*t).empty()) << "no glyph in \"" << *t << "\"";
    // A text stays inside the box around it; a text that does not fit is cut with "…" at that box.
    if (e.parent && !t->empty() && *t != "\u00a0") {
      EXPECT_LE(e.bounds.right(), e.parent_bounds.right() + 0.5f) << "\"" << *t << "\" runs out of its box on " << name;
      EXPECT_GE(e.bounds.left(), e.parent_bounds.left() - 0.5f) << "\"" << *t << "\"";
    }
    // What is painted fits the text's own box: a cut text ends in "…" inside it.
    if (auto* te = dynamic_cast<ui::Text*>(e.element); te && te->text_layout() && *t != "\u00a0") {
      EXPECT_LE(te->text_layout()->width, e.bounds.size.width + 1.0f) << "\"" << *t << "\" is painted past its box on " << name;
    }
  }
  // Every icon element was drawn: an asset that does not load draws nothing.
  std::size_t drawn = 0;
  for (const auto& op : w.window().scene().ops()) drawn += std::holds_alternative<ui::draw::Svg>(op) ? 1 : 0;
  EXPECT_EQ(drawn, svgs) << name;
  EXPECT_GT(texts, 200u);
}

TEST(Gallery, EveryBuilderLightAndDark) {
  for (int zoom : {100, 150}) {
    Fixture f;
    f.zoom(zoom);
    f.dark();
    check_page(f, fmt::format("dark-{}", zoom));
    f.light();
    check_page(f, fmt::format("light-{}", zoom));
  }
}

TEST(Gallery, ThemeChangeReTints) {
  Fixture f;
  auto [w, gallery] = f.t.open<Gallery>({1620, 2150}, [](ui::Context<Gallery>& cx) { return Gallery(cx); });
  auto tints = [&] {
    std::vector<ui::Hsla> out;
    for (const auto& op : w.window().scene().ops())
      if (auto* s = std::get_if<ui::draw::Svg>(&op); s && s->tint) out.push_back(*s->tint);
    return out;
  };
  const auto dark = tints();
  f.light();
  f.t.run_until_idle();
  const auto light = tints();
  ASSERT_EQ(dark.size(), light.size());
  std::size_t changed = 0;
  for (std::size_t i = 0; i < dark.size(); ++i) changed += dark[i] == light[i] ? 0 : 1;
  // Nearly every icon takes a theme colour; the few in fixed colours (the working amber) stay.
  EXPECT_GT(changed, dark.size() * 3 / 4);
}

}  // namespace
