#include "core/fs.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstring>
#include <mutex>
#include <set>

#include <dirent.h>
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

// Never destroyed, as is `temp_names`: a write still under way on another thread while the
// program ends (a listing's filters, whose end waits for it) would otherwise go on using them
// after the exit had destroyed them, since they are made after that wait is registered.
FileCalls& system_calls() {
  static auto* calls = new FileCalls;
  return *calls;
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

// The temporary files being written in this process, by full path. A name is held from before
// its file is made until it is renamed or removed, so that clearing what dead writers left never
// removes a file this process is still writing.
class TempNames {
 public:
  class Hold {
   public:
    Hold(TempNames& names, std::string name) : names_(names), name_(std::move(name)) {
      std::lock_guard lock(names_.mutex_);
      names_.held_.insert(name_);
    }
    ~Hold() {
      std::lock_guard lock(names_.mutex_);
      names_.held_.erase(name_);
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    TempNames& names_;
    std::string name_;
  };

  bool held(const std::string& name) {
    std::lock_guard lock(mutex_);
    return held_.contains(name);
  }

 private:
  std::mutex mutex_;
  std::set<std::string> held_;
};

TempNames& temp_names() {
  static auto* names = new TempNames;
  return *names;
}

Result<std::string> random_hex(std::size_t bytes_wanted) {
  unsigned char bytes[16];
  bytes_wanted = std::min(bytes_wanted, sizeof bytes);
  if (::getrandom(bytes, bytes_wanted, 0) != static_cast<ssize_t>(bytes_wanted))
    return fail(fmt::format("no randomness for a file name: {}", errno_text(errno)));
  std::string out;
  for (std::size_t i = 0; i < bytes_wanted; ++i) out += fmt::format("{:02x}", bytes[i]);
  return out;
}

// The process id in a temporary name "<base>.<pid>.<16 hex digits>", or nothing when `name` is
// not one of `base`'s.
std::optional<pid_t> writer_of(std::string_view name, std::string_view base) {
  if (!name.starts_with(base) || name.size() < base.size() + 2 || name[base.size()] != '.') return std::nullopt;
  name.remove_prefix(base.size() + 1);
  const std::size_t dot = name.find('.');
  if (dot == 0 || dot == std::string_view::npos || dot > 9) return std::nullopt;
  pid_t pid = 0;
  for (char c : name.substr(0, dot)) {
    if (c < '0' || c > '9') return std::nullopt;
    pid = pid * 10 + (c - '0');
  }
  const std::string_view hex = name.substr(dot + 1);
  if (hex.size() != 16) return std::nullopt;
  for (char c : hex)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
  return pid;
}

// Removes the temporary files of `base` in `dir` whose writer is gone: those of processes that no
// longer run, this process's own that it is not writing (left by an earlier run that had the same
// id), and the bare "<base>" earlier versions wrote to. Each is unlinked, so a planted link goes
// and what it points at stays. A file of another live writer is left to it.
void clear_stale_temps(const std::filesystem::path& dir, const std::string& base) {
  std::error_code ec;
  std::filesystem::directory_iterator it(dir, ec);
  if (ec) return;
  const pid_t self = ::getpid();
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) return;
    const std::string name = it->path().filename().string();
    bool stale = name == base;
    if (!stale) {
      const auto pid = writer_of(name, base);
      if (!pid) continue;
      if (*pid == self) stale = !temp_names().held(std::filesystem::absolute(it->path()).lexically_normal().string());
      else stale = *pid > 0 && ::kill(*pid, 0) != 0 && errno == ESRCH;
    }
    if (stale) file_calls().unlink(it->path().c_str());  // a folder there fails and stays
  }
}

}  // namespace

namespace {

// Writes, flushes and renames `tmp` over `path`; on failure `tmp` is removed by its owner.
Result<void> finish_replace(TempFile& tmp, const std::filesystem::path& path, std::string_view contents,
                            Flush flush) {
  const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : ".";
  FileCalls& calls = file_calls();
  if (auto written = file_io::write_all(tmp.fd, contents); !written)
    return fail(fmt::format("could not write {}: {}", tmp.path.string(), written.error().message()));
  // The data must be on disk before the name points at it, or a crash could leave an empty file.
  if (flush == Flush::to_disk && calls.fsync(tmp.fd) != 0) {
    return fail(fmt::format("could not write {}: {}", tmp.path.string(), errno_text(errno)));
  }
  const int closed = calls.close(tmp.fd);
  tmp.fd = -1;
  if (closed != 0) return fail(fmt::format("could not write {}: {}", tmp.path.string(), errno_text(errno)));
  if (calls.rename(tmp.path.c_str(), path.c_str()) != 0) {
    return fail(fmt::format("could not replace {}: {}", path.string(), errno_text(errno)));
  }
  tmp.keep = true;
  if (flush == Flush::none) return {};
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
                          std::optional<std::string> temp_name, Flush flush) {
  const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : ".";
  const std::string base = temp_name ? *temp_name : path.filename().string() + ".tmp";
  clear_stale_temps(dir, base);
  // A name of its own, made only where nothing lies: a link planted at any name is never followed,
  // and no other writer's file is ever opened.
  const std::string prefix = fmt::format("{}.{}.", base, ::getpid());
  for (int attempt = 0;; ++attempt) {
    auto hex = random_hex(8);
    if (!hex) return std::unexpected(hex.error());
    const std::filesystem::path tmp_path = dir / (prefix + *hex);
    const TempNames::Hold hold(temp_names(), std::filesystem::absolute(tmp_path).lexically_normal().string());
    TempFile tmp;
    tmp.path = tmp_path;
    tmp.fd = file_calls().open(tmp.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (tmp.fd >= 0) {
      // The creation mode is narrowed by the umask only; the user's state is the owner's alone.
      ::fchmod(tmp.fd, 0600);
      return finish_replace(tmp, path, contents, flush);
    }
    const int err = errno;
    tmp.keep = true;  // nothing was created; what lies there is not ours to remove
    if (err != EEXIST || attempt == 8)
      return fail(fmt::format("could not write {}: {}", tmp.path.string(), errno_text(err)));
  }
}

Result<PrivateFile> create_private_file(const std::filesystem::path& dir, std::string_view prefix,
                                        std::string_view suffix) {
  for (int attempt = 0;; ++attempt) {
    auto hex = random_hex(8);
    if (!hex) return std::unexpected(hex.error());
    std::string name(prefix);
    name += *hex;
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

Result<void> create_private_directories(const std::filesystem::path& dir) {
  std::filesystem::path at;
  for (const auto& part : dir.lexically_normal()) {
    at /= part;
    if (part.empty() || at == at.root_path()) continue;
    if (::mkdir(at.c_str(), 0700) == 0) {
      // The creation mode is narrowed by the umask only; make sure of it whatever the umask.
      ::chmod(at.c_str(), 0700);
      continue;
    }
    const int err = errno;
    struct stat st {};
    if (err == EEXIST && ::stat(at.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    return fail(fmt::format("could not create {}: {}", at.string(), errno_text(err == EEXIST ? ENOTDIR : err)));
  }
  return {};
}

namespace {

constexpr int kTightenDepth = 32;

// Takes group and other bits off the open `fd` when it is a folder or a plain file of ours;
// `name` for the failure's text.
void tighten_open(int fd, const std::filesystem::path& name, std::string& failure) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid()) return;
  if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) return;
  if ((st.st_mode & 077) == 0) return;
  if (::fchmod(fd, st.st_mode & 07700) != 0 && failure.empty())
    failure = fmt::format("could not make {} private: {}", name.string(), errno_text(errno));
}

// `dir_fd` is an open folder, already tightened; its entries are tightened in turn, the folders
// among them to `depth` more levels. Consumes `dir_fd`.
void tighten_entries(int dir_fd, const std::filesystem::path& at, int depth, std::string& failure) {
  DIR* listing = ::fdopendir(dir_fd);
  if (listing == nullptr) {
    ::close(dir_fd);
    return;
  }
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    if (::fstatat(dir_fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    const bool folder = S_ISDIR(st.st_mode);
    if (!folder && !S_ISREG(st.st_mode)) continue;  // links, sockets, pipes: not ours to change
    if (st.st_uid != ::geteuid()) continue;
    if (!folder && (st.st_mode & 077) == 0) continue;
    // Opened without following a link that took the entry's place meanwhile, and without
    // waiting on a pipe that did; fstat on the open file then says what it is.
    const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (folder ? O_DIRECTORY : 0);
    const int fd = ::openat(dir_fd, entry->d_name, flags);
    if (fd < 0) {
      if (failure.empty()) failure = fmt::format("could not make {} private: {}", (at / name).string(), errno_text(errno));
      continue;
    }
    tighten_open(fd, at / name, failure);
    if (folder && depth > 0) tighten_entries(fd, at / name, depth - 1, failure);
    else ::close(fd);
  }
  ::closedir(listing);
}

}  // namespace

Result<void> tighten_private_tree(const std::filesystem::path& dir) {
  // The folder itself may be a link the user made to where they keep it; what lies inside is not
  // followed.
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return {};
    return fail(fmt::format("could not make {} private: {}", dir.string(), errno_text(errno)));
  }
  std::string failure;
  tighten_open(fd, dir, failure);
  tighten_entries(fd, dir, kTightenDepth, failure);
  if (!failure.empty()) return fail(std::move(failure));
  return {};
}

Result<void> write_private(const std::filesystem::path& path, std::string_view contents) {
  return write_atomic(path, contents);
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

namespace {

// Fills `size` bytes from "/dev/urandom"; false when it cannot be opened or read in full.
bool read_random_device(char* out, std::size_t size) {
  const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::read(fd, out + done, size - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  ::close(fd);
  return done == size;
}

}  // namespace

Result<std::string> random_hex_token(std::size_t n) {
  std::string bytes(n, '\0');
  std::size_t filled = 0;
  while (filled < n) {
    const ssize_t got = ::getrandom(bytes.data() + filled, n - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      // A system without the call still has the older random device.
      const int failed = errno;
      if (!read_random_device(bytes.data() + filled, n - filled))
        return fail(fmt::format("OS Error: {}", failed & 0x7fffffff));
      break;
    }
    filled += static_cast<std::size_t>(got);
  }
  std::string out;
  out.reserve(2 * n);
  for (unsigned char b : bytes) out += fmt::format("{:02x}", b);
  return out;
}

}  // namespace core

namespace file_io {

core::Result<void> write_all(int fd, std::string_view buffer) {
  core::FileCalls& calls = core::file_calls();
  while (!buffer.empty()) {
    const ssize_t n = calls.write(fd, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return core::fail(std::strerror(errno));
    }
    if (n == 0) return core::fail("failed to write whole buffer");
    buffer.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

}  // namespace file_io

