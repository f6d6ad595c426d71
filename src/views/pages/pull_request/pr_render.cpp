// The page's frame and its three plain bodies: the header bar and panel, the tab bar, the
// conversation, the commits and the review thread card.
#include <chrono>
#include <ctime>

#include "views/blocks/ui/key_context.hpp"
#include "views/common/texts.hpp"
#include "core/clock.hpp"
#include "core/unicode_case.hpp"
#include "state/page_prefs.hpp"
#include "ui/kit/button.hpp"
#include "ui/kit/controls.hpp"
#include "ui/kit/markdown.hpp"
#include "views/blocks/boxes.hpp"
#include "views/blocks/chrome.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/load_failed.hpp"
#include "views/blocks/hover_card.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/runs.hpp"
#include "views/blocks/timeline.hpp"
#include "views/blocks/tips.hpp"
#include "views/blocks/tone_chip.hpp"
#include "views/pages/pull_checks/checks_hint.hpp"
#include "views/common/remote_image.hpp"
#include "views/common/forge_text/forge_text.hpp"
#include "views/model/pulls/pulls_order.hpp"
#include "views/model/relative_time/relative_time.hpp"
#include "views/pages/pull_request/loading_rows.hpp"
#include "views/pages/pull_request/pull_request_keys.hpp"
#include "views/pages/pull_request/pull_request_page.hpp"
#include "views/common/page_header.hpp"
#include "views/blocks/ui/children.hpp"
#include "views/blocks/ui/tab_strip.hpp"

namespace views::pages::pull_request {

using ui::hsla;
using ui::Look;
using Cx = ui::Context<PullRequestPage>;
namespace sp = state::pull_request;

namespace {

// The frame shared by a timeline card and its placeholder.
ui::Div card_frame(const Look& look) {
  const auto& c = look.c();
  return ui::div()
      .flex_col()
      .gap(ui::rems(0.5f))
      .rounded(look.px(8))
      .border_1()
      .border_color(hsla(c.panel_line()))
      .bg(hsla(c.panel()))
      .py(ui::rems(0.75f))
      .px(ui::rems(1));
}


// Used for the branch names in the header and the short shas in the commit rows; the rest of the
// page sets Inter or inherits its font.
constexpr const char* kMono = "JetBrainsMono Nerd Font";

// Wall clock in milliseconds since the epoch, with a clock set before 1970 read as 0. Each view
// takes the value once per draw and passes it down, so that all the "ago" texts of one draw are
// measured from the same instant.
std::int64_t now_ms() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(core::wall_now().time_since_epoch()).count();
  return ms < 0 ? 0 : ms;
}


// A grey bar `width` × `height` at 100 %, standing in for text still loading.
ui::AnyElement placeholder_bar(ui::App& app, const Look& look, float width, float height) {
  // `flex_none` keeps the bar at its width in a flex row; without it a narrow window would squeeze
  // the bar.
  return ui::AnyElement(ui::make_placeholder_bar(app, look.zoomed(width), height).flex_none());
}

// A sha of seven characters or fewer comes back whole and an empty one stays empty, while
// "0123456789" gives "0123456". For display alone: copying and selecting a commit work with the
// full sha.
std::string short_sha(const std::string& sha) { return sha.substr(0, std::min<std::size_t>(7, sha.size())); }

// Read from the preferences at each call and not kept, so the wording follows a change of mode at
// the next draw.
bool studio_mode() { return state::page_prefs::app_mode() == records::AppMode::Studio; }

// "Mon, Jan 2" this year, "Mon, Jan 2, 2025" another; none when the time has no local day.
std::optional<std::pair<std::tm, std::string>> local_heading(std::int64_t ms, int this_year) {
  // `time_t` counts seconds here, so the milliseconds are cut off: 1999 ms becomes second 1.
  const std::time_t t = static_cast<std::time_t>(ms / 1000);
  std::tm local{};
  // `localtime_r` fills the caller's own `tm` and returns null when the time cannot be expressed,
  // for instance when the year does not fit. The empty result tells `render_commits` to leave that
  // commit out of the day groups.
  if (!localtime_r(&t, &local)) return std::nullopt;
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // The remainders keep the lookups inside the seven and twelve entries. Both tables start where
  // `tm` does: `tm_wday` 0 is Sunday and `tm_mon` 0 is January.
  std::string text = std::string(kDays[local.tm_wday % 7]) + ", " + kMonths[local.tm_mon % 12] + " " +
                     std::to_string(local.tm_mday);
  // `tm_year` counts from 1900, and `this_year` must be given on the same scale. With `this_year`
  // 126, a commit whose `tm_year` is 125 gets ", 2025" appended, and one with 126 gets no year.
  if (local.tm_year != this_year) text += ", " + std::to_string(local.tm_year + 1900);
  // The broken-down time goes back together with the text, because the caller groups commits by
  // its year and day rather than by comparing headings.
  return std::make_pair(local, std::move(text));
}

}  // namespace

// What a view shows while it has nothing yet: five text lines, then three comment blocks.
ui::AnyElement render_loading_placeholder(ui::App& app, std::string id) {
  // Stands in for the conversation before the request is loaded and for the checks before their
  // pane exists. It needs no page, so it calls the page's skeleton helpers without an instance.
  const Look look(app);
  std::vector<ui::AnyElement> text_lines;
  PullRequestPage::push_skeleton_lines(app, text_lines, 0, 5);
  // This id has to be built before `id` is moved into the outer element below; afterwards the
  // string could no longer be relied on.
  auto lines = ui::div().id(id + "-lines").flex_col().gap(ui::rems(0.25f)).children(std::move(text_lines));
  auto blocks_column = ui::div().flex_col().gap(ui::rems(0.75f));
  // The index goes through to `timeline_placeholder_widths`, which picks the widths of that
  // block's two text bars.
  for (std::uint64_t i = 0; i < 3; ++i)
    blocks_column = std::move(blocks_column).child(PullRequestPage::render_timeline_placeholder(app, i));
  // `min_h` 0 lets the element shrink to the space that is left and `overflow_hidden` cuts off
  // what does not fit, so the placeholder neither scrolls nor pushes the page taller. The inner
  // column has the same width limit and padding as the real conversation, which keeps the text in
  // place when it arrives.
  return ui::AnyElement(ui::div().id(std::move(id)).flex_1().min_h(ui::px(0)).overflow_hidden().child(ui::AnyElement(
      ui::div().w_full().max_w(look.px(760)).mx_auto().p(ui::rems(2)).flex_col().gap(ui::rems(1.5f))
          .child(ui::AnyElement(std::move(lines)))
          .child(ui::AnyElement(std::move(blocks_column))))));
}

// Draws one review or comment from its arguments alone, reading nothing from the page. Both
// renderers may be empty: without `avatar` the author is drawn with no picture, and without `body`
// the text goes through the plain markdown view. The conversation passes both.
ui::AnyElement PullRequestPage::render_timeline_entry(ui::App& app, const records::PullRequestTimelineEntry& entry,
                                                      std::int64_t now_ms, const ui::BodyRenderer& body,
                                                      const ui::AvatarRenderer& avatar) {
  const Look look(app);
  const auto& c = look.c();
  const std::string login = entry.author ? entry.author->login : std::string("ghost");
  auto header = ui::div()
                    .flex_row()
                    .items_center()
                    .gap(ui::rems(0.5f))
                    .text_size(look.px(12))
                    .child(avatar ? avatar(entry.author, look.zoomed(20), app) : ui::make_avatar(app, login, std::nullopt, look.zoomed(20)))
                    .child(ui::div().font_weight(500).text_color(hsla(c.fg_muted())).child(ui::text(login)));
  // Entries for which `review_verdict` returns nothing get no extra word, and the header goes
  // straight from the name to the time.
  if (auto v = ui::review_verdict(entry)) {
    // Done and Danger have colours of their own; whatever other tone a verdict carries is drawn in
    // the subtle text colour.
    const theme::Color& tone = v->tone == ui::Verdict::Tone::Done     ? c.done()
                               : v->tone == ui::Verdict::Tone::Danger ? c.danger()
                                                                  : c.fg_subtle();
    header = std::move(header).child(ui::div().text_color(hsla(tone)).child(ui::text(std::string(v->word))));
  }
  header = std::move(header).child(
      ui::div().text_color(hsla(c.fg_faint())).child(ui::text(state::relative_time::format_ago(entry.created_at, now_ms))));
  auto card = card_frame(look).child(std::move(header));
  // Trimming is only the test for blankness; the body is passed on as it was written. An entry
  // with a blank body, such as a review that carries just its verdict, ends up as a card with a
  // header and no empty space below it.
  if (!core::trim_unicode(entry.body).empty()) {
    // Built from the entry's own id and not its position, so the body keeps its element id when
    // other entries are added before it.
    std::string id = "pr-timeline-" + entry.id;
    if (body) card = std::move(card).child(body(std::move(id), entry.body, app));
    else card = std::move(card).child(ui::kit::markdown_view(std::move(id), entry.body));
  }
  return card;
}

// Appends one bar for each index in the half-open range from `first` to `end`, and leaves what
// `out` already holds. The width depends on the index alone, so the same line has the same length
// at every draw and does not flicker.
void PullRequestPage::push_skeleton_lines(ui::App& app, std::vector<ui::AnyElement>& out, std::uint64_t first,
                                          std::uint64_t end) {
  // The bounds are unsigned, so this check must come before the subtraction: with `first` 5 and
  // `end` 3 the difference would wrap to a huge number and the reserve would fail.
  if (end <= first) return;
  out.reserve(out.size() + static_cast<std::size_t>(end - first));
  const Look look(app);
  const ui::Hsla control = hsla(look.c().control());
  // The width is a share of the parent's width, so the bars follow the column as the window is
  // resized.
  for (std::uint64_t i = first; i < end; ++i)
    out.push_back(ui::render_inline_color_bar_of_length(app, look.zoomed(13), ui::relative(ui::skeleton_line_width(i)), control));
}

// Mirrors a timeline card: the circle stands for the avatar, the two short bars for the name and
// the time, and the two long ones for the text. It shares `card_frame` with the real card, so
// border and padding stay the same when the content replaces it.
ui::AnyElement PullRequestPage::render_timeline_placeholder(ui::App& app, std::uint64_t index) {
  const Look look(app);
  const ui::Hsla control = hsla(look.c().control());
  // Shares of the card's width for the first and the second text bar.
  const auto [first, second] = ui::timeline_placeholder_widths(index);
  return card_frame(look)
      .child(ui::div()
                 .flex_row()
                 .items_center()
                 .gap(ui::rems(0.5f))
                 .child(ui::make_placeholder_circle(app, 16))
                 .child(ui::render_inline_color_bar(app, look.zoomed(12), look.zoomed(72), control))
                 .child(ui::render_inline_color_bar(app, look.zoomed(12), look.zoomed(40), control)))
      .child(ui::render_inline_color_bar_of_length(app, look.zoomed(13), ui::relative(first), control))
      .child(ui::render_inline_color_bar_of_length(app, look.zoomed(13), ui::relative(second), control));
}

// Never waits for a picture: it uses what `avatars_` already holds for the user's URL. With no
// user, no URL, no entry or an entry still without an image, `picture` stays empty and
// `make_avatar` gets the login alone.
ui::AnyElement PullRequestPage::render_avatar(const std::optional<records::ForgeUser>& user, float size,
                                              ui::App& app) const {
  std::optional<ui::ImageSource> picture;
  // The map can hold a URL whose image is null, so finding the key is not enough and the value is
  // tested as well.
  if (user && user->avatar_url)
    if (const auto it = avatars_.find(*user->avatar_url); it != avatars_.end() && it->second)
      picture = ui::ImageSource::custom([image = it->second](ui::Window&, ui::App&) {
        // The image is already in memory, so the source answers Ready at once. The closure holds
        // its own copy of the map's value and therefore does not depend on the entry staying in
        // `avatars_`.
        return ui::ImageLoadResult{ui::ImageLoadResult::State::Ready, image, {}};
      });
  return ui::make_avatar(app, user ? user->login : std::string("ghost"), std::move(picture), size);
}

// Draws at most `most` overlapping avatars in the order given and sums up the rest as a number.
// `people` has to be ordered by the caller, since the first ones are those that are seen.
ui::AnyElement PullRequestPage::render_avatar_stack(const std::vector<records::CommitPerson>& people, std::size_t most,
                                                    ui::App& app) const {
  const Look look(app);
  const auto& c = look.c();
  const std::size_t shown = std::min(people.size(), most);
  // The avatars are positioned absolutely and add nothing to the size of their parent, so the
  // width is worked out here: each is 20 wide and starts 14 after the one before. Three take 2 ×
  // 14 + 20 = 48. With nobody to show the width is 0, and the test also keeps the unsigned `shown
  // - 1` from wrapping.
  auto stack = ui::div().relative().h(look.px(20)).w(look.px(shown ? (shown - 1) * 14.0f + 20 : 0));
  // From the last shown to the first, so that the first lies on top; each in a ring of the panel
  // colour that parts it from its neighbour.
  for (std::size_t i = shown; i-- > 0;) {
    // A commit's person may have no login; then the name recorded in the commit takes its place in
    // the `ForgeUser` made for `render_avatar`. At 100 % the picture of 16 plus a ring of 2 on
    // either side fills the 20 counted above.
    const auto& person = people[i];
    stack = std::move(stack).child(ui::AnyElement(
        ui::div().absolute().top(ui::px(0)).left(look.px(14.0f * i)).rounded_full().border(2).border_color(
            hsla(c.panel())).bg(hsla(c.panel())).child(render_avatar(
                records::ForgeUser{person.login ? *person.login : person.name, person.avatar_url}, look.zoomed(16), app))));
  }
  auto row = ui::div().flex_none().flex_row().items_center().gap(ui::rems(0.25f)).child(ui::AnyElement(std::move(stack)));
  // Seven people with a limit of five give "+2"; when everyone fits, no number is drawn.
  if (people.size() > shown)
    row = std::move(row).child(ui::AnyElement(ui::div().text_size(look.px(11)).text_color(hsla(c.fg_faint())).child(
        ui::text("+" + std::to_string(people.size() - shown)))));
  return ui::AnyElement(std::move(row));
}

// ---- frame ----

ui::AnyElement PullRequestPage::render(ui::Window& window, Cx& cx) {
  // The root carries the focus, the key actions and the header bar in every state. After that a
  // failed load returns early with just the failure message, and otherwise the header panel, the
  // tab bar, a possible waiting note and the body of the current view are stacked below the bar.
  const Look look(cx.app());
  const auto& c = look.c();
  auto root = ui::div()
                  .id("pr-page")
                  .relative()
                  .flex_col()
                  .size_full()
                  .min_h(ui::px(0))
                  .bg(hsla(c.panel()));
  // The actions are listened for on the root, so they work whichever of the page's elements has
  // the focus. The tracked handle is the one the mouse handler below focuses, so a click anywhere
  // in the page makes its keys work.
  root = ui::set_key_context(std::move(root), "PullRequestPage")
                  .track_focus(focus_handle_)
                  .on_action<NextFile>(cx.listener([](PullRequestPage& p, const NextFile&, ui::Window&, Cx& pcx) {
                    // The stepping actions share one method per kind, with 1 for forwards and -1
                    // for backwards.
                    p.step_file(1, pcx);
                  }))
                  .on_action<PreviousFile>(cx.listener([](PullRequestPage& p, const PreviousFile&, ui::Window&, Cx& pcx) {
                    p.step_file(-1, pcx);
                  }))
                  .on_action<NextThread>(cx.listener([](PullRequestPage& p, const NextThread&, ui::Window&, Cx& pcx) {
                    p.step_thread(1, pcx);
                  }))
                  .on_action<PreviousThread>(
                      cx.listener([](PullRequestPage& p, const PreviousThread&, ui::Window&, Cx& pcx) { p.step_thread(-1, pcx); }))
                  .on_action<ToggleViewed>(cx.listener([](PullRequestPage& p, const ToggleViewed&, ui::Window&, Cx& pcx) {
                    p.toggle_viewed_current(pcx);
                  }))
                  .on_action<LeaveChecks>(cx.listener([](PullRequestPage& p, const LeaveChecks&, ui::Window& w, Cx& pcx) {
                    // Outside the Checks view the key belongs to the handlers around the page.
                    if (!p.leave_checks(pcx)) w.propagate();
                  }))
                  // Taken first, so that an input inside the page (the checks' log search) that
                  // takes the press keeps the focus it takes.
                  .capture_mouse_down(ui::MouseButton::Left,
                                      cx.listener([](PullRequestPage& p, const ui::MouseDownEvent&, ui::Window& w, Cx&) {
                                        p.focus_handle_.focus(w);
                                      }))
                  .child(render_header_bar(cx));
  // `pull_request_` holds a string when the load failed, `Loading` while it runs, and the request
  // afterwards. The string only marks the state here; the text shown is `request_failure_reason_`.
  // The tabs are left out, as there is no request for them to describe.
  if (std::holds_alternative<std::string>(pull_request_)) {
    // The host's words alone ("Internal error") would not say what failed, and the refresh comes
    // only after a minute: the page names what it could not load and offers Retry at once.
    const auto wording = request_wording(studio_mode(), std::nullopt);
    // The forge comes with the request, which did not arrive, so the wording is asked for without
    // one and rests on the app mode alone.
    return ui::AnyElement(std::move(root).child(views::ui::render_page_load_failed(
        cx.app(), "this " + std::string(wording.lower_one), request_failure_reason_,
        cx.listener([](PullRequestPage& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) { p.retry_pull_request(pcx); }),
        "pr-failure")));
  }
  const bool loaded = loaded_request() != nullptr;
  // An empty element to start from; each view in the switch replaces it.
  ui::AnyElement body = ui::AnyElement(ui::div());
  switch (view_) {
    case PageView::Conversation:
      // The conversation needs the request itself, while the commits further down are drawn
      // without asking for it, because `render_commits` has loading and failure states of its own.
      body = loaded_request() ? render_conversation(*loaded_request(), cx) : render_loading_placeholder(cx.app(), "pr-loading");
      break;
    case PageView::Changes:
      // Measured again at each draw of this view and before `render_changes` is called, so that a
      // resize counts in the same draw. The limit grows with the zoom: at a zoom of 1.5 the window
      // has to be one and a half times as wide to escape the narrow layout.
      narrow_ = window.viewport_size().width < kNarrowWindow * look.z;
      body = loaded ? render_changes(window, cx) : render_changes_loading(cx);
      break;
    case PageView::Commits: body = render_commits(cx); break;
    case PageView::Checks:
      // The pane is a view of its own that the page embeds. Until it has been created the general
      // placeholder is shown in its place.
      if (checks_pane_)
        body = ui::AnyElement(ui::div().flex_row().flex_1().flex_basis(ui::px(0)).min_h(ui::px(0)).child(
            ui::AnyElement(ui::ViewElement(ui::AnyView(*checks_pane_)))));
      else body = render_loading_placeholder(cx.app(), "pr-checks-loading");
      break;
  }
  // A basis of 0 together with `min_h` 0 ties the column to the height that is left under the
  // header bar. Without them a long body would stretch the column instead of scrolling inside it.
  auto column = ui::div()
                    .flex_col()
                    .flex_1()
                    .flex_basis(ui::px(0))
                    .min_h(ui::px(0))
                    .child(render_header_panel(cx.app(), now_ms()))
                    .child(render_tab_bar(cx));
  // Both conditions are needed: the flag says that the wait has been long, and the variant that it
  // is still going on. The note disappears with the first draw after an answer, even if the flag
  // is still set.
  if (request_slow_ && std::holds_alternative<Loading>(pull_request_))
    column = std::move(column).child(ui::AnyElement(
        ui::render_still_waiting(cx.app(), "pr-waiting", "this pull request").flex_none().px(ui::rems(1)).py(ui::rems(0.5f))));
  column = std::move(column).child(std::move(body));
  return ui::AnyElement(std::move(root).child(ui::AnyElement(std::move(column))));
}

// ---- header ----

ui::AnyElement PullRequestPage::render_header_bar(Cx& cx) {
  const auto* request = loaded_request();
  // While the request is loading its forge is unknown, so the names and the number sign can change
  // once it arrives.
  const auto wording = request_wording(studio_mode(), request ? std::optional(request->forge) : std::nullopt);
  // Makes a click handler that asks the surroundings to open a location. The weak reference keeps
  // the crumbs from holding the page alive, and a click after the page is gone does nothing. The
  // handler sends a duplicate each time, so its own location remains for the next click.
  auto open = [weak = cx.weak_view()](PageLocation location) {
    return [weak, location](ui::Window&, ui::App& app) {
      (void)weak.update(app, [&](PullRequestPage&, Cx& pcx) { pcx.emit(PageEvent{page_event::Open{location.duplicate_for_event()}}); });
    };
  };
  // The crumbs of other pages keep their page: dragged as it, opened in a new tab by a middle click.
  const auto crumb = [&](std::string label, PageLocation location) {
    return ui::BreadcrumbItem(std::move(label), open(location.duplicate_for_event()), std::move(location));
  };
  // The last crumb is this page and has no handler, so it leads nowhere. It uses `number_`, which
  // the page knows before the request is loaded; with the sign "#" and number 12 it reads "#12".
  std::vector<ui::BreadcrumbItem> crumbs = {
      crumb("Home", page_location::Home{}),
      crumb(std::string(wording.capital_many), page_location::List{ListingKind::pulls}),
      {std::string(wording.number_sign) + std::to_string(number_), nullptr},
  };
  // Before the request is loaded the bar has no actions at all: an empty row would still take
  // its gap beside the crumbs.
  ui::AnyElement actions;
  if (request) {
    auto row = ui::div().flex_row().items_center().gap(ui::rems(0.25f));
    // The page's actions are the quiet header chips (tone 4).
    auto chip = [&](std::string id, std::string_view icon, std::string label) {
      return ui::render_tone_chip(cx.app(), std::move(id), icon, std::move(label), 4);
    };
    // The chip that opens the local checkout appears only when the request has one, and is named
    // after it. The handler copies the space id, so it needs neither the request nor this draw's
    // data when it is clicked.
    if (request->checkout) {
      row = std::move(row).child(ui::AnyElement(
          chip("pr-open-checkout", "branch", "Open " + request->checkout->name)
              .on_click(cx.listener([space = request->checkout->space_id](PullRequestPage&, const ui::ClickEvent&,
                                                                          ui::Window&, Cx& pcx) {
                pcx.emit(PageEvent{page_event::Open{page_location::Space{space}}});
              }))));
    }
    // GitLab is named as such and any other forge as GitHub. The URL is copied into the handler,
    // and the result of opening it is dropped, so a failure to open is not reported here.
    row = std::move(row).child(ui::AnyElement(
        chip("pr-open-forge", "open", std::string("Open on ") + (request->forge == records::Forge::Gitlab ? "GitLab" : "GitHub"))
            .on_click([url = request->url](const ui::ClickEvent&, ui::Window&, ui::App& app) {
              (void)app.services().opener->open_url(url);
            })));
    actions = ui::AnyElement(std::move(row));
  }
  return ui::AnyElement(ui::render_page_header(cx.app(), std::move(crumbs), ui::AnyElement(), std::move(actions)));
}

// Draws the title and the line of facts, or bars in their place while the request is not loaded.
// The time comes in as an argument, so the function does not read the clock itself.
ui::AnyElement PullRequestPage::render_header_panel(ui::App& app, std::int64_t now) {
  const Look look(app);
  const auto& c = look.c();
  auto panel = ui::div()
                   .id("pr-header-panel")
                   .flex_col()
                   .flex_none()
                   .gap(ui::rems(0.5f))
                   .border_b(1)
                   .border_color(hsla(c.panel_line()))
                   .px(ui::rems(1.5f))
                   .py(ui::rems(1));
  const auto* request = loaded_request();
  if (!request) {
    // A small row for an icon bar and its text bar, with the same gap as the groups in the loaded
    // panel.
    auto group = [&]() { return ui::div().flex_row().items_center().gap(look.px(6)); };
    return ui::AnyElement(
        std::move(panel)
            .child(ui::AnyElement(ui::div().h(look.px(24)).flex_row().items_center().child(placeholder_bar(app, look, 420, 16))))
            .child(ui::AnyElement(
                ui::div()
                    .flex_row()
                    .items_center()
                    .gap(ui::rems(0.75f))
                    .text_size(look.px(12))
                    .child(ui::AnyElement(group().child(placeholder_bar(app, look, 14, 14)).child(
                        ui::render_inline_color_bar(app, 12, look.zoomed(32), hsla(c.control())))))
                    .child(ui::AnyElement(group().child(ui::AnyElement(ui::make_placeholder_circle(app, 16))).child(
                        ui::render_inline_color_bar(app, 12, look.zoomed(72), hsla(c.control())))))
                    .child(ui::AnyElement(group()
                                              .child(placeholder_bar(app, look, 12, 12))
                                              .child(ui::render_inline_color_bar(app, 11, look.zoomed(140), hsla(c.control())))
                                              .child(placeholder_bar(app, look, 12, 12))
                                              .child(ui::render_inline_color_bar(app, 11, look.zoomed(48), hsla(c.control())))))
                    .child(ui::render_inline_color_bar(app, 12, look.zoomed(84), hsla(c.control()))))));
  }
  const auto wording = request_wording(studio_mode(), request->forge);
  const std::string title = request->title;
  // Belongs to the same text as the title, so the number wraps with the last word instead of
  // standing in a column of its own.
  const std::string tail = " " + std::string(wording.number_sign) + std::to_string(request->number);
  ui::TextRun title_run;
  // Run lengths are counted in bytes, as `size()` gives them, not in visible characters: "Fix é"
  // counts 6 in UTF-8. The two runs must add up to the length of `title + tail` below, or the
  // styles would shift against the text.
  title_run.len = title.size();
  title_run.font.family = "Inter";
  title_run.font.weight = ui::FontWeight{600};
  title_run.color = hsla(c.fg());
  // Copied after the family and the colour are set, so the tail inherits the font and overrides
  // just its length, weight and colour.
  ui::TextRun tail_run = title_run;
  tail_run.len = tail.size();
  tail_run.font.weight = ui::FontWeight{400};
  tail_run.color = hsla(c.fg_faint());
  // These defaults are the look of an open request, which is why the `Open` case below has nothing
  // to do.
  ui::Hsla status_color = hsla(c.done());
  std::string_view status_word = "Open";
  switch (request->status) {
    case records::PullRequestStatus::Open: break;
    case records::PullRequestStatus::Draft: status_word = "Draft"; status_color = hsla(c.fg_faint()); break;
    case records::PullRequestStatus::Merged: status_word = "Merged"; status_color = hsla(c.pull_merged()); break;
    case records::PullRequestStatus::Closed: status_word = "Closed"; status_color = hsla(c.pull_closed()); break;
  }
  // `min_w` 0 is what allows a long branch name to shrink and be cut off; a flex child would
  // otherwise keep the full width of its text.
  auto branch = [&](const std::string& name) {
    return ui::AnyElement(ui::div().min_w(ui::px(0)).truncate().whitespace_nowrap().overflow_hidden().font_family(kMono)
                              .text_size(look.px(11)).text_color(hsla(c.fg_muted())).child(ui::text(name)));
  };
  auto facts = ui::div()
                   .flex_row()
                   .flex_wrap()
                   .items_center()
                   .gap_x(ui::rems(0.75f))
                   .gap_y(look.px(6))
                   .text_size(look.px(12))
                   .text_color(hsla(c.fg_subtle()))
                   .child(ui::AnyElement(ui::div()
                                             .id("pr-status")
                                             .flex_row()
                                             .items_center()
                                             .gap(look.px(6))
                                             .font_weight(500)
                                             .text_color(status_color)
                                             .child(ui::AnyElement(ui::make_icon("pull-request", look.zoomed(14), status_color)))
                                             .child(ui::text(std::string(status_word)))));
  // Without an author the whole group is dropped. Unlike in the timeline and the threads, no
  // "ghost" is shown here.
  if (request->author)
    facts = std::move(facts).child(ui::AnyElement(
        ui::div()
            .flex_row()
            .items_center()
            .gap(look.px(6))
            .child(render_avatar(*request->author, look.zoomed(16), app))
            .child(ui::text(request->author->login))));
  // The chevron points from the head branch to the base branch, so the order of the two calls
  // carries the direction of the merge.
  facts = std::move(facts)
              .child(ui::AnyElement(ui::div()
                                        .id("pr-branches")
                                        .flex_row()
                                        .items_center()
                                        .min_w(ui::px(0))
                                        .gap(look.px(6))
                                        .child(ui::AnyElement(ui::make_icon("branch", look.zoomed(12), hsla(c.fg_faint()))))
                                        .child(branch(request->head_branch))
                                        .child(ui::AnyElement(ui::make_icon("chevron", look.zoomed(12), hsla(c.fg_faint()))))
                                        .child(branch(request->base_branch))))
              .child(ui::AnyElement(ui::div().text_color(hsla(c.fg_faint())).child(
                  ui::text("updated " + state::relative_time::format_ago(request->updated_at, now)))));
  return ui::AnyElement(
      std::move(panel)
          .child(ui::AnyElement(ui::div().id("pr-title").text_size(look.px(18)).line_height(look.px(24)).child(
              ui::styled_text(title + tail, {title_run, tail_run}).whitespace_normal())))
          .child(ui::AnyElement(std::move(facts))));
}

// ---- tab bar ----

ui::AnyElement PullRequestPage::render_tab_bar(Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  const auto* request = loaded_request();
  // Zero becomes no count at all, so an empty tab shows its bare name and not a 0.
  auto count = [](std::size_t n) { return n ? std::optional<std::uint64_t>(n) : std::nullopt; };
  // Stays empty unless the current list really holds files; a list in another state must not look
  // like a number of files.
  std::optional<std::uint64_t> files_count;
  if (const auto* list = current_file_list())
    if (const auto* files = std::get_if<FileList>(list)) files_count = count(files->size());
  // The positions matter: `selected` below names the tabs by index, 0 for the conversation, 1 for
  // the files and 2 for the commits. A tab added or moved here has to be matched there. Counts
  // whose data is not loaded yet are left empty.
  std::vector<views::ui::TabItem> tabs{
      {"Conversation", request ? count(request->timeline.size()) : std::nullopt},
      {"Files", files_count},
      {"Commits", loaded_commits() ? count(loaded_commits()->size()) : std::nullopt},
  };
  // The checks are none of the three tabs.
  const std::optional<std::size_t> selected = view_ == PageView::Conversation ? std::optional<std::size_t>(0)
                                              : view_ == PageView::Changes    ? std::optional<std::size_t>(1)
                                              : view_ == PageView::Commits    ? std::optional<std::size_t>(2)
                                                                              : std::nullopt;
  auto bar = ui::div()
                 .id("pr-tab-bar")
                 .h(look.px(44))
                 .flex_none()
                 .flex_row()
                 .items_center()
                 .gap(ui::rems(0.75f))
                 .border_b(1)
                 .border_color(hsla(c.panel_line()))
                 .px(look.px(8))
                 .child(ui::AnyElement(
                     views::ui::render_tab_strip(cx.app(), "pr-tab", std::move(tabs), selected, cx.weak_view())));
  // The chip tells that the Files tab is limited to one commit and offers the way back. In the
  // other views it is hidden, though the selection itself stays.
  if (view_ == PageView::Changes && selected_commit_) {
    std::string title;
    // The selection may be a shortened sha, so it is compared as a prefix and the first match
    // supplies the title. Until the commits are loaded the title is empty and the chip shows the
    // sha alone.
    if (const auto* commits = loaded_commits())
      for (const auto& commit : *commits)
        if (commit.sha.starts_with(*selected_commit_)) {
          title = commit.title;
          break;
        }
    bar = std::move(bar).child(ui::AnyElement(
        ui::div()
            .id("pr-commit-chip")
            .flex_row()
            .items_center()
            .min_w(ui::px(0))
            .gap(look.px(6))
            .rounded_full()
            .bg(hsla(c.control()))
            .px(look.px(10))
            .py(ui::rems(0.25f))
            .text_size(look.px(12))
            .text_color(hsla(c.fg_subtle()))
            .child(ui::AnyElement(ui::make_icon("commit", look.zoomed(12), hsla(c.fg_subtle()))))
            .child(ui::AnyElement(ui::div().min_w(ui::px(0)).truncate().whitespace_nowrap().child(
                ui::text("Commit " + short_sha(*selected_commit_) + " " + title))))
            .child(ui::AnyElement(
                ui::set_text_tooltip(
                    ui::div().id("pr-all-changes").flex_none().cursor_pointer().child(
                        ui::AnyElement(ui::make_icon("close", look.zoomed(12), hsla(c.fg_faint())))),
                    "pr-all-changes", "Show all changes")
                    .on_click(cx.listener([](PullRequestPage& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
                      // Selecting no commit is how the page returns to the changes of the whole
                      // request.
                      p.select_commit(std::nullopt, pcx);
                    }))))));
  }
  // An empty element that takes up the free width and so pushes the checks indicator to the right
  // edge.
  bar = std::move(bar).child(ui::AnyElement(ui::div().flex_1().flex_basis(ui::px(0))));
  // The checks are read from the request, so there is no indicator before it is loaded, and
  // `render_checks_indicator` may also return none. The third argument tells it whether the Checks
  // view is open.
  if (request) {
    if (auto indicator = render_checks_indicator(
            cx.app(), *request, view_ == PageView::Checks, [weak = cx.weak_view()](ui::Window&, ui::App& app) {
              (void)weak.update(app, [](PullRequestPage& p, Cx& pcx) {
                // The same press opens the checks and leaves them again. The handler goes through
                // a weak reference, so it does nothing once the page is gone.
                p.toggle_checks(pcx);
              });
            }))
      bar = std::move(bar).child(std::move(*indicator));
  }
  return ui::AnyElement(std::move(bar));
}

// ---- thread card ----

void PullRequestPage::push_thread_cards(std::vector<ui::AnyElement>& out,
                                        const std::vector<const records::PullRequestThread*>& threads,
                                        ui::App& app) const {
  // The pointers must not be null and are only read during the call; the threads still belong to
  // the caller. Cards made here are not highlighted and name their location, because they stand
  // apart from the code they refer to.
  for (const auto* thread : threads) out.push_back(render_thread_card(*thread, false, true, app));
}

// One card per thread: an optional header and then the comments in their stored order.
// `highlighted` changes nothing but the border colour, and `show_location` is for places where the
// surrounding code does not already show where the thread belongs.
ui::AnyElement PullRequestPage::render_thread_card(const records::PullRequestThread& thread, bool highlighted,
                                                   bool show_location, ui::App& app) const {
  const Look look(app);
  const auto& c = look.c();
  const auto now = now_ms();
  auto card = ui::div()
                  .id("pr-thread-" + thread.id)
                  .flex_col()
                  .font_family("Inter")
                  .overflow_hidden()
                  .rounded(look.px(8))
                  .border(1)
                  .border_color(hsla(highlighted ? c.accent() : c.panel_line()))
                  .bg(hsla(c.panel()));
  // The header exists only if it has something to say. An unresolved thread without a location
  // starts directly with its first comment, and no empty strip with a line under it is left.
  if (show_location || thread.resolved) {
    auto header = ui::div()
                      .flex_row()
                      .items_center()
                      .gap(ui::rems(0.5f))
                      .px(ui::rems(0.75f))
                      .py(look.px(6))
                      .border_b(1)
                      .border_color(hsla(c.panel_line()))
                      .text_size(look.px(12))
                      .text_color(hsla(c.fg_subtle()));
    if (show_location) header = std::move(header).child(ui::text(thread.path + " · " + thread.location_text()));
    // The automatic left margin moves the mark to the right end, whether or not the location
    // stands before it.
    if (thread.resolved)
      header = std::move(header).child(ui::AnyElement(
          ui::div().ml_auto().flex_row().items_center().gap(ui::rems(0.25f)).text_color(hsla(c.done()))
              .child(ui::AnyElement(ui::make_icon("check", look.zoomed(12), hsla(c.done()))))
              .child(ui::text("Resolved"))));
    card = std::move(card).child(ui::AnyElement(std::move(header)));
  }
  // Appends to the card's own list of children, so the comments follow the header if there is one.
  // The index counts comments and not children, which is why the first comment is 0 even below a
  // header.
  views::ui::extend_children_from_items(card.child_elements(), thread.comments,
                                        [&](const records::ThreadComment& comment, std::size_t i) {
                                          return render_thread_comment(
                                              comment, i, now,
                                              render_avatar(comment.author, look.zoomed(16), app),
                                              app);
                                        });
  return ui::AnyElement(std::move(card));
}

// Not a member of the page: the avatar arrives ready made, since finding its picture needs the
// page's `avatars_`. The element is moved in and can be used just once.
ui::AnyElement render_thread_comment(const records::ThreadComment& comment, std::size_t index, std::int64_t now,
                                     ui::AnyElement avatar, ui::App& app) {
  const Look look(app);
  const auto& c = look.c();
  auto head = ui::div()
                  .flex_row()
                  .items_center()
                  .gap(ui::rems(0.5f))
                  .text_size(look.px(12))
                  .child(std::move(avatar))
                  .child(ui::AnyElement(ui::div().font_weight(500).text_color(hsla(c.fg_muted())).child(
                      ui::text(comment.author ? comment.author->login : std::string("ghost")))))
                  .child(ui::AnyElement(ui::div().text_color(hsla(c.fg_faint())).child(
                      ui::text(state::relative_time::format_ago(comment.created_at, now)))));
  auto outer = ui::div()
                   .id("pr-thread-comment-" + comment.id)
                   .flex_col()
                   .gap(look.px(6))
                   .pt(look.px(10))
                   .pb(look.px(10))
                   .px(ui::rems(0.75f))
                   .text_size(look.px(13))
                   .text_color(hsla(c.fg()));
  // A line between the comments of one thread, none above the first.
  if (index > 0) outer = std::move(outer).border_t(1).border_color(hsla(c.panel_line()));
  // The renderer gets an id made from the comment's id, distinct from the id of the box around it,
  // so that the two elements do not share one.
  return ui::AnyElement(std::move(outer)
                            .child(ui::AnyElement(std::move(head)))
                            .child(forge_text::render_forge_text(app, "pr-comment-" + comment.id, comment.body)));
}

// ---- conversation ----

ui::AnyElement PullRequestPage::render_conversation(const records::PullRequestView& request, Cx& cx) {
  // Builds the scrolling column from the top: the description, the timeline, then the threads that
  // have no place in the current diff.
  ui::App& app = cx.app();
  const Look look(app);
  const auto& c = look.c();
  const auto now = now_ms();
  auto column = ui::div().w_full().max_w(look.px(760)).mx_auto().flex_col().p(ui::rems(2)).gap(ui::rems(1.5f));
  // Blank is blank in any script: a body of no-break or ideographic spaces says nothing either.
  const bool blank = core::trim_unicode(request.body).empty();
  // The id contains `updated_at`, so the body gets a new element id when the request has been
  // updated: number 12 updated at 1700 gives "pr-body-12-1700".
  if (!blank)
    column = std::move(column).child(forge_text::render_forge_text(
        app, "pr-body-" + std::to_string(request.number) + "-" + std::to_string(request.updated_at), request.body));
  else
    column = std::move(column).child(
        ui::AnyElement(ui::div().text_color(hsla(c.fg_faint())).child(ui::text("No description."))));
  // An empty timeline adds no child at all; an empty element would still take up one of the
  // column's gaps.
  if (!request.timeline.empty()) {
    auto timeline = ui::div().flex_col().gap(ui::rems(0.75f));
    for (const auto& entry : request.timeline)
      timeline = std::move(timeline).child(PullRequestPage::render_timeline_entry(
          app, entry, now,
          [](std::string id, const std::string& body, ui::App& a) {
            // Reviews and comments are forge text like the body: coloured code, images, details.
            return forge_text::render_forge_text(a, std::move(id), body);
          },
          // The author's picture once the page has loaded it, as on the threads' comments.
          [this](const std::optional<records::ForgeUser>& author, float size, ui::App& a) {
            // Called while the entry is being built, so the captured page pointer is used within
            // this draw and not kept beyond it.
            return render_avatar(author, size, a);
          }));
    column = std::move(column).child(ui::AnyElement(std::move(timeline)));
  }
  // Three states are told apart: loaded threads are listed if some have no place, a failure is
  // printed, and while they are still loading nothing is drawn here.
  if (const auto* threads = loaded_threads()) {
    if (const auto unplaced = PullRequestPage::collect_unplaced_threads(*threads); !unplaced.empty()) {
      std::vector<ui::AnyElement> section;
      // One more than the threads, for the heading pushed first.
      section.reserve(unplaced.size() + 1);
      section.push_back(ui::AnyElement(ui::div().text_size(look.px(12)).font_weight(500).text_color(
          hsla(c.fg_subtle())).child(ui::text("Threads not on the current diff"))));
      push_thread_cards(section, unplaced, app);
      column = std::move(column).child(
          ui::AnyElement(ui::div().flex_col().gap(ui::rems(0.5f)).children(std::move(section))));
    }
  } else if (const auto* failed = std::get_if<std::string>(&threads_)) {
    // The reviews may point at threads the page could not bring: their failure is told where the
    // threads would stand, never shown as none. The refresh asks for them again.
    column = std::move(column).child(ui::AnyElement(
        ui::div().id("pr-threads-failed").text_size(look.px(13)).text_color(hsla(c.fg_subtle())).child(
            ui::text(*failed).whitespace_normal())));
  }
  // The outer element is bound to the space that is left, and the scroll area inside it takes the
  // overflow. The scroll state lives in the page, so the position survives from one draw to the
  // next.
  return ui::AnyElement(ui::div().id("pr-conversation").flex_1().flex_basis(ui::px(0)).min_h(ui::px(0)).flex_col().child(
      ui::kit::scroll_area("pr-conversation-scroll", conversation_scroll_, ui::AnyElement(std::move(column)))));
}

// ---- commits ----

std::vector<ui::AnyElement> render_commit_rows(PullRequestPage& page, const std::vector<std::size_t>& positions,
                                               const std::vector<records::PullRequestCommitEntry>& commits, std::int64_t now,
                                               ui::Context<PullRequestPage>& cx) {
  std::vector<ui::AnyElement> rows;
  rows.reserve(positions.size());
  // The positions are indices into the full list of commits and must lie within it, as there is no
  // check here. The rows keep the order of the positions.
  for (const auto i : positions) rows.push_back(render_commit_row(page, commits[i], now, cx));
  return rows;
}

// Draws one commit as a clickable card with avatars, text and figures. The card as a whole selects
// the commit; the "…" button and the sha box inside it have actions of their own and must keep
// their clicks from reaching the card.
ui::AnyElement render_commit_row(PullRequestPage& page, const records::PullRequestCommitEntry& commit, std::int64_t now,
                                 Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  // Both states are looked up in the page by sha, so they stay with the commit even if the list is
  // loaded again in another order.
  const bool expanded = page.expanded_commits_.contains(commit.sha);
  const bool copied = page.copied_sha_ == commit.sha;
  std::string authors;
  auto shown = [](const records::CommitPerson& p) { return p.login ? *p.login : p.name; };
  // Two authors are both named, as in "A and B"; four become "A and 3 others". That last form
  // starts at three authors, so it always speaks of at least two others and the plural fits.
  if (commit.authors.size() == 1) authors = shown(commit.authors[0]);
  else if (commit.authors.size() == 2) authors = shown(commit.authors[0]) + " and " + shown(commit.authors[1]);
  else if (commit.authors.size() > 2)
    authors = shown(commit.authors[0]) + " and " + std::to_string(commit.authors.size() - 1) + " others";
  const std::string when = sp::commit_time_text(state::relative_time::format_ago(commit.authored_at, now));

  // Three faces at most; further authors appear as a number beside them.
  auto avatars = ui::div().mt(look.px(1)).child(page.render_avatar_stack(commit.authors, 3, cx.app()));

  auto title_line = ui::div().flex_row().items_center().gap(look.px(6)).min_w(ui::px(0)).child(ui::AnyElement(
      ui::div().min_w(ui::px(0)).truncate().whitespace_nowrap().overflow_hidden().text_size(look.px(13)).text_color(
          hsla(c.fg())).child(ui::text(commit.title))));
  // The button exists only for a commit that has more than a title, and takes the active colours
  // while the body is open.
  if (!commit.body.empty())
    title_line = std::move(title_line).child(ui::AnyElement(
        ui::div()
            .id("pr-commit-body-" + commit.sha)
            .flex_none()
            .px(ui::rems(0.25f))
            .rounded(look.px(3))
            .text_size(look.px(11))
            .cursor_pointer()
            .bg(hsla(expanded ? c.control_active() : c.control()))
            .text_color(hsla(expanded ? c.fg() : c.fg_subtle()))
            .hover(ui::HoverStyle().text_color(hsla(c.fg())))
            .on_click(cx.listener([sha = commit.sha](PullRequestPage& p, const ui::ClickEvent&, ui::Window& w, Cx& pcx) {
              // Without this the click would go on to the card and select the commit as well,
              // leaving the list when the user just wanted to read the message.
              w.stop_propagation();
              p.toggle_commit_body(sha, pcx);
            }))
            .child(ui::text("…"))));
  auto text = ui::div()
                  .flex_col()
                  .gap(look.px(2))
                  .flex_1()
                  .flex_basis(ui::px(0))
                  .min_w(ui::px(0))
                  .child(ui::AnyElement(std::move(title_line)))
                  .child(ui::AnyElement(ui::div().min_w(ui::px(0)).text_size(look.px(12)).text_color(hsla(c.fg_faint()))
                                            .child(ui::AnyElement(ui::div().min_w(ui::px(0)).truncate().whitespace_nowrap()
                                                                      .child(ui::text(authors + " · " + when))))));
  // The body goes below the line with the authors and may wrap, while the title and the authors
  // above are cut to one line each.
  if (expanded)
    text = std::move(text).child(ui::AnyElement(ui::div().mt(look.px(6)).text_size(look.px(12)).line_height(look.px(20))
                                                    .text_color(hsla(c.fg_muted())).child(ui::text(commit.body).whitespace_normal())));

  auto stats = ui::div().flex_none().flex_row().items_center().gap(ui::rems(0.75f)).pt(look.px(2)).text_size(look.px(12))
                   .text_color(hsla(c.fg_faint()));
  // A commit that changes no files gets neither figures nor a file count; just the sha box is left
  // on the right.
  if (commit.files != 0) {
    // The result says how many of the five squares are green and how many red. With 3 and 1 the
    // squares 0 to 2 are green, square 3 is red and square 4 keeps the neutral colour.
    const auto [green, red] = sp::diff_bar_squares(commit.additions, commit.deletions);
    auto bar = ui::div().flex_row().gap(look.px(1));
    for (int i = 0; i < 5; ++i)
      bar = std::move(bar).child(ui::AnyElement(ui::div().w(look.px(6)).h(look.px(6)).rounded(look.px(1)).bg(
          hsla(i < green ? c.done() : i < green + red ? c.danger() : c.control()))));
    stats = std::move(stats)
                .child(ui::AnyElement(ui::div().flex_row().items_center().gap(look.px(6))
                                          .child(ui::AnyElement(ui::div().text_color(hsla(c.done())).child(
                                              ui::text("+" + std::to_string(commit.additions)))))
                                          .child(ui::AnyElement(ui::div().text_color(hsla(c.danger())).child(
                                              ui::text("\u2212" + std::to_string(commit.deletions)))))
                                          .child(ui::AnyElement(std::move(bar)))))
                .child(ui::AnyElement(ui::div().w(look.px(56)).flex_row().justify_end().child(
                    ui::text(commit.files == 1 ? std::string("1 file") : std::to_string(commit.files) + " files"))));
  }
  // The fixed width and height keep the row still when the check mark takes the place of the sha
  // after copying.
  auto sha_box = ui::div()
                     .id("pr-commit-sha-" + commit.sha)
                     .w(look.px(68))
                     .h(look.px(20))
                     .flex_row()
                     .items_center()
                     .justify_center()
                     .rounded(look.px(3))
                     .bg(hsla(c.control()))
                     .font_family(kMono)
                     .text_size(look.px(11))
                     .text_color(hsla(c.fg_subtle()))
                     .cursor_pointer()
                     .hover(ui::HoverStyle().bg(hsla(c.control_active())).text_color(hsla(c.fg())));
  // The mark is shown as long as `copied_sha_` names this commit; a page has one such sha, so
  // copying another commit moves the mark there.
  if (copied) sha_box = std::move(sha_box).child(ui::AnyElement(ui::make_icon("check", look.zoomed(12), hsla(c.done()))));
  else sha_box = std::move(sha_box).child(ui::text(short_sha(commit.sha)));
  stats = std::move(stats).child(ui::AnyElement(
      ui::set_text_tooltip(std::move(sha_box), "pr-commit-sha-" + commit.sha, "Copy the full sha")
          .on_click(cx.listener([sha = commit.sha](PullRequestPage& p, const ui::ClickEvent&, ui::Window& w, Cx& pcx) {
            // Copying must not also select the commit, which the card around this box would do
            // with the same click.
            w.stop_propagation();
            // The handler holds the full sha, not the seven characters that are shown.
            p.copy_sha(sha, pcx);
          }))));

  // The id and the handler use the full sha, so two commits with the same first seven characters
  // remain separate.
  auto card = ui::build_hover_card(cx.app(), "pr-commit-" + commit.sha)
                  .w_full()
                  .on_click(cx.listener([sha = commit.sha](PullRequestPage& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
                    p.select_commit(sha, pcx);
                  }))
                  .child(ui::AnyElement(ui::div()
                                            .w_full()
                                            .flex_row()
                                            .items_start()
                                            .gap(ui::rems(0.75f))
                                            .py(look.px(12))
                                            .child(ui::AnyElement(std::move(avatars)))
                                            .child(ui::AnyElement(std::move(text)))
                                            .child(ui::AnyElement(std::move(stats)))));
  // Faded to show that there is nothing to look at in the commit; the card still reacts to a
  // click.
  if (commit.files == 0) card = std::move(card).opacity(0.6f);
  return ui::AnyElement(std::move(card));
}

ui::AnyElement build_commit_day_group(const CommitDay& day, PullRequestPage& page,
                                      const std::vector<records::PullRequestCommitEntry>& commits, std::int64_t now,
                                      ui::Context<PullRequestPage>& cx) {
  // A heading with the day and its number of commits, then one card with the rows. `day.commits`
  // holds positions and not commits, so `commits` must be the very list the groups were built
  // from.
  const Look look(cx.app());
  const auto& c = look.c();
  return ui::AnyElement(
      ui::div().flex_col().gap(ui::rems(0.5f))
          .child(ui::AnyElement(ui::div().flex_row().items_baseline().gap(ui::rems(0.5f)).px(ui::rems(0.25f))
                                    .text_size(look.px(12))
                                    .child(ui::AnyElement(ui::div().font_weight(500).text_color(hsla(c.fg_subtle())).child(
                                        ui::text(day.heading))))
                                    .child(ui::AnyElement(ui::div().text_color(hsla(c.fg_faint())).child(
                                        ui::text(std::to_string(day.commits.size())))))))
          .child(ui::AnyElement(ui::render_card(cx.app(), render_commit_rows(page, day.commits, commits, now, cx)))));
}

std::vector<ui::AnyElement> render_commit_placeholders(ui::App& app) {
  std::vector<ui::AnyElement> rows;
  // Eight rows, numbered 0 to 7, fill the card while the commits are loading.
  build_loading_rows(app, 0, 8, rows);
  return rows;
}

ui::AnyElement PullRequestPage::render_commits(Cx& cx) {
  // Goes through the states in turn, failed, loading, empty and filled, and each of the first
  // three returns. From the summary on there is therefore at least one commit.
  const Look look(cx.app());
  const auto& c = look.c();
  auto note = [&](std::string text) { return ui::AnyElement(render_empty_note(cx.app(), std::move(text)).id("pr-commits-note")); };
  if (const auto* failure = std::get_if<std::string>(&commits_))
    // Nothing asks for them again while the head stays: "Retry" is how the user does, without
    // leaving the pull request.
    return ui::AnyElement(ui::render_failed_note(
        cx.app(), *failure,
        cx.listener([](PullRequestPage& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) { p.retry_commits(pcx); }),
        "pr-commits-failed", "pr-commits-retry"));
  const auto* commits = loaded_commits();
  if (!commits) {
    // The same width, padding and gaps as the loaded column, with bars for the summary, one day
    // heading and its card, so that the layout holds still when the commits arrive.
    auto column = ui::div().w_full().max_w(look.px(860)).mx_auto().flex_col().p(ui::rems(1.5f)).gap(ui::rems(1.5f))
                      .child(ui::AnyElement(ui::div().flex_row().items_center().gap(ui::rems(0.75f)).text_size(look.px(13))
                                                .child(ui::AnyElement(ui::make_placeholder_circle(cx.app(), 20)))
                                                .child(ui::render_inline_color_bar(cx.app(), 13, look.zoomed(240),
                                                                                       hsla(c.control())))));
    auto rows = render_commit_placeholders(cx.app());
    column = std::move(column).child(ui::AnyElement(
        ui::div().flex_col().gap(ui::rems(0.5f))
            .child(ui::AnyElement(ui::div().px(ui::rems(0.25f)).child(
                ui::render_inline_color_bar(cx.app(), 12, look.zoomed(96), hsla(c.control())))))
            .child(ui::AnyElement(ui::render_card(cx.app(), std::move(rows))))));
    return ui::AnyElement(ui::div().id("pr-commits-loading").flex_1().flex_basis(ui::px(0)).min_h(ui::px(0)).overflow_hidden()
                              .child(ui::AnyElement(std::move(column))));
  }
  if (commits->empty()) return note("No commits.");
  const auto now = now_ms();
  std::vector<records::CommitPerson> people;
  // The collected authors are pointers into the commits; they are copied because
  // `render_avatar_stack` takes a list of people by value type.
  for (const auto* person : PullRequestPage::collect_commit_authors(*commits)) people.push_back(*person);
  // Sums over the single commits, not the size of the final diff: a line added in one commit and
  // removed in a later one counts once on each side.
  std::uint64_t additions = 0, deletions = 0;
  for (const auto& commit : *commits) {
    additions += commit.additions;
    deletions += commit.deletions;
  }
  // `n` is the number of commits and `m` the number of collected authors. Both choose between
  // singular and plural in the summary.
  const std::size_t n = commits->size(), m = people.size();
  auto avatars = render_avatar_stack(people, 5, cx.app());
  auto summary = ui::div()
                     .id("pr-commits-summary")
                     .flex_row()
                     .items_center()
                     .gap(ui::rems(0.75f))
                     .text_size(look.px(13))
                     .text_color(hsla(c.fg_muted()))
                     .child(ui::AnyElement(std::move(avatars)))
                     .child(ui::text(std::to_string(n) + (n == 1 ? " commit" : " commits") + " · " + std::to_string(m) +
                                     (m == 1 ? " author" : " authors")))
                     .child(ui::AnyElement(ui::div().flex_row().gap(ui::rems(0.25f))
                                               .child(ui::AnyElement(ui::div().text_color(hsla(c.done())).child(
                                                   ui::text("+" + std::to_string(additions)))))
                                               .child(ui::AnyElement(ui::div().text_color(hsla(c.danger())).child(
                                                   ui::text("\u2212" + std::to_string(deletions)))))));
  auto column = ui::div().w_full().max_w(look.px(860)).mx_auto().flex_col().p(ui::rems(1.5f)).gap(ui::rems(1.5f)).child(
      ui::AnyElement(std::move(summary)));
  // Day groups: only the last group is compared, so a day that comes back after another starts a
  // new group.
  const std::time_t today_t = static_cast<std::time_t>(now / 1000);
  std::tm today{};
  localtime_r(&today_t, &today);
  std::vector<CommitDay> days;
  for (std::size_t i = 0; i < n; ++i) {
    // Uses the local time zone, so a commit is listed under the day it had on this machine. The
    // current year is passed along to decide whether the heading needs a year.
    const auto local = local_heading((*commits)[i].authored_at, today.tm_year);
    // A time that cannot be turned into a local day has no heading to stand under, so the commit
    // joins no group.
    if (!local) continue;
    // The day of the year alone would not do: day 10 of one year and day 10 of the next would
    // compare equal and fall into one group.
    const CommitDay::Date date{local->first.tm_year, local->first.tm_yday};
    // Commits 0 and 1 on Monday, 2 on Tuesday and 3 on Monday again give three groups: {0, 1}, {2}
    // and {3}. The order of the list is thus kept. The test for an empty list has to come first,
    // since `back()` needs an element.
    if (!days.empty() && days.back().date == date) {
      days.back().commits.push_back(i);
      continue;
    }
    // The first commit of a group supplies its heading; later ones of the same day would give the
    // same text.
    days.push_back({date, local->second, {i}});
  }
  // The groups are appended after the summary that is already in the column. The callback uses
  // `commits` and `now` by reference, which is fine because the groups are built before this
  // function returns.
  views::ui::extend_children_from_items(column.child_elements(), days, [&](const CommitDay& day, std::size_t) {
    return build_commit_day_group(day, *this, *commits, now, cx);
  });
  return ui::AnyElement(ui::div().id("pr-commits").flex_1().flex_basis(ui::px(0)).min_h(ui::px(0)).flex_col().child(
      ui::kit::scroll_area("pr-commits-scroll", commits_scroll_, ui::AnyElement(std::move(column)))));
}

}  // namespace views::pages::pull_request
