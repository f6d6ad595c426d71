#pragma once

// The host's own updates: the version it runs, the newest release, the release notes, and the
// self-update under way.

#include <optional>
#include <string>
#include <vector>

namespace api::records {

struct ChangelogSummary {
  std::optional<std::string> headline;
  std::vector<std::string> sections;
  bool operator==(const ChangelogSummary&) const = default;
};

struct LatestRelease {
  std::string version;
  std::string url;
  std::optional<std::string> published_at;
  bool prerelease = false;
  std::string notes_excerpt;
  bool operator==(const LatestRelease&) const = default;
};

struct ReleaseChange {
  std::string version;
  std::string url;
  std::optional<std::string> published_at;
  bool prerelease = false;
  std::optional<std::string> changelog;
  std::optional<ChangelogSummary> summary;
  bool operator==(const ReleaseChange&) const = default;
};

struct RunningRelease {
  std::string version;
  std::optional<std::string> published_at;
  std::optional<std::string> changelog;
  std::optional<ChangelogSummary> summary;
  bool operator==(const RunningRelease&) const = default;
};

struct SelfUpdateProgress {
  std::string version;
  std::string phase;  // "waiting", "downloading", "verifying", "installing", "restarting", "failed"
  double received = 0;
  double total = 0;   // 0 when the host gives no total
  bool prompt = false;
  std::optional<std::string> command;
  std::optional<std::string> message;
  bool operator==(const SelfUpdateProgress&) const = default;
};

struct SelfUpdate {
  bool available = false;
  std::optional<std::string> method;
  std::optional<std::string> reason;
  std::optional<SelfUpdateProgress> progress;
  bool operator==(const SelfUpdate&) const = default;
};

// The answer of GET "/api/updates", POST "/api/updates/check" and POST "/api/updates/install".
struct UpdateStatus {
  bool enabled = false;
  std::string current;
  std::string installed;
  bool restart_required = false;
  std::optional<LatestRelease> latest;
  bool update_available = false;
  std::optional<double> checked_at;
  std::vector<ReleaseChange> changes;
  std::optional<std::string> install_mode;  // "checkout": the host runs from a source checkout
  std::optional<RunningRelease> running;
  std::optional<SelfUpdate> self_update;
  bool operator==(const UpdateStatus&) const = default;
};

}  // namespace api::records
