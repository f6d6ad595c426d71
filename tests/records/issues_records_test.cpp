/*
 * Pins down how issue and document records are read from JSON and written back, down to the exact
 * error text. The error tables pair an input with its expected message, and an empty message means
 * that the input is accepted. Two complete sample records serve as the base for many cases, which
 * splice members in or replace a piece of the text. Records can come as objects or, for many
 * types, as arrays in field order. The detail types also flatten an entry's members into their own
 * object, which changes what some nested values may look like.
 */
#include "records/documents.hpp"
#include "records/issues.hpp"
#include "read_support.hpp"

namespace records {
namespace {

using records_test::expect_errors;
using records_test::read_error;
using records_test::value_error;
using records_test::read_ok;

constexpr std::string_view kIssue =
    R"({"id":"i1","identifier":"VAS-1","workspaceId":"w","number":1,"title":"t","status":"todo","priority":"high",
        "labelIds":[],"links":[],"position":2,"createdBy":"owner","createdAt":1,"updatedAt":2})";

// Inserts a comma and the members before the last character: {"a":1} with "b":2 becomes
// {"a":1,"b":2}. The base must therefore be an object that has at least one member and no trailing
// whitespace.
std::string with(std::string_view base, std::string_view members) {
  std::string s(base);
  s.insert(s.size() - 1, std::string(",") + std::string(members));
  return s;
}

TEST(IssueEntry, Quirks) {
  const auto issue = read_ok<IssueEntry>(kIssue);
  EXPECT_EQ(issue.position, 2.0);
  EXPECT_FALSE(issue.parent_id || issue.due_date || issue.estimate || issue.reviewed_at || issue.completed_at ||
               issue.archived_at);
  // An explicit null for an optional member reads like an absent one, an unknown member is skipped
  // along with its nested value, and an integer is accepted where a floating point number is
  // expected.
  EXPECT_EQ(read_ok<IssueEntry>(with(kIssue, R"("estimate":3,"parentId":null,"zzz":[1,{"a":null}])")).estimate, 3.0);
  // A bad value is reported as soon as it is met, which is why one-member objects are enough for
  // most rows: missing fields are looked for only after the object ends. Where two are missing, as
  // with title and createdBy in the second row, the earlier field is named. In array form optional
  // fields need their null, so 18 elements are too few and a 20th is trailing input.
  expect_errors<IssueEntry>({
      {R"({"id":"i","identifier":"x","workspaceId":"w","number":1,"title":"t","status":"todo","priority":"none",
           "labelIds":[],"position":1,"createdBy":"o","createdAt":1,"updatedAt":1})", "missing field `links`"},
      {R"({"id":"i","identifier":"x","workspaceId":"w","number":1,"status":"todo","priority":"none",
           "labelIds":[],"links":[],"position":1,"createdAt":1,"updatedAt":1})", "missing field `title`"},
      {R"({"estimate":"3"})", "invalid type: string \"3\", expected f64"},
      {R"({"number":-1})", "invalid value: integer `-1`, expected u64"},
      {R"({"number":2.0})", "invalid type: floating point `2.0`, expected u64"},
      {R"({"createdAt":1.5})", "invalid type: floating point `1.5`, expected i64"},
      {R"({"createdAt":1e3})", "invalid type: floating point `1000.0`, expected i64"},
      {R"({"status":{"in_progress":null},"id":"a","id":"b"})", "duplicate field `id`"},
      {R"({"status":"In progress"})",
       "unknown variant `In progress`, expected one of `backlog`, `todo`, `in_progress`, `in_review`, `done`, `canceled`"},
      {R"({"priority":null})", "expected value"},
      {R"({"labelIds":null})", "invalid type: null, expected a sequence"},
      {R"(["i","x","w",1,"t","todo","none",[],null,[],1,null,null,"o",null,1,1,null])",
       "invalid length 18, expected struct IssueEntry with 19 elements"},
      {R"(["i","x","w",1,"t","todo","none",[],null,[],1,null,null,"o",null,1,1,null,null])", ""},
      {R"(["i","x","w",1,"t","todo","none",[],null,[],1,null,null,"o",null,1,1,null,null,null])",
       "trailing characters"},
  });
  std::string object_status(kIssue);
  object_status.replace(object_status.find(R"("todo")"), 6, R"({"in_progress":null})");
  EXPECT_EQ(read_ok<IssueEntry>(object_status).status, IssueStatus::InProgress);
}

// The kind may stand anywhere in an object but comes first in an array. A null title equals a
// missing one, while an empty title stays a distinct value. The array form of a url may leave its
// title out, and a number up to the largest unsigned 64-bit value is kept exactly.
TEST(IssueLink, ReadsAnyTagPlacementAndArrayForm) {
  const auto links = read_ok<std::vector<IssueLink>>(
      R"([{"url":"a","kind":"url"},{"kind":"url","url":"a","title":null},{"kind":"url","url":"a","title":""},
          ["pr","s1",7,"u"],["url","a"],{"kind":"document","id":"d","extra":1},
          {"kind":"pr","spaceId":"s","number":18446744073709551615,"url":"u"}])");
  ASSERT_EQ(links.size(), 7u);
  EXPECT_EQ(links[0], IssueLink(IssueLink::Url{"a", std::nullopt}));
  EXPECT_EQ(links[1], links[0]);
  EXPECT_EQ(links[2], IssueLink(IssueLink::Url{"a", ""}));
  EXPECT_EQ(links[3], IssueLink(IssueLink::Pr{"s1", 7, "u"}));
  EXPECT_EQ(links[4], links[0]);
  EXPECT_EQ(links[5], IssueLink(IssueLink::Document{"d"}));
  EXPECT_EQ(std::get<IssueLink::Pr>(links[6]).number, UINT64_MAX);
}

TEST(IssueLink, Quirks) {
  // For arrays, the length in the message leaves out the leading kind: ["pr","s1",7] has three
  // elements but is reported as 2. An empty array has no kind to take, so it gives the same error
  // as an object without one.
  expect_errors<IssueLink>({
      {R"(["pr","s1",7])", "invalid length 2, expected struct variant IssueLink::Pr with 3 elements"},
      {R"(["document","d","e"])", "invalid length 2, expected 1 element in sequence"},
      {R"(["url","a","t","x"])", "invalid length 3, expected 2 elements in sequence"},
      {R"({"kind":"pr","spaceId":"s","number":-1,"url":"u"})", "invalid value: integer `-1`, expected u64"},
      {R"({"kind":"pr","spaceId":"s","number":7.0,"url":"u"})", "invalid type: floating point `7.0`, expected u64"},
      {R"({"kind":"Document","id":"d"})",
       "unknown variant `Document`, expected one of `document`, `group`, `space`, `conversation`, `branch`, `pr`, `url`"},
      {R"({"kind":"document"})", "missing field `id`"},
      {R"({"kind":"space","id":"a","id":"b"})", "duplicate field `id`"},
      {R"({"kind":"space","kind":"space","id":"a"})", "duplicate field `kind`"},
      {R"({"id":"a"})", "missing field `kind`"},
      {"[]", "missing field `kind`"},
      {R"({"kind":3,"id":"c"})", "invalid type: integer `3`, expected variant identifier"},
      {R"("document")", "invalid type: string \"document\", expected internally tagged enum IssueLink"},
  });
  EXPECT_EQ(value_error<IssueLink>(R"({"kind":3,"id":"c"})"),
            "invalid type: integer `3`, expected variant identifier");
  // A link that fails fails the issue that holds it.
  EXPECT_EQ(read_error<IssueEntry>(R"({"links":[{"kind":"commit","id":"d"}]})"),
            "unknown variant `commit`, expected one of `document`, `group`, `space`, `conversation`, `branch`, `pr`, `url`");
}

// The output order is fixed and does not follow the input, which here starts with the name. A
// missing title is left out, but an empty one is written, so the two stay distinguishable after a
// round trip.
TEST(IssueLink, WrittenWithKindFirst) {
  const auto branch = read_ok<IssueLink>(R"({"name":"b","kind":"branch","spaceId":"s"})");
  EXPECT_EQ(json::write_compact(branch), R"({"kind":"branch","spaceId":"s","name":"b"})");
  EXPECT_EQ(json::write_compact(IssueLink(IssueLink::Url{"a", std::nullopt})), R"({"kind":"url","url":"a"})");
  EXPECT_EQ(json::write_compact(IssueLink(IssueLink::Url{"a", ""})), R"({"kind":"url","url":"a","title":""})");
  EXPECT_EQ(json::write_compact(IssueLink(IssueLink::Pr{"s", 7, "u"})),
            R"({"kind":"pr","spaceId":"s","number":7,"url":"u"})");
}

// The detail takes its own members and leaves the others to the issue, which ignores the unknown
// "later". The result has to equal the same issue read alone.
TEST(IssueDetail, FlattenedIssue) {
  const std::string detail = with(kIssue, R"("content":"body","comments":[],"activity":[],"later":{"x":1})");
  const auto d = read_ok<IssueDetail>(detail);
  EXPECT_EQ(d.content, "body");
  EXPECT_EQ(d.issue, read_ok<IssueEntry>(kIssue));
  // Own members may stand anywhere among the issue's.
  const auto mixed = read_ok<IssueDetail>(
      R"({"comments":[{"id":"c","issueId":"i1","author":"system","content":"x","createdAt":1}],"id":"i1",
          "identifier":"VAS-1","workspaceId":"w","content":"b","number":1,"title":"t","status":"todo",
          "priority":"high","labelIds":["l"],"links":[{"kind":"space","id":"s"}],"position":2.5,
          "createdBy":"agent","createdAt":1,"updatedAt":2,
          "activity":[{"id":"a","issueId":"i1","actor":"owner","type":"link-added","from":null,"at":3}]})");
  EXPECT_EQ(mixed.comments.size(), 1u);
  EXPECT_EQ(mixed.activity[0].from, std::nullopt);
  EXPECT_EQ(mixed.issue.links[0], IssueLink(IssueLink::Space{"s"}));
  // The detail's own fields are checked before the issue's, so {"id":"i"} reports content first,
  // and the missing id shows up only once content, comments and activity are there. Array form is
  // refused for this type.
  expect_errors<IssueDetail>({
      {R"({"id":"i"})", "missing field `content`"},
      {R"({"content":"x","comments":[],"activity":[]})", "missing field `id`"},
      {R"({"content":"x","content":"y"})", "duplicate field `content`"},
      {"[]", "invalid type: sequence, expected struct IssueDetail"},
  });
  EXPECT_EQ(read_error<IssueDetail>(with(kIssue, R"("content":"","comments":[],"activity":[],"id":"again")")),
            "duplicate field `id`");
  // The flattened issue is read from buffered members, where a link's tag may be its index.
  const std::string base = with(kIssue, R"("content":"","comments":[],"activity":[])");
  // Swaps the ten characters "links":[] for the given list, working on a copy so that the base can
  // be reused by each case.
  auto with_links = [&](std::string_view links) {
    std::string text = base;
    text.replace(text.find(R"("links":[])"), 10, std::string(R"("links":)") + std::string(links));
    return text;
  };
  // Indexes count from zero in the order document, group, space, conversation, branch, pr, url, so
  // 3 selects a conversation and 4 a branch. Reordering the kinds would change what such a number
  // means. Read directly, as in the link test above, a numeric kind is an error.
  const auto indexed = read_ok<IssueDetail>(with_links(R"([{"kind":3,"id":"c"},["space","s"],{"id":"p","kind":4,"spaceId":"s","name":"b"}])"));
  EXPECT_EQ(indexed.issue.links,
            (std::vector<IssueLink>{IssueLink::Conversation{"c"}, IssueLink::Space{"s"}, IssueLink::Branch{"s", "b"}}));
  // With seven kinds the last valid index is 6, so 7 is out of range. A negative or floating point
  // number is not taken as an index at all and gets a type error instead.
  expect_errors<IssueDetail>({
      {with_links(R"([{"kind":7,"id":"c"}])"), "invalid value: integer `7`, expected variant index 0 <= i < 7"},
      {with_links(R"([{"kind":-1,"id":"c"}])"), "invalid type: integer `-1`, expected variant identifier"},
      {with_links(R"([{"kind":2.0,"id":"c"}])"), "invalid type: floating point `2.0`, expected variant identifier"},
      {with_links(R"([{"kind":"space","kind":"space","id":"a"}])"), "duplicate field `kind`"},
      {with_links(R"([[]])"), "missing field `kind`"},
      {with_links(R"(["document"])"), "invalid type: string \"document\", expected internally tagged enum IssueLink"},
      {with_links(R"({})"), "invalid type: map, expected a sequence"},
  });
}

// Activity types and label colors are read as free text, so "sparkle" and "teal" pass, and "#abc"
// fails just for the missing isGroup. In array form a comment needs its sixth element even when
// that is null. A search hit needs nothing beyond its id.
TEST(IssueRecords, CommentsActivityLabelsAndHits) {
  expect_errors<IssueComment>({
      {R"(["c","i","owner","x",1])", "invalid length 5, expected struct IssueComment with 6 elements"},
      {R"(["c","i","owner","x",1,null])", ""},
  });
  EXPECT_EQ(read_ok<IssueActivity>(R"({"id":"a","issueId":"i","actor":"bot","type":"sparkle","at":1})").type, "sparkle");
  expect_errors<IssueLabel>({
      {R"({"id":"l","workspaceId":"w","name":"n","color":"#abc"})", "missing field `isGroup`"},
      {R"({"id":"l","workspaceId":"w","name":"n","color":"teal","isGroup":false,"groupId":null})", ""},
  });
  expect_errors<IssueSearchHit>({
      {R"({"id":"x","title":"y"})", ""},
      {R"({"id":5})", "invalid type: integer `5`, expected a string"},
      {R"(["x"])", ""},
  });
}

// The nested issue may be an object or an array. Its own error ends the read: in the last case
// tabId and conversationId are missing as well, but the issue's missing identifier is reported
// first.
TEST(StartedIssue, IssueInEitherForm) {
  const std::string object = std::string(R"({"issue":)") + std::string(kIssue) + R"(,"spaceId":"s","tabId":"t","conversationId":"c"})";
  EXPECT_EQ(value_error<StartedIssue>(object), "");
  EXPECT_EQ(value_error<StartedIssue>(
                R"({"issue":["i","x","w",1,"t","todo","none",[],null,[],1,null,null,"o",null,1,1,null,null],
                    "spaceId":"s","tabId":"t","conversationId":"c"})"),
            "");
  EXPECT_EQ(value_error<StartedIssue>(R"({"issue":"i","spaceId":"s","tabId":"t","conversationId":"c"})"),
            "invalid type: string \"i\", expected struct IssueEntry");
  EXPECT_EQ(value_error<StartedIssue>(R"({"issue":{"id":"i"},"spaceId":"s"})"), "missing field `identifier`");
}

TEST(IssueBodies, PatchAndNewIssue) {
  // The body the update sends: only the fields that are set.
  EXPECT_EQ(json::write_compact(IssuePatch{}.to_json_value()), "{}");
  IssuePatch patch;
  patch.priority = IssuePriority::High;
  EXPECT_EQ(json::write_compact(patch.to_json_value()), R"({"priority":"high"})");
  patch = IssuePatch{};
  patch.due_date = std::optional<std::string>("2026-12-01");
  // This optional has two levels. An unset outer level leaves the member out, while a set outer
  // level holding nothing writes null, which lets a patch tell "leave alone" from "clear".
  // Assigning std::nullopt would unset the outer level, and parentId would vanish from the text.
  patch.parent_id = std::optional<std::string>();
  EXPECT_EQ(json::write_compact(patch.to_json_value()), R"({"parentId":null,"dueDate":"2026-12-01"})");
  // What counts is whether a field is set, not whether its value is empty: false and the empty
  // lists are all written. Members follow a fixed order, not the order of these assignments.
  patch.archived = false;
  patch.links = std::vector<IssueLink>{};
  patch.label_ids = std::vector<std::string>{};
  patch.status = IssueStatus::InReview;
  patch.content = "c";
  patch.title = "t";
  patch.priority = IssuePriority::None;
  EXPECT_EQ(json::write_compact(patch.to_json_value()),
            R"({"title":"t","content":"c","status":"in_review","priority":"none","labelIds":[],"parentId":null,)"
            R"("links":[],"dueDate":"2026-12-01","archived":false})");
  // Each link is written as its own object, "kind" first; an absent title is left out.
  patch = IssuePatch{};
  patch.links = std::vector<IssueLink>{IssueLink::Pr{"s1", 7, "https://x/7"}, IssueLink::Url{"https://y", std::nullopt},
                                       IssueLink::Url{"https://z", "Z"}};
  EXPECT_EQ(json::write_compact(patch.to_json_value()),
            R"({"links":[{"kind":"pr","spaceId":"s1","number":7,"url":"https://x/7"},{"kind":"url","url":"https://y"},)"
            R"({"kind":"url","url":"https://z","title":"Z"}]})");
  EXPECT_EQ(json::write_compact(IssueLink(IssueLink::Branch{"s1", "main"}).to_json_value()),
            R"({"kind":"branch","spaceId":"s1","name":"main"})");

  // The two trailing optionals are content and the parent. Unlike in a patch, an empty one is left
  // out and never written as null. The parent is set before the content here, yet content comes
  // first in the output.
  NewIssue issue{"w", "Fix it", IssueStatus::Backlog, IssuePriority::None, std::nullopt, std::nullopt};
  EXPECT_EQ(json::write_compact(issue.to_json_value()),
            R"({"workspaceId":"w","title":"Fix it","status":"backlog","priority":"none"})");
  issue.parent_id = "p";
  issue.status = IssueStatus::Canceled;
  EXPECT_EQ(json::write_compact(issue.to_json_value()),
            R"({"workspaceId":"w","title":"Fix it","status":"canceled","priority":"none","parentId":"p"})");
  issue.content = "body";
  issue.priority = IssuePriority::Urgent;
  EXPECT_EQ(json::write_compact(issue.to_json_value()),
            R"({"workspaceId":"w","title":"Fix it","status":"canceled","priority":"urgent","content":"body","parentId":"p"})");
  // Each status and priority is written as its word, in declaration order.
  const std::pair<IssueStatus, std::string_view> statuses[] = {
      {IssueStatus::Backlog, R"("backlog")"},     {IssueStatus::Todo, R"("todo")"},
      {IssueStatus::InProgress, R"("in_progress")"}, {IssueStatus::InReview, R"("in_review")"},
      {IssueStatus::Done, R"("done")"},           {IssueStatus::Canceled, R"("canceled")"}};
  for (const auto& [status, word] : statuses) EXPECT_EQ(json::write_compact(status.to_json_value()), word);
  const std::pair<IssuePriority, std::string_view> priorities[] = {
      {IssuePriority::None, R"("none")"},     {IssuePriority::Urgent, R"("urgent")"}, {IssuePriority::High, R"("high")"},
      {IssuePriority::Medium, R"("medium")"}, {IssuePriority::Low, R"("low")"}};
  for (const auto& [priority, word] : priorities) EXPECT_EQ(json::write_compact(priority.to_json_value()), word);
  // A priority can be built from its number, so the table above must follow declaration order: 0
  // is none, 1 urgent, 2 high, 3 medium and 4 low. The bound of 5 has to match the length of the
  // table.
  for (std::uint8_t i = 0; i < 5; ++i) EXPECT_EQ(IssuePriority(i), priorities[i].first);
  // Parsing takes the exact written word. Case matters, so "Done" gives no value.
  EXPECT_EQ(IssueStatus::parse_word("in_progress"), IssueStatus::InProgress);
  EXPECT_EQ(IssueStatus::parse_word("Done"), std::nullopt);
}

// The negative creation time is deliberate input for the signed check below. As with the sample
// issue, the closing brace and the spelling of "links":[] are relied on by later edits of this
// text.
constexpr std::string_view kDocument =
    R"({"id":"d","workspaceId":"w","kind":"document","title":"t","links":[],"position":2,"createdAt":-1,"updatedAt":2})";

TEST(DocumentEntry, Quirks) {
  const auto d = read_ok<DocumentEntry>(kDocument);
  EXPECT_EQ(d.parent_id, std::nullopt);
  EXPECT_EQ(d.position, 2.0);
  EXPECT_EQ(d.created_at, -1);
  // Nine elements make a full array, with null holding the place of the absent parent. Document
  // links know just two kinds, group and space, so their error names those instead of the longer
  // list for issue links.
  expect_errors<DocumentEntry>({
      {R"(["d","w",null,"folder","t",[],1,1])", "invalid length 8, expected struct DocumentEntry with 9 elements"},
      {R"(["d","w",null,"folder","t",[],1,1,1])", ""},
      {R"({"id":"d","workspaceId":"w","kind":"document","title":"t","position":2,"createdAt":1,"updatedAt":2})",
       "missing field `links`"},
      {R"({"position":"2"})", "invalid type: string \"2\", expected f64"},
      {R"({"createdAt":1.5})", "invalid type: floating point `1.5`, expected i64"},
      {R"({"kind":"page"})", "unknown variant `page`, expected `document` or `folder`"},
      {R"({"links":[{"kind":"workspace","id":"x"}]})", "unknown variant `workspace`, expected `group` or `space`"},
  });
}

TEST(DocumentLink, ReadAndWritten) {
  EXPECT_EQ(read_ok<DocumentLink>(R"({"id":"s1","kind":"space","title":"x"})"),
            (DocumentLink{DocumentLinkKind::Space, "s1"}));
  // Here the kind is an ordinary first field rather than a tag, so it counts towards the length:
  // ["space"] is reported as 1 of 2, and a third element is trailing input. An empty id is
  // accepted.
  expect_errors<DocumentLink>({
      {R"({"id":"s1"})", "missing field `kind`"},
      {"{}", "missing field `kind`"},
      {R"(["space"])", "invalid length 1, expected struct DocumentLink with 2 elements"},
      {R"(["space","s1","x"])", "trailing characters"},
      {R"(["space",""])", ""},
  });
  const std::vector<DocumentLink> links = {{DocumentLinkKind::Group, "g1"}, {DocumentLinkKind::Space, "s2"}};
  EXPECT_EQ(json::write_compact(links), R"([{"kind":"group","id":"g1"},{"kind":"space","id":"s2"}])");
  EXPECT_EQ(json::write_compact(links[1].to_json_value()), R"({"kind":"space","id":"s2"})");
}

// Content is looked for before the flattened document's fields, so {"id":"d"} reports that and not
// the missing workspaceId. As with the issue detail, an array is refused.
TEST(DocumentDetail, FlattenedDocument) {
  const auto d = read_ok<DocumentDetail>(with(kDocument, R"("content":"# t","more":1)"));
  EXPECT_EQ(d.document, read_ok<DocumentEntry>(kDocument));
  EXPECT_EQ(d.content, "# t");
  EXPECT_EQ(read_error<DocumentDetail>(R"({"id":"d"})"), "missing field `content`");
  EXPECT_EQ(value_error<DocumentDetail>("[]"), "invalid type: sequence, expected struct DocumentDetail");
  // Inside the buffered members a kind may come as a one-member object whose value is {}.
  std::string buffered = with(kDocument, R"("content":"")");
  // The replaced text is ten characters long. The same kind object is read twice below: it is
  // accepted inside the detail, but a link read directly insists on a null value there and rejects
  // the empty object.
  buffered.replace(buffered.find(R"("links":[])"), 10, R"("links":[{"kind":{"group":{}},"id":"g"}])");
  EXPECT_EQ(read_error<DocumentDetail>(buffered), "");
  EXPECT_EQ(read_error<DocumentLink>(R"({"kind":{"group":{}},"id":"g"})"), "invalid type: map, expected unit");
}

TEST(DocumentRecords, BacklinksAndAttachments) {
  expect_errors<DocumentBacklinks>({
      {R"({"documents":[],"issues":[]})", ""},
      {R"({"documents":[]})", "missing field `issues`"},
  });
  // The attachment's kind is free text, so "audio" and "x" both pass and the first row fails only
  // for the missing embed. Size is unsigned: 0 is fine and -1 is refused. The array form takes
  // eight elements in field order.
  expect_errors<DocumentAttachment>({
      {R"({"id":"a","documentId":"d","name":"n","size":0,"mime":"m","kind":"audio","url":"u"})",
       "missing field `embed`"},
      {R"({"size":-1})", "invalid value: integer `-1`, expected u64"},
      {R"(["a","d","n",0,"m","x","u","e"])", ""},
  });
}

}  // namespace
}  // namespace records
