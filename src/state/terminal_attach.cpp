/*
 * Splits a leading attach marker off a terminal chunk, reading the bytes between opening and
 * terminator as the header.
 */
#include "state/terminal_attach.hpp"

namespace state::terminal_attach {

std::optional<AttachSplit> read_attach_marker(std::string_view chunk) {
  const std::string_view opening = records::kAttachOpening;
  // The 2 leaves room for the terminator, ESC and a backslash, which is also skipped before the
  // output.
  if (!chunk.starts_with(opening) || chunk.size() < opening.size() + 2) return std::nullopt;
  const auto end = chunk.find("\x1b\\", opening.size());
  if (end == std::string_view::npos) return std::nullopt;
  auto header = json::read_bytes<records::AttachHeader>(chunk.substr(opening.size(), end - opening.size()));
  if (!header) return std::nullopt;
  return AttachSplit{std::move(*header), chunk.substr(end + 2)};
}

}  // namespace state::terminal_attach
