// The workbench's other two host reads: the context of every agent shown in the active tab (kept
// current by its own loop) and, once, whether the host's agents offer chat.

#include <chrono>

#include "api/client_agents.hpp"
#include "api/client_chat.hpp"
#include "api/client_spaces.hpp"
#include "api/failure.hpp"
#include "views/workbench/detail/wake.hpp"
#include "views/host_call.hpp"
#include "views/tasks/task_frame.hpp"
#include "views/workbench/workbench.hpp"
#include "views/model/workbench/workbench_order.hpp"

namespace views::workbench {

using namespace std::chrono_literals;
using state::changes::ChangeTopic;

namespace {
// Outside the coroutine: GCC 12 miscompiles a braced list inside a co_await expression.
const std::vector<ChangeTopic> kContextTopics = {ChangeTopic::context, ChangeTopic::conversations};
}  // namespace

Workbench::ContextAnswers fetch_conversation_contexts(const api::client::Client& api,
                                                      const std::vector<std::string>& conversation_ids) {
  Workbench::ContextAnswers out;
  out.reserve(conversation_ids.size());
  for (const auto& id : conversation_ids)
    out.emplace_back(id, api::client::get_conversation_context(api, id));
  return out;
}

std::vector<std::string> Workbench::shown_conversations() const {
  std::vector<std::string> ids;
  // The canvas shows no agent's context: nothing to keep current while it is up.
  if (canvas_ || !active_tab_) return ids;
  if (const auto* tab = find_tab(tabs_, *active_tab_))
    for (const std::string_view id : records::PaneSummary::collect_conversation_ids(tab->panes)) ids.emplace_back(id);
  return ids;
}

void Workbench::run_context_refresh_loop(WorkbenchContext& cx) {
  context_loop_task_ = tasks::spawn_view_task(
      cx, [wake = context_wake_](tasks::ViewTask<Workbench> task) -> ui::Task<> {
        for (;;) {
          wake->take_all();
          api::client::Client api;
          std::vector<std::string> ids;
          if (!task.update([&](Workbench& w, WorkbenchContext&) {
                api = w.api_;
                ids = w.shown_conversations();
              }))
            co_return;
          if (!ids.empty()) {
            // One after another, in pane order; a failure does not stop the others.
            auto job = task.background([api, ids] { return fetch_conversation_contexts(api, ids); });
            auto answers = co_await job;
            const bool applied = task.update([&](Workbench& w, WorkbenchContext& vcx) {
              w.apply_conversation_contexts(std::move(answers), vcx);
            });
            if (!applied) co_return;
          }
          (void)co_await race_change_wait_with_wakeup(kContextTopics, 60s, wake);
        }
      });
}

void Workbench::apply_conversation_contexts(ContextAnswers answers, WorkbenchContext& cx) {
  bool changed = false;
  for (auto& [id, outcome] : answers) {
    if (!outcome) {
      // A failure keeps what was known; with nothing known, the bar tells why until an answer.
      if (!contexts_.contains(id)) {
        std::string reason = api::load_failure_reason(outcome.error());
        auto [it, fresh] = context_failures_.try_emplace(id, reason);
        changed |= fresh || it->second != reason;
        it->second = std::move(reason);
      }
      continue;
    }
    changed |= context_failures_.erase(id) > 0;
    if (!*outcome) {
      changed |= contexts_.erase(id) > 0;
      continue;
    }
    auto it = contexts_.find(id);
    if (it != contexts_.end() && it->second == **outcome) continue;
    contexts_[id] = std::move(**outcome);
    changed = true;
  }
  if (changed) cx.notify();
}

void Workbench::load_agent_options(WorkbenchContext& cx) {
  views::run_host_call(
      api_,
      [](const api::client::Client& api) { return api::client::get_agent_options(api); },
      [](Workbench& w, core::Result<records::AgentOptionsCatalog> catalog, WorkbenchContext& vcx) {
        if (catalog) w.apply_agent_options(*catalog, vcx);  // on a failure the offers stay off
      },
      cx);
}

void Workbench::apply_agent_options(const records::AgentOptionsCatalog& catalog, WorkbenchContext& cx) {
  for (const auto& p : catalog.providers) {
    if (!p.chat) continue;
    if (p.tool == catalog.default_tool) default_tool_chat_ = true;
    if (p.available) any_chat_ = true;
  }
  cx.notify();
}

void Workbench::load_space_record(WorkbenchContext& cx) {
  views::run_host_call(
      api_,
      [id = space_.id](const api::client::Client& api) -> std::optional<FoundSpace> {
        auto located = api::client::locate_item(api, "space", id);
        if (!located || !*located) return std::nullopt;
        auto listing = api::client::list_spaces(api, (*located)->workspace_id);
        if (!listing) return std::nullopt;
        return find_space_in_listing(*listing, id);
      },
      [](Workbench& w, std::optional<FoundSpace> found, WorkbenchContext& vcx) {
        if (!found) return;                  // the space's id stands in for its name
        if (!w.space_.name.empty()) return;  // handed over meanwhile
        auto tabs = std::move(w.space_.tabs);
        w.space_ = std::move(found->space);
        w.space_.tabs = std::move(tabs);
        w.ancestors_ = std::move(found->ancestors);
        vcx.notify();
      },
      cx);
}

}  // namespace views::workbench
