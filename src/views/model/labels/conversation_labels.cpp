/*
 * Chooses the words for a conversation or pane by trying its sources in a fixed order, and builds
 * the command that resumes a conversation.
 */
#include "views/model/labels/conversation_labels.hpp"

#include <algorithm>
#include <tuple>
#include <utility>

#include <fmt/format.h>

namespace state::labels {

using records::LabelSource;

std::string format_label(const ConversationSummary& c) {
  if (!c.tab) return c.title;
  switch (c.tab->label_source) {
    case LabelSource::Name:
      return c.tab->label;
    case LabelSource::Number:
      return format_tab_number_label(c.tab->number, c.tab->pane);
    case LabelSource::Agent:
      // Leaves the switch, so an agent-sourced label is the conversation's title, as it is without
      // a tab.
      break;
  }
  return c.title;
}

std::string display_label(const ConversationSummary& c) {
  std::string label = format_label(c);
  if (label.empty()) return "New conversation";
  return label;
}

std::string resume_command(const ConversationSummary& c, bool plain) {
  if (plain) return fmt::format("{} --resume {}", ConversationSummary::take_seat_prefix(c), c.agent_session_id);
  return fmt::format("seats run {} --resume {}", c.seat, c.agent_session_id);
}

// Tests presence, not content: a name that is set but empty still wins. Hiding agent titles skips
// only the title, so the file's name can still follow.
std::optional<std::string> choose_display_name(const PaneSummary& pane, bool hide_agent_titles) {
  if (pane.name) return *pane.name;
  if (!hide_agent_titles && pane.title) return *pane.title;
  if (pane.file) return pane.file->name;
  return std::nullopt;
}

}  // namespace state::labels
