/*
 * Pins how JSON becomes the graph, codebase, library, mention, dashboard and token records, and
 * the exact message when it does not. Accepted input goes through read_ok, whose result is
 * compared whole or member by member. Refused input goes through expect_errors, where an empty
 * message means that the input must read. One dashboard check parses the text to a value first;
 * the rest read from text directly. The tests share no state, so their order does not matter.
 */
#include "records/codebase.hpp"
#include "records/dashboards.hpp"
#include "records/graph.hpp"
#include "records/library.hpp"
#include "read_support.hpp"

namespace records {
namespace {

using records_test::expect_errors;
using records_test::value_error;
using records_test::read_ok;

TEST(WorkspaceGraph, Quirks) {
  // The first bad value ends the read, before absent members are looked for: a node with only
  // "status":3 reports the type, not its missing id. 4294967296 is one more than a u32 holds. In
  // the array form, four elements lack the degree, which is required.
  expect_errors<WorkspaceGraph>({
      {R"({"nodes":[],"edges":[]})", ""},
      {R"({"nodes":[]})", "missing field `edges`"},
      {R"({"nodes":[{"id":"n","kind":null}]})", "expected value"},
      {R"({"nodes":[{"status":3}]})", "invalid type: integer `3`, expected a string"},
      {R"({"nodes":[{"degree":4294967296}]})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"nodes":[{"degree":-1}]})", "invalid value: integer `-1`, expected u32"},
      {R"({"nodes":[{"degree":2.5}]})", "invalid type: floating point `2.5`, expected u32"},
      {R"({"nodes":[["n","issue","l","w"]],"edges":[]})",
       "invalid length 4, expected struct WorkspaceGraphNode with 6 elements"},
      {R"({"nodes":[{"id":"n","kind":"issue","label":"l","workspaceId":"w"}],"edges":[]})", "missing field `degree`"},
  });
  // The first node is an array of five, which leaves out only the optional status, and its degree
  // is the largest u32. The edge to "nowhere" reads although no node has that id: edges are not
  // checked against nodes.
  const auto g = read_ok<WorkspaceGraph>(
      R"({"nodes":[["n","sparkle","l","w",4294967295],{"id":"m","kind":"issue","label":"l","workspaceId":"w",
          "degree":1,"status":null}],"edges":[{"source":"n","target":"nowhere","kind":"mentions"},["n","m","wiki"]]})");
  // Unfamiliar kinds do not fail the graph: "sparkle" becomes Unknown for a node, and "mentions"
  // becomes Other for an edge.
  EXPECT_EQ(g.nodes[0].kind, GraphNodeKind::Unknown);
  EXPECT_EQ(g.nodes[0].status, std::nullopt);
  EXPECT_EQ(g.nodes[1].kind, GraphNodeKind::Issue);
  EXPECT_EQ(g.edges[0].kind, GraphEdgeKind::Other);
  EXPECT_EQ(g.edges[1].kind, GraphEdgeKind::Wiki);
}

TEST(Codebase, EveryFieldDefaulted) {
  // An empty object, an empty array and an object with only an unfamiliar member must all give the
  // default record. The nested value of that member has to be skipped whole.
  for (const char* empty : {"{}", "[]", R"({"whatever":[{"deep":null}]})"}) {
    EXPECT_EQ(read_ok<CodebaseFiles>(empty), CodebaseFiles{}) << empty;
    EXPECT_EQ(read_ok<CodebaseFile>(empty), CodebaseFile{}) << empty;
    EXPECT_EQ(read_ok<FileSource>(empty), FileSource{}) << empty;
  }
  // The third element is left out, so the flag keeps its default of false.
  EXPECT_EQ(read_ok<CodebaseListing>(R"(["src",["a","b"]])"), (CodebaseListing{"src", {"a", "b"}, false}));
  // A fourth element is one too many for this record, and the text reader reports it as trailing
  // characters, not as a wrong length.
  expect_errors<CodebaseListing>({
      {R"(["src",[],false,1])", "trailing characters"},
      {R"({"folder":null})", "invalid type: null, expected a string"},
  });
  // The line count is the largest u64, so it must not pass through a double on the way. The empty
  // object is a file with defaults, and the link [5,0] is kept as it is though the list has two
  // files.
  const auto files = read_ok<CodebaseFiles>(
      R"({"commit":null,"files":[{"path":"a","lines":18446744073709551615},{}],"links":[[0,1],[5,0]]})");
  EXPECT_EQ(files.commit, std::nullopt);
  EXPECT_EQ(files.files[0].lines, UINT64_MAX);
  EXPECT_EQ(files.links, (std::vector<CodebaseLink>{{0, 1}, {5, 0}}));
  // A link is exactly two unsigned integers in an array. A whole number written as 12.0 is still a
  // floating point value and is refused as a line count.
  expect_errors<CodebaseFiles>({
      {R"({"links":[[0]]})", "invalid length 1, expected a tuple of size 2"},
      {R"({"links":[[0,1,2]]})", "trailing characters"},
      {R"({"links":[[0,-1]]})", "invalid value: integer `-1`, expected u64"},
      {R"({"links":[{"a":0}]})", "invalid type: map, expected a tuple of size 2"},
      {R"({"files":[{"lines":12.0}]})", "invalid type: floating point `12.0`, expected u64"},
  });
  // The same name means two things: on a file "importers" is a list, on an entry of that list it
  // is a number.
  expect_errors<CodebaseFile>({
      {R"({"importers":3})", "invalid type: integer `3`, expected a sequence"},
      {R"({"importers":[{"path":"x","importers":[]}]})", "invalid type: sequence, expected u64"},
  });
  expect_errors<std::vector<CodebaseFileMatch>>({{"[]", ""}, {"{}", "invalid type: map, expected a sequence"}});
}

TEST(FileSourceAndPages, Quirks) {
  // Text and reason take null, while eol may be absent but not null.
  expect_errors<FileSource>({
      {R"({"text":null,"reason":null})", ""},
      {R"({"eol":null})", "invalid type: null, expected a string"},
      {R"({"editable":1})", "invalid type: integer `1`, expected a boolean"},
      {R"({"mtimeMs":"5"})", "invalid type: string \"5\", expected f64"},
  });
  // A time given as an integer widens to a double; the same digits in quotes are refused above.
  EXPECT_EQ(read_ok<FileSource>(R"({"mtimeMs":17})").mtime_ms, 17.0);
  EXPECT_EQ(read_ok<ConversationPage>(R"({"path":"p","name":"n"})"), (ConversationPage{"p", "n", 0, 0}));
  // Path and name are required, and when both are missing the first is named. The two numbers
  // default to 0 when left out, but null does not stand for that.
  expect_errors<ConversationPage>({
      {R"({"name":"n"})", "missing field `path`"},
      {"{}", "missing field `path`"},
      {R"(["p","n"])", ""},
      {R"(["p"])", "invalid length 1, expected struct ConversationPage with 4 elements"},
      {R"(["p","n",null,1])", "invalid type: null, expected f64"},
  });
  expect_errors<std::vector<ConversationPage>>({{"[]", ""}, {"{}", "invalid type: map, expected a sequence"}});
}

TEST(Library, Quirks) {
  EXPECT_EQ(read_ok<LibraryView>("{}"), LibraryView{});
  EXPECT_EQ(read_ok<LibraryView>("[]"), LibraryView{});
  const auto item = read_ok<LibraryItem>(R"(["file","k1"])");
  EXPECT_EQ(item.kind, "file");
  EXPECT_EQ(item.key, "k1");
  EXPECT_FALSE(item.changed || item.pull_request);
  EXPECT_EQ(read_ok<LibraryItem>(R"({"changed":false})").changed, false);
  // An empty object is a pull request with default fields, not an absent one.
  EXPECT_EQ(read_ok<LibraryItem>(R"({"pullRequest":{}})").pull_request, BranchPullRequest{});
  EXPECT_EQ(read_ok<LibraryItem>(R"({"lastAt":12})").last_at, 12.0);
  // The key "a" comes twice in a free-form map: the later value wins and the map ends with two
  // entries. A record's own member given twice is an error instead, as the "scope" case below
  // shows.
  const auto view = read_ok<LibraryView>(R"({"places":{"a":"x","a":"y","b":""},"items":[{"kind":"sparkle"}]})");
  EXPECT_EQ(view.places.size(), 2u);
  EXPECT_EQ(view.places.at("a"), "y");
  expect_errors<LibraryView>({
      {R"({"items":null})", "invalid type: null, expected a sequence"},
      {R"({"scope":null})", "invalid type: null, expected a string"},
      {R"({"places":{"a":1}})", "invalid type: integer `1`, expected a string"},
      {R"({"items":[{"pullRequest":{"number":-1}}]})", "invalid value: integer `-1`, expected u32"},
      {R"({"items":[{"lastAt":"1"}]})", "invalid type: string \"1\", expected f64"},
      {R"({"scope":"a","scope":"b"})", "duplicate field `scope`"},
  });
}

TEST(Mentionables, Quirks) {
  // Identifier is null and path is left out; both must come out empty.
  const auto m = read_ok<Mentionable>(
      R"({"kind":"issue","id":"i","title":"t","workspaceId":"w","workspaceName":"W","identifier":null})");
  EXPECT_FALSE(m.identifier || m.path);
  expect_errors<Mentionable>({
      {R"({"kind":"issue","id":"i","title":"t","workspaceId":"w"})", "missing field `workspaceName`"},
      {R"(["issue","i"])", "invalid length 3, expected struct Mentionable with 7 elements"},
  });
}

TEST(Dashboards, Quirks) {
  // A null refresh time is accepted, and the members the first case leaves out are optional. The
  // two times are signed integers, so neither a fraction nor a quoted number is converted.
  expect_errors<Dashboard>({
      {R"({"id":"d","workspaceId":"w","title":"t","refreshRequestedAt":null,"createdAt":1,"updatedAt":2})", ""},
      {R"({"createdAt":1.5})", "invalid type: floating point `1.5`, expected i64"},
      {R"({"updatedAt":"2"})", "invalid type: string \"2\", expected i64"},
      {R"(["d","w","t",null,null,null,null])", "invalid length 7, expected struct Dashboard with 9 elements"},
  });
  // Goes through a parsed value, and the message about the missing member must come out of the
  // list unchanged.
  EXPECT_EQ(value_error<std::vector<Dashboard>>(R"([{"id":"d"}])"), "missing field `workspaceId`");
}

TEST(AgentTokens, Quirks) {
  EXPECT_EQ(read_ok<AgentTokens>("{}"), AgentTokens{});
  // Token counts are doubles, so a fraction is kept, not rounded or refused.
  EXPECT_EQ(read_ok<AgentTokens>(R"({"input":12.5})").input, 12.5);
  EXPECT_EQ(read_ok<AgentTokens>("[1,2,3,4]"), (AgentTokens{1, 2, 3, 4}));
  // An absent count takes its default, but null is refused.
  EXPECT_EQ(records_test::read_error<AgentTokens>(R"({"input":null})"), "invalid type: null, expected f64");
}

}  // namespace
}  // namespace records
