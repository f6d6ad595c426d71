#pragma once

// The open flags of collapsible sections are shared with the pages (the issues page keeps its
// groups' folds in the same file).
#include "views/common/sections.hpp"
