#pragma once

// The type-erased interface between the typed templates of describe.hpp and the one generic
// reader and writer (see codec_internal.hpp). Each C++ type that can be read or written has one
// TypeOps table; records, tagged records and enumerations add one static info table each. Keeping the
// reading loops out of the templates keeps every record declaration cheap to compile.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "json/error.hpp"
#include "json/value.hpp"

namespace json {
class Writer;
}

namespace json::detail {

class TextIn;   // the pull reader over JSON text (text_reader.cpp)
class ValueIn;  // the state of a read from a parsed or buffered value (codec_internal.hpp)

struct TypeOps {
  bool (*read_text)(TextIn& in, void* out);
  bool (*read_value)(ValueIn& in, Value& value, void* out);
  void (*write)(Writer& out, const void* in);
  // For writers that leave a member out: no value (optional) and nothing in it (containers).
  bool (*is_none)(const void* in);
  bool (*is_empty)(const void* in);
  // read_text into a value just constructed by default, where a record need not first be set
  // back to its defaults; none when that saves nothing.
  bool (*read_text_fresh)(TextIn& in, void* out) = nullptr;
  // Writes the value as the member `key` of the open object; none: the key, then write.
  void (*write_member)(Writer& out, std::string_view key, const void* in) = nullptr;
};

inline bool read_fresh_text(const TypeOps* ops, TextIn& in, void* out) {
  return (ops->read_text_fresh != nullptr ? ops->read_text_fresh : ops->read_text)(in, out);
}

enum class Presence : std::uint8_t { Required, Optional, Defaulted, Flatten };
enum class Omit : std::uint8_t { Never, IfNone, IfEmpty, Always };

struct RecordInfo;

struct FieldEntry {
  std::string_view key;
  Presence presence;
  Omit omit;
  std::uint32_t offset;
  const TypeOps* ops;
  // The embedded record of a flattened member.
  const RecordInfo* (*flattened)();
  // A flattened member's own reader of the entries its holder kept for it (the member type's
  // `read_flattened`), when it has one; else the embedded record is read by its table.
  bool (*read_kept)(ValueIn& in, Value& kept, void* member) = nullptr;
  // The key holds nothing a JSON string would write as an escape and is valid UTF-8, so the
  // same bytes closed by a quote in the text are this key.
  bool plain_key = false;
  // Gives the member the value at `from` (the record's default), keeping what the member
  // holds where it can; none for a member that cannot be copied.
  void (*assign)(void* to, const void* from) = nullptr;
  // The member's start as compact text writes it, `,"key":`, for a plain key short enough
  // that it fits sixteen bytes with them; `lead_length` 0 for any other.
  std::array<char, 16> lead{};
  std::uint8_t lead_length = 0;
};

// Whether a declared key can be matched byte for byte against the text (FieldEntry::plain_key).
bool is_plain_key(std::string_view key);
// Whether each of the `count` words at `words` is a plain key.
bool all_plain(const std::string_view* words, std::uint32_t count);
// Sets the entry's plain_key and its lead from its key.
void prepare_key(FieldEntry& entry);

struct RecordInfo {
  std::string_view name;
  const FieldEntry* fields;
  std::uint32_t count;
  std::int32_t flatten;  // the flattened member, or -1
  std::uint32_t required;  // how many members are required
  // The record as its type constructs it, and the reset to it (`T{}`).
  const void* defaults = nullptr;
  void (*reset)(void* out) = nullptr;
  // A read into a record that holds an earlier read can keep its members and afterwards give
  // the ones the text left out their defaults: every member can be copied and none is
  // flattened.
  bool reusable = false;
};

struct UntaggedInfo {
  std::string_view name;
  std::uint32_t count;
  const TypeOps* const* (*alternatives)();
  void* (*emplace)(void* variant, std::uint32_t index);
  std::uint32_t (*index)(const void* variant);
  const void* (*get)(const void* variant);
};

struct TaggedInfo {
  std::string_view name;
  std::string_view tag;
  const std::string_view* words;
  std::uint32_t count;
  std::int32_t fallback;  // alternative that takes unknown words, or -1
  const RecordInfo* const* (*records)();
  // Makes the variant hold alternative `index` (default-constructed) and gives its address.
  void* (*emplace)(void* variant, std::uint32_t index);
  std::uint32_t (*index)(const void* variant);
  const void* (*get)(const void* variant);
  // The tag and every word are plain keys (see is_plain_key): matched in the text in place.
  bool plain = false;
};

struct EnumInfo {
  const std::string_view* words;
  std::uint32_t count;
  std::int32_t fallback;  // value that takes unknown words, or -1
  void (*set)(void* out, std::uint32_t index);
  std::uint32_t (*get)(const void* in);
  // Every word is a plain key (see is_plain_key): matched in the text in place.
  bool plain = false;
};

// Built-in types, defined in value_reader.cpp.
extern const TypeOps kStringOps;
extern const TypeOps kPathOps;
extern const TypeOps kBoolOps;
extern const TypeOps kU8Ops;
extern const TypeOps kU16Ops;
extern const TypeOps kU32Ops;
extern const TypeOps kU64Ops;
extern const TypeOps kUsizeOps;
extern const TypeOps kI32Ops;
extern const TypeOps kI64Ops;
extern const TypeOps kF32Ops;
extern const TypeOps kF64Ops;
extern const TypeOps kValueOps;

// Records, tagged records, enumerations. `read_record_text` reads into a record constructed
// just before; `read_record_text_over` into one that may hold anything, which it resets or,
// in a reusing read, keeps.
bool read_record_text(TextIn& in, const RecordInfo& info, void* out);
bool read_record_text_over(TextIn& in, const RecordInfo& info, void* out);
bool read_record_value(ValueIn& in, Value& value, const RecordInfo& info, void* out);
void write_record(Writer& out, const RecordInfo& info, const void* in);
bool read_tagged_text(TextIn& in, const TaggedInfo& info, void* out);
bool read_tagged_value(ValueIn& in, Value& value, const TaggedInfo& info, void* out);
void write_tagged(Writer& out, const TaggedInfo& info, const void* in);
bool read_untagged_text(TextIn& in, const UntaggedInfo& info, void* out);
bool read_untagged_value(ValueIn& in, Value& value, const UntaggedInfo& info, void* out);
void write_untagged(Writer& out, const UntaggedInfo& info, const void* in);
// Types with a reader of their own: the value is read whole as a generic value first.
using CustomRead = bool (*)(Value&& value, void* out, std::string& problem);
bool read_custom_text(TextIn& in, CustomRead read, void* out);
bool read_custom_value(ValueIn& in, Value& value, CustomRead read, void* out);
bool read_enum_text(TextIn& in, const EnumInfo& info, void* out);
bool read_enum_value(ValueIn& in, Value& value, const EnumInfo& info, void* out);
void write_enum(Writer& out, const EnumInfo& info, const void* in);

// Containers: the generic loops call back for each element or entry.
using ElementText = bool (*)(TextIn& in, void* container);
using ElementValue = bool (*)(ValueIn& in, Value& element, void* container);
using EntryText = bool (*)(TextIn& in, std::string&& key, void* container);
using EntryValue = bool (*)(ValueIn& in, std::string&& key, Value& value, void* container);
using Reserve = void (*)(void* container, std::size_t count);

bool read_seq_text(TextIn& in, void* container, ElementText element);
bool read_seq_value(ValueIn& in, Value& value, void* container, Reserve reserve,
                    ElementValue element);
bool read_map_text(TextIn& in, void* container, EntryText entry);
bool read_map_value(ValueIn& in, Value& value, void* container, EntryValue entry);
// Pairs: an array of exactly two elements.
bool read_pair_text(TextIn& in, void* pair, ElementText first, ElementText second);
bool read_pair_value(ValueIn& in, Value& value, void* pair, ElementValue first,
                     ElementValue second);
// Optional values: true when the value is null (consumed); false with no failure when a value
// follows that the caller reads; false with `failed` when the null literal is broken.
bool take_null_text(TextIn& in, bool& failed);

// Writing helpers for the container templates.
void write_begin_array(Writer& out);
void write_element(Writer& out);
void write_end_array(Writer& out);
void write_begin_object(Writer& out);
void write_key(Writer& out, std::string_view key);
void write_end_object(Writer& out);
void write_null(Writer& out);

// Tagged records are read straight from the text when they can be; tests turn this off to
// compare with the buffered reading.
void set_direct_tagged(bool on);

// Whether the read reuses what its target holds from an earlier read (see json::read_into):
// containers then read into the elements they have instead of clearing them first.
bool reusing(const TextIn& in);

// Whether a read from a value reads the kept members of a tagged record (see ValueIn).
bool buffered(const ValueIn& in);

// Whole documents.
bool read_document_text(std::string_view text, const TypeOps* ops, void* out, Error& error);
bool read_document_text_into(std::string_view text, const TypeOps* ops, void* out, Error& error);
bool read_document_value(Value& value, const TypeOps* ops, void* out, Error& error);

}  // namespace json::detail

// The named readers of single values, each over the one generic reader of its kind; the type
// operations call them.
namespace json_reader {

using json::Value;
using json::detail::TextIn;
using json::detail::ValueIn;

// From JSON text (value_reader.cpp), one reader per kind of value; the integer readers refuse a
// number with a fraction or an exponent, and one outside their range.
bool read_string(TextIn& in, std::string& out);
bool read_bool(TextIn& in, bool& out);
bool read_byte(TextIn& in, std::uint8_t& out);
// An optional text: the literal null gives none, anything else is read as a text
// (record_codec.cpp).
bool read_optional_string(TextIn& in, std::optional<std::string>& out);
bool read_u16(TextIn& in, std::uint16_t& out);
bool read_u32(TextIn& in, std::uint32_t& out);
bool read_u64(TextIn& in, std::uint64_t& out);
// A position or a count: the unsigned 64-bit range, its errors naming it a size.
bool read_size(TextIn& in, std::uint64_t& out);
bool read_i32(TextIn& in, std::int32_t& out);
bool read_i64(TextIn& in, std::int64_t& out);
bool read_f32(TextIn& in, float& out);
bool read_f64(TextIn& in, double& out);
bool read_path(TextIn& in, std::filesystem::path& out);
// Any one value as it stands, a repeated key kept twice, for a record read from it later
// (text_reader.cpp).
bool buffer_value(TextIn& in, json::BufferedValue& out);
// An internally tagged record: its tag, then the chosen variant's members.
inline bool read_tagged(TextIn& in, const json::detail::TaggedInfo& info, void* out) {
  return json::detail::read_tagged_text(in, info, out);
}
inline bool read_tagged(ValueIn& in, Value& value, const json::detail::TaggedInfo& info,
                        void* out) {
  return json::detail::read_tagged_value(in, value, info, out);
}

// From the kept members of a tagged record (value_reader.cpp).
bool take_buffered_string(ValueIn& in, json::BufferedValue& v, std::string& out);
bool take_buffered_bool(ValueIn& in, json::BufferedValue& v, bool& out);
bool take_buffered_u16(ValueIn& in, json::BufferedValue& v, std::uint16_t& out);
bool take_buffered_u32(ValueIn& in, json::BufferedValue& v, std::uint32_t& out);
bool take_buffered_u64(ValueIn& in, json::BufferedValue& v, std::uint64_t& out);
// What stands beside the tag of a variant with no members (record_codec.cpp).
bool check_buffered_unit_variant(ValueIn& in, Value& rest, const json::detail::RecordInfo& info,
                                 std::string_view variant_of, void* out);

}  // namespace json_reader
