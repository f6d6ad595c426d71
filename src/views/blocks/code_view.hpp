#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/diffs.hpp"

#include "state/code_view_prefs.hpp"
#include "ui/ui.hpp"
#include "views/blocks/tips.hpp"

// File types as the client shows them: a kind per file name, with its icon and a colour for light
// and for dark themes. Lines of code as a code block draws them: one text per line with its
// colour runs.
namespace state::code_view {

struct FileTypeInfo {
  std::string_view name;   // "rust", "markdown", "default", ...
  std::string_view icon;   // "icons/file-types/rust.svg"
  std::string_view light;  // "#d47628"
  std::string_view dark;   // "#ffa359"
  bool operator==(const FileTypeInfo&) const = default;
};

// The row of the file-type table named `name`, or the "default" row.
FileTypeInfo file_type_info(std::string_view name);
// The kind of a path's base name: special names first (".bashrc", ".gitignore", "gemfile",
// "readme.md", ...), then each dotted suffix, longest first, in the extension table; "default"
// otherwise.
FileTypeInfo file_icon_for_name(std::string_view path);

}  // namespace state::code_view

namespace views::code_view {

using state::code_view::FileTypeInfo;

// "#rrggbb" (either case) as a colour; anything else gives nothing.
std::optional<ui::Hsla> parse_file_type_color(std::string_view text);

// The kind's icon, `size` square, not flexing, in its colour for the installed theme (`fg-faint`
// when the colour does not read).
ui::Svg make_file_type_icon(ui::App& app, std::string_view path, float size);

// The file view's path pill: the file-type icon of `full_path` (a done-coloured check while
// `copied`), then the shown path, whose folder part gives way before the name is ever cut. Its
// tooltip is the full path, or "Copied". The caller sets what a click does.
ui::TipDiv render_path_chip(ui::App& app, std::string id, std::string_view full_path, std::string_view shown_path,
                                bool copied);

// The width of a line-number gutter, in window pixels: room for the widest number of a text of
// `line_count` lines (at least two digits) as the text system draws it in `font` at `font_size`,
// never less than `estimate` (the digits at the nominal character width), and `padding` after
// the numbers. The estimate alone falls short of some fonts' digits, which then wrap one under
// the other.
float line_number_gutter_width(ui::App& app, std::size_t line_count, const ui::Font& font, float font_size,
                               float estimate, float padding);

// One coloured byte range of a line's text: [start, end) and the colour as 0xRRGGBB.
struct ColorRun {
  std::size_t start = 0;
  std::size_t end = 0;
  std::uint32_t rgb = 0;
  bool operator==(const ColorRun&) const = default;
};

// One line of a code block: its text as drawn (shared with every render) and its colour runs.
struct HighlightedLine {
  std::shared_ptr<const std::string> text;
  std::vector<ColorRun> runs;
};

// The longest line so far: its index and its length in characters.
struct WidestLine {
  std::size_t index = 0;
  std::size_t chars = 0;
  bool operator==(const WidestLine&) const = default;
};

// The segments' texts end to end, each tab as four spaces, and one run per segment that is not
// empty, in its colour ("#rrggbb"; `records::read_hex_color_number`) or else in `default_rgb`.
std::pair<std::string, std::vector<ColorRun>> join_colored_spans(const std::vector<records::DiffToken>& segments,
                                                                 std::uint32_t default_rgb);

// The code highlighter: a line's coloured segments for a language, tabs `tab_width` wide.
using LineHighlighter =
    std::function<std::vector<records::DiffToken>(std::string_view line, std::size_t tab_width, std::string_view language)>;

// Appends line `index` of a code block, made of `segments` (`join_colored_spans`); `widest` moves
// to it when it has more characters than `widest` holds (the earlier line wins a tie). Every
// builder of highlighted lines makes them here, so all measure and colour them alike.
void append_highlighted_line(const std::vector<records::DiffToken>& segments, std::uint32_t default_rgb,
                             std::size_t index, std::vector<HighlightedLine>& out, WidestLine& widest);

// Appends one highlighted line per input line: with a language, the highlighter's segments
// (tab width 4); without one, the whole line in `default_rgb`.
void collect_highlighted_lines(const std::vector<std::string>& lines, const std::optional<std::string>& language,
                               std::uint32_t default_rgb, const LineHighlighter& highlight,
                               std::vector<HighlightedLine>& out, WidestLine& widest);

// What a code block is made from: its lines, the colour of text without one of its own
// ("#rrggbb"; grey 0x888888 for anything else) and the language that colours them, if any.
struct CodeBlockSource {
  std::vector<std::string> lines;
  std::string color;
  std::optional<std::string> language;
};

// A code block's highlighted lines, shared by every render, with its default colour and the
// first of its lines with the most characters.
struct CodeBlock {
  std::shared_ptr<const std::vector<HighlightedLine>> lines;
  std::uint32_t default_color = 0x888888;
  std::size_t widest_line = 0;
};
CodeBlock build_code_block(const CodeBlockSource& source, const LineHighlighter& highlight);

}  // namespace views::code_view
