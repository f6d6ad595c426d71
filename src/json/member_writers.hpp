/*
 * Writes one JSON member or one whole value through a Writer that the caller passes in. A member
 * function writes the key and then exactly one value in the same call, so the object around it
 * must already be open and the writer is left ready for the next member. Plain texts, booleans and
 * numbers go straight to the Writer, while optionals, sets and records go through json::write,
 * which is declared near the top and defined by the header included at the end. Apart from the
 * functions that return a string, nothing here picks the style: it is the one the passed Writer
 * was made with.
 */
#pragma once

// One named writer per kind of member value, and the whole-value writers they are built from.
// Each is a key and the value's own writer (the one generic body in describe.hpp and
// writer.cpp): the record codecs and json::write_member pick the one for a member's type, so a
// stored file is the same bytes whichever way it was written. The `_compact` ones are the same
// operations in the compact style, for request bodies and relay frames.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "json/value.hpp"
#include "json/writer.hpp"

namespace json {
// Defined in describe.hpp: the value's own writer.
template <typename T>
void write(Writer& w, const T& value);
}  // namespace json

namespace json_writer {

using json::Writer;

// A pair of sizes or coordinates, written as an array of two numbers.
using Pair = std::pair<float, float>;
using PairMap = std::map<std::string, std::map<std::string, Pair>>;

// Closes the object a record writer opened.
inline void end_object(Writer& w) { w.end_object(); }

// ---- Texts and numbers ----

inline void write_number(Writer& w, const json::Value& number) {
  // Each integer kind goes out through its own type rather than through double, which would turn
  // 9007199254740993 into 9007199254740992. The value must be a number, because every other kind
  // falls through to as_float.
  switch (number.kind()) {
    case json::Value::Kind::Unsigned:
      w.number(number.as_unsigned());
      return;
    case json::Value::Kind::Signed:
      w.number(number.as_signed());
      return;
    default:
      w.number(number.as_float());
      return;
  }
}

// ---- Whole values ----

inline void write_value_pretty(Writer& w, const json::Value& v) { w.value(v); }
inline void write_string_array(Writer& w, const std::vector<std::string>& list) {
  json::write(w, list);
}
inline void write_pair_map(Writer& w, const PairMap& map) { json::write(w, map); }
// Makes a writer of its own and returns the finished text, so the result is a whole document
// rather than a part of one being written.
inline std::string write_bool_map(const std::map<std::string, bool>& map) {
  Writer w(Writer::Style::Indented);
  json::write(w, map);
  return w.take();
}
// The compact counterpart for lists of integers: again a whole text from a writer of its own, with
// the map's keys in their sorted order.
inline std::string write_i64_list_map_compact(
    const std::map<std::string, std::vector<std::int64_t>>& map) {
  Writer w(Writer::Style::Compact);
  json::write(w, map);
  return w.take();
}

// ---- Members, pretty ----

inline void write_string_member(Writer& w, std::string_view key, const std::string& v) {
  w.key(key);
  w.string(v);
}
inline void write_str_member(Writer& w, std::string_view key, std::string_view v) {
  w.key(key);
  w.string(v);
}
inline void write_optional_string_member(Writer& w, std::string_view key,
                                         const std::optional<std::string>& v) {
  // The key goes out before the optional is looked at, so an empty one still takes up a member. A
  // caller that wants the member left out must not make the call.
  w.key(key);
  json::write(w, v);
}
inline void write_bool_member(Writer& w, std::string_view key, bool v) {
  w.key(key);
  w.boolean(v);
}
inline void write_optional_bool_entry(Writer& w, std::string_view key,
                                      const std::optional<bool>& v) {
  w.key(key);
  json::write(w, v);
}
inline void write_u64_member(Writer& w, std::string_view key, std::uint64_t v) {
  w.key(key);
  w.number(v);
}
inline void write_u32_member(Writer& w, std::string_view key, std::uint32_t v) {
  w.key(key);
  // Widened by braces, which refuse a narrowing conversion, so that the unsigned 64-bit form of
  // number is named exactly.
  w.number(std::uint64_t{v});
}
inline void write_optional_u32_member(Writer& w, std::string_view key,
                                      const std::optional<std::uint32_t>& v) {
  w.key(key);
  json::write(w, v);
}
inline void write_i32_member(Writer& w, std::string_view key, std::int32_t v) {
  w.key(key);
  // Widened as a signed value: a negative number keeps its sign, which a cast to the unsigned form
  // would lose.
  w.number(std::int64_t{v});
}
inline void write_f32_member(Writer& w, std::string_view key, float v) {
  w.key(key);
  // The value stays a float up to the writer. Widened to double, 0.1f is 0.10000000149011612, and
  // the shortest text of that double is just as long.
  w.number_f32(v);
}
inline void write_optional_f32_member(Writer& w, std::string_view key,
                                      const std::optional<float>& v) {
  w.key(key);
  json::write(w, v);
}
inline void write_string_list_member(Writer& w, std::string_view key,
                                     const std::vector<std::string>& v) {
  w.key(key);
  write_string_array(w, v);
}
inline void write_string_set_member(Writer& w, std::string_view key,
                                    const std::set<std::string>& v) {
  w.key(key);
  json::write(w, v);
}
inline void write_string_hash_set_member(Writer& w, std::string_view key,
                                         const std::unordered_set<std::string>& v) {
  w.key(key);
  json::write(w, v);
}
inline void write_string_map_member(Writer& w, std::string_view key,
                                    const std::map<std::string, std::string>& v) {
  w.key(key);
  json::write(w, v);
}
inline void write_string_list_map_member(Writer& w, std::string_view key,
                                         const std::map<std::string, std::vector<std::string>>& v) {
  w.key(key);
  // The outer object is opened here and each list is handed to write_string_array. Every key must
  // be followed by its list before the next key; an empty map gives an object without members.
  w.begin_object();
  for (const auto& [k, list] : v) {
    w.key(k);
    write_string_array(w, list);
  }
  w.end_object();
}
inline void write_pair_map_member(Writer& w, std::string_view key, const PairMap& v) {
  w.key(key);
  write_pair_map(w, v);
}
inline void write_nested_pair_map_member(Writer& w, std::string_view key,
                                         const std::map<std::string, PairMap>& v) {
  w.key(key);
  // Three levels of objects around the pairs: this loop writes the outermost one, and
  // write_pair_map the two inside it, as in {"a":{"b":{"c":[x,y]}}}.
  w.begin_object();
  for (const auto& [k, inner] : v) {
    w.key(k);
    write_pair_map(w, inner);
  }
  w.end_object();
}
template <typename R>
void write_record_member(Writer& w, std::string_view key, const R& record) {
  w.key(key);
  json::write(w, record);
}
template <typename R>
void write_optional_record_member(Writer& w, std::string_view key, const std::optional<R>& v) {
  w.key(key);
  json::write(w, v);
}
template <typename R>
void write_record_list_member(Writer& w, std::string_view key, const std::vector<R>& v) {
  w.key(key);
  json::write(w, v);
}
template <typename R>
void write_record_list_map_member(Writer& w, std::string_view key,
                                  const std::map<std::string, std::vector<R>>& v) {
  w.key(key);
  json::write(w, v);
}
template <typename R>
void write_record_hash_map_member(Writer& w, std::string_view key,
                                  const std::unordered_map<std::string, R>& v) {
  w.key(key);
  json::write(w, v);
}
inline void write_value_member(Writer& w, std::string_view key, const json::Value& v) {
  w.key(key);
  write_value_pretty(w, v);
}
template <typename E>
void write_enum_member(Writer& w, std::string_view key, E v) {
  w.key(key);
  json::write(w, v);
}

// ---- Members, compact ----

inline void write_str_member_compact(Writer& w, std::string_view key, std::string_view v) {
  w.key(key);
  w.string(v);
}
inline void write_string_member_compact(Writer& w, std::string_view key, const std::string& v) {
  w.key(key);
  w.string(v);
}
inline void write_optional_string_member_compact(Writer& w, std::string_view key,
                                                 const std::optional<std::string>& v) {
  w.key(key);
  json::write(w, v);
}
inline void write_optional_bool_member_compact(Writer& w, std::string_view key,
                                               const std::optional<bool>& v) {
  w.key(key);
  json::write(w, v);
}
inline void write_u64_member_compact(Writer& w, std::string_view key, std::uint64_t v) {
  w.key(key);
  w.number(v);
}
inline void write_u16_member_compact(Writer& w, std::string_view key, std::uint16_t v) {
  w.key(key);
  // Widened to the unsigned 64-bit form, as for the 32-bit members.
  w.number(std::uint64_t{v});
}
inline void write_optional_u16_member_compact(Writer& w, std::string_view key,
                                              const std::optional<std::uint16_t>& v) {
  w.key(key);
  json::write(w, v);
}
inline void write_string_map_member_compact(Writer& w, std::string_view key,
                                            const std::map<std::string, std::string>& v) {
  w.key(key);
  json::write(w, v);
}
inline void write_value_entry_compact(Writer& w, std::string_view key, const json::Value& v) {
  w.key(key);
  w.value(v);
}
inline void write_value_map_member_compact(Writer& w, std::string_view key,
                                           const json::Object& v) {
  w.key(key);
  w.begin_object();
  // The members keep the order in which the object holds them, and no key is compared with another
  // here.
  for (const auto& m : v) write_value_entry_compact(w, m.key, m.value);
  w.end_object();
}
// The indented forms: each element and member on a line of its own, at the writer's depth.
inline void write_value_entry(Writer& w, std::string_view key, const json::Value& v) {
  w.key(key);
  w.value(v);
}
inline void write_value_array_pretty(Writer& w, const json::Array& items) {
  w.begin_array();
  // The brackets are written even when there are no items, so an empty array is still a complete
  // value.
  for (const auto& e : items) w.value(e);
  w.end_array();
}
inline void write_value_array_compact(Writer& w, const json::Array& items) {
  w.begin_array();
  for (const auto& e : items) w.value(e);
  w.end_array();
}

}  // namespace json_writer

#include "json/describe.hpp"
