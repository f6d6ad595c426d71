/*
 * Draws the pull request badge and the cards shown on hovering it, along with the hint card for a
 * last action. Loaded request groups are first put in a shared card cache, at once or on a
 * background worker. A badge removes repeated requests, ranks and sorts the rest, and shows the
 * first with a count of the others. Its tooltip builder reads the cache when it runs, so a card
 * has full details if they are stored by then and otherwise falls back to what the badge itself
 * holds. Clicks inside the cards dispatch app actions or open a link.
 */
#include "views/blocks/ui/framework_names.hpp"
#include "views/common/pr_cards.hpp"

#include <memory>

#include "core/text.hpp"
#include "core/unicode_case.hpp"
#include "ui/background_jobs.hpp"
#include "views/model/forge/forge.hpp"
#include "views/model/pulls/pulls_order.hpp"
#include "views/model/strings/text_lists.hpp"
#include "views/blocks/ui/logos.hpp"
#include "views/model/relative_time/relative_time.hpp"
#include "views/common/app/app_keys.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/tips.hpp"
#include "views/last_action_block.hpp"
#include "views/model/wording/wording.hpp"
#include "views/blocks/ui/children.hpp"

namespace state::pr_card {

namespace {
// Up to this many requests the cards are stored at once, as the sidebar orders its rows at once.
constexpr std::size_t kCardsStoredAtOnce = 2'000;
}  // namespace

}  // namespace state::pr_card

namespace views::ui {

void remember_pull_request_cards(std::shared_ptr<const std::vector<records::PullRequestGroup>> groups) {
  state::pr_card::cache_group_cards(std::move(groups));
}

}  // namespace views::ui

namespace state::pr_card {

// The shared pointer keeps the groups alive until a background job has stored them. A null list
// does nothing and leaves the cache as it was.
void cache_group_cards(std::shared_ptr<const std::vector<records::PullRequestGroup>> groups) {
  if (!groups) return;
  std::size_t n = 0;
  // Requests are counted, not groups: three groups of 700 make 2,100, which is over the limit and
  // goes to the pool.
  for (const auto& g : *groups) n += g.pull_requests.size();
  auto* pool = ui::running_background_executor();
  // With no executor running, a list of any size is stored before this returns.
  if (n <= kCardsStoredAtOnce || !pool) return state::pr_card::store_cards(*groups);
  // Each storing waits for the one asked for before it (or does it first, when no worker has
  // taken it), so a newer list's cards are never overwritten by an older one's; the groups are let
  // go of on the pool once stored.
  static ui::WaitableJob last;
  // The job captures a copy of the previous handle before the new one replaces it. The static
  // handle is read and written without a lock, so calls must not overlap.
  last = ui::submit_waitable(*pool, [before = last, groups = std::move(groups)]() mutable {
    // The first job has no predecessor, so its handle is empty and there is nothing to wait for.
    if (before) before.wait();
    // Dropping the handle keeps finished jobs from holding on to one another in an ever longer
    // chain.
    before = {};
    state::pr_card::store_cards(*groups);
    groups.reset();
  });
}

}  // namespace state::pr_card

namespace views::ui {


namespace {

using ui::hsla;
using ui::Look;
using records::PullRequestStatus;

constexpr std::string_view kDot = " \u00B7 ";

// The words for one request: a GitLab address is a merge request, anything else a pull request
// (studio words in studio mode, keeping the forge's sign).
wording::RequestWording wording_for(std::string_view url) {
  // The wording chooser takes a list of groups, so a list with one otherwise empty group is made
  // just to carry the forge.
  std::vector<records::PullRequestGroup> one(1);
  one.front().forge = state::is_gitlab_url(url) ? records::Forge::Gitlab : records::Forge::Github;
  return sidebar::choose_request_wording(&one);
}

std::string numbered(std::string_view url, std::uint32_t number) {
  return std::string(wording_for(url).number_sign) + std::to_string(number);
}

// The switch has no default, so a compiler can warn when a new status is added. The return after
// it covers a value outside the named ones.
ui::Hsla status_color(const Look& look, PullRequestStatus status) {
  const auto& c = look.c();
  switch (status) {
    case PullRequestStatus::Open: return hsla(c.done());
    case PullRequestStatus::Draft: return hsla(c.fg_faint());
    case PullRequestStatus::Merged: return hsla(c.pull_merged());
    case PullRequestStatus::Closed: return hsla(c.pull_closed());
  }
  return hsla(c.fg_subtle());
}

// The colour for a request with no cached card. The draft flag is tested first because it is held
// apart from the state: a draft whose state is "OPEN" must come out faint, not in the open colour.
// The states are matched in exact upper case, and any other text gets the subtle colour.
ui::Hsla badge_color(const Look& look, const records::PullRequestBadge& badge) {
  const auto& c = look.c();
  if (badge.is_draft) return hsla(c.fg_faint());
  if (badge.state == "OPEN") return hsla(c.done());
  if (badge.state == "MERGED") return hsla(c.pull_merged());
  if (badge.state == "CLOSED") return hsla(c.pull_closed());
  return hsla(c.fg_subtle());
}

// The card's frame: at most 360 wide on a menu card. The tooltip is laid out inside its small
// trigger, so a clear box as wide as the card gives it its room.
ui::Div frame(const Look& look, std::string id) {
  return ui::div()
      .id(std::move(id))
      .flex_col()
      .rounded(look.px(8))
      .border_1()
      .border_color(hsla(look.c().menu_line()))
      .bg(hsla(look.c().menu()))
      .shadow_lg()
      .text_size(look.px(12))
      .line_height(look.px(18))
      .text_color(hsla(look.c().fg()));
}

// The outer box has a fixed width and does not shrink, while the card inside may be narrower. Its
// width should match the card's own limit, or the card is squeezed or given needless room.
ui::AnyElement in_room(const Look& look, float width, ui::Div card) {
  return ui::div().w(look.px(width)).flex_none().flex_row().items_start().child(std::move(card));
}

// The height equals the frame's line height of 18, so the 14 icon is centred on the first line of
// text even in rows aligned to their top.
ui::AnyElement icon_box(const Look& look, ui::Hsla color) {
  return ui::div()
      .flex_none()
      .h(look.px(18))
      .flex_row()
      .items_center()
      .child(ui::make_icon("pull-request", look.zoomed(14), color));
}


}  // namespace

// ---- Data ----

PullRequestCard make_pull_request_card(const records::PullRequestBadge& badge, std::string space_id, std::int64_t now_ms) {
  // The cache is read once, as the card is made. On a miss the details stay empty and the card
  // draws its badge line alone; details stored later do not reach a card already made.
  PullRequestCard card{badge, std::move(space_id), std::nullopt};
  if (auto data = state::pr_card::lookup_cached_card(badge.url)) card.card = state::pr_card::describe_pull_request(*data, now_ms);
  return card;
}

// Gives one entry for each badge, in the same order. A cache miss still yields an entry, just
// without details, so no request drops out of the list.
std::vector<PullRequestsCardEntry> PullRequestsCard::build_rows(const std::vector<records::PullRequestBadge>& badges,
                                                                std::int64_t now_ms) {
  std::vector<PullRequestsCardEntry> entries;
  entries.reserve(badges.size());
  for (const auto& badge : badges) {
    PullRequestsCardEntry entry{badge, std::nullopt};
    if (auto data = state::pr_card::lookup_cached_card(badge.url))
      entry.card = state::pr_card::describe_pull_request(*data, now_ms);
    entries.push_back(std::move(entry));
  }
  return entries;
}

PullRequestsCard make_pull_requests_card(const std::vector<records::PullRequestBadge>& badges, std::string space_id,
                                         std::int64_t now_ms) {
  return PullRequestsCard{std::move(space_id), PullRequestsCard::build_rows(badges, now_ms)};
}

// The draft flag wins over the state: a draft ends in "Draft" whatever its state, while a state of
// "MERGED" ends in "merged".
std::string PullRequestCard::badge_line() const {
  return wording_for(badge.url).numbered_title(badge.number) + std::string(kDot) +
         (badge.is_draft ? std::string("Draft") : core::to_lower_unicode(badge.state));
}

std::string PullRequestsCardEntry::main_text() const {
  if (card) return card->title;
  return wording_for(badge.url).numbered_title(badge.number);
}

// Without cached details the state is shown as received, for example "OPEN", unlike the lowered
// form in the single card's badge line. With details, absent lines are left out before joining, so
// no separator is doubled.
std::string PullRequestsCardEntry::subtitle() const {
  if (!card) return badge.is_draft ? "Draft" : badge.state;
  return core::join(::strings::collect_present_flattened(std::array<std::optional<std::string>, 3>{
                        card->summary_line, card->checks_line, card->review_line}),
                    kDot);
}

// ---- Drawing ----

void on_open_checks_click(std::optional<app::CheckTarget> check, const std::string& space_id, std::uint32_t number,
                          ui::Window& window) {
  (void)window.dispatch_action(app::OpenChecks{space_id, number, std::move(check)});
}

// The click opens nothing itself: it dispatches an action carrying the space and the number, and
// the dispatch result is ignored.
void on_open_pull_request_click(const std::string& space_id, std::uint32_t number, ui::Window& window) {
  (void)window.dispatch_action(app::OpenPullRequest{space_id, number});
}

// A row has two click targets: the row itself leads to the checks inside the app, and the small
// button at its end opens the check's own address.
ui::AnyElement PullRequestCard::render_failing_check_row(ui::App& app, const records::FailingCheck& check, std::size_t index,
                                        const std::string& space_id, std::uint32_t number) {
  const Look look(app);
  const auto& c = look.c();
  const std::string id = "pr-card-check." + std::to_string(index);
  // Stays empty when the check has no address or the address is not recognised as an actions run.
  // The row remains clickable, and its action then goes out without a particular check.
  std::optional<app::CheckTarget> target;
  if (check.url)
    if (auto run = state::forge::parse_actions_run_url(*check.url)) target = app::CheckTarget{run->run, run->job};
  auto row = ui::div()
                 .id(id)
                 .group(id)
                 .flex_row()
                 .items_center()
                 .flex_none()
                 .gap(ui::rems(0.25f))
                 .h(look.px(22))
                 .pl(look.px(12))
                 .pr(look.px(2))
                 .rounded(look.px(4))
                 .cursor_pointer()
                 .hover(ui::HoverStyle().bg(hsla(c.hover())))
                 .child(ui::div()
                            .flex_grow()
                            .flex_shrink()
                            .flex_basis(ui::px(0))
                            .min_w(ui::px(0))
                            .overflow_hidden()
                            .text_color(ui::rgb(0xf85149))
                            .child(ui::text(check.name).truncate()))
                 .on_click([space_id, number, target](const ui::ClickEvent&, ui::Window& w, ui::App&) {
                   on_open_checks_click(target, space_id, number, w);
                 });
  // The button is transparent until the row is hovered, not absent, so it keeps its width and the
  // check's name does not shift. It finds the row through the group name, which must be the same
  // id the row was given above.
  if (check.url) {
    row = std::move(row).child(
        ui::div()
            .id(id + ".open")
            .size(look.px(18))
            .flex_none()
            .flex_row()
            .items_center()
            .justify_center()
            .rounded(look.px(4))
            .opacity(0.0f)
            .group_hover(id, ui::HoverStyle().opacity(1))
            .hover(ui::HoverStyle().bg(hsla(c.control_active())))
            .on_click([url = *check.url](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
              // Without this the click would also reach the row and dispatch the checks action.
              w.stop_propagation();
              // The opener service may be absent, in which case the click does nothing. The result
              // of opening is ignored.
              if (auto opener = a.services().opener) (void)opener->open_url(url);
            })
            .child(ui::make_icon("open", look.zoomed(12), hsla(c.fg_subtle()))));
  }
  return ui::AnyElement(std::move(row));
}

// Prefix and title are one text with two spaces between them, so they are cut together: "#12" and
// "Fix login" give "#12  Fix login".
ui::AnyElement render_request_title_line(std::string_view prefix, std::string_view main_text) {
  return ui::AnyElement(ui::div()
                            .min_w(ui::px(0))
                            .overflow_hidden()
                            .whitespace_nowrap()
                            .font_medium()
                            .child(ui::text(std::string(prefix) + "  " + std::string(main_text)).truncate()));
}

ui::AnyElement render_pull_requests_card_row(ui::App& app, const PullRequestsCardEntry& entry, std::size_t position,
                                             const std::string& space_id) {
  const Look look(app);
  const auto& c = look.c();
  // Colour and number come from the cached details when there are any, else from the badge. The
  // address always comes from the badge, since the details are optional.
  const auto color = entry.card ? status_color(look, entry.card->status) : badge_color(look, entry.badge);
  const std::uint32_t number = entry.card ? entry.card->number : entry.badge.number;
  auto text = ui::div()
                  .flex_grow()
                  .flex_shrink()
                  .flex_basis(ui::px(0))
                  .min_w(ui::px(0))
                  .flex_col()
                  .child(render_request_title_line(numbered(entry.badge.url, number), entry.main_text()))
                  .child(ui::div().min_w(ui::px(0)).overflow_hidden().text_color(hsla(c.fg_muted())).child(
                      ui::text(entry.subtitle()).truncate()));
  // The id uses the position, not the number, because requests from different repositories can
  // share a number.
  return ui::AnyElement(ui::div()
                            .id("pr-card-row." + std::to_string(position))
                            .flex_row()
                            .items_start()
                            .flex_none()
                            .py(look.px(3))
                            .px(look.px(4))
                            .rounded(look.px(4))
                            .gap(look.px(8))
                            .cursor_pointer()
                            .hover(ui::HoverStyle().bg(hsla(c.hover())))
                            .on_click([space = space_id, number](const ui::ClickEvent&, ui::Window& w, ui::App&) {
                              // Uses the number chosen above, so the click opens the request whose
                              // number the row shows.
                              on_open_pull_request_click(space, number, w);
                            })
                            .child(icon_box(look, color))
                            .child(std::move(text)));
}

ui::AnyElement PullRequestCard::render(ui::Window&, ui::Context<PullRequestCard>& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  auto box = frame(look, "pr-card").max_w(look.px(360)).gap(look.px(6)).px(ui::rems(0.5f)).py(look.px(5));
  // All that follows reads the cached details, so a miss has to return here with the badge's own
  // line.
  if (!card) return in_room(look, 360, std::move(box).child(ui::text(badge_line())));
  const auto muted = hsla(c.fg_muted());
  box = std::move(box)
            .child(ui::div()
                       .flex_row()
                       .items_start()
                       .gap(look.px(8))
                       .font_medium()
                       .child(icon_box(look, status_color(look, card->status)))
                       .child(render_request_title_line(numbered(badge.url, card->number), card->title)))
            .child(ui::div().flex_none().text_color(muted).child(
                ui::text(card->status_label + std::string(kDot) + card->summary_line)));
  if (card->checks_line) box = std::move(box).child(ui::div().text_color(muted).child(ui::text("Checks  " + *card->checks_line)));
  // The rows are added straight to the box's child list, so they land after the checks line and
  // before the count of further failures. The callback borrows local values and is used during
  // this call.
  views::ui::extend_children_from_items(box.child_elements(), card->failing_checks,
                                        [&](const records::FailingCheck& check, std::size_t i) {
                                          return render_failing_check_row(cx.app(), check, i, space_id, card->number);
                                        });
  // Counts the failing checks that have no row above: 3 gives "+3 more", and 0 adds no line.
  if (card->more_failing_checks > 0)
    box = std::move(box).child(ui::div().pl(look.px(12)).text_color(hsla(c.fg_faint())).child(
        ui::text("+" + std::to_string(card->more_failing_checks) + " more")));
  if (card->review_line) box = std::move(box).child(ui::div().text_color(muted).child(ui::text("Review  " + *card->review_line)));
  box = std::move(box).child(ui::div().text_color(hsla(c.fg_faint())).child(ui::text("Click to open the review")));
  return in_room(look, 360, std::move(box));
}

ui::AnyElement PullRequestsCard::render(ui::Window&, ui::Context<PullRequestsCard>& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  // The width is fixed here, where the single card has only a maximum: the rows' text starts from
  // a zero basis and needs a set width to grow into.
  auto box = frame(look, "prs-card").w(look.px(360)).gap(look.px(2)).p(look.px(4));
  views::ui::extend_children_from_items(box.child_elements(), entries, [&](const PullRequestsCardEntry& entry, std::size_t i) {
    return render_pull_requests_card_row(cx.app(), entry, i, space_id);
  });
  box = std::move(box).child(
      ui::div().px(look.px(4)).text_color(hsla(c.fg_faint())).child(ui::text("Click a row to open its review")));
  return in_room(look, 360, std::move(box));
}

// The hide flag is read on each draw, so a hint already made turns into an empty box when a menu
// opens and can return when the menu closes.
ui::AnyElement LastActionHint::render(ui::Window&, ui::Context<LastActionHint>& cx) {
  // Made while a menu was open or not, it stays out of the menu's way for as long as one is.
  if (ui::get_tooltip_hide_flag(cx.app()) != 0) return ui::div();
  const Look look(cx.app());
  auto box = frame(look, "last-action-hint").max_w(look.px(520)).py(look.px(5)).px(ui::rems(0.5f));
  // The detail replaces the plain text rather than adding to it; the text is drawn only when there
  // is no detail.
  if (detail) box = std::move(box).child(last_action::render_last_action(cx.app(), *detail, std::nullopt, true));
  else box = std::move(box).child(ui::text(text));
  return in_room(look, 520, std::move(box));
}

// ---- Builders ----

ui::kit::TooltipBuilder build_pull_request_card(records::PullRequestBadge badge, std::string space_id) {
  // The card is made when the builder runs, not when the badge is drawn, so it uses the cache and
  // the clock of that moment. The captured badge and space are copied, not moved out, so the
  // builder can run more than once.
  return [badge = std::move(badge), space_id = std::move(space_id)](ui::Window&, ui::App& app) {
    // A builder has to return some view, so while the flag is set it returns the hidden one and
    // skips the cache lookup.
    if (ui::get_tooltip_hide_flag(app) != 0)
      return ui::AnyView(app.new_view<HiddenTooltip>([](auto&) { return HiddenTooltip{}; }));
    auto card = make_pull_request_card(badge, space_id, state::relative_time::now_millis());
    // The inner callback borrows the local card and moves it out, so it must run once, before this
    // builder returns.
    return ui::AnyView(app.new_view<PullRequestCard>([&](auto&) { return std::move(card); }));
  };
}

// Works as the single card's builder does, but for a list: the badges are kept in the order given,
// which the caller must already have settled.
ui::kit::TooltipBuilder build_pull_requests_card(std::vector<records::PullRequestBadge> badges, std::string space_id) {
  return [badges = std::move(badges), space_id = std::move(space_id)](ui::Window&, ui::App& app) {
    if (ui::get_tooltip_hide_flag(app) != 0)
      return ui::AnyView(app.new_view<HiddenTooltip>([](auto&) { return HiddenTooltip{}; }));
    auto card = make_pull_requests_card(badges, space_id, state::relative_time::now_millis());
    return ui::AnyView(app.new_view<PullRequestsCard>([&](auto&) { return std::move(card); }));
  };
}

ui::kit::TooltipBuilder build_last_action_hint(std::string text, std::optional<std::string> detail) {
  return [text = std::move(text), detail = std::move(detail)](ui::Window&, ui::App& app) {
    // There is no check of the hide flag here because the hint's own drawing makes it.
    return ui::AnyView(app.new_view<LastActionHint>([&](auto&) { return LastActionHint{text, detail}; }));
  };
}

std::vector<state::pr_card::BadgeCandidate> rank_linked_pull_requests(
    std::vector<std::pair<std::uint64_t, records::PullRequestBadge>> entries) {
  return state::pr_card::classify_pull_request(std::move(entries));
}

// Turns listed rows into ranked candidates in three steps that depend on each other: repeats are
// dropped first so that none is counted twice, the rest are classified, and the sort then works on
// the resulting candidates.
std::vector<state::pr_card::BadgeCandidate> order_pull_request_badges(
    const std::vector<records::PullRequestBadge>& rows) {
  std::vector<std::pair<std::uint64_t, records::PullRequestBadge>> entries;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // A request listed again later counts once, as it was last listed.
    bool later = false;
    // Looks ahead for the same address and stops at the first match. For rows A, B, A the first A
    // is dropped, leaving B with position 1 and the second A with position 2. The comparisons grow
    // with the square of the row count.
    for (std::size_t j = i + 1; j < rows.size() && !later; ++j) later = rows[j].url == rows[i].url;
    if (!later) entries.emplace_back(i, rows[i]);
  }
  auto classified = rank_linked_pull_requests(std::move(entries));
  views::sidebar::sort_badge_candidates(classified);
  return classified;
}

std::optional<BadgeChoice> choose_pull_request_badge(const std::vector<records::PullRequestBadge>& rows) {
  auto ordered = order_pull_request_badges(rows);
  // Needed before the next line: an empty list has no front, and its size minus one would wrap to
  // a huge count.
  if (ordered.empty()) return std::nullopt;
  // The count is taken after repeats are dropped: four rows with one address listed twice leave
  // three requests, so two others.
  return BadgeChoice{std::move(ordered.front().badge), ordered.front().rank, ordered.size() - 1};
}

ui::Div render_single_pull_request_chip(ui::App& app, const records::PullRequestBadge& badge) {
  return ui::render_pull_request_number_chip(app, ui::PullRequestChipData(badge, ""));
}

// Gives nothing when there are no rows, so the caller can leave the badge out. Despite its name,
// card_text is passed to the cards as their space id, which their row clicks carry; space_id goes
// to the open callback.
std::optional<ui::AnyElement> render_pull_request_badge(ui::App& app, const std::vector<records::PullRequestBadge>& rows,
                                                        const std::string& card_text, const std::string& id_prefix,
                                                        const std::string& space_id, OpenPullRequest open) {
  const auto choice = choose_pull_request_badge(rows);
  if (!choice) return std::nullopt;
  const ui::Look look(app);
  const auto& c = look.c();
  const auto& first = *choice;
  // Box and tooltip share this id. It contains the address of the request shown, so it changes
  // when another request takes first place.
  const std::string id = "prs-" + id_prefix + "-" + first.badge.url;
  ui::Div chip;
  ui::kit::TooltipBuilder card;
  // A lone request gets the plain chip and the detailed card; several get a chip with a count and
  // the list card.
  if (first.others == 0) {
    chip = render_single_pull_request_chip(app, first.badge);
    card = build_pull_request_card(first.badge, card_text);
  } else {
    // Shown beside others, its colour says whether it wants a look before its state.
    ui::Hsla colour = ui::pull_request_chip_color(app, ui::PullRequestChipData(first.badge, ""));
    // Need for attention comes first, so an open request that wants a look takes the closed
    // colour. Next comes the cached status, and with neither the chip keeps the colour worked out
    // from its badge.
    if (first.rank == state::pr_card::PullRequestCategory::NeedsAttention) colour = ui::hsla(c.pull_closed());
    else if (auto cached = state::pr_card::lookup_cached_card(first.badge.url)) {
      switch (cached->status) {
        case records::PullRequestStatus::Open: colour = ui::hsla(c.done()); break;
        case records::PullRequestStatus::Draft: colour = ui::hsla(c.fg_faint()); break;
        case records::PullRequestStatus::Merged: colour = ui::hsla(c.pull_merged()); break;
        case records::PullRequestStatus::Closed: colour = ui::hsla(c.pull_closed()); break;
      }
    }
    // Request 12 with two others reads 12 followed by a fainter +2.
    chip = ui::make_pull_request_chip(app, colour)
               .child(ui::text(std::to_string(first.badge.number)))
               .child(ui::div().text_color(ui::hsla(c.fg_faint())).child(ui::text("+" + std::to_string(first.others))));
    // The card lists every request, in the badge's order.
    auto ordered = order_pull_request_badges(rows);
    // The choice kept only the first request and a count, so the order is worked out again from
    // the same rows, which puts the badge's request at the top of the card.
    std::vector<records::PullRequestBadge> badges;
    badges.reserve(ordered.size());
    // Moves out of the candidates, which hold their own copies; the caller's rows stay untouched.
    for (auto& r : ordered) badges.push_back(std::move(r.badge));
    card = build_pull_requests_card(std::move(badges), card_text);
  }
  auto box = ui::div().id(id).flex_none().child(std::move(chip));
  // With no open callback the box gets neither pointer nor handler, so a click is left to the row
  // under the badge.
  if (open)
    box = std::move(box).cursor_pointer().on_click(
        [open = std::move(open), space_id, number = first.badge.number](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
          // The row under the badge opens something else.
          w.stop_propagation();
          open(space_id, number, w, a);
        });
  // The cards hold rows that can be clicked, so the tooltip is made hoverable to let the pointer
  // reach them.
  return ui::AnyElement(ui::kit::with_tooltip(id, ui::AnyElement(std::move(box)), std::move(card)).hoverable());
}

// The short form for a badge that has no click of its own, using one space id for both roles. The
// string parameters stand in a different order from the longer form's, and the compiler cannot
// catch a mix-up between them.
std::optional<ui::AnyElement> render_pull_request_badge(ui::App& app, const std::vector<records::PullRequestBadge>& rows,
                                                        const std::string& space_id, const std::string& id_prefix) {
  return render_pull_request_badge(app, rows, space_id, id_prefix, space_id, {});
}

}  // namespace views::ui
