#pragma once

#include <QPixmap>

// The product logo, 221 x 48 pixels, drawn for the screen's scale so that it stays sharp.
namespace Logo {
QPixmap pixmap();
QPixmap pixmap(qreal scale);
}
