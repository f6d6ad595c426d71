#include <gtest/gtest.h>

#include <string>

#include "core/paths.hpp"

namespace {

TEST(Paths, PercentDecodeKeepsWhatIsNoEscapeAndRepairsTheBytes) {
  struct Case {
    std::string in, want;
  };
  const Case cases[] = {
      {"100%", "100%"},                          // a lone percent sign at the end
      {"a%4", "a%4"},                            // and one digit only
      {"%41", "A"},
      {"%e2%80%A6", "\xE2\x80\xA6"},             // the three bytes of the ellipsis, either case
      {"%FF", "\xEF\xBF\xBD"},                   // not UTF-8: one replacement character
      {"%+1x", "%+1x"},                          // a sign is no hexadecimal digit
      {"/home/me/My%20Files/a.txt", "/home/me/My Files/a.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(paths::percent_decode(c.in), c.want) << c.in;
}

TEST(Paths, ImagePathsByTheirEnding) {
  struct Case {
    const char* path;
    bool image;
  };
  const Case cases[] = {
      {"shot.PNG", true},      {"a.jpg", true},  {"a.jpeg", true}, {"a.webp", true},
      {".gif", true},          // four bytes are enough
      {"gif", false},          {"png", false},   {"", false},      // three bytes or fewer never are
      {"shot.png.zip", false}, {"notes.txt", false}, {"PHOTO.JPEG", true}, {"a.jp", false}, {"clip.webm", false},
  };
  for (const auto& c : cases) EXPECT_EQ(paths::is_image_path(c.path), c.image) << c.path;
}

}  // namespace
