#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "records/pref_docs.hpp"
#include "state/theme/theme_file.hpp"
#include "theme/colors.hpp"
#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"

// The theme choices of the appearance settings and onboarding: cards laid out in a grid, each
// with a miniature of the window drawn in its theme's colours.
namespace views::ui {

using ThemeMode = records::ThemeMode;
using ThemeChoice = std::function<void(const ThemeMode&, ui::Window&, ui::App&)>;

struct ThemeCardEntry {
  ThemeMode mode;
  std::string title;
  std::string description;
};

// What every card of a grid is handed: the current mode, the current colours and the choice
// handler.
struct ThemeGridContext {
  const ThemeMode& current;
  std::shared_ptr<const theme::ThemeColors> colors;
  std::shared_ptr<const ThemeChoice> on_choose;
  // The custom colours and base the previews are derived with; none: the installed setting's.
  const state::theme::CustomTheme* custom = nullptr;
};

// "system", "dark", "light", the gallery theme's id (or "system" past the gallery's end),
// "custom".
std::string theme_mode_key(const ThemeMode& mode);
// The colours a card previews for its mode, with the given custom theme (none: the installed
// setting's) and the program's own accent; system previews as dark or light as asked.
theme::ThemeColors preview_colors(ui::App& app, const ThemeMode& mode, const state::theme::CustomTheme* custom = nullptr,
                                  bool dark = true);

// One card ("theme-card-<key>"): the thumbnail (the System card shows the light theme on its left
// half and the dark one on its right), the title and the description; the chosen card is ringed
// and bordered in the accent colour; a click on any other card calls the choice handler.
ui::Div render_theme_card(ui::App& app, const ThemeGridContext& context, const ThemeCardEntry& entry);

// The thumbnail: a sidebar with a selected item and a pane with two tabs and text lines, all as
// rounded bars in `palette`'s colours, filling its parent.
ui::Div render_theme_preview(ui::App& app, const theme::ThemeColors& palette);
// One tab of the thumbnail's header, active or not.
ui::Div render_mock_tab(ui::App& app, const theme::ThemeColors& palette, bool active);

}  // namespace views::ui

namespace views::ui {

// Rows of `columns` theme cards (0 as 1), the last row filled up with empty slots so its cards
// line up.
::ui::AnyElement render_theme_card_grid(::ui::App& app, const ui::ThemeMode& current,
                                    const std::vector<ui::ThemeCardEntry>& entries, std::size_t columns,
                                    std::shared_ptr<const ui::ThemeChoice> on_choose,
                                    const state::theme::CustomTheme* custom = nullptr);
// The child of an indexed row at one index.
using IndexedChild = std::function<::ui::AnyElement(std::size_t index, ::ui::App& app)>;
// A row of the children `build` makes for each index from 0 up to `count` (at least one).
::ui::AnyElement render_indexed_row(::ui::App& app, std::size_t count, const IndexedChild& build);
// That row with 1 rem of room above and below it: the onboarding's theme choice.
::ui::AnyElement render_padded_indexed_row(::ui::App& app, std::size_t count, std::shared_ptr<const IndexedChild> build);
}  // namespace views::ui

// One section of the app settings' theme gallery: its title over the grid of its entries.
namespace views::app_settings {
::ui::AnyElement render_gallery_section(::ui::App& app, std::string_view title, const std::vector<ui::ThemeCardEntry>& entries,
                                        const ui::ThemeMode& current, std::size_t columns,
                                        std::shared_ptr<const ui::ThemeChoice> on_choose,
                                        const state::theme::CustomTheme* custom = nullptr);
}  // namespace views::app_settings

namespace views::ui {

}  // namespace views::ui
