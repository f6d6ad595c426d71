/*
 * Turns command lines into window input in three stages. A reader thread takes lines from the path
 * and sends them over a channel, the driver task parses each into steps, and `dispatch_step` turns
 * a step into a window event. The task itself handles waits and steps that name elements, because
 * these need timers or the last frame's layout. A line is parsed only after the previous line's
 * steps are done, so input and marks keep the script's order.
 */
#include "app/driver.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <thread>

#include "core/error.hpp"
#include "core/text.hpp"
#include "core/unicode_case.hpp"
#include "ui/keymap.hpp"

namespace driver {
namespace {

using namespace std::chrono_literals;

// Words split at Unicode white space, empty pieces dropped.
std::vector<std::string> split_words(std::string_view line) {
  std::vector<std::string> words;
  for (auto w : core::split_unicode_space(line)) words.emplace_back(w);
  return words;
}

// The raw line after its first U+0020, kept exactly.
std::string_view rest_of_line(std::string_view line) {
  // The result is a view into `line` and lasts no longer than it. Only the first space goes: "type
  // a" gives " a".
  const auto space = line.find(' ');
  return space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
}

// The pointer moves there first, so the press lands where it already is. `clicks` is the count
// reported with the press and release, not a number of repeats: a double click takes two calls,
// with 1 and then 2.
void add_click(std::vector<DriverStep>& out, ui::MouseButton button, float x, float y, std::uint64_t clicks) {
  out.emplace_back(Move{x, y, false});
  out.emplace_back(Press{button, x, y, clicks});
  out.emplace_back(Release{button, x, y, clicks});
}

// A press at the first point, twelve held moves to the second with a frame's pause after each,
// and the release there.
void add_drag(std::vector<DriverStep>& out, float x, float y, float x2, float y2) {
  // From 0 to 120 the held moves land on 10, 20 and so on up to 120, so the pointer has reached
  // the end before the release.
  out.emplace_back(Move{x, y, false});
  out.emplace_back(Press{ui::MouseButton::Left, x, y, 1});
  for (int i = 1; i <= 12; ++i) {
    out.emplace_back(Move{x + (x2 - x) * static_cast<float>(i) / 12.0f, y + (y2 - y) * static_cast<float>(i) / 12.0f,
                       true});
    out.emplace_back(Wait{16});
  }
  out.emplace_back(Release{ui::MouseButton::Left, x2, y2, 1});
}

void write_missing(const std::string& id) {
  const std::string missing = "DRIVER no element " + id + "\n";
  std::fwrite(missing.data(), 1, missing.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

void write_mark_to_stderr(std::string_view text) {
  std::string line = "MARK ";
  line += text;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

float parse_number(std::string_view word) {
  if (word.empty()) return 0;
  std::string_view digits = word;
  // from_chars takes a leading "-" but not a "+".
  if (digits.front() == '+') {
    // "+5" becomes "5". A second sign is refused here because from_chars would accept the "-5"
    // left over from "+-5".
    digits.remove_prefix(1);
    if (digits.empty() || digits.front() == '-' || digits.front() == '+') return 0;
  }
  const char* const last = digits.data() + digits.size();
  float value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), last, value);
  // The whole word must be a number: "12px" stops at the "p" and gives 0. A number out of range
  // still passes, since from_chars reports its end as well.
  if (end != last) return 0;
  if (ec == std::errc::result_out_of_range) {
    // A number past the float range reads as infinity (an exponent too small: as zero), as the
    // float syntax rounds it; "wait 1e39" then waits the longest, not nothing.
    const bool negative = digits.front() == '-';
    double wide = 0;
    // A range error does not say whether the number was too large or too small, so the wider type
    // decides: 1e39 fits a double and is above the float limit, 1e-60 fits and is not. Where the
    // double fails too, the exponent's sign settles it: 1e400 is huge, 1e-400 is not.
    const auto [wide_end, wide_ec] = std::from_chars(digits.data(), last, wide);
    const bool huge = wide_ec == std::errc{} && wide_end == last
                          ? std::fabs(wide) > static_cast<double>(std::numeric_limits<float>::max())
                          : digits.find_first_of("eE") != std::string_view::npos &&
                                digits.find("-", digits.find_first_of("eE")) == std::string_view::npos;
    if (!huge) return negative ? -0.0f : 0.0f;
    return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
  }
  if (ec != std::errc{}) return 0;
  return value;
}

std::uint64_t wait_millis(float ms) {
  if (std::isnan(ms) || ms <= 0) return 0;
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  // 2^64 is exactly representable as a float; anything at or above it saturates.
  if (ms >= 18446744073709551616.0f) return kMax;
  // The cast drops the fraction, so 1.9 gives 1. Casting a float outside the integer's range is
  // undefined, so the checks above must come first.
  return static_cast<std::uint64_t>(ms);
}

std::vector<DriverStep> type_text_steps(std::string_view text) {
  std::vector<DriverStep> out;
  for (char32_t c : core::utf8_to_u32(text)) out.emplace_back(Char{c});
  return out;
}

// Unknown commands yield no steps, and neither do "key", "clickid", "rclickid", "dragid" or "drop"
// with too few words. A missing number reads as 0 instead: "click 10" clicks at (10, 0).
std::vector<DriverStep> parse_line(std::string_view line, const MarkSink& mark) {
  const auto words = split_words(line);
  std::vector<DriverStep> out;
  if (words.empty()) return out;
  const std::string& command = words.front();
  auto arg = [&](std::size_t k) { return k < words.size() ? parse_number(words[k]) : 0.0f; };
  const float x = arg(1), y = arg(2);

  if (command == "move") {
    out.emplace_back(Move{x, y, false});
  } else if (command == "hold") {
    out.emplace_back(Move{x, y, true});
  } else if (command == "press") {
    out.emplace_back(Move{x, y, false});
    out.emplace_back(Press{ui::MouseButton::Left, x, y, 1});
  } else if (command == "release") {
    out.emplace_back(Release{ui::MouseButton::Left, x, y, 1});
  } else if (command == "click") {
    add_click(out, ui::MouseButton::Left, x, y, 1);
  } else if (command == "dclick") {
    add_click(out, ui::MouseButton::Left, x, y, 1);
    add_click(out, ui::MouseButton::Left, x, y, 2);
  } else if (command == "rclick") {
    add_click(out, ui::MouseButton::Right, x, y, 1);
  } else if (command == "mclick") {
    add_click(out, ui::MouseButton::Middle, x, y, 1);
  } else if (command == "back") {
    add_click(out, ui::MouseButton::Back, x, y, 1);
  } else if (command == "forward") {
    add_click(out, ui::MouseButton::Forward, x, y, 1);
  } else if (command == "drag") {
    add_drag(out, x, y, arg(3), arg(4));
  } else if (command == "scroll" || command == "cscroll") {
    out.emplace_back(Move{x, y, false});
    out.emplace_back(ScrollLines{x, y, arg(3), command == "cscroll"});
  } else if (command == "pscroll") {
    out.emplace_back(Move{x, y, false});
    out.emplace_back(ScrollPixels{x, y, arg(3)});
  } else if (command == "key") {
    if (words.size() > 1) out.emplace_back(Keystroke{words[1]});
  } else if (command == "type") {
    for (auto& step : type_text_steps(rest_of_line(line))) out.push_back(std::move(step));
  } else if (command == "wait") {
    out.emplace_back(Wait{wait_millis(arg(1))});
  } else if (command == "mark") {
    // Calling an empty std::function throws, so a caller without a sink needs this check.
    if (mark) mark(rest_of_line(line));
  } else if (command == "resize") {
    out.emplace_back(Resize{x, y});
  } else if (command == "clickid" || command == "rclickid") {
    // The id is the rest of the line: menu rows' ids carry their label, spaces included.
    if (const auto id = rest_of_line(line); !id.empty())
      out.emplace_back(ClickOn{command == "clickid" ? ui::MouseButton::Left : ui::MouseButton::Right, std::string(id)});
  } else if (command == "dragid") {
    // "dragid FROM TO [DX DY]": two ids without white space, then where to let go from TO's centre.
    if (words.size() > 2) out.emplace_back(DragOn{words[1], words[2], arg(3), arg(4)});
  } else if (command == "drop") {
    // "drop X Y PATH...": the paths are the words after the point (none with white space).
    if (words.size() > 3) {
      std::string paths = words[3];
      // A word holds no white space, so a newline can join the paths and `dispatch_step` can split
      // them again without loss: "drop 5 5 /a /b" carries "/a" and "/b" in one text.
      for (std::size_t k = 4; k < words.size(); ++k) paths += "\n" + words[k];
      out.emplace_back(Move{x, y, false});
      out.emplace_back(Drop{x, y, std::move(paths)});
    }
  }
  return out;
}

namespace {
// Depth first, as the frame was painted; nothing inside a culled element counts, since its bounds
// are not kept up to date.
bool find_drawn(ui::AnyElement& e, std::string_view id, std::optional<ui::Point>& out) {
  if (!e || e.culled()) return false;
  if (const auto* eid = e.get()->element_id(); eid && *eid == id) {
    out = e.bounds().center();
    return true;
  }
  bool found = false;
  e.get()->for_each_child([&](ui::AnyElement& c) {
    // The callback has no way to end the walk, so `found` turns the remaining calls into no-ops
    // and keeps a later match from replacing `out`.
    if (!found) found = find_drawn(c, id, out);
  });
  return found;
}
}  // namespace

std::optional<ui::Point> element_centre(ui::Window& window, std::string_view id) {
  std::optional<ui::Point> out;
  (void)find_drawn(window.root_element(), id, out);
  return out;
}

// The branch is picked at compile time from the step's type. Wait, ClickOn and DragOn have no
// branch and do nothing here; a newly added step type would also pass silently until it gets one.
void dispatch_step(const DriverStep& step, ui::Window& window, ui::App&) {
  std::visit(
      [&](const auto& s) {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, Move>) {
          ui::MouseMoveEvent ev;
          ev.position = {s.x, s.y};
          if (s.left_held) ev.pressed_button = ui::MouseButton::Left;
          window.dispatch_input(ev);
        } else if constexpr (std::is_same_v<S, Press>) {
          ui::MouseDownEvent ev;
          ev.button = s.button;
          ev.position = {s.x, s.y};
          ev.click_count = static_cast<int>(std::min<std::uint64_t>(s.clicks, std::numeric_limits<int>::max()));
          ev.first_mouse = false;
          window.dispatch_input(ev);
        } else if constexpr (std::is_same_v<S, Release>) {
          ui::MouseUpEvent ev;
          ev.button = s.button;
          ev.position = {s.x, s.y};
          ev.click_count = static_cast<int>(std::min<std::uint64_t>(s.clicks, std::numeric_limits<int>::max()));
          window.dispatch_input(ev);
        } else if constexpr (std::is_same_v<S, ScrollLines>) {
          ui::ScrollWheelEvent ev;
          ev.position = {s.x, s.y};
          ev.delta = {ui::ScrollDelta::Unit::Lines, {0, s.delta}};
          ev.modifiers.control = s.control;
          ev.touch_phase = ui::TouchPhase::Moved;
          window.dispatch_input(ev);
        } else if constexpr (std::is_same_v<S, ScrollPixels>) {
          ui::ScrollWheelEvent ev;
          ev.position = {s.x, s.y};
          ev.delta = {ui::ScrollDelta::Unit::Pixels, {0, s.delta}};
          ev.touch_phase = ui::TouchPhase::Moved;
          window.dispatch_input(ev);
        } else if constexpr (std::is_same_v<S, Keystroke>) {
          if (auto k = core::Keystroke::parse(s.text)) window.dispatch_keystroke(*k);
        } else if constexpr (std::is_same_v<S, Char>) {
          window.dispatch_keystroke(ui::keystroke_for_char(s.c));
        } else if constexpr (std::is_same_v<S, Resize>) {
          window.resize(ui::Size{s.width, s.height});
        } else if constexpr (std::is_same_v<S, Drop>) {
          std::vector<std::string> paths;
          for (auto line : core::split(s.paths, '\n')) paths.emplace_back(line);
          window.dispatch_input(ui::FileDropEvent{{s.x, s.y}, std::move(paths)});
        }
      },
      step);
}

void read_command_lines(const std::filesystem::path& path, core::Sender<std::string> tx) {
  for (;;) {
    // Opening a named pipe blocks until a writer opens it, so this loop must stay off the UI
    // thread.
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    std::string line;
    // A pipe's writer may come and go: at its end (or on a bad line) open the path again.
    while (std::getline(in, line)) {
      // getline removes only the "\n". After a writer that ends lines with "\r\n", the "\r" would
      // otherwise become part of an id or of typed text.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!core::is_valid_utf8(line)) break;
      // A result that tests true means the line could not be delivered, so there is nobody left to
      // read for.
      if (tx.send(std::move(line))) return;
      line.clear();
    }
  }
}

// The parameters are taken by value because the task is detached and goes on after its caller
// returns; references to the caller's locals would dangle.
ui::Task<void> run(core::Receiver<std::string> rx, ui::WindowHandle window, ui::AsyncApp app, MarkSink mark) {
  for (;;) {
    std::optional<std::string> line = co_await ui::recv(rx);
    if (!line) co_return;
    const auto steps = parse_line(*line, mark);
    for (const auto& step : steps) {
      if (const auto* wait = std::get_if<Wait>(&step)) {
        // Timers take at most about 24 days at once; longer waits go in pieces.
        constexpr std::uint64_t kPiece = 86'400'000;
        // A wait of 200,000,000 ms runs as 86,400,000 twice and then 27,200,000. The test comes
        // after the timer, so "wait 0" still awaits one timer of zero length.
        for (std::uint64_t left = wait->ms;;) {
          const std::uint64_t piece = std::min(left, kPiece);
          co_await ui::timer(std::chrono::milliseconds(static_cast<std::int64_t>(piece)));
          left -= piece;
          if (left == 0) break;
        }
        continue;
      }
      // The application may have ended during the last await, so this is asked again before the
      // window is used.
      if (!app.is_alive()) co_return;
      if (const auto* on = std::get_if<ClickOn>(&step)) {
        // `at` stays empty when the id is not drawn and also when the callback does not run. Both
        // are reported as missing, and the script goes on with its next step.
        std::optional<ui::Point> at;
        (void)app.update_window(window, [&](ui::Window& w, ui::App&) { at = element_centre(w, on->id); });
        if (!at) {
          write_missing(on->id);
          continue;
        }
        std::vector<DriverStep> click;
        add_click(click, on->button, at->x, at->y, 1);
        for (const auto& part : click) {
          if (!app.is_alive()) co_return;
          (void)app.update_window(window, [&](ui::Window& w, ui::App& a) { dispatch_step(part, w, a); });
          co_await ui::timer(8ms);
        }
        continue;
      }
      if (const auto* on = std::get_if<DragOn>(&step)) {
        // Both ends are looked up in one window update, so they come from the same layout, and
        // they stay fixed for the whole drag.
        std::optional<ui::Point> from, to;
        (void)app.update_window(window, [&](ui::Window& w, ui::App&) {
          from = element_centre(w, on->from);
          to = element_centre(w, on->to);
        });
        if (!from || !to) {
          // When both are absent, only `from` is named.
          write_missing(from ? on->to : on->from);
          continue;
        }
        std::vector<DriverStep> drag;
        add_drag(drag, from->x, from->y, to->x + on->dx, to->y + on->dy);
        for (const auto& part : drag) {
          if (!app.is_alive()) co_return;
          if (const auto* pause = std::get_if<Wait>(&part)) {
            // The steps from `add_drag` include pauses, which `dispatch_step` would ignore, so
            // they are awaited here. Each held move takes 8 + 16 ms, which makes the timers of a
            // whole drag add up to 12 times 24 plus 3 times 8, or 312 ms.
            co_await ui::timer(std::chrono::milliseconds(static_cast<std::int64_t>(pause->ms)));
            continue;
          }
          (void)app.update_window(window, [&](ui::Window& w, ui::App& a) { dispatch_step(part, w, a); });
          co_await ui::timer(8ms);
        }
        continue;
      }
      (void)app.update_window(window, [&](ui::Window& w, ui::App& a) { dispatch_step(step, w, a); });
      co_await ui::timer(8ms);
    }
  }
}

void start(const std::string& path, ui::WindowHandle window, ui::App& app) {
  auto [tx, rx] = core::channel<std::string>();
  try {
    // The thread can sit blocked in an open or a read, so it is detached rather than joined, and
    // the lambda owns all it uses. The sender is moved in, which leaves no usable one behind in
    // this function.
    std::thread([path = std::filesystem::path(path), tx = std::move(tx)]() mutable {
      read_command_lines(path, std::move(tx));
    }).detach();
  } catch (const std::system_error&) {
    core::fatal("failed to spawn thread");
  }
  run(std::move(rx), window, ui::AsyncApp(app), write_mark_to_stderr).detach();
}

}  // namespace driver
