/*
 * Stores text as a row of byte-cut chunks and answers byte and line lookups over them. An edit
 * changes the text and newline count of the chunks it touches, adjusts the total size and marks
 * the prefix sums stale. The next lookup rebuilds those sums through `reindex` and then searches
 * them by bisection. Offsets past the end are clamped to the size or answered with a fixed value,
 * and chunks emptied by an erase are dropped, so no empty chunk stays behind.
 */
#include "ui/kit/rope.hpp"

#include <algorithm>
#include <cstring>

namespace ui::kit {

namespace {
std::size_t count_newlines(std::string_view s) { return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n')); }
}  // namespace

// Cuts by bytes, so a UTF-8 character may straddle two chunks: 10000 bytes become chunks of 4096,
// 4096 and 1808. Empty text leaves no chunks at all, a case the lookups handle.
void Rope::assign(std::string_view text) {
  chunks_.clear();
  size_ = text.size();
  for (std::size_t i = 0; i < text.size(); i += kChunk) {
    auto piece = text.substr(i, kChunk);
    chunks_.push_back({std::string(piece), count_newlines(piece)});
  }
  dirty_ = true;
}

void Rope::reindex() const {
  if (!dirty_) return;
  // One entry more than there are chunks, so `back()` is the total, and is 0 for an empty rope.
  byte_prefix_.resize(chunks_.size() + 1);
  line_prefix_.resize(chunks_.size() + 1);
  byte_prefix_[0] = line_prefix_[0] = 0;
  for (std::size_t i = 0; i < chunks_.size(); ++i) {
    byte_prefix_[i + 1] = byte_prefix_[i] + chunks_[i].text.size();
    line_prefix_[i + 1] = line_prefix_[i] + chunks_[i].newlines;
  }
  dirty_ = false;
}

std::size_t Rope::newline_count() const {
  reindex();
  return line_prefix_.back();
}
std::size_t Rope::line_count() const { return newline_count() + 1; }

std::pair<std::size_t, std::size_t> Rope::locate(std::size_t offset) const {
  reindex();
  if (chunks_.empty()) return {0, 0};
  offset = std::min(offset, size_);
  // The first chunk whose end is at or past the offset.
  auto it = std::lower_bound(byte_prefix_.begin() + 1, byte_prefix_.end(), offset);
  // With two chunks of 4096, offset 4096 gives {0, 4096}, one past the first chunk's last byte,
  // and 4097 gives {1, 1}. Callers that read a byte must step on to the next chunk in the first
  // case.
  std::size_t index = static_cast<std::size_t>(it - byte_prefix_.begin()) - 1;
  index = std::min(index, chunks_.size() - 1);
  return {index, offset - byte_prefix_[index]};
}

// Leaves the prefix sums to the caller to mark stale, and invalidates references into `chunks_`.
// 8192 bytes stay whole; 8193 become 4096, 4096 and 1.
void Rope::split_if_large(std::size_t index) {
  if (chunks_[index].text.size() <= 2 * kChunk) return;
  std::string text = std::move(chunks_[index].text);
  std::vector<Chunk> parts;
  for (std::size_t i = 0; i < text.size(); i += kChunk) {
    std::string piece = text.substr(i, kChunk);
    const std::size_t n = count_newlines(piece);
    parts.push_back({std::move(piece), n});
  }
  chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(index));
  chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(index), std::make_move_iterator(parts.begin()),
                 std::make_move_iterator(parts.end()));
}

void Rope::insert(std::size_t offset, std::string_view text) {
  if (text.empty()) return;
  offset = std::min(offset, size_);
  if (chunks_.empty()) {
    assign(text);
    return;
  }
  auto [index, within] = locate(offset);
  Chunk& c = chunks_[index];
  c.text.insert(within, text);
  c.newlines += count_newlines(text);
  size_ += text.size();
  split_if_large(index);
  dirty_ = true;
}

void Rope::erase(std::size_t offset, std::size_t len) {
  offset = std::min(offset, size_);
  len = std::min(len, size_ - offset);
  // One chunk per pass, with `offset` unchanged because the later bytes slide down to it. Erasing
  // 200 bytes at 4000 from two full chunks takes 96 from the first, then 104 from the second.
  while (len > 0) {
    auto [index, within] = locate(offset);
    // Without this step `take` would be 0 at a chunk's end and the loop would not finish.
    if (within == chunks_[index].text.size() && index + 1 < chunks_.size()) {
      ++index;
      within = 0;
    }
    Chunk& c = chunks_[index];
    const std::size_t take = std::min(len, c.text.size() - within);
    c.newlines -= count_newlines(std::string_view(c.text).substr(within, take));
    c.text.erase(within, take);
    size_ -= take;
    len -= take;
    if (c.text.empty()) chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(index));
    // Set inside the loop, since the next pass calls `locate` on the changed chunks.
    dirty_ = true;
  }
}

char Rope::at(std::size_t offset) const {
  if (offset >= size_) return '\0';
  auto [index, within] = locate(offset);
  // A next chunk must exist here, because `offset` is below the size.
  if (within == chunks_[index].text.size()) {
    ++index;
    within = 0;
  }
  return chunks_[index].text[within];
}

std::string Rope::substr(std::size_t offset, std::size_t len) const {
  std::string out;
  offset = std::min(offset, size_);
  len = std::min(len, size_ - offset);
  if (len == 0) return out;
  out.reserve(len);
  auto [index, within] = locate(offset);
  while (len > 0 && index < chunks_.size()) {
    const auto& t = chunks_[index].text;
    const std::size_t take = std::min(len, t.size() - std::min(within, t.size()));
    out.append(t, within, take);
    len -= take;
    ++index;
    within = 0;
  }
  return out;
}

std::size_t Rope::line_start(std::size_t line) const {
  if (line == 0) return 0;
  reindex();
  if (line > line_prefix_.back()) return size_;
  // The chunk holding the line's preceding newline (the line-th newline).
  auto it = std::lower_bound(line_prefix_.begin() + 1, line_prefix_.end(), line);
  const std::size_t index = static_cast<std::size_t>(it - line_prefix_.begin()) - 1;
  std::size_t need = line - line_prefix_[index];
  const auto& t = chunks_[index].text;
  // Newline to newline rather than byte by byte: a screen of rows asks this for every row.
  const char* const begin = t.data();
  const char* const end = begin + t.size();
  for (const char* p = begin; p < end;) {
    const auto* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    if (!nl) break;
    if (--need == 0) return byte_prefix_[index] + static_cast<std::size_t>(nl - begin) + 1;
    p = nl + 1;
  }
  return size_;
}

std::size_t Rope::line_end(std::size_t line) const {
  reindex();
  // The last line has no newline to step back over, and lines past it are treated alike.
  if (line >= line_prefix_.back()) return size_;
  return line_start(line + 1) - 1;
}

std::size_t Rope::line_end_at(std::size_t offset) const {
  if (chunks_.empty()) return 0;
  auto [index, within] = locate(offset);
  for (; index < chunks_.size(); ++index, within = 0) {
    const auto& t = chunks_[index].text;
    if (within >= t.size()) continue;
    if (const auto* nl = static_cast<const char*>(std::memchr(t.data() + within, '\n', t.size() - within)))
      return byte_prefix_[index] + static_cast<std::size_t>(nl - t.data());
  }
  return size_;
}

std::size_t Rope::line_of(std::size_t offset) const {
  offset = std::min(offset, size_);
  if (chunks_.empty()) return 0;
  auto [index, within] = locate(offset);
  const auto& t = chunks_[index].text;
  // A newline byte counts as part of the line it ends, since only newlines before `offset` are
  // counted.
  return line_prefix_[index] + count_newlines(std::string_view(t).substr(0, within));
}

}  // namespace ui::kit
