// The blocks' offsets kept from one render to the next must be where adding up every block's
// height afresh puts them, whatever came, went, moved or was measured anew in between.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "views/editor/block_editor_offsets.hpp"

namespace {

using views::block_editor::BlockOffsets;

struct Document {
  std::vector<int> blocks;       // each block by a name no other block has
  std::map<int, float> heights;  // a block's height, once it was drawn or estimated
  int next = 1000;
  float height(int block) {
    // A block's height is fixed the first time it is looked up, as the editor's estimates are.
    auto [it, fresh] = heights.try_emplace(block, 10.0f + static_cast<float>(block % 7) * 3.5f);
    (void)fresh;
    return it->second;
  }
};

struct Step {
  std::string name;
  void (*change)(Document&, BlockOffsets<int>&);
};

void insert_at(Document& d, std::size_t at, int count) {
  for (int i = 0; i < count; ++i) d.blocks.insert(d.blocks.begin() + static_cast<std::ptrdiff_t>(at), d.next++);
}

void update(Document& d, BlockOffsets<int>& offsets) {
  offsets.update(
      d.blocks.size(), [&](int held, std::size_t i) { return held == d.blocks[i]; }, [&](std::size_t i) { return d.blocks[i]; },
      [&](std::size_t i) { return d.height(d.blocks[i]); });
}

// The block at `index` drawn at a height of its own, told as the paint tells it.
void measure(Document& d, BlockOffsets<int>& offsets, std::size_t index, float h) {
  d.heights[d.blocks[index]] = h;
  offsets.set_height(index, h);
}

TEST(BlockOffsets, KeptOffsetsMatchTheHeightsAddedUpAfresh) {
  const std::vector<Step> steps = {
      {"nothing changes", [](Document&, BlockOffsets<int>&) {}},
      {"a block at the top", [](Document& d, BlockOffsets<int>&) { insert_at(d, 0, 1); }},
      {"three in the middle", [](Document& d, BlockOffsets<int>&) { insert_at(d, d.blocks.size() / 2, 3); }},
      {"one at the end", [](Document& d, BlockOffsets<int>&) { insert_at(d, d.blocks.size(), 1); }},
      {"the first goes", [](Document& d, BlockOffsets<int>&) { d.blocks.erase(d.blocks.begin()); }},
      {"the last goes", [](Document& d, BlockOffsets<int>&) { d.blocks.pop_back(); }},
      {"two in the middle go", [](Document& d, BlockOffsets<int>&) {
         d.blocks.erase(d.blocks.begin() + 10, d.blocks.begin() + 12);
       }},
      {"two neighbours swap", [](Document& d, BlockOffsets<int>&) { std::swap(d.blocks[20], d.blocks[21]); }},
      {"the first moves to the end", [](Document& d, BlockOffsets<int>&) {
         std::rotate(d.blocks.begin(), d.blocks.begin() + 1, d.blocks.end());
       }},
      {"one replaced by a new one", [](Document& d, BlockOffsets<int>&) { d.blocks[30] = d.next++; }},
      {"one measured taller", [](Document& d, BlockOffsets<int>& o) { measure(d, o, 5, 61.0f); }},
      {"one measured, then blocks above it", [](Document& d, BlockOffsets<int>& o) {
         measure(d, o, 40, 3.0f);
         insert_at(d, 2, 2);
       }},
      {"the last measured, then one after it", [](Document& d, BlockOffsets<int>& o) {
         measure(d, o, d.blocks.size() - 1, 44.0f);
         insert_at(d, d.blocks.size(), 1);
       }},
      {"one measured, then it goes", [](Document& d, BlockOffsets<int>& o) {
         measure(d, o, 7, 90.0f);
         d.blocks.erase(d.blocks.begin() + 7);
       }},
      {"a block split in two", [](Document& d, BlockOffsets<int>& o) {
         measure(d, o, 12, 15.0f);
         insert_at(d, 13, 1);
       }},
      {"every block replaced", [](Document& d, BlockOffsets<int>&) {
         for (auto& b : d.blocks) b = d.next++;
       }},
      {"all but one go", [](Document& d, BlockOffsets<int>&) { d.blocks.resize(1); }},
      {"none left", [](Document& d, BlockOffsets<int>&) { d.blocks.clear(); }},
      {"blocks again", [](Document& d, BlockOffsets<int>&) { insert_at(d, 0, 5); }},
      {"looked up again", [](Document&, BlockOffsets<int>& o) { o.clear(); }},
  };
  Document d;
  for (int i = 0; i < 60; ++i) d.blocks.push_back(i);
  BlockOffsets<int> offsets;
  update(d, offsets);
  for (const auto& step : steps) {
    step.change(d, offsets);
    update(d, offsets);
    std::vector<float> afresh{0};
    for (const int b : d.blocks) afresh.push_back(afresh.back() + d.height(b));
    EXPECT_EQ(offsets.offsets(), afresh) << step.name;
    EXPECT_EQ(offsets.handles(), d.blocks) << step.name;
  }
}

}  // namespace
