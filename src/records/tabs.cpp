#include "records/tabs.hpp"

namespace records {

std::optional<AttachSplit> split_attach_header(std::string_view piece) {
  if (!piece.starts_with(kAttachOpening) || piece.size() < kAttachOpening.size() + 2) {
    return std::nullopt;
  }
  const auto end = piece.find("\x1b\\", kAttachOpening.size());
  if (end == std::string_view::npos) return std::nullopt;
  auto header = json::read_bytes<AttachHeader>(
      piece.substr(kAttachOpening.size(), end - kAttachOpening.size()));
  if (!header) return std::nullopt;
  return AttachSplit{std::move(*header), piece.substr(end + 2)};
}

}  // namespace records
