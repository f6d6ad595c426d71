#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <functional>
#include <utility>

#include "records/pulls.hpp"
#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"

// What the cards of a pull request's conversation are made of: a review's verdict, the text-aligned
// bars and round placeholders of the grey cards shown while the request loads, and the widths of
// those cards' bars.
namespace views::ui {

// A bar `width` wide (zoom included) sitting on the line box of a no-break space at `font_size`:
// round(font size at 100 % × 0.75) × zoom high, rounded, in `color`.
ui::AnyElement render_inline_color_bar(ui::App& app, float font_size, float width, ui::Hsla color);
// The same bar with a width given as a length (a fraction of the parent's width, say).
ui::AnyElement render_inline_color_bar_of_length(ui::App& app, float font_size, ui::Length width, ui::Hsla color);
// A `diameter` × zoom circle in `control`.
ui::Div make_placeholder_circle(ui::App& app, float diameter);
// A login's round avatar: the image when one is given, else its initial on `control`.
ui::AnyElement make_avatar(ui::App& app, std::string_view login, std::optional<ui::ImageSource> image, float size);

// The verdict a review shows: "approved", "requested changes", "reviewed (dismissed)", "reviewed";
// nothing for an entry that is not a review.
struct Verdict {
  std::string_view word;
  enum class Tone : std::uint8_t { Done, Danger, Subtle } tone;
};
std::optional<Verdict> review_verdict(const records::PullRequestTimelineEntry& entry);

// How a card's body is drawn (the forge text of the page); given the element id and the body.
using BodyRenderer = std::function<ui::AnyElement(std::string id, const std::string& body, ui::App&)>;

// How a card's author is pictured (the page's loaded avatar pictures), at the size given.
using AvatarRenderer = std::function<ui::AnyElement(const std::optional<records::ForgeUser>& author, float size, ui::App&)>;

// The widths of a placeholder's two text bars, as fractions of the card.
std::pair<float, float> timeline_placeholder_widths(std::uint64_t index);

}  // namespace views::ui
