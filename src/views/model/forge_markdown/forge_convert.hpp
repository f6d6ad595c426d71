#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "views/model/forge_markdown/forge_markdown.hpp"

// Forge texts (pull request and issue bodies, comments, release notes, markdown files) are GitHub
// flavoured markdown with HTML inside. The forge text view draws one fixed dialect of markdown, so
// each text is compiled to HTML, read into a tree and written back in that dialect: every
// construct it knows in one canonical form, everything else reduced to its text. The HTML is only
// ever read as a tree: nothing in it runs, no address in it is fetched here, and addresses of a
// scheme that runs code ("javascript:", "vbscript:", "file:", "data:" other than pictures) are
// dropped from links and images, raw HTML ones included.
namespace state::forge_markdown {

enum class PictureTheme : std::uint8_t { Light, Dark, Unset };

struct ForgeMarkdownOptions {
  std::optional<std::string> base_url;  // put before relative image sources; ends in "/"
  PictureTheme picture_theme = PictureTheme::Unset;
  // A table's rows with no text stay: the block editor's new table is all empty rows to fill in.
  bool keep_empty_rows = false;
};

// The normalized markdown of a forge text; never fails.
std::string convert_forge_markdown(std::string_view text, const ForgeMarkdownOptions& options = {});

// The file name the code highlighter picks a fenced block's language by: "snippet." and the info
// string's first word ({.diff}, {diff} and .diff read as diff), lower-cased; none for no word, a
// word that is no plain name, or the kinds drawn as text, diagrams or collapsible sections.
std::optional<std::string> code_block_file_name(const std::optional<std::string>& info);

// One conversion's state, passed through every step of the walk over the tree.
struct ConversionContext {
  // Blocks met inside a table row (a nested table, a details block), written after the table.
  std::vector<std::string> deferred_blocks;
  std::optional<std::string> base_url;
  PictureTheme picture_theme = PictureTheme::Unset;
  // How many tables' cells are being converted at this moment; 0 outside tables.
  unsigned table_depth = 0;
  bool keep_empty_rows = false;
};

// The walk: the blocks of a node's children (inline runs between block elements become
// paragraphs), of one block element, the inline text of a node's children or of one node, a
// list as one block, and a table as its blocks (the table, then what its cells set aside).
std::vector<std::string> convert_block_children(ConversionContext& cx, const HtmlNode& node);
std::vector<std::string> convert_block_element(ConversionContext& cx, const HtmlNode& element);
std::string convert_inline_children(ConversionContext& cx, const HtmlNode& node);
std::string convert_inline_node(ConversionContext& cx, const HtmlNode& node);
std::string convert_list(ConversionContext& cx, const HtmlNode& list, bool ordered);
std::vector<std::string> convert_table(ConversionContext& cx, const HtmlNode& table);
// An image of the tree as Markdown, its address read against the conversion's base.
std::string format_image(const ConversionContext& cx, std::string_view source, std::string_view alt);
// The source address of a picture for the wanted colour scheme, and its fallback "img".
std::pair<std::optional<std::string>, const HtmlNode*> choose_picture_source(const HtmlNode& picture,
                                                                             PictureTheme theme);

// The steps the conversion is made of, for their tests.
std::string fence_code_block(std::string_view info, std::string_view code);
std::string wrap_emphasis(std::string_view text, std::string_view marker);
std::string escape_markdown_text(std::string_view text);
std::string collapse_whitespace(std::string_view text);
// The rows of one table that hold some text, in their order and in the storage given: a row whose
// cells are all empty (or that has none) goes, except the header row when the table has one.
std::vector<std::vector<std::string>> drop_blank_table_rows(std::vector<std::vector<std::string>> rows, bool has_header);
std::string tidy_hard_breaks(std::string_view text);
// Where a walk over the pieces of a text between separators stands: the byte the next piece
// starts at, and whether the last piece (the rest after the last separator) was given.
struct TrimmedPieces {
  std::string_view text;
  std::string_view separator;
  std::size_t position = 0;
  bool done = false;
};
// The next piece up to the separator with the Unicode white space on both sides cut off; the
// rest of the text is the last piece, also when empty. None after the last.
std::optional<std::string_view> next_trimmed_piece(TrimmedPieces& walk);
// The pieces of `next_trimmed_piece` collected: a text ending in the separator ends in an empty
// piece, an empty text is one empty piece.
std::vector<std::string_view> trimmed_pieces(std::string_view text, std::string_view separator);
// Each line quoted: "> " and the line, ">" alone for an empty one. A line ends at "\n" (and
// loses one "\r" before it); after a final line feed there is no further line, so an empty
// text has none.
std::vector<std::string> quoted_lines(std::string_view text);
std::optional<std::string> get_attribute(const HtmlNode& node, std::string_view name);
std::string collect_text_content(const HtmlNode& node);
// Whether an address would run code when followed rather than name a place or a picture.
bool is_code_running_address(std::string_view address);
// Whether an address names a file on this machine ("file:").
bool is_local_file_address(std::string_view address);
// An image as Markdown, "![alt](url)": a target without a scheme and not starting with "#", "/" or
// a backslash goes after `base`, percent-encoded; any other only has its spaces and ")" escaped; the
// alternative text is folded to one line and escaped. Empty for an empty target.
std::string format_image_link(const std::optional<std::string>& base, std::string_view target, std::string_view alt);

}  // namespace state::forge_markdown
