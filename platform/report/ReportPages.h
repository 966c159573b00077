#pragma once

#include "platform/report/ReportTemplate.h"

#include <memory>
#include <string>
#include <vector>

struct TReportChartDrawing;

// A rendered report: per page the drawing operations, in the template's units.
enum class TDrawKind { Text, Line, Rectangle, Picture, Barcode };

struct TDrawOp {
    TDrawKind Kind = TDrawKind::Text;
    double X = 0, Y = 0, Width = 0, Height = 0; // on the page, margins included
    std::string Text; // a barcode: its modules ('1' a bar, '0' a space), drawn across the width
    TTextAlign Align = TTextAlign::Left;
    std::string FontName;
    double FontSize = 10;
    bool Bold = false, Italic = false;
    double PenWidth = 0.2;
    double Radius = 0;                          // rounded corners of a rectangle, millimetres
    std::shared_ptr<const std::string> Picture; // encoded image bytes
    // A chart: what the painter devices draw as lines and text; the others take its Picture.
    std::shared_ptr<const TReportChartDrawing> Chart;
    int Line = 0; // number of the band printing, in report order; flowing exports make rows of it
};

struct TRenderedPage {
    std::vector<TDrawOp> Ops;
};

struct TRenderedReport {
    bool IsText = false;
    int Columns = 0;
    double PageWidth = 0, PageHeight = 0; // text: columns and lines (0 lines: continuous)
    std::vector<TRenderedPage> Pages;
    // A text rendering of a graphic template (TextGridTemplate): the text devices cut no text at its width
    // and move a text that would start inside another one of its line past it.
    bool FromMillimetres = false;
    int PageCount() const { return static_cast<int>(Pages.size()); }
};
