#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/optimization.hpp"
#include "records/setup.hpp"
#include "records/updates.hpp"
#include "state/settings_nav.hpp"
#include "views/page_location.hpp"

// The app settings page's rules that need no view: which catalogue page heads each section, how
// the agent limit is read, what a picked colour is stored as, and the words for the host's tools
// and its self-update.
namespace views::pages::app_settings {

// ---- sections ----

// The catalogue page of a section's heading: the page whose id is the section's, the themes
// gallery under the appearance page with a title and description of its own. A section without
// its page ends the program (the catalogue is compiled in).
state::settings_nav::Page page_for_section(AppSettingsSection section);

// ---- agent limit ----

struct AgentLimitInput {
  bool valid = false;
  std::uint32_t value = 0;
  bool operator==(const AgentLimitInput&) const = default;
};
// The highest limit accepted: the machine's `maxLimit`, 64 while it is not known.
std::uint32_t agent_limit_maximum(const std::optional<records::MachineCapacity>& capacity);
// "A whole number from 1 to {}."
std::string agent_limit_message(std::uint32_t maximum);

// ---- colours ----

// A colour from the widget kit's picker ("#RRGGBB" or "#RRGGBBAA") as the theme file keeps it
// ("#" and six lower-case digits); the alpha is dropped; none when it does not read.
std::optional<std::string> stored_color_text(std::string_view kit_text);

// ---- the host's tools ----

enum class StatusKind : std::uint8_t { Ok = 0, Warning = 1, Missing = 2 };
struct ToolStatus {
  std::string label;
  std::string text;
  StatusKind kind = StatusKind::Ok;
  std::optional<std::string> hint;
  bool operator==(const ToolStatus&) const = default;
};
ToolStatus describe_ai_memory_status(const records::AgentMemoryStatus& status);
ToolStatus describe_rtk_status(const records::RtkStatus& status);

// The caveman level a text names: "caveman" and "ultracave" exactly, anything else off.
std::optional<std::string> caveman_level(const std::optional<std::optional<std::string>>& stored);

// ---- the host's self-update ----

struct UpdateConditions {
  bool can_check = false;
  bool newer_release = false;
  bool up_to_date = false;
  bool failed_install = false;
  bool installing = false;
};
UpdateConditions update_conditions(const records::UpdateStatus* status);

// An RFC 3339 date-time as the local month and day ("Mar 4"); none when it does not read.
std::optional<std::string> release_date(const std::optional<std::string>& published_at);

}  // namespace views::pages::app_settings
