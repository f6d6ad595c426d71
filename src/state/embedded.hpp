/*
 * Gives the compiled-in JSON documents as text views, each made from a byte array and its size
 * without copying; the arrays last as long as the program, so the views may be kept.
 */
#pragma once

#include <cstddef>
#include <string_view>

// The JSON documents compiled into the program from assets/catalogs.
namespace state::embedded {

extern const unsigned char k_commands[];
extern const std::size_t k_commands_size;
extern const unsigned char k_settings_nav[];
extern const std::size_t k_settings_nav_size;
extern const unsigned char k_icon_catalog[];
extern const std::size_t k_icon_catalog_size;
extern const unsigned char k_themes[];
extern const std::size_t k_themes_size;

// The size is passed along because an array declared without a bound has no `sizeof` here.
inline std::string_view text(const unsigned char* bytes, std::size_t size) {
  return {reinterpret_cast<const char*>(bytes), size};
}
inline std::string_view command_registry() { return text(k_commands, k_commands_size); }
inline std::string_view settings_nav() { return text(k_settings_nav, k_settings_nav_size); }
inline std::string_view icon_catalog() { return text(k_icon_catalog, k_icon_catalog_size); }
inline std::string_view theme_gallery() { return text(k_themes, k_themes_size); }

}  // namespace state::embedded
