#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace term {

enum class CursorShape : std::uint8_t { Block, Underline, Beam, HollowBlock, Hidden };

struct CursorStyle {
  CursorShape shape = CursorShape::Block;
  bool blinking = false;
  bool operator==(const CursorStyle&) const = default;
};

enum class ClipboardAccess : std::uint8_t { Disabled, CopyOnly, PasteOnly, CopyPaste };

struct Config {
  std::size_t scrolling_history = 10'000;
  // Characters that end a word for semantic (double-click) selection.
  std::u32string semantic_escape_chars = U",\u2502`|:\"' ()[]{}<>\t";
  CursorStyle default_cursor_style{};
  // The vi-mode cursor; the core has no vi mode, so only `Hidden` is meaningful.
  CursorShape vi_mode_cursor_shape = CursorShape::Hidden;
  bool kitty_keyboard = false;
  ClipboardAccess osc52 = ClipboardAccess::CopyOnly;
};

}  // namespace term
