// The rows under a space: one per tab (a tab with one pane as a pane-style row, a split tab with a
// caret that unfolds its pane rows), the glyph of a pane, its step counter, and the row of a
// conversation the sidebar knows, each with its menu, its tooltip and its middle-button press.
#include <algorithm>
#include <type_traits>
#include <unordered_map>
#include <variant>

#include "views/model/agent_status/agent_status.hpp"
#include "views/model/labels/conversation_labels.hpp"
#include "theme/theme.hpp"
#include "views/blocks/context_meter.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/ui/logos.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/rows.hpp"
#include "views/blocks/status.hpp"
#include "views/blocks/tips.hpp"
#include "views/blocks/code_view.hpp"
#include "views/menu/popup.hpp"
#include "views/sidebar/detail/drag_ghost.hpp"
#include "views/sidebar/detail/held_rows.hpp"
#include "views/common/inbox_badge/held_message_menu.hpp"
#include "views/sidebar/detail/nav_target.hpp"
#include "views/sidebar/detail/render_parts.hpp"
#include "views/sidebar/detail/row_lists.hpp"
#include "views/sidebar/detail/row_wrapper.hpp"
#include "views/sidebar/detail/tab_rows.hpp"
#include "views/sidebar/detail/tab_section.hpp"
#include "views/common/inbox_badge/inbox_badge.hpp"
#include "views/common/pr_cards.hpp"
#include "views/blocks/ui/tooltips.hpp"
#include "views/sidebar/detail/tabs_layout_preview.hpp"
#include "core/clock.hpp"
#include "views/model/pull_request/pull_request.hpp"

namespace views::sidebar {

using ui::hsla;
using ui::Look;
using state::agent_status::AgentRowState;

namespace {

// What a row's click and menu need of its tab, pane and conversation: one copy a row, shared by
// the handlers, rather than one in each (a long list keeps thousands of rows).
struct HeldRow {
  records::TabSummary tab;
  records::PaneSummary pane;
  records::ConversationSummary conversation;
};

// The badge disc matches the row under it: the hover colour on a selected row, else the
// sidebar's own background (the app colour) turning to the hover colour with the row.
struct BadgeLook {
  ui::Hsla color;
  std::optional<ui::BadgeHover> hover;
};
BadgeLook badge_look(const Look& look, bool selected, std::string group) {
  if (selected) return {hsla(look.c().hover()), std::nullopt};
  return {hsla(look.c().app()), ui::BadgeHover{std::move(group), hsla(look.c().hover())}};
}

// "Open in new tab" and a separator before a row's own entries.
std::vector<menu::MenuEntry> with_open_in_new_tab(const ui::WeakView<Sidebar>& weak, const NavTarget& target,
                                                  std::vector<menu::MenuEntry> rest) {
  return menu::add_open_in_new_tab_entry(std::move(rest), target, weak);
}

// The held-message menu of a row's badge opens in the sidebar's own menu slot, 300 wide.
inbox_badge::MenuOpener held_menu_opener(ui::Context<Sidebar>& cx) {
  return [weak = cx.weak_view()](ui::Point at, std::optional<ui::Point>, std::vector<menu::MenuEntry> entries,
                                 ui::Window& w, ui::App& app) {
    (void)weak.update(app, [&](Sidebar& s, ui::Context<Sidebar>& scx) {
      s.open_context_menu(at, std::move(entries), w, scx, 300 * theme::ui_zoom_factor(app));
    });
  };
}

// While the host holds messages for a conversation, its row shows them under the step the agent is
// on, with its steps around them; each line opens that message.
ui::AnyElement with_held_message_lines(ui::App& app, const records::ConversationSummary& conversation,
                                       ui::AnyElement row) {
  const auto entry = inbox_badge::find_inbox_entry(conversation.id, std::nullopt);
  if (!entry || entry->messages.empty()) return row;
  const Look look(app);
  std::unordered_map<std::string, std::optional<std::string>> senders;
  sidebar::index_message_senders(entry->messages, senders);
  const sidebar::AgentLineContext context{conversation, conversation.activity, core::unix_millis(core::wall_now()),
                                          senders};
  // Under the row's title: its padding, the 14 px glyph and the gap after it.
  auto lines = ui::div()
                   .id("conversation-lines." + conversation.id)
                   .flex_col()
                   .flex_none()
                   .min_w(ui::px(0))
                   .overflow_hidden()
                   .gap(look.px(4))
                   .pl(look.px(30))
                   .pr(ui::rems(0.5f))
                   .pt(look.px(2))
                   .pb(look.px(6))
                   .text_size(look.px(12));
  for (auto& line : sidebar::build_agent_row_lines(conversation, entry->messages)) {
    const auto* held = std::get_if<sidebar::HeldMessageRow>(&line);
    if (!held) {
      lines = std::move(lines).child(sidebar::render_agent_row_line(app, context, std::move(line)));
      continue;
    }
    const std::string id = "held-message." + held->id;
    const auto message = std::ranges::find(entry->messages, held->id, &records::InboxMessage::id);
    lines = std::move(lines).child(ui::AnyElement(
        ui::div()
            .id(id)
            .rounded(look.px(4))
            .cursor_pointer()
            .hover(ui::HoverStyle().bg(hsla(look.c().hover())))
            .child(sidebar::render_agent_row_line(app, context, std::move(line)))
            .on_click([entry = *entry, message = *message](const ui::ClickEvent&, ui::Window& w, ui::App&) {
              inbox_badge::open_waiting_message_dialog(entry, message, w);
            })));
  }
  return ui::AnyElement(
      ui::div().flex_col().flex_none().w_full().min_w(ui::px(0)).child(std::move(row)).child(std::move(lines)));
}

ui::AnyElement caret_button(const Look& look, ui::App& app, const std::string& row_key, bool open,
                            ui::Context<Sidebar>& cx) {
  return ui::div()
      .id("caret." + row_key)
      .flex_none()
      .size(look.px(20))
      .flex_row()
      .items_center()
      .justify_center()
      .rounded(look.px(4))
      .hover(ui::HoverStyle().bg(hsla(look.c().control_active())))
      .child(ui::make_caret_icon(app, open))
      .on_click(SidebarClickListener(cx, [row_key](Sidebar& sb, const ui::ClickEvent&, ui::Window& w, ui::Context<Sidebar>& scx) {
        w.stop_propagation();
        sb.toggle_open_row(row_key, scx);
      }));
}

// A tab's or pane's title as the one-line label of its parts.
ui::AnyElement render_title_cell(const records::TabTitleParts& parts, ui::App& app) {
  return views::ui::render_title_parts(app, parts.number, parts.label, std::nullopt);
}

ui::AnyElement render_title_cell(const records::PaneTitleParts& parts, ui::App& app) {
  return views::ui::render_title_parts(app, parts.number, parts.text, parts.title);
}

}  // namespace

ui::kit::TooltipBuilder Sidebar::make_row_hint(std::string title, std::string detail) {
  if (detail.empty()) return ui::build_row_tooltip(std::make_shared<const std::string>(std::move(title)));
  return tabs::TextHint::build_tooltip(std::move(title), std::move(detail));
}

ui::AnyElement SidebarRender::status_badge(AgentRowState status, ui::Context<Sidebar>& cx) {
  const Look look(cx.app());
  return ui::make_row_state_icon(cx.app(), status, look.zoomed(9));
}

ui::AnyElement Sidebar::render_pane_glyph(const records::PaneSummary& pane, ui::Hsla badge_color,
                                          std::optional<ui::BadgeHover> hover, ui::Context<Sidebar>& cx) {
  const Sidebar& s = *this;
  const Look look(cx.app());
  const auto glyph = sidebar::classify_pane_glyph(pane, s.conversations());
  using Kind = sidebar::PaneGlyph::Kind;
  switch (glyph.kind) {
    case Kind::Conversation:
    case Kind::Agent: {
      auto logo = ui::make_agent_tool_logo(cx.app(), glyph.tool, look.zoomed(14));
      const records::ConversationSummary* conversation =
          glyph.kind == Kind::Conversation ? sidebar::find_conversation(s.conversations(), *pane.conversation_id) : nullptr;
      ui::AnyElement badge = ui::div();
      if (glyph.badge) {
        const float size = look.zoomed(9);
        // An idle conversation that waits shows its wait; any other shows its activity, or the
        // done mark once it finished unseen. An agent pane shows its own activity.
        const bool waits = *glyph.badge == AgentRowState::Queued || *glyph.badge == AgentRowState::Background;
        if (conversation && waits && conversation->waiting)
          badge = ui::render_agent_status_icon(cx.app(), conversation->waiting->kind, size);
        else if (conversation)
          badge = ui::make_finished_or_status_icon(cx.app(), conversation->activity, *glyph.badge == AgentRowState::Done, size);
        else
          badge = ui::make_agent_status_icon(cx.app(), pane.activity.value_or(records::AgentActivity::Idle), size);
      }
      auto icon = ui::make_icon_with_badge(cx.app(), std::move(logo), std::move(badge), badge_color,
                                               std::move(hover), 1);
      if (!glyph.badge) return icon;
      const std::string id = "glyph.pane." + pane.id;
      // The tool's name and what its agent is doing, in the words of every status tooltip, worded
      // when the tooltip opens so that a wait's time is current.
      namespace status = state::agent_status;
      ui::kit::TooltipBuilder describe;
      if (conversation) {
        // The list is held, not the record copied: a list taken in is never changed.
        describe = [tool = glyph.tool, list = s.shared_conversations(), conversation](ui::Window& w, ui::App& app) {
          auto d = records::ConversationSummary::describe_status(*conversation, std::string_view(tool));
          return Sidebar::make_row_hint(std::move(d.name), std::move(d.phrase))(w, app);
        };
      } else {
        status::AgentStatusFacts facts;
        facts.activity = pane.activity.value_or(records::AgentActivity::Idle);
        describe = [tool = glyph.tool, facts](ui::Window& w, ui::App& app) {
          auto d = status::describe_row(std::nullopt, std::string_view(tool), facts);
          return Sidebar::make_row_hint(std::move(d.name), std::move(d.phrase))(w, app);
        };
      }
      return ui::attach_element_tooltip(ui::AnyElement(ui::div().id(id).flex_none().child(std::move(icon))), id,
                                            std::move(describe));
    }
    case Kind::File:
      return ui::AnyElement(code_view::make_file_type_icon(cx.app(), pane.file->path, look.zoomed(14)));
    case Kind::Terminal:
      break;
  }
  return ui::AnyElement(ui::make_icon("terminal", look.zoomed(14), hsla(look.c().fg_subtle())));
}

std::optional<ui::AnyElement> Sidebar::render_step_progress(const records::PaneSummary& pane, ui::Context<Sidebar>& cx) {
  auto text = sidebar::step_progress_text(pane, conversations());
  if (!text) return std::nullopt;
  const Look look(cx.app());
  return ui::AnyElement(
      ui::div().flex_none().text_size(look.px(12)).text_color(hsla(look.c().fg_faint())).child(ui::text(*text)));
}

ui::Div Sidebar::render_conversation_row(const records::ConversationSummary& conversation, ui::AnyElement label,
                                        std::optional<std::string> side_text, ui::Context<Sidebar>& cx) {
  using R = SidebarRender;
  Sidebar& s = *this;
  const Look look(cx.app());
  const auto& c = look.c();
  const std::string group = "conversation-row." + conversation.id;
  const auto sel = R::selection(s);
  const bool selected = sel.space == conversation.space_id && s.active_tab_ && conversation.tab &&
                        *s.active_tab_ == conversation.tab->id;
  auto row = ui::build_list_row(cx.app(), "conversation." + conversation.id).group(group);
  if (selected) row = std::move(row).bg(hsla(c.hover())).text_color(hsla(c.fg()));
  // The row's box, kept under the conversation's id for the next frame: the inbox badge below
  // drops its count when the row was last laid out too narrow for it.
  row = std::move(row).child(ui::canvas([cells = s.row_bounds_, id = conversation.id](ui::Bounds b, ui::Window&, ui::App&) {
                               record_element_bounds(*cells, id, b);
                             })
                                 .in_sight_only()
                                 .absolute()
                                 .inset(ui::px(0)));

  // The badge: an idle agent waiting in the queue or in the background shows that wait; any other
  // shows its activity, or the finished mark for an idle one whose steps are all done, unseen.
  const bool idle = conversation.activity == records::AgentActivity::Idle;
  const records::AgentWaiting* waiting = conversation.waiting ? &*conversation.waiting : nullptr;
  const bool held = idle && waiting &&
                    (waiting->kind == records::WaitingKind::Queued || waiting->kind == records::WaitingKind::Background);
  ui::AnyElement badge = [&] {
    if (held) return ui::render_agent_status_icon(cx.app(), waiting->kind, look.zoomed(9));
    const bool finished = idle && !conversation.steps.empty() && !conversation.seen &&
                          std::ranges::all_of(conversation.steps, [](const auto& st) { return st.done; });
    return ui::make_finished_or_status_icon(cx.app(), conversation.activity, finished, look.zoomed(9));
  }();
  const auto bl = badge_look(look, selected, group);
  auto logo = ui::make_agent_tool_logo(cx.app(), records::ConversationSummary::take_seat_prefix(conversation), look.zoomed(14));
  auto glyph = ui::make_icon_with_badge(cx.app(), std::move(logo), std::move(badge), bl.color, bl.hover, 1);
  const std::string glyph_id = "glyph.conversation." + conversation.id;
  // The agent's name and what it is doing, worded when the tooltip opens so that a wait's time is
  // current.
  ui::kit::TooltipBuilder describe = [conversation](ui::Window& w, ui::App& app) {
    auto d = records::ConversationSummary::describe_status(conversation, std::nullopt);
    return Sidebar::make_row_hint(std::move(d.name), std::move(d.phrase))(w, app);
  };
  row = std::move(row)
            .child(ui::attach_element_tooltip(ui::AnyElement(ui::div().id(glyph_id).flex_none().child(std::move(glyph))),
                                                  glyph_id, std::move(describe)))
            // The label takes the room the pieces after it leave, cut with "…".
            .child(ui::div().flex_grow(1).flex_shrink(1).min_w(ui::px(0)).flex_row().items_center().child(std::move(label)));
  // The row's width when it was last laid out (0 before its first frame).
  const auto cells = s.row_bounds_->find(conversation.id);
  const float width = cells == s.row_bounds_->end() ? 0.0f : cells->second.size.width;
  if (auto entry = inbox_badge::find_inbox_entry(conversation.id, std::nullopt)) {
    // The count goes when the row was last drawn too narrow for it.
    const float threshold = side_text || !conversation.steps.empty() ? 208.0f : 172.0f;
    const bool wide = !(width > 0 && width < threshold);
    row = std::move(row).child(
        inbox_badge::render_inbox_badge(cx.app(), *entry, "row-" + conversation.id, wide,
                                        [opener = held_menu_opener(cx), entry = *entry](ui::Point at, std::optional<ui::Point> press,
                                                                                        ui::Window& w, ui::App& a) {
                                          inbox_badge::open_held_menu_at_click(entry, at, press, opener, w, a);
                                        }));
  }
  // The meter, the side text or step count and the request badges share at most 45 % of the row,
  // so that the name keeps the rest even on a nested pane row: held to the side text alone, a
  // meter, a count and a badge left a narrow row's name no room at all. What does not fit goes
  // whole, the last first (it wraps onto a line of the box that is never shown).
  auto chips = ui::div()
                   .id("conversation-chips." + conversation.id)
                   .flex_row()
                   .flex_wrap()
                   .items_center()
                   .justify_end()
                   .gap(ui::rems(0.5f))
                   .flex_shrink(1)
                   .min_w(ui::px(0))
                   .max_w(ui::relative(0.45f))
                   .h(look.px(20))
                   .overflow_hidden();
  bool any_chip = false;
  // A row last laid out too narrow (a pane's row deep in a space's tree) keeps only the meter: a
  // count or badge that wrapped out of sight still held its width in the box, beside a name cut
  // to a word or two.
  const bool narrow = width > 0 && width < 172.0f;
  // Each chip is as high as the box, so that a chip that wraps lies wholly below it.
  const auto chip = [&](ui::AnyElement e) { return ui::div().flex_none().h(look.px(20)).flex_row().items_center().child(std::move(e)); };
  if (conversation.context_percent) {
    chips = std::move(chips).child(chip(R::context_meter(*conversation.context_percent, cx)));
    any_chip = true;
  }
  if (side_text) {
    // The side text is cut with "…" within the box.
    chips = std::move(chips).child(ui::div()
                                       .flex_shrink(1)
                                       .min_w(ui::px(0))
                                       .h(look.px(20))
                                       .flex_row()
                                       .items_center()
                                       .text_size(look.px(12))
                                       .text_color(hsla(c.fg_faint()))
                                       .child(ui::make_truncated_text(*side_text)));
    any_chip = true;
  } else if (!conversation.steps.empty() && !narrow) {
    std::size_t done = 0;
    for (const auto& st : conversation.steps) done += st.done ? 1 : 0;
    chips = std::move(chips).child(chip(ui::div().flex_none().text_size(look.px(12)).text_color(hsla(c.fg_faint())).child(
        ui::text(std::to_string(done) + "/" + std::to_string(conversation.steps.size())))));
    any_chip = true;
  }
  if (!conversation.pull_requests.empty() && !narrow) {
    // The requests it opened, in their states as the loaded lists know them ("OPEN" otherwise).
    static const std::vector<records::PullRequestGroup> none;
    const auto* groups = s.pull_request_groups.value();
    const ui::OpenPullRequest open = [weak = cx.weak_view()](const std::string& sid, std::uint32_t number,
                                                                 ui::Window& w, ui::App& app) {
      (void)weak.update_in(app, w, [&](Sidebar& sb, ui::Context<Sidebar>& scx) {
        sb.select_and_open_page(page_location::PullRequest{sid, number}, false, scx);
      });
    };
    if (auto badge = ui::render_pull_request_badge(
            cx.app(), state::pull_request::collect_pr_states(conversation.pull_requests, groups ? *groups : none),
            conversation.space_id, "conversation." + conversation.id, conversation.space_id, open)) {
      chips = std::move(chips).child(chip(std::move(*badge)));
      any_chip = true;
    }
  }
  if (any_chip) row = std::move(row).child(std::move(chips));
  row = std::move(row).on_click(SidebarClickListener(cx, [conversation](Sidebar& sb, const ui::ClickEvent&, ui::Window&,
                                                           ui::Context<Sidebar>& scx) {
    sb.open_space_of_record(conversation, scx);
  }));
  return s.attach_row_hover_card(std::move(row), conversation, "conversation." + conversation.id, std::nullopt, cx);
}

ui::AnyElement Sidebar::render_conversation_item(const records::ConversationSummary& conversation,
                                                 ui::AnyElement label, std::optional<std::string> side_text,
                                                 ui::Context<Sidebar>& cx) {
  Sidebar& s = *this;
  auto row = s.render_conversation_row(conversation, std::move(label), std::move(side_text), cx);
  std::optional<NavTarget> target;
  if (conversation.tab && !conversation.archived)
    target = NavTarget{NavTarget::Space{conversation.space_id, conversation.tab->id, std::nullopt}};
  if (target) row = sidebar::attach_row_target_gestures(std::move(row), target, cx);
  return menu::with_context_menu(
      "conversation." + conversation.id, ui::AnyElement(std::move(row)),
      [weak = cx.weak_view(), conversation, target](ui::Window&, ui::App& app) {
        auto entries = Sidebar::build_conversation_menu(conversation, weak, app);
        return target ? with_open_in_new_tab(weak, *target, std::move(entries)) : entries;
      });
}

ui::AnyElement SidebarRender::context_meter(double percent, ui::Context<Sidebar>& cx) {
  return ui::render_context_meter(cx.app(), percent);
}

std::vector<ui::AnyElement> Sidebar::render_space_tab_rows(const std::vector<records::TabSummary>& tabs,
                                                           const std::optional<std::vector<records::TabSummary>>& filter,
                                                           ui::Context<Sidebar>& cx) {
  const auto entries = Sidebar::collect_tab_rows(tabs);
  // A drop reorders among every tab with a row, not only those the filter keeps. The rows share
  // one list of them.
  return build_listed_tab_rows(
      entries, filter, std::make_shared<const std::vector<std::string>>(sidebar::collect_row_tab_ids(entries)), cx);
}

std::vector<ui::AnyElement> Sidebar::build_listed_tab_rows(const std::vector<sidebar::TabRow>& entries,
                                                           const std::optional<std::vector<records::TabSummary>>& listed,
                                                           const std::shared_ptr<const std::vector<std::string>>& ordered_ids,
                                                           ui::Context<Sidebar>& cx) {
  const auto kept = sidebar::keep_listed_entries(entries, listed);
  std::vector<ui::AnyElement> out;
  out.reserve(kept.size());
  for (const auto& entry : kept) {
    const auto* pane = std::get_if<sidebar::TabRow::Pane>(&entry.row);
    out.push_back(pane ? build_tab_pair_row(*pane->tab, *pane->pane, ordered_ids, cx) : build_tab_row(entry.tab(), ordered_ids, cx));
  }
  return out;
}

ui::AnyElement Sidebar::build_tab_pair_row(const records::TabSummary& tab, const records::PaneSummary& pane,
                                           const std::shared_ptr<const std::vector<std::string>>& ordered_ids, ui::Context<Sidebar>& cx) {
  return render_single_pane_tab_row(tab, pane, ordered_ids, cx);
}

ui::AnyElement Sidebar::build_tab_row(const records::TabSummary& tab, const std::shared_ptr<const std::vector<std::string>>& ordered_ids,
                                      ui::Context<Sidebar>& cx) {
  return render_tab_row(tab, ordered_ids, cx);
}

void Sidebar::track_tab_drag(const std::string& key, const std::string& tab_id, const std::string& space_id,
                             const ui::DragMoveEvent<SidebarDrag>& e,
                             ui::Context<Sidebar>& cx) {
  Sidebar& s = *this;
  // Over the row's upper half a tab drops before it, over the lower half after. Over its own row
  // a tab has nowhere to go, and a tab of another space has no place among this space's tabs:
  // neither shows a bar.
  std::optional<DropPosition> position;
  const auto* dragged = e.payload ? std::get_if<sidebar::drag::Tab>(&e.drag().item) : nullptr;
  if (e.bounds.contains(e.position) && dragged && dragged->tab != tab_id && dragged->space == space_id)
    position = e.position.y < e.bounds.top() + e.bounds.size.height / 2 ? DropPosition::Before : DropPosition::After;
  s.track_drop_hover(key, position, e.bounds, cx);
}

ui::Div Sidebar::add_tab_drag_and_drop(ui::Div row, const records::TabSummary& tab,
                                       const std::shared_ptr<const std::vector<std::string>>& ordered_ids, ui::Context<Sidebar>& cx) {
  const Look look(cx.app());
  const std::string key = "tab:" + tab.id;
  row = make_drag_source(
      std::move(row),
      SidebarDrag{sidebar::drag::Tab{tab.space_id, tab.id}, std::make_shared<const std::string>(tab.label)}, cx);
  row = std::move(row).on_drag_move<SidebarDrag>(
      [weak = cx.weak_view(), key, tab_id = tab.id, space_id = tab.space_id](const ui::DragMoveEvent<SidebarDrag>& e,
                                                                         ui::Window&, ui::App& app) {
        (void)weak.update(app, [&](Sidebar& sb, ui::Context<Sidebar>& scx) {
          sb.track_tab_drag(key, tab_id, space_id, e, scx);
        });
      });
  register_drop(key, [tab_id = tab.id, space_id = tab.space_id, ordered_ids](
                         Sidebar& sb, const SidebarDrag& item, DropPosition position, ui::Window& w,
                         ui::Context<Sidebar>& scx) {
    // Whatever arrives here is moved by its id: an id that is not one of this space's tabs
    // changes no list, and the host's refusal of it is told as any failed move.
    const std::string dragged = std::visit(
        [](const auto& d) -> std::string {
          using T = std::decay_t<decltype(d)>;
          if constexpr (std::is_same_v<T, sidebar::drag::Tab>) return d.tab;
          else if constexpr (std::is_same_v<T, sidebar::drag::Group>) return d.group;
          else if constexpr (std::is_same_v<T, sidebar::drag::Section>) return d.key;
          else if constexpr (std::is_same_v<T, sidebar::drag::Document>) return d.id;
          else if constexpr (std::is_same_v<T, sidebar::drag::Workspace>) return d.workspace;
          else return d.space;
        },
        item.item);
    sb.drop_tab_on_tab_row(*ordered_ids, tab_id, space_id, dragged, position == DropPosition::Before ? 0 : 1, w, scx);
  });
  if (const auto hover = drop_hover(); hover && hover->key == key) {
    auto bar = ui::div().absolute().h(look.px(2)).rounded_full().left(ui::rems(0.25f)).right(ui::rems(0.25f)).bg(
        hsla(look.c().accent()));
    if (hover->position == DropPosition::Before) row = std::move(row).child(std::move(bar).top(look.px(-1)));
    else if (hover->position == DropPosition::After) row = std::move(row).child(std::move(bar).bottom(look.px(-1)));
  }
  return row;
}

ui::AnyElement Sidebar::render_tab_row(const records::TabSummary& tab,
                                       const std::shared_ptr<const std::vector<std::string>>& ordered_ids, ui::Context<Sidebar>& cx) {
  using R = SidebarRender;
  Sidebar& s = *this;
  const Look look(cx.app());
  const auto& c = look.c();
  const std::string key = sidebar::tab_row_key(tab.id);
  const std::string row_id = sidebar::tab_row_element_id(tab.id);
  const std::string group = "tab-row-" + tab.id;
  const bool selected = R::selection(s).space == tab.space_id && s.active_tab_ == tab.id;
  const bool open = selected || s.open_folders_.contains(key);
  const auto status = sidebar::summarize_tab_status(tab.panes, s.conversation_index());

  const auto bl = badge_look(look, selected, group);
  auto split = ui::make_icon("split-right", look.zoomed(14), hsla(selected ? c.fg() : c.fg_subtle()));
  auto glyph = status ? ui::make_icon_with_badge(cx.app(), ui::AnyElement(std::move(split)), R::status_badge(*status, cx),
                                                     bl.color, bl.hover, 1)
                      : ui::AnyElement(std::move(split));
  auto row = ui::build_list_row(cx.app(), row_id).group(group);
  if (selected) row = std::move(row).bg(hsla(c.hover())).text_color(hsla(c.fg()));
  row = std::move(row).child(ui::div().flex_none().flex_row().items_center().child(std::move(glyph)))
            .child(render_title_cell(records::TabSummary::make_title_parts(tab), cx.app()))
            // Held messages for an agent of the split show on the tab, folded or not.
            .child(inbox_badge::render_tab_inbox_badge(cx.app(), tab, held_menu_opener(cx)));
  if (!selected) row = std::move(row).pr(ui::rems(0.25f)).child(caret_button(look, cx.app(), key, open, cx));
  // The row's click and menu share one copy of the tab.
  const auto held = std::make_shared<const records::TabSummary>(tab);
  row = std::move(row).on_click(SidebarClickListener(cx, [held](Sidebar& sb, const ui::ClickEvent&, ui::Window&, ui::Context<Sidebar>& scx) {
    sb.open_tab_row(*held, scx);
  }));
  row = sidebar::attach_row_target_gestures(std::move(row), sidebar::tab_row_target(tab), cx);
  row = s.add_tab_drag_and_drop(std::move(row), tab, ordered_ids, cx);

  // The tooltip draws the tab's split in miniature, its current pane outlined while it is selected.
  auto preview = sidebar::tabs::make_layout_preview(tab, selected ? s.current_pane_id() : std::optional<std::string>());
  auto tipped = ui::TipDiv(std::move(row), row_id,
                               sidebar::tabs::LayoutPreview::build_tooltip(tab.label, std::move(preview)),
                               ui::TipRule::Row);
  auto weak = cx.weak_view();
  auto with_menu = menu::with_context_menu(row_id, ui::AnyElement(std::move(tipped)), [weak, held](ui::Window&, ui::App&) {
    return with_open_in_new_tab(weak, sidebar::tab_row_target(*held), Sidebar::build_tab_row_menu(*held, weak));
  });

  auto col = ui::div().flex_col().gap(look.px(1)).child(std::move(with_menu));
  if (!open) return col;
  return std::move(col).child(ui::wrap_children(cx.app(), sidebar::render_pane_rows(s, tab, cx)));
}

std::vector<ui::AnyElement> render_pane_rows(Sidebar& s, const records::TabSummary& tab, ui::Context<Sidebar>& cx) {
  // The open tab's children: its pane list, in the order its split places the panes.
  const bool current_tab = SidebarRender::selection(s).space == tab.space_id && s.active_tab_ == tab.id;
  return s.tab_pane_list(cx, tab, current_tab ? s.active_pane_ : std::nullopt).rows;
}

Sidebar::TabPaneList Sidebar::tab_pane_list(ui::Context<Sidebar>& cx, const records::TabSummary& tab,
                                            const std::optional<std::string>& current_pane_id) {
  // The tab's label and its pane rows in the order its split places them (the first part of a
  // split before the second); a layout pane the tab does not list is skipped, leaving no gap.
  std::vector<PaneRowEntry> entries;
  const auto ids = tab.layout.panes_in_order();
  entries.reserve(ids.size());
  for (const auto& id : ids) {
    const auto pane = std::ranges::find(tab.panes, id, &records::PaneSummary::id);
    if (pane == tab.panes.end()) continue;
    entries.push_back({&*pane, current_pane_id && *current_pane_id == pane->id,
                       pane->activity == records::AgentActivity::Blocked});
  }
  return TabPaneList{tab.label, build_pane_row(cx, tab, entries)};
}

std::vector<ui::AnyElement> Sidebar::build_pane_row(ui::Context<Sidebar>& cx, const records::TabSummary& tab,
                                                    const std::vector<PaneRowEntry>& entries) {
  std::vector<ui::AnyElement> out;
  out.reserve(entries.size());
  for (const auto& entry : entries) out.push_back(render_pane_row(tab, entry, cx));
  return out;
}

ui::Div Sidebar::add_conversation_create_button(ui::Div row,
                                                const records::ConversationSummary& conversation,
                                                ui::Context<Sidebar>& cx) {
  // Only the sidebar's own listings: a space of another workspace offers nothing here. The
  // button keeps its own copy of the space; the listed one is only read.
  const records::SpaceSummary* space = find_listed_space(conversation.space_id);
  if (!space) return row;
  return Sidebar::add_create_in_button(std::move(row), "conversation-row." + conversation.id,
                              "create-in-conversation." + conversation.id, *space, space->name, 28, cx);
}

ui::AnyElement Sidebar::render_single_pane_tab_row(const records::TabSummary& tab,
                                                   const records::PaneSummary& pane,
                                                   const std::shared_ptr<const std::vector<std::string>>& ordered_ids, ui::Context<Sidebar>& cx) {
  using R = SidebarRender;
  Sidebar& s = *this;
  const Look look(cx.app());
  const auto& c = look.c();
  const std::string row_id = sidebar::tab_row_element_id(tab.id);
  const std::string group = "tab-row-" + tab.id;
  auto weak = cx.weak_view();
  const NavTarget target = sidebar::pane_row_target(tab, pane);

  if (pane.conversation_id)
    if (const auto* conv = sidebar::find_conversation(s.conversations(), *pane.conversation_id)) {
      auto row = s.render_conversation_row(*conv, render_title_cell(records::TabSummary::make_title_parts(tab), cx.app()), std::nullopt, cx);
      row = s.add_conversation_create_button(std::move(row), *conv, cx);
      // The conversation's row shows its held messages itself.
      row = s.add_tab_drag_and_drop(std::move(row), tab, ordered_ids, cx);
      row = sidebar::attach_row_target_gestures(std::move(row), target, cx);
      const std::string id = "conversation." + conv->id;
      const auto held = std::make_shared<const HeldRow>(HeldRow{tab, pane, *conv});
      return ui::AnyElement(
          with_held_message_lines(
              cx.app(), *conv,
              menu::with_context_menu(id, ui::AnyElement(std::move(row)), [weak, target, held](ui::Window&, ui::App& app) {
                const auto& [tab, pane, conv] = *held;
                return with_open_in_new_tab(weak, target,
                                            Sidebar::build_conversation_menu(conv, std::pair(tab, pane), weak, app));
              })));
    }

  const bool selected = R::selection(s).space == tab.space_id && s.active_tab_ == tab.id;
  // The row's click and menu share one copy of the tab.
  const auto held = std::make_shared<const records::TabSummary>(tab);
  auto row = ui::build_list_row(cx.app(), row_id).group(group);
  if (selected) row = std::move(row).bg(hsla(c.hover())).text_color(hsla(c.fg()));
  if (tab.preview) row = std::move(row).italic();
  const auto bl = badge_look(look, selected, group);
  row = std::move(row)
            .child(ui::div().flex_none().flex_row().items_center().child(s.render_pane_glyph(pane, bl.color, bl.hover, cx)))
            .child(render_title_cell(records::TabSummary::make_title_parts(tab), cx.app()))
            .on_click(SidebarClickListener(cx, [held](Sidebar& sb, const ui::ClickEvent&, ui::Window&, ui::Context<Sidebar>& scx) {
              sb.open_tab_row(*held, scx);
            }));
  row = s.add_tab_drag_and_drop(std::move(row), tab, ordered_ids, cx);
  row = sidebar::attach_row_target_gestures(std::move(row), target, cx);

  // Only a space the sidebar lists names the folder and offers its create menu: one known from
  // another scope's cached listing is not shown here.
  // The row reads the listed space where it is: a copy of it (with every child space) per row
  // would cost more than the rest of a long list's rows.
  const records::SpaceSummary* space = s.find_listed_space(tab.space_id);
  std::string path;
  if (space) path = space->path;
  // A tab an agent was started in offers, while hovered, what can be started in its space.
  const bool create = pane.tool && space;
  if (create) row = Sidebar::add_create_in_button(std::move(row), group, "create-in-tab." + tab.id, *space, space->name, 28, cx);
  std::string tip = sidebar::describe_tab_row_hint(tab, pane, path, s.conversations()).value_or(tab.label);
  auto tipped = ui::set_text_tooltip(std::move(row), row_id, std::move(tip));
  auto out = menu::with_context_menu(row_id, ui::AnyElement(std::move(tipped)), [weak, target, held](ui::Window&, ui::App&) {
    return with_open_in_new_tab(weak, target, Sidebar::build_tab_row_menu(*held, weak));
  });
  return out;
}

ui::AnyElement Sidebar::render_pane_row(const records::TabSummary& tab, const PaneRowEntry& entry, ui::Context<Sidebar>& cx) {
  Sidebar& s = *this;
  const records::PaneSummary& pane = *entry.pane;
  const Look look(cx.app());
  const auto& c = look.c();
  auto weak = cx.weak_view();
  const NavTarget target = sidebar::pane_row_target(tab, pane);
  const auto parts = records::PaneSummary::make_title_parts(pane, tab.naming);

  if (pane.conversation_id)
    if (const auto* conv = sidebar::find_conversation(s.conversations(), *pane.conversation_id)) {
      auto row = s.render_conversation_row(*conv, render_title_cell(parts, cx.app()), std::nullopt, cx);
      row = s.add_conversation_create_button(std::move(row), *conv, cx);
      // A page-link drag of the tab at this pane: dropped on the app tab strip it opens there. It
      // is no tab drag, so the tab rows neither light up nor reorder under it.
      row = sidebar::attach_row_target_gestures(std::move(row), target, cx);
      const auto held = std::make_shared<const HeldRow>(HeldRow{tab, pane, *conv});
      return ui::AnyElement(
          with_held_message_lines(
              cx.app(), *conv,
              menu::with_context_menu("conversation." + conv->id, ui::AnyElement(std::move(row)),
                                      [weak, target, held](ui::Window&, ui::App& app) {
                                        const auto& [tab, pane, conv] = *held;
                                        return with_open_in_new_tab(
                                            weak, target,
                                            Sidebar::add_close_pane_entry(
                                                Sidebar::build_conversation_menu(conv, std::pair(tab, pane), weak, app),
                                                tab, pane, weak));
                                      })));
    }

  const std::string key = "pane." + pane.id;
  const std::string group = "pane-row-" + pane.id;
  const bool selected = entry.current;
  auto row = ui::build_list_row(cx.app(), key).group(group);
  if (selected) row = std::move(row).bg(hsla(c.hover())).text_color(hsla(c.fg()));
  const auto bl = badge_look(look, selected, group);
  row = std::move(row)
            .child(ui::div().flex_none().flex_row().items_center().child(s.render_pane_glyph(pane, bl.color, bl.hover, cx)))
            .child(render_title_cell(parts, cx.app()));
  // The row's click and menu share one copy of the tab and the pane.
  const auto held = std::make_shared<const HeldRow>(HeldRow{tab, pane, {}});
  row = std::move(row).on_click(
      SidebarClickListener(cx, [held](Sidebar& sb, const ui::ClickEvent&, ui::Window&, ui::Context<Sidebar>& scx) {
        sb.open_pane_row(held->tab, held->pane, scx);
      }));
  row = sidebar::attach_row_target_gestures(std::move(row), target, cx);
  auto tipped = ui::set_text_tooltip(std::move(row), key, pane.file ? pane.file->path : parts.text);
  return menu::with_context_menu(key, ui::AnyElement(std::move(tipped)), [weak, target, held](ui::Window&, ui::App&) {
    return with_open_in_new_tab(weak, target,
                                Sidebar::add_close_pane_entry(Sidebar::build_tab_row_menu(held->tab, weak), held->tab,
                                                              held->pane, weak));
  });
}

}  // namespace views::sidebar
