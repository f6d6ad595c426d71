#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/kit/text_input.hpp"
#include "ui/ui.hpp"
#include "views/onboarding/detail/pairing_qr.hpp"

// The small pieces the onboarding's steps share.
namespace views::onboarding {

// A row above a card: the title (13 on 16, weight 500) and a trailing text (12, fg-faint) at
// the bottom of the two ends.
ui::Div render_section_heading(ui::App& app, std::string title, std::string trailing);
// A clickable text (12, fg-muted, fg under the pointer); the caller adds the click.
ui::Div render_text_button(ui::App& app, std::string id, std::string label);
// A 16 × 16 box, with the accent tick when checked.
ui::Div render_check_mark(ui::App& app, bool checked);
// A dot and "Ready" (done) or "Missing" (warning), 84 wide, at the right end.
ui::Div render_check_badge(ui::App& app, bool missing);
// The command in a monospace box and a copy icon that puts it on the clipboard.
ui::Div render_fix_command(ui::App& app, std::string id, std::string text);
// A single-line input in a 32-high box of `width` (scaled), its border the accent when
// `highlighted`.
ui::Div render_input_box(ui::App& app, const ui::View<ui::kit::InputState>& input, std::string id, float width,
                         bool highlighted);
// The value of a summary row (13, fg-muted).
ui::Div render_summary_value(ui::App& app, std::string text);
// One cell of the pairing code: a bar for "-", else a 28 × 36 box holding the character.
ui::AnyElement render_code_cell(ui::App& app, std::string_view character);
// The dark modules (byte 1; any other byte is light) as black squares, the code `size` design
// pixels wide from the bounds' origin, each square 0.3 wider than its module so that neighbours
// overlap and no hairline shows between them; `zoom` is the UI zoom over 100.
template <typename Paint>
void paint_qr_modules(const QrModules& qr, float size, ui::Bounds bounds, float zoom, Paint&& paint) {
  const float module = size / static_cast<float>(std::max<std::uint32_t>(qr.width, 1));
  for (std::size_t i = 0; i < qr.modules.size(); ++i) {
    if (qr.modules[i] != 1) continue;
    const float col = static_cast<float>(i % qr.width);
    const float row = static_cast<float>(i / qr.width);
    ui::draw::Quad q;
    q.bounds = {{bounds.origin.x + col * module * zoom, bounds.origin.y + row * module * zoom},
                {(module + 0.3f) * zoom, (module + 0.3f) * zoom}};
    q.background = ui::Hsla{0, 0, 0, 1};
    paint(q);
  }
}
// The QR modules as black squares filling `side` (scaled) pixels.
ui::AnyElement new_qr_canvas(ui::App& app, std::shared_ptr<const QrModules> modules, float side);
// A probe that records its parent's bounds into `cell` while painting.
ui::AnyElement bounds_probe(std::shared_ptr<std::optional<ui::Bounds>> cell);

}  // namespace views::onboarding
