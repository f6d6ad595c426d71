#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ui/app.hpp"
#include "ui/channel.hpp"

// Drives the main window from outside: another process writes one command per line into the
// path named by KT_DRIVER, and each line becomes input on the window, as if a user had produced
// it. A script uses it to replay user actions; "mark" lines let it line its own log up with the
// program's standard error.
namespace driver {

struct Move {
  float x = 0, y = 0;
  bool left_held = false;
  bool operator==(const Move&) const = default;
};
struct Press {
  ui::MouseButton button = ui::MouseButton::Left;
  float x = 0, y = 0;
  std::uint64_t clicks = 1;
  bool operator==(const Press&) const = default;
};
struct Release {
  ui::MouseButton button = ui::MouseButton::Left;
  float x = 0, y = 0;
  std::uint64_t clicks = 1;
  bool operator==(const Release&) const = default;
};
// A key press written in the key bindings' notation ("ctrl-shift-t"), parsed when it is
// performed: a text that does not parse is dropped then.
struct Keystroke {
  std::string text;
  bool operator==(const Keystroke&) const = default;
};
struct Char {
  char32_t c = 0;
  bool operator==(const Char&) const = default;
};
struct Wait {
  std::uint64_t ms = 0;
  bool operator==(const Wait&) const = default;
};
struct ScrollLines {
  float x = 0, y = 0, delta = 0;
  bool control = false;
  bool operator==(const ScrollLines&) const = default;
};
struct ScrollPixels {
  float x = 0, y = 0, delta = 0;
  bool operator==(const ScrollPixels&) const = default;
};
struct Resize {
  float width = 0, height = 0;
  bool operator==(const Resize&) const = default;
};

// Files dragged in from another program and dropped at a point, as the system hands them over:
// their paths, one a line.
struct Drop {
  float x = 0, y = 0;
  std::string paths;
  bool operator==(const Drop&) const = default;
};

// A click on the centre of the element with this id in the last drawn frame, wherever the layout
// put it: a script that names what it clicks does not break when a row moves. Resolved when it is
// performed; an id that is not drawn writes "DRIVER no element <id>" to standard error instead.
struct ClickOn {
  ui::MouseButton button = ui::MouseButton::Left;
  std::string id;
  bool operator==(const ClickOn&) const = default;
};

// A drag from the centre of one drawn element to the centre of another, both resolved when it is
// performed, in the same held steps as a "drag" between two points.
struct DragOn {
  std::string from, to;
  // Where on the target to let go, from its centre: a row that takes a drop above, into or below
  // itself by where the pointer is needs a point off its middle.
  float dx = 0, dy = 0;
  bool operator==(const DragOn&) const = default;
};

using DriverStep =
    std::variant<Move, Press, Release, Keystroke, Char, Wait, ScrollLines, ScrollPixels, Resize, Drop, ClickOn, DragOn>;

// Where "mark" lines go: standard error in the program, a recorder in tests.
using MarkSink = std::function<void(std::string_view text)>;
void write_mark_to_stderr(std::string_view text);

// The argument syntax: a decimal float with optional sign and exponent, or inf, infinity and nan
// in any case; anything else is 0.
float parse_number(std::string_view word);
// A wait's float as whole milliseconds: fractions dropped, negative and nan 0, saturating.
std::uint64_t wait_millis(float ms);

// The steps of one command line (its line ending already removed). A "mark" line writes its
// text to `mark` at once and yields no step.
std::vector<DriverStep> parse_line(std::string_view line, const MarkSink& mark = write_mark_to_stderr);
// The steps of typing `text`: one character each, in order (UTF-8 decoded; none for an empty text).
std::vector<DriverStep> type_text_steps(std::string_view text);

// The centre of the element with this id in the window's last frame, unless it was not drawn (or
// lay out of sight).
std::optional<ui::Point> element_centre(ui::Window& window, std::string_view id);

// Performs one step other than Wait, ClickOn and DragOn on the window.
void dispatch_step(const DriverStep& step, ui::Window& window, ui::App& app);

// The reader thread's body: follows the path across writers, sending each line; ends when the
// path cannot be opened or the driver task is gone.
void read_command_lines(const std::filesystem::path& path, core::Sender<std::string> tx);

// The driver task: performs the lines' steps in order, each non-wait step followed by 8 ms.
ui::Task<void> run(core::Receiver<std::string> rx, ui::WindowHandle window, ui::AsyncApp app, MarkSink mark);

// Starts the reader thread and the driver task on the main window.
void start(const std::string& path, ui::WindowHandle window, ui::App& app);

}  // namespace driver
