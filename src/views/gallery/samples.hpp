#pragma once

#include "ui/ui.hpp"

// The shared pieces in each of their states, for the building blocks' gallery.
namespace views::gallery {

ui::AnyElement gallery_samples(ui::App& app);

}  // namespace views::gallery
