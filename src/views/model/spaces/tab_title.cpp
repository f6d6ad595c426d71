#include "views/model/spaces/tab_title.hpp"

namespace state {

TabTitle tab_title(const records::TabSummary& tab) {
  TabTitle t;
  const bool single_tool = tab.panes.size() == 1 && tab.panes.front().tool.has_value();
  if (tab.naming == records::TabNaming::Both &&
      (tab.label_source == records::LabelSource::Agent ||
       (tab.label_source == records::LabelSource::Name && single_tool)))
    t.number = std::to_string(tab.number);
  t.name = tab.label;
  return t;
}

}  // namespace state
