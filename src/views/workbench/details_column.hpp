#pragma once

// The agent details column beside the workbench's body: how wide it is and whether it shows,
// from the saved layout and from the pointer while its edge is dragged.

#include <optional>

namespace views::workbench {

inline constexpr float kDetailsDefaultWidth = 264;
inline constexpr float kDetailsMinWidth = 264;
inline constexpr float kDetailsMaxWidth = 560;
// A drag that asks for less than this hides the column rather than narrowing it.
inline constexpr float kDetailsHideBelow = 200;

struct DetailsColumn {
  float width = kDetailsDefaultWidth;  // pixels at 100 % zoom
  bool shown = true;
  bool operator==(const DetailsColumn&) const = default;
};

// The width a saved layout gives: a finite stored width held to 264 ..= 560, else 264.
float details_width_from_layout(std::optional<float> stored);

// The column after one pointer move of its edge's drag, `asked` being the width the pointer asks
// for (pixels at 100 % zoom): below 200 hidden at the width it had, else shown at the width held
// to 264 ..= 560.
DetailsColumn next_details_column(DetailsColumn now, float asked);

}  // namespace views::workbench
