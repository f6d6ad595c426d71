/*
 * Draws the runners page and carries out what its controls ask for. A draw builds the elements
 * anew from section_, which holds the last overview, the open forms and the pending calls, and
 * from the text the inputs hold at that moment. Handlers change that state and ask for a redraw,
 * or pass a lambda with the client call to the shared rt functions. open_forms_ repeats the keys
 * of section_.runner_forms: the two are changed together here, so a key left in open_forms_ alone
 * tells the next draw that the answer to a call closed that form.
 */
#include "views/pages/runners_settings/runners_settings.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "core/text.hpp"

#include "api/client_host.hpp"
#include "json/value.hpp"
#include "ui/kit/button.hpp"
#include "views/blocks/boxes.hpp"
#include "views/blocks/chips.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/tips.hpp"
#include "views/blocks/ui/input_text.hpp"
#include "views/common/texts.hpp"
#include "views/common/title_input.hpp"
#include "views/dialogs.hpp"
#include "remote/connection.hpp"
#include "remote/process_log.hpp"
#include "views/pages/runners_settings/runner_rules.hpp"
#include "views/pages/settings/titled_blocks.hpp"
#include "views/pages/settings/choice_pills.hpp"
#include "views/pages/settings/row_cards.hpp"
#include "views/common/open_outside.hpp"

namespace views::pages::runners_settings {

using ui::hsla;
using ui::Look;
using Cx = ui::Context<RunnersSettings>;
namespace rt = tasks::runners;

namespace {

// The fixed amber of a busy runner, the same in every theme.
ui::Hsla busy_amber() { return ui::hsla(47.75f / 360.f, 1.f, 0.4706f, 1.f); }

ui::Hsla faded(ui::Hsla c, float factor) {
  c.a *= factor;
  return c;
}

std::string read_trimmed(ui::App& app, const ui::View<ui::kit::InputState>& input) {
  return ui::read_trimmed_input_text(app.read(input));
}

ui::AnyElement section(ui::App& app, std::string_view title, std::string description, bool first,
                       std::vector<ui::AnyElement> rows) {
  return settings::render_control_row_owned_description(app, title, std::move(description), first, std::nullopt,
                                                        ui::AnyElement(views::ui::render_settings_card(app, std::move(rows))));
}

}  // namespace

ui::AnyElement render_note(ui::App& app, std::string text) {
  const Look look(app);
  return ui::AnyElement(ui::div()
                            .py(ui::rems(1))
                            .text_size(look.px(12))
                            .text_color(hsla(look.c().fg_subtle()))
                            .child(ui::text(std::move(text))));
}

std::vector<ui::AnyElement> RunnersSettings::build_runner_placeholders(ui::App& app, std::size_t first, std::size_t end) {
  const Look look(app);
  std::vector<ui::AnyElement> rows;
  // The range is half open, so render()'s 0 and 3 give rows 0, 1 and 2. The literal 2 in the row's
  // flag is the last index of that range and is tied to it.
  for (std::size_t i = first; i < end; ++i)
    rows.push_back(ui::AnyElement(
        settings::render_placeholder_row(app, "runner-" + std::to_string(i), look.zoomed(96), look.zoomed(26), i == 2)));
  return rows;
}

// The frame gets id + "-box" and the input the bare id, so the two never share one. The move of id
// stands last in the chain: the object of a member call is evaluated before its arguments, so the
// frame has read id by then. The invalid flag changes the border's colour and nothing else; the
// input stays editable.
ui::AnyElement RunnersSettings::render_text_field(ui::App& app, const ui::View<ui::kit::InputState>& input,
                                                  std::string id, bool invalid) {
  const Look look(app);
  const auto& c = look.c();
  // The page's fields share the settings pages' field look: a 32-high panel box framing the kit's
  // input, so that a refused value can turn the frame to the failed colour.
  return ui::AnyElement(ui::div()
                            .id(id + "-box")
                            .w(look.px(240))
                            .h(look.px(32))
                            .rounded(look.px(8))
                            .border_1()
                            .border_color(hsla(invalid ? c.danger() : c.line()))
                            .bg(hsla(c.panel()))
                            .flex_row()
                            .items_center()
                            .px(ui::rems(0.5f))
                            .child(ui::kit::text_input(input).id(std::move(id)).appearance(false).text_size(look.zoomed(12))));
}

// unavailable only fades the box to half; a handler that is given is still attached. A caller that
// wants no click passes nullptr, and the handlers for runner actions and removal check the pending
// set themselves. The key is part of the id, so the same action on two rows gets two ids.
ui::AnyElement RunnersSettings::render_runner_action(ui::App& app, std::string_view action, const std::string& runner_key,
                                                     std::string_view icon, std::string tooltip, bool unavailable,
                                                     ui::Handler<ui::ClickEvent> on_click) {
  const Look look(app);
  const std::string id = "runner-" + std::string(action) + "-" + runner_key;
  auto box = ui::make_icon_box(app, id, icon, look.zoomed(26));
  if (unavailable) box = std::move(box).opacity(0.5f);
  if (on_click) box = std::move(box).on_click(std::move(on_click));
  return ui::AnyElement(ui::set_text_tooltip(std::move(box), id, std::move(tooltip)));
}

RunnersSettings::RunnersSettings(api::client::Client api, Cx& cx, std::optional<ui::ScrollHandle> page_scroll)
    : api_client_(std::move(api)),
      ssh_input_(ui::make_form_input(cx.app(), "vps-oracle")),
      run_as_input_(ui::make_form_input(cx.app(), "Login user", "gha-runner")),
      page_scroll_(std::move(page_scroll)) {
  // Compares with the outer blanks of the typed text removed, so " root " equals a saved "root".
  // The saved side is taken as it is and therefore has to be stored trimmed, which is how
  // add_host() settles it.
  const auto trimmed = [](std::string_view typed, std::string_view saved) { return core::trim(typed) == saved; };
  ssh_draft_ = drafts::FieldDraft("setting:runner-host-ssh", "the new runner host", trimmed);
  run_as_draft_ = drafts::FieldDraft("setting:runner-host-user", "the new runner host's user", trimmed);
  // The page may move once built: each handler finds its field's draft on the page it is given.
  using Member = drafts::FieldDraft RunnersSettings::*;
  // Each input is paired with a pointer to its draft member, so one loop body serves both fields.
  // The input pointer is used during this pass only, while the member pointer goes into the
  // subscription, where it is applied to the page handed to the handler.
  for (auto [input, member] : {std::pair<ui::View<ui::kit::InputState>*, Member>{&ssh_input_, &RunnersSettings::ssh_draft_},
                               std::pair<ui::View<ui::kit::InputState>*, Member>{&run_as_input_, &RunnersSettings::run_as_draft_}}) {
    const std::string opened = cx.app().read(*input).text();
    // The draft may hold other text than the input opened with; then the draft's text is put into
    // the field. This happens before the page subscribes to the input's changes below. An input
    // that already shows the right text is not touched.
    if (std::string shown = (this->*member).shown(cx.app(), opened); shown != opened)
      input->update(cx.app(), [&](ui::kit::InputState& s, ui::Context<ui::kit::InputState>& icx) { s.set_text(shown, icx); });
    subscriptions_.push_back(cx.template subscribe<ui::kit::InputChangeEvent>(
        *input, [member](RunnersSettings& r, ui::View<ui::kit::InputState>&, const ui::kit::InputChangeEvent& e, Cx& rcx) {
          (r.*member).typed(rcx.app(), e.text);
          // The error spoke about the values that were sent, so a change in either field takes it
          // away. The redraw that follows also checks the destination again and with it the state
          // of the Add host button.
          r.section_.host_error.reset();
          rcx.notify();
        }));
  }
  // The loop starts last, when the inputs, drafts and subscriptions are in place. Its task is kept
  // in a member, so the page owns it.
  refresh_task_ = refresh_loop(cx);
}

ui::Task<> RunnersSettings::refresh_loop(ui::Context<RunnersSettings>& cx) { return rt::refresh_loop(cx, read_client()); }

void RunnersSettings::finish_runner_call(const rt::RunnerCall& call) { rt::finish_runner_call(section_, call); }

// Returns null when the host has no open form. The pointer leads into section_.runner_forms, so it
// must not be kept across a change that may erase the entry, such as closing the form.
const rt::AddRunnerForm* RunnersSettings::runner_form(const std::string& host_id) const {
  auto it = section_.runner_forms.find(host_id);
  return it == section_.runner_forms.end() ? nullptr : &it->second;
}

// via_ssh is true for the first choice of the control, index 0. The destination field keeps its
// text when the choice moves to this computer, so it is there again on the way back; just the
// error of the earlier attempt is dropped.
void RunnersSettings::on_host_where_option(bool disabled, bool via_ssh, Cx& cx) {
  if (disabled) return;
  host_via_ssh_ = via_ssh;
  section_.host_error.reset();
  cx.notify();
}

// A missing destination stands for this computer, and a missing user for the login user. With SSH
// chosen, " me@box " and an empty user are sent as "me@box" and no user; with this computer chosen
// the text left in the ssh field is ignored. The destination is not checked here: render()
// disables the button while it is refused or a call is pending.
void RunnersSettings::add_host(Cx& cx) {
  std::optional<std::string> destination;
  if (host_via_ssh_) destination = read_trimmed(cx.app(), ssh_input_);
  std::optional<std::string> user = read_trimmed(cx.app(), run_as_input_);
  if (user->empty()) user.reset();
  rt::add_runner_host(*this, cx, read_client(), std::move(destination), std::move(user), [](RunnersSettings& r, Cx& rcx) {
    // The destination is emptied, ready for another host, while the user's name stays in its field
    // and its draft is settled instead.
    ui::set_input_text(rcx.app(), r.ssh_input_, "");
    // The host has them now.
    const std::string user = rcx.app().read(r.run_as_input_).text();
    // The draft gets both forms of the name: the trimmed one, as it was sent, and the text as it
    // stands in the field. The comparison set up in the constructor expects the saved side
    // trimmed.
    r.run_as_draft_.settle(rcx.app(), core::trim(user), user);
  });
}

void RunnersSettings::set_manager(bool manager, Cx& cx) {
  // The overview in hand is changed before the call leaves, so a draw meanwhile shows the switch
  // where the user put it, and the hosts below appear or go with it. Without an overview there is
  // nothing to change and the call is made alone.
  if (section_.overview) section_.overview->manager = manager;
  rt::RunnerCall call;
  call.kind = rt::RunnerCall::Kind::Manager;
  // The lambda takes the wanted value by copy and uses the client it is handed, so it does not
  // reach back into the page.
  rt::run_runner_call(*this, cx, read_client(), std::move(call),
                      [manager](const api::client::Client& c) { return api::client::set_runner_manager(c, manager); });
}

void RunnersSettings::toggle_runner_form(const std::string& host_id, Cx& cx) {
  // The erase is also the test: a count above zero means that a form was open, and the press
  // closes it along with all that was typed. Otherwise the code goes on to build a new one.
  if (section_.runner_forms.erase(host_id) > 0) {
    // The id has to leave both containers. If it stayed in open_forms_, the next draw would take
    // the form for one closed by an answer and would start to hold the host's card in view.
    open_forms_.erase(host_id);
    cx.notify();
    return;
  }
  rt::AddRunnerForm inputs;
  inputs.repo_input = ui::make_form_input(cx.app(), "owner/name");
  inputs.name_input = ui::make_form_input(cx.app(), "Automatic");
  inputs.labels_input = ui::make_form_input(cx.app(), "vasdel-release");
  inputs.cpu_input = ui::make_form_input(cx.app(), "None");
  inputs.memory_input = ui::make_form_input(cx.app(), "None", "85");
  // The subscriptions are stored inside the form, so they move into the map with it below and go
  // when it is erased. Nothing has to be unsubscribed by hand.
  observe_inputs(inputs, cx);
  open_forms_.insert(host_id);
  section_.runner_forms.insert_or_assign(host_id, std::move(inputs));
  cx.notify();
}

// The handlers store nothing, they just ask for a redraw. render_runner_form() reads the inputs
// again and derives the red frames and the state of the submit button from them, so without the
// redraw both would lag behind the typing. Unlike the two host fields, these inputs have no draft.
void RunnersSettings::observe_inputs(rt::AddRunnerForm& form, Cx& cx) {
  for (const auto* input : {&form.repo_input, &form.name_input, &form.labels_input, &form.cpu_input, &form.memory_input}) {
    form.subscriptions.push_back(cx.template subscribe<ui::kit::InputChangeEvent>(
        *input, [](RunnersSettings&, ui::View<ui::kit::InputState>&, const ui::kit::InputChangeEvent&, Cx& rcx) {
          rcx.notify();
        }));
  }
}

// Serves the form's Cancel and Done button. In contrast to the toggle it never opens a form: for a
// host that has none, both erases do nothing.
void RunnersSettings::close_runner_form(const std::string& host_id, Cx& cx) {
  section_.runner_forms.erase(host_id);
  open_forms_.erase(host_id);
  cx.notify();
}

void RunnersSettings::set_form_ephemeral(const std::string& host_id, bool on, Cx& cx) {
  auto it = section_.runner_forms.find(host_id);
  // The form may have been closed between the draw that showed the switch and the event, so a
  // missing entry is passed over and not created.
  if (it == section_.runner_forms.end()) return;
  it->second.ephemeral = on;
  cx.notify();
}

// Works from the client it is given and uses no member of the page, as do the two functions below
// that send a runner or a host.
core::Result<records::RunnersOverview> RunnersSettings::fetch_runners(const api::client::Client& api) {
  return api::client::get_runners(api);
}

// Sends a request that is already built; the overload that takes a host id builds it from the
// form.
core::Result<records::AddedRunner> RunnersSettings::add_runner(const api::client::Client& api, const json::Value& request) {
  return api::client::add_runner(api, request);
}

core::Result<void> RunnersSettings::add_runner_host(const api::client::Client& api, const std::optional<std::string>& ssh,
                                                    const std::optional<std::string>& run_as) {
  return api::client::add_runner_host(api, ssh, run_as);
}

void RunnersSettings::add_runner(const std::string& host_id, Cx& cx) {
  auto it = section_.runner_forms.find(host_id);
  if (it == section_.runner_forms.end()) return;
  const rt::AddRunnerForm& f = it->second;
  const std::string repo = read_trimmed(cx.app(), f.repo_input);
  const std::string name = read_trimmed(cx.app(), f.name_input);
  // The labels are sent as one string just as typed: neither the commas nor the blanks are dealt
  // with here, unlike the other fields, which are trimmed.
  const std::string labels = cx.app().read(f.labels_input).text();
  const auto cpu = parse_limit_percent(read_trimmed(cx.app(), f.cpu_input), kCpuLimitMax);
  const auto memory = parse_limit_percent(read_trimmed(cx.app(), f.memory_input), kMemoryLimitMax);
  // The same three conditions disable the submit button in render_runner_form(), so the two places
  // have to change together. The return is silent, since the form already marks a refused value
  // with a red frame. It also has to come before limit_value, which would turn a refused limit
  // into null.
  if (is_invalid(cpu) || is_invalid(memory) || !is_valid_repository(repo)) return;
  // A number is sent as a number, and what holds none becomes null. A CPU field of "200" gives
  // 200, which the form's text describes as two CPUs.
  const auto limit_value = [](const LimitPercent& limit) {
    if (const auto* v = std::get_if<std::uint32_t>(&limit)) return json::Value(*v);
    return json::Value(nullptr);
  };
  json::Object limits;
  limits.insert("cpuQuotaPercent", limit_value(cpu));
  limits.insert("memoryMaxPercent", limit_value(memory));
  json::Object body;
  body.insert("hostId", host_id);
  body.insert("repo", repo);
  // An empty name goes out as null and not as "", so the request says that no name was chosen; the
  // form promises a name made from the host and the repository in that case.
  body.insert("name", name.empty() ? json::Value(nullptr) : json::Value(name));
  body.insert("labels", labels);
  body.insert("ephemeral", f.ephemeral);
  body.insert("limits", json::Value(std::move(limits)));
  // The body holds its own copies of the form's values by now, so it does not depend on the inputs
  // once the call is under way.
  rt::add_runner(*this, cx, read_client(), host_id, json::Value(std::move(body)));
  // A form that the answer closes takes its inputs with it; drawing prunes them.
}

void RunnersSettings::run_runner_action(const records::RunnerSummary& runner, std::string action, Cx& cx) {
  // The key joins host and name, because two hosts can have runners with the same name.
  const std::string key = rt::runner_key(runner.host_id, runner.name);
  // The buttons of a pending runner are faded but still take clicks; this line is what drops a
  // second press while the first call is under way.
  if (section_.pending_runners.contains(key)) return;
  rt::RunnerCall call{rt::RunnerCall::Kind::Action, key, runner.name, action};
  // The call may run after the overview that runner refers to has been replaced, so the lambda
  // keeps copies of the host id, the name and the action. "restart" has a client call of its own;
  // "stop", "start" and "take-over" are passed on by name.
  rt::run_runner_call(*this, cx, read_client(), std::move(call),
                      [host = runner.host_id, name = runner.name, action](const api::client::Client& c) {
                        if (action == "restart") return api::client::restart_runner(c, host, name);
                        return api::client::run_runner_action(c, host, name, action);
                      });
}

void RunnersSettings::confirm_remove_runner(const records::RunnerSummary& runner, const records::RunnerHostSummary& host,
                                            ui::Window& window, Cx& cx) {
  if (section_.pending_runners.contains(rt::runner_key(runner.host_id, runner.name))) return;
  // This one flag picks the dialog's words and, through the handler's copy, whether the repository
  // is sent with the removal. What is done thus matches what the user agreed to, even if a refresh
  // changes the host's state while the dialog is open.
  const bool unreachable = host.stale || host.error.has_value();
  std::string detail =
      unreachable ? host.host.name + " cannot be reached: the runner is removed on GitHub only, and its files stay on the "
                                     "host until vasdel-runner remove " +
                        runner.name + " --local-only runs there."
                  : "It is unregistered from " + runner.repo + " and its unit, work dir and files are deleted on " +
                        host.host.name + ". A job it runs is cancelled.";
  auto request = ::ConfirmRequest::with_detail("Remove " + runner.name + "?", std::move(detail), "Remove runner");
  // The dialog stays open after this function has returned, so the handler owns a copy of the
  // runner and holds the page weakly: an open dialog does not keep a closed page alive.
  dialogs::open_confirm(
      std::move(request),
      [weak = cx.weak_view(), runner, unreachable](ui::Window& w, ui::App& app) {
        (void)weak.update_in(app, w, [&](RunnersSettings& r, Cx& rcx) {
          // The row shows the runner as being removed from the answer on, before the request leaves.
          std::string key = rt::runner_key(runner.host_id, runner.name);
          // The set gets a copy of the key, since the key itself is moved into the removal two
          // steps on.
          r.section_.pending_runners.insert(key);
          rcx.notify();
          r.remove_runner(std::move(key), "Could not remove " + runner.name, runner.host_id, runner.name,
                          unreachable ? std::optional<std::string>(runner.repo) : std::nullopt, rcx);
        });
      },
      window);
}

// A repo is passed only for a host that cannot be reached, where the removal is done on GitHub
// alone; without one it is the full removal that the dialog describes. The name is copied and not
// moved, because the call record and the lambda both need it.
void RunnersSettings::remove_runner(std::string key, std::string failure_title, std::string host_id, std::string name,
                                    std::optional<std::string> repo, Cx& cx) {
  rt::RunnerCall call{rt::RunnerCall::Kind::Remove, std::move(key), name, {}};
  rt::run_runner_call(
      *this, cx, read_client(), std::move(call),
      [host = std::move(host_id), name, repo = std::move(repo)](const api::client::Client& c) {
        return api::client::remove_runner(c, host, name, repo);
      },
      std::move(failure_title));
}

// The dialog's handler takes the host's id and name by copy, as the host belongs to the overview
// and may be replaced before the user answers. The id addresses the call, the name is for the
// words shown.
void RunnersSettings::confirm_forget_host(const records::RunnerHostSummary& host, ui::Window& window, Cx& cx) {
  auto request = ::ConfirmRequest::create(
      "Forget " + host.host.name + "?",
      "Its runners keep running there and stay registered on GitHub; this host stops managing them (ephemeral ones "
      "are not registered again).",
      "Forget host");
  dialogs::open_confirm(
      std::move(request),
      [weak = cx.weak_view(), id = host.host.id, name = host.host.name](ui::Window& w, ui::App& app) {
        (void)weak.update_in(app, w, [&](RunnersSettings& r, Cx& rcx) { r.forget_host(id, name, rcx); });
      },
      window);
}

void RunnersSettings::forget_host(std::string host_id, std::string host_name, Cx& cx) {
  // A forget concerns no single runner, so the key stays empty and no row is marked as pending.
  // The field that holds the runner's name in the other calls carries the host's name here.
  rt::RunnerCall call{rt::RunnerCall::Kind::Forget, {}, std::move(host_name), {}};
  rt::run_runner_call(*this, cx, read_client(), std::move(call), [id = std::move(host_id)](const api::client::Client& c) {
    return api::client::remove_runner_host(c, id);
  });
}

// ---- drawing ----

ui::AnyElement RunnersSettings::render(ui::Window&, Cx& cx) {
  ui::App& app = cx.app();
  const Look look(app);
  const auto& c = look.c();
  auto weak = cx.weak_view();
  // Null until an overview has arrived. It points into section_, so it is good for this draw and
  // must not be captured by a handler.
  const auto* overview = section_.overview ? &*section_.overview : nullptr;

  // Forms whose host call closed them drop their inputs here.
  std::vector<std::string> closed;
  // The ids are gathered first and erased in a second loop, because erasing from open_forms_ while
  // this loop walks it would invalidate its iterator.
  for (const auto& host_id : open_forms_)
    if (!section_.runner_forms.contains(host_id)) closed.push_back(host_id);
  for (const auto& host_id : closed) {
    open_forms_.erase(host_id);
    // A form that goes makes its card shorter and shifts what is around it, so the card is watched
    // from here on. Forms closed by the user never get here, as their ids leave both containers at
    // once. Should two forms close before the same draw, the later one replaces the earlier.
    // Without a page scroll there is nothing to move.
    if (page_scroll_) kept_in_sight_ = std::make_shared<KeptInSight>(KeptInSight{host_id, std::nullopt, false});
  }

  auto column = ui::div().flex_col();

  // The switch is there from the first frame, held off until the host has said how it stands.
  auto manager_switch = ui::kit::switch_control("runner-manager")
                            .checked(overview && overview->manager)
                            .disabled(!overview || section_.manager_pending)
                            .on_toggle([weak](bool on, ui::Window& w, ui::App& a) {
                              (void)weak.update_in(a, w, [&](RunnersSettings& r, Cx& rcx) { r.on_manager_switch(on, rcx); });
                            });
  // A host that could not list its runners has not said whether it manages them either: the
  // advice to turn it on would read as its answer.
  std::string manager_text = !overview && section_.load_failed
                                 ? "Not known: this host could not say whether it manages runners."
                                 : runners::manager_summary(overview);
  std::vector<ui::AnyElement> manager_rows;
  manager_rows.push_back(ui::AnyElement(settings::render_setting_row(app, "This host manages runners", std::move(manager_text),
                                                                     ui::AnyElement(std::move(manager_switch)), true)));
  column = std::move(column).child(section(
      app, "Runner manager",
      "GitHub Actions self-hosted runners for private repositories, on this computer or any host you reach over SSH",
      true, std::move(manager_rows)));

  // Ends the draw early, so the block for adding a host is not offered before an overview exists.
  // A failed load matters only in this state: once an overview is held, the page is drawn from it.
  if (!overview) {
    // No hosts are known yet; the refresh loop reads again and the next good answer replaces this.
    std::vector<ui::AnyElement> rows;
    if (section_.load_failed) rows.push_back(render_note(app, "This host could not list its runners."));
    else rows = build_runner_placeholders(app, 0, 3);
    return ui::AnyElement(std::move(column).child(section(app, "Hosts", "", false, std::move(rows))));
  }
  // With the manager off, the switch is all that is shown. Open forms stay in section_ undrawn,
  // and come back if the switch is turned on again.
  if (!overview->manager) return ui::AnyElement(std::move(column));

  const std::string hosts_description =
      "Each host's runners: GitHub sees them as self-hosted, Linux and their arch, plus your labels";
  if (overview->hosts.empty()) {
    std::vector<ui::AnyElement> rows;
    rows.push_back(render_note(app, "No runner hosts yet: add one below."));
    column = std::move(column).child(section(app, "Hosts", hosts_description, false, std::move(rows)));
  } else {
    std::vector<ui::AnyElement> cards;
    push_host_cards(cards, overview->hosts, overview->manager_id, cx);
    auto hosts = ui::div().flex_col().gap(ui::rems(1)).children(std::move(cards));
    // Each host brings its own card, so the list goes into a plain control row; section() would
    // put a further card around them all.
    column = std::move(column).child(
        settings::render_control_row_plain(app, "Hosts", hosts_description, false, ui::AnyElement(std::move(hosts))));
  }

  // "Add a host".
  auto where_control = views::ui::render_segmented_choice(
      app, "runner-host-where", {"SSH", "This computer"}, host_via_ssh_ ? 0 : 1,
      [weak](bool disabled, std::size_t index, ui::Window&, ui::App& a) {
        (void)weak.update(a, [&](RunnersSettings& r, Cx& rcx) { r.on_host_where_option(disabled, index == 0, rcx); });
      });
  std::vector<ui::AnyElement> add_rows;
  add_rows.push_back(ui::AnyElement(settings::render_setting_row(app, "Where", std::nullopt, ui::AnyElement(std::move(where_control)), false)));
  const std::string destination = read_trimmed(app, ssh_input_);
  // An empty destination fails this check as well, which is why the field below asks for text
  // before it turns red. "" gives a normal frame and a disabled button, "a b" a red frame and a
  // disabled button, "me@box" a normal frame and an enabled one.
  const bool destination_ok = is_valid_ssh_destination(destination);
  if (host_via_ssh_)
    add_rows.push_back(ui::AnyElement(settings::render_setting_row(
        app, "SSH destination", "An alias from ~/.ssh/config or user@host; this host needs a key it can use without a prompt",
        render_text_field(app, ssh_input_, "runner-ssh", !destination.empty() && !destination_ok), false)));
  add_rows.push_back(ui::AnyElement(settings::render_setting_row(app, "Run as", "The dedicated user the runners run as; empty for the login user",
                                                                 render_text_field(app, run_as_input_, "runner-run-as", false), false)));
  // The destination counts for the button only while SSH is chosen, so refused text left in the
  // hidden field does not block adding this computer. The pending flag both changes the label and
  // stops a second press.
  auto footer = ui::div()
                    .flex_col()
                    .py(ui::rems(1))
                    .gap(ui::rems(0.5f))
                    .child(ui::div().flex_row().child(
                        ui::kit::button("runner-add-host", section_.host_pending ? "Checking\u2026" : "Add host")
                            .primary()
                            .disabled(section_.host_pending || (host_via_ssh_ && !destination_ok))
                            .on_click(cx.listener([](RunnersSettings& r, const ui::ClickEvent&, ui::Window&, Cx& rcx) { r.add_host(rcx); }))));
  if (section_.host_error)
    footer = std::move(footer).child(ui::div()
                                         .id("runner-host-error")
                                         .text_size(look.px(12))
                                         .text_color(hsla(c.danger()))
                                         .child(ui::text(*section_.host_error)));
  add_rows.push_back(ui::AnyElement(std::move(footer)));
  column = std::move(column).child(section(
      app, "Add a host",
      "Prepare it first with vasdel runners setup <ssh host>: it installs vasdel-runner, rootless Docker and actions/runner",
      false, std::move(add_rows)));
  return ui::AnyElement(std::move(column));
}

// Called with the card's laid-out bounds when the canvas over it is painted. It works out the
// scroll offset that shows the card and sets it for the next frame, paint after paint, until the
// user scrolls. Offsets are zero at the top and grow negative further down, so a smaller value
// moves the content up.
void RunnersSettings::keep_card_in_sight(KeptInSight& kept, const ui::ScrollHandle& scroll, ui::Bounds card,
                                         ui::Window& window) {
  if (kept.done) return;
  const float now = scroll.offset().y;
  // kept.offset is the position this function last asked for. A difference of more than half a
  // pixel means that something else moved the page, and the watch ends for good. The first paint
  // has no such value yet and skips the test.
  if (kept.offset && std::abs(now - *kept.offset) > 0.5f) {
    kept.done = true;  // the user has scrolled elsewhere
    return;
  }
  const ui::Bounds view = scroll.bounds();
  float wanted = now;
  // Brings a card that hangs over the lower edge up by the excess. With a view from 0 to 600, a
  // card from 500 to 700 and an offset of -300, the excess is 100 and wanted becomes -400.
  if (card.bottom() > view.bottom()) wanted -= card.bottom() - view.bottom();
  // Tested second so that the top edge wins when the card is taller than the view. With a view
  // from 0 to 600, a card from 100 to 900 and an offset of -300, the step above gives -600, which
  // would put the top at -200; this line makes it -400, and the top lands at 0.
  if (card.top() + (wanted - now) < view.top()) wanted = now + (view.top() - card.top());
  // The offset can go from minus the largest scroll distance up to zero: with a distance of 350,
  // -400 becomes -350. The inner max keeps the lower bound from rising above the upper one, which
  // std::clamp does not allow.
  wanted = std::clamp(wanted, -std::max(scroll.max_offset().y, 0.0f), 0.0f);
  // Stored after the clamp, since an offset out of reach would look like a scroll by the user at
  // the next paint. It is stored before the return below too, so the watch continues even when
  // nothing has to move.
  kept.offset = wanted;
  // Stops the cycle of move, repaint and move again once the card is where it should be.
  if (std::abs(wanted - now) <= 0.5f) return;
  // This frame is already laid out, so the move waits for the next one and asks for a repaint to
  // show it. The horizontal offset is read at that time and kept.
  window.on_next_frame([scroll, wanted](ui::Window& w, ui::App&) {
    scroll.set_offset({scroll.offset().x, wanted});
    w.repaint();
  });
}

void RunnersSettings::push_host_cards(std::vector<ui::AnyElement>& out,
                                      const std::vector<records::RunnerHostSummary>& hosts,
                                      const std::string& manager_id, Cx& cx) {
  out.reserve(out.size() + hosts.size());
  for (const auto& host : hosts) out.push_back(render_host(host, manager_id, cx));
}

// Builds one host's header and its card. The card holds, from the top, the host's error, the open
// form and the runners; the runners are drawn even with an error present, since they may be known
// from an earlier answer.
ui::AnyElement RunnersSettings::render_host(const records::RunnerHostSummary& host, const std::string& manager_id, Cx& cx) {
  ui::App& app = cx.app();
  const Look look(app);
  const auto& c = look.c();
  const std::string& id = host.host.id;
  const bool form_open = section_.runner_forms.contains(id);
  auto header = ui::div()
                    .flex_row()
                    .items_center()
                    .gap(ui::rems(0.5f))
                    .px(ui::rems(1))
                    .pb(ui::rems(0.5f))
                    .text_size(look.px(12))
                    .font_medium()
                    .text_color(hsla(c.fg_subtle()))
                    .child(ui::div().flex_shrink_0().text_size(look.px(13)).text_color(hsla(c.fg())).child(ui::text(host.host.name)))
                    .child(ui::div()
                               .id("runner-host-description-" + id)
                               .flex_1()
                               .min_w(ui::px(0))
                               .font_weight(400)
                               .truncate()
                               .child(ui::text(describe_runner_host(host))))
                    .child(ui::div()
                               .flex_row()
                               .flex_shrink_0()
                               .gap(ui::rems(0.25f))
                               .child(ui::kit::button("runner-add-" + id, "Add runner")
                                          .size(ui::kit::ButtonSize::Small)
                                          .variant(form_open ? ui::kit::ButtonVariant::Primary : ui::kit::ButtonVariant::Default)
                                          .on_click(cx.listener([id](RunnersSettings& r, const ui::ClickEvent&, ui::Window&, Cx& rcx) {
                                            // The button is a toggle: pressed while the form is
                                            // open, it closes the form and drops what was typed.
                                            // Its primary look tells the user which state it is
                                            // in.
                                            r.toggle_runner_form(id, rcx);
                                          })))
                               .child(ui::kit::button("runner-forget-" + id, "Forget host")
                                          .size(ui::kit::ButtonSize::Small)
                                          .ghost()
                                          .on_click(cx.listener([host](RunnersSettings& r, const ui::ClickEvent&, ui::Window& w, Cx& rcx) {
                                            // The listener holds a copy of the host, since a click
                                            // can come after a refresh has replaced the overview
                                            // that this draw read.
                                            r.confirm_forget_host(host, w, rcx);
                                          }))));

  std::vector<ui::AnyElement> rows;
  if (host.error) {
    std::string text = *host.error;
    // The addition explains old rows, so it needs both a stale host and rows to explain: "timed
    // out" becomes "timed out (runners as last seen)", but stays as it is when the list is empty.
    if (host.stale && !host.runners.empty()) text += " (runners as last seen)";
    rows.push_back(ui::AnyElement(ui::div()
                                      .id("runner-host-error-" + id)
                                      .py(ui::rems(0.75f))
                                      .border_b(1)
                                      .border_color(faded(hsla(c.line()), 0.6f))
                                      .text_size(look.px(12))
                                      .text_color(hsla(c.danger()))
                                      .child(ui::text(std::move(text)))));
  }
  if (form_open) rows.push_back(render_runner_form(id, cx));
  // An open form already fills the card, so the note about an empty host is left out then.
  if (host.runners.empty() && !form_open) rows.push_back(render_note(app, "No runners on this host yet."));
  for (std::size_t i = 0; i < host.runners.size(); ++i)
    rows.push_back(render_runner_row(host.runners[i], host, manager_id, i + 1 == host.runners.size(), cx));
  auto card = ui::div()
                  .id("runner-host-" + id)
                  .relative()
                  .flex_col()
                  .child(std::move(header))
                  .child(views::ui::render_settings_card(app, std::move(rows)));
  // An empty canvas is laid over the card to learn its bounds: the card is relative and the canvas
  // absolute at full size, so both have the same box. It is added for the watched host alone and
  // no longer once the watch is done. The shared pointer is captured by copy, so the record lives
  // until the paint even if the page replaces it.
  if (page_scroll_ && kept_in_sight_ && !kept_in_sight_->done && kept_in_sight_->host_id == id)
    card = std::move(card).child(ui::canvas([kept = kept_in_sight_, scroll = *page_scroll_](ui::Bounds b, ui::Window& w,
                                                                                             ui::App&) {
                                   keep_card_in_sight(*kept, scroll, b, w);
                                 })
                                     .absolute()
                                     .top(ui::px(0))
                                     .left(ui::px(0))
                                     .w_full()
                                     .h_full());
  return ui::AnyElement(std::move(card));
}

ui::AnyElement RunnersSettings::render_runner_form(const std::string& id, Cx& cx) {
  ui::App& app = cx.app();
  const Look look(app);
  const auto& c = look.c();
  // at() throws for an id without a form; render_host() calls this only after it has found one in
  // the same draw.
  const rt::AddRunnerForm& form = section_.runner_forms.at(id);
  const rt::AddRunnerForm& f = form;
  const std::string repo = read_trimmed(app, f.repo_input);
  const bool repo_ok = is_valid_repository(repo);
  const bool cpu_bad = is_invalid(parse_limit_percent(read_trimmed(app, f.cpu_input), kCpuLimitMax));
  const bool memory_bad = is_invalid(parse_limit_percent(read_trimmed(app, f.memory_input), kMemoryLimitMax));
  // Warnings mean that the runner was added and there is something left to tell. The form then
  // stays open to show them, Cancel reads Done, and submit is disabled so that the same runner is
  // not registered a second time. A list that is present but empty counts as well.
  const bool warned = form.warnings.has_value();
  auto row = [&](std::string title, std::string description, ui::AnyElement control) {
    return ui::AnyElement(settings::render_setting_row(app, std::move(title), std::move(description), std::move(control), false));
  };
  auto weak = cx.weak_view();
  auto block = ui::div()
                   .id("runner-form-" + id)
                   .flex_col()
                   .border_b(1)
                   .border_color(faded(hsla(c.line()), 0.6f))
                   .child(row("Repository", "A private repository your gh login administers (owner/name)",
                              render_text_field(app, f.repo_input, "runner-repo-" + id, !repo.empty() && !repo_ok)))
                   .child(row("Name", "Empty: the host and the repository's name",
                              render_text_field(app, f.name_input, "runner-name-" + id, false)))
                   .child(row("Labels", "Comma separated; self-hosted, Linux and the arch's come with it",
                              render_text_field(app, f.labels_input, "runner-labels-" + id, false)))
                   .child(row("Ephemeral", "One job, then the manager registers it again with a clean work dir",
                              ui::AnyElement(ui::kit::switch_control("runner-ephemeral-" + id)
                                                 .checked(f.ephemeral)
                                                 .on_toggle([weak, id](bool on, ui::Window&, ui::App& a) {
                                                   (void)weak.update(a, [&](RunnersSettings& r, Cx& rcx) {
                                                     r.on_ephemeral_switch(id, on, rcx);
                                                   });
                                                 }))))
                   .child(row("CPU limit", "Percent of one CPU (200 is two); empty for none. Builds always run at low priority",
                              render_text_field(app, f.cpu_input, "runner-cpu-" + id, cpu_bad)))
                   .child(row("Memory limit", "Percent of the host's memory; empty for none. Docker jobs are not limited by these",
                              render_text_field(app, f.memory_input, "runner-memory-" + id, memory_bad)));
  auto footer =
      ui::div()
          .flex_col()
          .py(ui::rems(1))
          .gap(ui::rems(0.5f))
          .child(ui::div()
                     .flex_row()
                     .gap(ui::rems(0.5f))
                     .child(ui::kit::button("runner-cancel-" + id, warned ? "Done" : "Cancel")
                                .ghost()
                                .on_click(cx.listener([id](RunnersSettings& r, const ui::ClickEvent&, ui::Window&, Cx& rcx) {
                                  r.close_runner_form(id, rcx);
                                })))
                     .child(ui::kit::button("runner-submit-" + id, form.pending ? "Registering\u2026" : "Add runner")
                                .primary()
                                .disabled(!repo_ok || cpu_bad || memory_bad || form.pending || warned)
                                .on_click(cx.listener([id](RunnersSettings& r, const ui::ClickEvent&, ui::Window&, Cx& rcx) {
                                  r.add_runner(id, rcx);
                                }))));
  // The warnings are joined with single blanks and none in front: "a" and "b" are shown as "Added.
  // a b".
  std::string joined;
  if (form.warnings)
    for (const auto& w : *form.warnings) joined += (joined.empty() ? "" : " ") + w;
  // An error takes precedence, so warnings are not shown beside it.
  if (form.error)
    footer = std::move(footer).child(ui::div().id("runner-form-error-" + id).text_size(look.px(12)).text_color(hsla(c.danger())).child(ui::text(*form.error)));
  else if (warned)
    footer = std::move(footer).child(
        ui::div().id("runner-form-warnings-" + id).text_size(look.px(12)).text_color(hsla(c.fg_subtle())).child(ui::text("Added. " + joined)));
  return ui::AnyElement(std::move(block).child(std::move(footer)));
}

// Draws one runner from the last overview, the pending set and the host's condition. The host
// decides whether Start can be pressed and is passed on to the removal dialog; manager_id tells
// whether another manager has the runner.
ui::AnyElement RunnersSettings::render_runner_row(const records::RunnerSummary& runner, const records::RunnerHostSummary& host,
                                                  const std::string& manager_id, bool last, Cx& cx) {
  ui::App& app = cx.app();
  const Look look(app);
  const auto& c = look.c();
  const std::string key = rt::runner_key(runner.host_id, runner.name);
  const bool pending = section_.pending_runners.contains(key);
  // A runner without a manager on record does not count as managed elsewhere. With manager_id "a",
  // a runner managed by "b" gets the extra tag and the take-over button, and one managed by "a"
  // gets neither.
  const bool managed_elsewhere = runner.managed_by && *runner.managed_by != manager_id;
  const bool host_failing = host.error.has_value();
  const RunnerStateLook state = runner_state_look(runner.state);
  // The faint colour is the default for the states not named below: Connecting, AwaitingToken,
  // Stopped, Offline and Unknown. The state's word beside the dot tells them apart.
  ui::Hsla dot = hsla(c.fg_faint());
  if (runner.state == records::RunnerState::Busy) dot = busy_amber();
  else if (runner.state == records::RunnerState::Idle) dot = hsla(c.done());
  else if (runner.state == records::RunnerState::Failed) dot = hsla(c.danger());

  auto buttons = ui::div().flex_row().items_center().gap(look.px(2)).flex_shrink_0();
  // The helper captures by reference and is called within this draw only. The listener it creates
  // lives longer, so that one takes the runner and the action by copy.
  auto action_button = [&](std::string action, std::string_view icon, std::string tip) {
    return render_runner_action(app, action, key, icon, std::move(tip), pending,
                                cx.listener([runner, action](RunnersSettings& r, const ui::ClickEvent&, ui::Window&, Cx& rcx) {
                                  r.run_runner_action(runner, action, rcx);
                                }));
  };
  // Connecting has the running set too, so a runner that is still coming up can be stopped. Stop
  // and Restart remain on a failing host, whereas Start depends on the host.
  if (state.buttons == RunnerButtons::Running) {
    buttons = std::move(buttons).child(action_button("stop", "stop", "Stop")).child(action_button("restart", "restart", "Restart"));
  } else if (!host_failing) {
    buttons = std::move(buttons).child(action_button("start", "play", "Start"));
  } else {
    // The host has reported an error, so Start keeps its place in the row but is faded and has no
    // handler.
    buttons = std::move(buttons).child(render_runner_action(app, "start", key, "play", "Start", true, nullptr));
  }
  // The host's web page keeps the runner's log; a host reached without a web address has none.
  if (auto log = remote::connection::process_log_url(*api_client_, "runner:" + key)) {
    buttons = std::move(buttons).child(render_runner_action(
        app, "log", key, "list", "Show log in browser", pending,
        [url = std::move(*log)](const ui::ClickEvent&, ui::Window&, ui::App& a) { ui::open_in_browser(a, url); }));
  }
  if (managed_elsewhere) buttons = std::move(buttons).child(action_button("take-over", "open", "Manage it from this host"));
  // Remove is offered whatever the state and even when the host fails, because the dialog has a
  // path for a host that cannot be reached. It needs the host to choose that path, hence the
  // second copy in the listener.
  buttons = std::move(buttons).child(render_runner_action(
      app, "remove", key, "trash", "Remove", pending,
      cx.listener([runner, host](RunnersSettings& r, const ui::ClickEvent&, ui::Window& w, Cx& rcx) {
        r.confirm_remove_runner(runner, host, w, rcx);
      })));

  auto with_tip = [&](ui::Div box, std::string id, std::string tip) {
    return ui::AnyElement(ui::set_text_tooltip(std::move(box), std::move(id), std::move(tip)));
  };
  auto dot_box = with_tip(ui::div().id("runner-dot-" + key).w(look.px(8)).h(look.px(8)).flex_shrink_0().rounded(ui::px(9999)).bg(dot),
                          "runner-dot-" + key, std::string(state.word));
  // The name and the state's word do not shrink. The repository may, as its minimum width of zero
  // lets it become narrower than its text, so a long one is cut off first.
  auto head = ui::div()
                  .flex_row()
                  .items_center()
                  .gap(ui::rems(0.5f))
                  .min_w(ui::px(0))
                  .opacity(pending ? 0.5f : 1.f)
                  .child(std::move(dot_box))
                  .child(ui::div().flex_shrink_0().text_size(look.px(13)).font_medium().text_color(hsla(c.fg())).child(ui::text(runner.name)))
                  .child(ui::div().min_w(ui::px(0)).truncate().text_size(look.px(13)).text_color(hsla(c.fg_subtle())).child(ui::text(runner.repo)))
                  .child(ui::div().flex_shrink_0().text_size(look.px(12)).text_color(hsla(c.fg_faint())).child(ui::text(std::string(state.word))));
  auto chips = ui::div().flex_row().flex_wrap().gap(ui::rems(0.25f));
  chips = std::move(chips).child(views::ui::render_tag(app, std::nullopt, "self-hosted")).child(views::ui::render_tag(app, std::nullopt, "Linux")).child(views::ui::render_tag(app, std::nullopt, std::string(runner.arch_label())));
  // The labels read as GitHub sees them, beside the three it adds: plain tags, not bordered chips.
  for (auto& label : views::ui::render_tags(app, runner.labels)) chips = std::move(chips).child(std::move(label));
  if (runner.ephemeral)
    chips = std::move(chips).child(with_tip(ui::div().id("runner-ephemeral-" + key).child(views::ui::render_tag_chip(app, std::nullopt, "ephemeral")),
                                            "runner-ephemeral-" + key, "One job, then the manager registers it again"));
  // managed_elsewhere is true only when managed_by holds a value, so the dereference below has one
  // to read.
  if (managed_elsewhere)
    chips = std::move(chips).child(with_tip(ui::div().id("runner-managed-" + key).child(views::ui::render_tag(app, std::nullopt, "managed by " + *runner.managed_by)),
                                            "runner-managed-" + key, "Another runner manager registered it"));
  auto info = ui::div().flex_col().flex_1().min_w(ui::px(0)).gap(look.px(6)).child(std::move(head)).child(std::move(chips));
  if (runner.current_job) {
    // The address is copied out, because the click handler can run after the job's record has gone
    // from the overview.
    const std::string url = runner.current_job->url;
    info = std::move(info).child(ui::div()
                                     .id("runner-job-" + key)
                                     .text_size(look.px(12))
                                     .text_color(hsla(c.fg_subtle()))
                                     .cursor_pointer()
                                     .hover(ui::HoverStyle().text_color(hsla(c.fg())))
                                     .on_click([url](const ui::ClickEvent&, ui::Window&, ui::App& a) { ui::open_in_browser(a, url); })
                                     .child(ui::text(current_job_text(*runner.current_job))));
  }
  auto row = ui::div()
                 .id("runner-row-" + key)
                 .flex_row()
                 .items_center()
                 .justify_between()
                 .gap(ui::rems(1))
                 .py(ui::rems(1))
                 .min_h(look.px(66))
                 .child(std::move(info))
                 .child(std::move(buttons));
  // The line separates rows, so the last one has none; the flag comes from the loop in
  // render_host().
  if (!last) row = std::move(row).border_b(1).border_color(faded(hsla(c.line()), 0.6f));
  return ui::AnyElement(std::move(row));
}

}  // namespace views::pages::runners_settings
