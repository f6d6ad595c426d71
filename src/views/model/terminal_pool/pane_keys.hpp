#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/tabs.hpp"

// The terminal pool's keys of a tab's panes, which other parts compare and look up.
namespace state::terminal_pool {

// The key under which the workbench pools a pane's terminal or chat view, as its form and the id
// it names, read in place from the pane's record (which must outlive it): "shell:<pane>" without
// a conversation, "chat:<conversation>" in chat mode, else "agent:<conversation>". A walk over
// every tab compares and sorts keys without building their texts; `text()` builds one for the
// pool.
struct PaneKey {
  enum class Form : std::uint8_t { Shell, Chat, Agent };
  Form form = Form::Shell;
  std::string_view id;

  std::string_view prefix() const;
  std::string text() const;
  // Whether `key` is this key's text.
  bool operator==(std::string_view key) const;
  bool operator==(const PaneKey&) const = default;
  auto operator<=>(const PaneKey&) const = default;
};
inline PaneKey pane_key(const records::PaneSummary& pane) {
  if (!pane.conversation_id) return {PaneKey::Form::Shell, pane.id};
  return {pane.mode == records::ConversationMode::Chat ? PaneKey::Form::Chat : PaneKey::Form::Agent,
          *pane.conversation_id};
}

// The keys of one tab's panes, held in place up to the few panes a tab mostly has: a walk over
// every tab takes no heap block per tab.
class TabPaneKeys {
 public:
  void push_back(const PaneKey& key) {
    if (size_ < kInPlace) in_place_[size_++] = key;
    else spill(key);
  }
  const PaneKey* begin() const { return data(); }
  const PaneKey* end() const { return data() + size_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const PaneKey& operator[](std::size_t i) const { return data()[i]; }

 private:
  static constexpr std::size_t kInPlace = 4;
  void spill(const PaneKey& key);
  const PaneKey* data() const { return size_ <= kInPlace ? in_place_.data() : more_.data(); }
  std::array<PaneKey, kInPlace> in_place_{};
  std::vector<PaneKey> more_;  // all of them, once there are more than fit in place
  std::size_t size_ = 0;
};

// The keys of the tab's panes in pane order (file panes have none).
TabPaneKeys collect_tab_pane_keys(const records::TabSummary* tab);
std::vector<std::string> key_texts(std::span<const PaneKey> keys);
// Whether `texts` are the texts of `keys`, in the same order.
bool same_keys(std::span<const PaneKey> keys, const std::vector<std::string>& texts);
// Where a walk over the panes of a list of tabs stands: the tab, and the pane within it.
struct PaneWalk {
  std::size_t tab = 0;
  std::size_t pane = 0;
};

// The canvas knows only two forms: "shell:<pane>", else "agent:<conversation>" whatever the mode.
std::vector<std::string> collect_canvas_pane_keys(const std::vector<records::PaneSummary>& panes);

}  // namespace state::terminal_pool
