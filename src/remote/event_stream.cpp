/*
 * Cuts arriving chunks into lines and gathers their data into events. write_text_by_lines keeps
 * the unfinished line and passes whole ones to take_line, which collects data until an empty line
 * sends it out. Either calls drop_event when its limit is passed. Two flags carry a skip from one
 * chunk to the next, one for the line and one for its event.
 */
#include "remote/event_stream.hpp"

#include "core/text.hpp"

namespace remote::event_stream {

void EventStreamReader::drop_event() {
  data_.clear();
  data_.shrink_to_fit();
  // A second oversized line inside an event already dropped is not counted again.
  if (!skipping_event_) ++dropped_;
  skipping_event_ = true;
}

void EventStreamReader::take_line(std::string_view raw, const OnEvent& on_event) {
  // Most lines are valid UTF-8 and need no copy to be read.
  std::string repaired;
  std::string_view line = raw;
  if (!core::is_valid_utf8(raw)) {
    repaired = core::lossy_utf8(raw);
    line = repaired;
  }
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  if (line.empty()) {
    skipping_event_ = false;
    if (!data_.empty()) {
      on_event(data_);
      data_.clear();  // keeps its capacity for the next event
    }
    return;
  }
  if (skipping_event_) return;
  if (line.size() >= 5 && line.starts_with("data:")) {
    std::string_view value = line.substr(5);
    if (value.starts_with(' ')) value.remove_prefix(1);
    // The 1 is the joining line feed: 3 bytes held and 4 new ones make 8.
    const std::size_t joined = data_.empty() ? value.size() : data_.size() + 1 + value.size();
    if (joined > limits_.event) {
      drop_event();
      return;
    }
    if (!data_.empty()) data_.push_back('\n');
    data_.append(value);
  }
}

}  // namespace remote::event_stream

namespace strings {

void write_text_by_lines(remote::event_stream::EventStreamReader& reader, std::string_view chunk,
                         const std::function<void(std::string_view data)>& on_event) {
  auto& line_ = reader.line_;
  auto& skipping_line_ = reader.skipping_line_;
  const auto& limits_ = reader.limits_;
  // Only the new bytes are searched: the unfinished line is known to hold no line feed.
  while (!chunk.empty()) {
    const std::size_t nl = chunk.find('\n');
    const std::string_view part = chunk.substr(0, nl);
    chunk = nl == std::string_view::npos ? std::string_view() : chunk.substr(nl + 1);
    if (skipping_line_) {
      if (nl != std::string_view::npos) skipping_line_ = false;
      continue;
    }
    // line_ grows only after this check, so it stays within the limit and the subtraction cannot
    // wrap.
    if (part.size() > limits_.line - line_.size()) {
      line_.clear();
      line_.shrink_to_fit();
      reader.drop_event();
      // If this chunk already holds the line feed, the long line is over and only its event is
      // still skipped.
      skipping_line_ = nl == std::string_view::npos;
      continue;
    }
    if (nl == std::string_view::npos) {
      line_.append(part);
      break;
    }
    if (line_.empty()) {
      reader.take_line(part, on_event);
    } else {
      line_.append(part);
      reader.take_line(line_, on_event);
      line_.clear();
    }
  }
}

}  // namespace strings
