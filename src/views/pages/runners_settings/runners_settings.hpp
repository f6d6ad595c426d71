#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "api/client.hpp"
#include "records/runners.hpp"
#include "ui/kit/text_input.hpp"
#include "ui/ui.hpp"
#include "views/drafts.hpp"
#include "views/pages/settings/runners_tasks.hpp"

// The runners section of the app settings: whether this host is the runner manager, the runner
// hosts it keeps (this computer or machines it reaches over SSH) with their runners and recent
// jobs, and the forms that add a host or a runner. The host does the work: the section reads one
// overview, keeps it fresh on the "runners" topic, and sends each request the user makes.
namespace views::pages::runners_settings {

class RunnersSettings {
 public:
  // `page_scroll` is the scroll area the section is drawn in, when it has one: after the host
  // added a runner the page keeps that host's card in sight.
  RunnersSettings(api::client::Client api, ui::Context<RunnersSettings>& cx,
                  std::optional<ui::ScrollHandle> page_scroll = std::nullopt);

  tasks::runners::RunnersSectionState& runners_section() { return section_; }
  const tasks::runners::RunnersSectionState& runners_section() const { return section_; }
  bool host_via_ssh() const { return host_via_ssh_; }
  const ui::View<ui::kit::InputState>& ssh_input() const { return ssh_input_; }
  const ui::View<ui::kit::InputState>& run_as_input() const { return run_as_input_; }
  // The open add-runner form of `host_id`, if any.
  const tasks::runners::AddRunnerForm* runner_form(const std::string& host_id) const;

  // The section's load: GET "/api/runners" at once, then on every "runners" change or after 15
  // seconds, for as long as the view lives (`refresh_task` holds it).
  ui::Task<> refresh_loop(ui::Context<RunnersSettings>& cx);
  // A runner call has ended: its busy mark goes (the failure's notice is the call's own).
  void finish_runner_call(const tasks::runners::RunnerCall& call);

  void on_host_where_option(bool disabled, bool via_ssh, ui::Context<RunnersSettings>& cx);
  void add_host(ui::Context<RunnersSettings>& cx);
  void set_manager(bool manager, ui::Context<RunnersSettings>& cx);
  // The manager switch turned: the host is told, the page shows it at once.
  void on_manager_switch(bool on, ui::Context<RunnersSettings>& cx) {
    set_manager(on, cx);
    cx.notify();
  }
  void toggle_runner_form(const std::string& host_id, ui::Context<RunnersSettings>& cx);
  void close_runner_form(const std::string& host_id, ui::Context<RunnersSettings>& cx);
  void set_form_ephemeral(const std::string& host_id, bool on, ui::Context<RunnersSettings>& cx);
  // The ephemeral switch of a host's add-runner form.
  void on_ephemeral_switch(const std::string& host_id, bool on, ui::Context<RunnersSettings>& cx) {
    set_form_ephemeral(host_id, on, cx);
  }
  void add_runner(const std::string& host_id, ui::Context<RunnersSettings>& cx);

  // The background bodies of the page's host calls, each with its own copies of what it sends.
  // GET "/api/runners".
  static core::Result<records::RunnersOverview> fetch_runners(const api::client::Client& api);
  // POST "/api/runners" with the form's request.
  static core::Result<records::AddedRunner> add_runner(const api::client::Client& api, const json::Value& request);
  // POST "/api/runners/hosts" with the SSH destination and the user to run as, each optional.
  static core::Result<void> add_runner_host(const api::client::Client& api, const std::optional<std::string>& ssh,
                                            const std::optional<std::string>& run_as);
  void run_runner_action(const records::RunnerSummary& runner, std::string action, ui::Context<RunnersSettings>& cx);
  void confirm_remove_runner(const records::RunnerSummary& runner, const records::RunnerHostSummary& host,
                             ui::Window& window, ui::Context<RunnersSettings>& cx);
  // DELETE the runner `name` of `host_id`, with "?github=" and `repo` when given; the row `key` is
  // already marked as being removed, and a failure is a notice titled `failure_title`.
  void remove_runner(std::string key, std::string failure_title, std::string host_id, std::string name,
                     std::optional<std::string> repo, ui::Context<RunnersSettings>& cx);
  void confirm_forget_host(const records::RunnerHostSummary& host, ui::Window& window, ui::Context<RunnersSettings>& cx);
  void forget_host(std::string host_id, std::string host_name, ui::Context<RunnersSettings>& cx);

  ui::AnyElement render(ui::Window& window, ui::Context<RunnersSettings>& cx);

  // A field of the page: the kit's single-line input in a box 240 wide, its border the failed
  // colour while `invalid`.
  // Grey rows standing for the hosts while the runners load, one per index of [first, end):
  // "runner-<i>", a 96 × 26 control bar, the row of index 2 the last.
  static std::vector<ui::AnyElement> build_runner_placeholders(ui::App& app, std::size_t first, std::size_t end);
  static ui::AnyElement render_text_field(ui::App& app, const ui::View<ui::kit::InputState>& input, std::string id,
                                          bool invalid);
  // An icon button of a runner row: id "runner-" + action + "-" + the runner's key, `icon` in a
  // 26 box, `tooltip`, half transparent while `unavailable`; `on_click` is the row's to give.
  static ui::AnyElement render_runner_action(ui::App& app, std::string_view action, const std::string& runner_key,
                                             std::string_view icon, std::string tooltip, bool unavailable,
                                             ui::Handler<ui::ClickEvent> on_click);
 private:
  ui::AnyElement render_host(const records::RunnerHostSummary& host, const std::string& manager_id,
                             ui::Context<RunnersSettings>& cx);
  // One card per runner host, in list order, each made with the manager the section shows.
  void push_host_cards(std::vector<ui::AnyElement>& out, const std::vector<records::RunnerHostSummary>& hosts,
                       const std::string& manager_id, ui::Context<RunnersSettings>& cx);
  ui::AnyElement render_runner_form(const std::string& host_id, ui::Context<RunnersSettings>& cx);
  ui::AnyElement render_runner_row(const records::RunnerSummary& runner, const records::RunnerHostSummary& host,
                                   const std::string& manager_id, bool last, ui::Context<RunnersSettings>& cx);

  // A new shared handle of the page's host client, for each call the page starts.
  api::client::Client read_client() const { return api_client_; }
  api::client::Client api_client_;
  tasks::runners::RunnersSectionState section_;
  std::vector<ui::Subscription> subscriptions_;
  ui::View<ui::kit::InputState> ssh_input_;
  ui::View<ui::kit::InputState> run_as_input_;
  // What is typed in the new host's two fields, kept until the host is added.
  drafts::FieldDraft ssh_draft_;
  drafts::FieldDraft run_as_draft_;
  // The hosts whose add-runner form was open at the last draw: a form the host's answer closed
  // since is told by its absence from the section's forms.
  std::set<std::string> open_forms_;
  // The form's five inputs, in their order, each redrawing the page when typed in.
  void observe_inputs(tasks::runners::AddRunnerForm& form, ui::Context<RunnersSettings>& cx);
  bool host_via_ssh_ = true;
  ui::Task<> refresh_task_;
  // A host whose form the host's answer closed: its card, shorter by the form and then longer by
  // the runner the refresh brings, is kept in sight until the user scrolls the page.
  struct KeptInSight {
    std::string host_id;
    std::optional<float> offset;  // the page offset it last left, to tell the user's scrolling
    bool done = false;
  };
  std::optional<ui::ScrollHandle> page_scroll_;
  std::shared_ptr<KeptInSight> kept_in_sight_;
  // Drawn with the card at `card`: moves the page the least that brings the whole card (or, when
  // taller than the page, its top) into sight, on the frame after this one.
  static void keep_card_in_sight(KeptInSight& kept, const ui::ScrollHandle& scroll, ui::Bounds card, ui::Window& window);
};

// A note of the runners section ("No runners on this host yet."): a block with 1 rem above and
// below holding `text` at 12 in fg-subtle.
ui::AnyElement render_note(ui::App& app, std::string text);

}  // namespace views::pages::runners_settings
