// Runs a fuzz target once over each input of its seed corpus: the files named, and every file
// under the folders named, in name order. A crash or a broken check ends the run with it; the
// target's own checks abort, so this only reports what it ran.
//
// With -seconds=N it then goes on for N seconds with inputs made from the corpus's by random
// changes (bytes changed, put in or taken out, stretches repeated, words of the target's kind put
// in, two inputs joined): a fuzzer for the targets that libFuzzer's build does not reach (the ones
// that draw in a window). Each input is written to -last=<file> (default "last-input") before it
// runs, so the one that crashed is there afterwards. -seed=S repeats a run.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void run_one(const std::string& bytes) {
  // Copied into a buffer of its exact size, so reading past the end is caught where it can be.
  std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
  LLVMFuzzerTestOneInput(data.data(), data.size());
}

// Words that open, close or nest the texts the targets read (markdown, HTML, JSON, escapes).
constexpr std::string_view kWords[] = {
    "- ", "* ", "1. ", "> ", "# ", "```", "~~~", "    ", "\n", "\n\n", "|", "|---|", "[", "]", "](", ")", "![",
    "[^", "*", "**", "_", "`", "~~", "<", ">", "</", "<details>", "</details>", "<summary>", "<pre>", "<table>",
    "<tr><td>", "<img src=", "<a href=", "&#", "&amp;", "&#x202e;", "\u202e", "\u2066", "\\", "\"", "{", "}",
    "- [ ] ", "- [x] ", "```mermaid\n", "```suggestion\n", "\r\n", "\t", std::string_view("\0", 1), "\xfe", "\xff",
    "\xc3", "\xe2\x80", "http://", "https://h/", "javascript:", "\x1b[", "\x1b]8;;"};

std::string mutate(std::string s, const std::vector<std::string>& corpus, std::mt19937_64& rng, std::size_t max_len) {
  const auto below = [&](std::size_t n) { return n == 0 ? std::size_t{0} : static_cast<std::size_t>(rng() % n); };
  for (std::size_t k = 1 + below(6); k > 0; --k) {
    switch (below(7)) {
      case 0:  // a byte changed
        if (!s.empty()) s[below(s.size())] = static_cast<char>(rng());
        break;
      case 1:  // a byte put in
        s.insert(s.begin() + static_cast<std::ptrdiff_t>(below(s.size() + 1)), static_cast<char>(rng()));
        break;
      case 2: {  // a stretch taken out
        if (s.empty()) break;
        const std::size_t at = below(s.size());
        s.erase(at, 1 + below(std::min<std::size_t>(64, s.size() - at)));
        break;
      }
      case 3: {  // a stretch repeated, up to thousands of times (deep nesting, long runs)
        if (s.empty()) break;
        const std::size_t at = below(s.size());
        const std::string piece = s.substr(at, 1 + below(std::min<std::size_t>(16, s.size() - at)));
        const std::size_t times = below(4) == 0 ? below(20000) : below(8);
        std::string run;
        for (std::size_t i = 0; i < times && run.size() + piece.size() <= max_len; ++i) run += piece;
        s.insert(at, run);
        break;
      }
      case 4:
      case 5: {  // a word put in
        const std::string_view word = kWords[below(std::size(kWords))];
        s.insert(below(s.size() + 1), word);
        break;
      }
      default: {  // joined with part of another input
        const std::string& other = corpus[below(corpus.size())];
        s = s.substr(0, below(s.size() + 1)) + other.substr(below(other.size() + 1));
        break;
      }
    }
    if (s.size() > max_len) s.resize(max_len);
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> inputs;
  double seconds = 0;
  std::uint64_t seed = std::random_device{}();
  std::size_t max_len = 65536;
  std::string last = "last-input";
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with("-seconds=")) {
      seconds = std::stod(std::string(arg.substr(9)));
    } else if (arg.starts_with("-seed=")) {
      seed = std::stoull(std::string(arg.substr(6)));
    } else if (arg.starts_with("-max_len=")) {
      max_len = std::stoull(std::string(arg.substr(9)));
    } else if (arg.starts_with("-last=")) {
      last = std::string(arg.substr(6));
    } else if (std::filesystem::is_directory(std::filesystem::path(arg))) {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(std::filesystem::path(arg))) {
        if (entry.is_regular_file()) inputs.push_back(entry.path());
      }
    } else {
      inputs.emplace_back(arg);
    }
  }
  std::sort(inputs.begin(), inputs.end());
  if (inputs.empty()) {
    std::fprintf(stderr, "no inputs\n");
    return 1;
  }
  std::vector<std::string> corpus;
  for (const auto& path : inputs) {
    if (!std::filesystem::is_regular_file(path)) {
      std::fprintf(stderr, "cannot read %s\n", path.c_str());
      return 1;
    }
    corpus.push_back(read_bytes(path));
    std::printf("%s (%zu bytes)\n", path.filename().c_str(), corpus.back().size());
    std::fflush(stdout);
    run_one(corpus.back());
  }
  std::printf("%zu inputs ran\n", inputs.size());
  if (seconds <= 0) return 0;

  std::printf("random inputs for %.0f s, seed %llu\n", seconds, static_cast<unsigned long long>(seed));
  std::fflush(stdout);
  std::mt19937_64 rng(seed);
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  std::size_t runs = 0;
  while (std::chrono::steady_clock::now() < end) {
    const std::string input = mutate(corpus[rng() % corpus.size()], corpus, rng, max_len);
    if (std::FILE* f = std::fopen(last.c_str(), "wb")) {
      std::fwrite(input.data(), 1, input.size(), f);
      std::fclose(f);
    }
    run_one(input);
    ++runs;
    // Inputs that ran become material for the next ones, up to a bound.
    if (corpus.size() < 4096 && rng() % 16 == 0) corpus.push_back(input);
  }
  std::printf("%zu random inputs ran\n", runs);
  return 0;
}
