#pragma once

// What the workbench keeps for the panes of its shown tab that show files: the keys of their file
// views (a change of theme or of a pane's file makes a new view) and the signature of the agents
// writing those files, which tells the workbench when its file views must hear of a change.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "records/conversations.hpp"
#include "records/tabs.hpp"
#include "views/file_view/file_view.hpp"

namespace views::workbench {

// "<pane id>:<file path>:light" or ":dark", for the file panes of `tab` from `position` on; none
// at the end (and for no tab). `position` moves past the pane given.
std::optional<std::string> next_file_view_key(const records::TabSummary* tab, std::size_t& position, bool dark);
std::vector<std::string> file_view_keys(const records::TabSummary* tab, bool dark);

// The paths of the files the tab's panes show, in pane order.
std::vector<std::string> shown_file_paths(const records::TabSummary* tab);

// "<id>:<activity word>:<last action>:<written count>:<writing joined by ','>" for each
// conversation from `position` on that wrote or is writing one of `paths`; none at the end.
std::optional<std::string> next_file_writer_signature(const std::vector<records::ConversationSummary>& conversations,
                                                      std::size_t& position, const std::vector<std::string>& paths);
// The signatures joined by "|".
std::string file_writer_signature(const std::vector<records::ConversationSummary>& conversations,
                                  const std::vector<std::string>& paths);

// The first agent (in list order) writing `path` right now: its tool, the tool's name and the
// agent's title.
std::optional<file_view::FileWriter> file_writer_for(const std::vector<records::ConversationSummary>& conversations,
                                                     const std::string& path);

}  // namespace views::workbench
