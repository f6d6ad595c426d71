#include "remote/event_stream.hpp"

#include "core/text.hpp"

namespace remote::event_stream {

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
    if (!data_.empty()) {
      on_event(data_);
      data_.clear();  // keeps its capacity for the next event
    }
    return;
  }
  if (line.size() >= 5 && line.starts_with("data:")) {
    std::string_view value = line.substr(5);
    if (value.starts_with(' ')) value.remove_prefix(1);
    if (!data_.empty()) data_.push_back('\n');
    data_.append(value);
  }
}

void EventStreamReader::write_text_by_lines(std::string_view chunk, const OnEvent& on_event) {
  line_.append(chunk);
  std::size_t start = 0;
  for (std::size_t nl = line_.find('\n'); nl != std::string::npos; nl = line_.find('\n', start)) {
    take_line(std::string_view(line_).substr(start, nl - start), on_event);
    start = nl + 1;
  }
  line_.erase(0, start);
}

}  // namespace remote::event_stream
