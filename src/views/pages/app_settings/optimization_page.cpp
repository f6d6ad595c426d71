// The Optimization page: long-term memory (ai-memory), shorter command output (rtk) and terser
// answers (caveman), each a host setting, with what the host found of the tools.
#include <fmt/format.h>

#include "ui/kit/button.hpp"
#include "views/common/open_outside.hpp"
#include "views/blocks/look.hpp"
#include "views/pages/app_settings/app_settings_page.hpp"
#include "views/pages/app_settings/settings_rules.hpp"
#include "views/pages/settings/row_cards.hpp"
#include "views/pages/settings/titled_blocks.hpp"
#include "views/pages/settings/sections.hpp"

namespace views::pages::app_settings {

namespace {

using ui::hsla;
using ui::Look;

// Shared by the memory and rtk choices. Two things hang on it: callers light an entry with on ? 1
// : 0, so Off must stay first, and the click handlers compare the value with "true", so any other
// text would be taken as off.
const std::vector<views::ui::ChoiceOption> kOffOn = {{"false", "Off"}, {"true", "On"}};

}  // namespace

// Draws a dot, a title with a description under it, and an optional control on the right. It knows
// nothing of tools: the Caveman card calls it directly with fixed text, while rtk and ai-memory
// come through render_tool_check_row.
ui::Div render_status_row(ui::App& app, std::uint8_t kind, std::string title, std::string description,
                          std::optional<ui::AnyElement> control) {
  const Look look(app);
  const auto& c = look.c();
  // 0 gives the done colour, 1 the warning colour, and every other number the faint one, so an
  // unknown kind looks neutral. render_tool_status casts the kind of a ToolStatus to this number,
  // so the order of that enum decides the colour.
  const theme::Color& dot = kind == 0 ? c.status_done() : kind == 1 ? c.warning() : c.fg_faint();
  auto row = ui::div()
                 .flex_row()
                 .items_center()
                 .justify_between()
                 .gap(ui::rems(1))
                 .min_h(look.px(66))
                 .py(ui::rems(1))
                 .child(ui::div()
                            .flex_col()
                            .flex_1()
                            .min_w(ui::px(0))
                            .gap(look.px(3))
                            .child(ui::div()
                                       .flex_row()
                                       .items_center()
                                       .gap(ui::rems(0.5f))
                                       .child(ui::div().flex_none().size(look.px(8)).rounded_full().bg(hsla(dot)))
                                       .child(ui::div()
                                                  .text_size(look.px(13))
                                                  .line_height(look.px(16))
                                                  .font_medium()
                                                  .text_color(hsla(c.fg()))
                                                  .child(ui::text(std::move(title)))))
                            .child(ui::div()
                                       .text_size(look.px(12))
                                       .line_height(look.px(15))
                                       .text_color(hsla(c.fg_subtle()))
                                       .whitespace_normal()
                                       .child(ui::text(std::move(description)))));
  // Without a control no empty box is added, and the text column, being flex_1, takes the whole
  // width.
  if (control) row = std::move(row).child(ui::div().flex_none().child(std::move(*control)));
  return row;
}

// A status row with a check button, followed by setup commands when there are any. The id is the
// base for the button's id and is also given to the command box, so two tools on one page need
// different ids: "rtk" yields "rtk-check", "memory" yields "memory-check".
ui::AnyElement render_tool_check_row(bool checking, const std::string& id, std::uint8_t kind, std::string title,
                                     std::string description, std::optional<std::string> note,
                                     const std::vector<std::string>& commands, ui::Window&, ui::App& app,
                                     ui::Handler<ui::ClickEvent> on_check) {
  const Look look(app);
  const auto& c = look.c();
  auto check = ui::kit::button(id + "-check", checking ? "Checking\u2026" : "Check again")
                   .size(ui::kit::ButtonSize::Small)
                   .on_click(std::move(on_check));
  auto block = ui::div().flex_col().child(
      render_status_row(app, kind, std::move(title), std::move(description), ui::AnyElement(std::move(check))));
  // What to run is shown only for a tool the user must set up and the host can name commands for.
  if (note && !commands.empty()) {
    // Both parts are needed: a note without commands is dropped too, as is a list of commands
    // without a note. The note can be moved out because this function holds its own copy.
    block = std::move(block).child(ui::div()
                                       .flex_col()
                                       .gap(ui::rems(0.5f))
                                       .pb(ui::rems(1))
                                       .child(ui::div()
                                                  .text_size(look.px(12))
                                                  .line_height(look.px(15))
                                                  .text_color(hsla(c.fg_subtle()))
                                                  .whitespace_normal()
                                                  .child(ui::text(std::move(*note))))
                                       .child(settings::render_command_box(app, id, commands)));
  }
  return ui::AnyElement(std::move(block));
}

// Joins a described status with the page's state and click handling. Both tools read the one
// optimizations_loading flag and both buttons call recheck_optimizations, so a check started from
// either row turns both labels to "Checking…".
ui::AnyElement AppSettingsPage::render_tool_status(const std::string& id, const ToolStatus& status,
                                                  const std::vector<std::string>& commands, ui::Window& window,
                                                  ui::Context<AppSettingsPage>& cx) {
  auto weak = cx.weak_view();
  return render_tool_check_row(settings_.optimizations_loading, id, static_cast<std::uint8_t>(status.kind), status.label,
                               status.text, status.hint, commands, window, cx.app(),
                               [weak](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
                                 (void)weak.update_in(a, w, [](AppSettingsPage& p, ui::Context<AppSettingsPage>& pcx) {
                                   p.recheck_optimizations(pcx);
                                 });
                               });
}

// Used by both token cards, so that on an older host they show the same single row in place of a
// setting.
std::vector<ui::AnyElement> AppSettingsPage::render_no_optimization_rows(ui::App& app) const {
  std::vector<ui::AnyElement> rows;
  rows.push_back(ui::AnyElement(settings::render_setting_row(
      app, "Optimization", "This host has no optimization settings yet (an older server)", std::nullopt, true)));
  return rows;
}

// Returns two rows in every case: the setting, then one that tells how the check went. The setting
// comes from prefs, the check from settings_, and the two may be known at different times, so each
// row copes with the check still missing.
std::vector<ui::AnyElement> AppSettingsPage::render_rtk_card(const records::Preferences& prefs, ui::Window& window,
                                                             ui::Context<AppSettingsPage>& cx) {
  ui::App& app = cx.app();
  const Look look(app);
  const auto& c = look.c();
  const tasks::AppSettingsState& s = settings_;
  // The handler below outlives this call, so it holds the weak handle and none of the local
  // references.
  auto weak = cx.weak_view();
  // A host that has never been told otherwise runs rtk for Claude Code.
  bool on = true;
  // Only an explicit entry for "claude" changes the default. A missing map or a map without that
  // key leaves rtk on; {"claude": false} turns the switch off.
  if (prefs.agent_rtk)
    if (auto it = prefs.agent_rtk->find("claude"); it != prefs.agent_rtk->end()) on = it->second;
  std::optional<ui::AnyElement> control;
  // The switch gives way to "Not installed" only when a check has answered and found no binary.
  // While optimizations is still empty the switch stays usable, since nothing is known against it.
  // first holds the rtk result, second the caveman one.
  if (s.optimizations && !s.optimizations->first.binary)
    control = ui::AnyElement(ui::div().text_size(look.px(12)).text_color(hsla(c.fg_faint())).child(ui::text("Not installed")));
  else
    control = ui::AnyElement(views::ui::render_segmented_choice(
        app, "agent-rtk", kOffOn, on ? 1 : 0, [weak](bool disabled, const std::string& value, ui::Window& w, ui::App& a) {
          (void)weak.update_in(a, w, [&](AppSettingsPage& p, ui::Context<AppSettingsPage>& pcx) {
            p.on_rtk_option(disabled, value == "true", pcx);
          });
        }));
  std::vector<ui::AnyElement> rows;
  // The last flag is false because one of the three branches at the end always adds a status row
  // below.
  rows.push_back(ui::AnyElement(settings::render_setting_row(
      app, "RTK, input tokens",
      "Rewrites the agent's shell commands (ls, tree, git, gh, file reads\u2026) through rtk, which filters and summarises their "
      "output before it reaches the model. On by default when installed; applies to Claude Code, wired into each launch",
      std::move(control), false)));
  // A status in words only, with no dot and no check button, for when there is no result to
  // describe. It closes the card, hence the true.
  auto plain = [&](std::string description) {
    return ui::AnyElement(settings::render_setting_row(app, "rtk", std::move(description), std::nullopt, true));
  };
  // The order matters: a result wins, then the signs that none will come, and only then
  // "Checking…". With optimizations empty but memory filled, the row says that the host could not
  // check and does not wait on.
  if (s.optimizations)
    rows.push_back(render_tool_status("rtk", describe_rtk_status(s.optimizations->first), s.optimizations->first.commands, window, cx));
  // A host that answered only the older memory check cannot say anything of rtk.
  else if (s.optimizations_unavailable || s.memory) rows.push_back(plain("This host could not check for rtk"));
  else rows.push_back(plain("Checking\u2026"));
  return rows;
}

// A free function, unlike the rtk card, so it reads the state through page.app_settings() and
// changes it only by way of on_caveman_option.
std::vector<ui::AnyElement> render_caveman_rows(AppSettingsPage& page, const records::Preferences& prefs, ui::Window&,
                                                ui::Context<AppSettingsPage>& cx) {
  ui::App& app = cx.app();
  const tasks::AppSettingsState& s = page.app_settings();
  auto weak = cx.weak_view();
  const auto level = caveman_level(prefs.agent_caveman);
  // Positions in the option list below: no level lights Off at 0, "caveman" 1, and any other level
  // 2. A new level would therefore light Ultracave until it gets a case of its own here.
  const std::size_t selected = !level ? 0 : *level == "caveman" ? 1 : 2;
  auto control = views::ui::render_segmented_choice(
      app, "agent-caveman", {{"", "Off"}, {"caveman", "Caveman"}, {"ultracave", "Ultracave"}}, selected,
      [weak](bool disabled, const std::string& value, ui::Window& w, ui::App& a) {
        (void)weak.update_in(a, w, [&](AppSettingsPage& p, ui::Context<AppSettingsPage>& pcx) {
          // An empty value is passed on as nullopt and not as a string, the counterpart of the
          // missing level that lights Off above. "caveman" and "ultracave" go through as they are.
          p.on_caveman_option(disabled, value.empty() ? std::nullopt : std::optional<std::string>(value), pcx);
        });
      });
  std::vector<ui::AnyElement> rows;
  // This row is the last of its card only while optimizations is missing; once it is there the
  // status row below closes the card, so the flag turns with the same condition.
  rows.push_back(ui::AnyElement(settings::render_setting_row(
      app, "Caveman mode, output tokens",
      "Terse answers: no filler, no restating, short sentences; code, commands and errors verbatim. Off by default. Ultracave "
      "cuts to fragments. An agent can be started with its own choice from the composer",
      ui::AnyElement(std::move(control)), !s.optimizations)));
  if (s.optimizations) {
    // The project, version, licence and address come from the host's answer, so there is no such
    // row before it arrives, and no "Checking…" text stands in for it.
    const auto& source = s.optimizations->second.source;
    auto upstream = ui::kit::button("caveman-upstream", "Upstream")
                        .size(ui::kit::ButtonSize::Small)
                        .on_click(views::ui::open_url_on_click(source.url));
    // The kind is fixed at 0, the done colour, because the text is bundled and there is nothing to
    // look for. For the same reason the control is a link to the source and not a check button.
    rows.push_back(ui::AnyElement(render_status_row(
        app, 0, "Bundled with vasdel",
        fmt::format("The instructions of {} {} ({}), appended to each agent's instructions at launch. Nothing to install.",
                    source.project, source.version, source.license),
        ui::AnyElement(std::move(upstream)))));
  }
  return rows;
}

// Builds three cards: Memory, Input tokens, Output tokens. Two sources feed them: preferences
// decides whether a setting can be shown and what it stands at, while memory and optimizations
// hold what the host found of the tools. Each card tests preferences first, then whether the host
// knows the setting, and only then the tool's status.
std::vector<ui::AnyElement> AppSettingsPage::render_optimization(ui::Window& window, ui::Context<AppSettingsPage>& cx) {
  ui::App& app = cx.app();
  auto weak = cx.weak_view();
  const auto host = remote_host_name(app);
  const auto& prefs = settings_.preferences;
  const tasks::AppSettingsState& s = settings_;
  auto card = [&](std::vector<ui::AnyElement> rows) { return ui::AnyElement(views::ui::render_settings_card(app, std::move(rows))); };
  // Shortens the calls for plain rows in the Memory card. Pass true for last on the row that ends
  // the card.
  auto row = [&](std::string title, std::string description, std::optional<ui::AnyElement> control, bool last) {
    return ui::AnyElement(settings::render_setting_row(app, std::move(title), std::move(description), std::move(control), last));
  };

  std::vector<ui::AnyElement> out;

  // Memory.
  {
    std::vector<ui::AnyElement> rows;
    if (!prefs) {
      rows.push_back(render_load_state_row(cx.app(), "memory", settings_.storage_error));
    } else if (!prefs->agent_memory) {
      rows.push_back(row("Memory", "This host has no memory setting yet (an older server)", std::nullopt, true));
    } else {
      rows.push_back(row("Memory (ai-memory)",
                         "Long-term memory shared across agents, seats and sessions. Saved for when agents launch through "
                         "ai-memory, which comes next. Agents start as before for now",
                         ui::AnyElement(views::ui::render_segmented_choice(
                             app, "agent-memory", kOffOn, *prefs->agent_memory ? 1 : 0,
                             [weak](bool disabled, const std::string& value, ui::Window& w, ui::App& a) {
                               (void)weak.update_in(a, w, [&](AppSettingsPage& p, ui::Context<AppSettingsPage>& pcx) {
                                 p.on_memory_option(disabled, value == "true", pcx);
                               });
                             })),
                         false));
      // memory is tested apart from optimizations because a host may answer the one and not the
      // other. With no answer, optimizations_unavailable tells a check that cannot be done from
      // one still under way.
      if (!s.memory)
        rows.push_back(row("ai-memory", s.optimizations_unavailable ? "This host could not check for ai-memory" : "Checking\u2026",
                           std::nullopt, true));
      else
        rows.push_back(render_tool_status("memory", describe_ai_memory_status(*s.memory), s.memory->commands,
                                          window, cx));
    }
    // The host is named only when it is remote: "optional on atlas" for a host called atlas, and
    // plain "optional" otherwise. The brackets around the condition are needed, as + binds tighter
    // than ?:.
    out.push_back(settings::render_control_row_owned(
        app, "Memory", "Long-term memory shared across agents, seats and sessions, optional" + (host ? " on " + *host : std::string()),
        true, card(std::move(rows))));
  }

  // The rtk and caveman cards need both settings: a host with one of them is older than both.
  const bool older = prefs && (!prefs->agent_rtk || !prefs->agent_caveman);
  // render is a callable and not a finished list so that it runs only in the last branch. The
  // lambdas passed below dereference prefs, and rows built ahead of the call would do so even when
  // it is empty.
  auto tokens_card = [&](std::string_view id, auto render) {
    std::vector<ui::AnyElement> rows;
    if (!prefs) rows.push_back(render_load_state_row(cx.app(), id, settings_.storage_error));
    else if (older) rows = render_no_optimization_rows(app);
    else rows = render();
    return card(std::move(rows));
  };
  // The id goes only to the load-state row, keeping the two token cards' rows apart while
  // preferences are missing.
  out.push_back(ui::AnyElement(settings::render_control_row(
      app, "Input tokens", "Less command output reaching the model", false, {},
      tokens_card("rtk", [&] { return render_rtk_card(*prefs, window, cx); }))));
  out.push_back(ui::AnyElement(settings::render_control_row(
      app, "Output tokens", "Shorter answers from the model", false, {},
      tokens_card("caveman", [&] { return render_caveman_rows(*this, *prefs, window, cx); }))));
  return out;
}

}  // namespace views::pages::app_settings
