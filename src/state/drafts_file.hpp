#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "json/describe.hpp"

// Text the user typed for a host that the host has not confirmed yet ("drafts.json"): a document's
// title and body, an issue's, a comment, a message to an agent. Each draft stays in the file from
// the moment its text goes out until the host says it took it, so that a refused or unanswered
// save, a closed window or a crash loses none of it; the next start offers it again.
namespace state {

// One text field of a draft: "title", "content", "body", "message"...
struct DraftField {
  std::string name;
  std::string text;
  bool operator==(const DraftField&) const = default;
};

struct Draft {
  std::string host;   // the host's file key (`host_file_key`): drafts never cross hosts
  std::string key;    // what the text belongs to: "document:<id>", "issue:<id>", "comment:<issue id>", ...
  std::string label;  // how the user knows it (a document's title), for the questions that name it
  std::vector<DraftField> fields;
  std::uint64_t updated_ms = 0;  // when the text was last kept (milliseconds since the Unix epoch)
  bool operator==(const Draft&) const = default;

  // The text of the field `name`; none when the draft does not hold that field.
  const std::string* field(std::string_view name) const;
};

struct DraftList {
  std::vector<Draft> drafts;  // oldest first
  bool operator==(const DraftList&) const = default;

  const Draft* find(std::string_view host, std::string_view key) const;
  // Replaces the draft of the same host and key (keeping its place), or appends it.
  void put(Draft draft);
  // False when there was nothing to remove.
  bool remove(std::string_view host, std::string_view key);
  std::vector<const Draft*> of_host(std::string_view host) const;
};

namespace drafts_file {
// "<app id>.drafts.json" in the data folder.
std::filesystem::path resolve_path();
// The drafts of a file that is missing or unusable are none.
DraftList read(const std::filesystem::path& path);
// The whole list, through a temporary owner-only file renamed over the old one, flushed to disk
// before the rename (a draft is the one copy of what the user typed). No draft at all removes the
// file.
[[nodiscard]] core::Result<void> write(const DraftList& list, const std::filesystem::path& path);
}  // namespace drafts_file

}  // namespace state

template <>
inline constexpr auto json::description<state::DraftField> =
    json::record("DraftField", json::defaulted("name", &state::DraftField::name),
                 json::defaulted("text", &state::DraftField::text));

template <>
inline constexpr auto json::description<state::Draft> =
    json::record("Draft", json::defaulted("host", &state::Draft::host), json::defaulted("key", &state::Draft::key),
                 json::defaulted("label", &state::Draft::label), json::defaulted("fields", &state::Draft::fields),
                 json::defaulted("updated_ms", &state::Draft::updated_ms));

template <>
inline constexpr auto json::description<state::DraftList> =
    json::record("DraftList", json::defaulted("drafts", &state::DraftList::drafts));
