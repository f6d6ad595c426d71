#pragma once

#include <string>
#include <string_view>

namespace test_support {

// The colours and font a client sends with a diagram to draw (its theme's palette).
struct DiagramPalette {
  std::string fg = "#1f2328", muted = "#59636e", line = "#8c959f", surface = "#f6f8fa", border = "#d0d7de",
              accent = "#0969da", font = "sans-serif";
};

struct DrawnDiagram {
  std::string svg;
  int width = 0, height = 0;
};

// Draws the two kinds of diagram the sample's documents hold, as a host's renderer would: a
// flowchart ("flowchart LR|TD" or "graph …", edges "A --> B", chains, labels "A[Text]", "A(Text)",
// "A[(Text)]") in ranks, and a sequence diagram (participants with "as" names, "->>", "-->>",
// "->", "-->" messages with their text). Any other source is drawn as its lines in a box, so a
// diagram never comes back empty.
DrawnDiagram draw_sample_diagram(std::string_view source, const DiagramPalette& palette);

}  // namespace test_support
