/*
 * Sends files with remote::upload::send_file to a FakeHost and checks both ends: what the host's
 * route received and what the caller was told. One test compares the bytes, the content type and
 * the progress steps of a whole upload. The other shows that an unreadable file gives an error
 * before any POST goes out.
 */
#include "remote/upload.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <utility>
#include <vector>

#include "support/fake_host.hpp"

namespace upload_test {

using remote::connection::build_api_client;
using remote::connection::Host;
using test_support::FakeHost;
using test_support::Request;
using test_support::Response;

namespace {

// The process id in the directory name keeps test runs at the same time apart. The stream is a
// temporary, so it is flushed and closed before the path is returned.
std::filesystem::path write_file(const std::string& name, const std::string& bytes) {
  const auto dir = std::filesystem::temp_directory_path() / ("vasdel-upload-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto path = dir / name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

}  // namespace

// A file goes out as it is read: the host gets the same bytes, and the progress counts up in
// pieces to the file's size, so a page can show how far a large attachment has come.
TEST(Upload, AFileIsSentInPiecesWithItsProgressAndArrivesWhole) {
  FakeHost host;
  std::string received, type;
  host.route("POST", "/api/documents/{id}/attachments", [&](const Request& r) {
    received = r.body;
    type = r.header("content-type");
    return Response::json(R"({"ok":true})");
  });
  std::string bytes(3 << 20, '\0');
  // The pattern repeats every 251 bytes, which divides no power of two, so pieces of such a size
  // that were swapped or sent twice would show. It begins 0, 131, 11, as 262 % 251 is 11.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 % 251);
  const auto file = write_file("take 1.wav", bytes);
  auto client = build_api_client({}, Host::new_local(host.url()));
  std::mutex mutex;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> steps;
  auto sent = remote::upload::send_file(*client, "POST", "/api/documents/d1/attachments?name=take%201.wav", file,
                                        "application/octet-stream", [&](std::uint64_t done, std::uint64_t total) {
                                          // Guards the list in case progress is reported from
                                          // another thread. The checks read it only after
                                          // send_file has returned.
                                          std::lock_guard lock(mutex);
                                          steps.emplace_back(done, total);
                                        });
  ASSERT_TRUE(sent) << sent.error().message();
  EXPECT_EQ(sent->status, 200);
  EXPECT_EQ(type, "application/octet-stream");
  // Compared inside EXPECT_TRUE so that a failure prints two sizes and not 3 MiB of bytes.
  EXPECT_TRUE(received == bytes) << "the host got " << received.size() << " bytes of " << bytes.size();
  ASSERT_GT(steps.size(), 1u) << "a 3 MiB file is read in more than one piece";
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i].second, bytes.size());
    if (i > 0) {
      // Equal neighbours are allowed, but the count must not go back.
      EXPECT_GE(steps[i].first, steps[i - 1].first);
    }
  }
  EXPECT_EQ(steps.back().first, bytes.size());
  std::filesystem::remove_all(file.parent_path());
}

// A file that cannot be read is told by its name and nothing is sent.
TEST(Upload, AFileThatCannotBeReadSendsNothing) {
  FakeHost host;
  auto client = build_api_client({}, Host::new_local(host.url()));
  // The directory is not created here, so opening the file fails with the system's "No such file
  // or directory".
  const auto gone = std::filesystem::temp_directory_path() / "vasdel-upload-test-missing" / "gone.bin";
  auto sent = remote::upload::send_file(*client, "POST", "/api/documents/d1/attachments?name=gone.bin", gone,
                                        "application/octet-stream");
  ASSERT_FALSE(sent);
  EXPECT_EQ(sent.error().message(), "gone.bin: No such file or directory");
  for (const auto& r : host.requests()) EXPECT_FALSE(r.starts_with("POST")) << r;
}

}  // namespace upload_test
