/*
 * Draws a workspace's issues in four lanes from work to main, with the batches under way, and lets
 * ready issues be picked and handed to an integrating agent. A background loop fetches the host's
 * version once and then the listing again and again; the answers are applied to the page's state,
 * which `render` reads. The round number goes up when a listing is replaced or dropped, so list
 * rows built for an older one draw nothing. Workspace, awaited workspace and agents are pushed in
 * through setters that do nothing for an unchanged value.
 */
#include "views/pages/pipeline/pipeline_page.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <limits>

#include "api/client_code.hpp"
#include "api/client_host.hpp"
#include "api/failure.hpp"
#include "ui/kit/controls.hpp"
#include "core/text.hpp"
#include "core/unicode_case.hpp"
#include "state/page_prefs.hpp"
#include "views/blocks/buttons.hpp"
#include "views/blocks/chrome.hpp"
#include "views/blocks/controls.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/load_failed.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/runs.hpp"
#include "views/blocks/tone_chip.hpp"
#include "views/open_page.hpp"
#include "views/page_location.hpp"
#include "views/pages/pull_request/pull_request_page.hpp"
#include "views/change_counters.hpp"
#include "views/common/page_header.hpp"
#include "views/tasks/prompts.hpp"
#include "views/model/agent_status/agent_status.hpp"
#include "views/dialogs.hpp"
#include "views/host_session.hpp"
#include "views/menu/page_link.hpp"
#include "views/model/forge/forge.hpp"
#include "views/model/pulls/pulls_order.hpp"
#include "views/model/lists/record_lists.hpp"
#include "views/tasks/task_frame.hpp"
#include "views/model/word_lists/word_lists.hpp"

namespace views::pages::pipeline {

using ui::hsla;
using ui::Look;
using records::PipelineStage;
using Cx = ui::Context<PipelinePage>;

namespace {

// What the page waits on between two fetches (built outside the coroutine: GCC 12 miscompiles a
// braced list inside a co_await).
const std::vector<state::changes::ChangeTopic> kWatched = {state::changes::ChangeTopic::issues, state::changes::ChangeTopic::conversations};

// Read at each call rather than kept on the page, so the next render and the next card built
// follow a mode changed meanwhile.
bool studio() { return state::page_prefs::app_mode() == records::AppMode::Studio; }

// The title of a stage's lane; released and unknown stages have no lane, so theirs show nowhere.
std::string_view stage_title(PipelineStage stage) {
  // The titles also go into a lane's element ids (`pipeline-column-{title}` and those of its list,
  // body and scrollbar), so two lanes must not share one.
  switch (stage) {
    case PipelineStage::Working: return "In work";
    case PipelineStage::Ready: return "Ready";
    case PipelineStage::Batch: return "In batch";
    case PipelineStage::Main: return "On main";
    case PipelineStage::Released: return "Released";
    default: return "Other";
  }
}

// The one past the largest 64-bit number, which does not fit one.
constexpr std::string_view kPastLargestNumber = "18446744073709551616";

using state::agent_status::activity_word;

}  // namespace

// One choice for a whole listing. It can hold requests of GitLab and of another forge at once, and
// then both arguments are true; without items both are false, which is what happens until the
// first listing comes.
wording::RequestWording choose_request_wording(const std::vector<records::PipelineItem>& items) {
  const std::vector<bool> flags = records::PipelineItem::collect_gitlab_flags(items);
  const bool gitlab = std::ranges::find(flags, true) != flags.end();
  const bool other = std::ranges::find(flags, false) != flags.end();
  return wording::request_wording_of_forges(other, gitlab);
}

// Only the Ready text depends on the forge, as it names a request. Other stages give an empty
// text, which shows nowhere because `render` draws just the four lanes named here.
std::string describe_empty_lane(PipelineStage stage, const wording::RequestWording& wording) {
  switch (stage) {
    case PipelineStage::Working: return "No issue in progress.";
    case PipelineStage::Ready: return fmt::format("Nothing ready: an issue in review with an open {} lands here.", wording.lower_one);
    case PipelineStage::Batch: return "No batch on its way to main.";
    case PipelineStage::Main: return "Nothing merged recently.";
    default: return {};
  }
}

// The comparison is exact, so a word not listed here, also one that differs only in case, reads
// "Unknown".
std::string_view describe_batch_state(std::string_view state) {
  if (state == "merging") return "Merging";
  if (state == "on_main") return "On main";
  if (state == "released") return "Released";
  if (state == "releasing") return "Releasing";
  if (state == "integrating") return "Integrating";
  if (state == "rolled_back") return "Rolled back";
  if (state == "awaiting_test") return "Awaiting your test";
  return "Unknown";
}

// Raises the last of three numbers by one and keeps what follows the first dash: "v1.4.9-rc" gives
// "1.4.10-rc". No version, or a text that is not three plain numbers between dots ("1.4", "1..2",
// "1.x.0"), gives "0.0.1".
std::string suggest_next_version(const std::optional<std::string>& version) {
  if (!version) return "0.0.1";
  std::string_view text = core::trim_unicode(*version);
  while (!text.empty() && text.front() == 'v') text.remove_prefix(1);
  // The suffix is cut off before the split, so dots in it are not counted: "2.0.1-beta.3" splits
  // only "2.0.1", keeps "-beta.3" and gives "2.0.2-beta.3".
  const auto dash = text.find('-');
  const std::string_view core_part = text.substr(0, dash);
  const std::string_view suffix = dash == std::string_view::npos ? std::string_view() : text.substr(dash);
  std::vector<std::uint64_t> numbers;
  std::size_t at = 0;
  while (true) {
    const auto dot = core_part.find('.', at);
    const std::string_view piece = core_part.substr(at, dot == std::string_view::npos ? std::string_view::npos : dot - at);
    std::uint64_t n = 0;
    const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), n);
    // `from_chars` takes no sign or blank here and stops at the first character that is no digit,
    // so the end it reports must be the piece's own end: "1a" reads 1 but stops early. A number
    // past 64 bits fails through `ec`, and a trailing dot leaves an empty last piece.
    if (piece.empty() || ec != std::errc{} || end != piece.data() + piece.size()) return "0.0.1";
    numbers.push_back(n);
    if (dot == std::string_view::npos) break;
    at = dot + 1;
  }
  if (numbers.size() != 3) return "0.0.1";
  // Adding one to the largest number would wrap to 0 and suggest a version below the current one,
  // so that sum is written from its text.
  if (numbers[2] == std::numeric_limits<std::uint64_t>::max())
    return fmt::format("{}.{}.{}{}", numbers[0], numbers[1], kPastLargestNumber, suffix);
  return fmt::format("{}.{}.{}{}", numbers[0], numbers[1], numbers[2] + 1, suffix);
}

// ---- the page ----

PipelinePage::PipelinePage(api::client::Client api, std::optional<std::string> workspace_id, Cx& cx)
    : workspace_id_(std::move(workspace_id)), api_(std::move(api)) {
  // Reads `workspace_id_` and `api_`, which the initializers above have set. Without a workspace
  // the task stays empty until `set_workspace` starts a real one.
  load_task_ = start_loading(cx);
}

// Starts the fetch loop for the current workspace; callers store the task in `load_task_`, in
// place of the one before. Without a workspace nothing is fetched and the task is empty.
ui::Task<> PipelinePage::start_loading(Cx& cx) {
  listing_slow_ = false;
  if (!workspace_id_) return {};
  // An answer of either kind that came first makes the callback do nothing, so the "still waiting"
  // line is for a page that has neither lanes nor a reason for their absence.
  listing_patience_ = tasks::start_load_patience(cx, [](PipelinePage& page, Cx& pcx) {
    if (page.listing_ || page.load_failure_) return;
    page.listing_slow_ = true;
    pcx.notify();
  });
  // Client and workspace id are copied out of the page, and `run_refresh_loop` takes its arguments
  // by value: a coroutine's frame keeps those, while references to this lambda's captures could
  // outlive the lambda across a wait.
  return tasks::spawn_view_task(cx, [api = api_, workspace = *workspace_id_](tasks::ViewTask<PipelinePage> task) {
    return run_refresh_loop(std::move(task), api, workspace);
  });
}

// A failed request and a host that reports no version come to the same here: no version. The
// integrate prompt then relies on the listed batches, or on "0.0.1".
std::optional<std::string> PipelinePage::fetch_host_version(const api::client::Client& api) {
  auto status = api::client::get_updates(api);
  if (!status) return std::nullopt;
  return std::move(status->current);
}

// Works without the page, since it runs in the background while the page may change or go.
core::Result<records::PipelineView> PipelinePage::fetch_listing(const api::client::Client& api, const std::string& workspace_id) {
  return api::client::get_pipeline(api, workspace_id);
}

// The version is asked for first and once, so the first listing waits for that answer, whether it
// succeeds or not. Then a listing is fetched and applied, and fetched again after the wait. The
// loop has no end of its own: it stops where `update` answers false.
ui::Task<> PipelinePage::run_refresh_loop(tasks::ViewTask<PipelinePage> task, api::client::Client api, std::string workspace_id) {
  auto version_job = task.background([api] { return fetch_host_version(api); });
  auto version = co_await version_job;
  // A false answer means the update did not reach the page, so there is nothing left to fetch for.
  if (!task.update([&](PipelinePage& p, Cx&) { p.set_refresh_text(std::move(version)); })) co_return;
  for (;;) {
    auto job = task.background([api, workspace_id] { return fetch_listing(api, workspace_id); });
    auto answer = co_await job;
    if (answer) {
      if (!task.update([&](PipelinePage& p, Cx& pcx) { p.apply_listing(std::move(*answer), pcx); })) co_return;
    } else if (!task.update([&](PipelinePage& p, Cx& pcx) { p.apply_load_failure(answer.error(), pcx); })) {
      co_return;
    }
    // The wait follows a failure as well as a success, so an unreachable host is asked again, but
    // not without a pause. It comes last in the loop so that the first listing is fetched at once.
    co_await state::changes::wait_for_change(std::chrono::seconds(30), kWatched);
  }
}

// Gives the batch's pages in the form a saved page is made from. The locations are a list made for
// this call, so their space texts are moved out instead of copied.
std::vector<records::saved_page::PullRequest> PipelinePage::collect_batch_pull_request_pages(
    const records::IntegrationBatch& batch) {
  // Without a space there is no page to name; the empty list also keeps the "Open together" button
  // off the card.
  if (batch.space_id.empty()) return {};
  std::vector<records::saved_page::PullRequest> out;
  for (auto& location : PageLocation::pull_request_pages(batch.space_id, batch.pr_numbers))
    if (auto* page = std::get_if<page_location::PullRequest>(&location))
      out.push_back({std::move(page->space), page->number});
  return out;
}

// An unchanged id returns at once, so a repeated push neither drops the lanes nor starts the load
// again. For a new one, the listing, the failure and the picks of the last workspace are cleared
// before the new load starts.
void PipelinePage::set_workspace(std::optional<std::string> workspace_id, Cx& cx) {
  if (workspace_id_ == workspace_id) return;
  workspace_id_ = std::move(workspace_id);
  listing_.reset();
  // Rows laid out from the dropped listing hold pointers to its items; the new round makes them
  // draw nothing instead of following those.
  ++listing_round_;
  // Why the last workspace's lanes never came says nothing of this one's.
  load_failure_.reset();
  selected_.clear();
  load_task_ = start_loading(cx);
  cx.notify();
}

// One value with three states: empty when no workspace is awaited, an outer value with nothing
// inside while one is on its way, and a text inside that says why it did not come. `render` looks
// at it only while there is no workspace.
void PipelinePage::set_awaited_workspace(std::optional<std::optional<std::string>> awaited, Cx& cx) {
  if (awaited_workspace_ == awaited) return;
  awaited_workspace_ = std::move(awaited);
  cx.notify();
}

// The map is keyed by conversation id, by which the cards find who works on an issue or a batch.
// The comparison spares a repaint when a push brings the same agents.
void PipelinePage::set_agents(std::unordered_map<std::string, PipelineAgent> agents, Cx& cx) {
  if (agents == agents_) return;
  agents_ = std::move(agents);
  cx.notify();
}

void PipelinePage::toggle_pick(const std::string& issue_id, Cx& cx) {
  // `erase` gives the number of entries removed: 0 means the issue was not picked, so it is added
  // now.
  if (!selected_.erase(issue_id)) selected_.insert(issue_id);
  cx.notify();
}

// Starts the loop over instead of waiting for its next turn. The listing is kept, so lanes already
// shown stay in place until the answer comes; the new loop asks for the host's version again
// before the listing.
void PipelinePage::reload(Cx& cx) {
  selected_.clear();
  load_task_ = start_loading(cx);
  cx.notify();
}

void PipelinePage::apply_load_failure(const core::AppError& error, Cx& cx) {
  // Lanes shown stay as they were; only a page that never had them says why, never empty lanes.
  if (listing_) return;
  std::string reason = api::load_failure_reason(error);
  // The loop may fail turn after turn with the same words; only a new reason is worth a repaint.
  if (load_failure_ == reason) return;
  load_failure_ = std::move(reason);
  cx.notify();
}

// Keeps the host's version for the integrate prompt's suggestion, an empty text counting as none.
// No repaint is asked for, as `render` does not read it.
void PipelinePage::set_refresh_text(std::optional<std::string> current) {
  if (current && current->empty()) current.reset();
  host_version_ = std::move(current);
}

// Drops the picks whose issue left the Ready stage or the listing. Without this an issue that came
// back to Ready later would be picked again without a click.
void PipelinePage::retain_ready_selection(const records::PipelineView& listing) {
  std::erase_if(selected_, [&](const std::string& id) {
    return std::ranges::none_of(listing.items, [&](const records::PipelineItem& i) {
      return i.issue.id == id && i.stage == PipelineStage::Ready;
    });
  });
}

// The picks are checked against the new listing before it is moved into the page. An equal listing
// ends here without a repaint, and nothing is missed by that: a page with a listing keeps no
// failure to take down, and its picks were made on the same Ready cards.
void PipelinePage::apply_listing(records::PipelineView listing, Cx& cx) {
  retain_ready_selection(listing);
  load_failure_.reset();
  if (listing_ && *listing_ == listing) return;
  listing_ = std::move(listing);
  // The items of the old listing are gone after the assignment, while rows laid out earlier may
  // still point to them. Both lines belong to one step: a listing replaced without a new round
  // would let those rows read freed items.
  ++listing_round_;
  cx.notify();
}

// Gives the picks in the listing's order, whichever was clicked first, and only those that are
// Ready now. The chip's count and the prompt both take them from here, so the two agree.
std::vector<std::string> PipelinePage::picked_ready() const {
  std::vector<std::string> ids;
  if (!listing_) return ids;
  for (const auto& item : listing_->items)
    if (item.stage == PipelineStage::Ready && selected_.contains(item.issue.id)) ids.push_back(item.issue.id);
  return ids;
}

// Asks for the new batch's version and hands the picked issues to the integrate task. The chip
// still takes clicks while it is dimmed, so the check for an empty list is what stops a prompt for
// a batch of nothing.
void PipelinePage::open_integrate_prompt(ui::Window& window, Cx& cx) {
  if (!workspace_id_ || !listing_) return;
  auto ids = picked_ready();
  if (ids.empty()) return;
  const wording::RequestWording wording = choose_request_wording(listing_->items);
  // The suggestion builds on the first batch listed, and on the host's version only when no batch
  // is: with "0.4.2" at the front the prompt opens with "0.4.3".
  const std::optional<std::string> base =
      listing_->batches.empty() ? host_version_ : std::optional<std::string>(listing_->batches.front().version);
  const std::string title = state::integrate_title(ids.size());
  auto request = dialogs::PromptRequest::create(
                     title, tasks::prompts::integrate(api_, *workspace_id_, ids))
                     .with_placeholder("0.1.2")
                     .with_text(suggest_next_version(base))
                     .then([weak = cx.weak_view()](ui::Window&, ui::App& app) {
                       (void)weak.update(app, [](PipelinePage& p, Cx& pcx) {
                         // The picks are dropped and the new batch shows as soon as the host lists it.
                         p.reload(pcx);
                       });
                     });
  request.submit_label = "Integrate";
  request.hint = fmt::format(
      "An integrator agent merges their {} on integrate/<version>, runs the checks once, deploys on this PC and opens the "
      "batch's {} for you to merge.",
      wording.lower_many, wording.lower_one);
  dialogs::open_prompt(std::move(request), window);
}

// ---- render ----

ui::AnyElement PipelinePage::render(ui::Window&, Cx& cx) {
  // The order of the returns below decides what shows: without a workspace first the reason it did
  // not come, then the wait for it, then the request to pick one; with a workspace the failed
  // first load, then the lanes, also before their first listing.
  const Look look(cx.app());
  const auto& c = look.c();
  const bool studio_mode = studio();
  const std::string page_title = studio_mode ? "Progress" : "Shipping";
  const std::string subject = studio_mode ? "requests" : "issues";
  // Without the chip the header has no action at all (an empty box would still take its gap).
  ui::AnyElement action;
  if (!studio_mode && workspace_id_) {
    const std::size_t picked = picked_ready().size();
    auto chip = ui::render_tone_chip(cx.app(), "pipeline-integrate", std::nullopt,
                                         picked > 0 ? fmt::format("Integrate {}", picked) : std::string("Integrate"), 0)
                    .on_click(cx.listener([](PipelinePage& p, const ui::ClickEvent&, ui::Window& w, Cx& pcx) {
                      p.open_integrate_prompt(w, pcx);
                    }));
    if (picked == 0) chip = std::move(chip).opacity(0.5f).cursor(ui::Cursor::Arrow);
    action = ui::AnyElement(std::move(chip));
  }
  // The states below share this frame and its header; each return puts its own body under it.
  auto page = ui::div()
                  .id("pipeline-page")
                  .flex_col()
                  .size_full()
                  .min_h(ui::px(0))
                  .bg(hsla(c.panel()))
                  .child(ui::AnyElement(ui::render_page_header(cx.app(), {ui::BreadcrumbItem{page_title, {}}},
                                                                   ui::AnyElement(), std::move(action))));
  // The one workspace not known yet: nothing to pick, the page waits for it or says why it did not
  // come, and Retry asks for the workspaces again.
  if (!workspace_id_ && awaited_workspace_ && *awaited_workspace_)
    return ui::AnyElement(std::move(page).child(ui::render_page_load_failed(
        cx.app(), "the " + subject + " on their way to main", **awaited_workspace_,
        cx.listener([](PipelinePage&, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
          // The page does not load workspaces itself. It only asks for them with this event, and a
          // workspace found reaches it through `set_workspace`.
          pcx.emit(PageEvent{page_event::RetryWorkspaces{}});
        }))));
  // A reason inside the awaited value has returned above, so here the workspace is still on its
  // way. Three bars of uneven width take the place of the lanes meanwhile.
  if (!workspace_id_ && awaited_workspace_) {
    auto rows = ui::div().id("pipeline-waiting").flex_1().min_h(ui::px(0)).flex_col().gap(look.px(14)).px(look.px(24)).py(look.px(20));
    for (const float width : {320.0f, 260.0f, 300.0f})
      rows = std::move(rows).child(ui::render_placeholder_bar(cx.app(), width * look.z));
    return ui::AnyElement(std::move(page).child(std::move(rows)));
  }
  // No workspace and none awaited. The words follow the mode: "Shipping belongs to one workspace:
  // switch to it to see its issues move from work to main.", or "Progress" and "requests" in
  // studio mode.
  if (!workspace_id_) {
    const std::string line =
        fmt::format("{} belongs to one workspace: switch to it to see its {} move from work to main.", page_title, subject);
    return ui::AnyElement(std::move(page).child(ui::AnyElement(
        ui::div().flex_1().flex_col().items_center().justify_center().child(ui::AnyElement(
            ui::render_empty_state(cx.app(), "pipeline", "Pick a workspace", {line}, {}))))));
  }
  if (!listing_ && load_failure_)
    return ui::AnyElement(std::move(page).child(ui::render_page_load_failed(
        cx.app(), "the " + subject + " on their way to main", *load_failure_,
        cx.listener([](PipelinePage& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
          // The old reason has to go before the reload. The next render then shows lanes on their
          // way, and a second failure with the same words counts as new in `apply_load_failure`,
          // which would otherwise skip the repaint.
          p.load_failure_.reset();
          p.reload(pcx);
        }))));
  // One empty listing made once, so `shown` can be a reference in both cases and a long listing is
  // not copied at each render. `render_lane` asks `listing_` itself whether the contents are known
  // yet.
  static const records::PipelineView kNoListing;
  const records::PipelineView& shown = listing_ ? *listing_ : kNoListing;
  // Chosen from the whole listing and not lane by lane, so the lanes and the batch cards speak of
  // requests in the same words.
  const wording::RequestWording wording = choose_request_wording(shown.items);
  auto columns = ui::div()
                     .id("pipeline-columns")
                     .size_full()
                     .flex_row()
                     .p(look.px(8))
                     .gap(look.px(12))
                     .overflow_x_scroll()
                     .track_scroll(columns_scroll_);
  // Left to right in the order work moves. Each lane picks its own items out of the full listing,
  // so an item shows in the one lane of its stage.
  static constexpr PipelineStage kLanes[] = {PipelineStage::Working, PipelineStage::Ready, PipelineStage::Batch, PipelineStage::Main};
  for (const auto stage : kLanes) columns = std::move(columns).child(render_lane(stage, shown.items, shown.batches, wording, cx));
  // `listing_slow_` stays set when a listing comes late, so the missing listing has to be tested
  // as well for the line to go away.
  if (listing_slow_ && !listing_)
    page = std::move(page).child(ui::AnyElement(
        ui::render_still_waiting(cx.app(), "pipeline-waiting", "the " + subject + " on their way to main")
            .flex_none()
            .px(look.px(8))
            .pt(look.px(4))));
  // Lanes past the window's edge scroll sideways; the bar under them says there are more.
  return ui::AnyElement(std::move(page).child(
      ui::div()
          .relative()
          .flex_1()
          .flex_basis(ui::px(0))
          .min_h(ui::px(0))
          .flex_col()
          .child(std::move(columns))
          .child(ui::div().absolute().left(ui::px(0)).right(ui::px(0)).bottom(ui::px(0)).child(ui::AnyElement(
              ui::kit::Scrollbar("pipeline-scrollbar", ui::kit::ScrollSource::horizontal(columns_scroll_), false))))));
}

// The result points into `items` to spare copies of the records, so it holds only while that
// vector is neither changed nor replaced. The order of the listing is kept.
std::vector<const records::PipelineItem*> PipelinePage::collect_stage_items(const std::vector<records::PipelineItem>& items,
                                                                          records::PipelineStage stage) {
  std::vector<const records::PipelineItem*> out;
  for (const auto& item : items)
    if (item.stage == stage) out.push_back(&item);
  return out;
}

// A lane's list passes one batch at a time, so that a card is made only when its row is laid out.
// A batch outside the batch column gives no card, so the result can be empty even for a span of
// one.
std::vector<ui::AnyElement> PipelinePage::collect_active_batch_cards(std::span<const records::IntegrationBatch> batches,
                                                                   const wording::RequestWording& wording, Cx& cx) {
  std::vector<ui::AnyElement> cards;
  for (const auto& batch : batches)
    if (batch.in_batch_column()) cards.push_back(render_batch_card(batch, wording, cx));
  return cards;
}

// Gathers what the lane holds now and leaves the list a callback that builds row `i` when it is
// asked for. The callback outlives this call, so it holds its own data, a weak handle to the page
// and the round it was made in.
ui::AnyElement PipelinePage::render_lane(PipelineStage stage, const std::vector<records::PipelineItem>& items,
                                         const std::vector<records::IntegrationBatch>& batches, const wording::RequestWording& wording,
                                         Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  const std::string_view title = stage_title(stage);
  // Every card is built when the list lays it out: a batch card (`collect_active_batch_cards`),
  // a line of the lane, an item card (`render_item_card`). A lane of a thousand issues or a
  // hundred batches costs a frame what the screenful in sight does, and a page kept between
  // frames lays out its lanes again from what they list. The batches under way come first, then
  // the lane's lines, then its items.
  std::vector<const records::PipelineItem*> stage_items;
  // Places in `batches` rather than pointers: the callback looks them up in the page's own listing
  // again, once it has found the round unchanged.
  std::vector<std::size_t> active_batches;
  if (listing_) {
    if (stage == PipelineStage::Batch)
      for (std::size_t at = 0; at < batches.size(); ++at)
        if (batches[at].in_batch_column()) active_batches.push_back(at);
    stage_items = collect_stage_items(items, stage);
  }
  const std::size_t count = stage_items.size();
  // Until the first listing comes the lanes say nothing of what they hold: no count, no "nothing
  // here", only that their cards are on their way.
  const std::size_t skeleton_lines = listing_ ? 0 : 3;
  std::optional<std::string> empty_line;
  if (count == 0 && listing_) empty_line = describe_empty_lane(stage, wording);
  // Only the cards in sight are laid out. Each card carries the gap below it, and the first the
  // list's top padding. The cards in sight are measured every frame; those out of it keep the
  // heights they were last laid out at. Forgetting those would count them at a guessed height and
  // leave the end of a long lane of taller cards out of the wheel's reach.
  ui::ListState& lane = lane_lists_[stage];
  // Rows are numbered batches first, then lines, then items. Before the first listing that makes 0
  // + 3 + 0 = 3 rows. With two batches under way and five items it is 2 + 0 + 5 = 7: rows 0 and 1
  // are batches, rows 2 to 6 items.
  const std::size_t lines = skeleton_lines + (empty_line ? 1 : 0);
  const std::size_t total = active_batches.size() + lines + count;
  if (lane.item_count() != total) {
    // `reset` starts the list over, so the place scrolled to is read before it and set again after
    // it; in the other order the lane would jump to its top whenever a card came or went.
    const auto top = lane.logical_scroll_top();
    lane.reset(total);
    lane.scroll_to(top);
  }
  const float pad = 8.0f * look.z;
  struct LaneCards {
    std::vector<std::size_t> batches;  // where in the listing's batches
    std::size_t skeleton_lines = 0;
    std::optional<std::string> empty_line;
    std::vector<const records::PipelineItem*> items;
    wording::RequestWording wording;
  };
  // Shared rather than held by value, so a copy of the callback costs a pointer and not the lists.
  // The locals are moved from here, which is why the counts used below were taken before.
  auto shown = std::make_shared<LaneCards>(
      LaneCards{std::move(active_batches), skeleton_lines, std::move(empty_line), std::move(stage_items), wording});
  auto list = ui::list(lane,
                       [shown, pad, lines, ready = stage == PipelineStage::Ready, round = listing_round_,
                        weak = cx.weak_view()](std::size_t i, ui::Window& window, ui::App& app) {
                         ui::AnyElement card;
                         // The branches below take off what the ones before them cover: with two
                         // batches and no line, row 4 is item 4 - 2 - 0 = 2.
                         const std::size_t batch_count = shown->batches.size();
                         if (i < batch_count) {
                           auto made = weak.update_in(app, window, [&](PipelinePage& p, Cx& pcx) {
                             // The index was taken from the listing of that round; in another
                             // listing it could name a different batch or lie past the end.
                             if (p.listing_round_ != round || !p.listing_) return ui::AnyElement();
                             auto one = p.collect_active_batch_cards(
                                 std::span<const records::IntegrationBatch>(&p.listing_->batches[shown->batches[i]], 1), shown->wording, pcx);
                             return one.empty() ? ui::AnyElement() : std::move(one.front());
                           });
                           if (made) card = std::move(*made);
                         } else if (const std::size_t line = i - batch_count; line < lines) {
                           if (line < shown->skeleton_lines) {
                             ui::Children one;
                             // The range from `line` to `line + 1` is this row's single line,
                             // since the list lays its rows out one by one.
                             pull_request::PullRequestPage::push_skeleton_lines(app, one, line, line + 1);
                             card = std::move(one.front());
                           } else {
                             const Look look(app);
                             card = ui::AnyElement(ui::div().py(look.px(8)).px(look.px(4)).text_size(look.px(12)).text_color(
                                 hsla(look.c().fg_muted())).child(ui::text(*shown->empty_line).whitespace_normal()));
                           }
                         } else if (const std::size_t at = i - batch_count - lines; at < shown->items.size()) {
                           // The items are the listing's own: a listing replaced since this
                           // frame's render shows through the next render, not through these.
                           auto made = weak.update_in(app, window, [&](PipelinePage& p, Cx& pcx) {
                             // The round is compared before the pointer is followed: after a new
                             // listing `shown->items` still holds addresses in the old one.
                             return p.listing_round_ == round ? p.render_item_card(*shown->items[at], ready, pcx)
                                                              : ui::AnyElement();
                           });
                           if (made) card = std::move(*made);
                         }
                         // A page that is gone, an older round or a batch without a card leaves
                         // `card` empty. The list still counts the row, so it gets an element
                         // without contents.
                         if (!card) return ui::AnyElement(ui::div());
                         return ui::AnyElement(ui::div().w_full().flex_col().px(ui::px(pad)).pt(ui::px(i == 0 ? pad : 0)).pb(
                             ui::px(pad)).child(std::move(card)));
                       })
                  .id(fmt::format("pipeline-column-scroll-{}", title))
                  .flex_1()
                  .flex_basis(ui::px(0))
                  .min_h(ui::px(0));
  return ui::AnyElement(
      ui::div()
          .id(fmt::format("pipeline-column-{}", title))
          .flex_col()
          .flex_1()
          .flex_basis(ui::px(0))
          .min_w(look.px(220))
          .rounded(look.px(8))
          .border_1()
          .border_color(hsla(c.line()))
          .bg(hsla(c.panel()))
          .child(ui::AnyElement(ui::div()
                                    .flex_row()
                                    .items_center()
                                    .justify_between()
                                    .py(look.px(8))
                                    .px(look.px(12))
                                    .border_b(1)
                                    .border_color(hsla(c.line()))
                                    .child(ui::AnyElement(ui::div().font_weight(500).text_color(hsla(c.fg())).child(ui::text(std::string(title)))))
                                    .child(ui::AnyElement(ui::div().text_size(look.px(12)).text_color(hsla(c.fg_muted()))
                                                              .child(ui::text(listing_ ? std::to_string(count) : std::string()))))))
          // The kit's bar over the lane's right edge: a lane of a hundred cards says where in it
          // one is, and can be dragged through. A plain wheel over a lane that scrolls is the
          // lane's, also at its ends: past them it would go on to the board and move the lanes
          // sideways, taking the lane being read out of view.
          .child(ui::AnyElement(
              ui::div()
                  .id(fmt::format("pipeline-column-body-{}", title))
                  .relative()
                  .flex_1()
                  .flex_basis(ui::px(0))
                  .min_h(ui::px(0))
                  .flex_col()
                  .child(ui::AnyElement(std::move(list)))
                  .child(ui::div().absolute().top(ui::px(0)).right(ui::px(0)).bottom(ui::px(0)).child(ui::AnyElement(
                      ui::kit::Scrollbar(fmt::format("pipeline-column-scrollbar-{}", title), ui::kit::ScrollSource::list(lane)))))
                  .on_scroll_wheel([lane](const ui::ScrollWheelEvent& e, ui::Window& w, ui::App&) {
                    // Only whether the movement is zero is asked below, not how far it goes, so a
                    // factor of 1.0 is enough.
                    const ui::Point d = e.delta.pixels(1.0f);
                    // A wheel with sideways movement goes on to the board, so the lanes can be
                    // moved from over a card. So does one over a lane too short to scroll, which
                    // has no use for it.
                    if (d.x == 0 && d.y != 0 && lane.max_offset() > 0) w.stop_propagation();
                  }))));
}

// Builds the card from top to bottom: the pick box with the issue's link, a wrapping line of
// request, checks, branch and agent, and what the issue waits for. What the record lacks is left
// out, so a card can be the issue's line alone.
ui::AnyElement PipelinePage::render_item_card(const records::PipelineItem& item, bool ready_lane, Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  const bool picked = selected_.contains(item.issue.id);
  auto box = ui::div()
                 .flex_col()
                 .p(look.px(8))
                 .gap(look.px(8))
                 .rounded(look.px(6))
                 .border_1()
                 .border_color(hsla(picked ? c.accent() : c.line()))
                 .bg(hsla(c.app()));
  auto top = ui::div().flex_row().items_center().gap(look.px(8)).min_w(ui::px(0));
  // Studio mode has no "Integrate" chip in the header, so a pick would lead nowhere there. In the
  // other lanes it would not count, as `picked_ready` takes Ready issues only.
  if (ready_lane && !studio()) {
    auto pick = ui::div()
                    .id("pipeline-pick-" + item.issue.id)
                    .flex_none()
                    .w(look.px(14))
                    .h(look.px(14))
                    .rounded(look.px(3))
                    .border_1()
                    .flex_row()
                    .items_center()
                    .justify_center()
                    .cursor_pointer()
                    .on_click(cx.listener([id = item.issue.id](PipelinePage& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
                      p.toggle_pick(id, pcx);
                    }));
    if (picked)
      pick = std::move(pick).border_color(hsla(c.accent())).bg(hsla(c.accent())).child(
          ui::AnyElement(ui::make_icon("check", look.zoomed(10), hsla(c.on_accent()))));
    else
      pick = std::move(pick).border_color(hsla(c.line()));
    top = std::move(top).child(ui::AnyElement(std::move(pick)));
  }
  // The click may come after the listing and this item have been replaced, so the closure takes a
  // copy of the id instead of a reference to the item.
  const std::string issue_id = item.issue.id;
  auto issue_line = ui::div()
                        .id("pipeline-issue-" + item.issue.id)
                        .flex_row()
                        .gap(look.px(6))
                        .min_w(ui::px(0))
                        .cursor_pointer()
                        .child(ui::AnyElement(ui::div().flex_none().text_color(hsla(c.fg_muted())).child(ui::text(item.issue.identifier))))
                        .child(ui::AnyElement(ui::div().min_w(ui::px(0)).truncate().whitespace_nowrap().text_color(hsla(c.fg()))
                                                  .child(ui::text(item.issue.title))));
  // The link gets the issue as a saved page and also an action of its own. The action reaches the
  // page through a weak handle, so it does nothing once the page is gone.
  top = std::move(top).child(page_link::make_page_link_with_action(
      "pipeline-issue-" + item.issue.id, ui::AnyElement(std::move(issue_line)),
      records::SavedPage{records::SavedPage::Issue{item.issue.id}}, item.issue.identifier,
      [weak = cx.weak_view(), issue_id](ui::Window&, ui::App& app) {
        (void)weak.update(app, [&](PipelinePage&, Cx& pcx) {
          ui::emit_open_issue_page(issue_id, pcx);
        });
      }));
  box = std::move(box).child(ui::AnyElement(std::move(top)));
  auto detail = ui::div().flex_row().flex_wrap().items_center().gap(look.px(8)).text_size(look.px(12)).text_color(hsla(c.fg_muted()));
  // An empty line would still take the box's gap, so the line is added to the box only when
  // something went into it. A new kind of detail has to set this flag too, or it will not show on
  // a card that has nothing else.
  bool any_detail = false;
  if (const auto& pr = item.pull_request) {
    // The sign follows this request's own address rather than the page's wording, as one listing
    // may mix forges: "!57" on GitLab, "#128" elsewhere, "#128 draft" for a draft.
    std::string label = fmt::format("{}{}", state::is_gitlab_url(pr->url) ? "!" : "#", pr->number);
    if (pr->is_draft) label += " draft";
    detail = std::move(detail)
                 .child(ui::AnyElement(ui::div()
                                           .id("pipeline-request-" + item.issue.id)
                                           .cursor_pointer()
                                           .hover(ui::HoverStyle().text_color(hsla(c.fg())))
                                           .child(ui::text(std::move(label)))
                                           .on_click([url = pr->url](const ui::ClickEvent&, ui::Window&, ui::App& app) {
                                             // Without an opener the click has no effect. The
                                             // result of opening is dropped, so a failure shows
                                             // nothing on the card.
                                             if (app.services().opener) (void)app.services().opener->open_url(url);
                                           })));
    const auto checks = pr->checks;
    // Checks that neither pass nor fail take the muted color of the line around them, so only a
    // verdict stands out.
    const ui::Hsla color = checks == records::ChecksState::Passing   ? hsla(c.done())
                           : checks == records::ChecksState::Failing ? hsla(c.danger())
                                                                     : hsla(c.fg_muted());
    detail = std::move(detail).child(ui::AnyElement(ui::div().text_color(color).child(ui::text(std::string(pr->checks_text())))));
    any_detail = true;
  }
  // Studio mode leaves branch names out, here and on the batch cards.
  if (item.branch && !studio()) {
    detail = std::move(detail).child(ui::AnyElement(ui::div().font_family("monospace").child(ui::text(*item.branch))));
    any_detail = true;
  }
  // A conversation whose agent is not in the map gets no link. As the map is pushed apart from the
  // listing, the link comes, changes or goes with `set_agents` and needs no new listing.
  if (item.conversation_id)
    if (auto agent = agents_.find(*item.conversation_id); agent != agents_.end()) {
      detail = std::move(detail).child(ui::AnyElement(
          ui::div()
              .id("pipeline-agent-" + item.issue.id)
              .cursor_pointer()
              .hover(ui::HoverStyle().text_color(hsla(c.fg())))
              .child(ui::text(fmt::format("{} \u00b7 {}", agent->second.title.empty() ? "Agent" : agent->second.title,
                                          activity_word(agent->second.activity))))
              .on_click(cx.listener([id = *item.conversation_id](PipelinePage&, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
                pcx.emit(PageEvent{page_event::OpenConversation{id}});
              }))));
      any_detail = true;
    }
  if (any_detail) box = std::move(box).child(ui::AnyElement(std::move(detail)));
  if (item.waiting)
    box = std::move(box).child(ui::AnyElement(ui::div().text_size(look.px(12)).text_color(hsla(c.fg_muted()))
                                                  .child(ui::text("Waiting: " + *item.waiting).whitespace_normal())));
  return ui::AnyElement(std::move(box));
}

// Heads the card with the version and the state in words. Below them the branch depends on the
// mode, and the request numbers, the batch's own request, the button and the integrator on what
// the batch has.
ui::AnyElement PipelinePage::render_batch_card(const records::IntegrationBatch& batch, const wording::RequestWording& wording, Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  auto card = ui::div()
                  .id("pipeline-batch-" + batch.id)
                  .flex_col()
                  .p(look.px(8))
                  .gap(look.px(4))
                  .rounded(look.px(6))
                  .border_1()
                  .border_color(hsla(c.line()))
                  .bg(hsla(c.app()))
                  .child(ui::AnyElement(ui::div()
                                            .flex_row()
                                            .items_center()
                                            .justify_between()
                                            .gap(look.px(8))
                                            .child(ui::AnyElement(ui::div().font_weight(500).text_color(hsla(c.fg())).child(ui::text(batch.version))))
                                            .child(ui::AnyElement(ui::div().text_size(look.px(12)).text_color(hsla(c.fg_subtle()))
                                                                      .child(ui::text(std::string(describe_batch_state(batch.state))))))));
  // One wrapping line of where the batch stands: its branch, its requests and the batch's own.
  auto details = ui::div().flex_row().flex_wrap().gap(ui::rems(0.5f)).text_size(look.px(12)).text_color(hsla(c.fg_subtle()));
  if (!studio()) details = std::move(details).child(ui::AnyElement(ui::div().font_family("monospace").child(ui::text(batch.branch))));
  // The sign comes from the wording of the whole listing here, not from an address: with "#" the
  // numbers 12 and 15 read "#12 #15". A batch without numbers gives an empty text, and no element
  // is added for it.
  const std::string numbers = core::join(strings::prefixed_numbers(batch.pr_numbers, wording.number_sign), " ");
  if (!numbers.empty()) details = std::move(details).child(ui::AnyElement(ui::div().child(ui::text(numbers))));
  // The arrow sets the batch's own request apart from the ones it gathers, as in "#12 #15"
  // followed by "→ #20".
  if (batch.batch_pr)
    details = std::move(details).child(ui::AnyElement(
        ui::div().text_color(hsla(c.fg())).child(ui::text(fmt::format("\u2192 {}{}", wording.number_sign, *batch.batch_pr)))));
  card = std::move(card).child(ui::AnyElement(std::move(details)));
  // Under the rows: the button that opens the requests together, then who integrates them.
  std::vector<records::SavedPage> pages;
  // Made now rather than at the click, so the button's closure owns what it opens and does not
  // need the batch, which may be replaced by then.
  for (auto& page : collect_batch_pull_request_pages(batch)) pages.emplace_back(std::move(page));
  // Counts the pages and not `pr_numbers`: a number listed twice makes one page, so a batch of 12
  // and 12 gets no button.
  if (pages.size() >= kOpenTogetherMinimum)
    card = std::move(card).child(ui::AnyElement(
        ui::div()
            .id("pipeline-batch-open-" + batch.id)
            .text_size(look.px(12))
            .text_color(hsla(c.fg_muted()))
            .hover(ui::HoverStyle().text_color(hsla(c.fg())))
            .cursor_pointer()
            .child(ui::text("Open together"))
            .on_click([pages = std::move(pages)](const ui::ClickEvent&, ui::Window& w, ui::App& app) {
              open_batch_requests(pages, w, app);
            })));
  // Found in the same map as the agents of the item cards, and absent on the same terms; an empty
  // title reads "Agent" here too.
  if (batch.agent_conversation_id)
    if (auto agent = agents_.find(*batch.agent_conversation_id); agent != agents_.end())
      card = std::move(card).child(ui::AnyElement(
          ui::div()
              .id("pipeline-integrator-" + batch.id)
              .min_w(ui::px(0))
              .truncate()
              .text_size(look.px(12))
              .text_color(hsla(c.fg_subtle()))
              .hover(ui::HoverStyle().text_color(hsla(c.fg())))
              .cursor_pointer()
              .child(ui::text(fmt::format("Integrator: {} \u00b7 {}", agent->second.title.empty() ? "Agent" : agent->second.title,
                                          activity_word(agent->second.activity))))
              .on_click(cx.listener([id = *batch.agent_conversation_id](PipelinePage&, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
                pcx.emit(PageEvent{page_event::OpenConversation{id}});
              }))));
  return ui::AnyElement(std::move(card));
}

// Opens the pages one after the other, in the order of the list, through the handler of page
// links. It takes the window and the app from the click and nothing from the page, so the button
// needs no handle to it.
void PipelinePage::open_batch_requests(const std::vector<records::SavedPage>& pages, ui::Window& window, ui::App& app) {
  for (const auto& page : pages) page_link::open_page_via_handler(page.duplicate_twin(), window, app);
}

// Answers only for the pipeline's location; for another one it makes no view. The new page starts
// without a workspace, so it fetches nothing until `push_sidebar_pipeline` gives it one.
std::optional<ui::AnyView> build_pipeline_page(const PageRequest& request, ui::App& app) {
  if (!std::holds_alternative<page_location::Pipeline>(request.location)) return std::nullopt;
  return ui::AnyView(app.new_view<PipelinePage>([&](Cx& cx) { return PipelinePage(host_api(app), std::nullopt, cx); }));
}

// Brings a page already built up to date with the workspace and agents known outside it, and
// answers false for a view of another kind. The setters compare first, so a call with unchanged
// values costs neither a fetch nor a repaint.
bool push_sidebar_pipeline(const ui::AnyView& page, const std::optional<std::string>& workspace,
                           std::optional<std::optional<std::string>> awaited_workspace,
                           std::unordered_map<std::string, PipelineAgent> agents, ui::App& app) {
  auto pipeline = page.downcast<PipelinePage>();
  if (!pipeline) return false;
  pipeline->update(app, [&](PipelinePage& p, Cx& cx) {
    p.set_workspace(workspace, cx);
    p.set_awaited_workspace(std::move(awaited_workspace), cx);
    p.set_agents(std::move(agents), cx);
  });
  return true;
}

}  // namespace views::pages::pipeline
