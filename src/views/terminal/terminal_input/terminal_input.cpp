/*
 * Encodes key presses, pasted text and mouse events as the bytes a terminal program reads.
 * `encode_key` goes from named keys to control codes to plain text, and the first rule that
 * matches wins, so the order of its tests is part of the behaviour. The functions keep no state:
 * modes such as application cursor, bracketed paste and SGR mouse come in with each call. An empty
 * optional means the input has no encoding.
 */
#include "views/terminal/terminal_input/terminal_input.hpp"

#include <array>
#include <cctype>

#include "core/text.hpp"

namespace state::terminal_input {

namespace {

constexpr char kEsc = '\x1b';

// One plus a bit for each modifier: ctrl with shift is 1 + 1 + 4 = 6, and 1 means no modifier.
int modifier_param(const KeyInput& k) { return 1 + (k.shift ? 1 : 0) + (k.alt ? 2 : 0) + (k.ctrl ? 4 : 0); }
bool any_modifier(const KeyInput& k) { return k.shift || k.alt || k.ctrl; }

// Cursor keys, home and end: a final letter after SS3 or CSI.
std::optional<char> cursor_letter(std::string_view key) {
  if (key == "up") return 'A';
  if (key == "down") return 'B';
  if (key == "right") return 'C';
  if (key == "left") return 'D';
  if (key == "home") return 'H';
  if (key == "end") return 'F';
  return std::nullopt;
}

std::optional<char> pf_letter(std::string_view key) {
  if (key == "f1") return 'P';
  if (key == "f2") return 'Q';
  if (key == "f3") return 'R';
  if (key == "f4") return 'S';
  return std::nullopt;
}

// Keys sent as CSI n ~.
std::optional<int> tilde_number(std::string_view key) {
  struct Entry {
    std::string_view name;
    int n;
  };
  // The numbers have gaps (f5 is 15, f6 is 17, f11 is 23), so they are listed rather than
  // computed.
  static constexpr std::array<Entry, 12> kTable{{{"insert", 2},
                                                 {"delete", 3},
                                                 {"pageup", 5},
                                                 {"pagedown", 6},
                                                 {"f5", 15},
                                                 {"f6", 17},
                                                 {"f7", 18},
                                                 {"f8", 19},
                                                 {"f9", 20},
                                                 {"f10", 21},
                                                 {"f11", 23},
                                                 {"f12", 24}}};
  for (const auto& e : kTable)
    if (e.name == key) return e.n;
  return std::nullopt;
}

std::optional<char> control_code(char c) {
  // Keeping the low five bits makes both cases equal: 'c' (0x63) and 'C' (0x43) both give 0x03.
  // The digits and signs below need the table, since the same mask would give other codes for many
  // of them.
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return static_cast<char>(c & 0x1f);
  switch (c) {
    case ' ':
    case '@':
    case '2': return '\0';
    case '[':
    case '3': return '\x1b';
    case '\\':
    case '4': return '\x1c';
    case ']':
    case '5': return '\x1d';
    case '6': return '\x1e';
    case '-':
    case '/':
    case '_':
    case '7': return '\x1f';
    default: return std::nullopt;
  }
}

std::string with_alt(bool alt, std::string s) { return alt ? std::string(1, kEsc) + s : s; }

}  // namespace

std::string csi_tilde_sequence(unsigned m, unsigned n) {
  std::string s{kEsc, '['};
  s += std::to_string(n);
  // The modifier is left out when it is 1: delete is ESC [3~ and ctrl-delete is ESC [3;5~.
  if (m >= 2) s += ";" + std::to_string(m);
  return s + "~";
}

std::string ss3_sequence(unsigned m, char c) {
  // SS3 has no room for a parameter here, so a modified key changes to CSI: f1 is ESC O P, ctrl-f1
  // is ESC [1;5P.
  if (m < 2) return std::string{kEsc, 'O', c};
  return std::string{kEsc, '['} + "1;" + std::to_string(m) + c;
}

std::optional<std::string> encode_key(const KeyInput& k) {
  const std::string_view key = k.key;
  const int m = modifier_param(k);
  if (auto letter = cursor_letter(key)) {
    // Application cursor mode matters only for unmodified keys; with a modifier the CSI form is
    // used in both modes.
    if (!any_modifier(k)) return std::string{kEsc, k.app_cursor ? 'O' : '[', *letter};
    return std::string{kEsc, '['} + "1;" + std::to_string(m) + *letter;
  }
  if (auto letter = pf_letter(key)) return ss3_sequence(static_cast<unsigned>(m), *letter);
  if (auto n = tilde_number(key)) return csi_tilde_sequence(static_cast<unsigned>(m), static_cast<unsigned>(*n));
  if (key == "tab") {
    if (k.shift) return std::string{kEsc, '[', 'Z'};
    return with_alt(k.alt, "\t");
  }
  if (key == "enter") {
    // Shift-enter becomes ESC [13;2u. Without enhanced keys, shift, alt and ctrl all fall back to
    // the same ESC and carriage return.
    if ((k.shift || k.ctrl) && k.enhanced_keys) return std::string{kEsc, '['} + "13;" + std::to_string(m) + "u";
    return with_alt(any_modifier(k), "\r");
  }
  if (key == "escape") return with_alt(k.alt, std::string(1, kEsc));
  if (key == "backspace") return with_alt(k.alt, std::string(1, k.ctrl ? '\x08' : '\x7f'));
  // Handled by name, as "space" is too long for the one-character control test below. The string
  // is built with a count so that the zero byte is kept.
  if (key == "space" && k.ctrl) return with_alt(k.alt, std::string(1, '\0'));

  // Comes before the ctrl and alt rules, so this text goes out with neither a control code nor an
  // ESC prefix.
  if (k.text_as_is && k.text && !k.text->empty()) return *k.text;
  if (k.ctrl && key.size() == 1) {
    if (auto code = control_code(key[0])) return with_alt(k.alt, std::string(1, *code));
  }
  if (k.text && !k.text->empty()) return with_alt(k.alt, *k.text);
  if (key == "space") return with_alt(k.alt, " ");
  // Reached when the key brought no text: alt-shift-a is built from the key name as ESC A.
  if (k.alt && key.size() == 1) {
    const char c = k.shift ? static_cast<char>(std::toupper(static_cast<unsigned char>(key[0]))) : key[0];
    return std::string{kEsc, c};
  }
  return std::nullopt;
}

std::string encode_paste(std::string_view text, bool bracketed) {
  std::string out;
  // Twelve bytes are the two six-byte markers.
  out.reserve(text.size() + 12);
  if (bracketed) {
    static constexpr std::string_view kEnd = "\x1b[201~";
    out += "\x1b[200~";
    // Kept as a stack: a marker that the removal of an inner one would close up ("\x1b[20"
    // around a whole marker, then "1~") goes too, so no pasted text can end the paste early.
    for (const char ch : text) {
      out += ch;
      // The size test keeps the opening marker out of the match, so `out` never shrinks below it.
      if (out.size() >= 6 + kEnd.size() && std::string_view(out).ends_with(kEnd)) out.resize(out.size() - kEnd.size());
    }
    out += kEnd;
    return out;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A CR LF pair becomes one CR, so "a\r\nb" presses enter once, not twice; a lone LF also
    // becomes CR.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += '\r';
      ++i;
    } else {
      out += c == '\n' ? '\r' : c;
    }
  }
  return out;
}

std::optional<std::string> encode_mouse(const MouseInput& in, bool sgr) {
  // Flags are added to the button number: button 0 dragged with ctrl is 0 + 32 + 16 = 48.
  std::uint32_t code = in.button + (in.motion ? 32 : 0) + (in.shift ? 4 : 0) + (in.alt ? 8 : 0) + (in.ctrl ? 16 : 0);
  if (sgr) {
    // Positions count from 1 on the wire, and the final letter tells press from release, so the
    // button number survives a release.
    return "\x1b[<" + std::to_string(code) + ";" + std::to_string(in.column + 1) + ";" + std::to_string(in.row + 1) +
           (in.pressed ? "M" : "m");
  }
  // The largest position written below is 222 + 33 = 255; cells further out give no report in this
  // form.
  if (in.column + 1 > 223 || in.row + 1 > 223) return std::nullopt;
  // This form has no release letter, so the low two bits are set to 3 and the button is lost,
  // while modifier bits stay. Buttons from 64 up keep their code.
  if (!in.pressed && in.button < 64) code |= 3;
  std::string out = "\x1b[M";
  core::append_utf8(out, code + 32);
  core::append_utf8(out, in.column + 33);
  core::append_utf8(out, in.row + 33);
  return out;
}

}  // namespace state::terminal_input
