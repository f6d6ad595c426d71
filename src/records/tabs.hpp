#pragma once

// The host's tabs and the panes inside them, the split tree that arranges the panes, free
// terminals, and the attach header at the head of a terminal's output.

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "records/enums_common.hpp"
#include "json/json.hpp"

namespace state::terminal_pool {
struct PaneKey;
struct PaneWalk;
}  // namespace state::terminal_pool

namespace views::workbench {
struct Confirmation;
}

namespace records {

struct ConversationSummary;
struct SpaceSummary;

struct PaneLayout;

namespace pane_layout {
struct Pane {
  std::string pane_id;
  bool operator==(const Pane&) const = default;
};
// "right": first on the left, second on the right; "down": first on top. `ratio` is the first
// child's share of the extent, passed on as the host sent it (not clamped).
struct Split {
  std::string id;
  SplitDirection direction = SplitDirection::Right;
  float ratio = 0.5f;
  json::Box<PaneLayout> first;
  json::Box<PaneLayout> second;
  bool operator==(const Split&) const = default;
};
// A rectangle in the caller's units: fractions of the pane grid, or pixels.
struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Rect&) const = default;
};
struct PanePlacement {
  std::string pane_id;
  Rect rect;
  bool operator==(const PanePlacement&) const = default;
};
struct SplitPlacement {
  std::string split_id;
  Rect rect;
  float ratio = 0.5f;
  SplitDirection direction = SplitDirection::Right;
  bool operator==(const SplitPlacement&) const = default;
};
}  // namespace pane_layout

struct PaneLayout : std::variant<pane_layout::Pane, pane_layout::Split> {
  using variant::variant;
  using Pane = pane_layout::Pane;
  using Split = pane_layout::Split;
  using Rect = pane_layout::Rect;
  using PanePlacement = pane_layout::PanePlacement;
  using SplitPlacement = pane_layout::SplitPlacement;
  // The ids of the layout's panes in reading order: a split's first part before its second.
  std::vector<std::string> panes_in_order() const;
  // A copy in which every split with `split_id` has `ratio`; every other node copied unchanged.
  PaneLayout with_split_ratio(std::string_view split_id, float ratio) const;
  // Walks the layout over `area`: a "right" split gives its first child the left share (width ×
  // ratio), a "down" split the top share. Each pane is appended to `panes` in reading order, and
  // each split to `splits` after everything inside it.
  void collect_geometry(Rect area, std::vector<PanePlacement>& panes, std::vector<SplitPlacement>& splits) const;

  // The pane a close of `pane_id` hands the focus to: the first pane of its sibling at the split
  // that holds it directly. None for a single pane or a pane that is not in the layout.
  std::optional<std::string> sibling_pane_of(std::string_view pane_id) const;
  // The innermost split of `direction` that encloses the pane; none when the pane is not in the
  // layout or no split of that direction holds it.
  struct EnclosingSplit {
    std::string split_id;
    float ratio = 0.5f;
    bool operator==(const EnclosingSplit&) const = default;
  };
  std::optional<EnclosingSplit> enclosing_split(std::string_view pane_id, SplitDirection direction) const;
};

// What a tab or space was created from.
struct Creator {
  std::optional<std::string> conversation_id;
  std::optional<std::string> tab_id;
  std::optional<std::string> pane_id;
  std::optional<std::string> space_id;
  bool operator==(const Creator&) const = default;
};

// Set while an agent's command waits instead of running.
struct AgentWaiting {
  WaitingKind kind = WaitingKind::Other;
  std::string command;
  std::optional<std::uint32_t> position;  // place in the queue, from 1
  std::int64_t since = 0;                 // milliseconds since the Unix epoch
  bool operator==(const AgentWaiting&) const = default;
};

struct PaneFileRef {
  std::string path;
  std::string name;
  bool operator==(const PaneFileRef&) const = default;
};

// A tab's title as the user's tab naming shows it: the number chip (numbered naming) and the label.
struct TabTitleParts {
  std::optional<std::string> number;
  std::string label;
  bool operator==(const TabTitleParts&) const = default;
};
// A pane row's title: its text, the number chip (numbered naming) and a quieter title after it.
struct PaneTitleParts {
  std::string text;
  std::optional<std::string> number;
  std::optional<std::string> title;
  bool operator==(const PaneTitleParts&) const = default;
};

// The name a tab shows while the user has not named it, and where it comes from.
struct AutomaticTabName {
  enum class Source : std::uint8_t { AgentTitle, File, Number };
  std::string text;
  Source source = Source::Number;
  bool operator==(const AutomaticTabName&) const = default;
};

// What a pane's row is called: a label, or the id of the conversation the pane shows (the caller
// names the row by that conversation).
struct PaneRowLabel {
  enum class Kind : std::uint8_t { Label, Conversation };
  Kind kind = Kind::Label;
  std::string text;  // the label, or the conversation's id
  bool operator==(const PaneRowLabel&) const = default;
};

struct PaneSummary;
struct TabSummary;

// Where a pane lies in a small drawing of its tab's layout: a rectangle of the unit square, the
// pane it shows (one of the tab's panes, valid while they are), whether it is the tab's current
// pane and whether its agent is blocked.
struct PaneRect {
  float x = 0, y = 0, width = 1, height = 1;
  const PaneSummary* pane = nullptr;
  bool current = false;
  bool blocked = false;
};

struct PaneSummary {
  // What a walk over every pane of a host reads (a pane's key: its id, conversation and mode, and
  // whether it shows a file) comes first, side by side: such a walk then reads one or two of the
  // record's cache lines rather than four.
  std::string id;
  std::optional<std::string> conversation_id;
  std::optional<ConversationMode> mode;
  std::optional<AgentActivity> activity;
  std::uint32_t number = 0;
  // Rare beside a pane's own texts, and a long host's tabs hold over a hundred thousand panes.
  json::OptionalBox<PaneFileRef> file;
  json::OptionalBox<AgentWaiting> waiting;
  std::string label;
  std::optional<std::string> name;
  std::optional<std::string> tool;
  std::optional<std::string> title;
  bool operator==(const PaneSummary&) const = default;
  // Per pane, in order, what a tab's tooltip names it by: the file it shows; else `fallback` for a
  // plain shell (no conversation, no tool); else its title, or "Agent" without one.
  static std::vector<std::string> collect_labels(std::span<const PaneSummary> panes, std::string_view fallback);
  // The panes' ids, in order.
  static std::vector<std::string> collect_ids(std::span<const PaneSummary> panes);
  // Each pane's tool; an absent tool stays an absent entry, so two snapshots compare pane by pane.
  static std::vector<std::optional<std::string>> collect_tools(std::span<const PaneSummary> panes);
  // The pane's title: its name (even empty), else its agent's title unless the tab is named by
  // number, else its file's name.
  static std::optional<std::string> display_title(const PaneSummary& pane, TabNaming naming);
  // The name to show for the pane: its name, else its title unless agent titles are hidden, else
  // its file's name; none when it has none of them (the caller then shows its label).
  static std::optional<std::string> choose_display_name(const PaneSummary& pane, bool hide_agent_titles);
  // The pane's title under its tab's naming: its display title (else its label), the number
  // while tabs are named both ways, and its agent's title beside a name it was given.
  static PaneTitleParts make_title_parts(const PaneSummary& pane, TabNaming naming);
  // What the pane's row in `tab` is called: the file's path; else the pane's conversation; else,
  // for a shell, `numbered_text` while the tab is labelled by number and the tab's label
  // otherwise; else (an agent tool started in a terminal) "{title or tool} · started in terminal
  // {tab label}".
  static PaneRowLabel row_label(const TabSummary& tab, const PaneSummary& pane, std::string_view numbered_text);
  // The panes where an agent runs (an idle one counts), in pane order.
  static std::vector<const PaneSummary*> select_panes_with_agents(std::span<const PaneSummary> panes);
  // The conversation ids of the panes that have one, in pane order.
  static std::vector<std::string_view> collect_conversation_ids(std::span<const PaneSummary> panes);
  // The paths of the files that panes show, in pane order.
  static std::vector<std::string_view> collect_file_paths(std::span<const PaneSummary> panes);
  // What closing the pane asks first while its agent works or waits; none otherwise.
  std::optional<views::workbench::Confirmation> close_pane_warning() const;
  // Whether the pane's agent finished work nobody has looked at: its conversation, found in
  // `conversations` by its exact id, is idle, waits for nothing but the user, has steps that are
  // all done and is not seen. False for a pane without a conversation or whose conversation is not
  // listed. Defined with the agent status words (views/model/agent_status).
  static bool is_done_unseen(const PaneSummary& pane, const std::vector<ConversationSummary>& conversations);
  // Made, copied, moved and destroyed out of line (records/record_members.cpp): the host's lists
  // hold many, and every unit copying one would compile its member-by-member copy again. As the
  // constructor is out of line, `T{}` no longer zeroes a member: every member keeps an initialiser.
  PaneSummary();
  PaneSummary(const PaneSummary&);
  PaneSummary(PaneSummary&&) noexcept;
  PaneSummary& operator=(const PaneSummary&);
  PaneSummary& operator=(PaneSummary&&) noexcept;
  ~PaneSummary();
};

// A (space id, tab id) pair of the tab selection; either text may be missing in the current one.
struct SelectedTabPair {
  std::optional<std::string> space;
  std::optional<std::string> tab;
  bool operator==(const SelectedTabPair&) const = default;
};

struct TabSummary {
  // The ids and the panes first, side by side: what walks over every tab read (rows' targets,
  // the panes' keys).
  std::string id;
  std::string space_id;
  std::vector<PaneSummary> panes;
  std::uint32_t number = 0;
  LabelSource label_source = LabelSource::Number;
  TabNaming naming = TabNaming::Agent;
  std::optional<AgentActivity> activity;
  bool preview = false;
  json::OptionalBox<Creator> created_by;  // rare, and four texts wide
  std::optional<std::string> name;
  std::string label;
  PaneLayout layout;
  std::optional<std::string> parent_tab_id;
  bool operator==(const TabSummary&) const = default;
  // A copy that shares nothing with this tab: its texts, panes, labels, layout and creator.
  TabSummary duplicate_twin() const { return *this; }
  // What closing the tab asks first while an agent in one of its panes works or waits; none
  // otherwise.
  std::optional<views::workbench::Confirmation> close_tab_warning() const;
  // The tab's label, and before it its number only while tabs are named both ways and the label
  // comes from the agent (or from a name, on a tab that runs one tool alone). A label by number
  // already is the number, and under numbered naming the host's label is what the tab is called.
  static TabTitleParts make_title_parts(const TabSummary& tab);
  // The name the tab shows while the user has not named it: unless tabs are named by number, the
  // first pane's title that is neither blank nor "New conversation"; else the first pane's file;
  // else the tab's number.
  static AutomaticTabName automatic_name(const TabSummary& tab);
  // The tab's panes laid out over the unit square by `layout`, leaf by leaf (a split's first child
  // before its second); a leaf naming a pane not among `panes` is left out. Defined with the
  // sidebar's layout preview (views/sidebar/detail).
  static std::vector<PaneRect> pane_rectangles(const PaneLayout& layout, const std::vector<PaneSummary>& panes,
                                               const std::optional<std::string>& current_pane_id);
  // The order of a space's tabs: by number, lowest first.
  static bool is_before_by_number(const TabSummary& a, const TabSummary& b);
  // The same order, as the sidebar asks it of the tabs it lists.
  static bool number_sorts_before(const TabSummary& a, const TabSummary& b);
  // By number; equal numbers keep their order.
  static void sort_by_number(std::vector<TabSummary>& tabs);
  // Whether the current pair (both texts present) or one of the listed pairs names the tab by its
  // space id and its id.
  static bool is_selected(const SelectedTabPair& current, const std::vector<SelectedTabPair>& selected,
                          const TabSummary& tab);
  // Copies of the tabs the current pair or one of the listed pairs names, in their order.
  static std::vector<TabSummary> collect_selected(const std::vector<TabSummary>& tabs, const SelectedTabPair& current,
                                                  const std::vector<SelectedTabPair>& selected);
  // Every tab of every space, space by space. Defined with the space lists (views/model/spaces).
  static std::vector<TabSummary> collect_from_spaces(const std::vector<const SpaceSummary*>& spaces);
  // The most urgent rank among the panes and `start`, 0 first: blocked 0, working 1, queued 2, in
  // the background 3, idle with its conversation done and not yet seen 4, any other idle pane 5; a
  // pane without an activity is passed over.
  static std::uint8_t lowest_pane_rank(std::span<const PaneSummary> panes,
                                       std::span<const ConversationSummary> conversations, std::uint8_t start);
  // The same ranks with the caller's test of "done and not seen" for an idle pane that waits for
  // nothing: a view that keeps its conversations indexed, or words "done" its own way, ranks by it.
  static std::uint8_t lowest_pane_rank(std::span<const PaneSummary> panes,
                                       const std::function<bool(const PaneSummary&)>& done_not_seen,
                                       std::uint8_t start);
  // From where `walk` stands, tab by tab and each tab's panes in order: the pool key of the next
  // pane of `before` whose key is not in `kept` (the keys of the panes of the tab list that
  // replaces it), or none once the walk is over; the walk moves past the pane. File panes have no
  // key.
  static std::optional<state::terminal_pool::PaneKey> next_gone_pool_key(
      std::span<const TabSummary> before, const std::set<state::terminal_pool::PaneKey>& kept,
      state::terminal_pool::PaneWalk& walk);
  // Made, copied, moved and destroyed out of line (records/record_members.cpp): the host's lists
  // hold many, and every unit copying one would compile its member-by-member copy again. As the
  // constructor is out of line, `T{}` no longer zeroes a member: every member keeps an initialiser.
  TabSummary();
  TabSummary(const TabSummary&);
  TabSummary(TabSummary&&) noexcept;
  TabSummary& operator=(const TabSummary&);
  TabSummary& operator=(TabSummary&&) noexcept;
  ~TabSummary();
};

// The answer of closing a pane: the tab that is left, if any.
struct ClosedPane {
  std::optional<TabSummary> tab;
  bool operator==(const ClosedPane&) const = default;
};

// The answer of POST "/api/draft-spaces".
struct DraftStarted {
  std::string id;
  TabSummary tab;
  bool operator==(const DraftStarted&) const = default;
};

// The answer of giving a free terminal a space.
struct FreeTerminalSpace {
  std::string space_id;
  TabSummary tab;
  bool operator==(const FreeTerminalSpace&) const = default;
};

// A terminal of the host started in a folder or for signing in to a provider.
struct FreeTerminal {
  std::string id;
  std::string folder;
  std::optional<std::string> tool;
  std::string title;
  std::optional<std::string> branch;
  bool operator==(const FreeTerminal&) const = default;

  // The folder's own name: its last "/"-separated part once trailing "/" are gone; "/" when
  // nothing is left.
  std::string folder_name() const;
};

// The answer of GET "/api/tabs/{id}": a tab and the pane it points at.
struct TabTarget {
  TabSummary tab;
  std::string pane_id;
  std::optional<std::string> kind;
  bool operator==(const TabTarget&) const = default;

  // An independent copy of the target with every text, list and nested record of its tab.
  TabTarget duplicate() const { return *this; }
};

struct PtySize {
  std::uint16_t cols = 0;
  std::uint16_t rows = 0;
  bool operator==(const PtySize&) const = default;
};

// Which output stream a terminal's bytes belong to and where they start in it.
struct AttachHeader {
  std::string stream;
  std::uint64_t offset = 0;
  bool resumed = false;
  std::optional<PtySize> size;
  bool operator==(const AttachHeader&) const = default;
};

// The bytes that open an attach header: ESC "_vasdel-attach;"; ESC "\" closes it.
inline constexpr std::string_view kAttachOpening = "\x1b_vasdel-attach;";

}  // namespace records

template <>
inline constexpr auto json::description<records::pane_layout::Pane> = json::record(
    "Pane", json::required("paneId", &records::pane_layout::Pane::pane_id));
JSON_COMPILED_ONCE(records::pane_layout::Pane);

template <>
inline constexpr auto json::description<records::pane_layout::Split> = json::record(
    "Split",
    json::required("id", &records::pane_layout::Split::id),
    json::required("direction", &records::pane_layout::Split::direction),
    json::required("ratio", &records::pane_layout::Split::ratio),
    json::required("first", &records::pane_layout::Split::first),
    json::required("second", &records::pane_layout::Split::second));
JSON_COMPILED_ONCE(records::pane_layout::Split);

template <>
inline constexpr auto json::description<records::PaneLayout> =
    json::tagged<records::PaneLayout>("PaneLayout", "kind", "pane", "split");
JSON_COMPILED_ONCE(records::PaneLayout);

template <>
inline constexpr auto json::description<records::Creator> = json::record(
    "Creator",
    json::defaulted("conversationId", &records::Creator::conversation_id),
    json::defaulted("tabId", &records::Creator::tab_id),
    json::defaulted("paneId", &records::Creator::pane_id),
    json::defaulted("spaceId", &records::Creator::space_id));
JSON_COMPILED_ONCE(records::Creator);

template <>
inline constexpr auto json::description<records::AgentWaiting> = json::record(
    "AgentWaiting",
    json::required("kind", &records::AgentWaiting::kind),
    json::required("command", &records::AgentWaiting::command),
    json::defaulted("position", &records::AgentWaiting::position),
    json::required("since", &records::AgentWaiting::since));
JSON_COMPILED_ONCE(records::AgentWaiting);

template <>
inline constexpr auto json::description<records::PaneFileRef> = json::record(
    "PaneFileRef",
    json::required("path", &records::PaneFileRef::path),
    json::required("name", &records::PaneFileRef::name));
JSON_COMPILED_ONCE(records::PaneFileRef);

template <>
inline constexpr auto json::description<records::PaneSummary> = json::record(
    "PaneSummary",
    json::required("id", &records::PaneSummary::id),
    json::required("number", &records::PaneSummary::number),
    json::optional("name", &records::PaneSummary::name),
    json::required("label", &records::PaneSummary::label),
    json::optional("conversationId", &records::PaneSummary::conversation_id),
    json::defaulted("mode", &records::PaneSummary::mode),
    json::optional("activity", &records::PaneSummary::activity),
    json::defaulted("tool", &records::PaneSummary::tool),
    json::optional("title", &records::PaneSummary::title),
    json::defaulted("file", &records::PaneSummary::file),
    json::defaulted("waiting", &records::PaneSummary::waiting));
JSON_COMPILED_ONCE(records::PaneSummary);

template <>
inline constexpr auto json::description<records::TabSummary> = json::record(
    "TabSummary",
    json::required("id", &records::TabSummary::id),
    json::required("spaceId", &records::TabSummary::space_id),
    json::required("number", &records::TabSummary::number),
    json::optional("name", &records::TabSummary::name),
    json::required("label", &records::TabSummary::label),
    json::defaulted("labelSource", &records::TabSummary::label_source),
    json::defaulted("naming", &records::TabSummary::naming),
    json::required("panes", &records::TabSummary::panes),
    json::required("layout", &records::TabSummary::layout),
    json::optional("activity", &records::TabSummary::activity),
    json::defaulted("parentTabId", &records::TabSummary::parent_tab_id),
    json::defaulted("preview", &records::TabSummary::preview),
    json::defaulted("createdBy", &records::TabSummary::created_by));
JSON_COMPILED_ONCE(records::TabSummary);

template <>
inline constexpr auto json::description<records::ClosedPane> = json::record(
    "ClosedPane",
    json::optional("tab", &records::ClosedPane::tab));
JSON_COMPILED_ONCE(records::ClosedPane);

template <>
inline constexpr auto json::description<records::DraftStarted> = json::record(
    "DraftStarted",
    json::required("id", &records::DraftStarted::id),
    json::required("tab", &records::DraftStarted::tab));
JSON_COMPILED_ONCE(records::DraftStarted);

template <>
inline constexpr auto json::description<records::FreeTerminalSpace> = json::record(
    "FreeTerminalSpace",
    json::required("spaceId", &records::FreeTerminalSpace::space_id),
    json::required("tab", &records::FreeTerminalSpace::tab));
JSON_COMPILED_ONCE(records::FreeTerminalSpace);

template <>
inline constexpr auto json::description<records::FreeTerminal> = json::record(
    "FreeTerminal",
    json::required("id", &records::FreeTerminal::id),
    json::required("folder", &records::FreeTerminal::folder),
    json::defaulted("tool", &records::FreeTerminal::tool),
    json::defaulted("title", &records::FreeTerminal::title),
    json::defaulted("branch", &records::FreeTerminal::branch));
JSON_COMPILED_ONCE(records::FreeTerminal);

template <>
inline constexpr auto json::description<records::TabTarget> = json::record(
    "TabTarget",
    json::required("tab", &records::TabTarget::tab),
    json::required("paneId", &records::TabTarget::pane_id),
    json::defaulted("kind", &records::TabTarget::kind));
JSON_COMPILED_ONCE(records::TabTarget);

template <>
inline constexpr auto json::description<records::PtySize> = json::record(
    "PtySize",
    json::required("cols", &records::PtySize::cols),
    json::required("rows", &records::PtySize::rows));
JSON_COMPILED_ONCE(records::PtySize);

template <>
inline constexpr auto json::description<records::AttachHeader> = json::record(
    "AttachHeader",
    json::required("stream", &records::AttachHeader::stream),
    json::required("offset", &records::AttachHeader::offset),
    json::defaulted("resumed", &records::AttachHeader::resumed),
    json::defaulted("size", &records::AttachHeader::size));
JSON_COMPILED_ONCE(records::AttachHeader);
