#include "views/model/spaces/tab_title.hpp"

#include "views/model/agents/labels.hpp"

namespace state {

TabTitle tab_title(const records::TabSummary& tab) {
  TabTitle t;
  switch (tab.naming) {
    case records::TabNaming::Number:
      t.number = std::to_string(tab.number);
      t.name = tab.name.value_or("");
      break;
    case records::TabNaming::Both:
      t.number = std::to_string(tab.number);
      t.name = tab.label_source == records::LabelSource::Number ? tab.name.value_or("") : tab.label;
      break;
    case records::TabNaming::Agent:
      // A tab without a label reads as its number alone ("Tab 3"), never as a second pane.
      t.name = tab.label.empty() ? labels::format_tab_number_label(tab.number, 0) : tab.label;
      break;
  }
  return t;
}

}  // namespace state
