#pragma once

#include <filesystem>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "api/client.hpp"
#include "core/error.hpp"
#include "json/value.hpp"
#include "records/icons.hpp"
#include "ui/kit/root.hpp"
#include "ui/kit/text_input.hpp"
#include "ui/ui.hpp"
#include "views/blocks/entity_icon.hpp"

// The icon picker: a dialog in which the user chooses how one entity (a workspace, a space, a
// host...) is drawn: automatic, a catalog glyph or the initial in a colour, an emoji, or a picture
// from a file or an address. It never calls the host itself: its opener hands it the save step
// (run in the background with the chosen change) and what to do once the host took it.
namespace views::icon_picker {

using EntityIcon = entity_icon::IconIdentity;

enum class PickerTab : std::uint8_t { Icons = 0, Emoji = 1, Image = 2 };

// The pending choice.
struct IconChoice {
  struct Automatic {
    bool operator==(const Automatic&) const = default;
  };
  struct Shape {
    records::IconShape shape;
    bool operator==(const Shape&) const = default;
  };
  // A picture read from a file: its bytes as read, and the same bytes to draw.
  struct Picture {
    ui::ImageData image;
    bool operator==(const Picture& o) const { return image.id == o.image.id; }
  };
  struct Url {
    std::string url;
    bool operator==(const Url&) const = default;
  };
  std::variant<Automatic, Shape, Picture, Url> value;
  bool operator==(const IconChoice&) const = default;
};

// What a save hands the opener's save step.
struct IconChange {
  struct Custom {
    json::Value body;  // {"shape", "color", "fill"?}
  };
  struct Upload {
    std::string bytes;
  };
  struct Url {
    std::string url;
  };
  struct Reset {};
  std::variant<Custom, Upload, Url, Reset> value;
};

// Runs in the background, once per save; its error's text is shown in the picker.
using SaveIcon = std::function<core::Result<void>(const IconChange&)>;
using IconSaved = std::function<void(ui::Window&, ui::App&)>;

// The largest picture a user may choose (512 KiB; exactly that passes).
inline constexpr std::size_t kMaxIconBytes = 524288;

enum class ImageFormat : std::uint8_t { Png, Jpeg, Gif, Webp, Ico, Svg };
// The format the bytes start like; none for anything else.
std::optional<ImageFormat> detect_image_format(std::string_view bytes);
// What is wrong with a picked file as an icon ("Icons can be at most 512 KB." ...); none when it can be one.
std::optional<std::string> picture_problem(const core::Result<std::string>& read);

// The path word of an icon owner kind: 0 "groups", 1 and 2 "spaces", 3 "workspaces", 4 "hosts",
// any other "spaces".
std::string_view owner_word(std::uint8_t kind);
// The save step of an entity of `kind` and `id`: each change is one host call, not retried.
SaveIcon save_icon(std::uint8_t kind, std::string id, api::client::Client api);

// The custom icon's body: {"shape": ..., "color": colour or null, "fill": "background" or "icon"},
// colour and fill only for glyphs and initials.
json::Value custom_icon_body(const records::IconShape& shape, const std::optional<std::string>& colour,
                             bool fill_background);

// A candidate of the picker's grid as the entity would show it: `shape` drawn in `colour` with the
// fill chosen, as a custom icon (the entity drawing draws a shape only for that source); the
// entity's picture stays only for the image shape.
ui::AnyElement render_preview_icon(ui::App& app, const EntityIcon& target, const records::IconShape& shape,
                                   std::optional<std::string> colour, bool fill_background, float size);

// What the grid is searched for: the search field's text, trimmed.
struct SearchQuery {
  std::string text;
};
// What matched `text`: the catalog's glyphs and emoji by their index, in catalog order, and whether
// the text is an emoji of its own the catalog lacks (offered as a cell of its own).
struct SearchAnswer {
  std::string text;
  std::vector<std::size_t> glyphs;
  std::vector<std::size_t> emoji;
  bool typed_emoji = false;
  bool operator==(const SearchAnswer&) const = default;
};
using SearchFunction = std::function<SearchAnswer(const SearchQuery&)>;
// The picker's search over the built-in catalog: every word of the text in a glyph's label or id,
// or in an emoji's name; a text with a non-ASCII character is taken as an emoji and matched whole.
SearchAnswer search_catalog(const SearchQuery& query);
// The background part of a search: the answer of `search` for `query`; the step lets go of its
// handle on the function before it hands the answer back.
SearchAnswer run_search_step(std::shared_ptr<const SearchFunction> search, SearchQuery query);

class Picker {
 public:
  static constexpr std::string_view kTypeName = "IconPicker";

  Picker(EntityIcon target, ui::Context<Picker>& cx);

  friend ui::View<Picker> open_picker(EntityIcon target, SaveIcon save, IconSaved done, ui::Window& window);

  ui::AnyElement render(ui::Window& window, ui::Context<Picker>& cx);
  // The dialog around the picker: its width and title, the picker as its content, no footer of its
  // own (the picker draws its buttons).
  static void render_dialog(const ui::View<Picker>& picker, ui::kit::Dialog& d, ui::Window& window, ui::App& app);
  // The cells in rows of eight (the last one padded with empty cells), scrolling past 236 high.
  static ui::AnyElement render_cell_grid(ui::App& app, std::string id, std::vector<ui::AnyElement> cells);
  // Empty 36 × zoom cells [first, end) that square off a row of the grid.
  static void push_filler_cells(ui::App& app, std::vector<ui::AnyElement>& out, std::uint64_t first, std::uint64_t end);

  const IconChoice& choice() const { return choice_; }
  PickerTab tab() const { return tab_; }
  const std::optional<std::string>& colour() const { return colour_; }
  const std::optional<std::string>& message() const { return message_; }
  bool fill_background() const { return fill_background_; }
  bool busy() const { return busy_; }
  const EntityIcon& target() const { return target_; }
  const ui::View<ui::kit::InputState>& colour_input() const { return colour_input_; }
  // What the grid shows: the answer of the last search whose text is still the field's.
  const SearchAnswer& search_answer() const { return answer_; }

  // Derived on every render, and by the save and the swatches alike.
  bool auto_picture() const;
  // Icons and initials take a colour; emoji and pictures keep their own.
  bool choice_takes_colour() const;
  // The colour field's text, trimmed: empty is no colour; anything else must read as a hex colour.
  static bool colour_text_is_invalid(std::string_view text);
  bool has_custom() const;
  // The change a save sends for the choice as it is; none: nothing to change.
  std::optional<IconChange> change() const;

  void set_choice(IconChoice choice, ui::Context<Picker>& cx);
  // A click on a cell of the grid: its icon becomes the choice, and the window draws it at once.
  void choose_icon(IconChoice choice, ui::Window& window, ui::Context<Picker>& cx);
  // The shown tab by its byte: Icons 0, Emoji 1, Image 2.
  void choose_option_byte(std::uint8_t tab, ui::Context<Picker>& cx);
  // "Use URL": the picture at this address becomes the choice, replacing any earlier one.
  void use_url(std::string url, ui::Window& window, ui::Context<Picker>& cx);
  // The glyph or initial the automatic icon shows (the one the host draws for it, else the kind's
  // own): what a colour or a fill given on the automatic icon is saved on.
  records::IconShape automatic_shape() const;
  // The "icon-fill" control's option: 0 the colour tints the icon, 1 it fills the background. The
  // automatic icon first becomes the shape it shows, so that the fill is saved with it.
  void choose_icon_fill(std::size_t index, ui::Context<Picker>& cx);
  // A swatch's colour (none clears it), on the shape the automatic icon shows while it is chosen.
  void choose_value(std::optional<std::string> colour, ui::Context<Picker>& cx);
  // Stores the colour; a colour given while the choice is automatic (and not a picture) makes the
  // shape the automatic icon shows the explicit choice first.
  void set_colour(std::optional<std::string> colour);
  // The colour field changed: empty clears the colour, a hex colour sets it, anything else keeps it.
  void apply_colour_input(ui::Context<Picker>& cx);
  // The URL field changed: the dialog draws again.
  void refresh_after_input(ui::Context<Picker>& cx);
  // The clicks of the tab buttons, the fill options and the swatches. A fill or swatch click is
  // declined while the choice takes no colour; a swatch's colour becomes the colour field's
  // whole text (empty for the swatch without one).
  void on_icon_tab_click(std::uint8_t tab, ui::Window& window, ui::Context<Picker>& cx);
  void choose_fill(std::size_t index, ui::Context<Picker>& cx);
  void on_colour_swatch_click(std::optional<std::string> colour, ui::Window& window, ui::Context<Picker>& cx);
  // Save: the change for the choice, or the dialog closes when there is none.
  void save(ui::Window& window, ui::Context<Picker>& cx);
  // The save's background half: the opener's callback, called once with the change.
  static core::Result<void> run_save_callback(const SaveIcon& save, const IconChange& change);
  void start_save(IconChange change, ui::Window& window, ui::Context<Picker>& cx);
  // The save's outcome: a failure is said in the picker, a save closes the dialog and tells the opener.
  void finish_save(core::Result<void> outcome, ui::Window& window, ui::Context<Picker>& cx);
  // A save that failed: the picker can be used again and says why under the colour row.
  void show_save_error(std::string text, ui::Context<Picker>& cx);
  void prompt_for_picture(ui::Window& window, ui::Context<Picker>& cx);
  // The file prompt's answer: the first file chosen is read whole and handed to the picker.
  static void read_picked_file(const ui::WeakView<Picker>& picker, std::optional<std::vector<std::filesystem::path>> picked,
                             ui::App& app);
  // A picked file's bytes (or why it could not be read) become the choice or the message.
  void apply_picked_file(core::Result<std::string> read, ui::Context<Picker>& cx);

  // One tab of the row above the grids, "icon-tab-<label>": the current one in `fg` on `hover`,
  // the others in `fg-subtle`, turning `fg` under the pointer. A click makes it the current tab
  // (also when it already is) through `picker`; with the picker gone it does nothing.
  static ui::AnyElement render_tab_button(PickerTab tab, std::string_view label, PickerTab current, ui::App& app,
                                   ui::WeakView<Picker> picker);

 private:
  ui::AnyElement render_preview(ui::App& app);
  ui::AnyElement render_tab_row(ui::Context<Picker>& cx);
  // Searches the field's text in the background; the grid keeps the last answer until it comes.
  void start_search(ui::Context<Picker>& cx);
  ui::AnyElement render_icons_tab(ui::Context<Picker>& cx);
  ui::AnyElement render_emoji_tab(ui::Context<Picker>& cx);
  ui::AnyElement render_image_tab(ui::Context<Picker>& cx);
  ui::AnyElement render_colour_rows(ui::Context<Picker>& cx);
  // The "icon-fill" control: the segments "Icon" and "Background", the one in force marked; a
  // click runs `choose_fill` (pointing only while the colour applies).
  ui::AnyElement render_fill_toggle(bool applies, ui::Context<Picker>& cx);
  // One colour of the row (none: the default), ringed when it is the colour chosen; dimmed while the
  // choice takes no colour.
  ui::AnyElement render_colour_swatch(std::string id, std::string name, std::string hex, bool applies,
                                      ui::Context<Picker>& cx);
  ui::AnyElement render_footer(ui::Context<Picker>& cx);
  ui::AnyElement cell(std::string id, std::string label, ui::AnyElement content, bool selected,
                      std::optional<IconChoice> choice, ui::Context<Picker>& cx);

  EntityIcon target_;
  IconChoice choice_;
  std::optional<std::string> colour_;
  std::optional<std::string> message_;
  ui::View<ui::kit::InputState> colour_input_, search_input_, url_input_;
  bool fill_background_ = false;
  bool busy_ = false;
  PickerTab tab_ = PickerTab::Icons;
  SaveIcon save_;
  IconSaved done_;
  std::optional<ui::WindowHandle> window_;
  std::vector<ui::Subscription> subscriptions_;
  std::shared_ptr<const SearchFunction> search_ = std::make_shared<const SearchFunction>(search_catalog);
  SearchAnswer answer_;
  // The running search; a newer text replaces (and so drops) it.
  std::optional<ui::Task<>> search_task_;
};

// Builds the picker for `target` and opens it in the window's dialog layer.
ui::View<Picker> open_picker(EntityIcon target, SaveIcon save, IconSaved done, ui::Window& window);

}  // namespace views::icon_picker
