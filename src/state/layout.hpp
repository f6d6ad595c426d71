#pragma once

#include <filesystem>
#include <string>

#include "api/records/layout_keys.hpp"

// The window layout file ("layout.json"), one per app id and shared by every host. Older versions
// kept the same keys at the top level of the local host's session file; they are taken from there
// once, when the layout file does not exist yet.
namespace state::layout {

using api::records::ClientLayout;

// The layout file when it reads (its default when it doesn't); when it does not exist, the layout
// held by the older file (the default when that fails), written at once to the layout file.
ClientLayout load_or_migrate(const std::filesystem::path& layout_path,
                             const std::filesystem::path& legacy_path);

// Every member but "library_workspace", nulls and falses included.
std::string to_text(const ClientLayout& layout);
void save(const ClientLayout& layout, const std::filesystem::path& path);

}  // namespace state::layout
