#pragma once

#include <limits>
#include <memory>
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
  // or it lies within a screenful of what is in sight. Advances past the block either way.
  bool build(const std::string& key);
  // The built block, with a probe that keeps its height (and, for the first, where it starts).
  ui::AnyElement measured(const std::string& key, ui::AnyElement block);
  // An empty box of the block's last height, which asks for a render when it nears sight.
  ui::AnyElement stand_in(const std::string& key);

 private:
  ui::AnyElement probe(const std::string& key, bool stand_in);

  std::shared_ptr<LazyBlocks> lazy_;
  float gap_;
  ui::EntityId view_;
  bool at_first_ = true;   // the block being placed is the first
  bool is_first_ = false;  // the block last asked about is the first
  bool placed_ = false;  // positions are known (first top and every height so far)
  float y_ = 0;          // the next block's top in the content
  float view_top_ = 0, view_bottom_ = 0, margin_ = 0;
};

}  // namespace views::sidebar
