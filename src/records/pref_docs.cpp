/*
 * Converts theme words to values and back, and screens a folder name. The base reader reports
 * errors, while the mode reader falls back to system.
 */
#include "records/pref_docs.hpp"

#include <array>
#include <cmath>
#include <optional>

#include "json/codec_internal.hpp"

namespace records {

core::Result<ThemeBase> theme_base::read_json(const json::Value& value) {
  static constexpr std::array<std::string_view, 3> kWords{"dark", "vesper", "light"};
  std::optional<std::string_view> word;
  if (value.is_string()) {
    word = value.as_string();
  } else if (value.is_object() && value.as_object().size() == 1 &&
             value.as_object().members().front().value.is_null()) {
    // {"vesper": null} arrives here and gives Dark; the size test has to precede front(), which
    // needs a member to exist.
    word = value.as_object().members().front().key;
  }
  if (!word) {
    std::string expected;
    json_reader::write_expected_variant_name(expected);
    return core::fail(json::detail::invalid_type(json::detail::found_of(value), expected));
  }
  if (*word == "dark" || *word == "vesper") return ThemeBase::Dark;
  if (*word == "light") return ThemeBase::Light;
  return core::fail(json::detail::unknown_variant(*word, kWords.data(), kWords.size()));
}

ThemeMode ThemeMode::read_lenient(const json::Value& value, std::span<const std::string> gallery_ids) {
  if (!value.is_string()) return system();
  const std::string& word = value.as_string();
  if (word == "system") return system();
  // "default" is accepted on reading, but word() writes it back as "dark".
  if (word == "dark" || word == "default") return {Kind::Dark, 0};
  if (word == "light") return {Kind::Light, 0};
  if (word == "custom") return {Kind::Custom, 0};
  // The index found depends on this list's order, so word() needs the same list to give back the
  // same id; with duplicate ids the first wins.
  for (std::size_t i = 0; i < gallery_ids.size(); ++i) {
    if (gallery_ids[i] == word) return of_gallery(i);
  }
  return system();
}

std::string ThemeMode::word(std::span<const std::string> gallery_ids) const {
  switch (kind) {
    case Kind::System:
      return "system";
    case Kind::Dark:
      return "dark";
    case Kind::Light:
      return "light";
    case Kind::Custom:
      return "custom";
    case Kind::Gallery:
      // Index 2 with two ids is past the end and gives "system".
      return gallery < gallery_ids.size() ? gallery_ids[gallery] : "system";
  }
  return "system";
}

}  // namespace records

namespace app_folder {

// The explicit ranges don't depend on the locale, and the bytes of a non-ASCII UTF-8 character
// fall outside them, so such a name returns true. An empty name returns false.
bool has_foreign_name_char(std::string_view name) {
  for (const char c : name) {
    const bool ascii_alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!ascii_alnum && c != '.' && c != '+' && c != '-') return true;
  }
  return false;
}

}  // namespace app_folder
