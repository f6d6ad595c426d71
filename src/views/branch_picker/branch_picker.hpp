#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "api/client.hpp"
#include "core/error.hpp"
#include "records/branches.hpp"
#include "ui/kit/root.hpp"
#include "ui/kit/text_input.hpp"
#include "ui/ui.hpp"

// The dialog in which the user picks a branch of a space's repository, a local one, one of a
// remote's, or a new one from a base, and then lets one action run with it (a new worktree, a
// switch of the space's checkout). The sidebar's space menus and the forms that start agents on
// a branch open it with `BranchPicker::open_dialog`; the picker itself never says what the action
// does on the host.
namespace views::branch_picker {

using records::BranchListing;
using records::BranchSource;

enum class BranchPickerMode : std::uint8_t { CreateWorktree = 0, Switch = 1 };

struct ListingLoading {
  bool operator==(const ListingLoading&) const = default;
};
struct ListingFailed {
  std::string text;  // the failure's own words, shown alone in the list
  bool operator==(const ListingFailed&) const = default;
};
using BranchListingState = std::variant<ListingLoading, ListingFailed, BranchListing>;

struct BranchRow {
  enum class Kind : std::uint8_t { Create, Local, Remote };
  Kind kind = Kind::Local;
  std::string name;    // Create, Local: the branch; Remote: the branch without the remote
  std::string remote;  // Remote only
  std::string label;
  std::optional<std::string> note;
  bool taken = false;
  bool operator==(const BranchRow&) const = default;
};

// The action the opener gives: runs in the background with the host client and the chosen
// branch, and answers success or the failure to show.
using BranchAction = std::function<core::Result<void>(const api::client::Client&, const BranchSource&)>;
using DoneCallback = std::function<void(ui::Window&, ui::App&)>;

// The rules of the picker's rows, apart from its view so they can be read as tables.
struct PickerRules {
  const BranchListing* listing = nullptr;  // none while loading or after a failed load
  BranchPickerMode mode = BranchPickerMode::CreateWorktree;
  std::optional<std::string> remote;
  std::string query;

  // "current" (a switch's own branch), "open in <folder>" for a branch checked out elsewhere.
  std::optional<std::string> checkout_note(const std::string& name) const;
  std::vector<BranchRow> current_rows() const;
  std::string default_base() const;
  std::vector<std::string> base_candidates() const;
  std::size_t first_selectable_row() const;
};

class BranchPicker {
 public:
  static constexpr std::string_view kTypeName = "BranchPicker";

  BranchPicker(ui::Window& window, ui::Context<BranchPicker>& cx, api::client::Client client, std::string space_id,
               BranchPickerMode mode, std::string confirm_label, BranchAction action, DoneCallback on_done);

  // Opens the picker as a modal dialog of `window` with `title` above it; gives the picker.
  static ui::View<BranchPicker> open_dialog(api::client::Client client, std::string space_id, BranchPickerMode mode, std::string title,
                          std::string confirm_label, BranchAction action, DoneCallback on_done, ui::Window& window,
                          ui::App& app);

  // What the dialog around a picker keeps: the heading above it, the picker, and whether the
  // first frame has been drawn (the focus goes to the search field once, on that frame).
  struct DialogContent {
    std::shared_ptr<const std::string> heading;
    ui::View<BranchPicker> picker;
    bool focused = false;
  };
  // Fills the dialog on every frame: 560 × zoom wide, the heading then the picker.
  static void render_dialog(DialogContent& content, ui::kit::Dialog& dialog, ui::Window& window, ui::App& app);

  ui::AnyElement render(ui::Window& window, ui::Context<BranchPicker>& cx);

  // The detail text of a branch row: for the first local branch of that name in `listing`,
  // "current" when `mark_current` and it is the listing's current branch, else "open in " and the
  // last part of the folder it is checked out in; none when no local branch has the name or it is
  // not checked out anywhere.
  static std::optional<std::string> branch_checkout_text(const records::BranchListing& listing, std::string_view name,
                                                         bool mark_current);

  // A row whose branch matched the trimmed, non-empty query, with its score.
  struct BranchHit {
    BranchRow row;
    float score = 0;
  };
  // Best score first in the total order of floats; equal scores keep the listed order.
  static void sort_by_score(std::vector<BranchHit>& hits);
  // The rows whose branch name matches `query` (already trimmed, not empty), each with its score,
  // best first; a row that does not match is dropped.
  static std::vector<BranchHit> rank_rows(std::vector<BranchRow> rows, std::string_view query);

  // One row per local branch, in order: noted "current" (when `mark_current` and it is the
  // listing's current branch) or "open in <folder>" where it is checked out, and then taken; else
  // noted with its upstream, when it has one.
  static std::vector<BranchRow> build_rows(std::span<const records::LocalBranch> branches,
                                           const records::BranchListing& listing, bool mark_current);
  // One row per branch of the remote `remote`, in order: a branch that is also local is chosen as
  // the local one, noted "current" (when `current_listing` and it is the listing's current
  // branch), "open in <folder>" where it is checked out, else "has a local branch"; the others
  // are the remote's.
  static std::vector<BranchRow> build_remote_rows(std::span<const std::string> names, std::string_view remote,
                                                  const records::BranchListing& listing, bool current_listing);

  // The actions of the sidebar's "Create worktree" and "Switch", each for its space: a new
  // worktree (the created space's id is not needed) or a switch of the space's checkout.
  static BranchAction create_worktree_action(std::string space_id);
  static BranchAction switch_branch_action(std::string space_id);

  // The background halves: the space's branches; a remote's fetch and then the branches again
  // (a failed fetch loads nothing, so no stale list stands for a fresh one); the chosen action.
  static core::Result<BranchListing> load_branches_in_background(const api::client::Client& client,
                                                                 const std::string& space_id);
  static core::Result<BranchListing> fetch_remote_in_background(const api::client::Client& client,
                                                                const std::string& space_id, const std::string& remote);
  static core::Result<void> run_action_in_background(const BranchAction& action, const api::client::Client& client,
                                                     const BranchSource& source);

  // ---- operations ----
  std::vector<BranchRow> current_rows() const { return rules().current_rows(); }
  std::optional<std::string> checkout_note(const std::string& name) const { return rules().checkout_note(name); }
  std::vector<std::string> base_candidates() const { return rules().base_candidates(); }
  std::string default_base() const { return rules().default_base(); }
  std::size_t first_selectable_row() const { return rules().first_selectable_row(); }
  void confirm_row(std::size_t index, ui::Context<BranchPicker>& cx);
  void select_remote(std::optional<std::string> remote, ui::Context<BranchPicker>& cx);
  void start_base_pick(ui::Context<BranchPicker>& cx);
  void fetch_remote(ui::Context<BranchPicker>& cx);
  // The space's branches asked for as the picker is made; the first pickable row selected.
  void load_listing(ui::Context<BranchPicker>& cx);
  // The picker's action on the chosen branch: the dialog closes and the opener hears of it when it
  // went through; the failure is said in the picker, which stays.
  void run_action(BranchSource source, ui::Context<BranchPicker>& cx);
  void set_query(std::string query, ui::Context<BranchPicker>& cx);
  // The search field: a changed text searches for it, Enter confirms the selected row.
  void on_input_event(const ui::kit::InputChangeEvent& event, ui::Context<BranchPicker>& cx);
  void on_input_event(const ui::kit::InputEnterEvent& event, ui::Context<BranchPicker>& cx);
  // Up, down and escape; true when the key was taken.
  bool handle_key_down(const std::string& key, ui::Window& window, ui::Context<BranchPicker>& cx);

  // ---- read by the view and the tests ----
  const std::string& space_id() const { return space_id_; }
  const std::string& query() const { return query_; }
  const std::optional<std::string>& remote() const { return remote_; }
  const std::optional<std::string>& base() const { return base_; }
  const std::optional<std::string>& error() const { return error_; }
  const BranchListingState& listing() const { return listing_; }
  std::size_t selected() const { return selected_; }
  bool picking_base() const { return picking_base_; }
  bool busy() const { return busy_; }
  bool fetching() const { return fetching_; }
  BranchPickerMode mode() const { return mode_; }
  const ui::View<ui::kit::InputState>& search_input() const { return search_input_; }
  // Whether the confirm button is off: busy, choosing a base, nothing chosen, a taken branch.
  bool confirm_disabled() const;

 private:
  PickerRules rules() const;
  std::size_t step_row_count() const;
  ui::AnyElement render_row(std::size_t selected, std::size_t index, std::vector<ui::AnyElement> children, bool taken,
                            ui::Context<BranchPicker>& cx) const;
  ui::AnyElement render_placeholder_rows(ui::App& app) const;
  // Keys keep going to the search input after a click on a row or a pill.
  void refocus_input(ui::Window& window, ui::App& app) const;
  friend ui::AnyElement build_scope_pill(ui::App& app, const std::optional<std::string>& scope,
                                         const std::optional<std::string>& current, ui::WeakView<BranchPicker> picker);

  api::client::Client client_;
  std::string space_id_;
  std::string query_;
  std::optional<std::string> remote_;
  std::optional<std::string> base_;
  std::optional<std::string> error_;
  BranchListingState listing_;
  std::shared_ptr<const std::string> confirm_label_;
  std::shared_ptr<const BranchAction> action_;
  std::shared_ptr<const DoneCallback> on_done_;
  ui::View<ui::kit::InputState> search_input_;
  std::vector<ui::Subscription> input_subscriptions_;
  std::size_t selected_ = 0;
  BranchPickerMode mode_ = BranchPickerMode::CreateWorktree;
  bool picking_base_ = false;
  bool busy_ = false;
  bool fetching_ = false;
  // The window whose dialog a successful action closes.
  ui::WindowHandle window_;
};

// One scope pill of the picker ("scope-<label>"): "Local" for no remote, else the remote's name;
// selected when it is the picker's scope (names byte for byte). A click makes it the scope.
ui::AnyElement build_scope_pill(ui::App& app, const std::optional<std::string>& scope,
                                const std::optional<std::string>& current, ui::WeakView<BranchPicker> picker);

}  // namespace views::branch_picker
