// The issues page's menus: the view options behind "Display" and the filter editor's field and
// value menus, with the edits of the view's rules they make.
#include <algorithm>
#include <type_traits>
#include <variant>

#include "core/strings.hpp"
#include "state/page_prefs.hpp"
#include "theme/kit.hpp"
#include "ui/kit/controls.hpp"
#include "theme/theme.hpp"
#include "views/issues/issue_forms.hpp"
#include "views/model/order/names.hpp"
#include "views/model/wording/wording.hpp"
#include "views/pages/issue/issue_menus.hpp"
#include "views/pages/issues/issue_filters.hpp"
#include "views/issues/issues_order.hpp"
#include "views/pages/issues/issues_page.hpp"
#include "views/pages/issues/space_options.hpp"

namespace views::pages::issues {

namespace iv = state::issue_view;
using menu::MenuEntry;
using menu::MenuIcon;
using Cx = IssuesPage::Cx;

namespace {

// Turns an edit of the page into the callback a menu entry takes. The page is held weakly, so an
// entry chosen after the page has closed does not run f at all. f gets the page, the window and
// the page's own context, which it needs to store state.
template <typename F>
std::function<void(ui::Window&, ui::App&)> on_page(ui::WeakView<IssuesPage> weak, F f) {
  return [weak, f = std::move(f)](ui::Window& w, ui::App& app) {
    (void)weak.update_in(app, w, [&](IssuesPage& p, Cx& pcx) { f(p, w, pcx); });
  };
}

ui::Hsla subtle(ui::App& app) { return theme::to_ui(theme::get_or_build_current(app)->fg_subtle()); }

constexpr float kFilterMenuWidth = 240;
constexpr float kOptionsMenuWidth = 240;

}  // namespace

// The table is indexed by the field's number, so its order has to follow the enum. Pr returns
// before the lookup, because its words depend on the caller's has_request; its blank slot at index
// 6 only keeps the later labels in place. The result can be has_request itself, so that text must
// outlive it.
std::string_view filter_field_label(IssueFilterField field, std::string_view has_request) {
  static constexpr std::string_view k[] = {"Status",       "Priority", "Label",   "Parent issue",
                                           "Space",        "Creator",  "",        "Has an agent",
                                           "Not reviewed", "Created",  "Updated"};
  if (field == IssueFilterField::Pr) return has_request;
  return k[static_cast<std::size_t>(field)];
}

// Indexed like the labels above, with 11 entries in each table. A new field needs an entry at the
// same place in both, or every later field shows its neighbour's icon or label.
std::string_view filter_field_icon(IssueFilterField field) {
  static constexpr std::string_view k[] = {"issue-in-progress", "priority-high", "link", "issues", "space", "user",
                                           "pull-request",      "bot",           "info", "clock",  "clock"};
  return k[static_cast<std::size_t>(field)];
}

// Rules on these fields carry no values: the rule being there is the answer, and negated turns it
// into its opposite. The menus and the operator text treat them apart for that reason.
bool is_flag_field(IssueFilterField field) {
  return field == IssueFilterField::Pr || field == IssueFilterField::Agent || field == IssueFilterField::Unreviewed;
}

// A label rule with one value reads "is", and with two or more "is any of". Negation is tested
// first, so a negated rule with three values still reads "is not".
std::string filter_operator_text(const IssueFilterRule& rule) {
  if (is_flag_field(rule.field)) return rule.negated ? "no" : "yes";
  if (rule.negated) return "is not";
  return rule.values.size() >= 2 ? "is any of" : "is";
}

std::string_view request_has_phrase(const IssuesPage& page) {
  return page.request_wording().has_label;
}

// Choosing the words takes the whole issue list, so the result is kept until the revision moves
// on. The mode is compared as well, so switching it at the same revision also makes the words
// anew.
wording::RequestWording IssuesPage::request_wording() const {
  const bool studio = state::page_prefs::app_mode() == records::AppMode::Studio;
  if (!wording_memo_ || wording_memo_->revision != revision_ || wording_memo_->studio != studio) {
    // A lasting empty list lets both sides of the choice be references, so the issues are not
    // copied just to be looked through.
    static const std::vector<records::IssueEntry> kNone;
    wording_memo_ = WordingMemo{revision_, studio, sidebar::choose_issue_request_wording(issues_ ? *issues_ : kNone)};
  }
  return wording_memo_->words;
}

// Turns a stored rule value into words for the reader. A status, priority or period that is not
// recognised is shown as stored, but a label, parent or space that cannot be found gets a general
// phrase, since its value is only an id. "none" is tested before each lookup, as it is no id at
// all.
std::string IssuesPage::describe_filter_value(IssueFilterField field, const std::string& value) const {
  auto period = [&](const std::string& v) -> std::string {
    if (v == "day") return "Past day";
    if (v == "week") return "Past week";
    if (v == "month") return "Past month";
    if (v == "quarter") return "Past 3 months";
    return v;
  };
  switch (field) {
    case IssueFilterField::Status:
      if (auto s = records::issue_status::parse(value)) return std::string(views::issues::status_label(*s));
      return value;
    case IssueFilterField::Priority:
      if (auto p = records::issue_priority::parse(value)) return std::string(views::issues::priority_label(*p));
      return value;
    case IssueFilterField::Label:
      if (value == "none") return "No label";
      if (const auto* l = find_label(value)) return l->name;
      return "A label";
    case IssueFilterField::Parent:
      if (value == "none") return "No parent";
      if (const auto* i = find_issue(value)) return i->identifier;
      return "An issue";
    case IssueFilterField::Space:
      if (value == "none") return "No space";
      for (const auto& [id, name] : spaces_)
        if (id == value) return name;
      return "A space";
    // Everything but "agent" reads as the user; the value menu stores "owner" for that choice.
    case IssueFilterField::Creator: return value == "agent" ? "An agent" : "You";
    case IssueFilterField::Created:
    case IssueFilterField::Updated: return period(value);
    default: return value;
  }
}

std::vector<std::string> IssuesPage::describe_filter_values(const IssueFilterRule& rule) const {
  std::vector<std::string> texts;
  texts.reserve(rule.values.size());
  for (const auto& v : rule.values) texts.push_back(describe_filter_value(rule.field, v));
  return texts;
}

// Reads only the first rule on the field, which is also the one toggle_filter_value edits. Should
// a view hold two rules on a field, the menu's checks and its edits thus stay on the same one.
std::vector<std::string> IssuesPage::filter_values_for_field(IssueFilterField field) const {
  for (const auto& r : current_state().filters)
    if (r.field == field) return r.values;
  return {};
}

// Takes a weak handle because an open menu asks again on each draw, when the page may be gone; the
// answer is then no. The list is kept in a local so that the search and the end it is compared
// with belong to the same vector.
bool IssuesPage::is_property_shown(const ui::WeakView<IssuesPage>& page, IssueProperty property, ui::App& app) {
  const auto live = page.upgrade();
  if (!live) return false;
  const auto properties = live->read(app).current_state().properties;
  return std::ranges::find(properties, property) != properties.end();
}

// A negated rule counts as well: the flag's entry is checked whether the rule says yes or no.
bool IssuesPage::has_filter_rule(const ui::WeakView<IssuesPage>& page, IssueFilterField kind, ui::App& app) {
  const auto live = page.upgrade();
  if (!live) return false;
  const auto rules = live->read(app).current_state().filters;
  return std::ranges::any_of(rules, [&](const IssueFilterRule& r) { return r.field == kind; });
}

bool IssuesPage::is_filter_value_selected(const ui::WeakView<IssuesPage>& page, IssueFilterField kind,
                                          const std::string& value, ui::App& app) {
  const auto live = page.upgrade();
  if (!live) return false;
  const auto values = live->read(app).filter_values_for_field(kind);
  return std::ranges::find(values, value) != values.end();
}

// Passed as a function pointer to live_flag in render_view_menu, as is shows_empty_groups, so the
// two must keep the same signature.
bool IssuesPage::shows_sub_issues(const ui::WeakView<IssuesPage>& page, ui::App& app) {
  const auto live = page.upgrade();
  return live && live->read(app).current_state().show_sub_issues;
}

bool IssuesPage::shows_empty_groups(const ui::WeakView<IssuesPage>& page, ui::App& app) {
  const auto live = page.upgrade();
  return live && live->read(app).current_state().show_empty_groups;
}

// Works on a copy of the view's state and stores it once at the end. With no rule on the field
// yet, one is added at the end with this single value, not negated; otherwise the first rule on
// the field is changed where it stands.
void IssuesPage::toggle_filter_value(IssueFilterField field, const std::string& value, Cx& cx) {
  auto s = current_state();
  const auto it = std::ranges::find_if(s.filters, [&](const IssueFilterRule& r) { return r.field == field; });
  if (it == s.filters.end()) {
    s.filters.push_back(IssueFilterRule{{value}, false, field});
  } else {
    const std::size_t at = static_cast<std::size_t>(it - s.filters.begin());
    // Periods exclude one another, so a date rule takes the new value in place of the old: "week"
    // followed by "month" leaves only "month". Choosing the same period again therefore keeps it.
    // Either way the rule stays negated if it was.
    IssueFilterRule next = (field == IssueFilterField::Created || field == IssueFilterField::Updated)
                               ? IssueFilterRule{{value}, it->negated, field}
                               : iv::toggle_rule_value(*it, value);
    // A rule left without values is taken out, since for these fields it would have nothing to
    // compare with and would look like a flag rule.
    s.filters = next.values.empty() ? iv::with_rule_at(s.filters, at, std::nullopt)
                                    : iv::with_rule_at(s.filters, at, std::move(next));
  }
  store_state(std::move(s), cx);
}

// Adds the rule as "yes" if there is none, and removes it otherwise, even a rule that says "no".
// Turning yes into no is the work of flip_filter_rule.
void IssuesPage::toggle_flag_filter(IssueFilterField field, Cx& cx) {
  auto s = current_state();
  const auto it = std::ranges::find_if(s.filters, [&](const IssueFilterRule& r) { return r.field == field; });
  if (it == s.filters.end()) s.filters.push_back(IssueFilterRule{{}, false, field});
  else s.filters.erase(it);
  store_state(std::move(s), cx);
}

// The index is a place in the current rules, not a field. One past the end changes nothing, though
// the state is still stored.
void IssuesPage::flip_filter_rule(std::size_t index, Cx& cx) {
  auto s = current_state();
  if (index < s.filters.size()) s.filters[index].negated = !s.filters[index].negated;
  store_state(std::move(s), cx);
}

void IssuesPage::remove_filter_rule(std::size_t index, Cx& cx) {
  auto s = current_state();
  s.filters = iv::with_rule_at(s.filters, index, std::nullopt);
  store_state(std::move(s), cx);
}

// The key is the word the rule will hold, which describe_filter_value parses back into a status.
// The 0 is the look that build_filter_option_entries reads as a status, and the last number is the
// status itself, cast back there.
std::vector<IssueFilterOption> IssuesPage::status_options(std::span<const records::IssueStatus> statuses) {
  std::vector<IssueFilterOption> out;
  out.reserve(statuses.size());
  for (const auto s : statuses)
    out.push_back({std::string(status_word(s)), std::string(views::issues::status_label(s)), 0, static_cast<std::uint8_t>(s)});
  return out;
}

// Made like the status options, with look 1, so that the number is cast back to a priority
// instead.
std::vector<IssueFilterOption> IssuesPage::priority_options(std::span<const records::IssuePriority> priorities) {
  std::vector<IssueFilterOption> out;
  out.reserve(priorities.size());
  for (const auto p : priorities)
    out.push_back(
        {std::string(priority_word(p)), std::string(views::issues::priority_label(p)), 1, static_cast<std::uint8_t>(p)});
  return out;
}

// Gathers the field's choices as plain options, then has build_filter_option_entries make the menu
// entries from them in one place. Flag fields have no values to choose and give an empty menu.
std::vector<MenuEntry> IssuesPage::build_filter_value_menu(IssueFilterField field, Cx& cx) {
  std::vector<IssueFilterOption> options;
  std::vector<PickerOption> space_options;  // holds the icon names the space options point at
  switch (field) {
    case IssueFilterField::Status: {
      using S = records::IssueStatus;
      // The order of the menu, set by hand: work under way first, finished work last. A status
      // missing from this list cannot be chosen in the menu.
      constexpr S kOrder[] = {S::InReview, S::InProgress, S::Todo, S::Backlog, S::Done, S::Canceled};
      options = status_options(kOrder);
      break;
    }
    case IssueFilterField::Priority: {
      using P = records::IssuePriority;
      constexpr P kOrder[] = {P::Urgent, P::High, P::Medium, P::Low, P::None};
      options = priority_options(kOrder);
      break;
    }
    case IssueFilterField::Label: {
      // "none" is stored like any other value and stands for issues without a label. Given no
      // look, the entry keeps the option type's default one.
      options.push_back({"none", "No label"});
      for (auto& o : views::issues::make_label_options(cx.app(), labels_by_name())) options.push_back(std::move(o));
      break;
    }
    case IssueFilterField::Parent: {
      // Only issues that another issue names as its parent are offered. The set removes repeats,
      // so five children of one issue give one choice.
      std::unordered_set<std::string> parents;
      if (issues_)
        for (const auto& i : *issues_)
          if (i.parent_id) parents.insert(*i.parent_id);
      static const std::vector<records::IssueEntry> kNoIssues;
      // An option without an icon, such as the leading no-parent choice, keeps the default look;
      // the others are given look 3 and the issues icon.
      for (auto& o : IssuesPage::collect_parent_options(issues_ ? *issues_ : kNoIssues, parents, {"none", "No parent", ""})) {
        if (o.icon.empty()) options.push_back({std::move(o.value), std::move(o.label)});
        else options.push_back({std::move(o.value), std::move(o.label), 3, 0, {}, "issues"});
      }
      break;
    }
    case IssueFilterField::Space:
      space_options = build_space_options(spaces_);
      // The value menu leads with the no-space choice, as the label and parent menus do.
      for (const auto& o : space_options)
        if (!o.icon) options.push_back({o.value, o.label});
      // The values are copied, not moved, and space_options stays untouched, because the icon in
      // each option is read from it when the entries are built after the switch.
      for (const auto& o : space_options)
        if (o.icon) options.push_back({o.value, o.label, 3, 0, {}, *o.icon});
      break;
    case IssueFilterField::Creator:
      options.push_back({"owner", "You", 3, 0, {}, "user"});
      options.push_back({"agent", "An agent", 3, 0, {}, "bot"});
      break;
    case IssueFilterField::Created:
    case IssueFilterField::Updated: {
      static constexpr std::uint8_t kPeriods[] = {0, 1, 2, 3};
      for (auto& period : date_period_options(kPeriods))
        options.push_back({std::move(period.key), std::move(period.label), 3, 0, {}, "clock"});
      break;
    }
    default: return {};
  }
  auto entries = build_filter_option_entries(std::move(options), field, cx.weak_view(), current_state(), cx.app());
  // Only the first failure's reason is shown, but Retry asks again for every id that failed.
  if (field == IssueFilterField::Label && !label_failures_.empty()) {
    // Labels the host could not send are not labels the workspace lacks: say so above the choices.
    std::vector<MenuEntry> failed;
    failed.push_back(MenuEntry::heading_item("Could not load the labels: " + label_failures_.begin()->second + "."));
    failed.push_back(MenuEntry::item("Retry").on_select(on_page(cx.weak_view(), [](IssuesPage& p, ui::Window&, Cx& pcx) {
      // The ids are gathered before the first load, so the loop does not walk label_failures_
      // while load_labels is free to change it.
      std::vector<std::string> ids;
      for (const auto& [id, reason] : p.label_failures_) ids.push_back(id);
      for (const auto& id : ids) p.load_labels(id, pcx);
    })));
    failed.push_back(MenuEntry::separator());
    entries.insert(entries.begin(), std::make_move_iterator(failed.begin()), std::make_move_iterator(failed.end()));
  }
  return entries;
}

// Makes an entry for each option, in the order given. The first check comes from the view handed
// in; after that, all but the date entries ask the live page. It takes a weak handle instead of
// using a page directly, because the entries outlast this call.
std::vector<MenuEntry> IssuesPage::build_filter_option_entries(std::vector<IssueFilterOption> options,
                                                               IssueFilterField field, ui::WeakView<IssuesPage> weak,
                                                               const iv::IssueViewState& view, ui::App& app) {
  // The values of the field's first rule, as the live check reads them.
  std::vector<std::string> chosen;
  if (const auto first = std::ranges::find(view.filters, field, &IssueFilterRule::field); first != view.filters.end())
    chosen = first->values;
  // Date entries keep the check they were built with, so a new choice shows once the menu is built
  // again.
  const bool fixed_check = field == IssueFilterField::Created || field == IssueFilterField::Updated;
  std::vector<MenuEntry> out;
  out.reserve(options.size());
  for (auto& o : options) {
    MenuEntry entry = MenuEntry::item(o.label);
    // The look says how to read the rest of the option: 0 is a status and 1 a priority, both found
    // through look_index, 2 is a dot in the option's colour, and 3 is an icon by name. Anything
    // else gets no icon.
    switch (o.look) {
      case 0: {
        const records::IssueStatus status = static_cast<records::IssueStatus::Value>(o.look_index);
        entry = std::move(entry).with_icon(
            MenuIcon::colored(std::string(views::issues::status_icon(status)), issue::status_color(app, status)));
        break;
      }
      case 1: {
        const auto priority = static_cast<records::IssuePriority>(o.look_index);
        entry = std::move(entry).with_icon(
            MenuIcon::colored(std::string(views::issues::priority_icon(priority)), issue::priority_color(app, priority)));
        break;
      }
      case 2: entry = std::move(entry).with_icon(MenuIcon::dot(o.color)); break;
      case 3: entry = std::move(entry).with_icon(MenuIcon::named(std::string(o.icon))); break;
      default: break;
    }
    // A parent's option is "identifier title": cut in the menu, whole in its tooltip.
    if (field == IssueFilterField::Parent && o.key != "none") entry = std::move(entry).with_tooltip(o.label);
    // The option's key is used three times from here: compared now, copied for the live check, and
    // moved into the select handler. The move has to stay last, or the live check would look for
    // an empty value.
    entry = std::move(entry).with_check(std::ranges::find(chosen, o.key) != chosen.end());
    // Worked out each time the menu draws: a value toggled while it is open shows at once, and a
    // menu left open after its page closed marks nothing.
    if (!fixed_check)
      entry = std::move(entry).with_state([weak, field, key = o.key](ui::Window& w) {
        menu::EntryState st;
        st.checked = is_filter_value_selected(weak, field, key, w.app());
        return st;
      });
    out.push_back(std::move(entry).on_select(on_page(weak, [field, key = std::move(o.key)](IssuesPage& p, ui::Window&, Cx& pcx) {
      p.toggle_filter_value(field, key, pcx);
    })));
  }
  return out;
}

// Lists every field with its label and icon. A flag field toggles its rule straight from the
// entry, while any other opens a submenu of values, built now along with its parent.
std::vector<MenuEntry> IssuesPage::build_filter_field_menu(Cx& cx) {
  const auto weak = cx.weak_view();
  const auto has_request = request_has_phrase(*this);
  std::vector<MenuEntry> out;
  // Walks the enum by number, so the fields have to be numbered without holes from 0 and Updated
  // has to stay the last one. The order of the menu is therefore the order of the enum.
  for (std::uint8_t code = 0; code <= static_cast<std::uint8_t>(IssueFilterField::Updated); ++code) {
    const auto field = static_cast<IssueFilterField>(code);
    MenuEntry entry = MenuEntry::item(std::string(filter_field_label(field, has_request)))
                          .with_icon(MenuIcon::colored(std::string(filter_field_icon(field)), subtle(cx.app())));
    if (is_flag_field(field)) {
      const auto rules = current_state().filters;
      const bool on = std::ranges::any_of(rules, [&](const IssueFilterRule& r) { return r.field == field; });
      entry = std::move(entry)
                  .with_check(on)
                  .with_state([weak, field](ui::Window& w) {
                    menu::EntryState st;
                    st.checked = has_filter_rule(weak, field, w.app());
                    return st;
                  })
                  .on_select(on_page(weak, [field](IssuesPage& p, ui::Window&, Cx& pcx) { p.toggle_flag_filter(field, pcx); }));
    } else {
      entry = std::move(entry).with_children(build_filter_value_menu(field, cx));
    }
    out.push_back(std::move(entry));
    // Splits the menu into three parts: fields with values up to Creator, then the yes or no
    // fields up to Unreviewed, then the two dates.
    if (field == IssueFilterField::Creator || field == IssueFilterField::Unreviewed) out.push_back(MenuEntry::separator());
  }
  return out;
}

namespace {
// Below the click, or below the control's lower-left corner for a keyboard click.
ui::Point menu_point(const ui::ClickEvent& event, ui::Bounds control, float z) {
  // A keyboard click has no useful pointer position. A control at (100, 40) with height 24 opens
  // its menu at (100, 72) at zoom 1. With the mouse released at (150, 50) it opens at (150, 58),
  // or at (150, 62) at zoom 1.5, as only the gap of 8 is scaled.
  if (event.keyboard) return {control.origin.x, control.origin.y + control.size.height + 8 * z};
  return {event.up.position.x, event.up.position.y + 8 * z};
}
}  // namespace

void IssuesPage::open_filter_field_menu(const ui::ClickEvent& event, ui::Bounds control, ui::Window& window, Cx& cx) {
  const float z = theme::ui_zoom_factor(cx.app());
  open_menu_at(menu_point(event, control, z), kFilterMenuWidth, build_filter_field_menu(cx), window, cx);
}

// Opens the values of one field directly: the same entries that the field menu nests below that
// field.
void IssuesPage::open_filter_value_menu(IssueFilterField field, const ui::ClickEvent& event, ui::Bounds cell,
                                        ui::Window& window, Cx& cx) {
  const float z = theme::ui_zoom_factor(cx.app());
  open_menu_at(menu_point(event, cell, z), kFilterMenuWidth, build_filter_value_menu(field, cx), window, cx);
}

// ---- the view options ----

std::optional<MenuEntry> next_group_option_entry(GroupOptionCursor& cursor) {
  // Each call gives one entry and leaves the cursor after it; the caller repeats until nothing
  // comes back. The place is advanced before the test, so a skipped grouping is not met again.
  // Grouping by workspace is passed over when there is no map of workspace names.
  while (cursor.at < cursor.codes.size()) {
    const iv::IssueGrouping code = cursor.codes[cursor.at++];
    if (code == iv::IssueGrouping::Workspace && !cursor.has_workspace_map) continue;
    return IssuesPage::attach_option_handler(
        MenuEntry::item(std::string(iv::grouping_label(code))).with_check(code == cursor.current), cursor.page, code);
  }
  return std::nullopt;
}

std::optional<MenuEntry> next_order_option_entry(OrderOptionCursor& cursor) {
  // What comes out here are the toggles for the properties shown on an issue, one for each call.
  // The walk goes by number up to and including Updated, which has to stay the last property.
  constexpr auto last = static_cast<std::uint8_t>(IssueProperty::Updated);
  const bool studio = state::page_prefs::app_mode() == records::AppMode::Studio;
  while (cursor.at <= last) {
    const auto p = static_cast<IssueProperty>(cursor.at++);
    if (p == IssueProperty::Workspace && !cursor.has_workspace_map) continue;
    // The board card leaves the branch out in studio mode as well, so the toggle would have
    // nothing to show there.
    if (p == IssueProperty::Branch && studio) continue;
    // Built unchecked on purpose: the state callback asks the page for the true check whenever the
    // menu draws, so several properties can be toggled while it stays open.
    return MenuEntry::item(std::string(iv::property_label(p, cursor.request_word)))
        .with_check(false)
        .with_state([page = cursor.page, p](ui::Window& w) {
          menu::EntryState st;
          st.checked = IssuesPage::is_property_shown(page, p, w.app());
          return st;
        })
        .on_select([page = cursor.page, p](ui::Window& w, ui::App& app) {
          (void)page.update_in(app, w, [&](IssuesPage& pg, Cx& pcx) { pg.toggle_property(p, pcx); });
        });
  }
  return std::nullopt;
}

// One handler serves groupings, orderings and directions, because the code's type says which
// setting it belongs to. The entry's look and check are left as the caller made them.
MenuEntry IssuesPage::attach_option_handler(MenuEntry entry, ui::WeakView<IssuesPage> page, ViewOptionCode code) {
  return std::move(entry).on_select([page = std::move(page), code](ui::Window& w, ui::App& app) {
    (void)page.update_in(app, w, [&](IssuesPage& p, Cx& pcx) { p.apply_view_option(code, pcx); });
  });
}

void IssuesPage::apply_view_option(ViewOptionCode code, Cx& cx) { apply_option(code, cx); }

void IssuesPage::apply_option(ViewOptionCode code, Cx& cx) {
  // The type held in the variant picks the setter, with no tag to keep in step. The last branch
  // takes whatever is left, so a new kind of option needs a branch of its own before it.
  std::visit(
      [&](auto chosen) {
        using Code = decltype(chosen);
        if constexpr (std::is_same_v<Code, IssueOrdering>) set_ordering(chosen, cx);
        else if constexpr (std::is_same_v<Code, SortDirection>) set_direction(chosen, cx);
        else set_grouping(chosen, cx);
      },
      code);
}

// Builds the whole menu from the state as it is now, submenus included. The details beside
// Grouping and Ordering and the checks on their choices are fixed at that moment, while the
// switches and the properties go on reading the page.
std::vector<MenuEntry> IssuesPage::render_view_menu(Cx& cx) {
  const auto weak = cx.weak_view();
  const IssueView view = current_view();
  const iv::IssueViewState s = views_.state_of(view.id);
  // Names are held only when the page has a map of workspaces; without one, both the workspace
  // grouping and the workspace property are left out of the menus.
  const bool all_workspaces = workspace_names_.has_value();
  static constexpr iv::IssueGrouping kGroupings[] = {
      iv::IssueGrouping::Status, iv::IssueGrouping::Priority,  iv::IssueGrouping::Label, iv::IssueGrouping::Parent,
      iv::IssueGrouping::Space,  iv::IssueGrouping::Workspace, iv::IssueGrouping::None};
  static constexpr IssueOrdering kOrderings[] = {IssueOrdering::Priority, IssueOrdering::Updated,
                                                 IssueOrdering::Created,  IssueOrdering::Title,
                                                 IssueOrdering::Id,       IssueOrdering::Manual};
  // The code's type is left open so that the same helper serves orderings and, further down,
  // directions; each turns into a ViewOptionCode on the way in.
  const auto attach = [weak](MenuEntry entry, auto code) { return attach_option_handler(std::move(entry), weak, code); };
  std::vector<MenuEntry> grouping = IssuesPage::build_grouping_menu(kGroupings, s.grouping, all_workspaces, weak);
  std::vector<MenuEntry> ordering = IssuesPage::build_ordering_menu(kOrderings, s.ordering, attach);
  ordering.push_back(MenuEntry::separator());
  // The directions share the ordering submenu below a separator, so it shows two checks: one for
  // the ordering and one for its direction.
  for (auto d : {SortDirection::Ascending, SortDirection::Descending})
    ordering.push_back(attach(MenuEntry::item(std::string(iv::direction_label(d))).with_check(d == s.direction), d));
  // The cursor starts at property 0 and carries what each entry needs: whether workspaces are
  // named, the word for a request, and the page to toggle.
  std::vector<MenuEntry> properties =
      IssuesPage::collect_property_menu({0, all_workspaces, std::string(request_wording().capital_one), weak});
  const ui::Hsla icon = subtle(cx.app());
  std::vector<MenuEntry> out;
  out.push_back(MenuEntry::item("Grouping")
                    .with_icon(MenuIcon::colored("board", icon))
                    .with_detail(std::string(iv::grouping_label(s.grouping)))
                    .with_children(std::move(grouping)));
  out.push_back(MenuEntry::item("Ordering")
                    .with_icon(MenuIcon::colored("arrow-down", icon))
                    .with_detail(std::string(iv::ordering_label(s.ordering)))
                    .with_children(std::move(ordering)));
  out.push_back(MenuEntry::separator());
  // The toggles read the live page as the menu draws, like the property and filter entries.
  const auto live_flag = [weak](bool (*shows)(const ui::WeakView<IssuesPage>&, ui::App&)) {
    // Takes a plain function pointer and keeps it by value with the weak page, so the callback
    // holds nothing that belongs to this call. A closed page reads as off.
    return [weak, shows](ui::Window& w) {
      menu::EntryState st;
      st.checked = shows(weak, w.app());
      return st;
    };
  };
  out.push_back(MenuEntry::item("Show sub-issues")
                    .with_switch(s.show_sub_issues)
                    .with_state(live_flag(&IssuesPage::shows_sub_issues))
                    .on_select(on_page(weak, [](IssuesPage& p, ui::Window&, Cx& pcx) { p.toggle_show_sub_issues(pcx); })));
  out.push_back(MenuEntry::item("Show empty groups")
                    .with_switch(s.show_empty_groups)
                    .with_state(live_flag(&IssuesPage::shows_empty_groups))
                    .on_select(on_page(weak, [](IssuesPage& p, ui::Window&, Cx& pcx) { p.toggle_show_empty_groups(pcx); })));
  out.push_back(MenuEntry::item("Properties").with_icon(MenuIcon::colored("list", icon)).with_children(std::move(properties)));
  out.push_back(MenuEntry::separator());
  out.push_back(MenuEntry::item("Save as new view\u2026")
                    .with_icon(MenuIcon::colored("plus", icon))
                    .on_select(on_page(weak, [](IssuesPage& p, ui::Window& w, Cx& pcx) { p.save_as_new_view(w, pcx); })));
  // The entries for the current view itself come last, in the same section as saving a new one.
  for (auto& e : view_action_entries(view, cx)) out.push_back(std::move(e));
  return out;
}

void IssuesPage::open_views_list(const ui::ClickEvent& event, ui::Window& window, Cx& cx) {
  const float z = theme::ui_zoom_factor(cx.app());
  const auto weak = cx.weak_view();
  const auto all = iv::list_views(views_);
  // Nothing is counted here: these are the numbers last made for the page. A view they do not
  // cover comes back as 0 and so shows no number.
  const auto counts = counts_for(all);
  const std::string shown = current_view().id;
  std::vector<MenuEntry> entries;
  entries.reserve(all.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    // The counts the pills show, and none where a pill shows none.
    MenuEntry entry = MenuEntry::item(all[i].name).with_check(all[i].id == shown);
    if (i < counts.size() && counts[i] > 0) entry = std::move(entry).with_detail(std::to_string(counts[i]));
    // The id is copied into the handler, because the list of views is gone by the time an entry is
    // chosen.
    entries.push_back(std::move(entry).on_select(
        on_page(weak, [id = all[i].id](IssuesPage& p, ui::Window&, Cx& pcx) { p.open_issue_view(id, pcx); })));
  }
  open_menu_at(menu_point(event, *views_list_anchor_, z), kFilterMenuWidth, std::move(entries), window, cx);
}

void IssuesPage::open_view_options_menu(ui::Window& window, Cx& cx) {
  const float z = theme::ui_zoom_factor(cx.app());
  const ui::Bounds& b = *display_anchor_;
  // Opens at the lower-left corner of the display control however it was invoked, with a gap of 8
  // scaled by the zoom: a control at height 40 that is 24 tall puts the menu at 72 at zoom 1.
  open_menu_at({b.origin.x, b.origin.y + b.size.height + 8 * z}, kOptionsMenuWidth, render_view_menu(cx),
               window, cx);
}

}  // namespace views::pages::issues

namespace views::issues {

// Keeps the order of the labels given, and none of the pointers may be null. Look 2 makes each one
// a dot, whose colour is worked out here from the app because the entry builder only passes it on.
std::vector<pages::issues::IssueFilterOption> make_label_options(ui::App& app,
                                                                 std::span<const records::IssueLabel* const> labels) {
  std::vector<pages::issues::IssueFilterOption> out;
  out.reserve(labels.size());
  for (const auto* l : labels) out.emplace_back(l->id, l->name, 2, 0, records::IssueLabel::color_hsla(app, *l));
  return out;
}

}  // namespace views::issues
