#pragma once

#include <QColor>
#include <QFont>
#include <QRect>

class QPainter;
class QPixmap;

// What a painted grid cell is: selected, the focused cell, a fixed (title or frozen) cell.
enum TGridDrawStateFlag { gdSelected = 1, gdFocused = 2, gdFixed = 4 };
using TGridDrawState = int;

// The colours and font a cell is painted with; the cell-colour event may change any of them.
struct TCellStyle {
    QColor Brush;
    QColor FontColor;
    QFont Font;
};

// Transparent colour of the grids' pictures.
inline const QColor clOlive{0x80, 0x80, 0x00};

// The canvas of one data cell while its draw event runs.
class TGridCanvas {
public:
    TGridCanvas(QPainter& painter, const QRect& rect, const QColor& brush)
        : painter_(painter), rect_(rect), brush_(brush) {}

    QPainter& Painter() { return painter_; }
    const QRect& Rect() const { return rect_; }
    QColor Brush() const { return brush_; }
    // Fills the cell with its brush colour.
    void FillCell();
    // Draws the picture stretched over the cell; pixels of the transparent colour are left out.
    void DrawPicture(const QPixmap& picture, const QColor& transparent = clOlive);

private:
    QPainter& painter_;
    QRect rect_;
    QColor brush_;
};
