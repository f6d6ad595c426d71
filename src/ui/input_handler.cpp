#include "ui/input_handler.hpp"

namespace ui {

namespace {
// Bytes of the UTF-8 sequence that starts with `lead` (1 for a stray byte).
std::size_t seq_len(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xE) return 3;
  if ((lead >> 3) == 0x1E) return 4;
  return 1;
}
}  // namespace

std::size_t utf16_len(std::string_view s) { return utf16_offset_from_utf8(s, s.size()); }

std::size_t utf8_offset_from_utf16(std::string_view s, std::size_t utf16_offset) {
  std::size_t i = 0, units = 0;
  while (i < s.size()) {
    const std::size_t n = std::min(seq_len(static_cast<unsigned char>(s[i])), s.size() - i);
    const std::size_t u = n == 4 ? 2 : 1;
    if (units + u > utf16_offset) break;
    units += u;
    i += n;
  }
  return i;
}

std::size_t utf16_offset_from_utf8(std::string_view s, std::size_t byte_offset) {
  std::size_t i = 0, units = 0;
  byte_offset = std::min(byte_offset, s.size());
  while (i < byte_offset) {
    const std::size_t n = std::min(seq_len(static_cast<unsigned char>(s[i])), s.size() - i);
    if (i + n > byte_offset) break;
    units += n == 4 ? 2 : 1;
    i += n;
  }
  return units;
}

void apply_ime_update(InputHandler& handler, const ImeUpdate& u, Window& w, App& app) {
  const auto marked = handler.marked_text_range(w, app);
  std::optional<Utf16Range> range;
  if (u.replace_from != 0 || u.replace_length != 0) {
    // The replacement counts from the caret in the committed text; a composition in progress
    // goes with it.
    std::size_t caret = 0;
    if (marked) caret = marked->start;
    else if (auto sel = handler.selected_text_range(w, app)) caret = sel->caret();
    const std::int64_t from = std::max<std::int64_t>(0, static_cast<std::int64_t>(caret) + u.replace_from);
    Utf16Range r{static_cast<std::size_t>(from), static_cast<std::size_t>(from) + u.replace_length};
    if (marked) r = {std::min(r.start, marked->start), std::max(r.end, marked->end)};
    range = r;
  }
  const bool commits = !u.commit.empty() || range.has_value();
  if (commits) {
    handler.replace_text_in_range(range, u.commit, w, app);
  } else if (u.preedit.empty() && marked) {
    // An empty update ends the composition and takes its text away (the user cancelled it).
    handler.replace_text_in_range(marked, "", w, app);
  }
  if (!u.preedit.empty()) {
    std::optional<Utf16Range> caret;
    if (u.preedit_caret) {
      const std::size_t c = std::min(*u.preedit_caret, utf16_len(u.preedit));
      caret = Utf16Range{c, c};
    }
    handler.replace_and_mark_text_in_range(std::nullopt, u.preedit, caret, w, app);
  }
}

}  // namespace ui
