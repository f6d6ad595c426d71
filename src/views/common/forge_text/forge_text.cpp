/*
 * Turns forge markdown into UI elements. A source is converted to display text once and cached by
 * hash, then handed to the kit's markdown view, whole when short and in parts when long. The view
 * passes fenced code nodes to a hook that names them "mermaid", "details" or "code", and the
 * renderer registered under that name draws them. Highlights and diagrams are requested under keys
 * made from their content and theme, with a plain or placeholder form shown until they are ready.
 * The caches, the sight records and the set of running conversions are app globals, so they
 * outlast a single render.
 */
#include "views/common/forge_text/forge_text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "api/client_host.hpp"
#include "core/strings.hpp"
#include "core/text.hpp"
#include "core/unicode_case.hpp"
#include "theme/colors.hpp"
#include "theme/theme.hpp"
#include "views/blocks/boxes.hpp"
#include "views/common/forge_text/forge_look.hpp"
#include "views/blocks/code_view.hpp"
#include "views/blocks/icons.hpp"
#include "views/tasks/app_task.hpp"
#include "views/blocks/look.hpp"
#include "views/common/forge_text/detail/asset_cache.hpp"
#include "views/model/markdown_frontmatter/markdown_frontmatter.hpp"
#include "views/model/text/path_text.hpp"
#include "views/model/forge_markdown/forge_convert.hpp"
#include "views/blocks/ui/children.hpp"

namespace views::forge_text {

using ui::hsla;

namespace {

constexpr const char* kMono = "JetBrainsMono Nerd Font";
// In bytes, inclusive. Longer code is drawn plain and no highlight is requested for it.
constexpr std::size_t kLongestHighlighted = 8192;

// Display texts by the hash of what they were made from, for the app's whole life: each text
// converts once, whichever view shows it. Never cleared and unbounded, as texts are few beside
// what converting them again would cost a frame.
class PreparedTextCache {
 public:
  // Hands out shared ownership, so the text stays alive for the caller after the lock is released,
  // even if a later insert replaces the entry. Null means the text has not been prepared yet.
  std::shared_ptr<const std::string> find(std::uint64_t key) {
    std::lock_guard lock(mutex_);
    auto it = by_key_.find(key);
    return it == by_key_.end() ? nullptr : it->second;
  }
  // A later text under the same key takes the place of the earlier.
  void insert(std::uint64_t key, std::shared_ptr<const std::string> text) {
    std::lock_guard lock(mutex_);
    by_key_[key] = std::move(text);
  }

 private:
  std::mutex mutex_;
  std::unordered_map<std::uint64_t, std::shared_ptr<const std::string>> by_key_;
};

// The keys of the texts being converted off the UI thread.
struct ConvertingTexts {
  // A key goes in when its conversion starts and comes out when the result is cached. A key
  // already here means that no second task may be started.
  std::unordered_set<std::uint64_t> keys;
};

// A text this long is converted off the UI thread: reading it (all the more a deeply nested one)
// would hold a frame for tens of milliseconds or more. It shows once converted.
constexpr std::size_t kConvertAside = 32 * 1024;

// Serves both as the colour scheme sent with highlight requests and as a part of cache keys, so
// results for dark and light are kept apart.
std::string theme_word(const ui::Look& look) { return look.c().is_dark ? "dark" : "light"; }

// "#rrggbb" as 0xRRGGBB, `fallback` for any other form.
std::uint32_t parse_rgb(std::string_view text, std::uint32_t fallback) {
  const auto color = records::parse_color_text(text);
  if (!color) return fallback;
  return (std::uint32_t{color->r} << 16) | (std::uint32_t{color->g} << 8) | color->b;
}

// Each tab becomes four spaces wherever it stands in the line; it does not align to tab stops.
std::string expand_tabs(std::string_view line) { return ::strings::replace_char(line, '\t', "    "); }

}  // namespace

// The code line at `position` of its block: the highlight's coloured runs over the highlight's
// own text colour, or the plain line in the block's colour (also when the highlight holds no entry
// for it). The block gives the font.
ui::AnyElement render_code_line(std::string_view line, std::size_t position,
                                const std::shared_ptr<const records::HighlightedCode>& highlight, std::uint32_t fallback) {
  // The pointer borrows from `highlight`, which the caller keeps alive during the call. A null
  // pointer selects the plain form in code_line_content.
  const std::vector<records::DiffToken>* tokens =
      highlight && position < highlight->lines.size() ? &highlight->lines[position] : nullptr;
  auto [text, colours] = code_line_content(line, tokens, fallback);
  // No colour is set here, so the line inherits the text colour of the block around it.
  if (colours.empty()) return ui::AnyElement(ui::div().whitespace_nowrap().child(ui::text(std::move(text))));
  return ui::AnyElement(ui::div()
                            .whitespace_nowrap()
                            .text_color(theme::to_ui(theme::rgb_to_hsla(fallback)))
                            .child(ui::highlighted_text(std::move(text), highlight_ranges(colours))));
}

std::vector<ui::StyledRange> highlight_ranges(const std::vector<code_view::ColorRun>& spans) {
  std::vector<ui::StyledRange> out;
  out.reserve(spans.size());
  for (const auto& span : spans) {
    ui::StyledRange range{span.start, span.end, {}};
    // Only the low 24 bits are a colour: 0xff112233 becomes 0x112233.
    range.style.color = ui::rgb(span.rgb & 0xffffffu);
    out.push_back(std::move(range));
  }
  return out;
}

// Gives a line's text together with its colour runs; the runs are empty when there are no spans.
// The run offsets refer to the returned text, not to `line`, so the two must be used together.
std::pair<std::string, std::vector<code_view::ColorRun>> code_line_content(std::string_view line,
                                                                       const std::vector<records::DiffToken>* spans,
                                                                       std::uint32_t default_rgb) {
  std::pair<std::string, std::vector<code_view::ColorRun>> out;
  if (spans)
    out = code_view::join_colored_spans(*spans, default_rgb);
  else
    out.first = expand_tabs(line);
  // An empty line is replaced by one space, so the row always has some text to lay out.
  if (out.first.empty()) out.first = " ";
  return out;
}

// Reduces a markdown summary to plain words in three passes: markup characters are dropped, then
// link targets, then runs of whitespace become single spaces. For example "_Fix_ `my_var`" gives
// "Fix my_var".
std::string summary_label(std::string_view summary) {
  std::string kept;
  for (std::size_t i = 0; i < summary.size(); ++i) {
    const char c = summary[i];
    if (c == '*' || c == '[' || c == ']' || c == '`' || c == '~') continue;
    // An image's "![" goes as a pair. A "!" before anything else is ordinary punctuation and
    // stays.
    if (c == '!' && i + 1 < summary.size() && summary[i + 1] == '[') {
      ++i;
      continue;
    }
    // An escaped character is kept even when it is markup, so "\*" gives "*". A backslash at the
    // very end has nothing to escape and is dropped.
    if (c == '\\') {
      if (i + 1 < summary.size()) kept += summary[++i];
      continue;
    }
    // An underscore is dropped only at the edge of a word, where it marks emphasis: at the start,
    // after a space, before whitespace or at the end. Inside a word, as in my_var, it stays.
    if (c == '_') {
      const bool last = i + 1 == summary.size();
      const bool space_after = !last && std::isspace(static_cast<unsigned char>(summary[i + 1]));
      if (kept.empty() || kept.back() == ' ' || last || space_after) continue;
    }
    kept += c;
  }
  // Web addresses of links go with their parentheses.
  std::string plain;
  for (std::size_t i = 0; i < kept.size();) {
    if (kept.compare(i, 5, "(http") == 0) {
      const auto close = kept.find(')', i);
      // Without a closing parenthesis there is no end to the address, so the rest of the label is
      // left out.
      if (close == std::string::npos) break;
      i = close + 1;
      continue;
    }
    plain += kept[i++];
  }
  return core::join(
      [&] {
        std::vector<std::string> words;
        for (auto w : core::split_unicode_space(plain)) words.emplace_back(w);
        return words;
      }(),
      " ");
}

// Converts hue, saturation and lightness, each from 0 to 1, to "#rrggbb". The hue picks one of six
// sectors, which decides the channels that get `chroma`, `x` and 0; `m` then lifts all three to
// the wanted lightness. Hue 0.25, saturation 1 and lightness 0.5 give h6 1.5, sector 1, x 0.5 and
// m 0, so "#80ff00".
std::string diagram_color_text(const theme::Color& color) {
  const float h = color.x, sat = color.y, l = color.z;
  const float chroma = (1 - std::fabs(2 * l - 1)) * sat;
  const float h6 = 6 * h;
  const float x = chroma * (1 - std::fabs(std::fmod(h6, 2.0f) - 1));
  const float m = l - chroma / 2;
  const float f = std::floor(h6);
  // Casting a float outside the range of int32 is undefined in C++, so both ends are tested before
  // the cast. As a float, 2147483647 rounds up to 2147483648, which is why the upper test must
  // include equality.
  std::int32_t sector = 0;
  if (std::isnan(f)) sector = 0;
  else if (f >= 2147483647.0f) sector = std::numeric_limits<std::int32_t>::max();
  else if (f <= -2147483648.0f) sector = std::numeric_limits<std::int32_t>::min();
  else sector = static_cast<std::int32_t>(f);
  float r = chroma, g = 0, b = x;  // sector 5 and anything out of range
  switch (sector) {
    // Hue 1 gives sector 6, which is the same red as hue 0.
    case 0: case 6: r = chroma, g = x, b = 0; break;
    case 1: r = x, g = chroma, b = 0; break;
    case 2: r = 0, g = chroma, b = x; break;
    case 3: r = 0, g = x, b = chroma; break;
    case 4: r = x, g = 0, b = chroma; break;
    default: break;
  }
  auto byte = [m](float v) {
    const float scaled = std::round(std::clamp(v + m, 0.0f, 1.0f) * 255.0f);
    return static_cast<unsigned>(std::clamp(scaled, 0.0f, 255.0f));
  };
  return fmt::format("#{:02x}{:02x}{:02x}", byte(r), byte(g), byte(b));
}

// Collects the theme colours a diagram is drawn with. render_mermaid_block also hashes the result
// into its request key, so a changed colour asks for a new drawing instead of reusing the old one.
json::Value diagram_theme(ui::App& app) {
  // The current colours, the default dark ones installed first when none are yet.
  const auto colors = theme::get_or_build_current(app);
  const auto& c = *colors;
  json::Object palette;
  palette.insert("bg", json::Value(diagram_color_text(c.panel())));
  palette.insert("fg", json::Value(diagram_color_text(c.fg())));
  palette.insert("muted", json::Value(diagram_color_text(c.fg_subtle())));
  palette.insert("line", json::Value(diagram_color_text(c.fg_subtle())));
  palette.insert("surface", json::Value(diagram_color_text(c.control())));
  palette.insert("surface-alt", json::Value(diagram_color_text(c.control_active())));
  palette.insert("border", json::Value(diagram_color_text(c.line())));
  palette.insert("accent", json::Value(diagram_color_text(c.accent())));
  palette.insert("font", json::Value("Inter, 'Noto Sans', 'DejaVu Sans', 'Liberation Sans', sans-serif"));
  palette.insert("font-mono", json::Value("'JetBrains Mono', 'DejaVu Sans Mono', 'Liberation Mono', monospace"));
  return json::Value(std::move(palette));
}

// Shrinks a diagram to at most 680 wide and keeps its proportions; it is never enlarged. 1360 by
// 400 has scale 0.5 and becomes 680 by 200, while 300 by 100 stays as it is. The lower bound of 1
// on the width avoids a division by zero.
std::pair<float, float> diagram_display_size(float width, float height) {
  const float s = std::min(680.0f / std::max(width, 1.0f), 1.0f);
  return {width * s, height * s};
}

// The view's node hook: it gives a fenced code block a name, which selects the renderer registered
// in markdown_element. Any other node, including indented code, returns nullopt and is left to the
// kit.
std::optional<ui::kit::CustomBlock> render_code_block(const ui::kit::MarkdownNode& node) {
  if (node.kind != ui::kit::MarkdownNode::Kind::CodeBlock || !node.fenced) return std::nullopt;
  const std::string language(core::trim_unicode(node.info));
  std::string code = node.literal;
  // Only one line break is removed, so code that ends in a blank line keeps that line.
  if (code.ends_with('\n')) code.pop_back();  // the block's last line break is no line of its own
  ui::kit::CustomBlock block;
  block.text = code;
  const std::string fenced = "```" + language + "\n" + code + "\n```";
  // "mermaid" is matched in any ASCII case, while "details" below must be written exactly so.
  if (core::iequals_ascii(language, "mermaid")) {
    block.name = "mermaid";
    // Written back in the one spelling every reader takes for a diagram.
    block.plain_text = "```mermaid\n" + code + "\n```";
  } else if (language == "details") {
    block.name = "details";
  } else {
    block.name = "code";
    // Left out for a fence without a language, so that the renderer finds no attribute rather than
    // an empty one.
    if (!language.empty()) block.attributes.emplace_back("language", language);
    block.plain_text = fenced;
  }
  return block;
}

namespace {

// A long text is drawn in parts of about this many lines, cut at blank lines outside code, or,
// in a long list without blank lines, before one of its items (the next part goes on with the
// list: an ordered one at its own number); the parts out of sight stand as boxes: of their
// estimated height until they are first drawn, then of the height they were drawn at, so that
// the text keeps its length whichever parts are drawn.
constexpr std::size_t kPartLines = 120;
// In bytes of the display text, unlike kConvertAside, which measures the source before conversion.
// Shorter texts are drawn as one element and keep no sight records.
constexpr std::size_t kLongText = 24 * 1024;
// A drawn part that has not been in sight for this many renders of its text stands as a box again.
constexpr std::uint64_t kRendersOutOfSight = 2;

struct PartSight {
  // Renders are counted from 1, so 0 can stand for a part that has never been in sight.
  std::uint64_t seen = 0;  // the render of the text whose frame last had the part in sight
  float height = 0;        // as last drawn; 0 until then
};
// What one element id remembers between renders: how often its long text has been rendered, and
// the state of each part by its index.
struct TextSight {
  std::uint64_t renders = 0;
  std::unordered_map<std::size_t, PartSight> parts;
};
struct TextPart {
  std::string text;
  bool goes_on_with_list = false;  // cut before an item of the list the part before holds
};
// The split is shared by all elements showing the same text, while sight is kept per element id,
// so two views of one text scroll independently.
struct TextParts {
  std::unordered_map<std::uint64_t, std::shared_ptr<const std::vector<TextPart>>> by_key;
  // What each element id's parts were last seen as.
  std::unordered_map<std::string, TextSight> sight;
};

// Whether `line` starts an item of a list at the left edge ("- ", "* ", "+ ", "12. ", "3) ").
bool starts_top_list_item(std::string_view line) {
  if (line.size() >= 2 && (line[0] == '-' || line[0] == '*' || line[0] == '+') && (line[1] == ' ' || line[1] == '\t'))
    return true;
  // At most nine digits count as an item number. With ten, the character after the ninth is
  // another digit instead of "." or ")", so the line is no item. "3.5" fails as well, since a
  // space or tab must follow the mark.
  std::size_t digits = 0;
  while (digits < line.size() && digits < 9 && line[digits] >= '0' && line[digits] <= '9') ++digits;
  return digits > 0 && digits + 1 < line.size() && (line[digits] == '.' || line[digits] == ')') &&
         (line[digits + 1] == ' ' || line[digits + 1] == '\t');
}

std::vector<TextPart> split_parts(std::string_view text) {
  std::vector<TextPart> parts;
  TextPart current;
  std::size_t lines = 0;
  // The character that opened the current code fence, 0 outside code. While it is set there is no
  // cut, as a fence split over two parts would leave both with broken code.
  char fence = 0;
  bool in_list = false;  // the last item started at the left edge, with no blank line since
  std::size_t at = 0;
  while (at < text.size()) {
    const auto nl = text.find('\n', at);
    const std::string_view line = text.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at + 1);
    at = nl == std::string_view::npos ? text.size() : nl + 1;
    const std::string_view bare = core::trim_unicode(line);
    // Tests the untrimmed line, so indented items of nested lists are not taken for places to cut.
    // A "- " inside code is not an item either.
    const bool item = !fence && starts_top_list_item(line);
    // A list with no blank line in it is cut before one of its items, once the part is long.
    if (item && in_list && lines >= kPartLines) {
      parts.push_back(std::move(current));
      // The new part starts with the item read just now, which is added further down. `in_list`
      // stays true, so the same list can be cut again later.
      current = TextPart{{}, true};
      lines = 0;
    }
    if (bare.starts_with("```") || bare.starts_with("~~~")) {
      // A fence is closed only by its own character: a "~~~" line within a "```" block is content.
      if (!fence) fence = bare.front();
      else if (bare.front() == fence) fence = 0;
    }
    // Other lines that are not blank, such as wrapped text or nested items, leave the flag alone,
    // since they still belong to the list.
    if (item) in_list = true;
    else if (bare.empty()) in_list = false;
    current.text += line;
    ++lines;
    // The blank line has already been added, so it ends the earlier part and the next one starts
    // with text.
    if (!fence && bare.empty() && lines >= kPartLines) {
      parts.push_back(std::move(current));
      current = TextPart{};
      lines = 0;
    }
  }
  // Nothing is left over when the text ends exactly at a cut, and no empty part is added.
  if (!current.text.empty()) parts.push_back(std::move(current));
  return parts;
}

// Builds one markdown view with this feature's hooks. The names given to block_renderer must match
// those set by the node hook. The casts choose between the two overloads of render_code_block, one
// taking a node and the other a named block.
ui::AnyElement markdown_element(ui::App& app, std::string id, const std::string& text, const LinkHandler& on_link,
                                ui::kit::MarkdownCellHandler on_cell = {}) {
  const ui::Look look(app);
  auto view = ui::kit::markdown_view(std::move(id), text)
                  .on_node(static_cast<std::optional<ui::kit::CustomBlock> (*)(const ui::kit::MarkdownNode&)>(
                      render_code_block))
                  .block_renderer("mermaid", render_mermaid_block)
                  .block_renderer("details", render_details)
                  .block_renderer("code", static_cast<ui::AnyElement (*)(const ui::kit::CustomBlock&, ui::Window&,
                                                                         ui::App&)>(render_code_block))
                  .image_source(make_image_source)
                  .markdown_style(make_markdown_style(app));
  ui::TextStyleRefinement style;
  style.font_size = ui::px(look.zoomed(15));
  style.line_height = ui::px(look.zoomed(28));
  style.color = hsla(look.c().fg_muted());
  // The setters change the view in place (a move-assignment to itself would empty it).
  (void)std::move(view).text_style(std::move(style));
  // The handlers are installed only when set, so an empty one never replaces the view's own
  // behaviour.
  if (on_link) (void)std::move(view).on_link_click(on_link);
  if (on_cell) (void)std::move(view).on_table_cell_click(std::move(on_cell));
  return ui::AnyElement(std::move(view));
}

}  // namespace

ui::ImageSource make_image_source(const std::string& url) {
  // The address is copied into the closure because loading happens when the UI asks for the image,
  // after this call has returned.
  return ui::ImageSource::custom([url](ui::Window& w, ui::App& a) { return load_image(url, w, a); });
}

// With `prepared` set, `source` is already display text and is used as it is; otherwise it is
// converted, through the cache. Details bodies and failed diagrams come back through here as
// prepared text, so they are not converted a second time.
ui::AnyElement render_forge_text(ui::App& app, std::string id, std::string source, bool prepared, LinkHandler on_link,
                                 ui::kit::MarkdownCellHandler on_cell) {
  std::shared_ptr<const std::string> text;
  std::uint64_t key = 0;
  if (prepared) {
    text = std::make_shared<const std::string>(std::move(source));
  } else {
    auto& cache = app.global<PreparedTextCache>();
    key = hash_texts({source});
    if (auto hit = cache.find(key)) {
      text = std::move(hit);
    } else if (source.size() >= kConvertAside) {
      // insert reports true only for the first request. Later renders, or another view with the
      // same text, just show the placeholder while the one task runs. The task copies `source`, as
      // it outlives this call.
      if (app.global<ConvertingTexts>().keys.insert(key).second)
        tasks::start_app_task(
            app, [source] { return std::make_shared<const std::string>(state::forge_markdown::convert_forge_markdown(source)); },
            [key](std::shared_ptr<const std::string> converted, ui::App& a) {
              // The text is stored before the windows are refreshed, so the renders that follow
              // find it in the cache and get past the placeholder.
              a.global<ConvertingTexts>().keys.erase(key);
              a.global<PreparedTextCache>().insert(key, std::move(converted));
              a.refresh_windows();
            });
      const ui::Look look(app);
      return ui::AnyElement(ui::div()
                                .id(id + "-converting")
                                .w_full()
                                .text_color(hsla(look.c().fg_subtle()))
                                .child(ui::text("Loading\u2026")));
    } else {
      text = std::make_shared<const std::string>(state::forge_markdown::convert_forge_markdown(source));
      cache.insert(key, text);
    }
  }
  if (text->size() < kLongText) return markdown_element(app, std::move(id), *text, on_link, std::move(on_cell));
  auto& parts_of = app.global<TextParts>();
  // A prepared text has had no key until now, and hashing is put off to here because short texts
  // need none. Without it, all long prepared texts would share the split stored under key 0.
  if (prepared) key = hash_texts({*text});
  auto& parts = parts_of.by_key[key];
  if (!parts) parts = std::make_shared<const std::vector<TextPart>>(split_parts(*text));
  const ui::Look look(app);
  TextSight& sight = parts_of.sight[id];
  // Incremented before use, so the first render is 1 and stays distinct from the 0 of an unseen
  // part.
  const std::uint64_t render = ++sight.renders;
  // Parts cut at a blank line are set apart by the same gap as paragraphs inside a part, so the
  // cut does not show.
  const float paragraph_gap = make_markdown_style(app).paragraph_gap;
  auto column = ui::div().id(id).w_full().flex_col();
  for (std::size_t i = 0; i < parts->size(); ++i) {
    const std::string& part = (*parts)[i].text;
    // Creates a zeroed record for a part met for the first time. A part last seen in render 5 is
    // still drawn in renders 6 and 7 and becomes a box in render 8, unless it comes into sight
    // again before that.
    const PartSight& seen = sight.parts[i];
    // The first parts are drawn at once; any other part once it has come into sight, for as long
    // as it stays there.
    const bool drawn = seen.seen == 0 ? i < 2 : seen.seen + kRendersOutOfSight >= render;
    // Painted while in sight: notes the part as seen, with its height when it is drawn; a box
    // that comes into sight has the window draw it from the next frame on.
    auto probe = ui::canvas([id, i, render, drawn](ui::Bounds b, ui::Window& w, ui::App& a) {
                   // Painting happens after this function has returned, so the record is looked up
                   // again by id and index instead of being captured by reference.
                   PartSight& p = a.global<TextParts>().sight[id].parts[i];
                   // Must be read before the next line overwrites `seen`.
                   const bool was_out = p.seen + kRendersOutOfSight < render;
                   p.seen = render;
                   // Only a drawn part has a true height. Storing that of a box would turn the
                   // estimate into a measured value.
                   if (drawn) p.height = b.size.height;
                   else if (was_out) w.refresh();
                 })
                     .in_sight_only()
                     .absolute()
                     .top(ui::px(0))
                     .left(ui::px(0))
                     .size_full();
    // The box is positioned so that the probe, absolute and full size, covers exactly this part
    // and reports its bounds.
    auto box = ui::div().id(id + "-part-" + std::to_string(i)).w_full().relative();
    // A part that goes on with a list stands at the distance of the list's own items.
    if (i > 0) box = std::move(box).mt(ui::rems((*parts)[i].goes_on_with_list ? 0.25f : paragraph_gap));
    if (drawn) {
      column = std::move(column).child(std::move(box)
                                           .child(markdown_element(app, id + "-part-" + std::to_string(i) + "-text", part, on_link))
                                           .child(std::move(probe)));
      continue;
    }
    // Estimates one row of 16 units per source line: a part with 120 line breaks counts as 121
    // lines and is 1936 high before zoom.
    const auto lines = static_cast<float>(std::count(part.begin(), part.end(), '\n') + 1);
    const float height = seen.height > 0 ? seen.height : look.zoomed(lines * 16);
    column = std::move(column).child(std::move(box).h(ui::px(height)).child(std::move(probe)));
  }
  return ui::AnyElement(std::move(column));
}

// Makes the display text of a whole markdown file, with its front matter turned into a table on
// top. The base address carries the pane and version, so pane "p1" at version 3 gives
// "vasdel-asset:p1/3/". Without front matter entries, the full file text is converted.
std::string prepare_markdown_file(std::string_view file_text, std::string_view pane_id, std::uint64_t version, bool dark) {
  namespace fm = state::markdown_frontmatter;
  const auto split = fm::split_front_matter(file_text);
  state::forge_markdown::ForgeMarkdownOptions options;
  options.base_url = "vasdel-asset:" + std::string(pane_id) + "/" + std::to_string(version) + "/";
  options.picture_theme = dark ? state::forge_markdown::PictureTheme::Dark : state::forge_markdown::PictureTheme::Light;
  std::string body = state::forge_markdown::convert_forge_markdown(split.entries ? split.body : file_text, options);
  if (split.entries) {
    const std::string table = fm::front_matter_table(*split.entries);
    // The blank line ends the table; otherwise markdown would read the first line of the body as
    // another row.
    if (!table.empty()) return table + "\n\n" + body;
  }
  return body;
}

ui::AnyElement render_markdown_file(ui::App& app, std::string id, std::string_view file_text, std::string_view pane_id,
                                    std::uint64_t version) {
  const ui::Look look(app);
  const std::string version_text = std::to_string(version);
  const std::string word = theme_word(look);
  // The key covers everything the prepared text depends on. The theme word is part of it because
  // the conversion chooses pictures for dark or light.
  const std::uint64_t key = hash_texts({file_text, pane_id, version_text, word});
  auto& cache = app.global<PreparedTextCache>();
  std::shared_ptr<const std::string> text = cache.find(key);
  if (!text) {
    text = std::make_shared<const std::string>(prepare_markdown_file(file_text, pane_id, version, look.c().is_dark));
    cache.insert(key, text);
  }
  // Passed on as prepared, so the text is not converted again, though a long one is still split
  // into parts.
  return render_forge_text(app, std::move(id), *text, true);
}

// The work behind a highlight request. A failed answer becomes a failed slot with the error's
// message, so the caller only has to look at the slot's state.
AssetSlot highlight_job(const api::client::Client& connection, const std::string& code, const std::string& file_name,
                        const std::string& scheme) {
  auto answer = api::client::highlight_code(connection, code, file_name, scheme);
  if (!answer) return failed_slot(answer.error().message());
  AssetSlot s;
  s.state = AssetSlot::State::Ready;
  s.asset = ForgeAsset(ForgeAsset::Highlight(std::make_shared<const records::HighlightedCode>(std::move(*answer))));
  return s;
}

core::Result<records::RenderedDiagram> render_diagram_task(const api::client::Client& client, const std::string& source,
                                                           const json::Value& palette) {
  return api::client::render_diagram(client, source, palette);
}

// The diagram counterpart of highlight_job. The SVG is held by a shared pointer, so copying the
// asset into a frame does not copy the drawing.
AssetSlot diagram_job(const api::client::Client& connection, const std::string& source, const json::Value& theme) {
  auto answer = render_diagram_task(connection, source, theme);
  if (!answer) return failed_slot(answer.error().message());
  AssetSlot s;
  s.state = AssetSlot::State::Ready;
  s.asset = ForgeAsset(ForgeAsset::Diagram{static_cast<float>(answer->width), static_cast<float>(answer->height),
                                    std::make_shared<const std::string>(answer->svg)});
  return s;
}

// Draws a code block, coloured once its highlight is ready and plain in every other case: unknown
// language, empty or overlong code, no connection, or a request that is pending or failed.
ui::AnyElement render_code_block(const ui::kit::CustomBlock& block, ui::Window& window, ui::App& app) {
  const ui::Look look(app);
  const auto& c = look.c();
  const std::string& code = block.text;
  std::optional<std::string> language;
  if (const auto* l = block.attribute("language")) language = *l;
  const auto file = state::forge_markdown::code_block_file_name(language);
  std::shared_ptr<const records::HighlightedCode> highlight;
  if (file && !code.empty() && code.size() <= kLongestHighlighted) {
    if (auto connection = installed_connection(app)) {
      const std::string scheme = theme_word(look);
      // Scheme, file name and code are all that the answer depends on besides the connection. The
      // prefix keeps these keys apart from those of diagrams.
      const std::string key = fmt::format("code:{}:{}:{}", scheme, *file, hash_texts({code}));
      const auto slot = look_up_or_request(app, key, window, [connection = *connection, code, file = *file, scheme] {
        return highlight_job(connection, code, file, scheme);
      });
      if (slot && slot->state == AssetSlot::State::Ready && slot->asset)
        if (const auto* h = std::get_if<ForgeAsset::Highlight>(&*slot->asset)) highlight = *h;
    }
  }
  const auto lines = core::split(code, '\n');
  if (highlight) {
    // A highlight in which every token has the foreground colour adds nothing, so the plain form
    // is drawn instead.
    const bool coloured = std::any_of(highlight->lines.begin(), highlight->lines.end(), [&](const auto& line) {
      return std::any_of(line.begin(), line.end(), [&](const auto& t) { return t.color != highlight->foreground; });
    });
    // Rows are matched to highlight lines by position, so the counts must agree. Three lines of
    // code answered with two highlighted lines are drawn plain.
    if (highlight->lines.empty() || highlight->lines.size() != lines.size() || !coloured) highlight.reset();
  }
  const std::uint32_t fallback = highlight ? parse_rgb(highlight->foreground, 0x888888) : 0x888888;
  auto inner = ui::div()
                   .flex_col()
                   .pt(look.px(12))
                   .pb(look.px(12))
                   .px(look.px(16))
                   .font_family(kMono)
                   .text_size(look.px(13))
                   .line_height(look.px(24))
                   .text_color(hsla(c.fg_muted()));
  views::ui::extend_children_from_items(inner.child_elements(), lines, [&](const auto& line, std::size_t i) {
    return render_code_line(line, i, highlight, fallback);
  });
  // Code lines do not wrap, so the outer box scrolls sideways while the padding and font sit on
  // the inner one.
  return ui::AnyElement(ui::div()
                            .id(fmt::format("forge-code-{}", hash_texts({code, file.value_or("")})))
                            .w_full()
                            .rounded(look.px(6))
                            .bg(hsla(c.control()))
                            .overflow_x_scroll()
                            .child(std::move(inner)));
}

// Draws a section that opens and closes: the first line of the block is its summary and the rest
// its body. The body goes back through render_forge_text, so it may hold code, diagrams and
// further sections.
ui::AnyElement render_details(const ui::kit::CustomBlock& block, ui::Window&, ui::App& app) {
  const ui::Look look(app);
  const auto& c = look.c();
  const auto [summary, body] = ::text::split_first_line(block.text);
  // The open state is stored under this hash of the whole block, so it survives renders, and two
  // sections with identical text open and close together.
  const std::uint64_t id = hash_texts({"details", block.text});
  const bool open = details_open(app, id);
  auto section = ui::div()
                     .id(fmt::format("forge-details-{}-box", id))
                     .w_full()
                     .my(ui::rems(0.25f))
                     .rounded(look.px(8))
                     .border(1)
                     .border_color(hsla(c.panel_line()))
                     .flex_col()
                     .child(ui::div()
                                .id(fmt::format("forge-details-toggle-{}", id))
                                .flex_row()
                                .gap(ui::rems(0.5f))
                                .py(look.px(8))
                                .px(ui::rems(0.75f))
                                .rounded(look.px(8))
                                .cursor_pointer()
                                .on_click([id](const ui::ClickEvent&, ui::Window& w, ui::App& a) { toggle_details(a, id, w); })
                                .child(ui::div().mt(look.px(4)).child(
                                    ui::make_icon(open ? "chevron-down" : "chevron", look.zoomed(12), hsla(c.fg_subtle()))))
                                .child(ui::div()
                                           .text_size(look.px(13))
                                           .font_weight(ui::FontWeight::kMedium)
                                           .text_color(hsla(c.fg()))
                                           .child(ui::text(summary_label(summary)))));
  // The body of a closed section is not built at all, and a blank one gets no divider either.
  if (open && !core::is_blank(body))
    section = std::move(section).child(ui::div()
                                           .border_t(1)
                                           .border_color(hsla(c.panel_line()))
                                           .py(ui::rems(0.5f))
                                           .px(ui::rems(0.75f))
                                           .child(render_forge_text(app, fmt::format("forge-details-{}", id), body, true)));
  return ui::AnyElement(std::move(section));
}

// Settles on one of three states before anything is built. No connection or a failed slot means
// Failed, a ready slot holding a diagram means Drawn, and everything else stays Loading.
ui::AnyElement render_mermaid_block(const ui::kit::CustomBlock& block, ui::Window& window, ui::App& app) {
  const ui::Look look(app);
  const auto& c = look.c();
  const std::string source = block.text;
  enum class State : std::uint8_t { Loading, Drawn, Failed } state = State::Loading;
  std::string message;
  // Filled only in the Drawn state; its SVG pointer must not be read in the others.
  DiagramAsset drawn;
  if (auto connection = installed_connection(app)) {
    json::Value theme = diagram_theme(app);
    const std::string key = fmt::format("mermaid:{}", hash_texts({source, json::write_compact(theme)}));
    // The closure holds copies of the connection, source and theme, so the job does not depend on
    // the locals of this call.
    const auto slot = look_up_or_request(app, key, window, [connection = *connection, source, theme] {
      return diagram_job(connection, source, theme);
    });
    if (slot && slot->state == AssetSlot::State::Failed) {
      state = State::Failed;
      message = slot->message;
    } else if (slot && slot->state == AssetSlot::State::Ready && slot->asset) {
      if (const auto* d = std::get_if<ForgeAsset::Diagram>(&*slot->asset)) {
        state = State::Drawn;
        drawn = *d;
      }
    }
  } else {
    state = State::Failed;
    message = "No server to draw the diagram.";
  }
  ui::AnyElement content;
  switch (state) {
    case State::Loading:
      content = ui::AnyElement(views::ui::make_rounded_frame(app, ui::relative(1), 160));
      break;
    case State::Drawn: {
      const auto [w, h] = diagram_display_size(drawn.width, drawn.height);
      // Derived from the drawing itself, so an unchanged SVG keeps the same id from frame to
      // frame, both for the element and for painting.
      const std::uint64_t svg_id = hash_texts({*drawn.svg});
      content = ui::AnyElement(ui::div()
                                   .id(fmt::format("forge-mermaid-{}", svg_id))
                                   .w(look.px(w))
                                   .h(look.px(h))
                                   .child(ui::canvas([svg = drawn.svg, svg_id](ui::Bounds b, ui::Window& win, ui::App&) {
                                            win.paint_svg(b, svg, svg_id, std::nullopt, 0.0f);
                                          }).size_full()));
      break;
    }
    case State::Failed:
      // The source is fenced as "text" on purpose. Fenced as "mermaid" it would be sent back to
      // this function, fail again and nest without end.
      content = ui::AnyElement(
          ui::div()
              .flex_col()
              .gap(ui::rems(0.5f))
              .child(ui::div()
                         .text_size(look.px(12))
                         .text_color(hsla(c.fg_subtle()))
                         .child(ui::text("Diagram not drawn: " + message)))
              .child(render_forge_text(app, fmt::format("forge-mermaid-source-{}", hash_texts({source})),
                                       "```text\n" + source + "\n```", true)));
      break;
  }
  return ui::AnyElement(ui::div()
                            .w_full()
                            .my(ui::rems(0.25f))
                            .rounded(look.px(8))
                            .border(1)
                            .border_color(hsla(c.line()))
                            .p(ui::rems(0.75f))
                            .child(std::move(content)));
}

}  // namespace views::forge_text
