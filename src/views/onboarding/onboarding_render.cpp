// The onboarding's frame (glow, header, heading, the step's body, the remote-host hint, the
// footer) and the bodies of its eight steps.
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>

#include "views/model/capacity/capacity_text.hpp"
#include "state/page_prefs.hpp"
#include "ui/kit/button.hpp"
#include "ui/kit/controls.hpp"
#include "ui/kit/theme.hpp"
#include "views/blocks/boxes.hpp"
#include "views/blocks/load_failed.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/runs.hpp"
#include "views/blocks/theme_cards.hpp"
#include "views/blocks/anim.hpp"
#include "views/blocks/entity_icon.hpp"
#include "views/onboarding/detail/builders.hpp"
#include "views/onboarding/detail/mark_dots.hpp"
#include "views/onboarding/onboarding.hpp"
#include "views/pages/settings/row_cards.hpp"

namespace views::onboarding {

// Holds at 0 until t reaches 0.4, then runs a quintic ease-out over the remaining 0.6. At t = 0.7,
// u is 0.5 and the result is 1 - 0.5^5 = 0.96875, so nearly all the movement falls early in the
// second part. The clamp keeps the result within 0 to 1 for a t outside that range.
float reveal_ease(float t) {
  const float u = std::clamp((t + -0.4f) / 0.6f, 0.0f, 1.0f);
  const float r = 1 - u;
  return 1 - r * r * r * r * r;
}

namespace settings = views::pages::settings;
using ui::hsla;
using ui::Look;
using namespace std::chrono_literals;

namespace {

// Width of the wordmark drawing divided by its height. The welcome and the header both derive the
// width from a chosen height with it, so the drawing keeps the same proportions at both ends of
// the logo's flight: 46 high gives about 203.2 wide.
constexpr float kWordmarkRatio = 4.4172187f;

// The fixed texts of one step. title and subtitle feed heading(); entrance is only the prefix of
// an animation id, to which body() appends the step counter.
struct Step {
  const char* title;
  const char* subtitle;
  const char* entrance;
};
// Indexed directly by step_, so the order here must match the cases in body() and step_ must stay
// within 0 to 7. Entry 0 is blank because the welcome draws its own texts: root() skips the
// heading there and body() returns before it reads the entry.
constexpr Step kSteps[8] = {
    {"", "", ""},
    {"How will you use vasdel?", "You can change this later in Settings \u203a Basics.", "mode-"},
    {"Check your machine",
     "Agents run here, through the vasdel server. Pick how they start, then a quick look at what is ready.", "check-"},
    {"Your first workspace",
     "Workspaces keep projects apart, one per client or area of your life. Name this one and pick a project for "
     "agents to work in.",
     "workspace-"},
    {"How many agents at once",
     "Each agent is a whole program with its own tools. This host measured itself to keep up without freezing.",
     "capacity-"},
    {"Make it yours", "Pick how vasdel looks on this computer. You can change it any time in Settings.", "appearance-"},
    {"Bring your phone",
     "Follow your agents and talk to them from the vasdel app on iPhone or Android. Scan this code with it.",
     "devices-"},
    {"You're all set", "Here is what you set up. Pick where to begin.", "ready-"},
};

// Plain interpolation without a clamp: x = 0 gives p, x = 1 gives q, and an x outside that range
// overshoots.
float lerp(float p, float q, float x) { return p + (q - p) * x; }

// Fades in while rising 8 px; the slow form waits for the logo's flight first.
ui::AnyElement entrance(ui::Div body, std::string id, bool slow, float z) {
  // The animation itself is linear because the easing is applied in the callback below; an eased
  // clock here would bend the curve twice. In the slow form reveal_ease holds still for the first
  // 0.4 of 750 ms, which is 300 ms, and leaves 450 ms of movement, the same as the fast form.
  ui::Animation anim{slow ? 750ms : 450ms, false, ui::easing::linear};
  return ui::with_animation<ui::Div>(std::move(body).relative(), std::move(id), anim,
                                     [slow, rise = views::anim::rise(z)](ui::Div d, float t) {
                                       return rise(std::move(d), slow ? reveal_ease(t) : views::ui::ease_out_quint(t));
                                     });
}

}  // namespace

// Draws the mark and the wordmark at one moment of the flight between their welcome places (x = 0)
// and their header places (x = 1). Nothing is laid out by flow here: positions and sizes are
// interpolated from measured bounds, and the parts are placed absolutely inside the onboarding.
ui::AnyElement render_logo_in_flight(const FlightCells& cells, ui::Hsla fg, float x) {
  const auto& A = *cells.welcome_mark;
  const auto& B = *cells.welcome_word;
  const auto& C = *cells.header_mark;
  const auto& D = *cells.header_word;
  const auto& R = *cells.view;
  // Each of the five bounds may still be unmeasured, in which case an empty element is drawn for
  // this frame and a later frame tries again. A welcome mark or a header wordmark without width
  // counts as unmeasured too, so the logo is not drawn from a collapsed box.
  if (!A || !B || !C || !D || !R || A->size.width <= 0 || D->size.width <= 0) return ui::div();
  auto centre = [](const ui::Bounds& b) { return ui::Point{b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2}; };
  const ui::Point ca = centre(*A), cb = centre(*B), cc = centre(*C), cd = centre(*D);
  // The mark's centre moves in a straight line. Centres are interpolated rather than corners so
  // that the change of size does not pull the drawing off that line.
  const ui::Point mark{lerp(ca.x, cc.x, x), lerp(ca.y, cc.y, x)};
  const float mw = lerp(A->size.width, C->size.width, x), mh = lerp(A->size.height, C->size.height, x);
  // The wordmark swings around the mark: its offset's angle and length move apart.
  const float a0 = std::atan2(cb.y - ca.y, cb.x - ca.x), a1 = std::atan2(cd.y - cc.y, cd.x - cc.x);
  // The distance from the mark's centre to the wordmark's centre at each end. In the welcome the
  // wordmark stands below the mark, in the header beside it, so both the length and the direction
  // of this offset change on the way.
  const float l0 = std::hypot(cb.x - ca.x, cb.y - ca.y), l1 = std::hypot(cd.x - cc.x, cd.y - cc.y);
  // The angle goes from about 90 degrees (below, as y grows downwards) to about 3 degrees (to the
  // right), so halfway the wordmark hangs at roughly 46 degrees from the mark. The two angles are
  // interpolated as plain numbers with no wrap at half a turn, which suits ends this close
  // together.
  const float angle = lerp(a0, a1, x), length = lerp(l0, l1, x);
  const ui::Point word{mark.x + length * std::cos(angle), mark.y + length * std::sin(angle)};
  const float ww = lerp(B->size.width, D->size.width, x), wh = lerp(B->size.height, D->size.height, x);
  // The layer fills the onboarding's root, while the measured bounds have their own origin. Each
  // left and top is therefore the centre, less half the current size, less the origin of the view;
  // without the last term the logo would be shifted whenever the view does not begin at 0, 0.
  return ui::div()
      .absolute()
      .inset(ui::px(0))
      .child(ui::svg()
                 .path("brand/mark.svg")
                 .full_color()
                 .absolute()
                 .left(ui::px(mark.x - mw / 2 - R->origin.x))
                 .top(ui::px(mark.y - mh / 2 - R->origin.y))
                 .w(ui::px(mw))
                 .h(ui::px(mh)))
      .child(ui::div()
                 .absolute()
                 .left(ui::px(word.x - ww / 2 - R->origin.x))
                 .top(ui::px(word.y - wh / 2 - R->origin.y))
                 .text_color(fg)
                 .child(ui::svg().path("brand/wordmark.svg").w(ui::px(ww)).h(ui::px(wh)).flex_none()));
}

// One of the two buttons of the agent stepper; step is -1 or 1 as capacity() calls it. The maximum
// is copied into the click handler, so the click uses the limit that was on screen when the button
// was built. The button changes nothing itself and leaves the new value to step_agent_limit.
ui::AnyElement render_limit_step_button(ui::Context<Onboarding>& cx, std::uint32_t maximum, std::string id,
                                        std::string label, bool enabled, int step) {
  return ui::kit::button(std::move(id), std::move(label))
      .variant(ui::kit::ButtonVariant::Default)
      .size(ui::kit::ButtonSize::Small)
      .disabled(!enabled)
      .on_click(cx.listener([step, maximum](Onboarding& v, const ui::ClickEvent&, ui::Window&, ui::Context<Onboarding>& vcx) {
        v.step_agent_limit(step, maximum, vcx);
      }));
}

// One card of the usage stage: the mode's icon tile over its title and description, its border
// in the accent colour while it is the current mode or under the pointer; a click chooses the mode
// and moves on (nothing once the view is gone).
ui::AnyElement render_usage_card(records::AppMode current, const Look& look, records::AppMode mode, std::string_view icon,
                                 std::string_view title, std::string_view description, ui::WeakView<Onboarding> view) {
  // Zero basis, equal growth and no minimum width give the two cards the same width however long
  // their texts are. The icon name and the texts arrive as views and are copied into strings
  // below, because the element is used after this call returns.
  const auto& c = look.c();
  const bool selected = current == mode;
  return ui::div()
      .id(std::string("mode-") + (mode == records::AppMode::Studio ? "Studio" : "Dev"))
      .flex_1()
      .flex_basis(ui::px(0))
      .min_w(ui::px(0))
      // The icon tile over the texts.
      .flex_col()
      .gap(ui::rems(0.75f))
      .p(look.px(20))
      .rounded(look.px(12))
      .border_1()
      .bg(hsla(c.panel()))
      .border_color(hsla(selected ? c.accent() : c.line()))
      .hover(ui::HoverStyle().border_color(hsla(c.accent())))
      .cursor_pointer()
      .on_click([view, mode](const ui::ClickEvent&, ui::Window& w, ui::App& app) {
        (void)view.update_in(app, w, [&](Onboarding& v, ui::Context<Onboarding>& vcx) { v.set_usage(mode, w, vcx); });
      })
    .child(ui::div()
               .flex_none()
               .size(look.px(36))
               .rounded(look.px(8))
               .bg(hsla(c.control()))
               .flex_row()
               .items_center()
               .justify_center()
               .text_color(hsla(c.fg_muted()))
               .child(ui::svg().path("icons/" + std::string(icon) + ".svg").size(look.px(18)).flex_none()))
    .child(ui::div()
               .flex_1()
               .min_w(ui::px(0))
               .flex_col()
               .gap(ui::rems(0.25f))
               .child(ui::div().text_size(look.px(15)).font_medium().text_color(hsla(c.fg())).child(ui::text(std::string(title))))
               .child(ui::div()
                          .text_size(look.px(13))
                          .line_height(look.px(20))
                          .text_color(hsla(c.fg_subtle()))
                          .whitespace_normal()
                          .child(ui::text(std::string(description)))));
}

// Ends the onboarding with a fixed outcome. The outcome, with its optional id, is copied into the
// handler, so it stays valid after the frame that built the button, and the weak view makes a
// click do nothing once the onboarding is gone.
ui::AnyElement render_next_step_button(const ui::WeakView<Onboarding>& view, std::string id,
                                       std::string label, OnboardingOutcome outcome) {
  return ui::kit::button(std::move(id), std::move(label))
      .variant(ui::kit::ButtonVariant::Default)
      .size(ui::kit::ButtonSize::Small)
      .on_click([view, outcome](const ui::ClickEvent&, ui::Window&, ui::App& app) {
        (void)view.update(app, [&](Onboarding& v, ui::Context<Onboarding>& vcx) { v.finish(outcome, vcx); });
      });
}

// The working state for building one frame. Onboarding::render makes it on the stack and drops it
// when the element tree is returned, so handlers put into the tree must not capture this struct or
// its members by reference; they get the live view passed to them instead.
struct Render {
  Onboarding& o;
  ui::Window& window;
  ui::Context<Onboarding>& cx;
  ui::App& app;
  Look look;
  // The texts of the two input fields, read once when the struct is built. The workspace step and
  // the footer's button label thus work from the same values within a frame, and an empty string
  // means the field is empty.
  std::string name;
  std::string folder;

  Render(Onboarding& view, ui::Window& w, ui::Context<Onboarding>& c)
      : o(view), window(w), cx(c), app(c.app()), look(c.app()), name(view.name_text(c.app())),
        folder(view.folder_text(c.app())) {}

  // Stays a reference into look's colours, so a result of it is good only as long as this struct.
  const theme::ThemeColors& c() const { return look.c(); }
  // The step counter as text, used as the suffix of animation ids. When step_counter_ changes, the
  // ids change with it, and the entrance counts as a new animation rather than as the finished one
  // of an earlier visit.
  std::string counter() const { return std::to_string(o.step_counter_); }

  template <typename F>
  auto on(F f) {
    // Only f is captured, by value, and the view comes in as an argument when the click happens.
    // That is what lets the handlers outlive the Render that made them; a lambda given to on()
    // must not capture this either.
    return cx.listener([f](Onboarding& v, const ui::ClickEvent&, ui::Window& w, ui::Context<Onboarding>& vcx) {
      f(v, w, vcx);
    });
  }

  // Shared form of the small kit buttons in the footer and the workspace step. The caller passes a
  // finished handler, normally one made with on().
  ui::AnyElement button(std::string id, std::string label, ui::kit::ButtonVariant variant, bool disabled,
                        ui::Handler<ui::ClickEvent> click) {
    return ui::kit::button(std::move(id), std::move(label))
        .variant(variant)
        .size(ui::kit::ButtonSize::Small)
        .disabled(disabled)
        .on_click(std::move(click));
  }

  // ---- the frame ----

  ui::AnyElement header() {
    // The logo's parts are placed in the drawing's own units, and s turns those into pixels so
    // that 103 units fill the 22 px height. At zoom 1, s is about 0.2136 and the 469.1 units of
    // width come to about 100 px. All offsets below use s, so they scale together with the zoom.
    const float s = look.zoomed(22) / 103.0f;
    // While a flight runs (welcome_transition_ other than 2) the overlay draws the logo, and on
    // the welcome the large one is shown. The header's logo is made transparent rather than left
    // out, because its probes must still be laid out to give the flight its header bounds.
    const bool hidden = o.welcome_transition_ != 2 || o.step_ == 0;
    // The visible wordmark is a drawing of its own, tinted with the text colour, so it follows the
    // theme. The probe inside the same box records where it stands; the flight ends on exactly
    // those bounds, so that the change from the overlay to this copy does not show.
    auto word = ui::div()
                    .absolute()
                    .left(ui::px(132.61f * s))
                    .top(ui::px(24.5f * s))
                    .text_color(hsla(c().fg()))
                    .child(ui::svg()
                               .path("brand/wordmark.svg")
                               .w(ui::px(75.5f * s * kWordmarkRatio))
                               .h(ui::px(75.5f * s))
                               .flex_none())
                    .child(bounds_probe(o.header_word_));
    // The mark comes from logo-mark.svg, which spans the whole logo box, so there is no separate
    // element whose bounds could be measured. The empty box laid over it marks the part where the
    // mark is drawn, and its probe records that part for the flight.
    auto logo = ui::div()
                    .relative()
                    .flex_none()
                    .h(look.px(22))
                    .w(ui::px(469.1f * s))
                    .child(ui::svg().path("brand/logo-mark.svg").full_color().absolute().left(ui::px(0)).top(ui::px(0)).size_full())
                    .child(ui::div()
                               .absolute()
                               .left(ui::px(4.17f * s))
                               .top(ui::px(-1.25f * s))
                               .size(ui::px(105.25f * s))
                               .child(bounds_probe(o.header_mark_)))
                    .child(std::move(word));
    // The logo sits in an absolute layer over the whole bar, outside the row's flow. It therefore
    // stays centred in the window whether or not the skip button takes room at the right end.
    auto bar = ui::div()
                   .relative()
                   .flex_none()
                   .h(look.px(64))
                   .px(ui::rems(2))
                   .flex_row()
                   .items_center()
                   .justify_end()
                   .child(ui::div()
                              .absolute()
                              .inset(ui::px(0))
                              .flex_row()
                              .items_center()
                              .justify_center()
                              .opacity(hidden ? 0.0f : 1.0f)
                              .child(std::move(logo)));
    // The welcome and the last step have no skip button. Skipping goes through finish() like the
    // other ways out, with an outcome that carries no project.
    if (o.step_ >= 1 && o.step_ <= 6)
      bar = std::move(bar).child(render_text_button(app, "onboarding-skip", "Skip setup")
                                     .on_click(on([](Onboarding& v, ui::Window&, ui::Context<Onboarding>& vcx) {
                                       v.finish({OnboardingOutcome::Kind::Skipped, std::nullopt}, vcx);
                                     })));
    return bar;
  }

  ui::AnyElement heading() {
    // Safe to index because root() asks for a heading only from step 1 on, where the entries have
    // texts.
    const Step& st = kSteps[o.step_];
    auto col = ui::div()
                   .flex_col()
                   .px(ui::rems(1))
                   .mb(ui::rems(2))
                   .gap(ui::rems(0.5f))
                   .child(ui::div()
                              .text_size(look.px(24))
                              .line_height(look.px(32))
                              .font_medium()
                              .text_color(hsla(c().fg()))
                              .child(ui::text(st.title)))
                   .child(ui::div()
                              .text_size(look.px(13))
                              .line_height(look.px(20))
                              .text_color(hsla(c().fg_subtle()))
                              .whitespace_normal()
                              .child(ui::text(st.subtitle)));
    // After leaving the welcome, the slow entrance keeps the heading back until the logo is well
    // on its way. body() passes the same flag, so heading and body start to move together.
    return entrance(std::move(col), "heading-" + counter(), o.left_welcome_, look.z);
  }

  ui::AnyElement remote_host_row() {
    // The row has a fixed height and is returned even when it has nothing to say, so the stage
    // above it and the footer below it keep their places from step to step.
    auto row = ui::div().flex_none().h(look.px(24)).flex_row().items_center().justify_center();
    const char* question = o.step_ == 2 ? "Only using vasdel on another computer?"
                           : o.step_ == 6 ? "Another computer running vasdel?"
                                          : nullptr;
    if (!question) return row;
    // Only steps 2 and 6 get this far, since the others returned above, so the second text belongs
    // to step 6.
    const char* link = o.step_ == 2 ? "Connect to a remote host\u2026" : "Add a remote host\u2026";
    return std::move(row).child(
        ui::div()
            .flex_row()
            .items_center()
            .gap(ui::rems(0.25f))
            .child(ui::div().text_size(look.px(12)).text_color(hsla(c().fg_subtle())).child(ui::text(question)))
            .child(render_text_button(app, "onboarding-add-host", link)
                       .on_click(on([](Onboarding& v, ui::Window&, ui::Context<Onboarding>& vcx) { v.add_remote_host(vcx); }))));
  }

  // The kit's primary button, with the "Enter" key badge inside after its label.
  ui::AnyElement primary_button(std::string label) {
    const ui::kit::Theme& t = ui::kit::theme(app);
    const ui::kit::ButtonLook bl = ui::kit::button_look(t, ui::kit::ButtonVariant::Primary);
    // The height comes from the theme's rem size, and the corner radius below is capped at half of
    // it, so a theme with very large corners gives a pill shape and no more.
    const float h = t.rem(2);
    auto badge = views::ui::render_badge(app, "Enter", true);
    auto b = ui::div()
                 .id("onboarding-primary")
                 .flex_row()
                 .flex_none()
                 .items_center()
                 .justify_center()
                 .gap(ui::rems(0.5f))
                 .h(ui::px(h))
                 .px(ui::px(t.rem(0.75f)))
                 .rounded(ui::px(std::min(t.radius, h / 2)))
                 .bg(bl.bg)
                 .text_color(bl.fg)
                 .text_size(ui::px(t.rem(0.875f)))
                 .font_medium()
                 .whitespace_nowrap()
                 .child(ui::text(std::move(label)))
                 .child(std::move(badge));
    // While work is running the button keeps its label and its place but gets no click handler at
    // all, so a second click cannot call continue_step again. Half opacity and the cursor show the
    // state.
    if (o.busy_) return std::move(b).opacity(0.5f).cursor(ui::Cursor::NotAllowed).interactive();
    return std::move(b)
        .cursor_pointer()
        .hover(ui::HoverStyle().bg(bl.hover_bg))
        .on_click(on([](Onboarding& v, ui::Window& w, ui::Context<Onboarding>& vcx) { v.continue_step(w, vcx); }));
  }

  ui::AnyElement footer() {
    // Three columns of equal width, because each starts from a basis of 0 and grows alike. The
    // step bars in the middle one stay centred in the window however wide the Back button or the
    // primary label is.
    auto third = [] { return ui::div().flex_1().flex_basis(ui::px(0)).min_w(ui::px(0)).flex_row().items_center(); };
    auto left = third().justify_start();
    auto middle = third().justify_center();
    // The welcome has nowhere to go back to and is not counted as a step, so its left and middle
    // columns stay empty but still take their share of the width.
    if (o.step_ >= 1) {
      left = std::move(left).child(button("onboarding-back", "Back", ui::kit::ButtonVariant::Ghost, false,
                                          on([](Onboarding& v, ui::Window&, ui::Context<Onboarding>& vcx) { v.go_back(vcx); })));
      std::vector<ui::AnyElement> bars;
      render_step_bars(app, bars, 1, 7, o.step_);
      middle = std::move(middle).child(
          ui::div().id("onboarding-steps").flex_row().items_center().gap(look.px(6)).children(std::move(bars)));
    }
    // The label depends on the step and on what has been entered or created so far, so it is
    // worked out anew in each frame from the same name and folder the workspace step shows.
    const std::string label = primary_label(o.step_, name, folder, o.workspace_, o.first_project_);
    auto primary = primary_button(label);
    // The minimum width keeps a box of steady size for the button, aligned to the right edge, so a
    // short label does not change the column's layout.
    auto right = third().justify_end().gap(ui::rems(0.75f)).child(
        ui::div().min_w(look.px(132)).flex_row().justify_end().child(std::move(primary)));
    return ui::div()
        .flex_none()
        .h(look.px(84))
        .px(ui::rems(2))
        .flex_row()
        .items_center()
        .child(std::move(left))
        .child(std::move(middle))
        .child(std::move(right));
  }

  ui::AnyElement flight_overlay() {
    // 1 is the flight from the welcome to the header and 0 the flight back. With 2 no flight is
    // running, and root() does not call this method.
    const std::uint8_t direction = o.welcome_transition_;
    // The id below includes transition_id_, so a flight with a new transition id is a new
    // animation and starts from its beginning instead of continuing the one before.
    ui::Animation anim{650ms, false, ui::easing::ease_in_out_quad};
    // The fields are filled by position: the view, the welcome's mark and word, then the header's
    // mark and word. The animation keeps its own copy of these handles and looks through them on
    // each call, so bounds recorded after this point are still picked up.
    FlightCells cells{o.view_bounds_, o.welcome_mark_, o.welcome_word_, o.header_mark_, o.header_word_};
    const ui::Hsla fg = hsla(c().fg());
    // Rebuilt each frame of the flight from the bounds the frame before recorded.
    return ui::with_animation<ui::Div>(
        ui::div().id("logo-flight").absolute().inset(ui::px(0)), "logo-flight-" + std::to_string(o.transition_id_), anim,
        views::anim::brand_mark_step(direction == 1, [cells, fg](float x) { return render_logo_in_flight(cells, fg, x); }));
  }

  // ---- the steps ----

  ui::AnyElement welcome() {
    const float z = look.z;
    // Set when the user has come back to the welcome. The mark and the words then appear without
    // their intro, since the logo's flight is the motion on that path.
    const bool seen = o.back_to_welcome_;
    // During the flight back, the mark and the wordmark here are transparent but laid out. The
    // overlay draws the logo in their place and needs the bounds their probes record as its
    // target.
    const bool flying_back = o.welcome_transition_ == 0;
    // The box has its full size before anything is drawn in it, so the probe measures the mark's
    // final place. It is moved into exactly one of the three branches below.
    auto mark_box = ui::div().relative().flex_none().size(look.px(180)).child(bounds_probe(o.welcome_mark_));
    ui::AnyElement mark;
    if (seen) {
      mark = std::move(mark_box)
                 .opacity(flying_back ? 0.0f : 1.0f)
                 .child(ui::svg().path("brand/mark.svg").full_color().size_full());
    } else if (app.reduced_motion()) {
      // Without motion the mark is simply there, no dots gathering into it.
      mark = std::move(mark_box).child(ui::svg().path("brand/mark.svg").full_color().size_full());
    } else {
      // Linear again, because brand_mark_intro shapes its own curves from the raw time. The
      // animation's id has no counter, unlike the text's below.
      ui::Animation anim{1200ms, false, ui::easing::linear};
      // The dots gather (the first glow ease) and fade (the second) while the mark grows in.
      mark = ui::with_animation<ui::Div>(std::move(mark_box), "welcome-mark", anim,
                                         views::anim::brand_mark_intro(z, [app = &app](float glow_a, float glow_b) {
                                           // The pointer is to the App itself, not to this
                                           // struct's member, so the callback can still use it in
                                           // later frames when this Render no longer exists.
                                           return ui::AnyElement(new_particles_canvas(*app, glow_a, glow_b));
                                         }));
    }
    // The probe sits in the same box as the wordmark, so the bounds it records are those of the
    // drawing at 46 px high. The flight takes its size from them as well as its place.
    auto word_box = ui::div()
                        .relative()
                        .flex_none()
                        .opacity(flying_back ? 0.0f : 1.0f)
                        .text_color(hsla(c().fg()))
                        .child(ui::svg()
                                   .path("brand/wordmark.svg")
                                   .w(look.px(46 * kWordmarkRatio))
                                   .h(look.px(46))
                                   .flex_none())
                        .child(bounds_probe(o.welcome_word_));
    auto text = ui::div()
                    .id("welcome-text")
                    .max_w(look.px(420))
                    .text_size(look.px(16))
                    .line_height(look.px(24))
                    .text_color(hsla(c().fg_subtle()))
                    .text_center()
                    .child(ui::text("Your projects, your notes and the AI agents that work on them, in one place."));
    // The sentence fades in on each visit, because its id includes the step counter. It starts
    // later than the wordmark through late_rise, which is given the zoom so that its distance
    // scales with the page.
    ui::Animation text_anim{900ms, false, ui::easing::linear};
    auto text_in = ui::with_animation<ui::Div>(std::move(text).relative(), "welcome-body-" + counter(), text_anim,
                                               views::anim::late_rise(z));
    auto words = ui::div().flex_col().items_center().gap(look.px(18)).child(std::move(word_box)).child(std::move(text_in));
    ui::AnyElement words_el;
    // On a return only the sentence moves. Animating the whole group as well would move the
    // wordmark while the flight is using its bounds as the landing place.
    if (seen) {
      words_el = std::move(words);
    } else {
      ui::Animation anim{1100ms, false, ui::easing::linear};
      words_el = ui::with_animation<ui::Div>(std::move(words).relative(), "welcome-words", anim, views::anim::later_rise(z));
    }
    return ui::div().id("welcome").flex_col().items_center().gap(look.px(40)).child(std::move(mark)).child(std::move(words_el));
  }

  // The current mode is read from the page preferences in each frame and not from a field of the
  // onboarding. The cards receive a weak view, since their handlers are kept with the elements.
  ui::Div usage() {
    return ui::div()
        .flex_row()
        .gap(ui::rems(0.75f))
        .child(render_usage_card(state::page_prefs::app_mode(), look, records::AppMode::Dev, "terminal", "I write code",
                                 "Terminals, worktrees, PRs and processes.", cx.weak_view()))
        .child(render_usage_card(state::page_prefs::app_mode(), look, records::AppMode::Studio, "sparkles",
                                 "I ask, AI does it", "Talk, follow along and keep your dashboards.", cx.weak_view()));
  }

  // Step 2: how agents start, then what the server reports, row by row.
  ui::AnyElement machine_check() {
    const SetupState& setup = o.setup_status_;
    // A server too old to report on itself has no checks to list, so one row with an advice
    // replaces the whole step. This is told apart from other failures by the exact error value,
    // and body() makes the same test to leave out the entrance.
    if (setup.kind == SetupState::Kind::Failed && setup.error == kOlderServer) {
      std::vector<ui::AnyElement> rows;
      rows.push_back(settings::render_setting_row(
          app, "vasdel server",
          "This host's server is older than this app and cannot check itself. Update vasdel there, then check again",
          ui::AnyElement(render_check_badge(app, true)), true));
      return ui::div().id("check-older").child(views::ui::render_settings_card(app, std::move(rows)));
    }
    auto col = ui::div().flex_col().gap(ui::rems(0.75f));
    const bool loaded = setup.kind == SetupState::Kind::Loaded;
    // The launcher that counts once the server's report and the user's choice are both considered.
    // It is used only when the report is loaded; before that, the user's own choice decides how
    // many rows to expect.
    const std::uint8_t effective = o.effective_launcher();
    if (loaded) {
      std::vector<ui::AnyElement> rows;
      // The order here is the order on the page. There must be two entries, because
      // render_launcher_choices ends the card at the row with index 1.
      static constexpr std::uint8_t kLaunchers[] = {kDirect, kSeats};
      (void)Onboarding::render_launcher_choices(kLaunchers, 0, effective, cx, rows);
      col = std::move(col).child(views::ui::render_settings_card(app, std::move(rows)));
    }
    if (o.launcher_error_)
      col = std::move(col).child(ui::div().px(ui::rems(1)).child(settings::render_setting_hint(app, *o.launcher_error_)));
    const auto checks = o.checks();
    const std::uint8_t launcher = loaded ? effective : o.launcher_choice_;
    // The number of rows to show before the checks are known: two for a direct start, three
    // otherwise. It is only a lower bound, so the card already has about its final height while it
    // waits and grows if more checks come.
    const std::size_t base = launcher == kDirect ? 2 : 3;
    // Any state other than NotLoaded counts as loaded here, so after a failed load the checks that
    // checks() returns are shown too. revealed_checks_ limits how many are visible, which makes
    // the rows appear one after another.
    auto check_rows = Onboarding::build_check_rows(checks, base, setup.kind != SetupState::Kind::NotLoaded,
                                                   o.revealed_checks_, o.fix_running_, cx);
    col = std::move(col).child(views::ui::render_settings_card(app, std::move(check_rows)));
    if (o.fix_error_)
      col = std::move(col).child(ui::div().px(ui::rems(1)).child(settings::render_setting_hint(app, *o.fix_error_)));
    // The summary once every check is shown.
    ui::AnyElement summary;
    const std::size_t n = checks.size();
    // The count would be misleading while rows are still hidden, so the summary waits for the last
    // one. Without the test for n > 0, an empty list would read as "All 0 ready".
    if (setup.kind != SetupState::Kind::NotLoaded && n > 0 && o.revealed_checks_ >= n) {
      std::size_t ready = 0;
      // With three checks of which two are ok, ready is 2 and the text says "2 of 3 ready". Only
      // when the two numbers are equal does the summary take the done colour.
      for (const auto& ch : checks) ready += ch.ok ? 1 : 0;
      const bool all = ready == n;
      summary = ui::div()
                    .id("check-summary")
                    .text_size(look.px(12))
                    .text_color(hsla(all ? c().done() : c().fg_subtle()))
                    .child(ui::text(all ? fmt::format("All {} ready. Agents can run on this computer.", n)
                                        : fmt::format("{} of {} ready. You can go on and fix the rest later.", ready, n)));
    } else {
      // Takes the summary's place until then, so that "Check again" stays at the right end of the
      // row.
      summary = settings::render_inline_color_bar(app, look.zoomed(12), look.zoomed(200), hsla(c().control()));
    }
    // The row has a fixed height, so the change from the bar to the summary text does not move the
    // page.
    col = std::move(col).child(
        ui::div()
            .h(look.px(32))
            .px(ui::rems(1))
            .flex_row()
            .items_center()
            .justify_between()
            .child(std::move(summary))
            .child(render_text_button(app, "check-again", "Check again")
                       .on_click(on([](Onboarding& v, ui::Window&, ui::Context<Onboarding>& vcx) { v.refresh_setup_status(vcx); }))));
    return col;
  }

  // Step 3: the workspace's name, the imports, and a first project.
  ui::AnyElement workspace() {
    // The fallback name is for the icon only. The field itself stays empty, and the footer's label
    // is given the real, empty name.
    const std::string shown = name.empty() ? std::string("Personal") : name;
    auto name_control = ui::div()
                            .flex_row()
                            .items_center()
                            .gap(ui::rems(0.5f))
                            .child(entity_icon::render_icon_or_initial(app, shown, std::nullopt, look.zoomed(32), look.zoomed(14)))
                            .child(render_input_box(app, o.workspace_name_input_, "onboarding-name", look.zoomed(240), false));
    std::vector<ui::AnyElement> name_rows;
    name_rows.push_back(settings::render_setting_row(app, "Workspace name", "You can add more later, one per client or area",
                                                     ui::AnyElement(std::move(name_control)), true));
    const auto& panel = o.imports_panel_.read(app);
    // True only when the imports panel has finished loading and found something. It changes the
    // heading below to "Or pick a project", as the panel above then already offers a way to get
    // one.
    const bool listed = panel.load_state() == imports_panel::ImportsLoadState::Loaded && panel.source_count() > 0;

    std::vector<ui::AnyElement> folder_rows;
    // Whether the folder field holds exactly the path of a suggestion; the comparison is of plain
    // text, so a trailing slash makes it a different folder. In a match the suggestion's row shows
    // the check mark, and the flag given to the input box stays false.
    const bool matched =
        !folder.empty() && std::ranges::any_of(o.folder_suggestions_, [&](const records::FolderSuggestion& f) { return f.path == folder; });
    (void)Onboarding::render_project_choices(o.folder_suggestions_, 0, folder, cx, folder_rows);
    // Two placeholder rows follow whatever suggestions are already there, so results and
    // placeholders can be on the page together while the search runs.
    if (o.folders_loading_)
      for (auto& row : Onboarding::build_folder_placeholders(app, 0, 2)) folder_rows.push_back(std::move(row));
    auto other = ui::div()
                     .flex_row()
                     .items_center()
                     .gap(ui::rems(0.5f))
                     .child(render_input_box(app, o.project_folder_input_, "onboarding-folder", look.zoomed(200), !folder.empty() && !matched))
                     .child(button("onboarding-choose", "Browse\u2026", ui::kit::ButtonVariant::Default, false,
                                   on([](Onboarding& v, ui::Window& w, ui::Context<Onboarding>& vcx) { v.browse_for_folder(w, vcx); })));
    // This row is added after the suggestions and placeholders in every case, and it is the one
    // marked as last. That is why the functions that build the other rows pass false for it.
    folder_rows.push_back(settings::render_setting_row(app, "Another folder", "Any folder or repository on this host",
                                                       ui::AnyElement(std::move(other)), true));
    auto col = ui::div()
                   .flex_col()
                   .child(views::ui::render_settings_card(app, std::move(name_rows)))
                   .child(ui::div().mt(ui::rems(2)).child(ui::AnyView(o.imports_panel_)))
                   .child(render_section_heading(app, listed ? "Or pick a project" : "First project", "Optional"))
                   .child(views::ui::render_settings_card(app, std::move(folder_rows)));
    if (o.creation_error_)
      col = std::move(col).child(
          ui::div().id("create-error").pt(ui::rems(0.5f)).px(ui::rems(1)).child(settings::render_setting_hint(app, *o.creation_error_)));
    return col;
  }

  // Step 4: the machine's measure and a stepper for the number of agents.
  ui::AnyElement capacity(bool& animate) {
    // An error is shown only when there is no measurement at all. Once the host has been measured,
    // a later failure leaves the known figures on the page. The retry asks for a redraw itself
    // after starting the load.
    if (!o.capacity_ && o.capacity_error_) {
      animate = false;
      return ui::render_call_failed(app, "measure this host", *o.capacity_error_,
                                        on([](Onboarding& v, ui::Window&, ui::Context<Onboarding>& vcx) {
                                          v.load_capacity(vcx);
                                          vcx.notify();
                                        }),
                                        "capacity");
    }
    // Both the measurement and the limit are needed from here on, so one without the other still
    // shows placeholders. animate is turned off so that the entrance is not used up on them; it
    // plays when the real rows first appear.
    if (!o.capacity_ || !o.agent_limit_) {
      animate = false;
      std::vector<ui::AnyElement> rows;
      rows.push_back(settings::render_placeholder_row(app, "cores-skeleton", look.zoomed(24), look.zoomed(16), false));
      rows.push_back(settings::render_placeholder_row(app, "memory-skeleton", look.zoomed(56), look.zoomed(16), false));
      rows.push_back(settings::render_placeholder_row(app, "limit-skeleton", look.zoomed(116), look.zoomed(32), true));
      return ui::div()
          .flex_col()
          .child(views::ui::render_settings_card(app, std::move(rows)))
          .child(ui::div()
                     .flex_col()
                     .gap(ui::rems(0.5f))
                     .pt(ui::rems(0.75f))
                     .px(ui::rems(1))
                     .child(views::ui::make_pulsing_placeholder_bar(app, "advice-skeleton-1", look.zoomed(560), look.zoomed(10)))
                     .child(views::ui::make_pulsing_placeholder_bar(app, "advice-skeleton-2", look.zoomed(320), look.zoomed(10))));
    }
    const auto& cap = *o.capacity_;
    const std::uint32_t limit = *o.agent_limit_;
    // The minus button works from 2 upwards, so it leads no lower than 1, and the plus button
    // works below the host's maximum. With a maximum of 8, the value 1 disables minus and 8
    // disables plus; with a maximum of 1 both are disabled.
    auto stepper = ui::div()
                       .flex_row()
                       .items_center()
                       .gap(ui::rems(0.5f))
                       .child(render_limit_step_button(cx, cap.max_limit, "limit-down", "\u2212", limit >= 2, -1))
                       .child(ui::div()
                                  .id("limit-value")
                                  // 32 wide, and wider for a number that needs it: a large host's
                                  // five-digit limit stays on one line between the buttons.
                                  .min_w(look.px(32))
                                  .flex_none()
                                  .flex_row()
                                  .justify_center()
                                  .text_size(look.px(13))
                                  .font_medium()
                                  .text_color(hsla(c().fg()))
                                  .child(ui::text(std::to_string(limit)).whitespace_nowrap()))
                       .child(render_limit_step_button(cx, cap.max_limit, "limit-up", "+", limit < cap.max_limit, 1));
    std::vector<ui::AnyElement> rows;
    rows.push_back(settings::render_setting_row(app, "Cores", "Logical cores this host can give agents",
                                                ui::AnyElement(render_summary_value(app, std::to_string(cap.cores))), false));
    rows.push_back(settings::render_setting_row(app, "Memory", gigabytes_one_decimal(cap.available_memory) + " free right now",
                                                ui::AnyElement(render_summary_value(app, gigabytes_one_decimal(cap.total_memory))),
                                                false));
    rows.push_back(settings::render_setting_row(app, "Agents at once", "Top-level agents and sub-agents together",
                                                ui::AnyElement(std::move(stepper)), true));
    // The rating is worked out from the limit on screen in each frame, so text and colour follow
    // the stepper without being stored.
    const auto rating = records::MachineCapacity::describe_for_limit(cap, limit);
    // Level 0 is the quiet tone and level 1 the warning; any other level is shown as danger, so a
    // higher level than expected errs on the strict side.
    const theme::Color& tone = rating.level == 0 ? c().fg_subtle() : rating.level == 1 ? c().warning() : c().danger();
    return ui::div()
        .flex_col()
        .child(views::ui::render_settings_card(app, std::move(rows)))
        .child(ui::div()
                   .id("limit-rating")
                   .pt(ui::rems(0.75f))
                   .px(ui::rems(1))
                   .text_size(look.px(12))
                   .line_height(look.px(15))
                   .text_color(hsla(tone))
                   .whitespace_normal()
                   .child(ui::text(rating.text)));
  }

  // Step 5: the theme.
  ui::AnyElement appearance() {
    // Only the three built-in modes are offered here. If a custom or gallery theme is in use, it
    // is none of these entries, while ready() still names it through theme_name.
    std::vector<ui::ThemeCardEntry> entries = {
        {records::ThemeMode{records::ThemeMode::Kind::System, 0}, "System", "Follows your computer's light or dark mode"},
        {records::ThemeMode{records::ThemeMode::Kind::Dark, 0}, "Dark", "Always dark"},
        {records::ThemeMode{records::ThemeMode::Kind::Light, 0}, "Light", "Always light"},
    };
    // One handler is shared by all the cards, and each passes its own mode to it. It holds the
    // view weakly, so the cards do not keep the onboarding alive.
    auto choose = std::make_shared<const ui::ThemeChoice>(
        [weak = cx.weak_view()](const records::ThemeMode& mode, ui::Window&, ui::App& a) {
          (void)weak.update(a, [&](Onboarding& v, ui::Context<Onboarding>& vcx) { v.choose_theme(mode, vcx); });
        });
    std::vector<ui::AnyElement> rows;
    rows.push_back(settings::render_setting_row(app, "Theme",
                                                "More themes, and presets of your own colours, are in Settings \u203a Appearance",
                                                std::nullopt, false));
    // One card per theme, in a row.
    const ui::ThemeGridContext context{o.theme_setting_.mode, theme::get_or_build_current(app), std::move(choose)};
    auto card = std::make_shared<const views::ui::IndexedChild>([&context, &entries](std::size_t i, ui::App& a) {
      return ui::AnyElement(ui::render_theme_card(a, context, entries[i]));
    });
    rows.push_back(views::ui::render_padded_indexed_row(app, entries.size(), std::move(card)));
    return views::ui::render_settings_card(app, std::move(rows));
  }

  // Step 6: the pairing offer as a QR code and as a typed code.
  ui::AnyElement devices() {
    const auto& p = o.pairing_;
    // The code, the error and the placeholder all use this same side, so the card keeps its size
    // as the pairing offer loads, arrives or fails.
    const float side = look.zoomed(168);
    ui::AnyElement qr;
    if (p.kind == PairingOfferState::Kind::Ready) {
      qr = ui::div().id("qr").child(new_qr_canvas(app, p.qr, side));
    } else if (p.kind == PairingOfferState::Kind::Failed) {
      qr = ui::div()
               .id("qr-error")
               .w(ui::px(side))
               .h(ui::px(side))
               .flex_col()
               .items_center()
               .justify_center()
               .child(ui::div()
                          .text_size(look.px(12))
                          .text_color(hsla(c().danger()))
                          .whitespace_normal()
                          .text_center()
                          .child(ui::text(p.error)));
    } else {
      qr = ui::div().w(ui::px(side)).h(ui::px(side)).child(views::ui::make_pulsing_placeholder_bar(app, "qr-skeleton", side, side));
    }
    ui::AnyElement code;
    if (p.kind == PairingOfferState::Kind::Ready) {
      std::vector<ui::AnyElement> cells;
      std::size_t i = 0;
      // Splits the code into one cell per UTF-8 character rather than per byte, so a character of
      // several bytes is not torn apart between cells.
      while (i < p.offer.code.size()) {
        const auto lead = static_cast<unsigned char>(p.offer.code[i]);
        // The lead byte tells the length: 0x41 is one byte, 0xC3 starts two, 0xE2 three and 0xF0
        // four. A stray continuation byte such as 0x80 counts as one, so the loop moves on with
        // any input.
        std::size_t len = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
        // A character cut short at the end of the text takes only the bytes that are left. With
        // two bytes left and a lead byte that asks for three, len becomes 2 and i lands exactly on
        // the end.
        len = std::min(len, p.offer.code.size() - i);
        cells.push_back(render_code_cell(app, std::string_view(p.offer.code).substr(i, len)));
        i += len;
      }
      code = ui::div().id("pairing-code").flex_row().items_center().gap(look.px(6)).children(std::move(cells));
    } else {
      // Shown while loading and also after a failure; in that case the error text stands in the
      // square beside it.
      code = views::ui::make_pulsing_placeholder_bar(app, "otp-skeleton", look.zoomed(340), look.zoomed(36));
    }
    auto texts = ui::div()
                     .flex_1()
                     .min_w(ui::px(0))
                     .flex_col()
                     .gap(ui::rems(0.75f));
    texts = std::move(texts).child(ui::div()
                                .flex_col()
                                .gap(look.px(3))
                                .child(ui::div()
                                           .text_size(look.px(13))
                                           .line_height(look.px(16))
                                           .font_medium()
                                           .text_color(hsla(c().fg()))
                                           .child(ui::text("Scan with the vasdel app")))
                                .child(ui::div()
                                           .text_size(look.px(12))
                                           .line_height(look.px(15))
                                           .text_color(hsla(c().fg_subtle()))
                                           .whitespace_normal()
                                           .child(ui::text("On iPhone or Android, tap Get started, then scan this code. The "
                                                           "phone stays paired; revoke it in Settings \u203a Devices"))));
    texts = std::move(texts).child(ui::div()
                                .flex_col()
                                .gap(look.px(6))
                                .child(ui::div()
                                           .text_size(look.px(12))
                                           .line_height(look.px(15))
                                           .text_color(hsla(c().fg_subtle()))
                                           .child(ui::text("Or type this code, valid for 10 minutes")))
                                .child(ui::div().h(look.px(40)).flex_row().items_center().child(std::move(code))));
    std::vector<ui::AnyElement> rows;
    // The panel behind the QR code is pure white in every theme, with padding around the code,
    // because scanners need a light margin to find it on a dark page.
    rows.push_back(ui::div()
                       .flex_row()
                       .items_center()
                       .gap(ui::rems(1))
                       .py(ui::rems(1))
                       .child(ui::div()
                                  .flex_none()
                                  .bg(ui::Hsla{0, 0, 1, 1})
                                  .p(ui::rems(0.5f))
                                  .rounded(look.px(8))
                                  .child(std::move(qr)))
                       .child(std::move(texts)));
    return ui::div().child(views::ui::render_settings_card(app, std::move(rows)));
  }

  // Step 7: what was set up, and where to begin.
  ui::AnyElement ready() {
    // Builds a row with a value and no description. The id is set on the finished row, and last
    // must be true for exactly the final row of the card.
    auto summary = [&](std::string id, std::string title, std::string value, bool last) {
      return ui::AnyElement(settings::render_setting_row(app, std::move(title), std::nullopt,
                                                         ui::AnyElement(render_summary_value(app, std::move(value))), last)
                                .id(std::move(id)));
    };
    std::vector<ui::AnyElement> rows;
    rows.push_back(summary("summary-workspace", "Workspace", o.workspace_ ? o.workspace_->name : "\u2014", false));
    const std::string project = o.first_project_ ? folder_name(o.first_project_->folder) : "None yet";
    rows.push_back(summary("summary-project", "First project", project, false));
    const std::uint8_t launcher = o.effective_launcher();
    // The rows for the launcher and the limit are left out when nothing is known about them. The
    // theme row is always there and comes last, so the flag that ends the card does not depend on
    // which rows were added.
    if (launcher != kUnchosen)
      rows.push_back(summary("summary-launcher", "Agents start", launcher == kDirect ? "Directly" : "Through seats", false));
    if (o.agent_limit_) rows.push_back(summary("summary-limit", "Agents at once", std::to_string(*o.agent_limit_), false));
    rows.push_back(summary("summary-theme", "Theme", theme_name(o.theme_setting_.mode), true));

    // The id of the first project, or nothing when the project was skipped. The outcome carries it
    // as it is, and the description below then says "Documents" instead of the "None yet" shown in
    // the summary.
    const std::optional<std::string> space = o.first_project_ ? std::optional(o.first_project_->id) : std::nullopt;
    std::vector<ui::AnyElement> choices;
    choices.push_back(
        settings::render_setting_row(app, "Start your first agent",
                                     fmt::format("Opens an agent in {}. This is what Enter does",
                                                 o.first_project_ ? project : std::string("Documents")),
                                     render_next_step_button(cx.weak_view(), "next-agent", "Start agent",
                                                             {OnboardingOutcome::Kind::StartAgent, space}),
                                     false));
    choices.push_back(
        settings::render_setting_row(app, "Explore the graph", "Your documents and spaces, and how they link",
                                     render_next_step_button(cx.weak_view(), "next-graph", "Open graph",
                                                             {OnboardingOutcome::Kind::Graph, std::nullopt}),
                                     false));
    choices.push_back(settings::render_setting_row(
        app, "Find anything", "Jump to a conversation, document or space",
        ui::AnyElement(ui::div()
                           .flex_row()
                           .items_center()
                           .gap(ui::rems(0.5f))
                           .child(views::ui::render_badge(app, "Ctrl K", false))
                           .child(render_next_step_button(cx.weak_view(), "next-search", "Search",
                                                          {OnboardingOutcome::Kind::Search, std::nullopt}))),
        true));
    return ui::div()
        .flex_col()
        .child(views::ui::render_settings_card(app, std::move(rows)))
        .child(render_section_heading(app, "Where to begin", ""))
        .child(views::ui::render_settings_card(app, std::move(choices)));
  }

  static std::string theme_name(const records::ThemeMode& mode) {
    using K = records::ThemeMode::Kind;
    // There is no default case, so a compiler that checks switches over enums can point out a kind
    // added later.
    switch (mode.kind) {
      case K::System: return "System";
      case K::Dark: return "Dark";
      case K::Light: return "Light";
      case K::Custom: return "Custom";
      case K::Gallery: {
        const auto& themes = ::theme::gallery_file().themes;
        // The stored index is checked against the gallery that is loaded now, so an index past its
        // end reads as "System" instead of reaching outside the list.
        return mode.gallery < themes.size() ? themes[mode.gallery].label : "System";
      }
    }
    // Reached only by a value that is none of the listed kinds.
    return "System";
  }

  ui::AnyElement body() {
    const std::uint8_t s = o.step_;
    // The welcome has its own animations and no column holder, so it leaves before the shared
    // entrance and before its blank entry in kSteps would be read.
    if (s == 0) return welcome();
    // Only capacity() changes this, through its reference parameter, when it has no figures to
    // show yet.
    bool animate = true;
    ui::AnyElement inner;
    switch (s) {
      case 1: inner = usage(); break;
      case 2: {
        // Tested here as well as in machine_check(), because the single row for an older server is
        // returned as it is, without the entrance the normal list gets.
        if (o.setup_status_.kind == SetupState::Kind::Failed && o.setup_status_.error == kOlderServer) return machine_check();
        inner = machine_check();
        break;
      }
      case 3: inner = workspace(); break;
      case 4: inner = capacity(animate); break;
      case 5: inner = appearance(); break;
      case 6: inner = devices(); break;
      // Step 7, and also any larger number; such a number must still not occur, since kSteps is
      // indexed with it below.
      default: inner = ready(); break;
    }
    auto holder = ui::div().flex_col().w_full().child(std::move(inner));
    if (!animate) return holder;
    // The id joins the step's prefix and the counter, for example "capacity-" and "5" to
    // "capacity-5". Redraws within one visit keep the id, so typing in a field or a new check row
    // does not replay the entrance.
    return entrance(std::move(holder), std::string(kSteps[s].entrance) + counter(), o.left_welcome_, look.z);
  }

  // Puts the frame together. Children are added from back to front: the probe for the view's
  // bounds, the glow, then the header, stage, hint row and footer, and the logo's flight over all
  // of them.
  ui::AnyElement root() {
    const auto& col = c();
    auto stage_column = ui::div().flex_col().w_full().max_w(look.px(640));
    if (o.step_ >= 1) stage_column = std::move(stage_column).child(heading());
    stage_column = std::move(stage_column).child(body());
    auto stage_content = ui::div()
                             .id("onboarding-stage-column")
                             // As tall as the window at least (the welcome centres in it), else as
                             // its step, scrolled.
                             .flex_grow(1)
                             .flex_shrink(0)
                             .flex_col()
                             .items_center()
                             .px(ui::rems(2))
                             .child(std::move(stage_column));
    // The welcome is centred in the free height. The other steps start at a fixed distance from
    // the top, so their headings do not jump when the contents differ in height.
    if (o.step_ == 0) stage_content = std::move(stage_content).justify_center();
    else stage_content = std::move(stage_content).pt(look.px(72)).pb(ui::rems(2));
    // With a basis of 0 and no minimum height, the stage takes just the height the header, hint
    // row and footer leave. A long step then scrolls inside it rather than pushing the footer out
    // of the window.
    auto stage = ui::div()
                     .id("onboarding-stage")
                     .flex_1()
                     .flex_basis(ui::px(0))
                     .min_h(ui::px(0))
                     .flex_col()
                     .child(ui::kit::scroll_area("onboarding-stage-area", o.stage_scroll_,
                                                 ui::AnyElement(std::move(stage_content))));
    auto root = ui::div()
                    .id("onboarding")
                    .absolute()
                    .inset(ui::px(0))
                    .flex_col()
                    .bg(hsla(col.app()))
                    .font_family("Inter")
                    .text_color(hsla(col.fg()))
                    .track_focus(o.focus_)
                    .key_context("Onboarding")
                    .occlude()
                    .capture_key_down(cx.listener([](Onboarding& v, const ui::KeyDownEvent& e, ui::Window& w,
                                                     ui::Context<Onboarding>& vcx) {
                      // Escape leaves a field before any key binding sees it.
                      if (e.keystroke.key == "escape" && v.on_key(e, w, vcx)) w.stop_propagation();
                    }))
                    .on_key_down(cx.listener([](Onboarding& v, const ui::KeyDownEvent& e, ui::Window& w,
                                                ui::Context<Onboarding>& vcx) {
                      // Enter is handled on the way up, after the focused element has had the key,
                      // while Escape is caught on the way down. In both cases the key is stopped
                      // only if on_key reports that it used it; otherwise others can still handle
                      // it.
                      if (e.keystroke.key == "enter" && v.on_key(e, w, vcx)) w.stop_propagation();
                    }))
                    .child(bounds_probe(o.view_bounds_))
                    .child(ui::div()
                               .absolute()
                               .top(ui::px(0))
                               .left(ui::px(0))
                               .right(ui::px(0))
                               .h(look.px(420))
                               .bg(ui::linear_gradient(180, hsla(col.accent()).scale_alpha(0.13f), hsla(col.app()).alpha(0))))
                    .child(header())
                    .child(std::move(stage))
                    .child(remote_host_row())
                    .child(footer());
    // Added last so that it lies above the header and the stage, whose own copies of the logo are
    // transparent during the flight.
    if (o.welcome_transition_ != 2) root = std::move(root).child(flight_overlay());
    return root;
  }
};

// Appends one clickable row per launcher to out and returns the size of out afterwards, which
// includes rows that were there before. start is the position of the first of these rows within
// the card.
std::size_t Onboarding::render_launcher_choices(std::span<const std::uint8_t> launchers, std::size_t start,
                                               std::uint8_t current, ui::Context<Onboarding>& cx,
                                               std::vector<ui::AnyElement>& out) {
  ui::App& app = cx.app();
  // The row at overall position 1 gets the flag that ends the card. With start = 0 and two
  // launchers that is the second one, so a third launcher would need this test changed.
  for (std::size_t k = 0; k < launchers.size(); ++k) {
    const std::uint8_t launcher = launchers[k];
    const bool direct = launcher == kDirect;
    std::string description =
        direct ? "vasdel starts the agent's own command (claude) on its default account"
               : fmt::format("Through seats ({}), to keep several accounts of a tool signed in", kSeatsRepository);
    out.push_back(ui::div()
                      .id(direct ? "launcher-direct" : "launcher-seats")
                      .w_full()
                      .flex_col()
                      .cursor_pointer()
                      .on_click(cx.listener([launcher](Onboarding& v, const ui::ClickEvent&, ui::Window&,
                                                       ui::Context<Onboarding>& vcx) { v.choose_launcher(launcher, vcx); }))
                      .child(settings::render_setting_row(app, direct ? "Run agents directly" : "Use seats for several accounts",
                                                          std::move(description),
                                                          ui::AnyElement(render_check_mark(app, launcher == current)),
                                                          start + k == 1)));
  }
  return out.size();
}

// Builds the rows of the machine check, each either real or a placeholder. expected sets the least
// number of rows, shown the number that may already be seen; the caller raises shown over time to
// reveal them.
std::vector<ui::AnyElement> Onboarding::build_check_rows(const std::vector<SetupCheckRow>& checks, std::size_t expected,
                                                        bool loaded, std::size_t shown, bool fix_starting,
                                                        ui::Context<Onboarding>& cx) {
  ui::App& app = cx.app();
  const Look look(app);
  // The larger of the two numbers, so the card never has fewer rows than expected. With no checks
  // and 3 expected there are three placeholders; with 4 checks, 3 expected and 2 shown there are
  // two real rows and two placeholders.
  const std::size_t count = std::max(checks.size(), expected);
  std::vector<ui::AnyElement> rows;
  rows.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const bool last = i + 1 == count;
    // The second test also guards checks[i] below, because count can be larger than the list.
    if (!loaded || i >= checks.size() || i >= shown) {
      rows.push_back(settings::render_placeholder_row(app, "check-skeleton-" + std::to_string(i), look.zoomed(84),
                                                      look.zoomed(16), last));
      continue;
    }
    const SetupCheckRow& row = checks[i];
    std::optional<ui::AnyElement> control;
    // Without a command the row shows just its state. The badge takes the opposite of ok, as its
    // flag marks a problem. A row with a command shows that command in the badge's place.
    if (!row.command) {
      control = render_check_badge(app, !row.ok);
    } else {
      // With an error code, a failed lookup gives false instead of throwing while the page is
      // drawn. The whole command is taken as one path, so "/opt/tool.sh" can be runnable, but the
      // same path followed by arguments names no file and is only shown to copy.
      std::error_code ec;
      // Only a script this computer holds can be started from here; any other fix is shown to copy.
      const bool runnable = row.command->starts_with("/") && std::filesystem::exists(*row.command, ec);
      if (runnable) {
        control = ui::div()
                      .flex_row()
                      .items_center()
                      .gap(ui::rems(0.5f))
                      .child(render_fix_command(app, "fix-" + std::to_string(i), *row.command))
                      .child(ui::kit::button("run-fix-" + std::to_string(i), fix_starting ? "Starting\u2026" : "Start now")
                                 .variant(ui::kit::ButtonVariant::Primary)
                                 .size(ui::kit::ButtonSize::Small)
                                 .disabled(false)
                                 .on_click(cx.listener([command = *row.command](Onboarding& v, const ui::ClickEvent&, ui::Window&,
                                                                                ui::Context<Onboarding>& vcx) {
                                   // The handler has its own copy of the command, because the list
                                   // of checks belongs to the frame being built and is gone by the
                                   // time of a click.
                                   v.run_fix(command, vcx);
                                 })));
      } else {
        control = render_fix_command(app, "fix-" + std::to_string(i), *row.command);
      }
    }
    rows.push_back(settings::render_setting_row(app, row.title, describe_check(row), std::move(control), last)
                       .id("check-" + std::to_string(i)));
  }
  return rows;
}

// Builds rows for the half-open range from first to end, so 0 and 2 give the ids 0 and 1, and an
// end at or below first gives none. None is marked as last, since the "Another folder" row follows
// them.
std::vector<ui::AnyElement> Onboarding::build_folder_placeholders(ui::App& app, std::size_t first, std::size_t end) {
  const Look look(app);
  std::vector<ui::AnyElement> rows;
  for (std::size_t i = first; i < end; ++i)
    rows.push_back(settings::render_placeholder_row(app, "folder-skeleton-" + std::to_string(i), look.zoomed(16),
                                                    look.zoomed(16), false));
  return rows;
}

// Appends one row per suggested folder and returns the full size of out. start offsets the ids, so
// that rows added in several calls to the same card keep distinct ids.
std::size_t Onboarding::render_project_choices(std::span<const records::FolderSuggestion> projects, std::size_t start,
                                              std::string_view folder, ui::Context<Onboarding>& cx,
                                              std::vector<ui::AnyElement>& out) {
  ui::App& app = cx.app();
  for (std::size_t k = 0; k < projects.size(); ++k) {
    const auto& f = projects[k];
    // An empty field marks no row, even if a suggestion had an empty path.
    const bool marked = !folder.empty() && folder == f.path;
    // A click toggles: the handler passes the path to toggle_folder_suggestion instead of simply
    // setting it. The path is copied, as the suggestions may be replaced before the click comes.
    out.push_back(ui::div()
                      .id("folder-" + std::to_string(start + k))
                      .w_full()
                      .flex_col()
                      .cursor_pointer()
                      .on_click(cx.listener([path = f.path](Onboarding& v, const ui::ClickEvent&, ui::Window&,
                                                            ui::Context<Onboarding>& vcx) { toggle_folder_suggestion(v, path, vcx); }))
                      .child(settings::render_setting_row(app, f.name, f.path, ui::AnyElement(render_check_mark(app, marked)), false)));
  }
  return out.size();
}

ui::AnyElement Onboarding::render(ui::Window& window, ui::Context<Onboarding>& cx) {
  // A field left behind by its step (Enter in the folder field continues to step 4) would keep the
  // keys, and a click that takes them from a field without giving them to anything else (a button,
  // the page's empty part) leaves them with the window alone: either way they go to the onboarding
  // again, so that Enter goes on continuing.
  const bool field_left_behind = step_ != 3 && (workspace_name_input_.read(cx.app()).focus_handle().is_focused(window) ||
                                                project_folder_input_.read(cx.app()).focus_handle().is_focused(window));
  // The focus is moved after this update has ended and not during the render. The closure takes
  // the focus handle and the window's handle by value, so it needs neither the view nor the window
  // reference, and the result is ignored if the window has closed meanwhile. Step 3 is exempt from
  // the field test because its fields are meant to keep the keys there.
  if (field_left_behind || !window.focused())
    cx.app().defer([handle = focus_, wh = window.handle()](ui::App& a) {
      (void)a.update_window(wh, [&](ui::Window& w, ui::App&) { handle.focus(w); });
    });
  // Lives only for this call. The returned elements keep copies and handlers bound to the view,
  // nothing that points into r.
  Render r(*this, window, cx);
  return r.root();
}

}  // namespace views::onboarding
