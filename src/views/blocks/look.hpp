#pragma once

#include <memory>

#include "theme/colors.hpp"
#include "theme/kit.hpp"
#include "theme/theme.hpp"
#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"

// What every builder reads first: the installed colours (the dark default is installed when none
// is yet) and the UI zoom, both taken once per element built.
namespace views::ui {

using ::ui::hsla;
inline ui::Hsla hsla(const theme::Color& c) { return theme::to_ui(c); }

struct Look {
  std::shared_ptr<const theme::ThemeColors> colors;
  float z = 1;

  explicit Look(ui::App& app) : colors(theme::get_or_build_current(app)), z(theme::ui_zoom_factor(app)) {}
  Look(std::shared_ptr<const theme::ThemeColors> c, float zoom) : colors(std::move(c)), z(zoom) {}

  const theme::ThemeColors& c() const { return *colors; }
  // A length of `v` pixels at 100 %, scaled by the zoom.
  ui::Length px(float v) const { return ui::px(v * z); }
  float zoomed(float v) const { return v * z; }
};

}  // namespace views::ui
