// The home page's composer: the prompt, the attachment chips, the launch controls and the
// space picker.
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
#include "views/blocks/scroll_area.hpp"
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
#include "views/blocks/group_hover.hpp"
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

void HomePage::render_attachment_chips(std::vector<ui::AnyElement>& out, Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  for (std::size_t i = 0; i < attachments_.size(); ++i) {
    const auto& path = attachments_[i];
    const AttachmentFacts facts = attachment_facts(path);
    const std::string group = "home-attachment-" + std::to_string(i);
    auto chip = ui::div().group(group).relative().flex_none();
    if (facts.image) {
      chip = std::move(chip).child(
          ui::div()
              .id("home-view-" + std::to_string(i))
              .size(look.px(64))
              .rounded(look.px(8))
              .overflow_hidden()
              .cursor_pointer()
              .child(ui::img(ui::ImageSource::file(path.string())).object_fit(ui::ObjectFit::Cover).size_full())
              .child(ui::div()
                         .absolute()
                         .top(ui::px(0))
                         .left(ui::px(0))
                         .size(look.px(64))
                         .rounded(look.px(8))
                         .border_1()
                         .border_color(hsla(c.line())))
              .on_click([path](const ui::ClickEvent&, ui::Window& w, ui::App&) { open_image_viewer(path, w); }))
                 // A ring in the composer's own colour sets the picture off from its neighbours.
                 .child(ui::div()
                            .id("home-attachment-ring-" + std::to_string(i))
                            .absolute()
                            .top(look.px(-4))
                            .left(look.px(-4))
                            .size(look.px(72))
                            .rounded(look.px(12))
                            .border(look.zoomed(4))
                            .border_color(hsla(c.panel())));
    } else {
      chip = std::move(chip).child(
          ui::div()
              .w(look.px(224))
              .h(look.px(64))
              .rounded(look.px(8))
              .border_1()
              .border_color(hsla(c.line()))
              .bg(hsla(c.control()))
              .px(ui::rems(0.5f))
              .flex_row()
              .items_center()
              .gap(look.px(10))
              .child(ui::div()
                         .flex_none()
                         .size(look.px(36))
                         .rounded(look.px(6))
                         .bg(hsla(c.accent()).scale_alpha(0.15f))
                         .flex_row()
                         .items_center()
                         .justify_center()
                         .child(ui::make_icon("document", look.zoomed(16), hsla(c.accent()))))
              .child(ui::div()
                         .flex_col()
                         .flex_1()
                         .min_w(ui::px(0))
                         .child(ui::div()
                                    .text_size(look.px(12))
                                    .font_weight(500)
                                    .text_color(hsla(c.fg()))
                                    .child(ui::text(facts.name).truncate()))
                         .child(ui::div()
                                    .id("home-attachment-detail-" + std::to_string(i))
                                    .text_size(look.px(11))
                                    .text_color(hsla(c.fg_muted()))
                                    .child(ui::text(facts.detail).truncate()))));
    }
    // The badge shows while the pointer is over its chip; its click stays with it.
    chip = std::move(chip).child(ui::reveal_on_group_hover(
        ui::div()
            .id("home-unattach-" + std::to_string(i))
            .absolute()
            .top(look.px(-6))
            .right(look.px(-6))
            .size(look.px(20))
            .rounded_full()
            .border_1()
            .border_color(hsla(c.line()))
            .bg(hsla(c.panel()))
            .flex_row()
            .items_center()
            .justify_center()
            .cursor_pointer()
            .opacity(0)
            .child(ui::make_icon("close", look.zoomed(10), hsla(c.fg_muted())))
            .on_click(cx.listener([i](HomePage& p, const ui::ClickEvent&, ui::Window& w, Cx& pcx) {
              views::pages::home::remove_attachment(p, i, w, pcx);
            })),
        group));
    out.push_back(std::move(chip));
  }
}

namespace {

// A square 26 × 26 icon button with a tooltip.
ui::AnyElement icon_button(const Look& look, std::string id, std::string_view icon, std::string tip,
                           ui::Handler<ui::ClickEvent> on_click) {
  auto box = ui::build_icon_button(look, {id, icon, hsla(look.c().fg_subtle()), 26, 14, 6.0f})
                 .on_click(std::move(on_click));
  return ui::TipDiv(std::move(box), id + "-tip", ui::kit::text_tooltip(std::move(tip)), ui::TipRule::Element);
}

// One segment of the Terminal/Chat switch: selected, or plain with its action.
ui::AnyElement make_view_pill(const Look& look, std::string_view icon, std::string label, bool selected,
                            std::optional<ui::Handler<ui::ClickEvent>> on_click) {
  const auto& c = look.c();
  auto pill = ui::div()
                  .id("home-view-" + label)
                  .flex_row()
                  .items_center()
                  .gap(look.px(4))
                  .h(look.px(22))
                  .px(look.px(8))
                  .rounded_full()
                  .text_size(look.px(12))
                  .text_color(hsla(selected ? c.fg() : c.fg_subtle()))
                  .child(ui::make_icon(icon, look.zoomed(12), hsla(selected ? c.fg() : c.fg_subtle())))
                  .child(ui::text(std::move(label)));
  if (selected) return std::move(pill).bg(hsla(c.control_active()));
  if (on_click)
    pill = std::move(pill).cursor_pointer().hover(ui::HoverStyle().bg(hsla(c.hover()))).on_click(std::move(*on_click));
  return pill;
}

}  // namespace

ui::AnyElement HomePage::render_composer(ui::Window& window, Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  const bool studio = state::page_prefs::app_mode() == records::AppMode::Studio;
  const bool starting = last_start_.has_value();
  const bool has_content = !core::is_blank(composer_.read(cx.app()).text()) || !attachments_.empty();

  // The agent chooser on the box's top edge, once the host's choices are in (the studio starts
  // chats with the host's default agent), or why they could not be had (the studio's "Ask" waits
  // for them).
  std::optional<ui::AnyElement> chooser;
  if (!studio && agent_options_) {
    const auto pick = effective_pick();
    const auto provider = std::ranges::find(agent_options_->providers, pick->tool, &records::AgentProviderOption::tool);
    views::ui::PickerBar pickers;
    if (provider != agent_options_->providers.end() && provider->chat) {
      const bool chat = pick->mode == "chat";
      auto segment = [&](std::string_view icon, std::string label, bool is_chat) {
        std::optional<ui::Handler<ui::ClickEvent>> click;
        if (!starting)
          click = cx.listener([is_chat](HomePage& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
            p.set_launch_mode(is_chat, pcx);
          });
        return make_view_pill(look, icon, std::move(label), chat == is_chat, std::move(click));
      };
      pickers.leading = ui::div()
                            .flex_row()
                            .items_center()
                            .gap(ui::rems(0.25f))
                            .child(segment("terminal", "Terminal", false))
                            .child(segment("comment", "Chat", true));
    }
    pickers.id_prefix = "home";
    pickers.catalog = *agent_options_;
    pickers.pick = *pick;
    pickers.agent_bounds = agent_anchor_;
    pickers.model_bounds = model_anchor_;
    pickers.menu_open = open_menu_.has_value();
    pickers.on_agent_click = [weak = cx.weak_view()](ui::Window& w, ui::App& app) {
      (void)weak.update(app, [&](HomePage& p, Cx& pcx) { p.open_launch_menu(w, pcx); });
    };
    pickers.on_model_click = [weak = cx.weak_view()](ui::Window& w, ui::App& app) {
      (void)weak.update(app, [&](HomePage& p, Cx& pcx) { p.open_model_menu(w, pcx); });
    };
    chooser = views::ui::render_agent_model_pickers(cx.app(), std::move(pickers));
  } else if (!agent_options_ && agent_options_failure_) {
    // The choices could not be had: say so where they would be, rather than leave the user to
    // wonder where the switch and the pickers went. What is typed below stays.
    chooser = views::ui::render_agent_choices_failed(
        cx.app(), "home", *agent_options_failure_, [weak = cx.weak_view()](ui::Window&, ui::App& app) {
          (void)weak.update(app, [](HomePage& p, Cx& pcx) { p.retry_agent_options(pcx); });
        });
  }

  // The target-space button names the target, with its group when there are several.
  auto left = ui::div().flex_row().items_center().gap(look.px(6)).flex_shrink(1).min_w(ui::px(0));
  if (!studio) {
    const auto target = effective_target();
    std::string label = "Documents";
    ui::AnyElement icon =
        entity_icon::render_icon(cx.app(), {std::nullopt, label, std::nullopt, entity_icon::IconKind::Brain}, look.zoomed(12));
    bool found = false;
    for (const auto& g : lists_.space_groups) {
      for (const auto& r : g.rows)
        if (target && r.id == *target) {
          label = lists_.space_groups.size() > 1 ? r.name + " \u00b7 " + g.name : r.name;
          icon = render_space_icon(cx.app(), r.picture, r.kind, look.zoomed(12));
          found = true;
          break;
        }
      if (found) break;
    }
    auto button = ui::div()
                      .id("home-space-picker")
                      .flex_row()
                      .items_center()
                      .gap(ui::rems(0.25f))
                      .h(look.px(26))
                      .px(ui::rems(0.5f))
                      .rounded(look.px(6))
                      .border_1()
                      .border_color(hsla(c.line()))
                      .bg(hsla(picker_open_ ? c.hover() : c.control()))
                      .text_size(look.px(12))
                      .text_color(hsla(c.fg_muted()))
                      .cursor_pointer()
                      .hover(ui::HoverStyle().bg(hsla(c.hover())))
                      .min_w(ui::px(0))
                      .child(ui::canvas([cell = picker_anchor_](ui::Bounds b, ui::Window&, ui::App&) { *cell = b; })
                                 .absolute()
                                 .top(ui::px(0))
                                 .left(ui::px(0))
                                 .size_full())
                      // Only the name gives way in a narrow composer: the icons keep their size.
                      .child(ui::div().flex_none().flex_row().items_center().child(std::move(icon)))
                      .child(ui::div().max_w(look.px(240)).min_w(ui::px(0)).flex_shrink(1).overflow_hidden().child(
                          ui::make_truncated_text(label)))
                      .child(ui::div().flex_none().flex_row().items_center().child(
                          ui::make_icon("chevron-down", look.zoomed(12), hsla(c.fg_faint()))))
                      .on_click(cx.listener([](HomePage& p, const ui::ClickEvent&, ui::Window& w, Cx& pcx) {
                        p.on_space_picker_toggle(w, pcx);
                      }));
    if (picker_open_)
      button = std::move(button).relative().child(
          ui::div().absolute().left(ui::px(0)).top(look.px(30)).child(
              ui::deferred(ui::anchored().snap_to_window_with_margin(look.zoomed(8)).child(render_space_picker(window, cx)))
                  .priority(300)));
    left = std::move(left).child(std::move(button));
  }
  left = std::move(left).child(icon_button(look, "home-attach", "paperclip", "Attach files",
                                           cx.listener([](HomePage& p, const ui::ClickEvent&, ui::Window& w, Cx& pcx) {
                                             p.on_attach_click(w, pcx);
                                           })));

  auto right = ui::div().flex_row().items_center().gap(look.px(6)).flex_none();
  if (has_content && !starting)
    right = std::move(right).child(icon_button(look, "home-clear", "trash", "Clear all",
                                               cx.listener([](HomePage& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
                                                 p.on_clear_click(pcx);
                                               })));
  const bool can_start = has_content && !starting && !(studio && !agent_options_);
  right = std::move(right).child(ui::kit::button("home-ask", studio ? "Ask" : "Start agent")
                                     .primary()
                                     .size(ui::kit::ButtonSize::Small)
                                     .loading(starting)
                                     .disabled(!can_start)
                                     .on_click(cx.listener([](HomePage& p, const ui::ClickEvent&, ui::Window& w, Cx& pcx) {
                                       p.start_from_composer(w, pcx);
                                     })));

  std::vector<ui::AnyElement> chips;
  render_attachment_chips(chips, cx);
  auto box = ui::div()
                 .id("home-composer")
                 .flex_col()
                 .gap(ui::rems(0.5f))
                 .rounded(look.px(12))
                 .border_1()
                 .border_color(hsla(c.line()))
                 .bg(hsla(c.panel()))
                 .pt(ui::rems(0.5f))
                 .px(ui::rems(0.75f))
                 .pb(look.px(10))
                 // Right after the bin, Undo in the prompt brings the files back along with the
                 // text, which the prompt's own undo then restores; right after a card's ×, the card;
                 // right after a paste of files or an image, the paste's cards go again.
                 .capture_action<ui::kit::input::Undo>(
                     cx.listener([](HomePage& p, const ui::kit::input::Undo&, ui::Window& w, Cx& pcx) {
                       const bool in_prompt = p.composer_.read(pcx.app()).focus_handle().is_focused(w);
                       // A card's × is a step of its own: its undo is the card back, never an
                       // older edit of the text.
                       if (in_prompt && p.take_back_removed_card(pcx)) return;
                       // So is a paste that became cards: its undo takes them, not the typing
                       // before it.
                       if (in_prompt && p.take_back_paste(pcx)) return;
                       if (p.cleared_files_ && in_prompt) {
                         const bool with_text = p.cleared_files_->with_text;
                         // Files alone came back: the prompt's history holds nothing of that
                         // draft, and an undo there would bring back older text instead.
                         if (p.take_back_clear(pcx) && !with_text) return;
                       }
                       w.propagate();
                     }))
                 // Copied files and images become attachments; anything else pastes as text.
                 .capture_action<ui::kit::input::Paste>(
                     cx.listener([](HomePage& p, const ui::kit::input::Paste&, ui::Window& w, Cx& pcx) {
                       // Anywhere in the composer but the target picker's search field, where a
                       // copied file's path is text to search by, not a file for the prompt.
                       if (!p.space_search_.read(pcx.app()).focus_handle().is_focused(w)) {
                         const auto item = pcx.app().clipboard().read();
                         if (item && p.accept_clipboard_items(*item, pcx)) return;
                       }
                       w.propagate();
                     }))
                 // A press anywhere in the frame that left the keyboard nowhere (its padding, the
                 // room between the rows) hands it to the prompt: typing there is meant for the
                 // agent, never for the window's one-key shortcuts. A control the press gave the
                 // keyboard to (the target search, a menu) keeps it.
                 .on_mouse_down(ui::MouseButton::Left,
                                [weak = cx.weak_view()](const ui::MouseDownEvent&, ui::Window& w, ui::App&) {
                                  w.on_next_frame([weak](ui::Window& nw, ui::App& na) {
                                    if (nw.focused()) return;
                                    (void)weak.update(na, [&](HomePage& p, Cx& pcx) {
                                      p.composer_.update(pcx.app(), [&](ui::kit::InputState& st, auto& icx) {
                                        st.focus(nw, icx);
                                      });
                                    });
                                  });
                                })
                 .on_drag_move<ui::ExternalPaths>(
                     cx.listener([](HomePage& p, const ui::DragMoveEvent<ui::ExternalPaths>& e, ui::Window&, Cx& pcx) {
                       const bool over = e.bounds.contains(e.position);
                       if (over == p.drop_over_) return;
                       p.drop_over_ = over;
                       pcx.notify();
                     }))
                 .on_drop<ui::ExternalPaths>(
                     cx.listener([](HomePage& p, const ui::ExternalPaths& dropped, ui::Window&, Cx& pcx) {
                       p.drop_over_ = false;
                       std::vector<std::filesystem::path> paths(dropped.paths.begin(), dropped.paths.end());
                       p.add_attached_paths(paths, pcx);
                     }));
  // Files dragged over the frame light its border.
  if (drop_over_ && window.active_drag<ui::ExternalPaths>()) views::ui::accent_border_style(cx.app()).apply_to(box.style());
  if (!chips.empty()) {
    auto row = ui::div().flex_row().flex_wrap().gap(ui::rems(0.5f)).py(ui::rems(0.25f));
    for (auto& chip : chips) row = std::move(row).child(std::move(chip));
    box = std::move(box).child(std::move(row));
  }
  box = std::move(box)
            .child(ui::kit::text_input(composer_).id("home-prompt").appearance(false).text_size(look.zoomed(14)))
            .child(ui::div()
                       .flex_row()
                       .items_center()
                       .justify_between()
                       .gap(ui::rems(0.5f))
                       .child(std::move(left))
                       .child(std::move(right)));
  if (!chooser) return box;
  return ui::div().flex_col().child(std::move(*chooser)).child(std::move(box).mt(look.px(-12)));
}

ui::AnyElement HomePage::render_space_picker(ui::Window& window, Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  const auto target = effective_target();
  const auto groups = matching_target_groups(cx.app());
  // Its rows keep their height and the list scrolls: rows that gave way to the list's height
  // would squeeze together and leave nothing to scroll.
  auto list = ui::div()
                  .id("home-picker-list")
                  .flex_col()
                  .max_h(look.px(340))
                  .min_h(ui::px(0))
                  .flex_shrink(1)
                  .overflow_y_scroll()
                  .track_scroll(picker_scroll_)
                  .p(look.px(4));
  bool any = false;
  for (const auto& g : groups) {
    if (lists_.space_groups.size() > 1)
      list = std::move(list).child(ui::div()
                                       .flex_row()
                                       .flex_none()
                                       .items_center()
                                       .gap(look.px(6))
                                       .px(look.px(8))
                                       .pt(look.px(6))
                                       .pb(look.px(2))
                                       .text_size(look.px(11))
                                       .text_color(hsla(c.fg_faint()))
                                       .child(render_group_icon(cx.app(), g, look.zoomed(14), look.zoomed(9)))
                                       .child(ui::make_truncated_text(g.name)));
    for (const auto& r : g.rows) {
      any = true;
      auto row = ui::div()
                     .id("pick-" + r.id)
                     .flex_row()
                     .flex_none()
                     .items_center()
                     .gap(look.px(8))
                     .h(look.px(30))
                     .pl(look.px(14.0f * static_cast<float>(r.depth) + 8))
                     .pr(look.px(8))
                     .rounded(look.px(6))
                     .text_size(look.px(13))
                     .text_color(hsla(c.fg()))
                     .cursor_pointer()
                     .hover(ui::HoverStyle().bg(hsla(c.hover())))
                     .child(render_space_icon(cx.app(), r.picture, r.kind, look.zoomed(14)))
                     .child(ui::div().flex_1().min_w(ui::px(0)).child(ui::make_truncated_text(r.name)))
                     .on_click(cx.listener([id = r.id](HomePage& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
                       p.on_space_pick(id, pcx);
                     }));
      if (target && *target == r.id)
        row = std::move(row).child(ui::make_icon("check", look.zoomed(14), hsla(c.accent())));
      list = std::move(list).child(std::move(row));
    }
  }
  if (!any)
    list = std::move(list).child(
        ui::div().px(look.px(8)).py(look.px(6)).text_size(look.px(12)).text_color(hsla(c.fg_subtle())).child("No space matches."));
  auto picker = ui::div()
      .id("home-picker")
      .occlude()
      .flex_col()
      .flex_none()
      .w(look.px(300))
      .min_w(look.px(300))
      .rounded(look.px(10))
      .bg(hsla(c.menu()))
      .border_1()
      .border_color(hsla(c.menu_line()))
      .shadow_lg()
      .child(ui::div()
                 .p(look.px(8))
                 .border_b(1)
                 .border_color(hsla(c.menu_line()))
                 .child(ui::kit::text_input(space_search_).id("home-picker-search").text_size(look.zoomed(13))))
      .child(ui::div().relative().flex_col().min_h(ui::px(0)).flex_shrink(1).child(std::move(list)).child(
          ui::render_overlay_scrollbar("home-picker-scrollbar", picker_scroll_)));
  // It hangs under its button (30 below the button's top) and ends a margin above the page's
  // foot (the page stands 8 inside the window, and clips what passes its edge), its list the
  // shorter for it, so that it never covers the button it came from. With room below for less
  // than a few rows it keeps those, and the window's edge moves it up.
  const float below = window.viewport_size().height - look.zoomed(16) - (picker_anchor_->top() + look.zoomed(30));
  picker = std::move(picker).max_h(ui::px(std::max(below, look.zoomed(160))));
  // Its keys come before its search field's, as a menu's do: Escape closes it and gives the keys
  // back to the composer.
  picker = std::move(picker).capture_key_down(cx.listener([](HomePage& p, const ui::KeyDownEvent& e, ui::Window& w, Cx& pcx) {
    const auto& m = e.keystroke.modifiers;
    if (m.control || m.alt || m.shift || m.platform) return;
    if (p.handle_picker_key(e.keystroke.key, w, pcx)) w.stop_propagation();
  }));
  // A press of any button outside closes it, as a menu does.
  for (auto button : {ui::MouseButton::Left, ui::MouseButton::Right, ui::MouseButton::Middle, ui::MouseButton::Back,
                      ui::MouseButton::Forward})
    picker = std::move(picker).on_mouse_down_out(
        button, cx.listener([](HomePage& p, const ui::MouseDownEvent&, ui::Window&, Cx& pcx) {
          p.picker_open_ = false;
          p.picker_closed_at_ = std::chrono::steady_clock::now();
          pcx.notify();
        }));
  return ui::AnyElement(std::move(picker));
}

}  // namespace views::pages::home
