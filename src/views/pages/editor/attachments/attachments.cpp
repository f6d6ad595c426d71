/*
 * Turns attachment names into local paths: host text is first cut to one component, then joined
 * under a folder taken from the environment. The functions touch the disk just to look, and
 * neither create folders nor reserve a name.
 */
#include "views/pages/editor/attachments/attachments.hpp"

#include <fmt/format.h>

#include <cstdlib>

#include "core/text.hpp"

namespace views::pages::editor::attachments {

namespace {
// A variable set to the empty string counts as unset.
std::filesystem::path env_folder(const char* name) {
  const char* v = std::getenv(name);
  if (v && *v) return std::filesystem::path(v);
  std::error_code ec;
  auto temp = std::filesystem::temp_directory_path(ec);
  return ec ? std::filesystem::path("/tmp") : temp;
}
// symlink_status does not follow links, so a link whose target is gone still counts as taken.
bool is_taken(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::symlink_status(p, ec).type() != std::filesystem::file_type::not_found && !ec;
}
}  // namespace

std::filesystem::path downloads_folder() {
  if (const char* xdg = std::getenv("XDG_DOWNLOAD_DIR"); xdg && *xdg) return std::filesystem::path(xdg);
  return env_folder("USERPROFILE") / "Downloads";
}

std::filesystem::path attachments_cache_folder() { return env_folder("LOCALAPPDATA") / "vasdel" / "attachments"; }

std::string path_component(std::string_view text) {
  if (text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]))) text.remove_prefix(2);
  if (const auto cut = text.find_last_of("/\\"); cut != std::string_view::npos) text.remove_prefix(cut + 1);
  std::string name = core::lossy_utf8(text);
  // A NUL would end the name early wherever the system reads it.
  std::erase(name, '\0');
  // Checked after the NULs are erased, since removing one can leave an empty name or "..".
  if (name.empty() || name == "." || name == "..") return "attachment";
  return name;
}

std::filesystem::path cached_copy_path(const records::DocumentAttachment& a) {
  return attachments_cache_folder() / path_component(a.document_id) / path_component(a.id) / path_component(a.name);
}

std::filesystem::path unique_download_path(const std::filesystem::path& folder, std::string_view name) {
  const std::string plain = path_component(name);
  std::filesystem::path candidate = folder / plain;
  if (!is_taken(candidate)) return candidate;
  const auto dot = plain.rfind('.');
  // A leading dot starts no extension: ".env" becomes ".env (1)", while "a.tar.gz" becomes "a.tar
  // (1).gz".
  const bool has_ext = dot != std::string::npos && dot > 0;
  const std::string stem = has_ext ? plain.substr(0, dot) : plain;
  const std::string ext = has_ext ? plain.substr(dot) : std::string();
  for (std::uint64_t n = 1;; ++n) {
    candidate = folder / fmt::format("{} ({}){}", stem, n, ext);
    if (!is_taken(candidate)) return candidate;
  }
}

}  // namespace views::pages::editor::attachments
