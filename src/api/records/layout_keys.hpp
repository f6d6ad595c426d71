#pragma once

// The client layout ("layout.json") and the details-panel preferences ("details.json").

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace api::records {

struct ClientLayout {
  std::optional<float> sidebar_width;
  bool sidebar_collapsed = false;
  bool context_open = false;
  std::optional<float> context_width;
  std::optional<bool> details_open;
  std::optional<std::uint32_t> zoom_percent;
  bool run_by_kind = false;
  bool run_show_vasdel = false;
  std::optional<float> details_width;
  std::optional<std::string> agent_panel_tab;
  std::optional<std::string> library_scope;
  // The older form of "library_scope": read, never written.
  bool library_workspace = false;
  bool pulls_by_space = false;
  bool operator==(const ClientLayout&) const = default;
};

struct DetailsPrefs {
  bool summary_open = true;
  bool steps_open = true;
  bool in_progress_open = true;
  bool todo_open = true;
  bool done_open = false;
  bool files_open = true;
  bool quote_open = false;
  // Library groups the user closed, in the order they were closed.
  std::vector<std::string> library_closed;
  bool operator==(const DetailsPrefs&) const = default;
};
}  // namespace api::records
