/*
 * Grows and empties the list of draw ops.
 */
#include "ui/scene.hpp"

namespace ui {

// Leaves the vector's capacity for later pushes.
void Scene::clear() { ops_.clear(); }

void Scene::push(DrawOp op) { ops_.push_back(std::move(op)); }

}  // namespace ui
