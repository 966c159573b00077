/*
 * Holds the chart's series and turns the bound dataset into plain values. Read resolves the
 * columns, walks the rows from first to last with the controls disabled and then goes back to the
 * bookmarked row; its result can be painted without touching the dataset again.
 */
#include "platform/ui/chart/TChartModel.h"

#include "platform/data/TDataSet.h"
#include "platform/rtl/Exception.h"

// The returned reference holds until the next AddSeries, as the vector may move its elements when
// it grows.
TChartSeries& TChartModel::AddSeries(std::string pTitle, std::string pField, TChartSeriesKind pKind, QColor pColor) {
    TChartSeries s;
    s.Title = std::move(pTitle);
    s.ValueField = std::move(pField);
    s.Kind = pKind;
    s.Color = pColor;
    Series.push_back(std::move(s));
    return Series.back();
}

TChartSeries* TChartModel::FindSeries(const std::string& pTitle) {
    for (TChartSeries& s : Series)
        if (s.Title == pTitle)
            return &s;
    return nullptr;
}

TChartData TChartModel::Read() const {
    TChartData d;
    d.Values.resize(Series.size());
    if (!DataSet || !DataSet->Active())
        return d;
    TDataSet& ds = *DataSet;
    auto campo = [&ds](const std::string& pNome) -> TField* {
        if (pNome.empty())
            return nullptr;
        TField* f = ds.FindField(pNome);
        if (!f)
            throw Exception("Campo '" + pNome + "' do gráfico não encontrado em " + ds.Name);
        return f;
    };
    // Columns are resolved before the controls are disabled and the cursor moves, so a missing one
    // raises its error with nothing to undo.
    TField* rotulo = campo(LabelField);
    std::vector<TField*> valores;
    for (const TChartSeries& s : Series)
        valores.push_back(campo(s.ValueField));
    const auto marca = ds.GetBookmark();
    ds.DisableControls();
    try {
        for (ds.First(); !ds.Eof(); ds.Next()) {
            d.Labels.push_back(rotulo ? rotulo->DisplayText() : std::string());
            for (size_t i = 0; i < valores.size(); ++i)
                d.Values[i].push_back(valores[i] ? valores[i]->AsFloat() : 0.0);
        }
    } catch (...) {
        ds.EnableControls();
        throw;
    }
    if (ds.BookmarkValid(marca))
        ds.GotoBookmark(marca);
    ds.EnableControls();
    return d;
}
