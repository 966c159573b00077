/*
 * Checks the chart from dataset to pixels. A dataset is filled from a short table, TChartModel
 * reads it, PaintChart draws it into an image, and LayoutChart is called again with the same area,
 * data and font to learn where things were drawn. The expected places are then compared with the
 * values and with the colours in the image. A second test covers a fixed axis step and a missing
 * column without painting.
 */
#include "platform/data/TDataSet.h"
#include "platform/ui/chart/PaintChart.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Qt needs an application object before fonts can be measured. It keeps references to argc and
// argv, so these are static and live as long as it does.
QGuiApplication& App() {
    static int argc = 1;
    static char nome[] = "chart_test";
    static char* argv[] = {nome, nullptr};
    static auto app = std::make_unique<QGuiApplication>(argc, argv);
    return *app;
}

struct TRow {
    const char* Label;
    double A, B;
};

// The fields are defined before Open, and the rows are then appended one by one, so the dataset is
// open and posted when the model reads it.
void Fill(TDataSet& ds, const std::vector<TRow>& pRows) {
    ds.Name = "Grafico";
    ds.AddField("TITULO", ftString, 20);
    ds.AddField("A", ftFloat);
    ds.AddField("B", ftFloat);
    ds.Open();
    for (const TRow& r : pRows) {
        ds.Append();
        ds.FieldByName("TITULO").SetAsString(r.Label);
        ds.FieldByName("A").SetAsFloat(r.A);
        ds.FieldByName("B").SetAsFloat(r.B);
        ds.Post();
    }
}

// One chart to draw: its rows, the kind of both series, whether B is shown, and the axis that must
// result. Name also becomes the test's suffix and the image's file name, so it must be unique and
// fit both uses.
struct TCase {
    const char* Name;
    std::vector<TRow> Rows;
    TChartSeriesKind KindA, KindB;
    bool VisibleB;
    double AxisMin, AxisMax; // expected left axis
};

class ChartCases : public ::testing::TestWithParam<TCase> {};

// Each case paints into an image and checks the axis range, where every bar and point lies, the legend's marks and
// the colours found at those places.
TEST_P(ChartCases, AxisBarsAndLegendFollowTheValues) {
    App();
    const TCase& c = GetParam();
    TDataSet ds;
    Fill(ds, c.Rows);
    TChartModel m;
    m.Title = "Valores";
    m.LabelField = "TITULO";
    m.DataSet = &ds;
    m.AddSeries("Compras", "A", c.KindA, Qt::red);
    m.AddSeries("Vendas", "B", c.KindB, Qt::blue).Visible = c.VisibleB;
    // The cursor is put on the last row so that the check after Read can tell whether it was
    // brought back; Read itself runs to the end of the dataset.
    ds.Last();
    const TChartData d = m.Read();
    EXPECT_TRUE(ds.Eof() || ds.RecNo() == ds.RecordCount()) << "the current row stays";
    ASSERT_EQ(d.Labels.size(), c.Rows.size());

    QImage img(640, 400, QImage::Format_RGB32);
    img.fill(Qt::gray);
    QPainter p(&img);
    QFont f("DejaVu Sans");
    f.setPixelSize(11);
    p.setFont(f);
    const QRectF area(0, 0, 640, 400);
    PaintChart(p, area, m, d);
    // The layout depends on the font's measures, so it must get the font the painter used; with
    // another one the pixels checked below would lie elsewhere.
    const TChartLayout l = LayoutChart(area, m, d, f);
    p.end();
    std::filesystem::create_directories(KORVEL_BINARY_DIR "/screenshots/grafico");
    img.save(QString(KORVEL_BINARY_DIR "/screenshots/grafico/") + c.Name + ".png");

    EXPECT_DOUBLE_EQ(l.AxisMin, c.AxisMin);
    EXPECT_DOUBLE_EQ(l.AxisMax, c.AxisMax);
    EXPECT_TRUE(area.contains(l.Plot));
    EXPECT_LT(l.Title.bottom(), l.Plot.top() + 1);
    EXPECT_GT(l.Legend.top(), l.Plot.bottom());
    ASSERT_EQ(l.LabelAnchors.size(), c.Rows.size());

    const QColor cores[] = {Qt::red, Qt::blue};
    for (size_t s = 0; s < 2; ++s) {
        const bool visivel = s == 0 || c.VisibleB;
        const TChartSeriesKind kind = s == 0 ? c.KindA : c.KindB;
        EXPECT_EQ(l.LegendMarks[s].isEmpty(), !visivel);
        if (visivel) {
            // The centre of the mark is sampled because its edge is drawn in black.
            EXPECT_EQ(img.pixelColor(l.LegendMarks[s].center().toPoint()), cores[s]) << "legend mark " << s;
        }
        const size_t esperadas = visivel ? c.Rows.size() : 0;
        EXPECT_EQ(l.Bars[s].size(), kind == TChartSeriesKind::Bar ? esperadas : 0u);
        EXPECT_EQ(l.Points[s].size(), kind == TChartSeriesKind::Line ? esperadas : 0u);
        for (size_t r = 0; r < l.Bars[s].size(); ++r) {
            const double v = s == 0 ? c.Rows[r].A : c.Rows[r].B;
            const QRectF& b = l.Bars[s][r];
            // a bar runs from zero to its value, inside its category's slot
            EXPECT_NEAR(v >= 0 ? b.top() : b.bottom(), l.Y(v), 0.01);
            EXPECT_NEAR(v >= 0 ? b.bottom() : b.top(), l.Y(0), 0.01);
            // Half a slot is the limit: the label's anchor is the slot's centre, so a bar whose
            // centre is farther off would stand in a neighbour's slot.
            EXPECT_LT(std::abs(b.center().x() - l.LabelAnchors[r].x()), l.Plot.width() / c.Rows.size() / 2);
            // In a flat bar, such as the one for the value 0, the centre pixel may belong to the
            // black outline, so its colour is not checked.
            if (b.height() > 4) {
                EXPECT_EQ(img.pixelColor(b.center().toPoint()), cores[s]) << c.Name << " bar " << s << "," << r;
            }
        }
        for (size_t r = 0; r < l.Points[s].size(); ++r) {
            const double v = s == 0 ? c.Rows[r].A : c.Rows[r].B;
            EXPECT_NEAR(l.Points[s][r].y(), l.Y(v), 0.01);
            EXPECT_DOUBLE_EQ(l.Points[s][r].x(), l.LabelAnchors[r].x());
        }
    }
}

// The axis ends follow from the values. In barras the maximum 12 gives a raw step of 2.4, rounded
// to 5, so the axis ends at 15. In oculta the hidden 1000 must not count: 45 gives step 10 and an
// end of 50. In negativos the range from -8 to 5 gives step 5 and an axis from -10 to 5. With no
// rows, vazio falls back to 0 to 1.
INSTANTIATE_TEST_SUITE_P(
    Chart, ChartCases,
    ::testing::Values(
        TCase{"barras",
              {{"JAN/2026", 10, 4}, {"FEV/2026", 3, 7}, {"MAR/2026", 0, 12}},
              TChartSeriesKind::Bar,
              TChartSeriesKind::Bar,
              true,
              0,
              15},
        TCase{"linhas",
              {{"01/02 à 07/02/2026", 2, 5}, {"08/02 à 14/02/2026", 6, 1}},
              TChartSeriesKind::Line,
              TChartSeriesKind::Line,
              true,
              0,
              6},
        TCase{"oculta", {{"A", 30, 900}, {"B", 45, 1000}}, TChartSeriesKind::Bar, TChartSeriesKind::Bar, false, 0, 50},
        TCase{"negativos", {{"A", -8, 3}, {"B", 5, -2}}, TChartSeriesKind::Bar, TChartSeriesKind::Line, true, -10, 5},
        TCase{"vazio", {}, TChartSeriesKind::Bar, TChartSeriesKind::Line, true, 0, 1}),
    [](const auto& info) { return std::string(info.param.Name); });

// Left to itself the chart would choose 0.1 for a maximum of 0.31. With the given 0.05 the maximum
// is 6.2 steps, rounded up to 7, so the axis ends at 0.35 and has 8 marks counting zero.
TEST(Chart, AGivenLeftAxisStepAndAMissingColumn) {
    App();
    TDataSet ds;
    Fill(ds, {{"A", 0.12, 0}, {"B", 0.31, 0}});
    TChartModel m;
    m.LabelField = "TITULO";
    m.DataSet = &ds;
    m.LeftAxisStep = 0.05;
    m.AddSeries("Giro de Estoque", "A", TChartSeriesKind::Bar, Qt::blue);
    const TChartLayout l = LayoutChart(QRectF(0, 0, 400, 300), m, m.Read(), QFont());
    EXPECT_DOUBLE_EQ(l.Step, 0.05);
    EXPECT_NEAR(l.AxisMax, 0.35, 1e-9);
    EXPECT_EQ(l.Ticks.size(), 8u);
    m.AddSeries("Outro", "NAO_EXISTE", TChartSeriesKind::Line, Qt::green);
    try {
        m.Read();
        FAIL() << "a missing column is an error";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("NAO_EXISTE"), std::string::npos) << e.what();
    }
}

} // namespace
