/*
 * Builds two dialogs, one that creates an issue and one that starts an agent on it, along with the
 * labels, icons and colours of issue fields. In both, open_dialog makes the form view and gives it
 * to a dialog whose draw function focuses a field once. A submit sets a flag against a second send
 * and passes its values to run_host_call; the finish method then either shows the error in the
 * open form or settles the draft and calls the caller back. Typed text is kept as a draft, under a
 * key that Cancel and a success use as well. The last functions prepare what the start dialog
 * offers.
 */
#include "views/issues/issue_forms.hpp"

#include "views/blocks/ui/input_text.hpp"
#include "views/drafts.hpp"

#include <algorithm>
#include <chrono>
#include <iterator>

#include "api/client_issues.hpp"
#include "api/failure.hpp"
#include "core/text.hpp"
#include "state/page_prefs.hpp"
#include "ui/kit/button.hpp"
#include "ui/kit/keys.hpp"
#include "ui/kit/root.hpp"
#include "views/blocks/controls.hpp"
#include "views/blocks/entity_icon.hpp"
#include "views/common/title_input.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/scroll_area.hpp"
#include "views/host_call.hpp"
#include "views/model/issues/issue_texts.hpp"
#include "views/model/spaces/space_lists.hpp"
#include "views/model/word_lists/word_lists.hpp"
#include "theme/theme.hpp"
#include "views/blocks/ui/children.hpp"

namespace views::issues {

using ui::hsla;

namespace {

// Returns an owned copy, so the result does not depend on how long the text behind the view lives.
std::string trimmed(std::string_view s) { return std::string(core::trim(s)); }

const theme::Color& status_color(const theme::ThemeColors& c, records::IssueStatus s) {
  using S = records::IssueStatus;
  switch (s) {
    case S::Backlog: return c.status_backlog();
    case S::Todo: return c.status_todo();
    case S::InProgress: return c.status_in_progress();
    case S::InReview: return c.status_in_review();
    case S::Done: return c.status_done();
    case S::Canceled: return c.status_canceled();
  }
  // Reached only by a value that matches none of the cases. The switch has no default, so a
  // compiler that warns about unhandled enum values can point here when a status is added.
  return c.fg_subtle();
}

const theme::Color& priority_color(const theme::ThemeColors& c, records::IssuePriority p) {
  using P = records::IssuePriority;
  // None and Urgent have colours of their own. High, Medium and Low share one, so their icons and
  // labels are what tells them apart.
  if (p == P::None) return c.fg_subtle();
  if (p == P::Urgent) return c.priority_urgent();
  return c.priority();
}

// The text may be a long message from a failed host call, so it is allowed to wrap rather than run
// out of the dialog.
ui::AnyElement error_line(const ui::Look& look, const std::string& text) {
  return ui::div()
      .id("form-error")
      .text_size(look.px(12))
      .text_color(hsla(look.c().danger()))
      .child(ui::text(text).whitespace_normal());
}

// The two overloads let coloured_choices call one name for either enum. They have to be declared
// before that template: its lookup of wire_words would not find overloads that come later in this
// unnamed namespace.
std::vector<std::string> wire_words(const std::vector<records::IssueStatus>& codes) {
  return state::word_lists::IssueStatus::words_of(codes);
}
std::vector<std::string> wire_words(const std::vector<records::IssuePriority>& codes) {
  return state::word_lists::IssuePriority::words_of(codes);
}

// The menus' keys are the wire words, in the menus' order.
std::vector<std::string> status_words() {
  // Word i belongs to kStatuses[i]. pick_status depends on this pairing to get from a word back to
  // its code, so the list must not be sorted or filtered here.
  return wire_words(std::vector<records::IssueStatus>(std::begin(kStatuses), std::end(kStatuses)));
}
std::vector<std::string> priority_words() {
  // Keeps the order of kPriorities, which pick_priority relies on in the same way.
  return wire_words(std::vector<records::IssuePriority>(std::begin(kPriorities), std::end(kPriorities)));
}

// A status or priority menu's choices, in the menu's order: the wire word as the key, the label and
// the coloured icon.
template <typename Code, std::size_t N>
std::vector<FormChoice> coloured_choices(const Code (&codes)[N], std::string_view (*label)(Code),
                                         std::string_view (*icon)(Code),
                                         const theme::Color& (*color)(const theme::ThemeColors&, Code),
                                         const theme::ThemeColors& colors) {
  // N comes from the array itself, and words, codes and the pictures made from them are read with
  // the same index. The words are converted in one go up front, so words[i] is the key of codes[i]
  // throughout the loop.
  const auto words = wire_words(std::vector<Code>(std::begin(codes), std::end(codes)));
  std::vector<FormChoice> out;
  out.reserve(N);
  for (std::size_t i = 0; i < N; ++i)
    out.push_back({words[i], std::string(label(codes[i])),
                   menu::MenuIcon::colored(std::string(icon(codes[i])), hsla(color(colors, codes[i])))});
  return out;
}

}  // namespace

// Turns the key of a chosen menu entry back into a status by its position: a match at index 2
// applies kStatuses[2]. A word that is not in the list changes nothing. The signature is the one
// make_choice_entries expects of its callback, so render can pass this method by name.
void NewIssueState::pick_status(NewIssueState& form, const std::string& word, ui::Context<NewIssueState>& cx) {
  const auto words = status_words();
  for (std::size_t i = 0; i < words.size(); ++i)
    if (words[i] == word) form.apply_status(kStatuses[i], cx);
}
// The priority menu's counterpart of pick_status, with the same rule: the position in
// priority_words gives the code, and an unknown word leaves the priority as it is.
void NewIssueState::pick_priority(NewIssueState& form, const std::string& word, ui::Context<NewIssueState>& cx) {
  const auto words = priority_words();
  for (std::size_t i = 0; i < words.size(); ++i)
    if (words[i] == word) form.apply_priority(kPriorities[i], cx);
}

std::string_view status_label(records::IssueStatus s) {
  using S = records::IssueStatus;
  switch (s) {
    case S::Backlog: return "Backlog";
    case S::Todo: return "Todo";
    case S::InProgress: return "In progress";
    case S::InReview: return "In review";
    case S::Done: return "Done";
    case S::Canceled: return "Canceled";
  }
  // An unmatched value reads as Backlog, which is also the status a new form takes when its
  // request names none. status_icon falls back the same way, so label and icon still agree.
  return "Backlog";
}

// The names are keys for ui::make_icon and have to match icons that exist under them. The colour
// is not part of the icon; callers add it, as with status_color.
std::string_view status_icon(records::IssueStatus s) {
  using S = records::IssueStatus;
  switch (s) {
    case S::Backlog: return "issue-backlog";
    case S::Todo: return "issue-todo";
    case S::InProgress: return "issue-in-progress";
    case S::InReview: return "issue-in-review";
    case S::Done: return "issue-done";
    case S::Canceled: return "issue-canceled";
  }
  return "issue-backlog";
}

std::string_view priority_label(records::IssuePriority p) {
  using P = records::IssuePriority;
  switch (p) {
    case P::None: return "No priority";
    case P::Urgent: return "Urgent";
    case P::High: return "High";
    case P::Medium: return "Medium";
    case P::Low: return "Low";
  }
  // Unmatched values are shown as having no priority, in line with the fallback of priority_icon
  // below.
  return "No priority";
}

// Urgent, High, Medium and Low each have a picture of their own, which matters because
// priority_color gives the last three the same colour.
std::string_view priority_icon(records::IssuePriority p) {
  using P = records::IssuePriority;
  switch (p) {
    case P::None: return "priority-none";
    case P::Urgent: return "priority-urgent";
    case P::High: return "priority-high";
    case P::Medium: return "priority-medium";
    case P::Low: return "priority-low";
  }
  return "priority-none";
}

}  // namespace views::issues

// The label's colour arrives as text and may not parse. In that case the subtle foreground colour
// of the current theme is used, so the chip still gets a visible dot and the label stays usable.
ui::Hsla records::IssueLabel::color_hsla(ui::App& app, const IssueLabel& label) {
  using views::ui::hsla;
  const auto rgb = theme::parse_hex_color(label.color);
  return rgb ? hsla(theme::rgb_to_hsla(*rgb)) : hsla(views::ui::Look(app).c().fg_subtle());
}

namespace views::issues {

// The size goes through look.zoomed, so the icon follows the zoom of the interface together with
// the text beside it.
ui::AnyElement make_small_icon(ui::App& app, std::string_view name) {
  const ui::Look look(app);
  return ui::make_icon(name, look.zoomed(14), hsla(look.c().fg_subtle()));
}

// Returns the open Div rather than a finished element, so the caller can go on adding children and
// handlers. The border on the right side is what separates a segment from the next one, and the
// relative position lets a child be placed against the segment.
ui::Div render_filter_segment(ui::App& app, std::string id) {
  const ui::Look look(app);
  return ui::div()
      .id(std::move(id))
      .relative()
      .h_full()
      .flex_row()
      .items_center()
      .gap(ui::rems(0.25f))
      .px(look.px(6))
      .border_r(1)
      .border_color(hsla(look.c().line()));
}

}  // namespace views::issues

// A chip keeps its natural width: flex_none stops a tight row from squeezing it and the name does
// not wrap, so the fixed height of 20 px fits a single line. The theme colours the border and the
// text; the label's own colour shows only in the dot.
ui::Div records::IssueLabel::render_chip(ui::App& app, const IssueLabel& label) {
  using views::ui::hsla;
  const views::ui::Look look(app);
  const auto& c = look.c();
  return ui::div()
      .flex_row()
      .flex_none()
      .items_center()
      .gap(look.px(6))
      .h(look.px(20))
      .px(ui::rems(0.5f))
      .rounded_full()
      .border(1)
      .border_color(hsla(c.line()))
      .text_size(look.px(11))
      .font_weight(500)
      .text_color(hsla(c.fg_muted()))
      .child(ui::div().size(look.px(8)).rounded_full().bg(color_hsla(app, label)))
      .child(ui::text(label.name).whitespace_nowrap());
}

namespace views::issues {

// Puts the name together from two independent choices: sub_issue and studio both true give "New
// sub-request", both false give "New issue".
std::string new_issue_form_name(bool sub_issue, bool studio) {
  return std::string(sub_issue ? "New sub-" : "New ") + (studio ? "request" : "issue");
}

// Builds what is sent to the host, or nothing when the title is blank. The title is sent trimmed,
// so "  Fix login " becomes "Fix login". submit uses the empty result to tell that the title is
// still missing.
std::optional<records::NewIssue> new_issue_body(const std::string& workspace_id, std::string_view title,
                                                const std::string& description, records::IssueStatus status,
                                                records::IssuePriority priority,
                                                const std::optional<std::string>& parent_id) {
  records::NewIssue body;
  body.title = trimmed(title);
  if (body.title.empty()) return std::nullopt;
  body.workspace_id = workspace_id;
  body.status = status;
  body.priority = priority;
  // Trimming is only the test here. A description of blanks and line breaks is left out, while any
  // other is sent exactly as typed, so leading indentation survives.
  if (!trimmed(description).empty()) body.content = description;
  body.parent_id = parent_id;
  return body;
}

// ---- New issue

NewIssueState::NewIssueState(api::client::Client api, NewIssueRequest request, IssueCreated on_created,
                             ui::Window& window, ui::Context<NewIssueState>& cx)
    : api_(std::move(api)),
      request_(std::move(request)),
      on_created_(std::move(on_created)),
      workspace_id_(request_.workspace_id),
      status_(request_.status.value_or(records::IssueStatus::Backlog)) {
  // The title wraps and grows as the issue page's does; Enter still creates (captured below).
  title_input_ = views::pages::issue::new_title_input_state(cx.app(), "Issue title");
  // A title is one line: a pasted run of line breaks becomes one space, or none beside a space.
  title_changes_ = cx.subscribe<ui::kit::InputChangeEvent>(
      title_input_, [shown_in = window.handle()](NewIssueState& form, const auto&, const ui::kit::InputChangeEvent&,
                                                 ui::Context<NewIssueState>& fcx) {
        // The window is looked up by its handle at each change, as a reference taken in the
        // constructor could outlive the window. Folding comes before keep_draft, so the draft
        // holds the title as one line; without a window the folding is skipped and the draft is
        // still kept.
        if (ui::Window* w = fcx.app().window(shown_in)) views::ui::fold_line_breaks(form.title_input_, *w, fcx.app());
        form.keep_draft(fcx.app());
      });
  description_input_ = cx.app().new_view<ui::kit::InputState>([](ui::Context<ui::kit::InputState>&) {
    ui::kit::InputState s;
    s.placeholder("Add a description\u2026");
    // The field starts at three lines and grows up to ten.
    s.multi_line(3, 10);
    return s;
  });
  // Has to follow the creation of both inputs, because it writes into each of them.
  restore_draft(cx.app());
  description_changes_ = cx.subscribe<ui::kit::InputChangeEvent>(
      description_input_, [](NewIssueState& form, const auto&, const ui::kit::InputChangeEvent&, ui::Context<NewIssueState>& fcx) {
        form.keep_draft(fcx.app());
      });
  // Together with the description's subscription below, this remembers which field had the
  // keyboard last. on_create_more_click reads it to give the focus back.
  title_focus_ = cx.subscribe<ui::kit::InputFocusEvent>(
      title_input_, [](NewIssueState& form, const auto&, const ui::kit::InputFocusEvent&, ui::Context<NewIssueState>&) {
        form.in_description_ = false;
      });
  description_focus_ = cx.subscribe<ui::kit::InputFocusEvent>(
      description_input_, [](NewIssueState& form, const auto&, const ui::kit::InputFocusEvent&, ui::Context<NewIssueState>&) {
        form.in_description_ = true;
      });
}

// There is one draft for top-level issues and one for each parent: with the parent "a1" the key is
// "new-issue:a1". The workspace is not part of the key, so an unfinished top-level issue comes
// back whichever workspace the form is opened for.
std::string NewIssueState::draft_key() const {
  return request_.parent_id ? "new-issue:" + *request_.parent_id : std::string("new-issue");
}

void NewIssueState::keep_draft(ui::App& app) {
  // Kept as it is typed, so that a refused create, a closed form or window loses none of it;
  // the next form for the same place starts from it.
  const std::string& title = app.read(title_input_).text();
  const std::string& description = app.read(description_input_).text();
  // Emptied fields drop the draft instead of storing a blank one, which would otherwise be
  // restored the next time. The test is made on the raw text, so blanks alone still count as
  // something typed. The title also names the draft, with "a new issue" standing in while there is
  // none.
  if (title.empty() && description.empty()) drafts::Drafts::confirm(app, draft_key());
  else drafts::Drafts::keep(app, draft_key(), title.empty() ? "a new issue" : title, {{"title", title}, {"description", description}});
}

// Without a stored draft both fields stay as they are. A draft that lacks one of the two fields
// restores that one as empty text.
void NewIssueState::restore_draft(ui::App& app) {
  const state::Draft* draft = drafts::Drafts::find(app, draft_key());
  if (!draft) return;
  // Both texts are copied before either input is written. The title's change subscription is
  // already in place and leads to keep_draft, which stores under this same key, so the draft
  // pointer should not be read again after the inputs change.
  const std::string title = draft->field("title") ? *draft->field("title") : std::string();
  const std::string description = draft->field("description") ? *draft->field("description") : std::string();
  // Selected, so that what the user types next replaces the old text rather than joining it.
  title_input_.update(app, [&](ui::kit::InputState& s, ui::Context<ui::kit::InputState>& icx) {
    s.set_text(title, icx);
    s.select_all(icx);
  });
  ui::replace_input_text(app, description_input_, description);
}

// Moves the keyboard to the other field and reports whether it did, so the caller knows if the key
// press is used up. With backwards false a plain Tab moves on and Shift+Tab is refused; with
// backwards true it is the other way round.
bool NewIssueState::take_tab(const ui::KeyDownEvent& e, bool backwards, const ui::View<ui::kit::InputState>& to,
                             ui::Window& window, ui::App& app) {
  const auto& k = e.keystroke;
  // Tab combined with control, alt or the platform key is left to whoever else handles it, such as
  // the system's window switching.
  if (k.key != "tab" || k.modifiers.control || k.modifiers.alt || k.modifiers.platform) return false;
  if (k.modifiers.shift != backwards) return false;
  app.update_in(to, &window, [&](ui::kit::InputState& s, ui::Context<ui::kit::InputState>& icx) { s.focus(window, icx); });
  return true;
}

// Called when the dialog is first drawn and when a submit finds no title.
void NewIssueState::focus_title(ui::Window& window, ui::App& app) {
  app.update_in(title_input_, &window, [&](ui::kit::InputState& s, ui::Context<ui::kit::InputState>& icx) { s.focus(window, icx); });
}

void NewIssueState::toggle_create_more(ui::Context<NewIssueState>& cx) {
  create_more_ = !create_more_;
  cx.notify();
}
// The id is taken as given. If it is not among the request's workspaces, the header shows the
// plain word "Workspace" in place of a name.
void NewIssueState::set_workspace(std::string id, ui::Context<NewIssueState>& cx) {
  workspace_id_ = std::move(id);
  cx.notify();
}
void NewIssueState::apply_status(records::IssueStatus s, ui::Context<NewIssueState>& cx) {
  status_ = s;
  // The button's icon, colour and label are derived from status_ in render, so the change shows
  // once the view is drawn again.
  cx.notify();
}
void NewIssueState::apply_priority(records::IssuePriority p, ui::Context<NewIssueState>& cx) {
  priority_ = p;
  cx.notify();
}
// Turns choices into menu entries for the workspace, status and priority menus alike. The entry
// whose key equals current gets the tick; when none does, the menu opens without one. What a
// selection does is left to take, which receives the form and the key of the entry.
std::vector<menu::MenuEntry> NewIssueState::make_choice_entries(std::vector<FormChoice> choices, const std::string& current,
                                                                TakeChoice take, ui::WeakView<NewIssueState> form) {
  std::vector<menu::MenuEntry> out;
  out.reserve(choices.size());
  for (auto& choice : choices) {
    // The key is compared here and moved into the handler further down. The comparison has to stay
    // first, since a moved-from key no longer tells which entry is current.
    auto entry = menu::MenuEntry::item(std::move(choice.label)).with_check(choice.key == current);
    if (choice.picture) entry = std::move(entry).with_icon(std::move(*choice.picture));
    // Each handler owns its key and holds the form weakly. A menu entry therefore does not keep
    // the form alive, and selecting one after the form is gone has no effect.
    out.push_back(std::move(entry).on_select([form, take, key = std::move(choice.key)](ui::Window&, ui::App& app) {
      (void)form.update(app, [&](NewIssueState& s, ui::Context<NewIssueState>& cx) { take(s, key, cx); });
    }));
  }
  return out;
}

core::Result<records::IssueEntry> send_new_issue(const api::client::Client& api, const records::NewIssue& issue) {
  return api::client::create_issue(api, issue);
}

// Looks for an issue that the host may have made although its answer did not arrive. An entry
// counts when title, parent and creator agree and it is not older than the send, apart from the
// slack. sent_ms 100000 accepts one created at 91000, since 91000 + 10000 reaches it, but not one
// from 89000. Among several matches the newest is taken.
std::optional<records::IssueEntry> find_created_issue(const api::client::Client& api, const records::NewIssue& issue,
                                                      std::int64_t sent_ms) {
  // How far the host's clock may run behind this computer's for an issue to still be the one sent.
  constexpr std::int64_t kClockSlackMs = 10'000;
  // If listing fails as well, nothing is known about the issue, and the caller keeps the error of
  // the first call.
  auto listed = api::client::list_issues(api, issue.workspace_id);
  if (!listed) return std::nullopt;
  std::optional<records::IssueEntry> found;
  for (auto& entry : *listed)
    if (entry.title == issue.title && entry.parent_id == issue.parent_id && entry.created_by == "owner" &&
        entry.created_at + kClockSlackMs >= sent_ms && (!found || entry.created_at > found->created_at))
      found = std::move(entry);
  return found;
}

// Unpacks the request for the client. The agent is empty when the default account was chosen, see
// StartState::submit.
core::Result<records::StartedIssue> send_start_issue(const api::client::Client& api, const StartIssueRequest& request) {
  return api::client::start_issue(api, request.issue_id, request.space_id, request.branch, request.agent);
}

// Sends the form once and hands the outcome to finish_create. open_after says whether the caller
// should also show the new issue; the button passes false, and Enter with the secondary modifier
// passes true.
void NewIssueState::submit(bool open_after, ui::Window& window, ui::Context<NewIssueState>& cx) {
  auto& app = cx.app();
  const std::string title = ui::kit::copy_input_text_for_forms(app.read(title_input_));
  const std::string description = ui::kit::copy_input_text_for_forms(app.read(description_input_));
  auto body = new_issue_body(workspace_id_, title, description, status_, priority_, request_.parent_id);
  // With no title there is nothing to send: the keyboard goes where the title is to be typed,
  // rather than nowhere after a press on "Create issue".
  if (!body && !submitting_) return focus_title(window, app);
  // While a create is running a further submit does nothing, whether it comes from the button or
  // from Enter. The disabled button alone would not stop the keyboard.
  if (!body || submitting_) return;
  // A submit that also opens the issue always closes the form.
  const bool more = !open_after && create_more_;
  submitting_ = true;
  error_.reset();
  // The user can go on typing while the call runs. finish_create needs the texts as they were
  // sent, not what the fields hold by then, to settle the right draft.
  sent_title_ = title;
  sent_description_ = description;
  keep_draft(app);
  cx.notify();
  // Taken before the call, so an issue made by it carries a later time on the host, apart from a
  // difference between the clocks. Taken afterwards, a slow call could push the time past the
  // creation and hide the match.
  const auto sent_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch()).count();
  // Carries the answer and whether it had to be recovered. answer_lost is true only when
  // find_created_issue found the issue; if it did not, the original error is passed on and shown
  // as an ordinary failure.
  struct Outcome {
    core::Result<records::IssueEntry> answer;
    bool answer_lost = false;
  };
  run_host_call(
      api_,
      [body = std::move(*body), sent_ms](const api::client::Client& api) {
        // This step works on the body and the time it captured and gets just the client, not the
        // form. The form is touched in the second callback, which receives it again together with
        // the window.
        Outcome out{send_new_issue(api, body)};
        // No answer to read is no refusal: the host may have made the issue before it was lost.
        if (!out.answer && !out.answer.error().host_error())
          if (auto made = find_created_issue(api, body, sent_ms)) out = Outcome{std::move(*made), true};
        return out;
      },
      [more, open_after](NewIssueState& s, Outcome outcome, ui::Window& w, ui::Context<NewIssueState>& scx) {
        s.finish_create(std::move(outcome.answer), more, open_after, w, scx, outcome.answer_lost);
      },
      window, cx);
}

// Ends a submit in one of three ways: a failure keeps the form and its text, "Create more" empties
// the fields for the next issue, and otherwise the dialog closes. The flags more and open_after
// are those from the moment of sending, so ticking the box during the call does not change this
// outcome.
void NewIssueState::finish_create(core::Result<records::IssueEntry> answer, bool more, bool open_after, ui::Window& window,
                                  ui::Context<NewIssueState>& cx, bool answer_lost) {
  if (answer_lost) {
    ui::kit::Notification n;
    n.message = "Issue created: the host made it before its answer was lost, and the workspace lists it.";
    ui::kit::push_notification(window, std::move(n));
  }
  if (!answer) {
    // The flag has to be cleared here, or the form would refuse a second try. The fields are not
    // touched, so the user can correct the text and send it again.
    submitting_ = false;
    error_ = api::shown_error_text(answer.error());
    cx.notify();
    return;
  }
  auto& app = cx.app();
  // Settled with the sent texts and before the fields are cleared below, because clearing them
  // runs keep_draft through the change subscriptions.
  drafts::Drafts::confirm_sent(app, draft_key(), {{"title", sent_title_}, {"description", sent_description_}});
  // Only title and description are emptied. Workspace, status and priority stay as chosen, which
  // suits entering several similar issues in a row, and the keyboard returns to the title.
  if (more) {
    app.update_in(title_input_, &window, [&](ui::kit::InputState& s, ui::Context<ui::kit::InputState>& icx) {
      s.set_text("", icx);
      s.focus(window, icx);
    });
    ui::replace_input_text(app, description_input_, "", &window);
    submitting_ = false;
    cx.notify();
    // The second argument is false because submit does not allow more together with open_after: a
    // form that stays open never asks for the new issue to be shown.
    if (on_created_) on_created_(*answer, false, window, app);
    return;
  }
  // The callback is copied out first. The dialog is what keeps the form alive, so after
  // close_dialog the member may no longer be there to call.
  auto on_created = on_created_;
  ui::kit::close_dialog(window);
  if (on_created) on_created(*answer, open_after, window, app);
}

// Shows one menu at a time for the whole form. The new menu is set up first, then the one still
// held in menu_ is closed, and only then does the slot take the new one. When the menu goes away
// by itself, the callback empties the slot, so render no longer draws it.
void NewIssueState::show_menu(ui::Point at, ui::Corner anchor, std::vector<menu::MenuEntry> entries,
                              ui::Window& window, ui::Context<NewIssueState>& cx) {
  auto opened = menu::open_popup_menu(at, std::nullopt, std::move(entries), window, cx,
                                      [](NewIssueState& form) { form.menu_.reset(); });
  menu::anchor_menu(opened, anchor, cx.app());
  views::ui::close_menu_slot(menu_);
  menu_ = std::move(opened);
  cx.notify();
}

// Draws the whole form from the current state: a header with the workspace, the title, the
// description, an error if there is one, and a footer with the pickers and buttons. Anything that
// changes what is seen here has to call notify.
ui::AnyElement NewIssueState::render(ui::Window& window, ui::Context<NewIssueState>& cx) {
  const ui::Look look(cx.app());
  const auto& c = look.c();
  const bool studio = state::page_prefs::app_mode() == records::AppMode::Studio;
  const bool sub = request_.parent_id.has_value();

  // The header: the workspace (a menu when there is a choice), "›", the form's name.
  std::string ws_name = "Workspace";
  std::optional<entity_icon::IconIdentity> ws_icon;
  // Finds the name and icon of the chosen workspace. Without a match the default name stays and
  // ws_icon remains empty, so the initial lambda is left to draw something from the name.
  for (const auto& w : request_.workspaces)
    if (w.id == workspace_id_) {
      ws_name = w.name;
      ws_icon = w.icon;
    }
  const auto initial = [&] {
    if (ws_icon) return entity_icon::render_icon(cx.app(), *ws_icon, look.zoomed(16));
    return entity_icon::render_icon_or_initial(cx.app(), ws_name, std::nullopt, look.zoomed(16), look.zoomed(11));
  };
  ui::AnyElement workspace;
  // A sub-issue gets plain text here and so keeps the workspace of its request. The same goes for
  // a request with fewer than two workspaces, where a menu would offer no choice.
  if (sub || request_.workspaces.size() < 2) {
    workspace = ui::div().id("new-issue-workspace-name").flex_row().items_center().gap(look.px(6)).child(initial()).child(ui::text(ws_name));
  } else {
    workspace = ui::make_select_button(cx.app(), "new-issue-workspace", initial(), ws_name)
                    .on_click(cx.listener([](NewIssueState& s, const ui::ClickEvent& e, ui::Window& w,
                                             ui::Context<NewIssueState>& scx) {
                      std::vector<FormChoice> choices;
                      // The choices are built at the click and from the form, not from values
                      // captured while drawing, so the tick is on the workspace that is current
                      // when the menu opens.
                      for (const auto& ws : s.request_.workspaces)
                        choices.push_back({ws.id, ws.name,
                                           ws.icon ? std::optional(menu::MenuIcon::identity(*ws.icon)) : std::nullopt});
                      auto entries = make_choice_entries(
                          std::move(choices), s.workspace_id_,
                          [](NewIssueState& st, const std::string& id, ui::Context<NewIssueState>& c2) { st.set_workspace(id, c2); },
                          scx.weak_view());
                      s.show_menu(e.down.position, ui::Corner::TopLeft, std::move(entries), w, scx);
                    }));
  }
  auto header = ui::div()
                    .flex_row()
                    .items_center()
                    .gap(ui::rems(0.5f))
                    .text_size(look.px(12))
                    .font_weight(500)
                    .text_color(hsla(c.fg_subtle()))
                    .child(std::move(workspace))
                    .child(ui::div().text_color(hsla(c.fg_faint())).child(ui::text("\u203a")))
                    .child(ui::div().id("new-issue-name").text_color(hsla(c.fg_muted())).child(ui::text(new_issue_form_name(sub, studio))));

  auto status_picker =
      ui::make_select_button(cx.app(), "new-issue-status", ui::make_icon(status_icon(status_), 14 * look.z, hsla(status_color(c, status_))),
                    std::string(status_label(status_)))
          .on_click(cx.listener([](NewIssueState& s, const ui::ClickEvent& e, ui::Window& w, ui::Context<NewIssueState>& scx) {
            auto choices = coloured_choices(kStatuses, status_label, status_icon, status_color, ui::Look(scx.app()).c());
            // The choices are keyed by wire words, so the current status is turned into its word
            // too; words_of takes a list, hence the list of one and front(). Comparing with the
            // label instead would tick nothing wherever label and word differ.
            const std::string current = state::word_lists::IssueStatus::words_of(std::vector{s.status_}).front();
            auto entries = make_choice_entries(std::move(choices), current, pick_status, scx.weak_view());
            // The pickers sit in the footer at the lower edge of the form, so their menus are
            // anchored at BottomLeft, whereas the workspace menu in the header uses TopLeft.
            s.show_menu(e.down.position, ui::Corner::BottomLeft, std::move(entries), w, scx);
          }));
  auto priority_picker =
      ui::make_select_button(cx.app(), "new-issue-priority",
                    ui::make_icon(priority_icon(priority_), 16 * look.z, hsla(priority_color(c, priority_))),
                    std::string(priority_label(priority_)))
          .on_click(cx.listener([](NewIssueState& s, const ui::ClickEvent& e, ui::Window& w, ui::Context<NewIssueState>& scx) {
            // Works like the status menu above, with pick_priority as the step that takes the
            // chosen word.
            auto choices = coloured_choices(kPriorities, priority_label, priority_icon, priority_color, ui::Look(scx.app()).c());
            const std::string current = state::word_lists::IssuePriority::words_of(std::vector{s.priority_}).front();
            auto entries = make_choice_entries(std::move(choices), current, pick_priority, scx.weak_view());
            s.show_menu(e.down.position, ui::Corner::BottomLeft, std::move(entries), w, scx);
          }));

  // The tick box is drawn by hand: a 14 px square that is filled and given a check while
  // create_more_ is set, and shows just its border otherwise. It has no handler of its own,
  // because the whole row with its text reacts to the click.
  auto box = ui::div().flex().items_center().justify_center().size(look.px(14)).rounded(look.px(4)).border(1);
  box = create_more_ ? std::move(box).bg(hsla(c.accent())).border_color(hsla(c.accent())).child(
                           ui::make_icon("check", 12 * look.z, hsla(c.on_accent())))
                     : std::move(box).border_color(hsla(c.line()));
  auto more = ui::div()
                  .id("new-issue-more")
                  .flex_row()
                  .items_center()
                  .gap(ui::rems(0.5f))
                  .mr(ui::rems(0.5f))
                  .cursor_pointer()
                  .text_size(look.px(12))
                  .text_color(hsla(c.fg_subtle()))
                  .hover(ui::HoverStyle().text_color(hsla(c.fg_muted())))
                  .child(std::move(box))
                  .child(ui::text("Create more"))
                  .on_click(cx.listener(&NewIssueState::on_create_more_click));

  // mr_auto on the group of pickers takes up the free space, which keeps them at the left while
  // the buttons stay at the right.
  auto footer = ui::div()
                    .flex_row()
                    .items_center()
                    .justify_end()
                    .gap(ui::rems(0.5f))
                    .child(ui::div().flex_row().items_center().gap(ui::rems(0.25f)).mr_auto().child(std::move(status_picker)).child(std::move(priority_picker)))
                    .child(std::move(more))
                    // Cancel gives the text up (closing the form any other way keeps it).
                    .child(ui::kit::button("new-issue-cancel", "Cancel").ghost().on_click(
                        [key = draft_key()](const ui::ClickEvent&, ui::Window& w, ui::App& app) {
                          // The key was copied into the handler when the button was drawn, as the
                          // handler is not given the form. The draft is dropped before the dialog
                          // closes.
                          drafts::Drafts::confirm(app, key);
                          ui::kit::close_dialog(w);
                        }))
                    .child(ui::kit::button("new-issue-create", "Create issue")
                               .primary()
                               .disabled(submitting_)
                               .on_click(cx.listener([](NewIssueState& s, const ui::ClickEvent&, ui::Window& w,
                                                        ui::Context<NewIssueState>& scx) { s.submit(false, w, scx); })));

  auto body = ui::div()
                  .id("new-issue-form")
                  .flex_col()
                  .gap(look.px(12))
                  .child(std::move(header))
                  // Enter in the title creates; with the secondary modifier it also opens the issue.
                  .child(ui::div()
                             .id("new-issue-title")
                             .min_h(look.px(36))
                             .flex_col()
                             .justify_center()
                             .capture_action<ui::kit::input::Enter>(cx.listener([](NewIssueState& s, const ui::kit::input::Enter& e,
                                                                                   ui::Window& w, ui::Context<NewIssueState>& scx) {
                               // The action is captured on its way down to the input, so the form
                               // sees Enter before the field can act on it. e.secondary becomes
                               // open_after: plain Enter creates the issue, the secondary one
                               // creates and opens it.
                               s.submit(e.secondary, w, scx);
                             }))
                             // Tab goes on to the description, as in any form with two fields.
                             .capture_key_down(cx.listener([](NewIssueState& s, const ui::KeyDownEvent& e, ui::Window& w,
                                                              ui::Context<NewIssueState>& scx) {
                               // Only plain Tab is taken in the title. Other keys return at once
                               // and travel on to the input, since stopping them here would make
                               // typing impossible.
                               if (!s.take_tab(e, false, s.description_input_, w, scx.app())) return;
                               w.stop_propagation();
                             }))
                             .child(ui::kit::text_input(title_input_).appearance(false).text_size(18 * look.z)))
                  // In the description only the secondary Enter submits; plain Enter breaks the line.
                  .child(ui::div()
                             .id("new-issue-description")
                             .capture_action<ui::kit::input::Enter>(cx.listener([](NewIssueState& s, const ui::kit::input::Enter& e,
                                                                                   ui::Window& w, ui::Context<NewIssueState>& scx) {
                               if (e.secondary) return s.submit(true, w, scx);
                               // The capture handler has taken Enter before the input, so the line
                               // break of a plain Enter is put in by hand at this point.
                               scx.app().update_in(s.description_input_, &w, [](ui::kit::InputState& in, ui::Context<ui::kit::InputState>& icx) {
                                 in.insert("\n", icx);
                               });
                             }))
                             .capture_key_down(cx.listener([](NewIssueState& s, const ui::KeyDownEvent& e, ui::Window& w,
                                                              ui::Context<NewIssueState>& scx) {
                               // The reverse of the title's handler: Shift+Tab goes back to the
                               // title, and plain Tab is not taken.
                               if (!s.take_tab(e, true, s.title_input_, w, scx.app())) return;
                               w.stop_propagation();
                             }))
                             .child(ui::kit::text_input(description_input_).appearance(false).text_size(13 * look.z)));
  // The error stands between the fields and the footer, close to the button that repeats the
  // attempt. submit clears it before each new call.
  if (error_) body = std::move(body).child(error_line(look, *error_));
  (void)window;
  return std::move(body).child(std::move(footer)).child(views::ui::render_open_menu(cx.app(), menu_));
}

// Creates the form and opens a dialog around it. The returned view lets the caller reach the form
// while the dialog is open.
ui::View<NewIssueState> NewIssueState::open_dialog(api::client::Client api, NewIssueRequest request,
                                                  IssueCreated on_created, ui::Window& window, ui::App& app) {
  auto state = app.new_view<NewIssueState>([&](ui::Context<NewIssueState>& cx) {
    return NewIssueState(std::move(api), std::move(request), std::move(on_created), window, cx);
  });
  // The state lives as long as the dialog that keeps it.
  auto content = std::make_shared<DialogContent>(DialogContent{state, false});
  // The dialog calls this function each time it is drawn. The shared content carries the focused
  // mark from one drawing to the next; a plain local value would be lost in between.
  ui::kit::open_dialog(window, [content](ui::kit::Dialog& d, ui::Window& w, ui::App& a) { render_dialog(*content, d, w, a); });
  return state;
}

void NewIssueState::render_dialog(DialogContent& content, ui::kit::Dialog& dialog, ui::Window& window, ui::App& app) {
  const ui::Look look(app);
  dialog.width = 600 * look.z;
  dialog.close_button = false;
  // The title gets the keyboard on the first drawing only. Without the mark each redraw, such as
  // the one after picking a status, would pull the focus out of the description.
  if (!content.focused) {
    content.focused = true;
    app.update_in(content.form, &window, [&](NewIssueState& s, ui::Context<NewIssueState>&) { s.focus_title(window, app); });
  }
  dialog.content.push_back(ui::AnyView(content.form));
}

void NewIssueState::on_create_more_click(const ui::ClickEvent&, ui::Window& window, ui::Context<NewIssueState>& cx) {
  toggle_create_more(cx);
  // The press took the keyboard from the field it was in: it goes back to that field, so that
  // what is typed next goes on where the user was typing rather than nowhere or into the title.
  const auto& field = in_description_ ? description_input_ : title_input_;
  cx.app().update_in(field, &window, [&](ui::kit::InputState& s, ui::Context<ui::kit::InputState>& icx) { s.focus(window, icx); });
}

// ---- Start an agent

std::string proposed_branch(const records::IssueEntry& issue) {
  // The first branch link with a name wins and its name is used unchanged, so a further start
  // proposes the branch the issue already has. Links without a name are passed over, and with none
  // left the title supplies the proposal.
  for (const auto& link : issue.links)
    if (const auto* b = std::get_if<records::issue_link::Branch>(&link); b && !b->name.empty()) return b->name;
  // The issue's key is left out: the form promises that the id never goes into the branch.
  return state::issues::branch_slug(issue.title, issue.identifier);
}

// The constructor keeps the typed branch under this key, and both Cancel and finish_start drop it.
// All three have to use the same function, or an old branch name would come back the next time.
std::string start_draft_key(std::string_view issue_id) { return "start:" + std::string(issue_id); }

// Settles the starting choices in order: the repository, the scroll position that depends on it,
// the account and finally the branch field. The choices are looked up in the request's lists, so a
// preselection that is not offered has no effect.
StartState::StartState(api::client::Client api, StartRequest request, ui::Window& window, ui::Context<StartState>& cx)
    : api_(std::move(api)), request_(std::move(request)) {
  for (const auto& s : request_.spaces)
    if (request_.preselected_space && s.id == *request_.preselected_space) space_id_ = s.id;
  // Covers both a missing preselection and one that is not in the list. With spaces a, b and c,
  // preselecting b keeps b, while preselecting x falls back to a. An empty list leaves space_id_
  // unset, and submit then sends nothing.
  if (!space_id_ && !request_.spaces.empty()) space_id_ = request_.spaces.front().id;
  // The chosen repository may lie far down a long list: the list opens with it in sight, so the
  // user sees which one the agent will start in.
  for (std::size_t i = 0; i < request_.spaces.size(); ++i)
    if (space_id_ && request_.spaces[i].id == *space_id_) repo_scroll_.scroll_to_item(i);
  // Entries without a value stand for the default account and are skipped here. If no named
  // account matches, seat_ stays empty, which is that same default.
  for (const auto& seat : request_.seats)
    if (seat && request_.preselected_seat && *seat == *request_.preselected_seat) seat_ = seat;
  branch_input_ = cx.app().new_view<ui::kit::InputState>([&](ui::Context<ui::kit::InputState>& icx) {
    ui::kit::InputState s;
    s.set_text(request_.branch, icx);
    return s;
  });
  // Comes after the field has its proposed text, which is also passed along as the last argument.
  branch_kept_ = drafts::keep_typed_text(cx.app(), &window, branch_input_, start_draft_key(request_.issue.id),
                                         "the branch to start " + request_.issue.identifier + " on", request_.branch);
}

void StartState::focus_branch(ui::Window& window, ui::App& app) {
  app.update_in(branch_input_, &window, [&](ui::kit::InputState& s, ui::Context<ui::kit::InputState>& icx) { s.focus(window, icx); });
}

void StartState::select_space(std::string id, ui::Context<StartState>& cx) {
  space_id_ = std::move(id);
  cx.notify();
}
// An empty seat is a valid choice and selects the default account, so it must not be treated as
// missing input.
void StartState::select_seat(std::optional<std::string> seat, ui::Context<StartState>& cx) {
  seat_ = std::move(seat);
  cx.notify();
}

// Draws one chip for each account offered. It is given the choices and the current seat rather
// than reading the form, and reaches the form through the weak view when a chip is clicked.
std::vector<ui::AnyElement> StartState::render_seat_choices(const std::vector<std::optional<std::string>>& choices,
                                                            const std::optional<std::string>& current, const ui::Look& look,
                                                            ui::WeakView<StartState> form) {
  const auto& c = look.c();
  std::vector<ui::AnyElement> out;
  out.reserve(choices.size());
  for (const auto& seat : choices) {
    const std::string label = seat ? *seat : "Default account";
    // Two empty optionals compare equal, so the "Default account" chip is marked as selected as
    // long as no seat has been chosen, with no extra case for it.
    const bool selected = seat == current;
    out.emplace_back(
        ui::div()
            .id("start-seat-" + label)
            .flex_row()
            .items_center()
            .h(look.px(26))
            .px(look.px(6))
            .gap(ui::rems(0.25f))
            .rounded(look.px(6))
            .border(1)
            .cursor_pointer()
            .text_size(look.px(12))
            .border_color(hsla(selected ? c.accent() : c.line()))
            .text_color(hsla(selected ? c.fg() : c.fg_muted()))
            .when(selected, [&](ui::Div d) { return std::move(d).bg(hsla(c.control_active())); })
            .when(!selected, [&](ui::Div d) { return std::move(d).hover(ui::HoverStyle().bg(hsla(c.hover()))); })
            .child(ui::text(label))
            .on_click([form, seat](const ui::ClickEvent&, ui::Window&, ui::App& app) {
              (void)form.update(app, [&](StartState& st, ui::Context<StartState>& cx) {
                // The seat was copied into the handler, so it does not depend on the list of
                // choices, which may be gone by the time of the click.
                st.select_seat(seat, cx);
              });
            }));
  }
  return out;
}

// Checks the choices and sends the start request; finish_start takes the answer. Unlike the form
// for a new issue, it does not move the focus when something is missing.
void StartState::submit(ui::Window& window, ui::Context<StartState>& cx) {
  const std::string branch = trimmed(ui::kit::copy_input_text_for_forms(cx.app().read(branch_input_)));
  std::optional<json::Value> agent;
  // An object with the seat is sent only for a named account, for example {"seat": "work"}. For
  // the default account agent stays empty, which leaves the choice of account out of the request.
  if (seat_) {
    json::Object o;
    o.insert("seat", *seat_);
    agent = json::Value(std::move(o));
  }
  // The branch was trimmed above, so a field of blanks counts as empty. starting_ also stops a
  // second Enter in the branch field, which the disabled button does not cover.
  if (!space_id_ || branch.empty() || starting_) return;
  starting_ = true;
  error_.reset();
  cx.notify();
  run_host_call(
      api_,
      [request = StartIssueRequest{request_.issue.id, *space_id_, branch, std::move(agent)}](
          const api::client::Client& api) { return send_start_issue(api, request); },
      [](StartState& s, auto answer, ui::Window& w, ui::Context<StartState>& scx) { s.finish_start(std::move(answer), w, scx); },
      window, cx);
}

// After a failure the dialog stays open with the error, and the choices and the branch text are
// kept for another try. After a success the draft goes, the dialog closes and the caller is told,
// in that order.
void StartState::finish_start(core::Result<records::StartedIssue> answer, ui::Window& window, ui::Context<StartState>& cx) {
  if (!answer) {
    starting_ = false;
    error_ = api::shown_error_text(answer.error());
    cx.notify();
    return;
  }
  drafts::Drafts::confirm(cx.app(), start_draft_key(request_.issue.id));
  // Copied before closing for the same reason as in finish_create: the dialog holds the form that
  // request_ belongs to.
  auto on_started = request_.on_started;
  ui::kit::close_dialog(window);
  if (on_started) on_started(*answer, window, cx.app());
}

// A row is 30 px high and the list leaves a gap of 2 px, which makes the 32 px that render counts
// per row: its limit of 8 * 32 = 256 px shows eight rows. Change the height here and that number
// has to follow. A long name is cut off, so the icon and the check keep their place.
ui::AnyElement render_start_repository_row(const RepositoryChoice& choice, const std::optional<std::string>& chosen,
                                           const ui::Look& look, ui::WeakView<StartState> form) {
  const auto& c = look.c();
  // With nothing chosen no row is selected; the optional is tested before it is read.
  const bool selected = chosen && *chosen == choice.id;
  auto row = ui::div()
                 .id("start-repo-" + choice.id)
                 .flex_row()
                 .flex_none()
                 .items_center()
                 .gap(ui::rems(0.5f))
                 .h(look.px(30))
                 .px(ui::rems(0.5f))
                 .rounded(look.px(6))
                 .cursor_pointer()
                 .text_size(look.px(13))
                 .text_color(hsla(selected ? c.fg() : c.fg_muted()))
                 .child(ui::div().flex_none().child(ui::make_icon("repo", 14 * look.z, hsla(c.fg_subtle()))))
                 .child(ui::div().flex_grow(1).flex_shrink(1).flex_basis(ui::px(0)).min_w(ui::px(0)).truncate().child(
                     ui::text(choice.name)))
                 .on_click([form, id = choice.id](const ui::ClickEvent&, ui::Window&, ui::App& app) {
                   (void)form.update(app, [&](StartState& st, ui::Context<StartState>& cx) { st.select_space(id, cx); });
                 });
  // The hover background is given to unselected rows only, as on the selected one it would cover
  // the colour that marks the choice.
  if (!selected) return std::move(row).hover(ui::HoverStyle().bg(hsla(c.hover())));
  return std::move(row)
      .bg(hsla(c.control_active()))
      .child(ui::div().flex_none().child(ui::make_icon("check", 14 * look.z, hsla(c.accent()))));
}

// Draws the start form from the current state. Repository, branch and account appear only when
// there is a repository to start in; the explanation, the error and the buttons are drawn in
// either case.
ui::AnyElement StartState::render(ui::Window&, ui::Context<StartState>& cx) {
  const ui::Look look(cx.app());
  const auto& c = look.c();
  auto caption = [&](std::string text) {
    return ui::div().text_size(look.px(12)).text_color(hsla(c.fg_subtle())).child(ui::text(std::move(text)));
  };
  auto body = ui::div()
                  .id("start-form")
                  .flex_col()
                  .gap(look.px(14))
                  .child(ui::div()
                             .text_size(look.px(13))
                             .font_weight(500)
                             .text_color(hsla(c.fg()))
                             .child(ui::text("Start an agent on " + request_.issue.identifier)));
  // Without a repository the form says what to do instead of showing empty fields. space_id_ is
  // unset in this case, so submit returns before any call.
  if (request_.spaces.empty()) {
    body = std::move(body).child(ui::div().id("start-no-repo").text_size(look.px(12)).text_color(hsla(c.fg_subtle())).child(
        ui::text("This workspace has no git repository space yet: add one in the sidebar first.").whitespace_normal()));
  } else {
    // A workspace of many repositories: eight rows in sight and the rest scrolled to, so the
    // branch and the buttons below stay on the form.
    auto repos = ui::div()
                     .id("start-repos")
                     .flex_col()
                     .gap(look.px(2))
                     .max_h(look.px(8 * 32))
                     .overflow_y_scroll()
                     .track_scroll(repo_scroll_);
    // The rows are added straight to the children of the scrolling list, so their index there
    // equals the index in request_.spaces. The constructor's scroll_to_item counts on that.
    views::ui::extend_children_from_items(repos.child_elements(), request_.spaces, [&](const RepositoryChoice& s, std::size_t) {
      return render_start_repository_row(s, space_id_, look, cx.weak_view());
    });
    auto repo_box = ui::div().relative().flex_col().child(std::move(repos));
    // The same eight as in the height limit: a ninth repository is the first that needs scrolling.
    // The scrollbar is a child of the outer box and not of the list, so it stays in place while
    // the rows move.
    if (request_.spaces.size() > 8)
      repo_box = std::move(repo_box).child(ui::render_overlay_scrollbar("start-repos-scrollbar", repo_scroll_));
    body = std::move(body)
               .child(ui::div().flex_col().gap(look.px(6)).child(caption("Repository")).child(std::move(repo_box)))
               .child(ui::div()
                          .flex_col()
                          .gap(look.px(6))
                          .child(caption("Branch"))
                          .child(ui::div()
                                     .id("start-branch")
                                     .h(look.px(32))
                                     .capture_action<ui::kit::input::Enter>(cx.listener(
                                         [](StartState& st, const ui::kit::input::Enter&, ui::Window& w,
                                            ui::Context<StartState>& scx) { st.submit(w, scx); }))
                                     .child(ui::kit::text_input(branch_input_).text_size(12 * look.z))));
    // Without accounts to choose from the whole section is left out. seat_ is then empty after
    // construction and the start goes out without an agent object.
    if (!request_.seats.empty()) {
      auto chips = ui::div().flex_row().flex_wrap().gap(look.px(6)).children(render_seat_choices(request_.seats, seat_, look, cx.weak_view()));
      body = std::move(body).child(ui::div().flex_col().gap(look.px(6)).child(caption("Account")).child(std::move(chips)));
    }
  }
  body = std::move(body).child(ui::div().text_size(look.px(12)).text_color(hsla(c.fg_subtle())).child(
      ui::text("The agent works in a worktree of this branch (made if needed) and is told about the issue. The branch "
               "name is yours: the issue id never goes into it.")
          .whitespace_normal()));
  if (error_) body = std::move(body).child(error_line(look, *error_));
  return std::move(body).child(
      ui::div()
          .flex_row()
          .justify_end()
          .gap(ui::rems(0.5f))
          .child(ui::kit::button("start-cancel", "Cancel").ghost().on_click(
              [key = start_draft_key(request_.issue.id)](const ui::ClickEvent&, ui::Window& w, ui::App& app) {
                // Giving up the start also gives up the branch text typed for this issue, so the
                // next form begins with the proposed name again.
                drafts::Drafts::confirm(app, key);
                ui::kit::close_dialog(w);
              }))
          .child(ui::kit::button("start-agent", starting_ ? "Starting\u2026" : "Start agent")
                     .primary()
                     .disabled(starting_)
                     .on_click(cx.listener([](StartState& st, const ui::ClickEvent&, ui::Window& w,
                                              ui::Context<StartState>& scx) { st.submit(w, scx); }))));
}

// Follows the same pattern as NewIssueState::open_dialog: the shared content is owned by the
// dialog's draw function and keeps both the form and the focused mark.
ui::View<StartState> StartState::open_dialog(api::client::Client api, StartRequest request, ui::Window& window,
                                            ui::App& app) {
  auto state = app.new_view<StartState>(
      [&](ui::Context<StartState>& cx) { return StartState(std::move(api), std::move(request), window, cx); });
  auto content = std::make_shared<DialogContent>(DialogContent{state, false});
  ui::kit::open_dialog(window, [content](ui::kit::Dialog& d, ui::Window& w, ui::App& a) { render_dialog(*content, d, w, a); });
  return state;
}

void StartState::render_dialog(DialogContent& content, ui::kit::Dialog& dialog, ui::Window& window, ui::App& app) {
  const ui::Look look(app);
  dialog.width = 520 * look.z;
  dialog.close_button = false;
  // Focuses the branch field once. Later drawings leave the keyboard alone, so choosing a
  // repository or an account does not fight with it.
  if (!content.focused) {
    content.focused = true;
    app.update_in(content.form, &window, [&](StartState& s, ui::Context<StartState>&) { s.focus_branch(window, app); });
  }
  dialog.content.push_back(ui::AnyView(content.form));
}

}  // namespace views::issues

namespace views::pages::issue {

using ui::hsla;

// The outer optional of first says whether there is a leading entry at all, the inner one whether
// that entry is a named account or the default. With keys a and b, an empty outer value gives a,
// b, while an outer value holding an empty inner one gives default, a, b. Duplicates are not
// removed, so a first that repeats a key appears twice.
std::vector<std::optional<std::string>> build_seat_choices(std::optional<std::optional<std::string>> first,
                                                           const std::vector<std::string>& seat_keys) {
  std::vector<std::optional<std::string>> out;
  out.reserve(seat_keys.size() + (first ? 1 : 0));
  if (first) out.push_back(std::move(*first));
  for (const auto& key : seat_keys) out.emplace_back(key);
  return out;
}


}  // namespace views::pages::issue

// Gathers what the start form needs from the space tree and the issue: the repositories on offer,
// the one to preselect and the branch to propose. StartState copes with an empty preselection by
// taking the first repository.
views::issues::LinkedSpace records::IssueEntry::find_linked_space(const SpaceListing& tree, const IssueEntry& issue) {
  // These are pointers into tree and are used only within this call, so nothing returned refers to
  // them. Groups come first and ungrouped spaces after them, and both are needed, since a link may
  // name a space in either.
  std::vector<const SpaceSummary*> refs;
  for (const auto& g : tree.groups) std::ranges::copy(SpaceSummary::collect_tree_refs(g.spaces), std::back_inserter(refs));
  std::ranges::copy(SpaceSummary::collect_tree_refs(tree.ungrouped), std::back_inserter(refs));
  views::issues::LinkedSpace out;
  // Only these candidates become choices, while refs also covers the other listed spaces.
  // root_holding needs both to get from a linked space to the candidate that holds it.
  const auto candidates = SpaceSummary::collect_start_candidates(tree);
  for (const auto& [id, name] : candidates) out.spaces.push_back({id, name});
  // A link may name a worktree or a folder inside a repository: the form offers only whole
  // repositories, so the one preselected is the root that is the linked space or holds it.
  const auto root_holding = [&](const std::string& target) -> std::optional<std::string> {
    // Without a matching step there is no preselection, so a link to a space that is no longer
    // listed does not put an unknown id into the form.
    if (const auto* s = find_listed_space_step(refs, candidates, target)) return s->id;
    return std::nullopt;
  };
  // The first value found of each kind is kept and later links do not replace it. With a space
  // link to s1 and a branch link on s2, s2 is the one looked up, whatever order the links come in.
  // With neither, nothing is preselected.
  std::optional<std::string> branch_space, linked_space;
  for (const auto& link : issue.links) {
    if (const auto* b = std::get_if<records::issue_link::Branch>(&link); b && !branch_space) branch_space = b->space_id;
    if (const auto* sp = std::get_if<records::issue_link::Space>(&link); sp && !linked_space) linked_space = sp->id;
  }
  // The branch link names the space the work goes on in; the space link stands in only without one.
  if (const auto& target = branch_space ? branch_space : linked_space) out.preselected = root_holding(*target);
  out.branch = views::issues::proposed_branch(issue);
  return out;
}
