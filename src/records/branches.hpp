#pragma once

// The git branches of a space's repository, and the branch a branch request starts from.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>
#include "json/describe.hpp"

namespace records {

struct LocalBranch {
  std::string name;
  std::optional<std::string> checked_out_at;
  std::optional<std::string> upstream;
  bool operator==(const LocalBranch&) const = default;
  // The branches' names, in order.
  static std::vector<std::string> collect_names(std::span<const LocalBranch> branches);
};

struct RemoteBranches {
  std::string name;
  std::optional<std::string> default_branch;
  std::vector<std::string> branches;

  // "origin/main": the remote's default branch, "main" when the host names none.
  std::string default_base() const;
  bool operator==(const RemoteBranches&) const = default;
};

struct BranchListing {
  std::optional<std::string> current;
  std::vector<LocalBranch> local;
  std::vector<RemoteBranches> remotes;

  const LocalBranch* find_local(std::string_view name) const;
  const RemoteBranches* find_remote(std::string_view name) const;
  bool operator==(const BranchListing&) const = default;
};

// The mark of a local branch checked out somewhere: "open in " and the last name of its folder
// (a trailing "/" ignored), or "current" for the listing's current branch when `mark_current`.
// Nothing for a branch that is not checked out.
std::optional<std::string> local_branch_mark(const BranchListing& listing, const LocalBranch& branch,
                                             bool mark_current);
// The mark of a remote branch that has a local branch of the same name: that branch's mark, or
// "has a local branch". Nothing when no local branch has the name.
std::optional<std::string> remote_branch_mark(const BranchListing& listing, std::string_view branch,
                                              bool mark_current);

// The bases offered for a new branch, the first one first: the chosen remote's default branch
// when the listing has that remote, else `current`, else "HEAD"; then `current`, each remote's
// default branch and the local branch names, each name offered once.
std::vector<std::string> branch_base_offers(const BranchListing& listing,
                                            const std::optional<std::string>& chosen_remote);

namespace branch_source {
struct Local {
  std::string branch;
  bool operator==(const Local&) const = default;
};
struct Remote {
  std::string remote;
  std::string branch;
  bool operator==(const Remote&) const = default;
};
struct New {
  std::string branch;
  std::string base;
  bool operator==(const New&) const = default;
};
}  // namespace branch_source

// The branch a branch switch or a new worktree starts from, sent tagged by "kind".
struct BranchSource : std::variant<branch_source::Local, branch_source::Remote, branch_source::New> {
  using variant::variant;
  using Local = branch_source::Local;
  using Remote = branch_source::Remote;
  using New = branch_source::New;
  // {"kind": the variant's word, then its members in order}, as a branch request's "source".
  json::Value to_json_value() const;
};

}  // namespace records

template <>
inline constexpr auto json::description<records::LocalBranch> = json::record(
    "LocalBranch",
    json::required("name", &records::LocalBranch::name),
    json::optional("checkedOutAt", &records::LocalBranch::checked_out_at),
    json::optional("upstream", &records::LocalBranch::upstream));
JSON_COMPILED_ONCE(records::LocalBranch);

template <>
inline constexpr auto json::description<records::RemoteBranches> = json::record(
    "RemoteBranches",
    json::required("name", &records::RemoteBranches::name),
    json::optional("defaultBranch", &records::RemoteBranches::default_branch),
    json::required("branches", &records::RemoteBranches::branches));
JSON_COMPILED_ONCE(records::RemoteBranches);

template <>
inline constexpr auto json::description<records::BranchListing> = json::record(
    "BranchListing",
    json::optional("current", &records::BranchListing::current),
    json::required("local", &records::BranchListing::local),
    json::required("remotes", &records::BranchListing::remotes));
JSON_COMPILED_ONCE(records::BranchListing);

template <>
inline constexpr auto json::description<records::branch_source::Local> = json::record(
    "Local",
    json::required("branch", &records::branch_source::Local::branch));
JSON_COMPILED_ONCE(records::branch_source::Local);

template <>
inline constexpr auto json::description<records::branch_source::Remote> = json::record(
    "Remote",
    json::required("remote", &records::branch_source::Remote::remote),
    json::required("branch", &records::branch_source::Remote::branch));
JSON_COMPILED_ONCE(records::branch_source::Remote);

template <>
inline constexpr auto json::description<records::branch_source::New> = json::record(
    "New",
    json::required("branch", &records::branch_source::New::branch),
    json::required("base", &records::branch_source::New::base));
JSON_COMPILED_ONCE(records::branch_source::New);

template <>
inline constexpr auto json::description<records::BranchSource> =
    json::tagged<records::BranchSource>("BranchSource", "kind", "local", "remote", "new");
JSON_COMPILED_ONCE(records::BranchSource);
