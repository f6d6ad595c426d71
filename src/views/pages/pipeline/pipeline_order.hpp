#pragma once

#include <cstddef>
#include <vector>

#include "records/pipeline.hpp"
#include "views/page_location.hpp"

// The pull-request pages a pipeline batch opens together.
namespace views::order::pipeline {

// The pages "Open together" opens: each number of the batch once, in order; none without a space.
std::vector<PageLocation> collect_batch_pull_request_pages(const records::IntegrationBatch& batch);
// The button shows for two pages or more.
inline constexpr std::size_t kOpenTogetherMinimum = 2;

}  // namespace views::order::pipeline
