/*
 * Orders conversations by last activity and words them for display: label, summary and resume
 * command. The list sort rearranges the records, the reference sort only pointers to them; both
 * use one comparison, so they agree on order. The text helpers read the record and leave it
 * unchanged.
 */
#include "records/conversations.hpp"

#include <algorithm>
#include <numeric>

#include <fmt/format.h>

#include "records/running.hpp"

namespace records {

void ConversationSummary::sort_by_last_activity(std::vector<ConversationSummary>& conversations) {
  // A summary is large: sorting the summaries themselves moves each one many times over tens of
  // thousands of them. Their places are sorted instead, and each summary moves once.
  std::vector<std::size_t> order(conversations.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::ranges::stable_sort(order, [&](std::size_t a, std::size_t b) {
    return is_more_recently_active(conversations[a], conversations[b]);
  });
  std::vector<ConversationSummary> sorted;
  sorted.reserve(conversations.size());
  // Moving begins only after the sort, since the comparison reads the records in place. Each index
  // occurs once in `order`, so no moved-from record is taken again.
  for (const std::size_t i : order) sorted.push_back(std::move(conversations[i]));
  conversations = std::move(sorted);
}

void ConversationSummary::sort_refs_by_last_activity(std::vector<const ConversationSummary*>& refs) {
  std::stable_sort(refs.begin(), refs.end(), [](const auto* a, const auto* b) { return is_more_recently_active(*a, *b); });
}

std::string ConversationSummary::format_label(const ConversationSummary& c) {
  if (!c.tab) return c.title;
  switch (c.tab->label_source) {
    case LabelSource::Name:
      return c.tab->label;
    case LabelSource::Number:
      return format_tab_number_label(c.tab->number, c.tab->pane);
    // The tab's own label is passed over here, and the conversation's title is returned below.
    case LabelSource::Agent:
      break;
  }
  return c.title;
}

// For seat "a:b" and session "s1": "a --resume s1" when plain, else "seats run a:b --resume s1".
std::string ConversationSummary::resume_command(const ConversationSummary& c, bool plain) {
  if (plain) return fmt::format("{} --resume {}", take_seat_prefix(c), c.agent_session_id);
  return fmt::format("seats run {} --resume {}", c.seat, c.agent_session_id);
}

std::string ConversationSummary::display_label(const ConversationSummary& c) {
  std::string label = format_label(c);
  if (label.empty()) return "New conversation";
  return label;
}

std::vector<std::string> ConversationSummary::summary_paragraphs(const ConversationSummary& conversation) {
  if (!conversation.paragraphs.empty()) return conversation.paragraphs;
  if (conversation.summary) return {*conversation.summary};
  return {};
}

}  // namespace records
