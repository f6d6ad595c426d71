#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/fake_host.hpp"

// Answers of a misbehaving host on chosen routes, for trying the client against one. A list of
// faults is rules separated by ",", each
//   [METHOD ]PATH=FAULT
// PATH is matched against the request's path (no query); "*" in it stands for any run of
// characters, slashes too. METHOD is GET when left out, and "*" for any. The first rule that
// matches a request answers it; a route no rule matches answers as usual. FAULT is one of
//   delay:MS           the usual answer, MS milliseconds late
//   slow[:BPS]         the usual answer, trickled at BPS bytes a second (1 when left out)
//   never              no answer at all; the connection stays open
//   held               the usual answer, kept back until the test lets it go
//                      (`FakeHost::release_held`): a state that lasts while an answer is on its
//                      way is seen however slow the machine, where a delay may run out first
//   truncated          the usual JSON cut in half, its length saying so (a whole answer that is
//                      broken JSON)
//   cut                the head promises the whole body; the connection closes halfway through it
//   wrong-types        every text member a number, every number or truth value a text
//   not-json           a web page (status 200, text/html), as a proxy in front of a host sends
//   huge               a JSON answer over the client's answer limit
//   overlong           the usual answer with bytes after its body that its length leaves out
//   unasked            the usual answer; then, ahead of the answer to the next request on its
//                      connection, an answer nobody asked for ("[]")
//   status:CODE[:TEXT] that status with {"error": TEXT} (TEXT may hold ":", but not ","; left
//                      out, the status's usual phrase: "Internal server error" for 500)
// e.g. "GET /api/issues=truncated,GET /api/spaces/*/pull-requests/*=slow:3000,POST *=status:503".
// Answers that stay open (streams, the event stream too) take only delay, never and status. Directly only: through the
// relay a slow or held answer comes whole.
namespace test_support {

struct Fault {
  enum class Kind { Delay, Slow, Never, Held, Truncated, Cut, WrongTypes, NotJson, Huge, Status, Overlong, Unasked };
  std::string method;   // "*": any
  std::string pattern;  // "*": any run of characters
  Kind kind = Kind::Never;
  std::uint32_t number = 0;  // the delay's milliseconds, the bytes a second, the status
  std::string text;          // the status's message
};

// The rules of a fault list, or what is wrong with it in plain words.
struct ParsedFaults {
  std::vector<Fault> faults;
  std::string error;  // empty when the list reads
};
ParsedFaults parse_faults(std::string_view rules);

// Whether `pattern` ("*" for any run of characters) matches the whole of `path`.
bool glob_match(std::string_view pattern, std::string_view path);

// The answer `fault` turns `usual` into.
Response apply_fault(const Fault& fault, Response usual);

}  // namespace test_support
