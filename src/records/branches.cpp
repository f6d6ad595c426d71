/*
 * Works out the marks and base names shown for git branches from a BranchListing, and turns a
 * chosen source into JSON. The marks and the offers both rest on the lookups by name, which return
 * pointers into the listing or null.
 */
#include "records/branches.hpp"

#include <algorithm>

#include "json/json.hpp"

namespace records {

// Goes through text: the description writes the tagged object, and parsing gives it back as a
// Value. New{"fix", "origin/main"} becomes {"kind":"new","branch":"fix","base":"origin/main"}.
// value() relies on the text just written being parseable.
json::Value BranchSource::to_json_value() const { return json::parse(json::write_compact(*this)).value(); }

std::string RemoteBranches::default_base() const { return name + "/" + default_branch.value_or("main"); }

const LocalBranch* BranchListing::find_local(std::string_view name) const {
  // Exact, case-sensitive match on the name; the first of any duplicates wins. The pointer is good
  // only while the listing lives and its vector is unchanged.
  const auto it = std::ranges::find(local, name, &LocalBranch::name);
  return it == local.end() ? nullptr : &*it;
}

const RemoteBranches* BranchListing::find_remote(std::string_view name) const {
  const auto it = std::ranges::find(remotes, name, &RemoteBranches::name);
  return it == remotes.end() ? nullptr : &*it;
}

std::optional<std::string> local_branch_mark(const BranchListing& listing, const LocalBranch& branch,
                                             bool mark_current) {
  // Comes before the test for the current branch, so even that one gets no mark without a folder.
  if (!branch.checked_out_at) return std::nullopt;
  if (mark_current && listing.current == branch.name) return "current";
  std::string_view folder = *branch.checked_out_at;
  while (folder.ends_with('/')) folder.remove_suffix(1);
  // "/work/app/" loses its last slash, then everything through the slash at index 5, leaving
  // "app". A folder without a slash stays whole, and "/" ends up empty.
  if (const auto slash = folder.rfind('/'); slash != std::string_view::npos) folder.remove_prefix(slash + 1);
  return "open in " + std::string(folder);
}

std::optional<std::string> remote_branch_mark(const BranchListing& listing, std::string_view branch,
                                              bool mark_current) {
  // Expects the bare name: "fix" can match a local branch "fix", but "origin/fix" cannot.
  const LocalBranch* local = listing.find_local(branch);
  if (!local) return std::nullopt;
  if (auto mark = local_branch_mark(listing, *local, mark_current)) return mark;
  return "has a local branch";
}

std::vector<std::string> branch_base_offers(const BranchListing& listing,
                                            const std::optional<std::string>& chosen_remote) {
  std::vector<std::string> offers;
  auto offer = [&](std::string name) {
    // A linear search instead of a set, because the order of the offers matters.
    if (std::ranges::find(offers, name) == offers.end()) offers.push_back(std::move(name));
  };
  // A chosen remote that the listing lacks is treated like no choice at all.
  const RemoteBranches* remote = chosen_remote ? listing.find_remote(*chosen_remote) : nullptr;
  if (remote) {
    offer(remote->default_base());
  } else {
    offer(listing.current.value_or("HEAD"));
  }
  // May repeat the first offer, which the lambda then drops. With origin/main chosen, current
  // "fix" and locals "main" and "fix", the result is "origin/main", "fix", "main".
  if (listing.current) offer(*listing.current);
  for (const auto& r : listing.remotes) offer(r.default_base());
  for (const auto& l : listing.local) offer(l.name);
  return offers;
}

}  // namespace records
