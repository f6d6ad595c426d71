/*
 * Derives what the processes listing shows for a row, as texts, menu entries and sort values, from
 * the row's own accessors. Missing facts travel as empty optionals: the formatters return none,
 * and the details turn that into a dash. The details are built as label and value pairs, then
 * joined to one text, and the menu builder takes such a text ready made. No process is stopped or
 * started here; menu entries carry the action as data.
 */
#include "views/pages/listing/process_rows.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <unordered_map>
#include <unordered_set>

#include "core/overloaded.hpp"
#include "core/text.hpp"
#include "views/model/lists/record_lists.hpp"
#include "views/model/strings/text_lists.hpp"
#include "views/model/word_lists/word_lists.hpp"
#include "views/model/relative_time/relative_time.hpp"
#include "views/pages/listing/listing_filters_tasks.hpp"
#include "views/pages/listing/listing_page.hpp"

namespace views::pages::listing {

namespace {

using state::running_rows::RunningGroupKind;
using state::running_rows::StopBuild;
using state::running_rows::StopContainer;
using state::running_rows::StopProcess;

constexpr std::string_view kDash = "\u2014";

bool is_container(const ProcessRow& row) { return std::holds_alternative<const records::RunningContainer*>(row.item); }

std::string lower(std::string_view s) {
  std::string out(s);
  for (auto& ch : out)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return out;
}

}  // namespace

// The switch has no default, so a compiler that checks enum switches can point out a kind added
// later; the return after it covers a value outside the enumerators.
std::string_view process_kind_name(const ProcessRow& row) {
  switch (row.group) {
    case RunningGroupKind::Servers: return "Server";
    case RunningGroupKind::Builds: return "Build";
    case RunningGroupKind::Containers: return "Container";
    case RunningGroupKind::Other: return "Process";
  }
  return "Process";
}

std::string_view process_kind_icon_name(const ProcessRow& row) {
  switch (row.group) {
    case RunningGroupKind::Servers: return "terminal";
    case RunningGroupKind::Builds: return "build";
    case RunningGroupKind::Containers: return "container";
    case RunningGroupKind::Other: return "host";
  }
  return "host";
}

std::optional<std::string> format_cpu(std::optional<double> percent) {
  // NaN has to go before the comparison below: NaN < 1 is false, so it would reach the text.
  if (!percent || !std::isfinite(*percent)) return std::nullopt;
  const double rounded = std::round(*percent);
  // Tested after rounding: 0.4 becomes 0 and gives none, 0.5 becomes 1 and gives "1%".
  if (rounded < 1) return std::nullopt;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.0f%%", rounded);
  return std::string(buf);
}

std::optional<std::string> format_memory(std::optional<std::uint64_t> bytes) {
  if (!bytes || *bytes == 0) return std::nullopt;
  constexpr std::uint64_t kMiB = 1ull << 20, kGiB = 1ull << 30;
  char buf[48];
  // The largest unit that fits wins: 1610612736 bytes is 1.5 times 2^30 and gives "1.5 GB",
  // 125829120 gives "120 MB". Below 1 MiB the whole division drops the remainder, so 2047 bytes
  // give "1 KB".
  if (*bytes >= kGiB)
    std::snprintf(buf, sizeof buf, "%.1f GB", static_cast<double>(*bytes) / static_cast<double>(kGiB));
  else if (*bytes >= kMiB)
    std::snprintf(buf, sizeof buf, "%.0f MB", std::round(static_cast<double>(*bytes) / static_cast<double>(kMiB)));
  else
    std::snprintf(buf, sizeof buf, "%llu KB", static_cast<unsigned long long>(*bytes / 1024));
  return std::string(buf);
}

std::unordered_map<std::string, std::string> ListingPage::label_conversation_items(
    std::span<const ProcessRow> rows, std::span<const records::ConversationSummary> conversations) {
  std::unordered_map<std::string, std::string> out;
  std::unordered_map<std::string_view, const records::ConversationSummary*> by_id;
  // try_emplace keeps the first summary when an id occurs twice. The map points into
  // `conversations` and lives no longer than this call.
  for (const auto& c : conversations) by_id.try_emplace(c.id, &c);
  for (const auto& row : rows) {
    const auto agent = row.agent();
    // A row without an agent, or whose agent has no summary here, gets no entry, so a lookup by
    // row key can miss.
    if (!agent) continue;
    // Named as its tab names it.
    if (const auto it = by_id.find(*agent); it != by_id.end()) out.insert_or_assign(row.key, conversation_label(*it->second));
  }
  return out;
}

std::vector<std::string> ListingPage::format_port_addresses(const std::vector<std::uint16_t>& ports, std::string_view host) {
  return strings::text_colon_numbers(ports, host);
}

// The host goes in as given, so an IPv6 address needs its brackets already; process_host_name
// keeps them.
std::string port_address(std::string_view host, std::uint16_t port) {
  return "http://" + std::string(host) + ":" + std::to_string(port);
}

std::string process_host_name(const std::vector<std::string>& urls) {
  for (const std::string& url : urls) {
    std::string_view rest = url;
    if (const auto scheme = rest.find("://"); scheme != std::string_view::npos) rest.remove_prefix(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const auto at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
    std::string_view host;
    // An IPv6 host has colons of its own, so it is cut at the closing bracket, not at the first
    // colon; without that bracket the address is skipped and the next one tried.
    if (rest.starts_with('[')) {
      const auto close = rest.find(']');
      if (close == std::string_view::npos) continue;
      host = rest.substr(0, close + 1);
    } else {
      host = rest.substr(0, rest.find(':'));
    }
    if (!host.empty()) return std::string(host);
  }
  return "localhost";
}

std::optional<ProcessAction> container_action(const ProcessRow& row) {
  if (!is_container(row)) return std::nullopt;
  return ProcessAction{row.stop(), 0, row.title(), row.active ? "restart" : "start"};
}

std::vector<std::pair<std::string, std::string>> process_details(const ProcessRow& row, std::string_view host,
                                                                 const std::optional<std::string>& agent_label,
                                                                 std::int64_t now_ms) {
  // Each label is appended whatever the row holds, with a dash for an absent optional value, so
  // the details of all rows have the same length and order.
  std::vector<std::pair<std::string, std::string>> out;
  out.emplace_back("Kind", std::string(process_kind_name(row)));
  out.emplace_back("State", row.status());
  const auto ports = core::join(ListingPage::format_port_addresses(row.ports(), host), ", ");
  out.emplace_back("Ports", ports.empty() ? std::string(kDash) : ports);
  std::visit(core::Overloaded{
                 [&](const StopProcess& p) { out.emplace_back("PID", std::to_string(p.pid)); },
                 [&](const StopBuild& b) { out.emplace_back("PID", std::to_string(b.pid)); },
                 [&](const StopContainer& c) { out.emplace_back("ID", c.id); },
             },
             row.stop());
  out.emplace_back(is_container(row) ? "Image" : "Command", row.detail());
  out.emplace_back("Folder", std::string(row.cwd().value_or(kDash)));
  out.emplace_back("Space", row.space_name());
  out.emplace_back("Branch", row.branch().value_or(std::string(kDash)));
  out.emplace_back("Started by", agent_label.value_or(std::string(kDash)));
  out.emplace_back("CPU", format_cpu(row.cpu()).value_or(std::string(kDash)));
  out.emplace_back("Memory", format_memory(row.memory()).value_or(std::string(kDash)));
  const auto since = row.since();
  out.emplace_back(row.tone == 3 ? "Queued" : "Started",
                   since ? state::relative_time::format_ago(*since, now_ms) : std::string(kDash));
  return out;
}

std::string process_details_text(const ProcessRow& row,
                                 const std::vector<std::pair<std::string, std::string>>& details) {
  return core::join(format_detail_lines(row.title(), details), "\n");
}

std::vector<ProcessMenuEntry> process_menu_entries(const ProcessRow& row, std::string_view host,
                                                   const std::optional<std::string>& agent_label,
                                                   const std::string& details_text) {
  using Does = ProcessMenuEntry::Does;
  std::vector<ProcessMenuEntry> out;
  if (const auto ports = row.ports(); !ports.empty())
    out.push_back({Does::Copy, "Copy address", "copy", port_address(host, ports.front()), std::nullopt});
  // The entry's text carries the agent's id, while the label shows its name when one is known.
  if (const auto agent = row.agent())
    out.push_back({Does::OpenAgent, agent_label ? "Open agent \u00b7 " + *agent_label : std::string("Open agent"), "bot",
                   std::string(*agent), std::nullopt});
  out.push_back({Does::Copy, is_container(row) ? "Copy image" : "Copy command", "copy", row.detail(), std::nullopt});
  out.push_back({Does::Copy, "Copy details", "copy", details_text, std::nullopt});
  out.push_back({Does::ShowDetails, "Show details", "document", details_text, std::nullopt});
  out.push_back({Does::OpenSpace, "Open space", "space", row.space_id(), std::nullopt});
  // Entries that act on the process are gathered apart, so that the separator is added only when
  // at least one follows it.
  std::vector<ProcessMenuEntry> second;
  // Braced initialisers run left to right, so `act` is read for the label and icon before its
  // contents are moved into the last member.
  if (auto act = container_action(row))
    second.push_back({Does::Act, act->action == "restart" ? "Restart container" : "Start container",
                      act->action == "restart" ? "restart" : "play", "", std::move(act)});
  if (auto stop = row.stop_action())
    second.push_back({Does::Act, "Stop " + lower(process_kind_name(row)), "stop", "", std::move(stop)});
  if (!second.empty()) {
    out.push_back({});
    for (auto& e : second) out.push_back(std::move(e));
  }
  return out;
}

CellValue process_sort_values(const ProcessRow& row, std::size_t column, const std::optional<std::string>& agent_label,
                             std::int64_t now_ms) {
  // A row's texts are made from its record when asked: a sort by one column makes that column's
  // alone, for every row it orders.
  ProcessListRow r;
  // State and kind are plain numbers, so they are set whatever the column; a column not in the
  // switch leaves the other fields at their defaults.
  r.state = row.tone;
  r.kind = static_cast<std::uint8_t>(row.group);
  switch (column) {
    case 1: r.name = row.title(); break;
    case 3: r.space = row.space_name(); break;
    case 4: r.branch = row.branch(); break;
    case 6: r.state_text = row.status(); break;
    case 7: r.ports = row.ports(); break;
    case 8: r.cpu = row.cpu(); break;
    case 9: r.memory = row.memory(); break;
    case 10: r.started_at = row.since(); break;
    default: break;
  }
  return process_cell_value(r, column, agent_label, now_ms);
}

std::vector<ListingChoice> process_space_choices(const std::vector<ProcessRow>& rows) {
  std::vector<ListingChoice> out;
  // insert().second is true just the first time an id is met, which keeps later rows of the same
  // space out.
  std::unordered_set<std::string_view> seen;
  for (const auto& r : rows)
    if (!r.space_id().empty() && seen.insert(r.space_id()).second) out.push_back({r.space_id(), r.space_name()});
  sort_pairs_by_label_nocase(out);
  return out;
}

}  // namespace views::pages::listing
