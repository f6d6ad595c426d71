/*
 * Decides how a workspace, folder, host or other entity is pictured, and draws it. `plan_icon`
 * reduces an identity to an `IconPlan` without touching the UI, and `render_icon` carries that
 * plan out as a picture, glyph, letter, emoji or the kind's default icon. Below them sit helpers
 * for initials, colours and glyph paths, which keep no state. Separate from that path, an app-wide
 * table keeps icon entries by id for other views to look up. The picker's chosen shape is written
 * to JSON at the end.
 */
#include "views/blocks/entity_icon.hpp"

#include <map>

#include "core/unicode_case.hpp"
#include "state/icon_catalog.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"

namespace views::entity_icon {

namespace {
// The transparent comparator `std::less<>` lets `find` take a `string_view` without building a
// string for each lookup.
struct IconEntries {
  std::map<std::string, EntityIconEntry, std::less<>> entries;
};
}  // namespace

// Merges into the table: an id already there is replaced, ids not in `entries` stay, and of
// duplicates within one batch the last wins.
void store_icon_entries(ui::App& app, std::vector<std::pair<std::string, EntityIconEntry>> entries) {
  auto& table = app.global<IconEntries>().entries;
  for (auto& [id, entry] : entries) table.insert_or_assign(std::move(id), std::move(entry));
}

// Gives a copy, so a later store does not change what the caller holds. The `has_global` test
// makes a lookup made before the table exists an ordinary miss.
std::optional<EntityIconEntry> lookup_icon_entry(ui::App& app, std::string_view id) {
  if (!app.has_global<IconEntries>()) return std::nullopt;
  const auto& table = app.global<IconEntries>().entries;
  if (auto it = table.find(id); it != table.end()) return it->second;
  return std::nullopt;
}
namespace {

// Encodes one code point as one to four bytes: a lead byte with the high bits, then six bits per
// following byte. U+00E9 gives 0xc0 | 3 = 0xc3, then 0x80 | 0x29 = 0xa9. The value is not checked,
// so callers must pass a valid code point.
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

// Surrounding blanks are trimmed first, so "  alpha" gives "A" and a name of blanks alone gives
// "W".
std::string initial_of_name(std::string_view name) {
  const std::string_view trimmed = core::trim_unicode(name);
  if (trimmed.empty()) return "W";
  return upper_first_char(trimmed);
}

// Only the first code point counts, yet the result can be longer than one character: "ß" gives
// "SS". The order matters: the multi-character mappings must be tried before the system's
// single-character ones.
std::string upper_first_char(std::string_view text) {
  if (text.empty()) return {};
  const std::u32string chars = core::utf8_to_u32(text);
  if (chars.empty()) return {};
  const char32_t first = chars.front();
  if (first >= 'a' && first <= 'z') return std::string(1, static_cast<char>(first - 'a' + 'A'));
  // Between ASCII and U+00B5 no character has an upper-case form, so the first one is returned as
  // it is, without a table lookup.
  if (first < 0xb5) return utf8(first);
  if (auto s = special_upper(first)) return std::string(*s);
  return core::to_upper_unicode(utf8(first));
}

std::string avatar_initial(std::string_view login) {
  // "app/build" gives "B"; a bare "app/" leaves nothing and gives an empty string.
  if (login.starts_with("app/")) login.remove_prefix(4);
  // The login's own first character: a name's trimming (and its "W" for a blank) is not for logins.
  return upper_first_char(login);
}

// Kind 3 is the one value without a glyph. Any number not listed, 1 included, gets "box".
std::optional<std::string_view> default_glyph(std::uint8_t owner_kind) {
  switch (owner_kind) {
    case 0: return "folder";
    case 2: return "git-branch";
    case 3: return std::nullopt;
    case 4: return "monitor";
    default: return "box";
  }
}

namespace {

using records::IconFill;

// For these kinds an icon fills its square by default, and a picture gets corners in proportion to
// its size.
bool is_badge_kind(IconKind kind) { return kind == IconKind::Workspace || kind == IconKind::Host; }

std::string_view default_icon_name(IconKind kind) {
  switch (kind) {
    case IconKind::Folder: return "folder";
    case IconKind::Space: return "space";
    case IconKind::Worktree: return "branch";
    case IconKind::Host: return "host";
    case IconKind::Brain: return "brain";
    case IconKind::Terminal: return "terminal";
    case IconKind::Workspace: break;
  }
  // `render_default_icon` handles a workspace before asking for a name, so this return mainly
  // gives every path a value.
  return "folder";
}

ui::Div square(float size) {
  return ui::div().size(ui::px(size)).flex_none().flex_row().items_center().justify_center();
}

const ui::Hsla kWhite = ui::hsla(0, 0, 1, 1);

}  // namespace

// The source shares ownership of the decoded picture and reports it ready at once, so there is no
// loading state. A null picture becomes no source, which lets callers fall back to an initial or a
// default icon.
std::optional<ui::ImageSource> picture_of(std::shared_ptr<const ui::RenderImage> picture) {
  if (!picture) return std::nullopt;
  return ui::ImageSource::custom([picture = std::move(picture)](ui::Window&, ui::App&) {
    return ui::ImageLoadResult{ui::ImageLoadResult::State::Ready, picture, {}};
  });
}

std::string glyph_asset_path(std::string_view glyph_id) { return "glyphs/" + std::string(glyph_id) + ".svg"; }

// Accepts six hex digits in either case, after trimming and any number of leading "#". "#ff8000"
// gives 0xff8000; the short form "#f80" and anything with another character give none.
std::optional<ui::Hsla> parse_appearance_color(std::string_view text) {
  std::string_view t = core::trim_unicode(text);
  while (!t.empty() && t.front() == '#') t.remove_prefix(1);
  // Exactly six digits also keep `value` within 24 bits, so the sum below cannot overflow.
  if (t.size() != 6) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : t) {
    std::uint32_t digit = 0;
    if (c >= '0' && c <= '9') digit = static_cast<std::uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f') digit = static_cast<std::uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') digit = static_cast<std::uint32_t>(c - 'A' + 10);
    else return std::nullopt;
    value = value * 16 + digit;
  }
  ui::Hsla color = ui::rgb(value);
  color.a = 1;
  return color;
}

namespace {

// The initial on a filled square with corners a quarter of its side.
ui::AnyElement initial_square(std::string_view name, float size, float text_size, ui::Hsla fill, ui::Hsla ink) {
  // The line height equals the side of the square, so the letter sits in the middle vertically.
  return ui::AnyElement(square(size)
                            .rounded(ui::px(size * 0.25f))
                            .bg(fill)
                            .text_size(ui::px(text_size))
                            .line_height(ui::px(size))
                            .font_weight(600)
                            .text_color(ink)
                            .child(ui::text(initial_of_name(name))));
}

}  // namespace

ui::AnyElement render_icon_or_initial(ui::App& app, std::string_view name, std::optional<ui::ImageSource> picture,
                                      float size, float text_size) {
  // Passing the picture as a workspace without an appearance makes `plan_icon` choose the picture
  // with badge corners. `text_size` matters only for the initial.
  if (picture) return render_icon(app, {std::nullopt, std::string(name), std::move(picture), IconKind::Workspace}, size);
  const auto& c = ui::Look(app).c();
  return initial_square(name, size, text_size, ui::hsla(c.accent()), ui::hsla(c.on_accent()));
}

// On a background the letter takes 0.6 of the size, without one 0.8: at 20 that is 12 or 16. A
// given colour fills the square under a white letter, or paints the letter itself when there is no
// square.
ui::AnyElement render_letter_badge(ui::App& app, std::string_view name, float size, std::optional<ui::Hsla> color,
                                   bool background) {
  const ui::Look look(app);
  const auto& c = look.c();
  if (background)
    return initial_square(name, size, size * 0.6f, color.value_or(ui::hsla(c.accent())),
                          color ? kWhite : ui::hsla(c.on_accent()));
  return ui::AnyElement(square(size)
                            .text_size(ui::px(size * 0.8f))
                            .line_height(ui::px(size))
                            .font_weight(600)
                            .text_color(color.value_or(ui::hsla(c.fg_subtle())))
                            .child(ui::text(initial_of_name(name))));
}

// A workspace has no icon of its own: its default is the letter badge, always filled. Other kinds
// get a named icon, and `color` wins over the theme's.
ui::AnyElement render_default_icon(ui::App& app, const IconIdentity& identity, float size, std::optional<ui::Hsla> color) {
  if (identity.kind == IconKind::Workspace) return render_letter_badge(app, identity.name, size, color, true);
  const ui::Look look(app);
  const ui::Hsla fallback = identity.kind == IconKind::Terminal ? ui::hsla(look.c().fg_faint()) : ui::hsla(look.c().fg_subtle());
  return ui::AnyElement(ui::make_icon(default_icon_name(identity.kind), size, color.value_or(fallback)));
}

ui::AnyElement render_picture(ui::App& app, ui::ImageSource picture, float size, bool badge) {
  // A badge's corners follow its size (20 gives 5); other pictures get 3 × zoom at any size.
  const float radius = badge ? size * 0.25f : 3.f * ui::Look(app).z;
  return ui::AnyElement(ui::img(std::move(picture)).size(ui::px(size)).flex_none().rounded(ui::px(radius)));
}

// Rules out cases in order and returns the plan as it stands once nothing more applies. Brain and
// Terminal ignore both appearance and picture.
IconPlan plan_icon(const IconIdentity& identity) {
  using Draw = IconPlan::Draw;
  const IconKind kind = identity.kind;
  IconPlan plan;
  if (kind == IconKind::Brain || kind == IconKind::Terminal) return plan;
  plan.badge = is_badge_kind(kind);
  if (kind == IconKind::Worktree) {
    // A worktree counts only an appearance the user's own source marks as `Custom`; otherwise even
    // its picture is ignored.
    if (!identity.appearance || identity.appearance->source != records::IconSource::Custom) return plan;
    plan.badge = false;
  }
  if (!identity.appearance) {
    if (identity.picture) plan.draw = Draw::Picture;
    return plan;
  }
  const records::IconAppearance& appearance = *identity.appearance;
  // The fill is settled from the weakest source to the strongest: the kind's default, then the
  // custom appearance's fill, then the appearance's own. A host with neither is filled; a folder
  // with neither is a plain icon.
  IconFill fill = plan.badge ? IconFill::Background : IconFill::Icon;
  if (appearance.fill) fill = *appearance.fill;
  else if (appearance.custom && appearance.custom->fill) fill = *appearance.custom->fill;
  // A colour that cannot be parsed counts as none, so drawing falls back to the theme's colours.
  const std::optional<ui::Hsla> color = appearance.color ? parse_appearance_color(*appearance.color) : std::nullopt;
  using namespace records::icon_shape;
  if (const auto* glyph = std::get_if<Glyph>(&appearance.draw)) {
    plan.color = color;
    // The colour is stored before this check, so a glyph the catalog does not know still tints the
    // default icon that replaces it.
    if (!state::icon_catalog::get_catalog().find_glyph(glyph->glyph)) return plan;
    plan.draw = Draw::Glyph;
    plan.text = glyph->glyph;
    plan.background = fill == IconFill::Background;
  } else if (std::holds_alternative<Letter>(appearance.draw)) {
    plan.draw = Draw::Letter;
    plan.color = color;
    plan.background = fill == IconFill::Background;
  } else if (const auto* emoji = std::get_if<Emoji>(&appearance.draw)) {
    plan.draw = Draw::Emoji;
    // An emoji brings its own colours, so neither colour nor fill is passed on.
    plan.text = emoji->emoji;
  } else if (std::holds_alternative<Image>(appearance.draw)) {
    // Without a loaded picture the default icon is drawn, and untinted, since the colour is not
    // stored here.
    if (identity.picture) plan.draw = Draw::Picture;
  } else {
    plan.color = color;
  }
  return plan;
}

ui::AnyElement render_icon(ui::App& app, const IconIdentity& identity, float size) {
  using Draw = IconPlan::Draw;
  const IconPlan plan = plan_icon(identity);
  const ui::Look look(app);
  const auto& c = look.c();
  switch (plan.draw) {
    case Draw::Default: return render_default_icon(app, identity, size, plan.color);
    case Draw::Letter: return render_letter_badge(app, identity.name, size, plan.color, plan.background);
    // The dereference relies on `plan_icon` choosing `Picture` only when the identity has one.
    case Draw::Picture: return render_picture(app, *identity.picture, size, plan.badge);
    case Draw::Emoji:
      return ui::AnyElement(square(size).text_size(ui::px(size * 0.85f)).line_height(ui::px(size)).child(ui::text(plan.text)));
    // Leaves the switch for the glyph drawing below, the one case that needs `path`.
    case Draw::Glyph: break;
  }
  const std::string path = glyph_asset_path(plan.text);
  // On a filled square the glyph shrinks to 0.7 of the size (14 in 20) and is white whatever the
  // fill; without one it takes the full size and the colour itself.
  if (plan.background)
    return ui::AnyElement(square(size)
                              .rounded(ui::px(size * 0.25f))
                              .bg(plan.color.value_or(ui::hsla(c.accent())))
                              .child(ui::svg().path(path).size(ui::px(size * 0.7f)).flex_none().text_color(kWhite)));
  return ui::AnyElement(ui::svg().path(path).size(ui::px(size)).flex_none().text_color(plan.color.value_or(ui::hsla(c.fg_subtle()))));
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
          // This branch takes every shape not tested above, so a new shape needs its own test or
          // it is written as an image.
          o.insert("type", "image");
        }
      },
      shape);
  return o;
}

}  // namespace views::entity_icon
