// The issues page.
//
// `pages/issues/` holds `IssuesPage`: it fetches only labels and search hits and sends only issue
// changes; the root view hands it the scope's issues, spaces, workspace names and saved views from
// the sidebar and the session (`root/navigation/sidebar_issues.hpp`) and shows a newly chosen view
// in the page already shown, which takes the keyboard focus again. The views' records and edits are
// `state/issue_view/issue_view.hpp` (stored form) and `state/issue_view/issue_view_model.hpp` (the list of views, the state
// each shows, rule edits); the rules over issues (filters, search, nesting, grouped rows) are
// `pages/issues/issue_filters.hpp`. The list and each board column are `ui::List`s that build only
// the rows in sight; the list finds an item from where each group's items start, so its model costs
// the groups, not the rows. The grouped rows, the list's items and the view strip's counts are kept while
// what they are made from stays the same (the page counts a revision at every change of the issues,
// hits and expansions and compares the view's state, search and key lists; rules over the dates
// hold for the minute): a frame that changes none of it (a hover, a scroll) groups nothing.
// A list handed over is taken as new without comparing it issue by issue: the root view hands the
// sidebar's issues over only when their revision moved (`issues_stamp`), and then as the sidebar's
// own shared list, so the hand-over copies a pointer. The page never changes that list: its first
// change of an issue goes to a copy of its own (`issues_for_change`), which the next hand-over
// replaces. Over 2,000 issues that copy is made on another thread (`make_own_copy`): the changes
// stand over the list by their issue's place (`changes_over_`, what `find_issue` answers) and go into
// the copy when it is in, the rows counting as pending until then.
// Over 2,000 issues (`IssuesPage::kIssuesGroupedAtOnce`) the rows and the counts are made on the
// background executor, each by a run of its own (`pages/issues/issues_groups.cpp`,
// `refresh_groups`, asked by every render): the issues are shared with the runs, the rows keep the
// issues they point into, the rows shown (or the loading rows before the first) stay until the new
// ones are in, and a run made from what the page no longer holds (newer issues, another view or
// search) is replaced, its outcome never shown. The rows carry the grouping they were made by, and
// their headings (titles, icons, add buttons, drops) are drawn by it, so old columns keep their own
// titles until the new grouping's are in. A local change made while a run reads the issues
// goes to a copy of them. Another view opens at the start of its list and columns. Views that do not fit the toolbar scroll sideways inside their control, with a fade at
// each edge that has more beyond it.

// The issues page's state: construction, what the root view hands over, the saved views, the
// menus and lookups, the host calls and the edits of the view's state.
#include "views/blocks/ui/input_text.hpp"
#include "views/open_page.hpp"
#include "views/pages/issues/issues_page.hpp"

#include <algorithm>
#include <chrono>
#include <utility>

#include "api/client_issues.hpp"
#include "api/failure.hpp"
#include "records/unreadable.hpp"
#include "core/clock.hpp"
#include "core/text.hpp"
#include "core/unicode_case.hpp"
#include "state/changes/changes.hpp"
#include "state/page_prefs.hpp"
#include "theme/kit.hpp"
#include "theme/theme.hpp"
#include "views/change_counters.hpp"
#include "views/dialogs.hpp"
#include "views/host_call.hpp"
#include "views/host_session.hpp"
#include "views/model/order/names.hpp"
#include "views/model/strings/name_order.hpp"
#include "views/model/strings/text_lists.hpp"
#include "views/issues/issues_order.hpp"
#include "views/tasks/task_frame.hpp"
#include "views/tasks/prompts.hpp"

namespace views::pages::issues {

namespace iv = state::issue_view;
using Cx = IssuesPage::Cx;

std::int64_t now_ms() {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(core::wall_now().time_since_epoch()).count();
  return ms < 0 ? 0 : ms;
}

namespace {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The text without Unicode white space at its ends.
std::string trim_unicode(std::string_view text) {
  std::u32string u = core::utf8_to_u32(text);
  std::size_t b = 0, e = u.size();
  while (b < e && is_white_space(u[b])) ++b;
  while (e > b && is_white_space(u[e - 1])) --e;
  std::string out;
  for (std::size_t i = b; i < e; ++i) core::append_utf8(out, u[i]);
  return out;
}

std::size_t char_count(std::string_view text) { return core::utf8_to_u32(text).size(); }

// Each handler holds the page weakly: a page that is gone makes it do nothing.
template <typename F>
std::function<void(ui::Window&, ui::App&)> on_page(ui::WeakView<IssuesPage> weak, F f) {
  return [weak, f = std::move(f)](ui::Window& w, ui::App& app) {
    (void)weak.update_in(app, w, [&](IssuesPage& p, Cx& pcx) { f(p, w, pcx); });
  };
}

constexpr float kViewMenuWidth = 200;
constexpr float kOptionsMenuWidth = 240;
constexpr float kFilterMenuWidth = 240;
constexpr float kSearchDebounceMs = 250;
constexpr std::uint8_t kNoStatus = 255;

}  // namespace

ItemWording item_wording() {
  if (state::page_prefs::app_mode() == records::AppMode::Studio)
    return {"Request", "Requests", "request", "requests"};
  return {"Issue", "Issues", "issue", "issues"};
}

IssuesPage::IssuesPage(std::string view_id, api::client::Client client,
                       std::optional<std::filesystem::path> sections_path, Cx& cx)
    : view_id_(std::move(view_id)), client_(std::move(client)) {
  change_watcher(cx);
  follow_clock(cx);
  search_input_ = cx.new_view<ui::kit::InputState>([](auto&) {
    ui::kit::InputState s;
    s.placeholder("Search issues\u2026");
    return s;
  });
  search_subscription_ = cx.template subscribe<ui::kit::InputChangeEvent>(
      search_input_, [](IssuesPage& page, ui::View<ui::kit::InputState>& input, const ui::kit::InputChangeEvent&, Cx& pcx) {
        page.set_search_text(ui::kit::copy_input_text_for_forms(input.read(pcx.app())), pcx);
      });
  if (sections_path) sections_ = ::shared::load_json_map_file(*sections_path);
  sections_.path = std::move(sections_path);
}

void IssuesPage::change_watcher(Cx& cx) {
  watcher_task_ = tasks::spawn_view_task(cx, [](tasks::ViewTask<IssuesPage> task) -> ui::Task<> {
    for (;;) {
      std::vector<state::changes::ChangeTopic> topics{state::changes::ChangeTopic::issues};
      co_await state::changes::wait_for_change(std::chrono::seconds(60), std::move(topics));
      if (!task.update([](IssuesPage& page, Cx& pcx) {
            const std::set<std::string> ids = page.workspace_ids_;
            for (const auto& id : ids) page.load_labels(id, pcx);
          }))
        co_return;
    }
  });
}

void IssuesPage::follow_clock(Cx& cx) {
  // The groups and the views' counts are made for the minute they were asked in (a filter such as
  // "updated in the last week" moves with the clock): a minute on, the page renders and asks again.
  clock_task_ = tasks::spawn_view_task(cx, [](tasks::ViewTask<IssuesPage> task) -> ui::Task<> {
    for (;;) {
      co_await task.timer(std::chrono::milliseconds(60'000));
      if (!task.update([](IssuesPage&, Cx& pcx) { pcx.notify(); })) co_return;
    }
  });
}

// ---- hand-over ----

void IssuesPage::update_data(const std::vector<std::string>& workspace_ids,
                             std::shared_ptr<const std::vector<records::IssueEntry>> issues,
                             std::vector<std::pair<std::string, std::string>> spaces,
                             std::optional<std::map<std::string, std::string>> workspace_names, Cx& cx) {
  for (const auto& id : workspace_ids)
    if (workspace_ids_.insert(id).second) load_labels(id, cx);
  // Changes standing over the held list while it is copied make it another list than it reads.
  const bool same_issues =
      changes_over_.empty() && !copying_ && (issues == issues_ || (issues && issues_ && *issues == *issues_));
  if (same_issues && workspace_names_ == workspace_names && spaces_ == spaces) return;
  if (!same_issues) {
    auto old = std::exchange(issues_, std::move(issues));
    issues_own_ = false;
    changes_over_.clear();
    issue_readers_.clear();
    ui::release_in_background(std::move(old));
  }
  workspace_names_ = std::move(workspace_names);
  spaces_ = std::move(spaces);
  ++revision_;
  cx.notify();
}

void IssuesPage::update_places(const std::vector<std::string>& workspace_ids,
                               std::vector<std::pair<std::string, std::string>> spaces,
                               std::optional<std::map<std::string, std::string>> workspace_names, Cx& cx) {
  for (const auto& id : workspace_ids)
    if (workspace_ids_.insert(id).second) load_labels(id, cx);
  if (workspace_names_ == workspace_names && spaces_ == spaces) return;
  workspace_names_ = std::move(workspace_names);
  spaces_ = std::move(spaces);
  ++revision_;
  cx.notify();
}

void IssuesPage::set_issues_failure(std::optional<std::string> failure, Cx& cx) {
  if (issues_failure_ == failure) return;
  issues_failure_ = std::move(failure);
  cx.notify();
}

void IssuesPage::retry_issues(Cx& cx) {
  issues_failure_.reset();
  // The issues come with the sidebar's lists: its loop fetches them again on this bump, and the
  // workspaces they are listed by too when those are what failed.
  state::changes::bump(state::changes::ChangeTopic::issues);
  cx.emit(PageEvent{page_event::RetryWorkspaces{}});
  cx.notify();
}

void IssuesPage::set_workspace_views(const std::string& workspace_id, IssueViews views, Cx& cx) {
  if (workspace_id_ && *workspace_id_ == workspace_id) return;
  workspace_id_ = workspace_id;
  views_ = std::move(views);
  cx.notify();
}

void IssuesPage::set_current_view(const std::string& view_id, Cx& cx) {
  if (view_id == view_id_) return;
  view_id_ = view_id;
  selected_row_key_.reset();
  // Another view opens at its start, not at the place the last one was scrolled to.
  list_scroll_.scroll_to({0, 0});
  for (auto& [id, column] : column_states_) column.scroll_to({0, 0});
  board_scroll_.set_offset({0, 0});
  cx.notify();
}

// ---- saved views ----

IssueView IssuesPage::current_view() const { return iv::resolve_current_view(views_, view_id_); }
iv::IssueViewState IssuesPage::current_state() const { return views_.state_of(current_view().id); }
bool IssuesPage::is_modified() const { return iv::differs_from_base(views_, current_view().id); }

void IssuesPage::emit_view_changed(Cx& cx) {
  if (workspace_id_) cx.emit(PageEvent{page_event::IssueViewsChanged{*workspace_id_, views_}});
  cx.notify();
}

void IssuesPage::open_issue_view(std::string view_id, Cx& cx) {
  cx.emit(PageEvent{page_event::Open{page_location::Issues{std::move(view_id)}}});
}

void IssuesPage::store_state(iv::IssueViewState state, Cx& cx) {
  views_.states.insert_or_assign(current_view().id, std::move(state));
  emit_view_changed(cx);
}

void IssuesPage::save_as_new_view(ui::Window& window, Cx& cx) {
  const IssueView view = current_view();
  auto request = dialogs::PromptRequest::create("Save as new view", [](std::string) -> core::Result<void> { return {}; });
  request.hint = "A view keeps its filters, grouping, ordering and display options.";
  request.placeholder = "View name";
  request.text = view.built_in ? view.name + " (copy)" : view.name;
  request.submit_label = "Save view";
  request.select_all = true;  // typing a name replaces the suggestion
  request = std::move(request).close_on_submit(
      "View not saved", [weak = cx.weak_view()](const std::string& text, ui::Window& w, ui::App& app) {
        (void)weak.update_in(app, w, [&](IssuesPage& p, Cx& pcx) { p.submit_new_view(text, now_ms(), pcx); });
      });
  dialogs::open_prompt(std::move(request), window);
}

bool IssuesPage::submit_new_view(std::string_view typed, std::int64_t at_ms, Cx& cx) {
  const IssueView view = current_view();
  const iv::IssueViewState taken = views_.state_of(view.id);
  // The view as chosen now: its own filters, then those added to it.
  iv::IssueViewState chosen = taken;
  chosen.filters = view.filters;
  chosen.filters.insert(chosen.filters.end(), taken.filters.begin(), taken.filters.end());
  const auto id = tasks::prompts::save_as_new_view(views_, chosen, typed, at_ms < 0 ? 0 : at_ms);
  if (!id) return false;
  views_.states.erase(view.id);
  emit_view_changed(cx);
  open_issue_view(*id, cx);
  return true;
}

void IssuesPage::rename_view(const IssueView& view, ui::Window& window, Cx& cx) {
  auto request = dialogs::PromptRequest::create("Rename view", [](std::string) -> core::Result<void> { return {}; });
  request.text = view.name;
  request.submit_label = "Rename";
  request = std::move(request).close_on_submit(
      "View not renamed", [weak = cx.weak_view(), id = view.id](const std::string& text, ui::Window& w, ui::App& app) {
        (void)weak.update_in(app, w, [&](IssuesPage& p, Cx& pcx) { p.submit_rename(id, text, pcx); });
      });
  dialogs::open_prompt(std::move(request), window);
}

bool IssuesPage::submit_rename(const std::string& view_id, std::string_view typed, Cx& cx) {
  // A name that says nothing renames nothing. A view deleted while the prompt was open is not
  // brought back, but the views are still handed on, so that the store holds what the page shows.
  if (!state::issue_view::normalize_view_name(typed)) return false;
  const bool renamed = tasks::prompts::rename_saved_view(views_, view_id, typed);
  emit_view_changed(cx);
  return renamed;
}

void IssuesPage::delete_view(const IssueView& view, ui::Window& window, Cx& cx) {
  auto request = ConfirmRequest::create("Delete \u201c" + view.name + "\u201d?", "The view goes; its issues stay.",
                                        "Delete view");
  // The page is reached again once the dialog has closed: it may be gone by then.
  dialogs::open_confirm(std::move(request),
                        [weak = cx.weak_view(), id = view.id](ui::Window& w, ui::App& app) {
                          (void)weak.update_in(app, w, [&](IssuesPage& p, Cx& pcx) { p.remove_saved_view(id, pcx); });
                        },
                        window);
}

void IssuesPage::remove_saved_view(const std::string& view_id, Cx& cx) {
  const bool was_current = current_view().id == view_id;
  std::erase_if(views_.saved, [&](const iv::SavedIssueView& s) { return s.id == view_id; });
  views_.states.erase(view_id);
  emit_view_changed(cx);
  if (was_current) open_issue_view("active", cx);
}

void IssuesPage::update_view(const std::string& view_id, Cx& cx) {
  auto it = views_.states.find(view_id);
  if (it != views_.states.end()) {
    iv::IssueViewState working = std::move(it->second);
    views_.states.erase(it);
    for (auto& s : views_.saved)
      if (s.id == view_id) {
        s.state = std::move(working);
        break;
      }
  }
  emit_view_changed(cx);
}

void IssuesPage::reset_view(const std::string& view_id, Cx& cx) {
  views_.states.erase(view_id);
  emit_view_changed(cx);
}

// ---- menus and lookups ----

void IssuesPage::open_menu_at(ui::Point at, float width,
                              std::vector<menu::MenuEntry> entries, ui::Window& window, Cx& cx) {
  // A second click on the control that opened a menu only closes it.
  if (menu::consume_recent_dismissal(cx.app(), at)) return;
  const float z = theme::ui_zoom_factor(cx.app());
  auto opened = menu::open_popup_menu(at, width * z, std::move(entries), window, cx,
                                      [](IssuesPage& p) { p.menu_.reset(); });
  views::ui::close_menu_slot(menu_);
  menu_ = std::move(opened);
  cx.notify();
}

void IssuesPage::open_view_menu(const std::string& view_id, ui::Point at, ui::Window& window, Cx& cx) {
  for (const auto& v : iv::list_views(views_)) {
    if (v.id != view_id) continue;
    auto entries = view_action_entries(v, cx);
    if (entries.empty()) return;
    return open_menu_at(at, kViewMenuWidth, std::move(entries), window, cx);
  }
}

std::vector<menu::MenuEntry> IssuesPage::view_action_entries(const IssueView& view, Cx& cx) {
  const bool modified = iv::has_working_state(views_, view.id);
  const auto weak = cx.weak_view();
  std::vector<menu::MenuEntry> out;
  auto reset = [&] {
    return menu::MenuEntry::item("Reset view").with_icon(menu::MenuIcon::named("restart")).on_select(
        on_page(weak, [id = view.id](IssuesPage& p, ui::Window&, Cx& pcx) { p.reset_view(id, pcx); }));
  };
  if (view.built_in) {
    if (modified) out.push_back(reset());
    return out;
  }
  out.push_back(menu::MenuEntry::item("Rename view\u2026").with_icon(menu::MenuIcon::named("pencil")).on_select(
      on_page(weak, [view](IssuesPage& p, ui::Window& w, Cx& pcx) { p.rename_view(view, w, pcx); })));
  if (modified) {
    out.push_back(menu::MenuEntry::item("Update view").with_icon(menu::MenuIcon::named("check")).on_select(
        on_page(weak, [id = view.id](IssuesPage& p, ui::Window&, Cx& pcx) { p.update_view(id, pcx); })));
    out.push_back(reset());
  }
  out.push_back(menu::MenuEntry::separator());
  out.push_back(menu::MenuEntry::item("Delete view")
                    .with_icon(menu::MenuIcon::colored(
                        "trash", theme::to_ui(theme::get_or_build_current(cx.app())->fg_subtle())))
                    .on_select(on_page(weak, [view](IssuesPage& p, ui::Window& w, Cx& pcx) { p.delete_view(view, w, pcx); })));
  return out;
}

bool IssuesPage::is_group_open(const std::string& group_key) const {
  return sections_.is_open(group_section_key(group_key));
}

std::string IssuesPage::group_section_key(const std::string& group_key) const {
  return order::issues::group_open_key(current_view().id, group_key);
}

void IssuesPage::toggle_group(const std::string& section_key, Cx& cx) {
  shared::toggle_section(sections_, section_key);
  cx.notify();
}

std::vector<const records::IssueLabel*> IssuesPage::labels_by_name() const {
  auto labels = IssuesPage::select_plain_labels(labels_);
  IssuesPage::sort_labels_by_name(labels);
  return labels;
}

GroupKeyLists IssuesPage::group_key_lists() const {
  GroupKeyLists lists;
  for (const auto* l : labels_by_name()) lists.label_ids.push_back(l->id);
  lists.space_ids = ::strings::collect_leading_texts(spaces_);
  if (workspace_names_) {
    auto named = IssuesPage::collect_workspace_names(*workspace_names_);
    IssuesPage::sort_workspaces_by_name(named);
    for (auto& [id, name] : named) lists.workspace_ids.push_back(std::move(id));
  }
  return lists;
}

const records::IssueLabel* IssuesPage::find_label(const std::string& id) const {
  for (const auto& [ws, list] : labels_)
    for (const auto& l : list)
      if (l.id == id) return &l;
  return nullptr;
}

std::optional<std::size_t> IssuesPage::issue_index(const std::string& id) const {
  if (!issues_) return std::nullopt;
  const auto found = std::ranges::find(*issues_, id, &records::IssueEntry::id);
  if (found == issues_->end()) return std::nullopt;
  return static_cast<std::size_t>(found - issues_->begin());
}

const records::IssueEntry* IssuesPage::find_issue(const std::string& id) const {
  const auto at = issue_index(id);
  if (!at) return nullptr;
  if (const auto over = changes_over_.find(*at); over != changes_over_.end()) return &over->second;
  return &(*issues_)[*at];
}

records::IssueEntry* IssuesPage::find_issue_mut(const std::string& id) {
  const auto at = issue_index(id);
  if (!at) return nullptr;
  if (const auto over = changes_over_.find(*at); over != changes_over_.end()) return &over->second;
  std::erase_if(issue_readers_, [](const auto& done) { return done->load(std::memory_order_acquire); });
  // Copying a long list is no frame's work: the change stands over it until the copy is in.
  if (issues_->size() > kIssuesGroupedAtOnce && (!changes_over_.empty() || !issues_own_ || !issue_readers_.empty()))
    return &changes_over_.emplace(*at, (*issues_)[*at]).first->second;
  ++revision_;  // the caller changes it
  return &issues_for_change()[*at];
}

void IssuesPage::make_own_copy(Cx& cx) {
  copying_ = true;
  tasks::start_view_task(
      cx, [base = issues_] { return std::make_shared<std::vector<records::IssueEntry>>(*base); },
      [base = issues_](IssuesPage& page, std::shared_ptr<std::vector<records::IssueEntry>> copy, Cx& pcx) {
        page.copying_ = false;
        // A list handed over meanwhile replaced the one copied, and the changes made to it.
        if (page.issues_ != base) {
          ui::release_in_background(std::move(copy));
          if (!page.changes_over_.empty()) pcx.notify();
          return;
        }
        for (auto& [at, entry] : std::exchange(page.changes_over_, {})) (*copy)[at] = std::move(entry);
        ui::release_in_background(std::exchange(page.issues_, std::move(copy)));
        page.issues_own_ = true;
        page.issue_readers_.clear();
        ++page.revision_;
        pcx.notify();
      })
      .detach();
}

// ---- tasks ----

void IssuesPage::load_labels(const std::string& workspace_id, Cx& cx) {
  run_host_call(
      client_,
      [workspace_id](const api::client::Client& api) { return load_labels_in_background(api, workspace_id); },
      [workspace_id](IssuesPage& page, core::Result<std::vector<records::IssueLabel>> answer, Cx& pcx) {
        if (!answer) {
          // A failed reload keeps the list it had, silently.
          if (page.labels_.contains(workspace_id)) return;
          page.label_failures_.insert_or_assign(workspace_id, api::load_failure_reason(answer.error()));
          pcx.notify();
          return;
        }
        // The rows group by the labels' ids in the order of their names, which the rows' key lists
        // hold: the same labels again (the watcher reloads them every minute) group nothing anew.
        page.label_failures_.erase(workspace_id);
        page.labels_.insert_or_assign(workspace_id, std::move(*answer));
        pcx.notify();
      },
      cx);
}

void IssuesPage::set_search_text(std::string text, Cx& cx) {
  if (text == search_text_) return;
  search_text_ = std::move(text);
  run_search(cx);
}

void IssuesPage::run_search(Cx& cx) {
  search_hits_.clear();
  search_failure_.reset();
  search_pending_ = false;
  ++revision_;
  search_task_.reset();
  cx.notify();
  std::string query = trim_unicode(search_text_);
  if (char_count(query) < 2) return;
  search_pending_ = true;
  std::vector<IssueSearchQuery> queries;
  for (const auto& id : workspace_ids_) queries.push_back({id, query});
  search_task_ = tasks::spawn_view_task(
      cx, [query = std::move(query), queries = std::move(queries), api = client_](tasks::ViewTask<IssuesPage> task) -> ui::Task<> {
        // Typing on within the pause replaces this task, so the host is asked once typing rests.
        co_await task.timer(std::chrono::milliseconds(static_cast<int>(kSearchDebounceMs)));
        struct Found {
          std::unordered_set<std::string> hits;
          std::optional<std::string> failure;
        };
        auto job = task.background([api, queries] {
          Found found;
          found.hits = search_issues_in_background(api, queries, &found.failure);
          return found;
        });
        auto found = co_await job;
        (void)task.update([&](IssuesPage& page, Cx& pcx) {
          if (trim_unicode(page.search_text_) != query) return;
          page.search_hits_ = std::move(found.hits);
          page.search_failure_ = std::move(found.failure);
          page.search_pending_ = false;
          ++page.revision_;
          pcx.notify();
        });
      });
}

void IssuesPage::collect_issue_search_hits(const api::client::Client& api, std::span<const std::string> first,
                                           std::span<const IssueSearchQuery> queries, std::span<const std::string> last,
                                           std::unordered_set<std::string>& out,
                                           std::optional<std::string>* failure) {
  out.insert(first.begin(), first.end());
  // A failed workspace adds nothing and the pass goes on; only a search no workspace answered is
  // told, since its empty set would read as "nothing matches".
  bool any_answered = false;
  std::optional<std::string> last_failure;
  for (const auto& q : queries) {
    auto found = api::client::search_issues(api, q.workspace_id, q.query);
    if (!found) {
      last_failure = api::load_failure_reason(found.error());
      continue;
    }
    any_answered = true;
    for (const auto& hit : *found) out.insert(hit.id);
  }
  out.insert(last.begin(), last.end());
  if (failure) *failure = any_answered ? std::nullopt : std::move(last_failure);
}

std::unordered_set<std::string> IssuesPage::search_issues_in_background(const api::client::Client& api,
                                                                         std::span<const IssueSearchQuery> queries,
                                                                         std::optional<std::string>* failure) {
  std::unordered_set<std::string> hits;
  collect_issue_search_hits(api, {}, queries, {}, hits, failure);
  return hits;
}

core::Result<records::IssueEntry> IssuesPage::move_issue_in_background(const api::client::Client& api,
                                                                        const std::string& issue_id,
                                                                        const std::optional<std::string>& before_id,
                                                                        const std::optional<records::IssueStatus>& status) {
  return api::client::move_issue(api, issue_id, before_id, status);
}

core::Result<std::vector<records::IssueLabel>> IssuesPage::load_labels_in_background(const api::client::Client& api,
                                                                                      const std::string& workspace_id) {
  return api::client::list_issue_labels(api, workspace_id);
}

core::Result<records::IssueEntry> IssuesPage::save_issue_in_background(const api::client::Client& api,
                                                                        const std::string& issue_id,
                                                                        const records::IssuePatch& patch) {
  return api::client::update_issue(api, issue_id, patch);
}

void IssuesPage::clear_search(ui::Window& window, Cx& cx) {
  search_open_ = false;
  ui::set_input_text(cx.app(), search_input_, "");
  set_search_text("", cx);
  // The keys go back to the list: j and k move its selection at once, whether the window
  // reports itself active or not (a key or click in it has just closed the search).
  if (!focus_handle_.is_focused(window)) {
    focus_handle_.focus(window);
    window.refresh();
  }
  cx.notify();
}

void IssuesPage::commit_issue_patch(const std::string& issue_id, records::IssuePatch patch, records::IssueEntry before,
                                    ui::Window& window, Cx& cx) {
  // An issue the page no longer lists (a newer hand-over left it out) is not announced before the
  // host answers, but its change is still sent.
  std::optional<records::IssueEntry> sent;
  if (const auto* issue = find_issue(issue_id)) {
    sent = *issue;
    cx.emit(PageEvent{page_event::IssueChanged{*sent}});
  }
  cx.notify();
  run_host_call(
      client_,
      [issue_id, patch = std::move(patch)](const api::client::Client& api) {
        return save_issue_in_background(api, issue_id, patch);
      },
      [before = std::move(before), sent = std::move(sent)](IssuesPage& page, core::Result<records::IssueEntry> answer,
                                                            ui::Window&, Cx& pcx) {
        // A refused change must not look saved: the issue goes back to how the host has it.
        if (!answer) {
          if (sent) page.undo_refused_change(before, *sent, pcx);
          return;
        }
        pcx.emit(PageEvent{page_event::IssueChanged{std::move(*answer)}});
      },
      window, cx, "Issue change not saved");
}

void IssuesPage::undo_refused_change(const records::IssueEntry& before, const records::IssueEntry& sent, Cx& cx) {
  const auto* now = find_issue(before.id);
  if (!now) return;
  const bool status = now->status == sent.status && sent.status != before.status;
  const bool priority = now->priority == sent.priority && sent.priority != before.priority;
  const bool position = now->position == sent.position && sent.position != before.position;
  if (!status && !priority && !position) return;
  auto* issue = find_issue_mut(before.id);
  if (status) issue->status = before.status;
  if (priority) issue->priority = before.priority;
  if (position) issue->position = before.position;
  cx.emit(PageEvent{page_event::IssueChanged{*issue}});
  cx.notify();
}

void IssuesPage::set_issue_priority(const std::string& issue_id, records::IssuePriority priority, ui::Window& window,
                                    Cx& cx) {
  auto* issue = find_issue_mut(issue_id);
  if (!issue || issue->priority == priority) return;
  auto before = *issue;
  issue->priority = priority;
  records::IssuePatch patch;
  patch.priority = priority;
  commit_issue_patch(issue_id, std::move(patch), std::move(before), window, cx);
}

void IssuesPage::set_issue_status(const std::string& issue_id, records::IssueStatus status, ui::Window& window, Cx& cx) {
  auto* issue = find_issue_mut(issue_id);
  if (!issue || issue->status == status) return;
  auto before = *issue;
  issue->status = status;
  records::IssuePatch patch;
  patch.status = status;
  commit_issue_patch(issue_id, std::move(patch), std::move(before), window, cx);
}

void IssuesPage::track_board_drag(const std::string& column_key, const ui::DragMoveEvent<IssueDrag>& event, Cx& cx) {
  if (!event.bounds.contains(event.position) || drag_over_group_ == column_key) return;
  dragged_issue_id_ = event.payload->id;
  drag_over_group_ = column_key;
  cx.notify();
}

void IssuesPage::drop_on_card(const std::string& column_key, const std::string& card_id, const IssueDrag& dragged,
                              ui::Window& window, Cx& cx) {
  window.stop_propagation();
  drop_on_group(dragged.id, column_key, card_id, window, cx);
}

void IssuesPage::toggle_sub_issues(const std::string& issue_id, ui::Window& window, Cx& cx) {
  window.stop_propagation();
  if (!expanded_issue_ids_.erase(issue_id)) expanded_issue_ids_.insert(issue_id);
  ++revision_;
  cx.notify();
}

void IssuesPage::drop_on_column(const std::string& column_key, const IssueDrag& dragged, ui::Window& window, Cx& cx) {
  drop_on_group(dragged.id, column_key, std::nullopt, window, cx);
}

void IssuesPage::on_escape(const ui::KeyDownEvent& event, ui::Window& window, Cx& cx) {
  if (event.keystroke.key != "escape") return;
  window.stop_propagation();
  clear_search(window, cx);
}

void IssuesPage::on_page_mouse_down(ui::Window& window, Cx&) {
  if (search_open_ || focus_handle_.contains_focused(window)) return;
  focus_handle_.focus(window);
}

void IssuesPage::drop_on_group(const std::string& issue_id, const std::string& group_key,
                               const std::optional<std::string>& before_id, ui::Window& window, Cx& cx) {
  dragged_issue_id_.reset();
  drag_over_group_.reset();
  auto state = current_state();
  // The key is of the columns on screen: while many issues are grouped anew they are still those
  // of the grouping left, and the card goes where it was dropped.
  if (shown_groups_) state.grouping = shown_groups_->grouping;
  auto* issue = find_issue_mut(issue_id);
  if (!issue) return cx.notify();
  const auto before = *issue;
  if (state.grouping == iv::IssueGrouping::Priority) {
    if (auto priority = records::issue_priority::parse(group_key); priority && *priority != issue->priority) {
      issue->priority = *priority;
      records::IssuePatch patch;
      patch.priority = *priority;
      commit_issue_patch(issue_id, std::move(patch), before, window, cx);
    }
  } else if (state.grouping == iv::IssueGrouping::Status) {
    const auto status = records::issue_status::parse(group_key);
    if (status && (state.ordering != IssueOrdering::Manual || state.direction == SortDirection::Descending)) {
      if (*status != issue->status) {
        issue->status = *status;
        records::IssuePatch patch;
        patch.status = *status;
        commit_issue_patch(issue_id, std::move(patch), before, window, cx);
      }
    } else if (status && !(before_id && *before_id == issue_id)) {
      auto column = IssuesPage::select_column_issues(*issues_, issue_id, *status);
      IssuesPage::sort_column_by_position(column);
      const double position = place_in_column(column, before_id);
      issue->status = *status;
      issue->position = position;
      auto sent = *issue;
      cx.emit(PageEvent{page_event::IssueChanged{sent}});
      run_host_call(
          client_,
          [issue_id, before_id, status = *status](const api::client::Client& api) {
            return move_issue_in_background(api, issue_id, before_id, status);
          },
          [before, sent = std::move(sent)](IssuesPage& page, core::Result<records::IssueEntry> answer, ui::Window&, Cx& pcx) {
            if (!answer) return page.undo_refused_change(before, sent, pcx);
            pcx.emit(PageEvent{page_event::IssueChanged{std::move(*answer)}});
          },
          window, cx, "Issue move not saved");
    }
  }
  cx.notify();
}

// ---- keys ----

std::shared_ptr<const IssueListModel> IssuesPage::list_model(std::shared_ptr<const GroupedIssues> grouped,
                                                             bool headers) const {
  std::vector<bool> open;
  open.reserve(grouped->groups.size());
  for (const auto& group : grouped->groups) open.push_back(!headers || is_group_open(group.key));
  if (list_model_ && list_model_->grouped == grouped && list_model_->open == open) return list_model_;
  auto model = std::make_shared<IssueListModel>();
  model->grouped = std::move(grouped);
  model->headers = headers;
  model->starts.reserve(model->grouped->groups.size());
  for (std::size_t g = 0; g < model->grouped->groups.size(); ++g) {
    model->starts.push_back(model->count);
    model->count += (headers ? 1 : 0) + (open[g] ? model->grouped->groups[g].rows.size() : 0);
  }
  if (model->grouped->hidden > 0) ++model->count;
  model->open = std::move(open);
  ui::release_in_background(std::exchange(list_model_, model));
  return list_model_;
}

IssueListItem IssueListModel::item(std::size_t i) const {
  // The last group starting at or before `i`; past every group's items, the hidden notice.
  const auto after = std::upper_bound(starts.begin(), starts.end(), i);
  if (after != starts.begin()) {
    const auto g = static_cast<std::size_t>(after - starts.begin()) - 1;
    const std::size_t at = i - starts[g];
    const std::size_t rows = open[g] ? grouped->groups[g].rows.size() : 0;
    if (headers && at == 0) return {IssueListItem::Kind::Header, g, 0};
    const std::size_t row = at - (headers ? 1 : 0);
    if (row < rows) return {IssueListItem::Kind::Row, g, row};
  }
  return {IssueListItem::Kind::Hidden, 0, 0};
}

std::vector<const IssueRow*> IssuesPage::collect_open_group_entries(const std::vector<IssueGroup>& groups,
                                                                    bool leave_out_closed) const {
  std::vector<const IssueRow*> out;
  std::size_t count = 0;
  for (const auto& g : groups) count += g.rows.size();
  out.reserve(count);
  for (const auto& g : groups) {
    if (leave_out_closed && !is_group_open(g.key)) continue;
    for (const auto& r : g.rows) out.push_back(&r);
  }
  return out;
}

SelectableRows IssuesPage::selectable_rows() const {
  SelectableRows rows;
  rows.groups = listed_groups();
  rows.issues = issues_;
  const auto entries = collect_open_group_entries(rows.groups->groups, current_state().layout == IssueLayout::List);
  rows.reserve(entries.size());
  for (const auto* r : entries) rows.push_back({r->key, r->issue->id});
  return rows;
}

void IssuesPage::move_selection(bool forward, Cx& cx) {
  const auto rows = selectable_rows();
  const std::size_t n = rows.size();
  if (n == 0) return;
  std::size_t t = forward ? 0 : n - 1;
  if (selected_row_key_) {
    for (std::size_t i = 0; i < n; ++i) {
      if (rows[i].key != *selected_row_key_) continue;
      t = forward ? std::min(i + 1, n - 1) : (i == 0 ? 0 : i - 1);
      break;
    }
  }
  selected_row_key_ = std::string(rows[t].key);
  const auto& shown = rows.groups;
  const auto state = current_state();
  if (state.layout == IssueLayout::List) {
    std::size_t c = 0;
    for (const auto& g : shown->groups) {
      // The list's headings are those of the rows shown, whatever grouping is chosen since.
      if (shown->grouping != iv::IssueGrouping::None) ++c;
      if (shown->grouping != iv::IssueGrouping::None && !is_group_open(g.key)) continue;
      bool found = false;
      for (const auto& r : g.rows) {
        if (r.key == *selected_row_key_) {
          found = true;
          break;
        }
        ++c;
      }
      if (found) {
        // The list builds only the rows in sight: one laid out in the last frame is on screen.
        if (!list_scroll_.bounds_for_item(c)) list_scroll_.scroll_to({c, 0});
        break;
      }
    }
  }
  cx.notify();
}

void IssuesPage::select_issue_under_pointer(const std::string& row_key, Cx& cx) {
  if (selected_row_key_ == row_key) return;
  selected_row_key_ = row_key;
  cx.notify();
}

void IssuesPage::emit_open_issue(const std::string& issue_id, Cx& cx) {
  ui::emit_open_issue_page(issue_id, cx);
}

void IssuesPage::request_new_issue_in_status(records::IssueStatus status, Cx& cx) {
  cx.emit(PageEvent{page_event::NewIssue{std::nullopt, std::nullopt, static_cast<std::uint8_t>(status)}});
}

void IssuesPage::open_selected_issue(Cx& cx) {
  if (!selected_row_key_) return;
  for (const auto& r : selectable_rows())
    if (r.key == *selected_row_key_) return emit_open_issue(std::string(r.issue_id), cx);
}

void IssuesPage::focus_search(ui::Window& window, Cx& cx) {
  search_open_ = true;
  search_input_.update(cx.app(), [&](ui::kit::InputState& s, auto& icx) { s.focus(window, icx); });
  cx.notify();
}

// ---- view options ----

void IssuesPage::set_ordering(IssueOrdering ordering, Cx& cx) {
  auto s = current_state();
  s.ordering = ordering;
  s.direction = iv::default_direction(ordering);
  store_state(std::move(s), cx);
}

void IssuesPage::set_direction(SortDirection direction, Cx& cx) {
  auto s = current_state();
  s.direction = direction;
  store_state(std::move(s), cx);
}

void IssuesPage::set_grouping(iv::IssueGrouping grouping, Cx& cx) {
  auto s = current_state();
  s.grouping = grouping;
  store_state(std::move(s), cx);
}

void IssuesPage::toggle_property(IssueProperty property, Cx& cx) {
  auto s = current_state();
  if (std::ranges::find(s.properties, property) != s.properties.end())
    std::erase(s.properties, property);
  else
    s.properties = state::issue_view::add_property_in_order(s.properties, property);
  store_state(std::move(s), cx);
}

void IssuesPage::toggle_show_sub_issues(Cx& cx) {
  auto s = current_state();
  s.show_sub_issues = !s.show_sub_issues;
  store_state(std::move(s), cx);
}

void IssuesPage::toggle_show_empty_groups(Cx& cx) {
  auto s = current_state();
  s.show_empty_groups = !s.show_empty_groups;
  store_state(std::move(s), cx);
}

void IssuesPage::set_layout(IssueLayout layout, Cx& cx) {
  auto s = current_state();
  s.layout = layout;
  store_state(std::move(s), cx);
}

void IssuesPage::clear_filters(Cx& cx) {
  auto s = current_state();
  s.filters.clear();
  store_state(std::move(s), cx);
}

std::optional<ui::AnyView> build_issues_page(const PageRequest& request, ui::App& app) {
  const auto* location = std::get_if<page_location::Issues>(&request.location);
  if (!location) return std::nullopt;
  return ui::AnyView(app.new_view<IssuesPage>([&](Cx& cx) {
    return IssuesPage(location->view, host_api(app), sidebar::resolve_sections_path(), cx);
  }));
}

}  // namespace views::pages::issues

namespace views::pages::issues {

using order::issues::FilterOption;
using order::issues::IssueRefs;
using order::issues::WorkspaceName;
using records::IssueEntry;
using state::issue_view::IssueOrdering;

std::vector<const records::IssueLabel*> IssuesPage::select_plain_labels(
    const std::map<std::string, std::vector<records::IssueLabel>>& labels_by_workspace) {
  std::vector<const records::IssueLabel*> out;
  for (const auto& [workspace, labels] : labels_by_workspace)
    for (const auto& l : labels)
      if (!l.is_group) out.push_back(&l);
  return out;
}

void IssuesPage::sort_labels_by_name(std::vector<const records::IssueLabel*>& labels) { std::ranges::stable_sort(labels, [](const auto* a, const auto* b) { return records::IssueLabel::is_before_by_name(*a, *b); }); }

std::vector<WorkspaceName> IssuesPage::collect_workspace_names(std::map<std::string, std::string> names) {
  std::vector<WorkspaceName> out;
  out.reserve(names.size());
  while (!names.empty()) {
    auto node = names.extract(names.begin());
    out.emplace_back(std::move(node.key()), std::move(node.mapped()));
  }
  return out;
}

void IssuesPage::sort_workspaces_by_name(std::vector<WorkspaceName>& workspaces) {
  std::ranges::stable_sort(workspaces, [](const WorkspaceName& a, const WorkspaceName& b) {
    return ::strings::compare_natural(a.second, b.second) < 0;
  });
}

IssueRefs IssuesPage::select_column_issues(std::span<const IssueEntry> issues, std::string_view moved, records::IssueStatus status) {
  IssueRefs out;
  for (const auto& i : issues)
    if (i.status == status && i.id != moved) out.push_back(&i);
  return out;
}

void IssuesPage::sort_column_by_position(IssueRefs& column) {
  std::ranges::stable_sort(column, [](const IssueEntry* a, const IssueEntry* b) { return IssueEntry::is_before_by_position(*a, *b); });
}

std::vector<menu::MenuEntry> IssuesPage::build_ordering_menu(std::span<const IssueOrdering> codes, IssueOrdering current,
                                                 const std::function<menu::MenuEntry(menu::MenuEntry, IssueOrdering)>& attach) {
  std::vector<menu::MenuEntry> out;
  for (IssueOrdering code : codes)
    out.push_back(attach(menu::MenuEntry::item(std::string(state::issue_view::ordering_label(code))).with_check(code == current),
                         code));
  return out;
}

std::vector<menu::MenuEntry> IssuesPage::collect_property_menu(OrderOptionCursor cursor) {
  std::vector<menu::MenuEntry> out;
  while (auto entry = next_order_option_entry(cursor)) out.push_back(std::move(*entry));
  return out;
}

std::vector<menu::MenuEntry> IssuesPage::build_grouping_menu(std::span<const state::issue_view::IssueGrouping> codes,
                                                             state::issue_view::IssueGrouping current,
                                                             bool all_workspaces, ui::WeakView<IssuesPage> page) {
  GroupOptionCursor cursor{codes, 0, all_workspaces, current, std::move(page)};
  std::vector<menu::MenuEntry> out;
  while (auto entry = next_group_option_entry(cursor)) out.push_back(std::move(*entry));
  return out;
}

std::vector<FilterOption> IssuesPage::collect_parent_options(std::span<const IssueEntry> issues,
                                                 const std::unordered_set<std::string>& parent_ids, FilterOption fixed) {
  std::vector<FilterOption> out;
  for (const auto& i : issues)
    if (parent_ids.contains(i.id)) out.push_back({i.id, i.identifier + " " + i.title, "issues"});
  out.push_back(std::move(fixed));
  return out;
}

}  // namespace views::pages::issues
