#pragma once

#include <algorithm>
#include <array>
#include <concepts>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "json/codec.hpp"
#include "json/error.hpp"
#include "json/value.hpp"
#include "json/member_writers.hpp"
#include "json/writer.hpp"

namespace json {

// ---- Descriptions -------------------------------------------------------------------------

namespace detail {
struct NoDescription {};
struct RecordTag {};
struct TaggedTag {};
struct UntaggedTag {};
struct CustomTag {};
struct EnumTag {};
}  // namespace detail

// Specialise for each record, tagged record and enumeration (see json.hpp).
template <typename T>
inline constexpr auto description = detail::NoDescription{};

template <typename C, typename M>
struct Field {
  std::string_view key;
  M C::*member;
  detail::Presence presence;
  detail::Omit omit = detail::Omit::Never;
  bool size = false;

  // The member is a position or a count: read as any unsigned 64-bit number, and its errors
  // expect "usize" rather than "u64".
  constexpr Field as_size() const {
    static_assert(std::is_same_v<M, std::uint64_t>, "as_size() marks an unsigned 64-bit member");
    Field f = *this;
    f.size = true;
    return f;
  }
  // Writers leave the member out when it holds no value (instead of writing null).
  constexpr Field omit_none() const {
    Field f = *this;
    f.omit = detail::Omit::IfNone;
    return f;
  }
  // Writers leave the member out when it holds no value or an empty text, list or map.
  constexpr Field omit_empty() const {
    Field f = *this;
    f.omit = detail::Omit::IfEmpty;
    return f;
  }
  // Readers take the member; writers never write it (an older key a file still may hold).
  constexpr Field read_only() const {
    Field f = *this;
    f.omit = detail::Omit::Always;
    return f;
  }
};

template <typename T>
class OptionalBox;

namespace detail {
template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <typename T>
struct IsOptional<OptionalBox<T>> : std::true_type {};
}  // namespace detail

// The member must be there, in either form; null is refused unless the type reads null.
template <typename C, typename M>
constexpr Field<C, M> required(std::string_view key, M C::*member) {
  return {key, member, detail::Presence::Required};
}
// An absent key gives none in the object form; the array form must still hold the element.
// Null gives none.
template <typename C, typename M>
constexpr Field<C, M> optional(std::string_view key, M C::*member) {
  static_assert(detail::IsOptional<M>::value || std::is_same_v<M, Value>,
                "json::optional needs a std::optional (or json::Value) member");
  return {key, member, detail::Presence::Optional};
}
// An absent key, in either form, leaves the member as a default-constructed record holds it.
// Null is refused unless the member is a std::optional (then: optional and defaulted).
template <typename C, typename M>
constexpr Field<C, M> defaulted(std::string_view key, M C::*member) {
  return {key, member, detail::Presence::Defaulted};
}

// A record whose members stand in the object of the record that holds it.
template <typename C, typename M>
struct FlatField {
  M C::*member;
};

// The embedded record `member` takes every key that is not the holder's own. A record with a
// flattened member is read from an object only.
template <typename C, typename M>
constexpr FlatField<C, M> flatten(M C::*member) {
  return {member};
}

namespace detail {
template <std::size_t I, typename F>
struct FieldSlot {
  F field;
};
template <typename Indices, typename... F>
struct FieldListOf;
template <std::size_t... I, typename... F>
struct FieldListOf<std::index_sequence<I...>, F...> : FieldSlot<I, F>... {
  constexpr explicit FieldListOf(F... fields) : FieldSlot<I, F>{fields}... {}
};
}  // namespace detail

// A record's member descriptions in declaration order. Every record has a list of its own
// types, and a header declares hundreds of records: a plain struct with a fold over its members
// costs the compiler a fraction of what std::tuple's checked constructors do in every unit.
template <typename... F>
struct FieldList : detail::FieldListOf<std::index_sequence_for<F...>, F...> {
  static constexpr std::size_t size = sizeof...(F);
  constexpr explicit FieldList(F... fields)
      : detail::FieldListOf<std::index_sequence_for<F...>, F...>(fields...) {}

  // Calls `fn(fields...)` with the descriptions in declaration order.
  template <typename Fn>
  constexpr decltype(auto) apply(Fn&& fn) const {
    return apply_(std::forward<Fn>(fn), std::index_sequence_for<F...>{});
  }

 private:
  template <typename Fn, std::size_t... I>
  constexpr decltype(auto) apply_(Fn&& fn, std::index_sequence<I...>) const {
    return std::forward<Fn>(fn)(static_cast<const detail::FieldSlot<I, F>&>(*this).field...);
  }
};

template <typename C, typename... F>
struct RecordDescription : detail::RecordTag {
  using Type = C;
  std::string_view name;
  FieldList<F...> fields;
};

// A plain record: its name (for "struct <Name>") and its members in declaration order.
template <typename C, typename... F>
constexpr auto record(std::string_view name, F... fields) {
  return RecordDescription<C, F...>{{}, name, FieldList<F...>(fields...)};
}
template <typename C, typename M, typename... F>
constexpr auto record(std::string_view name, Field<C, M> first, F... fields) {
  return RecordDescription<C, Field<C, M>, F...>{{}, name, FieldList<Field<C, M>, F...>(first, fields...)};
}
template <typename C, typename M, typename... F>
constexpr auto record(std::string_view name, FlatField<C, M> first, F... fields) {
  return RecordDescription<C, FlatField<C, M>, F...>{
      {}, name, FieldList<FlatField<C, M>, F...>(first, fields...)};
}

template <typename V, std::size_t N>
struct TaggedDescription : detail::TaggedTag {
  std::string_view name;
  std::string_view tag;
  std::array<std::string_view, N> words;
  std::int32_t fallback = -1;

  // The last alternative takes every tag word that names no other (it is written back with
  // its own word).
  constexpr TaggedDescription fallback_last() const {
    TaggedDescription d = *this;
    d.fallback = static_cast<std::int32_t>(N - 1);
    return d;
  }
};

namespace detail {
template <typename... A>
std::variant<A...>& as_variant(std::variant<A...>& v) {
  return v;
}
template <typename... A>
const std::variant<A...>& as_variant(const std::variant<A...>& v) {
  return v;
}
template <typename V>
using VariantOf = std::remove_cvref_t<decltype(as_variant(std::declval<V&>()))>;
}  // namespace detail

// An internally tagged record: `V` is a std::variant (or derives from one) whose alternatives
// are described records; `words` are their tag values in alternative order.
template <typename V, typename... W>
constexpr auto tagged(std::string_view name, std::string_view tag, W... words) {
  constexpr std::size_t n = sizeof...(W);
  static_assert(std::variant_size_v<detail::VariantOf<V>> == n,
                "one tag word per alternative");
  return TaggedDescription<V, n>{{}, name, tag, {std::string_view(words)...}};
}

template <typename V>
struct UntaggedDescription : detail::UntaggedTag {
  std::string_view name;
};

// A choice whose alternatives (any readable types) are tried in order; the first that reads
// wins. `V` is a std::variant or derives from one.
template <typename V>
constexpr UntaggedDescription<V> untagged(std::string_view name) {
  return {{}, name};
}

template <typename T>
struct CustomDescription : detail::CustomTag {
  Result<T> (*read)(Value&& value);
  void (*write)(Writer& out, const T& value);
};

// A type with readers of its own (a lenient member that never fails, a hand-built form): the
// JSON value is read whole (strictly, within the nesting budget) and handed to `read`, whose
// error message becomes the read's failure (with the position after the value).
template <typename T>
constexpr CustomDescription<T> custom(Result<T> (*read)(Value&& value),
                                      void (*write)(Writer& out, const T& value)) {
  return {{}, read, write};
}

template <typename E, std::size_t N>
struct EnumDescription : detail::EnumTag {
  std::array<std::string_view, N> words;
  std::int32_t fallback = -1;

  // Every word that names no value reads as `e`.
  constexpr EnumDescription fallback_to(E e) const {
    EnumDescription d = *this;
    d.fallback = static_cast<std::int32_t>(e);
    return d;
  }
};

// An enumeration, or a one-byte record named like one (its enumerators in a member `Value`,
// converting both ways), read and written by its words; word i is the enumerator whose value is i.
template <typename E>
concept EnumLike = std::is_enum_v<E> || requires { requires std::is_enum_v<typename E::Value>; };

template <typename E, typename... W>
constexpr auto enumeration(W... words) {
  static_assert(EnumLike<E>);
  return EnumDescription<E, sizeof...(W)>{{}, {std::string_view(words)...}};
}

// A heap-held member with value semantics, for records that hold themselves (a split layout
// holds two layouts). Copies are deep.
template <typename T>
class Box {
 public:
  Box() : p_(std::make_unique<T>()) {}
  Box(T value) : p_(std::make_unique<T>(std::move(value))) {}  // NOLINT
  Box(const Box& other) : p_(std::make_unique<T>(*other.p_)) {}
  Box(Box&&) noexcept = default;
  Box& operator=(const Box& other) {
    if (this != &other) p_ = std::make_unique<T>(*other.p_);
    return *this;
  }
  Box& operator=(Box&&) noexcept = default;
  ~Box() = default;

  T& operator*() { return *p_; }
  const T& operator*() const { return *p_; }
  T* operator->() { return p_.get(); }
  const T* operator->() const { return p_.get(); }
  bool operator==(const Box& other) const { return *p_ == *other.p_; }

 private:
  // Never null, also after a move (a moved-from box is only assigned to or destroyed).
  std::unique_ptr<T> p_;
};

// An optional member held on the heap: a record that is read a hundred thousand times over and
// rarely holds the member costs one pointer for it rather than the member's whole size. Reads,
// compares and converts as a std::optional does; copies are deep.
template <typename T>
class OptionalBox {
 public:
  using value_type = T;

  OptionalBox() = default;
  OptionalBox(std::nullopt_t) {}                                        // NOLINT
  OptionalBox(T value) : p_(std::make_unique<T>(std::move(value))) {}  // NOLINT
  OptionalBox(const std::optional<T>& o) : p_(o ? std::make_unique<T>(*o) : nullptr) {}  // NOLINT
  OptionalBox(std::optional<T>&& o) : p_(o ? std::make_unique<T>(std::move(*o)) : nullptr) {}  // NOLINT
  OptionalBox(const OptionalBox& other) : p_(other.p_ ? std::make_unique<T>(*other.p_) : nullptr) {}
  OptionalBox(OptionalBox&&) noexcept = default;
  OptionalBox& operator=(const OptionalBox& other) {
    if (this != &other) p_ = other.p_ ? std::make_unique<T>(*other.p_) : nullptr;
    return *this;
  }
  OptionalBox& operator=(OptionalBox&&) noexcept = default;
  OptionalBox& operator=(std::nullopt_t) {
    p_.reset();
    return *this;
  }
  ~OptionalBox() = default;

  bool has_value() const { return p_ != nullptr; }
  explicit operator bool() const { return p_ != nullptr; }
  T& operator*() { return *p_; }
  const T& operator*() const { return *p_; }
  T* operator->() { return p_.get(); }
  const T* operator->() const { return p_.get(); }
  T& value() {
    if (!p_) throw std::bad_optional_access();
    return *p_;
  }
  const T& value() const {
    if (!p_) throw std::bad_optional_access();
    return *p_;
  }
  template <typename U>
  T value_or(U&& fallback) const {
    return p_ ? *p_ : static_cast<T>(std::forward<U>(fallback));
  }
  void reset() { p_.reset(); }
  template <typename... A>
  T& emplace(A&&... args) {
    p_ = std::make_unique<T>(std::forward<A>(args)...);
    return *p_;
  }
  operator std::optional<T>() const { return p_ ? std::optional<T>(*p_) : std::nullopt; }  // NOLINT

  friend bool operator==(const OptionalBox& a, const OptionalBox& b) {
    return a.p_ && b.p_ ? *a.p_ == *b.p_ : a.p_ == b.p_;
  }
  friend bool operator==(const OptionalBox& a, std::nullopt_t) { return !a.p_; }
  friend bool operator==(const OptionalBox& a, const std::optional<T>& b) {
    return a.p_ && b ? *a.p_ == *b : !a.p_ && !b;
  }
  friend bool operator==(const OptionalBox& a, const T& b) { return a.p_ && *a.p_ == b; }

 private:
  std::unique_ptr<T> p_;
};

// ---- Type operations ----------------------------------------------------------------------

namespace detail {

template <typename T>
struct Codec;

template <typename T>
const TypeOps* ops_of();

template <typename T>
constexpr bool kIsRecord = std::is_base_of_v<RecordTag, std::remove_cvref_t<decltype(description<T>)>>;
template <typename T>
constexpr bool kIsTagged = std::is_base_of_v<TaggedTag, std::remove_cvref_t<decltype(description<T>)>>;
template <typename T>
constexpr bool kIsUntagged =
    std::is_base_of_v<UntaggedTag, std::remove_cvref_t<decltype(description<T>)>>;
template <typename T>
constexpr bool kIsCustom =
    std::is_base_of_v<CustomTag, std::remove_cvref_t<decltype(description<T>)>>;
template <typename T>
constexpr bool kIsEnum = std::is_base_of_v<EnumTag, std::remove_cvref_t<decltype(description<T>)>>;

template <typename T>
bool never_none(const void*) {
  return false;
}

template <typename T>
struct IsStdOptional : std::false_type {};
template <typename T>
struct IsStdOptional<std::optional<T>> : std::true_type {
  using Inner = T;
};
template <typename T>
struct IsStdVector : std::false_type {};
template <typename T>
struct IsStdVector<std::vector<T>> : std::true_type {
  using Inner = T;
};

}  // namespace detail
}  // namespace json

namespace json_reader {
// From the kept members of a tagged record: null gives none, anything else the value's own
// reader.
inline bool take_buffered_optional_string(ValueIn& in, Value& v, std::optional<std::string>& out);
inline bool take_buffered_optional_bool(ValueIn& in, Value& v, std::optional<bool>& out);
inline bool take_buffered_optional_f32(ValueIn& in, Value& v, std::optional<float>& out);
inline bool take_buffered_optional_u16(ValueIn& in, Value& v, std::optional<std::uint16_t>& out);
inline bool take_buffered_optional_u32(ValueIn& in, Value& v, std::optional<std::uint32_t>& out);
inline bool take_buffered_optional_json_value(ValueIn& in, Value& v, std::optional<Value>& out);
inline bool take_buffered_text_map(ValueIn& in, Value& v, std::map<std::string, std::string>& out);
inline bool take_buffered_json_map(ValueIn& in, Value& v, std::map<std::string, Value>& out);
inline bool take_buffered_optional_f64(ValueIn& in, Value& v, std::optional<double>& out);
inline bool take_buffered_optional_u64(ValueIn& in, Value& v, std::optional<std::uint64_t>& out);
// A list of texts from the kept members of a tagged record.
inline bool read_buffered_string_list(ValueIn& in, Value& v, std::vector<std::string>& out);
// Lists from JSON text: an array, each element read by its own reader, in order.
inline bool read_string_list(TextIn& in, std::vector<std::string>& out);
inline bool read_path_list(TextIn& in, std::vector<std::filesystem::path>& out);
inline bool read_u16_list(TextIn& in, std::vector<std::uint16_t>& out);
inline bool read_u32_list(TextIn& in, std::vector<std::uint32_t>& out);
inline bool read_u64_list(TextIn& in, std::vector<std::uint64_t>& out);
inline bool read_u64_pair_list(TextIn& in, std::vector<std::pair<std::uint64_t, std::uint64_t>>& out);
// Optional flags and numbers from JSON text: null gives none, anything else the value's reader.
inline bool read_optional_bool(TextIn& in, std::optional<bool>& out);
inline bool read_optional_u32(TextIn& in, std::optional<std::uint32_t>& out);
inline bool read_optional_u64(TextIn& in, std::optional<std::uint64_t>& out);
inline bool read_optional_i64(TextIn& in, std::optional<std::int64_t>& out);
inline bool read_optional_f64(TextIn& in, std::optional<double>& out);
inline bool read_optional_f32(TextIn& in, std::optional<float>& out);
// Maps from JSON text, ordered by key; a repeated key keeps the later value.
inline bool read_sorted_string_map(TextIn& in, std::map<std::string, std::string>& out);
inline bool read_flag_map(TextIn& in, std::map<std::string, bool>& out);
}  // namespace json_reader

namespace json {
namespace detail {

// A member of type T written through its named member writer (json_writer), the one for the
// writer's style where there is one of each; a type with none is its key and its own writer.
template <typename T>
void write_named_member(Writer& w, std::string_view key, const void* in) {
  namespace jw = ::json_writer;
  const T& v = *static_cast<const T*>(in);
  const bool compact = w.style() == Writer::Style::Compact;
  using PairMap = jw::PairMap;
  if constexpr (std::is_same_v<T, std::string>) {
    compact ? jw::write_string_member_compact(w, key, v) : jw::write_string_member(w, key, v);
  } else if constexpr (std::is_same_v<T, bool>) {
    jw::write_bool_member(w, key, v);
  } else if constexpr (std::is_same_v<T, std::uint64_t>) {
    compact ? jw::write_u64_member_compact(w, key, v) : jw::write_u64_member(w, key, v);
  } else if constexpr (std::is_same_v<T, std::uint32_t>) {
    jw::write_u32_member(w, key, v);
  } else if constexpr (std::is_same_v<T, std::uint16_t>) {
    if (compact) {
      jw::write_u16_member_compact(w, key, v);
    } else {
      w.key(key);
      w.number(std::uint64_t{v});
    }
  } else if constexpr (std::is_same_v<T, std::int32_t>) {
    jw::write_i32_member(w, key, v);
  } else if constexpr (std::is_same_v<T, float>) {
    jw::write_f32_member(w, key, v);
  } else if constexpr (std::is_same_v<T, Value>) {
    if (!compact) {
      jw::write_value_member(w, key, v);
    } else if (v.is_object()) {
      jw::write_value_map_member_compact(w, key, v.as_object());
    } else {
      jw::write_value_entry_compact(w, key, v);
    }
  } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
    compact ? jw::write_optional_string_member_compact(w, key, v)
            : jw::write_optional_string_member(w, key, v);
  } else if constexpr (std::is_same_v<T, std::optional<bool>>) {
    compact ? jw::write_optional_bool_member_compact(w, key, v)
            : jw::write_optional_bool_entry(w, key, v);
  } else if constexpr (std::is_same_v<T, std::optional<std::uint32_t>>) {
    jw::write_optional_u32_member(w, key, v);
  } else if constexpr (std::is_same_v<T, std::optional<std::uint16_t>>) {
    if (compact) {
      jw::write_optional_u16_member_compact(w, key, v);
    } else {
      w.key(key);
      ops_of<T>()->write(w, in);
    }
  } else if constexpr (std::is_same_v<T, std::optional<float>>) {
    jw::write_optional_f32_member(w, key, v);
  } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
    jw::write_string_list_member(w, key, v);
  } else if constexpr (std::is_same_v<T, std::set<std::string>>) {
    jw::write_string_set_member(w, key, v);
  } else if constexpr (std::is_same_v<T, std::unordered_set<std::string>>) {
    jw::write_string_hash_set_member(w, key, v);
  } else if constexpr (std::is_same_v<T, std::map<std::string, std::string>>) {
    compact ? jw::write_string_map_member_compact(w, key, v) : jw::write_string_map_member(w, key, v);
  } else if constexpr (std::is_same_v<T, std::map<std::string, std::vector<std::string>>>) {
    jw::write_string_list_map_member(w, key, v);
  } else if constexpr (std::is_same_v<T, PairMap>) {
    jw::write_pair_map_member(w, key, v);
  } else if constexpr (std::is_same_v<T, std::map<std::string, PairMap>>) {
    jw::write_nested_pair_map_member(w, key, v);
  } else if constexpr (kIsRecord<T> || kIsTagged<T>) {
    jw::write_record_member(w, key, v);
  } else if constexpr (kIsEnum<T>) {
    jw::write_enum_member(w, key, v);
  } else if constexpr (IsStdOptional<T>::value) {
    using R = typename IsStdOptional<T>::Inner;
    if constexpr (kIsRecord<R> || kIsTagged<R>) {
      jw::write_optional_record_member(w, key, v);
    } else {
      w.key(key);
      ops_of<T>()->write(w, in);
    }
  } else if constexpr (IsStdVector<T>::value) {
    using R = typename IsStdVector<T>::Inner;
    if constexpr (kIsRecord<R> || kIsTagged<R>) {
      jw::write_record_list_member(w, key, v);
    } else {
      w.key(key);
      ops_of<T>()->write(w, in);
    }
  } else if constexpr (requires { typename T::mapped_type; }) {
    using M = typename T::mapped_type;
    if constexpr (std::is_same_v<T, std::map<std::string, M>> && IsStdVector<M>::value) {
      using R = typename IsStdVector<M>::Inner;
      if constexpr (kIsRecord<R> || kIsTagged<R>) {
        jw::write_record_list_map_member(w, key, v);
      } else {
        w.key(key);
        ops_of<T>()->write(w, in);
      }
    } else if constexpr (std::is_same_v<T, std::unordered_map<std::string, M>> &&
                         (kIsRecord<M> || kIsTagged<M>)) {
      jw::write_record_hash_map_member(w, key, v);
    } else {
      w.key(key);
      ops_of<T>()->write(w, in);
    }
  } else {
    w.key(key);
    ops_of<T>()->write(w, in);
  }
}

template <typename M>
void assign_from(void* to, const void* from) {
  *static_cast<M*>(to) = *static_cast<const M*>(from);
}
template <typename M>
constexpr auto assign_of() -> void (*)(void*, const void*) {
  if constexpr (std::is_copy_assignable_v<M>) {
    return &assign_from<M>;
  } else {
    return nullptr;
  }
}
template <typename T>
void reset_record(void* out) {
  *static_cast<T*>(out) = T{};
}

template <typename T>
const RecordInfo* record_info() {
  static const RecordInfo info = [] {
    constexpr auto& d = description<T>;
    constexpr std::size_t n = std::remove_cvref_t<decltype(d.fields)>::size;
    static_assert(n <= 256, "a record holds at most 256 members");
    static std::array<FieldEntry, (n == 0 ? 1 : n)> entries{};
    // Also the defaults that a reusing read gives the members a text leaves out.
    static const T probe{};
    const auto* base = reinterpret_cast<const unsigned char*>(&probe);
    std::size_t i = 0;
    std::int32_t flat = -1;
    auto offset_of = [&](const auto& m) {
      return static_cast<std::uint32_t>(reinterpret_cast<const unsigned char*>(&m) - base);
    };
    auto add = [&]<typename F>(const F& f) {
      using M = std::remove_cvref_t<decltype(probe.*(f.member))>;
      if constexpr (requires { f.key; }) {
        entries[i] = FieldEntry{f.key,          f.presence, f.omit, offset_of(probe.*(f.member)),
                                f.size ? &kUsizeOps : ops_of<M>(), nullptr};
        prepare_key(entries[i]);
        entries[i].assign = assign_of<M>();
      } else {
        static_assert(kIsRecord<M>, "a flattened member must be a described record");
        flat = static_cast<std::int32_t>(i);
        entries[i] = FieldEntry{{},          Presence::Flatten, Omit::Never,
                                offset_of(probe.*(f.member)), ops_of<M>(), &record_info<M>};
        if constexpr (requires(ValueIn& vin, Value& kept, M& m) {
                        { M::read_flattened(vin, kept, m) } -> std::same_as<bool>;
                      }) {
          entries[i].read_kept = [](ValueIn& vin, Value& kept, void* m) {
            return M::read_flattened(vin, kept, *static_cast<M*>(m));
          };
        }
      }
      ++i;
    };
    d.fields.apply([&](const auto&... f) { (add(f), ...); });
    std::uint32_t required = 0;
    bool reusable = flat < 0;
    for (std::size_t k = 0; k < n; ++k) {
      required += entries[k].presence == Presence::Required;
      reusable = reusable && entries[k].assign != nullptr;
    }
    return RecordInfo{d.name,   entries.data(),    static_cast<std::uint32_t>(n),
                      flat,     required,          &probe,
                      &reset_record<T>, reusable};
  }();
  return &info;
}

template <typename T>
const TaggedInfo* tagged_info() {
  using Var = VariantOf<T>;
  static const TaggedInfo info = [] {
    constexpr auto& d = description<T>;
    constexpr std::size_t n = std::variant_size_v<Var>;
    TaggedInfo made{
        d.name,
        d.tag,
        d.words.data(),
        static_cast<std::uint32_t>(n),
        d.fallback,
        []() -> const RecordInfo* const* {
          static const std::array<const RecordInfo*, n> records = []<std::size_t... I>(
                                                                   std::index_sequence<I...>) {
            return std::array<const RecordInfo*, n>{
                record_info<std::variant_alternative_t<I, Var>>()...};
          }(std::make_index_sequence<n>{});
          return records.data();
        },
        [](void* v, std::uint32_t index) -> void* {
          auto& var = as_variant(*static_cast<T*>(v));
          void* result = nullptr;
          [&]<std::size_t... I>(std::index_sequence<I...>) {
            ((index == I ? (result = &var.template emplace<I>(), 0) : 0), ...);
          }(std::make_index_sequence<n>{});
          return result;
        },
        [](const void* v) -> std::uint32_t {
          return static_cast<std::uint32_t>(as_variant(*static_cast<const T*>(v)).index());
        },
        [](const void* v) -> const void* {
          return std::visit([](const auto& alt) -> const void* { return &alt; },
                            as_variant(*static_cast<const T*>(v)));
        }};
    made.plain = is_plain_key(made.tag) && all_plain(made.words, made.count);
    return made;
  }();
  return &info;
}

template <typename T>
const UntaggedInfo* untagged_info() {
  using Var = VariantOf<T>;
  static const UntaggedInfo info = [] {
    constexpr std::size_t n = std::variant_size_v<Var>;
    return UntaggedInfo{
        description<T>.name,
        static_cast<std::uint32_t>(n),
        []() -> const TypeOps* const* {
          static const std::array<const TypeOps*, n> alts = []<std::size_t... I>(
                                                                std::index_sequence<I...>) {
            return std::array<const TypeOps*, n>{ops_of<std::variant_alternative_t<I, Var>>()...};
          }(std::make_index_sequence<n>{});
          return alts.data();
        },
        [](void* v, std::uint32_t index) -> void* {
          auto& var = as_variant(*static_cast<T*>(v));
          void* result = nullptr;
          [&]<std::size_t... I>(std::index_sequence<I...>) {
            ((index == I ? (result = &var.template emplace<I>(), 0) : 0), ...);
          }(std::make_index_sequence<n>{});
          return result;
        },
        [](const void* v) -> std::uint32_t {
          return static_cast<std::uint32_t>(as_variant(*static_cast<const T*>(v)).index());
        },
        [](const void* v) -> const void* {
          return std::visit([](const auto& alt) -> const void* { return &alt; },
                            as_variant(*static_cast<const T*>(v)));
        }};
  }();
  return &info;
}

template <typename E>
const EnumInfo* enum_info() {
  static const EnumInfo info = [] {
    constexpr auto& d = description<E>;
    EnumInfo made{d.words.data(), static_cast<std::uint32_t>(d.words.size()), d.fallback,
                  [](void* out, std::uint32_t i) {
                    if constexpr (std::is_enum_v<E>) {
                      *static_cast<E*>(out) = static_cast<E>(i);
                    } else {
                      *static_cast<E*>(out) = E(static_cast<typename E::Value>(i));
                    }
                  },
                  [](const void* in) {
                    return static_cast<std::uint32_t>(*static_cast<const E*>(in));
                  }};
    made.plain = all_plain(made.words, made.count);
    return made;
  }();
  return &info;
}

// The table a described type is read and written by (a RecordInfo, TaggedInfo, UntaggedInfo or
// EnumInfo; none for a custom type). One function per type holds it, with everything its making
// instantiates (the members' codecs, the defaults, the variant's alternatives), so that
// JSON_COMPILED_ONCE can declare it compiled in one unit without the codec of every type a header
// describes being instantiated in each unit that includes it.
template <typename T>
const void* info_of() {
  if constexpr (kIsRecord<T>) {
    return record_info<T>();
  } else if constexpr (kIsTagged<T>) {
    return tagged_info<T>();
  } else if constexpr (kIsUntagged<T>) {
    return untagged_info<T>();
  } else if constexpr (kIsEnum<T>) {
    return enum_info<T>();
  } else {
    return nullptr;
  }
}
template <typename T>
const RecordInfo& record_of() {
  return *static_cast<const RecordInfo*>(info_of<T>());
}

// Described types: records, tagged records, enumerations.
template <typename T>
struct Codec {
  static_assert(kIsRecord<T> || kIsTagged<T> || kIsUntagged<T> || kIsCustom<T> || kIsEnum<T>,
                "no JSON description for this type: specialise json::description<T>");
  static bool read_text(TextIn& in, void* out) {
    if constexpr (kIsRecord<T>) {
      // A record that is present starts from its own defaults, not from whatever its holder's
      // initialiser put in the member (or, reusing, ends with them where the text is silent).
      return read_record_text_over(in, record_of<T>(), out);
    } else if constexpr (kIsTagged<T>) {
      return json_reader::read_tagged(in, *static_cast<const TaggedInfo*>(info_of<T>()), out);
    } else if constexpr (kIsUntagged<T>) {
      return read_untagged_text(in, *static_cast<const UntaggedInfo*>(info_of<T>()), out);
    } else if constexpr (kIsCustom<T>) {
      return read_custom_text(in, &custom_read, out);
    } else {
      return read_enum_text(in, *static_cast<const EnumInfo*>(info_of<T>()), out);
    }
  }
  static bool read_value(ValueIn& in, Value& v, void* out) {
    if constexpr (kIsRecord<T>) {
      const RecordInfo& info = record_of<T>();
      info.reset(out);
      return read_record_value(in, v, info, out);
    } else if constexpr (kIsTagged<T>) {
      return json_reader::read_tagged(in, v, *static_cast<const TaggedInfo*>(info_of<T>()), out);
    } else if constexpr (kIsUntagged<T>) {
      return read_untagged_value(in, v, *static_cast<const UntaggedInfo*>(info_of<T>()), out);
    } else if constexpr (kIsCustom<T>) {
      return read_custom_value(in, v, &custom_read, out);
    } else {
      return read_enum_value(in, v, *static_cast<const EnumInfo*>(info_of<T>()), out);
    }
  }
  static void write(Writer& w, const void* in) {
    if constexpr (kIsRecord<T>) {
      write_record(w, record_of<T>(), in);
    } else if constexpr (kIsTagged<T>) {
      write_tagged(w, *static_cast<const TaggedInfo*>(info_of<T>()), in);
    } else if constexpr (kIsUntagged<T>) {
      write_untagged(w, *static_cast<const UntaggedInfo*>(info_of<T>()), in);
    } else if constexpr (kIsCustom<T>) {
      description<T>.write(w, *static_cast<const T*>(in));
    } else {
      write_enum(w, *static_cast<const EnumInfo*>(info_of<T>()), in);
    }
  }
  static bool custom_read(Value&& v, void* out, std::string& problem) {
    if constexpr (kIsCustom<T>) {
      auto r = description<T>.read(std::move(v));
      if (!r) {
        problem = std::move(r.error().message);
        return false;
      }
      *static_cast<T*>(out) = std::move(*r);
      return true;
    } else {
      return false;
    }
  }
  static bool read_text_fresh(TextIn& in, void* out) {
    return read_record_text(in, record_of<T>(), out);
  }
  static constexpr auto fresh_reader() -> bool (*)(TextIn&, void*) {
    if constexpr (kIsRecord<T>) {
      return &read_text_fresh;
    } else {
      return nullptr;
    }
  }
  static constexpr TypeOps ops{&read_text,     &read_value,    &write,
                               &never_none<T>, &never_none<T>, fresh_reader(),
                               &write_named_member<T>};
};

template <typename T>
struct Builtin {
  static const TypeOps* get() = delete;
};
template <>
struct Builtin<std::string> {
  static const TypeOps* get() { return &kStringOps; }
};
template <>
struct Builtin<std::filesystem::path> {
  static const TypeOps* get() { return &kPathOps; }
};
template <>
struct Builtin<bool> {
  static const TypeOps* get() { return &kBoolOps; }
};
template <>
struct Builtin<std::uint8_t> {
  static const TypeOps* get() { return &kU8Ops; }
};
template <>
struct Builtin<std::uint16_t> {
  static const TypeOps* get() { return &kU16Ops; }
};
template <>
struct Builtin<std::uint32_t> {
  static const TypeOps* get() { return &kU32Ops; }
};
template <>
struct Builtin<std::uint64_t> {
  static const TypeOps* get() { return &kU64Ops; }
};
template <>
struct Builtin<std::int32_t> {
  static const TypeOps* get() { return &kI32Ops; }
};
template <>
struct Builtin<std::int64_t> {
  static const TypeOps* get() { return &kI64Ops; }
};
template <>
struct Builtin<float> {
  static const TypeOps* get() { return &kF32Ops; }
};
template <>
struct Builtin<double> {
  static const TypeOps* get() { return &kF64Ops; }
};
template <>
struct Builtin<Value> {
  static const TypeOps* get() { return &kValueOps; }
};

template <typename T>
concept HasBuiltin = requires { Builtin<T>::get(); };

// An optional member, held in place (std::optional) or on the heap (OptionalBox): null reads as
// none, none writes as null.
template <typename O, typename T>
struct OptionalCodec {
  static bool read_text(TextIn& in, void* out) {
    if constexpr (std::is_same_v<O, std::optional<bool>>) {
      return json_reader::read_optional_bool(in, *static_cast<O*>(out));
    } else if constexpr (std::is_same_v<O, std::optional<std::uint32_t>>) {
      return json_reader::read_optional_u32(in, *static_cast<O*>(out));
    } else if constexpr (std::is_same_v<O, std::optional<std::uint64_t>>) {
      return json_reader::read_optional_u64(in, *static_cast<O*>(out));
    } else if constexpr (std::is_same_v<O, std::optional<std::int64_t>>) {
      return json_reader::read_optional_i64(in, *static_cast<O*>(out));
    } else if constexpr (std::is_same_v<O, std::optional<double>>) {
      return json_reader::read_optional_f64(in, *static_cast<O*>(out));
    } else if constexpr (std::is_same_v<O, std::optional<float>>) {
      return json_reader::read_optional_f32(in, *static_cast<O*>(out));
    } else {
      return read_optional_text(in, out);
    }
  }
  static bool read_optional_text(TextIn& in, void* out) {
    bool failed = false;
    if (take_null_text(in, failed)) {
      static_cast<O*>(out)->reset();
      return true;
    }
    if (failed) return false;
    auto& o = *static_cast<O*>(out);
    if (o.has_value() && reusing(in)) return ops_of<T>()->read_text(in, &*o);
    return read_fresh_text(ops_of<T>(), in, &o.emplace());
  }
  static bool read_value(ValueIn& in, Value& v, void* out) {
    if (buffered(in)) {
      auto& o = *static_cast<O*>(out);
      if constexpr (std::is_same_v<O, std::optional<std::string>>) {
        return json_reader::take_buffered_optional_string(in, v, o);
      } else if constexpr (std::is_same_v<O, std::optional<bool>>) {
        return json_reader::take_buffered_optional_bool(in, v, o);
      } else if constexpr (std::is_same_v<O, std::optional<float>>) {
        return json_reader::take_buffered_optional_f32(in, v, o);
      } else if constexpr (std::is_same_v<O, std::optional<std::uint16_t>>) {
        return json_reader::take_buffered_optional_u16(in, v, o);
      } else if constexpr (std::is_same_v<O, std::optional<std::uint32_t>>) {
        return json_reader::take_buffered_optional_u32(in, v, o);
      } else if constexpr (std::is_same_v<O, std::optional<Value>>) {
        return json_reader::take_buffered_optional_json_value(in, v, o);
      } else if constexpr (std::is_same_v<O, std::optional<double>>) {
        return json_reader::take_buffered_optional_f64(in, v, o);
      } else if constexpr (std::is_same_v<O, std::optional<std::uint64_t>>) {
        return json_reader::take_buffered_optional_u64(in, v, o);
      }
    }
    return read_value_as_read(in, v, out);
  }
  static bool read_value_as_read(ValueIn& in, Value& v, void* out) {
    if (v.is_null()) {
      static_cast<O*>(out)->reset();
      return true;
    }
    return ops_of<T>()->read_value(in, v, &static_cast<O*>(out)->emplace());
  }
  static void write(Writer& w, const void* in) {
    const auto& o = *static_cast<const O*>(in);
    if (o) {
      ops_of<T>()->write(w, &*o);
    } else {
      write_null(w);
    }
  }
  static bool is_none(const void* in) { return !static_cast<const O*>(in)->has_value(); }
  static bool is_empty(const void* in) {
    const auto& o = *static_cast<const O*>(in);
    return !o || ops_of<T>()->is_empty(&*o);
  }
  static constexpr TypeOps ops{&read_text, &read_value, &write,  &is_none,
                               &is_empty,  nullptr,     &write_named_member<O>};
};

template <typename T>
struct Codec<std::optional<T>> : OptionalCodec<std::optional<T>, T> {};
template <typename T>
struct Codec<OptionalBox<T>> : OptionalCodec<OptionalBox<T>, T> {};

// A member of three states: absent (the outer none), null (the inner none), or a value.
template <typename T>
struct Codec<std::optional<std::optional<T>>> {
  using O = std::optional<std::optional<T>>;
  static bool read_text(TextIn& in, void* out) {
    auto& o = *static_cast<O*>(out);
    bool failed = false;
    if (take_null_text(in, failed)) {
      o.emplace();
      return true;
    }
    if (failed) return false;
    if (o.has_value() && o->has_value() && reusing(in)) return ops_of<T>()->read_text(in, &**o);
    return read_fresh_text(ops_of<T>(), in, &o.emplace().emplace());
  }
  static bool read_value(ValueIn& in, Value& v, void* out) {
    auto& o = *static_cast<O*>(out);
    if (v.is_null()) {
      o.emplace();
      return true;
    }
    return ops_of<T>()->read_value(in, v, &o.emplace().emplace());
  }
  static void write(Writer& w, const void* in) {
    const auto& o = *static_cast<const O*>(in);
    if (o && *o) {
      ops_of<T>()->write(w, &**o);
    } else {
      write_null(w);
    }
  }
  static bool is_none(const void* in) { return !static_cast<const O*>(in)->has_value(); }
  static constexpr TypeOps ops{&read_text, &read_value, &write,  &is_none,
                               &is_none,   nullptr,     &write_named_member<O>};
};

// The room a list read from text starts with; past it the room doubles. The elements cannot be
// counted before they are read, so nothing more is reserved.
inline constexpr std::size_t kFirstRoom = 4;

// Lists and sets: a JSON array.
template <typename C, typename T>
struct SeqCodec {
  static bool read_text(TextIn& in, void* out) {
    if constexpr (std::is_same_v<C, std::vector<std::string>>) {
      return json_reader::read_string_list(in, *static_cast<C*>(out));
    } else if constexpr (std::is_same_v<C, std::vector<std::filesystem::path>>) {
      return json_reader::read_path_list(in, *static_cast<C*>(out));
    } else if constexpr (std::is_same_v<C, std::vector<std::uint16_t>>) {
      return json_reader::read_u16_list(in, *static_cast<C*>(out));
    } else if constexpr (std::is_same_v<C, std::vector<std::uint32_t>>) {
      return json_reader::read_u32_list(in, *static_cast<C*>(out));
    } else if constexpr (std::is_same_v<C, std::vector<std::uint64_t>>) {
      return json_reader::read_u64_list(in, *static_cast<C*>(out));
    } else if constexpr (std::is_same_v<C, std::vector<std::pair<std::uint64_t, std::uint64_t>>>) {
      return json_reader::read_u64_pair_list(in, *static_cast<C*>(out));
    } else {
      return read_list_text(in, out);
    }
  }
  static bool read_list_text(TextIn& in, void* out) {
    if constexpr (requires(C& cc) { cc.emplace_back(); }) {
      if (reusing(in)) return read_text_over(in, *static_cast<C*>(out));
    }
    auto& list = *static_cast<C*>(out);
    list.clear();
    if constexpr (requires(C& cc) {
                    cc.emplace_back();
                    cc.reserve(4);
                  }) {
      return read_seq_text(in, &list, [](TextIn& in, void* p) {
        auto& vec = *static_cast<C*>(p);
        if (vec.capacity() < kFirstRoom) vec.reserve(kFirstRoom);
        return read_fresh_text(ops_of<T>(), in, &vec.emplace_back());
      });
    } else {
      // Sets: each element read whole, then put in its place.
      return read_seq_text(in, out, [](TextIn& in, void* c) {
        T element{};
        if (!read_fresh_text(ops_of<T>(), in, &element)) return false;
        static_cast<C*>(c)->insert(std::move(element));
        return true;
      });
    }
  }
  // Reads into the elements the list holds, adds the rest and drops those left over.
  static bool read_text_over(TextIn& in, C& list) {
    struct Over {
      C* list;
      std::size_t used;
    };
    Over over{&list, 0};
    const bool ok = read_seq_text(in, &over, [](TextIn& in, void* p) {
      auto& o = *static_cast<Over*>(p);
      auto& vec = *o.list;
      if (o.used < vec.size()) return ops_of<T>()->read_text(in, &vec[o.used++]);
      ++o.used;
      if constexpr (requires(C& cc) { cc.reserve(4); }) {
        if (vec.capacity() < kFirstRoom) vec.reserve(kFirstRoom);
      }
      return read_fresh_text(ops_of<T>(), in, &vec.emplace_back());
    });
    while (list.size() > over.used) list.pop_back();
    return ok;
  }
  static bool read_value(ValueIn& in, Value& v, void* out) {
    if constexpr (std::is_same_v<C, std::vector<std::string>>) {
      if (buffered(in)) return json_reader::read_buffered_string_list(in, v, *static_cast<C*>(out));
    }
    return read_list_value(in, v, out);
  }
  static bool read_list_value(ValueIn& in, Value& v, void* out) {
    static_cast<C*>(out)->clear();
    return read_seq_value(
        in, v, out,
        [](void* c, std::size_t n) {
          // Never more than a mebibyte up front, however long the input claims to be.
          constexpr std::size_t kCap = std::size_t{1} << 20;
          if constexpr (requires(C& cc) { cc.reserve(n); }) {
            static_cast<C*>(c)->reserve(std::min(n, kCap / sizeof(T)));
          }
        },
        [](ValueIn& in, Value& e, void* c) {
          if constexpr (requires(C& cc) { cc.emplace_back(); }) {
            auto& vec = *static_cast<C*>(c);
            return ops_of<T>()->read_value(in, e, &vec.emplace_back());
          } else {
            T element{};
            if (!ops_of<T>()->read_value(in, e, &element)) return false;
            static_cast<C*>(c)->insert(std::move(element));
            return true;
          }
        });
  }
  static void write(Writer& w, const void* in) {
    write_begin_array(w);
    for (const auto& e : *static_cast<const C*>(in)) {
      write_element(w);
      ops_of<T>()->write(w, &e);
    }
    write_end_array(w);
  }
  static bool is_empty(const void* in) { return static_cast<const C*>(in)->empty(); }
  static constexpr TypeOps ops{&read_text, &read_value, &write,  &never_none<C>,
                               &is_empty,  nullptr,     &write_named_member<C>};
};

template <typename T, typename A>
struct Codec<std::vector<T, A>> : SeqCodec<std::vector<T, A>, T> {};
template <typename T, typename Cmp, typename A>
struct Codec<std::set<T, Cmp, A>> : SeqCodec<std::set<T, Cmp, A>, T> {};
template <typename T, typename H, typename Eq, typename A>
struct Codec<std::unordered_set<T, H, Eq, A>> : SeqCodec<std::unordered_set<T, H, Eq, A>, T> {};

// Maps from text: a JSON object; a repeated key keeps its last value.
template <typename C, typename T>
struct MapCodec {
  static bool read_text(TextIn& in, void* out) {
    if constexpr (std::is_same_v<C, std::map<std::string, std::string>>) {
      return json_reader::read_sorted_string_map(in, *static_cast<C*>(out));
    } else if constexpr (std::is_same_v<C, std::map<std::string, bool>>) {
      return json_reader::read_flag_map(in, *static_cast<C*>(out));
    } else {
      return read_map_entries_text(in, out);
    }
  }
  static bool read_map_entries_text(TextIn& in, void* out) {
    static_cast<C*>(out)->clear();
    return read_map_text(in, out, [](TextIn& in, std::string&& key, void* c) {
      T element{};
      if (!read_fresh_text(ops_of<T>(), in, &element)) return false;
      static_cast<C*>(c)->insert_or_assign(std::move(key), std::move(element));
      return true;
    });
  }
  static bool read_value(ValueIn& in, Value& v, void* out) {
    if (buffered(in)) {
      if constexpr (std::is_same_v<C, std::map<std::string, std::string>>) {
        return json_reader::take_buffered_text_map(in, v, *static_cast<C*>(out));
      } else if constexpr (std::is_same_v<C, std::map<std::string, Value>>) {
        return json_reader::take_buffered_json_map(in, v, *static_cast<C*>(out));
      }
    }
    return read_value_as_read(in, v, out);
  }
  static bool read_value_as_read(ValueIn& in, Value& v, void* out) {
    static_cast<C*>(out)->clear();
    return read_map_value(in, v, out, [](ValueIn& in, std::string&& key, Value& e, void* c) {
      T element{};
      if (!ops_of<T>()->read_value(in, e, &element)) return false;
      static_cast<C*>(c)->insert_or_assign(std::move(key), std::move(element));
      return true;
    });
  }
  static void write(Writer& w, const void* in) {
    write_begin_object(w);
    for (const auto& [k, e] : *static_cast<const C*>(in)) {
      write_key(w, k);
      ops_of<T>()->write(w, &e);
    }
    write_end_object(w);
  }
  static bool is_empty(const void* in) { return static_cast<const C*>(in)->empty(); }
  static constexpr TypeOps ops{&read_text, &read_value, &write,  &never_none<C>,
                               &is_empty,  nullptr,     &write_named_member<C>};
};

template <typename T, typename Cmp, typename A>
struct Codec<std::map<std::string, T, Cmp, A>> : MapCodec<std::map<std::string, T, Cmp, A>, T> {};
template <typename T, typename H, typename Eq, typename A>
struct Codec<std::unordered_map<std::string, T, H, Eq, A>>
    : MapCodec<std::unordered_map<std::string, T, H, Eq, A>, T> {};

template <typename A, typename B>
struct Codec<std::pair<A, B>> {
  using P = std::pair<A, B>;
  static bool read_text(TextIn& in, void* out) {
    return read_pair_text(
        in, out,
        [](TextIn& in, void* p) { return ops_of<A>()->read_text(in, &static_cast<P*>(p)->first); },
        [](TextIn& in, void* p) {
          return ops_of<B>()->read_text(in, &static_cast<P*>(p)->second);
        });
  }
  static bool read_value(ValueIn& in, Value& v, void* out) {
    return read_pair_value(
        in, v, out,
        [](ValueIn& in, Value& e, void* p) {
          return ops_of<A>()->read_value(in, e, &static_cast<P*>(p)->first);
        },
        [](ValueIn& in, Value& e, void* p) {
          return ops_of<B>()->read_value(in, e, &static_cast<P*>(p)->second);
        });
  }
  static void write(Writer& w, const void* in) {
    const auto& p = *static_cast<const P*>(in);
    write_begin_array(w);
    write_element(w);
    ops_of<A>()->write(w, &p.first);
    write_element(w);
    ops_of<B>()->write(w, &p.second);
    write_end_array(w);
  }
  static constexpr TypeOps ops{&read_text,     &read_value, &write, &never_none<P>,
                               &never_none<P>, nullptr,     &write_named_member<P>};
};

template <typename T>
struct Codec<Box<T>> {
  static bool read_text(TextIn& in, void* out) {
    return ops_of<T>()->read_text(in, &**static_cast<Box<T>*>(out));
  }
  static bool read_value(ValueIn& in, Value& v, void* out) {
    return ops_of<T>()->read_value(in, v, &**static_cast<Box<T>*>(out));
  }
  static void write(Writer& w, const void* in) {
    ops_of<T>()->write(w, &**static_cast<const Box<T>*>(in));
  }
  static bool is_none(const void* in) { return ops_of<T>()->is_none(&**static_cast<const Box<T>*>(in)); }
  static bool is_empty(const void* in) {
    return ops_of<T>()->is_empty(&**static_cast<const Box<T>*>(in));
  }
  static constexpr TypeOps ops{&read_text, &read_value, &write, &is_none, &is_empty};
};

}  // namespace detail
}  // namespace json

namespace json_reader {
inline bool take_buffered_optional_string(ValueIn& in, Value& v, std::optional<std::string>& out) {
  return json::detail::Codec<std::optional<std::string>>::read_value_as_read(in, v, &out);
}
inline bool take_buffered_optional_bool(ValueIn& in, Value& v, std::optional<bool>& out) {
  return json::detail::Codec<std::optional<bool>>::read_value_as_read(in, v, &out);
}
inline bool take_buffered_optional_f32(ValueIn& in, Value& v, std::optional<float>& out) {
  return json::detail::Codec<std::optional<float>>::read_value_as_read(in, v, &out);
}
inline bool take_buffered_optional_u16(ValueIn& in, Value& v, std::optional<std::uint16_t>& out) {
  return json::detail::Codec<std::optional<std::uint16_t>>::read_value_as_read(in, v, &out);
}
inline bool take_buffered_optional_u32(ValueIn& in, Value& v, std::optional<std::uint32_t>& out) {
  return json::detail::Codec<std::optional<std::uint32_t>>::read_value_as_read(in, v, &out);
}
inline bool take_buffered_optional_json_value(ValueIn& in, Value& v, std::optional<Value>& out) {
  return json::detail::Codec<std::optional<Value>>::read_value_as_read(in, v, &out);
}
inline bool take_buffered_text_map(ValueIn& in, Value& v, std::map<std::string, std::string>& out) {
  return json::detail::Codec<std::map<std::string, std::string>>::read_value_as_read(in, v, &out);
}
inline bool take_buffered_json_map(ValueIn& in, Value& v, std::map<std::string, Value>& out) {
  return json::detail::Codec<std::map<std::string, Value>>::read_value_as_read(in, v, &out);
}
inline bool take_buffered_optional_f64(ValueIn& in, Value& v, std::optional<double>& out) {
  return json::detail::Codec<std::optional<double>>::read_value_as_read(in, v, &out);
}
inline bool take_buffered_optional_u64(ValueIn& in, Value& v, std::optional<std::uint64_t>& out) {
  return json::detail::Codec<std::optional<std::uint64_t>>::read_value_as_read(in, v, &out);
}
inline bool read_buffered_string_list(ValueIn& in, Value& v, std::vector<std::string>& out) {
  return json::detail::Codec<std::vector<std::string>>::read_list_value(in, v, &out);
}
inline bool read_string_list(TextIn& in, std::vector<std::string>& out) {
  return json::detail::Codec<std::vector<std::string>>::read_list_text(in, &out);
}
inline bool read_path_list(TextIn& in, std::vector<std::filesystem::path>& out) {
  return json::detail::Codec<std::vector<std::filesystem::path>>::read_list_text(in, &out);
}
inline bool read_u16_list(TextIn& in, std::vector<std::uint16_t>& out) {
  return json::detail::Codec<std::vector<std::uint16_t>>::read_list_text(in, &out);
}
inline bool read_u32_list(TextIn& in, std::vector<std::uint32_t>& out) {
  return json::detail::Codec<std::vector<std::uint32_t>>::read_list_text(in, &out);
}
inline bool read_u64_list(TextIn& in, std::vector<std::uint64_t>& out) {
  return json::detail::Codec<std::vector<std::uint64_t>>::read_list_text(in, &out);
}
inline bool read_u64_pair_list(TextIn& in, std::vector<std::pair<std::uint64_t, std::uint64_t>>& out) {
  return json::detail::Codec<std::vector<std::pair<std::uint64_t, std::uint64_t>>>::read_list_text(in, &out);
}
inline bool read_optional_bool(TextIn& in, std::optional<bool>& out) {
  return json::detail::Codec<std::optional<bool>>::read_optional_text(in, &out);
}
inline bool read_optional_u32(TextIn& in, std::optional<std::uint32_t>& out) {
  return json::detail::Codec<std::optional<std::uint32_t>>::read_optional_text(in, &out);
}
inline bool read_optional_u64(TextIn& in, std::optional<std::uint64_t>& out) {
  return json::detail::Codec<std::optional<std::uint64_t>>::read_optional_text(in, &out);
}
inline bool read_optional_i64(TextIn& in, std::optional<std::int64_t>& out) {
  return json::detail::Codec<std::optional<std::int64_t>>::read_optional_text(in, &out);
}
inline bool read_optional_f64(TextIn& in, std::optional<double>& out) {
  return json::detail::Codec<std::optional<double>>::read_optional_text(in, &out);
}
inline bool read_optional_f32(TextIn& in, std::optional<float>& out) {
  return json::detail::Codec<std::optional<float>>::read_optional_text(in, &out);
}
inline bool read_sorted_string_map(TextIn& in, std::map<std::string, std::string>& out) {
  return json::detail::Codec<std::map<std::string, std::string>>::read_map_entries_text(in, &out);
}
inline bool read_flag_map(TextIn& in, std::map<std::string, bool>& out) {
  return json::detail::Codec<std::map<std::string, bool>>::read_map_entries_text(in, &out);
}
}  // namespace json_reader

namespace json {
namespace detail {

template <typename T>
const TypeOps* ops_of() {
  if constexpr (HasBuiltin<T>) {
    return Builtin<T>::get();
  } else {
    return &Codec<T>::ops;
  }
}

}  // namespace detail

// ---- Entry points -------------------------------------------------------------------------

// A byte stream read one byte at a time (an answer body as it arrives).
class ByteStream {
 public:
  virtual ~ByteStream() = default;
  // The next byte; nothing at the end of the stream; the stream's failure text.
  virtual std::expected<std::optional<std::uint8_t>, std::string> next_byte() = 0;
};

namespace detail {
bool read_stream_document(ByteStream& stream, const TypeOps* ops, void* out, Error& error);
}

// Reads a whole JSON document (one value, then only blanks) as a T. Strings must be UTF-8.
namespace detail {
template <typename T>
Result<T> read_whole(std::string_view text) {
  T out{};
  Error error;
  if (!read_document_text(text, ops_of<T>(), &out, error)) return std::unexpected(std::move(error));
  return out;
}
}  // namespace detail

}  // namespace json

namespace json_reader {
// Whole documents of the two plain maps the local files hold.
inline json::Result<std::map<std::string, bool>> read_bool_map(std::string_view text) {
  return json::detail::read_whole<std::map<std::string, bool>>(text);
}
inline json::Result<std::map<std::string, std::string>> read_string_map(std::string_view text) {
  return json::detail::read_whole<std::map<std::string, std::string>>(text);
}
}  // namespace json_reader

namespace json {

template <typename T>
Result<T> read(std::string_view text) {
  if constexpr (std::is_same_v<T, std::map<std::string, bool>>) {
    return json_reader::read_bool_map(text);
  } else if constexpr (std::is_same_v<T, std::map<std::string, std::string>>) {
    return json_reader::read_string_map(text);
  } else {
    return detail::read_whole<T>(text);
  }
}
template <typename T>
Result<T> read(const std::string& text) {
  return read<T>(std::string_view(text));
}
template <typename T>
Result<T> read(const char* text) {
  return read<T>(std::string_view(text));
}
// A byte buffer (an answer body): the same rules; every string must be valid UTF-8.
template <typename T>
Result<T> read_bytes(std::string_view bytes) {
  return read<T>(bytes);
}
// Reads a T from a value parsed beforehand (taken over). Failures carry no position.
template <typename T>
Result<T> read(Value&& value) {
  T out{};
  Error error;
  if (!detail::read_document_value(value, detail::ops_of<T>(), &out, error)) {
    return std::unexpected(std::move(error));
  }
  return out;
}
template <typename T>
Result<T> read(const Value& value) {
  return read<T>(Value(value));
}
// Reads a whole document into `out`, reusing what an earlier read left there: texts keep their
// capacity, lists and objects their elements, records and optional values their members, so
// that a reader of many documents of one shape (a list polled again and again) allocates only
// where a document outgrows the one before. The result is what `read` gives; after a failure
// `out` holds a valid value of no use.
template <typename T>
Result<void> read_into(std::string_view text, T& out) {
  Error error;
  if (!detail::read_document_text_into(text, detail::ops_of<T>(), &out, error)) {
    return std::unexpected(std::move(error));
  }
  return {};
}
template <typename T>
Result<T> read_stream(ByteStream& stream) {
  T out{};
  Error error;
  if (!detail::read_stream_document(stream, detail::ops_of<T>(), &out, error)) {
    return std::unexpected(std::move(error));
  }
  return out;
}

// Parses a whole document into the generic value.
inline Result<Value> parse(std::string_view text) { return read<Value>(text); }
// The same into a value that holds an earlier parse, reusing its texts, arrays and objects.
inline Result<void> parse_into(std::string_view text, Value& out) { return read_into(text, out); }

template <typename T>
void write(Writer& w, const T& value) {
  detail::ops_of<T>()->write(w, &value);
}
// Writes `value` as a member of the open object, by its type's named member writer.
template <typename T>
void write_member(Writer& w, std::string_view key, const T& value) {
  detail::write_named_member<T>(w, key, &value);
}
template <typename T>
std::string write_compact(const T& value) {
  if constexpr (std::is_same_v<T, std::map<std::string, std::vector<std::int64_t>>>) {
    return json_writer::write_i64_list_map_compact(value);
  } else {
    Writer w(Writer::Style::Compact);
    write(w, value);
    return w.take();
  }
}
template <typename T>
std::string write_indented(const T& value) {
  if constexpr (std::is_same_v<T, std::map<std::string, bool>>) {
    return json_writer::write_bool_map(value);
  } else {
    Writer w(Writer::Style::Indented);
    write(w, value);
    return w.take();
  }
}

}  // namespace json

// ---- Codecs compiled once ---------------------------------------------------------------
//
// A record read or written in a hundred units would otherwise have its table (and with it the
// codecs of its members, the lists and optional values it holds) compiled and optimised in each
// of them. JSON_COMPILED_ONCE(T) beside the description of T declares it compiled once, in the unit
// of T's library that defines JSON_INSTANCE_KIND empty before it includes the library's headers
// (vasdel_json_instances in cmake/VasdelTargets.cmake generates it): every other unit links to
// that copy.
#ifndef JSON_INSTANCE_KIND
#define JSON_INSTANCE_KIND extern
#endif
#define JSON_COMPILED_ONCE(T) JSON_INSTANCE_KIND template const void* ::json::detail::info_of<T>()
