#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The front matter at the head of a markdown file ("---" lines around a small YAML-like block),
// read so that it can be shown as a one-row table above the body, the way forges show it. A block
// that does not follow the grammar is no front matter: the text then shows whole.
namespace state::markdown_frontmatter {

struct FrontMatterEntry;
struct FrontMatterValue {
  enum class Kind : std::uint8_t { Text = 0, List = 1, Map = 2 } kind = Kind::Text;
  std::string text;
  std::vector<FrontMatterValue> items;    // List
  std::vector<FrontMatterEntry> entries;  // Map, in file order (keys may repeat)
  bool operator==(const FrontMatterValue&) const;
};
struct FrontMatterEntry {
  std::string key;
  FrontMatterValue value;
  bool operator==(const FrontMatterEntry&) const;
};

struct FrontMatterSplit {
  std::optional<std::vector<FrontMatterEntry>> entries;  // none: no front matter
  std::string_view body;                                  // a view into the input
};

FrontMatterSplit split_front_matter(std::string_view text);
// "| a | b |\n| --- | --- |\n| x | y |" with nested maps as dotted columns; empty for no entries.
std::string front_matter_table(const std::vector<FrontMatterEntry>& entries);
std::string unquote_scalar(std::string_view text);
// The items of a "[a, 'b', \"c\"]" list, each trimmed and unquoted, as plain text values.
std::vector<FrontMatterValue> parse_list_values(std::vector<std::string> items);

}  // namespace state::markdown_frontmatter

namespace state::markdown {

// One cell of a Markdown table: "|" as "\|", then each line feed as "<br>", so a cell never
// breaks the table's columns.
std::string escape_table_cell(std::string_view text);

}  // namespace state::markdown
