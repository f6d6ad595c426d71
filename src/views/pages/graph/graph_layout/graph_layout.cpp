#include "views/pages/graph/graph_layout/graph_layout.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <numbers>
#include <thread>
#include <unordered_map>
#include <utility>

#include "ui/background_jobs.hpp"

namespace state::graph_layout {

void seed_positions(const std::vector<std::string>& names, std::size_t start,
                    const std::unordered_map<std::string_view, NodeState>& previous, std::vector<NodeState>& out) {
  for (std::size_t j = 0; j < names.size(); ++j) {
    if (const auto it = previous.find(names[j]); it != previous.end()) {
      out.push_back(it->second);
      continue;
    }
    // In single precision throughout, as every node state is kept.
    const float i = static_cast<float>(start + j);
    const float angle = i * std::numbers::pi_v<float> * 0.763932f;
    const float r = std::sqrt(i + 0.5f) * 10.0f;
    out.push_back({std::cos(angle) * r, std::sin(angle) * r, 0, 0});
  }
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> collect_edge_indices(
    const std::vector<EdgeEnds>& edges,
    const std::unordered_map<std::string_view, std::uint32_t>& node_places) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
  for (const auto& [source, target] : edges) {
    const auto s = node_places.find(source), t = node_places.find(target);
    if (s != node_places.end() && t != node_places.end()) out.emplace_back(s->second, t->second);
  }
  return out;
}

std::unordered_map<std::string_view, NodeState> index_previous_positions(const std::vector<std::string>& ids,
                                                                         const std::vector<NodeState>& positions) {
  std::unordered_map<std::string_view, NodeState> out;
  const std::size_t n = std::min(ids.size(), positions.size());
  for (std::size_t i = 0; i < n; ++i) out.insert_or_assign(ids[i], positions[i]);
  return out;
}

std::vector<std::uint8_t> flag_listed_nodes(const std::vector<std::string>& ids, const GraphLayout* previous,
                                            bool settling_new,
                                            const std::unordered_map<std::string_view, NodeState>& placed) {
  std::vector<std::uint8_t> flags(ids.size(), 0);
  if (!previous || !settling_new || placed.empty()) return flags;
  for (std::size_t j = 0; j < ids.size(); ++j) flags[j] = placed.contains(ids[j]) ? 1 : 0;
  return flags;
}

GraphLayout GraphLayout::make(std::vector<std::string> ids, const std::vector<EdgeEnds>& edges,
                              const GraphLayout* previous) {
  GraphLayout out;
  // An id listed twice stands at its last place.
  std::unordered_map<std::string_view, std::uint32_t> index;
  for (std::size_t i = 0; i < ids.size(); ++i) index[ids[i]] = static_cast<std::uint32_t>(i);
  out.links = collect_edge_indices(edges, index);
  const auto before = previous ? index_previous_positions(previous->ids, previous->nodes)
                               : std::unordered_map<std::string_view, NodeState>{};
  const bool some_new = std::ranges::any_of(ids, [&](const std::string& id) { return !before.contains(id); });
  out.alpha = !previous || some_new ? 1.0f : previous->alpha;
  out.nodes.reserve(ids.size());
  seed_positions(ids, 0, before, out.nodes);
  // While new nodes find their places, the ones already placed hold still.
  out.pinned = flag_listed_nodes(ids, previous, some_new, before);
  out.ids = std::move(ids);
  return out;
}

namespace {

constexpr float kPush = -120.0f;

// Links pull their ends toward the rest length, the busier end moving less.
void pull_links(GraphLayout& g) {
  std::vector<float> count(g.nodes.size(), 0);
  for (const auto& [s, t] : g.links) {
    count[s] += 1;
    count[t] += 1;
  }
  for (const auto& [s, t] : g.links) {
    NodeState& a = g.nodes[s];
    NodeState& b = g.nodes[t];
    const float dx = (b.x + b.vx) - (a.x + a.vx), dy = (b.y + b.vy) - (a.y + a.vy);
    const float dist = std::max(std::sqrt(dx * dx + dy * dy), 0.001f);
    const float strength = 1 / std::max(std::min(count[s], count[t]), 1.0f);
    const float k = (dist - 60) / dist * g.alpha * strength;
    const float bias = count[s] / std::max(count[s] + count[t], 1.0f);
    b.vx -= dx * k * bias;
    b.vy -= dy * k * bias;
    a.vx += dx * k * (1 - bias);
    a.vy += dy * k * (1 - bias);
  }
}

// The pull toward the origin, the moves, and the centring once nothing is pinned.
void move_nodes(GraphLayout& g) {
  const std::size_t n = g.nodes.size();
  const float pull = -0.08f * g.alpha;
  bool any_pinned = false;
  for (std::size_t j = 0; j < n; ++j) {
    NodeState& s = g.nodes[j];
    s.vx += s.x * pull;
    s.vy += s.y * pull;
    if (j < g.pinned.size() && g.pinned[j]) {
      s.vx = 0;
      s.vy = 0;
      any_pinned = true;
      continue;
    }
    s.vx *= 0.6f;
    s.vy *= 0.6f;
    s.x += s.vx;
    s.y += s.vy;
  }
  if (any_pinned || n == 0) return;
  float mx = 0, my = 0;
  for (const auto& s : g.nodes) {
    mx += s.x;
    my += s.y;
  }
  mx /= static_cast<float>(n);
  my /= static_cast<float>(n);
  for (auto& s : g.nodes) {
    s.x -= mx;
    s.y -= my;
  }
}

bool is_pinned(const GraphLayout& g, std::size_t j) { return j < g.pinned.size() && g.pinned[j]; }

// Eight floats at a time: the push's division is the costliest of a tick's sums. Where the
// processor has the wide vector unit the sum runs on it, elsewhere (or built for another system)
// on two halves of four.
constexpr std::size_t kLanes = 8;
using Floats = float __attribute__((vector_size(kLanes * sizeof(float))));
#if defined(__x86_64__) && defined(__linux__) && (defined(__GNUC__) || defined(__clang__))
#define VASDEL_PUSH_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VASDEL_PUSH_CLONES
#endif

// The push on the node at (x, y) from the bodies of a list: `count` nodes at (bx, by) each, the
// list a whole number of kLanes long.
VASDEL_PUSH_CLONES std::pair<float, float> push_from(const float* bx, const float* by, const float* count,
                                                     std::size_t size, float x, float y, float push) {
  Floats one, xs, ys, strength, fx, fy;
  for (std::size_t k = 0; k < kLanes; ++k) {
    one[k] = 1;
    xs[k] = x;
    ys[k] = y;
    strength[k] = push;
    fx[k] = fy[k] = 0;
  }
  for (std::size_t k = 0; k < size; k += kLanes) {
    Floats px, py, c;
    std::memcpy(&px, bx + k, sizeof px);
    std::memcpy(&py, by + k, sizeof py);
    std::memcpy(&c, count + k, sizeof c);
    const Floats dx = px - xs, dy = py - ys;
    const Floats d2 = dx * dx + dy * dy;
    const Floats f = strength * c / (d2 < one ? one : d2);
    fx += dx * f;
    fy += dy * f;
  }
  float sx = 0, sy = 0;
  for (std::size_t k = 0; k < kLanes; ++k) {
    sx += fx[k];
    sy += fy[k];
  }
  return {sx, sy};
}

// The bodies that push the nodes of a leaf, as three rows of floats (padded to a whole number of
// kLanes when they are summed).
struct Bodies {
  std::vector<float> x, y, count;
  std::size_t size = 0;
  void clear() { size = 0; }
  // Room for `more` bodies past the end, and the padding after them.
  void reserve_more(std::size_t more) {
    if (size + more + kLanes > x.size()) {
      const std::size_t room = std::max(2 * x.size(), size + more + kLanes);
      x.resize(room);
      y.resize(room);
      count.resize(room);
    }
  }
  void add(float bx, float by, float c) {
    reserve_more(1);
    x[size] = bx;
    y[size] = by;
    count[size] = c;
    ++size;
  }
  void add_nodes(const float* xs, const float* ys, std::size_t n) {
    reserve_more(n);
    std::memcpy(x.data() + size, xs, n * sizeof(float));
    std::memcpy(y.data() + size, ys, n * sizeof(float));
    std::fill_n(count.data() + size, n, 1.0f);
    size += n;
  }
  // The rest of the last kLanes push with no strength.
  void pad() {
    reserve_more(kLanes);
    while (size % kLanes != 0) {
      x[size] = y[size] = count[size] = 0;
      ++size;
    }
  }
};

// The nodes sorted along a Z-order curve of their places and cut into a quadtree whose leaves
// hold at most kLeaf of them (for a graph of more than kAllPairs nodes). A walk down the tree
// finds, for each cell, the cells far enough from it (kGroupReach of their extent over their
// distance from its box) to push all its nodes as one body each; the rest it hands down to its
// children, so the cells the leaves of one branch share are looked at once. Each node of a leaf
// then sums the bodies found for the leaf and its branch, and the nodes near it one by one. Once
// there are many nodes, the tree's branches below its top levels are built, and its leaves walked
// in runs, on a few of the application's background workers beside the calling thread (a
// parallel loop: each takes the next piece as it comes free, and the calling thread waits for the
// pieces, not for a worker the pool is slow to give). Kept between ticks for its buffers.
class Quadtree {
 public:
  // The push on every node not pinned, added to its velocity. `alongside` runs on a background
  // worker while this thread builds and walks the tree, once the tree is shared out: it may change
  // the nodes' velocities but not their places, which are all the walk reads, and the pushes are
  // added to the velocities after it has run, as if it had run first.
  template <typename Alongside>
  void push(GraphLayout& g, float push, Alongside&& alongside);

 private:
  static constexpr std::uint32_t kLeaf = 16;
  // Up to this many nodes every pair pushes: a small graph settles as it always has, and a
  // million pairs a tick take well under a millisecond.
  static constexpr std::size_t kAllPairs = 1024;
  static constexpr int kDepth = 16;  // 16 bits a coordinate
  // Below this many nodes one thread does it all: starting others would cost more than it saves.
  static constexpr std::size_t kShared = 8192;
  // Threads that walk the tree, besides the one pulling the links: the walk is most of a tick, and
  // a hundred thousand nodes settle in about two thirds of the time on eight as on four.
  static constexpr unsigned kMostThreads = 8;
  struct Cell {
    float cx = 0, cy = 0, count = 0, size = 0;
    float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    std::uint32_t lo = 0, hi = 0;           // its nodes, in key order
    std::uint32_t first = 0, children = 0;  // none: a leaf
    std::uint32_t free = 0;                 // its nodes that are not pinned
  };
  // What one thread's walk works with: the bodies found so far down the branch, the cells handed
  // down to be looked at again, those being looked at, and the nodes (a run of the key order) whose
  // push it sums.
  struct Walk {
    Bodies bodies;
    std::vector<std::uint32_t> handed, open;
    std::uint32_t lo = 0, hi = 0;
    float push = 0;
  };
  // Runs of leaves a thread takes at a time, for each thread: the leaves near the centre of a
  // graph hold more bodies near them than those at its edge, so equal shares would leave threads
  // waiting.
  static constexpr unsigned kRunsEach = 8;
  // Below this depth the tree's branches are built each on its own, shared out among the threads.
  static constexpr int kBranchDepth = 3;
  // A branch being built apart: its cells (its own first) and its leaves, numbered in it.
  struct Branch {
    std::vector<Cell> cells;
    std::vector<std::uint32_t> leaves;
    std::uint32_t at = 0;      // its first cell's place in the tree
    std::uint32_t offset = 0;  // what its cells' numbers past the first take in the tree
  };
  // The tree's leaves in key order, above the branches: a leaf, or (`branch`) a branch's leaves.
  struct Piece {
    bool branch = false;
    std::uint32_t at = 0;
  };
  void sort_keys(std::size_t n);
  void place(std::uint32_t lo, std::uint32_t hi, const GraphLayout& g);
  void make_leaf(Cell& c, const GraphLayout& g) const;
  std::uint32_t split(std::vector<Cell>& cells, std::uint32_t cell, int depth) const;
  static void sum_children(std::vector<Cell>& cells, std::uint32_t cell);
  void build(std::vector<Cell>& cells, std::vector<std::uint32_t>& leaves, std::uint32_t cell, int depth,
             const GraphLayout& g) const;
  void build_top(std::uint32_t cell, int depth, const GraphLayout& g);
  void build_shared(const GraphLayout& g, unsigned threads);
  void walk(std::uint32_t at, std::size_t from, std::size_t to, Walk& w, const GraphLayout& g);
  void walk_all(Walk& w, const GraphLayout& g);
  void pair_by_pair(GraphLayout& g, float push);
  void build_all(const GraphLayout& g, unsigned threads);
  void walk_run(Walk& w, const GraphLayout& g, std::size_t run, std::size_t runs);

  std::vector<std::uint32_t> keys_, order_, counts_;
  std::vector<std::uint64_t> items_, items_swap_;  // key and node number, being sorted
  std::vector<float> x_, y_;  // in key order
  std::vector<float> force_x_, force_y_;  // by node
  std::vector<Cell> cells_;
  std::vector<std::uint32_t> leaves_;
  std::vector<Branch> branches_;  // kept for their buffers; the first top_branches_ are this tick's
  std::size_t top_branches_ = 0;
  std::vector<Piece> pieces_;
  std::vector<std::uint32_t> top_inner_;  // the cells above the branches with children, children first
  std::vector<Walk> walks_;  // one for each thread
  // The application's pool while a push shares its work out (none: one thread does it all).
  ui::BackgroundExecutor* pool_ = nullptr;
};



// Spreads the 16 low bits of v over the even bits.
std::uint32_t spread_bits(std::uint32_t v) {
  v &= 0xFFFF;
  v = (v | (v << 8)) & 0x00FF00FF;
  v = (v | (v << 4)) & 0x0F0F0F0F;
  v = (v | (v << 2)) & 0x33333333;
  v = (v | (v << 1)) & 0x55555555;
  return v;
}

void Quadtree::sort_keys(std::size_t n) {
  // Each key with its node's number below it, so that a pass moves one word, not two; three
  // passes of eleven, eleven and ten bits, lowest first, their counts taken in one read. Each pass
  // keeps the order of equal digits, so equal keys stay in node order.
  constexpr int kBits[3] = {11, 11, 10};
  constexpr std::size_t kBuckets = 1 << 11;
  items_.resize(n);
  items_swap_.resize(n);
  for (std::size_t i = 0; i < n; ++i) items_[i] = static_cast<std::uint64_t>(keys_[i]) << 32 | i;
  std::vector<std::uint32_t>& counts = counts_;
  counts.assign(3 * kBuckets, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t k = keys_[i];
    ++counts[k & 0x7FF];
    ++counts[kBuckets + ((k >> 11) & 0x7FF)];
    ++counts[2 * kBuckets + (k >> 22)];
  }
  int shift = 32;
  for (int pass = 0; pass < 3; ++pass) {
    std::uint32_t* count = counts.data() + static_cast<std::size_t>(pass) * kBuckets;
    const std::uint64_t mask = (std::uint64_t{1} << kBits[pass]) - 1;
    const int at_shift = shift;
    shift += kBits[pass];
    // One digit for every key: the pass would move nothing.
    if (count[(items_[0] >> at_shift) & mask] == n) continue;
    std::uint32_t sum = 0;
    for (std::size_t b = 0; b < kBuckets; ++b) sum += std::exchange(count[b], sum);
    for (std::size_t i = 0; i < n; ++i) items_swap_[count[(items_[i] >> at_shift) & mask]++] = items_[i];
    items_.swap(items_swap_);
  }
  order_.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    keys_[i] = static_cast<std::uint32_t>(items_[i] >> 32);
    order_[i] = static_cast<std::uint32_t>(items_[i]);
  }
}

void Quadtree::place(std::uint32_t lo, std::uint32_t hi, const GraphLayout& g) {
  for (std::uint32_t i = lo; i < hi; ++i) {
    x_[i] = g.nodes[order_[i]].x;
    y_[i] = g.nodes[order_[i]].y;
  }
}

void Quadtree::make_leaf(Cell& c, const GraphLayout& g) const {
  const std::uint32_t lo = c.lo, hi = c.hi;
  float sx = 0, sy = 0;
  c.min_x = c.max_x = x_[lo];
  c.min_y = c.max_y = y_[lo];
  for (std::uint32_t i = lo; i < hi; ++i) {
    sx += x_[i];
    sy += y_[i];
    c.min_x = std::min(c.min_x, x_[i]);
    c.max_x = std::max(c.max_x, x_[i]);
    c.min_y = std::min(c.min_y, y_[i]);
    c.max_y = std::max(c.max_y, y_[i]);
  }
  c.count = static_cast<float>(hi - lo);
  c.free = 0;
  for (std::uint32_t i = lo; i < hi; ++i) c.free += is_pinned(g, order_[i]) ? 0 : 1;
  c.cx = sx / c.count;
  c.cy = sy / c.count;
  c.size = std::max(c.max_x - c.min_x, c.max_y - c.min_y);
  c.children = 0;
}

std::uint32_t Quadtree::split(std::vector<Cell>& cells, std::uint32_t cell, int depth) const {
  const std::uint32_t lo = cells[cell].lo, hi = cells[cell].hi;
  // The four quarters by the next two bits of the key, in key order.
  const int shift = 30 - 2 * depth;
  std::uint32_t bounds[5] = {lo, 0, 0, 0, hi};
  for (std::uint32_t q = 1; q < 4; ++q)
    bounds[q] = static_cast<std::uint32_t>(
        std::partition_point(keys_.begin() + bounds[q - 1], keys_.begin() + hi,
                             [&](std::uint32_t k) { return ((k >> shift) & 3u) < q; }) -
        keys_.begin());
  const auto first = static_cast<std::uint32_t>(cells.size());
  std::uint32_t children = 0;
  for (int q = 0; q < 4; ++q)
    if (bounds[q + 1] > bounds[q]) {
      Cell child;
      child.lo = bounds[q];
      child.hi = bounds[q + 1];
      cells.push_back(child);
      ++children;
    }
  cells[cell].first = first;
  cells[cell].children = children;
  return children;
}

void Quadtree::sum_children(std::vector<Cell>& cells, std::uint32_t cell) {
  Cell& c = cells[cell];
  float sx = 0, sy = 0;
  c.min_x = c.min_y = INFINITY;
  c.max_x = c.max_y = -INFINITY;
  for (std::uint32_t k = 0; k < c.children; ++k) {
    const Cell& child = cells[c.first + k];
    c.count += child.count;
    c.free += child.free;
    sx += child.cx * child.count;
    sy += child.cy * child.count;
    c.min_x = std::min(c.min_x, child.min_x);
    c.max_x = std::max(c.max_x, child.max_x);
    c.min_y = std::min(c.min_y, child.min_y);
    c.max_y = std::max(c.max_y, child.max_y);
  }
  c.cx = sx / c.count;
  c.cy = sy / c.count;
  c.size = std::max(c.max_x - c.min_x, c.max_y - c.min_y);
}

void Quadtree::build(std::vector<Cell>& cells, std::vector<std::uint32_t>& leaves, std::uint32_t cell, int depth,
                     const GraphLayout& g) const {
  if (cells[cell].hi - cells[cell].lo <= kLeaf || depth == kDepth) {
    make_leaf(cells[cell], g);
    // The children are built in key order, so the leaves come in it.
    leaves.push_back(cell);
    return;
  }
  const std::uint32_t children = split(cells, cell, depth), first = cells[cell].first;
  for (std::uint32_t k = 0; k < children; ++k) build(cells, leaves, first + k, depth + 1, g);
  sum_children(cells, cell);
}

void Quadtree::build_top(std::uint32_t cell, int depth, const GraphLayout& g) {
  if (cells_[cell].hi - cells_[cell].lo <= kLeaf || depth == kDepth) {
    place(cells_[cell].lo, cells_[cell].hi, g);
    make_leaf(cells_[cell], g);
    pieces_.push_back({false, cell});
    return;
  }
  if (depth == kBranchDepth) {
    pieces_.push_back({true, static_cast<std::uint32_t>(top_branches_)});
    if (branches_.size() <= top_branches_) branches_.emplace_back();
    branches_[top_branches_++].at = cell;
    return;
  }
  const std::uint32_t children = split(cells_, cell, depth), first = cells_[cell].first;
  for (std::uint32_t k = 0; k < children; ++k) build_top(first + k, depth + 1, g);
  top_inner_.push_back(cell);
}

// The same tree as `build` makes, its branches built on the threads: the cells are numbered
// otherwise, which nothing reads but the tree's own links.
void Quadtree::build_shared(const GraphLayout& g, unsigned threads) {
  pieces_.clear();
  top_inner_.clear();
  top_branches_ = 0;
  build_top(0, 0, g);
  ui::parallel_for(*pool_, top_branches_, threads - 1, [&](std::size_t at, unsigned) {
    Branch& b = branches_[at];
    const Cell& root = cells_[b.at];
    place(root.lo, root.hi, g);
    b.cells.assign(1, root);
    b.leaves.clear();
    build(b.cells, b.leaves, 0, kBranchDepth, g);
  });
  // Each branch's cells past its first go after the tree's, its first in its place.
  for (std::size_t at = 0; at < top_branches_; ++at) {
    Branch& b = branches_[at];
    b.offset = static_cast<std::uint32_t>(cells_.size() - 1);
    Cell root = b.cells[0];
    if (root.children != 0) root.first += b.offset;
    cells_[b.at] = root;
    for (std::size_t k = 1; k < b.cells.size(); ++k) {
      Cell c = b.cells[k];
      if (c.children != 0) c.first += b.offset;
      cells_.push_back(c);
    }
  }
  for (const std::uint32_t cell : top_inner_) sum_children(cells_, cell);
  for (const Piece& piece : pieces_) {
    if (!piece.branch) {
      leaves_.push_back(piece.at);
      continue;
    }
    const Branch& b = branches_[piece.at];
    for (const std::uint32_t leaf : b.leaves) leaves_.push_back(leaf == 0 ? b.at : b.offset + leaf);
  }
}

void Quadtree::walk(std::uint32_t at, std::size_t from, std::size_t to, Walk& w, const GraphLayout& g) {
  const Cell& t = cells_[at];
  // A branch of pinned nodes only: none of them moves, so their push is not needed.
  if (t.free == 0) return;
  constexpr float kReach2 = kGroupReach * kGroupReach;
  const std::size_t mark = w.bodies.size, down = w.handed.size();
  const bool leaf = t.children == 0;
  w.open.assign(w.handed.begin() + static_cast<std::ptrdiff_t>(from), w.handed.begin() + static_cast<std::ptrdiff_t>(to));
  while (!w.open.empty()) {
    const std::uint32_t at_c = w.open.back();
    w.open.pop_back();
    const Cell& c = cells_[at_c];
    // A cell that holds this one (or is it) never pushes as one body: some of its nodes are here.
    const bool holds = c.lo <= t.lo && t.hi <= c.hi;
    if (!holds) {
      const float dx = std::max({t.min_x - c.cx, c.cx - t.max_x, 0.0f});
      const float dy = std::max({t.min_y - c.cy, c.cy - t.max_y, 0.0f});
      if (c.size * c.size < kReach2 * (dx * dx + dy * dy)) {
        w.bodies.add(c.cx, c.cy, c.count);
        continue;
      }
    }
    if (leaf && c.children == 0) {
      w.bodies.add_nodes(x_.data() + c.lo, y_.data() + c.lo, c.hi - c.lo);
      continue;
    }
    // Near: the larger of the two is opened; a cell no larger than this one is left to the children.
    if (c.children != 0 && (leaf || holds || c.size >= t.size)) {
      for (std::uint32_t k = 0; k < c.children; ++k) w.open.push_back(c.first + k);
      continue;
    }
    w.handed.push_back(at_c);
  }
  if (leaf) {
    w.bodies.pad();
    for (std::uint32_t i = t.lo; i < t.hi; ++i) {
      if (is_pinned(g, order_[i])) continue;
      const auto [fx, fy] = push_from(w.bodies.x.data(), w.bodies.y.data(), w.bodies.count.data(), w.bodies.size, x_[i], y_[i], w.push);
      // Each node is in one leaf and each leaf in one run: the threads write apart.
      force_x_[order_[i]] = fx;
      force_y_[order_[i]] = fy;
    }
  } else {
    const std::size_t end = w.handed.size();
    for (std::uint32_t k = 0; k < t.children; ++k) {
      const Cell& child = cells_[t.first + k];
      if (child.hi > w.lo && child.lo < w.hi) walk(t.first + k, down, end, w, g);
    }
  }
  w.handed.resize(down);
  w.bodies.size = mark;
}

void Quadtree::walk_all(Walk& w, const GraphLayout& g) {
  w.bodies.clear();
  w.handed.assign(1, 0);
  walk(0, 0, 1, w, g);
}

void Quadtree::pair_by_pair(GraphLayout& g, float push) {
  // Few enough for every pair: the push as it is, kLanes pairs at a time.
  const std::size_t n = g.nodes.size();
  Bodies& all = walks_[0].bodies;
  all.clear();
  for (const auto& s : g.nodes) all.add(s.x, s.y, 1);
  all.pad();
  for (std::size_t j = 0; j < n; ++j) {
    if (is_pinned(g, j)) continue;
    const auto [fx, fy] = push_from(all.x.data(), all.y.data(), all.count.data(), all.size, g.nodes[j].x, g.nodes[j].y, push);
    g.nodes[j].vx += fx;
    g.nodes[j].vy += fy;
  }
}

void Quadtree::build_all(const GraphLayout& g, unsigned threads) {
  const std::size_t n = g.nodes.size();
  float min_x = g.nodes[0].x, max_x = min_x, min_y = g.nodes[0].y, max_y = min_y;
  for (const auto& s : g.nodes) {
    min_x = std::min(min_x, s.x);
    max_x = std::max(max_x, s.x);
    min_y = std::min(min_y, s.y);
    max_y = std::max(max_y, s.y);
  }
  const float side = std::max({max_x - min_x, max_y - min_y, 1e-6f});
  const float to_grid = 65535.0f / side;
  // A place that is not a number counts as the corner.
  const auto grid = [](float v) { return static_cast<std::uint32_t>(!(v >= 0) ? 0 : v > 65535 ? 65535 : v); };
  keys_.resize(n);
  for (std::size_t i = 0; i < n; ++i)
    keys_[i] = spread_bits(grid((g.nodes[i].x - min_x) * to_grid)) << 1 | spread_bits(grid((g.nodes[i].y - min_y) * to_grid));
  sort_keys(n);
  x_.resize(n);
  y_.resize(n);
  cells_.clear();
  Cell root;
  root.lo = 0;
  root.hi = static_cast<std::uint32_t>(n);
  cells_.push_back(root);
  leaves_.clear();
  if (threads > 1) {
    build_shared(g, threads);
    return;
  }
  place(0, static_cast<std::uint32_t>(n), g);
  build(cells_, leaves_, 0, 0, g);
}

void Quadtree::walk_run(Walk& w, const GraphLayout& g, std::size_t run, std::size_t runs) {
  // The leaves in Z order, cut into runs: each run is one patch of the plane.
  const std::size_t per = (leaves_.size() + runs - 1) / runs;
  const std::size_t from = std::min(leaves_.size(), run * per), to = std::min(leaves_.size(), from + per);
  if (from >= to) return;
  w.lo = cells_[leaves_[from]].lo;
  w.hi = cells_[leaves_[to - 1]].hi;
  walk_all(w, g);
}

template <typename Alongside>
void Quadtree::push(GraphLayout& g, float push, Alongside&& alongside) {
  const std::size_t n = g.nodes.size();
  walks_.resize(std::max<std::size_t>(walks_.size(), 1));
  if (n <= kAllPairs) {
    alongside();
    if (n > 0) pair_by_pair(g, push);
    return;
  }
  // Without a running application (a layout settled on its own) there is no pool to share with.
  pool_ = n >= kShared ? ui::running_background_executor() : nullptr;
  ui::WaitableJob beside;
  if (pool_) beside = ui::submit_waitable(*pool_, std::ref(alongside));
  else alongside();
  // Waited for however this ends: the job reads the layout, which goes with the caller. A wait
  // for a job no worker took yet runs it here.
  struct Waited {
    const ui::WaitableJob& job;
    ~Waited() {
      if (job && !job.done()) {
        try {
          job.wait();
        } catch (...) {
        }
      }
    }
  } waited{beside};
  const unsigned threads = pool_ ? std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads) : 1u;
  build_all(g, threads);
  force_x_.resize(n);
  force_y_.resize(n);
  walks_.resize(std::max<std::size_t>(walks_.size(), threads));
  for (unsigned t = 0; t < threads; ++t) walks_[t].push = push;
  const std::size_t runs = threads == 1 ? 1 : std::size_t{threads} * kRunsEach;
  if (threads == 1) walk_run(walks_[0], g, 0, 1);
  else ui::parallel_for(*pool_, runs, threads - 1, [&](std::size_t run, unsigned hand) { walk_run(walks_[hand], g, run, runs); });
  beside.wait();
  for (std::size_t i = 0; i < n; ++i) {
    if (is_pinned(g, i)) continue;
    g.nodes[i].vx += force_x_[i];
    g.nodes[i].vy += force_y_[i];
  }
}

void tick_with(GraphLayout& g, Quadtree& tree) {
  g.alpha += (0 - g.alpha) * 0.0228f;
  tree.push(g, g.alpha * kPush, [&g] { pull_links(g); });
  move_nodes(g);
}

}  // namespace

void GraphLayout::tick() {
  Quadtree tree;
  tick_with(*this, tree);
}

void GraphLayout::tick_exact() {
  alpha += (0 - alpha) * 0.0228f;
  pull_links(*this);
  const std::size_t n = nodes.size();
  // Over positions that do not move during it: read from plain arrays so that the inner loop
  // runs over contiguous floats.
  std::vector<float> px(n), py(n);
  for (std::size_t i = 0; i < n; ++i) {
    px[i] = nodes[i].x;
    py[i] = nodes[i].y;
  }
  const float push = alpha * kPush;
  for (std::size_t j = 0; j < n; ++j) {
    const float xj = px[j], yj = py[j];
    float fx = 0, fy = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const float dx = px[i] - xj, dy = py[i] - yj;
      const float f = push / std::max(dx * dx + dy * dy, 1.0f);
      fx += dx * f;
      fy += dy * f;
    }
    nodes[j].vx += fx;
    nodes[j].vy += fy;
  }
  move_nodes(*this);
}

bool GraphLayout::advance(std::chrono::nanoseconds budget) {
  const auto until = std::chrono::steady_clock::now() + budget;
  Quadtree tree;
  while (!at_rest()) {
    tick_with(*this, tree);
    if (std::chrono::steady_clock::now() >= until) break;
  }
  if (!at_rest()) return false;
  std::ranges::fill(pinned, std::uint8_t{0});
  return true;
}

void GraphLayout::settle() {
  Quadtree tree;
  while (!at_rest()) tick_with(*this, tree);
  std::ranges::fill(pinned, std::uint8_t{0});
}

}  // namespace state::graph_layout
