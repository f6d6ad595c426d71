/*
 * Collects the brief line by line, then joins the lines with single newlines, so the text ends
 * without one. The standing, the steps and the file list are left out when empty, while the
 * opening, the title and the closing instruction are there in every brief.
 */
#include "views/workbench/detail/continuation.hpp"

#include <algorithm>
#include <vector>

namespace views::workbench {

std::string build_continuation_prompt(const records::ConversationSummary& c) {
  std::vector<std::string> lines;
  lines.push_back("Continue the work of an earlier conversation (" + c.id + "), whose context window filled up.");
  lines.push_back("Title: " + c.title);
  if (c.summary && !c.summary->empty()) lines.push_back("Where it stood: " + *c.summary);
  if (!c.steps.empty()) {
    lines.push_back("Its steps:");
    // A done step reads "- [x] text" and an open one "- [ ] text"; the closing line's "first
    // unfinished step" relies on these marks.
    for (const auto& step : c.steps) lines.push_back(std::string("- [") + (step.done ? "x" : " ") + "] " + step.text);
  }
  if (!c.written_paths.empty()) {
    lines.push_back("Files it wrote:");
    // The last twenty: the most recent work matters most and the brief stays short.
    const std::size_t from = c.written_paths.size() > 20 ? c.written_paths.size() - 20 : 0;
    // With 23 paths the loop starts at index 3; with 20 or fewer it starts at 0 and lists them
    // all.
    for (std::size_t i = from; i < c.written_paths.size(); ++i) lines.push_back("- " + c.written_paths[i]);
  }
  lines.push_back("Check the current state of the code, then carry on from the first unfinished step.");
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += '\n';
    out += lines[i];
  }
  return out;
}

}  // namespace views::workbench
