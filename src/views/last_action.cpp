/*
 * Draws a last action as a short code block with an optional tool heading, and a "View more" link
 * for a block that was measured as tall. Two app globals carry state between frames: the
 * highlighted code and the measured heights. A shell command is drawn plain at first and the host
 * is asked for its colours; the answer goes into the cache and refreshes the windows, so a later
 * render draws it coloured. The height too is learnt during painting, and the clamp and fade
 * follow on the next frame. Without a connection no colours are requested.
 */
#include "views/last_action.hpp"

#include <functional>
#include <map>
#include <unordered_map>

#include "api/client_host.hpp"
#include "views/model/agents/last_action.hpp"
#include "theme/theme.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"
#include "views/common/text_runs.hpp"
#include "views/dialogs.hpp"

namespace views::last_action {

namespace {

constexpr const char* kMonoFont = "JetBrainsMono Nerd Font";
// The block is cut to two lines; a third tells that it is tall, so no more is laid out.
constexpr std::size_t kShownLines = 3;
// The limit is per line, so what is shown comes to at most 3 × 400 bytes and two newlines, 1202
// bytes, however long the action is.
constexpr std::size_t kShownLineBytes = 400;
// The area's 36 is two lines of 18 and the fade's 18 is one, so a new line height has to be
// carried into both.
constexpr float kCodeArea = 36, kFade = 18, kLineHeight = 18;

// The host's answers and the requests made, for the life of the app.
struct HighlightCache {
  std::map<HighlightKey, SharedCode> entries;  // a null code: asked for, no answer (yet)
  std::optional<api::client::Client> connection;
};
struct TallFlags {
  std::unordered_map<std::string, bool> flags;
};

// The scheme is part of the cache key: after a switch between light and dark the lookup misses and
// the code is requested again in the new colours.
std::uint8_t current_scheme(ui::App& app) { return theme::get_or_build_current(app)->is_dark ? 1 : 0; }

// Where a line of `line` bytes is cut to a readable length, at a character boundary.
std::size_t shown_cut(std::string_view line) {
  // When the byte at 400 continues a UTF-8 character, the cut steps back to that character's first
  // byte, to 399 for a two-byte one that starts there.
  std::size_t cut = std::min(line.size(), kShownLineBytes);
  while (cut < line.size() && cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

// The first lines of a text, each cut to a readable length at a character boundary.
std::string shown_part(std::string_view text) {
  std::string out;
  std::size_t start = 0;
  // `<=` lets the empty line after a trailing newline count: for "a\n" the second pass starts at
  // 2, the text's size, adds the newline and an empty line, and stops.
  for (std::size_t line = 0; line < kShownLines && start <= text.size(); ++line) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::size_t cut = std::min(end, start + kShownLineBytes);
    while (cut < end && cut > start && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    if (line > 0) out += '\n';
    out.append(text.substr(start, cut - start));
    if (end == text.size()) break;
    start = end + 1;
  }
  return out;
}

}  // namespace

void set_highlight_connection(ui::App& app, api::client::Client connection) {
  app.global<HighlightCache>().connection = std::move(connection);
}

std::optional<api::client::Client> begin_highlight_request(ui::App& app, const HighlightKey& key) {
  auto& cache = app.global<HighlightCache>();
  // Without a connection nothing is marked as asked, so the same code can still be requested once
  // one is set.
  if (!cache.connection || cache.entries.contains(key)) return std::nullopt;
  // Marked before the request starts, because the block asks again on each render until the answer
  // is there.
  cache.entries.emplace(key, nullptr);
  return cache.connection;
}

void store_highlighted_code(ui::App& app, const HighlightKey& key, records::HighlightedCode code) {
  app.global<HighlightCache>().entries[key] = std::make_shared<const records::HighlightedCode>(std::move(code));
}

SharedCode cached_highlighted_code(ui::App& app, std::string_view code) {
  const auto& entries = app.global<HighlightCache>().entries;
  auto it = entries.find(HighlightKey{current_scheme(app), std::string(code)});
  // Null covers both a code not asked for and one without an answer; the block draws plain text
  // for either.
  return it == entries.end() ? nullptr : it->second;
}

void request_highlight(ui::App& app, std::string code, std::string file_name) {
  HighlightKey key{current_scheme(app), std::move(code)};
  auto connection = begin_highlight_request(app, key);
  if (!connection) return;
  app.spawn([key = std::move(key), file_name = std::move(file_name),
             connection = std::move(*connection)](ui::AsyncApp async) -> ui::Task<> {
       auto job = async.background([key, file_name, connection] {
         return api::client::highlight_code(connection, key.code, file_name, key.scheme == 1 ? "dark" : "light");
       });
       auto awaiter = std::move(job).operator co_await();
       auto answer = co_await awaiter;
       // The app may have gone while the request ran, so this check comes before `async.app()`. A
       // failed answer ends here too; its null entry stays and the text remains plain.
       if (!async.is_alive() || !answer) co_return;
       ui::App& a = async.app();
       store_highlighted_code(a, key, std::move(*answer));
       a.refresh_windows();
     })
      .detach();
}

// Dividing by the zoom compares heights at one scale: 54 pixels at zoom 1.5 count as 36. A zoom of
// zero or less gives false before the division.
bool measured_tall(float height, float zoom) { return zoom > 0 && height / zoom > kTallAbove; }

// Returns the flag as it was before this measurement, or none for the first one, so the caller can
// tell a change from a repeat.
std::optional<bool> record_block_tall(ui::App& app, const std::string& block_key, bool tall) {
  auto& flags = app.global<TallFlags>().flags;
  auto [it, inserted] = flags.try_emplace(block_key, tall);
  if (inserted) return std::nullopt;
  return std::exchange(it->second, tall);
}

bool is_block_tall(ui::App& app, const std::string& block_key) {
  const auto& flags = app.global<TallFlags>().flags;
  auto it = flags.find(block_key);
  return it != flags.end() && it->second;
}

void make_code_runs(const std::vector<records::DiffToken>& tokens, std::size_t offset, records::RgbColor foreground,
                    std::vector<CodeRun>& out) {
  // Tokens lie end to end, so a running position gives their ranges: with offset 5, "ls" and " -l"
  // become 5–7 and 7–10.
  std::size_t at = offset;
  for (const auto& token : tokens) {
    const auto rgb = token.resolved_color(foreground);
    out.push_back({at, at + token.text.size(),
                   file_view::hsla_of_rgb((std::uint32_t{rgb.r} << 16) | (std::uint32_t{rgb.g} << 8) | rgb.b)});
    at += token.text.size();
  }
}

std::pair<std::string, std::vector<CodeRun>> shown_highlighted_text(const records::HighlightedCode& code) {
  std::pair<std::string, std::vector<CodeRun>> out;
  const auto foreground = records::file_foreground(code.foreground);
  for (std::size_t i = 0; i < code.lines.size() && i < kShownLines; ++i) {
    if (i > 0) out.first += '\n';
    const std::size_t base = out.first.size();
    std::string line;
    for (const auto& token : code.lines[i]) line += token.text;
    const std::size_t cut = shown_cut(line);
    out.first.append(line, 0, cut);
    std::vector<CodeRun> runs;
    make_code_runs(code.lines[i], base, foreground, runs);
    for (auto& run : runs) {
      // Runs ascend, so the first one past the cut ends the loop. With base 10 and a cut of 400, a
      // run 405–415 becomes 405–410 and one starting at 410 is dropped.
      if (run.start >= base + cut) break;
      run.end = std::min(run.end, base + cut);
      out.second.push_back(run);
    }
  }
  return out;
}

std::pair<std::string, std::vector<CodeRun>> highlighted_text(const records::HighlightedCode& code) {
  std::pair<std::string, std::vector<CodeRun>> out;
  const auto foreground = records::file_foreground(code.foreground);
  for (std::size_t i = 0; i < code.lines.size(); ++i) {
    if (i > 0) out.first += '\n';
    // The runs are made before the line is appended, while the text's size is still the offset of
    // the line's first byte.
    make_code_runs(code.lines[i], out.first.size(), foreground, out.second);
    for (const auto& token : code.lines[i]) out.first += token.text;
  }
  return out;
}

BlockContent block_content(std::string_view last_action, const std::optional<std::string>& command) {
  const auto parsed = state::last_action::parse_last_action(last_action);
  BlockContent out;
  out.tool = parsed.tool;
  out.shell = parsed.tool && state::last_action::classify_tool(*parsed.tool) == state::last_action::ToolKind::Shell;
  // The separate command replaces the parsed detail for shell tools alone, and an empty command
  // counts as missing.
  out.code = out.shell && command && !command->empty() ? *command : parsed.detail;
  out.file_name = out.shell ? "command.sh" : "";
  return out;
}

std::string block_key(std::string_view last_action, const std::optional<std::string>& command) {
  // Hashes rather than the texts: a last action can be a script of thousands of lines, and the key
  // is made, kept and handed to the block's measuring step on every frame.
  const std::hash<std::string_view> hash;
  std::string key = std::to_string(last_action.size()) + ":" + std::to_string(hash(last_action));
  // An absent command adds nothing while an empty one adds "/0:" and its hash, so the two give
  // different keys.
  if (command) key += "/" + std::to_string(command->size()) + ":" + std::to_string(hash(*command));
  return key;
}

ui::AnyElement render_last_action_block(const std::string& last_action, const std::optional<std::string>& command,
                                        ui::Window& window, ui::App& app) {
  (void)window;
  const blocks::Look look(app);
  const auto& c = look.c();
  const auto content = block_content(last_action, command);
  const std::string key = block_key(last_action, command);
  const bool tall = is_block_tall(app, key);
  const ui::Hsla code_bg = blocks::hsla(c.control());

  // The shown lines, coloured by the host once it has answered for a shell command.
  ui::AnyElement text;
  SharedCode highlighted = content.shell ? cached_highlighted_code(app, content.code) : nullptr;
  if (content.shell && !highlighted) request_highlight(app, content.code, content.file_name);
  if (highlighted) {
    auto [shown, runs] = shown_highlighted_text(*highlighted);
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
    // Text runs are lengths laid end to end, so what no run covers, such as a newline, must be
    // filled in. Runs 0–5 and 6–9 give the lengths 5, 1 and 3, the 1 in the muted colour.
    std::size_t at = 0;
    for (const auto& run : runs) {
      if (run.start >= shown.size()) break;
      const std::size_t end = std::min(run.end, shown.size());
      if (run.start > at) run_of(run.start - at, blocks::hsla(c.fg_muted()));
      if (end > run.start) run_of(end - run.start, run.color);
      at = end;
    }
    if (at < shown.size()) run_of(shown.size() - at, blocks::hsla(c.fg_muted()));
    text = ui::styled_text(std::move(shown), std::move(text_runs)).whitespace_normal();
  } else {
    text = ui::text(shown_part(content.code)).whitespace_normal();
  }

  // The lines at their natural height; the canvas behind them measures it when they are painted.
  auto lines = ui::div()
                   .id("last-action-lines")
                   .relative()
                   .flex_shrink(0)
                   .child(ui::canvas([key](ui::Bounds bounds, ui::Window& w, ui::App& a) {
                            const bool now_tall = measured_tall(bounds.size.height, theme::ui_zoom_factor(a));
                            const auto before = record_block_tall(a, key, now_tall);
                            // Refreshes on the first measurement and on a change; without the
                            // condition each paint would ask for another frame.
                            if (!before || *before != now_tall) w.refresh();
                          })
                              .absolute()
                              .inset(ui::px(0)))
                   .child(std::move(text));
  auto area = ui::div().id("last-action-area").relative().flex_col().overflow_hidden().child(std::move(lines));
  // The lines do not shrink, so under this clamp the canvas still measures their natural height
  // and the flag stays true.
  if (tall) {
    area = std::move(area).max_h(look.px(kCodeArea)).child(ui::div()
                                                              .id("last-action-fade")
                                                              .absolute()
                                                              .left(ui::px(0))
                                                              .right(ui::px(0))
                                                              .bottom(ui::px(0))
                                                              .h(look.px(kFade))
                                                              .bg(ui::LinearGradient{180, code_bg.alpha(0), 0, code_bg, 1}));
  }

  auto block = ui::div().id("last-action-block").flex_col().gap(look.px(6));
  if (content.tool) {
    block = std::move(block).child(
        ui::div()
            .flex_row()
            .items_center()
            .gap(look.px(6))
            .text_size(look.px(12))
            .text_color(blocks::hsla(c.fg_muted()))
            .child(blocks::make_icon(content.shell ? "terminal" : "document", 12 * look.z, blocks::hsla(c.fg_subtle())))
            .child(ui::text(*content.tool)));
  }
  return std::move(block).child(ui::div()
                                    .id("last-action-code")
                                    .p(look.px(8))
                                    .rounded(look.px(6))
                                    .bg(code_bg)
                                    .font_family(kMonoFont)
                                    .text_size(look.px(12))
                                    .line_height(look.px(kLineHeight))
                                    .text_color(blocks::hsla(c.fg_muted()))
                                    .child(std::move(area)));
}

std::optional<ui::AnyElement> render_view_more(const std::string& last_action, const std::optional<std::string>& command,
                                               ui::App& app) {
  // The arguments must be those given to the block, since the same key leads to its flag. Until
  // the block has been painted there is no link.
  if (!is_block_tall(app, block_key(last_action, command))) return std::nullopt;
  const blocks::Look look(app);
  const auto& c = look.c();
  return ui::AnyElement(ui::div()
                            .id("last-action-more")
                            .cursor_pointer()
                            .text_size(look.px(12))
                            .font_weight(400)
                            .text_color(blocks::hsla(c.fg_faint()))
                            .hover(ui::HoverStyle().text_color(blocks::hsla(c.fg())))
                            .child(ui::text("View more"))
                            .on_click([last_action, command](const ui::ClickEvent&, ui::Window& w, ui::App&) {
                              dialogs::open_last_action_dialog(w, last_action, command);
                            }));
}

}  // namespace views::last_action
