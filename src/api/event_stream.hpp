#pragma once

// Splits a server-sent event stream into the data texts of its events, chunk by chunk as the
// bytes arrive: only the unfinished line and the data of the current event are held between
// chunks.

#include <functional>
#include <string>
#include <string_view>

namespace event_stream {

struct SplitterState {
  std::string line;  // bytes after the last line feed
  std::string data;  // the data text of the event being read
};

// Every completed event with a data text that is not empty goes to `handler`. "data:" lines
// (one space after the colon dropped) are joined by line feeds; an empty line ends the event;
// other lines ("event:", "id:", comments) are ignored. Invalid UTF-8 is replaced, never refused.
void push_chunk(SplitterState& state, std::string_view chunk,
                const std::function<void(std::string_view data)>& handler);

// The text with each byte that does not start a valid UTF-8 sequence replaced by U+FFFD.
std::string to_text_lossy(std::string_view bytes);

}  // namespace event_stream
