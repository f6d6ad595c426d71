/*
 * Pins the reading rules of the records for diffs, file previews, running work, shell agents and
 * branches, mostly through pairs of input and expected error. An empty error text means that the
 * input must read. Many inputs are deliberately incomplete: a bad value is reported as soon as it
 * is met, while absent fields are looked for only once the object has ended, so a fragment is
 * enough to reach a field's own error. The last test goes the other way and checks the JSON
 * written for a branch source.
 */
#include "records/branches.hpp"
#include "records/diffs.hpp"
#include "records/running.hpp"
#include "read_support.hpp"

namespace records {
namespace {

using records_test::expect_errors;
using records_test::read_ok;

TEST(PullRequestFiles, Quirks) {
  // The file with status Renamed also lacks both shas, yet the status is what gets reported,
  // because it is met first. In the array form a null commit still takes up position 2, so three
  // elements leave the files, at position 3, unfilled.
  expect_errors<PullRequestFileList>({
      {R"({"baseSha":"a","headSha":"b","files":[]})", ""},
      {R"({"baseSha":"a","headSha":"b","commit":null,"files":[]})", ""},
      {R"(["a","b",null])", "invalid length 3, expected struct PullRequestFileList with 4 elements"},
      {R"({"files":[{"path":"p","status":"Renamed"}]})",
       "unknown variant `Renamed`, expected one of `added`, `deleted`, `modified`, `renamed`, `copied`"},
      {R"({"files":[["p",null,"added",false,1,2]]})",
       "invalid length 6, expected struct PullRequestFileEntry with 7 elements"},
      {R"({"files":[{"path":"p","status":"added","binary":false,"additions":-1}]})",
       "invalid value: integer `-1`, expected u32"},
  });
}

TEST(PullRequestDiff, Quirks) {
  // The array order is kind, old line, new line, the newline flag and the tokens. Dropping the
  // last element below fails at position 4, since the tokens have no default even when there are
  // none.
  const auto line = read_ok<DiffLine>(R"(["context",3,3,false,[]])");
  EXPECT_EQ(line.old_line, 3u);
  expect_errors<DiffLine>({
      {R"(["context",3,3,false])", "invalid length 4, expected struct DiffLine with 5 elements"},
      {R"({"kind":"addition","tokens":[]})", "missing field `noNewline`"},
      {R"({"kind":"insert"})", "unknown variant `insert`, expected one of `context`, `addition`, `deletion`"},
      {R"({"kind":"addition","noNewline":true,"tokens":[["a","#fff"]]})", ""},
      {R"({"kind":"addition","noNewline":true,"tokens":[["a"]]})",
       "invalid length 1, expected struct DiffToken with 2 elements"},
  });
  // An addition or deletion has a line number on one side only, so both numbers may be left out
  // and stay empty instead of becoming 0.
  const auto a = read_ok<DiffLine>(R"({"kind":"deletion","noNewline":false,"tokens":[]})");
  EXPECT_FALSE(a.old_line || a.new_line);
  // A hunk may cover zero lines but must still carry its list of lines: five elements stop short
  // of position 5 and fail.
  expect_errors<PullRequestDiffLines>({
      {R"({"path":"p","foreground":"#abc","hunks":[{"oldStart":1,"oldLines":0,"newStart":1,"newLines":0,
           "section":"","lines":[]}]})", ""},
      {R"({"path":"p","foreground":"#abc","hunks":[[1,0,1,0,""]]})",
       "invalid length 5, expected struct DiffHunk with 6 elements"},
      {R"(["p","#abc"])", "invalid length 2, expected struct PullRequestDiffLines with 3 elements"},
  });
  expect_errors<HighlightedCode>({
      {R"({"foreground":"#fff","lines":[[],[{"text":"a","color":"#000"},["b","#111"]]]})", ""},
      {R"({"foreground":"#fff","lines":[{}]})", "invalid type: map, expected a sequence"},
  });
}

TEST(FilePreview, Quirks) {
  // Only path, name and kind are required. Size and time fall back to 0 and the color to an empty
  // string, while the flag, text and media type stay unset.
  const auto p = read_ok<FilePreview>(R"({"path":"a/b.md","name":"b.md","kind":"markdown"})");
  EXPECT_EQ(p.size, 0);
  EXPECT_EQ(p.mtime_ms, 0);
  EXPECT_TRUE(p.lines.empty());
  EXPECT_EQ(p.foreground, "");
  EXPECT_FALSE(p.highlighted || p.text || p.media_type);
  // The size is a floating-point number, so 12.5 reads, but a quoted number is not converted. An
  // eleventh element is not ignored as an unknown key would be: after the ten fields the reader
  // expects the array to end.
  expect_errors<FilePreview>({
      {R"({"path":"p","name":"n","kind":"too_large"})",
       "unknown variant `too_large`, expected one of `code`, `markdown`, `image`, `binary`, `too-large`, `missing`"},
      {R"({"path":"p","name":"n","kind":"too-large","size":12.5,"mtimeMs":3})", ""},
      {R"({"path":"p","name":"n","kind":"code","size":"1"})", "invalid type: string \"1\", expected f64"},
      {R"(["p","n"])", "invalid length 2, expected struct FilePreview with 10 elements"},
      {R"(["p","n","code",1,2,[[["x","#000"]]],"#fff",true,null,null])", ""},
      {R"(["p","n","code",1,2,[],"",true,null,null,1])", "trailing characters"},
  });
}

TEST(RunningListing, Quirks) {
  // The space omits its builds and the listing omits both error texts. The builds become an empty
  // list, while processes and containers have no such default, as the checks below show.
  const auto listing = read_ok<RunningListing>(R"({"spaces":[{"spaceId":"s","processes":[],"containers":[]}]})");
  ASSERT_EQ(listing.spaces.size(), 1u);
  EXPECT_TRUE(listing.spaces[0].builds.empty());
  EXPECT_FALSE(listing.build_error || listing.process_error);
  const auto build = read_ok<RunningBuild>(R"({"id":"queue:7","pid":1,"command":"make","cwd":"/w","state":"queued"})");
  EXPECT_EQ(build.processes, 0u);
  EXPECT_EQ(build.memory_bytes, 0u);
  EXPECT_FALSE(build.can_stop || build.position || build.label || build.cpu_percent);
  // Defaulted and optional fields treat null differently. The memory count and the stop flag may
  // be left out but refuse null, whereas cpuPercent, position and label accept it.
  expect_errors<RunningBuild>({
      {R"({"memoryBytes":null})", "invalid type: null, expected u64"},
      {R"({"canStop":null})", "invalid type: null, expected a boolean"},
      {R"({"id":"i","pid":1,"command":"c","cwd":"w","state":"s","cpuPercent":null,"position":null,"label":null})",
       ""},
      {R"({"pid":-1})", "invalid value: integer `-1`, expected u32"},
      {R"({"id":"i","pid":1,"command":"c","state":"s"})", "missing field `cwd`"},
  });
  // With two elements the read fails at position 2, and adding a null there makes it pass, so the
  // third position is required but may be null, and the fourth has a default.
  expect_errors<RunningListing>({
      {R"({"spaces":[{"spaceId":"s","processes":[]}]})", "missing field `containers`"},
      {"{}", "missing field `spaces`"},
      {R"([[],null])", "invalid length 2, expected struct RunningListing with 4 elements"},
      {R"([[],null,null])", ""},
  });
}

TEST(RunningProcess, Quirks) {
  // The optional members stay unset when left out, while the stop flag becomes false and the
  // children an empty list. The ports must be given, even if empty.
  const auto p = read_ok<RunningProcess>(R"({"pid":1,"name":"n","command":"c","ports":[]})");
  EXPECT_FALSE(p.cwd || p.started_at || p.label || p.cpu_percent || p.memory_bytes || p.agent_id || p.vasdel);
  EXPECT_FALSE(p.can_stop);
  EXPECT_TRUE(p.children.empty());
  // Ports are u16, so 65535 is accepted and that input goes on to fail for its absent pid, while
  // 65536 fails at the port itself. Keys are case sensitive: PID is ignored as unknown, so pid
  // counts as absent. Memory may be unset on a process but not null on one of its children.
  expect_errors<RunningProcess>({
      {R"({"pid":1,"name":"n","command":"c"})", "missing field `ports`"},
      {R"({"ports":[65535]})", "missing field `pid`"},
      {R"({"ports":[65536]})", "invalid value: integer `65536`, expected u16"},
      {R"({"ports":[-1]})", "invalid value: integer `-1`, expected u16"},
      {R"({"ports":[80.5]})", "invalid type: floating point `80.5`, expected u16"},
      {R"({"canStop":null})", "invalid type: null, expected a boolean"},
      {R"({"children":null})", "invalid type: null, expected a sequence"},
      {R"([1,"n","c",null,[],null])", ""},
      {R"([1,"n","c",null,[]])", "invalid length 5, expected struct RunningProcess with 13 elements"},
      {R"({"pid":1,"name":"n","command":"c","ports":[],"label":null,"cpuPercent":null,"vasdel":null,
           "children":[{"pid":7,"memoryBytes":null}]})", "invalid type: null, expected u64"},
      {R"({"PID":1,"name":"n","command":"c","ports":[]})", "missing field `pid`"},
  });
  // A worker needs only its pid. Texts and counts take empty or zero values, and one member stays
  // unset.
  const auto w = read_ok<RunningWorker>(R"({"pid":7})");
  EXPECT_EQ(w, (RunningWorker{7, "", "", "", 0, std::nullopt, 0}));
}

TEST(RunningContainer, Quirks) {
  const auto c = read_ok<RunningContainer>(R"({"id":"i","name":"n","image":"m","state":"running","ports":[]})");
  EXPECT_FALSE(c.health || c.compose_project || c.compose_service || c.started_at);
  // Eight elements reach the ports at position 7 and still fail, because the ninth must be present
  // in the array form although the object form may omit it. A port entry needs host, container and
  // protocol, in that order when written as an array.
  expect_errors<RunningContainer>({
      {R"(["i","n","m","s",null,null,null,[]])", "invalid length 8, expected struct RunningContainer with 9 elements"},
      {R"({"ports":[{"host":70000}]})", "invalid value: integer `70000`, expected u16"},
      {R"({"ports":[{"host":80,"container":8080}]})", "missing field `protocol`"},
      {R"({"ports":[[80,8080,"tcp"]],"id":"i","name":"n","image":"m","state":"s"})", ""},
  });
}

TEST(HeavyQueue, Quirks) {
  EXPECT_TRUE(read_ok<HeavyQueue>(R"({"slots":2})").commands.empty());
  expect_errors<HeavyQueue>({
      {"{}", "missing field `slots`"},
      {R"({"slots":1,"commands":null})", "invalid type: null, expected a sequence"},
  });
  // Four elements give the error 5, not 4: position 4 has a default and is passed over, and
  // position 5 does not. The eight-element row passes because only the last position is left, and
  // that has a default too.
  expect_errors<HeavyCommand>({
      {R"(["i",1,"c","w",null,5,null,"waiting"])", ""},
      {R"(["i",1,"c","w"])", "invalid length 5, expected struct HeavyCommand with 9 elements"},
      {R"({"queuedAt":1.5})", "invalid type: floating point `1.5`, expected i64"},
      {R"({"id":"i","pid":1,"command":"c","cwd":"w","queuedAt":1,"startedAt":null,"state":"running"})", ""},
  });
  // The running state comes from the word at position 7 and holds here even though the element
  // before it is null.
  EXPECT_TRUE(read_ok<HeavyCommand>(R"(["i",1,"c","w",null,5,null,"running"])").is_running());
}

TEST(ShellAgents, Quirks) {
  // The activity uses the one-member object form of an enumeration, which must give the same
  // result as the plain word. The display name is derived from the tool word: opencode becomes
  // OpenCode.
  const auto agents = read_ok<std::vector<ShellAgent>>(
      R"([{"spaceId":"s","tabId":"t","paneId":"p","location":"zsh","tool":"opencode","activity":{"working":null}}])");
  ASSERT_EQ(agents.size(), 1u);
  EXPECT_EQ(agents[0].activity, AgentActivity::Working);
  EXPECT_EQ(agents[0].make_display_name(), "OpenCode");
  // The tab number may be left out, as in the agent above, but not given as null. Six elements
  // fail at position 6, and a null there is enough to pass, so the remaining four positions have
  // defaults.
  expect_errors<std::vector<ShellAgent>>({
      {R"([{"activity":"done"}])", "unknown variant `done`, expected one of `idle`, `working`, `blocked`"},
      {R"([{"spaceId":"s","tabId":"t","paneId":"p","location":"l","tool":"x"}])", "missing field `activity`"},
      {R"([{"tabNumber":null}])", "invalid type: null, expected u32"},
      {R"([{"pane":4294967296}])", "invalid value: integer `4294967296`, expected u32"},
      {R"([["s","t","p","l","x","idle"]])", "invalid length 6, expected struct ShellAgent with 11 elements"},
      {R"([["s","t","p","l","x","idle",null]])", ""},
  });
}

TEST(BranchListing, Quirks) {
  // The remote names no default branch, so its base is built from the remote's name and main,
  // giving o/main.
  const auto listing = read_ok<BranchListing>(R"({"current":null,"local":[],"remotes":[{"name":"o","branches":[]}]})");
  EXPECT_EQ(listing.current, std::nullopt);
  EXPECT_EQ(listing.remotes[0].default_base(), "o/main");
  // The current branch may be left out, so the first input is refused for its remotes alone. In
  // the array form a local branch must fill all three positions, with null where nothing is known.
  expect_errors<BranchListing>({
      {R"({"local":[]})", "missing field `remotes`"},
      {R"({"local":[],"remotes":[{"name":"o","branches":[null]}]})", "invalid type: null, expected a string"},
      {R"({"local":[{"checkedOutAt":"/a"}],"remotes":[]})", "missing field `name`"},
      {R"({"local":[{"name":5}],"remotes":[]})", "invalid type: integer `5`, expected a string"},
      {R"([null,[["b"]],[]])", "invalid length 1, expected struct LocalBranch with 3 elements"},
      {R"([null,[["b",null,null]],[["o",null,["x"]]]])", ""},
  });
}

TEST(BranchSource, WrittenTaggedByKind) {
  // The kind is written first and the members of that alternative follow in a fixed order. The
  // comparison is on the exact text, so a reordered member fails too.
  EXPECT_EQ(json::write_compact(BranchSource{BranchSource::Local{"main"}}.to_json_value()), R"({"kind":"local","branch":"main"})");
  EXPECT_EQ(json::write_compact(BranchSource{BranchSource::Remote{"origin", "fix"}}.to_json_value()),
            R"({"kind":"remote","remote":"origin","branch":"fix"})");
  EXPECT_EQ(json::write_compact(BranchSource{BranchSource::New{"feat", "origin/main"}}.to_json_value()),
            R"({"kind":"new","branch":"feat","base":"origin/main"})");
}

}  // namespace
}  // namespace records
