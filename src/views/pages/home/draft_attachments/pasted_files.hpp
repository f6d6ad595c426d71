#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The files a message draft carries: what is added to them, and a pasted text whose every line
// names an existing file, which becomes the draft's file attachments instead of text (all lines
// or none).
namespace draft_attachments {

// Appends, in order, each of `paths` that is a file (read through a link that leads to one; a
// folder, a link to one or a path that cannot be read is skipped) and that `attachments` does not
// hold yet.
void add_paths(std::vector<std::filesystem::path>& attachments, const std::vector<std::filesystem::path>& paths);

struct PastedFile {
  std::string path;
  bool from_url = false;  // the line was a "file://" address
  bool operator==(const PastedFile&) const = default;
};

// One file per line, in order, or none when a line is not an absolute path (or file address) of
// an existing file (a folder or a link fails). No lines: no files.
std::optional<std::vector<PastedFile>> collect_pasted_files(const std::vector<std::string>& lines);

}  // namespace draft_attachments
