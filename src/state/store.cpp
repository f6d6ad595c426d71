/*
 * Reads whole files under a size cap and a UTF-8 check, and saves text by handing
 * core::write_atomic a target, an optional temporary name and the flush choice.
 */
#include "state/store.hpp"

#include <system_error>

#include <sys/stat.h>

#include "core/fs.hpp"
#include "core/text.hpp"

namespace state::store {
namespace fs = std::filesystem;

std::expected<std::string, ReadFailure> read_text(const fs::path& path) {
  std::error_code ec;
  const auto status = fs::status(path, ec);
  // Other status errors fall through, so the read itself decides whether the file is unusable.
  if (status.type() == fs::file_type::not_found) return std::unexpected(ReadFailure::missing);
  auto text = core::read_file(path, kMaxFileBytes);
  if (!text || !core::is_valid_utf8(*text)) return std::unexpected(ReadFailure::unusable);
  return std::move(*text);
}

core::Result<void> save_text(const fs::path& path, std::string_view text, TempName temp, core::Flush flush) {
  if (path.has_parent_path()) (void)core::create_private_directories(path.parent_path());
  std::optional<std::string> temp_name;
  if (temp == TempName::replace_ext) {
    // Only the file name is passed, without its folder: "app.theme.json" gives "app.theme.tmp".
    temp_name = fs::path(path.filename()).replace_extension("tmp").string();
  }
  return core::write_atomic(path, text, temp_name, flush);
}

}  // namespace state::store
