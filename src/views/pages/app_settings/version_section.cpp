// The Updates page: the version the host runs, a newer release and what changed, an install under
// way, or how to update a source checkout by hand. Everything comes from the host's last update
// status; nothing here calls the host while it draws.
#include <fmt/format.h>

#include "core/text.hpp"
#include "ui/kit/button.hpp"
#include "views/common/open_outside.hpp"
#include "views/common/forge_text/forge_text.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"
#include "views/model/strings/text_lists.hpp"
#include "views/pages/app_settings/app_settings_page.hpp"
#include "views/pages/app_settings/settings_rules.hpp"
#include "views/pages/settings/row_cards.hpp"
#include "views/pages/settings/sections.hpp"

namespace views::pages::app_settings {

namespace {

using ui::hsla;
using ui::Look;

// Absent parts are dropped before a join with this separator, so a missing date or reason leaves
// no stray dot behind.
constexpr std::string_view kDot = " \u00b7 ";

// Stacks an optional headline over one bulleted line per section. Both may be missing, in which
// case the result is an empty column; the caller decides whether there is a summary to draw at
// all.
ui::Div summary_block(const Look& look, const records::ChangelogSummary& summary) {
  const auto& c = look.c();
  auto block = ui::div().flex_col().gap(ui::px(2));
  if (summary.headline)
    block = std::move(block).child(ui::div()
                                       .mb(ui::rems(0.25f))
                                       .text_size(look.px(13))
                                       .line_height(look.px(20))
                                       .text_color(hsla(c.fg_muted()))
                                       .whitespace_normal()
                                       .child(ui::text(*summary.headline)));
  for (const auto& line : summary.sections)
    block = std::move(block).child(ui::div()
                                       .flex_row()
                                       .items_center()
                                       .gap(ui::rems(0.5f))
                                       .child(ui::div().flex_none().size(look.px(4)).rounded_full().bg(hsla(c.fg_faint())))
                                       .child(ui::div()
                                                  .text_size(look.px(12))
                                                  .line_height(look.px(20))
                                                  .text_color(hsla(c.fg_subtle()))
                                                  .child(ui::text(line))));
  return block;
}

// Returns a plain Div rather than a finished element so callers can go on styling it: the progress
// row lets it stretch and shrink next to the Copy button, and the git row adds a top margin.
ui::Div mono_chip(const Look& look, std::string text) {
  const auto& c = look.c();
  return ui::div()
      .font_family("monospace")
      .text_size(look.px(12))
      .text_color(hsla(c.fg()))
      .bg(hsla(c.panel()))
      .rounded(look.px(6))
      .py(ui::rems(0.5f))
      .px(ui::rems(0.75f))
      .child(ui::text(std::move(text)));
}

}  // namespace

// Builds the section from top to bottom and returns its rows in display order. Without a status it
// returns early with a single row: an error with Retry, a placeholder, or a note about an older
// server. With a status, the version row comes first, followed by the restart, release, progress
// and git rows whose conditions hold; these are tested separately, so several can show together.
std::vector<ui::AnyElement> AppSettingsPage::render_version_section(ui::Window&, ui::Context<AppSettingsPage>& cx) {
  ui::App& app = cx.app();
  const Look look(app);
  const auto& c = look.c();
  auto weak = cx.weak_view();
  std::vector<ui::AnyElement> out;
  // Points into settings_ instead of copying, so it and what is taken from it, such as summary,
  // are good for this draw only. Handlers that run later copy the strings they need.
  const records::UpdateStatus* status = settings_.updates.update_status ? &*settings_.updates.update_status : nullptr;
  // A stored status wins over an error: if a read fails while an earlier status is still held, the
  // section goes on showing that status and the error does not appear here.
  if (!status && settings_.updates_error) {
    auto again = ui::kit::button("updates-retry", "Retry")
                     .size(ui::kit::ButtonSize::Small)
                     .on_click(cx.listener([](AppSettingsPage& p, const ui::ClickEvent&, ui::Window&, ui::Context<AppSettingsPage>& pcx) {
                       tasks::load_update_status_again(p, pcx, p.connection_);
                     }));
    out.push_back(ui::AnyElement(ui::div().id("version-row").flex_col().child(settings::render_setting_row(
        app, "Version", *settings_.updates_error, ui::AnyElement(std::move(again)), true))));
    return out;
  }
  // Tested after the error, so a failed read shows its reason rather than a placeholder.
  // updates_answered separates still waiting from an answer that carried no status.
  if (!status && !settings_.updates_answered) {
    out.push_back(ui::AnyElement(settings::render_placeholder_row(app, "version", look.zoomed(120), look.zoomed(28), true, false)));
    return out;
  }
  if (!status) {
    out.push_back(ui::AnyElement(settings::render_setting_row(
        app, "Version", "This host cannot say whether a newer version exists (an older server)", std::nullopt, true)));
    return out;
  }
  // Status is not null from here on. These flags are worked out once so the rows agree with each
  // other: can_check picks between the check button and the git row, and failed_install suppresses
  // the restart row while it brings up the retry button.
  const UpdateConditions is = update_conditions(status);
  // Turns a callable taking the page and its context into a click handler through wrap_handler. It
  // holds cx by reference, so it must be used during this call and not stored in a handler.
  auto on_page = [&cx](auto f) { return AppSettingsPage::wrap_handler(cx, std::move(f)); };

  // Version.
  std::optional<ui::AnyElement> check;
  if (is.can_check)
    check = ui::AnyElement(ui::kit::button("check-updates", settings_.updates.checking_updates ? "Checking\u2026" : "Check for updates")
                               .size(ui::kit::ButtonSize::Small)
                               .on_click(on_page([](AppSettingsPage& p, auto& pcx) { p.check_for_updates(pcx); })));
  // Under the button, what the last check came to: a check that found the same status leaves
  // the rest of the section as it was.
  if (check && settings_.updates.check_note && !settings_.updates.checking_updates) {
    const auto& note = *settings_.updates.check_note;
    check = ui::AnyElement(ui::div().flex_col().items_end().gap(ui::rems(0.25f)).child(std::move(*check)).child(
        ui::div()
            .id("check-updates-note")
            .max_w(look.px(240))
            .text_size(look.px(12))
            .text_color(hsla(note.failed ? c.danger() : c.fg_muted()))
            .whitespace_normal()
            .child(ui::text(note.text))));
  }
  // The row is titled by the version; a settings search for "Version" lights it all the same.
  out.push_back(ui::AnyElement(settings::apply_jump_highlight(
      app, "Version",
      ui::div().id("version-row").flex_col().child(
          settings::render_setting_row(app, "vasdel " + status->current, status->describe_install(), std::move(check), false)))));

  // Restart.
  if (status->enabled && status->restart_required && !is.failed_install)
    out.push_back(ui::AnyElement(settings::render_setting_row(
        app, status->installed + " is installed", "Restart to update from the sidebar's footer: terminals and agents keep running",
        std::nullopt, false)));

  // Release.
  std::optional<std::string> title;
  // The title and the four values declared here are filled by one of the three branches below and
  // drawn in one place afterwards. An empty title means there is nothing to say about a release,
  // and the block is left out.
  std::optional<std::string> description;
  std::optional<ui::AnyElement> control;
  const records::ChangelogSummary* summary = nullptr;
  std::optional<ui::AnyElement> body;
  // A newer release takes precedence over the notes of the running one. The dereference below
  // relies on newer_release being set only when the status holds a latest release.
  if (is.newer_release) {
    const auto& latest = *status->latest;
    title = "vasdel " + latest.version + " is available";
    std::string dated = core::join(
        ::strings::collect_present(std::array<std::optional<std::string>, 2>{
            release_date(latest.published_at), latest.prerelease ? std::optional<std::string>("prerelease") : std::nullopt}),
        kDot);
    std::optional<std::string> reason;
    if (status->self_update) reason = status->self_update->reason;
    // An empty dated becomes an absent part, because an empty string would still count as present
    // and put a dot before the reason.
    auto line = core::join(::strings::collect_present(std::array<std::optional<std::string>, 2>{
                               dated.empty() ? std::nullopt : std::optional<std::string>(std::move(dated)), std::move(reason)}),
                           kDot);
    if (!line.empty()) description = std::move(line);
    if (status->self_update && status->self_update->available) {
      // Copied because the click comes after this draw, when the status may have been replaced.
      // The handler asks for the version its button was drawn for, even if latest has moved on.
      const std::string version = latest.version;
      control = ui::AnyElement(
          ui::div()
              .flex_row()
              .items_center()
              .gap(ui::rems(0.5f))
              .child(ui::kit::button("open-release", "Release page").size(ui::kit::ButtonSize::Small).on_click(views::ui::open_url_on_click(latest.url)))
              .child(ui::kit::button("update-now", is.installing ? "Updating\u2026" : "Update now")
                         .size(ui::kit::ButtonSize::Small)
                         .primary()
                         .loading(is.installing)
                         .on_click(on_page([version](AppSettingsPage& p, auto& pcx) { p.install_update(version, pcx); }))));
    } else {
      control = ui::AnyElement(ui::kit::button("open-release", "Get it").size(ui::kit::ButtonSize::Small).on_click(views::ui::open_url_on_click(latest.url)));
    }
    // The summary comes from the first change, and only if that is the latest release. With latest
    // 2.1 and a first change of 2.0 no summary is drawn, since it would describe another release
    // than the title does.
    if (!status->changes.empty() && status->changes.front().version == latest.version && status->changes.front().summary)
      summary = &*status->changes.front().summary;
    if (!status->changes.empty()) {
      auto list = ui::div().flex_col().pb(ui::rems(0.75f));
      for (std::size_t i = 0; i < status->changes.size(); ++i) {
        const auto& change = status->changes[i];
        // opened_changes_ holds the entries toggled away from their default, not the ones that are
        // open. The first entry defaults to open: absent from the set gives false != true, so
        // open; present gives true != true, so closed. For later entries the comparison is with
        // false, so being in the set means open. An entry pushed out of first place by a newer one
        // therefore flips its state.
        const bool open = opened_changes_.contains(change.version) != (i == 0);
        auto header = ui::div()
                          .id("change-" + change.version)
                          .flex_row()
                          .items_center()
                          .gap(ui::rems(0.5f))
                          .h(look.px(32))
                          .rounded(look.px(6))
                          .px(ui::rems(0.5f))
                          .cursor_pointer()
                          .hover(ui::HoverStyle().bg(hsla(c.hover())))
                          .on_click(on_page([v = change.version](AppSettingsPage& p, auto& pcx) { p.toggle_change(v, pcx); }))
                          .child(ui::make_caret_icon(app, open))
                          .child(ui::div().text_size(look.px(13)).font_medium().text_color(hsla(c.fg())).child(ui::text(change.version)));
        if (auto date = release_date(change.published_at))
          header = std::move(header).child(ui::div().text_size(look.px(12)).text_color(hsla(c.fg_subtle())).child(ui::text(*date)));
        if (change.prerelease)
          header = std::move(header).child(ui::div().text_size(look.px(12)).text_color(hsla(c.fg_faint())).child(ui::text("prerelease")));
        if (!change.url.empty())
          header = std::move(header).child(ui::div()
                                               .id("change-page-" + change.version)
                                               .ml_auto()
                                               .text_size(look.px(12))
                                               .text_color(hsla(c.fg_subtle()))
                                               .hover(ui::HoverStyle().text_color(hsla(c.fg())))
                                               .cursor_pointer()
                                               .child(ui::text("Release page"))
                                               .on_mouse_down(ui::MouseButton::Left, [](const ui::MouseDownEvent&, ui::Window& w, ui::App&) {
                                                 // The link lies inside the header, whose click opens
                                                 // or closes the entry. Stopping the press here keeps
                                                 // it from reaching the header, so following the link
                                                 // leaves the entry as it was.
                                                 w.stop_propagation();
                                               })
                                               .on_click(views::ui::open_url_on_click(change.url)));
        list = std::move(list).child(std::move(header));
        if (open) {
          auto notes = ui::div().pl(look.px(28)).pr(ui::rems(0.5f)).pt(ui::rems(0.25f)).pb(ui::rems(0.75f));
          if (change.changelog)
            notes = std::move(notes).child(forge_text::render_forge_text(app, "change-notes-" + change.version, *change.changelog));
          else
            notes = std::move(notes).child(ui::div().text_size(look.px(12)).text_color(hsla(c.fg_faint())).child(
                ui::text("This release's notes say nothing about what changed.")));
          list = std::move(list).child(std::move(notes));
        }
      }
      // Set even while the list is to stay hidden: the presence of body is what brings up the "See
      // all changes" toggle further down.
      body = ui::AnyElement(std::move(list));
    }
  } else if (status->running && (status->running->changelog || status->running->summary)) {
    const auto& running = *status->running;
    title = is.up_to_date ? std::string("You're on the latest version") : "What " + status->current + " changed";
    description = release_date(running.published_at);
    if (running.summary) summary = &*running.summary;
    if (running.changelog)
      body = ui::AnyElement(forge_text::render_forge_text(app, "running-notes-" + running.version, *running.changelog));
  } else if (is.up_to_date) {
    // With no notes for the running release the block is the title alone, without description,
    // control or toggle.
    title = "You're on the latest version";
  }
  if (title) {
    auto block = ui::div().id("release-block").flex_col().pb(ui::rems(1));
    // The line under the block goes with the git row, which is added later under the same
    // condition.
    if (!is.can_check) block = std::move(block).border_b(1).border_color(hsla(c.line()).scale_alpha(0.6f));
    block = std::move(block).child(settings::render_setting_row(app, *title, description, std::move(control), true));
    if (summary) block = std::move(block).child(summary_block(look, *summary));
    if (body) {
      block = std::move(block).child(ui::div()
                                         .id("see-all-changes")
                                         .mt(ui::rems(0.5f))
                                         .text_size(look.px(12))
                                         .font_medium()
                                         .text_color(hsla(c.accent()))
                                         .cursor_pointer()
                                         .child(ui::text(show_all_changes_ ? "Hide the changes" : "See all changes"))
                                         .on_click(on_page([](AppSettingsPage& p, auto& pcx) { p.toggle_all_changes(pcx); })));
      if (show_all_changes_)
        block = std::move(block).child(ui::div().flex_col().mt(ui::rems(0.5f)).child(std::move(*body)));
    }
    out.push_back(ui::AnyElement(std::move(block)));
  }

  // Progress.
  if (status->self_update && status->self_update->progress) {
    const auto& progress = *status->self_update->progress;
    std::optional<ui::AnyElement> retry;
    // A retry asks for the version the progress is about, not for status->latest, which may be a
    // different one by now.
    const std::string version = progress.version;
    // Captures by reference, which holds because it is called just below within the same draw; the
    // click handler it makes keeps its own copy of version.
    auto retry_button = [&](std::string label) {
      return ui::AnyElement(ui::kit::button("retry-update", std::move(label))
                                .size(ui::kit::ButtonSize::Small)
                                .on_click(on_page([version](AppSettingsPage& p, auto& pcx) { p.install_update(version, pcx); })));
    };
    // A failed install is tested first and wins over the message test. The second case is
    // recognised by a phrase in the message text, so it depends on the host's wording: change that
    // phrase there and this button no longer appears.
    if (is.failed_install) retry = retry_button("Try again");
    else if (progress.message && progress.message->find("prompt was closed") != std::string::npos)
      retry = retry_button("Ask for the password again");
    std::optional<std::string> detail;
    // A failed install's message is left out of the row because it is drawn below in the danger
    // colour; setting it here as well would show it twice.
    if (!is.failed_install) detail = progress.message;
    auto block = ui::div().id("update-progress").flex_col().pb(ui::rems(1)).child(
        settings::render_setting_row(app, progress.describe_phase(), detail, std::move(retry), true));
    // The command is offered for copying only in the waiting phase; one that comes with another
    // phase is not drawn.
    if (progress.command && progress.phase == "waiting")
      block = std::move(block).child(
          ui::div()
              .flex_row()
              .items_start()
              .gap(ui::rems(0.5f))
              .mt(ui::rems(0.75f))
              .child(mono_chip(look, *progress.command).flex_1().min_w(ui::px(0)))
              .child(ui::kit::button("copy-update-command", "Copy")
                         .size(ui::kit::ButtonSize::Small)
                         .on_click([command = *progress.command](const ui::ClickEvent&, ui::Window&, ui::App& a) {
                           a.clipboard().write_text(command);
                         })));
    if (is.failed_install && progress.message)
      block = std::move(block).child(ui::div().mt(ui::rems(0.5f)).text_size(look.px(12)).text_color(hsla(c.danger())).whitespace_normal().child(
          ui::text(*progress.message)));
    out.push_back(ui::AnyElement(std::move(block)));
  }

  // Git.
  if (!is.can_check)
    out.push_back(ui::AnyElement(ui::div()
                                     .id("update-with-git")
                                     .flex_col()
                                     .pb(ui::rems(1))
                                     .child(settings::render_setting_row(
                                         app, "Update with git", "Pull the branch, then start vasdel again the way you started it",
                                         std::nullopt, true))
                                     .child(ui::div().flex_row().child(mono_chip(look, "git pull").mt(ui::rems(0.75f))))));
  return out;
}

}  // namespace views::pages::app_settings
