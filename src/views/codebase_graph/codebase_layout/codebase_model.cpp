/*
 * Turns a list of source files and the links between them into folder trees, layered boxes,
 * force-placed discs and nested treemap tiles. `build_model` prepares the tree and the link
 * tables; the two layout builders then group files into units, sum file links into unit edges,
 * place the units and work out the view rectangle. Files are passed around as indices into the
 * model's file list, so that list and whatever was derived from it have to be replaced together.
 * The random generator starts from a fixed seed, so chance does not change the picture between
 * runs.
 */
#include "views/codebase_graph/codebase_layout/codebase_model.hpp"

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <numbers>
#include <unordered_set>

#include "core/strings.hpp"
#include "views/blocks/code_view.hpp"
#include "views/codebase_graph/codebase_layout/codebase_order.hpp"
#include "views/codebase_graph/graph_view.hpp"

namespace state::codebase_layout {

namespace {

// Yields at least one part, which `module_key` relies on: "a/b" gives "a" and "b", "" gives one
// empty part. The parts are views into `path`.
std::vector<std::string_view> split_parts(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const auto slash = path.find('/', start);
    if (slash == std::string_view::npos) {
      parts.push_back(path.substr(start));
      return parts;
    }
    parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
}

// `substr` stops at the end of the text, so a text shorter than the prefix compares unequal.
bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// `a` followed by "/" begins `b`.
bool folder_prefix(std::string_view a, std::string_view b) {
  // The length is tested first so that the index stays in range. "src" is a folder prefix of
  // "src/app", but not of "srcs" or of "src" itself.
  return b.size() > a.size() && b[a.size()] == '/' && starts_with(b, a);
}

std::string_view last_part(std::string_view key) {
  const auto slash = key.rfind('/');
  return slash == std::string_view::npos ? key : key.substr(slash + 1);
}

// Adds to the totals it is given and does not reset them; `finish_folder_node` relies on this to
// put a folder's own files on top of its children's sums.
void add_sums(const std::vector<FileFacts>& files, const std::vector<std::size_t>& own, std::uint64_t& lines,
              std::uint64_t& written, std::uint64_t& changed) {
  for (std::size_t i : own) {
    lines += file_weight(files[i]);
    written += files[i].written ? 1 : 0;
    changed += files[i].changed ? 1 : 0;
  }
}

// A folder's own files come first, then those of each child in order.
void collect_into(const FolderNode& node, std::vector<std::size_t>& out) {
  out.insert(out.end(), node.files.begin(), node.files.end());
  for (const auto& c : node.children) collect_into(c, out);
}

// The ids a unit's files map to, each once, in the order first met.
std::vector<std::size_t> linked_first_met(const std::vector<std::size_t>& files, const FileAgents& links) {
  // The search is linear over the ids found so far, which suits short lists. A file without an
  // entry adds nothing.
  std::vector<std::size_t> out;
  for (std::size_t f : files) {
    const auto it = links.find(f);
    if (it == links.end()) continue;
    for (std::size_t a : it->second)
      if (std::ranges::find(out, a) == out.end()) out.push_back(a);
  }
  return out;
}

}  // namespace

// Finishes children before their parent, because the parent's counts are sums of theirs. Chains of
// single folders are merged on the way down, so one finished node can stand for several raw ones.
FolderNode finish_folder_node(RawFolder& raw, bool is_root, const std::vector<FileFacts>& files) {
  FolderNode out;
  out.label = raw.name;
  RawFolder* node = &raw;
  // A chain of folders that hold nothing but one folder reads as one ("src/app"); the root stays.
  if (!is_root)
    while (node->files.empty() && node->children.size() == 1) {
      // The label grows with each merged folder while the path comes from the last one: "src"
      // holding only "app" becomes one node labelled "src/app", with path "src/app". A folder with
      // a file of its own ends the chain.
      node = &node->children.front();
      out.label += "/" + node->name;
    }
  out.path = node->path;
  out.files = node->files;
  out.children.reserve(node->children.size());
  for (auto& child : node->children) {
    out.children.push_back(finish_folder_node(child, false, files));
    // The parent is the merged node's final path, so it names a folder that exists in the finished
    // tree.
    out.children.back().parent = out.path;
  }
  state::codebase_layout::sort_summary_children(out.children);
  out.file_count = out.files.size();
  for (const auto& c : out.children) {
    out.file_count += c.file_count;
    out.lines += c.lines;
    out.written += c.written;
    out.changed += c.changed;
  }
  // The children's sums already cover their files, so only the folder's own files are added here.
  add_sums(files, out.files, out.lines, out.written, out.changed);
  return out;
}

FolderNode build_folder_tree(const std::vector<FileFacts>& files) {
  RawFolder root;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const auto parts = split_parts(files[i].path);
    RawFolder* node = &root;
    // Stops before the last part, which is the file's name.
    for (std::size_t p = 0; p + 1 < parts.size(); ++p) {
      const std::string name(parts[p]);
      auto it = node->by_name.find(name);
      if (it == node->by_name.end()) {
        RawFolder child;
        child.name = name;
        child.path = node->path.empty() ? name : node->path + "/" + name;
        node->children.push_back(std::move(child));
        // The table stores the child's position and not its address, because adding a sibling may
        // move the children in memory.
        it = node->by_name.emplace(name, node->children.size() - 1).first;
      }
      node = &node->children[it->second];
    }
    node->files.push_back(i);
  }
  return finish_folder_node(root, true, files);
}

// Gathers what the layouts share. The per-file lists follow the order of the answer's files, so
// one index reads them all.
CodebaseModel build_model(const records::CodebaseFiles& answer) {
  CodebaseModel m;
  const std::size_t n = answer.files.size();
  m.files = views::codebase_graph::CodebaseGraphView::slim_files(answer.files);
  m.links = answer.links;
  m.root = build_folder_tree(m.files);
  m.imports.resize(n);
  m.importers.resize(n);
  for (const auto& [a, b] : m.links) {
    // A link that names a file outside the list is left out of both tables. It stays in `links`,
    // where `unit_edges` skips it because no unit holds that file.
    if (a >= n || b >= n) continue;
    m.imports[a].push_back(static_cast<std::size_t>(b));
    m.importers[b].push_back(static_cast<std::size_t>(a));
  }
  m.importer_counts.reserve(n);
  m.file_types.reserve(n);
  // These counts come from the answer itself, not from the length of the `importers` lists built
  // above.
  for (const auto& f : answer.files) m.importer_counts.push_back(f.importers);
  const auto types = views::codebase_graph::CodebaseGraphView::collect_file_icons(answer.files);
  for (const auto& type : types) m.file_types.emplace_back(type.icon);
  m.type_colours = views::codebase_graph::file_type_colours(types);
  return m;
}

// Lists the folders from the root down to `path`. The chain starts with the root and is never
// empty; an unknown path ends it at the deepest match.
std::vector<const FolderNode*> focus_chain(const FolderNode& root, std::string_view path) {
  std::vector<const FolderNode*> chain{&root};
  if (path.empty()) return chain;
  const FolderNode* node = &root;
  for (;;) {
    // A child matches when it is the path, lies above it or lies below it. The last case serves
    // merged folders: when "src" and "app" form the one node "src/app", asking for "src" still
    // finds it.
    const FolderNode* next = nullptr;
    for (const auto& c : node->children)
      if (c.path == path || folder_prefix(c.path, path) || folder_prefix(path, c.path)) {
        next = &c;
        break;
      }
    if (!next) return chain;
    chain.push_back(next);
    // Stops once the path is reached. Going on would match the first child below it, as that child
    // lies below the path too.
    if (next->path.size() >= path.size()) return chain;
    node = next;
  }
}

// Gives the root when nothing matches. The reference points into `root`.
const FolderNode& find_folder(const FolderNode& root, std::string_view path) { return *focus_chain(root, path).back(); }

std::vector<std::size_t> collect_subtree_files(const FolderNode& node) {
  std::vector<std::size_t> out;
  // `file_count` covers the whole subtree, so the list is filled without growing.
  out.reserve(node.file_count);
  collect_into(node, out);
  return out;
}

// Each block is a folder with a flag: false stands for its whole subtree, true for only the files
// directly in it.
std::vector<LayoutUnit> summarize_blocks(std::vector<Block> blocks, const std::vector<FileFacts>& files) {
  std::vector<LayoutUnit> out;
  out.reserve(blocks.size());
  for (const auto& [f, own] : blocks) {
    LayoutUnit b;
    b.files = own ? f->files : collect_subtree_files(*f);
    b.id = own ? f->path + "/*" : f->path;
    b.path = f->path;
    b.parent = views::codebase_graph::folder_or_dot(f->parent);
    b.label = views::codebase_graph::folder_or_dot(f->label);
    b.loose = own;
    add_sums(files, b.files, b.lines, b.written, b.changed);
    out.push_back(std::move(b));
  }
  return out;
}

// Starts from the folder's direct contents and keeps replacing the folder with the most files by
// its own contents. It ends when no folder is left that has sub-folders, holds at least
// `min_files` files and was not refused.
std::vector<LayoutUnit> choose_units(const FolderNode& node, const std::vector<FileFacts>& files,
                                               std::size_t budget, std::uint64_t min_files) {
  // The contents of one folder: a block for each child, then one for its loose files if it has
  // some. No file is lost or counted twice when a folder is replaced by these.
  auto expansion = [](const FolderNode& n) {
    std::vector<Block> out;
    out.reserve(n.children.size() + 1);
    for (const auto& c : n.children) out.emplace_back(&c, false);
    if (!n.files.empty()) out.emplace_back(&n, true);
    return out;
  };
  std::vector<Block> pairs = expansion(node);
  std::unordered_set<std::string> refused;
  for (;;) {
    std::optional<std::size_t> pick;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      const auto& [f, loose] = pairs[i];
      if (loose || f->children.empty() || f->file_count < min_files || refused.contains(f->path)) continue;
      // Only a strictly larger folder takes over, so the first of equals is split first.
      if (!pick || f->file_count > pairs[*pick].first->file_count) pick = i;
    }
    if (!pick) break;
    const FolderNode& candidate = *pairs[*pick].first;
    auto grown = expansion(candidate);
    const std::size_t n = pairs.size(), g = grown.size();
    // The budget is a soft limit: a split that exceeds it is refused only when at least half of it
    // is in use. With a budget of 28, 14 blocks and a folder of 16 parts would make 29 and is
    // refused; with 13 blocks and 20 parts the split goes ahead and gives 32.
    if (n + g - 1 > budget && static_cast<double>(n) >= static_cast<double>(budget) * 0.5) {
      // Without this note the same folder would be picked again in the next round, for ever.
      refused.insert(candidate.path);
      continue;
    }
    // The parts take the place of their folder, so blocks of one folder stay next to each other.
    pairs.erase(pairs.begin() + static_cast<std::ptrdiff_t>(*pick));
    pairs.insert(pairs.begin() + static_cast<std::ptrdiff_t>(*pick), grown.begin(), grown.end());
  }
  return summarize_blocks(std::move(pairs), files);
}

// Names the module a file belongs to. The key is what stands before a "src" folder, or else the
// first two folders at most: "libs/core/net/src/a.cpp" gives "libs/core/net" and "src/app/b.cpp"
// gives "src/app". The parent is the key without its last part.
ModuleKey module_key(std::string_view path) {
  const auto parts = split_parts(path);
  const std::size_t n = parts.size();
  std::size_t a = std::min<std::size_t>(n - 1, 2);
  // A leading "src" is passed over, since nothing before it could name the module.
  if (const auto src = std::ranges::find(parts, std::string_view("src")); src != parts.end() && src != parts.begin())
    a = static_cast<std::size_t>(src - parts.begin());
  // A file at the top has no folder, so its own name becomes the key: "main.cpp" gives "main.cpp"
  // with an empty parent.
  a = std::max<std::size_t>(a, 1);
  std::string key;
  for (std::size_t i = 0; i < a; ++i) {
    if (i) key += '/';
    key += parts[i];
  }
  const auto slash = key.rfind('/');
  std::string parent = slash == std::string::npos ? std::string() : key.substr(0, slash);
  return {std::move(key), std::move(parent)};
}

// Groups files by module in one pass; units appear in the order of their first file.
std::vector<ArchUnit> module_units(const std::vector<FileFacts>& files) {
  std::vector<ArchUnit> units;
  std::unordered_map<std::string, std::size_t> by_key;
  for (std::size_t i = 0; i < files.size(); ++i) {
    auto mk = module_key(files[i].path);
    auto it = by_key.find(mk.key);
    if (it == by_key.end()) {
      ArchUnit u;
      // The label and the id are copied from the key first, because the key is moved into the
      // table below.
      u.label = std::string(last_part(mk.key));
      u.group = std::move(mk.parent);
      u.id = mk.key;
      units.push_back(std::move(u));
      it = by_key.emplace(std::move(mk.key), units.size() - 1).first;
    }
    auto& u = units[it->second];
    u.files.push_back(i);
    u.lines += file_weight(files[i]);
    u.written += files[i].written ? 1 : 0;
    u.changed += files[i].changed ? 1 : 0;
  }
  return units;
}

}  // namespace state::codebase_layout

namespace views::codebase_graph {

// One entry per file, in the files' order, so a file's index finds its type.
std::vector<views::code_view::FileTypeInfo> CodebaseGraphView::collect_file_icons(
    const std::vector<records::CodebaseMapFile>& files) {
  std::vector<views::code_view::FileTypeInfo> out;
  out.reserve(files.size());
  for (const auto& f : files) out.push_back(state::code_view::file_icon_for_name(f.path));
  return out;
}

using namespace state::codebase_layout;

// Turns folder units into the form the layered drawing takes and consumes them; ids, file lists
// and most labels are moved out.
std::vector<ArchUnit> make_layout_nodes(std::vector<LayoutUnit> units, std::string_view focus) {
  std::vector<ArchUnit> nodes;
  nodes.reserve(units.size());
  for (auto& u : units) {
    ArchUnit n;
    n.id = std::move(u.id);
    n.label = u.loose ? u.label + " (files)" : std::move(u.label);
    std::string_view rel = u.path;
    // The group is the folder path relative to the focus: with focus "src", the unit
    // "src/http/server" falls in group "http". The focus folder's own loose files get an empty
    // group.
    if (!focus.empty()) {
      if (rel == focus) rel = {};
      else if (folder_prefix(focus, rel)) rel.remove_prefix(focus.size() + 1);
    }
    const auto slash = rel.rfind('/');
    n.group = slash == std::string_view::npos ? std::string() : std::string(rel.substr(0, slash));
    n.files = std::move(u.files);
    n.lines = u.lines;
    n.written = u.written;
    n.changed = u.changed;
    nodes.push_back(std::move(n));
  }
  return nodes;
}

std::string folder_or_dot(std::string_view path) { return path.empty() ? std::string(".") : std::string(path); }

// One list per unit in the units' order; a unit with no linked ids keeps an empty one, so
// positions still match.
std::vector<std::vector<std::size_t>> collect_linked_files(const std::vector<LayoutUnit>& units, const FileAgents& links) {
  std::vector<std::vector<std::size_t>> out;
  out.reserve(units.size());
  for (const auto& u : units) out.push_back(linked_first_met(u.files, links));
  return out;
}

// Counts for each node how many entries its files have per writer, then keeps the writers in
// ranked order and drops the counts. If writer 1 has two of the files and writer 3 has one, their
// counts are 2 and 1.
std::vector<std::vector<std::size_t>> rank_linked_files(const std::vector<ArchUnit>& nodes, const FileAgents& index) {
  std::vector<std::vector<std::size_t>> out;
  out.reserve(nodes.size());
  std::unordered_map<std::size_t, std::size_t> slot;
  std::vector<state::codebase_layout::WeightedNode> counts;
  for (const ArchUnit& node : nodes) {
    slot.clear();
    counts.clear();
    for (std::size_t file : node.files) {
      const auto it = index.find(file);
      if (it == index.end()) continue;
      for (std::size_t writer : it->second) {
        // `slot` holds the writer's place in `counts`. The size passed here is the place a new
        // writer gets, so the append must follow at once.
        const auto [at, fresh] = slot.try_emplace(writer, counts.size());
        if (fresh) counts.emplace_back(writer, 0);
        ++counts[at->second].second;
      }
    }
    views::codebase_graph::CodebaseGraphView::sort_by_weight_descending(counts);
    std::vector<std::size_t>& ranked = out.emplace_back();
    ranked.reserve(counts.size());
    for (const auto& [writer, n] : counts) ranked.push_back(writer);
  }
  return out;
}

}  // namespace views::codebase_graph

namespace state::codebase_layout {

// The first hash is also mixed in shifted, so a pair and its swapped form generally hash
// differently.
std::size_t PathOwnerHash::operator()(const std::pair<std::string, std::string>& p) const {
  const std::size_t a = std::hash<std::string>{}(p.first), b = std::hash<std::string>{}(p.second);
  return a ^ (b + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
}

// Sums the links between files into one edge per ordered pair of units, with a count. Links inside
// one unit, and links to files that no unit holds, are dropped.
std::vector<UnitEdge> unit_edges(const std::vector<std::vector<std::size_t>>& unit_files, const std::vector<Link>& links) {
  std::unordered_map<std::uint64_t, std::size_t> unit_of;
  for (std::size_t u = 0; u < unit_files.size(); ++u)
    for (std::size_t f : unit_files[u]) unit_of[f] = u;
  std::vector<UnitEdge> edges;
  std::unordered_map<std::uint64_t, std::size_t> edge_of;
  for (const auto& [a, b] : links) {
    const auto ua = unit_of.find(a), ub = unit_of.find(b);
    if (ua == unit_of.end() || ub == unit_of.end() || ua->second == ub->second) continue;
    // Packs both units into one key, which needs unit indices below 2^32. Direction counts: 2 to 5
    // and 5 to 2 are separate edges.
    const std::uint64_t key = (static_cast<std::uint64_t>(ua->second) << 32) | ub->second;
    if (auto it = edge_of.find(key); it != edge_of.end()) {
      ++edges[it->second].count;
    } else {
      edge_of.emplace(key, edges.size());
      edges.push_back({ua->second, ub->second, 1});
    }
  }
  return edges;
}

// Gives, for each file, the positions in `touched` of the lists that name it. Files nobody touched
// get no entry.
FileAgents map_agent_files(const std::vector<FileFacts>& files, const std::vector<std::vector<std::string>>& touched) {
  std::unordered_map<std::string_view, std::size_t> by_path;
  for (std::size_t i = 0; i < files.size(); ++i) by_path[files[i].path] = i;
  FileAgents out;
  for (std::size_t k = 0; k < touched.size(); ++k)
    for (const auto& path : touched[k]) {
      // An agent names files by where it stands (an absolute path); the longest tail that is a
      // path of the space is the file.
      for (auto slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const auto it = by_path.find(std::string_view(path).substr(slash + 1));
        if (it == by_path.end()) continue;
        auto& list = out[it->second];
        // A list may name the same file twice; it is still entered once, so later counts are
        // counts of files.
        if (std::ranges::find(list, k) == list.end()) list.push_back(k);
        break;
      }
    }
  return out;
}

// ---- Architecture.

LayeredLayout layer_units(const std::vector<ArchUnit>& units, const std::vector<UnitEdge>& edges) {
  // Works in steps that each need the one before: an order that most links follow, a layer for
  // each unit from the longest chain below it, an arrangement within the layers, then boxes in
  // rows.
  const std::size_t n = units.size();
  LayeredLayout out;
  if (n == 0) return out;
  // Signed, because the choice of a cycle breaker compares outgoing minus incoming weight, which
  // may be negative.
  std::vector<std::int64_t> out_w(n, 0), in_w(n, 0);
  std::vector<std::vector<std::size_t>> out_e(n), in_e(n);
  for (std::size_t e = 0; e < edges.size(); ++e) {
    const auto& ed = edges[e];
    out_w[ed.from] += static_cast<std::int64_t>(ed.count);
    in_w[ed.to] += static_cast<std::int64_t>(ed.count);
    out_e[ed.from].push_back(e);
    in_e[ed.to].push_back(e);
  }
  // A greedy order that breaks cycles with few links going against it.
  std::vector<bool> present(n, true);
  std::size_t remaining = n;
  std::vector<std::size_t> head, tail;
  // Taking a unit out also takes its links from the units at their other ends, which may leave
  // those without outgoing or incoming links in turn.
  auto remove = [&](std::size_t u) {
    present[u] = false;
    --remaining;
    for (std::size_t e : out_e[u]) in_w[edges[e].to] -= static_cast<std::int64_t>(edges[e].count);
    for (std::size_t e : in_e[u]) out_w[edges[e].from] -= static_cast<std::int64_t>(edges[e].count);
  };
  while (remaining > 0) {
    for (bool removed = true; removed && remaining > 0;) {
      removed = false;
      for (std::size_t u = 0; u < n; ++u) {
        if (!present[u]) continue;
        // Units with no outgoing links left go to the tail and those with no incoming links to the
        // head; neither placement turns a link backwards. A unit without links goes to the tail.
        if (out_w[u] <= 0) {
          tail.push_back(u);
          remove(u);
          removed = true;
        } else if (in_w[u] <= 0) {
          head.push_back(u);
          remove(u);
          removed = true;
        }
      }
    }
    if (remaining == 0) break;
    // Every unit left has links both ways, so some cycle remains. The unit with the largest
    // surplus of outgoing links goes next; the first one wins a tie.
    std::optional<std::size_t> best;
    for (std::size_t u = 0; u < n; ++u)
      if (present[u] && (!best || out_w[u] - in_w[u] > out_w[*best] - in_w[*best])) best = u;
    head.push_back(*best);
    remove(*best);
  }
  // The tail was gathered from the end inwards, so it is appended in reverse.
  std::vector<std::size_t> order = head;
  order.insert(order.end(), tail.rbegin(), tail.rend());
  std::vector<std::size_t> pos(n);
  for (std::size_t i = 0; i < n; ++i) pos[order[i]] = i;
  // Only links that run forward in the order are kept, so the graph below has no cycles and its
  // chains are finite.
  std::vector<std::vector<std::size_t>> succ(n);
  for (const auto& e : edges)
    if (pos[e.from] < pos[e.to]) succ[e.from].push_back(e.to);
  std::vector<std::size_t> height(n, 0);
  std::size_t top = 0;
  // Walks the order backwards, so a unit's targets have their heights first. For A to B to C the
  // heights are 2, 1 and 0, and A is drawn at the top.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    for (std::size_t s : succ[*it]) height[*it] = std::max(height[*it], height[s] + 1);
    top = std::max(top, height[*it]);
  }
  out.layer_of = height;
  std::vector<std::vector<std::size_t>> layers(top + 1);
  for (std::size_t u = 0; u < n; ++u) layers[height[u]].push_back(u);
  // Has to run before the boxes are made, since a unit's place in its layer decides its row and
  // column.
  state::codebase_layout::reduce_crossings(layers, units, edges);
  out.boxes.resize(n);
  double y = 0;
  for (std::size_t l = layers.size(); l-- > 0;) {
    const auto& layer = layers[l];
    const double first = y;
    // A layer wraps after seven boxes. Rows are centred on x = 0: three boxes make 3*176 + 2*20 =
    // 568, so they start at -284 and step by 196.
    for (std::size_t start = 0; start < layer.size(); start += 7) {
      const std::size_t k = std::min<std::size_t>(7, layer.size() - start);
      const double row_width = 176.0 * static_cast<double>(k) + 20.0 * static_cast<double>(k - 1);
      out.width = std::max(out.width, row_width);
      for (std::size_t j = 0; j < k; ++j)
        out.boxes[layer[start + j]] = {196.0 * static_cast<double>(j) - row_width / 2, y, 176, 64, l};
      // 16 pixels separate the rows of one layer; after its last row only the box height is added.
      y += start + 7 < layer.size() ? 80 : 64;
    }
    // The band reaches 12 pixels beyond its boxes at top and bottom, so a layer of one row gets a
    // band 88 high.
    out.bands.push_back({l, first - 12, y - first + 24});
    y += 56;
  }
  // Takes back the gap added after the last layer.
  out.height = std::max(y - 56, 0.0);
  return out;
}

// Without a focus the units are whole modules; with one they are the folders under it. The edges,
// agents and path owners that follow are indexed by unit, so the unit list must not change order
// after this.
ArchitectureLayout build_architecture_layout(const CodebaseModel& model, std::string_view focus, const FileAgents& agents) {
  ArchitectureLayout out;
  out.units = focus.empty() ? module_units(model.files)
                            : views::codebase_graph::make_layout_nodes(
                                  choose_units(find_folder(model.root, focus), model.files, 28, 6), focus);
  std::vector<std::vector<std::size_t>> files;
  files.reserve(out.units.size());
  for (const auto& u : out.units) files.push_back(u.files);
  out.edges = unit_edges(files, model.links);
  out.layout = layer_units(out.units, out.edges);
  out.agents = views::codebase_graph::rank_linked_files(out.units, agents);
  out.path_owners.resize(out.units.size());
  for (std::size_t u = 0; u < out.units.size(); ++u)
    views::codebase_graph::record_path_owners(out.units[u].label, out.units[u].files, model.files, out.path_owners[u]);
  // A link kept in the layering drops at least one layer, so an edge whose target is level or
  // higher is one that was set aside to break a cycle. The tally is of unit edges, not of the file
  // links they sum.
  for (const auto& e : out.edges)
    if (out.layout.layer_of[e.to] >= out.layout.layer_of[e.from]) ++out.cycle_links;
  // Extra height at the top for such edges, 4 pixels each: 10 of them add 40, and from 40 on it
  // stays at 160.
  const double margin = std::min(4.0 * static_cast<double>(out.cycle_links), 160.0);
  // The boxes are centred on x = 0, so the view starts half their width plus 110 to the left and
  // is 220 wider than they are.
  out.view_x = -110 - out.layout.width / 2;
  out.view_y = -40 - margin;
  out.view_width = out.layout.width + 220;
  out.view_height = out.layout.height + 60 + margin;
  return out;
}

// ---- Dependencies.

double Mulberry32::next() {
  // Advances the state and mixes it in 32-bit arithmetic that is meant to wrap. Dividing by 2^32
  // gives a value from 0 up to, but not including, 1.
  a += 0x6D2B79F5u;
  std::uint32_t t = a;
  t = (t ^ (t >> 15)) * (t | 1u);
  t ^= t + (t ^ (t >> 7)) * (t | 61u);
  return static_cast<double>(t ^ (t >> 14)) / 4294967296.0;
}

// The square root lets heavy edges pull harder without overwhelming the rest, and edges between
// groups get a quarter of the pull. Four links give 0.012*2 + 0.02 = 0.044 inside a group and
// 0.011 across. `at` throws when an edge names a unit without a group.
std::vector<double> compute_edge_strengths(const std::vector<UnitEdge>& edges, const std::vector<std::size_t>& group_of_unit) {
  std::vector<double> out;
  out.reserve(edges.size());
  for (const auto& e : edges)
    out.push_back((0.012 * std::sqrt(static_cast<double>(e.count)) + 0.02) *
                  (group_of_unit.at(e.from) == group_of_unit.at(e.to) ? 1.0 : 0.25));
  return out;
}

// Gives each name its index in `distinct`, appending names not seen yet: "a", "b", "a" into an
// empty list gives 0, 1, 0. The appended entries are views, so `names` must outlive `distinct`.
std::vector<std::size_t> intern_names(const std::vector<std::string>& names, std::vector<std::string_view>& distinct) {
  // A table beside the list finds a name's first entry without searching the list.
  std::unordered_map<std::string_view, std::size_t> first;
  first.reserve(distinct.size() + names.size());
  for (std::size_t k = 0; k < distinct.size(); ++k) first.emplace(distinct[k], k);
  std::vector<std::size_t> out;
  out.reserve(names.size());
  for (const auto& name : names) {
    const auto [it, fresh] = first.emplace(name, distinct.size());
    if (fresh) distinct.push_back(name);
    out.push_back(it->second);
  }
  return out;
}

// Places discs in three stages: a start on a grid by module, rounds of forces with shrinking
// steps, then passes that push overlapping discs apart. The result has one disc per key, in the
// same order.
std::vector<UnitDisc> force_layout(const std::vector<std::string>& module_keys, const std::vector<std::uint64_t>& file_counts,
                                   const std::vector<UnitEdge>& edges, std::size_t iterations) {
  const std::size_t n = module_keys.size();
  std::vector<UnitDisc> discs(n);
  if (n == 0) return discs;
  std::vector<std::string_view> distinct;
  const std::vector<std::size_t> group = intern_names(module_keys, distinct);
  const std::size_t groups = distinct.size();
  // A nearly square grid: five groups get 3 columns and 2 rows. At least one unit exists here, so
  // there is at least one group and `cols` is not 0.
  const auto cols = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(groups))));
  const std::size_t rows = (groups + cols - 1) / cols;
  // Positions, forces and radii in separate arrays: the all-pairs loop reads them in order.
  std::vector<double> x(n), y(n), fx(n), fy(n);
  Mulberry32 rng{7};
  for (std::size_t i = 0; i < n; ++i) {
    // The square root ties a disc's area, roughly, to its number of files: 25 files give 5*2.4 + 5
    // = 17.
    discs[i].radius = std::sqrt(static_cast<double>(file_counts[i])) * 2.4 + 5;
    const double col = static_cast<double>(group[i] % cols), row = static_cast<double>(group[i] / cols);
    const double r1 = rng.next(), r2 = rng.next();
    // Grid cells are 160 apart and centred on 0, so three columns stand at -160, 0 and 160. The
    // random shift of up to 20 either way keeps the units of one module from starting on the same
    // spot, where repulsion has no direction.
    x[i] = (col - static_cast<double>(cols - 1) * 0.5) * 160 + (r1 - 0.5) * 40;
    y[i] = (row - static_cast<double>(rows - 1) * 0.5) * 160 + (r2 - 0.5) * 40;
  }
  const std::vector<double> strength = compute_edge_strengths(edges, group);
  std::vector<double> gx(groups), gy(groups), gn(groups);
  for (std::size_t m = 0; m < iterations; ++m) {
    std::ranges::fill(fx, 0.0);
    std::ranges::fill(fy, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
      const double xi = x[i], yi = y[i];
      const std::size_t gi = group[i];
      double fxi = 0, fyi = 0;
      // Visits each pair once and applies the push to both ends in opposite directions.
      for (std::size_t j = i + 1; j < n; ++j) {
        const double dx = xi - x[j], dy = yi - y[j];
        // The floor keeps the division finite for discs on the same spot.
        const double d2 = std::max(dx * dx + dy * dy, 0.01);
        // Discs more than 500 apart do not repel each other.
        if (d2 > 250000) continue;
        // Units of different modules repel more strongly than those of one module, which helps
        // modules separate. The push falls off as one over the distance.
        const double k = (gi == group[j] ? 1481.2 : 2539.2) / d2;
        fxi += dx * k;
        fyi += dy * k;
        fx[j] -= dx * k;
        fy[j] -= dy * k;
      }
      fx[i] += fxi;
      fy[i] += fyi;
    }
    for (std::size_t e = 0; e < edges.size(); ++e) {
      const std::size_t a = edges[e].from, b = edges[e].to;
      const double dx = x[b] - x[a], dy = y[b] - y[a];
      double d = std::sqrt(dx * dx + dy * dy);
      if (d == 0) d = 1;
      // Acts as a spring with a rest length of 46: longer edges pull their ends together, shorter
      // ones push them apart.
      const double k = (d - 46) * strength[e] / d;
      fx[a] += dx * k;
      fy[a] += dy * k;
      fx[b] -= dx * k;
      fy[b] -= dy * k;
    }
    // The centre of each group is taken before any disc moves in this round, so the order of the
    // moves below does not matter. Each group has a member, so the count divided by is at least 1.
    std::ranges::fill(gx, 0.0);
    std::ranges::fill(gy, 0.0);
    std::ranges::fill(gn, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
      gx[group[i]] += x[i];
      gy[group[i]] += y[i];
      gn[group[i]] += 1;
    }
    // The longest step allowed shrinks from 18.5 in the first round towards 0.5, so the picture
    // settles instead of swinging.
    const double cap = (1 - static_cast<double>(m) / static_cast<double>(iterations)) * 18 + 0.5;
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t g = group[i];
      // Besides the forces, each disc is drawn a tenth of the way to its group's centre and
      // slightly to the origin, which keeps unlinked units from drifting off.
      const double ux = fx[i] + 0.1 * (gx[g] / gn[g] - x[i]) - 0.03 * x[i];
      const double uy = fy[i] + 0.1 * (gy[g] / gn[g] - y[i]) - 0.03 * y[i];
      double len = std::sqrt(ux * ux + uy * uy);
      if (len == 0) len = 1;
      const double step = std::min(len, cap);
      x[i] += ux / len * step;
      y[i] += uy / len * step;
    }
  }
  // Moving one pair apart may push a disc into another, hence the repeated passes. Two discs of
  // radius 10 that are 20 apart need 10 + 10 + 26 = 46, so each moves 13.
  for (int pass = 0; pass < 80; ++pass)
    for (std::size_t j = 0; j < n; ++j)
      for (std::size_t k = j + 1; k < n; ++k) {
        const double dx = x[j] - x[k], dy = y[j] - y[k];
        double d = std::sqrt(dx * dx + dy * dy);
        if (d == 0) d = 0.01;
        const double t = discs[j].radius + discs[k].radius + 26;
        if (d >= t) continue;
        const double push = (t - d) / 2;
        x[j] += dx / d * push;
        y[j] += dy / d * push;
        x[k] -= dx / d * push;
        y[k] -= dy / d * push;
      }
  for (std::size_t i = 0; i < n; ++i) {
    discs[i].x = x[i];
    discs[i].y = y[i];
  }
  return discs;
}

std::size_t pick_most_frequent(const std::vector<std::size_t>& members, const std::vector<std::string>& text_of_file) {
  return strings::most_common_text(members, text_of_file);
}

}  // namespace state::codebase_layout

namespace views::codebase_graph {

using namespace state::codebase_layout;

// A unit takes the module of its first file, even when its other files belong to other modules.
std::vector<std::string> module_keys(const std::vector<LayoutUnit>& units, const std::vector<FileFacts>& files) {
  std::vector<std::string> out;
  out.reserve(units.size());
  for (const auto& u : units) {
    // Units are never empty and name only files of the list: anything else is a fault upstream.
    if (u.files.empty() || u.files.front() >= files.size()) std::abort();
    out.push_back(module_key(files[u.files.front()].path).key);
  }
  return out;
}

}  // namespace views::codebase_graph

namespace state::codebase_layout {

// Picks units under the focus, links them, places them as discs, then adds labels, module
// outlines, agents and icons, and last the view rectangle around it all. The per-unit lists share
// the order of `units`.
DependencyLayout build_dependency_layout(const CodebaseModel& model, std::string_view focus, const FileAgents& agents) {
  DependencyLayout out;
  const FolderNode& node = find_folder(model.root, focus);
  // An empty path means the root, which is also what a focus that matches nothing gives.
  const bool from_root = node.path.empty();
  out.units = choose_units(node, model.files, from_root ? 72 : 48, 6);
  std::vector<std::vector<std::size_t>> files;
  files.reserve(out.units.size());
  for (const auto& u : out.units) files.push_back(u.files);
  out.edges = unit_edges(files, model.links);
  const std::vector<std::string> keys = views::codebase_graph::module_keys(out.units, model.files);
  std::vector<std::uint64_t> counts;
  counts.reserve(out.units.size());
  for (const auto& u : out.units) counts.push_back(u.files.size());
  out.discs = force_layout(keys, counts, out.edges, kForceIterations);
  // Below the root every unit is named within its module, as its siblings there are.
  out.labels = views::codebase_graph::label_nodes(out.units, keys, !from_root);
  // An outline round every module drawn as more than one disc.
  std::unordered_set<std::string_view> clustered;
  // Each key is handled at its first appearance only, so a module gets one outline at most.
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (!clustered.insert(keys[i]).second) continue;
    const auto members = views::codebase_graph::CodebaseGraphView::collect_group_positions(out.discs, keys, keys[i]);
    if (members.size() < 2) continue;
    // The outline is centred on the mean of its discs and reaches the outer edge of the farthest
    // one, plus 18.
    double cx = 0, cy = 0;
    for (const UnitDisc* d : members) {
      cx += d->x;
      cy += d->y;
    }
    cx /= static_cast<double>(members.size());
    cy /= static_cast<double>(members.size());
    double radius = 0;
    for (const UnitDisc* d : members) radius = std::max(radius, std::hypot(d->x - cx, d->y - cy) + d->radius);
    out.clusters.push_back({keys[i], cx, cy, radius + 18});
  }
  out.agents = views::codebase_graph::collect_linked_files(out.units, agents);
  out.path_owners.resize(out.units.size());
  for (std::size_t u = 0; u < out.units.size(); ++u)
    views::codebase_graph::record_path_owners(out.units[u].label, out.units[u].files, model.files, out.path_owners[u]);
  // Each disc wears the icon of the file type most of its files share.
  out.representative_files = views::codebase_graph::pick_dominant_members(files, model.file_types);
  // Without discs the bounds below would stay infinite, so the view rectangle is left as it was
  // initialised.
  if (out.discs.empty()) return out;
  double min_x = INFINITY, max_x = -INFINITY, min_y = INFINITY, max_y = -INFINITY;
  for (const auto& d : out.discs) {
    min_x = std::min(min_x, d.x - d.radius);
    max_x = std::max(max_x, d.x + d.radius);
    min_y = std::min(min_y, d.y - d.radius);
    // The extra 18 leaves room under a disc, where `visible_labels` puts its text; outlines get
    // the same room above them.
    max_y = std::max(max_y, d.y + d.radius + 18);
  }
  for (const auto& c : out.clusters) {
    min_x = std::min(min_x, c.centre_x - c.radius);
    max_x = std::max(max_x, c.centre_x + c.radius);
    min_y = std::min(min_y, c.centre_y - c.radius - 18);
    max_y = std::max(max_y, c.centre_y + c.radius);
  }
  out.view_x = min_x;
  out.view_y = min_y;
  // At least 1 each way, so a caller can divide by the view's size.
  out.view_width = std::max(max_x - min_x, 1.0);
  out.view_height = std::max(max_y - min_y, 1.0);
  return out;
}

// Goes through the labels in order of priority and shows each one that overlaps none already
// placed. An earlier label is never removed for a later one. `widths` has to hold an entry for
// each disc.
std::vector<bool> visible_labels(const std::vector<UnitDisc>& discs, const std::vector<double>& widths,
                                 const std::vector<double>& priorities, double scale, double label_height,
                                 std::optional<std::size_t> focus, std::span<const char> near) {
  const std::size_t n = discs.size();
  std::vector<std::size_t> order = state::codebase_layout::order_labels_by_priority(priorities);
  if (focus && *focus < n) {
    // The focus, then its neighbours, each group by priority as before.
    const auto rank = [&](std::size_t i) { return i == *focus ? 0 : i < near.size() && near[i] ? 1 : 2; };
    // A stable sort keeps the order by priority within each rank.
    std::ranges::stable_sort(order, {}, rank);
  }
  std::vector<Rect> placed;
  std::vector<bool> shown(n, false);
  for (std::size_t i : order) {
    // Positions grow with `scale` but the text size does not, so more labels fit when zoomed in. A
    // disc at (100, 50) with radius 10 and a text width of 36 gets, at scale 2, a box at (180,
    // 122) that is 40 wide.
    const Rect box{discs[i].x * scale - (widths[i] + 4) / 2, (discs[i].y + discs[i].radius) * scale + 2, widths[i] + 4,
                   label_height};
    const bool overlaps = std::ranges::any_of(placed, [&](const Rect& o) {
      // The comparisons are strict, so labels that merely touch are both shown.
      return box.x + box.width > o.x && box.x < o.x + o.width && box.y + box.height > o.y && box.y < o.y + o.height;
    });
    if (overlaps) continue;
    placed.push_back(box);
    shown[i] = true;
  }
  return shown;
}

// ---- Treemap.

std::vector<double> scale_values(const std::vector<double>& values, double factor) {
  std::vector<double> out;
  out.reserve(values.size());
  for (double v : values) out.push_back(v * factor);
  return out;
}

// Expects positive areas that together fill `free`, and returns one rectangle per area in the same
// order. In 20 by 10, the areas 100, 60 and 40 become 10 by 10, 6 by 10 and 4 by 10.
std::vector<Rect> squarify(const std::vector<double>& areas, Rect free) {
  std::vector<Rect> out;
  out.reserve(areas.size());
  std::size_t i = 0;
  while (i < areas.size()) {
    const double side = std::min(free.width, free.height), s2 = side * side;
    const std::size_t start = i;
    double sum = areas[i], largest = areas[i], smallest = areas[i];
    ++i;
    // The ratio of the least square tile in a row along the shorter side; 1 is a perfect square.
    auto worst = [s2](double sum, double largest, double smallest) {
      return std::max(largest * s2 / (sum * sum), sum * sum / (s2 * smallest));
    };
    while (i < areas.size()) {
      const double a = areas[i];
      const double with = worst(sum + a, std::max(largest, a), std::min(smallest, a));
      // Adding 60 to a row that holds 100 along a side of 10 would worsen the ratio from 1 to
      // 4.27, so the row closes with the 100 alone.
      if (with > worst(sum, largest, smallest)) break;
      sum += a;
      largest = std::max(largest, a);
      smallest = std::min(smallest, a);
      ++i;
    }
    // A wide space is cut from the left and a tall one from the top; what is left carries over to
    // the next row.
    if (free.width >= free.height) {
      const double w = sum / free.height;
      double y = free.y;
      for (std::size_t k = start; k < i; ++k) {
        const double h = areas[k] / w;
        out.push_back({free.x, y, w, h});
        y += h;
      }
      free.x += w;
      free.width -= w;
    } else {
      const double h = sum / free.width;
      double x = free.x;
      for (std::size_t k = start; k < i; ++k) {
        const double w = areas[k] / h;
        out.push_back({x, free.y, w, h});
        x += w;
      }
      free.y += h;
      free.height -= h;
    }
  }
  return out;
}

// Appends this folder's tile and then, depth first, everything inside it. `parent` is an index
// into `tiles`, so the list may only be appended to while the layout runs.
void FolderNode::layout_treemap(double x, double y, double width, double height, std::uint32_t depth,
                                std::optional<std::size_t> parent, const std::vector<FileFacts>& files,
                                std::vector<TreemapTile>& tiles) const {
  const FolderNode& node = *this;
  const bool titled = height > 30 && width > 40 && depth != 0;
  tiles.push_back({std::nullopt, parent, node.path, node.label, x, y, width, height, depth, titled});
  // Kept as an index, because the tiles added below may move the list in memory.
  const std::size_t h = tiles.size() - 1;
  // A folder with less than 24 square pixels keeps its tile but shows no contents.
  if (width * height < 24) return;
  Rect inner{x, y, width, height};
  // The outermost folder uses its whole rectangle. A titled one of 100 by 60 keeps 96 by 40 below
  // its title; an untitled one loses a pixel on each side.
  if (depth != 0) inner = titled ? Rect{x + 2, y + 18, width - 4, height - 20} : Rect{x + 1, y + 1, width - 2, height - 2};
  if (inner.width <= 1 || inner.height <= 1) return;
  using state::codebase_layout::TreemapChildKind;
  std::vector<state::codebase_layout::TreemapChild> items;
  items.reserve(node.children.size() + node.files.size());
  for (std::size_t i = 0; i < node.children.size(); ++i)
    items.push_back({node.children[i].label, static_cast<double>(node.children[i].lines), TreemapChildKind::Folder, i});
  for (auto& file : file_labels(node.files, files)) items.push_back(std::move(file));
  // Sorted before the weights are read out, so the rectangle at position k belongs to the item at
  // k.
  state::codebase_layout::sort_treemap_children(items);
  double total = 0;
  for (const auto& it : items) total += it.weight;
  std::vector<Rect> rects;
  if (total <= 0) {
    // With nothing to weigh, the items get empty rectangles, which avoids dividing by zero and
    // keeps both lists the same length.
    rects.assign(items.size(), Rect{inner.x, inner.y, 0, 0});
  } else {
    std::vector<double> weights;
    weights.reserve(items.size());
    for (const auto& it : items) weights.push_back(it.weight);
    // Scales the weights to pixels so that together they exactly fill the inner rectangle, as
    // `squarify` expects.
    rects = squarify(scale_values(weights, inner.width * inner.height / total), inner);
  }
  for (std::size_t k = 0; k < items.size(); ++k) {
    const Rect& r = rects[k];
    if (items[k].kind == TreemapChildKind::Folder) {
      node.children[items[k].item].layout_treemap(r.x, r.y, r.width, r.height, depth + 1, h, files, tiles);
    } else {
      const std::size_t file = node.files[items[k].item];
      tiles.push_back({file, h, files[file].path, std::move(items[k].name), r.x, r.y, r.width, r.height, depth + 1, false});
    }
  }
}

// Finds the deepest tile under the point, since nested tiles all contain it. The left and top
// edges belong to a tile and the right and bottom ones do not, so a shared edge hits one neighbour
// only.
std::optional<std::size_t> treemap_hit(const std::vector<TreemapTile>& tiles, double px, double py) {
  std::optional<std::size_t> best;
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    const auto& t = tiles[i];
    if (px < t.x || px >= t.x + t.width || py < t.y || py >= t.y + t.height) continue;
    if (!best || t.depth >= tiles[*best].depth) best = i;
  }
  // The outermost folder is the background, so a point on nothing but it counts as no hit.
  if (best && tiles[*best].depth == 0) return std::nullopt;
  return best;
}

}  // namespace state::codebase_layout

namespace views::codebase_graph {

// Keeps the files' order, on which all the indices in the model depend.
std::vector<state::codebase_layout::FileFacts> CodebaseGraphView::slim_files(
    const std::vector<records::CodebaseMapFile>& files) {
  std::vector<state::codebase_layout::FileFacts> out;
  out.reserve(files.size());
  for (const auto& f : files) out.push_back({f.path, f.lines, f.written, f.changed});
  return out;
}

// `keys` holds the module of each unit at the same position. The labels come back in that order
// too.
std::vector<std::string> label_nodes(const std::vector<state::codebase_layout::LayoutUnit>& units, const std::vector<std::string>& keys,
                                     bool within_modules) {
  using namespace state::codebase_layout;
  std::unordered_map<std::string_view, std::size_t> key_count;
  for (const auto& k : keys) ++key_count[k];
  std::vector<std::string> out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    const auto& u = units[i];
    const std::string& k = keys[i];
    std::string label;
    // A key used by one unit only is enough to name it, unless the view is already inside a
    // module, where the module's name would say nothing new.
    if (key_count[k] == 1 && !within_modules) {
      // A module alone in its key is named by it, whatever files it stands for.
      label = std::string(last_part(k));
    } else {
      // Its path within the module, or its own name when the path lies outside it.
      std::string rest = u.label;
      // In module "crates/ui", the path "crates/ui/src/kit" is cut to "src/kit" and then to "kit".
      // For "crates/ui/src" nothing is left, so its loose files read "src (files)" and the folder
      // itself falls back to its own label.
      if (folder_prefix(k, u.path)) {
        rest = u.path.substr(k.size() + 1);
        if (starts_with(rest, "src/")) rest.erase(0, 4);
        else if (rest == "src") rest.clear();
      }
      if (u.loose) label = (rest.empty() ? std::string("src") : rest) + " (files)";
      else label = !rest.empty() ? rest : u.label;
    }
    out.push_back(std::move(label));
  }
  return out;
}

void record_path_owners(const std::string& name, const std::vector<std::size_t>& unit_files,
                        const std::vector<state::codebase_layout::FileFacts>& files,
                        state::codebase_layout::PathOwners& owners) {
  // Counts the entries already there, as the caller may record several units into one table.
  owners.reserve(owners.size() + unit_files.size());
  for (std::size_t f : unit_files) owners.emplace(name, files[f].path);
}

// Covers the files from `first` up to but not including `last`. A file without an entry counts 0,
// so the result has no gaps.
std::vector<std::uint64_t> count_writers_per_file(const state::codebase_layout::FileAgents& written, std::size_t first,
                                                  std::size_t last) {
  std::vector<std::uint64_t> out;
  // The test matters because the indices are unsigned: subtracting a larger `first` would wrap to
  // a huge size.
  out.reserve(last > first ? last - first : 0);
  for (std::size_t i = first; i < last; ++i) {
    const auto it = written.find(i);
    out.push_back(it == written.end() ? 0 : it->second.size());
  }
  return out;
}

// One pick per group in the groups' order; `text_of_file` is indexed by file, not by place in the
// group.
std::vector<std::size_t> pick_dominant_members(const std::vector<std::vector<std::size_t>>& groups,
                                               const std::vector<std::string>& text_of_file) {
  std::vector<std::size_t> out;
  out.reserve(groups.size());
  for (const auto& g : groups) out.push_back(state::codebase_layout::pick_most_frequent(g, text_of_file));
  return out;
}

// Pairs the light and the dark colour of each entry. A colour that does not parse stays empty, and
// the entry keeps its place so that indices still match.
std::vector<std::pair<std::optional<ui::Hsla>, std::optional<ui::Hsla>>> file_type_colours(
    const std::vector<code_view::FileTypeInfo>& entries) {
  std::vector<std::pair<std::optional<ui::Hsla>, std::optional<ui::Hsla>>> out;
  out.reserve(entries.size());
  for (const auto& e : entries)
    out.emplace_back(code_view::parse_file_type_color(e.light), code_view::parse_file_type_color(e.dark));
  return out;
}

// The top folder has an empty path and is shown as ".", as `folder_or_dot` does.
std::vector<std::string> collect_node_folders(const std::vector<state::codebase_layout::LayoutUnit>& units) {
  std::vector<std::string> out;
  out.reserve(units.size());
  for (const auto& u : units) out.push_back(u.path.empty() ? std::string(".") : u.path);
  return out;
}

std::vector<std::string> collect_node_paths(const std::vector<state::codebase_layout::ArchUnit>& units) {
  std::vector<std::string> out;
  out.reserve(units.size());
  for (const auto& u : units) out.push_back(u.id);
  return out;
}

}  // namespace views::codebase_graph
