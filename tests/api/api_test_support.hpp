#pragma once

// A fake host with a client on it, and the table runner that every operation table uses: each
// case answers one endpoint, calls one operation and checks what the host saw and what the
// client read.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "api/client.hpp"
#include "json/describe.hpp"
#include "support/fake_host.hpp"
#include "support/fake_host_api.hpp"

namespace api_test {

using api::client::Client;
using test_support::Response;

// The client's view of a result: the record written back as compact JSON, "ok" for an
// operation without a result, "none" for no value; an error as "error: <message>".
template <typename T>
std::string shown(const core::Result<T>& r) {
  if (!r) return "error: " + r.error().message();
  if constexpr (std::is_void_v<T>) {
    return "ok";
  } else if constexpr (std::is_same_v<T, std::optional<json::Value>>) {
    return *r ? json::write_compact(**r) : std::string("none");
  } else if constexpr (std::is_same_v<T, api::client::Picture>) {
    return r->content_type + " " + r->bytes;
  } else if constexpr (std::is_same_v<T, std::string>) {
    return *r;
  } else {
    return json::write_compact(*r);
  }
}

// The host saw exactly one request, the one a case expects; `got` is what the client read.
inline void expect_one_request(const test_support::RequestLog& log, const std::string& method,
                               const std::string& target, const std::optional<std::string>& body,
                               const std::string& got) {
  const auto seen = log.all();
  ASSERT_EQ(seen.size(), 1u) << got;
  EXPECT_EQ(seen[0].method, method);
  EXPECT_EQ(seen[0].target, target);
  EXPECT_EQ(seen[0].body, body.value_or(""));
  EXPECT_EQ(seen[0].content_type, body ? "application/json" : "");
}

inline Response picture(std::string content_type, std::string bytes) {
  Response r = Response::text(std::move(bytes));
  r.content_type = std::move(content_type);
  return r;
}

struct Case {
  std::string name;
  std::function<std::string(const Client&)> call;
  std::string method;
  std::string target;  // as sent
  std::optional<std::string> body;  // none: no body
  Response answer;
  std::string expected;  // what `shown` gives; empty: the answer's body
};

template <typename F>
std::function<std::string(const Client&)> op(F f) {
  return [f](const Client& c) { return shown(f(c)); };
}

class HostFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  // Every case: the request the host saw and the result the client read.
  void run(const std::vector<Case>& cases);

  std::unique_ptr<test_support::FakeHost> host;
  std::shared_ptr<test_support::RequestLog> log = std::make_shared<test_support::RequestLog>();
  Client client;
  Client local_client;
};

}  // namespace api_test
