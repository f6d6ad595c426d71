// Elements take their memory from pools kept by size and reused from frame to frame: whatever
// the order they are freed in, on whatever thread, no two live elements may share memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "ui/element.hpp"

namespace {

using namespace ui;

// An element that fills its own bytes with a mark and can tell whether they still hold it.
class Marked : public Element {
 public:
  virtual std::size_t bytes() const = 0;
  virtual bool intact() const = 0;
  LayoutId request_layout(Window&) override { return 0; }
  void paint(Bounds, Window&) override {}
};

template <std::size_t N>
class MarkedOf final : public Marked {
 public:
  explicit MarkedOf(std::uint32_t mark) : mark_(mark) { std::fill(std::begin(pad_), std::end(pad_), fill()); }
  std::size_t bytes() const override { return sizeof(*this); }
  bool intact() const override {
    return std::all_of(std::begin(pad_), std::end(pad_), [&](unsigned char c) { return c == fill(); });
  }

 private:
  unsigned char fill() const { return static_cast<unsigned char>(mark_ * 31 + 7); }
  std::uint32_t mark_;
  unsigned char pad_[N];
};

// Sizes inside one size class, across class bounds, the largest pooled class and past it.
std::unique_ptr<Marked> make(std::uint32_t i) {
  switch (i % 7) {
    case 0: return std::make_unique<MarkedOf<8>>(i);
    case 1: return std::make_unique<MarkedOf<40>>(i);
    case 2: return std::make_unique<MarkedOf<60>>(i);
    case 3: return std::make_unique<MarkedOf<500>>(i);
    case 4: return std::make_unique<MarkedOf<1000>>(i);
    case 5: return std::make_unique<MarkedOf<1100>>(i);
    default: return std::make_unique<MarkedOf<5000>>(i);
  }
}

void expect_apart_and_intact(const std::vector<std::unique_ptr<Marked>>& live) {
  std::vector<std::pair<std::uintptr_t, std::uintptr_t>> spans;
  for (const auto& e : live) {
    if (!e) continue;
    ASSERT_TRUE(e->intact());
    const auto at = reinterpret_cast<std::uintptr_t>(e.get());
    ASSERT_EQ(at % alignof(std::max_align_t), 0u);
    spans.emplace_back(at, at + e->bytes());
  }
  std::sort(spans.begin(), spans.end());
  for (std::size_t i = 1; i < spans.size(); ++i) ASSERT_LE(spans[i - 1].second, spans[i].first);
}

TEST(ElementMemory, LiveElementsNeverShareMemoryWhateverTheOrderOfFrees) {
  std::vector<std::unique_ptr<Marked>> live;
  std::uint32_t next = 0;
  for (int i = 0; i < 3000; ++i) live.push_back(make(next++));
  // Frees in the order built, in reverse, and every third, each followed by new elements that
  // take the freed blocks back while older ones are still queued.
  for (std::size_t i = 0; i < live.size() / 2; ++i) live[i].reset();
  for (int i = 0; i < 1000; ++i) live.push_back(make(next++));
  for (std::size_t i = live.size(); i-- > live.size() / 2;)
    if (i % 2) live[i].reset();
  for (int i = 0; i < 2500; ++i) live.push_back(make(next++));
  for (std::size_t i = 0; i < live.size(); i += 3) live[i].reset();
  for (int i = 0; i < 4000; ++i) live.push_back(make(next++));
  expect_apart_and_intact(live);
}

TEST(ElementMemory, ElementsFreedOnAnotherThreadStayApartFromLiveOnes) {
  std::vector<std::unique_ptr<Marked>> live, handed;
  std::uint32_t next = 0;
  for (int i = 0; i < 2000; ++i) (i % 2 ? live : handed).push_back(make(next++));
  // Another thread frees half of them, builds and frees its own, and ends; this one goes on.
  std::thread([&handed] {
    handed.clear();
    std::vector<std::unique_ptr<Marked>> own;
    for (std::uint32_t i = 0; i < 1500; ++i) own.push_back(make(i));
    own.resize(700);
    for (std::uint32_t i = 0; i < 700; ++i) own.push_back(make(i + 5000));
  }).join();
  for (int i = 0; i < 3000; ++i) live.push_back(make(next++));
  expect_apart_and_intact(live);
}

}  // namespace
