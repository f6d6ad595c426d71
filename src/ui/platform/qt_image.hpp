/*
 * Holds the QImage that RenderImage reaches through its platform pointer.
 */
#pragma once

#include <QtGui/QImage>

#include "ui/scene.hpp"

namespace ui {

struct PlatformImage {
  QImage image;
};

}  // namespace ui
