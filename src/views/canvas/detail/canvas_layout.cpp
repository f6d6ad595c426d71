/*
 * Turns a space's tabs, panes and conversations into a tree of cards, and turns card trees into
 * positions, sizes and connector paths. `build_space_cards` makes a card for each tab, hangs child
 * tabs under their parents and wraps the roots in a group card. The layout functions then place
 * such trees as blocks in a grid, as trees, or as status lanes, with sizes from `measure_card` and
 * y growing downwards. The tree layout works in two passes: `measure_tree_subtree` fills a memo
 * that `place_tree_subtree` reads. Positions saved from drags are laid over a finished layout by
 * `apply_free_positions`.
 */
#include "views/canvas/detail/canvas_layout.hpp"
#include "views/canvas/agent_canvas.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <string_view>
#include <tuple>

#include <boost/unordered/unordered_flat_map.hpp>

#include "views/canvas/detail/canvas_lists.hpp"
#include "views/canvas/detail/card_tree.hpp"
#include "views/canvas/detail/canvas_order.hpp"
#include "views/canvas/detail/canvas_provenance.hpp"
#include "views/model/spaces/tab_title.hpp"

namespace state::canvas {

namespace {

using Title = TabTitle;

// The name falls back from the pane's own name to its file's name to its label. Under `Agent`
// naming the number stays empty.
Title pane_title(const records::PaneSummary& pane, records::TabNaming naming) {
  Title t;
  if (naming != records::TabNaming::Agent) t.number = std::to_string(pane.number);
  t.name = pane.name ? *pane.name : pane.file ? pane.file->name : pane.label;
  return t;
}

using agent_status::live_rank;

// Takes the smallest enumerator among the cards, so the order in which `CardStatus` declares its
// values decides which status a parent shows. The first card's status starts the comparison:
// starting from `NoActivity` would let that value win over any status declared after it.
CardStatus lowest_status(const std::vector<CanvasCard>& cards) {
  CardStatus rank = CardStatus::NoActivity;
  bool any = false;
  for (const auto& c : cards) {
    rank = any ? std::min(rank, c.status) : c.status;
    any = true;
  }
  return any ? rank : CardStatus::NoActivity;
}

// Gives "1 tab", but "0 tabs" and "3 tabs".
std::string counted(std::size_t n, std::string_view noun) {
  return std::to_string(n) + " " + std::string(noun) + (n == 1 ? "" : "s");
}

}  // namespace

// "a:b" gives "a". Without a colon `find` returns `npos`, and `substr` then gives the whole text.
std::string text_before_colon(const std::string& text) { return text.substr(0, text.find(':')); }

// Marks each card of the conversation in this subtree and tells whether any changed, so a repeated
// call returns false.
bool CanvasCard::mark_seen(const std::string& id) {
  bool changed = false;
  if (conversation_id == id && !seen) {
    seen = true;
    changed = true;
  }
  // The recursive call stands left of `||` on purpose: the other way round, the first change would
  // short-circuit the rest and leave later children unmarked.
  for (auto& child : children) changed = child.mark_seen(id) || changed;
  return changed;
}

// Makes the card of one pane. With `kAgentCard` it stands for its whole tab and takes the tab's
// title; otherwise it takes the pane's own title and names the pane in its line as well. The
// caller chooses the id, since the two kinds use different prefixes.
CanvasCard make_pane_card(const std::string& space_id, const records::TabSummary& tab, const records::PaneSummary& pane,
                          const ConversationsById& conversations, std::string id, std::uint8_t kind) {
  CanvasCard card;
  const records::ConversationSummary* conv = nullptr;
  if (pane.conversation_id && !conversations.empty()) {
    if (auto found = conversations.find(*pane.conversation_id); found != conversations.end()) conv = found->second;
  }
  // The conversation's record outranks the pane's own report, and a closed terminal outranks the
  // last activity the record holds. A file comes before activity, so a file pane never counts as
  // an agent in `runs_agent`.
  if (conv) card.status = conv->terminal_open ? card_status(live_rank(conv->activity)) : CardStatus::TerminalClosed;
  else if (pane.file) card.status = CardStatus::FilePane;
  else if (pane.activity) card.status = card_status(live_rank(*pane.activity));
  else card.status = CardStatus::NoActivity;

  std::string base;
  if (kind == kAgentCard) {
    const auto title = records::TabSummary::make_title_parts(tab);
    card.number_text = title.number;
    card.name = title.label;
    base = "Tab " + std::to_string(tab.number);
  } else {
    const auto title = pane_title(pane, tab.naming);
    card.number_text = title.number;
    card.name = title.name;
    base = "Tab " + std::to_string(tab.number) + " \u203a " + pane.label;
  }
  if (conv) card.line = base + " \u00b7 " + conv->seat;
  else if (pane.tool) card.line = base + " \u00b7 started by hand";
  else card.line = base;

  if (conv) {
    if (conv->summary) card.note = conv->summary;
    else if (conv->last_action) card.note = conv->last_action;
    // Tells which of the two texts `note` holds. It is false when there is a summary and also when
    // there is neither.
    card.note_is_last_action = !conv->summary && conv->last_action;
    card.tool = text_before_colon(conv->seat);
    card.activity_time = conv->last_activity_at;
    if (!conv->steps.empty()) {
      const auto done = static_cast<std::uint64_t>(std::ranges::count_if(conv->steps, [](const auto& s) { return s.done; }));
      // Done steps first, then all steps: two done out of five gives {2, 5}. A conversation
      // without steps leaves the field empty, so there is no 0 of 0 to show.
      card.progress = std::pair<std::uint64_t, std::uint64_t>{done, conv->steps.size()};
    }
    card.seen = conv->seen;
    // What the agent waits for is shown while it is idle in an open terminal. A working agent or a
    // closed terminal may still have a recorded wait, which is not carried to the card.
    if (conv->terminal_open && conv->activity == records::AgentActivity::Idle && conv->waiting &&
        conv->waiting->kind != records::WaitingKind::Other)
      card.waiting = conv->waiting->kind;
  } else {
    if (pane.file) card.note = pane.file->path;
    card.tool = pane.tool;
  }
  card.space_id = space_id;
  card.tab_id = tab.id;
  card.pane_id = pane.id;
  // Copied from the pane even when the record was not found above, so a card can name a
  // conversation that is missing from the list. `open_target` looks the id up again for that
  // reason.
  card.conversation_id = pane.conversation_id;
  card.id = std::move(id);
  card.kind = kind == kAgentCard ? kAgentCard : kPaneCard;
  return card;
}

}  // namespace state::canvas

// The map points into `conversations`, so that vector must outlive it and must not grow or be
// reordered meanwhile. When an id is listed twice, the later record wins.
state::canvas::ConversationsById views::canvas::AgentCanvas::index_records_by_id(
    const std::vector<records::ConversationSummary>& conversations) {
  state::canvas::ConversationsById by_id;
  for (const auto& c : conversations) by_id[c.id] = &c;
  return by_id;
}

namespace state::canvas {

namespace {

// The card of one tab: its one pane's card, or a card over the cards of its panes.
CanvasCard make_tab_card(const records::TabSummary& tab, const std::string& space_id, const ConversationsById& conversations) {
  // A tab with one pane becomes a single card with the tab's id and no child. Any other count goes
  // on below; a tab with no panes gets a childless card reading "0 panes" with status
  // `NoActivity`.
  if (tab.panes.size() == 1) return make_pane_card(space_id, tab, tab.panes.front(), conversations, "tab:" + tab.id, kAgentCard);
  CanvasCard card;
  card.id = "tab:" + tab.id;
  card.kind = kAgentCard;
  const auto title = records::TabSummary::make_title_parts(tab);
  card.name = title.label;
  card.number_text = title.number;
  card.line = "Tab " + std::to_string(tab.number) + " \u00b7 " + std::to_string(tab.panes.size()) + " panes";
  card.space_id = space_id;
  card.tab_id = tab.id;
  card.children = views::canvas::AgentCanvas::make_pane_cards(space_id, tab, conversations);
  card.status = lowest_status(card.children);
  return card;
}

// Made where a list puts it: emplacing one builds the tab's card in its place, not beside it.
struct TabCardInPlace {
  const records::TabSummary& tab;
  const std::string& space_id;
  const ConversationsById& conversations;
  operator CanvasCard() const { return make_tab_card(tab, space_id, conversations); }
};

}  // namespace

std::vector<CanvasCard> make_tab_cards(const std::vector<records::TabSummary>& tabs, const std::string& space_id,
                                       const ConversationsById& conversations) {
  std::vector<CanvasCard> cards;
  cards.reserve(tabs.size());
  for (const auto& tab : tabs) cards.emplace_back(TabCardInPlace{tab, space_id, conversations});
  return cards;
}

// Maps each tab id to its parent's id, or to nothing when the tab has no parent, names one that is
// not listed, or lies on a cycle. For A under B, B under C and C under B, the walk from A finds
// the cycle B, C: both become roots and A stays under B. Without this, the tabs of a cycle would
// have no root to hang from.
std::unordered_map<std::string, std::optional<std::string>> resolve_parent_tabs(const std::vector<records::TabSummary>& tabs) {
  // A tab keeps its parent unless the walk up from it comes back to it: every tab of a cycle of
  // parents loses its parent, a tab that only leads into a cycle keeps its own. Each tab is
  // walked once, so the step stays linear in the tabs however deep their trees are.
  const std::size_t n = tabs.size();
  boost::unordered_flat_map<std::string_view, std::size_t> index;
  index.reserve(n);
  bool repeated = false;
  // `try_emplace` keeps the first tab of an id and reports a repeat, so links to a repeated id
  // lead to its first tab.
  for (std::size_t i = 0; i < n; ++i) repeated |= !index.try_emplace(tabs[i].id, i).second;
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  const auto parent_of = [&](std::size_t i) {
    if (!tabs[i].parent_tab_id) return kNone;
    const auto it = index.find(std::string_view(*tabs[i].parent_tab_id));
    return it == index.end() ? kNone : it->second;
  };
  std::vector<std::uint8_t> on_cycle(n, 0);
  // 0 not walked yet, 1 on the walk under way, 2 walked.
  std::vector<std::uint8_t> state(n, 0);
  std::vector<std::size_t> path;
  for (std::size_t i = 0; i < n; ++i) {
    if (state[i]) continue;
    std::size_t at = i;
    // The walk stops at a root, at a tab settled by an earlier walk, or at a tab of its own path.
    // Just the last case is a new cycle; a settled tab has had its cycle marked already.
    while (at != kNone && state[at] == 0) {
      state[at] = 1;
      path.push_back(at);
      at = parent_of(at);
    }
    // Back on this walk's own path: from `at` to the path's end is a cycle.
    if (at != kNone && state[at] == 1)
      for (auto it = path.rbegin(); it != path.rend(); ++it) {
        on_cycle[*it] = 1;
        if (*it == at) break;
      }
    // The whole path is settled, its cycle or lack of one now known. Left at 1, these tabs would
    // be taken by a later walk for part of its own path.
    for (const std::size_t t : path) state[t] = 2;
    path.clear();
  }
  std::unordered_map<std::string, std::optional<std::string>> parents;
  parents.reserve(n);
  // Holds the index of the walking tab instead of a flag, so the marks need no clearing between
  // walks.
  std::vector<std::size_t> seen_by(repeated ? n : 0, kNone);  // the repeated tab whose walk passed a tab
  for (std::size_t i = 0; i < n; ++i) {
    const auto& tab = tabs[i];
    // A tab whose id an earlier one has walks from its own parent link through the first tab of
    // each id, as the others do; which tabs lie on a cycle is found for the first ones alone.
    bool looped;
    if (!repeated || index.at(tab.id) == i) {
      looped = on_cycle[i];
    } else {
      looped = false;
      // Ends at a root, at a tab this same walk has passed, or at a tab with the repeated id. The
      // `seen_by` test is what stops it when the parent link leads into a cycle that this id is
      // not part of.
      for (std::size_t at = parent_of(i); at != kNone && seen_by[at] != i; at = parent_of(at)) {
        if (tabs[at].id == tab.id) {
          looped = true;
          break;
        }
        seen_by[at] = i;
      }
    }
    // Assigned, not inserted: among tabs with the same id, the last one's result stands.
    parents[tab.id] = parent_of(i) != kNone && !looped ? tab.parent_tab_id : std::nullopt;
  }
  return parents;
}

bool runs_agent(const CanvasCard& card) {
  // A pane that reports no activity, or shows a file, runs no agent.
  return card.status != CardStatus::NoActivity && card.status != CardStatus::FilePane;
}

// Counts tab cards at any depth. Pane cards add nothing, so a tab of three panes counts as one tab
// here but as three cards in `flatten_cards`.
std::size_t count_tab_cards(const std::vector<CanvasCard>& cards) {
  std::size_t n = 0;
  for (const auto& c : cards) n += (c.kind == kAgentCard ? 1 : 0) + count_tab_cards(c.children);
  return n;
}

namespace {
void flatten_one(const CanvasCard& c, std::vector<const CanvasCard*>& out) {
  // A tab of several panes is drawn as its pane cards; any other card is drawn itself.
  const bool holds_panes = std::ranges::any_of(c.children, [](const auto& child) { return child.kind == kPaneCard; });
  if (!(c.kind == kAgentCard && holds_panes)) out.push_back(&c);
  for (const auto& child : c.children) flatten_one(child, out);
}
}  // namespace

// Lists the drawn cards in pre-order. The pointers refer to the cards in `cards`, so the list is
// valid while that vector and its children stay unchanged.
void flatten_cards(const std::vector<CanvasCard>& cards, std::vector<const CanvasCard*>& out) {
  for (const auto& c : cards) flatten_one(c, out);
}

// Wraps a space's root cards in one group card. The note and the status are derived from the
// children, so these must be complete when passed in. One tab of two panes beside one tab of a
// single pane reads "3 agents · 2 tabs".
CanvasCard make_group_card(const records::SpaceSummary& space, std::vector<CanvasCard> children) {
  CanvasCard card;
  card.id = "space:" + space.id;
  card.kind = kGroupCard;
  card.name = space.name;
  card.space_id = space.id;
  if (space.git && space.git->branch) card.branch = space.git->branch;
  card.creator = space.created_by;
  card.children = std::move(children);
  std::vector<const CanvasCard*> agents;
  flatten_cards(card.children, agents);
  // Every card the group lists is one of its agents, a pane that reports nothing included.
  card.note = counted(agents.size(), "agent") + " \u00b7 " + counted(count_tab_cards(card.children), "tab");
  CardStatus rank = CardStatus::NoActivity;
  // The group takes the smallest status among its listed cards, by the rule of `lowest_status`,
  // and `NoActivity` when it has none.
  for (std::size_t i = 0; i < agents.size(); ++i) rank = i == 0 ? agents[i]->status : std::min(rank, agents[i]->status);
  card.status = rank;
  return card;
}

// Builds the whole card tree of one space: drop repeated ids, make a card per tab, resolve the
// parents, then move each card into its parent from the deepest level up.
CanvasCard build_space_cards(const records::SpaceSummary& space, const std::vector<records::TabSummary>& listed,
                             const std::vector<records::ConversationSummary>& conversations) {
  // Each tab files its card under its id, so a tab id the host lists again keeps its first place
  // only; the repeat would find its card taken.
  std::vector<records::TabSummary> unique;
  const std::vector<records::TabSummary>* shown = &listed;
  boost::unordered_flat_map<std::string_view, std::size_t> index;
  index.reserve(listed.size());
  for (std::size_t i = 0; i < listed.size(); ++i)
    if (!index.try_emplace(listed[i].id, i).second) {
      // The first repeat switches the whole list to a copy. A list without repeats, the usual
      // case, is used as it stands and not copied.
      index.clear();
      for (const auto& t : listed)
        if (index.try_emplace(t.id, unique.size()).second) unique.push_back(t);
      // The ids name the copies from here.
      index.clear();
      // Filled after `unique` has stopped growing: the keys are views into its strings, which
      // could move when the vector reallocates.
      for (std::size_t u = 0; u < unique.size(); ++u) index.try_emplace(unique[u].id, u);
      shown = &unique;
      break;
    }
  const auto& tabs = *shown;
  const ConversationsById by_id = views::canvas::AgentCanvas::index_records_by_id(conversations);
  std::vector<CanvasCard> cards = make_tab_cards(tabs, space.id, by_id);
  const auto parents = resolve_parent_tabs(tabs);
  // The ids are unique from here: each tab's parent by its place in the list.
  const std::size_t n = tabs.size();
  std::vector<std::optional<std::size_t>> parent(n);
  for (std::size_t i = 0; i < n; ++i)
    if (const auto& p = parents.at(tabs[i].id)) parent[i] = index.find(std::string_view(*p))->second;
  // Deeper tabs first, each level in tab order: a card takes its child tabs' cards, in tab order,
  // after its own, before it goes to its own parent.
  std::vector<std::string> tab_ids;
  tab_ids.reserve(n);
  for (const auto& t : tabs) tab_ids.push_back(t.id);
  std::vector<TabDepthEntry> order;
  card_depths(tab_ids, parents, 0, order);
  sort_tabs_deepest_first(order);
  auto cards_by_tab = map_cards_by_tab_id(tabs, std::move(cards));
  std::vector<std::vector<IndexedCard>> left_for(n);
  // The order matters: a card is moved into its parent's list once, with its subtree complete.
  // Taking a parent first would move it away before its children had been added.
  for (const auto& entry : order) {
    const std::size_t t = entry.second;
    // The ids are unique here, so every tab finds the card filed under its id; a root's card
    // stays filed there, a child's leaves for its parent's list.
    const auto filed = cards_by_tab.find(std::string_view(tabs[t].id));
    CanvasCard& card = filed->second;
    if (auto& kids = left_for[t]; !kids.empty()) {
      // The children were gathered in the order their own levels were worked through, so they are
      // put back into tab order by the index stored with each.
      sort_child_cards_by_tab_index(kids);
      card.children.reserve(card.children.size() + kids.size());
      for (auto& kid : kids) card.children.push_back(std::move(kid.second));
    }
    if (parent[t]) {
      left_for[*parent[t]].emplace_back(t, std::move(card));
      // Erased because the card has been moved from. What is left in the map at the end is exactly
      // the roots, which `take_root_cards_in_tab_order` collects.
      cards_by_tab.erase(filed);
    }
  }
  std::vector<CanvasCard> roots = take_root_cards_in_tab_order(tabs, cards_by_tab);
  return make_group_card(space, std::move(roots));
}

// A size recorded for the card's id wins over the defaults, so the layouts follow the sizes given
// in the context. Without one, a group is 264 by 68 and any other card 264 by 108.
std::pair<float, float> measure_card(const CanvasCard& card, const LayoutContext& canvas) {
  if (canvas.sizes)
    if (const auto it = canvas.sizes->find(card.id); it != canvas.sizes->end()) return it->second;
  if (card.kind == kGroupCard) return {264, 68};
  return {264, 108};
}

// Runs from the parent's bottom (`px`, `pb`) to the child's top (`cx`, `ct`) with a crossbar 28
// below the parent. From (100, 68) to (300, 124) the bar lies at 96 and the radius is 6: down to
// 90, round to (106, 96), across to 294, round to (300, 102), down to 124.
ConnectorPath parent_to_child_connector(float px, float pb, float cx, float ct) {
  ConnectorPath path;
  path.segments.push_back(move_to({px, pb}));
  const float bend = pb + 28;
  // A sideways step under 12 is too short for two bends, so the line drops straight from the
  // parent and meets the child slightly off its centre.
  if (std::abs(cx - px) < 12) cx = px;
  if (std::abs(cx - px) < 1) {
    path.segments.push_back(line_to({px, ct}));
    return path;
  }
  // The radius is held to half the sideways distance, so the two corners cannot overlap, and to
  // the height left below the bar.
  const float r = std::min({std::abs(cx - px) / 2, 6.f, 28.f, ct - bend});
  const float s = cx > px ? 1.f : -1.f;
  path.segments.push_back(line_to({px, bend - r}));
  path.segments.push_back(quad_to({px, bend}, {px + s * r, bend}));
  path.segments.push_back(line_to({cx - s * r, bend}));
  path.segments.push_back(quad_to({cx, bend}, {cx, bend + r}));
  path.segments.push_back(line_to({cx, ct}));
  return path;
}

// Appends the visible descendants in pre-order, each with the index in `out` of the entry it hangs
// from. A parent's entry thus stands before its children's, which `layout_card_blocks` relies on.
// A collapsed card stays listed, but nothing below it is.
void list_card_descendants(const CanvasCard& card, std::size_t depth, std::optional<std::size_t> parent,
                           const std::unordered_set<std::string>& collapsed, std::vector<CardEntry>& out) {
  if (collapsed.contains(card.id)) return;
  for (const auto& child : card.children) {
    out.push_back({&child, depth, parent});
    // `out.size() - 1` is the child just pushed, read before the recursion adds more.
    list_card_descendants(child, depth + 1, out.size() - 1, collapsed, out);
  }
}

namespace {

PlacedCard placed(const CanvasCard& card, float x, float y, std::size_t depth, const LayoutContext& canvas) {
  PlacedCard p;
  p.card = clone_card(card);
  // The count includes children hidden by a collapse. `place_tree_subtree` overwrites it to
  // include hung cards too.
  p.child_count = card.children.size();
  const auto [w, h] = measure_card(card, canvas);
  p.x = x;
  p.y = y;
  p.width = w;
  p.height = h;
  p.depth = depth;
  return p;
}

void shift(CanvasLayout& layout, float dx, float dy) {
  for (auto& c : layout.cards) {
    c.x += dx;
    c.y += dy;
  }
  for (auto& path : layout.connectors) path = translate_shapes(std::move(path), dx, dy);
}

}  // namespace

// For each card, finds how far right its indented list reaches, with 40 per level. A card 264 wide
// listing a child of the same width at depth 1 has an extent of 304, and the next column starts
// beyond that.
std::vector<CardExtent> measure_card_extents(std::span<const CanvasCard* const> cards,
                                             const std::unordered_set<std::string>& collapsed,
                                             const LayoutContext& canvas) {
  std::vector<CardExtent> out;
  out.reserve(cards.size());
  for (const CanvasCard* card : cards) {
    CardExtent m;
    m.card = card;
    std::tie(m.width, m.height) = measure_card(*card, canvas);
    m.extent = m.width;
    list_card_descendants(*card, 1, std::nullopt, collapsed, m.entries);
    for (const auto& e : m.entries) {
      const float reach = static_cast<float>(e.depth) * 40 + measure_card(*e.card, canvas).first;
      if (!std::isnan(reach)) m.extent = std::max(m.extent, reach);
    }
    out.push_back(std::move(m));
  }
  return out;
}

CanvasCard clone_card(const CanvasCard& card) {
  // Every field is a value, the children too: a copy shares nothing with the card.
  return card;
}

// Cards without an offset stay where they are.
std::vector<PlacedCard> shift_cards(std::vector<PlacedCard> cards, const std::unordered_map<std::string, CanvasPoint>& offsets) {
  for (auto& c : cards)
    if (const auto it = offsets.find(c.card.id); it != offsets.end()) {
      c.x += it->second.x;
      c.y += it->second.y;
    }
  return cards;
}

ConnectorPath translate_shapes(ConnectorPath path, float dx, float dy) {
  for (auto& s : path.segments) {
    s.a += dx;
    s.b += dy;
    // The second point is used by curves alone; the other segments have just the first.
    if (s.kind == SegmentKind::Quad) {
      s.c += dx;
      s.d += dy;
    }
  }
  return path;
}

namespace {

// Whether `ancestor` is above `id` in the parent map (a loop ends the walk).
bool hangs_below(const std::string& id, const std::string& ancestor, const CardParents& parents) {
  std::string at = id;
  // The step bound ends a walk around a loop: a path that visits no card twice has at most as many
  // steps as there are parent links.
  for (std::size_t steps = 0; steps <= parents.size(); ++steps) {
    const auto it = parents.find(at);
    if (it == parents.end()) return false;
    if (it->second == ancestor) return true;
    at = it->second;
  }
  return false;
}

}  // namespace

// Gives the saved positions one at a time and advances `walk.next`, so an iterator is spent after
// one pass. Each place is either kept or moved by the drag's offset. The dragged card counts as
// any other here; `positions_after_drag` sets it afterwards.
std::optional<std::pair<std::string, CanvasPoint>> next_dragged_layout_position(DraggedLayoutPositions& walk) {
  // Positions of cards that have gone since they were placed are not carried along; the cards
  // below the dragged one go with it.
  while (walk.next != walk.positions->end()) {
    const auto& [id, at] = *walk.next++;
    if (!walk.known->contains(id)) continue;
    if (hangs_below(id, *walk.card_id, *walk.parents))
      return std::pair{id, CanvasPoint{at.x + walk.offset.x, at.y + walk.offset.y}};
    return std::pair{id, at};
  }
  return std::nullopt;
}

std::map<std::string, CanvasPoint> positions_after_drag(const std::map<std::string, CanvasPoint>& positions,
                                                        const std::string& card_id, CanvasPoint start, CanvasPoint offset,
                                                        const CardParents& parents,
                                                        const std::unordered_set<std::string>& known) {
  std::map<std::string, CanvasPoint> out;
  DraggedLayoutPositions walk{&positions, &known, &parents, &card_id, offset, positions.begin()};
  while (auto place = next_dragged_layout_position(walk)) out.insert(out.end(), std::move(*place));
  // Set last, so it replaces whatever the walk gave for the dragged card. It is reckoned from the
  // drag's start, so a card never saved before gets a position too. A start of (100, 50) moved by
  // (10.4, -3.6) is stored as (110, 46).
  out[card_id] = {std::round(start.x + offset.x), std::round(start.y + offset.y)};
  return out;
}

// Gives how far a card must move from its laid out place. A card with a saved position goes there;
// one without moves with its nearest ancestor that has one. An ancestor placed at (300, 124) and
// saved at (350, 100) moves its unsaved descendants by (50, -24). With no such ancestor the offset
// is zero.
CanvasPoint free_position_offset(const std::string& id, const std::unordered_map<std::string, CanvasPoint>& current,
                                 const CardParents& parents, const std::map<std::string, CanvasPoint>& saved) {
  // Up through the parents to the nearest card both placed and saved; a loop of parents gives none.
  const std::string* at = &id;
  for (std::size_t steps = 0; steps <= parents.size(); ++steps) {
    const auto placed = current.find(*at);
    const auto kept = saved.find(*at);
    if (placed != current.end() && kept != saved.end())
      return {kept->second.x - placed->second.x, kept->second.y - placed->second.y};
    const auto parent = parents.find(*at);
    if (parent == parents.end()) break;
    at = &parent->second;
  }
  return {};
}

std::unordered_map<std::string, CanvasPoint> collect_free_offsets(std::span<const PlacedCard> cards,
                                                                  const CardParents& parents,
                                                                  const std::map<std::string, CanvasPoint>& saved) {
  // The laid out places are all gathered first, since a card's offset may depend on an ancestor
  // anywhere in the list.
  std::unordered_map<std::string, CanvasPoint> current;
  current.reserve(cards.size());
  for (const auto& c : cards) current.emplace(c.card.id, CanvasPoint{c.x, c.y});
  std::unordered_map<std::string, CanvasPoint> offsets;
  offsets.reserve(cards.size());
  for (const auto& c : cards) offsets.emplace(c.card.id, free_position_offset(c.card.id, current, parents, saved));
  return offsets;
}

// Moves the cards to their saved places, then mends the connectors and recomputes the box.
// Connector i must belong to edge i. An edge with an unplaced end is dropped together with its
// path, so the two lists stay paired.
CanvasLayout apply_free_positions(CanvasLayout layout, const CardParents& parents,
                                  const std::map<std::string, CanvasPoint>& positions) {
  // The content box is the cards' own: a card dragged left of or above the others widens it there.
  constexpr float inf = std::numeric_limits<float>::infinity();
  float left = inf, top = inf, right = -inf, bottom = -inf;
  const auto offsets = collect_free_offsets(layout.cards, parents, positions);
  layout.cards = shift_cards(std::move(layout.cards), offsets);
  std::unordered_map<std::string, std::size_t> index;
  for (std::size_t i = 0; i < layout.cards.size(); ++i) index.emplace(layout.cards[i].card.id, i);
  for (const auto& placed : layout.cards) {
    left = std::min(left, placed.x);
    top = std::min(top, placed.y);
    right = std::max(right, placed.x + placed.width);
    bottom = std::max(bottom, placed.y + placed.height);
  }
  // Moved cards take their connectors along: one whose ends moved alike keeps its path, the
  // others are drawn again between their two cards.
  std::vector<ConnectorPath> connectors;
  std::vector<std::pair<std::string, std::string>> edges;
  const std::size_t count = std::min(layout.connectors.size(), layout.edges.size());
  for (std::size_t i = 0; i < count; ++i) {
    const auto& [parent, child] = layout.edges[i];
    const auto p = index.find(parent), c = index.find(child);
    if (p == index.end() || c == index.end()) continue;
    const auto from_off = offsets.at(parent), to_off = offsets.at(child);
    auto path = layout.connectors[i];
    // Both ends moved alike, as when a parent is dragged with its children, so the old path is
    // shifted whole. The tolerance of half a unit absorbs the rounding of saved positions.
    if (std::abs(from_off.x - to_off.x) < 0.5f && std::abs(from_off.y - to_off.y) < 0.5f) {
      path = translate_shapes(std::move(path), from_off.x, from_off.y);
    } else {
      const auto& a = layout.cards[p->second];
      const auto& b = layout.cards[c->second];
      const CanvasPoint f{a.x + a.width / 2, a.y + a.height}, t{b.x + b.width / 2, b.y};
      const CanvasPoint m{(f.x + t.x) / 2, (f.y + t.y) / 2};
      // Two curves that meet at the midpoint, leaving the parent's bottom and reaching the child's
      // top vertically.
      path = ConnectorPath{{move_to(f), quad_to({f.x, m.y}, m), quad_to({t.x, m.y}, t)}};
    }
    connectors.push_back(std::move(path));
    edges.push_back(layout.edges[i]);
  }
  layout.connectors = std::move(connectors);
  layout.edges = std::move(edges);
  // Without cards the bounds are still infinite, so they are set to zero before the size is taken
  // from them.
  if (layout.cards.empty()) left = top = right = bottom = 0;
  layout.origin = {left, top};
  layout.width = right - left;
  layout.height = bottom - top;
  return layout;
}

// Stores pointers into `rows`, so the rows must outlive the index and stay in place. An id found
// in two rows ends up with the later one.
void index_group_members(std::span<const LayoutRow> rows, RowIndex& out) {
  for (const auto& row : rows)
    for (const auto& id : row.root_ids) out.insert_or_assign(id, &row);
}

// Places each root as a block of its own, the blocks side by side. The root's children head
// columns in one row, and whatever lies deeper is listed below its head, indented by depth. A root
// of 264 by 68 over two childless cards of 264 by 108 makes a block 552 wide and 232 high, with
// heads at x 0 and 288 and the root at x 144.
CanvasLayout layout_card_blocks(const std::vector<CanvasCard>& cards, const std::unordered_set<std::string>& collapsed,
                                const LayoutContext& canvas) {
  CanvasLayout out;
  float X = 0;
  for (const auto& root : cards) {
    const auto [w, h] = measure_card(root, canvas);
    std::vector<const CanvasCard*> heads;
    if (!collapsed.contains(root.id))
      for (const auto& child : root.children) heads.push_back(&child);
    // Each child heads a column as wide as what it lists reaches.
    const std::vector<CardExtent> columns = measure_card_extents(heads, collapsed, canvas);
    float G = 0;
    for (const auto& c : columns) G += c.extent;
    if (!columns.empty()) G += 24 * static_cast<float>(columns.size() - 1);
    // The block is as wide as the wider of the root and its columns, which also gives the clamp of
    // `rx` a valid range.
    const float B = std::max(w, G);
    const float x0 = X + (B - G) / 2;
    std::vector<float> column_x;
    float cx = x0;
    for (const auto& c : columns) {
      column_x.push_back(cx);
      cx += c.extent + 24;
    }
    float centre = X + B / 2;
    if (!columns.empty()) {
      // The root is centred over the head cards themselves, not over the columns: an indented list
      // can make the last column much wider than its head.
      const float first = column_x.front() + columns.front().width / 2;
      const float last = column_x.back() + columns.back().width / 2;
      centre = (first + last) / 2;
    }
    const float rx = std::clamp(centre - w / 2, X, X + B - w);
    out.cards.push_back(placed(root, rx, 0, 0, canvas));
    float bottom = h;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const auto& col = columns[i];
      const float hw = col.width, hh = col.height;
      const float hy = h + 56;
      out.cards.push_back(placed(*col.card, column_x[i], hy, 1, canvas));
      out.connectors.push_back(parent_to_child_connector(rx + w / 2, h, column_x[i] + hw / 2, hy));
      out.edges.emplace_back(root.id, col.card->id);
      bottom = std::max(bottom, hy + hh);
      float y = hy + hh + 16;
      std::vector<std::pair<float, float>> entry_pos;  // (x, y) of each listed entry
      std::vector<float> entry_height;
      for (const auto& d : col.entries) {
        const auto [dw, dh] = measure_card(*d.card, canvas);
        const float dx = column_x[i] + static_cast<float>(d.depth) * 40;
        out.cards.push_back(placed(*d.card, dx, y, d.depth + 1, canvas));
        float ax = column_x[i], ay = hy, ah = hh;
        std::string parent_id = col.card->id;
        if (d.parent) {
          // The parent comes earlier in the entries, so its position and height have been stored
          // by now.
          ax = entry_pos[*d.parent].first;
          ay = entry_pos[*d.parent].second;
          ah = entry_height[*d.parent];
          parent_id = col.entries[*d.parent].card->id;
        }
        ConnectorPath branch;
        branch.segments.push_back(move_to({ax + 16, ay + ah}));
        branch.segments.push_back(line_to({ax + 16, y + 14}));
        // Drops 16 in from the parent's left edge and turns into the entry 20 below its top. With
        // an indent of 40, the last piece runs 18 to the right.
        branch.segments.push_back(quad_to({ax + 16, y + 20}, {ax + 22, y + 20}));
        branch.segments.push_back(line_to({dx, y + 20}));
        out.connectors.push_back(std::move(branch));
        out.edges.emplace_back(parent_id, d.card->id);
        entry_pos.emplace_back(dx, y);
        entry_height.push_back(dh);
        bottom = std::max(bottom, y + dh);
        y += dh + 16;
      }
    }
    out.height = std::max(out.height, bottom);
    // 96 parts the blocks; the gap after the last one is taken off again below.
    X += B + 96;
  }
  out.width = std::max(0.f, X - 96);
  return out;
}

// The shape the layouts aim for, from the viewport less its margins. 1440 by 900 gives 1344 / 760,
// rounded to 1.8. Rounding to tenths keeps a small resize from changing the arrangement, and the
// clamp holds tiny or extreme windows between 0.5 and 4. Without a usable viewport it is 16:9.
float grid_aspect(std::optional<std::pair<float, float>> viewport) {
  if (!viewport || viewport->first <= 0 || viewport->second <= 0) return 16.f / 9.f;
  const float raw = (viewport->first - 96) / std::max(viewport->second - 44 - 96, 1.f);
  const float rounded = std::round(raw * 10) / 10;
  return std::clamp(rounded, 0.5f, 4.f);
}

// Wraps the blocks into rows in their given order and picks the row width that suits `aspect`
// best. Block i must be the layout of `cards[i]`, since the rows take their root ids by that
// index.
CanvasLayout layout_grid(const std::vector<CanvasCard>& cards, const std::unordered_set<std::string>& collapsed,
                         float aspect, const LayoutContext& canvas) {
  CanvasLayout out;
  if (cards.empty()) return out;
  const std::vector<CanvasLayout> blocks = lay_out_cards(cards, collapsed, canvas);

  // Rows for a width limit: a block joins the row unless it would pass the limit.
  auto fill = [&](float limit) {
    std::vector<std::vector<std::size_t>> rows;
    float row_width = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      // The first block opens a row whatever its width, so one wider than the limit gets a row to
      // itself. The half unit forgives float rounding in the sums.
      if (!rows.empty() && row_width + 64 + blocks[i].width <= limit + 0.5f) {
        rows.back().push_back(i);
        row_width += 64 + blocks[i].width;
      } else {
        rows.push_back({i});
        row_width = blocks[i].width;
      }
    }
    return rows;
  };
  std::vector<std::vector<std::size_t>> best;
  double best_score = -1;
  float prefix = 0;
  // Tries as limit the width of the first block, of the first two, and so on up to a single row of
  // them all.
  for (std::size_t k = 0; k < blocks.size(); ++k) {
    prefix += (k == 0 ? 0 : 64) + blocks[k].width;
    auto rows = fill(prefix);
    float W = 0, H = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      float rw = 0, rh = 0;
      for (std::size_t j = 0; j < rows[r].size(); ++j) {
        rw += (j == 0 ? 0 : 64) + blocks[rows[r][j]].width;
        rh = std::max(rh, blocks[rows[r][j]].height);
      }
      W = std::max(W, rw);
      H += rh + (r == 0 ? 0 : 72);
    }
    // The score is in effect the zoom at which the rows fit the viewport's shape. Three blocks of
    // 300 by 200 at aspect 1.8 score about 0.00134 in one column, 0.00212 as two and one, and
    // 0.00175 in one row, so two and one wins.
    const double score = std::min(static_cast<double>(aspect) / std::max(W, 1.f), 1.0 / std::max(H, 1.f));
    // A later candidate must be better by a clear margin, so on a tie the first one stays and the
    // choice does not flip on rounding noise.
    if (best.empty() || score > best_score + 1e-9) {
      best = std::move(rows);
      best_score = score;
    }
  }

  float y = 0;
  for (const auto& row : best) {
    float x = 0, tallest = 0;
    LayoutRow lr;
    lr.top = y;
    for (std::size_t i : row) {
      // Copied because `shift` changes it, while the unshifted block's size is read again below.
      auto block = blocks[i];
      shift(block, x, y);
      for (auto& c : block.cards) out.cards.push_back(std::move(c));
      for (auto& p : block.connectors) out.connectors.push_back(std::move(p));
      for (auto& e : block.edges) out.edges.push_back(std::move(e));
      lr.root_ids.push_back(cards[i].id);
      out.width = std::max(out.width, x + blocks[i].width);
      x += blocks[i].width + 64;
      tallest = std::max(tallest, blocks[i].height);
    }
    lr.bottom = y + tallest;
    out.rows.push_back(std::move(lr));
    out.height = y + tallest;
    y += tallest + 72;
  }
  out.height = std::max(0.f, out.height);
  return out;
}

// `needs_you` keeps pointers to the blocked cards, not copies, so the summary must not outlive the
// cards it was made from.
AgentSummary summarize_agents(const std::vector<CanvasCard>& cards) {
  AgentSummary s;
  for (const auto* a : collect_descendant_cards(cards)) {
    if (!runs_agent(*a)) continue;
    ++s.active;
    if (a->status == CardStatus::Working) ++s.working;
    if (a->status == CardStatus::Blocked) s.needs_you.push_back(a);
  }
  return s;
}

bool holds_pane_cards(const CanvasCard& card) {
  return card.kind == kAgentCard &&
         std::any_of(card.children.begin(), card.children.end(), [](const CanvasCard& c) { return c.kind == kPaneCard; });
}

bool can_be_opened(const CanvasCard& card) {
  return card.kind != kGroupCard && card.status != CardStatus::FilePane && !holds_pane_cards(card) &&
         (card.pane_id || card.conversation_id);
}

// A conversation opens only while its terminal is open and it is not in chat mode. Otherwise the
// answer is empty: the card does not fall back to its pane, even if it has one.
OpenTarget open_target(const CanvasCard& card, const std::vector<records::ConversationSummary>& conversations) {
  if (card.kind == kGroupCard || card.status == CardStatus::FilePane || holds_pane_cards(card)) return {};
  if (card.conversation_id) {
    const auto it = std::find_if(conversations.begin(), conversations.end(),
                                 [&](const records::ConversationSummary& c) { return c.id == *card.conversation_id; });
    if (it == conversations.end() || !it->terminal_open || it->mode == records::ConversationMode::Chat) return {};
    return OpenConversation{*card.conversation_id};
  }
  if (card.pane_id) return OpenPane{*card.pane_id};
  return {};
}

std::vector<std::string> sibling_agent_ids(const std::vector<CanvasCard>& cards, const std::string& id) {
  for (const auto& top : cards)
    if (const CanvasCard* parent = state::canvas_provenance::find_parent(id, top))
      return state::canvas_provenance::collect_resizable_child_ids(parent->children);
  // A card without a parent in any of the trees stands alone, so the caller gets at least the card
  // itself.
  return {id};
}

// Finds the placed cards at a message's two ends, matching either the conversation or the pane;
// the first match in `cards` wins. There is no result when an end is not placed or when both ends
// are the same card, as a link needs two. The pointers refer into `cards`.
std::optional<std::pair<const PlacedCard*, const PlacedCard*>> find_message_cards(const CanvasLinkRequest& message,
                                                                                   const std::vector<PlacedCard>& cards) {
  const auto find = [&](const LinkEnd& end) -> const PlacedCard* {
    // An end that names nothing is ruled out at once, so it cannot match a card that has neither
    // id.
    if (!end.conversation_id && !end.pane_id) return nullptr;
    for (const auto& placed : cards)
      if ((end.conversation_id && placed.card.conversation_id == end.conversation_id) ||
          (end.pane_id && placed.card.pane_id == end.pane_id))
        return &placed;
    return nullptr;
  };
  const PlacedCard* a = find(message.from);
  const PlacedCard* b = find(message.to);
  if (!a || !b || a->card.id == b->card.id) return std::nullopt;
  return std::pair{a, b};
}

}  // namespace state::canvas

namespace state::canvas {

namespace {

// Picks how many cards go in a row so that the whole comes near `aspect`, then evens the rows out.
// If the formula gives 4 for six cards, that means two rows, so 3 is returned: three and three
// instead of four and two.
std::size_t per_row_for(std::size_t n, float aspect, float mean_h, float mean_w) {
  if (n <= 1) return 1;
  const double raw = std::sqrt(static_cast<double>(aspect) * static_cast<double>(n) * (mean_h + 56) / (mean_w + 24));
  auto k = static_cast<std::size_t>(std::max(0.0, std::round(raw)));
  k = std::clamp<std::size_t>(k == 0 ? 1 : k, 1, n);
  const std::size_t rows = (n + k - 1) / k;
  return (n + rows - 1) / rows;
}

}  // namespace

// Works out the space a card and its visible subtree need, children first, and files it in `memo`
// under the card's id. Three childless cards of 264 by 108 under a card of that size, at aspect
// 1.8, go two to a row: 552 wide and 108 + 56 + 216 + 56 = 436 high.
SubtreeMeasure measure_tree_subtree(const CanvasCard& card, const HungCards& hung,
                                    const std::unordered_set<std::string>& collapsed, float aspect,
                                    const LayoutContext& canvas, std::unordered_map<std::string, SubtreeMeasure>& memo) {
  const auto [w, h] = measure_card(card, canvas);
  SubtreeMeasure m{std::max(w, 0.f), h, 1};
  const TreeChildren children = children_in_tree(card, hung);
  const bool open = !collapsed.contains(card.id) && !children.empty();
  if (open) {
    const std::size_t n = children.size();
    std::vector<SubtreeMeasure> kids;
    float sum_w = 0, sum_h = 0;
    for (std::size_t i = 0; i < n; ++i) {
      kids.push_back(measure_tree_subtree(children[i], hung, collapsed, aspect, canvas, memo));
      sum_w += kids.back().width;
      sum_h += kids.back().height;
    }
    const std::size_t k = per_row_for(n, aspect, sum_h / static_cast<float>(n), sum_w / static_cast<float>(n));
    float widest = 0, height = 0;
    std::size_t rows = 0;
    for (std::size_t i = 0; i < n; i += k) {
      float rw = 0, rh = 0;
      for (std::size_t j = i; j < std::min(n, i + k); ++j) {
        rw += (j == i ? 0 : 24) + kids[j].width;
        rh = std::max(rh, kids[j].height);
      }
      widest = std::max(widest, rw);
      height += rh;
      ++rows;
    }
    m.width = std::max(w, widest);
    m.height = h + 56 + height + 56 * static_cast<float>(rows - 1);
    m.per_row = k;
  }
  // `place_tree_subtree` reads this with `at`, so each card it will place must have been measured
  // first, and with the same `collapsed` and `hung`.
  memo[card.id] = m;
  return m;
}

namespace {

ConnectorPath later_row_connector(float px, float pb, float left, float cx, float ct) {
  // Around the left of the subtree, then down to the child.
  const CanvasPoint pts[] = {{px, pb}, {px, pb + 28}, {left - 12, pb + 28}, {left - 12, ct - 28}, {cx, ct - 28}, {cx, ct}};
  return state::canvas_provenance::round_corners(pts);
}

}  // namespace

// Places a card and its visible subtree in the measured box whose top left corner is (`x`, `y`),
// and returns the card's centre, which the caller needs for its own centring and connectors. The
// gaps of 24 and 56 must match those of `measure_tree_subtree`, or subtrees would overlap.
float place_tree_subtree(const CanvasCard& card, float x, float y, std::size_t depth, TreeInputs& in, CanvasLayout& out) {
  const auto& collapsed = in.collapsed;
  const auto& memo = in.memo;
  const auto [w, h] = measure_card(card, in.canvas);
  const SubtreeMeasure& m = memo.at(card.id);
  const TreeChildren kids = children_in_tree(card, in.hung);
  const bool open = !collapsed.contains(card.id) && !kids.empty();
  std::vector<ChildPlacement> children;
  const std::size_t slot = out.cards.size();
  // Filled through `slot` and not through a reference, since placing the children grows the vector
  // and may move its elements.
  out.cards.push_back(PlacedCard{});  // the card's own place, filled once its children are placed
  if (open) {
    const std::size_t n = kids.size(), k = m.per_row;
    float row_y = y + h + 56;
    for (std::size_t i = 0; i < n; i += k) {
      float rw = 0, rh = 0;
      for (std::size_t j = i; j < std::min(n, i + k); ++j) {
        rw += (j == i ? 0 : 24) + memo.at(kids[j].id).width;
        rh = std::max(rh, memo.at(kids[j].id).height);
      }
      float cx = x + (m.width - rw) / 2;
      for (std::size_t j = i; j < std::min(n, i + k); ++j) {
        const float centre = place_tree_subtree(kids[j], cx, row_y, depth + 1, in, out);
        children.push_back({&kids[j], i / k, centre, row_y});
        cx += memo.at(kids[j].id).width + 24;
      }
      row_y += rh + 56;
    }
  }
  // Over the middle of its first row of children.
  float centre = x + m.width / 2;
  if (const auto first_row = collect_first_row_child_centres(children); !first_row.empty())
    centre = (first_row.front() + first_row.back()) / 2;
  // Kept inside the subtree's own box, so centring over an uneven first row cannot push the card
  // into a neighbour.
  const float cardx = std::clamp(centre - w / 2, x, x + m.width - w);
  PlacedCard self = placed(card, cardx, y, depth, in.canvas);
  self.child_count = kids.size();
  out.cards[slot] = std::move(self);
  for (std::size_t k = 0; k < children.size(); ++k) {
    const auto& placed_child = children[k];
    const float cx = placed_child.centre_x, top = placed_child.top;
    auto path = placed_child.row == 0 ? parent_to_child_connector(cardx + w / 2, y + h, cx, top)
                                      : later_row_connector(cardx + w / 2, y + h, x, cx, top);
    const CanvasCard& child = *placed_child.card;
    // A space this card's agent created is joined by a link, which carries what the agent made. A
    // card hung under this one was hung there as its creator's card.
    const bool hung_here = k >= kids.own.size();
    if (const auto made = in.provenance_parents.find(child.id);
        child.creator && (hung_here || (made != in.provenance_parents.end() && made->second == card.id))) {
      // Records the index the link is about to get. The facts wait until `layout_tree` has placed
      // every root, as they depend on which cards were placed.
      in.pending_facts.emplace_back(out.links.size(), &child);
      out.links.push_back({card.id + ">" + child.id, card.id, child.id, {}, std::move(path)});
      continue;
    }
    out.connectors.push_back(std::move(path));
    out.edges.emplace_back(card.id, child.id);
  }
  return cardx + w / 2;
}

// The card's own children plus the range of `hung.cards` filed for it. The lookup goes by the
// card's address, so it must be given the original card: a copy, such as the one in a
// `PlacedCard`, would seem to have none hung under it.
TreeChildren children_in_tree(const CanvasCard& card, const HungCards& hung) {
  TreeChildren out{card.children, {}};
  if (hung.under.empty()) return out;
  if (const auto it = hung.under.find(&card); it != hung.under.end())
    out.hung = std::span(hung.cards).subspan(it->second.first, it->second.second - it->second.first);
  return out;
}

CanvasLayout layout_tree(const std::vector<CanvasCard>& roots, const std::unordered_set<std::string>& collapsed,
                         const std::unordered_map<std::string, std::string>& provenance_parents, float aspect,
                         const LayoutContext& canvas) {
  std::vector<const CanvasCard*> at;
  at.reserve(roots.size());
  for (const auto& r : roots) at.push_back(&r);
  return layout_tree(at, HungCards{}, collapsed, provenance_parents, aspect, canvas);
}

// Measures every root, sets them in rows, then fills in the facts of the links. The rows are
// chosen with `per_row_for`, as for children, but 96 apart both ways.
CanvasLayout layout_tree(std::span<const CanvasCard* const> roots, const HungCards& hung,
                         const std::unordered_set<std::string>& collapsed,
                         const std::unordered_map<std::string, std::string>& provenance_parents, float aspect,
                         const LayoutContext& canvas) {
  CanvasLayout out;
  if (roots.empty()) return out;
  std::unordered_map<std::string, SubtreeMeasure> memo;
  TreeInputs in{hung, collapsed, provenance_parents, memo, canvas, {}};
  std::vector<SubtreeMeasure> sizes;
  float sum_w = 0, sum_h = 0;
  for (const auto* r : roots) {
    sizes.push_back(measure_tree_subtree(*r, hung, collapsed, aspect, canvas, memo));
    sum_w += sizes.back().width;
    sum_h += sizes.back().height;
  }
  const std::size_t n = roots.size();
  const std::size_t k = n < 2 ? 1 : per_row_for(n, aspect, sum_h / static_cast<float>(n), sum_w / static_cast<float>(n));
  float y = 0;
  for (std::size_t i = 0; i < n; i += k) {
    float x = 0, tallest = 0;
    LayoutRow row;
    row.top = y;
    for (std::size_t j = i; j < std::min(n, i + k); ++j) {
      (void)place_tree_subtree(*roots[j], x, y, 0, in, out);
      row.root_ids.push_back(roots[j]->id);
      out.width = std::max(out.width, x + sizes[j].width);
      x += sizes[j].width + 96;
      tallest = std::max(tallest, sizes[j].height);
    }
    row.bottom = y + tallest;
    out.rows.push_back(std::move(row));
    y += tallest + 96;
  }
  // Taken from the placed cards, so the gap added after the last row does not count.
  for (const auto& c : out.cards) out.height = std::max(out.height, c.y + c.height);
  if (!in.pending_facts.empty()) {
    // The facts: the placed cards of the created tree (a collapsed card's children are not) that
    // name the same creator, in pre-order.
    std::unordered_set<std::string> placed_ids;
    for (const auto& c : out.cards) placed_ids.insert(c.card.id);
    for (const auto& [link, made] : in.pending_facts) {
      // The created card itself comes first: it is the link's own end, lit with the link already.
      std::vector<const CanvasCard*> shown;
      auto walk = [&](auto& self, const CanvasCard& c) -> void {
        if (placed_ids.contains(c.id)) shown.push_back(&c);
        const TreeChildren kids = children_in_tree(c, hung);
        for (std::size_t k = 0; k < kids.size(); ++k) self(self, kids[k]);
      };
      walk(walk, *made);
      // The facts go to the link recorded with this card. The creator is set here, since a card
      // without one was never put on the pending list.
      out.links[link].facts = collect_later_scope_card_ids(shown, agent_reference(*made->creator));
    }
  }
  // Shallow cards first, so deeper ones draw over them.
  sort_placements_by_depth(out.cards);
  return out;
}

// Sorts the agents into lanes by status, side by side, each lane wrapping into columns. Group
// nesting plays no part, so the result has neither connectors nor edges.
CanvasLayout layout_status_columns(const std::vector<CanvasCard>& cards, const LayoutContext& canvas) {
  CanvasLayout out;
  // The lanes hold agents: a group card stands for its members.
  const std::vector<const CanvasCard*> flat = collect_descendant_cards(cards);
  const std::size_t n = flat.size();
  // Grows with the square root of the count, so many agents spread sideways as well as down: 20
  // give 6 to a column. It is never fewer than 4.
  const auto per_column = std::max<std::size_t>(static_cast<std::size_t>(std::ceil(std::sqrt(1.5 * static_cast<double>(n)))), 4);
  const float empty_width = flat.empty() ? 264.f : measure_card(*flat.front(), canvas).first;
  struct Lane {
    const char* key;
    const char* label;
    bool (*holds)(CardStatus);
    bool always;
  };
  constexpr Lane kLanes[] = {{"blocked", "Needs you", is_card_blocked, true},
                             {"working", "Working", is_card_working, true},
                             {"idle", "Idle", is_card_idle, true},
                             {"other", "Other", is_card_other, false}};
  float x = 0;
  bool first_lane = true;
  for (const auto& lane : kLanes) {
    const auto members =
        select_cards(flat, [&lane](const CanvasCard& c) { return lane.holds(c.status); });
    // "Other" vanishes when it has no cards, while the other lanes keep their place. The check
    // comes before the gap is added, so a skipped lane leaves no empty space.
    if (members.empty() && !lane.always) continue;
    if (!first_lane) x += 96;
    first_lane = false;
    const auto sizes = measure_cards(members, canvas);
    StatusLane record{lane.key, lane.label, members.size(), x, 0, 0};
    float column_x = x;
    // An empty lane keeps the width of one card, that of the first agent or 264 when there are
    // none.
    if (members.empty()) {
      column_x += empty_width;
      out.height = std::max(out.height, 28.f);
    }
    for (std::size_t i = 0; i < members.size(); i += per_column) {
      if (i > 0) column_x += 24;
      // Cards start 44 down, below the lane's own label, and each column is as wide as its widest
      // card.
      float widest = 0, y = 44;
      for (std::size_t j = i; j < std::min(members.size(), i + per_column); ++j) {
        const auto [w, h] = sizes[j];
        out.cards.push_back(placed(*members[j], column_x, y, 0, canvas));
        out.height = std::max(out.height, y + h);
        y += h + 16;
        widest = std::max(widest, w);
      }
      column_x += widest;
    }
    record.width = column_x - x;
    x = column_x;
    out.lanes.push_back(std::move(record));
  }
  out.width = std::max(0.f, x);
  return out;
}

}  // namespace state::canvas

namespace views::canvas {

// One card per pane, in the tab's order. The "pane:" prefix keeps these ids apart from the "tab:"
// and "space:" ids of the other cards, which share the same maps of sizes and positions.
std::vector<state::canvas::CanvasCard> AgentCanvas::make_pane_cards(const std::string& space_id,
                                                                    const records::TabSummary& tab,
                                                                    const state::canvas::ConversationsById& conversations) {
  std::vector<state::canvas::CanvasCard> out;
  out.reserve(tab.panes.size());
  for (const auto& pane : tab.panes)
    out.push_back(state::canvas::make_pane_card(space_id, tab, pane, conversations, "pane:" + pane.id,
                                                state::canvas::kPaneCard));
  return out;
}

}  // namespace views::canvas
