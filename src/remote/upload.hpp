#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "core/error.hpp"
#include "remote/connection.hpp"

// A local file sent as a request's body without holding it in memory: on a direct route it is
// read piece by piece while the request goes out; the relay carries whole bodies only, so there
// the file is read (up to the relay's limit) and sent as one.
namespace remote::upload {

// Bytes sent so far and the file's size; called from the sending thread.
using Progress = std::function<void(std::uint64_t sent, std::uint64_t total)>;

// The largest body sent through the relay.
inline constexpr std::uint64_t kRelayBodyLimit = std::uint64_t(16) << 20;

// Any answered status is a response; a file that cannot be read, a transport failure or a body
// above the relay's limit is an error. The answer's body is read up to http::kAnswerLimit.
core::Result<connection::HostResponse> send_file(connection::HostConnection& connection, std::string_view method,
                                                 std::string_view path, const std::filesystem::path& file,
                                                 std::string_view content_type, const Progress& progress = {});

}  // namespace remote::upload
