// The chat.
//
// `chat/` holds `ChatView`, one per conversation, kept in the window's pool under
// "chat:<conversation>" (`TerminalPool::get_or_create_chat_view`, `chat/chat_pool.hpp`). Its
// rules without a window are in `chat/detail/model.hpp` (the reply state and its events, merging loads and live events by message id,
// where a dropped stream resumes, the question answers, the reconnect delay); each message is a
// `MessageView` of its own (`chat/detail/parts.hpp`), drawn again only when its message, folds or choices
// change, and a long transcript draws its newest messages first and older ones as the reader nears
// the top. The live stream is a long job (`ui::start_long_job`: it holds the connection open, so
// it keeps no worker of the pool) that hands events to the view's live-event task through a
// channel. While the connection's health says the host is stuck, the composer sends nothing: what is
// typed stays in the box under a line saying why, and the view looks again every second until the
// host answers (`ChatView::host_unreachable`). The test host plays a live conversation (state `"live": true`) that streams an answer
// with a permission request and a question
// (`tests/support/fake_host_chat.cpp`).

#include "views/chat/chat_view.hpp"

#include <algorithm>
#include <chrono>
#include <utility>

#include "api/client_attachments.hpp"
#include "api/client_chat.hpp"
#include "api/client_agents.hpp"
#include "api/failure.hpp"
#include "core/text.hpp"
#include "core/url.hpp"
#include "records/unreadable.hpp"
#include "remote/connection.hpp"
#include "state/changes/changes.hpp"
#include "theme/theme.hpp"
#include "ui/kit/root.hpp"
#include "views/blocks/ui/input_text.hpp"
#include "views/chat/detail/agent_switch.hpp"
#include "views/chat/detail/parts.hpp"
#include "ui/long_job.hpp"
#include "views/common/agent_menus.hpp"
#include "views/drafts.hpp"
#include "views/dialogs.hpp"
#include "views/host_call.hpp"
#include "views/tasks/task_frame.hpp"

namespace views::chat {

namespace {

// The error's own words. An answered error that brought none would be said as nothing: that one is
// said in the program's words.
std::string failure_text(const core::AppError& error) {
  // A host that kept the message past its time is said as every other place says it.
  if (error.message().empty() || records::is_unanswered_in_time(error)) return api::failure_sentence(error);
  return error.message();
}

}  // namespace

void show_request_failure(ui::Window& window, const core::AppError& error) {
  tasks::notify_text(window, failure_text(error));
}

namespace {

using Cx = ChatView::Cx;

std::vector<api::client::AttachedFile> to_attached(const std::vector<PendingAttachment>& list) {
  std::vector<api::client::AttachedFile> out;
  out.reserve(list.size());
  for (const auto& a : list) out.push_back({a.path, a.name});
  return out;
}

}  // namespace

ChatView::ChatView(api::client::Client host, std::string conversation_id, std::optional<std::string> tool, Cx& cx)
    : conversation_id_(std::move(conversation_id)), tool_(std::move(tool)), host_(std::move(host)) {
  input_ = cx.new_view<ui::kit::InputState>([](auto&) {
    ui::kit::InputState s;
    s.placeholder("Message the agent").multi_line(1, 10);
    return s;
  });
  input_subscriptions_.push_back(cx.template subscribe<ui::kit::InputEnterEvent>(
      input_, [](ChatView& view, ui::View<ui::kit::InputState>&, const ui::kit::InputEnterEvent& e, Cx& vcx) {
        view.handle_input_event(e, vcx);
      }));
  input_subscriptions_.push_back(cx.template subscribe<ui::kit::InputChangeEvent>(
      input_, [](ChatView& view, ui::View<ui::kit::InputState>&, const ui::kit::InputChangeEvent& e, Cx& vcx) {
        view.handle_input_event(e, vcx);
      }));
  // What was typed here and never reached the agent comes back into the composer.
  if (const auto* draft = drafts::Drafts::find(cx.app(), draft_key()); draft && draft->field("message")) {
    const std::string text = *draft->field("message");
    ui::replace_input_text(cx.app(), input_, text);
  }
  load_chat(cx);
  load_context(cx);
  events_task_ =
      tasks::spawn_view_task(cx, [](tasks::ViewTask<ChatView> task) { return ChatView::run_live_events(task); });
  cx.on_release([closed = closed_](ChatView&, ui::App&) { closed->store(true); });
}

void ChatView::load_chat(Cx& cx) {
  run_host_call(
      host_,
      [id = conversation_id_](const api::client::Client& host) {
        return api::client::get_chat_since(host, id, 0);
      },
      &ChatView::finish_chat_load,
      cx);
}

void ChatView::finish_chat_load(ChatView& view, core::Result<records::ChatHistory> result, Cx& cx) {
  view.apply_chat_load(std::move(result), cx);
}

void ChatView::load_context(Cx& cx) {
  run_host_call(
      host_,
      [id = conversation_id_](const api::client::Client& host) {
        auto context = api::client::get_conversation_context(host, id);
        auto options = api::client::get_agent_options(host);
        return core::Result<ContextLoad>(ContextLoad{std::move(context), std::move(options)});
      },
      &ChatView::finish_context_load,
      cx);
}

void ChatView::finish_context_load(ChatView& view, core::Result<ContextLoad> loaded, Cx& cx) {
  view.apply_context(std::move(loaded->context), std::move(loaded->options), cx);
}

void ChatView::apply_chat_load(core::Result<records::ChatHistory> result, Cx& cx) {
  loading_ = false;
  if (!result) {
    // Why it could not be loaded; a parser's words say nothing to the user. What it names is
    // told as it is shown (`load_error`).
    load_error_ = api::load_failure_reason(result.error());
    load_failed_ = true;
  } else {
    // A history that loads after a failed one takes its failure away.
    if (std::exchange(load_failed_, false)) load_error_.reset();
    for (const auto& m : result->messages) note_whole_message(live_replay_, m);
    merge_messages(messages_, std::move(result->messages));
    result->messages.clear();
    history_ = std::move(*result);
  }
  cx.notify();
}

void ChatView::apply_context(core::Result<std::optional<records::AgentContext>> context,
                             core::Result<records::AgentOptionsCatalog> options, Cx& cx) {
  // A failed load keeps what is shown; a host that now says the conversation has no agent
  // context takes the pickers away with the context, so they never offer a stale agent. A load
  // that failed while no pickers are shown is said where they would be, with Retry.
  if (!context || !options) {
    if (!context_ || !agent_options_)
      agent_options_failure_ = api::load_failure_reason(!options ? options.error() : context.error());
    cx.notify();
    return;
  }
  context_ = std::move(*context);
  agent_options_ = std::move(*options);
  agent_options_failure_.reset();
  cx.notify();
}

void ChatView::apply_live_item(records::ChatLiveEvent event, Cx& cx) {
  apply_stream_event(reply_, reply_event::Live{event});
  if (const auto* e = std::get_if<records::ChatLiveEvent::Error>(&event)) {
    load_error_ = e->text;
    load_failed_ = false;
  } else if (const auto* m = std::get_if<records::ChatLiveEvent::Message>(&event);
             m && m->message.done && !load_failed_) {
    // A finished message ends what the stream said went wrong. A history that failed to load
    // stays told: the stream replays finished messages, which say nothing about the history.
    load_error_.reset();
  }
  merge_streamed_item(messages_, live_replay_, event);
  cx.notify();
}

std::optional<std::string> ChatView::load_error() const {
  if (!load_error_ || !load_failed_) return load_error_;
  // The live stream may show messages all the same: then the conversation is on screen, and what
  // failed is the load of its history (the whole transcript with what the agent waits on, whether
  // it runs and the modes it offers), whatever of it is missing.
  const std::string_view subject = messages_.empty() ? "this conversation" : "this conversation's history";
  return "Could not load " + std::string(subject) + ": " + *load_error_ + ".";
}

std::string ChatView::draft_key() const { return "chat:" + conversation_id_; }

void ChatView::apply_send_result(std::optional<core::AppError> error, const std::string& text, Cx& cx) {
  if (sends_in_flight_ > 0) --sends_in_flight_;
  // Taken: the kept copy goes, unless the composer holds newer text by now.
  if (!error) drafts::Drafts::confirm_sent(cx.app(), draft_key(), {{"message", text}});
  if (error) {
    const bool shown = reply_.awaiting;
    apply_stream_event(reply_, reply_event::Failed{failure_text(*error)});
    last_sent_refused_ = shown && reply_.last_sent && reply_.last_sent->text == text;
  }
  state::changes::bump(state::changes::ChangeTopic::conversations);
  cx.notify();
}

void ChatView::send_message(OutgoingMessage message, Cx& cx) {
  last_sent_refused_ = false;
  std::uint64_t after = 0;
  for (const auto& [id, m] : messages_) after = std::max(after, m.seq);
  apply_stream_event(reply_, reply_event::Sent{message, after});
  follow_tail_ = true;
  // Kept on this computer until the host took it.
  drafts::Drafts::keep(cx.app(), draft_key(), "a message to the agent", {{"message", message.text}});
  ++sends_in_flight_;
  cx.notify();
  run_host_call(
      host_,
      [id = conversation_id_, text = message.text,
       files = to_attached(message.attachments)](const api::client::Client& host) {
        return api::client::send_chat_message(host, id, text, files);
      },
      [text = message.text](ChatView& view, core::Result<void> result, Cx& vcx) {
        view.finish_send(text, std::move(result), vcx);
      },
      cx);
}

bool ChatView::awaiting_hosts_copy() const {
  if (sends_in_flight_ == 0 || !reply_.awaiting || !reply_.last_sent || reply_.last_sent->text.empty()) return false;
  return std::none_of(messages_.begin(), messages_.end(), [&](const auto& entry) {
    return entry.second.role == records::ChatRole::User && entry.second.seq > reply_.after_seq;
  });
}

void ChatView::finish_send(const std::string& text, core::Result<void> result, Cx& cx) {
  apply_send_result(result ? std::nullopt : std::optional<core::AppError>(result.error()), text, cx);
}

bool ChatView::host_unreachable() const { return host_ && remote::connection::health(*host_).stuck; }

void ChatView::watch_host_while_unreachable(Cx& cx) {
  if (host_recheck_due_ || !host_unreachable()) return;
  host_recheck_due_ = true;
  host_recheck_ = tasks::spawn_view_task(cx, [](tasks::ViewTask<ChatView> task) -> ui::Task<> {
    co_await task.app().background_timer(std::chrono::seconds(1));
    (void)task.update([](ChatView& view, Cx& vcx) {
      view.host_recheck_due_ = false;
      vcx.notify();
    });
  });
}

void ChatView::submit_input(Cx& cx) {
  auto outgoing = outgoing_from(cx.app().read(input_).text(), attachments_);
  if (!outgoing) return;
  // Nothing is sent to a host that does not answer: the text stays in the box.
  if (host_unreachable()) {
    watch_host_while_unreachable(cx);
    cx.notify();
    return;
  }
  attachments_.clear();
  ui::replace_input_text(cx.app(), input_, "");
  send_message(std::move(*outgoing), cx);
}

void ChatView::handle_input_event(const ui::kit::InputChangeEvent&, Cx& cx) {
  // What is typed is kept as it is typed; an emptied composer drops it, unless a message sent
  // from it still waits for the host's answer.
  const std::string& text = cx.app().read(input_).text();
  if (!text.empty()) drafts::Drafts::keep(cx.app(), draft_key(), "a message to the agent", {{"message", text}});
  else if (sends_in_flight_ == 0) drafts::Drafts::confirm(cx.app(), draft_key());
  cx.notify();
}

void ChatView::handle_input_event(const ui::kit::InputEnterEvent& event, Cx& cx) {
  if (!event.secondary) submit_input(cx);
}

void ChatView::answer_request(std::string request_id, bool allow, std::optional<json::Value> answers,
                              ui::Window& window, Cx& cx) {
  // The card stays as it is until the host's settled request arrives in the transcript; a refused
  // answer is said in a notification, the card's choices still there to send again.
  run_host_call(
      host_,
      [id = conversation_id_, request_id, allow, answers = std::move(answers)](const api::client::Client& host) {
        return api::client::answer_chat_request(host, id, request_id, allow, answers);
      },
      [](ChatView& view, core::Result<void> result, ui::Window& w, Cx& vcx) {
        view.finish_answer(std::move(result), w, vcx);
      },
      window, cx);
}

void ChatView::finish_answer(core::Result<void> result, ui::Window& window, Cx&) {
  if (result) return;
  show_request_failure(window, result.error());
}

QuestionSelections ChatView::card_selections(const records::ChatPart::Question& part, const ui::App& app) const {
  const auto card = answers_.find(part.id);
  QuestionSelections selections = card != answers_.end() ? card->second : QuestionSelections{};
  for (const auto& question : part.questions) {
    if (!question.options.empty()) continue;
    const auto field = free_answers_.find(free_answer_key(part.id, question.question));
    if (field == free_answers_.end()) continue;
    const std::string_view written = core::trim(app.read(field->second).text());
    if (!written.empty()) selections[question.question] = {std::string(written)};
  }
  return selections;
}

void ChatView::send_question_answers(const records::ChatPart::Question& part, ui::Window& window, Cx& cx) {
  QuestionSelections selections = card_selections(part, cx.app());
  // A card with a question left open would send an answer nobody gave, and the host would close
  // it for good; it waits for the rest instead.
  if (!every_question_answered(part.questions, selections)) return;
  json::Value answers = build_question_answers(part.questions, selections);
  answer_request(part.id, true, std::move(answers), window, cx);
}

void ChatView::choose_option(const std::string& part_id, const std::string& question, const std::string& label,
                             bool multi_select, Cx& cx) {
  views::chat::choose_option(answers_, part_id, question, label, multi_select);
  cx.notify();
}

void ChatView::set_permission_mode(std::optional<std::string> mode_id, ui::Window& window, Cx& cx) {
  if (history_) history_->permission_mode = mode_id;
  run_host_call(
      host_,
      [id = conversation_id_, mode_id](const api::client::Client& host) {
        return api::client::set_chat_permission_mode(host, id, mode_id);
      },
      [](ChatView& view, core::Result<void> result, ui::Window& w, Cx& vcx) {
        view.finish_mode_change(std::move(result), w, vcx);
      },
      window, cx);
  cx.notify();
}

void ChatView::interrupt(ui::Window& window, Cx& cx) {
  apply_stream_event(reply_, reply_event::Stopped{});
  cx.notify();
  run_host_call(
      host_,
      [id = conversation_id_](const api::client::Client& host) {
        return api::client::interrupt_chat(host, id);
      },
      [](ChatView& view, core::Result<void> result, ui::Window& w, Cx& vcx) {
        view.finish_interrupt(std::move(result), w, vcx);
      },
      window, cx);
}

// A mode change or an interrupt the host refused is told; what the view already shows stays, and
// success waits for the host's own state on the live stream.
void ChatView::finish_mode_change(core::Result<void> result, ui::Window& window, Cx&) {
  if (!result) show_request_failure(window, result.error());
}

void ChatView::finish_interrupt(core::Result<void> result, ui::Window& window, Cx&) {
  if (!result) show_request_failure(window, result.error());
}

void ChatView::toggle_fold(const std::string& key, Cx& cx) {
  follow_tail_ = false;
  if (!expanded_.erase(key)) expanded_.insert(key);
  cx.notify();
}

void ChatView::attach_files(ui::Window& window, Cx& cx) {
  ui::PathPromptOptions options;
  options.files = true;
  options.directories = false;
  options.multiple = true;
  options.prompt = "Attach";
  cx.app().services().path_prompts->prompt_for_paths(
      options, [weak = cx.weak_view(), wh = window.handle(), async = ui::AsyncApp(cx.app())](
                   std::optional<std::vector<std::filesystem::path>> paths) {
        finish_attach(std::move(paths), weak, wh, async);
      });
}

void ChatView::finish_attach(std::optional<std::vector<std::filesystem::path>> paths, ui::WeakView<ChatView> view,
                             ui::WindowHandle window, ui::AsyncApp async) {
  // Cancelled, or the dialog failed: nothing changes and nothing is said.
  if (!paths || paths->empty() || !async.is_alive()) return;
  (void)async.app().update_window(window, [&](ui::Window& w, ui::App& a) {
    (void)view.update(a, [&](ChatView& v, Cx& vcx) { v.attach_paths(std::move(*paths), w, vcx); });
  });
}

void ChatView::attach_paths(std::vector<std::filesystem::path> paths, ui::Window& window, Cx& cx) {
  run_host_call(
      host_,
      [paths = std::move(paths)](const api::client::Client& host) { return upload_attachments(paths, host); },
      [](ChatView& view, core::Result<std::vector<PendingAttachment>> result, ui::Window& w, Cx& vcx) {
        view.add_uploaded_attachments(std::move(result), w, vcx);
      },
      window, cx);
}

void ChatView::add_uploaded_attachments(core::Result<std::vector<PendingAttachment>> result, ui::Window& window,
                                        Cx& cx) {
  if (!result) return show_request_failure(window, result.error());
  for (auto& a : *result) attachments_.push_back(std::move(a));
  cx.notify();
}

void ChatView::on_attachment_remove_click(std::size_t index, Cx& cx) {
  if (index >= attachments_.size()) return;
  attachments_.erase(attachments_.begin() + static_cast<std::ptrdiff_t>(index));
  cx.notify();
}

void ChatView::retry_last_sent(Cx& cx) {
  if (!reply_.last_sent) return;
  send_message(*reply_.last_sent, cx);
}

void ChatView::retry_load(Cx& cx) {
  if (loading_ || !load_failed_) return;
  load_error_.reset();
  load_failed_ = false;
  loading_ = true;
  cx.notify();
  load_chat(cx);
}

void ChatView::dismiss_failure(Cx& cx) {
  apply_stream_event(reply_, reply_event::DismissError{});
  // A refused message comes back to the composer to be edited or sent again; what the user has
  // typed there meanwhile stays, after it.
  if (std::exchange(last_sent_refused_, false) && reply_.last_sent) {
    const auto& refused = *reply_.last_sent;
    const std::string& typed = cx.app().read(input_).text();
    std::string text = typed.empty() ? refused.text : refused.text + "\n\n" + typed;
    attachments_.insert(attachments_.begin(), refused.attachments.begin(), refused.attachments.end());
    ui::apply_replace_input_text(cx.app(), input_, std::move(text));
  }
  cx.notify();
}

void ChatView::jump_to_latest(Cx& cx) {
  follow_tail_ = true;
  recheck_tail_ = false;
  scroll_.scroll_to_bottom();
  cx.notify();
}

std::vector<menu::MenuEntry> ChatView::permission_mode_entries(const std::vector<records::ChatPermissionModeOption>& options,
                                                              const std::optional<std::string>& current,
                                                              ui::WeakView<ChatView> view) {
  // Only the mode the chat is set to is checked; a chat set to none checks none.
  std::vector<menu::MenuEntry> entries;
  entries.reserve(options.size());
  for (const auto& option : options)
    entries.push_back(menu::MenuEntry::item(option.label)
                          .with_description(option.hint)
                          .with_check(current && option.id == *current)
                          .on_select([view, id = option.id](ui::Window& w, ui::App& app) {
                            (void)view.update(app, [&](ChatView& chat, Cx& vcx) { chat.set_permission_mode(id, w, vcx); });
                          }));
  return entries;
}

void ChatView::forget_open_menu(ChatView& view) { view.open_menu_.reset(); }

void ChatView::show_menu(menu::OpenMenu opened, Cx& cx) {
  // The composer's menus hang upwards from their button.
  menu::anchor_menu(opened, ui::Corner::BottomLeft, cx.app());
  views::ui::close_menu_slot(open_menu_);
  open_menu_ = std::move(opened);
  cx.notify();
}

void ChatView::open_mode_menu(ui::Window& window, Cx& cx) {
  if (!history_) return;
  // A chat set to no mode runs in the first one offered, which the mode button names: that one is
  // checked. A mode the chat names but no longer offers checks none.
  std::optional<std::string> current = history_->permission_mode;
  if (!current && !history_->modes.empty()) current = history_->modes.front().id;
  auto entries = permission_mode_entries(history_->modes, current, cx.weak_view());
  const float z = theme::ui_zoom_factor(cx.app());
  const ui::Bounds b = *mode_button_bounds_;
  show_menu(menu::open_popup_menu(ui::Point{b.origin.x, b.origin.y - 4 * z}, std::nullopt, std::move(entries),
                                  window, cx, &ChatView::forget_open_menu),
            cx);
}

namespace {

// A picker's menu opens upward from its button, 240 wide, right edges aligned, and never closer
// than 8 to the window's left edge.
ui::Point picker_menu_point(const ui::Bounds& button, float z) {
  return {std::max(button.right() - 240 * z, 8 * z), button.top() - 4 * z};
}

ui::PickCallback switch_callback(std::shared_ptr<const ui::WeakView<ChatView>> weak) {
  return std::make_shared<const std::function<void(state::AgentPick, ui::Window&, ui::App&)>>(
      [weak = std::move(weak)](state::AgentPick pick, ui::Window& w, ui::App& app) {
        (void)weak->update(app, [&](ChatView& view, Cx& vcx) { view.switch_agent(std::move(pick), w, vcx); });
      });
}

}  // namespace

std::shared_ptr<const ui::WeakView<ChatView>> ChatView::shared_weak_handle(Cx& cx) {
  return std::make_shared<const ui::WeakView<ChatView>>(cx.weak_view());
}

void ChatView::open_agent_menu(ui::Window& window, Cx& cx) {
  if (!context_ || !agent_options_) return;
  const auto pick = agent_pick_from_context(*context_, *agent_options_);
  auto entries = ui::build_agent_launch_menu(*agent_options_, pick, true, switch_callback(shared_weak_handle(cx)));
  const float z = theme::ui_zoom_factor(cx.app());
  show_menu(menu::open_popup_menu(picker_menu_point(*agent_button_bounds_, z), 240 * z, std::move(entries),
                                  window, cx, &ChatView::forget_open_menu),
            cx);
}

void ChatView::open_model_menu(ui::Window& window, Cx& cx) {
  if (!context_ || !agent_options_) return;
  const auto pick = agent_pick_from_context(*context_, *agent_options_);
  auto entries = ui::build_agent_model_menu(agent_options_->providers, pick, switch_callback(shared_weak_handle(cx)));
  if (entries.empty()) return;
  const float z = theme::ui_zoom_factor(cx.app());
  show_menu(menu::open_popup_menu(picker_menu_point(*model_button_bounds_, z), 240 * z, std::move(entries),
                                  window, cx, &ChatView::forget_open_menu),
            cx);
}

void ChatView::switch_agent(state::AgentPick pick, ui::Window& window, Cx& cx) {
  if (!context_ || !agent_options_) return;
  const auto current = agent_pick_from_context(*context_, *agent_options_);
  const bool free = !loading_ && messages_.empty() && !reply_.awaiting;
  const SwitchKind kind = agent_switch_kind(current, pick, free);
  if (kind == SwitchKind::None) return;
  if (kind == SwitchKind::InPlace) {
    switching_agent_ = true;
    cx.notify();
    run_host_call(
        host_,
        [id = conversation_id_, seat = switch_seat(pick), model = pick.model,
         effort = pick.effort](const api::client::Client& host) {
          return api::client::set_chat_agent(host, id, seat, model, effort);
        },
        [tool = pick.tool](ChatView& view, core::Result<void> result, ui::Window& w, Cx& vcx) {
          finish_agent_switch(view, tool, std::move(result), w, vcx);
        },
        window, cx);
    return;
  }
  auto question = agent_switch_question(kind, current, pick, *agent_options_);
  if (!question) return;
  if (kind == SwitchKind::Restart) {
    dialogs::open_confirm(
        std::move(*question),
        [weak = cx.weak_view(), pick](ui::Window& w, ui::App& app) {
          (void)weak.update(app, [&](ChatView& view, Cx& vcx) { view.confirm_agent_restart(pick, w, vcx); });
        },
        window);
    return;
  }
  dialogs::open_confirm(
      std::move(*question),
      [weak = cx.weak_view(), options = state::AgentPick::chat_launch_options(pick)](ui::Window&, ui::App& app) {
        (void)weak.update(app, [&](ChatView& v, Cx& vcx) { v.confirm_new_chat(options, vcx); });
      },
      window);
}

void ChatView::confirm_agent_restart(state::AgentPick pick, ui::Window& window, Cx& cx) {
  // The agent restarts on the same session with the new account, model or effort.
  run_host_call(
      host_,
      [id = conversation_id_, seat = switch_seat(pick), model = pick.model,
       effort = pick.effort](const api::client::Client& host) {
        return change_seat_in_background(host, id, seat, model, effort);
      },
      [](ChatView& v, core::Result<void> result, ui::Window& w, Cx& vcx) {
        // A refused move changes nothing: the notice says why.
        if (!result) return tasks::notify_text(w, api::shown_error_text(result.error()));
        // The pickers show the new choice as the host's context now says it.
        v.load_context(vcx);
      },
      window, cx);
}

core::Result<void> ChatView::change_seat_in_background(const api::client::Client& host, const std::string& id,
                                                      const std::string& seat, const std::optional<std::string>& model,
                                                      const std::optional<std::string>& effort) {
  return api::client::apply_owner_seat_change(host, id, seat, model, effort);
}

void ChatView::confirm_new_chat(json::Value launch_options, Cx& cx) {
  cx.emit(NewChatRequest{std::move(launch_options), conversation_id_});
}

void ChatView::finish_agent_switch(ChatView& view, std::string tool, core::Result<void> result, ui::Window& window,
                                   Cx& cx) {
  view.apply_agent_switch(result ? std::nullopt : std::optional<core::AppError>(result.error()), std::move(tool), window,
                          cx);
}

void ChatView::apply_agent_switch(std::optional<core::AppError> error, std::string tool, ui::Window& window, Cx& cx) {
  switching_agent_ = false;
  if (error) {
    show_request_failure(window, *error);
  } else {
    tool_ = std::move(tool);
    load_context(cx);
    load_chat(cx);
  }
  cx.notify();
}

core::Result<std::vector<PendingAttachment>> upload_attachments(const std::vector<std::filesystem::path>& paths,
                                                                const api::client::Client& host) {
  // One file after another: a file that cannot be read ("notes.txt: No such file or directory")
  // or a failed upload ends the job there.
  auto stored = api::client::upload_attachments(host, paths);
  if (!stored) return std::unexpected(std::move(stored.error()));
  std::vector<PendingAttachment> out;
  for (std::size_t i = 0; i < stored->size() && i < paths.size(); ++i)
    out.push_back({std::move((*stored)[i]), api::client::attachment_upload_name(paths[i])});
  return out;
}

core::Result<void> ChatView::stream_live_events(api::client::Client host, std::string conversation_id,
                                                std::uint64_t after, std::shared_ptr<std::atomic<bool>> closed,
                                                core::Sender<records::ChatLiveEvent> tx) {
  auto streamed = api::client::stream_chat_events(
      host, conversation_id, after, [&closed] { return closed->load(); },
      [&tx](records::ChatLiveEvent event) { (void)tx.send(std::move(event)); });
  tx = {};
  return streamed;
}

ui::Task<> ChatView::run_live_events(tasks::ViewTask<ChatView> task) {
  std::uint32_t attempts = 0;
  for (;;) {
    api::client::Client host;
    std::string id;
    std::uint64_t after = 0;
    std::shared_ptr<std::atomic<bool>> closed;
    const bool alive = task.update([&](ChatView& v, Cx&) {
      host = v.host_for_stream();
      id = v.conversation_id();
      after = fetch_cursor(v.messages());
      closed = v.closed_flag();
      begin_live_stream(v.live_replay_);
    });
    if (!alive || closed->load()) co_return;

    auto [tx, rx] = core::channel<records::ChatLiveEvent>();
    // The stream holds its job for as long as it is open, so it runs as a long job with a thread
    // of its own rather than on a worker of the shared pool. The channel ends with the job.
    ui::start_long_job([host, id, after, closed, tx = std::move(tx)]() mutable {
      (void)stream_live_events(std::move(host), std::move(id), after, std::move(closed), std::move(tx));
    });

    for (;;) {
      auto event = co_await ui::recv(rx);
      if (!event) break;
      attempts = 0;
      const bool applied =
          task.update([&](ChatView& v, Cx& vcx) { v.apply_live_item(std::move(*event), vcx); });
      if (!applied) {
        closed->store(true);
        co_return;
      }
    }
    if (closed->load()) co_return;
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    const double jitter = nanos < 0 ? 0.0 : static_cast<double>((nanos % 1'000'000'000) % 1000) / 1000.0;
    co_await task.timer(reconnect_delay(attempts, jitter));
    if (attempts != UINT32_MAX) ++attempts;
  }
}

}  // namespace views::chat
