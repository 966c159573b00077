/*
 * Paints a grid cell's background and pictures through the painter the canvas was given.
 */
#include "platform/ui/GridCell.h"

#include <QBitmap>
#include <QPainter>
#include <QPixmap>

void TGridCanvas::FillCell() {
    painter_.fillRect(rect_, brush_);
}

void TGridCanvas::DrawPicture(const QPixmap& picture, const QColor& transparent) {
    if (picture.isNull())
        return;
    // The mask goes on a copy, so the caller's pixmap stays unchanged.
    QPixmap p = picture;
    p.setMask(picture.createMaskFromColor(transparent, Qt::MaskInColor));
    painter_.drawPixmap(rect_, p);
}
