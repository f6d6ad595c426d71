/*
 * Renders forge markdown to HTML with cmark-gfm, parses that into a node tree and walks the tree
 * back into plain Markdown blocks, joined by empty lines. Block functions return lists of blocks,
 * inline functions return text, and they call one another down the tree. They share one
 * `ConversionContext`: inside a table `table_depth` is above 0, and blocks that cannot stand in a
 * cell go to `deferred_blocks`, from where `convert_table` takes them row by row. `details_block`
 * and `convert_table` change both fields for their content and restore them before returning.
 */
#include "views/model/forge_markdown/forge_convert.hpp"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "core/strings.hpp"
#include "core/text.hpp"
#include "core/unicode_case.hpp"
#include "views/model/forge_markdown/html_markdown.hpp"
#include "views/model/strings/text_lists.hpp"
#include "views/model/word_lists/word_lists.hpp"

namespace state::forge_markdown {

namespace {

using Blocks = std::vector<std::string>;

std::string_view trim(std::string_view s) { return core::trim_unicode(s); }

std::string join(const Blocks& blocks, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (i > 0) out += separator;
    out += blocks[i];
  }
  return out;
}

// Lines at "\n" with a "\r" before it dropped; a final line feed adds no empty line.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t nl = text.find('\n', start);
    std::string_view line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    if (nl != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return lines;
}

std::optional<std::string_view> element_name(const HtmlNode& node) { return get_element_name(node); }

bool is_element(const HtmlNode& node, std::string_view name) {
  const auto n = element_name(node);
  return n && *n == name;
}

bool is_block_element(const HtmlNode& node) {
  const auto n = element_name(node);
  return n && is_block_tag(*n);
}

bool has_attribute(const HtmlNode& node, std::string_view name) {
  return node.kind == HtmlNode::Kind::Element &&
         std::any_of(node.attributes.begin(), node.attributes.end(),
                     [&](const HtmlAttribute& a) { return a.name == name; });
}

// A space or ")" would end the target early inside "[text](target)".
std::string encode_target(std::string_view address) {
  return ::strings::replace_char(::strings::replace_char(address, ' ', "%20"), ')', "%29");
}

// ---- the walk ----

std::string code_block(const HtmlNode& pre) {
  const HtmlNode* code = find_child_element(pre.children, "code");
  std::string info;
  if (code) {
    if (const auto cls = get_attribute(*code, "class")) {
      for (std::string_view token : core::split_unicode_space(*cls)) {
        // The first token that begins with "language-" decides, and a bare one means no language.
        // The prefix is nine characters long, so "language-cpp" gives "cpp".
        if (token == "language-") break;
        if (token.size() > 8 && token.starts_with("language-")) {
          info = std::string(token.substr(9));
          break;
        }
      }
    }
  }
  return fence_code_block(info, collect_text_content(code ? *code : pre));
}

std::optional<std::string> quote_block(ConversionContext& cx, const HtmlNode& quote) {
  const std::string inner = join(convert_block_children(cx, quote), "\n\n");
  if (inner.empty()) return std::nullopt;
  return join(quoted_lines(inner), "\n");
}

Blocks details_block(ConversionContext& cx, const HtmlNode& details) {
  // The body is converted as if it stood outside any table, so that its own tables and line breaks
  // keep their Markdown form. Both fields are put back below.
  std::vector<std::string> saved_deferred = std::exchange(cx.deferred_blocks, {});
  const unsigned saved_depth = std::exchange(cx.table_depth, 0u);
  std::optional<std::string> title;
  Blocks body;
  std::string pending;
  auto flush = [&] {
    const std::string_view t = trim(pending);
    if (!t.empty()) body.emplace_back(t);
    pending.clear();
  };
  for (const auto& child : details.children) {
    if (!child) continue;
    // An empty summary is passed over, so a later one can still give the title. Once there is a
    // title, another summary is converted as content.
    if (!title && is_element(*child, "summary")) {
      const std::string candidate(trim(collapse_whitespace(convert_inline_children(cx, *child))));
      if (!candidate.empty()) title = candidate;
      continue;
    }
    if (is_block_element(*child)) {
      flush();
      for (auto& b : convert_block_element(cx, *child)) body.push_back(std::move(b));
      continue;
    }
    pending += convert_inline_node(cx, *child);
  }
  flush();
  // Put back before the push below, which must reach the list of the enclosing table and not the
  // one used for the body.
  cx.deferred_blocks = std::move(saved_deferred);
  cx.table_depth = saved_depth;
  // The result is a fence marked "details" whose first line is the title. `fence_code_block` makes
  // the fence longer than those in the body, so nested code blocks do not close it.
  std::string block = fence_code_block("details", title.value_or("Details") + "\n" + join(body, "\n\n"));
  if (saved_depth > 0) {
    cx.deferred_blocks.push_back(std::move(block));
    return {};
  }
  return {std::move(block)};
}

// Anything but digits after an optional "+" means 1, so "-3" and "abc" both start at 1.
std::uint64_t list_start(const HtmlNode& list) {
  const auto value = get_attribute(list, "start");
  if (!value) return 1;
  std::string_view digits = *value;
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty()) return 1;
  std::uint64_t n = 0;
  constexpr std::uint64_t kLargest = 1'000'000'000'000'000'000ULL;
  for (char c : digits) {
    if (c < '0' || c > '9') return 1;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
    // With n at most 10^18 after this test, the next n * 10 + 9 still fits in 64 bits.
    if (n > kLargest) return 1;
  }
  return n;
}

const HtmlNode* first_input(const HtmlNode& node) {
  for (const auto& child : node.children)
    if (auto input = keep_input_element(child)) return input.get();
  return nullptr;
}

// Looks at the item's children and then one level down, as in a paragraph around the box. An input
// in a nested list lies deeper, so it is not taken for the outer item's.
const HtmlNode* find_checkbox(const HtmlNode& item) {
  if (const HtmlNode* input = first_input(item)) return input;
  for (const auto& child : item.children) {
    if (!child) continue;
    if (const HtmlNode* input = first_input(*child)) return input;
  }
  return nullptr;
}

}  // namespace

// Numbers count the "li" children alone: a list that starts at 9 writes "9. " and "10. ", and
// other children are skipped. Each item is converted to blocks first and then laid out line by
// line behind its marker.
std::string convert_list(ConversionContext& cx, const HtmlNode& list, bool ordered) {
  const std::uint64_t start = list_start(list);
  std::string out;
  std::uint64_t index = 0;
  for (const auto& child : list.children) {
    if (!child || !is_element(*child, "li")) continue;
    const std::string marker = ordered ? std::to_string(start + index) + ". " : std::string("- ");
    ++index;
    std::string text = join(convert_block_children(cx, *child), "\n\n");
    // The input itself converts to nothing, so the box is written here: "[x] " or "[ ] " before
    // the text.
    if (const HtmlNode* box = find_checkbox(*child))
      text = std::string("[") + (has_attribute(*box, "checked") ? "x" : " ") + "] " + std::string(core::trim_unicode_start(text));
    if (!out.empty() || index > 1) out += '\n';
    const auto lines = lines_of(text);
    if (lines.empty()) {
      // An empty item is the marker without its last space: "-" or "3.".
      out += marker.substr(0, marker.size() - 1);
      continue;
    }
    // Later lines stand under the text, four spaces in for "10. ", so that Markdown counts them to
    // the same item. Empty lines get no spaces.
    const std::string indent(marker.size(), ' ');
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i == 0) out += marker;
      else {
        out += '\n';
        if (!lines[i].empty()) out += indent;
      }
      out += lines[i];
    }
  }
  return out;
}

namespace {

// True when the first line is one or more backticks and then exactly "details". A `ticks` of 0
// means no backtick, and npos nothing but backticks.
bool is_details_block(std::string_view block) {
  const std::string_view first = block.substr(0, block.find('\n'));
  const std::size_t ticks = first.find_first_not_of('`');
  return ticks != 0 && ticks != std::string_view::npos && first.substr(ticks) == "details";
}

// A one-column table is no table: the blocks of its cells, cell by cell, row by row.
Blocks table_cell_blocks(ConversionContext& cx, const std::vector<TableRow>& rows) {
  Blocks out;
  for (const auto& row : rows)
    for (const auto& cell : row.cells)
      for (auto& b : convert_block_children(cx, *cell)) out.push_back(std::move(b));
  return out;
}

}  // namespace

// Works in two passes. The first turns each cell into one line of text and gathers each row's
// deferred blocks; the second writes a pipe table when no row has any, and otherwise a line of
// text per row with its blocks below. Empty and one-column tables return before that.
Blocks convert_table(ConversionContext& cx, const HtmlNode& table) {
  const std::vector<TableRow> rows = collect_table_rows(table);
  std::size_t width = 0;
  for (const auto& row : rows) width = std::max(width, row.cells.size());
  if (width == 0) return {};
  if (width == 1) return table_cell_blocks(cx, rows);
  struct Row {
    bool header = false;
    std::vector<std::string> texts;
    Blocks deferred;
  };
  std::vector<Row> converted;
  // Emptied for this table, so that each row finds its own blocks in it; the enclosing table's are
  // put back after the loop.
  std::vector<std::string> saved_deferred = std::exchange(cx.deferred_blocks, {});
  // Read while the cells are converted: "br" becomes a space, and nested tables and details are
  // put aside.
  ++cx.table_depth;
  for (const auto& row : rows) {
    Row r;
    r.header = row.is_header;
    for (const auto& cell : row.cells) {
      const Blocks blocks = convert_block_children(cx, *cell);
      // A pipe table row is one line, so the blocks of a cell are joined by spaces and their line
      // feeds replaced.
      r.texts.emplace_back(trim(collapse_whitespace(join(::strings::replace_line_feeds(blocks), " "))));
    }
    r.texts.resize(width);
    r.deferred = std::exchange(cx.deferred_blocks, {});
    converted.push_back(std::move(r));
  }
  --cx.table_depth;
  cx.deferred_blocks = std::move(saved_deferred);

  const bool nested = std::any_of(converted.begin(), converted.end(), [](const Row& r) { return !r.deferred.empty(); });
  if (!nested) {
    const bool first_is_header = !converted.empty() && converted.front().header;
    std::vector<std::vector<std::string>> kept;
    kept.reserve(converted.size());
    for (Row& r : converted) kept.push_back(std::move(r.texts));
    if (!cx.keep_empty_rows) kept = drop_blank_table_rows(std::move(kept), first_is_header);
    if (kept.empty()) return {};
    auto line = [](const std::vector<std::string>& texts) {
      std::string out = "| ";
      for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) out += " | ";
        out += texts[i].empty() ? std::string(" ") : texts[i];
      }
      return out + " |";
    };
    // Markdown needs a header row for a table; without one in the source, a row of empty cells is
    // written.
    std::vector<std::string> header(width);
    std::size_t from = 0;
    if (first_is_header) {
      header = kept.front();
      from = 1;
    }
    std::string out = line(header) + "\n|";
    for (std::size_t i = 0; i < width; ++i) out += i == 0 ? "---" : "|---";
    out += "|";
    for (std::size_t i = from; i < kept.size(); ++i) out += "\n" + line(kept[i]);
    return {std::move(out)};
  }

  Blocks out;
  for (Row& row : converted) {
    if (row.header) continue;
    std::string line = core::join(::strings::collect_non_empty(row.texts), " \u00b7 ");
    if (row.deferred.empty()) {
      if (!line.empty()) out.push_back(std::move(line));
      continue;
    }
    std::size_t first = 0;
    // The row's text goes into the title of its first details block: a row "Build" with the
    // details "Log" reads "Build · Log", so the title still says what is folded under it.
    if (!line.empty() && is_details_block(row.deferred.front())) {
      const std::string& block = row.deferred.front();
      const std::size_t nl1 = block.find('\n');
      const std::size_t nl2 = nl1 == std::string::npos ? std::string::npos : block.find('\n', nl1 + 1);
      const std::string head = block.substr(0, nl1);
      const std::string title = nl1 == std::string::npos ? std::string() : block.substr(nl1 + 1, nl2 - nl1 - 1);
      const std::string rest = nl2 == std::string::npos ? std::string() : block.substr(nl2 + 1);
      out.push_back(head + "\n" + line + " \u00b7 " + title + "\n" + rest);
      first = 1;
    } else if (!line.empty()) {
      out.push_back(std::move(line));
    }
    for (std::size_t i = first; i < row.deferred.size(); ++i) out.push_back(std::move(row.deferred[i]));
  }
  return out;
}

// Returns no block, one or several. Empty paragraphs, headings and quotes return none, so no
// double gaps arise when the caller joins the blocks.
Blocks convert_block_element(ConversionContext& cx, const HtmlNode& element) {
  const std::string_view name = element.name;
  if (name == "p" || name == "summary") {
    std::string text = tidy_hard_breaks(convert_inline_children(cx, element));
    if (text.empty()) return {};
    return {std::move(text)};
  }
  if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6') {
    const std::string text(trim(convert_inline_children(cx, element)));
    if (text.empty()) return {};
    return {std::string(static_cast<std::size_t>(name[1] - '0'), '#') + " " + text};
  }
  if (name == "hr") return {"---"};
  if (name == "ul" || name == "ol") return {convert_list(cx, element, name == "ol")};
  if (name == "pre") return {code_block(element)};
  if (name == "blockquote") {
    auto quote = quote_block(cx, element);
    if (!quote) return {};
    return {std::move(*quote)};
  }
  if (name == "table") {
    Blocks blocks = convert_table(cx, element);
    // `convert_table` has already taken its own level off, so a depth above 0 means that an
    // enclosing table holds this one. The blocks wait there, and the cell gets none.
    if (cx.table_depth > 0) {
      for (auto& b : blocks) cx.deferred_blocks.push_back(std::move(b));
      return {};
    }
    return blocks;
  }
  if (name == "details") return details_block(cx, element);
  if (name == "head") return {};
  return convert_block_children(cx, element);
}

// Inline children gather in `pending` until a block element or the end closes the run, which keeps
// the order: "a", a paragraph "b" and "c" give three blocks.
Blocks convert_block_children(ConversionContext& cx, const HtmlNode& node) {
  Blocks out;
  std::string pending;
  auto flush = [&] {
    std::string text = tidy_hard_breaks(pending);
    if (!text.empty()) out.push_back(std::move(text));
    pending.clear();
  };
  for (const auto& child : node.children) {
    if (!child) continue;
    if (is_block_element(*child)) {
      flush();
      for (auto& b : convert_block_element(cx, *child)) out.push_back(std::move(b));
    } else {
      pending += convert_inline_node(cx, *child);
    }
  }
  flush();
  return out;
}

// A block element here is flattened into the line. The spaces keep words apart: "a", a "div" with
// "b", then "c" gives "a b c".
std::string convert_inline_children(ConversionContext& cx, const HtmlNode& node) {
  std::string out;
  for (const auto& child : node.children) {
    if (!child) continue;
    if (is_block_element(*child)) {
      out += ' ';
      out += convert_inline_children(cx, *child);
      out += ' ';
    } else {
      out += convert_inline_node(cx, *child);
    }
  }
  return out;
}

namespace {

std::string inline_code(const HtmlNode& element) {
  const std::string text(trim(collapse_whitespace(collect_text_content(element))));
  if (text.empty()) return {};
  // The fence must be longer than the longest run inside it: "a``b" needs three backticks.
  std::size_t longest = 0, run = 0;
  for (char c : text) {
    run = c == '`' ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  const std::string fence(longest + 1, '`');
  // A backtick at either end would join the fence; Markdown strips the one space again when it
  // reads the span.
  const bool pad = text.front() == '`' || text.back() == '`';
  return fence + (pad ? " " : "") + text + (pad ? " " : "") + fence;
}

}  // namespace

namespace {

// Where an image points, as its Markdown link writes it: a relative target put after the base,
// percent-encoded; any other target only has its spaces and ")" escaped. None for an empty target
// or one that would run code.
std::optional<std::string> image_address(const std::optional<std::string>& base, std::string_view source) {
  if (source.empty() || is_code_running_address(source)) return std::nullopt;
  auto has_scheme = [&] {
    const std::size_t colon = source.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!alpha(source[0])) return false;
    for (std::size_t i = 1; i < colon; ++i) {
      const char c = source[i];
      if (!alpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
  };
  if (!base || has_scheme() || source.starts_with('#') || source.starts_with('/') || source.starts_with('\\'))
    return encode_target(source);
  static constexpr char kHex[] = "0123456789ABCDEF";
  // No separator is added, so the base must end in one. Encoding goes byte by byte: "my pic.png"
  // becomes "my%20pic.png", and each byte of a multi-byte character gets its own "%XX".
  std::string address = *base;
  for (std::size_t i = 0; i < source.size(); ++i) {
    const auto b = static_cast<unsigned char>(source[i]);
    const bool plain = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-' ||
                       b == '.' || b == '_' || b == '~' || (i > 0 && b == '/');
    if (plain) {
      address += static_cast<char>(b);
    } else {
      address += '%';
      address += kHex[b >> 4];
      address += kHex[b & 0xF];
    }
  }
  return address;
}

}  // namespace

std::string format_image_link(const std::optional<std::string>& base, std::string_view source, std::string_view alt) {
  const auto address = image_address(base, source);
  if (!address) return {};
  // Runs of white space become one space, and none is left at either end.
  return "![" + escape_markdown_text(trim(collapse_whitespace(alt))) + "](" + *address + ")";
}

std::string format_image(const ConversionContext& cx, std::string_view source, std::string_view alt) {
  const auto address = image_address(cx.base_url, source);
  if (!address) return {};
  // A forge's alternative text keeps the one blank a run of white space at either end becomes.
  return "![" + escape_markdown_text(collapse_whitespace(alt)) + "](" + *address + ")";
}

// The source address and the fallback "img" of a picture, for the wanted colour scheme.
std::pair<std::optional<std::string>, const HtmlNode*> choose_picture_source(const HtmlNode& picture,
                                                                             PictureTheme theme) {
  const HtmlNode* fallback = find_child_element(picture.children, "img");
  const bool want_dark = theme == PictureTheme::Dark;
  const HtmlNode* chosen = nullptr;
  const std::vector<const HtmlNode*> sources = select_source_elements(picture.children);
  // First choice is the first source whose media query names the wanted scheme; a value that does
  // not begin with "dark" counts as light. "(prefers-color-scheme: dark)" leaves "dark)" after the
  // colon.
  for (const HtmlNode* child : sources) {
    const auto media = get_attribute(*child, "media");
    if (!media) continue;
    const std::string lowered = core::to_lower_ascii(*media);
    const std::size_t at = lowered.find("prefers-color-scheme");
    if (at == std::string::npos) continue;
    const std::size_t colon = lowered.find(':', at);
    if (colon == std::string::npos) continue;
    const bool dark = core::trim_unicode_start(std::string_view(lowered).substr(colon + 1)).starts_with("dark");
    if (dark == want_dark) {
      chosen = child;
      break;
    }
  }
  // Next comes the first source without a media query, and last the "img" itself; a source for the
  // other scheme is not used.
  if (!chosen) {
    for (const HtmlNode* child : sources) {
      if (!has_attribute(*child, "media")) {
        chosen = child;
        break;
      }
    }
  }
  auto fallback_source = [&]() -> std::optional<std::string> {
    if (!fallback) return std::nullopt;
    return get_attribute(*fallback, "src");
  };
  if (chosen) {
    if (const auto srcset = get_attribute(*chosen, "srcset")) {
      // "a.png 1x, b.png 2x" gives "a.png": the first candidate without its size. A blank srcset
      // falls through to the "img".
      const std::string_view first = std::string_view(*srcset).substr(0, srcset->find(','));
      const auto words = core::split_unicode_space(first);
      if (!words.empty() && !words.front().empty()) return {std::string(words.front()), fallback};
    }
  }
  return {fallback_source(), fallback};
}

// Text is escaped here, once, so callers must not escape the result again. Children are converted
// by recursion, and elements not named below, such as "span", leave just their content.
std::string convert_inline_node(ConversionContext& cx, const HtmlNode& node) {
  if (node.kind == HtmlNode::Kind::Text) return escape_markdown_text(collapse_whitespace(node.text));
  if (node.kind != HtmlNode::Kind::Element) return {};
  const std::string_view name = node.name;
  if (name == "a") {
    std::string text = convert_inline_children(cx, node);
    const auto href = get_attribute(node, "href");
    // Followed, a local file link would open (or run) whatever the shared text names on this machine.
    if (!href || is_code_running_address(*href) || is_local_file_address(*href)) return text;
    const std::string_view trimmed = trim(text);
    if (trimmed.empty()) return text;
    return "[" + std::string(trimmed) + "](" + encode_target(*href) + ")";
  }
  if (name == "b" || name == "strong") return wrap_emphasis(convert_inline_children(cx, node), "**");
  if (name == "i" || name == "em") return wrap_emphasis(convert_inline_children(cx, node), "*");
  if (name == "s" || name == "del" || name == "strike") return wrap_emphasis(convert_inline_children(cx, node), "~~");
  // Outside a table this is a Markdown hard break, a backslash at the line's end, which
  // `tidy_hard_breaks` later looks for; in a cell the line feed would split the row.
  if (name == "br") return cx.table_depth > 0 ? " " : "\\\n";
  if (name == "dd") return " \u2014 " + std::string(trim(convert_inline_children(cx, node)));
  if (name == "code" || name == "samp" || name == "tt" || name == "kbd") return inline_code(node);
  if (name == "img")
    return format_image(cx, get_attribute(node, "src").value_or(""), get_attribute(node, "alt").value_or(""));
  if (name == "picture") {
    if (cx.picture_theme == PictureTheme::Unset) return convert_inline_children(cx, node);
    const auto [source, img] = choose_picture_source(node, cx.picture_theme);
    const std::string alt = img ? get_attribute(*img, "alt").value_or("") : std::string();
    return format_image(cx, source.value_or(""), alt);
  }
  // "input" gives nothing because `convert_list` writes the box. The content of "style" and
  // "script" would otherwise appear as text.
  if (name == "input" || name == "style" || name == "source" || name == "script") return {};
  return convert_inline_children(cx, node);
}

namespace {

// The HTML as valid UTF-8. The reader checks its input, yet can still cut a replacement
// character it wrote (a footnote label ending in a byte that is no UTF-8 keeps only the first of
// its three bytes).
std::string valid_html(char* html) {
  // Takes over `html`, which cmark allocated: copied first, then freed.
  std::string out(html);
  std::free(html);
  return core::is_valid_utf8(out) ? out : core::lossy_utf8(out);
}

// GitHub flavoured markdown to HTML; raw HTML passes through to the tree reader, which reads it as
// data only.
std::string compile_markdown(std::string_view text) {
  static std::once_flag once;
  std::call_once(once, [] { cmark_gfm_core_extensions_ensure_registered(); });
  // Raw HTML must pass through, because tags such as "details" and "picture" are converted by the
  // walk.
  const int options = CMARK_OPT_UNSAFE | CMARK_OPT_FOOTNOTES | CMARK_OPT_VALIDATE_UTF8;
  std::unique_ptr<cmark_parser, void (*)(cmark_parser*)> parser(cmark_parser_new(options), cmark_parser_free);
  if (parser) {
    for (const char* name : {"autolink", "strikethrough", "table", "tasklist", "tagfilter"})
      if (cmark_syntax_extension* ext = cmark_find_syntax_extension(name))
        cmark_parser_attach_syntax_extension(parser.get(), ext);
    cmark_parser_feed(parser.get(), text.data(), text.size());
    // Declared after the parser, so freed before it; the parser must live through the rendering,
    // which uses its list of extensions.
    std::unique_ptr<cmark_node, void (*)(cmark_node*)> doc(cmark_parser_finish(parser.get()), cmark_node_free);
    if (doc) {
      if (char* html = cmark_render_html(doc.get(), options, cmark_parser_get_syntax_extensions(parser.get())))
        return valid_html(html);
    }
  }
  // The plain CommonMark reading, should the flavoured one give nothing.
  if (char* html = cmark_markdown_to_html(text.data(), text.size(), CMARK_OPT_DEFAULT)) return valid_html(html);
  return {};
}

}  // namespace

std::string convert_forge_markdown(std::string_view text, const ForgeMarkdownOptions& options) {
  const HtmlNodePtr document = parse_html(compile_markdown(text));
  ConversionContext cx;
  cx.base_url = options.base_url;
  cx.picture_theme = options.picture_theme;
  cx.keep_empty_rows = options.keep_empty_rows;
  return join(convert_block_children(cx, *document), "\n\n");
}

// "{.CPP}" and "cpp title" both give "snippet.cpp". A word with a character outside the accepted
// set, such as "/", gives none, so the name cannot hold a folder.
std::optional<std::string> code_block_file_name(const std::optional<std::string>& info) {
  if (!info) return std::nullopt;
  const auto words = core::split_unicode_space(*info);
  if (words.empty() || words.front().empty()) return std::nullopt;
  std::string_view word = words.front();
  if (word.starts_with('{')) word.remove_prefix(1);
  if (word.starts_with('.')) word.remove_prefix(1);
  if (word.ends_with('}')) word.remove_suffix(1);
  const std::string name = core::to_lower_ascii(word);
  auto alnum = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
  if (name.empty() || !alnum(name.front())) return std::nullopt;
  for (char c : name)
    if (!alnum(c) && c != '_' && c != '+' && c != '#' && c != '.' && c != '-') return std::nullopt;
  for (std::string_view plain : {"txt", "text", "plain", "plaintext", "mermaid", "details"})
    if (name == plain) return std::nullopt;
  return "snippet." + name;
}

std::string fence_code_block(std::string_view info, std::string_view code) {
  std::size_t longest = 0;
  for (std::string_view line : core::split(code, '\n')) {
    const std::string_view rest = core::trim_unicode_start(line);
    longest = std::max(longest, std::min(rest.find_first_not_of('`'), rest.size()));
  }
  // A longest run of 3 gives a fence of 4, so no line of the code can close it.
  const std::string fence(longest < 3 ? 3 : longest + 1, '`');
  while (code.ends_with('\n')) code.remove_suffix(1);
  std::string out = fence;
  out += info;
  out += '\n';
  out += code;
  out += '\n';
  out += fence;
  return out;
}

// Markers must touch the text to count, so the blanks move outside: " bold " becomes " **bold** ".
// Blank text comes back unmarked. Testing for ' ' is enough after `collapse_whitespace`.
std::string wrap_emphasis(std::string_view text, std::string_view marker) {
  const std::string_view t = trim(text);
  if (t.empty()) return std::string(text);
  std::string out;
  if (text.starts_with(' ')) out += ' ';
  out += marker;
  out += t;
  out += marker;
  if (text.ends_with(' ')) out += ' ';
  return out;
}

// "a_b" becomes "a\_b". Going byte by byte works for UTF-8, as these characters are ASCII and do
// not occur inside longer sequences.
std::string escape_markdown_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '*':
      case '<':
      case '>':
      case '[':
      case '\\':
      case ']':
      case '_':
      case '`':
      case '|':
      case '~': out += '\\'; break;
      default: break;
    }
    out += c;
  }
  return out;
}

// Closes the gaps in place: `kept` is at most i, so a row is moved to a slot already dealt with. A
// blank header stays, because the caller reads the first row as the header.
std::vector<std::vector<std::string>> drop_blank_table_rows(std::vector<std::vector<std::string>> rows, bool has_header) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const bool keep = (i == 0 && has_header) ||
                      std::any_of(rows[i].begin(), rows[i].end(), [](const std::string& t) { return !t.empty(); });
    if (!keep) continue;
    if (kept != i) rows[kept] = std::move(rows[i]);
    ++kept;
  }
  rows.resize(kept);
  return rows;
}

// Runs at the ends become one space too and are not trimmed, because the gap between a text and
// the element beside it lives there. Callers that want none trim the result.
std::string collapse_whitespace(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool in_space = false;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    const char32_t c = core::decode_utf8(text, i);
    if (core::is_unicode_space(c)) {
      if (!in_space) out += ' ';
      in_space = true;
      continue;
    }
    in_space = false;
    out.append(text.substr(start, i - start));
  }
  return out;
}

// "a||b" cut at "|" gives "a", "" and "b", then none. `done` is needed because the last piece has
// no separator after it; an empty separator gives the whole text as one piece.
std::optional<std::string_view> next_trimmed_piece(TrimmedPieces& walk) {
  if (walk.done) return std::nullopt;
  const std::size_t at =
      walk.separator.empty() ? std::string_view::npos : walk.text.find(walk.separator, walk.position);
  const std::string_view piece =
      walk.text.substr(walk.position, at == std::string_view::npos ? std::string_view::npos : at - walk.position);
  if (at == std::string_view::npos) walk.done = true;
  else walk.position = at + walk.separator.size();
  return trim(piece);
}

std::vector<std::string_view> trimmed_pieces(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> out;
  TrimmedPieces walk{text, separator};
  while (const auto piece = next_trimmed_piece(walk)) out.push_back(*piece);
  return out;
}

std::vector<std::string> quoted_lines(std::string_view text) {
  std::vector<std::string> out;
  QuotedLines lines{text};
  while (auto line = next_quoted_line(lines)) out.push_back(std::move(*line));
  return out;
}

// Cuts at each hard break and joins what is not empty, so leading, trailing and doubled breaks go.
// Text cannot fake a break, since its line feeds were collapsed to spaces before.
std::string tidy_hard_breaks(std::string_view text) {
  std::vector<std::string> pieces;
  for (std::string_view piece : trimmed_pieces(text, "\\\n"))
    if (!piece.empty()) pieces.emplace_back(piece);
  return join(pieces, "\\\n");
}

// None means that the attribute is missing; an empty value is still a value. The first of a
// repeated name wins.
std::optional<std::string> get_attribute(const HtmlNode& node, std::string_view name) {
  if (node.kind != HtmlNode::Kind::Element) return std::nullopt;
  for (const auto& a : node.attributes)
    if (a.name == name) return a.value;
  return std::nullopt;
}

std::string collect_text_content(const HtmlNode& node) {
  std::string out;
  collect_node_text(node, out);
  return out;
}

namespace {
// The start of an address as a browser reads its scheme: leading blanks and control characters
// skipped, tabs and line breaks dropped, letters lower-cased.
std::string address_scheme_part(std::string_view address) {
  std::string s;
  for (char c : address) {
    if (s.empty() && static_cast<unsigned char>(c) <= 0x20) continue;
    // "java", a tab and "script:" read as "javascript:", as in a browser.
    if (c == '\t' || c == '\n' || c == '\r') continue;
    s += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    // Enough for the longest prefix the callers test, "data:image/jpeg" with 15 characters; a
    // longer one would need a higher limit.
    if (s.size() >= 16) break;
  }
  return s;
}
}  // namespace

bool is_code_running_address(std::string_view address) {
  const std::string s = address_scheme_part(address);
  if (s.starts_with("javascript:") || s.starts_with("vbscript:")) return true;
  if (!s.starts_with("data:")) return false;
  // Of the "data:" addresses just these picture types pass; SVG is left out, as it can hold
  // script.
  for (std::string_view picture : {"data:image/png", "data:image/gif", "data:image/jpeg", "data:image/webp"})
    if (s.starts_with(picture)) return false;
  return true;
}

bool is_local_file_address(std::string_view address) { return address_scheme_part(address).starts_with("file:"); }

}  // namespace state::forge_markdown
