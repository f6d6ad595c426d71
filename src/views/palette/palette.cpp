// The command palette and the activity phrasing.
//
// `palette/` holds the `Palette` view: the root view builds it with `PaletteInputs` (the sidebar's
// spaces, conversations and documents; the issues of the workspaces shown arrive from the host
// while it is open) when the "app.palette" command runs, draws it over the window and runs the
// `AppCommand` it emits. The ranking and the usage history ("palette.json") are pure state in
// `state/palette_ranking.hpp`. An agent's last shell command becomes an `AgentAction` and a sentence
// through `model/vasdel_command/agent_command.hpp` (`describe_agent_command`, `phrase_action`, `action_body`); it
// reads host text, so it is fuzzed (`tests/fuzz/run_fuzz.sh agent_commands`).

#include "views/palette/palette.hpp"

#include <chrono>
#include <mutex>

#include "state/keymap/keymap.hpp"
#include "state/page_prefs.hpp"
#include "views/common/app/app_keys.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/request_mark.hpp"
#include "views/blocks/rows.hpp"
#include "views/blocks/status.hpp"
#include "views/blocks/tips.hpp"
#include "views/blocks/ui/input_text.hpp"
#include "views/blocks/ui/tooltips.hpp"
#include "core/clock.hpp"
#include "views/last_action_block.hpp"
#include "views/model/agent_status/agent_status.hpp"
#include "ui/kit/controls.hpp"

namespace views::palette {

using ui::hsla;

namespace {

// How long the query of a closed palette can come back, in milliseconds. `recall_query` tests with
// `>=`, so it returns after 19,999 ms and is gone at 20,000.
constexpr std::int64_t kMemoryMs = 20'000;

// A section's header stands before a labelled row whose label is not the last labelled row's.
bool opens_section(const PaletteRow& row, std::string_view previous_label) {
  return !row.label.empty() && row.label != previous_label;
}

// Where row `row` stands among the result list's children: the notes of lists that failed to load
// come first, and a section's header sits before its first row. Scrolling by the row's own index
// would bring a row further up into view than the one highlighted. Counts headers by the rule
// `Palette::render` places them with.
std::size_t results_child_of(const std::vector<PaletteRow>& rows, std::size_t row, std::size_t notes) {
  // With one note and rows labelled Issues, Issues, Documents, row 2 gives 1 + 2 + 2 = 5: the
  // children are note 0, header 1, rows at 2 and 3, header 4, and the row at 5.
  std::size_t headers = 0;
  std::string previous;
  // The bound includes `row` itself, because a header that opens at this row stands before it and
  // shifts it too.
  for (std::size_t i = 0; i <= row && i < rows.size(); ++i) {
    if (opens_section(rows[i], previous)) ++headers;
    if (!rows[i].label.empty()) previous = rows[i].label;
  }
  return notes + headers + row;
}

// The ranking labels its sections as the dev mode names them; studio calls issues requests.
std::vector<PaletteRow> rank_rows(const std::vector<PaletteKey>& keys, std::string_view query, bool all_workspaces,
                                  std::int64_t now, bool studio) {
  auto rows = state::palette_ranking::rank(keys, query, all_workspaces, now);
  // Relabelling happens after ranking, so it changes neither the order nor the matches.
  // `row.index` is looked up in `keys`, which must therefore be the same vector that was ranked;
  // rows without a label stay without one.
  if (studio)
    for (auto& row : rows)
      if (!row.label.empty()) row.label = state::palette_ranking::section_label(keys[row.index], true);
  return rows;
}

// The clock for the age of the remembered query, both when it is stored and when it is recalled.
// Ranking and usage go by the `now` that came with the inputs instead.
std::int64_t monotonic_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(core::now().time_since_epoch()).count();
}

// Gathers what `build_entries` needs from the program's state. For a new tab `commands` and
// `binding_text` keep their defaults, so neither the command registry nor the key bindings are
// read.
EntryContext entry_context(bool new_tab) {
  EntryContext context;
  context.new_tab = new_tab;
  context.studio = state::page_prefs::app_mode() == records::AppMode::Studio;
  if (!new_tab) {
    context.commands = state::vasdel_command::keep_desktop_commands(state::vasdel_command::read_registry());
    auto effective = state::keymap::build_effective_bindings();
    // The closure owns the bindings map by move, since it is called after this function has
    // returned. A command without a binding, or with an empty key list, gives no text; one with
    // several keys shows the first.
    context.binding_text = [effective = std::move(effective)](const state::CommandSpec& spec) -> std::optional<std::string> {
      auto it = effective.find(spec.id);
      if (it == effective.end() || it->second.keys.empty()) return std::nullopt;
      return state::keymap::format_binding_text(it->second.keys.front(), true);
    };
  }
  return context;
}

// The icon catalog's names that the program draws under another file.
std::string_view icon_file(std::string_view glyph) {
  // The result views either a literal or the caller's own text, so it must not outlive the string
  // behind `glyph`.
  if (glyph == "branch") return "git-branch";
  return glyph;
}

ui::AnyElement render_icon(ui::App& app, const EntryIcon& icon, float size) {
  const ui::Look look(app);
  switch (icon.kind) {
    case EntryIcon::Kind::Glyph: return ui::make_icon(icon_file(icon.glyph), size, hsla(look.c().fg_subtle()));
    case EntryIcon::Kind::AgentStatus:
      // A waiting state takes precedence: `activity` and `done_unseen` count only when the agent
      // waits for nothing.
      if (icon.waiting) return ui::render_agent_status_icon(app, *icon.waiting, size);
      return ui::make_finished_or_status_icon(app, icon.activity, icon.done_unseen, size);
    case EntryIcon::Kind::IssueStatus: return views::issues::render_issue_status_icon(app, icon.issue_status, size);
  }
  return {};
}

}  // namespace

// Outlives the individual palette views, which is how a query passes from a closed palette to the
// next one. `remember_query` writes it, `recall_query` reads it and `forget_query` clears it, each
// under its `lock`.
PaletteMemory LAST_QUERY;

// Runs when the view is released. It moves `query_` out, so the palette must not use its query
// afterwards. A new-tab palette returns early and leaves the ordinary palette's memory as it was;
// an empty query is stored too, because the scope goes with it.
void Palette::remember_query() {
  if (new_tab_) return;
  std::lock_guard guard(LAST_QUERY.lock);
  LAST_QUERY.value = RememberedQuery{std::move(query_), all_workspaces_, monotonic_ms()};
}

void Palette::restore_query_input(const std::string& query, ui::App& app) {
  ui::replace_input_text(app, input_, query);
}

// Returns a copy and leaves the memory in place, so a second palette opened within the time gets
// the same query. Stored at 5,000 ms, it is returned at 24,999 and refused at 25,000.
std::optional<RememberedQuery> recall_query(std::int64_t now_monotonic_ms) {
  std::lock_guard guard(LAST_QUERY.lock);
  if (!LAST_QUERY.value) return std::nullopt;
  // A moment that lies ahead of now counts as fresh.
  if (now_monotonic_ms - LAST_QUERY.value->stored_at >= kMemoryMs) return std::nullopt;
  return LAST_QUERY.value;
}

// Drops the memory before its time is up; `recall_query` then finds nothing until another palette
// that is not for a new tab is released.
void forget_query() {
  std::lock_guard guard(LAST_QUERY.lock);
  LAST_QUERY.value.reset();
}

// Appends one key per entry in the entries' order. Key `i` belongs to entry `i` only when `out`
// starts empty, which is why both callers clear `keys_` first: a row's `index` is used for both
// vectors.
std::size_t Palette::copy_rank_keys(const std::vector<PaletteEntry>& entries, std::vector<PaletteKey>& out) {
  out.reserve(out.size() + entries.size());
  for (const auto& e : entries) out.push_back(e.key);
  return out.size();
}

// The initializer list moves out `inputs.unavailable` alone; the body goes on reading the other
// inputs. The steps build on each other: entries, their usage, the ranking keys, the recalled
// query, the scope, and the rows last.
Palette::Palette(PaletteInputs inputs, bool new_tab, ui::Window& window, ui::Context<Palette>& cx)
    : unavailable_(std::move(inputs.unavailable)), now_(inputs.now), new_tab_(new_tab) {
  ui::App& app = cx.app();
  EntryContext context = entry_context(new_tab);
  context.command_for_id = inputs.command_for_id;
  studio_ = context.studio;
  entries_ = build_entries(inputs, context);
  // Usage must be filled in before the keys are copied: `keys_` holds copies, so a later change to
  // an entry's key would not reach the ranking.
  for (auto& e : entries_) e.key.usage = state::palette_usage::usage_for_id(e.key.id, now_);
  keys_.clear();
  copy_rank_keys(entries_, keys_);
  input_ = cx.new_view<ui::kit::InputState>([new_tab](auto&) {
    ui::kit::InputState s;
    s.placeholder(new_tab ? "Open in a new tab: a page, space, agent, issue or document\u2026"
                          : "Search conversations, issues and documents, or run a command\u2026");
    return s;
  });
  // A palette for a new tab starts with an empty query and does not touch the memory, matching the
  // early return in `remember_query`.
  if (!new_tab) {
    if (auto memory = recall_query(monotonic_ms())) {
      query_ = memory->query;
      all_workspaces_ = memory->every_workspace;
      // Sets the text of the input itself; `query_` alone drives the ranking, and without this the
      // field would stand empty above filtered rows.
      if (!query_.empty()) restore_query_input(query_, app);
    }
  }
  // Covers each way the palette can go away, whether an entry was run or it was dismissed, because
  // it hangs on the view's release and not on an event.
  cx.on_release([](Palette& p, ui::App&) { p.remember_query(); });
  // Comes after the recall on purpose: when all workspaces are shown anyway, a remembered narrower
  // scope must not win. From here on `scope_locked_` implies `all_workspaces_`.
  scope_locked_ = inputs.all_workspaces_shown;
  if (scope_locked_) all_workspaces_ = true;
  // The subscription is kept in a member so that it lasts as long as the view, and each change of
  // the text goes through `on_query_changed`.
  input_subscription_ = cx.template subscribe<ui::kit::InputChangeEvent>(
      input_, [](Palette& p, ui::View<ui::kit::InputState>&, const ui::kit::InputChangeEvent& ev, ui::Context<Palette>& pcx) {
        p.on_query_changed(ev.text, pcx);
      });
  // A query that came back is selected: a new word typed replaces it rather than joining it.
  app.update_in(input_, &window, [&](ui::kit::InputState& s, ui::Context<ui::kit::InputState>& icx) {
    s.focus(window, icx);
    if (!query_.empty()) s.select_all(icx);
  });
  // The first ranking, made once the query, scope, mode and keys are settled. It fills the rows
  // directly, with no notification, since the view is still being built.
  rows_ = rank_rows(keys_, query_, all_workspaces_, now_, studio_);
}

// For a change of query or scope. The old row numbers mean nothing in the new ranking, so the
// highlight returns to the first row and the list to its top.
void Palette::refresh_matches(ui::Context<Palette>& cx) {
  rows_ = rank_rows(keys_, query_, all_workspaces_, now_, studio_);
  selected_ = 0;
  scroll_.set_offset({0, 0});
  cx.notify();
}

void Palette::on_query_changed(std::string text, ui::Context<Palette>& cx) {
  query_ = std::move(text);
  refresh_matches(cx);
}

// Returns whether the key was used. The key handler in `render` stops the event on true; on false
// the key travels on, which is how ordinary typing reaches the input.
bool Palette::handle_key(std::string_view key, ui::Window&, ui::Context<Palette>& cx) {
  const std::size_t n = rows_.size();
  if (key == "up" || key == "down") {
    // Must come before the next line, whose remainder by `n` would divide by zero on an empty
    // list.
    if (n == 0) return false;
    // Wraps at both ends: with 5 rows, up from 0 gives (0 + 5 - 1) % 5 = 4 and down from 4 gives
    // 0. Adding `n` before subtracting keeps the unsigned index from going below zero.
    selected_ = key == "up" ? (selected_ + n - 1) % n : (selected_ + 1) % n;
    // Takes the number of notes from the same function that `render` draws them with, so the child
    // index matches the list on screen.
    scroll_.scroll_to_item(results_child_of(rows_, selected_, unavailable_notes().size()));
    cx.notify();
    return true;
  }
  if (key == "tab") {
    if (scope_locked_) return false;
    toggle_scope(cx);
    return true;
  }
  if (key == "enter") {
    // Enter counts as used even when there are no rows: `choose` ignores a row out of range, so
    // nothing is emitted and the key goes no further.
    choose(selected_, cx);
    return true;
  }
  if (key == "escape") {
    dismiss(cx);
    return true;
  }
  // With no text left to delete, Backspace takes back the wider scope as if it were the last thing
  // typed. With text in the query, or the scope already narrow or locked, the key is left to the
  // input.
  if (key == "backspace" && query_.empty() && all_workspaces_ && !scope_locked_) {
    all_workspaces_ = false;
    refresh_matches(cx);
    return true;
  }
  return false;
}

// `row` is a position in the ranked rows, and the row's `index` leads to the entry. The use is
// recorded before the event goes out, and the event carries its own copy of the command. The
// palette does not run the command or close itself here.
void Palette::choose(std::size_t row, ui::Context<Palette>& cx) {
  if (row >= rows_.size()) return;
  const PaletteEntry& entry = entries_[rows_[row].index];
  state::palette_usage::record_use(entry.key.id, now_);
  cx.emit(PaletteEvent{PaletteEvent::Kind::Run, entry.command});
}

void Palette::select_hovered_row(std::size_t row, ui::Context<Palette>& cx) {
  // Mouse moves arrive many times within one row; without this each of them would ask for a new
  // render.
  if (row == selected_) return;
  selected_ = row;
  cx.notify();
}

void Palette::toggle_scope(ui::Context<Palette>& cx) {
  // Holds the rule that a locked scope stays on all workspaces, whichever caller asks for the
  // change.
  if (scope_locked_) return;
  all_workspaces_ = !all_workspaces_;
  refresh_matches(cx);
}

// Only announces the wish to close, with no command attached; the view stays until its owner lets
// go of it.
void Palette::dismiss(ui::Context<Palette>& cx) { cx.emit(PaletteEvent{PaletteEvent::Kind::Dismiss, std::nullopt}); }

// Takes entries that arrive while the palette is open. They go to the end of `entries_`, so
// existing indexes stay valid, and `keys_` is rebuilt from the whole list to stay in step with it.
void Palette::add_entries(std::vector<PaletteEntry> more, ui::Context<Palette>& cx) {
  if (more.empty()) return;
  // Rows name entries by index: the query's rows are rebuilt, the selection kept when it fits.
  for (auto& e : more) {
    e.key.usage = state::palette_usage::usage_for_id(e.key.id, now_);
    entries_.push_back(std::move(e));
  }
  keys_.clear();
  copy_rank_keys(entries_, keys_);
  rows_ = rank_rows(keys_, query_, all_workspaces_, now_, studio_);
  // What is kept is the row number, not the entry: row 3 stays row 3 even if the new ranking puts
  // something else there. Unlike `refresh_matches`, the scroll position is left alone.
  if (selected_ >= rows_.size()) selected_ = 0;
  cx.notify();
}

// Keeps at most one sentence per kind added here: a second failure of the same list replaces the
// first sentence and moves to the end of the notes.
void Palette::mark_unavailable(EntryKind kind, std::string sentence, ui::Context<Palette>& cx) {
  std::erase_if(unavailable_, [&](const auto& u) { return u.first == kind; });
  unavailable_.emplace_back(kind, std::move(sentence));
  cx.notify();
}

// When the query's prefix picks one kind, notes about other kinds are left out, as those lists are
// not being searched. Without a prefix all notes are returned, in the order they were filed.
std::vector<std::string> Palette::unavailable_notes() const {
  const auto prefix = state::palette_ranking::parse_query(query_).prefix;
  std::vector<std::string> notes;
  for (const auto& [kind, sentence] : unavailable_)
    if (!prefix || *prefix == kind) notes.push_back(sentence);
  return notes;
}

// The order of the children in the result list is a contract with `results_child_of`: notes first,
// then each section header directly before its first row. An element added between them must be
// counted there as well.
ui::AnyElement Palette::render(ui::Window& window, ui::Context<Palette>& cx) {
  ui::App& app = cx.app();
  const ui::Look look(app);
  const auto& c = look.c();
  const ui::Hsla line = hsla(c.menu_line()), faint = hsla(c.fg_faint());
  const float rem = window.rem_size();

  auto input_row = ui::div()
                       .flex_row()
                       .items_center()
                       .gap(ui::px(rem * 0.5f))
                       .px(ui::px(rem * 0.5f))
                       .h(look.px(52))
                       .border_b(1)
                       .border_color(line)
                       .child(ui::div().flex_1().min_w(ui::px(0)).child(
                           ui::kit::text_input(input_).id("palette-input").appearance(false).text_size(look.zoomed(15))));
  // The scope button is drawn only when the scope can change, in line with Tab being passed on
  // while it is locked.
  if (!scope_locked_) {
    input_row = std::move(input_row).child(
        ui::div()
            .id("palette-scope")
            .flex_none()
            .px(ui::px(rem * 0.5f))
            .rounded_full()
            .border_1()
            .border_color(line)
            .text_size(look.px(12))
            .text_color(hsla(c.fg_subtle()))
            .cursor_pointer()
            .child(ui::text(all_workspaces_ ? "All workspaces" : "This workspace"))
            .on_click(cx.listener([](Palette& p, const ui::ClickEvent&, ui::Window&, ui::Context<Palette>& pcx) {
              p.toggle_scope(pcx);
            })));
  }

  auto prefixes = ui::div()
                      .py(ui::px(rem * 0.25f))
                      .px(ui::px(rem))
                      .border_b(1)
                      .border_color(line)
                      .text_size(look.px(12))
                      .text_color(faint)
                      .whitespace_nowrap()
                      .child(ui::text(kPrefixLine));

  // The zero minimum height lets the list shrink below its content, so that it scrolls inside the
  // box's limited height. `scroll_` is shared with `handle_key`, `refresh_matches` and the
  // scrollbar.
  auto results = ui::div()
                     .id("palette-results")
                     .flex_col()
                     .min_h(ui::px(0))
                     .flex_1()
                     .overflow_y_scroll()
                     .track_scroll(scroll_)
                     .p(look.px(6));
  // A list that could not be loaded is said above what the others matched, and in place of "No
  // results": nothing matched in it is not known.
  const auto notes = unavailable_notes();
  for (std::size_t i = 0; i < notes.size(); ++i)
    results = std::move(results).child(ui::div()
                                           .id("palette-unavailable-" + std::to_string(i))
                                           .py(ui::px(rem * 0.5f))
                                           .px(look.px(10))
                                           .text_size(look.px(12))
                                           .text_color(hsla(c.danger()))
                                           .whitespace_normal()
                                           .child(ui::text(notes[i])));
  if (rows_.empty() && notes.empty()) {
    results = std::move(results).child(ui::div()
                                           .id("palette-empty")
                                           .flex_row()
                                           .justify_center()
                                           .py(ui::px(rem * 1.5f))
                                           .px(ui::px(rem * 0.75f))
                                           .text_color(hsla(c.fg_subtle()))
                                           .child(ui::text("No results")));
  }
  // Starts empty, as in `results_child_of`, so the first labelled row opens a section in both.
  std::string previous;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const PaletteRow& row = rows_[i];
    const PaletteEntry& entry = entries_[row.index];
    if (opens_section(row, previous)) {
      // The new-tab names are put on a copy after the header has been decided. `previous` keeps
      // the ranking's own label, so renaming changes neither where headers stand nor how many are
      // counted.
      std::string label = row.label;
      if (new_tab_ && label == "Actions") label = "Pages";
      if (new_tab_ && label == "New conversation in\u2026") label = "Spaces";
      results = std::move(results).child(ui::div()
                                             .id("palette-section-" + label)
                                             .pt(ui::px(rem * 0.5f))
                                             .pb(ui::px(rem * 0.25f))
                                             .px(look.px(10))
                                             .text_size(look.px(12))
                                             .font_weight(500)
                                             .text_color(faint)
                                             .child(ui::text(std::move(label))));
    }
    // A row without a label leaves the last one standing: the labels Actions, none, Actions give
    // one header, not two.
    if (!row.label.empty()) previous = row.label;
    const bool selected = i == selected_;
    auto r = ui::div()
                 .id("command-" + std::to_string(i))
                 .flex_none()
                 .flex_row()
                 .items_center()
                 .gap(ui::px(rem * 0.75f))
                 .h(look.px(36))
                 .px(look.px(10))
                 .rounded(look.px(6))
                 .text_size(look.px(13))
                 .cursor_pointer()
                 .text_color(selected ? hsla(c.fg()) : hsla(c.fg_muted()))
                 .on_mouse_move(cx.listener([i](Palette& p, const ui::MouseMoveEvent&, ui::Window&, ui::Context<Palette>& pcx) {
                   // The handlers capture the row number by value, so they refer to the rows as
                   // they were when this render placed them.
                   p.select_hovered_row(i, pcx);
                 }))
                 .on_click(cx.listener([i](Palette& p, const ui::ClickEvent&, ui::Window&, ui::Context<Palette>& pcx) {
                   p.choose_row(i, pcx);
                 }));
    if (selected) r = std::move(r).bg(hsla(c.hover()));
    // The fixed box that does not shrink keeps the titles aligned, whatever icon is drawn in it.
    ui::AnyElement icon = ui::div().flex_none().size(look.px(14)).flex_row().items_center().child(
        render_icon(app, entry.icon, look.zoomed(14)));
    if (entry.command.kind == AppCommand::Kind::OpenConversation && entry.command.conversation) {
      // Worded when the hover opens, so that a wait's elapsed time is current.
      const std::string glyph_id = "palette-glyph-" + entry.command.conversation->id;
      // The builder runs after `render` has returned, so it captures its own copy of the
      // conversation and no reference to the entry or the row.
      ui::kit::TooltipBuilder describe = [conversation = entry.command.conversation](ui::Window& w, ui::App& a) {
        auto d = records::ConversationSummary::describe_status(*conversation, std::nullopt);
        return ui::PlaceHint::build_tooltip(std::move(d.name), std::move(d.phrase))(w, a);
      };
      // The id is made from the conversation and not the row number, so it stays with the same
      // conversation when the ranking moves it.
      icon = ui::attach_element_tooltip(ui::AnyElement(ui::div().id(glyph_id).flex_none().child(std::move(icon))),
                                            glyph_id, std::move(describe));
    }
    r = std::move(r).child(std::move(icon));
    // Zero minimum width and shrinking go together with `truncate`: otherwise a long title would
    // keep its full width and push the rest of the row out.
    r = std::move(r).child(ui::div().min_w(ui::px(0)).flex_shrink().font_weight(500).child(ui::text(ui::shown_name(entry.key.title)).truncate()));
    if (entry.key.state == ConversationState::Stopped)
      r = std::move(r).child(ui::div()
                                 .flex_none()
                                 .px(ui::px(rem * 0.25f))
                                 .rounded(look.px(4))
                                 .border_1()
                                 .border_color(line)
                                 .text_size(look.px(12))
                                 .text_color(faint)
                                 .child(ui::text("Stopped")));
    if (entry.detail)
      r = std::move(r).child(ui::div().min_w(ui::px(0)).flex_shrink().text_size(look.px(12)).text_color(faint).child(
          last_action::render_last_action_line(app, ui::shown_name(*entry.detail), look.zoomed(12), faint)));
    // The automatic left margin pushes this text to the right edge, and the cap of half the width
    // leaves room for the title.
    if (entry.meta)
      r = std::move(r).child(ui::div()
                                 .flex_none()
                                 .ml_auto()
                                 .pl(ui::px(rem))
                                 .max_w(ui::relative(0.5f))
                                 .text_size(look.px(12))
                                 .text_color(faint)
                                 .child(ui::text(ui::shown_name(*entry.meta)).truncate()));
    results = std::move(results).child(std::move(r));
  }

  auto box = ui::div()
                 .id("palette")
                 .track_focus(focus_)
                 .key_context("Palette")
                 .flex_col()
                 .w_full()
                 .max_w(look.px(640))
                 .max_h(ui::relative(0.6f))
                 .rounded(look.px(12))
                 .border_1()
                 .border_color(line)
                 .bg(hsla(c.menu()))
                 .text_color(hsla(c.fg()))
                 .overflow_hidden()
                 .occlude()
                 .shadow_lg()
                 .capture_key_down(cx.listener([](Palette& p, const ui::KeyDownEvent& e, ui::Window& w, ui::Context<Palette>& pcx) {
                   // Listens in the capture phase, so the palette sees arrows, Tab, Enter and
                   // Escape before the focused input does. Keys that `handle_key` turns down carry
                   // on to the input.
                   if (p.handle_key(e.keystroke.key, w, pcx)) w.stop_propagation();
                 }))
                 .on_mouse_down(ui::MouseButton::Left, [](const ui::MouseDownEvent&, ui::Window& w, ui::App&) { w.stop_propagation(); })
                 .child(std::move(input_row))
                 .child(std::move(prefixes))
                 // The bar stands beside the rows: the kit's bar is as tall as its parent, so
                 // stacked under the list it would take the list's room and leave a stub to drag.
                 .child(ui::div().flex_row().flex_1().min_h(ui::px(0)).child(std::move(results)).child(
                     ui::kit::Scrollbar("palette-scrollbar", ui::kit::ScrollSource::vertical(scroll_))));

  // The backdrop fills the window and dismisses the palette on a left press. The box stops its own
  // left presses from propagating, so a press inside it does not close it. In a window 1000 px
  // high the box starts 140 px from the top.
  return ui::div()
      .id("palette-backdrop")
      .absolute()
      .inset(ui::px(0))
      .bg(ui::Hsla{0, 0, 0, 0.3f})
      .flex_col()
      .items_center()
      .pt(ui::px(window.viewport_size().height * 0.14f))
      .px(ui::px(rem))
      .on_mouse_down(ui::MouseButton::Left, cx.listener([](Palette& p, const ui::MouseDownEvent&, ui::Window&, ui::Context<Palette>& pcx) {
        p.dismiss(pcx);
      }))
      .child(std::move(box));
}

}  // namespace views::palette
