#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "remote/connection.hpp"

namespace remote::connection {

// The host's web page showing the log `id` (as the caller forms it, put in unencoded) of
// something it runs, on the host record the connection holds now; none when the record has no
// address to use.
std::optional<std::string> process_log_url(HostConnection& connection, std::string_view id);
// The same on a host record in hand: its last answering address when set (empty or not), else its
// first one, without any trailing "/", then "/processes?log=" and the id.
std::optional<std::string> host_process_log_url(const Host& host, std::string_view id);

}  // namespace remote::connection
