/*
 * Turns a file's diff and its threads into the rows of the changes view. prepare_file_rendering
 * comes first: it folds white space changes if asked, then colors and measures the lines.
 * build_file_rows takes that rendering and calls build_diff_rows, which lays the hunks out unified
 * or split and puts threads under their lines. Both count lines across all hunks of `shown`, so a
 * row's index fits the prepared lines too. The rest flattens the file tree, finds the file at a
 * row and works out short texts and sizes.
 */
#include "views/pages/pull_request/changes_rows.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/text.hpp"
#include "views/pages/pull_request/pull_request_page.hpp"

namespace state::pull_request {

namespace {

bool is_white_space(char32_t c) {
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// Drops white space anywhere in the line, not just at its ends, so `a b` and `ab` compare equal.
// Other characters are copied as their original bytes.
std::string without_white_space(const records::DiffLine& line) {
  const std::string text = line.text();
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    const char32_t c = core::decode_utf8(text, i);
    // Guarantees progress when decoding leaves the position where it was; otherwise the loop would
    // not end.
    if (i == start) ++i;
    if (!is_white_space(c)) out.append(text, start, i - start);
  }
  return out;
}

bool runs_fold(const std::vector<records::DiffLine>& lines, std::size_t del, std::size_t add, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const auto& d = lines[del + i];
    const auto& a = lines[add + i];
    // The context line that replaces a folded pair does not carry `no_newline`, so folding such a
    // pair would lose the mark.
    if (d.no_newline || a.no_newline) return false;
    if (without_white_space(d) != without_white_space(a)) return false;
  }
  return true;
}

std::uint64_t decimal_digits(std::uint64_t n) {
  std::uint64_t digits = 1;
  while (n >= 10) {
    n /= 10;
    ++digits;
  }
  return digits;
}

}  // namespace

std::uint32_t parse_default_color(std::string_view foreground) {
  return records::read_hex_color_number(foreground).value_or(0x888888);
}


// Line indices run on over all hunks: with hunks of 3 and 2 lines, the second hunk's first line is
// 3. A Hunk row carries the hunk's own position instead, and a Split row leaves `index` at 0 and
// uses its two optional sides.
std::vector<DiffRow> build_diff_rows(const std::vector<records::DiffHunk>& hunks, const std::vector<ThreadAnchor>& anchors,
                                     bool unified) {
  std::vector<DiffRow> rows;
  const auto summaries = views::pages::pull_request::PullRequestPage::collect_diff_rows(hunks);
  std::uint64_t first = 0;
  for (std::size_t h = 0; h < hunks.size(); ++h) {
    rows.push_back({DiffRowKind::Hunk, h, std::nullopt, std::nullopt});
    const std::uint64_t n = hunks[h].lines.size();
    if (unified) {
      for (std::uint64_t i = 0; i < n; ++i) rows.push_back({DiffRowKind::Unified, first + i, std::nullopt, std::nullopt});
    } else {
      for (std::uint64_t i = 0; i < n;) {
        if (summaries[first + i].kind == records::DiffLineKind::Context) {
          rows.push_back({DiffRowKind::Split, 0, first + i, first + i});
          ++i;
          continue;
        }
        // Everything up to the next context line is paired by position. Deletions 4 and 5 followed
        // by addition 6 give the rows (4, 6) and (5, none); the shorter side is left empty.
        std::vector<std::uint64_t> dels, adds;
        while (i < n && summaries[first + i].kind != records::DiffLineKind::Context) {
          (summaries[first + i].kind == records::DiffLineKind::Deletion ? dels : adds).push_back(first + i);
          ++i;
        }
        for (std::size_t k = 0; k < std::max(dels.size(), adds.size()); ++k)
          rows.push_back({DiffRowKind::Split, 0, k < dels.size() ? std::optional(dels[k]) : std::nullopt,
                          k < adds.size() ? std::optional(adds[k]) : std::nullopt});
      }
    }
    first += n;
  }
  if (anchors.empty()) return rows;
  // Each anchor goes under the first row that shows its line on its side.
  std::vector<bool> placed(anchors.size(), false);
  std::vector<DiffRow> out;
  out.reserve(rows.size() + anchors.size());
  for (const auto& row : rows) {
    out.push_back(row);
    if (row.kind == DiffRowKind::Hunk) continue;
    const auto old_ix = row.kind == DiffRowKind::Unified ? std::optional(row.index) : row.old_line;
    const auto new_ix = row.kind == DiffRowKind::Unified ? std::optional(row.index) : row.new_line;
    for (std::size_t a = 0; a < anchors.size(); ++a) {
      // An anchor is used up by the first row that matches it. Several anchors on one line keep
      // the order they were given in, each thread row going after the one before.
      if (placed[a]) continue;
      const auto& anchor = anchors[a];
      bool match = false;
      if (anchor.side == records::DiffSide::New && new_ix) {
        const auto& line = summaries[*new_ix].new_line;
        match = line && *line == anchor.line;
      } else if (anchor.side == records::DiffSide::Old && old_ix) {
        const auto& line = summaries[*old_ix].old_line;
        match = line && *line == anchor.line;
      }
      if (match) {
        placed[a] = true;
        out.push_back({DiffRowKind::PlacedThread, anchor.thread, std::nullopt, std::nullopt});
      }
    }
  }
  return out;
}

// The header is there for each kind of body, and a collapsed one ends with it, without a footer. A
// Loaded body with a null `rendering` gives just header and footer. Thread rows, placed or not,
// index into `file_threads`.
std::vector<ChangesRow> build_file_rows(const FileRowKey& key, const FileRendering* rendering,
                                        const std::vector<records::PullRequestThread>& file_threads) {
  std::vector<ChangesRow> rows;
  const auto f = key.file;
  rows.push_back({RowKind::FileHeader, f, 0, {}});
  if (std::holds_alternative<Collapsed>(key.body)) return rows;
  if (const auto* pending = std::get_if<NotLoaded>(&key.body)) {
    rows.reserve(pending->estimated_rows + 2);
    for (std::uint64_t i = 0; i < pending->estimated_rows; ++i) rows.push_back({RowKind::Pending, f, i, {}});
  } else if (std::holds_alternative<Note>(key.body)) {
    rows.push_back({RowKind::Message, f, 0, {}});
  } else if (const auto* loaded = std::get_if<Loaded>(&key.body); loaded && rendering) {
    for (std::size_t i = 0; i < file_threads.size(); ++i)
      if (!file_threads[i].placed) rows.push_back({RowKind::UnplacedThread, f, i, {}});
    for (auto& d : build_diff_rows(rendering->shown.hunks,
                                   views::pages::pull_request::PullRequestPage::collect_thread_anchors(file_threads),
                                   loaded->unified))
      rows.push_back({RowKind::Diff, f, 0, d});
  }
  rows.push_back({RowKind::Footer, f, 0, {}});
  return rows;
}

// A plain cast would wrap: 4294967296 changed lines would become 0. Capped, the count stays at
// 4294967295.
std::uint32_t saturating_changes(const records::PullRequestFileEntry& file) {
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(file.changed_lines(), std::numeric_limits<std::uint32_t>::max()));
}

// `starts` must be ascending. With starts 0, 5 and 9, row 6 has two starts at or before it and so
// belongs to file 1. A row before the first start gives nothing; one past the end still gives the
// last file.
std::optional<std::size_t> file_at_row(const std::vector<std::uint64_t>& starts, std::uint64_t row) {
  const auto n = static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), row) - starts.begin());
  if (n == 0) return std::nullopt;
  return n - 1;
}

// A collapsed folder keeps its own row while its subtree is skipped. Rows are appended, so `out`
// is not cleared first.
void flatten_tree(const std::vector<TreeEntry>& entries, std::uint64_t depth,
                  const std::set<std::string>& collapsed_folders, std::vector<TreeRow>& out) {
  for (const auto& entry : entries) {
    if (const auto* file = entry.file()) {
      out.push_back({TreeRow::File{file->name, file->file, depth}});
      continue;
    }
    const auto& folder = *entry.folder();
    const bool expanded = !collapsed_folders.contains(folder.path);
    out.push_back({TreeRow::Folder{folder.name, folder.path, depth, expanded}});
    if (expanded) flatten_tree(folder.children, depth + 1, collapsed_folders, out);
  }
}

// Gives file positions in tree order, whatever folders are collapsed. A folder's whole subtree is
// gathered into `sub` through collect_tree_positions, which calls back here with a cursor on the
// children, so recursion goes as deep as the tree. A folder without files leaves `sub` empty and
// the loop moves on.
std::optional<std::uint64_t> next_file_tree_position(FileTreeCursor& cursor) {
  const auto& entries = *cursor.tree;
  for (;;) {
    if (cursor.sub_at < cursor.sub.size()) return cursor.sub[cursor.sub_at++];
    cursor.sub.clear();
    cursor.sub_at = 0;
    if (cursor.node >= entries.size()) return std::nullopt;
    const auto& entry = entries[cursor.node++];
    if (const auto* file = entry.file()) return file->file;
    cursor.sub = collect_tree_positions(entry.folder()->children);
  }
}

std::vector<std::uint64_t> collect_tree_positions(const std::vector<TreeEntry>& tree) {
  std::vector<std::uint64_t> out;
  FileTreeCursor cursor(tree);
  while (const auto position = next_file_tree_position(cursor)) out.push_back(*position);
  return out;
}

// Halves round up, so 1 addition and 1 deletion give 3 green, and red, also rounded to 3, is cut
// to the 2 left. A small share can vanish: 1 and 99 give 0 and 5.
std::pair<int, int> diff_bar_squares(std::uint32_t additions, std::uint32_t deletions) {
  const double t = static_cast<double>(additions) + static_cast<double>(deletions);
  if (t == 0) return {0, 0};
  const int green = static_cast<int>(std::round(additions / t * 5));
  const int red = std::min(static_cast<int>(std::round(deletions / t * 5)), 5 - green);
  return {green, red};
}

// The suffix needs a leading digit and no space: `3h` becomes `3h ago`, while `yesterday` and `3
// hours ago` stay as they are.
std::string commit_time_text(std::string_view ago) {
  if (!ago.empty() && ago.front() >= '0' && ago.front() <= '9' && ago.find(' ') == std::string_view::npos)
    return std::string(ago) + " ago";
  return std::string(ago);
}

// The same seed gives the same result, from 0 to 96; seed 1 gives 52. A large product wraps, which
// is well defined for unsigned numbers.
std::uint64_t placeholder_step(std::uint64_t seed) { return ((seed * 2654435761ULL) >> 7) % 97; }

// The clamp keeps the size between 9 and 20, and the other two values scale with it. Step 3 gives
// 15, 25 and 9.125; only the middle one is rounded.
TextMetrics text_metrics(std::int32_t font_step) {
  const float size = 12.0f + static_cast<float>(std::clamp(font_step, -3, 8));
  return {size, std::round(size * 20.0f / 12.0f), 7.3f * size / 12.0f};
}

}  // namespace state::pull_request

namespace views::pages::pull_request {

std::vector<state::pull_request::LineSummary> PullRequestPage::collect_diff_rows(const std::vector<records::DiffHunk>& hunks) {
  std::vector<state::pull_request::LineSummary> out;
  for (const auto& h : hunks)
    for (const auto& l : h.lines) out.push_back({l.old_line, l.kind, l.new_line});
  return out;
}

std::vector<records::PullRequestThread> PullRequestPage::collect_file_threads(
    const std::vector<records::PullRequestThread>& threads, std::string_view path) {
  std::vector<records::PullRequestThread> out;
  for (const auto& t : threads)
    if (t.path == path) out.push_back(t);
  return out;
}

std::vector<state::pull_request::ThreadAnchor> PullRequestPage::collect_thread_anchors(
    const std::vector<records::PullRequestThread>& file_threads) {
  std::vector<state::pull_request::ThreadAnchor> out;
  for (const std::size_t i : placed_thread_positions(file_threads, 0, file_threads.size()))
    out.push_back({file_threads[i].side, file_threads[i].line.value_or(0), i});
  return out;
}

std::vector<records::DiffHunk> fold_whitespace_changes(const std::vector<records::DiffHunk>& hunks) {
  std::vector<records::DiffHunk> out;
  out.reserve(hunks.size());
  for (const auto& hunk : hunks) {
    // The line counts are copied and still hold after folding, as one context line counts once on
    // the old side and once on the new.
    records::DiffHunk folded{hunk.old_start, hunk.old_lines, hunk.new_start, hunk.new_lines, hunk.section, {}};
    const auto& lines = hunk.lines;
    folded.lines.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size();) {
      if (lines[i].kind != records::DiffLineKind::Deletion) {
        folded.lines.push_back(lines[i++]);
        continue;
      }
      std::size_t del_end = i;
      while (del_end < lines.size() && lines[del_end].kind == records::DiffLineKind::Deletion) ++del_end;
      std::size_t add_end = del_end;
      while (add_end < lines.size() && lines[add_end].kind == records::DiffLineKind::Addition) ++add_end;
      const std::size_t dels = del_end - i, adds = add_end - del_end;
      // A run folds whole or not at all: if one pair of three differs in more than white space,
      // all six lines stay as they were.
      if (dels == adds && state::pull_request::runs_fold(lines, i, del_end, dels)) {
        for (std::size_t k = 0; k < dels; ++k) {
          records::DiffLine context;
          context.kind = records::DiffLineKind::Context;
          context.tokens = lines[del_end + k].tokens;
          context.new_line = lines[del_end + k].new_line;
          context.old_line = lines[i + k].old_line;
          folded.lines.push_back(std::move(context));
        }
      } else {
        for (std::size_t k = i; k < add_end; ++k) folded.lines.push_back(lines[k]);
      }
      i = add_end;
    }
    out.push_back(std::move(folded));
  }
  return out;
}

std::vector<std::shared_ptr<const std::string>> hunk_headers(const std::vector<records::DiffHunk>& hunks) {
  std::vector<std::shared_ptr<const std::string>> out;
  out.reserve(hunks.size());
  for (const auto& h : hunks) {
    std::string label = "@@ -" + std::to_string(h.old_start) + "," + std::to_string(h.old_lines) + " +" +
                        std::to_string(h.new_start) + "," + std::to_string(h.new_lines) + " @@ " + h.section;
    // A section may end in any white space the host's text holds (a no-break space too), not only ASCII.
    while (!label.empty()) {
      // Steps back over UTF-8 continuation bytes to the start of the last character. A no-break
      // space is the two bytes C2 A0, so both have to be decoded and cut together.
      std::size_t start = label.size() - 1;
      while (start > 0 && (static_cast<unsigned char>(label[start]) & 0xC0) == 0x80) --start;
      std::size_t i = start;
      if (!state::pull_request::is_white_space(core::decode_utf8(label, i))) break;
      label.resize(start);
    }
    out.push_back(std::make_shared<const std::string>(std::move(label)));
  }
  return out;
}

state::pull_request::FileRendering prepare_file_rendering(records::PullRequestDiffLines diff, bool hide_whitespace_changes) {
  state::pull_request::FileRendering r;
  r.hide_whitespace_changes = hide_whitespace_changes;
  r.shown.path = diff.path;
  r.shown.foreground = diff.foreground;
  r.shown.hunks = hide_whitespace_changes ? fold_whitespace_changes(diff.hunks) : diff.hunks;
  r.default_color = state::pull_request::parse_default_color(diff.foreground);
  std::uint64_t largest = 0;
  for (const auto& hunk : r.shown.hunks) {
    for (const auto& line : hunk.lines) {
      auto [text, spans] = views::code_view::join_colored_spans(line.tokens, r.default_color);
      // Counted in characters, not bytes, and before `text` is moved into the line below.
      r.widest_line = std::max<std::uint64_t>(r.widest_line, core::utf8_char_count(text));
      if (line.old_line) largest = std::max<std::uint64_t>(largest, *line.old_line);
      if (line.new_line) largest = std::max<std::uint64_t>(largest, *line.new_line);
      r.lines.push_back({std::move(spans), line.old_line, line.new_line,
                         std::make_shared<const std::string>(std::move(text)), line.no_newline, line.kind});
    }
  }
  r.hunk_labels = hunk_headers(r.shown.hunks);
  r.gutter_digits = state::pull_request::decimal_digits(std::max<std::uint64_t>(largest, 1));
  // Moved last, because the path, foreground and hunks are still read from `diff` above. `source`
  // keeps the hunks as they were before folding.
  r.source = std::move(diff);
  return r;
}

views::wording::RequestWording request_wording(bool studio, std::optional<records::Forge> forge) {
  // An empty `forge` compares unequal to Gitlab, so an unknown forge gets the same wording as one
  // that is not GitLab.
  const bool gitlab = forge == records::Forge::Gitlab;
  return views::wording::request_wording_of_forges(!gitlab, gitlab, studio);
}

}  // namespace views::pages::pull_request
