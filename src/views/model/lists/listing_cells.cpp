#include "views/model/lists/listing_cells.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "core/text.hpp"
#include "core/unicode_case.hpp"

namespace views::pages::listing {

namespace {

constexpr char32_t kCapitalSigma = 0x03A3;
constexpr char32_t kSmallSigma = 0x03C3;
constexpr char32_t kFinalSigma = 0x03C2;

std::string utf8_of(char32_t c) {
  std::string s;
  core::append_utf8(s, c);
  return s;
}

// A letter with case: one that lower- or upper-casing changes, or a lower-case sigma.
bool is_cased(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (c == kSmallSigma || c == kFinalSigma) return true;
  if (core::to_lower_char(c) != c || core::is_upper_char(c)) return true;
  const std::string s = utf8_of(c);
  return core::to_upper_unicode(s) != s;
}

// Full lower-casing: one character at a time, with the two mappings that depend on more than the
// character: a capital sigma that ends a word becomes the final sigma, and the dotted capital I
// becomes "i" with a combining dot.
std::u32string lower_full(std::string_view text) {
  const std::u32string in = core::utf8_to_u32(text);
  std::u32string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    const char32_t c = in[i];
    if (c < 0x80) {
      out.push_back(c >= 'A' && c <= 'Z' ? c + 32 : c);
    } else if (c == 0x0130) {
      out.push_back(U'i');
      out.push_back(0x0307);
    } else if (c == kCapitalSigma) {
      const bool after_cased = i > 0 && is_cased(in[i - 1]);
      const bool before_cased = i + 1 < in.size() && is_cased(in[i + 1]);
      out.push_back(after_cased && !before_cased ? kFinalSigma : kSmallSigma);
    } else {
      out.push_back(core::to_lower_char(c));
    }
  }
  return out;
}


int kind_rank(const CellValue& v) {
  if (std::holds_alternative<Number>(v)) return 0;
  if (std::holds_alternative<Pair>(v)) return 1;
  return 2;
}

// Two numbers that cannot be ordered (either is not-a-number) tie. The wire reader refuses
// non-finite numbers, so a listing meets none; the sorts that use this are stable sorts, which stay
// within their range whatever the comparison answers.
std::weak_ordering by_number(double a, double b) {
  if (a < b) return std::weak_ordering::less;
  if (b < a) return std::weak_ordering::greater;
  return std::weak_ordering::equivalent;
}

std::weak_ordering reversed(std::weak_ordering o) {
  if (o < 0) return std::weak_ordering::greater;
  if (o > 0) return std::weak_ordering::less;
  return o;
}

}  // namespace

CellValue text_cell(std::string text) {
  if (text.empty()) return Empty{};
  return Text{std::move(text)};
}

// The text lower-cased as the natural order compares it, in UTF-8 (whose bytes order as the
// characters do).
std::string fold_natural(std::string_view text) {
  // Most texts are ASCII: those need no trip through code points.
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    std::string ascii(text);
    for (char& c : ascii)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return ascii;
  }
  std::string out;
  out.reserve(text.size());
  for (const char32_t c : lower_full(text)) core::append_utf8(out, c);
  return out;
}

std::weak_ordering compare_natural_lowered(std::string_view a_text, std::string_view b_text) {
  return compare_folded(fold_natural(a_text), fold_natural(b_text));
}

std::weak_ordering compare_folded(std::string_view a, std::string_view b) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  // The common start compares equal either way: skip it, back to the start of a run of digits
  // that it ends inside, so that the run is still compared by its value.
  const std::size_t shorter = std::min(a.size(), b.size());
  std::size_t k = 0;
  while (k < shorter && a[k] == b[k]) ++k;
  while (k > 0 && digit(a[k - 1])) --k;
  std::size_t i = k, j = k;
  for (;;) {
    if (j == b.size()) return i == a.size() ? std::weak_ordering::equivalent : std::weak_ordering::greater;
    if (i == a.size()) return std::weak_ordering::less;
    if (digit(a[i]) && digit(b[j])) {
      std::size_t ai = i, bj = j;
      while (ai < a.size() && digit(a[ai])) ++ai;
      while (bj < b.size() && digit(b[bj])) ++bj;
      std::size_t as = i, bs = j;
      while (as < ai && a[as] == '0') ++as;
      while (bs < bj && b[bs] == '0') ++bs;
      const std::size_t alen = ai - as, blen = bj - bs;
      if (alen != blen) return alen < blen ? std::weak_ordering::less : std::weak_ordering::greater;
      for (std::size_t n = 0; n < alen; ++n)
        if (a[as + n] != b[bs + n]) return a[as + n] < b[bs + n] ? std::weak_ordering::less : std::weak_ordering::greater;
      i = ai;
      j = bj;
      continue;
    }
    const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[j]);
    if (x != y) return x < y ? std::weak_ordering::less : std::weak_ordering::greater;
    ++i;
    ++j;
  }
}

std::weak_ordering compare_cell_values(const CellValue& a, const CellValue& b, bool ascending) {
  const bool a_empty = std::holds_alternative<Empty>(a);
  const bool b_empty = std::holds_alternative<Empty>(b);
  if (a_empty) return b_empty ? std::weak_ordering::equivalent : std::weak_ordering::greater;
  if (b_empty) return std::weak_ordering::less;
  std::weak_ordering o = std::weak_ordering::equivalent;
  if (const auto* x = std::get_if<Number>(&a); x && std::holds_alternative<Number>(b)) {
    o = by_number(x->value, std::get<Number>(b).value);
  } else if (const auto* p = std::get_if<Pair>(&a); p && std::holds_alternative<Pair>(b)) {
    const auto& q = std::get<Pair>(b);
    o = by_number(p->first, q.first);
    if (o == 0) o = by_number(p->second, q.second);
  } else if (const auto* t = std::get_if<Text>(&a); t && std::holds_alternative<Text>(b)) {
    o = compare_natural_lowered(t->text, std::get<Text>(b).text);
  } else {
    o = kind_rank(a) <=> kind_rank(b);
  }
  return ascending ? o : reversed(o);
}

std::vector<std::size_t> sort_rows(const std::vector<CellValue>& values, bool ascending) {
  std::vector<const CellValue*> cells;
  cells.reserve(values.size());
  for (const auto& v : values) cells.push_back(&v);
  return sort_cells(cells, ascending);
}

std::vector<std::size_t> sort_cells(const std::vector<const CellValue*>& cells, bool ascending) {
  // Each text is folded once, not at every comparison: sorting thousands of rows by a text column
  // would otherwise lower-case every text some twenty times over.
  std::vector<std::string> folded(cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i)
    if (const auto* t = std::get_if<Text>(cells[i])) folded[i] = fold_natural(t->text);
  std::vector<const std::string*> keys;
  keys.reserve(folded.size());
  for (const auto& f : folded) keys.push_back(&f);
  return sort_folded_cells(cells, keys, ascending);
}

namespace {

// The first 32 bytes of a folded text's natural order, big-endian in four words, so that two keys
// compare as their texts do up to where the shorter key ends. A run of digits is written as one
// byte for its length without leading zeros (1 to 9, in the digits' own range, so that against any
// other byte it stands as a digit would) and then those digits; a longer run ends the key. Where
// the shorter key is not a prefix of the other, the first differing byte decides the order; only
// otherwise do the whole texts have to be compared.
constexpr std::uint32_t kKeyBytes = 32;

struct TextKey {
  std::array<std::uint64_t, kKeyBytes / 8> words{};
  std::uint32_t len = 0;
  std::uint32_t id = 0;
};

TextKey text_key(std::string_view text, std::uint32_t id) {
  TextKey k;
  k.id = id;
  const auto put = [&](unsigned char c) {
    if (k.len >= kKeyBytes) return false;
    k.words[k.len / 8] |= static_cast<std::uint64_t>(c) << (8 * (7 - (k.len % 8)));
    ++k.len;
    return true;
  };
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  std::size_t i = 0;
  while (i < text.size() && k.len < kKeyBytes) {
    if (!digit(text[i])) {
      (void)put(static_cast<unsigned char>(text[i++]));
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && digit(text[end])) ++end;
    std::size_t first = i;
    while (first < end && text[first] == '0') ++first;
    const std::size_t length = end - first;
    if (length > 9) break;
    if (!put(static_cast<unsigned char>('0' + length))) break;
    for (std::size_t d = first; d < end; ++d)
      if (!put(static_cast<unsigned char>(text[d]))) break;
    i = end;
  }
  return k;
}

// The top `n` bytes of a word (all of it from 8 on).
std::uint64_t top_bytes(std::uint64_t word, std::uint32_t n) { return n >= 8 ? word : n == 0 ? 0 : word >> (8 * (8 - n)); }

// Less, greater, or none when the keys cannot tell (one is a start of the other).
std::optional<bool> key_less(const TextKey& a, const TextKey& b) {
  const std::uint32_t m = std::min(a.len, b.len);
  for (std::uint32_t w = 0; w * 8 < m; ++w) {
    const std::uint32_t n = m - w * 8;
    const std::uint64_t x = top_bytes(a.words[w], n), y = top_bytes(b.words[w], n);
    if (x != y) return x < y;
  }
  return std::nullopt;
}

// A column of texts (and empty cells), stably: each distinct text is ranked once, then the rows
// are counted out by rank, the empty ones last in either direction. A column that repeats its
// texts (a repository, an author) compares only its few distinct texts.
std::vector<std::size_t> sort_text_column(const std::vector<const CellValue*>& cells,
                                          const std::vector<const std::string*>& folded, bool ascending) {
  constexpr std::uint32_t kEmpty = std::numeric_limits<std::uint32_t>::max();
  const std::size_t n = cells.size();
  std::unordered_map<std::string_view, std::uint32_t> id_of;
  id_of.reserve(n);
  std::vector<std::string_view> distinct;
  std::vector<std::uint32_t> id(n, kEmpty);
  for (std::size_t i = 0; i < n; ++i) {
    if (!std::holds_alternative<Text>(*cells[i])) continue;
    const std::string_view text = *folded[i];
    const auto [it, fresh] = id_of.try_emplace(text, static_cast<std::uint32_t>(distinct.size()));
    if (fresh) distinct.push_back(text);
    id[i] = it->second;
  }
  std::vector<TextKey> keys;
  keys.reserve(distinct.size());
  for (std::size_t d = 0; d < distinct.size(); ++d) keys.push_back(text_key(distinct[d], static_cast<std::uint32_t>(d)));
  std::sort(keys.begin(), keys.end(), [&](const TextKey& a, const TextKey& b) {
    if (const auto less = key_less(a, b)) return *less;
    const auto o = compare_folded(distinct[a.id], distinct[b.id]);
    return o != 0 ? o < 0 : a.id < b.id;
  });
  // Texts the natural order holds equal ("007" and "7") share a rank.
  std::vector<std::uint32_t> rank(distinct.size());
  std::uint32_t r = 0;
  for (std::size_t k = 0; k < keys.size(); ++k) {
    if (k > 0 && (key_less(keys[k - 1], keys[k]) || compare_folded(distinct[keys[k - 1].id], distinct[keys[k].id]) != 0)) ++r;
    rank[keys[k].id] = r;
  }
  const std::uint32_t ranks = keys.empty() ? 0 : r + 1;
  std::vector<std::uint32_t> start(ranks + 1, 0);
  for (std::size_t i = 0; i < n; ++i)
    if (id[i] != kEmpty) ++start[(ascending ? rank[id[i]] : ranks - 1 - rank[id[i]]) + 1];
  for (std::uint32_t k = 0; k < ranks; ++k) start[k + 1] += start[k];
  std::vector<std::size_t> order(n);
  std::size_t empty_at = start[ranks];
  for (std::size_t i = 0; i < n; ++i) {
    if (id[i] == kEmpty) order[empty_at++] = i;
    else order[start[ascending ? rank[id[i]] : ranks - 1 - rank[id[i]]]++] = i;
  }
  return order;
}

}  // namespace

std::vector<std::size_t> sort_folded_cells(const std::vector<const CellValue*>& cells,
                                           const std::vector<const std::string*>& folded, bool ascending) {
  const bool texts = std::ranges::all_of(cells, [](const CellValue* c) {
    return std::holds_alternative<Text>(*c) || std::holds_alternative<Empty>(*c);
  });
  if (texts && folded.size() == cells.size()) return sort_text_column(cells, folded, ascending);
  std::vector<std::size_t> order(cells.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
    const CellValue& a = *cells[x];
    const CellValue& b = *cells[y];
    if (std::holds_alternative<Text>(a) && std::holds_alternative<Text>(b)) {
      const auto o = compare_folded(*folded[x], *folded[y]);
      return ascending ? o < 0 : o > 0;
    }
    return compare_cell_values(a, b, ascending) < 0;
  });
  return order;
}

CellValue process_cell_value(const ProcessListRow& row, std::size_t column,
                             const std::optional<std::string>& started_by, std::int64_t now) {
  static constexpr double kStatusRank[] = {2, 1, 0, 3, 4};
  switch (column) {
    case 0: return Number{row.state < 5 ? kStatusRank[row.state] : static_cast<double>(row.state)};
    case 1: return text_cell(row.name);
    case 2: return Number{static_cast<double>(row.kind)};
    case 3: return text_cell(row.space);
    case 4: return text_cell(row.branch.value_or(""));
    case 5: return text_cell(started_by.value_or(""));
    case 6: return text_cell(row.state_text);
    case 7: return row.ports.empty() ? CellValue(Empty{}) : CellValue(Number{static_cast<double>(row.ports.front())});
    case 8: return row.cpu ? CellValue(Number{*row.cpu}) : CellValue(Empty{});
    case 9: return row.memory ? CellValue(Number{static_cast<double>(*row.memory)}) : CellValue(Empty{});
    case 10:
      return row.started_at ? CellValue(Number{static_cast<double>(now - *row.started_at)}) : CellValue(Empty{});
    default: return Empty{};
  }
}

}  // namespace views::pages::listing
