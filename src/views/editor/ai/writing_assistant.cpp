/*
 * Connects a writing prompt to the host's assistant and folds the streamed answer into the state
 * the prompt shows. run_writing_thread blocks in the backend and sends each event as a message,
 * then one last message marked finished; apply_event is made for the events and apply_finished for
 * that end, in this order. The remaining functions choose the chips, the default action and the
 * placeholder by whether the selection is blank.
 */
#include "views/editor/ai/writing_assistant.hpp"

#include <utility>
#include <variant>

#include "api/client_host.hpp"
#include "core/unicode_case.hpp"

namespace views::block_editor::ai {

namespace {

class HostWritingBackend final : public WritingBackend {
 public:
  explicit HostWritingBackend(api::client::Client client) : client_(std::move(client)) {}
  core::Result<records::WritingStatus> status() override { return api::client::get_writing(client_); }
  core::Result<void> generate(const records::WritingRequest& request, const std::function<bool()>& stop,
                              const std::function<void(records::WritingEvent)>& sink) override {
    return api::client::generate_writing(client_, request, stop, sink);
  }

 private:
  api::client::Client client_;
};

}  // namespace

std::shared_ptr<WritingBackend> host_writing_backend(api::client::Client client) {
  return std::make_shared<HostWritingBackend>(std::move(client));
}

void AiPhase::apply_event(const records::WritingEvent& event) {
  AiPhase& phase = *this;
  using K = AiPhase::Kind;
  if (const auto* e = std::get_if<records::WritingEvent::Error>(&event)) {
    phase = AiPhase::failed(e->message);
    return;
  }
  // Text that arrives after the answer was completed or failed is dropped here. An error is
  // handled above this test, so it can still turn a finished answer into a failure.
  if (phase.kind != K::Writing) return;
  if (const auto* s = std::get_if<records::WritingEvent::Start>(&event)) {
    phase.model = s->model;
    phase.local = s->local;
  } else if (const auto* t = std::get_if<records::WritingEvent::Text>(&event)) {
    phase.text += t->text;
  } else if (const auto* d = std::get_if<records::WritingEvent::Done>(&event)) {
    phase.kind = K::Answered;
    // A billing named by the event wins; without one, a local model counts as Local and any other
    // as Api. phase.local is the start event's value, or the one the phase was made with when no
    // start came.
    const records::WritingBilling billing =
        d->billing ? *d->billing : phase.local ? records::WritingBilling::Local : records::WritingBilling::Api;
    phase.usage = AnswerUsage{d->cost_usd, billing};
  }
}

void apply_finished(AiPhase& phase, const std::optional<std::string>& error) {
  using K = AiPhase::Kind;
  if (error) {
    // A failure already shown keeps its message: a stream that reports an error event and then
    // ends with an error leaves the first text in place.
    if (phase.kind != K::Failed) phase = AiPhase::failed(*error);
    return;
  }
  if (phase.kind == K::Writing) {
    phase.kind = K::Answered;
    phase.usage.reset();
  }
}

std::optional<std::string> AiPhase::finished_text() const {
  if (kind != Kind::Answered || is_blank(text)) return std::nullopt;
  return text;
}

const std::vector<ActionChip>& action_chips() {
  static const std::vector<ActionChip> chips = {
      {"improve", "Improve"},   {"fix", "Fix grammar"},     {"shorten", "Shorten"},   {"expand", "Expand"},
      {"formal", "Formal"},     {"friendly", "Friendly"},   {"list", "To list"},      {"table", "To table"},
      {"checklist", "To checklist"}, {"translate", "Translate"}, {"summarize", "Summarize"},
      {"continue", "Continue writing"}};
  return chips;
}

bool is_blank(std::string_view text) { return core::trim_unicode(text).empty(); }

std::vector<ActionChip> offered_actions(std::string_view selection_text) {
  const auto& all = action_chips();
  // Both branches rely on the continue chip being the last one in action_chips().
  if (is_blank(selection_text)) return {all.back()};
  return {all.begin(), all.end() - 1};
}

std::string_view submit_action(std::string_view selection_text, std::string_view typed) {
  if (!is_blank(selection_text)) return "improve";
  return typed.empty() ? "continue" : "draft";
}

std::string_view prompt_placeholder(std::string_view selection_text) {
  return is_blank(selection_text) ? "Ask AI to write something, or press Enter to continue writing\u2026"
                                  : "Tell AI what to do with the selection, or pick an action\u2026";
}

void run_writing_thread(std::shared_ptr<WritingBackend> backend, records::WritingRequest request,
                        std::shared_ptr<std::atomic<bool>> cancel, core::Sender<WritingMessage> out) {
  auto ended = backend->generate(
      request, [&cancel] { return cancel->load(); },
      [&out](records::WritingEvent event) { (void)out.send(WritingMessage{std::move(event), false, std::nullopt}); });
  WritingMessage last;
  last.finished = true;
  if (!ended) last.error = ended.error().message();
  (void)out.send(std::move(last));
  out = {};
}

}  // namespace views::block_editor::ai
