/*
 * Derives the pool and canvas keys of tab panes and compares them with stored key texts. A key
 * stays a form plus a borrowed id while tabs are walked and matched, and becomes an owned string
 * only when a caller asks for texts. File panes yield no key in any of these walks. The search for
 * gone keys keeps its place in the caller's walk, so repeated calls continue through the same
 * list.
 */
#include "views/model/terminal_pool/pane_keys.hpp"

#include <algorithm>

namespace state::terminal_pool {

std::string_view PaneKey::prefix() const {
  switch (form) {
    case Form::Chat: return "chat:";
    case Form::Agent: return "agent:";
    case Form::Shell: break;
  }
  return "shell:";
}

std::string PaneKey::text() const {
  const auto p = prefix();
  std::string out;
  out.reserve(p.size() + id.size());
  out.append(p).append(id);
  return out;
}

// The length is compared first, so no text has to be built and the suffix is cut only after the
// prefix has matched.
bool PaneKey::operator==(std::string_view key) const {
  const auto p = prefix();
  return key.size() == p.size() + id.size() && key.starts_with(p) && key.substr(p.size()) == id;
}

// The fifth key copies the four in place into the vector before it is added, because data() reads
// the vector alone once size_ exceeds kInPlace.
void TabPaneKeys::spill(const PaneKey& key) {
  if (size_ == kInPlace) more_.assign(in_place_.begin(), in_place_.end());
  more_.push_back(key);
  ++size_;
}

TabPaneKeys collect_tab_pane_keys(const records::TabSummary* tab) {
  TabPaneKeys out;
  if (!tab) return out;
  for (const auto& pane : tab->panes)
    if (!pane.file) out.push_back(pane_key(pane));
  return out;
}

std::vector<std::string> key_texts(std::span<const PaneKey> keys) {
  std::vector<std::string> out;
  out.reserve(keys.size());
  for (const auto& key : keys) out.push_back(key.text());
  return out;
}

bool same_keys(std::span<const PaneKey> keys, const std::vector<std::string>& texts) {
  return std::ranges::equal(keys, texts, [](const PaneKey& k, const std::string& t) { return k == t; });
}

}  // namespace state::terminal_pool

namespace records {

std::optional<state::terminal_pool::PaneKey> TabSummary::next_gone_pool_key(
    std::span<const TabSummary> before, const std::set<state::terminal_pool::PaneKey>& kept,
    state::terminal_pool::PaneWalk& walk) {
  using state::terminal_pool::PaneKey;
  using state::terminal_pool::pane_key;
  for (; walk.tab < before.size(); ++walk.tab, walk.pane = 0) {
    const auto& panes = before[walk.tab].panes;
    while (walk.pane < panes.size()) {
      // The pane index moves on before the test, so the next call starts after a returned pane.
      const auto& pane = panes[walk.pane++];
      if (pane.file) continue;
      if (const PaneKey key = pane_key(pane); !kept.contains(key)) return key;
    }
  }
  return std::nullopt;
}

}  // namespace records

namespace state::terminal_pool {

std::vector<std::string> collect_canvas_pane_keys(const std::vector<records::PaneSummary>& panes) {
  std::vector<std::string> out;
  for (const auto& pane : panes) {
    if (pane.file) continue;
    out.push_back(pane.conversation_id ? "agent:" + *pane.conversation_id : "shell:" + pane.id);
  }
  return out;
}

}  // namespace state::terminal_pool
