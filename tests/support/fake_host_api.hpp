#pragma once

// Host API helpers on top of the fake host: answer one request with a canned response and keep
// what the host saw, so that tests can compare method, target and body bytes.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "support/fake_host.hpp"

namespace test_support {

class RequestLog {
 public:
  void add(const Request& r);
  std::vector<SeenRequest> all() const;
  std::optional<SeenRequest> last() const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<SeenRequest> seen_;
};

// Answers `method` at `raw_path` (as sent, percent-encoded segments literal) with `response`,
// logging each request. Later answers win over earlier ones.
void answer(FakeHost& host, const std::shared_ptr<RequestLog>& log, const std::string& method,
            const std::string& raw_path, Response response);

// The sample host's records (two workspaces, spaces with tabs and panes, conversations, pull
// requests with checks, issues, documents), from the fixture file "sample-host.json".
std::string sample_host_path();
bool seed_sample_host(FakeHost& host);

}  // namespace test_support
