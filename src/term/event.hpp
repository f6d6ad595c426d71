#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <variant>

#include "term/color.hpp"

namespace term {

// Bytes the terminal answers with (device status, attributes, mode reports); they go to the
// program's input.
struct PtyWrite {
  std::string text;
};

// A program asked for the colour of a palette index (0..255, or 256 foreground, 257 background,
// 258 cursor). The owner decides the colour and sends `reply(colour)` as input.
struct ColorRequest {
  std::size_t index = 0;
  std::function<std::string(Rgb)> reply;
};

// A program stored text on a clipboard ('c' the clipboard, 'p' or 's' the primary selection).
struct ClipboardStore {
  char clipboard = 'c';
  std::string text;
};

struct TitleChanged {
  std::string title;
};
struct TitleReset {};
struct Bell {};

using Event = std::variant<PtyWrite, ColorRequest, ClipboardStore, TitleChanged, TitleReset, Bell>;

// Receives the core's events while it processes output (on the thread that feeds it).
class Listener {
 public:
  virtual ~Listener() = default;
  virtual void send_event(Event event) = 0;
};

}  // namespace term
