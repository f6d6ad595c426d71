/*
 * Turns an agent's HTML page into a locked-down wrapper file on disk, and orders, filters and
 * labels the list of dashboards. `prepare_page` finds the temporary folder and hands over to
 * `prepare_page_in`, which checks the policy before it touches the disk, then wraps the page and
 * writes it. The private folder's path is the one piece of shared state, held for the whole
 * process behind a mutex. The list functions are pure and take the time and the pins from the
 * caller.
 */
#include "views/model/dashboards/dashboards.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>

#include <fmt/format.h>

#include "core/fs.hpp"
#include "core/text.hpp"
#include "core/unicode_case.hpp"
#include "views/model/relative_time/relative_time.hpp"

namespace state::dashboards {

namespace {

// Written in lower case because it is compared with text that has been lower-cased first. It stops
// before the content attribute, so it matches whatever the policy says.
constexpr std::string_view kMarker = "<meta http-equiv=\"content-security-policy\"";
// A srcdoc frame inherits the policy of the document around it, so this binds the page in addition
// to the page's own policy. Inline script and style must stay allowed: the guard script and the
// wrapper's style element depend on them as well as the page.
constexpr std::string_view kWrapperPolicy =
    "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; img-src data: blob:; font-src "
    "data:; media-src data: blob:; connect-src 'none'; frame-src 'none'; worker-src 'none'; object-src 'none'; "
    "form-action 'none'; base-uri 'none'";
// Takes the browser's peer-to-peer constructors away from the page: its policy cannot stop them.
constexpr std::string_view kGuardScript =
    "<script>for(const n of "
    "[\"RTCPeerConnection\",\"webkitRTCPeerConnection\",\"RTCDataChannel\",\"RTCRtpSender\",\"RTCRtpReceiver\","
    "\"RTCIceCandidate\",\"RTCSessionDescription\"])try{Object.defineProperty(window,n,{value:undefined,writable:"
    "false,configurable:false})}catch{}</script>";
// The pieces from here to `kTail` break off inside an open attribute or element, so they only form
// a document in the order `wrap_page` joins them.
constexpr std::string_view kHead =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><meta http-equiv=\"Content-Security-Policy\" content=\"";
constexpr std::string_view kAfterPolicy = "\"><meta name=\"referrer\" content=\"no-referrer\"><title>";
// The sandbox grants scripts but not the same origin, so the page runs in an opaque origin of its
// own.
constexpr std::string_view kAfterTitle =
    "</title><style>html,body{margin:0;height:100%}iframe{display:block;border:0;width:100%;height:100%}</style>"
    "</head><body><iframe sandbox=\"allow-scripts\" allow=\"\" referrerpolicy=\"no-referrer\" title=\"";
constexpr std::string_view kBeforeDoc = "\" srcdoc=\"";
constexpr std::string_view kTail = "\"></iframe></body></html>";

bool is_html_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

std::string errno_text(int err) { return std::strerror(err); }

// Where the guard script goes: after a byte-order mark, white space, the doctype and, when it
// stands first, the page's own policy element.
std::size_t split_point(std::string_view html) {
  // ASCII lower-casing keeps the byte count, so an index found in this copy also fits the original
  // text.
  const std::string lower = core::to_lower_ascii(html);
  std::string_view s = lower;
  std::size_t i = 0;
  if (s.starts_with("\xEF\xBB\xBF")) i = 3;
  auto skip_space = [&] {
    while (i < s.size() && is_html_space(s[i])) ++i;
  };
  auto skip_element = [&](std::string_view start) {
    if (s.substr(i).starts_with(start)) {
      const auto close = s.find('>', i);
      // An element that is never closed is not skipped; the script then goes in front of it.
      if (close != std::string_view::npos) i = close + 1;
    }
  };
  // For "<!doctype html>", a line break and "<html>" the walk ends at 16, just before "<html>".
  // Each step leaves the index alone when its element is absent.
  skip_space();
  skip_element("<!doctype");
  skip_space();
  skip_element(kMarker);
  return i;
}

struct PagesFolder {
  std::mutex mutex;
  // Empty until the first page is prepared; read and written only with the mutex held.
  std::optional<std::filesystem::path> path;
};
PagesFolder& pages_folder() {
  static PagesFolder folder;
  return folder;
}

// A folder of ours that is still there: a real folder (not a link) that we own.
bool still_ours(const std::filesystem::path& p) {
  struct stat st {};
  // lstat looks at a link itself and not at its target, so a link to a folder fails the directory
  // test.
  return ::lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

// mkdir fails on a name that exists in any form, so a folder somebody else put there is never
// adopted. Only that case earns another random name, up to eight tries; other errors end the
// search at once.
core::Result<std::filesystem::path> make_private_folder(const std::filesystem::path& temp_root) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    auto hex = core::random_hex_token(8);
    if (!hex) return std::unexpected(hex.error());
    const auto path = temp_root / ("vasdel-pages-" + *hex);
    if (::mkdir(path.c_str(), 0700) == 0) return path;
    if (errno != EEXIST) return core::fail(fmt::format("could not create {}: {}", path.string(), errno_text(errno)));
  }
  return core::fail("no free name for a private directory");
}

core::Result<std::filesystem::path> write_new_file(const std::filesystem::path& path, std::string_view contents) {
  // O_EXCL makes an existing name an error, so nothing is overwritten or written through a link.
  // The file is readable by the owner alone, and programs started later do not inherit the
  // descriptor.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return core::fail(fmt::format("could not create {}: {}", path.string(), errno_text(errno)));
  if (auto written = file_io::write_all(fd, contents); !written) {
    ::close(fd);
    return core::fail(fmt::format("could not write {}: {}", path.string(), written.error().message()));
  }
  // close can be the first call to report a failed write, so its result counts too.
  if (::close(fd) != 0) return core::fail(fmt::format("could not write {}: {}", path.string(), errno_text(errno)));
  return path;
}

}  // namespace

// One pass over the input, so the "&" of an entity just written is not escaped again.
std::string escape_html(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

bool declares_policy(std::string_view html) {
  // The cut at the window's end may split a character, hence the lossy decoding. The marker has to
  // lie wholly inside the window to count.
  const std::string head = core::to_lower_ascii(core::lossy_utf8(html.substr(0, kPolicyWindow)));
  return head.find(kMarker) != std::string::npos;
}

// "Q3 Report: Sales" with "1a2b3c4d" gives "Q3-Report-Sales-1a2b3c4d.html". Blanks and dots become
// a single "-", while other characters, "/" among them, are dropped, so a title cannot lead out of
// the folder.
std::string page_file_name(std::string_view title, std::string_view random8) {
  // Character by character: a blank of any script counts as a blank, as it does in the trim.
  const std::string_view trimmed = core::trim_unicode(title);
  std::string slug;
  for (std::size_t i = 0; i < trimmed.size() && slug.size() < 60;) {
    const char32_t c = core::decode_utf8(trimmed, i);
    // The range test comes first because isalnum is only defined for values that fit an unsigned
    // char.
    if (c < 0x80 && (std::isalnum(static_cast<unsigned char>(c)) || c == U'-' || c == U'_')) slug += static_cast<char>(c);
    else if (c == U'.' || core::is_unicode_space(c)) {
      if (!slug.empty() && slug.back() != '-') slug += '-';
    }
  }
  while (!slug.empty() && slug.back() == '-') slug.pop_back();
  // A title with nothing usable in it, such as one made up of symbols, still needs a name.
  if (slug.empty()) slug = "dashboard";
  return slug + "-" + std::string(random8) + ".html";
}

std::string wrap_page(std::string_view title, std::string_view html) {
  // Decoded before the split, so that the index and both halves refer to the same text.
  const std::string page = core::lossy_utf8(html);
  const std::size_t at = split_point(page);
  std::string inner;
  inner.reserve(page.size() + kGuardScript.size());
  // The guard has to stand before the page's own scripts, or they could take hold of the
  // constructors first.
  inner.append(page, 0, at).append(kGuardScript).append(page, at);
  const std::string t = escape_html(title);
  std::string out;
  out.append(kHead).append(kWrapperPolicy).append(kAfterPolicy).append(t).append(kAfterTitle).append(t);
  // Guard and page are escaped together; an unescaped quote would end the srcdoc attribute early.
  out.append(kBeforeDoc).append(escape_html(inner)).append(kTail);
  return out;
}

core::Result<std::filesystem::path> prepare_page_in(const std::filesystem::path& temp_root, std::string_view title,
                                                            std::string_view html) {
  if (!declares_policy(html)) return core::fail(std::string(kNoPolicyText));
  auto& folder = pages_folder();
  // Held until the file is written, so no other thread swaps the folder between the check and its
  // use.
  const std::lock_guard lock(folder.mutex);
  // A new folder is made on first use, for a different root, or when the old one is gone or no
  // longer ours.
  if (!folder.path || folder.path->parent_path() != temp_root || !still_ours(*folder.path)) {
    auto made = make_private_folder(temp_root);
    if (!made) return std::unexpected(made.error());
    folder.path = std::move(*made);
  }
  // Keeps pages with equal titles apart; should a name clash all the same, the write returns an
  // error.
  auto hex = core::random_hex_token(4);
  if (!hex) return std::unexpected(hex.error());
  return write_new_file(*folder.path / page_file_name(title, *hex), wrap_page(title, html));
}

core::Result<std::filesystem::path> prepare_page(std::string_view title, std::string_view html) {
  std::error_code ec;
  auto root = std::filesystem::temp_directory_path(ec);
  if (ec) return core::fail("no temporary folder: " + ec.message());
  return prepare_page_in(root, title, html);
}

std::string format_updated_label(std::int64_t updated_at_ms, std::int64_t now_ms) {
  const std::string r = relative_time::format_ago(updated_at_ms, now_ms);
  if (r == "now") return "Updated just now";
  // Only digits followed by a unit letter take "ago": "5m" becomes "Updated 5m ago", while "Mar 3"
  // ends in a digit and stays a plain date.
  const bool counted = r.size() >= 2 && std::string_view("dhmw").find(r.back()) != std::string_view::npos &&
                       std::all_of(r.begin(), r.end() - 1, [](char c) { return c >= '0' && c <= '9'; });
  return counted ? "Updated " + r + " ago" : "Updated " + r;
}

bool dashboard_sorts_before(const records::Dashboard& a, const records::Dashboard& b,
                            const std::unordered_set<std::string_view>& pinned) {
  if (!pinned.empty()) {
    const bool pa = pinned.contains(a.id), pb = pinned.contains(b.id);
    if (pa != pb) return pa;
  }
  if (a.created_at != b.created_at) return a.created_at > b.created_at;
  return a.title < b.title;
}

std::vector<records::Dashboard> select_dashboards_by_query(const std::vector<records::Dashboard>& dashboards,
                                                           std::string_view lowered_query) {
  std::vector<records::Dashboard> out;
  for (const auto& d : dashboards)
    if (lowered_query.empty() || core::to_lower_unicode(d.title).find(lowered_query) != std::string::npos)
      out.push_back(d);
  return out;
}

FilteredDashboards filter_and_order(const std::vector<records::Dashboard>& dashboards,
                                               const std::vector<std::string>& pinned_ids, std::string_view search,
                                               bool show_when_empty) {
  const std::string needle = core::to_lower_unicode(core::trim_unicode(search));
  FilteredDashboards out;
  out.shown = select_dashboards_by_query(dashboards, needle);
  // The views point into `pinned_ids`, which outlives this set.
  const std::unordered_set<std::string_view> pinned(pinned_ids.begin(), pinned_ids.end());
  std::ranges::stable_sort(out.shown, [&](const auto& a, const auto& b) { return dashboard_sorts_before(a, b, pinned); });
  // An empty section appears only on request, with no search text and no dashboards at all; a
  // search without hits hides it.
  out.show_section = !out.shown.empty() || (show_when_empty && needle.empty() && dashboards.empty());
  return out;
}

}  // namespace state::dashboards
