#include "core/base64.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VASDEL_BASE64_SSSE3 1
#endif
#include <optional>
#include <string>

namespace core {

// Table-driven: bodies of many megabytes go through here on their way through the relay.
namespace {
constexpr char kStd[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kUrl[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

struct DecodeTable {
  signed char v[256];
  constexpr explicit DecodeTable(const char* alphabet) : v{} {
    for (int i = 0; i < 256; ++i) v[i] = -1;
    for (int i = 0; i < 64; ++i) v[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
  }
};
constexpr DecodeTable kStdDecode(kStd);
constexpr DecodeTable kUrlDecode(kUrl);

// Twelve bits at a time: two characters per lookup, so three bytes take two lookups.
struct PairTable {
  char v[4096][2];
  constexpr explicit PairTable(const char* alphabet) : v{} {
    for (int i = 0; i < 4096; ++i) {
      v[i][0] = alphabet[i >> 6];
      v[i][1] = alphabet[i & 63];
    }
  }
};
constexpr PairTable kStdPairs(kStd);
constexpr PairTable kUrlPairs(kUrl);

// One table per place in a group of four characters, holding the value already shifted to its
// place; a character outside the alphabet sets the top bit, so one test covers all four.
struct ShiftedTables {
  std::uint32_t v[4][256];
  constexpr explicit ShiftedTables(const char* alphabet) : v{} {
    for (int place = 0; place < 4; ++place)
      for (int i = 0; i < 256; ++i) v[place][i] = 0x80000000u;
    for (int i = 0; i < 64; ++i) {
      const auto c = static_cast<unsigned char>(alphabet[i]);
      const auto n = static_cast<std::uint32_t>(i);
      v[0][c] = n << 18;
      v[1][c] = n << 12;
      v[2][c] = n << 6;
      v[3][c] = n;
    }
  }
};
constexpr ShiftedTables kStdShifted(kStd);
constexpr ShiftedTables kUrlShifted(kUrl);
#if VASDEL_BASE64_SSSE3
// Sixteen characters at a time where the processor has byte shuffles: twelve bytes are spread
// into sixteen 6-bit values, which compares turn into the standard alphabet's characters.
bool has_ssse3() {
  static const bool yes = __builtin_cpu_supports("ssse3");
  return yes;
}

// Encodes whole groups of twelve bytes while sixteen can be read; gives how many bytes it took.
__attribute__((target("ssse3"))) std::size_t encode_wide(const unsigned char* in, std::size_t n, char* out) {
  std::size_t i = 0;
  const __m128i spread = _mm_set_epi8(10, 11, 9, 10, 7, 8, 6, 7, 4, 5, 3, 4, 1, 2, 0, 1);
  for (; i + 16 <= n; i += 12, out += 16) {
    __m128i v = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)), spread);
    const __m128i hi = _mm_mulhi_epu16(_mm_and_si128(v, _mm_set1_epi32(0x0fc0fc00)), _mm_set1_epi32(0x04000040));
    const __m128i lo = _mm_mullo_epi16(_mm_and_si128(v, _mm_set1_epi32(0x003f03f0)), _mm_set1_epi32(0x01000010));
    v = _mm_or_si128(hi, lo);  // sixteen values 0..63
    // 'A' + v below 26, 'a' - 26 + v below 52, '0' - 52 + v below 62, then '+' and '/'.
    __m128i shift = _mm_set1_epi8('A');
    shift = _mm_add_epi8(shift, _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(25)), _mm_set1_epi8(6)));
    shift = _mm_add_epi8(shift, _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(51)), _mm_set1_epi8(-75)));
    shift = _mm_add_epi8(shift, _mm_and_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(62)), _mm_set1_epi8(-15)));
    shift = _mm_add_epi8(shift, _mm_and_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(63)), _mm_set1_epi8(-12)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_add_epi8(v, shift));
  }
  return i;
}

// Decodes whole groups of sixteen characters of the standard alphabet; stops before the first
// group holding anything else (the caller's exact pass then reports it) and gives how many
// characters it took.
__attribute__((target("ssse3"))) std::size_t decode_wide(const unsigned char* in, std::size_t n, char* out) {
  std::size_t i = 0;
  auto in_range = [](__m128i c, char lo, char hi) {
    return _mm_and_si128(_mm_cmpgt_epi8(c, _mm_set1_epi8(static_cast<char>(lo - 1))),
                         _mm_cmplt_epi8(c, _mm_set1_epi8(static_cast<char>(hi + 1))));
  };
  const __m128i pack = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
  for (; i + 16 <= n; i += 16, out += 12) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    // Bytes at or above 0x80 are negative as signed bytes and fall in no range.
    const __m128i upper = in_range(c, 'A', 'Z'), lower = in_range(c, 'a', 'z'), digit = in_range(c, '0', '9');
    const __m128i plus = _mm_cmpeq_epi8(c, _mm_set1_epi8('+')), slash = _mm_cmpeq_epi8(c, _mm_set1_epi8('/'));
    const __m128i valid = _mm_or_si128(_mm_or_si128(upper, lower), _mm_or_si128(digit, _mm_or_si128(plus, slash)));
    if (_mm_movemask_epi8(valid) != 0xFFFF) break;
    __m128i shift = _mm_and_si128(upper, _mm_set1_epi8(-65));
    shift = _mm_or_si128(shift, _mm_and_si128(lower, _mm_set1_epi8(-71)));
    shift = _mm_or_si128(shift, _mm_and_si128(digit, _mm_set1_epi8(4)));
    shift = _mm_or_si128(shift, _mm_and_si128(plus, _mm_set1_epi8(19)));
    shift = _mm_or_si128(shift, _mm_and_si128(slash, _mm_set1_epi8(16)));
    const __m128i values = _mm_add_epi8(c, shift);
    // Four 6-bit values into one 24-bit number per lane, then its three bytes high first.
    const __m128i pairs = _mm_maddubs_epi16(values, _mm_set1_epi32(0x01400140));
    const __m128i lanes = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00011000));
    const __m128i bytes = _mm_shuffle_epi8(lanes, pack);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), bytes);
    const int last = _mm_cvtsi128_si32(_mm_srli_si128(bytes, 8));
    std::memcpy(out + 8, &last, 4);
  }
  return i;
}
#endif

}  // namespace

std::string base64_encode(std::string_view bytes, Base64 variant) {
  const char* a = variant == Base64::UrlNoPadding ? kUrl : kStd;
  const std::size_t full = bytes.size() / 3 * 3;
  std::string out;
  // Written in place: no zero fill first, as the relay's megabytes pass here.
  const std::size_t size = (bytes.size() + 2) / 3 * 4;
  out.resize_and_overwrite(size, [&](char* o0, std::size_t) {
  char* o = o0;
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const PairTable& pairs = variant == Base64::UrlNoPadding ? kUrlPairs : kStdPairs;
  std::size_t start = 0;
#if VASDEL_BASE64_SSSE3
  if (variant != Base64::UrlNoPadding && has_ssse3()) {
    start = encode_wide(in, full, o);
    o += start / 3 * 4;
  }
#endif
  for (std::size_t i = start; i < full; i += 3) {
    const std::uint32_t n = (std::uint32_t(in[i]) << 16) | (std::uint32_t(in[i + 1]) << 8) | in[i + 2];
    std::memcpy(o, pairs.v[n >> 12], 2);
    std::memcpy(o + 2, pairs.v[n & 4095], 2);
    o += 4;
  }
  const std::size_t rest = bytes.size() - full;
  if (rest) {
    std::uint32_t n = std::uint32_t(in[full]) << 16;
    if (rest == 2) n |= std::uint32_t(in[full + 1]) << 8;
    *o++ = a[n >> 18];
    *o++ = a[(n >> 12) & 63];
    *o++ = rest == 2 ? a[(n >> 6) & 63] : '=';
    *o++ = '=';
  }
  if (variant == Base64::UrlNoPadding) return static_cast<std::size_t>(o - o0) - (rest ? 3 - rest : 0);
  return size;
  });
  return out;
}

Result<std::string> base64_decode(std::string_view text, Base64 variant) {
  const DecodeTable& t = variant == Base64::UrlNoPadding ? kUrlDecode : kStdDecode;
  std::size_t len = text.size();
  std::size_t pad = 0;
  if (variant == Base64::Standard) {
    if (len % 4 != 0) return fail("invalid Base64: the padding is missing");
    while (pad < 2 && len > 0 && text[len - 1] == '=') {
      --len;
      ++pad;
    }
  } else if (variant == Base64::Lenient) {
    while (len > 0 && text[len - 1] == '=') --len;
  }
  if (len % 4 == 1) return fail("invalid Base64 length");
  std::string out;
  std::optional<std::string> error;
  // Written in place: no zero fill first, as the relay's megabytes pass here.
  out.resize_and_overwrite(len / 4 * 3 + (len % 4 ? len % 4 - 1 : 0), [&](char* o0, std::size_t) -> std::size_t {
  char* o = o0;
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t i = 0;
  const ShiftedTables& sh = variant == Base64::UrlNoPadding ? kUrlShifted : kStdShifted;
#if VASDEL_BASE64_SSSE3
  if (variant != Base64::UrlNoPadding && has_ssse3()) {
    i = decode_wide(in, len, o);
    o += i / 4 * 3;
  }
#endif
  for (; i + 4 <= len; i += 4) {
    const std::uint32_t n = sh.v[0][in[i]] | sh.v[1][in[i + 1]] | sh.v[2][in[i + 2]] | sh.v[3][in[i + 3]];
    if (n & 0x80000000u) {
      error = fmt::format("invalid Base64 at offset {}", i);
      return 0;
    }
    o[0] = static_cast<char>(n >> 16);
    o[1] = static_cast<char>(n >> 8);
    o[2] = static_cast<char>(n);
    o += 3;
  }
  const std::size_t rest = len - i;
  if (rest) {
    const int a = t.v[in[i]], b = t.v[in[i + 1]], c = rest == 3 ? t.v[in[i + 2]] : 0;
    // The bits past the last whole byte must be zero (canonical form).
    if ((a | b | c) < 0 ||
        (variant != Base64::Lenient && ((rest == 2 && (b & 15)) || (rest == 3 && (c & 3))))) {
      error = fmt::format("invalid Base64 at offset {}", i);
      return 0;
    }
    const std::uint32_t n = (std::uint32_t(a) << 18) | (std::uint32_t(b) << 12) | (std::uint32_t(c) << 6);
    *o++ = static_cast<char>(n >> 16);
    if (rest == 3) *o++ = static_cast<char>(n >> 8);
  }
  if (variant == Base64::Standard && ((rest != 0 && 4 - rest != pad) || (rest == 0 && pad != 0))) {
    error = "invalid Base64: bad padding";
    return 0;
  }
  return static_cast<std::size_t>(o - o0);
  });
  if (error) return fail(std::move(*error));
  return out;
}

}  // namespace core
