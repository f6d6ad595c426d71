// The Agents, Providers and vasdel pages: how the host on screen starts agents, how many run at
// once, the agent new agents start on, the agent CLIs, and how agents work with vasdel.
#include <fmt/format.h>

#include "ui/kit/button.hpp"
#include "ui/kit/tooltip.hpp"
#include "views/blocks/buttons.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/settings_rows.hpp"
#include "views/model/capacity/capacity_text.hpp"
#include "views/pages/app_settings/app_settings_page.hpp"
#include "views/pages/app_settings/provider_rows.hpp"
#include "views/pages/app_settings/settings_rules.hpp"
#include "views/pages/settings/row_cards.hpp"
#include "views/pages/settings/titled_blocks.hpp"
#include "views/pages/settings/sections.hpp"

namespace views::pages::app_settings {

namespace {

using ui::hsla;
using ui::Look;

// The text half of a row: the title with an optional mark behind it, and the description below.
// The column takes the width the control leaves, and its minimum width of 0 lets it get narrower
// than its text, so a long description wraps instead of pushing the control out of the row.
ui::Div row_texts(const Look& look, std::string title, std::string description, std::optional<ui::AnyElement> mark = {}) {
  const auto& c = look.c();
  auto title_line = ui::div()
                        .flex_row()
                        .items_center()
                        .gap(look.px(6))
                        .child(ui::div()
                                   .text_size(look.px(13))
                                   .line_height(look.px(16))
                                   .font_medium()
                                   .text_color(hsla(c.fg()))
                                   .child(ui::text(std::move(title))));
  // A builder call uses up the div it is called on and hands back the result, so each optional
  // step here and below has to assign it back to the variable.
  if (mark) title_line = std::move(title_line).child(std::move(*mark));
  return ui::div()
      .flex_col()
      .flex_1()
      .min_w(ui::px(0))
      .gap(look.px(3))
      .child(std::move(title_line))
      .child(ui::div()
                 .text_size(look.px(12))
                 .line_height(look.px(15))
                 .text_color(hsla(c.fg_subtle()))
                 .whitespace_normal()
                 .child(ui::text(std::move(description))));
}

// The frame of a row whose left side holds more than a title and a description. The caller adds
// the text first and the control second, and the frame pushes them to opposite ends. `title` is
// not drawn here: it goes to the jump highlight, so it should be the same text the row shows.
// `last` leaves out the line below the row.
ui::Div custom_row(ui::App& app, const Look& look, std::string id, std::string_view title, bool last) {
  auto row = ui::div()
                 .id(std::move(id))
                 .flex_row()
                 .items_center()
                 .justify_between()
                 .gap(ui::rems(1))
                 .min_h(look.px(66))
                 .py(ui::rems(1));
  row = settings::apply_jump_highlight(app, title, std::move(row));
  if (!last) row = std::move(row).border_b(1).border_color(hsla(look.c().line()).scale_alpha(0.6f));
  return row;
}

// A small icon whose text shows as a tooltip. `id` is needed twice, for the icon itself and with
// "-tip" added for the tooltip around it, which is why it is copied into the div while `tip` can
// be moved.
ui::AnyElement info_mark(const Look& look, std::string id, std::string tip) {
  auto mark = ui::div()
                  .id(id)
                  .flex_none()
                  .size(look.px(16))
                  .rounded_full()
                  .flex_row()
                  .items_center()
                  .justify_center()
                  .child(ui::make_icon("info", look.zoomed(14), hsla(look.c().fg_faint())));
  return ui::AnyElement(ui::kit::with_tooltip(id + "-tip", ui::AnyElement(std::move(mark)), ui::kit::text_tooltip(std::move(tip))));
}

// Turns a function on the page into the callback a segmented choice wants. The callback holds the
// page weakly, so a control does not keep a closed page alive, and what update_in reports is
// dropped. `disabled` is passed on unchecked: the page's own handler has to look at it.
template <typename F>
views::ui::ChoiceChange on_page(ui::WeakView<AppSettingsPage> weak, F f) {
  return [weak, f](bool disabled, const std::string& value, ui::Window& w, ui::App& a) {
    (void)weak.update_in(a, w, [&](AppSettingsPage& p, ui::Context<AppSettingsPage>& pcx) { f(p, disabled, value, pcx); });
  };
}

// The order counts: callers pick the shown choice by position, 0 for off and 1 for on, and turn
// the answer back into a bool by comparing it with "true". Swapping the two entries would show
// each switch the wrong way round.
const std::vector<views::ui::ChoiceOption> kOffOn = {{"false", "Off"}, {"true", "On"}};

}  // namespace

// Draws the Launching and Capacity cards from settings_ and loads nothing itself. Both go through
// the same three cases: no preferences yet gives a loading or error row, preferences without the
// field mean a host that does not know the setting, and otherwise the control is shown.
std::vector<ui::AnyElement> AppSettingsPage::render_agents(ui::Window& window, ui::Context<AppSettingsPage>& cx) {
  ui::App& app = cx.app();
  auto weak = cx.weak_view();
  std::vector<ui::AnyElement> out;
  // Empty when the host is this computer, so the heading below reads "How new agents start" there
  // and gets " on" with the host's name for a remote one.
  const auto host = remote_host_name(app);
  const auto& prefs = settings_.preferences;

  std::vector<ui::AnyElement> launch;
  // This test has to come first, since the branches after it read through the optional. While
  // there are no preferences, storage_error carries the reason the load failed; without one the
  // row is a placeholder for a load still running.
  if (!prefs) {
    launch.push_back(render_load_state_row(cx.app(), "launcher", settings_.storage_error));
  } else if (!prefs->agent_launcher) {
    launch.push_back(ui::AnyElement(settings::render_setting_row(
        app, "Launch agents", "This host starts agents its own way (an older server)", std::nullopt, true)));
  } else {
    // Two choices stand for the value: "direct" is position 0, and whatever else the host answers
    // shows as seats, position 1. The positions must follow the order of the list handed to the
    // control.
    const bool direct = *prefs->agent_launcher == "direct";
    auto control = views::ui::render_segmented_choice(
        app, "agent-launcher", {{"direct", "Directly"}, {"seats", "Through seats"}}, direct ? 0 : 1,
        on_page(weak, [](AppSettingsPage& p, bool disabled, const std::string& v, auto& pcx) { p.on_launcher_option(disabled, v, pcx); }));
    launch.push_back(ui::AnyElement(settings::render_setting_row(
        app, "Launch agents",
        direct ? "As the agent's own command (claude), on its default account. Applies to agents started from now on"
               : "Through seats (seats run), to keep several accounts of a tool signed in. Needs seats on the host",
        ui::AnyElement(std::move(control)), true)));
  }
  out.push_back(ui::AnyElement(settings::render_control_row(app, "Launching", "How new agents start" + (host ? " on " + *host : std::string()),
                                                            true, {}, ui::AnyElement(views::ui::render_settings_card(app, std::move(launch))))));

  std::vector<ui::AnyElement> capacity;
  if (!prefs) capacity.push_back(render_load_state_row(cx.app(), "limit", settings_.storage_error));
  else if (!prefs->agent_limit)
    capacity.push_back(ui::AnyElement(settings::render_setting_row(
        app, "Agents at once", "This host has no agent limit yet (an older server)", std::nullopt, true)));
  else capacity.push_back(render_agent_limit_card(*prefs, window, cx));
  out.push_back(ui::AnyElement(settings::render_control_row(app, "Capacity", "How much this host runs at once, so it stays responsive",
                                                            false, {}, ui::AnyElement(views::ui::render_settings_card(app, std::move(capacity))))));
  return out;
}

// The one row of the Capacity card. It brings together the saved limit, the number in the field
// and what the host measured of itself. A valid number counts as soon as it is typed, so its
// rating and the usage line change before anything is saved. The caller has checked that the host
// knows an agent limit.
ui::AnyElement AppSettingsPage::render_agent_limit_card(const records::Preferences& prefs, ui::Window&,
                                                        ui::Context<AppSettingsPage>& cx) {
  ui::App& app = cx.app();
  const Look look(app);
  const auto& c = look.c();
  auto weak = cx.weak_view();
  const auto& capacity = settings_.capacity;
  // What the description names as the limit in force until the user chooses; 2 stands in when the
  // host does not send its default.
  const std::uint32_t default_shown = prefs.default_agent_limit.value_or(2);
  // The field is read again on each draw. on_text_field_event asks for a redraw after a change,
  // and that is how typing reaches the rating, the usage line and the link under the field.
  const AgentLimitInput typed = read_agent_limit_input(app);
  std::optional<state::capacity::LimitRating> rating;
  // Needs both a number within the range and a measured host. Empty text, 0 or a number above the
  // maximum therefore gets no rating; it is refused when the field is committed instead.
  if (typed.valid && capacity) rating = records::MachineCapacity::describe_for_limit(*capacity, typed.value);
  // The limit the card talks about: the valid number in the field, else the saved one. With 4
  // saved, typing 6 makes it 6 at once, while typing "abc" leaves it at 4.
  const std::optional<std::uint32_t> in_use = typed.valid ? std::optional<std::uint32_t>(typed.value) : prefs.agent_limit;

  std::optional<ui::AnyElement> mark;
  if (capacity) {
    std::string tip;
    // A host with tight memory gets a text of its own, with advice on builds and swap. For other
    // hosts the tip names what bounds the number: "cpu" is told as its cores, and any other value
    // as its memory.
    if (capacity->tight_memory)
      tip = fmt::format(
          "Recommended for this host: {}. {} One more than the limit is refused until another finishes.", capacity->suggested_limit,
          "This host has less memory than one agent takes with its tools, so 1 is the most it can run, and only just: run "
          "builds through `vasdel heavy`, one at a time, and add swap or zram so a peak does not kill the agent.");
    else
      tip = fmt::format(
          "Recommended for this host: {}, set by {}. Each agent takes about one core and 1 GB with the tools it starts, after "
          "one core and some memory are kept for the system. One more than the limit is refused until another finishes.",
          capacity->suggested_limit, capacity->limited_by == "cpu" ? "its cores" : "its memory");
    mark = info_mark(look, "limit-explanation", std::move(tip));
  }
  auto left = row_texts(look, "Agents at once",
                        fmt::format("How many agents, top-level and sub-agents together, may run on this host at once. Until "
                                    "you choose, it is what this host can take ({}).",
                                    default_shown),
                        std::move(mark));
  // Level 0 adds no line, level 2 is drawn in the danger colour and the other levels from 1 up in
  // the warning colour. The note about an unmeasured host takes the same place, so the row shows
  // one of the two at most.
  if (rating && rating->level >= 1) {
    left = std::move(left).child(ui::div()
                                     .id("limit-rating")
                                     .mt(look.px(6))
                                     .text_size(look.px(12))
                                     .line_height(look.px(15))
                                     .font_medium()
                                     .text_color(hsla(rating->level == 2 ? c.danger() : c.warning()))
                                     .whitespace_normal()
                                     .child(ui::text(rating->text)));
  } else if (settings_.capacity_unavailable) {
    left = std::move(left).child(ui::div()
                                     .id("limit-unmeasured")
                                     .mt(look.px(6))
                                     .text_size(look.px(12))
                                     .line_height(look.px(15))
                                     .text_color(hsla(c.fg_subtle()))
                                     .whitespace_normal()
                                     .child(ui::text("This host could not measure itself (an older server?), so there is no "
                                                     "recommendation and the default is one for a low-end machine.")));
  }
  // Both are read through below, so both must be there. An unmeasured host gets neither the tiles
  // nor the usage line.
  if (capacity && in_use) {
    auto chips = ui::div().id("limit-capacity").flex_row().flex_wrap().items_stretch().gap(look.px(6));
    // The host's facts come first, in the order capacity_rows gives them; then an arrow and the
    // recommended number, so the line reads as facts leading to a result.
    for (const auto& tile : records::MachineCapacity::capacity_rows(*capacity))
      chips = std::move(chips).child(AppSettingsPage::render_capacity_tile(cx.app(), tile));
    // The recommendation those facts give: a tile of the same shape on the active control colour.
    auto recommended = ui::div()
                           .flex_col()
                           .gap(look.px(2))
                           .rounded(look.px(6))
                           .py(look.px(6))
                           .px(look.px(10))
                           .border_1()
                           .bg(hsla(c.control_active()))
                           .border_color(hsla(c.control_active()))
                           .child(ui::div().text_size(look.px(11)).line_height(look.px(14)).text_color(hsla(c.fg_subtle())).child(ui::text("Recommended")))
                           .child(ui::div().text_size(look.px(12)).line_height(look.px(15)).font_medium().text_color(hsla(c.fg())).child(ui::text(std::to_string(capacity->suggested_limit))));
    chips = std::move(chips)
                .child(ui::div().flex_row().items_center().px(look.px(2)).text_size(look.px(12)).text_color(hsla(c.fg_faint())).child(ui::text("\u2192")))
                .child(std::move(recommended));
    // With 4 recommended, a limit of 4 reads "using the recommended 4" and a limit of 6 reads
    // "using your own 6 instead of 4". As in_use follows the field, this changes while typing.
    const std::string using_text = *in_use == capacity->suggested_limit
                                       ? fmt::format("using the recommended {}", capacity->suggested_limit)
                                       : fmt::format("using your own {} instead of {}", *in_use, capacity->suggested_limit);
    auto usage = ui::div()
                     .flex_row()
                     .flex_wrap()
                     .text_size(look.px(12))
                     .line_height(look.px(15))
                     .text_color(hsla(c.fg_subtle()))
                     .child(ui::text("about 1 core + 1 GB per agent \u00b7 "))
                     .child(ui::div().text_color(hsla(c.fg_muted())).child(ui::text(using_text)));
    left = std::move(left).child(ui::div().flex_col().gap(look.px(6)).mt(ui::rems(0.75f)).child(std::move(chips)).child(std::move(usage)));
  }

  // Two things turn the border to the danger colour: a refused limit, and a number rated at level
  // 2. A level 1 rating colours its own line of text but leaves the border as it is.
  const bool danger = settings_.limit_error.has_value() || (rating && rating->level == 2);
  auto box = ui::div()
                 .id("limit-field")
                 .flex_row()
                 .items_center()
                 .w(look.px(72))
                 .h(look.px(32))
                 .rounded(look.px(8))
                 .border_1()
                 .border_color(hsla(danger ? c.danger() : c.line()))
                 .bg(hsla(c.panel()))
                 .px(ui::rems(0.25f))
                 .text_size(look.px(12))
                 .child(ui::div().flex_1().min_w(ui::px(0)).child(
                     ui::kit::text_input(limit_input_).id("limit-input").appearance(false).text_size(look.zoomed(12))));
  // Dimmed while a preference is being saved. commit_agent_limit returns early during that time,
  // so Enter in the dimmed field sends nothing.
  if (settings_.saving_preference) box = std::move(box).opacity(0.6f);
  auto control = ui::div().flex_col().items_end().gap(ui::rems(0.25f)).child(std::move(box));
  // One thing at a time stands under the field: an error first, else the recommendation of a
  // measured host, else the way back to the default. An error thus hides the link until typing
  // clears it.
  if (settings_.limit_error) {
    control = std::move(control).child(settings::render_setting_hint(app, *settings_.limit_error));
  } else if (capacity) {
    // Compared with the field, not with the saved limit. With 4 recommended, the link goes away as
    // soon as the field holds 4, and it shows for 6, for an empty field or for text that is no
    // number.
    if (!(typed.valid && typed.value == capacity->suggested_limit)) {
      // Copied, because the click comes long after this draw: by then settings_.capacity, which
      // `capacity` refers to, may hold another answer.
      const std::uint32_t suggested = capacity->suggested_limit;
      control = std::move(control).child(
          views::ui::render_click_text(app, "limit-recommended", fmt::format("Use recommended ({})", suggested), [weak, suggested](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
                (void)weak.update_in(a, w, [&](AppSettingsPage& p, ui::Context<AppSettingsPage>& pcx) { p.set_agent_limit(true, suggested, pcx); });
              }));
    }
  } else if (prefs.custom_agent_limit) {
    control = std::move(control).child(views::ui::render_click_text(app, "limit-default", "Use default", [weak](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
                                             (void)weak.update_in(a, w, [](AppSettingsPage& p, ui::Context<AppSettingsPage>& pcx) {
                                               // With false the number is ignored: set_agent_limit
                                               // sends no value at all, which gives the choice back
                                               // to the host.
                                               p.set_agent_limit(false, 0, pcx);
                                             });
                                           }));
  }
  return ui::AnyElement(custom_row(app, look, "agents-at-once", "Agents at once", true)
                            .child(std::move(left))
                            .child(ui::div().flex_none().flex_row().items_center().justify_end().gap(ui::rems(0.5f)).child(std::move(control))));
}

// Draws two cards that wait on different answers: the default agent needs the preferences, the
// list needs the providers. Either can be ready, loading or failed while the other is not. The
// fetch of the providers is started by the page's constructor or by open_section, not here.
std::vector<ui::AnyElement> AppSettingsPage::render_providers(ui::Window& window, ui::Context<AppSettingsPage>& cx) {
  ui::App& app = cx.app();
  const Look look(app);
  auto weak = cx.weak_view();
  std::vector<ui::AnyElement> out;
  const auto& prefs = settings_.preferences;

  std::vector<ui::AnyElement> defaults;
  if (!prefs) {
    defaults.push_back(render_load_state_row(cx.app(), "agent-default", settings_.storage_error));
  } else if (!prefs->agent_default) {
    defaults.push_back(ui::AnyElement(settings::render_setting_row(
        app, "Default agent", "This host keeps its own default agent (an older server)", std::nullopt, true)));
  } else {
    const std::string description =
        prefs->custom_agent_default
            ? fmt::format("Chosen here. The host's own is {}. Applies to agents started from now on", prefs->host_agent_default.value_or(""))
            : std::string("The host's own (VASDEL_SEAT). Applies to agents started from now on");
    auto chips = ui::div().flex_row().flex_wrap().justify_end().max_w(look.px(360)).gap(ui::rems(0.25f));
    // The options are an answer of their own. Until they are there the row shows its text with no
    // pills, rather than holding back the whole card.
    if (const auto& options = settings_.agent_options) {
      std::vector<std::pair<std::string, std::string>> choices;
      for (const auto& provider : options->providers) {
        // Skipping a provider that is not available skips its seats too. For the others the
        // provider itself comes first and then its seats, so a tool with two seats gives three
        // pills.
        if (!provider.available) continue;
        choices.emplace_back(provider.tool, provider.name);
        for (const auto& seat : options->seats) {
          if (seat.tool != provider.tool) continue;
          // The label is the most telling name the seat has: its email, else its name, else its
          // id. The value stored as the default is the seat's id in each case, so a changed label
          // does not change the choice.
          const std::string label = seat.email ? *seat.email : seat.name ? *seat.name : seat.seat;
          choices.emplace_back(seat.seat, provider.name + " \u00b7 " + label);
        }
      }
      // A value is either a provider's tool or a seat's id, and both are compared with the same
      // agent_default, so one pill list covers both kinds of choice.
      for (const auto& [value, label] : choices)
        chips = std::move(chips).child(views::app_settings::render_default_agent_pill(app, *prefs->agent_default, {value, label}, weak));
    }
    defaults.push_back(ui::AnyElement(custom_row(app, look, "agent-default", "Default agent", false)
                                          .child(row_texts(look, "Default agent", description))
                                          .child(std::move(chips))));
    // Unlike the default above, this choice is kept on this computer: its value comes from
    // ask_agent() and not from the host's preferences. It is still drawn only for a host that lets
    // its default agent be set.
    auto ask = views::ui::render_segmented_choice(
        app, "agent-ask", kOffOn, ask_agent() ? 1 : 0,
        on_page(weak, [](AppSettingsPage& p, bool disabled, const std::string& v, auto& pcx) { p.on_agent_ask_option(disabled, v == "true", pcx); }));
    defaults.push_back(ui::AnyElement(settings::render_setting_row(
        app, "Ask which agent when starting one",
        "On this computer, + and New agent first show the providers, the default one picked: Enter starts it. Off starts the "
        "default at once",
        ui::AnyElement(std::move(ask)), true)));
  }
  out.push_back(ui::AnyElement(settings::render_control_row(
      app, "Default", "The agent new agents start on when you do not pick one: the + button, Home and vasdel agent new", true, {},
      ui::AnyElement(views::ui::render_settings_card(app, std::move(defaults))))));

  std::vector<ui::AnyElement> providers;
  const tasks::AppSettingsState& s = settings_;
  // The error is looked at before providers_loaded, so a failed fetch shows its reason and not
  // placeholders that would wait for nothing.
  if (s.providers_error) {
    // The list is loaded again when the page is opened again.
    providers.push_back(ui::AnyElement(settings::render_setting_row(app, "Not loaded", *s.providers_error, std::nullopt, true)));
  } else if (!s.providers_loaded) {
    providers.push_back(ui::AnyElement(settings::render_placeholder_row(app, "providers", look.zoomed(120), look.zoomed(28), false)));
    providers.push_back(ui::AnyElement(settings::render_placeholder_row(app, "providers-2", look.zoomed(120), look.zoomed(28), true)));
  } else {
    // The preferences go in as they stand and may still be empty, since the two loads finish in no
    // set order.
    providers = render_provider_cards(s.providers, launches_through_seats(s.preferences), window, cx);
  }
  out.push_back(ui::AnyElement(settings::render_control_row(
      app, "Providers",
      "The agent CLIs vasdel can start, installed first. Click one for its version, what vasdel gets from it and its models",
      false, {}, ui::AnyElement(views::ui::render_settings_card(app, std::move(providers))))));
  return out;
}

// Draws one card for how agents work with vasdel. Its two settings are looked at separately, as a
// host may know one and not the other.
std::vector<ui::AnyElement> AppSettingsPage::render_vasdel(ui::Window&, ui::Context<AppSettingsPage>& cx) {
  ui::App& app = cx.app();
  const Look look(app);
  auto weak = cx.weak_view();
  const auto host = remote_host_name(app);
  const auto& prefs = settings_.preferences;
  std::vector<ui::AnyElement> rows;
  if (!prefs) {
    rows.push_back(render_load_state_row(cx.app(), "vasdel-first", settings_.storage_error));
  } else {
    // A host without this field gets no row for it and no word about it, unlike the setting below,
    // whose absence is told.
    const bool stop_row = prefs->agent_stop_jobs.has_value();
    if (!prefs->agent_vasdel_first) {
      rows.push_back(ui::AnyElement(settings::render_setting_row(
          app, "Prefer vasdel's features", "This host does not tell its agents about vasdel yet (an older server)", std::nullopt, true)));
    } else {
      std::optional<ui::AnyElement> mark;
      // The mark is drawn only when the host sends its guidance, so the tooltip shows that host's
      // own text and not a wording kept in this program.
      if (prefs->vasdel_first_guidance) mark = info_mark(look, "vasdel-first-guidance", *prefs->vasdel_first_guidance);
      auto control = views::ui::render_segmented_choice(
          app, "agent-vasdel-first", kOffOn, *prefs->agent_vasdel_first ? 1 : 0,
          on_page(weak, [](AppSettingsPage& p, bool disabled, const std::string& v, auto& pcx) { p.on_vasdel_first_option(disabled, v == "true", pcx); }));
      rows.push_back(ui::AnyElement(
          custom_row(app, look, "vasdel-first", "Prefer vasdel's features", true)
              .child(row_texts(look, "Prefer vasdel's features",
                               "Agents open vasdel tabs, worktrees and terminals instead of background sub-agents or their "
                               "tool's own folders, unless you ask otherwise. Applies to agents started from now on.",
                               std::move(mark)))
              .child(ui::div().flex_none().child(std::move(control)))));
    }
    if (stop_row) {
      auto control = views::ui::render_segmented_choice(
          app, "agent-stop-jobs", kOffOn, *prefs->agent_stop_jobs ? 1 : 0,
          on_page(weak, [](AppSettingsPage& p, bool disabled, const std::string& v, auto& pcx) { p.on_stop_jobs_option(disabled, v == "true", pcx); }));
      rows.push_back(ui::AnyElement(settings::render_setting_row(
          app, "Stop what a closed agent left running",
          "Closing an agent always ends the agent. This also ends the dev servers and background jobs it started.",
          ui::AnyElement(std::move(control)), true)));
    }
  }
  std::vector<ui::AnyElement> out;
  out.push_back(ui::AnyElement(settings::render_control_row(
      app, "Agents", "How agents launched" + (host ? " on " + *host : std::string(" on this host")) + " work with vasdel", true, {},
      ui::AnyElement(views::ui::render_settings_card(app, std::move(rows))))));
  return out;
}

// One measured fact: label above, value below. The border is there for unlit tiles too, in the
// colour of their fill, so a lit tile stands out without being a pixel larger than its neighbours.
ui::AnyElement AppSettingsPage::render_capacity_tile(ui::App& app, const ui::CapacityTile& tile) {
  const ui::Look look(app);
  const auto& c = look.c();
  return ui::div()
      .flex_col()
      .gap(look.px(2))
      .rounded(look.px(6))
      .py(look.px(6))
      .px(look.px(10))
      .bg(ui::hsla(c.panel()))
      .border_1()
      .border_color(ui::hsla(tile.lit ? c.line() : c.panel()))
      .child(ui::div()
                 .text_size(look.px(11))
                 .line_height(look.px(14))
                 .text_color(ui::hsla(c.fg_subtle()))
                 .child(ui::text(std::string(tile.label))))
      .child(ui::div()
                 .text_size(look.px(12))
                 .line_height(look.px(15))
                 .font_weight(500)
                 .text_color(ui::hsla(c.fg()))
                 .child(ui::text(tile.value)));
}

}  // namespace views::pages::app_settings

namespace views::app_settings {

// `choice.tool` may hold a seat's id as well as a tool. It is compared as plain text with the
// current default and also makes the element's id, so each value should come up once among the
// pills drawn together.
ui::AnyElement render_default_agent_pill(ui::App& app, std::string_view current_default, const ui::AgentChoice& choice,
                                         ui::WeakView<pages::app_settings::AppSettingsPage> page) {
  // The chosen pill is lit and deaf to clicks; the others make their tool the default. Both are
  // the bordered pill buttons: 28 high, 10 on each side, label 12 at weight 500.
  const bool selected = choice.tool == current_default;
  auto pill = ui::render_button(app, "agent-default-" + choice.tool, std::nullopt, choice.label,
                                selected ? ui::ButtonStyle::Selected : ui::ButtonStyle::ControlBordered)
                  .whitespace_nowrap();
  if (selected) return pill;
  // The value is copied into the handler: the caller builds `choice` as a temporary, which is gone
  // by the time of a click. The page is held weakly for the same reason as in on_page.
  return std::move(pill).on_click(
      [tool = choice.tool, page = std::move(page)](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
        (void)page.update_in(a, w, [&](pages::app_settings::AppSettingsPage& p, ui::Context<pages::app_settings::AppSettingsPage>& pcx) {
          p.set_agent_default(tool, pcx);
          pcx.notify();
        });
      });
}

}  // namespace views::app_settings
