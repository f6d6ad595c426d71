/*
 * Builds the chat view's element tree afresh on every render and handles its scrolling, presses
 * and Escape. ChatRender borrows the view, window and context for one call, so it must not outlive
 * it: render() lays out the scrolled transcript and calls render_composer() for the box below.
 * Scroll decisions use the measurements of the last layout, and the follow, paging and room fields
 * of ChatView carry them from frame to frame. Handlers that run later reach the view through a
 * weak handle, and the scroll handlers set flags that the next render() acts on.
 */
#include <algorithm>
#include <cmath>
#include <iterator>

#include "state/page_prefs.hpp"
#include "theme/kit.hpp"
#include "theme/theme.hpp"
#include "ui/kit/controls.hpp"
#include "ui/kit/text_input.hpp"
#include "views/blocks/chips.hpp"
#include "views/blocks/chrome.hpp"
#include "views/blocks/controls.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/ui/logos.hpp"
#include "views/blocks/runs.hpp"
#include "views/chat/detail/agent_switch.hpp"
#include "views/chat/chat_view.hpp"

#include <iterator>
#include "views/blocks/anim.hpp"
#include "views/common/picker_bar.hpp"
#include "views/blocks/ui/children.hpp"

namespace views::chat {

namespace {

// Used both to resume following and to offer the Latest button, so the two agree: 20 pixels from
// the end the view may follow, at 30 the button may show.
constexpr float kNearBottom = 24;  // pixels, not scaled
// How close to the top of what is drawn the reader gets before older messages are drawn too.
constexpr float kOlderMargin = 300;

}  // namespace

// Appends to out, leaving what is there; (0, 3) adds three equal dots. An empty or reversed range
// must leave here, because a negative difference cast to size_t would ask reserve() for an
// enormous size.
void ChatView::push_working_dots(ui::App& app, std::vector<ui::AnyElement>& out, std::int32_t first, std::int32_t end) {
  if (end <= first) return;
  out.reserve(out.size() + static_cast<std::size_t>(end - first));
  const ui::Look look(app);
  for (std::int32_t i = first; i < end; ++i)
    out.push_back(ui::div()
                      .w(ui::px(4 * look.z))
                      .h(ui::px(4 * look.z))
                      .flex_none()
                      .rounded_full()
                      .bg(ui::hsla(look.c().fg_faint())));
}

// The whole chip is the remove button. Its id and its handler both use the position in the list,
// so they hold only for the list as drawn: after 1 of 0, 1, 2 is removed, the old 2 is drawn as
// attachment-1.
ui::AnyElement ChatView::render_pending_attachment(ui::App& app, const PendingAttachment& attachment,
                                                   std::size_t position, ui::WeakView<ChatView> view) {
  return ui::AnyElement(ui::div()
                            .id("attachment-" + std::to_string(position))
                            .cursor_pointer()
                            .on_click([view, position](const ui::ClickEvent&, ui::Window&, ui::App& a) {
                              (void)view.update(a, [&](ChatView& v, ChatView::Cx& vcx) { v.on_attachment_remove_click(position, vcx); });
                            })
                            .child(render_attachment_chip(app, attachment.name)));
}

std::vector<ui::AnyElement> render_attachment_chips(ui::App& app, const std::vector<PendingAttachment>& attachments,
                                                    ui::WeakView<ChatView> view) {
  ui::ElementList chips;
  views::ui::extend_children_from_items(chips, attachments, [&](const PendingAttachment& attachment, std::size_t position) {
    return ChatView::render_pending_attachment(app, attachment, position, view);
  });
  return std::vector<ui::AnyElement>(std::make_move_iterator(chips.begin()), std::make_move_iterator(chips.end()));
}

// The render of the chat view and its handlers, kept apart from the state.
struct ChatRender {
  ChatView& v;
  ui::Window& window;
  ChatView::Cx& cx;
  std::shared_ptr<const theme::ThemeColors> colors = theme::get_or_build_current(cx.app());
  float z = theme::ui_zoom_factor(cx.app());

  ui::Hsla c(const theme::Color& color) const { return theme::to_ui(color); }
  // Scales a design size by the zoom: px(14) at a zoom of 1.5 gives 21 pixels. Sizes given to
  // helpers as plain floats, as with make_icon(), have to be multiplied by z by hand.
  ui::Length px(float value) const { return ui::px(value * z); }

  template <typename F>
  ui::Handler<ui::ClickEvent> click(F f) {
    // The weak handle keeps a handler from holding the view alive. The result of update() is
    // dropped, so a click that no longer finds its view is ignored.
    return [weak = cx.weak_view(), f = std::move(f)](const ui::ClickEvent&, ui::Window& w, ui::App& app) mutable {
      (void)weak.update(app, [&](ChatView& view, ChatView::Cx& vcx) { f(view, w, vcx); });
    };
  }

  // The same 768 scaled pixels as the composer's column, so messages and box line up. flex_none
  // keeps the list's flex column from squeezing the rows to fit; they overflow and scroll instead.
  ui::AnyElement row(ui::AnyElement child) {
    return ui::div().w_full().max_w(px(768)).mx_auto().flex_none().child(std::move(child));
  }

  ui::AnyElement skeleton() {
    return ui::div()
        .id("chat-loading")
        .flex_col()
        .gap(px(12))
        .child(ui::div().w(px(240)).h(px(40)).rounded(px(14)).ml_auto().bg(c(colors->control_active())))
        .child(ui::div().w(px(420)).max_w(ui::relative(1)).h(px(16)).rounded(px(4)).bg(c(colors->control_active())));
  }

  ui::AnyElement empty_state() {
    auto hints = ui::div()
                     .flex_row()
                     .flex_wrap()
                     .items_center()
                     .gap(ui::rems(0.25f))
                     .text_size(px(12))
                     .text_color(c(colors->fg_faint()))
                     .child(views::ui::render_key_cap(*colors, z, "Enter"))
                     .child(ui::text("sends \u00b7"))
                     .child(views::ui::render_key_cap(*colors, z, "Shift"))
                     .child(views::ui::render_key_cap(*colors, z, "Enter"))
                     .child(ui::text("adds a line \u00b7"))
                     .child(views::ui::render_key_cap(*colors, z, "Esc"))
                     .child(ui::text("stops the agent"));
    auto column = ui::div().id("chat-empty").flex_col().gap(ui::rems(0.5f)).pb(ui::rems(0.5f));
    // A builder step consumes the element and returns it, so a step taken under a condition has to
    // assign the result back to the variable, here and in the other methods.
    if (v.tool_) column = std::move(column).child(ui::make_agent_tool_logo(cx.app(), *v.tool_, 20 * z));
    return std::move(column)
        .child(ui::div().text_size(px(15)).font_medium().text_color(c(colors->fg())).child(ui::text("What should the agent do?")))
        .child(ui::div().text_size(px(13)).text_color(c(colors->fg_subtle())).child(
            ui::text("It answers here, with its tool calls as rows and its questions as cards.")))
        .child(std::move(hints));
  }

  ui::AnyElement thinking_row() {
    std::vector<ui::AnyElement> three;
    ChatView::push_working_dots(cx.app(), three, 0, 3);
    auto dots = ui::div().flex_row().gap(ui::rems(0.25f)).children(std::move(three));
    ui::AnyElement shown;
    if (cx.app().reduced_motion()) {
      shown = std::move(dots);
    } else {
      shown = ui::with_animation<ui::Div>(
          std::move(dots), "chat-working",
          ui::Animation{std::chrono::milliseconds(1400), true, ui::easing::ease_in_out_quad},
          views::anim::pulse());
    }
    return ui::div()
        .id("chat-thinking")
        .h(px(24))
        .flex_row()
        .items_center()
        .gap(ui::rems(0.5f))
        .text_size(px(13))
        .text_color(c(colors->fg_faint()))
        .child(std::move(shown))
        .child(ui::text("Thinking\u2026"));
  }

  ui::AnyElement retry_pill(std::string id, ui::Handler<ui::ClickEvent> on_click) {
    return ui::div()
        .id(std::move(id))
        .h(px(24))
        .px(px(10))
        .rounded_full()
        .flex_row()
        .items_center()
        .border(1)
        .border_color(c(colors->line()))
        .bg(c(colors->control()))
        .cursor_pointer()
        .text_size(px(12))
        .font_medium()
        .text_color(c(colors->fg_subtle()))
        .hover(ui::HoverStyle().bg(c(colors->control_active())).text_color(c(colors->fg())))
        .on_click(std::move(on_click))
        .child(ui::text("Retry"));
  }

  // The history's load failure with its Retry; a failure the live stream told stands alone.
  ui::AnyElement load_error_row() {
    auto line = ui::div().id("chat-load-error").text_size(px(12)).text_color(c(colors->danger())).child(ui::text(*v.load_error()));
    if (!v.load_failed_) return line;
    return ui::div().flex_row().flex_wrap().items_center().gap(px(8)).child(std::move(line)).child(retry_pill(
        "chat-load-retry", click([](ChatView& view, ui::Window&, ChatView::Cx& vcx) { view.retry_load(vcx); })));
  }

  // The message the host refused, where the user's own message would stand and faded, so that
  // it reads as not sent rather than lost while the failure row under it offers Retry; it is not
  // part of the transcript (only the host's copy is). A message the host has not yet taken is
  // drawn the same way while its post is out, so the user sees what they sent while they wait.
  ui::AnyElement unsent_bubble(const std::string& text, const char* id = "chat-unsent") {
    auto bubble = ui::div()
                      .id(id)
                      .max_w(ui::relative(0.85f))
                      .rounded(px(14))
                      .border(1)
                      .border_color(c(colors->line()))
                      .py(px(7))
                      .px(px(13))
                      .text_size(px(14))
                      .line_height(px(24))
                      .text_color(c(colors->fg_subtle()))
                      .child(ui::text(text));
    return ui::div().w_full().flex_row().justify_end().child(std::move(bubble));
  }

  // Needs reply_.error to be set, which render() checks first. The error text is left out when the
  // transcript already shows it; the close button stays, and so does Retry if a sent message is
  // remembered.
  ui::AnyElement failure_row(const std::vector<const records::ChatMessage*>& ordered) {
    auto failure = ui::div().id("chat-failure").flex_row().flex_wrap().items_center().gap(ui::rems(0.5f));
    if (!error_already_shown(ordered, *v.reply_.error))
      failure = std::move(failure).child(
          ui::div().flex_shrink().text_size(px(12)).text_color(c(colors->danger())).child(ui::text(*v.reply_.error)));
    if (v.reply_.last_sent)
      failure = std::move(failure).child(retry_pill(
          "chat-retry", click([](ChatView& view, ui::Window&, ChatView::Cx& vcx) { view.retry_last_sent(vcx); })));
    return std::move(failure).child(
        ui::make_icon_box(cx.app(), "chat-dismiss-failure", "close", 28 * z)
            .on_click(click([](ChatView& view, ui::Window&, ChatView::Cx& vcx) { view.dismiss_failure(vcx); })));
  }

  // Gathers what the row's look depends on into one MessageRow and compares it with the one the
  // existing view was built from. Whatever is to change how a message is drawn must therefore be
  // part of MessageRow, or the cached row stays on screen as it was.
  ui::AnyElement message_row(const records::ChatMessage& m, bool studio) {
    auto it = v.rows_.find(m.id);
    // expanded_ is sorted, so a message's folds lie together: the scan starts at the prefix and
    // stops at the first entry without it. The colon ends the id, so the prefix m1: takes m1:2 but
    // not m10:2.
    auto fold_prefix = m.id + ":";
    std::set<std::string> folds;
    for (auto f = v.expanded_.lower_bound(fold_prefix); f != v.expanded_.end() && f->starts_with(fold_prefix); ++f)
      folds.insert(*f);
    QuestionChoices choices;
    std::map<std::string, ui::View<ui::kit::InputState>> free_answers;
    std::set<std::string> answerable;
    for (const auto& part : m.parts)
      if (const auto* q = std::get_if<records::ChatPart::Question>(&part)) {
        if (auto a = v.answers_.find(q->id); a != v.answers_.end()) choices.insert(*a);
        // A question without options is answered in words: its field lives with the chat, so
        // what is written survives the row's new views.
        if (q->status != "pending") continue;
        // Runs on each draw of a pending question, but creates a field only when its key, made
        // from the question's id and text, is not known yet. Later draws find the same field with
        // the words in it.
        for (const auto& question : q->questions) {
          if (!question.options.empty()) continue;
          auto key = free_answer_key(q->id, question.question);
          auto field = v.free_answers_.find(key);
          if (field == v.free_answers_.end()) {
            field = v.free_answers_
                        .emplace(key, cx.app().new_view<ui::kit::InputState>([](ui::Context<ui::kit::InputState>&) {
                          ui::kit::InputState state;
                          state.placeholder("Your answer").multi_line(1, 6);
                          return state;
                        }))
                        .first;
            // Words written can make the card sendable, which the row shows.
            v.input_subscriptions_.push_back(cx.template subscribe<ui::kit::InputChangeEvent>(
                field->second,
                [](ChatView&, ui::View<ui::kit::InputState>&, const ui::kit::InputChangeEvent&, ChatView::Cx& vcx) {
                  vcx.notify();
                }));
          }
          free_answers.emplace(std::move(key), field->second);
        }
        // Only pending questions get this far. The id is in the set just while every question of
        // the card has an answer, and as the set is part of the row compared below, a change in
        // that state rebuilds the row.
        if (every_question_answered(q->questions, v.card_selections(*q, cx.app()))) answerable.insert(q->id);
      }
    // A row whose message, folds or choices changed is drawn by a new view in this very frame;
    // the others keep their cached elements and layout.
    MessageRow wanted{m, std::move(folds), std::move(choices), studio, std::move(free_answers), std::move(answerable)};
    const bool fresh = it == v.rows_.end();
    // fresh is tested first because the end iterator must not be read. A changed row replaces its
    // view under the same key, so the map keeps one view per message id.
    if (fresh || !(cx.app().read(it->second).row() == wanted)) {
      MessageRow row = std::move(wanted);
      auto view = cx.app().new_view<MessageView>([&](auto&) { return MessageView(cx.weak_view(), std::move(row)); });
      if (fresh) {
        it = v.rows_.emplace(m.id, std::move(view)).first;
      } else {
        it->second = std::move(view);
      }
    }
    return row(ui::cached(it->second));
  }

  ui::AnyElement composer() {
    ui::App& app = cx.app();
    const auto ordered = messages_in_order(v.messages_);
    const bool working = working_state(ordered, v.reply_).working;
    const bool unreachable = v.host_unreachable();
    if (unreachable) v.watch_host_while_unreachable(cx);
    // No value from outgoing_from() means there is nothing to send. With the host unreachable it
    // is not even asked, and the button is drawn disabled whatever was typed.
    const bool sendable = !unreachable && outgoing_from(app.read(v.input_).text(), v.attachments_).has_value();
    const auto* mode = current_mode(v.history_);

    auto box = ui::div()
                   .id("chat-composer")
                   .w_full()
                   .flex_col()
                   .gap(px(6))
                   .rounded(px(12))
                   .border(1)
                   .border_color(c(colors->line()))
                   .bg(c(colors->panel()))
                   .py(ui::rems(0.5f))
                   .px(ui::rems(0.75f));
    if (!v.attachments_.empty())
      box = std::move(box).child(
          ui::div().flex_row().flex_wrap().gap(ui::rems(0.25f)).children(render_attachment_chips(app, v.attachments_, cx.weak_view())));
    box = std::move(box).child(
        ui::kit::text_input(v.input_).id("chat-input").appearance(false).text_size(14 * z).line_height(24 * z));

    auto buttons = ui::div().flex_row().items_center().gap(px(6));
    buttons = std::move(buttons).child(
        ui::make_icon_box(cx.app(), "chat-attach", "paperclip", 28 * z)
            .on_click(click([](ChatView& view, ui::Window& w, ChatView::Cx& vcx) { view.attach_files(w, vcx); })));
    if (mode) {
      auto bounds = v.mode_button_bounds_;
      buttons = std::move(buttons).child(
          ui::div()
              .id("chat-mode")
              .h(px(28))
              .px(ui::rems(0.5f))
              .rounded(px(6))
              .flex_row()
              .items_center()
              .gap(ui::rems(0.25f))
              .cursor_pointer()
              .text_size(px(12))
              .text_color(c(colors->fg_subtle()))
              .when(v.open_menu_.has_value(), [&](ui::Div d) { return std::move(d).bg(c(colors->hover())); })
              .hover(ui::HoverStyle().bg(c(colors->hover())))
              .relative()
              .on_click(click([](ChatView& view, ui::Window& w, ChatView::Cx& vcx) { view.open_mode_menu(w, vcx); }))
              .child(ui::make_shared_cell_canvas(bounds))
              .child(ui::text(mode->label))
              .child(ui::make_icon("chevron-down", 12 * z, c(colors->fg_faint()))));
    }
    buttons = std::move(buttons).child(ui::div().flex_grow());
    // Stop and send share one place, so there is no send button while the agent works. Escape
    // reaches the same interrupt() as the stop button.
    if (working) {
      buttons = std::move(buttons).child(
          ui::build_icon_button(ui::Look(cx.app()), {.id = "chat-stop", .hover = c(colors->fg_subtle())},
                                    ui::make_icon("stop", 12 * z, c(colors->panel())))
              .bg(c(colors->fg()))
              .on_click(click([](ChatView& view, ui::Window& w, ChatView::Cx& vcx) { view.interrupt(w, vcx); })));
    } else {
      // Nothing to send: the arrow stays, faint, without the pointer or a hover.
      auto send = ui::build_icon_button(
                      ui::Look(cx.app()),
                      {.id = "chat-send", .enabled = sendable, .hover = c(colors->accent_bright())},
                      ui::make_icon("arrow-up", 14 * z, c(sendable ? colors->on_accent() : colors->fg_faint())))
                      .on_click(click([](ChatView& view, ui::Window&, ChatView::Cx& vcx) { view.submit_input(vcx); }));
      if (sendable) send = std::move(send).bg(c(colors->accent()));
      buttons = std::move(buttons).child(std::move(send));
    }
    box = std::move(box).child(std::move(buttons));
    if (unreachable)
      box = std::move(box).child(ui::div()
                                     .id("chat-unreachable")
                                     .text_size(px(12))
                                     .text_color(c(colors->fg_faint()))
                                     .child(ui::text("The host is not answering. What you type stays here; send it once the host is back.")));
    auto column = ui::div().mx_auto().w_full().max_w(px(768)).flex_col();
    // The agent and model buttons sit on the box's top edge once the context and the host's
    // choices are in; the studio runs chats on the host's defaults and shows none.
    const bool studio = state::page_prefs::app_mode() == records::AppMode::Studio;
    // Both parts are needed, since the pick is worked out from the context against the options.
    // While either is missing the box stands alone, or under the failure notice when there is one.
    if (v.context_ && v.agent_options_ && !studio) {
      ui::PickerBar bar;
      bar.id_prefix = "chat";
      bar.catalog = *v.agent_options_;
      bar.pick = agent_pick_from_context(*v.context_, *v.agent_options_);
      bar.model_bounds = v.model_button_bounds_;
      bar.agent_bounds = v.agent_button_bounds_;
      bar.menu_open = v.open_menu_.has_value();
      bar.disabled = v.switching_agent_ || working;
      bar.on_agent_click = [weak = cx.weak_view()](ui::Window& w, ui::App& a) {
        (void)weak.update(a, [&](ChatView& view, ChatView::Cx& vcx) { view.open_agent_menu(w, vcx); });
      };
      bar.on_model_click = [weak = cx.weak_view()](ui::Window& w, ui::App& a) {
        (void)weak.update(a, [&](ChatView& view, ChatView::Cx& vcx) { view.open_model_menu(w, vcx); });
      };
      column = std::move(column).child(ui::render_agent_model_pickers(app, std::move(bar)));
      // The negative margin pulls the box up by 12 scaled pixels (18 at a zoom of 1.5), so that it
      // overlaps the pickers' lower edge; the failure notice below gets the same overlap.
      box = std::move(box).mt(px(-12));
    } else if (v.agent_options_failure_ && !studio) {
      // The choices could not be had: said where they would be; what is typed below stays.
      column = std::move(column).child(ui::render_agent_choices_failed(
          app, "chat", *v.agent_options_failure_, [weak = cx.weak_view()](ui::Window&, ui::App& a) {
            (void)weak.update(a, [](ChatView& view, ChatView::Cx& vcx) {
              // Cleared before the load starts, so that this reset cannot wipe out a failure told
              // by the new load.
              view.agent_options_failure_.reset();
              view.load_context(vcx);
              vcx.notify();
            });
          }));
      box = std::move(box).mt(px(-12));
    }
    return ui::div().flex_none().pb(ui::rems(0.5f)).child(std::move(column).child(std::move(box)));
  }

  ui::AnyElement render() {
    ui::App& app = cx.app();
    // Following the newest message.
    const ui::Point offset = v.scroll_.offset();
    // offset.y runs from 0 at the top to -max.y at the end, so the sum is what is left below the
    // view: -880 with a maximum of 900 gives 20, near enough to follow. The clamp covers an offset
    // past the end.
    const ui::Point max = v.scroll_.max_offset();
    const float distance = std::max(offset.y + max.y, 0.0f);
    // Following resumes only on a recheck (a wheel turn down, a button released) or when the
    // content hardly scrolls. Testing the distance on every frame would catch a reader again who
    // has just turned the wheel up by a few pixels. The flag is spent here whether or not the end
    // is near.
    if (max.y <= kNearBottom || v.recheck_tail_) {
      v.recheck_tail_ = false;
      if (distance <= kNearBottom) v.follow_tail_ = true;
    }
    if (v.follow_tail_) v.scroll_.scroll_to_bottom();

    const bool studio = state::page_prefs::app_mode() == records::AppMode::Studio;
    const auto ordered = messages_in_order(v.messages_);
    const Working work = working_state(ordered, v.reply_);
    // Pointers into the view's messages, good only while messages_ is left alone during this
    // render. Hidden messages drop out here, but working_state() and failure_row() look at the
    // full ordered list.
    std::vector<const records::ChatMessage*> shown;
    shown.reserve(ordered.size());
    for (std::size_t i = 0; i < ordered.size(); ++i)
      if (keep_transcript_message(*ordered[i])) shown.push_back(ordered[i]);

    // A long transcript draws its newest messages; reaching the top of them draws older ones,
    // keeping the messages in sight where they were.
    // The older messages' room lies above the drawn ones: the reader nears them at its foot.
    bool paged = false;
    // One page a frame, each measured before the next: a reader who went far up into the room
    // (a fast wheel, the bar dragged) gets page after page until the messages reach the view.
    if (!v.paging_ && !v.follow_tail_ && shown.size() > v.shown_limit_ && max.y > 0 &&
        offset.y > -(v.older_room_ + kOlderMargin * z)) {
      // At zoom 1 with a room of 1000 the drawn messages begin near offset -1000, so a page is
      // added once the offset rises above -1300. paging_ bars another page until the callback
      // below has corrected the offset.
      v.shown_limit_ += kMessagePage;
      paged = true;
      v.paging_ = true;
      window.on_next_frame([scroll = v.scroll_, old_offset = offset.y, old_max = max.y, weak = cx.weak_view()](ui::Window& w,
                                                                                                            ui::App& a) {
        // The new page's height is known only after its layout, hence the wait for the next frame.
        // If the maximum grew from 2000 to 2600, an offset of -250 becomes -850, which keeps the
        // same messages in sight.
        const float grown = scroll.max_offset().y - old_max;
        scroll.set_offset(ui::Point{scroll.offset().x, old_offset - grown});
        w.repaint();
        (void)weak.update(a, [](ChatView& view, ChatView::Cx& vcx) {
          // Cleared after the offset is corrected, so that the render asked for here measures from
          // the right position and adds a further page if the reader is still too near the top.
          view.paging_ = false;
          vcx.notify();
        });
      });
    }
    // With 130 messages and a limit of 100 the first 30 stay undrawn. The test guards the
    // subtraction, which would wrap in unsigned arithmetic for a short transcript.
    const std::size_t first = shown.size() > v.shown_limit_ ? shown.size() - v.shown_limit_ : 0;
    // Messages not drawn yet keep room above at the mean height of those drawn, so the bar tells
    // where the view is in the whole conversation. The mean is taken again only as a page is
    // added (what is in sight then is kept in place), so the room does not wander meanwhile.
    if (first == 0) {
      v.older_mean_ = 0;
    } else if ((v.older_mean_ <= 0 || paged) && v.drawn_count_ > 0 && max.y > 0) {
      // max.y, older_room_ and drawn_count_ all still describe the last frame here; setting the
      // two fields any earlier would mix two frames. With a maximum of 1400, a view 600 high, no
      // room and 40 drawn, the mean is 50 pixels, gaps included, and 30 undrawn messages get a
      // room of 1500.
      const float content = max.y + v.scroll_.bounds().size.height;
      v.older_mean_ = std::max(content - v.older_room_, 0.0f) / static_cast<float>(v.drawn_count_);
    }
    v.older_room_ = static_cast<float>(first) * v.older_mean_;
    v.drawn_count_ = shown.size() - first;

    auto list = ui::div()
                    .id("chat-list")
                    .size_full()
                    .flex_col()
                    .gap(px(20))
                    .pt(ui::rems(1))
                    .pb(ui::rems(1.5f))
                    .mx(px(-6))
                    .px(px(6))
                    .overflow_y_scroll()
                    .track_scroll(v.scroll_)
                    .on_scroll_wheel([weak = cx.weak_view()](const ui::ScrollWheelEvent& e, ui::Window&, ui::App& a) {
                      (void)weak.update(a, [&](ChatView& view, ChatView::Cx& vcx) { view.handle_list_scroll_wheel(e, vcx); });
                    });
    // With no messages, the skeleton, the hints or an unsent bubble sit at the bottom, next to the
    // composer.
    if (v.messages_.empty()) list = std::move(list).justify_end();
    if (v.older_room_ > 0) list = std::move(list).child(ui::div().id("chat-older-room").flex_none().h(ui::px(v.older_room_)));
    if (first > 0)
      list = std::move(list).child(row(ui::div()
                                           .id("chat-older")
                                           .flex_row()
                                           .justify_center()
                                           .text_size(px(12))
                                           .text_color(c(colors->fg_faint()))
                                           .child(ui::text("Earlier messages\u2026"))));
    if (v.messages_.empty() && v.loading_) list = std::move(list).child(row(skeleton()));
    if (!work.working && v.messages_.empty() && !v.loading_ && !v.load_error_ && !v.reply_.error)
      list = std::move(list).child(row(empty_state()));
    // Rows of messages no longer drawn go.
    std::set<std::string> drawn;
    for (std::size_t i = first; i < shown.size(); ++i) {
      drawn.insert(shown[i]->id);
      list = std::move(list).child(message_row(*shown[i], studio));
    }
    // Folds, choices and written answers live in ChatView and not in the row, so a dropped row
    // gets them back when its message is drawn again.
    std::erase_if(v.rows_, [&](const auto& entry) { return !drawn.contains(entry.first); });
    // Relies on awaiting_hosts_copy() holding only while last_sent is set, as the text is read
    // without a check.
    if (v.awaiting_hosts_copy()) list = std::move(list).child(row(unsent_bubble(v.reply_.last_sent->text, "chat-pending")));
    if (work.working && !work.with_parts) list = std::move(list).child(row(thinking_row()));
    // A reply's failure takes the place of a load error, so at most one failure row is drawn. A
    // refused message without text gets no bubble, but the failure row still offers Retry.
    if (v.reply_.error) {
      if (v.last_sent_refused_ && v.reply_.last_sent && !v.reply_.last_sent->text.empty())
        list = std::move(list).child(row(unsent_bubble(v.reply_.last_sent->text)));
      list = std::move(list).child(row(failure_row(ordered)));
    } else if (v.load_error_) {
      list = std::move(list).child(row(load_error_row()));
    }

    // The area sees presses before the rows do: a row that keeps its click to itself (a tool
    // call's fold) still stops the following.
    auto area = ui::div().relative().flex_grow().min_h(ui::px(0)).w_full().child(std::move(list));
    // The kit's bar over the list's right edge: it takes no width from the messages and shows
    // only while there is something to scroll.
    area = std::move(area).child(ui::div().absolute().top(ui::px(0)).bottom(ui::px(0)).right(ui::px(0)).child(
        ui::kit::Scrollbar("chat-scrollbar", ui::kit::ScrollSource::vertical(v.scroll_))));
    // Each capture call takes one button, hence the loop. The scrollbar lies inside the area too,
    // so a press on it also stops the following and its release asks for a recheck.
    for (const auto button : {ui::MouseButton::Left, ui::MouseButton::Right, ui::MouseButton::Middle}) {
      area = std::move(area)
                 .capture_mouse_down(button, [weak = cx.weak_view()](const ui::MouseDownEvent&, ui::Window&, ui::App& a) {
                   (void)weak.update(a, [](ChatView& view, ChatView::Cx& vcx) { view.handle_list_mouse_down(vcx); });
                 })
                 .capture_mouse_up(button, [weak = cx.weak_view()](const ui::MouseUpEvent&, ui::Window&, ui::App& a) {
                   (void)weak.update(a, [](ChatView& view, ChatView::Cx& vcx) { view.handle_list_mouse_up(vcx); });
                 });
    }
    // While following, new content can make the last layout's distance large for a frame; the
    // first test keeps the button from flashing up then.
    if (!v.follow_tail_ && distance > kNearBottom) {
      area = std::move(area).child(
          ui::div()
              .absolute()
              .left(ui::px(0))
              .right(ui::px(0))
              .bottom(px(12))
              .flex_row()
              .justify_center()
              .child(ui::div()
                         .id("chat-latest")
                         .h(px(28))
                         .px(ui::rems(0.75f))
                         .rounded_full()
                         .flex_row()
                         .items_center()
                         .gap(px(6))
                         .border(1)
                         .border_color(c(colors->line()))
                         .bg(c(colors->panel()))
                         .cursor_pointer()
                         .text_size(px(12))
                         .font_medium()
                         .text_color(c(colors->fg_subtle()))
                         .hover(ui::HoverStyle().text_color(c(colors->fg())))
                         .on_click(click([](ChatView& view, ui::Window&, ChatView::Cx& vcx) { view.jump_to_latest(vcx); }))
                         .child(ui::make_icon("arrow-down", 12 * z, c(colors->fg_subtle())))
                         .child(ui::text("Latest"))));
    }

    // The area grows and, with its minimum height of 0, may shrink below its content, so a long
    // transcript scrolls instead of pushing the composer out of the view.
    return ui::div()
        .id("chat-view")
        .key_context("ChatView")
        .track_focus(v.focus_handle_)
        .size_full()
        .flex_col()
        .min_h(ui::px(0))
        .px(px(8))
        .bg(c(colors->app()))
        .text_color(c(colors->fg()))
        .on_key_down([weak = cx.weak_view()](const ui::KeyDownEvent& e, ui::Window& w, ui::App& a) {
          (void)weak.update(a, [&](ChatView& view, ChatView::Cx& vcx) { view.handle_escape_key(e, w, vcx); });
        })
        .on_drop<ui::ExternalPaths>([weak = cx.weak_view()](const ui::ExternalPaths& dropped, ui::Window& w, ui::App& a) {
          std::vector<std::filesystem::path> paths(dropped.paths.begin(), dropped.paths.end());
          (void)weak.update(a, [&](ChatView& view, ChatView::Cx& vcx) { view.attach_paths(std::move(paths), w, vcx); });
        })
        .child(std::move(area))
        .child(render_composer(v, window, cx))
        .child(views::ui::render_open_menu(app, v.open_menu_));
  }
};

ui::AnyElement render_chat_view(ChatView& view, ui::Window& window, ChatView::Cx& cx) {
  return ChatRender{view, window, cx}.render();
}

ui::AnyElement ChatView::render(ui::Window& window, Cx& cx) { return render_chat_view(*this, window, cx); }

ui::AnyElement render_composer(ChatView& view, ui::Window& window, ChatView::Cx& cx) {
  return ChatRender{view, window, cx}.composer();
}

// A positive dy moves toward older messages and stops the following at once. A negative one does
// not resume it directly but leaves the next render() to decide from the distance to the end. A
// purely sideways turn changes nothing.
void ChatView::handle_list_scroll_wheel(const ui::ScrollWheelEvent& event, Cx& cx) {
  const float dy = event.delta.pixels(20).y;
  if (dy > 0) follow_tail_ = false;
  if (dy < 0) recheck_tail_ = true;
  if (dy != 0) cx.notify();
}

// Keeps new messages from pulling the list away under a held button. No redraw is asked for, since
// the flag matters only at the next render().
void ChatView::handle_list_mouse_down(Cx&) { follow_tail_ = false; }

// A press that left the view within kNearBottom of the end resumes the following at the next
// render(), so a plain click there does not end it. notify() makes sure that render comes.
void ChatView::handle_list_mouse_up(Cx& cx) {
  recheck_tail_ = true;
  cx.notify();
}

// Takes Escape only when there is work to stop. With a menu open or nothing running it returns
// without stopping the key, so other handlers can still get it; the menu test keeps an Escape
// meant for the menu from also interrupting the agent.
void ChatView::handle_escape_key(const ui::KeyDownEvent& event, ui::Window& window, Cx& cx) {
  if (event.keystroke.key != "escape") return;
  if (open_menu_.has_value()) return;
  if (!working_state(messages_in_order(messages_), reply_).working) return;
  interrupt(window, cx);
  window.stop_propagation();
}

}  // namespace views::chat
