/*
 * Puts a remote and a local client on one fake host and runs table cases through the remote one. A
 * case registers its answer, makes its call, then compares request and result.
 */
#include "api_test_support.hpp"

#include "remote/connection.hpp"

namespace api_test {

void HostFixture::SetUp() {
  host = std::make_unique<test_support::FakeHost>();
  records::Host remote;
  remote.id = "fake-host";
  remote.name = "Remote";
  remote.urls = {host->url()};
  client = remote::connection::build_api_client({}, remote);
  local_client = remote::connection::build_api_client({}, records::Host::new_local(host->url()));
}

void HostFixture::run(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log->clear();
    const std::string raw_path = c.target.substr(0, c.target.find('?'));
    test_support::answer(*host, log, c.method, raw_path, c.answer);
    const std::string got = c.call(client);
    expect_one_request(*log, c.method, c.target, c.body, got);
    // An ASSERT in the helper leaves just the helper, so this check ends the table too.
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(got, c.expected.empty() ? c.answer.body : c.expected);
  }
}

}  // namespace api_test
