/*
 * Reads one small input into a record from each of the included headers. Every call instantiates
 * the reader for its type, so a record that cannot be read stops the build, and one that rejects
 * its input fails the test. Only success is checked, not the values read.
 */
#include <gtest/gtest.h>

#include "records/branches.hpp"
#include "records/checks.hpp"
#include "records/codebase.hpp"
#include "records/dashboards.hpp"
#include "records/diffs.hpp"
#include "records/documents.hpp"
#include "records/graph.hpp"
#include "records/issues.hpp"
#include "records/library.hpp"
#include "records/pipeline.hpp"
#include "records/pulls.hpp"
#include "records/runners.hpp"
#include "records/running.hpp"
#include "records/writing.hpp"
#include "json/json.hpp"

namespace records {
namespace {

// The inputs carry little beyond what a record needs, so making another member required can break
// a line here.
TEST(Compile, AllRecords) {
  EXPECT_TRUE(json::read<PullRequestSummary>(R"({"number":1,"title":"t","url":"u","status":"open","branch":"b","updatedAt":5})"));
  EXPECT_TRUE(json::read<WritingStatus>(R"({"settings":{"provider":"agent"},"usage":{"month":"m","spentUsd":0,"requests":0}})"));
  EXPECT_TRUE(json::read<IssueLink>(R"({"kind":"url","url":"a"})"));
  EXPECT_TRUE(json::read<RunnersOverview>(R"({"manager":true,"managerId":"m","gh":{"ok":false}})"));
  // A link is written as a pair of numbers in an array.
  EXPECT_TRUE(json::read<CodebaseFiles>(R"({"links":[[0,1]]})"));
  // Succeeds only while every member may be left out of the array form.
  EXPECT_TRUE(json::read<LibraryView>(R"([])"));
  EXPECT_TRUE(json::read<PipelineView>(R"({})"));
  EXPECT_TRUE(json::read<WorkspaceGraph>(R"({"nodes":[],"edges":[]})"));
  EXPECT_TRUE(json::read<HeavyQueue>(R"({"slots":1})"));
  EXPECT_TRUE(json::read<ShellAgent>(R"({"spaceId":"s","tabId":"t","paneId":"p","location":"l","tool":"x","activity":"idle"})"));
  EXPECT_TRUE(json::read<DocumentBacklinks>(R"({"documents":[],"issues":[]})"));
  EXPECT_TRUE(json::read<BranchSource>(R"({"kind":"local","branch":"b"})"));
  // The four nulls hold the places of members without a value, so that 1 and 2 land in the last
  // two positions.
  EXPECT_TRUE(json::read<Dashboard>(R"(["i","w","t",null,null,null,null,1,2])"));
  EXPECT_TRUE(json::read<PullRequestFileList>(R"({"baseSha":"a","headSha":"b","files":[]})"));
  EXPECT_TRUE(json::read<ChecksView>(R"({"headSha":"a","supported":true,"runs":[],"others":[],"canRerun":false})"));
  EXPECT_TRUE(json::read<RunningListing>(R"({"spaces":[]})"));
  EXPECT_TRUE(json::read<BranchListing>(R"({"local":[],"remotes":[]})"));
  EXPECT_TRUE(json::read<FilePreview>(R"({"path":"p","name":"n","kind":"code"})"));
}

}  // namespace
}  // namespace records
