/*
 * Filters seat accounts by tool and turns effort ids into display labels.
 */
#include "records/agents.hpp"

#include "core/text.hpp"
#include "core/unicode_case.hpp"

namespace records {

// The pointers lead into `seats`, so they last only as long as its elements stay in place.
std::vector<const SeatAccount*> SeatAccount::select_for_tool(std::span<const SeatAccount> seats, std::string_view tool) {
  std::vector<const SeatAccount*> out;
  for (const auto& s : seats)
    if (s.tool == tool) out.push_back(&s);
  return out;
}

std::string AgentProviderOption::format_effort_label(std::string_view id) {
  if (id == "xhigh") return "Extra high";
  if (id.empty()) return {};
  // Cuts after the first character, not the first byte, so a multi-byte letter stays whole; "high"
  // gives "High".
  std::size_t first_end = 0;
  (void)core::decode_utf8(id, first_end);
  return core::to_upper_full(id.substr(0, first_end)) + std::string(id.substr(first_end));
}

std::vector<std::string> AgentProviderOption::format_effort_labels(const std::vector<std::string>& ids) {
  std::vector<std::string> out;
  out.reserve(ids.size());
  for (const auto& id : ids) out.push_back(format_effort_label(id));
  return out;
}

}  // namespace records
