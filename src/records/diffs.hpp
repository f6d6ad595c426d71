#pragma once

// Changed files of a request, the coloured diff of one file, highlighted code and the preview of
// the file a pane shows.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/enums_common.hpp"
#include "json/describe.hpp"

namespace records {

struct RgbColor {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  bool operator==(const RgbColor&) const = default;
};

// A colour text of host records: exactly "#" and six hex digits (either case); anything else is
// no colour.
std::optional<RgbColor> parse_color_text(std::string_view text);
// A colour text read as a number the way the highlighter's own readers do: exactly seven bytes,
// "#", then six characters that read as one hexadecimal number, where a leading "+" counts as
// its sign ("#+12345" is 0x012345); anything else is no colour.
std::optional<std::uint32_t> read_hex_color_number(std::string_view text);
// The default colour of a file's code: its foreground text, grey #888888 when that is no colour.
RgbColor file_foreground(std::string_view foreground);

// One coloured piece of code.
struct DiffToken {
  std::string text;
  std::string color;

  // Its colour, or the file's default colour when its own text is no colour.
  RgbColor resolved_color(RgbColor file_color) const;
  bool operator==(const DiffToken&) const = default;
};

struct PullRequestFileEntry {
  std::string path;
  std::optional<std::string> old_path;
  FileChangeStatus status = FileChangeStatus::Modified;
  bool binary = false;
  std::uint32_t additions = 0;
  std::uint32_t deletions = 0;
  bool viewed = false;

  // "old → new" for a file with an old path, else the path.
  std::string display_name() const;
  // The entries' paths, in order.
  static std::vector<std::string> collect_paths(std::span<const PullRequestFileEntry> files);
  std::uint64_t changed_lines() const { return std::uint64_t{additions} + deletions; }
  // More than 1500 changed lines.
  bool is_large() const { return changed_lines() > 1500; }
  // Whether the page folds the diff while the user has neither opened nor folded the file.
  bool folded_by_default(bool showing_all_files) const {
    return binary || (viewed && showing_all_files) || is_large();
  }
  bool operator==(const PullRequestFileEntry&) const = default;
};

// The one-letter mark of a change: A, D, M, R, C.
char status_letter(FileChangeStatus status);

struct PullRequestFileList {
  std::string base_sha;
  std::string head_sha;
  std::optional<std::string> commit;
  std::vector<PullRequestFileEntry> files;
  bool operator==(const PullRequestFileList&) const = default;
};

struct DiffLine {
  DiffLineKind kind = DiffLineKind::Context;
  std::optional<std::uint32_t> old_line;
  std::optional<std::uint32_t> new_line;
  bool no_newline = false;
  std::vector<DiffToken> tokens;

  // The line's text: the token texts end to end.
  std::string text() const;
  bool operator==(const DiffLine&) const = default;
};

struct DiffHunk {
  std::uint32_t old_start = 0;
  std::uint32_t old_lines = 0;
  std::uint32_t new_start = 0;
  std::uint32_t new_lines = 0;
  std::string section;
  std::vector<DiffLine> lines;

  bool operator==(const DiffHunk&) const = default;
};

struct PullRequestDiffLines {
  std::string path;
  std::string foreground;
  std::vector<DiffHunk> hunks;
  bool operator==(const PullRequestDiffLines&) const = default;
};

// Highlighted code answered by the host: one list of tokens per line.
struct HighlightedCode {
  std::string foreground;
  std::vector<std::vector<DiffToken>> lines;
  bool operator==(const HighlightedCode&) const = default;
};

// A token text as drawn: every tab takes four spaces.
std::string expand_tabs(std::string_view text);

struct FilePreview {
  std::string path;
  std::string name;
  FilePreviewKind kind = FilePreviewKind::Missing;
  double size = 0;
  double mtime_ms = 0;
  std::vector<std::vector<DiffToken>> lines;
  std::string foreground;
  bool highlighted = false;
  std::optional<std::string> text;
  std::optional<std::string> media_type;

  // The modification time cut to a whole number, negative values as 0 (part of element ids).
  std::uint64_t mtime_key() const;
  // The note shown with plain code: only a preview that is not an image and was not coloured.
  bool shows_plain_text_note() const { return !highlighted && kind != FilePreviewKind::Image; }
  // Whether a new preview may keep the image state of this one: same kind, size, time and path.
  bool keeps_image_of(const FilePreview& previous) const;
  bool operator==(const FilePreview&) const = default;
};

enum class ImageFormat : std::uint8_t { Png, Jpeg, WebP, Gif, Bmp, Svg };

// How to read an image's bytes: the preview's media type, else the content type of the bytes'
// own answer, cut at ";" and trimmed, compared exactly; an unknown type falls back to the
// signature at the start of the bytes. Nothing when no format can be told.
std::optional<ImageFormat> image_format_for(const std::optional<std::string>& media_type,
                                            std::string_view content_type,
                                            std::span<const std::uint8_t> bytes);

}  // namespace records

template <>
inline constexpr auto json::description<records::DiffToken> = json::record(
    "DiffToken",
    json::required("text", &records::DiffToken::text),
    json::required("color", &records::DiffToken::color));
JSON_COMPILED_ONCE(records::DiffToken);

template <>
inline constexpr auto json::description<records::PullRequestFileEntry> = json::record(
    "PullRequestFileEntry",
    json::required("path", &records::PullRequestFileEntry::path),
    json::optional("oldPath", &records::PullRequestFileEntry::old_path),
    json::required("status", &records::PullRequestFileEntry::status),
    json::required("binary", &records::PullRequestFileEntry::binary),
    json::required("additions", &records::PullRequestFileEntry::additions),
    json::required("deletions", &records::PullRequestFileEntry::deletions),
    json::required("viewed", &records::PullRequestFileEntry::viewed));
JSON_COMPILED_ONCE(records::PullRequestFileEntry);

template <>
inline constexpr auto json::description<records::PullRequestFileList> = json::record(
    "PullRequestFileList",
    json::required("baseSha", &records::PullRequestFileList::base_sha),
    json::required("headSha", &records::PullRequestFileList::head_sha),
    json::optional("commit", &records::PullRequestFileList::commit),
    json::required("files", &records::PullRequestFileList::files));
JSON_COMPILED_ONCE(records::PullRequestFileList);

template <>
inline constexpr auto json::description<records::DiffLine> = json::record(
    "DiffLine",
    json::required("kind", &records::DiffLine::kind),
    json::optional("oldLine", &records::DiffLine::old_line),
    json::optional("newLine", &records::DiffLine::new_line),
    json::required("noNewline", &records::DiffLine::no_newline),
    json::required("tokens", &records::DiffLine::tokens));
JSON_COMPILED_ONCE(records::DiffLine);

template <>
inline constexpr auto json::description<records::DiffHunk> = json::record(
    "DiffHunk",
    json::required("oldStart", &records::DiffHunk::old_start),
    json::required("oldLines", &records::DiffHunk::old_lines),
    json::required("newStart", &records::DiffHunk::new_start),
    json::required("newLines", &records::DiffHunk::new_lines),
    json::required("section", &records::DiffHunk::section),
    json::required("lines", &records::DiffHunk::lines));
JSON_COMPILED_ONCE(records::DiffHunk);

template <>
inline constexpr auto json::description<records::PullRequestDiffLines> = json::record(
    "PullRequestDiffLines",
    json::required("path", &records::PullRequestDiffLines::path),
    json::required("foreground", &records::PullRequestDiffLines::foreground),
    json::required("hunks", &records::PullRequestDiffLines::hunks));
JSON_COMPILED_ONCE(records::PullRequestDiffLines);

template <>
inline constexpr auto json::description<records::HighlightedCode> = json::record(
    "HighlightedCode",
    json::required("foreground", &records::HighlightedCode::foreground),
    json::required("lines", &records::HighlightedCode::lines));
JSON_COMPILED_ONCE(records::HighlightedCode);

template <>
inline constexpr auto json::description<records::FilePreview> = json::record(
    "FilePreview",
    json::required("path", &records::FilePreview::path),
    json::required("name", &records::FilePreview::name),
    json::required("kind", &records::FilePreview::kind),
    json::defaulted("size", &records::FilePreview::size),
    json::defaulted("mtimeMs", &records::FilePreview::mtime_ms),
    json::defaulted("lines", &records::FilePreview::lines),
    json::defaulted("foreground", &records::FilePreview::foreground),
    json::defaulted("highlighted", &records::FilePreview::highlighted),
    json::defaulted("text", &records::FilePreview::text),
    json::defaulted("mediaType", &records::FilePreview::media_type));
JSON_COMPILED_ONCE(records::FilePreview);
