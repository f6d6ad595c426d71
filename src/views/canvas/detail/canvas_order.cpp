#include "views/canvas/detail/canvas_order.hpp"

#include <algorithm>
#include <functional>

#include "core/error.hpp"
#include "core/unicode_case.hpp"

namespace views::order::canvas {

namespace {

CanvasCard* find_card(CanvasCard& card, std::string_view id) {
  if (card.id == id) return &card;
  for (auto& child : card.children)
    if (CanvasCard* found = find_card(child, id)) return found;
  return nullptr;
}

void collect_ids(const CanvasCard& card, std::unordered_set<std::string>& out) {
  for (const auto& child : card.children) collect_ids(child, out);
  out.insert(card.id);
}

void list_pre_order(const CanvasCard& card, std::size_t top, std::vector<std::pair<const CanvasCard*, std::size_t>>& out) {
  out.emplace_back(&card, top);
  for (const auto& child : card.children) list_pre_order(child, top, out);
}

}  // namespace

std::unordered_map<std::string, CanvasCard> map_cards_by_tab_id(std::span<const records::TabSummary> tabs,
                                                                std::vector<CanvasCard> cards) {
  std::unordered_map<std::string, CanvasCard> out;
  const std::size_t n = std::min(tabs.size(), cards.size());
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) out.insert_or_assign(tabs[i].id, std::move(cards[i]));
  return out;
}

std::vector<std::optional<std::size_t>> resolve_tab_parents(std::span<const records::TabSummary> tabs) {
  std::unordered_map<std::string_view, std::size_t> index;
  for (std::size_t i = 0; i < tabs.size(); ++i) index.try_emplace(tabs[i].id, i);
  std::vector<std::optional<std::size_t>> out(tabs.size());
  std::unordered_set<std::string_view> visited;
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    if (!tabs[i].parent_tab_id) continue;
    const auto parent = index.find(*tabs[i].parent_tab_id);
    if (parent == index.end()) continue;
    visited = {tabs[i].id};
    std::string_view cur = parent->first;
    bool keep = true;
    for (;;) {
      if (cur == tabs[i].id) {
        keep = false;
        break;
      }
      if (!visited.insert(cur).second) break;
      const auto& up = tabs[index.at(cur)].parent_tab_id;
      if (!up) break;
      const auto next = index.find(*up);
      if (next == index.end()) break;
      cur = next->first;
    }
    if (keep) out[i] = parent->second;
  }
  return out;
}

bool tab_sorts_deeper(const DepthIndex& a, const DepthIndex& b) {
  if (a.first != b.first) return a.first > b.first;
  return a.second < b.second;
}

void sort_tabs_deepest_first(std::vector<DepthIndex>& pairs) { std::ranges::stable_sort(pairs, tab_sorts_deeper); }

void sort_child_cards_by_tab_index(std::vector<IndexedCard>& children) { sort_child_cards(children); }

std::vector<CanvasCard> take_root_cards_in_tab_order(std::span<const records::TabSummary> tabs,
                                                     std::unordered_map<std::string, CanvasCard>& by_id) {
  std::vector<CanvasCard> out;
  for (const auto& t : tabs)
    if (auto node = by_id.extract(t.id)) out.push_back(std::move(node.mapped()));
  return out;
}

std::vector<CanvasCard> build_tab_tree(std::span<const records::TabSummary> all_tabs, std::vector<CanvasCard> all_cards) {
  // A repeated tab id would take the earlier tab's card; the repeat is left out instead.
  std::vector<records::TabSummary> tabs;
  std::vector<CanvasCard> cards;
  std::unordered_set<std::string_view> seen;
  const std::size_t n = std::min(all_tabs.size(), all_cards.size());
  for (std::size_t i = 0; i < n; ++i)
    if (seen.insert(all_tabs[i].id).second) {
      tabs.push_back(all_tabs[i]);
      cards.push_back(std::move(all_cards[i]));
    }
  const auto parents = resolve_tab_parents(tabs);
  std::vector<DepthIndex> order;
  order.reserve(tabs.size());
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    std::uint64_t depth = 0;
    for (auto p = parents[i]; p; p = parents[*p]) ++depth;
    order.emplace_back(depth, i);
  }
  sort_tabs_deepest_first(order);
  auto by_id = map_cards_by_tab_id(tabs, std::move(cards));
  std::unordered_map<std::size_t, std::vector<IndexedCard>> left_for;
  for (const auto& [depth, i] : order) {
    auto node = by_id.extract(tabs[i].id);
    if (!node) core::fatal("each tab has a card");
    CanvasCard card = std::move(node.mapped());
    if (auto it = left_for.find(i); it != left_for.end()) {
      sort_child_cards_by_tab_index(it->second);
      for (auto& [index, child] : it->second) card.children.push_back(std::move(child));
      left_for.erase(it);
    }
    if (parents[i]) left_for[*parents[i]].emplace_back(i, std::move(card));
    else by_id.insert_or_assign(tabs[i].id, std::move(card));
  }
  return take_root_cards_in_tab_order(tabs, by_id);
}

std::vector<std::pair<const CanvasCard*, std::size_t>> list_nodes_with_top_index(std::span<const CanvasCard> tops) {
  std::vector<std::pair<const CanvasCard*, std::size_t>> out;
  for (std::size_t i = 0; i < tops.size(); ++i) list_pre_order(tops[i], i, out);
  return out;
}

bool card_sorts_deeper(const DepthOfCard& a, const DepthOfCard& b) {
  if (a.second.has_value() != b.second.has_value()) return a.second.has_value();
  return a.second && *a.second > *b.second;
}

void sort_cards_deepest_first(std::vector<DepthOfCard>& cards) { std::ranges::stable_sort(cards, card_sorts_deeper); }

std::vector<CanvasCard> collect_unmoved_cards(std::vector<std::optional<CanvasCard>>& slots) {
  std::vector<CanvasCard> out;
  for (auto& s : slots)
    if (s) out.push_back(std::move(*s));
  return out;
}

std::vector<CanvasCard> take_cards_in_order(std::vector<std::optional<CanvasCard>>& slots,
                                            std::span<const std::size_t> indices) {
  std::vector<CanvasCard> out;
  for (std::size_t i : indices) {
    if (!slots[i]) continue;
    out.push_back(std::move(*slots[i]));
    slots[i].reset();
  }
  return out;
}

NestedCards nest_cards_by_provenance(std::vector<CanvasCard> tops,
                                     std::span<const std::optional<ProvenanceParent>> parents) {
  const std::size_t n = tops.size();
  auto parent_top = [&](std::size_t i) -> std::optional<std::size_t> {
    if (i >= parents.size() || !parents[i] || parents[i]->top == i || parents[i]->top >= n) return std::nullopt;
    return parents[i]->top;
  };
  std::vector<DepthOfCard> moving;
  std::unordered_set<std::size_t> visited;
  for (std::size_t i = 0; i < n; ++i) {
    visited = {i};
    std::uint64_t steps = 0;
    std::optional<std::uint64_t> depth;
    for (std::size_t cur = i;;) {
      const auto up = parent_top(cur);
      if (!up) {
        depth = steps;
        break;
      }
      ++steps;
      if (!visited.insert(*up).second) break;
      cur = *up;
    }
    if (depth && *depth > 0) moving.emplace_back(i, depth);
  }
  sort_cards_deepest_first(moving);
  std::vector<std::optional<CanvasCard>> slots(std::make_move_iterator(tops.begin()), std::make_move_iterator(tops.end()));
  NestedCards out;
  for (const auto& [i, depth] : moving) {
    CanvasCard card = std::move(*slots[i]);
    slots[i].reset();
    const ProvenanceParent& p = *parents[i];
    CanvasCard* found = slots[p.top] ? find_card(*slots[p.top], p.id) : nullptr;
    if (!found) {
      slots[i] = std::move(card);
      continue;
    }
    out.parent_of.insert_or_assign(card.id, p.id);
    found->children.push_back(std::move(card));
  }
  out.roots = collect_unmoved_cards(slots);
  return out;
}

std::vector<CanvasCard> order_cards_by_provenance(std::vector<CanvasCard> tops,
                                                  std::span<const std::optional<std::size_t>> parent_index) {
  const std::size_t n = tops.size();
  std::vector<std::vector<std::size_t>> started(n);
  auto parent = [&](std::size_t i) -> std::optional<std::size_t> {
    if (i >= parent_index.size() || !parent_index[i] || *parent_index[i] >= n) return std::nullopt;
    return parent_index[i];
  };
  for (std::size_t i = 0; i < n; ++i)
    if (auto p = parent(i)) started[*p].push_back(i);
  std::vector<char> visited(n, 0);
  std::vector<std::size_t> order, stack;
  order.reserve(n);
  auto visit = [&](std::size_t from) {
    stack.push_back(from);
    while (!stack.empty()) {
      const std::size_t i = stack.back();
      stack.pop_back();
      if (visited[i]) continue;
      visited[i] = 1;
      order.push_back(i);
      for (auto it = started[i].rbegin(); it != started[i].rend(); ++it) stack.push_back(*it);
    }
  };
  for (std::size_t i = 0; i < n; ++i)
    if (!parent(i)) visit(i);
  for (std::size_t i = 0; i < n; ++i) visit(i);
  std::vector<std::optional<CanvasCard>> slots(std::make_move_iterator(tops.begin()), std::make_move_iterator(tops.end()));
  return take_cards_in_order(slots, order);
}

std::unordered_set<std::string> collect_card_ids(std::span<const CanvasCard> tops) {
  std::unordered_set<std::string> out;
  for (const auto& t : tops) collect_ids(t, out);
  return out;
}

void flatten_cards(const CanvasCard& card, std::vector<const CanvasCard*>& out) {
  const bool holds_panes = card.kind == kTabCard &&
                           std::ranges::any_of(card.children, [](const CanvasCard& c) { return c.kind == kPaneCard; });
  if (!holds_panes) out.push_back(&card);
  for (const auto& child : card.children) flatten_cards(child, out);
}

std::vector<const CanvasCard*> collect_descendant_cards(std::span<const CanvasCard> tops) {
  std::vector<const CanvasCard*> out;
  for (const auto& t : tops)
    for (const auto& child : t.children) flatten_cards(child, out);
  return out;
}

std::vector<float> collect_first_row_child_centres(std::span<const ChildPlacement> children) {
  std::vector<float> out;
  for (const auto& c : children)
    if (c.row == 0) out.push_back(c.centre_x);
  return out;
}

void sort_placements_by_depth(std::vector<PlacementAtDepth>& placements) {
  sort_placed_cards(placements, [](const PlacementAtDepth& p) { return p.second; });
}

std::vector<const CanvasPlacement*> collect_card_placements(std::span<const CanvasPlacement> placements) {
  std::vector<const CanvasPlacement*> out;
  for (const auto& p : placements)
    if (p.kind != kSpaceCard) out.push_back(&p);
  return out;
}

std::size_t CardPairHash::operator()(const CardPair& p) const {
  const std::size_t a = std::hash<std::string>{}(p.first), b = std::hash<std::string>{}(p.second);
  return a ^ (b + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
}

std::pair<std::vector<CanvasLink>, std::vector<CanvasLink>> partition_links_by_emphasis(
    std::span<const std::vector<LinkPoint>> paths, std::span<const CardPair> pairs,
    const std::unordered_set<CardPair, CardPairHash>& emphasised) {
  std::pair<std::vector<CanvasLink>, std::vector<CanvasLink>> out;
  const std::size_t n = std::min(paths.size(), pairs.size());
  for (std::size_t i = 0; i < n; ++i)
    (emphasised.contains(pairs[i]) ? out.first : out.second).push_back({paths[i], pairs[i]});
  return out;
}

}  // namespace views::order::canvas
