#pragma once

// The host's tabs and the panes inside them, the split tree that arranges the panes, free
// terminals, and the attach header at the head of a terminal's output.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "api/records/enums_common.hpp"

namespace api::records {

// A value on the heap with value semantics, for the children of a split: copying a layout copies
// the whole tree.
template <typename T>
class Boxed {
 public:
  Boxed() : p_(std::make_unique<T>()) {}
  Boxed(T value) : p_(std::make_unique<T>(std::move(value))) {}  // NOLINT
  Boxed(const Boxed& other) : p_(std::make_unique<T>(*other.p_)) {}
  Boxed(Boxed&&) noexcept = default;
  Boxed& operator=(const Boxed& other) {
    if (this != &other) p_ = std::make_unique<T>(*other.p_);
    return *this;
  }
  Boxed& operator=(Boxed&&) noexcept = default;

  T& operator*() { return *p_; }
  const T& operator*() const { return *p_; }
  T* operator->() { return p_.get(); }
  const T* operator->() const { return p_.get(); }

  bool operator==(const Boxed& other) const { return *p_ == *other.p_; }

 private:
  std::unique_ptr<T> p_;
};

struct PaneLayout;

namespace pane_layout {
struct Pane {
  std::string pane_id;
  bool operator==(const Pane&) const = default;
};
// "right": first on the left, second on the right; "down": first on top. `ratio` is the first
// child's share of the extent, passed on as the host sent it (not clamped).
struct Split {
  std::string id;
  SplitDirection direction = SplitDirection::Right;
  float ratio = 0.5f;
  Boxed<PaneLayout> first;
  Boxed<PaneLayout> second;
  bool operator==(const Split&) const = default;
};
}  // namespace pane_layout

struct PaneLayout : std::variant<pane_layout::Pane, pane_layout::Split> {
  using variant::variant;
  using Pane = pane_layout::Pane;
  using Split = pane_layout::Split;
};

// What a tab or space was created from.
struct Creator {
  std::optional<std::string> conversation_id;
  std::optional<std::string> tab_id;
  std::optional<std::string> pane_id;
  std::optional<std::string> space_id;
  bool operator==(const Creator&) const = default;
};

// Set while an agent's command waits instead of running.
struct AgentWaiting {
  WaitingKind kind = WaitingKind::Other;
  std::string command;
  std::optional<std::uint32_t> position;  // place in the queue, from 1
  std::int64_t since = 0;                 // milliseconds since the Unix epoch
  bool operator==(const AgentWaiting&) const = default;
};

struct PaneFileRef {
  std::string path;
  std::string name;
  bool operator==(const PaneFileRef&) const = default;
};

struct PaneSummary {
  std::string id;
  std::uint32_t number = 0;
  std::optional<std::string> name;
  std::string label;
  std::optional<std::string> conversation_id;
  std::optional<ConversationMode> mode;
  std::optional<AgentActivity> activity;
  std::optional<std::string> tool;
  std::optional<std::string> title;
  std::optional<PaneFileRef> file;
  std::optional<AgentWaiting> waiting;
  bool operator==(const PaneSummary&) const = default;
};

struct TabSummary {
  std::string id;
  std::string space_id;
  std::uint32_t number = 0;
  std::optional<std::string> name;
  std::string label;
  LabelSource label_source = LabelSource::Number;
  TabNaming naming = TabNaming::Agent;
  std::vector<PaneSummary> panes;
  PaneLayout layout;
  std::optional<AgentActivity> activity;
  std::optional<std::string> parent_tab_id;
  bool preview = false;
  std::optional<Creator> created_by;
  bool operator==(const TabSummary&) const = default;
};

// The answer of closing a pane: the tab that is left, if any.
struct ClosedPane {
  std::optional<TabSummary> tab;
  bool operator==(const ClosedPane&) const = default;
};

// The answer of POST "/api/draft-spaces".
struct DraftStarted {
  std::string id;
  TabSummary tab;
  bool operator==(const DraftStarted&) const = default;
};

// The answer of giving a free terminal a space.
struct FreeTerminalSpace {
  std::string space_id;
  TabSummary tab;
  bool operator==(const FreeTerminalSpace&) const = default;
};

// A terminal of the host started in a folder or for signing in to a provider.
struct FreeTerminal {
  std::string id;
  std::string folder;
  std::optional<std::string> tool;
  std::string title;
  std::optional<std::string> branch;
  bool operator==(const FreeTerminal&) const = default;
};

// The answer of GET "/api/tabs/{id}": a tab and the pane it points at.
struct TabTarget {
  TabSummary tab;
  std::string pane_id;
  std::optional<std::string> kind;
  bool operator==(const TabTarget&) const = default;
};

struct PtySize {
  std::uint16_t cols = 0;
  std::uint16_t rows = 0;
  bool operator==(const PtySize&) const = default;
};

// Which output stream a terminal's bytes belong to and where they start in it.
struct AttachHeader {
  std::string stream;
  std::uint64_t offset = 0;
  bool resumed = false;
  std::optional<PtySize> size;
  bool operator==(const AttachHeader&) const = default;
};

// The bytes that open an attach header: ESC "_vasdel-attach;"; ESC "\" closes it.
inline constexpr std::string_view kAttachOpening = "\x1b_vasdel-attach;";

}  // namespace api::records
