// The faint colour written as six hex digits, the colour the file view marks whitespace in.
#include <gtest/gtest.h>

#include <vector>

#include "theme/faint_hex.hpp"
#include "theme/theme.hpp"
#include "ui/testing.hpp"

namespace faint_hex_test {

namespace {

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

}  // namespace

}  // namespace faint_hex_test
