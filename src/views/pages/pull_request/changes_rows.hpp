#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "records/diffs.hpp"
#include "records/pref_docs.hpp"
#include "records/pulls.hpp"
#include "views/blocks/code_view.hpp"
#include "views/model/wording/wording.hpp"
#include "views/model/pull_request/pull_request.hpp"

// The changes list of the pull request page as data: each changed file's diff prepared once for
// drawing, the flat rows the list draws (file headers, hunks, lines, threads, placeholders,
// notes), the sorted tree of changed files, and the small rules the page's views share.
namespace state::pull_request {

// One file's diff in the page's cache: the request's head, the commit shown (none: the whole
// request), the path, and whether it was highlighted for a dark theme.
struct DiffKey {
  std::string head_sha;
  std::optional<std::string> commit;
  std::string path;
  bool dark = true;
  bool operator==(const DiffKey&) const = default;
  bool operator<(const DiffKey& o) const {
    return std::tie(head_sha, commit, path, dark) < std::tie(o.head_sha, o.commit, o.path, o.dark);
  }
};

// One diff line as drawn: its code with tabs as four spaces and its colour runs.
struct RenderedLine {
  std::vector<views::code_view::ColorRun> spans;
  std::optional<std::uint32_t> old_line;
  std::optional<std::uint32_t> new_line;
  std::shared_ptr<const std::string> text;
  bool no_newline = false;
  records::DiffLineKind kind = records::DiffLineKind::Context;
};

// A file's diff made ready once: every line, the hunk labels, the widest line and the gutter's
// digits. `source` is kept so that the other whitespace setting can be drawn without a reload.
struct FileRendering {
  records::PullRequestDiffLines source;
  records::PullRequestDiffLines shown;
  std::vector<RenderedLine> lines;
  std::vector<std::shared_ptr<const std::string>> hunk_labels;
  std::uint64_t widest_line = 0;
  std::uint64_t gutter_digits = 1;
  std::uint32_t default_color = 0x888888;
  bool hide_whitespace_changes = false;
};

// The code's default colour: exactly "#" and six hex digits, else grey 0x888888.
std::uint32_t parse_default_color(std::string_view foreground);

}  // namespace state::pull_request

// The page's own steps of a file's diff build, done on the background executor.
namespace views::pages::pull_request {

// The hunks with every run of deletions directly followed by as many additions whose texts differ
// only in white space turned into context lines (the addition's text and new number, the
// deletion's old number); any other run is kept whole.
std::vector<records::DiffHunk> fold_whitespace_changes(const std::vector<records::DiffHunk>& hunks);
// "@@ -1,4 +1,5 @@ fn main" per hunk, trailing white space removed.
std::vector<std::shared_ptr<const std::string>> hunk_headers(const std::vector<records::DiffHunk>& hunks);
state::pull_request::FileRendering prepare_file_rendering(records::PullRequestDiffLines diff, bool hide_whitespace_changes);

}  // namespace views::pages::pull_request

namespace state::pull_request {

// ---- rows ----

struct Collapsed {
  bool operator==(const Collapsed&) const = default;
};
struct NotLoaded {
  std::uint64_t estimated_rows = 0;
  bool operator==(const NotLoaded&) const = default;
};
struct Loaded {
  DiffKey key;
  std::vector<std::string> thread_marks;  // "<thread id>:<comment count>" per thread of the file
  bool unified = false;
  bool hide_whitespace_changes = false;
  bool operator==(const Loaded&) const = default;
};
struct Note {
  std::string text;
  bool operator==(const Note&) const = default;
};
using FileRowBody = std::variant<Collapsed, NotLoaded, Loaded, Note>;

// What one shown file's block is built from; equal keys give equal rows.
struct FileRowKey {
  std::string path;
  FileRowBody body;
  std::uint64_t file = 0;  // index in the shown file list
  bool operator==(const FileRowKey&) const = default;
};

enum class DiffRowKind : std::uint8_t { Hunk, Unified, Split, PlacedThread };
struct DiffRow {
  DiffRowKind kind = DiffRowKind::Hunk;
  std::uint64_t index = 0;                 // hunk, unified line or thread
  std::optional<std::uint64_t> old_line;   // split
  std::optional<std::uint64_t> new_line;   // split
  bool operator==(const DiffRow&) const = default;
};

enum class RowKind : std::uint8_t { FileHeader, UnplacedThread, Diff, Pending, Message, Footer };
struct ChangesRow {
  RowKind kind = RowKind::FileHeader;
  std::uint64_t file = 0;
  std::uint64_t index = 0;  // the thread of an unplaced thread row, the placeholder line of a pending one
  DiffRow diff;
  bool operator==(const ChangesRow&) const = default;
};

// (old line, kind, new line) of one diff line (`PullRequestPage::collect_diff_rows`).
struct LineSummary {
  std::optional<std::uint32_t> old_line;
  records::DiffLineKind kind = records::DiffLineKind::Context;
  std::optional<std::uint32_t> new_line;
};

// A placed thread's side and line (0 without one), with its index among the file's threads.
struct ThreadAnchor {
  records::DiffSide side = records::DiffSide::New;
  std::uint32_t line = 0;
  std::uint64_t thread = 0;
};

// Hunk headers and lines (split pairs a run's deletions with its additions), each placed thread
// right after the first row holding its line on its side.
std::vector<DiffRow> build_diff_rows(const std::vector<records::DiffHunk>& hunks, const std::vector<ThreadAnchor>& anchors,
                                     bool unified);

// The rows of one file: its header, then by body nothing (collapsed), placeholders, the note, or
// its unplaced threads and diff rows; a footer closes every block but a collapsed one.
std::vector<ChangesRow> build_file_rows(const FileRowKey& key, const FileRendering* rendering,
                                        const std::vector<records::PullRequestThread>& file_threads);

// Additions plus deletions, at most 4294967295.
std::uint32_t saturating_changes(const records::PullRequestFileEntry& file);

// The index of the last start not above `row` (the file holding it), none before the first.
std::optional<std::size_t> file_at_row(const std::vector<std::uint64_t>& starts, std::uint64_t row);

// ---- the changed-files tree ----

// One visible row of the tree list.
struct TreeRow {
  struct Folder {
    std::string name;
    std::string path;  // the folder's full path
    std::uint64_t depth = 0;
    bool expanded = true;
    bool operator==(const Folder&) const = default;
  };
  struct File {
    std::string name;
    std::uint64_t file = 0;  // its index in the request's file list
    std::uint64_t depth = 0;
    bool operator==(const File&) const = default;
  };
  std::variant<Folder, File> row;
  bool operator==(const TreeRow&) const = default;
};
// Appends the rows of `entries` at `depth`, depth first; nothing inside a folder whose path is in
// `collapsed_folders`. A file's row carries its index in the request's file list.
void flatten_tree(const std::vector<TreeEntry>& entries, std::uint64_t depth,
                  const std::set<std::string>& collapsed_folders, std::vector<TreeRow>& out);
// Where a walk over a file tree's entries stands: the next entry of `tree` and, while a folder
// entry is being drained, the positions of its files still to give.
struct FileTreeCursor {
  explicit FileTreeCursor(const std::vector<TreeEntry>& walked) : tree(&walked) {}
  const std::vector<TreeEntry>* tree;
  std::size_t node = 0;
  std::vector<std::uint64_t> sub;
  std::size_t sub_at = 0;
};
// The next file position in tree order (a folder gives its files' positions, nothing for
// itself); none once the tree is walked.
std::optional<std::uint64_t> next_file_tree_position(FileTreeCursor& cursor);
// The file indices of the tree walked in full: the display order of the files.
std::vector<std::uint64_t> collect_tree_positions(const std::vector<TreeEntry>& tree);

// ---- small rules of the page's views ----

// The five squares of a commit's size bar: how many are additions and how many deletions.
std::pair<int, int> diff_bar_squares(std::uint32_t additions, std::uint32_t deletions);
// "5m ago" for a relative time that is a number and a unit; "now" and dates as they are.
std::string commit_time_text(std::string_view ago);
// The placeholder bars' step for a seed: 0..96.
std::uint64_t placeholder_step(std::uint64_t seed);
// The code's font size (9..20), row height and character width for a text-size step.
struct TextMetrics {
  float font_size = 12;
  float row_height = 20;
  float char_width = 7.3f;
};
TextMetrics text_metrics(std::int32_t font_step);

}  // namespace state::pull_request

namespace views::pages::pull_request {

// The words for the page's request: by its forge (none: a pull request's), the studio's for every
// field but the sign.
views::wording::RequestWording request_wording(bool studio, std::optional<records::Forge> forge);

}  // namespace views::pages::pull_request
