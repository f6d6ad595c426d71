/*
 * Works out the words, flags and stored texts the app settings page shows, from the host's records
 * and without touching a view. The two `records` methods word the update state and a running
 * update, while the `describe_` functions turn each tool's own status into the common
 * `ToolStatus`. Nothing is kept between calls, so every result depends on the arguments and the
 * compiled-in catalogue or theme helpers.
 */
#include "views/pages/app_settings/settings_rules.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

#include "core/error.hpp"
#include "core/text.hpp"
#include "theme/colors.hpp"
#include "views/blocks/settings_rows.hpp"
#include "views/pages/app_settings/optimization_text/optimization_text.hpp"
#include "views/model/relative_time/relative_time.hpp"
#include "views/sidebar/settings_nav.hpp"

std::string records::UpdateStatus::describe_install() const {
  const UpdateStatus& s = *this;
  std::string kind;
  // A reported install mode wins; without one, `enabled` stands in for it. `update_conditions`
  // picks `can_check` by the same precedence.
  if (s.install_mode) kind = *s.install_mode == "checkout" ? "Source checkout" : "Installed package";
  else kind = s.enabled ? "Installed package" : "Source checkout";
  std::string state;
  // The order matters: each test assumes the ones before it failed, and `latest` is dereferenced
  // only after the branch for a missing one. An enabled package, checked, with release 1.4.0
  // available reads "Installed package · 1.4.0 is available".
  if (!s.enabled) state = "update it with git";
  else if (!s.checked_at) state = "not checked yet";
  else if (!s.latest)
    state = "no release could be read: checking needs the GitHub CLI (gh) signed in on the host with access to vasdel";
  else if (s.update_available) state = s.latest->version + " is available";
  else state = "up to date";
  return kind + " \u00b7 " + state;
}

std::string records::SelfUpdateProgress::describe_phase() const {
  const SelfUpdateProgress& p = *this;
  if (p.phase == "waiting") return "Waiting for the command below";
  if (p.phase == "verifying") return "Checking the files against the release's SHA256SUMS";
  if (p.phase == "installing") return p.prompt ? "Installing: enter your password in the prompt" : "Installing";
  if (p.phase == "restarting") return "Restarting into " + p.version;
  if (p.phase == "downloading") {
    // Written as a negation so that a NaN total is caught along with zero and negative ones; the
    // clamp below needs an upper bound that is not under 0.
    if (!(p.total > 0)) return "Downloading";
    constexpr double kMiB = 1048576.0;
    const double received = std::clamp(p.received, 0.0, p.total);
    // 5242880 bytes received of 20971520 read "Downloading 5.0 MB of 20.0 MB".
    return fmt::format("Downloading {:.1f} MB of {:.1f} MB", received / kMiB, p.total / kMiB);
  }
  // Reached by "failed" and by any phase not matched above.
  return "Updating to " + p.version + " failed";
}

namespace views::pages::app_settings {

state::settings_nav::Page page_for_section(AppSettingsSection section) {
  // The full qualification picks the catalogue's function; the bare name would call this one
  // again. `out` is a copy, so the texts set below leave the catalogue as it was.
  state::settings_nav::Page out = views::sidebar::settings_nav::page_for_section(section);
  if (section == AppSettingsSection::appearance_themes) {
    out.label = "Themes";
    out.description = "Every theme past System, Dark and Light, kept on this computer. A click applies one";
  }
  return out;
}

std::uint32_t agent_limit_maximum(const std::optional<records::MachineCapacity>& capacity) {
  return capacity ? capacity->max_limit : 64u;
}

std::string agent_limit_message(std::uint32_t maximum) { return fmt::format("A whole number from 1 to {}.", maximum); }

std::optional<std::string> stored_color_text(std::string_view kit_text) {
  // Seven characters are the "#" and six digits, so "#1A2B3CFF" is parsed as "#1A2B3C". A shorter
  // text goes to the parser whole.
  const auto rgb = theme::parse_hex_color(kit_text.substr(0, std::min<std::size_t>(7, kit_text.size())));
  if (!rgb) return std::nullopt;
  return theme::format_hex_color(*rgb);
}

// The settings row shows the memory tool in the words every other place uses for it.
ToolStatus describe_ai_memory_status(const records::AgentMemoryStatus& s) {
  auto described = s.describe();
  std::optional<std::string> hint;
  if (described.hint) hint.emplace(*described.hint);
  return {std::string(described.title), std::move(described.message), static_cast<StatusKind>(described.tone),
          std::move(hint)};
}

// The settings row shows the same words as every other place that describes rtk.
ToolStatus describe_rtk_status(const records::RtkStatus& s) {
  auto text = s.describe();
  // The tone is carried over by number, 0 to 2, so `StatusKind` must keep the numbering of
  // `OptimizationStatusText::tone`; the cast hides a mismatch.
  return {std::move(text.label), std::move(text.detail), static_cast<StatusKind>(text.tone), std::move(text.hint)};
}

std::optional<std::string> caveman_level(const std::optional<std::optional<std::string>>& stored) {
  // Both layers of the optional must hold something before the text is read.
  if (!stored || !*stored) return std::nullopt;
  if (**stored == "caveman" || **stored == "ultracave") return **stored;
  return std::nullopt;
}

UpdateConditions update_conditions(const records::UpdateStatus* s) {
  UpdateConditions c;
  // No status yet leaves every condition false.
  if (!s) return c;
  c.can_check = s->install_mode ? *s->install_mode != "checkout" : s->enabled;
  // `latest` is part of the test, so a true flag also means there is a release to read. Without
  // one, this and `up_to_date` are both false.
  c.newer_release = s->enabled && s->update_available && s->latest;
  c.up_to_date = s->latest && s->enabled && !s->update_available;
  const bool progress = s->self_update && s->self_update->progress;
  c.failed_install = progress && s->self_update->progress->phase == "failed";
  // Any progress whose phase is not "failed" counts as installing, so exactly one of the two flags
  // is true while there is progress.
  c.installing = progress && s->self_update->progress->phase != "failed";
  return c;
}

namespace {

// Unix milliseconds of an RFC 3339 date-time: date, "T", "t" or a space, time, an optional
// fraction, then "Z" or an offset.
std::optional<std::int64_t> parse_rfc3339_ms(std::string_view t) {
  auto digits = [&](std::size_t at, std::size_t n) -> std::optional<int> {
    // The bound is checked before any character is read, so a text that ends early gives none.
    if (at + n > t.size()) return std::nullopt;
    int v = 0;
    for (std::size_t i = at; i < at + n; ++i) {
      if (t[i] < '0' || t[i] > '9') return std::nullopt;
      v = v * 10 + (t[i] - '0');
    }
    return v;
  };
  auto year = digits(0, 4), month = digits(5, 2), day = digits(8, 2), hour = digits(11, 2), minute = digits(14, 2),
       second = digits(17, 2);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  // These indexes are in range because the seconds at 17 and 18 were read above, which proves at
  // least 19 characters.
  if (t[4] != '-' || t[7] != '-' || (t[10] != 'T' && t[10] != 't' && t[10] != ' ') || t[13] != ':' || t[16] != ':')
    return std::nullopt;
  // Second 60 is let through for leap seconds and counts as the first second of the next minute.
  if (*month < 1 || *month > 12 || *day < 1 || *day > 31 || *hour > 23 || *minute > 59 || *second > 60)
    return std::nullopt;
  std::size_t i = 19;
  double fraction = 0;
  if (i < t.size() && t[i] == '.') {
    ++i;
    double scale = 0.1;
    const std::size_t start = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
      fraction += (t[i] - '0') * scale;
      scale /= 10;
      ++i;
    }
    // A dot must be followed by at least one digit.
    if (i == start) return std::nullopt;
  }
  int offset_minutes = 0;
  if (i < t.size() && (t[i] == 'Z' || t[i] == 'z')) {
    ++i;
  } else if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    auto oh = digits(i + 1, 2), om = digits(i + 4, 2);
    if (!oh || !om || i + 3 >= t.size() || t[i + 3] != ':') return std::nullopt;
    // "+02:30" gives 150 minutes, which are subtracted below because local time ahead of UTC is
    // later on the clock.
    offset_minutes = (*oh * 60 + *om) * (t[i] == '-' ? -1 : 1);
    i += 6;
  } else {
    return std::nullopt;
  }
  if (i != t.size()) return std::nullopt;
  // Days from the civil date (proleptic Gregorian).
  const int y = *year - (*month <= 2 ? 1 : 0);
  // Years start in March here, which puts the leap day last. The negative branch makes the
  // division round down, so January of year 0 (y = -1) falls in era -1.
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int mp = (*month + 9) % 12;
  const int doy = (153 * mp + 2) / 5 + *day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era is 400 years or 146097 days, and 719468 shifts day 0 to 1970-01-01. For that date era
  // is 4, yoe 369, doy 306 and doe 135080, so 584388 + 135080 - 719468 = 0.
  const std::int64_t days = static_cast<std::int64_t>(era) * 146097 + doe - 719468;
  const std::int64_t secs = days * 86400 + *hour * 3600 + *minute * 60 + *second - offset_minutes * 60;
  // The fraction is cut to whole milliseconds: ".5" adds 500.
  return secs * 1000 + static_cast<std::int64_t>(fraction * 1000);
}

}  // namespace

std::optional<std::string> release_date(const std::optional<std::string>& published_at) {
  if (!published_at) return std::nullopt;
  auto ms = parse_rfc3339_ms(*published_at);
  if (!ms) return std::nullopt;
  return state::relative_time::format_month_day(*ms);
}

}  // namespace views::pages::app_settings
