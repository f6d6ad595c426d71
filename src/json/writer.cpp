/*
 * Builds JSON text in one growing string, either compact or indented by two spaces a level.
 * Methods that write a value first call before_value, which adds the comma and line break an array
 * element needs, while key places its own comma and marks that the next value follows directly. A
 * stack with one flag per open container records whether it has content yet, and its depth gives
 * the indentation. Begin and end calls must therefore pair up, and inside an object each value
 * must follow a key. The free functions handle escaping and the number formats of the two float
 * types.
 */
#include "json/writer.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/append_bytes.hpp"
#include "json/member_writers.hpp"

namespace json {

namespace {

// 0: copied as is; otherwise the character after the backslash ('u' for \u00XX).
constexpr auto kEscape = [] {
  // Entries start at zero, so bytes from 0x80 up are copied as they are and UTF-8 text passes
  // through unchanged.
  std::array<char, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[static_cast<std::size_t>(c)] = 'u';
  // The short escapes must be set after the loop, because these five control characters lie below
  // 0x20 and would otherwise be overwritten with 'u'.
  t['\b'] = 'b';
  t['\t'] = 't';
  t['\n'] = 'n';
  t['\f'] = 'f';
  t['\r'] = 'r';
  t['"'] = '"';
  t['\\'] = '\\';
  return t;
}();

// Writes a finite float given its shortest scientific form: fixed notation when the decimal
// exponent lies in [min_fixed, max_fixed], else d[.ddd]e±x.
void write_float_form(std::string& out, std::string_view sci, int min_fixed, int max_fixed) {
  // The sign is written before the digits are examined, so negative zero keeps it and comes out as
  // -0.0.
  if (!sci.empty() && sci.front() == '-') {
    out += '-';
    sci.remove_prefix(1);
  }
  const auto e_pos = sci.find('e');
  std::string_view mantissa = sci.substr(0, e_pos);
  std::string_view exp_text = sci.substr(e_pos + 1);
  bool exp_negative = false;
  // std::from_chars accepts no leading plus sign, so the sign is stripped here and applied after
  // the conversion.
  if (!exp_text.empty() && (exp_text.front() == '+' || exp_text.front() == '-')) {
    exp_negative = exp_text.front() == '-';
    exp_text.remove_prefix(1);
  }
  int exp = 0;
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exp);
  if (exp_negative) exp = -exp;
  // The shortest form of a double has at most 17 significant digits, so 32 places are ample.
  char digits[32];
  std::size_t n = 0;
  for (char c : mantissa) {
    if (c != '.' && n < sizeof digits) digits[n++] = c;
  }
  if (n == 1 && digits[0] == '0') {
    out += "0.0";
    return;
  }
  const std::string_view d(digits, n);
  if (exp >= min_fixed && exp <= max_fixed) {
    if (exp >= 0) {
      const auto int_len = static_cast<std::size_t>(exp) + 1;
      // All digits lie before the point: 1.5e3 has digits "15" and int_len 4, so two zeros are
      // added and ".0" marks it as a float, giving 1500.0. With more digits than int_len the point
      // falls among them: 1.2345e2 gives 123.45.
      if (n <= int_len) {
        out += d;
        out.append(int_len - n, '0');
        out += ".0";
      } else {
        out += d.substr(0, int_len);
        out += '.';
        out += d.substr(int_len);
      }
    } else {
      // For 2.5e-3 the exponent is -3, so two zeros go between the point and the digits: 0.0025.
      out += "0.";
      out.append(static_cast<std::size_t>(-exp - 1), '0');
      out += d;
    }
    return;
  }
  // The exponent is printed anew from the integer, which drops the zero padding of std::to_chars:
  // 1.5e-07 becomes 1.5e-7.
  out += d[0];
  if (n > 1) {
    out += '.';
    out += d.substr(1);
  }
  out += 'e';
  out += exp < 0 ? '-' : '+';
  char buf[8];
  auto res = std::to_chars(buf, buf + sizeof buf, std::abs(exp));
  shared::append_bytes(out, std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)));
}

}  // namespace

namespace {

// Offset of the first byte in `s` that needs an escape, or s.size(); eight bytes at a time.
// This, the quoted text and the key are where writing spends its time: each starts on a cache
// line of its own, so that their loops keep the placement they were measured with whatever code
// grows before them (the same instructions were seen 3% slower moved by 32 bytes).
[[gnu::aligned(64)]] std::size_t plain_prefix(std::string_view s) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t w;
    // memcpy reads eight bytes from any alignment without breaking the aliasing rules.
    std::memcpy(&w, s.data() + i, 8);
    const std::uint64_t quote = w ^ (kOnes * '"');
    const std::uint64_t backslash = w ^ (kOnes * '\\');
    // The XOR turns a matching byte into zero, and subtracting one then sets its high bit; the
    // last term does the same for bytes below 0x20, with ~w ruling out those from 0x80 up. A
    // borrow can mark bytes above a real hit by mistake but not below it, so only the lowest mark
    // is reliable.
    const std::uint64_t special = (((quote - kOnes) & ~quote) | ((backslash - kOnes) & ~backslash) |
                                   ((w - kOnes * 0x20) & ~w)) &
                                  kHighs;
    // The lowest mark belongs to the first byte in memory on a little-endian machine. A quote in
    // the third byte sets bit 23, and 23 / 8 gives offset 2.
    if (special != 0) return i + static_cast<std::size_t>(__builtin_ctzll(special)) / 8;
  }
  for (; i < s.size(); ++i) {
    if (kEscape[static_cast<unsigned char>(s[i])] != 0) return i;
  }
  return i;
}

// Appends `parts` in one step (one capacity check and copy per part).
template <std::size_t N>
void append_parts(std::string& out, const std::array<std::string_view, N>& parts) {
  std::size_t n = 0;
  for (const auto& p : parts) n += p.size();
  const std::size_t old = out.size();
  // Sizes the string once without zeroing the new bytes. The parts must not point into out, since
  // growing it may move its storage.
  out.resize_and_overwrite(old + n, [&](char* data, std::size_t) {
    char* at = data + old;
    for (const auto& p : parts) {
      if (p.empty()) continue;  // an empty view may have no data at all
      std::memcpy(at, p.data(), p.size());
      at += p.size();
    }
    return old + n;
  });
}

// Expects the bytes before `from` to have been appended already. run marks the start of the plain
// bytes not yet copied; they are flushed in one piece before each escape and once more at the end.
void write_escaped_rest(std::string& out, std::string_view s, std::size_t from) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::size_t run = from;
  for (std::size_t i = from; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    const char e = kEscape[c];
    if (e == 0) continue;
    shared::append_bytes(out, s.substr(run, i - run));
    run = i + 1;
    char esc[6] = {'\\', e, '0', '0', kHex[c >> 4], kHex[c & 0xF]};
    shared::append_bytes(out, std::string_view(esc, e == 'u' ? 6 : 2));
  }
  shared::append_bytes(out, s.substr(run));
}

}  // namespace

}  // namespace json

namespace json_writer {

[[gnu::aligned(64)]] void write_quoted_string(std::string& out, std::string_view s) {
  const std::size_t plain = json::plain_prefix(s);
  if (plain == s.size()) {
    json::append_parts<3>(out, {"\"", s, "\""});
    return;
  }
  json::append_parts<2>(out, {"\"", s.substr(0, plain)});
  json::write_escaped_rest(out, s, plain);
  out += '"';
}

}  // namespace json_writer

namespace json {

void write_f64(std::string& out, double d) {
  if (!std::isfinite(d)) {
    shared::append_bytes(out, "null");
    return;
  }
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
  // The limits put 1e15 in fixed form, as 1000000000000000.0, while 1e16 becomes 1e+16.
  write_float_form(out, std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)), -5, 15);
}

void write_f32(std::string& out, float f) {
  if (!std::isfinite(f)) {
    shared::append_bytes(out, "null");
    return;
  }
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::scientific);
  // The fixed range differs from that of write_f64: 1e-6 stays 0.000001 here but is 1e-6 there,
  // and 1e13 already takes an exponent.
  write_float_form(out, std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)), -6, 12);
}

Writer::Writer(Style style) : style_(style) { out_.reserve(128); }

void Writer::newline_indent() {
  out_ += '\n';
  out_.append(has_value_.size() * 2, ' ');
}

// Has to run exactly once before each value, as it uses up after_key_ and records the element in
// the enclosing container.
void Writer::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  // At the top level nothing is separated, so a second value would run straight into the first.
  if (has_value_.empty()) return;
  // Inside an array: the element separator.
  const bool first = !has_value_.back();
  has_value_.back() = true;
  if (style_ == Style::Compact) {
    if (!first) out_ += ',';
  } else {
    if (!first) out_ += ',';
    newline_indent();
  }
}

void Writer::open(char c) {
  before_value();
  out_ += c;
  // Pushed only after before_value has run, so the comma and indentation of the bracket itself
  // belong to the parent.
  has_value_.push_back(false);
}

void Writer::close(char c) {
  // Needs an open container, as back() on an empty stack is undefined. The flag is popped before
  // indenting so that the closing bracket lines up with the parent's level; an empty container
  // stays on one line as {} or [].
  const bool had = has_value_.back();
  has_value_.pop_back();
  if (style_ == Style::Indented && had) newline_indent();
  out_ += c;
}

void Writer::begin_object() { open('{'); }
void Writer::end_object() { close('}'); }
void Writer::begin_array() { open('['); }
void Writer::end_array() { close(']'); }

[[gnu::aligned(64)]] void Writer::key(std::string_view key) {
  const bool first = !has_value_.back();
  has_value_.back() = true;
  after_key_ = true;
  // The common case, a compact key with nothing to escape, is appended in one step. Any other key
  // takes the slower route below, with the same comma rule.
  if (style_ == Style::Compact && plain_prefix(key) == key.size()) {
    append_parts<4>(out_, {first ? std::string_view() : std::string_view(","), "\"", key, "\":"});
    return;
  }
  if (!first) out_ += ',';
  if (style_ == Style::Indented) newline_indent();
  json_writer::write_quoted_string(out_, key);
  out_ += style_ == Style::Compact ? ":" : ": ";
}

void Writer::null() {
  before_value();
  shared::append_bytes(out_, "null");
}

void Writer::boolean(bool b) {
  before_value();
  shared::append_bytes(out_, b ? "true" : "false");
}

void Writer::number(std::uint64_t n) {
  before_value();
  // The longest 64-bit integers take 20 characters, sign included, so std::to_chars cannot run out
  // of room here or in the signed overload.
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, n);
  shared::append_bytes(out_, std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)));
}

void Writer::number(std::int64_t n) {
  before_value();
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, n);
  shared::append_bytes(out_, std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)));
}

void Writer::number(double d) {
  before_value();
  write_f64(out_, d);
}

void Writer::number_f32(float f) {
  before_value();
  write_f32(out_, f);
}

void Writer::string(std::string_view s) {
  before_value();
  json_writer::write_quoted_string(out_, s);
}

// Writes a value of any kind at the current position, so it works after a key, inside an array or
// as the whole document. Containers are handed to helpers chosen by style, and object members are
// written in the order in which the object yields them.
void Writer::value(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Null:
      null();
      break;
    case Value::Kind::Bool:
      boolean(v.as_bool());
      break;
    case Value::Kind::Unsigned:
    case Value::Kind::Signed:
    case Value::Kind::Float:
      json_writer::write_number(*this, v);
      break;
    case Value::Kind::String:
      string(v.as_string());
      break;
    case Value::Kind::Array:
      if (style_ == Style::Compact) {
        json_writer::write_value_array_compact(*this, v.as_array());
        break;
      }
      json_writer::write_value_array_pretty(*this, v.as_array());
      break;
    case Value::Kind::Object:
      begin_object();
      for (const auto& m : v.as_object()) {
        if (style_ == Style::Compact) {
          json_writer::write_value_entry_compact(*this, m.key, m.value);
          continue;
        }
        json_writer::write_value_entry(*this, m.key, m.value);
      }
      end_object();
      break;
  }
}

std::string write_compact(const Value& v) {
  Writer w(Writer::Style::Compact);
  w.value(v);
  return w.take();
}

std::string write_indented(const Value& v) {
  Writer w(Writer::Style::Indented);
  json_writer::write_value_pretty(w, v);
  return w.take();
}

}  // namespace json
