/*
 * Carries out the control functions that the parser hands over through execute, esc_dispatch,
 * csi_dispatch and osc_dispatch. Each handler decodes its parameters, then changes the cursor,
 * modes, tab stops, colours or link, or calls one of the grid operations of Term. Answers to the
 * program leave through reply, while things the owner must act on, such as the bell, a title, a
 * colour query or clipboard text, leave through emit. The handlers share mode_, colors_,
 * cursor_style_ and the cursor of the active screen, so parameters take effect strictly in the
 * order they arrive. Sequences that match no case are dropped without an answer.
 */
#include <algorithm>
#include <charconv>

#include "core/base64.hpp"
#include "fmt/format.h"
#include "term/term.hpp"

// How the core answers the control functions a program sends: C0 controls, escape and control
// sequences, operating-system commands.
namespace term {

namespace {

// How a DEC private mode number maps to a mode bit, for setting and reporting.
struct PrivateMode {
  std::uint16_t number;
  std::uint32_t bit;
};
// set_mode handles 6, 1000, 1002 and 1003 in its own switch before it gets to this table, so those
// entries serve report_mode alone. The alternate-screen numbers and 1048 are absent because they
// need more than flipping a bit.
constexpr PrivateMode kPrivateModes[] = {
    {1, mode::kAppCursor},       {12, mode::kCursorBlink},     {25, mode::kShowCursor},
    {1000, mode::kMouseReportClick}, {1002, mode::kMouseDrag}, {1003, mode::kMouseMotion},
    {1004, mode::kFocusInOut},   {1005, mode::kUtf8Mouse},     {1006, mode::kSgrMouse},
    {1007, mode::kAlternateScroll}, {2004, mode::kBracketedPaste}, {2026, mode::kSyncUpdate},
    {7, mode::kLineWrap},        {6, mode::kOrigin},
};

// Accepts a field only if all of it is a decimal number: "12" gives 12, while "", "12x", "-1" and
// a value too large for size_t give nullopt. from_chars stops quietly at the first non-digit,
// hence the check that it reached the end.
std::optional<std::size_t> parse_index(std::string_view s) {
  std::size_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc{} || p != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

// Splits off the text up to the next ';'.
std::string_view next_field(std::string_view& rest) {
  // Without a ';' the whole text is the field and rest becomes empty, which is what ends the
  // callers' loops. "4;" and "4" therefore look the same afterwards, so callers that must know
  // whether the separator was there search for it themselves.
  const std::size_t semi = rest.find(';');
  std::string_view field = rest.substr(0, semi);
  rest = semi == std::string_view::npos ? std::string_view{} : rest.substr(semi + 1);
  return field;
}

}  // namespace

void Term::execute(std::uint8_t b) {
  switch (b) {
    case 0x07: emit(Bell{}); break;
    case 0x08: backspace(); break;
    case 0x09: put_tab(1); break;
    // Line feed, vertical tab and form feed act alike. The column is kept unless
    // line-feed/new-line mode is on.
    case 0x0A:
    case 0x0B:
    case 0x0C:
      linefeed();
      if (mode(mode::kLineFeedNewLine)) carriage_return();
      break;
    case 0x0D: carriage_return(); break;
    // Shift out and shift in only choose which charset slot is in use; esc_dispatch fills the
    // slots.
    case 0x0E: cursor().active_charset = 1; break;
    case 0x0F: cursor().active_charset = 0; break;
    default: break;
  }
}

void Term::esc_dispatch(const Intermediates& inter, std::uint8_t final) {
  const char i0 = inter.first();
  if (i0 == '(' || i0 == ')' || i0 == '*' || i0 == '+') {
    // The intermediate picks the slot to fill, G0 to G3, and the final byte picks the charset. An
    // unknown final returns before the store, so the slot keeps what it had.
    const std::size_t slot = i0 == '(' ? 0 : i0 == ')' ? 1 : i0 == '*' ? 2 : 3;
    Charset cs = Charset::Ascii;
    if (final == '0') {
      cs = Charset::DecSpecialGraphics;
    } else if (final == 'A') {
      cs = Charset::Uk;
    } else if (final != 'B') {
      return;
    }
    cursor().charsets[slot] = cs;
    return;
  }
  if (i0 == '#') {
    if (final == '8') decaln();
    return;
  }
  // Any other intermediate ends here. Without this check, a sequence such as ESC % 8 would be
  // taken for ESC 8 and restore the cursor.
  if (inter.count != 0) return;
  switch (final) {
    case 'D': linefeed(); break;
    case 'E':
      linefeed();
      carriage_return();
      break;
    // Indexes tabs_ directly, so tabs_ must cover every column the cursor can stand in.
    case 'H': tabs_[cursor().point.column] = true; break;
    case 'M': reverse_index(); break;
    case 'c': reset_state(false); break;
    case '7': save_cursor(); break;
    case '8': restore_cursor(); break;
    case '=': mode_ |= mode::kAppKeypad; break;
    case '>': mode_ &= ~mode::kAppKeypad; break;
    default: break;
  }
}

// Looks at the intermediate first, then the private prefix, and only then at the plain finals,
// because the same final byte means different things in each group.
void Term::csi_dispatch_other(const Params& params, const Intermediates& inter, std::uint8_t final) {
  const char prefix = inter.prefix;
  const char i0 = inter.first();
  // The plain cases below use n - 1 without a check, so they rely on count_or_one giving at least
  // 1.
  const std::size_t n = params.count_or_one(0);
  Cursor& cur = cursor();

  if (i0 == '$' && final == 'p') {
    report_mode(params, prefix == '?');
    return;
  }
  if (i0 == ' ' && final == 'q' && prefix == 0) {
    const std::uint16_t style = params.get(0);
    // Style 0 drops the program's choice, so cursor_style() falls back to the configured default.
    // Styles 1 to 6 come in pairs per shape, odd ones blinking: 3 picks kShapes[2], a blinking
    // underline, and 4 picks kShapes[3], a steady one. Higher numbers keep the current style.
    if (style == 0) {
      cursor_style_.reset();
    } else if (style <= 6) {
      static constexpr CursorShape kShapes[] = {CursorShape::Block, CursorShape::Block, CursorShape::Underline,
                                                CursorShape::Underline, CursorShape::Beam, CursorShape::Beam};
      cursor_style_ = CursorStyle{kShapes[style - 1], (style % 2) == 1};
    }
    damage_cursor();
    return;
  }
  if (i0 == '!' && final == 'p') {
    reset_state(true);
    return;
  }
  // An unhandled intermediate must not fall through to the plain meaning of its final byte: CSI 3
  // SP @ does nothing here, rather than inserting three blanks.
  if (i0 != 0) return;

  if (prefix == '?') {
    switch (final) {
      case 'h': set_mode(params, true, true); break;
      case 'l': set_mode(params, true, false); break;
      // The private erase forms do the same as the plain ones.
      case 'J': clear_screen(params.get(0)); break;
      case 'K': clear_line(params.get(0)); break;
      case 'n':
        if (params.get(0) == 6) {
          reply(fmt::format("\x1b[?{};{}R", cur.point.line + 1 - (cur.origin_mode ? static_cast<int>(scroll_top_) : 0),
                            cur.point.column + 1));
        }
        break;
      default: break;
    }
    return;
  }
  if (prefix == '>') {
    if (final == 'c' && params.get(0) == 0) reply("\x1b[>1;10;0c");
    return;
  }
  if (prefix != 0) return;

  switch (final) {
    case '@': insert_blank(n); break;
    case 'A': move_up(n); break;
    case 'B':
    case 'e': move_down(n); break;
    case 'C':
    // n is capped at the screen width, but the sum may still pass the right edge: column 70 plus
    // 200 on 80 columns asks for 150, so move_to has to take such columns.
    case 'a': move_to(cur.point.line, cur.point.column + std::min<std::size_t>(n, columns())); break;
    // Columns are unsigned, so the step is capped at the current column: moving 10 left from
    // column 3 gives 0 instead of wrapping round to a huge number.
    case 'D': move_to(cur.point.line, cur.point.column - std::min(n, cur.point.column)); break;
    case 'E':
      move_down(n);
      carriage_return();
      break;
    case 'F':
      move_up(n);
      carriage_return();
      break;
    case 'G':
    case '`': move_to(cur.point.line, n - 1); break;
    case 'H':
    case 'f': move_to_origin_relative(static_cast<int>(params.count_or_one(0)) - 1, params.count_or_one(1) - 1u); break;
    case 'I': put_tab(n); break;
    case 'J': clear_screen(params.get(0)); break;
    case 'K': clear_line(params.get(0)); break;
    case 'L': insert_lines(n); break;
    case 'M': delete_lines(n); break;
    case 'P': delete_chars(n); break;
    case 'S': scroll_up_region(scroll_top_, scroll_bottom_, n, true); break;
    case 'T': scroll_down_region(scroll_top_, scroll_bottom_, n); break;
    case 'X': erase_chars(n); break;
    case 'Z': backward_tab(n); break;
    case 'b':
      if (last_char_ != 0) {
        // Repeats the last character through print, so wrapping and the current attributes apply
        // as for typed text. The cap is one screenful, 1920 on an 80 by 24 screen, so a huge count
        // cannot hold up the terminal.
        const std::size_t reps = std::min(n, columns() * screen_lines());
        for (std::size_t k = 0; k < reps; ++k) print(last_char_);
      }
      break;
    case 'c':
      if (params.get(0) == 0) reply("\x1b[?62;22c");
      break;
    case 'd': move_to_origin_relative(static_cast<int>(n) - 1, cur.point.column); break;
    case 'g':
      if (params.get(0) == 0) {
        tabs_[cur.point.column] = false;
      } else if (params.get(0) == 3) {
        std::fill(tabs_.begin(), tabs_.end(), false);
      }
      break;
    case 'h': set_mode(params, false, true); break;
    case 'l': set_mode(params, false, false); break;
    case 'm': sgr(params); break;
    case 'n':
      if (params.get(0) == 5) {
        reply("\x1b[0n");
      } else if (params.get(0) == 6) {
        reply(fmt::format("\x1b[{};{}R", cur.point.line + 1 - (cur.origin_mode ? static_cast<int>(scroll_top_) : 0),
                          cur.point.column + 1));
      }
      break;
    // The raw parameters go through without the default of one or the step to 0-based lines;
    // set_scrolling_region has to interpret them.
    case 'r': set_scrolling_region(params.get(0), params.get(1)); break;
    case 's': save_cursor(); break;
    case 'u': restore_cursor(); break;
    default: break;
  }
}

// Applies each parameter in turn. A number that is not recognised is skipped and the ones after it
// still count.
void Term::set_mode(const Params& params, bool is_private, bool on) {
  for (std::size_t k = 0; k < params.count; ++k) {
    const std::uint16_t m = params.values[k];
    if (!is_private) {
      std::uint32_t bit = 0;
      if (m == 4) bit = mode::kInsert;
      if (m == 20) bit = mode::kLineFeedNewLine;
      if (bit != 0) mode_ = on ? (mode_ | bit) : (mode_ & ~bit);
      continue;
    }
    switch (m) {
      // The three alternate-screen modes differ in their flags: 47 only switches, 1047 clears when
      // leaving, and 1049 clears when entering and also deals with the cursor.
      case 47: swap_alt(on, false, false); continue;
      case 1047: swap_alt(on, !on, false); continue;
      case 1049: swap_alt(on, on, true); continue;
      case 1048:
        if (on) {
          save_cursor();
        } else {
          restore_cursor();
        }
        continue;
      case 6:
        // Origin mode is held twice: the cursor's flag is read by the position reports, the bit in
        // mode_ by report_mode, so both must change together. cursor() is fetched afresh because
        // an earlier parameter of the same sequence may have switched screens.
        cursor().origin_mode = on;
        mode_ = on ? (mode_ | mode::kOrigin) : (mode_ & ~mode::kOrigin);
        move_to_origin_relative(0, 0);
        continue;
      case 9:
      case 1000:
      case 1002:
      case 1003:
        // One mouse reporting mode at a time, as programs expect.
        mode_ &= ~mode::kMouseMode;
        // Switching off any of these numbers ends mouse reporting altogether: after 1003 is set,
        // resetting 1000 clears the motion bit too.
        if (on) {
          mode_ |= m == 1003 ? mode::kMouseMotion : m == 1002 ? mode::kMouseDrag : mode::kMouseReportClick;
        }
        continue;
      default: break;
    }
    for (const auto& pm : kPrivateModes) {
      if (pm.number == m) {
        mode_ = on ? (mode_ | pm.bit) : (mode_ & ~pm.bit);
        if (pm.bit == mode::kShowCursor) damage_cursor();
        if (pm.bit == mode::kCursorBlink) {
          // Starts from the style in effect, so the shape stays as it is even when it comes from
          // the configuration. The result is stored as the program's own style and overrides the
          // default from then on.
          CursorStyle s = cursor_style();
          s.blinking = on;
          cursor_style_ = s;
        }
        break;
      }
    }
  }
}

// Answers for the first parameter only. State 1 means set, 2 means reset and 0 means unknown; with
// bracketed paste on, a query for 2004 is answered with 2004;1.
void Term::report_mode(const Params& params, bool is_private) {
  const std::uint16_t m = params.get(0);
  int state = 0;  // not recognised
  if (is_private) {
    std::uint32_t bit = 0;
    // All three numbers report the same bit, whichever of them switched the screen.
    if (m == 47 || m == 1047 || m == 1049) bit = mode::kAltScreen;
    if (m == 9) state = 4;
    for (const auto& pm : kPrivateModes) {
      if (pm.number == m) bit = pm.bit;
    }
    if (bit != 0) state = mode(bit) ? 1 : 2;
    reply(fmt::format("\x1b[?{};{}$y", m, state));
  } else {
    if (m == 4) state = mode(mode::kInsert) ? 1 : 2;
    if (m == 20) state = mode(mode::kLineFeedNewLine) ? 1 : 2;
    reply(fmt::format("\x1b[{};{}$y", m, state));
  }
}

// Handles the parameters from index first on; sgr has already applied those before it. For
// 38;5;1;1 sgr sets the foreground and this starts at index 3 with bold.
void Term::sgr_from(const Params& params, std::size_t first) {
  Cursor& cur = cursor();
  Cell& t = cur.tmpl;
  // An empty sequence means the same as parameter 0. The underline colour sits on the cursor
  // rather than in the template cell, so it needs its own reset. The current hyperlink is not an
  // attribute here and survives.
  if (params.count == 0) {
    t.fg = kDefaultForeground;
    t.bg = kDefaultBackground;
    t.flags = 0;
    cur.underline_color.reset();
    return;
  }
  // Without subparameters (the usual case) every group is one parameter.
  const bool subs = params.sub_mask != 0;
  // Reads an extended colour (38/48/58) whose arguments start at index i; returns the index
  // after them.
  auto extended = [&](std::size_t i, std::optional<Color>& out) -> std::size_t {
    // Subparameters elsewhere in the sequence do not decide the form. In 4:3;38;5;1 the group of
    // 38 holds just itself, so it is still read in the semicolon form.
    const std::size_t end = subs ? params.group_end(i) : i + 1;
    if (end > i + 1) {
      // Colon form: 38:5:n, 38:2:r:g:b or 38:2:cs:r:g:b.
      const std::size_t args = end - (i + 1);
      const std::uint16_t kind = params.values[i + 1];
      if (kind == 5 && args >= 2) {
        out = Color::indexed(static_cast<std::uint8_t>(std::min<std::uint16_t>(params.values[i + 2], 255)));
      } else if (kind == 2 && args >= 4) {
        // Five or more arguments mean a colour space precedes red. For 38:2:0:10:20:30 at i = 0,
        // end is 6 and args is 5, so red is read at index 3, which is 10; without the colour
        // space, red is at index 2.
        const std::size_t r = args >= 5 ? i + 3 : i + 2;
        auto c8 = [&](std::size_t k) { return static_cast<std::uint8_t>(std::min<std::uint16_t>(params.values[k], 255)); };
        out = Color::rgb({c8(r), c8(r + 1), c8(r + 2)});
      }
      // An incomplete or unknown colon form sets no colour, but its end is known, so the
      // parameters after it are still applied.
      return end;
    }
    // Semicolon form: 38;5;n or 38;2;r;g;b.
    const std::uint16_t kind = params.get(i + 1);
    // Bounds are checked before the arguments are read, since the sequence may stop early, as in
    // 38;5.
    if (kind == 5 && i + 2 < params.count) {
      out = Color::indexed(static_cast<std::uint8_t>(std::min<std::uint16_t>(params.values[i + 2], 255)));
      return i + 3;
    }
    if (kind == 2 && i + 4 < params.count) {
      auto c8 = [&](std::size_t k) { return static_cast<std::uint8_t>(std::min<std::uint16_t>(params.values[k], 255)); };
      out = Color::rgb({c8(i + 2), c8(i + 3), c8(i + 4)});
      return i + 5;
    }
    return params.count;  // malformed: the rest cannot be read reliably
  };

  std::size_t i = first;
  while (i < params.count) {
    const std::uint16_t p = params.values[i];
    // Stepping by whole groups keeps subparameters from being read as attributes: the 3 in 4:3
    // selects an underline style and must not turn on italic.
    std::size_t next = subs ? params.group_end(i) : i + 1;
    switch (p) {
      case 0:
        t.fg = kDefaultForeground;
        t.bg = kDefaultBackground;
        t.flags = 0;
        cur.underline_color.reset();
        break;
      case 1: t.flags |= flags::kBold; break;
      case 2: t.flags |= flags::kDim; break;
      case 3: t.flags |= flags::kItalic; break;
      case 4: {
        UnderlineKind kind = UnderlineKind::Single;
        if (next > i + 1) {
          const std::uint16_t sub = params.values[i + 1];
          // The number is cast straight to the enum, so the enumerators of UnderlineKind must keep
          // the numeric order of subparameters 0 to 5. Larger values fall back to a single
          // underline.
          kind = sub <= 5 ? static_cast<UnderlineKind>(sub) : UnderlineKind::Single;
        }
        t.set_underline(kind);
        break;
      }
      case 5:
      case 6: t.flags |= flags::kBlink; break;
      case 7: t.flags |= flags::kInverse; break;
      case 8: t.flags |= flags::kHidden; break;
      case 9: t.flags |= flags::kStrikeout; break;
      case 21: t.set_underline(UnderlineKind::Double); break;
      // One code ends both bold and dim; there is no separate code for either here.
      case 22: t.flags &= static_cast<std::uint16_t>(~(flags::kBold | flags::kDim)); break;
      case 23: t.flags &= static_cast<std::uint16_t>(~flags::kItalic); break;
      case 24: t.set_underline(UnderlineKind::None); break;
      case 25: t.flags &= static_cast<std::uint16_t>(~flags::kBlink); break;
      case 27: t.flags &= static_cast<std::uint16_t>(~flags::kInverse); break;
      case 28: t.flags &= static_cast<std::uint16_t>(~flags::kHidden); break;
      case 29: t.flags &= static_cast<std::uint16_t>(~flags::kStrikeout); break;
      case 38:
      case 48:
      case 58: {
        std::optional<Color> c;
        // Replaces next, because the semicolon form uses up following parameters that would
        // otherwise run as attributes of their own. If c stays empty, the current colour is kept.
        next = extended(i, c);
        if (c) {
          if (p == 38) t.fg = *c;
          if (p == 48) t.bg = *c;
          if (p == 58) cur.underline_color = *c;
        }
        break;
      }
      case 39: t.fg = kDefaultForeground; break;
      case 49: t.bg = kDefaultBackground; break;
      case 59: cur.underline_color.reset(); break;
      default:
        // The eight normal colours map to 0 to 7 and the bright ones to 8 to 15: 31 gives 1, and
        // 93 gives 93 - 90 + 8 = 11.
        if (p >= 30 && p <= 37) t.fg = Color::named(p - 30);
        else if (p >= 40 && p <= 47) t.bg = Color::named(p - 40);
        else if (p >= 90 && p <= 97) t.fg = Color::named(p - 90 + 8);
        else if (p >= 100 && p <= 107) t.bg = Color::named(p - 100 + 8);
        break;
    }
    i = next;
  }
}

void Term::osc_dispatch(std::string_view data, bool bell) {
  std::string_view rest = data;
  const std::string_view cmd = next_field(rest);
  const auto number = parse_index(cmd);
  if (!number) return;
  switch (*number) {
    case 0:
    case 2:
      // rest is everything after the first ';', so a title may itself contain semicolons.
      title_ = std::string(rest);
      emit(TitleChanged{title_});
      break;
    case 4: osc_palette(rest, bell); break;
    case 8: osc_hyperlink(rest); break;
    case 10:
    case 11:
    case 12: osc_color(named::kForeground + (*number - 10), rest, bell); break;
    case 52: osc_clipboard(rest); break;
    case 104:
      // Without arguments the whole 256-colour palette is reset, otherwise just the listed
      // indices. Malformed or too large ones are skipped. The dynamic colours above 255 are left
      // to 110 to 112.
      if (rest.empty()) {
        for (std::size_t k = 0; k < 256; ++k) colors_[k].reset();
      } else {
        while (!rest.empty()) {
          if (auto idx = parse_index(next_field(rest)); idx && *idx < 256) colors_[*idx].reset();
        }
      }
      full_damage_ = true;
      break;
    case 110:
    case 111:
    case 112:
      colors_[named::kForeground + (*number - 110)].reset();
      full_damage_ = true;
      break;
    default: break;
  }
}

// Reads index and colour pairs, as in 1;?;2;?. A bad index ends the loop, with earlier pairs
// already applied, while a bad colour skips only its own pair.
void Term::osc_palette(std::string_view rest, bool bell) {
  // Replies end the way the query did. The pointer refers to a string literal, so the formatter
  // below may keep it after this function has returned.
  const char* term = bell ? "\a" : "\x1b\\";
  while (!rest.empty()) {
    const auto index = parse_index(next_field(rest));
    const std::string_view spec = next_field(rest);
    if (!index || *index > 255) return;
    const std::size_t i = *index;
    if (spec == "?") {
      // The answer is not built here: the event carries a function that turns the colour into the
      // reply text, with the index and terminator captured by value.
      emit(ColorRequest{i, [i, term](Rgb c) { return fmt::format("\x1b]4;{};{}{}", i, format_color_spec(c), term); }});
    } else if (auto rgb = parse_color_spec(spec)) {
      colors_[i] = *rgb;
      // Cells store a palette index, so a new colour can change cells anywhere on the screen.
      full_damage_ = true;
    }
  }
}

void Term::osc_color(std::size_t index, std::string_view rest, bool bell) {
  const char* term = bell ? "\a" : "\x1b\\";
  // "OSC 10;fg;bg;cursor" sets or queries the following dynamic colours in turn.
  while (!rest.empty() && index <= named::kCursor) {
    const std::string_view spec = next_field(rest);
    // Each answer carries the code of its own colour, not the one the sequence began with: for
    // 10;?;? the second reply says 11.
    const std::size_t code = 10 + (index - named::kForeground);
    if (spec == "?") {
      emit(ColorRequest{index, [code, term](Rgb c) { return fmt::format("\x1b]{};{}{}", code, format_color_spec(c), term); }});
    } else if (auto rgb = parse_color_spec(spec)) {
      colors_[index] = *rgb;
      full_damage_ = true;
    }
    ++index;
  }
}

void Term::osc_hyperlink(std::string_view rest) {
  const std::size_t semi = rest.find(';');
  // Only the first ';' separates parameters from address, so the address may contain more of them.
  // An empty address ends the current link.
  if (semi == std::string_view::npos) return;
  const std::string_view params = rest.substr(0, semi);
  const std::string_view uri = rest.substr(semi + 1);
  if (uri.empty()) {
    link_.reset();
    return;
  }
  std::string id;
  std::string_view ps = params;
  while (!ps.empty()) {
    const std::size_t colon = ps.find(':');
    const std::string_view kv = ps.substr(0, colon);
    ps = colon == std::string_view::npos ? std::string_view{} : ps.substr(colon + 1);
    // Parameters are key=value pairs split by ':'. Keys other than id are ignored, and the last id
    // given wins.
    if (kv.starts_with("id=")) id = std::string(kv.substr(3));
  }
  // Cells of one link without an id still belong together: give it one of our own.
  if (id.empty()) id = fmt::format("{}_term", next_link_id_++);
  // Each opening makes a new constant object instead of changing the old one, so anything still
  // holding the previous link keeps it intact.
  link_ = std::make_shared<const Hyperlink>(Hyperlink{std::move(id), std::string(uri)});
}

void Term::osc_clipboard(std::string_view rest) {
  const std::size_t semi = rest.find(';');
  if (semi == std::string_view::npos) return;
  const std::string_view which = rest.substr(0, semi);
  const std::string_view payload = rest.substr(semi + 1);
  // Programs may set the clipboard; reading it back ("?") would leak it to them.
  if (payload == "?") return;
  // Any setting other than these two blocks the store, and this is checked before the payload is
  // decoded.
  if (config_.osc52 != ClipboardAccess::CopyOnly && config_.osc52 != ClipboardAccess::CopyPaste) return;
  auto text = core::base64_decode(payload, core::Base64::Lenient);
  if (!text) return;
  // The first of c, p or s in the list decides the target, so "pc" gives p. An empty list, or one
  // with none of these letters, means c.
  char clipboard = 'c';
  for (char c : which) {
    if (c == 'c') {
      clipboard = 'c';
      break;
    }
    if (c == 'p' || c == 's') {
      clipboard = c;
      break;
    }
  }
  emit(ClipboardStore{clipboard, std::move(*text)});
}

}  // namespace term
