#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace state {

// Whether a link points at a GitLab forge (merge-request wording and link forms).
bool is_gitlab_url(std::string_view url);

namespace forge {
struct ActionsRun {
  std::uint64_t run = 0;
  std::optional<std::uint64_t> job;
  bool operator==(const ActionsRun&) const = default;
};
// The run and job numbers of a GitHub Actions link.
std::optional<ActionsRun> parse_actions_run_url(std::string_view url);
}  // namespace forge

namespace paths {
// A folder path for display: relative to `base` (none when it is the base itself), else "~/..."
// under `home`, else the path with "/" separators.
std::optional<std::string> display_relative(std::string_view path,
                                            std::optional<std::string_view> base,
                                            std::optional<std::string_view> home);
}  // namespace paths

}  // namespace state
