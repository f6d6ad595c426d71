#pragma once

// A space's source files: the flat listing, the files of the codebase graph with their import
// links, one file's detail, file search matches, and the text of the file a pane shows.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace api::records {

struct CodebaseListing {
  std::string folder;
  std::vector<std::string> files;
  // Only the first files of the space are listed.
  bool capped = false;
  bool operator==(const CodebaseListing&) const = default;
};

struct CodebaseMapFile {
  std::string path;
  std::optional<std::string> language;
  std::uint64_t lines = 0;
  bool written = false;
  bool changed = false;
  std::uint64_t importers = 0;
  std::uint64_t imports = 0;
  bool operator==(const CodebaseMapFile&) const = default;
};

// [a, b]: the file at position a of `files` imports the file at position b. Any position is
// read; users skip a pair with a position outside the file list.
using CodebaseLink = std::array<std::uint64_t, 2>;

struct CodebaseFiles {
  std::string folder;
  std::optional<std::string> commit;
  bool truncated = false;
  std::vector<CodebaseMapFile> files;
  std::vector<CodebaseLink> links;
  bool operator==(const CodebaseFiles&) const = default;
};

struct CodebaseFileMatch {
  std::string path;
  std::uint64_t importers = 0;
  std::uint64_t imports = 0;
  bool operator==(const CodebaseFileMatch&) const = default;
};

struct CodebaseFile {
  std::string path;
  std::optional<std::string> language;
  std::uint64_t lines = 0;
  std::vector<CodebaseFileMatch> importers;
  std::vector<CodebaseFileMatch> imports;
  std::vector<std::string> nearby;
  bool operator==(const CodebaseFile&) const = default;
};

// The text of the file a pane shows, with what the file view needs to edit and save it.
struct FileSource {
  std::string path;
  bool editable = false;
  std::optional<std::string> reason;
  std::optional<std::string> text;
  double mtime_ms = 0;
  double size = 0;
  std::string eol;
  bool operator==(const FileSource&) const = default;
};

}  // namespace api::records
