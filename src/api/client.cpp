/*
 * Sends requests over the shared connection and turns each answer into a value or an error. The
 * JSON, upload, image and plain byte helpers go through perform, which pairs the request with
 * check_status, so they see only answers from 200 to 299; read_body makes the same two calls
 * itself in order to time the first. A JSON call runs from the body builders through send_json to
 * send_read, which reads the parsed value as a record. Downloads take another path: chunks stream
 * into a temporary file that replaces the destination once the transfer has succeeded. No state is
 * kept here between calls.
 */
#include "core/log.hpp"
#include "api/client.hpp"

#include "core/switch_trace.hpp"

#include <cerrno>
#include <cstring>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>


#include "core/append_bytes.hpp"
#include "core/fs.hpp"
#include "json/describe.hpp"
#include "json/writer.hpp"
#include "records/unreadable.hpp"
#include "remote/icon.hpp"

namespace api::client {

namespace conn = remote::connection;


// The key goes in as given and only the value is encoded, so keys must already fit a URL. A value
// that is present but empty still yields its key: '&', "page" and "2" give "&page=2", while an
// empty text gives "&page=".
std::string optional_query(char lead, std::string_view key, const std::optional<std::string>& value) {
  if (!value) return {};
  std::string query(1, lead);
  shared::append_bytes(query, key);
  query += '=';
  shared::append_bytes(query, percent_encode(*value));
  return query;
}

// Null keeps the key in the body, so an absent text reaches the host as an explicit null and not
// as a missing member.
json::Value to_value(const std::optional<std::string>& text) {
  if (!text) return nullptr;
  return *text;
}

json::Value text_array(const std::vector<std::string>& texts) {
  json::Array array;
  for (const auto& t : texts) array.push_back(t);
  return array;
}

json::Value body(std::initializer_list<Member> members) {
  json::Object object;
  // Elements of an initializer list are const, so the members cannot be moved out of the list
  // here.
  for (const auto& m : members) object.insert(m.key, m.value);
  return object;
}

// Used by send_read when send_json succeeded without a value, as after a 204: a caller that needs
// a record gets an error naming the request.
core::AppError answered_nothing(std::string_view method, std::string_view path) {
  return core::AppError(fmt::format("{} {} answered nothing", method, path));
}

core::Result<remote::connection::HostResponse> check_status(const Client& client, std::string_view method,
                                      std::string_view path, remote::connection::HostResponse answer) {
  if (answer.status >= 200 && answer.status <= 299) return answer;
  // Only a remote host's 401 becomes the unauthorized error. A 401 from the local host falls
  // through and is reported like any other status, with the body's message if it has one.
  if (answer.status == 401 && !conn::is_local_host(*client))
    return std::unexpected(core::AppError(core::HostApiError::unauthorized()));
  std::string message;
  // Tracked apart from the message because an "error" member holding an empty string still counts
  // as the host's own text: it is passed on as it is, without the fallback or the log line.
  bool found = false;
  // The body of a failed answer may be anything, so text that does not parse, a value that is not
  // an object or an "error" that is not a string just leaves the fallback in use.
  if (auto value = json::parse(answer.body); value && value->is_object()) {
    if (const json::Value* error = value->find("error"); error && error->is_string()) {
      message = error->as_string();
      found = true;
    }
  }
  if (!found) {
    // The window says only that the host refused or failed; the request it was is for the log.
    message = fmt::format("{} {} failed with {}", method, path, answer.status);
    core::log::warn("{}", message);
  }
  return std::unexpected(core::AppError(core::HostApiError::status(answer.status, std::move(message))));
}

namespace {

core::Result<remote::connection::HostResponse> perform(const Client& client, std::string_view method, std::string_view path,
                                 const std::optional<std::string>& bytes,
                                 const std::optional<std::string>& content_type) {
  auto answer = conn::perform_request(*client, method, path, bytes, content_type);
  // A request that got no answer has no status to check; its error goes up unchanged.
  if (!answer) return std::unexpected(std::move(answer.error()));
  return check_status(client, method, path, std::move(*answer));
}

}  // namespace

core::Result<std::optional<json::Value>> send_json(const Client& client, std::string_view method,
                                                   std::string_view path,
                                                   std::optional<json::Value> body) {
  // Both stay absent without a body, so a bare POST or DELETE carries no content type.
  std::optional<std::string> bytes;
  std::optional<std::string> content_type;
  if (body) {
    bytes = json::write_compact(*body);
    content_type = "application/json";
  }
  auto answer = perform(client, method, path, bytes, content_type);
  if (!answer) return std::unexpected(std::move(answer.error()));
  // Tested before parsing, since empty text is not valid JSON and would turn a successful call
  // into an unreadable answer.
  if (answer->status == 204 || answer->body.empty()) return std::optional<json::Value>{};
  auto value = json::parse(answer->body);
  if (!value) return std::unexpected(records::unreadable_answer(value.error()));
  return std::optional<json::Value>(std::move(*value));
}

core::Result<std::string> read_body(const Client& client, std::string_view path) {
  const auto started = std::chrono::steady_clock::now();
  // Calls the connection directly instead of perform, so that the measured time covers the request
  // alone. Refused answers are timed too, as the status is checked after the trace; a request that
  // got no answer leaves no trace.
  auto answer = conn::perform_request(*client, "GET", path, std::nullopt, std::nullopt);
  if (!answer) return std::unexpected(std::move(answer.error()));
  // Request-time trace of reads, for finding slow host calls behind a slow screen switch.
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
  // Microseconds divided by 1000.0 keep the fraction: 1530 is logged as 1.5 ms.
  core::log::trace("api GET {} took {:.1f} ms", path, static_cast<double>(elapsed.count()) / 1000.0);
  switch_trace::log_api_get(path, elapsed);
  auto checked = check_status(client, "GET", path, std::move(*answer));
  if (!checked) return std::unexpected(std::move(checked.error()));
  return std::move(checked->body);
}

core::Result<void> without_answer(core::Result<std::optional<json::Value>> sent) {
  if (!sent) return std::unexpected(std::move(sent.error()));
  return {};
}

core::Result<void> empty_on_404(core::Result<void> result) {
  if (result) return result;
  // The pointer is null for an error that did not come from a host's status, such as a failed
  // connection; such an error is returned unchanged.
  const core::HostApiError* host = result.error().host_error();
  if (host && host->http_status() == 404) return {};
  return result;
}

core::Result<records::TabSummary> request_tab_summary(const Client& client, std::string_view method,
                                                      std::string_view path,
                                                      std::optional<json::Value> body) {
  // Like the two wrappers below, this fails on an empty or 204 answer, because send_read requires
  // a value.
  return send_read<records::TabSummary>(client, method, path, std::move(body));
}

core::Result<std::vector<records::TabSummary>> send_for_tab_list(const Client& client,
                                                                 std::string_view method,
                                                                 std::string_view path,
                                                                 std::optional<json::Value> body) {
  return send_read<std::vector<records::TabSummary>>(client, method, path, std::move(body));
}

core::Result<records::Created> post_for_created(const Client& client, std::string_view path,
                                                std::optional<json::Value> body) {
  return send_read<records::Created>(client, "POST", path, std::move(body));
}

core::Result<Picture> fetch_image(const Client& client, std::string_view path) {
  auto answer = perform(client, "GET", path, std::nullopt, std::nullopt);
  if (!answer) return std::unexpected(std::move(answer.error()));
  // Icon data is converted and its type replaced along with it, so the type and bytes of a Picture
  // match. Other answers keep the type and bytes the host sent.
  if (remote::icon::is_icon_type(answer->content_type)) {
    auto png = remote::icon::icon_to_png(answer->body);
    if (!png) return std::unexpected(std::move(png.error()));
    return Picture{"image/png", std::move(*png)};
  }
  return Picture{std::move(answer->content_type), std::move(answer->body)};
}

core::Result<std::string> get_bytes(const Client& client, std::string_view path) {
  auto answer = perform(client, "GET", path, std::nullopt, std::nullopt);
  if (!answer) return std::unexpected(std::move(answer.error()));
  return std::move(answer->body);
}

core::Result<remote::connection::HostResponse> upload_bytes(const Client& client, std::string_view method, std::string_view path,
                                      std::string_view content_type, std::string bytes) {
  // The optional is filled even for empty bytes, so an empty upload still goes out with a body and
  // its content type.
  return perform(client, method, path, std::move(bytes), std::string(content_type));
}

core::Result<std::optional<json::Value>> upload_raw(const Client& client, std::string_view method,
                                                    std::string_view path, std::string_view content_type,
                                                    std::string bytes) {
  auto answer = upload_bytes(client, method, path, content_type, std::move(bytes));
  if (!answer) return std::unexpected(std::move(answer.error()));
  // The same rule as in send_json: an empty answer is a success without a value and must not reach
  // the parser.
  if (answer->status == 204 || answer->body.empty()) return std::optional<json::Value>{};
  auto value = json::parse(answer->body);
  if (!value) return std::unexpected(records::unreadable_answer(value.error()));
  return std::optional<json::Value>(std::move(*value));
}

namespace {
// The longest download name: its partial file ".{name}.{16 hex digits}.part" still fits the 255
// bytes of a file name.
constexpr std::size_t kDownloadNameMax = 255 - 23;
}  // namespace

core::Result<std::string> plain_file_name(std::string_view name) {
  // With no slash and no dot names, joining the result to a folder names an entry directly in that
  // folder. A NUL is refused because the system calls would end the name there.
  const bool plain = !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
                     name.find('\0') == std::string_view::npos;
  if (!plain) return core::fail("the host gave a file name that is not a plain name");
  if (name.size() <= kDownloadNameMax) return std::string(name);
  // Shortened so that the file and its partial file (23 bytes longer) both fit a file name's
  // 255 bytes; the extension stays when it is a short one.
  std::string_view ext;
  // A dot at position 0 marks a hidden file and not an extension. The 32 bytes include the dot; a
  // longer tail is treated as part of the name and may be cut.
  if (const auto dot = name.rfind('.'); dot != std::string_view::npos && dot > 0 && name.size() - dot <= 32)
    ext = name.substr(dot);
  // A 300-byte name ending in ".gz" keeps 229 bytes plus the 3 of the extension, 232 in all. The
  // loop then steps back while the first dropped byte is a UTF-8 continuation byte (10xxxxxx), so
  // no character is split and the result may be a few bytes shorter.
  std::size_t keep = kDownloadNameMax - ext.size();
  while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  return std::string(name.substr(0, keep)) + std::string(ext);
}

core::Result<void> download_to_file(const Client& client, std::string_view path,
                                    const std::filesystem::path& destination, std::uint64_t limit) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (destination.has_parent_path()) {
    fs::create_directories(destination.parent_path(), ec);
    if (ec) return core::fail(fmt::format("{}: {}", destination.parent_path().string(), ec.message()));
  }
  // The partial file is made in the destination's own folder so that the final rename stays within
  // one directory; a rename across file systems would fail.
  const fs::path folder = destination.has_parent_path() ? destination.parent_path() : fs::path(".");
  auto made = core::create_private_file(folder, fmt::format(".{}.", destination.filename().string()), ".part");
  if (!made) return std::unexpected(std::move(made.error()));
  const int fd = made->fd;
  const fs::path temp = made->path;
  std::optional<std::string> write_error;
  std::uint64_t written = 0;
  bool over = false;
  auto sink = [&](std::string_view chunk) {
    // Chunks may still arrive after a failure; they are dropped so that nothing more is written
    // and the first error is kept.
    if (write_error || over) return;
    // Since written never exceeds limit, the subtraction cannot wrap, as adding the sizes could.
    // With limit 10 and 8 written, a chunk of 3 exceeds the remaining 2 and is dropped whole; a
    // chunk of 2 still fits.
    if (chunk.size() > limit - written) {
      over = true;
      return;
    }
    written += chunk.size();
    // write may take only part of the chunk, so the loop goes on with the rest; a call interrupted
    // by a signal is repeated.
    while (!chunk.empty()) {
      const ssize_t n = ::write(fd, chunk.data(), chunk.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        write_error = fmt::format("{}: {}", temp.string(), std::strerror(errno));
        return;
      }
      chunk.remove_prefix(static_cast<std::size_t>(n));
    }
  };
  // For failures before the rename: closes the descriptor and deletes the partial file, leaving
  // whatever is at the destination untouched.
  auto discard = [&] {
    ::close(fd);
    fs::remove(temp, ec);
  };
  // A body over the limit stops the transfer; a failed write lets it run out.
  auto sent = conn::send_get(*client, path, [&] { return over; }, sink);
  // Tested before sent, so the caller hears about the limit whatever the stopped transfer itself
  // returned.
  if (over) {
    discard();
    return core::fail(remote::http::too_large_error(static_cast<std::size_t>(limit)));
  }
  if (!sent) {
    discard();
    return std::unexpected(std::move(sent.error()));
  }
  if (write_error) {
    discard();
    return core::fail(*write_error);
  }
  // Flushed before the rename, so that the destination name does not come to stand for data that
  // has not reached the disk.
  if (::fsync(fd) != 0) {
    // The message is built before discard, whose own system calls may change errno.
    std::string message = fmt::format("{}: {}", temp.string(), std::strerror(errno));
    discard();
    return core::fail(std::move(message));
  }
  // Replaces an existing destination in one step: readers see either the old file or the complete
  // new one.
  fs::rename(temp, destination, ec);
  ::close(fd);
  if (ec) {
    fs::remove(temp, ec);
    return core::fail(fmt::format("{}: {}", destination.string(), ec.message()));
  }
  return {};
}

core::Result<void> download_into(const Client& client, std::string_view path, const std::filesystem::path& folder,
                                 std::string_view host_given_name) {
  // The host's name is checked before any folder or file is created. The download then runs under
  // the default limit of 8 GiB.
  auto name = plain_file_name(host_given_name);
  if (!name) return std::unexpected(std::move(name.error()));
  return download_to_file(client, path, folder / *name);
}

}  // namespace api::client
