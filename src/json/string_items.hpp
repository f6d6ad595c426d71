#pragma once

#include <string>
#include <vector>

#include "json/value.hpp"

namespace json_value {

// The string items of a JSON array; items of other types are skipped.
std::vector<std::string> collect_string_items(const json::Array& items);

}  // namespace json_value
