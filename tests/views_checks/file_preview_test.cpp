// What the file view reads from a file: the image format of its bytes, and its display lines with
// their colours and the first widest line.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "views/file_view/file_view.hpp"
#include "views/file_view/image_format.hpp"

namespace file_preview_test {

namespace {

using records::ImageFormat;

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

}  // namespace file_preview_test
