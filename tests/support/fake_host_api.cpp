/*
 * Records the requests a fake host receives and gives canned answers to them. A route made by
 * answer shares one log with its test through a shared pointer: the handler adds the request, then
 * returns its fixed response. The log's mutex lets a test read copies while handlers add.
 */
#include "support/fake_host_api.hpp"

#include "core/fs.hpp"

namespace test_support {

void RequestLog::add(const Request& r) {
  std::lock_guard lock(mutex_);
  seen_.push_back(SeenRequest{r.method, r.target, r.body, r.header("content-type")});
}

std::vector<SeenRequest> RequestLog::all() const {
  std::lock_guard lock(mutex_);
  return seen_;
}

std::optional<SeenRequest> RequestLog::last() const {
  std::lock_guard lock(mutex_);
  if (seen_.empty()) return std::nullopt;
  return seen_.back();
}

void RequestLog::clear() {
  std::lock_guard lock(mutex_);
  seen_.clear();
}

void answer(FakeHost& host, const std::shared_ptr<RequestLog>& log, const std::string& method,
            const std::string& raw_path, Response response) {
  host.route(method, raw_path, [log, response](const Request& r) {
    log->add(r);
    return response;
  });
}

std::string sample_host_path() {
#ifdef VASDEL_SAMPLE_HOST_FILE
  return VASDEL_SAMPLE_HOST_FILE;
#else
  return "tests/fixtures/remote/sample-host.json";
#endif
}

// False when the fixture cannot be read or when seed itself gives false.
bool seed_sample_host(FakeHost& host) {
  auto text = core::read_file(sample_host_path());
  if (!text) return false;
  return host.seed(*text);
}

}  // namespace test_support
