#include "views/pages/home/pasted_files.hpp"

#include <filesystem>
#include <system_error>

#include "core/strings.hpp"
#include "core/text.hpp"

namespace state::draft_attachments {

namespace {
bool names_existing_file(const std::string& path) {
  const std::filesystem::path p(path);
  if (!p.is_absolute()) return false;
  std::error_code ec;
  const auto status = std::filesystem::status(p, ec);  // follows links
  return !ec && std::filesystem::is_regular_file(status);
}
}  // namespace

std::string percent_decode(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Two characters must follow the percent sign: "%41" becomes "A", while a closing "%4" and
    // "%zz" stay as they are.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int hi = strings::hex_digit(text[i + 1]);
      const int lo = strings::hex_digit(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        bytes.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    bytes.push_back(text[i]);
  }
  // UTF-8 is checked on the whole text, because the bytes of one character can span several
  // escapes.
  return core::lossy_utf8(bytes);
}

std::optional<std::vector<PastedFile>> collect_pasted_files(const std::vector<std::string>& lines) {
  std::vector<PastedFile> out;
  out.reserve(lines.size());
  for (const auto& line : lines) {
    PastedFile file;
    std::string_view text = line;
    if (text.size() > 6 && text.starts_with("file://")) {
      text.remove_prefix(7);
      if (text.size() >= 9 && text.starts_with("localhost")) text.remove_prefix(9);
      file.path = percent_decode(text);
      file.from_url = true;
    } else {
      file.path = line;
    }
    // One line that fails drops the whole paste, while no lines at all give an empty list.
    if (!names_existing_file(file.path)) return std::nullopt;
    out.push_back(std::move(file));
  }
  return out;
}

}  // namespace state::draft_attachments
