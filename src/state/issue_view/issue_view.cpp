/*
 * Turns the stored JSON of a workspace's issue views into checked state and writes that state
 * back. Reading takes the saved views first and then the working states laid over them;
 * read_view_state handles one state and passes its filters and properties to their own readers.
 * Unusable parts are dropped or replaced by a base value. The word tables serve both directions:
 * an enumerator's number is its index in its table, so table and enum must change together.
 * Writing puts out version 2, which keeps the upgrade step from running when the result is read
 * again.
 */
#include "state/issue_view/issue_view.hpp"

#include <algorithm>
#include <array>

#include "core/text.hpp"
#include "json/json.hpp"

namespace state::issue_view {

namespace {

// Positions follow IssueFilterField: "pr" is at index 6 and Pr has the value 6. A word inserted on
// one side alone would shift the meaning of those after it.
constexpr std::array<std::string_view, 11> kFieldWords = {
    "status", "priority", "label", "parent", "space", "creator", "pr", "agent", "unreviewed", "created", "updated"};
constexpr std::array<std::string_view, 6> kOrderingWords = {"priority", "updated", "created", "title", "id", "manual"};
constexpr std::array<std::string_view, 2> kDirectionWords = {"asc", "desc"};
constexpr std::array<std::string_view, 7> kGroupingWords = {"status", "priority", "label", "parent",
                                                            "space",  "workspace", "none"};
constexpr std::array<std::string_view, 2> kLayoutWords = {"list", "board"};
// The order here is also the order in which property lists are built, since add_property_in_order
// and read_property_list walk this table by index.
constexpr std::array<std::string_view, 11> kPropertyWords = {"priority", "id",  "status",    "labels",
                                                             "agent",    "branch", "pr",     "workspace",
                                                             "due",      "created", "updated"};
// This table and the three after it are not tied to an enum; they list the filter values that
// retain_valid_filter_values lets through.
constexpr std::array<std::string_view, 6> kStatusWords = {"backlog", "todo", "in_progress",
                                                          "in_review", "done", "canceled"};
constexpr std::array<std::string_view, 5> kPriorityWords = {"none", "urgent", "high", "medium", "low"};
constexpr std::array<std::string_view, 2> kCreatorWords = {"owner", "agent"};
constexpr std::array<std::string_view, 4> kPeriodWords = {"day", "week", "month", "quarter"};

// Limits on what is taken from stored data. Ids are measured in bytes, names and values in
// characters, so a name of 60 two-byte letters fits although it takes 120 bytes.
constexpr std::size_t kMaxSavedViews = 50;
constexpr std::size_t kMaxViewIdBytes = 100;
constexpr std::size_t kMaxViewNameChars = 60;
constexpr std::size_t kMaxRules = 20;
constexpr std::size_t kMaxValues = 200;
constexpr std::size_t kMaxValueChars = 200;

// Finds the word's index and casts it to the enum: "board" is at index 1 of kLayoutWords, which is
// IssueLayout::Board. A null pointer, a value that is no string and an unknown word all give
// nothing, so callers can fall back with value_or.
template <typename E, std::size_t N>
std::optional<E> enum_of(const std::array<std::string_view, N>& words, const json::Value* value) {
  if (!value || !value->is_string()) return std::nullopt;
  const auto it = std::ranges::find(words, std::string_view(value->as_string()));
  if (it == words.end()) return std::nullopt;
  return static_cast<E>(it - words.begin());
}

template <std::size_t N>
bool one_of(const std::array<std::string_view, N>& words, std::string_view word) {
  return std::ranges::find(words, word) != words.end();
}

const json::Value* member(const json::Value& object, std::string_view key) { return object.find(key); }

// Decodes one UTF-8 scalar at `at`; malformed bytes count as one character each.
char32_t decode_at(std::string_view s, std::size_t at, std::size_t& length) {
  // The caller must pass `at` below s.size(), as this byte is read unchecked.
  const auto b0 = static_cast<unsigned char>(s[at]);
  // Tests the bound before the byte, so a sequence cut off by the end of the text fails the test
  // and is not read past the end.
  auto cont = [&](std::size_t i) {
    return at + i < s.size() && (static_cast<unsigned char>(s[at + i]) & 0xC0) == 0x80;
  };
  if (b0 < 0x80) {
    length = 1;
    return b0;
  }
  if ((b0 & 0xE0) == 0xC0 && cont(1)) {
    length = 2;
    return ((b0 & 0x1Fu) << 6) | (static_cast<unsigned char>(s[at + 1]) & 0x3Fu);
  }
  // For example E2 82 AC gives 0x2000 | 0x80 | 0x2C = 0x20AC, the euro sign.
  if ((b0 & 0xF0) == 0xE0 && cont(1) && cont(2)) {
    length = 3;
    return ((b0 & 0x0Fu) << 12) | ((static_cast<unsigned char>(s[at + 1]) & 0x3Fu) << 6) |
           (static_cast<unsigned char>(s[at + 2]) & 0x3Fu);
  }
  if ((b0 & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
    length = 4;
    return ((b0 & 0x07u) << 18) | ((static_cast<unsigned char>(s[at + 1]) & 0x3Fu) << 12) |
           ((static_cast<unsigned char>(s[at + 2]) & 0x3Fu) << 6) | (static_cast<unsigned char>(s[at + 3]) & 0x3Fu);
  }
  // A length of one, not zero, keeps the caller's scan moving; U+FFFD is not white space, so such
  // a byte does not split words.
  length = 1;
  return 0xFFFD;
}

// The Unicode White_Space property.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

void write_word_list(json::Writer& w, const std::vector<std::string>& words) {
  w.begin_array();
  for (const auto& word : words) w.string(word);
  w.end_array();
}

}  // namespace

// These overloads index without a bounds check, so the argument must be one of the declared
// enumerators.
std::string_view word_of(IssueFilterField field) { return kFieldWords[static_cast<std::size_t>(field)]; }
std::string_view word_of(IssueOrdering ordering) { return kOrderingWords[static_cast<std::size_t>(ordering)]; }
std::string_view word_of(SortDirection direction) { return kDirectionWords[static_cast<std::size_t>(direction)]; }
std::string_view word_of(IssueGrouping grouping) { return kGroupingWords[static_cast<std::size_t>(grouping)]; }
std::string_view word_of(IssueLayout layout) { return kLayoutWords[static_cast<std::size_t>(layout)]; }
std::string_view word_of(IssueProperty property) { return kPropertyWords[static_cast<std::size_t>(property)]; }

// Title and manual order start ascending; priority, updated, created and id start descending.
// read_view_state also uses this when a stored ordering comes without a direction.
SortDirection default_direction(IssueOrdering ordering) {
  return ordering == IssueOrdering::Title || ordering == IssueOrdering::Manual ? SortDirection::Ascending
                                                                                : SortDirection::Descending;
}

IssueViewState IssueViewState::standard_default() {
  IssueViewState s;
  // Listed in enumerator order, because states are compared with ==, which compares these vectors
  // element by element. Agent and updated are left out; the other members keep their initialisers.
  s.properties = {IssueProperty::Priority, IssueProperty::Id,        IssueProperty::Status,
                  IssueProperty::Labels,   IssueProperty::Branch,    IssueProperty::Pr,
                  IssueProperty::Workspace, IssueProperty::Due,      IssueProperty::Created};
  return s;
}

// The ids must match those in builtin_views; read_issue_views uses them to refuse saved views and
// to accept working states.
const std::vector<std::string_view>& builtin_view_ids() {
  static const std::vector<std::string_view> ids = {"active", "backlog", "all", "review", "agents"};
  return ids;
}

bool is_builtin_view_id(std::string_view id) { return std::ranges::find(builtin_view_ids(), id) != builtin_view_ids().end(); }

// White space is only remembered when met and written when a further character follows: "  My \t
// view " becomes "My view", with no blank at either end.
std::optional<std::string> normalize_view_name(std::string_view name) {
  // Join the white-space separated pieces with one blank, keeping at most 60 characters.
  std::string out;
  std::size_t chars = 0;
  bool pending_blank = false;
  for (std::size_t at = 0; at < name.size() && chars < kMaxViewNameChars;) {
    std::size_t length = 1;
    const char32_t c = decode_at(name, at, length);
    if (is_white_space(c)) {
      // While nothing has been written there is nothing to separate, so leading white space leaves
      // no blank.
      pending_blank = !out.empty();
    } else {
      if (pending_blank) {
        out += ' ';
        pending_blank = false;
        // The blank counts toward the limit. With 59 characters kept, it becomes the 60th and no
        // room is left for the next word; the loop below then removes it, leaving 59.
        if (++chars == kMaxViewNameChars) break;
      }
      out.append(name.substr(at, length));
      ++chars;
    }
    at += length;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  if (out.empty()) return std::nullopt;
  return out;
}

// Fields with a fixed vocabulary keep only its words; for the others, such as label or parent, any
// value stays, as there is no list to check it against.
void retain_valid_filter_values(std::vector<std::string>& values, IssueFilterField field) {
  auto keep = [field](const std::string& v) {
    switch (field) {
      case IssueFilterField::Status: return one_of(kStatusWords, v);
      case IssueFilterField::Priority: return one_of(kPriorityWords, v);
      case IssueFilterField::Creator: return one_of(kCreatorWords, v);
      case IssueFilterField::Created:
      case IssueFilterField::Updated: return one_of(kPeriodWords, v);
      default: return true;
    }
  };
  std::erase_if(values, [&](const std::string& v) { return !keep(v); });
}

std::vector<std::string> IssueFilterRule::read_values(const json::Array& items, std::size_t limit) {
  std::vector<std::string> out;
  for (const auto& v : items) {
    // The limit counts accepted texts, so skipped items do not use it up.
    if (out.size() >= limit) break;
    if (!v.is_string() || v.as_string().empty() || core::utf8_char_count(v.as_string()) > kMaxValueChars) continue;
    out.push_back(v.as_string());
  }
  return out;
}

// The field is the only required member. A missing or unknown "op" means "is", and a missing
// "values" leaves the list empty.
std::optional<IssueFilterRule> read_filter_rule(const json::Value& value) {
  if (!value.is_object()) return std::nullopt;
  const auto field = enum_of<IssueFilterField>(kFieldWords, member(value, "field"));
  if (!field) return std::nullopt;
  IssueFilterRule rule;
  rule.field = *field;
  const json::Value* op = member(value, "op");
  rule.negated = op && op->is_string() && op->as_string() == "is-not";
  if (const json::Value* values = member(value, "values"); values && values->is_array()) {
    rule.values = IssueFilterRule::read_values(values->as_array(), kMaxValues);
  }
  // Runs after the limit, so words unknown to the field have already taken up places among the
  // 200. A rule left without values is still returned; the built-in views use such rules too.
  retain_valid_filter_values(rule.values, rule.field);
  return rule;
}

std::vector<IssueFilterRule> read_filter_rules(const json::Array& values) {
  std::vector<IssueFilterRule> rules;
  // The limit counts elements looked at, not rules accepted: if 3 of the first 20 are unusable, 17
  // rules result even when more follow.
  for (std::size_t i = 0; i < values.size() && i < kMaxRules; ++i) {
    if (auto rule = read_filter_rule(values[i])) rules.push_back(std::move(*rule));
  }
  return rules;
}

// Walking the codes instead of the selection gives both order and uniqueness: {Status, Priority}
// plus Id becomes {Priority, Id, Status}, and adding a property already selected does not repeat
// it.
std::vector<IssueProperty> add_property_in_order(std::span<const IssueProperty> selection,
                                                 IssueProperty property) {
  std::vector<IssueProperty> out;
  for (std::size_t code = 0; code < kPropertyWords.size(); ++code) {
    const auto p = static_cast<IssueProperty>(code);
    if (p == property || std::ranges::find(selection, p) != selection.end()) out.push_back(p);
  }
  return out;
}

std::vector<IssueProperty> read_property_list(const json::Array& values) {
  std::vector<IssueProperty> out;
  // The outer loop goes over the codes, so the stored order and repeated words have no effect.
  // Unknown words and items that are not strings match nothing.
  for (std::size_t code = 0; code < kPropertyWords.size(); ++code) {
    const bool named = std::ranges::any_of(
        values, [&](const json::Value& v) { return v.is_string() && v.as_string() == kPropertyWords[code]; });
    if (named) out.push_back(static_cast<IssueProperty>(code));
  }
  return out;
}

// Starts from a copy of the base, so members that cannot be used need no further handling.
IssueViewState read_view_state(const json::Value& value, const IssueViewState& base) {
  IssueViewState s = base;
  if (!value.is_object()) return s;
  s.ordering = enum_of<IssueOrdering>(kOrderingWords, member(value, "ordering")).value_or(base.ordering);
  // A present array replaces the base's list as a whole, so an empty one turns all properties off,
  // unlike a missing member. Filters work the same way.
  if (const json::Value* properties = member(value, "properties"); properties && properties->is_array()) {
    s.properties = read_property_list(properties->as_array());
  }
  if (const json::Value* filters = member(value, "filters"); filters && filters->is_array()) {
    s.filters = read_filter_rules(filters->as_array());
  }
  s.layout = enum_of<IssueLayout>(kLayoutWords, member(value, "layout")).value_or(base.layout);
  s.grouping = enum_of<IssueGrouping>(kGroupingWords, member(value, "grouping")).value_or(base.grouping);
  if (const auto direction = enum_of<SortDirection>(kDirectionWords, member(value, "direction"))) {
    s.direction = *direction;
  } else {
    // The base's direction belongs to the base's ordering. {"ordering": "title"} over the standard
    // state therefore gives ascending, not the descending that went with priority. This must come
    // after the ordering has been read.
    s.direction = s.ordering == base.ordering ? base.direction : default_direction(s.ordering);
  }
  if (const json::Value* v = member(value, "showSubIssues"); v && v->is_bool()) s.show_sub_issues = v->as_bool();
  if (const json::Value* v = member(value, "showEmptyGroups"); v && v->is_bool()) s.show_empty_groups = v->as_bool();
  return s;
}

IssueViews read_issue_views(const json::Value& value) {
  IssueViews views;
  if (!value.is_object()) return views;
  const json::Value* version = member(value, "version");
  // A missing version, another number or the text "2" all count as not current and lead to the
  // upgrade below.
  const bool current = version && version->kind() == json::Value::Kind::Unsigned && version->as_unsigned() == 2;
  const IssueViewState standard = IssueViewState::standard_default();

  // Saved views must be read before the working states, which look up their base among them.
  if (const json::Value* saved = member(value, "saved"); saved && saved->is_array()) {
    const auto& entries = saved->as_array();
    // Counts entries looked at, so skipped ones use up the limit of 50 too.
    for (std::size_t i = 0; i < entries.size() && i < kMaxSavedViews; ++i) {
      const json::Value& entry = entries[i];
      if (!entry.is_object()) continue;
      const json::Value* id = member(entry, "id");
      if (!id || !id->is_string() || id->as_string().empty() || id->as_string().size() > kMaxViewIdBytes) continue;
      const json::Value* name = member(entry, "name");
      if (!name || !name->is_string()) continue;
      auto cleaned = normalize_view_name(name->as_string());
      // Saved and built-in views share one set of ids as keys of "states", so a saved view may not
      // take a built-in id.
      if (!cleaned || is_builtin_view_id(id->as_string())) continue;
      // The first view with an id wins; later ones are dropped, which keeps lookups by id
      // unambiguous.
      if (std::ranges::any_of(views.saved, [&](const SavedIssueView& v) { return v.id == id->as_string(); })) continue;
      const json::Value* state = member(entry, "state");
      views.saved.push_back(SavedIssueView{id->as_string(), std::move(*cleaned),
                                           state ? read_view_state(*state, standard) : standard});
    }
  }

  if (const json::Value* states = member(value, "states"); states && states->is_object()) {
    for (const auto& m : states->as_object()) {
      const IssueViewState* base = nullptr;
      if (is_builtin_view_id(m.key)) {
        base = &standard;
      } else {
        const auto it = std::ranges::find(views.saved, m.key, &SavedIssueView::id);
        if (it != views.saved.end()) base = &it->state;
      }
      // States whose id belongs to no known view are dropped here. The base pointer stays valid
      // because views.saved no longer changes.
      if (base) views.states.insert_or_assign(m.key, read_view_state(m.value, *base));
    }
  }

  // In data that is not version 2, manual ordering becomes priority, descending. It runs last so
  // that it covers saved views and working states alike, including an ordering inherited from a
  // base. The direction is set as well, since manual order defaults to ascending.
  if (!current) {
    auto upgrade = [](IssueViewState& s) {
      if (s.ordering == IssueOrdering::Manual) {
        s.ordering = IssueOrdering::Priority;
        s.direction = SortDirection::Descending;
      }
    };
    for (auto& v : views.saved) upgrade(v.state);
    for (auto& [id, s] : views.states) upgrade(s);
  }
  return views;
}

json::Result<IssueViews> read_issue_views(std::string_view text) {
  auto value = json::parse(text);
  // Parsing is the only step that can fail; the overload for a parsed value returns no error.
  if (!value) return std::unexpected(std::move(value.error()));
  return read_issue_views(*value);
}

// Writes each member even when it equals the default, so the state reads back the same whatever
// base it is read over.
void write_view_state(json::Writer& w, const IssueViewState& state) {
  w.begin_object();
  w.key("layout");
  w.string(word_of(state.layout));
  w.key("grouping");
  w.string(word_of(state.grouping));
  w.key("ordering");
  w.string(word_of(state.ordering));
  w.key("direction");
  w.string(word_of(state.direction));
  w.key("showSubIssues");
  w.boolean(state.show_sub_issues);
  w.key("showEmptyGroups");
  w.boolean(state.show_empty_groups);
  w.key("properties");
  w.begin_array();
  for (const auto p : state.properties) w.string(word_of(p));
  w.end_array();
  w.key("filters");
  w.begin_array();
  for (const auto& rule : state.filters) {
    w.begin_object();
    w.key("field");
    w.string(word_of(rule.field));
    w.key("op");
    w.string(rule.negated ? "is-not" : "is");
    w.key("values");
    write_word_list(w, rule.values);
    w.end_object();
  }
  w.end_array();
  w.end_object();
}

// The map yields its keys in ascending order, so equal views are written in the same order, while
// saved views keep their own order.
void write_issue_views(json::Writer& w, const IssueViews& views) {
  w.begin_object();
  w.key("version");
  w.number(std::uint64_t{2});
  w.key("saved");
  w.begin_array();
  for (const auto& view : views.saved) {
    w.begin_object();
    w.key("id");
    w.string(view.id);
    w.key("name");
    w.string(view.name);
    w.key("state");
    write_view_state(w, view.state);
    w.end_object();
  }
  w.end_array();
  w.key("states");
  w.begin_object();
  for (const auto& [id, state] : views.states) {
    w.key(id);
    write_view_state(w, state);
  }
  w.end_object();
  w.end_object();
}

// Writes a key first, so the writer must be inside an open object, which stays open for the
// caller.
void write_issue_views_member(json::Writer& w, std::string_view key,
                              const std::map<std::string, IssueViews>& by_workspace) {
  w.key(key);
  w.begin_object();
  for (const auto& [workspace, views] : by_workspace) {
    w.key(workspace);
    write_issue_views(w, views);
  }
  w.end_object();
}

}  // namespace state::issue_view
