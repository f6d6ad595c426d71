// The built-in types (numbers, texts, paths, booleans and the generic value), read from JSON
// text and from parsed and buffered values, and written; and the read of a whole document from a
// parsed value.

#include <cmath>
#include <filesystem>
#include <limits>
#include <type_traits>

#include "json/codec_internal.hpp"
#include "json/writer.hpp"

namespace json::detail {

namespace {

// ---- Numbers ----

template <typename I>
bool take_integer(const Number& n, std::string_view word, std::string& problem, I& out) {
  using Lim = std::numeric_limits<I>;
  switch (n.kind) {
    case Number::Kind::Unsigned:
      // The limit is widened to 64 bits before comparing, so n.u is not narrowed until it is known
      // to fit. For std::uint8_t the limit is 255: 200 is stored and 300 becomes an error.
      if (n.u <= static_cast<std::uint64_t>(Lim::max())) {
        out = static_cast<I>(n.u);
        return true;
      }
      problem = invalid_value(number_found(n), word);
      return false;
    case Number::Kind::Signed:
      // An unsigned target has no branch for Signed numbers and refuses them all. A signed one
      // checks only the lower bound, which relies on Signed standing for negative numbers; the
      // positive ones are checked against the maximum in the case above.
      if constexpr (std::is_signed_v<I>) {
        if (n.i >= static_cast<std::int64_t>(Lim::min())) {
          out = static_cast<I>(n.i);
          return true;
        }
      }
      problem = invalid_value(number_found(n), word);
      return false;
    case Number::Kind::Float:
      break;
  }
  problem = invalid_type(number_found(n), word);
  return false;
}

// Reads an integer from text in two stages: a short run of digits is stored directly, and anything
// else goes through parse_number and the range check in take_integer. The caller must pass an out
// that points to an I.
template <typename I>
bool read_integer_text(TextIn& in, void* out, std::string_view word) {
  const int c = in.skip_ws();
  if (c < 0) return in.peek_error("EOF while parsing a value");
  // A minus sign is let through for unsigned targets too, so that -5 is parsed as a number and
  // take_integer reports it, rather than being refused here as something that is not a number.
  if (c != '-' && !is_digit(c)) return in.peek_invalid_type(word);
  // Digits that every value of their count fits: taken without the general reader.
  std::uint64_t digits;
  // For std::uint8_t digits10 is 2, so 42 is taken here without a range check, while 200 and 300
  // both have three digits and need the general path to tell them apart. That path starts over
  // with parse_number, so it counts on a refused attempt leaving the number unread.
  if (in.take_plain_digits(digits, std::numeric_limits<I>::digits10)) {
    *static_cast<I*>(out) = static_cast<I>(digits);
    return true;
  }
  Number n;
  if (!in.parse_number(n)) return false;
  std::string problem;
  if (!take_integer(n, word, problem, *static_cast<I*>(out))) {
    // The number has been consumed by now, so the problem is recorded with fail instead of the
    // peek_ calls used above for input that is still unread.
    in.fail(std::move(problem));
    in.fix();
    return false;
  }
  return true;
}

// The counterpart of read_integer_text for a value already in memory. Both end in take_integer
// with the same word, so a number out of range is worded alike whether it comes from text or from
// a value.
template <typename I>
bool read_integer_value(ValueIn& in, Value& v, void* out, std::string_view word) {
  if (!v.is_number()) return in.fail(invalid_type(found_of(v), word));
  std::string problem;
  if (!take_integer(number_of(v), word, problem, *static_cast<I*>(out))) {
    return in.fail(std::move(problem));
  }
  return true;
}

// Unlike the integer readers, this accepts each kind of number: an integer such as 3 is converted
// by float_of and is not a type error. No range check is made here.
template <typename F>
bool read_float_text(TextIn& in, void* out, std::string_view word) {
  const int c = in.skip_ws();
  if (c < 0) return in.peek_error("EOF while parsing a value");
  if (c != '-' && !is_digit(c)) return in.peek_invalid_type(word);
  Number n;
  if (!in.parse_number(n)) return false;
  *static_cast<F*>(out) = float_of<F>(n);
  return true;
}

template <typename F>
bool read_float_value(ValueIn& in, Value& v, void* out, std::string_view word) {
  if (!v.is_number()) return in.fail(invalid_type(found_of(v), word));
  *static_cast<F*>(out) = float_of<F>(number_of(v));
  return true;
}

// These are named arrays because they serve as template arguments, which a string literal cannot
// do. IntegerOps tells them apart by address, not by their characters, so each word needs exactly
// one array.
constexpr char kU8[] = "u8";
constexpr char kU16[] = "u16";
constexpr char kU32[] = "u32";
constexpr char kU64[] = "u64";
constexpr char kI32[] = "i32";
constexpr char kI64[] = "i64";
// A position or a count: read as an unsigned 64-bit number, its errors name it a size.
constexpr char kUsize[] = "usize";

template <typename I, const char* Word>
struct IntegerOps {
  static bool read_text(TextIn& in, void* out) {
    auto& v = *static_cast<I*>(out);
    // The choice is made at compile time and branches not taken are discarded, which is needed
    // because v would not bind to the reference parameters of the other readers. The last branch
    // takes whatever word is left, so a new word needs its own branch before it.
    if constexpr (Word == kU8) {
      return json_reader::read_byte(in, v);
    } else if constexpr (Word == kU16) {
      return json_reader::read_u16(in, v);
    } else if constexpr (Word == kU32) {
      return json_reader::read_u32(in, v);
    } else if constexpr (Word == kU64) {
      return json_reader::read_u64(in, v);
    } else if constexpr (Word == kUsize) {
      return json_reader::read_size(in, v);
    } else if constexpr (Word == kI32) {
      return json_reader::read_i32(in, v);
    } else {
      return json_reader::read_i64(in, v);
    }
  }
  static bool read_value(ValueIn& in, Value& v, void* out) {
    // The buffered readers end in the same read_integer_value as the line after this block, so the
    // mode changes the route but not the result. Types without a branch here simply fall through.
    if (in.mode == ValueIn::Mode::Buffered) {
      if constexpr (std::is_same_v<I, std::uint16_t>) {
        return json_reader::take_buffered_u16(in, v, *static_cast<I*>(out));
      } else if constexpr (std::is_same_v<I, std::uint32_t>) {
        return json_reader::take_buffered_u32(in, v, *static_cast<I*>(out));
      } else if constexpr (std::is_same_v<I, std::uint64_t> && Word == kU64) {
        // The test on Word keeps sizes out of this branch: take_buffered_u64 reports errors as
        // u64, so a size sent through it would be named wrongly.
        return json_reader::take_buffered_u64(in, v, *static_cast<I*>(out));
      }
    }
    return read_integer_value<I>(in, v, out, Word);
  }
  // The cast to 64 bits selects the overload of Writer::number. Without it a narrower integer
  // would convert equally well to std::uint64_t, std::int64_t and double, and the call would be
  // ambiguous.
  static void write(Writer& w, const void* in) {
    if constexpr (std::is_signed_v<I>) {
      w.number(static_cast<std::int64_t>(*static_cast<const I*>(in)));
    } else {
      w.number(static_cast<std::uint64_t>(*static_cast<const I*>(in)));
    }
  }
};

// Stands in the two predicate slots of TypeOps, "none" and "empty", for types that have no such
// state. Zero and false therefore count as present values.
bool never(const void*) { return false; }


template <typename I, const char* Word>
constexpr TypeOps integer_ops() {
  return TypeOps{&IntegerOps<I, Word>::read_text, &IntegerOps<I, Word>::read_value,
                 &IntegerOps<I, Word>::write,     &never,
                 &never,                          nullptr,
                 &write_named_member<I>};
}

// ---- Texts ----

bool string_read_text(TextIn& in, void* out) {
  return json_reader::read_string(in, *static_cast<std::string*>(out));
}
// Shared by both modes of string_read_value, directly for parsed values and through
// take_buffered_string for buffered ones. On a value of another kind, out keeps its old text.
bool read_value_string(ValueIn& in, Value& v, std::string& out) {
  if (!v.is_string()) return in.fail(invalid_type(found_of(v), "a string"));
  assign_text(out, v.as_string());
  return true;
}
bool string_read_value(ValueIn& in, Value& v, void* out) {
  auto& s = *static_cast<std::string*>(out);
  if (in.mode == ValueIn::Mode::Buffered) return json_reader::take_buffered_string(in, v, s);
  return read_value_string(in, v, s);
}
void string_write(Writer& w, const void* in) { w.string(*static_cast<const std::string*>(in)); }
bool string_empty(const void* in) { return static_cast<const std::string*>(in)->empty(); }

bool path_read_text(TextIn& in, void* out) {
  return json_reader::read_path(in, *static_cast<std::filesystem::path*>(out));
}
// Needs no branch on the mode, since a path is built from the string in the same way in both. The
// words "path string" match those in read_path, so text and value input give the same error.
bool path_read_value(ValueIn& in, Value& v, void* out) {
  if (!v.is_string()) return in.fail(invalid_type(found_of(v), "path string"));
  *static_cast<std::filesystem::path*>(out) = std::filesystem::path(std::string_view(v.as_string()));
  return true;
}
void path_write(Writer& w, const void* in) {
  w.string(static_cast<const std::filesystem::path*>(in)->string());
}
bool path_empty(const void* in) { return static_cast<const std::filesystem::path*>(in)->empty(); }

bool bool_read_text(TextIn& in, void* out) { return json_reader::read_bool(in, *static_cast<bool*>(out)); }
bool read_value_bool(ValueIn& in, Value& v, bool& out) {
  if (!v.is_bool()) return in.fail(invalid_type(found_of(v), "a boolean"));
  out = v.as_bool();
  return true;
}
bool bool_read_value(ValueIn& in, Value& v, void* out) {
  auto& b = *static_cast<bool*>(out);
  if (in.mode == ValueIn::Mode::Buffered) return json_reader::take_buffered_bool(in, v, b);
  return read_value_bool(in, v, b);
}
void bool_write(Writer& w, const void* in) { w.boolean(*static_cast<const bool*>(in)); }

bool f32_read_text(TextIn& in, void* out) { return json_reader::read_f32(in, *static_cast<float*>(out)); }
bool f32_read_value(ValueIn& in, Value& v, void* out) {
  return read_float_value<float>(in, v, out, "f32");
}
// Must not go through Writer::number: a float would silently widen to double and print that type's
// digits, so 0.1f would come out as 0.10000000149011612 instead of 0.1.
void f32_write(Writer& w, const void* in) { w.number_f32(*static_cast<const float*>(in)); }
bool f64_read_text(TextIn& in, void* out) {
  return json_reader::read_f64(in, *static_cast<double*>(out));
}
bool f64_read_value(ValueIn& in, Value& v, void* out) {
  return read_float_value<double>(in, v, out, "f64");
}
void f64_write(Writer& w, const void* in) { w.number(*static_cast<const double*>(in)); }

bool value_read_text(TextIn& in, void* out) {
  auto& v = *static_cast<Value*>(out);
  return in.reusing() ? in.read_any_over(v) : in.read_any(v, false);
}
// Takes the content out of v, so the caller must not rely on v afterwards. Buffered content is
// normalised first by from_buffered_content; a parsed value is moved over as it stands. Neither
// case can fail.
bool value_read_value(ValueIn& in, Value& v, void* out) {
  if (in.mode == ValueIn::Mode::Buffered) {
    *static_cast<Value*>(out) = json_value::from_buffered_content(std::move(v));
  } else {
    *static_cast<Value*>(out) = std::move(v);
  }
  return true;
}
void value_write(Writer& w, const void* in) { w.value(*static_cast<const Value*>(in)); }
bool value_none(const void* in) { return static_cast<const Value*>(in)->is_null(); }
// Wider than value_none, which is true for null alone: empty arrays, objects and strings count as
// well. Numbers and booleans are not empty, not even 0 or false.
bool value_empty(const void* in) {
  const auto& v = *static_cast<const Value*>(in);
  return v.is_null() || (v.is_array() && v.as_array().empty()) ||
         (v.is_object() && v.as_object().empty()) || (v.is_string() && v.as_string().empty());
}

}  // namespace

bool buffered(const ValueIn& in) { return in.mode == ValueIn::Mode::Buffered; }

const TypeOps kStringOps{&string_read_text, &string_read_value, &string_write, &never,
                         &string_empty,     nullptr,            &write_named_member<std::string>};
// The trailing slots are left at their defaults here and in kF64Ops, so code that uses the tables
// cannot count on each one naming a write_named_member.
const TypeOps kPathOps{&path_read_text, &path_read_value, &path_write, &never, &path_empty};
const TypeOps kBoolOps{&bool_read_text, &bool_read_value, &bool_write,
                       &never,          &never,           nullptr,
                       &write_named_member<bool>};
const TypeOps kU8Ops = integer_ops<std::uint8_t, kU8>();
const TypeOps kU16Ops = integer_ops<std::uint16_t, kU16>();
const TypeOps kU32Ops = integer_ops<std::uint32_t, kU32>();
const TypeOps kU64Ops = integer_ops<std::uint64_t, kU64>();
// Has the same C++ type as kU64Ops and differs only in the word used in errors, so the table has
// to be chosen by meaning; the member's type does not settle it.
const TypeOps kUsizeOps = integer_ops<std::uint64_t, kUsize>();
const TypeOps kI32Ops = integer_ops<std::int32_t, kI32>();
const TypeOps kI64Ops = integer_ops<std::int64_t, kI64>();
const TypeOps kF32Ops{&f32_read_text, &f32_read_value, &f32_write, &never,
                      &never,         nullptr,         &write_named_member<float>};
const TypeOps kF64Ops{&f64_read_text, &f64_read_value, &f64_write, &never, &never};
const TypeOps kValueOps{&value_read_text, &value_read_value, &value_write, &value_none,
                        &value_empty,     nullptr,           &write_named_member<Value>};

// ---- Whole documents from a parsed value --------------------------------------------------

bool read_document_value(Value& value, const TypeOps* ops, void* out, Error& error) {
  ValueIn in(ValueIn::Mode::Parsed);
  // The read may move content out of value, as value_read_value does, so value is not to be used
  // again whatever the result. error is assigned only on failure, and out may then be partly
  // filled.
  if (ops->read_value(in, value, out)) return true;
  error = std::move(in.error);
  return false;
}

}  // namespace json::detail

namespace json_reader {

using namespace json::detail;

bool read_string(TextIn& in, std::string& out) { return read_text_string(in, out, "a string"); }
// The first letter selects the literal and is eaten, then parse_ident matches the rest: "true" is
// 't' followed by "rue". out is set only after the whole word has matched, so a cut-off "tru"
// leaves it unchanged.
bool read_bool(TextIn& in, bool& out) {
  const int c = in.skip_ws();
  if (c < 0) return in.peek_error("EOF while parsing a value");
  if (c == 't') {
    in.eat();
    if (!in.parse_ident("rue")) return false;
    out = true;
    return true;
  }
  if (c == 'f') {
    in.eat();
    if (!in.parse_ident("alse")) return false;
    out = false;
    return true;
  }
  return in.peek_invalid_type("a boolean");
}
bool read_byte(TextIn& in, std::uint8_t& out) { return read_integer_text<std::uint8_t>(in, &out, kU8); }
bool read_u16(TextIn& in, std::uint16_t& out) { return read_integer_text<std::uint16_t>(in, &out, kU16); }
bool read_u32(TextIn& in, std::uint32_t& out) { return read_integer_text<std::uint32_t>(in, &out, kU32); }
bool read_u64(TextIn& in, std::uint64_t& out) { return read_integer_text<std::uint64_t>(in, &out, kU64); }
bool read_size(TextIn& in, std::uint64_t& out) { return read_integer_text<std::uint64_t>(in, &out, kUsize); }
bool read_i32(TextIn& in, std::int32_t& out) { return read_integer_text<std::int32_t>(in, &out, kI32); }
bool read_i64(TextIn& in, std::int64_t& out) {
  return read_integer_text<std::int64_t>(in, &out, kI64);
}
bool read_f32(TextIn& in, float& out) { return read_float_text<float>(in, &out, "f32"); }
bool read_f64(TextIn& in, double& out) { return read_float_text<double>(in, &out, "f64"); }
// Reads into a local string first, so out keeps its old path when the text is not a valid string.
bool read_path(TextIn& in, std::filesystem::path& out) {
  std::string s;
  if (!read_text_string(in, s, "path string")) return false;
  out = std::filesystem::path(std::move(s));
  return true;
}
// The take_buffered_ functions do not look at in.mode themselves; the TypeOps readers above test
// it before calling them.
bool take_buffered_string(ValueIn& in, Value& v, std::string& out) {
  return read_value_string(in, v, out);
}
bool take_buffered_bool(ValueIn& in, Value& v, bool& out) { return read_value_bool(in, v, out); }
bool take_buffered_u16(ValueIn& in, Value& v, std::uint16_t& out) {
  return read_integer_value<std::uint16_t>(in, v, &out, kU16);
}
bool take_buffered_u32(ValueIn& in, Value& v, std::uint32_t& out) {
  return read_integer_value<std::uint32_t>(in, v, &out, kU32);
}
bool take_buffered_u64(ValueIn& in, Value& v, std::uint64_t& out) {
  return read_integer_value<std::uint64_t>(in, v, &out, kU64);
}

}  // namespace json_reader

namespace json_value {

// Turns buffered content into an ordinary value, depth first, so the rules below hold at each
// level. Arrays are converted in place, each element being moved out and its result assigned back
// to the same slot.
json::Value from_buffered_content(json::BufferedValue&& v) {
  using json::Value;
  if (v.is_array()) {
    for (auto& e : v.as_array()) e = from_buffered_content(std::move(e));
    return std::move(v);
  }
  if (v.is_object()) {
    // The object is rebuilt through Object::insert instead of being moved whole, so a key that
    // occurs more than once in the buffer is settled by insert, in the order of the members.
    json::Object merged;
    for (auto& m : v.as_object().members()) {
      merged.insert(m.key, from_buffered_content(std::move(m.value)));
    }
    return Value(std::move(merged));
  }
  // JSON has no notation for NaN or infinity, so such a float becomes null, which is also what
  // write_f64 prints for it.
  if (v.kind() == Value::Kind::Float && !std::isfinite(v.as_float())) return Value();
  return std::move(v);
}

}  // namespace json_value
