#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/conversations.hpp"
#include "records/running.hpp"
#include "records/workspaces.hpp"
#include "views/model/lists/listing_cells.hpp"
#include "views/model/running_rows/running_rows.hpp"
#include "views/pages/listing/pull_rows.hpp"

// The processes listing's rows: what runs in the listed spaces (processes, containers, builds) as
// one row each, the texts of their cells, their right-click menu and details, and the stop,
// restart or start that their buttons ask for.
namespace views::pages::listing {

using ProcessRow = state::running_rows::RunningRow;

using ProcessAction = state::running_rows::ProcessAction;

// "Server", "Build", "Container", "Process" and their icons.
std::string_view process_kind_name(const ProcessRow& row);
std::string_view process_kind_icon_name(const ProcessRow& row);

// "12%" from 0.5 % up (rounded half away from zero); none below.
std::optional<std::string> format_cpu(std::optional<double> percent);
// "1.5 GB", "120 MB", "900 KB"; none for nothing or 0 bytes.
std::optional<std::string> format_memory(std::optional<std::uint64_t> bytes);


// "http://host:port"
std::string port_address(std::string_view host, std::uint16_t port);
// The machine a host's processes listen on, as a port address names it: the host part of the
// first of its addresses ("http://10.0.0.7:4780" gives "10.0.0.7", an IPv6 address keeps its
// brackets); "localhost" when it has none (this computer, or a host reached only by relay).
std::string process_host_name(const std::vector<std::string>& urls);

// A container's restart (running) or start (not running); none for other rows.
std::optional<ProcessAction> container_action(const ProcessRow& row);

// The details as label and value, in their fixed order, and as one text (the name first).
std::vector<std::pair<std::string, std::string>> process_details(const ProcessRow& row, std::string_view host,
                                                                 const std::optional<std::string>& agent_label,
                                                                 std::int64_t now_ms);
std::string process_details_text(const ProcessRow& row,
                                 const std::vector<std::pair<std::string, std::string>>& details);

// One entry of a row's right-click menu after its port entries; a separator has no label.
struct ProcessMenuEntry {
  enum class Does : std::uint8_t { Copy, OpenAgent, ShowDetails, OpenSpace, Act, Separator };
  Does does = Does::Separator;
  std::string label;
  std::string icon;
  std::string text;  // the text to copy or show
  std::optional<ProcessAction> action;
};
std::vector<ProcessMenuEntry> process_menu_entries(const ProcessRow& row, std::string_view host,
                                                   const std::optional<std::string>& agent_label,
                                                   const std::string& details_text);

using state::running_rows::process_stop_confirmation;

// What a processes table column sorts by, for one row.
CellValue process_sort_values(const ProcessRow& row, std::size_t column, const std::optional<std::string>& agent_label,
                             std::int64_t now_ms);

// The spaces the processes menu offers: each space that has a row, once, labelled as its first
// row names it, in label order (`sort_pairs_by_label_nocase`).
std::vector<ListingChoice> process_space_choices(const std::vector<ProcessRow>& rows);

}  // namespace views::pages::listing
