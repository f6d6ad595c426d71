/*
 * Shows the desktop commands in groups and lets the user record, unbind or reset their keys. A
 * click on a key chip arms the recorder, the root element's key listener collects one or two
 * keystrokes, and finish_recording either applies the binding or parks it as a pending clash for
 * the user to settle. Changes to the keys go through apply_overrides, which replaces the page's
 * overrides, saves them and rebinds the window in that order. The rows are worked out anew on each
 * render from the commands, the overrides and the search text. A generation counter ties the timed
 * wait for a second key to the recording that started it.
 */
#include "views/pages/shortcuts_settings/shortcuts_settings.hpp"

#include <algorithm>

#include "core/text.hpp"
#include "core/unicode_case.hpp"
#include "state/embedded.hpp"
#include "state/keymap/key_binding_text.hpp"
#include "state/keymap/key_events.hpp"
#include "state/keymap/keymap.hpp"
#include "ui/kit/button.hpp"
#include "views/common/app/app_keys.hpp"
#include "views/blocks/look.hpp"
#include "views/model/word_lists/word_lists.hpp"
#include "views/model/settings/jump.hpp"
#include "views/pages/settings/titled_blocks.hpp"
#include "views/pages/settings/row_cards.hpp"
#include "views/tasks/task_frame.hpp"

namespace views::pages::shortcuts_settings {

using ui::hsla;
using ui::Look;
using Cx = ui::Context<ShortcutsSettings>;
namespace keymap = state::keymap;

namespace {

// The separator depends on the use: the chip sets several bindings apart with three spaces, the
// filter joins them with one so that they read as plain words.
std::string keys_text(const std::vector<std::string>& keys, std::string_view separator) {
  return core::join(keymap::format_binding_texts(keys, true), separator);
}

// Returns a reference in both cases, so a command without an entry needs a list that outlives the
// call; the static empty one serves. The other reference lives as long as the map passed in.
const std::vector<std::string>& keys_in(const keymap::EffectiveKeys& keys, const std::string& id) {
  static const std::vector<std::string> kNone;
  const auto it = keys.find(id);
  return it == keys.end() ? kNone : it->second;
}

}  // namespace

// A registry that does not parse gives an empty list rather than an error, and the page then
// renders with no groups.
std::vector<state::CommandSpec> desktop_commands_from(std::string_view registry_text) {
  auto registry = json::read<state::Registry>(registry_text);
  if (!registry) return {};
  return state::vasdel_command::keep_desktop_commands(std::move(registry->commands));
}

ShortcutsSettings::ShortcutsSettings(Cx& cx)
    : ShortcutsSettings(desktop_commands_from(state::embedded::command_registry()), cx) {}

ShortcutsSettings::ShortcutsSettings(std::vector<state::CommandSpec> commands, Cx& cx)
    : commands_(std::move(commands)) {
  search_ = cx.app().new_view<ui::kit::InputState>([](auto&) {
    ui::kit::InputState s;
    s.placeholder("Search shortcuts\u2026");
    return s;
  });
  // The handler only asks for a redraw: render reads the search text from the field itself, so
  // there is no second copy of the query to keep in step.
  search_subscription_ = cx.template subscribe<ui::kit::InputChangeEvent>(
      search_, [](ShortcutsSettings&, ui::View<ui::kit::InputState>&, const ui::kit::InputChangeEvent&, Cx& scx) {
        scx.notify();
      });
  overrides_ = keymap::current_overrides();
}

// Built on demand, one entry per command in the order of commands_. The assign, resolve and clash
// steps all start from this same list, so they judge the same set of commands.
std::vector<keymap::CommandBinding> ShortcutsSettings::bindings() const {
  std::vector<keymap::CommandBinding> out;
  out.reserve(commands_.size());
  for (const auto& c : commands_) out.push_back(keymap::binding_from_command(c));
  return out;
}

std::string ShortcutsSettings::command_title(std::string_view id) const {
  // The namespace is spelled out because the member function hides the free function of the same
  // name; an unqualified call would look only at the member.
  return shortcuts_settings::command_title(id, commands_);
}

void ShortcutsSettings::toggle_recording(const std::string& id, ui::Window& window, Cx& cx) {
  // A click on a chip drops whatever was under way, an undecided clash or a half-typed pair
  // included, before the recorder moves. Raising the generation makes a wait still running from
  // the earlier recording end without effect.
  pending_conflict_.reset();
  first_keystroke_.reset();
  ++generation_;
  // An empty optional never equals an id, so the first click starts recording. A click on the
  // recording chip stops it, and a click on another chip moves the recording there.
  if (recording_command_ == id) recording_command_.reset();
  else recording_command_ = id;
  // The root element tracks this focus handle and its listener does the recording, so the page
  // takes the focus when, for example, the search field had it.
  if (!focus_.is_focused(window)) focus_.focus(window);
  cx.notify();
}

void ShortcutsSettings::on_key_down(const ui::KeyDownEvent& event, ui::Window& window, Cx& cx) {
  // Escape at a clash's choice is its Cancel: the keys stay as they were, and the page stays.
  if (!recording_command_ && pending_conflict_ &&
      (event.keystroke.key == "escape" || event.keystroke.key == "esc")) {
    window.stop_propagation();
    cancel_conflict(cx);
    return;
  }
  // Outside a recording the event goes on untouched, which keeps typing in the search field
  // working even though this listener sits on the root above it.
  if (!recording_command_) return;
  // From here on the key belongs to the recorder, including keys that give no keystroke, so a
  // combination that is already bound does not run its command while it is being recorded.
  window.stop_propagation();
  const auto& k = event.keystroke;
  if (k.key == "escape" || k.key == "esc") {
    recording_command_.reset();
    first_keystroke_.reset();
    ++generation_;
    cx.notify();
    return;
  }
  const auto typed = k.key_char ? std::optional<std::string_view>(*k.key_char) : std::nullopt;
  auto stroke = keymap::keystroke_from_key_event(k.key, typed, k.modifiers.control, k.modifiers.alt,
                                                 k.modifiers.shift, k.modifiers.platform);
  // An event that gives no keystroke leaves the recorder as it is, still waiting.
  if (!stroke) return;
  // This test comes before the one for modifiers, so the second key may carry them: G and then
  // Ctrl+S is recorded as a pair, not as Ctrl+S alone.
  if (first_keystroke_) {
    auto first = std::move(*first_keystroke_);
    first_keystroke_.reset();
    finish_recording({std::move(first), std::move(*stroke)}, cx);
    return;
  }
  // Shift is left out on purpose of this test's outcome: Shift+G waits for a second key just as G
  // does, while Ctrl+G is complete at once.
  if (stroke->modifiers.control || stroke->modifiers.alt || stroke->modifiers.platform) {
    finish_recording({std::move(*stroke)}, cx);
    return;
  }
  first_keystroke_ = *stroke;
  // On a new page, the click on the chip makes the generation 1 and G makes it 2, which the wait
  // remembers. If S follows in time, finish_recording makes it 3, and the wait wakes to find 3
  // instead of 2 and does nothing.
  const std::uint32_t generation = ++generation_;
  cx.notify();
  second_key_wait_ = tasks::spawn_view_task(
      cx, [generation, stroke = *stroke](tasks::ViewTask<ShortcutsSettings> task) -> ui::Task<> {
        // The captured values are handed over as arguments, so the coroutine owns them in its own
        // frame and does not depend on this lambda after its first suspension.
        return chord_timeout(std::move(task), stroke, generation);
      });
}

// A plain key alone is a one-key binding once no second key came in time; any change of the
// recorder meanwhile moved the generation on, and then this wait does nothing.
ui::Task<> ShortcutsSettings::chord_timeout(tasks::ViewTask<ShortcutsSettings> task, core::Keystroke stroke,
                                            std::uint32_t generation) {
  // The page may have changed or gone by the time the timer ends, so no member is touched directly
  // afterwards; the page is reached through the task's update.
  co_await task.timer(kSecondKeyWait);
  (void)task.update([&](ShortcutsSettings& s, Cx& scx) {
    if (s.generation_ != generation || !s.first_keystroke_) return;
    s.finish_recording({stroke}, scx);
  });
}

void ShortcutsSettings::finish_recording(std::vector<core::Keystroke> keystrokes, Cx& cx) {
  // Moving from an optional leaves it engaged with an emptied value, so the reset below is what
  // really ends the recording. Without an id nothing was being recorded and the keystrokes are
  // dropped.
  auto id = std::move(recording_command_);
  recording_command_.reset();
  if (!id) return;
  first_keystroke_.reset();
  ++generation_;
  const std::string binding = keymap::write_binding_text(keystrokes);
  const auto entries = bindings();
  // Check mode tries the binding first. With clashes, the overrides in the outcome are not used
  // and the keys stay as they are until the user picks Swap, Unbind the other or Cancel.
  auto outcome = keymap::assign_binding(entries, overrides_, true, *id, binding, keymap::AssignMode::Check);
  if (!outcome.conflicts.empty()) {
    pending_conflict_ = PendingConflict{*id, binding, std::move(outcome.conflicts)};
    cx.notify();
    return;
  }
  apply_overrides(std::move(outcome.overrides), cx);
}

void ShortcutsSettings::resolve_conflict(keymap::AssignMode mode, Cx& cx) {
  // Taken out before it is used, so a second click on a choice finds no clash and returns.
  auto conflict = std::move(pending_conflict_);
  pending_conflict_.reset();
  if (!conflict) return;
  const auto entries = bindings();
  // Worked out against the overrides as they stand now, not as they stood when the clash was
  // found, so a change to another command in between is kept.
  auto outcome = keymap::assign_binding(entries, overrides_, true, conflict->command, conflict->binding, mode);
  apply_overrides(std::move(outcome.overrides), cx);
}

void ShortcutsSettings::cancel_conflict(Cx& cx) {
  pending_conflict_.reset();
  cx.notify();
}

void ShortcutsSettings::unbind(const std::string& id, Cx& cx) {
  auto next = overrides_;
  // An empty key list is still an entry in the map. That sets unbinding apart from a reset, which
  // drops the entry, and the row keeps offering Reset for it.
  next.insert_or_assign(id, std::vector<std::string>{});
  apply_overrides(std::move(next), cx);
}

void ShortcutsSettings::reset(const std::string& id, Cx& cx) { apply_overrides(keymap::overrides_without(overrides_, id), cx); }

void ShortcutsSettings::apply_overrides(keymap::KeyOverrides overrides, Cx& cx) {
  overrides_ = std::move(overrides);
  // The rebind reads the process-wide overrides, so they are saved first. A failed write of the
  // file still keeps the new keys for this run; the user is told they will not come back.
  auto saved = keymap::save_overrides(overrides_);
  app::rebind_command_keys(cx.app());
  if (!saved && cx.window()) tasks::notify_text(*cx.window(), "Shortcuts not saved: " + saved.error().message());
  cx.notify();
}

std::vector<ui::AnyElement> render_command_rows(ShortcutsSettings& page, const std::vector<const state::CommandSpec*>& commands,
                                                const keymap::EffectiveKeys& resolved, ui::Context<ShortcutsSettings>& cx) {
  std::vector<ui::AnyElement> rows;
  rows.reserve(commands.size());
  // The flag is true for the final index alone: with three commands, i = 2 gives 3 == 3.
  for (std::size_t i = 0; i < commands.size(); ++i)
    rows.push_back(page.render_shortcut_row(*commands[i], resolved, i + 1 == commands.size(), cx));
  return rows;
}

ui::AnyElement ShortcutsSettings::render_shortcut_row(const state::CommandSpec& command,
                                                     const keymap::EffectiveKeys& resolved, bool last, Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  const std::vector<std::string> keys = keys_in(resolved, command.id);
  // Both flags compare ids, so at most the row of the command concerned shows the recorder or the
  // clash; the other rows draw as usual.
  const bool recording_here = recording_command_ == command.id;
  const bool conflict_here = pending_conflict_ && pending_conflict_->command == command.id;

  std::optional<std::string> note;
  // A row has room for one note, and the undecided clash goes before the hint about terminal keys
  // because it waits for an answer.
  if (conflict_here) {
    const auto titles = shortcuts_settings::command_titles(pending_conflict_->others, commands_);
    note = keymap::format_binding_text(pending_conflict_->binding, true) + " is also " + core::join(titles, ", ") + ".";
  } else if (std::any_of(keys.begin(), keys.end(), [](const std::string& k) { return keymap::is_terminal_control_key(k, true); })) {
    note = "A terminal program uses this key: while a terminal has focus it keeps it.";
  }

  std::string chip_text;
  // While recording, the chip tells the two stages apart: before any key it asks for one, and
  // after a plain first key it shows that key and waits for the next.
  if (recording_here && !first_keystroke_) chip_text = "Press the keys\u2026 (Esc cancels)";
  else if (recording_here) chip_text = keymap::format_keystroke(*first_keystroke_, true) + " then \u2026";
  else if (!keys.empty()) chip_text = keys_text(keys, "   ");
  else chip_text = "Not set";
  const ui::Hsla chip_color = recording_here ? hsla(c.accent()) : !keys.empty() ? hsla(c.fg_muted()) : hsla(c.fg_faint());

  auto chip = ui::div()
                  .id("record-" + command.id)
                  .flex_row()
                  .items_center()
                  .min_h(look.px(28))
                  .px(ui::rems(0.5f))
                  .rounded(look.px(6))
                  .border_1()
                  .border_color(hsla(c.line()))
                  .text_size(look.px(12))
                  .text_color(chip_color)
                  .cursor_pointer()
                  .on_click(cx.listener([id = command.id](ShortcutsSettings& s, const ui::ClickEvent&, ui::Window& w, Cx& scx) {
                    s.toggle_recording(id, w, scx);
                  }))
                  .child(ui::text(std::move(chip_text)).whitespace_nowrap());

  auto controls = ui::div().flex_row().items_center().gap(ui::rems(0.5f)).child(std::move(chip));
  // Adding a child consumes the row, so it is moved out and assigned back each time. The action is
  // captured by value because the click comes long after this lambda and its arguments are gone.
  auto button = [&](std::string id, std::string label, auto action) {
    controls = std::move(controls).child(ui::kit::button(std::move(id), std::move(label))
                                             .on_click(cx.listener([action](ShortcutsSettings& s, const ui::ClickEvent&,
                                                                            ui::Window&, Cx& scx) { action(s, scx); })));
  };
  // The handlers keep their own copy of the id, so they do not refer to a command through a
  // reference that belongs to this render.
  const std::string id = command.id;
  if (conflict_here) {
    button("swap-" + id, "Swap", [](ShortcutsSettings& s, Cx& scx) { s.resolve_conflict(keymap::AssignMode::Swap, scx); });
    button("unbind-other-" + id, "Unbind the other",
           [](ShortcutsSettings& s, Cx& scx) { s.resolve_conflict(keymap::AssignMode::TakeOver, scx); });
    button("cancel-" + id, "Cancel", [](ShortcutsSettings& s, Cx& scx) { s.cancel_conflict(scx); });
  } else {
    // The two buttons have separate conditions: a command unbound by the user has no keys but has
    // an override, so it shows Reset alone, and one on its default keys shows Unbind alone.
    if (!keys.empty()) button("unbind-" + id, "Unbind", [id](ShortcutsSettings& s, Cx& scx) { s.unbind(id, scx); });
    if (overrides_.contains(id)) button("reset-" + id, "Reset", [id](ShortcutsSettings& s, Cx& scx) { s.reset(id, scx); });
  }
  return ui::AnyElement(
      settings::render_setting_row(cx.app(), command.title, std::move(note), ui::AnyElement(std::move(controls)), last));
}

ui::AnyElement ShortcutsSettings::render(ui::Window&, Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  const auto entries = bindings();
  const auto resolved = keymap::resolve_bindings(entries, overrides_, true);
  // Trimmed first, so a search of nothing but spaces counts as empty and filters nothing. Query
  // and row text go through the same lower-casing, which makes the match ignore case.
  const std::string query = core::to_lower_unicode(core::trim_unicode(search_.read(cx.app()).text()));

  // Groups in the order their first command stands in the registry.
  std::vector<std::pair<std::string, std::vector<const state::CommandSpec*>>> groups;
  // The groups point into commands_, which must not change while this render runs. A group is made
  // when its first matching command turns up, so a group without matches leaves no heading.
  for (const auto& command : commands_) {
    if (!query.empty()) {
      const std::string haystack = core::to_lower_unicode(command.title + " " + command.group + " " +
                                                          keys_text(keys_in(resolved, command.id), " "));
      if (haystack.find(query) == std::string::npos) continue;
    }
    auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == command.group; });
    // The insertion may move the vector's storage, so the iterator it returns replaces the old one
    // before the next line uses it.
    if (it == groups.end()) it = groups.insert(groups.end(), {command.group, {}});
    it->second.push_back(&command);
  }

  auto search_row = ui::div().flex_row().items_center().gap(ui::rems(0.5f)).child(
      ui::div().w(look.px(240)).child(ui::kit::text_input(search_).id("shortcuts-search")));
  // Offered only when there is something to reset. The click passes an empty map through the same
  // path as every other change, so it is saved and rebound too.
  if (!overrides_.empty())
    search_row = std::move(search_row).child(
        ui::kit::button("reset-all", "Reset all")
            .on_click(cx.listener([](ShortcutsSettings& s, const ui::ClickEvent&, ui::Window&, Cx& scx) {
              s.apply_overrides({}, scx);
            })));
  std::vector<ui::AnyElement> search_rows;
  search_rows.push_back(ui::AnyElement(
      settings::render_setting_row(cx.app(), "Search", std::nullopt, ui::AnyElement(std::move(search_row)), true)));

  // The listener takes keys in the capture phase, so the recorder sees a key before the focused
  // element below the root does.
  auto root = ui::div()
                  .id("shortcuts-settings")
                  .track_focus(focus_)
                  .flex_col()
                  .capture_key_down(cx.listener([](ShortcutsSettings& s, const ui::KeyDownEvent& e, ui::Window& w, Cx& scx) {
                    s.on_key_down(e, w, scx);
                  }))
                  .child(settings::render_control_row(
                      cx.app(), "Find a shortcut",
                      "Click a shortcut to record a new one: a chord such as Ctrl+Alt+N, or two keys in a row such as "
                      "G then S. Kept on this computer; the web panel keeps its own",
                      true, std::nullopt, ui::AnyElement(views::ui::render_settings_card(cx.app(), std::move(search_rows)))));
  // The context goes as soon as the recording ends. While a clash waits for its answer it is
  // absent, and on_key_down handles Escape for that case itself.
  if (recording_command_) root = std::move(root).key_context(std::string(kRecorderContext));

  // Looks at all page commands, not the filtered ones, so the warning stays in view whatever the
  // search hides.
  const auto clashes = keymap::find_conflicts(entries, resolved);
  if (!clashes.empty()) {
    std::string text = command_title(clashes.front().first) + " and " + command_title(clashes.front().second) +
                       " share " + keymap::format_binding_text(clashes.front().key, true);
    // The first clash is named and the rest are counted: with three clashes the text ends in "(and
    // 2 more clashes)".
    if (clashes.size() > 1) text += " (and " + std::to_string(clashes.size() - 1) + " more clashes)";
    text += ".";
    root = std::move(root).child(ui::div()
                                     .id("shortcut-clashes")
                                     .mt(ui::rems(1))
                                     .px(ui::rems(1))
                                     .text_size(look.px(12))
                                     .text_color(hsla(c.danger()))
                                     .whitespace_normal()
                                     .child(ui::text(std::move(text))));
  }

  // Reached when the search matches nothing, and also when the page has no commands at all, as
  // after a registry that did not parse.
  if (groups.empty()) {
    root = std::move(root).child(ui::div()
                                     .id("shortcuts-none")
                                     .mt(ui::rems(2))
                                     .px(ui::rems(1))
                                     .text_color(hsla(c.fg_subtle()))
                                     .child(ui::text("No shortcut matches.")));
  }
  for (const auto& [name, commands] : groups) {
    auto rows = render_command_rows(*this, commands, resolved, cx);
    root = std::move(root).child(ui::div()
                                     .id("shortcut-group-" + name)
                                     .flex_col()
                                     .mt(ui::rems(3))
                                     .child(settings::render_block_texts(cx.app(), name, "", std::nullopt))
                                     .child(views::ui::render_settings_card(cx.app(), std::move(rows))));
  }
  return ui::AnyElement(std::move(root));
}

}  // namespace views::pages::shortcuts_settings
