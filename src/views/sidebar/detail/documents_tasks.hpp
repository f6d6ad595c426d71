#pragma once

#include <optional>
#include <string>
#include <vector>

#include "api/client.hpp"
#include "records/documents.hpp"
#include "views/sidebar/detail/documents_rules.hpp"

// The background halves of the documents tree's changes. Each sends its change (a reload sends
// none), keeps only the change's error, and then reads the workspace's documents whatever
// happened, so that the tree ends as the host holds it.
namespace views::sidebar::documents {

DocumentChangeOutcome reload_task(const api::client::Client& api, const std::string& workspace_id);
DocumentChangeOutcome delete_task(const api::client::Client& api, const std::string& document_id,
                                  const std::string& workspace_id);
// The document's whole new list of links goes, nothing else.
DocumentChangeOutcome set_links_task(const api::client::Client& api, const std::string& document_id,
                                     const std::vector<records::DocumentLink>& links, const std::string& workspace_id);
// No parent: the top level; no `before`: the last place.
DocumentChangeOutcome move_task(const api::client::Client& api, const std::string& document_id,
                                const std::optional<std::string>& parent, const std::optional<std::string>& before,
                                const std::string& workspace_id);
// An untitled document, inside `parent` or at the top level, last among its siblings.
core::Result<records::DocumentEntry> create_untitled_task(const api::client::Client& api, const std::string& workspace_id,
                                                          const std::optional<std::string>& parent);

}  // namespace views::sidebar::documents
