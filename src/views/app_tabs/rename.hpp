#pragma once

// Naming an app tab in place: an input in the strip instead of the tab's title, started by a
// double click or the tab's menu. Enter or leaving the input ends it; escape drops it. The owner
// (the root view) keeps the one rename under way and stores the name it ends with.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock.hpp"
#include "ui/kit/text_input.hpp"
#include "ui/ui.hpp"

namespace views::app_tabs {

struct TabRename {
  std::string tab_id;
  ui::View<ui::kit::InputState> input;
  std::string starting_text;
  core::Instant started;
  std::vector<ui::Subscription> subscriptions;
};

// The click that starts a rename also moves the focus: a blur this soon puts the focus back.
inline constexpr std::chrono::milliseconds kRenameBlurGrace{500};

// The name a rename ends with: none when the typed text equals the starting one (both trimmed),
// else the typed text.
std::optional<std::string> rename_result(std::string_view typed, std::string_view starting);

// Starts a rename of `tab_id` from `starting_text`: the input holds it all selected and has the
// focus. `finish(owner, tab_id, text, cx)` runs after Enter or a blur, outside the input's own
// update. `clock` tells how soon after the start a blur comes.
template <typename Owner, typename Finish>
TabRename start_tab_rename(std::string tab_id, std::string starting_text, ui::Window& window, ui::Context<Owner>& cx,
                           Finish finish, std::function<core::Instant()> clock = &core::now) {
  TabRename r;
  r.tab_id = tab_id;
  r.starting_text = starting_text;
  r.started = clock();
  r.input = cx.app().template new_view<ui::kit::InputState>([](auto&) { return ui::kit::InputState(); });
  r.input.update(cx.app(), [&](ui::kit::InputState& s, ui::Context<ui::kit::InputState>& icx) {
    s.set_text(starting_text, icx);
    s.select_all(icx);
    s.focus(window, icx);
  });
  auto end = [tab_id, starting_text, finish](ui::View<ui::kit::InputState>& in, ui::Context<Owner>& ocx) {
    std::optional<std::string> text = rename_result(in.read(ocx.app()).text(), starting_text);
    ocx.defer([tab_id, text = std::move(text), finish](Owner& owner, ui::Context<Owner>& dcx) mutable {
      finish(owner, tab_id, std::move(text), dcx);
    });
  };
  r.subscriptions.push_back(cx.template subscribe<ui::kit::InputEnterEvent>(
      r.input, [end](Owner&, ui::View<ui::kit::InputState>& in, const ui::kit::InputEnterEvent&,
                     ui::Context<Owner>& ocx) { end(in, ocx); }));
  r.subscriptions.push_back(cx.template subscribe<ui::kit::InputBlurEvent>(
      r.input, [end, started = r.started, clock, wh = window.handle()](Owner&, ui::View<ui::kit::InputState>& in,
                                                                       const ui::kit::InputBlurEvent&, ui::Context<Owner>& ocx) {
        if (clock() - started >= kRenameBlurGrace) {
          end(in, ocx);
          return;
        }
        ocx.app().defer([input = in, wh](ui::App& app) {
          (void)app.update_window(wh, [&](ui::Window& w, ui::App& a) {
            input.update(a, [&](ui::kit::InputState& s, ui::Context<ui::kit::InputState>& icx) { s.focus(w, icx); });
          });
        });
      }));
  return r;
}

}  // namespace views::app_tabs
