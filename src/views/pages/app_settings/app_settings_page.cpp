#include "views/pages/app_settings/app_settings_page.hpp"

#include <memory>

#include "state/page_prefs.hpp"
#include "views/blocks/chrome.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/segments.hpp"
#include "views/host_session.hpp"
#include "views/page_event.hpp"
#include "views/pages/app_settings/provider_rows.hpp"
#include "views/pages/app_settings/section_views.hpp"
#include "views/pages/settings/blocks.hpp"
#include "views/pages/settings/rows.hpp"
#include "views/task_frame.hpp"

namespace views::pages::app_settings {

namespace {

using blocks::hsla;
using blocks::Look;

// A section: its title, its description and the card of its rows.
ui::Div settings_section(const Look& look, ui::App& app, std::string title, std::string description, bool first,
                std::vector<ui::AnyElement> rows) {
  return ui::div()
      .flex_col()
      .gap(look.px(4))
      .pt(look.px(first ? 24 : 36))
      .child(ui::div().text_size(look.px(15)).font_medium().text_color(hsla(look.c().fg())).child(ui::text(std::move(title))))
      .child(ui::div()
                 .pb(look.px(8))
                 .text_size(look.px(12))
                 .text_color(hsla(look.c().fg_subtle()))
                 .child(ui::text(std::move(description))))
      .child(settings::render_settings_card(app, std::move(rows)));
}

}  // namespace

bool draws_section(SettingsSection section) {
  return section == SettingsSection::providers || has_section_view(section);
}

std::optional<ui::AnyView> build_app_settings_page(const PageRequest& request, ui::App& app) {
  const auto* location = std::get_if<page_location::AppSettings>(&request.location);
  if (!location || !draws_section(location->section)) return std::nullopt;
  return ui::AnyView(app.new_view<AppSettingsPage>([&](ui::Context<AppSettingsPage>& cx) {
    return AppSettingsPage(host_api(app), location->section, state::page_prefs::agent_ask_path(), cx);
  }));
}

AppSettingsPage::AppSettingsPage(api::client::Client api, SettingsSection section, std::filesystem::path agent_ask_path,
                                 ui::Context<AppSettingsPage>& cx)
    : api_(std::move(api)),
      section_(section),
      agent_ask_path_(std::move(agent_ask_path)),
      ask_agent_(state::page_prefs::load_agent_ask_flag(agent_ask_path_)) {
  tasks::load_preferences(cx, api_);
  if (section_ == SettingsSection::providers) tasks::load_providers(cx, api_);
}

void AppSettingsPage::toggle_provider(const std::string& tool, ui::Context<AppSettingsPage>& cx) {
  if (expanded_provider_ == tool) expanded_provider_.reset();
  else expanded_provider_ = tool;
  cx.notify();
}

void AppSettingsPage::set_agent_ask(bool ask, ui::Context<AppSettingsPage>& cx) {
  ask_agent_ = ask;
  (void)state::page_prefs::save_agent_ask_flag(ask, agent_ask_path_);
  cx.notify();
}

void AppSettingsPage::start_provider_sign_in(const std::string& tool, ui::Window& window,
                                             ui::Context<AppSettingsPage>& cx) {
  tasks::start_view_task(
      cx, window.handle(), [api = api_, tool] { return api::client::sign_in_provider(api, tool); },
      [](AppSettingsPage&, core::Result<records::FreeTerminal> answer, ui::Window& w,
         ui::Context<AppSettingsPage>& pcx) {
        if (!answer) return tasks::notify_text(w, answer.error().message());
        state::changes::bump_topic(state::changes::Topic::terminals);
        pcx.emit(PageEvent{page_event::Open{PageLocation{page_location::Terminal{answer->id}}}});
      })
      .detach();
}

ui::AnyElement AppSettingsPage::render(ui::Window& window, ui::Context<AppSettingsPage>& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  auto weak = cx.weak_view();

  std::vector<blocks::Crumb> crumbs;
  crumbs.push_back({"Settings", [weak](ui::Window&, ui::App& a) {
                      (void)weak.update(a, [](AppSettingsPage&, ui::Context<AppSettingsPage>& pcx) {
                        pcx.emit(PageEvent{page_event::Open{PageLocation{page_location::AppSettings{SettingsSection::general}}}});
                      });
                    }});
  if (has_section_view(section_)) {
    if (!section_view_) section_view_ = make_section_view(section_, cx.app());
    crumbs.push_back({section_view_title(section_), {}});
    settings::follow_jump_target(scroll_, window, cx);
    // A column, so that the section is as tall as its content and the area scrolls over all of it.
    return ui::div()
        .id("app-settings")
        .size_full()
        .flex_col()
        .child(blocks::render_page_header(cx.app(), std::move(crumbs), ui::AnyElement(ui::div()), ui::AnyElement(ui::div())))
        .child(ui::div()
                   .id("app-settings-scroll")
                   .flex_grow()
                   .min_h(ui::px(0))
                   .flex_col()
                   .overflow_y_scroll()
                   .track_scroll(scroll_)
                   .child(ui::div()
                              .w_full()
                              .max_w(look.px(640))
                              .mx_auto()
                              .pt(look.px(64))
                              .pb(look.px(80))
                              .px(ui::rems(1.5f))
                              .flex_col()
                              .child(ui::div()
                                         .text_size(look.px(24))
                                         .line_height(look.px(32))
                                         .text_color(hsla(c.fg()))
                                         .child(ui::text(section_view_title(section_))))
                              .child(ui::AnyElement(*section_view_))));
  }
  crumbs.push_back({"Providers", {}});

  // "Default": whether + and New agent first ask which agent to start.
  std::vector<blocks::SegmentItem> ask_items;
  ask_items.push_back({std::nullopt, "Off", std::nullopt, nullptr, false});
  ask_items.push_back({std::nullopt, "On", std::nullopt, nullptr, false});
  auto ask_control = blocks::render_segmented_control(
      cx.app(), "agent-ask", std::move(ask_items), ask_agent_ ? 1 : 0, false,
      [weak](std::size_t index, ui::Window&, ui::App& a) {
        (void)weak.update(a, [&](AppSettingsPage& p, ui::Context<AppSettingsPage>& pcx) { p.set_agent_ask(index == 1, pcx); });
      });
  std::vector<ui::AnyElement> default_rows;
  default_rows.push_back(settings::render_setting_row(
      cx.app(), "Ask which agent when starting one",
      "On this computer, + and New agent first show the providers, the default one picked: Enter starts it. Off starts "
      "the default at once",
      ui::AnyElement(std::move(ask_control)), true));

  // "Providers": the host's agent CLIs.
  std::vector<ui::AnyElement> provider_rows;
  const tasks::AppSettingsState& s = settings_;
  if (s.provider_error) {
    provider_rows.push_back(settings::render_setting_row(cx.app(), "Not loaded", *s.provider_error, std::nullopt, true));
  } else if (!s.providers_loaded) {
    provider_rows.push_back(settings::render_placeholder_row(cx.app(), "providers", look.zoomed(120), look.zoomed(28), false));
    provider_rows.push_back(settings::render_placeholder_row(cx.app(), "providers-2", look.zoomed(120), look.zoomed(28), true));
  } else {
    ProviderRowsContext context;
    context.expanded_provider = expanded_provider_;
    context.launches_through_seats = launches_through_seats(s.preferences);
    context.toggle_provider = [weak](const std::string& tool, ui::Window&, ui::App& a) {
      (void)weak.update(a, [&](AppSettingsPage& p, ui::Context<AppSettingsPage>& pcx) { p.toggle_provider(tool, pcx); });
    };
    context.start_provider_sign_in = [weak](const std::string& tool, ui::Window& w, ui::App& a) {
      (void)weak.update_in(a, w, [&](AppSettingsPage& p, ui::Context<AppSettingsPage>& pcx) {
        p.start_provider_sign_in(tool, w, pcx);
      });
    };
    provider_rows = render_provider_rows(cx.app(), s.providers, context);
  }

  auto column = ui::div()
                    .w_full()
                    .max_w(look.px(640))
                    .mx_auto()
                    .pt(look.px(64))
                    .pb(look.px(80))
                    .px(ui::rems(1.5f))
                    .flex_col()
                    .child(ui::div()
                               .text_size(look.px(24))
                               .line_height(look.px(32))
                               .text_color(hsla(c.fg()))
                               .child(ui::text("Providers")))
                    .child(ui::div()
                               .pt(look.px(4))
                               .text_size(look.px(13))
                               .line_height(look.px(20))
                               .text_color(hsla(c.fg_subtle()))
                               .child(ui::text("Installed and signed in")))
                    .child(settings_section(look, cx.app(), "Default",
                                   "The agent new agents start on when you do not pick one: the + button, Home and "
                                   "vasdel agent new",
                                   true, std::move(default_rows)))
                    .child(settings_section(look, cx.app(), "Providers",
                                   "The agent CLIs vasdel can start, installed first. Click one for its version, what "
                                   "vasdel gets from it and its models",
                                   false, std::move(provider_rows)));
  return ui::div()
      .id("app-settings")
      .size_full()
      .flex_col()
      .child(blocks::render_page_header(cx.app(), std::move(crumbs), ui::AnyElement(ui::div()), ui::AnyElement(ui::div())))
      .child(ui::div()
                 .id("app-settings-scroll")
                 .flex_grow()
                 .min_h(ui::px(0))
                 .overflow_y_scroll()
                 .track_scroll(scroll_)
                 .child(std::move(column)));
}

}  // namespace views::pages::app_settings
