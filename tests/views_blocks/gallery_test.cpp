// The gallery: every builder on one page, light and dark, at 100 % and 150 %, saved as PNGs under
// the build folder; every icon it names is drawn, no text runs out of its box and every character
// has a glyph in the program's text face; its own switch re-tints it.
#include <gtest/gtest.h>

#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <QtGui/QRawFont>
#include <fmt/format.h>

#include "core/unicode_case.hpp"
#include "probe.hpp"
#include "views/gallery/gallery.hpp"

namespace {

using blocks_test::Fixture;
using views::gallery::Gallery;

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
  auto [w, gallery] = f.t.open<Gallery>({1620, 2250}, [](ui::Context<Gallery>& cx) { return Gallery(cx); });
  // Hover one tree row so its buttons show.
  if (auto row = w.bounds("g-row-1")) w.mouse_move(row->center());
  f.t.run_until_idle();
  w.draw();
  ASSERT_TRUE(w.save_png(fmt::format("{}/views-blocks-gallery-{}.png", VASDEL_BINARY_DIR, name)));

  for (const auto& e : w.all()) {
    if (!e.text.empty()) {
      EXPECT_TRUE(missing_glyphs(e.text).empty()) << "no glyph in \"" << e.text << "\"";
    }
  }
  // Every icon in sight was drawn, and no text runs out of its box or is painted past its own.
  const auto audit = views::gallery::audit_frame(w.window());
  EXPECT_EQ(audit.icons_drawn, audit.icons) << name;
  EXPECT_EQ(audit.overflowing, 0u) << name;
  EXPECT_GT(audit.texts, 200u);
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
  auto [w, gallery] = f.t.open<Gallery>({1620, 2250}, [](ui::Context<Gallery>& cx) { return Gallery(cx); });
  auto tints = [&] {
    std::vector<ui::Hsla> out;
    for (const auto& op : w.window().scene().ops())
      if (auto* s = std::get_if<ui::draw::Svg>(&op); s && s->tint) out.push_back(*s->tint);
    return out;
  };
  const auto dark = tints();
  ASSERT_TRUE(w.click(std::string("gallery-theme-light")));
  f.t.run_until_idle();
  EXPECT_FALSE(theme::get_or_build_current(f.app())->is_dark);
  const auto light = tints();
  ASSERT_EQ(dark.size(), light.size());
  std::size_t changed = 0;
  for (std::size_t i = 0; i < dark.size(); ++i) changed += dark[i] == light[i] ? 0 : 1;
  // Nearly every icon takes a theme colour; the few in fixed colours (the working amber) stay.
  EXPECT_GT(changed, dark.size() * 3 / 4);
}

}  // namespace
