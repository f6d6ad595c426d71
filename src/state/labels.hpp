#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The words that rows, cards, tabs and menus show for conversations, terminal agents and panes.
// The helpers take the few record fields they read, so every view can call them with whatever
// record it holds.
namespace state::labels {

// "Tab 3" for the first pane, "Tab 3 › 2" for the second.
std::string format_tab_number_label(std::uint64_t number, std::uint64_t pane);

// The display name of an agent tool by its exact id; an unknown id is shown as it is.
std::string tool_display_name(std::string_view tool);

enum class LabelSourceWord { name, agent, number };

// The tab a conversation runs in, as the label helpers read it.
struct ConversationTabRef {
  std::string_view label;
  LabelSourceWord label_source = LabelSourceWord::number;
  std::uint64_t number = 0;
  std::uint64_t pane = 0;
};

// The label of a conversation, possibly empty.
std::string format_conversation_label(std::string_view title,
                                      const std::optional<ConversationTabRef>& tab);
// The label, or "New conversation" when it is empty.
std::string display_conversation_label(std::string_view title,
                                       const std::optional<ConversationTabRef>& tab);

// The part of a seat before the first ":", the whole seat without one.
std::string_view take_seat_prefix(std::string_view seat);

// The command line that resumes a conversation in a terminal.
std::string resume_command(std::string_view seat, std::string_view agent_session_id, bool plain);

struct ShellAgentRef {
  std::string_view tool;
  std::optional<std::string_view> title;
  std::optional<std::string_view> tab_name;
  std::uint64_t tab_number = 0;
  std::uint64_t pane = 0;
  bool numbered = false;
};

std::string shell_agent_title_or_tool_name(const ShellAgentRef& agent);
std::string shell_agent_display_name(const ShellAgentRef& agent);

// The name to show for a pane, or none (the caller then shows the pane's own label).
std::optional<std::string> choose_pane_display_name(std::optional<std::string_view> name,
                                                    std::optional<std::string_view> title,
                                                    std::optional<std::string_view> file_name,
                                                    bool hide_agent_titles);

// A reference to either a conversation or a terminal agent of a space, by its input position.
struct AgentRef {
  enum class Kind { conversation, shell_agent };
  Kind kind;
  std::size_t index;
  bool operator==(const AgentRef&) const = default;
};

// Where a conversation stands in its space: its tab number and pane, or none without a tab.
struct TabPlace {
  std::uint64_t number = 0;
  std::uint64_t pane = 0;
};

// Conversations first, then terminal agents, stably sorted by (no tab, tab number, pane): those
// without a tab end last, and on a tie a conversation precedes a terminal agent of the same pane.
std::vector<AgentRef> order_by_tab(const std::vector<std::optional<TabPlace>>& conversations,
                                   const std::vector<TabPlace>& shell_agents);

}  // namespace state::labels
