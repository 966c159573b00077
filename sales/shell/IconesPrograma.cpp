/*
 * Draws the program's icons with vector commands and puts them in two image lists, at 16 and 24
 * pixels. A table ties list numbers to pictures; for each entry Figura prepares a transparent
 * pixmap and a scaled painter, and Desenha paints the picture in 16 x 16 coordinates. Since the
 * results are pixmaps, the Qt GUI application object must exist before the lists are filled.
 */
#include "sales/shell/IconesPrograma.h"

#include "platform/ui/TImageList.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <utility>

namespace {

// A new picture needs a value here, a case in Desenha and a row in the number table. Without the
// case its pixmap would stay fully transparent. Several numbers may share a picture, as 40 and 51
// do with Relogio.
enum class TIcone {
    Pessoa,
    Relogio,
    Moeda,
    Caixa,
    Barras,
    Lista,
    Etiqueta,
    Setas,
    Documento,
    Chave,
    Ajuda,
    Sair,
    Ativo,
    Cancelado,
    Vendido,
    Concluido,
    Presente,
    Espera,
    Finalizado,
    Cadeado,
    EstrelaLaranja,
    EstrelaRoxa,
    EstrelaAmarela,
    Caminhao,
    Grade,
};

// Number in the lists and its picture.
constexpr std::pair<int, TIcone> kIcones[] = {
    {37, TIcone::Pessoa},         {40, TIcone::Relogio},   {38, TIcone::Moeda},          {46, TIcone::Caixa},
    {51, TIcone::Relogio},        {57, TIcone::Barras},    {63, TIcone::Lista},          {50, TIcone::Etiqueta},
    {54, TIcone::Setas},          {11, TIcone::Documento}, {73, TIcone::Chave},          {77, TIcone::Ajuda},
    {76, TIcone::Sair},           {24, TIcone::Ativo},     {9, TIcone::Cancelado},       {35, TIcone::Vendido},
    {71, TIcone::Concluido},      {106, TIcone::Presente}, {108, TIcone::Presente},      {23, TIcone::Espera},
    {55, TIcone::Finalizado},     {52, TIcone::Cadeado},   {83, TIcone::EstrelaLaranja}, {92, TIcone::EstrelaRoxa},
    {91, TIcone::EstrelaAmarela}, {102, TIcone::Caminhao}, {98, TIcone::Grade},
};

const QColor kTraco(40, 40, 40);

// Ten corners 36 degrees apart, alternating between radius 7 and radius 3. The start at -90
// degrees points upwards because y grows downwards, so the first corner is (8, 1.5). The centre
// lies at 8.5, not 8, since the lower tips reach only to about 14.2 and the star would otherwise
// sit too high.
QPolygonF Estrela() {
    QPolygonF p;
    for (int i = 0; i < 10; ++i) {
        const double raio = i % 2 ? 3.0 : 7.0, angulo = M_PI / 5 * i - M_PI / 2;
        p << QPointF(8 + raio * std::cos(angulo), 8.5 + raio * std::sin(angulo));
    }
    return p;
}

// The shape ends at 14.5, so half of the 1-unit outline still fits inside the grid. The pen and
// brush stay changed afterwards, and callers that draw on top must set their own.
void Circulo(QPainter& p, const QColor& pCor) {
    p.setPen(QPen(pCor.darker(150), 1));
    p.setBrush(pCor);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
}

void Marca(QPainter& p, const QColor& pCor, double pLargura) {
    p.setPen(QPen(pCor, pLargura, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // The line runs down to (7, 11.5) and up again, placed so that it also fits within the disc
    // drawn by Circulo.
    p.drawPolyline(QPolygonF({QPointF(4, 8.5), QPointF(7, 11.5), QPointF(12.5, 4.5)}));
}

void Texto(QPainter& p, const QString& pTexto, const QColor& pCor) {
    QFont f = p.font();
    // The size is in grid units and grows with the painter's scale, to 16.5 pixels in the 24-pixel
    // list. A point size would depend on the screen resolution as well.
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(pCor);
    p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, pTexto);
}

// Drawn on a 16 x 16 grid, scaled to the list's size.
void Desenha(QPainter& p, TIcone pIcone) {
    // Later shapes cover earlier ones, so the order of calls within a case matters. Pen and brush
    // carry over from one call to the next until they are set again.
    switch (pIcone) {
    case TIcone::Pessoa:
        p.setPen(QPen(QColor(30, 60, 120), 1));
        p.setBrush(QColor(80, 130, 210));
        p.drawEllipse(QRectF(5, 1.5, 6, 6));
        // Qt counts these angles in sixteenths of a degree, so 180 * 16 is the upper half. The
        // rectangle reaches down to 20.5, but the flat edge of the half lies at its middle, 14.5,
        // inside the grid.
        p.drawChord(QRectF(2, 8.5, 12, 12), 0, 180 * 16);
        break;
    case TIcone::Relogio:
        p.setPen(QPen(kTraco, 1.2));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setPen(QPen(kTraco, 1.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8, 8), QPointF(8, 4));
        p.drawLine(QPointF(8, 8), QPointF(11, 9.5));
        break;
    case TIcone::Moeda:
        Circulo(p, QColor(230, 180, 40));
        Texto(p, "$", QColor(110, 70, 0));
        break;
    case TIcone::Caixa:
        p.setPen(QPen(QColor(110, 70, 20), 1));
        p.setBrush(QColor(215, 165, 95));
        // The three faces meet at (8, 8) and get darker from the top to the left to the right,
        // which gives the box its depth.
        p.drawPolygon(QPolygonF({QPointF(2, 5), QPointF(8, 2), QPointF(14, 5), QPointF(8, 8)}));
        p.setBrush(QColor(190, 135, 70));
        p.drawPolygon(QPolygonF({QPointF(2, 5), QPointF(8, 8), QPointF(8, 15), QPointF(2, 12)}));
        p.setBrush(QColor(165, 115, 55));
        p.drawPolygon(QPolygonF({QPointF(8, 8), QPointF(14, 5), QPointF(14, 12), QPointF(8, 15)}));
        break;
    case TIcone::Barras:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(60, 140, 70));
        // Top plus height is 14 for all three bars (9 + 5, 5 + 9, 2 + 12), so they stand on one
        // level just above the axis line. Changing a height means changing its top too.
        p.drawRect(QRectF(2, 9, 3, 5));
        p.setBrush(QColor(50, 110, 190));
        p.drawRect(QRectF(6.5, 5, 3, 9));
        p.setBrush(QColor(210, 120, 40));
        p.drawRect(QRectF(11, 2, 3, 12));
        p.setPen(QPen(kTraco, 1));
        p.drawLine(QPointF(1, 14.5), QPointF(15, 14.5));
        break;
    case TIcone::Lista:
        p.setPen(QPen(kTraco, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3, 2, 10, 13));
        p.setBrush(QColor(150, 150, 150));
        p.drawRect(QRectF(6, 1, 4, 2.5));
        p.setPen(QPen(QColor(70, 110, 180), 1.2));
        for (double y : {6.5, 9.5, 12.5})
            p.drawLine(QPointF(5, y), QPointF(11, y));
        break;
    case TIcone::Etiqueta: {
        p.setPen(QPen(QColor(120, 90, 10), 1));
        p.setBrush(QColor(245, 205, 80));
        p.drawPolygon(QPolygonF({QPointF(1.5, 8), QPointF(6, 3), QPointF(14.5, 3), QPointF(14.5, 13), QPointF(6, 13)}));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(4.5, 6.5, 3, 3));
        break;
    }
    case TIcone::Setas:
        p.setPen(QPen(QColor(40, 110, 180), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(2, 5), QPointF(13, 5));
        p.drawPolyline(QPolygonF({QPointF(10, 2), QPointF(13, 5), QPointF(10, 8)}));
        p.setPen(QPen(QColor(200, 90, 30), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(3, 11), QPointF(14, 11));
        p.drawPolyline(QPolygonF({QPointF(6, 8), QPointF(3, 11), QPointF(6, 14)}));
        break;
    case TIcone::Documento:
        p.setPen(QPen(kTraco, 1));
        p.setBrush(Qt::white);
        p.drawPolygon(
            QPolygonF({QPointF(3, 1.5), QPointF(10, 1.5), QPointF(13, 4.5), QPointF(13, 14.5), QPointF(3, 14.5)}));
        // The fold closes the corner that the outline cuts off between (10, 1.5) and (13, 4.5).
        p.drawPolyline(QPolygonF({QPointF(10, 1.5), QPointF(10, 4.5), QPointF(13, 4.5)}));
        p.setPen(QPen(QColor(120, 120, 120), 1));
        for (double y : {7.0, 9.5, 12.0})
            p.drawLine(QPointF(5, y), QPointF(11, y));
        break;
    case TIcone::Chave:
        p.setPen(QPen(QColor(110, 110, 120), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3.5, 12.5), QPointF(9, 7));
        p.setPen(QPen(QColor(110, 110, 120), 1));
        p.setBrush(QColor(110, 110, 120));
        p.drawEllipse(QRectF(8, 2, 6, 6));
        p.setBrush(Qt::white);
        p.setPen(Qt::NoPen);
        // Covers the upper right quarter of the round head to form the opening. It is painted in
        // opaque white, so the gap does not show the list's background.
        p.drawRect(QRectF(11, 1.5, 3.5, 3.5));
        break;
    case TIcone::Ajuda:
        Circulo(p, QColor(50, 110, 200));
        Texto(p, "?", Qt::white);
        break;
    case TIcone::Sair:
        p.setPen(QPen(QColor(90, 60, 30), 1));
        p.setBrush(QColor(170, 120, 70));
        p.drawRect(QRectF(2, 1.5, 7, 13));
        p.setPen(QPen(QColor(190, 40, 40), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(7, 8), QPointF(14.5, 8));
        p.drawPolyline(QPolygonF({QPointF(12, 5.5), QPointF(14.5, 8), QPointF(12, 10.5)}));
        break;
    case TIcone::Ativo:
        Circulo(p, QColor(60, 170, 70));
        break;
    case TIcone::Cancelado:
        Circulo(p, QColor(200, 45, 45));
        // Circulo leaves its dark outline pen set, so the cross needs a pen of its own.
        p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
        p.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
        break;
    case TIcone::Vendido:
        p.setPen(QPen(QColor(20, 60, 130), 1));
        p.setBrush(QColor(50, 100, 190));
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2.5, 2.5);
        Texto(p, "$", Qt::white);
        break;
    case TIcone::Concluido:
        Marca(p, QColor(40, 150, 60), 2.6);
        break;
    case TIcone::Presente:
        p.setPen(QPen(QColor(130, 20, 30), 1));
        p.setBrush(QColor(210, 50, 60));
        p.drawRect(QRectF(2, 6, 12, 8.5));
        p.drawRect(QRectF(1.5, 4, 13, 2.5));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(250, 210, 60));
        // The band starts at the lid's top, 4, and ends at the box's bottom, 14.5. It has to
        // follow both rectangles to be visible over them.
        p.drawRect(QRectF(7, 4, 2, 10.5));
        p.drawEllipse(QRectF(4, 1, 4, 3.5));
        p.drawEllipse(QRectF(8, 1, 4, 3.5));
        break;
    case TIcone::Espera:
        p.setPen(QPen(kTraco, 1));
        p.setBrush(QColor(240, 220, 150));
        // The two triangles share the point (8, 8), which forms the neck of the hourglass.
        p.drawPolygon(QPolygonF({QPointF(4, 2), QPointF(12, 2), QPointF(8, 8)}));
        p.drawPolygon(QPolygonF({QPointF(8, 8), QPointF(12, 14), QPointF(4, 14)}));
        p.drawLine(QPointF(3, 1.5), QPointF(13, 1.5));
        p.drawLine(QPointF(3, 14.5), QPointF(13, 14.5));
        break;
    case TIcone::Finalizado:
        Circulo(p, QColor(50, 100, 190));
        Marca(p, Qt::white, 1.8);
        break;
    case TIcone::Cadeado:
        p.setPen(QPen(QColor(110, 110, 120), 1.6));
        p.setBrush(Qt::NoBrush);
        // The half arc ends at the middle of its rectangle, 1.5 + 4.5 = 6, where the two straight
        // legs begin. The legs run to 8 and the body, drawn last from 7.5, hides their ends.
        p.drawArc(QRectF(4.5, 1.5, 7, 9), 0, 180 * 16);
        p.drawLine(QPointF(4.5, 6), QPointF(4.5, 8));
        p.drawLine(QPointF(11.5, 6), QPointF(11.5, 8));
        p.setPen(QPen(QColor(140, 100, 10), 1));
        p.setBrush(QColor(230, 180, 40));
        p.drawRect(QRectF(2.5, 7.5, 11, 7));
        break;
    case TIcone::EstrelaLaranja:
    case TIcone::EstrelaRoxa:
    case TIcone::EstrelaAmarela: {
        // The last branch is the yellow one, so another star added to these case labels would come
        // out yellow until it gets its own test.
        const QColor cor = pIcone == TIcone::EstrelaLaranja ? QColor(235, 130, 30)
                           : pIcone == TIcone::EstrelaRoxa  ? QColor(140, 70, 190)
                                                            : QColor(245, 205, 40);
        p.setPen(QPen(cor.darker(160), 1, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
        p.setBrush(cor);
        p.drawPolygon(Estrela());
        break;
    }
    case TIcone::Caminhao:
        p.setPen(QPen(kTraco, 1));
        p.setBrush(QColor(60, 120, 200));
        p.drawRect(QRectF(1, 4, 9, 7));
        p.setBrush(QColor(230, 90, 40));
        p.drawPolygon(QPolygonF({QPointF(10, 6), QPointF(13, 6), QPointF(15, 8.5), QPointF(15, 11), QPointF(10, 11)}));
        p.setBrush(kTraco);
        // The wheels start at 10 while the bodywork reaches 11, so they must be drawn after it to
        // overlap its lower edge.
        p.drawEllipse(QRectF(2.5, 10, 3.5, 3.5));
        p.drawEllipse(QRectF(10.5, 10, 3.5, 3.5));
        break;
    case TIcone::Grade:
        p.setPen(QPen(kTraco, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.setBrush(QColor(120, 160, 220));
        p.drawRect(QRectF(1.5, 2.5, 13, 3));
        // Drawn after the header band so that the column lines cross it as well.
        for (double x : {5.5, 10.0})
            p.drawLine(QPointF(x, 2.5), QPointF(x, 13.5));
        p.drawLine(QPointF(1.5, 9.5), QPointF(14.5, 9.5));
        break;
    }
}

QPixmap Figura(TIcone pIcone, int pLado) {
    QPixmap figura(pLado, pLado);
    // A new pixmap has undefined content, so it is cleared before the painter starts; the parts no
    // shape covers then stay transparent.
    figura.fill(Qt::transparent);
    QPainter p(&figura);
    p.setRenderHint(QPainter::Antialiasing);
    // Maps the 16-unit grid to the requested side: for 24 the factor is 1.5, and line widths grow
    // with it.
    p.scale(pLado / 16.0, pLado / 16.0);
    Desenha(p, pIcone);
    return figura;
}

} // namespace

// Each size is painted from the shapes and not enlarged from the smaller one, so the 24-pixel
// icons stay sharp. Both lists receive the same numbers.
void DesenhaIconesPrograma(TImageList& p16, TImageList& p24) {
    for (auto [numero, icone] : kIcones) {
        p16.Set(numero, Figura(icone, 16));
        p24.Set(numero, Figura(icone, 24));
    }
}

// The numbers come in table order, not sorted: 37, 40, 38 and so on.
std::vector<int> NumerosIconesPrograma() {
    std::vector<int> numeros;
    for (auto [numero, icone] : kIcones)
        numeros.push_back(numero);
    return numeros;
}
