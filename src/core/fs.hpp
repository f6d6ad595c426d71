#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.hpp"

namespace core {

// Whether a replace waits for the disk: the new text before the name points at it, and the
// rename after. `none` only where losing the write to a crash loses nothing: a file holding what
// its absence reads as.
enum class Flush : bool { none, to_disk };

// Writes `contents` whole to a new owner-only file beside `path`, flushes it to disk and renames
// it over `path`. The temporary file has a name of its own: the given name (or "<file>.tmp"), a
// dot, the process id, a dot and 16 random hexadecimal digits; it is made only where nothing lies,
// so a planted file or link is never opened. What dead writers of the same file left (and the
// bare name) is removed first. A failure keeps the old file and removes the temporary one.
Result<void> write_atomic(const std::filesystem::path& path, std::string_view contents,
                          std::optional<std::string> temp_name = std::nullopt, Flush flush = Flush::to_disk);

// A new file in `dir` named `prefix`, 16 random hexadecimal digits and `suffix`, open for
// writing. It is created only where no file of that name exists (a planted file or symbolic link
// is never opened) and only its owner may read or write it.
struct PrivateFile {
  int fd = -1;
  std::filesystem::path path;
};
Result<PrivateFile> create_private_file(const std::filesystem::path& dir, std::string_view prefix,
                                        std::string_view suffix);

// write_atomic, by the name its callers use where the file must stay owner-only (the hosts file).
Result<void> write_private(const std::filesystem::path& path, std::string_view contents);

// Makes the folder `dir` and whichever folders above it are missing, each one the owner's alone
// (0700, whatever the umask); folders already there keep their mode. Fails with a message naming
// the folder that could not be made.
Result<void> create_private_directories(const std::filesystem::path& dir);

// Takes group and other access away from the folder `dir` and from every folder and file under it
// that this user owns (0755 becomes 0700, 0644 becomes 0600): a data folder made by an older
// version, or by hand, holds the user's state and hosts' keys. Symbolic links inside are neither
// followed nor changed, and whatever belongs to another user is left as it is. A missing folder is
// nothing to do; fails with a message naming what could not be tightened, after trying the rest.
Result<void> tighten_private_tree(const std::filesystem::path& dir);

// Reads a whole file; fails with a message naming the path. Refuses files above `max_bytes`.
Result<std::string> read_file(const std::filesystem::path& path,
                              std::size_t max_bytes = std::size_t(1) << 30);

// `n` random bytes from the operating system as lower-case hex (2n characters); the older random
// device stands in where the system call fails.
Result<std::string> random_hex_token(std::size_t n);

}  // namespace core

namespace file_io {

// Writes the whole buffer to the open file `fd`, again after an interruption or a partial write.
// A write that takes nothing fails with "failed to write whole buffer" rather than trying forever;
// any other failure gives the system's words for it.
core::Result<void> write_all(int fd, std::string_view buffer);

}  // namespace file_io

