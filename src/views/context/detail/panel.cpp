// The context panel's state: what the owner hands over, what the user toggles, and the answers
// of its requests (the command's targets, the space's file listing, the agent's library).
#include "views/context/detail/panel.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "api/client_chat.hpp"
#include "api/client_code.hpp"
#include "views/model/library/library.hpp"
#include "api/client_issues.hpp"
#include "api/client_preferences.hpp"
#include "api/client_tabs.hpp"
#include "api/failure.hpp"
#include "api/record_requests.hpp"
#include "records/diffs.hpp"
#include "theme/theme.hpp"
#include "state/fuzzy.hpp"
#include "views/blocks/library/item_row.hpp"
#include "views/host_call.hpp"
#include "views/model/vasdel_command/agent_command.hpp"
#include "views/model/issues/issue_texts.hpp"
#include "views/model/relative_time/relative_time.hpp"
#include "views/dialogs_of_records.hpp"
#include "views/file_view/image_format.hpp"
#include "views/change_counters.hpp"
#include "views/host_session.hpp"
#include "views/last_action_block.hpp"
#include "views/tasks/app_task.hpp"
#include "views/tasks/task_frame.hpp"

namespace views::context {

using namespace std::chrono_literals;
using state::details_prefs::DetailsSection;

namespace {
// After each load the refresh loop passes these topics and the 60 seconds to its wait. A panel
// with nothing to load waits for a wake-up alone.
const std::vector<change_counters::ChangeTopic> kLibraryTopics = {
    change_counters::ChangeTopic::context, change_counters::ChangeTopic::conversations, change_counters::ChangeTopic::library};
constexpr auto kLibraryWait = 60s;

// A time as a plain decimal number, no exponent and no more digits than read back to it:
// "1765929600000", "1765929600000.25".
std::string decimal_text(double value) {
  // Fixed notation of a double can run past 300 characters (the largest has 309 digits before the
  // point), and 400 leave room for that.
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  return res.ec == std::errc() ? std::string(buf, res.ptr) : std::to_string(value);
}

// A picture the host sent, in the format its content type names or else its first bytes show;
// none when neither tells one the window can draw.
std::optional<ui::ImageData> picture_data(api::client::Picture picture) {
  // Only a view of the bytes for recognising the format. It must not be used after the bytes are
  // moved into the result at the end.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(picture.bytes.data());
  const auto format = file_view::image_format_from_mime(picture.content_type,
                                                       std::span<const std::uint8_t>(bytes, picture.bytes.size()));
  if (!format) return std::nullopt;
  // Each conversion takes a new number, even for the same bytes. The first picture gets 2^61 + 1.
  static std::uint64_t next_id = 0;
  const char* word = "png";
  switch (*format) {
    case records::ImageFormat::Png: word = "png"; break;
    case records::ImageFormat::Jpeg: word = "jpeg"; break;
    case records::ImageFormat::WebP: word = "webp"; break;
    case records::ImageFormat::Gif: word = "gif"; break;
    case records::ImageFormat::Bmp: word = "bmp"; break;
    case records::ImageFormat::Svg: word = "svg"; break;
  }
  // Apart from the other views' picture ids.
  return ui::ImageData{std::make_shared<const std::string>(std::move(picture.bytes)), word,
                       (std::uint64_t{1} << 61) | ++next_id};
}

// A path of the agent's, under the folder it writes in unless it is absolute.
std::string full_path(const std::string& path, const FocusedAgentContext& subject) {
  // With the root "/work/app", "src/a.cpp" becomes "/work/app/src/a.cpp" while "/tmp/x" stays as
  // it is. Without a root a relative path stays relative.
  if (path.starts_with('/') || subject.written_root.empty()) return path;
  return subject.written_root + "/" + path;
}

// The tab or issue that the agent's last command names, if any.
struct CommandTargets {
  std::optional<std::string> tab;
  std::optional<std::string> issue;
};
CommandTargets command_targets(const FocusedAgentContext& s) {
  namespace vc = state::vasdel_command;
  CommandTargets t;
  // No recognised command leaves both targets empty.
  auto action = vc::describe_agent_command(s.last_action, s.command);
  if (!action) return t;
  // An empty id, or one written as a variable reference, names no tab that could be looked up, so
  // it is left out.
  auto named_tab = [&](const std::string& id) {
    if (!id.empty() && !vc::variable_reference(id)) t.tab = id;
  };
  // Each kind of command keeps its tab in another field: a send names its target, a new tab or
  // agent its origin. Kinds not listed here give no target.
  std::visit(
      [&](const auto& a) {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, vc::Send>) named_tab(a.target);
        if constexpr (std::is_same_v<A, vc::NewTab>) named_tab(a.origin);
        if constexpr (std::is_same_v<A, vc::NewAgent>) {
          if (a.origin) named_tab(*a.origin);
        }
        if constexpr (std::is_same_v<A, vc::Issue>) {
          if (a.key && !vc::variable_reference(*a.key)) t.issue = a.key;
        }
      },
      *action);
  return t;
}
}  // namespace

// The code of a scope is its position in the table, so the order of the words matters. Unknown
// words are dropped, while order and repeats are kept: "space", "other", "agent" gives 2, 0.
std::vector<std::uint8_t> ContextPanel::parse_kinds(std::span<const std::string> words) {
  static constexpr std::string_view k[] = {"agent", "worktree", "space", "workspace"};
  std::vector<std::uint8_t> out;
  for (const auto& w : words)
    for (std::uint8_t i = 0; i < 4; ++i)
      if (w == k[i]) out.push_back(i);
  return out;
}

// Falls back to "agent" and "workspace" when no word is known. The constructor passes an empty
// list to get this default until the first library answer brings the real scopes.
std::vector<std::uint8_t> ContextPanel::kinds_or_default(const std::vector<std::string>& words) {
  std::vector<std::uint8_t> out = parse_kinds(words);
  if (out.empty()) return {0, 3};
  return out;
}

// The preferences are read from prefs_path_, so that member has to be initialised before prefs_. A
// remembered view of None is replaced by the library, and select_view refuses None later on.
ContextPanel::ContextPanel(Options options, ui::Context<ContextPanel>& cx)
    : details_mode_(options.details_mode),
      open_(options.open),
      prefs_path_(options.prefs_path ? *options.prefs_path : state::details_prefs::resolve_details_path()),
      prefs_(state::details_prefs::load_details_prefs(prefs_path_)),
      remembered_view_(options.remembered == ContextView::None ? ContextView::Library : options.remembered),
      host_(views::host_api(cx.app())),
      library_scopes_(kinds_or_default({})),
      shown_scope_(options.library_scope),
      library_scope_(options.library_scope) {
  // Command blocks anywhere in the app have their code highlighted through the host shown here.
  last_action::set_highlight_connection(cx.app(), host_);
  // Each panel keeps its own loop; one that has nothing to load asks the host nothing and only
  // waits to be woken.
  library_refresh_loop(cx);
  // Separate from the library loop: it asks once and does not depend on a subject or on the panel
  // being open.
  load_home_dir(cx);
}

void ContextPanel::set_page_details(std::optional<ui::AnyView> view, ui::Context<ContextPanel>& cx) {
  if (page_details_ == view) return;
  page_details_ = std::move(view);
  cx.notify();
}

void ContextPanel::set_subject(std::optional<FocusedAgentContext> subject, ui::Context<ContextPanel>& cx) {
  // The whole subject is compared, so a change in any compared field, such as the last command,
  // gets past this line and redraws the panel.
  if (subject == subject_) return;
  const auto agent = [](const std::optional<FocusedAgentContext>& s) {
    return s ? s->conversation_id : std::optional<std::string>();
  };
  // No subject and a subject without a conversation both count as no agent, so going from one to
  // the other drops nothing.
  const bool agent_changed = agent(subject) != agent(subject_);
  subject_ = std::move(subject);
  // What belongs to the agent shown goes with it; the tabs and issues looked up for command cards
  // are the same for every agent and stay known.
  if (agent_changed) {
    library_items_.clear();
    // Emptying the map also turns away pictures still on their way: store_library_image finds no
    // entry for them.
    library_images_.clear();
    library_loaded_ = false;
    library_error_.reset();
    // Sent after subject_ has its new value, because the loop reads the agent from it on its next
    // pass.
    library_wakeup_->send();
  }
  cx.notify();
}

void ContextPanel::set_open(bool open, ui::Context<ContextPanel>& cx) {
  if (open == open_) return;
  open_ = open;
  // Sent on closing too: the loop then finds nothing to load and goes over to waiting without a
  // time limit.
  library_wakeup_->send();
  cx.notify();
}

void ContextPanel::select_view(ContextView view, ui::Context<ContextPanel>& cx) {
  if (view == remembered_view_ || view == ContextView::None) return;
  remembered_view_ = view;
  // The loader looks again at once, so the view the user turns to is fresh.
  library_wakeup_->send();
  // The event tells only whether the codebase is the chosen view; every other view is reported as
  // false.
  emit_event(context_panel_event::SetAgentPanelTab{view == ContextView::Codebase}, cx);
  cx.notify();
}

void ContextPanel::select_view_by_key(const std::vector<ContextView>& available, const ui::KeyDownEvent& event,
                                ui::Window& window, ui::Context<ContextPanel>& cx) {
  const auto& m = event.keystroke.modifiers;
  const auto view = view_for_alt_digit(available, event.keystroke.key, m.alt, m.control, m.shift, m.platform);
  if (!view) return;
  // The key is kept from other handlers only when it picks one of the available views.
  window.stop_propagation();
  select_view(*view, cx);
}

void ContextPanel::choose_option_byte(std::uint8_t key, ui::Context<ContextPanel>& cx) {
  // Tested before the cast, so that no byte outside the real views becomes a view. This relies on
  // None standing after all of them in the enum.
  if (key >= static_cast<std::uint8_t>(ContextView::None)) return;
  select_view(static_cast<ContextView>(key), cx);
}

void ContextPanel::set_library_scope(std::uint8_t scope, ui::Context<ContextPanel>& cx) {
  if (scope == library_scope_) return;
  library_scope_ = scope;
  // library_scope_ is what the loop asks for, shown_scope_ what the menu marks. Setting both moves
  // the mark at once; apply_library_view later replaces the shown one with the scope the host
  // names in its answer.
  shown_scope_ = scope;
  library_wakeup_->send();
  emit_event(context_panel_event::SetLibraryScope{scope}, cx);
  cx.notify();
}

std::vector<menu::MenuEntry> ContextPanel::scope_entries(const std::vector<std::uint8_t>& codes, std::uint8_t current,
                                                         const ui::WeakView<ContextPanel>& weak) {
  // The entries hold the panel weakly, so a choice made after the panel is gone does nothing. The
  // code is captured by value for each entry.
  std::vector<menu::MenuEntry> entries;
  for (std::uint8_t n : codes) {
    entries.push_back(menu::MenuEntry::item(std::string(scope_label(n)))
                          .as_choice(n == current)
                          .on_select([weak, n](ui::Window&, ui::App& app) {
                            (void)weak.update(app, [n](ContextPanel& p, ui::Context<ContextPanel>& pcx) {
                              p.set_library_scope(n, pcx);
                            });
                          }));
  }
  return entries;
}

void ContextPanel::open_scope_menu(ui::Point at, ui::Window& window, ui::Context<ContextPanel>& cx) {
  // A click that has just dismissed the menu at this point must not open it again.
  if (menu::consume_recent_dismissal(cx.app(), at)) return;
  auto opened =
      menu::open_popup_menu(at, std::nullopt, scope_entries(library_scopes_, shown_scope_, cx.weak_view()),
                            window, cx, [](ContextPanel& p) { p.scope_menu_.reset(); });
  menu::anchor_menu(opened, ui::Corner::TopRight, cx.app());
  // The menu's own callback empties scope_menu_, so the earlier menu is closed before the new one
  // takes the slot.
  views::ui::close_menu_slot(scope_menu_);
  scope_menu_ = std::move(opened);
  cx.notify();
}

// A failed save is ignored: the toggle still holds in memory for this panel.
void ContextPanel::save_prefs() { (void)state::details_prefs::save_details_prefs(prefs_, prefs_path_); }

void ContextPanel::toggle_detail_section(DetailsSection section, ui::Context<ContextPanel>& cx) {
  state::details_prefs::toggle_section(prefs_, section);
  save_prefs();
  cx.notify();
}

void ContextPanel::toggle_library_group(const std::string& kind, ui::Context<ContextPanel>& cx) {
  state::details_prefs::toggle_library_closed(prefs_, kind);
  save_prefs();
  cx.notify();
}

void ContextPanel::toggle_folder(const std::string& path, ui::Context<ContextPanel>& cx) {
  if (!subject_) return;
  auto& open = expanded_folders_[subject_->space_id];
  // erase returns how many entries it removed, so a folder that was not in the set is added. The
  // set holds open folders, kept apart for each space, so a folder not yet touched starts closed.
  if (!open.erase(path)) open.insert(path);
  cx.notify();
}

void ContextPanel::toggle_written_folder(const std::string& key, ui::Context<ContextPanel>& cx) {
  // The opposite sense of toggle_folder: the set holds collapsed folders, so a key not yet touched
  // counts as open.
  if (!collapsed_written_folders_.erase(key)) collapsed_written_folders_.insert(key);
  cx.notify();
}

void ContextPanel::emit_open_file(ContextPanelEvent event, ui::Context<ContextPanel>& cx) { emit_event(std::move(event), cx); }

void ContextPanel::emit_event(ContextPanelEvent event, ui::Context<ContextPanel>& cx) {
  // Without a hook the event is dropped.
  if (hooks.event) hooks.event(event, cx.app());
}

void ContextPanel::on_filter_event(const ui::kit::InputChangeEvent& event, ui::Context<ContextPanel>& cx) {
  // The cached matches need no reset here, because codebase_rows compares the query they were made
  // for.
  filter_text_ = event.text;
  cx.notify();
}

void ContextPanel::on_filter_event(const ui::kit::InputEnterEvent&, ui::Context<ContextPanel>& cx) {
  open_first_codebase_file(cx);
}

void ContextPanel::open_first_codebase_file(ui::Context<ContextPanel>& cx) {
  const auto* loaded = std::get_if<file_listing::Loaded>(&listing_);
  if (!subject_ || !loaded) return;
  // The rows follow the current filter, so Enter opens the first file in the order of the filtered
  // tree, which need not be the best-scoring match.
  const auto rows = codebase_rows(subject_->space_id);
  for (const auto& row : rows) {
    if (row.folder) continue;
    // Trailing slashes go so that exactly one joins the parts: "/work/app/" with "src/a.cpp" gives
    // "/work/app/src/a.cpp". A bare "/" becomes empty and still gives "/src/a.cpp".
    std::string folder = loaded->listing.folder;
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    emit_open_file(context_panel_event::OpenSpaceFileTab{subject_->space_id, folder + "/" + row.path, false}, cx);
    return;
  }
}

std::function<void(const records::LibraryItem&, ui::Window&, ui::App&)> ContextPanel::open_library_item_handler(
    ui::WeakView<ContextPanel> weak, std::string space_id, std::optional<std::string> conversation_id) {
  // Keeps the space and conversation of the moment the handler was made. open_library_item
  // compares them with the current subject to tell a stale list.
  return [weak = std::move(weak), space = std::move(space_id), conversation = std::move(conversation_id)](
             const records::LibraryItem& item, ui::Window& window, ui::App& app) {
    std::optional<LibraryOpenTarget> target;
    // A file without a path leaves the target empty and so reaches the open_item hook without a
    // page. A file's own conversation goes before the one the handler was made for.
    if (item.kind == "file") {
      if (item.path)
        target = LibraryFileTarget{*item.path, space, item.conversation_id ? item.conversation_id : conversation};
    } else if (auto page = state::library::item_open_target(item)) {
      target = std::move(*page);
    }
    auto address = state::library::item_address(item);
    (void)weak.update_in(app, window, [&](ContextPanel& p, ui::Context<ContextPanel>& pcx) {
      p.open_library_item(item, target, address, space, conversation, window, pcx);
    });
  };
}

void ContextPanel::open_library_item(const records::LibraryItem& item, const std::optional<LibraryOpenTarget>& target,
                                     const std::optional<std::string>& address, const std::string& space_id,
                                     const std::optional<std::string>& conversation_id, ui::Window& window,
                                     ui::Context<ContextPanel>& cx) {
  // A list drawn for another space or agent is stale: its click opens nothing.
  if (!subject_ || subject_->space_id != space_id || subject_->conversation_id != conversation_id) return;
  // Decided before the target is looked at, so an image opens in the viewer even if it also has a
  // page.
  if (item.kind == "image") return open_library_image(item, window, cx);
  if (target) {
    if (const auto* file = std::get_if<LibraryFileTarget>(&*target)) {
      emit_open_file(context_panel_event::OpenFileTab{file->conversation_id, file->space_id, full_path(file->path, *subject_)},
                     cx);
      return;
    }
  }
  std::optional<state::library::OpenTarget> page;
  // The file case has returned above, so only a page can be left. A third alternative in
  // LibraryOpenTarget would make this get throw.
  if (target) page = std::get<state::library::OpenTarget>(*target);
  if (hooks.open_item) hooks.open_item(OpenItemEvent{item, std::move(page), address}, cx.app());
}

void ContextPanel::open_library_image(const records::LibraryItem& item, ui::Window& window, ui::Context<ContextPanel>& cx) {
  const auto key = library_image_key(item);
  if (!key || !subject_) return;
  // A key exists only if the item or the subject has a conversation, so when the item has none,
  // the subject's is set and may be read.
  const std::string conversation = item.conversation_id ? *item.conversation_id : *subject_->conversation_id;
  dialogs::ImageViewer viewer;
  viewer.title = item.title;
  viewer.caption = state::relative_time::format_ago(state::relative_time::whole_millis(item.last_at), state::relative_time::now_millis());
  if (item.path) {
    viewer.open_label = "Open beside";
    // Space, conversation and full path are fixed now, so the button still means this picture
    // after the panel has turned to another agent.
    viewer.open = std::make_shared<const std::function<void(ui::Window&, ui::App&)>>(
        [weak = cx.weak_view(), space = subject_->space_id, conversation, path = full_path(*item.path, *subject_)](
            ui::Window&, ui::App& app) {
          (void)weak.update(app, [&](ContextPanel& p, ui::Context<ContextPanel>& pcx) {
            p.emit_open_file(context_panel_event::ShowFile{conversation, space, path}, pcx);
          });
        });
  }
  const auto size = window.viewport_size();
  const float z = theme::ui_zoom_factor(cx.app());
  // A share of the window up to a zoomed limit. At zoom 1 a 1000 by 800 window gives 800 by 560;
  // one 2000 wide is held to 1200.
  viewer.width = std::min(0.8f * size.width, 1200 * z);
  viewer.height = std::min(0.7f * size.height, 900 * z);
  // An entry alone is not enough: while the picture loads, or after it failed, the entry has no
  // value.
  if (auto it = library_images_.find(*key); it != library_images_.end() && it->second.value) {
    viewer.image = ui::ImageSource::from_data(*it->second.value);
    return dialogs::open_image_viewer(std::move(viewer), window);
  }
  // Not at hand (still coming, or its thumbnail failed): asked for again and shown when it comes.
  fetch_and_show_image(conversation, item.key, std::move(viewer), window, cx);
}

// This and the other loaders named for the background are given the client and plain values and
// touch no panel state. Their results come back through a store or apply method.
core::Result<api::client::Picture> ContextPanel::load_item_image_in_background(const api::client::Client& api,
                                                                              const std::string& conversation_id,
                                                                              const std::string& item_key) {
  return api::client::fetch_conversation_image(api, conversation_id, item_key);
}

core::Result<records::Preferences> ContextPanel::load_preferences_in_background(const api::client::Client& api) {
  return api::client::fetch_preferences(api);
}

ContextPanel::LibraryAnswer ContextPanel::load_library_in_background(const api::client::Client& api,
                                                                     const std::string& conversation_id,
                                                                     std::uint8_t scope) {
  // The two requests run one after the other in the same job. An empty conversations field means
  // they were not asked for, which apply_library_view tells apart from a failed request.
  LibraryAnswer answer{api::client::get_conversation_library(api, conversation_id, std::string(scope_word(scope))),
                       std::nullopt};
  // Other agents' titles matter only where the items may be theirs.
  if (scope != 0) answer.conversations = api::client::list_conversations_at(api, api::client::kConversationsPath);
  return answer;
}

core::Result<records::TabTarget> ContextPanel::load_tab_in_background(const api::client::Client& api,
                                                                      const std::string& tab_id) {
  return api::client::get_tab(api, tab_id);
}

core::Result<records::IssueDetail> ContextPanel::load_issue_in_background(const api::client::Client& api,
                                                                          const std::string& issue_id) {
  return api::client::get_issue(api, issue_id);
}

core::Result<records::CodebaseListing> ContextPanel::load_space_files_in_background(const api::client::Client& api,
                                                                                    const std::string& space_id) {
  return api::client::list_codebase_files(api, space_id);
}

// The picture goes straight to the viewer and not into library_images_, so a thumbnail that failed
// stays failed in the list.
void ContextPanel::fetch_and_show_image(const std::string& conversation_id, const std::string& item_key,
                                        dialogs::ImageViewer viewer, ui::Window& window, ui::Context<ContextPanel>& cx) {
  // A task of the window, not of the panel: the picture asked for is shown even when the panel
  // went meanwhile, as long as the window is there.
  tasks::start_window_task(
      cx.app(), window.handle(),
      [api = host_, conversation_id, item_key] { return load_item_image_in_background(api, conversation_id, item_key); },
      [viewer = std::move(viewer)](core::Result<api::client::Picture> answer, ui::Window& w, ui::App&) mutable {
        // A picture that cannot be had, or read, is not shown: the library row still says what it is.
        if (!answer) return;
        auto data = picture_data(std::move(*answer));
        if (!data) return;
        viewer.image = ui::ImageSource::from_data(std::move(*data));
        dialogs::open_image_viewer(std::move(viewer), w);
      });
}

std::optional<std::string> ContextPanel::library_image_key(const records::LibraryItem& item) const {
  const auto conversation = item.conversation_id ? item.conversation_id : subject_ ? subject_->conversation_id : std::nullopt;
  if (!conversation) return std::nullopt;
  // The zero characters keep the parts apart: without them "a" with "bc" and "ab" with "c" would
  // make the same key. The time is part of the key, so an item that changed gets a new key and its
  // picture is fetched again.
  std::string key = *conversation;
  key += '\0';
  key += item.key;
  key += '\0';
  key += decimal_text(item.last_at);
  return key;
}

const LookupState<ui::ImageData>* ContextPanel::ensure_library_image(const records::LibraryItem& item,
                                                                     ui::Context<ContextPanel>& cx) {
  const auto key = library_image_key(item);
  if (!key) return nullptr;
  // Any entry ends the search here, a failed one too, so repeated calls do not ask for the same
  // picture again.
  if (auto it = library_images_.find(*key); it != library_images_.end()) return &it->second;
  // Entered before the request starts. It marks the picture as asked for, and store_library_image
  // accepts an answer only where such an entry exists.
  library_images_[*key] = {};
  // The part of the key before its first zero character is the conversation, which may have come
  // from the item or from the subject.
  load_library_image(*key, key->substr(0, key->find('\0')), item.key, cx);
  return &library_images_[*key];
}

void ContextPanel::load_library_image(const std::string& key, const std::string& conversation_id,
                                      const std::string& item_key, ui::Context<ContextPanel>& cx) {
  // The callback keeps the key and not a pointer to the entry, since the map may have been cleared
  // by the time the answer comes.
  run_host_call(
      host_,
      [conversation_id, item_key](const api::client::Client& api) {
        return load_item_image_in_background(api, conversation_id, item_key);
      },
      [key](ContextPanel& p, core::Result<api::client::Picture> answer, ui::Context<ContextPanel>& pcx) {
        p.store_library_image(key, std::move(answer), pcx);
      },
      cx);
}

void ContextPanel::store_library_image(const std::string& key, core::Result<api::client::Picture> answer,
                                       ui::Context<ContextPanel>& cx) {
  // Another agent's pictures were forgotten meanwhile.
  auto it = library_images_.find(key);
  if (it == library_images_.end()) return;
  LookupState<ui::ImageData> entry;
  std::optional<ui::ImageData> data;
  if (answer) data = picture_data(std::move(*answer));
  // A request that failed and a picture in no usable format end the same way, as Failed.
  entry.state = data ? LookupState<ui::ImageData>::State::Ready : LookupState<ui::ImageData>::State::Failed;
  entry.value = std::move(data);
  it->second = std::move(entry);
  cx.notify();
}

void ContextPanel::store_tab_target(const std::string& id, core::Result<records::TabTarget> answer,
                                    ui::Context<ContextPanel>& cx) {
  LookupState<records::TabTarget> entry;
  if (answer) {
    entry.state = LookupState<records::TabTarget>::State::Ready;
    entry.value = std::move(*answer);
  } else {
    entry.state = LookupState<records::TabTarget>::State::Failed;
  }
  // Stored without asking whether the subject is still the same, since the result holds for every
  // agent. A failure is stored as well and keeps prefetch_command_targets from asking again.
  tab_cache_[id] = std::move(entry);
  cx.notify();
}

void ContextPanel::store_issue_title(const std::string& id, core::Result<records::IssueDetail> answer,
                                     ui::Context<ContextPanel>& cx) {
  LookupState<std::string> entry;
  if (answer) {
    entry.state = LookupState<std::string>::State::Ready;
    // Only the title is kept; the rest of the issue is dropped.
    entry.value = answer->issue.title;
  } else {
    entry.state = LookupState<std::string>::State::Failed;
  }
  issue_cache_[id] = std::move(entry);
  cx.notify();
}

void ContextPanel::prefetch_command_targets(ui::Context<ContextPanel>& cx) {
  if (!subject_) return;
  // May be called repeatedly for the same command: each tab or issue id is asked for only while
  // its cache has no entry for it.
  const auto targets = command_targets(*subject_);
  if (targets.tab && !tab_cache_.contains(*targets.tab)) {
    // The empty entry goes in before the load, so a call made while the request runs finds it and
    // sends no second one.
    tab_cache_[*targets.tab] = {};
    load_tab_target(*targets.tab, cx);
  }
  if (targets.issue && !issue_cache_.contains(*targets.issue)) {
    issue_cache_[*targets.issue] = {};
    load_issue_title(*targets.issue, cx);
  }
}

void ContextPanel::load_tab_target(const std::string& tab_id, ui::Context<ContextPanel>& cx) {
  run_host_call(
      host_, [tab_id](const api::client::Client& api) { return load_tab_in_background(api, tab_id); },
      [tab_id](ContextPanel& p, auto answer, ui::Context<ContextPanel>& pcx) {
        p.store_tab_target(tab_id, std::move(answer), pcx);
      },
      cx);
}

void ContextPanel::load_issue_title(const std::string& issue_id, ui::Context<ContextPanel>& cx) {
  run_host_call(
      host_, [issue_id](const api::client::Client& api) { return load_issue_in_background(api, issue_id); },
      [issue_id](ContextPanel& p, auto answer, ui::Context<ContextPanel>& pcx) {
        p.store_issue_title(issue_id, std::move(answer), pcx);
      },
      cx);
}

void ContextPanel::ensure_listing(const std::string& sid, ui::Context<ContextPanel>& cx) {
  if (files_space_id_ != sid) {
    // Another space: what was listed for the one before is dropped with it.
    files_space_id_ = sid;
    listing_ = file_listing::NotLoaded{};
    last_answer_at_.reset();
    file_tree_ = {};
    // A request for the earlier space may still be running. Clearing the flag lets the new space
    // load at once, and store_codebase_listing drops an answer whose space is no longer the
    // current one.
    fetching_ = false;
    match_cache_.reset();
  }
  if (fetching_) return;
  // Counts from the last answer, good or bad, so frequent calls do not turn into frequent
  // requests.
  if (last_answer_at_ && core::now() - *last_answer_at_ < kListingRefresh) return;
  fetching_ = true;
  load_codebase_listing(sid, cx);
}

void ContextPanel::load_codebase_listing(const std::string& space_id, ui::Context<ContextPanel>& cx) {
  run_host_call(
      host_, [space_id](const api::client::Client& api) { return load_space_files_in_background(api, space_id); },
      [space_id](ContextPanel& p, auto answer, ui::Context<ContextPanel>& pcx) {
        p.store_codebase_listing(space_id, std::move(answer), pcx);
      },
      cx);
}

void ContextPanel::store_codebase_listing(const std::string& space_id, core::Result<records::CodebaseListing> answer,
                                          ui::Context<ContextPanel>& cx) {
  if (files_space_id_ != space_id) return;
  fetching_ = false;
  // Set for a failure too; otherwise the next ensure_listing would ask the host again straight
  // away.
  last_answer_at_ = core::now();
  if (answer) {
    // The tree is built before the answer is moved into listing_, while its files can still be
    // read.
    file_tree_ = build_file_tree(answer->files);
    // The cache knows only its query, so matches from the old files would be served for the same
    // text if it were kept.
    match_cache_.reset();
    listing_ = file_listing::Loaded{std::move(*answer)};
  } else if (std::holds_alternative<file_listing::NotLoaded>(listing_)) {
    listing_ = file_listing::Failed{};
  }
  cx.notify();
}

void ContextPanel::sort_file_matches(std::vector<state::fuzzy::TextHit>& matches) {
  // Stable, so hits that compare equal keep the order they came in.
  std::stable_sort(matches.begin(), matches.end(), state::fuzzy::text_hit_sorts_before);
}


std::vector<FileRow> ContextPanel::codebase_rows(const std::string& space_id) {
  const auto* loaded = std::get_if<file_listing::Loaded>(&listing_);
  // The listing belongs to one space at a time; asking for another gives no rows instead of the
  // wrong files.
  if (!loaded || files_space_id_ != space_id) return {};
  // A view onto filter_text_, used only to find out whether the text is blank. The characters are
  // cast to unsigned char because isspace is undefined for negative values.
  std::string_view trimmed = filter_text_;
  while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.front()))) trimmed.remove_prefix(1);
  while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.back()))) trimmed.remove_suffix(1);
  if (!trimmed.empty()) {
    // Only blank text shows the whole tree; what is typed is matched as it stands.
    const std::string& query = filter_text_;
    // Matching all paths is repeated only when the text differs from the cached query or a new
    // listing has dropped the cache.
    if (!match_cache_ || match_cache_->first != query)
      match_cache_.emplace(query, state::codebase_tree::best_path_matches(loaded->listing.files, query, kMatchLimit));
    // Every folder on the way to a match is open.
    return tree_rows(build_file_tree(match_cache_->second), state::codebase_tree::ancestor_folders(match_cache_->second));
  }
  state::codebase_tree::OpenSet open;
  // Looked up with find, so that reading the rows adds no empty set for a space whose folders were
  // never touched.
  if (auto it = expanded_folders_.find(space_id); it != expanded_folders_.end()) open.insert(it->second.begin(), it->second.end());
  return tree_rows(file_tree_, open);
}

void ContextPanel::library_refresh_loop(ui::Context<ContextPanel>& cx) {
  // Each pass reads the request inside a panel update, loads in the background, applies the answer
  // in a second update and then waits. The coroutine holds the client and the wake-up but not the
  // panel; when an update reports that the panel is gone, it ends.
  library_task_ = tasks::spawn_view_task(
      cx, [api = host_, wakeup = library_wakeup_](tasks::ViewTask<ContextPanel> task) -> ui::Task<> {
        for (;;) {
          // What to load: only a shown panel's agent.
          std::optional<std::string> conversation;
          std::uint8_t scope = 0;
          // Conversation and scope are read in one update, so they belong together. The wake-ups
          // are taken in that same update: a change made later sends a new one and is not lost.
          if (!task.update([&](ContextPanel& p, ui::Context<ContextPanel>&) {
                conversation = p.take_library_request();
                scope = p.read_library_scope();
                // This look answers every wake-up sent so far.
                p.library_wakeup_->take_all();
              }))
            co_return;
          if (!conversation) {
            // Nothing to load: no polling until the panel shows, changes agent or scope.
            auto waiting = wait_for_wakeup(wakeup);  // named: GCC 12
            co_await waiting;
            continue;
          }
          // The job gets its own copies of the client, conversation and scope, so nothing the user
          // changes meanwhile affects the request under way.
          auto job = task.background(
              [api, conversation = *conversation, scope] { return load_library_in_background(api, conversation, scope); });
          auto answer = co_await job;
          // Passes on the conversation and scope that were asked for, since the panel may have
          // others by now; apply_library_view compares them.
          if (!task.update([&](ContextPanel& p, ui::Context<ContextPanel>& pcx) {
                p.apply_library_view(*conversation, scope, std::move(answer), pcx);
              }))
            co_return;
          // Wake-ups sent during the load are first taken at the top of the next pass, so a scope
          // changed in mid-load does not have to sit out the whole pause.
          auto wait = race_change_wait_with_wakeup(kLibraryTopics, kLibraryWait, wakeup);
          (void)co_await wait;
        }
      });
}

std::optional<std::string> ContextPanel::take_library_request() const {
  // Removes nothing despite its name: it only reads the state. The result is also empty for a
  // subject that has no conversation.
  if (!open_ || !subject_) return std::nullopt;
  return subject_->conversation_id;
}

void ContextPanel::load_home_dir(ui::Context<ContextPanel>& cx) {
  // One request without a retry. home_dir_ is left as it was if it fails.
  home_task_ = tasks::spawn_view_task(cx, [api = host_](tasks::ViewTask<ContextPanel> task) -> ui::Task<> {
    auto job = task.background([api] { return load_preferences_in_background(api); });
    auto answer = co_await job;
    // Without the preferences, paths show in full.
    if (!answer) co_return;
    (void)task.update([&](ContextPanel& p, ui::Context<ContextPanel>& pcx) { p.store_home_dir(answer->home_dir, pcx); });
  });
}

void ContextPanel::store_home_dir(std::optional<std::string> home_dir, ui::Context<ContextPanel>& cx) {
  home_dir_ = std::move(home_dir);
  cx.notify();
}

void ContextPanel::retry_library(ui::Context<ContextPanel>& cx) {
  // Cleared at once, so the message is gone while the new attempt runs; the wake-up then cuts the
  // loop's pause short.
  library_error_.reset();
  library_wakeup_->send();
  cx.notify();
}

// The answer counts only if the panel is open and still has the agent and scope it was asked for.
// If scope 3 was asked and the user has since gone to 0, the answer is dropped whole, titles
// included.
void ContextPanel::apply_library_view(const std::string& conversation_id, std::uint8_t scope, LibraryAnswer answer,
                                 ui::Context<ContextPanel>& cx) {
  // Asked for before the panel hid, changed agent or scope: the load that change started follows.
  if (!open_ || !subject_ || subject_->conversation_id != conversation_id || scope != library_scope_) return;
  // A failed library keeps what is shown; with nothing shown it says why. The next pass tries
  // again.
  if (!answer.library) library_error_ = api::load_failure_reason(answer.library.error());
  if (auto& library = answer.library) {
    library_error_.reset();
    library_scopes_ = kinds_or_default(library->scopes);
    // A scope name that is not known falls back to the scope that was asked for.
    shown_scope_ = scope_number(library->scope).value_or(scope);
    // Emptied first, since emplace does not overwrite: an old place would otherwise win over a new
    // one for the same conversation.
    library_places_.clear();
    for (auto& [k, v] : library->places) library_places_.emplace(k, v);
    library_items_ = std::move(library->items);
    // Lets an empty library be told from one that has not come yet.
    library_loaded_ = true;
  }
  // Independent of the library's own result. The old titles stay when the conversations were not
  // asked for, as with scope 0, or when that request failed.
  if (answer.conversations && *answer.conversations) {
    conversation_titles_ = views::issues::map_conversation_titles(**answer.conversations);
  }
  cx.notify();
}

std::optional<std::string> ContextPanel::describe_agent_in_space(const records::LibraryItem& item) const {
  if (!item.conversation_id) return std::nullopt;
  auto title = conversation_titles_.find(*item.conversation_id);
  // A missing title and an empty one are treated alike. The title "Docs" with the place "site"
  // gives "Docs in site", without a place just "Docs", and without a title "an agent in site".
  std::string name = title != conversation_titles_.end() && !title->second.empty() ? title->second : "an agent";
  auto place = library_places_.find(*item.conversation_id);
  if (place != library_places_.end() && !place->second.empty()) return name + " in " + place->second;
  return name;
}

}  // namespace views::context

namespace state::codebase_tree {

std::vector<std::string> best_path_matches(std::span<const std::string> paths, std::string_view query,
                                           std::size_t limit) {
  // Ranking is left to the fuzzy matcher, which gets the panel's stable sort as its ordering step.
  // codebase_rows calls this with kMatchLimit as the limit.
  return state::fuzzy::best_matches(paths, query, limit, &views::context::ContextPanel::sort_file_matches);
}

}  // namespace state::codebase_tree
