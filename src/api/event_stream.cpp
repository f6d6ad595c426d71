/*
 * Gathers bytes into lines and lines into events, and calls the handler with a finished event's
 * text before push_chunk returns. A chunk may end anywhere, even inside a UTF-8 character, because
 * a line is decoded only once its line feed has come. The state carries the unfinished line and
 * data between calls, so each stream needs its own state and its chunks in order.
 */
#include "api/event_stream.hpp"

namespace event_stream {

namespace {

// Length of the valid UTF-8 sequence at the start of `s`, 0 when there is none.
std::size_t valid_sequence(std::string_view s) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = b(0);
  if (c < 0x80) return 1;
  std::size_t n = 0;
  // These bounds are for the second byte alone: E0 and F0 raise the lower one against overlong
  // forms, ED lowers the upper one against surrogates and F4 against values past U+10FFFF.
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut short counts as invalid, so E2 82 at the end of a line becomes two U+FFFD, one
  // per byte.
  if (s.size() < n) return 0;
  if (b(1) < lo || b(1) > hi) return 0;
  for (std::size_t i = 2; i < n; ++i)
    if (b(i) < 0x80 || b(i) > 0xBF) return 0;
  return n;
}

void take_line(SplitterState& state, std::string_view raw,
               const std::function<void(std::string_view)>& handler) {
  std::string line = to_text_lossy(raw);
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  if (line.empty()) {
    if (!state.data.empty()) {
      std::string data = std::move(state.data);
      state.data.clear();
      handler(data);
    }
    return;
  }
  if (line.size() >= 5 && line.starts_with("data:")) {
    std::string_view value = std::string_view(line).substr(5);
    if (value.starts_with(' ')) value.remove_prefix(1);
    if (!state.data.empty()) state.data.push_back('\n');
    state.data.append(value);
  }
}

}  // namespace

std::string to_text_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    const std::size_t n = valid_sequence(bytes);
    if (n == 0) {
      out.append("\xEF\xBF\xBD");
      bytes.remove_prefix(1);
    } else {
      out.append(bytes.substr(0, n));
      bytes.remove_prefix(n);
    }
  }
  return out;
}

void push_chunk(SplitterState& state, std::string_view chunk,
                const std::function<void(std::string_view data)>& handler) {
  state.line.append(chunk);
  std::size_t start = 0;
  for (std::size_t nl = state.line.find('\n'); nl != std::string::npos; nl = state.line.find('\n', start)) {
    take_line(state, std::string_view(state.line).substr(start, nl - start), handler);
    start = nl + 1;
  }
  // Erased once, after the loop: the views given to take_line point into this string.
  state.line.erase(0, start);
}

}  // namespace event_stream
