#pragma once

// How tall a diagram's inline frame is: the drawing at its natural size or scaled down to the
// frame's width less 32 px of room (never up), plus that room, kept between 96 and 480 px.
namespace views::diagram_frame {

inline constexpr float kMinInlineHeight = 96;
inline constexpr float kMaxInlineHeight = 480;

// `width` and `height`: the drawing's natural size (0 until known); `measured_width`: the
// frame's width at its last layout.
float inline_frame_height(float width, float height, float measured_width);

}  // namespace views::diagram_frame
