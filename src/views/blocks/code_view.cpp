/*
 * Finds an icon and colours for a file name, draws the path pill with them, and turns lines of
 * source into text with coloured byte ranges. A name goes from its base name through the
 * special-name and extension tables to a kind, whose position in the kind table also picks its
 * icon. A code block goes from build_code_block down through collect_highlighted_lines and
 * append_highlighted_line to join_colored_spans, with one WidestLine carried along so that the
 * longest line is known after a single pass. The tables are constant, and finished lines are held
 * as shared constant data.
 */
#include "views/blocks/code_view.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "core/strings.hpp"
#include "core/text.hpp"
#include "records/diffs.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"

namespace views::code_view {
namespace {

// `name` is the key that the other tables refer to. The colours stay text here and are parsed each
// time an icon is made.
struct Kind {
  std::string_view name, light, dark;
};
// A kind and its icon are tied only by position, so a row added or moved here needs the same
// change in kIcons. The "default" row must stay, since every failed lookup ends on it.
constexpr std::array<Kind, 23> kKinds{{
    {"bash", "#199f43", "#5ecc71"},     {"c", "#1a85d4", "#69b1ff"},
    {"cpp", "#1a85d4", "#69b1ff"},      {"css", "#693acf", "#9d6afb"},
    {"database", "#a631be", "#d568ea"}, {"default", "#84848a", "#adadb1"},
    {"font", "#84848a", "#adadb1"},     {"git", "#84848a", "#adadb1"},
    {"go", "#1ca1c7", "#68cdf2"},       {"html", "#d47628", "#ffa359"},
    {"image", "#d32a61", "#ff678d"},    {"javascript", "#d5a910", "#ffd452"},
    {"json", "#d47628", "#ffa359"},     {"markdown", "#199f43", "#5ecc71"},
    {"mcp", "#17a5af", "#64d1db"},      {"python", "#1a85d4", "#69b1ff"},
    {"ruby", "#d52c36", "#ff6762"},     {"rust", "#d47628", "#ffa359"},
    {"swift", "#d47628", "#ffa359"},    {"table", "#17a5af", "#64d1db"},
    {"text", "#84848a", "#adadb1"},     {"typescript", "#1a85d4", "#69b1ff"},
    {"zip", "#d47628", "#ffa359"},
}};

// The icon paths, in the order of kKinds.
constexpr std::array<std::string_view, 23> kIcons{
    "icons/file-types/bash.svg",       "icons/file-types/c.svg",         "icons/file-types/cpp.svg",
    "icons/file-types/css.svg",        "icons/file-types/database.svg",  "icons/file-types/default.svg",
    "icons/file-types/font.svg",       "icons/file-types/git.svg",       "icons/file-types/go.svg",
    "icons/file-types/html.svg",       "icons/file-types/image.svg",     "icons/file-types/javascript.svg",
    "icons/file-types/json.svg",       "icons/file-types/markdown.svg",  "icons/file-types/mcp.svg",
    "icons/file-types/python.svg",     "icons/file-types/ruby.svg",      "icons/file-types/rust.svg",
    "icons/file-types/swift.svg",      "icons/file-types/table.svg",     "icons/file-types/text.svg",
    "icons/file-types/typescript.svg", "icons/file-types/zip.svg",
};

// `kind` must spell a name in kKinds exactly; any other spelling shows the default icon without an
// error.
struct NameKind {
  std::string_view name, kind;
};
// These are compared with the lowered base name, so an entry with a capital letter would never
// match.
constexpr std::array<NameKind, 12> kSpecialNames{{
    {".bash_profile", "bash"},
    {".bashrc", "bash"},
    {".zprofile", "bash"},
    {".zshenv", "bash"},
    {".zshrc", "bash"},
    {".gitattributes", "git"},
    {".gitignore", "git"},
    {".gitkeep", "git"},
    {".gitmodules", "git"},
    {"gemfile", "ruby"},
    {"rakefile", "ruby"},
    {"readme.md", "markdown"},
}};

// A lower-case entry matches a suffix in either case, so "cpp" also covers "CPP". Entries may
// contain dots, as "env.local" does, because whole multi-part suffixes are tried. The array size
// must follow the rows: too small does not compile, too large leaves blank rows at the end.
constexpr std::array<NameKind, 104> kExtensions{{
    {"bash", "bash"}, {"csh", "bash"}, {"fish", "bash"}, {"ksh", "bash"}, {"sh", "bash"}, {"zsh", "bash"},
    {"c", "c"}, {"h", "c"},
    {"cc", "cpp"}, {"cpp", "cpp"}, {"cxx", "cpp"}, {"hh", "cpp"}, {"hpp", "cpp"}, {"hxx", "cpp"}, {"inl", "cpp"}, {"mm", "cpp"},
    {"css", "css"}, {"less", "css"}, {"postcss", "css"}, {"sass", "css"}, {"scss", "css"}, {"styl", "css"},
    {"db", "database"}, {"sql", "database"}, {"sqlite", "database"}, {"sqlite3", "database"},
    {"eot", "font"}, {"otf", "font"}, {"ttf", "font"}, {"woff", "font"}, {"woff2", "font"},
    {"go", "go"},
    {"htm", "html"}, {"html", "html"}, {"xhtml", "html"},
    {"avif", "image"}, {"bmp", "image"}, {"gif", "image"}, {"icns", "image"}, {"ico", "image"}, {"jpeg", "image"},
    {"jpg", "image"}, {"png", "image"}, {"tif", "image"}, {"tiff", "image"}, {"webp", "image"},
    {"cjs", "javascript"}, {"js", "javascript"}, {"jsx", "javascript"}, {"mjs", "javascript"},
    {"json", "json"}, {"json5", "json"}, {"jsonc", "json"}, {"jsonl", "json"},
    {"markdown", "markdown"}, {"md", "markdown"}, {"mdx", "markdown"}, {"mdx.tsx", "markdown"},
    {"mcp", "mcp"},
    {"py", "python"}, {"pyi", "python"}, {"pyw", "python"}, {"pyx", "python"},
    {"erb", "ruby"}, {"gemspec", "ruby"}, {"rake", "ruby"}, {"rb", "ruby"},
    {"rs", "rust"},
    {"swift", "swift"},
    {"csv", "table"}, {"ods", "table"}, {"tsv", "table"}, {"xls", "table"}, {"xlsx", "table"},
    {"AUTHORS", "text"}, {"cfg", "text"}, {"CHANGELOG", "text"}, {"conf", "text"}, {"CONTRIBUTORS", "text"},
    {"editorconfig", "text"}, {"env", "text"}, {"env.development", "text"}, {"env.local", "text"},
    {"env.production", "text"}, {"ini", "text"}, {"LICENSE", "text"}, {"log", "text"}, {"rst", "text"},
    {"rtf", "text"}, {"txt", "text"},
    {"cts", "typescript"}, {"mts", "typescript"}, {"ts", "typescript"}, {"tsx", "typescript"},
    {"7z", "zip"}, {"bz2", "zip"}, {"gz", "zip"}, {"jar", "zip"}, {"rar", "zip"}, {"tar", "zip"}, {"tgz", "zip"},
    {"war", "zip"}, {"xz", "zip"}, {"zip", "zip"},
}};

}  // namespace
}  // namespace views::code_view

namespace state::code_view {

using views::code_view::kExtensions;
using views::code_view::kIcons;
using views::code_view::kKinds;
using views::code_view::kSpecialNames;

// The match is exact, case included. The views in the result point at the constant tables and not
// at `name`, so they stay valid after the caller's string is gone.
FileTypeInfo file_type_info(std::string_view name) {
  for (std::size_t i = 0; i < kKinds.size(); ++i)
    if (kKinds[i].name == name) return {kKinds[i].name, kIcons[i], kKinds[i].light, kKinds[i].dark};
  // This calls itself once at most, because the "default" row exists; without that row it would
  // never end.
  return file_type_info("default");
}

FileTypeInfo file_icon_for_name(std::string_view path) {
  std::string_view base = path;
  // Both separators count, so Windows paths work too. A path that ends in a separator leaves an
  // empty base name, which falls through to the default kind.
  if (auto slash = base.find_last_of("/\\"); slash != std::string_view::npos) base.remove_prefix(slash + 1);
  const std::string lower = core::to_lower_ascii(base);
  for (const auto& s : kSpecialNames)
    if (s.name == lower) return file_type_info(s.kind);
  // Every suffix that follows a dot, the longest first. The table holds a few upper-case
  // names ("LICENSE"): they match as written.
  for (std::size_t dot = base.find('.'); dot != std::string_view::npos; dot = base.find('.', dot + 1)) {
    // For "page.mdx.tsx" the first suffix is "mdx.tsx", which gives markdown before "tsx" could
    // give typescript. For "a.tar.gz", "tar.gz" is not in the table, so the next round finds "gz"
    // and gives zip. A dot at the very end yields an empty suffix, which is still a valid view.
    const std::string_view suffix = base.substr(dot + 1);
    const std::string suffix_lower = core::to_lower_ascii(suffix);
    for (const auto& e : kExtensions)
      if (e.name == suffix || e.name == suffix_lower) return file_type_info(e.kind);
  }
  return file_type_info("default");
}

}  // namespace state::code_view

namespace views::code_view {

std::optional<ui::Hsla> parse_file_type_color(std::string_view text) {
  const std::optional<records::RgbColor> c = records::parse_color_text(text);
  if (!c) return std::nullopt;
  // Packs the three parts as 0xRRGGBB, so "#d47628" becomes 0xd47628. Each part is widened to 32
  // bits before it is shifted.
  return ui::rgb((std::uint32_t{c->r} << 16) | (std::uint32_t{c->g} << 8) | std::uint32_t{c->b});
}

// Only the text of `path` is used; the file itself is not opened. `size` is in window pixels, so
// callers apply the zoom.
ui::Svg make_file_type_icon(ui::App& app, std::string_view path, float size) {
  const ui::Look look(app);
  const FileTypeInfo type = state::code_view::file_icon_for_name(path);
  const ui::Hsla color =
      parse_file_type_color(look.c().is_dark ? type.dark : type.light).value_or(ui::hsla(look.c().fg_faint()));
  return ui::svg().path(std::string(type.icon)).size(ui::px(size)).flex_none().text_color(color);
}

namespace {
// How much faster than the name the folder shrinks: while any folder is left, the name loses
// less than a thousandth of the shortfall, under what would show as a cut.
constexpr float kFolderFirst = 1000;
}  // namespace

// The icon and the tooltip come from `full_path`, the visible text from `shown_path`, so a
// shortened path keeps the right icon.
ui::TipDiv render_path_chip(ui::App& app, std::string id, std::string_view full_path, std::string_view shown_path,
                                bool copied) {
  const ui::Look look(app);
  const auto& c = look.c();
  const auto [folder, name] = state::code_view::split_file_name(shown_path);
  // The folder gives way first; the name is cut (with an ellipsis) only once the folder is gone
  // and it is still wider than the chip, so it never runs on under what stands beside the chip.
  auto path = ui::div().flex_row().min_w(ui::px(0)).whitespace_nowrap();
  // Flex layout shares a shortfall by shrink factor times width. With a folder of 300, a name of
  // 100 and 50 pixels too few, the weights are 300000 and 100, so the name loses about 0.02
  // pixels. The zero minimum widths are needed for either part to shrink below its text.
  if (!folder.empty())
    path = std::move(path).child(ui::div().min_w(ui::px(0)).flex_shrink(kFolderFirst).overflow_hidden().truncate().child(ui::text(std::string(folder))));
  path = std::move(path).child(ui::div().min_w(ui::px(0)).flex_shrink(1).truncate().child(ui::text(std::string(name))));
  auto icon = copied ? ui::AnyElement(ui::make_icon("check", look.zoomed(14), ui::hsla(c.done())))
                     : ui::AnyElement(make_file_type_icon(app, full_path, look.zoomed(14)));
  // `id` is copied here because the tooltip takes the original at the end. The maximum width keeps
  // the pill inside its parent, and the zero minimum lets it shrink in a row.
  auto chip = ui::div()
                  .id(id)
                  .h(look.px(24))
                  .max_w(ui::relative(1))
                  .min_w(ui::px(0))
                  .flex_row()
                  .items_center()
                  .gap(look.px(6))
                  .rounded(ui::px(9999))
                  .bg(ui::hsla(c.control()))
                  .px(look.px(10))
                  .text_size(look.px(12))
                  .text_color(ui::hsla(c.fg_subtle()))
                  .cursor_pointer()
                  .hover(ui::HoverStyle().bg(ui::hsla(c.control_active())).text_color(ui::hsla(c.fg())))
                  .child(std::move(icon))
                  .child(std::move(path));
  return ui::set_text_tooltip(std::move(chip), std::move(id), copied ? std::string("Copied") : std::string(full_path));
}

float line_number_gutter_width(ui::App& app, std::size_t line_count, const ui::Font& font, float font_size,
                               float estimate, float padding) {
  const std::size_t digits = std::max<std::size_t>(std::to_string(std::max<std::size_t>(line_count, 1)).size(), 2);
  // Each digit is measured, for a font whose digits are not all of one width.
  float widest_digit = 0;
  for (char d = '0'; d <= '9'; ++d) widest_digit = std::max(widest_digit, app.text_system().line_width(std::string(1, d), font, font_size));
  // A run of digits laid out together can differ from the sum of single widths, so both are
  // measured and the larger is rounded up. With a widest digit of 7.3 and 3 digits, the product
  // 21.9 becomes 22.
  const float measured = std::ceil(std::max(widest_digit * static_cast<float>(digits),
                                            app.text_system().line_width(std::string(digits, '0'), font, font_size)));
  // `padding` is added after the comparison, so `estimate` must not already contain it.
  return std::max(estimate, measured) + padding;
}

// Run offsets are bytes of the joined, tab-expanded text, not of the segments. A segment of a tab
// and "if", then " x", gives runs 0 to 6 and 6 to 8.
std::pair<std::string, std::vector<ColorRun>> join_colored_spans(const std::vector<records::DiffToken>& segments,
                                                                 std::uint32_t default_rgb) {
  std::pair<std::string, std::vector<ColorRun>> out;
  // These names refer to the members of `out`, so filling them fills the result.
  auto& [text, runs] = out;
  runs.reserve(segments.size());
  for (const auto& segment : segments) {
    const std::size_t start = text.size();
    text += records::expand_tabs(segment.text);
    // Leaves out zero-length runs. Those that remain touch each other and cover the whole text in
    // order.
    if (text.size() == start) continue;
    runs.push_back({start, text.size(), records::read_hex_color_number(segment.color).value_or(default_rgb)});
  }
  return out;
}

// `index` is taken as given and is not checked against the size of `out`.
void append_highlighted_line(const std::vector<records::DiffToken>& segments, std::uint32_t default_rgb,
                             std::size_t index, std::vector<HighlightedLine>& out, WidestLine& widest) {
  auto [text, runs] = join_colored_spans(segments, default_rgb);
  // Counts characters and not bytes, so an accented letter of two bytes counts once. It must come
  // before `text` is moved away.
  const std::size_t chars = core::utf8_char_count(text);
  // Since the count starts at 0, empty lines never move `widest`, and a block of empty lines keeps
  // index 0.
  if (chars > widest.chars) widest = {index, chars};
  out.push_back({std::make_shared<const std::string>(std::move(text)), std::move(runs)});
}

void collect_highlighted_lines(const std::vector<std::string>& lines, const std::optional<std::string>& language,
                               std::uint32_t default_rgb, const LineHighlighter& highlight,
                               std::vector<HighlightedLine>& out, WidestLine& widest) {
  out.reserve(out.size() + lines.size());
  // `i` starts at 0 on each call even when `out` already holds lines, so the index in `widest`
  // refers to `lines`, not to `out`.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // An empty highlighter is tested for because calling an empty std::function throws. Each line
    // is passed alone, with nothing handed over from the line before.
    const auto segments = language && highlight ? highlight(lines[i], 4, *language)
                                                : std::vector<records::DiffToken>{{lines[i], std::string()}};
    append_highlighted_line(segments, default_rgb, i, out, widest);
  }
}

// The default colour is worked out first because the runs store it as they are built. A source
// without lines gives an empty list and `widest_line` 0, so check the list before indexing with
// it.
CodeBlock build_code_block(const CodeBlockSource& source, const LineHighlighter& highlight) {
  CodeBlock block;
  const records::RgbColor c = records::file_foreground(source.color);
  block.default_color = (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | std::uint32_t{c.b};
  std::vector<HighlightedLine> lines;
  WidestLine widest;
  collect_highlighted_lines(source.lines, source.language, block.default_color, highlight, lines, widest);
  block.lines = std::make_shared<const std::vector<HighlightedLine>>(std::move(lines));
  block.widest_line = widest.index;
  return block;
}

}  // namespace views::code_view
