// Large answers as a busy pull request and a long check job produce them (made by
// tests/fixtures/records/make_fixtures.py).

#include <map>

#include <fmt/format.h>

#include "records/checks.hpp"
#include "records/diffs.hpp"
#include "core/fs.hpp"
#include "read_support.hpp"

namespace records {
namespace {

std::string fixture(const char* name) {
  auto text = core::read_file(std::filesystem::path(VASDEL_FIXTURES_DIR) / "records" / name);
  EXPECT_TRUE(text) << name;
  return text ? *text : std::string();
}

TEST(LargeAnswers, PullRequestWithHundredsOfFiles) {
  const auto list = records_test::read_ok<PullRequestFileList>(fixture("pr_files_large.json"));
  ASSERT_EQ(list.files.size(), 320u);
  EXPECT_EQ(list.commit, std::nullopt);
  for (std::size_t i = 0; i < list.files.size(); ++i) {
    // The host's order is kept.
    EXPECT_NE(list.files[i].path.find(fmt::format("file_{:03}", i)), std::string::npos) << i;
    const bool moved = list.files[i].status == FileChangeStatus::Renamed || list.files[i].status == FileChangeStatus::Copied;
    EXPECT_EQ(list.files[i].old_path.has_value(), moved) << i;
  }
  EXPECT_TRUE(list.files[17].is_large());
  EXPECT_FALSE(list.files[18].is_large());
  EXPECT_EQ(list.files[9].display_name(), "assets/icons/old_file_009.hpp \u2192 assets/icons/file_009.hpp");
}

TEST(LargeAnswers, LongCheckJobLog) {
  const auto text = fixture("check_job_log_long.json");
  const auto log = records_test::read_ok<CheckJobLog>(text);
  ASSERT_EQ(log.steps.size(), 8u);
  EXPECT_EQ(log.job_id, 9876543210u);
  const CheckLogStep* longest = log.find_step(5);
  ASSERT_NE(longest, nullptr);
  EXPECT_EQ(longest->lines.size(), 2400u);
  EXPECT_EQ(longest->dropped, 1500u);
  EXPECT_EQ(log_gutter_digits(longest->lines), 4u);

  std::uint32_t previous = 0;
  for (const auto& step : log.steps) {
    const auto groups = log_line_groups(step.lines);
    std::map<std::uint32_t, std::size_t> headers;  // n of each group header and its place
    for (std::size_t i = 0; i < step.lines.size(); ++i) {
      const auto& line = step.lines[i];
      EXPECT_GT(line.n, previous);
      previous = line.n;
      // Every grouped line lies after the header that names its group.
      if (groups[i]) {
        ASSERT_TRUE(headers.contains(*groups[i]));
        EXPECT_LT(headers[*groups[i]], i);
      }
      if (line.kind == CheckLogLineKind::Group) headers[line.n] = i;
    }
  }
  // The same answer read from its parsed value gives the same log.
  auto value = json::parse(text);
  ASSERT_TRUE(value);
  auto again = json::read<CheckJobLog>(std::move(*value));
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, log);
}

}  // namespace
}  // namespace records
