#pragma once

#include <unordered_map>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "api/client.hpp"
#include "records/conversations.hpp"
#include "records/pipeline.hpp"
#include "records/saved_page.hpp"
#include "ui/ui.hpp"
#include "views/model/wording/wording.hpp"
#include "views/page_event.hpp"
#include "views/page_request.hpp"
#include "views/tasks/task_frame.hpp"

// The pipeline page: one workspace's issues on their way from work to main in four lanes ("In
// work", "Ready", "In batch", "On main"), the integration batches under way, and Integrate, which
// sends the picked ready issues to the host as a new batch. The host computes the picture; the page
// fetches it again whenever issues or conversations change, and at least every 30 seconds.
namespace views::pages::pipeline {

struct PipelineAgent {
  std::string title;
  records::AgentActivity activity = records::AgentActivity::Idle;
  bool operator==(const PipelineAgent&) const = default;
};

// ---- words ----

// The request words for the items shown: GitLab's when every request links there, GitHub's when
// none does, both when both do, and "update to review" in studio mode (its sign kept).
wording::RequestWording choose_request_wording(const std::vector<records::PipelineItem>& items);
std::string describe_empty_lane(records::PipelineStage stage, const wording::RequestWording& wording);
std::string_view describe_batch_state(std::string_view state);
// The version after `version`: its last number plus one ("v1.4.9" gives "1.4.10"); "0.0.1" when
// there is none or it does not read as three numbers.
std::string suggest_next_version(const std::optional<std::string>& version);

class PipelinePage {
 public:
  static constexpr std::string_view kTypeName = "PipelinePage";

  PipelinePage(api::client::Client api, std::optional<std::string> workspace_id, ui::Context<PipelinePage>& cx);
  ui::AnyElement render(ui::Window& window, ui::Context<PipelinePage>& cx);
  // One lane's items: those at `stage`, in the host's order.
  static std::vector<const records::PipelineItem*> collect_stage_items(const std::vector<records::PipelineItem>& items,
                                                                       records::PipelineStage stage);

  // The workspace shown; a new one starts the refresh loop over.
  void set_workspace(std::optional<std::string> workspace_id, ui::Context<PipelinePage>& cx);
  // With no workspace id: none when there is none to pick in this view of every workspace; else
  // the one workspace is awaited, and why its list could not be loaded, none inside while it is on
  // its way.
  void set_awaited_workspace(std::optional<std::optional<std::string>> awaited, ui::Context<PipelinePage>& cx);
  // The agents by conversation id; a map equal to the one held changes nothing and repaints nothing.
  void set_agents(std::unordered_map<std::string, PipelineAgent> agents, ui::Context<PipelinePage>& cx);
  void toggle_pick(const std::string& issue_id, ui::Context<PipelinePage>& cx);
  void reload(ui::Context<PipelinePage>& cx);
  // A loaded listing: the picks keep only issues still ready in it; an equal listing changes
  // nothing else and repaints nothing.
  void apply_listing(records::PipelineView listing, ui::Context<PipelinePage>& cx);
  // The picked ids that are an issue of `listing` in stage ready; the others leave the picks.
  void retain_ready_selection(const records::PipelineView& listing);
  // The host's current version as the page shows it; an empty one, or none (a failed read), is
  // none. Nothing is repainted for it.
  void set_refresh_text(std::optional<std::string> current);
  // A failed load: said in place of the lanes while none were ever shown.
  void apply_load_failure(const core::AppError& error, ui::Context<PipelinePage>& cx);
  void open_integrate_prompt(ui::Window& window, ui::Context<PipelinePage>& cx);
  // The pages "Open together" opens: each number of the batch once, in order; none without a space.
  static std::vector<records::saved_page::PullRequest> collect_batch_pull_request_pages(
      const records::IntegrationBatch& batch);
  // The button shows for two pages or more.
  static constexpr std::size_t kOpenTogetherMinimum = 2;
  // Opens each of a batch's request pages through the window's page opener, one after another.
  static void open_batch_requests(const std::vector<records::SavedPage>& pages, ui::Window& window, ui::App& app);

  const std::optional<std::string>& workspace_id() const { return workspace_id_; }
  const std::optional<records::PipelineView>& listing() const { return listing_; }
  const std::optional<std::string>& host_version() const { return host_version_; }
  const std::set<std::string>& selected() const { return selected_; }
  // The ids of the picked issues that are ready, in listing order.
  std::vector<std::string> picked_ready() const;

 private:
  ui::Task<> start_loading(ui::Context<PipelinePage>& cx);
  // The host version once, then the listing after every change of issues or conversations (or
  // 30 seconds); it ends when the page is gone.
  static ui::Task<> run_refresh_loop(tasks::ViewTask<PipelinePage> task, api::client::Client api, std::string workspace_id);
  // The host's current version; none when it could not be read.
  static std::optional<std::string> fetch_host_version(const api::client::Client& api);
  static core::Result<records::PipelineView> fetch_listing(const api::client::Client& api, const std::string& workspace_id);
  ui::AnyElement render_lane(records::PipelineStage stage, const std::vector<records::PipelineItem>& items,
                             const std::vector<records::IntegrationBatch>& batches, const wording::RequestWording& wording,
                             ui::Context<PipelinePage>& cx);
  // One card per batch under way (merging, awaiting a test or integrating), in listing order. The
  // lane hands it the batches in sight, so a long lane builds a screenful of cards.
  std::vector<ui::AnyElement> collect_active_batch_cards(std::span<const records::IntegrationBatch> batches,
                                                         const wording::RequestWording& wording, ui::Context<PipelinePage>& cx);
  ui::AnyElement render_item_card(const records::PipelineItem& item, bool ready_lane, ui::Context<PipelinePage>& cx);
  ui::AnyElement render_batch_card(const records::IntegrationBatch& batch, const wording::RequestWording& wording,
                                   ui::Context<PipelinePage>& cx);

  std::optional<std::string> workspace_id_;
  std::optional<std::optional<std::string>> awaited_workspace_;
  std::optional<records::PipelineView> listing_;
  // Counts the listings held: a lane's cards, built after the render that listed them, come only
  // from the listing that render read.
  std::uint64_t listing_round_ = 0;
  // The lanes' sideways scroll, shown by a bar under them when they do not fit the window.
  ui::ScrollHandle columns_scroll_;
  // Each lane's card list: its scroll position and the heights of the cards it has laid out.
  std::map<records::PipelineStage, ui::ListState> lane_lists_;
  std::optional<std::string> load_failure_;  // why the lanes never came
  std::optional<std::string> host_version_;
  ui::Task<> load_task_;
  // Set once the lanes have been awaited `tasks::kLoadPatience` with no answer and none shown:
  // the page then says it is still waiting, where a host that keeps the request shows only the
  // placeholder cards until the request's own time runs out.
  bool listing_slow_ = false;
  ui::Task<> listing_patience_;
  api::client::Client api_;
  std::set<std::string> selected_;
  std::unordered_map<std::string, PipelineAgent> agents_;
};

std::optional<ui::AnyView> build_pipeline_page(const PageRequest& request, ui::App& app);
// What the root view hands the page shown when it is the pipeline page: the workspace (or while
// none is known, whether one is awaited and why its list failed) and the agents by conversation
// id. False for any other page.
bool push_sidebar_pipeline(const ui::AnyView& page, const std::optional<std::string>& workspace,
                           std::optional<std::optional<std::string>> awaited_workspace,
                           std::unordered_map<std::string, PipelineAgent> agents, ui::App& app);

}  // namespace views::pages::pipeline
