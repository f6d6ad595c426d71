/*
 * Reads what the user pasted into a PairLink and supplies the small text helpers around it.
 * parse_pairing_link trims the text and takes one of two paths: a vasdel link is split into its
 * query fields, anything else into an address and a code. Both paths end in normalize_host_url and
 * normalize_pairing_code, so a PairLink holds addresses and codes in one form only. White space is
 * recognised by space_at throughout the parsing, in bytes of UTF-8.
 */
#include "remote/pair.hpp"

#include <fmt/format.h>

#include <cstdlib>

#include "core/fs.hpp"
#include "core/text.hpp"
#include "remote/encoding.hpp"

namespace remote::pair {

namespace {


// Unicode white space as the pasted text may hold it (ASCII and the common wide spaces).
std::size_t space_at(std::string_view s, std::size_t i) {
  // The result is the byte length of the white space starting at i, or 0 if there is none; i must
  // be inside s. U+2003 is E2 80 83, and its last byte falls in the range tested below, so it
  // gives 3.
  const unsigned char c = static_cast<unsigned char>(s[i]);
  if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
  static constexpr std::string_view kWide[] = {"\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80", "\xE2\x80\xA8",
                                               "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};
  for (auto w : kWide)
    if (s.substr(i).starts_with(w)) return w.size();
  if (s.substr(i).starts_with("\xE2\x80") && i + 2 < s.size()) {
    const unsigned char d = static_cast<unsigned char>(s[i + 2]);
    if (d >= 0x80 && d <= 0x8A) return 3;  // U+2000 to U+200A
  }
  return 0;
}

std::string_view trim_unicode(std::string_view s) {
  while (!s.empty()) {
    const std::size_t n = space_at(s, 0);
    if (!n) break;
    s.remove_prefix(n);
  }
  for (;;) {
    bool cut = false;
    // space_at only looks forward, so the end is found by trying suffixes of one to three bytes
    // that are exactly one space. For a trailing U+00A0 (C2 A0), length 1 fails and length 2 is
    // cut.
    for (std::size_t len = 1; len <= 3 && len <= s.size(); ++len) {
      if (space_at(s, s.size() - len) == len) {
        s.remove_suffix(len);
        cut = true;
        break;
      }
    }
    if (!cut) break;
  }
  return s;
}

// The words are views into s, so they live no longer than its text. Runs of white space give no
// empty words.
std::vector<std::string_view> words_of(std::string_view s) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && space_at(s, i)) i += space_at(s, i);
    const std::size_t start = i;
    while (i < s.size() && !space_at(s, i)) ++i;
    if (i > start) words.push_back(s.substr(start, i - start));
  }
  return words;
}

core::Result<std::string> decode_value(std::string_view v) {
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i] == '+') {
      out.push_back(' ');
    } else if (v[i] == '%') {
      // Two digits must follow the "%": "%20" passes with 2 < 3, while "%4" is refused with 2 < 2.
      auto hex = i + 2 < v.size() ? from_hex(v.substr(i + 1, 2)) : std::nullopt;
      if (!hex) return core::fail("A broken %-escape in the link");
      out += *hex;
      i += 2;
    } else {
      out.push_back(v[i]);
    }
  }
  // Checked only once everything is decoded, since one character may be spread over several
  // escapes, as in "%C3%A9".
  if (!core::is_valid_utf8(out)) return core::fail("The link is not UTF-8");
  return out;
}

std::optional<std::string> env(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !core::is_valid_utf8(v)) return std::nullopt;
  return std::string(v);
}

}  // namespace

std::string_view trim_white_space(std::string_view text) { return trim_unicode(text); }

std::string canonicalize_pairing_code(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (const std::size_t n = space_at(text, i)) {
      i += n;
      continue;
    }
    char c = text[i++];
    if (c == '-') continue;
    // Upper-casing comes before the look-alike replacements, so small letters are covered as well:
    // "oil" becomes "OIL" and then "011". Other characters pass through for normalize_pairing_code
    // to judge.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == 'I' || c == 'L') c = '1';
    if (c == 'O') c = '0';
    out.push_back(c);
  }
  return out;
}

core::Result<std::string> normalize_pairing_code(std::string_view text) {
  std::string code = canonicalize_pairing_code(text);
  // I, L and O were already turned into digits, so U is the one letter that is refused here.
  const bool ok = code.size() == 10 && code.find_first_not_of(kPairingAlphabet) == std::string::npos;
  if (!ok) return core::fail("A pairing code is ten letters and digits, like ABCDE-FGHJK");
  return code;
}

bool is_loopback_url(std::string_view address) {
  const auto scheme_end = address.find("://");
  if (scheme_end == std::string_view::npos) return false;
  std::string_view rest = address.substr(scheme_end + 3);
  rest = rest.substr(0, rest.find('/'));
  std::string_view host;
  if (rest.starts_with('[')) {
    const auto close = rest.find(']');
    // For "[::1]:4780" the closing bracket is at index 4, so three characters from index 1 are
    // taken: "::1". Cutting at the first colon would leave nothing of such an address.
    host = rest.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
  } else {
    host = rest.substr(0, rest.find(':'));
  }
  if (host.empty()) return false;
  const std::string lower = core::to_lower_ascii(host);
  return lower == "localhost" || lower == "::1" || lower.starts_with("127.");
}

core::Result<std::string> normalize_host_url(std::string_view text) {
  const std::string_view given = trim_unicode(text);
  std::string s(trim_trailing(given, '/'));
  // "https://" loses its "://" to the slash trimming; it names no host, so it is refused rather
  // than read as a host called "https".
  if (given.find("://") != std::string_view::npos && s.find("://") == std::string::npos)
    return core::fail(fmt::format("{} is not an http:// or https:// address", given));
  if (s.find("://") == std::string::npos) s = "http://" + s;
  // The lower-case copy serves only the scheme test; the address is returned in the case it was
  // given.
  const std::string lower = core::to_lower_ascii(s);
  std::string_view rest = std::string_view(s).substr(s.find("://") + 3);
  rest = rest.substr(0, rest.find("://"));
  if ((!lower.starts_with("http://") && !lower.starts_with("https://")) || rest.empty())
    return core::fail(fmt::format("{} is not an http:// or https:// address", s));
  return s;
}

core::Result<PairLink> parse_pairing_link(std::string_view text) {
  const std::string_view trimmed = trim_unicode(text);
  if (!core::to_lower_ascii(trimmed).starts_with("vasdel:")) {
    const auto words = words_of(trimmed);
    if (words.empty()) return core::fail("Paste a vasdel:// link, or a host URL followed by its code");
    if (words.size() < 2)
      return core::fail("Add the pairing code after the URL, like http://192.168.1.20:4780 ABCDE-FGHJK");
    std::string joined;
    // All words after the first are joined, so a code pasted with a space in it, like "ABCDE
    // FGHJK", still works.
    for (std::size_t i = 1; i < words.size(); ++i) joined += words[i];
    auto code = normalize_pairing_code(joined);
    if (!code) return std::unexpected(code.error());
    auto url = normalize_host_url(words[0]);
    if (!url) return std::unexpected(url.error());
    PairLink link;
    link.code = *code;
    link.urls.push_back(*url);
    return link;
  }
  if (!trimmed.starts_with("vasdel://") && !trimmed.starts_with("VASDEL://"))
    return core::fail("Not a vasdel:// link");
  const std::string_view rest = trimmed.substr(9);
  const auto q = rest.find('?');
  if (q == std::string_view::npos) return core::fail("This link has no pairing details");
  if (trim_trailing(rest.substr(0, q), '/') != "pair") return core::fail("Not a pairing link");
  PairLink link;
  std::optional<std::string> version;
  bool has_code = false;
  for (auto piece : core::split(rest.substr(q + 1), '&')) {
    if (piece.empty()) continue;
    const auto eq = piece.find('=');
    const std::string_view key = piece.substr(0, eq);
    // A piece without "=" counts as having an empty value. Values of unknown keys are decoded too,
    // so a broken escape in one of them still refuses the link.
    auto value = decode_value(eq == std::string_view::npos ? std::string_view() : piece.substr(eq + 1));
    if (!value) return std::unexpected(value.error());
    if (key == "v") {
      version = *value;
    } else if (key == "url") {
      auto url = normalize_host_url(*value);
      if (!url) return std::unexpected(url.error());
      // Addresses add up in link order, whereas for the other fields a repeated key replaces the
      // earlier value.
      link.urls.push_back(*url);
    } else if (key == "code") {
      auto code = normalize_pairing_code(*value);
      if (!code) return std::unexpected(code.error());
      link.code = *code;
      has_code = true;
    } else if (key == "key") {
      link.key = *value;
    } else if (key == "name") {
      link.name = *value;
    } else if (key == "server") {
      link.server = *value;
    } else if (key == "relay") {
      link.relay = std::string(trim_trailing(*value, '/'));
    }
  }
  // Tested after the loop because "v" may stand anywhere in the query. A link without it is
  // refused as well, as an empty optional differs from "1".
  if (version != "1") return core::fail("This pairing link needs a newer vasdel desktop");
  if (!has_code) return core::fail("This link has no pairing code");
  // With no address the relay is the only way left, and it is accepted only together with the
  // host's key.
  if (link.urls.empty() && !(link.key && link.relay)) return core::fail("This link names no way to reach the host");
  return link;
}

std::string describe_unreachable(const std::vector<std::string>& attempts) {
  if (attempts.empty()) return "The host is unreachable";
  return fmt::format("The host is unreachable ({})", core::join(attempts, "; "));
}

std::string device_name() {
  std::optional<std::string> name = env("HOSTNAME");
  if (!name) name = env("COMPUTERNAME");
  if (name && !name->empty()) return *name;
  if (auto file = core::read_file("/etc/hostname", 4096)) {
    // The file usually ends in a newline, which the trim removes. If nothing usable remains, the
    // fixed name below applies, so the result is never empty.
    const std::string_view t = core::trim(*file);
    if (!t.empty() && core::is_valid_utf8(t)) return std::string(t);
  }
  return "vasdel desktop";
}

}  // namespace remote::pair
