#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What a terminal sends for the user's keys, pastes and mouse actions: the bytes an
// xterm-compatible terminal writes to the program's input. Pure functions; the terminal view
// passes the modes the program switched on.
namespace state::terminal_input {

struct KeyInput {
  std::optional<std::string> text;  // the characters the key event carries
  std::string key;                  // the key's name: "a", "f5", "enter", "pagedown", ...
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
  bool app_cursor = false;     // application cursor keys
  bool enhanced_keys = false;  // the program asked for enhanced keyboard reports
  bool text_as_is = false;     // the event asks for its text to be sent unchanged
};

struct MouseInput {
  std::uint32_t column = 0;  // 0-based cells
  std::uint32_t row = 0;
  std::uint32_t button = 0;  // xterm button number: 0 left, 1 middle, 2 right, 64/65 wheel
  bool pressed = true;
  bool motion = false;
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
};

// The xterm forms of the function and editing keys, with the modifier parameter m (1 + 1 for
// Shift + 2 for Alt + 4 for Control; below 2 none is held): ESC [ n ~ or ESC [ n ; m ~, and
// ESC O c or ESC [ 1 ; m c.
std::string csi_tilde_sequence(unsigned m, unsigned n);
std::string ss3_sequence(unsigned m, char c);

// None when the key has nothing to send (the event goes on to the parents).
std::optional<std::string> encode_key(const KeyInput& input);
// Bracketed: wrapped in the paste brackets, with any closing bracket inside removed; else line
// ends become CR.
std::string encode_paste(std::string_view text, bool bracketed);
// None when the classic form cannot express the cell (beyond 223).
std::optional<std::string> encode_mouse(const MouseInput& input, bool sgr);

}  // namespace state::terminal_input
