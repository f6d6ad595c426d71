/*
 * Lays out a terminal's visible screen as a TerminalFrame and paints it. layout_frame measures the
 * font, fits the grid, then walks the cells once to gather background runs, styled text and the
 * cursor's style, and has TerminalView::shape_lines shape the rows. TerminalView::paint_grid later
 * draws that frame from cell positions without reading the terminal again. The row buffers and the
 * layout statistics are kept per thread.
 */
#include "views/terminal/detail/frame.hpp"

#include <chrono>
#include <cmath>
#include <limits>

#include "core/text.hpp"
#include "theme/theme.hpp"
#include "views/terminal/detail/colours.hpp"
#include "views/terminal/terminal_view.hpp"

namespace views::terminal {

namespace {

ui::Font terminal_font(bool bold, bool italic) {
  ui::Font f;
  f.family = std::string(kFontFamily);
  f.weight.value = bold ? ui::FontWeight::kBold : ui::FontWeight::kNormal;
  f.style = italic ? ui::FontStyle::Italic : ui::FontStyle::Normal;
  return f;
}

using core::append_utf8;

}  // namespace

// Here len counts bytes of UTF-8, not characters or cells. Decorations take the text's own colour,
// so a selected or dimmed span gets matching lines.
ui::TextRun make_span_run(const SpanStyle& s, std::size_t len, float zoom) {
  ui::TextRun run;
  run.len = len;
  run.font = terminal_font(s.bold, s.italic);
  run.color = ui::to_hsla(s.colour);
  if (s.underline) run.underline = ui::Decoration{zoom, run.color, false};
  if (s.strike) run.strikethrough = ui::Decoration{zoom, run.color, false};
  return run;
}

// Width 805 with 8 measured gives 100 columns of 8.05. Width 10 gives 1, raised to 2 columns, and
// the cell stays at 8 rather than shrinking to 5. A negative or non-finite size keeps the defaults
// of 2 columns and 1 row. Spare height is left over, as rows are not stretched.
GridFit fit_grid(float width, float height, float measured, float line_height) {
  GridFit fit;
  fit.cell_width = measured;
  if (measured > 0 && std::isfinite(width) && width >= 0) {
    const double c = std::floor(static_cast<double>(width) / measured);
    // The clamp comes before the cast, because converting a double outside the range of uint16_t
    // is undefined.
    fit.cols = static_cast<std::uint16_t>(std::clamp(c, 2.0, 65535.0));
  }
  if (line_height > 0 && std::isfinite(height) && height >= 0) {
    const double r = std::floor(static_cast<double>(height) / line_height);
    fit.rows = static_cast<std::uint16_t>(std::clamp(r, 1.0, 65535.0));
  }
  if (std::isfinite(width) && measured > 0) fit.cell_width = std::max(measured, width / fit.cols);
  return fit;
}

CellMetrics measure_cells(ui::TextSystem& text, float font_px, float zoom) {
  const ui::Font font = terminal_font(false, false);
  const ui::FontMetrics m = text.metrics(font, font_px);
  CellMetrics out;
  out.cell_width = m.em_advance > 0 ? m.em_advance : 8 * zoom;
  // The absolute value lets the descent come with either sign: ascent 14.3 and descent -3.6 make
  // 17.9, rounded to 18.
  out.line_height = std::round(m.ascent + std::abs(m.descent));
  return out;
}

// Returns a reference into the calling thread's storage, so a change made through it stays, and
// layouts on other threads are not included.
LayoutStats& terminal_layout_stats() {
  thread_local LayoutStats stats;
  return stats;
}

// Rows are read by reference throughout, so the terminal must not change until this returns.
TerminalFrame layout_frame(const term::Term& term, const FrameInputs& in, ui::TextSystem& text,
                           const theme::ThemeColors& theme) {
  const auto started = std::chrono::steady_clock::now();
  const CellMetrics metrics = measure_cells(text, in.font_px, in.zoom);
  const GridFit fit = fit_grid(in.size.width, in.size.height, metrics.cell_width, metrics.line_height);

  TerminalFrame frame;
  frame.cell_size = {fit.cell_width, metrics.line_height};
  frame.cols = fit.cols;
  frame.rows = fit.rows;

  // The loops follow the terminal's own size, which can differ from the size fitted above;
  // indexing rows by frame.cols could run past a row's cells.
  const std::size_t lines = term.screen_lines();
  const std::size_t cols = term.columns();
  const int offset = static_cast<int>(term.display_offset());
  const auto& palette = term.colors();
  const ui::Rgba term_bg = theme_rgba(theme.terminal_background());
  const ui::Rgba sel_fg = theme_rgba(theme.terminal_selection_foreground());
  const ui::Rgba sel_bg = theme_rgba(theme.terminal_selection_background());
  const auto selection = term.selection_range();
  const term::RenderableCursor cursor = term.renderable_cursor();
  const int cursor_row = cursor.point.line + offset;

  std::optional<SpanStyle> cursor_style;
  char32_t cursor_char = 0;
  // The rows' texts and spans keep their room from frame to frame, so a frame allocates no more
  // for them than its shaped lines need; each row is built in two buffers the loop reuses, then
  // copied into its place.
  thread_local std::vector<StyledLine> styled;
  styled.resize(lines);
  std::string row_text;
  std::vector<StyledSpan> runs;

  // Colour conversions repeat from cell to cell: keep the last one.
  term::Color last_fg_value = term::kDefaultForeground;
  ui::Rgba last_fg = cell_colour(last_fg_value, palette, theme);
  term::Color last_bg_value = term::kDefaultBackground;
  ui::Rgba last_bg = cell_colour(last_bg_value, palette, theme);
  ui::Rgba last_rect_rgba{};
  ui::Hsla last_rect_hsla{};

  for (std::size_t screen_row = 0; screen_row < lines; ++screen_row) {
    row_text.clear();
    runs.clear();
    std::optional<SpanStyle> run_style;
    std::size_t run_start = 0;
    const term::Row& row = term.visible_row(screen_row);
    // The selection is held in grid lines and the hover in screen rows. With an offset of 5,
    // screen row 0 is grid line -5.
    const int grid_line = static_cast<int>(screen_row) - offset;
    for (std::size_t col = 0; col < cols; ++col) {
      const term::Cell& cell = row.cells[col];
      const std::uint16_t fl = cell.flags;
      if (cell.fg != last_fg_value) {
        last_fg_value = cell.fg;
        last_fg = cell_colour(cell.fg, palette, theme);
      }
      if (cell.bg != last_bg_value) {
        last_bg_value = cell.bg;
        last_bg = cell_colour(cell.bg, palette, theme);
      }
      ui::Rgba fg = last_fg;
      ui::Rgba bg = last_bg;
      // The order matters: swapping first makes dimming act on the colour the text will really
      // have, and the selection comes last so that it replaces both.
      if (fl & term::flags::kInverse) std::swap(fg, bg);
      if (fl & term::flags::kDim) fg = dim_colour(fg, theme);
      if (selection && selection->contains(term::Point{grid_line, col})) {
        fg = sel_fg;
        bg = sel_bg;
      }
      if (bg != term_bg) {
        // Extends the last run when it ends right here on the same row in the same colour. Cells
        // 3, 4 and 5 in one colour become a single run [3, 6); a default-coloured cell 4 would
        // leave two runs.
        if (!frame.background_runs.empty() && frame.background_runs.back().line == screen_row &&
            frame.background_runs.back().end == col && last_rect_rgba == bg) {
          frame.background_runs.back().end = col + 1;
        } else {
          // The check for an empty list covers the first run, whose colour could equal the
          // zero-initialised last_rect_rgba and would then go unconverted.
          if (bg != last_rect_rgba || frame.background_runs.empty()) {
            last_rect_rgba = bg;
            last_rect_hsla = ui::to_hsla(bg);
          }
          frame.background_runs.push_back({screen_row, col, col + 1, last_rect_hsla});
        }
      }
      // Byte offset where this cell's text starts; if the style changes here, the previous span
      // ends at it and the new one begins.
      const std::size_t before = row_text.size();
      // A cell with nothing to draw still adds a space, so the characters after it keep their
      // place in the row.
      const bool blank = (fl & (term::flags::kWideCharSpacer | term::flags::kLeadingWideCharSpacer |
                                term::flags::kHidden)) != 0 ||
                         cell.ch == 0;
      if (blank) {
        row_text += ' ';
      } else {
        append_utf8(row_text, cell.ch);
        if (fl & term::flags::kHasExtra) {
          if (const term::CellExtra* extra = row.extra(col))
            for (char32_t z : extra->zerowidth) append_utf8(row_text, z);
        }
      }
      SpanStyle style{fg, (fl & term::flags::kBold) != 0, (fl & term::flags::kItalic) != 0,
                      (fl & term::flags::kUnderlineMask) != 0, (fl & term::flags::kStrikeout) != 0};
      if (!style.underline && in.hover && in.hover->row == screen_row && col >= in.hover->start &&
          col < in.hover->end)
        style.underline = true;
      // Taken after selection and hover are applied, so the character under the cursor keeps the
      // weight, slant and lines it has in the row.
      if (static_cast<int>(screen_row) == cursor_row && col == cursor.point.column) {
        cursor_style = style;
        cursor_char = blank ? U' ' : cell.ch;
      }
      // Two bold cells "ab" followed by a plain "é" give spans of 2 and 2 bytes. The first cell of
      // a row only opens a span, so no empty one is stored.
      if (!run_style || !(*run_style == style)) {
        if (run_style) runs.push_back({*run_style, before - run_start});
        run_style = style;
        run_start = before;
      }
    }
    // The row's last span has no style change after it to close it.
    if (run_style) runs.push_back({*run_style, row_text.size() - run_start});
    styled[screen_row].text.assign(row_text);
    styled[screen_row].spans.assign(runs.begin(), runs.end());
  }
  frame.lines = TerminalView::shape_lines(std::span(styled.data(), lines),
                                          {in.font_px, frame.cell_size.height, frame.cell_size.width, in.zoom}, text);

  // The row is tested for being negative before the cast, which would turn it into a huge index.
  if (cursor.shape != term::CursorShape::Hidden && cursor_row >= 0 && static_cast<std::size_t>(cursor_row) < lines &&
      cursor.point.column < cols) {
    CursorMark mark{static_cast<std::size_t>(cursor_row), cursor.point.column, cursor.shape, nullptr};
    // Laid out for each visible cursor shape, though paint_grid uses it only for a focused block.
    if (cursor_style && cursor_char != U' ' && cursor_char != 0) {
      SpanStyle s = *cursor_style;
      s.colour = theme_rgba(theme.terminal_cursor_accent());
      ui::TextLayoutRequest req;
      append_utf8(req.text, cursor_char);
      req.runs.push_back(make_span_run(s, req.text.size(), in.zoom));
      req.font_size = in.font_px;
      req.line_height = frame.cell_size.height;
      req.cell_width = frame.cell_size.width;
      mark.cursor_text = text.layout(req);
    }
    frame.cursor = std::move(mark);
  }

  auto& stats = terminal_layout_stats();
  ++stats.count;
  stats.nanos += static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started).count());
  return frame;
}

// Paints from back to front: backgrounds, cursor, rows of text. The block cursor's character comes
// last, in the accent colour over the copy already drawn with its row.
void TerminalView::paint_grid(ui::Point origin, TerminalFrame frame, bool focused, ui::Window& window, ui::App& app) {
  const float ox = origin.x;
  const float oy = origin.y;
  const float cw = frame.cell_size.width;
  const float lh = frame.cell_size.height;
  for (const auto& r : frame.background_runs) {
    ui::draw::Quad q;
    q.bounds = {{ox + static_cast<float>(r.start) * cw, oy + static_cast<float>(r.line) * lh},
                {static_cast<float>(r.end - r.start) * cw, lh}};
    q.background = r.color;
    window.paint_quad(q);
  }
  if (frame.cursor) {
    const auto& c = *frame.cursor;
    const ui::Hsla colour = ui::to_hsla(theme_rgba(theme::get_or_build_current(app)->terminal_cursor()));
    const float zoom = theme::ui_zoom_factor(app);
    const float x = ox + static_cast<float>(c.cursor_column) * cw;
    const float y = oy + static_cast<float>(c.cursor_line) * lh;
    ui::draw::Quad q;
    using S = term::CursorShape;
    if (focused && c.cursor_shape == S::Block) {
      q.bounds = {{x, y}, {cw, lh}};
      q.background = colour;
    } else if (focused && c.cursor_shape == S::Underline) {
      // With a line height of 18 and zoom 1, the bar starts 16 below the cell's top and is 2 high.
      q.bounds = {{x, y + lh - 2 * zoom}, {cw, 2 * zoom}};
      q.background = colour;
    } else if (focused && c.cursor_shape == S::Beam) {
      q.bounds = {{x, y}, {2 * zoom, lh}};
      q.background = colour;
    } else {
      // Without focus, a cursor of whatever shape becomes an outline of the full cell, leaving the
      // character readable in its own colour.
      q.bounds = {{x, y}, {cw, lh}};
      q.border_widths = {1, 1, 1, 1};
      q.border_color = colour;
    }
    window.paint_quad(q);
  }
  for (std::size_t i = 0; i < frame.lines.size(); ++i)
    window.paint_text({ox, oy + static_cast<float>(i) * lh}, frame.lines[i]);
  if (focused && frame.cursor && frame.cursor->cursor_shape == term::CursorShape::Block && frame.cursor->cursor_text) {
    window.paint_text({ox + static_cast<float>(frame.cursor->cursor_column) * cw,
                       oy + static_cast<float>(frame.cursor->cursor_line) * lh},
                      frame.cursor->cursor_text);
  }
}

void paint_marked_text(ui::Window& window, ui::TextSystem& text_system, std::string_view text, float x, float y, float font_px, float line_height,
                       float zoom, const theme::ThemeColors& theme) {
  if (text.empty()) return;
  SpanStyle style{theme_rgba(theme.terminal_foreground()), false, false, true, false};
  ui::TextLayoutRequest req;
  req.text = std::string(text);
  req.runs.push_back(make_span_run(style, req.text.size(), zoom));
  req.font_size = font_px;
  req.line_height = line_height;
  // Laid out before the box, whose width comes from the result; the box is then painted first, so
  // it hides the cells beneath but not the text.
  auto layout = text_system.layout(req);
  ui::draw::Quad box;
  box.bounds = {{x, y}, {layout->width, line_height}};
  box.background = ui::to_hsla(theme_rgba(theme.terminal_background()));
  window.paint_quad(box);
  window.paint_text({x, y}, layout);
}

// Looks at characters only: hidden cells count too, and combining marks add nothing.
std::uint64_t count_printed_cells(const term::Term& term) {
  std::uint64_t n = 0;
  for (std::size_t r = 0; r < term.screen_lines(); ++r) {
    const term::Row& row = term.visible_row(r);
    for (std::size_t c = 0; c < term.columns(); ++c) {
      const char32_t ch = row.cells[c].ch;
      if (ch != 0 && ch != U' ') ++n;
    }
  }
  return n;
}

}  // namespace views::terminal
