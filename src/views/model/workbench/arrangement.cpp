/*
 * Turns a tab's split tree into rectangles, limits how far dividers move, maps drops to pane
 * sides, repairs the focus after the tab list changes and words tooltips, badges and
 * confirmations. Areas are fractions of the whole grid, while least sizes are pixels, so the
 * sizing code converts between the two with the grid's or split's length. A pointer position first
 * passes through `point_in_zone`, whose fractions the two drag-edge functions compare. Nothing is
 * kept between calls: the layout and the focus belong to the caller and are changed through
 * references.
 */
#include "views/model/workbench/arrangement.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "views/model/agent_status/agent_status.hpp"
#include "views/model/labels/conversation_labels.hpp"
#include "views/model/terminal_pool/pane_keys.hpp"
#include "views/model/spaces/tab_title.hpp"
#include "views/model/lists/record_lists.hpp"
#include "views/model/workbench/workbench_order.hpp"

namespace views::workbench {

using records::PaneLayout;
using records::SplitDirection;

Geometry layout_geometry(const PaneLayout& layout) {
  Geometry g;
  layout.collect_geometry(Rect{0, 0, 1, 1}, g.panes, g.splits);
  return g;
}

namespace {

// How many panes stand side by side (along `direction` Right) or one above the other (Down) at
// most in the layout.
float panes_along(const PaneLayout& layout, SplitDirection direction) {
  // A split along the asked direction adds its sides, a split across it takes the larger. For a
  // Right split of one pane and a Down split of two, Right gives 1 + max(1, 1) = 2 and Down gives
  // max(1, 1 + 1) = 2.
  const auto* split = std::get_if<PaneLayout::Split>(&layout);
  if (!split) return 1;
  const float first = panes_along(*split->first, direction), second = panes_along(*split->second, direction);
  return split->direction == direction ? first + second : std::max(first, second);
}

// Recurses with `area` always relative to the whole grid, not to the parent, so `grid_w` and
// `grid_h` go down unchanged and turn any nested area into pixels.
void collect_kept_geometry(const PaneLayout& layout, Rect area, float grid_w, float grid_h, Geometry& out) {
  const auto* split = std::get_if<PaneLayout::Split>(&layout);
  if (!split) {
    out.panes.push_back({std::get<PaneLayout::Pane>(layout).pane_id, area});
    return;
  }
  const bool right = split->direction == SplitDirection::Right;
  const float length = right ? area.w * grid_w : area.h * grid_h;
  const float least = right ? kMinPaneWidth : kMinPaneHeight;
  // Counting along this split's own direction reserves room for nested panes too, so an outer
  // divider cannot take the space an inner split needs further down.
  const float before = panes_along(*split->first, split->direction), after = panes_along(*split->second, split->direction);
  float ratio = split->ratio;
  // A grid without extent would make the divisions below meaningless, so the stored ratio is then
  // used as it is.
  if (length > 0) {
    // Each side keeps the least size of every pane it lines up along the split; a split too short
    // for that shares its length by those counts.
    const float lower = before * least / length, upper = 1 - after * least / length;
    // With 800 pixels across, one pane before and two after, lower is 160/800 = 0.2 and upper 1 -
    // 320/800 = 0.6, so a ratio of 0.75 becomes 0.6. At 400 pixels the limits cross (0.4 and 0.2)
    // and the ratio is 1/3. The comparison must come first because `std::clamp` is undefined when
    // its lower limit exceeds its upper one.
    ratio = lower <= upper ? std::clamp(ratio, lower, upper) : before / (before + after);
  }
  Rect first = area, second = area;
  if (right) {
    first.w = area.w * ratio;
    // The second side starts where the first ends and takes the remainder, so together they fill
    // the area whatever the ratio.
    second.x = area.x + first.w;
    second.w = area.w - first.w;
  } else {
    first.h = area.h * ratio;
    second.y = area.y + first.h;
    second.h = area.h - first.h;
  }
  collect_kept_geometry(*split->first, first, grid_w, grid_h, out);
  collect_kept_geometry(*split->second, second, grid_w, grid_h, out);
  // Reports the ratio actually used, which can differ from the one stored in the layout; the
  // layout itself stays untouched.
  out.splits.push_back({split->id, area, ratio, split->direction});
}

}  // namespace

Geometry layout_geometry_within(const PaneLayout& layout, float grid_w, float grid_h) {
  Geometry g;
  collect_kept_geometry(layout, Rect{0, 0, 1, 1}, grid_w, grid_h, g);
  return g;
}

// Stores the ratio without checking its range, so the caller has to bring one that is already
// limited, as `dragged_ratio` and `nudged_ratio` return.
bool set_split_ratio_in_place(PaneLayout& layout, std::string_view split_id, float ratio) {
  auto* split = std::get_if<PaneLayout::Split>(&layout);
  if (!split) return false;
  bool changed = false;
  if (split->id == split_id) {
    split->ratio = ratio;
    changed = true;
  }
  // `|=` always makes the call, so both subtrees are walked even after a match and every split
  // with this id gets the ratio; `||` would stop at the first.
  changed |= set_split_ratio_in_place(*split->first, split_id, ratio);
  changed |= set_split_ratio_in_place(*split->second, split_id, ratio);
  return changed;
}

RatioBounds ratio_bounds(std::uint8_t axis, float length) {
  const float minimum = axis == 0 ? kMinPaneWidth : kMinPaneHeight;
  // 640 pixels across give 160/640 = 0.25, hence 0.25 to 0.75. At 200 pixels the quotient 0.8 is
  // capped to 0.5 and both bounds meet there. The cap also keeps lower from passing upper, which
  // the `std::clamp` calls on these bounds rely on.
  const float lower = std::min(minimum / std::max(length, 1.0f), 0.5f);
  return {lower, 1.0f - lower};
}

float dragged_ratio(const SplitDrag& drag, float pointer) {
  const auto bounds = ratio_bounds(drag.axis, drag.length);
  const float length = std::max(drag.length, 1.0f);
  // For a split starting at 100 and 800 long, a pointer at 300 gives 200/800 = 0.25, while one at
  // 150 gives 0.0625 and is held at 0.2 on the width axis.
  return std::clamp((pointer - drag.start) / length, bounds.lower, bounds.upper);
}

std::optional<float> nudged_ratio(float ratio, std::uint8_t axis, float length, bool larger) {
  // Written as a negated comparison so that a NaN length is turned away as well.
  if (!(length > 1.0f)) return std::nullopt;
  const auto bounds = ratio_bounds(axis, length);
  // The step is fixed in pixels, so its ratio grows as the split shrinks: 100 of 500 pixels is
  // 0.2. On the width axis 0.5 would then become 0.7 and is held at 0.68.
  const float step = kKeyboardStep / length;
  const float next = std::clamp(larger ? ratio + step : ratio - step, bounds.lower, bounds.upper);
  // A key press against the limit changes nothing, and the empty result lets the caller tell that
  // from a real move.
  if (std::fabs(next - ratio) < std::numeric_limits<float>::epsilon()) return std::nullopt;
  return next;
}

std::string_view drop_edge_name(DropEdge edge) {
  switch (edge) {
    case DropEdge::Center: return "center";
    case DropEdge::Left: return "left";
    case DropEdge::Right: return "right";
    case DropEdge::Top: return "top";
    case DropEdge::Bottom: return "bottom";
  }
  // Reached only by a value outside the enumerators, such as one cast from a number.
  return "center";
}

std::optional<ZonePoint> point_in_zone(float px, float py, Rect zone) {
  // The near edges belong to the zone and the far edges do not, so two zones that touch never both
  // claim the pointer on their shared border.
  if (!(px >= zone.x && px < zone.x + zone.w && py >= zone.y && py < zone.y + zone.h)) return std::nullopt;
  // The divisor is at least 1, so a zone thinner than a pixel yields small fractions instead of a
  // division by almost nothing.
  return ZonePoint{(px - zone.x) / std::max(zone.w, 1.0f), (py - zone.y) / std::max(zone.h, 1.0f)};
}

DropEdge pane_drag_edge(ZonePoint p) {
  const float dl = p.rx, dr = 1 - p.rx, dt = p.ry, db = 1 - p.ry;
  const float h = std::min(dl, dr);
  // Strict comparisons settle ties: Left wins over Right, and either of them over Top.
  const DropEdge candidate = dt < h ? DropEdge::Top : (dr < dl ? DropEdge::Right : DropEdge::Left);
  const float m = std::min(dt, h);
  // At (0.1, 0.2) the left distance 0.1 is the smallest and below a quarter, giving Left; at (0.5,
  // 0.9) the bottom distance 0.1 gives Bottom. A smallest distance of exactly 0.25 is already
  // Center.
  if (std::min(db, m) < 0.25f) return db < m ? DropEdge::Bottom : candidate;
  return DropEdge::Center;
}

DropEdge tab_drag_edge(ZonePoint p) {
  const float dl = p.rx, dr = 1 - p.rx, dt = p.ry, db = 1 - p.ry;
  // Each test is strict and the order is Bottom, Top, Right, so a tie falls through to a later
  // side. The exact middle, where all four distances are 0.5, ends as Left.
  if (db < std::min({dt, dl, dr})) return DropEdge::Bottom;
  if (dt < std::min(dl, dr)) return DropEdge::Top;
  if (dr < dl) return DropEdge::Right;
  return DropEdge::Left;
}

std::size_t move_index_for_slot(std::size_t slot_index, std::optional<std::size_t> dragged_index) {
  // Taking the dragged tab out moves the later slots down by one: tab 1 dropped before slot 3 goes
  // to index 2. The subtraction cannot wrap, since a slot above some index is at least 1. Without
  // a dragged index the slot stays as it is.
  if (dragged_index && *dragged_index < slot_index) return slot_index - 1;
  return slot_index;
}

std::string tab_tooltip_text(const records::TabSummary& tab, std::string_view space_path) {
  std::string out;
  for (const auto& label : records::PaneSummary::collect_labels(tab.panes, space_path)) {
    // Testing the text so far, not the label's position, avoids a separator at the very start when
    // the first labels are empty.
    if (!out.empty()) out += " \u00b7 ";
    out += label;
  }
  return out;
}

bool tab_shows_number(const records::TabSummary& tab) { return records::TabSummary::make_title_parts(tab).number.has_value(); }

// The checks run from most to least specific: waiting kinds of an idle tab, then done, then the
// plain activity. `find` must hold a callable, because it is invoked for agent panes that have a
// conversation id.
std::optional<state::agent_status::AgentRowState> tab_badge_state(const records::TabSummary& tab,
                                                                  const FindConversation& find) {
  using state::agent_status::AgentRowState;
  if (!tab.activity) return std::nullopt;
  if (*tab.activity == records::AgentActivity::Idle) {
    const auto kinds = order::workbench::collect_waiting_kinds(tab.panes);
    if (std::ranges::find(kinds, records::WaitingKind::Queued) != kinds.end()) return AgentRowState::Queued;
    if (std::ranges::find(kinds, records::WaitingKind::Background) != kinds.end()) return AgentRowState::Background;
  }
  const auto agents = records::PaneSummary::select_panes_with_agents(tab.panes);
  // `all_of` is true for an empty range, so the emptiness test keeps a tab without agent panes
  // from counting as done. A pane with no conversation, or one that `find` does not return, also
  // rules done out.
  const bool finished = !agents.empty() && std::ranges::all_of(agents, [&](const records::PaneSummary* p) {
    const auto* conversation = p->conversation_id ? find(*p->conversation_id) : nullptr;
    return conversation && state::agent_status::is_done_unseen(*conversation);
  });
  if (finished) return AgentRowState::Done;
  return state::agent_status::live_state(*tab.activity);
}

// The result points into `tabs` and is valid only until that vector changes; null means no tab has
// the id.
const records::TabSummary* find_tab(const std::vector<records::TabSummary>& tabs, std::string_view id) {
  for (const auto& t : tabs)
    if (t.id == id) return &t;
  return nullptr;
}

const records::PaneSummary* find_pane(const records::TabSummary& tab, std::string_view id) {
  for (const auto& p : tab.panes)
    if (p.id == id) return &p;
  return nullptr;
}

// Settles the reveal first, then the tab, then the pane, because a pane is only valid within the
// chosen tab. If tab B with the focused pane disappears and A is now first, the focus goes to A
// and its first pane, and `focus_requested` is set.
void reconcile_focus(Focus& focus, const std::vector<records::TabSummary>& tabs,
                     const std::function<bool(std::string_view)>& known_conversation) {
  const auto tab_before = focus.active_tab;
  const auto pane_before = focus.active_pane;
  // Compares with the copies taken at the start and only ever sets the flag, so a request still
  // pending from before survives a call that changes nothing.
  auto finish = [&] {
    if (focus.active_tab != tab_before || focus.active_pane != pane_before) focus.focus_requested = true;
  };
  if (focus.reveal_conversation) {
    for (const auto& tab : tabs)
      for (const auto& pane : tab.panes)
        if (pane.conversation_id == focus.reveal_conversation) {
          focus.active_tab = tab.id;
          focus.active_pane = pane.id;
          focus.reveal_conversation.reset();
          // Leaves both loops and also skips the test below, which would dereference the reveal
          // that was just cleared.
          goto choose_tab;
        }
    // An empty function counts as not knowing the conversation. In that case the reveal stays set
    // while the tab and pane are still made valid below.
    if (known_conversation && known_conversation(*focus.reveal_conversation)) {
      finish();
      return;
    }
  }
choose_tab:
  if (tabs.empty()) {
    focus.active_tab.reset();
    focus.active_pane.reset();
    finish();
    return;
  }
  const records::TabSummary* tab = focus.active_tab ? find_tab(tabs, *focus.active_tab) : nullptr;
  // A missing or vanished tab falls back to the first one, which exists because the empty list has
  // already returned.
  if (!tab) tab = &tabs.front();
  focus.active_tab = tab->id;
  // A tab without panes cannot hold a pane focus; otherwise a pane id that is not in this tab,
  // such as one left from another tab, is replaced by its first pane.
  if (tab->panes.empty()) {
    focus.active_pane.reset();
  } else if (!focus.active_pane || !find_pane(*tab, *focus.active_pane)) {
    focus.active_pane = tab->panes.front().id;
  }
  finish();
}

std::optional<std::string> find_new_pane(const records::TabSummary& tab, const std::vector<std::string>& before) {
  if (tab.panes.empty()) return std::nullopt;
  if (before.empty()) return tab.panes.front().id;
  for (const auto& p : tab.panes)
    if (std::find(before.begin(), before.end(), p.id) == before.end()) return p.id;
  return std::nullopt;
}

std::vector<std::string> pane_ids(const records::TabSummary& tab) { return records::PaneSummary::collect_ids(tab.panes); }

std::string pane_content_key(const records::PaneSummary& pane) { return state::terminal_pool::pane_key(pane).text(); }

std::optional<Confirmation> restart_warning(std::optional<records::AgentActivity> activity) {
  // An empty result means there is nothing to ask and the restart can go ahead.
  if (!state::agent_status::is_busy(activity)) return std::nullopt;
  return Confirmation{"Restart the agent?",
                      "The agent " + std::string(state::agent_status::busy_phrase(activity)) +
                          ". Restarting stops what it is doing and drops any pending prompt.",
                      "Restart"};
}

Confirmation confirm_discard_unsaved(std::string_view noun, std::string_view name) {
  return Confirmation{"Close " + std::string(noun) + " " + std::string(name) + "?",
                      "A file in it has changes that are not saved. Closing the " + std::string(noun) +
                          " discards them.",
                      "Discard changes"};
}

namespace {
// Uses `out.ancestors` as a stack during a depth-first search: a space is pushed before its
// children are searched and popped when they hold no match. On success the pushes stay and form
// the path from the outermost space.
bool find_in(const std::vector<records::SpaceSummary>& spaces, std::string_view id, FoundSpace& out) {
  for (const auto& s : spaces) {
    // Tested before the push, so the found space is not listed among its own ancestors.
    if (s.id == id) {
      out.space = s;
      // The result describes the space alone; its subtree is dropped from the copy, not from the
      // listing.
      out.space.children.clear();
      return true;
    }
    out.ancestors.emplace_back(s.id, s.name);
    if (find_in(s.children, id, out)) return true;
    out.ancestors.pop_back();
  }
  return false;
}
}  // namespace

// One `found` serves all the searches because a failed one has popped everything it pushed. Groups
// come before ungrouped spaces, so the first match in that order wins.
std::optional<FoundSpace> find_space_in_listing(const records::SpaceListing& listing, std::string_view id) {
  FoundSpace found;
  for (const auto& g : listing.groups)
    if (find_in(g.spaces, id, found)) return found;
  if (find_in(listing.ungrouped, id, found)) return found;
  return std::nullopt;
}

}  // namespace views::workbench

namespace {
using state::agent_status::is_busy;
// A busy agent blocks or works.
std::string_view busy_word(const std::optional<records::AgentActivity>& a) {
  // An absent activity takes the word for working.
  return state::agent_status::activity_word(a.value_or(records::AgentActivity::Working));
}
}  // namespace

std::optional<views::workbench::Confirmation> records::PaneSummary::close_pane_warning() const {
  if (!is_busy(activity)) return std::nullopt;
  return views::workbench::Confirmation{"Close pane " + label + "?",
                                        "Its agent is " + std::string(busy_word(activity)) +
                                            ". Closing the pane stops the agent and archives the conversation.",
                                        "Close pane"};
}

std::optional<views::workbench::Confirmation> records::TabSummary::close_tab_warning() const {
  // The panes decide whether to ask, not the tab's own activity, so one busy pane among idle ones
  // is enough. `none_of` holds for an empty range, so a tab without panes closes unasked.
  if (std::none_of(panes.begin(), panes.end(), [](const auto& p) { return is_busy(p.activity); }))
    return std::nullopt;
  // The tab's own word says only whether one of its agents waits for the user: any other word,
  // an idle one included, stands for an agent at work, as some pane's is.
  const bool blocked = activity == records::AgentActivity::Blocked;
  // Named as its title shows it: a tab the host sent no label for is "Tab 3", a tab that shows a
  // file is that file.
  return views::workbench::Confirmation{"Close tab " + make_title_parts(*this).label + "?",
                                        std::string("An agent in it is ") + (blocked ? "blocked" : "working") +
                                            ". Closing the tab stops its agents and archives their conversations.",
                                        "Close tab"};
}

std::optional<std::string> records::PaneSummary::display_title(const PaneSummary& pane, TabNaming naming) {
  // A tab named by number hides its agents' own titles.
  return records::PaneSummary::choose_display_name(pane, naming == TabNaming::Number);
}

std::vector<std::string> records::PaneSummary::collect_labels(std::span<const PaneSummary> panes,
                                                              std::string_view fallback) {
  std::vector<std::string> out;
  out.reserve(panes.size());
  for (const auto& pane : panes) {
    // Each pane adds exactly one label, keeping the result in step with `panes`. A file comes
    // before everything else, and a pane with a tool but no conversation is not a plain shell, so
    // it uses its title or "Agent".
    if (pane.file) out.push_back(pane.file->path);
    else if (!pane.conversation_id && !pane.tool) out.emplace_back(fallback);
    else out.push_back(pane.title.value_or("Agent"));
  }
  return out;
}
