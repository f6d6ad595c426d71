/*
 * Picks the words shown for tabs, conversations, terminal agents and panes, and the order in which
 * agents are listed. Each label helper walks a fixed list of sources and takes the first that
 * applies, ending in a fallback such as the title, the tool name or none. The functions keep no
 * state and build their results from the arguments alone. The views in those arguments must stay
 * valid during the call, and for take_seat_prefix as long as its result is used.
 */
#include "state/labels.hpp"

#include <algorithm>
#include <array>
#include <tuple>
#include <utility>

#include <fmt/format.h>

namespace state::labels {

std::string format_tab_number_label(std::uint64_t number, std::uint64_t pane) {
  if (pane == 0) return fmt::format("Tab {}", number);
  // Panes count from zero but show from one, so number 3 with pane 1 reads as tab 3, part 2. The
  // tab number is shown unchanged.
  return fmt::format("Tab {} \u203a {}", number, pane + 1);
}

std::string tool_display_name(std::string_view tool) {
  // The array size is written out, so a new row needs it raised or the table does not compile.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 17> kNames{{
      {"claude", "Claude"},
      {"codex", "Codex"},
      {"opencode", "OpenCode"},
      {"gemini", "Gemini"},
      {"copilot", "Copilot"},
      {"antigravity", "Antigravity"},
      {"cursor", "Cursor"},
      {"kiro", "Kiro"},
      {"commandcode", "Command Code"},
      {"qwen", "Qwen Code"},
      {"kimi", "Kimi"},
      {"grok", "Grok"},
      {"kilo", "Kilo Code"},
      {"devin", "Devin"},
      {"amp", "Amp"},
      {"aider", "Aider"},
      {"pi", "Pi"},
  }};
  for (const auto& [id, name] : kNames) {
    if (id == tool) return std::string(name);
  }
  return std::string(tool);
}

std::string format_conversation_label(std::string_view title,
                                      const std::optional<ConversationTabRef>& tab) {
  if (!tab) return std::string(title);
  switch (tab->label_source) {
    case LabelSourceWord::name:
      return std::string(tab->label);
    case LabelSourceWord::number:
      return format_tab_number_label(tab->number, tab->pane);
    // An agent-sourced label is the conversation's title, the same as without a tab, so this case
    // leaves the switch for the return below.
    case LabelSourceWord::agent:
      break;
  }
  return std::string(title);
}

std::string display_conversation_label(std::string_view title,
                                       const std::optional<ConversationTabRef>& tab) {
  std::string label = format_conversation_label(title, tab);
  // The label is empty when the title or the tab's own name was; a numbered label has text in it.
  if (label.empty()) return "New conversation";
  return label;
}

std::string_view take_seat_prefix(std::string_view seat) {
  // Without a ":" find gives npos, and substr then takes the whole seat. The result points into
  // the caller's text.
  return seat.substr(0, seat.find(':'));
}

std::string resume_command(std::string_view seat, std::string_view agent_session_id, bool plain) {
  // For seat "claude:work" and id "42", plain gives "claude --resume 42"; otherwise the whole seat
  // is kept, "seats run claude:work --resume 42".
  if (plain) return fmt::format("{} --resume {}", take_seat_prefix(seat), agent_session_id);
  return fmt::format("seats run {} --resume {}", seat, agent_session_id);
}

std::string shell_agent_title_or_tool_name(const ShellAgentRef& agent) {
  // Presence decides, not content: a title that is set but empty is returned and the tool name is
  // not used.
  if (agent.title) return std::string(*agent.title);
  return tool_display_name(agent.tool);
}

std::string shell_agent_display_name(const ShellAgentRef& agent) {
  if (agent.tab_name) return std::string(*agent.tab_name);
  if (agent.numbered) return format_tab_number_label(agent.tab_number, agent.pane);
  return shell_agent_title_or_tool_name(agent);
}

std::optional<std::string> choose_pane_display_name(std::optional<std::string_view> name,
                                                    std::optional<std::string_view> title,
                                                    std::optional<std::string_view> file_name,
                                                    bool hide_agent_titles) {
  if (name) return std::string(*name);
  // Hiding agent titles skips this source alone: a set name still wins, and the file name comes
  // next.
  if (!hide_agent_titles && title) return std::string(*title);
  if (file_name) return std::string(*file_name);
  return std::nullopt;
}

std::vector<AgentRef> order_by_tab(const std::vector<std::optional<TabPlace>>& conversations,
                                   const std::vector<TabPlace>& shell_agents) {
  using Key = std::tuple<bool, std::uint64_t, std::uint64_t>;
  std::vector<std::pair<Key, AgentRef>> keyed;
  keyed.reserve(conversations.size() + shell_agents.size());
  for (std::size_t i = 0; i < conversations.size(); ++i) {
    const auto& tab = conversations[i];
    // false sorts before true, so places with a tab lead. Those without one share a single key and
    // keep their input order.
    Key key = tab ? Key{false, tab->number, tab->pane} : Key{true, 0, 0};
    keyed.push_back({key, {AgentRef::Kind::conversation, i}});
  }
  for (std::size_t i = 0; i < shell_agents.size(); ++i) {
    keyed.push_back({Key{false, shell_agents[i].number, shell_agents[i].pane},
                     {AgentRef::Kind::shell_agent, i}});
  }
  // Compares just the keys, since AgentRef has no ordering; stability settles the ties. With
  // conversations {none, tab 2} and shell agents {tab 2, tab 1}, all in pane 0, the result is
  // shell agent 1, conversation 1, shell agent 0, conversation 0.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<AgentRef> out;
  out.reserve(keyed.size());
  for (auto& [key, ref] : keyed) out.push_back(ref);
  return out;
}

}  // namespace state::labels
