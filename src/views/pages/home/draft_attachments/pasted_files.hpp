#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A pasted text whose every line names an existing file becomes the draft's file attachments
// instead of text: all lines or none.
namespace state::draft_attachments {

struct PastedFile {
  std::string path;
  bool from_url = false;  // the line was a "file://" address
  bool operator==(const PastedFile&) const = default;
};

// One file per line, in order, or none when a line is not an absolute path (or file address) of
// an existing file (a folder or a link fails). No lines: no files.
std::optional<std::vector<PastedFile>> collect_pasted_files(const std::vector<std::string>& lines);

}  // namespace state::draft_attachments
