// What the discovery of repositories says of the folders it could not list whole.
#include <gtest/gtest.h>

#include "records/discovery.hpp"

namespace {

TEST(PaneKeys, DiscoveryNotes) {
  std::vector<records::DiscoveryRoot> roots(4);
  roots[0] = {.path = "/ok", .real_path = {}, .status = "ok", .detail = {}, .truncated = false, .repositories = 1};
  roots[1] = {.path = "/cut", .real_path = {}, .status = "ok", .detail = {}, .truncated = true, .repositories = 1};
  roots[2] = {.path = "/bad", .real_path = {}, .status = "error", .detail = "no access", .truncated = false, .repositories = 0};
  // The status is compared with its case: "OK" is not "ok", so this folder gets a note although it
  // is not truncated. Its detail is empty, so the note is built from the path, while "/bad" yields
  // its detail alone, without the path.
  roots[3] = {.path = "/case", .real_path = {}, .status = "OK", .detail = {}, .truncated = false, .repositories = 0};
  EXPECT_EQ(records::DiscoveryRoot::collect_problem_notes(roots),
            (std::vector<std::string>{"/cut: the list may be incomplete.", "no access", "/case: the list may be incomplete."}));
}

}  // namespace
