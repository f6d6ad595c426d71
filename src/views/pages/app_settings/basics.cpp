// The Basics page: this computer's interface mode, the host's storage folder and tab names, and
// the first-run tour again.
#include "state/page_prefs.hpp"
#include "views/blocks/look.hpp"
#include "views/common/app/tab_chip.hpp"
#include "views/pages/app_settings/app_settings_page.hpp"
#include "views/pages/settings/row_cards.hpp"
#include "views/pages/settings/titled_blocks.hpp"
#include "views/pages/settings/sections.hpp"
#include "ui/kit/button.hpp"

namespace views::pages::app_settings {

namespace {

using ui::hsla;
using ui::Look;
using views::ui::ChoiceOption;

}  // namespace

// Builds the page anew from the stored interface mode and from settings_, one braced block per
// card, and returns the cards in the order they are pushed: Mode, Files, Tabs, Welcome tour. Mode
// and the tour do not look at the host's preferences. Files and Tabs both need
// settings_.preferences and show a load-state row in place of their controls until it is there.
std::vector<ui::AnyElement> AppSettingsPage::render_basics(ui::Window&, ui::Context<AppSettingsPage>& cx) {
  ui::App& app = cx.app();
  const Look look(app);
  const auto& c = look.c();
  // Click handlers run after this method has returned, so they capture this weak handle by value
  // and reach the page through update_in. The helper lambdas below capture locals by reference,
  // which holds only because they are called before the return; a handler must not capture them.
  auto weak = cx.weak_view();
  std::vector<ui::AnyElement> out;
  // Mode and Welcome tour pass this chip, both for the Computer scope. Files and Tabs, whose
  // values belong to the host, pass {} in its place.
  auto chip = [&](records::SettingsScope scope) {
    return std::optional<ui::AnyElement>(settings::render_scope_chip(app, scope, std::nullopt));
  };
  auto card = [&](std::vector<ui::AnyElement> rows) { return ui::AnyElement(views::ui::render_settings_card(app, std::move(rows))); };

  // Mode: this computer only, no host needed.
  {
    // The index given to the choice has to follow the order of its options: Dev is 0, Studio is 1.
    // Any mode other than Studio lights Dev.
    const bool studio = state::page_prefs::app_mode() == records::AppMode::Studio;
    auto control = views::ui::render_segmented_choice(
        app, "interface-mode", {{"dev", "Dev"}, {"studio", "Studio"}}, studio ? 1 : 0,
        [weak](bool disabled, const std::string& value, ui::Window& w, ui::App& a) {
          (void)weak.update_in(a, w, [&](AppSettingsPage& p, ui::Context<AppSettingsPage>& pcx) {
            // The choice reports an option's value, not its index. Only "studio" maps to Studio,
            // and any other value to Dev. The disabled flag is handed on unread, so
            // on_app_mode_option is where it has to be dealt with.
            p.on_app_mode_option(disabled, value == "studio" ? records::AppMode::Studio : records::AppMode::Dev, pcx);
          });
        });
    std::vector<ui::AnyElement> rows;
    // The closing true marks the last row of a card, and this card has just the one.
    rows.push_back(ui::AnyElement(settings::render_setting_row(
        app, "Interface mode",
        "Dev has terminals, worktrees and processes. Studio is for asking the AI and following along. Applies at once, on "
        "this computer only",
        ui::AnyElement(std::move(control)), true)));
    out.push_back(ui::AnyElement(settings::render_control_row(app, "Mode", "How this computer shows vasdel", true,
                                                              chip(records::SettingsScope::Computer), card(std::move(rows)))));
  }

  // Files: the host's storage folder.
  {
    const auto host = remote_host_name(app);
    // With a remote host named atlas the card's description ends in "on atlas", without one in "on
    // this host". The leading space is part of the suffix because it is joined straight onto the
    // text.
    const std::string suffix = host ? " on " + *host : std::string(" on this host");
    std::vector<ui::AnyElement> rows;
    const auto& prefs = settings_.preferences;
    // storage_error plays two parts. While there are no preferences it goes to the load-state row,
    // here and in the Tabs card; once they are there it marks the folder field as failed.
    if (!prefs) {
      rows.push_back(render_load_state_row(cx.app(), "storage", settings_.storage_error));
    } else if (prefs->default_storage_dir.empty()) {
      // An empty default folder is read as a host that does not report one. The row then only
      // explains this and offers no field to type in.
      rows.push_back(ui::AnyElement(settings::render_setting_row(
          app, "Storage folder", "This host does not say where it keeps its files (an older server)", std::nullopt, true)));
    } else {
      const bool failed = settings_.storage_error.has_value();
      // This div draws the frame and the input inside is told to draw none, so the border colour
      // is what shows a failure. The min_w of 0 lets the input shrink below the width of its text;
      // without it a long path could push past the 280 wide frame.
      auto field = ui::div()
                       .id("storage-field")
                       .flex_row()
                       .items_center()
                       .w(look.px(280))
                       .h(look.px(32))
                       .rounded(look.px(8))
                       .border_1()
                       .border_color(hsla(failed ? c.danger() : c.line()))
                       .bg(hsla(c.panel()))
                       .px(ui::rems(0.25f))
                       .text_size(look.px(12))
                       .child(ui::div().flex_1().min_w(ui::px(0)).child(
                           ui::kit::text_input(storage_input_).id("storage-input").appearance(false).text_size(look.zoomed(12))));
      // Builder calls take the moved element and hand it back, so the result has to be assigned
      // again. The same goes for control below.
      if (settings_.saving_storage) field = std::move(field).opacity(0.6f);
      auto control = ui::div().flex_col().items_end().gap(ui::rems(0.25f)).child(std::move(field));
      // At most one line goes under the field, and the error comes first: with a custom folder set
      // and an error present, the message shows and the "Use default" link does not. With neither
      // an error nor a custom folder nothing is added, as there is nothing to go back from.
      if (failed) {
        control = std::move(control).child(settings::render_setting_hint(app, *settings_.storage_error));
      } else if (prefs->custom_storage_dir) {
        control = std::move(control).child(views::ui::render_click_text(app, "storage-default", "Use default", [weak](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
                                                 (void)weak.update_in(a, w, [](AppSettingsPage& p, ui::Context<AppSettingsPage>& pcx) {
                                                   // nullopt asks for no custom folder at all, which
                                                   // differs from sending the default's path as a
                                                   // folder the user picked.
                                                   p.set_storage_folder(std::nullopt, pcx);
                                                 });
                                               }));
      }
      rows.push_back(ui::AnyElement(settings::render_setting_row(
          app, "Storage folder",
          "New worktrees go in <folder>/worktrees/<repository>/<branch>, attachments in <folder>/attachments. What is "
          "already there stays where it is",
          ui::AnyElement(std::move(control)), true)));
    }
    out.push_back(ui::AnyElement(settings::render_control_row(app, "Files", "Where vasdel keeps what it makes" + suffix,
                                                              false, {}, card(std::move(rows)))));
  }

  // Tabs: the host's naming, with a preview.
  {
    std::vector<ui::AnyElement> rows;
    const auto& prefs = settings_.preferences;
    if (!prefs) {
      // No choice to click before the host's value is known: a click then would overwrite it.
      rows.push_back(render_load_state_row(cx.app(), "tab-names", settings_.storage_error));
    } else {
      const std::string stored = prefs->tab_naming;
      // Folds the host's value into one of three known names, and both the lit option and the
      // preview work from the result, so they cannot disagree. A value not known here, say
      // "title", becomes "agent" and lights Name.
      const std::string naming = stored == "both" ? "both" : stored == "number" ? "number" : "agent";
      // Positions in the option list below: both is 0, agent 1, number 2. If the options are
      // reordered these must follow, or the wrong one is lit.
      const std::size_t selected = naming == "both" ? 0 : naming == "agent" ? 1 : 2;
      auto control = views::ui::render_segmented_choice(
          app, "tab-naming", {{"both", "Both"}, {"agent", "Name"}, {"number", "Number"}}, selected,
          [weak](bool disabled, const std::string& value, ui::Window& w, ui::App& a) {
            (void)weak.update_in(a, w, [&](AppSettingsPage& p, ui::Context<AppSettingsPage>& pcx) {
              p.on_tab_naming_option(disabled, value, pcx);
            });
          });
      // The upper half of the row, texts on the left and choice on the right. The row is put
      // together by hand because the preview has to sit below this line and still belong to the
      // same row.
      auto line = ui::div()
                      .flex_row()
                      .items_center()
                      .justify_between()
                      .gap(ui::rems(1))
                      .child(settings::render_setting_texts(app, "Tab names",
                                                            "Their name (the agent's title), their number, or both. A tab "
                                                            "you rename keeps your name; one without a name shows its number"))
                      .child(std::move(control));
      // Three example tabs as the tab strip draws them, named the chosen way.
      const auto named = naming == "both" ? records::TabNaming::Both
                         : naming == "number" ? records::TabNaming::Number
                                              : records::TabNaming::Agent;
      // Within this block chip hides the scope chip lambda of the same name and makes a sample tab
      // instead. It applies named to each sample, so all of them follow the host's naming.
      auto chip = [&](std::uint32_t number, std::optional<std::string_view> tool, std::optional<records::AgentActivity> status,
                      std::optional<std::string> name, bool selected) {
        // The number keeps the ids apart: tab-names-example-1, -2 and -3.
        return make_sample_tab(app, tool, status, number, std::move(name), named, selected)
            .id("tab-names-example-" + std::to_string(number));
      };
      // The samples differ on purpose: a working agent in the selected tab, an idle agent, and a
      // tab with no tool, status or name, which by the row's own text shows its number. They are
      // drawn from the preferences, not from the click, so the preview changes when settings_
      // does.
      auto preview = ui::div()
                         .id("tab-names-preview")
                         .mt(ui::rems(0.75f))
                         .flex_row()
                         .items_center()
                         .gap(ui::rems(0.25f))
                         .p(look.px(6))
                         .rounded(look.px(8))
                         .border_1()
                         .border_color(hsla(c.line()).scale_alpha(0.6f))
                         .bg(hsla(c.panel()))
                         .child(chip(1, "claude", records::AgentActivity::Working, "Fix login redirect", true))
                         .child(chip(2, "codex", records::AgentActivity::Idle, "Write release notes", false))
                         .child(chip(3, std::nullopt, std::nullopt, std::nullopt, false));
      auto row = ui::div().id("tab-names").flex_col().py(ui::rems(1)).child(std::move(line)).child(std::move(preview));
      // Applied to the joined row, so the highlight takes in the preview as well as the texts. The
      // title passed is the same one the row draws.
      row = settings::apply_jump_highlight(app, "Tab names", std::move(row));
      rows.push_back(ui::AnyElement(std::move(row)));
    }
    out.push_back(ui::AnyElement(settings::render_control_row(
        app, "Tabs", "How the tab bar, the sidebar and the canvas name tabs and split panes, on every device", false, {},
        card(std::move(rows)))));
  }

  // Welcome tour.
  {
    // The button's flex_none box keeps its width, so when space is short the description gives way
    // and not the button.
    auto tour_line = ui::div()
                         .flex_row()
                         .items_center()
                         .justify_between()
                         .gap(ui::rems(1))
                         .child(settings::render_setting_texts(app, "First-run tour",
                                                               "Check this machine, name a workspace, pick the agent limit "
                                                               "and the theme, and pair a phone"))
                         .child(ui::div().flex_none().child(
                             ui::kit::button("show-welcome", "Show again")
                                 .size(ui::kit::ButtonSize::Small)
                                 .on_click([weak](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
                                   (void)weak.update_in(a, w, [](AppSettingsPage& p, ui::Context<AppSettingsPage>& pcx) { p.show_welcome(pcx); });
                                 })));
    // A pill for the picture below: bar(96, 3, color) is 96 wide and 3 high with fully rounded
    // ends.
    auto bar = [&](float w, float h, const theme::Color& color) {
      return ui::div().flex_none().w(look.px(w)).h(look.px(h)).rounded_full().bg(hsla(color));
    };
    // A small picture in three layers: a gradient fading out over the top 64 of 120, the centred
    // mark with its bars, and an accent block in the lower right corner. relative makes this box
    // the frame that the absolute children are placed in. The middle layer is 18 + 6 + 44 + 6 + 96
    // = 170 wide, which fits the 200 wide box; widen a bar with that sum in mind. The gradient's
    // top radius is 7, one less than the box's 8, to follow the inside of the border.
    auto art = ui::div()
                   .id("welcome-tour-art")
                   .relative()
                   .mt(ui::rems(0.75f))
                   .w(look.px(200))
                   .h(look.px(120))
                   .rounded(look.px(8))
                   .overflow_hidden()
                   .border_1()
                   .border_color(hsla(c.line()).scale_alpha(0.6f))
                   .bg(hsla(c.app()))
                   .child(ui::div()
                              .absolute()
                              .top(ui::px(0))
                              .left(ui::px(0))
                              .right(ui::px(0))
                              .h(look.px(64))
                              .rounded_t(look.px(7))
                              .bg(ui::linear_gradient(180, hsla(c.accent()).scale_alpha(0.13f), hsla(c.app()).scale_alpha(0))))
                   .child(ui::div()
                              .absolute()
                              .inset(ui::px(0))
                              .flex_row()
                              .items_center()
                              .justify_center()
                              .gap(look.px(6))
                              .child(ui::svg().path("brand/mark.svg").size(look.px(18)).flex_none().text_color(hsla(c.fg())))
                              .child(bar(44, 6, c.fg()))
                              .child(ui::div().flex_col().gap(look.px(3)).child(bar(96, 3, c.fg_subtle())).child(bar(64, 3, c.fg_subtle()))))
                   .child(ui::div()
                              .absolute()
                              .right(look.px(8))
                              .bottom(look.px(8))
                              .w(look.px(36))
                              .h(look.px(10))
                              .rounded(look.px(3))
                              .bg(hsla(c.accent())));
    std::vector<ui::AnyElement> rows;
    // The button line and the picture are joined before the highlight is applied, so a jump to
    // "First-run tour" marks both.
    auto tour = ui::div().id("first-run-tour").flex_col().py(ui::rems(1)).child(std::move(tour_line)).child(std::move(art));
    tour = settings::apply_jump_highlight(app, "First-run tour", std::move(tour));
    rows.push_back(ui::AnyElement(std::move(tour)));
    out.push_back(ui::AnyElement(settings::render_control_row(app, "Welcome tour", "Set things up again, or show someone around",
                                                              false, chip(records::SettingsScope::Computer),
                                                              card(std::move(rows)))));
  }
  return out;
}

}  // namespace views::pages::app_settings
