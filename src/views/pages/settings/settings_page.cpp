/*
 * Shows and edits one workspace: its icon, name, repository folders and deletion. The page is fed
 * from two sides: `set_workspaces` brings the workspace's summary, and the page itself fetches the
 * discovery listing. Either side may leave a text pending for an input, which the next render puts
 * in, as that step needs the window. Edits go the other way, from an input or a pill through a
 * commit or option handler to a host call, whose answer updates the state, emits a
 * `WorkspaceChanged` request and asks for a redraw.
 */
#include "views/pages/settings/settings_page.hpp"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "api/client_spaces.hpp"
#include "api/failure.hpp"
#include "core/text.hpp"
#include "views/blocks/chrome.hpp"
#include "views/blocks/controls.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/scroll_area.hpp"
#include "views/blocks/ui/input_text.hpp"
#include "views/tasks/prompts.hpp"
#include "views/dialogs.hpp"
#include "views/blocks/entity_icon.hpp"
#include "views/host_call.hpp"
#include "views/host_session.hpp"
#include "views/icon_picker/icon_picker.hpp"
#include "views/tasks/task_frame.hpp"
#include "state/settings_nav.hpp"
#include "views/pages/settings/titled_blocks.hpp"
#include "views/pages/settings/choice_pills.hpp"
#include "views/pages/settings/sections.hpp"
#include "views/pages/settings/row_cards.hpp"
#include "views/model/strings/text_lists.hpp"
#include "views/model/word_lists/word_lists.hpp"
#include "records/discovery.hpp"
#include "views/common/page_header.hpp"

namespace views::pages::settings {

using ui::hsla;
using ui::Look;
using Cx = ui::Context<SettingsPage>;

namespace {

using core::trim;

// A section of the page, drawn as every settings section is.
ui::AnyElement section(ui::App& app, const std::string& title, const std::string& description, ui::AnyElement content,
                       bool first) {
  return render_control_row(app, title, description, first, std::nullopt, std::move(content));
}

// The page's heading, as the settings navigation describes the workspace page.
ui::AnyElement workspace_heading(ui::App& app) {
  const auto* page = state::settings_nav::get_nav().find_page("workspace");
  // The next line dereferences `page`, so this relies on `fatal` not returning. The message states
  // the rule that was broken: the navigation data must have a page with the id "workspace".
  if (!page) core::fatal("settings-nav.json has the workspace page");
  return ui::AnyElement(render_page_heading(app, *page, "Workspace", std::nullopt));
}

}  // namespace

// The one reading of the folders text: the draft's comparison and `commit_folders` both go through
// it, so a text that counts as unchanged for one counts as unchanged for the other.
std::vector<std::string> read_root_lines(std::string_view text) { return ::strings::collect_trimmed_lines(text); }

// `workspace_id` is moved into its member first, so the body must use `workspace_id_`. The page
// starts with neither a workspace nor a listing; until `set_workspaces` and the fetch below have
// delivered, the commit methods return without sending anything.
SettingsPage::SettingsPage(api::client::Client api, std::string workspace_id, Cx& cx)
    : api_client_(std::move(api)), workspace_id_(std::move(workspace_id)) {
  name_input_ = cx.app().new_view<ui::kit::InputState>([](ui::Context<ui::kit::InputState>&) {
    ui::kit::InputState s;
    s.placeholder("Personal");
    return s;
  });
  folders_input_ = cx.app().new_view<ui::kit::InputState>([](ui::Context<ui::kit::InputState>&) {
    ui::kit::InputState s;
    s.placeholder("~/projects").multi_line(3, 8);
    return s;
  });
  // The workspace's id is part of the draft's key, so drafts of two workspaces do not mix. Only
  // the typed side is trimmed: "Personal " counts as equal to a saved "Personal", as it does in
  // `commit_name`.
  name_draft_ = drafts::FieldDraft("setting:workspace-name:" + workspace_id_, "the workspace's name",
                                   [](std::string_view typed, std::string_view saved) { return trim(typed) == saved; });
  roots_draft_ = drafts::FieldDraft("setting:workspace-folders:" + workspace_id_, "the workspace's folders",
                                    [](std::string_view typed, std::string_view saved) {
                                      // Compared as lists of folders, not as raw text, so spaces
                                      // around a line do not make the draft differ from what is
                                      // saved.
                                      return read_root_lines(typed) == read_root_lines(saved);
                                    });
  // Input events arrive without a window, but the commits need one for their host calls. `window_`
  // is recorded by `render`, so an event before the first render, or after the window is gone, is
  // dropped.
  const auto in_window = [](SettingsPage& p, Cx& pcx, auto f) {
    if (ui::Window* w = p.window_ ? pcx.app().window(*p.window_) : nullptr) f(p, *w, pcx);
  };
  subscriptions_.push_back(cx.subscribe<ui::kit::InputChangeEvent>(
      name_input_, [](SettingsPage& p, const auto&, const ui::kit::InputChangeEvent& e, Cx& pcx) {
        // The error belongs to the text that was refused, so the first keystroke after it takes it
        // away; the redraw below also resets the red border.
        p.name_error_.reset();
        p.name_draft_.typed(pcx.app(), e.text);
        pcx.notify();
      }));
  subscriptions_.push_back(cx.subscribe<ui::kit::InputChangeEvent>(
      folders_input_, [](SettingsPage& p, const auto&, const ui::kit::InputChangeEvent& e, Cx& pcx) {
        // No redraw is asked for here, because this handler changes nothing that `render` reads.
        p.roots_draft_.typed(pcx.app(), e.text);
      }));
  // Enter and leaving the field both commit. Leaving the field right after Enter sends no second
  // rename: `commit_name` returns while `saving_` is set, and later because the name no longer
  // differs.
  subscriptions_.push_back(cx.subscribe<ui::kit::InputEnterEvent>(
      name_input_, [in_window](SettingsPage& p, const auto&, const ui::kit::InputEnterEvent&, Cx& pcx) {
        in_window(p, pcx, [](SettingsPage& pg, ui::Window& w, Cx& c) { pg.commit_name(w, c); });
      }));
  subscriptions_.push_back(cx.subscribe<ui::kit::InputBlurEvent>(
      name_input_, [in_window](SettingsPage& p, const auto&, const ui::kit::InputBlurEvent&, Cx& pcx) {
        in_window(p, pcx, [](SettingsPage& pg, ui::Window& w, Cx& c) { pg.commit_name(w, c); });
      }));
  // The folders are committed only when the field is left; Enter is not subscribed to, since the
  // field holds several lines.
  subscriptions_.push_back(cx.subscribe<ui::kit::InputBlurEvent>(
      folders_input_, [in_window](SettingsPage& p, const auto&, const ui::kit::InputBlurEvent&, Cx& pcx) {
        in_window(p, pcx, [](SettingsPage& pg, ui::Window& w, Cx& c) { pg.commit_folders(w, c); });
      }));
  // The folders as the host has them; a page gone by the answer drops it.
  run_host_call(
      api_client_,
      [id = workspace_id_](const api::client::Client& api) {
        return api::client::fetch_discovery(api, id, false);
      },
      [](SettingsPage& p, core::Result<records::DiscoveryListing> answer, Cx& pcx) {
        // With an error and no listing, `render_repositories` draws neither the controls nor the
        // placeholders, only this text below the card. `commit_folders` also stays idle, as
        // `discovery_` is still unset.
        if (!answer) p.discovery_error_ = api::load_failure_text(answer.error());
        else p.apply_discovery(std::move(*answer), pcx);
        pcx.notify();
      },
      cx);
}

void SettingsPage::commit_name(ui::Window& window, Cx& cx) {
  if (!workspace_) return;
  // Copied into a string of its own, because the name is captured by the request and by its
  // answer, both of which run after this method has returned.
  const std::string name(trim(cx.app().read(name_input_).text()));
  // Compared after trimming: with "Team" on the host, a typed " Team " sends nothing. This comes
  // before the test for an empty name, so while a save is running no new error is shown either.
  if (name == workspace_->name || saving_) return;
  if (name.empty()) {
    name_error_ = std::string(kEmptyName);
    cx.notify();
    return;
  }
  // Set before the call and cleared first thing in its answer. The icon changes use the same flag,
  // and `render` draws the icon button at half opacity while it is set.
  saving_ = true;
  cx.notify();
  run_host_call(
      api_client_,
      [id = workspace_id_, name](const api::client::Client& api) {
        return api::client::rename_workspace(api, id, name);
      },
      [name](SettingsPage& p, core::Result<void> outcome, ui::Window&, Cx& pcx) {
        p.saving_ = false;
        // The field is read again here because the user may have typed on while the call ran. The
        // draft needs both texts: the name now saved and what the field holds at this moment.
        if (outcome) p.name_draft_.settle(pcx.app(), name, pcx.app().read(p.name_input_).text());
        if (outcome)
          p.name_error_.reset();
        else
          p.name_error_ = api::failure_sentence(outcome.error());
        // Sent after a failure as well, so the workspace lists are read again whichever way the
        // call ended.
        pcx.emit(NavRequest{nav_request::WorkspaceChanged{}});
        pcx.notify();
      },
      window, cx);
}

void SettingsPage::commit_folders(ui::Window& window, Cx& cx) {
  if (!discovery_) return;  // nothing to compare with before the host has answered
  const auto lines = read_root_lines(cx.app().read(folders_input_).text());
  // Equal lists send nothing, so merely passing through the field costs no request. Otherwise the
  // whole list is sent, not the difference: adding "~/b" below "~/a" sends both, and clearing the
  // field sends an empty list.
  if (lines == discovery_->config.roots) return;
  json::Object change;
  change.insert("roots", json::Value(json_writer::string_values(lines)));
  save_discovery(json::Value(std::move(change)), window, cx);
}

void SettingsPage::on_discovery_mode_option(bool disabled, std::string_view mode, ui::Window& window, Cx& cx) {
  // The disabled pill is the one already chosen, so a click on it would only save the same value
  // again.
  if (disabled) return;
  json::Object change;
  // The change holds just this key; the folders and the depth are not part of the request.
  change.insert("mode", mode);
  save_discovery(json::Value(std::move(change)), window, cx);
}

void SettingsPage::on_discovery_depth_option(bool disabled, std::uint32_t depth, ui::Window& window, Cx& cx) {
  if (disabled) return;
  json::Object change;
  // Widened to a signed 64-bit integer for the JSON value; a click on the pill "3" sends a `depth`
  // of 3.
  change.insert("depth", static_cast<std::int64_t>(depth));
  save_discovery(json::Value(std::move(change)), window, cx);
}

// Shared by the folders, depth and mode edits. Saving and reading back run one after the other in
// the same request function, so the page gets a single answer and takes its new state from the
// host's listing, not from `change`.
void SettingsPage::save_discovery(json::Value change, ui::Window& window, Cx& cx) {
  run_host_call(
      api_client_,
      [id = workspace_id_, change = std::move(change)](
          const api::client::Client& api) -> core::Result<records::DiscoveryListing> {
        // A failed save returns here and skips the read, so the error shown is the save's own. The
        // parameter `api` does not hide the namespace: a name before `::` is looked up only among
        // namespaces and types.
        if (auto saved = api::client::save_discovery(api, id, change); !saved)
          return std::unexpected(std::move(saved.error()));
        return api::client::fetch_discovery(api, id, true);
      },
      [](SettingsPage& p, core::Result<records::DiscoveryListing> answer, ui::Window&, Cx& pcx) {
        // A failed save keeps the field as the user left it.
        if (!answer)
          p.discovery_error_ = api::failure_sentence(answer.error());
        else
          p.apply_discovery(std::move(*answer), pcx);
        // Saved or not, the sidebar reads the workspace's lists again.
        pcx.emit(NavRequest{nav_request::WorkspaceChanged{}});
        pcx.notify();
      },
      window, cx);
}

void SettingsPage::apply_discovery(records::DiscoveryListing listing, Cx& cx) {
  std::string text;
  // The line break goes before each folder but the first, so "~/a" and "~/b" become two lines with
  // no empty one at the end.
  for (const auto& r : listing.config.roots) text += (text.empty() ? "" : "\n") + r;
  // Must run before `discovery_` is replaced, as it compares the old folders with the new. Changed
  // folders, or the first listing, leave a text for the next render to put into the field.
  // Unchanged folders, as after a depth or mode change, only settle the draft, so a half-typed
  // folder stays in the field.
  if (!discovery_ || discovery_->config.roots != listing.config.roots) pending_folders_ = roots_draft_.shown(cx.app(), text);
  else roots_draft_.settle(cx.app(), text, cx.app().read(folders_input_).text());
  discovery_error_.reset();
  discovery_ = std::move(listing);
}

// When the workspace has an `appearance`, that alone decides, even if `icon` is set too; `icon`
// counts only without one. The menu offers "Reset icon" by this answer.
bool SettingsPage::has_custom_icon() const {
  if (!workspace_) return false;
  if (workspace_->appearance) return workspace_->appearance->custom.has_value();
  return workspace_->icon.has_value();
}

// One pass finds this page's workspace and the first other one, which the page switches to after a
// deletion. For the page of "b" in the list "a", "b", "c", the other is "a"; with "b" alone there
// is none, and deleting is not offered.
void SettingsPage::set_workspaces(const std::vector<records::WorkspaceSummary>& workspaces,
                                  std::shared_ptr<const ui::RenderImage> picture, bool listing_loaded, Cx& cx) {
  std::optional<records::WorkspaceSummary> found;
  std::optional<std::string> other;
  for (const auto& w : workspaces) {
    if (w.id == workspace_id_ && !found) found = w;
    if (w.id != workspace_id_ && !other) other = w.id;
  }
  // A listing that changes nothing ends here without a redraw. Pictures are compared by pointer,
  // so a newly made image counts as a change even if it looks the same.
  if (listing_loaded == workspaces_loaded_ && found == workspace_ && other == other_workspace_id_ && picture == icon_image_) return;
  // The name field follows the host's name when it changes under the page.
  if (found && (!workspace_ || workspace_->name != found->name)) pending_name_ = name_draft_.shown(cx.app(), found->name);
  // A name still waiting for its render is dropped when the workspace has left the list.
  if (!found) pending_name_.reset();
  workspace_ = std::move(found);
  other_workspace_id_ = std::move(other);
  icon_image_ = std::move(picture);
  workspaces_loaded_ = listing_loaded;
  cx.notify();
}

// Static, with the page as its argument, so it can also be handed to `open_popup_menu` as the
// callback that closes the menu. The slot is closed while it still holds the menu and emptied
// afterwards.
void SettingsPage::close_menu(SettingsPage& page) {
  views::ui::close_menu_slot(page.icon_menu_);
  page.icon_menu_.reset();
}

void SettingsPage::open_workspace_icon_menu(ui::Window& window, Cx& cx) {
  if (!workspace_) return;
  // The button is a toggle: a click while the menu is open closes it and opens nothing.
  if (icon_menu_.has_value()) {
    close_menu(*this);
    cx.notify();
    return;
  }
  const Look look(cx.app());
  // The box is the shared cell given to the canvas inside the icon button in `render`. For a 40 by
  // 40 button at (100, 50) and no zoom, the menu's point is (140, 94): the right edge, and 4 below
  // the bottom.
  const ui::Bounds& b = *icon_box_;
  // The menu hangs under the button, right edges aligned.
  const ui::Point at{b.origin.x + b.size.width, b.origin.y + b.size.height + look.zoomed(4)};
  // The press on the button that just closed the menu closes it for good.
  if (menu::consume_recent_dismissal(cx.app(), at)) return;
  // The entries hold the page weakly, so an open menu does not keep it alive; the result of an
  // update on a page that is gone is ignored.
  const auto weak = cx.weak_view();
  std::vector<menu::MenuEntry> entries;
  entries.push_back(menu::MenuEntry::item("Change icon\u2026")
                        .with_icon(menu::MenuIcon::named("image-plus"))
                        .on_select([weak](ui::Window& w, ui::App& app) {
                          (void)weak.update_in(app, w, [&](SettingsPage& p, Cx& pcx) { p.open_icon_picker(w, pcx); });
                        }));
  if (has_custom_icon())
    entries.push_back(menu::MenuEntry::item("Reset icon")
                          .with_icon(menu::MenuIcon::named("archive"))
                          .on_select([weak](ui::Window& w, ui::App& app) {
                            (void)weak.update_in(app, w, [&](SettingsPage& p, Cx& pcx) { p.reset_icon(w, pcx); });
                          }));
  auto opened =
      menu::open_popup_menu(at, look.zoomed(200), std::move(entries), window, cx, &SettingsPage::close_menu);
  // The point computed above is the button's right edge, so the menu's top right corner is pinned
  // there and the menu extends to the left.
  menu::anchor_menu(opened, ui::Corner::TopRight, cx.app());
  views::ui::close_menu_slot(icon_menu_);
  icon_menu_ = std::move(opened);
  cx.notify();
}

// Runs an icon request under the same `saving_` flag as a rename, so `commit_name` sends nothing
// until the answer is in. An icon error stays on the page until a later change made through this
// method succeeds.
void SettingsPage::run_icon_change(std::function<core::Result<void>(const api::client::Client&)> call,
                                   ui::Window& window, Cx& cx) {
  saving_ = true;
  cx.notify();
  run_host_call(
      api_client_, std::move(call),
      [](SettingsPage& p, core::Result<void> outcome, ui::Window&, Cx& pcx) {
        p.saving_ = false;
        if (outcome)
          p.icon_error_.reset();
        else
          p.icon_error_ = api::failure_sentence(outcome.error());
        pcx.emit(NavRequest{nav_request::WorkspaceChanged{}});
        pcx.notify();
      },
      window, cx);
}

// The picker gets the workspace's present look and does its own saving through `save_icon`.
// Neither `saving_` nor `icon_error_` is touched on this path, unlike in `reset_icon`.
void SettingsPage::open_icon_picker(ui::Window& window, Cx&) {
  if (!workspace_) return;
  icon_picker::EntityIcon target;
  target.appearance = workspace_->appearance;
  target.name = workspace_->name;
  target.kind = entity_icon::IconKind::Workspace;
  // The closure shares ownership of the image, so the picture stays valid in the picker even if
  // `set_workspaces` replaces `icon_image_` meanwhile. It is already decoded, hence reported as
  // ready at once.
  if (icon_image_)
    target.picture = ui::ImageSource::custom([pic = icon_image_](ui::Window&, ui::App&) {
      return ui::ImageLoadResult{ui::ImageLoadResult::State::Ready, pic, {}};
    });
  // Needs only the app, not the page, so a save that finishes after the user has left the settings
  // still redraws the windows.
  auto saved = [](ui::Window&, ui::App& app) { on_icon_saved(app); };
  (void)icon_picker::open_picker(std::move(target), icon_picker::save_icon(3, workspace_id_, api_client_), std::move(saved),
                                  window);
}

void SettingsPage::on_icon_saved(ui::App& app) {
  // Once the host took the change: every window draws again, so the new icon shows wherever the
  // workspace is drawn.
  app.refresh_windows();
}

void SettingsPage::reset_icon(ui::Window& window, Cx& cx) {
  run_icon_change([id = workspace_id_](const api::client::Client& api) { return api::client::delete_icon(api, "workspaces", id); },
                  window, cx);
}

// Static and given all it needs as arguments, so the prompt can submit without reaching into the
// page. `delete_workspace` returns a callable, which is run at once with the typed text; no
// comparison with the name is made in this method itself.
core::Result<void> SettingsPage::confirm_delete_workspace(const api::client::Client& api, const std::string& workspace_id,
                                                          const std::string& name, std::string_view typed) {
  return tasks::prompts::delete_workspace(api, workspace_id, name)(std::string(typed));
}

void SettingsPage::ask_delete_workspace(ui::Window& window, Cx& cx) {
  // Deleting is offered only while another workspace is there to move to.
  if (!workspace_ || workspace_id_.empty() || !other_workspace_id_) return;
  // Copied, because the prompt stays open after this method returns and a new listing may replace
  // `workspace_` meanwhile. The title, the hint and the submit call thus agree on one name.
  const std::string name = workspace_->name;
  dialogs::PromptRequest request;
  request.title = "Delete " + name + "?";
  request.hint = "This permanently deletes the workspace. It must have no spaces, groups or conversations in Documents "
                 "left. Type \u201c" + name + "\u201d to confirm.";
  request.placeholder = name;
  request.submit_label = "Delete workspace";
  request.keep_draft = false;
  request.on_submit = std::make_shared<const dialogs::PromptSubmit>(
      [api = api_client_, id = workspace_id_, name](std::string typed) { return confirm_delete_workspace(api, id, name, typed); });
  // The workspace to go to is fixed when the prompt opens; later listings do not change it. If the
  // page is gone by then, no switch is requested.
  request = std::move(request).then([weak = cx.weak_view(), other = *other_workspace_id_](ui::Window&, ui::App& app) {
    (void)weak.update(app, [&](SettingsPage&, Cx& pcx) { pcx.emit(NavRequest{nav_request::SwitchWorkspace{other}}); });
  });
  dialogs::open_prompt(std::move(request), window);
}

void SettingsPage::open_first_location(Cx& cx) { cx.emit(NavRequest{nav_request::OpenPage{PageLocation{page_location::Home{}}}}); }

ui::AnyElement SettingsPage::render(ui::Window& window, Cx& cx) {
  // Recorded at each render for the input events, which reach the page without a window; see
  // `in_window` in the constructor.
  window_ = window.handle();
  // The host's texts take a field's place, but never under the user's typing: a focused field
  // keeps what it holds.
  const auto take = [&](std::optional<std::string>& pending, const ui::View<ui::kit::InputState>& input) {
    // The pending text is taken out before the focus test, so a text that meets a focused field is
    // dropped and not tried again at the next render.
    auto text = std::exchange(pending, std::nullopt);
    if (!text || cx.app().read(input).focus_handle().is_focused(window)) return;
    ui::set_input_text(cx.app(), input, *text, &window);
  };
  take(pending_name_, name_input_);
  take(pending_folders_, folders_input_);
  const Look look(cx.app());
  const auto& c = look.c();
  auto& app = cx.app();
  const std::string title = workspace_ ? workspace_->name : "Workspace";
  // Makes a click handler for a given location. The location is copied into it and the page is
  // held weakly, so the crumb does not keep the page alive.
  auto open = [weak = cx.weak_view()](PageLocation location) {
    return [weak, location](ui::Window&, ui::App& a) {
      (void)weak.update(a, [&](SettingsPage&, Cx& pcx) { pcx.emit(NavRequest{nav_request::OpenPage{location}}); });
    };
  };
  // Each crumb is its page's link as well: dragged as that page, opened in a new tab.
  auto open_home = [weak = cx.weak_view()](ui::Window&, ui::App& a) {
    (void)weak.update(a, [&](SettingsPage& p, Cx& pcx) { p.open_first_location(pcx); });
  };
  std::vector<ui::BreadcrumbItem> crumbs = {{title, std::move(open_home), PageLocation{page_location::Home{}}},
                                       {"Settings", open(page_location::Settings{workspace_id_}),
                                        PageLocation{page_location::Settings{workspace_id_}}}};

  std::vector<ui::AnyElement> details;
  // There are three states here. Before the list has loaded, the card holds an empty block 66
  // high; once it has loaded without this workspace, the block says so; otherwise the rows are
  // drawn.
  if (!workspace_) {
    auto block = ui::div().min_h(look.px(66)).flex_row().items_center().justify_center();
    if (workspaces_loaded_)
      block = std::move(block).text_size(look.px(13)).text_color(hsla(c.fg_subtle())).child(ui::text("This workspace no longer exists."));
    details.push_back(ui::AnyElement(std::move(block)));
  } else {
    std::optional<ui::ImageSource> image;
    if (icon_image_)
      image = ui::ImageSource::custom([pic = icon_image_](ui::Window&, ui::App&) {
        return ui::ImageLoadResult{ui::ImageLoadResult::State::Ready, pic, {}};
      });
    // The canvas among its children records the button's bounds, from which
    // `open_workspace_icon_menu` places the menu. Hiding the overflow clips a square picture to
    // the rounded corners.
    auto icon_button = ui::div()
                           .id("workspace-icon")
                           .relative()
                           .flex_row()
                           .items_center()
                           .justify_center()
                           .size(look.px(40))
                           .rounded(look.px(8))
                           .border(1)
                           .border_color(hsla(c.line()))
                           .bg(hsla(c.panel()))
                           .overflow_hidden()
                           .cursor_pointer()
                           .opacity(saving_ ? 0.5f : 1.0f)
                           .child(ui::make_shared_cell_canvas(icon_box_))
                           .child(entity_icon::render_icon(
                               app, {workspace_->appearance, workspace_->name, std::move(image), entity_icon::IconKind::Workspace}, 38))
                           .on_click(cx.listener([](SettingsPage& p, const ui::ClickEvent&, ui::Window& w, Cx& pcx) {
                             p.open_workspace_icon_menu(w, pcx);
                           }));
    auto icon_column = ui::div().flex_col().items_end().gap(ui::rems(0.25f)).child(std::move(icon_button));
    if (icon_error_) icon_column = std::move(icon_column).child(render_setting_hint(app, *icon_error_));
    details.push_back(ui::AnyElement(render_setting_row(app, "Icon", "Any image, or a favicon (.ico). Shown in the workspace switcher",
                                                        ui::AnyElement(std::move(icon_column)), false)));
    // The frame is drawn by this outer box, so the input's own appearance is switched off. The red
    // border and the hint below both follow `name_error_`, so they come and go together.
    auto name_column = ui::div().flex_col().items_end().gap(ui::rems(0.25f)).child(
        ui::div()
            .id("workspace-name")
            .flex_row()
            .items_center()
            .w(look.px(240))
            .h(look.px(32))
            .rounded(look.px(8))
            .border_1()
            .border_color(hsla(name_error_ ? c.danger() : c.line()))
            .bg(hsla(c.panel()))
            .px(ui::rems(0.25f))
            .child(ui::kit::text_input(name_input_).id("workspace-name-input").appearance(false).text_size(look.zoomed(13))));
    if (name_error_) name_column = std::move(name_column).child(render_setting_hint(app, *name_error_));
    details.push_back(ui::AnyElement(render_setting_row(app, "Name", std::nullopt, ui::AnyElement(std::move(name_column)), false)));
    // The final `true` goes to the card's last row; the rows above pass `false`. A row added below
    // this one has to take it over.
    details.push_back(ui::AnyElement(render_setting_row(
        app, "Spaces", "Top-level spaces in this workspace",
        ui::AnyElement(ui::div().id("workspace-space-count").text_size(look.px(13)).text_color(hsla(c.fg_muted()))
                           .child(ui::text(std::to_string(workspace_->space_count)))),
        true)));
  }

  auto column = ui::div()
                    .id("workspace-settings-column")
                    .flex_col()
                    .w_full()
                    .max_w(look.px(640))
                    .mx_auto()
                    .pt(look.px(64))
                    .pb(look.px(80))
                    .px(ui::rems(1.5f))
                    .child(workspace_heading(app))
                    .child(section(app, "Details", "How this workspace shows in the workspace switcher and the sidebar",
                                   ui::AnyElement(views::ui::render_settings_card(app, std::move(details))), true));
  // Repositories and deletion need a known workspace, so a page that is still loading, or whose
  // workspace is gone, ends after the details card.
  if (workspace_) {
    column = std::move(column).child(render_repositories(cx));
    std::optional<ui::AnyElement> control;
    std::string description = "The only workspace can't be deleted; create another one first";
    // The same condition is tested again in `ask_delete_workspace`, since the list may change
    // between this drawing and the click. Without another workspace the row keeps its text but
    // gets no button.
    if (other_workspace_id_) {
      description = "Permanently delete this workspace. It must be empty first";
      const auto danger = hsla(c.danger());
      auto faint = danger;
      // A tenth of the danger colour's own alpha: an opaque colour becomes a hover background of
      // 0.1.
      faint.a *= 0.1f;
      control = ui::AnyElement(ui::div()
                                   .id("delete-workspace")
                                   .flex_row()
                                   .items_center()
                                   .h(look.px(32))
                                   .px(ui::rems(0.75f))
                                   .rounded(ui::px(9999))
                                   .text_size(look.px(13))
                                   .font_weight(500)
                                   .text_color(danger)
                                   .cursor_pointer()
                                   .hover(ui::HoverStyle().bg(faint))
                                   .child(ui::text("Delete workspace"))
                                   .on_click(cx.listener([](SettingsPage& p, const ui::ClickEvent&, ui::Window& w, Cx& pcx) {
                                     p.ask_delete_workspace(w, pcx);
                                   })));
    }
    std::vector<ui::AnyElement> rows;
    rows.push_back(ui::AnyElement(render_setting_row(app, "Delete workspace", description, std::move(control), true)));
    column = std::move(column).child(section(app, "Danger zone", "What cannot be undone",
                                             ui::AnyElement(views::ui::render_settings_card(app, std::move(rows))), false));
  }

  // A settings search that landed on one of the rows above brings it to the middle.
  follow_jump_target(scroll_, window, cx);
  // The zero minimum height lets the page shrink to its window, so a long column overflows inside
  // the scroll area and the header stays in place.
  return ui::AnyElement(ui::div()
                            .id("workspace-settings")
                            .flex_col()
                            .size_full()
                            .relative()
                            .min_h(ui::px(0))
                            .child(ui::render_page_header(app, std::move(crumbs), ui::AnyElement(),
                                                              ui::AnyElement()))
                            .child(ui::render_scroll_area("settings-scroll", scroll_, ui::AnyElement(std::move(column))))
                            .child(views::ui::render_open_menu(app, icon_menu_)));
}

namespace {

// The depth a repository may lie below a folder, and what the sidebar lists.
constexpr std::uint32_t kDepths[] = {1, 2, 3, 4};
// Ties together the three forms of one mode: the value compared with the host's config, the word
// sent when it is picked, and the label on its pill.
struct ModeOption {
  records::DiscoveryMode mode;
  const char* word;
  const char* label;
};
// The position in this table is the pill's index, used both for the labels and in the click
// handler. A click on the third pill, index 2, sends "all"; reordering the entries moves the pills
// and their words together.
constexpr ModeOption kModes[] = {{records::DiscoveryMode::Curated, "curated", "My spaces"},
                                 {records::DiscoveryMode::Both, "both", "Both"},
                                 {records::DiscoveryMode::All, "all", "Every repository"}};

}  // namespace

std::vector<std::string> discovery_status_lines(const records::DiscoveryListing& listing) {
  std::vector<std::string> lines;
  // The count appears only when folders are configured, so a workspace without any does not report
  // that nothing was found. Notes on problems are added in either case: two folders, five
  // repositories and one note give two lines.
  if (!listing.config.roots.empty()) lines.push_back(std::to_string(listing.repositories.size()) + " repositories found.");
  for (auto& note : records::DiscoveryRoot::collect_problem_notes(listing.roots)) lines.push_back(std::move(note));
  return lines;
}

// Draws from `discovery_` and `discovery_error_` together. A listing gives the controls, neither
// gives placeholders, and an error adds its text below the card. After a failed save both are set,
// so the controls stay usable above the error.
ui::AnyElement SettingsPage::render_repositories(Cx& cx) {
  ui::App& app = cx.app();
  const Look look(app);
  const auto& c = look.c();
  std::vector<ui::AnyElement> rows;
  if (discovery_) {
    const auto& config = discovery_->config;
    auto folders = ui::div()
                       .id("workspace-roots")
                       .w(look.px(280))
                       .rounded(look.px(8))
                       .border_1()
                       .border_color(hsla(c.line()))
                       .bg(hsla(c.panel()))
                       .px(ui::rems(0.25f))
                       .child(ui::kit::text_input(folders_input_).id("workspace-roots-input").appearance(false).text_size(look.zoomed(13)));
    rows.push_back(ui::AnyElement(
        render_setting_row(app, "Folders", "One per line, e.g. ~/projects", ui::AnyElement(std::move(folders)), false)));
    std::vector<std::string> depth_labels;
    // Starts one past the last index, which selects nothing. A configured depth of 3 selects index
    // 2; a depth of 6 is not in the table, so no pill is marked and all four can be clicked.
    std::size_t depth_selected = std::size(kDepths);
    for (std::size_t i = 0; i < std::size(kDepths); ++i) {
      depth_labels.push_back(std::to_string(kDepths[i]));
      if (kDepths[i] == config.depth) depth_selected = i;
    }
    auto weak = cx.weak_view();
    auto depth = views::ui::render_segmented_choice(app, "discovery-depth", std::move(depth_labels), depth_selected,
                                         [weak](bool disabled, std::size_t i, ui::Window& w, ui::App& a) {
                                           (void)weak.update(a, [&](SettingsPage& p, Cx& pcx) {
                                             // The handler gets the pill's index, which must be
                                             // read from the same table that the labels were built
                                             // from.
                                             p.on_discovery_depth_option(disabled, kDepths[i], w, pcx);
                                           });
                                         });
    rows.push_back(ui::AnyElement(render_setting_row(app, "Depth", "How many levels below a folder a repository may be",
                                                     std::move(depth), false)));
    std::vector<std::string> mode_labels;
    // As with the depth, a mode missing from the table leaves the choice without a marked pill.
    std::size_t mode_selected = std::size(kModes);
    for (std::size_t i = 0; i < std::size(kModes); ++i) {
      mode_labels.emplace_back(kModes[i].label);
      if (kModes[i].mode == config.mode) mode_selected = i;
    }
    auto mode = views::ui::render_segmented_choice(app, "discovery-mode", std::move(mode_labels), mode_selected,
                                        [weak](bool disabled, std::size_t i, ui::Window& w, ui::App& a) {
                                          (void)weak.update(a, [&](SettingsPage& p, Cx& pcx) {
                                            p.on_discovery_mode_option(disabled, kModes[i].word, w, pcx);
                                          });
                                        });
    const auto lines = discovery_status_lines(*discovery_);
    // This is the card's last row only when no status lines follow it, hence `lines.empty()` where
    // the other rows pass a fixed value.
    rows.push_back(ui::AnyElement(render_setting_row(app, "Sidebar", "A repository becomes a space when you first open it",
                                                     std::move(mode), lines.empty())));
    for (auto& line : render_text_rows(app, "discovery-status-", lines)) rows.push_back(std::move(line));
  } else if (!discovery_error_) {
    // One placeholder for each control row, 66 high for the folders and 26 for the two pill rows,
    // so the card changes little in height when the listing arrives.
    rows.push_back(ui::AnyElement(render_placeholder_row(app, "roots", look.zoomed(240), look.zoomed(66), false)));
    rows.push_back(ui::AnyElement(render_placeholder_row(app, "depth", look.zoomed(120), look.zoomed(26), false)));
    rows.push_back(ui::AnyElement(render_placeholder_row(app, "mode", look.zoomed(260), look.zoomed(26), true)));
  }
  auto content = ui::div().flex_col().child(views::ui::render_settings_card(app, std::move(rows)));
  // Placed outside the card and tested apart from the listing, so it shows below the placeholders'
  // former place after a failed first read and below the live controls after a failed save.
  if (discovery_error_)
    content = std::move(content).child(ui::div().px(ui::rems(1)).pt(ui::rems(0.5f)).child(render_setting_hint(app, *discovery_error_)));
  return ui::AnyElement(section(app, "Repositories",
                                "Folders on this host whose git repositories are listed in the sidebar without adding each one as a space",
                                ui::AnyElement(std::move(content)), false));
}

std::optional<ui::AnyView> build_settings_page(const PageRequest& request, ui::App& app) {
  const auto* location = std::get_if<page_location::Settings>(&request.location);
  // A location of another kind is not an error: the empty result tells the caller that this page
  // does not serve the request.
  if (!location) return std::nullopt;
  return ui::AnyView(
      app.new_view<SettingsPage>([&](Cx& cx) { return SettingsPage(host_api(app), location->workspace, cx); }));
}

}  // namespace views::pages::settings
