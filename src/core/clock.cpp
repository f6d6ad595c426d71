#include "core/clock.hpp"

#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace core {

Instant process_started() {
  const Instant at_call = now();
  // The 22nd field of the process's stat line is its start in clock ticks since boot. The name
  // (2nd field) is in parentheses and may hold spaces, so fields are counted after its end.
  std::ifstream in("/proc/self/stat");
  std::string line;
  if (!std::getline(in, line)) return at_call;
  const auto name_end = line.rfind(')');
  if (name_end == std::string::npos) return at_call;
  std::istringstream fields(line.substr(name_end + 1));
  std::string field;
  for (int i = 3; i < 22 && fields >> field; ++i) {
  }
  unsigned long long start_ticks = 0;
  if (!(fields >> start_ticks)) return at_call;
  const long ticks_per_second = ::sysconf(_SC_CLK_TCK);
  timespec boot{};
  if (ticks_per_second <= 0 || ::clock_gettime(CLOCK_BOOTTIME, &boot) != 0) return at_call;
  const double since_boot_s = static_cast<double>(boot.tv_sec) + static_cast<double>(boot.tv_nsec) / 1e9;
  const double started_s = static_cast<double>(start_ticks) / static_cast<double>(ticks_per_second);
  const double age_s = since_boot_s - started_s;
  // A clock that disagrees (a process older than an hour is not starting up) is not trusted.
  if (age_s < 0 || age_s > 3600) return at_call;
  return at_call - std::chrono::duration_cast<MonoClock::duration>(std::chrono::duration<double>(age_s));
}

}  // namespace core
