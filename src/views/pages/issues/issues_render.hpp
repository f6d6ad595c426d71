#pragma once

// The issues page's render, kept in parts: the rows and group headings, the board, and the page
// around them (header, toolbar, filter row, empty state, list).
#include <algorithm>
#include <chrono>

#include "core/clock.hpp"
#include "core/text.hpp"
#include "state/page_prefs.hpp"
#include "theme/colors.hpp"
#include "theme/kit.hpp"
#include "ui/kit/controls.hpp"
#include "ui/kit/text_input.hpp"
#include "ui/list.hpp"
#include "views/blocks/buttons.hpp"
#include "views/blocks/chips.hpp"
#include "views/blocks/chrome.hpp"
#include "views/blocks/group_header.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/request_mark.hpp"
#include "views/blocks/segments.hpp"
#include "views/blocks/tips.hpp"
#include "views/blocks/tone_chip.hpp"
#include "views/issues/issue_forms.hpp"
#include "views/menu/page_link.hpp"
#include "views/model/forge/forge.hpp"
#include "views/model/relative_time/relative_time.hpp"
#include "views/pages/issue/issue_menus.hpp"
#include "views/pages/issues/issues_keys.hpp"
#include "views/pages/issues/issues_page.hpp"

namespace views::pages::issues {

namespace iv = state::issue_view;
using ui::hsla;
using ui::Look;
using Cx = IssuesPage::Cx;

// The template with its "{}" replaced by the word.
std::string fill(std::string_view tmpl, std::string_view word);
ui::Hsla faded(ui::Hsla c, float f);
bool has_property(const iv::IssueViewState& s, IssueProperty p);
bool is_studio();
// "#128", or "!42" for a GitLab address: the first pull request link decides.
std::optional<std::string> request_number_text(const records::IssueEntry& issue);
const records::issue_link::Branch* first_branch(const records::IssueEntry& issue);
bool has_agent_link(const records::IssueEntry& issue);
bool is_finished(const records::IssueEntry& issue);
std::string sub_issue_text(std::uint32_t n);
// From position `at` of an issue's label ids: the chip of the next label the page knows (an id no
// label list of the page holds is passed over), or none at the end; `at` moves past it. The list
// rows and the board cards draw an issue's labels with it.
std::optional<ui::AnyElement> next_label_chip(const std::vector<std::string>& label_ids, std::size_t& at,
                                              const IssuesPage& page, ui::App& app);

// The renders keep nothing: every builder reads the page and hands its handlers a weak handle.
struct IssuesRender {
  const IssuesPage& page;
  ui::App& app;
  Look look;
  ui::WeakView<IssuesPage> weak;
  ItemWording words;
  IssueView view;
  iv::IssueViewState state;

  template <typename F>
  ui::Handler<ui::ClickEvent> click(F f) const {
    return [weak = weak, f = std::move(f)](const ui::ClickEvent& e, ui::Window& w, ui::App& app) {
      (void)weak.update_in(app, w, [&](IssuesPage& p, Cx& pcx) { f(p, e, w, pcx); });
    };
  }

  ui::AnyElement subtle_icon(std::string_view name) const { return views::issues::make_small_icon(app, name); }
  ui::AnyElement subtle_icon(std::string_view name, float size) const {
    return ui::make_icon(name, look.zoomed(size), hsla(look.c().fg_subtle()));
  }

  ui::AnyElement priority_icon(records::IssuePriority p, float size) const {
    return views::issues::render_issue_priority_icon(app, p, look.zoomed(size));
  }

  // ---- group headings ----

  ui::AnyElement group_header(const IssueGroup& group) const;

  // ---- rows ----


  // ---- board ----

  ui::AnyElement board(const GroupedIssues& grouped) const;

  // ---- header, toolbar, filter row, empty state ----

  ui::AnyElement header() const;
  // The row of views, and what its last drawing tells of it (cut or not, the room it has).
  ui::AnyElement views_control(const std::vector<IssueView>& all) const;
  ui::AnyElement track_views_row() const;
  ui::AnyElement views_list_button() const;
  static void reveal_current(const ui::WeakView<IssuesPage>& weak, const ui::ScrollHandle& scroll, float room, float margin, ui::App& app);
  ui::AnyElement search() const;
  ui::AnyElement toolbar() const;
  // One chip per rule of the view, in rule order, appended to `row`.
  void render_filter_conditions(ui::Div& row) const;
  ui::AnyElement filter_row(bool modified) const;
  ui::AnyElement empty_state(std::size_t hidden) const;

  // Only the rows in sight are built: headers, rows and the hidden notice are one list of items.
  ui::AnyElement item(const IssueListModel& m, std::size_t i) const;
  ui::AnyElement list(std::shared_ptr<const GroupedIssues> grouped) const;
  // The grouped rows, the board or the empty state; before the first rows, the loading rows or why
  // the list did not come.
  ui::AnyElement body() const;
  ui::AnyElement loading_rows() const;
  // Above rows that match the search here, when the host's own search of it failed: why, and Retry.
  ui::AnyElement search_failed() const;
};

}  // namespace views::pages::issues
