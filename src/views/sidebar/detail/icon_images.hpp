#pragma once

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/client.hpp"
#include "records/workspaces.hpp"
#include "ui/ui.hpp"
#include "views/blocks/entity_icon.hpp"

// The custom icon pictures of workspaces, groups and spaces: which ones the listings ask for, the
// cache the sidebar keeps of the fetched ones (keyed "workspace:" + id, "group:" + id, or a bare
// space id), and which picture stands for a space (its own, else its nearest enclosing space's).
namespace views::sidebar {

using IconImage = std::shared_ptr<const ui::RenderImage>;
using IconImages = std::map<std::string, IconImage>;

struct IconImageJob {
  std::string key;
  std::string url;
  bool operator==(const IconImageJob&) const = default;
};

// The picture an entity asks for: its own icon address, else its appearance's picture address.
std::optional<std::string> pick_icon_image_ref(const std::optional<std::string>& icon,
                                               const std::optional<records::IconAppearance>& appearance);

// Every picture the listings ask for, in order: the workspaces, then per listing its groups and
// their spaces (each before its children), then its ungrouped spaces.
std::vector<IconImageJob> collect_icon_jobs(const std::vector<records::WorkspaceSummary>& workspaces,
                                            const std::vector<const records::SpaceListing*>& listings);

// After a pass whose spaces answered: the cache forgets the pictures no job asks for any more.
void prune_icon_images(IconImages& images, const std::vector<IconImageJob>& jobs);
// The jobs whose picture is not in the cache yet, in order, each key once.
std::vector<IconImageJob> missing_icon_jobs(const std::vector<IconImageJob>& jobs, const IconImages& images);

// The picture of `space_id`, else of the nearest of its enclosing spaces (`ancestors`: from the
// top-level space down to the parent) that has one.
IconImage find_space_icon_image(const IconImages& images, std::string_view space_id,
                                const std::vector<std::pair<std::string, std::string>>& ancestors);
// The picture fetched for the workspace's icon, when there is one.
IconImage find_workspace_icon_image(const IconImages& images, std::string_view workspace_id);
// The (id, name) of each space enclosing `space_id` in the listings, top-level first; empty when it
// is not listed or is itself top-level.
std::vector<std::pair<std::string, std::string>> space_ancestors(const std::vector<const records::SpaceListing*>& listings,
                                                                 std::string_view space_id);

// What the sidebar's `describe_…_identity` members draw each entity's icon from: the host's appearance, the cached picture and
// the kind. A workspace not in the list has no appearance and no name; a draft space is drawn as
// the terminal it is.
entity_icon::IconIdentity describe_workspace_identity(const std::vector<records::WorkspaceSummary>& workspaces,
                                                      const IconImages& images, std::string_view id);
entity_icon::IconIdentity describe_group_identity(const records::GroupListing& group, const IconImages& images);
entity_icon::IconIdentity describe_space_identity(const records::SpaceSummary& space, const IconImages& images);

// The format a custom icon's picture is read in, by the exact content type of its answer: JPEG,
// WebP, GIF or SVG for their types, PNG for any other (the decoder still looks at the bytes).
std::string icon_image_format(std::string_view content_type);


}  // namespace views::sidebar
