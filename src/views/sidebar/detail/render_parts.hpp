#pragma once

#include <map>
#include <memory>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "records/conversations.hpp"
#include "records/hosts.hpp"
#include "records/inbox.hpp"
#include "records/workspaces.hpp"
#include "views/menu/popup.hpp"
#include "ui/ui.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/scroll_fades.hpp"
#include "views/tasks/prompts.hpp"
#include "views/dialogs.hpp"
#include "views/icon_picker/icon_picker.hpp"
#include "views/sidebar/detail/tab_rows.hpp"
#include "views/sidebar/sidebar.hpp"
#include "views/sidebar/detail/spaces_list.hpp"

// The pieces the sidebar's render puts together, each a function of the sidebar's state; they
// live beside the view so that its header stays small.
namespace views::sidebar {

struct AgentsSource;

// The list a row sits in: its group (none for the top level) and the ids it lists in order. The
// ids are shared by every row of the list and the drop handlers they keep: a copy per row would
// cost the square of a long list's length.
using SharedIds = std::shared_ptr<const std::vector<std::string>>;
struct SpaceListContext {
  std::optional<std::string> group_id;
  std::string group_name;
  SharedIds ids = std::make_shared<const std::vector<std::string>>();
};

// What a folded spaces list still shows, one space row each in list order, each record's kept
// rows under its space at `depth`.
std::vector<ui::AnyElement> render_kept_space_rows(Sidebar& s, std::vector<CollapsedSpaceRows> kept, std::size_t depth,
                                                   const SpaceListContext& list, ui::Context<Sidebar>& cx);

// What the hover card keeps between frames: the row it describes, its steps' scroll metrics (the
// offset the wheel sets, the content's and the viewport's heights as last laid out) and the height
// the window leaves for the card (unzoomed pixels, set by every render).
struct HoverCardTarget {
  std::optional<std::string> row_key;
  ui::ScrollMetrics steps;
  float room = 0;
};

// The steps' greatest height, unzoomed: the room less the card's margins (16), its head and status
// (45) and, with a footer, the footer (33); never below 0.
float hover_card_body_height(float room, bool footer);
// A wheel step of `delta` pixels (positive: up) over the steps: the new scroll, within
// 0..content − viewport; none when the steps fit or the step is 0.
std::optional<float> scroll_hover_card(float scroll, float content_height, float viewport_height, float delta);
// After layout: the element's bounds kept under (a copy of) its id, over any earlier ones.
void record_element_bounds(std::map<std::string, ui::Bounds>& bounds, const std::string& id, ui::Bounds element);

// The "Move to workspace" entries of a group's and of a space's context menu: the next
// workspace from `position` on (moved past it) other than `excluded` (every one when it is
// none), labelled with its name and identity; choosing it moves `moved` there. None at the end.
std::optional<menu::MenuEntry> next_group_move_workspace_entry(const Sidebar& sidebar, std::size_t& position,
                                                               const std::optional<std::string>& excluded,
                                                               const std::shared_ptr<const std::string>& moved,
                                                               const ui::WeakView<Sidebar>& weak);
std::optional<menu::MenuEntry> next_space_move_workspace_entry(const Sidebar& sidebar, std::size_t& position,
                                                               const std::optional<std::string>& excluded,
                                                               const std::shared_ptr<const std::string>& moved,
                                                               const ui::WeakView<Sidebar>& weak);
// The "Remove host" entries of the host switcher: the next host from `position` on (moved past
// it) other than this computer's, labelled with its display name (`host_profile::get_display_name`)
// and the trash icon; choosing it asks to remove that host.
std::optional<menu::MenuEntry> next_remove_host_entry(ui::App& app, const std::vector<records::Host>& hosts,
                                                      std::size_t& position, const ui::WeakView<Sidebar>& weak);

struct SidebarRender {
  // Closes the sidebar's menu for a second press on its button, and redraws.
  static void close_menu(Sidebar& s, ui::Context<Sidebar>& cx);
  // The dismiss callback of every sidebar menu: empties the slot and clears the toggled menus' marks.
  static void forget_menu(Sidebar& s);

  static ui::AnyElement header(Sidebar& s, ui::Window& window, ui::Context<Sidebar>& cx);
  static ui::AnyElement nav_list(Sidebar& s, ui::Context<Sidebar>& cx);
  static std::vector<ui::AnyElement> spaces_sections(Sidebar& s, ui::Context<Sidebar>& cx);
  static ui::AnyElement spaces_tail(Sidebar& s, ui::Context<Sidebar>& cx);
  static ui::AnyElement group_block(Sidebar& s, const records::GroupListing& group, const SharedIds& order,
                                    ui::Context<Sidebar>& cx);
  // What a space row and a branch row share: a click that opens the space (at the single agent's
  // tab and conversation when given), the space's menu on a right press (followed by the pane's
  // entries for a single agent), and the pull-request badge of `pulls` with the requests
  // `agent` opened.
  static ui::Div open_space_on_click(ui::Div row, const records::SpaceSummary& space, const records::TabSummary* tab,
                                     const records::PaneSummary* pane, ui::Context<Sidebar>& cx);
  static ui::Div with_space_menu(ui::Div row, const records::SpaceSummary& space, bool top_level,
                                 const std::string& group_name, const records::TabSummary* tab,
                                 const records::PaneSummary* pane, ui::Context<Sidebar>& cx);
  static std::optional<ui::AnyElement> space_pull_badge(std::vector<records::PullRequestBadge> pulls,
                                                        const records::SpaceSummary& space, const std::string& id_prefix,
                                                        ui::Context<Sidebar>& cx);
  static ui::AnyElement status_badge(state::agent_status::AgentRowState status, ui::Context<Sidebar>& cx);
  static ui::AnyElement context_meter(double percent, ui::Context<Sidebar>& cx);
  // `key` is the row's: the card's scroll belongs to it.
  static ui::AnyElement hover_card(Sidebar& s, const records::ConversationSummary& conversation, const std::string& key,
                                   const std::optional<std::string>& footer, ui::Context<Sidebar>& cx);

  // ---- The list tabs (sidebar/list_tabs_render.cpp) ----
  // The tab bar ("sidebar-tabs") over the visible list tabs; its right-click menu picks which show.
  static ui::AnyElement tab_bar(Sidebar& s, ui::Context<Sidebar>& cx);
  static void set_current_tab(Sidebar& s, std::uint8_t tab, ui::Context<Sidebar>& cx);
  // The agents tab's head, above its scrolled list and so always in sight: the grouping's switch
  // ("agents-sort") and the "Agents" row with the count.
  static ui::AnyElement agents_head(Sidebar& s, ui::Context<Sidebar>& cx);
  // The agents tab's list: what failed or is slow, then the agents by state or by space, or the
  // empty row.
  static std::vector<ui::AnyElement> agents_view(Sidebar& s, ui::Context<Sidebar>& cx);
  // The shown agents ordered and grouped as the tab shows them (detail/agents_model.cpp), made
  // again only when the lists they come from or the grouping changed; the order each making
  // reached is kept for the next one.
  // A list of thousands is ordered on the background pool: the model in place stands until the
  // new one is applied, and one that cannot stand (made of lists replaced since) waits for it.
  static const AgentsModel& agents_model(Sidebar& s, ui::Context<Sidebar>& cx);
  // The same while the tab is not shown, for a long list only: its ordering starts on the
  // background pool as the list comes, so that opening the tab finds it made. Nothing waits.
  static void prepare_agents_model(Sidebar& s, ui::Context<Sidebar>& cx);
  // Applies the model the background pool ordered when it still fits the lists and grouping
  // shown (and the order the tab kept); a model that no longer fits is let go. Whether one was
  // applied.
  static bool take_agents_made_aside(Sidebar& s);
  // What the agents tab's model is made from (the listings replaced, the scope, the conversations,
  // the terminal agents' revision).
  static AgentsSource agents_source(const Sidebar& s);
  // The model made or brought up to date; while `shown` is false nothing waits for the pool (and
  // the model returned, if any, may be one that cannot be shown).
  static const AgentsModel* make_agents_model(Sidebar& s, ui::Context<Sidebar>& cx, bool shown);
  // "By space": the model's families and its spaces by id, from the listings shown.
  static void gather_space_families(Sidebar& s, AgentsModel& model);

  // ---- Discovered repositories (sidebar/discovery_rows.cpp) ----
  // The rows the spaces section adds for the workspace shown (none in mode "curated").
  static std::vector<ui::AnyElement> discovered_rows(Sidebar& s, ui::Context<Sidebar>& cx);
  static std::optional<ui::AnyElement> connection_banner(Sidebar& s, ui::Context<Sidebar>& cx);
  static ui::AnyElement footer(Sidebar& s, ui::Context<Sidebar>& cx);

  // A row's branch beside its name, in the faint small text, that gives way before the name does.
  static ui::Div yielding_branch_text(ui::App& app, const std::string& branch);
  // The header's right-click menu: what its plus offers, then its icon's entries.
  static std::vector<menu::MenuEntry> workspace_header_menu(Sidebar& s, const std::string& workspace,
                                                            ui::Context<Sidebar>& cx);
  // The header's "+": what can be started, then the new items (in studio mode, the documents').
  static std::vector<menu::MenuEntry> header_create_menu(Sidebar& s, ui::Context<Sidebar>& cx);

  // A prompt whose text goes to the host through `call` (on the background executor; its answer,
  // an id or a text, goes to `after` on the sidebar), opened by `Sidebar::show_prompt`.
  using PromptCall = std::function<core::Result<std::optional<std::string>>(const api::client::Client&, const std::string&)>;
  using PromptAfter =
      std::function<void(Sidebar&, const std::optional<std::string>&, ui::Window&, ui::Context<Sidebar>&)>;
  // A failure shows in the prompt worded with `failure_title`.
  static void prompt_host_call(Sidebar& s, dialogs::PromptRequest request, PromptCall call, PromptAfter after,
                               ui::Window& window, ui::Context<Sidebar>& cx, std::string failure_title = "Not saved");
  // "Rename space", "Rename group": closes on submitting, renames the rows at once (trimmed; an
  // empty name changes no row) and sends the text as typed.
  static void prompt_rename(Sidebar& s, dialogs::PromptRequest request, tasks::prompts::Action action, std::string id,
                            std::string failure_title, ui::Window& window, ui::Context<Sidebar>& cx);
  static void prompt_new_group(Sidebar& s, std::optional<std::string> workspace, ui::Window& window,
                               ui::Context<Sidebar>& cx);

  // The selection as the fold rules read it.
  static sidebar::Selection selection(const Sidebar& s);
};

}  // namespace views::sidebar

namespace views::ui {

// Appends an agent's hover-card sections to `content`: how many of its steps are done, each step
// (done, the one under way with the agent's status icon, or still to do), then the inbox messages
// waiting for it, each with its sender and its age against `now_ms`.
::ui::Div render_agent_card_sections(::ui::Div content, ::ui::App& app, const std::vector<records::ConversationStep>& steps,
                                     std::optional<std::size_t> current, const std::vector<records::InboxMessage>& messages,
                                     std::int64_t now_ms, const records::ConversationSummary& conversation,
                                     const theme::ThemeColors& colours);

}  // namespace views::ui
