#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/ui.hpp"

// The segmented choice of the settings pages: a rounded strip with one pill per choice, the
// current one filled and lightly shadowed. A click on a pill hands its disabled mark (set on the
// selected pill) and its position to the page's pick, whose handler ignores a disabled pill.
namespace views::ui {

using ChoicePick = std::function<void(bool disabled, std::size_t, ::ui::Window&, ::ui::App&)>;

// A pill's element id: the prefix, "-" and its label ("play-when-Always").
std::string choice_pill_id(std::string_view prefix, std::string_view label);

::ui::AnyElement render_choice_pill(::ui::App& app, std::string_view prefix, std::string label, bool selected,
                                  std::function<void(::ui::Window&, ::ui::App&)> pick);
// `selected` past the end selects none.
::ui::AnyElement render_segmented_choice(::ui::App& app, std::string_view prefix, std::vector<std::string> labels,
                                       std::size_t selected, ChoicePick pick);

}  // namespace views::ui
