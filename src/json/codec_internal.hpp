#pragma once

// What the parts of the one reader share: the pull reader over JSON text (text_reader.cpp), the
// state of a read from a parsed or buffered value, numbers as read, and the failure texts
// (codec.cpp). The built-in types live in value_reader.cpp, records, tagged records and
// enumerations in record_codec.cpp, lists, maps and pairs in container_codec.cpp.
//
// Failure texts and positions follow the contract the stored files and the host rely on:
// a syntax error points at the offending byte; a type, value, length, duplicate or missing
// error raised by a record points at the last byte read when it surfaced.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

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

Value number_value(const Number& n);
Number number_of(const Value& v);

// ---- The pull reader over JSON text (text_reader.cpp) ---------------------------------------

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
  int skip_ws() {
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

  bool parse_ident(const char* rest) {
    for (; *rest; ++rest) {
      const int c = next();
      if (c < 0) return error("EOF while parsing a value");
      if (c != static_cast<unsigned char>(*rest)) return error("expected ident");
    }
    return true;
  }

  // A string whose opening quote was consumed; the view lives until the next string is read.
  bool parse_string(std::string_view& out);
  bool skip_string();
  // A number at its first byte ('-' or a digit).
  bool parse_number(Number& out);
  bool skip_number();

  // Any value into the generic value; `keep_repeats` keeps a repeated key twice (buffering).
  bool read_any(Value& out, bool keep_repeats);
  bool skip_value();
  // The invalid-type failure for the token at hand (the token is read to describe it).
  bool peek_invalid_type(std::string_view expected);

  // Separators of arrays and objects. Each gives 1 when an element / key follows (the reader
  // then stands at it), 0 at the closing bracket (not consumed), and -1 on failure.
  int next_element(bool& first);
  int next_key(bool& first);
  bool object_colon();
  // After a container's visit: consumes the closing bracket (also after a failure, so that the
  // failure's position is taken after it).
  bool end_seq();
  bool end_map();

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
  bool parse_escape(std::string& out);
  bool hex4(std::uint16_t& out);

  const unsigned char* data_ = nullptr;
  std::size_t len_ = 0;
  std::size_t pos_ = 0;
  ByteStream* stream_ = nullptr;
  std::string stream_buf_;
  std::string scratch_;
  Error error_;
  bool failed_ = false;
  bool positioned_ = false;
  bool io_failed_ = false;
  int strict_ = 0;
  std::uint8_t depth_ = kDepthBudget;
};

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

// A buffered value becomes a free value: a repeated key keeps its first place and last value
// (value_reader.cpp).
Value unbuffer(Value&& v);

}  // namespace json::detail
