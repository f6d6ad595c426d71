#include "core/fs.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

namespace core {
namespace {

std::string errno_text(int err) { return std::strerror(err); }

// Closes the descriptor and removes the temporary file unless released.
struct TempFile {
  int fd = -1;
  std::filesystem::path path;
  bool keep = false;
  ~TempFile() {
    if (fd >= 0) ::close(fd);
    if (!keep) ::unlink(path.c_str());
  }
};

}  // namespace

namespace {

// Writes, flushes and renames `tmp` over `path`; on failure `tmp` is removed by its owner.
Result<void> finish_replace(TempFile& tmp, const std::filesystem::path& path, std::string_view contents) {
  const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : ".";
  const char* p = contents.data();
  std::size_t left = contents.size();
  while (left > 0) {
    const ssize_t n = ::write(tmp.fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(fmt::format("could not write {}: {}", tmp.path.string(), errno_text(errno)));
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::fsync(tmp.fd) != 0) {
    return fail(fmt::format("could not write {}: {}", tmp.path.string(), errno_text(errno)));
  }
  ::close(tmp.fd);
  tmp.fd = -1;
  if (::rename(tmp.path.c_str(), path.c_str()) != 0) {
    return fail(fmt::format("could not replace {}: {}", path.string(), errno_text(errno)));
  }
  tmp.keep = true;
  // Make the rename itself durable; a failure here does not undo a completed replace.
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return {};
}

}  // namespace

Result<void> write_atomic(const std::filesystem::path& path, std::string_view contents,
                          std::optional<std::string> temp_name) {
  const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : ".";
  TempFile tmp;
  tmp.path = temp_name ? dir / *temp_name : std::filesystem::path(path.string() + ".tmp");
  tmp.fd = ::open(tmp.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (tmp.fd < 0) {
    tmp.keep = true;  // nothing was created
    return fail(fmt::format("could not write {}: {}", tmp.path.string(), errno_text(errno)));
  }
  return finish_replace(tmp, path, contents);
}

Result<PrivateFile> create_private_file(const std::filesystem::path& dir, std::string_view prefix,
                                        std::string_view suffix) {
  for (int attempt = 0;; ++attempt) {
    unsigned char bytes[8];
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes))
      return fail(fmt::format("no randomness for a file name: {}", errno_text(errno)));
    std::string name(prefix);
    for (unsigned char b : bytes) name += fmt::format("{:02x}", b);
    name += suffix;
    const std::filesystem::path path = dir / name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      // The creation mode is narrowed by the umask only; make sure of it whatever the umask.
      ::fchmod(fd, 0600);
      return PrivateFile{fd, path};
    }
    if (errno != EEXIST || attempt == 8)
      return fail(fmt::format("could not create {}: {}", path.string(), errno_text(errno)));
  }
}

Result<void> write_private(const std::filesystem::path& path, std::string_view contents) {
  const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : ".";
  auto made = create_private_file(dir, "." + path.filename().string() + ".", ".tmp");
  if (!made) return std::unexpected(made.error());
  TempFile tmp;
  tmp.fd = made->fd;
  tmp.path = made->path;
  return finish_replace(tmp, path, contents);
}

Result<std::string> read_file(const std::filesystem::path& path, std::size_t max_bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(fmt::format("could not read {}: {}", path.string(), errno_text(errno)));
  std::string out;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && st.st_size > 0) {
    if (static_cast<std::size_t>(st.st_size) > max_bytes) {
      ::close(fd);
      return fail(fmt::format("could not read {}: the file is too large", path.string()));
    }
    out.reserve(static_cast<std::size_t>(st.st_size));
  }
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      return fail(fmt::format("could not read {}: {}", path.string(), errno_text(err)));
    }
    if (n == 0) break;
    if (out.size() + static_cast<std::size_t>(n) > max_bytes) {
      ::close(fd);
      return fail(fmt::format("could not read {}: the file is too large", path.string()));
    }
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

}  // namespace core
