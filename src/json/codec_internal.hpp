#pragma once

// What the parts of the one reader share: the pull reader over JSON text (text_reader.cpp), the
// state of a read from a parsed or buffered value, numbers as read, and the failure texts
// (codec.cpp, which stands on none of the others). The built-in types live in value_reader.cpp, records, tagged records and
// enumerations in record_codec.cpp, lists, maps and pairs in container_codec.cpp.
//
// Failure texts and positions follow the contract the stored files and the host rely on:
// a syntax error points at the offending byte; a type, value, length, duplicate or missing
// error raised by a record points at the last byte read when it surfaced.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/text.hpp"
#include "json/codec.hpp"
#include "json/describe.hpp"
#include "json/error.hpp"
#include "json/value.hpp"

namespace json::detail {

constexpr std::uint8_t kDepthBudget = 128;

inline bool is_digit(int c) { return c >= '0' && c <= '9'; }

// A number as read: its class decides which members take it.
struct Number {
  enum class Kind : std::uint8_t { Unsigned, Signed, Float } kind = Kind::Unsigned;
  std::uint64_t u = 0;
  std::int64_t i = 0;
  double f = 0;
};

// A number as a float member takes it.
template <typename F>
F float_of(const Number& n) {
  switch (n.kind) {
    case Number::Kind::Unsigned:
      return static_cast<F>(n.u);
    case Number::Kind::Signed:
      return static_cast<F>(n.i);
    case Number::Kind::Float:
      break;
  }
  return static_cast<F>(n.f);
}

// ---- Failure texts (codec.cpp) --------------------------------------------------------------

// "string \"...\"" with the escapes a reader of logs expects.
std::string string_found(std::string_view s);
// The found text of a parsed value: "null", "integer `3`", "sequence" and the like.
std::string found_of(const Value& v);
std::string number_found(const Number& n);
std::string invalid_type(std::string_view found, std::string_view expected);
std::string invalid_value(std::string_view found, std::string_view expected);
std::string unknown_variant(std::string_view word, const std::string_view* words,
                            std::size_t count);

// Makes `out` the number `n`, built where it stands: a number made elsewhere and moved in is
// written and read back as a whole at once, and the read waits for the write.
inline void put_number(Value& out, const Number& n) {
  if (!out.is_null()) out = Value();
  switch (n.kind) {
    case Number::Kind::Unsigned:
      new (&out) Value(n.u);
      return;
    case Number::Kind::Signed:
      new (&out) Value(n.i);
      return;
    case Number::Kind::Float:
      break;
  }
  new (&out) Value(n.f);
}
Number number_of(const Value& v);

// Bytes that a string scan passes over: everything but '"', '\\' and control bytes.
inline constexpr auto kPlain = [] {
  std::array<bool, 256> t{};
  for (int c = 0x20; c < 256; ++c) t[static_cast<std::size_t>(c)] = true;
  t['"'] = false;
  t['\\'] = false;
  return t;
}();

// The length of the run of plain string bytes at `p`, sixteen bytes at a time; ORs the high
// bits of the run's bytes into `high`, so that only a string that has any is checked for valid
// UTF-8.
[[gnu::always_inline]] inline std::size_t plain_run(const unsigned char* p, const unsigned char* end,
                             std::uint32_t& high) {
  const unsigned char* const from = p;
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i control = _mm_set1_epi8(0x1F);
  while (end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i special =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)),
                     _mm_cmpeq_epi8(_mm_min_epu8(v, control), v));
    const auto found = static_cast<std::uint32_t>(_mm_movemask_epi8(special));
    const auto highs = static_cast<std::uint32_t>(_mm_movemask_epi8(v));
    if (found != 0) {
      const int k = __builtin_ctz(found);
      high |= highs & ((1u << k) - 1);
      return static_cast<std::size_t>(p - from) + static_cast<std::size_t>(k);
    }
    high |= highs;
    p += 16;
  }
#endif
  while (p < end && kPlain[*p]) {
    high |= *p & 0x80;
    ++p;
  }
  return static_cast<std::size_t>(p - from);
}

// The W at `p`, whatever its alignment.
template <typename W>
[[gnu::always_inline]] inline W load_word(const unsigned char* p) {
  W v;
  std::memcpy(&v, p, sizeof(W));
  return v;
}

// Whether the `n` bytes at `a` and `b` are equal: a key is compared in two (overlapping) loads
// of eight or four bytes a side rather than byte by byte.
inline bool same_bytes(const unsigned char* a, const unsigned char* b, std::size_t n) {
  const auto load8 = load_word<std::uint64_t>;
  const auto load4 = load_word<std::uint32_t>;
  if (n >= 8) {
    for (std::size_t i = 0; i + 8 < n; i += 8) {
      if (load8(a + i) != load8(b + i)) return false;
    }
    return load8(a + n - 8) == load8(b + n - 8);
  }
  if (n >= 4) return load4(a) == load4(b) && load4(a + n - 4) == load4(b + n - 4);
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// Whether the `n` bytes (at most sixteen) at `a` and `b` are equal, in loads and exclusive ors
// that do not branch on the bytes: a word picked from a few by the text is otherwise a jump
// the processor can only guess.
[[gnu::always_inline]] inline bool same_short(const unsigned char* a, const unsigned char* b,
                                              std::size_t n) {
  const auto load8 = load_word<std::uint64_t>;
  const auto load4 = load_word<std::uint32_t>;
  if (n >= 8) return ((load8(a) ^ load8(b)) | (load8(a + n - 8) ^ load8(b + n - 8))) == 0;
  if (n >= 4) return ((load4(a) ^ load4(b)) | (load4(a + n - 4) ^ load4(b + n - 4))) == 0;
  if (n == 0) return true;
  return ((a[0] ^ b[0]) | (a[n / 2] ^ b[n / 2]) | (a[n - 1] ^ b[n - 1])) == 0;
}

// Copies the `n` bytes at `from` (at least sizeof(W), at most twice that) to `to` as the first
// and the last W, which may overlap.
template <typename W>
inline void copy_ends(char* to, const char* from, std::size_t n) {
  W head;
  W tail;
  std::memcpy(&head, from, sizeof(W));
  std::memcpy(&tail, from + n - sizeof(W), sizeof(W));
  std::memcpy(to, &head, sizeof(W));
  std::memcpy(to + n - sizeof(W), &tail, sizeof(W));
}

// Copies the `n` bytes at `from` (at most sixteen) to `to` in two loads and two stores rather
// than through a call: most texts of a document are this short.
inline void copy_short(char* to, const char* from, std::size_t n) {
  if (n >= 8) {
    copy_ends<std::uint64_t>(to, from, n);
  } else if (n >= 4) {
    copy_ends<std::uint32_t>(to, from, n);
  } else if (n != 0) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

// Makes `out` a text of exactly the bytes of `s`, in a block of exactly their length, built
// where it stands: growing in place would copy what the string held and round its room up,
// and a text built aside and moved in is read back right after its making, which waits for
// the writes.
[[gnu::noinline]] inline void assign_new_text(std::string& out, std::string_view s) {
  out.~basic_string();
  try {
    new (&out) std::string(s);
  } catch (...) {
    new (&out) std::string();
    throw;
  }
}

// Gives `out` the bytes of `s`, in the room it has where that is enough: the general
// replacement costs more than the copy for the short texts of most documents.
inline void assign_text(std::string& out, std::string_view s) {
  const std::size_t n = s.size();
  if (n > out.capacity()) {
    assign_new_text(out, s);
    return;
  }
  out.resize_and_overwrite(n, [s](char* p, std::size_t size) {
    if (size <= 16) {
      copy_short(p, s.data(), size);
    } else {
      std::memcpy(p, s.data(), size);
    }
    return size;
  });
}

inline bool same_text(std::string_view a, std::string_view b) {
  return a.size() == b.size() && same_bytes(reinterpret_cast<const unsigned char*>(a.data()),
                                            reinterpret_cast<const unsigned char*>(b.data()),
                                            a.size());
}

// Moving what a generic parse built from the stack below into its container is the hot step
// of that parse, so it is done byte-wise: neither a value nor a key holds a pointer into
// itself, so their bytes move as they are and the source is made anew, owning nothing. `to`
// must be empty (a null value, an empty member) and is overwritten without being ended.
inline void relocate(Value& to, Value& from) {
  static_assert(sizeof(Value) == 16);
  std::memcpy(static_cast<void*>(&to), static_cast<const void*>(&from), sizeof(Value));
  new (&from) Value();
}
inline void relocate(Member& to, Member& from) {
  static_assert(sizeof(Member) == 24);
  std::memcpy(static_cast<void*>(&to), static_cast<const void*>(&from), sizeof(Member));
  new (&from.key) Key();
  new (&from.value) Value();
}

// A stack that grows in blocks, so that growing never moves what it holds: the elements and
// members of the arrays and objects being read wait here until their container closes and takes
// them at their exact number. Slots above the top hold moved-from (empty) values.
template <typename T>
class BlockStack {
 public:
  std::size_t size() const { return size_; }
  T& operator[](std::size_t i) { return blocks_[i / kBlock][i % kBlock]; }
  // The new top slot, empty.
  T& push() {
    if (size_ == blocks_.size() * kBlock) blocks_.push_back(std::make_unique<T[]>(kBlock));
    T& slot = (*this)[size_];
    ++size_;
    return slot;
  }
  // Moves the slots from `from` up into `out` (relocated, see relocate()) and pops them.
  void move_to(std::size_t from, std::vector<T>& out) {
    // Room first and then each block's run moved in at once: resizing would write every new
    // slot empty only for the move to overwrite it, and a push of each slot is a call with
    // its own check of the room.
    out.reserve(out.size() + (size_ - from));
    for (std::size_t i = from; i < size_;) {
      T* const block = blocks_[i / kBlock].get();
      const std::size_t begin = i % kBlock;
      const std::size_t end = std::min(kBlock, begin + (size_ - i));
      out.insert(out.end(), std::make_move_iterator(block + begin),
                 std::make_move_iterator(block + end));
      i += end - begin;
    }
    size_ = from;
  }
  // The first slot in [from, to) that `match` takes, or none; walks each block's run by
  // pointer rather than finding every slot's block anew.
  template <typename Match>
  T* find(std::size_t from, std::size_t to, Match match) {
    for (std::size_t i = from; i < to;) {
      T* const block = blocks_[i / kBlock].get();
      const std::size_t begin = i % kBlock;
      const std::size_t end = std::min(kBlock, begin + (to - i));
      for (T* p = block + begin; p != block + end; ++p) {
        if (match(*p)) return p;
      }
      i += end - begin;
    }
    return nullptr;
  }
  // Empties and pops the slots from `from` up (after a failure).
  void truncate(std::size_t from) {
    for (std::size_t i = from; i < size_; ++i) (*this)[i] = T{};
    size_ = from;
  }

 private:
  static constexpr std::size_t kBlock = 256;
  std::vector<std::unique_ptr<T[]>> blocks_;
  std::size_t size_ = 0;
};

// ---- The pull reader over JSON text (text_reader.cpp) ---------------------------------------

// The long keys a reader has handed out, one a slot by a hash of their text: the records of one
// document repeat their keys, and each record's members then share one block per key instead
// of holding a copy each. A key the slot does not hold takes the slot.
class KeyShare {
 public:
  // Gives the empty key `to` (new or moved from) the text `k`. Returns one bit of 64 that
  // depends on the text alone, so that two keys with different bits hold different texts: an
  // object's reader keeps the bits of its keys and looks for a repeated key only when the
  // new key's bit is among them.
  [[gnu::always_inline]] std::uint64_t give(Key& to, std::string_view k) {
    if (k.size() <= Key::kInPlace) {
      to.set_inline(k);
      return std::uint64_t{1} << ((to.word_ * 0x9e3779b97f4a7c15ULL) >> 58);
    }
    const std::size_t index = slot_of(k);
    Key& slot = slots_[index];
    if (!slot.shared() || !same_text(slot.view(), k)) slot = k;
    to.word_ = slot.word_;
    slot.block()->refs.fetch_add(1, std::memory_order_relaxed);
    return std::uint64_t{1} << index;
  }

 private:
  static constexpr std::size_t kSlots = 64;
  // From the first and last eight bytes and the length (a long key has eight at least).
  static std::size_t slot_of(std::string_view k) {
    std::uint64_t first;
    std::uint64_t last;
    std::memcpy(&first, k.data(), 8);
    std::memcpy(&last, k.data() + k.size() - 8, 8);
    const std::uint64_t h = (first * 0x9e3779b97f4a7c15ULL) ^ (last * 0xc2b2ae3d27d4eb4fULL) ^ k.size();
    return static_cast<std::size_t>((h ^ (h >> 29)) >> 58);
  }
  std::array<Key, kSlots> slots_;
};

class TextIn {
 public:
  explicit TextIn(std::string_view text)
      : data_(reinterpret_cast<const unsigned char*>(text.data())), len_(text.size()) {}
  explicit TextIn(ByteStream& stream) : stream_(&stream) {}

  bool failed() const { return failed_; }
  Error take_error() { return std::move(error_); }

  // The next byte, or -1 at the end of the input.
  int peek() {
    if (pos_ < len_) return data_[pos_];
    return more() ? data_[pos_] : -1;
  }
  void eat() { ++pos_; }
  int next() {
    const int c = peek();
    if (c >= 0) ++pos_;
    return c;
  }
  [[gnu::always_inline]] int skip_ws() {
    // No byte above the blank is white space: the common case of compact text.
    if (pos_ < len_ && data_[pos_] > ' ') return data_[pos_];
    for (;;) {
      const int c = peek();
      if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
        ++pos_;
        continue;
      }
      return c;
    }
  }

  // Failures. `error` points at what was read, `peek_error` at the next byte, `fail` leaves the
  // position to be fixed when the failure leaves the value being read (see fix()).
  bool error(std::string message) { return fail_at(std::move(message), pos_); }
  bool peek_error(std::string message) {
    return fail_at(std::move(message), pos_ < len_ ? pos_ + 1 : len_);
  }
  bool fail(std::string message) {
    if (!failed_) {
      failed_ = true;
      positioned_ = false;
      error_ = Error{std::move(message)};
    }
    return false;
  }
  void fix() {
    if (failed_ && !positioned_) {
      positioned_ = true;
      set_position(pos_);
    }
  }

  bool enter() {
    if (--depth_ == 0) return peek_error("recursion limit exceeded");
    return true;
  }
  void leave() { ++depth_; }

  // The rest of a literal whose first byte was consumed; at once where the text holds it.
  [[gnu::always_inline]] bool parse_ident(const char* rest) {
    const std::size_t n = std::char_traits<char>::length(rest);
    if (len_ - pos_ >= n && std::memcmp(data_ + pos_, rest, n) == 0) {
      pos_ += n;
      return true;
    }
    return parse_ident_slow(rest);
  }
  // The same byte by byte, with its failures (and from a stream).
  bool parse_ident_slow(const char* rest) {
    for (; *rest; ++rest) {
      const int c = next();
      if (c < 0) return error("EOF while parsing a value");
      if (c != static_cast<unsigned char>(*rest)) return error("expected ident");
    }
    return true;
  }

  // A string whose opening quote was consumed; the view lives until the next string is read.
  [[gnu::always_inline]] bool parse_string(std::string_view& out) {
    // The common string: no escape, closed within what has arrived; read in place.
    const std::size_t start = pos_;
    std::uint32_t high = 0;
    const std::size_t end = start + plain_run(data_ + start, data_ + len_, high);
    if (end < len_ && data_[end] == '"') {
      pos_ = end + 1;
      out = std::string_view(reinterpret_cast<const char*>(data_) + start, end - start);
      if (high != 0 && !core::is_valid_utf8(out)) return error("invalid unicode code point");
      return true;
    }
    return parse_string_slow(out);
  }
  bool skip_string();
  // A key the caller expects, when the text holds exactly its bytes and the closing quote
  // (the opening one consumed): consumed, without scanning. `key` must be a plain key.
  [[gnu::always_inline]] bool take_key(std::string_view key) {
    const std::size_t n = key.size();
    if (len_ - pos_ <= n || data_[pos_ + n] != '"') return false;
    if (!same_bytes(data_ + pos_, reinterpret_cast<const unsigned char*>(key.data()), n)) {
      return false;
    }
    pos_ += n + 1;
    return true;
  }
  // One of the `count` plain words at `words` (the one at `skip` left out), closed by its
  // quote at the reader, whose opening quote was consumed: consumed, and its index given.
  bool take_word(const std::string_view* words, std::uint32_t count, std::int32_t skip,
                 std::uint32_t& index) {
    // Every word tried at once where the text surely holds the longest and its quote.
    if (count <= 32 && len_ - pos_ > 16) {
      const unsigned char* const text = data_ + pos_;
      std::uint32_t matched = 0;
      bool short_words = true;
      for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t n = words[i].size();
        if (n > 15) {
          short_words = false;
          break;
        }
        const bool m = (text[n] == '"') &
                       same_short(text, reinterpret_cast<const unsigned char*>(words[i].data()), n);
        matched |= static_cast<std::uint32_t>(m) << i;
      }
      if (short_words) {
        if (skip >= 0) matched &= ~(std::uint32_t{1} << skip);
        if (matched == 0) return false;
        index = static_cast<std::uint32_t>(__builtin_ctz(matched));
        pos_ += words[index].size() + 1;
        return true;
      }
    }
    for (std::uint32_t i = 0; i < count; ++i) {
      if (static_cast<std::int32_t>(i) != skip && take_key(words[i])) {
        index = i;
        return true;
      }
    }
    return false;
  }
  // A member's separator and key as compact text writes them: `lead` (`,"key":`, its `length`
  // bytes) at the next byte, or its part after the comma for an object's first member. When
  // the bytes are there (found in one comparison), all but the colon are consumed, so that
  // the reader stands where reading the separator and the key byte by byte leaves it and
  // every failure after is placed alike; else nothing is consumed.
  bool take_lead(const char* lead, std::size_t length, bool first_member) {
#if defined(__SSE2__)
    // The first member's lead is compared from the byte before (the object's brace), which
    // the comparison leaves out.
    if (first_member && pos_ == 0) return false;
    const std::size_t from = pos_ - (first_member ? 1 : 0);
    if (len_ - from < 16) return false;
    const __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data_ + from));
    const __m128i want = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lead));
    const auto equal = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(text, want)));
    const std::uint32_t mask = ((1u << length) - 1) & (first_member ? ~1u : ~0u);
    if ((equal & mask) != mask) return false;
    pos_ = from + length - 1;
    return true;
#else
    (void)lead;
    (void)length;
    (void)first_member;
    return false;
#endif
  }
  // The common integer member: a non-negative integer of at most `most` digits (at most 19)
  // at the next byte, ended within what has arrived by a byte that goes on no number. Then
  // consumed into `out`; else nothing is consumed and parse_number, which gives every
  // failure, reads it.
  [[gnu::always_inline]] bool take_plain_digits(std::uint64_t& out, std::size_t most) {
    std::size_t p = pos_;
    if (p >= len_ || !is_digit(data_[p])) return false;
    std::uint64_t v = static_cast<unsigned>(data_[p] - '0');
    ++p;
    // A leading zero ends the digits ("01" is for parse_number to refuse).
    if (v != 0) {
      const std::size_t last = std::min(len_, pos_ + most);
      while (p < last && is_digit(data_[p])) v = v * 10 + static_cast<unsigned>(data_[p++] - '0');
    }
    if (p >= len_) return false;
    const unsigned char c = data_[p];
    if (is_digit(c) || c == '.' || c == 'e' || c == 'E') return false;
    pos_ = p;
    out = v;
    return true;
  }
  // Whether a number starts at the next byte.
  bool at_number() const { return pos_ < len_ && (data_[pos_] == '-' || is_digit(data_[pos_])); }
  // A number at its first byte ('-' or a digit).
  bool parse_number(Number& out);
  bool skip_number();

  // Any value into the generic value; `keep_repeats` keeps a repeated key twice (buffering).
  bool read_any(Value& out, bool keep_repeats);
  // The same (a repeated key taking the last value) into a value that holds an earlier read,
  // whose texts, arrays and objects are read into where the new value has the same kind.
  bool read_any_over(Value& out);

  // A read that keeps what its target holds (see json::read_into).
  bool reusing() const { return reusing_; }
  void set_reusing() { reusing_ = true; }
  bool skip_value();
  // The invalid-type failure for the token at hand (the token is read to describe it).
  bool peek_invalid_type(std::string_view expected);

  // Separators of arrays and objects. Each gives 1 when an element / key follows (the reader
  // then stands at it), 0 at the closing bracket (not consumed), and -1 on failure.
  int next_element(bool& first) {
    // Compact text: the next element starts right here or right after the comma.
    if (pos_ + 1 < len_) {
      const unsigned char c = data_[pos_];
      if (c == ']') return 0;
      if (first) {
        if (c > ' ') {
          first = false;
          return 1;
        }
      } else if (c == ',' && data_[pos_ + 1] > ' ' && data_[pos_ + 1] != ']') {
        ++pos_;
        return 1;
      }
    }
    return next_element_slow(first);
  }
  int next_key(bool& first) {
    if (pos_ + 1 < len_) {
      const unsigned char c = data_[pos_];
      if (c == '}') return 0;
      if (first ? c == '"' : c == ',' && data_[pos_ + 1] == '"') {
        pos_ += first ? 1 : 2;
        first = false;
        return 1;
      }
    }
    return next_key_slow(first);
  }
  bool object_colon() {
    if (pos_ < len_ && data_[pos_] == ':') {
      ++pos_;
      return true;
    }
    return object_colon_slow();
  }
  // After a container's visit: consumes the closing bracket (also after a failure, so that the
  // failure's position is taken after it).
  bool end_seq() {
    if (pos_ < len_ && data_[pos_] == ']') {
      ++pos_;
      return true;
    }
    return end_seq_slow();
  }
  bool end_map() {
    if (pos_ < len_ && data_[pos_] == '}') {
      ++pos_;
      return true;
    }
    return end_map_slow();
  }

  // A point to come back to: a tagged record read directly is read again, buffered, when the
  // direct attempt fails, so that every failure is the buffered one.
  struct Mark {
    std::size_t pos;
    std::uint8_t depth;
  };
  Mark mark() const { return {pos_, depth_}; }
  void rewind(const Mark& m) {
    pos_ = m.pos;
    depth_ = m.depth;
    failed_ = false;
    positioned_ = false;
    error_ = Error{};
  }
  bool io_failed() const { return io_failed_; }
  // While set, skipped values are read in full (within the budget) as buffering would.
  void begin_strict() { ++strict_; }
  void end_strict() { --strict_; }

  bool at_document_end() {
    if (failed_) return false;
    if (skip_ws() >= 0) return peek_error("trailing characters");
    return !failed_;
  }

 private:
  bool more();
  bool fail_at(std::string message, std::size_t index) {
    if (!failed_) {
      failed_ = true;
      positioned_ = true;
      error_ = Error{std::move(message)};
      set_position(index);
    }
    return false;
  }
  void set_position(std::size_t index) {
    if (index > len_) index = len_;
    std::size_t start_of_line = 0;
    std::uint32_t line = 1;
    for (std::size_t i = 0; i < index; ++i) {
      if (data_[i] == '\n') {
        ++line;
        start_of_line = i + 1;
      }
    }
    error_.line = line;
    error_.column = static_cast<std::uint32_t>(index - start_of_line);
  }
  bool read_array_over(Array& items);
  bool read_object_over(Object& object);
  bool parse_escape(std::string& out);
  bool unicode_escape(std::uint32_t& code);
  // How many elements follow in the array being read (see text_reader.cpp).
  std::size_t count_elements_ahead() const;
  // From this many elements on, an array counts the rest and is read in place.
  static constexpr std::size_t kLongArray = 1 << 16;
  // Every string: escapes, the end of what has arrived, and the failures.
  bool parse_string_slow(std::string_view& out);
  // Every number, byte by byte (also from a stream), with every failure.
  bool parse_number_slow(Number& out);
  // The number of the well-formed text of `n` bytes at `text` (the reader stands after it) as a
  // float, or the out-of-range failure.
  bool decimal_of(const char* text, std::size_t n, bool negative, Number& out);
  // The separators with blanks, at the end of what has arrived, and their failures.
  int next_element_slow(bool& first);
  int next_key_slow(bool& first);
  bool object_colon_slow();
  bool end_seq_slow();
  bool end_map_slow();
  bool hex4(std::uint16_t& out);

  const unsigned char* data_ = nullptr;
  std::size_t len_ = 0;
  std::size_t pos_ = 0;
  ByteStream* stream_ = nullptr;
  std::string stream_buf_;
  std::string scratch_;
  BlockStack<Value> values_;
  BlockStack<Member> members_;
  KeyShare keys_;
  Error error_;
  bool failed_ = false;
  bool positioned_ = false;
  bool io_failed_ = false;
  bool reusing_ = false;
  int strict_ = 0;
  std::uint8_t depth_ = kDepthBudget;
};

// A text into `out`; `word` names what was expected where the text holds something else.
inline bool read_text_string(TextIn& in, std::string& out, std::string_view word) {
  const int c = in.skip_ws();
  if (c < 0) return in.peek_error("EOF while parsing a value");
  if (c != '"') return in.peek_invalid_type(word);
  in.eat();
  std::string_view s;
  if (!in.parse_string(s)) return false;
  assign_text(out, s);
  return true;
}

// ---- Reading from parsed and buffered values -------------------------------------------------

class ValueIn {
 public:
  // Parsed: a value the JSON reader built (a repeated key already merged). Buffered: the kept
  // members of a tagged record, where a repeated key is still there and a tag may be an index.
  enum class Mode : std::uint8_t { Parsed, Buffered };

  explicit ValueIn(Mode mode) : mode(mode) {}

  bool fail(std::string message) {
    if (!failed) {
      failed = true;
      error = Error{std::move(message)};
    }
    return false;
  }

  Mode mode;
  bool failed = false;
  Error error;
};

}  // namespace json::detail

namespace json_value {
// A buffered value becomes a free value: a repeated key keeps its first place and last value
// (value_reader.cpp).
json::Value from_buffered_content(json::BufferedValue&& v);
}  // namespace json_value

namespace json_reader {
// The phrase a type error names where a variant name is not text, appended to `sink`.
void write_expected_variant_name(std::string& sink);
}  // namespace json_reader
