/*
 * Turns the shown tab and the conversation list into plain strings that can be compared from one
 * pass to the next. The two "next" functions are cursors: each takes a position, skips what does
 * not apply and leaves the position just past what it returned, and the list functions drain them
 * from 0. The writer lookup answers a narrower question than the signature, since it takes only
 * agents writing at this moment.
 */
#include "views/workbench/detail/file_panes.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "views/model/agents/agent_tools.hpp"
#include "views/model/labels/conversation_labels.hpp"
#include "views/model/word_lists/word_lists.hpp"
#include "views/model/workbench/workbench_order.hpp"

namespace views::workbench {

std::optional<std::string> next_file_view_key(const records::TabSummary* tab, std::size_t& position, bool dark) {
  if (!tab) return std::nullopt;
  while (position < tab->panes.size()) {
    // The position moves on before the pane is tested, so a pane without a file is passed over for
    // good and the next call cannot return the same pane twice.
    const auto& pane = tab->panes[position++];
    if (!pane.file) continue;
    // Pane "p1" showing "src/a.cpp" in the dark theme gives "p1:src/a.cpp:dark".
    return fmt::format("{}:{}:{}", pane.id, pane.file->path, dark ? "dark" : "light");
  }
  return std::nullopt;
}

std::vector<std::string> file_view_keys(const records::TabSummary* tab, bool dark) {
  std::vector<std::string> keys;
  std::size_t position = 0;
  while (auto key = next_file_view_key(tab, position, dark)) keys.push_back(std::move(*key));
  return keys;
}

std::vector<std::string> shown_file_paths(const records::TabSummary* tab) {
  std::vector<std::string> paths;
  if (!tab) return paths;
  // The collected paths are read as views, so each is copied into a string that no longer depends
  // on the tab.
  for (const std::string_view path : records::PaneSummary::collect_file_paths(tab->panes)) paths.emplace_back(path);
  return paths;
}

namespace {

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += separator;
    out += parts[i];
  }
  return out;
}

}  // namespace

std::optional<std::string> next_file_writer_signature(const std::vector<records::ConversationSummary>& conversations,
                                                      std::size_t& position, const std::vector<std::string>& paths) {
  if (paths.empty()) return std::nullopt;  // a tab without files: no conversation is taken
  while (position < conversations.size()) {
    const auto& c = conversations[position++];
    // Conversations that touch none of the paths add nothing, so their activity cannot change the
    // signature.
    if (!file_view::touches_any_path(c, paths)) continue;
    std::string line = c.id + ":";
    state::word_lists::AgentActivity::write_debug_word(c.activity, line);
    // A missing last action leaves its place empty. Of the written paths only the count goes in,
    // while the paths being written are spelled out, so moving from one file to another changes
    // the text.
    line += fmt::format(":{}:{}:{}", c.last_action.value_or(""), c.written_paths.size(), joined(c.writing, ","));
    return line;
  }
  return std::nullopt;
}

std::string file_writer_signature(const std::vector<records::ConversationSummary>& conversations,
                                  const std::vector<std::string>& paths) {
  std::vector<std::string> parts;
  std::size_t position = 0;
  while (auto part = next_file_writer_signature(conversations, position, paths)) parts.push_back(std::move(*part));
  return joined(parts, "|");
}

std::optional<file_view::FileWriter> file_writer_for(const std::vector<records::ConversationSummary>& conversations,
                                                     const std::string& path) {
  for (const auto& c : conversations) {
    // Only the paths being written now count here; an agent that finished with the file still
    // appears in the signature but is not its writer.
    if (std::ranges::find(c.writing, path) == c.writing.end()) continue;
    const auto seat = state::parse_agent_seat(c.seat);
    std::string name = seat.display_name.empty() ? "An agent" : seat.display_name;
    // The agent goes by the label its tab shows it under (a name or a number when the tab has one).
    return file_view::FileWriter{std::string(records::ConversationSummary::take_seat_prefix(c)), std::move(name),
                                 records::ConversationSummary::display_label(c)};
  }
  return std::nullopt;
}

}  // namespace views::workbench
