#pragma once

// Reads a "text/event-stream" answer (the host's events, a conversation's chat events, the
// writing assistant's text) chunk by chunk as the bytes arrive, cut anywhere, and hands over the
// data text of each complete event. Only the unfinished line and the data of the event being read
// are held between chunks, each up to its limit.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace remote::event_stream {
class EventStreamReader;
}

namespace strings {

// Appends `chunk` to `reader` and hands every event it completes to `on_event`, inline, before the
// next line is looked at. A line is decoded as UTF-8 with invalid bytes replaced and loses its
// trailing "\r" and "\n"; "data:" lines (one space after the colon dropped) are joined by line
// feeds; an empty line ends an event that has data; any other line (event names, ids, retry
// times, comments) is ignored. An event whose ending empty line never comes is never handed on.
// A line or an event over the reader's limit is dropped as it grows (nothing of it is kept) and
// reading goes on after the empty line that ends that event.
void write_text_by_lines(remote::event_stream::EventStreamReader& reader, std::string_view chunk,
                         const std::function<void(std::string_view data)>& on_event);

}  // namespace strings

namespace remote::event_stream {

struct Limits {
  std::size_t line = std::size_t(8) << 20;    // one line, without its line feed
  std::size_t event = std::size_t(16) << 20;  // the joined data text of one event
};

class EventStreamReader {
 public:
  using OnEvent = std::function<void(std::string_view data)>;

  explicit EventStreamReader(Limits limits = {}) : limits_(limits) {}

  // Events dropped for their size so far.
  std::size_t dropped() const { return dropped_; }

 private:
  friend void strings::write_text_by_lines(EventStreamReader& reader, std::string_view chunk, const OnEvent& on_event);
  void take_line(std::string_view raw, const OnEvent& on_event);
  void drop_event();

  Limits limits_;
  std::string line_;  // the unfinished line: bytes after the last line feed
  std::string data_;  // the data text of the event being read
  bool skipping_line_ = false;   // inside a line over the limit, until its line feed
  bool skipping_event_ = false;  // inside a dropped event, until its empty line
  std::size_t dropped_ = 0;
};

}  // namespace remote::event_stream
