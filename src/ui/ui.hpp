#pragma once

// Everything a view needs of the UI framework.
#include "ui/app.hpp"
#include "ui/channel.hpp"
#include "ui/element.hpp"
#include "ui/entity.hpp"
#include "ui/geometry.hpp"
#include "ui/image.hpp"
#include "ui/input.hpp"
#include "ui/layout.hpp"
#include "ui/list.hpp"
#include "ui/live_turn.hpp"
#include "ui/style.hpp"
#include "ui/task.hpp"
#include "ui/text.hpp"
#include "ui/window.hpp"
