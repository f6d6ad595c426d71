/*
 * Turns paths and clipboard entries into what the home composer attaches and shows. Pasted text is
 * cut into trimmed lines and handed to collect_pasted_files, pasted image bytes are written to
 * disk first, and dropped paths pass straight through, so each kind of entry ends as a path. The
 * facts and the viewer's caption are worked out from such a path on each call, with nothing cached
 * between them.
 */
#include "views/pages/home/composer_attachments.hpp"

#include <algorithm>
#include <cmath>
#include <system_error>

#include <fmt/format.h>

#include "core/fs.hpp"
#include "core/text.hpp"
#include "core/unicode_case.hpp"
#include "views/pages/home/draft_attachments/pasted_files.hpp"
#include "ui/kit/root.hpp"
#include "views/blocks/look.hpp"
#include "views/dialogs_of_records.hpp"

namespace views::pages::home {

namespace {

constexpr std::string_view kImageExtensions[] = {"png", "jpg", "gif", "bmp", "svg", "jpeg", "webp", "avif"};

// Maps a clipboard image's format name to a file extension, folding spellings: "JPEG" gives "jpg"
// and "tif" gives "tiff". An unlisted format is named "png", though the bytes are written as they
// came.
std::string image_extension(std::string_view format) {
  const std::string f = core::to_lower_ascii(format);
  if (f == "jpeg" || f == "jpg") return "jpg";
  if (f == "tif" || f == "tiff") return "tiff";
  for (std::string_view known : {"png", "webp", "gif", "svg", "bmp", "ico", "pnm"})
    if (f == known) return f;
  return "png";
}

// The views point into `text`, which must outlive them. A final newline adds no empty line:
// "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    const auto end = text.find('\n');
    out.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return out;
}

}  // namespace

std::string attachment_size_text(std::uint64_t bytes) {
  if (bytes < 1024) return fmt::format("{} B", bytes);
  // Dividing by 1024.0 keeps the fraction for rounding: 1536 bytes are 1.5 and show as "2 KB".
  if (bytes < 1024 * 1024) return fmt::format("{} KB", static_cast<std::uint64_t>(std::round(bytes / 1024.0)));
  return fmt::format("{:.1f} MB", bytes / (1024.0 * 1024.0));
}

AttachmentFacts attachment_facts(const std::filesystem::path& path) {
  AttachmentFacts f;
  f.name = core::lossy_utf8(path.filename().string());
  const auto dot = f.name.rfind('.');
  // A leading dot marks a hidden name, not an extension, and ".." needs its own test because its
  // last dot is at index 1. "a.tar.gz" gives "gz"; "notes." gives an empty extension, which is
  // labelled "File" below.
  if (f.name != ".." && dot != std::string::npos && dot != 0)
    f.extension = core::to_lower_unicode(f.name.substr(dot + 1));
  f.image = f.extension && std::ranges::find(kImageExtensions, *f.extension) != std::end(kImageExtensions);
  f.kind_label = f.extension && !f.extension->empty() ? core::to_upper_unicode(*f.extension) : std::string("File");
  // Images skip the size lookup, so their size_text stays empty and their detail is the kind label
  // alone.
  if (!f.image) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (!ec) f.size_text = attachment_size_text(size);
  }
  f.detail = f.size_text ? f.kind_label + " \u00b7 " + *f.size_text : f.kind_label;
  return f;
}

std::vector<std::string_view> collect_pasted_lines(std::string_view text) {
  std::vector<std::string_view> out;
  for (auto line : lines_of(text)) {
    const std::string_view t = core::trim_unicode(line);
    if (t.empty() || t == "copy" || t == "cut") continue;
    out.push_back(t);
  }
  return out;
}

std::vector<std::filesystem::path> clipboard_attachment_paths(const ui::ClipboardItem& item,
                                                              const std::filesystem::path& pasted_folder,
                                                              std::int64_t now_ms) {
  std::vector<std::filesystem::path> out;
  // Entries are handled independently and in order: one that yields nothing is skipped without
  // dropping the others, and duplicate paths are kept.
  for (const auto& entry : item.entries) {
    if (const auto* text = std::get_if<std::string>(&entry)) {
      std::vector<std::string> lines;
      for (auto line : collect_pasted_lines(*text)) lines.emplace_back(line);
      if (lines.empty()) continue;
      // All or nothing per text entry: one line that names no existing file gives nullopt, and the
      // entry adds no path.
      if (auto files = ::draft_attachments::collect_pasted_files(lines))
        for (auto& f : *files) out.emplace_back(std::move(f.path));
    } else if (const auto* image = std::get_if<ui::ClipboardImage>(&entry)) {
      if (pasted_folder.empty()) continue;
      if (!core::create_private_directories(pasted_folder)) continue;
      std::error_code ec;
      // Images pasted in one go (or in the same millisecond) each get a file of their own: a
      // second one must not overwrite the first.
      const std::string ext = image_extension(image->format);
      auto file = pasted_folder / fmt::format("pasted-{}.{}", now_ms, ext);
      // Tries "-2", "-3" and so on while the name is taken. With `ec`, a failed check counts as
      // not existing and ends the search instead of throwing.
      for (int n = 2; std::filesystem::exists(file, ec) && n < 1000; ++n)
        file = pasted_folder / fmt::format("pasted-{}-{}.{}", now_ms, n, ext);
      if (core::write_atomic(file, image->bytes)) out.push_back(file);
    } else if (const auto* paths = std::get_if<std::vector<std::filesystem::path>>(&entry)) {
      out.insert(out.end(), paths->begin(), paths->end());
    }
  }
  return out;
}

void open_image_viewer(std::filesystem::path path, ui::Window& window) {
  const AttachmentFacts facts = attachment_facts(path);
  dialogs::ImageViewer viewer;
  viewer.image = ui::ImageSource::file(path.string());
  viewer.title = facts.name;
  // Left out when the file's size cannot be read.
  std::error_code ec;
  // Read here because attachment_facts leaves the size out for images.
  const auto bytes = std::filesystem::file_size(path, ec);
  if (!ec) viewer.caption = attachment_size_text(bytes);
  const ui::Size viewport = window.viewport_size();
  const float z = ui::Look(window.app()).z;
  // The smaller limit wins: at zoom 1, a window 1000 wide gives 800, while one 2000 wide gives
  // 1200 rather than 1600.
  viewer.width = std::min(1200 * z, viewport.width * 0.8f);
  viewer.height = std::min(900 * z, viewport.height * 0.7f);
  dialogs::open_image_viewer(std::move(viewer), window);
}

}  // namespace views::pages::home
