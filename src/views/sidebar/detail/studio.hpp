#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/client.hpp"
#include "core/error.hpp"
#include "records/conversations.hpp"
#include "records/dashboards.hpp"
#include "records/hosts.hpp"
#include "state/page_prefs.hpp"
#include "theme/colors.hpp"
#include "ui/kit/text_input.hpp"
#include "ui/ui.hpp"
#include "views/page_location.hpp"
#include "views/tasks/task_frame.hpp"

// The sidebar in studio mode: five navigation rows (Home, Conversations, Requests, Documents,
// Progress), then the conversation area: "New conversation", the conversation search, the saved
// dashboards, the pinned conversations and the others by the day of their last activity. Pins are
// this client's own preference, kept per host in "dashboard-pins.json" and "pins.json".
namespace views::sidebar {

class Sidebar;

namespace studio {

// Whether the host's default agent tool chats, which decides what "New conversation" starts;
// undecided (the last value) until the agent options answer.
enum class ChatAvailable : std::uint8_t { Yes, No, Undecided };

// What the studio keeps in the sidebar: the two pin maps, host id to ids (read once, written
// whole on every toggle), the search field and the chat availability.
struct PinStore {
  state::page_prefs::ConversationPins pins;
  state::page_prefs::ConversationPins dashboard_pins;
  std::optional<ui::View<ui::kit::InputState>> conversation_search;
  ui::Subscription conversation_search_subscription;
  bool studio_search_open = false;
  bool agent_options_loading = false;
  ChatAvailable chat_available = ChatAvailable::Undecided;
  // Where the two maps are written back (the files they were read from).
  std::filesystem::path pins_path;
  std::filesystem::path dashboard_pins_path;

  // Both maps read from their files ("pins.json" and "dashboard-pins.json" of the app data folder,
  // or the two given); a missing or malformed file reads as no pins.
  static PinStore load();
  static PinStore load(std::filesystem::path dashboard_pins, std::filesystem::path conversation_pins);
};

// The navigation rows, in their order.
enum class NavRow : std::uint8_t { Home, Conversations, Requests, Documents, Progress };
inline constexpr std::array<std::string_view, 5> kNavRowIds = {"home", "conversations", "issues", "documents",
                                                                "shipping"};

// The row the page shown lights: documents pages light Documents, the issues and an issue
// Requests, the pipeline Progress, the home page Home, every other page (and none) Conversations.
NavRow active_nav_row(const std::optional<PageLocation>& shown);

// The text that keys both pin maps: the host's id, else its first address, else the empty text.
std::string host_key_of(const records::Host& host);

// The newest of the chats the studio lists (`ConversationSummary::select_listed_chats`; on equal
// times the later one in the list); none without one.
std::optional<records::ConversationSummary> latest_conversation(const std::vector<records::ConversationSummary>& chats);


// The confirmation before deleting a dashboard.
inline constexpr std::string_view kDeleteDashboardDetail = "The saved page goes with it. The conversation it came from stays.";
inline constexpr std::string_view kDeleteDashboardFailure = "Could not delete the dashboard";
std::string delete_dashboard_title(std::string_view title);

// One navigation row: a 28 × zoom list row "studio-" + id with the row's icon in its text colour;
// the label is its tooltip.
ui::Div render_nav_row(const theme::ThemeColors& colors, float zoom, std::string_view id, std::string_view icon,
                       std::string label, bool active);

// The dashboard deleted on the host; any successful answer is success, its body unread.
core::Result<void> send_delete_dashboard(const api::client::Client& api, const std::string& dashboard_id);

}  // namespace studio
}  // namespace views::sidebar
