#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <utility>

// Maps from an id to a pair of floats (a card's size, a node's place), read from the ordered
// maps of the saved files into the hash maps the views look them up in.
namespace point_map {

using Points = std::unordered_map<std::string, std::pair<float, float>>;

// Every entry of `from` enters `into` under its id; an id already there takes the new value.
inline void extend_from_ordered_map(Points& into, const std::map<std::string, std::pair<float, float>>& from) {
  for (const auto& [id, point] : from) into.insert_or_assign(id, point);
}

}  // namespace point_map
