// The changes view: the changed-files tree beside one virtual list of every shown file's diff,
// with the rules that keep the list's rows, its scroll position, the diff loads and the current
// file in step from frame to frame.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "ui/kit/button.hpp"
#include "ui/kit/controls.hpp"
#include "views/blocks/load_failed.hpp"
#include "views/common/view_options.hpp"
#include "views/blocks/boxes.hpp"
#include "views/blocks/code_view.hpp"
#include "views/blocks/controls.hpp"
#include "views/blocks/tree_row.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"
#include "views/pages/pull_request/loading_rows.hpp"
#include "views/blocks/rows.hpp"
#include "views/blocks/runs.hpp"
#include "views/blocks/segments.hpp"
#include "views/blocks/file_view/highlight_runs.hpp"
#include "views/blocks/tips.hpp"
#include "views/menu/entries.hpp"
#include "views/model/pull_request/pull_request.hpp"
#include "views/pages/pull_request/pull_request_keys.hpp"
#include "views/pages/pull_request/pull_request_page.hpp"
#include "views/tasks/task_frame.hpp"

namespace views::pages::pull_request {

using ui::hsla;
using ui::Look;
using Cx = ui::Context<PullRequestPage>;
namespace sp = state::pull_request;

namespace {

constexpr const char* kMono = "JetBrainsMono Nerd Font";
constexpr float kFileHeaderHeight = 41;

// What the row builders of one frame read: copies and shared pieces, never the page itself.
struct ChangesRowContext {
  // The list that the `file` number of a row points into. The maps and the set below use that same
  // number as their key, not the file's place in the display order.
  std::shared_ptr<const FileList> files;
  std::optional<std::string> current_thread_id;
  // May be null or shorter than an index asked for; render_changes_row checks both before it reads
  // a row.
  std::shared_ptr<const std::vector<sp::ChangesRow>> rows;
  // Holds the files whose row key is Loaded and whose diff is in the page's cache. A missing entry
  // is allowed: the row then draws as an empty strip one code row high.
  std::unordered_map<std::uint64_t, Rendering> renderings;
  // Each file's threads in the order that thread rows count them. Files without threads have no
  // entry, so a failed lookup means a count of zero.
  std::unordered_map<std::uint64_t, std::vector<records::PullRequestThread>> threads;
  std::unordered_map<std::uint64_t, std::string> messages;
  std::set<std::uint64_t> collapsed;
  // How far the code is moved sideways, in units before the zoom. It is 0 while lines wrap, even
  // if the page still remembers an earlier offset.
  float scroll_x = 0;
  float font_size = 0;
  float row_height = 0;
  float char_width = 0;
  bool commit_selected = false;
  bool unified = false;
  bool wrap_lines = false;
};

// What the rows of the changed-files tree read. render_changes fills one per draw and the list's
// closure shares ownership of it, so the rows, files and threads stay alive for as long as the
// closure does.
struct FileTreeContext {
  // An index in the full file list, compared with the `file` of a tree row; it is not a position
  // among the tree's rows. Without a value no row is marked as current.
  std::optional<std::size_t> current_index;
  std::shared_ptr<const std::vector<sp::TreeRow>> tree_rows;
  std::shared_ptr<const FileList> files;
  std::shared_ptr<const std::vector<records::PullRequestThread>> threads;
};

// Multiplies the alpha the colour already has instead of replacing it, so a colour at 0.8 with a
// factor of 0.5 ends at 0.4.
ui::Hsla with_alpha(ui::Hsla c, float factor) {
  c.a *= factor;
  return c;
}

std::pair<std::string_view, ui::Hsla> status_mark(const theme::ThemeColors& c, records::FileChangeStatus status) {
  switch (status) {
    case records::FileChangeStatus::Added: return {"A", hsla(c.done())};
    case records::FileChangeStatus::Deleted: return {"D", hsla(c.danger())};
    case records::FileChangeStatus::Modified: return {"M", hsla(c.warning())};
    case records::FileChangeStatus::Renamed: return {"R", hsla(c.pull_merged())};
    case records::FileChangeStatus::Copied: return {"C", hsla(c.pull_merged())};
  }
  // Reached by a status value outside the cases above; it is shown as a modification, so the
  // caller still gets a letter and a colour.
  return {"M", hsla(c.warning())};
}

ui::Div placeholder_block(const Look& look, float width, float height) {
  return ui::div().flex_none().w(look.px(width)).h(look.px(height)).rounded(look.px(4)).bg(hsla(look.c().control()));
}

// Centres a bar in a box as high as a line of text would be, so the bar takes that line's place in
// a toolbar. For a font of 12 the box is 14.4 high and the bar is round(9) = 9.
ui::AnyElement inline_bar(const Look& look, float font, float width) {
  return ui::AnyElement(ui::div().flex_none().flex_row().items_center().h(look.px(font * 1.2f)).child(
      ui::AnyElement(placeholder_block(look, width, std::round(font * 0.75f)))));
}

// A key's letter in the shared key badge.
ui::AnyElement key_badge(ui::App& app, std::string_view key) {
  return ui::AnyElement(views::ui::render_badge(app, std::string(key), false));
}

}  // namespace

ui::AnyElement render_key_hints(ui::App& app, bool hide_viewed) {
  const Look look(app);
  const auto& c = look.c();
  // Each hint keeps its keys and words together, and the bar keeps to one line: a panel too narrow
  // for all of them (a narrow window's) leaves the last hints out whole, onto a line the bar clips
  // away, rather than breaking a word off its keys or growing a second line under the tree.
  const auto hint = [&](std::vector<std::string_view> keys, std::string words, std::optional<std::string> lead = {}) {
    auto row = ui::div().flex_none().flex_row().items_center().gap(ui::rems(0.25f)).whitespace_nowrap();
    // The lead is a separator drawn before the keys. It belongs to the hint's own row, so when the
    // hint wraps out of sight its separator goes with it.
    if (lead) row = std::move(row).child(ui::text(std::move(*lead)));
    for (const auto key : keys) row = std::move(row).child(key_badge(app, key));
    return std::move(row).child(ui::text(std::move(words)));
  };
  // One line as high as a key badge; what does not fit wraps onto a line the bar never shows.
  auto line = ui::div()
                  .flex_1()
                  .min_w(ui::px(0))
                  .h(look.px(18))
                  .overflow_hidden()
                  .flex_row()
                  .flex_wrap()
                  .items_center()
                  .gap(ui::rems(0.25f))
                  .child(hint({"j", "k"}, "files \u00b7"))
                  .child(hint({"n", "p"}, "threads"));
  // Both callers pass whether a commit is selected. The file headers have no "Viewed" toggle in
  // that state, so the key for it is not offered either.
  if (!hide_viewed) line = std::move(line).child(hint({"v"}, "viewed", "\u00b7"));
  auto bar = ui::div()
                 .id("pr-key-hints")
                 .flex_none()
                 .flex_row()
                 .items_center()
                 .border_t(1)
                 .border_color(hsla(c.panel_line()))
                 .px(ui::rems(0.75f))
                 .py(ui::rems(0.5f))
                 .text_size(look.px(11))
                 .text_color(hsla(c.fg_faint()))
                 .child(std::move(line));
  return ui::AnyElement(std::move(bar));
}

// The pieces of the diff rows and of the changed-files tree, shared with the page's row builders.

// ---- diff line pieces ----

struct LineTint {
  // Both colours are empty for a context line, which then shows the pane's own background.
  std::optional<ui::Hsla> row;
  std::optional<ui::Hsla> gutter;
};

// The gutter's tint is stronger than the row's, and the number cell is painted on top of the
// tinted row, so the numbers stand out from the code beside them. The two alphas scale whatever
// alpha the theme's colour has.
LineTint line_tint(const theme::ThemeColors& c, records::DiffLineKind kind) {
  if (kind == records::DiffLineKind::Context) return {};
  const auto base = hsla(kind == records::DiffLineKind::Addition ? c.done() : c.danger());
  return {with_alpha(base, 0.10f), with_alpha(base, 0.16f)};
}

// The length kind says which of the row's heights `length` sets: 0 its height, 1 its minimum
// height (wrapped lines grow it), 2 its maximum height.
ui::Div render_line_row_base(const Look& look, std::uint8_t length_kind, float length) {
  auto row = ui::div().w_full().flex_row();
  switch (length_kind) {
    case 1: return std::move(row).min_h(look.px(length));
    case 2: return std::move(row).max_h(look.px(length));
    // Takes 0 and also values other than 1 and 2, so an unknown kind gives a fixed height.
    default: return std::move(row).h(look.px(length));
  }
}

// Room for at least two digits, so that files of few lines line up with the others.
float line_number_cell_width(std::uint64_t gutter_digits, float char_width) {
  // With a character width of 7.3, a file of one or two digits gets 2 × 7.3 + 16 = 30.6 and a file
  // of three digits gets 37.9. render_changes uses the same function to work out how far lines
  // reach, so a change here moves the sideways scroll range too.
  return char_width * static_cast<float>(std::max<std::uint64_t>(gutter_digits, 2)) + 16;
}

ui::AnyElement render_line_number_cell(const Look& look, std::optional<std::uint32_t> number, std::uint64_t gutter_digits,
                                std::optional<ui::Hsla> tint, float char_width, bool wrap) {
  // A line without a number on this side still gets a cell of full width with empty text. Added
  // and deleted lines therefore start their code at the same place as context lines.
  auto cell = ui::div()
                  .flex_none()
                  .w(look.px(line_number_cell_width(gutter_digits, char_width)))
                  .flex_row()
                  .justify_end()
                  .pr(ui::rems(0.5f))
                  .whitespace_nowrap()
                  .text_color(hsla(look.c().fg_faint()))
                  .child(ui::text(number ? std::to_string(*number) : std::string()));
  // A wrapped line can be several text lines high, and its number belongs beside the first of
  // them, so it sits at the top. With a fixed row height it is centred instead.
  cell = wrap ? std::move(cell).items_start() : std::move(cell).h_full().items_center();
  if (tint) cell = std::move(cell).bg(*tint);
  return ui::AnyElement(std::move(cell));
}

// A context line gets the same two-wide box without a colour, which keeps its code in line with
// the coloured rows above and below.
ui::AnyElement render_change_bar(const Look& look, records::DiffLineKind kind) {
  auto bar = ui::div().flex_none().w(look.px(2)).self_stretch();
  if (kind == records::DiffLineKind::Addition) bar = std::move(bar).bg(hsla(look.c().done()));
  if (kind == records::DiffLineKind::Deletion) bar = std::move(bar).bg(hsla(look.c().danger()));
  return ui::AnyElement(std::move(bar));
}

// Turns the line's colour spans into text runs that follow one another with no hole, as each run
// holds a length and no start. For ten bytes of text with styles at 2 to 5 and 5 to 8, the runs
// are 2 (gap), 3, 3 and 2 (tail), which add up to 10. The styles have to come in ascending order
// without overlap, or the lengths would add up to more than the text.
std::vector<ui::TextRun> highlight_runs(const std::vector<views::code_view::ColorRun>& spans, std::size_t length) {
  std::vector<file_view::HighlightStyle> styles;
  file_view::make_highlight_runs(spans, styles);
  std::vector<ui::TextRun> runs;
  // The byte up to which the runs made so far cover the text.
  std::size_t at = 0;
  for (const auto& s : styles) {
    if (s.start > at) {
      // Bytes that no style covers get a grey run of their own. Without it the runs after them
      // would slide to the left and colour the wrong characters.
      ui::TextRun gap;
      gap.len = s.start - at;
      gap.color = theme::to_ui(theme::rgb_to_hsla(0x888888));
      runs.push_back(gap);
    }
    ui::TextRun run;
    run.len = s.end - s.start;
    run.font.family = kMono;
    run.color = s.color;
    runs.push_back(run);
    at = s.end;
  }
  // Text after the last style takes that style's look. A line with no styles gets no runs at all,
  // which leaves it in the default colour that render_code_cell sets on the whole text.
  if (at < length && !runs.empty()) {
    ui::TextRun tail = runs.back();
    tail.len = length - at;
    runs.push_back(tail);
  }
  return runs;
}

ui::AnyElement render_code_cell(ui::App& app, const Look& look, const sp::RenderedLine& line, std::uint32_t default_color,
                                const ChangesRowContext& cx) {
  const auto& c = look.c();
  const bool wrap = cx.wrap_lines;
  const float scroll_x = cx.scroll_x;
  // The length passed along is the text's size in bytes, the same unit as the runs. The text
  // itself is copied out of the rendering, which other draws go on sharing.
  auto code = PullRequestPage::render_code_line(*line.text, highlight_runs(line.spans, line.text->size()), cx.font_size,
                                                cx.row_height, wrap ? 1 : 0, app)
                  .text_color(theme::to_ui(theme::rgb_to_hsla(default_color)));
  // A last line without its newline says so in faint words: under the code when lines wrap, so
  // the code's own last word is never taken for part of the note; right after it when they do not.
  auto marker = [&](float margin) {
    return ui::AnyElement(ui::div().flex_none().ml(ui::rems(margin)).text_color(hsla(c.fg_faint())).child("⏎̸ no newline"));
  };
  // The wrapping layout takes part in the normal flow, so the code's wrapped height makes the row
  // grow. The zero minimum width lets the cell become narrower than its longest word would
  // otherwise allow.
  if (wrap) {
    auto cell = ui::div().flex_1().flex_basis(ui::px(0)).min_w(ui::px(0)).pl(look.px(10)).pr(ui::rems(0.5f)).child(
        ui::AnyElement(std::move(code)));
    if (line.no_newline) cell = std::move(cell).flex_col().child(marker(0));
    return ui::AnyElement(std::move(cell));
  }
  // Without wrapping, the code is taken out of the flow and moved left by the scroll offset inside
  // a clipping box. With an offset of 50 it starts at 10 − 50 = −40. The number cells and the
  // change bar are siblings of that box, so they stay where they are while the code slides.
  auto inner = ui::div()
                   .absolute()
                   .top(ui::px(0))
                   .left(look.px(10 - scroll_x))
                   .h_full()
                   .flex_row()
                   .items_center()
                   .whitespace_nowrap()
                   .child(ui::AnyElement(std::move(code)));
  if (line.no_newline) inner = std::move(inner).child(marker(0.5f));
  return ui::AnyElement(ui::div().relative().flex_1().flex_basis(ui::px(0)).min_w(ui::px(0)).h_full().overflow_hidden().child(
      ui::AnyElement(std::move(inner))));
}

ui::Text PullRequestPage::render_code_line(std::string text, std::vector<ui::TextRun> runs, float text_size,
                                           float line_height, std::uint8_t style, ui::App& app) {
  const Look look(app);
  auto code = ui::styled_text(std::move(text), std::move(runs))
                  .font_family(kMono)
                  .text_size(look.px(text_size))
                  .line_height(look.px(line_height));
  // Only style 1 wraps; other values keep the text on one line.
  return style == 1 ? std::move(code).whitespace_normal() : std::move(code).whitespace_nowrap();
}

// A placeholder row's number cell: one short bar, its width stepped by the seed.
ui::AnyElement render_placeholder_gutter(ui::App& app, bool blank, std::uint64_t seed) {
  // The fixed 30.6 equals what line_number_cell_width gives for two digits at a character width of
  // 7.3, so the code column hardly moves when real lines replace these. The step k runs from 0 to
  // 96, which makes the bar 8 to 16 wide.
  const Look look(app);
  const auto k = static_cast<float>(sp::placeholder_step(seed));
  auto cell = ui::div().flex_none().w(look.px(30.6f)).h_full().flex_row().items_center().justify_end().pr(ui::rems(0.5f));
  if (!blank) cell = std::move(cell).child(ui::AnyElement(views::ui::make_placeholder_bar(app, look.zoomed(8 + k / 12), 8)));
  return ui::AnyElement(std::move(cell));
}

// A placeholder row's code cell: one bar across 18 % to 72 % of the cell, stepped by the seed.
ui::AnyElement render_placeholder_code(ui::App& app, bool blank, std::uint64_t seed) {
  const Look look(app);
  const auto k = static_cast<float>(sp::placeholder_step(seed));
  auto cell = ui::div().flex_1().flex_basis(ui::px(0)).min_w(ui::px(0)).h_full().flex_row().items_center().pl(look.px(12));
  // A blank row keeps its empty cell, so the row's columns and height do not change. For a step of
  // 48 the bar takes 0.18 + 48 × 0.54 / 96 = 0.45 of the cell.
  if (!blank)
    cell = std::move(cell).child(ui::AnyElement(views::ui::make_rounded_frame(app, ui::relative(0.18f + k * 0.54f / 96), 8)));
  return ui::AnyElement(std::move(cell));
}

ui::AnyElement render_placeholder_line(ui::App& app, std::uint64_t index, bool unified, float row_height) {
  const Look look(app);
  // Rows 4, 11, 18 and so on are left empty, like the blank lines in real code. The choice depends
  // on the row's index, not on the shifted seeds below, so both number cells or both halves of a
  // row are blank together.
  const bool blank = index % 7 == 4;
  auto row = ui::div().w_full().h(look.px(row_height)).flex_row();
  if (unified)
    return ui::AnyElement(std::move(row)
                              .child(render_placeholder_gutter(app, blank, index))
                              .child(render_placeholder_gutter(app, blank, index + 1))
                              .child(render_placeholder_code(app, blank, index)));
  // One half of a split row. The right half is called with the index plus 3, so its bars usually
  // differ in length from those on the left.
  auto half = [&](std::uint64_t seed) {
    return ui::AnyElement(ui::div().flex_1().flex_basis(ui::px(0)).min_w(ui::px(0)).h_full().flex_row()
                              .child(render_placeholder_gutter(app, blank, seed))
                              .child(render_placeholder_code(app, blank, seed)));
  };
  return ui::AnyElement(std::move(row)
                            .child(half(index))
                            .child(ui::AnyElement(ui::div().flex_none().w(look.px(1)).h_full().bg(hsla(look.c().panel_line()))))
                            .child(half(index + 3)));
}

// ---- file header ----

ui::AnyElement render_file_header(ui::App& app, const ChangesRowContext& cx, std::uint64_t index,
                                  ui::WeakView<PullRequestPage> page, const std::string& prefix) {
  // Draws both the header row in the list and the sticky copy above it. The two can be on screen
  // in the same frame for the same file, so `prefix` keeps their element ids apart. `index` is the
  // file's index in the full list.
  const Look look(app);
  const auto& c = look.c();
  const auto& file = (*cx.files)[index];
  const bool collapsed = cx.collapsed.contains(index);
  // Only a folded text file of at least 1501 changed lines carries the hint: 1500 does not, 1501
  // does. Once it is unfolded the hint would be untrue, and a binary file has its own word below.
  const bool large = collapsed && !file.binary && sp::saturating_changes(file) >= 1501;
  std::size_t thread_count = 0;
  // Counts the file's threads whether or not they are placed on a line.
  if (const auto it = cx.threads.find(index); it != cx.threads.end()) thread_count = it->second.size();
  const auto [letter, letter_color] = status_mark(c, file.status);
  // Cut at its end, with "…": a path cut at its front would read as another path (dropped
  // folders and no mark that any were dropped read as an absolute one).
  std::string shown = file.old_path ? *file.old_path + " → " + file.path : file.path;
  // However narrow the diff, the path keeps its first few characters (or all of it when shorter):
  // the row's fixed pieces are wider than a narrow pane, and a path cut to nothing leaves a header
  // that does not say which file it is. The "Viewed" toggle gives up its room first.
  constexpr std::size_t kPathKeptChars = 8;
  ui::Font mono;
  mono.family = kMono;
  // Both widths are measured at size 12 before the zoom, and look.px scales the result afterwards.
  // Measuring at the zoomed size would apply the zoom twice.
  const float path_width = app.text_system().line_width(shown, mono, 12);
  const float kept_width =
      app.text_system().line_width(std::string(kPathKeptChars, '0') + "\u2026", mono, 12);
  // The smaller of the two widths is the minimum. A path that measures 40 where eight characters
  // and the ellipsis measure 65 keeps 40, so a short name does not claim room it cannot fill.
  auto path = ui::div()
                  .min_w(look.px(std::min(path_width, kept_width)))
                  .truncate()
                  .font_family(kMono)
                  .text_color(hsla(file.viewed ? c.fg_subtle() : c.fg_muted()))
                  .child(ui::text(std::move(shown)));
  if (file.status == records::FileChangeStatus::Deleted) path = std::move(path).line_through();
  // The click handler holds the file's path and not its index, so it still names the same file if
  // the list was sorted or filtered anew after this header was drawn. The page is held weakly, so
  // a header does not keep it alive.
  auto row = ui::div()
                 .id(prefix + "-" + file.path)
                 .w_full()
                 .h(look.px(kFileHeaderHeight))
                 .flex_row()
                 .items_center()
                 .gap(ui::rems(0.5f))
                 .px(look.px(8))
                 .bg(hsla(c.panel()))
                 .border_b(1)
                 .border_color(hsla(c.panel_line()))
                 .font_family("Inter")
                 .text_size(look.px(12))
                 .cursor_pointer()
                 .hover(ui::HoverStyle().bg(hsla(c.hover())))
                 .on_click([page, p = file.path](const ui::ClickEvent&, ui::Window&, ui::App& a) {
                   (void)page.update(a, [&](PullRequestPage& pg, Cx& pcx) { pg.toggle_file_collapsed(p, pcx); });
                 })
                 .child(ui::AnyElement(ui::make_caret_icon(app, !collapsed)))
                 .child(ui::AnyElement(ui::div().flex_none().w(look.px(12)).flex_row().items_center().justify_center().font_family(kMono)
                                           .text_size(look.px(10)).text_color(letter_color).child(ui::text(std::string(letter)))))
                 .child(ui::AnyElement(std::move(path)))
                 .child(ui::AnyElement(ui::div().flex_none().flex_row().gap(ui::rems(0.25f))
                                           .child(ui::AnyElement(ui::div().text_color(hsla(c.done())).child(
                                               ui::text("+" + std::to_string(file.additions)))))
                                           .child(ui::AnyElement(ui::div().text_color(hsla(c.danger())).child(
                                               ui::text("\u2212" + std::to_string(file.deletions)))))));
  if (thread_count > 0)
    row = std::move(row).child(ui::AnyElement(
        ui::div().flex_none().flex_row().items_center().gap(look.px(2)).text_size(look.px(11)).text_color(hsla(c.fg_faint()))
            .child(ui::AnyElement(ui::make_icon("comment", look.zoomed(12), hsla(c.fg_faint()))))
            .child(ui::text(std::to_string(thread_count)))));
  if (large)
    row = std::move(row).child(ui::AnyElement(ui::div().flex_none().text_color(hsla(c.accent_bright())).child(
        ui::text("Large diff — click to load"))));
  if (collapsed && file.binary)
    row = std::move(row).child(ui::AnyElement(ui::div().flex_none().text_color(hsla(c.fg_faint())).child(ui::text("Binary"))));
  // An empty box that takes the spare width and so pushes the "Viewed" toggle to the right end.
  row = std::move(row).child(ui::AnyElement(ui::div().flex_1().flex_basis(ui::px(0))));
  if (!cx.commit_selected) {
    // The state as drawn, copied into the click handler. The page is told what the reader saw when
    // clicking, which may no longer be the file's state by the time the click is handled.
    const bool viewed = file.viewed;
    row = std::move(row).child(ui::AnyElement(
        ui::div()
            .id(prefix + "-viewed-" + file.path)
            .h(look.px(24))
            // Shrinks before anything else in a narrow pane (its label cut, the check kept).
            .flex_grow(0)
            .flex_shrink(1000)
            .min_w(look.px(32))
            .overflow_hidden()
            .flex_row()
            .items_center()
            .px(look.px(10))
            .gap(look.px(6))
            .rounded_full()
            .font_weight(500)
            .bg(hsla(viewed ? c.control_active() : c.control()))
            .text_color(hsla(viewed ? c.fg() : c.fg_subtle()))
            .hover(ui::HoverStyle().bg(hsla(c.control_active())).text_color(hsla(c.fg())))
            .on_click([page, p = file.path, viewed](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
              // The header's own click must not fold or unfold the file as well.
              w.stop_propagation();
              (void)page.update(a, [&](PullRequestPage& pg, Cx& pcx) { pg.toggle_file_viewed_from_header(p, viewed, pcx); });
            })
            .child(ui::AnyElement(ui::div().flex_none().child(
                ui::AnyElement(ui::make_icon("check", look.zoomed(12), hsla(viewed ? c.done() : c.fg_faint()))))))
            .child(ui::AnyElement(ui::div().min_w(ui::px(0)).truncate().child(ui::text("Viewed"))))));
  }
  return ui::AnyElement(std::move(row));
}

// ---- list rows ----

ui::AnyElement render_line_side(ui::App& app, const Look& look, const sp::FileRendering& r, std::optional<std::uint64_t> index, bool old_side,
                                const ChangesRowContext& cx) {
  // One half of a split row. The caller gives the index of the line for that side, and `old_side`
  // picks which of the line's two numbers is shown; a context line appears in both halves with its
  // own number in each.
  const auto& c = look.c();
  // No index means that the other side's line has no partner here, as when a run has three
  // additions and two deletions. The half is filled with a faint background. An index past the
  // lines is drawn the same way, so it is not used to read the vector.
  if (!index || *index >= r.lines.size()) {
    auto filler = ui::div().flex_1().flex_basis(ui::px(0)).min_w(ui::px(0)).bg(with_alpha(hsla(c.hover()), 0.5f));
    return ui::AnyElement(cx.wrap_lines ? std::move(filler) : std::move(filler).h_full());
  }
  const auto& line = r.lines[*index];
  const auto tint = line_tint(c, line.kind);
  auto cell = ui::div().flex_1().flex_basis(ui::px(0)).min_w(ui::px(0)).flex_row();
  if (!cx.wrap_lines) cell = std::move(cell).h_full();
  if (tint.row) cell = std::move(cell).bg(*tint.row);
  return ui::AnyElement(std::move(cell)
                            .child(render_line_number_cell(look, old_side ? line.old_line : line.new_line, r.gutter_digits,
                                                    tint.gutter, cx.char_width, cx.wrap_lines))
                            .child(render_change_bar(look, line.kind))
                            .child(render_code_cell(app, look, line, r.default_color, cx)));
}

ui::AnyElement render_changes_row(const ChangesRowContext& cx, std::size_t index, ui::WeakView<PullRequestPage> page,
                                  ui::App& app) {
  // A list may ask for an index that its rows do not have; it gets an empty element in place of a
  // read past the end.
  if (!cx.rows || index >= cx.rows->size()) return ui::AnyElement(ui::div());
  const Look look(app);
  const auto& c = look.c();
  const auto& row = (*cx.rows)[index];
  switch (row.kind) {
    case sp::RowKind::FileHeader: return render_file_header(app, cx, row.file, page, "pr-header");
    case sp::RowKind::Pending: return render_placeholder_line(app, row.index, cx.unified, cx.row_height);
    case sp::RowKind::Message: {
      const auto it = cx.messages.find(row.file);
      // The text comes from the map that render_changes fills from the row keys, because a row
      // itself holds no text. Without an entry the note is drawn empty.
      auto note = ui::div().w_full().p(ui::rems(1)).flex_col().items_start().gap(ui::rems(0.5f)).font_family("Inter")
                      .text_size(look.px(12)).text_color(hsla(c.fg_subtle()))
                      .child(ui::text(it == cx.messages.end() ? std::string() : it->second).whitespace_normal());
      return ui::AnyElement(std::move(note));
    }
    case sp::RowKind::Footer: return ui::AnyElement(ui::div().w_full().h(look.px(1)).bg(hsla(c.panel_line())));
    // These two kinds share the code below the switch, as a thread card can come from either of
    // them.
    case sp::RowKind::UnplacedThread:
    case sp::RowKind::Diff:
      break;
  }
  const bool unplaced = row.kind == sp::RowKind::UnplacedThread;
  if (unplaced || row.diff.kind == sp::DiffRowKind::PlacedThread) {
    const auto it = cx.threads.find(row.file);
    // The thread's number is kept in a different field for each kind: in the row itself for an
    // unplaced thread and in its diff part for a placed one. Both count within the file's own
    // threads, so the bound is checked against that list.
    const std::uint64_t t = unplaced ? row.index : row.diff.index;
    if (it == cx.threads.end() || t >= it->second.size()) return ui::AnyElement(ui::div());
    const auto& threads = it->second;
    // The heading goes above the first unplaced thread of the file. With threads placed, unplaced,
    // unplaced, the row of thread 1 gets it and the row of thread 2 does not, so the group is
    // titled once.
    bool heading = false;
    if (unplaced)
      for (std::size_t i = 0; i < threads.size(); ++i)
        if (!threads[i].placed) {
          heading = i == t;
          break;
        }
    const bool current = cx.current_thread_id && *cx.current_thread_id == threads[t].id;
    ui::AnyElement card = ui::AnyElement(ui::div());
    // The page draws the card, and it is reached through the weak view. If the page is gone, the
    // empty element from the line above takes the card's place.
    if (auto p = page.upgrade()) card = p->read(app).render_thread_card(threads[t], current, unplaced, app);
    auto box = ui::div().w_full().flex_col().px(ui::rems(1)).pb(look.px(6)).font_family("Inter");
    box = heading ? std::move(box).pt(ui::rems(0.75f)).child(ui::AnyElement(
                        ui::div().pb(ui::rems(0.5f)).text_size(look.px(12)).font_weight(500).text_color(hsla(c.fg_subtle()))
                            .child(ui::text("Outdated threads"))))
                  : std::move(box).pt(look.px(6));
    return ui::AnyElement(std::move(box).child(std::move(card)));
  }
  // The rows and the renderings are gathered in separate steps, so a row can refer to a diff that
  // has no rendering here. It then keeps the height of a code row, which spares the rows below a
  // jump.
  const auto rit = cx.renderings.find(row.file);
  if (rit == cx.renderings.end() || !rit->second) return ui::AnyElement(ui::div().h(look.px(cx.row_height)));
  const auto& r = *rit->second;
  if (row.diff.kind == sp::DiffRowKind::Hunk) {
    // A file header already has a line along its bottom, so the first hunk under it adds none; two
    // would show as a thicker rule. A hunk after code or a thread draws its own. Testing for 0
    // first keeps `index - 1` from wrapping.
    const bool top_rule = index != 0 && (*cx.rows)[index - 1].kind != sp::RowKind::FileHeader;
    auto hunk = ui::div()
                    .w_full()
                    .h(look.px(28))
                    .flex_row()
                    .items_center()
                    .px(ui::rems(0.75f))
                    .bg(hsla(c.control()))
                    .border_b(1)
                    .border_color(hsla(c.panel_line()))
                    .text_color(hsla(c.fg_faint()))
                    .whitespace_nowrap()
                    .overflow_hidden()
                    .child(ui::text(row.diff.index < r.hunk_labels.size() ? *r.hunk_labels[row.diff.index] : std::string()));
    if (top_rule) hunk = std::move(hunk).border_t(1);
    return ui::AnyElement(std::move(hunk));
  }
  // Minimum height when lines wrap, so a long line can make the row taller; otherwise a fixed
  // height.
  auto frame = render_line_row_base(look, cx.wrap_lines ? 1 : 0, cx.row_height);
  if (row.diff.kind == sp::DiffRowKind::Unified) {
    // An index past the rendering's lines gives an empty row of the usual height.
    if (row.diff.index >= r.lines.size()) return ui::AnyElement(std::move(frame));
    const auto& line = r.lines[row.diff.index];
    const auto tint = line_tint(c, line.kind);
    // In the unified layout the tint covers the whole row. In the split layout it is set per half
    // by render_line_side, since the two halves can hold lines of different kinds.
    if (tint.row) frame = std::move(frame).bg(*tint.row);
    return ui::AnyElement(
        std::move(frame)
            .child(render_line_number_cell(look, line.old_line, r.gutter_digits, tint.gutter, cx.char_width, cx.wrap_lines))
            .child(render_line_number_cell(look, line.new_line, r.gutter_digits, tint.gutter, cx.char_width, cx.wrap_lines))
            .child(render_change_bar(look, line.kind))
            .child(render_code_cell(app, look, line, r.default_color, cx)));
  }
  // The divider is one unit wide. The sideways scroll limit in render_changes takes the same 1 off
  // the pane before halving it, so the two have to change together.
  auto divider = ui::div().flex_none().w(look.px(1)).bg(hsla(c.panel_line()));
  if (!cx.wrap_lines) divider = std::move(divider).h_full();
  return ui::AnyElement(std::move(frame)
                            .child(render_line_side(app, look, r, row.diff.old_line, true, cx))
                            .child(ui::AnyElement(std::move(divider)))
                            .child(render_line_side(app, look, r, row.diff.new_line, false, cx)));
}

// ---- tree rows ----

ui::AnyElement render_tree_row(ui::App& app, const FileTreeContext& cx, std::size_t index, ui::WeakView<PullRequestPage> page) {
  const Look look(app);
  const auto& c = look.c();
  // The index is not checked here. It has to come from a list whose length was taken from the same
  // `tree_rows`, as render_changes does.
  const auto& tree_row = (*cx.tree_rows)[index];
  auto label = [&](const std::string& name, bool struck) {
    auto l = ui::make_filling_text(name);
    if (struck) l = std::move(l).line_through();
    return ui::AnyElement(std::move(l));
  };
  // A folder row answers a click by folding or unfolding its full path. The label has just the
  // folder's name, while the id uses the path, so two folders of the same name stay distinct.
  if (const auto* folder = std::get_if<sp::TreeRow::Folder>(&tree_row.row)) {
    return ui::AnyElement(
        ui::render_tree_row(app, "pr-folder-" + folder->path, label(folder->name, false), folder->depth,
                                  ui::FolderMark{folder->expanded})
            .on_click([page, p = folder->path](const ui::ClickEvent&, ui::Window&, ui::App& a) {
              (void)page.update(a, [&](PullRequestPage& pg, Cx& pcx) { pg.toggle_folder(p, pcx); });
            }));
  }
  const auto& file_row = std::get<sp::TreeRow::File>(tree_row.row);
  const auto& file = (*cx.files)[file_row.file];
  // The threads are scanned once for each tree row drawn. That stays affordable because the
  // uniform list asks for the visible range and not for the whole tree.
  std::size_t threads = 0;
  for (const auto& t : *cx.threads)
    if (t.path == file.path) ++threads;
  // Compares an optional with a plain index, so the result is false when there is no current file.
  const bool current = cx.current_index == file_row.file;
  auto row = ui::render_tree_row(app, "pr-file-" + file.path,
                                       label(file_row.name, file.status == records::FileChangeStatus::Deleted), file_row.depth,
                                       ui::FileMark{file.path})
                 .on_click([page, p = file.path](const ui::ClickEvent&, ui::Window&, ui::App& a) {
                   (void)page.update(a, [&](PullRequestPage& pg, Cx& pcx) { pg.reveal_file(p, pcx); });
                 });
  // Being current wins over being viewed: a viewed file that is also the current one keeps the
  // strong text colour and is not dimmed.
  if (current) row = std::move(row).bg(hsla(c.hover())).text_color(hsla(c.fg())).hover(ui::HoverStyle().text_color(hsla(c.fg())));
  else if (file.viewed) row = std::move(row).text_color(hsla(c.fg_faint()));
  if (threads > 0)
    row = std::move(row).child(ui::AnyElement(
        ui::div().flex_none().flex_row().items_center().gap(look.px(2)).text_size(look.px(11)).text_color(hsla(c.fg_faint()))
            .child(ui::AnyElement(ui::make_icon("comment", look.zoomed(12), hsla(c.fg_faint()))))
            .child(ui::text(std::to_string(threads)))));
  // The last place in the row shows one mark: a check once the file is viewed, else the letter of
  // its status.
  if (file.viewed) {
    row = std::move(row).child(ui::AnyElement(ui::make_icon("check", look.zoomed(12), hsla(c.done()))));
  } else {
    const auto [letter, color] = status_mark(c, file.status);
    row = std::move(row).child(ui::AnyElement(ui::div().flex_none().w(look.px(12)).flex_row().items_center().justify_center().font_family(kMono)
                                                  .text_size(look.px(10)).text_color(color).child(ui::text(std::string(letter)))));
  }
  // The row shows the file's name alone, so the tooltip gives the full path, which tells files of
  // the same name apart.
  return ui::AnyElement(ui::set_text_tooltip(std::move(row), "pr-file-" + file.path, file.path));
}


// The rows of the visible range of the changed-files tree, in order.
std::vector<ui::AnyElement> render_file_row_range(ui::App& app, const FileTreeContext& cx, ui::ItemRange range,
                                                  const ui::WeakView<PullRequestPage>& page) {
  std::vector<ui::AnyElement> out;
  // Checked before the subtraction below, which for an end before the start would ask for a wrong
  // amount of room.
  if (range.end <= range.start) return out;
  out.reserve(range.end - range.start);
  for (auto i = range.start; i < range.end; ++i) out.push_back(render_tree_row(app, cx, i, page));
  return out;
}



// ---- controls ----

ui::AnyElement make_filter_chip(const FileFilterOption& option, const PullRequestPage& page, Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  // Copied out of the option because the click handler outlives it: render_file_filter makes its
  // options as temporaries that end with its loop. A captured reference would dangle.
  const FileFilter value = option.kind;
  auto pill = ui::div()
                  .id("pr-filter-" + option.label)
                  .h(look.px(24))
                  .flex_row()
                  .items_center()
                  .flex_none()
                  .px(ui::rems(0.5f))
                  .rounded_full()
                  .font_weight(500)
                  .whitespace_nowrap()
                  .cursor_pointer()
                  .on_click(cx.listener([value](PullRequestPage& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
                    p.set_filter(value, pcx);
                  }))
                  .child(ui::text(option.label).min_w(ui::px(0)).truncate());
  // A label never splits inside its word: short of room (a large zoom) the last pill's label is
  // cut instead, the others keeping theirs whole.
  if (value == FileFilter::Commented) pill = std::move(pill).flex_shrink().min_w(ui::px(0)).overflow_hidden();
  // The active chip is filled and has no hover look. The others get brighter under the pointer,
  // which marks them as the ones that would change something.
  pill = value == page.file_filter()
             ? std::move(pill).bg(hsla(c.control_active())).text_color(hsla(c.fg()))
             : std::move(pill).text_color(hsla(c.fg_subtle())).hover(ui::HoverStyle().text_color(hsla(c.fg_muted())));
  return ui::AnyElement(std::move(pill));
}

ui::AnyElement PullRequestPage::render_file_filter(Cx& cx) {
  const Look look(cx.app());
  auto row = ui::div().id("pr-file-filter").flex_row().items_center().gap(ui::rems(0.25f)).text_size(look.px(12));
  // Sets the order of the chips. make_filter_chip lets the "Commented" chip shrink because it
  // stands last here, so a chip added after it would call for that rule to move.
  for (const FileFilterOption& option : {FileFilterOption{FileFilter::All, "All"},
                                         FileFilterOption{FileFilter::Unviewed, "Unviewed"},
                                         FileFilterOption{FileFilter::Commented, "Commented"}})
    row = std::move(row).child(make_filter_chip(option, *this, cx));
  return ui::AnyElement(std::move(row));
}

ui::AnyElement render_layout_toggle(ui::App& app, DiffLayout layout, ui::WeakView<PullRequestPage> page) {
  // The order of the two items is used twice below: to mark the active segment and to turn a
  // clicked index back into a layout. Both treat 0 as split, so swapping the labels alone would
  // reverse the control.
  std::vector<ui::SegmentItem> items(2);
  items[0].label = "Split";
  items[1].label = "Unified";
  return ui::AnyElement(ui::render_segmented_control(
      app, "pr-layout", std::move(items), layout == DiffLayout::Split ? 0 : 1, false,
      [weak = std::move(page)](std::size_t index, ui::Window&, ui::App& app) {
        (void)weak.update(app, [&](PullRequestPage& p, Cx& pcx) {
          p.choose_diff_layout(index == 0 ? DiffLayout::Split : DiffLayout::Unified, pcx);
          pcx.notify();
        });
      }));
}

ui::AnyElement PullRequestPage::render_view_options_button(Cx& cx) {
  const bool open = view_options_menu_.has_value();
  // The same anchor that open_view_options reads when it works out where the menu goes.
  auto anchor = view_options_anchor_;
  return ui::AnyElement(code_view::render_view_options_button(cx.app(), "pr-view-options", open, anchor)
                            .on_click(cx.listener([](PullRequestPage& p, const ui::ClickEvent&, ui::Window& w, Cx& pcx) {
                              p.open_view_options(w, pcx);
                            })));
}

// Works as a toggle. An open menu is closed and nothing more happens; otherwise the entries are
// built from the present state and the new menu is put into `view_options_menu_`, whose having a
// value is what tells the rest of the page that the menu is open.
void PullRequestPage::open_view_options(ui::Window& window, Cx& cx) {
  const Look look(cx.app());
  // The button's lower right corner, moved down by a gap of 4 that follows the zoom. For a button
  // at (100, 50) of size 24 by 24 and a zoom of 1, this is (124, 78).
  const ui::Point at{view_options_anchor_->origin.x + view_options_anchor_->size.width,
                     view_options_anchor_->origin.y + view_options_anchor_->size.height + look.zoomed(4)};
  if (view_options_menu_.has_value()) {
    dismiss_view_options_menu(*this);
    cx.notify();
    return;
  }
  // When a menu at this very point has just been dismissed, the click ends here. Otherwise the
  // click that shut the menu would open it again at once.
  if (menu::consume_recent_dismissal(cx.app(), at)) {
    cx.notify();
    return;
  }
  auto weak = cx.weak_view();
  std::vector<menu::MenuEntry> entries;
  entries.push_back(menu::make_toggle_entry("Wrap lines", [](const state::CodeViewPrefs& o) { return o.wrap; },
                                              [](state::CodeViewPrefs& o, bool on) { o.wrap = on; }, false));
  // The entry is worded the other way round from the stored setting, so both the reader and the
  // writer negate it. Changing just one of them would make the tick show the opposite of what a
  // click does.
  entries.push_back(menu::make_toggle_entry("Show whitespace changes",
                                              [](const state::CodeViewPrefs& o) { return !o.hide_whitespace_changes; },
                                              [](state::CodeViewPrefs& o, bool on) { o.hide_whitespace_changes = !on; }, false));
  entries.push_back(menu::MenuEntry::separator());
  // The flag is what the page's set_all_collapsed will receive: true folds the files, false
  // unfolds them.
  entries.push_back(menu::make_page_action_entry("Collapse all files", weak, true));
  entries.push_back(menu::make_page_action_entry("Expand all files", weak, false));
  // The last argument is true while a commit is selected. shown_files leaves `hide_viewed` out of
  // account in that state, so the setting would have no effect on the commit's files.
  entries.push_back(menu::make_toggle_entry("Hide viewed files", [](const state::CodeViewPrefs& o) { return o.hide_viewed; },
                                              [](state::CodeViewPrefs& o, bool on) { o.hide_viewed = on; }, selected_commit_.has_value()));
  entries.push_back(menu::MenuEntry::separator());
  for (auto& e : ui::build_text_size_menu_items()) entries.push_back(std::move(e));
  auto opened = menu::open_popup_menu(at, look.zoomed(240), std::move(entries), window, cx,
                                      &PullRequestPage::dismiss_view_options_menu);
  // The point lies at the button's right end, so the menu is tied to it by its top right corner
  // and its width of 240 extends to the left, under the toolbar.
  menu::anchor_menu(opened, ui::Corner::TopRight, cx.app());
  views::ui::close_menu_slot(view_options_menu_);
  view_options_menu_ = std::move(opened);
  cx.notify();
}

// Used both as the callback given to open_popup_menu and directly by open_view_options. It does
// not ask for a new draw, so a direct caller has to notify, as open_view_options does.
void PullRequestPage::dismiss_view_options_menu(PullRequestPage& page) {
  views::ui::close_menu_slot(page.view_options_menu_);
  // Emptying the slot after closing it matters, because the button's look and the next click both
  // test whether it has a value.
  page.view_options_menu_.reset();
}

// ---- loading layout ----

void PullRequestPage::push_skeleton_diff_rows(ui::App& app, std::vector<ui::AnyElement>& out, std::uint64_t first,
                                              std::uint64_t end) const {
  // Returns before `end - first` is formed. Both are unsigned, so an end before the start would
  // wrap to a huge number and the reserve would fail.
  if (end <= first) return;
  out.reserve(out.size() + static_cast<std::size_t>(end - first));
  const float height = ui::skeleton_diff_row_height(code_view_.font_step);
  for (std::uint64_t i = first; i < end; ++i) out.push_back(render_placeholder_line(app, i, layout_ == DiffLayout::Unified, height));
}

ui::AnyElement PullRequestPage::render_changes_loading(Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  auto toolbar_left = ui::div().h(look.px(40)).flex_none().flex_row().items_center().px(ui::rems(0.75f)).border_b(1).border_color(
      hsla(c.panel_line()));
  // The filter chips work while the files load, because a filter chosen now applies once they
  // arrive. A commit's toolbar has a line of text there instead of chips, so it gets a plain bar.
  toolbar_left = selected_commit_ ? std::move(toolbar_left).child(inline_bar(look, 12, 132))
                                  : std::move(toolbar_left).child(render_file_filter(cx));
  auto tree = ui::div().flex_1().min_h(ui::px(0)).py(look.px(6)).overflow_hidden().flex_col();
  for (std::uint64_t i = 0; i < kTreeSkeletonRows; ++i) tree = std::move(tree).child(render_tree_skeleton_row(cx.app(), i));
  // The panel has the same width, 264, as the loaded one in render_changes, so the diff pane does
  // not shift sideways when the files arrive.
  auto side = ui::div()
                  .id("pr-changes-loading")
                  .w(look.px(264))
                  .flex_none()
                  .flex_col()
                  .border_r(1)
                  .border_color(hsla(c.panel_line()))
                  .child(ui::AnyElement(std::move(toolbar_left)))
                  .child(ui::AnyElement(std::move(tree)))
                  .child(render_key_hints(cx.app(), selected_commit_.has_value()));
  // The two bars stand in for the count and the totals. The layout toggle and the options button
  // are the real ones and can be used before the files are there.
  auto toolbar = ui::div()
                     .h(look.px(40))
                     .flex_none()
                     .flex_row()
                     .items_center()
                     .px(ui::rems(1))
                     .gap(ui::rems(0.75f))
                     .border_b(1)
                     .border_color(hsla(c.panel_line()))
                     .child(ui::AnyElement(ui::div().flex_1().min_w(ui::px(0)).flex_row().items_center().gap(ui::rems(0.5f))
                                               .child(inline_bar(look, 12, 118))
                                               .child(inline_bar(look, 12, 72))))
                     .child(render_layout_toggle(cx.app(), layout_, cx.weak_view()))
                     .child(render_view_options_button(cx));
  auto body = ui::div()
                  .flex_1()
                  .min_h(ui::px(0))
                  .overflow_hidden()
                  .bg(hsla(c.panel()))
                  .flex_col()
                  .child(ui::AnyElement(ui::div().w_full().h(look.px(kFileHeaderHeight)).flex_none().flex_row().items_center()
                                            .gap(ui::rems(0.5f)).px(look.px(8)).border_b(1).border_color(hsla(c.panel_line()))
                                            .child(ui::AnyElement(ui::make_caret_icon(cx.app(), true)))
                                            .child(ui::AnyElement(placeholder_block(look, 8, 10)))
                                            .child(inline_bar(look, 12, 280))
                                            .child(inline_bar(look, 12, 56))));
  std::vector<ui::AnyElement> rows;
  // A fixed 48 rows, with whatever does not fit cut off by the body's hidden overflow.
  push_skeleton_diff_rows(cx.app(), rows, 0, 48);
  body = std::move(body).children(std::move(rows));
  auto main = ui::div()
                  .flex_col()
                  .flex_1()
                  .min_w(ui::px(0))
                  .min_h(ui::px(0))
                  .child(ui::AnyElement(std::move(toolbar)))
                  .child(ui::AnyElement(std::move(body)));
  return ui::AnyElement(ui::div()
                            .flex_row()
                            .flex_1()
                            .min_h(ui::px(0))
                            .child(ui::AnyElement(std::move(side)))
                            .child(ui::AnyElement(std::move(main)))
                            .child(views::ui::render_open_menu(cx.app(), view_options_menu_)));
}

// ---- the row model and its steps ----

sp::FileRowKey PullRequestPage::make_row_key(const FileList& files, std::size_t index, const std::string& head, bool dark,
                                             const std::vector<records::PullRequestThread>& threads) const {
  const auto& file = files[index];
  // Starts as a collapsed body, which is also what remains when the plan below gives no body.
  // `index` is the file's index in the full list and travels with the key into its rows.
  sp::FileRowKey key{file.path, sp::Collapsed{}, index};
  const bool collapsed = check_file_collapsed(file);
  // What the cache holds for the file under the current options, read only when it matters.
  sp::DiffKey diff{head, selected_commit_, file.path, dark};
  std::vector<std::string> marks;
  // Stays empty for a folded file, a binary file or a diff that is not in the cache, and the plan
  // then gets a null pointer. It is thus told apart from a cached diff that has nothing to show.
  std::optional<sp::CachedDiff> cached;
  if (!collapsed && !file.binary)
    if (const auto it = file_diffs_.find(diff); it != file_diffs_.end()) {
      cached.emplace();
      // A cache entry holds either the text of a failure or a rendering. A failure is passed to
      // the plan as text and collects no thread marks.
      if (const auto* failure = std::get_if<std::string>(&it->second)) {
        cached->failure = *failure;
      } else {
        // The marks go into the key so that a new thread, or one more comment in an old one, makes
        // the key differ and the file's rows are made again. With the diff alone in the key, a new
        // comment would leave the rows unchanged.
        marks = collect_thread_signatures(threads, file.path);
        const auto& rendering = std::get<Rendering>(it->second);
        // A file without changed lines still shows its rows when review threads sit on it.
        cached->has_rows = (rendering && !rendering->shown.hunks.empty()) || !marks.empty();
      }
    }
  auto plan = sp::plan_file_body(file, collapsed, cached ? &*cached : nullptr, layout_);
  switch (plan.kind) {
    case sp::DiffBodyKind::None: break;
    case sp::DiffBodyKind::Message:
      key.body = sp::Note{std::move(plan.message)};
      break;
    case sp::DiffBodyKind::Pending: key.body = sp::NotLoaded{plan.estimated_rows}; break;
    case sp::DiffBodyKind::Rows:
      // Holds everything that shapes a loaded file's rows. The diff key inside it is used again
      // later to find the rendering in `file_diffs_`, so it has to be the key the diff was stored
      // under, with head, commit, path and theme.
      key.body = sp::Loaded{std::move(diff), std::move(marks), layout_ == DiffLayout::Unified, code_view_.hide_whitespace_changes};
      break;
  }
  return key;
}

namespace {

// The rows of the files in `keys`, a file whose key is unchanged (`reuse`) taking its rows from
// `old_rows` as they stood at `old_starts`.
PullRequestPage::RowsMade make_changes_rows(std::vector<sp::FileRowKey> keys, std::vector<bool> reuse,
                                            std::shared_ptr<const std::vector<sp::ChangesRow>> old_rows,
                                            const std::vector<std::uint64_t>& old_starts,
                                            const std::unordered_map<std::uint64_t, Rendering>& renderings,
                                            const std::vector<records::PullRequestThread>& threads) {
  // Works from its arguments alone and does not touch the page, which is what lets
  // sync_changes_rows run it either directly or on another thread.
  PullRequestPage::RowsMade made;
  made.rows = std::make_shared<std::vector<sp::ChangesRow>>();
  made.starts.reserve(keys.size());
  for (std::size_t y = 0; y < keys.size(); ++y) {
    // Each start is the number of rows before the file, so files with 1, 52 and 3 rows start at 0,
    // 1 and 53. A block ends where the next one starts, and the last one ends at the total.
    made.starts.push_back(made.rows->size());
    // An empty `reuse` means that the list of files itself changed, so each file is built anew.
    // When it is filled it has one entry per key, and `old_starts` lines up with the keys.
    if (!reuse.empty() && reuse[y]) {
      const auto from = old_starts[y];
      const auto to = y + 1 < old_starts.size() ? old_starts[y + 1] : old_rows->size();
      // Copied rows can be taken as they are, since equal keys include the same file index and the
      // rows store that index and not their own position in the list.
      made.rows->insert(made.rows->end(), old_rows->begin() + static_cast<std::ptrdiff_t>(from),
                        old_rows->begin() + static_cast<std::ptrdiff_t>(to));
      continue;
    }
    const auto it = renderings.find(keys[y].file);
    // A file without a rendering gets a null pointer; its body then has to be one that needs none,
    // such as a note or placeholders.
    auto built = sp::build_file_rows(keys[y], it == renderings.end() ? nullptr : it->second.get(),
                                     PullRequestPage::collect_file_threads(threads, keys[y].path));
    made.rows->insert(made.rows->end(), built.begin(), built.end());
  }
  made.keys = std::move(keys);
  made.reuse = std::move(reuse);
  // Remembers which rows the reused parts were copied from, so that take_changes_rows can tell
  // whether those are still the ones on screen.
  made.from = std::move(old_rows);
  return made;
}

}  // namespace

// The keys come in display order, which is the tree's order, while the `file` inside each key
// stays the index in the unsorted list. The other methods rely on `row_keys_` and `row_starts_`
// running in this order.
std::vector<sp::FileRowKey> PullRequestPage::plan_file_bodies(const FileList& files, const std::vector<std::size_t>& order,
                                                              const std::string& head, bool dark,
                                                              const std::vector<records::PullRequestThread>& threads) const {
  std::vector<sp::FileRowKey> keys;
  keys.reserve(order.size());
  for (auto i : order) keys.push_back(make_row_key(files, i, head, dark, threads));
  return keys;
}

// Brings the list's rows in line with the page's state. It returns true only when the rows were
// replaced during this call, and the two output vectors then hold the former keys and starts for
// keep_scroll_position. When another thread makes the rows it returns false, and the task's
// completion does the replacing and the scrolling itself.
bool PullRequestPage::sync_changes_rows(const FileList& files, const std::vector<std::size_t>& order,
                                        const std::vector<records::PullRequestThread>& threads, bool dark, float zoom,
                                        std::vector<sp::FileRowKey>& old_keys, std::vector<std::uint64_t>& old_starts,
                                        Cx& cx) {
  const std::string head = loaded_request() ? loaded_request()->head_sha : std::string();
  // Nothing a key is made of changed: the keys are those shown or being made.
  RowKeysFrom from{shown_ ? shown_->key : ShownKey{}, head, dark, diffs_generation_, collapsed_, layout_,
                   code_view_.hide_whitespace_changes};
  // The cheap way out for most draws: comparing these few values avoids planning a key for each
  // file. A new input to make_row_key has to be added to RowKeysFrom as well, or a change of it
  // would go unseen here.
  if (keys_from_ == from) return false;
  keys_from_ = std::move(from);
  std::vector<sp::FileRowKey> keys = plan_file_bodies(files, order, head, dark, threads);
  // The state is back to what is on screen, for instance after a file was folded and unfolded
  // while rows were being made. The running build is for keys that no longer hold, so it is
  // dropped.
  if (keys == row_keys_) {
    rows_building_.reset();
    rows_task_.reset();
    return false;
  }
  // A build for exactly these keys is already running. Starting it again would throw away the work
  // done so far.
  if (rows_building_ && rows_building_->keys == keys) return false;
  // Rows can be reused one file at a time only when both lists have the same files at the same
  // places. If a file was added, removed or moved, `reuse` stays empty and the rows are made from
  // scratch.
  bool same_files = keys.size() == row_keys_.size();
  for (std::size_t i = 0; same_files && i < keys.size(); ++i)
    same_files = keys[i].file == row_keys_[i].file && keys[i].path == row_keys_[i].path;
  std::vector<bool> reuse;
  if (same_files) {
    reuse.resize(keys.size());
    for (std::size_t y = 0; y < keys.size(); ++y) reuse[y] = keys[y] == row_keys_[y];
  }
  // What the rows of a loaded diff are made from, and about how many rows there will be.
  std::unordered_map<std::uint64_t, Rendering> renderings;
  // Counts two rows per file for its header and footer, then the placeholders or the lines and
  // hunk headers. Thread rows are left out, and split rows can be fewer than the lines, so this is
  // a rough size for the choice below and not a row count. A loaded file with 200 lines and 3
  // hunks adds 205.
  std::uint64_t estimate = 0;
  for (const auto& key : keys) {
    estimate += 2;
    if (const auto* pending = std::get_if<sp::NotLoaded>(&key.body)) estimate += pending->estimated_rows;
    if (const auto* loaded = std::get_if<sp::Loaded>(&key.body))
      if (const auto it = file_diffs_.find(loaded->key); it != file_diffs_.end())
        if (const auto* r = std::get_if<Rendering>(&it->second); r && *r) {
          // The map shares the rendering with the cache, so a background build keeps it alive even
          // if the cache lets go of it.
          renderings.emplace(key.file, *r);
          estimate += (*r)->lines.size() + (*r)->hunk_labels.size();
        }
  }
  // A short list is made within the call. The older background build is cancelled first, so that
  // it cannot later replace these newer rows.
  if (estimate <= kRowsMadeAtOnce) {
    rows_building_.reset();
    rows_task_.reset();
    take_changes_rows(make_changes_rows(std::move(keys), std::move(reuse), list_rows_, row_starts_, renderings, threads),
                      zoom, old_keys, old_starts);
    return true;
  }
  // Hundreds of thousands of rows take longer than a frame to make: another thread makes them,
  // and the rows shown stay until they are in. Keys that change meanwhile start another run,
  // and the older one's rows are dropped.
  const std::uint64_t serial = ++rows_serial_;
  // The keys are copied here before the task takes them by move, because the check for a running
  // build at the next draw compares against this copy. The serial number identifies the build when
  // it finishes.
  rows_building_ = RowsBuilding{keys, serial};
  // The task must own its threads, as the page may change its list meanwhile. If the shown tree
  // already holds an equal list, that one is shared; otherwise a copy is made.
  const auto* shared_threads = shown_ ? shown_->threads.get() : nullptr;
  std::shared_ptr<const std::vector<records::PullRequestThread>> threads_copy =
      shared_threads && *shared_threads == threads ? shown_->threads
                                                   : std::make_shared<const std::vector<records::PullRequestThread>>(threads);
  // Whatever the work reads is captured by value or through shared ownership, including the
  // present rows and starts. The page can therefore go on changing while the rows are made.
  rows_task_ = tasks::start_view_task(
      cx,
      [keys = std::move(keys), reuse = std::move(reuse), from = list_rows_, starts = row_starts_,
       renderings = std::move(renderings), threads = std::move(threads_copy)]() mutable {
        return std::make_shared<RowsMade>(
            make_changes_rows(std::move(keys), std::move(reuse), std::move(from), starts, renderings, *threads));
      },
      [serial, zoom](PullRequestPage& page, std::shared_ptr<RowsMade> made, Cx& pcx) {
        // A finished build is taken only if it is still the latest one. A build that was
        // cancelled, or followed by another, finds no entry or a different serial and its rows are
        // dropped.
        if (!page.rows_building_ || page.rows_building_->serial != serial) return;
        page.rows_building_.reset();
        // Read now and not when the build began, since the reader may have scrolled in between. It
        // has to come before the rows are replaced, because replacing them changes the list's
        // position.
        const auto old_top = page.list_state_.logical_scroll_top();
        std::vector<sp::FileRowKey> before_keys;
        std::vector<std::uint64_t> before_starts;
        // The rows are let go on another thread: hundreds of thousands of them take a while.
        auto old = page.list_rows_;
        page.take_changes_rows(std::move(*made), zoom, before_keys, before_starts);
        (void)ui::background([old = std::move(old)]() mutable { old.reset(); });
        // Does for late rows what render_changes does after sync_changes_rows has returned true.
        page.keep_scroll_position(before_keys, before_starts, old_top);
        pcx.notify();
      });
  return false;
}

void PullRequestPage::take_changes_rows(RowsMade made, float zoom, std::vector<sp::FileRowKey>& old_keys,
                                        std::vector<std::uint64_t>& old_starts) {
  // Rows made beside rows no longer shown are taken whole.
  const bool same_files = !made.reuse.empty() && made.from == list_rows_ && made.keys.size() == row_keys_.size();
  // Both sides have to agree: the reused parts must come from the rows on screen, and the number
  // of files must match. Only then do the old ranges and the new counts describe the same files.
  if (same_files) {
    // Only the files whose key changed are replaced, from the last so earlier ranges stay put.
    const auto& old_rows = *list_rows_;
    // The ranges are given in the old numbering. If files 0 to 5 and 5 to 8 both changed,
    // replacing the second first leaves rows 0 to 5 untouched; the other way round, the second
    // range would already have moved.
    for (std::size_t y = made.keys.size(); y-- > 0;) {
      if (made.reuse[y]) continue;
      const auto from = row_starts_[y];
      const auto to = y + 1 < row_starts_.size() ? row_starts_[y + 1] : old_rows.size();
      // The new length comes from the new starts, while the range it replaces comes from the old
      // ones. `row_starts_` and `list_rows_` are therefore overwritten only after this loop.
      const auto count = (y + 1 < made.starts.size() ? made.starts[y + 1] : made.rows->size()) - made.starts[y];
      list_state_.splice({static_cast<std::size_t>(from), static_cast<std::size_t>(to)}, static_cast<std::size_t>(count));
    }
  } else {
    // Drops the list's former position too, which is why callers read the scroll top beforehand
    // and set it again afterwards.
    list_state_.reset(made.rows->size());
  }
  list_state_.set_row_height_hint(sp::text_metrics(code_view_.font_step).row_height * zoom);
  // Keys, starts and rows describe one another and are changed together here. Between these lines
  // they do not match, so nothing that reads them may be called in between.
  old_keys = std::exchange(row_keys_, std::move(made.keys));
  old_starts = std::exchange(row_starts_, std::move(made.starts));
  list_rows_ = std::move(made.rows);
}

void PullRequestPage::keep_scroll_position(const std::vector<sp::FileRowKey>& old_keys, const std::vector<std::uint64_t>& old_starts,
                                           ui::ListOffset old_top) {
  // A requested return to the top wins over keeping the reader's place. The flag is cleared as it
  // is used, so it acts on one replacement of the rows.
  if (reset_scroll_) {
    reset_scroll_ = false;
    list_state_.scroll_to({0, 0});
    return;
  }
  // Finds the file that was at the top in the old rows. With no old rows there is no place to
  // keep, and with no new ones there is nowhere to go.
  const auto d = sp::file_at_row(old_starts, old_top.item_ix);
  if (!d || row_keys_.empty()) return;
  // How many rows into its file the top row was: with the file starting at row 100 and the top at
  // 130, this is 30.
  const auto k = old_top.item_ix - old_starts[*d];
  // The fallback if the file is gone: the same place in the order, or the last file when the list
  // became shorter. The search below replaces it when the path is still there, even at another
  // place.
  std::size_t position = std::min(*d, row_keys_.size() - 1);
  for (std::size_t i = 0; i < row_keys_.size(); ++i)
    if (row_keys_[i].path == old_keys[*d].path) {
      position = i;
      break;
    }
  const auto start = row_starts_[position];
  // The old file is no longer listed, so a row count inside it means nothing for the file now in
  // its place; the view goes to that file's first row.
  if (row_keys_[position].path != old_keys[*d].path) {
    list_state_.scroll_to({static_cast<std::size_t>(start), old_top.offset_in_item});
    return;
  }
  const auto end = position + 1 < row_starts_.size() ? row_starts_[position + 1] : list_rows_->size();
  // Keeps the row inside the file's new block. A block has at least its header, so the subtraction
  // does not go below zero. If the file was folded to one row, 30 becomes 0 and the header is
  // shown.
  const auto inside = std::min<std::uint64_t>(k, end - start - 1);
  const bool same = row_keys_[position] == old_keys[*d];
  // The part of the top row already scrolled away is kept when the file's rows are unchanged or
  // the top row is the header. Otherwise another row may stand there with another height, and the
  // old offset could reach past it.
  list_state_.scroll_to({static_cast<std::size_t>(start + inside), same || inside == 0 ? old_top.offset_in_item : 0.0f});
}

// Scrolls to the thread the page was asked to show, if its row exists. On each early return the
// request stays in place, so a later draw tries again once the threads, the diff or the rows have
// arrived. A commit's view shows no threads, so the request waits there as well.
bool PullRequestPage::scroll_to_pending_thread() {
  if (!pending_thread_scroll_ || selected_commit_) return false;
  const auto* threads = loaded_threads();
  if (!threads) return false;
  const auto found = std::ranges::find(*threads, *pending_thread_scroll_, &records::PullRequestThread::id);
  if (found == threads->end()) return false;
  const auto& path = found->path;
  std::size_t position = row_keys_.size();
  for (std::size_t i = 0; i < row_keys_.size(); ++i)
    if (row_keys_[i].path == path) {
      position = i;
      break;
    }
  // The file has to be listed and its diff loaded, as the rows of a folded or loading file have no
  // threads in them.
  if (position == row_keys_.size() || !std::holds_alternative<sp::Loaded>(row_keys_[position].body)) return false;
  // Counts the threads of the same file that come before the one found, since rows number threads
  // per file. For paths a, b, a, the third thread is number 1 of file a. This relies on
  // collect_file_threads keeping the order of the full list.
  std::uint64_t nth = 0;
  for (auto it = threads->begin(); it != found; ++it)
    if (it->path == path) ++nth;
  const auto start = row_starts_[position];
  const auto end = position + 1 < row_starts_.size() ? row_starts_[position + 1] : list_rows_->size();
  for (auto r = start; r < end; ++r) {
    const auto& row = (*list_rows_)[r];
    // A thread appears either among the file's unplaced threads or under a diff line, and each
    // kind keeps the number in its own field.
    const bool hit = (row.kind == sp::RowKind::UnplacedThread && row.index == nth) ||
                     (row.kind == sp::RowKind::Diff && row.diff.kind == sp::DiffRowKind::PlacedThread && row.diff.index == nth);
    if (!hit) continue;
    // Leaves up to six rows above the thread so that some of its code is in view, but does not go
    // above the file's own header. In a file starting at row 100, a thread at 120 scrolls to 114
    // and one at 103 to 100. The test for 6 keeps the unsigned subtraction from wrapping.
    list_state_.scroll_to({static_cast<std::size_t>(std::max<std::uint64_t>(r >= 6 ? r - 6 : 0, start)), 0});
    pending_thread_scroll_.reset();
    return true;
  }
  return false;
}

std::vector<std::string> PullRequestPage::collect_files_to_load(std::span<const sp::FileRowKey> files,
                                                               std::span<const std::uint64_t> starts,
                                                               std::uint64_t total_rows, std::uint64_t top) {
  // The diffs wanted are those within 40 rows above the top and 160 below it, so that they are
  // often ready before they scroll into view. A top of 100 gives rows 60 to 260; a top of 10 gives
  // 0 to 170, as the start stops at 0.
  const std::uint64_t first = top >= 40 ? top - 40 : 0, end = top + 160;
  std::vector<std::string> out;
  for (std::size_t i = 0; i < files.size() && i < starts.size(); ++i) {
    const auto start = starts[i];
    const auto stop = i + 1 < starts.size() ? starts[i + 1] : total_rows;
    // Both ranges exclude their end, so a file that ends exactly at the window's first row is left
    // out. A file counts as soon as one of its rows lies inside, and only files still showing
    // placeholders are returned.
    if (start < end && first < stop && std::holds_alternative<sp::NotLoaded>(files[i].body)) out.push_back(files[i].path);
  }
  return out;
}

void PullRequestPage::load_visible_diffs(const std::vector<records::PullRequestThread>&, bool dark, Cx& cx) {
  const auto* request = loaded_request();
  if (!request || row_keys_.empty()) return;
  // The position after this draw's own scrolling, so a jump to a thread or a restored place loads
  // the diffs around the new position.
  const auto top = list_state_.logical_scroll_top().item_ix;
  for (auto& path : collect_files_to_load(row_keys_, row_starts_, list_rows_->size(), top)) {
    // Limits how many loads run at once. Files past the limit are not queued; a later call finds
    // them again, by then perhaps for another scroll position.
    if (file_diffs_loading_.size() >= kDiffLoads) break;
    // Has to be built from the same parts as the key in make_row_key, or the loaded diff would not
    // be found when the rows are planned.
    sp::DiffKey key{request->head_sha, selected_commit_, std::move(path), dark};
    // The rows can lag behind the cache while another thread makes them, so a file may still show
    // placeholders when its diff is already there. A stored failure counts as present too, so this
    // does not ask for it over and over.
    if (file_diffs_.contains(key)) continue;
    // Inserting and testing in one step: a key that was already in the set belongs to a load in
    // progress.
    if (!file_diffs_loading_.insert(key).second) continue;
    load_file_diff(std::move(key), cx);
  }
}

void PullRequestPage::track_current_file() {
  const auto top = list_state_.logical_scroll_top().item_ix;
  std::optional<std::string> candidate;
  // A file the reader chose stays current even if the list could not bring it to the top, as
  // happens near the end where the last rows fill the pane.
  if (revealed_file_) {
    for (std::size_t i = 0; i < row_keys_.size(); ++i)
      if (row_keys_[i].path == *revealed_file_) {
        // The choice holds while the file's header is at or below the top. Once the reader scrolls
        // past the header, or the file is not in the list any more, the choice is dropped and the
        // top row decides again.
        if (row_starts_[i] >= top) candidate = *revealed_file_;
        break;
      }
    if (!candidate) revealed_file_.reset();
  }
  if (!candidate)
    if (const auto t = sp::file_at_row(row_starts_, top)) candidate = row_keys_[*t].path;
  // The tree is asked to reveal the file only when the current file changes. Doing so at each draw
  // would pull the tree back whenever the reader scrolls it. Without a candidate the former file
  // stays current.
  if (candidate && candidate != current_file_) {
    current_file_ = std::move(candidate);
    reveal_pending_ = true;
  }
}

namespace {

// The tree of the kept files, its order and its rows under the folds.
std::shared_ptr<PullRequestPage::ShownFiles> make_shown_files(PullRequestPage::ShownKey key,
                                                              std::shared_ptr<const FileList> files,
                                                              std::shared_ptr<const std::vector<records::PullRequestThread>> threads,
                                                              const std::vector<std::size_t>& kept,
                                                              std::set<std::string> collapsed_folders) {
  // Uses its arguments alone, so shown_files can call it directly or run it on another thread.
  auto made = std::make_shared<PullRequestPage::ShownFiles>();
  made->key = std::move(key);
  made->tree = sp::build_file_tree(*files, std::span<const std::size_t>(kept));
  // The order is taken from the whole tree and the rows from the open folders. Folding a folder
  // therefore shortens the tree's rows but leaves its files' diffs in the list.
  const auto order = sp::collect_tree_positions(made->tree);
  made->order.assign(order.begin(), order.end());
  auto rows = std::make_shared<std::vector<sp::TreeRow>>();
  sp::flatten_tree(made->tree, 0, collapsed_folders, *rows);
  made->tree_rows = std::move(rows);
  // Kept with the rows made from it, so that shown_files can see whether the folds have changed
  // since.
  made->collapsed_folders = std::move(collapsed_folders);
  made->files = std::move(files);
  made->threads = std::move(threads);
  return made;
}

}  // namespace

const PullRequestPage::ShownFiles* PullRequestPage::shown_files(const FileList& files, Cx& cx) {
  // Tells whether the tree on hand still fits. The generations catch changes made to a list that
  // stays at the same address, and `hide_viewed` counts only without a commit, so switching that
  // setting in a commit's view does not rebuild the tree.
  ShownKey key{&files, files_generation_, threads_generation_, code_view_.hide_viewed && !selected_commit_, file_filter_,
               selected_commit_};
  if (shown_ && shown_->key == key) {
    // A folder opened or closed: the tree stays, its rows are laid out again.
    if (shown_->collapsed_folders != collapsed_folders_) {
      // A new vector is made in place of changing the old one, which the list of an earlier draw
      // may still be reading through its shared context.
      auto rows = std::make_shared<std::vector<sp::TreeRow>>();
      sp::flatten_tree(shown_->tree, 0, collapsed_folders_, *rows);
      shown_->tree_rows = std::move(rows);
      shown_->collapsed_folders = collapsed_folders_;
    }
    return &*shown_;
  }
  // A build for this same key is left to finish; only another key starts a new one.
  if (!shown_building_ || shown_building_->first != key) {
    // Static, because a reference to it is taken below; it stands for a commit's view and for
    // threads that have not loaded.
    static const std::vector<records::PullRequestThread> kNone;
    const auto& threads = (!selected_commit_ && loaded_threads()) ? *loaded_threads() : kNone;
    // The result keeps its own copy of the files and threads, on both paths. The rows drawn later
    // read these copies, so they do not depend on the page's lists staying as they were.
    auto files_copy = std::make_shared<const FileList>(files);
    auto threads_copy = std::make_shared<const std::vector<records::PullRequestThread>>(threads);
    // Worked out here and not in the task, as it reads the page's filter and settings.
    auto kept = visible_file_indices(files);
    // A short list is finished within the draw, and a build still running for an older key is
    // dropped so that it cannot overwrite this result.
    if (files.size() <= kFilesMadeAtOnce) {
      shown_building_.reset();
      shown_task_.reset();
      shown_ = std::move(*make_shown_files(std::move(key), std::move(files_copy), std::move(threads_copy), kept, collapsed_folders_));
      return &*shown_;
    }
    // Sorting ten thousand files into a tree takes longer than a frame: another thread does it
    // from copies, and a newer list or filter starts another run whose tree replaces it.
    const std::uint64_t serial = ++shown_serial_;
    shown_building_.emplace(key, serial);
    // The folds are captured as they stand now. If a folder is opened or closed before the tree is
    // done, the next call finds the key equal and the folds different, and lays out just the rows
    // again.
    shown_task_ = tasks::start_view_task(
        cx,
        [key, files = std::move(files_copy), threads = std::move(threads_copy), kept = std::move(kept),
         folds = collapsed_folders_]() mutable {
          return make_shown_files(std::move(key), std::move(files), std::move(threads), kept, std::move(folds));
        },
        [serial](PullRequestPage& page, std::shared_ptr<ShownFiles> made, Cx& pcx) {
          // Only the latest build may set the tree; one that was replaced or cancelled finds
          // another serial or none.
          if (!page.shown_building_ || page.shown_building_->second != serial) return;
          page.shown_building_.reset();
          page.shown_ = std::move(*made);
          pcx.notify();
        });
  }
  // Meanwhile the tree shown so far stays while it is of this list as it stood, which it still
  // indexes the same way.
  if (shown_ && shown_->key.list == &files && shown_->files->size() == files.size()) return &*shown_;
  // Nothing can be shown for this list yet, and render_changes draws the loading layout on getting
  // null.
  return nullptr;
}

// ---- the view ----

std::optional<PullRequestPage::StickyHeader> PullRequestPage::sticky_header_offset(float zoom) const {
  // Returns which file's header to draw over the top of the list and how far to push it up, or
  // nothing if no copy is needed. The offset is zero or negative and is in units before the zoom.
  const auto top = list_state_.logical_scroll_top();
  const auto t = sp::file_at_row(row_starts_, top.item_ix);
  // The top file's own header in full view needs no copy over it.
  if (!t || (top.item_ix == row_starts_[*t] && top.offset_in_item <= 0)) return std::nullopt;
  // Zero places the copy at the very top, which is right as long as the next header is at least
  // one header's height away, and also for the last file.
  StickyHeader sticky{*t, 0};
  if (*t + 1 < row_starts_.size()) {
    // Bounds exist only for some of the rows. If the next header has none, it is taken as too far
    // off to push, and the offset stays 0.
    const auto top_bounds = list_state_.bounds_for_item(top.item_ix);
    const auto next_bounds = list_state_.bounds_for_item(static_cast<std::size_t>(row_starts_[*t + 1]));
    // The sum is the distance from the pane's top to the next header, less the header's height. At
    // zoom 1, a next header 20 below the top gives 20 − 41 = −21, so the copy sits 21 higher and
    // its end meets the next header. At 60 the result would be 19, which the minimum turns into 0.
    if (top_bounds && next_bounds)
      sticky.offset = std::min(0.0f, (next_bounds->origin.y - top_bounds->origin.y - top.offset_in_item) / zoom - kFileHeaderHeight);
  }
  return sticky;
}

ui::AnyElement PullRequestPage::render_changes(ui::Window& window, Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  const auto* list = current_file_list();
  // No list yet means that it is still being fetched. A failure is handled next, and below that
  // point the variant holds the files.
  if (!list) return render_changes_loading(cx);
  if (const auto* failure = std::get_if<std::string>(list))
    // Kept rather than asked for again on its own; "Retry" is how the user asks, without leaving
    // the pull request.
    return ui::AnyElement(ui::render_failed_note(
        cx.app(), *failure,
        cx.listener([](PullRequestPage& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) { p.retry_file_list(pcx); }),
        "pr-files-failure", "pr-files-retry"));
  const auto& files = std::get<FileList>(*list);
  static const std::vector<records::PullRequestThread> kNone;
  // A commit's view passes no threads on, so its rows, counts and cards leave them out.
  const auto& threads = (!selected_commit_ && loaded_threads()) ? *loaded_threads() : kNone;
  const bool dark = c.is_dark;
  // The tree of the shown files: its order lays out the diffs, its rows the tree.
  const ShownFiles* shown_now = shown_files(files, cx);
  if (!shown_now) return render_changes_loading(cx);
  const ShownFiles& shown = *shown_now;
  const std::vector<std::size_t>& order = shown.order;

  // The rows, then the reader's place, the thread asked for, the loads and the current file.
  const auto old_top = list_state_.logical_scroll_top();
  std::vector<sp::FileRowKey> old_keys;
  std::vector<std::uint64_t> old_starts;
  bool moved = false;
  // The steps from here depend on their order. The rows come first, then the reader's place in
  // them, then a jump to a requested thread, which may override that place. The loads and the
  // current file come last because both read the final scroll position.
  if (sync_changes_rows(files, order, threads, dark, look.z, old_keys, old_starts, cx)) {
    keep_scroll_position(old_keys, old_starts, old_top);
    moved = true;
  }
  if (scroll_to_pending_thread()) moved = true;
  load_visible_diffs(threads, dark, cx);
  track_current_file();

  auto tree = std::make_shared<FileTreeContext>();
  tree->files = shown.files;
  tree->threads = shown.threads;
  tree->tree_rows = shown.tree_rows;
  // The index in the full file list, found anew at each draw because the page remembers the
  // current file by its path.
  tree->current_index = current_file_index(files, order);
  const auto& tree_rows = *tree->tree_rows;
  // The flag is cleared even if the file has no row in the tree, as when it lies in a closed
  // folder. The tree then stays where it is.
  if (reveal_pending_) {
    reveal_pending_ = false;
    if (tree->current_index)
      for (std::size_t i = 0; i < tree_rows.size(); ++i)
        if (const auto* file = std::get_if<sp::TreeRow::File>(&tree_rows[i].row); file && file->file == *tree->current_index) {
          tree_scroll_.scroll_to_item(i);
          break;
        }
    // Asks for another draw after the tree has been scrolled. The branch below does the same for
    // the diff list, so that what depends on the new position is worked out again.
    window.refresh();
  } else if (moved) {
    window.refresh();
  }

  // A snapshot for the list's row closure, which can run after this function has returned. It
  // holds shared pointers and copies for that reason.
  auto rows_cx = std::make_shared<ChangesRowContext>();
  rows_cx->files = shown.files;
  rows_cx->current_thread_id = current_thread_;
  rows_cx->rows = list_rows_;
  const auto metrics = sp::text_metrics(code_view_.font_step);
  rows_cx->font_size = metrics.font_size;
  rows_cx->row_height = metrics.row_height;
  rows_cx->char_width = metrics.char_width;
  rows_cx->commit_selected = selected_commit_.has_value();
  rows_cx->unified = layout_ == DiffLayout::Unified;
  rows_cx->wrap_lines = code_view_.wrap;
  // The stored offset is left alone while lines wrap, so turning the wrapping off brings the
  // reader back to it.
  rows_cx->scroll_x = code_view_.wrap ? 0 : *horizontal_scroll_;
  // The scroll distance worked out from the widest line alone, without looking at the pane's
  // width; `line_reach` below is the part that depends on the pane.
  float content_width = 0;
  // How far the widest line reaches from the list's left edge (at 100 %), its gutters and padding
  // included: a narrow list scrolls on until that end is in sight.
  float line_reach = 0;
  float char_width = rows_cx->char_width;
  {
    ui::Font mono;
    mono.family = kMono;
    constexpr std::string_view kSample = "0000000000";
    // Ten digits are measured and averaged. If they measure 75, a character is 7.5 wide and
    // replaces a table value of 7.3. The larger value is used so that a line's end is not cut
    // short, and a measurement of 0 leaves the table's value.
    if (const float w = cx.app().text_system().line_width(kSample, mono, metrics.font_size); w > 0)
      char_width = std::max(char_width, w / static_cast<float>(kSample.size()));
  }
  std::uint64_t viewed = 0, additions = 0, deletions = 0;
  // The viewed count covers the whole list, while the added and deleted totals below cover just
  // the files left by the filter.
  for (const auto& f : files) viewed += f.viewed ? 1 : 0;
  for (auto i : order) {
    additions += files[i].additions;
    deletions += files[i].deletions;
  }
  // Goes through the keys of the rows on screen, which can be older than the present state while
  // new rows are being made. The context then fits the rows that will be drawn.
  for (const auto& key : row_keys_) {
    if (std::holds_alternative<sp::Collapsed>(key.body)) rows_cx->collapsed.insert(key.file);
    if (const auto* note = std::get_if<sp::Note>(&key.body)) rows_cx->messages[key.file] = note->text;
    if (const auto* loaded = std::get_if<sp::Loaded>(&key.body))
      if (const auto it = file_diffs_.find(loaded->key); it != file_diffs_.end())
        if (const auto* r = std::get_if<Rendering>(&it->second); r && *r) {
          rows_cx->renderings[key.file] = *r;
          const float gutter = line_number_cell_width((*r)->gutter_digits, rows_cx->char_width);
          // Adds both gutters and the widest line and takes off a fixed 320. With gutters of 37.9
          // and 120 characters of 7.3 this is 75.8 + 876 − 320 = 631.8. The largest value among
          // the loaded files counts.
          const float w = 2 * gutter + static_cast<float>((*r)->widest_line) * rows_cx->char_width - 320;
          content_width = std::max(content_width, w);
          // A side's gutter and change bar, the code's own left padding and a little room after it.
          constexpr float kBar = 2, kCodePad = 10, kEndRoom = 8;
          // A unified row has two number cells before its code and a split half has one. For the
          // same file, with gutter 37.9 and 876 of code, the reach is 75.8 + 876 + 20 = 971.8
          // unified and 933.9 split.
          const float sides = rows_cx->unified ? 2.f : 1.f;
          line_reach = std::max(line_reach, sides * gutter + kBar + kCodePad +
                                                static_cast<float>((*r)->widest_line) * char_width + kEndRoom);
        }
    if (!threads.empty()) {
      auto mine = PullRequestPage::collect_file_threads(threads, key.path);
      // Empty lists are not stored, so a file's presence in the map already says that it has
      // threads.
      if (!mine.empty()) rows_cx->threads[key.file] = std::move(mine);
    }
  }

  // The changed-files panel.
  auto header_left = ui::div().h(look.px(40)).flex_none().flex_row().items_center().border_b(1).border_color(hsla(c.panel_line()))
                         .px(ui::rems(0.75f));
  header_left = selected_commit_
                    ? std::move(header_left).child(ui::AnyElement(ui::div().text_size(look.px(12)).text_color(hsla(c.fg_subtle())).child(
                          ui::text(std::to_string(files.size()) + " files in this commit"))))
                    : std::move(header_left).child(render_file_filter(cx));
  auto tree_body = ui::div().relative().flex_col().flex_1().flex_basis(ui::px(0)).min_h(ui::px(0));
  // The commented files are known from the threads: threads that failed are no file commented,
  // their failure is told in place of the files.
  const auto* threads_failed = !selected_commit_ && file_filter_ == FileFilter::Commented ? std::get_if<std::string>(&threads_) : nullptr;
  // An empty tree is usually the filter's doing. With "Commented" chosen and the threads failed,
  // the message of that failure is shown, since "No files match." would be a wrong answer.
  if (tree_rows.empty()) {
    tree_body = std::move(tree_body).child(ui::AnyElement(
        ui::div().px(ui::rems(0.75f)).py(ui::rems(1)).text_size(look.px(12)).text_color(hsla(c.fg_faint())).child(
            ui::text(threads_failed ? *threads_failed : std::string("No files match.")).whitespace_normal())));
  } else {
    const auto weak = cx.weak_view();
    // The list and its scrollbar share `tree_scroll_`, and the reveal step above moves the same
    // one. The bar lies over the right edge and takes no width from the rows.
    tree_body = std::move(tree_body)
                    .child(ui::AnyElement(ui::uniform_list("pr-tree", tree_rows.size(),
                                                           [tree, weak](ui::ItemRange range, ui::Window&, ui::App& app) {
                                                             return render_file_row_range(app, *tree, range, weak);
                                                           })
                                              .track_scroll(tree_scroll_)
                                              .flex_1()
                                              .flex_basis(ui::px(0))
                                              .min_h(ui::px(0))
                                              .py(look.px(6))))
                    .child(ui::AnyElement(ui::div().absolute().top(ui::px(0)).right(ui::px(0)).bottom(ui::px(0)).child(
                        ui::AnyElement(ui::kit::Scrollbar("pr-tree-scrollbar", ui::kit::ScrollSource::uniform_list(tree_scroll_))))));
  }
  std::string count_text;
  // A commit shows how many files are listed, as "1 file" or "5 files". The request shows progress
  // over its whole list, as in "3 / 12 files viewed", and a filter does not change those two
  // numbers.
  if (selected_commit_) count_text = order.size() == 1 ? std::string("1 file") : std::to_string(order.size()) + " files";
  else count_text = std::to_string(viewed) + " / " + std::to_string(files.size()) + (files.size() == 1 ? " file" : " files") + " viewed";
  // A narrow diff pane has no room for the count beside its controls: it stands whole over the
  // files it counts instead.
  std::vector<ui::AnyElement> panel_count;
  // Copies the text and does not move it. The header further down tests the same flag the other
  // way round, so the count appears in exactly one of the two places.
  if (narrow_)
    panel_count.push_back(ui::AnyElement(ui::div()
                                     .id("pr-files-count")
                                     .flex_none()
                                     .px(ui::rems(0.75f))
                                     .py(look.px(6))
                                     .border_b(1)
                                     .border_color(hsla(c.panel_line()))
                                     .text_size(look.px(12))
                                     .text_color(hsla(c.fg_subtle()))
                                     .child(ui::make_truncated_text(count_text))));
  auto panel = ui::div()
                   .id("pr-files-panel")
                   .w(look.px(264))
                   .flex_none()
                   .flex_col()
                   .border_r(1)
                   .border_color(hsla(c.panel_line()))
                   .child(ui::AnyElement(std::move(header_left)))
                   .children(std::move(panel_count))
                   .child(ui::AnyElement(std::move(tree_body)))
                   .child(render_key_hints(cx.app(), selected_commit_.has_value()));

  // The diff pane.
  auto diff_header = ui::div()
                         .id("pr-diff-header")
                         .h(look.px(40))
                         .flex_none()
                         .flex_row()
                         .items_center()
                         .gap(ui::rems(0.75f))
                         .px(ui::rems(1))
                         .border_b(1)
                         .border_color(hsla(c.panel_line()))
                         .child(ui::AnyElement(ui::div()
                                                   .id("pr-diff-summary")
                                                   .flex_1()
                                                   .flex_basis(ui::px(0))
                                                   .min_w(ui::px(0))
                                                   .flex_row()
                                                   .items_center()
                                                   .gap(ui::rems(0.5f))
                                                   .text_size(look.px(12))
                                                   .text_color(hsla(c.fg_subtle()))
                                                   // A narrow pane cuts the count text; the
                                                   // numbers keep one line each.
                                                   .children([&] {
                                                     std::vector<ui::AnyElement> count;
                                                     // The counterpart of the panel's count above. The
                                                     // text can be moved here because this is its last
                                                     // use.
                                                     if (!narrow_)
                                                       count.emplace_back(ui::div().min_w(ui::px(0)).child(
                                                           ui::make_truncated_text(std::move(count_text))));
                                                     return count;
                                                   }())
                                                   .children([&] {
                                                     std::vector<ui::AnyElement> totals;
                                                     // Short of room a total goes whole rather
                                                     // than run under the controls beside it.
                                                     const auto total = [](std::string text, const theme::Color& colour) {
                                                       return ui::AnyElement(ui::div()
                                                                                 .min_w(ui::px(0))
                                                                                 .overflow_hidden()
                                                                                 .drops_whole()
                                                                                 .whitespace_nowrap()
                                                                                 .text_color(hsla(colour))
                                                                                 .child(ui::text(std::move(text))));
                                                     };
                                                     // These totals follow the filter: hiding viewed
                                                     // files lowers them, while the count beside them
                                                     // still covers the whole list.
                                                     totals.push_back(total("+" + std::to_string(additions), c.done()));
                                                     totals.push_back(total("\u2212" + std::to_string(deletions), c.danger()));
                                                     return totals;
                                                   }())))
                         .child(render_layout_toggle(cx.app(), layout_, cx.weak_view()))
                         .child(render_view_options_button(cx));
  // The open options menu hangs off the header it belongs to, drawn above the rest of the window.
  if (view_options_menu_) diff_header = std::move(diff_header).child(views::ui::render_open_menu(cx.app(), view_options_menu_));
  // The zero basis and zero minimums let the pane shrink below the width of its content. Without
  // them a long line could push it past the window's edge.
  auto pane = ui::div().flex_col().flex_1().flex_basis(ui::px(0)).min_w(ui::px(0)).min_h(ui::px(0)).child(
      ui::AnyElement(std::move(diff_header)));
  if (viewed_error_)
    pane = std::move(pane).child(ui::AnyElement(ui::div().id("pr-viewed-error").flex_none().px(ui::rems(1)).py(ui::rems(0.5f)).border_b(1)
                                                    .border_color(hsla(c.panel_line())).text_size(look.px(12))
                                                    .text_color(hsla(c.danger())).child(ui::text(*viewed_error_))));
  // Tested before the empty cases below, which would otherwise tell the reader for a moment that
  // there are no changed files.
  if (row_keys_.empty() && rows_pending()) {
    // A long list's first rows are still being made: they are coming, not missing.
    std::vector<ui::AnyElement> rows;
    push_skeleton_diff_rows(cx.app(), rows, 0, 48);
    pane = std::move(pane).child(ui::AnyElement(ui::div().id("pr-diff-loading").flex_col().flex_1().min_h(ui::px(0))
                                                    .overflow_hidden().children(std::move(rows))));
  } else if (row_keys_.empty() && threads_failed) {
    // The same failure text as in the tree panel, so the two sides do not contradict each other.
    pane = std::move(pane).child(ui::AnyElement(render_empty_note(cx.app(), *threads_failed).id("pr-files-threads-failed")));
  } else if (row_keys_.empty()) {
    pane = std::move(pane).child(ui::AnyElement(render_empty_note(cx.app(), "No changed files.").id("pr-no-files")));
  } else {
    const auto weak = cx.weak_view();
    // Shared with the page: the handlers below write the new offset through it and then ask the
    // page to draw, and that draw copies it into the row context.
    auto scroll = horizontal_scroll_;
    const bool wrap = code_view_.wrap;
    // Wide enough, the lines scroll as far as they always did; a narrower list shows less of each
    // line (half of it for each side of a split diff), and scrolls on until the widest line's end
    // is in sight.
    const auto scroll_max = [bounds = diff_view_bounds_, content_width, line_reach, split = !rows_cx->unified](float z) {
      // The pane's width in units before the zoom, to match the other lengths. A width of 1000 at
      // zoom 1.25 is 800, and a split half is (800 − 1) / 2 = 399.5.
      float room = bounds->size.width / z;
      if (split) room = (room - 1) / 2;
      // With a reach of 933.9 and a room of 399.5 the second value is 534.4, so a content width of
      // 631.8 wins. Until the canvas below has recorded the pane's size the width is 0, and the
      // reach is left out so that it does not give a far too long range.
      return std::max({content_width, bounds->size.width > 0 ? line_reach - room : 0.0f, 0.0f});
    };
    auto body = ui::div()
                    .id("pr-diff-body")
                    .relative()
                    .flex_col()
                    .overflow_hidden()
                    .flex_1()
                    .flex_basis(ui::px(0))
                    .min_h(ui::px(0))
                    .bg(hsla(c.panel()))
                    .child(ui::AnyElement(
                        ui::list(list_state_,
                                 [rows_cx, weak, scroll, metrics, wrap, scroll_max](std::size_t i, ui::Window&, ui::App& app) {
                                   const Look l(app);
                                   return ui::AnyElement(
                                       ui::div()
                                           .w_full()
                                           .font_family(kMono)
                                           .text_size(l.px(metrics.font_size))
                                           .line_height(l.px(metrics.row_height))
                                           .on_scroll_wheel([weak, scroll, metrics, wrap, scroll_max, z = l.z](
                                                                const ui::ScrollWheelEvent& e, ui::Window& w, ui::App& a) {
                                             // Wrapped lines have nothing to the side, so the
                                             // event is left to the list.
                                             if (wrap) return;
                                             // Wheel steps given in lines are turned into pixels
                                             // using the height of a code row at the present zoom.
                                             auto d = e.delta.pixels(metrics.row_height * z);
                                             float dx = d.x;
                                             // Holding shift turns an up-and-down wheel into a
                                             // sideways one, for mice with a single wheel. A real
                                             // sideways movement is used as it is.
                                             if (dx == 0 && e.modifiers.shift) dx = d.y;
                                             if (dx == 0) return;
                                             // The movement is in drawn pixels and the offset in
                                             // units before the zoom, so it is divided first. At
                                             // zoom 2, a movement of −40 takes an offset of 10 to
                                             // 30, if the limit allows it.
                                             const float next = std::clamp(*scroll - dx / z, 0.0f, scroll_max(z));
                                             // At either end the offset does not change, and the
                                             // event goes on without being stopped or causing a
                                             // draw.
                                             if (next == *scroll) return;
                                             *scroll = next;
                                             // The offset has changed, so the event is used up
                                             // here and the list does not scroll up or down by it
                                             // as well.
                                             w.stop_propagation();
                                             (void)weak.update(a, [](PullRequestPage&, Cx& pcx) { pcx.notify(); });
                                           })
                                           .child(render_changes_row(*rows_cx, i, weak, app)));
                                 })
                            .id("pr-diff-list")
                            .flex_1()
                            .flex_basis(ui::px(0))))
                    .child(ui::AnyElement(
                        ui::canvas([bounds = diff_view_bounds_](ui::Bounds b, ui::Window&, ui::App&) { *bounds = b; })
                            .absolute()
                            .inset(ui::px(0))));
    // The sticky copy of the top file's header, pushed up by the next file's header.
    if (const auto sticky = sticky_header_offset(look.z))
      body = std::move(body).child(ui::AnyElement(ui::div().id("pr-sticky").absolute().left(ui::px(0)).right(ui::px(0))
                                                      .top(look.px(sticky->offset)).child(render_file_header(
                                                          cx.app(), *rows_cx, row_keys_[sticky->file].file, weak, "pr-sticky"))));
    // Dragging the bar moves the list as the wheel does, so the page draws again for the rows now
    // in view (their diffs, the current file, the sticky header).
    auto source = ui::kit::ScrollSource::list(list_state_);
    // The old function is copied into the new one before the assignment replaces it, so the call
    // inside reaches the list's own setter and not itself.
    source.set_offset = [set = source.set_offset, weak, app = &cx.app()](float y) {
      set(y);
      clear_pending_text(weak, *app);
    };
    // Lines wider than the pane scroll sideways with the wheel, and by a bar along the pane's foot
    // that says they go on; the up-and-down bar then ends above it.
    const bool sideways = !wrap && scroll_max(look.z) > 0;
    // Used twice: the upright bar ends this far above the foot, and the sideways bar ends this far
    // from the right, which leaves the corner free of both.
    const float thickness = ui::kit::scrollbar_thickness(cx.app());
    body = std::move(body).child(ui::AnyElement(ui::div().absolute().top(ui::px(0)).right(ui::px(0)).bottom(ui::px(sideways ? thickness : 0.0f)).child(
        ui::AnyElement(ui::kit::Scrollbar("pr-diff-scrollbar", std::move(source))))));
    if (sideways) {
      const float z = look.z;
      // The bar works in drawn pixels and the stored offset in units before the zoom. At zoom 1.5
      // an offset of 100 is reported as 150, and a drag to 150 is stored as 100. The limit is
      // clamped to the same range as for the wheel, so both ways of scrolling stop at the same
      // place.
      ui::kit::ScrollSource across{
          [scroll, z] { return *scroll * z; },
          [scroll_max, z] { return scroll_max(z) * z; },
          [bounds = diff_view_bounds_] { return bounds->size.width; },
          [scroll, scroll_max, z, weak, app = &cx.app()](float x) {
            *scroll = std::clamp(x / z, 0.0f, scroll_max(z));
            (void)weak.update(*app, [](PullRequestPage&, Cx& pcx) { pcx.notify(); });
          }};
      body = std::move(body).child(ui::AnyElement(ui::div().absolute().left(ui::px(0)).right(ui::px(thickness)).bottom(ui::px(0)).child(
          ui::AnyElement(ui::kit::Scrollbar("pr-diff-hscrollbar", std::move(across), false)))));
    }
    pane = std::move(pane).child(ui::AnyElement(std::move(body)));
  }
  return ui::AnyElement(ui::div()
                            .id("pr-changes")
                            .flex_row()
                            .flex_1()
                            .flex_basis(ui::px(0))
                            .min_h(ui::px(0))
                            .child(ui::AnyElement(std::move(panel)))
                            .child(ui::AnyElement(std::move(pane))));
}

}  // namespace views::pages::pull_request

namespace views::menu {

// Builds one menu entry for both directions, with `collapsed` saying whether a click folds or
// unfolds the files. The page is held weakly, so an open menu does not keep it alive, and the
// result of the update is ignored because there is nothing left to do once the page is gone.
MenuEntry make_page_action_entry(std::string label, ui::WeakView<pages::pull_request::PullRequestPage> page,
                                 bool collapsed) {
  auto entry = MenuEntry::item(std::move(label));
  entry.on_click = make_action([page, collapsed](ui::Window&, ui::App& app) {
    (void)page.update(app, [collapsed](pages::pull_request::PullRequestPage& p,
                                       ui::Context<pages::pull_request::PullRequestPage>& cx) {
      p.set_all_collapsed(collapsed, cx);
    });
  });
  return entry;
}

}  // namespace views::menu
