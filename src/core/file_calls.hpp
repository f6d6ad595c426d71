#pragma once

#include <sys/types.h>

#include <cstddef>

// The system calls the file layer (core/fs.hpp) makes to write files. One table serves the
// process; tests put their own in place (ScopedFileCalls) to see the calls in order or make one
// of them fail. Each answers like the system call of its name: -1 with errno set on failure.
namespace core {

class FileCalls {
 public:
  virtual ~FileCalls() = default;
  virtual int open(const char* path, int flags, mode_t mode);
  virtual ssize_t write(int fd, const void* data, std::size_t size);
  virtual int fsync(int fd);
  virtual int close(int fd);
  virtual int rename(const char* from, const char* to);
  virtual int unlink(const char* path);
};

// The calls in use: the system's unless a ScopedFileCalls is alive.
FileCalls& file_calls();

// Puts `calls` in place for as long as it lives; the one it replaced comes back after.
class ScopedFileCalls {
 public:
  explicit ScopedFileCalls(FileCalls& calls);
  ~ScopedFileCalls();
  ScopedFileCalls(const ScopedFileCalls&) = delete;
  ScopedFileCalls& operator=(const ScopedFileCalls&) = delete;

 private:
  FileCalls* previous_;
};

}  // namespace core
