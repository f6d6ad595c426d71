#include <cstdio>

#include "core/log.hpp"

int main(int /*argc*/, char** /*argv*/) {
  core::init_logger();
  spdlog::info("vasdel starting");
  std::puts("vasdel 0.1.0");
  return 0;
}
