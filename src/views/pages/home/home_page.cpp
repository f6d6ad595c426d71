#include "views/pages/home/home_page.hpp"

#include <algorithm>
#include <unordered_set>

#include "api/client_agents.hpp"
#include "api/client_attachments.hpp"
#include "core/clock.hpp"
#include "core/text.hpp"
#include "core/unicode_case.hpp"
#include "views/model/agents/agent_pick.hpp"
#include "views/model/agents/agent_status.hpp"
#include "views/model/forge/forge.hpp"
#include "views/model/agents/labels.hpp"
#include "state/page_prefs.hpp"
#include "views/model/text/relative_time.hpp"
#include "views/blocks/chrome.hpp"
#include "views/blocks/context_meter.hpp"
#include "views/blocks/request_mark.hpp"
#include "views/blocks/rows.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/logos.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/status.hpp"
#include "views/blocks/tips.hpp"
#include "ui/kit/button.hpp"
#include "ui/kit/keys.hpp"
#include "ui/kit/tooltip.hpp"
#include "views/pages/home/attachments.hpp"
#include "views/blocks/entity_icon.hpp"
#include "views/blocks/hover_card.hpp"
#include "views/last_action.hpp"
#include "views/common/agent_menus.hpp"
#include "views/common/picker_bar.hpp"
#include "views/blocks/tooltips.hpp"
#include "views/menu/page_link.hpp"
#include "views/pages/home/home_order.hpp"
#include "views/model/wording/wording.hpp"
#include "views/task_frame.hpp"

namespace views::pages::home {

using blocks::hsla;
using blocks::Look;
using Cx = ui::Context<HomePage>;

namespace {

bool is_plain_file(const std::filesystem::path& p) {
  std::error_code ec;
  const auto st = std::filesystem::symlink_status(p, ec);
  return !ec && std::filesystem::is_regular_file(st);
}

bool is_readable_file(const std::filesystem::path& p) {
  std::error_code ec;
  const auto st = std::filesystem::status(p, ec);
  return !ec && std::filesystem::is_regular_file(st);
}

// The group's and the space's icons, drawn as the sidebar draws them, with the pictures it fetched.
ui::AnyElement render_group_icon(ui::App& app, const SpacePickerGroup& group, float size) {
  return entity_icon::render_icon(
      app, {group.appearance, group.name, entity_icon::picture_of(group.picture), entity_icon::IconKind::Folder}, size);
}

ui::AnyElement render_space_icon(ui::App& app, const SpacePickerRow& row, float size) {
  using entity_icon::IconKind;
  IconKind kind = IconKind::Space;
  if (row.draft) kind = IconKind::Terminal;
  else if (row.kind == records::SpaceKind::Brain) kind = IconKind::Brain;
  else if (row.kind == records::SpaceKind::Worktree) kind = IconKind::Worktree;
  return entity_icon::render_icon(app, {row.appearance, row.name, entity_icon::picture_of(row.picture), kind}, size);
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

}  // namespace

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
    : api_(std::move(api)), prefs_path_(std::move(prefs_path)), opened_at_(std::chrono::steady_clock::now()) {
  composer_ = cx.new_view<ui::kit::InputState>([](auto&) {
    ui::kit::InputState s;
    s.placeholder("Ask an agent to do something\u2026").multi_line(1, 8);
    return s;
  });
  const state::HomePrefs prefs = prefs_path_.empty() ? state::HomePrefs{} : state::HomePrefs::load(prefs_path_);
  if (!prefs.draft.empty())
    composer_.update(cx.app(), [&](ui::kit::InputState& s, auto& icx) { s.set_text(prefs.draft, icx); });
  subscriptions_.push_back(cx.template subscribe<ui::kit::InputChangeEvent>(composer_, [](HomePage& page, ui::View<ui::kit::InputState>&,
                                                      const ui::kit::InputChangeEvent&, Cx& pcx) {
    page.save_composer_state(pcx);
    pcx.notify();
  }));
  subscriptions_.push_back(cx.template subscribe<ui::kit::InputEnterEvent>(composer_, [](HomePage& page, ui::View<ui::kit::InputState>&,
                                                      const ui::kit::InputEnterEvent& e, Cx& pcx) {
    // Events reach the page outside any window; a start needs none.
    if (!e.secondary) page.start_from_composer(pcx);
  }));
  space_search_ = cx.new_view<ui::kit::InputState>([](auto&) {
    ui::kit::InputState s;
    s.placeholder("Search spaces\u2026");
    return s;
  });
  subscriptions_.push_back(cx.template subscribe<ui::kit::InputChangeEvent>(
      space_search_, [](HomePage&, ui::View<ui::kit::InputState>&, const ui::kit::InputChangeEvent&, Cx& pcx) {
        pcx.notify();
      }));
  subscriptions_.push_back(cx.template subscribe<ui::kit::InputEnterEvent>(
      space_search_, [](HomePage& page, ui::View<ui::kit::InputState>&, const ui::kit::InputEnterEvent&, Cx& pcx) {
        for (const auto& g : page.matching_target_groups(pcx.app()))
          if (!g.rows.empty()) return page.choose_target(g.rows.front().id, pcx);
      }));
  for (const auto& p : prefs.attachments)
    if (is_plain_file(p)) attachments_.push_back(p);
  target_ = prefs.target;
  agent_pick_ = prefs.agent;
  start_in_background_ = prefs.background;
  greeting_ = read_date_greeting();

  // The host's agent choices, once; a failure leaves the page without them and says nothing.
  options_task_ = tasks::start_view_task(
      cx, [api = api_] { return load_agent_options_in_background(api); },
      [](HomePage& page, core::Result<records::AgentOptionsCatalog> answer, Cx& pcx) {
        if (answer) page.store_agent_options(std::move(*answer), pcx);
      });
  // Nothing shows until the lists come or this delay passes, so a first load does not flash.
  settle_task_ = tasks::spawn_view_task(cx, [](tasks::ViewTask<HomePage> task) -> ui::Task<> {
    co_await task.timer(std::chrono::duration_cast<std::chrono::milliseconds>(kSettleDelay));
    (void)task.update([](HomePage& page, Cx& pcx) {
      page.settled_ = true;
      pcx.notify();
    });
  });
}

void HomePage::set_lists(HomeLists lists, bool loaded, Cx& cx) {
  // Studio mode shows chats only, and no terminal agents or review requests.
  if (state::page_prefs::current_app_mode() == records::AppMode::Studio) {
    std::vector<records::ConversationSummary> chats;
    for (const auto& c : lists.conversations)
      if (c.mode == records::ConversationMode::Chat) chats.push_back(c);
    lists.conversations = std::move(chats);
    lists.shell_agents.clear();
    lists.pull_request_groups.clear();
  }
  lists_ = std::move(lists);
  lists_loaded_ = loaded;
  cx.notify();
}

void HomePage::focus_composer_end(ui::Window& window, Cx& cx) {
  composer_.update(cx.app(), [&](ui::kit::InputState& s, auto& icx) {
    if (core::is_blank(s.text())) return;
    s.move_to(s.text().size(), false, icx);
    s.focus(window, icx);
  });
}

std::optional<std::string> HomePage::resolve_target() const {
  for (const auto& g : lists_.space_groups)
    for (const auto& r : g.rows)
      if (target_ && r.id == *target_) return target_;
  if (lists_.space_groups.empty() || lists_.space_groups.front().rows.empty()) return std::nullopt;
  return lists_.space_groups.front().rows.front().id;
}

bool HomePage::target_matches_query(std::string_view query, bool group_matched, const SpacePickerRow& row) {
  if (query.empty() || group_matched) return true;
  return core::to_lower_unicode(row.name).find(query) != std::string::npos;
}

std::optional<SpacePickerGroup> HomePage::filter_target_group(std::string_view query, const SpacePickerGroup& group) {
  const bool group_matched = !query.empty() && core::to_lower_unicode(group.name).find(query) != std::string::npos;
  SpacePickerGroup kept{group.name, {}};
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
  if (picker_open_)
    space_search_.update(cx.app(), [&](ui::kit::InputState& s, auto& icx) {
      s.set_text("", icx);
      s.focus(window, icx);
    });
  cx.notify();
}

void HomePage::add_attached_paths(const std::vector<std::filesystem::path>& paths, Cx& cx) {
  // A file the user picked or dropped is read through a link that leads to it; a folder, or a link
  // to one, is no attachment.
  for (const auto& p : paths)
    if (is_readable_file(p) && std::ranges::find(attachments_, p) == attachments_.end()) attachments_.push_back(p);
  save_composer_state(cx);
  cx.notify();
}

void HomePage::remove_attachment(std::size_t index, Cx& cx) {
  if (index < attachments_.size()) {
    const auto path = attachments_[index];
    attachments_.erase(attachments_.begin() + static_cast<std::ptrdiff_t>(index));
    delete_pasted_file(path, pasted_folder());
  }
  save_composer_state(cx);
  cx.notify();
}

std::filesystem::path HomePage::pasted_folder() const {
  return prefs_path_.empty() ? std::filesystem::path() : state::HomePrefs::pasted_folder(prefs_path_);
}

bool HomePage::accept_clipboard_items(const ui::ClipboardItem& item, Cx& cx) {
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(core::wall_now().time_since_epoch()).count();
  auto paths = clipboard_attachment_paths(item, pasted_folder(), now);
  if (paths.empty()) return false;
  add_attached_paths(paths, cx);
  return true;
}

void HomePage::set_launch_mode(bool chat, Cx& cx) {
  auto pick = effective_pick();
  if (!pick) return;
  pick->mode = chat ? std::optional<std::string>("chat") : std::nullopt;
  store_agent_pick(std::move(*pick), cx);
}

void HomePage::save_composer_state(Cx& cx) {
  if (prefs_path_.empty()) return;
  state::HomePrefs prefs;
  prefs.target = target_;
  prefs.draft = composer_.read(cx.app()).text();
  prefs.attachments = attachments_;
  prefs.background = start_in_background_;
  prefs.agent = agent_pick_;
  // A failed write keeps the page working from what it holds.
  (void)prefs.save_to(prefs_path_);
}

void HomePage::set_start_in_background(bool value, Cx& cx) {
  start_in_background_ = value;
  save_composer_state(cx);
  cx.notify();
}

void HomePage::clear_composer(Cx& cx) {
  // Images pasted into the composer were copies of ours; they go with it.
  for (const auto& path : std::exchange(attachments_, {})) delete_pasted_file(path, pasted_folder());
  composer_notice_.reset();
  composer_.update(cx.app(), [](ui::kit::InputState& s, auto& icx) { s.set_text("", icx); });
  save_composer_state(cx);
  cx.notify();
}

void HomePage::start_from_composer(ui::Window&, Cx& cx) { start_from_composer(cx); }

std::optional<state::AgentPick> HomePage::effective_pick() const {
  if (!agent_options_) return std::nullopt;
  return state::agent_pick::reconcile_with_providers(agent_pick_, *agent_options_);
}

void HomePage::store_agent_options(records::AgentOptionsCatalog catalog, Cx& cx) {
  agent_options_ = std::move(catalog);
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

views::common::PickCallback pick_callback(Cx& cx) {
  return std::make_shared<const std::function<void(state::AgentPick, ui::Window&, ui::App&)>>(
      [weak = cx.weak_view()](state::AgentPick pick, ui::Window&, ui::App& app) {
        (void)weak.update(app, [&](HomePage& p, Cx& pcx) { p.on_agent_pick(std::move(pick), pcx); });
      });
}

}  // namespace

void HomePage::dismiss_open_menu(Cx& cx) {
  open_menu_.close(nullptr, cx.app());
  cx.notify();
}

void HomePage::open_launch_menu(ui::Window& window, Cx& cx) {
  const auto pick = effective_pick();
  if (!pick) return;
  auto entries = views::common::build_agent_launch_menu(*agent_options_, *pick, false, pick_callback(cx));
  open_menu_at(*agent_anchor_, std::move(entries), window, cx);
}

void HomePage::open_model_menu(ui::Window& window, Cx& cx) {
  const auto pick = effective_pick();
  if (!pick) return;
  auto entries = views::common::build_agent_model_menu(agent_options_->providers, *pick, pick_callback(cx));
  if (entries.empty()) return;
  open_menu_at(*model_anchor_, std::move(entries), window, cx);
}

void HomePage::open_menu_at(const ui::Bounds& anchor, std::vector<views::menu::MenuEntry> entries, ui::Window& window,
                            Cx& cx) {
  const float z = theme::ui_zoom_factor(cx.app());
  views::menu::open_popup_menu_at(open_menu_, menu_point(anchor, z), ui::Corner::TopLeft, 240 * z, std::move(entries),
                                  window, cx.app(), [weak = cx.weak_view()](ui::App& app) {
                                    (void)weak.update(app, [](HomePage& p, Cx& pcx) { p.dismiss_open_menu(pcx); });
                                  });
  cx.notify();
}

void HomePage::start_from_composer(Cx& cx) {
  const auto now = std::chrono::steady_clock::now();
  if (last_start_ && now - *last_start_ < kStartGuard) return;
  const std::string text(core::trim(composer_.read(cx.app()).text()));
  if (text.empty() && attachments_.empty()) return;
  last_start_ = now;
  composer_notice_.reset();
  cx.notify();
  const bool studio = state::page_prefs::current_app_mode() == records::AppMode::Studio;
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
    target = resolve_target();
    if (auto pick = effective_pick()) launch = state::agent_pick::launch_options(*pick, *agent_options_);
  }
  // The files go up first; their host paths are named in the prompt.
  auto files = attachments_;
  tasks::start_view_task(
      cx,
      [api = api_, files = std::move(files)] { return upload_attachments_in_background(api, files); },
      [text, target, launch, foreground](HomePage& page, core::Result<std::vector<std::string>> uploaded, Cx& pcx) {
        if (!uploaded) {
          page.last_start_.reset();
          page.composer_notice_ = uploaded.error().message();
          pcx.notify();
          return;
        }
        pcx.emit(PageEvent{page_event::StartTab{target, final_prompt(text, *uploaded), {}, foreground ? page_event::StartKind::Foreground : page_event::StartKind::Background, launch}});
        page.clear_composer(pcx);
        if (!foreground) page.last_start_.reset();
        else {
          page.guard_task_ = tasks::spawn_view_task(pcx, [](tasks::ViewTask<HomePage> task) -> ui::Task<> {
            co_await task.timer(std::chrono::duration_cast<std::chrono::milliseconds>(kStartGuard));
            (void)task.update([](HomePage& p, Cx& c) {
              p.last_start_.reset();
              c.notify();
            });
          });
        }
      })
      .detach();
  cx.notify();
}

// ---- render ----

ui::AnyElement HomePage::render_space_label(const std::string& space_id, Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  // A space listed under another (a worktree under its repository) is named by its top-level row.
  for (const auto& g : lists_.space_groups) {
    for (std::size_t i = 0; i < g.rows.size(); ++i) {
      if (g.rows[i].id != space_id) continue;
      std::size_t root = i;
      while (root > 0 && g.rows[root].depth != 0) --root;
      const auto& r = g.rows[root];
      // The name gives way (cut with an ellipsis) before the row's other texts are pushed out.
      auto label = ui::div().flex_row().items_center().gap(look.px(4)).min_w(ui::px(0)).overflow_hidden();
      if (lists_.space_groups.size() >= 2)
        label = std::move(label)
                    .child(render_group_icon(cx.app(), g, look.zoomed(14)))
                    .child(ui::div().text_color(hsla(c.fg_muted())).child(blocks::render_truncated_text(g.name)))
                    .child(ui::div().text_color(hsla(c.fg_faint())).child("\u203a"));
      // A name from the host, on one line and cut to what a row can show.
      return std::move(label).child(render_space_icon(cx.app(), r, look.zoomed(12))).child(blocks::render_truncated_text(r.name));
    }
  }
  const auto* space = find_space(lists_.spaces, space_id);
  std::string name = space ? space->name : "Removed space";
  if (space && space->kind == records::SpaceKind::Brain) name = "Documents";
  return ui::div().min_w(ui::px(0)).overflow_hidden().child(blocks::render_truncated_text(std::move(name)));
}

ui::Div render_list_item(ui::App& app, std::string id, ui::AnyElement leading, std::string title, ui::AnyElement detail,
                         std::vector<ui::AnyElement> trailing) {
  const Look look(app);
  const auto& c = look.c();
  auto row = blocks::build_hover_card(app, std::move(id))
                 .flex_row()
                 .items_center()
                 .h(look.px(40))
                 .gap(ui::rems(0.5f))
                 .child(std::move(leading))
                 .child(ui::div()
                            .flex_col()
                            .flex_1()
                            .min_w(ui::px(0))
                            .child(ui::div()
                                       .text_size(look.px(13))
                                       .text_color(hsla(c.fg()))
                                       .max_w(look.px(500))
                                       .child(blocks::render_truncated_text(std::move(title))))
                            .child(ui::div()
                                       .text_size(look.px(12))
                                       .text_color(hsla(c.fg_subtle()))
                                       .min_w(ui::px(0))
                                       .overflow_hidden()
                                       .child(std::move(detail))));
  for (auto& t : trailing) row = std::move(row).child(std::move(t));
  return row;
}

namespace {
}  // namespace

namespace {
// The waiting mark of an idle agent queued or sent to the background; else its activity, with the
// done mark for an idle one whose steps are all done and that was not looked at since.
ui::AnyElement conversation_glyph(ui::App& app, const records::ConversationSummary& c, float size) {
  return blocks::make_row_state_icon(app, state::agent_status::classify(c), size);
}

// The status glyph of an agent row, under `id`, with the agent's name and status phrase as its hover
// tooltip; the phrase is worded when the tooltip opens, so a wait's elapsed time is current.
ui::AnyElement status_glyph(const std::string& id, ui::AnyElement icon, std::optional<std::string> seat,
                            std::optional<std::string> tool, state::agent_status::AgentStatusSnapshot snapshot) {
  ui::kit::TooltipBuilder build = [seat = std::move(seat), tool = std::move(tool),
                                   snapshot = std::move(snapshot)](ui::Window& w, ui::App& app) {
    const std::int64_t now_ms = core::unix_millis(core::wall_now());
    auto d = state::agent_status::describe_row(seat, tool, snapshot, now_ms);
    return views::common::PlaceHint::build_tooltip(std::move(d.name), std::move(d.phrase))(w, app);
  };
  // The glyph's own tooltip silences the row's while the pointer is on it, as an element tooltip.
  return blocks::TipDiv(ui::div().id(id).flex_none().flex_row().items_center().child(std::move(icon)), id,
                        std::move(build), blocks::TipRule::Element);
}

// A terminal agent is known by its activity alone: no wait, action, end or loss.
state::agent_status::AgentStatusSnapshot activity_only(records::AgentActivity activity) {
  state::agent_status::AgentStatusSnapshot s;
  s.activity = activity;
  return s;
}

// A conversation's glyph with its status tooltip, named after its seat.
ui::AnyElement conversation_status_glyph(ui::App& app, const std::string& id, const records::ConversationSummary& c,
                                         float size) {
  return status_glyph(id, conversation_glyph(app, c, size), c.seat.empty() ? std::nullopt : std::optional(c.seat),
                      std::nullopt, state::agent_status::conversation_snapshot(c));
}

std::string steps_text(const records::ConversationSummary& c) {
  const auto done = std::ranges::count_if(c.steps, [](const auto& s) { return s.done; });
  return std::to_string(done) + "/" + std::to_string(c.steps.size());
}
}  // namespace

std::string request_number_label(const records::PullRequestSummary& pr) {
  std::string label = (state::is_gitlab_url(pr.url) ? "!" : "#") + std::to_string(pr.number);
  if (pr.status == records::PullRequestStatus::Draft) label += " \u00b7 draft";
  return label;
}

std::string recent_conversation_detail(const records::ConversationSummary& c, std::int64_t now_ms) {
  const std::string age = state::relative_time::format_ago(c.last_activity_at, now_ms);
  return c.steps.empty() ? age : steps_text(c) + " \u00b7 " + age;
}

namespace {
// The place label of a row, and the context meter after it when the agent reports one.
ui::Div place_and_meter(ui::AnyElement place, const std::optional<double>& percent, const Look& look, ui::App& app) {
  // At most part of the row: a long space name leaves the title its room.
  auto group = ui::div()
                   .flex_row()
                   .items_center()
                   .max_w(ui::relative(0.4f))
                   .min_w(ui::px(0))
                   .gap(ui::rems(0.25f))
                   .text_size(look.px(12))
                   .text_color(hsla(look.c().fg_subtle()))
                   .child(std::move(place));
  if (percent) group = std::move(group).child(blocks::render_context_meter(app, *percent));
  return group;
}
}  // namespace

std::vector<ui::AnyElement> build_row_detail_text(ui::App& app, const std::vector<std::optional<std::string>>& details) {
  const Look look(app);
  std::vector<ui::AnyElement> out;
  for (const auto& text : details) {
    if (!text) break;
    out.push_back(ui::div().flex_none().text_size(look.px(12)).text_color(hsla(look.c().fg_faint())).child(ui::text(*text)));
  }
  return out;
}

ui::AnyElement HomePage::render_recent_conversation_row(const records::ConversationSummary& c, std::int64_t now_ms,
                                                        Cx& cx) {
  const Look look(cx.app());
  const std::string key = c.id + "-r";
  return render_list_item(cx.app(), "home-conversation-" + key,
                   conversation_status_glyph(cx.app(), "home-glyph-" + key, c, look.zoomed(14)),
                   state::labels::display_label(c),
                   ui::div().text_color(hsla(look.c().fg_faint())).child(ui::text(recent_conversation_detail(c, now_ms)).truncate()),
                   {})
      .child(place_and_meter(render_space_label(c.space_id, cx), c.context_percent, look, cx.app()))
      .on_click(cx.listener([space = c.space_id, tab = c.tab ? std::optional(c.tab->id) : std::nullopt,
                             id = c.id](HomePage&, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
        pcx.emit(PageEvent{page_event::OpenSpace{space, tab, id}});
      }));
}

void HomePage::build_document_rows(const std::vector<const records::DocumentEntry*>& documents, std::int64_t now_ms,
                                   std::vector<ui::AnyElement>& rows, Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  for (const auto* d : documents) {
    rows.push_back(render_list_item(cx.app(), "home-doc-" + d->id, blocks::make_icon("document", look.zoomed(14), hsla(c.fg_subtle())),
                             d->title.empty() ? std::string("Untitled") : d->title,
                             ui::div().text_color(hsla(c.fg_faint())).child(state::relative_time::format_ago(d->updated_at, now_ms)), {})
                       .on_click(cx.listener([id = d->id](HomePage&, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
                         pcx.emit(PageEvent{page_event::Open{page_location::Document{id}}});
                       })));
    // The row is also a link to the document's page (drag, middle click, "Open in new tab").
    rows.back() = page_link::make_page_link("home-doc-link-" + d->id, std::move(rows.back()),
                                            records::SavedPage(records::saved_page::Document{d->id}),
                                            d->title.empty() ? std::string("Untitled") : d->title);
  }
}

namespace {
// What a home card shows through its 40 % `control` fill over the page's `panel`, as one opaque
// colour: the state badge is cut out of the logo in it, so the card seems to run through the ring.
ui::Hsla card_ground(const theme::ThemeColors& c) {
  const ui::Rgba ink = ui::to_rgba(hsla(c.control())), ground = ui::to_rgba(hsla(c.panel()));
  const float a = std::clamp(ink.a * 0.4f, 0.0f, 1.0f);
  return ui::to_hsla({ink.r * a + ground.r * (1 - a), ink.g * a + ground.g * (1 - a), ink.b * a + ground.b * (1 - a), 1});
}
}  // namespace

ui::AnyElement HomePage::render_pull_request_row(const records::PullRequestSummary& pr, const std::string& space_id,
                                                 std::int64_t now_ms, Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  const std::string row_name = "home-pr-row-" + pr.url;
  const std::string_view state = pr.status == records::PullRequestStatus::Draft    ? "draft"
                                 : pr.status == records::PullRequestStatus::Merged ? "merged"
                                 : pr.status == records::PullRequestStatus::Closed ? "closed"
                                                                                   : "open";
  // The forge's mark with the state badge, which names the state and kind when hovered.
  auto mark = blocks::render_pull_request_mark(cx.app(), "home-pr-mark-" + pr.url, pr.url, state, card_ground(c),
                                               blocks::BadgeHover{row_name, hsla(c.hover())});
  return render_list_item(cx.app(), "home-pr-" + pr.url, std::move(mark), pr.title,
                   ui::div().text_color(hsla(c.fg_faint())).child(state::relative_time::format_ago(pr.updated_at, now_ms)),
                   {})
      .group(row_name)
      .child(ui::div()
                 .flex_row()
                 .items_center()
                 .gap(ui::rems(0.25f))
                 .text_size(look.px(12))
                 .text_color(hsla(c.fg_subtle()))
                 .child(render_space_label(space_id, cx))
                 .child(ui::div().id("home-pr-number-" + pr.url).text_color(hsla(c.fg_muted())).child(request_number_label(pr))))
      // The request opens on its forge, in the browser.
      .on_click(cx.listener([url = pr.url](HomePage&, const ui::ClickEvent&, ui::Window& w, Cx&) {
        if (auto opener = w.app().services().opener) (void)opener->open_url(url);
      }));
}

ui::AnyElement HomePage::render_conversation_row(const records::ConversationSummary& c, Cx& cx) {
  const Look look(cx.app());
  ui::AnyElement icon = conversation_status_glyph(cx.app(), "home-glyph-" + c.id, c, look.zoomed(14));
  auto detail = ui::div().flex_row().items_center().gap(ui::rems(0.25f)).child(render_space_label(c.space_id, cx));
  const auto faint = hsla(look.c().fg_faint());
  if (c.last_action && !c.last_action->empty()) {
    detail = std::move(detail)
                 .child(ui::div().text_color(faint).child(ui::text("\u00b7")))
                 .child(views::last_action::render_last_action_line(cx.app(), *c.last_action, look.zoomed(12), faint));
  } else if (const std::optional<std::string> detail_text = c.last_action ? c.last_action : c.summary) {
    // An empty last action still wins over the summary: the agent has moved on from it.
    detail = std::move(detail).child(
        ui::div().text_color(faint).min_w(ui::px(0)).child(ui::text("\u00b7 " + *detail_text).truncate()));
  }
  if (c.context_percent) detail = std::move(detail).child(blocks::render_context_meter(cx.app(), *c.context_percent));
  std::optional<std::string> steps;
  if (!c.steps.empty()) {
    const auto done = std::ranges::count_if(c.steps, [](const auto& s) { return s.done; });
    steps = std::to_string(done) + "/" + std::to_string(c.steps.size());
  }
  return render_list_item(cx.app(), "home-conversation-" + c.id, std::move(icon),
                   state::labels::display_label(c), std::move(detail), build_row_detail_text(cx.app(), {steps}))
      .on_click(cx.listener([space = c.space_id, tab = c.tab ? std::optional(c.tab->id) : std::nullopt,
                             id = c.id](HomePage&, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
        pcx.emit(PageEvent{page_event::OpenSpace{space, tab, id}});
      }));
}

ui::AnyElement HomePage::render_shell_agent_row(const records::ShellAgent& a, Cx& cx) {
  const Look look(cx.app());
  auto detail = ui::div()
                    .flex_row()
                    .items_center()
                    .gap(ui::rems(0.25f))
                    .child(render_space_label(a.space_id, cx))
                    .child(ui::div().text_color(hsla(look.c().fg_faint())).child("\u00b7 tab " + a.location));
  return render_list_item(cx.app(), "home-shell-" + a.pane_id,
                   status_glyph("home-glyph-" + a.pane_id,
                                blocks::make_agent_status_icon(cx.app(), a.activity, look.zoomed(14)),
                                std::nullopt, a.tool, activity_only(a.activity)),
                   a.make_display_name(), std::move(detail), {})
      .on_click(cx.listener([space = a.space_id, tab = a.tab_id](HomePage& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
        p.on_agent_row_click(space, tab, pcx);
      }));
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
    if (!picked || picked->empty()) return;
    (void)view.update(app, [&](HomePage& p, Cx& c2) { p.add_attached_paths(*picked, c2); });
  });
}

void HomePage::on_agent_row_click(std::string space_id, std::string tab_id, Cx& cx) {
  cx.emit(PageEvent{page_event::OpenSpace{std::move(space_id), std::move(tab_id), std::nullopt}});
}

void HomePage::open_home(Cx& cx) { cx.emit(PageEvent{page_event::Open{page_location::Home{}}}); }

core::Result<records::AgentOptionsCatalog> HomePage::load_agent_options_in_background(const api::client::Client& api) {
  return api::client::get_agent_options(api);
}

core::Result<std::vector<std::string>> HomePage::upload_attachments_in_background(
    const api::client::Client& api, const std::vector<std::filesystem::path>& files) {
  if (files.empty()) return std::vector<std::string>{};
  return api::client::upload_attachments(api, files);
}

void HomePage::open_listing(ListKind kind, Cx& cx) {
  cx.emit(PageEvent{page_event::Open{page_location::List{kind}}});
}

ui::AnyElement HomePage::listing_link(std::string section, ListKind kind, Cx& cx) {
  const Look look(cx.app());
  auto text = ui::div()
                  .id("home-all-" + section)
                  .text_color(hsla(look.c().fg_faint()))
                  .cursor_pointer()
                  .hover(ui::HoverStyle().text_color(hsla(look.c().fg_muted())));
  const PageLocation location{page_location::List{kind}};
  return page_link::make_page_link_with_action(
      "home-all-link-" + section, std::move(text).child("View all"), location.to_saved_page(), section,
      [weak = cx.weak_view(), kind](ui::Window&, ui::App& app) {
        (void)weak.update(app, [&](HomePage& p, Cx& pcx) { p.on_listing_link_click(kind, pcx); });
      });
}

ui::AnyElement HomePage::render_section(std::string title, std::optional<std::size_t> count,
                                        std::optional<ListKind> link, std::vector<ui::AnyElement> rows, Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  auto header = ui::div()
                    .flex_row()
                    .items_center()
                    .gap(look.px(6))
                    .text_size(look.px(12))
                    .text_color(hsla(c.fg_subtle()))
                    .child(ui::text(title));
  if (count) header = std::move(header).child(ui::div().text_color(hsla(c.fg_faint())).child(std::to_string(*count)));
  if (link) header = std::move(header).child(ui::div().flex_1()).child(listing_link(title, *link, cx));
  return ui::div()
      .id("home-section-" + title)
      .flex_col()
      .w_full()
      .gap(look.px(8))
      .min_w(ui::px(0))
      .child(std::move(header))
      .child(blocks::render_card(cx.app(), std::move(rows)));
}

void HomePage::render_attachment_chips(std::vector<ui::AnyElement>& out, Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  for (std::size_t i = 0; i < attachments_.size(); ++i) {
    const auto& path = attachments_[i];
    const AttachmentFacts facts = attachment_facts(path);
    const std::string group = "home-attachment-" + std::to_string(i);
    auto chip = ui::div().group(group).relative().flex_none();
    if (facts.image) {
      chip = std::move(chip).child(
          ui::div()
              .id("home-view-" + std::to_string(i))
              .size(look.px(64))
              .rounded(look.px(8))
              .overflow_hidden()
              .cursor_pointer()
              .child(ui::img(ui::ImageSource::file(path.string())).object_fit(ui::ObjectFit::Cover).size_full())
              .child(ui::div()
                         .absolute()
                         .top(ui::px(0))
                         .left(ui::px(0))
                         .size(look.px(64))
                         .rounded(look.px(8))
                         .border_1()
                         .border_color(hsla(c.line())))
              .on_click([path](const ui::ClickEvent&, ui::Window& w, ui::App&) { open_image_viewer(path, w); }))
                 // A ring in the composer's own colour sets the picture off from its neighbours.
                 .child(ui::div()
                            .id("home-attachment-ring-" + std::to_string(i))
                            .absolute()
                            .top(look.px(-4))
                            .left(look.px(-4))
                            .size(look.px(72))
                            .rounded(look.px(12))
                            .border(look.zoomed(4))
                            .border_color(hsla(c.panel())));
    } else {
      chip = std::move(chip).child(
          ui::div()
              .w(look.px(224))
              .h(look.px(64))
              .rounded(look.px(8))
              .border_1()
              .border_color(hsla(c.line()))
              .bg(hsla(c.control()))
              .px(ui::rems(0.5f))
              .flex_row()
              .items_center()
              .gap(look.px(10))
              .child(ui::div()
                         .flex_none()
                         .size(look.px(36))
                         .rounded(look.px(6))
                         .bg(hsla(c.accent()).scale_alpha(0.15f))
                         .flex_row()
                         .items_center()
                         .justify_center()
                         .child(blocks::make_icon("document", look.zoomed(16), hsla(c.accent()))))
              .child(ui::div()
                         .flex_col()
                         .flex_1()
                         .min_w(ui::px(0))
                         .child(ui::div()
                                    .text_size(look.px(12))
                                    .font_weight(500)
                                    .text_color(hsla(c.fg()))
                                    .child(ui::text(facts.name).truncate()))
                         .child(ui::div()
                                    .id("home-attachment-detail-" + std::to_string(i))
                                    .text_size(look.px(11))
                                    .text_color(hsla(c.fg_muted()))
                                    .child(ui::text(facts.detail).truncate()))));
    }
    // The badge shows while the pointer is over its chip; its click stays with it.
    chip = std::move(chip).child(
        ui::div()
            .id("home-unattach-" + std::to_string(i))
            .absolute()
            .top(look.px(-6))
            .right(look.px(-6))
            .size(look.px(20))
            .rounded_full()
            .border_1()
            .border_color(hsla(c.line()))
            .bg(hsla(c.panel()))
            .flex_row()
            .items_center()
            .justify_center()
            .cursor_pointer()
            .opacity(0)
            .group_hover(group, ui::HoverStyle().opacity(1))
            .child(blocks::make_icon("close", look.zoomed(10), hsla(c.fg_muted())))
            .on_click(cx.listener([i](HomePage& p, const ui::ClickEvent&, ui::Window& w, Cx& pcx) {
              w.stop_propagation();
              p.remove_attachment(i, pcx);
            })));
    out.push_back(std::move(chip));
  }
}

namespace {

// A square 26 × 26 icon button with a tooltip.
ui::AnyElement icon_button(const Look& look, std::string id, std::string_view icon, std::string tip,
                           ui::Handler<ui::ClickEvent> on_click) {
  auto box = blocks::build_icon_button(look, {id, icon, hsla(look.c().fg_subtle()), 26, 14, 6.0f})
                 .on_click(std::move(on_click));
  return blocks::TipDiv(std::move(box), id + "-tip", ui::kit::text_tooltip(std::move(tip)), blocks::TipRule::Element);
}

// One segment of the Terminal/Chat switch: selected, or plain with its action.
ui::AnyElement view_segment(const Look& look, std::string_view icon, std::string label, bool selected,
                            std::optional<ui::Handler<ui::ClickEvent>> on_click) {
  const auto& c = look.c();
  auto pill = ui::div()
                  .id("home-view-" + label)
                  .flex_row()
                  .items_center()
                  .gap(look.px(4))
                  .h(look.px(22))
                  .px(look.px(8))
                  .rounded_full()
                  .text_size(look.px(12))
                  .text_color(hsla(selected ? c.fg() : c.fg_subtle()))
                  .child(blocks::make_icon(icon, look.zoomed(12), hsla(selected ? c.fg() : c.fg_subtle())))
                  .child(ui::text(std::move(label)));
  if (selected) return std::move(pill).bg(hsla(c.control_active()));
  if (on_click)
    pill = std::move(pill).cursor_pointer().hover(ui::HoverStyle().bg(hsla(c.hover()))).on_click(std::move(*on_click));
  return pill;
}

}  // namespace

ui::AnyElement HomePage::render_composer(ui::Window& window, Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  const bool studio = state::page_prefs::current_app_mode() == records::AppMode::Studio;
  const bool starting = last_start_.has_value();
  const bool has_content = !core::is_blank(composer_.read(cx.app()).text()) || !attachments_.empty();

  // The agent chooser on the box's top edge, once the host's choices are in (the studio starts
  // chats with the host's default agent).
  std::optional<ui::AnyElement> chooser;
  if (!studio && agent_options_) {
    const auto pick = effective_pick();
    const auto provider = std::ranges::find(agent_options_->providers, pick->tool, &records::AgentProviderOption::tool);
    views::common::PickerBar pickers;
    if (provider != agent_options_->providers.end() && provider->chat) {
      const bool chat = pick->mode == "chat";
      auto segment = [&](std::string_view icon, std::string label, bool is_chat) {
        std::optional<ui::Handler<ui::ClickEvent>> click;
        if (!starting)
          click = cx.listener([is_chat](HomePage& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
            p.set_launch_mode(is_chat, pcx);
          });
        return view_segment(look, icon, std::move(label), chat == is_chat, std::move(click));
      };
      pickers.leading = ui::div()
                            .flex_row()
                            .items_center()
                            .gap(ui::rems(0.25f))
                            .child(segment("terminal", "Terminal", false))
                            .child(segment("comment", "Chat", true));
    }
    pickers.id_prefix = "home";
    pickers.providers = agent_options_->providers;
    pickers.pick = *pick;
    pickers.agent_bounds = agent_anchor_;
    pickers.model_bounds = model_anchor_;
    pickers.menu_open = open_menu_.is_open();
    pickers.on_agent_click = [weak = cx.weak_view()](ui::Window& w, ui::App& app) {
      (void)weak.update(app, [&](HomePage& p, Cx& pcx) { p.open_launch_menu(w, pcx); });
    };
    pickers.on_model_click = [weak = cx.weak_view()](ui::Window& w, ui::App& app) {
      (void)weak.update(app, [&](HomePage& p, Cx& pcx) { p.open_model_menu(w, pcx); });
    };
    chooser = views::common::render_agent_model_pickers(cx.app(), std::move(pickers));
  }

  // The target-space button names the target, with its group when there are several.
  auto left = ui::div().flex_row().items_center().gap(look.px(6)).flex_shrink(1).min_w(ui::px(0));
  if (!studio) {
    const auto target = resolve_target();
    std::string label = "Documents";
    ui::AnyElement icon =
        entity_icon::render_icon(cx.app(), {std::nullopt, label, std::nullopt, entity_icon::IconKind::Brain}, look.zoomed(12));
    bool found = false;
    for (const auto& g : lists_.space_groups) {
      for (const auto& r : g.rows)
        if (target && r.id == *target) {
          label = lists_.space_groups.size() > 1 ? r.name + " \u00b7 " + g.name : r.name;
          icon = render_space_icon(cx.app(), r, look.zoomed(12));
          found = true;
          break;
        }
      if (found) break;
    }
    auto button = ui::div()
                      .id("home-space-picker")
                      .flex_row()
                      .items_center()
                      .gap(ui::rems(0.25f))
                      .h(look.px(26))
                      .px(ui::rems(0.5f))
                      .rounded(look.px(6))
                      .border_1()
                      .border_color(hsla(c.line()))
                      .bg(hsla(picker_open_ ? c.hover() : c.control()))
                      .text_size(look.px(12))
                      .text_color(hsla(c.fg_muted()))
                      .cursor_pointer()
                      .hover(ui::HoverStyle().bg(hsla(c.hover())))
                      .min_w(ui::px(0))
                      .child(ui::canvas([cell = picker_anchor_](ui::Bounds b, ui::Window&, ui::App&) { *cell = b; })
                                 .absolute()
                                 .top(ui::px(0))
                                 .left(ui::px(0))
                                 .size_full())
                      // Only the name gives way in a narrow composer: the icons keep their size.
                      .child(ui::div().flex_none().flex_row().items_center().child(std::move(icon)))
                      .child(ui::div().max_w(look.px(240)).min_w(ui::px(0)).flex_shrink(1).overflow_hidden().child(
                          blocks::render_truncated_text(label)))
                      .child(ui::div().flex_none().flex_row().items_center().child(
                          blocks::make_icon("chevron-down", look.zoomed(12), hsla(c.fg_faint()))))
                      .on_click(cx.listener([](HomePage& p, const ui::ClickEvent&, ui::Window& w, Cx& pcx) {
                        p.on_space_picker_toggle(w, pcx);
                      }));
    if (picker_open_)
      button = std::move(button).relative().child(
          ui::div().absolute().left(ui::px(0)).top(look.px(30)).child(
              ui::deferred(ui::anchored().snap_to_window_with_margin(look.zoomed(8)).child(render_space_picker(cx)))
                  .priority(300)));
    left = std::move(left).child(std::move(button));
  }
  left = std::move(left).child(icon_button(look, "home-attach", "paperclip", "Attach files",
                                           cx.listener([](HomePage& p, const ui::ClickEvent&, ui::Window& w, Cx& pcx) {
                                             p.on_attach_click(w, pcx);
                                           })));

  auto right = ui::div().flex_row().items_center().gap(look.px(6)).flex_none();
  if (has_content && !starting)
    right = std::move(right).child(icon_button(look, "home-clear", "trash", "Clear all",
                                               cx.listener([](HomePage& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
                                                 p.on_clear_click(pcx);
                                               })));
  const bool can_start = has_content && !starting && !(studio && !agent_options_);
  right = std::move(right).child(ui::kit::button("home-ask", studio ? "Ask" : "Start agent")
                                     .primary()
                                     .size(ui::kit::ButtonSize::Small)
                                     .loading(starting)
                                     .disabled(!can_start)
                                     .on_click(cx.listener([](HomePage& p, const ui::ClickEvent&, ui::Window& w, Cx& pcx) {
                                       p.start_from_composer(w, pcx);
                                     })));

  std::vector<ui::AnyElement> chips;
  render_attachment_chips(chips, cx);
  auto box = ui::div()
                 .id("home-composer")
                 .flex_col()
                 .gap(ui::rems(0.5f))
                 .rounded(look.px(12))
                 .border_1()
                 .border_color(hsla(drop_over_ && window.active_drag<ui::ExternalPaths>() ? c.accent() : c.line()))
                 .bg(hsla(c.panel()))
                 .pt(ui::rems(0.5f))
                 .px(ui::rems(0.75f))
                 .pb(look.px(10))
                 // Copied files and images become attachments; anything else pastes as text.
                 .capture_action<ui::kit::input::Paste>(
                     cx.listener([](HomePage& p, const ui::kit::input::Paste&, ui::Window& w, Cx& pcx) {
                       // Only a paste into the composer's text: the picker's search field pastes as usual.
                       if (p.composer_.read(pcx.app()).focus_handle().is_focused(w)) {
                         const auto item = pcx.app().clipboard().read();
                         if (item && p.accept_clipboard_items(*item, pcx)) return;
                       }
                       w.propagate();
                     }))
                 .on_drag_move<ui::ExternalPaths>(
                     cx.listener([](HomePage& p, const ui::DragMoveEvent<ui::ExternalPaths>& e, ui::Window&, Cx& pcx) {
                       const bool over = e.bounds.contains(e.position);
                       if (over == p.drop_over_) return;
                       p.drop_over_ = over;
                       pcx.notify();
                     }))
                 .on_drop<ui::ExternalPaths>(
                     cx.listener([](HomePage& p, const ui::ExternalPaths& dropped, ui::Window&, Cx& pcx) {
                       p.drop_over_ = false;
                       std::vector<std::filesystem::path> paths(dropped.paths.begin(), dropped.paths.end());
                       p.add_attached_paths(paths, pcx);
                     }));
  if (!chips.empty()) {
    auto row = ui::div().flex_row().flex_wrap().gap(ui::rems(0.5f)).py(ui::rems(0.25f));
    for (auto& chip : chips) row = std::move(row).child(std::move(chip));
    box = std::move(box).child(std::move(row));
  }
  box = std::move(box)
            .child(ui::kit::text_input(composer_).id("home-prompt").appearance(false).text_size(look.zoomed(14)))
            .child(ui::div()
                       .flex_row()
                       .items_center()
                       .justify_between()
                       .gap(ui::rems(0.5f))
                       .child(std::move(left))
                       .child(std::move(right)));
  if (!chooser) return box;
  return ui::div().flex_col().child(std::move(*chooser)).child(std::move(box).mt(look.px(-12)));
}

ui::AnyElement HomePage::render_space_picker(Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  const auto target = resolve_target();
  const auto groups = matching_target_groups(cx.app());
  auto list = ui::div().id("home-picker-list").flex_col().max_h(look.px(340)).overflow_y_scroll().p(look.px(4));
  bool any = false;
  for (const auto& g : groups) {
    if (lists_.space_groups.size() > 1)
      list = std::move(list).child(ui::div()
                                       .flex_row()
                                       .items_center()
                                       .gap(look.px(6))
                                       .px(look.px(8))
                                       .pt(look.px(6))
                                       .pb(look.px(2))
                                       .text_size(look.px(11))
                                       .text_color(hsla(c.fg_faint()))
                                       .child(render_group_icon(cx.app(), g, look.zoomed(14)))
                                       .child(blocks::render_truncated_text(g.name)));
    for (const auto& r : g.rows) {
      any = true;
      auto row = ui::div()
                     .id("pick-" + r.id)
                     .flex_row()
                     .items_center()
                     .gap(look.px(8))
                     .h(look.px(30))
                     .pl(look.px(14.0f * static_cast<float>(r.depth) + 8))
                     .pr(look.px(8))
                     .rounded(look.px(6))
                     .text_size(look.px(13))
                     .text_color(hsla(c.fg()))
                     .cursor_pointer()
                     .hover(ui::HoverStyle().bg(hsla(c.hover())))
                     .child(render_space_icon(cx.app(), r, look.zoomed(14)))
                     .child(ui::div().flex_1().min_w(ui::px(0)).child(blocks::render_truncated_text(r.name)))
                     .on_click(cx.listener([id = r.id](HomePage& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
                       p.on_space_pick(id, pcx);
                     }));
      if (target && *target == r.id)
        row = std::move(row).child(blocks::make_icon("check", look.zoomed(14), hsla(c.accent())));
      list = std::move(list).child(std::move(row));
    }
  }
  if (!any)
    list = std::move(list).child(
        ui::div().px(look.px(8)).py(look.px(6)).text_size(look.px(12)).text_color(hsla(c.fg_subtle())).child("No space matches."));
  auto picker = ui::div()
      .id("home-picker")
      .occlude()
      .flex_col()
      .flex_none()
      .w(look.px(300))
      .min_w(look.px(300))
      .rounded(look.px(10))
      .bg(hsla(c.menu()))
      .border_1()
      .border_color(hsla(c.menu_line()))
      .shadow_lg()
      .child(ui::div()
                 .p(look.px(8))
                 .border_b(1)
                 .border_color(hsla(c.menu_line()))
                 .child(ui::kit::text_input(space_search_).id("home-picker-search").text_size(look.zoomed(13))))
      .child(std::move(list));
  // A press of any button outside closes it, as a menu does.
  for (auto button : {ui::MouseButton::Left, ui::MouseButton::Right, ui::MouseButton::Middle, ui::MouseButton::Back,
                      ui::MouseButton::Forward})
    picker = std::move(picker).on_mouse_down_out(
        button, cx.listener([](HomePage& p, const ui::MouseDownEvent&, ui::Window&, Cx& pcx) {
          p.picker_open_ = false;
          p.picker_closed_at_ = std::chrono::steady_clock::now();
          pcx.notify();
        }));
  return ui::AnyElement(std::move(picker));
}

ui::AnyElement HomePage::render(ui::Window& window, Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();

  // The greeting follows the clock, read again at most once a minute while the page repaints.
  if (std::chrono::steady_clock::now() - opened_at_ > std::chrono::seconds(60)) {
    greeting_ = read_date_greeting();
    opened_at_ = std::chrono::steady_clock::now();
  }

  std::unordered_set<std::string> listed;
  collect_spaces(lists_.spaces, listed);
  namespace ho = views::order::home;
  auto open_conversations = ho::select_open_terminal_conversations(lists_.conversations, listed);
  ho::sort_refs_by_last_activity(open_conversations);
  const auto waiting_conv = ho::select_blocked_conversations(open_conversations);
  const auto working_conv = ho::select_working_conversations(open_conversations);
  const auto listed_agents = ho::select_entries_with_ids_in_set(lists_.shell_agents, listed);
  const auto waiting_agents = ho::select_blocked_shell_agents(listed_agents);
  const auto working_agents = ho::select_working_shell_agents(listed_agents);
  const auto recent = ho::select_recent_conversations(lists_.conversations, listed,
                                                      ho::collect_shown_conversation_ids(waiting_conv, working_conv));
  auto open_requests = ho::collect_open_pull_requests(lists_.pull_request_groups);
  // The requests are named after the forges their own links lead to: a group's forge field may be
  // missing (it reads as GitHub) while its requests live on GitLab.
  bool gitlab_links = false, other_links = false;
  for (const auto& [pr, space] : open_requests) (state::is_gitlab_url(pr->url) ? gitlab_links : other_links) = true;
  ho::sort_pull_requests_by_update(open_requests);
  auto documents = ho::select_documents(lists_.documents);
  ho::insertion_sort_by_updated_at(documents);
  if (documents.size() > kRowLimit) documents.resize(kRowLimit);

  const SummaryCounts counts{waiting_conv.size() + waiting_agents.size(), working_conv.size() + working_agents.size(),
                             open_requests.size()};
  const RequestWording wording = request_wording_of_forges(other_links, gitlab_links);
  const bool studio = state::page_prefs::current_app_mode() == records::AppMode::Studio;
  const bool ready = lists_loaded_ || settled_;
  const bool empty = recent.empty() && open_requests.empty() && counts.working == 0 && counts.waiting == 0 &&
                     documents.empty() && ready;
  const std::int64_t now_ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(core::wall_now().time_since_epoch()).count();

  auto column = ui::div()
                    .id("home-column")
                    .flex_col()
                    .w_full()
                    .max_w(look.px(880))
                    .mx_auto()
                    .px(ui::rems(2))
                    .gap(ui::rems(2));
  if (!ready) column = std::move(column).opacity(0);
  auto greeting = ui::div()
                      .id("home-greeting")
                      .flex_col()
                      .gap(ui::rems(0.25f))
                      .child(ui::div()
                                 .text_size(look.px(24))
                                 .line_height(look.px(32))
                                 .font_weight(500)
                                 .text_color(hsla(c.fg()))
                                 .child(std::string(greeting_for_hour(greeting_.hour))))
                      .child(ui::div()
                                 .id("home-subline")
                                 .text_size(look.px(13))
                                 .text_color(hsla(c.fg_subtle()))
                                 .child(summary_line(counts, greeting_.label, wording.noun, wording.noun_plural, empty)));
  if (empty) greeting = std::move(greeting).items_center();
  column = std::move(column).child(std::move(greeting)).child(render_composer(window, cx));

  // Footer: the background switch and the keyboard hint.
  column = std::move(column).child(
      ui::div()
          .flex_row()
          .items_center()
          .justify_between()
          .gap(ui::rems(0.75f))
          .mt(look.px(-16))
          .px(look.px(13))
          .text_size(look.px(11))
          .child(ui::div()
                     .id("home-background")
                     .flex_row()
                     .items_center()
                     .gap(look.px(6))
                     .cursor_pointer()
                     .text_color(hsla(start_in_background_ ? c.fg() : c.fg_faint()))
                     .child(ui::div()
                                .size(look.px(14))
                                .rounded(look.px(3))
                                .border_1()
                                .border_color(hsla(start_in_background_ ? c.accent() : c.line()))
                                .bg(hsla(start_in_background_ ? c.accent() : c.control()))
                                .flex_row()
                                .items_center()
                                .justify_center()
                                .child(start_in_background_
                                           ? ui::AnyElement(blocks::make_icon("check", look.zoomed(10), hsla(c.on_accent())))
                                           : ui::AnyElement(ui::div())))
                     .child("Start in the background")
                     .on_click(cx.listener([](HomePage& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
                       p.set_start_in_background(!p.start_in_background_, pcx);
                     })))
          .child(ui::div().text_color(hsla(c.fg_faint())).child("Enter to start \u00b7 Shift+Enter for a new line")));
  if (composer_notice_)
    column = std::move(column).child(ui::div()
                                         .id("home-notice")
                                         .px(look.px(13))
                                         .mt(look.px(-24))
                                         .text_size(look.px(12))
                                         .text_color(hsla(c.danger()))
                                         .child(*composer_notice_));

  // The rows of an agent section, those far out of sight standing in as empty boxes of their
  // height. The card's dividers lie between its rows: 1 px tall with 2 px above and below.
  const auto agent_rows = [&](const std::shared_ptr<blocks::LazyList>& list, const auto& conversations,
                              const auto& agents) {
    std::vector<ui::AnyElement> rows;
    blocks::LazyPass lazy(list, scroll_, look.zoomed(5), cx.entity_id());
    const auto add = [&](const std::string& key, auto build) {
      if (!lazy.build(key)) return;
      if (auto run = lazy.take_stand_in()) rows.push_back(std::move(*run));
      rows.push_back(lazy.measured(key, build()));
    };
    for (const auto* conv : conversations) add("c:" + conv->id, [&] { return render_conversation_row(*conv, cx); });
    for (const auto* a : agents) add("a:" + a->pane_id, [&] { return render_shell_agent_row(*a, cx); });
    if (auto run = lazy.take_stand_in()) rows.push_back(std::move(*run));
    return rows;
  };
  if (counts.waiting > 0) {
    auto rows = agent_rows(lazy_waiting_, waiting_conv, waiting_agents);
    column = std::move(column).child(render_section("Waiting for you", counts.waiting, std::nullopt, std::move(rows), cx));
  }
  if (counts.working > 0) {
    auto rows = agent_rows(lazy_working_, working_conv, working_agents);
    column = std::move(column).child(render_section("Working", counts.working, studio ? std::nullopt : std::optional(ListKind::agents),
                                                    std::move(rows), cx));
  }
  if (!recent.empty() || !open_requests.empty()) {
    auto pair = ui::div().flex_row().w_full().gap(ui::rems(2)).items_start();
    if (!recent.empty()) {
      std::vector<ui::AnyElement> rows;
      for (const auto* conv : recent) rows.push_back(render_recent_conversation_row(*conv, now_ms, cx));
      pair = std::move(pair).child(ui::div().flex_1().min_w(ui::px(0)).child(
          render_section("Recent conversations", std::nullopt,
                         studio ? std::nullopt : std::optional(ListKind::conversations), std::move(rows), cx)));
    }
    if (!open_requests.empty()) {
      std::vector<ui::AnyElement> rows;
      for (std::size_t i = 0; i < open_requests.size() && i < kRowLimit; ++i)
        rows.push_back(render_pull_request_row(*open_requests[i].first, *open_requests[i].second, now_ms, cx));
      pair = std::move(pair).child(ui::div().flex_1().min_w(ui::px(0)).child(
          render_section("Open " + std::string(wording.noun_plural), open_requests.size(), ListKind::pulls,
                         std::move(rows), cx)));
    }
    column = std::move(column).child(std::move(pair));
  }
  if (!documents.empty()) {
    std::vector<ui::AnyElement> rows;
    rows.reserve(documents.size());
    build_document_rows(documents, now_ms, rows, cx);
    column = std::move(column).child(
        render_section("Recent documents", std::nullopt, ListKind::documents, std::move(rows), cx));
  }

  ui::AnyElement body;
  if (empty) {
    body = ui::div()
               .flex_1()
               .min_h(ui::px(0))
               .overflow_hidden()
               .flex_col()
               .justify_center()
               .py(look.px(40))
               .child(std::move(column));
  } else {
    body = ui::div()
               .id("home-scroll")
               .flex_1()
               .min_h(ui::px(0))
               // A column, so the page's column keeps its own height and a long page scrolls: a
               // row would stretch it to the area's height and leave nothing to scroll to.
               .flex_col()
               .overflow_y_scroll()
               .track_scroll(scroll_)
               .child(std::move(column).pt(look.px(64)).pb(look.px(80)));
  }
  return ui::div()
      .id("page")
      .size_full()
      .flex_col()
      .min_h(ui::px(0))
      .child(views::menu::render_open_menu(cx.app(), open_menu_))
      // The page's own title opens the home page (a fresh one when this one was left in a tab).
      .child(blocks::render_page_header(cx.app(),
                                        {blocks::Crumb{"Home", [weak = cx.weak_view()](ui::Window&, ui::App& app) {
                                                         (void)weak.update(app, [](HomePage& p, Cx& pcx) { p.on_home_link_click(pcx); });
                                                       }}},
                                        ui::div(), ui::div()))
      .child(std::move(body));
}

}  // namespace views::pages::home
