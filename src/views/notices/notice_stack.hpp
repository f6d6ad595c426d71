#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <span>
#include <vector>

#include "api/client.hpp"
#include "core/clock.hpp"
#include "ui/ui.hpp"
#include "views/notices/detail/animation.hpp"
#include "views/notices/detail/notice_card.hpp"
#include "views/model/attention/attention.hpp"
#include "views/notices/detail/rules.hpp"
#include "views/common/sounds/agent_alerts.hpp"
#include "views/sidebar/sidebar.hpp"

namespace views::tasks {
template <typename V>
class ViewTask;
}

// The pile of agent cards in the window's bottom-right corner. After every refresh of the
// sidebar's lists it runs the notification pass: the comparison with the last pass, the routing,
// the cards and the system notifications (with their tags kept so they can be withdrawn); the
// root view plays the alert sound of the same change. The pile shows the newest card in front
// with the others peeking above it, and opens into a column while the pointer is over it;
// finished cards leave after 8 s of attention.
namespace views::notices {

struct NoticeEntry {
  std::string agent_id;
  std::uint64_t seq = 0;
  bool needs_you = false;
  AnimationTrack offset_y, scale, height, opacity, content_opacity, throw_x, throw_y;
  std::optional<core::Instant> timer_started;
  std::chrono::nanoseconds remaining = std::chrono::seconds(8);
  std::optional<core::Instant> exit_started;
  std::chrono::nanoseconds exit_slide{0}, exit_fade{0};
  float exit_offset_y = 0, exit_distance = 100, exit_scale = 1;
  ui::View<NoticeCard> card;
  ui::Subscription card_observer;
  std::size_t position = 0;
  float expanded_offset = 0;
  bool laid_out = false;
  bool content_hidden = false;
};

// One card's place in the stack for a layout pass. The vertical offset is upward (so negative);
// opacity and content shown are 1 or 0.
struct NoticeCardPlacement {
  float y = 0, x = 0, scale = 1, height = 0, opacity = 1, content_opacity = 1, stack_offset = 0;
  bool shown = true;
  bool operator==(const NoticeCardPlacement&) const = default;
};
// The places of the cards in stack order (front first) from their heights, whether the stack is
// held open, how many cards may show and the front card's height (the height every card behind
// it takes while the stack is collapsed).
std::vector<NoticeCardPlacement> stack_card_layout(std::span<const float> card_heights, bool expanded,
                                                   std::size_t visible_count, float first_card_height);
// The stack's own height: the gaps between the cards that show, and their heights when expanded
// or the front card's alone when collapsed.
float stack_height(std::span<const float> card_heights, bool expanded, std::size_t visible_count);

class NoticeStack {
 public:
  static constexpr std::string_view kTypeName = "NoticeStack";

  NoticeStack(ui::View<sidebar::Sidebar> sidebar, api::client::Client client, ui::Window& window, ui::Context<NoticeStack>& cx);

  ui::AnyElement render(ui::Window& window, ui::Context<NoticeStack>& cx);

  void apply_notice_update(const std::vector<std::string>& drop, const std::vector<AgentNotice>& notices,
                           ui::Window& window, ui::Context<NoticeStack>& cx);
  void push_card(AgentNotice notice, ui::Window& window, ui::Context<NoticeStack>& cx);
  void dismiss(const std::string& agent_id, ui::Context<NoticeStack>& cx);
  bool is_held(const ui::Window& window, const ui::App& app) const;
  bool tick(ui::Window& window, ui::Context<NoticeStack>& cx);
  // The stack's animation loop, started by the push that finds it stopped: `tick` every 100 ms
  // until a tick says nothing moves any more.
  static ui::Task<> tick_loop(tasks::ViewTask<NoticeStack> task);
  void set_dragging(bool dragging, ui::Context<NoticeStack>& cx);

  // The notification pass over the sidebar's lists as they are now.
  void raise_agent_notifications(ui::Window& window, ui::Context<NoticeStack>& cx);

  // The notices of a pass's list that the list before it did not hold (agent, pass and kind all
  // compared), in their order: the cards the pile has to put up.
  static std::vector<AgentNotice> select_added_notices(std::span<const AgentNotice> next,
                                                       std::span<const AgentNotice> previous);
  // The places in `notices` (newest first) the pile lays out: cards not leaving whose agent is in
  // `heights` (measured at least once), in the list's order.
  static std::vector<std::size_t> measured_indices(const std::vector<NoticeEntry>& notices,
                                                   const std::map<std::string, float>& heights);
  // The heights the pile stacks for those places: each card's measured height and its 1 px border
  // above and below. Every place given has a measured height.
  static std::vector<float> stacked_heights(const std::vector<NoticeEntry>& notices, std::span<const std::size_t> indices,
                                            const std::map<std::string, float>& heights);

  // How a card's agent is opened: the root view's way to a space; until one is set, through the
  // sidebar's rows.
  void set_space_opener(SpaceOpener opener) { space_opener_ = std::move(opener); }
  // The agents the window shows, as its owner knows them from the sidebar's lists (none until it
  // is told). Cards and system notifications leave these out while the window is active.
  using OnScreenAgents = std::function<std::set<std::string>(const sidebar::Sidebar&)>;
  void set_on_screen_agents(OnScreenAgents agents) { on_screen_agents_ = std::move(agents); }
  std::set<std::string> on_screen_agents(const sidebar::Sidebar& sidebar) const {
    return on_screen_agents_ ? on_screen_agents_(sidebar) : std::set<std::string>{};
  }
  const SpaceOpener& space_opener() const { return space_opener_; }

  const std::vector<NoticeEntry>& entries() const { return entries_; }
  // The notices the window shows as cards, as the pass keeps them.
  const std::vector<AgentNotice>& shown_notices() const { return shown_; }
  std::size_t live_count() const;

 private:
  // Once a dismissal has started the card's exit: the pass no longer counts the notice (agent id
  // and sequence number) among those shown, whose cards it drops when their news goes stale.
  void remember_dismissal(const std::string& agent_id, std::uint64_t seq);
  void show_system_notifications(const std::vector<OutgoingNotification>& outgoing, ui::App& app);
  // The pass's new cards first, then the cards shown before that are still pending; the stack
  // drops and adds cards only when that list differs from the one shown.
  void sync_notices(const std::vector<state::attention::IncomingEntry>& incoming, const sidebar::Sidebar& sidebar,
                    ui::Window& window, ui::Context<NoticeStack>& cx);

  std::vector<NoticeEntry> entries_;
  SpaceOpener space_opener_;
  OnScreenAgents on_screen_agents_;
  ui::View<sidebar::Sidebar> sidebar_;
  api::client::Client client_;
  ui::WindowHandle window_;
  std::set<std::string> hovered_cards_;
  std::shared_ptr<std::map<std::string, float>> heights_ = std::make_shared<std::map<std::string, float>>();
  ui::Subscription sidebar_observer_;
  // The preferences decide how many cards show: a change there lays the pile out again.
  ui::Subscription prefs_observer_;
  bool hovered_ = false;
  bool dragging_ = false;
  bool held_ = false;
  bool ticker_running_ = false;
  ui::Task<> ticker_;
  ui::Task<> inbox_refresh_;

  // The pass.
  std::optional<WatchMemory> memory_;
  bool pulls_known_ = false, batches_known_ = false;
  // The requests watched (those an agent works on) and the list they were taken from.
  std::vector<PullWatch> pull_watches_;
  std::weak_ptr<const std::vector<records::PullRequestGroup>> watched_groups_;
  std::vector<AgentNotice> shown_;
  std::uint64_t pass_ = 0;
  // What the last pass read. The sidebar notifies on every hover and selection; a change that left
  // all of this as it was raises and withdraws nothing, and with a hundred thousand agents a pass
  // takes tens of milliseconds.
  struct PassInputs {
    std::weak_ptr<const std::vector<records::ConversationSummary>> conversations;
    std::uint64_t shell_agents = 0;
    std::weak_ptr<const std::vector<records::PullRequestGroup>> pulls;
    bool pulls_held = false;
    std::optional<std::vector<PipelineWatch>> batches;
  };
  std::optional<PassInputs> last_pass_;
};

}  // namespace views::notices
