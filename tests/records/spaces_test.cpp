/*
 * Checks the JSON reading of the records for spaces, discovery, setup, imports and updates, and
 * the flattening of a space tree into rows. expect_errors takes pairs of input and message, where
 * an empty message means that the input reads. A record comes as an object or as an array of its
 * fields in order, and the cases probe which fields may be left out, which may be null and which
 * message wins. read_ok and read_error work on text, while value_error goes through a parsed
 * value; the two routes differ on repeated keys.
 */
#include <gtest/gtest.h>

#include "records/discovery.hpp"
#include "records/imports.hpp"
#include "records/setup.hpp"
#include "records/updates.hpp"
#include "records/workspaces.hpp"
#include "read_support.hpp"

namespace records {
namespace {

using records_test::expect_errors;
using records_test::read_ok;
using records_test::value_error;

TEST(SpaceRecords, GitCountsAndBadges) {
  // In an object the branch may be missing: the fifth case lacks it and is faulted for isRoot
  // instead. An array has to fill the place with null, so four elements are too few. A sixth
  // element is reported as trailing characters, not as a wrong length, unlike in the tagged
  // records.
  expect_errors<GitInfo>({
      {R"({"repoName":"r","isRoot":true,"linkedWorktree":false,"branch":null,"pullRequest":null})", ""},
      {R"(["b","r",true,false])", "invalid length 4, expected struct GitInfo with 5 elements"},
      {R"(["b","r",true,false,null])", ""},
      {R"(["b","r",true,false,null,1])", "trailing characters"},
      {R"({"repoName":"r","linkedWorktree":false})", "missing field `isRoot`"},
      {R"({"linkedWorktree":false})", "missing field `repoName`"},
  });
  // The message counts the fields of the struct, not the required ones: it asks for 4 elements
  // although three are enough. "done" may be left out but not set to null. A whole number written
  // as 1.0 is still no u32.
  expect_errors<AgentCounts>({
      {R"({"working":1,"idle":2,"done":3})", "missing field `blocked`"},
      {"[1,2]", "invalid length 2, expected struct AgentCounts with 4 elements"},
      {R"({"working":1,"idle":2,"blocked":3,"done":null})", "invalid type: null, expected u32"},
      {R"({"working":1.0,"idle":2,"blocked":3})", "invalid type: floating point `1.0`, expected u32"},
      {R"({"working":-1,"idle":2,"blocked":3})", "invalid value: integer `-1`, expected u32"},
  });
  // The fourth count falls back to zero when the array stops after three.
  EXPECT_EQ(read_ok<AgentCounts>("[1,2,3]").done, 0u);
  // Keys are matched by case, so "Number" is just an unknown key and "number" counts as missing.
  // The draft flag takes neither null nor the word "true" in quotes.
  expect_errors<PullRequestBadge>({
      {R"({"number":1,"url":"u","state":"","isDraft":null})", "invalid type: null, expected a boolean"},
      {R"({"number":1,"url":"u","state":"","isDraft":"true"})",
       "invalid type: string \"true\", expected a boolean"},
      {R"({"Number":1,"url":"u","state":"","isDraft":true})", "missing field `number`"},
  });
  // The order of the array is fixed: the url comes first, and swapping the two fails on the first
  // element.
  expect_errors<OpenedPullRequest>({
      {R"(["u",1])", ""},
      {R"([1,"u"])", "invalid type: integer `1`, expected a string"},
      {R"({"url":"a","url":"b","number":1})", "duplicate field `url`"},
  });
}

// The smallest space that still reads, with its agents as an array of three; the missing git, tabs
// and draft are checked below.
constexpr std::string_view kSpace =
    R"({"id":"s","kind":"folder","name":"n","path":"/p","agents":[0,0,0],"tabCount":3,"customIcon":false,"children":[]})";

TEST(SpaceRecords, WorkspacesListingsAndSpaces) {
  // The icon has to hold its place in an array, even as null, while the appearance at the end may
  // be dropped.
  expect_errors<WorkspaceSummary>({
      {R"({"id":"w","name":"n","spaceCount":1,"icon":null,"appearance":null})", ""},
      {R"(["w","n",1,null])", ""},
      {R"(["w","n",1])", "invalid length 3, expected struct WorkspaceSummary with 5 elements"},
  });
  const auto space = read_ok<SpaceSummary>(kSpace);
  EXPECT_TRUE(space.tabs.empty());  // "tabs" absent even though "tabCount" is 3
  EXPECT_EQ(space.git, std::nullopt);
  EXPECT_EQ(space.draft, std::nullopt);

  // The length in a message is the place where reading gave up, not the number of elements given.
  // The last array has seven: its missing eighth field, the tabs, is defaulted, and the ninth is
  // not, so the message says 8. With eleven elements the children are the next field, and they are
  // required. A null kind gives "expected value", while null for other types names the type that
  // was expected.
  expect_errors<SpaceSummary>({
      {R"({"id":"s","path":"/p"})", "missing field `kind`"},
      {R"({"id":"s","kind":"repo","name":"n","path":"/p","agents":[0,0,0],"tabCount":0,"customIcon":false,"children":[]})",
       "unknown variant `repo`, expected one of `brain`, `folder`, `worktree`"},
      {R"({"id":"s","kind":null})", "expected value"},
      {R"({"id":"s","kind":"folder","name":"n","path":"/p","agents":null,"tabCount":0,"customIcon":false,"children":[]})",
       "invalid type: null, expected struct AgentCounts"},
      {R"({"id":"s","kind":"folder","name":"n","path":"/p","agents":[0,0,0],"tabCount":0,"customIcon":false})",
       "missing field `children`"},
      {R"({"id":"s","kind":"folder","name":"n","path":"/p","agents":[0,0,0],"tabCount":0,"tabs":null,"customIcon":false,"children":[]})",
       "invalid type: null, expected a sequence"},
      {R"({"id":"s","kind":"folder","name":"n","path":"/p","agents":[0,0,0],"tabCount":0,"customIcon":null,"children":[]})",
       "invalid type: null, expected a boolean"},
      {R"(["s","brain","n","/p",null,[0,0,0],0,[],null,false,null,[],null,null])", ""},
      {R"(["s","brain","n","/p",null,[0,0,0],0,[],null,false,null])",
       "invalid length 11, expected struct SpaceSummary with 14 elements"},
      {R"(["s","brain","n","/p",null,[0,0,0],0])",
       "invalid length 8, expected struct SpaceSummary with 14 elements"},
  });
  // "order" may be left out, as in the first case, but null does not stand for an empty list.
  expect_errors<SpaceListing>({
      {R"({"groups":[],"ungrouped":[]})", ""},
      {R"({"groups":[],"ungrouped":[],"order":null})", "invalid type: null, expected a sequence"},
      {R"({"groups":[]})", "missing field `ungrouped`"},
  });
  // Two elements give length 3, because the third field has a default and the fourth is the first
  // one truly missed.
  expect_errors<GroupListing>({
      {R"(["g","n"])", "invalid length 3, expected struct GroupListing with 4 elements"},
  });
  // The one flag is optional in both forms, so empty input reads; null is still refused.
  expect_errors<DraftInfo>({
      {"{}", ""}, {"[]", ""}, {"[true]", ""},
      {R"({"followsName":null})", "invalid type: null, expected a boolean"},
  });
  // Reading from text refuses a repeated key, even before the other required keys are looked for.
  expect_errors<Located>({
      {R"({"workspaceId":"a","workspaceId":"b"})", "duplicate field `workspaceId`"},
      {R"({"WorkspaceId":"a"})", "missing field `workspaceId`"},
  });
}

// A space tree `depth` levels deep, each space the only child of the one above.
std::string space_tree(int depth) {
  // Each level opens an object and a children array, so it costs two levels of nesting. Appending
  // the closers in the same order as the openers works because they are identical: depth 2 ends in
  // "]}]}".
  std::string open, close;
  for (int i = 0; i < depth; ++i) {
    open += R"({"id":"s","kind":"folder","name":"n","path":"/p","agents":[0,0,0],"tabCount":0,"customIcon":false,"children":[)";
    close += "]}";
  }
  return open + close;
}

// The limit counts brackets, not spaces. Ungrouped spaces start below two open brackets, so 62 of
// them reach 2 + 124 = 126 and read, while 63 reach 128 and fail. A group adds two more brackets,
// which costs exactly one space: 4 + 122 = 126 reads and 4 + 124 = 128 does not. A new wrapper
// around the spaces would shift these numbers.
TEST(SpaceRecords, DepthOfSpaceTrees) {
  const auto under_group = [](int depth) {
    return R"({"groups":[{"id":"g","name":"n","spaces":[)" + space_tree(depth) + R"(]}],"ungrouped":[]})";
  };
  const auto ungrouped = [](int depth) {
    return R"({"groups":[],"ungrouped":[)" + space_tree(depth) + "]}";
  };
  EXPECT_EQ(records_test::read_error<SpaceListing>(under_group(61)), "");
  EXPECT_EQ(records_test::read_error<SpaceListing>(under_group(62)), "recursion limit exceeded");
  EXPECT_EQ(records_test::read_error<SpaceListing>(ungrouped(62)), "");
  EXPECT_EQ(records_test::read_error<SpaceListing>(ungrouped(63)), "recursion limit exceeded");
}

// A tree's rows come depth first, each parent before its children; a space in git reads by its
// branch, even an empty one, and any other by its name.
TEST(SpaceRecords, RowsOfASpaceTree) {
  // The name differs from the id, so a row that showed the id by mistake would be noticed. Git
  // details are set only when a branch is given.
  const auto space = [](std::string id, std::optional<std::string> branch, std::vector<SpaceSummary> children = {}) {
    SpaceSummary s;
    s.id = id;
    s.name = "name-" + id;
    if (branch) {
      GitInfo git;
      git.branch = branch;
      s.git = git;
    }
    s.children = std::move(children);
    return s;
  };
  // The helper cannot build a space that is in git but has no branch, so the details are set by
  // hand. Such a space falls back to its name, as the row for "d" shows.
  SpaceSummary in_git_without_branch = space("d", std::nullopt);
  in_git_without_branch.git = GitInfo{};
  const SpaceSummary tree =
      space("a", "main", {space("b", std::nullopt, {space("c", "")}), std::move(in_git_without_branch)});
  // One row is there beforehand to show that collect_rows appends and does not clear the list.
  std::vector<SpaceRow> rows{{"kept", "kept", std::nullopt}};
  SpaceSummary::collect_rows(tree, rows);
  const std::vector<SpaceRow> want{{"kept", "kept", std::nullopt},
                                   {"a", "main", "main"},
                                   {"b", "name-b", std::nullopt},
                                   {"c", "", ""},
                                   {"d", "name-d", std::nullopt}};
  EXPECT_EQ(rows, want) << "appended after what the list held";
}

TEST(DiscoveryRecords, Listings) {
  // The configuration does have "hidden"; the message is about the repository nested in the list,
  // and nothing in it tells the two apart.
  expect_errors<DiscoveryListing>({
      {R"({"config":{"roots":[],"depth":2,"mode":"all","hidden":[]},"roots":[],"repositories":[]})", ""},
      {R"({"config":{"roots":[],"depth":2,"mode":"all","hidden":[]},"roots":[],"repositories":[{"name":"n","path":"p","root":"r","worktrees":[]}]})",
       "missing field `hidden`"},
  });
  // The object leaves out the fourth field and reads, but the array needs null in that place to
  // reach the later ones. Five elements stop short of the repository count.
  expect_errors<DiscoveryRoot>({
      {R"({"path":"p","realPath":null,"status":"ok","truncated":false,"repositories":0})", ""},
      {R"(["p",null,"ok",null,false])", "invalid length 5, expected struct DiscoveryRoot with 6 elements"},
  });
  expect_errors<DiscoveredWorktree>({
      {R"(["p"])", "invalid length 1, expected struct DiscoveredWorktree with 3 elements"},
  });
  // An unknown word for the mode is an error that lists the accepted words. Null yields the
  // shorter message, as for the kind of a space.
  expect_errors<DiscoveryConfig>({
      {R"({"roots":[],"depth":1,"mode":"some","hidden":[]})",
       "unknown variant `some`, expected one of `curated`, `both`, `all`"},
      {R"({"roots":[],"depth":1,"mode":null,"hidden":[]})", "expected value"},
      {R"({"roots":[],"depth":-1,"mode":"all","hidden":[]})", "invalid value: integer `-1`, expected u32"},
      {R"({"roots":[],"depth":2.5,"mode":"all","hidden":[]})",
       "invalid type: floating point `2.5`, expected u32"},
  });
  // A missing key gives the same kind of message when the record is read from a parsed value.
  EXPECT_EQ(value_error<DiscoveryConfig>(R"({"roots":[],"depth":1,"mode":"all"})"),
            "missing field `hidden`");
}

TEST(SetupRecords, StatusCapacityMemoryFolders) {
  // Seats may be null or absent, the server name neither. In arrays the defaulted fields are
  // skipped before the length is reported: ["s"] passes over the seats and stops at 2, and three
  // elements pass over the fourth field and stop at 4.
  expect_errors<SetupStatus>({
      {R"({"serverName":"s","defaultTool":"t","accounts":[]})", ""},
      {R"({"serverName":"s","seats":null,"defaultTool":"t","accounts":[]})", ""},
      {R"({"serverName":null,"defaultTool":"t","accounts":[]})", "invalid type: null, expected a string"},
      {R"({"serverName":"s","defaultTool":"t"})", "missing field `accounts`"},
      {R"({"accounts":[]})", "missing field `serverName`"},
      {R"(["s"])", "invalid length 2, expected struct SetupStatus with 6 elements"},
      {R"(["s",null,null])", "invalid length 4, expected struct SetupStatus with 6 elements"},
      {R"(["s",null,null,null,"t"])", "invalid length 5, expected struct SetupStatus with 6 elements"},
      {R"({"ServerName":"s"})", "missing field `serverName`"},
  });
  // "tightMemory" is left out on purpose, so that the next check sees its default.
  constexpr std::string_view kCapacity =
      R"({"cores":8,"totalMemory":17179869184,"availableMemory":1,"suggestedLimit":4,"limitedBy":"cpu","warningAbove":5,"dangerAbove":6,"maxLimit":8})";
  EXPECT_FALSE(read_ok<MachineCapacity>(kCapacity).tight_memory);
  // The number is four times 4294967296, too large for a u32, so memory needs the wider type. The
  // same number is refused for the cores below.
  EXPECT_EQ(read_ok<MachineCapacity>(kCapacity).total_memory, 17179869184u);
  // A bad value is reported as soon as it is met, before missing keys are looked for:
  // {"cores":8.5} lacks nearly everything, yet the message is about the number. The array of eight
  // may stop before the memory flag.
  expect_errors<MachineCapacity>({
      {R"({"tightMemory":true})", "missing field `cores`"},
      {"[8,1,1,4,\"cpu\",5,6,8]", ""},
      {R"({"cores":17179869184})", "invalid value: integer `17179869184`, expected u32"},
      {R"({"cores":8.5})", "invalid type: floating point `8.5`, expected u32"},
      {R"({"availableMemory":-1})", "invalid value: integer `-1`, expected u64"},
  });
  // The binary may be null and the commands may not, though both can be left out. ["ready"] skips
  // the defaulted second field and fails at the server address, hence length 2.
  expect_errors<AgentMemoryStatus>({
      {R"({"state":"ready","serverUrl":"u","binary":null})", ""},
      {R"({"state":"ready","serverUrl":"u","commands":null})", "invalid type: null, expected a sequence"},
      {R"(["ready"])", "invalid length 2, expected struct AgentMemoryStatus with 4 elements"},
      {R"(["ready",null,"u"])", ""},
  });
  expect_errors<FolderSuggestion>({{"{}", "missing field `path`"}});
  expect_errors<VaultDocument>({
      {R"({"path":"p"})", "missing field `content`"},
      {R"(["p","c"])", ""},
      {R"(["p","c","x"])", "trailing characters"},
  });
}

TEST(ImportRecords, DefaultsAndRequiredKeys) {
  EXPECT_EQ(read_ok<SetupImports>("{}"), SetupImports{});
  EXPECT_EQ(read_ok<SetupImports>("[]"), SetupImports{});
  // A repeated key is let through when it names no member.
  EXPECT_EQ(read_ok<SetupImports>(R"({"x":1,"x":2})"), SetupImports{});
  // Null and an empty object differ: null means there was no last result, while {} is a result
  // with its defaults.
  EXPECT_EQ(read_ok<SetupImports>(R"({"last":null})").last, std::nullopt);
  EXPECT_EQ(read_ok<SetupImports>(R"({"last":{}})").last, ImportResult{});
  expect_errors<ImportSource>({
      {R"(["cli","found"])", ""},
      {R"(["cli"])", "invalid length 1, expected struct ImportSource with 6 elements"},
      {R"({"tool":"cli"})", "missing field `status`"},
      {"{}", "missing field `tool`"},
  });
  expect_errors<ImportTool>({{R"({"tool":"cli"})", "missing field `projects`"}});
  // The sources come first in an array, and the fields after the fourth may be dropped. The branch
  // accepts null, but the "added" flag does not.
  expect_errors<ImportableProject>({
      {R"([[],"n","p"])", "invalid length 3, expected struct ImportableProject with 9 elements"},
      {R"([[],"n","p","k"])", ""},
      {R"({"sources":null,"name":"n","path":"p","kind":"k"})", "invalid type: null, expected a sequence"},
      {R"({"sources":[],"name":"n","path":"p","kind":"k","branch":null,"added":null})",
       "invalid type: null, expected a boolean"},
  });
  // The time is a floating point number, so whole, negative and fractional values are taken alike;
  // the counts further down accept none but whole numbers from zero up.
  EXPECT_EQ(read_ok<ImportResult>(R"({"at":-5})").at, -5.0);
  EXPECT_EQ(read_ok<ImportResult>(R"({"at":12.5})").at, 12.5);
  expect_errors<ImportResult>({
      {R"({"at":null})", "invalid type: null, expected f64"},
      {R"({"imported":-1})", "invalid value: integer `-1`, expected u32"},
      {R"({"tabs":2.5})", "invalid type: floating point `2.5`, expected u32"},
      {"[0,[],0,0,0,0,0]", "trailing characters"},
  });
  // "SpaceId" in the wrong case passes unnoticed, because unknown keys are ignored and the real
  // one is optional.
  expect_errors<ImportOutcome>({
      {R"(["p","n","ok"])", ""},
      {R"(["p","n","ok",null])", ""},
      {R"({"path":"p","name":"n","status":"ok","SpaceId":"x"})", ""},
  });
  // The answer of running an import is read through the parsed value.
  EXPECT_EQ(value_error<ImportResult>("{}"), "");
}

TEST(UpdateRecords, DefaultsAndRequiredKeys) {
  EXPECT_EQ(read_ok<UpdateStatus>("{}"), UpdateStatus{});
  EXPECT_EQ(read_ok<UpdateStatus>("[]"), UpdateStatus{});
  // These four records have no required field, so both empty forms give a default record.
  for (std::string_view empty : {"{}", "[]"}) {
    EXPECT_EQ(read_ok<RunningRelease>(empty), RunningRelease{});
    EXPECT_EQ(read_ok<ChangelogSummary>(empty), ChangelogSummary{});
    EXPECT_EQ(read_ok<SelfUpdate>(empty), SelfUpdate{});
    EXPECT_EQ(read_ok<SelfUpdateProgress>(empty), SelfUpdateProgress{});
  }
  // Version and url are required and checked in that order; the other three fields may be missing
  // from either form.
  expect_errors<LatestRelease>({
      {"{}", "missing field `version`"},
      {R"({"version":"1"})", "missing field `url`"},
      {R"(["1"])", "invalid length 1, expected struct LatestRelease with 5 elements"},
      {R"(["1","u"])", ""},
  });
  expect_errors<ReleaseChange>({
      {R"({"url":"u"})", "missing field `version`"},
      {"[]", "invalid length 0, expected struct ReleaseChange with 6 elements"},
      {R"(["1"])", ""},
  });
  // Errors surface from any depth, here from the progress inside the self-update and from a
  // section inside a change. The array has twelve elements for eleven fields, so the last is
  // trailing. "latest" may be null, but the list of changes may not.
  expect_errors<UpdateStatus>({
      {R"({"latest":null})", ""},
      {R"({"current":null})", "invalid type: null, expected a string"},
      {R"({"changes":null})", "invalid type: null, expected a sequence"},
      {R"({"selfUpdate":{"progress":{"received":null}}})", "invalid type: null, expected f64"},
      {R"({"enabled":true,"enabled":true})", "duplicate field `enabled`"},
      {R"({"Enabled":true})", ""},
      {"[false,\"\",\"\",false,null,false,null,[],null,null,null,1]", "trailing characters"},
      {R"({"changes":[{"version":"1","summary":{"sections":[1]}}]})",
       "invalid type: integer `1`, expected a string"},
  });
  EXPECT_EQ(read_ok<SelfUpdateProgress>(R"({"received":1048576})").received, 1048576.0);
  // A short array fills fields from the front, here up to the third, and the rest keep their
  // defaults.
  EXPECT_EQ(read_ok<UpdateStatus>(R"([true,"1","2"])").installed, "2");
  // Reading text with "enabled" twice fails above; through a parsed value the repetition is no
  // error.
  EXPECT_EQ(value_error<UpdateStatus>(R"({"enabled":true,"enabled":false})"), "");
}

}  // namespace
}  // namespace records
