// Lists, sets, maps and pairs: the generic loops that call back for each element or entry,
// and the writing helpers of the container templates.

#include <fmt/format.h>

#include "json/codec_internal.hpp"
#include "json/writer.hpp"

namespace json::detail {

// ---- Containers --------------------------------------------------------------------------------

bool read_seq_text(TextIn& in, void* container, ElementText element) {
  const int c = in.skip_ws();
  if (c < 0) return in.peek_error("EOF while parsing a value");
  if (c != '[') return in.peek_invalid_type("a sequence");
  // The depth check comes before the bracket is consumed, so a recursion failure is placed at the
  // bracket itself.
  if (!in.enter()) return false;
  in.eat();
  bool first = true;
  // A failure inside the loop only clears this flag instead of returning, because the depth taken
  // by enter() must be given back and the closing bracket tried first.
  bool ok = true;
  for (;;) {
    const int step = in.next_element(first);
    if (step < 0) {
      ok = false;
      break;
    }
    if (step == 0) break;
    if (!element(in, container)) {
      ok = false;
      break;
    }
  }
  in.leave();
  const bool closed = in.end_seq();
  if (!ok || !closed) {
    // Gives a position to a failure raised through fail(), which has none yet; a syntax error
    // already placed keeps its own, and the first failure recorded is the one kept.
    in.fix();
    return false;
  }
  return true;
}

bool read_seq_value(ValueIn& in, Value& value, void* container, Reserve reserve,
                    ElementValue element) {
  if (!value.is_array()) return in.fail(invalid_type(found_of(value), "a sequence"));
  auto& items = value.as_array();
  // Room is asked for once, for the whole count, and not at all for an empty array.
  if (!items.empty()) reserve(container, items.size());
  for (auto& e : items) {
    if (!element(in, e, container)) return false;
  }
  return true;
}

bool read_map_text(TextIn& in, void* container, EntryText entry) {
  const int c = in.skip_ws();
  if (c < 0) return in.peek_error("EOF while parsing a value");
  if (c != '{') return in.peek_invalid_type("a map");
  if (!in.enter()) return false;
  in.eat();
  bool first = true;
  bool ok = true;
  for (;;) {
    const int step = in.next_key(first);
    if (step < 0) {
      ok = false;
      break;
    }
    if (step == 0) break;
    std::string_view k;
    if (!in.parse_string(k)) {
      ok = false;
      break;
    }
    // The key is copied before reading on: the view lasts only until the next string is read, and
    // the entry's value may be one.
    std::string key(k);
    if (!in.object_colon() || !entry(in, std::move(key), container)) {
      ok = false;
      break;
    }
  }
  in.leave();
  const bool closed = in.end_map();
  if (!ok || !closed) {
    in.fix();
    return false;
  }
  return true;
}

bool read_map_value(ValueIn& in, Value& value, void* container, EntryValue entry) {
  if (!value.is_object()) return in.fail(invalid_type(found_of(value), "a map"));
  // Entries go out in stored order, and a repeated key in a buffered object reaches the callback
  // once per occurrence.
  for (auto& m : value.as_object().members()) {
    if (!entry(in, std::string(m.key), m.value, container)) return false;
  }
  return true;
}

bool read_pair_text(TextIn& in, void* pair, ElementText first_element,
                    ElementText second_element) {
  const int c = in.skip_ws();
  if (c < 0) return in.peek_error("EOF while parsing a value");
  if (c != '[') return in.peek_invalid_type("a tuple of size 2");
  if (!in.enter()) return false;
  in.eat();
  bool first = true;
  bool ok = true;
  // The loop index picks the callback. A third element is not read: end_seq() then meets its comma
  // instead of the bracket.
  ElementText elements[2] = {first_element, second_element};
  for (int i = 0; i < 2 && ok; ++i) {
    const int step = in.next_element(first);
    if (step < 0) {
      ok = false;
    } else if (step == 0) {
      // For the text [5], the second round finds the bracket and reports length 1; the position is
      // fixed after the bracket, at column 3.
      in.fail(fmt::format("invalid length {}, expected a tuple of size 2", i));
      ok = false;
    } else if (!elements[i](in, pair)) {
      ok = false;
    }
  }
  in.leave();
  const bool closed = in.end_seq();
  if (!ok || !closed) {
    in.fix();
    return false;
  }
  return true;
}

bool read_pair_value(ValueIn& in, Value& value, void* pair, ElementValue first,
                     ElementValue second) {
  if (!value.is_array()) return in.fail(invalid_type(found_of(value), "a tuple of size 2"));
  auto& items = value.as_array();
  // Too few items fail before either callback runs, so the pair is left untouched.
  if (items.size() < 2) {
    return in.fail(fmt::format("invalid length {}, expected a tuple of size 2", items.size()));
  }
  if (!first(in, items[0], pair) || !second(in, items[1], pair)) return false;
  // Surplus items are looked at only after both halves were read, so a failure in either half is
  // reported before the length.
  if (items.size() > 2) {
    if (in.mode == ValueIn::Mode::Parsed) {
      return in.fail(
          fmt::format("invalid length {}, expected fewer elements in array", items.size()));
    }
    return in.fail(fmt::format("invalid length {}, expected 2 elements in sequence", items.size()));
  }
  return true;
}

// False has two meanings: with `failed` untouched, no null starts here and only white space was
// consumed; with `failed` set, the literal broke off after its n. The caller must clear `failed`
// beforehand.
bool take_null_text(TextIn& in, bool& failed) {
  if (in.skip_ws() != 'n') return false;
  in.eat();
  if (!in.parse_ident("ull")) {
    failed = true;
    return false;
  }
  return true;
}


void write_begin_array(Writer& w) { w.begin_array(); }
void write_element(Writer&) {}
void write_end_array(Writer& w) { w.end_array(); }
void write_begin_object(Writer& w) { w.begin_object(); }
void write_key(Writer& w, std::string_view key) { w.key(key); }
void write_end_object(Writer& w) { w.end_object(); }
void write_null(Writer& w) { w.null(); }

}  // namespace json::detail
