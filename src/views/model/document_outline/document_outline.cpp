/*
 * Reads markdown line by line and builds no syntax tree. An outline takes two calls:
 * `lines_outside_code_fences` picks the lines, then `collect_outline` runs `parse_heading` on
 * each; `collect_wiki_links` takes the whole text and filters it itself. The picked lines are
 * views, so the text must outlive them, while outline items and links own their strings. Nothing
 * is kept between calls.
 */
#include "views/model/document_outline/document_outline.hpp"

#include <cmath>
#include <unordered_set>

#include "core/text.hpp"
#include "core/unicode_case.hpp"

namespace state::document_outline {

namespace {

// The text after the leading Unicode white space, with how many bytes went.
std::pair<std::string_view, std::size_t> skip_leading_space(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size()) {
    std::size_t next = i;
    const char32_t c = core::decode_utf8(line, next);
    if (!core::is_unicode_space(c)) break;
    i = next;
  }
  return {line.substr(i), i};
}

enum class Fence : std::uint8_t { None, Backtick, Tilde };

Fence fence_of(std::string_view line) {
  const auto [rest, removed] = skip_leading_space(line);
  // `removed` counts bytes: "```cpp" behind three spaces is a fence, and a fourth space makes it
  // ordinary text.
  if (removed > 3 || rest.size() < 3) return Fence::None;
  if (rest.starts_with("```")) return Fence::Backtick;
  if (rest.starts_with("~~~")) return Fence::Tilde;
  return Fence::None;
}

}  // namespace

std::vector<std::string_view> lines_outside_code_fences(std::string_view text) {
  std::vector<std::string_view> lines;
  Fence open = Fence::None;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t nl = text.find('\n', start);
    std::string_view line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    // Moved on before the `continue` below, so that a fence line is not read twice.
    start = nl == std::string_view::npos ? text.size() : nl + 1;
    if (nl != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    const Fence fence = fence_of(line);
    if (fence != Fence::None) {
      // A fence closes with its own kind: between two "```" lines a "~~~" line changes nothing,
      // though like every fence line it is left out.
      if (open == Fence::None) open = fence;
      else if (open == fence) open = Fence::None;
      continue;
    }
    if (open == Fence::None) lines.push_back(line);
  }
  return lines;
}

std::optional<OutlineItem> parse_heading(std::string_view line) {
  const auto [rest, removed] = skip_leading_space(line);
  if (removed > 3 || rest.empty()) return std::nullopt;
  std::size_t level = 0;
  while (level < rest.size() && rest[level] == '#') ++level;
  // Seven "#" are plain text, and by the next test so is "#tag", which has no blank after its
  // level.
  if (level == 0 || level > 6) return std::nullopt;
  std::string_view after = rest.substr(level);
  if (!after.empty() && after.front() != ' ' && after.front() != '\t') return std::nullopt;
  // Takes off a closing run in steps: "## Plan ##" leaves "Plan ##", then "Plan " and at last
  // "Plan".
  after = core::trim_unicode(after);
  while (after.ends_with('#')) after.remove_suffix(1);
  after = core::trim_unicode(after);  // its end; the start is trimmed already

  std::string clean;
  for (std::size_t i = 0; i < after.size();) {
    if (after.substr(i).starts_with("[[")) {
      // "[[plan|The plan]]" shows "The plan" and "[[plan]]" shows "plan"; without a closing "]]"
      // the brackets go through the tests below one character at a time.
      const std::size_t close = after.find("]]", i + 2);
      if (close != std::string_view::npos) {
        const std::string_view inner = after.substr(i + 2, close - i - 2);
        const std::size_t bar = inner.find('|');
        clean += bar == std::string_view::npos ? inner : inner.substr(bar + 1);
        i = close + 2;
        continue;
      }
    }
    const char c = after[i];
    if (c == '[') {
      const std::size_t mid = after.find("](", i + 1);
      const std::size_t end = mid == std::string_view::npos ? mid : after.find(')', mid + 2);
      if (end != std::string_view::npos) {
        clean += after.substr(i + 1, mid - i - 1);
        i = end + 1;
        continue;
      }
    }
    if (c != '*' && c != '_' && c != '`' && c != '~') clean += c;
    ++i;
  }
  std::string title(core::trim_unicode(clean));
  if (title.empty()) title = "Untitled section";
  return OutlineItem{std::move(title), static_cast<std::uint32_t>(level)};
}

std::vector<OutlineItem> collect_outline(const std::vector<std::string_view>& prose_lines) {
  std::vector<OutlineItem> items;
  for (const auto line : prose_lines)
    if (auto heading = parse_heading(line)) items.push_back(std::move(*heading));
  return items;
}

std::vector<WikiLink> collect_wiki_links(std::string_view text, const std::vector<records::DocumentEntry>& documents) {
  std::vector<WikiLink> links;
  std::unordered_set<std::string> taken;
  // The documents are all tried before the folders, so a folder is found when no document has that
  // title. `key` must be trimmed and lower-cased already.
  auto resolve = [&](const std::string& key) -> std::optional<std::string> {
    for (const auto kind : {records::DocumentKind::Document, records::DocumentKind::Folder})
      for (const auto& d : documents)
        if (d.kind == kind && core::to_lower_unicode(core::trim_unicode(d.title)) == key) return d.id;
    return std::nullopt;
  };
  for (const auto line : lines_outside_code_fences(text)) {
    std::size_t at = 0;
    for (;;) {
      const std::size_t open = line.find("[[", at);
      if (open == std::string_view::npos) break;
      const std::size_t close = line.find("]]", open + 2);
      if (close == std::string_view::npos) break;
      at = close + 2;
      std::string_view inner = line.substr(open + 2, close - open - 2);
      // "[[Plan#Goals|see]]" names "Plan"; with neither mark, npos keeps the whole.
      inner = inner.substr(0, inner.find_first_of("|#"));
      const std::string_view target = core::trim_unicode(inner);
      if (target.empty()) continue;
      std::string key = core::to_lower_unicode(target);
      // The set holds lower-cased keys: "[[plan]]" after "[[Plan]]" is skipped, and the first
      // spelling stays.
      if (!taken.insert(key).second) continue;
      links.push_back(WikiLink{std::string(target), resolve(key)});
    }
  }
  return links;
}

std::uint32_t reading_minutes(std::size_t words) {
  if (words == 0) return 0;
  // 345 words are 1.5 and round to 2; 100 words are 0.43 and round to 0, which the maximum lifts
  // to 1.
  const float minutes = std::round(static_cast<float>(words) / 230.0f);
  return std::max<std::uint32_t>(1, static_cast<std::uint32_t>(minutes));
}

}  // namespace state::document_outline
