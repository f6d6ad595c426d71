#include "views/pages/home/draft_attachments/pasted_files.hpp"

#include <filesystem>
#include <system_error>

#include "core/paths.hpp"
#include "core/strings.hpp"
#include "core/text.hpp"

namespace state::draft_attachments {

namespace {
bool names_existing_file(const std::string& path) {
  const std::filesystem::path p(path);
  if (!p.is_absolute()) return false;
  // The line must name the file itself: a link, even one that leads to a file, is not taken.
  std::error_code ec;
  const auto status = std::filesystem::symlink_status(p, ec);
  return !ec && std::filesystem::is_regular_file(status);
}
}  // namespace

std::optional<std::vector<PastedFile>> collect_pasted_files(const std::vector<std::string>& lines) {
  std::vector<PastedFile> out;
  out.reserve(lines.size());
  for (const auto& line : lines) {
    PastedFile file;
    std::string_view text = line;
    if (text.size() > 6 && text.starts_with("file://")) {
      text.remove_prefix(7);
      if (text.size() >= 9 && text.starts_with("localhost")) text.remove_prefix(9);
      file.path = ::paths::percent_decode(text);
      file.from_url = true;
    } else {
      file.path = line;
    }
    if (!names_existing_file(file.path)) return std::nullopt;
    out.push_back(std::move(file));
  }
  return out;
}

}  // namespace state::draft_attachments
