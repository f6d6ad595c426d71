/*
 * Sends a local file as the body of a request to a host. send_file checks the path and the file,
 * resolves the route and then takes one of two ways: on a relay route the whole file is read into
 * memory, on a direct one it is streamed through curl. While streaming, curl pulls the body
 * through one callback and pushes the answer into another, and each callback leaves the cause of
 * an abort in its own struct for send_direct to report.
 */
#include "remote/upload.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/fs.hpp"
#include "remote/curl_calls.hpp"
#include "remote/http.hpp"

namespace remote::upload {

namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

struct Reader {
  std::FILE* file = nullptr;
  std::uint64_t sent = 0, total = 0;
  const Progress* progress = nullptr;
  std::optional<std::string> error;
};

// curl takes a return of 0 as the end of the body, so a read error is told apart with ferror and
// answered with the abort value; otherwise a broken read would look like a finished file.
size_t read_piece(char* buffer, size_t size, size_t count, void* user) {
  auto* r = static_cast<Reader*>(user);
  const std::size_t n = std::fread(buffer, 1, size * count, r->file);
  if (n == 0 && std::ferror(r->file)) {
    r->error = std::strerror(errno);
    return CURL_READFUNC_ABORT;
  }
  r->sent += n;
  if (r->progress && *r->progress) (*r->progress)(r->sent, r->total);
  return n;
}

struct Answer {
  std::string body;
  bool over = false;
};

size_t keep_answer(char* data, size_t size, size_t count, void* user) {
  auto* a = static_cast<Answer*>(user);
  const std::size_t n = size * count;
  // The body never exceeds the limit, so the subtraction cannot wrap. Returning fewer bytes than
  // given makes curl stop the transfer, and `over` records why.
  if (n > http::kAnswerLimit - a->body.size()) {
    a->over = true;
    return 0;
  }
  a->body.append(data, n);
  return n;
}

core::Result<connection::HostResponse> send_direct(const std::string& url, std::string_view method,
                                                   const std::optional<std::string>& token, std::FILE* file,
                                                   std::uint64_t size, std::string_view content_type,
                                                   const Progress& progress) {
  if (const auto& calls = curl::calls(); !calls) return core::fail(calls.error());
  using curl::lib;
  std::unique_ptr<CURL, void (*)(CURL*)> h(lib().easy_init(), lib().easy_cleanup);
  if (!h) return core::fail("the upload could not start");
  char errbuf[CURL_ERROR_SIZE] = {0};
  curl_slist* list = nullptr;
  if (token) list = lib().slist_append(list, fmt::format("authorization: {}", *token).c_str());
  list = lib().slist_append(list, fmt::format("content-type: {}", content_type).c_str());
  // A header without a value removes the one curl may add by itself, which would make it wait for
  // a go-ahead before sending the body.
  list = lib().slist_append(list, "Expect:");
  // curl keeps a pointer to the list, not a copy, so the list has to live until the transfer is
  // done.
  std::unique_ptr<curl_slist, void (*)(curl_slist*)> headers(list, lib().slist_free_all);
  Reader reader{file, 0, size, &progress, std::nullopt};
  Answer answer;
  CURL* c = h.get();
  lib().easy_setopt(c, CURLOPT_URL, url.c_str());
  lib().easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  lib().easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  lib().easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  lib().easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
  lib().easy_setopt(c, CURLOPT_USERAGENT, "vasdel");
  lib().easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  // CURLOPT_UPLOAD alone would send PUT; this replaces the method's name. The temporary string may
  // go at once because curl copies string options.
  lib().easy_setopt(c, CURLOPT_CUSTOMREQUEST, std::string(method).c_str());
  lib().easy_setopt(c, CURLOPT_UPLOAD, 1L);
  lib().easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
  lib().easy_setopt(c, CURLOPT_READFUNCTION, read_piece);
  lib().easy_setopt(c, CURLOPT_READDATA, &reader);
  lib().easy_setopt(c, CURLOPT_WRITEFUNCTION, keep_answer);
  lib().easy_setopt(c, CURLOPT_WRITEDATA, &answer);
  lib().easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, 5000L);
  // A large file takes as long as it takes; a transfer that stalls for 45 s has failed.
  lib().easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  lib().easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 45L);
  const CURLcode code = lib().easy_perform(c);
  // The callbacks' causes come first: to curl their aborts are just failed transfers, and its own
  // text would hide the real reason.
  if (reader.error) return core::fail(*reader.error);
  if (answer.over) return core::fail(http::too_large_error(http::kAnswerLimit));
  if (code != CURLE_OK) return core::fail(errbuf[0] ? std::string(errbuf) : std::string(lib().easy_strerror(code)));
  long status = 0;
  lib().easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  const char* type = nullptr;
  lib().easy_getinfo(c, CURLINFO_CONTENT_TYPE, &type);
  return connection::HostResponse{static_cast<std::uint16_t>(status), http::content_type_of(type),
                                  std::move(answer.body)};
}

}  // namespace

core::Result<connection::HostResponse> send_file(connection::HostConnection& connection, std::string_view method,
                                                 std::string_view path, const std::filesystem::path& file,
                                                 std::string_view content_type, const Progress& progress) {
  // On a direct route the path is appended to the base address with nothing between them, so the
  // slash has to come from the caller.
  if (!path.starts_with('/')) return core::fail(fmt::format("a request path must start with \"/\": {}", path));
  File f(std::fopen(file.c_str(), "rb"), &std::fclose);
  if (!f) return core::fail(fmt::format("{}: {}", file.filename().string(), std::strerror(errno)));
  std::error_code ec;
  const std::uint64_t size = std::filesystem::file_size(file, ec);
  if (ec) return core::fail(fmt::format("{}: {}", file.filename().string(), ec.message()));
  auto route = connection::resolve_route(connection);
  if (!route) return std::unexpected(route.error());
  if (std::holds_alternative<connection::Relay>(*route)) {
    // Exactly 16 MiB still passes; one byte more is refused before the file is read into memory.
    // The shift turns bytes into MiB: 16777216 >> 20 is 16.
    if (size > kRelayBodyLimit)
      return core::fail(fmt::format("files over {} MiB cannot go through the relay", kRelayBodyLimit >> 20));
    f.reset();
    auto bytes = core::read_file(file);
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    auto answer = connection::perform_request(connection, method, path, std::move(*bytes), std::string(content_type));
    // The relay way reports progress once, after an answer, with the whole size.
    if (answer && progress) progress(size, size);
    return answer;
  }
  const auto& base = std::get<connection::Direct>(*route).base;
  auto answer = send_direct(base + std::string(path), method, connection::auth_token(connection), f.get(), size,
                            content_type, progress);
  // Every error from send_direct leads here, a failed read of the local file included; an answer
  // of any status goes to note_status.
  if (!answer) connection::forget_route(connection);
  else connection::note_status(connection, answer->status);
  return answer;
}

}  // namespace remote::upload
