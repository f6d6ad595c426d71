/*
 * Holds two flat records of panel state and pairs their fields with JSON keys. Starting values
 * live in the member initialisers, and the description specialisations at the end hand the json
 * library a key and a member pointer for each field. A new field needs both a member and an entry
 * there; with the member alone it counts in equality but has no key. Keys are spelled exactly like
 * the members, in snake_case, so renaming a key changes what stored files must contain.
 */
#pragma once

// The client layout ("layout.json") and the details-panel preferences ("details.json").

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/describe.hpp"

namespace api::records {

struct ClientLayout {
  // Unset differs from 0: no width has been recorded, so code must test it before reading the
  // value.
  std::optional<float> sidebar_width;
  bool sidebar_collapsed = false;
  bool context_open = false;
  std::optional<float> context_width;
  // Three states, unlike context_open: open, closed, or no choice recorded.
  std::optional<bool> details_open;
  // Whole, non-negative percentages; a fractional zoom does not fit this type.
  std::optional<std::uint32_t> zoom_percent;
  bool run_by_kind = false;
  bool run_show_vasdel = false;
  std::optional<float> details_width;
  std::optional<std::string> agent_panel_tab;
  std::optional<std::string> library_scope;
  // The older form of "library_scope": read, never written.
  bool library_workspace = false;
  bool pulls_by_space = false;
  bool operator==(const ClientLayout&) const = default;
};

// The starting values are mixed: done_open and quote_open begin closed, the other sections open.
// Start from a default-constructed record rather than clearing every flag.
struct DetailsPrefs {
  bool summary_open = true;
  bool steps_open = true;
  bool in_progress_open = true;
  bool todo_open = true;
  bool done_open = false;
  bool files_open = true;
  bool quote_open = false;
  // Library groups the user closed, in the order they were closed.
  std::vector<std::string> library_closed;
  // Vector comparison is ordered, so closing "a" then "b" gives a record unequal to closing "b"
  // then "a".
  bool operator==(const DetailsPrefs&) const = default;
};
}  // namespace api::records

namespace json {

template <>
inline constexpr auto description<api::records::ClientLayout> =
    record("ClientLayout", defaulted("sidebar_width", &api::records::ClientLayout::sidebar_width),
           defaulted("sidebar_collapsed", &api::records::ClientLayout::sidebar_collapsed),
           defaulted("context_open", &api::records::ClientLayout::context_open),
           defaulted("context_width", &api::records::ClientLayout::context_width),
           defaulted("details_open", &api::records::ClientLayout::details_open),
           defaulted("zoom_percent", &api::records::ClientLayout::zoom_percent),
           defaulted("run_by_kind", &api::records::ClientLayout::run_by_kind),
           defaulted("run_show_vasdel", &api::records::ClientLayout::run_show_vasdel),
           defaulted("details_width", &api::records::ClientLayout::details_width),
           defaulted("agent_panel_tab", &api::records::ClientLayout::agent_panel_tab),
           defaulted("library_scope", &api::records::ClientLayout::library_scope),
           defaulted("library_workspace", &api::records::ClientLayout::library_workspace),
           defaulted("pulls_by_space", &api::records::ClientLayout::pulls_by_space));

template <>
inline constexpr auto description<api::records::DetailsPrefs> =
    record("DetailsPrefs", defaulted("summary_open", &api::records::DetailsPrefs::summary_open),
           defaulted("steps_open", &api::records::DetailsPrefs::steps_open),
           defaulted("in_progress_open", &api::records::DetailsPrefs::in_progress_open),
           defaulted("todo_open", &api::records::DetailsPrefs::todo_open),
           defaulted("done_open", &api::records::DetailsPrefs::done_open),
           defaulted("files_open", &api::records::DetailsPrefs::files_open),
           defaulted("quote_open", &api::records::DetailsPrefs::quote_open),
           defaulted("library_closed", &api::records::DetailsPrefs::library_closed));

}  // namespace json
