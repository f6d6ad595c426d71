// Attachments go up one file at a time under their own names; the first failure ends the pass.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "api/client_attachments.hpp"
#include "core/fs.hpp"
#include "fake_host.hpp"
#include "remote/connection.hpp"
#include "support/test_folder.hpp"

namespace {

namespace fs = std::filesystem;

TEST(Attachments, NamesFromPaths) {
  // A trailing slash is ignored, a path that leaves no usable last part ("/" or "a/..") gets the
  // fallback name, and the byte 0xff, never valid in UTF-8, turns into U+FFFD, written here as its
  // three bytes.
  const std::pair<const char*, const char*> cases[] = {
      {"/home/me/shot.png", "shot.png"}, {"/home/me/notes/", "notes"}, {"/", "attachment"},
      {"a/..", "attachment"},           {"rel/a b.txt", "a b.txt"},   {"bad\xff.txt", "bad\xEF\xBF\xBD.txt"},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(api::client::attachment_upload_name(path), name) << path;
}

TEST(Attachments, UploadsInOrderAndStopsAtTheFirstFailure) {
  test_support::FakeHost host;
  std::vector<std::string> received;
  // The number in each answer is the count after the push, so the first upload is answered with
  // /uploads/1 and the second with /uploads/2.
  host.route("PUT", "/api/attachments/{name}", [&](const test_support::Request& r) {
    received.push_back(r.path + " " + r.header("content-type") + " " + r.body);
    return test_support::Response::json(R"({"path":"/uploads/)" + std::to_string(received.size()) + R"("})");
  });
  records::Host h;
  h.id = host.options().id;
  h.name = host.options().name;
  h.urls = {host.url()};
  auto client = remote::connection::build_api_client({}, h);

  const test_support::TestFolder dir("vasdel-attach");
  ASSERT_TRUE(core::write_atomic(dir / "a b.txt", "first"));
  ASSERT_TRUE(core::write_atomic(dir / "two.md", "second"));

  auto answers = api::client::upload_attachments(client, {dir / "a b.txt", dir / "two.md"});
  // The error is read only when the assertion fails, and stopping here keeps the next line from
  // dereferencing a failed result.
  ASSERT_TRUE(answers) << answers.error().message();
  EXPECT_EQ(*answers, (std::vector<std::string>{"/uploads/1", "/uploads/2"}));
  // The space arrives percent-encoded as %20, and the content type is the same for .txt and .md.
  EXPECT_EQ(received, (std::vector<std::string>{"/api/attachments/a%20b.txt application/octet-stream first",
                                                "/api/attachments/two.md application/octet-stream second"}));

  // A file that is not there ends the pass with its name; the one before it stays uploaded.
  received.clear();
  auto failed = api::client::upload_attachments(client, {dir / "two.md", dir / "gone.png", dir / "a b.txt"});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "gone.png: No such file or directory");
  // One request means two.md went up and "a b.txt", listed after the missing file, was not tried.
  EXPECT_EQ(received.size(), 1u);
}

}  // namespace
