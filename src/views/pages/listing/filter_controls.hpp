#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/ui.hpp"
#include "views/menu/popup.hpp"
#include "views/pages/listing/listing_filters_tasks.hpp"

// The controls of a listing's filter bar: a select button that opens a menu of choices below it,
// and a toggle chip that is on or off (the listing page builds them with its `render_filter_select`
// and `render_filter_toggle`). The page keeps the menu slot and draws the open menu.
namespace views::pages::listing {

using FilterChoice = tasks::listing::FilterOption;

struct FilterSelect {
  std::string id;
  std::string icon;                                          // "icons/<icon>.svg"
  std::function<std::string(std::string_view value)> icon_for;  // per value, when given
  std::string all_text;                                      // no filter: "All states", "All spaces"
  std::optional<std::string> selected;
  std::vector<FilterChoice> choices;
};

// The label of the first choice with the selected value, else `all_text`.
std::string filter_select_label(const FilterSelect& select);
// The icon shown: the selected value's own when `icon_for` is given, else `icon`.
std::string filter_select_icon(const FilterSelect& select);

// What a select's click does with its page's one menu slot: closes the menu the slot holds, or
// opens the entries `make` gives at `at` (the reopen guard asked first).
using FilterMenuToggle = std::function<void(ui::Point at, std::function<std::vector<menu::MenuEntry>()> make,
                                            ui::Window& window, ui::App& app)>;

// The toggle for the filter selects of the page `page`, whose slot is its member `Slot`: every
// select of the page opens in that one slot, so one menu shows at a time.
template <typename V, std::optional<menu::OpenMenu> V::*Slot>
FilterMenuToggle filter_menu_in(ui::WeakView<V> page) {
  return [page](ui::Point at, std::function<std::vector<menu::MenuEntry>()> make, ui::Window& w, ui::App& a) {
    (void)page.update_in(a, w, [&](V& v, ui::Context<V>& c) {
      if (v.*Slot) {
        views::ui::close_menu_slot(v.*Slot);
        (v.*Slot).reset();
        c.notify();
        return;
      }
      if (menu::consume_recent_dismissal(a, at)) return;
      auto opened =
          menu::open_popup_menu(at, std::nullopt, make(), w, c, [](V& view) { (view.*Slot).reset(); });
      views::ui::close_menu_slot(v.*Slot);
      v.*Slot = std::move(opened);
      c.notify();
    });
  };
}

// A framed chip holding one button (`id`): its icon and label, lit while `on`; a click calls
// `on_set` with the opposite state.
ui::AnyElement render_toggle_chip(ui::App& app, std::string id, std::string label, std::string icon, bool on,
                                  std::function<void(bool, ui::Window&, ui::App&)> on_set);

}  // namespace views::pages::listing
