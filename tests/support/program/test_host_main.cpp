// vasdel-test-host: the fake host as a program, for `make run` and the end-to-end tests. It
// prints its address on the first line and serves until it is stopped. --seed names a JSON
// object of record collections (each answers GET "/api/<name>"); --stress adds a host with many
// records (support/fake_host_stress.hpp); --recent moves the seed's times from the moment it was
// written as of to now (support/sample_times.hpp).
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/fs.hpp"
#include "support/fake_host.hpp"
#include "support/fake_host_stress.hpp"
#include "support/sample_times.hpp"

int main(int argc, char** argv) {
  test_support::FakeHostOptions options;
  std::string seed;
  bool stress = false;
  std::size_t stress_scale = 1;
  bool recent = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--port" && i + 1 < argc) {
      options.port = static_cast<std::uint16_t>(std::atoi(argv[++i]));
    } else if (arg == "--id" && i + 1 < argc) {
      options.id = argv[++i];
    } else if (arg == "--name" && i + 1 < argc) {
      options.name = argv[++i];
    } else if (arg == "--token" && i + 1 < argc) {
      options.token = argv[++i];
    } else if (arg == "--seed" && i + 1 < argc) {
      seed = argv[++i];
    } else if (arg == "--stress") {
      stress = true;
    } else if (arg == "--stress-scale" && i + 1 < argc) {
      // The stress host this many times over (100: lists of 100,000 conversations).
      stress = true;
      stress_scale = static_cast<std::size_t>(std::max(1, std::atoi(argv[++i])));
    } else if (arg == "--recent") {
      recent = true;
    } else {
      std::fprintf(stderr, "usage: vasdel-test-host [--port N] [--id ID] [--name NAME] [--token T] [--seed FILE] [--recent] [--stress] [--stress-scale N]\n");
      return 2;
    }
  }
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  test_support::FakeHost host(options);
  if (!seed.empty()) {
    auto text = core::read_file(seed);
    if (text && recent) {
      const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
      text = test_support::seed_as_of_now(*text, now);
    }
    if (!text || !host.seed(*text)) {
      std::fprintf(stderr, "vasdel-test-host: cannot seed from %s\n", seed.c_str());
      return 2;
    }
  }
  // Many records for the benchmarks, over (or instead of) the seed file's.
  if (stress) host.seed(test_support::make_stress_seed(stress_scale));
  std::printf("%s\n", host.url().c_str());
  std::fflush(stdout);
  int sig = 0;
  sigwait(&set, &sig);
  return 0;
}
