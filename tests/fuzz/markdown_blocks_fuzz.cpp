// libFuzzer target: arbitrary bytes as a document's markdown and as a block's inline markup.
// Reading, writing, table moves, markup shortcuts and edits must end without a crash, and every
// rich text they leave must keep its spans inside the text on character boundaries.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/text.hpp"
#include "views/model/blocks/markdown_blocks.hpp"
#include "views/model/rich/rich_text.hpp"

namespace {

bool on_boundary(const std::string& text, std::size_t at) {
  return at == text.size() || (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80);
}

void check(const state::rich::RichText& rt) {
  for (const auto& span : rt.spans) {
    if (span.start >= span.end || span.end > rt.text.size()) std::abort();
    if (!on_boundary(rt.text, span.start) || !on_boundary(rt.text, span.end)) std::abort();
  }
}

// The last character boundary at or before `at`.
std::size_t boundary_before(const std::string& text, std::size_t at) {
  if (at > text.size()) at = text.size();
  while (at > 0 && !on_boundary(text, at)) --at;
  return at;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto blocks = state::blocks::parse_markdown(text);
  for (const auto& block : blocks) {
    if (block.indent > 8) std::abort();
    if (block.kind.tag == state::blocks::BlockKind::Tag::Heading && (block.kind.level < 1 || block.kind.level > 6))
      std::abort();
    if (block.kind.tag == state::blocks::BlockKind::Tag::Table) {
      (void)state::blocks::parse_table(block.text);
      for (std::size_t caret = 0; caret <= block.text.size(); caret += 7) {
        for (bool back : {false, true}) {
          if (auto cell = state::blocks::find_adjacent_table_cell(block.text, caret, back))
            if (cell->first > cell->second || cell->second > block.text.size()) std::abort();
        }
      }
    }
    (void)state::blocks::detect_block_shortcut(block.text);
  }
  // Read in two parts, wherever the first is asked to end, it gives the same blocks.
  for (std::size_t at : {std::size_t{0}, size / 3, size / 2}) {
    const std::size_t cut = state::blocks::first_part_end(text, at);
    if (cut > text.size()) std::abort();
    auto parts = state::blocks::parse_markdown(std::string_view(text).substr(0, cut));
    const auto rest = state::blocks::parse_markdown(std::string_view(text).substr(cut));
    parts.insert(parts.end(), rest.begin(), rest.end());
    if (parts != blocks) std::abort();
  }
  const std::string written = state::blocks::write_markdown(blocks);
  (void)state::blocks::parse_markdown(written);
  (void)state::blocks::unescape_wiki_link_pipes(text);
  if (auto table = state::blocks::parse_table(text)) (void)state::blocks::write_table(*table);

  // A rich text holds UTF-8 (what reaches a field has been read as UTF-8 already).
  state::rich::RichText rt = state::rich::parse_markup(core::lossy_utf8(text));
  check(rt);
  const std::string markup = state::rich::to_markup(rt);
  check(state::rich::parse_markup(markup));
  // Edits driven by the input's own bytes: a range, a mark, a typed character, the shortcut.
  for (std::size_t i = 0; i + 2 < size && i < 64; i += 3) {
    const std::size_t a = boundary_before(rt.text, data[i] % (rt.text.size() + 1));
    const std::size_t b = boundary_before(rt.text, a + data[i + 1] % 8);
    const std::size_t s = std::min(a, b), e = std::max(a, b);
    using state::rich::Mark;
    const Mark marks[] = {Mark::link("u"), Mark::bold(), Mark::italic(), Mark::strike(), Mark::code()};
    const Mark& mark = marks[data[i + 2] % 5];
    switch (data[i + 2] % 4) {
      case 0: state::rich::toggle_mark(rt, s, e, mark); break;
      case 1: state::rich::replace_range(rt, s, e, std::string(1, static_cast<char>(data[i] & 0x7F)),
                                         state::rich::marks_for_insertion_at(rt, s)); break;
      case 2: {
        auto [before, after] = state::rich::split_at(rt, s);
        check(before);
        check(after);
        state::rich::append_rich_text(before, after);
        rt = std::move(before);
        break;
      }
      default: {
        const auto [applied, caret] = state::rich::apply_markup_shortcut(rt, e);
        if (caret > rt.text.size()) std::abort();
        (void)applied;
      }
    }
    check(rt);
  }
  (void)state::rich::to_markup(rt);
  return 0;
}
