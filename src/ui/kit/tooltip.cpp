#include "ui/kit/tooltip.hpp"

namespace ui::kit {

namespace {
struct TextTooltip {
  std::string title;
  std::optional<std::string> meta;
  AnyElement render(Window& w, Context<TextTooltip>&) {
    const Theme& t = theme(w.app());
    auto d = div()
                 .flex_col()
                 .gap(px(2))
                 .px(px(t.rem(0.5f)))
                 .py(px(t.rem(0.25f)))
                 .rounded(px(t.radius / 2))
                 .bg(t.colors.popover)
                 .border_1()
                 .border_color(t.colors.popover_border)
                 .shadow_md()
                 .text_size(px(t.rem(0.8125f)))
                 .text_color(t.colors.popover_foreground)
                 .child(text(title));
    if (meta) d = std::move(d).child(text(*meta).text_color(t.colors.muted_foreground));
    return d;
  }
};
}  // namespace

std::function<AnyView(Window&, App&)> text_tooltip(std::string title, std::optional<std::string> meta) {
  return [title = std::move(title), meta = std::move(meta)](Window&, App& app) {
    return AnyView(app.new_view<TextTooltip>([&](Context<TextTooltip>&) { return TextTooltip{title, meta}; }));
  };
}

}  // namespace ui::kit
