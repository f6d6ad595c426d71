// vasdel-test-host: the fake host as a program, for `make run` and the end-to-end tests. It
// prints its address on the first line and serves until it is stopped. --seed names a JSON
// object of record collections (each answers GET "/api/<name>"); --stress adds a host with many
// records (support/fake_host_stress.hpp); --recent moves the seed's times from the moment it was
// written as of to now (support/sample_times.hpp); --scale serves the seed (the sample when none
// is named) that many times over (support/fake_host_scale.hpp); --faults makes chosen routes
// misbehave (support/fake_host_faults.hpp). `--scale-only issues` scales the issues alone
// (`--scale 14286 --scale-only issues` gives one workspace 200,000), `--long-log 1000000` makes the
// log of a failed check a million lines, `--long-doc 100000` the architecture document a hundred
// thousand blocks (`vasdel-test-host --help` lists the faults).
//
// The sample host is a hub too: the hosts its list names are reached through it at `/h/<id>/…`,
// its own entry as itself, a host at an address on this computer by asking it, and the sample's
// others (made-up addresses it never tries) answering 502 "<name> is unreachable", so the host
// switcher's other hosts show as out of reach.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "core/fs.hpp"
#include "core/text.hpp"
#include "support/fake_host.hpp"
#include "support/fake_host_api.hpp"
#include "support/fake_host_scale.hpp"
#include "support/fake_host_stress.hpp"
#include "support/sample_times.hpp"

namespace {

constexpr const char* kUsage =
    "usage: vasdel-test-host [--help] [--port N] [--id ID] [--name NAME] [--token T] [--seed FILE] [--recent]\n"
    "                        [--scale N [--scale-seed S] [--scale-only NAMES]] [--long-log LINES]\n"
    "                        [--long-doc BLOCKS]\n"
    "                        [--faults RULES] [--stress] [--stress-scale N]\n"
    "  --scale N       every collection of the seed (the sample when no --seed) N times over, ids,\n"
    "                  paths and names renamed in each copy; --scale-seed picks other names;\n"
    "                  --scale-only copies only the collections named (\"issues,pull-requests\")\n"
    "  --long-log LINES the failed job's log of the first failing request that many lines long\n"
    "                  (1000000: 185 MB)\n"
    "  --long-doc BLOCKS the architecture document about that many blocks long (100000: 5 MB)\n"
    "  --faults RULES   rules \"[METHOD ]PATH=FAULT\" separated by \",\"; \"*\" in PATH matches\n"
    "                  anything, METHOD is GET when left out (\"*\": any). FAULT is one of\n"
    "                  delay:MS, slow[:BPS] (bytes a second, 1 when left out), never, truncated,\n"
    "                  cut, wrong-types, not-json, huge, status:CODE[:TEXT], overlong, unasked\n"
    "                  e.g. --faults 'GET /api/issues=truncated,/api/spaces/*/pull-requests/*=slow:3000'\n";

}  // namespace

int main(int argc, char** argv) {
  test_support::FakeHostOptions options;
  std::string seed;
  bool stress = false;
  std::size_t stress_scale = 1;
  bool recent = false;
  std::size_t scale = 1;
  std::uint64_t scale_seed = 1;
  std::set<std::string> scale_only;
  std::size_t long_log = 0;
  std::size_t long_doc = 0;
  std::string faults;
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
    } else if (arg == "--scale" && i + 1 < argc) {
      scale = static_cast<std::size_t>(std::max(1, std::atoi(argv[++i])));
    } else if (arg == "--scale-seed" && i + 1 < argc) {
      scale_seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (arg == "--scale-only" && i + 1 < argc) {
      for (const auto name : core::split(argv[++i], ',')) scale_only.emplace(core::trim(name));
    } else if (arg == "--long-log" && i + 1 < argc) {
      long_log = std::strtoull(argv[++i], nullptr, 10);
    } else if (arg == "--long-doc" && i + 1 < argc) {
      long_doc = std::strtoull(argv[++i], nullptr, 10);
    } else if (arg == "--faults" && i + 1 < argc) {
      faults = argv[++i];
    } else if (arg == "--help") {
      std::printf("%s", kUsage);
      return 0;
    } else {
      std::fprintf(stderr, "%s", kUsage);
      return 2;
    }
  }
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  // The address is known from the start, but requests wait until the records are in: a client
  // started at a fixed port while a large seed is made would otherwise be told there are none.
  options.serve_later = true;
  test_support::FakeHost host(options);
  if (!faults.empty()) {
    if (const auto error = host.set_faults(faults); !error.empty()) {
      std::fprintf(stderr, "vasdel-test-host: %s\n", error.c_str());
      return 2;
    }
  }
  if (seed.empty() && (scale > 1 || long_log > 0 || long_doc > 0)) seed = test_support::sample_host_path();
  if (!seed.empty()) {
    auto text = core::read_file(seed);
    if (text && recent) {
      const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
      text = test_support::seed_as_of_now(*text, now);
    }
    if (text && scale > 1) text = test_support::scale_seed(*text, scale, scale_seed, scale_only);
    if (text && long_log > 0) text = test_support::lengthen_check_log(*text, long_log);
    if (text && long_doc > 0) text = test_support::lengthen_document(*text, long_doc);
    if (!text || !host.seed(*text)) {
      std::fprintf(stderr, "vasdel-test-host: cannot seed from %s\n", seed.c_str());
      return 2;
    }
  }
  // Many records for the benchmarks, over (or instead of) the seed file's.
  if (stress) host.seed(test_support::make_stress_seed(stress_scale));
  host.serve();
  std::printf("%s\n", host.url().c_str());
  std::fflush(stdout);
  int sig = 0;
  sigwait(&set, &sig);
  return 0;
}
