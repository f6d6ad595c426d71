#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ui/services.hpp"
#include "ui/ui.hpp"

// The files attached to the home composer: what each chip shows, where pasted images are kept,
// and which clipboard items become attachments instead of text.
namespace views::pages::home {

// What a chip shows of one attached file, read anew on every render.
struct AttachmentFacts {
  std::string name;                      // the path's last part ("" when it has none)
  std::optional<std::string> extension;  // lower-cased; none for "..", ".profile" or "Makefile"
  bool image = false;
  std::string kind_label;                // the extension upper-cased, or "File"
  std::optional<std::string> size_text;  // none when the file cannot be read
  std::string detail;                    // "PDF · 12 KB", or the kind label alone
  bool operator==(const AttachmentFacts&) const = default;
};
AttachmentFacts attachment_facts(const std::filesystem::path& path);

// "1023 B", "2 KB" (whole kilobytes, halves up), "5.2 MB" (one decimal).
std::string attachment_size_text(std::uint64_t bytes);


// The lines of a pasted text, trimmed, without the empty ones and the words "copy" and "cut" that
// some file managers put before the paths they copy; borrowed from `text`, in order.
std::vector<std::string_view> collect_pasted_lines(std::string_view text);

// The files a pasted or dropped clipboard item stands for: a text whose every line (blank lines
// and the words "copy" and "cut" aside) names an existing file by path or file address; an image,
// written to a new "pasted-<ms>.<ext>" file in `pasted_folder`; the paths of a file drop. A text
// with any other line gives nothing, so it is pasted as text.
std::vector<std::filesystem::path> clipboard_attachment_paths(const ui::ClipboardItem& item,
                                                              const std::filesystem::path& pasted_folder,
                                                              std::int64_t now_ms);

// The image viewer with the attached image under its name and size, at most 1200 × 900 (zoomed)
// and 80 % of the window's width and 70 % of its height.
void open_image_viewer(std::filesystem::path path, ui::Window& window);

}  // namespace views::pages::home
