#include "views/sidebar/detail/footer_notices.hpp"

#include <chrono>

#include "remote/connection.hpp"
#include "views/blocks/chrome.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/tips.hpp"
#include "views/sidebar/detail/heavy_dialog.hpp"
#include "views/sidebar/sidebar.hpp"
#include "views/sidebar/detail/update_notice.hpp"

namespace views::sidebar {

using ui::hsla;
using ui::Look;

// Made when the tooltip is shown: a queue of hundreds of commands would otherwise be described
// again in every frame the sidebar draws.
std::string heavy_queue_tip(const Sidebar& s) {
  const auto& split = s.heavy_split;
  if (!split) return {};
  const auto now = std::max<std::int64_t>(
      0, std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
             .count());
  std::string tip;
  for (const auto& line : heavy_queue_lines(*split, s, now)) tip += (tip.empty() ? "" : "\n") + line;
  return tip;
}

std::vector<ui::AnyElement> render_footer_notices(Sidebar& s, ui::Context<Sidebar>& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  std::vector<ui::AnyElement> out;

  if (s.update_status) {
    const auto& api = s.connection();
    const bool local = !api || remote::connection::is_local_host(*api);
    auto notice = s.update_status->choose_sidebar_notice(kClientVersion, local);
    if (notice && already_reopened(*notice, reopened_record(), kClientVersion)) notice.reset();
    if (notice) {
      const std::string label = s.update_restarting ? std::string("Restarting\u2026") : notice->title();
      // One line, cut with "…" in a narrow sidebar; what the notice means is its tooltip.
      auto box = ui::div()
                     .id("update-notice")
                     .min_w(ui::px(0))
                     .px(ui::rems(0.5f))
                     .py(look.px(4))
                     .rounded(look.px(6))
                     .text_size(look.px(12))
                     .text_color(hsla(c.accent()))
                     .truncate()
                     .cursor_pointer()
                     .hover(ui::HoverStyle().bg(hsla(c.hover())))
                     .child(ui::text(label));
      out.emplace_back(ui::set_text_tooltip(std::move(box), "update-notice", notice->detail())
                           .on_click(SidebarClickListener(cx, [notice = *notice](Sidebar& sb, const ui::ClickEvent&, ui::Window& w,
                                                                    ui::Context<Sidebar>& scx) {
                             sb.act_on_update_notice(notice, w, scx);
                           })));
    }
  }

  // The indicator at the footer's right end, opening the dialog; its children say what it holds.
  const auto heavy_indicator = [&](std::vector<ui::AnyElement> children, ui::kit::TooltipBuilder tip) {
    auto indicator = ui::div()
                         .id("heavy-queue")
                         .ml_auto()
                         .flex_none()
                         .flex_row()
                         .items_center()
                         .gap(look.px(6))
                         .cursor_pointer()
                         .children(std::move(children));
    return ui::TipDiv(std::move(indicator), "heavy-queue", std::move(tip), ui::TipRule::Row)
        .on_click(SidebarClickListener(cx, [](Sidebar& sb, const ui::ClickEvent&, ui::Window& w, ui::Context<Sidebar>& scx) {
          sb.open_heavy_queue_dialog(w, scx);
        }));
  };
  const auto heavy_box = [&](std::string id, ui::Hsla icon_color) {
    return ui::build_icon_button(look, {std::move(id), "build", icon_color, 28, 14})
        .relative()
        .border_1()
        .border_color(hsla(c.line()));
  };
  // A queue the host did not give is not an empty one: the indicator stays, marked, its tooltip
  // says why, and the dialog it opens offers to ask again.
  if (s.heavy_queue_failure) {
    std::vector<ui::AnyElement> children;
    children.emplace_back(ui::div()
                              .id("heavy-queue-failed")
                              .text_size(look.px(11))
                              .font_weight(600)
                              .text_color(hsla(c.danger()))
                              .child(ui::text("!")));
    children.emplace_back(heavy_box("heavy-queue-arc", hsla(c.fg_subtle())));
    out.emplace_back(heavy_indicator(std::move(children),
                                     ui::build_text_tooltip_owned(heavy_queue_failure_text(*s.heavy_queue_failure))));
  } else if (!s.heavy_queue) {
    // Nor is a queue still on its way: the way to it is there from the start, faint and without a
    // count until the host says what it holds.
    std::vector<ui::AnyElement> children;
    children.emplace_back(heavy_box("heavy-queue-loading", hsla(c.fg_faint())));
    out.emplace_back(heavy_indicator(std::move(children), ui::build_text_tooltip_owned(std::string(kHeavyQueueLoading))));
  } else if (s.heavy_queue && !s.heavy_queue->commands.empty()) {
    if (const auto& split = s.heavy_split) {
      // The arc turns a twelfth per pulse frame (the pulse steps the turn and repaints the arc
      // alone), and stays still while the system asks for less motion.
      const auto arc_icon = [&] {
        return ui::make_icon("heavy-arc", look.zoomed(28), hsla(c.fg_subtle()));
      };
      ui::Svg arc = cx.app().reduced_motion() ? arc_icon() : arc_icon().rotate(s.heavy_turn());
      auto arc_box = heavy_box("heavy-queue-arc", hsla(c.fg_subtle())).child(ui::div()
                                    .absolute()
                                    .top(look.px(-1))
                                    .left(look.px(-1))
                                    .size(look.px(28))
                                    .child(std::move(arc)));
      std::vector<ui::AnyElement> children;
      if (!split->waiting.empty())
        children.emplace_back(ui::div()
                                  .id("heavy-queue-waiting")
                                  .text_size(look.px(11))
                                  .font_weight(500)
                                  .text_color(hsla(c.fg_subtle()))
                                  .child(ui::text(std::to_string(split->waiting.size()))));
      children.emplace_back(std::move(arc_box));
      out.emplace_back(heavy_indicator(std::move(children), [weak = cx.weak_view()](ui::Window& window, ui::App& app) {
        auto sidebar = weak.upgrade();
        return ui::kit::text_tooltip(sidebar ? heavy_queue_tip(sidebar->read(app)) : std::string())(window, app);
      }));
    }
  }
  return out;
}

}  // namespace views::sidebar
