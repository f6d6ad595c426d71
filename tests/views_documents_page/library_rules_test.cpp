/*
 * Checks the library's rules without a window or a host: reading a request number out of an
 * address, choosing what a clicked item opens, filtering items and writing their subtitles. Each
 * test builds its own addresses or items and passes them straight to functions of lib, so no state
 * carries from one test to another. The number rule supports the later ones: a pull request item
 * here holds just an address, and both its open target and its "!7" subtitle depend on the number
 * found there.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "views/model/library/library.hpp"

namespace {

namespace lib = state::library;

TEST(LibraryRules, RequestNumbersAndTheirWords) {
  struct Case {
    std::string url;
    // Empty means the address names no request, which keeps that result apart from any real
    // number.
    std::optional<std::uint32_t> number;
  };
  // The digits must run to the end of the address or stop at a slash, question mark or hash, so
  // "42a" gives nothing rather than 42. 4294967296 is one past the largest 32-bit unsigned value
  // and gives nothing instead of wrapping to 0. With both path forms present, the pull number 3
  // wins over 9.
  const std::vector<Case> cases = {
      {"https://github.com/o/r/pull/42", 42},
      {"https://github.com/o/r/pull/42/files", 42},
      {"https://github.com/o/r/pull/42?x=1", 42},
      {"https://github.com/o/r/pull/42#c", 42},
      {"https://github.com/o/r/pull/42a", std::nullopt},
      {"https://github.com/o/r/pull/", std::nullopt},
      {"https://gitlab.com/o/r/-/merge_requests/7", 7},
      {"https://x/pull/3/-/merge_requests/9", 3},
      {"https://github.com/o/r/pull/4294967296", std::nullopt},
      {"https://github.com/o/r/issues/5", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(lib::request_number_from_url(c.url), c.number) << c.url;
  // The host is matched without regard to case. A host that doesn't say gitlab still counts
  // through its merge request path, while gitlab as an owner's name in the path does not.
  EXPECT_TRUE(lib::is_gitlab_url("https://GitLab.example.org/a/b"));
  EXPECT_TRUE(lib::is_gitlab_url("https://code.example.org/a/-/merge_requests/1"));
  EXPECT_FALSE(lib::is_gitlab_url("https://github.com/gitlab/pull/1"));
  EXPECT_EQ(lib::request_words_for_url("https://gitlab.com/o/r/-/merge_requests/7").number_sign, "!");
  EXPECT_EQ(lib::request_words_for_url("https://github.com/o/r/pull/1").capital_one, "Pull request");
}

// A click on a library item opens what its kind names when the item carries what that needs; the
// address goes along either way.
TEST(LibraryRules, WhatAClickedItemOpens) {
  namespace ot = lib::open_target;
  auto item = [](std::string kind) {
    records::LibraryItem i;
    i.kind = std::move(kind);
    i.key = "k1";
    return i;
  };
  // Takes the item by value and returns the changed copy, so these helpers can be nested within
  // one table row.
  auto with_request = [](records::LibraryItem i, std::optional<std::string> space) {
    i.pull_request = records::BranchPullRequest{42, "https://github.com/o/r/pull/42", "open", std::move(space)};
    return i;
  };
  // The field is a pointer to member; leaving its type to auto lets one helper set any member that
  // accepts a string.
  auto with = [](records::LibraryItem i, auto field, std::string value) {
    i.*field = std::move(value);
    return i;
  };
  using I = records::LibraryItem;
  struct Case {
    const char* name;
    records::LibraryItem item;
    std::optional<lib::OpenTarget> target;
    std::optional<std::string> address;
  };
  // An issue's detail beats its key. A branch's own space s1 beats its request's s2, which is the
  // fallback. A pull request needs both a readable number and a space: "42x" yields no target, yet
  // its address is still returned. Kinds are case-sensitive, so "Issue" opens nothing.
  const std::vector<Case> cases = {
      {"issue by its key", item("issue"), ot::Issue{"k1"}, std::nullopt},
      {"issue by its detail", with(item("issue"), &I::detail, "iss-7"), ot::Issue{"iss-7"}, std::nullopt},
      {"document", with(item("document"), &I::url, "https://docs/x"), ot::Document{"k1"}, "https://docs/x"},
      {"commit with its request's space", with_request(item("commit"), "s1"), ot::PullRequest{"s1", 42},
       "https://github.com/o/r/pull/42"},
      {"commit whose request names no space", with_request(item("commit"), std::nullopt), std::nullopt,
       "https://github.com/o/r/pull/42"},
      {"branch of a space", with(with_request(item("branch"), "s2"), &I::space_id, "s1"), ot::Space{"s1"},
       "https://github.com/o/r/pull/42"},
      {"branch without a space falls back to its request", with_request(item("branch"), "s2"), ot::PullRequest{"s2", 42},
       "https://github.com/o/r/pull/42"},
      {"branch with neither", with(item("branch"), &I::url, "https://github.com/o/r/tree/b"), std::nullopt,
       "https://github.com/o/r/tree/b"},
      {"pull request", with(with(item("pull-request"), &I::url, "https://github.com/o/r/pull/42"), &I::space_id, "s1"),
       ot::PullRequest{"s1", 42}, "https://github.com/o/r/pull/42"},
      {"pull request whose number runs on",
       with(with(item("pull-request"), &I::url, "https://github.com/o/r/pull/42x"), &I::space_id, "s1"), std::nullopt,
       "https://github.com/o/r/pull/42x"},
      {"pull request without its space", with(item("pull-request"), &I::url, "https://github.com/o/r/pull/42"),
       std::nullopt, "https://github.com/o/r/pull/42"},
      {"a kind of another case", item("Issue"), std::nullopt, std::nullopt},
      {"a link", with(item("link"), &I::url, "https://example.org"), std::nullopt, "https://example.org"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lib::item_open_target(c.item), c.target);
    EXPECT_EQ(lib::item_address(c.item), c.address);
  }
}

TEST(LibraryRules, FilterAndSubtitle) {
  std::vector<records::LibraryItem> items(4);
  items[0].title = "fix the login page";
  items[0].kind = "pull-request";
  items[1].title = "fix the logo";
  items[1].kind = "commit";
  items[2].title = "Notes";
  items[2].path = "docs/Login flow.md";
  items[2].kind = "document";
  items[3].title = "branch";
  items[3].kind = "branch";
  // Captures the items by reference, so a title changed later is seen by the next call.
  auto titles = [&](std::string_view q) {
    std::vector<std::string> out;
    for (const auto* i : lib::filter_items(items, q)) out.push_back(i->title);
    return out;
  };
  // The query splits on runs of spaces and every word must match, which leaves out "fix the logo".
  EXPECT_EQ(titles("Fix  Login"), std::vector<std::string>{"fix the login page"});
  // "Notes" is found through its path, and below "commit" finds an item through its kind.
  EXPECT_EQ(titles("login"), (std::vector<std::string>{"fix the login page", "Notes"}));
  EXPECT_EQ(titles("").size(), 4u);
  EXPECT_EQ(titles("commit"), std::vector<std::string>{"fix the logo"});
  // A title ending in a capital sigma is found whether the word is typed in capitals or with the
  // final small sigma.
  items[3].title = "\xCE\x9B\xCE\x9F\xCE\x93\xCE\x9F\xCE\xA3";
  for (std::string_view q : {"\xCE\x9B\xCE\x9F\xCE\x93\xCE\x9F\xCE\xA3", "\xCE\xBB\xCE\xBF\xCE\xB3\xCE\xBF\xCF\x82"})
    EXPECT_EQ(titles(q), std::vector<std::string>{items[3].title}) << q;
  items[3].title = "branch";

  records::LibraryItem pr;
  pr.kind = "pull-request";
  pr.url = "https://gitlab.com/o/r/-/merge_requests/7";
  // The address already holds number 7, but the label appears only once detail is set; the
  // detail's own text is not shown.
  EXPECT_EQ(lib::item_subtitle(pr, std::nullopt), "") << "no detail, no label";
  pr.detail = "open";
  EXPECT_EQ(lib::item_subtitle(pr, std::nullopt), "!7");
  EXPECT_EQ(lib::item_subtitle(pr, std::string("api")), "!7 \u00b7 api");
  records::LibraryItem branch;
  branch.kind = "branch";
  branch.pull_request = records::BranchPullRequest{12, "https://github.com/o/r/pull/12", "open", std::nullopt};
  // The number comes from the attached request, and its address selects "#" over "!".
  EXPECT_EQ(lib::item_subtitle(branch, std::nullopt), "#12");
  records::LibraryItem commit;
  commit.kind = "commit";
  commit.detail = "a1b2c3d";
  EXPECT_EQ(lib::item_subtitle(commit, std::string("main")), "a1b2c3d \u00b7 main");
  commit.detail = "";
  EXPECT_EQ(lib::item_subtitle(commit, std::string("main")), "main") << "no dangling separator before the extra text";
  records::LibraryItem other;
  other.kind = "link";
  EXPECT_EQ(lib::item_subtitle(other, std::string("x")), "x");
}

}  // namespace
