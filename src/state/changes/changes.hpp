#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>

#include "json/value.hpp"

// The host-change counters: one per topic the host's event stream names, bumped when the host
// says that topic changed (or when the client changed it itself) and watched by the views'
// refresh loops. Only ever increased; a value means nothing alone, only a difference between two
// readings does. Process-wide atomics: the event thread, background work and the UI thread all
// touch them.
namespace state::changes {

enum class ChangeTopic : std::uint8_t {
  workspaces,
  spaces,
  tabs,
  conversations,
  documents,
  vault,
  issues,
  inbox,
  shell_agents,
  terminals,
  context,
  library,
  heavy,
  runners,
  dashboards,
};
inline constexpr std::size_t kTopicCount = 15;
// Each topic with the name the host's events give it, in topic order.
inline constexpr std::array<std::pair<ChangeTopic, std::string_view>, kTopicCount> kTopicTable = {{
    {ChangeTopic::workspaces, "workspaces"},
    {ChangeTopic::spaces, "spaces"},
    {ChangeTopic::tabs, "tabs"},
    {ChangeTopic::conversations, "conversations"},
    {ChangeTopic::documents, "documents"},
    {ChangeTopic::vault, "vault"},
    {ChangeTopic::issues, "issues"},
    {ChangeTopic::inbox, "inbox"},
    {ChangeTopic::shell_agents, "shell-agents"},
    {ChangeTopic::terminals, "terminals"},
    {ChangeTopic::context, "context"},
    {ChangeTopic::library, "library"},
    {ChangeTopic::heavy, "heavy"},
    {ChangeTopic::runners, "runners"},
    {ChangeTopic::dashboards, "dashboards"},
}};

std::optional<ChangeTopic> topic_named(std::string_view name);

std::uint64_t current_count(ChangeTopic topic);
void bump(ChangeTopic topic);
// Every counter, one after the other: after a change whose effects may show anywhere.
void bump_all();
// The wrapping sum of the listed topics' counters (a topic listed twice counts twice).
std::uint64_t sum(std::initializer_list<ChangeTopic> topics);

// For a host event {"type":"changed","topic":<one of the names, matched exactly, case included>}:
// bumps that topic and gives it; anything else bumps nothing and gives none.
std::optional<ChangeTopic> bump_topic_counter(const json::Value& event);

}  // namespace state::changes
