/*
 * Models the host's answer about its updates as plain value records and maps them to JSON by a
 * table of keys and member pointers for each record. UpdateStatus is the root: the newest release,
 * the list of changes, the running release and the self-update hang below it, and the release
 * entries share ChangelogSummary for their notes. The records hold what the host said and derive
 * nothing on their own; the const methods turn them into text or a sidebar notice. A new field
 * needs both a member and an entry in the matching table, since equality picks up the member by
 * itself but the JSON table does not.
 */
#pragma once

// The host's own updates: the version it runs, the newest release, the release notes, and the
// self-update under way.

#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "json/json.hpp"

namespace views::sidebar {
// A declaration is enough here because the type appears only in a method's return type; code that
// defines or calls that method needs the full definition.
struct UpdateNotice;
}

namespace records {

struct ChangelogSummary {
  std::optional<std::string> headline;
  std::vector<std::string> sections;
  // Order counts: sections {"A", "B"} and {"B", "A"} are unequal, and a missing headline differs
  // from an empty one.
  bool operator==(const ChangelogSummary&) const = default;
};

struct LatestRelease {
  std::string version;
  std::string url;
  // Kept as text, so equality compares characters: two spellings of the same moment differ.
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
  // Plain text rather than an enum, so it can hold a word outside this list, and it starts empty,
  // which matches none of them.
  std::string phase;  // "waiting", "downloading", "verifying", "installing", "restarting", "failed"
  double received = 0;
  // Test for 0 before working out a share: 300 of 1200 is a quarter, while 300 / 0 is no usable
  // fraction.
  double total = 0;   // 0 when the host gives no total
  bool prompt = false;
  std::optional<std::string> command;
  std::optional<std::string> message;
  // Takes in the byte counts, so two reports of the same phase with received 1024 and 2048 are
  // unequal.
  bool operator==(const SelfUpdateProgress&) const = default;
  // The text of the install's current step, as the app settings page shows it.
  std::string describe_phase() const;
};

struct SelfUpdate {
  bool available = false;
  std::optional<std::string> method;
  std::optional<std::string> reason;
  // Empty is a different state from a progress whose phase is "failed"; check for a value before
  // reading the phase.
  std::optional<SelfUpdateProgress> progress;
  bool operator==(const SelfUpdate&) const = default;
};

// The answer of GET "/api/updates", POST "/api/updates/check" and POST "/api/updates/install".
struct UpdateStatus {
  bool enabled = false;
  std::string current;
  std::string installed;
  // Stored as the host sent it, not computed from current and installed: changing either of those
  // leaves this flag as it was.
  bool restart_required = false;
  std::optional<LatestRelease> latest;
  bool update_available = false;
  // Optional so that no value stays distinct from a time of 0.
  std::optional<double> checked_at;
  std::vector<ReleaseChange> changes;
  std::optional<std::string> install_mode;  // "checkout": the host runs from a source checkout
  std::optional<RunningRelease> running;
  // Two levels may be empty: the phase is reached through self_update and then its progress, each
  // needing its own check.
  std::optional<SelfUpdate> self_update;
  // Compares the whole tree, so one step of download progress makes two otherwise equal statuses
  // differ.
  bool operator==(const UpdateStatus&) const = default;
  // The app settings page's summary line: how the host is installed and whether it is up to date.
  std::string describe_install() const;
  // What the sidebar's update notice offers, for this client's own version and whether the host
  // is the one on this computer; none when there is nothing to offer (updates off, nothing newer).
  std::optional<views::sidebar::UpdateNotice> choose_sidebar_notice(std::string_view client_version,
                                                                    bool local_host) const;
};

}  // namespace records

// The specialisations stand outside namespace records because C++ wants them in a namespace that
// encloses the json template. Nested records are described before those that hold them, as a
// specialisation must be declared before a use that would instantiate it.
template <>
inline constexpr auto json::description<records::ChangelogSummary> = json::record(
    "ChangelogSummary",
    json::defaulted("headline", &records::ChangelogSummary::headline),
    json::defaulted("sections", &records::ChangelogSummary::sections));
JSON_COMPILED_ONCE(records::ChangelogSummary);

template <>
inline constexpr auto json::description<records::LatestRelease> = json::record(
    "LatestRelease",
    json::required("version", &records::LatestRelease::version),
    json::required("url", &records::LatestRelease::url),
    json::defaulted("publishedAt", &records::LatestRelease::published_at),
    json::defaulted("prerelease", &records::LatestRelease::prerelease),
    json::defaulted("notesExcerpt", &records::LatestRelease::notes_excerpt));
JSON_COMPILED_ONCE(records::LatestRelease);

// Unlike in LatestRelease, url is defaulted and not required, so code that links an entry has to
// reckon with an empty one.
template <>
inline constexpr auto json::description<records::ReleaseChange> = json::record(
    "ReleaseChange",
    json::required("version", &records::ReleaseChange::version),
    json::defaulted("url", &records::ReleaseChange::url),
    json::defaulted("publishedAt", &records::ReleaseChange::published_at),
    json::defaulted("prerelease", &records::ReleaseChange::prerelease),
    json::defaulted("changelog", &records::ReleaseChange::changelog),
    json::defaulted("summary", &records::ReleaseChange::summary));
JSON_COMPILED_ONCE(records::ReleaseChange);

// Even version is defaulted, so a RunningRelease being present does not prove that its version has
// text.
template <>
inline constexpr auto json::description<records::RunningRelease> = json::record(
    "RunningRelease",
    json::defaulted("version", &records::RunningRelease::version),
    json::defaulted("publishedAt", &records::RunningRelease::published_at),
    json::defaulted("changelog", &records::RunningRelease::changelog),
    json::defaulted("summary", &records::RunningRelease::summary));
JSON_COMPILED_ONCE(records::RunningRelease);

// Several members share a type, so pairing "phase" with the version member would still compile;
// check key and member together when editing.
template <>
inline constexpr auto json::description<records::SelfUpdateProgress> = json::record(
    "SelfUpdateProgress",
    json::defaulted("version", &records::SelfUpdateProgress::version),
    json::defaulted("phase", &records::SelfUpdateProgress::phase),
    json::defaulted("received", &records::SelfUpdateProgress::received),
    json::defaulted("total", &records::SelfUpdateProgress::total),
    json::defaulted("prompt", &records::SelfUpdateProgress::prompt),
    json::defaulted("command", &records::SelfUpdateProgress::command),
    json::defaulted("message", &records::SelfUpdateProgress::message));
JSON_COMPILED_ONCE(records::SelfUpdateProgress);

template <>
inline constexpr auto json::description<records::SelfUpdate> = json::record(
    "SelfUpdate",
    json::defaulted("available", &records::SelfUpdate::available),
    json::defaulted("method", &records::SelfUpdate::method),
    json::defaulted("reason", &records::SelfUpdate::reason),
    json::defaulted("progress", &records::SelfUpdate::progress));
JSON_COMPILED_ONCE(records::SelfUpdate);

template <>
inline constexpr auto json::description<records::UpdateStatus> = json::record(
    "UpdateStatus",
    json::defaulted("enabled", &records::UpdateStatus::enabled),
    json::defaulted("current", &records::UpdateStatus::current),
    json::defaulted("installed", &records::UpdateStatus::installed),
    json::defaulted("restartRequired", &records::UpdateStatus::restart_required),
    json::defaulted("latest", &records::UpdateStatus::latest),
    json::defaulted("updateAvailable", &records::UpdateStatus::update_available),
    json::defaulted("checkedAt", &records::UpdateStatus::checked_at),
    json::defaulted("changes", &records::UpdateStatus::changes),
    json::defaulted("installMode", &records::UpdateStatus::install_mode),
    json::defaulted("running", &records::UpdateStatus::running),
    json::defaulted("selfUpdate", &records::UpdateStatus::self_update));
JSON_COMPILED_ONCE(records::UpdateStatus);
