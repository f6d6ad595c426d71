#include "support/fake_host_scale.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include <fmt/format.h>

#include "core/text.hpp"
#include "json/json.hpp"

namespace test_support {

namespace {

using json::Value;

// Collections whose entries are large and only ever read one at a time: a copy reads the
// original's entry through an alias rather than holding a copy of its own.
// A space's copy reads its original's codebase graph and listing the same way: grown below to the
// scale, a thousand spaces each holding their own would make a hundredfold host gigabytes large.
constexpr std::array kShared{"pull-request-lines", "check-logs", "codebase-graph", "codebase-files"};
// The members that give an element its identity: an element whose identity a copy renames is
// copied; any other element is looked into for elements that are.
constexpr std::array kIdentity{"id",      "spaceId",    "conversationId", "paneId", "tabId",
                               "path",    "documentId", "issueId",        "source", "target"};
// Short lists inside a record that a copy cuts to a varied length, now and then to nothing.
constexpr std::array kTrimmed{"steps", "comments", "activity", "processes", "containers", "builds",
                              "writtenPaths", "labelIds", "summaryParagraphs"};
// Members whose value, when it is a space's or group's name, is renamed with it.
constexpr std::array kNamed{"name", "repoName", "spaceName", "label"};
// Members besides "title" whose value is a title a user reads when it has a blank in it (a
// process's or runner's name has none).
constexpr std::array kTitled{"name", "label"};

template <std::size_t N>
bool among(const std::array<const char*, N>& names, std::string_view key) {
  return std::any_of(names.begin(), names.end(), [&](const char* n) { return key == n; });
}

std::uint64_t mix(std::uint64_t h, std::string_view text) {
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  return h;
}

std::uint64_t pick(std::uint64_t seed, std::size_t copy, std::string_view text) {
  std::uint64_t h = mix(14695981039346656037ull ^ (seed * 0x9e3779b97f4a7c15ull), text);
  h = (h ^ copy) * 1099511628211ull;
  h ^= h >> 29;
  return h * 0xbf58476d1ce4e5b9ull;
}

constexpr std::array kVerbs{"Fix", "Add", "Speed up", "Refactor", "Document", "Test", "Remove",
                            "Rename", "Migrate", "Cache", "Retry", "Profile", "Simplify", "Log"};
constexpr std::array kObjects{"the login timeout", "the checkout flow", "the search index", "avatar uploads",
                              "the billing export", "the session store", "the rate limiter", "dark mode",
                              "webhook retries", "the CSV import", "the audit log", "invite emails",
                              "the release notes", "flaky integration tests", "the onboarding tour",
                              "the settings page", "push notifications", "the GraphQL schema",
                              "database migrations", "the feature flags", "image thumbnails",
                              "the password reset", "the team invitations", "the status page"};
constexpr std::array kQualifiers{"", " on slow networks", " for large workspaces", " behind a flag",
                                 " in the mobile app", " after the schema change", " before the release",
                                 " for enterprise customers", " on Windows", " in CI"};
constexpr std::array kForeign{"Übersetzung der Einstellungen ins Deutsche",
                              "Corriger l’export CSV des factures (é, à, ç)",
                              "日本語の検索結果を正しく並べる",
                              "Поддержка кириллицы в именах файлов",
                              "Emoji in commit messages 🚀✨ break the changelog",
                              "واجهة من اليمين إلى اليسار في الشريط الجانبي",
                              "Διόρθωση της μορφής ημερομηνίας",
                              "修复中文文件名的上传",
                              "Ärger mit Umlauten: Größe, Maß, Öl",
                              "한국어 입력기에서 글자가 두 번 입력됨"};
constexpr std::array kProjects{"billing", "search-indexer", "mobile-ios", "android-app", "docs-site",
                               "payments-gateway", "auth-service", "data-pipeline", "admin-console",
                               "notifications", "analytics", "design-system", "infra", "ml-ranking",
                               "support-bot", "edge-proxy", "checkout", "inventory", "crm-sync",
                               "status-page", "café-menu", "données-clients", "日本語サイト",
                               "überwachung", "customer-onboarding-experience-redesign-2027-q1", "x"};
constexpr std::array kBranches{"fix-flaky-login", "feat-csv-import", "perf-search", "chore-deps",
                               "docs-api", "feat-dark-mode", "fix-upload-retry", "refactor-session",
                               "spike-graphql", "release-2.4", "hotfix-billing-rounding",
                               "experiment-very-long-branch-name-for-the-new-onboarding-checklist"};
// What a copy's agent ran last (the first: what the original ran), some of it long.
constexpr std::array kCommands{"", "npm test", "cargo build --release", "git rebase origin/main", "pytest -k login -x",
                               "make lint", "rg -n \"TODO\" src", "docker compose up -d db", "git status",
                               "npx playwright test tests/e2e/checkout.test.ts --project=chromium --retries=2 --reporter=line"};
// Where a copy's terminal that belongs to no space was opened (the first: where the original was).
constexpr std::array kFolders{"", "/scratch", "/Downloads", "/src/experiments", "/notes", "/Téléchargements",
                              "/ドキュメント", "/src/throwaway-prototypes/customer-onboarding-checklist-redesign-2027"};
constexpr std::array kGroups{"Platform", "Clients", "Growth", "Internal tools", "Data", "Experiments",
                             "Équipe mobile", "Archive", "Customer-facing services and integrations"};

std::string title_for(std::uint64_t h) {
  const std::uint64_t kind = h % 20;
  if (kind < 2) return kForeign[(h >> 8) % kForeign.size()];
  std::string t = fmt::format("{} {}{}", kVerbs[(h >> 8) % kVerbs.size()], kObjects[(h >> 16) % kObjects.size()],
                              kQualifiers[(h >> 24) % kQualifiers.size()]);
  if (kind == 2)  // a long one, as a user writes who puts the whole plan in the title
    t += fmt::format(", then fix {} and update {} so that the nightly run stops timing out for the larger customers",
                     kObjects[(h >> 36) % kObjects.size()], kObjects[(h >> 40) % kObjects.size()]);
  return t;
}

std::string slug(std::string_view name) {
  std::string out;
  for (char c : name) out += (c == ' ' || c == '/') ? '-' : c;
  return out;
}

std::string dirname(std::string_view path) {
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? std::string_view() : path.substr(0, slash));
}

struct Space {
  std::string id, name, path;
  bool worktree = false;
};

void collect_spaces(const Value& v, std::vector<Space>& out) {
  if (v.is_array()) {
    for (const auto& e : v.as_array()) collect_spaces(e, out);
    return;
  }
  if (!v.is_object()) return;
  const auto& o = v.as_object();
  const Value* id = o.find("id");
  const Value* path = o.find("path");
  const Value* name = o.find("name");
  if (id && id->is_string() && path && path->is_string() && name && name->is_string()) {
    const Value* kind = o.find("kind");
    out.push_back(Space{std::string(id->as_string()), std::string(name->as_string()),
                        std::string(path->as_string()), kind && kind->is_string() && kind->as_string() == "worktree"});
  }
  for (const auto& m : o)
    if (m.key != "id") collect_spaces(m.value, out);
}

void collect_ids(const Value& v, std::set<std::string>& ids) {
  if (v.is_array()) {
    for (const auto& e : v.as_array()) collect_ids(e, ids);
  } else if (v.is_object()) {
    for (const auto& m : v.as_object()) {
      // A record's id is numbered or made of words ("w-acme-api"); a bare word ("default",
      // "plan") is a choice's name, which other texts use in their own sense.
      if (m.key == "id" && m.value.is_string() &&
          m.value.as_string().find_first_of("-0123456789") != std::string_view::npos)
        ids.insert(std::string(m.value.as_string()));
      collect_ids(m.value, ids);
    }
  }
}

// The ids of a collection's own records: the elements of its list, or of each of its lists by
// workspace ("issues": {"w-acme": [...]}). The ids deeper in are what those records name.
void record_ids(const Value& collection, std::set<std::string>& ids) {
  const auto of_list = [&](const Value& list) {
    if (!list.is_array()) return;
    for (const auto& e : list.as_array())
      if (const Value* id = e.is_object() ? e.as_object().find("id") : nullptr; id && id->is_string())
        ids.insert(std::string(id->as_string()));
  };
  of_list(collection);
  if (collection.is_object())
    for (const auto& m : collection.as_object()) of_list(m.value);
}

// The highest "position" that orders a list (a fraction, as an issue's or document's is).
double highest_position(const Value& v) {
  double top = 0;
  if (v.is_array()) {
    for (const auto& e : v.as_array()) top = std::max(top, highest_position(e));
  } else if (v.is_object()) {
    for (const auto& m : v.as_object()) {
      if (m.key == "position" && m.value.kind() == Value::Kind::Float) top = std::max(top, m.value.as_float());
      top = std::max(top, highest_position(m.value));
    }
  }
  return top;
}

// The ids of the records that are not copied.
void fixed_ids(const Value& root, std::set<std::string>& fixed) {
  const auto& o = root.as_object();
  auto ids_of = [&](const Value* list) {
    if (!list || !list->is_array()) return;
    for (const auto& e : list->as_array())
      if (const Value* id = e.is_object() ? e.as_object().find("id") : nullptr; id && id->is_string())
        fixed.insert(std::string(id->as_string()));
  };
  ids_of(o.find("workspaces"));
  ids_of(o.find("hosts"));
  if (const Value* labels = o.find("issue-labels"); labels && labels->is_object())
    for (const auto& m : labels->as_object()) ids_of(&m.value);
  if (const Value* runners = o.find("runners"); runners && runners->is_object()) {
    if (const Value* hosts = runners->as_object().find("hosts"); hosts && hosts->is_array())
      for (const auto& h : hosts->as_array())
        if (const Value* host = h.is_object() ? h.as_object().find("host") : nullptr)
          if (const Value* id = host->is_object() ? host->as_object().find("id") : nullptr; id && id->is_string())
            fixed.insert(std::string(id->as_string()));
  }
}

// The highest number of the "ABC-12" identifiers.
std::uint64_t highest_identifier(const Value& v) {
  std::uint64_t top = 0;
  if (v.is_array()) {
    for (const auto& e : v.as_array()) top = std::max(top, highest_identifier(e));
  } else if (v.is_object()) {
    for (const auto& m : v.as_object()) {
      if (m.key == "identifier" && m.value.is_string()) {
        const std::string_view s = m.value.as_string();
        const auto dash = s.rfind('-');
        if (dash != std::string_view::npos) top = std::max<std::uint64_t>(top, std::strtoull(std::string(s.substr(dash + 1)).c_str(), nullptr, 10));
      }
      top = std::max(top, highest_identifier(m.value));
    }
  }
  return top;
}

// One copy's renaming of ids, paths, names and titles.
class Copy {
 public:
  Copy(std::size_t copy, std::uint64_t seed, const std::set<std::string>& ids, const std::vector<Space>& spaces,
       const std::vector<std::string>& groups, std::uint64_t identifier_step, double position_step, std::size_t copies,
       std::set<std::string>& used_paths, std::set<std::string>& used_places)
      : copy_(copy),
        seed_(seed),
        ids_(ids),
        identifier_step_(identifier_step),
        position_step_(position_step),
        // Each copy happened a while before the sample, by whole minutes up to two hours per copy
        // (a host of 200,000 issues has years of them): its records keep their times among
        // themselves, and copies seldom share a time.
        time_shift_(static_cast<std::int64_t>(1 + (pick(seed, copy, "times") >> 16) % (copies * 120)) * 60'000),
        used_places_(used_places) {
    auto sorted = spaces;
    std::sort(sorted.begin(), sorted.end(), [](const Space& a, const Space& b) { return a.path.size() < b.path.size(); });
    for (const auto& s : sorted) {
      const bool named_here = !names_.contains(s.name);
      if (named_here) {
        const std::uint64_t h = pick(seed_, copy_, s.name);
        names_[s.name] = s.worktree ? kBranches[h % kBranches.size()] : kProjects[h % kProjects.size()];
      }
      const std::string base = path_text(dirname(s.path)) + "/" + slug(names_[s.name]);
      std::string path = base;
      std::size_t clone = 1;
      for (std::size_t n = 2; !used_paths.insert(path).second; ++n) path = fmt::format("{}-{}", base, clone = n);
      // A second clone of a repository in the same folder is named after its folder ("billing-2"),
      // as a host names a repository: two spaces of one name would read alike in every list that
      // offers them. Worktrees keep their branch's name, which other repositories share.
      if (named_here && clone > 1 && !s.worktree) names_[s.name] = fmt::format("{}-{}", names_[s.name], clone);
      paths_.emplace_back(s.path, path);
      std::sort(paths_.begin(), paths_.end(), [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    }
    for (const auto& g : groups) names_.emplace(g, kGroups[pick(seed_, copy_, g) % kGroups.size()]);
  }

  bool has_id(std::string_view s) const { return ids_.contains(std::string(s)); }

  std::string id(std::string_view s) const { return fmt::format("{}-{}", s, copy_ + 1); }

  // A path under a space's folder, moved under the copy's.
  std::string path_text(std::string_view s) const {
    for (const auto& [from, to] : paths_)
      if (s.starts_with(from) && (s.size() == from.size() || s[from.size()] == '/'))
        return to + std::string(s.substr(from.size()));
    return std::string(s);
  }

  // A text the copy renames: an id, a key made of ids ("{space}/{number}"), a path.
  std::string text(std::string_view s) const {
    if (has_id(s)) return id(s);
    if (s.starts_with('/')) return path_text(s);
    if (s.find('/') != std::string_view::npos) {
      std::string out;
      bool changed = false;
      std::size_t start = 0;
      while (true) {
        const auto slash = s.find('/', start);
        const std::string_view part = s.substr(start, slash == std::string_view::npos ? s.npos : slash - start);
        if (has_id(part)) {
          out += id(part);
          changed = true;
        } else {
          out += part;
        }
        if (slash == std::string_view::npos) break;
        out += '/';
        start = slash + 1;
      }
      if (changed) return out;
    }
    return std::string(s);
  }

  bool renames_identity(const Value& e) const {
    if (e.is_string()) return text(e.as_string()) != e.as_string();
    if (!e.is_object()) return false;
    for (const auto& m : e.as_object())
      if (among(kIdentity, m.key) && m.value.is_string() && text(m.value.as_string()) != m.value.as_string())
        return true;
    return false;
  }

  Value copied(const Value& v, std::string_view key = {}) const {
    if (v.is_string()) return member_text(key, v.as_string());
    if (v.is_number() && key == "pid" && v.kind() == Value::Kind::Unsigned)
      return Value(v.as_unsigned() + copy_ * 10007);
    if (v.is_number() && key == "number" && current_identifier_ && v.kind() == Value::Kind::Unsigned)
      return Value(v.as_unsigned() + copy_ * identifier_step_);
    // A list's own order (an issue's or document's place among its kind) goes on after the
    // original's, copy by copy, as the identifiers do; a queue's place (a whole number) stays.
    if (key == "position" && v.kind() == Value::Kind::Float) return Value(v.as_float() + copy_ * position_step_);
    if (const auto at = time_of(key, v)) return Value(static_cast<std::uint64_t>(*at - time_shift_));
    if (v.is_array()) {
      json::Array out;
      const auto& in = v.as_array();
      std::size_t keep = in.size();
      if (among(kTrimmed, key) && !in.empty()) {
        const std::uint64_t h = pick(seed_, copy_, fmt::format("{}{}", key, in.size()));
        keep = h % 5 == 0 ? 0 : 1 + (h >> 8) % in.size();
      }
      out.reserve(keep);
      for (std::size_t i = 0; i < keep; ++i) out.push_back(copied(in[i]));
      return out;
    }
    if (v.is_object()) {
      json::Object out;
      const bool saved = current_identifier_;
      current_identifier_ = v.as_object().contains("identifier");
      for (const auto& m : v.as_object()) out.insert(text(m.key), copied(m.value, m.key));
      current_identifier_ = saved;
      return out;
    }
    return v;
  }

 private:
  std::string member_text(std::string_view key, std::string_view s) const {
    if (key == "identifier") {
      const auto dash = s.rfind('-');
      if (dash != std::string_view::npos) {
        const std::uint64_t n = std::strtoull(std::string(s.substr(dash + 1)).c_str(), nullptr, 10);
        return fmt::format("{}-{}", s.substr(0, dash), n + copy_ * identifier_step_);
      }
    }
    if (among(kNamed, key))
      if (auto it = names_.find(std::string(s)); it != names_.end()) return it->second;
    if (key == "title" || (among(kTitled, key) && s.find(' ') != std::string_view::npos))
      return title_for(pick(seed_, copy_, s));
    if (key == "lastCommand") return ran(s);
    // A request is known by its address: each copy's is its own, on a repository of the copy's.
    if (auto own = request_address(s)) return *own;
    // An agent's last shell step names the command it ran last, so the two change together.
    if (key == "lastAction" && s.starts_with(kShellStep)) return std::string(kShellStep) + ran(s.substr(kShellStep.size()));
    std::string out = text(s);
    if (key == "folder" && out == s && s.starts_with('/')) return place_of_own(s);
    return out;
  }

  static constexpr std::string_view kShellStep = "Bash: ";

  // A moment in milliseconds ("createdAt", an activity's "at"); a time to come ("resetsAt") is
  // left as it is, as it stays ahead of the sample's own now.
  static std::optional<std::int64_t> time_of(std::string_view key, const Value& v) {
    if (v.kind() != Value::Kind::Unsigned || !(key == "at" || (key.ends_with("At") && key != "resetsAt")))
      return std::nullopt;
    // A count or a length under such a name is no moment: moments are past 1973.
    if (v.as_unsigned() < 100'000'000'000u) return std::nullopt;
    return static_cast<std::int64_t>(v.as_unsigned());
  }

  // A forge request's address ("https://github.com/acme/api/pull/77") with the copy's number on
  // its repository ("…/acme/api-2/pull/77"); nothing for any other text.
  std::optional<std::string> request_address(std::string_view s) const {
    if (!s.starts_with("https://") && !s.starts_with("http://")) return std::nullopt;
    for (const std::string_view marker : {"/-/merge_requests/", "/merge_requests/", "/pull/"})
      if (const auto at = s.find(marker); at != std::string_view::npos)
        return fmt::format("{}-{}{}", s.substr(0, at), copy_ + 1, s.substr(at));
    return std::nullopt;
  }

  // What the copy's agent ran last in place of `command`.
  std::string ran(std::string_view command) const {
    const std::string_view picked = kCommands[(pick(seed_, copy_, command) >> 40) % kCommands.size()];
    return std::string(picked.empty() ? command : picked);
  }

  // A folder under no space (a terminal opened in the home folder) is a place of its own in each
  // copy, as a user's terminals are: its row, named after the folder's last part, is named like
  // no other terminal's (a hundred rows of five names are no host's).
  std::string place_of_own(std::string_view folder) const {
    // The same folder named twice in one copy is one place.
    if (const auto it = places_.find(std::string(folder)); it != places_.end()) return it->second;
    return places_[std::string(folder)] = pick_place(folder);
  }

  std::string pick_place(std::string_view folder) const {
    const auto last_part = [](std::string_view path) { return std::string(path.substr(path.rfind('/') + 1)); };
    used_places_.insert(last_part(folder));
    constexpr std::array kSuffixes{"", "-old", "-review", "-repro", "-bench", "-fork", "-tmp"};
    const std::size_t places = kFolders.size() - 1 + kProjects.size() * kSuffixes.size();
    const std::uint64_t h = pick(seed_, copy_, folder) >> 32;
    const auto candidate = [&](std::size_t i) {
      if (i < kFolders.size() - 1) return std::string(kFolders[i + 1]);
      i -= kFolders.size() - 1;
      return fmt::format("/src/{}{}", kProjects[i % kProjects.size()], kSuffixes[i / kProjects.size()]);
    };
    // A name too long for the row keeps no suffix: cut short, two such rows would read alike.
    const auto reads_alike = [&](std::size_t i) {
      if (i < kFolders.size() - 1) return false;
      i -= kFolders.size() - 1;
      return i >= kProjects.size() && std::string_view(kProjects[i % kProjects.size()]).size() > 24;
    };
    for (std::size_t step = 0; step < places; ++step) {
      if (reads_alike((h + step) % places)) continue;
      std::string place = candidate((h + step) % places);
      if (used_places_.insert(last_part(place)).second) return std::string(folder) + place;
    }
    // More terminals than the names: numbered clones, as a user makes them ("billing-2").
    const std::string base = std::string(folder) + candidate(h % places);
    for (std::size_t n = 2;; ++n) {
      std::string place = fmt::format("{}-{}", base, n);
      if (used_places_.insert(last_part(place)).second) return place;
    }
  }

  std::size_t copy_;
  std::uint64_t seed_;
  const std::set<std::string>& ids_;
  std::uint64_t identifier_step_;
  double position_step_;
  std::int64_t time_shift_;
  std::map<std::string, std::string> names_;
  std::vector<std::pair<std::string, std::string>> paths_;  // longest first
  std::set<std::string>& used_places_;                      // shared by every copy
  mutable std::map<std::string, std::string> places_;       // the copy's place of each folder
  mutable bool current_identifier_ = false;
};

struct Scaler {
  std::vector<Copy> copies;
  json::Object aliases;  // collection -> {copy key -> original key}

  // Copies, inside `v`, every element and keyed entry whose identity the copies rename; looks
  // into the others for more.
  void grow(Value& v, std::string_view key, std::string_view collection) {
    if (v.is_array()) {
      auto& items = v.as_array();
      const bool runners = key == "runners";
      std::vector<std::size_t> copied;
      for (std::size_t i = 0; i < items.size(); ++i) {
        const bool runner = runners && items[i].is_object() && items[i].as_object().contains("name");
        if (runner || copies.front().renames_identity(items[i])) {
          copied.push_back(i);
        } else {
          grow(items[i], {}, collection);
        }
      }
      const std::size_t originals = items.size();
      items.reserve(originals + copied.size() * copies.size());
      for (const auto& c : copies)
        for (std::size_t i : copied) {
          Value copy = c.copied(items[i]);
          if (runners && copy.is_object())
            if (Value* name = copy.as_object().find("name"); name && name->is_string())
              *name = Value(c.id(name->as_string()));
          items.push_back(std::move(copy));
        }
      return;
    }
    if (!v.is_object()) return;
    auto& o = v.as_object();
    const bool shared = std::any_of(kShared.begin(), kShared.end(), [&](const char* n) { return collection == n; }) &&
                        key == collection;
    std::vector<std::size_t> copied;
    for (std::size_t i = 0; i < o.members().size(); ++i) {
      auto& m = o.members()[i];
      if (copies.front().text(m.key) != m.key.view()) {
        copied.push_back(i);
      } else {
        grow(m.value, m.key, collection.empty() ? std::string_view(m.key) : collection);
      }
    }
    json::Object* alias = nullptr;
    if (shared && !copied.empty()) {
      aliases.insert(collection, json::Object{});
      alias = &aliases.find(collection)->as_object();
    }
    std::vector<json::Member> added;
    for (const auto& c : copies)
      for (std::size_t i : copied) {
        const auto& m = o.members()[i];
        if (alias) {
          alias->insert(c.text(m.key), Value(m.key.view()));
        } else {
          added.push_back(json::Member{json::Key(c.text(m.key)), c.copied(m.value, m.key)});
        }
      }
    // The copies' keys are new ones: appended without a look for each among the others.
    for (auto& m : added) o.members().push_back(std::move(m));
  }
};

std::size_t count_spaces(const Value& v) {
  std::size_t n = 0;
  if (v.is_array()) {
    for (const auto& e : v.as_array()) n += count_spaces(e);
  } else if (v.is_object()) {
    const auto& o = v.as_object();
    if (o.contains("kind") && o.contains("path") && o.contains("id")) ++n;
    for (const auto& m : o) n += count_spaces(m.value);
  }
  return n;
}

// A host reads at most this many source files of a space for its codebase graph, and says so.
constexpr std::size_t kGraphFileCap = 5000;

constexpr std::array kModuleFolders{"packages", "services", "libs", "apps", "modules", "tools"};
constexpr std::array kModuleNames{
    "billing",  "search",    "auth",       "notifications", "payments", "checkout", "inventory", "analytics",
    "reporting", "webhooks", "scheduler",  "storage",       "gateway",  "profiles", "messaging", "media",
    "exports",  "imports",   "onboarding", "admin",         "audit",    "flags",    "pricing",   "ledger",
    "sync",     "telemetry", "i18n",       "design-tokens", "ui-kit",   "graphql",  "rate-limits",
    "customer-success-dashboard-widgets"};

// The folder each copy of a space's files lives in, as modules of a larger repository do
// ("packages/billing/"): one per copy, none named twice.
std::vector<std::string> module_prefixes(std::size_t scale, std::uint64_t seed, std::string_view space) {
  std::vector<std::string> out{""};
  std::set<std::string> used;
  for (std::size_t k = 1; k < scale; ++k) {
    const std::uint64_t h = pick(seed, k, space);
    const std::string base =
        fmt::format("{}/{}", kModuleFolders[h % kModuleFolders.size()], kModuleNames[(h >> 12) % kModuleNames.size()]);
    std::string name = base;
    for (std::size_t n = 2; !used.insert(name).second; ++n) name = fmt::format("{}-{}", base, n);
    out.push_back(name + "/");
  }
  return out;
}

// A space's graph with its files `scale` times over, each copy under its own module folder with
// the original's links among its own files; now and then a copy's import reaches the same file
// of the root module instead, as modules share a config or a client. A graph over the host's cap
// keeps its first files and the links between them, and is marked truncated.
void grow_codebase_graph(Value& graph, std::size_t scale, std::uint64_t seed, std::string_view space,
                         const std::vector<std::string>& prefixes) {
  if (!graph.is_object()) return;
  auto& o = graph.as_object();
  Value* files = o.find("files");
  Value* links = o.find("links");
  if (!files || !files->is_array() || files->as_array().empty()) return;
  const json::Array original = files->as_array();
  const std::size_t n = original.size();
  std::vector<std::pair<std::uint64_t, std::uint64_t>> pairs;
  if (links && links->is_array())
    for (const auto& l : links->as_array())
      if (l.is_array() && l.as_array().size() == 2 && l.as_array()[0].kind() == Value::Kind::Unsigned &&
          l.as_array()[1].kind() == Value::Kind::Unsigned && l.as_array()[0].as_unsigned() < n &&
          l.as_array()[1].as_unsigned() < n)
        pairs.emplace_back(l.as_array()[0].as_unsigned(), l.as_array()[1].as_unsigned());
  const std::size_t total = std::min(n * scale, kGraphFileCap);
  json::Array grown;
  grown.reserve(total);
  for (std::size_t i = 0; i < total; ++i) {
    const std::size_t k = i / n;
    Value file = original[i % n];
    if (k > 0 && file.is_object()) {
      auto& f = file.as_object();
      if (const Value* path = f.find("path"); path && path->is_string())
        f.insert("path", Value(prefixes[k] + std::string(path->as_string())));
      if (const Value* lines = f.find("lines"); lines && lines->kind() == Value::Kind::Unsigned) {
        const std::uint64_t h = pick(seed, k, fmt::format("{}/{}", space, i % n));
        f.insert("lines", Value(std::max<std::uint64_t>(1, lines->as_unsigned() * (50 + h % 101) / 100)));
      }
      // Written and changed are what an agent did to the original's files, not to the copies.
      if (f.contains("written")) f.insert("written", Value(false));
      if (f.contains("changed")) f.insert("changed", Value(false));
    }
    grown.push_back(std::move(file));
  }
  json::Array grown_links;
  std::vector<std::uint64_t> importers(total), imports(total);
  for (std::size_t k = 0; k < scale && k * n < total; ++k)
    for (std::size_t j = 0; j < pairs.size(); ++j) {
      const std::uint64_t a = pairs[j].first + k * n;
      std::uint64_t b = pairs[j].second + k * n;
      if (k > 0 && pick(seed, k, fmt::format("{}#{}", space, j)) % 8 == 0) b = pairs[j].second;
      if (a >= total || b >= total) continue;
      ++imports[a];
      ++importers[b];
      grown_links.push_back(json::Array{Value(a), Value(b)});
    }
  // Each file's counts are those of the links the answer holds.
  for (std::size_t i = 0; i < total; ++i)
    if (grown[i].is_object()) {
      auto& f = grown[i].as_object();
      if (f.contains("importers")) f.insert("importers", Value(importers[i]));
      if (f.contains("imports")) f.insert("imports", Value(imports[i]));
    }
  *files = Value(std::move(grown));
  o.insert("links", Value(std::move(grown_links)));
  if (n * scale > kGraphFileCap) o.insert("truncated", Value(true));
}

// A space's file listing with the same copies under the same module folders.
void grow_codebase_listing(Value& listing, std::size_t scale, const std::vector<std::string>& prefixes) {
  Value* files = listing.is_object() ? listing.as_object().find("files") : nullptr;
  if (!files || !files->is_array()) return;
  const json::Array original = files->as_array();
  auto& out = files->as_array();
  out.reserve(original.size() * scale);
  for (std::size_t k = 1; k < scale; ++k)
    for (const auto& f : original)
      if (f.is_string()) out.push_back(Value(prefixes[k] + std::string(f.as_string())));
}

// A workspace's graph with every node and edge `scale` times over: each copy renames its nodes'
// ids as the copies of the records they stand for are renamed, and joins its own nodes only.
void grow_workspace_graph(Value& graph, const std::vector<Copy>& copies) {
  if (!graph.is_object()) return;
  Value* nodes = graph.as_object().find("nodes");
  Value* edges = graph.as_object().find("edges");
  if (!nodes || !nodes->is_array()) return;
  const json::Array node_list = nodes->as_array();
  const json::Array edge_list = edges && edges->is_array() ? edges->as_array() : json::Array{};
  std::set<std::string> known;
  for (const auto& node : node_list)
    if (const Value* id = node.is_object() ? node.as_object().find("id") : nullptr; id && id->is_string())
      known.emplace(id->as_string());
  const auto original_of = [](const Value& record, const char* key) {
    const Value* v = record.is_object() ? record.as_object().find(key) : nullptr;
    return v && v->is_string() ? std::string(v->as_string()) : std::string();
  };
  for (const auto& c : copies) {
    for (const auto& node : node_list) {
      Value copy = c.copied(node);
      if (copy.is_object()) copy.as_object().insert("id", Value(c.id(original_of(node, "id"))));
      nodes->as_array().push_back(std::move(copy));
    }
    if (!edges || !edges->is_array()) continue;
    for (const auto& edge : edge_list) {
      if (!known.contains(original_of(edge, "source")) || !known.contains(original_of(edge, "target"))) continue;
      Value copy = c.copied(edge);
      if (copy.is_object()) {
        copy.as_object().insert("source", Value(c.id(original_of(edge, "source"))));
        copy.as_object().insert("target", Value(c.id(original_of(edge, "target"))));
      }
      edges->as_array().push_back(std::move(copy));
    }
  }
}

}  // namespace

std::string scale_seed(std::string_view seed_json, std::size_t scale, std::uint64_t seed,
                       const std::set<std::string>& only) {
  auto parsed = json::parse(seed_json);
  if (scale <= 1 || !parsed || !parsed->is_object()) return std::string(seed_json);
  Value root = std::move(*parsed);
  auto& top = root.as_object();

  const auto scaled = [&](std::string_view name) { return only.empty() || only.contains(std::string(name)); };
  std::set<std::string> fixed, ids;
  fixed_ids(root, fixed);
  if (only.empty()) {
    collect_ids(root, ids);
  } else {
    // Only the named collections are copied: an id another collection holds is one of its
    // records (a space, a conversation, a document), which every copy goes on naming, as a
    // copy of it there is none. The copied collections' own records are renamed all the same.
    std::set<std::string> others, own;
    for (const auto& m : top) {
      if (scaled(m.key.view())) {
        collect_ids(m.value, ids);
        record_ids(m.value, own);
      } else {
        collect_ids(m.value, others);
      }
    }
    for (const auto& o : others)
      if (!own.contains(o)) ids.erase(o);
  }
  for (const auto& f : fixed) ids.erase(f);
  std::vector<Space> spaces;
  std::vector<std::string> groups;
  // Spaces not copied keep their names and folders in every copy that names them.
  if (const Value* listings = top.find("spaces"); listings && listings->is_object() && scaled("spaces")) {
    collect_spaces(*listings, spaces);
    for (const auto& w : listings->as_object())
      if (const Value* gs = w.value.is_object() ? w.value.as_object().find("groups") : nullptr; gs && gs->is_array())
        for (const auto& g : gs->as_array())
          if (const Value* name = g.is_object() ? g.as_object().find("name") : nullptr; name && name->is_string())
            groups.emplace_back(name->as_string());
  }
  std::set<std::string> used_paths, used_places;
  for (const auto& s : spaces) used_paths.insert(s.path);
  const std::uint64_t step = std::max<std::uint64_t>(1, highest_identifier(root));
  const double position_step = std::max(1.0, highest_position(root));

  Scaler scaler;
  scaler.copies.reserve(scale - 1);
  for (std::size_t k = 1; k < scale; ++k)
    scaler.copies.emplace_back(k, seed, ids, spaces, groups, step, position_step, scale - 1, used_paths, used_places);
  for (auto& m : top.members()) {
    if (m.key == "workspaces" || m.key == "hosts" || m.key == "issue-labels") continue;
    if (!scaled(m.key.view())) continue;
    if (m.key == "workspace-graph") {
      // Workspaces are not copied: each one's graph grows instead.
      if (m.value.is_object())
        for (auto& w : m.value.as_object()) grow_workspace_graph(w.value, scaler.copies);
      continue;
    }
    scaler.grow(m.value, m.key, m.key);
  }
  // Each space's graph and listing grows in place; its copies read them through their aliases.
  for (const char* name : {"codebase-graph", "codebase-files"}) {
    if (!scaled(name)) continue;
    Value* all = top.find(name);
    if (!all || !all->is_object()) continue;
    for (auto& m : all->as_object()) {
      const auto prefixes = module_prefixes(scale, seed, m.key.view());
      if (std::string_view(name) == "codebase-graph") {
        grow_codebase_graph(m.value, scale, seed, m.key.view(), prefixes);
      } else {
        grow_codebase_listing(m.value, scale, prefixes);
      }
    }
  }
  top.insert("scale-aliases", std::move(scaler.aliases));

  // Each workspace counts the spaces its listing now holds.
  const Value* listings = top.find("spaces");
  if (Value* workspaces = top.find("workspaces"); workspaces && workspaces->is_array() && listings && listings->is_object())
    for (auto& w : workspaces->as_array()) {
      if (!w.is_object()) continue;
      const Value* id = w.as_object().find("id");
      const Value* listing = id && id->is_string() ? listings->as_object().find(id->as_string()) : nullptr;
      if (listing) w.as_object().insert("spaceCount", Value(static_cast<std::uint64_t>(count_spaces(*listing))));
    }
  // A host with every agent N times over is a machine N times the sample's, that lets as many
  // run at once: a board then reads "800 of 600 agents running", not 800 of the sample's 6.
  if (only.empty() || only.contains("conversations")) {
    const auto times = [&](Value* v) {
      if (v && v->kind() == Value::Kind::Unsigned) *v = Value(v->as_unsigned() * scale);
    };
    if (Value* prefs = top.find("preferences"); prefs && prefs->is_object())
      for (const char* k : {"agentLimit", "defaultAgentLimit"}) times(prefs->as_object().find(k));
    if (Value* machine = top.find("machine-capacity"); machine && machine->is_object())
      for (const char* k : {"cores", "totalMemory", "availableMemory", "suggestedLimit", "warningAbove", "dangerAbove", "maxLimit"})
        times(machine->as_object().find(k));
  }
  // The heavy queue's commands N times over run in N times its slots: the queue then reads
  // "200 of 200 slots", a queue that can be, not 200 running in the sample's 2.
  if (scaled("heavy"))
    if (Value* heavy = top.find("heavy"); heavy && heavy->is_object())
      if (Value* slots = heavy->as_object().find("slots"); slots && slots->kind() == Value::Kind::Unsigned)
        *slots = Value(slots->as_unsigned() * scale);
  return json::write_compact(root);
}

}  // namespace test_support

namespace test_support {

std::string lengthen_check_log(std::string_view seed_json, std::size_t lines) {
  auto parsed = json::parse(seed_json);
  if (lines == 0 || !parsed || !parsed->is_object()) return std::string(seed_json);
  Value* logs = parsed->as_object().find("check-logs");
  if (!logs || !logs->is_object() || logs->as_object().members().empty()) return std::string(seed_json);
  // The log the checks pane opens first: a failed job's, of the first request whose checks have
  // one; else the first log.
  std::string target(logs->as_object().members().front().key.view());
  bool found = false;
  if (const Value* checks = parsed->as_object().find("checks"); checks && checks->is_object())
    for (const auto& c : checks->as_object()) {
      const Value* runs = c.value.is_object() ? c.value.as_object().find("runs") : nullptr;
      for (std::size_t r = 0; !found && runs && runs->is_array() && r < runs->as_array().size(); ++r) {
        const Value& run = runs->as_array()[r];
        const Value* jobs = run.is_object() ? run.as_object().find("jobs") : nullptr;
        for (std::size_t j = 0; !found && jobs && jobs->is_array() && j < jobs->as_array().size(); ++j) {
          const Value& job = jobs->as_array()[j];
          const Value* state = job.is_object() ? job.as_object().find("state") : nullptr;
          const Value* id = job.is_object() ? job.as_object().find("id") : nullptr;
          if (!state || !state->is_string() || state->as_string() != "failed" || !id || !id->is_number()) continue;
          const std::string key = fmt::format("{}/{}", c.key.view(), json::write_compact(*id));
          if (logs->as_object().find(key)) {
            target = key;
            found = true;
          }
        }
      }
      if (found) break;
    }
  Value& log = *logs->as_object().find(target);
  Value* steps = log.is_object() ? log.as_object().find("steps") : nullptr;
  if (!steps || !steps->is_array() || steps->as_array().empty()) return std::string(seed_json);
  auto& all = steps->as_array();
  // The step that runs the tests, else the last one.
  std::size_t at = all.size() - 1;
  for (std::size_t i = 0; i < all.size(); ++i)
    if (const Value* name = all[i].is_object() ? all[i].as_object().find("name") : nullptr;
        name && name->is_string() && name->as_string().find("test") != std::string::npos)
      at = i;
  constexpr std::array kModules{"auth", "billing", "search::index", "http::client", "store::sql", "sync", "webhooks"};
  constexpr std::array kCases{"rejects_expired_token", "retries_with_backoff", "keeps_order", "round_trips_unicode",
                              "handles_empty_page", "survives_restart", "reads_large_answer", "limits_memory"};
  json::Array generated;
  generated.reserve(lines);
  const auto span = [](std::string text, std::optional<int> fg, bool bold) {
    json::Object o;
    o.insert("text", Value(std::move(text)));
    if (fg) o.insert("fg", Value(static_cast<std::int64_t>(*fg)));
    if (bold) o.insert("bold", Value(true));
    return Value(std::move(o));
  };
  for (std::size_t i = 0; i < lines; ++i) {
    const std::uint64_t h = pick(7, i, "log");
    const std::string name = fmt::format("{}::tests::{}_{}", kModules[h % kModules.size()],
                                         kCases[(h >> 8) % kCases.size()], i / 13);
    const bool failed = h % 4099 == 0, ignored = !failed && h % 97 == 0;
    const std::string verdict = failed ? "FAILED" : ignored ? "ignored" : "ok";
    json::Object line;
    line.insert("n", Value(static_cast<std::int64_t>(i)));
    line.insert("kind", Value(failed ? "error" : "plain"));
    line.insert("text", Value(fmt::format("test {} ... {}", name, verdict)));
    line.insert("depth", Value(std::int64_t{1}));
    json::Array spans;
    spans.push_back(span(fmt::format("test {} ... ", name), std::nullopt, false));
    spans.push_back(span(verdict, failed ? 1 : ignored ? 3 : 2, failed));
    line.insert("spans", Value(std::move(spans)));
    generated.push_back(Value(std::move(line)));
  }
  // Into the step after its first line (the command), then every line numbered from 1 again.
  Value* step_lines = all[at].is_object() ? all[at].as_object().find("lines") : nullptr;
  if (!step_lines || !step_lines->is_array()) return std::string(seed_json);
  auto& into = step_lines->as_array();
  const std::size_t head = std::min<std::size_t>(1, into.size());
  json::Array merged;
  merged.reserve(into.size() + generated.size());
  for (std::size_t i = 0; i < head; ++i) merged.push_back(std::move(into[i]));
  for (auto& g : generated) merged.push_back(std::move(g));
  for (std::size_t i = head; i < into.size(); ++i) merged.push_back(std::move(into[i]));
  into = std::move(merged);
  std::int64_t n = 0;
  for (auto& step : all)
    if (Value* ls = step.is_object() ? step.as_object().find("lines") : nullptr; ls && ls->is_array())
      for (auto& l : ls->as_array())
        if (l.is_object()) l.as_object().insert("n", Value(++n));
  // The same request and job seen from its other spaces reads this one log (held once).
  const std::string tail = target.substr(target.find('/'));
  json::Object aliases;
  for (const auto& m : logs->as_object())
    if (m.key.view() != target && m.key.view().ends_with(tail) && m.key.view().find('/') == m.key.view().size() - tail.size())
      aliases.insert(m.key.view(), Value(target));
  Value& all_aliases = parsed->as_object().insert("scale-aliases", parsed->as_object().contains("scale-aliases")
                                                                       ? *parsed->as_object().find("scale-aliases")
                                                                       : Value(json::Object{}));
  if (all_aliases.is_object()) {
    Value& of_logs = all_aliases.as_object().insert("check-logs", all_aliases.as_object().contains("check-logs")
                                                                      ? *all_aliases.as_object().find("check-logs")
                                                                      : Value(json::Object{}));
    if (of_logs.is_object())
      for (auto& m : aliases.members()) of_logs.as_object().insert(m.key.view(), std::move(m.value));
  }
  return json::write_compact(*parsed);
}

std::string lengthen_document(std::string_view seed_json, std::size_t blocks) {
  auto parsed = json::parse(seed_json);
  if (blocks == 0 || !parsed || !parsed->is_object()) return std::string(seed_json);
  Value* contents = parsed->as_object().find("document-contents");
  if (!contents || !contents->is_object() || contents->as_object().members().empty()) return std::string(seed_json);
  // The sample's own words, by kind, outside fences and tables.
  std::vector<std::string> headings, paragraphs, items;
  Value* target = nullptr;
  bool architecture = false;
  for (auto& m : contents->as_object()) {
    if (!m.value.is_string()) continue;
    const std::string text(m.value.as_string());
    if (!target || (!architecture && text.starts_with("# Architecture"))) {
      target = &m.value;
      architecture = text.starts_with("# Architecture");
    }
    bool fenced = false;
    for (const auto line : core::split(text, '\n')) {
      if (line.starts_with("```")) fenced = !fenced;
      if (fenced || line.starts_with("```") || line.empty() || line.starts_with("|") || line == "---") continue;
      if (line.starts_with("## ")) headings.emplace_back(line.substr(3));
      else if (line.starts_with("- ") || line.starts_with("  - ")) items.emplace_back(core::trim(line));
      else if (!line.starts_with("#") && !line.starts_with(">") && !(line[0] >= '0' && line[0] <= '9')) paragraphs.emplace_back(line);
    }
  }
  if (!target || headings.empty() || paragraphs.empty() || items.empty()) return std::string(seed_json);
  std::string text(target->as_string());
  std::size_t made = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) / 2 + 1;
  text.reserve(text.size() + blocks * 60);
  for (std::size_t section = 1; made < blocks; ++section) {
    const std::uint64_t h = pick(11, section, "doc");
    text += fmt::format("\n\n## {} ({})\n\n{}\n\n", headings[h % headings.size()], section,
                        paragraphs[(h >> 8) % paragraphs.size()]);
    for (std::size_t i = 0; i < 3; ++i) text += items[((h >> 16) + i * 7) % items.size()] + "\n";
    made += 5;
  }
  *target = Value(std::move(text));
  return json::write_compact(*parsed);
}

}  // namespace test_support
