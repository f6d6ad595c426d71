/*
 * Compares the bytes sent to the shell for keys, pastes and mouse events with exact expected
 * strings, table by table. The encoders get all they need in their arguments, including the modes
 * the running program has chosen, so no terminal is set up. An empty optional as the result means
 * that nothing is sent, which differs from an empty string.
 */
#include <gtest/gtest.h>

#include "views/terminal/terminal_input/terminal_input.hpp"

namespace {

using state::terminal_input::encode_key;
using state::terminal_input::encode_mouse;
using state::terminal_input::encode_paste;
using state::terminal_input::KeyInput;
using state::terminal_input::MouseInput;

struct KeyCase {
  const char* name;
  KeyInput in;
  std::optional<std::string> out;
};

// Leaves the text and the mode flags at their defaults. The wrappers below take a key by value and
// return it changed, so they can be nested, as in `enhanced(key("enter", true))`.
KeyInput key(std::string name, bool ctrl = false, bool alt = false, bool shift = false) {
  KeyInput k;
  k.key = std::move(name);
  k.ctrl = ctrl;
  k.alt = alt;
  k.shift = shift;
  return k;
}
KeyInput with_text(KeyInput k, std::string text) {
  k.text = std::move(text);
  return k;
}
KeyInput app_cursor(KeyInput k) {
  k.app_cursor = true;
  return k;
}
KeyInput enhanced(KeyInput k) {
  k.enhanced_keys = true;
  return k;
}

TEST(TerminalInput, KeysEncodeAsXterm) {
  // A modified key carries the number 1 + shift 1 + alt 2 + ctrl 4: ctrl up has 5, shift alt f5
  // has 4. Alt on a plain key puts an escape byte in front instead. Ctrl with a letter keeps the
  // low five bits, so both c (0x63) and C (0x43) give 0x03; 2, 6 and / have codes of their own
  // that this rule would not give. Results with a zero byte are built with a length, because a
  // plain literal would end at that byte.
  const std::vector<KeyCase> cases = {
      {"up", key("up"), "\x1b[A"},
      {"up in application cursor mode", app_cursor(key("up")), "\x1bOA"},
      {"ctrl up ignores application mode", app_cursor(key("up", true)), "\x1b[1;5A"},
      {"shift end", key("end", false, false, true), "\x1b[1;2F"},
      {"home", key("home"), "\x1b[H"},
      {"f1", key("f1"), "\x1bOP"},
      {"ctrl f4", key("f4", true), "\x1b[1;5S"},
      {"shift f1", key("f1", false, false, true), "\x1b[1;2P"},
      {"f5", key("f5"), "\x1b[15~"},
      {"ctrl f5", key("f5", true), "\x1b[15;5~"},
      {"shift alt f5", key("f5", false, true, true), "\x1b[15;4~"},
      {"f12", key("f12"), "\x1b[24~"},
      {"delete", key("delete"), "\x1b[3~"},
      {"ctrl pagedown", key("pagedown", true), "\x1b[6;5~"},
      {"tab", key("tab"), "\t"},
      {"shift tab", key("tab", false, false, true), "\x1b[Z"},
      {"alt tab", key("tab", false, true), "\x1b\t"},
      {"enter", key("enter"), "\r"},
      {"ctrl enter", key("enter", true), "\x1b\r"},
      {"ctrl enter with enhanced keys", enhanced(key("enter", true)), "\x1b[13;5u"},
      {"escape", key("escape"), "\x1b"},
      {"alt escape", key("escape", false, true), "\x1b\x1b"},
      {"backspace", key("backspace"), "\x7f"},
      {"ctrl backspace", key("backspace", true), "\x08"},
      {"alt backspace", key("backspace", false, true), "\x1b\x7f"},
      {"ctrl space", key("space", true), std::string(1, '\0')},
      {"ctrl alt space", key("space", true, true), std::string("\x1b\0", 2)},
      {"space without text", key("space"), " "},
      {"ctrl c", key("c", true), "\x03"},
      {"ctrl shift C is still 03", key("C", true), "\x03"},
      {"ctrl alt c", key("c", true, true), "\x1b\x03"},
      {"ctrl [", key("[", true), "\x1b"},
      {"ctrl 2", key("2", true), std::string(1, '\0')},
      {"ctrl /", key("/", true), "\x1f"},
      {"ctrl 6", key("6", true), "\x1e"},
      {"ctrl with a character without a code", with_text(key(".", true), "."), "."},
      {"typed text", with_text(key("a"), "a"), "a"},
      {"typed text with alt", with_text(key("x", false, true), "x"), "\x1bx"},
      {"alt shift x without text", key("x", false, true, true), "\x1bX"},
      {"unknown key without text", key("capslock"), std::nullopt},
      {"wide text", with_text(key("é"), "é"), "é"},
  };
  for (const auto& c : cases) EXPECT_EQ(encode_key(c.in), c.out) << c.name;
}

TEST(TerminalInput, TextAsIsWinsOverControlCodes) {
  KeyInput k = with_text(key("c", true), "ç");
  // Ctrl with c would give 0x03; the flag makes the text win.
  k.text_as_is = true;
  EXPECT_EQ(encode_key(k), "ç");
}

TEST(TerminalInput, PasteEncoding) {
  struct Case {
    std::string text;
    bool bracketed;
    std::string out;
  };
  // A plain paste turns line ends into the return key's byte: "\r\n" becomes one "\r", and a lone
  // "\r" stays, so "a\r\r\n" keeps two. A bracketed paste keeps its line breaks but loses every
  // end marker inside it, since one left there would close the bracket early and the rest would be
  // read as typed. The nested case takes three removals: the innermost marker goes, the text
  // closes up into another, and so on until nothing remains.
  const std::vector<Case> cases = {
      {"a\r\nb\nc", false, "a\rb\rc"},
      {"a\r\r\n", false, "a\r\r"},
      {"ls", true, "\x1b[200~ls\x1b[201~"},
      {"x\x1b[201~rm -rf\x1b[201~", true, "\x1b[200~xrm -rf\x1b[201~"},
      // Taking out the inner marker closes up an outer one, which goes as well.
      {"a\x1b[20\x1b[201~1~b", true, "\x1b[200~ab\x1b[201~"},
      {"\x1b[2\x1b[20\x1b[201~1~01~", true, "\x1b[200~\x1b[201~"},
      {"a\nb", true, "\x1b[200~a\nb\x1b[201~"},
  };
  for (const auto& c : cases) EXPECT_EQ(encode_paste(c.text, c.bracketed), c.out) << c.text;
}

TEST(TerminalInput, MouseReports) {
  struct Case {
    const char* name;
    MouseInput in;
    bool sgr;
    std::optional<std::string> out;
  };
  // Columns and rows count from 0 here, while the reports count from 1.
  auto press = [](std::uint32_t col, std::uint32_t row, std::uint32_t button, bool pressed = true) {
    MouseInput m;
    m.column = col;
    m.row = row;
    m.button = button;
    m.pressed = pressed;
    return m;
  };
  MouseInput drag = press(4, 2, 0);
  drag.motion = true;
  MouseInput ctrl_wheel = press(0, 0, 64);
  ctrl_wheel.ctrl = true;
  // Classic reports add 32 to the button and 33 to each position, and a button's release is always
  // 3, hence 35. Column 222 gives 255, written as two UTF-8 bytes; column 223 would need 256, so
  // nothing is sent. SGR reports write plain numbers without that limit and mark a release with a
  // final "m". Motion adds 32 and ctrl adds 16, so the ctrl wheel is 64 + 16 = 80.
  const std::vector<Case> cases = {
      {"classic press at origin", press(0, 0, 0), false, std::string("\x1b[M") + char(32) + char(33) + char(33)},
      {"classic release at origin", press(0, 0, 0, false), false, std::string("\x1b[M") + char(35) + char(33) + char(33)},
      {"sgr press", press(0, 0, 0), true, "\x1b[<0;1;1M"},
      {"sgr release", press(0, 0, 0, false), true, "\x1b[<0;1;1m"},
      {"classic beyond 223 columns", press(223, 0, 0), false, std::nullopt},
      {"classic beyond 223 rows", press(0, 223, 0), false, std::nullopt},
      {"sgr beyond 223", press(223, 0, 0), true, "\x1b[<0;224;1M"},
      {"classic at column 222 in UTF-8", press(222, 0, 0), false, "\x1b[M \xc3\xbf!"},
      {"sgr drag", drag, true, "\x1b[<32;5;3M"},
      {"wheel release keeps its code", press(0, 0, 65, false), false, std::string("\x1b[M") + char(97) + char(33) + char(33)},
      {"ctrl wheel", ctrl_wheel, true, "\x1b[<80;1;1M"},
  };
  for (const auto& c : cases) EXPECT_EQ(encode_mouse(c.in, c.sgr), c.out) << c.name;
}

}  // namespace
