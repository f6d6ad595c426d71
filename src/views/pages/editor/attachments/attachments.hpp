#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "records/documents.hpp"

// Where a document's attachments land on this computer: downloads in the user's Downloads
// folder under a name not taken yet, opened files in a cache folder of the program, one folder
// per document and attachment. Every name the host gives is used as one plain path component.
namespace views::pages::editor::attachments {

// XDG_DOWNLOAD_DIR as it is; else USERPROFILE (the temporary folder when unset) and "Downloads".
std::filesystem::path downloads_folder();
// LOCALAPPDATA (the temporary folder when unset), "vasdel", "attachments".
std::filesystem::path attachments_cache_folder();
// The host-given text as one path component: what follows the last "/" or "\" (and any drive
// prefix); empty, "." or ".." become "attachment".
std::string path_component(std::string_view host_given);
// cache / documentId / id / name.
std::filesystem::path cached_copy_path(const records::DocumentAttachment& attachment);
// `folder` / `name` when nothing is there; else "stem (n).ext" with the first free n from 1.
std::filesystem::path unique_download_path(const std::filesystem::path& folder, std::string_view name);

}  // namespace views::pages::editor::attachments
