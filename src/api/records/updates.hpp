/*
 * Pairs plain value records with JSON descriptions that tie a camelCase key to a member pointer.
 * The records nest by value under UpdateStatus, so one status owns its release texts, change list
 * and self-update progress, and copying it copies them all. Held types are declared before their
 * holders because std::optional needs a complete type. Equality is memberwise, so two statuses
 * match only when the records nested in them match too. No field is computed from another here;
 * whoever fills a status must keep its flags and versions consistent.
 */
#pragma once

// The host's own updates: the version it runs, the newest release, the release notes, and the
// self-update under way.

#include <optional>
#include <string>
#include <vector>
#include "json/json.hpp"

namespace api::records {

// Equality depends on the order of `sections`, and an absent headline differs from an empty one.
struct ChangelogSummary {
  std::optional<std::string> headline;
  std::vector<std::string> sections;
  bool operator==(const ChangelogSummary&) const = default;
};

// `notes_excerpt` is a plain string, so missing notes and empty notes look the same here, unlike
// the optional `changelog` of ReleaseChange.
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
  // Held as free text, so the compiler catches no misspelt phase and comparisons are
  // case-sensitive. A fresh record has an empty phase, which is none of the listed words.
  std::string phase;  // "waiting", "downloading", "verifying", "installing", "restarting", "failed"
  // A fraction is received / total only when total is above 0: 512 of 1024 gives 0.5, while a
  // total of 0 would give infinity or NaN.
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
  // No progress differs from a default-constructed one: test the optional itself, not an empty
  // phase inside it.
  std::optional<SelfUpdateProgress> progress;
  bool operator==(const SelfUpdate&) const = default;
};

// The answer of GET "/api/updates", POST "/api/updates/check" and POST "/api/updates/install".
struct UpdateStatus {
  bool enabled = false;
  std::string current;
  std::string installed;
  // Stored on its own: changing `current` or `installed` does not update it.
  bool restart_required = false;
  std::optional<LatestRelease> latest;
  bool update_available = false;
  // A number, while the `published_at` members are text, so the two cannot be compared without
  // parsing.
  std::optional<double> checked_at;
  std::vector<ReleaseChange> changes;
  std::optional<std::string> install_mode;  // "checkout": the host runs from a source checkout
  std::optional<RunningRelease> running;
  std::optional<SelfUpdate> self_update;
  bool operator==(const UpdateStatus&) const = default;
};

}  // namespace api::records

// A specialisation must be declared before any use that would instantiate the general template, so
// each description sits in the same header as its type. `inline` lets many translation units share
// one definition.
template <>
inline constexpr auto json::description<api::records::ChangelogSummary> = json::record(
    "ChangelogSummary",
    json::defaulted("headline", &api::records::ChangelogSummary::headline),
    json::defaulted("sections", &api::records::ChangelogSummary::sections));

template <>
inline constexpr auto json::description<api::records::LatestRelease> = json::record(
    "LatestRelease",
    json::required("version", &api::records::LatestRelease::version),
    json::required("url", &api::records::LatestRelease::url),
    json::defaulted("publishedAt", &api::records::LatestRelease::published_at),
    json::defaulted("prerelease", &api::records::LatestRelease::prerelease),
    json::defaulted("notesExcerpt", &api::records::LatestRelease::notes_excerpt));

// Only the version is required. LatestRelease also requires its url, so code that takes both must
// allow for an empty url here.
template <>
inline constexpr auto json::description<api::records::ReleaseChange> = json::record(
    "ReleaseChange",
    json::required("version", &api::records::ReleaseChange::version),
    json::defaulted("url", &api::records::ReleaseChange::url),
    json::defaulted("publishedAt", &api::records::ReleaseChange::published_at),
    json::defaulted("prerelease", &api::records::ReleaseChange::prerelease),
    json::defaulted("changelog", &api::records::ReleaseChange::changelog),
    json::defaulted("summary", &api::records::ReleaseChange::summary));

// Even the version is listed as defaulted, so a RunningRelease can be present with an empty
// version.
template <>
inline constexpr auto json::description<api::records::RunningRelease> = json::record(
    "RunningRelease",
    json::defaulted("version", &api::records::RunningRelease::version),
    json::defaulted("publishedAt", &api::records::RunningRelease::published_at),
    json::defaulted("changelog", &api::records::RunningRelease::changelog),
    json::defaulted("summary", &api::records::RunningRelease::summary));

template <>
inline constexpr auto json::description<api::records::SelfUpdateProgress> = json::record(
    "SelfUpdateProgress",
    json::defaulted("version", &api::records::SelfUpdateProgress::version),
    json::defaulted("phase", &api::records::SelfUpdateProgress::phase),
    json::defaulted("received", &api::records::SelfUpdateProgress::received),
    json::defaulted("total", &api::records::SelfUpdateProgress::total),
    json::defaulted("prompt", &api::records::SelfUpdateProgress::prompt),
    json::defaulted("command", &api::records::SelfUpdateProgress::command),
    json::defaulted("message", &api::records::SelfUpdateProgress::message));

template <>
inline constexpr auto json::description<api::records::SelfUpdate> = json::record(
    "SelfUpdate",
    json::defaulted("available", &api::records::SelfUpdate::available),
    json::defaulted("method", &api::records::SelfUpdate::method),
    json::defaulted("reason", &api::records::SelfUpdate::reason),
    json::defaulted("progress", &api::records::SelfUpdate::progress));

// Every key is defaulted, so no single one is demanded of an answer. A member added to the struct
// joins operator== by itself but needs its own entry here to be described.
template <>
inline constexpr auto json::description<api::records::UpdateStatus> = json::record(
    "UpdateStatus",
    json::defaulted("enabled", &api::records::UpdateStatus::enabled),
    json::defaulted("current", &api::records::UpdateStatus::current),
    json::defaulted("installed", &api::records::UpdateStatus::installed),
    json::defaulted("restartRequired", &api::records::UpdateStatus::restart_required),
    json::defaulted("latest", &api::records::UpdateStatus::latest),
    json::defaulted("updateAvailable", &api::records::UpdateStatus::update_available),
    json::defaulted("checkedAt", &api::records::UpdateStatus::checked_at),
    json::defaulted("changes", &api::records::UpdateStatus::changes),
    json::defaulted("installMode", &api::records::UpdateStatus::install_mode),
    json::defaulted("running", &api::records::UpdateStatus::running),
    json::defaulted("selfUpdate", &api::records::UpdateStatus::self_update));
