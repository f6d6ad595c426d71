// Texts from outside.
//
// A text element in one line (`whitespace_nowrap()` or `truncate()`, no line clamp) shows line
// breaks as spaces, and no text element lets a directional override or isolate reorder what it
// shows (`core/shown_text.hpp`; byte lengths are kept, so runs stay valid). Below every element, the
// text system shapes those characters as inert ones too (`platform/qt_text.cpp`), so rich text, the
// markdown view's paragraphs, fields and editors show host text as written, while the text itself
// (what is copied or edited) keeps them. The window title and
// system notifications go through the same rewriting (`ui/notification_text.hpp`): host names
// reach the screen one way.
//
// Memory.
//
// Every element carries a `Style` and most carry little else, so what few elements set is kept out
// of line: `Boxed<T>` (an optional on the heap, one pointer when unset) holds the text style
// refinement, the rare style (`RareStyle`: insets, margins, maximum sizes, proportions, opacity, read
// through `style.rare.or_default()`), gradients, hover styles, drag sources, ids and group names, a
// text's measured sizes and a container's hover-group, scroll and skipped-children state;
// `SmallList<T>` (one pointer while empty) holds shadows, a text's runs and every listener list. The
// style's one-byte members sit together, so it carries no padding. A `Div` takes 320 bytes, a `Text`
// 352, an `Svg` 296 (blocks of 320, 352, 304). Layout nodes keep measured sizes in one table per
// engine, and what layout reads of a style is kept once per engine for all the nodes with that style
// (a long list's rows share a few), each node naming it by number; a node's tree and flags (24
// bytes) and what laying it out found (104) are kept in two lists side by side, so a tree built
// again writes the small part node by node; an engine also keeps its tree before the last `clear`
// to take layouts from. Add a rarely used property the same way rather than inline.
//
// Elements (and their `Interactivity`) do not come from the general heap: they are cut one after
// the other, in the order they are made, from 16 KiB slabs of one reserved region (`elements.cpp`),
// so a frame's tree lies in memory in the order building, laying out and dropping it walk it. A
// slab counts the bytes alive in it; a free only lowers that count, and a slab whose blocks are all
// freed is cut again from its start. A dropped tree so gives its slabs back whole, and a frame that
// rebuilds a long list writes the last frame's slabs front to back instead of allocating and
// freeing tens of thousands of blocks among the heap's strings. A block that outlives the frame it
// was made in keeps its slab from serving again until it goes (keep long-lived values elsewhere).
// Blocks freed on another thread are counted apart; their slabs are taken back by the thread that
// looks next. Their small parts take the same slabs: what a `Boxed` or `SmallList` holds
// (`make_small_part`) and a container's children (`ElementList`, over `SmallPartAllocator`).
// Once the region is used up (a host's list of a hundred thousand rows built whole), elements come
// from the general heap; a slab freed later serves again.
//
// Freed memory is handed back only where the next frame does not take it again: after the app
// replaced a long list (`App::trim_heap_when_quiet`; a fetch that brings what was shown already is
// no reason to), the Qt platform trims the heap off the UI thread once the windows have painted
// little for two seconds (a paint that reaches more than a sixteenth of a window moves it later; a
// frame drawn the same as the one shown, a spinner's steps or a small square changing do not). The
// program's code pages, the layers' rasters and the element slabs are never let go of while the
// window is quiet: the next key or frame would map them again. The picture that a repaint of part
// of a window paints into (the window's size, its pages mapped only where the paint reaches) is
// kept for the next repaint of a window of that size.
// Pictures painted once and kept (icons, shadows, turned icons) are painted through a
// second image over their pixels, so that the painter's engine does not live on with each. A square a live
// turn asks for (`Window::repaint_turn`) is painted though the frame's squares are all the same as
// those shown. A large shadow is kept as the blur of a smaller box and drawn
// in pieces, its middle row and column repeated, rather than as a picture of its whole size; the
// part that lies under the opaque box casting it (inside its corners, its border and every clip's
// antialiased edge) is not drawn.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <numbers>
#include <unordered_set>

#include "core/shown_text.hpp"
#include "ui/app.hpp"
#include "ui/element.hpp"
#include "ui/element_internal.hpp"
#include "ui/element_memory.hpp"
#include "ui/image.hpp"
#include "ui/window.hpp"

namespace ui {

namespace {

// Element memory. A frame of a long list builds and drops tens of thousands of elements and
// their small parts; from the general heap each costs an allocation and a free, and the blocks
// scatter over the heap. Instead they are cut in the order they are made from slabs of one
// reserved region: a frame's tree lies in memory in the order its walks visit it, so building,
// laying out and dropping it read and write memory front to back rather than a block here and a
// block there. A slab counts the bytes still alive in it and serves again once they are all
// freed: a free touches neither the block nor any list, only its slab's count, and a dropped
// tree gives its slabs back whole. The region is reserved once and only touched pages take
// memory. A block freed on another thread than the one that cut it is counted apart, and its
// slab taken back by the next thread that looks. Larger elements, and any once the region is
// used up, come from the general heap, told apart by their address.
constexpr std::size_t kLargestBlock = 1024;
constexpr std::size_t kBlockAlign = alignof(std::max_align_t);
constexpr std::size_t kSlabShift = 14;
constexpr std::size_t kSlabBytes = std::size_t{1} << kSlabShift;
constexpr std::size_t kSlabs = 8192;
constexpr std::size_t kRegionBytes = kSlabs * kSlabBytes;
constexpr std::uint32_t kNoSlab = ~std::uint32_t{0};
constexpr std::uint32_t kLastFree = kNoSlab - 1;  // ends the list of free slabs

// Every block takes room, an empty one too: no two live blocks share an address.
std::size_t block_bytes(std::size_t size) { return (std::max<std::size_t>(size, 1) + kBlockAlign - 1) & ~(kBlockAlign - 1); }

// What a slab of the region holds: the bytes its owner cut from it less those it freed, those
// freed on other threads (all are free when the two are equal), and while it waits to serve
// again, the next of its owner's free slabs (kNoSlab while it is not free).
struct Slab {
  std::atomic<std::uint32_t> owner{0};  // the serial of the thread that cuts it; 0: none
  std::uint32_t live = 0;
  std::atomic<std::uint32_t> foreign{0};
  std::uint32_t next_free = kNoSlab;
  bool all_freed() const { return live == foreign.load(std::memory_order_acquire); }
};

class BlockRegion {
 public:
  static BlockRegion& get() {
    static BlockRegion region;
    return region;
  }
  bool holds(const void* p) const {
    const auto a = reinterpret_cast<std::uintptr_t>(p);
    return base_ != 0 && a >= base_ && a < base_ + kRegionBytes;
  }
  std::uintptr_t base() const { return base_; }
  char* at(std::uint32_t slab) const { return reinterpret_cast<char*>(base_ + (std::uintptr_t{slab} << kSlabShift)); }
  Slab& slab(std::uint32_t i) { return slabs_[i]; }
  Slab* slabs() { return slabs_; }
  // A slab never cut before, or kNoSlab once the region is used up.
  std::uint32_t take_fresh() {
    if (!base_) return kNoSlab;
    const std::size_t i = next_.fetch_add(1, std::memory_order_relaxed);
    return i < kSlabs ? static_cast<std::uint32_t>(i) : kNoSlab;
  }
  std::uint32_t slabs_cut() const {
    return static_cast<std::uint32_t>(std::min<std::size_t>(next_.load(std::memory_order_relaxed), kSlabs));
  }
  // Counts frees made on threads other than the slab's: a thread looks for slabs they emptied
  // when the count moved.
  std::atomic<std::uint64_t> foreign_frees{0};
  std::atomic<std::uint32_t> next_serial{1};

 private:
  BlockRegion() {
    void* p = ::mmap(nullptr, kRegionBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                     -1, 0);
    if (p != MAP_FAILED) base_ = reinterpret_cast<std::uintptr_t>(p);
  }
  std::uintptr_t base_ = 0;
  std::atomic<std::size_t> next_{0};
  Slab slabs_[kSlabs];
};

// No address lies this far past it: a free measured against it is never taken for the region's.
constexpr std::uintptr_t kRegionUnknown = ~std::uintptr_t{0} - kRegionBytes;

// A thread's cutting state. Trivially destructible, so that elements freed while the thread
// winds down (after it gave its slabs up) still find it; they are then counted as another
// thread's frees.
struct BlockPool {
  char* cut;  // the rest of the slab being cut
  char* cut_end;
  std::uint32_t current;    // that slab
  Slab* current_slab;
  Slab* slabs;               // the region's, once this thread took a slab
  std::uint32_t free_slabs;  // the first of the slabs whose blocks are all freed
  std::uint32_t held;        // slabs taken and not free
  std::uint32_t serial;
  std::uint64_t foreign_seen;
  // The region's base once this thread took a slab, so that a free tells the region's blocks
  // by one comparison (kRegionUnknown before that, and once the thread winds down).
  std::uintptr_t region;
  bool registered;  // the thread's exit gives its slabs up
  bool closed;
};
thread_local BlockPool block_pool{nullptr, nullptr, kNoSlab, nullptr, nullptr, kNoSlab, 0, 0, 0,
                                  kRegionUnknown, false, false};

void slab_freed(BlockRegion& region, std::uint32_t i) {
  Slab& s = region.slab(i);
  s.live = 0;
  s.foreign.store(0, std::memory_order_relaxed);
  s.next_free = block_pool.free_slabs == kNoSlab ? kLastFree : block_pool.free_slabs;
  block_pool.free_slabs = i;
  --block_pool.held;
}

// A slab of this thread's whose last block it freed: free now, unless it is being cut (it is then
// looked at when left). Out of line, so that a free saves no registers.
[[gnu::noinline]] void slab_emptied(std::uint32_t i) {
  if (i != block_pool.current) slab_freed(BlockRegion::get(), i);
}

// Slabs of this thread (or of none) whose last blocks were freed on other threads.
void take_back_slabs_freed_elsewhere(BlockRegion& region) {
  const std::uint64_t seen = region.foreign_frees.load(std::memory_order_acquire);
  if (seen == block_pool.foreign_seen) return;
  block_pool.foreign_seen = seen;
  const std::uint32_t cut = region.slabs_cut();
  for (std::uint32_t i = 0; i < cut; ++i) {
    Slab& s = region.slab(i);
    std::uint32_t owner = s.owner.load(std::memory_order_acquire);
    if (owner == block_pool.serial) {
      if (i != block_pool.current && s.next_free == kNoSlab && s.all_freed()) slab_freed(region, i);
    } else if (owner == 0 && s.all_freed() &&
               s.owner.compare_exchange_strong(owner, block_pool.serial, std::memory_order_acq_rel)) {
      // Left by a thread that ended.
      ++block_pool.held;
      slab_freed(region, i);
    }
  }
}

struct BlockPoolCloser {
  ~BlockPoolCloser() {
    // The thread's slabs go to whichever thread looks next: the free ones at once, the others
    // once their last blocks are freed.
    BlockRegion& region = BlockRegion::get();
    const std::uint32_t cut = region.slabs_cut();
    for (std::uint32_t i = 0; i < cut; ++i) {
      Slab& s = region.slab(i);
      if (s.owner.load(std::memory_order_relaxed) != block_pool.serial) continue;
      s.next_free = kNoSlab;
      s.owner.store(0, std::memory_order_release);
    }
    block_pool.closed = true;
    block_pool.region = kRegionUnknown;
    block_pool.cut = block_pool.cut_end = nullptr;
    block_pool.current = block_pool.free_slabs = kNoSlab;
    block_pool.current_slab = nullptr;
    region.foreign_frees.fetch_add(1, std::memory_order_release);
  }
};

// The slab to cut next: a free one of this thread's, or one never cut. False once the region is
// used up.
bool next_slab() {
  BlockRegion& region = BlockRegion::get();
  if (block_pool.closed || !region.base()) return false;
  if (!block_pool.registered) {
    static thread_local BlockPoolCloser closer;
    (void)closer;
    block_pool.registered = true;
    block_pool.serial = region.next_serial.fetch_add(1, std::memory_order_relaxed);
    block_pool.region = region.base();
    block_pool.slabs = region.slabs();
  }
  // The slab left behind is free already when every block cut from it went. Nothing is cut from
  // it any more, the rest of it included: with the region used up, the next small block would
  // otherwise still fit there and be counted to no slab.
  const std::uint32_t left = block_pool.current;
  block_pool.current = kNoSlab;
  block_pool.current_slab = nullptr;
  block_pool.cut = block_pool.cut_end = nullptr;
  if (left != kNoSlab && region.slab(left).all_freed()) slab_freed(region, left);
  if (block_pool.free_slabs == kNoSlab) take_back_slabs_freed_elsewhere(region);
  std::uint32_t i = block_pool.free_slabs;
  if (i != kNoSlab) {
    const std::uint32_t next = region.slab(i).next_free;
    block_pool.free_slabs = next == kLastFree ? kNoSlab : next;
    region.slab(i).next_free = kNoSlab;
  } else {
    i = region.take_fresh();
    if (i == kNoSlab) return false;
    region.slab(i).owner.store(block_pool.serial, std::memory_order_release);
  }
  ++block_pool.held;
  block_pool.current = i;
  block_pool.current_slab = &region.slab(i);
  block_pool.cut = region.at(i);
  block_pool.cut_end = block_pool.cut + kSlabBytes;
  return true;
}

}  // namespace

// Under the address sanitizer elements come from the general heap, where it sees their misuse.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

namespace {

// A block that does not fit in the rest of the slab: cut from the next one, or (past the largest
// pooled size, or with the region used up) taken from the general heap. Out of the way of the
// common case, which then needs no registers saved.
[[gnu::noinline]] void* new_block(std::size_t size) {
  const std::size_t bytes = block_bytes(size);
  if (size <= kLargestBlock && next_slab()) {
    void* p = block_pool.cut;
    block_pool.cut += bytes;
    block_pool.current_slab->live += static_cast<std::uint32_t>(bytes);
    return p;
  }
  return ::operator new(size);
}

}  // namespace

void* Element::operator new(std::size_t size) {
  if constexpr (!kPooled) return ::operator new(size);
  BlockPool& pool = block_pool;
  // A size of zero wraps past the largest, and takes the way out of line.
  const std::size_t bytes = (size + kBlockAlign - 1) & ~(kBlockAlign - 1);
  char* p = pool.cut;
  if (size - 1 < kLargestBlock && bytes <= static_cast<std::size_t>(pool.cut_end - p)) [[likely]] {
    pool.cut = p + bytes;
    pool.current_slab->live += static_cast<std::uint32_t>(bytes);
    return p;
  }
  return new_block(size);
}

namespace {

// A free the common case does not take: nothing, a block of the general heap, or one cut on
// another thread (or after this one gave its slabs up).
[[gnu::noinline]] void free_elsewhere(void* p, std::size_t size) noexcept {
  if (!p) return;
  BlockRegion& region = BlockRegion::get();
  if (!region.holds(p)) {
    ::operator delete(p, size);
    return;
  }
  const auto i = static_cast<std::uint32_t>((reinterpret_cast<std::uintptr_t>(p) - region.base()) >> kSlabShift);
  region.slab(i).foreign.fetch_add(static_cast<std::uint32_t>(block_bytes(size)), std::memory_order_acq_rel);
  region.foreign_frees.fetch_add(1, std::memory_order_release);
}

}  // namespace

void Element::operator delete(void* p, std::size_t size) noexcept {
  if constexpr (!kPooled) {
    ::operator delete(p, size);
    return;
  }
  BlockPool& pool = block_pool;
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(p) - pool.region;
  if (at < kRegionBytes && size - 1 < kLargestBlock) [[likely]] {
    Slab& s = pool.slabs[at >> kSlabShift];
    if (s.owner.load(std::memory_order_relaxed) == pool.serial) [[likely]] {
      s.live -= static_cast<std::uint32_t>((size + kBlockAlign - 1) & ~(kBlockAlign - 1));
      if (s.all_freed()) [[unlikely]] slab_emptied(static_cast<std::uint32_t>(at >> kSlabShift));
      return;
    }
  }
  free_elsewhere(p, size);
}

void* small_part_new(std::size_t size) { return Element::operator new(size); }

void small_part_delete(void* p, std::size_t size) noexcept { Element::operator delete(p, size); }

std::size_t element_memory_in_use() {
  const std::size_t rest = static_cast<std::size_t>(block_pool.cut_end - block_pool.cut);
  return block_pool.held * kSlabBytes - rest;
}

void release_free_element_memory() {
  if constexpr (!kPooled) return;
  BlockRegion& region = BlockRegion::get();
  if (block_pool.closed || !region.base()) return;
  take_back_slabs_freed_elsewhere(region);
  // The free slabs take memory again only when cut anew; so does the uncut rest of the current
  // slab.
  for (std::uint32_t i = block_pool.free_slabs; i != kNoSlab && i != kLastFree; i = region.slab(i).next_free)
    ::madvise(region.at(i), kSlabBytes, MADV_DONTNEED);
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(block_pool.cut) + page - 1) / page * page;
  const std::uintptr_t to = reinterpret_cast<std::uintptr_t>(block_pool.cut_end);
  if (block_pool.cut && to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

namespace {

// Child layout ids are collected on one shared stack so building a frame allocates no vector per
// container.
std::vector<LayoutId>& id_scratch() {
  static thread_local std::vector<LayoutId> scratch;
  return scratch;
}

float resolve_radius(const Length& l, float rem, Size box) {
  switch (l.kind) {
    case Length::Kind::Px: return l.value;
    case Length::Kind::Rem: return l.value * rem;
    case Length::Kind::Fraction: return l.value * std::min(box.width, box.height);
    case Length::Kind::Auto: return 0;
  }
  return 0;
}

Corners<float> resolve_radii(const Corners<Length>& c, float rem, Size box) {
  const float limit = std::min(box.width, box.height) / 2;
  auto r = [&](const Length& l) { return std::clamp(resolve_radius(l, rem, box), 0.0f, std::max(0.0f, limit)); };
  return {r(c.top_left), r(c.top_right), r(c.bottom_right), r(c.bottom_left)};
}

// Overflow is clipped inside the border, along the axes that hide or scroll it.
Bounds overflow_clip(Bounds b, const Edges<float>& bw, bool clip_x, bool clip_y) {
  constexpr float kFar = 1e7f;
  return Bounds::from_ltrb(clip_x ? b.left() + bw.left : -kFar, clip_y ? b.top() + bw.top : -kFar,
                           clip_x ? b.right() - bw.right : kFar, clip_y ? b.bottom() - bw.bottom : kFar);
}

// The corners of that clip: what the border leaves of each corner's radius.
Corners<float> overflow_clip_radii(const Style& s, float rem, Size box) {
  const Corners<float> r = resolve_radii(s.corner_radii, rem, box);
  const Edges<float>& bw = s.border_widths;
  auto in = [](float radius, float a, float b) { return std::max(0.0f, radius - std::max(a, b)); };
  return {in(r.top_left, bw.top, bw.left), in(r.top_right, bw.top, bw.right),
          in(r.bottom_right, bw.bottom, bw.right), in(r.bottom_left, bw.bottom, bw.left)};
}

struct ClickState {
  std::optional<MouseDownEvent> pending;
};
struct HoverState {
  bool hovered = false;
  std::uint64_t painted = 0;  // the last frame its element took the pointer in
  // While hovered: the handler to tell if the element leaves the frames under the pointer.
  std::function<void(bool, Window&, App&)> leave;
};
struct PressState {
  bool pressed = false;  // pressed here and not yet released: moves outside still come here
  std::optional<Point> drag_from;  // a press on a draggable element, until it moves far enough
};

bool wants_hitbox(const Interactivity* ia, const Style& s) {
  if (s.cursor || s.overflow_x == Overflow::Scroll || s.overflow_y == Overflow::Scroll) return true;
  if (!ia) return false;
  if (ia->hover_style || ia->group || ia->hover || !ia->mouse_down.empty() || !ia->click.empty() || ia->drag)
    return true;
  if (!ia->rare) return false;
  const Interactivity::Rare& r = *ia->rare;
  return r.interactive || r.occlude || !r.mouse_up.empty() || !r.mouse_move.empty() || !r.scroll_wheel.empty() ||
         r.scroll || !r.drag_move.empty() || !r.drop.empty() || !r.mouse_down_capture.empty() ||
         !r.mouse_down_out.empty() || !r.mouse_up_capture.empty() || !r.mouse_up_out.empty() || !r.pinch.empty() ||
         !r.modifiers_changed.empty();
}

}  // namespace

namespace detail {
// Registers the mouse listeners of an interactive element against its hitbox.
void register_mouse(Window& w, const Interactivity* ia, HitboxId hb, const std::string& state_key,
                    std::shared_ptr<ScrollState> scroll, bool scroll_x, bool scroll_y) {
  std::shared_ptr<ClickState> click;
  if (ia && !ia->click.empty()) click = w.element_state_ptr<ClickState>(state_key + "#click");
  std::shared_ptr<HoverState> hover;
  if (ia && ia->hover) {
    hover = w.element_state_ptr<HoverState>(state_key + "#hover");
    hover->painted = w.frame_count();
  }
  std::shared_ptr<PressState> press;
  if (ia && (!ia->more().mouse_move.empty() || ia->drag)) {
    press = w.element_state_ptr<PressState>(state_key + "#press");
    if (press->pressed) w.note_captured(hb);
  }
  const bool any = ia || scroll;
  if (!any) return;
  w.on_mouse_event([ia, hb, click, hover, press, scroll, scroll_x, scroll_y](
                       const PlatformInput& input, DispatchPhase phase, Window& w, App& app) {
    const bool hovered = w.is_hovered(hb);
    if (ia && phase == DispatchPhase::Bubble) {
      if (const auto* up = std::get_if<MouseUpEvent>(&input); up && press) {
        // The element lets go of the pointer (and of its cursor).
        if (press->pressed) w.refresh();
        press->pressed = false;
        press->drag_from.reset();
      }
      if (const auto* move = std::get_if<MouseMoveEvent>(&input)) {
        if (press && press->drag_from && ia->drag && move->pressed_button == MouseButton::Left &&
            !w.has_active_drag()) {
          const Point d = move->position - *press->drag_from;
          if (std::abs(d.x) >= Window::kDragThreshold || std::abs(d.y) >= Window::kDragThreshold) {
            const Point offset = *press->drag_from - w.hitbox_bounds(hb).origin;
            press->drag_from.reset();
            if (click) click->pending.reset();  // a drag is not a click
            AnyView preview = ia->drag->preview(ia->drag->payload.get(), offset, w, app);
            w.start_drag(ia->drag->type, ia->drag->payload, std::move(preview), offset);
          }
        }
        if (w.has_active_drag())
          for (auto& l : ia->more().drag_move)
            if (l.type == *w.active_drag_type()) l.fn(move->position, w.hitbox_bounds(hb), w.active_drag_payload(), w, app);
      }
      // The topmost element that takes the payload's type gets the drop.
      if (hovered && w.propagating() && !ia->more().drop.empty()) {
        if (const auto* up = std::get_if<MouseUpEvent>(&input);
            up && up->button == MouseButton::Left && w.has_active_drag()) {
          for (auto& l : ia->more().drop)
            if (l.type == *w.active_drag_type()) {
              l.fn(w.active_drag_payload(), w, app);
              w.stop_propagation();
              return;
            }
        } else if (const auto* files = std::get_if<FileDropEvent>(&input)) {
          for (auto& l : ia->more().drop)
            if (l.type == typeid(ExternalPaths)) {
              const ExternalPaths paths{files->paths};
              l.fn(&paths, w, app);
              w.stop_propagation();
              return;
            }
        }
      }
    }
    if (hover && phase == DispatchPhase::Bubble && hover->hovered != hovered &&
        !std::holds_alternative<KeyDownEvent>(input) && !std::holds_alternative<KeyUpEvent>(input) &&
        !std::holds_alternative<ModifiersChangedEvent>(input)) {
      hover->hovered = hovered;
      if (!hovered) {
        hover->leave = nullptr;
      } else if (!hover->leave) {
        hover->leave = *ia->hover;
        w.watch_hovered([hover](std::uint64_t frame, Window& win, App& a) {
          if (!hover->hovered || !hover->leave) return false;
          if (hover->painted == frame) return true;
          hover->hovered = false;
          const auto leave = std::move(hover->leave);
          hover->leave = nullptr;
          leave(false, win, a);
          return false;
        });
      }
      (*ia->hover)(hovered, w, app);
    }
    if (const auto* down = std::get_if<MouseDownEvent>(&input)) {
      if (!ia) return;
      if (phase == DispatchPhase::Capture) {
        if (hovered)
          for (auto& [b, f] : ia->more().mouse_down_capture)
            if (b == down->button && w.propagating()) f(*down, w, app);
        if (!hovered)
          for (auto& [b, f] : ia->more().mouse_down_out)
            if (b == down->button) f(*down, w, app);
        return;
      }
      if (!hovered) return;
      if (press && w.propagating()) {
        press->pressed = true;
        if (ia->drag && down->button == MouseButton::Left) press->drag_from = down->position;
      }
      for (auto& [b, f] : ia->mouse_down)
        if (b == down->button && w.propagating()) f(*down, w, app);
      if (click && down->button == MouseButton::Left) click->pending = *down;
    } else if (const auto* up = std::get_if<MouseUpEvent>(&input)) {
      if (!ia) return;
      if (phase == DispatchPhase::Capture) {
        if (hovered)
          for (auto& [b, f] : ia->more().mouse_up_capture)
            if (b == up->button && w.propagating()) f(*up, w, app);
        if (!hovered)
          for (auto& [b, f] : ia->more().mouse_up_out)
            if (b == up->button) f(*up, w, app);
        return;
      }
      if (hovered)
        for (auto& [b, f] : ia->more().mouse_up)
          if (b == up->button && w.propagating()) f(*up, w, app);
      if (click && up->button == MouseButton::Left) {
        auto pending = std::exchange(click->pending, std::nullopt);
        if (pending && hovered && w.propagating()) {
          ClickEvent ev{*pending, *up, false};
          for (auto& f : ia->click) f(ev, w, app);
        }
      }
    } else if (const auto* move = std::get_if<MouseMoveEvent>(&input)) {
      const bool captured = press && press->pressed && move->pressed_button;
      if (ia && phase == DispatchPhase::Bubble && (hovered || captured))
        for (auto& f : ia->more().mouse_move) f(*move, w, app);
    } else if (const auto* wheel = std::get_if<ScrollWheelEvent>(&input)) {
      if (phase != DispatchPhase::Bubble || !hovered) return;
      if (ia)
        for (auto& f : ia->more().scroll_wheel)
          if (w.propagating()) f(*wheel, w, app);
      if (scroll && w.propagating()) {
        const Point d = wheel->delta.pixels(20.0f * w.rem_size() / 16.0f);
        Point dd = d;
        // A container that can only move sideways (it scrolls one way, or its content is no
        // taller than it) turns a plain wheel into sideways motion.
        if (scroll_x && (!scroll_y || scroll->max_offset.y <= 0) && dd.x == 0) dd.x = dd.y;
        Point next = scroll->offset;
        if (scroll_x) next.x = std::clamp(next.x + dd.x, -scroll->max_offset.x, 0.0f);
        if (scroll_y) next.y = std::clamp(next.y + d.y, -scroll->max_offset.y, 0.0f);
        if (next != scroll->offset) {
          scroll->offset = next;
          w.repaint();
          w.stop_propagation();
        }
      }
    } else if (const auto* pinch = std::get_if<PinchEvent>(&input)) {
      if (ia && phase == DispatchPhase::Bubble && hovered)
        for (auto& f : ia->more().pinch) f(*pinch, w, app);
    } else if (const auto* mods = std::get_if<ModifiersChangedEvent>(&input)) {
      if (ia && phase == DispatchPhase::Bubble)
        for (auto& f : ia->more().modifiers_changed) f(*mods, w, app);
    }
  });
}
}  // namespace detail

namespace {
using detail::register_mouse;
}  // namespace

namespace {

// Asks for the memory of `row`, an element of a list, and of what it holds, where `before` is
// the element before it in the list. Elements are cut in the order they are made, a container
// after its children: a row and its whole tree lie between the end of the row before and the
// row's own end (rows are mostly containers). A span longer than a row's few elements is not a
// row's: then the row's own block alone is asked for (`dropping`: and the line after it).
[[gnu::always_inline]] inline void prefetch_row(const Element* before, const Element* row, bool dropping) {
  constexpr std::uintptr_t kRow = sizeof(Div), kLongest = 4096;
  std::uintptr_t from = reinterpret_cast<std::uintptr_t>(before) + kRow;
  const std::uintptr_t to = reinterpret_cast<std::uintptr_t>(row) + kRow;
  if (to < from + 64 || to > from + kLongest) from = to - kRow - (dropping ? 64 : 0);
  for (std::uintptr_t at = from; at < to; at += 64) __builtin_prefetch(reinterpret_cast<const void*>(at), 0, 3);
}

}  // namespace

// ---- AnyElement ----

AnyElement::AnyElement(std::string s) : e_(std::make_unique<Text>(std::move(s))) {}
AnyElement::AnyElement(Div&& e) : e_(std::make_unique<Div>(std::move(e))) {}
AnyElement::AnyElement(Text&& e) : e_(std::make_unique<Text>(std::move(e))) {}
AnyElement::AnyElement(Svg&& e) : e_(std::make_unique<Svg>(std::move(e))) {}

Interactivity::~Interactivity() = default;

Div::Div(Div&&) noexcept = default;
Div& Div::operator=(Div&& o) noexcept {
  if (this != &o) {
    style_ = std::move(o.style_);
    id_ = std::move(o.id_);
    ia_ = std::move(o.ia_);
    children_ = std::move(o.children_);
  }
  return *this;
}
Div::~Div() {
  // A long list's rows were last touched when they were laid out, long out of the cache by now:
  // the rows a few places on are asked for while this one goes.
  constexpr std::size_t kAhead = 2;
  const std::size_t n = children_.size();
  if (n <= 1) return;
  for (std::size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) {
      prefetch_row(children_[i + kAhead - 1].get(), children_[i + kAhead].get(), true);
    }
    children_[i] = AnyElement();
  }
}

Text::Text(Text&&) noexcept = default;
Text& Text::operator=(Text&&) noexcept = default;
Text::~Text() = default;

Svg::Svg(Svg&&) noexcept = default;
Svg& Svg::operator=(Svg&&) noexcept = default;
Svg::~Svg() = default;

Canvas<std::monostate> canvas(std::function<void(Bounds, Window&, App&)> paint) {
  return Canvas<std::monostate>([](Bounds, Window&, App&) { return std::monostate{}; },
                                [paint = std::move(paint)](Bounds b, std::monostate&, Window& w,
                                                           App& a) { paint(b, w, a); });
}
AnyElement::AnyElement(const char* s) : e_(std::make_unique<Text>(std::string(s))) {}
AnyElement::AnyElement(AnyView view) : e_(std::make_unique<ViewElement>(std::move(view))) {}

LayoutId AnyElement::request_layout(Window& window) {
  layout_id_ = e_->request_layout(window);
  return layout_id_;
}
void AnyElement::bounds_of_skipped() const {
  const SkippedIn& in = *skipped_in_;
  // A row a list laid out while painting may be gone from the engine by now.
  if (in.engine && layout_id_ < in.engine->node_count()) bounds_ = in.engine->bounds(layout_id_).translated(in.origin);
}

void AnyElement::prepaint(Point parent_origin, Window& window) {
  skipped_in_ = nullptr;
  const LayoutEngine& layout = window.layout_engine();
  bounds_ = layout.bounds(layout_id_).translated(parent_origin);
  // Nothing of a subtree outside the visible area can be seen or hit: skip it, unless
  // something in it must take part in every frame (focus, custom paint, popovers).
  const bool visit = layout.must_visit_subtree(layout_id_);
  culled_ = !visit && !layout.ink_bounds(layout_id_).translated(parent_origin).intersects(window.content_mask());
  // An element that stays in sight is always visited (its laid-out place may be scrolled away)
  // and moves back by what its sideways scroller has moved.
  if (visit && (window.sideways_scrolled() != 0 || window.upward_scrolled() != 0))
    if (const Style* style = e_->own_style(); style && style->rare) {
      if (style->rare->stays_in_sight_x) bounds_ = bounds_.translated({window.sideways_scrolled(), 0});
      if (style->rare->stays_in_sight_y && style->rare->in_parent) {
        // Under the container's top while the parent is in sight there, up with the parent's end.
        const float pinned = std::min(window.upward_top() + style->rare->below_top,
                                      window.kept_parent_bottom() - bounds_.size.height);
        bounds_.origin.y = std::max(bounds_.origin.y, pinned);
      } else if (style->rare->stays_in_sight_y) {
        bounds_ = bounds_.translated({0, window.upward_scrolled()});
      }
    }
  if (!culled_) e_->prepaint(bounds_, window);
}
bool AnyElement::stays_in_sight() const {
  const Style* style = e_ ? e_->own_style() : nullptr;
  return style && style->rare && (style->rare->stays_in_sight_x || style->rare->stays_in_sight_y);
}
void AnyElement::prepaint_as(Bounds bounds, Window& window) {
  skipped_in_ = nullptr;
  bounds_ = bounds;
  culled_ = false;
  e_->prepaint(bounds_, window);
}
void AnyElement::paint(Window& window) {
  if (!culled_) e_->paint(bounds_, window);
}

// Every row of a long list names itself so: made in one piece, without a string for the key.
std::string element_id(std::string_view prefix, std::string_view key) {
  std::string out(prefix.size() + key.size(), '\0');
  if (!prefix.empty()) std::memcpy(out.data(), prefix.data(), prefix.size());
  if (!key.empty()) std::memcpy(out.data() + prefix.size(), key.data(), key.size());
  return out;
}
std::string element_id(std::string_view prefix, std::size_t index) {
  char digits[24];
  const char* end = std::to_chars(digits, digits + sizeof digits, index).ptr;
  return element_id(prefix, std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

// ---- Div ----

Div div() { return Div(); }

LayoutId Div::request_layout(Window& w) {
  const bool text = style_.text && !style_.text->empty();
  if (text) w.push_text_style(*style_.text);
  auto& scratch = id_scratch();
  const std::size_t base = scratch.size();
  kept_on_top_ = false;
  for (std::size_t i = 0; i < children_.size(); ++i) {
    // A long list's rows were last touched when the view built them: ask for the row after the
    // next while this one is laid out.
    if (i + 2 < children_.size()) {
      prefetch_row(children_[i + 1].get(), children_[i + 2].get(), false);
    } else if (i + 1 < children_.size()) {
      const char* next = reinterpret_cast<const char*>(children_[i + 1].get());
      for (int line = 0; line < 4; ++line) __builtin_prefetch(next + 64 * line);
    }
    const LayoutId id = children_[i].request_layout(w);
    scratch.push_back(id);
    kept_on_top_ = kept_on_top_ || children_[i].stays_in_sight();
  }
  if (ia_ && !ia_->group_hover.empty()) apply_group_hover_padding(w);
  layout_id_ = w.layout_engine().add(
      style_, std::span<const LayoutId>(scratch.data() + base, scratch.size() - base));
  scratch.resize(base);
  if (text) w.pop_text_style();
  // Focus targets stay on the dispatch path and scroll containers keep their offsets even when
  // out of sight.
  if ((ia_ && ia_->more().focus) || style_.overflow_x == Overflow::Scroll || style_.overflow_y == Overflow::Scroll ||
      (style_.rare && (style_.rare->stays_in_sight_x || style_.rare->stays_in_sight_y)))
    w.layout_engine().set_must_visit(layout_id_);
  return layout_id_;
}

namespace {

// Which of the element's group hovers that pad it have their group hovered (bit i for
// group_hover[i]).
std::uint32_t hovered_paddings(const Interactivity& ia, const Window& w) {
  std::uint32_t on = 0;
  for (std::size_t i = 0; i < ia.group_hover.size() && i < 32; ++i)
    if (ia.group_hover[i].second.padding && w.group_hovered(ia.group_hover[i].first)) on |= 1u << i;
  return on;
}

// Whether a hover refinement could make a hidden element visible.
bool may_show(const Interactivity* ia) {
  if (!ia) return false;
  auto shows = [](const StyleRefinement& s) { return s.visibility == Visibility::Visible; };
  if (ia->hover_style && shows(*ia->hover_style)) return true;
  for (const auto& [_, s] : ia->group_hover)
    if (shows(s)) return true;
  return false;
}

}  // namespace

// Layout comes before the pointer is known: it takes the groups hovered in the frame before, and
// paint asks for the layout again when they differ from those of this frame.
void Div::apply_group_hover_padding(Window& w) {
  Interactivity& ia = *ia_;
  bool pads = false;
  for (const auto& [_, s] : ia.group_hover) pads = pads || s.padding;
  if (!pads) return;
  Boxed<Interactivity::HoverPadding>& kept = ia.edit_more().hover_padding;
  if (!kept) kept = Interactivity::HoverPadding{style_.padding, 0, std::nullopt};
  Interactivity::HoverPadding& hp = *kept;
  style_.padding = hp.own;
  hp.applied = hovered_paddings(ia, w);
  hp.view = w.rendering_view();
  for (std::size_t i = 0; i < ia.group_hover.size() && i < 32; ++i) {
    if (!(hp.applied & (1u << i))) continue;
    const auto& edges = *ia.group_hover[i].second.padding;
    if (edges.top) style_.padding.top = *edges.top;
    if (edges.right) style_.padding.right = *edges.right;
    if (edges.bottom) style_.padding.bottom = *edges.bottom;
    if (edges.left) style_.padding.left = *edges.left;
  }
}

void Div::prepaint(Bounds bounds, Window& w) {
  if (style_.display == Display::None) return;
  // Hidden for good: nothing of it can be seen, so nothing of it takes the pointer.
  if (style_.visibility == Visibility::Hidden && !may_show(ia_.get())) {
    has_hitbox_ = false;
    return;
  }
  if (id_) w.push_element_id(*id_);
  must_visit_ = w.layout_engine().must_visit_subtree(layout_id_);
  Interactivity* ia = ia_.get();
  const bool scroll_x = style_.overflow_x == Overflow::Scroll;
  const bool scroll_y = style_.overflow_y == Overflow::Scroll;
  // What stays in sight over a scrolled box hides what scrolls under it from the pointer: up and
  // down, everything the box scrolls; sideways, the siblings drawn under it (the row it belongs to
  // still takes the pointer there).
  const bool over_scrolled = style_.rare && style_.rare->stays_in_sight_y && w.upward_scroller() != kNoHitbox;
  const bool over_sideways = style_.rare && style_.rare->stays_in_sight_x && w.sideways_scrolled() != 0;
  has_hitbox_ = (wants_hitbox(ia, style_) || over_scrolled || over_sideways) && !bounds.intersect(w.content_mask()).empty();
  std::string key;
  if (has_hitbox_) {
    const bool occlude = ia && ia->more().occlude;
    hitbox_ = over_scrolled && !occlude    ? w.insert_hitbox_over(bounds, w.upward_scroller())
              : over_sideways && !occlude ? w.insert_hitbox_over(bounds, w.kept_floor())
                                          : w.insert_hitbox(bounds, occlude);
    key = id_ ? w.global_id("") : w.anonymous_id(bounds);
  }
  if (ia && ia->group && has_hitbox_) w.push_group(*ia->group, hitbox_);
  if (ia && ia->more().focus && id_) w.note_focus_element(w.global_id(""), ia->more().focus);
  if (kept_) kept_->group_hitboxes.clear();
  if (ia && !ia->group_hover.empty()) {
    SmallList<std::uint32_t>& hitboxes = kept_.edit().group_hitboxes;
    for (auto& [name, _] : ia->group_hover) {
      auto h = w.group_hitbox(name);
      hitboxes.push_back(h ? *h : UINT32_MAX);
    }
  }

  Point scroll_offset;
  if ((scroll_x || scroll_y)) {
    std::shared_ptr<ScrollState>& state = kept_.edit().scroll_state;
    state = ia && ia->more().scroll ? ia->more().scroll
                             : w.element_state_ptr<ScrollState>(
                                   (id_ ? w.global_id("") : w.anonymous_id(bounds)) + "#scroll");
    ScrollState& st = *state;
    const LayoutEngine& engine = w.layout_engine();
    const Size content = engine.content_size(layout_id_);
    // A long list's bounds are looked up again only when it was laid out anew or moved.
    if (st.child_bounds_from != ScrollState::LaidOut{engine.generation(), layout_id_, bounds.origin} ||
        st.child_bounds.size() != children_.size()) {
      st.child_bounds.clear();
      for (auto& c : children_) st.child_bounds.push_back(engine.bounds(c.layout_id()).translated(bounds.origin));
      st.child_bounds_from = {engine.generation(), layout_id_, bounds.origin};
    }
    st.max_offset = {scroll_x ? std::max(0.0f, content.width - bounds.size.width) : 0.0f,
                     scroll_y ? std::max(0.0f, content.height - bounds.size.height) : 0.0f};
    st.viewport = bounds;
    // Rows above the one in sight at the top were measured (or changed): it stays where it was.
    // At the very top nothing moves, so what follows a list's start stays in view.
    if (scroll_y && st.anchor.marked_frame == w.frame_count() && st.anchor.engine == &engine) {
      st.anchor.marked_frame = UINT64_MAX;
      if (st.offset.y < 0)
        if (const auto at = engine.position_in(layout_id_, st.anchor.node)) {
          st.offset.y -= at->y - st.anchor.content_top;
          // The row lies there now: a row that is not painted in sight again (so not named
          // afresh) moves the offset only by how far it moves next, not again by this.
          st.anchor.content_top = at->y;
        }
    }
    if (st.scroll_to_bottom) {
      st.offset.y = -st.max_offset.y;
      st.scroll_to_bottom = false;
    }
    if (st.scroll_to_item && *st.scroll_to_item < st.child_bounds.size()) {
      const Bounds item = st.child_bounds[*st.scroll_to_item];
      const float top = item.top() - bounds.top(), bottom = item.bottom() - bounds.top();
      if (top + st.offset.y < 0) st.offset.y = -top;
      else if (bottom + st.offset.y > bounds.size.height) st.offset.y = -(bottom - bounds.size.height);
      const float left = item.left() - bounds.left(), right = item.right() - bounds.left();
      if (scroll_x) {
        if (left + st.offset.x < 0) st.offset.x = -left;
        else if (right + st.offset.x > bounds.size.width) st.offset.x = -(right - bounds.size.width);
      }
    }
    st.scroll_to_item.reset();
    st.offset.x = std::clamp(st.offset.x, -st.max_offset.x, 0.0f);
    st.offset.y = std::clamp(st.offset.y, -st.max_offset.y, 0.0f);
    scroll_offset = {scroll_x ? st.offset.x : 0.0f, scroll_y ? st.offset.y : 0.0f};
  } else if (kept_) {
    kept_->scroll_state.reset();
  }
  if (kept_) kept_->scroll_offset = scroll_offset;
  if (has_hitbox_)
    register_mouse(w, ia, hitbox_, key, kept_ ? kept_->scroll_state : nullptr, scroll_x, scroll_y);

  const bool clip_x = style_.overflow_x != Overflow::Visible;
  const bool clip_y = style_.overflow_y != Overflow::Visible;
  if (clip_x || clip_y)
    w.push_content_mask(overflow_clip(bounds, style_.border_widths, clip_x, clip_y),
                        overflow_clip_radii(style_, w.rem_size(), bounds.size));
  const Point origin = bounds.origin + scroll_offset;
  // Of a long list only the children in sight are visited; the others are marked skipped
  // (those visited last time are the only ones that may not be already).
  const Bounds area = w.content_mask().translated(Point{} - origin);
  const auto [first, end] = w.layout_engine().children_within(layout_id_, area);
  const auto count = static_cast<std::uint32_t>(children_.size());
  // Children skipped in an earlier frame still look here for where they lie.
  if (kept_) kept_->skipped = {&w.layout_engine(), origin};
  for (std::uint32_t i = visit_first_; i < std::min(visit_end_, count); ++i) {
    if (i >= first && i < end) continue;
    if (!kept_) kept_.edit().skipped = {&w.layout_engine(), origin};
    children_[i].skip(kept_->skipped);
  }
  visit_first_ = std::min(first, count);
  visit_end_ = std::min(end, count);
  const float sideways = scroll_x ? w.exchange_sideways_scrolled(-scroll_offset.x) : 0;
  const float upward = scroll_y ? w.exchange_upward_scrolled(-scroll_offset.y) : 0;
  const float upward_top = scroll_y ? w.exchange_upward_top(bounds.top()) : 0;
  const HitboxId scroller = scroll_y ? w.exchange_upward_scroller(has_hitbox_ ? hitbox_ : kNoHitbox) : kNoHitbox;
  // Children that stay in sight come last, so that they take the pointer over the siblings
  // scrolled under them as they are drawn over them.
  const HitboxId before_children = w.last_hitbox();
  for (std::uint32_t i = visit_first_; i < visit_end_; ++i)
    if (!kept_on_top_ || !children_[i].stays_in_sight()) children_[i].prepaint(origin, w);
  if (kept_on_top_) {
    const float parent_bottom = w.exchange_kept_parent_bottom(bounds.bottom());
    const HitboxId floor = w.exchange_kept_floor(before_children);
    for (std::uint32_t i = visit_first_; i < visit_end_; ++i)
      if (children_[i].stays_in_sight()) children_[i].prepaint(origin, w);
    (void)w.exchange_kept_parent_bottom(parent_bottom);
    (void)w.exchange_kept_floor(floor);
  }
  if (scroll_y) {
    (void)w.exchange_upward_scrolled(upward);
    (void)w.exchange_upward_top(upward_top);
    (void)w.exchange_upward_scroller(scroller);
  }
  if (scroll_x) (void)w.exchange_sideways_scrolled(sideways);
  if (clip_x || clip_y) w.pop_content_mask();
  if (ia && ia->group && has_hitbox_) w.pop_group(*ia->group);
  if (id_) w.pop_element_id();
}

void Div::paint(Bounds bounds, Window& w) {
  if (style_.display == Display::None) return;
  const Interactivity* ia = ia_.get();
  const Style* s = &style_;
  std::optional<Style> effective;
  if (ia && has_hitbox_ && ia->hover_style && w.is_hovered(hitbox_)) {
    effective = style_;
    ia->hover_style->apply_to(*effective);
  }
  if (ia)
    for (std::size_t i = 0; i < ia->group_hover.size() && kept_ && i < kept_->group_hitboxes.size(); ++i) {
      if (kept_->group_hitboxes[i] != UINT32_MAX && w.is_hovered(kept_->group_hitboxes[i])) {
        if (!effective) effective = style_;
        ia->group_hover[i].second.apply_to(*effective);
      }
    }
  if (effective) s = &*effective;
  // Laid out for groups hovered otherwise than now: the view it belongs to is laid out again (one
  // laid out outside any view's render, a list's row, with everything).
  if (ia && ia->more().hover_padding && hovered_paddings(*ia, w) != ia->more().hover_padding->applied) {
    if (ia->more().hover_padding->view) w.notify_view(*ia->more().hover_padding->view);
    else w.refresh();
  }
  if (s->visibility == Visibility::Hidden) return;

  const std::optional<float>& alpha = s->rare.or_default().opacity;
  const bool opacity = alpha && *alpha < 1.0f;
  if (opacity) w.push_opacity(*alpha);
  if (s->cursor && has_hitbox_) w.set_cursor_style(*s->cursor, hitbox_);
  const bool text = s->text && !s->text->empty();
  if (text) w.push_text_style(*s->text);
  if (ia) {
    w.push_dispatch_node(ia, ia->rare && ia->rare->key_context ? &*ia->rare->key_context : nullptr);
    w.push_dispatch_bounds(bounds);
  }

  const bool visible = bounds.intersects(w.content_mask());
  if (visible) {
    const Corners<float> radii = resolve_radii(s->corner_radii, w.rem_size(), bounds.size);
    if (!s->box_shadows.empty()) w.paint_shadows(bounds, radii, s->box_shadows.span());
    const bool has_border = s->border_color && !s->border_color->is_transparent() &&
                            (s->border_widths.top > 0 || s->border_widths.right > 0 ||
                             s->border_widths.bottom > 0 || s->border_widths.left > 0);
    const bool has_bg = s->background && !s->background->is_transparent();
    if (has_bg || has_border) {
      draw::Quad q;
      q.bounds = bounds;
      q.radii = radii;
      if (has_bg) q.background = *s->background;
      if (has_border) {
        q.border_widths = s->border_widths;
        q.border_color = *s->border_color;
        q.border_style = s->border_style;
      }
      w.paint_quad(q);
    }
  }
  const bool clip_x = s->overflow_x != Overflow::Visible;
  const bool clip_y = s->overflow_y != Overflow::Visible;
  if (clip_x || clip_y) {
    const Bounds mask = overflow_clip(bounds, s->border_widths, clip_x, clip_y);
    w.push_content_mask(mask);  // the rounding matters to hitboxes, which prepaint placed
    w.scene_push_clip(mask, overflow_clip_radii(*s, w.rem_size(), bounds.size));
  }
  // Children that lie wholly outside a clipping box are skipped, unless one of them must be
  // painted wherever it lies (a probe of where a row lies, which a page scrolls to).
  if (!((clip_x || clip_y) && !visible && !must_visit_)) {
    const auto end = static_cast<std::uint32_t>(std::min<std::size_t>(visit_end_, children_.size()));
    for (std::uint32_t i = visit_first_; i < end; ++i)
      if (!kept_on_top_ || !children_[i].stays_in_sight()) children_[i].paint(w);
    if (kept_on_top_)
      for (std::uint32_t i = visit_first_; i < end; ++i)
        if (children_[i].stays_in_sight()) children_[i].paint(w);
  }
  if (clip_x || clip_y) {
    w.scene_pop_clip();
    w.pop_content_mask();
  }
  if (ia) w.pop_dispatch_node();
  if (text) w.pop_text_style();
  if (opacity) w.pop_opacity();
}

// ---- Text ----

Text text(std::string s) { return Text(std::move(s)); }
Text styled_text(std::string s, std::vector<TextRun> runs) { return Text(std::move(s), std::move(runs)); }
Text highlighted_text(std::string s, std::vector<StyledRange> highlights) {
  return Text(std::move(s), std::move(highlights));
}
Text::Text(std::string text, std::vector<StyledRange> highlights) : text_(std::move(text)) {
  if (!highlights.empty()) highlights_ = std::move(highlights);
}

std::vector<TextRun> highlight_runs(const TextRun& base, std::size_t length, std::span<const StyledRange> ranges) {
  std::vector<TextRun> runs;
  runs.reserve(ranges.size() * 2 + 1);
  std::size_t at = 0;
  auto plain_until = [&](std::size_t end) {
    if (end <= at) return;
    TextRun run = base;
    run.len = end - at;
    runs.push_back(std::move(run));
    at = end;
  };
  for (const auto& r : ranges) {
    const std::size_t start = std::min(std::max(r.start, at), length);
    const std::size_t end = std::min(r.end, length);
    if (end <= start) continue;
    plain_until(start);
    TextRun run = base;
    run.len = end - start;
    const HighlightStyle& h = r.style;
    if (h.color) run.color = *h.color;
    if (h.font_weight) run.font.weight = *h.font_weight;
    if (h.font_style) run.font.style = *h.font_style;
    if (h.background_color) run.background = *h.background_color;
    if (h.underline) run.underline = *h.underline;
    if (h.strikethrough) run.strikethrough = *h.strikethrough;
    if (h.fade_out) run.color.a *= 1.0f - std::clamp(*h.fade_out, 0.0f, 1.0f);
    runs.push_back(std::move(run));
    at = end;
  }
  plain_until(length);
  return runs;
}

TextLayoutRequest Text::make_request(const TextStyle& style, std::optional<float> width) const {
  TextLayoutRequest r;
  r.text = text_;
  r.font_size = style.font_size;
  r.line_height = style.resolved_line_height();
  if (runs_.empty()) {
    TextRun run;
    run.len = text_.size();
    run.font = style.font;
    run.color = style.color;
    run.background = style.background;
    if (style.underline) run.underline = *style.underline;
    if (style.strikethrough) run.strikethrough = *style.strikethrough;
    if (highlights_) r.runs = highlight_runs(run, text_.size(), *highlights_);
    else r.runs.push_back(std::move(run));
  } else {
    r.runs = runs_.to_vector();
  }
  const bool nowrap = style.white_space == WhiteSpace::NoWrap;
  if (style.line_clamp > 0) {
    r.wrap_width = width;
    r.max_lines = style.line_clamp;
    r.truncate = true;
  } else if (style.truncate) {
    r.wrap_width = width;
    r.max_lines = 1;
    r.truncate = true;
  } else if (!nowrap) {
    r.wrap_width = width;
  }
  return r;
}

namespace {
// The widest word of a short text, up to ten times the font size (then that).
float widest_short_word(const std::string& text, const Font& font, float size, TextSystem& ts) {
  // Long texts are paragraphs given their width by their container; measuring each of their
  // words on every narrow question would cost more than it gives.
  constexpr std::size_t kLongest = 512;
  if (text.size() > kLongest) return 0.0f;
  const float cap = size * 10.0f;
  float widest = 0.0f;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t start = text.find_first_not_of(" \t\n", i);
    if (start == std::string::npos) break;
    std::size_t end = text.find_first_of(" \t\n", start);
    if (end == std::string::npos) end = text.size();
    widest = std::max(widest, ts.line_width(std::string_view(text).substr(start, end - start), font, size));
    if (widest >= cap) return cap;
    i = end;
  }
  return widest;
}
}  // namespace

LayoutId Text::request_layout(Window& w) {
  resolved_ = w.resolved_text_style(style_.text ? &*style_.text : nullptr);
  const TextStyle& resolved = *resolved_;
  // Much of what is shown comes from the host: a name must not reorder what it shows, nor
  // break the one line it is given into several.
  if (resolved.white_space == WhiteSpace::NoWrap && resolved.line_clamp == 0) core::make_one_line(text_);
  else core::neutralize_bidi_controls(text_);
  TextSystem* ts = &w.app().text_system();
  if (measured_) measured_->count = 0;
  static constexpr MeasureUses kUses{
      .available_width = true, .available_height = false, .natural_when_room = true, .width_follows_height = false};
  // The width on offer, as the text is asked to fit it.
  static constexpr auto offered = [](const KnownSize& known, const AvailableSize& avail) {
    std::optional<float> width = known.width;
    if (!width) {
      if (avail.width.is_definite()) width = avail.width.value;
      else if (avail.width.kind == AvailableSpace::Kind::MinContent) width = 0.0f;
    }
    return width;
  };
  const bool one_line = resolved.white_space == WhiteSpace::NoWrap || resolved.truncate;
  if (runs_.empty() && !highlights_ && one_line && resolved.line_clamp == 0 && text_.find('\n') == std::string::npos) {
    // One line in one font: its natural width is all layout needs (cut to the space when it
    // truncates); the shaped line is made only when painted. Measured here, once, while the
    // element is at hand: layout's questions are then answered without reading the element.
    const float natural = ts->line_width(text_, resolved.font, resolved.font_size);
    const float line_height = resolved.resolved_line_height();
    const bool cut = resolved.truncate;
    // What the function below answers from, and all of it.
    static constexpr char kOneLine = 0;
    const LayoutId id = w.layout_engine().add_measured(
        style_,
        [natural, line_height, cut](KnownSize known, AvailableSize avail) {
          const std::optional<float> width = offered(known, avail);
          return Size{cut && width ? std::min(natural, *width) : natural, line_height};
        },
        kUses, MeasureKey{&kOneLine, {natural, line_height, cut ? 1.0f : 0.0f}});
    if (ia_ && ia_->more().focus) w.layout_engine().set_must_visit(id);
    return id;
  }
  const LayoutId id = w.layout_engine().add_measured(style_, [this, ts](KnownSize known, AvailableSize avail) {
    const std::optional<float> width = offered(known, avail);
    const bool narrowest = !known.width && avail.width.kind == AvailableSpace::Kind::MinContent && runs_.empty() && !highlights_ &&
                           resolved_->white_space != WhiteSpace::NoWrap && !resolved_->truncate &&
                           resolved_->line_clamp == 0;
    // Layout asks the same questions several times per frame; answer from the element (the
    // narrowest question under a width no other question has).
    const std::optional<float> key = narrowest ? std::optional(-1.0f) : width;
    Measured& measured = measured_.edit();
    for (std::size_t i = 0; i < measured.count; ++i)
      if (measured.sizes[i].first == key) return measured.sizes[i].second;
    Size result;
    if (narrowest) {
      // As narrow as the text can be without breaking a short word: a number, a state or a
      // button's word stays whole when its row is squeezed. A long word (a path, an address) may
      // still break anywhere, so it never forces its container wider than a few words.
      const float word = widest_short_word(text_, resolved_->font, resolved_->font_size, *ts);
      result = word > 0 ? ts->layout(make_request(*resolved_, word))->size()
                        : ts->layout(make_request(*resolved_, 0.0f))->size();
    } else if (resolved_->truncate && !known.width) {
      // A truncating text can shrink to nothing; its natural width is the whole line. Given room
      // for the whole line it measures exactly what a natural-size question gets.
      auto full = ts->layout(make_request(*resolved_, std::nullopt));
      result = Size{width ? std::min(full->width, *width) : full->width, resolved_->resolved_line_height()};
    } else {
      result = ts->layout(make_request(*resolved_, width))->size();
    }
    // Past the last slot the newest answer takes it: layout asks its final width last, and the
    // paint takes the lines of that answer.
    if (measured.count < measured.sizes.size()) measured.sizes[measured.count++] = {key, result};
    else measured.sizes.back() = {key, result};
    return result;
  }, kUses);
  if (ia_ && ia_->more().focus) w.layout_engine().set_must_visit(id);
  return id;
}

void Text::prepaint(Bounds bounds, Window& w) {
  has_hitbox_ = false;
  if (ia_ && !bounds.intersect(w.content_mask()).empty()) {
    hitbox_ = w.insert_hitbox(bounds, ia_->more().occlude);
    has_hitbox_ = true;
    register_mouse(w, ia_.get(), hitbox_, id_ ? w.global_id(*id_) : w.anonymous_id(bounds), nullptr,
                   false, false);
  }
}

void Text::paint(Bounds bounds, Window& w) {
  // Colours and decorations follow the paint-time style (a hover look may change them, a link
  // underlines); metrics were fixed at layout. What the text sets itself stays.
  if (!bounds.intersects(w.content_mask()) || !resolved_) return;
  const TextStyle& now = w.text_style();
  const TextStyleRefinement& own = style_.text.or_default();
  TextStyle painted = *resolved_;
  painted.color = own.color.value_or(now.color);
  if (!own.background) painted.background = now.background;
  if (!own.underline) painted.underline = now.underline;
  if (!own.strikethrough) painted.strikethrough = now.strikethrough;
  // Half a pixel of room keeps a box rounded a little narrower than its measure from breaking a
  // line the measure did not. A plain wrapped text laid out at a width within that half pixel of
  // its box paints those lines: the layout measured it with is taken again rather than shaped
  // anew for a width a fraction wider, which would shape every wrapped text twice the frame it
  // first shows. Lines cut with an ellipsis, or placed by an alignment, follow the box itself.
  float width = bounds.size.width + 0.5f;
  if (measured_ && painted.text_align == TextAlign::Start && !painted.truncate && painted.line_clamp == 0 &&
      painted.white_space != WhiteSpace::NoWrap) {
    float nearest = 1.0f;
    for (std::size_t i = 0; i < measured_->count; ++i) {
      const std::optional<float>& asked = measured_->sizes[i].first;
      if (!asked || *asked < 0) continue;
      const float off = std::abs(*asked - bounds.size.width);
      if (off <= 0.5f && off < nearest && measured_->sizes[i].second.width <= *asked) {
        nearest = off;
        width = *asked;
      }
    }
  }
  TextLayoutRequest request = make_request(painted, width);
  // Alignment moves lines within the box and never changes its size: only the paint asks for it,
  // so measuring shares what the text's other questions shaped.
  if (request.wrap_width) request.align = painted.text_align;
  layout_ = w.app().text_system().layout(request);
  w.paint_text(bounds.origin, layout_);
}

// ---- Svg ----

Svg svg() { return Svg(); }

namespace {

// The asset paths icons name, one copy each. Kept for the process, as the App keeps the assets
// it loaded by path; past a few thousand (paths made from what a host sent, say) an icon keeps
// its own copy instead.
const std::string* shared_asset_path(std::string_view path) {
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  constexpr std::size_t kMostPaths = 4096;
  static std::mutex mutex;
  // Never shrinks, so what it hands out stays put.
  static auto* paths = new std::unordered_set<std::string, Hash, std::equal_to<>>();
  const std::lock_guard lock(mutex);
  if (auto it = paths->find(path); it != paths->end()) return &*it;
  if (paths->size() >= kMostPaths) return nullptr;
  return &*paths->emplace(path).first;
}

// The paths this thread named lately, by a few of their bytes: a list names the same few icons
// row after row, and finds them here without the lock and the hash of every byte.
const std::string* recent_asset_path(std::string_view path) {
  thread_local std::array<const std::string*, 16> recent{};
  if (path.empty()) return shared_asset_path(path);
  const std::size_t n = std::min<std::size_t>(path.size(), 8);
  std::uint64_t tail = 0;
  std::memcpy(&tail, path.data() + path.size() - n, n);
  const std::size_t slot = ((tail ^ path.size()) * 0x9E3779B97F4A7C15ull) >> 60;
  const std::string*& seen = recent[slot];
  if (seen && *seen == path) return seen;
  const std::string* shared = shared_asset_path(path);
  if (shared) seen = shared;
  return shared;
}

}  // namespace

Svg&& Svg::path(std::string_view asset_path) {
  if (const std::string* shared = recent_asset_path(asset_path)) {
    path_ = shared;
  } else {
    Given& given = given_.edit();
    given.path.assign(asset_path);
    path_ = &given.path;
  }
  return std::move(*this);
}

LayoutId Svg::request_layout(Window& w) {
  const LayoutId id = w.layout_engine().add(style_, {});
  // A turned icon reaches past its box, unless it is a square turned by quarter turns (a
  // disclosure caret), which covers its own box exactly.
  const float quarters = rotation_ / (std::numbers::pi_v<float> / 2);
  const bool live = given_ && given_->live;
  const bool stays_inside =
      (rotation_ == 0 && !live) || (!live && std::abs(quarters - std::round(quarters)) < 1e-4f &&
                                     !style_.width.is_auto() && style_.width == style_.height);
  if (!stays_inside || (ia_ && ia_->more().focus)) w.layout_engine().set_must_visit(id);
  return id;
}

void Svg::prepaint(Bounds bounds, Window& w) {
  has_hitbox_ = false;
  if (ia_ && !bounds.intersect(w.content_mask()).empty()) {
    hitbox_ = w.insert_hitbox(bounds, ia_->more().occlude);
    has_hitbox_ = true;
    register_mouse(w, ia_.get(), hitbox_, id_ ? w.global_id(*id_) : w.anonymous_id(bounds), nullptr,
                   false, false);
  }
}

void Svg::paint(Bounds bounds, Window& w) {
  if (!bounds.intersects(w.content_mask())) return;
  std::shared_ptr<const std::string> bytes = given_ ? given_->data : nullptr;
  std::uint64_t data_id = 0;
  if (!bytes && path_ && !path_->empty()) {
    auto loaded = w.app().load_asset(*path_);
    if (!loaded) return;
    bytes = *loaded;
  }
  if (!bytes) return;
  data_id = std::hash<std::string_view>()(*bytes);
  std::optional<Hsla> tint;
  if (tint_) tint = style_.text.or_default().color.value_or(w.text_style().color);
  const std::optional<float>& alpha = style_.rare.or_default().opacity;
  const bool opacity = alpha && *alpha < 1;
  if (opacity) w.push_opacity(*alpha);
  w.paint_svg(bounds, bytes, data_id, tint, rotation_, given_ ? given_->live : nullptr);
  if (opacity) w.pop_opacity();
}

// ---- Img ----

Img img(ImageSource src) { return Img(std::move(src)); }

LayoutId Img::request_layout(Window& w) {
  loaded_ = load_image(source_, w);
  // Still loading: the loader is asked again next frame, even inside a cached view.
  if (loaded_.state == ImageLoadResult::State::NotYet) w.uncacheable();
  if (loaded_.state == ImageLoadResult::State::Ready && loaded_.image &&
      (style_.width.is_auto() || style_.height.is_auto())) {
    const Size natural = loaded_.image->size;
    static constexpr char kNaturalSize = 0;  // the function below answers from `natural` alone
    return w.layout_engine().add_measured(style_, [natural](KnownSize known, AvailableSize) {
      if (known.width && natural.width > 0) return Size{*known.width, *known.width * natural.height / natural.width};
      if (known.height && natural.height > 0) return Size{*known.height * natural.width / natural.height, *known.height};
      return natural;
    }, MeasureUses{.available_width = false, .available_height = false},
       MeasureKey{&kNaturalSize, {natural.width, natural.height, 0}});
  }
  return w.layout_engine().add(style_, {});
}

void Img::prepaint(Bounds bounds, Window& w) {
  has_hitbox_ = false;
  if (ia_ && !bounds.intersect(w.content_mask()).empty()) {
    hitbox_ = w.insert_hitbox(bounds, ia_->more().occlude);
    has_hitbox_ = true;
    register_mouse(w, ia_.get(), hitbox_, id_ ? w.global_id(*id_) : w.anonymous_id(bounds), nullptr,
                   false, false);
  }
}

void Img::paint(Bounds bounds, Window& w) {
  if (loaded_.state != ImageLoadResult::State::Ready || !loaded_.image) return;
  const std::optional<float>& alpha = style_.rare.or_default().opacity;
  const bool opacity = alpha && *alpha < 1;
  if (opacity) w.push_opacity(*alpha);
  w.paint_image(bounds, loaded_.image, fit_, resolve_radii(style_.corner_radii, w.rem_size(), bounds.size),
                grayscale_);
  if (opacity) w.pop_opacity();
}

// ---- custom, deferred, anchored, views ----

LayoutId CustomElement::request_layout(Window& w) {
  const LayoutId id = w.layout_engine().add_measured(
      style_, [this, &w](KnownSize known, AvailableSize avail) { return measure(known, avail, w); });
  // Custom elements paint and probe as they like.
  w.layout_engine().set_must_visit(id);
  return id;
}

Deferred deferred(AnyElement child) { return Deferred(std::move(child)); }

LayoutId Deferred::request_layout(Window& w) {
  const LayoutId id = child_.request_layout(w);
  w.layout_engine().set_must_visit(id);
  return id;
}
void Deferred::prepaint(Bounds bounds, Window& w) { w.defer_draw(this, bounds, priority_); }
void Deferred::paint(Bounds, Window&) {}

Anchored anchored() { return Anchored(); }

LayoutId Anchored::request_layout(Window& w) {
  style_.position = Position::Absolute;
  auto& scratch = id_scratch();
  const std::size_t base = scratch.size();
  for (auto& c : children_) {
    const LayoutId id = c.request_layout(w);
    scratch.push_back(id);
  }
  const LayoutId id = w.layout_engine().add(
      style_, std::span<const LayoutId>(scratch.data() + base, scratch.size() - base));
  scratch.resize(base);
  w.layout_engine().set_must_visit(id);  // placed at a window point, wherever its parent is
  return id;
}

void Anchored::prepaint(Bounds bounds, Window& w) {
  const Point at = (position_ ? *position_ : bounds.origin) + offset_;
  const Size size = bounds.size;
  Point origin = at;
  switch (corner_) {
    case Corner::TopLeft: break;
    case Corner::TopRight: origin.x -= size.width; break;
    case Corner::BottomLeft: origin.y -= size.height; break;
    case Corner::BottomRight: origin = {at.x - size.width, at.y - size.height}; break;
  }
  if (margin_) {
    const Size vp = w.viewport_size();
    origin.x = std::max(*margin_, std::min(origin.x, vp.width - *margin_ - size.width));
    origin.y = std::max(*margin_, std::min(origin.y, vp.height - *margin_ - size.height));
  }
  for (auto& c : children_) c.prepaint(origin, w);
}

void Anchored::paint(Bounds, Window& w) {
  for (auto& c : children_) c.paint(w);
}

LayoutId ViewElement::request_layout(Window& w) {
  auto& cell = view_.cell();
  cache_ = nullptr;
  if (cached_) {
    Window::ViewCache* cache = nullptr;
    if (auto id = w.layout_cached_view(view_, cache)) {
      cache_ = cache;
      child_ = AnyElement();
      return *id;
    }
  }
  w.note_rendered(cell.id);
  if (!cell.render) core::fatal("a " + cell.type_name + " has no render and cannot be shown");
  // Components build their elements while laid out: both belong to this view.
  w.begin_render(cell.id);
  child_ = cell.render(cell, w, w.app());
  if (!child_) child_ = AnyElement(div());
  const LayoutId id = child_.request_layout(w);
  w.end_render();
  return id;
}

AnyElement& ViewElement::shown() {
  if (cache_) return static_cast<Window::ViewCache*>(cache_)->element;
  return child_;
}

void ViewElement::prepaint(Bounds bounds, Window& w) {
  w.push_element_id("v" + std::to_string(view_.id().value));
  if (cache_) {
    auto* cache = static_cast<Window::ViewCache*>(cache_);
    w.push_layout_engine(Window::cache_engine(*cache));
    cache->element.prepaint_as(bounds, w);
    w.pop_layout_engine();
  } else {
    child_.prepaint_as(bounds, w);
  }
  w.pop_element_id();
}

void ViewElement::paint(Bounds, Window& w) {
  if (!cache_) {
    child_.paint(w);
    return;
  }
  auto* cache = static_cast<Window::ViewCache*>(cache_);
  const std::size_t at = w.begin_layer();
  cache->element.paint(w);
  w.end_layer(at, cache->layer);
}

}  // namespace ui
