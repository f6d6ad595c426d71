// The issues page's grouped rows and views' counts: made in the frame for a few issues, on
// another thread for many, and kept while what they are made from stays the same.
#include "views/pages/issues/issues_page.hpp"

#include <algorithm>
#include <utility>

#include "views/tasks/task_frame.hpp"

namespace views::pages::issues {

namespace iv = state::issue_view;
using Issues = std::vector<records::IssueEntry>;

namespace {

// The minute a list over rules that read the clock was made for; rules that do not read it
// stand for any time. A period's edge so moves past an issue within a minute of its passing.
std::int64_t clock_minute(std::span<const IssueFilterRule> fixed, std::span<const IssueFilterRule> own,
                          std::int64_t at_ms) {
  if (!rules_read_clock(fixed) && !rules_read_clock(own)) return 0;
  return at_ms / 60'000 + 1;
}

// The rows point into the issues they were made from: those go with them, whatever list the
// page holds by the time the rows are drawn.
std::shared_ptr<const GroupedIssues> hold_with_issues(std::shared_ptr<const Issues> issues, GroupedIssues grouped) {
  struct Held {
    std::shared_ptr<const Issues> issues;
    GroupedIssues grouped;
  };
  auto held = std::make_shared<const Held>(Held{std::move(issues), std::move(grouped)});
  return {held, &held->grouped};
}

}  // namespace

IssuesPage::GroupedKey IssuesPage::grouped_key(std::int64_t at_ms) const {
  GroupedKey key;
  key.revision = revision_;
  key.view = current_view();
  key.state = views_.state_of(key.view.id);
  key.search_text = search_text_;
  key.lists = group_key_lists();
  key.clock_minute = clock_minute(key.view.filters, key.state.filters, at_ms);
  return key;
}

IssuesPage::CountsKey IssuesPage::counts_key(const std::vector<IssueView>& views, std::int64_t at_ms) const {
  CountsKey key;
  key.revision = revision_;
  key.views = views;
  key.states = views_;
  for (const auto& v : views)
    key.clock_minute = std::max(key.clock_minute, clock_minute(v.filters, views_.state_of(v.id).filters, at_ms));
  return key;
}

namespace {

GroupedIssues group_for(const IssueView& view, const iv::IssueViewState& state, std::string_view search_text,
                        const GroupKeyLists& lists, std::span<const records::IssueEntry> issues,
                        const std::unordered_set<std::string>& hits, const std::unordered_set<std::string>& expanded,
                        std::int64_t at_ms) {
  GroupInputs in;
  in.issues = issues;
  in.fixed = view.filters;
  in.state = &state;
  in.search_text = search_text;
  in.search_hits = &hits;
  in.key_lists = &lists;
  in.expanded = &expanded;
  in.now_ms = at_ms;
  return iv::group_issues(in);
}


}  // namespace

std::shared_ptr<const GroupedIssues> IssuesPage::grouped(std::int64_t at_ms) const {
  GroupedKey key = grouped_key(at_ms);
  if (grouped_memo_ && grouped_memo_->key == key) return grouped_memo_->grouped;
  const std::span<const records::IssueEntry> issues = issues_ ? std::span<const records::IssueEntry>(*issues_)
                                                              : std::span<const records::IssueEntry>();
  auto rows = hold_with_issues(issues_, group_for(key.view, key.state, key.search_text, key.lists, issues,
                                                  search_hits_, expanded_issue_ids_, at_ms));
  ui::release_in_background(std::exchange(grouped_memo_, GroupedMemo{std::move(key), rows}));
  return rows;
}

std::vector<std::uint64_t> count_view_issues(const std::vector<IssueView>& views, const IssueViews& states,
                                             std::span<const records::IssueEntry> issues, std::int64_t now_ms) {
  std::vector<std::uint64_t> counts;
  counts.reserve(views.size());
  for (const auto& v : views) {
    const auto s = states.state_of(v.id);
    std::uint64_t n = 0;
    for (const auto& issue : issues)
      if (iv::match_issue_filters(issue, v.filters, now_ms) && iv::match_issue_filters(issue, s.filters, now_ms)) ++n;
    counts.push_back(n);
  }
  return counts;
}

std::vector<std::uint64_t> IssuesPage::view_counts(const std::vector<IssueView>& views, std::int64_t at_ms) const {
  if (!issues_) return {};
  CountsKey key = counts_key(views, at_ms);
  if (counts_memo_ && counts_memo_->key == key) return counts_memo_->counts;
  auto counts = count_view_issues(key.views, key.states, *issues_, at_ms);
  counts_memo_ = std::make_shared<const CountsMemo>(CountsMemo{std::move(key), counts});
  return counts;
}

std::vector<std::uint64_t> IssuesPage::counts_for(const std::vector<IssueView>& views) const {
  std::vector<std::uint64_t> out(views.size(), 0);
  if (!shown_counts_) return out;
  const auto& made = *shown_counts_;
  for (std::size_t i = 0; i < views.size(); ++i)
    for (std::size_t k = 0; k < made.key.views.size() && k < made.counts.size(); ++k)
      if (made.key.views[k].id == views[i].id) out[i] = made.counts[k];
  return out;
}

std::shared_ptr<const GroupedIssues> IssuesPage::listed_groups() const {
  static const auto kNone = std::make_shared<const GroupedIssues>();
  if (issues_ && issues_->size() > kIssuesGroupedAtOnce) return shown_groups_ ? shown_groups_ : kNone;
  return grouped(now_ms());
}

std::vector<records::IssueEntry>& IssuesPage::issues_for_change() {
  std::erase_if(issue_readers_, [](const auto& done) { return done->load(std::memory_order_acquire); });
  if (!issues_own_ || !issue_readers_.empty()) {
    // The sidebar's list, or one a run on another thread still reads: the change goes to a copy,
    // and the run's rows, made from the issues before it, give way to the ones made next.
    issues_ = std::make_shared<Issues>(*issues_);
    issues_own_ = true;
    issue_readers_.clear();
  }
  // The page's own copy, made just above or by an earlier change, and no run reads it.
  return const_cast<Issues&>(*issues_);
}

void IssuesPage::show_groups(std::shared_ptr<const GroupedIssues> rows) {
  if (rows != shown_groups_) ui::release_in_background(std::exchange(shown_groups_, std::move(rows)));
}

void IssuesPage::refresh_groups(std::int64_t at_ms, Cx& cx) {
  if (!issues_) {
    rows_task_.reset();
    counts_task_.reset();
    asked_grouped_.reset();
    asked_counts_.reset();
    show_groups(nullptr);
    shown_counts_.reset();
    return;
  }
  if (!changes_over_.empty() && !copying_) make_own_copy(cx);
  const auto all = iv::list_views(views_);
  GroupedKey rows_key = grouped_key(at_ms);
  CountsKey counts_key_now = counts_key(all, at_ms);
  const bool rows_made = grouped_memo_ && grouped_memo_->key == rows_key;
  const bool counts_made = counts_memo_ && counts_memo_->key == counts_key_now;
  if (issues_->size() <= kIssuesGroupedAtOnce) {
    rows_task_.reset();
    counts_task_.reset();
    asked_grouped_.reset();
    asked_counts_.reset();
    show_groups(grouped(at_ms));
    (void)view_counts(all, at_ms);
    shown_counts_ = counts_memo_;
    return;
  }
  // Another thread groups them, and another counts them; what is shown so far stays until the
  // new is in, and a newer ask replaces a run, whose outcome is then never shown.
  const auto reader = [this] {
    auto done = std::make_shared<std::atomic<bool>>(false);
    issue_readers_.push_back(done);
    return done;
  };
  const std::shared_ptr<const Issues> issues = issues_;
  if (rows_made) {
    rows_task_.reset();
    asked_grouped_.reset();
    show_groups(grouped_memo_->grouped);
  } else if (asked_grouped_ != rows_key) {
    asked_grouped_ = rows_key;
    rows_task_ = tasks::start_view_task(
        cx,
        [issues, key = std::move(rows_key), hits = search_hits_, expanded = expanded_issue_ids_, at_ms, done = reader()] {
          auto rows = group_for(key.view, key.state, key.search_text, key.lists, *issues, hits, expanded, at_ms);
          done->store(true, std::memory_order_release);
          return std::make_shared<GroupedMemo>(GroupedMemo{key, hold_with_issues(issues, std::move(rows))});
        },
        [](IssuesPage& page, std::shared_ptr<GroupedMemo> made, Cx& pcx) { page.take_rows(std::move(*made), pcx); });
  }
  if (counts_made) {
    counts_task_.reset();
    asked_counts_.reset();
    shown_counts_ = counts_memo_;
  } else if (asked_counts_ != counts_key_now) {
    asked_counts_ = counts_key_now;
    counts_task_ = tasks::start_view_task(
        cx,
        [issues, key = std::move(counts_key_now), at_ms, done = reader()] {
          auto counts = count_view_issues(key.views, key.states, *issues, at_ms);
          done->store(true, std::memory_order_release);
          return std::make_shared<const CountsMemo>(CountsMemo{key, std::move(counts)});
        },
        [](IssuesPage& page, std::shared_ptr<const CountsMemo> made, Cx& pcx) { page.take_counts(std::move(made), pcx); });
  }
}

// A run's outcome made from what the page no longer holds (newer issues, another view or search
// since) is never shown: the next frame asks for the page's own.
void IssuesPage::take_rows(GroupedMemo made, Cx& cx) {
  if (asked_grouped_ != made.key) return;
  asked_grouped_.reset();
  if (made.key == grouped_key(now_ms())) {
    show_groups(made.grouped);
    ui::release_in_background(std::exchange(grouped_memo_, std::move(made)));
  }
  cx.notify();
}

void IssuesPage::take_counts(std::shared_ptr<const CountsMemo> made, Cx& cx) {
  if (asked_counts_ != made->key) return;
  asked_counts_.reset();
  if (made->key == counts_key(iv::list_views(views_), now_ms())) {
    counts_memo_ = made;
    shown_counts_ = std::move(made);
  }
  cx.notify();
}

}  // namespace views::pages::issues
