#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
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

// The pile of agent cards in the window's bottom-right corner. The root view's notification pass
// (`VasdelApp::update_notifications`) tells it which cards to drop and put up after every change
// of the sidebar's lists. The pile shows the newest card in front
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

  NoticeStack(ui::WeakView<sidebar::Sidebar> sidebar, api::client::Client client, ui::Window& window, ui::Context<NoticeStack>& cx);

  ui::AnyElement render(ui::Window& window, ui::Context<NoticeStack>& cx);

  void apply_notice_update(const std::vector<std::string>& drop, const std::vector<AgentNotice>& notices,
                           ui::Window& window, ui::Context<NoticeStack>& cx);
  void push_card(AgentNotice notice, ui::Window& window, ui::Context<NoticeStack>& cx);
  void dismiss(const std::string& agent_id, ui::Context<NoticeStack>& cx);
  // A click on a card: a card whose agent the sidebar still lists leaves, and the agent's space
  // opens at its tab; one whose agent is gone stays where it is.
  void open_notice_agent(NoticeCard& card, ui::Context<NoticeStack>& cx);
  bool is_held(const ui::Window& window, const ui::App& app) const;
  bool tick(ui::Window& window, ui::Context<NoticeStack>& cx);
  // The stack's animation loop, started by the push that finds it stopped: `tick` every 100 ms
  // until a tick says nothing moves any more.
  static ui::Task<> tick_loop(tasks::ViewTask<NoticeStack> task);
  void set_dragging(bool dragging, ui::Context<NoticeStack>& cx);

  // The places 0 to n-1 of the notices not leaving whose id `ids` holds, in the list's order; none
  // when `ids` is empty. `ids` is anything that answers `contains` for an id.
  template <class Ids>
  static std::vector<std::size_t> positions_without_mark_in_set(const std::vector<NoticeEntry>& notices, const Ids& ids) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < notices.size(); ++i)
      if (!notices[i].exit_started && ids.contains(notices[i].agent_id)) out.push_back(i);
    return out;
  }
  // The places in `notices` (newest first) the pile lays out: cards not leaving whose agent is in
  // `heights` (measured at least once), in the list's order.
  static std::vector<std::size_t> measured_indices(const std::vector<NoticeEntry>& notices,
                                                   const std::unordered_map<std::string, float>& heights);
  // The heights the pile stacks for those places: each card's measured height and its 1 px border
  // above and below. Every place given has a measured height.
  static std::vector<float> stacked_heights(const std::vector<NoticeEntry>& notices, std::span<const std::size_t> indices,
                                            const std::unordered_map<std::string, float>& heights);

  // How a card's agent is opened: the root view's way to a space; until one is set, through the
  // sidebar's rows.
  void set_space_opener(SpaceOpener opener) { space_opener_ = std::move(opener); }
  // Where a dismissed card is told, so that the notification pass no longer counts it among
  // those shown: the root view's list of them.
  using DismissalKeeper = std::function<void(const std::string& agent_id, std::uint64_t seq, ui::App& app)>;
  void set_dismissal_keeper(DismissalKeeper keeper) { dismissal_keeper_ = std::move(keeper); }

  const std::vector<NoticeEntry>& entries() const { return entries_; }
  std::size_t live_count() const;

 private:
  // Once a dismissal has started the card's exit: the pass no longer counts the notice (agent id
  // and sequence number) among those shown, whose cards it drops when their news goes stale.
  void remember_dismissal(const std::string& agent_id, std::uint64_t seq, ui::App& app);

  std::vector<NoticeEntry> entries_;
  SpaceOpener space_opener_;
  DismissalKeeper dismissal_keeper_;
  // The root view owns the sidebar; each card gets a handle of its own while the sidebar lasts.
  ui::WeakView<sidebar::Sidebar> sidebar_;
  api::client::Client client_;
  ui::WindowHandle window_;
  std::set<std::string> hovered_cards_;
  std::shared_ptr<std::unordered_map<std::string, float>> heights_ =
      std::make_shared<std::unordered_map<std::string, float>>();
  // The preferences decide how many cards show: a change there lays the pile out again.
  ui::Subscription prefs_observer_;
  bool hovered_ = false;
  bool dragging_ = false;
  bool held_ = false;
  bool ticker_running_ = false;
  ui::Task<> ticker_;
};

}  // namespace views::notices
