#include "views/pages/home/home_page.hpp"

#include <algorithm>
#include <unordered_set>

#include "api/client_agents.hpp"
#include "api/client_attachments.hpp"
#include "api/failure.hpp"
#include "core/clock.hpp"
#include "remote/connection.hpp"
#include "core/strings.hpp"
#include "core/text.hpp"
#include "core/unicode_case.hpp"
#include "views/blocks/ui/input_text.hpp"
#include "views/common/list_filters.hpp"
#include "views/model/agent_pick/agent_pick.hpp"
#include "views/model/agent_status/agent_status.hpp"
#include "views/model/forge/forge.hpp"
#include "views/model/labels/conversation_labels.hpp"
#include "state/page_prefs.hpp"
#include "views/model/relative_time/relative_time.hpp"
#include "views/blocks/chrome.hpp"
#include "views/blocks/context_meter.hpp"
#include "views/blocks/request_mark.hpp"
#include "views/blocks/rows.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/ui/logos.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/status.hpp"
#include "views/blocks/tips.hpp"
#include "ui/kit/button.hpp"
#include "ui/kit/keys.hpp"
#include "ui/kit/tooltip.hpp"
#include "views/pages/home/composer_attachments.hpp"
#include "views/pages/home/draft_attachments/pasted_files.hpp"
#include "views/blocks/entity_icon.hpp"
#include "views/blocks/hover_card.hpp"
#include "views/last_action_block.hpp"
#include "views/common/agent_menus.hpp"
#include "views/common/picker_bar.hpp"
#include "views/blocks/ui/tooltips.hpp"
#include "views/menu/page_link.hpp"
#include "views/pages/home/home_order.hpp"
#include "views/model/wording/wording.hpp"
#include "views/host_call.hpp"
#include "views/tasks/task_frame.hpp"
#include "views/pages/home/home_spaces.hpp"

namespace views::pages::home {

using ui::hsla;
using ui::Look;
using Cx = ui::Context<HomePage>;

ui::AnyElement render_group_icon(ui::App& app, const SpacePickerGroup& group, float size, float initial_size) {
  return entity_icon::render_icon_or_initial(app, group.name, entity_icon::picture_of(group.picture), size, initial_size);
}

ui::AnyElement render_space_icon(ui::App& app, std::shared_ptr<const ui::RenderImage> picture, records::SpaceKind kind,
                                 float size) {
  if (auto image = entity_icon::picture_of(std::move(picture))) return entity_icon::render_picture(app, std::move(*image), size, false);
  const std::string_view icon = kind == records::SpaceKind::Brain ? "brain" : kind == records::SpaceKind::Worktree ? "branch" : "space";
  return ui::AnyElement(ui::make_icon(icon, size, ui::hsla(ui::Look(app).c().fg_subtle())));
}

void collect_spaces(const std::vector<records::SpaceSummary>& from, std::unordered_set<std::string>& ids) {
  for (const auto& s : from) {
    ids.insert(s.id);
    collect_spaces(s.children, ids);
  }
}

const records::SpaceSummary* find_space(const std::vector<records::SpaceSummary>& from, const std::string& id) {
  for (const auto& s : from) {
    if (s.id == id) return &s;
    if (auto* c = find_space(s.children, id)) return c;
  }
  return nullptr;
}

ListsStamp ListsStamp::of(const records::SpaceListing* listing,
                          const std::vector<records::ConversationSummary>& conversations,
                          const std::vector<records::ShellAgent>& shell_agents,
                          const std::vector<records::PullRequestGroup>* pulls,
                          const std::vector<std::pair<std::string, std::vector<records::DocumentEntry>>>& documents,
                          bool loaded) {
  ListsStamp stamp;
  auto add = [&stamp](const auto& list) { stamp.parts.emplace_back(static_cast<const void*>(list.data()), list.size()); };
  stamp.parts.emplace_back(listing, loaded ? 1 : 0);
  if (listing) {
    add(listing->groups);
    add(listing->ungrouped);
  }
  add(conversations);
  add(shell_agents);
  stamp.parts.emplace_back(pulls, 0);
  if (pulls) add(*pulls);
  add(documents);
  for (const auto& [workspace, entries] : documents) add(entries);
  return stamp;
}

HomePage::HomePage(api::client::Client api, std::filesystem::path prefs_path, Cx& cx)
    : host_(std::move(api)), prefs_path_(std::move(prefs_path)), opened_at_(std::chrono::steady_clock::now()) {
  composer_ = cx.new_view<ui::kit::InputState>([](auto&) {
    ui::kit::InputState s;
    s.placeholder("Ask an agent to do something\u2026").multi_line(1, 8);
    return s;
  });
  const state::HomePrefs prefs = prefs_path_.empty() ? state::HomePrefs{} : state::HomePrefs::load(prefs_path_);
  if (!prefs.draft.empty()) apply_saved_text(prefs.draft, cx);
  composer_events_.push_back(cx.template subscribe<ui::kit::InputChangeEvent>(
      composer_, [](HomePage& page, ui::View<ui::kit::InputState>&, const ui::kit::InputChangeEvent& e, Cx& pcx) {
        page.on_composer_event(e, pcx);
      }));
  composer_events_.push_back(cx.template subscribe<ui::kit::InputEnterEvent>(
      composer_, [](HomePage& page, ui::View<ui::kit::InputState>&, const ui::kit::InputEnterEvent& e, Cx& pcx) {
        page.on_composer_event(e, pcx);
      }));
  space_search_ = cx.new_view<ui::kit::InputState>([](auto&) {
    ui::kit::InputState s;
    s.placeholder("Search spaces\u2026");
    return s;
  });
  search_events_.push_back(cx.template subscribe<ui::kit::InputChangeEvent>(
      space_search_, [](HomePage& page, ui::View<ui::kit::InputState>&, const ui::kit::InputChangeEvent& e, Cx& pcx) {
        page.on_target_search_event(e, pcx);
      }));
  search_events_.push_back(cx.template subscribe<ui::kit::InputEnterEvent>(
      space_search_, [](HomePage& page, ui::View<ui::kit::InputState>&, const ui::kit::InputEnterEvent& e, Cx& pcx) {
        page.on_target_search_event(e, pcx);
      }));
  attachments_ = keep_existing_attachments(prefs.attachments);
  target_ = prefs.target;
  agent_pick_ = prefs.agent;
  start_in_background_ = prefs.background;
  // The first page reads the clock (the reading started as the window opened); a page built
  // after it shows the last reading, and one older than a minute is read again off this thread.
  if (auto last = last_date_reading()) {
    apply_date_greeting(std::move(last->greeting));
    opened_at_ = last->at;
    if (std::chrono::steady_clock::now() - opened_at_ > std::chrono::seconds(60))
      read_date_in_background(cx);
  } else {
    apply_date_greeting(read_date_greeting());
  }

  load_agent_options(cx);
  arm_settle_delay(cx);
  follow_clock(cx);
}

void HomePage::on_composer_event(const ui::kit::InputChangeEvent&, Cx& cx) {
  // Typed over (or the bin's text taken back without its files, by a redo of the prompt's own):
  // the cleared files can no longer come back with an undo.
  forget_cleared_files();
  save_composer_state(cx);
  cx.notify();
}

void HomePage::on_composer_event(const ui::kit::InputEnterEvent& event, Cx& cx) {
  // Events reach the page outside any window; a start needs none.
  if (!event.secondary) start_from_composer(cx);
}

void HomePage::load_agent_options(Cx& cx) {
  // The host's agent choices, once. Without them the agent and model pickers are not drawn at all,
  // so a failure is said where they would be, with Retry, rather than dropped: dropped, the user
  // would see the pickers gone with no word why (HomeWithAgentOptionsRefused). The composer still
  // starts the host's default agent meanwhile.
  options_task_ = tasks::start_view_task(
      cx, [api = host_] { return load_agent_options_in_background(api); },
      [](HomePage& page, core::Result<records::AgentOptionsCatalog> answer, Cx& pcx) {
        if (answer) return page.store_agent_options(std::move(*answer), pcx);
        page.agent_options_failure_ = api::load_failure_reason(answer.error());
        pcx.notify();
      });
}

void HomePage::retry_agent_options(Cx& cx) {
  agent_options_failure_.reset();
  load_agent_options(cx);
  cx.notify();
}

void HomePage::arm_settle_delay(Cx& cx) {
  // Nothing shows until the lists come or this delay passes, so a first load does not flash.
  settle_task_ = tasks::spawn_view_task(cx, [](tasks::ViewTask<HomePage> task) -> ui::Task<> {
    co_await task.timer(std::chrono::duration_cast<std::chrono::milliseconds>(kSettleDelay));
    (void)task.update([](HomePage& page, Cx& pcx) { page.mark_settled(pcx); });
  });
}

void HomePage::follow_clock(Cx& cx) {
  // The window keeps the page's last render between frames, so the ages of its rows and the
  // greeting would stay as first drawn: once a minute the page renders again and reads the clock.
  clock_task_ = tasks::spawn_view_task(cx, [](tasks::ViewTask<HomePage> task) -> ui::Task<> {
    for (;;) {
      co_await task.timer(std::chrono::milliseconds(60'000));
      if (!task.update([](HomePage&, Cx& pcx) { pcx.notify(); })) co_return;
    }
  });
}

void HomePage::apply_date_greeting(DateGreeting greeting) {
  greeting_hour_ = greeting.hour;
  date_label_ = std::move(greeting.label);
}

void HomePage::read_date_in_background(Cx& cx) {
  opened_at_ = std::chrono::steady_clock::now();
  date_task_ = tasks::start_view_task(cx, [] { return read_date_greeting(); },
                                      [](HomePage& page, DateGreeting greeting, Cx& pcx) {
                                        if (greeting.hour == page.greeting_hour_ && greeting.label == page.date_label_) return;
                                        page.apply_date_greeting(std::move(greeting));
                                        pcx.notify();
                                      });
}

void HomePage::apply_saved_text(const std::string& text, Cx& cx) {
  ui::set_input_text(cx.app(), composer_, text);
}

void HomePage::clear_composer_text(Cx& cx) {
  ui::set_input_text(cx.app(), composer_, "");
}

void HomePage::focus_composer_at_end(ui::Window& window, Cx& cx) {
  composer_.update(cx.app(), [&](ui::kit::InputState& s, auto& icx) {
    s.move_to(s.text().size(), false, icx);
    s.focus(window, icx);
  });
}

void HomePage::reset_space_search(ui::Window& window, Cx& cx) {
  picker_scroll_.set_offset({0, 0});
  space_search_.update(cx.app(), [&](ui::kit::InputState& s, auto& icx) {
    s.set_text("", icx);
    s.focus(window, icx);
  });
}

void HomePage::mark_settled(Cx& cx) {
  settled_ = true;
  cx.notify();
}

void HomePage::clear_last_start(Cx& cx) {
  last_start_.reset();
  cx.notify();
}

void HomePage::apply_home_data(HomeLists lists, bool loaded, Cx& cx) {
  // Studio mode shows chats only, and no terminal agents or review requests.
  if (state::page_prefs::app_mode() == records::AppMode::Studio) {
    lists.conversations = views::ui::keep_chat_conversations({lists.conversations.begin(), lists.conversations.end()});
    lists.shell_agents.clear();
    lists.pull_request_groups = {};
    lists.pull_request_failure.reset();
  }
  lists_ = std::move(lists);
  lists_loaded_ = loaded;
  namespace ho = views::order::home;
  OpenRequests open{HomePage::collect_open_pull_requests(lists_.pull_request_groups)};
  // The requests are named after the forges their own links lead to: a group's forge field may be
  // missing (it reads as GitHub) while its requests live on GitLab.
  for (const auto& [pr, space] : open.ordered) (state::is_gitlab_url(pr->url) ? open.gitlab_links : open.other_links) = true;
  HomePage::sort_pull_requests_by_update(open.ordered);
  open_requests_ = std::move(open);
  shown_ = pick_shown_rows(lists_);
  cx.notify();
}

HomePage::ShownRows HomePage::pick_shown_rows(const HomeLists& lists) {
  namespace ho = views::order::home;
  std::unordered_set<std::string> listed;
  collect_spaces(lists.spaces, listed);
  ShownRows shown;
  auto open_conversations = HomePage::select_open_terminal_conversations(lists.conversations, listed);
  records::ConversationSummary::sort_refs_by_last_activity(open_conversations);
  shown.waiting_conversations = HomePage::select_blocked_conversations(open_conversations);
  shown.working_conversations = HomePage::select_working_conversations(open_conversations);
  const auto listed_agents = ho::select_entries_with_ids_in_set(lists.shell_agents, listed);
  shown.waiting_agents = HomePage::select_blocked_shell_agents(listed_agents);
  shown.working_agents = HomePage::select_working_shell_agents(listed_agents);
  shown.recent = HomePage::select_recent_conversations(
      lists.conversations, listed, HomePage::collect_shown_conversation_ids(shown.waiting_conversations, shown.working_conversations));
  const auto row_keys = [](const ho::ConversationRefs& conversations, const std::vector<const records::ShellAgent*>& agents) {
    std::vector<std::string> keys;
    keys.reserve(conversations.size() + agents.size());
    for (const auto* c : conversations) keys.push_back("c:" + c->id);
    for (const auto* a : agents) keys.push_back("a:" + a->pane_id);
    return keys;
  };
  shown.waiting_keys = row_keys(shown.waiting_conversations, shown.waiting_agents);
  shown.working_keys = row_keys(shown.working_conversations, shown.working_agents);
  shown.documents = HomePage::select_documents(lists.documents);
  records::DocumentEntry::insertion_sort_by_updated_at(shown.documents);
  if (shown.documents.size() > kRowLimit) shown.documents.resize(kRowLimit);
  return shown;
}

void HomePage::focus_composer_end(ui::Window& window, Cx& cx) {
  if (!core::is_blank(composer_.read(cx.app()).text())) focus_composer_at_end(window, cx);
}

std::optional<std::string> HomePage::effective_target() const {
  for (const auto& g : lists_.space_groups)
    for (const auto& r : g.rows)
      if (target_ && r.id == *target_) return target_;
  if (lists_.space_groups.empty() || lists_.space_groups.front().rows.empty()) return std::nullopt;
  return lists_.space_groups.front().rows.front().id;
}

bool HomePage::target_matches_query(std::string_view query, bool group_matched, const SpacePickerRow& row) {
  if (query.empty() || group_matched) return true;
  return strings::contains(core::to_lower_unicode(row.name), query);
}

std::optional<SpacePickerGroup> HomePage::filter_target_group(std::string_view query, const SpacePickerGroup& group) {
  const bool group_matched = !query.empty() && strings::contains(core::to_lower_unicode(group.name), query);
  // The group keeps its own icon and picture: a search only narrows its rows.
  SpacePickerGroup kept{group.name, {}, group.appearance, group.picture};
  for (const auto& r : group.rows)
    if (target_matches_query(query, group_matched, r)) kept.rows.push_back(r);
  if (kept.rows.empty()) return std::nullopt;
  return kept;
}

std::vector<SpacePickerGroup> HomePage::matching_target_groups(ui::App& app) const {
  const std::string query = core::to_lower_unicode(core::trim_unicode(space_search_.read(app).text()));
  std::vector<SpacePickerGroup> out;
  for (const auto& g : lists_.space_groups)
    if (auto kept = filter_target_group(query, g)) out.push_back(std::move(*kept));
  return out;
}

void HomePage::choose_target(std::string space_id, Cx& cx) {
  target_ = std::move(space_id);
  save_composer_state(cx);
  picker_open_ = false;
  cx.notify();
}

void HomePage::toggle_picker(ui::Window& window, Cx& cx) {
  if (!picker_open_ && picker_closed_at_ &&
      std::chrono::steady_clock::now() - *picker_closed_at_ < std::chrono::milliseconds(300)) {
    picker_closed_at_.reset();
    return;
  }
  picker_open_ = !picker_open_;
  // Each opening starts from an empty search with the focus in it.
  if (picker_open_) reset_space_search(window, cx);
  cx.notify();
}

void HomePage::on_target_search_event(const ui::kit::InputChangeEvent&, Cx& cx) {
  picker_scroll_.set_offset({0, 0});
  cx.notify();
}

bool HomePage::handle_picker_key(std::string_view key, ui::Window& window, Cx& cx) {
  if (!picker_open_) return false;
  if (key == "escape") {
    picker_open_ = false;
    composer_.update(cx.app(), [&](ui::kit::InputState& s, auto& icx) { s.focus(window, icx); });
    cx.notify();
    return true;
  }
  return false;
}

void HomePage::on_target_search_event(const ui::kit::InputEnterEvent&, Cx& cx) {
  for (const auto& g : matching_target_groups(cx.app()))
    if (!g.rows.empty()) return choose_target(g.rows.front().id, cx);
}

void HomePage::add_attached_paths(const std::vector<std::filesystem::path>& paths, Cx& cx) {
  forget_cleared_files();
  ::draft_attachments::add_paths(attachments_, paths);
  save_composer_state(cx);
  cx.notify();
}

void HomePage::remove_attachment(std::size_t index, ui::Window& window, Cx& cx) {
  window.stop_propagation();
  if (index < attachments_.size()) {
    forget_cleared_files();
    // Kept (a pasted copy included) while Undo can still put it back.
    removed_card_ = RemovedCard{attachments_[index], index};
    attachments_.erase(attachments_.begin() + static_cast<std::ptrdiff_t>(index));
  }
  save_composer_state(cx);
  cx.notify();
}

void remove_attachment(HomePage& page, std::size_t index, ui::Window& window, Cx& cx) {
  page.remove_attachment(index, window, cx);
}

std::filesystem::path HomePage::pasted_folder() const {
  return prefs_path_.empty() ? std::filesystem::path() : state::HomePrefs::pasted_folder(prefs_path_);
}

void HomePage::delete_pasted_copy(const std::filesystem::path& path) const {
  const auto folder = pasted_folder();
  if (folder.empty() || !path.has_parent_path()) return;
  if (!std::ranges::equal(path.parent_path(), folder)) return;
  std::error_code ec;
  std::filesystem::remove(path, ec);
}


bool HomePage::accept_clipboard_items(const ui::ClipboardItem& item, Cx& cx) {
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(core::wall_now().time_since_epoch()).count();
  auto paths = clipboard_attachment_paths(item, pasted_folder(), now);
  if (paths.empty()) return false;
  const auto before = attachments_.size();
  add_attached_paths(paths, cx);
  // The paste is a step of its own in the prompt: Undo right after it takes these cards away.
  pasted_cards_.assign(attachments_.begin() + static_cast<std::ptrdiff_t>(before), attachments_.end());
  return true;
}

void HomePage::set_launch_mode(bool chat, Cx& cx) {
  if (!agent_options_) return;
  auto pick = state::AgentPick::reconcile_with_providers(agent_pick_, *agent_options_);
  store_agent_pick(state::AgentPick::with_chat_mode(std::move(pick), chat, *agent_options_), cx);
}

void HomePage::save_composer_state(Cx& cx) {
  if (prefs_path_.empty()) return;
  state::HomePrefs prefs;
  prefs.target = target_;
  prefs.draft = composer_.read(cx.app()).text();
  prefs.attachments = attachments_;
  // Until the host has started the tab, what went out with it is still the user's only copy.
  if (starting_ && prefs.draft.empty() && prefs.attachments.empty()) {
    prefs.draft = starting_->text;
    prefs.attachments = starting_->attachments;
  }
  prefs.background = start_in_background_;
  prefs.agent = agent_pick_;
  // A failed write keeps the page working from what it holds.
  (void)prefs.save_to(prefs_path_);
}

void HomePage::store_start_in_background(bool value, Cx& cx) {
  start_in_background_ = value;
  save_composer_state(cx);
  cx.notify();
}

void HomePage::on_clear_click(Cx& cx) {
  forget_cleared_files();
  // Taken out first, so that the clearing below deletes none of them: an undo may still want them.
  auto files = std::exchange(attachments_, {});
  const bool with_text = !composer_.read(cx.app()).text().empty();
  clear_composer(cx);
  if (!files.empty()) cleared_files_ = ClearedFiles{std::move(files), with_text};
}

bool HomePage::take_back_clear(Cx& cx) {
  if (!cleared_files_ || !composer_.read(cx.app()).text().empty() || !attachments_.empty()) return false;
  attachments_ = std::exchange(cleared_files_, std::nullopt)->files;
  save_composer_state(cx);
  cx.notify();
  return true;
}

bool HomePage::take_back_removed_card(Cx& cx) {
  if (!removed_card_) return false;
  auto card = *std::exchange(removed_card_, std::nullopt);
  const auto at = std::min(card.index, attachments_.size());
  attachments_.insert(attachments_.begin() + static_cast<std::ptrdiff_t>(at), std::move(card.file));
  save_composer_state(cx);
  cx.notify();
  return true;
}

bool HomePage::take_back_paste(Cx& cx) {
  if (pasted_cards_.empty()) return false;
  for (const auto& file : std::exchange(pasted_cards_, {})) {
    const auto at = std::ranges::find(attachments_, file);
    if (at == attachments_.end()) continue;
    attachments_.erase(at);
    // An image's copy was made by the paste and no card names it any more.
    delete_pasted_copy(file);
  }
  save_composer_state(cx);
  cx.notify();
  return true;
}

void HomePage::forget_cleared_files() {
  pasted_cards_.clear();
  if (const auto card = std::exchange(removed_card_, std::nullopt)) delete_pasted_copy(card->file);
  if (!cleared_files_) return;
  const auto cleared = std::exchange(cleared_files_, std::nullopt);
  for (const auto& path : cleared->files) delete_pasted_copy(path);
}

void HomePage::clear_composer(Cx& cx) {
  // Images pasted into the composer were copies of ours; they go with it.
  for (const auto& path : std::exchange(attachments_, {})) delete_pasted_copy(path);
  composer_notice_.reset();
  clear_composer_text(cx);
  save_composer_state(cx);
  cx.notify();
}

void HomePage::start_from_composer(ui::Window&, Cx& cx) { start_from_composer(cx); }

std::optional<state::AgentPick> HomePage::effective_pick() const {
  if (!agent_options_) return std::nullopt;
  return state::AgentPick::reconcile_with_providers(agent_pick_, *agent_options_);
}

void HomePage::store_agent_options(records::AgentOptionsCatalog catalog, Cx& cx) {
  agent_options_ = std::move(catalog);
  agent_options_failure_.reset();
  cx.notify();
}

void HomePage::store_agent_pick(state::AgentPick pick, Cx& cx) {
  agent_pick_ = std::move(pick);
  save_composer_state(cx);
  cx.notify();
}

namespace {

// Under the button, its right edges aligned, 240 wide and never closer than 8 to the left edge.
ui::Point menu_point(const ui::Bounds& anchor, float z) {
  return {std::max(anchor.right() - 240 * z, 8 * z), anchor.bottom() + 4 * z};
}

views::ui::PickCallback pick_callback(Cx& cx) {
  return std::make_shared<const std::function<void(state::AgentPick, ui::Window&, ui::App&)>>(
      [weak = cx.weak_view()](state::AgentPick pick, ui::Window&, ui::App& app) {
        (void)weak.update(app, [&](HomePage& p, Cx& pcx) { p.on_agent_pick(std::move(pick), pcx); });
      });
}

}  // namespace

HomePage& HomePage::dismiss_open_menu(HomePage& page) {
  views::ui::close_menu_slot(page.open_menu_);
  page.open_menu_.reset();
  return page;
}

void HomePage::open_launch_menu(ui::Window& window, Cx& cx) {
  const auto pick = effective_pick();
  if (!pick) return;
  auto entries = views::ui::build_agent_launch_menu(*agent_options_, *pick, false, pick_callback(cx));
  open_menu_at(*agent_anchor_, std::move(entries), window, cx);
}

void HomePage::open_model_menu(ui::Window& window, Cx& cx) {
  const auto pick = effective_pick();
  if (!pick) return;
  auto entries = views::ui::build_agent_model_menu(agent_options_->providers, *pick, pick_callback(cx));
  if (entries.empty()) return;
  open_menu_at(*model_anchor_, std::move(entries), window, cx);
}

void HomePage::open_menu_at(const ui::Bounds& anchor, std::vector<views::menu::MenuEntry> entries, ui::Window& window,
                            Cx& cx) {
  const float z = theme::ui_zoom_factor(cx.app());
  auto opened = views::menu::open_popup_menu(menu_point(anchor, z), 240 * z, std::move(entries), window, cx,
                                             [](HomePage& page) { (void)dismiss_open_menu(page); });
  views::ui::close_menu_slot(open_menu_);
  open_menu_ = std::move(opened);
  cx.notify();
}

void HomePage::start_from_composer(Cx& cx) {
  const auto now = std::chrono::steady_clock::now();
  if (last_start_ && now - *last_start_ < kStartGuard) return;
  const std::string text(core::trim(composer_.read(cx.app()).text()));
  if (text.empty() && attachments_.empty()) return;
  // Nothing starts on a host that does not answer: the text and files stay in the composer.
  if (host_ && remote::connection::health(*host_).stuck) {
    composer_notice_ = "The host is not answering. What you typed stays here; start the agent once the host is back.";
    cx.notify();
    return;
  }
  last_start_ = now;
  composer_notice_.reset();
  cx.notify();
  const bool studio = state::page_prefs::app_mode() == records::AppMode::Studio;
  // The studio asks with the host's default agent: nothing goes out before the host named it.
  if (studio && !agent_options_) {
    last_start_.reset();
    return;
  }
  const bool foreground = !start_in_background_;
  // The agent part of the request: what the reconciled pick sets; in the studio a chat with the
  // host's default tool when it offers one, and no space.
  std::optional<json::Value> launch;
  std::optional<std::string> target;
  if (studio) {
    if (agent_options_) {
      const auto& o = *agent_options_;
      const auto tool = std::ranges::find(o.providers, o.default_tool, &records::AgentProviderOption::tool);
      if (tool != o.providers.end() && tool->chat) {
        json::Object chat;
        chat.insert("mode", "chat");
        launch = json::Value(std::move(chat));
      }
    }
  } else {
    target = effective_target();
    if (auto pick = effective_pick()) launch = state::AgentPick::launch_options(*pick, *agent_options_);
  }
  follow_up_start(attachments_, ComposerStart{text, target, launch, foreground}, cx);
  cx.notify();
}

void HomePage::follow_up_start(std::vector<std::filesystem::path> files, ComposerStart start, Cx& cx) {
  // The files go up first; their host paths are named in the prompt. The task holds no page: a
  // page closed meanwhile drops the answer.
  run_host_call(
      host_,
      [files = std::move(files)](const api::client::Client& api) {
        return upload_attachments_in_background(api, files);
      },
      [start = std::move(start)](HomePage& page, core::Result<std::vector<std::string>> uploaded, Cx& pcx) {
        page.finish_start(std::move(uploaded), start, pcx);
      },
      cx);
}

void HomePage::finish_start(core::Result<std::vector<std::string>> uploaded, ComposerStart start, Cx& cx) {
  if (!uploaded) {
    last_start_.reset();
    composer_notice_ = uploaded.error().message();
    cx.notify();
    return;
  }
  const auto kind = start.foreground ? page_event::StartKind::Foreground : page_event::StartKind::Background;
  // The composer empties at once, but what it held stays on disk and comes back when the host
  // does not start the tab (it may have gone away since the health check).
  starting_ = Starting{composer_.read(cx.app()).text(), std::exchange(attachments_, {})};
  composer_notice_.reset();
  clear_composer_text(cx);
  save_composer_state(cx);
  cx.notify();
  auto answered = [weak = cx.weak_view(), prefs_path = prefs_path_, sent = starting_->text](bool started, ui::App& app) {
    if (weak.update(app, [&](HomePage& p, Cx& pcx) { p.start_answered(started, pcx); })) return;
    // The page went meanwhile: a started tab takes its text out of the kept composer.
    if (!started || prefs_path.empty()) return;
    auto prefs = state::HomePrefs::load(prefs_path);
    if (prefs.draft != sent) return;
    prefs.draft.clear();
    prefs.attachments.clear();
    (void)prefs.save_to(prefs_path);
  };
  // Every uploaded file, pictures too, is named in the prompt by its place on the host; the
  // pictures also go with it as images, so that the agent sees them.
  std::string prompt = final_prompt(start.prompt, *uploaded);
  auto split = split_image_attachments(std::move(*uploaded));
  cx.emit(PageEvent{page_event::StartTab{start.target, std::move(prompt), std::move(split.images), kind,
                                         std::move(start.launch_options), std::move(answered)}});
  if (!start.foreground) {
    last_start_.reset();
    return;
  }
  // A foreground start holds off the next one for a while.
  guard_task_ = tasks::spawn_view_task(cx, [](tasks::ViewTask<HomePage> task) -> ui::Task<> {
    co_await task.timer(std::chrono::duration_cast<std::chrono::milliseconds>(kStartGuard));
    (void)task.update([](HomePage& p, Cx& c) { p.clear_last_start(c); });
  });
}

void HomePage::start_answered(bool started, Cx& cx) {
  if (!starting_) return;
  Starting sent = std::move(*std::exchange(starting_, std::nullopt));
  if (started) {
    // The pasted images went up with it; our copies go.
    for (const auto& path : sent.attachments) delete_pasted_copy(path);
  } else {
    const std::string typed = composer_.read(cx.app()).text();
    apply_saved_text(typed.empty() ? sent.text : sent.text + "\n" + typed, cx);
    sent.attachments.insert(sent.attachments.end(), attachments_.begin(), attachments_.end());
    attachments_ = std::move(sent.attachments);
    composer_notice_ = "The agent did not start. What you typed is back here; try again once the host answers.";
    last_start_.reset();
  }
  save_composer_state(cx);
  cx.notify();
}

void HomePage::on_attach_click(ui::Window& window, Cx& cx) {
  auto prompts = window.app().services().path_prompts;
  if (!prompts) return;
  ui::PathPromptOptions options;
  options.files = true;
  options.directories = false;
  options.multiple = true;
  options.prompt = "Attach";
  prompts->prompt_for_paths(options, [view = cx.weak_view(), &app = cx.app()](
                                         std::optional<std::vector<std::filesystem::path>> picked) {
    attach_picked_files(view, app, std::move(picked));
  });
}

void HomePage::attach_picked_files(const ui::WeakView<HomePage>& page, ui::App& app,
                                   std::optional<std::vector<std::filesystem::path>> picked) {
  // A cancelled or failed pick, or one of nothing, changes nothing and says nothing.
  if (!picked || picked->empty()) return;
  (void)page.update(app, [&](HomePage& p, Cx& cx) { p.add_attached_paths(*picked, cx); });
}

void HomePage::on_agent_row_click(std::string space_id, std::string tab_id, Cx& cx) {
  cx.emit(PageEvent{page_event::OpenSpace{std::move(space_id), std::move(tab_id), std::nullopt}});
}

void HomePage::open_home(Cx& cx) { cx.emit(PageEvent{page_event::Open{page_location::Home{}}}); }

core::Result<records::AgentOptionsCatalog> HomePage::load_agent_options_in_background(const api::client::Client& api) {
  return api::client::get_agent_options(api);
}

std::vector<std::filesystem::path> HomePage::keep_existing_attachments(std::vector<std::filesystem::path> paths) {
  // A path is kept when its own metadata can be read and it is neither a folder nor a link: a link
  // is not followed to what it names.
  std::erase_if(paths, [](const std::filesystem::path& p) {
    std::error_code ec;
    const auto st = std::filesystem::symlink_status(p, ec);
    return ec || !std::filesystem::exists(st) || std::filesystem::is_directory(st) || std::filesystem::is_symlink(st);
  });
  return paths;
}

core::Result<std::vector<std::string>> HomePage::upload_attachments_in_background(
    const api::client::Client& api, const std::vector<std::filesystem::path>& files) {
  if (files.empty()) return std::vector<std::string>{};
  // A file of this computer that cannot be read is said as itself, not as the host's failure.
  if (auto unreadable = api::client::unreadable_local_file(files)) return core::fail("Could not read " + *unreadable + ".");
  auto stored = api::client::upload_attachments(api, files);
  if (!stored) return core::fail(api::failure_sentence(stored.error()));
  return stored;
}

void HomePage::open_listing(ListingKind kind, Cx& cx) {
  cx.emit(PageEvent{page_event::Open{page_location::List{kind}}});
}

}  // namespace views::pages::home
