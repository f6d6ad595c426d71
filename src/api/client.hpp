#pragma once

// The host API client: one blocking operation per host endpoint. Every operation takes the
// shared connection handle first and follows one of a few shapes defined once here: read (GET,
// trace line, status check, the body read as a record), send-JSON (compact body, an empty or 204
// answer is no value), send-and-read (send-JSON whose answer must carry a record), not-read,
// picture fetch, plain bytes, raw upload and download to a file. The operation files only fill
// in method, path, body and answer record.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "records/answers.hpp"
#include "records/entry.hpp"
#include "records/tabs.hpp"
#include "core/error.hpp"
#include "core/url.hpp"
#include "json/value.hpp"
#include "remote/connection.hpp"

namespace api::client {

using Client = remote::connection::Connection;
// What the connection returns for every answered request, whatever its status.

// A placeholder filled with a word the client chooses itself (collection names, schemes): not
// encoded.
struct Word {
  std::string_view text;
};

// One path segment or query value: `percent_encode` (core/url.hpp).

namespace detail {
inline std::string segment(std::string_view s) { return percent_encode(s); }
inline std::string segment(const std::string& s) { return percent_encode(s); }
inline std::string segment(const char* s) { return percent_encode(s); }
inline std::string segment(Word w) { return std::string(w.text); }
template <typename N>
  requires std::is_integral_v<N>
std::string segment(N n) {
  return std::to_string(n);
}
}  // namespace detail

// Fills a path template: caller texts percent-encoded (`percent_encode`), numbers in
// decimal, `Word`s unchanged.
template <typename... Args>
std::string path(std::string_view templ, const Args&... args) {
  return fmt::format(fmt::runtime(templ), detail::segment(args)...);
}

// "?key=value" or "&key=value" for an optional query part, empty when the value is absent.
std::string optional_query(char lead, std::string_view key, const std::optional<std::string>& value);

// ---- Request bodies -----------------------------------------------------------------------

// A member value of a request body. An absent optional text is written as JSON null.
struct Member {
  std::string key;
  json::Value value;
};
json::Value to_value(const std::optional<std::string>& text);
// A JSON array of strings, in the given order.
json::Value text_array(const std::vector<std::string>& texts);
// A described record as a body member, written by the record's own writer (member order, tags
// and the members it leaves out stay as the record describes them).
template <typename T>
json::Value record_value(const T& record) {
  return json::parse(json::write_compact(record)).value();
}
// The body object, members in the given order.
json::Value body(std::initializer_list<Member> members);

// ---- Shapes --------------------------------------------------------------------------------

// 200..299 passes; 401 from a host that is not the local one is `Unauthorized` (body unread);
// else `Status` with the body's string member "error" or "{method} {path} failed with {status}".
core::Result<remote::connection::HostResponse> check_status(const Client& client, std::string_view method,
                                      std::string_view path, remote::connection::HostResponse answer);

// Compact JSON body (when given); the answer parsed; 204 or an empty body is no value.
core::Result<std::optional<json::Value>> send_json(const Client& client, std::string_view method,
                                                   std::string_view path,
                                                   std::optional<json::Value> body = std::nullopt);

// GET with the request-time trace line and the status check; the answer body whole.
core::Result<std::string> read_body(const Client& client, std::string_view path);

// Read shape: GET, the answer text read as `T`.
template <typename T>
core::Result<T> read(const Client& client, std::string_view path) {
  auto text = read_body(client, path);
  if (!text) return std::unexpected(std::move(text.error()));
  return records::read_answer<T>(std::string_view(*text));
}

core::AppError answered_nothing(std::string_view method, std::string_view path);

// Send-and-read: the answer must carry a value, read as `T`.
template <typename T>
core::Result<T> send_read(const Client& client, std::string_view method, std::string_view path,
                          std::optional<json::Value> body = std::nullopt) {
  auto value = send_json(client, method, path, std::move(body));
  if (!value) return std::unexpected(std::move(value.error()));
  if (!*value) return std::unexpected(answered_nothing(method, path));
  return records::read_answer<T>(std::move(**value));
}

// What `send_json` gave, its answer not read: success on any successful status (the body must
// still have parsed when there was one).
core::Result<void> without_answer(core::Result<std::optional<json::Value>> sent);

// A 404 answer means nothing is there: `empty` instead of the error. Every other error stays.
template <typename T>
core::Result<T> empty_on_404(core::Result<T> result, T empty = T{}) {
  if (result) return result;
  const core::HostApiError* host = result.error().host_error();
  if (host && host->http_status() == 404) return empty;
  return result;
}
core::Result<void> empty_on_404(core::Result<void> result);

// Wrappers that read one record from a send-JSON answer.
core::Result<records::TabSummary> request_tab_summary(const Client& client, std::string_view method,
                                                      std::string_view path,
                                                      std::optional<json::Value> body = std::nullopt);
core::Result<std::vector<records::TabSummary>> send_for_tab_list(
    const Client& client, std::string_view method, std::string_view path,
    std::optional<json::Value> body = std::nullopt);
core::Result<records::Created> post_for_created(const Client& client, std::string_view path,
                                                std::optional<json::Value> body = std::nullopt);

struct Picture {
  std::string content_type;
  std::string bytes;
  bool operator==(const Picture&) const = default;
};
// GET without a trace line; icon answers come back re-encoded as PNG.
core::Result<Picture> fetch_image(const Client& client, std::string_view path);
// GET without a trace line; the body unparsed.
core::Result<std::string> get_bytes(const Client& client, std::string_view path);
// Raw upload: the caller's bytes as the body with their own content type; the checked answer,
// unread.
core::Result<remote::connection::HostResponse> upload_bytes(const Client& client, std::string_view method, std::string_view path,
                                      std::string_view content_type, std::string bytes);
// A raw upload whose answer is parsed (none when empty).
core::Result<std::optional<json::Value>> upload_raw(const Client& client, std::string_view method,
                                                    std::string_view path, std::string_view content_type,
                                                    std::string bytes);
// The most a download writes to disk; a longer body fails the download.
inline constexpr std::uint64_t kDownloadLimit = std::uint64_t(8) << 30;

// A file name the host gave, checked to be a plain base name: not empty, no "/" (no folder, no
// absolute path), not "." or "..", no NUL, else refused; the caller never joins it to a folder. A
// name over 232 bytes is cut (keeping a short extension) so that its partial file's name fits.
core::Result<std::string> plain_file_name(std::string_view host_given);

// Streams the body into a new owner-only file ".{name}.{random}.part" beside the destination
// (never a file or link already there), then renames it over the destination. At most `limit`
// bytes are taken.
core::Result<void> download_to_file(const Client& client, std::string_view path,
                                    const std::filesystem::path& destination,
                                    std::uint64_t limit = kDownloadLimit);
// download_to_file into `folder` under the host-given name, once plain_file_name accepts it.
core::Result<void> download_into(const Client& client, std::string_view path, const std::filesystem::path& folder,
                                 std::string_view host_given_name);

}  // namespace api::client
