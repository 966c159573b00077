/*
 * Lays out a chart and paints it, in two steps joined by a TChartLayout. LayoutChart takes the
 * title and legend off the area, derives the axis from the visible values, then sizes the plot and
 * places bars, points, labels and legend marks; it draws nothing, so a caller can ask where things
 * lie. PaintChart runs it with the painter's own font and draws from the result. Bars, Points and
 * LegendMarks are indexed like the model's Series and the label anchors like the data's rows, so
 * both steps must get the same model and data.
 */
#include "platform/ui/chart/PaintChart.h"

#include "platform/rtl/Format.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMargin = 4;
constexpr double kMark = 10;
constexpr int kMaxTicks = 40;

// A step of 1, 2 or 5 times a power of ten giving about five marks over the range.
double StepFor(double pRange) {
    // The range must be above zero, as its logarithm is taken; LayoutChart sees to that. A range
    // of 12 gives 2.4 and the power 1, so 5 is the first candidate that reaches it.
    const double bruto = pRange / 5;
    const double potencia = std::pow(10.0, std::floor(std::log10(bruto)));
    for (double m : {1.0, 2.0, 5.0})
        if (bruto <= m * potencia)
            return m * potencia;
    // Reached when the raw step lies above 5 times the power: a range of 45 gives 9, so the step
    // is 10.
    return 10 * potencia;
}

// Writes a value with as many decimals as the step itself needs, at most 6, and a decimal comma. A
// step of 0.05 becomes the whole number 5 after two decimals, so 0.1 is written 0,10; a step of 5
// needs none.
QString Numero(double pValor, double pStep) {
    int decimais = 0;
    while (decimais < 6 && std::fabs(pStep * std::pow(10.0, decimais) - std::round(pStep * std::pow(10.0, decimais))) >
                               1e-9 * std::pow(10.0, decimais))
        ++decimais;
    QString s = QString::number(pValor, 'f', decimais);
    return s.replace('.', ',');
}

// The size check covers data with fewer series than the model, as callers may pass the two
// separately; such a series gets no bars or points.
bool Visivel(const TChartModel& pModel, size_t i, const TChartData& pData) {
    return pModel.Series[i].Visible && i < pData.Values.size();
}

} // namespace

double TChartLayout::Y(double pValue) const {
    // Screen y grows downwards, so AxisMin lies on the bottom edge. With an axis from 0 to 15 on a
    // plot 300 high, the value 5 lies 100 above it. AxisMax must differ from AxisMin.
    return Plot.bottom() - (pValue - AxisMin) / (AxisMax - AxisMin) * Plot.height();
}

TChartLayout LayoutChart(const QRectF& pArea, const TChartModel& pModel, const TChartData& pData, const QFont& pFont) {
    TChartLayout l;
    const QFontMetricsF fm(pFont);
    const double linha = fm.height();
    QRectF resto = pArea.adjusted(kMargin, kMargin, -kMargin, -kMargin);
    if (!pModel.Title.empty()) {
        l.Title = QRectF(resto.left(), resto.top(), resto.width(), linha * 1.5);
        resto.setTop(l.Title.bottom());
    }
    // the legend's items flow into as many rows as they need
    std::vector<double> larguras(pModel.Series.size(), 0);
    std::vector<int> linhaDe(pModel.Series.size(), 0);
    int linhasLegenda = 0;
    if (pModel.LegendVisible) {
        double x = 0;
        linhasLegenda = 1;
        for (size_t i = 0; i < pModel.Series.size(); ++i) {
            if (!pModel.Series[i].Visible)
                continue;
            larguras[i] =
                kMark + kMargin + fm.horizontalAdvance(QString::fromStdString(pModel.Series[i].Title)) + kMargin * 3;
            // A new row is opened only if the current one already holds an item, so a title wider
            // than the area leaves no empty row before it. Three items of 120 in a width of 300
            // give rows of two and one.
            if (x > 0 && x + larguras[i] > resto.width()) {
                ++linhasLegenda;
                x = 0;
            }
            linhaDe[i] = linhasLegenda - 1;
            x += larguras[i];
        }
        l.Legend = QRectF(resto.left(), resto.bottom() - linha * 1.5 * linhasLegenda, resto.width(),
                          linha * 1.5 * linhasLegenda);
        resto.setBottom(l.Legend.top());
    }

    // 1. the range of the visible values, always including zero
    double minimo = 0, maximo = 0;
    for (size_t i = 0; i < pModel.Series.size(); ++i)
        if (Visivel(pModel, i, pData))
            for (double v : pData.Values[i]) {
                minimo = std::min(minimo, v);
                maximo = std::max(maximo, v);
            }
    // With no rows or only zeros the range is widened to 0 to 1, because StepFor can't take the
    // logarithm of zero.
    if (maximo - minimo < 1e-12)
        maximo = minimo + 1;
    l.Step = pModel.LeftAxisStep > 0 ? pModel.LeftAxisStep : StepFor(maximo - minimo);
    // Matters for a given LeftAxisStep, since StepFor yields five steps at most. A step of 1 over
    // a range of 1000 doubles up to 32, which bounds the number of grid lines.
    while ((maximo - minimo) / l.Step > kMaxTicks)
        l.Step *= 2;
    // The ends are rounded outwards to whole steps: -8 to 5 with step 5 gives -10 to 5. The 1e-9
    // absorbs division errors, so a maximum that is a multiple of the step gains no extra step.
    l.AxisMin = std::floor(minimo / l.Step + 1e-9) * l.Step;
    l.AxisMax = std::ceil(maximo / l.Step - 1e-9) * l.Step;
    // A given step far larger than the values can round both ends to zero, and Y would then divide
    // by zero.
    if (l.AxisMax - l.AxisMin < 1e-12)
        l.AxisMax = l.AxisMin + l.Step;
    // The half step beyond AxisMax keeps the last mark when repeated addition overshoots a little;
    // a remainder next to zero is stored as 0.
    for (double v = l.AxisMin; v <= l.AxisMax + l.Step / 2; v += l.Step)
        l.Ticks.push_back(std::fabs(v) < l.Step * 1e-9 ? 0 : v);

    // 2. the left axis' labels and the category labels take their room
    double largura = 0;
    for (double v : l.Ticks)
        largura = std::max(largura, fm.horizontalAdvance(Numero(v, l.Step)));
    double altura = linha;
    if (pModel.LabelAngle == 90) {
        altura = 0;
        for (const std::string& r : pData.Labels)
            altura = std::max(altura, fm.horizontalAdvance(QString::fromStdString(r)));
        // Turned labels take at most 40 percent of the height left; PaintChart shortens longer
        // ones to LabelLength.
        altura = std::min(altura, resto.height() * 0.4);
    }
    l.LabelLength = pModel.LabelAngle == 90 ? altura : 0;
    // Half a line stays free above the plot because the top mark's label is centred on its grid
    // line. The minimum of 1 keeps the size positive in an area too small for the labels.
    l.Plot = QRectF(resto.left() + largura + kMargin * 2, resto.top() + linha / 2,
                    std::max(1.0, resto.width() - largura - kMargin * 3),
                    std::max(1.0, resto.height() - altura - kMargin * 2 - linha / 2));

    // 3. bars side by side inside each category's slot, line points at the slot's centre
    const size_t linhas = pData.Labels.size();
    const double slot = linhas ? l.Plot.width() / static_cast<double>(linhas) : 0;
    // Bar series are counted first, since a bar's width depends on how many share the slot. In a
    // slot 100 wide with two of them, 10 stays free at either side and a bar is 40 wide, so the
    // second starts at 50.
    size_t barras = 0;
    for (size_t i = 0; i < pModel.Series.size(); ++i)
        if (Visivel(pModel, i, pData) && pModel.Series[i].Kind == TChartSeriesKind::Bar)
            ++barras;
    l.Bars.resize(pModel.Series.size());
    l.Points.resize(pModel.Series.size());
    const double zero = l.Y(std::clamp(0.0, l.AxisMin, l.AxisMax));
    size_t barra = 0;
    for (size_t i = 0; i < pModel.Series.size(); ++i) {
        if (!Visivel(pModel, i, pData))
            continue;
        const auto& valores = pData.Values[i];
        if (pModel.Series[i].Kind == TChartSeriesKind::Bar) {
            const double largo = barras ? slot * 0.8 / static_cast<double>(barras) : 0;
            for (size_t r = 0; r < linhas && r < valores.size(); ++r) {
                const double x =
                    l.Plot.left() + slot * static_cast<double>(r) + slot * 0.1 + largo * static_cast<double>(barra);
                const double y = l.Y(valores[r]);
                // Ordering the two y values keeps the height from going negative when a bar hangs
                // below the zero line.
                l.Bars[i].push_back(QRectF(QPointF(x, std::min(y, zero)), QPointF(x + largo, std::max(y, zero))));
            }
            // Advances for visible bar series only, so lines and hidden series leave no gap in the
            // slot.
            ++barra;
        } else {
            for (size_t r = 0; r < linhas && r < valores.size(); ++r)
                l.Points[i].push_back(QPointF(l.Plot.left() + slot * (static_cast<double>(r) + 0.5), l.Y(valores[r])));
        }
    }
    for (size_t r = 0; r < linhas; ++r)
        l.LabelAnchors.push_back(
            QPointF(l.Plot.left() + slot * (static_cast<double>(r) + 0.5), l.Plot.bottom() + kMargin));

    // 4. the legend: one mark and title per visible series, centred in its row
    l.LegendMarks.resize(pModel.Series.size());
    for (int r = 0; r < linhasLegenda; ++r) {
        double total = 0;
        for (size_t i = 0; i < pModel.Series.size(); ++i)
            if (pModel.Series[i].Visible && linhaDe[i] == r)
                total += larguras[i];
        double x = l.Legend.left() + std::max(0.0, (l.Legend.width() - total) / 2);
        const double y = l.Legend.top() + linha * 1.5 * (r + 0.5);
        for (size_t i = 0; i < pModel.Series.size(); ++i) {
            if (!pModel.Series[i].Visible || linhaDe[i] != r)
                continue;
            l.LegendMarks[i] = QRectF(x, y - kMark / 2, kMark, kMark);
            x += larguras[i];
        }
    }
    return l;
}

void PaintChart(QPainter& pPainter, const QRectF& pArea, const TChartModel& pModel) {
    PaintChart(pPainter, pArea, pModel, pModel.Read());
}

void PaintChart(QPainter& p, const QRectF& pArea, const TChartModel& pModel, const TChartData& pData) {
    const TChartLayout l = LayoutChart(pArea, pModel, pData, p.font());
    const QFontMetricsF fm(p.font());
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(pArea, Qt::white);
    p.setPen(Qt::black);
    if (!pModel.Title.empty())
        p.drawText(l.Title, Qt::AlignCenter, QString::fromStdString(pModel.Title));

    // the left axis with its grid lines
    for (double v : l.Ticks) {
        const double y = l.Y(v);
        p.setPen(QColor(220, 220, 220));
        p.drawLine(QPointF(l.Plot.left(), y), QPointF(l.Plot.right(), y));
        p.setPen(Qt::black);
        const QString t = Numero(v, l.Step);
        p.drawText(QRectF(pArea.left(), y - fm.height() / 2, l.Plot.left() - pArea.left() - kMargin, fm.height()),
                   Qt::AlignRight | Qt::AlignVCenter, t);
    }
    p.setPen(Qt::black);
    p.drawLine(l.Plot.topLeft(), l.Plot.bottomLeft());
    const double zero = l.Y(std::clamp(0.0, l.AxisMin, l.AxisMax));
    p.drawLine(QPointF(l.Plot.left(), zero), QPointF(l.Plot.right(), zero));

    for (size_t i = 0; i < pModel.Series.size(); ++i) {
        const TChartSeries& s = pModel.Series[i];
        for (const QRectF& b : l.Bars[i]) {
            p.fillRect(b, s.Color);
            p.setPen(Qt::black);
            p.drawRect(b);
        }
        if (l.Points[i].size() > 1) {
            p.setPen(QPen(s.Color, 2));
            for (size_t k = 1; k < l.Points[i].size(); ++k)
                p.drawLine(l.Points[i][k - 1], l.Points[i][k]);
        }
        for (const QPointF& pt : l.Points[i]) {
            p.setPen(Qt::black);
            p.setBrush(s.Color);
            p.drawRect(QRectF(pt.x() - 2.5, pt.y() - 2.5, 5, 5));
        }
    }
    // The points leave a filled brush behind, which drawRect would use to paint over the legend
    // marks.
    p.setBrush(Qt::NoBrush);

    // the values over their bars and points (under a negative bar)
    p.setPen(Qt::black);
    for (size_t i = 0; i < pModel.Series.size(); ++i) {
        const TChartSeries& s = pModel.Series[i];
        if (!s.Marks || i >= pData.Values.size())
            continue;
        auto texto = [&s, &l](double v) {
            // Capping the step at 0.01 gives two decimals or more, so 12 is written 12,00 although
            // an axis with step 5 shows none.
            return s.ValueFormat.empty() ? Numero(v, std::min(l.Step, 0.01))
                                         : QString::fromStdString(FormatFloat(s.ValueFormat, v));
        };
        const size_t linhas = std::min(pData.Values[i].size(), std::max(l.Bars[i].size(), l.Points[i].size()));
        for (size_t r = 0; r < linhas; ++r) {
            const double v = pData.Values[i][r];
            const QString t = texto(v);
            const double largura = fm.horizontalAdvance(t) + kMargin;
            double x = 0, y = 0;
            if (r < l.Bars[i].size()) {
                const QRectF& b = l.Bars[i][r];
                x = b.center().x();
                // The text is placed by its baseline, hence the ascent to get below a bar and the
                // descent to stay above one.
                y = v < 0 ? b.bottom() + fm.ascent() + 1 : b.top() - fm.descent() - 1;
            } else {
                x = l.Points[i][r].x();
                y = l.Points[i][r].y() - fm.descent() - 4;
            }
            // The margin cancels out: a text 30 wide gives 34, and x - 17 + 2 starts it 15 left of
            // the centre.
            p.drawText(QPointF(x - largura / 2 + kMargin / 2, y), t);
        }
    }

    // category labels, upright or turned to read upwards
    p.setPen(Qt::black);
    for (size_t r = 0; r < l.LabelAnchors.size(); ++r) {
        QString t = QString::fromStdString(pData.Labels[r]);
        const QPointF a = l.LabelAnchors[r];
        if (pModel.LabelAngle == 90) {
            // The extra 0.5 keeps rounding from shortening the label that set LabelLength.
            t = fm.elidedText(t, Qt::ElideRight, l.LabelLength + 0.5);
            p.save();
            // After the turn the text runs upwards, so starting it at minus its width makes it end
            // at the anchor, just under the plot. Its letters rise to the left of the baseline,
            // which is therefore offset from the slot's centre.
            p.translate(a.x() + fm.ascent() / 2 - fm.descent(), a.y());
            p.rotate(-90);
            p.drawText(QPointF(-fm.horizontalAdvance(t), 0), t);
            p.restore();
        } else {
            p.drawText(QPointF(a.x() - fm.horizontalAdvance(t) / 2, a.y() + fm.ascent()), t);
        }
    }

    for (size_t i = 0; i < pModel.Series.size(); ++i) {
        if (l.LegendMarks[i].isEmpty())
            continue;
        const QRectF& m = l.LegendMarks[i];
        p.fillRect(m, pModel.Series[i].Color);
        p.setPen(Qt::black);
        p.drawRect(m);
        p.drawText(QPointF(m.right() + kMargin, m.center().y() + fm.ascent() / 2 - fm.descent() / 2),
                   QString::fromStdString(pModel.Series[i].Title));
    }
    p.restore();
}
