#pragma once

// Reads a "text/event-stream" answer (the host's events, a conversation's chat events, the
// writing assistant's text) chunk by chunk as the bytes arrive, cut anywhere, and hands over the
// data text of each complete event. Only the unfinished line and the data of the event being read
// are held between chunks.

#include <functional>
#include <string>
#include <string_view>

namespace remote::event_stream {

class EventStreamReader {
 public:
  using OnEvent = std::function<void(std::string_view data)>;

  // Appends `chunk` and hands every event it completes to `on_event`, inline, before the next
  // line is looked at. A line is decoded as UTF-8 with invalid bytes replaced and loses its
  // trailing "\r" and "\n"; "data:" lines (one space after the colon dropped) are joined by line
  // feeds; an empty line ends an event that has data; any other line (event names, ids, retry
  // times, comments) is ignored. An event whose ending empty line never comes is never handed on.
  void write_text_by_lines(std::string_view chunk, const OnEvent& on_event);

 private:
  void take_line(std::string_view raw, const OnEvent& on_event);

  std::string line_;  // bytes after the last line feed
  std::string data_;  // the data text of the event being read
};

}  // namespace remote::event_stream
