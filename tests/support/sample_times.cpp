/*
 * Moves the times inside a JSON seed so that its recorded moment becomes the given one. The text
 * is parsed, the distance between the two moments is applied throughout the tree by key name and
 * magnitude, and the result is written back compactly. A seed that lacks what this needs comes
 * back as the text it was.
 */
#include "support/sample_times.hpp"

#include <climits>
#include <optional>

#include "json/json.hpp"
#include "json/writer.hpp"

namespace test_support {

namespace {

// Unix seconds of this century and after, and the same in milliseconds: what the sample's times
// can be. A count or a size under a time-like key stays below both.
constexpr std::int64_t kSecondsFloor = 1'000'000'000;
constexpr std::int64_t kMillisFloor = 1'000'000'000'000;

// The capital A matters: "updatedAt" matches, "format" does not.
bool is_time_key(std::string_view key) {
  return key == "since" || key == "at" || (key.size() > 2 && key.ends_with("At"));
}

std::optional<std::int64_t> integer_of(const json::Value& v) {
  if (v.kind() == json::Value::Kind::Unsigned) {
    const auto u = v.as_unsigned();
    // A larger value would turn negative in the cast.
    if (u > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (v.kind() == json::Value::Kind::Signed) return v.as_signed();
  return std::nullopt;
}

void shift_time(json::Value& v, std::int64_t delta_ms) {
  const auto t = integer_of(v);
  if (!t) return;
  // Milliseconds are tested first, as they pass the seconds floor too. With a delta of 90'000,
  // 1'700'000'000 grows by 90 and 1'700'000'000'000 by 90'000.
  if (*t >= kMillisFloor) v = json::Value(*t + delta_ms);
  else if (*t >= kSecondsFloor) v = json::Value(*t + delta_ms / 1000);
}

void walk(json::Value& v, std::int64_t delta_ms) {
  if (v.is_array()) {
    for (auto& item : v.as_array()) walk(item, delta_ms);
  } else if (v.is_object()) {
    for (auto& m : v.as_object()) {
      // An array or object under a time key is not descended into.
      if (is_time_key(m.key)) shift_time(m.value, delta_ms);
      else walk(m.value, delta_ms);
    }
  }
}

}  // namespace

void shift_sample_times(json::Value& seed, std::int64_t delta_ms) { walk(seed, delta_ms); }

std::string seed_as_of_now(std::string_view seed_text, std::int64_t now_ms) {
  auto seed = json::parse(seed_text);
  if (!seed || !seed->is_object()) return std::string(seed_text);
  json::Value* sample = seed->as_object().find("sample");
  json::Value* as_of = sample && sample->is_object() ? sample->as_object().find("asOf") : nullptr;
  const auto at = as_of ? integer_of(*as_of) : std::nullopt;
  if (!at) return std::string(seed_text);
  // The shift assigns numbers in place and adds or removes no member, so as_of still points into
  // the tree. "asOf" is no time key and has to be set separately.
  shift_sample_times(*seed, now_ms - *at);
  *as_of = json::Value(now_ms);
  return json::write_compact(*seed);
}

}  // namespace test_support
