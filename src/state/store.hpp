#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/error.hpp"
#include "core/fs.hpp"
#include "json/describe.hpp"

// How every local file is read into its record and written back: a file that can't be used gives
// the record's default, silently; a save writes the whole pretty-printed text to a temporary file
// beside the target and renames it over the target, so a reader sees the old text or the new one,
// never a mix. A save that fails says why; the old file then stays as it was.
namespace state::store {

// Local files are small; anything larger is not one of ours and reads as unusable, so a stray
// huge file can neither exhaust memory nor stall the UI thread.
inline constexpr std::size_t kMaxFileBytes = std::size_t(8) << 20;

enum class ReadFailure { missing, unusable };

// The whole file as UTF-8 text: `missing` when it does not exist, `unusable` when it can't be
// opened or read, is too large, or is not valid UTF-8.
std::expected<std::string, ReadFailure> read_text(const std::filesystem::path& path);

// How the temporary file of a save is named.
enum class TempName {
  append_tmp,   // "<file>.json.tmp": most files
  replace_ext,  // the extension "json" replaced by "tmp": "<app id>.theme.tmp"
};

// Creates the folder (a failure there surfaces at the write), writes `text` to the temporary file
// and renames it over `path` (`flush`: core::write_atomic's).
[[nodiscard]] core::Result<void> save_text(const std::filesystem::path& path, std::string_view text,
                                           TempName temp = TempName::append_tmp,
                                           core::Flush flush = core::Flush::to_disk);

// Reads a record from a whole file; none when the file can't be used or doesn't read.
template <typename T>
std::optional<T> try_load(const std::filesystem::path& path) {
  auto text = read_text(path);
  if (!text) return std::nullopt;
  auto record = json::read<T>(*text);
  if (!record) return std::nullopt;
  return std::move(*record);
}

// The record, or `fallback` when the file can't be used.
template <typename T>
T load_or(const std::filesystem::path& path, T fallback) {
  if (auto r = try_load<T>(path)) return std::move(*r);
  return fallback;
}

template <typename T>
T load_or_default(const std::filesystem::path& path) {
  return load_or<T>(path, T{});
}

// Writes a described record in the pretty form.
template <typename T>
[[nodiscard]] core::Result<void> save_record(const std::filesystem::path& path, const T& record,
                                             TempName temp = TempName::append_tmp) {
  return save_text(path, json::write_indented(record), temp);
}

}  // namespace state::store
