#include "views/model/spaces/tab_title.hpp"

#include "views/model/labels/conversation_labels.hpp"

namespace state {

TabTitle tab_title(const records::TabSummary& tab) {
  TabTitle t;
  const bool single_tool = tab.panes.size() == 1 && tab.panes.front().tool.has_value();
  if (tab.naming == records::TabNaming::Both &&
      (tab.label_source == records::LabelSource::Agent ||
       (tab.label_source == records::LabelSource::Name && single_tool)))
    t.number = std::to_string(tab.number);
  // A tab the user has not named that shows a file is called after the file, not by its number.
  if (tab.label_source == records::LabelSource::Number && !tab.panes.empty() && tab.panes.front().file &&
      !tab.panes.front().file->name.empty())
    t.name = tab.panes.front().file->name;
  // A tab without a label reads as its number alone ("Tab 3"), never as a second pane.
  else t.name = tab.label.empty() ? labels::format_tab_number_label(tab.number, 0) : tab.label;
  return t;
}

}  // namespace state
