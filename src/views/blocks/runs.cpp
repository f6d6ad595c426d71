/*
 * Computes sizes and builds elements for small repeated pieces of the interface, and decides which
 * chat messages are listed. Nothing is kept between calls: a placeholder's width depends on its
 * index alone, so it stays the same when drawn again. The functions that append to a caller's list
 * leave its present elements in place.
 */
#include "views/blocks/runs.hpp"
#include "views/blocks/ui/framework_names.hpp"

#include <algorithm>
#include <cmath>

#include "core/unicode_case.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/timeline.hpp"

namespace views::ui {
namespace {

constexpr std::uint64_t kGolden = 0x9E3779B1ull;

// The product may wrap modulo 2^64, which is well defined for unsigned values; the result lies in
// 0 to 96. Index 1 gives 2654435761 >> 7 = 20737779, then 52, which skeleton_line_width turns into
// 0.9175.
std::uint64_t hash97(std::uint64_t index) { return ((index * kGolden) >> 7) % 97; }

template <typename I>
std::size_t span_of(I first, I end) {
  return end > first ? static_cast<std::size_t>(end - first) : 0;
}

ui::Div box(float w, float h) { return ui::div().w(ui::px(w)).h(ui::px(h)).flex_none(); }

}  // namespace

float skeleton_line_width(std::uint64_t index) {
  if (index == 4) return 0.42f;
  const float r = static_cast<float>(hash97(index));
  return (r * 0.18f) / 96.0f + 0.82f;
}


// Clamping first keeps the addition from overflowing. Step 0 gives 20, -3 gives 15 and 8 gives 33
// (from 33.3).
float skeleton_diff_row_height(std::int32_t font_step) {
  const std::int32_t s = std::clamp(font_step, -3, 8);
  return std::round(static_cast<float>(s + 12) * 20.0f / 12.0f);
}

ui::AnyElement render_grid_filler() { return ui::div().flex_1().min_w(ui::px(0)); }


}  // namespace views::ui

namespace views::dialogs {

void push_summary_lines(ui::App& app, std::vector<ui::AnyElement>& out, const std::vector<std::string>& lines) {
  out.reserve(out.size() + lines.size());
  const ui::Hsla muted = ui::hsla(ui::Look(app).c().fg_muted());
  for (const auto& l : lines) out.push_back(ui::div().text_color(muted).child(ui::text(l).whitespace_normal()));
}

}  // namespace views::dialogs

namespace views::chat {

bool keep_transcript_message(const records::ChatMessage& m) {
  if (m.role != records::ChatRole::Assistant) return true;
  if (!m.done && m.parts.empty()) return false;
  return !m.is_empty_reply();
}

}  // namespace views::chat

namespace views::onboarding {

void render_step_bars(ui::App& app, ui::Children& out, std::uint32_t first, std::uint32_t last,
                      std::uint32_t current) {
  // Without this return, last - first would wrap and ask for a huge reservation.
  if (first > last) return;
  out.reserve(out.size() + (last - first) + 1);
  const ui::Look look(app);
  const auto& c = look.c();
  // The counter has 64 bits because a 32-bit one would wrap to 0 after the largest possible last
  // and never end the loop.
  for (std::uint64_t step = first; step <= last; ++step) {
    const bool now = step == current;
    const theme::Color& color = now ? c.fg() : step < current ? c.fg_subtle() : c.line();
    out.push_back(ui::box(look.zoomed(now ? 34 : 18), look.zoomed(3)).rounded_full().bg(ui::hsla(color)));
  }
}

}  // namespace views::onboarding
