#pragma once

#include <chrono>
#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "api/client.hpp"
#include "core/channel.hpp"
#include "records/setup.hpp"
#include "state/changes/changes.hpp"
#include "ui/channel.hpp"
#include "ui/ui.hpp"
#include "views/change_counters.hpp"
#include "views/tasks/task_frame.hpp"

// How a page that shows one file of the host's vault loads it and keeps it fresh: a text file is
// fetched again whenever the vault changes on the host (and at least once a minute), a picture
// once; a failed refresh never blanks a file already shown. The links followed in the shown text
// arrive on a channel and are applied one at a time, in order.
namespace views::tasks::document {

// The states of the file a page shows, as `DocumentContent::Loading` and the like.
namespace content {
struct Loading {  // nothing received yet
  bool operator==(const Loading&) const = default;
};
struct Missing {  // the host has no such file
  bool operator==(const Missing&) const = default;
};
struct Text {
  records::VaultDocument document;
  bool operator==(const Text&) const = default;
};
struct Image {
  ui::ImageData data;
  bool operator==(const Image& o) const { return data.bytes == o.data.bytes && data.format == o.data.format; }
};
struct Failed {  // the error's text
  std::string message;
  bool operator==(const Failed&) const = default;
};
}  // namespace content
struct DocumentContent : std::variant<content::Loading, content::Missing, content::Text, content::Image, content::Failed> {
  using Loading = content::Loading;
  using Missing = content::Missing;
  using Text = content::Text;
  using Image = content::Image;
  using Failed = content::Failed;
  using variant::variant;
  using variant::operator=;
  DocumentContent() = default;
  bool operator==(const DocumentContent&) const = default;
};

// What a page location names: "@<workspace>/<vault path>" reads that path in that workspace
// ("@<workspace>" alone: an empty path); any other text is the path itself, read in the workspace
// the page was opened with.
struct DocumentTarget {
  std::string path;
  std::optional<std::string> workspace_id;
  bool operator==(const DocumentTarget&) const = default;
};
DocumentTarget split_doc_location(std::string_view location, std::optional<std::string> opened_in);

enum class FileKind : std::uint8_t { None, Text, Image };
// By the lower-cased path's ending: ".md", ".txt", ".json", ".yaml", ".yml", ".csv", ".log" are
// text; ".png", ".jpg", ".jpeg", ".gif", ".webp", ".avif" pictures; anything else has no preview.
FileKind file_kind(std::string_view path);
// The picture format by the lower-cased path: "jpeg" for ".jpg" and ".jpeg", "gif", "webp", else
// "png" (".avif" included).
std::string image_format(std::string_view path);

// What the page shows after a load: the result, except that a failure keeps a text or picture
// already shown.
void apply_load_result(DocumentContent& shown, DocumentContent result);

// A view that shows a vault file: its `fetch_file` makes one load (on the background executor)
// and its `apply_loaded_content` takes each load's answer (by the free `apply_load_result`'s rule)
// and draws it.
template <typename V>
concept ShowsDocument = requires(V& v, DocumentContent result, ui::Context<V>& cx, const api::client::Client& api,
                                 const DocumentTarget& target) {
  { V::fetch_file(api, target, true) } -> std::same_as<DocumentContent>;
  v.apply_loaded_content(std::move(result), cx);
};

// The load loop the page holds; it ends at once (no request) for an empty path or a file without
// a preview, after the first answer for a picture, and when the page is gone.
template <ShowsDocument V>
ui::Task<> load_and_refresh(ui::Context<V>& cx, api::client::Client api, DocumentTarget target,
                            std::chrono::milliseconds period = std::chrono::seconds(60)) {
  return spawn_view_task(
      cx, [api = std::move(api), target = std::move(target), period](ViewTask<V> task) -> ui::Task<> {
        if (target.path.empty()) co_return;
        const FileKind kind = file_kind(target.path);
        if (kind == FileKind::None) co_return;
        InFlight ticket;
        const bool image = kind == FileKind::Image;
        for (;;) {
          auto job = task.background([api, target, image] { return V::fetch_file(api, target, image); });
          DocumentContent result = co_await job;
          auto applied = task.update([&](V& v, ui::Context<V>& vcx) { v.apply_loaded_content(std::move(result), vcx); });
          if (!applied || image) co_return;
          // The list is built outside the co_await: GCC 12 miscompiles a braced list inside one.
          std::vector<state::changes::ChangeTopic> topics;
          topics.push_back(state::changes::ChangeTopic::vault);
          auto wait = state::changes::wait_for_change(period, std::move(topics));
          co_await wait;
        }
      });
}

// The link listener the page holds: each target, in order, goes to `v.follow_link(target, cx)`.
// It ends when the channel closes (the page dropped its sender) or the page is gone.
template <typename V>
ui::Task<> follow_links(ui::Context<V>& cx, core::Receiver<std::string> links) {
  return spawn_view_task(cx, [links = std::move(links)](ViewTask<V> task) mutable -> ui::Task<> {
    for (;;) {
      auto next = ui::recv(links);
      std::optional<std::string> target = co_await next;
      if (!target) co_return;
      auto applied = task.update([&](V& v, ui::Context<V>& vcx) { v.follow_link(std::move(*target), vcx); });
      if (!applied) co_return;
    }
  });
}

}  // namespace views::tasks::document
