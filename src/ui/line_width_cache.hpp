#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/style.hpp"

namespace ui {

// Widths of single unwrapped lines by text, font and size: layout asks for every one-line label
// of a long list each time the list is laid out anew. One flat table of small slots, the texts
// kept one after another in a single buffer: a lookup touches a slot and the text it compares,
// rather than a chain of separately allocated entries.
class LineWidthCache {
 public:
  std::optional<float> find(std::string_view text, const Font& font, float size) const;
  void insert(std::string_view text, const Font& font, float size, float width);
  void clear();
  std::size_t size() const { return used_; }

  // Past this many widths the cache starts afresh: texts come and go, and measuring again is
  // cheap next to a frame.
  static constexpr std::size_t kMaxEntries = 100000;

 private:
  struct Slot {
    std::uint64_t hash = 0;  // 0: empty
    std::uint32_t offset = 0;  // of the text in `texts_`
    std::uint32_t length = 0;
    float size = 0;
    float width = 0;
    std::int32_t weight = 0;
    std::uint16_t family = 0;  // index into `families_`
    FontStyle style = FontStyle::Normal;
  };
  static std::uint64_t hash(std::string_view text, std::size_t family, int weight, FontStyle style, float size);
  // The index of `family` in `families_`; `families_.size()` when it has none.
  std::size_t family_index(const std::string& family) const;
  bool matches(const Slot& s, std::string_view text, std::size_t family, int weight, FontStyle style,
               float size) const;
  void grow();

  std::vector<Slot> slots_;  // a power of two in size, at most three quarters full
  std::size_t used_ = 0;
  std::string texts_;
  std::vector<std::string> families_;
};

}  // namespace ui
