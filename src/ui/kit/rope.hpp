#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ui::kit {

// Text kept as a sequence of small chunks, so edits in the middle of a large file move a few
// kilobytes rather than the whole text, with a line index over the chunks' newline counts.
class Rope {
 public:
  static constexpr std::size_t kChunk = 4096;

  Rope() = default;
  explicit Rope(std::string_view text) { assign(text); }
  void assign(std::string_view text);

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // Lines are separated by "\n"; a text ending in "\n" has an empty last line.
  std::size_t line_count() const;
  std::size_t newline_count() const;

  void insert(std::size_t offset, std::string_view text);
  void erase(std::size_t offset, std::size_t len);
  void replace(std::size_t offset, std::size_t len, std::string_view text) {
    erase(offset, len);
    insert(offset, text);
  }

  char at(std::size_t offset) const;
  std::string substr(std::size_t offset, std::size_t len) const;
  std::string to_string() const { return substr(0, size_); }
  // Byte offset of the start of `line` (the size for lines past the end).
  std::size_t line_start(std::size_t line) const;
  // End of `line`, before its "\n".
  std::size_t line_end(std::size_t line) const;
  // End of the line holding byte `offset`, before its "\n": from a line's start, what `line_end`
  // gives without finding the line again.
  std::size_t line_end_at(std::size_t offset) const;
  std::string line(std::size_t line) const {
    const std::size_t start = line_start(line);
    return substr(start, line_end(line) - start);
  }
  // The line holding byte `offset`.
  std::size_t line_of(std::size_t offset) const;
  // Chunks in order, for reading chunk-wise.
  template <typename F>
  void for_each_chunk(F&& f) const {
    for (const auto& c : chunks_) f(std::string_view(c.text));
  }
  std::size_t chunk_count() const { return chunks_.size(); }

 private:
  struct Chunk {
    std::string text;
    std::size_t newlines = 0;
  };
  // Index of the chunk holding `offset` and the offset within it (an offset at a chunk's end is
  // in that chunk).
  std::pair<std::size_t, std::size_t> locate(std::size_t offset) const;
  void reindex() const;
  void split_if_large(std::size_t index);

  std::vector<Chunk> chunks_;
  std::size_t size_ = 0;
  // Prefix sums over chunks: bytes and newlines before each chunk; rebuilt lazily after edits.
  mutable std::vector<std::size_t> byte_prefix_, line_prefix_;
  mutable bool dirty_ = true;
};

}  // namespace ui::kit
