#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// A title is one line of text even where it is edited in a box that wraps: line breaks typed or
// pasted into it become spaces.
namespace views::text {

struct FoldedLine {
  std::string text;
  std::size_t cursor = 0;  // in bytes
  bool operator==(const FoldedLine&) const = default;
};

// None when `text` holds no carriage return or line feed. Otherwise every run of them becomes
// one space, except at either end of the text or beside a space, where it goes; the cursor (a
// byte offset) keeps its place among the characters around it.
std::optional<FoldedLine> fold_line_breaks(std::string_view text, std::size_t cursor);

}  // namespace views::text
