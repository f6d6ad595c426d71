/*
 * Turns a batch's request numbers into page locations, and gives none when the batch names no
 * space.
 */
#include "views/pages/pipeline/pipeline_order.hpp"

namespace views::order::pipeline {

std::vector<PageLocation> collect_batch_pull_request_pages(const records::IntegrationBatch& batch) {
  if (batch.space_id.empty()) return {};
  return PageLocation::pull_request_pages(batch.space_id, batch.pr_numbers);
}

}  // namespace views::order::pipeline
