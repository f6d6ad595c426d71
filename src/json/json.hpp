#pragma once

// JSON for every host answer, event, local file and catalog: one strict reader, the generic
// value, the compact and indented writers, and records described once as data.
//
// A record is a plain struct plus one description (keys in declaration order):
//
//   struct ServerInfo {
//     std::string id;
//     std::optional<std::string> name;
//     std::string version;
//     bool hub = false;                       // a defaulted member's default is its initialiser
//   };
//   template <>
//   inline constexpr auto json::description<ServerInfo> = json::record(
//       "ServerInfo",                          // "invalid type: ..., expected struct ServerInfo"
//       json::required("id", &ServerInfo::id),
//       json::optional("name", &ServerInfo::name),       // absent or null: none
//       json::required("version", &ServerInfo::version),
//       json::defaulted("hub", &ServerInfo::hub));       // absent: the default; null refused
//
//   json::Result<ServerInfo> info = json::read<ServerInfo>(body);      // text (or read_bytes)
//   json::Result<ServerInfo> again = json::read<ServerInfo>(std::move(value));  // parsed value
//   std::string file = json::write_indented(info.value());  // members in declaration order
//   // info.error().text() is "missing field `id` at line 1 column 2" and the like.
//   json::Result<void> into = json::read_into(body, kept_info);  // reuses what it holds
//
// A library's record read in many units names itself beside its description,
// `JSON_COMPILED_ONCE(ServerInfo);`, and its library compiles the codec once
// (vasdel_json_instances in cmake/VasdelTargets.cmake): the other units only link to it.
//
// Records arrive as objects or as arrays of their members in declaration order. Unknown keys
// are skipped, a repeated key is "duplicate field", a missing required key "missing field".
//
// Writers write an optional member's none as null; `.omit_none()` / `.omit_empty()` on a field
// leave the member out instead, and `.read_only()` leaves it out always (a key only read).
//
// Enumerations are words; word i is the enumerator whose value is i:
//
//   enum class IssueStatus { Backlog, Todo, InProgress };
//   template <>
//   inline constexpr auto json::description<IssueStatus> =
//       json::enumeration<IssueStatus>("backlog", "todo", "in_progress");
//   // .fallback_to(E::X) makes every unknown word read as X.
//
// Internally tagged records are variants (or structs deriving from one) of described records:
//
//   struct Pane { std::string pane_id; };          // json::record("Pane", ...)
//   struct Split { ... };                          // json::record("Split", ...)
//   struct PaneLayout : std::variant<Pane, Split> { using variant::variant; };
//   template <>
//   inline constexpr auto json::description<PaneLayout> =
//       json::tagged<PaneLayout>("PaneLayout", "kind", "pane", "split");
//   // .fallback_last(): the last alternative takes every unknown tag word.
//
// Members may be std::string, bool, the integer types (u8 ... u64, i32, i64), float, double,
// std::filesystem::path, json::Value (any JSON), std::optional, std::vector, std::set,
// std::unordered_set, std::map / std::unordered_map from std::string, std::pair (an array of
// two) and other described types, nested freely.

#include "json/describe.hpp"
#include "json/error.hpp"
#include "json/value.hpp"
#include "json/writer.hpp"
