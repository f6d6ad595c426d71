// The heavy queue dialog and its rows, and the footer indicator's tooltip lines.
#include "views/sidebar/detail/heavy_dialog.hpp"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <unordered_map>

#include "views/model/duration_text/duration_text.hpp"
#include "views/model/forge/forge.hpp"
#include "views/model/agents/agent_tools.hpp"
#include "views/model/labels/conversation_labels.hpp"
#include "ui/kit/root.hpp"
#include "views/blocks/scroll_area.hpp"
#include "state/changes/changes.hpp"
#include "views/blocks/buttons.hpp"
#include "views/blocks/chips.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/ui/logos.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/tips.hpp"
#include "views/sidebar/sidebar.hpp"
#include "views/tasks/ticker.hpp"

namespace views::sidebar {

namespace {

constexpr std::string_view kCommandFont = "JetBrainsMono Nerd Font";
// How far beyond sight the dialog builds its rows: about three rows.
constexpr float kRowReach = 160;

// Wall-clock time, to match the queue's own stamps. A clock set before 1970 gives a negative
// count, which is raised to 0.
std::int64_t now_ms() {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  return std::max<std::int64_t>(ms, 0);
}

// Where a command's elapsed time counts from: its start while it runs, else its queueing.
std::int64_t since(const records::HeavyCommand& c) {
  // A running command whose start is not known falls back to its queueing time, so callers get a
  // time in either case.
  return c.is_running() && c.started_at ? *c.started_at : c.queued_at;
}

// Trailing separators go first, so that "/home/a/proj//" gives "proj" and not an empty name; a
// path of separators alone gives an empty one. Both kinds of slash count. The result is a view
// into the argument and must not outlive it.
std::string_view last_segment(std::string_view path) {
  while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.remove_suffix(1);
  const auto cut = path.find_last_of("/\\");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

}  // namespace

// No value stands for two cases, no queue at all and a queue that yields no split; the dialog's
// render tells them apart by the sidebar's failure and loading state.
std::optional<HeavyDialogRows> build_heavy_dialog_rows(const std::optional<records::HeavyQueue>& queue,
                                                       const HeavyRowSources& sources) {
  if (!queue) return std::nullopt;
  auto split = queue->split_by_state();
  if (!split) return std::nullopt;
  return HeavyDialogRows{heavy::make_running_rows(split->running, sources),
                         heavy::make_waiting_rows(split->waiting, 0, sources)};
}

namespace heavy {

// Position 0 is only a filler here: a running row draws a dot in the place of its number.
std::vector<HeavyCommandRow> make_running_rows(const std::vector<records::HeavyCommand>& running,
                                               const HeavyRowSources& sources) {
  std::vector<HeavyCommandRow> rows;
  rows.reserve(running.size());
  for (const auto& c : running) rows.push_back(HeavyQueueDialog::make_command_row(sources, c, false, 0));
  return rows;
}

// `base` is the number of waiting commands that come before this slice. With base 0 the first row
// is number 1; with base 20 the third row has i = 2 and gets 20 + 2 + 1 = 23.
std::vector<HeavyCommandRow> make_waiting_rows(const std::vector<records::HeavyCommand>& waiting, std::uint32_t base,
                                               const HeavyRowSources& sources) {
  std::vector<HeavyCommandRow> rows;
  rows.reserve(waiting.size());
  for (std::uint32_t i = 0; i < waiting.size(); ++i) rows.push_back(HeavyQueueDialog::make_command_row(sources, waiting[i], true, base + i + 1));
  return rows;
}

}  // namespace heavy

std::string heavy_queue_failure_text(std::string_view reason) {
  return "Could not load the heavy commands: " + std::string(reason) + ".";
}

// The plural follows the slots, not the running count: "1 of 1 slot", but "1 of 4 slots".
std::string running_count_text(std::size_t running, std::uint32_t slots) {
  return std::to_string(running) + " of " + std::to_string(slots) + " slot" + (slots == 1 ? "" : "s");
}

std::string local_clock_time(std::int64_t ms) {
  // Rounds down for times before 1970 too. Plain division cuts toward zero and would put -1 ms
  // into second 0; here (-1 - 999) / 1000 gives -1, while -1000 still gives -1 and -1001 gives -2.
  const std::int64_t seconds = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
  const auto t = static_cast<std::time_t>(seconds);
  // Where time_t is narrower than 64 bits the cast can change the value; comparing it with the
  // original catches that, and a dash is shown in place of a wrong time.
  if (static_cast<std::int64_t>(t) != seconds) return "\u2014";
  std::tm tm{};
  // localtime_r fills the caller's own struct, so no static buffer is shared with other threads.
  // It returns null when the year does not fit, which also ends in the dash.
  if (!localtime_r(&t, &tm)) return "\u2014";
  char out[16];
  // The text takes eight characters and a terminator, so 16 bytes are enough; strftime returns 0
  // if it could not write the whole.
  if (std::strftime(out, sizeof out, "%H:%M:%S", &tm) == 0) return "\u2014";
  return out;
}

// Gives one line per command, in the order received: the command, its place and its elapsed time,
// parted by middle dots. `space_name` may be an empty function, and may also find nothing for a
// folder.
std::vector<std::string> Sidebar::describe_heavy_commands(const std::vector<records::HeavyCommand>& commands,
                                                          const SpaceNameForFolder& space_name, std::int64_t now) {
  std::vector<std::string> lines;
  lines.reserve(commands.size());
  for (const auto& c : commands) {
    // White space is collapsed before the limit of 60 is applied, so runs of blanks in a long
    // script do not use up the room for its words.
    const auto line = state::heavy_queue::shorten_command(state::heavy_queue::collapse_white_space(c.command), 60);
    auto place = space_name ? space_name(c.cwd) : std::nullopt;
    // Without a space the last part of the folder's path stands in, so "/srv/app/" reads "app".
    lines.push_back(line + " \u00b7 " + (place ? std::move(*place) : std::string(last_segment(c.cwd))) + " \u00b7 " +
                    ::duration_text::format_elapsed(now - since(c)));
  }
  return lines;
}

// Running commands get a line each, the waiting ones only a count. Two running and three waiting
// give three lines, the last being "3 waiting"; with neither, the two lines are "Nothing running
// yet" and "Nothing waiting".
std::vector<std::string> heavy_queue_lines(const state::heavy_queue::QueueSplit& split, const Sidebar& sidebar,
                                           std::int64_t now) {
  std::vector<std::string> lines = Sidebar::describe_heavy_commands(
      split.running,
      [&](std::string_view folder) -> std::optional<std::string> {
        if (auto space = sidebar.space_for_folder(folder)) return std::move(space->name);
        return std::nullopt;
      },
      now);
  if (split.running.empty()) lines.emplace_back("Nothing running yet");
  lines.push_back(split.waiting.empty() ? std::string("Nothing waiting")
                                        : std::to_string(split.waiting.size()) + " waiting");
  return lines;
}

using ui::hsla;
using ui::Look;

// The clock's task is kept in a member and so belongs to the dialog. The sidebar is held weakly:
// each use has to allow for its being gone.
HeavyQueueDialog::HeavyQueueDialog(ui::WeakView<Sidebar> sidebar, ui::Context<HeavyQueueDialog>& cx)
    : ticker_(run_clock(cx)), sidebar_(std::move(sidebar)) {}

ui::Task<> HeavyQueueDialog::run_clock(ui::Context<HeavyQueueDialog>& cx) { return tasks::start_render_ticker(cx); }

// Resolves all that a row shows into values the row itself holds, so that drawing it needs no
// further lookup. It reads no dialog state, and the lookups in `sources` may be left empty. A row
// keeps a copy of its command, which the click handlers are later made from.
HeavyCommandRow HeavyQueueDialog::make_command_row(const HeavyRowSources& sources, const records::HeavyCommand& command,
                                                   bool waiting, std::uint32_t position) {
  HeavyCommandRow row;
  row.command = command;
  row.waiting = waiting;
  row.position = position;
  // The path with "/" separators and nothing shortened: where a shortened form says nothing more,
  // the location shows the path as the host gave it.
  row.cwd_plain = state::paths::display_relative(command.cwd, std::nullopt, std::nullopt).value_or(command.cwd);
  // Shortened against the home folder alone, since the opened row's "Folder" line should name the
  // place in full even where the row's short location is relative to a space.
  row.folder = state::paths::display_relative(command.cwd, std::nullopt, sources.home).value_or(row.cwd_plain);
  // Stays unset unless both the conversation and its space are found; the path is then shortened
  // against the home folder only.
  std::optional<std::string> space_folder;
  const records::ConversationSummary* found =
      command.conversation_id && sources.find_conversation ? sources.find_conversation(*command.conversation_id) : nullptr;
  // Three cases: no conversation id means a person started it; an id that finds nothing is an
  // unknown agent; otherwise the conversation's label is the title. In the first two the row's
  // conversation, tool and space stay unset, so it gets the terminal icon and no button to open a
  // tab.
  if (!command.conversation_id) {
    row.started_by = "Started by hand";
  } else if (!found) {
    row.started_by = "Unknown agent";
  } else {
    row.started_by = records::ConversationSummary::format_label(*found);
    row.label_from_conversation = true;
    row.conversation_id = found->id;
    // A conversation can be known and have no tab. The row then still shows its label and tool,
    // but no button to open it.
    row.opens_tab = found->tab.has_value();
    const auto seat = state::parse_agent_seat(found->seat);
    // A seat without a tool id leaves the tool unset, and the row falls back to the terminal icon.
    if (!seat.tool_id.empty()) {
      row.tool_id = seat.tool_id;
      row.tool_name = seat.display_name;
    }
    if (auto space = sources.find_space ? sources.find_space(found->space_id) : std::nullopt) {
      row.space_name = space->name;
      space_folder = space->path;
    }
  }
  // Inside the space's folder or the home folder the path is shortened; anywhere else it shows
  // as the host gave it.
  const auto shortened = state::paths::display_relative(command.cwd, space_folder, sources.home);
  // No value from the shortening means the row shows no location. If the result equals the plain
  // form, nothing was gained, so the host's own spelling is kept: with both at "D:/x/y", a command
  // in "D:\x\y" shows the latter. Any other result is shown as it is.
  if (!shortened) row.cwd_text = std::nullopt;
  else if (*shortened == row.cwd_plain) row.cwd_text = command.cwd;
  else row.cwd_text = shortened;
  return row;
}

void HeavyQueueDialog::toggle_expanded(const std::string& id, ui::Context<HeavyQueueDialog>& cx) {
  // erase returns how many ids it removed: 1 means the row was open and is now closed, 0 means it
  // was closed and must be added.
  if (!expanded_.erase(id)) expanded_.insert(id);
  cx.notify();
}

// Reads the sidebar afresh on each render and picks one of four bodies, in this order: the failure
// with its retry, the loading line, the empty panel, or the list. The first two return before the
// intro is made, because its slot count is known only with a queue.
ui::AnyElement HeavyQueueDialog::render(ui::Window&, ui::Context<HeavyQueueDialog>& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  // These starting values also serve when the sidebar is gone: no rows, no failure and nothing
  // coming lead to the empty panel, with one slot in the intro.
  std::uint32_t slots = 1;
  std::optional<sidebar::HeavyDialogRows> rows;
  std::optional<std::string> failure;
  bool coming = false;
  if (auto view = sidebar_.upgrade()) {
    const Sidebar& s = view->read(cx.app());
    // Copied, not referenced, because it is used below, outside the block in which the sidebar is
    // read.
    failure = s.heavy_queue_failure;
    const auto& queue = s.heavy_queue;
    coming = !queue && !failure;
    if (queue) slots = queue->slots;
    const auto& home = s.home_dir;
    // Indexed once per tick: the rows look up their agents and spaces by id.
    std::unordered_map<std::string_view, const records::ConversationSummary*> conversations;
    // Gathers the conversations the queue names, each once however many commands it started. The
    // keys are views into the queue's own strings, so the map must stay within this block, where
    // the queue is at hand.
    if (queue)
      for (const auto& command : queue->commands)
        if (command.conversation_id) conversations.try_emplace(*command.conversation_id, nullptr);
    // One pass over the conversations fills in the gathered ids and skips the rest; the first
    // match for an id stays. An id left at null becomes "Unknown agent" in its row.
    for (const auto& conversation : s.conversations())
      if (auto it = conversations.find(conversation.id); it != conversations.end() && !it->second) it->second = &conversation;
    std::unordered_map<std::string_view, std::optional<std::pair<std::string, std::string>>> spaces;
    // Only conversations that were found ask for a space. The space starts out empty and is filled
    // by the visit below, which is skipped when no space is wanted.
    for (const auto& [id, conversation] : conversations)
      if (conversation) spaces.try_emplace(conversation->space_id);
    // Each space before its children: the first space met with an id is the one shown.
    if (!spaces.empty())
      s.visit_spaces([&](const records::SpaceSummary& space) {
        if (auto it = spaces.find(space.id); it != spaces.end() && !it->second) it->second.emplace(space.name, space.path);
        return true;
      });
    // The two lookups capture the maps by reference and are used only during this call; the rows
    // that come back hold their own strings and can leave the block.
    rows = sidebar::build_heavy_dialog_rows(
        queue, sidebar::HeavyRowSources{
        [&](std::string_view id) -> const records::ConversationSummary* {
          const auto it = conversations.find(id);
          return it == conversations.end() ? nullptr : it->second;
        },
        [&](std::string_view id) -> std::optional<records::SpaceSummary> {
          const auto it = spaces.find(id);
          if (it == spaces.end() || !it->second) return std::nullopt;
          // Only the id, name and path are filled in; the row maker reads just the name and the
          // path, so the other fields must not be relied on there.
          records::SpaceSummary space;
          space.id = std::string(id);
          space.name = it->second->first;
          space.path = it->second->second;
          return space;
        },
        home ? std::optional<std::string_view>(*home) : std::nullopt});
  }
  // Taken once, so that the rows of one render count their elapsed time to the same moment.
  const std::int64_t now = sidebar::now_ms();

  // Not knowing the queue is not an empty queue: say why, and ask again on the user's word. How
  // many run at once is the queue's own word, so the sentence on the slots waits for it too.
  if (!rows && failure) {
    // Shown only when there are no rows: if a failure is set while a queue with commands is still
    // held, the list stays in view.
    auto failed = ui::div()
                      .id("heavy-queue-error")
                      .flex_col()
                      .items_start()
                      .gap(ui::rems(0.5f))
                      .pb(ui::rems(0.5f))
                      .child(ui::div()
                                 .text_size(look.px(12))
                                 .text_color(hsla(c.danger()))
                                 .whitespace_normal()
                                 .child(ui::text(sidebar::heavy_queue_failure_text(*failure))))
                      .child(ui::render_button(cx.app(), "heavy-queue-retry", std::nullopt, "Retry",
                                                   ui::ButtonStyle::Control)
                                 .on_click([](const ui::ClickEvent&, ui::Window&, ui::App&) {
                                   // The click only announces a change on the heavy topic and
                                   // alters nothing in the dialog. The failure stays on show until
                                   // a later render finds it cleared or finds rows.
                                   state::changes::bump(state::changes::ChangeTopic::heavy);
                                 }));
    return ui::AnyElement(std::move(failed));
  }
  // Nor is a queue still on its way an empty one; the slots wait for it too.
  if (coming)
    return ui::AnyElement(ui::div()
                              .id("heavy-queue-dialog-loading")
                              .pb(ui::rems(0.5f))
                              .text_size(look.px(12))
                              .text_color(hsla(c.fg_faint()))
                              .child(ui::text(std::string(sidebar::kHeavyQueueLoading))));
  auto intro = ui::div()
                   .text_size(look.px(12))
                   .text_color(hsla(c.fg_subtle()))
                   .child(ui::text("Builds run through vasdel heavy, " + std::to_string(slots) +
                                   " at a time at low priority; the rest wait their turn."));
  // The dialog is at most as high as the window leaves it: the list below takes what the intro
  // leaves and scrolls inside it, never running past the dialog's foot.
  auto content = ui::div().flex_col().min_h(ui::px(0)).flex_shrink().gap(ui::rems(0.75f)).child(std::move(intro));
  // With failure and loading dealt with above, no rows now means a queue that gave no split, or a
  // sidebar that is gone.
  if (!rows) {
    auto empty =
        ui::div()
            .id("heavy-queue-empty")
            .flex_col()
            .items_center()
            .gap(ui::rems(0.5f))
            .pt(ui::rems(1.5f))
            .px(ui::rems(1.5f))
            .pb(ui::rems(2.0f))
            .child(ui::div()
                       .size(look.px(36))
                       .flex_row()
                       .items_center()
                       .justify_center()
                       .rounded_full()
                       .border_1()
                       .border_color(hsla(c.line()))
                       .child(ui::make_icon("build", look.zoomed(14), hsla(c.fg_faint()))))
            .child(ui::div()
                       .text_size(look.px(13))
                       .font_weight(500)
                       .text_color(hsla(c.fg_muted()))
                       .child(ui::text("Nothing running or waiting")))
            .child(ui::div()
                       .max_w(look.px(300))
                       .text_size(look.px(12))
                       .text_color(hsla(c.fg_faint()))
                       .whitespace_normal()
                       .child(ui::text("When an agent runs a build through vasdel heavy, it shows here while it "
                                       "runs or waits its turn.")));
    return ui::AnyElement(std::move(content).child(std::move(empty)));
  }

  auto header = [&](std::string title, std::string count) {
    return ui::div()
        .flex_row()
        .items_baseline()
        .gap(ui::rems(0.5f))
        .px(ui::rems(0.5f))
        .text_size(look.px(12))
        .child(ui::div().font_weight(500).text_color(hsla(c.fg_muted())).child(ui::text(std::move(title))))
        .child(ui::div().text_color(hsla(c.fg_faint())).child(ui::text(std::move(count))));
  };
  // One column of the groups' headers and rows, their gaps as top spaces: a long queue builds
  // only the entries near what the list shows (a tick a second costs the rows in sight).
  std::vector<ui::AnyElement> column;
  // Built a few rows beyond sight: the tick renders the dialog every second, and a wheel step
  // that brings a stand-in near sight renders it again at once.
  ui::LazyPass lazy(lazy_, scroll_, 0, cx.entity_id(), 0, look.zoomed(sidebar::kRowReach));
  // Adds an entry only if the pass wants it built; `build` is not called for the others, which is
  // what spares their cost. Keys must be unique in the column and the same from one render to the
  // next, since sizes are measured under them. Entries appear in the order of these calls.
  const auto add = [&](const std::string& key, const std::function<ui::AnyElement()>& build) {
    if (!lazy.build(key)) return;
    if (auto stand_in = lazy.take_stand_in()) column.push_back(std::move(*stand_in));
    column.push_back(lazy.measured(key, build()));
  };
  add("running", [&] {
    return ui::AnyElement(header("Running", sidebar::running_count_text(rows->running.size(), slots)).id("heavy-running"));
  });
  // The prefix keeps command ids apart from the fixed keys: a command with the id "waiting" would
  // otherwise share a key with the header of that group.
  for (const auto& row : rows->running)
    add("row:" + row.command.id, [&] { return ui::AnyElement(ui::div().flex_col().pt(ui::rems(0.25f)).child(render_command_row(row, now, cx))); });
  if (rows->running.empty())
    add("running-empty", [&] {
      return ui::AnyElement(ui::div()
                                .mt(ui::rems(0.25f))
                                .py(look.px(6))
                                .px(ui::rems(0.5f))
                                .text_size(look.px(12))
                                .text_color(hsla(c.fg_faint()))
                                .child(ui::text("Nothing yet: the first waiting command starts in a moment.")));
    });
  // The waiting group vanishes with its header when nobody waits, whereas "Running" keeps its
  // header and gets a line of explanation.
  if (!rows->waiting.empty()) {
    add("waiting", [&] {
      return ui::AnyElement(ui::div().flex_col().pt(ui::rems(1.0f)).child(
          header("Waiting", std::to_string(rows->waiting.size())).id("heavy-waiting")));
    });
    for (const auto& row : rows->waiting)
      add("row:" + row.command.id, [&] { return ui::AnyElement(ui::div().flex_col().pt(ui::rems(0.25f)).child(render_command_row(row, now, cx))); });
  }
  if (auto stand_in = lazy.take_stand_in()) column.push_back(std::move(*stand_in));
  // The list, the lazy pass and the scrollbar share one scroll handle: the list reports its
  // position there, and the other two work from it.
  auto list = ui::div()
                  .id("heavy-queue-list")
                  .flex_col()
                  .max_h(look.px(520))
                  .min_h(ui::px(0))
                  .flex_shrink()
                  .overflow_y_scroll()
                  .track_scroll(scroll_)
                  .children(std::move(column));
  // Hundreds of commands run past the dialog's foot: the bar over the list's right edge says how
  // far and takes one there.
  return ui::AnyElement(std::move(content).child(ui::div()
                                                     .relative()
                                                     .flex_col()
                                                     .min_h(ui::px(0))
                                                     .flex_shrink()
                                                     .mx(look.px(-8))
                                                     .child(std::move(list))
                                                     .child(ui::render_overlay_scrollbar("heavy-queue-list-scrollbar", scroll_))));
}

// Draws a head line that is there in both states and, for an opened row, the details under it.
// `row` and `now` last only for the render, so the click handlers copy the ids and the command
// they need.
ui::AnyElement HeavyQueueDialog::render_command_row(const sidebar::HeavyCommandRow& row, std::int64_t now,
                                                    ui::Context<HeavyQueueDialog>& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  const auto& e = row.command;
  const bool running = e.is_running();
  // Looked up by the command's id, not its place, so a row stays open when the queue moves up or
  // when its command goes from waiting to running.
  const bool open = expanded_.contains(e.id);
  // The same moment feeds the elapsed time on the head line and the clock time in the details, so
  // the two agree.
  const std::int64_t from = sidebar::since(e);

  ui::AnyElement marker = row.waiting ? ui::AnyElement(ui::text(std::to_string(row.position)))
                                      : ui::AnyElement(ui::div().size(look.px(6)).rounded_full().bg(hsla(c.fg_subtle())));
  auto marker_cell = ui::div()
                         .w(look.px(12))
                         .flex_none()
                         .flex_row()
                         .items_center()
                         .justify_center()
                         .text_size(look.px(11))
                         .text_color(hsla(c.fg_faint()))
                         .child(std::move(marker));
  ui::AnyElement glyph = row.tool_id ? ui::make_agent_tool_logo(cx.app(), *row.tool_id, look.zoomed(14))
                                  : ui::AnyElement(ui::make_icon("terminal", look.zoomed(14), hsla(c.fg_subtle())));
  auto icon_cell =
      ui::div().size(look.px(16)).flex_none().flex_row().items_center().justify_center().child(std::move(glyph));

  auto first = ui::div()
                   .flex_row()
                   .items_baseline()
                   .gap(look.px(6))
                   .min_w(ui::px(0))
                   .child(ui::div()
                              .min_w(ui::px(0))
                              .text_size(look.px(13))
                              .font_weight(500)
                              .text_color(hsla(row.label_from_conversation ? c.fg() : c.fg_muted()))
                              .truncate()
                              .child(ui::text(row.started_by)));
  // Where it runs follows the title on its line, cut with an ellipsis past a width of its own, so
  // that a long branch never takes the title's room nor a second line.
  if (row.space_name)
    first = std::move(first).child(ui::div()
                                       .flex_none()
                                       .max_w(look.px(220))
                                       .text_size(look.px(12))
                                       .text_color(hsla(c.fg_faint()))
                                       .truncate()
                                       .child(ui::text(*row.space_name)));
  auto second = ui::div()
                    .flex_row()
                    .items_baseline()
                    .gap(ui::rems(0.5f))
                    .min_w(ui::px(0))
                    .child(ui::div()
                               .min_w(ui::px(0))
                               .font_family(std::string(sidebar::kCommandFont))
                               .text_size(look.px(11.5f))
                               .text_color(hsla(c.fg_muted()))
                               .truncate()
                               .child(ui::text(state::heavy_queue::split_command_chain(e.command))));
  if (row.cwd_text)
    second = std::move(second).child(ui::div()
                                         .flex_none()
                                         .max_w(look.px(180))
                                         .text_size(look.px(12))
                                         .text_color(hsla(c.fg_faint()))
                                         .truncate()
                                         .child(ui::text(*row.cwd_text)));
  // The zero minimum width lets this column shrink below its text, so that long titles and
  // commands are cut and the elapsed time and caret keep their room.
  auto texts = ui::div().flex_1().min_w(ui::px(0)).flex_col().gap(look.px(2)).child(std::move(first)).child(std::move(second));
  auto elapsed = ui::div()
                     .flex_none()
                     .text_size(look.px(12))
                     .text_color(hsla(running ? c.fg_muted() : c.fg_faint()))
                     .child(ui::text(::duration_text::format_elapsed(now - from)));

  auto main_line = ui::div()
                       .id("heavy-toggle-" + e.id)
                       .flex_1()
                       .min_w(ui::px(0))
                       .flex_row()
                       .items_center()
                       .gap(look.px(10))
                       .pt(ui::rems(0.5f))
                       .pb(ui::rems(0.5f))
                       .pl(ui::rems(0.5f))
                       .cursor_pointer()
                       .child(std::move(marker_cell))
                       .child(std::move(icon_cell))
                       .child(std::move(texts))
                       .child(std::move(elapsed))
                       .child(ui::make_caret_icon(cx.app(), open));
  // The tooltip carries the command as the host gave it, since the line itself shows a reworked
  // and cut form.
  auto toggle = ui::set_text_tooltip(std::move(main_line), "heavy-toggle-" + e.id, e.command)
                    .on_click(cx.listener([id = e.id](HeavyQueueDialog& d, const ui::ClickEvent&, ui::Window&,
                                                      ui::Context<HeavyQueueDialog>& dcx) { d.toggle_expanded(id, dcx); }));

  auto head = ui::div()
                  .flex_row()
                  .items_center()
                  .gap(ui::rems(0.25f))
                  .pr(ui::rems(0.25f))
                  .rounded(ui::rems(0.5f))
                  .child(std::move(toggle));
  // An opened row gets a background of its own at the end, so only a closed one lights up under
  // the pointer.
  if (!open) head = std::move(head).hover(ui::HoverStyle().bg(hsla(c.hover())));
  if (row.conversation_id && row.opens_tab) {
    auto button = ui::make_icon_box(cx.app(), "heavy-open-" + e.id, "open", look.zoomed(28)).rounded_full();
    head = std::move(head).child(
        ui::set_text_tooltip(std::move(button), "heavy-open-" + e.id, "Open its tab")
            .on_click([sidebar = sidebar_, conversation = *row.conversation_id](const ui::ClickEvent&, ui::Window& w,
                                                                                   ui::App& app) {
              // The dialog closes first, so that it does not cover the tab about to open. It
              // closes even if the sidebar is gone, in which case the result of the update is
              // dropped.
              ui::kit::close_dialog(w);
              (void)sidebar.update_in(app, w, [&](Sidebar& s, ui::Context<Sidebar>& scx) {
                s.open_record_by_id(conversation, scx);
              });
            }));
  }
  auto stop = ui::make_icon_box(cx.app(), "heavy-stop-" + e.id, "stop", look.zoomed(28)).rounded_full();
  // Clicking ends nothing by itself: it hands the sidebar a copy of the command as drawn, and the
  // sidebar does the asking. The tooltip differs because a waiting command has nothing to stop
  // yet.
  head = std::move(head).child(ui::set_text_tooltip(std::move(stop), "heavy-stop-" + e.id,
                                                         running ? "Stop" : "Remove from queue")
                                   .on_click([sidebar = sidebar_, entry = e](const ui::ClickEvent&, ui::Window& w,
                                                                             ui::App& app) {
                                     (void)sidebar.update_in(app, w, [&](Sidebar& s, ui::Context<Sidebar>& scx) {
                                       s.ask_heavy_command(entry, w, scx);
                                     });
                                   }));

  auto out = ui::div().flex_col().rounded(ui::rems(0.5f)).child(std::move(head));
  // A closed row ends here, so the details' elements cost nothing until it is opened.
  if (!open) return ui::AnyElement(std::move(out));
  auto details = ui::div()
                     .id("heavy-details-" + e.id)
                     .flex_col()
                     .gap(ui::rems(0.5f))
                     .pt(look.px(2))
                     .pb(look.px(10))
                     .px(ui::rems(0.5f))
                     .text_size(look.px(12))
                     .child(ui::div()
                                .font_family(std::string(sidebar::kCommandFont))
                                .text_size(look.px(11.5f))
                                .text_color(hsla(c.fg_muted()))
                                .bg(hsla(c.panel()))
                                .border_1()
                                .border_color(hsla(c.line()))
                                .rounded(ui::rems(0.375f))
                                .py(look.px(6))
                                .px(ui::rems(0.5f))
                                .whitespace_normal()
                                .child(ui::text(e.command)));
  using heavy::render_detail_row;
  auto lines = ui::div().flex_col().gap(ui::rems(0.25f)).child(render_detail_row(cx.app(), "Folder", row.folder));
  lines = std::move(lines).child(render_detail_row(cx.app(), running ? "Started" : "Queued", sidebar::local_clock_time(from)));
  // Priority is listed only while the command runs, with a dash if the host named none; the PID is
  // listed in both states.
  if (running) lines = std::move(lines).child(render_detail_row(cx.app(), "Priority", e.priority.value_or("\u2014")));
  lines = std::move(lines).child(render_detail_row(cx.app(), "PID", std::to_string(e.pid)));
  return ui::AnyElement(std::move(out).bg(hsla(c.control())).child(std::move(details).child(std::move(lines))));
}

// The view is made once, outside the builder, and the builder captures it. However often the
// builder runs, it shows the same view, so opened rows and the scroll position are kept.
void Sidebar::open_heavy_queue_dialog(ui::Window& window, ui::Context<Sidebar>& cx) {
  auto dialog = cx.app().new_view<HeavyQueueDialog>(
      [weak = cx.weak_view()](ui::Context<HeavyQueueDialog>& dcx) { return HeavyQueueDialog(weak, dcx); });
  ui::kit::open_dialog(window, [dialog](ui::kit::Dialog& d, ui::Window& w, ui::App& app) {
    sidebar::heavy::build_heavy_commands_dialog(dialog, d, w, app);
  });
}

// Fills in the frame only: width, title and the queue's view as content. The view renders itself
// on its own ticks, so nothing of the queue's state is read here.
void heavy::build_heavy_commands_dialog(const ui::View<HeavyQueueDialog>& queue, ui::kit::Dialog& d,
                                                 ui::Window&, ui::App& app) {
  const Look look(app);
  d.width = look.zoomed(600);
  d.title = ui::AnyElement(
      ui::div().text_size(look.px(13)).font_weight(500).text_color(hsla(look.c().fg())).child(ui::text("Heavy commands")));
  d.content.push_back(ui::AnyElement(queue));
}

}  // namespace views::sidebar
