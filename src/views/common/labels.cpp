/*
 * Composes small inline elements from the arguments on each call and keeps no state between calls.
 * The functions that draw their own content make a Look from the app, which supplies the theme
 * colours and scales pixel sizes to the zoom. The space and branch labels follow one path: a
 * shrinkable row, an icon, a cut text and, when a hint is asked for, a wrapper that shows the
 * uncut name and the folder on hover.
 */
#include "views/blocks/ui/framework_names.hpp"
#include "views/common/labels.hpp"

#include <algorithm>

#include "views/blocks/framed_toggle.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/status.hpp"
#include "views/blocks/tips.hpp"
#include "views/blocks/entity_icon.hpp"
#include "views/blocks/ui/tooltips.hpp"

namespace views::ui {

namespace {

using ui::hsla;
using ui::Look;

// The zero minimum width lets the row shrink below its content's natural width; without it the
// text inside would not be cut in a narrow parent.
ui::Div inline_row(const Look& look) { return ui::div().flex_row().items_center().gap(look.px(6)).min_w(ui::px(0)); }

// `size` is taken as given: the callers have zoomed it already.
ui::Text one_line(std::string text, float size, ui::Hsla color) {
  // Uses the plain pixel helper, not the Look's, because a second zoom would compound: at 150 % a
  // 12 arrives as 18 and would come out as 27.
  return ui::text(std::move(text)).text_size(ui::px(size)).text_color(color).truncate();
}

ui::AnyElement with_place_hint(ui::Div row, std::string key, std::string title, std::string detail) {
  return ui::TipDiv(std::move(row), std::move(key), ui::PlaceHint::build_tooltip(std::move(title), std::move(detail)),
                        ui::TipRule::Row);
}

}  // namespace

ui::AnyElement render_space_label(ui::App& app, const records::SpaceSummary* space, std::optional<ui::ImageSource> picture,
                                  std::string_view key, float text_size, bool hint) {
  const Look look(app);
  // Returns before any field of the space is read; this fallback has no element id and no hint,
  // whatever `key` and `hint` say.
  if (!space) {
    const ui::Hsla faint = hsla(look.c().fg_faint());
    return inline_row(look)
        .child(ui::make_icon("space", look.zoomed(14), faint))
        .child(one_line("Removed space", text_size, faint));
  }
  const ui::Hsla subtle = hsla(look.c().fg_subtle());
  const bool documents = space->kind == records::SpaceKind::Brain;
  // The first match in the chain wins, so a worktree with a picture still gets the branch icon and
  // the picture is left unused.
  ui::AnyElement icon;
  // The icon the user gave the space (the sidebar keeps every listed space's) wins over its
  // kind's, but the documents space always shows as the brain.
  if (documents) icon = ui::make_icon("brain", look.zoomed(14), subtle);
  else if (auto entry = entity_icon::lookup_icon_entry(app, space->id)) icon = entity_icon::render_icon(app, *entry, look.zoomed(14));
  else if (space->kind == records::SpaceKind::Worktree) icon = ui::make_icon("branch", look.zoomed(14), subtle);
  else if (picture)
    icon = ui::img(std::move(*picture)).size(look.px(14)).rounded(look.px(3)).flex_none();
  else icon = ui::make_icon("space", look.zoomed(14), subtle);
  // The fixed word replaces the stored name in the label and in the hint's title alike.
  std::string name = documents ? "Documents" : space->name;
  // The caller's key tells apart labels of the same space shown in several places: key "row-2"
  // gives "space-row-2".
  const std::string id = "space-" + std::string(key);
  auto row = inline_row(look).id(id).overflow_hidden().child(std::move(icon)).child(one_line(name, text_size, subtle));
  if (!hint) return row;
  return with_place_hint(std::move(row), id, std::move(name), space->path);
}

ui::AnyElement render_branch_chip(ui::App& app, const std::optional<BranchRef>& branch, std::string_view key,
                                  float text_size, bool hint) {
  if (!branch) return ui::div();
  const Look look(app);
  const ui::Hsla subtle = hsla(look.c().fg_subtle());
  const std::string id = "branch-" + std::string(key);
  auto row = inline_row(look)
                 .id(id)
                 .overflow_hidden()
                 .child(ui::make_icon("branch", look.zoomed(12), subtle))
                 .child(one_line(branch->name, text_size, subtle));
  if (!hint) return row;
  return with_place_hint(std::move(row), id, branch->name, branch->space_path);
}

ui::AnyElement make_icon_with_label(ui::App& app, std::optional<records::IconAppearance> appearance,
                                    std::string_view name, float text_size) {
  const Look look(app);
  // Without an appearance the entity's initial badge stands in.
  ui::AnyElement icon =
      appearance ? entity_icon::render_icon(app, {std::move(appearance), std::string(name), std::nullopt, entity_icon::IconKind::Workspace},
                                            look.zoomed(14))
                 : entity_icon::render_icon_or_initial(app, name, std::nullopt, look.zoomed(14), look.zoomed(12));
  return inline_row(look)
      .overflow_hidden()
      .child(std::move(icon))
      .child(one_line(std::string(name), text_size, hsla(look.c().fg_subtle())));
}

ui::AnyElement make_avatar(ui::App& app, std::string_view login, std::optional<ui::ImageSource> picture) {
  const Look look(app);
  // A corner radius far above half the side rounds the square into a full circle, and flex_none
  // keeps a tight row from squeezing it.
  if (picture) return ui::img(std::move(*picture)).size(look.px(16)).rounded(ui::px(9999)).flex_none();
  return ui::div()
      .size(look.px(16))
      .rounded(ui::px(9999))
      .flex_none()
      .bg(hsla(look.c().control()))
      .flex()
      .items_center()
      .justify_center()
      .child(ui::text(avatar_initial(login)).text_size(look.px(9)).text_color(hsla(look.c().fg_subtle())));
}

ui::AnyElement render_agents_history_header(ui::App& app, std::function<void(ui::Window&, ui::App&)> on_click,
                                            bool selected) {
  // The caller flips its own flag, so the asked-for state needs no passing on.
  return ui::render_framed_toggle(app, "agents-history", "History", "history", selected,
                                      [f = std::move(on_click)](bool, ui::Window& w, ui::App& a) {
                                        // An empty std::function would throw when called, so a
                                        // header without a handler ignores the click here.
                                        if (f) f(w, a);
                                      });
}

ui::AnyElement render_steps_count(ui::App& app, const std::vector<bool>& done_flags) {
  // Past this line the total is at least 1, so the ring is never asked for a share of nothing.
  if (done_flags.empty()) return ui::div();
  const Look look(app);
  // Flags {true, false, true} count as 2 done out of 3, shown as "2/3"; their order does not
  // matter.
  const auto done = static_cast<std::uint64_t>(std::count(done_flags.begin(), done_flags.end(), true));
  const auto total = static_cast<std::uint64_t>(done_flags.size());
  return inline_row(look)
      .child(ui::make_progress_ring(app, done, total, look.zoomed(14)))
      .child(ui::text(std::to_string(done) + "/" + std::to_string(total))
                 .text_size(look.px(12))
                 .text_color(hsla(look.c().fg_subtle())));
}

}  // namespace views::ui
