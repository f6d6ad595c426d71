/*
 * Chooses the texts that title tabs and panes, from the naming mode, the label's source and what
 * the panes hold. Each function tries its sources in a fixed order and takes the first that
 * applies.
 */
#include "views/model/spaces/tab_title.hpp"

#include "core/text.hpp"

namespace records {

TabTitleParts TabSummary::make_title_parts(const TabSummary& tab) {
  TabTitleParts t;
  const bool single_tool = tab.panes.size() == 1 && tab.panes.front().tool.has_value();
  // The number joins the label only under `Both`, and then only for an agent's label, or for a
  // name on a tab whose sole pane has a tool.
  if (tab.naming == TabNaming::Both &&
      (tab.label_source == LabelSource::Agent || (tab.label_source == LabelSource::Name && single_tool)))
    t.number = std::to_string(tab.number);
  t.label = tab.label;
  return t;
}

PaneTitleParts PaneSummary::make_title_parts(const PaneSummary& pane, TabNaming naming) {
  PaneTitleParts parts;
  const bool numbered = naming == TabNaming::Number;
  auto shown = display_title(pane, naming);
  // The fallback to the label returns early, so it carries no number even under `Both`.
  if (!shown) {
    parts.text = pane.label;
    return parts;
  }
  parts.text = std::move(*shown);
  if (naming == TabNaming::Both) parts.number = std::to_string(pane.number);
  // Beside a name the title still says what the agent does; without one it already is the name.
  if (pane.name && !numbered) parts.title = pane.title;
  return parts;
}

PaneRowLabel PaneSummary::row_label(const TabSummary& tab, const PaneSummary& pane, std::string_view numbered_text) {
  using Kind = PaneRowLabel::Kind;
  if (pane.file) return {Kind::Label, pane.file->path};
  if (pane.conversation_id) return {Kind::Conversation, *pane.conversation_id};
  // A pane without a title falls back to its tool: tool "x" in tab "3" reads "x · started in
  // terminal 3".
  if (!pane.tool)
    return {Kind::Label, tab.label_source == LabelSource::Number ? std::string(numbered_text) : tab.label};
  return {Kind::Label, pane.title.value_or(*pane.tool) + " \u00B7 started in terminal " + tab.label};
}

AutomaticTabName TabSummary::automatic_name(const TabSummary& tab) {
  using Source = AutomaticTabName::Source;
  if (tab.naming != TabNaming::Number)
    for (const auto& pane : tab.panes) {
      if (!pane.title) continue;
      // Blank and placeholder titles are passed over, so a later pane can still name the tab.
      const auto title = core::trim(*pane.title);
      if (!title.empty() && title != "New conversation") return {std::string(title), Source::AgentTitle};
    }
  // Reached under `Number` naming too, so a file in the first pane wins over the number.
  if (!tab.panes.empty() && tab.panes.front().file) return {tab.panes.front().file->name, Source::File};
  return {std::to_string(tab.number), Source::Number};
}

}  // namespace records
