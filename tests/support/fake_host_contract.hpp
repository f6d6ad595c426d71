#pragma once

// The host contract as the test host enforces it: one table of every route with the body it
// takes, checked against each request before any handler answers it, so that a client that sends
// a member the host does not know, a wrong type, a missing member or a body where none belongs is
// refused (400) as a strict host refuses it, whatever route a test put in front.
//
// A body is written in a small notation:
//   -                  no body
//   raw <type>         bytes of that content type
//   text bool uint int number null any object
//                      a JSON value of that kind (`uint` a whole number >= 0, `object` any object)
//   'word'             exactly that text
//   [T]                an array of T
//   {a: T, b?: U}      an object with member `a` and, when given, `b`; no other member
//   {*: T}             an object of any members, each a T
//   T | U              either
// so "- | {folder: text}" is no body or an object with the one text member "folder".

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "support/fake_host.hpp"

namespace test_support {

struct ContractRoute {
  std::string_view method;
  // "{name}" matches one segment; "{name:a|b}" only the words a and b.
  std::string pattern;
  std::string body;
};

std::span<const ContractRoute> contract_routes();
// The route of the contract that `method` and `path` (without the query) reach, nothing when the
// contract has none; the one with the most fixed segments when several match.
const ContractRoute* find_contract_route(std::string_view method, std::string_view path);
// Why a strict host refuses the request's body, nothing when the contract allows it (or has no
// such route: the host answers those as it will).
std::optional<std::string> contract_refusal(const Request& request);
// The notation's own check: the text of a parse failure of `body`, nothing when it reads.
std::optional<std::string> body_notation_error(std::string_view body);

}  // namespace test_support
