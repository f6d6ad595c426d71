/*
 * Lets a user change the icon of an entity: a dialog holds a draft choice, colour and fill,
 * previews them and hands the result to a save callback. Clicks, text field events and picked
 * files change the draft in Picker, and the next frame is drawn from it. Catalog searches run as a
 * view task and come back as index lists for the grids. Saving turns the draft into one
 * IconChange, which the callback sends to the API from a second task. Success closes the dialog
 * and then runs the opener's step; failure keeps it open with a message.
 */
#include "views/icon_picker/icon_picker.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "api/client_spaces.hpp"
#include "core/text.hpp"
#include "state/icon_catalog.hpp"
#include "theme/colors.hpp"
#include "ui/kit/button.hpp"
#include "ui/kit/root.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/document_rows.hpp"
#include "views/blocks/entity_icon.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/runs.hpp"
#include "views/blocks/tips.hpp"
#include "views/blocks/ui/input_text.hpp"
#include "views/common/title_input.hpp"
#include "views/model/strings/text_lists.hpp"
#include "views/tasks/task_frame.hpp"

namespace views::icon_picker {

using ui::hsla;
using ui::Look;
using Cx = ui::Context<Picker>;
using records::IconShape;

namespace {

// Also the stride of render_cell_grid: 20 cells give rows of 8, 8 and 4, and the last row is
// padded with 4 fillers.
constexpr std::size_t kCellsPerRow = 8;

// Returns an owned copy, so the result stays valid after the text it was cut from changes or goes
// away.
std::string trimmed(std::string_view s) { return std::string(core::trim(s)); }

// The cast matters where char is signed: the byte 0xF0 would be -16 there and fail the comparison.
// search_catalog uses this to tell a typed emoji from typed words; an accented letter counts as
// non-ASCII too.
bool has_non_ascii(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; });
}

// Touches A to Z and nothing else, so multi-byte UTF-8 sequences survive and the locale plays no
// part. For 'S' the sum is 83 - 65 + 97 = 115, which is 's'.
std::string lower_ascii(std::string s) {
  for (char& ch : s)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return s;
}

// The shapes that take a colour and a fill. The controls, the preview and the saved body all ask
// this function, so they agree on when a colour counts.
bool is_glyph_or_letter(const IconShape& shape) {
  return std::holds_alternative<records::icon_shape::Glyph>(shape) ||
         std::holds_alternative<records::icon_shape::Letter>(shape);
}

// The pointer leads into `choice` and dangles once that choice is assigned again. It is null for
// the automatic icon, a picked file and a URL.
const IconShape* chosen_shape(const IconChoice& choice) {
  const auto* s = std::get_if<IconChoice::Shape>(&choice.value);
  return s ? &s->shape : nullptr;
}

// The shape a colour turns an automatic icon into: the kind's own glyph, the initial for workspaces.
// A workspace has no glyph of its own, and the host keeps a colour only with a shape, so "no icon"
// there is the initial it draws anyway; without it the colour picked would be lost on save.
IconShape default_icon_for_kind(entity_icon::IconKind kind) {
  if (const auto glyph = entity_icon::default_glyph(static_cast<std::uint8_t>(kind)))
    return records::icon_shape::Glyph{std::string(*glyph)};
  return records::icon_shape::Letter{};
}

// The entity as it would look with `shape`: its picture kept only for the image shape.
EntityIcon with_custom(const EntityIcon& target, const IconShape& shape, std::optional<std::string> colour,
                       bool fill_background) {
  EntityIcon out = target;
  const auto fill = fill_background ? records::IconFill::Background : records::IconFill::Icon;
  records::IconAppearance a;
  // The shape, colour and fill are set twice: here as the stored custom icon, below as the look to
  // draw. `colour` is copied here and moved from further down, so this line has to come first.
  a.custom = records::IconCustom{shape, colour, fill};
  a.source = records::IconSource::Custom;
  a.draw = shape;
  a.color = std::move(colour);
  a.fill = fill;
  out.appearance = std::move(a);
  if (!std::holds_alternative<records::icon_shape::Image>(shape)) out.picture.reset();
  return out;
}

}  // namespace

// Draws a changed copy through the ordinary icon renderer, so `target` stays as it is and a
// preview looks like the icon does elsewhere.
ui::AnyElement render_preview_icon(ui::App& app, const EntityIcon& target, const IconShape& shape,
                                   std::optional<std::string> colour, bool fill_background, float size) {
  return entity_icon::render_icon(app, with_custom(target, shape, std::move(colour), fill_background), size);
}

namespace {

// The automatic icon: the target as it is, or its kind's default when a custom icon replaced it.
EntityIcon automatic_of(const EntityIcon& target) {
  // Without a custom icon the target already shows its automatic one, perhaps with a detected
  // picture that must be kept. With a custom icon, the appearance and picture both describe that
  // icon, so both are cleared below.
  if (!target.appearance || !target.appearance->custom) return target;
  EntityIcon out = target;
  out.appearance.reset();
  out.picture.reset();
  return out;
}

// Bit 61 is set in each id, which keeps these ids apart from any id without that bit; the first is
// 2^61, the next 2^61 + 1. The atomic counter gives distinct values even to concurrent callers,
// and relaxed order is enough because nothing else is published through it.
std::uint64_t fresh_image_id() {
  static std::atomic<std::uint64_t> next{0};
  return (std::uint64_t{1} << 61) | next.fetch_add(1, std::memory_order_relaxed);
}

// Gives the format name stored next to the bytes in ImageData. The return after the switch covers
// a value outside the enumerators.
std::string_view format_word(ImageFormat f) {
  switch (f) {
    case ImageFormat::Png: return "png";
    case ImageFormat::Jpeg: return "jpeg";
    case ImageFormat::Gif: return "gif";
    case ImageFormat::Webp: return "webp";
    case ImageFormat::Ico: return "ico";
    case ImageFormat::Svg: return "svg";
  }
  return "png";
}

ui::Div small_text(const Look& look, std::string text, const theme::Color& colour) {
  return ui::div().text_size(look.px(12)).text_color(hsla(colour)).child(ui::text(std::move(text)));
}

}  // namespace

// ---- rules ----

std::optional<ImageFormat> detect_image_format(std::string_view b) {
  // `at` does no bounds check, so each test below compares the size first and relies on &&
  // stopping there. It returns unsigned values because a byte such as 0x89 would be negative in a
  // signed char.
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(b[i]); };
  if (b.size() >= 4 && at(0) == 0x89 && b.substr(1, 3) == "PNG") return ImageFormat::Png;
  if (b.size() >= 3 && b.substr(0, 3) == "GIF") return ImageFormat::Gif;
  if (b.size() >= 3 && at(0) == 0xFF && at(1) == 0xD8 && at(2) == 0xFF) return ImageFormat::Jpeg;
  // Bytes 4 to 7 of a RIFF file hold its length and are skipped. The second word is needed because
  // other formats share the container: a WAV file also starts with RIFF but has WAVE at offset 8.
  if (b.size() >= 12 && b.substr(0, 4) == "RIFF" && b.substr(8, 4) == "WEBP") return ImageFormat::Webp;
  // An icon file starts with two zero bytes and then the type 1 in little-endian order. A cursor
  // file has type 2 there and is not matched.
  if (b.size() >= 4 && at(0) == 0 && at(1) == 0 && at(2) == 1 && at(3) == 0) return ImageFormat::Ico;
  // Only the start of a text file is looked at: an SVG says so in its first few hundred bytes.
  std::string head = core::lossy_utf8(b.substr(0, std::min<std::size_t>(b.size(), 512)));
  // Blank space before the first tag is skipped, within the 512 bytes already cut off. If that
  // whole stretch is blank, the head becomes empty and no format is found.
  const auto first = head.find_first_not_of(" \t\r\n\f\v");
  head = lower_ascii(first == std::string::npos ? std::string() : head.substr(first));
  if (head.size() > 3 && head.starts_with("<svg")) return ImageFormat::Svg;
  // An XML declaration alone is not enough: the svg tag must also show up in the inspected head,
  // so other XML documents are refused. The head is in lower case by now, so the case of the tag
  // does not matter.
  if (head.size() > 4 && head.starts_with("<?xml") && head.find("<svg") != std::string::npos) return ImageFormat::Svg;
  return std::nullopt;
}

// Returns the message to show, or nothing when the file can be used. The failed read comes first
// because the later tests need a value. A file of exactly kMaxIconBytes passes, and an empty one
// is refused by the format test. apply_picked_file counts on "no problem" meaning that a format
// was detected.
std::optional<std::string> picture_problem(const core::Result<std::string>& read) {
  if (!read) return "Could not read the file (" + read.error().message() + ").";
  if (read->size() > kMaxIconBytes) return std::string("Icons can be at most 512 KB.");
  if (!detect_image_format(*read)) return std::string("Use a PNG, JPEG, GIF, WebP, ICO or SVG image.");
  return std::nullopt;
}

// Gives the word the API calls take for the owner of the icon. Any kind not listed, 1 and 2 among
// them, is treated as a space.
std::string_view owner_word(std::uint8_t kind) {
  switch (kind) {
    case 0: return "groups";
    case 3: return "workspaces";
    case 4: return "hosts";
    default: return "spaces";
  }
}

// The returned function owns its word, id and client, because it is called later from a task, when
// the caller's arguments are gone. It reads the change without consuming it, so it can be called
// again after a failed save.
SaveIcon save_icon(std::uint8_t kind, std::string id, api::client::Client api) {
  return [word = std::string(owner_word(kind)), id = std::move(id), api = std::move(api)](
             const IconChange& change) -> core::Result<void> {
    return std::visit(
        [&](const auto& c) -> core::Result<void> {
          using C = std::decay_t<decltype(c)>;
          // The last branch deletes the custom icon and is meant for Reset. It would also take any
          // alternative added to IconChange later, so a new one needs its own branch above it.
          if constexpr (std::is_same_v<C, IconChange::Custom>) return api::client::set_icon(api, word, id, c.body);
          else if constexpr (std::is_same_v<C, IconChange::Upload>) return api::client::upload_icon(api, word, id, c.bytes);
          else if constexpr (std::is_same_v<C, IconChange::Url>) return api::client::set_icon_url(api, word, id, c.url);
          else return api::client::delete_icon(api, word, id);
        },
        change.value);
  };
}

// Builds the JSON for a custom icon. A blue glyph on a filled background gets "color": "#3b82f6"
// and "fill": "background"; an emoji gets "color": null and no "fill" at all.
json::Value custom_icon_body(const IconShape& shape, const std::optional<std::string>& colour, bool fill_background) {
  json::Object body;
  using Picked = entity_icon::IconPickerShape;
  Picked picked{Picked::Image{}};  // an image: the host keeps the picture it has
  if (const auto* g = std::get_if<records::icon_shape::Glyph>(&shape)) picked.shape = Picked::Glyph{g->glyph};
  else if (std::holds_alternative<records::icon_shape::Letter>(shape)) picked.shape = Picked::Letter{};
  else if (const auto* e = std::get_if<records::icon_shape::Emoji>(&shape)) picked.shape = Picked::Emoji{e->emoji};
  body.insert("shape", picked.to_json());
  // The draft may still hold a colour from a glyph picked earlier. Testing the shape here keeps
  // that colour out of the body of an emoji or image.
  if (is_glyph_or_letter(shape)) {
    body.insert("color", colour ? json::Value(*colour) : json::Value(nullptr));
    body.insert("fill", json::Value(fill_background ? "background" : "icon"));
  } else {
    body.insert("color", json::Value(nullptr));
  }
  return json::Value(std::move(body));
}

// ---- the search ----

SearchAnswer search_catalog(const SearchQuery& query) {
  const auto& catalog = state::icon_catalog::get_catalog();
  SearchAnswer answer;
  // The query travels with its answer: the picker compares it with the field to drop late answers,
  // and the tabs read it to know whether a search is in force.
  answer.text = query.text;
  // The answer holds positions rather than copies, and the tabs use them to index the same catalog
  // while drawing. Label and id are joined with a space, so the words of a query may match either
  // of them.
  for (std::size_t i = 0; i < catalog.glyphs.size(); ++i)
    if (::strings::matches_all_words(query.text, catalog.glyphs[i].label + " " + catalog.glyphs[i].id))
      answer.glyphs.push_back(i);
  const bool typed = has_non_ascii(query.text);
  // Set when non-ASCII text was entered that the catalog does not list. The emoji tab then offers
  // the text itself as a cell, so an emoji missing from the catalog can still be chosen.
  answer.typed_emoji = typed && !catalog.find_emoji(query.text);
  for (std::size_t i = 0; i < catalog.emoji.size(); ++i) {
    const auto& e = catalog.emoji[i];
    // A pasted emoji is matched by equality with the catalog's emoji, as its name would not
    // contain it. Plain text such as "cat" is matched against the names instead.
    if (typed ? e.emoji == query.text : ::strings::matches_all_words(query.text, e.name)) answer.emoji.push_back(i);
  }
  return answer;
}

// `search` must not be null, as it is called without a test. The task's share of the function is
// released as soon as the call is over, so it does not last until the answer is delivered.
SearchAnswer run_search_step(std::shared_ptr<const SearchFunction> search, SearchQuery query) {
  SearchAnswer answer = (*search)(query);
  search.reset();
  return answer;
}

// ---- the picker ----

Picker::Picker(EntityIcon target, Cx& cx) : target_(std::move(target)) {
  // Points into the member target_, not into the parameter, which has been moved from by now. It
  // is null when the entity has no custom icon.
  const auto* custom = target_.appearance && target_.appearance->custom ? &*target_.appearance->custom : nullptr;
  const bool shaped = custom && (is_glyph_or_letter(custom->shape) ||
                                 std::holds_alternative<records::icon_shape::Emoji>(custom->shape) ||
                                 std::holds_alternative<records::icon_shape::Image>(custom->shape));
  // The dialog opens on the tab that holds the current icon. A glyph or a letter leaves tab_ at
  // its initial value, and without a known custom shape choice_ keeps its initial value too.
  if (shaped) {
    choice_ = IconChoice{IconChoice::Shape{custom->shape}};
    if (std::holds_alternative<records::icon_shape::Emoji>(custom->shape)) tab_ = PickerTab::Emoji;
    else if (std::holds_alternative<records::icon_shape::Image>(custom->shape)) tab_ = PickerTab::Image;
  }
  // Loaded for an emoji or image as well, where it has no effect: it is used once the user
  // switches to a glyph or the initial.
  if (custom) colour_ = custom->color;
  if (custom && is_glyph_or_letter(custom->shape)) {
    // The fill comes from the custom icon, else from the resolved appearance. If neither has one,
    // workspaces and hosts get a filled background and the other kinds a plain icon.
    const auto fill = custom->fill ? custom->fill : target_.appearance->fill;
    if (fill) fill_background_ = *fill == records::IconFill::Background;
    else fill_background_ = target_.kind == entity_icon::IconKind::Workspace || target_.kind == entity_icon::IconKind::Host;
  }

  // Must come after colour_ is set, since the field starts with that text. The three inputs must
  // also exist before the subscriptions below refer to them.
  colour_input_ = ui::make_form_input(cx.app(), "#3b82f6", colour_.value_or(""));
  search_input_ = ui::make_form_input(cx.app(), "Search");
  url_input_ = ui::make_form_input(cx.app(), "https://example.com/logo.png");

  subscriptions_.push_back(cx.template subscribe<ui::kit::InputChangeEvent>(
      colour_input_, [](Picker& p, ui::View<ui::kit::InputState>&, const ui::kit::InputChangeEvent&, Cx& pcx) {
        p.apply_colour_input(pcx);
      }));
  // This event brings no window, so the one stored by open_picker is looked up. When the handle is
  // unset or its window is gone, Enter does nothing.
  subscriptions_.push_back(cx.template subscribe<ui::kit::InputEnterEvent>(
      colour_input_, [](Picker& p, ui::View<ui::kit::InputState>&, const ui::kit::InputEnterEvent&, Cx& pcx) {
        if (ui::Window* w = p.window_ ? pcx.app().window(*p.window_) : nullptr) p.save(*w, pcx);
      }));
  // The address is not copied into the draft while typing; that waits for "Use URL". The redraw is
  // needed because the button is enabled or disabled by the text at drawing time.
  subscriptions_.push_back(cx.template subscribe<ui::kit::InputChangeEvent>(
      url_input_, [](Picker& p, ui::View<ui::kit::InputState>&, const ui::kit::InputChangeEvent&, Cx& pcx) {
        p.refresh_after_input(pcx);
      }));
  subscriptions_.push_back(cx.template subscribe<ui::kit::InputChangeEvent>(
      search_input_, [](Picker& p, ui::View<ui::kit::InputState>&, const ui::kit::InputChangeEvent&, Cx& pcx) {
        p.start_search(pcx);
      }));
  // The whole catalog is the first frame's grid; only typed searches wait for the background.
  answer_ = (*search_)(SearchQuery{});
}

// Compares the field with the answer on screen, not with the last search started. With "cat"
// shown, typing "cats" starts a search; going back to "cat" drops that task and leaves the grid
// alone. Since the text is trimmed, a trailing space starts nothing.
void Picker::start_search(Cx& cx) {
  SearchQuery query{trimmed(search_input_.read(cx.app()).text())};
  if (query.text == answer_.text) {
    search_task_.reset();
    return;
  }
  // Assigning the member replaces the handle of the previous search. The task gets its own query
  // and a share of the search function, so its work does not touch the picker.
  search_task_ = tasks::start_view_task(
      cx, [search = search_, query = std::move(query)]() mutable { return run_search_step(std::move(search), std::move(query)); },
      [](Picker& p, SearchAnswer answer, Cx& pcx) {
        // An answer for a text the field no longer holds is dropped; the newer search brings its own.
        if (answer.text != trimmed(p.search_input_.read(pcx.app()).text())) return;
        p.answer_ = std::move(answer);
        pcx.notify();
      });
}

// Filled again on every frame: the title names the entity, the body is the picker itself.
void Picker::render_dialog(const ui::View<Picker>& picker, ui::kit::Dialog& d, ui::Window&, ui::App& a) {
  const Look look(a);
  const auto& c = look.c();
  // The width is scaled by the zoom factor by hand, as the picker's contents are through look.px.
  d.width = 460 * look.z;
  d.keep_top = true;
  d.title = ui::AnyElement(ui::div()
                               .flex_col()
                               .gap(look.px(2))
                               .child(ui::div()
                                          .id("icon-picker-title")
                                          .text_size(look.px(13))
                                          .font_weight(500)
                                          .text_color(hsla(c.fg()))
                                          .child(ui::text("Icon for " + picker.read(a).target().name)))
                               .child(small_text(look, "An icon, an emoji or a picture; a colour for icons and initials.",
                                                 c.fg_subtle())
                                          .font_weight(400)));
  d.content.push_back(ui::AnyElement(ui::ViewElement(ui::AnyView(picker))));
  // The dialog's own footer slot is filled with an empty element, because Cancel, Save and Reset
  // are drawn by render_footer as part of the picker.
  d.footer = ui::AnyElement(ui::div());
  // Enter outside the fields does what Save does: the user who just picked a cell expects it kept.
  d.on_confirm = [picker](ui::Window& w, ui::App& app) {
    app.update(picker, [&](Picker& p, Cx& cx) { p.save(w, cx); });
  };
}

// Creates the picker, wires it up and shows its dialog. The returned view is the same one the
// dialog draws. An empty `save` is accepted and counts as success; an empty `done` is skipped.
ui::View<Picker> open_picker(EntityIcon target, SaveIcon save, IconSaved done, ui::Window& window) {
  auto& app = window.app();
  auto picker = app.new_view<Picker>([&](Cx& cx) { return Picker(std::move(target), cx); });
  // These members are set before the dialog opens: Enter in the colour field needs window_, and
  // saving needs save_ and done_.
  app.update(picker, [&](Picker& p, Cx&) {
    p.window_ = window.handle();
    p.save_ = std::move(save);
    p.done_ = std::move(done);
  });
  ui::kit::open_dialog(window, [picker](ui::kit::Dialog& d, ui::Window& w, ui::App& a) {
    Picker::render_dialog(picker, d, w, a);
  });
  window.refresh();
  return picker;
}

// Speaks of the entity's stored icon, not of the draft, so the answer does not change while the
// user clicks around. It decides whether there is anything to reset.
bool Picker::has_custom() const { return target_.appearance && target_.appearance->custom.has_value(); }

// True when the draft is the automatic icon and that icon is a picture found for the entity or
// inherited. If a custom icon is stored, the appearance describes that one and says nothing about
// the automatic icon, so the answer is false.
bool Picker::auto_picture() const {
  if (!std::holds_alternative<IconChoice::Automatic>(choice_.value)) return false;
  if (!target_.appearance || target_.appearance->custom) return false;
  const auto s = target_.appearance->source;
  return s == records::IconSource::Detected || s == records::IconSource::Inherited;
}

// The one rule behind the swatches, fill toggle, colour field and Save check. A glyph or initial
// takes a colour, and so does an automatic icon that is not a picture; emoji, images, picked files
// and URLs do not.
bool Picker::choice_takes_colour() const {
  if (const auto* shape = chosen_shape(choice_)) return is_glyph_or_letter(*shape);
  if (std::holds_alternative<IconChoice::Automatic>(choice_.value)) return !auto_picture();
  return false;
}

// Blank text is valid, because it stands for the default colour.
bool Picker::colour_text_is_invalid(std::string_view text) {
  const std::string t = trimmed(text);
  return !t.empty() && !theme::normalize_hex_color(t);
}

// Turns the draft into what is sent. A chosen shape gives Custom even if it equals the stored
// icon. An automatic draft gives Reset when a custom icon is stored, and otherwise nothing, which
// save takes as a reason to just close.
std::optional<IconChange> Picker::change() const {
  if (const auto* shape = chosen_shape(choice_))
    return IconChange{IconChange::Custom{custom_icon_body(*shape, colour_, fill_background_)}};
  if (const auto* picture = std::get_if<IconChoice::Picture>(&choice_.value))
    return IconChange{IconChange::Upload{picture->image.bytes ? *picture->image.bytes : std::string()}};
  if (const auto* url = std::get_if<IconChoice::Url>(&choice_.value)) return IconChange{IconChange::Url{url->url}};
  if (has_custom()) return IconChange{IconChange::Reset{}};
  return std::nullopt;
}

// Entry point for clicks on cells and for URLs: the draft changes first, then the window is asked
// to redraw.
void Picker::choose_icon(IconChoice choice, ui::Window& window, Cx& cx) {
  set_choice(std::move(choice), cx);
  window.refresh();
}

void Picker::set_choice(IconChoice choice, Cx& cx) {
  choice_ = std::move(choice);
  // An earlier message was about a previous file or save, so it goes away with the new choice.
  message_.reset();
  cx.notify();
}

void Picker::choose_option_byte(std::uint8_t tab, Cx& cx) {
  // A byte above Image's own value is clamped to Image before the cast. Otherwise the switch in
  // render could get a value it has no case for and draw no tab body.
  tab_ = static_cast<PickerTab>(std::min<std::uint8_t>(tab, static_cast<std::uint8_t>(PickerTab::Image)));
  cx.notify();
}

// Puts the address into the draft and no more; the API is called on save. The text is not checked
// here.
void Picker::use_url(std::string url, ui::Window& window, Cx& cx) {
  choose_icon(IconChoice{IconChoice::Url{std::move(url)}}, window, cx);
}

IconShape Picker::automatic_shape() const {
  // The automatic icon on screen may be a glyph the host chose (a detected or default one): a
  // colour or a fill changes how that glyph looks, never which glyph it is.
  if (const auto& a = target_.appearance; a && !a->custom && is_glyph_or_letter(a->draw)) return a->draw;
  // With a custom icon stored, `draw` is that icon rather than the automatic one, so the kind's
  // default is used. An automatic icon drawn as an emoji or image ends up here too.
  return default_icon_for_kind(target_.kind);
}

void Picker::choose_icon_fill(std::size_t index, Cx& cx) {
  // A fill is part of a custom icon: on the automatic icon it takes the shape that icon draws, so
  // the choice is saved rather than dropped as "nothing changed".
  if (std::holds_alternative<IconChoice::Automatic>(choice_.value))
    choice_ = IconChoice{IconChoice::Shape{automatic_shape()}};
  // Index 1 is Background and any other index is Icon, matching the values render_fill_toggle
  // passes.
  fill_background_ = index == 1;
  cx.notify();
}

void Picker::apply_colour_input(Cx& cx) {
  // A text that is not a colour yet (typing under way) leaves the colour as it was.
  const std::string text = trimmed(colour_input_.read(cx.app()).text());
  // Clearing the field means the default colour, so it removes the colour instead of keeping the
  // last valid one.
  if (text.empty()) set_colour(std::nullopt);
  else if (auto hex = theme::normalize_hex_color(text)) set_colour(*hex);
  // Notifies even when the text was not a colour, since the hint and the Save button depend on the
  // raw text.
  cx.notify();
}

void Picker::refresh_after_input(Cx& cx) { cx.notify(); }

void Picker::set_colour(std::optional<std::string> colour) {
  // A colour on an automatic icon that is not a picture: the shape it shows, in that colour.
  if (colour && std::holds_alternative<IconChoice::Automatic>(choice_.value)) {
    const auto& a = target_.appearance;
    // A detected or inherited picture cannot be tinted, so the draft stays automatic there. In the
    // other cases, such as a default glyph, the draft becomes a custom shape, because a colour can
    // be saved only as part of one.
    const bool picture_source = a && !a->custom &&
                                (a->source == records::IconSource::Detected || a->source == records::IconSource::Inherited);
    if (!picture_source) choice_ = IconChoice{IconChoice::Shape{automatic_shape()}};
  }
  // Kept whatever the choice is, so a glyph picked later appears in this colour. Removing the
  // colour never turns an automatic icon into a custom one, as the branch above needs a colour.
  colour_ = std::move(colour);
}

void Picker::choose_value(std::optional<std::string> colour, Cx& cx) {
  set_colour(std::move(colour));
  cx.notify();
}

void Picker::on_icon_tab_click(std::uint8_t tab, ui::Window& window, Cx& cx) {
  choose_option_byte(tab, cx);
  window.refresh();
}

void Picker::choose_fill(std::size_t index, Cx& cx) {
  // The segments keep their click handler while the toggle is dimmed, so clicks that do not apply
  // are dropped here; choose_icon_fill itself does not check.
  if (!choice_takes_colour()) return;
  choose_icon_fill(index, cx);
}

void Picker::on_colour_swatch_click(std::optional<std::string> colour, ui::Window& window, Cx& cx) {
  if (!choice_takes_colour()) return;
  // The field must follow the swatch: an invalid text left in it would go on blocking Save
  // although a valid colour was picked. This line also has to read `colour` before the next one
  // moves it away.
  ui::set_input_text(cx.app(), colour_input_, colour.value_or(""), &window);
  choose_value(std::move(colour), cx);
  window.refresh();
}

// Reached from the Save button, from Enter in the colour field and from the dialog's confirm
// action. The last two pass by the button's disabled state, so the conditions are tested again
// here.
void Picker::save(ui::Window& window, Cx& cx) {
  auto change = this->change();
  // A bad colour text stops the save only when the choice uses a colour; with an emoji chosen,
  // leftover text does not matter.
  if (colour_text_is_invalid(colour_input_.read(cx.app()).text()) && choice_takes_colour()) return;
  if (busy_) return;
  // Nothing to change: the dialog closes without calling the save function or the opener's step.
  if (!change) return ui::kit::close_dialog(window);
  start_save(std::move(*change), window, cx);
}

// Marks the picker busy before the task starts, so a further call to save returns early and the
// button shows its loading state. The task works on copies of the callback and the change. Its
// handle is detached rather than stored, unlike search_task_, which is kept so that a search can
// be dropped.
void Picker::start_save(IconChange change, ui::Window& window, Cx& cx) {
  busy_ = true;
  message_.reset();
  cx.notify();
  tasks::start_view_task(
      cx, window.handle(),
      [save = save_, change = std::move(change)]() { return run_save_callback(save, change); },
      [](Picker& p, core::Result<void> outcome, ui::Window& w, Cx& pcx) { p.finish_save(std::move(outcome), w, pcx); })
      .detach();
}

core::Result<void> Picker::run_save_callback(const SaveIcon& save, const IconChange& change) {
  // Without a save function there is nothing that can fail, so the flow goes on as after a
  // successful save.
  if (!save) return {};
  return save(change);
}

// Runs when the save task is over. On success busy_ stays set, because the picker is about to go
// away; on failure show_save_error clears it.
void Picker::finish_save(core::Result<void> outcome, ui::Window& window, Cx& cx) {
  if (!outcome) return show_save_error(outcome.error().message(), cx);
  // The picker goes with its dialog; the opener's step runs after it.
  auto done = done_;
  // `done` was copied to a local because closing the dialog may release this picker. From here on
  // no member should be read.
  ui::kit::close_dialog(window);
  if (done) done(window, cx.app());
}

// Clears busy_ so the user can try again. Choice, colour and fill are left as they were, so the
// retry sends the same draft.
void Picker::show_save_error(std::string text, Cx& cx) {
  busy_ = false;
  message_ = std::move(text);
  cx.notify();
}

void Picker::prompt_for_picture(ui::Window& window, Cx& cx) {
  auto prompts = window.app().services().path_prompts;
  // Where no path prompt service is provided, the upload button has no effect.
  if (!prompts) return;
  ui::PathPromptOptions options;
  options.files = true;
  options.directories = false;
  options.multiple = false;
  options.prompt = "Choose icon";
  // The system prompt may outlast the dialog. The weak view lets the picker go in the meantime
  // instead of keeping it alive until the prompt is answered.
  prompts->prompt_for_paths(options, [weak = cx.weak_view(), &app = cx.app()](
                                         std::optional<std::vector<std::filesystem::path>> picked) {
    read_picked_file(weak, std::move(picked), app);
  });
}

void Picker::read_picked_file(const ui::WeakView<Picker>& picker, std::optional<std::vector<std::filesystem::path>> picked,
                            ui::App& app) {
  // A dismissed prompt, or one that gave nothing, changes nothing.
  if (!picked || picked->empty()) return;
  // Takes the first path, as the prompt allows a single file. Binary mode matters on platforms
  // that translate line ends in text mode: the signature test and the upload need the exact bytes.
  std::ifstream in(picked->front(), std::ios::binary);
  core::Result<std::string> read = in ? core::Result<std::string>(std::string(
                                            (std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()))
                                      : core::fail(std::string(std::strerror(errno)));
  if (in.bad()) read = core::fail(std::string("read failed"));
  (void)picker.update(app, [&](Picker& p, Cx& pcx) { p.apply_picked_file(std::move(read), pcx); });
}

void Picker::apply_picked_file(core::Result<std::string> read, Cx& cx) {
  // A refused file changes the message and nothing else, so the earlier choice stays in the draft.
  if (auto problem = picture_problem(read)) {
    message_ = std::move(problem);
  } else {
    // The dereference relies on picture_problem having found a format in the same bytes. It must
    // happen before the bytes are moved into the image below.
    const auto format = *detect_image_format(*read);
    // The bytes become shared and immutable; the preview draws them from here and change() copies
    // them for the upload. Each pick gets a new image id, so choosing a second file is never
    // mistaken for the first.
    choice_ = IconChoice{IconChoice::Picture{
        ui::ImageData{std::make_shared<const std::string>(std::move(*read)), std::string(format_word(format)), fresh_image_id()}}};
    message_.reset();
  }
  cx.notify();
}

// ---- drawing ----

ui::AnyElement Picker::cell(std::string id, std::string label, ui::AnyElement content, bool selected,
                            std::optional<IconChoice> choice, Cx& cx) {
  // Both grids and the image tab build their entries here. `id` names the element and its tooltip,
  // so it has to differ between cells shown together.
  const Look look(cx.app());
  const auto& c = look.c();
  auto box = ui::div()
                 .id(id)
                 .size(look.px(36))
                 .flex_none()
                 .flex_row()
                 .items_center()
                 .justify_center()
                 .rounded(look.px(6))
                 .border(1)
                 .cursor_pointer()
                 .child(std::move(content));
  if (selected) {
    auto tint = hsla(c.accent());
    // Scales the accent's own alpha instead of replacing it: an opaque accent ends at 0.15, a half
    // transparent one at 0.075.
    tint.a *= 0.15f;
    box = std::move(box).border_color(hsla(c.accent())).bg(tint);
  } else {
    // The border is kept but transparent, so a cell does not change size when it becomes selected.
    box = std::move(box).border_color(ui::Hsla{0, 0, 0, 0}).hover(ui::HoverStyle().bg(hsla(c.hover())));
  }
  // A cell without a choice gets no click handler. The picked file's cell uses this, since it is
  // already the draft whenever it is shown.
  if (choice)
    box = std::move(box).on_click(cx.listener([choice = std::move(*choice)](Picker& p, const ui::ClickEvent&, ui::Window& w,
                                                                           Cx& pcx) { p.choose_icon(choice, w, pcx); }));
  return ui::AnyElement(ui::set_text_tooltip(std::move(box), id, std::move(label)));
}

void Picker::push_filler_cells(ui::App& app, std::vector<ui::AnyElement>& out, std::uint64_t first, std::uint64_t end) {
  // Besides skipping an empty range, this guards the unsigned subtraction below, which would wrap
  // to a huge reserve if `end` were smaller.
  if (end <= first) return;
  out.reserve(out.size() + static_cast<std::size_t>(end - first));
  const float z = Look(app).z;
  // The fillers have the size of a real cell, 36 units times the zoom, so they take up the same
  // room in the row.
  for (std::uint64_t i = first; i < end; ++i) out.push_back(ui::div().w(ui::px(36 * z)).h(ui::px(36 * z)).flex_none());
}

// Splits the cells into rows of kCellsPerRow and puts them into a box of limited height with its
// own scrolling. An empty list gives an empty box, so the tabs show their "no match" text instead
// of calling this.
ui::AnyElement Picker::render_cell_grid(ui::App& app, std::string id, std::vector<ui::AnyElement> cells) {
  const Look look(app);
  auto column = ui::div().w_full().flex_col().gap(ui::rems(0.25f));
  for (std::size_t start = 0; start < cells.size(); start += kCellsPerRow) {
    const std::size_t end = start + kCellsPerRow;
    ui::Children row_cells;
    // Moving elements out does not change cells.size(), so the padding test below still works.
    // With 10 cells the second row covers 8 to 16: it takes cells 8 and 9 and gets 6 fillers.
    for (std::size_t i = start; i < std::min(end, cells.size()); ++i) row_cells.push_back(std::move(cells[i]));
    // Empty cells keep the last row in line.
    if (cells.size() < end) push_filler_cells(app, row_cells, cells.size(), end);
    // justify_between spreads the children over the full width, which is why a short last row
    // needs fillers: two cells alone would sit at opposite edges.
    column = std::move(column).child(ui::div().w_full().flex_row().justify_between().children(std::move(row_cells)));
  }
  return ui::AnyElement(ui::div().id(id).w_full().flex_col().child(
      ui::div().id(id + "-scroll").w_full().max_h(look.px(236)).overflow_y_scroll().flex_col().child(std::move(column).flex_none())));
}

namespace {

ui::AnyElement no_match(const Look& look, std::string text) {
  return ui::AnyElement(ui::div()
                            .h(look.px(36))
                            .flex_row()
                            .items_center()
                            .text_size(look.px(12))
                            .text_color(hsla(look.c().fg_faint()))
                            .child(ui::text(std::move(text))));
}

ui::AnyElement emoji_text(const Look& look, std::string text) {
  return ui::AnyElement(ui::div().text_size(look.px(18)).child(ui::text(std::move(text))));
}

}  // namespace

// Shows the draft as it stands, next to the entity's name. Each kind of choice is drawn its own
// way, and the last branch is the URL.
ui::AnyElement Picker::render_preview(ui::App& app) {
  const Look look(app);
  const auto& c = look.c();
  ui::AnyElement preview;
  std::visit(
      [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, IconChoice::Automatic>) {
          preview = entity_icon::render_icon(app, automatic_of(target_), look.zoomed(20));
        } else if constexpr (std::is_same_v<V, IconChoice::Shape>) {
          // colour_ may hold a value while an emoji or image is chosen. It is withheld here, just
          // as custom_icon_body leaves it out when saving.
          const bool coloured = is_glyph_or_letter(v.shape);
          preview = render_preview_icon(app, target_, v.shape, coloured ? colour_ : std::nullopt, fill_background_,
                                        look.zoomed(20));
        } else if constexpr (std::is_same_v<V, IconChoice::Picture>) {
          preview = entity_icon::render_picture(app, ui::ImageSource::from_data(v.image), look.zoomed(20), false);
        } else {
          // Nothing has been downloaded for a URL at this point, so a link symbol is shown in
          // place of the picture.
          preview = ui::make_icon("link", look.zoomed(20), hsla(c.fg_subtle()));
        }
      },
      choice_.value);
  return ui::AnyElement(ui::div()
                            .id("icon-preview")
                            .flex_row()
                            .items_center()
                            .px(ui::rems(0.5f))
                            .gap(ui::rems(0.5f))
                            .h(look.px(32))
                            .rounded(look.px(6))
                            .bg(hsla(c.hover()))
                            .child(ui::div().size(look.px(20)).flex_none().flex_row().items_center().justify_center().child(
                                std::move(preview)))
                            .child(ui::div().text_size(look.px(13)).text_color(hsla(c.fg())).child(ui::text(target_.name))));
}

ui::AnyElement Picker::render_tab_row(Cx& cx) {
  const Look look(cx.app());
  auto tabs = ui::div().flex_row().gap(ui::rems(0.25f));
  const std::pair<PickerTab, const char*> kTabs[] = {
      {PickerTab::Icons, "Icons"}, {PickerTab::Emoji, "Emoji"}, {PickerTab::Image, "Image"}};
  for (const auto& [tab, label] : kTabs) tabs = std::move(tabs).child(render_tab_button(tab, label, tab_, cx.app(), cx.weak_view()));
  auto row = ui::div().flex_row().items_center().justify_between().gap(ui::rems(0.5f)).child(std::move(tabs));
  // The image tab has nothing to search. The other two share one field and one answer, so a query
  // stays in force when switching between them.
  if (tab_ != PickerTab::Image)
    row = std::move(row).child(ui::div().id("icon-search").w(look.px(160)).h(look.px(26)).child(
        ui::kit::text_input(search_input_).text_size(12 * look.z)));
  return ui::AnyElement(std::move(row));
}

// Gets an App rather than the picker's context, so the click goes through a weak view instead of
// cx.listener.
ui::AnyElement Picker::render_tab_button(PickerTab tab, std::string_view label, PickerTab current, ui::App& app,
                                  ui::WeakView<Picker> picker) {
  const Look look(app);
  const auto& c = look.c();
  auto el = ui::div()
                .id("icon-tab-" + std::string(label))
                .px(ui::rems(0.5f))
                .h(look.px(24))
                .flex_row()
                .items_center()
                .rounded(look.px(6))
                .cursor_pointer()
                .text_size(look.px(12))
                .child(ui::text(std::string(label)))
                .on_click([tab, picker = std::move(picker)](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
                  (void)picker.update_in(a, w, [tab, &w](Picker& p, Cx& pcx) {
                    p.on_icon_tab_click(static_cast<std::uint8_t>(tab), w, pcx);
                  });
                });
  if (tab == current) return std::move(el).bg(hsla(c.hover())).text_color(hsla(c.fg()));
  return std::move(el).text_color(hsla(c.fg_subtle())).hover(ui::HoverStyle().text_color(hsla(c.fg())));
}

ui::AnyElement Picker::render_icons_tab(Cx& cx) {
  const Look look(cx.app());
  const auto& catalog = state::icon_catalog::get_catalog();
  std::vector<ui::AnyElement> cells;
  const auto* shape = chosen_shape(choice_);
  // These cells are not catalog entries and would not match a query, so they appear when no search
  // is in force. The test uses the answer's text rather than the field's, so they come and go
  // together with the glyphs below.
  if (answer_.text.empty()) {
    cells.push_back(cell("icon-automatic", "Automatic", entity_icon::render_icon(cx.app(), automatic_of(target_), look.zoomed(16)),
                         std::holds_alternative<IconChoice::Automatic>(choice_.value), IconChoice{IconChoice::Automatic{}}, cx));
    // Only workspaces and hosts are offered their initial as a choice of its own.
    if (target_.kind == entity_icon::IconKind::Workspace || target_.kind == entity_icon::IconKind::Host) {
      const IconShape letter = records::icon_shape::Letter{};
      cells.push_back(cell("icon-letter", "Initial",
                           render_preview_icon(cx.app(), target_, letter, colour_, fill_background_, look.zoomed(18)),
                           shape && std::holds_alternative<records::icon_shape::Letter>(*shape), IconChoice{IconChoice::Shape{letter}}, cx));
    }
  }
  for (const std::size_t i : answer_.glyphs) {
    const auto& glyph = catalog.glyphs[i];
    const IconShape glyph_shape = records::icon_shape::Glyph{glyph.id};
    const auto* chosen = shape ? std::get_if<records::icon_shape::Glyph>(shape) : nullptr;
    // Each glyph is drawn in the draft's colour and fill, so the grid follows the colour controls.
    // With a filled background the icon is drawn at 18 instead of 16.
    cells.push_back(cell("icon-glyph-" + glyph.id, glyph.label,
                         render_preview_icon(cx.app(), target_, glyph_shape, colour_, fill_background_,
                                             look.zoomed(fill_background_ ? 18 : 16)),
                         chosen && chosen->glyph == glyph.id, IconChoice{IconChoice::Shape{glyph_shape}}, cx));
  }
  // Happens only during a search: without one, the Automatic cell is always in the list.
  if (cells.empty()) return no_match(look, "No icon matches.");
  return render_cell_grid(cx.app(), "icon-glyphs", std::move(cells));
}

ui::AnyElement Picker::render_emoji_tab(Cx& cx) {
  const Look look(cx.app());
  const auto& catalog = state::icon_catalog::get_catalog();
  const auto* shape = chosen_shape(choice_);
  const auto* chosen = shape ? std::get_if<records::icon_shape::Emoji>(shape) : nullptr;
  std::vector<ui::AnyElement> cells;
  const std::string& query = answer_.text;
  // The flag is set only for text the catalog does not contain, so this cell never repeats one
  // from the loop below.
  if (answer_.typed_emoji) {
    const IconShape emoji = records::icon_shape::Emoji{std::string(query)};
    cells.push_back(cell("emoji-typed", std::string(query), emoji_text(look, std::string(query)),
                         chosen && chosen->emoji == query, IconChoice{IconChoice::Shape{emoji}}, cx));
  }
  for (const std::size_t i : answer_.emoji) {
    const auto& e = catalog.emoji[i];
    const IconShape emoji = records::icon_shape::Emoji{e.emoji};
    // The id uses the catalog position, not the place in the results, so an emoji keeps its id
    // from one search to the next.
    cells.push_back(cell("emoji-" + std::to_string(i), e.name, emoji_text(look, e.emoji), chosen && chosen->emoji == e.emoji,
                         IconChoice{IconChoice::Shape{emoji}}, cx));
  }
  if (cells.empty()) return no_match(look, "No emoji matches. Paste or type one.");
  return render_cell_grid(cx.app(), "icon-emoji", std::move(cells));
}

ui::AnyElement Picker::render_image_tab(Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  auto column = ui::div().flex_col().gap(ui::rems(0.75f));
  auto cells = ui::div().flex_row().gap(ui::rems(0.25f));
  bool any = false;
  const bool draws_image =
      target_.appearance && std::holds_alternative<records::icon_shape::Image>(target_.appearance->draw);
  // Both are needed: a look that draws an image, and the picture itself. If the picture is
  // missing, no cell is shown for the current icon.
  if (draws_image && target_.picture) {
    auto picture = entity_icon::render_picture(cx.app(), *target_.picture, look.zoomed(20), false);
    // The same picture means different things. Without a custom icon it is the automatic one, so
    // its cell selects Automatic; otherwise it is the stored custom image, and its cell selects
    // that shape, which is saved without sending any bytes.
    if (!has_custom()) {
      cells = std::move(cells).child(cell("image-current", "Automatic: the folder's or repository's icon", std::move(picture),
                                          std::holds_alternative<IconChoice::Automatic>(choice_.value),
                                          IconChoice{IconChoice::Automatic{}}, cx));
    } else {
      const auto* shape = chosen_shape(choice_);
      cells = std::move(cells).child(cell("image-current", "This icon", std::move(picture),
                                          shape && std::holds_alternative<records::icon_shape::Image>(*shape),
                                          IconChoice{IconChoice::Shape{target_.appearance->draw}}, cx));
    }
    any = true;
  }
  // The picked file lives in choice_ alone. Its cell is therefore drawn as selected, and it goes
  // away once another choice is made.
  if (const auto* picked = std::get_if<IconChoice::Picture>(&choice_.value)) {
    cells = std::move(cells).child(cell("image-upload", "From your file",
                                        entity_icon::render_picture(cx.app(), ui::ImageSource::from_data(picked->image),
                                                                    look.zoomed(20), false),
                                        true, std::nullopt, cx));
    any = true;
  }
  if (any) column = std::move(column).child(std::move(cells));
  column = std::move(column).child(
      ui::div()
          .flex_row()
          .items_center()
          .gap(ui::rems(0.5f))
          .child(ui::kit::button("icon-upload", "Upload image\u2026")
                     .ghost()
                     .on_click(cx.listener([](Picker& p, const ui::ClickEvent&, ui::Window& w, Cx& pcx) {
                       p.prompt_for_picture(w, pcx);
                     })))
          .child(small_text(look, "PNG, JPEG, GIF, WebP, ICO or SVG, at most 512 KB.", c.fg_faint())));
  // Read again on each frame; refresh_after_input triggers that frame whenever the address
  // changes.
  const bool no_url = trimmed(url_input_.read(cx.app()).text()).empty();
  column = std::move(column).child(
      ui::div()
          .flex_row()
          .items_center()
          .gap(ui::rems(0.5f))
          .child(ui::div().id("icon-url-field").flex_1().h(look.px(28)).child(
              ui::kit::text_input(url_input_).text_size(12 * look.z)))
          .child(ui::kit::button("icon-url", "Use URL").ghost().disabled(no_url).on_click(
              cx.listener([](Picker& p, const ui::ClickEvent&, ui::Window& window, Cx& pcx) {
                // The button is disabled while the address is blank, so a click always has one.
                p.use_url(trimmed(p.url_input_.read(pcx.app()).text()), window, pcx);
              }))));
  if (const auto* url = std::get_if<IconChoice::Url>(&choice_.value))
    column = std::move(column).child(
        small_text(look, "Saving downloads " + url->url + " (or that site's favicon).", c.fg_subtle()));
  return ui::AnyElement(std::move(column));
}

// An empty `hex` stands for "no colour" throughout: it is selected when colour_ is unset, drawn as
// a ring, and clears the colour when clicked.
ui::AnyElement Picker::render_colour_swatch(std::string id, std::string name, std::string hex, bool applies, Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  // Colours are compared as text, so a typed colour lights a swatch only if its normalized form is
  // spelled exactly as in the catalog. Nothing is selected while colours do not apply.
  const bool selected = applies && (hex.empty() ? !colour_ : colour_ == hex);
  auto box = ui::div()
                 .id(id)
                 .size(look.px(20))
                 .flex_none()
                 .flex_row()
                 .items_center()
                 .justify_center()
                 .rounded_full()
                 .border(2)
                 .border_color(selected ? hsla(c.fg()) : ui::Hsla{0, 0, 0, 0});
  const auto fill = hex.empty() ? std::nullopt : entity_icon::parse_appearance_color(hex);
  // A hex value that cannot be parsed also ends up with the ring, as it has no fill to show.
  if (fill) box = std::move(box).bg(*fill);
  else
    box = std::move(box).child(
        ui::div().size(look.px(14)).rounded_full().border(1).border_color(hsla(c.fg_faint())));
  if (applies) box = std::move(box).cursor_pointer();
  else box = std::move(box).opacity(0.35f);
  // The handler is attached even to a dimmed swatch; on_colour_swatch_click ignores the click when
  // the choice takes no colour.
  box = std::move(box).on_click(cx.listener([hex](Picker& p, const ui::ClickEvent&, ui::Window& w, Cx& pcx) {
    p.on_colour_swatch_click(hex.empty() ? std::nullopt : std::optional<std::string>(hex), w, pcx);
  }));
  return ui::AnyElement(ui::set_text_tooltip(std::move(box), id, std::move(name)));
}

ui::AnyElement Picker::render_fill_toggle(bool applies, Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  // Both segments compare themselves with the same flag, so exactly one of them is lit. The
  // dimming comes from the header row in render_colour_rows.
  auto segment = [&](const char* id, const char* label, bool background) {
    const bool on = fill_background_ == background;
    auto s = ui::div()
                 .id(id)
                 .h(look.px(22))
                 .px(ui::rems(0.5f))
                 .flex_row()
                 .items_center()
                 .rounded(look.px(5))
                 .text_size(look.px(12))
                 .text_color(hsla(on ? c.fg() : c.fg_subtle()))
                 .child(ui::text(label))
                 .on_click(cx.listener([background](Picker& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
                   p.choose_fill(background ? 1 : 0, pcx);
                 }));
    if (on) s = std::move(s).bg(hsla(c.control_active()));
    if (applies) s = std::move(s).cursor_pointer();
    return s;
  };
  return ui::AnyElement(ui::div()
                            .id("icon-fill")
                            .flex_row()
                            .gap(look.px(2))
                            .p(look.px(2))
                            .rounded(look.px(6))
                            .bg(hsla(c.control()))
                            .child(segment("icon-fill-icon", "Icon", false))
                            .child(segment("icon-fill-background", "Background", true)));
}

ui::AnyElement Picker::render_colour_rows(Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  // Worked out once per frame and handed to the toggle, the swatches and the field, so they are
  // enabled or dimmed together.
  const bool applies = choice_takes_colour();
  auto header = ui::div()
                    .flex_row()
                    .items_center()
                    .justify_between()
                    .gap(ui::rems(0.5f))
                    .opacity(applies ? 1.0f : 0.4f)
                    .child(small_text(look, "Colour", c.fg_subtle()))
                    .child(render_fill_toggle(applies, cx));

  // The swatches share the row's width (about 6 px apart): with a fixed 6 px the last one falls by
  // a pixel or two onto a row of its own.
  auto swatches = ui::div().flex_row().flex_wrap().justify_between().gap_x(look.px(5)).gap_y(look.px(6));
  // Each swatch is named by its colour as the catalog writes it; the one without a colour first.
  swatches = std::move(swatches).child(render_colour_swatch("color-default", "Default colour", "", applies, cx));
  for (const auto& colour : state::icon_catalog::get_catalog().colors)
    swatches = std::move(swatches).child(render_colour_swatch("color-" + colour.hex, colour.name, colour.hex, applies, cx));
  // Equal values mean the field is out of step: disabled while colours apply, or enabled while
  // they do not. Updating only then avoids touching the input's state on each frame.
  if (colour_input_.read(cx.app()).disabled() == applies)
    cx.app().update(colour_input_, [&](ui::kit::InputState& s, ui::Context<ui::kit::InputState>&) { s.set_disabled(!applies); });
  auto row = ui::div()
                 .flex_row()
                 .items_center()
                 .gap(ui::rems(0.75f))
                 .child(ui::div().flex_1().min_w(ui::px(0)).child(std::move(swatches)))
                 .child(ui::div()
                            .id("icon-colour-field")
                            .w(look.px(110))
                            .h(look.px(28))
                            .flex_none()
                            .opacity(applies ? 1.0f : 0.5f)
                            .child(ui::kit::text_input(colour_input_).text_size(12 * look.z)));
  return ui::AnyElement(ui::div().flex_col().gap(ui::rems(0.75f)).child(std::move(header)).child(std::move(row)));
}

ui::AnyElement Picker::render_footer(Cx& cx) {
  // The same condition that makes save() return early, so the button is disabled exactly when a
  // colour text would stop the save.
  const bool invalid = colour_text_is_invalid(colour_input_.read(cx.app()).text()) && choice_takes_colour();
  auto row = ui::div().w_full().flex_row().items_center().gap(ui::rems(0.5f));
  // Offered when the stored icon is custom, whatever the draft holds at the moment.
  if (has_custom())
    row = std::move(row).child(ui::kit::button("icon-reset", "Reset to automatic")
                                   .ghost()
                                   .on_click(cx.listener([](Picker& p, const ui::ClickEvent&, ui::Window& w, Cx& pcx) {
                                     // Sends the reset directly instead of going through the
                                     // draft, so it needs no change of choice first and an invalid
                                     // colour text does not hold it back.
                                     p.start_save(IconChange{IconChange::Reset{}}, w, pcx);
                                   })));
  return ui::AnyElement(std::move(row)
                            .child(ui::div().flex_1())
                            .child(ui::kit::button("icon-cancel", "Cancel").ghost().on_click(
                                [](const ui::ClickEvent&, ui::Window& w, ui::App&) { ui::kit::close_dialog(w); }))
                            .child(ui::kit::button("icon-save", "Save")
                                       .primary()
                                       .disabled(invalid)
                                       .loading(busy_)
                                       .on_click(cx.listener([](Picker& p, const ui::ClickEvent&, ui::Window& w, Cx& pcx) {
                                         p.save(w, pcx);
                                       }))));
}

ui::AnyElement Picker::render(ui::Window&, Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  auto body = ui::div().id("icon-picker").flex_col().gap(ui::rems(0.75f)).child(render_preview(cx.app())).child(
      render_tab_row(cx));
  // Only the active tab is built. The colour rows below are drawn for all three tabs, because they
  // depend on the choice and not on the tab.
  switch (tab_) {
    case PickerTab::Icons: body = std::move(body).child(render_icons_tab(cx)); break;
    case PickerTab::Emoji: body = std::move(body).child(render_emoji_tab(cx)); break;
    case PickerTab::Image: body = std::move(body).child(render_image_tab(cx)); break;
  }
  body = std::move(body).child(render_colour_rows(cx));
  if (message_)
    body = std::move(body).child(ui::div().id("icon-message").text_size(look.px(12)).text_color(hsla(c.danger())).child(
        ui::text(*message_)));
  const bool invalid = colour_text_is_invalid(colour_input_.read(cx.app()).text());
  // At most one hint is shown, and the order counts. An automatic picture also takes no colour, so
  // it must be tested first or it would get the hint about emoji. The invalid colour comes last,
  // where the choice is known to take a colour.
  if (auto_picture())
    body = std::move(body).child(small_text(look, "A colour tints icons and initials; pick one to colour it.", c.fg_faint()));
  else if (!choice_takes_colour())
    body = std::move(body).child(small_text(look, "Emoji and pictures keep their own colours.", c.fg_faint()));
  else if (invalid)
    body = std::move(body).child(small_text(look, "Use a hex colour such as #3b82f6.", c.danger()));
  // A window too short for the whole picker scrolls its body and keeps the footer in sight, so
  // Save stays in reach at the smallest window.
  return ui::AnyElement(ui::div()
                            .flex_col()
                            .flex_1()
                            .min_h(ui::px(0))
                            .gap(ui::rems(0.75f))
                            .child(std::move(body).flex_1().min_h(ui::px(0)).overflow_y_scroll())
                            .child(ui::div().flex_none().child(render_footer(cx))));
}

}  // namespace views::icon_picker
