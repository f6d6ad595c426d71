#include "core/fs.hpp"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "core/file_calls.hpp"

namespace core {

int FileCalls::open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
ssize_t FileCalls::write(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }
int FileCalls::fsync(int fd) { return ::fsync(fd); }
int FileCalls::close(int fd) { return ::close(fd); }
int FileCalls::rename(const char* from, const char* to) { return ::rename(from, to); }
int FileCalls::unlink(const char* path) { return ::unlink(path); }

namespace {

FileCalls& system_calls() {
  static FileCalls calls;
  return calls;
}

std::atomic<FileCalls*> current_calls{nullptr};

}  // namespace

FileCalls& file_calls() {
  FileCalls* c = current_calls.load(std::memory_order_acquire);
  return c ? *c : system_calls();
}

ScopedFileCalls::ScopedFileCalls(FileCalls& calls) : previous_(current_calls.exchange(&calls)) {}
ScopedFileCalls::~ScopedFileCalls() { current_calls.store(previous_); }

namespace {

std::string errno_text(int err) { return std::strerror(err); }

// Closes the descriptor and removes the temporary file unless released.
struct TempFile {
  int fd = -1;
  std::filesystem::path path;
  bool keep = false;
  ~TempFile() {
    const int err = errno;  // keep the cause of a failure for its message
    if (fd >= 0) file_calls().close(fd);
    if (!keep) file_calls().unlink(path.c_str());
    errno = err;
  }
};

// The temporary names being written in this process. A second writer of the same file waits for
// the first, so that clearing a stale temporary file never removes one still being written.
class TempNames {
 public:
  class Hold {
   public:
    Hold(TempNames& names, std::string name) : names_(names), name_(std::move(name)) {
      std::unique_lock lock(names_.mutex_);
      names_.free_.wait(lock, [&] { return !names_.held_.contains(name_); });
      names_.held_.insert(name_);
    }
    ~Hold() {
      {
        std::lock_guard lock(names_.mutex_);
        names_.held_.erase(name_);
      }
      names_.free_.notify_all();
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    TempNames& names_;
    std::string name_;
  };

 private:
  std::mutex mutex_;
  std::condition_variable free_;
  std::set<std::string> held_;
};

TempNames& temp_names() {
  static TempNames names;
  return names;
}

}  // namespace

namespace {

// Writes, flushes and renames `tmp` over `path`; on failure `tmp` is removed by its owner.
Result<void> finish_replace(TempFile& tmp, const std::filesystem::path& path, std::string_view contents) {
  const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : ".";
  const char* p = contents.data();
  std::size_t left = contents.size();
  FileCalls& calls = file_calls();
  while (left > 0) {
    const ssize_t n = calls.write(tmp.fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(fmt::format("could not write {}: {}", tmp.path.string(), errno_text(errno)));
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // The data must be on disk before the name points at it, or a crash could leave an empty file.
  if (calls.fsync(tmp.fd) != 0) {
    return fail(fmt::format("could not write {}: {}", tmp.path.string(), errno_text(errno)));
  }
  const int closed = calls.close(tmp.fd);
  tmp.fd = -1;
  if (closed != 0) return fail(fmt::format("could not write {}: {}", tmp.path.string(), errno_text(errno)));
  if (calls.rename(tmp.path.c_str(), path.c_str()) != 0) {
    return fail(fmt::format("could not replace {}: {}", path.string(), errno_text(errno)));
  }
  tmp.keep = true;
  // Make the rename itself durable; a failure here does not undo a completed replace.
  const int dfd = calls.open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (dfd >= 0) {
    calls.fsync(dfd);
    calls.close(dfd);
  }
  return {};
}

}  // namespace

Result<void> write_atomic(const std::filesystem::path& path, std::string_view contents,
                          std::optional<std::string> temp_name) {
  const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : ".";
  TempFile tmp;
  tmp.path = temp_name ? dir / *temp_name : std::filesystem::path(path.string() + ".tmp");
  const TempNames::Hold hold(temp_names(), std::filesystem::absolute(tmp.path).lexically_normal().string());
  FileCalls& calls = file_calls();
  // Only a file made here is written: a link planted at the name is never followed, and what a
  // write that never finished left there goes (the name is ours while held, so it is not live).
  for (int attempt = 0; tmp.fd < 0; ++attempt) {
    tmp.fd = calls.open(tmp.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (tmp.fd >= 0) break;
    const int err = errno;
    if (err == EEXIST && attempt < 2 && (calls.unlink(tmp.path.c_str()) == 0 || errno == ENOENT)) continue;
    tmp.keep = true;  // nothing was created; what lies there is not ours to remove
    return fail(fmt::format("could not write {}: {}", tmp.path.string(), errno_text(err == EEXIST ? errno : err)));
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
    const int fd = file_calls().open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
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
