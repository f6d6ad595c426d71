#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include <variant>

#include "json/value.hpp"
#include "records/icons.hpp"
#include "ui/ui.hpp"

// The picture of an entity (workspace, folder, space, worktree, host, the brain, terminal): the one
// renderer every row, tab, menu and page draws it with, from the host's appearance of it, its
// uploaded picture or its kind's default; the glyph an entity gets when its icon names none; and
// the shape the icon picker saves.
namespace views::entity_icon {

enum class IconKind : std::uint8_t { Folder = 0, Space = 1, Worktree = 2, Workspace = 3, Host = 4, Brain = 5, Terminal = 6 };

// What the renderer draws from; callers fill it, the renderer only reads it.
struct IconIdentity {
  std::optional<records::IconAppearance> appearance;
  std::string name;
  std::optional<ui::ImageSource> picture;  // the uploaded picture, when loaded
  IconKind kind = IconKind::Folder;
};

// What `render_icon` draws for an identity, decided before any element is built.
struct IconPlan {
  enum class Draw : std::uint8_t { Default, Letter, Glyph, Emoji, Picture };
  Draw draw = Draw::Default;
  std::optional<ui::Hsla> color;  // the appearance's colour, where it applies
  bool background = false;        // a filled square (glyph, letter)
  bool badge = false;             // strongly rounded picture
  std::string text;               // the glyph id or the emoji
  bool operator==(const IconPlan&) const = default;
};
IconPlan plan_icon(const IconIdentity& identity);

// A picture already decoded (the sidebar's icon cache, a host's profile) as the identity's picture;
// none without one.
std::optional<ui::ImageSource> picture_of(std::shared_ptr<const ui::RenderImage> picture);

// The icons of the entities the sidebar lists (its spaces, by id), for views that know an entity
// by its id alone (a breadcrumb's ancestors): the sidebar stores every space it lists; the table
// only grows, and lives as long as the app.
using EntityIconEntry = IconIdentity;
void store_icon_entries(ui::App& app, std::vector<std::pair<std::string, EntityIconEntry>> entries);
std::optional<EntityIconEntry> lookup_icon_entry(ui::App& app, std::string_view id);

// The entity's icon as a `size` square (the caller scales it): brain and terminal always their
// default; a worktree its default unless the user chose its icon; otherwise the appearance (glyph,
// letter, emoji or picture, in its colour and fill), else the picture, else the kind's default.
ui::AnyElement render_icon(ui::App& app, const IconIdentity& identity, float size);
// The initial: on a rounded square (the colour, else accent) in white with a colour and on-accent
// without; bare in the colour, else fg-subtle.
ui::AnyElement render_letter_badge(ui::App& app, std::string_view name, float size, std::optional<ui::Hsla> color,
                                   bool background);
// An entity known by its name and perhaps a picture: the picture at `size`, else its initial on a
// `size` square in accent, the letter `text_size` high in on-accent (neither size zoomed here).
ui::AnyElement render_icon_or_initial(ui::App& app, std::string_view name, std::optional<ui::ImageSource> picture,
                                      float size, float text_size);
// The kind's own icon in `color`, else fg-subtle (terminal: fg-faint); a workspace's initial badge.
ui::AnyElement render_default_icon(ui::App& app, const IconIdentity& identity, float size, std::optional<ui::Hsla> color);
// The picture, corners size / 4 for a badge, else 3 pixels at 100 % zoom.
ui::AnyElement render_picture(ui::App& app, ui::ImageSource picture, float size, bool badge);
// "#1e90ff", "1E90FF", "##1e90ff", spaces around: six hex digits only; none for anything else.
std::optional<ui::Hsla> parse_appearance_color(std::string_view text);
// The asset path the renderer draws a catalog glyph from ("glyphs/<id>.svg").
std::string glyph_asset_path(std::string_view glyph_id);

// The name's first character in upper case after trimming white space ("docs" -> "D"; blank ->
// "W"); a character from U+00B5 on takes its full upper-case mapping ("ß" -> "SS").
std::string initial_of_name(std::string_view name);
// The text's first character in upper case, as `initial_of_name` takes it, without trimming; empty for
// an empty text.
std::string upper_first_char(std::string_view text);
// The letter of an avatar without a picture: the login's first character upper-cased (full
// mapping: "ß" gives "SS"), a bot's "app/" prefix left out; empty for an empty login or "app/".
std::string avatar_initial(std::string_view login);

// The glyph of an owner kind whose icon names none: 0 "folder", 2 "git-branch", 4 "monitor",
// 3 none, every other "box".
std::optional<std::string_view> default_glyph(std::uint8_t owner_kind);

// The shape chosen in the icon picker.
struct IconPickerShape {
  struct Glyph {
    std::string glyph;
  };
  struct Letter {};
  struct Emoji {
    std::string emoji;
  };
  struct Image {};
  std::variant<Glyph, Letter, Emoji, Image> shape;

  // {"type": "glyph", "glyph": …}, {"type": "letter"}, {"type": "emoji", "emoji": …},
  // {"type": "image"}: sent to the host as the saved icon's "shape".
  json::Value to_json() const;
};

}  // namespace views::entity_icon
