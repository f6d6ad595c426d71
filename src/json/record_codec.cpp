// Records, tagged records, untagged choices, types with readers of their own and
// enumerations: the loops the typed templates of describe.hpp call into.

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <optional>

#include <fmt/format.h>

#include "core/text.hpp"
#include "json/codec_internal.hpp"
#include "json/writer.hpp"

namespace json::detail {

// ---- Records ---------------------------------------------------------------------------------

namespace {

// `variant_of` is the name of the enclosing tagged type, or empty for a record read on its own.
// The same record is thus "struct Split" alone and "struct variant PaneLayout::Split" as an
// alternative.
std::string record_expectation(const RecordInfo& info, std::string_view variant_of) {
  if (variant_of.empty()) return fmt::format("struct {}", info.name);
  // A variant without members is a unit variant, not a record.
  if (info.count == 0) return fmt::format("unit variant {}::{}", variant_of, info.name);
  return fmt::format("struct variant {}::{}", variant_of, info.name);
}

// `index` is the position of the first member without an element, which is also how many elements
// came. With the four members of ServerInfo and two elements, `version` at position 2 gives
// "invalid length 2, expected struct ServerInfo with 4 elements".
std::string too_short(std::size_t index, const RecordInfo& info, std::string_view variant_of) {
  return fmt::format("invalid length {}, expected {} with {} element{}", index,
                     record_expectation(info, variant_of), info.count,
                     info.count == 1 ? "" : "s");
}

// Records are handled as untyped memory, with members found by their byte offset. `record` must
// therefore point to an object of the very type the entry describes; nothing here can check it.
void* field_ptr(void* record, const FieldEntry& f) {
  return static_cast<unsigned char*>(record) + f.offset;
}
const void* field_ptr(const void* record, const FieldEntry& f) {
  return static_cast<const unsigned char*>(record) + f.offset;
}

}  // namespace

// A plain key is one whose JSON text is the key itself between quotes, so it can be compared with
// the raw input and copied into a lead without escaping. The cast matters where char is signed:
// there a byte of 0x80 or more would be negative and count as a control character.
bool is_plain_key(std::string_view key) {
  for (const char c : key) {
    if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
  }
  return core::is_valid_utf8(key);
}

bool all_plain(const std::string_view* words, std::uint32_t count) {
  return std::all_of(words, words + count, is_plain_key);
}

// Prepares the bytes that usually stand between two members, so that one comparison covers
// separator, key and colon. For the key `id` n is 6 and the lead is ,"id": with the closing quote
// at 4 and the colon at 5.
void prepare_key(FieldEntry& entry) {
  entry.plain_key = is_plain_key(entry.key);
  // Cleared before the early return: a length of 0 tells read_object_fields that there is no lead,
  // which is the case for keys that need escapes or are too long for the array.
  entry.lead_length = 0;
  const std::size_t n = entry.key.size() + 4;
  if (!entry.plain_key || n > entry.lead.size()) return;
  entry.lead.fill(0);
  entry.lead[0] = ',';
  entry.lead[1] = '"';
  std::memcpy(entry.lead.data() + 2, entry.key.data(), entry.key.size());
  entry.lead[n - 2] = '"';
  entry.lead[n - 1] = ':';
  entry.lead_length = static_cast<std::uint8_t>(n);
}

namespace {

// Keys and words are short: compared a word at a time rather than through a call.
bool same_key(std::string_view a, std::string_view b) { return same_text(a, b); }

// Which declared member a key names: the whole key, byte for byte. Members mostly arrive in
// declaration order, so the one after the last match is tried first.
int match_field(const RecordInfo& info, std::string_view key, std::uint32_t hint = 0) {
  // The hint may equal info.count once the last member has matched, hence the range check. The
  // flattened member is passed over in both searches, because its own key does not occur in the
  // text.
  if (hint < info.count && static_cast<std::int32_t>(hint) != info.flatten &&
      same_key(info.fields[hint].key, key)) {
    return static_cast<int>(hint);
  }
  for (std::uint32_t i = 0; i < info.count; ++i) {
    if (static_cast<std::int32_t>(i) == info.flatten) continue;
    if (same_key(info.fields[i].key, key)) return static_cast<int>(i);
  }
  return -1;
}

// Settles the members that did not occur; gives the missing-field text of the first required.
bool settle_missing(const RecordInfo& info, const std::uint64_t* seen, std::string& problem) {
  for (std::uint32_t i = 0; i < info.count; ++i) {
    // One bit for each member, 64 to a word: member 70 is bit 6 of word 1.
    if (seen[i / 64] & (std::uint64_t{1} << (i % 64))) continue;
    if (static_cast<std::int32_t>(i) == info.flatten) continue;
    const auto& f = info.fields[i];
    if (f.presence == Presence::Required) {
      problem = fmt::format("missing field `{}`", f.key);
      return false;
    }
  }
  return true;
}

// Member indexes go into the `seen` arrays without a range check, so a description with more
// members needs a larger value here.
constexpr std::size_t kMaxWords = 4;  // records of up to 256 members

bool read_record_value_impl(ValueIn& in, Value& v, const RecordInfo& info,
                            std::string_view variant_of, void* out);

// The embedded record of a flattened member, from the members its holder did not know.
bool read_flattened(ValueIn& in, const RecordInfo& info, Value& kept, void* out) {
  const auto& f = info.fields[info.flatten];
  // A member with a reader for kept members uses that one; otherwise its record is read from the
  // kept object just like any parsed object, and failures name it as a plain struct. Either way
  // `kept` is used up.
  if (f.read_kept) return f.read_kept(in, kept, field_ptr(out, f));
  return read_record_value_impl(in, kept, *f.flattened(), {}, field_ptr(out, f));
}

// Gives a member the text left out its default (in a record that holds an earlier read).
void settle_default(const RecordInfo& info, const FieldEntry& f, void* out) {
  // `info.defaults` points to a record of the same type that holds the default values, so one
  // offset serves both sides.
  f.assign(field_ptr(out, f), field_ptr(info.defaults, f));
}

// The fields of the array form, from the next element on; stops before the closing bracket.
// `settle`: the record holds an earlier read, and members left out are given their defaults.
bool read_array_fields(TextIn& in, const RecordInfo& info, std::string_view variant_of,
                       void* out, bool& first, bool settle) {
  for (std::uint32_t i = 0; i < info.count; ++i) {
    const auto& f = info.fields[i];
    const int step = in.next_element(first);
    if (step < 0) return false;
    // The array has ended, but the loop goes on, so that each remaining member is looked at:
    // defaulted ones are passed over, and the first of another kind fails. Optional members count
    // as missing here, although the object form allows their absence.
    if (step == 0) {
      if (f.presence == Presence::Defaulted) {
        if (settle) settle_default(info, f, out);
        continue;
      }
      return in.fail(too_short(i, info, variant_of));
    }
    if (!f.ops->read_text(in, field_ptr(out, f))) return false;
  }
  // Elements beyond the last member are not looked at here; they are left for the caller, which
  // expects the closing bracket next.
  return true;
}

// The members of the object form, from the next key on; stops before the closing brace.
// `tag` (when not empty) is a key that must not occur: the tag of a record read directly.
// `settle` as for the array form.
bool read_object_fields(TextIn& in, const RecordInfo& info, void* out, bool& first,
                        std::string_view tag, bool settle) {
  std::uint64_t seen[kMaxWords] = {};
  // Counting the required members as they come lets a complete record go without the search in
  // settle_missing.
  std::uint32_t required_seen = 0;
  std::optional<Object> kept;  // the other members, for a flattened record only
  std::uint32_t hint = 0;
  for (;;) {
    // Members mostly arrive in declaration order: the one after the last match is looked for
    // first, straight in the text.
    std::string_view key;
    int index;
    bool colon_found = false;
    if (hint < info.count && info.fields[hint].lead_length != 0 &&
        in.take_lead(info.fields[hint].lead.data(), info.fields[hint].lead_length, first)) {
      // Separator and key in one step; the colon after them is known to be there.
      first = false;
      colon_found = true;
      key = info.fields[hint].key;
      index = static_cast<int>(hint);
    } else {
      // The slower ways, in order: find the next key, compare it with the expected one in the raw
      // text, and at last parse it. The last also serves a key spelled with escapes, whose bytes
      // differ from the plain key although it names the same member.
      const int step = in.next_key(first);
      if (step < 0) return false;
      if (step == 0) break;
      if (hint < info.count && info.fields[hint].plain_key && in.take_key(info.fields[hint].key)) {
        key = info.fields[hint].key;
        index = static_cast<int>(hint);
      } else {
        if (!in.parse_string(key)) return false;
        index = match_field(info, key);
      }
    }
    // The direct reading of a tagged record has already taken the tag, so a second one is refused
    // before it could pass as an unknown key and be skipped.
    if (!tag.empty() && same_text(key, tag)) return in.fail(fmt::format("duplicate field `{}`", tag));
    if (index >= 0) {
      // With ServerInfo and the keys `id`, `version`, the hint after `id` is 1, which is `name`;
      // that does not match, the full search finds index 2, and the hint becomes 3. An unknown key
      // leaves the hint where it was.
      hint = static_cast<std::uint32_t>(index) + 1;
      auto& word = seen[static_cast<unsigned>(index) / 64];
      const auto bit = std::uint64_t{1} << (static_cast<unsigned>(index) % 64);
      // Checked before the value is read, so the value already stored is not overwritten by the
      // second one.
      if (word & bit) return in.fail(fmt::format("duplicate field `{}`", info.fields[index].key));
      word |= bit;
      required_seen += info.fields[index].presence == Presence::Required;
    } else if (info.flatten >= 0) {
      // The key is a view handed out by the reader, and the reader moves on through the value
      // before the name is stored, so the text is copied first.
      std::string kept_key(key);
      Value value;
      if (!in.object_colon() || !json_reader::buffer_value(in, value)) return false;
      if (!kept) kept.emplace();
      // Nothing is checked for repetition here. When the embedded type is a record, its own
      // reading finds a key kept twice and reports the duplicate.
      kept->members().push_back(Member{std::move(kept_key), std::move(value)});
      continue;
    }
    if (colon_found) {
      // The colon was matched but not consumed, so that a duplicate is reported at the same place
      // whichever way the key was found.
      in.eat();
    } else if (!in.object_colon()) {
      return false;
    }
    bool read;
    if (index < 0) {
      // An unknown member still has to be read past, so that the next key is found after its
      // value.
      read = in.skip_value();
    } else {
      const FieldEntry& f = info.fields[index];
      // The commonest members are read here rather than through their tables.
      void* const member = field_ptr(out, f);
      // Comparing the address of the operations table identifies the member's type, which is what
      // makes the casts below valid. A type without a branch of its own goes through its table at
      // the end.
      if (f.ops == &kStringOps) {
        read = read_text_string(in, *static_cast<std::string*>(member), "a string");
      } else if (f.ops == ops_of<std::optional<std::string>>()) {
        read = json_reader::read_optional_string(in, *static_cast<std::optional<std::string>*>(member));
      } else if (std::uint64_t digits; f.ops == &kU32Ops &&
                 in.take_plain_digits(digits, std::numeric_limits<std::uint32_t>::digits10)) {
        // Digits that every u32 of their count fits, as its reader takes them.
        *static_cast<std::uint32_t*>(member) = static_cast<std::uint32_t>(digits);
        // digits10 is 9 for u32, so 999999999 is taken here. Ten digits may or may not fit
        // (4294967295 does, 4294967296 does not), and are left to the member's own reader with its
        // range check.
        read = true;
      } else if (f.ops == &kI64Ops &&
                 in.take_plain_digits(digits, std::numeric_limits<std::int64_t>::digits10)) {
        *static_cast<std::int64_t*>(member) = static_cast<std::int64_t>(digits);
        // digits10 is 18 for i64, one digit fewer than 9223372036854775807 has, so the conversion
        // from unsigned cannot overflow.
        read = true;
      } else if (Number n; f.ops == &kF64Ops && in.at_number()) {
        // Stored after the parse has succeeded; a broken number leaves the member as it was. Input
        // that is not a number goes to the table, which words the failure.
        read = in.parse_number(n);
        if (read) *static_cast<double*>(member) = float_of<double>(n);
      } else {
        read = f.ops->read_text(in, member);
      }
    }
    if (!read) return false;
  }
  // A count below the required one says that something is missing, but not what; the bits are
  // searched for the first such member.
  if (required_seen < info.required) {
    std::string problem;
    if (!settle_missing(info, seen, problem)) return in.fail(std::move(problem));
  }
  // In a reusing read the record still holds the earlier values. If `hub` was true then and is
  // absent now, it must go back to its default rather than stay true. The flattened member has no
  // bit, so it is reset here too, before read_flattened fills it.
  if (settle) {
    for (std::uint32_t i = 0; i < info.count; ++i) {
      if ((seen[i / 64] & (std::uint64_t{1} << (i % 64))) == 0) {
        settle_default(info, info.fields[i], out);
      }
    }
  }
  if (info.flatten >= 0) {
    // Read even when nothing was kept: an empty object lets the embedded record report its own
    // missing members. The buffered reader has no place in the text, so its message is passed on
    // to `in`.
    Value rest(kept ? std::move(*kept) : Object());
    ValueIn buffered(ValueIn::Mode::Buffered);
    if (!read_flattened(buffered, info, rest, out)) return in.fail(std::move(buffered.error.message));
  }
  return true;
}

bool read_record_text_impl(TextIn& in, const RecordInfo& info, std::string_view variant_of,
                           void* out, bool settle) {
  const int c = in.skip_ws();
  if (c < 0) return in.peek_error("EOF while parsing a value");
  // A record with a flattened member has no array form, since elements without names cannot be
  // told apart as its own or the embedded record's. Such an array fails as an invalid type.
  const bool array = c == '[' && info.flatten < 0;
  if (!array && c != '{') return in.peek_invalid_type(record_expectation(info, variant_of));
  if (!in.enter()) return false;
  in.eat();
  bool first = true;
  const bool ok = array ? read_array_fields(in, info, variant_of, out, first, settle)
                        : read_object_fields(in, info, out, first, {}, settle);
  // Undoes enter() whether or not the members were read, so the depth count stays balanced on the
  // failing path as well.
  in.leave();
  const bool closed = array ? in.end_seq() : in.end_map();
  if (!ok || !closed) {
    in.fix();
    return false;
  }
  return true;
}

bool read_record_value_impl(ValueIn& in, Value& v, const RecordInfo& info,
                            std::string_view variant_of, void* out) {
  // The same rules as for text, applied to a parsed value. There is no `settle` here: absent
  // members are left untouched, so `out` has to hold its defaults beforehand.
  if (v.is_array() && info.flatten < 0) {
    auto& items = v.as_array();
    for (std::uint32_t i = 0; i < info.count; ++i) {
      const auto& f = info.fields[i];
      if (i >= items.size()) {
        if (f.presence == Presence::Defaulted) continue;
        return in.fail(too_short(i, info, variant_of));
      }
      if (!f.ops->read_value(in, items[i], field_ptr(out, f))) return false;
    }
    // Found after the declared members have been read, so a bad member is reported before a
    // surplus one. Five elements for four members give "expected fewer elements in array" for a
    // parsed value and "expected 4 elements in sequence" for a buffered one.
    if (items.size() > info.count) {
      if (in.mode == ValueIn::Mode::Parsed) {
        return in.fail(
            fmt::format("invalid length {}, expected fewer elements in array", items.size()));
      }
      return in.fail(fmt::format("invalid length {}, expected {} element{} in sequence",
                                 items.size(), info.count, info.count == 1 ? "" : "s"));
    }
    return true;
  }
  if (!v.is_object()) {
    return in.fail(invalid_type(found_of(v), record_expectation(info, variant_of)));
  }
  std::uint64_t seen[kMaxWords] = {};
  Object kept;
  // Uses up the value: unknown members are moved out of it when there is a flattened member to
  // receive them, and dropped otherwise.
  for (auto& m : v.as_object().members()) {
    const int index = match_field(info, m.key);
    if (index < 0) {
      if (info.flatten >= 0) kept.members().push_back(std::move(m));
      continue;
    }
    auto& word = seen[static_cast<unsigned>(index) / 64];
    const auto bit = std::uint64_t{1} << (static_cast<unsigned>(index) % 64);
    if (word & bit) return in.fail(fmt::format("duplicate field `{}`", info.fields[index].key));
    word |= bit;
    const auto& f = info.fields[index];
    if (!f.ops->read_value(in, m.value, field_ptr(out, f))) return false;
  }
  std::string problem;
  if (!settle_missing(info, seen, problem)) return in.fail(std::move(problem));
  if (info.flatten >= 0) {
    Value rest(std::move(kept));
    // Kept members are read under the buffered rules, whatever the input was. The mode belongs to
    // the caller's reader, so it is put back after a failure too.
    const auto mode = in.mode;
    in.mode = ValueIn::Mode::Buffered;
    const bool ok = read_flattened(in, info, rest, out);
    in.mode = mode;
    return ok;
  }
  return true;
}

}  // namespace

// Members the text leaves out are not touched, so `out` must be a freshly made record. A failed
// read is not undone: the members read before the failure keep their new values.
bool read_record_text(TextIn& in, const RecordInfo& info, void* out) {
  return read_record_text_impl(in, info, {}, out, false);
}

// Reads into a record that already holds something. Either its members are kept for reuse and the
// absent ones settled to defaults, or the record is reset and read as a new one; without one of
// the two, old values would show through.
bool read_record_text_over(TextIn& in, const RecordInfo& info, void* out) {
  if (in.reusing() && info.reusable) return read_record_text_impl(in, info, {}, out, true);
  info.reset(out);
  return read_record_text_impl(in, info, {}, out, false);
}

bool read_record_value(ValueIn& in, Value& value, const RecordInfo& info, void* out) {
  return read_record_value_impl(in, value, info, {}, out);
}

// Writes the members without the braces around them. That is what lets a flattened record put its
// members among its holder's, and write_tagged put them after the tag in the same object.
void write_record_members(Writer& w, const RecordInfo& info, const void* in) {
  for (std::uint32_t i = 0; i < info.count; ++i) {
    const auto& f = info.fields[i];
    const void* p = field_ptr(in, f);
    if (f.presence == Presence::Flatten) {
      write_record_members(w, *f.flattened(), p);
      continue;
    }
    if (f.omit == Omit::Always) continue;
    if (f.omit == Omit::IfNone && f.ops->is_none(p)) continue;
    // An absent value counts as empty. It is asked for first, so is_empty is called just for a
    // value that is there.
    if (f.omit == Omit::IfEmpty && (f.ops->is_none(p) || f.ops->is_empty(p))) continue;
    // The table may offer a writer for key and value together; without one, the key and the value
    // are written in two steps.
    if (f.ops->write_member != nullptr) {
      f.ops->write_member(w, f.key, p);
    } else {
      w.key(f.key);
      f.ops->write(w, p);
    }
  }
}

void write_record(Writer& w, const RecordInfo& info, const void* in) {
  w.begin_object();
  write_record_members(w, info, in);
  json_writer::end_object(w);
}

// ---- Tagged records --------------------------------------------------------------------------

namespace {

// The tag word to an alternative: exact match, else the fallback, else the unknown-variant text.
bool match_tag(const TaggedInfo& info, std::string_view word, std::uint32_t& index,
               std::string& problem) {
  // The fallback's word is not compared, because a word that matches nothing ends up at the
  // fallback anyway. An unknown-variant failure is thus possible just for types without a
  // fallback.
  for (std::uint32_t i = 0; i < info.count; ++i) {
    if (static_cast<std::int32_t>(i) == info.fallback) continue;
    if (same_text(info.words[i], word)) {
      index = i;
      return true;
    }
  }
  if (info.fallback >= 0) {
    index = static_cast<std::uint32_t>(info.fallback);
    return true;
  }
  problem = unknown_variant(word, info.words, info.count);
  return false;
}

bool read_tag_text(TextIn& in, const TaggedInfo& info, std::uint32_t& index) {
  const int c = in.skip_ws();
  if (c < 0) return in.peek_error("EOF while parsing a value");
  if (c != '"') {
    std::string expected;
    json_reader::write_expected_variant_name(expected);
    return in.peek_invalid_type(expected);
  }
  in.eat();
  // As match_tag matches: the fallback's own word is one it takes like any unknown word.
  if (info.plain && in.take_word(info.words, info.count, info.fallback, index)) return true;
  // Reached for words with escapes and for unknown ones: the parsed word gets a full comparison,
  // and its failure names the word.
  std::string_view word;
  if (!in.parse_string(word)) return false;
  std::string problem;
  if (!match_tag(info, word, index, problem)) {
    in.fail(std::move(problem));
    in.fix();
    return false;
  }
  return true;
}

bool read_tag_value(ValueIn& in, Value& v, const TaggedInfo& info, std::uint32_t& index) {
  if (v.is_string()) {
    std::string problem;
    if (!match_tag(info, v.as_string(), index, problem)) return in.fail(std::move(problem));
    return true;
  }
  // A buffered tag may also be the alternative's position. With two alternatives, 1 selects the
  // second, while 2 is refused against "variant index 0 <= i < 2". A tag in parsed input must be a
  // string.
  if (in.mode == ValueIn::Mode::Buffered && v.kind() == Value::Kind::Unsigned) {
    if (v.as_unsigned() >= info.count) {
      return in.fail(invalid_value(fmt::format("integer `{}`", v.as_unsigned()),
                                   fmt::format("variant index 0 <= i < {}", info.count)));
    }
    index = static_cast<std::uint32_t>(v.as_unsigned());
    return true;
  }
  std::string expected;
  json_reader::write_expected_variant_name(expected);
  return in.fail(invalid_type(found_of(v), expected));
}

std::string tagged_expectation(const TaggedInfo& info) {
  return fmt::format("internally tagged enum {}", info.name);
}

// Reads the chosen alternative from what was kept beside the tag.
bool read_alternative(ValueIn& in, const TaggedInfo& info, std::uint32_t index, Value& rest,
                      void* out) {
  // Makes the alternative anew, replacing what the variant held, so nothing remains of a direct
  // read that failed halfway.
  void* alt = info.emplace(out, index);
  const RecordInfo* record = info.records()[index];
  if (record->count == 0) {
    return json_reader::check_buffered_unit_variant(in, rest, *record, info.name, alt);
  }
  return read_record_value_impl(in, rest, *record, info.name, alt);
}

// Whether a reusing read keeps the alternative the variant holds (the text names the same one)
// rather than making it anew.
bool keeps_alternative(const TextIn& in, const TaggedInfo& info, const void* out,
                       std::uint32_t index) {
  // The index must be compared before the held alternative is used as the chosen one, because the
  // pointer to it carries no type. A record that is not reusable is made anew instead.
  return in.reusing() && info.index(out) == index && info.records()[index]->reusable;
}

// The common case without buffering: the tag first (first member or first element), the
// variant's members read straight from the text with every skipped value read in full. Any
// failure makes the caller read the record again, buffered, for the exact failure; whatever
// reads here reads the same there.
bool read_tagged_direct(TextIn& in, const TaggedInfo& info, void* out, int c) {
  if (!in.enter()) return false;
  in.eat();
  in.begin_strict();
  bool first = true;
  std::uint32_t index = 0;
  bool ok;
  if (c == '{') {
    std::string_view key;
    // The tag has to be the very first key. {"size":1,"kind":"pane"} fails at this point and is
    // left to the buffered way, which finds the tag at any position.
    ok = in.next_key(first) == 1 &&
         (info.plain ? in.take_key(info.tag) : in.parse_string(key) && same_text(key, info.tag)) &&
         in.object_colon() && read_tag_text(in, info, index);
    if (ok) {
      const bool settle = keeps_alternative(in, info, out, index);
      // get() returns a const pointer, yet the object belongs to `out`, which the caller passed
      // for writing. A kept alternative is read with `settle`, a new one already has its defaults.
      void* alt = settle ? const_cast<void*>(info.get(out)) : info.emplace(out, index);
      ok = read_object_fields(in, *info.records()[index], alt, first, info.tag, settle);
    }
  } else {
    ok = in.next_element(first) == 1 && read_tag_text(in, info, index);
    if (ok) {
      const bool settle = keeps_alternative(in, info, out, index);
      void* alt = settle ? const_cast<void*>(info.get(out)) : info.emplace(out, index);
      ok = read_array_fields(in, *info.records()[index], info.name, alt, first, settle);
    }
  }
  // Strict reading and the depth are ended on both outcomes, before any return, so that the second
  // attempt starts without them.
  in.end_strict();
  in.leave();
  if (!ok || in.failed()) return false;
  if (c == '{') return in.end_map();
  // Surplus elements need no message here: a false result sends the caller to the buffered way,
  // which counts them and words the failure.
  if (in.skip_ws() != ']') return false;
  in.eat();
  return true;
}

}  // namespace

namespace {
// Switches the direct way on or off for the whole process. Turned off, tagged records take the
// buffered way. Relaxed order is enough, since no other data is published along with the flag.
std::atomic<bool> g_direct_tagged{true};
}  // namespace

void set_direct_tagged(bool on) { g_direct_tagged.store(on, std::memory_order_relaxed); }

bool read_tagged_text(TextIn& in, const TaggedInfo& info, void* out) {
  const int c = in.skip_ws();
  if (c < 0) return in.peek_error("EOF while parsing a value");
  if ((c == '{' || c == '[') && g_direct_tagged.load(std::memory_order_relaxed)) {
    // The mark is taken before the opening bracket is consumed, so after a failed attempt the
    // buffered way sees the whole record again. A failure of the input itself ends the read at
    // once, without a second attempt.
    const auto mark = in.mark();
    if (read_tagged_direct(in, info, out, c)) return true;
    if (in.io_failed()) {
      in.fix();
      return false;
    }
    in.rewind(mark);
  }
  std::uint32_t index = 0;
  Value rest;
  if (c == '{') {
    if (!in.enter()) return false;
    in.eat();
    Object kept;
    bool have_tag = false;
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
      // The tag may stand anywhere among the members. Those before and after it are kept in the
      // order they came, and are read once the alternative is known.
      if (k == info.tag) {
        if (have_tag) {
          in.fail(fmt::format("duplicate field `{}`", info.tag));
          ok = false;
          break;
        }
        if (!in.object_colon() || !read_tag_text(in, info, index)) {
          ok = false;
          break;
        }
        have_tag = true;
        continue;
      }
      // Copied because the view comes from the reader, which goes on to the value before the name
      // is stored.
      std::string key(k);
      if (!in.object_colon()) {
        ok = false;
        break;
      }
      Value value;
      if (!json_reader::buffer_value(in, value)) {
        ok = false;
        break;
      }
      kept.members().push_back(Member{std::move(key), std::move(value)});
    }
    // That the tag is missing is known after the last member at the earliest; an earlier failure
    // keeps its own message.
    if (ok && !have_tag) {
      in.fail(fmt::format("missing field `{}`", info.tag));
      ok = false;
    }
    in.leave();
    const bool closed = in.end_map();
    if (!ok || !closed) {
      in.fix();
      return false;
    }
    rest = Value(std::move(kept));
  } else if (c == '[') {
    if (!in.enter()) return false;
    in.eat();
    Array kept;
    bool first = true;
    bool ok = true;
    // In the array form the first element is the tag, and the following ones are the alternative's
    // members by position: in ["split",a,b], a belongs to member 0 and b to member 1.
    const int step = in.next_element(first);
    if (step < 0) {
      ok = false;
    } else if (step == 0) {
      in.fail(fmt::format("missing field `{}`", info.tag));
      ok = false;
    } else if (!read_tag_text(in, info, index)) {
      ok = false;
    }
    while (ok) {
      const int s = in.next_element(first);
      if (s < 0) {
        ok = false;
        break;
      }
      if (s == 0) break;
      if (!json_reader::buffer_value(in, kept.emplace_back())) ok = false;
    }
    in.leave();
    const bool closed = in.end_seq();
    if (!ok || !closed) {
      in.fix();
      return false;
    }
    rest = Value(std::move(kept));
  } else {
    return in.peek_invalid_type(tagged_expectation(info));
  }
  // The members are read away from the text, so a failure found here has a message but no
  // position; it is handed to `in`, which knows where the record ended.
  ValueIn buffered(ValueIn::Mode::Buffered);
  if (!read_alternative(buffered, info, index, rest, out)) {
    in.fail(std::move(buffered.error.message));
    in.fix();
    return false;
  }
  return true;
}

bool read_tagged_value(ValueIn& in, Value& v, const TaggedInfo& info, void* out) {
  std::uint32_t index = 0;
  Value rest;
  if (v.is_object()) {
    Object kept;
    bool have_tag = false;
    // The members other than the tag are moved out, so the value is used up, even when the read
    // fails later.
    for (auto& m : v.as_object().members()) {
      if (m.key == info.tag) {
        if (have_tag) return in.fail(fmt::format("duplicate field `{}`", info.tag));
        if (!read_tag_value(in, m.value, info, index)) return false;
        have_tag = true;
        continue;
      }
      kept.members().push_back(std::move(m));
    }
    if (!have_tag) return in.fail(fmt::format("missing field `{}`", info.tag));
    rest = Value(std::move(kept));
  } else if (v.is_array()) {
    auto& items = v.as_array();
    if (items.empty()) return in.fail(fmt::format("missing field `{}`", info.tag));
    if (!read_tag_value(in, items.front(), info, index)) return false;
    // `items` refers into `v`, so the tag is taken off before `v` is moved. After that the
    // remaining elements line up with the alternative's members, starting at 0.
    items.erase(items.begin());
    rest = std::move(v);
  } else {
    return in.fail(invalid_type(found_of(v), tagged_expectation(info)));
  }
  // The variant's members are read as kept members, whatever the input was.
  const auto mode = in.mode;
  in.mode = ValueIn::Mode::Buffered;
  const bool ok = read_alternative(in, info, index, rest, out);
  in.mode = mode;
  return ok;
}

// The tag goes out first, which is the order read_tagged_direct needs to read the text back
// without buffering.
void write_tagged(Writer& w, const TaggedInfo& info, const void* in) {
  const std::uint32_t index = info.index(in);
  w.begin_object();
  if (w.style() == Writer::Style::Compact) {
    json_writer::write_str_member_compact(w, info.tag, info.words[index]);
  } else {
    json_writer::write_str_member(w, info.tag, info.words[index]);
  }
  // The alternative's members join the object already open, so tag and members stand side by side.
  write_record_members(w, *info.records()[index], info.get(in));
  json_writer::end_object(w);
}

// ---- Untagged choices --------------------------------------------------------------------------

namespace {

// Tries each alternative on its own copy of the buffered value; the first that reads wins.
bool try_alternatives(const UntaggedInfo& info, const Value& v, void* out) {
  const TypeOps* const* alts = info.alternatives();
  for (std::uint32_t i = 0; i < info.count; ++i) {
    // Reading moves parts out of a value, so an alternative that fails halfway would leave a
    // damaged one for the next; hence a fresh copy for each.
    Value copy = v;
    ValueIn attempt(ValueIn::Mode::Buffered);
    // The order of the alternatives decides. Unknown keys do not make a record fail, so an early
    // alternative with few required members also takes objects that a later one would fit better.
    // The failures of single attempts are dropped, and `out` is left holding the last alternative
    // tried.
    if (alts[i]->read_value(attempt, copy, info.emplace(out, i))) return true;
  }
  return false;
}

std::string untagged_mismatch(const UntaggedInfo& info) {
  return fmt::format("data did not match any variant of untagged enum {}", info.name);
}

}  // namespace

bool read_untagged_text(TextIn& in, const UntaggedInfo& info, void* out) {
  Value v;
  // The text can be read just once from here, while several alternatives may have to look at it,
  // so the whole value is buffered first. Broken JSON fails at this step with its own message.
  if (!json_reader::buffer_value(in, v)) return false;
  if (try_alternatives(info, v, out)) return true;
  in.fail(untagged_mismatch(info));
  in.fix();
  return false;
}

bool read_untagged_value(ValueIn& in, Value& value, const UntaggedInfo& info, void* out) {
  if (try_alternatives(info, value, out)) return true;
  return in.fail(untagged_mismatch(info));
}

void write_untagged(Writer& w, const UntaggedInfo& info, const void* in) {
  // Nothing in the output says which alternative it was; a later read finds out by trying them
  // again in order.
  info.alternatives()[info.index(in)]->write(w, info.get(in));
}

// ---- Types with readers of their own ----------------------------------------------------------

bool read_custom_text(TextIn& in, CustomRead read, void* out) {
  // The value is read in full before the type's own reader sees it, so that reader deals with a
  // Value alone and reports through `problem`, while position and failure state stay with `in`.
  Value v;
  if (!in.read_any(v, false)) return false;
  std::string problem;
  if (read(std::move(v), out, problem)) return true;
  in.fail(std::move(problem));
  in.fix();
  return false;
}

bool read_custom_value(ValueIn& in, Value& value, CustomRead read, void* out) {
  // A buffered value is converted first, so the type's reader gets the same kind of content as
  // from parsed input. Both branches use up `value`.
  Value v = in.mode == ValueIn::Mode::Buffered ? json_value::from_buffered_content(std::move(value)) : std::move(value);
  std::string problem;
  if (read(std::move(v), out, problem)) return true;
  return in.fail(std::move(problem));
}

// ---- Enumerations ------------------------------------------------------------------------------

namespace {

// `out` is set on a match or by the fallback; without either it keeps its earlier value and
// `problem` gets the text.
bool match_word(const EnumInfo& info, std::string_view word, void* out, std::string& problem) {
  for (std::uint32_t i = 0; i < info.count; ++i) {
    if (same_text(info.words[i], word)) {
      info.set(out, i);
      return true;
    }
  }
  // Tried after all the words, so a known word is not replaced by the fallback.
  if (info.fallback >= 0) {
    info.set(out, static_cast<std::uint32_t>(info.fallback));
    return true;
  }
  problem = unknown_variant(word, info.words, info.count);
  return false;
}

}  // namespace

bool read_enum_text(TextIn& in, const EnumInfo& info, void* out) {
  const int c = in.skip_ws();
  if (c < 0) return in.peek_error("EOF while parsing a value");
  if (c == '"') {
    in.eat();
    std::uint32_t index;
    // The -1 stands for no fallback to pass over: every word can match here. Escaped and unknown
    // words go on to the parsed comparison.
    if (info.plain && in.take_word(info.words, info.count, -1, index)) {
      info.set(out, index);
      return true;
    }
    std::string_view word;
    if (!in.parse_string(word)) return false;
    std::string problem;
    if (!match_word(info, word, out, problem)) {
      in.fail(std::move(problem));
      in.fix();
      return false;
    }
    return true;
  }
  if (c != '{') return in.peek_error("expected value");
  // The one-member object form: {"word": null}.
  if (!in.enter()) return false;
  in.eat();
  const int k = in.skip_ws();
  if (k == '}') return in.peek_error("expected value");
  if (k < 0) return in.peek_error("EOF while parsing a value");
  if (k != '"') return in.peek_error("key must be a string");
  in.eat();
  std::string_view word;
  if (!in.parse_string(word)) return false;
  std::string problem;
  // The word is checked before the colon and the null, so an unknown word is the failure reported
  // even if what follows is broken too.
  if (!match_word(info, word, out, problem)) {
    in.fail(std::move(problem));
    in.fix();
    return false;
  }
  if (!in.object_colon()) return false;
  const int u = in.skip_ws();
  if (u < 0) return in.peek_error("EOF while parsing a value");
  // The n is consumed on its own, and then the rest of null is required.
  if (u != 'n') return in.peek_invalid_type("unit");
  in.eat();
  if (!in.parse_ident("ull")) return false;
  in.leave();
  const int e = in.skip_ws();
  if (e == '}') {
    in.eat();
    return true;
  }
  if (e < 0) return in.error("EOF while parsing an object");
  return in.error("expected value");
}

bool read_enum_value(ValueIn& in, Value& v, const EnumInfo& info, void* out) {
  std::string problem;
  if (v.is_string()) {
    if (!match_word(info, v.as_string(), out, problem)) return in.fail(std::move(problem));
    return true;
  }
  if (!v.is_object()) return in.fail(invalid_type(found_of(v), "string or map"));
  auto& members = v.as_object().members();
  // The object form names the word by its single key; with no key or several there would be no one
  // word to take.
  if (members.size() != 1) return in.fail(invalid_value("map", "map with a single key"));
  if (!match_word(info, members.front().key, out, problem)) return in.fail(std::move(problem));
  const Value& unit = members.front().value;
  if (unit.is_null()) return true;
  if (in.mode == ValueIn::Mode::Buffered && unit.is_object() && unit.as_object().empty()) {
    return true;
  }
  return in.fail(invalid_type(found_of(unit), "unit"));
}

void write_enum(Writer& w, const EnumInfo& info, const void* in) {
  std::uint32_t i = info.get(in);
  // An enumerator outside the words is written as the fallback's word if there is one, and as null
  // otherwise: with three words and no fallback, the value 7 gives null.
  if (i >= info.count && info.fallback >= 0) i = static_cast<std::uint32_t>(info.fallback);
  if (i >= info.count) {
    w.null();
    return;
  }
  w.string(info.words[i]);
}

}  // namespace json::detail

// Gives code outside this unit a way to the reader in the unnamed namespace. For a record without
// members, kept object members are all unknown and ignored, while one kept element fails with
// "invalid length 1, expected 0 elements in sequence".
bool json_reader::check_buffered_unit_variant(ValueIn& in, Value& rest,
                                              const json::detail::RecordInfo& info,
                                              std::string_view variant_of, void* out) {
  return json::detail::read_record_value_impl(in, rest, info, variant_of, out);
}

// Appends to the sink without clearing it, so the caller passes an empty string or a text to be
// continued.
void json_reader::write_expected_variant_name(std::string& sink) { sink += "variant identifier"; }

namespace json_reader {

// An optional text as its codec reads it (null gives none; a reusing read keeps the text's
// room), without the calls through the codec and the text's own table.
bool read_optional_string(json::detail::TextIn& in, std::optional<std::string>& out) {
  // Of the JSON values just null starts with n, so one byte decides. Any other byte, and the end
  // of the text, is left to the string reader, which words the failure.
  if (in.skip_ws() == 'n') {
    in.eat();
    if (!in.parse_ident("ull")) return false;
    out.reset();
    return true;
  }
  // The held string is reused when there is one and the read allows it; otherwise emplace makes an
  // empty one. The optional thus has a value even if the string then fails to read.
  std::string& s = out.has_value() && in.reusing() ? *out : out.emplace();
  return json::detail::read_text_string(in, s, "a string");
}

}  // namespace json_reader
