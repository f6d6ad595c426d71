/*
 * Turns the host's provider records into the rows of the providers card. `provider_status_lines`,
 * `provider_pills` and `provider_details` decide the words and buttons from a record alone, and
 * the render functions draw what they return. `render_provider_cards` makes one row per record in
 * the order given. Drawing changes nothing on the page: the header and sign-in clicks go back to
 * it through a weak view, and `expanded_provider_` decides which row also shows its details.
 */
#include "views/pages/app_settings/provider_rows.hpp"

#include "views/pages/app_settings/app_settings_page.hpp"

#include "views/model/word_lists/word_lists.hpp"
#include "views/blocks/buttons.hpp"
#include "views/common/open_outside.hpp"
#include "views/blocks/ui/logos.hpp"
#include "views/blocks/look.hpp"
#include "views/model/lists/record_lists.hpp"
#include "records/agents.hpp"

namespace views::pages::app_settings {

using ui::hsla;
using ui::Look;

namespace {

// The separator is added once `out` holds text, so {"low", "high"} gives "low, high" and an empty
// list gives an empty string.
std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : parts) {
    if (!out.empty()) out += ", ";
    out += p;
  }
  return out;
}

std::string mark(bool on) { return on ? "\u2713" : "\u2717"; }

}  // namespace

bool launches_through_seats(const std::optional<records::Preferences>& preferences) {
  if (!preferences) return false;
  return !preferences->agent_launcher || *preferences->agent_launcher != "direct";
}

std::vector<ProviderStatusLine> provider_status_lines(const records::ProviderStatus& provider) {
  // The path alone decides whether a tool counts as installed. Without one the sign-in state is
  // not looked at, so the row has a single line.
  if (!provider.path) return {{"off", "Not installed"}};
  std::vector<ProviderStatusLine> lines{{"on", "Installed"}};
  if (provider.sign_in == "signed-out") {
    lines.push_back({"off", "Signed out"});
  } else if (provider.sign_in == "signed-in") {
    // The account is optional: "work" reads "Signed in · work", and without one the label stops at
    // "Signed in".
    lines.push_back({"on", provider.account ? "Signed in \u00b7 " + *provider.account : "Signed in"});
  } else {
    // Every sign-in word other than the two above lands here, an empty one included. The kind
    // "unknown" matches neither test in `render_status_line` and so gets the warning colour.
    lines.push_back({"unknown", "Unknown (the CLI can't tell)"});
  }
  return lines;
}

ProviderPills provider_pills(const records::ProviderStatus& provider, bool through_seats) {
  ProviderPills pills;
  const bool installed = provider.path.has_value();
  // True only when `install` holds a command; `render_provider_row` dereferences it on the
  // strength of this flag, as it does `docs` for the docs pill.
  pills.copy_install = !installed && provider.install;
  // A tool signed in through seats is signed in per account, not here.
  pills.sign_in = installed && provider.login && provider.sign_in != "signed-in" && !(through_seats && provider.seats);
  // The address comes from the host: only a web page is opened.
  const bool web = provider.docs && (provider.docs->starts_with("https://") || provider.docs->starts_with("http://"));
  // The docs are offered when the tool is missing or its sign-in state can't be told. An installed
  // tool that reports "signed-out", has a login command and is launched directly gets the sign-in
  // pill and no docs.
  pills.docs = web && (!installed || provider.sign_in == "unknown");
  return pills;
}

// Four lines are present for every tool (version, binary, what vasdel gets, models); effort,
// install and sign-in are added when the record has them, so there are four to seven.
std::vector<std::pair<std::string, std::string>> provider_details(const records::ProviderStatus& provider) {
  std::vector<std::pair<std::string, std::string>> lines;
  // A reported version is shown as it is. Without one, the path tells a tool that gave no version
  // from one that is not there.
  lines.emplace_back("Version", provider.version ? *provider.version
                                                 : (provider.path ? "It did not say" : "Not installed"));
  lines.emplace_back("Binary", provider.path.value_or("\u2014"));
  lines.emplace_back("vasdel gets", mark(provider.hooks) + " Status through hooks   " + mark(provider.resume) +
                                        " Resume   " + mark(provider.seats) + " Accounts through seats");
  std::string models;
  // "free" and "none" replace the model list whatever it holds; any other word lists the labels,
  // which leaves the value empty when there are no models.
  if (provider.model_input == "free") {
    models = "Any model the CLI takes, typed in the composer";
  } else if (provider.model_input == "none") {
    models = "None to pick (set in its own config)";
  } else {
    models = joined(records::AgentModelOption::collect_labels(provider.models));
  }
  lines.emplace_back("Models", std::move(models));
  if (!provider.efforts.empty()) lines.emplace_back("Effort", joined(records::AgentProviderOption::format_effort_labels(provider.efforts)));
  if (provider.install) lines.emplace_back("Install", *provider.install);
  if (provider.login) lines.emplace_back("Sign in", *provider.login);
  return lines;
}

ui::Div render_status_line(ui::App& app, std::string_view kind, std::string label) {
  const Look look(app);
  const auto& c = look.c();
  // `flex_none` keeps the dot from being squeezed when a long label takes the space.
  auto dot = ui::div().flex_none().size(look.px(6)).rounded_full();
  // Only a good state is filled; off and unknown are rings, unknown in the warning colour.
  if (kind == "on") {
    dot = std::move(dot).bg(hsla(c.status_done()));
  } else if (kind == "off") {
    dot = std::move(dot).border_1().border_color(hsla(c.fg_faint()));
  } else {
    dot = std::move(dot).border_1().border_color(hsla(c.warning()));
  }
  return ui::div()
      .flex_row()
      .items_center()
      .gap(look.px(6))
      .child(std::move(dot))
      .child(ui::div().text_size(look.px(12)).text_color(hsla(c.fg_subtle())).child(ui::text(std::move(label))));
}

ui::Div render_detail_row(ui::App& app, std::string label, std::string value) {
  const Look look(app);
  const auto& c = look.c();
  // The label column has a fixed width so the values of all rows line up. The value's zero minimum
  // width lets a long path or command shrink to the space left instead of widening the row.
  return ui::div()
      .flex_row()
      .gap(ui::rems(1))
      .child(ui::div().flex_none().w(look.px(96)).text_color(hsla(c.fg_subtle())).child(ui::text(std::move(label))))
      .child(ui::div().flex_1().min_w(ui::px(0)).text_color(hsla(c.fg_muted())).child(ui::text(std::move(value))));
}

ui::AnyElement AppSettingsPage::render_provider_row(const records::ProviderStatus& provider, bool launches_through_seats,
                                                    bool last, ui::Window&, ui::Context<AppSettingsPage>& cx) const {
  ui::App& app = cx.app();
  // The click handlers copy this weak view, so a row on screen does not keep its page alive.
  const auto weak = cx.weak_view();
  const Look look(app);
  const auto& c = look.c();
  // A reference into the record, good for this call. The handlers capture `tool` by copy, which
  // copies the string itself, because they run after this function has returned. Element ids and
  // `expanded_provider_` also use it, so each provider needs a tool name of its own.
  const std::string& tool = provider.tool;

  auto name = ui::div()
                  .flex_none()
                  .w(look.px(150))
                  .flex_row()
                  .items_center()
                  .gap(ui::rems(0.5f))
                  .child(ui::make_agent_tool_logo(app, tool, look.zoomed(14)))
                  .child(ui::div()
                             .text_size(look.px(13))
                             .font_weight(500)
                             .text_color(hsla(c.fg()))
                             .child(ui::text(provider.name).truncate()));
  auto status = ui::div().flex_1().min_w(ui::px(0)).flex_row().items_center().gap(ui::rems(1));
  // The vector is a temporary of this loop, so its labels can be moved out.
  for (auto& line : provider_status_lines(provider))
    status = std::move(status).child(render_status_line(app, line.kind, std::move(line.label)));

  auto actions = ui::div().flex_none().flex_row().items_center().gap(ui::rems(0.5f));
  const ProviderPills pills = provider_pills(provider, launches_through_seats);
  // A pill's click is its own: the row under it does not open or close.
  if (pills.copy_install)
    actions = std::move(actions).child(
        ui::render_button(app, "provider-copy-" + tool, "copy", "Copy install", ui::ButtonStyle::ControlBordered)
            .on_click([command = *provider.install](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
              w.stop_propagation();
              // `command` is the handler's own copy, taken when the row was drawn; the record is
              // not read again at the click.
              a.clipboard().write_text(command);
            }));
  if (pills.sign_in)
    actions = std::move(actions).child(
        ui::render_button(app, "provider-sign-in-" + tool, std::nullopt, "Sign in", ui::ButtonStyle::ControlBordered)
            .on_click([tool, weak](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
              w.stop_propagation();
              (void)weak.update_in(a, w, [&](AppSettingsPage& p, ui::Context<AppSettingsPage>& pcx) {
                p.start_provider_sign_in(tool, w, pcx);
              });
            }));
  if (pills.docs)
    actions = std::move(actions).child(
        ui::render_button(app, "provider-docs-" + tool, std::nullopt, "Docs", ui::ButtonStyle::Ghost)
            .on_click(views::ui::open_url_on_click(*provider.docs)));

  auto header = ui::div()
                    .id("provider-" + tool)
                    .min_h(look.px(56))
                    .py(ui::rems(0.75f))
                    .flex_row()
                    .items_center()
                    .gap(ui::rems(1))
                    .cursor_pointer()
                    .on_click([tool, weak](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
                      (void)weak.update_in(a, w, [&](AppSettingsPage& p, ui::Context<AppSettingsPage>& pcx) {
                        p.toggle_provider(tool, pcx);
                      });
                    })
                    .child(std::move(name))
                    .child(std::move(status))
                    .child(std::move(actions));

  // The details panel becomes a sibling of the header, not its child, so a click inside the panel
  // is not a click on the header and does not close the row.
  auto row = ui::div().flex_col().child(std::move(header));
  if (expanded_provider_ == tool) {
    auto details = ui::div()
                       .id("provider-details-" + tool)
                       .flex_col()
                       .py(ui::rems(0.75f))
                       .px(ui::rems(1))
                       .mb(ui::rems(1))
                       .rounded(look.px(8))
                       .bg(hsla(c.panel()))
                       .gap(ui::rems(0.5f))
                       .text_size(look.px(12));
    // The lines are built for an opened row alone, and their texts are moved into the elements.
    for (auto& [label, value] : provider_details(provider))
      details = std::move(details).child(render_detail_row(app, std::move(label), std::move(value)));
    row = std::move(row).child(std::move(details));
  }
  // The line separates neighbours, so the last row goes without it.
  if (!last) row = std::move(row).border_b(1).border_color(hsla(c.line()).scale_alpha(0.6f));
  return row;
}

std::vector<ui::AnyElement> AppSettingsPage::render_provider_cards(const std::vector<records::ProviderStatus>& providers,
                                                                   bool launches_through_seats, ui::Window& window,
                                                                   ui::Context<AppSettingsPage>& cx) const {
  std::vector<ui::AnyElement> rows;
  rows.reserve(providers.size());
  // With three providers, `last` is true at i = 2, where i + 1 is 3. An empty list skips the loop
  // and gives no rows.
  for (std::size_t i = 0; i < providers.size(); ++i)
    rows.push_back(render_provider_row(providers[i], launches_through_seats, i + 1 == providers.size(), window, cx));
  return rows;
}

}  // namespace views::pages::app_settings
