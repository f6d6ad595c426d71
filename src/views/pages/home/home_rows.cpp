// The home page's lists: the rows of agents, conversations, requests and documents, their
// sections and the links to the full listings.
#include "views/open_page.hpp"
#include "views/pages/home/home_page.hpp"

#include <algorithm>
#include <unordered_set>

#include "api/client_agents.hpp"
#include "api/client_attachments.hpp"
#include "core/clock.hpp"
#include "core/text.hpp"
#include "core/unicode_case.hpp"
#include "views/model/agent_pick/agent_pick.hpp"
#include "views/model/agent_status/agent_status.hpp"
#include "views/model/forge/forge.hpp"
#include "views/model/labels/conversation_labels.hpp"
#include "state/page_prefs.hpp"
#include "views/model/relative_time/relative_time.hpp"
#include "views/blocks/chrome.hpp"
#include "views/blocks/context_meter.hpp"
#include "views/blocks/request_mark.hpp"
#include "views/blocks/rows.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/ui/logos.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/status.hpp"
#include "views/blocks/tips.hpp"
#include "ui/kit/button.hpp"
#include "ui/kit/keys.hpp"
#include "ui/kit/tooltip.hpp"
#include "views/pages/home/composer_attachments.hpp"
#include "views/blocks/entity_icon.hpp"
#include "views/blocks/hover_card.hpp"
#include "views/last_action_block.hpp"
#include "views/common/agent_menus.hpp"
#include "views/common/picker_bar.hpp"
#include "views/blocks/ui/tooltips.hpp"
#include "views/menu/page_link.hpp"
#include "views/pages/home/home_order.hpp"
#include "views/model/wording/wording.hpp"
#include "views/tasks/task_frame.hpp"
#include "views/pages/home/home_spaces.hpp"

namespace views::pages::home {

using ui::hsla;
using ui::Look;
using Cx = ui::Context<HomePage>;

namespace {
// How much faster than the space part a place label's group part gives way: enough that the
// group part is gone before the space's name is cut at all.
constexpr float kGroupPartShrink = 10000;
}  // namespace

ui::AnyElement HomePage::space_label(const std::string& space_id, ui::App& app) const {
  const Look look(app);
  const HomeLists& lists = lists_;
  const auto& c = look.c();
  // A space listed under another (a worktree under its repository) is named by its top-level row.
  for (const auto& g : lists.space_groups) {
    for (std::size_t i = 0; i < g.rows.size(); ++i) {
      if (g.rows[i].id != space_id) continue;
      std::size_t root = i;
      while (root > 0 && g.rows[root].depth != 0) --root;
      const auto& r = g.rows[root];
      // Short of room the label gives way from its start: the group part goes whole (its icon and
      // chevron with it), and only then is the space's name cut after its icon, so that the space
      // a row lives in stays readable the longest. The label is then as wide as the space's part,
      // and what the group left goes back to the title beside it.
      auto label = ui::div().flex_row().items_center().min_w(ui::px(0)).overflow_hidden().shrink_wrap();
      if (lists.space_groups.size() >= 2)
        label = std::move(label).child(ui::div()
                                           .flex_row()
                                           .items_center()
                                           .gap(look.px(4))
                                           .min_w(ui::px(0))
                                           .flex_shrink(kGroupPartShrink)
                                           .overflow_hidden()
                                           .drops_whole()
                                           .child(render_group_icon(app, g, look.zoomed(14), look.zoomed(9)))
                                           .child(ui::div().flex_none().whitespace_nowrap().text_color(hsla(c.fg_muted())).child(g.name))
                                           .child(ui::div().flex_none().mr(look.px(4)).text_color(hsla(c.fg_faint())).child("\u203a")));
      // A name from the host, on one line and cut to what a row can show.
      return std::move(label).child(ui::div()
                                        .flex_row()
                                        .items_center()
                                        .gap(look.px(4))
                                        .min_w(ui::px(0))
                                        .child(render_space_icon(app, r.picture, r.kind, look.zoomed(12)))
                                        .child(ui::make_truncated_text(r.name)));
    }
  }
  const auto* space = find_space(lists.spaces, space_id);
  // Until the spaces have come (or while they cannot be loaded) no space is known to be gone:
  // the row names none rather than call it removed.
  if (!space && !lists_loaded_) return ui::div();
  std::string name = space ? space->name : "Removed space";
  if (space && space->kind == records::SpaceKind::Brain) name = "Documents";
  return ui::div().min_w(ui::px(0)).overflow_hidden().child(ui::make_truncated_text(std::move(name)));
}

ui::Div render_list_item(ui::App& app, std::string id, ui::AnyElement leading, std::string title, ui::AnyElement detail,
                         std::vector<ui::AnyElement> trailing) {
  const Look look(app);
  const auto& c = look.c();
  auto row = views::ui::build_hover_card(app, std::move(id))
                 .flex_row()
                 .items_center()
                 .h(look.px(40))
                 .gap(ui::rems(0.5f))
                 .child(std::move(leading))
                 // As wide as its words when the row is short of room, so that the title and a
                 // place after it give way in step rather than the place alone.
                 .child(ui::div()
                            .flex_col()
                            .flex_auto()
                            .min_w(ui::px(0))
                            .child(ui::div()
                                       .text_size(look.px(13))
                                       .text_color(hsla(c.fg()))
                                       .max_w(look.px(500))
                                       .child(ui::make_truncated_text(std::move(title))))
                            .child(ui::div()
                                       .text_size(look.px(12))
                                       .text_color(hsla(c.fg_subtle()))
                                       .min_w(ui::px(0))
                                       .overflow_hidden()
                                       .child(std::move(detail))));
  for (auto& t : trailing) row = std::move(row).child(std::move(t));
  return row;
}

namespace {
}  // namespace

namespace {
// The waiting mark of an idle agent queued or sent to the background; else its activity, with the
// done mark for an idle one whose steps are all done and that was not looked at since.
ui::AnyElement conversation_glyph(ui::App& app, const records::ConversationSummary& c, float size) {
  using records::AgentActivity;
  using records::WaitingKind;
  if (c.activity != AgentActivity::Idle) return ui::make_finished_or_status_icon(app, c.activity, false, size);
  if (c.waiting && (c.waiting->kind == WaitingKind::Queued || c.waiting->kind == WaitingKind::Background))
    return ui::render_agent_status_icon(app, c.waiting->kind, size);
  const bool finished = !c.steps.empty() && std::ranges::all_of(c.steps, [](const auto& s) { return s.done; }) && !c.seen;
  return ui::make_finished_or_status_icon(app, c.activity, finished, size);
}

// The status glyph of an agent row, under `id`, with the agent's name and status phrase as its hover
// tooltip; the phrase is worded when the tooltip opens, so a wait's elapsed time is current.
ui::AnyElement status_glyph(const std::string& id, ui::AnyElement icon, std::optional<std::string> seat,
                            std::optional<std::string> tool, state::agent_status::AgentStatusFacts snapshot) {
  ui::kit::TooltipBuilder build = [seat = std::move(seat), tool = std::move(tool),
                                   snapshot = std::move(snapshot)](ui::Window& w, ui::App& app) {
    const std::int64_t now_ms = core::unix_millis(core::wall_now());
    auto d = state::agent_status::describe_row(seat, tool, snapshot, now_ms);
    return views::ui::PlaceHint::build_tooltip(std::move(d.name), std::move(d.phrase))(w, app);
  };
  // The glyph's own tooltip silences the row's while the pointer is on it, as an element tooltip.
  return ui::TipDiv(ui::div().id(id).flex_none().flex_row().items_center().child(std::move(icon)), id,
                        std::move(build), ui::TipRule::Element);
}

// A terminal agent is known by its activity alone: no wait, action, end or loss.
state::agent_status::AgentStatusFacts activity_only(records::AgentActivity activity) {
  state::agent_status::AgentStatusFacts s;
  s.activity = activity;
  return s;
}

// A conversation's glyph with its status tooltip, named after its seat.
ui::AnyElement conversation_status_glyph(ui::App& app, const std::string& id, const records::ConversationSummary& c,
                                         float size) {
  return status_glyph(id, conversation_glyph(app, c, size), c.seat.empty() ? std::nullopt : std::optional(c.seat),
                      std::nullopt, state::agent_status::conversation_snapshot(c));
}

std::string steps_text(const records::ConversationSummary& c) {
  const auto done = std::ranges::count_if(c.steps, [](const auto& s) { return s.done; });
  return std::to_string(done) + "/" + std::to_string(c.steps.size());
}
}  // namespace

std::string request_number_label(const records::PullRequestSummary& pr) {
  std::string label = (state::is_gitlab_url(pr.url) ? "!" : "#") + std::to_string(pr.number);
  if (pr.status == records::PullRequestStatus::Draft) label += " \u00b7 draft";
  return label;
}

std::string recent_conversation_detail(const records::ConversationSummary& c, std::int64_t now_ms) {
  const std::string age = state::relative_time::format_ago(c.last_activity_at, now_ms);
  return c.steps.empty() ? age : steps_text(c) + " \u00b7 " + age;
}

namespace {
// A row's place before what follows it on the detail line: the last action (often a long
// command) gives its room first, and the place gives way only once that is cut to nothing.
ui::Div kept_place(ui::AnyElement place) {
  return ui::div().flex_row().items_center().min_w(ui::px(0)).flex_shrink(0.001f).shrink_wrap().child(std::move(place));
}

// The place label of a row, and the context meter after it when the agent reports one.
ui::Div place_and_meter(ui::AnyElement place, const std::optional<double>& percent, const Look& look, ui::App& app) {
  // At most part of the row: a long space name leaves the title its room.
  auto group = ui::div()
                   .flex_row()
                   .items_center()
                   .max_w(ui::relative(0.6f))
                   .min_w(ui::px(0))
                   .shrink_wrap()
                   .gap(ui::rems(0.25f))
                   .text_size(look.px(12))
                   .text_color(hsla(look.c().fg_subtle()))
                   .child(std::move(place));
  if (percent) group = std::move(group).child(ui::render_context_meter(app, *percent));
  return group;
}
}  // namespace

std::vector<ui::AnyElement> build_row_detail_text(ui::App& app, const std::vector<std::optional<std::string>>& details) {
  const Look look(app);
  std::vector<ui::AnyElement> out;
  for (const auto& text : details) {
    if (!text) break;
    out.push_back(ui::div().flex_none().text_size(look.px(12)).text_color(hsla(look.c().fg_faint())).child(ui::text(*text)));
  }
  return out;
}

void HomePage::render_conversation_rows(const std::vector<const records::ConversationSummary*>& conversations,
                                        std::int64_t now_ms, std::vector<ui::AnyElement>& rows, Cx& cx) {
  const Look look(cx.app());
  for (const auto* conversation : conversations) {
    const records::ConversationSummary& c = *conversation;
    const std::string key = c.id + "-r";
    rows.push_back(
        render_list_item(cx.app(), "home-conversation-" + key,
                         conversation_status_glyph(cx.app(), "home-glyph-" + key, c, look.zoomed(14)),
                         records::ConversationSummary::display_label(c),
                         ui::div().text_color(hsla(look.c().fg_faint())).child(ui::text(recent_conversation_detail(c, now_ms)).truncate()),
                         {})
            .child(place_and_meter(space_label(c.space_id, cx.app()), c.context_percent, look, cx.app()))
            .on_click(cx.listener([space = c.space_id, tab = c.tab ? std::optional(c.tab->id) : std::nullopt,
                                   id = c.id](HomePage& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
              open_conversation_row(p, space, tab, id, pcx);
            })));
  }
}

void HomePage::request_open_conversation(std::string space_id, std::string conversation_id,
                                         std::optional<std::string> tab_id, Cx& cx) {
  cx.emit(PageEvent{page_event::OpenSpace{std::move(space_id), std::move(tab_id), std::move(conversation_id)}});
}

void open_conversation_row(HomePage& page, std::string space_id, std::optional<std::string> tab_id,
                           std::string conversation_id, Cx& cx) {
  page.request_open_conversation(std::move(space_id), std::move(conversation_id), std::move(tab_id), cx);
}

void HomePage::build_document_rows(const std::vector<const records::DocumentEntry*>& documents, std::int64_t now_ms,
                                   std::vector<ui::AnyElement>& rows, Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  for (const auto* d : documents) {
    rows.push_back(render_list_item(cx.app(), "home-doc-" + d->id, ui::make_icon("document", look.zoomed(14), hsla(c.fg_subtle())),
                             d->title.empty() ? std::string("Untitled") : d->title,
                             ui::div().text_color(hsla(c.fg_faint())).child(ui::text(state::relative_time::format_ago(d->updated_at, now_ms)).truncate()), {})
                       .on_click(cx.listener([id = d->id](HomePage&, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
                         ui::emit_open_document_page(id, pcx);
                       })));
    // The row is also a link to the document's page (drag, middle click, "Open in new tab").
    rows.back() = page_link::make_page_link("home-doc-link-" + d->id, std::move(rows.back()),
                                            records::SavedPage(records::saved_page::Document{d->id}),
                                            d->title.empty() ? std::string("Untitled") : d->title);
  }
}

namespace {
// What a home card shows through its 40 % `control` fill over the page's `panel`, as one opaque
// colour: the state badge is cut out of the logo in it, so the card seems to run through the ring.
ui::Hsla card_ground(const theme::ThemeColors& c) {
  const ui::Rgba ink = ui::to_rgba(hsla(c.control())), ground = ui::to_rgba(hsla(c.panel()));
  const float a = std::clamp(ink.a * 0.4f, 0.0f, 1.0f);
  return ui::to_hsla({ink.r * a + ground.r * (1 - a), ink.g * a + ground.g * (1 - a), ink.b * a + ground.b * (1 - a), 1});
}
}  // namespace

void HomePage::render_pull_request_rows(std::span<const views::order::home::OpenRequest> requests,
                                        std::int64_t now_ms, std::vector<ui::AnyElement>& rows, Cx& cx) {
  rows.reserve(rows.size() + requests.size());
  for (const auto& [pr, space_id] : requests) rows.push_back(render_pull_request_row(*pr, *space_id, now_ms, cx));
}

ui::AnyElement HomePage::render_pull_request_row(const records::PullRequestSummary& pr, const std::string& space_id,
                                                 std::int64_t now_ms, Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  const std::string row_name = "home-pr-row-" + pr.url;
  const std::string_view state = pr.status == records::PullRequestStatus::Draft    ? "draft"
                                 : pr.status == records::PullRequestStatus::Merged ? "merged"
                                 : pr.status == records::PullRequestStatus::Closed ? "closed"
                                                                                   : "open";
  // The forge's mark with the state badge, which names the state and kind when hovered.
  auto mark = ui::render_pull_request_state_icon(cx.app(), "home-pr-mark-" + pr.url, pr.url, state, card_ground(c),
                                               ui::BadgeHover{row_name, hsla(c.hover())});
  return render_list_item(cx.app(), "home-pr-" + pr.url, std::move(mark), pr.title,
                   ui::div().text_color(hsla(c.fg_faint())).child(ui::text(state::relative_time::format_ago(pr.updated_at, now_ms)).truncate()),
                   {})
      .group(row_name)
      // In a narrow column the space's name gives way first and the number stays whole on its
      // line: the title keeps the rest of the row.
      .child(place_and_meter(space_label(space_id, cx.app()), std::nullopt, look, cx.app())
                 .child(ui::div()
                            .id("home-pr-number-" + pr.url)
                            .flex_none()
                            .whitespace_nowrap()
                            .text_color(hsla(c.fg_muted()))
                            .child(request_number_label(pr))))
      // The request opens on its forge, in the browser.
      .on_click(cx.listener([url = pr.url](HomePage&, const ui::ClickEvent&, ui::Window& w, Cx&) {
        if (auto opener = w.app().services().opener) (void)opener->open_url(url);
      }));
}

ui::AnyElement HomePage::render_conversation_row(const records::ConversationSummary& c, Cx& cx) {
  const Look look(cx.app());
  ui::AnyElement icon = conversation_status_glyph(cx.app(), "home-glyph-" + c.id, c, look.zoomed(14));
  auto detail = ui::div().flex_row().items_center().gap(ui::rems(0.25f)).child(kept_place(space_label(c.space_id, cx.app())));
  const auto faint = hsla(look.c().fg_faint());
  if (c.last_action && !c.last_action->empty()) {
    detail = std::move(detail)
                 .child(ui::div().text_color(faint).child(ui::text("\u00b7")))
                 .child(views::last_action::render_last_action_line(cx.app(), *c.last_action, look.zoomed(12), faint));
  } else if (const std::optional<std::string> detail_text = c.last_action ? c.last_action : c.summary) {
    // An empty last action still wins over the summary: the agent has moved on from it.
    detail = std::move(detail).child(
        ui::div().text_color(faint).min_w(ui::px(0)).child(ui::text("\u00b7 " + *detail_text).truncate()));
  }
  if (c.context_percent) detail = std::move(detail).child(ui::render_context_meter(cx.app(), *c.context_percent));
  std::optional<std::string> steps;
  if (!c.steps.empty()) {
    const auto done = std::ranges::count_if(c.steps, [](const auto& s) { return s.done; });
    steps = std::to_string(done) + "/" + std::to_string(c.steps.size());
  }
  return render_list_item(cx.app(), "home-conversation-" + c.id, std::move(icon),
                   records::ConversationSummary::display_label(c), std::move(detail), build_row_detail_text(cx.app(), {steps}))
      .on_click(cx.listener([space = c.space_id, tab = c.tab ? std::optional(c.tab->id) : std::nullopt,
                             id = c.id](HomePage& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
        open_conversation_row(p, space, tab, id, pcx);
      }));
}

ui::AnyElement HomePage::render_shell_agent_row(const records::ShellAgent& a, Cx& cx) {
  const Look look(cx.app());
  auto detail = ui::div()
                    .flex_row()
                    .items_center()
                    .gap(ui::rems(0.25f))
                    .child(kept_place(space_label(a.space_id, cx.app())))
                    .child(ui::div().text_color(hsla(look.c().fg_faint())).child("\u00b7 tab " + a.location));
  return render_list_item(cx.app(), "home-shell-" + a.pane_id,
                   status_glyph("home-glyph-" + a.pane_id,
                                ui::make_agent_status_icon(cx.app(), a.activity, look.zoomed(14)),
                                std::nullopt, a.tool, activity_only(a.activity)),
                   a.make_display_name(), std::move(detail), {})
      .on_click(cx.listener([space = a.space_id, tab = a.tab_id](HomePage& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
        p.on_agent_row_click(space, tab, pcx);
      }));
}

SectionLink HomePage::listing_link(std::string section, ListingKind kind, Cx& cx) {
  return SectionLink{page_location::List{kind}, std::move(section), [weak = cx.weak_view(), kind](ui::Window&, ui::App& app) {
                       (void)weak.update(app, [&](HomePage& p, Cx& pcx) { p.on_listing_link_click(kind, pcx); });
                     }};
}

ui::AnyElement render_section(ui::App& app, std::string title, std::optional<std::size_t> count,
                              std::optional<SectionLink> link, std::vector<ui::AnyElement> rows) {
  const Look look(app);
  const auto& c = look.c();
  auto header = ui::div()
                    .flex_row()
                    .items_center()
                    .gap(look.px(6))
                    .text_size(look.px(12))
                    .text_color(hsla(c.fg_subtle()))
                    .child(ui::text(title));
  if (count) header = std::move(header).child(ui::div().text_color(hsla(c.fg_faint())).child(std::to_string(*count)));
  if (link) {
    auto text = ui::div()
                    .id("home-all-" + title)
                    .text_color(hsla(c.fg_faint()))
                    .cursor_pointer()
                    .hover(ui::HoverStyle().text_color(hsla(c.fg_muted())));
    header = std::move(header).child(ui::div().flex_1()).child(page_link::make_page_link_with_action(
        "home-all-link-" + title, std::move(text).child("View all"), records::SavedPage::from_page_target(link->page), std::move(link->title),
        std::move(link->open)));
  }
  return ui::div()
      .id("home-section-" + title)
      .flex_col()
      .w_full()
      .gap(look.px(8))
      .min_w(ui::px(0))
      .child(std::move(header))
      .child(ui::render_card(app, std::move(rows)));
}

}  // namespace views::pages::home
