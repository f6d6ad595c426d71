#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "records/tabs.hpp"

// The marker a host may put at the head of a terminal's byte stream when a view attaches: which
// stream follows, from which offset, whether an earlier attachment was resumed, and the size.
namespace state::terminal_attach {

// The header and the output after its terminator, a view into the chunk read.
struct AttachSplit {
  records::AttachHeader header;
  std::string_view output;
};

// The attach marker at the head of the first chunk of an attachment; none when the chunk does not
// begin with a marker that is closed in it and whose header reads (the chunk is then all output).
std::optional<AttachSplit> read_attach_marker(std::string_view chunk);
// The split points into the chunk: a temporary string would leave it dangling.
std::optional<AttachSplit> read_attach_marker(std::string&& chunk) = delete;

}  // namespace state::terminal_attach
