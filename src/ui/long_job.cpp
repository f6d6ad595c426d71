#include "ui/long_job.hpp"

#include <system_error>
#include <thread>

#include "core/error.hpp"

namespace ui {

void start_long_job(std::function<void()> job) {
  try {
    std::thread(std::move(job)).detach();
  } catch (const std::system_error&) {
    core::fatal("failed to start a thread for a long background job");
  }
}

}  // namespace ui
