#include "ui/line_width_cache.hpp"

#include <bit>
#include <cstring>
#include <functional>
#include <limits>

namespace ui {

namespace {

// A long list looks up every label of every row each time it is laid out anew: the text is hashed
// eight bytes at a time, each word multiplied into the sum by its own odd number, which costs a
// third of what a byte-at-a-time hash does on a row's label. Only this table reads the numbers.
std::uint64_t hash_text(std::string_view text) {
  const char* p = text.data();
  std::size_t n = text.size();
  std::uint64_t h = 0x2545F4914F6CDD1Dull ^ n, factor = 0x9E3779B97F4A7C15ull;
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    h = (h ^ word) * factor;
    h ^= h >> 29;
    factor += 0xD6E8FEB86659FD93ull * 2;  // stays odd
  }
  if (n > 0) {
    // The last few bytes: the eight that end the text (a text of eight or more), else byte by byte.
    std::uint64_t word = 0;
    if (text.size() >= 8) {
      std::memcpy(&word, text.data() + text.size() - 8, 8);
      word >>= 8 * (8 - n);
    } else {
      for (std::size_t i = 0; i < n; ++i) word |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
    }
    h = (h ^ word) * factor;
    h ^= h >> 29;
  }
  return h;
}

}  // namespace

std::uint64_t LineWidthCache::hash(std::string_view text, std::size_t family, int weight, FontStyle style,
                                   float size) {
  std::uint64_t h = hash_text(text);
  h ^= (std::uint64_t{std::bit_cast<std::uint32_t>(size + 0.0f)} << 32 |
        static_cast<std::uint64_t>(static_cast<std::uint32_t>(weight)) << 8 |
        std::uint64_t{static_cast<std::uint8_t>(style)}) *
       0x9E3779B97F4A7C15ull;
  h ^= std::uint64_t{family} * 0xD6E8FEB86659FD93ull;
  h ^= h >> 31;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 29;
  return h | 1;  // never 0, which marks an empty slot
}

std::size_t LineWidthCache::family_index(const std::string& family) const {
  for (std::size_t i = 0; i < families_.size(); ++i)
    if (families_[i] == family) return i;
  return families_.size();
}

bool LineWidthCache::matches(const Slot& s, std::string_view text, std::size_t family, int weight,
                             FontStyle style, float size) const {
  return s.size == size && s.weight == weight && s.style == style && s.family == family &&
         s.length == text.size() && std::string_view(texts_).substr(s.offset, s.length) == text;
}

std::optional<float> LineWidthCache::find(std::string_view text, const Font& font, float size) const {
  if (used_ == 0) return std::nullopt;
  const std::size_t family = family_index(font.family);
  if (family == families_.size()) return std::nullopt;
  const std::uint64_t h = hash(text, family, font.weight.value, font.style, size);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = h & mask;; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (s.hash == 0) return std::nullopt;
    if (s.hash == h && matches(s, text, family, font.weight.value, font.style, size)) return s.width;
  }
}

void LineWidthCache::insert(std::string_view text, const Font& font, float size, float width) {
  // The offsets and the family index are narrow: start afresh rather than overflow them.
  if (used_ >= kMaxEntries || texts_.size() + text.size() > std::numeric_limits<std::uint32_t>::max() ||
      (family_index(font.family) == families_.size() && families_.size() > std::numeric_limits<std::uint16_t>::max()))
    clear();
  std::size_t family = family_index(font.family);
  if (family == families_.size()) families_.push_back(font.family);
  if ((used_ + 1) * 4 > slots_.size() * 3) grow();
  const std::uint64_t h = hash(text, family, font.weight.value, font.style, size);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = h & mask;; i = (i + 1) & mask) {
    Slot& s = slots_[i];
    if (s.hash == 0) {
      s = Slot{h,
               static_cast<std::uint32_t>(texts_.size()),
               static_cast<std::uint32_t>(text.size()),
               size,
               width,
               font.weight.value,
               static_cast<std::uint16_t>(family),
               font.style};
      texts_.append(text);
      ++used_;
      return;
    }
    if (s.hash == h && matches(s, text, family, font.weight.value, font.style, size)) {
      s.width = width;
      return;
    }
  }
}

void LineWidthCache::grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(std::max<std::size_t>(1024, old.size() * 2), Slot{});
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& o : old) {
    if (o.hash == 0) continue;
    std::size_t i = o.hash & mask;
    while (slots_[i].hash != 0) i = (i + 1) & mask;
    slots_[i] = o;
  }
}

void LineWidthCache::clear() {
  slots_.clear();
  used_ = 0;
  texts_.clear();
  families_.clear();
}

}  // namespace ui
