/*
 * Turns a workspace's vault entries into a tree of keyed nodes, looks folders and markdown files
 * up in it, and takes links from wiki form to a vault path. Tree building starts at
 * make_workspace_root, which hands each entry to mention_entry at the end; split_key takes the
 * resulting keys apart again. For links, wiki_links_to_markdown writes the "wiki:" prefix and
 * "%20" that classify_link later undoes before it asks resolve_link_path for a match. The
 * functions keep no state: results depend on the arguments alone.
 */
#include "views/model/vault/vault.hpp"

#include "core/strings.hpp"
#include "core/text.hpp"
#include "views/model/codebase_tree/codebase_tree.hpp"
#include "core/unicode_case.hpp"

namespace state::vault {

namespace {

// Appends a node's key before those of its children, so the order is that of the tree read from
// top to bottom. Folders add no key of their own.
void collect_files(const std::vector<VaultTreeNode>& nodes, std::vector<std::string>& out) {
  for (const auto& n : nodes) {
    if (n.kind == VaultTreeNode::Kind::File) out.push_back(n.key);
    collect_files(n.children, out);
  }
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The form in which names are compared by name: "Notes.MD" and "notes" both become "notes".
std::string lower_stripped(std::string_view text) { return core::to_lower_unicode(strip_md_extension(text)); }

// The result is a view into `path`, and is empty when the path ends in "/".
std::string_view last_segment(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

VaultTreeNode VaultTreeNode::make_workspace_root(std::string_view workspace_id, std::string_view workspace_name,
                                                 const std::vector<records::VaultEntry>& entries) {
  VaultTreeNode root;
  root.kind = Kind::Folder;
  // No "/" follows the id here, so split_key gives an empty path for the root, which find_children
  // in turn takes as the list itself.
  root.key = "@" + std::string(workspace_id);
  root.name = std::string(workspace_name);
  for (const auto& e : entries) root.children.push_back(codebase_tree::mention_entry(workspace_id, e));
  return root;
}

std::vector<records::VaultEntry> clone_entry_tree(const std::vector<records::VaultEntry>& entries) {
  std::vector<records::VaultEntry> out;
  out.reserve(entries.size());
  for (const auto& e : entries) {
    if (const auto* folder = std::get_if<records::VaultEntry::Folder>(&e)) {
      records::VaultEntry::Folder copy;
      copy.path = folder->path;
      copy.name = folder->name;
      copy.children = clone_entry_tree(folder->children);
      out.emplace_back(std::move(copy));
    } else {
      const auto& file = std::get<records::VaultEntry::File>(e);
      records::VaultEntry::File copy;
      copy.path = file.path;
      copy.name = file.name;
      out.emplace_back(std::move(copy));
    }
  }
  return out;
}

// Only the first "/" separates: "@w1/docs/a.md" gives ("w1", "docs/a.md"), and "@w1" gives ("w1",
// ""). Both views point into `key`, whose text must outlive them.
std::optional<std::pair<std::string_view, std::string_view>> VaultTreeNode::split_key(std::string_view key) {
  if (key.empty() || key.front() != '@') return std::nullopt;
  const std::string_view rest = key.substr(1);
  const auto slash = rest.find('/');
  if (slash == std::string_view::npos) return std::pair{rest, std::string_view()};
  return std::pair{rest.substr(0, slash), rest.substr(slash + 1)};
}

// The pointer leads into the caller's tree and holds only while that tree is neither changed nor
// destroyed. An empty path returns the list even if it has no nodes, unlike an empty folder
// reached by name.
const std::vector<VaultTreeNode>* VaultTreeNode::find_children(const std::vector<VaultTreeNode>& nodes,
                                                               std::string_view path) {
  if (path.empty()) return &nodes;
  const std::vector<VaultTreeNode>* current = &nodes;
  for (const auto segment : core::split(path, '/')) {
    const VaultTreeNode* found = nullptr;
    // A file with the segment's name is passed over, and of two folders with the same name the
    // first wins.
    for (const auto& n : *current)
      if (n.kind == Kind::Folder && n.name == segment) {
        found = &n;
        break;
      }
    if (!found) return nullptr;
    current = &found->children;
  }
  return current->empty() ? nullptr : current;
}

std::vector<std::string> keep_markdown_paths(std::vector<std::string> paths) {
  std::erase_if(paths, [](const std::string& p) { return !core::to_lower_ascii(p).ends_with(".md"); });
  return paths;
}

// The suffix test works on whole keys because a key ends with the file's path. A folder named
// "x.md" is not listed, since collect_files takes files only.
std::vector<std::string> markdown_file_keys(const std::vector<VaultTreeNode>& roots) {
  std::vector<std::string> out;
  collect_files(roots, out);
  out = keep_markdown_paths(std::move(out));
  return out;
}

// `at` marks the start of the text not yet copied. "see [[My Note#Top|here]]" becomes "see
// [here](wiki:My%20Note)"; a "[[" without a later "]]" ends the loop, and the rest is copied
// unchanged.
std::string wiki_links_to_markdown(std::string_view text) {
  std::string out;
  std::size_t at = 0;
  for (;;) {
    const auto open = text.find("[[", at);
    if (open == std::string_view::npos) break;
    const auto close = text.find("]]", open + 2);
    if (close == std::string_view::npos) break;
    out.append(text.substr(at, open - at));
    const std::string_view inner = text.substr(open + 2, close - open - 2);
    const auto bar = inner.find('|');
    // Without a "|" or a "#", find gives npos and substr then takes everything, so a plain name
    // needs no separate case.
    const std::string_view name_part = inner.substr(0, bar);
    const std::string_view target = core::trim_unicode(name_part.substr(0, name_part.find('#')));
    std::string_view label = target;
    // A blank label counts as none: "[[Note| ]]" gives "[Note](wiki:Note)".
    if (bar != std::string_view::npos) {
      const std::string_view given = core::trim_unicode(inner.substr(bar + 1));
      if (!given.empty()) label = given;
    }
    out += "[";
    out += label;
    out += "](wiki:";
    // A bare space would end the link's address in markdown; classify_link turns "%20" back into a
    // space.
    out += ::strings::replace_char(target, ' ', "%20");
    out += ")";
    at = close + 2;
  }
  out.append(text.substr(at));
  return out;
}

// Lowering ASCII letters keeps the length, so the last three bytes of the original are the suffix,
// whatever its case.
std::string strip_md_extension(std::string_view name) {
  if (core::to_lower_ascii(name).ends_with(".md")) return std::string(name.substr(0, name.size() - 3));
  return std::string(name);
}

// `taken` works as a stack that ".." pops: "a/./b/../c.md" gives "a/c.md", while "a/../../c.md"
// finds it empty and gives none. A path with nothing left, such as ".", gives an empty string
// rather than none.
std::optional<std::string> normalize_path(std::string_view path) {
  std::vector<std::string_view> taken;
  for (const auto segment : core::split(path, '/')) {
    if (segment.empty() || segment == ".") continue;
    if (segment == "..") {
      if (taken.empty()) return std::nullopt;
      taken.pop_back();
      continue;
    }
    taken.push_back(segment);
  }
  std::string out;
  for (std::size_t i = 0; i < taken.size(); ++i) {
    if (i) out += '/';
    out += taken[i];
  }
  return out;
}

// Both modes return the path as spelled in `files`, not as the link wrote it. Relative mode
// compares exactly, case and extension included; ByName ignores both.
std::optional<std::string> resolve_link_path(std::string_view link, ResolveMode mode, std::string_view current_path,
                                             const std::vector<std::string>& files) {
  if (mode == ResolveMode::Relative) {
    const auto slash = current_path.rfind('/');
    const std::string folder(slash == std::string_view::npos ? std::string_view() : current_path.substr(0, slash));
    // The current document's folder is tried before the vault's root: from "docs/a.md", "b.md"
    // means "docs/b.md" if that exists, else "b.md". A candidate that climbs out of the vault is
    // skipped without stopping the other.
    for (const auto& candidate : {normalize_path(folder + "/" + std::string(link)), normalize_path(link)}) {
      if (!candidate) continue;
      for (const auto& f : files)
        if (f == *candidate) return f;
    }
    return std::nullopt;
  }
  const std::string whole = lower_stripped(link);
  const std::string name = lower_stripped(last_segment(link));
  // Whole paths are tried over all files first, so "docs/Plan" finds "docs/plan.md" even if
  // "old/plan.md" is listed earlier. Only then does the last segment alone decide, and the first
  // file with that name wins.
  for (const auto& f : files)
    if (lower_stripped(f) == whole) return f;
  for (const auto& f : files)
    if (lower_stripped(last_segment(f)) == name) return f;
  return std::nullopt;
}

VaultLinkTarget classify_link(std::string_view link, std::string_view current_path,
                              const std::vector<std::string>& files) {
  auto resolved = [](std::optional<std::string> path) {
    return path ? VaultLinkTarget{VaultLinkTarget::File{std::move(*path)}} : VaultLinkTarget{};
  };
  // Must come before the scheme test below, which would take "wiki" for a scheme and send the link
  // outside.
  if (link.starts_with("wiki:"))
    return resolved(resolve_link_path(::strings::replace_text(link.substr(5), "%20", " "), ResolveMode::ByName,
                                      current_path, files));
  // Letters alone before the first ":" make a scheme, as in "mailto:x". In "notes/a:b.md" the "/"
  // rules that out, and the link stays a vault path.
  if (const auto colon = link.find(':'); colon != std::string_view::npos && colon > 0) {
    bool letters = true;
    for (char c : link.substr(0, colon)) letters = letters && is_ascii_letter(c);
    if (letters) return {VaultLinkTarget::Outside{std::string(link)}};
  }
  if (link.starts_with('#')) return {VaultLinkTarget::Outside{std::string(link)}};
  // The section is cut off before the lookup: "guide.md#setup" is resolved as "guide.md".
  const std::string path = ::strings::replace_text(link.substr(0, link.find('#')), "%20", " ");
  return resolved(resolve_link_path(path, ResolveMode::Relative, current_path, files));
}

}  // namespace state::vault

namespace state::codebase_tree {

// `root` is the workspace id without its "@" and goes down the recursion unchanged. Keys use the
// entry's own path, not the parent's key, so that path has to be the full one within the vault.
MentionEntry mention_entry(std::string_view root, const records::VaultEntry& entry) {
  MentionEntry node;
  if (const auto* folder = std::get_if<records::VaultEntry::Folder>(&entry)) {
    node.kind = vault::VaultTreeNode::Kind::Folder;
    node.key = "@" + std::string(root) + "/" + folder->path;
    node.name = folder->name;
    node.children.reserve(folder->children.size());
    for (const auto& child : folder->children) node.children.push_back(mention_entry(root, child));
  } else {
    // The kind is not set here because a node starts out as a File.
    const auto& file = std::get<records::VaultEntry::File>(entry);
    node.key = "@" + std::string(root) + "/" + file.path;
    node.name = file.name;
  }
  return node;
}

}  // namespace state::codebase_tree
