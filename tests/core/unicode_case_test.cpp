#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/unicode_case.hpp"

namespace {

// The search over pieces finds what a search of their joined, lower-cased copy finds.
TEST(UnicodeCase, ContainsLowerFindsWhatTheLoweredCopyFinds) {
  struct Case {
    std::vector<std::string_view> pieces;
    std::string_view word;
    bool found;
  };
  const Case cases[] = {
      {{"Vite --port 5173"}, "vite", true},
      {{"Vite --port 5173"}, "5174", false},
      {{"ab", "CD"}, "bc", true},  // across two pieces
      {{"ab", "", "CD"}, "bcd", true},
      {{"aaab"}, "aab", true},  // a match that starts after a false start
      {{"\u00DCBERSICHT"}, "\u00FCbersicht", true},
      {{"\u212A9s"}, "k9s", true},  // KELVIN SIGN lowers to a one-byte k
      {{"caf\xC3"}, "caf\xC3", true},  // a malformed byte is kept as it is
      {{"caf\xC3"}, "caf\xC3\xA9", false},
      {{"CAFE"}, "caf\xC3\xA9", false},
      {{"short"}, "shorter", false},
      {{"end"}, "d", true},
      {{}, "a", false},
      {{"any"}, "", true},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const auto p : c.pieces) joined += p;
    const bool copy_finds = core::to_lower_unicode(joined).find(c.word) != std::string::npos;
    EXPECT_EQ(copy_finds, c.found) << joined << " / " << c.word;
    EXPECT_EQ(core::contains_lower_unicode(c.pieces, c.word), c.found) << joined << " / " << c.word;
  }
}

// The ends are trimmed of every kind of white space, one-byte and longer, and a malformed byte is
// kept as text at either end.
TEST(UnicodeCase, TrimTakesWhiteSpaceOfAnyWidthFromBothEnds) {
  struct Case {
    std::string_view text, trimmed;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"  two words \t\r\n", "two words"},
      {"\u00A0nbsp\u00A0", "nbsp"},
      {"\u3000wide \u2003", "wide"},
      {"caf\xC3\xA9 ", "caf\xC3\xA9"},
      {"x\u2028 \t", "x"},
      {"\u00E9\u2009", "\u00E9"},
      {" caf\xC3", "caf\xC3"},
      {"\xC3 ", "\xC3"},
      {"a \u00A0 b", "a \u00A0 b"},
      {" \u00A0 \t", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(core::trim_unicode(c.text), c.trimmed) << c.text;
}

}  // namespace
