/*
 * Turns a last action into elements: a full tile, a block clamped to two lines, a single-line row,
 * and a dialog with the full text. Except in the row, the text is paired with the host's cached
 * colours when there are any, as runs of byte offsets; marked command-line calls then replace the
 * runs they overlap, and the result is split into text runs. A zero-sized canvas in the tile and
 * the clamped block requests missing colours, and the answer refreshes the windows. The clamped
 * block also records its painted height, which decides on the fade and the "View more" link in the
 * next frame.
 */
#include "views/last_action_block.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <functional>
#include <map>
#include <unordered_map>

#include "api/client_host.hpp"
#include "views/model/vasdel_command/agent_command.hpp"
#include "views/model/last_action/last_action.hpp"
#include "theme/theme.hpp"
#include "views/tasks/app_task.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/code_view.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/controls.hpp"
#include "views/blocks/file_view/highlight_runs.hpp"
#include "views/dialogs.hpp"
#include "ui/kit/button.hpp"
#include "ui/kit/root.hpp"
#include "api/client_tabs.hpp"
#include "core/text.hpp"

namespace views::last_action {

namespace {

constexpr const char* kMonoFont = "JetBrainsMono Nerd Font";
// The block is cut to two lines; a third tells that it is tall, so no more is laid out.
constexpr std::size_t kShownLines = 3;
constexpr std::size_t kShownLineBytes = 400;
// Two lines of 18 make up the area's 36, and the fade covers the lower one.
constexpr float kCodeArea = 36, kFade = 18, kLineHeight = 18;

// The host's answers and the requests made, for the life of the app.
struct HighlightCache {
  // The key holds the scheme and the whole code, so a lookup has to use the text as it was
  // requested, before it is cut for display.
  std::map<HighlightKey, SharedCode> entries;  // a null code: asked for, no answer (yet)
  std::optional<api::client::Client> connection;
};
struct OverflowFlags {
  // Filled while blocks are painted; a key with no flag yet reads as not tall.
  std::unordered_map<std::string, bool> flags;
};

std::uint8_t current_scheme(ui::App& app) { return theme::get_or_build_current(app)->is_dark ? 1 : 0; }

// Where a line of `line` bytes is cut to a readable length, at a character boundary.
std::size_t shown_cut(std::string_view line) {
  // A line of up to 400 bytes is kept whole: the cut then equals its size, and the size test keeps
  // the loop from reading `line[cut]` past the end.
  std::size_t cut = std::min(line.size(), kShownLineBytes);
  while (cut < line.size() && cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

}  // namespace

void set_highlight_connection(ui::App& app, api::client::Client connection) {
  app.global<HighlightCache>().connection = std::move(connection);
}

// A returned connection obliges the caller to make the request, because the key now counts as
// asked and later calls with it get none.
std::optional<api::client::Client> begin_highlight_request(ui::App& app, const HighlightKey& key) {
  auto& cache = app.global<HighlightCache>();
  if (!cache.connection || cache.entries.contains(key)) return std::nullopt;
  cache.entries.emplace(key, nullptr);
  return cache.connection;
}

void store_highlighted_code(ui::App& app, const HighlightKey& key, records::HighlightedCode code) {
  // Replaces the null placeholder. The code is shared and const, so an element still holding an
  // earlier answer is not disturbed.
  app.global<HighlightCache>().entries[key] = std::make_shared<const records::HighlightedCode>(std::move(code));
}

SharedCode cached_highlighted_code(ui::App& app, std::string_view code) {
  const auto& entries = app.global<HighlightCache>().entries;
  auto it = entries.find(HighlightKey{current_scheme(app), std::string(code)});
  return it == entries.end() ? nullptr : it->second;
}

core::Result<records::HighlightedCode> fetch_highlight(const api::client::Client& connection, const HighlightKey& key,
                                                      const std::string& file_name) {
  // The test for 1 mirrors `current_scheme`, which gives 1 for a dark theme; the two have to
  // change together.
  return api::client::highlight_code(connection, key.code, file_name, key.scheme == 1 ? "dark" : "light");
}

void store_highlight(ui::App& app, const HighlightKey& key, core::Result<records::HighlightedCode> answer) {
  // A failed answer leaves the null entry in place, so the text stays plain and the same key is
  // not requested again.
  if (!answer) return;
  store_highlighted_code(app, key, std::move(*answer));
  app.refresh_windows();
}

void request_highlight(ui::App& app, std::string code, std::string file_name) {
  // Only a shell command is highlighted, as a script: other texts carry no file name.
  if (file_name.empty()) return;
  HighlightKey key{current_scheme(app), std::move(code)};
  auto connection = begin_highlight_request(app, key);
  if (!connection) return;
  // The first closure gets no app and works on its own copies of the key, file name and
  // connection. The cache is touched in the second, which is handed the app.
  tasks::start_app_task(
      app,
      [key, file_name = std::move(file_name), connection = std::move(*connection)] {
        return fetch_highlight(connection, key, file_name);
      },
      [key](auto answer, ui::App& a) { store_highlight(a, key, std::move(answer)); });
}

ui::AnyElement make_highlight_trigger(std::string shown_text, std::string file_name) {
  // The request is made from the canvas's first callback rather than while the element tree is
  // built; the second callback draws nothing. The canvas is absolute and has no size, so it takes
  // no room in the layout. It may run on each frame, as `begin_highlight_request` lets a key
  // through once.
  return ui::AnyElement(ui::canvas<std::monostate>(
                            [text = std::move(shown_text), file = std::move(file_name)](ui::Bounds, ui::Window&, ui::App& app) {
                              request_highlight(app, text, file);
                              return std::monostate{};
                            },
                            [](ui::Bounds, std::monostate&, ui::Window&, ui::App&) {})
                            .absolute()
                            .size(ui::px(0)));
}

// The height is brought back to zoom 1 before the comparison, so a block does not become tall
// through zooming alone: 72 pixels at zoom 2 count as 36.
bool measured_tall(float height, float zoom) { return zoom > 0 && height / zoom > kTallAbove; }

// Called with the painted bounds. A first measurement refreshes too, even when the block is not
// tall; after that an unchanged result asks for no new frame, which ends the cycle of painting and
// refreshing.
void record_overflow(ui::App& app, ui::Window& window, const std::string& block_key, ui::Bounds bounds) {
  const bool now_tall = measured_tall(bounds.size.height, theme::ui_zoom_factor(app));
  const auto before = record_block_tall(app, block_key, now_tall);
  // The fade and "View more" follow on the next frame.
  if (!before || *before != now_tall) window.refresh();
}

std::optional<bool> record_block_tall(ui::App& app, const std::string& block_key, bool tall) {
  auto& flags = app.global<OverflowFlags>().flags;
  auto [it, inserted] = flags.try_emplace(block_key, tall);
  if (inserted) return std::nullopt;
  // Stores the new flag and hands back the old one in a single step, which is what
  // `record_overflow` compares against.
  return std::exchange(it->second, tall);
}

bool is_block_tall(ui::App& app, const std::string& block_key) {
  const auto& flags = app.global<OverflowFlags>().flags;
  auto it = flags.find(block_key);
  return it != flags.end() && it->second;
}

void make_code_runs(const std::vector<code_view::ColorRun>& tokens, std::size_t offset, std::vector<HighlightRun>& out) {
  // Token positions count from the start of their line, so the line's offset in the joined text is
  // added: a token 2–6 in a line that starts at 10 becomes 12–16.
  for (const auto& token : tokens) out.push_back({offset + token.start, offset + token.end, file_view::hsla_of_rgb(token.rgb)});
}

namespace {

// The colour the host's answer gives the code no token colours: its foreground when that reads as
// a colour, else a mid grey.
std::uint32_t answer_foreground(const records::HighlightedCode& code) {
  return records::read_hex_color_number(code.foreground).value_or(0x888888);
}

// One line of the answer as shown and its coloured tokens.
std::pair<std::string, std::vector<code_view::ColorRun>> shown_line(const records::HighlightedCode& code, std::size_t i,
                                                                    std::uint32_t foreground) {
  return code_view::join_colored_spans(code.lines[i], foreground);
}

}  // namespace

std::pair<std::string, std::vector<HighlightRun>> shown_highlighted_text(const records::HighlightedCode& code) {
  std::pair<std::string, std::vector<HighlightRun>> out;
  const auto foreground = answer_foreground(code);
  for (std::size_t i = 0; i < code.lines.size() && i < kShownLines; ++i) {
    if (i > 0) out.first += '\n';
    // Taken after the newline is added, so that it is the position of the line's first byte.
    const std::size_t base = out.first.size();
    const auto [line, tokens] = shown_line(code, i, foreground);
    std::vector<HighlightRun> runs;
    make_code_runs(tokens, base, runs);
    const std::size_t cut = shown_cut(line);
    out.first.append(line, 0, cut);
    for (auto& run : runs) {
      // Relies on the tokens being in ascending order. With base 0 and a cut of 400, a run 390–420
      // ends at 400, and from the first run that starts at 400 or later the rest is dropped.
      if (run.start >= base + cut) break;
      run.end = std::min(run.end, base + cut);
      out.second.push_back(run);
    }
  }
  return out;
}

std::pair<std::string, std::vector<HighlightRun>> highlighted_text(const records::HighlightedCode& code) {
  std::pair<std::string, std::vector<HighlightRun>> out;
  const auto foreground = answer_foreground(code);
  for (std::size_t i = 0; i < code.lines.size(); ++i) {
    if (i > 0) out.first += '\n';
    auto [line, tokens] = shown_line(code, i, foreground);
    // Must come before the line is appended, while the text's size still equals the line's start.
    make_code_runs(tokens, out.first.size(), out.second);
    out.first += line;
  }
  return out;
}

bool run_sorts_before(const HighlightRun& a, const HighlightRun& b) { return a.start < b.start; }

// A stable sort keeps runs with the same start in the order in which they were added.
void sort_highlight_runs(std::vector<HighlightRun>& runs) { std::stable_sort(runs.begin(), runs.end(), run_sorts_before); }

// Puts one run in `color` over each range. The final sort is needed because the marks are appended
// at the end, while `code_text` walks the runs by ascending start.
void mark_cli_invocations(std::vector<HighlightRun>& runs, const std::vector<std::pair<std::size_t, std::size_t>>& ranges,
                    ui::Hsla color) {
  for (const auto& [start, end] : ranges) {
    // Ranges are half-open, so a run that merely touches a mark stays. An overlapping run goes as
    // a whole: for a mark 4–10, a run 0–5 is removed and bytes 0–3 fall back to the base colour.
    std::erase_if(runs, [&](const HighlightRun& r) { return r.start < end && r.end > start; });
    runs.push_back({start, end, color});
  }
  sort_highlight_runs(runs);
}

BlockContent block_content(std::string_view last_action, const std::optional<std::string>& command) {
  const auto parsed = state::last_action::parse_last_action(last_action);
  BlockContent out;
  out.tool = parsed.tool;
  out.shell = parsed.kind == state::last_action::LastActionKind::Command;
  // An empty or absent command falls back to the parsed detail. `dialog_shown_text` chooses in the
  // same way, so the dialog finds the colours that the clamped block requested.
  out.code = out.shell && command && !command->empty() ? *command : parsed.detail;
  // Empty for kinds other than a command, which makes `request_highlight` return at once.
  out.file_name = std::string(highlight_file_name(parsed.kind).value_or(""));
  return out;
}

std::string block_key(std::string_view last_action, const std::optional<std::string>& command) {
  // Hashes rather than the texts: a last action can be a script of thousands of lines, and the key
  // is made, kept and handed to the block's measuring step on every frame.
  const std::hash<std::string_view> hash;
  std::string key = std::to_string(last_action.size()) + ":" + std::to_string(hash(last_action));
  // The "/" part is added for an empty command as well, so no command and an empty command have
  // different keys.
  if (command) key += "/" + std::to_string(command->size()) + ":" + std::to_string(hash(*command));
  return key;
}

namespace {

// Code in the monospace font with its coloured runs; what no run covers keeps `base`.
ui::AnyElement code_text(std::string text, const std::vector<HighlightRun>& runs, ui::Hsla base) {
  // Without runs `base` is not applied: the text takes its colour and font from the tile around
  // it, which the callers here give the same muted colour and monospace font.
  if (runs.empty()) return ui::text(std::move(text)).whitespace_normal();
  std::vector<ui::TextRun> text_runs;
  ui::Font font;
  font.family = kMonoFont;
  auto run_of = [&](std::size_t len, ui::Hsla color) {
    ui::TextRun r;
    r.len = len;
    r.font = font;
    r.color = color;
    text_runs.push_back(std::move(r));
  };
  std::size_t at = 0;
  for (const auto& run : runs) {
    if (run.start >= text.size()) break;
    // Starting no earlier than `at` keeps the lengths adding up to the text's size when runs
    // overlap: after 0–6, a run 4–9 colours just 6–9.
    const std::size_t start = std::max(run.start, at);
    const std::size_t end = std::min(run.end, text.size());
    if (start > at) run_of(start - at, base);
    if (end > start) run_of(end - start, run.color);
    // A run that lies wholly inside the covered part must not move the position back.
    at = std::max(at, end);
  }
  if (at < text.size()) run_of(text.size() - at, base);
  return ui::styled_text(std::move(text), std::move(text_runs)).whitespace_normal();
}

}  // namespace

// Decides which kinds are highlighted: without a name the cache is not consulted and no request is
// made. The view points at a literal, so it stays valid after the return.
std::optional<std::string_view> highlight_file_name(state::last_action::LastActionKind kind) {
  if (kind == state::last_action::LastActionKind::Command) return std::string_view("command.sh");
  return std::nullopt;
}

PreparedActionText prepare_action_text(ui::App& app, std::string_view shown_text, state::last_action::LastActionKind kind,
                                       std::optional<std::string_view> file_name) {
  using Kind = state::last_action::LastActionKind;
  const ui::Look look(app);
  PreparedActionText out;
  const SharedCode answer = file_name ? cached_highlighted_code(app, shown_text) : nullptr;
  if (answer) {
    // The text is taken from the answer together with its runs, because the run offsets count
    // bytes of the answer's joined lines.
    std::tie(out.text, out.runs) = highlighted_text(*answer);
  } else {
    out.text = std::string(shown_text);
    // A file's text gets one run over its whole length in the full foreground colour, so it stands
    // out from the muted base. Empty text gets none.
    if (kind == Kind::File && !out.text.empty()) out.runs.push_back({0, out.text.size(), ui::hsla(look.c().fg())});
  }
  if (kind == Kind::Command) {
    // These offsets count bytes of the command but are applied to `out.text`, so they fit as long
    // as the highlighted text repeats the command byte for byte.
    out.marks = state::vasdel_command::find_cli_invocations(shown_text);
    // Found in the command as written: a call the highlighted text does not reach is not marked.
    std::erase_if(out.marks, [&](const auto& range) { return range.second > out.text.size(); });
  }
  return out;
}

// The number of leading spaces that make room for the chip on the first line. At zoom 1, a label
// 40 wide with an advance of 7.2 needs 40 + 8 + 8 = 56, which is 7.78 characters and so 8 spaces.
std::size_t inline_chip_indent(float label_width, float advance, float zoom) {
  // A missing advance is replaced by 7.2 at the current zoom, and a very small one is raised to 1,
  // which bounds the number of spaces.
  const float a = advance > 0 ? std::max(advance, 1.0f) : 7.2f * zoom;
  // The cap of 128 matches the widest chip that `render_tool_chip` draws; the last 8 is the gap
  // after it. A label 200 wide thus needs 136, not 216.
  const float room = std::min(label_width + 8 * zoom, 128 * zoom) + 8 * zoom;
  // The small subtraction keeps a rounding error from adding a space when the room is an exact
  // multiple: 56 / 8 gives 7, not 8.
  return static_cast<std::size_t>(std::ceil(room / a - 1e-4f));
}

namespace {

// Keeps what a clamped block can show of a prepared text: its first lines, each cut to a readable
// length at a character boundary, with the runs moved along with the bytes they colour.
void keep_shown_part(PreparedActionText& prepared) {
  struct Kept {
    // The source range `from`–`to` of a kept line, and `at`, where that range begins in the
    // shortened text.
    std::size_t from, to, at;
  };
  const std::string_view text = prepared.text;
  std::vector<Kept> kept;
  std::string out;
  std::size_t start = 0;
  for (std::size_t line = 0; line < kShownLines && start <= text.size(); ++line) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::size_t cut = std::min(end, start + kShownLineBytes);
    while (cut < end && cut > start && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    if (line > 0) out += '\n';
    // Recorded after the newline and before the text, so `at` is the new position of the line's
    // first byte.
    kept.push_back({start, cut, out.size()});
    out.append(text.substr(start, cut - start));
    if (end == text.size()) break;
    start = end + 1;
  }
  // Equal sizes mean nothing was left out, so the runs already fit.
  if (out.size() == text.size()) return;
  std::vector<HighlightRun> runs;
  // A run can reach over several lines and is split at the cuts. If line one has 500 bytes, 0–400
  // is kept and line two moves from 501 to 401: a run 390–505 becomes 390–400 and 401–405.
  for (const auto& run : prepared.runs)
    for (const auto& k : kept) {
      const std::size_t from = std::max(run.start, k.from), to = std::min(run.end, k.to);
      if (from < to) runs.push_back({k.at + from - k.from, k.at + to - k.from, run.color});
    }
  // Replaced last, because `text` is a view into the old string.
  prepared.text = std::move(out);
  prepared.runs = std::move(runs);
}

ui::AnyElement inline_chip_block(const state::last_action::LastAction& parsed, std::string_view shown_text, bool cut,
                                 ui::App& app) {
  const ui::Look look(app);
  auto prepared = prepare_action_text(app, shown_text, parsed.kind, highlight_file_name(parsed.kind));
  // The marks are offsets into the uncut text, so they have to become runs before the text is
  // shortened; the cut then moves them along with the others.
  mark_cli_invocations(prepared.runs, prepared.marks, ui::hsla(look.c().accent()));
  if (cut) keep_shown_part(prepared);
  const ui::Hsla base = ui::hsla(look.c().fg_muted());
  auto box = ui::div().relative().min_w(ui::px(0));
  // Without a tool there is no chip, so the text needs no indent.
  if (!parsed.tool) return std::move(box).child(code_text(std::move(prepared.text), prepared.runs, base));
  ui::Font label_font;
  label_font.weight = ui::FontWeight{ui::FontWeight::kMedium};
  ui::Font mono;
  mono.family = kMonoFont;
  const float label_width =
      app.text_system().line_width(state::last_action::short_tool_name(*parsed.tool), label_font, 10.5f * look.z);
  const float advance = app.text_system().metrics(mono, 12 * look.z).em_advance;
  const std::size_t indent = inline_chip_indent(label_width, advance, look.z);
  // The spaces go in front of the text, so the runs move by the same number of bytes: with an
  // indent of 8, a run 0–3 becomes 8–11.
  for (auto& run : prepared.runs) {
    run.start += indent;
    run.end += indent;
  }
  // The chip is placed absolutely over the leading spaces, so wrapped and later lines start at the
  // left edge beneath it.
  return std::move(box)
      .child(code_text(std::string(indent, ' ') + prepared.text, prepared.runs, base))
      .child(ui::div()
                 .id("last-action-chip")
                 .absolute()
                 .top(ui::px(0))
                 .left(ui::px(0))
                 .h(look.px(kLineHeight))
                 .flex_row()
                 .items_center()
                 .child(render_tool_chip(app, *parsed.tool)));
}

}  // namespace

ui::AnyElement render_command_with_inline_chip(const state::last_action::LastAction& parsed, std::string_view shown_text,
                                               ui::App& app) {
  // Shows the text uncut and makes no request itself: colours appear when the cache already holds
  // an answer for this text and scheme.
  return inline_chip_block(parsed, shown_text, false, app);
}

ui::AnyElement render_last_action(ui::App& app, std::string_view last_action, const std::optional<std::string>& command,
                                  bool compact) {
  const ui::Look look(app);
  const auto& c = look.c();
  const auto parsed = state::last_action::parse_last_action(last_action);
  const bool shell = parsed.kind == state::last_action::LastActionKind::Command;
  // The compact tile keeps to the parsed detail even when a full command is given. The same string
  // serves the lookup and the trigger below, so both use one cache key.
  const std::string shown = !compact && shell && command && !command->empty() ? *command : parsed.detail;
  auto prepared = prepare_action_text(app, shown, parsed.kind, highlight_file_name(parsed.kind));
  mark_cli_invocations(prepared.runs, prepared.marks, ui::hsla(c.accent()));
  auto tile = ui::apply_tile_style(app, ui::div().id("last-action-frame"))
                  .relative()
                  .flex_row()
                  .items_start()
                  .gap(ui::rems(0.5f))
                  .min_w(ui::px(0))
                  .font_family(kMonoFont)
                  .text_size(look.px(12))
                  .line_height(look.px(kLineHeight))
                  .text_color(ui::hsla(c.fg_muted()));
  if (compact) tile = std::move(tile).py(look.px(6)).px(ui::rems(0.5f));
  // Here the chip is a flex item beside the text, not laid over it, so no indent is needed and
  // wrapped lines stay to the right of it.
  if (parsed.tool)
    tile = std::move(tile).child(
        ui::div().flex_none().h(look.px(kLineHeight)).flex_row().items_center().child(render_tool_chip(app, *parsed.tool)));
  return std::move(tile)
      .child(ui::div()
                 .flex_grow(1)
                 .flex_shrink(1)
                 .flex_basis(ui::relative(0))
                 .min_w(ui::px(0))
                 .child(code_text(std::move(prepared.text), prepared.runs, ui::hsla(c.fg_muted()))))
      .child(make_highlight_trigger(shown, std::string(highlight_file_name(parsed.kind).value_or(""))));
}

std::string dialog_shown_text(std::string_view last_action, const std::optional<std::string>& full_command) {
  auto parsed = state::last_action::parse_last_action(last_action);
  if (parsed.kind == state::last_action::LastActionKind::Command && full_command && !full_command->empty())
    return *full_command;
  return std::move(parsed.detail);
}

void render_last_action_dialog(const LastActionDialog& content, ui::kit::Dialog& d, ui::Window&, ui::App& a) {
  const auto parsed = state::last_action::parse_last_action(content.action);
  // One copy for the tile, one for the Copy button, which outlives this frame.
  auto shown = std::make_shared<const std::string>(dialog_shown_text(content.action, content.full_command));
  const ui::Look look(a);
  const auto& c = look.c();
  d.width = 760 * look.z;
  d.title = ui::div()
                .text_size(look.px(13))
                .font_weight(500)
                .text_color(ui::hsla(c.fg()))
                .child(ui::text("Last action"));
  // However long the command, it scrolls inside its block and the title and buttons stay put.
  d.content.push_back(ui::div()
                          .id("last-action-full")
                          .flex_col()
                          .max_h(look.px(440))
                          .overflow_y_scroll()
                          .child(ui::apply_tile_style(a, ui::div().id("last-action-tile"))
                                     .font_family(kMonoFont)
                                     .text_size(look.px(12))
                                     .line_height(look.px(kLineHeight))
                                     .text_color(ui::hsla(c.fg_muted()))
                                     .child(render_command_with_inline_chip(parsed, *shown, a))));
  d.footer = ui::div()
                 .flex_row()
                 .gap(ui::rems(0.5f))
                 .child(ui::kit::button("last-action-copy", "Copy")
                            .ghost()
                            .on_click([shown](const ui::ClickEvent&, ui::Window&, ui::App& app) {
                              // Copies the text itself, not the drawn string, which begins with
                              // the spaces that make room for the chip.
                              app.clipboard().write_text(*shown);
                            }))
                 .child(ui::kit::button("last-action-close", "Close")
                            .primary()
                            .on_click([](const ui::ClickEvent&, ui::Window& w, ui::App&) { ui::kit::close_dialog(w); }));
}

void open_last_action_dialog(ui::Window& window, std::string last_action, std::optional<std::string> full_command) {
  // The builder runs after this call has returned, so it shares ownership of the texts instead of
  // referring to the parameters.
  auto content = std::make_shared<const LastActionDialog>(LastActionDialog{std::move(last_action), std::move(full_command)});
  ui::kit::open_dialog(window, [content](ui::kit::Dialog& d, ui::Window& w, ui::App& a) { render_last_action_dialog(*content, d, w, a); });
}

ui::AnyElement render_clamped_last_action(const std::string& last_action, const std::optional<std::string>& command,
                                        ui::Window& window, ui::App& app) {
  (void)window;
  const ui::Look look(app);
  const auto& c = look.c();
  const auto parsed = state::last_action::parse_last_action(last_action);
  const auto content = block_content(last_action, command);
  const std::string key = block_key(last_action, command);
  // The flag comes from an earlier paint, so a new block has no fade in its first frame.
  const bool tall = is_block_tall(app, key);
  // The tile's own background, which the fade of a tall block ends in.
  const ui::Hsla code_bg = ui::hsla(c.control());

  // The lines at their natural height under the tool's chip; the canvas behind them measures
  // them when they are painted.
  auto lines = ui::div()
                   .id("last-action-lines")
                   .relative()
                   .flex_none()
                   .min_w(ui::px(0))
                   .child(inline_chip_block(parsed, content.code, true, app))
                   .child(ui::canvas([key](ui::Bounds bounds, ui::Window& w, ui::App& a) {
                            // Measures the lines, not the area around them: the lines keep their
                            // natural height, while the area is clamped to two lines and would
                            // hide how tall the text is.
                            record_overflow(a, w, key, bounds);
                          })
                              .absolute()
                              .inset(ui::px(0)));
  auto area = ui::div()
                  .id("last-action-area")
                  .relative()
                  .flex_col()
                  .min_w(ui::px(0))
                  .max_h(look.px(kCodeArea))
                  .overflow_hidden()
                  .child(std::move(lines));
  // The height is clamped in either case; the flag adds just the fade, which tells that more text
  // follows.
  if (tall)
    area = std::move(area).child(ui::div()
                                     .id("last-action-fade")
                                     .absolute()
                                     .left(ui::px(0))
                                     .right(ui::px(0))
                                     .bottom(ui::px(0))
                                     .h(look.px(kFade))
                                     .bg(ui::LinearGradient{180, code_bg.alpha(0), 0, code_bg, 1}));
  return ui::div()
      .id("last-action-block")
      .flex_col()
      .items_start()
      .min_w(ui::px(0))
      .child(ui::apply_tile_style(app, ui::div().id("last-action-code"))
                 .relative()
                 .min_w(ui::px(0))
                 .w_full()
                 .font_family(kMonoFont)
                 .text_size(look.px(12))
                 .line_height(look.px(kLineHeight))
                 .text_color(ui::hsla(c.fg_muted()))
                 .child(std::move(area))
                 .child(make_highlight_trigger(content.code, content.file_name)));
}

std::optional<ui::AnyElement> render_view_more_link(const std::string& last_action, const std::optional<std::string>& command,
                                               ui::App& app) {
  // Needs the same two texts as the clamped block, because the flag is found by the key made from
  // them. An unmeasured block gets no link.
  if (!is_block_tall(app, block_key(last_action, command))) return std::nullopt;
  const ui::Look look(app);
  const auto& c = look.c();
  return ui::AnyElement(ui::div()
                            .id("last-action-more")
                            .cursor_pointer()
                            .text_size(look.px(12))
                            .font_weight(400)
                            .text_color(ui::hsla(c.fg_faint()))
                            .hover(ui::HoverStyle().text_color(ui::hsla(c.fg())))
                            .child(ui::text("View more"))
                            .on_click([last_action, command](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
                              show_full_last_action(last_action, command, w, a);
                            }));
}

void show_full_last_action(const std::string& last_action, const std::optional<std::string>& command,
                           ui::Window& window, ui::App&) {
  open_last_action_dialog(window, last_action, command);
}

namespace {

// Returns a reference into the theme's colours, so it is valid as long as `c` is.
const theme::Color& tool_colour(const theme::ThemeColors& c, std::string_view tool) {
  using state::last_action::ToolKind;
  switch (state::last_action::classify_tool(tool)) {
    case ToolKind::Shell: return c.swatch_green();
    case ToolKind::Edit: return c.swatch_amber();
    case ToolKind::Read: return c.swatch_blue();
    case ToolKind::Search: return c.swatch_violet();
    case ToolKind::Web: return c.swatch_cyan();
    case ToolKind::Agent: return c.swatch_pink();
    // Leaves the switch for the grey after it, which also gives the function a result for a value
    // that matches no case.
    case ToolKind::Other: break;
  }
  return c.swatch_grey();
}

ui::AnyElement one_line(std::string text) {
  // The zero minimum width lets the text shrink below its natural width in a row, which is what
  // makes the truncation take effect.
  return ui::div().min_w(ui::px(0)).overflow_hidden().child(ui::text(std::move(text)).truncate());
}

}  // namespace

ui::AnyElement render_tool_chip(ui::App& app, std::string_view tool) {
  const ui::Look look(app);
  const auto colour = ui::hsla(tool_colour(look.c(), tool));
  // The chip keeps its width while the text beside it gives way, up to a limit of 128, where the
  // label is truncated. That limit is also built into `inline_chip_indent`, and the height of 16
  // fits within the line height of 18.
  return ui::div()
      .flex_row()
      .flex_none()
      .items_center()
      .h(look.px(16))
      .max_w(look.px(128))
      .px(ui::rems(0.25f))
      .rounded(look.px(4))
      .bg(colour.alpha(colour.a * 0.14f))
      .text_color(colour)
      .font_family("Inter")
      .font_weight(500)
      .text_size(look.px(10.5f))
      .line_height(look.px(16))
      .overflow_hidden()
      .child(ui::text(std::string(state::last_action::short_tool_name(tool))).truncate());
}

// One row that does not wrap: the chip, then the detail. A command's calls are set in the accent
// colour; colours from the host are neither looked up nor requested here.
ui::AnyElement render_last_action_line(ui::App& app, std::string_view last_action, float text_size, ui::Hsla colour) {
  const ui::Look look(app);
  const auto parsed = state::last_action::parse_last_action(last_action);
  auto row = ui::div().flex_row().items_center().gap(look.px(6)).min_w(ui::px(0)).text_size(ui::px(text_size)).text_color(colour);
  if (parsed.tool) row = std::move(row).child(render_tool_chip(app, *parsed.tool));
  if (parsed.kind != state::last_action::LastActionKind::Command) return std::move(row).child(one_line(parsed.detail));
  std::string flat = parsed.detail;
  // Newlines become spaces one for one before the calls are searched, so the marks found are
  // offsets into the very string that is sliced below.
  std::ranges::replace(flat, '\n', ' ');
  const auto marks = state::vasdel_command::find_cli_invocations(flat);
  if (marks.empty()) return std::move(row).child(one_line(std::move(flat)));
  const auto accent = ui::hsla(look.c().accent());
  auto body = ui::div().flex_row().items_center().min_w(ui::px(0)).overflow_hidden();
  std::size_t at = 0;
  for (const auto& [start, end] : marks) {
    // Skips a mark that overlaps the one before it or runs past the text, so the slices stay in
    // order and no byte is shown twice.
    if (start < at || end > flat.size()) continue;
    // The text between marks becomes an element of its own: in "run tool x && ls" a mark 4–10
    // gives "run ", the label "tool x" and the rest " && ls".
    if (start > at) body = std::move(body).child(ui::div().flex_none().whitespace_nowrap().child(ui::text(flat.substr(at, start - at))));
    body = std::move(body).child(
        ui::render_brand_mark_label(app, text_size, flat.substr(start, end - start)).flex_none().text_color(accent));
    at = end;
  }
  // What follows the last mark gives way first, cut with "…".
  if (at < flat.size()) body = std::move(body).child(one_line(flat.substr(at)));
  return std::move(row).child(std::move(body));
}

}  // namespace views::last_action
