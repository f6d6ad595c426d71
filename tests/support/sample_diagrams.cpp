/*
 * Turns diagram source text into an SVG string with its pixel size, working from estimated text
 * widths instead of a font. The source is cut into trimmed statements, and the first one picks the
 * drawing: ranked boxes joined by arrows, columns with messages between them, or the statements
 * themselves in a box. Both diagram kinds parse everything before they lay anything out, since
 * sizes depend on the labels of the whole diagram. The statements are views into the source, which
 * must stay alive until the drawing is done.
 */
#include "support/sample_diagrams.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include <fmt/format.h>

namespace test_support {

// Named rather than anonymous: the support library is compiled in unity batches.
namespace diagram_drawing {

// Dropping the carriage return lets text with CRLF line ends parse like any other.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == ';')) s.remove_suffix(1);
  return s;
}

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> out;
  // Statements end at a line's end or at a semicolon.
  while (!text.empty()) {
    // "A-->B;B-->C" gives two statements. Without a further separator, end is npos: substr then
    // takes the whole rest and the loop stops.
    const auto end = text.find_first_of("\n;");
    const auto line = trim(text.substr(0, end));
    if (!line.empty() && !line.starts_with("%%")) out.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return out;
}

// Labels land in SVG text and the font in a quoted attribute, so markup characters and double
// quotes must not reach the output raw.
std::string escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// About the advance of a 13-pixel sans-serif face: boxes fit their labels without measuring.
int text_width(std::string_view text) {
  int chars = 0;
  // UTF-8 continuation bytes (10xxxxxx) are skipped, so a two-byte letter counts once. "Start"
  // gives 5 * 7 + 4 = 39.
  for (unsigned char c : text) chars += (c & 0xC0) != 0x80;
  return chars * 7 + 4;
}

// A triangle with its tip at (x, y), pointing along (dx, dy), whose length doesn't matter. A tip
// at (100, 50) with direction (10, 0) puts the other corners at (91, 54.5) and (91, 45.5).
std::string arrow_head(double x, double y, double dx, double dy, const std::string& colour) {
  // The lower bound prevents a division by zero; a zero direction collapses the triangle to a
  // point.
  const double len = std::max(1e-6, std::hypot(dx, dy));
  const double ux = dx / len, uy = dy / len;
  const double bx = x - ux * 9, by = y - uy * 9;
  return fmt::format(R"(<polygon points="{:.1f},{:.1f} {:.1f},{:.1f} {:.1f},{:.1f}" fill="{}"/>)", x, y, bx - uy * 4.5,
                     by + ux * 4.5, bx + uy * 4.5, by - ux * 4.5, colour);
}

struct Node {
  std::string id, label;
  bool rounded = false, store = false;
  int rank = 0, slot = 0, width = 0;
};

// "A[Text]", "A(Text)", "A[(Text)]", "A{Text}" or "A": the node, added once, labelled when first
// given a label.
std::size_t node_of(std::string_view word, std::vector<Node>& nodes, std::map<std::string, std::size_t>& index) {
  // For "A[(Text)]" the id is "A", the rest starts with "[(" and so marks a store, and stripping
  // the brackets leaves "Text". A bare "A" serves as its own label.
  word = trim(word);
  const auto open = word.find_first_of("[({");
  const std::string id(trim(word.substr(0, open)));
  std::string label = id;
  bool rounded = false, store = false;
  if (open != std::string_view::npos) {
    std::string_view inner = word.substr(open);
    store = inner.starts_with("[(");
    rounded = inner.starts_with("(") || store;
    while (!inner.empty() && (inner.front() == '[' || inner.front() == '(' || inner.front() == '{')) inner.remove_prefix(1);
    while (!inner.empty() && (inner.back() == ']' || inner.back() == ')' || inner.back() == '}')) inner.remove_suffix(1);
    label = std::string(trim(inner));
  }
  // The map holds positions in nodes, so nodes may only grow at the end. A later bare mention
  // leaves label and shape alone, while one with a bracket replaces both; that also resets rank,
  // slot and width, which is harmless only because layout starts after parsing.
  auto [it, added] = index.try_emplace(id, nodes.size());
  if (added) nodes.push_back({id, label, rounded, store});
  else if (open != std::string_view::npos) nodes[it->second] = {id, label, rounded, store};
  return it->second;
}

// Parses the edges, gives each node a rank (its step along the flow) and a slot (its place within
// the rank), then turns both into pixels. Rank growth is capped at the number of nodes, so a cycle
// ends too: with A --> B and B --> A both settle at rank 2.
DrawnDiagram flowchart(const std::vector<std::string_view>& lines, const DiagramPalette& p) {
  const bool down = lines[0].find("TD") != std::string_view::npos || lines[0].find("TB") != std::string_view::npos;
  std::vector<Node> nodes;
  std::map<std::string, std::size_t> index;
  std::vector<std::pair<std::size_t, std::size_t>> edges;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::string_view rest = lines[i];
    // SIZE_MAX means that no node precedes on this line. "A --> B --> C" passes here as A, then B
    // with edge A-B, then C with edge B-C; a line without an arrow just declares its node.
    std::size_t from = SIZE_MAX;
    while (true) {
      const auto arrow = rest.find("-->");
      const std::size_t here = node_of(rest.substr(0, arrow), nodes, index);
      if (from != SIZE_MAX) edges.emplace_back(from, here);
      if (arrow == std::string_view::npos) break;
      from = here;
      rest.remove_prefix(arrow + 3);
    }
  }
  // Each node one rank past the furthest node that points at it (the edges are few: relax).
  for (std::size_t round = 0; round < nodes.size(); ++round)
    for (auto [a, b] : edges)
      if (a != b) nodes[b].rank = std::max(nodes[b].rank, std::min<int>(nodes[a].rank + 1, int(nodes.size())));
  std::map<int, int> per_rank, rank_width;
  std::map<int, std::vector<std::size_t>> ranks;
  for (std::size_t i = 0; i < nodes.size(); ++i) ranks[nodes[i].rank].push_back(i);
  // Within a rank, nodes follow the mean place of what points at them, so that edges seldom cross.
  for (auto& [rank, members] : ranks) {
    // The map visits ranks in ascending order, so the slots of lower ranks are final when read
    // here. A node fed from slots 0 and 2 gets key 1.0; one without such a source keeps its order
    // of mention as key.
    std::vector<std::pair<double, std::size_t>> keyed;
    for (std::size_t order = 0; order < members.size(); ++order) {
      double sum = 0;
      int count = 0;
      for (auto [a, b] : edges)
        if (b == members[order] && nodes[a].rank < rank) sum += nodes[a].slot, ++count;
      keyed.emplace_back(count ? sum / count : double(order), members[order]);
    }
    // Stable, so that nodes with equal keys stay in order of mention and the drawing is the same
    // each time.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    // The counter starts at 0 for a new rank and hands out the slots without gaps.
    for (auto [key, i] : keyed) nodes[i].slot = per_rank[rank]++;
  }
  for (auto& n : nodes) {
    // "Start" takes 39 + 24 = 63 pixels; shorter labels are held at 60.
    n.width = std::max(60, text_width(n.label) + 24);
    rank_width[n.rank] = std::max(rank_width[n.rank], n.width);
  }
  const int box_h = 34, gap_x = 48, gap_y = 22, pad = 12;
  std::map<int, int> rank_x;
  int x = pad;
  // Flowing right, each rank starts past the widest box of the one before: with a first rank 63
  // wide, the second starts at 12 + 63 + 48 = 123. Flowing down, the ranks advance through top
  // instead.
  for (auto& [rank, w] : rank_width) rank_x[rank] = x, x += (down ? 0 : w + gap_x);
  int most = 0;
  for (auto& [rank, count] : per_rank) most = std::max(most, count);
  auto left = [&](const Node& n) {
    return down ? pad + n.slot * (rank_width.rbegin()->second + gap_x) : rank_x[n.rank] + (rank_width[n.rank] - n.width) / 2;
  };
  // Flowing down, rank 1 sits at 12 + 34 + 48 = 94; flowing right, slot 1 sits at 12 + 34 + 22 =
  // 68.
  auto top = [&](const Node& n) { return down ? pad + n.rank * (box_h + gap_x) : pad + n.slot * (box_h + gap_y); };
  int width = 0, height = 0;
  for (const auto& n : nodes) width = std::max(width, left(n) + n.width + pad), height = std::max(height, top(n) + box_h + pad);
  std::string body;
  // SVG paints in document order, so edges go first and boxes cover whatever line passes beneath
  // them.
  for (auto [a, b] : edges) {
    const Node &s = nodes[a], &t = nodes[b];
    // An edge leaves from the middle of the side facing the flow (bottom or right) and enters at
    // the middle of the opposite side (top or left).
    const double x1 = down ? left(s) + s.width / 2.0 : left(s) + s.width, y1 = down ? top(s) + box_h : top(s) + box_h / 2.0;
    const double x2 = down ? left(t) + t.width / 2.0 : left(t), y2 = down ? top(t) : top(t) + box_h / 2.0;
    body += fmt::format(R"(<line x1="{:.1f}" y1="{:.1f}" x2="{:.1f}" y2="{:.1f}" stroke="{}" stroke-width="1.5"/>)", x1, y1, x2,
                        y2, p.line);
    body += arrow_head(x2, y2, x2 - x1, y2 - y1, p.line);
  }
  for (const auto& n : nodes) {
    // Store is tested before rounded because a store has both flags set. The radius 17 is half the
    // box height, which makes the ends of a rounded box half circles.
    body += fmt::format(R"(<rect x="{}" y="{}" width="{}" height="{}" rx="{}" fill="{}" stroke="{}"/>)", left(n), top(n), n.width,
                        box_h, n.store ? 12 : n.rounded ? 17 : 4, p.surface, n.store ? p.accent : p.border);
    body += fmt::format(R"(<text x="{}" y="{}" text-anchor="middle" fill="{}">{}</text>)", left(n) + n.width / 2,
                        top(n) + box_h / 2 + 5, p.fg, escaped(n.label));
  }
  return {fmt::format(R"(<svg xmlns="http://www.w3.org/2000/svg" width="{}" height="{}" font-family="{}" font-size="13">{}</svg>)",
                      width, height, escaped(p.font), body),
          width, height};
}

// Collects participants and messages, then gives each participant a column and each message a row
// in source order. Statements that are neither a declaration nor contain an arrow are passed over.
DrawnDiagram sequence(const std::vector<std::string_view>& lines, const DiagramPalette& p) {
  struct Participant {
    std::string id, name;
  };
  struct Message {
    std::size_t from, to;
    bool dashed;
    std::string text;
  };
  std::vector<Participant> people;
  std::vector<Message> messages;
  // Finds a participant by id or appends it, so columns follow the order of first mention, whether
  // in a declaration or in a message.
  auto person = [&](std::string_view id) {
    id = trim(id);
    for (std::size_t i = 0; i < people.size(); ++i)
      if (people[i].id == id) return i;
    people.push_back({std::string(id), std::string(id)});
    return people.size() - 1;
  };
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    if (line.starts_with("participant ") || line.starts_with("actor ")) {
      line.remove_prefix(line.find(' ') + 1);
      const auto as = line.find(" as ");
      const std::size_t at = person(line.substr(0, as));
      // "participant A as Alice" keeps A as the id that messages use and changes only the name
      // shown.
      if (as != std::string_view::npos) people[at].name = std::string(trim(line.substr(as + 4)));
      continue;
    }
    // Longer arrows must come before those they contain: trying "->" first would cut "A-->>B" into
    // "A-" and ">B".
    static constexpr std::string_view kArrows[] = {"-->>", "->>", "-->", "->"};
    for (std::string_view arrow : kArrows) {
      const auto at = line.find(arrow);
      if (at == std::string_view::npos) continue;
      // In "A->>B: Hi" the arrow is at 1 and the colon at 5, so the receiver has 5 - 1 - 3 = 1
      // character. Further colons remain part of the text.
      const auto colon = line.find(':', at);
      const std::size_t from = person(line.substr(0, at));
      const std::size_t to = person(line.substr(at + arrow.size(), colon == std::string_view::npos ? std::string_view::npos
                                                                                               : colon - at - arrow.size()));
      messages.push_back({from, to, arrow.starts_with("--"),
                          colon == std::string_view::npos ? std::string() : std::string(trim(line.substr(colon + 1)))});
      break;
    }
  }
  // One width serves all columns, so that the longest text or name fits between neighbours.
  int column = 120;
  for (const auto& m : messages) column = std::max(column, text_width(m.text) + 40);
  for (const auto& who : people) column = std::max(column, text_width(who.name) + 40);
  const int pad = 12, box_h = 32, step = 42;
  const int width = pad * 2 + int(people.size()) * column;
  // Two participants at 120 and three messages give a width of 264, a bottom of 12 + 32 + 24 + 126
  // = 194 and a height of 238.
  const int bottom = pad + box_h + 24 + int(messages.size()) * step;
  const int height = bottom + box_h + pad;
  auto middle = [&](std::size_t i) { return pad + int(i) * column + column / 2; };
  std::string body;
  for (std::size_t i = 0; i < people.size(); ++i) {
    body += fmt::format(R"(<line x1="{0}" y1="{1}" x2="{0}" y2="{2}" stroke="{3}" stroke-dasharray="3,3"/>)", middle(i),
                        pad + box_h, bottom, p.line);
    // Each name is drawn twice, above and below its dashed line.
    for (int y : {pad, bottom}) {
      const int w = column - 24;
      body += fmt::format(R"(<rect x="{}" y="{}" width="{}" height="{}" rx="4" fill="{}" stroke="{}"/>)", middle(i) - w / 2, y, w,
                          box_h, p.surface, p.border);
      body += fmt::format(R"(<text x="{}" y="{}" text-anchor="middle" fill="{}">{}</text>)", middle(i), y + box_h / 2 + 5, p.fg,
                          escaped(people[i].name));
    }
  }
  for (std::size_t k = 0; k < messages.size(); ++k) {
    const auto& m = messages[k];
    // The first message lies at 86 and each next one 42 lower, which keeps the last one above the
    // bottom boxes.
    const int y = pad + box_h + 24 + int(k) * step + 18;
    const double x1 = middle(m.from), x2 = middle(m.to);
    body += fmt::format(R"(<line x1="{:.1f}" y1="{}" x2="{:.1f}" y2="{}" stroke="{}" stroke-width="1.5"{}/>)", x1, y, x2, y, p.line,
                        m.dashed ? R"( stroke-dasharray="5,4")" : "");
    // The tiny downward part gives a message to oneself a direction; with zero in both, its head
    // would shrink to a point.
    body += arrow_head(x2, y, x2 - x1, 0.0001, p.line);
    body += fmt::format(R"(<text x="{:.1f}" y="{}" text-anchor="middle" fill="{}">{}</text>)", (x1 + x2) / 2, y - 7, p.muted,
                        escaped(m.text));
  }
  return {fmt::format(R"(<svg xmlns="http://www.w3.org/2000/svg" width="{}" height="{}" font-family="{}" font-size="13">{}</svg>)",
                      width, height, escaped(p.font), body),
          width, height};
}

DrawnDiagram source_box(const std::vector<std::string_view>& lines, const DiagramPalette& p) {
  int width = 80;
  for (auto line : lines) width = std::max(width, text_width(line) + 24);
  const int height = 16 + int(lines.size()) * 18;
  // The half-pixel inset keeps the one-pixel stroke, which straddles the edge, inside the canvas.
  std::string body = fmt::format(R"(<rect x="0.5" y="0.5" width="{}" height="{}" rx="4" fill="{}" stroke="{}"/>)", width - 1,
                                 height - 1, p.surface, p.border);
  for (std::size_t i = 0; i < lines.size(); ++i)
    body += fmt::format(R"(<text x="12" y="{}" fill="{}">{}</text>)", 22 + int(i) * 18, p.fg, escaped(lines[i]));
  return {fmt::format(R"(<svg xmlns="http://www.w3.org/2000/svg" width="{}" height="{}" font-family="{}" font-size="13">{}</svg>)",
                      width, height, escaped(p.font), body),
          width, height};
}

}  // namespace diagram_drawing

DrawnDiagram draw_sample_diagram(std::string_view source, const DiagramPalette& palette) {
  using namespace diagram_drawing;
  const auto lines = lines_of(source);
  if (lines.empty()) return source_box({"(empty diagram)"}, palette);
  // A header alone falls through to the box. With a second statement flowchart has at least one
  // node, which it relies on when it reads the last entry of its rank widths.
  if ((lines[0].starts_with("flowchart") || lines[0].starts_with("graph")) && lines.size() > 1) return flowchart(lines, palette);
  if (lines[0].starts_with("sequenceDiagram") && lines.size() > 1) return sequence(lines, palette);
  return source_box(lines, palette);
}

}  // namespace test_support
