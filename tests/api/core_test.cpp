/*
 * Runs the client's request functions against a host with scripted answers and checks what the
 * caller gets back. A test that needs an answer registers it with test_support::answer for a
 * method and path before it makes the call, then compares the shown result, the error or the files
 * on disk. The fixture supplies the shared host, log and two clients, one treated as local and one
 * as remote. The download tests work in a temporary folder named after the process id and clear it
 * before and after use. Paths and names that are refused are tested beside those that pass.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "api/client.hpp"
#include "remote/icon.hpp"
#include "core/fs.hpp"
#include "api_test_support.hpp"

namespace {

using namespace api::client;
using api_test::HostFixture;
using test_support::Response;

TEST(Paths, EncodeCallerTextsAndOptionalQueries) {
  // A string is percent-encoded, so its slash cannot add a path segment, while a Word goes in as
  // it stands and keeps its slash.
  EXPECT_EQ(path("/api/x/{}/{}/{}", std::string("a/b 1"), Word{"light/dark"}, 42), "/api/x/a%2Fb%201/light/dark/42");
  // A missing value yields nothing at all, not even the separator, so the result can be appended
  // to a path unconditionally.
  EXPECT_EQ(optional_query('?', "workspace", std::nullopt), "");
  EXPECT_EQ(optional_query('&', "workspace", "w 1"), "&workspace=w%201");
}

using CoreTest = HostFixture;

// One row of the table below, filled by position: the order of the fields matters.
struct StatusCase {
  const char* name;
  Response answer;
  bool local;
  std::string expected;  // shown result
  int status;            // 0: no host error; -1: Unauthorized
};

TEST_F(CoreTest, StatusCheckAndAnswerReading) {
  // The same 401 reads differently by client: the local one keeps the host's text and status, the
  // remote one turns it into Unauthorized. The 200 row shows that an "error" member alone does not
  // make a failure; the status decides.
  const std::vector<StatusCase> cases = {
      {"401 local with error text", Response::error(401, "nope"), true, "error: nope", 401},
      {"401 remote", Response::error(401, "nope"), false,
       "error: This device was revoked or is not paired with this host: pair again with \"Add host\xE2\x80\xA6\"", -1},
      {"500 not json", Response::text("boom", 500), false, "error: POST /api/t failed with 500", 500},
      {"500 error is a number", Response::json(R"({"error":5})", 500), false, "error: POST /api/t failed with 500", 500},
      {"500 no error member", Response::json(R"({"x":"y"})", 500), false, "error: POST /api/t failed with 500", 500},
      {"400 empty error", Response::json(R"({"error":""})", 400), false, "error: ", 400},
      {"200 with error member passes", Response::json(R"({"error":"fine"})"), false, R"({"error":"fine"})", 0},
      {"204 with a body is no value", Response::json(R"({"a":1})", 204), false, "none", 0},
      {"200 empty is no value", Response::json(""), false, "none", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every row reuses one route, so each relies on its answer taking the place of the row before.
    test_support::answer(*host, log, "POST", "/api/t", c.answer);
    auto r = send_json(c.local ? local_client : client, "POST", "/api/t", json::Value(json::Object{}));
    EXPECT_EQ(api_test::shown(r), c.expected);
    if (!r) {
      const core::HostApiError* e = r.error().host_error();
      // Stops the whole test on null, because the checks below dereference the pointer.
      ASSERT_NE(e, nullptr);
      if (c.status == -1) {
        EXPECT_TRUE(e->is_unauthorized());
      } else {
        EXPECT_EQ(e->http_status(), c.status);
      }
    }
  }
}

TEST_F(CoreTest, ReadAndNotReadShapes) {
  test_support::answer(*host, log, "GET", "/api/empty", Response::json(""));
  EXPECT_TRUE(read<records::Created>(client, "/api/empty").error().message().size() > 0)
      << "an empty body is a reader error in the read shape";
  test_support::answer(*host, log, "POST", "/api/notjson", Response::text("hello"));
  // Dropping the value does not skip the parsing: send_json has already failed by the time
  // without_answer sees the result.
  EXPECT_FALSE(without_answer(send_json(client, "POST", "/api/notjson"))) << "a body that is not JSON fails even unread";
  test_support::answer(*host, log, "POST", "/api/nothing", Response::empty());
  EXPECT_EQ(api_test::shown(send_read<records::Created>(client, "POST", "/api/nothing")),
            "error: POST /api/nothing answered nothing");
  // An error answer never reaches the record's reader.
  test_support::answer(*host, log, "GET", "/api/missing", Response::error(404, "gone"));
  EXPECT_EQ(api_test::shown(read<records::Created>(client, "/api/missing")), "error: gone");
  EXPECT_EQ(api_test::shown(empty_on_404(read<std::vector<records::Created>>(client, "/api/missing"))), "[]");
  // Only a 404 may count as an empty list. A 500 keeps its error, so a broken host is not mistaken
  // for one that has nothing.
  test_support::answer(*host, log, "GET", "/api/broken", Response::error(500, "broken"));
  EXPECT_EQ(api_test::shown(empty_on_404(read<std::vector<records::Created>>(client, "/api/broken"))),
            "error: broken");
}

// A 2x1 icon in bitmap form: one red and one half-transparent blue pixel.
std::string tiny_icon() {
  std::string dib(40, '\0');
  // Writes the low n bytes of v at the given offset, lowest byte first, as the icon and bitmap
  // formats store numbers.
  auto put = [&](std::size_t at, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) dib[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  put(0, 40, 4);
  put(4, 2, 4);
  // An icon's bitmap states twice the height of its picture, so one row of pixels is written as 2.
  put(8, 2, 4);
  put(12, 1, 2);
  put(14, 32, 2);
  // The length is given because the data starts with a zero byte, which would otherwise end the
  // string. Pixels are stored as blue, green, red, alpha.
  dib += std::string("\x00\x00\xFF\xFF\xFF\x00\x00\x80", 8);
  std::string ico("\x00\x00\x01\x00\x01\x00", 6);
  std::string entry(16, '\0');
  entry[0] = 2;
  entry[1] = 1;
  // The size of the bitmap: 40 header bytes and 8 pixel bytes make 48.
  for (int i = 0; i < 4; ++i) entry[8 + i] = static_cast<char>((dib.size() >> (8 * i)) & 0xFF);
  // The bitmap's offset in the file: 6 header bytes plus this 16-byte entry.
  entry[12] = 22;
  return ico + entry + dib;
}

TEST_F(CoreTest, PicturesAndBytes) {
  test_support::answer(*host, log, "GET", "/api/icon", api_test::picture("image/vnd.microsoft.icon", tiny_icon()));
  auto icon = fetch_image(client, "/api/icon");
  ASSERT_TRUE(icon) << icon.error().message();
  EXPECT_EQ(icon->content_type, "image/png");
  EXPECT_TRUE(icon->bytes.starts_with("\x89PNG\r\n\x1a\n"));
  test_support::answer(*host, log, "GET", "/api/pic", api_test::picture("image/png", "PNGDATA"));
  // These bytes are no real PNG, so getting them back unchanged shows that a picture of this type
  // is passed on undecoded.
  EXPECT_EQ(fetch_image(client, "/api/pic"), (Picture{"image/png", "PNGDATA"}));
  test_support::answer(*host, log, "GET", "/api/badicon", api_test::picture("image/x-icon", "junk"));
  EXPECT_FALSE(fetch_image(client, "/api/badicon"));
  test_support::answer(*host, log, "GET", "/api/page", Response::text("<html>not json"));
  EXPECT_EQ(get_bytes(client, "/api/page").value(), "<html>not json");
  // The header announces five pictures but no entries follow, so the converter has to notice that
  // the data ends early.
  EXPECT_FALSE(remote::icon::icon_to_png(std::string("\x00\x00\x01\x00\x05\x00", 6)));
}

TEST_F(CoreTest, DownloadLeavesNoPartFileOnFailure) {
  const auto dir = std::filesystem::temp_directory_path() / ("vasdel-api-dl-" + std::to_string(::getpid()));
  // A failed ASSERT leaves the test before its clean-up, so a folder from an earlier run with the
  // same process id may still be here.
  std::filesystem::remove_all(dir);
  // The test never creates "sub": the download has to make the missing folders itself.
  const auto dest = dir / "sub" / "report.pdf";
  // The partial file has a name of its own each time: whatever its name, none may stay.
  const auto left = [&] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir / "sub")) names.push_back(e.path().filename().string());
    return names;
  };
  test_support::answer(*host, log, "GET", "/api/files/a", Response::text("file bytes"));
  ASSERT_TRUE(download_to_file(client, "/api/files/a", dest));
  std::ifstream in(dest);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "file bytes");
  EXPECT_EQ(left(), std::vector<std::string>{"report.pdf"}) << "the partial file became the download";

  test_support::answer(*host, log, "GET", "/api/files/b", Response::error(500, "no"));
  EXPECT_FALSE(download_to_file(client, "/api/files/b", dest));
  // Opens the path afresh: the first stream is already at its end and belongs to the file as it
  // was before the failed download.
  std::ifstream again(dest);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), "file bytes") << "destination unchanged";
  EXPECT_EQ(left(), std::vector<std::string>{"report.pdf"}) << "no partial file of any name stays";
  std::filesystem::remove_all(dir);
}

TEST_F(CoreTest, DownloadNeverWritesThroughAPlantedFileAndStaysPrivate) {
  namespace fs = std::filesystem;
  const auto dir = fs::temp_directory_path() / ("vasdel-api-plant-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const auto victim = dir / "victim.txt";
  { std::ofstream(victim) << "precious"; }
  // Links where the partial file once had a fixed name: the download must not follow either.
  fs::create_symlink(victim, dir / ".report.pdf.part");
  fs::create_symlink(victim, dir / ".report.pdf..part");
  test_support::answer(*host, log, "GET", "/api/files/a", Response::text("host bytes"));
  ASSERT_TRUE(download_to_file(client, "/api/files/a", dir / "report.pdf"));
  std::ifstream in(victim);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious");
  // Only the owner may read and write (0600). The mask leaves out the bits beyond the nine
  // ordinary permissions.
  EXPECT_EQ(fs::status(dir / "report.pdf").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  // A body over the limit fails the download and leaves nothing behind.
  test_support::answer(*host, log, "GET", "/api/files/big", Response::text(std::string(5000, 'x')));
  auto big = download_to_file(client, "/api/files/big", dir / "big.bin", 4096);
  ASSERT_FALSE(big);
  EXPECT_EQ(big.error().message(), "the host's answer is larger than 4096\u00a0bytes");
  EXPECT_FALSE(fs::exists(dir / "big.bin"));
  // Counting entries also catches a leftover partial file whose name the test cannot know.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
  EXPECT_EQ(entries, 4u) << "the victim, the two links and report.pdf";
  fs::remove_all(dir);
}

TEST_F(CoreTest, HostGivenFileNamesMustBePlainNames) {
  for (const char* plain : {"report.pdf", ".hidden", "a..b", "name with spaces", "\xC3\xA9t\xC3\xA9.txt"})
    EXPECT_EQ(plain_file_name(plain).value_or("refused"), plain);
  // The explicit length keeps the zero byte inside the name; without it the string would be just
  // "a".
  const std::string nul("a\0b", 3);
  for (const std::string& refused : {std::string(""), std::string("."), std::string(".."), std::string("../x"),
                                     std::string("a/b"), std::string("/etc/passwd"), std::string("x/"), nul}) {
    EXPECT_FALSE(plain_file_name(refused)) << refused;
  }
  // Long names are cut so that the partial file's name (23 bytes more) fits too: at a
  // character's start, keeping a short extension.
  const std::string e_acute = "\xC3\xA9";
  // The limit is 232 bytes, and 232 + 23 = 255. With ".pdf" 228 bytes remain for the stem. With
  // ".md" 229 remain, filled by "x" and 114 two-byte characters. The 41-byte extension in the last
  // row is too long to keep, so it is cut away with the rest.
  struct Long {
    std::string given, want;
  } cases[] = {
      {std::string(232, 'n'), std::string(232, 'n')},
      {std::string(256, 'n'), std::string(232, 'n')},
      {std::string(296, 'r') + ".pdf", std::string(228, 'r') + ".pdf"},
      {"x" + [&] { std::string s; for (int i = 0; i < 150; ++i) s += e_acute; return s; }() + ".md",
       "x" + [&] { std::string s; for (int i = 0; i < 114; ++i) s += e_acute; return s; }() + ".md"},
      {std::string(300, 'd') + "." + std::string(40, 'x'), std::string(232, 'd')},
  };
  for (const auto& c : cases) EXPECT_EQ(plain_file_name(c.given).value_or("refused"), c.want) << c.given.size();
  const auto dir = std::filesystem::temp_directory_path() / ("vasdel-api-into-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  test_support::answer(*host, log, "GET", "/api/files/n", Response::text("n"));
  EXPECT_FALSE(download_into(client, "/api/files/n", dir / "in", "../out.txt"));
  // This is where "../out.txt" would land if it were joined to the folder "in".
  EXPECT_FALSE(std::filesystem::exists(dir / "out.txt"));
  ASSERT_TRUE(download_into(client, "/api/files/n", dir / "in", "ok.txt"));
  EXPECT_TRUE(std::filesystem::exists(dir / "in" / "ok.txt"));
  const std::string long_name = std::string(300, 'L') + ".txt";
  ASSERT_TRUE(download_into(client, "/api/files/n", dir / "in", long_name));
  EXPECT_EQ(core::read_file(dir / "in" / (std::string(228, 'L') + ".txt")).value_or("missing"), "n");
  std::filesystem::remove_all(dir);
}

TEST_F(CoreTest, PathsThatDoNotStartWithASlashAreNotSent) {
  // Appended to "http://host:port", "@elsewhere/x" would name another host.
  for (const char* path : {"@127.0.0.1:1/x", "api/files", ".evil.example/x", ""}) {
    auto r = get_bytes(client, path);
    ASSERT_FALSE(r) << path;
    // The text is compared because a failed connection would give an error too; only this message
    // shows that the path itself was refused. For the empty path it ends after the colon and
    // space.
    EXPECT_EQ(r.error().message(), std::string("a request path must start with \"/\": ") + path);
    EXPECT_FALSE(download_to_file(client, path, std::filesystem::temp_directory_path() / "vasdel-never"));
  }
}

}  // namespace
