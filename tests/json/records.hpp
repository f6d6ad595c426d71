/*
 * Plain data types paired with compile-time descriptions that tie them to JSON. Each struct, enum
 * and variant has a specialisation of json::description, which links member pointers to keys, or
 * enumerators and alternatives to names. Keys are spelled out there rather than taken from C++
 * names, so renaming a member leaves the JSON as it was, while changing a string alters it. The
 * namespace jt is closed before each group of specialisations because C++ allows them only in a
 * namespace that encloses json. A specialisation must also be declared before anything that would
 * instantiate it for that type, so keep each one close to its type.
 */
#pragma once

// Records used by the JSON tests, shaped like the host and local records they stand for.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "json/json.hpp"

namespace jt {

struct Checkout {
  std::string space_id;
  std::string name;
  bool operator==(const Checkout&) const = default;
};

// Required, defaulted, required: a one-element array names position 2.
struct Mixed {
  std::string a;
  std::string b = "dflt";
  std::string c;
  bool operator==(const Mixed&) const = default;
};

struct Relay {
  std::string url;
};

struct AllDefault {
  std::string text;
  bool flag = false;
  // Starts at 7 rather than 0, so a count left at its initialiser can be told from one that was
  // merely zeroed.
  std::uint32_t count = 7;
  std::vector<std::string> list;
  std::optional<std::string> maybe;
};

// One member for each width and signedness. u64 reaches 18446744073709551615, which neither i64
// nor a double can hold exactly, so it can't pass through either without loss. Equality on f32 and
// f64 is exact, and a NaN makes a record unequal to itself.
struct Numbers {
  std::uint8_t u8 = 0;
  std::uint16_t u16 = 0;
  std::uint32_t u32 = 0;
  std::uint64_t u64 = 0;
  std::int32_t i32 = 0;
  std::int64_t i64 = 0;
  float f32 = 0;
  double f64 = 0;
  bool operator==(const Numbers&) const = default;
};

// The order of the enumerators matters: the description lists their JSON names by position, so
// reordering here without reordering there would swap names and still compile.
enum class PullRequestStatus { Open, Draft, Merged, Closed };
enum class IconSource { Custom, Detected, Inherited, Default };
enum class Direction { Right, Down };

struct Optionals {
  std::optional<std::string> text;             // optional
  std::optional<std::uint32_t> number;         // optional and defaulted
  std::string required_text;                   // defaulted, not optional
  std::optional<PullRequestStatus> status;     // optional
  bool operator==(const Optionals&) const = default;
};

struct Containers {
  std::vector<std::string> list;
  std::set<std::string> set;
  // std::map and std::set iterate in sorted order, but the unordered_map below has no specified
  // order, so text written from several hash entries shouldn't be compared byte for byte.
  std::map<std::string, std::int64_t> map;
  std::unordered_map<std::string, std::vector<std::string>> hash;
  std::pair<float, float> size{0, 0};
  std::vector<std::filesystem::path> paths;
  json::Value any;
};

struct Pane {
  std::string pane_id;
  bool operator==(const Pane&) const = default;
};
// Declared ahead because the types are recursive: a Split has two PaneLayouts and a PaneLayout may
// be a Split. The boxes in Split break the cycle, since holding PaneLayout by value would need its
// size before it is complete.
struct PaneLayout;
struct Split {
  Direction direction = Direction::Right;
  float ratio = 0.5f;
  json::Box<PaneLayout> first;
  json::Box<PaneLayout> second;
  // Only declared here, as the body dereferences the boxes and needs PaneLayout complete. It can't
  // be defaulted in the class for the same reason.
  bool operator==(const Split&) const;
};
// A struct of its own rather than an alias, because an alias couldn't be declared ahead for Split.
// The inherited constructors let a Pane or a Split convert straight to it. Built with no argument,
// it holds the first alternative, a Pane with an empty id.
struct PaneLayout : std::variant<Pane, Split> {
  using variant::variant;
};
// Compares the layouts inside the boxes, not the boxes themselves. The casts pick std::variant's
// comparison, which checks the active alternative first and then the held value. Two Splits
// therefore come back to this operator one level down, and the recursion ends at Panes. Ratios
// must match exactly.
inline bool Split::operator==(const Split& o) const {
  return direction == o.direction && ratio == o.ratio &&
         static_cast<const std::variant<Pane, Split>&>(*first) ==
             static_cast<const std::variant<Pane, Split>&>(*o.first) &&
         static_cast<const std::variant<Pane, Split>&>(*second) ==
             static_cast<const std::variant<Pane, Split>&>(*o.second);
}

struct Glyph {
  std::string glyph;
};
struct Letter {};
struct Image {
  std::string url;
};
struct Unknown {};
using IconShape = std::variant<Glyph, Letter, Image, Unknown>;

struct Tab {
  std::string id;
  std::vector<Pane> panes;
  std::optional<PaneLayout> layout;
  // A Tab built in code starts with the first alternative, a Glyph with empty text, and not with
  // Unknown.
  IconShape icon;
};

}  // namespace jt

template <>
inline constexpr auto json::description<jt::Checkout> =
    json::record("PullRequestCheckout", json::required("spaceId", &jt::Checkout::space_id),
                 json::required("name", &jt::Checkout::name));

// Argument order gives the positions. For the array ["x"], a takes "x" at position 0, b at 1 can
// keep "dflt", and c at 2 is the first member that is both missing and required.
template <>
inline constexpr auto json::description<jt::Mixed> =
    json::record("Mixed", json::required("a", &jt::Mixed::a), json::defaulted("b", &jt::Mixed::b),
                 json::required("c", &jt::Mixed::c));

template <>
inline constexpr auto json::description<jt::Relay> =
    json::record("RelayInfo", json::required("url", &jt::Relay::url));

template <>
inline constexpr auto json::description<jt::AllDefault> = json::record(
    "AllDefault", json::defaulted("text", &jt::AllDefault::text),
    json::defaulted("flag", &jt::AllDefault::flag),
    json::defaulted("count", &jt::AllDefault::count),
    json::defaulted("list", &jt::AllDefault::list),
    json::defaulted("maybe", &jt::AllDefault::maybe));

template <>
inline constexpr auto json::description<jt::Numbers> = json::record(
    "Numbers", json::defaulted("u8", &jt::Numbers::u8), json::defaulted("u16", &jt::Numbers::u16),
    json::defaulted("u32", &jt::Numbers::u32), json::defaulted("u64", &jt::Numbers::u64),
    json::defaulted("i32", &jt::Numbers::i32), json::defaulted("i64", &jt::Numbers::i64),
    json::defaulted("f32", &jt::Numbers::f32), json::defaulted("f64", &jt::Numbers::f64));

template <>
inline constexpr auto json::description<jt::PullRequestStatus> =
    json::enumeration<jt::PullRequestStatus>("open", "draft", "merged", "closed");

// Unlike PullRequestStatus, this enum names an enumerator to fall back to.
template <>
inline constexpr auto json::description<jt::IconSource> =
    json::enumeration<jt::IconSource>("custom", "detected", "inherited", "default")
        .fallback_to(jt::IconSource::Default);

template <>
inline constexpr auto json::description<jt::Direction> =
    json::enumeration<jt::Direction>("right", "down");

// number is a std::optional yet described as defaulted, while text and status use json::optional.
// The description, not the C++ type, picks the rule for a member.
template <>
inline constexpr auto json::description<jt::Optionals> = json::record(
    "Optionals", json::optional("text", &jt::Optionals::text),
    json::defaulted("number", &jt::Optionals::number),
    json::defaulted("requiredText", &jt::Optionals::required_text),
    json::optional("status", &jt::Optionals::status));

template <>
inline constexpr auto json::description<jt::Containers> = json::record(
    "Containers", json::defaulted("list", &jt::Containers::list),
    json::defaulted("set", &jt::Containers::set), json::defaulted("map", &jt::Containers::map),
    json::defaulted("hash", &jt::Containers::hash),
    json::defaulted("size", &jt::Containers::size),
    json::defaulted("paths", &jt::Containers::paths),
    json::defaulted("any", &jt::Containers::any));

template <>
inline constexpr auto json::description<jt::Pane> =
    json::record("Pane", json::required("paneId", &jt::Pane::pane_id));

// direction is required even though the struct initialises it to Right; that initialiser serves
// Splits built in code. ratio may be left out and stays 0.5.
template <>
inline constexpr auto json::description<jt::Split> = json::record(
    "Split", json::required("direction", &jt::Split::direction),
    json::defaulted("ratio", &jt::Split::ratio), json::required("first", &jt::Split::first),
    json::required("second", &jt::Split::second));

// The names follow the order of the variant's alternatives: "pane" for Pane, "split" for Split.
template <>
inline constexpr auto json::description<jt::PaneLayout> =
    json::tagged<jt::PaneLayout>("PaneLayout", "kind", "pane", "split");

template <>
inline constexpr auto json::description<jt::Glyph> =
    json::record("Glyph", json::required("glyph", &jt::Glyph::glyph));
// With no member pointer to deduce the type from, an empty record has to name it explicitly.
template <>
inline constexpr auto json::description<jt::Letter> = json::record<jt::Letter>("Letter");
template <>
inline constexpr auto json::description<jt::Image> =
    json::record("Image", json::required("url", &jt::Image::url));
template <>
inline constexpr auto json::description<jt::Unknown> = json::record<jt::Unknown>("Unknown");

// fallback_last picks the alternative by position, so Unknown must stay at the end of IconShape;
// anything appended after it would become the fallback instead.
template <>
inline constexpr auto json::description<jt::IconShape> =
    json::tagged<jt::IconShape>("IconShape", "type", "glyph", "letter", "image", "unknown")
        .fallback_last();

template <>
inline constexpr auto json::description<jt::Tab> =
    json::record("Tab", json::required("id", &jt::Tab::id),
                 json::defaulted("panes", &jt::Tab::panes),
                 json::optional("layout", &jt::Tab::layout),
                 json::defaulted("icon", &jt::Tab::icon));

namespace jt {

// An untagged choice: a colour number, else a colour name.
struct LogColor : std::variant<std::uint8_t, std::string> {
  using variant::variant;
};

struct Entry {
  std::string id;
  std::string title;
  std::optional<std::string> parent;
};
// Holds every member of its entry in its own object.
struct Detail {
  Entry entry;
  std::vector<std::string> comments;
  // Two levels are needed to keep three states apart: an empty outer optional is absent, an outer
  // one holding an empty inner one is null, and both filled is a value. A single optional would
  // merge the first two.
  std::optional<std::optional<std::string>> due;  // absent, cleared (null) or set
};

}  // namespace jt

template <>
inline constexpr auto json::description<jt::LogColor> = json::untagged<jt::LogColor>("CheckLogColor");

template <>
inline constexpr auto json::description<jt::Entry> =
    json::record("Entry", json::required("id", &jt::Entry::id),
                 json::required("title", &jt::Entry::title),
                 json::optional("parentId", &jt::Entry::parent));

// flatten puts id, title and parentId beside comments and due, so a key added to Entry must not
// clash with one used here.
template <>
inline constexpr auto json::description<jt::Detail> =
    json::record("Detail", json::flatten(&jt::Detail::entry),
                 json::defaulted("comments", &jt::Detail::comments),
                 json::defaulted("due", &jt::Detail::due).omit_none());

namespace jt {

// A lenient member with a reader of its own: "dark" and "default" are dark, "light" light,
// anything else (a value that is no text included) the system's choice.
enum class ThemeMode { System, Dark, Light };
// Never returns an error. The is_string test comes before each as_string call, so a number or null
// goes straight to System.
inline json::Result<ThemeMode> read_theme_mode(json::Value&& v) {
  if (v.is_string() && (v.as_string() == "dark" || v.as_string() == "default")) return ThemeMode::Dark;
  if (v.is_string() && v.as_string() == "light") return ThemeMode::Light;
  return ThemeMode::System;
}
// Reading and writing isn't symmetrical for all text: "default" reads as Dark and goes out as
// "dark". "system" has no branch in the reader but still comes back as System through its last
// return.
inline void write_theme_mode(json::Writer& w, const ThemeMode& m) {
  w.string(m == ThemeMode::Dark ? "dark" : m == ThemeMode::Light ? "light" : "system");
}
// A strict one: an even number.
struct Even {
  std::uint64_t n = 0;
};
// The kind is tested before as_unsigned is called. 4 gives Even{4} and 0 passes too, while 3, text
// or a fraction gives the error. Even itself checks nothing, so the rule is kept here alone.
inline json::Result<Even> read_even(json::Value&& v) {
  if (v.kind() == json::Value::Kind::Unsigned && v.as_unsigned() % 2 == 0) return Even{v.as_unsigned()};
  return std::unexpected(json::Error{"expected an even number"});
}
inline void write_even(json::Writer& w, const Even& e) { w.number(e.n); }

struct Theme {
  ThemeMode mode = ThemeMode::System;
  std::vector<Even> evens;
};

}  // namespace jt

template <>
inline constexpr auto json::description<jt::ThemeMode> =
    json::custom<jt::ThemeMode>(&jt::read_theme_mode, &jt::write_theme_mode);
template <>
inline constexpr auto json::description<jt::Even> = json::custom<jt::Even>(&jt::read_even, &jt::write_even);
template <>
inline constexpr auto json::description<jt::Theme> =
    json::record("Theme", json::defaulted("mode", &jt::Theme::mode),
                 json::defaulted("evens", &jt::Theme::evens));

namespace jt {

// The same members held on the heap and as std::optionals: both must read and write alike.
struct HeldOptionals {
  json::OptionalBox<Pane> pane;                 // optional (a record)
  json::OptionalBox<std::uint32_t> number;      // optional and defaulted
  json::OptionalBox<PullRequestStatus> status;  // optional
  bool operator==(const HeldOptionals&) const = default;
};
struct PlainOptionals {
  std::optional<Pane> pane;
  std::optional<std::uint32_t> number;
  std::optional<PullRequestStatus> status;
};

}  // namespace jt

// Keys, their order and the choice of optional or defaulted must stay the same as for
// PlainOptionals, or the two would no longer be alike.
template <>
inline constexpr auto json::description<jt::HeldOptionals> =
    json::record("Members", json::optional("pane", &jt::HeldOptionals::pane),
                 json::defaulted("number", &jt::HeldOptionals::number),
                 json::optional("status", &jt::HeldOptionals::status));
template <>
inline constexpr auto json::description<jt::PlainOptionals> =
    json::record("Members", json::optional("pane", &jt::PlainOptionals::pane),
                 json::defaulted("number", &jt::PlainOptionals::number),
                 json::optional("status", &jt::PlainOptionals::status));

// A frame of a relay tunnel: one variant with a member of every kind a frame carries, one with
// none.
namespace jt {
struct Request {
  std::string method;
  bool stream = false;
  std::uint16_t status = 0;
  std::uint32_t number = 0;
  std::uint64_t id = 0;
  std::optional<std::string> body;
  std::optional<bool> more;
  std::optional<float> width;
  std::optional<std::uint16_t> code;
  std::optional<std::uint32_t> zoom;
  std::optional<json::Value> answers;
  std::map<std::string, std::string> headers;
  std::map<std::string, json::Value> extra;
};
struct Ping {};
struct Frame : std::variant<Request, Ping> {
  using variant::variant;
};
}  // namespace jt

template <>
inline constexpr auto json::description<jt::Request> = json::record(
    "Request", json::defaulted("method", &jt::Request::method),
    json::defaulted("stream", &jt::Request::stream), json::defaulted("status", &jt::Request::status),
    json::defaulted("number", &jt::Request::number), json::defaulted("id", &jt::Request::id),
    json::optional("body", &jt::Request::body), json::optional("more", &jt::Request::more),
    json::optional("width", &jt::Request::width), json::optional("code", &jt::Request::code),
    json::optional("zoom", &jt::Request::zoom), json::optional("answers", &jt::Request::answers),
    json::defaulted("headers", &jt::Request::headers), json::defaulted("extra", &jt::Request::extra));
template <>
inline constexpr auto json::description<jt::Ping> = json::record<jt::Ping>("Ping");
// The tag for a Request is "req", not its record name "Request"; tags match the alternatives by
// position.
template <>
inline constexpr auto json::description<jt::Frame> = json::tagged<jt::Frame>("Frame", "t", "req", "ping");
