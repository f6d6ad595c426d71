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
    while (!in.empty()) {
      const std::size_t used = sync_ ? sync_feed(h, in) : process(h, in);
      in.remove_prefix(used);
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
      const std::uint8_t b = static_cast<std::uint8_t>(p[i]);
      if (state_ == State::Ground && utf8_need_ == 0) {
        if (static_cast<std::uint8_t>(b - 0x20) < 0x5F) {
          const std::size_t run = printable_run(p + i, n - i);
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
      }
      ++i;
      if (step(h, b)) return i;  // a synchronized update began; the rest is held back
    }
    return n;
  }

  // Reads a whole control sequence after "ESC [" when it is complete in the buffer and made of
  // ordinary bytes; returns the bytes used, or 0 to leave it to the state machine.
  // The run of decimal digits at p (8 readable bytes): its length (8 when all are digits) and,
  // for fewer than 8, its value. Branch-free, since parameter lengths vary unpredictably.
  static std::uint32_t swar_digits(const char* p, std::size_t& len) {
    std::uint64_t x;
    std::memcpy(&x, p, 8);
    const std::uint64_t high = 0x8080808080808080ull;
    const std::uint64_t above = x + 0x4646464646464646ull;   // high bit: byte >= ':'
    const std::uint64_t below = x - 0x3030303030303030ull;   // high bit: byte < '0'
    const std::uint64_t nondigit = (above | below) & high;
    if (nondigit == 0) {
      len = 8;
      return 0;
    }
    len = static_cast<std::size_t>(__builtin_ctzll(nondigit)) / 8;
    if (len == 0) return 0;
    std::uint64_t v = (below & ((1ull << (8 * len)) - 1)) << (8 * (8 - len));
    v = ((v & 0x0F0F0F0F0F0F0F0Full) * 2561) >> 8;
    v = ((v & 0x00FF00FF00FF00FFull) * 6553601) >> 16;
    v = ((v & 0x0000FFFF0000FFFFull) * 42949672960001ull) >> 32;
    return static_cast<std::uint32_t>(v);
  }

  template <class H>
  std::size_t fast_csi(H& h, const char* p, std::size_t n, bool& began_sync) {
    inter_ = Intermediates{};
    std::size_t j = 0;
    if (j < n && static_cast<std::uint8_t>(p[j] - 0x3C) <= 3) inter_.prefix = p[j++];
    std::size_t count = 0;
    std::uint32_t sub_mask = 0;
    bool sub = false;
    for (;;) {
      // One parameter: its digits, then what ends it.
      std::uint32_t value = 0;
      bool digits = false;
      if (j + 8 <= n) {
        std::size_t len;
        value = swar_digits(p + j, len);
        if (len > 5) break;  // too long for the fast path (saturation is the state machine's)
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
      began_sync = dispatch_csi(h, final);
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
    const std::size_t at = buf.find(std::string_view(kEsu, kEsuLen), from);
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
    h.csi_dispatch(params_, inter_, final);
    if (final == 'h' && inter_.prefix == '?' && inter_.count == 0) {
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
