#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>

#include "state/canvas/node_link.hpp"
#include "records/conversations.hpp"
#include "records/tabs.hpp"
#include "records/workspaces.hpp"
#include "views/model/agent_status/agent_status.hpp"

// The agent canvas's cards and where they go. A space becomes a group card holding one card per
// tab (a tab of several panes holds a card per pane, a tab opened from another hangs under it); the
// grid arrangement then lays every group out as a block (the group card over its tab cards, joined
// by connector lines) and fits the blocks in rows to the shape of the window. Pure: the canvas view
// draws what these give.
namespace state::canvas {

inline constexpr std::uint8_t kGroupCard = 0;
inline constexpr std::uint8_t kAgentCard = 1;
inline constexpr std::uint8_t kPaneCard = 2;

// A card's status, lower is more urgent: the status ranks of the agent status vocabulary (a
// conversation whose terminal is not open does not run), then the cards without a running agent.
enum class CardStatus : std::uint8_t { Blocked, Working, Idle, TerminalClosed, NoActivity, FilePane };

// The card status of an agent's rank, and the live activity a card shows (idle for a card whose
// agent does not run).
constexpr CardStatus card_status(agent_status::StatusRank rank) {
  switch (rank) {
    case agent_status::StatusRank::Blocked: return CardStatus::Blocked;
    case agent_status::StatusRank::Working: return CardStatus::Working;
    case agent_status::StatusRank::Idle: return CardStatus::Idle;
    case agent_status::StatusRank::NotRunning: break;
  }
  return CardStatus::TerminalClosed;
}
constexpr records::AgentActivity card_activity(CardStatus status) {
  switch (status) {
    case CardStatus::Blocked: return records::AgentActivity::Blocked;
    case CardStatus::Working: return records::AgentActivity::Working;
    default: return records::AgentActivity::Idle;
  }
}
// Blocked, working or idle: a card whose agent runs.
constexpr bool is_live(CardStatus status) { return status <= CardStatus::Idle; }
// The status lanes' tests: Needs you, Working, Idle, and every other card.
constexpr bool is_card_blocked(CardStatus status) { return status == CardStatus::Blocked; }
constexpr bool is_card_working(CardStatus status) { return status == CardStatus::Working; }
constexpr bool is_card_idle(CardStatus status) { return status == CardStatus::Idle; }
constexpr bool is_card_other(CardStatus status) { return status >= CardStatus::TerminalClosed; }

struct CanvasCard {
  bool note_is_last_action = false;
  bool seen = false;
  std::string id;  // "space:…", "tab:…", "pane:…" or "conversation:…"
  std::uint8_t kind = kAgentCard;
  std::string name;
  std::optional<std::string> line;
  std::optional<std::string> note;
  std::optional<std::string> tool;
  CardStatus status = CardStatus::NoActivity;
  std::string space_id;
  std::optional<std::string> tab_id;
  std::optional<std::string> pane_id;
  std::optional<std::string> conversation_id;
  std::optional<std::string> branch;
  std::optional<std::int64_t> activity_time;
  std::optional<std::string> number_text;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> progress;  // (done, total)
  std::optional<records::WaitingKind> waiting;                        // queued or background only
  std::optional<records::Creator> creator;
  std::vector<CanvasCard> children;
  bool operator==(const CanvasCard&) const = default;

  // Marks this card and every card below it that shows `conversation_id` and is not seen yet;
  // true when any of them changed.
  bool mark_seen(const std::string& conversation_id);
};

using ConversationsById = std::unordered_map<std::string, const records::ConversationSummary*>;

// The text up to its first ":" (the whole text without one): the tool of a seat.
std::string text_before_colon(const std::string& text);

// The card of one pane; `kind` 1 when the pane stands for its whole tab, else a pane card.
CanvasCard make_pane_card(const std::string& space_id, const records::TabSummary& tab, const records::PaneSummary& pane,
                          const ConversationsById& conversations, std::string id, std::uint8_t kind);
// One card per tab, in tab order.
std::vector<CanvasCard> make_tab_cards(const std::vector<records::TabSummary>& tabs, const std::string& space_id,
                                       const ConversationsById& conversations);
// Each tab's parent tab: none without one, for a parent not shown, and for every tab on a cycle.
std::unordered_map<std::string, std::optional<std::string>> resolve_parent_tabs(const std::vector<records::TabSummary>& tabs);
// The number of cards of kind 1 in the trees, at any depth.
std::size_t count_tab_cards(const std::vector<CanvasCard>& cards);
// Whether an agent runs in the card's pane or tab: it reports an activity and shows no file.
bool runs_agent(const CanvasCard& card);
// The cards of a group's agents: every card depth first, a tab card of panes standing for its
// panes.
void flatten_cards(const std::vector<CanvasCard>& cards, std::vector<const CanvasCard*>& out);
CanvasCard make_group_card(const records::SpaceSummary& space, std::vector<CanvasCard> children);
// The group card of a space with its tabs, child tabs under the tab they were opened from.
CanvasCard build_space_cards(const records::SpaceSummary& space, const std::vector<records::TabSummary>& tabs,
                             const std::vector<records::ConversationSummary>& conversations);

struct CanvasPoint {
  float x = 0, y = 0;
  bool operator==(const CanvasPoint&) const = default;
};
// One piece of a drawn path, a kind and four floats: a move to (a, b), which starts a new stroke;
// a line to (a, b); or a quadratic curve through the control point (a, b) to (c, d). The floats a
// kind does not use are zero.
enum class SegmentKind : std::uint8_t { Move = 0, Line = 1, Quad = 2 };
struct PathSegment {
  SegmentKind kind = SegmentKind::Line;
  float a = 0, b = 0, c = 0, d = 0;
  // Where the segment ends: (c, d) for a curve, else (a, b).
  CanvasPoint end() const { return kind == SegmentKind::Quad ? CanvasPoint{c, d} : CanvasPoint{a, b}; }
  bool operator==(const PathSegment&) const = default;
};
constexpr PathSegment move_to(CanvasPoint to) { return {SegmentKind::Move, to.x, to.y, 0, 0}; }
constexpr PathSegment line_to(CanvasPoint to) { return {SegmentKind::Line, to.x, to.y, 0, 0}; }
constexpr PathSegment quad_to(CanvasPoint control, CanvasPoint to) {
  return {SegmentKind::Quad, control.x, control.y, to.x, to.y};
}
// A connector: a move to where it leaves its card, then its lines and curves.
struct ConnectorPath {
  std::vector<PathSegment> segments;
  bool operator==(const ConnectorPath&) const = default;
};

// A full copy of the card: its texts, optional fields and every card below it.
CanvasCard clone_card(const CanvasCard& card);

struct PlacedCard {
  CanvasCard card;  // `clone_card` of the card laid out, children and all
  float x = 0, y = 0, width = 0, height = 0;
  std::size_t depth = 0;
  std::size_t child_count = 0;  // the children drawn under the card in its arrangement
};

struct LayoutRow {
  std::vector<std::string> root_ids;
  float top = 0, bottom = 0;
};

// A status lane of the columns arrangement.
struct StatusLane {
  std::string key;  // "blocked", "working", "idle", "other"
  std::string label;
  std::size_t count = 0;
  float x = 0, y = 0, width = 0;
};

// A provenance link: from the card of the agent that created a space to that space's card, with
// the cards of the space that the same agent made (`facts`). The grid and free arrangements route
// them around the cards; the tree arrangement draws them as the connector to the created card.
struct CardLink {
  std::string id;  // "{from}>{to}"
  std::string from, to;
  std::vector<std::string> facts;
  ConnectorPath path;
  bool operator==(const CardLink&) const = default;
};

struct CanvasLayout {
  std::vector<PlacedCard> cards;
  std::vector<StatusLane> lanes;
  std::vector<ConnectorPath> connectors;
  std::vector<std::pair<std::string, std::string>> edges;  // (parent id, child id), one per connector
  std::vector<LayoutRow> rows;
  std::vector<CardLink> links;  // the tree arrangement's connectors to the spaces agents created
  // The content box's top left: (0, 0) as an arrangement lays cards out; cards placed by hand can
  // lie left of or above it.
  CanvasPoint origin;
  float width = 0, height = 0;
};

// What the arrangements size cards by, handed through them to `measure_card`: the sizes the canvas
// draws cards at other than the simple one (its expert view), by card id. Without it every card
// has its simple size.
using CardSizes = std::unordered_map<std::string, std::pair<float, float>>;
struct LayoutContext {
  const CardSizes* sizes = nullptr;
};

// The card's size in canvas units: the size the canvas gave it, else as in the simple view:
// 264 × 68 for a group card, else 264 × 108.
std::pair<float, float> measure_card(const CanvasCard& card, const LayoutContext& canvas = {});

// From the parent's bottom centre to the child's top centre through a horizontal run 28 below the
// parent, with rounded corners; nearly aligned ends give one straight line.
ConnectorPath parent_to_child_connector(float px, float pb, float cx, float ct);

// A card and what its column lists below it: every card under it (those under a collapsed card
// aside), depth first, each with its depth below the card and the entry it hangs from.
struct CardEntry {
  const CanvasCard* card = nullptr;
  std::size_t depth = 0;
  std::optional<std::size_t> parent;  // entry index; none: the card itself
};
// The cards under `card`, depth first from `depth`, each after the entry it hangs from (`parent`);
// a collapsed card's children are left out.
void list_card_descendants(const CanvasCard& card, std::size_t depth, std::optional<std::size_t> parent,
                           const std::unordered_set<std::string>& collapsed, std::vector<CardEntry>& out);
struct CardExtent {
  std::vector<CardEntry> entries;
  const CanvasCard* card = nullptr;
  float width = 0, height = 0;
  float extent = 0;  // the column's width: the card's, or 40 per level in plus an entry's width
};
// Per card (in order) its size, entries and extent; an entry whose reach is not a number is skipped.
std::vector<CardExtent> measure_card_extents(std::span<const CanvasCard* const> cards,
                                             const std::unordered_set<std::string>& collapsed,
                                             const LayoutContext& canvas = {});
// Each card's copy moved by the offset stored under its id ((0, 0) without one).
std::vector<PlacedCard> shift_cards(std::vector<PlacedCard> cards, const std::unordered_map<std::string, CanvasPoint>& offsets);
// The path moved by (dx, dy): every point of every segment; the floats a segment does not use stay zero.
ConnectorPath translate_shapes(ConnectorPath path, float dx, float dy);
// Card id -> the id of the card it hangs from in the canvas's trees; top-level cards have none.
using CardParents = std::unordered_map<std::string, std::string>;
// Where a walk over the saved places of a drag stands: the places in id order, the cards still on
// the canvas, the parent links, the dragged card and the offset, and the next place to look at.
struct DraggedLayoutPositions {
  const std::map<std::string, CanvasPoint>* positions = nullptr;
  const std::unordered_set<std::string>* known = nullptr;
  const CardParents* parents = nullptr;
  const std::string* card_id = nullptr;
  CanvasPoint offset;
  std::map<std::string, CanvasPoint>::const_iterator next;
};
// The next saved place of a card still on the canvas: moved by the offset when the card hangs
// below the dragged one, else as it was. None after the last.
std::optional<std::pair<std::string, CanvasPoint>> next_dragged_layout_position(DraggedLayoutPositions& walk);
// The saved places while or after a card is dragged by `offset` from `start`: those of cards no
// longer on the canvas (`known`) dropped, those of the cards below it moved by exactly `offset`,
// and the dragged card at its start plus the offset, each coordinate rounded half away from zero.
std::map<std::string, CanvasPoint> positions_after_drag(const std::map<std::string, CanvasPoint>& positions,
                                                        const std::string& card_id, CanvasPoint start, CanvasPoint offset,
                                                        const CardParents& parents,
                                                        const std::unordered_set<std::string>& known);
// A card's offset in the free arrangement: its saved place minus where the arrangement put it
// (`current`) when it has both, else the offset of its parent in `parents`, else (0, 0).
CanvasPoint free_position_offset(const std::string& id, const std::unordered_map<std::string, CanvasPoint>& current,
                                 const CardParents& parents, const std::map<std::string, CanvasPoint>& saved);
// Each placed card's free-arrangement offset, by card id.
std::unordered_map<std::string, CanvasPoint> collect_free_offsets(std::span<const PlacedCard> cards,
                                                                  const CardParents& parents,
                                                                  const std::map<std::string, CanvasPoint>& saved);
// The arranged layout with the saved places applied: each card moved by its place minus where the
// arrangement put it, else by its parent's offset, else not at all. A connector whose two ends
// moved alike (within 0.5) keeps its shape; another becomes a curve from the parent's bottom
// centre to the child's top centre; one with an end missing goes. The content box is the moved
// cards' own (all 0 without cards).
CanvasLayout apply_free_positions(CanvasLayout layout, const CardParents& parents,
                                  const std::map<std::string, CanvasPoint>& positions);
// Each member of each row to its row; a member of several rows ends up with the last.
using RowIndex = std::unordered_map<std::string, const LayoutRow*>;
void index_group_members(std::span<const LayoutRow> rows, RowIndex& out);

// The root cards side by side as blocks: each card over its children's columns (96 between blocks).
CanvasLayout layout_card_blocks(const std::vector<CanvasCard>& cards, const std::unordered_set<std::string>& collapsed,
                                const LayoutContext& canvas = {});
// The shape of the window as the grid wants it: 16/9 before it is known, else clamped to 0.5…4.
float grid_aspect(std::optional<std::pair<float, float>> viewport);
// The blocks in rows: of every row break the one that lets the content fit the aspect largest.
CanvasLayout layout_grid(const std::vector<CanvasCard>& cards, const std::unordered_set<std::string>& collapsed,
                         float aspect, const LayoutContext& canvas = {});

// Every card under the card it hangs from, children in rows as close to the aspect as they fit,
// the roots in rows the same way. `provenance_parents` (created card id -> creator card id, from
// nesting by provenance) makes the connector to a created card that has a creator a link.
CanvasLayout layout_tree(const std::vector<CanvasCard>& roots, const std::unordered_set<std::string>& collapsed,
                         const std::unordered_map<std::string, std::string>& provenance_parents, float aspect,
                         const LayoutContext& canvas = {});
// Cards hung under other cards where they lie, none of them moved or copied (how the tree
// arrangement hangs a created space under its creator's card): for each card that gains some, the
// cards it gains after its own children, in order.
struct HungCards {
  boost::unordered_flat_map<const CanvasCard*, std::pair<std::uint32_t, std::uint32_t>> under;  // [begin, end) of `cards`
  std::vector<const CanvasCard*> cards;
};
// A card's children in such trees: its own, then the ones hung under it.
struct TreeChildren {
  std::span<const CanvasCard> own;
  std::span<const CanvasCard* const> hung;
  std::size_t size() const { return own.size() + hung.size(); }
  bool empty() const { return own.empty() && hung.empty(); }
  const CanvasCard& operator[](std::size_t k) const { return k < own.size() ? own[k] : *hung[k - own.size()]; }
};
TreeChildren children_in_tree(const CanvasCard& card, const HungCards& hung);
// What the tree arrangement knows of a card's subtree once measured: its width and height, and
// how many of the card's children share a row.
struct SubtreeMeasure {
  float width = 0, height = 0;
  std::size_t per_row = 1;
};
// Measures the card's subtree (its children in rows as close to the aspect as they fit), recording
// every card's measure under its id in `memo`.
SubtreeMeasure measure_tree_subtree(const CanvasCard& card, const HungCards& hung,
                                    const std::unordered_set<std::string>& collapsed, float aspect,
                                    const LayoutContext& canvas, std::unordered_map<std::string, SubtreeMeasure>& memo);
// What placing a measured tree reads, and the links it leaves waiting for their facts.
struct TreeInputs {
  const HungCards& hung;
  const std::unordered_set<std::string>& collapsed;
  const std::unordered_map<std::string, std::string>& provenance_parents;
  const std::unordered_map<std::string, SubtreeMeasure>& memo;
  const LayoutContext& canvas;
  // The created cards whose links wait for their facts, by link index.
  std::vector<std::pair<std::size_t, const CanvasCard*>> pending_facts;
};
// Places the card's measured subtree at (x, y) into `out`, the card over the middle of its first
// row of children, and gives the card's centre x.
float place_tree_subtree(const CanvasCard& card, float x, float y, std::size_t depth, TreeInputs& in, CanvasLayout& out);
// The same arrangement over roots that lie anywhere, each card's children read through `hung`: a
// card hung under another is that card's as its creator's, and is joined to it by a link.
CanvasLayout layout_tree(std::span<const CanvasCard* const> roots, const HungCards& hung,
                         const std::unordered_set<std::string>& collapsed,
                         const std::unordered_map<std::string, std::string>& provenance_parents, float aspect,
                         const LayoutContext& canvas = {});
// The agent cards in status lanes: Needs you, Working, Idle always, Other when it has cards; each
// lane in columns of at most max(⌈√(1.5 n)⌉, 4) cards.
CanvasLayout layout_status_columns(const std::vector<CanvasCard>& cards, const LayoutContext& canvas = {});

struct AgentSummary {
  std::size_t active = 0;
  std::size_t working = 0;
  std::vector<const CanvasCard*> needs_you;
};
// Over the agent cards of the trees: how many run, how many work, which need the user.
AgentSummary summarize_agents(const std::vector<CanvasCard>& cards);

// A tab card that stands over cards of its panes.
bool holds_pane_cards(const CanvasCard& card);
// A card that a click can open: not a group, a file pane or a tab of panes, and with a pane or a
// conversation to open.
bool can_be_opened(const CanvasCard& card);

// What a click on a card opens: its conversation's terminal, its pane, or nothing.
struct OpenConversation {
  std::string id;
  bool operator==(const OpenConversation&) const = default;
};
struct OpenPane {
  std::string id;
  bool operator==(const OpenPane&) const = default;
};
using OpenTarget = std::variant<std::monostate, OpenConversation, OpenPane>;
// Nothing for a group, a file pane or a tab of panes. A card of a conversation opens it only when
// the list holds it with its terminal open and not as a chat (never its pane instead); a card
// without one opens its pane.
OpenTarget open_target(const CanvasCard& card, const std::vector<records::ConversationSummary>& conversations);

// The cards that belong with `id`: those of its parent's children (the first parent found depth
// first, a card's own children looked at before its descendants) that can be opened, `id` among
// them when it can; `id` alone for a top-level card or an unknown id.
std::vector<std::string> sibling_agent_ids(const std::vector<CanvasCard>& cards, const std::string& id);

// The two placed cards a message connects: each end's first card by its conversation id or its
// pane id (either matches when both are named; nothing without either); none when an end has no
// card or both ends land on the same card.
std::optional<std::pair<const PlacedCard*, const PlacedCard*>> find_message_cards(const CanvasLinkRequest& message,
                                                                                   const std::vector<PlacedCard>& cards);

}  // namespace state::canvas
