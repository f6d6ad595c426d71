/*
 * Draws the tab on a composer's top edge in one of two forms: the picker buttons, or a line saying
 * the choices failed to load with a retry button. The picked tool is first looked up in the
 * catalogue, and the record found decides whether a model button appears and how its label reads.
 * Both forms share the same tab frame. Nothing is kept between calls except what goes through the
 * bounds pointers and callbacks the caller passes in.
 */
#include "views/blocks/ui/framework_names.hpp"
#include "views/common/picker_bar.hpp"

#include "core/text.hpp"
#include "views/model/agent_pick/agent_pick.hpp"
#include "views/model/word_lists/word_lists.hpp"
#include "views/blocks/controls.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/ui/logos.hpp"
#include "ui/kit/button.hpp"
#include "views/blocks/look.hpp"
#include "records/agents.hpp"

namespace views::ui {

namespace {

using ui::hsla;
using ui::Look;

// The pointer leads into the caller's vector, so it holds only while that vector lives and is not
// changed. If two providers share a tool name the first one wins; an unlisted tool gives null.
const records::AgentProviderOption* provider_of(const std::vector<records::AgentProviderOption>& providers,
                                                std::string_view tool) {
  for (const auto& p : providers)
    if (p.tool == tool) return &p;
  return nullptr;
}

// The zero minimum width lets the button shrink below its text, which the labels' truncation
// depends on in a narrow composer.
ui::Div picker_box(const Look& look, std::string id) {
  return ui::div()
      .id(std::move(id))
      .relative()
      .h(look.px(26))
      .px(ui::rems(0.5f))
      .min_w(ui::px(0))
      .flex_row()
      .items_center()
      .gap(ui::rems(0.25f))
      .rounded(look.px(6))
      .text_size(look.px(12));
}

// A disabled box is dimmed and gets no pointer, hover or handler, so the callback passed for it is
// dropped.
ui::Div clickable(ui::Div box, const Look& look, bool disabled, std::function<void(ui::Window&, ui::App&)> on_click) {
  if (disabled) return std::move(box).opacity(0.5f);
  return std::move(box)
      .cursor(ui::Cursor::PointingHand)
      .hover(ui::HoverStyle().bg(hsla(look.c().hover())))
      .on_click([f = std::move(on_click)](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
        // Calling an empty std::function throws, so a picker without a callback ignores the click.
        if (f) f(w, a);
      });
}

}  // namespace

std::string model_input_mode(const records::AgentProviderOption& provider) {
  // The match is exact: "List" with no models falls through to the next line and gives "none".
  if (provider.model_input && (*provider.model_input == "list" || *provider.model_input == "free" || *provider.model_input == "none"))
    return *provider.model_input;
  return provider.models.empty() ? "none" : "list";
}

std::string describe_model_choice(const records::AgentProviderOption* provider, const std::optional<std::string>& model,
                                  const std::optional<std::string>& effort) {
  // Tested before the provider, so an unlisted tool with nothing picked still reads "Default"
  // rather than an empty text.
  if (!model && !effort) return "Default";
  // A tool the catalogue does not list has nothing to name its choices by.
  if (!provider) return "";
  std::string label;
  // A tool that takes no model names none; one without efforts names no effort.
  if (model_input_mode(*provider) != "none") {
    label = "Default model";
    // An id missing from the provider's models is shown as it stands, so a freely typed model
    // still has a name.
    if (model) {
      label = *model;
      for (const auto& m : provider->models)
        if (m.id == *model) {
          label = m.label;
          break;
        }
    }
  }
  // An effort is named only where the provider has efforts. With model label "M" and no effort
  // picked the result is "M · Default effort"; where no model is taken, the effort stands alone
  // without the dot.
  if (!provider->efforts.empty()) {
    if (!label.empty()) label += " \u00B7 ";
    label += effort ? records::AgentProviderOption::format_effort_label(*effort) : std::string("Default effort");
  }
  return label;
}

namespace {

// The tab on a composer box's top edge that its agent choices sit in.
ui::Div composer_tab(const Look& look) {
  // No border or rounding at the bottom, so the tab runs on into the box below it.
  return ui::div()
      .mx(ui::rems(0.5f))
      .flex_row()
      .items_center()
      .gap(ui::rems(0.5f))
      .rounded_t(look.px(12))
      .border_t()
      .border_l()
      .border_r()
      .border_color(hsla(look.c().line()))
      .bg(hsla(look.c().app()))
      .pt(look.px(6))
      .pl(look.px(6))
      .pr(look.px(6))
      .pb(look.px(18));
}

}  // namespace

ui::AnyElement render_agent_choices_failed(ui::App& app, std::string_view id_prefix, std::string_view reason,
                                           std::function<void(ui::Window&, ui::App&)> on_retry) {
  const Look look(app);
  std::string line = "Could not load the agent choices: ";
  line += reason;
  line += '.';
  const std::string id = std::string(id_prefix) + "-choices-failed";
  return ui::AnyElement(
      composer_tab(look)
          .id(id)
          .child(ui::div()
                     .flex_1()
                     .min_w(ui::px(0))
                     .pl(look.px(4))
                     .text_size(look.px(12))
                     .text_color(hsla(look.c().fg_subtle()))
                     .child(ui::text(std::move(line)).whitespace_normal()))
          .child(ui::kit::button(id + "-retry", "Retry")
                     .size(ui::kit::ButtonSize::Small)
                     .cursor(ui::Cursor::PointingHand)
                     .on_click([f = std::move(on_retry)](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
                       if (f) f(w, a);
                     })));
}

ui::AnyElement render_agent_model_pickers(ui::App& app, PickerBar bar) {
  const Look look(app);
  // This points into bar.catalog, so bar must keep its catalogue until the labels are built; only
  // the callbacks and the leading element are moved out of it.
  const auto* provider = provider_of(bar.catalog.providers, bar.pick.tool);
  auto inner = ui::div().flex_row().items_center().gap(ui::rems(0.25f)).min_w(ui::px(0));
  // A tool that takes no model but has efforts keeps this button, since its effort is picked there
  // too. An unlisted tool gets none.
  if (provider && !(model_input_mode(*provider) == "none" && provider->efforts.empty())) {
    auto model = picker_box(look, bar.id_prefix + "-model-picker")
                     .text_color(hsla(look.c().fg_subtle()))
                     .child(ui::make_shared_cell_canvas(bar.model_bounds))
                     .child(ui::div()
                                .max_w(look.px(180))
                                .min_w(ui::px(0))
                                .truncate()
                                .child(ui::text(describe_model_choice(provider, bar.pick.model, bar.pick.effort))))
                     .child(ui::make_icon("chevron-down", look.zoomed(12), hsla(look.c().fg_faint())));
    inner = std::move(inner).child(clickable(std::move(model), look, bar.disabled, std::move(bar.on_model_click)));
  }
  // Built even when the tool is not in the catalogue, so there is still a button for choosing
  // another one.
  auto agent = picker_box(look, bar.id_prefix + "-agent-picker")
                   .border_1()
                   .border_color(hsla(look.c().line()))
                   .bg(hsla(bar.menu_open ? look.c().hover() : look.c().control()))
                   .text_color(hsla(look.c().fg_muted()))
                   .child(ui::make_shared_cell_canvas(bar.agent_bounds))
                   .child(ui::make_agent_tool_logo(app, bar.pick.tool, look.zoomed(12)))
                   .child(ui::div()
                              .max_w(look.px(200))
                              .min_w(ui::px(0))
                              .truncate()
                              .child(ui::text(state::AgentPick::describe_tool_and_optimization(bar.pick, bar.catalog))))
                   .child(ui::make_icon("chevron-down", look.zoomed(12), hsla(look.c().fg_faint())));
  inner = std::move(inner).child(clickable(std::move(agent), look, bar.disabled, std::move(bar.on_agent_click)));

  auto out = composer_tab(look).justify_between();
  // With a leading element the tab spreads the two apart; without one the tab itself moves to the
  // end of its parent.
  if (bar.leading) out = std::move(out).child(std::move(*bar.leading));
  else out = std::move(out).self_end();
  return std::move(out).child(std::move(inner));
}

}  // namespace views::ui
