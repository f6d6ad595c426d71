// The lines of a pasted text that may name files.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "views/pages/home/composer_attachments.hpp"

namespace {

TEST(LineLists, PastedLines) {
  using Views = std::vector<std::string_view>;
  // A line reading exactly "copy" or "cut" is dropped, first or later, yet "Copy" stays, so case
  // matters. Trimming takes Unicode spaces such as U+2003 too, but the space inside "b c.txt"
  // survives.
  const std::pair<const char*, Views> pasted[] = {
      {"copy\n/home/dana/a.png\n\n  /home/dana/b c.txt \r\n", {"/home/dana/a.png", "/home/dana/b c.txt"}},
      {" \t\n\u00a0\n", {}},
      {"Copy\ncut", {"Copy"}},
      {"\u2003/x\u3000", {"/x"}},
  };
  for (const auto& [text, lines] : pasted) EXPECT_EQ(views::pages::home::collect_pasted_lines(text), lines) << text;
}

}  // namespace
