#pragma once

#include <functional>
#include <memory>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/spaces.hpp"
#include "views/common/app/app_keys.hpp"
#include "views/blocks/ui/framework_names.hpp"
#include "views/model/pr_card/pr_card.hpp"
#include "ui/kit/tooltip.hpp"
#include "ui/ui.hpp"
#include "views/model/pulls/pulls_order.hpp"

// The hover cards of pull-request badges (one request, or several behind one pill) and of the
// listing's last-action cell. The cards copy what they show when the pointer has rested on the
// badge: a request the card cache holds shows its title, branches, checks and review; one it does
// not hold shows the badge's own number and state.
namespace views::context {
class ContextPanel;
}

namespace state::pr_card {

// The card cache's cards (`state::pr_card::store_cards`) of every request of the groups, each
// replacing the card held for the same request, none removed: at once for a short list, on the
// background pool for a long one, after every storing asked for before it.
void cache_group_cards(std::shared_ptr<const std::vector<records::PullRequestGroup>> groups);

}  // namespace state::pr_card

namespace views::ui {

// What a tooltip builder shows while popup menus are open: nothing.
struct HiddenTooltip {
  static constexpr std::string_view kTypeName = "vasdel_desktop::views::ui::HiddenTooltip";
  ui::AnyElement render(ui::Window&, ui::Context<HiddenTooltip>&) { return ui::div(); }
};

// The card cache's cards of every request of the groups (`state::pr_card::cache_group_cards`).
void remember_pull_request_cards(std::shared_ptr<const std::vector<records::PullRequestGroup>> groups);

class PullRequestCard {
 public:
  static constexpr std::string_view kTypeName = "vasdel_desktop::views::ui::PullRequestCard";
  records::PullRequestBadge badge;
  std::string space_id;  // the text the badge was drawn with: the space the request belongs to
  std::optional<state::pr_card::PullRequestCardText> card;  // none while the cache has no data

  // The badge's one line when the cache held nothing: "#42 · OPEN", "!8 · Draft" (the state as the
  // host sent it).
  std::string badge_line() const;
  ui::AnyElement render(ui::Window& window, ui::Context<PullRequestCard>& cx);
  // One failing check of a request's card ("pr-card-check.<i>"): its name in the failure red, an
  // open button for its page; a click asks the window to open the request's checks there.
  static ui::AnyElement render_failing_check_row(ui::App& app, const records::FailingCheck& check, std::size_t index,
                                                 const std::string& space_id, std::uint32_t number);
};

struct PullRequestsCardEntry {
  records::PullRequestBadge badge;
  std::optional<state::pr_card::PullRequestCardText> card;
  // The row's two lines: the sign and number, then the title (or the badge's words) and the
  // details under it.
  std::string main_text() const;
  std::string subtitle() const;
};

class PullRequestsCard {
 public:
  static constexpr std::string_view kTypeName = "vasdel_desktop::views::ui::PullRequestsCard";
  std::string space_id;
  std::vector<PullRequestsCardEntry> entries;
  ui::AnyElement render(ui::Window& window, ui::Context<PullRequestsCard>& cx);
  // One entry per request, in order, with its card lines when the card cache holds data for its
  // address (against `now_ms`).
  static std::vector<PullRequestsCardEntry> build_rows(const std::vector<records::PullRequestBadge>& badges,
                                                       std::int64_t now_ms);
};

class LastActionHint {
 public:
  static constexpr std::string_view kTypeName = "vasdel_desktop::views::pages::listing::LastActionHint";
  std::string text;
  std::optional<std::string> detail;  // as the agent reported it: a tool, ":" and its detail
  ui::AnyElement render(ui::Window& window, ui::Context<LastActionHint>& cx);
};

// The cards from the card cache, against `now_ms`.
PullRequestCard make_pull_request_card(const records::PullRequestBadge& badge, std::string space_id, std::int64_t now_ms);
PullRequestsCard make_pull_requests_card(const std::vector<records::PullRequestBadge>& badges, std::string space_id,
                                         std::int64_t now_ms);

// The tooltip builders the badges and cells hold. The two request cards show `HiddenTooltip`
// while a popup menu is open; the last-action hint is built whatever the menus do. The request
// cards have rows to click: give them a hoverable tooltip.
ui::kit::TooltipBuilder build_pull_request_card(records::PullRequestBadge badge, std::string space_id);
ui::kit::TooltipBuilder build_pull_requests_card(std::vector<records::PullRequestBadge> badges, std::string space_id);
ui::kit::TooltipBuilder build_last_action_hint(std::string text, std::optional<std::string> detail);

// Each request linked to a row, with its place in the row's list, ranked by how much it wants a
// look (the card cache's data for it, else the badge's own state); same order and length.
std::vector<state::pr_card::BadgeCandidate> rank_linked_pull_requests(
    std::vector<std::pair<std::uint64_t, records::PullRequestBadge>> entries);

// The requests linked to a row in the order its badge shows them: of entries with the same
// address only the last counts; the one that most wants a look first (failing checks or changes
// asked for, then waiting, ready, merged, closed, ranked from the card cache or else the badge's
// own state), the later one among equals.
std::vector<state::pr_card::BadgeCandidate> order_pull_request_badges(
    const std::vector<records::PullRequestBadge>& rows);

// The request a row's badge shows: the first of the ordered requests, its category (lower shown
// first) and how many other distinct requests the row has. None for no rows.
struct BadgeChoice {
  records::PullRequestBadge badge;
  state::pr_card::PullRequestCategory rank = state::pr_card::PullRequestCategory::Waiting;  // lower is shown first
  std::size_t others = 0;
  bool operator==(const BadgeChoice&) const = default;
};
std::optional<BadgeChoice> choose_pull_request_badge(const std::vector<records::PullRequestBadge>& rows);

// The chip of a badge that shows one request: the request icon in the colour of its state and its
// number.
ui::Div render_single_pull_request_chip(ui::App& app, const records::PullRequestBadge& badge);

// Asks the row's owner to open the pull request page of a space and a number.
using OpenPullRequest = std::function<void(const std::string& space_id, std::uint32_t number, ui::Window&, ui::App&)>;

// The pull-request badge of a row ("prs-<id prefix>-<address of the first>"): the first of the
// ordered requests as its number in the colour of its state, or, beside others, "+n" after it in
// the colour that says whether it wants a look; its hover card shows that request, or all of them
// in order. A click stays on the badge and asks `open` for the first one's page in `space_id`.
// Nothing for no rows.
std::optional<ui::AnyElement> render_pull_request_badge(ui::App& app, const std::vector<records::PullRequestBadge>& rows,
                                                        const std::string& card_text, const std::string& id_prefix,
                                                        const std::string& space_id, OpenPullRequest open);
// The same badge where the row's owner opens nothing from it: a click goes on to the row.
std::optional<ui::AnyElement> render_pull_request_badge(ui::App& app, const std::vector<records::PullRequestBadge>& rows,
                                                        const std::string& space_id, const std::string& id_prefix);
// The context panel's copy of the same badge ("prs-details-<address of the first>"): a click stays
// on the badge and asks `panel`, held weakly, to open the first one's page in `space_id`; nothing
// once the panel is gone. Built where the panel is known (views/context).
std::optional<ui::AnyElement> render_pull_request_badge_twin(ui::App& app, const std::vector<records::PullRequestBadge>& rows,
                                                             const std::string& card_text,
                                                             ui::WeakView<views::context::ContextPanel> panel,
                                                             const std::string& space_id);

// The first line of a request row: the sign and number (`prefix`), two spaces, the main text;
// one line at weight 500, cut with "…".
ui::AnyElement render_request_title_line(std::string_view prefix, std::string_view main_text);

// The hover cards' clicks: a check row asks the window to open the request's checks (at the
// check's run when its link names one), a request row to open the request.
void on_open_checks_click(std::optional<app::CheckTarget> check, const std::string& space_id, std::uint32_t number,
                          ui::Window& window);
void on_open_pull_request_click(const std::string& space_id, std::uint32_t number, ui::Window& window);

// One row of the requests card ("pr-card-row.<position>"): the request icon in its state's colour,
// the title line and the details line; a click asks the window to open that request of the
// card's space.
ui::AnyElement render_pull_requests_card_row(ui::App& app, const PullRequestsCardEntry& entry, std::size_t position,
                                             const std::string& space_id);

}  // namespace views::ui
