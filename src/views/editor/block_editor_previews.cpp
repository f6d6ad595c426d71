// Image attachments shown as pictures: the editor fetches each one's bytes once through its
// owner, reads the picture's size from its header and shows it in a frame like a diagram's.

#include <fmt/format.h>

#include <span>

#include "ui/image.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/runner_texts.hpp"
#include "views/editor/block_editor.hpp"
#include "views/model/image_size/image_size.hpp"
#include "views/tasks/task_frame.hpp"

namespace views::block_editor {

using Tag = state::blocks::BlockKind::Tag;
using Cx = ui::Context<BlockEditor>;

namespace {

// Width and height come from the sniffed header, not from the decoded image, and they later give
// the preview its size text and natural size.
struct FetchedImage {
  std::uint32_t width = 0, height = 0;
  std::shared_ptr<const ui::RenderImage> image;
};

// The format name handed to the decoder; a value outside the four cases gives an empty view.
std::string_view format_name(state::image_size::ImageKind f) {
  switch (f) {
    case state::image_size::ImageKind::Png: return "png";
    case state::image_size::ImageKind::Gif: return "gif";
    case state::image_size::ImageKind::Jpeg: return "jpeg";
    case state::image_size::ImageKind::WebP: return "webp";
  }
  return {};
}

// The picture at `url`, or nothing when it cannot be fetched or is no picture of a known kind.
std::optional<FetchedImage> fetch_image(const BlockEditor::FileFetcher& fetch, const std::string& url) {
  auto bytes = fetch(url);
  if (!bytes) return std::nullopt;
  // The header is sniffed before decoding because the decoder is told the format found here, so
  // neither the url nor the attachment's name has a say in it.
  const auto size = state::image_size::sniff(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
  if (!size) return std::nullopt;
  auto image = ui::decode_image(*bytes, format_name(size->format));
  if (!image) return std::nullopt;
  return FetchedImage{size->width, size->height, std::move(*image)};
}

}  // namespace

// Finds the next image attachment whose id is not in `requested`, scanning from `next`. The cursor
// moves past a block before the block is tested, so a repeated call resumes after the last hit.
// With a paragraph, image A and image B, and `next` at 0, the calls return A (`next` is 2), then B
// (`next` is 3), then nothing.
std::optional<ImageEntry> next_image_attachment_to_load(std::span<const EditorBlock> blocks, std::size_t& next,
                                                        const AttachmentMap& attachments,
                                                        const RequestedImages& requested) {
  while (next < blocks.size()) {
    const auto& kind = blocks[next++].kind;
    if (kind.tag != state::blocks::BlockKind::Tag::Attachment) continue;
    const auto it = attachments.find(kind.text);
    // A block whose attachment is not in the map is skipped, not reported, so a later pass can
    // still pick it up once the map has it.
    if (it == attachments.end() || it->second.kind != "image") continue;
    ImageEntry entry{it->second.id, it->second.url, it->second.name};
    if (requested.contains(entry.id)) continue;
    return entry;
  }
  return std::nullopt;
}

// Drains the scan into a list in block order. `requested` does not change meanwhile, so an image
// shown by two blocks is listed twice and the caller has to drop the repeat.
std::vector<ImageEntry> BlockEditor::collect_image_entries(std::span<const EditorBlock> blocks,
                                                           const AttachmentMap& attachments,
                                                           const RequestedImages& requested) {
  std::vector<ImageEntry> out;
  std::size_t next = 0;
  while (auto entry = next_image_attachment_to_load(blocks, next, attachments, requested)) out.push_back(std::move(*entry));
  return out;
}

// Starts one fetch for each image not yet in `image_previews_`, and does nothing until both the
// fetcher and the attachments are set. Repeated calls are cheap in requests, since the map's keys
// record what was already asked for.
void BlockEditor::preview_upkeep(Cx& cx) {
  if (!file_fetcher_ || !attachments_) return;
  for (auto& wanted : collect_image_entries(blocks_, *attachments_, image_previews_)) {
    // A picture already asked for is not fetched again, whatever its answer was; two blocks
    // showing one picture ask once.
    if (image_previews_.contains(wanted.id)) continue;
    const std::string id = wanted.id;
    AttachmentPreview loading;
    loading.name = std::move(wanted.name);
    // The entry has to be in place before the next loop turn, because the check above relies on it
    // to catch a second block with the same image.
    image_previews_[id] = loading;
    // Whatever the answer, the entry stays: a failed picture is not asked for again.
    tasks::start_view_task(
        cx, [fetch = file_fetcher_, url = std::move(wanted.url)] { return fetch_image(fetch, url); },
        [id](BlockEditor& e, std::optional<FetchedImage> fetched, Cx& ecx) {
          // The preview is looked up by id when the answer comes, not held by reference from the
          // start, so changes to the map in between cannot leave a dangling reference.
          AttachmentPreview& p = e.image_previews_[id];
          if (!fetched) {
            p.state = AttachmentPreview::State::Failed;
          } else {
            p.state = AttachmentPreview::State::Ready;
            // An image of 640 by 480 gets the text "640×480" and a natural size of 640 by 480.
            p.size_text = fmt::format("{}\u00d7{}", fetched->width, fetched->height);
            p.natural = ui::Size{static_cast<float>(fetched->width), static_cast<float>(fetched->height)};
            p.image = std::move(fetched->image);
          }
          ecx.notify();
        })
        .detach();
  }
}

// Draws the framed picture with a caption below it. `image_previews_` must already hold an entry
// for `record.id`, since `at` does not create one.
ui::AnyElement BlockEditor::render_image_preview(std::size_t index, const records::DocumentAttachment& record, Cx& cx) {
  const ui::Look look(cx.app());
  const auto& c = look.c();
  const AttachmentPreview& p = image_previews_.at(record.id);
  // May give no frame, in which case an empty div takes its place and the caption is still drawn.
  auto frame = picture_frame(index, cx);
  // Joins name, byte size and pixel size; the last is filled in only once a fetch has succeeded.
  const std::string caption = record.name + " \u00b7 " + ui::format_byte_size(record.size) + " \u00b7 " + p.size_text;
  return ui::AnyElement(ui::div()
                            .id("image-preview-" + std::to_string(index))
                            .w_full()
                            .flex_col()
                            .gap(look.px(4))
                            .child(ui::div()
                                       .w_full()
                                       .rounded(look.px(6))
                                       .border_1()
                                       .border_color(ui::hsla(c.line()))
                                       .overflow_hidden()
                                       .child(frame ? ui::AnyElement(ui::ViewElement(*frame)) : ui::AnyElement(ui::div())))
                            .child(ui::div()
                                       .text_size(look.px(12))
                                       .text_color(ui::hsla(c.fg_faint()))
                                       .child(ui::text(caption).truncate())));
}

}  // namespace views::block_editor
