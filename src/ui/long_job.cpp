/*
 * Both functions move the job into a detached thread, so nothing can join it; they differ when the
 * thread can't start.
 */
#include "ui/long_job.hpp"

#include <system_error>
#include <thread>

#if defined(__linux__)
#include <pthread.h>
#endif

#include "core/error.hpp"

namespace ui {

void start_long_job(std::function<void()> job) {
  try {
    std::thread(std::move(job)).detach();
  } catch (const std::system_error&) {
    core::fatal("failed to spawn thread");
  }
}

core::Result<void> start_named_job(std::string name, std::function<void()> job) {
  try {
    std::thread([name = std::move(name), job = std::move(job)] {
#if defined(__linux__)
      pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
#endif
      // The catch below covers only starting the thread; an exception leaving the job ends the
      // process.
      job();
    }).detach();
  } catch (const std::system_error& e) {
    return core::fail(e.code().message());
  }
  return {};
}

}  // namespace ui
