#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "records/conversations.hpp"
#include "records/running.hpp"
#include "records/workspaces.hpp"
#include "views/model/spaces/space_place.hpp"
#include "ui/ui.hpp"
#include "views/model/lists/listing_cells.hpp"
#include "views/model/agents/agent_order.hpp"
#include "views/pages/listing/listing_rows.hpp"

// The agents of a few spaces as one table: the conversations and the agents running in terminal
// panes, each under the agent that started it, in four status sections (Needs you, Working, Idle,
// Ended) that fold away. The lists come from the sidebar through the page's owner; a row click asks
// the owner to open the agent's tab. The space overview shows it as its list.
namespace views::pages::listing {

// One column of the table; no `width` shares the rest of the row.
struct ListColumn {
  std::optional<float> width;
  std::optional<float> min_width;
  std::string title;
  std::optional<std::string> header_icon;
  bool align_end = false;
  bool sortable = false;
  bool operator==(const ListColumn&) const = default;
};

// The agents table's columns; "Workspace" only when the table spans several workspaces.
std::vector<ListColumn> agent_columns(bool show_workspace);

// The lane words and labels of the four sections, by status rank.
inline constexpr std::uint8_t kLaneCount = 4;
std::string_view lane_word(std::uint8_t lane);
std::string_view lane_label(std::uint8_t lane);
// "needs-you" 0, "working" 1, "idle" 2, "ended" 3; none for any other word.
std::optional<std::uint8_t> read_agent_state_filter(std::string_view word);

// A conversation's status rank: not running (archived, ended or lost) 3, else by its activity.
std::uint8_t conversation_rank(const records::ConversationSummary& c);
std::uint8_t shell_agent_rank(const records::ShellAgent& a);
// The label a conversation row shows: its title, "New conversation" when it has none.
std::string conversation_label(const records::ConversationSummary& c);

// One row of the agents table: a conversation or a terminal agent of the listed spaces.
struct AgentRow {
  std::string id;  // the conversation's id, or the terminal agent's pane id
  bool shell = false;
  std::size_t source = 0;  // index into the page's conversations or shell agents
  std::size_t depth = 0;
  std::optional<std::string> parent_label;
  std::uint8_t status = 0;
  bool operator==(const AgentRow&) const = default;
};

struct ListingData {
  // The listed spaces with their nested ones (the agents of a worktree show under its repository).
  std::vector<records::SpaceSummary> spaces;
  std::vector<records::ConversationSummary> conversations;
  std::vector<records::ShellAgent> shell_agents;
  bool operator==(const ListingData&) const = default;
};

// The space of each row key, in key order: the key's record gives a space id (through
// `space_of_key`), found with its holding space among `spaces`; none for an unknown key or space.
std::vector<std::optional<state::SpaceWithParent>> find_row_spaces(
    const std::vector<std::string>& keys, const std::unordered_map<std::string, std::string>& space_of_key,
    const std::vector<records::SpaceSummary>& spaces);

class ListingPage {
 public:
  static constexpr std::string_view kTypeName = "ListingPage";

  // `prefs_path` keeps whether the Idle and Ended sections are open ("overview.json" for the
  // space overview); empty keeps nothing on disk.
  ListingPage(std::filesystem::path prefs_path, ui::Context<ListingPage>& cx);

  ui::AnyElement render(ui::Window& window, ui::Context<ListingPage>& cx);

  void set_sidebar_data(ListingData data, ui::Context<ListingPage>& cx);
  void set_show_history(bool show, ui::Context<ListingPage>& cx);
  bool is_agent_section_collapsed(std::uint8_t lane) const;
  void set_section_open(std::uint8_t lane, bool open, ui::Context<ListingPage>& cx);
  // A header click: a new column sorts ascending, the sorted one turns descending, then unsorted.
  void sort_by(std::size_t column, ui::Context<ListingPage>& cx);

  const ListingData& data() const { return data_; }
  const std::vector<AgentRow>& agent_rows() const { return agent_rows_; }
  // The space of each agent row, in row order.
  std::vector<std::optional<state::SpaceWithParent>> find_row_spaces() const;
  bool show_history() const { return show_history_; }
  order::listing::ListSort sort() const { return sort_; }

  // The conversations of the listed spaces (archived ones too while the history shows), newest
  // activity first.
  std::vector<const records::ConversationSummary*> collect_conversation_rows() const;

 private:
  void rebuild_rows();
  std::vector<views::pages::listing::CellValue> sort_values(const AgentRow& row, std::int64_t now_ms) const;
  ui::AnyElement render_row(const AgentRow& row, const std::optional<state::SpaceWithParent>& place,
                            const std::vector<ListColumn>& columns, std::int64_t now_ms, ui::Context<ListingPage>& cx);
  ui::AnyElement render_header(const std::vector<ListColumn>& columns, ui::Context<ListingPage>& cx);
  const records::SpaceSummary* find_space(const std::string& id) const;

  std::filesystem::path prefs_path_;
  ListingData data_;
  std::unordered_set<std::string> space_ids_;
  bool show_history_ = false;
  // Needs you, Working, Idle, Ended: whether each section is folded.
  bool collapsed_[kLaneCount] = {false, false, false, true};
  order::listing::ListSort sort_;
  std::vector<order::agent_order::AgentOrderSlot> previous_order_;
  std::vector<AgentRow> agent_rows_;
};

}  // namespace views::pages::listing
