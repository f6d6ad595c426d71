#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "remote/registry.hpp"

// Pairing this client with a host: reading what the user pasted (a "vasdel://pair?…" link, or an
// address followed by the pairing code) and asking the host for a device token.
namespace remote::pair {

struct PairLink {
  std::string code;               // ten characters of the pairing alphabet, no dash
  std::vector<std::string> urls;  // normalized addresses, in the order given
  std::optional<std::string> server;
  std::optional<std::string> name;
  std::optional<std::string> key;
  std::optional<std::string> relay;
  bool operator==(const PairLink&) const = default;
};

inline constexpr std::string_view kPairingAlphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";

core::Result<PairLink> parse_pairing_link(std::string_view text);
core::Result<std::string> normalize_host_url(std::string_view text);
// Unicode white space removed at both ends.
std::string_view trim_white_space(std::string_view text);
// White space and "-" removed, a-z upper-cased, I and L read as 1, O as 0.
std::string canonicalize_pairing_code(std::string_view text);
core::Result<std::string> normalize_pairing_code(std::string_view text);

// Whether the address names this computer: the text after the first "://" (none: no) up to the
// first "/", inside the brackets when it starts with "[", else before the first ":", is
// "localhost" or "::1" (any case) or starts with "127.".
bool is_loopback_url(std::string_view address);

// "The host is unreachable" with the attempt errors, if any.
std::string describe_unreachable(const std::vector<std::string>& attempts);

// The answer to a pairing request: a `Claimed` for a 2xx status; otherwise the host's "error"
// text when the body is an object that has one, else "Pairing failed (<status>)".
core::Result<records::Claimed> read_pair_answer(int status, std::string_view body);
// The host that answered, once it is the one the link names (server id, and key when both sides
// have one, trailing "=" aside), as the record to store: reached at `answered` (none through the
// relay), through `relay` when given.
core::Result<records::Host> host_from_claim(const PairLink& link, records::Claimed claim,
                                            std::optional<std::string> relay, std::optional<std::string> answered);

// HOSTNAME, else COMPUTERNAME, else /etc/hostname, else "vasdel desktop".
std::string device_name();

}  // namespace remote::pair
