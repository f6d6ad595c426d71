/*
 * Works out which custom pictures the workspaces, groups and spaces call for, keeps the fetched
 * ones in a cache by key, and builds from that cache what the sidebar's icons and rows are drawn
 * from. `take_icon_jobs` collects the jobs, prunes the cache and returns the jobs still without a
 * picture; `fetch_icon_image` turns a job's address into a decoded picture, and
 * `store_custom_icon_image` puts it under the job's key. The free functions work on the lists and
 * cache passed to them, while the `Sidebar` members of the same names pass in the sidebar's own.
 * Keys must be built alike when collecting and when looking up, or a stored picture is not found.
 */
#include "views/sidebar/detail/icon_images.hpp"

#include <algorithm>
#include <functional>
#include <set>

#include "ui/image.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"
#include "views/common/remote_image.hpp"
#include "views/sidebar/detail/tab_rows.hpp"
#include "views/sidebar/row_helpers.hpp"
#include "views/sidebar/sidebar.hpp"
#include "views/sidebar/workspace_icons.hpp"

namespace views::sidebar {

std::optional<std::string> pick_icon_image_ref(const std::optional<std::string>& icon,
                                               const std::optional<records::IconAppearance>& appearance) {
  // An empty icon string counts as no icon, so the appearance still gets its turn.
  if (icon && !icon->empty()) return icon;
  // Only an appearance drawn as an image has an address to fetch; any other kind, or an image with
  // an empty address, gives no job.
  if (appearance)
    if (const auto* image = std::get_if<records::icon_shape::Image>(&appearance->draw))
      if (!image->url.empty()) return image->url;
  return std::nullopt;
}

namespace {

// Each space before its children, as the sidebar's own walk over its spaces goes.
void visit_space_trees(const std::vector<records::SpaceSummary>& spaces, const Sidebar::SpaceVisitor& visit) {
  for (const auto& s : spaces) {
    visit(s);
    visit_space_trees(s.children, visit);
  }
}

// Searches depth first and keeps in `path` the spaces it is currently inside. On success `path`
// holds the enclosing spaces without the one sought: for c inside b inside a it is [a, b], and for
// a itself nothing is added. On failure `path` is left as it came in.
bool find_path(const std::vector<records::SpaceSummary>& spaces, std::string_view id,
               std::vector<std::pair<std::string, std::string>>& path) {
  for (const auto& s : spaces) {
    if (s.id == id) return true;
    path.emplace_back(s.id, s.name);
    if (find_path(s.children, id, path)) return true;
    // The space was not under this one: without the pop, a sibling's branch would show up among
    // the ancestors.
    path.pop_back();
  }
  return false;
}

}  // namespace

// The prefix keeps a workspace's key apart from a group's and from a space's bare id, since all
// three share one cache.
std::vector<IconImageJob> Sidebar::collect_workspace_icon_keys(std::span<const records::WorkspaceSummary> workspaces) {
  std::vector<IconImageJob> out;
  for (const auto& w : workspaces)
    if (auto url = pick_icon_image_ref(w.icon, w.appearance)) out.push_back({"workspace:" + w.id, std::move(*url)});
  return out;
}

std::vector<IconImageJob> collect_icon_jobs(const std::vector<records::WorkspaceSummary>& workspaces,
                                            const std::vector<const records::SpaceListing*>& listings) {
  // A space or group that stands in several listings gets a job from each of them;
  // `missing_icon_jobs` drops the repeats later.
  std::vector<IconImageJob> out = Sidebar::collect_workspace_icon_keys(workspaces);
  // Every group's picture before any space's: the headers are fetched first.
  for (const auto* listing : listings)
    for (const auto& g : listing->groups)
      if (auto url = pick_icon_image_ref(std::nullopt, g.appearance)) out.push_back({"group:" + g.id, std::move(*url)});
  const auto collect = Sidebar::collect_custom_icon_refs(out);
  // With listings A and B, the jobs run: workspaces, groups of A, groups of B, spaces of A, spaces
  // of B.
  for (const auto* listing : listings) {
    for (const auto& g : listing->groups) visit_space_trees(g.spaces, collect);
    visit_space_trees(listing->ungrouped, collect);
  }
  return out;
}

void prune_icon_images(IconImages& images, const std::vector<IconImageJob>& jobs) {
  // The views point into the keys of `jobs`, which outlives the set. With no jobs, the whole cache
  // is emptied.
  std::set<std::string_view> wanted;
  for (const auto& j : jobs) wanted.insert(j.key);
  std::erase_if(images, [&](const auto& entry) { return !wanted.contains(entry.first); });
}

std::vector<IconImageJob> missing_icon_jobs(const std::vector<IconImageJob>& jobs, const IconImages& images) {
  std::vector<IconImageJob> out;
  // `insert` reports false for a key already taken, so of two jobs with one key the first stays,
  // with its address. The views refer to `jobs` and not to `out`, whose strings may move as it
  // grows.
  std::set<std::string_view> seen;
  for (const auto& j : jobs)
    if (!images.contains(j.key) && seen.insert(j.key).second) out.push_back(j);
  return out;
}

IconImage find_space_icon_image(const IconImages& images, std::string_view space_id,
                                const std::vector<std::pair<std::string, std::string>>& ancestors) {
  if (images.empty()) return nullptr;
  if (auto it = images.find(std::string(space_id)); it != images.end()) return it->second;
  // Ancestors run from the top down, so the walk goes backwards: for [a, b] it tries b, the
  // parent, before a. An entry found ends the search even if its picture is null.
  for (auto a = ancestors.rbegin(); a != ancestors.rend(); ++a)
    if (auto it = images.find(a->first); it != images.end()) return it->second;
  return nullptr;
}

IconImage find_workspace_icon_image(const IconImages& images, std::string_view workspace_id) {
  const auto it = images.find("workspace:" + std::string(workspace_id));
  return it == images.end() ? nullptr : it->second;
}

std::vector<std::pair<std::string, std::string>> space_ancestors(const std::vector<const records::SpaceListing*>& listings,
                                                                 std::string_view space_id) {
  for (const auto* listing : listings) {
    // A fresh path per listing. One path can serve all its groups because a failed `find_path`
    // leaves it empty again; the first listing that holds the space decides.
    std::vector<std::pair<std::string, std::string>> path;
    for (const auto& g : listing->groups)
      if (find_path(g.spaces, space_id, path)) return path;
    if (find_path(listing->ungrouped, space_id, path)) return path;
  }
  return {};
}

namespace {
std::optional<ui::ImageSource> cached_picture(const IconImages& images, const std::string& key) {
  auto it = images.find(key);
  return it == images.end() ? std::nullopt : entity_icon::picture_of(it->second);
}
}  // namespace

entity_icon::IconIdentity describe_workspace_identity(const std::vector<records::WorkspaceSummary>& workspaces,
                                                      const IconImages& images, std::string_view id) {
  entity_icon::IconIdentity identity;
  identity.kind = entity_icon::IconKind::Workspace;
  for (const auto& w : workspaces)
    if (w.id == id) {
      identity.appearance = w.appearance;
      identity.name = w.name;
      break;
    }
  // Looked up outside the loop, so a workspace missing from the list can still have its cached
  // picture.
  if (auto image = find_workspace_icon_image(images, id)) identity.picture = entity_icon::picture_of(image);
  return identity;
}

entity_icon::IconIdentity describe_group_identity(const records::GroupListing& group, const IconImages& images) {
  return {group.appearance, group.name, cached_picture(images, "group:" + group.id), entity_icon::IconKind::Folder};
}

entity_icon::IconIdentity describe_space_identity(const records::SpaceSummary& space, const IconImages& images) {
  using entity_icon::IconKind;
  // Draft is tested first and wins over the space's kind: a draft worktree is a terminal. A kind
  // not named below stays a plain space.
  IconKind kind = IconKind::Space;
  if (space.draft) kind = IconKind::Terminal;
  else if (space.kind == records::SpaceKind::Brain) kind = IconKind::Brain;
  else if (space.kind == records::SpaceKind::Worktree) kind = IconKind::Worktree;
  // Only the space's own picture is used here; an enclosing space's picture is not inherited,
  // unlike in `find_space_icon_image`.
  return {space.appearance, space.name, cached_picture(images, space.id), kind};
}

std::string icon_image_format(std::string_view content_type) {
  // The match is on the whole string, so "image/jpg" or a type followed by parameters ends up as
  // "png".
  if (content_type == "image/jpeg") return "jpeg";
  if (content_type == "image/webp") return "webp";
  if (content_type == "image/gif") return "gif";
  if (content_type == "image/svg+xml") return "svg";
  return "png";
}

core::Result<IconImage> Sidebar::fetch_icon_image(const api::client::Client& api, const std::string& url) {
  // An address starting with a slash is a path on the host and goes through its API client; a
  // failed fetch or decode passes its own error on.
  if (url.starts_with("/")) {
    auto picture = api::client::fetch_image(api, url);
    if (!picture) return std::unexpected(std::move(picture.error()));
    auto image = ui::decode_image(picture->bytes, icon_image_format(picture->content_type));
    if (!image) return std::unexpected(std::move(image.error()));
    return IconImage(std::move(*image));
  }
  // Another server never sees the host's credentials.
  if (auto image = views::ui::fetch_remote_image(url)) return IconImage(std::move(*image));
  return core::fail("the picture at " + url + " could not be had");
}

}  // namespace views::sidebar

namespace views::sidebar {

sidebar::IconImage Sidebar::find_space_icon_image(std::string_view space_id) const {
  // Spares building the listings and searching them for ancestors when there is no picture to
  // find.
  if (icon_images_.empty()) return nullptr;
  // The `sidebar::` prefix picks the free function; the bare name would find the member instead.
  // `space_ancestors` is the member, which supplies the shown listings.
  return sidebar::find_space_icon_image(icon_images_, space_id, space_ancestors(space_id));
}

sidebar::IconImage Sidebar::find_workspace_icon_image(std::string_view workspace_id) const {
  return sidebar::find_workspace_icon_image(icon_images_, workspace_id);
}

std::vector<std::pair<std::string, std::string>> Sidebar::space_ancestors(std::string_view space_id) const {
  return sidebar::space_ancestors(sidebar::shown_listings(current_listing_, workspace_listings_, all_workspaces_), space_id);
}

entity_icon::IconIdentity Sidebar::describe_workspace_identity(std::string_view workspace_id) const {
  return sidebar::describe_workspace_identity(workspaces_, icon_images_, workspace_id);
}

entity_icon::IconIdentity Sidebar::describe_group_identity(std::string_view group_id, std::string name) const {
  // A temporary group carrying just what the identity needs: the id for the cache key, the
  // caller's name, and the appearance from the first listing that has the group. A group in no
  // listing keeps its name and any cached picture, but has no appearance.
  records::GroupListing group;
  group.id = std::string(group_id);
  for (const auto* listing : sidebar::shown_listings(current_listing_, workspace_listings_, all_workspaces_)) {
    const auto it = std::ranges::find(listing->groups, group_id, &records::GroupListing::id);
    if (it != listing->groups.end()) {
      group.appearance = it->appearance;
      break;
    }
  }
  group.name = std::move(name);
  return sidebar::describe_group_identity(group, icon_images_);
}

entity_icon::IconIdentity Sidebar::describe_space_identity(const records::SpaceSummary& space) const {
  return sidebar::describe_space_identity(space, icon_images_);
}

SpaceRowModel Sidebar::describe_space_row(const records::TabSummary* tab, const records::PaneSummary* pane,
                                          const std::optional<std::string>& prefix, const std::string& title) const {
  // With prefix "api" and title "main" the text is "api · main"; without a prefix it is the title
  // alone.
  std::string text = prefix ? *prefix + " \u00B7 " + title : title;
  if (!tab || !pane) return {SpaceRowModel::Label{std::move(text), std::nullopt}};
  SpaceRowModel::Parts parts{sidebar::format_space_location(title, prefix, home_dir),
                             records::PaneSummary::make_title_parts(*pane, tab->naming).text};
  // A conversation row needs a pane without a file whose conversation is among the known ones.
  // Otherwise the row falls back to a label, which still carries the parts.
  if (!pane->file && pane->conversation_id)
    if (const auto* conversation = sidebar::find_conversation(conversations(), *pane->conversation_id))
      return {SpaceRowModel::Conversation{*conversation, std::move(parts)}};
  return {SpaceRowModel::Label{std::move(text), std::move(parts)}};
}

ui::AnyElement Sidebar::render_space_icon(const records::SpaceSummary& space, ui::App& app) const {
  const ui::Look look(app);
  // A space the host gives an appearance (a glyph, an emoji, a letter, a colour) is drawn with it,
  // as its row in the Spaces tab is: that icon is how a user tells one space's group from another.
  if (icon_images_.contains(space.id) || space.appearance)
    return entity_icon::render_icon(app, describe_space_identity(space), look.zoomed(14));
  // Reached only for a space with neither a cached picture nor an appearance, so the kind alone
  // picks the glyph.
  const char* icon = space.kind == records::SpaceKind::Brain      ? "brain"
                     : space.kind == records::SpaceKind::Worktree ? "branch"
                                                                  : "space";
  return ui::make_icon(icon, look.zoomed(14), ui::hsla(look.c().fg_subtle()));
}

std::vector<sidebar::IconImageJob> Sidebar::take_icon_jobs() {
  const auto jobs =
      sidebar::collect_icon_jobs(workspaces_, sidebar::shown_listings(current_listing_, workspace_listings_, all_workspaces_));
  // While the spaces fail, pictures of spaces not seen this pass are kept.
  if (!load_error_) sidebar::prune_icon_images(icon_images_, jobs);
  // A job keeps coming back from later calls until `store_custom_icon_image` has filled its key,
  // or the listings stop asking for it.
  return sidebar::missing_icon_jobs(jobs, icon_images_);
}

void Sidebar::store_custom_icon_image(const sidebar::IconImageJob& job, sidebar::IconImage image, ui::Context<Sidebar>& cx) {
  // Stored before publishing and notifying, so what either sets off finds the new picture in the
  // cache. An earlier picture under the same key is replaced.
  icon_images_.insert_or_assign(job.key, std::move(image));
  publish_space_icons(cx.app());
  cx.notify();
}

}  // namespace views::sidebar

namespace records {

std::vector<views::sidebar::WorkspaceWithIcon> WorkspaceSummary::collect_with_icons(
    std::span<const WorkspaceSummary> workspaces, const views::sidebar::Sidebar& sidebar) {
  std::vector<views::sidebar::WorkspaceWithIcon> out;
  out.reserve(workspaces.size());
  // A workspace without a picture keeps its place with a null icon, so the result matches the
  // input in length and order.
  for (const auto& w : workspaces) out.push_back({w.id, w.name, sidebar.find_workspace_icon_image(w.id)});
  return out;
}

}  // namespace records
