#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace term {

// The numeric parameters of a control sequence. A parameter written after ':' is a
// subparameter of the one before it (as in "38:2::255:0:0" or "4:3").
struct Params {
  static constexpr std::size_t kMax = 32;
  std::uint16_t values[kMax] = {};
  std::uint32_t sub_mask = 0;  // bit i: values[i] follows a ':'
  std::size_t count = 0;

  std::uint16_t get(std::size_t i, std::uint16_t fallback = 0) const {
    return i < count ? values[i] : fallback;
  }
  // A parameter where 0 (or absence) means 1, as for cursor movement counts.
  std::uint16_t count_or_one(std::size_t i) const {
    const std::uint16_t v = get(i);
    return v == 0 ? 1 : v;
  }
  bool is_sub(std::size_t i) const { return i < count && ((sub_mask >> i) & 1u) != 0; }
  // One past the last subparameter of the group that starts at i.
  std::size_t group_end(std::size_t i) const {
    std::size_t j = i + 1;
    while (j < count && is_sub(j)) ++j;
    return j;
  }
};

// The control-sequence header: private marker ('?', '>', '<', '=' or 0) and intermediates.
struct Intermediates {
  char prefix = 0;
  char bytes[2] = {};
  std::size_t count = 0;
  bool overflow = false;

  char first() const { return count > 0 ? bytes[0] : 0; }
};

// The DEC/ANSI escape-sequence state machine. It turns a byte stream (UTF-8) into calls on a
// handler:
//   print(char32_t), print_ascii(const char*, size_t)   printable text (ASCII runs in bulk)
//   execute(uint8_t)                                     C0 controls
//   esc_dispatch(const Intermediates&, uint8_t final)
//   csi_dispatch(const Params&, const Intermediates&, uint8_t final)
//   osc_dispatch(std::string_view data, bool bell_terminated)
// DCS, SOS, PM and APC strings are consumed and ignored. Synchronized updates (mode 2026): after
// "CSI ? 2026 h" the parser holds the output back until "CSI ? 2026 l" arrives or the buffer is
// full, so the grid never shows half of an update.
class Parser {
 public:
  static constexpr std::size_t kSyncBufferSize = 2 * 1024 * 1024;
  static constexpr std::size_t kMaxOscLength = 1024 * 1024;

  Parser() { sync_buf_.reserve(kSyncBufferSize); }

  template <class H>
  void advance(H& h, std::string_view in) {
    // The end of the first end-of-update marker at or after a point already passed, when one
    // was found in `in`: the first after any later point before it is the same one.
    const char* esu_end = nullptr;
    while (!in.empty()) {
      if (!sync_) {
        in.remove_prefix(process(h, in));
        continue;
      }
      if (sync_buf_.empty()) {
        if (esu_end == nullptr || esu_end <= in.data()) {
          const std::size_t at = find_esu(in);
          esu_end = at == std::string_view::npos ? nullptr : in.data() + at + kEsuLen;
        }
        if (esu_end != nullptr && static_cast<std::size_t>(esu_end - in.data()) <= kSyncBufferSize) {
          // The whole update is here: processing it where it lies shows the same, without
          // copying it first.
          sync_ = false;
          continue;
        }
      }
      in.remove_prefix(sync_feed(h, in));
    }
  }

  // Back to the state of a new parser; the buffers keep their memory.
  void reset() {
    state_ = State::Ground;
    clear_sequence();
    osc_.clear();
    osc_overflow_ = false;
    utf8_cp_ = 0;
    utf8_need_ = 0;
    utf8_lower_ = 0x80;
    utf8_upper_ = 0xBF;
    sync_ = false;
    sync_buf_.clear();
    spare_.clear();
  }

  bool sync_active() const { return sync_; }
  std::size_t sync_buffered() const { return sync_buf_.size(); }

  // Ends a synchronized update early (the owner's timeout) and processes what it held back.
  template <class H>
  void stop_sync(H& h) {
    if (!sync_) return;
    flush_sync(h, sync_buf_.size());
  }

 private:
  enum class State : std::uint8_t {
    Ground,
    Escape,
    EscapeIntermediate,
    CsiEntry,
    CsiParam,
    CsiIntermediate,
    CsiIgnore,
    DcsString,
    SosPmApcString,
    OscString,
  };

  static constexpr char kEsu[] = "\x1b[?2026l";
  static constexpr std::size_t kEsuLen = sizeof(kEsu) - 1;

  // Where the first end-of-update marker in `in` starts, or npos. Looking for its '?', which
  // output holds far less often than ESC, skips most of the bytes in one call.
  static std::size_t find_esu(std::string_view in) {
    std::size_t from = 2;
    while (from < in.size()) {
      const void* hit = std::memchr(in.data() + from, '?', in.size() - from);
      if (hit == nullptr) break;
      const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(hit) - in.data());
      if (in.substr(at - 2, kEsuLen) == std::string_view(kEsu, kEsuLen)) return at - 2;
      from = at + 1;
    }
    return std::string_view::npos;
  }

  // Length of the run of printable ASCII (0x20..0x7E) at the start of p.
  static std::size_t printable_run(const char* p, std::size_t n) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i lo = _mm_set1_epi8(0x1F);
    const __m128i del = _mm_set1_epi8(0x7F);
    while (i + 16 <= n) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      const __m128i ok = _mm_andnot_si128(_mm_cmpeq_epi8(v, del), _mm_cmpgt_epi8(v, lo));
      const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(ok));
      if (mask != 0xFFFF) return i + static_cast<std::size_t>(__builtin_ctz(~mask));
      i += 16;
    }
#endif
    while (i < n && static_cast<std::uint8_t>(p[i] - 0x20) < 0x5F) ++i;
    return i;
  }

  template <class H>
  std::size_t process(H& h, std::string_view in) {
    const char* p = in.data();
    const std::size_t n = in.size();
    std::size_t i = 0;
    while (i < n) {
      if (state_ == State::Ground && utf8_need_ == 0) {
        // Text, controls and whole control sequences all leave the parser in the ground state,
        // so it stays in this loop until something needs the state machine.
        do {
          const std::uint8_t b = static_cast<std::uint8_t>(p[i]);
          if (static_cast<std::uint8_t>(b - 0x20) < 0x5F) {
            // A single character between two sequences is common in coloured output.
            const std::size_t run = i + 1 < n && p[i + 1] == 0x1B ? 1 : printable_run(p + i, n - i);
            h.print_ascii(p + i, run);
            i += run;
            continue;
          }
          if (b < 0x18) {
            h.execute(b);
            ++i;
            continue;
          }
          if (b == 0x1B && i + 1 < n && p[i + 1] == '[') {
            // Most sequences arrive whole: read them in one tight loop.
            bool began_sync = false;
            const std::size_t used = fast_csi(h, p + i + 2, n - i - 2, began_sync);
            if (used > 0) {
              i += 2 + used;
              if (began_sync) return i;
              continue;
            }
          }
          break;
        } while (i < n);
        if (i == n) break;
      }
      const std::uint8_t b = static_cast<std::uint8_t>(p[i]);
      ++i;
      if (step(h, b)) return i;  // a synchronized update began; the rest is held back
    }
    return n;
  }

  // The value of the `len` (0..8) decimal digits at p, with 8 bytes readable there; branch-free,
  // since parameter lengths vary unpredictably.
  static std::uint32_t digits_value(const char* p, std::size_t len) {
    std::uint64_t x;
    std::memcpy(&x, p, 8);
    // Borrows only run towards later bytes, so the first `len` digits come out exact. The
    // shift, done in two steps so that len 0 is defined, keeps those bytes at the top.
    std::uint64_t v = ((x - 0x3030303030303030ull) << 1) << (8 * (8 - len) - 1);
    v = ((v & 0x0F0F0F0F0F0F0F0Full) * 2561) >> 8;
    v = ((v & 0x00FF00FF00FF00FFull) * 6553601) >> 16;
    v = ((v & 0x0000FFFF0000FFFFull) * 42949672960001ull) >> 32;
    return static_cast<std::uint32_t>(v);
  }

  // The same for 0..4 digits, with 4 bytes readable at p.
  static std::uint32_t short_digits_value(const char* p, std::size_t len) {
    std::uint32_t raw;
    std::memcpy(&raw, p, 4);
    // Done in 64 bits, so that the shift is defined for len 0 and borrows fall off the top.
    std::uint32_t v = static_cast<std::uint32_t>((std::uint64_t{raw} - 0x30303030u) << (8 * (4 - len)));
    v = (v * 2561) >> 8;
    return ((v & 0x00FF00FFu) * 6553601) >> 16;
  }

  // The run of decimal digits at p (8 readable bytes): its length, 8 when all are digits.
  static std::size_t digit_run8(const char* p) {
    std::uint64_t x;
    std::memcpy(&x, p, 8);
    const std::uint64_t above = x + 0x4646464646464646ull;  // high bit: byte >= ':'
    const std::uint64_t below = x - 0x3030303030303030ull;  // high bit: byte < '0'
    const std::uint64_t nondigit = (above | below) & 0x8080808080808080ull;
    return nondigit == 0 ? 8 : static_cast<std::size_t>(__builtin_ctzll(nondigit)) / 8;
  }

#if defined(__SSE2__)
  // What 32 readable bytes at p hold, one bit per byte.
  struct Window {
    std::uint32_t nondigits;
    std::uint32_t separators;  // ';' or ':'
    std::uint32_t colons;
  };
  static Window scan32(const char* p) {
    const __m128i before0 = _mm_set1_epi8('0' - 1);
    const __m128i after9 = _mm_set1_epi8('9' + 1);
    const __m128i colon = _mm_set1_epi8(':');
    const __m128i semicolon = _mm_set1_epi8(';');
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    auto bits = [](__m128i lo, __m128i hi) {
      return static_cast<std::uint32_t>(_mm_movemask_epi8(lo)) | (static_cast<std::uint32_t>(_mm_movemask_epi8(hi)) << 16);
    };
    const std::uint32_t digits = bits(_mm_and_si128(_mm_cmpgt_epi8(a, before0), _mm_cmplt_epi8(a, after9)),
                                      _mm_and_si128(_mm_cmpgt_epi8(b, before0), _mm_cmplt_epi8(b, after9)));
    const std::uint32_t colons = bits(_mm_cmpeq_epi8(a, colon), _mm_cmpeq_epi8(b, colon));
    const std::uint32_t semicolons = bits(_mm_cmpeq_epi8(a, semicolon), _mm_cmpeq_epi8(b, semicolon));
    return {~digits, colons | semicolons, colons};
  }
#endif

  // Reads a whole control sequence after "ESC [" when it is complete in the buffer and made of
  // ordinary bytes; returns the bytes used, or 0 to leave it to the state machine.
  template <class H>
  [[gnu::always_inline]] std::size_t fast_csi(H& h, const char* p, std::size_t n, bool& began_sync) {
    inter_ = Intermediates{};
    std::size_t j = 0;
    if (j < n && static_cast<std::uint8_t>(p[j] - 0x3C) <= 3) inter_.prefix = p[j++];
    std::size_t count = 0;
    std::uint32_t sub_mask = 0;
    bool sub = false;
#if defined(__SSE2__)
    if (n - j >= 40) {
      // Most sequences fit in 32 bytes: one pass finds where the parameters end and where
      // each is separated, and each parameter's value no longer waits for the end of the one
      // before it. The window holds at most 32 parameters (Params::kMax).
      static_assert(Params::kMax >= 32);
      const char* q = p + j;
      const Window w = scan32(q);
      const std::uint32_t ends = w.nondigits & ~w.separators;
      if (ends == 0) {
        clear_sequence();
        return 0;
      }
      const std::size_t end = static_cast<std::size_t>(__builtin_ctz(ends));
      const std::uint32_t before_end = (1u << end) - 1;
      std::uint32_t seps = w.separators & before_end;
      const std::uint32_t colons = w.colons & before_end;
      std::size_t start = 0;
      // Each parameter [start, at); false when one is too long for this path.
      auto take = [&](std::size_t at) {
        const std::size_t len = at - start;
        std::uint32_t value;
        if (len <= 4) [[likely]] {
          value = short_digits_value(q + start, len);
        } else if (len == 5) {
          value = std::min<std::uint32_t>(digits_value(q + start, len), 0xFFFF);
        } else {
          return false;  // saturation is the state machine's
        }
        params_.values[count] = static_cast<std::uint16_t>(value);
        start = at + 1;
        return true;
      };
      bool ok = true;
      // Parameters of at most four digits separated by ';' (nearly all sequences) take the
      // short loop; the careful one reads the rest.
      const std::uint32_t digits = ~w.nondigits & before_end;
      const std::uint32_t pairs = digits & (digits >> 1);
      const std::uint32_t fives = pairs & (pairs >> 2) & (digits >> 4);
      const bool careful = (colons | fives) != 0;
      if (!careful) [[likely]] {
        for (; seps != 0; seps &= seps - 1, ++count) {
          const std::size_t at = static_cast<std::size_t>(__builtin_ctz(seps));
          params_.values[count] = static_cast<std::uint16_t>(short_digits_value(q + start, at - start));
          start = at + 1;
        }
        params_.values[count] = static_cast<std::uint16_t>(short_digits_value(q + start, end - start));
      } else if (colons == 0) {
        for (; seps != 0 && ok; seps &= seps - 1, ++count) ok = take(static_cast<std::size_t>(__builtin_ctz(seps)));
      } else {
        for (; seps != 0 && ok; seps &= seps - 1, ++count) {
          const std::size_t at = static_cast<std::size_t>(__builtin_ctz(seps));
          sub_mask |= std::uint32_t{sub} << count;
          sub = q[at] == ':';
          ok = take(at);
        }
        sub_mask |= std::uint32_t{sub} << count;
      }
      const std::size_t last_start = start;
      if (ok && (!careful || take(end))) {
        // The last parameter counts unless the sequence has none at all.
        count += (end > last_start) | (count > 0);
        const std::uint8_t b = static_cast<std::uint8_t>(q[end]);
        std::size_t k = end + 1;
        std::uint8_t final = b;
        if (b >= 0x20 && b < 0x30) {
          collect(b);
          final = static_cast<std::uint8_t>(q[k++]);
        }
        if (final >= 0x40 && final < 0x7F) {
          params_.count = count;
          params_.sub_mask = sub_mask;
          began_sync = dispatch_whole(h, final);
          return j + k;
        }
      }
      clear_sequence();
      return 0;
    }
#endif
    for (;;) {
      // One parameter: its digits, then what ends it.
      std::uint32_t value = 0;
      bool digits = false;
      if (j + 8 <= n) {
        const std::size_t len = digit_run8(p + j);
        if (len > 5) break;  // too long for the fast path (saturation is the state machine's)
        value = digits_value(p + j, len);
        digits = len > 0;
        j += len;
      } else {
        while (j < n && static_cast<std::uint8_t>(p[j] - '0') <= 9) {
          value = std::min<std::uint32_t>(value * 10 + static_cast<std::uint8_t>(p[j] - '0'), 0xFFFF);
          digits = true;
          ++j;
        }
      }
      if (j >= n) break;
      const std::uint8_t b = static_cast<std::uint8_t>(p[j++]);
      const bool separator = b == ';' || b == ':';
      if (separator || digits || count > 0) {
        if (count < Params::kMax) {
          params_.values[count] = static_cast<std::uint16_t>(std::min<std::uint32_t>(value, 0xFFFF));
          if (sub) sub_mask |= 1u << count;
          ++count;
        }
      }
      if (separator) {
        sub = b == ':';
        continue;
      }
      std::uint8_t final = b;
      if (b >= 0x20 && b < 0x30) {
        collect(b);
        if (j >= n) break;
        final = static_cast<std::uint8_t>(p[j++]);
      }
      if (final < 0x40 || final >= 0x7F) break;
      params_.count = count;
      params_.sub_mask = sub_mask;
      began_sync = dispatch_whole(h, final);
      return j;
    }
    clear_sequence();
    return 0;
  }

  template <class H>
  std::size_t sync_feed(H& h, std::string_view in) {
    const std::size_t old = sync_buf_.size();
    const std::size_t room = kSyncBufferSize > old ? kSyncBufferSize - old : 0;
    const std::size_t take = std::min(in.size(), std::max<std::size_t>(room, 1));
    sync_buf_.insert(sync_buf_.end(), in.begin(), in.begin() + static_cast<long>(take));
    const std::string_view buf(sync_buf_.data(), sync_buf_.size());
    const std::size_t from = old >= kEsuLen - 1 ? old - (kEsuLen - 1) : 0;
    std::size_t at = find_esu(buf.substr(from));
    if (at != std::string_view::npos) at += from;
    if (at != std::string_view::npos) {
      const std::size_t end = at + kEsuLen;
      flush_sync(h, end);
      return end - old;
    }
    if (sync_buf_.size() >= kSyncBufferSize) flush_sync(h, sync_buf_.size());
    return take;
  }

  // Processes the first `end` held-back bytes (the rest is dropped: the caller feeds it again).
  template <class H>
  void flush_sync(H& h, std::size_t end) {
    sync_ = false;
    sync_buf_.resize(end);
    std::vector<char> held;
    held.swap(sync_buf_);
    sync_buf_.swap(spare_);
    sync_buf_.clear();
    if (sync_buf_.capacity() < kSyncBufferSize) sync_buf_.reserve(kSyncBufferSize);
    advance(h, std::string_view(held.data(), held.size()));
    held.clear();
    spare_.swap(held);
  }

  void clear_sequence() {
    params_.count = 0;
    params_.sub_mask = 0;
    params_.values[0] = 0;
    inter_ = Intermediates{};
  }

  void param_digit(std::uint8_t b) {
    if (params_.count == 0) params_.count = 1;
    if (params_.count > Params::kMax) return;
    std::uint16_t& v = params_.values[params_.count - 1];
    const std::uint32_t next = std::uint32_t{v} * 10 + (b - '0');
    v = next > 0xFFFF ? std::uint16_t{0xFFFF} : static_cast<std::uint16_t>(next);
  }

  void param_separator(bool sub) {
    if (params_.count == 0) params_.count = 1;  // an empty first parameter
    if (params_.count >= Params::kMax) {
      params_.count = Params::kMax + 1;  // further parameters are dropped
      return;
    }
    if (sub) params_.sub_mask |= 1u << params_.count;
    params_.values[params_.count] = 0;
    ++params_.count;
  }

  void collect(std::uint8_t b) {
    if (inter_.count < 2) {
      inter_.bytes[inter_.count++] = static_cast<char>(b);
    } else {
      inter_.overflow = true;
    }
  }

  template <class H>
  bool dispatch_csi(H& h, std::uint8_t final) {
    if (params_.count > Params::kMax) params_.count = Params::kMax;
    state_ = State::Ground;
    if (inter_.overflow) return false;
    return dispatch_whole(h, final);
  }

  // Dispatches a sequence whose parameters and intermediates are within bounds (as fast_csi
  // reads them: in the ground state, with at most one intermediate). Returns true when it
  // began a synchronized update.
  template <class H>
  bool dispatch_whole(H& h, std::uint8_t final) {
    h.csi_dispatch(params_, inter_, final);
    if (final == 'h' && inter_.prefix == '?' && inter_.count == 0) [[unlikely]] {
      for (std::size_t k = 0; k < params_.count; ++k) {
        if (params_.values[k] == 2026) {
          sync_ = true;
          return true;
        }
      }
    }
    return false;
  }

  template <class H>
  void dispatch_osc(H& h, bool bell) {
    if (!osc_overflow_) h.osc_dispatch(std::string_view(osc_.data(), osc_.size()), bell);
    osc_.clear();
    osc_overflow_ = false;
  }

  template <class H>
  void utf8_byte(H& h, std::uint8_t b) {
    if (utf8_need_ > 0) {
      if (b >= utf8_lower_ && b <= utf8_upper_) {
        utf8_cp_ = (utf8_cp_ << 6) | (b & 0x3F);
        utf8_lower_ = 0x80;
        utf8_upper_ = 0xBF;
        if (--utf8_need_ == 0) h.print(utf8_cp_);
        return;
      }
      // A broken sequence: replace what was read and look at this byte afresh.
      utf8_need_ = 0;
      h.print(U'\uFFFD');
      if (b < 0x80) {
        step(h, b);
        return;
      }
    }
    if (b >= 0xC2 && b <= 0xDF) {
      utf8_need_ = 1;
      utf8_cp_ = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      utf8_need_ = 2;
      utf8_cp_ = b & 0x0F;
      if (b == 0xE0) utf8_lower_ = 0xA0;  // overlong
      if (b == 0xED) utf8_upper_ = 0x9F;  // surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      utf8_need_ = 3;
      utf8_cp_ = b & 0x07;
      if (b == 0xF0) utf8_lower_ = 0x90;
      if (b == 0xF4) utf8_upper_ = 0x8F;
    } else {
      h.print(U'\uFFFD');
    }
  }

  // One byte outside the ASCII fast path. Returns true when a synchronized update began.
  template <class H>
  bool step(H& h, std::uint8_t b) {
    if (utf8_need_ > 0 && state_ == State::Ground) {
      utf8_byte(h, b);
      return false;
    }
    // Controls that act in every state.
    if (b == 0x18 || b == 0x1A) {  // CAN, SUB
      if (state_ == State::OscString) {
        osc_.clear();
        osc_overflow_ = false;
      }
      state_ = State::Ground;
      if (b == 0x1A) h.print(U'\uFFFD');
      return false;
    }
    if (b == 0x1B) {
      if (state_ == State::OscString) dispatch_osc(h, false);
      state_ = State::Escape;
      clear_sequence();
      return false;
    }
    switch (state_) {
      case State::Ground:
        if (b < 0x20) {
          h.execute(b);
        } else if (b >= 0x80) {
          utf8_byte(h, b);
        } else if (b != 0x7F) {
          const char c = static_cast<char>(b);
          h.print_ascii(&c, 1);
        }
        return false;
      case State::Escape:
        if (b < 0x20) {
          h.execute(b);
        } else if (b < 0x30) {
          collect(b);
          state_ = State::EscapeIntermediate;
        } else if (b == '[') {
          state_ = State::CsiEntry;
        } else if (b == ']') {
          state_ = State::OscString;
          osc_.clear();
          osc_overflow_ = false;
        } else if (b == 'P') {
          state_ = State::DcsString;
        } else if (b == 'X' || b == '^' || b == '_') {
          state_ = State::SosPmApcString;
        } else if (b < 0x7F) {
          state_ = State::Ground;
          h.esc_dispatch(inter_, b);
        } else if (b >= 0x80) {
          state_ = State::Ground;
          return step(h, b);
        }
        return false;
      case State::EscapeIntermediate:
        if (b < 0x20) {
          h.execute(b);
        } else if (b < 0x30) {
          collect(b);
        } else if (b < 0x7F) {
          state_ = State::Ground;
          if (!inter_.overflow) h.esc_dispatch(inter_, b);
        } else if (b >= 0x80) {
          state_ = State::Ground;
          return step(h, b);
        }
        return false;
      case State::CsiEntry:
      case State::CsiParam:
        if (b < 0x20) {
          h.execute(b);
        } else if (b >= '0' && b <= '9') {
          param_digit(b);
          state_ = State::CsiParam;
        } else if (b == ';' || b == ':') {
          param_separator(b == ':');
          state_ = State::CsiParam;
        } else if (b >= 0x3C && b <= 0x3F) {
          if (state_ == State::CsiEntry) {
            inter_.prefix = static_cast<char>(b);
            state_ = State::CsiParam;
          } else {
            state_ = State::CsiIgnore;
          }
        } else if (b < 0x30) {
          collect(b);
          state_ = State::CsiIntermediate;
        } else if (b < 0x7F) {
          return dispatch_csi(h, b);
        } else if (b >= 0x80) {
          state_ = State::Ground;
          return step(h, b);
        }
        return false;
      case State::CsiIntermediate:
        if (b < 0x20) {
          h.execute(b);
        } else if (b < 0x30) {
          collect(b);
        } else if (b < 0x40) {
          state_ = State::CsiIgnore;
        } else if (b < 0x7F) {
          return dispatch_csi(h, b);
        } else if (b >= 0x80) {
          state_ = State::Ground;
          return step(h, b);
        }
        return false;
      case State::CsiIgnore:
        if (b < 0x20) {
          h.execute(b);
        } else if (b >= 0x40 && b < 0x7F) {
          state_ = State::Ground;
        } else if (b >= 0x80) {
          state_ = State::Ground;
          return step(h, b);
        }
        return false;
      case State::DcsString:
      case State::SosPmApcString:
        return false;
      case State::OscString:
        if (b == 0x07) {
          state_ = State::Ground;
          dispatch_osc(h, true);
        } else if (b >= 0x20) {
          if (osc_.size() < kMaxOscLength) {
            osc_.push_back(static_cast<char>(b));
          } else {
            osc_overflow_ = true;
          }
        }
        return false;
    }
    return false;
  }

  State state_ = State::Ground;
  Params params_;
  Intermediates inter_;
  std::string osc_;
  bool osc_overflow_ = false;
  std::uint32_t utf8_cp_ = 0;
  std::uint8_t utf8_need_ = 0;
  std::uint8_t utf8_lower_ = 0x80;
  std::uint8_t utf8_upper_ = 0xBF;
  bool sync_ = false;
  std::vector<char> sync_buf_;
  std::vector<char> spare_;
};

}  // namespace term
