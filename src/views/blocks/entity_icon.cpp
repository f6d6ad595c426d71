#include "views/blocks/entity_icon.hpp"

#include "core/unicode_case.hpp"
#include "views/blocks/look.hpp"

namespace views::entity_icon {
namespace {

std::string utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xc0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3f));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xe0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (c & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (c & 0x3f));
  }
  return out;
}

// Upper-case mappings that give more than one character (the single-character ones come from the
// system's tables).
std::optional<std::string_view> special_upper(char32_t c) {
  switch (c) {
    case 0x00df: return "SS";
    case 0x0149: return "\u02bcN";
    case 0x01f0: return "J\u030c";
    case 0x0587: return "\u0535\u0552";
    case 0x1e96: return "H\u0331";
    case 0x1e97: return "T\u0308";
    case 0x1e98: return "W\u030a";
    case 0x1e99: return "Y\u030a";
    case 0x1e9a: return "A\u02be";
    case 0xfb00: return "FF";
    case 0xfb01: return "FI";
    case 0xfb02: return "FL";
    case 0xfb03: return "FFI";
    case 0xfb04: return "FFL";
    case 0xfb05: return "ST";
    case 0xfb06: return "ST";
    default: return std::nullopt;
  }
}

}  // namespace

std::string initial_of(std::string_view name) {
  const std::string_view trimmed = core::trim_unicode(name);
  if (trimmed.empty()) return "W";
  const std::u32string chars = core::utf8_to_u32(trimmed);
  const char32_t first = chars.front();
  if (first >= 'a' && first <= 'z') return std::string(1, static_cast<char>(first - 'a' + 'A'));
  if (first < 0xb5) return utf8(first);
  if (auto s = special_upper(first)) return std::string(*s);
  return core::to_upper_unicode(utf8(first));
}

ui::AnyElement render_icon_or_initial(ui::App& app, std::string_view name, std::optional<ui::ImageSource> image,
                                      float size, float text_size) {
  const blocks::Look look(app);
  if (image) {
    return ui::img(std::move(*image)).size(ui::px(size)).flex_none().rounded(ui::px(size * 0.25f)).object_fit(ui::ObjectFit::Cover);
  }
  return ui::div()
      .size(ui::px(size))
      .flex_none()
      .flex_row()
      .items_center()
      .justify_center()
      .rounded(ui::px(size * 0.25f))
      .bg(blocks::hsla(look.c().accent()))
      .text_size(ui::px(text_size))
      .font_weight(600)
      .text_color(blocks::hsla(look.c().on_accent()))
      .child(ui::text(initial_of(name)));
}

std::optional<std::string_view> default_glyph(std::uint8_t owner_kind) {
  switch (owner_kind) {
    case 0: return "folder";
    case 2: return "git-branch";
    case 3: return std::nullopt;
    case 4: return "monitor";
    default: return "box";
  }
}

json::Value IconPickerShape::to_json() const {
  json::Object o;
  std::visit(
      [&](const auto& s) {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, Glyph>) {
          o.insert("type", "glyph");
          o.insert("glyph", s.glyph);
        } else if constexpr (std::is_same_v<S, Letter>) {
          o.insert("type", "letter");
        } else if constexpr (std::is_same_v<S, Emoji>) {
          o.insert("type", "emoji");
          o.insert("emoji", s.emoji);
        } else {
          o.insert("type", "image");
        }
      },
      shape);
  return o;
}

}  // namespace views::entity_icon
