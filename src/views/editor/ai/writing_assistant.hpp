#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/client.hpp"
#include "core/channel.hpp"
#include "core/error.hpp"
#include "records/writing.hpp"
#include "records/writing_events.hpp"

// The writing assistant of the block editor: what a page gives an editor to reach the host's
// assistant, the phases of a prompt, how a streamed answer moves them, and the thread that reads
// the stream. The editor itself holds the prompt (block_editor.hpp).
namespace views::block_editor::ai {

// The assistant as a page hands it to its editor. Both operations block: the status runs on the
// background executor, the answer on a thread of its own, which it holds until the answer ends,
// fails or `stop` answers true.
class WritingBackend {
 public:
  virtual ~WritingBackend() = default;
  virtual core::Result<records::WritingStatus> status() = 0;
  virtual core::Result<void> generate(const records::WritingRequest& request, const std::function<bool()>& stop,
                                      const std::function<void(records::WritingEvent)>& sink) = 0;
};

// The host's own assistant, reached through `client` (GET "/api/writing", the streamed POST
// "/api/writing/generate").
std::shared_ptr<WritingBackend> host_writing_backend(api::client::Client client);

struct AnswerUsage {
  double cost_usd = 0;
  records::WritingBilling billing = records::WritingBilling::Api;
  bool operator==(const AnswerUsage&) const = default;
};

struct AiPhase {
  enum class Kind : std::uint8_t { Asking, Writing, Answered, Failed };
  Kind kind = Kind::Asking;
  std::string text;  // Writing, Answered: the answer so far
  std::string model;
  bool local = false;
  std::optional<AnswerUsage> usage;  // Answered
  std::string message;               // Failed

  static AiPhase writing(bool local) { return AiPhase{Kind::Writing, {}, {}, local, {}, {}}; }
  static AiPhase failed(std::string message) { return AiPhase{Kind::Failed, {}, {}, false, {}, std::move(message)}; }
  bool operator==(const AiPhase&) const = default;

  // One event of the answer applied to the phase: "start" names the model, "text" grows the
  // answer, "done" completes it with its cost, "error" fails it in any phase.
  void apply_event(const records::WritingEvent& event);
  // The answer of a finished run when it is not blank; none while it runs, after a failure, or
  // for an answer of only white space.
  std::optional<std::string> finished_text() const;
};

struct WritingStatusLoad {
  enum class Kind : std::uint8_t { NotLoaded, LoadFailed, Loaded };
  Kind kind = Kind::NotLoaded;
  std::string message;                    // LoadFailed
  std::optional<records::WritingStatus> status;  // Loaded
};

struct AiRequest {
  std::string prompt;
  std::string action;
  bool operator==(const AiRequest&) const = default;
};

// What the writing thread posts: one event of the answer, or its end (with the error's text when
// the request failed).
struct WritingMessage {
  std::optional<records::WritingEvent> event;
  bool finished = false;
  std::optional<std::string> error;
};

// The end of the stream: without an error a running answer is complete (without usage); with one
// every phase but an earlier failure fails.
void apply_finished(AiPhase& phase, const std::optional<std::string>& error);

struct ActionChip {
  std::string_view id;
  std::string_view label;
};
// The selection actions in their order, then "continue".
const std::vector<ActionChip>& action_chips();
// The chips offered: the selection actions for a selection that is not blank, else "continue".
std::vector<ActionChip> offered_actions(std::string_view selection_text);
// What Enter in the prompt asks for: "improve" with a selection; else "draft" for a typed text,
// "continue" for none. `typed` is trimmed already.
std::string_view submit_action(std::string_view selection_text, std::string_view typed);
bool is_blank(std::string_view text);
std::string_view prompt_placeholder(std::string_view selection_text);

// The writing thread's body: the answer's events and then its end go to `out`; events the editor
// no longer takes are dropped.
void run_writing_thread(std::shared_ptr<WritingBackend> backend, records::WritingRequest request,
                        std::shared_ptr<std::atomic<bool>> cancel, core::Sender<WritingMessage> out);

}  // namespace views::block_editor::ai
