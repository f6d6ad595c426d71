/*
 * Checks how an entity's icon is chosen and drawn. An identity, made of an optional appearance, a
 * name, an optional picture and a kind, is first turned into a plan, which the tests compare as
 * plain data without a window. A view then renders a row of identities to measure them and to find
 * their letters. The remaining tests follow a glyph id to the SVG text served for it, both through
 * the app's asset loader and through the index built from a list of glyphs.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "view_harness.hpp"
#include "views/blocks/assets.hpp"
#include "views/blocks/entity_icon.hpp"

namespace entity_icon_test {

namespace {

namespace ei = views::entity_icon;
using Draw = ei::IconPlan::Draw;
using ei::IconKind;
using records::IconAppearance;
using records::IconFill;
using records::IconSource;

// Builds an appearance with just the parts a case cares about. The defaults describe a custom icon
// without colour or fill.
IconAppearance appearance(records::IconShape draw, std::optional<std::string> color = std::nullopt,
                          IconSource source = IconSource::Custom, std::optional<IconFill> fill = std::nullopt,
                          std::optional<IconFill> custom_fill = std::nullopt) {
  IconAppearance a;
  a.draw = std::move(draw);
  a.color = std::move(color);
  a.source = source;
  a.fill = fill;
  // The custom part copies the shape and colour from the fields set above, so it has to be filled
  // after them. It then differs from the outer appearance in its fill alone.
  if (custom_fill) a.custom = records::IconCustom{a.draw, a.color, custom_fill};
  return a;
}

TEST(EntityIcon, ColoursAreSixHexDigitsAfterAnyHashes) {
  const auto blue = ei::parse_appearance_color("#1E90FF");
  ASSERT_TRUE(blue);
  EXPECT_FLOAT_EQ(blue->a, 1.f);
  // Hue is a fraction of a full turn. For 30, 144, 255 the blue channel is largest and the spread
  // is 225, so the hue is 60 * (4 + (30 - 144) / 225) = 209.6 degrees. The lightness is (255 + 30)
  // / 510 = 0.559.
  EXPECT_NEAR(blue->h, 209.6f / 360.f, 0.002f);
  EXPECT_NEAR(blue->s, 1.f, 0.001f);
  EXPECT_NEAR(blue->l, 0.559f, 0.002f);
  // Case, repeated hashes and surrounding blanks make no difference, and the no-break space counts
  // as a blank.
  for (const char* same : {"1e90ff", "##1e90ff", " #1e90ff ", "\u00a0#1E90ff\t"}) EXPECT_EQ(ei::parse_appearance_color(same), blue) << same;
  // Refused are three and eight digits, a letter outside the hex range, an empty value, a lone
  // hash and a blank between the digits. The result is then empty, not some default colour.
  for (const char* none : {"#fff", "#1e90ff80", "#1e90fg", "", "#", "1e 90ff"}) EXPECT_FALSE(ei::parse_appearance_color(none)) << none;
  const auto grey = ei::parse_appearance_color("808080");
  ASSERT_TRUE(grey);
  // With equal channels there is no spread to work a hue from, so hue and saturation are both
  // plain zero.
  EXPECT_FLOAT_EQ(grey->h, 0.f);
  EXPECT_FLOAT_EQ(grey->s, 0.f);
}

TEST(EntityIcon, EachKindAndAppearanceChoosesWhatIsDrawn) {
  const auto red = ei::parse_appearance_color("#ff0000");
  const ui::ImageSource picture = ui::ImageSource::url("https://host/icon.png");
  struct Case {
    const char* name;
    ei::IconIdentity identity;
    ei::IconPlan plan;
  };
  using records::IconShape;
  // An empty plan in braces is a default-made one. In the plans written out, the first flag is set
  // for the host glyph and where the fill comes out as Background, the second for workspaces and
  // hosts. The last field carries the glyph id or the emoji. Fallbacks differ: an unknown glyph
  // keeps its colour, while an image without a picture gives the default plan although it has one.
  const Case cases[] = {
      {"terminal ignores its emoji", {appearance(IconShape::Emoji{"🚀"}), "t", picture, IconKind::Terminal}, {}},
      {"brain ignores its colour", {appearance(IconShape::Letter{}, "#ff0000"), "b", std::nullopt, IconKind::Brain}, {}},
      {"detected worktree icon", {appearance(IconShape::Letter{}, "#ff0000", IconSource::Detected), "w", std::nullopt, IconKind::Worktree}, {}},
      {"inherited worktree icon", {appearance(IconShape::Letter{}, "#ff0000", IconSource::Inherited), "w", std::nullopt, IconKind::Worktree}, {}},
      {"custom worktree icon", {appearance(IconShape::Letter{}, "#ff0000"), "w", std::nullopt, IconKind::Worktree},
       {Draw::Letter, red, false, false, ""}},
      {"bare workspace", {std::nullopt, "  zeta", std::nullopt, IconKind::Workspace}, {Draw::Default, std::nullopt, false, true, ""}},
      {"host picture", {std::nullopt, "h", picture, IconKind::Host}, {Draw::Picture, std::nullopt, false, true, ""}},
      {"space picture", {std::nullopt, "s", picture, IconKind::Space}, {Draw::Picture, std::nullopt, false, false, ""}},
      {"image without picture", {appearance(IconShape::Image{"u"}, "#ff0000"), "s", std::nullopt, IconKind::Space}, {}},
      {"unknown glyph keeps the colour", {appearance(IconShape::Glyph{"no-such-glyph"}, "#ff0000"), "f", std::nullopt, IconKind::Folder},
       {Draw::Default, red, false, false, ""}},
      {"glyph ids are case-sensitive", {appearance(IconShape::Glyph{"Rocket"}), "f", std::nullopt, IconKind::Folder}, {}},
      {"folder glyph is bare", {appearance(IconShape::Glyph{"rocket"}), "f", std::nullopt, IconKind::Folder},
       {Draw::Glyph, std::nullopt, false, false, "rocket"}},
      {"host glyph on a background", {appearance(IconShape::Glyph{"rocket"}, "#ff0000"), "h", std::nullopt, IconKind::Host},
       {Draw::Glyph, red, true, true, "rocket"}},
      {"custom part's fill", {appearance(IconShape::Letter{}, std::nullopt, IconSource::Custom, std::nullopt, IconFill::Background), "s",
                              std::nullopt, IconKind::Space},
       {Draw::Letter, std::nullopt, true, false, ""}},
      {"own fill wins", {appearance(IconShape::Letter{}, std::nullopt, IconSource::Custom, IconFill::Icon, IconFill::Background), "w",
                         std::nullopt, IconKind::Workspace},
       {Draw::Letter, std::nullopt, false, true, ""}},
      {"emoji takes no colour", {appearance(IconShape::Emoji{"🚀"}, "#ff0000"), "s", std::nullopt, IconKind::Space},
       {Draw::Emoji, std::nullopt, false, false, "🚀"}},
      {"default shape keeps the colour", {appearance(IconShape::Default{}, "#ff0000"), "s", std::nullopt, IconKind::Space},
       {Draw::Default, red, false, false, ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(ei::plan_icon(c.identity), c.plan) << c.name;
  // Leading blanks are skipped and the letter is made upper case. A name with nothing but blanks
  // falls back to W.
  EXPECT_EQ(ei::initial_of_name("  zeta"), "Z");
  EXPECT_EQ(ei::initial_of_name(" "), "W");
  EXPECT_EQ(ei::glyph_asset_path("rocket"), "glyphs/rocket.svg");
}

// Draws icons of every shape side by side, so that their sizes and the glyph's asset show up.
struct IconStrip {
  std::vector<ei::IconIdentity> icons;
  float size = 18;
  ui::AnyElement render(ui::Window&, ui::Context<IconStrip>& cx) {
    auto row = ui::div().flex_row().gap(ui::px(8)).p(ui::px(8));
    // The wrapper gives each icon an id to be found by and sets no size, so its width is that of
    // the icon inside.
    for (std::size_t i = 0; i < icons.size(); ++i)
      row = std::move(row).child(ui::div().id("icon-" + std::to_string(i)).child(ei::render_icon(cx.app(), icons[i], size)));
    return ui::AnyElement(std::move(row));
  }
};

TEST(EntityIcon, EveryShapeIsASquareOfTheAskedSize) {
  views_test::ViewHarness h;
  using records::IconShape;
  std::vector<ei::IconIdentity> icons = {
      {std::nullopt, "zeta", std::nullopt, IconKind::Workspace},
      {appearance(IconShape::Glyph{"rocket"}, "#1e90ff"), "h", std::nullopt, IconKind::Host},
      {appearance(IconShape::Glyph{"rocket"}), "f", std::nullopt, IconKind::Folder},
      {appearance(IconShape::Letter{}, "#22aa55", IconSource::Custom, IconFill::Icon), "docs", std::nullopt, IconKind::Space},
      {appearance(IconShape::Emoji{"\U0001F680"}), "s", std::nullopt, IconKind::Space},
      {std::nullopt, "t", std::nullopt, IconKind::Terminal},
      {std::nullopt, "b", std::nullopt, IconKind::Brain},
  };
  // Seven icons of 18 px, six gaps of 8 and the padding come to 190 by 34 px, so the row fits this
  // window without being squeezed.
  auto [window, view] = h.open<IconStrip>([&](auto&) { return IconStrip{icons, 18}; }, {320, 40});
  window.draw();
  for (std::size_t i = 0; i < icons.size(); ++i) {
    auto b = window.bounds("icon-" + std::to_string(i));
    ASSERT_TRUE(b) << i;
    EXPECT_NEAR(b->size.width, 18.f, 0.5f) << i;
    EXPECT_NEAR(b->size.height, 18.f, 0.5f) << i;
  }
  // Z is the initial of the workspace that has no appearance at all, and D that of the letter icon
  // named docs.
  EXPECT_TRUE(window.find_text("Z"));
  EXPECT_TRUE(window.find_text("D"));
  // The catalog glyph is served as an asset, so a glyph icon never draws blank.
  auto svg = h.app().load_asset("glyphs/rocket.svg");
  ASSERT_TRUE(svg);
  EXPECT_NE((*svg)->find("<svg"), std::string::npos);
  EXPECT_FALSE(h.app().load_asset("glyphs/no-such-glyph.svg"));
  // Only the glyph path form names a glyph; the loader's other sources answer the rest.
  for (const char* other : {"glyphs/.svg", "glyphs/rocket.png", "icons/rocket.svg", "glyphs/rocket", "glyphs/rocket.svg/"})
    EXPECT_FALSE(::assets::find_catalog_glyph(other)) << other;
  // The direct lookup and the asset loader must give the same text for a glyph.
  EXPECT_EQ(::assets::find_catalog_glyph("glyphs/rocket.svg"), **svg);
  h.save_both_themes(window, std::string(VASDEL_BINARY_DIR) + "/entity-icons");
}

TEST(CatalogGlyphs, IndexKeepsTheLastGlyphOfAnIdAndDrawsAnEmptyGlyphAsABareRoot) {
  using state::icon_catalog::CatalogGlyph;
  const std::vector<CatalogGlyph> glyphs{
      {"star", "Star", {"M1 1L2 2"}}, {"empty", "Empty", {}}, {"star", "Star again", {"M3 3", "M4 4"}}};
  std::unordered_map<std::string, std::string> svgs;
  ::assets::index_catalog_glyph_svgs(glyphs, svgs);
  // Three glyphs go in under two ids, so the second star replaces the first and adds no entry.
  ASSERT_EQ(svgs.size(), 2u);
  EXPECT_EQ(svgs.at("star"), state::icon_catalog::glyph_svg(glyphs[2]));
  // Both paths of the later star stand in their given order right before the closing tag, with
  // nothing left over from the first star after them.
  EXPECT_NE(svgs.at("star").find("<path d=\"M3 3\"/><path d=\"M4 4\"/></svg>"), std::string::npos);
  EXPECT_EQ(svgs.at("empty").find("<path"), std::string::npos);
  // A glyph without paths still gives a complete SVG, with an opening and a closing tag and
  // nothing between them.
  EXPECT_TRUE(svgs.at("empty").ends_with("stroke-linejoin=\"round\"></svg>"));
}

}  // namespace

}  // namespace entity_icon_test
