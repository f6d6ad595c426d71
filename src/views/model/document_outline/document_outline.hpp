#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/documents.hpp"

// What a document's markdown says about itself without a markdown parser: its prose lines (the
// lines outside fenced code), its headings, its wiki links with the documents they name, and its
// words. The details panel works these out again on every render, so each is one pass.
namespace state::document_outline {

struct OutlineItem {
  std::string title;  // never empty
  std::uint32_t level = 1;  // 1 to 6
  bool operator==(const OutlineItem&) const = default;
};

struct WikiLink {
  std::string target;                      // as written, trimmed, never empty
  std::optional<std::string> document_id;  // the document it names; none when nothing matches
  bool operator==(const WikiLink&) const = default;
};

// The lines outside code fences (views into `text`, without their line ends); a fence never
// closed hides the rest of the text.
std::vector<std::string_view> lines_outside_code_fences(std::string_view text);
// An ATX heading ("#" to "######" and a space or tab); links show their text, "*", "_", "`" and
// "~" go, and an empty title reads "Untitled section".
std::optional<OutlineItem> parse_heading(std::string_view line);
std::vector<OutlineItem> collect_outline(const std::vector<std::string_view>& prose_lines);
// The [[target]] links of the text's prose lines (none inside code fences), once per target in
// any case, in order of first appearance; a target names the first document of that title, else
// the first folder.
std::vector<WikiLink> collect_wiki_links(std::string_view text, const std::vector<records::DocumentEntry>& documents);

// Minutes at 230 words a minute, rounded, at least 1; 0 words read none.
std::uint32_t reading_minutes(std::size_t words);

}  // namespace state::document_outline
