/*
 * Composes an import row's status line from the parts that apply to its state, leaving out counts
 * of zero.
 */
#include "views/model/imports/import_status.hpp"

#include <fmt/format.h>

#include "core/text.hpp"

namespace state::imports {

namespace {

// The plural just adds "s", which fits the nouns passed here: "1 tab", "0 tabs".
std::string count_phrase(std::uint32_t n, std::string_view noun) {
  return fmt::format("{} {}{}", n, noun, n == 1 ? "" : "s");
}

}  // namespace

std::string describe_import_row(const ImportRow& row) {
  switch (row.state) {
    case ImportRowState::waiting: {
      std::string out = row.kind == "worktree" ? "worktree \xC2\xB7 " : "";
      // Path "/w", sources "a" and "b", 2 tabs and 1 agent give "/w · a, b · 2 tabs, 1 agent".
      out += row.path + " \xC2\xB7 " + core::join(row.sources, ", ");
      // The agents only make sense beside the tabs they run in.
      if (row.tabs != 0) {
        out += " \xC2\xB7 " + count_phrase(row.tabs, "tab");
        if (row.agents != 0) out += ", " + count_phrase(row.agents, "agent");
      }
      return out;
    }
    case ImportRowState::importing:
      return "Importing\xE2\x80\xA6";
    case ImportRowState::imported: {
      // With both counts at zero the line is "Imported" alone; notes follow as sentences of their
      // own after a full stop.
      std::vector<std::string> parts = {"Imported"};
      if (row.tabs_opened != 0) parts.push_back(count_phrase(row.tabs_opened, "tab") + " opened");
      if (row.agents_resumed != 0) parts.push_back(count_phrase(row.agents_resumed, "agent") + " resumed");
      auto out = core::join(parts, " \xC2\xB7 ");
      if (!row.notes.empty()) out += ". " + core::join(row.notes, " ");
      return out;
    }
    case ImportRowState::failed:
      return row.failure;
  }
  // Reached only by a value outside the enumeration.
  return {};
}

}  // namespace state::imports
