#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "records/conversations.hpp"
#include "ui/kit/component.hpp"
#include "ui/kit/tooltip.hpp"
#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"
#include "views/model/agent_status/agent_status.hpp"

// The view state that lives with the UI thread rather than with a view (an app global here: the
// UI thread is the app's one thread): the tooltip-precedence flag, the count of open popup menus
// and the conversation table; and the tooltips of rows and of the elements inside them.
namespace views::ui {

// True while the pointer is over an element whose tooltip was attached by
// `attach_element_tooltip`: the row around it shows no tooltip of its own meanwhile.
bool& get_tooltip_suppress_flag(ui::App& app);
// The number of popup menus open; no row tooltip shows while it is not zero.
std::uint64_t& get_tooltip_hide_flag(ui::App& app);
// What opening and closing a popup menu do to that count (never below 0).
void note_popup_menu_opened(ui::App& app);
void note_popup_menu_closed(ui::App& app);
// Either flag set: row tooltips stay hidden.
bool row_tooltips_hidden(ui::App& app);

// The conversations the sidebar took in last, by id; empty until it has taken in a list. The
// table holds the sidebar's own list, shared, and an index into it (an id listed twice is found
// at its last entry): a long host's conversations are kept once. Walked, it gives each id with
// its conversation, in no particular order.
class ConversationTable {
 public:
  using List = std::shared_ptr<const std::vector<records::ConversationSummary>>;
  using Entry = std::pair<const std::string&, const records::ConversationSummary&>;
  class Iterator {
   public:
    Iterator(const ConversationTable* table, std::unordered_map<std::string_view, std::size_t>::const_iterator at)
        : table_(table), at_(at) {}
    Entry operator*() const {
      const auto& c = (*table_->list_)[at_->second];
      return {c.id, c};
    }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    bool operator==(const Iterator& other) const { return at_ == other.at_; }

   private:
    const ConversationTable* table_;
    std::unordered_map<std::string_view, std::size_t>::const_iterator at_;
  };

  ConversationTable() = default;
  explicit ConversationTable(List list);
  Iterator begin() const { return {this, index_.begin()}; }
  Iterator end() const { return {this, index_.end()}; }
  std::size_t size() const { return index_.size(); }
  const records::ConversationSummary* find(std::string_view id) const;

 private:
  List list_;
  std::unordered_map<std::string_view, std::size_t> index_;
};
const ConversationTable& conversation_table(ui::App& app);
// Puts a table of `conversations` in place of the current one, all at once: an id the new list
// lacks is gone from it at once.
void publish_conversations(ui::App& app, ConversationTable::List conversations);
// The same with the table made already (off the UI thread, say).
void publish_conversations(ui::App& app, ConversationTable table);
void publish_conversations(ui::App& app, const std::vector<records::ConversationSummary>& conversations);
// The conversation of that id, when the table holds it.
const records::ConversationSummary* find_conversation(ui::App& app, std::string_view id);
// The status words of the conversation of that id at `now_ms`; none when the table lacks it.
std::optional<state::agent_status::AgentStatusLabel> describe_conversation_by_id(ui::App& app, std::string_view id,
                                                                                 std::int64_t now_ms);

// Which flags silence a tooltip: a row's tooltip yields to the elements inside it and to open
// menus; an element's own tooltip always shows.
enum class TipRule : std::uint8_t { Row, Element };

// A div with a hover tooltip, laid out as the div itself (the tooltip adds no box around it).
// The tooltip opens after the kit's hover delay beside the div and closes when the pointer
// leaves; a press closes it until the pointer leaves. With `TipRule::Row` it shows nothing while
// `row_tooltips_hidden`.
class TipDiv : public ui::kit::Component {
 public:
  TipDiv(ui::Div div, std::string key, ui::kit::TooltipBuilder build, TipRule rule)
      : div_(std::move(div)), key_(std::move(key)), build_(std::move(build)), rule_(rule) {}
  ui::Div& div() { return div_; }
  // Changes the div before it is shown (handlers, more style).
  template <typename F>
  TipDiv&& edit(F&& f) {
    div_ = std::forward<F>(f)(std::move(div_));
    return std::move(*this);
  }
  TipDiv&& on_click(ui::Handler<ui::ClickEvent> f) {
    div_ = std::move(div_).on_click(std::move(f));
    return std::move(*this);
  }
  // Laid out as the div: its style until it is built, then the built element's.
  const ui::Style* own_style() const override { return child_ ? child_.get()->own_style() : &div_.style(); }

 protected:
  ui::AnyElement build(ui::Window& window) override;

 private:
  ui::Div div_;
  std::string key_;
  ui::kit::TooltipBuilder build_;
  TipRule rule_;
};

// The kit's text tooltip, shown whatever the flags say (icon buttons). The framework names it
// `views::ui::build_text_tooltip` (blocks/ui/tooltips.hpp); it is made here, below the rows that
// build their tooltips with it, so that the blocks need nothing of blocks/ui.
ui::kit::TooltipBuilder build_text_tooltip(std::shared_ptr<const std::string> text);
ui::kit::TooltipBuilder build_text_tooltip_owned(std::string text);

// The shared text tooltip of rows: `text` in the kit's tooltip look, silenced under the
// precedence rule. `key` names the tooltip's state (the row's element id).
TipDiv set_text_tooltip(ui::Div div, std::string key, std::string text);

// Wraps an element so that it shows its own tooltip and, while the pointer is over it, silences
// the tooltip of the row around it: the flag follows every enter and leave (and the window draws
// again) and a press on it clears the flag.
ui::AnyElement attach_element_tooltip(ui::AnyElement element, std::string key, ui::kit::TooltipBuilder build);

}  // namespace views::ui
