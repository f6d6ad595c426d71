#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/icons.hpp"
#include "records/workspaces.hpp"
#include "views/blocks/entity_icon.hpp"
#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"

// Small inline pieces that listing rows, notices and pages share: a space's icon and name, a
// branch chip, an entity's icon and name, a round avatar, the "History" toggle of the agent lists
// and a done-of-total count with its ring. Their own sizes are pixels at 100 % times the UI zoom;
// a text size is used as the caller gives it (zoomed by the caller). Texts are one line, cut with
// an ellipsis.
namespace views::ui {

// The space's icon and name in the element "space-<key>" (the "Documents" space by that name and
// the brain icon; else the icon the sidebar keeps for the space; else a worktree by the branch
// icon, the picture when one is given, or the space icon); with
// `hint`, hovering shows the name and the space's folder. No space: "Removed space", faint.
ui::AnyElement render_space_label(ui::App& app, const records::SpaceSummary* space, std::optional<ui::ImageSource> picture,
                                  std::string_view key, float text_size, bool hint);

struct BranchRef {
  std::string name;
  std::string space_path;
};
// The branch icon and name in the element "branch-<key>"; with `hint`, hovering shows the
// branch and its space's folder. No branch: an empty element.
ui::AnyElement render_branch_chip(ui::App& app, const std::optional<BranchRef>& branch, std::string_view key,
                                  float text_size, bool hint);

// An entity's icon at 14 (its appearance, else its initial), drawn as every entity icon is, and its
// name.
ui::AnyElement make_icon_with_label(ui::App& app, std::optional<records::IconAppearance> appearance,
                                    std::string_view name, float text_size);

// The letter of an avatar without a picture (the blocks' rule, which every avatar follows).
using entity_icon::avatar_initial;
// A 16 circle: the picture, or the login's initial on the control colour.
ui::AnyElement make_avatar(ui::App& app, std::string_view login, std::optional<ui::ImageSource> picture);

// The "History" toggle of the agent lists (element "agents-history"), a framed toggle.
ui::AnyElement render_agents_history_header(ui::App& app, std::function<void(ui::Window&, ui::App&)> on_click,
                                            bool selected);

// A progress ring and "done/total"; nothing for no steps.
ui::AnyElement render_steps_count(ui::App& app, const std::vector<bool>& done_flags);

}  // namespace views::ui
