#include "views/pages/home/draft_attachments/pasted_files.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/paths.hpp"
#include "core/strings.hpp"
#include "core/text.hpp"

#ifdef _WIN32
#include <windows.h>
#endif

namespace draft_attachments {

namespace {
bool names_existing_file(const std::string& path) {
  const std::filesystem::path p(path);
  if (!p.is_absolute()) return false;
  // A link counts as what it leads to, as the files the composer attaches by other ways do: a link
  // to a file is that file, one to a folder or to nothing is refused.
  std::error_code ec;
  const auto status = std::filesystem::status(p, ec);
  return !ec && std::filesystem::is_regular_file(status);
}

// A path that only stands for another one: a symbolic link, or on Windows any reparse point whose
// tag is a name surrogate (a junction as well as a link, which the library reports as neither).
bool is_name_surrogate(const std::filesystem::path& p, const std::filesystem::file_status& own) {
  if (std::filesystem::is_symlink(own)) return true;
#ifdef _WIN32
  const DWORD attributes = GetFileAttributesW(p.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(p.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return IsReparseTagNameSurrogate(found.dwReserved0);
#else
  (void)p;
  return false;
#endif
}
}  // namespace

void add_paths(std::vector<std::filesystem::path>& attachments, const std::vector<std::filesystem::path>& paths) {
  for (const auto& p : paths) {
    // The path's own entry, not what a link leads to: a dropped link or junction is not attached,
    // so a file reached through one is attached only by its real path.
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(p, ec);
    if (ec || !std::filesystem::exists(status)) continue;
    if (std::filesystem::is_directory(status) || is_name_surrogate(p, status)) continue;
    // Only plain files can be uploaded: a pipe or a device would block or never end the read.
    if (!std::filesystem::is_regular_file(status)) continue;
    if (std::ranges::find(attachments, p) == attachments.end()) attachments.push_back(p);
  }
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

}  // namespace draft_attachments
