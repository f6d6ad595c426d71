#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "views/model/strings/name_order.hpp"

namespace {

using ::strings::is_less_ignoring_case;
using ::strings::compare_natural;

TEST(NameOrder, LowerCasedBytesDecide) {
  struct Case {
    const char* a;
    const char* b;
    bool a_first;
    bool b_first;
  };
  const Case cases[] = {
      {"apple", "Banana", true, false},
      {"abc", "ABC", false, false},
      {"ab", "abc", true, false},
      {"", "a", true, false},
      {"", "", false, false},
      {"_x", "A", true, false},           // the underscore sits below the small letters
      {"\u00C4rger", "zebra", false, true},  // non-ASCII after every ASCII letter
      {"i", "\u0130", true, false},       // dotted capital I lower-cases to i and a combining dot
      {"file10", "file2", true, false},   // no numbers inside names
      {"\u039F\u0394\u039F\u03A3", "\u03BF\u03B4\u03BF\u03C3", true, false},  // a closing capital sigma is final
      {"\u03A3", "\u03C3", false, false},  // alone it is the plain small sigma
      {"Makefile", "makefile", false, false},
      {"~", "z", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(is_less_ignoring_case(c.a, c.b), c.a_first);
    EXPECT_EQ(is_less_ignoring_case(c.b, c.a), c.b_first);
  }
}

TEST(NameOrder, CaseTwinsKeepTheirOrderInAStableSort) {
  std::vector<std::string> names = {"readme", "Beta", "README", "alpha", "ReadMe"};
  std::stable_sort(names.begin(), names.end(), is_less_ignoring_case);
  EXPECT_EQ(names, (std::vector<std::string>{"alpha", "Beta", "readme", "README", "ReadMe"}));
}

// The display lists' natural order: folded texts, digit runs by their value whatever their length.
TEST(NameOrder, NaturalOrderFoldsTextsAndReadsDigitRunsAsNumbers) {
  struct Case {
    const char* a;
    const char* b;
    int order;  // -1 a first, 0 equal, 1 b first
  };
  const Case cases[] = {
      {"file2", "file10", -1},
      {"file02", "file2", 0},
      {"item007", "Item7", 0},
      {"a", "B", -1},
      {"Zo\u00EB", "zoe", 0},
      {"stra\u00DFe", "strasse", 0},
      {"\u00C6ther", "aether", 0},
      {"9", "a", -1},
      {"abc", "abcd", -1},
      {"", "a", -1},
      {"x 1", "x1", -1},  // a space sorts before a digit
      {"1234567890123456789012345", "9", 1},
      {"v00", "v", 1},  // a run of zeros is an empty run, but still more text
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(compare_natural(c.a, c.b) < 0, c.order < 0);
    EXPECT_EQ(compare_natural(c.a, c.b) > 0, c.order > 0);
    EXPECT_EQ(compare_natural(c.b, c.a) < 0, c.order > 0);
  }
}

}  // namespace
