#pragma once

// A space's source files: the flat listing, the files of the codebase graph with their import
// links, one file's detail, file search matches, and the text of the file a pane shows.

#include <utility>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include "json/describe.hpp"

namespace records {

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
using CodebaseLink = std::pair<std::uint64_t, std::uint64_t>;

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

}  // namespace records

template <>
inline constexpr auto json::description<records::CodebaseListing> = json::record(
    "CodebaseListing",
    json::defaulted("folder", &records::CodebaseListing::folder),
    json::defaulted("files", &records::CodebaseListing::files),
    json::defaulted("capped", &records::CodebaseListing::capped));
JSON_COMPILED_ONCE(records::CodebaseListing);

template <>
inline constexpr auto json::description<records::CodebaseMapFile> = json::record(
    "CodebaseMapFile",
    json::defaulted("path", &records::CodebaseMapFile::path),
    json::defaulted("language", &records::CodebaseMapFile::language),
    json::defaulted("lines", &records::CodebaseMapFile::lines),
    json::defaulted("written", &records::CodebaseMapFile::written),
    json::defaulted("changed", &records::CodebaseMapFile::changed),
    json::defaulted("importers", &records::CodebaseMapFile::importers),
    json::defaulted("imports", &records::CodebaseMapFile::imports));
JSON_COMPILED_ONCE(records::CodebaseMapFile);

template <>
inline constexpr auto json::description<records::CodebaseFiles> = json::record(
    "CodebaseFiles",
    json::defaulted("folder", &records::CodebaseFiles::folder),
    json::defaulted("commit", &records::CodebaseFiles::commit),
    json::defaulted("truncated", &records::CodebaseFiles::truncated),
    json::defaulted("files", &records::CodebaseFiles::files),
    json::defaulted("links", &records::CodebaseFiles::links));
JSON_COMPILED_ONCE(records::CodebaseFiles);

template <>
inline constexpr auto json::description<records::CodebaseFileMatch> = json::record(
    "CodebaseFileMatch",
    json::defaulted("path", &records::CodebaseFileMatch::path),
    json::defaulted("importers", &records::CodebaseFileMatch::importers),
    json::defaulted("imports", &records::CodebaseFileMatch::imports));
JSON_COMPILED_ONCE(records::CodebaseFileMatch);

template <>
inline constexpr auto json::description<records::CodebaseFile> = json::record(
    "CodebaseFile",
    json::defaulted("path", &records::CodebaseFile::path),
    json::defaulted("language", &records::CodebaseFile::language),
    json::defaulted("lines", &records::CodebaseFile::lines),
    json::defaulted("importers", &records::CodebaseFile::importers),
    json::defaulted("imports", &records::CodebaseFile::imports),
    json::defaulted("nearby", &records::CodebaseFile::nearby));
JSON_COMPILED_ONCE(records::CodebaseFile);

template <>
inline constexpr auto json::description<records::FileSource> = json::record(
    "FileSource",
    json::defaulted("path", &records::FileSource::path),
    json::defaulted("editable", &records::FileSource::editable),
    json::defaulted("reason", &records::FileSource::reason),
    json::defaulted("text", &records::FileSource::text),
    json::defaulted("mtimeMs", &records::FileSource::mtime_ms),
    json::defaulted("size", &records::FileSource::size),
    json::defaulted("eol", &records::FileSource::eol));
JSON_COMPILED_ONCE(records::FileSource);
