#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/ui.hpp"
#include "views/workbench/workbench.hpp"

// The trail above a workbench tab's panes: where the tab's work lives, outermost first.
namespace views::workbench {

// One crumb and the mark before its label: none, the branch icon, or the icon the app's table of
// entity icons holds for an id.
struct Breadcrumb {
  enum class Icon : std::uint8_t { None, Branch, Entity };
  Crumb crumb;
  Icon icon = Icon::None;
  std::string entity;  // for `Icon::Entity`
};

struct TrailContext {
  // The tab body's space: where its tab and pane crumbs lead.
  std::string space_id;
  // What a click on a crumb does.
  std::function<void(const Crumb&, ui::Window&, ui::App&)> open;
};

// The page a crumb names, when it names one: an ancestor's or the space's page, the space at a tab,
// or at a tab and pane. A branch crumb names none.
std::optional<records::SavedPage> crumb_page(const Crumb& crumb, const std::string& space_id);

// One element per crumb, in trail order. After the first, each starts with a chevron; the first
// and last keep their width, those between give way first; every label ("crumb-<i>") is a link to
// its page, cut with an ellipsis.
std::vector<ui::AnyElement> render_breadcrumb_trail(ui::App& app, std::vector<Breadcrumb> crumbs,
                                                    const TrailContext& context);

}  // namespace views::workbench
