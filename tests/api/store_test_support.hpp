#pragma once

// Operation tables against the fake host's record store: each case calls one operation, and the
// host answers from the records it keeps (so a write shows in a later read). Every case checks the
// one request the host saw (method, target, body bytes, content type) and what the client read.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "api_test_support.hpp"
#include "support/fake_host_store.hpp"

namespace api_test {

struct StoreCase {
  std::string name;
  std::function<std::string(const Client&)> call;
  std::string method;
  std::string target;               // as sent
  std::optional<std::string> body;  // none: no body and no content type
  std::string expected;             // what the call gives
};

// The call's result through `g`, or "error: <message>".
template <typename F, typename G>
std::function<std::string(const Client&)> view(F f, G g) {
  return [f, g](const Client& c) -> std::string {
    auto r = f(c);
    if (!r) return "error: " + r.error().message();
    return g(*r);
  };
}

class StoreFixture : public HostFixture {
 protected:
  // The host starts from `seed` (a JSON object of collections).
  void start(std::string_view seed);
  void run_store(const std::vector<StoreCase>& cases);

  std::shared_ptr<test_support::RecordStore> store;
};

inline void StoreFixture::start(std::string_view seed) {
  ASSERT_TRUE(host->seed(seed));
  store = std::make_shared<test_support::RecordStore>(*host);
  store->watch(log);
  test_support::install_agent_routes(*host, store);
  test_support::install_host_routes(*host, store);
}

inline void StoreFixture::run_store(const std::vector<StoreCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log->clear();
    const std::string got = c.call(client);
    expect_one_request(*log, c.method, c.target, c.body, got);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(got, c.expected);
  }
}

}  // namespace api_test
