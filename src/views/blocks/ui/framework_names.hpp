#pragma once

// `views::ui` holds the small pieces that every view shares: tooltips, recorded boxes, input steps.
// Code in namespace views keeps reaching the framework's names through "ui::" once this namespace
// is seen, as it does where it is not.
namespace ui {}
namespace views::ui {
using namespace ::ui;
}  // namespace views::ui
