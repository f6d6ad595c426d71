/*
 * Reads a text list of fault rules and bends a fake host's usual answers by them. `parse_faults`
 * cuts the list at commas and has `parse_rule` read each piece into a `Fault`;
 * `FakeHost::set_faults` then swaps the whole list in under the host's mutex. For a request,
 * `fault_for` takes that mutex and `fault_for_locked` expects it to be held already; both give the
 * first rule that fits. `apply_fault` works on the chosen fault and the usual answer alone and
 * touches no shared state.
 */
#include "support/fake_host_faults.hpp"

#include <charconv>

#include <fmt/format.h>

#include "core/text.hpp"
#include "json/json.hpp"
#include "remote/http.hpp"
#include "support/fake_host_parts.hpp"

namespace test_support {

namespace {

// Takes off spaces and tabs only. The result is a view into the caller's text, so it must not
// outlive it.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The whole text has to be a decimal number: "3000" reads, while "3000ms", "-1", " 5", an empty
// text and a value past 32 bits give nothing.
std::optional<std::uint32_t> number(std::string_view s) {
  std::uint32_t n = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return n;
}

// What a host's own error answer says for a status when the rule gives no words: the status's
// usual phrase, as a server in front of a failing handler answers, so that a page's sentence
// around it reads as it would with a real host.
std::string_view status_words(std::uint32_t code) {
  static const std::pair<std::uint32_t, std::string_view> kWords[] = {
      {400, "Bad request"},         {401, "Unauthorized"},          {403, "Forbidden"},
      {404, "Not found"},           {405, "Method not allowed"},    {408, "Request timeout"},
      {409, "Conflict"},            {413, "Payload too large"},     {422, "Unprocessable entity"},
      {429, "Too many requests"},   {500, "Internal server error"}, {501, "Not implemented"},
      {502, "Bad gateway"},         {503, "Service unavailable"},   {504, "Gateway timeout"}};
  for (const auto& [c, words] : kWords)
    if (c == code) return words;
  // A code the table lacks falls back on its class: 418 reads "Bad request", 507 "Internal server
  // error", and anything below 400 has no words.
  if (code >= 500) return "Internal server error";
  if (code >= 400) return "Bad request";
  return "";
}

// The reading of one rule, or what is wrong with it.
std::optional<Fault> parse_rule(std::string_view rule, std::string& error) {
  // The first "=" divides route from fault, so a status's text may hold further ones.
  const auto equals = rule.find('=');
  if (equals == std::string_view::npos) {
    error = "no \"=\" between the route and the fault";
    return std::nullopt;
  }
  Fault f;
  std::string_view route = trimmed(rule.substr(0, equals));
  const std::string_view what = trimmed(rule.substr(equals + 1));
  // The method is what stands before the first blank, kept as written and later compared exactly.
  // "GET=never" has no blank, so "GET" is taken as the route and refused below.
  if (const auto blank = route.find(' '); blank != std::string_view::npos) {
    f.method = std::string(route.substr(0, blank));
    route = trimmed(route.substr(blank + 1));
  } else {
    f.method = "GET";
  }
  if (route.empty() || (route.front() != '/' && route.front() != '*')) {
    error = "the route must be a path, starting with \"/\" (or \"*\")";
    return std::nullopt;
  }
  f.pattern = std::string(route);
  // Only the first colon ends the name: "status:503:Down: later" gives the name "status" and the
  // argument "503:Down: later". Without a colon `substr(0, npos)` takes all of it.
  const auto colon = what.find(':');
  const std::string_view name = what.substr(0, colon);
  const std::string_view argument = colon == std::string_view::npos ? std::string_view() : what.substr(colon + 1);
  using K = Fault::Kind;
  static const std::pair<std::string_view, K> kNames[] = {
      {"delay", K::Delay}, {"slow", K::Slow},          {"never", K::Never},      {"held", K::Held},
      {"truncated", K::Truncated},
      {"cut", K::Cut},     {"wrong-types", K::WrongTypes}, {"not-json", K::NotJson}, {"huge", K::Huge},
      {"status", K::Status}, {"overlong", K::Overlong}, {"unasked", K::Unasked}};
  bool known = false;
  for (const auto& [n, k] : kNames)
    if (n == name) {
      f.kind = k;
      known = true;
    }
  if (!known) {
    error = fmt::format("no fault \"{}\" (delay:MS, slow[:BPS], never, held, truncated, cut, wrong-types, not-json, "
                        "huge, status:CODE[:TEXT], overlong, unasked)",
                        name);
    return std::nullopt;
  }
  if (f.kind == K::Delay) {
    const auto ms = number(argument);
    if (!ms) {
      error = "a delay needs its milliseconds (delay:3000)";
      return std::nullopt;
    }
    f.number = *ms;
  } else if (f.kind == K::Slow) {
    // Both "slow" and "slow:" mean 1 byte a second; zero is refused because such an answer would
    // never move.
    const auto bps = argument.empty() ? std::optional<std::uint32_t>(1) : number(argument);
    if (!bps || *bps == 0) {
      error = "a slow answer needs its bytes a second, at least 1 (slow:100)";
      return std::nullopt;
    }
    f.number = *bps;
  } else if (f.kind == K::Status) {
    const auto second = argument.find(':');
    const auto code = number(argument.substr(0, second));
    if (!code || *code < 100 || *code > 599) {
      error = "a status needs its code, from 100 to 599 (status:503:The host is restarting)";
      return std::nullopt;
    }
    f.number = *code;
    // "status:503" takes the usual phrase, but "status:503:" has a second colon and so asks for an
    // empty text.
    f.text = second == std::string_view::npos ? std::string(status_words(*code)) : std::string(argument.substr(second + 1));
  } else if (!argument.empty()) {
    error = fmt::format("the fault \"{}\" takes nothing after it", name);
    return std::nullopt;
  }
  return f;
}

// Every scalar of the value of another type: a text a number, a number or truth value a text.
json::Value retyped(const json::Value& v) {
  // A text becomes its length in bytes, so "open" turns into 4. Arrays and objects keep their
  // shape, keys and order, with their contents retyped in turn; null falls through to the end and
  // stays null.
  if (v.is_string()) return json::Value(static_cast<std::uint64_t>(v.as_string().size()));
  if (v.is_bool()) return json::Value(v.as_bool() ? "yes" : "no");
  if (v.is_number()) return json::Value(json::write_compact(v));
  if (v.is_array()) {
    json::Array out;
    out.reserve(v.as_array().size());
    for (const auto& e : v.as_array()) out.push_back(retyped(e));
    return out;
  }
  if (v.is_object()) {
    json::Object out;
    for (const auto& m : v.as_object()) out.members().push_back(json::Member{m.key, retyped(m.value)});
    return out;
  }
  return v;
}

const std::string& huge_body() {
  // Built on first use and kept for the life of the process, at one MiB of padding over the
  // client's limit.
  static const std::string body = [] {
    const std::size_t size = remote::http::kAnswerLimit + (std::size_t(1) << 20);
    std::string b = "{\"padding\":\"";
    b.append(size, 'x');
    b += "\"}";
    return b;
  }();
  return body;
}

}  // namespace

ParsedFaults parse_faults(std::string_view rules) {
  ParsedFaults out;
  std::size_t index = 0;
  for (const auto piece : core::split(rules, ',')) {
    // Counted before empty pieces are skipped, so an error names the position in the text as
    // written: in "/a=never,,bad" the bad rule is fault 3.
    ++index;
    const std::string_view rule = trimmed(piece);
    if (rule.empty()) continue;
    std::string error;
    auto f = parse_rule(rule, error);
    if (!f) {
      // One bad rule voids the whole list, so a caller never gets half of it.
      out.faults.clear();
      out.error = fmt::format("fault {} (\"{}\"): {}", index, rule, error);
      return out;
    }
    out.faults.push_back(std::move(*f));
  }
  return out;
}

bool glob_match(std::string_view pattern, std::string_view path) {
  std::size_t p = 0, s = 0, star = std::string_view::npos, resume = 0;
  while (s < path.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = s;
    } else if (p < pattern.size() && pattern[p] == path[s]) {
      ++p;
      ++s;
    } else if (star != std::string_view::npos) {
      // Going back to the latest star is enough: what an earlier one swallowed has already led to
      // a fit up to here.
      p = star + 1;
      s = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The path is used up, so anything but stars left in the pattern means no match.
  return p == pattern.size();
}

Response apply_fault(const Fault& fault, Response usual) {
  using K = Fault::Kind;
  // These kinds set a flag or replace the answer outright, so they come before the check for
  // answers that stay open.
  switch (fault.kind) {
    case K::Delay:
      usual.delay = std::chrono::milliseconds(fault.number);
      return usual;
    case K::Never:
      return Response::hang();
    case K::Held:
      usual.held = true;
      return usual;
    case K::Status:
      return Response::error(static_cast<std::uint16_t>(fault.number), fault.text);
    case K::NotJson: {
      Response r = Response::text(
          "<!DOCTYPE html>\n<html><head><title>502 Bad Gateway</title></head>"
          "<body><h1>Bad Gateway</h1><p>The upstream server did not answer.</p></body></html>\n");
      r.content_type = "text/html; charset=utf-8";
      return r;
    }
    case K::Huge:
      return Response::json(huge_body());
    default:
      break;
  }
  // The rest change the usual answer's bytes; one that stays open or never comes has none.
  if (usual.live || usual.never || usual.raw) return usual;
  // The pieces are joined so that the cases below work on one whole body.
  for (auto& piece : usual.pieces) usual.body += piece;
  usual.pieces.clear();
  switch (fault.kind) {
    case K::Slow:
      usual.bytes_per_second = fault.number;
      return usual;
    case K::Truncated:
      // A body of 10 bytes keeps 5. Halving one of 0 or 1 bytes would leave nothing, so a lone "["
      // stands in as broken JSON.
      usual.body = usual.body.size() < 2 ? std::string("[") : usual.body.substr(0, usual.body.size() / 2);
      return usual;
    case K::Cut: {
      std::string head = fmt::format("HTTP/1.1 {} Answer\r\n", usual.status);
      if (!usual.content_type.empty()) head += fmt::format("Content-Type: {}\r\n", usual.content_type);
      // The promised length is at least 2, so that even an empty body falls short of it: 10 bytes
      // promise 10 and send 5, none promise 2 and send 0.
      head += fmt::format("Content-Length: {}\r\nConnection: close\r\n\r\n", std::max<std::size_t>(usual.body.size(), 2));
      usual.raw = head + usual.body.substr(0, usual.body.size() / 2);
      return usual;
    }
    case K::WrongTypes:
      // A body that is not JSON is left as it is.
      if (auto v = json::parse(usual.body)) usual.body = json::write_compact(retyped(*v));
      return usual;
    case K::Overlong:
      usual.beyond_length = "{\"more\":\"than the length says\"}";
      return usual;
    case K::Unasked:
      usual.unasked_next = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n[]";
      return usual;
    default:
      return usual;
  }
}

std::string FakeHost::set_faults(std::string_view rules) {
  auto parsed = parse_faults(rules);
  // A list that does not read leaves the faults in force untouched. An empty list reads as no
  // rules and so clears them.
  if (!parsed.error.empty()) return parsed.error;
  std::lock_guard lock(impl_->mutex);
  impl_->faults = std::move(parsed.faults);
  return {};
}

std::optional<Fault> FakeHost::Impl::fault_for(const Request& req) const {
  std::lock_guard lock(mutex);
  return fault_for_locked(req);
}

std::optional<Fault> FakeHost::Impl::fault_for_locked(const Request& req) const {
  // The match is returned as a copy, so it stays good after the lock is let go and the list
  // replaced.
  for (const auto& f : faults)
    if ((f.method == "*" || f.method == req.method) && glob_match(f.pattern, req.path)) return f;
  return std::nullopt;
}

}  // namespace test_support
