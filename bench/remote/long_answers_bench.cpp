// Long answers from the sample host (its own program, so that only the client is measured here):
// a job log of 1,000,000 lines (`--long-log`), 200,000 issues of one workspace and 50,000 pull
// requests, and 50,000 conversations, documents and processes (`--scale … --scale-only …`), each read by the client's own call, which takes the
// records in as the answer arrives, beside the baseline of the same bytes read whole into one
// text and then read as the record (the old way, without its 32 MiB limit). Each reports the
// answer's size (`json_mb`), the heap the records hold once read (`records_mb`, and a record's
// share of it in bytes, `per_record_b`) and the highest the process's resident memory rose during
// the read over where it stood before (`peak_mb`).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "api/client_code.hpp"
#include "api/client_documents.hpp"
#include "api/client_issues.hpp"
#include "api/client_pulls.hpp"
#include "api/record_requests.hpp"
#include "json/json.hpp"
#include "remote/connection.hpp"

namespace long_answers_bench {

using Clock = std::chrono::steady_clock;

// Bytes in use inside the malloc arenas plus those in blocks mapped on their own. Large buffers
// usually take the second way, so either figure alone would miss part of the records.
double heap_mb() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

// "VmRSS" or "VmHWM" of this process, in MB.
double status_mb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  // The rest of a matching line looks like "   20480 kB": stod skips the blanks and stops at the
  // unit, which gives 20.0. With no matching line the result is 0.
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::stod(line.substr(std::string(key).size())) / 1024.0;
  return 0;
}

// Starts the peak of the resident memory again from where it stands.
void reset_peak() {
  // Without this, VmHWM would still hold the highest point of an earlier read. The temporary
  // stream is closed at the end of the statement, so the write is done before the caller starts
  // its clock.
  std::ofstream("/proc/self/clear_refs") << "5";
}

// The sample host as its own process, with `args`; stopped with the benchmark.
class SampleHost {
 public:
  // Starts the host and blocks until it has printed one line, which is taken as its address. Any
  // failure on the way leaves url_ empty, and measure() then skips the benchmark.
  explicit SampleHost(std::vector<std::string> args) {
    args.insert(args.end(), {"--id", "sample"});
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    // The child sends its output into the pipe and becomes the host. If execv fails, _exit ends it
    // without running the exit handlers copied from the benchmark process.
    if (pid_ == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::close(out[0]);
      ::close(out[1]);
      // The pointers lead into the strings of `args`, which must stay unchanged until execv. The
      // list has to end in a null pointer.
      std::vector<char*> argv{const_cast<char*>(VASDEL_TEST_HOST)};
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(VASDEL_TEST_HOST, argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    // The parent's own write end is closed by now, so a host that dies before printing gives end
    // of file here instead of an endless wait.
    std::string line;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    url_ = line;
  }
  // The test matters: after a failed pipe or fork pid_ is -1, and kill(-1) would signal every
  // process this user may signal. waitpid then reaps the stopped host.
  ~SampleHost() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  api::client::Client client() const {
    records::Host h;
    h.id = "sample";
    h.name = "Sample host";
    h.urls = {url_};
    return remote::connection::build_api_client({}, h);
  }
  const std::string& url() const { return url_; }

 private:
  pid_t pid_ = -1;
  std::string url_;
};

// A host starts at the first call, as an argument to measure() and so before any timing. Both
// benchmarks of a pair share it, and it runs until the program exits.
SampleHost& log_host() {
  static SampleHost host({"--long-log", "1000000"});
  return host;
}
SampleHost& issues_host() {
  static SampleHost host({"--scale", "14286", "--scale-only", "issues"});
  return host;
}
SampleHost& pulls_host() {
  static SampleHost host({"--scale", "5000", "--scale-only", "pull-requests"});
  return host;
}

SampleHost& conversations_host() {
  static SampleHost host({"--scale", "5000", "--scale-only", "conversations"});
  return host;
}
SampleHost& documents_host() {
  static SampleHost host({"--scale", "5556", "--scale-only", "documents"});
  return host;
}
SampleHost& running_host() {
  static SampleHost host({"--scale", "12500", "--scale-only", "spaces,running"});
  return host;
}

// These paths must ask for the same records as the arguments of the client calls below, such as
// pull request 100 and job 71001 here. Otherwise a pair compares two different answers.
const std::string kLogPath = "/api/spaces/w-acme-api-login-fix/pull-requests/100/checks/jobs/71001/log";
const std::string kIssuesPath = "/api/issues?workspace=w-acme";
const std::string kPullsPath = "/api/pull-requests";
const std::string kConversationsPath = "/api/conversations";
const std::string kDocumentsPath = "/api/documents?workspace=w-acme";
const std::string kRunningPath = "/api/running?workspace=w-acme";

// What counts as one record depends on the answer's type. For a log it is a line: steps of 10, 20
// and 30 lines give 60.
std::size_t count(const records::CheckJobLog& log) {
  std::size_t n = 0;
  for (const auto& s : log.steps) n += s.lines.size();
  return n;
}
template <typename E>
std::size_t count(const std::vector<E>& list) {
  return list.size();
}
std::size_t count(const records::RunningListing& running) {
  std::size_t n = 0;
  for (const auto& s : running.spaces) n += s.processes.size() + s.containers.size() + s.builds.size();
  return n;
}
// Being no template, this wins over the vector overload above, which would count groups instead of
// pull requests. Like the other overloads it must stand before measure(), whose lookup would not
// find a later one in this namespace.
std::size_t count(const std::vector<records::PullRequestGroup>& groups) {
  std::size_t n = 0;
  for (const auto& g : groups) n += g.pull_requests.size();
  return n;
}

// The same bytes the long read takes, read whole into one text and then as the record.
template <typename T>
core::Result<T> read_whole(const api::client::Client& client, const std::string& path, std::size_t& bytes) {
  // The last argument is 2 GiB. The size_t is needed because 2 << 30 does not fit in an int.
  auto answer = remote::connection::perform_request(*client, "GET", path, std::nullopt, std::nullopt,
                                                    std::size_t(2) << 30);
  if (!answer) return std::unexpected(answer.error());
  // Reported through the reference on success only; measure() turns it into json_mb.
  bytes = answer->body.size();
  // The text lives until this function returns. It therefore adds to peak_mb together with the
  // records built from it, but is gone when records_mb is taken.
  return records::read_answer<T>(std::string_view(answer->body));
}

// T is named by the caller because it cannot be deduced; it also selects the count() overload.
// `read` gets the client and a byte count that it may leave at 0.
template <typename T, typename Read>
void measure(benchmark::State& state, SampleHost& host, Read read) {
  if (host.url().empty()) {
    state.SkipWithError("the sample host did not start");
    return;
  }
  const auto client = host.client();
  double json_mb = 0, records_mb = 0, peak_mb = 0, ms = 0;
  std::size_t records = 0;
  for (auto _ : state) {
    // Hands the pages freed by the previous iteration back to the system. If they stayed resident,
    // the next read would reuse them and its rise would look too small.
    malloc_trim(0);
    const double heap_before = heap_mb();
    const double rss_before = status_mb("VmRSS:");
    // The starting figures come first, then the reset, then the clock, so that none of this
    // bookkeeping falls into the measured time.
    reset_peak();
    const auto t0 = Clock::now();
    std::size_t bytes = 0;
    core::Result<T> got = read(client, bytes);
    // The benchmark's own time also covers the trimming, the reads of /proc and the freeing of the
    // records, so the read alone is summed here.
    ms += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    // The highest rise of all iterations is kept: 100 MB before and a high mark of 340 MB give
    // 240.
    peak_mb = std::max(peak_mb, status_mb("VmHWM:") - rss_before);
    if (!got) {
      state.SkipWithError(got.error().message().c_str());
      return;
    }
    records = count(*got);
    // Taken while `got` still holds the records; they are freed at the end of the iteration.
    // Unlike the peak, this keeps the last iteration's figure.
    records_mb = heap_mb() - heap_before;
    if (bytes) json_mb = static_cast<double>(bytes) / (1024.0 * 1024.0);
  }
  state.counters["ms"] = ms / static_cast<double>(state.iterations());
  state.counters["records"] = static_cast<double>(records);
  state.counters["records_mb"] = records_mb;
  // For example, 100 MB over 1,000,000 records is about 104.9 bytes each. An empty answer gives 0
  // rather than a division by zero.
  state.counters["per_record_b"] = records ? records_mb * 1024 * 1024 / static_cast<double>(records) : 0;
  state.counters["peak_mb"] = peak_mb;
  // Only the baselines fill in the byte count, so the reads that take records as they arrive show
  // no json_mb.
  if (json_mb > 0) state.counters["json_mb"] = json_mb;
}

void BM_LongLog_AsItComes(benchmark::State& state) {
  measure<records::CheckJobLog>(state, log_host(), [](const auto& c, std::size_t&) {
    return api::client::get_check_job_log(c, "w-acme-api-login-fix", 100, 71001);
  });
}
void BM_LongLog_ReadWholeBaseline(benchmark::State& state) {
  measure<records::CheckJobLog>(state, log_host(), [](const auto& c, std::size_t& bytes) {
    return read_whole<records::CheckJobLog>(c, kLogPath, bytes);
  });
}
void BM_ManyIssues_AsTheyCome(benchmark::State& state) {
  measure<std::vector<records::IssueEntry>>(state, issues_host(), [](const auto& c, std::size_t&) {
    return api::client::list_issues(c, "w-acme");
  });
}
void BM_ManyIssues_ReadWholeBaseline(benchmark::State& state) {
  measure<std::vector<records::IssueEntry>>(state, issues_host(), [](const auto& c, std::size_t& bytes) {
    return read_whole<std::vector<records::IssueEntry>>(c, kIssuesPath, bytes);
  });
}
void BM_ManyPullRequests_AsTheyCome(benchmark::State& state) {
  measure<std::vector<records::PullRequestGroup>>(state, pulls_host(), [](const auto& c, std::size_t&) {
    // No workspace is given, which goes with kPullsPath having no query.
    return api::client::list_pull_request_groups(c, std::nullopt);
  });
}
void BM_ManyPullRequests_ReadWholeBaseline(benchmark::State& state) {
  measure<std::vector<records::PullRequestGroup>>(state, pulls_host(), [](const auto& c, std::size_t& bytes) {
    return read_whole<std::vector<records::PullRequestGroup>>(c, kPullsPath, bytes);
  });
}

void BM_ManyConversations_AsTheyCome(benchmark::State& state) {
  measure<std::vector<records::ConversationSummary>>(state, conversations_host(), [](const auto& c, std::size_t&) {
    return api::client::list_conversations(c);
  });
}
void BM_ManyConversations_ReadWholeBaseline(benchmark::State& state) {
  measure<std::vector<records::ConversationSummary>>(state, conversations_host(),
                                                     [](const auto& c, std::size_t& bytes) {
    return read_whole<std::vector<records::ConversationSummary>>(c, kConversationsPath, bytes);
  });
}
void BM_ManyDocuments_AsTheyCome(benchmark::State& state) {
  measure<std::vector<records::DocumentEntry>>(state, documents_host(), [](const auto& c, std::size_t&) {
    return api::client::list_documents(c, "w-acme");
  });
}
void BM_ManyDocuments_ReadWholeBaseline(benchmark::State& state) {
  measure<std::vector<records::DocumentEntry>>(state, documents_host(), [](const auto& c, std::size_t& bytes) {
    return read_whole<std::vector<records::DocumentEntry>>(c, kDocumentsPath, bytes);
  });
}
void BM_ManyProcesses_AsTheyCome(benchmark::State& state) {
  measure<records::RunningListing>(state, running_host(), [](const auto& c, std::size_t&) {
    return api::client::get_running(c, std::string("w-acme"));
  });
}
void BM_ManyProcesses_ReadWholeBaseline(benchmark::State& state) {
  measure<records::RunningListing>(state, running_host(), [](const auto& c, std::size_t& bytes) {
    return read_whole<records::RunningListing>(c, kRunningPath, bytes);
  });
}

// Each baseline right after its long read, in the same run; the records of one are freed before
// the next begins.
BENCHMARK(BM_LongLog_AsItComes)->Unit(benchmark::kMillisecond)->Iterations(2);
// With the count fixed at two, ms is the mean of both reads, peak_mb the higher rise and
// records_mb the second read's.
BENCHMARK(BM_LongLog_ReadWholeBaseline)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ManyIssues_AsTheyCome)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ManyIssues_ReadWholeBaseline)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ManyPullRequests_AsTheyCome)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ManyPullRequests_ReadWholeBaseline)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ManyConversations_AsTheyCome)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ManyConversations_ReadWholeBaseline)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ManyDocuments_AsTheyCome)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ManyDocuments_ReadWholeBaseline)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ManyProcesses_AsTheyCome)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ManyProcesses_ReadWholeBaseline)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace long_answers_bench
