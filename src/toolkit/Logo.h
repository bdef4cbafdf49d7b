#pragma once

#include <QPixmap>

// The product logo, 221 x 48 pixels.
namespace Logo {
QPixmap pixmap();
}
