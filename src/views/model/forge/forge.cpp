/*
 * Reads forge links and shortens folder paths for display, by their text alone: neither network
 * nor file system is asked. `parse_actions_run_url` cuts a link at its delimiters and hands the
 * pieces to `parse_number`; `display_relative` compares paths after `normalise` has given them "/"
 * separators and taken off trailing ones.
 */
#include "views/model/forge/forge.hpp"

#include "core/text.hpp"

namespace state {

bool is_gitlab_url(std::string_view url) {
  // This path form is enough by itself, whatever the host is called.
  if (url.find("/-/merge_requests/") != std::string_view::npos) return true;
  std::string_view host = url;
  if (auto scheme = url.find("://"); scheme != std::string_view::npos) {
    host = url.substr(scheme + 3);
    if (auto again = host.find("://"); again != std::string_view::npos) host = host.substr(0, again);
  }
  host = host.substr(0, host.find('/'));
  return core::to_lower_ascii(host).find("gitlab") != std::string::npos;
}

namespace forge {
namespace {

constexpr std::string_view kDelims = "/?#";

std::optional<std::uint64_t> parse_number(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto d = static_cast<std::uint64_t>(c - '0');
    // Tested before the multiplication, which could wrap round: a value beyond 64 bits gives none.
    if (v > (UINT64_MAX - d) / 10) return std::nullopt;
    v = v * 10 + d;
  }
  return v;
}

}  // namespace

std::optional<ActionsRun> parse_actions_run_url(std::string_view url) {
  constexpr std::string_view kMarker = "/actions/runs/";
  const auto at = url.find(kMarker);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view rest = url.substr(at + kMarker.size());
  auto end = rest.find_first_of(kDelims);
  auto run = parse_number(rest.substr(0, end));
  if (!run) return std::nullopt;
  ActionsRun out{*run, std::nullopt};
  if (end == std::string_view::npos) return out;
  rest = rest.substr(end + 1);
  end = rest.find_first_of(kDelims);
  const std::string_view word = rest.substr(0, end);
  // "12/job/34?x" gives run 12 and job 34; "12/attempts/2" gives run 12 alone, as does a job that
  // is no number.
  if ((word != "job" && word != "jobs") || end == std::string_view::npos) return out;
  rest = rest.substr(end + 1);
  out.job = parse_number(rest.substr(0, rest.find_first_of(kDelims)));
  return out;
}

}  // namespace forge

namespace paths {
namespace {

std::string normalise(std::string_view p) {
  std::string out(p);
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  while (!out.empty() && out.back() == '/') out.pop_back();
  return out;
}

}  // namespace

std::optional<std::string> display_relative(std::string_view path,
                                            std::optional<std::string_view> base,
                                            std::optional<std::string_view> home) {
  const std::string p = normalise(path);
  if (base) {
    const std::string b = normalise(*base);
    if (p == b) return std::nullopt;
    // The "/" test keeps "/src/app2" from counting as inside "/src/app".
    if (p.size() > b.size() && p.starts_with(b) && p[b.size()] == '/') {
      return p.substr(b.size() + 1);
    }
  }
  // Tried after `base`, so a path inside both is shown relative to `base`.
  if (home) {
    const std::string h = normalise(*home);
    if (p == h) return "~";
    if (p.size() > h.size() && p.starts_with(h) && p[h.size()] == '/') {
      return "~/" + p.substr(h.size() + 1);
    }
  }
  // "/" normalises to nothing, so the path is shown as it came.
  if (p.empty()) return std::string(path);
  return p;
}

}  // namespace paths
}  // namespace state
