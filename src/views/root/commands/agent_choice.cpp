// The "which agent?" question: a new conversation started in the sidebar's third start mode first
// lists the host's agents (the sidebar loads them), and the one chosen starts in the sidebar's
// current space.
#include "ui/kit/root.hpp"
#include "views/root/vasdel_app.hpp"
#include "views/canvas/provider_choices.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"

namespace views {

namespace {

json::Value agent_launch(const records::AgentProviderOption& provider) {
  json::Object o;
  o.insert("seat", provider.tool);
  if (provider.chat) o.insert("mode", "chat");
  return json::Value(std::move(o));
}

}  // namespace

void VasdelApp::ask_which_agent(records::AgentOptionsCatalog catalog, ui::WeakView<sidebar::Sidebar> sidebar, ui::Window& window) {
  // The default tool's providers lead, the others follow in the host's order.
  auto providers = std::make_shared<std::vector<records::AgentProviderOption>>();
  auto [defaults, others] = canvas::split_provider_choices(catalog.providers, catalog.default_tool, false);
  std::vector<bool> taken(catalog.providers.size(), false);
  for (const auto* list : {&defaults, &others})
    for (const auto& choice : *list)
      for (std::size_t i = 0; i < catalog.providers.size(); ++i) {
        const auto& p = catalog.providers[i];
        if (taken[i] || !p.available || p.tool != choice.tool || p.name != choice.name) continue;
        taken[i] = true;
        providers->push_back(p);
        break;
      }
  const auto default_tool = std::make_shared<const std::string>(catalog.default_tool);
  ui::kit::open_dialog(window, [providers, default_tool, sidebar](ui::kit::Dialog& d, ui::Window&, ui::App& a) {
    const ui::Look look(a);
    const auto& c = look.c();
    d.width = 420 * look.z;
    d.title = ui::div().text_size(look.px(13)).font_weight(500).text_color(ui::hsla(c.fg())).child(ui::text("Start with which agent?"));
    if (providers->empty()) {
      d.content.push_back(ui::div().id("agent-choice-none").text_size(look.px(12)).text_color(ui::hsla(c.fg_subtle())).child(
          ui::text("No agent is installed on this host.").whitespace_normal()));
      return;
    }
    auto list = ui::div().flex_col().gap(look.px(2));
    for (const auto& p : *providers) {
      auto row = ui::div()
                     .id("agent-choice-" + p.tool)
                     .flex_row()
                     .items_center()
                     .gap(ui::rems(0.5f))
                     .h(look.px(32))
                     .px(ui::rems(0.5f))
                     .rounded(look.px(6))
                     .cursor_pointer()
                     .text_size(look.px(13))
                     .text_color(ui::hsla(c.fg()))
                     .hover(ui::HoverStyle().bg(ui::hsla(c.hover())))
                     .child(ui::div().flex_grow(1).child(ui::text(p.name.empty() ? p.tool : p.name)))
                     .on_click([sidebar, launch = agent_launch(p)](const ui::ClickEvent&, ui::Window& w, ui::App& app) {
                       ui::kit::close_dialog(w);
                       (void)sidebar.update(app, [&](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>& scx) {
                         s.start_tab_in_space(std::nullopt, launch, std::nullopt, true, w, scx);
                       });
                     });
      if (p.tool == *default_tool)
        row = std::move(row).child(ui::div().text_size(look.px(12)).text_color(ui::hsla(c.fg_faint())).child(ui::text("Default")));
      list = std::move(list).child(std::move(row));
    }
    d.content.push_back(std::move(list));
  });
}

}  // namespace views
