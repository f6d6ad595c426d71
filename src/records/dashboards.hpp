/*
 * Plain value records, plus the tables that tie each C++ member to its JSON key. The structs hold
 * data and compare member by member; the one rule among them, whether a dashboard refresh is still
 * running, takes the current time from its caller. The `json::description` specialisations stand
 * after the namespace because they take pointers to members of complete types. A new member joins
 * the equality test by itself, but reaches JSON only once it has a row in its table.
 */
#pragma once

// Things a text can mention, dashboards made from conversations, and a conversation's token
// counts.

#include <cstdint>
#include <optional>
#include <string>
#include "json/describe.hpp"

namespace records {

struct Mentionable {
  std::string kind;
  std::string id;
  std::optional<std::string> identifier;
  std::string title;
  std::optional<std::string> path;
  std::string workspace_id;
  std::string workspace_name;
  bool operator==(const Mentionable&) const = default;
};

// Equality covers the timestamps too, so two copies that differ only in `updated_at` are unequal.
struct Dashboard {
  std::string id;
  std::string workspace_id;
  std::string title;
  std::optional<std::string> icon;
  std::optional<std::string> conversation_id;
  std::optional<std::string> source_path;
  // Milliseconds, on the same clock as the `now_ms` passed to `refreshing_at`.
  std::optional<std::int64_t> refresh_requested_at;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;

  // A refresh asked for less than fifteen minutes ago is still under way in its conversation.
  bool refreshing_at(std::int64_t now_ms) const {
    // A request at 1,000,000 counts up to 1,899,999 and no longer at 1,900,000; one later than
    // `now_ms` gives a negative difference and counts too. The 128-bit subtraction cannot
    // overflow, whatever the two 64-bit times are.
    return refresh_requested_at && static_cast<__int128>(now_ms) - *refresh_requested_at < 900'000;
  }
  bool operator==(const Dashboard&) const = default;
};

struct AgentTokens {
  double input = 0;
  double output = 0;
  double cache_read = 0;
  double cache_write = 0;
  bool operator==(const AgentTokens&) const = default;
};

}  // namespace records

template <>
inline constexpr auto json::description<records::Mentionable> = json::record(
    "Mentionable",
    json::required("kind", &records::Mentionable::kind),
    json::required("id", &records::Mentionable::id),
    json::defaulted("identifier", &records::Mentionable::identifier),
    json::required("title", &records::Mentionable::title),
    json::defaulted("path", &records::Mentionable::path),
    json::required("workspaceId", &records::Mentionable::workspace_id),
    json::required("workspaceName", &records::Mentionable::workspace_name));
JSON_COMPILED_ONCE(records::Mentionable);

template <>
inline constexpr auto json::description<records::Dashboard> = json::record(
    "Dashboard",
    json::required("id", &records::Dashboard::id),
    json::required("workspaceId", &records::Dashboard::workspace_id),
    json::required("title", &records::Dashboard::title),
    json::defaulted("icon", &records::Dashboard::icon),
    json::defaulted("conversationId", &records::Dashboard::conversation_id),
    json::defaulted("sourcePath", &records::Dashboard::source_path),
    json::defaulted("refreshRequestedAt", &records::Dashboard::refresh_requested_at),
    json::required("createdAt", &records::Dashboard::created_at),
    json::required("updatedAt", &records::Dashboard::updated_at));
JSON_COMPILED_ONCE(records::Dashboard);

// All four counts are `defaulted`, unlike the two records above, whose plain members are
// `required`.
template <>
inline constexpr auto json::description<records::AgentTokens> = json::record(
    "AgentTokens",
    json::defaulted("input", &records::AgentTokens::input),
    json::defaulted("output", &records::AgentTokens::output),
    json::defaulted("cacheRead", &records::AgentTokens::cache_read),
    json::defaulted("cacheWrite", &records::AgentTokens::cache_write));
JSON_COMPILED_ONCE(records::AgentTokens);
