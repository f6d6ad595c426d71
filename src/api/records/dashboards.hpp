#pragma once

// Things a text can mention, dashboards made from conversations, and a conversation's token
// counts.

#include <cstdint>
#include <optional>
#include <string>

namespace api::records {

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

struct Dashboard {
  std::string id;
  std::string workspace_id;
  std::string title;
  std::optional<std::string> icon;
  std::optional<std::string> conversation_id;
  std::optional<std::string> source_path;
  std::optional<std::int64_t> refresh_requested_at;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;

  // A refresh asked for less than fifteen minutes ago is still under way in its conversation.
  bool refreshing_at(std::int64_t now_ms) const {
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

}  // namespace api::records
