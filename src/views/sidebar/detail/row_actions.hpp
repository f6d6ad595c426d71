#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/client.hpp"
#include "api/client_chat.hpp"
#include "core/error.hpp"
#include "json/value.hpp"
#include "records/conversations.hpp"
#include "records/running.hpp"
#include "records/tabs.hpp"
#include "records/workspaces.hpp"

// What the sidebar's row actions send and decide, apart from the sidebar: starting a tab with its
// first prompt, adding a space from a typed folder, the heavy-command stop question, a tab dropped
// on a tab row, and the hover-preview timing. The `Sidebar` operations that start them and show
// their outcome are in row_actions.cpp.
namespace views::sidebar {

// ---- A tab with a first prompt ----

struct TabStartPrompt {
  std::string text;
  std::vector<std::string> images;  // file paths
};

// "Look at the attached image." / "...images." for a blank text with images.
std::string generated_prompt_text(std::size_t images);
// True when the launch options say {"mode": "chat"}.
bool launches_chat(const std::optional<json::Value>& launch);


// ---- A space from a typed folder ----

// The folder's last path component (either separator, trailing separators and "." ignored);
// the whole text when that is no name (empty, a root, a bare drive, "..").
std::string space_display_name(std::string_view folder);

// ---- Heavy commands ----

enum class HeavyStopKind : std::uint8_t { Stop, Remove };
struct HeavyStopQuestion {
  std::string title;
  std::string detail;
  std::string confirm_label;
  HeavyStopKind kind;
};
// A running command is stopped; any other is taken out of the queue.
HeavyStopQuestion heavy_stop_question(const records::HeavyCommand& command);
std::string_view heavy_stop_failure_title(HeavyStopKind kind);
// After a stop the host took: every command with that pid leaves the local queue.
void drop_stopped_command(std::optional<records::HeavyQueue>& queue, std::uint32_t pid);

struct HeavyCommandOwner {
  std::string agent;
  std::optional<std::string> space;
  bool operator==(const HeavyCommandOwner&) const = default;
};
// The agent (its tab's label, else its title) and the name of its space when listed.
std::optional<HeavyCommandOwner> describe_heavy_command_owner(
    const records::HeavyCommand& command, const std::vector<records::ConversationSummary>& conversations,
    const std::function<std::optional<std::string>(std::string_view space_id)>& space_name);

// ---- A tab dropped on a tab row ----

// The dragged tab's new index among the row's tabs: before the target (upper half, side 0) or
// after it (lower half, side 1); the end when the target is not among them.
std::uint64_t tab_drop_index(const std::vector<std::string>& tab_ids, const std::string& dragged,
                             const std::string& target, std::uint8_t side);

// ---- Row hover preview ----

// One preview for all rows, keyed by the row's hover key: it opens 500 ms after the pointer
// rests on a row (at once within 300 ms of the last close), survives a 100 ms trip off the row,
// and moves to another row at once while shown.
class HoverCardState {
 public:
  static constexpr std::chrono::milliseconds kOpenDelay{500};
  static constexpr std::chrono::milliseconds kCloseDelay{100};
  static constexpr std::chrono::milliseconds kQuickReopen{300};

  enum class Phase : std::uint8_t { Idle, Pending, Open, Closing };
  // What the caller does after a step: start the delay (closing or not) and how to redraw.
  struct Step {
    std::optional<bool> start_delay;  // the delay's "closing" flag
    bool redraw = false;
    bool clear_content = false;
  };

  Step enter(const std::string& key, std::uint64_t now_ms);
  Step leave(const std::string& key);
  // The end of the hide delay: a card still leaving that row goes, the time kept for a quick return.
  void finish_hide(const std::string& key, std::uint64_t now_ms);
  // The end of the show delay: a card still pending for that row shows.
  void finish_show(const std::string& key);
  // Gone at once, as a close: a preview still waiting for its delay goes without a redraw.
  Step dismiss(std::uint64_t now_ms);

  Phase phase() const { return phase_; }
  // What the caller does now that the shown row was `before`: empty the card when it went away,
  // redraw when what is shown changed.
  Step change_since(const std::optional<std::string>& before) const;
  // The row whose preview is shown (open or closing).
  std::optional<std::string> shown() const;

 private:
  Phase phase_ = Phase::Idle;
  std::string row_id_;
  bool recently_closed_ = false;  // a card has closed (set at the first close, never cleared)
  std::uint64_t closed_at_ms_ = 0;  // when the last card closed
};

}  // namespace views::sidebar
