/*
 * Fills the app's key map in layers and registers the actions those bindings carry. Start-up goes
 * through bind_app_keys: registration, the fixed batches, the command shortcuts, and last the
 * terminal layer, which is computed from what the map already holds. A shortcut change goes
 * through rebind_command_keys, which strips the last two layers and builds them again over the
 * kept ones. The registry and the map are app globals, while the shortcut translation is a
 * process-wide variable behind a mutex and has to be installed before command keys can be bound.
 */
#include "views/app_keys.hpp"

#include <initializer_list>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "core/error.hpp"
#include "state/commands.hpp"
#include "ui/actions.hpp"
#include "views/actions.hpp"

namespace views::app {
namespace {

struct Bind {
  std::string_view keys;
  ui::AnyAction action;
};

// Adds one batch of fixed bindings. Their texts are part of the program, so one that does not
// load is a mistake in the program itself.
void add_fixed(ui::App& app, std::optional<std::string_view> context, std::initializer_list<Bind> binds) {
  std::vector<ui::KeyBinding> batch;
  batch.reserve(binds.size());
  for (const auto& b : binds) {
    auto binding = ui::KeyBinding::load(b.keys, b.action, context);
    // Ends the program before the add below, so a batch is never added in part.
    if (!binding) core::fatal("key binding \"" + std::string(b.keys) + "\": " + binding.error().message());
    batch.push_back(std::move(*binding));
  }
  keymap(app).add(std::move(batch));
}

// Makes the action from a default-built A, which suits types without data. RunCommand needs its id
// and is therefore built in place by bind_command_keys.
template <typename A>
ui::AnyAction act() {
  return ui::AnyAction::of(A{});
}

std::mutex g_translate_mutex;
ToFrameworkKeys g_translate;

ToFrameworkKeys command_key_translation() {
  std::lock_guard lock(g_translate_mutex);
  // Returned by value, so the caller tests and calls its own copy with the lock released; a
  // translation installed meanwhile does not affect a binding pass under way.
  return g_translate;
}

// The actions the rebuild after a shortcut change makes anew rather than keeps.
bool rebuilt_on_rebind(const ui::KeyBinding& b) {
  // The terminal's pass-through entries are no-action bindings. The test looks at neither context
  // nor origin, so every other no-action binding in the map is dropped with them.
  if (b.is_no_action()) return true;
  const std::string_view name = b.action.name;
  return name == ::terminal::ZoomIn::kName || name == ::terminal::ZoomOut::kName ||
         name == vasdel::RunCommand::kName || name == ::terminal::ZoomReset::kName;
}

}  // namespace

ui::ActionRegistry& action_registry(ui::App& app) { return app.global<ui::ActionRegistry>(); }
ui::Keymap& keymap(ui::App& app) { return app.global<ui::Keymap>(); }

void register_actions(ui::App& app) {
  // A type local to this function serves as the "already done" mark among the app globals, so the
  // guard holds per app and no other code can name it.
  struct Registered {};
  if (app.has_global<Registered>()) return;
  app.set_global(Registered{});
  auto& r = action_registry(app);
  using namespace vasdel;
  r.add<ToggleFullScreen>();
  r.add<ShowAll>();
  r.add<Quit>();
  r.add<OpenReleases>();
  r.add<About>();
  r.add<Minimize>();
  r.add<Zoom>();
  r.add<Hide>();
  r.add<HideOthers>();
  r.add<ShowWindow>();
  r.add<LeaveSettings>("Escape while a settings page is shown: back to the page before it, as \"Back to app\".");
  // Types with fields go through add_data, the empty ones through add.
  r.add_data<RunCommand>(
      "A registry command (`packages/contracts/src/commands.json`) run from its shortcut: the keymap\n"
      "binds each command's chords to this action with the command's id.");
  r.add<NewTerminal>();
  r.add<CloseTab>();
  r.add<ToggleSidebar>();
  r.add<ToggleContextPanel>();
  r.add_data<OpenChecks>(
      "A failing check picked outside its pull request's page (a row of the sidebar's Pull requests\n"
      "tab, a pull request pill's hover card): that page on its Checks view, at the check's run and\n"
      "job when its page names them. Dispatched from wherever the row is; the window handles it.");
  r.add_data<OpenPullRequest>(
      "A pull request picked outside its page (a row of a pill's card listing several): its page.");
  r.add<NewIssue>(
      "A menu-bar item of the macOS build with its ⌘ chord, like `vasdel::OpenAppSettings`. Both live\n"
      "outside the shared command registry because a browser takes ⌘N, ⌘T and ⌘W for itself. The\n"
      "window handles them; `vasdel::Quit` and `vasdel::ShowWindow` are handled without a window too.");
  r.add<OpenAppSettings>();

  // The other views' actions: bound here, handled by their views.
  r.add<::sidebar::SettingsChord>();
  r.add<::sidebar::SwitchWorkspaceChord>();
  // The leading :: is needed: inside views::app a plain workbench or terminal would find
  // views::workbench or views::terminal, which hold the binding functions and not the actions.
  r.add<::workbench::ResizePaneLeft>();
  r.add<::workbench::ResizePaneRight>();
  r.add<::workbench::ResizePaneUp>();
  r.add<::workbench::ResizePaneDown>();
  {
    using namespace ::rich_field;
    // The block keeps this using directive away from the rest. The one for vasdel still applies
    // inside it, so a name declared in both namespaces would be ambiguous here.
    r.add<Backspace>();
    r.add<WordBackspace>();
    r.add<Delete>();
    r.add<Left>();
    r.add<Right>();
    r.add<SelectLeft>();
    r.add<SelectRight>();
    r.add<WordLeft>();
    r.add<WordRight>();
    r.add<SelectWordLeft>();
    r.add<SelectWordRight>();
    r.add<Home>();
    r.add<End>();
    r.add<SelectHome>();
    r.add<SelectEnd>();
    r.add<Up>();
    r.add<Down>();
    r.add<SelectUp>();
    r.add<SelectDown>();
    r.add<SelectAll>();
    r.add<Copy>();
    r.add<Cut>();
    r.add<Paste>();
    r.add<Enter>();
    r.add<Newline>();
    r.add<Bold>();
    r.add<Italic>();
    r.add<Code>();
    r.add<Strike>();
    r.add<Undo>();
    r.add<Redo>();
    r.add<Indent>();
    r.add<Outdent>();
    r.add<Escape>();
    r.add<Submit>();
    r.add<WriteWithAi>();
  }
  r.add<::issues::NextIssue>();
  r.add<::issues::PreviousIssue>();
  r.add<::issues::OpenIssue>();
  r.add<::issues::FocusSearch>();
  r.add<::pull_request::NextFile>();
  r.add<::pull_request::PreviousFile>();
  r.add<::pull_request::NextThread>();
  r.add<::pull_request::PreviousThread>();
  r.add<::pull_request::ToggleViewed>();
  r.add<::pull_request::LeaveChecks>();
  r.add<::terminal::ZoomIn>();
  r.add<::terminal::ZoomOut>();
  r.add<::terminal::ZoomReset>();
}

void set_command_key_translation(ToFrameworkKeys translate) {
  std::lock_guard lock(g_translate_mutex);
  // Binds nothing by itself; the new translation counts from the next bind_command_keys on.
  g_translate = std::move(translate);
}

void bind_command_keys(ui::App& app) {
  const auto translate = command_key_translation();
  // During a rebuild the old command bindings are already gone at this point, so returning here
  // leaves the map without any.
  if (!translate) return;
  const auto effective = state::keymap::build_effective_bindings();
  std::vector<ui::KeyBinding> batch;
  for (const auto& command : state::vasdel_command::keep_desktop_commands(state::vasdel_command::read_registry())) {
    const auto it = effective.find(command.id);
    // A command without an entry among the effective bindings simply gets no key.
    if (it == effective.end()) continue;
    // Each text becomes a binding of its own with the same command id. One that fails to
    // translate, parse or load is skipped and the rest still go in, whereas a bad fixed binding
    // ends the program.
    for (const auto& text : it->second.keys) {
      const auto framework = translate(text);
      if (!framework) continue;
      auto strokes = ui::parse_keystrokes(*framework);
      if (!strokes) continue;
      bool modified = false;
      // One stroke with ctrl, alt or the system key is enough to count the whole chord as
      // modified; shift alone is not. So "ctrl-shift-t" is bound without a context, while "g s"
      // gets kWindowTypingFree, as its letters would otherwise be taken from typed text.
      for (const auto& k : *strokes) modified |= k.modifiers.control || k.modifiers.alt || k.modifiers.platform;
      const std::optional<std::string_view> context =
          modified ? std::nullopt : std::optional<std::string_view>(kWindowTypingFree);
      auto binding = ui::KeyBinding::load(*framework, ui::AnyAction::of(vasdel::RunCommand{command.id}), context);
      if (binding) batch.push_back(std::move(*binding));
    }
  }
  keymap(app).add(std::move(batch));
}

// The fixed batches and command keys must be in the map before bind_zoom_keys reads it. Only the
// registration step guards against a second call; the binding steps do not.
void bind_app_keys(ui::App& app) {
  register_actions(app);
  add_fixed(app, "PopupMenu",
            {{"g s", act<::sidebar::SettingsChord>()}, {"o w", act<::sidebar::SwitchWorkspaceChord>()}});
  views::workbench::bind_resize_keys(app);
  views::rich_text::bind_rich_field_keys(app);
  views::pages::issues::bind_issue_list_keys(app);
  views::pages::pull_request::bind_page_keys(app);
  // The typing-free context with ShortcutRecorder excluded as well, so escape does not leave the
  // settings while that context is active.
  add_fixed(app,
            "VasdelWindow && !Input && !RichField && !Terminal && !Dialog && !PopupMenu && !ShortcutRecorder",
            {{"escape", act<vasdel::LeaveSettings>()}});
  bind_command_keys(app);
  views::terminal::bind_zoom_keys(app);
}

// Copies the survivors out before clear() empties the map, then adds them back in their old
// relative order, with the new layers behind them as at start-up. Without the filter, moving a
// command from alt-k to alt-l would leave alt-k still running it.
void rebind_command_keys(ui::App& app) {
  auto& map = keymap(app);
  std::vector<ui::KeyBinding> kept;
  for (const auto& b : map.bindings())
    if (!rebuilt_on_rebind(b)) kept.push_back(b);
  map.clear();
  map.add(std::move(kept));
  bind_command_keys(app);
  // Comes after the command keys so that the pass-through list reflects the new shortcuts.
  views::terminal::bind_zoom_keys(app);
}

}  // namespace views::app

namespace views::workbench {
void bind_resize_keys(ui::App& app) {
  // With the system key among their modifiers, these four are left out of the terminal's
  // pass-through list and keep working there.
  app::add_fixed(app, std::nullopt,
                 {{"ctrl-alt-shift-super-left", app::act<::workbench::ResizePaneLeft>()},
                  {"ctrl-alt-shift-super-right", app::act<::workbench::ResizePaneRight>()},
                  {"ctrl-alt-shift-super-up", app::act<::workbench::ResizePaneUp>()},
                  {"ctrl-alt-shift-super-down", app::act<::workbench::ResizePaneDown>()}});
}
}  // namespace views::workbench

namespace views::rich_text {
void bind_rich_field_keys(ui::App& app) {
  using namespace ::rich_field;
  using app::act;
  // Contexts play no part in the pass-through list, so single strokes bound here, such as "ctrl-c"
  // and "tab", also get a terminal entry; "ctrl-shift-x" and "ctrl-shift-z" do not.
  app::add_fixed(app, "RichField",
                 {{"backspace", act<Backspace>()},
                  {"shift-backspace", act<Backspace>()},
                  {"ctrl-backspace", act<WordBackspace>()},
                  {"alt-backspace", act<WordBackspace>()},
                  {"delete", act<Delete>()},
                  {"left", act<Left>()},
                  {"right", act<Right>()},
                  {"shift-left", act<SelectLeft>()},
                  {"shift-right", act<SelectRight>()},
                  {"ctrl-left", act<WordLeft>()},
                  {"ctrl-right", act<WordRight>()},
                  {"alt-left", act<WordLeft>()},
                  {"alt-right", act<WordRight>()},
                  {"ctrl-shift-left", act<SelectWordLeft>()},
                  {"ctrl-shift-right", act<SelectWordRight>()},
                  {"home", act<Home>()},
                  {"end", act<End>()},
                  {"shift-home", act<SelectHome>()},
                  {"shift-end", act<SelectEnd>()},
                  {"up", act<Up>()},
                  {"down", act<Down>()},
                  {"shift-up", act<SelectUp>()},
                  {"shift-down", act<SelectDown>()},
                  {"ctrl-a", act<SelectAll>()},
                  {"ctrl-c", act<Copy>()},
                  {"ctrl-x", act<Cut>()},
                  {"ctrl-v", act<Paste>()},
                  {"enter", act<Enter>()},
                  {"shift-enter", act<Newline>()},
                  {"ctrl-b", act<Bold>()},
                  {"ctrl-i", act<Italic>()},
                  {"ctrl-e", act<Code>()},
                  {"ctrl-shift-x", act<Strike>()},
                  {"ctrl-z", act<Undo>()},
                  {"ctrl-shift-z", act<Redo>()},
                  {"ctrl-y", act<Redo>()},
                  {"tab", act<Indent>()},
                  {"shift-tab", act<Outdent>()},
                  {"escape", act<Escape>()},
                  {"ctrl-enter", act<Submit>()},
                  {"ctrl-j", act<WriteWithAi>()}});
}
}  // namespace views::rich_text

namespace views::pages::issues {
void bind_issue_list_keys(ui::App& app) {
  using app::act;
  // Plain characters such as j and / are bound here, so the context has to rule out inputs, or
  // typing them in a search field would move through the list.
  app::add_fixed(app, "IssueList && !Input && !Dialog && !PopupMenu",
                 {{"j", act<::issues::NextIssue>()},
                  {"down", act<::issues::NextIssue>()},
                  {"k", act<::issues::PreviousIssue>()},
                  {"up", act<::issues::PreviousIssue>()},
                  {"enter", act<::issues::OpenIssue>()},
                  {"/", act<::issues::FocusSearch>()}});
}
}  // namespace views::pages::issues

namespace views::pages::pull_request {
void bind_page_keys(ui::App& app) {
  using app::act;
  // Escape is also bound to LeaveSettings in bind_app_keys; the two differ in context and action.
  app::add_fixed(app, "PullRequestPage && !Input && !Dialog && !PopupMenu",
                 {{"j", act<::pull_request::NextFile>()},
                  {"k", act<::pull_request::PreviousFile>()},
                  {"n", act<::pull_request::NextThread>()},
                  {"p", act<::pull_request::PreviousThread>()},
                  {"v", act<::pull_request::ToggleViewed>()},
                  {"escape", act<::pull_request::LeaveChecks>()}});
}
}  // namespace views::pages::pull_request

namespace views::terminal {
// Works from the map as it stands at the call, so a key bound later gets no pass-through entry.
void bind_zoom_keys(ui::App& app) {
  auto& map = app::keymap(app);
  // Single keystrokes the program binds elsewhere go to the terminal instead, except those with
  // the system key or with ctrl and shift together, which keep their program meaning.
  std::vector<std::string> texts;
  // Catches the same stroke bound in several contexts, while texts keeps the order of first
  // appearance, which the sorted set would lose.
  std::set<std::string> seen;
  for (const auto& b : map.bindings()) {
    // Sequences such as "g s" are passed over, and so are strokes already bound to no action.
    if (b.keystrokes.size() != 1 || b.is_no_action()) continue;
    const auto& k = b.keystrokes.front();
    if (k.modifiers.platform || (k.modifiers.control && k.modifiers.shift)) continue;
    // Writes the stroke back as text with its modifiers in a fixed order, so equal strokes give
    // equal texts: ctrl and alt with left becomes "ctrl-alt-left". The system key needs no case,
    // since such strokes were skipped above.
    std::string text;
    if (k.modifiers.control) text += "ctrl-";
    if (k.modifiers.alt) text += "alt-";
    if (k.modifiers.shift) text += "shift-";
    if (k.modifiers.function) text += "fn-";
    text += k.key;
    if (seen.insert(text).second) texts.push_back(std::move(text));
  }
  std::vector<ui::KeyBinding> pass_through;
  for (const auto& text : texts) {
    // A text that does not load back is left out quietly, as it was derived from another binding
    // and not written in the program.
    if (auto b = ui::KeyBinding::load(text, ui::AnyAction::of(ui::NoAction{}), "Terminal")) {
      pass_through.push_back(std::move(*b));
    }
  }
  // Goes in ahead of the zoom keys, so where both name the same stroke the zoom binding stands
  // later in the map.
  map.add(std::move(pass_through));
  using app::act;
  // Zoom in has three texts, covering the equals key alone, equals with shift, and a plus reported
  // as its own key.
  app::add_fixed(app, "Terminal",
                 {{"ctrl-=", act<::terminal::ZoomIn>()},
                  {"ctrl-+", act<::terminal::ZoomIn>()},
                  {"ctrl-shift-=", act<::terminal::ZoomIn>()},
                  {"ctrl--", act<::terminal::ZoomOut>()},
                  {"ctrl-0", act<::terminal::ZoomReset>()}});
}
}  // namespace views::terminal
