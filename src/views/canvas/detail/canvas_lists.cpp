/*
 * Turns the running agents of each space into a group card with one agent card per member, and
 * offers small helpers that pick cards by the agent that made them. A walk over the conversations
 * and then the shell agents yields members, which are paired with a tab and pane number, sorted,
 * converted to cards and wrapped in the group card. Labels for both sorts of member go through the
 * same title code. The agent helpers reduce a creator to a comparable reference first, so matching
 * depends on that reference and not on the whole record.
 */
#include "views/canvas/detail/canvas_lists.hpp"

#include <algorithm>
#include <limits>
#include <unordered_set>

#include "records/running.hpp"
#include "views/model/spaces/tab_title.hpp"

namespace state::canvas {

// The conversation id wins when the creator has one, and the pane id is then dropped. Two creators
// naming the same conversation from different panes therefore compare equal, while one with a
// conversation and one with only a pane never do, since they hold different alternatives.
AgentReference agent_reference(const records::Creator& creator) {
  if (creator.conversation_id) return ConversationAgent{*creator.conversation_id};
  return PaneAgent{creator.pane_id};
}

AgentReference agent_reference(const CanvasCard& card) {
  if (!card.creator) return NoAgent{};
  return agent_reference(*card.creator);
}

// Two empty references would be equal under ==, so they are turned down first; otherwise all cards
// without a creator would count as made by one agent.
bool same_agent(const AgentReference& a, const AgentReference& b) {
  if (std::holds_alternative<NoAgent>(a) || std::holds_alternative<NoAgent>(b)) return false;
  return a == b;
}

std::vector<std::pair<float, float>> measure_cards(std::span<const CanvasCard* const> cards,
                                                   const LayoutContext& canvas) {
  std::vector<std::pair<float, float>> out;
  out.reserve(cards.size());
  for (const auto* card : cards) out.push_back(measure_card(*card, canvas));
  return out;
}

// Lays each card out alone, as a list of one, so result i belongs to cards[i] and no block is
// shifted by the blocks before it.
std::vector<CanvasLayout> lay_out_cards(const std::vector<CanvasCard>& cards,
                                        const std::unordered_set<std::string>& collapsed,
                                        const LayoutContext& canvas) {
  std::vector<CanvasLayout> out;
  out.reserve(cards.size());
  for (const auto& card : cards) out.push_back(layout_card_blocks({card}, collapsed, canvas));
  return out;
}

// The result points at the caller's cards in their order and owns nothing, so those cards must
// outlive it.
std::vector<const CanvasCard*> select_cards(const std::vector<const CanvasCard*>& cards,
                                            const std::function<bool(const CanvasCard&)>& accept) {
  std::vector<const CanvasCard*> out;
  for (const auto* card : cards)
    if (accept(*card)) out.push_back(card);
  return out;
}

namespace {

// A group card is refused even when its creator matches; only the cards inside groups count as an
// agent's work here.
bool made_by(const CanvasCard& card, const AgentReference& agent) {
  return card.kind != kGroupCard && same_agent(agent_reference(card), agent);
}

}  // namespace

bool is_same_creator_card(const records::Creator& reference, const std::unordered_set<std::string>& within,
                          const CanvasCard& card) {
  return made_by(card, agent_reference(reference)) && within.contains(card.id);
}

// `position` is the caller's cursor. It moves past a card before that card is tested, so the next
// call resumes after the match. Once null is returned it stands at the end and further calls give
// null again.
const CanvasCard* next_card_of_agent(std::span<const CanvasCard* const> cards, std::size_t& position,
                                     const AgentReference& agent) {
  while (position < cards.size()) {
    const CanvasCard* card = cards[position++];
    if (made_by(*card, agent)) return card;
  }
  return nullptr;
}

std::vector<std::string> collect_later_scope_card_ids(const std::vector<const CanvasCard*>& cards,
                                                      const AgentReference& agent) {
  std::vector<std::string> out;
  // Starting at 1 leaves out the first card, whoever made it: if A, B and C share the agent, the
  // result is B and C. An empty list fails the walk's bound check at once.
  std::size_t position = 1;
  while (const CanvasCard* card = next_card_of_agent(cards, position, agent)) out.push_back(card->id);
  return out;
}

std::vector<std::string> collect_scope_card_ids_in_set(const std::vector<const CanvasCard*>& cards,
                                                       const records::Creator& reference,
                                                       const std::unordered_set<std::string>& within) {
  std::vector<std::string> out;
  for (const auto* card : cards)
    if (is_same_creator_card(reference, within, *card)) out.push_back(card->id);
  return out;
}

std::map<std::string, CanvasPoint> collect_card_values(const std::vector<PlacedCard>& laid_out) {
  std::vector<std::pair<std::string, CanvasPoint>> pairs;
  pairs.reserve(laid_out.size());
  for (const auto& placed : laid_out) pairs.emplace_back(placed.card.id, CanvasPoint{placed.x, placed.y});
  return collect_by_id(pairs);
}

// Fills in a throwaway tab with a single pane and lets `make_title_parts` split it, so these
// titles follow the same rules as those of real tabs.
TabTitle shell_tab_title_parts(std::uint32_t number, const std::string& name, records::LabelSource source,
                               records::TabNaming naming) {
  records::TabSummary tab;
  tab.number = number;
  // A label that is only the number shows as "Tab N".
  tab.label = source == records::LabelSource::Number ? records::format_tab_number_label(number, 0) : name;
  tab.label_source = source;
  tab.naming = naming;
  // Only a label that came from a name is also stored as the tab's name; for the other sources the
  // field stays at its default.
  if (source == records::LabelSource::Name) tab.name = name;
  records::PaneSummary pane;
  pane.tool = "agent";
  tab.panes.push_back(std::move(pane));
  auto parts = records::TabSummary::make_title_parts(tab);
  return {std::move(parts.number), std::move(parts.label)};
}

// The last value tells which source won: 0 the tab's name, 1 the agent's title, 2 the bare number.
// `force_number` passes over the agent's title but not a tab name, so tab 3 named "build" gives
// "build" either way, while an unnamed one gives "3" when forced.
ShellAgentTitle shell_agent_title_parts(const records::ShellAgent& agent, bool force_number) {
  if (agent.tab_name) return {*agent.tab_name, agent.tab_number, 0};
  if (!force_number && agent.title && !agent.numbered) return {*agent.title, agent.tab_number, 1};
  return {std::to_string(agent.tab_number), agent.tab_number, 2};
}

// With number 3 and name "build" this gives "3 · build"; without a number, "build"; with a number
// and an empty name, "Tab 3".
std::string make_tab_label(std::uint32_t number, const std::string& label, records::LabelSource source,
                           records::TabNaming naming) {
  const TabTitle title = shell_tab_title_parts(number, label, source, naming);
  if (!title.number) return title.name;
  if (title.name.empty()) return "Tab " + *title.number;
  return *title.number + " \u00b7 " + title.name;
}

std::optional<records::Creator> GroupMembers::creator_of(const std::string& tab_id) const {
  const auto it = group_.tab_creators.find(tab_id);
  return it == group_.tab_creators.end() ? std::nullopt : std::optional(it->second);
}

// A conversation without a tab gets no tab id, creator or tab and pane numbers, and is labelled by
// its own title; the missing numbers later sort it behind the members that have them.
CanvasMember GroupMembers::member_of(const records::ConversationSummary& c) const {
  CanvasMember m;
  m.kind = CanvasMember::Kind::Conversation;
  m.id = "conversation:" + c.id;
  m.tool = text_before_colon(c.seat);
  m.space_id = group_.id;
  m.record_id = c.id;
  if (c.tab) {
    m.label = make_tab_label(c.tab->number, c.tab->label, c.tab->label_source, naming_);
    m.detail = "Tab " + std::to_string(c.tab->number) + " \u00b7 " + c.seat;
    m.tab_id = c.tab->id;
    m.creator = creator_of(c.tab->id);
    m.tab_number_pane = std::pair(c.tab->number, c.tab->pane);
  } else {
    m.label = c.title;
    m.detail = c.seat;
  }
  if (c.summary) {
    m.note = c.summary;
  } else if (c.last_action) {
    m.note = c.last_action;
    m.note_is_last_action = true;
  }
  // The flag records whether there are steps at all, so an empty list shows no progress instead of
  // 0 of 0. Five steps with two done give (true, 2) and a count of 5, which becomes the card's
  // progress (2, 5).
  m.steps = std::pair(!c.steps.empty(), static_cast<std::uint32_t>(std::ranges::count_if(
                                            c.steps, [](const records::ConversationStep& s) { return s.done; })));
  m.step_count = static_cast<std::uint32_t>(c.steps.size());
  m.time = c.last_activity_at;
  m.seen = c.seen;
  // A waiting kind is kept only while the agent is idle, and never the kind Other.
  if (c.activity == records::AgentActivity::Idle && c.waiting && c.waiting->kind != records::WaitingKind::Other)
    m.waiting = c.waiting->kind;
  m.attention = agent_status::live_rank(c.activity);
  return m;
}

CanvasMember GroupMembers::member_of(const records::ShellAgent& a) const {
  CanvasMember m;
  m.kind = CanvasMember::Kind::PaneAgent;
  m.id = "pane:" + a.pane_id;
  const ShellAgentTitle title = shell_agent_title_parts(a, naming_ == records::TabNaming::Number);
  // Indexed by `title.which`, so the order must match the 0, 1, 2 that `shell_agent_title_parts`
  // returns.
  constexpr records::LabelSource kSources[] = {records::LabelSource::Name, records::LabelSource::Agent,
                                               records::LabelSource::Number};
  m.label = make_tab_label(a.tab_number, title.text, kSources[title.which], naming_);
  m.detail = "Tab " + a.location + " \u00b7 started by hand";
  m.tool = a.tool;
  m.space_id = group_.id;
  m.record_id = a.pane_id;
  m.tab_id = a.tab_id;
  m.creator = creator_of(a.tab_id);
  m.tab_number_pane = std::pair(a.tab_number, a.pane);
  m.attention = agent_status::live_rank(a.activity);
  return m;
}

// Each call resumes where the last one stopped, going through all conversations before any shell
// agent. Conversations whose terminal is not open are passed over, which is why every member can
// be treated as running.
std::optional<CanvasMember> next_group_member(GroupMembers& walk) {
  while (walk.next_conversation_ < walk.conversations_.size()) {
    const auto& c = walk.conversations_[walk.next_conversation_++];
    if (c.space_id == walk.group_.id && c.terminal_open) return walk.member_of(c);
  }
  while (walk.next_shell_agent_ < walk.shell_agents_.size()) {
    const auto& a = walk.shell_agents_[walk.next_shell_agent_++];
    if (a.space_id == walk.group_.id) return walk.member_of(a);
  }
  return std::nullopt;
}

std::vector<CanvasMember> collect_group_members(const std::vector<records::ConversationSummary>& conversations,
                                                const std::vector<records::ShellAgent>& shell_agents,
                                                const state::SpaceProvenance& group, records::TabNaming naming) {
  std::vector<CanvasMember> out;
  GroupMembers walk(conversations, shell_agents, group, naming);
  while (auto member = next_group_member(walk)) out.push_back(std::move(*member));
  return out;
}

// The numbers are read before the member is moved into the entry. A member without them gets the
// largest tab number, which puts it last.
GroupMemberEntry group_member_entry(CanvasMember member) {
  GroupMemberEntry entry;
  if (member.tab_number_pane) {
    entry.tab_number = member.tab_number_pane->first;
    entry.pane = member.tab_number_pane->second;
  } else {
    entry.tab_number = std::numeric_limits<std::uint32_t>::max();
    entry.pane = 0;
  }
  entry.member = std::move(member);
  return entry;
}

// Orders by tab, then pane: (2, 0), (1, 1), (1, 0) becomes (1, 0), (1, 1), (2, 0). Being stable,
// it keeps the walk's order for ties, so a conversation stays ahead of a shell agent with the same
// numbers.
void sort_group_members(std::vector<GroupMemberEntry>& members) {
  std::ranges::stable_sort(members, [](const GroupMemberEntry& a, const GroupMemberEntry& b) {
    return a.tab_number != b.tab_number ? a.tab_number < b.tab_number : a.pane < b.pane;
  });
}

CanvasCard make_member_card(const CanvasMember& m) {
  CanvasCard card;
  card.id = m.id;
  card.kind = kAgentCard;
  card.name = m.label;
  card.line = m.detail;
  card.note = m.note;
  card.note_is_last_action = m.note_is_last_action;
  if (!m.tool.empty()) card.tool = m.tool;
  // Members are running agents: a conversation's terminal is open, so its rank is its activity's.
  card.status = card_status(m.attention);
  card.space_id = m.space_id;
  card.tab_id = m.tab_id;
  // The record id fills exactly one of the two fields, and `open_target` relies on which: a card
  // with a conversation never falls back to a pane.
  if (m.kind == CanvasMember::Kind::Conversation) card.conversation_id = m.record_id;
  else card.pane_id = m.record_id;
  card.activity_time = m.time;
  if (m.steps && m.steps->first)
    card.progress = std::pair<std::uint64_t, std::uint64_t>{m.steps->second, m.step_count};
  card.seen = m.seen;
  card.waiting = m.waiting;
  card.creator = m.creator;
  return card;
}

CanvasCard build_group_card(const records::SpaceSummary& space, std::vector<GroupMemberEntry> members) {
  std::vector<CanvasCard> children;
  children.reserve(members.size());
  // A set, so agents sharing a tab count it once: three agents over two tabs read "3 agents · 2
  // tabs". Members without a tab add to the agents only.
  std::unordered_set<std::string> tabs;
  for (const auto& entry : members) {
    children.push_back(make_member_card(entry.member));
    if (entry.member.tab_id) tabs.insert(*entry.member.tab_id);
  }
  CanvasCard card = make_group_card(space, std::move(children));
  const auto counted = [](std::size_t n, const char* noun) {
    return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
  };
  // Set after `make_group_card`, so the counts replace whatever note that call left.
  card.note = counted(members.size(), "agent") + " \u00b7 " + counted(tabs.size(), "tab");
  return card;
}

// Gives nothing for a space without running agents, so no empty group card is drawn.
std::optional<CanvasCard> make_group_card(const std::vector<records::ConversationSummary>& conversations,
                                          const std::vector<records::ShellAgent>& shell_agents,
                                          const records::SpaceSummary& group, records::TabNaming naming) {
  std::vector<GroupMemberEntry> entries;
  for (auto& m : collect_group_members(conversations, shell_agents, state::SpaceProvenance::from_space(group), naming))
    entries.push_back(group_member_entry(std::move(m)));
  sort_group_members(entries);
  if (entries.empty()) return std::nullopt;
  return build_group_card(group, std::move(entries));
}

std::vector<CanvasCard> collect_group_cards(std::span<const records::SpaceSummary> spaces,
                                            const std::vector<records::ConversationSummary>& conversations,
                                            const std::vector<records::ShellAgent>& shell_agents,
                                            records::TabNaming naming) {
  std::vector<CanvasCard> out;
  // The lambda receives itself as `self` because it cannot name itself while being defined. A
  // space's card comes before those of its child spaces, all in one flat list, and the children
  // are visited even when the space itself has no card.
  const auto add = [&](const auto& self, const records::SpaceSummary& space) -> void {
    if (auto card = make_group_card(conversations, shell_agents, space, naming)) out.push_back(std::move(*card));
    for (const auto& child : space.children) self(self, child);
  };
  for (const auto& space : spaces) add(add, space);
  return out;
}

}  // namespace state::canvas
