// Colours written as hex are converted once and kept: whatever was converted before, and in
// whatever order, each gives what converting its hex afresh gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ui/geometry.hpp"

namespace {

using namespace ui;

Hsla fresh_rgb(std::uint32_t hex) {
  return to_hsla({((hex >> 16) & 0xff) / 255.0f, ((hex >> 8) & 0xff) / 255.0f, (hex & 0xff) / 255.0f, 1});
}
Hsla fresh_rgba(std::uint32_t hex) {
  return to_hsla({((hex >> 24) & 0xff) / 255.0f, ((hex >> 16) & 0xff) / 255.0f, ((hex >> 8) & 0xff) / 255.0f,
                  (hex & 0xff) / 255.0f});
}

TEST(Colour, HexColoursAreTheirOwnWhateverCameBefore) {
  // Far more colours than are kept, so that many share a place; black and white, the same hex
  // read with and without alpha, and neighbours one step apart.
  std::vector<std::uint32_t> hexes{0x000000, 0xffffff, 0x000000ff, 0xffffffff, 0x11223344, 0x112233};
  std::uint32_t x = 12345;
  for (int i = 0; i < 600; ++i) {
    x = x * 1664525u + 1013904223u;
    hexes.push_back(i % 3 ? x : hexes.back() + 1);
  }
  for (int pass = 0; pass < 3; ++pass)
    for (std::size_t k = 0; k < hexes.size(); ++k) {
      const std::uint32_t hex = hexes[pass == 1 ? hexes.size() - 1 - k : k];
      ASSERT_EQ(rgb(hex & 0xffffff), fresh_rgb(hex & 0xffffff)) << std::hex << hex << " pass " << pass;
      ASSERT_EQ(rgba(hex), fresh_rgba(hex)) << std::hex << hex << " pass " << pass;
      ASSERT_EQ(rgb(hex & 0xffffff), fresh_rgb(hex & 0xffffff)) << std::hex << hex << " pass " << pass;
    }
}

TEST(Colour, HexColoursConvertToHueSaturationLightness) {
  // Pure primaries, red and blue tied at the top (the red rule wins), grey, black, white, and the
  // byte above the colour that a hex written as 0xAARRGGBB would carry.
  struct Case {
    std::uint32_t hex;
    float h, s, l;
  };
  const Case cases[] = {
      {0xff0000, 0, 1, 0.5f},          {0x00ff00, 1.0f / 3, 1, 0.5f},   {0x0000ff, 2.0f / 3, 1, 0.5f},
      {0xff00ff, 5.0f / 6, 1, 0.5f},   {0x808080, 0, 0, 128.0f / 255}, {0x000000, 0, 0, 0},
      {0xffffff, 0, 0, 1},             {0xabff00ff, 5.0f / 6, 1, 0.5f}, {0x3f7fbf, 7.0f / 12, 128.0f / 254, 127.0f / 255},
      {0xff8080, 0, 1, 191.5f / 255},
  };
  for (const auto& c : cases) {
    const Hsla got = rgb(c.hex);
    EXPECT_NEAR(got.h, c.h, 1e-5) << std::hex << c.hex;
    EXPECT_NEAR(got.s, c.s, 1e-5) << std::hex << c.hex;
    EXPECT_NEAR(got.l, c.l, 1e-5) << std::hex << c.hex;
    EXPECT_EQ(got.a, 1.0f) << std::hex << c.hex;
  }
}

}  // namespace
