// Elements take their memory from slabs cut in order and reused from frame to frame: whatever
// the order they are freed in, on whatever thread, no two live elements may share memory.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "ui/element.hpp"
#include "ui/element_memory.hpp"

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

// A list built on this thread and dropped on another, again and again (a job that lets go of
// what a frame handed it): the memory the dropped lists took serves the next ones rather than
// staying with the thread that freed them, and none of it is handed out twice.
TEST(ElementMemory, MemoryFreedOnAnotherThreadServesThisOneAgain) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "elements come from the general heap under the address sanitizer";
#endif
  std::vector<std::unique_ptr<Marked>> kept;
  std::size_t after_first = 0;
  for (std::uint32_t round = 0; round < 30; ++round) {
    std::vector<std::unique_ptr<Marked>> list;
    for (std::uint32_t i = 0; i < 3000; ++i) list.push_back(make(round * 3000 + i));
    // A few elements of every list stay, spread over it.
    for (std::size_t i = round % 7; i < list.size(); i += 997) kept.push_back(std::move(list[i]));
    std::thread([&list] { list.clear(); }).join();
    if (round == 0) after_first = element_memory_in_use();
  }
  // Every kept element may hold on to the memory around it, but not a whole list.
  EXPECT_LT(element_memory_in_use(), 8 * after_first);
  expect_apart_and_intact(kept);
}

// A host's list long enough to use the whole region up: elements then come from the general heap,
// the small ones too that would still fit in the rest of the last slab, and once the list is
// dropped the region serves again.
TEST(ElementMemory, ElementsBeyondTheRegionComeFromTheHeapAndTheRegionServesAgain) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "elements come from the general heap under the address sanitizer";
#endif
  // Blocks that leave a rest in every slab, until a thousand in a row took no element memory.
  std::vector<std::unique_ptr<Marked>> live;
  std::size_t unpooled_run = 0;
  for (std::uint32_t i = 0; unpooled_run < 1000; ++i) {
    ASSERT_LT(i, 1'000'000u) << "the region never ran out";
    const std::size_t before = element_memory_in_use();
    live.push_back(std::make_unique<MarkedOf<700>>(i));
    unpooled_run = element_memory_in_use() == before ? unpooled_run + 1 : 0;
  }
  const std::size_t pooled = live.size() - unpooled_run;
  // The smallest, then every size.
  for (std::uint32_t i = 0; i < 2000; ++i) live.push_back(std::make_unique<MarkedOf<8>>(i));
  for (std::uint32_t i = 0; i < 20000; ++i) live.push_back(make(i));
  for (std::size_t i = pooled - 100; i < live.size(); ++i) ASSERT_TRUE(live[i]->intact()) << i;
  {
    std::vector<std::unique_ptr<Marked>> tail(std::make_move_iterator(live.begin() + static_cast<std::ptrdiff_t>(pooled - 3000)),
                                              std::make_move_iterator(live.end()));
    expect_apart_and_intact(tail);
  }
  live.clear();
  const std::size_t after = element_memory_in_use();
  std::vector<std::unique_ptr<Marked>> again;
  for (std::uint32_t i = 0; i < 3000; ++i) again.push_back(make(i));
  EXPECT_GT(element_memory_in_use(), after);
  expect_apart_and_intact(again);
}

// Whether the page holding `p` takes memory.
bool resident(const void* p) {
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  unsigned char in = 0;
  void* start = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(p) / page * page);
  return ::mincore(start, page, &in) == 0 && (in & 1);
}

TEST(ElementMemory, PagesHoldingOnlyFreedElementsGoBackAndLiveOnesKeepTheirBytes) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "elements come from the general heap under the address sanitizer";
#endif
  // A long list, then all but its first rows and a few scattered ones replaced.
  std::vector<std::unique_ptr<Marked>> live;
  for (std::uint32_t i = 0; i < 6000; ++i) live.push_back(std::make_unique<MarkedOf<500>>(i));
  std::vector<const void*> freed;
  for (std::size_t i = 100; i < live.size(); ++i)
    if (i % 1000 != 0) {
      freed.push_back(live[i].get());
      live[i].reset();
    }
  release_free_element_memory();
  std::size_t still = 0;
  for (const void* p : freed) still += resident(p) ? 1 : 0;
  // Blocks sharing a page with a live element keep it; the rest of 5,894 freed blocks do not.
  EXPECT_LT(still, freed.size() / 10);
  expect_apart_and_intact(live);
  for (const auto& e : live) EXPECT_TRUE(!e || resident(e.get()));
  // The released blocks serve new elements as before.
  for (std::uint32_t i = 0; i < 6000; ++i) live.push_back(make(i));
  expect_apart_and_intact(live);
}

// Boxed values, lists and children take the same blocks as elements, each freed at the size it
// was taken at: grown, copied, assigned and dropped among elements, none may overlap another.
TEST(ElementMemory, SmallPartsAndElementsNeverShareMemory) {
  struct Wide {
    unsigned char pad[200];
  };
  constexpr std::uint64_t kRepeat = 0x0101010101010101ull;
  std::vector<Boxed<Wide>> wide;
  std::vector<Boxed<std::uint64_t>> narrow;
  std::vector<SmallList<std::uint32_t>> lists;
  std::vector<ElementList> kids;
  std::vector<std::unique_ptr<Marked>> live;
  for (std::uint32_t i = 0; i < 3000; ++i) {
    Wide w;
    std::fill(std::begin(w.pad), std::end(w.pad), static_cast<unsigned char>(i));
    wide.emplace_back(w);
    narrow.emplace_back(std::uint64_t{i % 256} * kRepeat);
    SmallList<std::uint32_t> list;
    for (std::uint32_t k = 0; k < i % 40; ++k) list.push_back(i);
    lists.push_back(i % 3 ? list : SmallList<std::uint32_t>(list));
    ElementList children;
    for (std::uint32_t k = 0; k < i % 5; ++k) children.emplace_back(std::make_unique<MarkedOf<60>>(i));
    kids.push_back(std::move(children));
    live.push_back(make(i));
    if (i % 4 == 1) {
      wide[i / 2] = Boxed<Wide>();
      narrow[i / 3] = narrow[i];
      kids[i / 2].clear();
      kids[i / 2].shrink_to_fit();
      live[i / 2].reset();
    }
  }
  for (std::uint32_t i = 0; i < wide.size(); ++i) {
    if (!wide[i]) continue;
    for (const unsigned char c : wide[i]->pad) ASSERT_EQ(c, static_cast<unsigned char>(i));
  }
  for (const auto& n : narrow) ASSERT_EQ(*n % kRepeat, 0u);
  for (std::uint32_t i = 0; i < lists.size(); ++i) {
    ASSERT_EQ(lists[i].size(), i % 40);
    for (const auto v : lists[i]) ASSERT_EQ(v, i);
  }
  for (auto& children : kids)
    for (auto& c : children) ASSERT_TRUE(static_cast<const Marked*>(c.get())->intact());
  expect_apart_and_intact(live);
}

}  // namespace
