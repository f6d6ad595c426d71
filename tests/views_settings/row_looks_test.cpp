// What several views draw or read alike: the tick box and status word of settings rows, the image
// format of a file's bytes, the faint colour as hex, and the file view's display lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "theme/faint_hex.hpp"
#include "theme/kit.hpp"
#include "theme/theme.hpp"
#include "ui/testing.hpp"
#include "views/blocks/assets.hpp"
#include "views/file_view/file_view.hpp"
#include "views/file_view/image_format.hpp"
#include "views/pages/settings/row_cards.hpp"

namespace {

using records::ImageFormat;

struct Probe {
  std::function<ui::AnyElement(ui::App&)> build;
  ui::AnyElement render(ui::Window&, ui::Context<Probe>& cx) {
    return ui::div().size_full().flex_col().items_start().p(ui::px(10)).child(build(cx.app()));
  }
};

std::vector<ui::draw::Quad> quads_in(const ui::harness::TestWindow& w, ui::Bounds area) {
  std::vector<ui::draw::Quad> out;
  for (const auto& op : w.window().scene().ops())
    if (auto* q = std::get_if<ui::draw::Quad>(&op); q && area.contains(q->bounds.origin)) out.push_back(*q);
  return out;
}

TEST(SmallPieces, TheTickBoxFollowsTheZoomAndShowsItsState) {
  for (int zoom : {50, 100, 150}) {
    SCOPED_TRACE(zoom);
    ui::harness::TestApp t;
    views::blocks::install_assets(t.app());
    theme::set_ui_zoom_percent(t.app(), zoom);
    auto [w, v] = t.open<Probe>({300, 200}, [](ui::Context<Probe>&) {
      return Probe{[](ui::App& app) {
        return ui::AnyElement(ui::div()
            .flex_row()
            .gap(ui::px(20))
            .child(ui::div().id("on").child(views::pages::settings::render_checkbox(app, true)))
            .child(ui::div().id("off").child(views::pages::settings::render_checkbox(app, false))));
      }};
    });
    const float z = static_cast<float>(zoom) / 100.0f;
    const auto c = theme::get_or_build_current(t.app());
    for (const char* id : {"on", "off"}) {
      SCOPED_TRACE(id);
      const auto box = w.bounds(id);
      ASSERT_TRUE(box);
      EXPECT_FLOAT_EQ(box->size.width, 16 * z);
      const auto quads = quads_in(w, *box);
      ASSERT_FALSE(quads.empty());
      const auto& q = quads.front();
      EXPECT_FLOAT_EQ(q.radii.top_left, 4 * z);
      EXPECT_FLOAT_EQ(q.border_widths.top, 1.0f);  // a 1-pixel frame at every zoom
      const bool on = std::string(id) == "on";
      EXPECT_EQ(q.border_color, theme::to_ui(on ? c->accent() : c->line()));
      EXPECT_EQ(q.background.is_transparent(), !on);
    }
    // Only the ticked box holds the tick, 12 at 100 % in the window's colour.
    std::vector<ui::draw::Svg> ticks;
    for (const auto& op : w.window().scene().ops())
      if (auto* s = std::get_if<ui::draw::Svg>(&op)) ticks.push_back(*s);
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_FLOAT_EQ(ticks[0].bounds.size.width, 12 * z);
    EXPECT_EQ(ticks[0].tint, theme::to_ui(c->app()));
    EXPECT_TRUE(w.bounds("on")->contains(ticks[0].bounds.origin));
  }
}

TEST(SmallPieces, TheStatusWordIsDoneOrWarningAndSitsAtTheRight) {
  ui::harness::TestApp t;
  auto [w, v] = t.open<Probe>({300, 200}, [](ui::Context<Probe>&) {
    return Probe{[](ui::App& app) {
      return ui::AnyElement(ui::div()
          .flex_col()
          .child(views::pages::settings::render_status_label(app, "Imported", true).id("ok"))
          .child(views::pages::settings::render_status_label(app, "Failed", false).id("failed")));
    }};
  });
  const auto c = theme::get_or_build_current(t.app());
  for (const auto& [id, word, ok] : {std::tuple{"ok", "Imported", true}, std::tuple{"failed", "Failed", false}}) {
    SCOPED_TRACE(id);
    const auto row = w.bounds(id);
    ASSERT_TRUE(row);
    EXPECT_FLOAT_EQ(row->size.width, 84);
    const auto text = w.find_text(word);
    ASSERT_TRUE(text);
    // Packed against the right end: the word ends at the row's end, the dot before it.
    EXPECT_NEAR(text->bounds.right(), row->right(), 0.5f);
    const auto dots = quads_in(w, *row);
    ASSERT_EQ(dots.size(), 1u);
    EXPECT_FLOAT_EQ(dots[0].bounds.size.width, 6);
    EXPECT_NEAR(text->bounds.left() - dots[0].bounds.right(), 6, 0.5f);
    EXPECT_EQ(dots[0].background.color, theme::to_ui(ok ? c->done() : c->warning()));
  }
}

std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(SmallPieces, AnImageFormatComesFromTheTypeElseTheBytes) {
  struct Case {
    const char* type;
    std::string data;
    std::optional<ImageFormat> format;
  };
  const std::vector<Case> cases = {
      {"image/png; charset=binary", "", ImageFormat::Png},
      {"  image/png  ", "", ImageFormat::Png},
      {"image/jpg", "", ImageFormat::Jpeg},
      {"image/jpeg", "", ImageFormat::Jpeg},
      {"image/webp", "", ImageFormat::WebP},
      {"image/gif", "", ImageFormat::Gif},
      {"image/svg+xml", "", ImageFormat::Svg},
      {"image/bmp", "", ImageFormat::Bmp},
      {"IMAGE/PNG", "", std::nullopt},  // not matched by name; the (empty) data decides
      {"IMAGE/PNG", "GIF89a....", ImageFormat::Gif},
      {"application/octet-stream", "GIF87a", ImageFormat::Gif},
      {"application/octet-stream", "\x89PNG\r\n\x1a\n", ImageFormat::Png},
      {"", "\xff\xd8\xff\xe0", ImageFormat::Jpeg},
      {"", std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), ImageFormat::WebP},
      {"", std::string("RIFF\0\0\0\0WEB", 11), std::nullopt},  // too short for "WEBP"
      {"", "BM\x36\0", ImageFormat::Bmp},
      {"text/plain", "   <SVG xmlns='http://www.w3.org/2000/svg'/>", ImageFormat::Svg},
      {"", "<?xml version='1.0'?><!-- drawn --><svg/>", ImageFormat::Svg},
      {"", std::string(600, ' ') + "<svg/>", std::nullopt},  // past the first 512 bytes
      {"text/plain", "hello", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " | " + c.data.substr(0, 12));
    const auto data = bytes(c.data);
    EXPECT_EQ(views::file_view::image_format_from_mime(c.type, data), c.format);
  }
}

TEST(SmallPieces, TheFaintColourIsWrittenAsSixHexDigits) {
  struct Case {
    theme::Color hsl;
    const char* hex;
  };
  const std::vector<Case> cases = {
      {{0, 0, 0.5f, 1}, "#808080"},       {{0, 1, 0.5f, 1}, "#ff0000"},      {{1.0f / 3, 1, 0.5f, 1}, "#00ff00"},
      {{2.0f / 3, 1, 0.25f, 1}, "#000080"}, {{1.0f, 1, 0.5f, 1}, "#ff0000"},  // a whole turn is red again
      {{0, 0, 1.2f, 1}, "#ffffff"},       {{0.5f, 0.5f, 0.5f, 0.3f}, "#40bfbf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hex);
    EXPECT_EQ(theme::hsl_hex_text(c.hsl), c.hex);
  }
  ui::harness::TestApp t;
  EXPECT_EQ(theme::faint_color_hex(t.app()), theme::hsl_hex_text(theme::get_or_build_current(t.app())->fg_faint()));
}

TEST(SmallPieces, DisplayLinesTakeTheFilesColourAndTheFirstWidestLine) {
  struct Case {
    const char* foreground;
    std::uint32_t color;
  };
  for (const Case& c : std::vector<Case>{{"#1E90ff", 0x1e90ff}, {"1e90ff", 0x888888}, {"#1e90f", 0x888888},
                                         {"#1e90ff80", 0x888888}, {"", 0x888888}}) {
    SCOPED_TRACE(c.foreground);
    records::FilePreview file;
    file.foreground = c.foreground;
    EXPECT_EQ(views::file_view::build_display_lines(file, {}, std::nullopt).default_color, c.color);
  }

  records::FilePreview file;
  file.foreground = "#d0d0d0";
  file.lines = {{{"ab", ""}}, {{"x\ty", "#ff0000"}}, {{"wxyz", ""}, {"é!", ""}}, {}};
  state::CodeViewPrefs settings;
  settings.whitespace = true;
  auto content = views::file_view::build_display_lines(file, settings, "#808080");
  ASSERT_EQ(content.lines->size(), 4u);
  // "x" + a tab four wide + "y" and "wxyz" + "é!" are both six characters: the first one wins.
  EXPECT_EQ(content.widest_line, 1u);
  EXPECT_EQ(content.whitespace_color, "#808080");
  EXPECT_EQ(content.settings, settings);
  const auto& tabbed = (*content.lines)[1];
  ASSERT_EQ(tabbed.runs.size(), 3u);
  EXPECT_EQ(tabbed.runs[1].rgb, 0x808080u);  // the tab is marked in the given colour
  EXPECT_EQ(tabbed.runs[0].rgb, 0xff0000u);
  EXPECT_EQ((*content.lines)[0].runs[0].rgb, 0xd0d0d0u) << "a segment without a colour takes the file's";

  file.lines = {{}, {}};
  EXPECT_EQ(views::file_view::build_display_lines(file, {}, std::nullopt).widest_line, 0u);
}

}  // namespace
