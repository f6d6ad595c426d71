#pragma once

// The pieces of the per-host session file that are records of their own: entries the user closed
// and may reopen, and the fold state of the sidebar with its pinned tabs.

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "json/describe.hpp"
#include "json/value.hpp"

namespace records {

namespace closed_entry {
struct Tab {
  std::string label;
  // The "closed" object of the host's answer to closing the tab, kept unchanged: reopening sends
  // it back as the body of POST /api/tabs/reopen.
  json::Value closed;
  bool operator==(const Tab&) const = default;
};
struct Terminal {
  std::string label;
  std::string folder;
  bool operator==(const Terminal&) const = default;
};
}  // namespace closed_entry

struct ClosedEntry : std::variant<closed_entry::Tab, closed_entry::Terminal> {
  using variant::variant;
  using Tab = closed_entry::Tab;
  using Terminal = closed_entry::Terminal;
};

struct Pin {
  std::string space_id;
  std::string tab_id;
  bool operator==(const Pin&) const = default;
};

struct Folds {
  std::vector<std::string> collapsed;
  std::vector<std::string> open_folders;
  // Written only when not empty, keys in ascending byte order.
  std::map<std::string, std::vector<Pin>> tab_pins;
  bool operator==(const Folds&) const = default;
};

}  // namespace records

namespace json {

template <>
inline constexpr auto description<records::closed_entry::Tab> =
    record("Tab", required("label", &records::closed_entry::Tab::label),
           required("closed", &records::closed_entry::Tab::closed));
JSON_COMPILED_ONCE(records::closed_entry::Tab);

template <>
inline constexpr auto description<records::closed_entry::Terminal> =
    record("Terminal", required("label", &records::closed_entry::Terminal::label),
           required("folder", &records::closed_entry::Terminal::folder));
JSON_COMPILED_ONCE(records::closed_entry::Terminal);

template <>
inline constexpr auto description<records::ClosedEntry> =
    tagged<records::ClosedEntry>("ClosedEntry", "kind", "tab", "terminal");
JSON_COMPILED_ONCE(records::ClosedEntry);

template <>
inline constexpr auto description<records::Pin> = record("Pin",
                                                              required("space_id",
                                                                       &records::Pin::space_id),
                                                              required("tab_id", &records::Pin::tab_id));
JSON_COMPILED_ONCE(records::Pin);

template <>
inline constexpr auto description<records::Folds> =
    record("Folds", defaulted("collapsed", &records::Folds::collapsed),
           defaulted("open_folders", &records::Folds::open_folders),
           defaulted("tab_pins", &records::Folds::tab_pins).omit_empty());
JSON_COMPILED_ONCE(records::Folds);

}  // namespace json
