#pragma once

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "ui/ui.hpp"

// A long spaces list renders only the blocks near what the sidebar's scroll area shows: a block
// (a group with its spaces, or a top-level space with its tabs) far out of sight stands in as an
// empty box of the height it had when last laid out. Folding a group, a change of one list or a
// hover then costs the rows in sight, not the thousands below them.
namespace views::sidebar {

struct LazyBlocks {
  // The sidebar's scroll area, whose offset and viewport say what is in sight.
  ui::ScrollHandle scroll;
  // Each block's height when last laid out, by its key.
  std::unordered_map<std::string, float> heights;
  // The first block's top in the scrolled content (last frame); NaN until laid out.
  float first_top = std::numeric_limits<float>::quiet_NaN();
  // A render was asked for because a stand-in came near sight; cleared by the render.
  bool asked = false;
};

// One render's pass over the blocks, in their order.
class LazyPass {
 public:
  // `gap` is the space between blocks; `view` (the sidebar) renders again when a stand-in nears
  // sight (after a scroll, a resize or a block above changing height).
  LazyPass(std::shared_ptr<LazyBlocks> lazy, float gap, ui::EntityId view);

  // Whether the block must be built: its height is unknown, the pass does not know where it is,
  // or it lies within a screenful of what is in sight. Advances past the block either way; a
  // block not built joins the run of stand-ins before the next one built.
  bool build(const std::string& key);
  // The built block, with a probe that keeps its height (and, for the first, where it starts).
  ui::AnyElement measured(const std::string& key, ui::AnyElement block);
  // The run of blocks not built since the last call, as one empty box of their height, which asks
  // for a render when it nears sight; none when there is no such run. Call it before adding a
  // built block and at the end of the blocks.
  std::optional<ui::AnyElement> take_stand_in();

 private:
  ui::AnyElement probe(const std::string& key, bool stand_in, bool first);

  std::shared_ptr<LazyBlocks> lazy_;
  float gap_;
  ui::EntityId view_;
  bool at_first_ = true;   // the block being placed is the first
  bool is_first_ = false;  // the block last asked about is the first
  // The run of stand-ins: how many, their height with the gaps between them, and whether the
  // first block is one of them.
  std::size_t run_ = 0;
  float run_height_ = 0;
  bool run_first_ = false;
  bool placed_ = false;  // positions are known (first top and every height so far)
  float y_ = 0;          // the next block's top in the content
  float view_top_ = 0, view_bottom_ = 0, margin_ = 0;
};

}  // namespace views::sidebar
