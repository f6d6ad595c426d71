#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "api/client.hpp"
#include "api/client_agents.hpp"
#include "api/client_issues.hpp"
#include "api/client_preferences.hpp"
#include "core/clock.hpp"
#include "records/agents.hpp"
#include "records/issues.hpp"
#include "ui/ui.hpp"
#include "views/host_call.hpp"
#include "views/page_event.hpp"
#include "views/model/row_motion/row_motion.hpp"
#include "views/tasks/task_frame.hpp"

// The agents board's own background work: the host's agent settings read once when the board is
// built, the clock that ends its card animations after a rebuild, and moving an issue card to
// another column or place.
namespace views::tasks::board {

// What the board shows of the host's agent settings; none where the host did not answer.
struct BoardSettings {
  std::optional<std::uint32_t> running_limit;
  std::optional<records::AgentOptionsCatalog> agent_options;
};

template <typename V>
concept HasBoardSettings = requires(V& v) {
  { v.board_settings() } -> std::same_as<BoardSettings&>;
};

// The two answers of the board's first load, each on its own: the host's limit (none when it has
// none) and the catalog; a failure leaves its part empty and shows nothing. Draws the board again.
template <HasBoardSettings V>
void apply_limit_and_options(V& view, core::Result<records::Preferences> preferences,
                             core::Result<records::AgentOptionsCatalog> options, ui::Context<V>& cx) {
  BoardSettings& settings = view.board_settings();
  settings.running_limit = preferences ? preferences->agent_limit : std::nullopt;
  settings.agent_options = options ? std::optional(std::move(*options)) : std::nullopt;
  cx.notify();
}

// Reads the preferences, then the agent options (asked whatever the first answer was).
template <HasBoardSettings V>
void load_options_job(ui::Context<V>& cx, api::client::Client api) {
  struct Answers {
    core::Result<records::Preferences> preferences;
    core::Result<records::AgentOptionsCatalog> options;
  };
  run_host_call(
      std::move(api),
      [](const api::client::Client& api) {
        auto preferences = api::client::fetch_preferences(api);
        auto options = api::client::get_agent_options(api);
        return Answers{std::move(preferences), std::move(options)};
      },
      [](V& view, Answers answers, ui::Context<V>& vcx) {
        // A board that names the step takes the answers through its own.
        if constexpr (requires { view.apply_limit_and_options(std::move(answers.preferences), std::move(answers.options), vcx); })
          view.apply_limit_and_options(std::move(answers.preferences), std::move(answers.options), vcx);
        else apply_limit_and_options(view, std::move(answers.preferences), std::move(answers.options), vcx);
      },
      cx);
}

// ---- the row-motion clock ----

template <typename V>
concept HasRowMotion = requires(V& v) {
  { v.row_motion() } -> std::same_as<state::row_motion::RowMotion&>;
};

// How long after a motion's end the clock looks: the expiry runs just after it.
inline constexpr std::chrono::milliseconds kMotionMargin{16};

// When the earliest running motion ends; none when nothing moves.
template <HasRowMotion V>
std::optional<core::Instant> motion_delay(V& view) {
  return state::row_motion::next_expiry(view.row_motion());
}
// Ends the motions over by `now`, and draws the board again when one was.
template <HasRowMotion V>
void prune_motions(V& view, core::Instant now, ui::Context<V>& cx) {
  if (state::row_motion::prune_expired(view.row_motion(), now)) cx.notify();
}

// Ends the card motions as their times come, rendering the board when one went; ends by itself
// when none is left. The board keeps it (a newer rebuild's clock replaces it) and starts one only
// when its rebuild left a motion pending.
template <HasRowMotion V>
ui::Task<> run_motion_timer(ui::Context<V>& cx) {
  return spawn_view_task(cx, [](ViewTask<V> task) -> ui::Task<> {
    InFlight ticket;
    for (;;) {
      std::optional<core::Instant> deadline;
      // A board that names the two steps runs its own.
      auto read = task.update([&](V& v, ui::Context<V>&) {
        if constexpr (requires { v.motion_delay(); }) deadline = v.motion_delay();
        else deadline = motion_delay(v);
      });
      if (!read || !deadline) co_return;
      const auto now = core::now();
      // The time left, in whole milliseconds rounded up; none once the end has passed.
      const auto left = *deadline > now ? std::chrono::ceil<std::chrono::milliseconds>(*deadline - now)
                                        : std::chrono::milliseconds(0);
      auto sleep = task.app().background_timer(left + kMotionMargin);
      co_await sleep;
      auto expired = task.update([&](V& v, ui::Context<V>& vcx) {
        if constexpr (requires { v.prune_motions(core::now(), vcx); }) v.prune_motions(core::now(), vcx);
        else prune_motions(v, core::now(), vcx);
      });
      if (!expired) co_return;
    }
  });
}

// ---- moving an issue ----

struct IssueMove {
  std::string issue_id;
  std::optional<std::string> before_id;
  std::optional<records::IssueStatus> set_status;      // set first, on its own
  std::optional<records::IssueStatus> move_status;     // given with the move
  std::optional<records::IssuePriority> set_priority = std::nullopt;  // set before anything, on its own
};

}  // namespace views::tasks::board
