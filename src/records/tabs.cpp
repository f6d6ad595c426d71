#include "records/tabs.hpp"

namespace records {

namespace {
void collect_panes(const PaneLayout& layout, std::vector<std::string>& out) {
  if (const auto* pane = std::get_if<PaneLayout::Pane>(&layout)) {
    out.push_back(pane->pane_id);
    return;
  }
  const auto& split = std::get<PaneLayout::Split>(layout);
  collect_panes(*split.first, out);
  collect_panes(*split.second, out);
}
}  // namespace

std::vector<std::string> PaneLayout::panes_in_order() const {
  std::vector<std::string> out;
  collect_panes(*this, out);
  return out;
}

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
