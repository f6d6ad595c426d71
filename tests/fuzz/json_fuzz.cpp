// libFuzzer target: arbitrary bytes read as the generic value, as a nested record (from text,
// from a parsed value and from a byte stream), and whatever reads is written back and must read
// back the same. Malformed input must give an error, never a crash or a partial record.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "json/json.hpp"

namespace fz {

enum class Status { Open, Draft, Merged, Closed, Other };

struct Leaf {
  std::string id;
  std::optional<std::uint16_t> port;
};
struct Node;
struct Branch {
  std::vector<json::Box<Node>> children;
  float ratio = 0;
};
struct Unit {};
struct Node : std::variant<Leaf, Branch, Unit> {
  using variant::variant;
};
struct Color : std::variant<std::uint8_t, std::string> {
  using variant::variant;
};
struct Base {
  std::string id;
  std::optional<std::optional<std::string>> due;
};
struct Holder {
  Base base;
  std::int64_t when = 0;
};
struct Record {
  std::string name;
  std::optional<std::string> note;
  std::vector<std::uint32_t> numbers;
  std::map<std::string, std::pair<float, float>> sizes;
  std::optional<Node> node;
  Status status = Status::Open;
  double weight = 0;
  json::Value extra;
  std::vector<Color> colors;
  std::optional<Holder> holder;
  bool flag = false;
};

}  // namespace fz

template <>
inline constexpr auto json::description<fz::Status> =
    json::enumeration<fz::Status>("open", "draft", "merged", "closed", "other")
        .fallback_to(fz::Status::Other);
template <>
inline constexpr auto json::description<fz::Leaf> = json::record(
    "Leaf", json::required("id", &fz::Leaf::id), json::optional("port", &fz::Leaf::port));
template <>
inline constexpr auto json::description<fz::Branch> =
    json::record("Branch", json::defaulted("children", &fz::Branch::children),
                 json::defaulted("ratio", &fz::Branch::ratio));
template <>
inline constexpr auto json::description<fz::Unit> = json::record<fz::Unit>("Unit");
template <>
inline constexpr auto json::description<fz::Node> =
    json::tagged<fz::Node>("Node", "kind", "leaf", "branch", "unknown").fallback_last();
template <>
inline constexpr auto json::description<fz::Color> = json::untagged<fz::Color>("Color");
template <>
inline constexpr auto json::description<fz::Base> =
    json::record("Base", json::required("id", &fz::Base::id),
                 json::defaulted("due", &fz::Base::due).omit_none());
template <>
inline constexpr auto json::description<fz::Holder> = json::record(
    "Holder", json::flatten(&fz::Holder::base), json::defaulted("when", &fz::Holder::when));
template <>
inline constexpr auto json::description<fz::Record> = json::record(
    "Record", json::required("name", &fz::Record::name), json::optional("note", &fz::Record::note),
    json::defaulted("numbers", &fz::Record::numbers), json::defaulted("sizes", &fz::Record::sizes),
    json::optional("node", &fz::Record::node), json::defaulted("status", &fz::Record::status),
    json::defaulted("weight", &fz::Record::weight), json::defaulted("extra", &fz::Record::extra),
    json::defaulted("colors", &fz::Record::colors), json::optional("holder", &fz::Record::holder),
    json::defaulted("flag", &fz::Record::flag));

namespace {

struct Bytes : json::ByteStream {
  std::string_view data;
  std::size_t pos = 0;
  std::expected<std::optional<std::uint8_t>, std::string> next_byte() override {
    if (pos == data.size()) return std::optional<std::uint8_t>();
    return static_cast<std::uint8_t>(data[pos++]);
  }
};

void check(bool ok) {
  if (!ok) std::abort();
}

// A float beyond its range reads as an infinity and is written as null, which a float member
// does not read back: the one way a written record may not read again.
bool non_finite_float(const json::Error& e) {
  return e.message == "invalid type: null, expected f32" ||
         e.message == "invalid type: null, expected f64";
}

template <typename T>
void round_trip(const T& value) {
  const std::string compact = json::write_compact(value);
  const std::string indented = json::write_indented(value);
  auto again = json::read<T>(compact);
  if (!again && non_finite_float(again.error())) return;
  check(again.has_value());
  check(json::write_compact(*again) == compact);
  auto pretty = json::read<T>(indented);
  check(pretty.has_value());
  check(json::write_compact(*pretty) == compact);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  auto value = json::parse(text);
  if (value) {
    const std::string compact = json::write_compact(*value);
    auto again = json::parse(compact);
    check(again.has_value());
    check(json::write_compact(*again) == compact);
    auto from_value = json::read<fz::Record>(*value);
    if (from_value) round_trip(*from_value);
  } else {
    check(!value.error().message.empty());
  }

  // (A document that does not parse may still read as a record: the value of an undeclared
  // key is only scanned, so invalid UTF-8 there passes.)
  auto record = json::read<fz::Record>(text);
  if (record) round_trip(*record);

  // Tagged records read straight from the text must read exactly as when buffered.
  json::detail::set_direct_tagged(false);
  auto buffered = json::read<fz::Record>(text);
  json::detail::set_direct_tagged(true);
  check(buffered.has_value() == record.has_value());
  if (record) {
    check(json::write_compact(*buffered) == json::write_compact(*record));
  } else {
    check(buffered.error() == record.error());
  }

  Bytes stream;
  stream.data = text;
  auto streamed = json::read_stream<fz::Record>(stream);
  check(streamed.has_value() == record.has_value());
  if (!record) check(streamed.error() == record.error());
  return 0;
}
