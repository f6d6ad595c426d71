// The editor page's attachments: picking a file, its upload in the background, and opening or
// downloading one.
#include <fmt/format.h>

#include "api/client_documents.hpp"
#include "api/failure.hpp"
#include "core/text.hpp"
#include "records/unreadable.hpp"
#include "views/pages/editor/attachments/attachments.hpp"
#include "views/pages/editor/editor_page.hpp"
#include "views/host_call.hpp"
#include "views/tasks/task_frame.hpp"

namespace views::pages::editor {

namespace {

// Why a transfer failed, after "Could not attach <name>: ": the host's failure in plain words (a
// proxy's page refusing a large upload is "the host refused the request", never the request line
// the client makes up for the log, nor a parser's words); this computer's own (a file it could
// not read or write) as it came.
std::string transfer_failure(const core::AppError& error) {
  if (!error.host_error() && !records::is_unreadable_answer(error)) return error.message();
  // A refusal for lack of sign-in, one in the host's own words, and an unreadable answer all pass
  // this branch by and get their text from failure_ending.
  if (const core::HostApiError* host = error.host_error(); host && !host->is_unauthorized() && !api::hosts_own_words(error))
    return api::failure_reason(error);
  std::string reason = failure_ending(error);
  // The reason ends the status line, so one closing full stop is dropped: "refused." becomes
  // "refused".
  if (reason.ends_with('.')) reason.pop_back();
  return reason;
}

}  // namespace

using Cx = EditorPage::Cx;

// Returns at once; the choice arrives later in the callback. It holds the page weakly and the
// window by handle, so a page closed while the prompt is up is not updated.
void EditorPage::attach_file(ui::Window& window, Cx& cx) {
  ui::PathPromptOptions options;
  options.files = true;
  options.directories = false;
  options.multiple = false;
  options.prompt = "Attach";
  cx.app().services().path_prompts->prompt_for_paths(
      options, [weak = cx.weak_view(), handle = window.handle(), &app = cx.app()](
                   std::optional<std::vector<std::filesystem::path>> paths) {
        // A dismissed prompt or an empty choice leaves the page and its status as they were.
        if (!paths || paths->empty()) return;
        (void)weak.update(app, [&](EditorPage& p, Cx& pcx) { p.attach_path(paths->front(), handle, pcx); });
      });
}

// Called from a lambda that captures no page, so it works only on what it is handed and reads no
// page state.
core::Result<records::DocumentAttachment> EditorPage::upload_in_background(const api::client::Client& api,
                                                                           const std::string& document_id,
                                                                           const std::filesystem::path& path) {
  return api::client::upload_attachment(api, document_id, path);
}

void EditorPage::attach_path(const std::filesystem::path& path, ui::WindowHandle window_handle, Cx& cx) {
  // For display only: a file name need not be valid UTF-8, while the upload gets the path itself.
  const std::string shown = core::lossy_utf8(path.filename().string());
  // The flag beside the text tells a failure (true) from progress (false).
  status_ = std::pair{fmt::format("Attaching {}\u2026", shown), false};
  cx.notify();
  // The work takes copies of the id and path; page and window are touched only in the second
  // callback, which needs the window to insert the block.
  run_host_call(
      api_,
      [id = document_id_, path](const api::client::Client& api) { return upload_in_background(api, id, path); },
      [shown](EditorPage& page, core::Result<records::DocumentAttachment> made, ui::Window& window, Cx& pcx) {
        page.finish_attachment_upload(shown, std::move(made), window, pcx);
      },
      window_handle, cx);
}

void EditorPage::finish_attachment_upload(const std::string& name, core::Result<records::DocumentAttachment> made,
                                          ui::Window& window, Cx& cx) {
  if (!made) {
    status_ = std::pair{fmt::format("Could not attach {}: {}", name, transfer_failure(made.error())), true};
    cx.notify();
    return;
  }
  status_.reset();
  // Must go at the end: apply_attachment_list treats entries from index `known` on as attached
  // while its list was on the way. With two known, this one sits at index 2 and survives an answer
  // that lacks it.
  attachments_.push_back(*made);
  cx.app().update_in(editor_, &window, [&](block_editor::BlockEditor& e, ui::Context<block_editor::BlockEditor>& ecx) {
    // The list goes in before the block, so the editor already knows the attachment when its block
    // is added.
    e.set_attachments(attachments_, ecx);
    e.append_attachment_block(*made, window, ecx);
  });
  cx.notify();
}

// With `open` set, the file goes to its cache path and is opened; otherwise it goes to a new path
// in the downloads folder and is revealed there. An id not in the list does nothing.
void EditorPage::open_attachment(const std::string& id, bool open, Cx& cx) {
  const auto found = std::find_if(attachments_.begin(), attachments_.end(), [&](const auto& a) { return a.id == id; });
  if (found == attachments_.end()) return;
  const records::DocumentAttachment attachment = *found;
  std::filesystem::path target;
  bool cached = false;
  if (open) {
    target = attachments::cached_copy_path(attachment);
    std::error_code ec;
    // With the error code passed, a failed lookup does not throw but counts as not cached, and the
    // file is fetched again.
    cached = std::filesystem::exists(target, ec);
    if (!cached) status_ = std::pair{fmt::format("Fetching {}\u2026", attachment.name), false};
  } else {
    target = attachments::unique_download_path(attachments::downloads_folder(), attachment.name);
    status_ = std::pair{fmt::format("Downloading {}\u2026", attachment.name), false};
  }
  cx.notify();
  // The lambdas own their url, target and name, since a list answer may replace attachments_
  // before the transfer ends.
  run_host_call(
      api_,
      [url = attachment.url, target, cached](const api::client::Client& api) -> core::Result<void> {
        // A cached copy makes no request but still succeeds through the same callback, which opens
        // it.
        if (cached) return {};
        return api::client::download_to_file(api, url, target);
      },
      [open, target, name = attachment.name](EditorPage& page, core::Result<void> got, Cx& pcx) {
        if (!got) {
          page.status_ = std::pair{fmt::format("Could not get {}: {}", name, transfer_failure(got.error())), true};
          pcx.notify();
          return;
        }
        page.status_.reset();
        pcx.notify();
        auto& opener = *pcx.app().services().opener;
        (void)(open ? opener.open_path(target) : opener.reveal_path(target));
      },
      cx);
}

}  // namespace views::pages::editor
