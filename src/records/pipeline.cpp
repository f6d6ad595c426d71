/*
 * Turns check results and batch states into display text, and decides which batches belong in the
 * batch column.
 */
#include "records/pipeline.hpp"

namespace records {

std::string_view PipelinePullRequest::checks_text() const {
  if (!checks) return "no checks";
  switch (*checks) {
    case ChecksState::Passing: return "checks ok";
    case ChecksState::Failing: return "checks failing";
    case ChecksState::Pending: return "checks running";
  }
  // Reached only if checks holds a value outside the three cases above.
  return "no checks";
}

std::string_view IntegrationBatch::state_label() const {
  if (state == "integrating") return "Integrating";
  if (state == "awaiting_test") return "Awaiting your test";
  if (state == "merging") return "Merging";
  if (state == "on_main") return "On main";
  if (state == "releasing") return "Releasing";
  if (state == "released") return "Released";
  if (state == "rolled_back") return "Rolled back";
  // An empty, new or differently cased state still gets a label: "On_main" ends here.
  return "Unknown";
}

bool IntegrationBatch::in_batch_column() const {
  return state == "integrating" || state == "awaiting_test" || state == "merging";
}

}  // namespace records
