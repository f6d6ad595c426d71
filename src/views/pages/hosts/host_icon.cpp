/*
 * Turns a choice from the icon picker into the single picture text a hosts file entry can hold,
 * and saves it there. An upload is encoded, a glyph or letter is drawn as SVG, and a choice that
 * cannot be kept comes back as an error text. The picture is made completely before the registry
 * is called, so a refusal leaves the file alone. A cleared icon is a success without a picture,
 * which the save turns into a clear.
 */
#include "views/pages/hosts/host_icon.hpp"

#include "core/strings.hpp"
#include "core/unicode_case.hpp"
#include "records/hosts.hpp"
#include "remote/registry.hpp"
#include "state/icon_catalog.hpp"
#include "views/blocks/entity_icon.hpp"

namespace views::pages::hosts {

namespace {

// The opening tag is left unclosed, so that the drawing functions can add attributes before its
// ">".
constexpr std::string_view kSvgOpen =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24")";

// A value that is no object, a missing member and a member that is not text all read as empty, so
// callers need no checks of their own.
std::string text_member(const json::Value& v, std::string_view key) {
  const json::Value* m = v.is_object() ? v.find(key) : nullptr;
  return m && m->is_string() ? m->as_string() : std::string();
}

}  // namespace

std::string escape_xml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&#38;"; break;
      case '<': out += "&#60;"; break;
      case '>': out += "&#62;"; break;
      case '"': out += "&#34;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string glyph_picture(bool fill_icon, std::string_view colour, std::string_view path_elements) {
  std::string out(kSvgOpen);
  if (fill_icon) {
    out += R"( fill="none" stroke=")";
    out += colour;
    out += R"(" stroke-width="2" stroke-linecap="round" stroke-linejoin="round">)";
    out += path_elements;
  } else {
    // The glyph is scaled to 0.7 and centred: 24 × 0.7 = 16.8, which leaves 7.2, or 3.6 on each
    // side. Its stroke of 2.4 is scaled too and comes out at 1.68.
    out += R"(><rect width="24" height="24" rx="6" fill=")";
    out += colour;
    // The raw string needs its own delimiter because the text holds `)"` after the scale, which
    // would end a plain one.
    out += R"~("/><g transform="translate(3.6 3.6) scale(0.7)" fill="none" stroke="#ffffff" stroke-width="2.4" )~"
           R"(stroke-linecap="round" stroke-linejoin="round">)";
    out += path_elements;
    out += "</g>";
  }
  out += "</svg>";
  return out;
}

std::string letter_picture(bool fill_icon, std::string_view colour, std::string_view letter) {
  constexpr std::string_view kText =
      R"(<text x="12" y="12" dominant-baseline="central" text-anchor="middle" font-family="Inter, system-ui, sans-serif" )";
  std::string out(kSvgOpen);
  out += ">";
  // Both branches stop inside the `fill` attribute of the text element; the shared code below
  // closes the quote and the tag.
  if (fill_icon) {
    out += kText;
    out += R"(font-size="17" font-weight="600" fill=")";
    out += colour;
  } else {
    out += R"(<rect width="24" height="24" rx="6" fill=")";
    out += colour;
    out += R"("/>)";
    out += kText;
    out += R"(font-size="15" font-weight="600" fill="#ffffff)";
  }
  out += R"(">)";
  out += letter;
  out += "</text></svg>";
  return out;
}

core::Result<std::optional<std::string>> host_icon_picture(std::string_view display_name, const HostIconChoice& choice) {
  using Picture = std::optional<std::string>;
  if (std::holds_alternative<HostIconChoice::Url>(choice.value))
    return core::fail("Add this host to this computer's hub to take its icon from a URL.");
  if (const auto* upload = std::get_if<HostIconChoice::Upload>(&choice.value)) {
    // The size is checked first, so an oversized upload is refused without being encoded.
    if (upload->bytes.size() > kMaxHostIconBytes) return core::fail("Icons can be at most 512 KB.");
    auto encoded = remote::registry::encode_host_picture(upload->bytes);
    if (!encoded) return core::fail("Pick a PNG, JPEG, GIF, WebP or SVG image.");
    return Picture(std::move(*encoded));
  }
  if (std::holds_alternative<HostIconChoice::Clear>(choice.value)) return Picture();
  // The other three alternatives have returned by now, so this `get` cannot throw.
  const json::Value& custom = std::get<HostIconChoice::Appearance>(choice.value).custom;
  const bool fill_icon = text_member(custom, "fill") == "icon";
  const json::Value* colour_value = custom.is_object() ? custom.find("color") : nullptr;
  // An empty colour text is kept as it is: only a missing or non-text colour takes the default.
  const std::string colour = colour_value && colour_value->is_string() ? colour_value->as_string()
                             : fill_icon                               ? std::string("#8b8d98")
                                                                       : std::string("#db2777");
  const json::Value* shape = custom.is_object() ? custom.find("shape") : nullptr;
  // Without a shape the type is empty and falls through to the last refusal, as any unknown type
  // does.
  const std::string type = shape ? text_member(*shape, "type") : std::string();
  if (type == "letter") return Picture(letter_picture(fill_icon, colour, host_profile::host_initial(display_name)));
  if (type == "glyph") {
    const auto* glyph = state::icon_catalog::get_catalog().find_glyph(text_member(*shape, "glyph"));
    if (!glyph) return core::fail("Unknown icon.");
    return Picture(glyph_picture(fill_icon, colour, svg::join_path_elements(glyph->paths)));
  }
  return core::fail("Emoji need this host in this computer's hub; pick an icon or upload a picture.");
}

core::Result<void> apply_host_icon_choice(const std::string& display_name, const std::string& host_key,
                                          const HostIconChoice& choice) {
  auto picture = host_icon_picture(display_name, choice);
  if (!picture) return std::unexpected(std::move(picture.error()));
  // The outer dereference takes the result, the inner one the optional picture.
  const auto icon = *picture ? records::TextChange::set(**picture) : records::TextChange::clear();
  auto written = remote::registry::update_host_appearance(remote::registry::host_registry().hosts_file, host_key,
                                                             records::TextChange::keep(), icon);
  if (!written) return std::unexpected(std::move(written.error()));
  return {};
}

}  // namespace views::pages::hosts

namespace views::host_profile {

std::string host_initial(std::string_view display_name) {
  // Trimming serves just this blank test; the initial is taken from the name as given, then
  // escaped, so "&co" gives "&#38;".
  if (core::trim_unicode(display_name).empty()) return "H";
  return pages::hosts::escape_xml(entity_icon::initial_of_name(display_name));
}

}  // namespace views::host_profile
