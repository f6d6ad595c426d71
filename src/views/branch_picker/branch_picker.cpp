/*
 * Runs the dialog in which a branch is picked, or a new one named, and then handed to an action on
 * the host. The listing is loaded by a host call and stored in `listing_`; the visible rows are
 * never cached but derived from listing, scope and query whenever they are needed, and `selected_`
 * is an index into that derived list. Keys, clicks and scope pills change this state and notify.
 * Confirming goes through `confirm_row`, which either settles the base of a new branch or turns
 * the row into a `BranchSource` for `run_action`; success closes the dialog and calls `on_done_`.
 */
#include "views/branch_picker/branch_picker.hpp"

#include <algorithm>
#include <compare>

#include <fmt/format.h>

#include "api/client_pulls.hpp"
#include "api/failure.hpp"
#include "core/unicode_case.hpp"
#include "state/fuzzy.hpp"
#include "ui/kit/button.hpp"
#include "ui/kit/root.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/load_failed.hpp"
#include "views/blocks/look.hpp"
#include "views/host_call.hpp"
#include "views/tasks/task_frame.hpp"
#include "views/model/lists/record_lists.hpp"
#include "views/blocks/ui/children.hpp"

namespace views::branch_picker {

using ui::hsla;
using ui::Look;
using Cx = ui::Context<BranchPicker>;

namespace {

constexpr const char* kMono = "JetBrainsMono Nerd Font";


// The ThemeColors entry at a position of its declared order.
ui::Hsla slot(const Look& look, std::size_t index) { return hsla(look.c().entries[index]); }

}  // namespace

// ---- rules ----

std::optional<std::string> PickerRules::checkout_note(const std::string& name) const {
  // The listing pointer is null while the branches load and after a failed load.
  if (!listing) return std::nullopt;
  return BranchPicker::branch_checkout_text(*listing, name, mode == BranchPickerMode::Switch);
}

// Gives the mark of a local branch, or nothing when no local branch has that name. The row
// builders read a present value as "taken", so a text returned here also makes the row
// unselectable.
std::optional<std::string> BranchPicker::branch_checkout_text(const records::BranchListing& listing,
                                                              std::string_view name, bool mark_current) {
  const records::LocalBranch* branch = listing.find_local(name);
  if (!branch) return std::nullopt;
  return records::local_branch_mark(listing, *branch, mark_current);
}

// Works in three steps: the rows of the chosen scope, then the fuzzy filter, then a possible
// Create row. Without a listing there are no rows at all, not even Create, and a remote the
// listing no longer holds contributes none.
std::vector<BranchRow> PickerRules::current_rows() const {
  std::vector<BranchRow> rows;
  if (!listing) return rows;
  if (!remote) {
    rows = BranchPicker::build_rows(listing->local, *listing, mode == BranchPickerMode::Switch);
  } else if (const records::RemoteBranches* r = listing->find_remote(*remote)) {
    rows = BranchPicker::build_remote_rows(r->branches, r->name, *listing, mode == BranchPickerMode::Switch);
  }
  // A query of blanks counts as empty: the rows keep the listing's order and no Create row is
  // offered.
  const std::string trimmed(core::trim_unicode(query));
  if (trimmed.empty()) return rows;
  std::vector<BranchRow> out;
  for (auto& hit : BranchPicker::rank_rows(std::move(rows), trimmed)) out.push_back(std::move(hit.row));
  // Local branches are looked up in the whole listing, not just the shown scope. With a remote
  // chosen and "dev" typed, a local "dev" suppresses the Create row even when the remote has no
  // such branch.
  const bool exists = listing->find_local(trimmed) ||
                      std::ranges::any_of(out, [&](const BranchRow& r) { return r.label == trimmed; });
  if (!exists) {
    BranchRow create;
    create.kind = BranchRow::Kind::Create;
    create.name = trimmed;
    create.label = trimmed;
    // Create is appended after ranking, so it is the last row whatever the scores; `confirm_row`
    // counts on that when it returns from the base step.
    out.push_back(std::move(create));
  }
  return out;
}

std::vector<BranchRow> BranchPicker::build_rows(std::span<const records::LocalBranch> branches,
                                               const records::BranchListing& listing, bool mark_current) {
  std::vector<BranchRow> rows;
  rows.reserve(branches.size());
  for (const auto& b : branches) {
    BranchRow row;
    row.kind = BranchRow::Kind::Local;
    row.name = b.name;
    row.label = b.name;
    const auto note = branch_checkout_text(listing, b.name, mark_current);
    // The checkout mark wins over the upstream name for the one note a row can show. Only the mark
    // makes the row taken: a branch that merely has an upstream shows it and stays selectable.
    row.note = note ? note : b.upstream;
    row.taken = note.has_value();
    rows.push_back(std::move(row));
  }
  return rows;
}

// Rows for the branches of one remote. The kind decides what confirming does: a name that also
// exists locally becomes a Local row and leaves `remote` unset, while the others carry the
// remote's name for `BranchSource::Remote`.
std::vector<BranchRow> BranchPicker::build_remote_rows(std::span<const std::string> names, std::string_view remote,
                                                      const records::BranchListing& listing, bool current_listing) {
  std::vector<BranchRow> rows;
  rows.reserve(names.size());
  for (const auto& name : names) {
    BranchRow row;
    row.name = name;
    row.label = name;
    if (listing.find_local(name)) {
      // The branch exists here too: choosing it uses the local branch.
      row.kind = BranchRow::Kind::Local;
      row.note = records::remote_branch_mark(listing, name, current_listing);
      // Worked out apart from the note, because the two come from different functions: a note on
      // such a row does not by itself block it.
      row.taken = branch_checkout_text(listing, name, current_listing).has_value();
    } else {
      row.kind = BranchRow::Kind::Remote;
      row.remote = std::string(remote);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// Keeps only the rows whose label matches the query. Each row is moved out after its label has
// been scored, which is why the rows are taken by value.
std::vector<BranchPicker::BranchHit> BranchPicker::rank_rows(std::vector<BranchRow> rows, std::string_view query) {
  std::vector<BranchHit> hits;
  for (auto& row : rows)
    if (const auto score = state::fuzzy::score_match(query, row.label)) hits.push_back({std::move(row), *score});
  sort_by_score(hits);
  return hits;
}

// Best score first. The sort is stable, so rows with equal scores keep the order in which they
// were listed.
void BranchPicker::sort_by_score(std::vector<BranchHit>& hits) {
  // The total order of floats, so a NaN score sorts somewhere fixed rather than breaking the sort.
  std::ranges::stable_sort(hits, [](const BranchHit& a, const BranchHit& b) {
    return std::strong_order(a.score, b.score) == std::strong_ordering::greater;
  });
}

// The start point used for a new branch when none was picked: the chosen remote's default, else
// the current branch, else "HEAD", which also covers a listing that is not there yet.
std::string PickerRules::default_base() const {
  if (listing && remote)
    if (const records::RemoteBranches* r = listing->find_remote(*remote)) return r->default_base();
  if (listing && listing->current) return *listing->current;
  return "HEAD";
}

std::vector<std::string> PickerRules::base_candidates() const {
  std::vector<std::string> all;
  if (!listing) return all;
  // The default goes first because the base step opens with row 0 selected, so pressing Enter at
  // once accepts it.
  all.push_back(default_base());
  if (listing->current) all.push_back(*listing->current);
  for (const auto& r : listing->remotes) all.push_back(r.default_base());
  std::ranges::move(records::LocalBranch::collect_names(listing->local), std::back_inserter(all));
  // Drops repeats but keeps the first occurrence, so the order of preference survives. With "main"
  // current, no remote chosen, one remote whose default reads "origin/main", and locals "dev" and
  // "main", the result is "main", "origin/main", "dev".
  std::vector<std::string> out;
  for (auto& text : all)
    if (std::ranges::find(out, text) == out.end()) out.push_back(std::move(text));
  return out;
}

// Skips taken rows so that Enter acts on something useful. It answers 0 both for an empty list and
// when every row is taken, so a caller can't read the result as proof of a usable row;
// `confirm_row` checks the range and the taken flag again.
std::size_t PickerRules::first_selectable_row() const {
  const auto rows = current_rows();
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].kind == BranchRow::Kind::Create || !rows[i].taken) return i;
  return 0;
}

// ---- the picker ----

BranchPicker::BranchPicker(ui::Window& window, Cx& cx, api::client::Client client, std::string space_id,
                           BranchPickerMode mode, std::string confirm_label, BranchAction action, DoneCallback on_done)
    : client_(std::move(client)),
      space_id_(std::move(space_id)),
      confirm_label_(std::make_shared<const std::string>(std::move(confirm_label))),
      action_(std::make_shared<const BranchAction>(std::move(action))),
      on_done_(std::make_shared<const DoneCallback>(std::move(on_done))),
      search_input_(cx.app().new_view<ui::kit::InputState>([](auto&) {
        ui::kit::InputState s;
        s.placeholder("Search branches, or name a new one");
        return s;
      })),
      mode_(mode),
      window_(window.handle()) {
  input_subscriptions_.push_back(cx.template subscribe<ui::kit::InputChangeEvent>(
      search_input_, [](BranchPicker& p, ui::View<ui::kit::InputState>&, const ui::kit::InputChangeEvent& e, Cx& pcx) {
        p.on_input_event(e, pcx);
      }));
  input_subscriptions_.push_back(cx.template subscribe<ui::kit::InputEnterEvent>(
      search_input_, [](BranchPicker& p, ui::View<ui::kit::InputState>&, const ui::kit::InputEnterEvent& e, Cx& pcx) {
        p.on_input_event(e, pcx);
      }));
  load_listing(cx);
}

void BranchPicker::on_input_event(const ui::kit::InputChangeEvent& event, Cx& cx) { set_query(event.text, cx); }

// Enter in the search field takes the same path as a click on the selected row, including the base
// step.
void BranchPicker::on_input_event(const ui::kit::InputEnterEvent&, Cx& cx) { confirm_row(selected_, cx); }

// Replaces `listing_` with either the branches or an error text. The background part gets its own
// copy of the space id and never touches the picker; only the answer callback does.
void BranchPicker::load_listing(Cx& cx) {
  run_host_call(
      client_,
      [space = space_id_](const api::client::Client& api) { return load_branches_in_background(api, space); },
      [](BranchPicker& p, core::Result<BranchListing> answer, Cx& pcx) {
        if (answer) p.listing_ = std::move(*answer);
        else p.listing_ = ListingFailed{api::shown_error_text(answer.error())};
        // Has to follow the assignment above, since the rows it searches are derived from the new
        // listing.
        p.selected_ = p.first_selectable_row();
        pcx.notify();
      },
      cx);
}

BranchAction BranchPicker::create_worktree_action(std::string space_id) {
  // The return type is spelled out because the two returns have different types. The value of a
  // successful `add_worktree` is dropped: an action reports only success or failure.
  return [id = std::move(space_id)](const api::client::Client& api, const BranchSource& source) -> core::Result<void> {
    if (auto made = api::client::add_worktree(api, id, source); !made) return core::fail(made.error());
    return {};
  };
}

BranchAction BranchPicker::switch_branch_action(std::string space_id) {
  return [id = std::move(space_id)](const api::client::Client& api, const BranchSource& source) {
    return api::client::switch_branch(api, id, source);
  };
}

core::Result<BranchListing> BranchPicker::load_branches_in_background(const api::client::Client& client,
                                                                      const std::string& space_id) {
  return api::client::list_branches(client, space_id);
}

core::Result<BranchListing> BranchPicker::fetch_remote_in_background(const api::client::Client& client,
                                                                     const std::string& space_id,
                                                                     const std::string& remote) {
  // A failed fetch returns before listing, so the caller gets the fetch's own error and keeps the
  // branches it already shows.
  if (auto fetched = api::client::fetch_remote(client, space_id, remote); !fetched) return core::fail(fetched.error());
  return api::client::list_branches(client, space_id);
}

core::Result<void> BranchPicker::run_action_in_background(const BranchAction& action, const api::client::Client& client,
                                                          const BranchSource& source) {
  return action(client, source);
}

ui::View<BranchPicker> BranchPicker::open_dialog(api::client::Client client, std::string space_id, BranchPickerMode mode, std::string title,
                               std::string confirm_label, BranchAction action, DoneCallback on_done, ui::Window& window,
                               ui::App& app) {
  auto picker = app.new_view<BranchPicker>([&](Cx& cx) {
    return BranchPicker(window, cx, std::move(client), std::move(space_id), mode, std::move(confirm_label),
                        std::move(action), std::move(on_done));
  });
  // Shared with the render callback because `focused` must survive from one draw to the next; a
  // fresh struct in each draw would take the focus again every time.
  auto content = std::make_shared<DialogContent>(
      DialogContent{std::make_shared<const std::string>(std::move(title)), picker, false});
  ui::kit::open_dialog(window, [content](ui::kit::Dialog& d, ui::Window& w, ui::App& a) { render_dialog(*content, d, w, a); });
  window.refresh();
  return picker;
}

void BranchPicker::render_dialog(DialogContent& content, ui::kit::Dialog& dialog, ui::Window& window, ui::App& app) {
  // Focus is given on the first draw only. Later draws leave it alone, so focus the user has moved
  // to a button is not pulled back.
  if (!content.focused) {
    content.focused = true;
    const auto& picker = content.picker.read(app);
    if (!picker.search_input_.read(app).focus_handle().is_focused(window)) picker.refocus_input(window, app);
  }
  const Look look(app);
  dialog.width = 560 * look.z;
  dialog.content.push_back(ui::AnyElement(ui::div()
                                              .id("branch-picker-title")
                                              .text_size(look.px(13))
                                              .text_color(hsla(look.c().fg()))
                                              .child(ui::text(*content.heading))));
  dialog.content.push_back(ui::AnyElement(ui::ViewElement(ui::AnyView(content.picker))));
  // The picker's own view draws the Cancel and confirm buttons, so the dialog gets an empty
  // footer.
  dialog.footer = ui::AnyElement(ui::div());
}

void BranchPicker::refocus_input(ui::Window& window, ui::App& app) const { search_input_.read(app).focus_handle().focus(window); }

PickerRules BranchPicker::rules() const {
  PickerRules r;
  // This points into `listing_`, so the returned rules must be used before `listing_` is assigned
  // again. It is null in the loading and failed states, which the rules treat as having no rows.
  r.listing = std::get_if<BranchListing>(&listing_);
  r.mode = mode_;
  r.remote = remote_;
  r.query = query_;
  return r;
}

// Counts what the arrow keys can step through, which is the bases during the base step and the
// branch rows otherwise. Headings and messages are not counted.
std::size_t BranchPicker::step_row_count() const {
  return picking_base_ ? base_candidates().size() : current_rows().size();
}

bool BranchPicker::confirm_disabled() const {
  // The button is off during the base step, yet Enter and a click on a base still work, because
  // they call `confirm_row` directly.
  if (busy_ || picking_base_) return true;
  const auto rows = current_rows();
  if (selected_ >= rows.size()) return true;
  return rows[selected_].taken && rows[selected_].kind != BranchRow::Kind::Create;
}

// One entry point for Enter, row clicks and the confirm button. In the base step it records the
// base and returns to the branch rows without starting anything; otherwise it starts the action.
// The index may be stale or out of range, so both steps check it against freshly derived rows.
void BranchPicker::confirm_row(std::size_t index, Cx& cx) {
  if (picking_base_) {
    const auto bases = base_candidates();
    if (index >= bases.size()) return;
    base_ = bases[index];
    picking_base_ = false;
    const auto rows = current_rows();
    // Returns to the last row, where the Create row stands: with three matches plus Create, that
    // is index 3. A second Enter then creates the branch from the base just picked.
    selected_ = rows.empty() ? 0 : rows.size() - 1;
    cx.notify();
    return;
  }
  const auto rows = current_rows();
  if (index >= rows.size()) return;
  const BranchRow& row = rows[index];
  if (row.taken && row.kind != BranchRow::Kind::Create) return;
  if (busy_) return;
  // A Create row takes the picked base, or the scope's default when none was picked. A Local row
  // needs just its name, even when it was listed under a remote; a Remote row passes the remote
  // along with the name.
  run_action(row.kind == BranchRow::Kind::Create ? BranchSource{BranchSource::New{row.name, base_.value_or(default_base())}}
             : row.kind == BranchRow::Kind::Local ? BranchSource{BranchSource::Local{row.name}}
                                                  : BranchSource{BranchSource::Remote{row.remote, row.name}},
             cx);
}

void BranchPicker::run_action(BranchSource source, Cx& cx) {
  // A second confirmation while the first runs starts nothing.
  if (busy_) return;
  busy_ = true;
  // Clears the message of an earlier attempt, so an error on screen belongs to the latest one.
  error_.reset();
  cx.notify();
  run_host_call(
      client_,
      [action = action_, source = std::move(source)](const api::client::Client& api) {
        return run_action_in_background(*action, api, source);
      },
      [](BranchPicker& p, core::Result<void> answer, ui::Window& w, Cx& pcx) {
        // Cleared on both outcomes: after a failure the dialog stays open with the error, and the
        // user can confirm again.
        p.busy_ = false;
        if (!answer) {
          p.error_ = api::shown_error_text(answer.error());
          pcx.notify();
          return;
        }
        pcx.notify();
        // The picker's dialog closes before the callback runs, so a dialog that the callback opens
        // is not the one closed here. An empty callback is allowed.
        ui::kit::close_dialog(w);
        if (*p.on_done_) (*p.on_done_)(w, pcx.app());
      },
      window_, cx);
}

// Switches between the local branches (none) and those of one remote. The picked base is forgotten
// because the default base depends on the scope, and the selection is recomputed only once the new
// scope is in place.
void BranchPicker::select_remote(std::optional<std::string> remote, Cx& cx) {
  remote_ = std::move(remote);
  base_.reset();
  picking_base_ = false;
  selected_ = first_selectable_row();
  cx.notify();
}

void BranchPicker::start_base_pick(Cx& cx) {
  picking_base_ = true;
  // Row 0 is the default base, as `base_candidates` puts it first.
  selected_ = 0;
  cx.notify();
}

// Fetches the chosen remote and replaces the listing. Without a chosen remote it does nothing.
void BranchPicker::fetch_remote(Cx& cx) {
  if (!remote_) return;
  fetching_ = true;
  error_.reset();
  cx.notify();
  run_host_call(
      client_,
      [space = space_id_, remote = *remote_](const api::client::Client& api) {
        return fetch_remote_in_background(api, space, remote);
      },
      [](BranchPicker& p, core::Result<BranchListing> answer, Cx& pcx) {
        p.fetching_ = false;
        // Unlike a failed first load, a failed fetch keeps the old listing and shows its error
        // below the list.
        if (answer) p.listing_ = std::move(*answer);
        else p.error_ = api::shown_error_text(answer.error());
        pcx.notify();
      },
      cx);
}

// Typing always leaves the base step, but a base already picked is kept: only a change of scope
// clears it. The selection is recomputed after the query is stored, as the rows depend on it.
void BranchPicker::set_query(std::string query, Cx& cx) {
  query_ = std::move(query);
  picking_base_ = false;
  selected_ = first_selectable_row();
  cx.notify();
}

// Returns true when the key was used, which tells the caller to stop it from travelling further.
// Up and down count as used even when there are no rows to move through.
bool BranchPicker::handle_key_down(const std::string& key, ui::Window& window, Cx& cx) {
  const std::size_t n = step_row_count();
  if (key == "up") {
    // Adding `n` before subtracting keeps the unsigned index from wrapping below zero: with four
    // rows, up from 0 gives (0 + 4 - 1) % 4 = 3.
    if (n > 0) selected_ = (selected_ + n - 1) % n;
  } else if (key == "down") {
    if (n > 0) selected_ = (selected_ + 1) % n;
  } else if (key == "escape") {
    // Escape goes back one level at a time: from the base step to the branch rows, and only from
    // there out of the dialog.
    if (!picking_base_) {
      ui::kit::close_dialog(window);
      return true;
    }
    picking_base_ = false;
  } else {
    return false;
  }
  cx.notify();
  return true;
}

// ---- render ----

ui::AnyElement BranchPicker::render_row(std::size_t selected, std::size_t index, std::vector<ui::AnyElement> children,
                                        bool taken, Cx& cx) const {
  const Look look(cx.app());
  auto row = ui::div()
                 .id(fmt::format("branch-row-{}", index))
                 .flex_none()
                 .h(look.px(32))
                 .rounded(look.px(6))
                 .px(look.px(10))
                 .flex_row()
                 .items_center()
                 .gap(ui::rems(0.5f))
                 .text_size(look.px(13))
                 .cursor_pointer();
  // Taken is tested before selected, so a taken row that the arrow keys reach shows no highlight.
  if (taken) row = std::move(row).text_color(slot(look, 12)).cursor(ui::Cursor::Arrow);
  else if (index == selected) row = std::move(row).text_color(slot(look, 9)).bg(slot(look, 6));
  else row = std::move(row).text_color(slot(look, 10));
  for (auto& child : children) row = std::move(row).child(std::move(child));
  // Taken rows get the handler too, and `confirm_row` turns them away. The search field is focused
  // first so that typing and the arrow keys go on working after the click.
  row = std::move(row).on_click(cx.listener([index](BranchPicker& p, const ui::ClickEvent&, ui::Window& w, Cx& pcx) {
    p.refocus_input(w, pcx.app());
    p.confirm_row(index, pcx);
  }));
  return ui::AnyElement(std::move(row));
}

ui::AnyElement BranchPicker::render_placeholder_rows(ui::App& app) const {
  const Look look(app);
  auto rows = ui::div().id("branch-placeholders").flex_col().gap(look.px(1));
  for (float share : {0.42f, 0.58f, 0.36f, 0.50f})
    rows = std::move(rows).child(ui::AnyElement(
        ui::div()
            .flex_row()
            .items_center()
            .gap(ui::rems(0.5f))
            .py(look.px(6))
            .px(look.px(10))
            .child(ui::AnyElement(ui::div().flex_none().w(look.px(12)).h(look.px(12)).rounded(look.px(3)).bg(slot(look, 4))))
            .child(ui::AnyElement(ui::div().h(look.px(12)).rounded(look.px(3)).w(ui::relative(share)).bg(slot(look, 4))))));
  return ui::AnyElement(std::move(rows));
}

// One pill of the scope row; no scope stands for the local branches. It holds the picker weakly,
// so a click that arrives after the picker is gone does nothing.
ui::AnyElement build_scope_pill(ui::App& app, const std::optional<std::string>& scope,
                                const std::optional<std::string>& current, ui::WeakView<BranchPicker> picker) {
  const Look look(app);
  const std::string label = scope ? *scope : std::string("Local");
  auto pill = ui::div()
                  .id("scope-" + label)
                  .flex_none()
                  .h(look.px(24))
                  .px(look.px(10))
                  .flex_row()
                  .items_center()
                  .rounded(ui::px(9999))
                  .text_size(look.px(12))
                  .font_weight(500)
                  .cursor_pointer()
                  .child(ui::text(label))
                  .on_click([picker, scope](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
                    (void)picker.update(a, [&](BranchPicker& p, Cx& pcx) {
                      p.refocus_input(w, pcx.app());
                      p.select_remote(scope, pcx);
                    });
                  });
  // Two empty optionals compare equal, so "Local" is the marked pill while no remote is chosen.
  if (scope == current) pill = std::move(pill).bg(slot(look, 5)).text_color(slot(look, 9));
  else pill = std::move(pill).text_color(slot(look, 11)).hover(ui::HoverStyle().text_color(slot(look, 10)));
  return ui::AnyElement(std::move(pill));
}

ui::AnyElement BranchPicker::render(ui::Window& window, Cx& cx) {
  (void)window;
  const Look look(cx.app());
  const auto* loaded = std::get_if<BranchListing>(&listing_);

  // Scope pills: "Local", each remote, and the fetch pill of a chosen remote.
  auto header = ui::div().id("branch-scopes").flex_row().items_center().gap(ui::rems(0.25f)).flex_wrap();
  // Starts with the empty scope, so the "Local" pill is there even while loading or after a failed
  // load; the remotes join once a listing exists.
  std::vector<std::optional<std::string>> scopes = {std::nullopt};
  if (loaded)
    for (const auto& r : loaded->remotes) scopes.emplace_back(r.name);
  views::ui::extend_children_from_items(header.child_elements(), scopes,
                                        [&](const std::optional<std::string>& scope, std::size_t) {
                                          return build_scope_pill(cx.app(), scope, remote_, cx.weak_view());
                                        });
  if (remote_)
    header = std::move(header).child(ui::AnyElement(
        ui::div()
            .id("fetch-remote")
            .flex_none()
            .h(look.px(24))
            .px(ui::rems(0.5f))
            .flex_row()
            .items_center()
            .gap(look.px(4))
            .rounded(ui::px(9999))
            .text_size(look.px(12))
            .text_color(slot(look, 11))
            .cursor_pointer()
            .hover(ui::HoverStyle().bg(hsla(look.c().hover())))
            .child(ui::AnyElement(ui::make_icon("restart", look.zoomed(12), slot(look, 11))))
            .child(ui::text(fetching_ ? std::string("Fetching\u2026") : "Fetch " + *remote_))
            .on_click(cx.listener([](BranchPicker& p, const ui::ClickEvent&, ui::Window& w, Cx& pcx) {
              p.refocus_input(w, pcx.app());
              p.fetch_remote(pcx);
            }))));

  const auto message = [&](std::string id, std::string text, std::size_t color) {
    return ui::AnyElement(ui::div()
                              .id(std::move(id))
                              .py(ui::rems(0.5f))
                              .px(look.px(10))
                              .text_size(look.px(12))
                              .text_color(slot(look, color))
                              .child(ui::text(std::move(text)).whitespace_normal()));
  };
  auto list = ui::div().id("branch-list").flex_col().gap(look.px(1)).max_h(look.px(320)).overflow_y_scroll();
  if (const auto* failed = std::get_if<ListingFailed>(&listing_)) {
    // Nothing lists the branches again but opening the dialog anew.
    list = std::move(list).child(message("branch-load-error", failed->text, 17));
  } else if (std::holds_alternative<ListingLoading>(listing_)) {
    list = std::move(list).child(render_placeholder_rows(cx.app()));
  } else if (picking_base_) {
    // The heading takes no index, so `i` below matches the positions that `confirm_row` and the
    // arrow keys use.
    list = std::move(list).child(message("branch-base-heading", "Start the new branch from", 12));
    const auto bases = base_candidates();
    for (std::size_t i = 0; i < bases.size(); ++i) {
      std::vector<ui::AnyElement> children;
      children.emplace_back(ui::make_icon("branch", look.zoomed(14), slot(look, 11)));
      children.emplace_back(ui::div().font_family(kMono).text_size(look.px(12)).min_w(ui::px(0)).truncate().whitespace_nowrap()
                                .child(ui::text(bases[i])));
      list = std::move(list).child(render_row(selected_, i, std::move(children), false, cx));
    }
  } else {
    const auto rows = current_rows();
    // A typed name usually leaves at least a Create row, so the second text is for cases such as a
    // remote scope with no match where the name already exists locally: there is nothing to show
    // and nothing to create.
    if (rows.empty())
      list = std::move(list).child(message(
          "branch-none", query_.empty() ? "No branches here. Fetch the remote, or type a name." : "No branch matches.", 12));
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const BranchRow& row = rows[i];
      std::vector<ui::AnyElement> children;
      if (row.kind == BranchRow::Kind::Create) {
        children.emplace_back(ui::make_icon("plus", look.zoomed(14), slot(look, 11)));
        children.emplace_back(ui::div().flex_none().child(ui::text("Create branch")));
        children.emplace_back(ui::div().font_family(kMono).text_size(look.px(12)).text_color(slot(look, 9)).min_w(ui::px(0))
                                  .truncate().whitespace_nowrap().child(ui::text(row.label)));
        children.emplace_back(ui::div().flex_none().child(ui::text("from")));
        children.emplace_back(
            ui::div()
                .id("pick-base")
                .flex_none()
                .h(look.px(22))
                .rounded(look.px(4))
                .px(ui::rems(0.5f))
                .flex_row()
                .items_center()
                .gap(look.px(4))
                .border_1()
                .border_color(slot(look, 3))
                .bg(slot(look, 1))
                .child(ui::AnyElement(ui::div().font_family(kMono).text_size(look.px(12)).text_color(slot(look, 9))
                                          .child(ui::text(base_.value_or(default_base())))))
                .child(ui::AnyElement(ui::make_icon("chevron-down", look.zoomed(10), slot(look, 11))))
                .on_click(cx.listener([](BranchPicker& p, const ui::ClickEvent&, ui::Window& w, Cx& pcx) {
                  // The base button lies inside the row, whose own click handler confirms it.
                  // Without this stop, opening the base list would also reach that handler.
                  w.stop_propagation();
                  p.refocus_input(w, pcx.app());
                  p.start_base_pick(pcx);
                })));
      } else {
        children.emplace_back(ui::make_icon("branch", look.zoomed(14), slot(look, 11)));
        children.emplace_back(ui::div().font_family(kMono).text_size(look.px(12)).min_w(ui::px(0)).truncate().whitespace_nowrap()
                                  .child(ui::text(row.label)));
        if (row.note)
          children.emplace_back(ui::div().text_size(look.px(12)).text_color(slot(look, 12)).max_w(ui::relative(0.45f))
                                    .min_w(ui::px(0)).truncate().whitespace_nowrap().child(ui::text(*row.note)));
      }
      list = std::move(list).child(render_row(selected_, i, std::move(children), row.taken, cx));
    }
  }

  std::string action = *confirm_label_;
  // The parameter is `unsigned char` because `std::tolower` is undefined for negative values,
  // which a plain `char` can hold. A label "Create" makes the hint end in "Enter to create".
  std::ranges::transform(action, action.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  auto footer = ui::div()
                    .flex_row()
                    .items_center()
                    .justify_between()
                    .child(ui::AnyElement(ui::div().id("branch-hint").text_size(look.px(12)).text_color(slot(look, 12))
                                              .child(ui::text("\u2191\u2193 to move \u00b7 Enter to " + action))))
                    .child(ui::AnyElement(
                        ui::div()
                            .flex_row()
                            .items_center()
                            .gap(ui::rems(0.5f))
                            .child(ui::AnyElement(ui::kit::button("branch-cancel", "Cancel").on_click(
                                [](const ui::ClickEvent&, ui::Window& w, ui::App&) { ui::kit::close_dialog(w); })))
                            .child(ui::AnyElement(
                                ui::kit::button("branch-submit", *confirm_label_)
                                    .primary()
                                    .disabled(confirm_disabled())
                                    .on_click(cx.listener([](BranchPicker& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
                                      // Reads `selected_` at the time of the click rather than at
                                      // render, and `confirm_row` repeats the checks behind the
                                      // disabled state.
                                      p.confirm_row(p.selected_, pcx);
                                    }))))));

  auto root = ui::div()
                  .id("branch-picker")
                  .flex_col()
                  .gap(ui::rems(0.75f))
                  // Taken before the key bindings: the input would move its caret and the dialog
                  // would close on Escape while a base is being chosen.
                  .capture_key_down(cx.listener([](BranchPicker& p, const ui::KeyDownEvent& e, ui::Window& w, Cx& pcx) {
                    // Only the keys the picker used are stopped; all others go on to the search
                    // field, so typing still works.
                    if (p.handle_key_down(e.keystroke.key, w, pcx)) w.stop_propagation();
                  }))
                  .child(ui::AnyElement(std::move(header)))
                  .child(ui::AnyElement(ui::div().h(look.px(36)).flex_row().items_center().child(
                      ui::AnyElement(ui::kit::text_input(search_input_).id("branch-search")))))
                  .child(ui::AnyElement(std::move(list)));
  // Holds the failure of a fetch or of the action; a failed first load is shown inside the list
  // instead.
  if (error_) root = std::move(root).child(ui::AnyElement(ui::div().id("branch-error").text_size(look.px(12)).text_color(slot(look, 17))
                                                              .child(ui::text(*error_).whitespace_normal())));
  return ui::AnyElement(std::move(root).child(ui::AnyElement(std::move(footer))));
}

}  // namespace views::branch_picker
